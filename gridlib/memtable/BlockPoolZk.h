// BlockPoolZk.h - the memory of blocked lists (BlockListZk.h): their blocks and item buffers,
// by size class, for the lists of one owner (a records list, a record tree with its child lists).
//
// A list of a million items makes thousands of blocks and buffers of a few kilobytes, and a tree
// as many small child lists as it has parents. From malloc they lie in 4 KB pages, each faulted
// in on first use, and each free of a buffer runs through malloc's bins (reading the chunks
// beside it, far in memory). A pool hands out slots of a few sizes, cut from 2 MB regions mapped
// in huge pages, and takes them back on a free list of their size.
//
// While the owner is small (under HeapBytes of its slots live), they come from the heap: the
// program has many small tables, and none takes a region of 2 MB. Each slot starts with its
// pool, so what was taken is given back without its list, and the pool lives until its owner
// lets go (Detach) and its last slot is given back. Once a pool has regions it takes from them;
// when none of their slots is taken and its heap slots are under half of HeapBytes (a list
// emptied), the regions go and the pool takes from the heap again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TBlockPoolZk {
public:
  // A new pool, owned by the caller until Detach.
  static TBlockPoolZk* Create() { return new TBlockPoolZk; }
  // The owner lets go: the pool goes now if no slot of its regions is taken, else with the last.
  void Detach();

  // Room for Bytes, 16-byte aligned, from Pool (nullptr: the heap).
  static void* Take(TBlockPoolZk* Pool, std::size_t Bytes);
  // Gives back what Take handed out; Bytes as asked then.
  static void Give(void* P, std::size_t Bytes);

  // The bytes of live slots a pool keeps on the heap before it takes regions (4 MB: a table
  // of some hundred thousand records stays on the heap; the tests set less, and the most there
  // is keeps every list on the heap).
  static std::size_t HeapBytes;
  static constexpr std::size_t kRegionBytes = std::size_t{2} << 20;
  // Up to this many bytes come from regions; more from the heap.
  static constexpr std::size_t kLargestSlot = 8192;
  // The bytes of the regions pools hold (for measuring memory use beside malloc's figures).
  static std::size_t MappedBytes();
  // On by default: slots of up to kSmallSlot bytes (block headers, a few items) are cut from
  // regions apart from the larger ones (item buffers of kilobytes), so that a large list's block
  // headers lie together in a few pages rather than one beside each buffer. Off, all sizes are
  // cut one after another from the same region (the layout the tests compare with).
  static bool SmallSlotsApart;
  static constexpr std::size_t kSmallSlot = 512;

private:
  // Before each slot's bytes: its pool, padded so that the bytes keep the heap's alignment.
  struct alignas(16) THeader {
    TBlockPoolZk* Pool;  // nullptr: a heap slot of no pool
    bool Mapped;         // in a region, else on the heap
  };
  struct TFreeSlot {
    TFreeSlot* Next;
  };
  static constexpr std::size_t kClasses = 36;
  // The class of a slot for Bytes, and the bytes a class's slots hold (without the header).
  static std::size_t ClassOf(std::size_t Bytes);
  static std::size_t SlotBytes(std::size_t Class);

  TBlockPoolZk() = default;
  ~TBlockPoolZk();
  TBlockPoolZk(const TBlockPoolZk&) = delete;
  TBlockPoolZk& operator=(const TBlockPoolZk&) = delete;
  void* TakeSlot(std::size_t Bytes);
  void GiveSlot(unsigned char* Slot, std::size_t Bytes);
  // One slot fewer: the pool goes with its last once its owner let go.
  void Gone();
  // Where slots are cut from: the unused rest of the newest region for small or large slots.
  struct TCursor {
    unsigned char* Next = nullptr;
    unsigned char* End = nullptr;
  };
  unsigned char* Carve(std::size_t Size);
  void ReleaseRegions();
  void ReleaseRegionsWhenSmall();

  // What a pool with regions keeps: made with its first region, gone with its last (most
  // pools, those of small lists, never take one).
  struct TRegions {
    std::vector<void*> Maps;
    TCursor Cursors[2];  // large slots, small slots
    TFreeSlot* Free[kClasses] = {};
  };
  bool HasRegions() const { return FRegions != nullptr; }

  TRegions* FRegions = nullptr;
  std::size_t FHeapBytes = 0;  // bytes of the live slots on the heap
  std::size_t FLive = 0;       // live slots
  std::size_t FMappedLive = 0; // live slots in the regions
  bool FDetached = false;
};
