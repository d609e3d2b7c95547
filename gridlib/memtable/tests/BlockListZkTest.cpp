// BlockListZkTest.cpp - the blocked list against a plain vector doing the same edits, with
// blocks small enough that every edit splits, empties or walks across blocks.
#include "gridlib/memtable/BlockListZk.h"

#include <gtest/gtest.h>

#include <random>

#include "gridlib/memtable/BlockListZkImpl.h"

namespace {

struct TItem {
  TItemBlockZk<TItem>* Link = nullptr;
  std::size_t Hint = 0;
};

struct TSlotLinks {
  TItemBlockZk<TItem>* Get(const TItem* Item) const { return Item->Link; }
  void Set(TItem* Item, TItemBlockZk<TItem>* Block) const { Item->Link = Block; }
};

// Links that keep where each item last stood in its block, as a tree's nodes do.
struct THintedLinks : TSlotLinks {
  std::size_t Hint(const TItem* Item) const { return Item->Hint; }
  void SetHint(const TItem* Item, std::size_t At) const { const_cast<TItem*>(Item)->Hint = At; }
};

using TList = TBlockListZk<TItem, TSlotLinks, 3>;
using THintedList = TBlockListZk<TItem, THintedLinks, 3>;

template <class TL>
void ExpectSame(const TL& L, const std::vector<TItem*>& Model, const std::vector<std::uint64_t>& Keys) {
  ASSERT_EQ(L.Count(), static_cast<int>(Model.size()));
  EXPECT_EQ(L.ToVector(), Model);
  EXPECT_EQ(L.Last(), Model.empty() ? nullptr : Model.back());
  for (int I = 0; I < L.Count(); ++I) {
    const auto At = static_cast<std::size_t>(I);
    ASSERT_EQ(L.At(I), Model[At]) << I;
    EXPECT_EQ(L.IndexOf(Model[At]), I);
    EXPECT_EQ(L.KeyAt(I), Keys[At]);
    EXPECT_EQ(L.Next(Model[At]), At + 1 < Model.size() ? Model[At + 1] : nullptr);
    EXPECT_EQ(L.Prev(Model[At]), At > 0 ? Model[At - 1] : nullptr);
  }
}

// Both ways of finding an item in its block: from the back, and from where it last stood.
template <class TL>
void RandomEditsMatchAVector(TBlockPoolZk* Pool = nullptr) {
  std::vector<TItem> Items(200);
  std::mt19937 Random(7);
  TL L{typename TL::TLinksType(), Pool};
  std::vector<TItem*> Model;
  std::vector<std::uint64_t> Keys;
  // Keyed from the start: an empty assign with keys.
  const std::vector<std::uint64_t> NoKeys;
  L.Assign({}, &NoKeys);
  std::vector<TItem*> Out;
  for (TItem& I : Items) Out.push_back(&I);
  for (int Step = 0; Step < 800; ++Step) {
    const int Op = static_cast<int>(Random() % 4);
    if ((Op < 3 && !Out.empty()) || Model.empty()) {
      // By position, or right after an item (the first place when none).
      const int At = static_cast<int>(Random() % (Model.size() + 1));
      TItem* Item = Out.back();
      Out.pop_back();
      if (Op == 2) {
        L.InsertAfter(At == 0 ? nullptr : Model[static_cast<std::size_t>(At - 1)], Item, Step + 1);
      } else {
        L.Insert(At, Item, Step + 1);
      }
      Model.insert(Model.begin() + At, Item);
      Keys.insert(Keys.begin() + At, Step + 1);
    } else {
      const int At = static_cast<int>(Random() % Model.size());
      // Every other one as a row deletes: the item's position found first, then extracted.
      const int Index = Step % 2 ? L.IndexOf(Model[static_cast<std::size_t>(At)]) : At;
      EXPECT_EQ(L.Extract(Index), Model[static_cast<std::size_t>(At)]);
      EXPECT_FALSE(L.Contains(Model[static_cast<std::size_t>(At)]));
      Out.push_back(Model[static_cast<std::size_t>(At)]);
      Model.erase(Model.begin() + At);
      Keys.erase(Keys.begin() + At);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(L, Model, Keys)) << "step " << Step;
  }
}

TEST(BlockListZk, RandomEditsMatchAVector) {
  RandomEditsMatchAVector<TList>();
  RandomEditsMatchAVector<THintedList>();
  // Blocks and buffers from a pool's regions from the first: freed ones are reused at once.
  const std::size_t HeapBytes = TBlockPoolZk::HeapBytes;
  TBlockPoolZk::HeapBytes = 0;
  TBlockPoolZk* Pool = TBlockPoolZk::Create();
  RandomEditsMatchAVector<TList>(Pool);
  RandomEditsMatchAVector<THintedList>(Pool);
  Pool->Detach();
  TBlockPoolZk::HeapBytes = HeapBytes;
}

// A list grown and emptied at its end (appends, deleting the last row) adds and drops whole
// blocks at the end without rebuilding the counts of the others.
TEST(BlockListZk, GrowsAndShrinksAtTheEnd) {
  std::vector<TItem> Items(48);
  TList L{TSlotLinks()};
  std::vector<TItem*> Model;
  std::size_t Next = 0;
  for (int Change : {20, -8, 10, -15, 12, -19, 6}) {
    for (; Change > 0; --Change) {
      L.Insert(L.Count(), &Items[Next]);
      Model.push_back(&Items[Next++]);
    }
    for (; Change < 0; ++Change) {
      EXPECT_EQ(L.Extract(L.Count() - 1), Model.back());
      Model.pop_back();
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSame(L, Model, std::vector<std::uint64_t>(Model.size(), 0)));
  }
}

TEST(BlockListZk, AssignAndPartitionPoint) {
  std::vector<TItem> Items(50);
  std::vector<TItem*> Model;
  std::vector<std::uint64_t> Keys;
  for (std::size_t I = 0; I < Items.size(); ++I) {
    Model.push_back(&Items[I]);
    Keys.push_back(10 * (I + 1));
  }
  TList L{TSlotLinks()};
  L.Assign(Model, &Keys);
  ExpectSame(L, Model, Keys);
  for (std::uint64_t Probe : {0, 10, 15, 250, 500, 501}) {
    const int Expected = static_cast<int>(std::lower_bound(Keys.begin(), Keys.end(), Probe) - Keys.begin());
    EXPECT_EQ(L.PartitionPoint([Probe](TItem*, std::uint64_t Key) { return Key < Probe; }), Expected) << Probe;
  }
  L.Assign({Model[3], Model[1]});
  EXPECT_FALSE(L.Keyed());
  EXPECT_EQ(L.IndexOf(Model[1]), 1);
  EXPECT_EQ(L.KeyAt(0), 0u);
}

}  // namespace
