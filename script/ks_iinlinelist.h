// ks_iinlinelist.h - a list of a few plain values (pointers) kept inside its owner.
//
// A designator holds one step, or two or three: a vector would take a heap block for each of
// the thousands a compile makes, and give it back when the program is freed. This list keeps
// its first N values in place and moves them to the heap only past N.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T, unsigned N>
class TksInlineList {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

public:
  TksInlineList() = default;
  TksInlineList(TksInlineList&& Other) noexcept { TakeFrom(Other); }
  TksInlineList& operator=(TksInlineList&& Other) noexcept {
    if (this != &Other) {
      Release();
      TakeFrom(Other);
    }
    return *this;
  }
  TksInlineList(const TksInlineList&) = delete;
  TksInlineList& operator=(const TksInlineList&) = delete;
  ~TksInlineList() { Release(); }

  size_t size() const { return FSize; }
  bool empty() const { return FSize == 0; }
  T& operator[](size_t i) { return FData[i]; }
  const T& operator[](size_t i) const { return FData[i]; }
  T& back() { return FData[FSize - 1]; }
  const T& back() const { return FData[FSize - 1]; }
  T* begin() { return FData; }
  T* end() { return FData + FSize; }
  const T* begin() const { return FData; }
  const T* end() const { return FData + FSize; }

  void push_back(T Value) {
    if (FSize == FCapacity) Grow();
    FData[FSize++] = Value;
  }
  T* erase(T* At) {
    std::copy(At + 1, end(), At);
    --FSize;
    return At;
  }

private:
  bool InPlace() const { return FData == FInline; }
  void Grow() {
    T* Bigger = new T[FCapacity * 2];
    std::copy(begin(), end(), Bigger);
    Release();
    FData = Bigger;
    FCapacity *= 2;
  }
  void Release() {
    if (!InPlace()) delete[] FData;
  }
  void TakeFrom(TksInlineList& Other) {
    if (Other.InPlace()) {
      std::copy(Other.begin(), Other.end(), FInline);
      FData = FInline;
    } else {
      FData = Other.FData;
    }
    FSize = Other.FSize;
    FCapacity = Other.FCapacity;
    Other.FData = Other.FInline;
    Other.FSize = 0;
    Other.FCapacity = N;
  }

  T* FData = FInline;
  std::uint32_t FSize = 0;
  std::uint32_t FCapacity = N;
  T FInline[N];
};
