// TreeNodePoolZk.cpp - slabs of tree-node slots.
#include "gridlib/memtable/TreeNodePoolZk.h"

#include <new>

TTreeNodePoolZk::TTreeNodePoolZk(std::size_t SlotBytes)
    : FSlotBytes(sizeof(THeader) + (SlotBytes + alignof(THeader) - 1) / alignof(THeader) * alignof(THeader)) {}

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
    if (FNext == FEnd) {
      FSlabs.emplace_back(new unsigned char[FSlotBytes * kSlotsPerSlab]);
      FNext = FSlabs.back().get();
      FEnd = FNext + FSlotBytes * kSlotsPerSlab;
    }
    Slot = FNext;
    FNext += FSlotBytes;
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
