// GrowingArrayZk.h - an array of plain entries appended one at a time, for tables indexed by a
// number that grow to millions of entries. It doubles as a vector does, into a TZeroedArrayZk:
// once past 2 MB each step is mapped apart in huge pages, so the table takes a page fault (and a
// TLB entry) per 2 MB rather than per 4 KB, where it is read and written at random places.
#pragma once

#include <cstring>

#include "gridlib/memtable/ZeroedArrayZk.h"

template <class T>
class TGrowingArrayZk {
public:
  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  T& operator[](std::size_t I) { return FItems[I]; }
  const T& operator[](std::size_t I) const { return FItems[I]; }
  void push_back(const T& Value) {
    if (FCount == FItems.size()) Grow();
    FItems[FCount++] = Value;
  }
  // Empties the array and gives its memory back.
  void clear() {
    FItems = TZeroedArrayZk<T>();
    FCount = 0;
  }

private:
  void Grow() {
    TZeroedArrayZk<T> Items(FItems.empty() ? 64 : 2 * FItems.size());
    if (FCount) std::memcpy(Items.begin(), FItems.begin(), FCount * sizeof(T));
    FItems = std::move(Items);
  }

  TZeroedArrayZk<T> FItems;
  std::size_t FCount = 0;
};
