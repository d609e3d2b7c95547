// DataSetLinksTest.cpp - the walk over the datasets a dataset reads from asks each of them for
// its sources once, however many ways lead to it; chains and trees of details 100,000 deep
// follow their root, and leave editing before it moves, on a small stack.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/LinkOrder.h"
#include "platform/db/tests/DetailShapes.h"
#include "platform/db/tests/LinkCount.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/KeptHeap.h"
#include "platform/rtl/tests/SmallStack.h"

namespace {

// A dataset reading from the datasets it is given, counting the times it is asked for them.
class TCountingSet : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;
  std::vector<TDataSet*> Reads;
  mutable int Asked = 0;
  static inline long long Visits = 0;  // by all

protected:
  void GetReadSources(std::vector<TDataSet*>& Sources) const override {
    ++Asked;
    ++Visits;
    TArrayDataSet::GetReadSources(Sources);
    Sources.insert(Sources.end(), Reads.begin(), Reads.end());
  }
};

// Levels of two datasets, each reading from both of the level below: 2^Levels ways lead from
// the top to the bottom.
TEST(DataSetLinks, EveryDatasetOfALatticeIsAskedForItsSourcesOnce) {
  constexpr int Levels = 12;
  TComponent Owner(nullptr);
  std::vector<TCountingSet*> Sets;
  for (int I = 0; I < 2 * Levels; ++I) Sets.push_back(new TCountingSet(&Owner));
  for (int L = 0; L + 1 < Levels; ++L)
    for (int S = 0; S < 2; ++S) Sets[2 * L + S]->Reads = {Sets[2 * L + 2], Sets[2 * L + 3]};
  TCountingSet Outsider(nullptr);
  EXPECT_FALSE(Sets[0]->DependsOn(&Outsider));
  // The top's neighbour is not on its way.
  for (std::size_t I = 0; I < Sets.size(); ++I) EXPECT_EQ(Sets[I]->Asked, I == 1 ? 0 : 1) << "dataset " << I;
  EXPECT_TRUE(Sets[0]->DependsOn(Sets.back()));
  EXPECT_FALSE(Sets.back()->DependsOn(Sets[0]));
}

// Datasets of the keys 1 and 2, each detail selecting its master's key by a parameter, linked
// from the last to the first (each link hangs a graph under a master that reads from nothing).
// (No common owner: each component it takes would be told of all it has.)
struct TDetailGraph {
  std::vector<std::unique_ptr<TCountingSet>> Owned;
  std::vector<std::unique_ptr<TDataSource>> OwnedSources;
  std::vector<TCountingSet*> Sets;
  std::vector<TDataSource*> Sources;

  TDetailGraph(const TDetailShape& Shape, int Count) {
    for (int K = 0; K < Count; ++K) {
      auto* Set = Owned.emplace_back(std::make_unique<TCountingSet>(nullptr)).get();
      Set->FieldDefs()->Add(u"K", ftInteger);
      Set->FieldDefs()->Add(u"NOTE", ftWideString, 10);
      Set->AddRow({1, u""});
      Set->AddRow({2, u""});
      if (K > 0) Set->Params()->CreateParam(ftInteger, u"K", ptInput);
      auto* Source = OwnedSources.emplace_back(std::make_unique<TDataSource>(nullptr)).get();
      Source->SetDataSet(Set);
      Sets.push_back(Set);
      Sources.push_back(Source);
    }
    for (int K = Count - 1; K >= 1; --K) Sets[K]->SetMasterSource(Sources[Shape.Master(K)]);
  }
  // Freed from the root down: each source going away lets its details go.
  ~TDetailGraph() {
    for (std::size_t K = 0; K < Owned.size(); ++K) {
      OwnedSources[K].reset();
      Owned[K].reset();
    }
  }
  // The datasets that ran other than Runs times, or whose current key is not Key.
  int Astray(int Runs, int Key) const {
    int Result = 0;
    for (std::size_t K = 1; K < Sets.size(); ++K)
      Result += Sets[K]->RunCount() != Runs || Sets[K]->FieldByName(u"K")->AsInteger() != Key;
    return Result;
  }
};

TEST(DataSetLinks, GrownChainsAndTreesFollowTheirRootOnASmallStack) {
  const TKeptHeap Kept;  // each shape reuses the pages the last one freed
  for (const TDetailShape& Shape : DetailShapes)
    for (int Count : {2, 3, 1000, 100000}) {
      SCOPED_TRACE(std::string(Shape.Name) + " of " + std::to_string(Count));
      RunWithSmallStack([&] {
        TCountingSet::Visits = 0;
        TDetailGraph G(Shape, Count);
        EXPECT_LE(TCountingSet::Visits, 2 * Count);  // a link checked as it is set, and as its source is
        // The root reading from the last dataset would close a circle through every level.
        TCountingSet::Visits = 0;
        EXPECT_THROW(G.Sets[0]->SetMasterSource(G.Sources.back()), EDatabaseError);
        EXPECT_LE(TCountingSet::Visits, Count);
        for (TCountingSet* Set : G.Sets) Set->Open();
        EXPECT_EQ(G.Astray(1, 1), 0);
        G.Sets[0]->Next();
        EXPECT_EQ(G.Astray(2, 2), 0);
        G.Sets[0]->First();
        EXPECT_EQ(G.Astray(3, 1), 0);
        for (TCountingSet* Set : G.Sets) Set->Close();
      });
    }
}

// An edit pending in the deepest detail is posted before its master moves away: every level
// below the root leaves editing, the deepest first, before anything follows the move.
TEST(DataSetLinks, PendingEditsDeepDownArePostedBeforeTheRootMoves) {
  const int Count = LargestLinkCount();
  RunWithSmallStack([&] {
    TDetailGraph G(DetailShapes[0], Count);
    for (TCountingSet* Set : G.Sets) Set->Open();
    std::vector<int> Posted;
    for (int K : {Count - 1, Count / 2}) {
      G.Sets[K]->SetBeforePost([&Posted, K](TDataSet*) { Posted.push_back(K); });
      G.Sets[K]->Edit();
      G.Sets[K]->FieldByName(u"NOTE")->SetAsString(u"kept");
    }
    G.Sets[0]->Next();
    EXPECT_EQ(Posted, (std::vector<int>{Count - 1, Count / 2}));
    EXPECT_EQ(G.Astray(2, 2), 0);
    for (int K : {Count - 1, Count / 2}) EXPECT_EQ(G.Sets[K]->Row(0)[1].AsString(), u"kept") << K;
  });
}

// A detail that fails to follow keeps neither its siblings nor the details after it from
// following; the first failure reaches the caller once all have had their turn.
TEST(DataSetLinks, AFailingDetailLetsTheOthersFollowAndIsRaisedAfterThem) {
  // 0 - 1 - {3, 2}, 2 - {5, 4}; they follow in the order 1, 3, 2, 5, 4; 3 and 5 fail on key 2.
  const TDetailShape Shape{"fork", [](int K) { return K == 1 ? 0 : K <= 3 ? 1 : 2; }};
  TDetailGraph G(Shape, 6);
  for (TCountingSet* Set : G.Sets) Set->Open();
  for (int K : {3, 5})
    G.Sets[K]->SetBeforeOpen([K](TDataSet* D) {
      if (static_cast<TArrayDataSet*>(D)->Params()->ParamByName(u"K")->AsInteger() == 2)
        throw Exception(u"detail " + IntToStr(K) + u" failed");
    });
  try {
    G.Sets[0]->Next();
    ADD_FAILURE() << "the failure was lost";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"detail 3 failed");
  }
  for (int K : {3, 5}) EXPECT_FALSE(G.Sets[K]->Active()) << K;
  for (int K : {1, 2, 4}) {
    EXPECT_EQ(G.Sets[K]->RunCount(), 2) << K;
    EXPECT_EQ(G.Sets[K]->FieldByName(u"K")->AsInteger(), 2) << K;
  }
}

// A master posted, cancelled or deleted from puts its details in browse mode first, each
// pending edit posted, the deepest first.
TEST(DataSetLinks, AMastersOwnPostPostsItsEditingDetailsFirst) {
  TDetailGraph G(DetailShapes[0], 4);
  for (TCountingSet* Set : G.Sets) Set->Open();
  std::vector<int> Posted;
  for (int K : {3, 1, 2}) {
    G.Sets[K]->SetBeforePost([&Posted, K](TDataSet*) { Posted.push_back(K); });
    G.Sets[K]->Edit();
    G.Sets[K]->FieldByName(u"NOTE")->SetAsString(u"kept");
  }
  G.Sets[1]->Post();
  EXPECT_EQ(Posted, (std::vector<int>{3, 2, 1}));
  for (int K : {1, 2, 3}) EXPECT_EQ(G.Sets[K]->State(), dsBrowse) << K;
}

// A detail whose pending edit cannot be posted keeps its master where it stands: the failure
// reaches the caller and nothing moves.
TEST(DataSetLinks, ADetailThatCannotPostKeepsTheRootFromMoving) {
  TDetailGraph G(DetailShapes[0], 4);
  for (TCountingSet* Set : G.Sets) Set->Open();
  G.Sets[2]->SetBeforePost([](TDataSet*) { throw Exception(u"refused"); });
  G.Sets[2]->Edit();
  G.Sets[2]->FieldByName(u"NOTE")->SetAsString(u"pending");
  EXPECT_THROW(G.Sets[0]->Next(), Exception);
  EXPECT_EQ(G.Sets[0]->RecNo(), 1);
  EXPECT_EQ(G.Sets[2]->State(), dsEdit);
  EXPECT_EQ(G.Astray(1, 1), 0);
}

// Two details in different branches that cannot post: both are asked, the first failure
// reaches the caller, and the root stays.
TEST(DataSetLinks, OfTwoDetailsThatCannotPostTheFirstFailureIsRaised) {
  // 1, 2 under 0; 3, 4 under 1; 5, 6 under 2: they leave editing in the order 6, 5, 2, 4, 3, 1.
  TDetailGraph G(DetailShapes[1], 7);
  for (TCountingSet* Set : G.Sets) Set->Open();
  std::vector<int> Asked;
  for (int K : {5, 3}) {
    G.Sets[K]->SetBeforePost([K, &Asked](TDataSet*) {
      Asked.push_back(K);
      throw Exception(u"detail " + IntToStr(K) + u" refused");
    });
    G.Sets[K]->Edit();
    G.Sets[K]->FieldByName(u"NOTE")->SetAsString(u"pending");
  }
  try {
    G.Sets[0]->Next();
    ADD_FAILURE() << "the failure was lost";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"detail 5 refused");
  }
  EXPECT_EQ(Asked, (std::vector<int>{5, 3}));
  EXPECT_EQ(G.Sets[0]->RecNo(), 1);
}

// Opens Set over the keys 1 and 2, standing on 2: a master for details taken from another.
void OpenOnSecondKey(TCountingSet& Set) {
  Set.FieldDefs()->Add(u"K", ftInteger);
  Set.AddRow({1});
  Set.AddRow({2});
  Set.Open();
  Set.Last();
}

// A detail given another master that is open as well runs once, for that master's row.
TEST(DataSetLinks, ADetailGivenAnotherOpenMasterRunsOnceForIt) {
  TCountingSet Other(nullptr);
  OpenOnSecondKey(Other);
  TDataSource OfOther(nullptr);
  OfOther.SetDataSet(&Other);
  TDetailGraph G(DetailShapes[0], 3);
  for (TCountingSet* Set : G.Sets) Set->Open();
  G.Sets[2]->SetMasterSource(&OfOther);
  EXPECT_EQ(G.Sets[2]->RunCount(), 2);
  EXPECT_EQ(G.Sets[2]->FieldByName(u"K")->AsInteger(), 2);
}

// A link counting the times its dataset asks it to leave editing.
class TBrowseModeCounter : public TDataLink {
public:
  int Told = 0;

protected:
  void CheckBrowseMode() override { ++Told; }
};

// While no dataset under the root edits, a move of the root leaves the details under it alone
// (a deep chain is not walked for nothing, nor for a dataset editing elsewhere); while one does,
// each detail is asked. A dataset freed while it edited counts no longer.
TEST(DataSetLinks, DetailsAreAskedToLeaveEditingOnlyWhileADatasetUnderThemEdits) {
  TDetailGraph G(DetailShapes[0], 4);
  for (TCountingSet* Set : G.Sets) Set->Open();
  TBrowseModeCounter Deep;
  Deep.SetDataSource(G.Sources[3]);
  G.Sets[0]->Next();
  EXPECT_EQ(Deep.Told, 0);
  TCountingSet Elsewhere(nullptr);
  Elsewhere.FieldDefs()->Add(u"NOTE", ftWideString, 10);
  Elsewhere.AddRow({u""});
  Elsewhere.Open();
  Elsewhere.Edit();
  G.Sets[0]->First();
  EXPECT_EQ(Deep.Told, 0);
  auto Under = std::make_unique<TCountingSet>(nullptr);
  Under->FieldDefs()->Add(u"K", ftInteger);
  Under->FieldDefs()->Add(u"NOTE", ftWideString, 10);
  Under->AddRow({1, u""});
  Under->AddRow({2, u""});
  Under->Params()->CreateParam(ftInteger, u"K", ptInput);
  Under->SetMasterSource(G.Sources[3]);
  Under->Open();
  Under->Edit();
  G.Sets[0]->Next();
  EXPECT_GT(Deep.Told, 0);
  EXPECT_EQ(Under->State(), dsBrowse);
  Under->Edit();
  Under.reset();
  Deep.Told = 0;
  G.Sets[0]->First();
  EXPECT_EQ(Deep.Told, 0);
  EXPECT_EQ(Elsewhere.State(), dsEdit);
}

// A link that keeps its dataset editing while Refuse is set, as an editor holding a text its
// field does not take: the edit is never tried, so no post or cancel failed.
class TRefusingLink : public TDataLink {
public:
  bool Refuse = true;

protected:
  void CheckBrowseMode() override {
    if (Refuse) throw Exception(u"text not taken");
  }
};

// A detail that could not follow because an edit under it did not leave editing for another
// reason than a failed post waits until no edit lies under it: an edit of another detail
// begun and ended meanwhile neither raises that editor's failure nor posts its edit, whether
// it would still refuse or not. Once the edit ends the detail follows.
TEST(DataSetLinks, ADetailWhoseFollowFailedOutsideAPostWaitsForEveryEditUnderIt) {
  for (bool StillRefused : {true, false}) {
    SCOPED_TRACE(StillRefused ? "the editor still refusing" : "the editor no longer refusing");
    TCountingSet Top(nullptr);
    OpenOnSecondKey(Top);
    // 1, 2 under 0; 3 (the editor) and 4 (another detail) under 1.
    TDetailGraph G(DetailShapes[1], 5);
    for (TCountingSet* Set : G.Sets) Set->Open();
    TCountingSet* Detail = G.Sets[1];
    TCountingSet* Editor = G.Sets[3];
    TCountingSet* Other = G.Sets[4];
    TRefusingLink Text;
    Text.SetDataSource(G.Sources[3]);
    Editor->Edit();
    Editor->FieldByName(u"NOTE")->SetAsString(u"pending");
    EXPECT_THROW(G.Sources[0]->SetDataSet(&Top), Exception);
    ASSERT_EQ(TDetailDataLink::PutOffCount(), 1u);
    EXPECT_EQ(Detail->FieldByName(u"K")->AsInteger(), 1);

    Text.Refuse = StillRefused;
    Other->Edit();
    Other->FieldByName(u"NOTE")->SetAsString(u"other");
    EXPECT_NO_THROW(Other->Cancel());
    EXPECT_EQ(Editor->State(), dsEdit);
    EXPECT_EQ(Detail->FieldByName(u"K")->AsInteger(), 1);
    EXPECT_EQ(Detail->RunCount(), 1);

    Text.Refuse = false;
    Editor->Cancel();
    EXPECT_EQ(TDetailDataLink::PutOffCount(), 0u);
    EXPECT_EQ(Detail->FieldByName(u"K")->AsInteger(), 2);
    EXPECT_EQ(Editor->FieldByName(u"K")->AsInteger(), 2);
    Text.SetDataSource(nullptr);
  }
}

// A link that moves another dataset as its own is asked to leave editing, as a lookup control
// closing its list does: a leave of editing inside the one under way.
class TMovingLink : public TDataLink {
public:
  TDataSet* Moved = nullptr;

protected:
  void CheckBrowseMode() override { Moved->First(); }
};

// A detail whose follow stopped at a post refused under it waits for that edit alone, also when
// a control under it moved another dataset as it was asked to leave editing after the refusal:
// once the refused edit is cancelled the detail follows, though another edit under it began
// since, and leaves that edit as a follow does.
TEST(DataSetLinks, ADetailWhoseFollowARefusedPostStoppedWaitsForThatEditAlone) {
  TCountingSet Top(nullptr);
  OpenOnSecondKey(Top);
  TCountingSet Lookup(nullptr);
  OpenOnSecondKey(Lookup);
  // 1, 2 under 0; 3 and 4 under 1, 4 asked to leave editing first.
  TDetailGraph G(DetailShapes[1], 5);
  for (TCountingSet* Set : G.Sets) Set->Open();
  TCountingSet* Detail = G.Sets[1];
  TCountingSet* Refusing = G.Sets[4];
  TCountingSet* Other = G.Sets[3];
  TMovingLink Combo;
  Combo.Moved = &Lookup;
  Combo.SetDataSource(G.Sources[3]);
  Refusing->SetBeforePost([](TDataSet*) { throw Exception(u"refused"); });
  Refusing->Edit();
  Refusing->FieldByName(u"NOTE")->SetAsString(u"pending");
  EXPECT_THROW(G.Sources[0]->SetDataSet(&Top), Exception);
  ASSERT_EQ(TDetailDataLink::PutOffCount(), 1u);
  EXPECT_EQ(Detail->FieldByName(u"K")->AsInteger(), 1);

  Other->Edit();
  Other->FieldByName(u"NOTE")->SetAsString(u"other");
  Refusing->Cancel();
  EXPECT_EQ(TDetailDataLink::PutOffCount(), 0u);
  EXPECT_EQ(Detail->FieldByName(u"K")->AsInteger(), 2);
  EXPECT_EQ(Other->State(), dsBrowse);
  EXPECT_EQ(Other->FieldByName(u"K")->AsInteger(), 2);
  Combo.SetDataSource(nullptr);
}

}  // namespace

namespace {

// A chain of Count levels whose deepest detail edits while the levels above it are opened one
// by one, root first, then edited one by one, root first, then the root moves, then, the deepest
// detail editing again, the levels are closed and freed root first: each level asks whether a
// dataset under it edits, and the work all the asking takes grows linearly with the chain (each
// editing dataset's sources looked at about once, not once per level above it).
TEST(DataSetLinks, WorkingLevelByLevelOverADeepEditTakesWorkLinearInTheChain) {
  for (int Count : {3, 1000, LargestLinkCount()}) {
    RunWithSmallStack([&] {
      SCOPED_TRACE(Count);  // on the steps' own thread: a trace is kept per thread
      auto G = std::make_unique<TDetailGraph>(DetailShapes[0], Count);
      TCountingSet* Leaf = G->Sets.back();
      Leaf->Open();
      Leaf->Edit();
      Leaf->FieldByName(u"NOTE")->SetAsString(u"deep");
      TCountingSet::Visits = 0;
      const TLinkOrder::TWork Before = TLinkOrder::Work();
      for (int K = 0; K + 1 < Count; ++K) {
        G->Sets[K]->Open();
        // Only opening the leaf's own master reaches the leaf, which posts then.
        ASSERT_EQ(Leaf->State(), K + 2 < Count ? dsEdit : dsBrowse) << K;
      }
      EXPECT_EQ(Leaf->Row(0)[1].AsString(), u"deep");
      Leaf->Edit();
      for (int K = 0; K + 1 < Count; ++K) G->Sets[K]->Edit();
      EXPECT_EQ(Leaf->State(), dsBrowse);
      Leaf->Edit();
      G->Sets[0]->Next();
      for (TCountingSet* Set : G->Sets) ASSERT_EQ(Set->State(), dsBrowse);
      Leaf->Edit();
      for (int K = 0; K + 1 < Count; ++K) G->Sets[K]->Close();
      EXPECT_EQ(Leaf->State(), dsEdit);
      G.reset();
      EXPECT_LE(TCountingSet::Visits, 6 * Count);
      EXPECT_LE(TLinkOrder::Work().EditingAsked - Before.EditingAsked, 4u * Count);
    });
  }
}

}  // namespace
