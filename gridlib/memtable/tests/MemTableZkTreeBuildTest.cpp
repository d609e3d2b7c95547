// MemTableZkTreeBuildTest.cpp - the tree built at once against the tree built record by record
// (parents after children, duplicate and missing keys, reference loops, chains past the
// maximum level, with and without the full build check and a view order), and the rows an
// expansion of every node tells its handler, counted on the way against asked of the tree.
#include "gridlib/memtable/MemTableZk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct TTreeRow {
  int Id;
  int ParentId;  // 0: none (Null)
};

std::vector<TTreeRow> Shuffled(std::vector<TTreeRow> Rows, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::shuffle(Rows.begin(), Rows.end(), Random);
  return Rows;
}

// A forest of N records, parents listed after their children ("children first") or before.
std::vector<TTreeRow> Forest(int N, bool ChildrenFirst, unsigned Seed) {
  std::mt19937 Random(Seed);
  std::vector<TTreeRow> Rows;
  for (int Id = 1; Id <= N; ++Id)
    Rows.push_back({Id, Id == 1 || Random() % 7 == 0 ? 0 : 1 + static_cast<int>(Random() % (Id - 1))});
  if (ChildrenFirst) std::reverse(Rows.begin(), Rows.end());
  return Rows;
}

void Fill(TMemTableZk& T, const std::vector<TTreeRow>& Rows) {
  T.FieldDefs()->Add(u"ID", ftInteger);
  T.FieldDefs()->Add(u"PARENT_ID", ftInteger);
  T.FieldDefs()->Add(u"NM", ftWideString, 20);
  T.CreateDataSet();
  for (const TTreeRow& R : Rows)
    T.AppendRecord({R.Id, R.ParentId ? Variant(R.ParentId) : Variant::MakeNull(),
                    String(u"n").append(IntToStr(R.Id % 10))});
  T.TreeList()->SetKeyFieldName(u"ID");
  T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
}

// Every node in walk order as "id:level:parent-id:has-children".
std::string TreeOf(TMemTableZk& T) {
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  std::string Out;
  auto IdOf = [](TBaseTreeNodeZk* N) {
    return static_cast<TMemRecViewZk*>(N)->Rec()->GetDataValue(0, dvvValueZk).AsInteger();
  };
  for (TBaseTreeNodeZk* N = Tree->GetFirst(); N; N = Tree->GetNext(N))
    Out += std::to_string(IdOf(N)) + ":" + std::to_string(N->Level()) + ":" +
           std::to_string(N->Parent() == Tree->Root() ? 0 : IdOf(N->Parent())) + ":" +
           (N->HasChildren() ? "+" : "-") + " ";
  return Out;
}

// Waiting off: the tree files every node under its parent key (TMemoryTreeListZk::WaitingParentKeys).
std::string Built(const std::vector<TTreeRow>& Rows, bool Whole, bool FullBuildCheck,
                  const String& Order, bool Waiting = true) {
  TMemoryTreeListZk::WholeBuild = Whole;
  TMemoryTreeListZk::WaitingParentKeys = Waiting;
  TMemTableZk T(nullptr);
  TMemoryTreeListZk::WaitingParentKeys = true;
  Fill(T, Rows);
  T.TreeList()->SetFullBuildCheck(FullBuildCheck);
  T.SetSortOrder(Order);
  T.TreeList()->SetActive(true);
  TMemoryTreeListZk::WholeBuild = true;
  return TreeOf(T);
}

TEST(MemTableTreeBuild, AtOnceGivesTheTreeOfOneByOne) {
  std::vector<TTreeRow> Chain;  // 1 <- 2 <- ... deeper than the tree allows, listed bottom up
  for (int Id = 1100; Id >= 1; --Id) Chain.push_back({Id, Id - 1});
  const struct {
    const char* Name;
    std::vector<TTreeRow> Rows;
  } Cases[] = {
      {"parents first", Forest(300, false, 1)},
      {"children first", Forest(300, true, 2)},
      {"shuffled", Shuffled(Forest(300, false, 3), 4)},
      {"duplicate, missing and own keys",
       {{5, 1}, {1, 0}, {1, 9}, {2, 1}, {3, 3}, {4, 77}, {2, 0}, {6, 2}, {7, 5}}},
      {"loop", {{1, 3}, {2, 1}, {3, 2}, {4, 1}, {5, 0}}},
      {"chain past the maximum level", Chain},
  };
  for (const auto& C : Cases)
    for (bool FullBuildCheck : {true, false})
      for (const char16_t* Order : {u"", u"NM DESC"}) {
        SCOPED_TRACE(std::string(C.Name) + (FullBuildCheck ? ", full build check" : "") +
                     ", order '" + StringToUtf8(Order) + "'");
        const std::string Whole = Built(C.Rows, true, FullBuildCheck, Order);
        EXPECT_EQ(Whole, Built(C.Rows, false, FullBuildCheck, Order));
        EXPECT_EQ(Whole, Built(C.Rows, false, FullBuildCheck, Order, false));
      }
  // A loop is broken where it closes: its first record stays on top.
  EXPECT_EQ(Built({{1, 3}, {2, 1}, {3, 2}}, true, true, u""), "1:1:0:+ 2:2:1:+ 3:3:2:- ");
}

// The rows FullExpand tells the handler, with hidden and refused nodes on the way.
// A table shown as rows makes no tree, whatever it does with its records (a driver's whole
// read too). Shown as a tree, the tree it makes then is the one a tree made with the table
// gives: it checks the whole build (children listed before their parents), and tells the
// table's handler of an expansion.
TEST(MemTableTreeBuild, ATreeIsMadeWhenTheTableIsFirstShownAsOne) {
  auto Shown = [](bool MadeFirst, int* Madeless) {
    TMemTableZk T(nullptr);
    if (MadeFirst) T.RecordsView()->MemoryTreeList();
    Fill(T, Forest(60, true, 3));
    T.SetSortOrder(u"NM DESC");
    T.SetFilter(u"NM <> 'n3'");
    T.SetFilteredValue(true);
    T.Edit();
    T.FieldByName(u"NM")->SetAsString(u"n0");
    T.Post();
    T.Insert();
    T.Cancel();
    T.Delete();
    T.Close();
    T.Open();
    *Madeless += T.RecordsView()->MadeMemoryTreeList() == nullptr;
    int Asked = 0;
    T.SetOnTreeNodeExpanding([&](TObject*, int, bool&) { ++Asked; });
    T.TreeList()->SetActive(true);
    EXPECT_TRUE(T.TreeList()->FullBuildCheck());
    T.SetTreeNodeExpanded(0, true);
    EXPECT_EQ(Asked, 1);
    return TreeOf(T);
  };
  int Madeless = 0;
  const std::string Made = Shown(true, &Madeless);
  EXPECT_EQ(Madeless, 0);
  EXPECT_EQ(Shown(false, &Madeless), Made);
  EXPECT_EQ(Madeless, 1);
  EXPECT_NE(Made.find(":+"), std::string::npos);

  // A whole read from a driver into a table shown as rows.
  TArrayDataSet Provider(nullptr);
  Provider.FieldDefs()->Add(u"ID", ftInteger);
  for (int Id = 1; Id <= 5; ++Id) Provider.AddRow({Id});
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);
  TMemTableZk Read(nullptr);
  Read.SetDataDriver(&Driver);
  Read.SetFetchAllOnOpen(true);
  Read.Open();
  EXPECT_EQ(Read.RecordCount(), 5);
  EXPECT_EQ(Read.RecordsView()->MadeMemoryTreeList(), nullptr);
}

TEST(MemTableTreeBuild, FullExpandTellsTheRowsTheTreeHas) {
  auto Told = [](bool Counted) {
    TMemTableTreeListZk::CountRowsOnExpand = Counted;
    TMemTableZk T(nullptr);
    Fill(T, Forest(200, false, 5));
    T.TreeList()->SetActive(true);
    T.SetFilter(u"NM <> 'n3'");
    T.SetFilteredValue(true);
    std::string Out;
    T.SetOnTreeNodeExpanding([&](TObject*, int RecNo, bool& Allow) {
      const int Id = T.FieldByName(u"ID")->AsInteger();
      Out += std::to_string(Id) + "@" + std::to_string(RecNo) + " ";
      Allow = Id % 5 != 0;
    });
    T.TreeList()->FullExpand();
    TMemTableTreeListZk::CountRowsOnExpand = true;
    return Out;
  };
  const std::string Counted = Told(true);
  EXPECT_EQ(Counted, Told(false));
  EXPECT_NE(Counted.find("@0 "), std::string::npos);
}

// A driver read of every record into a table already in tree mode builds the tree at the end:
// the same tree as the read with the batch switched off (each record placed as it comes),
// children listed before parents or shuffled.
TEST(MemTableTreeBuild, DriverReadAtOnceGivesTheTreeOfOneByOne) {
  for (const std::vector<TTreeRow>& Rows : {Forest(300, true, 3), Shuffled(Forest(300, false, 4), 5)}) {
    std::string Trees[2];
    for (bool Whole : {true, false}) {
      TArrayDataSet Provider(nullptr);
      Provider.FieldDefs()->Add(u"ID", ftInteger);
      Provider.FieldDefs()->Add(u"PARENT_ID", ftInteger);
      for (const TTreeRow& R : Rows) Provider.AddRow({R.Id, R.ParentId ? Variant(R.ParentId) : Variant::MakeNull()});
      TDataSetDriverZk Driver(nullptr);
      Driver.SetProviderDataSet(&Provider);
      TMemTableZk Read(nullptr);
      Read.SetDataDriver(&Driver);
      Read.TreeList()->SetKeyFieldName(u"ID");
      Read.TreeList()->SetRefParentFieldName(u"PARENT_ID");
      Read.TreeList()->SetActive(true);
      Read.SetFetchAllOnOpen(true);
      TMemoryTreeListZk::WholeBuild = Whole;
      Read.Open();
      TMemoryTreeListZk::WholeBuild = true;
      Trees[Whole ? 0 : 1] = TreeOf(Read);
      Read.TreeList()->FullExpand();
      EXPECT_EQ(Read.RecordCount(), 300);
    }
    EXPECT_EQ(Trees[0], Trees[1]);
    EXPECT_EQ(std::count(Trees[0].begin(), Trees[0].end(), ' '), 300);
  }
}

// The same rows reach the tree by every path: one table filled and then put in tree mode (the
// tree built at once), appends into an active tree, and a driver read with everything on
// open, one record on open and the rest by Last, and in packets; the rows the table shows
// after a read are those of the tree it built.
std::string ReadThroughDriver(const std::vector<TTreeRow>& Rows, const std::function<void(TMemTableZk&)>& Read,
                              const String& Order = String()) {
  TArrayDataSet Provider(nullptr);
  Provider.FieldDefs()->Add(u"ID", ftInteger);
  Provider.FieldDefs()->Add(u"PARENT_ID", ftInteger);
  Provider.FieldDefs()->Add(u"NM", ftWideString, 20);
  for (const TTreeRow& R : Rows)
    Provider.AddRow({R.Id, R.ParentId ? Variant(R.ParentId) : Variant::MakeNull(), String(u"n") + IntToStr(R.Id % 10)});
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);
  TMemTableZk T(nullptr);
  T.SetDataDriver(&Driver);
  T.TreeList()->SetKeyFieldName(u"ID");
  T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
  T.TreeList()->SetDefaultNodeExpanded(true);
  T.TreeList()->SetActive(true);
  T.SetSortOrder(Order);
  Read(T);
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  EXPECT_EQ(Tree->AccountableCount(), static_cast<int>(Rows.size()));
  std::vector<TBaseTreeNodeZk*> Shown, Walked;
  for (int I = 0; I < Tree->VisibleCount(); ++I) Shown.push_back(Tree->GetVisibleNode(I));
  for (TBaseTreeNodeZk* N = Tree->GetFirst(); N; N = Tree->GetNext(N)) Walked.push_back(N);
  EXPECT_EQ(Shown, Walked);
  return TreeOf(T);
}

TEST(MemTableTreeBuild, EveryReadPathGivesOneTree) {
  const std::vector<TTreeRow> Orders[] = {Forest(400, true, 7), Forest(400, false, 7), Shuffled(Forest(400, false, 8), 9)};
  for (const std::vector<TTreeRow>& Rows : Orders) {
    const std::string Whole = Built(Rows, true, true, u"");
    EXPECT_EQ(Built(Rows, false, true, u""), Whole);
    TMemTableZk Appended(nullptr);
    Appended.FieldDefs()->Add(u"ID", ftInteger);
    Appended.FieldDefs()->Add(u"PARENT_ID", ftInteger);
    Appended.FieldDefs()->Add(u"NM", ftWideString, 20);
    Appended.CreateDataSet();
    Appended.TreeList()->SetKeyFieldName(u"ID");
    Appended.TreeList()->SetRefParentFieldName(u"PARENT_ID");
    Appended.TreeList()->SetActive(true);
    for (const TTreeRow& R : Rows)
      Appended.AppendRecord({R.Id, R.ParentId ? Variant(R.ParentId) : Variant::MakeNull(),
                             String(u"n") + IntToStr(R.Id % 10)});
    EXPECT_EQ(TreeOf(Appended), Whole) << "appended";
    EXPECT_EQ(ReadThroughDriver(Rows, [](TMemTableZk& T) {
                T.SetFetchAllOnOpen(true);
                T.Open();
              }), Whole) << "all on open";
    EXPECT_EQ(ReadThroughDriver(Rows, [](TMemTableZk& T) {
                T.Open();
                T.Last();
              }), Whole) << "one on open, then Last";
    EXPECT_EQ(ReadThroughDriver(Rows, [](TMemTableZk& T) {
                T.Open();
                while (T.FetchRecords(37) > 0) {
                }
              }), Whole) << "in packets";
    // Sorted, the rest read by Last places each record as the packets do.
    EXPECT_EQ(ReadThroughDriver(Rows, [](TMemTableZk& T) {
                T.Open();
                T.Last();
              }, u"NM"), ReadThroughDriver(Rows, [](TMemTableZk& T) {
                T.Open();
                while (T.FetchRecords(37) > 0) {
                }
              }, u"NM")) << "sorted, one on open, then Last";
  }
}

}  // namespace
