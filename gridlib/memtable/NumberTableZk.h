// NumberTableZk.h - numbers for objects, each object found by its number in one table as large as
// the most objects numbered at once. Numbers given back are given out again, the last given back
// first: a free entry holds the next free number (an odd value, never an object's address), so
// giving a number back writes one entry and the chain of free numbers takes no table of its own.
#pragma once

#include <cstdint>

#include "gridlib/memtable/GrowingArrayZk.h"

template <class T>
class TNumberTableZk {
public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

  std::size_t size() const { return FEntries.size(); }
  // The object numbered No; nullptr for a free number or one never given.
  T* Find(std::uint32_t No) const {
    if (No >= FEntries.size()) return nullptr;
    const std::uintptr_t E = FEntries[No];
    return E & 1 ? nullptr : reinterpret_cast<T*>(E);
  }
  // A number for Item: the last one given back, else a new one.
  std::uint32_t Add(T* Item) {
    std::uint32_t No = FFree;
    if (No == kNone) {
      No = static_cast<std::uint32_t>(FEntries.size());
      FEntries.push_back(reinterpret_cast<std::uintptr_t>(Item));
    } else {
      FFree = static_cast<std::uint32_t>(FEntries[No] >> 1);
      FEntries[No] = reinterpret_cast<std::uintptr_t>(Item);
    }
    return No;
  }
  // No must name an object.
  void Remove(std::uint32_t No) {
    FEntries[No] = static_cast<std::uintptr_t>(FFree) << 1 | 1;
    FFree = No;
  }
  // Forgets every number and gives the table's memory back.
  void clear() {
    FEntries.clear();
    FFree = kNone;
  }

private:
  TGrowingArrayZk<std::uintptr_t> FEntries;
  std::uint32_t FFree = kNone;
};
