// BlockListZkTest.cpp - the blocked list against a plain vector doing the same edits, with
// blocks small enough that every edit splits, empties or walks across blocks.
#include "gridlib/memtable/BlockListZk.h"

#include <gtest/gtest.h>

#include <random>
#include <type_traits>

#include "gridlib/memtable/BlockListZkImpl.h"

namespace {

struct TItem {
  TItemBlockZk<TItem>* Link = nullptr;
  std::size_t Hint = 0;
};

// An item whose lists may leave holes, with its slot kept beside it as a tree's node keeps its
// record's.
struct THoleItem {
  TItemBlockZk<THoleItem>* Link = nullptr;
  std::uint32_t Place = 0;
};

// An item whose lists keep their first block inside themselves, as a tree's child lists do.
struct TInsideItem {
  TItemBlockZk<TInsideItem>* Link = nullptr;
  std::size_t Hint = 0;
};

}  // namespace

template <>
inline constexpr bool kBlockHolesZk<THoleItem> = true;
template <>
inline constexpr bool kBlockInsideZk<TInsideItem> = true;
template <>
inline constexpr bool kShortEndsZk<TInsideItem> = true;

namespace {

template <class T>
struct TSlotLinksOf {
  TItemBlockZk<T>* Get(const T* Item) const { return Item->Link; }
  void Set(T* Item, TItemBlockZk<T>* Block) const { Item->Link = Block; }
};
using TSlotLinks = TSlotLinksOf<TItem>;

// Links that keep where each item last stood in its block, as a tree's nodes do.
template <class T>
struct THintedLinksOf : TSlotLinksOf<T> {
  std::size_t Hint(const T* Item) const { return Item->Hint; }
  void SetHint(const T* Item, std::size_t At) const { const_cast<T*>(Item)->Hint = At; }
};

using TList = TBlockListZk<TItem, TSlotLinks, 3>;
using THintedList = TBlockListZk<TItem, THintedLinksOf<TItem>, 3>;
using THoleList = TBlockListZk<THoleItem, TSlotLinksOf<THoleItem>, 3>;
using TInsideList = TBlockListZk<TInsideItem, THintedLinksOf<TInsideItem>, 3>;

template <class TL, class T>
void ExpectSame(const TL& L, const std::vector<T*>& Model, const std::vector<std::uint64_t>& Keys) {
  ASSERT_EQ(L.Count(), static_cast<int>(Model.size()));
  EXPECT_EQ(L.ToVector(), Model);
  EXPECT_EQ(L.Last(), Model.empty() ? nullptr : Model.back());
  for (int I = 0; I < L.Count(); ++I) {
    const auto At = static_cast<std::size_t>(I);
    ASSERT_EQ(L.At(I), Model[At]) << I;
    EXPECT_EQ(L.Peek(I), Model[At]) << I;
    EXPECT_EQ(L.IndexOf(Model[At]), I);
    EXPECT_EQ(L.KeyAt(I), Keys[At]);
    EXPECT_EQ(L.Next(Model[At]), At + 1 < Model.size() ? Model[At + 1] : nullptr);
    EXPECT_EQ(L.Prev(Model[At]), At > 0 ? Model[At - 1] : nullptr);
    if constexpr (std::is_same_v<T, THoleItem>) {
      EXPECT_EQ(L.IndexOf(Model[At], Model[At]->Place), I);
    }
  }
}

// Both ways of finding an item in its block: from the back, and from where it last stood; and
// in a list leaving holes, from the slot kept beside the item (as found at the last check, so
// mostly right, or stale after its block was closed up, split or took an item in front of it).
// A list kept Short (items at most) takes and drops its blocks at nearly every step.
template <class TL, class T = TItem>
void RandomEditsMatchAVector(TBlockPoolZk* Pool = nullptr, bool Holes = false, std::size_t Short = 0) {
  std::vector<T> Items(200);
  std::mt19937 Random(7);
  TL L{typename TL::TLinksType(), Pool};
  L.SetLeaveHoles(Holes);
  std::vector<T*> Model;
  std::vector<std::uint64_t> Keys;
  // Keyed from the start (a list leaving holes keeps no keys): an empty assign with keys.
  const std::vector<std::uint64_t> NoKeys;
  L.Assign({}, Holes ? nullptr : &NoKeys);
  std::vector<T*> Out;
  for (T& I : Items) Out.push_back(&I);
  for (int Step = 0; Step < 800; ++Step) {
    const int Op = Short && Model.size() >= Short ? 3 : static_cast<int>(Random() % 4);
    const std::uint64_t Key = Holes ? 0 : Step + 1;
    // Some item's position found before the edit: the edit must leave no stale slot of it to
    // a read of that position after.
    int FoundAt = -1;
    if constexpr (std::is_same_v<T, THoleItem>) {
      if (!Model.empty() && Step % 3 == 0) {
        T* Found = Model[Random() % Model.size()];
        FoundAt = L.IndexOf(Found, Found->Place);
      }
    }
    if ((Op < 3 && !Out.empty()) || Model.empty()) {
      // By position, or right after an item (the first place when none).
      const int At = static_cast<int>(Random() % (Model.size() + 1));
      T* Item = Out.back();
      Out.pop_back();
      if (Op == 2) {
        L.InsertAfter(At == 0 ? nullptr : Model[static_cast<std::size_t>(At - 1)], Item, Key);
      } else {
        L.Insert(At, Item, Key);
      }
      Model.insert(Model.begin() + At, Item);
      Keys.insert(Keys.begin() + At, Key);
    } else {
      const int At = static_cast<int>(Random() % Model.size());
      // Every other one as a row deletes: the item's position found first, then extracted.
      T* Item = Model[static_cast<std::size_t>(At)];
      int Index = At;
      if constexpr (std::is_same_v<T, THoleItem>) {
        if (Step % 2) {
          Index = L.IndexOf(Item, Item->Place);
          EXPECT_EQ(L.At(Index), Item);
        }
      } else {
        if (Step % 2) Index = L.IndexOf(Item);
      }
      EXPECT_EQ(L.Extract(Index), Item);
      EXPECT_FALSE(L.Contains(Item));
      Out.push_back(Item);
      Model.erase(Model.begin() + At);
      Keys.erase(Keys.begin() + At);
    }
    // A short list is refilled now and then, its blocks dropped with their items in them.
    if (Short && Step % 50 == 49) L.Assign(Model, Holes ? nullptr : &Keys);
    if (FoundAt >= 0 && FoundAt < L.Count()) {
      ASSERT_EQ(L.At(FoundAt), Model[static_cast<std::size_t>(FoundAt)]) << "step " << Step;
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
  RandomEditsMatchAVector<THoleList, THoleItem>(Pool, true);
  Pool->Detach();
  TBlockPoolZk::HeapBytes = HeapBytes;
  RandomEditsMatchAVector<THoleList, THoleItem>(nullptr, false);
  RandomEditsMatchAVector<THoleList, THoleItem>(nullptr, true);
}

// Positions in the last block found from the list's count, against the counts tree alone.
TEST(BlockListZk, LastBlockByCountMatchesTheCountsTree) {
  for (const bool ByCount : {false, true}) {
    SCOPED_TRACE(ByCount ? "by count" : "counts tree");
    TList::LastBlockByCount = THoleList::LastBlockByCount = ByCount;
    RandomEditsMatchAVector<TList>();
    RandomEditsMatchAVector<THoleList, THoleItem>(nullptr, true);
  }
}

// The slot of a position just found, against the position selected over the block's holes.
TEST(BlockListZk, SlotOfFoundMatchesSelecting) {
  for (const bool Kept : {false, true}) {
    SCOPED_TRACE(Kept ? "slot kept" : "selected");
    THoleList::SlotOfFound = Kept;
    RandomEditsMatchAVector<THoleList, THoleItem>(nullptr, true);
    RandomEditsMatchAVector<THoleList, THoleItem>(nullptr, false);
  }
}

// The block inside the list: the first block of a short list, then any block as blocks split
// and empty, given back and taken again; and the same edits with every block from the pool.
TEST(BlockListZk, BlockInsideMatchesAVector) {
  const std::size_t HeapBytes = TBlockPoolZk::HeapBytes;
  TBlockPoolZk::HeapBytes = 0;
  TBlockPoolZk* Pool = TBlockPoolZk::Create();
  for (const bool Inside : {true, false}) {
    SCOPED_TRACE(Inside ? "inside" : "pool only");
    TInsideList::BlockInside = Inside;
    TInsideItem Two[2];
    TInsideList L{THintedLinksOf<TInsideItem>(), Pool};
    for (TInsideItem& I : Two) L.Insert(L.Count(), &I);
    const auto* At = reinterpret_cast<const char*>(L.BlockOf(&Two[1]));
    const auto* Self = reinterpret_cast<const char*>(&L);
    EXPECT_EQ(At >= Self && At < Self + sizeof(L), Inside);
    for (const std::size_t Short : {0, 4, 8, 13})
      RandomEditsMatchAVector<TInsideList, TInsideItem>(Short % 8 ? Pool : nullptr, false, Short);
  }
  TInsideList::BlockInside = true;
  Pool->Detach();
  TBlockPoolZk::HeapBytes = HeapBytes;
}

// The last block's positions, an insert at the end and the last item's extract on their short
// paths, against the general ones: random edits of short and long lists, and a keyed list filled
// at its end as a parent's children are and emptied from it as a tree's rows are (the last row
// found, the rows before it read, the last taken out).
TEST(BlockListZk, ShortEndsMatchAVector) {
  for (const bool Short : {false, true}) {
    SCOPED_TRACE(Short ? "short ends" : "general paths");
    TInsideList::ShortEnds = Short;
    for (const std::size_t Size : {0, 4, 13}) RandomEditsMatchAVector<TInsideList, TInsideItem>(nullptr, false, Size);
    std::vector<TInsideItem> Items(40);
    std::vector<TInsideItem*> Model;
    std::vector<std::uint64_t> Keys;
    TInsideList L{THintedLinksOf<TInsideItem>()};
    L.Assign({}, &Keys);
    for (TInsideItem& I : Items) {
      Model.push_back(&I);
      Keys.push_back(Keys.size() + 1);
      L.Insert(L.Count(), &I, Keys.back());
      ASSERT_NO_FATAL_FAILURE(ExpectSame(L, Model, Keys)) << Model.size();
    }
    while (!Model.empty()) {
      const int Last = L.Count() - 1;
      ASSERT_EQ(L.IndexOf(Model.back()), Last);
      for (int Back = 1; Back <= 4 && Back <= Last; ++Back) ASSERT_EQ(L.Peek(Last - Back), Model[static_cast<std::size_t>(Last - Back)]);
      ASSERT_EQ(L.Extract(Last), Model.back());
      Model.pop_back();
      Keys.pop_back();
      ASSERT_NO_FATAL_FAILURE(ExpectSame(L, Model, Keys)) << Last;
    }
  }
  TInsideList::ShortEnds = true;
}

// A block's hole map turns an item's place among the items into its slot and back, for holes
// anywhere: none, at word and byte edges, all slots but one, and at random.
TEST(BlockListZk, HoleMapSelectsAndRanksAsACount) {
  std::mt19937 Random(7);
  std::vector<std::vector<bool>> Patterns;
  Patterns.emplace_back(TBlockHoleMapZk::kSlots, false);
  for (std::size_t Edge : {7u, 8u, 63u, 64u, 65u, 255u, 256u, 511u}) {
    std::vector<bool> P(TBlockHoleMapZk::kSlots, false);
    P[Edge] = P[Edge - 1] = true;
    Patterns.push_back(P);
    std::vector<bool> AllBut(TBlockHoleMapZk::kSlots, true);
    AllBut[Edge] = false;
    Patterns.push_back(AllBut);
  }
  for (unsigned Density : {2u, 8u, 50u, 98u})
    for (int Round = 0; Round < 20; ++Round) {
      std::vector<bool> P(TBlockHoleMapZk::kSlots);
      for (std::size_t S = 0; S < P.size(); ++S) P[S] = Random() % 100 < Density;
      Patterns.push_back(P);
    }
  for (std::size_t N = 0; N < Patterns.size(); ++N) {
    const std::vector<bool>& Holes = Patterns[N];
    TBlockHoleMapZk Map;
    for (std::size_t S = 0; S < Holes.size(); ++S)
      if (Holes[S]) Map.Open(S);
    std::size_t Local = 0;
    for (std::size_t S = 0; S < Holes.size(); ++S) {
      ASSERT_EQ(Map.Rank(S), S - Local) << "pattern " << N << " slot " << S;
      if (Holes[S]) continue;
      ASSERT_EQ(Map.Select(Local), S) << "pattern " << N << " item " << Local;
      ++Local;
    }
  }
}

// Items taken out of a long list's blocks one after another leave holes; the positions of those
// left hold while the holes come, close up at a block's next insert and once most of a block is
// holes, and go with its last item.
TEST(BlockListZk, HolesKeepPositionsAndCloseUp) {
  std::vector<THoleItem> Items(600);
  using TBigList = TBlockListZk<THoleItem, TSlotLinksOf<THoleItem>, 64>;
  TBigList L{TSlotLinksOf<THoleItem>()};
  L.SetLeaveHoles(true);
  std::vector<THoleItem*> Model;
  for (THoleItem& I : Items) {
    L.Insert(L.Count(), &I);
    I.Place = L.LastPlace();
    Model.push_back(&I);
  }
  std::mt19937 Random(3);
  for (int Step = 0; Step < 580; ++Step) {
    const auto At = static_cast<std::size_t>(Random() % Model.size());
    THoleItem* Item = Model[At];
    ASSERT_EQ(L.IndexOf(Item, Item->Place), static_cast<int>(At)) << "step " << Step;
    ASSERT_EQ(L.Extract(static_cast<int>(At)), Item);
    Model.erase(Model.begin() + static_cast<std::ptrdiff_t>(At));
    if (Step % 97 == 0) {  // an item in the middle: its block closes up
      THoleItem* Back = Item;
      const int Where = static_cast<int>(Random() % (Model.size() + 1));
      L.Insert(Where, Back);
      Model.insert(Model.begin() + Where, Back);
    }
    if (Step % 29 == 0) {
      ASSERT_NO_FATAL_FAILURE(ExpectSame(L, Model, std::vector<std::uint64_t>(Model.size(), 0))) << "step " << Step;
    }
  }
  ExpectSame(L, Model, std::vector<std::uint64_t>(Model.size(), 0));
  while (L.Count() > 0) {
    THoleItem* Last = Model.back();
    ASSERT_EQ(L.IndexOf(Last, Last->Place), L.Count() - 1);
    ASSERT_EQ(L.Extract(L.Count() - 1), Last);
    Model.pop_back();
    ASSERT_EQ(L.Last(), Model.empty() ? nullptr : Model.back());
  }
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
