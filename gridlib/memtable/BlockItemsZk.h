// BlockItemsZk.h - the items of one block of a blocked list: pointers in a buffer that grows as a
// vector's does, with room for the first few inside the block itself. Most lists of a large tree
// are a node's few children: their one block then takes no allocation of its own, and its items
// are read without one more hop to memory far away.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <type_traits>

#include "gridlib/memtable/BlockPoolZk.h"

template <class T, std::uint32_t Inline>
class TBlockItemsZk {
  static_assert(std::is_trivially_copyable_v<T> && Inline > 0);

public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;
  using reverse_iterator = std::reverse_iterator<T*>;
  using const_reverse_iterator = std::reverse_iterator<const T*>;

  // A buffer beyond the inline room comes from Pool (nullptr: the heap).
  explicit TBlockItemsZk(TBlockPoolZk* Pool = nullptr) : FPool(Pool) {}
  ~TBlockItemsZk() { FreeBuffer(); }
  // The buffer may be the object itself: never copied or moved (blocks are held by pointer).
  TBlockItemsZk(const TBlockItemsZk&) = delete;
  TBlockItemsZk& operator=(const TBlockItemsZk&) = delete;

  // Where a buffer beyond the inline room comes from.
  TBlockPoolZk* Pool() const { return FPool; }
  std::size_t size() const { return FSize; }
  std::size_t capacity() const { return FCapacity; }
  bool empty() const { return FSize == 0; }
  T* data() { return FData; }
  const T* data() const { return FData; }
  T& operator[](std::size_t I) { return FData[I]; }
  const T& operator[](std::size_t I) const { return FData[I]; }
  T& front() { return FData[0]; }
  const T& front() const { return FData[0]; }
  T& back() { return FData[FSize - 1]; }
  const T& back() const { return FData[FSize - 1]; }
  iterator begin() { return FData; }
  iterator end() { return FData + FSize; }
  const_iterator begin() const { return FData; }
  const_iterator end() const { return FData + FSize; }
  reverse_iterator rbegin() { return reverse_iterator(end()); }
  reverse_iterator rend() { return reverse_iterator(begin()); }
  const_reverse_iterator rbegin() const { return const_reverse_iterator(end()); }
  const_reverse_iterator rend() const { return const_reverse_iterator(begin()); }

  void reserve(std::size_t N) {
    if (N > FCapacity) MoveTo(N);
  }
  // New items are value-initialised.
  void resize(std::size_t N) {
    reserve(N);
    if (N > FSize) std::fill(FData + FSize, FData + N, T{});
    FSize = static_cast<std::uint32_t>(N);
  }
  void clear() { FSize = 0; }
  void push_back(T Value) {
    if (FSize == FCapacity) MoveTo(2 * std::size_t{FCapacity});
    FData[FSize++] = Value;
  }
  void pop_back() { --FSize; }
  iterator insert(const_iterator Pos, T Value) {
    const auto At = static_cast<std::size_t>(Pos - FData);
    if (FSize == FCapacity) MoveTo(2 * std::size_t{FCapacity});
    std::memmove(FData + At + 1, FData + At, (FSize - At) * sizeof(T));
    FData[At] = Value;
    ++FSize;
    return FData + At;
  }
  iterator erase(const_iterator Pos) {
    const auto At = static_cast<std::size_t>(Pos - FData);
    std::memmove(FData + At, FData + At + 1, (FSize - At - 1) * sizeof(T));
    --FSize;
    return FData + At;
  }
  // Items from another buffer (never this one's own).
  template <class TIt>
  void assign(TIt First, TIt Last) {
    const auto N = static_cast<std::size_t>(std::distance(First, Last));
    FSize = 0;
    if (N > FCapacity) MoveTo(N);
    std::copy(First, Last, FData);
    FSize = static_cast<std::uint32_t>(N);
  }
  // Gives back the room beyond the items (back to the block itself when they fit there).
  void shrink_to_fit() {
    if (FData != FInline && FCapacity > FSize) MoveTo(std::max<std::size_t>(FSize, Inline));
  }

private:
  // The items into a buffer of Capacity (the inline room when it fits there).
  void MoveTo(std::size_t Capacity) {
    T* Data = Capacity <= Inline ? FInline : static_cast<T*>(TBlockPoolZk::Take(FPool, Capacity * sizeof(T)));
    if (Data != FData) {
      if (FSize) std::memcpy(Data, FData, FSize * sizeof(T));
      FreeBuffer();
    }
    FData = Data;
    FCapacity = static_cast<std::uint32_t>(Capacity <= Inline ? Inline : Capacity);
  }
  void FreeBuffer() {
    if (FData != FInline) TBlockPoolZk::Give(FData, FCapacity * sizeof(T));
  }

  T* FData = FInline;
  std::uint32_t FSize = 0;
  std::uint32_t FCapacity = Inline;
  TBlockPoolZk* FPool;
  T FInline[Inline];
};
