// OrderedPtrSet.h - pointers kept in the order they were added, each at most once, where adding,
// removing and asking for one cost constant time whatever their number: a source with many links
// or a dataset with many sources is built and freed in time linear in them, in any order.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

template <class T>
class TOrderedPtrSet {
public:
  bool Contains(const T* Item) const { return Item && Find(Item) != NoPlace; }
  bool Empty() const { return Size() == 0; }
  std::size_t Size() const { return FSlots.size() - FGaps; }

  // Adds Item at the end; one held already keeps its place.
  void Add(T* Item) {
    if (Contains(Item)) return;
    if (FIndexed) FSlotOf.emplace(Item, FSlots.size());
    FSlots.push_back(Item);
    if (!FIndexed && FSlots.size() > ScanLimit()) Index();
  }

  // Its place is left empty; the empty places are closed once they are half of all.
  void Remove(const T* Item) {
    const std::size_t Place = Item ? Find(Item) : NoPlace;
    if (Place == NoPlace) return;
    FSlots[Place] = nullptr;
    if (FIndexed) FSlotOf.erase(Item);
    ++FGaps;
    while (!FSlots.empty() && !FSlots.back()) {
      FSlots.pop_back();
      --FGaps;
    }
    FHead = std::min(FHead, FSlots.size());
    if (FGaps > FSlots.size() / 2) CloseGaps();
  }

  // The items in order; Index counts the items held, not the places.
  T* At(std::size_t Index) const {
    CloseGaps();
    return FSlots[Index];
  }
  T* First() const {
    while (FHead < FSlots.size() && !FSlots[FHead]) {
      ++FHead;
      ++FWork;
    }
    return FHead < FSlots.size() ? FSlots[FHead] : nullptr;
  }
  T* Last() const { return FSlots.empty() ? nullptr : FSlots.back(); }
  std::vector<T*> Items() const {
    CloseGaps();
    return FSlots;
  }
  template <class TVisit>
  void ForEach(TVisit&& Visit) const {
    for (std::size_t I = 0; I < FSlots.size(); ++I)
      if (T* Item = FSlots[I]) Visit(Item);
  }

  // Places walked past or moved to close gaps since the start (on this thread), for checks that the work stays linear.
  static std::uint64_t Work() { return FWork; }

  // Up to this many places a set finds an item by looking at each (most sets hold one or two,
  // and an index would take two allocations and a hundred bytes); past it, through an index
  // of places kept from then on. 0 indexes every set: the general path, for checks.
  static std::size_t ScanLimit() { return FScanLimit; }
  static void SetScanLimit(std::size_t Value) { FScanLimit = Value; }

private:
  static constexpr std::size_t NoPlace = static_cast<std::size_t>(-1);

  std::size_t Find(const T* Item) const {
    if (FIndexed) {
      auto It = FSlotOf.find(Item);
      return It == FSlotOf.end() ? NoPlace : It->second;
    }
    for (std::size_t I = 0; I < FSlots.size(); ++I)
      if (FSlots[I] == Item) return I;
    return NoPlace;
  }
  void Index() {
    FIndexed = true;
    for (std::size_t I = 0; I < FSlots.size(); ++I)
      if (FSlots[I]) FSlotOf.emplace(FSlots[I], I);
  }
  void CloseGaps() const {
    if (FGaps == 0) return;
    std::size_t To = 0;
    for (T* Item : FSlots)
      if (Item) {
        if (FIndexed) FSlotOf[Item] = To;
        FSlots[To++] = Item;
      }
    FWork += FSlots.size();
    FSlots.resize(To);
    FGaps = 0;
    FHead = 0;
  }

  mutable std::vector<T*> FSlots;
  // Each item's place, kept once the places have passed the scan limit.
  mutable std::unordered_map<const T*, std::size_t> FSlotOf;
  mutable std::size_t FGaps = 0;
  mutable std::size_t FHead = 0;  // no item stands before it
  bool FIndexed = false;
  static inline thread_local std::uint64_t FWork = 0;
  static inline std::size_t FScanLimit = 8;
};

// A copy of a set's items in order, for a walk during which the set may change (each item asked
// for with Contains at its turn). Kept on the stack while the items are few, as they nearly
// always are: the walk of every event through a dataset's sources and a source's links takes
// no allocation then.
template <class T>
class TOrderedPtrSnapshot {
public:
  explicit TOrderedPtrSnapshot(const TOrderedPtrSet<T>& Set) {
    if (Set.Size() <= Inline) {
      Set.ForEach([this](T* Item) { FNear[FCount++] = Item; });
    } else {
      FFar = Set.Items();
      FCount = FFar.size();
    }
  }
  TOrderedPtrSnapshot(const TOrderedPtrSnapshot&) = delete;
  TOrderedPtrSnapshot& operator=(const TOrderedPtrSnapshot&) = delete;
  T* const* begin() const { return FFar.empty() ? FNear : FFar.data(); }
  T* const* end() const { return begin() + FCount; }

private:
  static constexpr std::size_t Inline = 8;
  T* FNear[Inline] = {};
  std::vector<T*> FFar;
  std::size_t FCount = 0;
};
