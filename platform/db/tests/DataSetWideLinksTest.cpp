// DataSetWideLinksTest.cpp - a master with many details, or many controls on one source: built,
// moved and freed in either order, and its details' follows held back or put off behind edits
// that could not be posted, all in work linear in the details.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/LinkOrder.h"
#include "platform/db/LinkReach.h"
#include "platform/db/tests/ComparedReach.h"
#include "platform/db/tests/LinkCount.h"
#include "platform/rtl/SysUtils.h"

namespace {

std::unique_ptr<TArrayDataSet> KeyedSet(bool Detail) {
  auto Set = std::make_unique<TArrayDataSet>(nullptr);
  Set->FieldDefs()->Add(u"K", ftInteger);
  Set->FieldDefs()->Add(u"NOTE", ftWideString, 10);
  Set->AddRow({1, u""});
  Set->AddRow({2, u""});
  if (Detail) Set->Params()->CreateParam(ftInteger, u"K", ptInput);
  return Set;
}

// One master over a source, and Count details of it, each with a source of its own.
struct TStar {
  std::unique_ptr<TArrayDataSet> Master = KeyedSet(false);
  TDataSource MasterSource{nullptr};
  std::vector<std::unique_ptr<TArrayDataSet>> Details;
  std::vector<std::unique_ptr<TDataSource>> DetailSources;

  explicit TStar(int Count) {
    Master->Open();
    for (int I = 0; I < Count; ++I) {
      Details.push_back(KeyedSet(true));
      DetailSources.push_back(std::make_unique<TDataSource>(nullptr));
      DetailSources.back()->SetDataSet(Details.back().get());
    }
  }
  // The details that ran other than Runs times, or whose current key is not Key.
  int Astray(int Runs, int Key) const {
    int Result = 0;
    for (const auto& Detail : Details)
      Result += Detail && (Detail->RunCount() != Runs || Detail->FieldByName(u"K")->AsInteger() != Key);
    return Result;
  }
};

// A link with a window of many rows, as a grid keeps.
class TWindowLink : public TDataLink {};

// A dataset showing how many record buffers it keeps.
class TWindowedSet : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;
  using TDataSet::BufferCount;
};

std::uint64_t ListWork() {
  return TOrderedPtrSet<TDataLink>::Work() + TOrderedPtrSet<TDataSource>::Work() + TDetailDataLink::Work();
}

std::optional<String> Raised(const std::function<void()>& Action) {
  try {
    Action();
  } catch (const Exception& E) {
    return E.Message();
  }
  return std::nullopt;
}

TEST(DataSetWideLinks, AMasterWithManyDetailsIsBuiltMovedAndFreedInEitherOrderInLinearWork) {
  for (bool Reverse : {false, true})
    for (int Count : {3, 1000, LargestLinkCount()}) {
      SCOPED_TRACE(std::to_string(Count) + (Reverse ? " freed last first" : " freed first first"));
      const std::uint64_t Before = ListWork();
      TStar S(Count);
      for (auto& Detail : S.Details) {
        Detail->Open();
        Detail->SetMasterSource(&S.MasterSource);
      }
      S.MasterSource.SetDataSet(S.Master.get());
      EXPECT_EQ(S.Astray(3, 1), 0);  // run as opened, as linked to no master, for this one
      S.Master->Next();
      EXPECT_EQ(S.Astray(4, 2), 0);
      EXPECT_EQ(S.MasterSource.DataLinkCount(), Count);
      for (int I = 0; I < Count; ++I) {
        auto& Gone = S.Details[static_cast<std::size_t>(Reverse ? Count - 1 - I : I)];
        if (I == Count / 2) {
          // Half freed: the rest still follow, each once.
          S.Master->First();
          EXPECT_EQ(S.Astray(5, 1), 0);
          EXPECT_EQ(S.MasterSource.DataLinkCount(), Count - I);
        }
        Gone.reset();
      }
      EXPECT_EQ(S.MasterSource.DataLinkCount(), 0);
      EXPECT_LE(ListWork() - Before, 4u * static_cast<std::uint64_t>(Count));
    }
}

// The dataset keeps as many record buffers as the largest window among the links of all its
// sources, as links come, go, resize and move between sources, and as sources change datasets.
TEST(DataSetWideLinks, TheRecordWindowIsTheLargestOfAllLinksOfAllSources) {
  auto Set = std::make_unique<TWindowedSet>(nullptr);
  Set->FieldDefs()->Add(u"K", ftInteger);
  for (int K = 1; K <= 12; ++K) Set->AddRow({K});
  Set->Open();
  TDataSource A(nullptr), B(nullptr);
  A.SetDataSet(Set.get());
  B.SetDataSet(Set.get());
  TWindowLink L1, L2, L3;
  L1.SetBufferCount(3);
  L2.SetBufferCount(7);
  L3.SetBufferCount(7);
  L1.SetDataSource(&A);
  EXPECT_EQ(Set->BufferCount(), 3);
  L2.SetDataSource(&A);
  L3.SetDataSource(&B);
  EXPECT_EQ(Set->BufferCount(), 7);
  L2.SetDataSource(nullptr);
  EXPECT_EQ(Set->BufferCount(), 7);  // L3 on B keeps it
  L3.SetBufferCount(2);
  EXPECT_EQ(Set->BufferCount(), 3);
  L1.SetDataSource(&B);
  L1.SetBufferCount(5);
  EXPECT_EQ(Set->BufferCount(), 5);
  B.SetDataSet(nullptr);
  EXPECT_EQ(Set->BufferCount(), 1);
  L2.SetDataSource(&A);
  EXPECT_EQ(Set->BufferCount(), 7);
  B.SetDataSet(Set.get());
  L2.SetBufferCount(4);
  EXPECT_EQ(Set->BufferCount(), 5);
  L1.SetDataSource(nullptr);
  EXPECT_EQ(Set->BufferCount(), 4);
  EXPECT_EQ(L2.RecordCount(), 4);
}

// Each detail of a master with many details edits, or has a detail that edits, and cannot post:
// linked to the master they cannot follow it, and wait. Once each edit ends, last first, its
// detail follows, the others still wait; at the end each followed once, the follow lists'
// work linear in the details, and so the asking whether a dataset under a detail edits (each
// question looks at the detail's own readers, not at every edit standing after it).
TEST(DataSetWideLinks, ManyFollowsPutOffBehindEditsThatCouldNotBePostedFollowAsEachEditEnds) {
  for (bool Under : {false, true})
    for (int Count : {3, 300, 2000}) {
      SCOPED_TRACE(std::to_string(Count) + (Under ? " editing under" : " editing"));
      std::optional<TComparedReach> Compared;
      if (Count <= 300) Compared.emplace();
      TStar S(Count);
      std::vector<std::unique_ptr<TArrayDataSet>> Editors;
      bool Refuse = true;
      for (std::size_t I = 0; I < S.Details.size(); ++I) {
        S.Details[I]->Open();
        S.Details[I]->SetMasterSource(&S.MasterSource);
        if (Under) {
          Editors.push_back(KeyedSet(true));
          Editors.back()->SetMasterSource(S.DetailSources[I].get());
          Editors.back()->Open();
        }
      }
      for (std::size_t I = 0; I < S.Details.size(); ++I) {
        TArrayDataSet* Editor = Under ? Editors[I].get() : S.Details[I].get();
        Editor->SetBeforePost([&Refuse](TDataSet*) {
          if (Refuse) throw Exception(u"refused");
        });
        Editor->Edit();
        Editor->FieldByName(u"NOTE")->SetAsString(u"pending");
      }
      const std::uint64_t Before = TDetailDataLink::Work();
      const TLinkOrder::TWork OrderBefore = TLinkOrder::Work();
      EXPECT_EQ(Raised([&] { S.MasterSource.SetDataSet(S.Master.get()); }), u"refused");
      EXPECT_EQ(TDetailDataLink::PutOffCount(), static_cast<std::size_t>(Count));
      EXPECT_EQ(S.Astray(3, 1), Count);  // none ran for the master
      Refuse = false;
      for (int I = Count - 1; I >= 0; --I) {
        TArrayDataSet* Editor = Under ? Editors[static_cast<std::size_t>(I)].get() : S.Details[static_cast<std::size_t>(I)].get();
        Editor->Cancel();
        if (I == Count / 2) {
          EXPECT_EQ(TDetailDataLink::PutOffCount(), static_cast<std::size_t>(I));
          EXPECT_EQ(S.Astray(3, 1), I);
        }
      }
      EXPECT_EQ(TDetailDataLink::PutOffCount(), 0u);
      EXPECT_EQ(S.Astray(3, 1), 0);
      if (!Compared) {
        EXPECT_LE(TDetailDataLink::Work() - Before, 12u * static_cast<std::uint64_t>(Count));
        const TLinkOrder::TWork Order = TLinkOrder::Work();
        // About 39 per detail editing under, 9 editing; asking every edit after would be n x n.
        EXPECT_LE(Order.EditingAsked - OrderBefore.EditingAsked + Order.ReadersSearched - OrderBefore.ReadersSearched,
                  48u * static_cast<std::uint64_t>(Count));
      }
      Editors.clear();
    }
}

// While a change is written the details told to follow are held; freed meanwhile, first first,
// every other one drops out; the rest follow in the order they were told.
TEST(DataSetWideLinks, ManyHeldFollowsRunInTheOrderTheyWereToldAsTheirLinksAreFreed) {
  for (int Count : {3, 1000, LargestLinkCount()}) {
    SCOPED_TRACE(Count);
    TStar S(Count);
    std::vector<int> Ran;
    for (std::size_t I = 0; I < S.Details.size(); ++I) {
      S.Details[I]->Open();
      S.Details[I]->SetMasterSource(&S.MasterSource);
      S.Details[I]->SetAfterOpen([&Ran, I](TDataSet*) { Ran.push_back(static_cast<int>(I)); });
    }
    S.MasterSource.SetDataSet(S.Master.get());
    Ran.clear();
    const std::uint64_t Before = ListWork();
    {
      const TDetailDataLink::THold Hold;
      S.Master->Next();
      EXPECT_EQ(S.Astray(3, 1), 0);  // none followed yet
      for (std::size_t I = 0; I < S.Details.size(); I += 2) S.Details[I].reset();
    }
    TDetailDataLink::FollowHeld();
    std::vector<int> Expected;
    for (int I = 1; I < Count; I += 2) Expected.push_back(I);
    EXPECT_EQ(Ran, Expected);
    EXPECT_EQ(S.Astray(4, 2), 0);
    EXPECT_LE(ListWork() - Before, 4u * static_cast<std::uint64_t>(Count));
  }
}

}  // namespace
