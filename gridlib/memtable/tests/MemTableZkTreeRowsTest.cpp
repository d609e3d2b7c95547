// MemTableZkTreeRowsTest.cpp - the rows a tree-mode table keeps through appends, inserts,
// deletes, edits and expansions one at a time, against the rows built again from the tree;
// with a view order, a filter, the full build check, collapsed nodes and cached updates.
#include "gridlib/memtable/MemTableZk.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gridlib/memtable/MemTableDataZkView.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

int IdOf(TMemRecViewZk* Node) { return Node->Rec()->GetDataValue(0, dvvValueZk).AsInteger(); }

// The rows as the table keeps them, each also found back by its node.
std::vector<int> KeptRows(TMemoryTreeListZk* Tree) {
  std::vector<int> Ids;
  for (int I = 0; I < Tree->VisibleCount(); ++I) {
    TMemRecViewZk* Node = Tree->GetVisibleNode(I);
    Ids.push_back(IdOf(Node));
    if (Tree->VisibleIndexOf(Node) != I) Ids.push_back(-I);  // shows as a difference
  }
  return Ids;
}

std::vector<int> RebuiltRows(TMemoryTreeListZk* Tree) {
  Tree->MarkObsolete();
  std::vector<int> Ids;
  for (int I = 0; I < Tree->VisibleCount(); ++I) Ids.push_back(IdOf(Tree->GetVisibleNode(I)));
  return Ids;
}

// A table of ID, PARENT_ID and NM with a tree over ID and PARENT_ID, nodes expanded; the tree
// is left for the caller to switch on.
void MakeIdParentNameTree(TMemTableZk& T, TFieldType IdType = ftInteger) {
  T.FieldDefs()->Add(u"ID", IdType);
  T.FieldDefs()->Add(u"PARENT_ID", ftInteger);
  T.FieldDefs()->Add(u"NM", ftWideString, 20);
  T.CreateDataSet();
  T.TreeList()->SetKeyFieldName(u"ID");
  T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
  T.TreeList()->SetDefaultNodeExpanded(true);
}

struct TCase {
  const char16_t* Order;
  bool Filtered;
  bool FullBuildCheck;
  bool Expanded;
  bool Cached;
  TFieldType KeyType = ftInteger;
  TFieldType ParentType = ftInteger;
};

// Random appends, inserts, deletes, edits and expansions; After sees the tree after each step.
void RunEdits(const TCase& C, unsigned Seed,
              const std::function<void(TMemoryTreeListZk*, int Step, const std::string& What)>& After) {
  TMemTableZk T(nullptr);
  T.FieldDefs()->Add(u"ID", C.KeyType, C.KeyType == ftWideString ? 10 : 0);
  T.FieldDefs()->Add(u"PARENT_ID", C.ParentType, C.ParentType == ftWideString ? 10 : 0);
  T.FieldDefs()->Add(u"NM", ftWideString, 20);
  T.CreateDataSet();
  T.SetCachedUpdates(C.Cached);
  T.TreeList()->SetKeyFieldName(u"ID");
  T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
  T.TreeList()->SetFullBuildCheck(C.FullBuildCheck);
  T.TreeList()->SetDefaultNodeExpanded(C.Expanded);
  T.TreeList()->SetActive(true);
  T.SetSortOrder(C.Order);
  if (C.Filtered) {
    T.SetFilter(u"NM <> 'в'");
    T.SetFilteredValue(true);
  }
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  // Both cases of a letter, and two names sharing a long beginning, which sort-key prefixes do
  // not tell apart; one pick in a dozen is Null.
  const char16_t* Names[] = {u"а", u"б", u"в", u"Г", u"г", u"é", u"Abc", u"abc", u"абвгдежзиклмн2", u"абвгдежзиклмн1"};
  const unsigned NameCount = sizeof Names / sizeof Names[0];
  std::mt19937 Random(Seed);
  auto AnyName = [&]() -> Variant {
    const unsigned R = Random() % (NameCount + 2);
    return R < NameCount ? Variant(String(Names[R])) : Variant::MakeNull();
  };
  int NextId = 1;
  // A parent key: mostly a record already there, sometimes none, sometimes one still to come.
  auto AnyParent = [&]() -> Variant {
    const unsigned R = Random() % 10;
    if (R < 3 || NextId == 1) return Variant::MakeNull();
    if (R == 9) return NextId + 1 + static_cast<int>(Random() % 3);
    return 1 + static_cast<int>(Random() % static_cast<unsigned>(NextId - 1));
  };
  auto PostOrCancel = [&] {
    try {
      T.Post();
    } catch (const Exception&) {
      T.Cancel();  // a reference loop refused
    }
  };
  auto GoToAnyRow = [&] {
    if (T.RecordCount() > 0) T.SetRecNo(1 + static_cast<int>(Random() % static_cast<unsigned>(T.RecordCount())));
  };
  for (int Step = 0; Step < 400; ++Step) {
    const unsigned Op = Random() % 20;
    std::string What;
    if (Op < 9 || T.RecordCount() == 0) {
      What = Op % 2 ? "append" : "insert";
      if (Op % 2) {
        T.Append();
      } else {
        GoToAnyRow();
        T.Insert();
      }
      T.FieldByName(u"ID")->SetAsInteger(NextId++);
      T.FieldByName(u"PARENT_ID")->SetAsVariant(AnyParent());
      T.FieldByName(u"NM")->SetAsVariant(AnyName());
      PostOrCancel();
    } else if (Op < 15) {
      What = "delete";
      GoToAnyRow();
      T.Delete();
    } else if (Op < 18) {
      What = "edit";
      GoToAnyRow();
      T.Edit();
      T.FieldByName(u"NM")->SetAsVariant(AnyName());
      if (Op == 17) T.FieldByName(u"PARENT_ID")->SetAsVariant(AnyParent());
      // A new key: the children leave, and with the full build check waiting ones come.
      if (Op == 16 && Random() % 2) T.FieldByName(u"ID")->SetAsInteger(NextId++);
      PostOrCancel();
    } else {
      What = "expand";
      GoToAnyRow();
      T.SetTreeNodeExpandedValue(!T.TreeNodeExpanded());
    }
    After(Tree, Step, What);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(MemTableTreeRows, KeptThroughEditsAsIfBuiltAgain) {
  const TCase Cases[] = {
      {u"", false, false, true, false},     {u"", false, true, true, false},
      {u"NM", false, false, true, false},   {u"NM DESC, ID", false, true, true, true},
      {u"", true, false, true, false},      {u"NM", true, true, true, true},
      {u"", false, true, false, false},     {u"NM", true, false, false, true},
  };
  for (const TCase& C : Cases)
    for (unsigned Seed : {1u, 2u}) {
      SCOPED_TRACE(StringToUtf8(String(C.Order)) + (C.Filtered ? " filtered" : "") +
                   (C.FullBuildCheck ? " full-build-check" : "") + (C.Expanded ? "" : " collapsed") +
                   (C.Cached ? " cached" : "") + " seed " + std::to_string(Seed));
      RunEdits(C, Seed, [](TMemoryTreeListZk* Tree, int Step, const std::string& What) {
        const std::vector<int> Kept = KeptRows(Tree);
        ASSERT_EQ(Kept, RebuiltRows(Tree)) << "step " << Step << " " << What;
      });
    }
}

// A node placed among sorted siblings by sort-key prefixes (read from the nodes, or from the
// keys the child lists keep) goes where comparing whole records puts it, through the same edits.
TEST(MemTableTreeRows, SortKeysPlaceAsWholeRecordsDo) {
  const TCase Cases[] = {
      {u"NM", false, false, true, false},
      {u"NM DESC, ID", false, true, true, true},
      {u"NM, ID DESC", true, true, true, false},
  };
  for (const TCase& C : Cases)
    for (unsigned Seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(StringToUtf8(String(C.Order)) + " seed " + std::to_string(Seed));
      // Whole records; keys of the nodes; keys of the child lists.
      std::vector<std::vector<int>> Rows[3];
      for (int Keyed = 0; Keyed < 3; ++Keyed) {
        TMemoryTreeListZk::SortKeys = Keyed > 0;
        TMemoryTreeListZk::SiblingKeys = Keyed == 2;
        RunEdits(C, Seed, [&](TMemoryTreeListZk* Tree, int, const std::string&) {
          Rows[Keyed].push_back(RebuiltRows(Tree));
        });
      }
      TMemoryTreeListZk::SortKeys = TMemoryTreeListZk::SiblingKeys = true;
      for (int Keyed = 1; Keyed < 3; ++Keyed) {
        SCOPED_TRACE(Keyed == 1 ? "node keys" : "child list keys");
        ASSERT_EQ(Rows[0].size(), Rows[Keyed].size());
        for (std::size_t Step = 0; Step < Rows[0].size(); ++Step)
          ASSERT_EQ(Rows[Keyed][Step], Rows[0][Step]) << "step " << Step;
      }
    }
}

// An edited name leaves its node where it was, so a parent's children may be out of order;
// under a parent with more children than one block of its child list holds, a node placed
// afterwards goes where the search on whole records puts it, whichever keys decide.
TEST(MemTableTreeRows, SortKeysPlaceAlikeAmongUnorderedSiblings) {
  std::vector<int> Rows[3];
  for (int Keyed = 0; Keyed < 3; ++Keyed) {
    TMemoryTreeListZk::SortKeys = Keyed > 0;
    TMemoryTreeListZk::SiblingKeys = Keyed == 2;
    TMemTableZk T(nullptr);
    MakeIdParentNameTree(T);
    T.TreeList()->SetActive(true);
    T.SetSortOrder(u"NM");
    std::mt19937 Random(5);
    auto Name = [&] {
      static const char16_t Letters[] = u"абвгАБВГabAB";
      String S;
      for (int I = 0; I < 3; ++I) S += Letters[Random() % 12];
      return S;
    };
    T.AppendRecord({1, Variant::MakeNull(), String(u"root")});
    for (int Id = 2; Id <= 1500; ++Id) {
      T.AppendRecord({Id, 1, Name()});
      if (Id % 5 != 0) continue;
      T.SetRecNo(2 + static_cast<int>(Random() % static_cast<unsigned>(T.RecordCount() - 1)));
      T.Edit();
      T.FieldByName(u"NM")->SetAsString(Name());
      T.Post();
    }
    Rows[Keyed] = RebuiltRows(T.RecordsView()->MemoryTreeList());
  }
  TMemoryTreeListZk::SortKeys = TMemoryTreeListZk::SiblingKeys = true;
  EXPECT_EQ(Rows[1], Rows[0]) << "node keys";
  EXPECT_EQ(Rows[2], Rows[0]) << "child list keys";
}

// Each row's ID and level: the tree's shape along its expanded nodes.
std::vector<std::pair<int, int>> Shape(TMemoryTreeListZk* Tree) {
  Tree->MarkObsolete();
  std::vector<std::pair<int, int>> Rows;
  for (int I = 0; I < Tree->VisibleCount(); ++I)
    Rows.emplace_back(IdOf(Tree->GetVisibleNode(I)), Tree->GetVisibleNode(I)->Level());
  return Rows;
}

// Keys filed as integers or texts (moved to the general map when a value of another kind comes)
// and nodes found through their records' slots (by pool slot numbers or by a table's numbers)
// give the tree that Variant maps give, and the kept rows stay those of that tree.
TEST(MemTableTreeRows, TypedKeysAndNodeSlotsGiveTheGeneralTree) {
  const TCase Cases[] = {
      {u"", false, true, true, false, ftInteger, ftInteger},
      {u"NM", true, false, true, true, ftInteger, ftInteger},
      {u"", false, true, true, false, ftWideString, ftWideString},
      {u"NM", false, false, false, false, ftLargeint, ftInteger},
      {u"", false, true, true, false, ftInteger, ftFloat},       // an integer key, float parents
      {u"", false, true, true, true, ftWideString, ftInteger},   // a text key, integer parents
  };
  for (const TCase& C : Cases)
    for (unsigned Seed : {1u, 2u}) {
      SCOPED_TRACE(StringToUtf8(String(C.Order)) + " key " + std::to_string(C.KeyType) + " parent " +
                   std::to_string(C.ParentType) + " seed " + std::to_string(Seed));
      std::vector<std::vector<std::pair<int, int>>> Shapes[3];
      for (int Typed = 0; Typed < 3; ++Typed) {
        TTreeKeyMapZk::TypedKeys = TMemoryTreeListZk::NodeSlots = Typed >= 1;
        TMemoryTreeListZk::PoolNumbers = Typed != 2;
        RunEdits(C, Seed, [&](TMemoryTreeListZk* Tree, int Step, const std::string& What) {
          const std::vector<int> Kept = KeptRows(Tree);
          Shapes[Typed].push_back(Shape(Tree));
          std::vector<int> Ids;
          for (const auto& Row : Shapes[Typed].back()) Ids.push_back(Row.first);
          ASSERT_EQ(Kept, Ids) << "step " << Step << " " << What;
        });
      }
      TTreeKeyMapZk::TypedKeys = TMemoryTreeListZk::NodeSlots = TMemoryTreeListZk::PoolNumbers = true;
      for (int Typed = 1; Typed < 3; ++Typed) {
        ASSERT_EQ(Shapes[0].size(), Shapes[Typed].size());
        for (std::size_t Step = 0; Step < Shapes[0].size(); ++Step)
          ASSERT_EQ(Shapes[Typed][Step], Shapes[0][Step]) << "step " << Step << " way " << Typed;
      }
    }
}

// A key given on posting (an auto-increment ID, set after the record's "adding") is the key its
// node is filed under: each record posted under the one before hangs under it.
TEST(MemTableTreeRows, KeyGivenOnPostingFilesTheNode) {
  TMemTableZk T(nullptr);
  MakeIdParentNameTree(T, ftAutoInc);
  T.TreeList()->SetActive(true);
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  std::vector<std::pair<int, int>> Expected;
  for (int Level = 1; Level <= 3; ++Level) {
    T.Append();
    T.FieldByName(u"NM")->SetAsString(u"n");
    if (!Expected.empty()) T.FieldByName(u"PARENT_ID")->SetAsInteger(Expected.back().first);
    T.Post();
    Expected.emplace_back(T.FieldByName(u"ID")->AsInteger(), Level);
  }
  EXPECT_EQ(KeptRows(Tree), (std::vector<int>{Expected[0].first, Expected[1].first, Expected[2].first}));
  EXPECT_EQ(Shape(Tree), Expected);
}

// Outside cached mode a handler of applied changes may give a new record its parent: the node
// goes where the values the record comes back with put it, not where those it was posted with did.
TEST(MemTableTreeRows, ParentSetByAppliedChangesFilesTheNode) {
  TMemTableZk T(nullptr);
  MakeIdParentNameTree(T);
  T.TreeList()->SetActive(true);
  T.Append();
  T.FieldByName(u"ID")->SetAsInteger(1);
  T.Post();
  TRecordsListNotificatorZk Handler(nullptr);
  Handler.SetDataObject(T.MemTableData());
  Handler.SetOnApplyUpdates([](TMemTableDataZk* Shadow) {
    TMemoryRecordZk* R = Shadow->RecordsList()->Items(0);
    if (R->UpdateStatus() == usInserted) R->SetDataValue(1, dvvValueZk, 1);
  });
  T.Append();
  T.FieldByName(u"ID")->SetAsInteger(2);
  T.Post();
  EXPECT_EQ(T.FieldByName(u"PARENT_ID")->AsInteger(), 1);
  EXPECT_EQ(Shape(T.RecordsView()->MemoryTreeList()), (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}}));
}

// Rows of a filtered tree deleted one by one send their hidden children to the top level;
// shown again, those stand where a tree built at once from the records left puts them (in
// records-list order), whether their places are found by a search or by a walk.
TEST(MemTableTreeRows, HiddenChildrenOfDeletedRowsGoWhereABuildPutsThem) {
  for (const bool Search : {true, false}) {
    SCOPED_TRACE(Search ? "search" : "walk");
    TMemoryTreeListZk::ListOrderSearch = Search;
    TMemTableZk T(nullptr);
    MakeIdParentNameTree(T);
    T.TreeList()->SetActive(true);
    std::mt19937 Random(3);
    // Parents before and after their children in the list; a third of the names filtered out.
    for (int Id = 1; Id <= 400; ++Id) {
      const int Parent = 1 + static_cast<int>(Random() % 420);
      T.AppendRecord({Id, Parent == Id ? Variant::MakeNull() : Variant(Parent), String(Random() % 3 ? u"a" : u"h")});
    }
    T.SetFilter(u"NM <> 'h'");
    T.SetFilteredValue(true);
    for (int Step = 0; Step < 150 && T.RecordCount() > 0; ++Step) {
      if (Step % 2)
        T.Last();
      else
        T.SetRecNo(1 + static_cast<int>(Random() % static_cast<unsigned>(T.RecordCount())));
      T.Delete();
    }
    T.SetFilteredValue(false);
    TMemTableZk Built(nullptr);
    MakeIdParentNameTree(Built);
    TRecordsListZk* List = T.MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I)
      Built.AppendRecord({List->Items(I)->GetDataValue(0, dvvValueZk), List->Items(I)->GetDataValue(1, dvvValueZk),
                          List->Items(I)->GetDataValue(2, dvvValueZk)});
    Built.TreeList()->SetActive(true);
    EXPECT_EQ(Shape(T.RecordsView()->MemoryTreeList()), Shape(Built.RecordsView()->MemoryTreeList()));
  }
  TMemoryTreeListZk::ListOrderSearch = true;
}

// Rows deleted from the end one after another, each delete fetching what the rows a few on will
// read, the series broken now and then by a delete in the middle and by an append: the rows left
// are those a build gives after every delete.
TEST(MemTableTreeRows, DeletedFromTheEndAsIfBuiltAgain) {
  TMemTableZk T(nullptr);
  MakeIdParentNameTree(T);
  T.TreeList()->SetActive(true);
  std::mt19937 Random(5);
  for (int Id = 1; Id <= 300; ++Id) {
    const bool Top = Id == 1 || Random() % 8 == 0;
    T.AppendRecord({Id, Top ? Variant::MakeNull() : Variant(1 + static_cast<int>(Random() % static_cast<unsigned>(Id - 1))),
                    String(u"n")});
  }
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  for (int Step = 0; T.RecordCount() > 0; ++Step) {
    if (Step % 50 == 49)
      T.SetRecNo(1 + T.RecordCount() / 2);
    else
      T.Last();
    T.Delete();
    if (Step % 70 == 69) T.AppendRecord({1000 + Step, Variant(1), String(u"m")});
    ASSERT_EQ(KeptRows(Tree), RebuiltRows(Tree)) << "step " << Step;
  }
}

// A sort order set and cleared again leaves the children sorted by it, out of records-list
// order: records inserted afterwards go where the walk from the last child puts them, with the
// search switched on or off.
TEST(MemTableTreeRows, ChildrenLeftSortedByAClearedOrderPlaceAsTheWalkDoes) {
  std::vector<std::pair<int, int>> Shapes[2];
  for (const bool Search : {true, false}) {
    TMemoryTreeListZk::ListOrderSearch = Search;
    TMemTableZk T(nullptr);
    MakeIdParentNameTree(T);
    T.TreeList()->SetActive(true);
    std::mt19937 Random(9);
    T.AppendRecord({1, Variant::MakeNull(), String(u"root")});
    for (int Id = 2; Id <= 60; ++Id) T.AppendRecord({Id, 1, IntToStr(static_cast<int>(Random() % 100))});
    T.SetSortOrder(u"NM");
    T.SetSortOrder(u"");
    for (int Id = 61; Id <= 90; ++Id) {
      T.SetRecNo(2 + static_cast<int>(Random() % static_cast<unsigned>(T.RecordCount() - 1)));
      T.Insert();
      T.FieldByName(u"ID")->SetAsInteger(Id);
      T.FieldByName(u"PARENT_ID")->SetAsInteger(1);
      T.FieldByName(u"NM")->SetAsString(IntToStr(Id));
      T.Post();
    }
    Shapes[Search ? 0 : 1] = Shape(T.RecordsView()->MemoryTreeList());
  }
  TMemoryTreeListZk::ListOrderSearch = true;
  EXPECT_EQ(Shapes[0], Shapes[1]);
}

}  // namespace
