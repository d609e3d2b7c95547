// TreeNodePoolZk.cpp - slabs of tree-node slots.
#include "gridlib/memtable/TreeNodePoolZk.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>

namespace {

// Bytes at an address aligned to Bytes (a power of two), so the kernel can back them with huge
// pages: twice as much is mapped and the unaligned ends given back.
unsigned char* MapAligned(std::size_t Bytes) {
  void* Raw = mmap(nullptr, 2 * Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) throw std::bad_alloc();
  const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
  const std::uintptr_t Aligned = (Start + Bytes - 1) & ~(Bytes - 1);
  if (Aligned > Start) munmap(Raw, Aligned - Start);
  const std::uintptr_t Tail = Aligned + Bytes;
  if (Start + 2 * Bytes > Tail) munmap(reinterpret_cast<void*>(Tail), Start + 2 * Bytes - Tail);
  madvise(reinterpret_cast<void*>(Aligned), Bytes, MADV_HUGEPAGE);
  return reinterpret_cast<unsigned char*>(Aligned);
}

}  // namespace

TTreeNodePoolZk::TTreeNodePoolZk(std::size_t SlotBytes)
    : FSlotBytes(sizeof(THeader) + (SlotBytes + alignof(THeader) - 1) / alignof(THeader) * alignof(THeader)) {}

TTreeNodePoolZk::~TTreeNodePoolZk() {
  for (const TSlab& S : FSlabs) {
    if (S.Mapped)
      munmap(S.Start, S.Bytes);
    else
      delete[] S.Start;
  }
}

void TTreeNodePoolZk::NewSlab() {
  const std::size_t Last = FSlabs.empty() ? 0 : FSlabs.back().Bytes;
  std::size_t Bytes = Last == 0 ? FSlotBytes * kFirstSlabSlots : Last * 2;
  if (Bytes >= kHugeSlabBytes) {
    Bytes = kHugeSlabBytes;
    if (FSlotBytes > Bytes) Bytes = FSlotBytes;  // a slot larger than a huge page: one per slab
    FSlabs.push_back(TSlab{MapAligned(Bytes), Bytes, true});
  } else {
    FSlabs.push_back(TSlab{new unsigned char[Bytes], Bytes, false});
  }
  FNext = FSlabs.back().Start;
  FEnd = FNext + Bytes / FSlotBytes * FSlotBytes;
}

void TTreeNodePoolZk::Detach() {
  FDetached = true;
  if (FLive == 0) delete this;
}

void* TTreeNodePoolZk::Take(std::size_t Bytes) {
  unsigned char* Slot;
  if (Bytes + sizeof(THeader) > FSlotBytes) {
    Slot = static_cast<unsigned char*>(::operator new(Bytes + sizeof(THeader)));
    new (Slot) THeader{nullptr};
    return Slot + sizeof(THeader);
  }
  if (FFree) {
    Slot = static_cast<unsigned char*>(FFree);
    FFree = *static_cast<void**>(static_cast<void*>(Slot + sizeof(THeader)));
  } else {
    if (FNext == FEnd) NewSlab();
    Slot = FNext;
    FNext += FSlotBytes;
    if (FNext != FEnd)
      for (std::size_t At = 0; At < FSlotBytes; At += 64) __builtin_prefetch(FNext + At, 1);
  }
  new (Slot) THeader{this};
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
  if (--Pool->FLive == 0 && Pool->FDetached) delete Pool;
}
