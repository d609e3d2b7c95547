// LinkOrderTest.cpp - chains of master-detail links grown one level at a time to many
// thousands (on a small stack), the
// datasets made root first or root last, linked root first, leaf first, from the middle out or
// each new level put between the root and the rest, by a detail's master source or by a source
// given its dataset last: the link check's work grows linearly with the links, and a circle
// through the whole chain is still refused in work linear in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LinkOrder.h"
#include "platform/db/tests/LinkCount.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/KeptHeap.h"
#include "platform/rtl/tests/SmallStack.h"

namespace {

enum class TChainLinkWay { RootFirst, LeafFirst, MiddleOut, Between };
const char* const ChainLinkWayNames[] = {"root first", "leaf first", "middle out", "between"};

// Datasets and their sources; Sets[K] is to read from Sets[K - 1], Sets[0] the root.
struct TOrderedChain {
  std::vector<std::unique_ptr<TArrayDataSet>> Sets;
  std::vector<std::unique_ptr<TDataSource>> Sources;

  TOrderedChain(int Count, bool RootLast) : Sets(Count), Sources(Count) {
    for (int I = 0; I < Count; ++I) {
      const int K = RootLast ? Count - 1 - I : I;
      Sets[K] = std::make_unique<TArrayDataSet>(nullptr);
      Sources[K] = std::make_unique<TDataSource>(nullptr);
    }
  }
  // Freed from the root down: each source going away lets its details go.
  ~TOrderedChain() {
    for (std::size_t K = 0; K < Sets.size(); ++K) {
      Sources[K].reset();
      Sets[K].reset();
    }
  }
  int Count() const { return static_cast<int>(Sets.size()); }

  // The levels in the order they are linked: level K links Sets[K] under Sets[K - 1].
  std::vector<int> Levels(TChainLinkWay Way) const {
    std::vector<int> Result;
    const int N = Count();
    switch (Way) {
      case TChainLinkWay::RootFirst:
        for (int K = 1; K < N; ++K) Result.push_back(K);
        break;
      case TChainLinkWay::LeafFirst:
        for (int K = N - 1; K >= 1; --K) Result.push_back(K);
        break;
      case TChainLinkWay::MiddleOut:
        for (int D = 0; static_cast<int>(Result.size()) < N - 1; ++D)
          for (int K : {N / 2 + D, N / 2 - D - 1})
            if (K >= 1 && K < N) Result.push_back(K);
        break;
      case TChainLinkWay::Between:
        break;
    }
    return Result;
  }

  // Grows the chain; BySource: each detail takes its master source while the source is
  // empty, and the source is given its dataset as the link.
  void Grow(TChainLinkWay Way, bool BySource) {
    if (Way == TChainLinkWay::Between) return GrowBetween();
    if (BySource)
      for (int K = 1; K < Count(); ++K) Sets[K]->SetMasterSource(Sources[K - 1].get());
    for (int K : Levels(Way)) {
      if (BySource)
        Sources[K - 1]->SetDataSet(Sets[K - 1].get());
      else {
        Sources[K - 1]->SetDataSet(Sets[K - 1].get());
        Sets[K]->SetMasterSource(Sources[K - 1].get());
      }
    }
    Sources.back()->SetDataSet(Sets.back().get());
  }

  // The chain 0 - N-1 first, then each new level K (from N-2 down) between the root and the
  // level under it: K reads from the root, and the former first detail moves under K.
  void GrowBetween() {
    for (int K = 0; K < Count(); ++K) Sources[K]->SetDataSet(Sets[K].get());
    const int Last = Count() - 1;
    Sets[Last]->SetMasterSource(Sources[0].get());
    for (int K = Last - 1; K >= 1; --K) {
      Sets[K]->SetMasterSource(Sources[0].get());
      Sets[K + 1]->SetMasterSource(Sources[K].get());
    }
  }

  bool Linked() const {
    for (int K = 1; K < Count(); ++K)
      if (Sets[K]->MasterSource() != Sources[K - 1].get() || Sources[K - 1]->DataSet() != Sets[K - 1].get())
        return false;
    return true;
  }
};

TEST(LinkOrder, ChainsGrownInEveryOrderTakeWorkLinearInTheirLinks) {
  const TKeptHeap Kept;  // each shape's thread reuses the pages the last one freed
  for (int Count : {3, 1000, LargestLinkCount()})
    for (bool RootLast : {false, true})
      for (TChainLinkWay Way : {TChainLinkWay::RootFirst, TChainLinkWay::LeafFirst, TChainLinkWay::MiddleOut, TChainLinkWay::Between})
        for (bool BySource : {false, true}) {
          if (Way == TChainLinkWay::Between && BySource) continue;
          RunWithSmallStack([&] {
            // On the steps' own thread: a trace is kept per thread.
            SCOPED_TRACE(std::to_string(Count) + (RootLast ? ", root made last, " : ", root made first, ") +
                         ChainLinkWayNames[static_cast<int>(Way)] + (BySource ? ", by sources" : ""));
            TOrderedChain Chain(Count, RootLast);
            const TLinkOrder::TWork Before = TLinkOrder::Work();
            Chain.Grow(Way, BySource);
            const TLinkOrder::TWork Grown = TLinkOrder::Work();
            ASSERT_TRUE(Chain.Linked());
            EXPECT_LE(Grown.Searched - Before.Searched, 4u * Count);
            EXPECT_LE(Grown.Relabelled - Before.Relabelled, 40u * Count);
            for (int K = 1; K < Count; ++K)
              ASSERT_TRUE(TLinkOrder::Before(Chain.Sets[K - 1].get(), Chain.Sets[K].get())) << K;
            // The root reading from the leaf closes a circle through every level.
            EXPECT_THROW(Chain.Sets[0]->SetMasterSource(Chain.Sources.back().get()), EDatabaseError);
            EXPECT_EQ(Chain.Sets[0]->MasterSource(), nullptr);
            EXPECT_LE(TLinkOrder::Work().Searched - Grown.Searched, 2u * Count + 2);
          });
          if (HasFailure()) return;
        }
}

}  // namespace
