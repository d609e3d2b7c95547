// TreeNodePoolZkTest.cpp - the tree-node pool: slots apart and reused, large requests from the
// heap, and the pool kept by its last node after its tree let go.
#include "gridlib/memtable/TreeNodePoolZk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

TEST(MemTreeNodePool, SlotsApartAlignedAndReused) {
  TTreeNodePoolZk* Pool = TTreeNodePoolZk::Create(40);
  std::vector<void*> Slots;
  for (int I = 0; I < 1200; ++I) {  // more than one slab
    void* P = Pool->Take(40);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(P) % alignof(std::max_align_t), 0u);
    std::memset(P, I & 0xFF, 40);
    Slots.push_back(P);
  }
  for (std::size_t I = 0; I < Slots.size(); ++I)  // no slot overlaps another
    EXPECT_EQ(static_cast<unsigned char*>(Slots[I])[39], I & 0xFF) << I;
  EXPECT_EQ(std::set<void*>(Slots.begin(), Slots.end()).size(), Slots.size());
  TTreeNodePoolZk::Give(Slots[7]);
  EXPECT_EQ(Pool->Take(40), Slots[7]);
  void* Large = Pool->Take(400);  // larger than a slot
  std::memset(Large, 1, 400);
  TTreeNodePoolZk::Give(Large);
  Pool->Detach();  // the slots still taken keep the pool
  for (void* P : Slots) TTreeNodePoolZk::Give(P);
}
