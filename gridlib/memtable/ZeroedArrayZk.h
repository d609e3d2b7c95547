// ZeroedArrayZk.h - a fixed array of plain entries that start as all-zero bytes, for tables that
// grow to millions of entries. A large one is mapped apart at an address aligned to 2 MB and asked
// to be huge pages: the kernel hands its pages over zeroed (no pass writing every entry before
// use) and a table of 32 MB takes 16 page faults instead of 8,192. A small one comes from calloc.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

// Bytes (a whole number of 2 MB) mapped zeroed at a 2 MB boundary, asked to be huge pages.
void* MapHugeZeroedZk(std::size_t Bytes);
void UnmapHugeZk(void* P, std::size_t Bytes);

// Mapped apart from this size on.
inline constexpr std::size_t kHugePageBytesZk = std::size_t{2} << 20;

// Storage for Count entries of T, whose all-zero bytes are its empty value.
template <class T>
class TZeroedArrayZk {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
  TZeroedArrayZk() = default;
  explicit TZeroedArrayZk(std::size_t Count);
  ~TZeroedArrayZk() { Release(); }
  TZeroedArrayZk(TZeroedArrayZk&& Other) noexcept { Swap(Other); }
  TZeroedArrayZk& operator=(TZeroedArrayZk&& Other) noexcept {
    TZeroedArrayZk Gone(std::move(Other));
    Swap(Gone);
    return *this;
  }
  TZeroedArrayZk(const TZeroedArrayZk&) = delete;
  TZeroedArrayZk& operator=(const TZeroedArrayZk&) = delete;

  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  T& operator[](std::size_t I) { return FItems[I]; }
  const T& operator[](std::size_t I) const { return FItems[I]; }
  T* begin() { return FItems; }
  T* end() { return FItems + FCount; }
  const T* begin() const { return FItems; }
  const T* end() const { return FItems + FCount; }

private:
  void Swap(TZeroedArrayZk& Other) noexcept {
    std::swap(FItems, Other.FItems);
    std::swap(FCount, Other.FCount);
    std::swap(FMappedBytes, Other.FMappedBytes);
  }
  void Release();

  T* FItems = nullptr;
  std::size_t FCount = 0;
  std::size_t FMappedBytes = 0;  // 0: from calloc
};

void* CallocZk(std::size_t Count, std::size_t Size);
void FreeZk(void* P);

template <class T>
TZeroedArrayZk<T>::TZeroedArrayZk(std::size_t Count) : FCount(Count) {
  const std::size_t Bytes = Count * sizeof(T);
  if (Bytes >= kHugePageBytesZk) {
    FMappedBytes = (Bytes + kHugePageBytesZk - 1) / kHugePageBytesZk * kHugePageBytesZk;
    FItems = static_cast<T*>(MapHugeZeroedZk(FMappedBytes));
  } else if (Count > 0) {
    FItems = static_cast<T*>(CallocZk(Count, sizeof(T)));
  }
}

template <class T>
void TZeroedArrayZk<T>::Release() {
  if (FMappedBytes)
    UnmapHugeZk(FItems, FMappedBytes);
  else
    FreeZk(FItems);
  FItems = nullptr;
  FCount = 0;
  FMappedBytes = 0;
}
