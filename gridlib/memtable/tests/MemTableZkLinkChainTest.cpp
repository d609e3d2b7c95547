// MemTableZkLinkChainTest.cpp - chains and trees of detail tables up to 100,000 deep: each link
// is checked for a circle by visiting the tables it reaches once; a move of the root is
// followed by every detail once, depth first, on a small stack, and so are an append, an edit,
// a delete, an insert and a filter in the root, with no walk of the details per level; opening,
// closing and freeing them all take no stack per level either.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/tests/DetailShapes.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/KeptHeap.h"
#include "platform/rtl/tests/SmallStack.h"

namespace {

// A table counting the times the link check asks it for the datasets it reads from, and the
// times it is told to leave editing.
class TCountedTable : public TMemTableZk {
public:
  using TMemTableZk::TMemTableZk;
  static inline std::int64_t Visits = 0;
  static inline std::int64_t BrowseChecks = 0;

protected:
  void GetReadSources(std::vector<TDataSet*>& Sources) const override {
    ++Visits;
    TMemTableZk::GetReadSources(Sources);
  }
  void DataEvent(TDataEvent Event, std::intptr_t Info) override {
    if (Event == deCheckBrowseMode) ++BrowseChecks;
    TMemTableZk::DataEvent(Event, Info);
  }
};

// Tables of the key values 1 and 2, each detail showing the rows of its master's key.
struct TTableGraph {
  std::vector<std::unique_ptr<TCountedTable>> Tables;
  std::vector<std::unique_ptr<TDataSource>> Sources;
  std::vector<int> Followed;  // the details whose restriction followed a move, in order

  explicit TTableGraph(int Count) {
    for (int K = 0; K < Count; ++K) {
      auto Table = std::make_unique<TCountedTable>(nullptr);
      Table->FieldDefs()->Add(u"K", ftInteger);
      Table->CreateDataSet();
      Table->AppendRecord({1});
      Table->AppendRecord({2});
      Table->Close();
      Table->SetMasterFields(u"K");
      Table->SetDetailFields(u"K");
      Table->SetAfterRefresh([this, K](TDataSet*) { Followed.push_back(K); });
      auto Source = std::make_unique<TDataSource>(nullptr);
      Source->SetDataSet(Table.get());
      Tables.push_back(std::move(Table));
      Sources.push_back(std::move(Source));
    }
  }
  int Count() const { return static_cast<int>(Tables.size()); }
  // The tables whose current key is not Key, and the details showing more than their key's row.
  int Astray(int Key) const {
    int Result = 0;
    for (const auto& T : Tables)
      Result += T->RecordCount() != (T == Tables[0] ? 2 : 1) || T->FieldByName(u"K")->AsInteger() != Key;
    return Result;
  }
  // The details not showing the one row of the root's current key.
  int DetailsAstray() const {
    const int Key = Tables[0]->FieldByName(u"K")->AsInteger();
    int Result = 0;
    for (std::size_t I = 1; I < Tables.size(); ++I)
      Result += Tables[I]->RecordCount() != 1 || Tables[I]->FieldByName(u"K")->AsInteger() != Key;
    return Result;
  }
};

// Changes in the root, each followed by every detail: the root edits while they follow (an
// append, a key typed in, a post), and each of them leaves editing with nothing under it to
// post, so none walks the details below it.
void ChangeTheRoot(TTableGraph& G) {
  TCountedTable* Root = G.Tables[0].get();
  const struct {
    const char* Name;
    std::function<void()> Change;
  } Changes[] = {
      {"append", [&] { Root->AppendRecord({2}); }},
      {"key typed in", [&] {
         Root->Edit();
         Root->FieldByName(u"K")->SetAsInteger(1);
       }},
      {"post", [&] { Root->Post(); }},
      {"delete", [&] { Root->Delete(); }},
      {"insert", [&] { Root->InsertRecord({1}); }},
      {"filter", [&] {
         Root->SetFilter(u"K = 2");
         Root->SetFilteredValue(true);
       }},
      {"filter off", [&] { Root->SetFilteredValue(false); }},
  };
  for (const auto& C : Changes) {
    TCountedTable::BrowseChecks = 0;
    C.Change();
    EXPECT_EQ(G.DetailsAstray(), 0) << C.Name;
    EXPECT_LE(TCountedTable::BrowseChecks, 4 * G.Count()) << C.Name;
  }
}

void GrowOpenMoveCloseFree(const TDetailShape& Shape, int Count, bool ChangeRoot) {
  TTableGraph G(Count);
  // Each new link hangs a whole graph under a master that reads from nothing yet.
  TCountedTable::Visits = 0;
  for (int K = Count - 1; K >= 1; --K) G.Tables[K]->SetMasterSource(G.Sources[Shape.Master(K)].get());
  EXPECT_LE(TCountedTable::Visits, Count);
  // The root reading from the last table closes a circle through every level.
  TCountedTable::Visits = 0;
  try {
    G.Tables[0]->SetMasterSource(G.Sources.back().get());
    ADD_FAILURE() << "a circle was let through";
  } catch (const Exception& E) {
    EXPECT_NE(E.Message().find(u"Circular datalinks are not allowed"), String::npos);
  }
  EXPECT_LE(TCountedTable::Visits, Count);
  EXPECT_EQ(G.Tables[0]->MasterSource(), nullptr);

  for (const auto& T : G.Tables) T->Open();
  EXPECT_EQ(G.Astray(1), 0);
  G.Followed.clear();
  G.Tables[0]->Next();
  EXPECT_EQ(G.Astray(2), 0);
  EXPECT_TRUE(G.Followed == FollowOrder(Shape, Count)) << G.Followed.size() << " follows";
  G.Tables[0]->First();
  EXPECT_EQ(G.Astray(1), 0);
  EXPECT_EQ(G.Followed.size(), 2 * static_cast<std::size_t>(Count - 1));
  if (ChangeRoot) ChangeTheRoot(G);

  for (const auto& T : G.Tables) T->Close();
  for (int K = 0; K < Count; ++K) {
    G.Sources[K].reset();
    G.Tables[K].reset();
  }
}

TEST(MemTableLinkChains, GrownLevelByLevelFollowTheRootOnASmallStack) {
  const TKeptHeap Kept;  // each shape reuses the pages the last one freed
  for (const TDetailShape& Shape : DetailShapes)
    for (int Count : {2, 3, 1000, 100000}) {
      SCOPED_TRACE(std::string(Shape.Name) + " of " + std::to_string(Count));
      // The root's changes on the longest chain only: the trees follow them the same way.
      const bool ChangeRoot = Count <= 1000 || &Shape == &DetailShapes[0];
      RunWithSmallStack([&] { GrowOpenMoveCloseFree(Shape, Count, ChangeRoot); });
      if (HasFailure()) return;  // a walk per level would take hours on the longest
    }
}

}  // namespace
