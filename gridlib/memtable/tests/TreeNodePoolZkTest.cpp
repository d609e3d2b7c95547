// TreeNodePoolZkTest.cpp - the tree-node pool: slots apart and reused (and known given back),
// large requests from the heap, and the pool kept by its last node after its tree let go.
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
  EXPECT_TRUE(TTreeNodePoolZk::Live(Slots[7]));
  TTreeNodePoolZk::Give(Slots[7]);
  EXPECT_FALSE(TTreeNodePoolZk::Live(Slots[7]));
  EXPECT_TRUE(TTreeNodePoolZk::Live(Slots[8]));
  EXPECT_EQ(Pool->Take(40), Slots[7]);
  EXPECT_TRUE(TTreeNodePoolZk::Live(Slots[7]));
  void* Large = Pool->Take(400);  // larger than a slot
  std::memset(Large, 1, 400);
  TTreeNodePoolZk::Give(Large);
  Pool->Detach();  // the slots still taken keep the pool
  for (void* P : Slots) TTreeNodePoolZk::Give(P);
}

// Each slot's number leads back to it, through heap slabs and mapped ones, and stays with the
// slot given back and taken again; a number of no slot handed out leads nowhere.
TEST(MemTreeNodePool, SlotNumbersLeadBackToTheirSlots) {
  TTreeNodePoolZk* Pool = TTreeNodePoolZk::Create(160, true);
  std::vector<void*> Slots;
  std::set<std::uint32_t> Numbers;
  for (int I = 0; I < 30000; ++I) {  // over 5 MB: heap slabs, then mapped ones
    Slots.push_back(Pool->Take(160));
    Numbers.insert(TTreeNodePoolZk::NumberOf(Slots.back()));
  }
  EXPECT_EQ(Numbers.size(), Slots.size());
  for (void* P : Slots) ASSERT_EQ(Pool->At(TTreeNodePoolZk::NumberOf(P)), P);
  const std::uint32_t No = TTreeNodePoolZk::NumberOf(Slots[20000]);
  TTreeNodePoolZk::Give(Slots[20000]);
  EXPECT_EQ(Pool->At(No), Slots[20000]);  // the slot is still there, given back
  EXPECT_FALSE(TTreeNodePoolZk::Live(Pool->At(No)));
  EXPECT_EQ(Pool->Take(160), Slots[20000]);
  EXPECT_EQ(TTreeNodePoolZk::NumberOf(Slots[20000]), No);
  const std::uint32_t Last = TTreeNodePoolZk::NumberOf(Slots.back());
  EXPECT_EQ(Pool->At(Last + 1), nullptr);   // the newest slab's next slot, not handed out
  EXPECT_EQ(Pool->At(Last + (1u << 20)), nullptr);  // a slab to come
  void* Large = Pool->Take(400);
  EXPECT_EQ(TTreeNodePoolZk::NumberOf(Large), TTreeNodePoolZk::kNoSlot);
  EXPECT_EQ(Pool->At(TTreeNodePoolZk::kNoSlot), nullptr);
  TTreeNodePoolZk::Give(Large);
  Pool->Detach();
  for (void* P : Slots) TTreeNodePoolZk::Give(P);
}

// Slabs grow up to mapped ones of 2 MB: past several of them no slot overlaps another or runs
// over its slab's end, and each keeps what was written into it; slots in whole cache lines
// start each at a line's start, heap slabs as well as mapped ones.
TEST(MemTreeNodePool, SlotsApartThroughGrowingSlabs) {
  constexpr std::size_t kBytes = 200;  // about a record tree's node
  for (bool Lines : {true, false}) {
    SCOPED_TRACE(Lines ? "line slots" : "packed slots");
    TTreeNodePoolZk::LineSlots = Lines;
    TTreeNodePoolZk* Pool = TTreeNodePoolZk::Create(kBytes, true);
    TTreeNodePoolZk::LineSlots = true;
    std::vector<unsigned char*> Slots;
    std::set<std::uintptr_t> SlotOffsets;  // of each slot's header within its line
    for (std::uint64_t I = 0; I < 60000; ++I) {  // over 12 MB: the first slabs and then mapped ones
      auto* P = static_cast<unsigned char*>(Pool->Take(kBytes));
      SlotOffsets.insert((reinterpret_cast<std::uintptr_t>(P) - alignof(std::max_align_t)) % 64);
      const std::uint64_t Tail = ~I;
      std::memcpy(P, &I, sizeof I);
      std::memset(P + sizeof I, static_cast<int>(I & 0xFF), kBytes - 2 * sizeof I);
      std::memcpy(P + kBytes - sizeof Tail, &Tail, sizeof Tail);
      Slots.push_back(P);
    }
    for (std::uint64_t I = 0; I < Slots.size(); ++I) {
      std::uint64_t Head = 0, Tail = 0;
      std::memcpy(&Head, Slots[I], sizeof Head);
      std::memcpy(&Tail, Slots[I] + kBytes - sizeof Tail, sizeof Tail);
      ASSERT_EQ(Head, I);
      ASSERT_EQ(Tail, ~I);
      ASSERT_EQ(Slots[I][kBytes / 2], I & 0xFF) << I;
    }
    if (Lines) EXPECT_EQ(SlotOffsets, std::set<std::uintptr_t>{0});
    else EXPECT_GT(SlotOffsets.size(), 1u);  // 216-byte slots: four offsets
    Pool->Detach();  // the pool goes with the last slot given back
    for (unsigned char* P : Slots) TTreeNodePoolZk::Give(P);
  }
}

// A tree holding only its root, as most tables' trees do, takes one small slab: a form of
// thousands of tables does not hold a slab of hundreds of nodes for each.
TEST(MemTreeNodePool, ARootAloneTakesOneSmallSlab) {
  TTreeNodePoolZk* Pool = TTreeNodePoolZk::Create(200, true);
  void* Root = Pool->Take(200);
  EXPECT_LE(Pool->SlabBytes(), 8 * 256u);
  TTreeNodePoolZk::Give(Root);
  Pool->Detach();
}
