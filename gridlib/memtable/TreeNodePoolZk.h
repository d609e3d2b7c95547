// TreeNodePoolZk.h - the memory of one record tree's nodes: slabs of equal slots, handed out and
// taken back through a free list, so that a tree of a million records does not ask the heap a
// million times. Each slot starts with its pool, so a node is given back without its tree.
//
// The tree lets go of its pool when it is destroyed (Detach); the pool goes then if no node is
// left, else with its last node (the base tree frees its root after the tree's own members are
// gone).
//
// The first 2 MB of slots come in heap slabs, the first of one slot and each next one twice the
// one before up to 512 (a table whose tree never holds more than its root, as most do, takes
// one slot: a form may hold thousands of tables, and a chain of details far more); the slabs after them are 2 MB, mapped on
// their own and asked to be huge pages, so a tree of a million nodes takes one page fault (and
// one TLB entry) per 2 MB rather than per 4 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TTreeNodePoolZk {
public:
  // A pool of slots for objects of up to SlotBytes, owned by the caller until Detach.
  // With WholeLines, slots take whole cache lines and start at a line's start, so that an object
  // and its header span the fewest lines (a 176-byte slot spans four lines for three slots in
  // four, a 192-byte one three).
  static TTreeNodePoolZk* Create(std::size_t SlotBytes, bool WholeLines = false) {
    return new TTreeNodePoolZk(SlotBytes, WholeLines && LineSlots);
  }
  // On by default; off, no pool takes whole lines (the packed slots the tests compare with).
  static bool LineSlots;
  void Detach();
  // Room for one object of up to the slot size; Bytes larger goes to the heap.
  void* Take(std::size_t Bytes);
  // Gives back what Take handed out (of any pool).
  static void Give(void* P);
  // The bytes of the slabs taken so far: for tests.
  std::size_t SlabBytes() const {
    std::size_t Bytes = 0;
    for (const TSlab& S : FSlabs) Bytes += S.Bytes;
    return Bytes;
  }
  // Whether the slot of P, a slot Take handed out of a pool that is still there (not a larger
  // object from the heap), holds an object now: taken and not given back since, or taken
  // again. Read from the slot's header, which the pool keeps: a stale pointer may be asked.
  static bool Live(const void* P) {
    return (reinterpret_cast<std::uintptr_t>(HeaderOf(P)->Pool) & kGivenBack) == 0;
  }
  // The number of P's slot, a slot Take handed out of a pool (kNoSlot for a larger object from
  // the heap): its slab and its place there. A slot keeps its number through being given back
  // and taken again.
  static constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;
  static std::uint32_t NumberOf(const void* P) { return HeaderOf(P)->No; }
  // The object in the slot of number No (taken now or not): nullptr for a number of no slot
  // handed out yet. Read from the pool's table of slabs, which stays in the cache.
  void* At(std::uint32_t No) const {
    const std::size_t Slab = No >> FSlotBits;
    if (Slab >= FSlabs.size()) return nullptr;
    const TSlab& S = FSlabs[Slab];
    const std::size_t Place = No & ((std::uint32_t{1} << FSlotBits) - 1);
    unsigned char* Slot = S.Start + Place * FSlotBytes;
    if (Slab + 1 == FSlabs.size() ? Slot >= FNext : Place >= S.Bytes / FSlotBytes) return nullptr;
    return Slot + sizeof(THeader);
  }

private:
  TTreeNodePoolZk(std::size_t SlotBytes, bool WholeLines);
  TTreeNodePoolZk(const TTreeNodePoolZk&) = delete;
  TTreeNodePoolZk& operator=(const TTreeNodePoolZk&) = delete;
  // What precedes each object: its pool (nullptr: from the heap) and its slot's number, padded
  // to keep alignment.
  struct alignas(alignof(std::max_align_t)) THeader {
    TTreeNodePoolZk* Pool;
    std::uint32_t No;
  };
  // Set in a given-back slot's pool pointer.
  static constexpr std::uintptr_t kGivenBack = 1;
  static const THeader* HeaderOf(const void* P) {
    return reinterpret_cast<const THeader*>(static_cast<const char*>(P) - sizeof(THeader));
  }
  struct TSlab {
    unsigned char* Start;
    std::size_t Bytes;
    bool Mapped;  // in huge pages, else from the heap
  };
  static constexpr std::size_t kFirstSlabSlots = 1;
  static constexpr std::size_t kHeapSlabSlots = 512;
  static constexpr std::size_t kLineBytes = 64;
  static std::size_t SlotBytesFor(std::size_t ObjectBytes, bool WholeLines);
  ~TTreeNodePoolZk();
  void NewSlab();

  std::size_t FSlotBytes;
  unsigned FSlotBits;  // of a slot's number, for its place in its slab
  std::vector<TSlab> FSlabs;
  std::size_t FHeapBytes = 0;  // of the heap slabs
  unsigned char* FNext = nullptr;  // the unused rest of the newest slab
  unsigned char* FEnd = nullptr;
  void* FFree = nullptr;           // slots given back, linked through their first bytes
  std::size_t FLive = 0;
  bool FDetached = false;
};
