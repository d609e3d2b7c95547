// TreeNodePoolZk.cpp - slabs of tree-node slots.
#include "gridlib/memtable/TreeNodePoolZk.h"

#include <algorithm>
#include <new>

#include "gridlib/memtable/ZeroedArrayZk.h"

// Off, Create builds every pool with packed slots, even when the caller asks for whole lines.
bool TTreeNodePoolZk::LineSlots = true;

std::size_t TTreeNodePoolZk::SlotBytesFor(std::size_t ObjectBytes, bool WholeLines) {
  // Each slot is the header followed by the object, rounded up to the header's alignment. With a
  // 16-byte header, a 150-byte object packs to 16 + 160 = 176 bytes, and whole lines round that to
  // 192.
  const std::size_t Packed =
      sizeof(THeader) + (ObjectBytes + alignof(THeader) - 1) / alignof(THeader) * alignof(THeader);
  return WholeLines ? (Packed + kLineBytes - 1) / kLineBytes * kLineBytes : Packed;
}

TTreeNodePoolZk::TTreeNodePoolZk(std::size_t SlotBytes, bool WholeLines)
    : FSlotBytes(SlotBytesFor(SlotBytes, WholeLines)) {
  // These are the slots in one mapped slab of whole 2 MB pages. FSlotBits must cover the larger of
  // that count and the heap slab's 512, so a slot's place fits in its number's low bits.
  const std::size_t MappedSlots = (FSlotBytes + kHugePageBytesZk - 1) / kHugePageBytesZk * kHugePageBytesZk / FSlotBytes;
  const std::size_t MostSlots = std::max(kHeapSlabSlots, MappedSlots);
  FSlotBits = 0;
  while ((std::size_t{1} << FSlotBits) < MostSlots) ++FSlotBits;
}

TTreeNodePoolZk::~TTreeNodePoolZk() {
  for (const TSlab& S : FSlabs) {
    if (S.Mapped)
      UnmapHugeZk(S.Start, S.Bytes);
    else
      ::operator delete[](S.Start, std::align_val_t{kLineBytes});
  }
}

// Heap slabs stay below malloc's mapping threshold, so a tree made again reuses the heap's pages
// rather than faulting in new ones.
void TTreeNodePoolZk::NewSlab() {
  // Once the heap slabs total 2 MB, every further slab is mapped.
  if (FHeapBytes >= kHugePageBytesZk) {
    const std::size_t Bytes = (FSlotBytes + kHugePageBytesZk - 1) / kHugePageBytesZk * kHugePageBytesZk;
    FSlabs.push_back(TSlab{static_cast<unsigned char*>(MapHugeZeroedZk(Bytes)), Bytes, true});
  } else {
    // The first heap slab holds one slot, and each next one holds twice as many as the one before,
    // up to 512.
    const std::size_t Slots =
        FSlabs.empty() ? kFirstSlabSlots : std::min(kHeapSlabSlots, 2 * FSlabs.back().Bytes / FSlotBytes);
    const std::size_t Bytes = FSlotBytes * Slots;
    auto* Start = static_cast<unsigned char*>(::operator new[](Bytes, std::align_val_t{kLineBytes}));
    FSlabs.push_back(TSlab{Start, Bytes, false});
    FHeapBytes += Bytes;
  }
  FNext = FSlabs.back().Start;
  // FEnd leaves out any tail of the slab too short for a whole slot.
  FEnd = FNext + FSlabs.back().Bytes / FSlotBytes * FSlotBytes;
}

void TTreeNodePoolZk::Detach() {
  FDetached = true;
  // If nodes are still live, Give deletes the pool when the last of them comes back.
  if (FLive == 0) delete this;
}

void* TTreeNodePoolZk::Take(std::size_t Bytes) {
  unsigned char* Slot;
  // A large object gets a header with no pool and the number kNoSlot. It is not counted in FLive.
  if (Bytes + sizeof(THeader) > FSlotBytes) {
    Slot = static_cast<unsigned char*>(::operator new(Bytes + sizeof(THeader)));
    new (Slot) THeader{nullptr, kNoSlot};
    return Slot + sizeof(THeader);
  }
  if (FFree) {
    Slot = static_cast<unsigned char*>(FFree);
    // The free list's next link lives in the object's first bytes. Resetting Pool clears the
    // given-back tag, and No stays as it was.
    FFree = *static_cast<void**>(static_cast<void*>(Slot + sizeof(THeader)));
    reinterpret_cast<THeader*>(Slot)->Pool = this;
  } else {
    if (FNext == FEnd) NewSlab();
    Slot = FNext;
    FNext += FSlotBytes;
    const auto Place = static_cast<std::size_t>(Slot - FSlabs.back().Start) / FSlotBytes;
    // The slot's number is its slab's index shifted above FSlotBits, joined with its place in that
    // slab.
    new (Slot) THeader{this, static_cast<std::uint32_t>((FSlabs.size() - 1) << FSlotBits | Place)};
  }
  ++FLive;
  return Slot + sizeof(THeader);
}

void TTreeNodePoolZk::Give(void* P) {
  if (!P) return;
  unsigned char* Slot = static_cast<unsigned char*>(P) - sizeof(THeader);
  TTreeNodePoolZk* Pool = reinterpret_cast<THeader*>(Slot)->Pool;
  if (!Pool) {
    ::operator delete(Slot);
    return;
  }
  *static_cast<void**>(P) = Pool->FFree;
  Pool->FFree = Slot;
  const auto Tagged = reinterpret_cast<std::uintptr_t>(Pool) | kGivenBack;
  // The tag lets Live tell, even through a stale pointer, that this slot holds no object now.
  reinterpret_cast<THeader*>(Slot)->Pool = reinterpret_cast<TTreeNodePoolZk*>(Tagged);
  if (--Pool->FLive == 0 && Pool->FDetached) delete Pool;
}
