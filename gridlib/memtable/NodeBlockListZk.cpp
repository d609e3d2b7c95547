// NodeBlockListZk.cpp - the blocked list of tree nodes.
#include "gridlib/memtable/NodeBlockListZk.h"

#include "gridlib/memtable/BlockListZkImpl.h"
#include "gridlib/memtable/MemTreeZk.h"

template class TBlockListZk<TBaseTreeNodeZk, TNodeLinksZk, 128>;

namespace {
// Every list and every emptying of one gets a generation of its own (0: linked to none).
unsigned NewGeneration() {
  static unsigned Last = 0;
  if (++Last == 0) ++Last;
  return Last;
}
}  // namespace

TNodeLinksZk::TNodeLinksZk(TLinkSlot Slot) : FSlot(Slot), FGeneration(NewGeneration()) {}

void TNodeLinksZk::Renew() { FGeneration = NewGeneration(); }

TNodeBlockListZk::TNodeBlockListZk(TNodeLinksZk::TLinkSlot Slot, TBlockPoolZk* Pool)
    : TBlockListZk(TNodeLinksZk(Slot), Pool) {}

void TNodeBlockListZk::Drop() {
  DropBlocks();
  FLinks.Renew();
}

void TNodeBlockListZk::Assign(const std::vector<TBaseTreeNodeZk*>& Nodes, const std::vector<std::uint64_t>* Keys) {
  Drop();
  TBlockListZk::Assign(Nodes, Keys);
}
