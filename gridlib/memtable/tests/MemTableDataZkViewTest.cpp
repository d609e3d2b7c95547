// MemTableDataZkViewTest.cpp - the records view's events, its direct aggregate and the record
// tree's placement rules.
#include "gridlib/memtable/MemTableDataZkView.h"

#include <gtest/gtest.h>

#include <random>

#include "gridlib/memtable/tests/MemTableTestUtil.h"

namespace {

struct TEventLog {
  std::vector<std::string> Items;
  void Attach(TRecordsViewZk& View) {
    View.SetOnViewDataEvent([this](TMemoryRecordZk*, int Row, TRecordsListNotification A) {
      Items.push_back(std::to_string(A) + "@" + std::to_string(Row));
    });
    View.SetOnViewRecordMovedEvent([this](TMemoryRecordZk*, int Old, int New) {
      Items.push_back("moved " + std::to_string(Old) + ">" + std::to_string(New));
    });
  }
};

std::vector<int> Ids(const TRecordsViewZk& View, int Field = 0) {
  std::vector<int> R;
  for (int I = 0; I < View.Count(); ++I) R.push_back(View.ViewItems(I)->GetDataValue(Field, dvvValueZk).AsInteger());
  return R;
}

TEST(RecordsViewZk, SortedRowsFollowChangesWithMoveAndChangeEvents) {
  auto Data = MakeContainer({{u"ID", ftInteger}, {u"NM", ftString}});
  TRecordsViewZk View(nullptr);
  View.SetMemTableData(Data.get());
  View.SetSortOrder(u"NM");
  TMemoryRecordZk* C = AddRec(Data.get(), {1, u"c"});
  AddRec(Data.get(), {2, u"a"});
  AddRec(Data.get(), {3, u"b"});
  EXPECT_EQ(Ids(View), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(View.IndexOf(C), 2);
  TEventLog Log;
  Log.Attach(View);
  SetValue(C, 1, u"0");
  EXPECT_EQ(Ids(View), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Log.Items, (std::vector<std::string>{"moved 2>0", std::to_string(rlnRecChangedZk) + "@0"}));
  EXPECT_THROW(View.SetSortOrder(u"NOPE"), Exception);
  EXPECT_EQ(View.SortOrder(), u"NM");
}

// A view sorted on text keeps each row's sort-key prefix: rows placed by those prefixes must
// still come out in the collation's order where names share long beginnings, differ only in
// case, are Null, and across block splits, sorted both ways and after a re-sort.
TEST(RecordsViewZk, TextOrderHoldsAcrossKeyedSearchesAndBlockSplits) {
  auto Data = MakeContainer({{u"ID", ftInteger}, {u"NM", ftString}});
  const std::vector<Variant> Names = {Null(), u"", u"a", u"A", u"ab", u"Краска акриловая белая 1",
                                      u"Краска акриловая белая 2", u"краска акриловая белая 2", u"Ёж", u"Еж", u"z"};
  std::mt19937 Random(3);
  auto AnyName = [&] { return Names[Random() % Names.size()]; };
  for (const char16_t* Order : {u"NM, ID", u"NM DESC, ID"}) {
    TRecordsViewZk View(nullptr);
    View.SetMemTableData(Data.get());
    View.SetSortOrder(Order);
    for (int I = 0; I < 1500; ++I) AddRec(Data.get(), {Data->RecordsList()->Count() + 1, AnyName()});
    for (int I = 0; I < 500; ++I) SetValue(View.ViewItems(static_cast<int>(Random() % 1500)), 1, AnyName());
    auto CheckOrder = [&] {
      ASSERT_EQ(View.Count(), Data->RecordsList()->Count());
      for (int I = 1; I < View.Count(); ++I)
        ASSERT_LE(CompareRecordsByOrder(View.ViewItems(I - 1), View.ViewItems(I), View.OrderByList()), 0)
            << (Order[2] == u',' ? "NM" : "NM DESC") << " row " << I;
    };
    CheckOrder();
    View.SetSortOrder(u"ID");
    View.SetSortOrder(Order);
    for (int I = 0; I < 500; ++I) AddRec(Data.get(), {Data->RecordsList()->Count() + 1, AnyName()});
    CheckOrder();
  }
  // The records list grew by appending only (its blocks split at the end): positions hold.
  TRecordsListZk* List = Data->RecordsList();
  for (int I = 0; I < List->Count(); ++I) {
    ASSERT_EQ(List->Items(I)->GetDataValue(0, dvvValueZk).AsInteger(), I + 1);
    ASSERT_EQ(List->IndexOf(List->Items(I)), I);
  }
}

TEST(RecordsViewZk, FilterStatusAndDisabledFilter) {
  auto Data = MakeContainer({{u"ID", ftInteger}});
  TRecordsViewZk View(nullptr);
  View.SetOnFilterRecord([](TMemoryRecordZk* R) { return R->GetDataValue(0, dvvValueZk).AsInteger() < 10; });
  View.SetMemTableData(Data.get());
  for (int V : {1, 2, 3}) AddRec(Data.get(), {V});
  TEventLog Log;
  Log.Attach(View);
  SetValue(Data->RecordsList()->Items(1), 0, 20);
  EXPECT_EQ(Ids(View), (std::vector<int>{1, 3}));
  EXPECT_EQ(Log.Items, std::vector<std::string>{std::to_string(rlnRecDeletedZk) + "@1"});

  Data->RecordsList()->SetCachedUpdates(true);
  Data->RecordsList()->DeleteRecord(0);
  EXPECT_EQ(Ids(View), std::vector<int>{3});
  View.SetStatusFilter({usUnmodified, usModified, usInserted, usDeleted});
  EXPECT_EQ(Ids(View), (std::vector<int>{1, 3}));

  View.InstantDisableFilter();
  AddRec(Data.get(), {4});
  EXPECT_EQ(Ids(View), (std::vector<int>{1, 3}));
  View.InstantEnableFilter();
  View.RefreshFilteredRecsList();
  EXPECT_EQ(Ids(View), (std::vector<int>{1, 3, 4}));
}

// A refresh lets every old row go, also those its walk does not meet (a prefiltered list), so
// no record keeps a link to a freed block of rows; edits still move records in and out.
TEST(RecordsViewZk, RefilterLeavesNoOldRowLinked) {
  auto Data = MakeContainer({{u"ID", ftInteger}});
  TRecordsViewZk View(nullptr);
  int Modulo = 1;
  View.SetOnFilterRecord([&](TMemoryRecordZk* R) { return R->GetDataValue(0, dvvValueZk).AsInteger() % Modulo == 0; });
  std::vector<TMemoryRecordZk*> Pre;
  bool UsePre = false;
  View.SetOnGetPrefilteredList([&]() { return UsePre ? &Pre : nullptr; });
  View.SetMemTableData(Data.get());
  for (int V = 0; V < 1200; ++V) AddRec(Data.get(), {V});
  for (int I = 0; I < 1200; I += 7) Pre.push_back(Data->RecordsList()->Items(I));
  struct TCase { int Modulo; bool UsePre; };
  for (const TCase& C : {TCase{1, false}, TCase{2, true}, TCase{3, false}, TCase{1, true}, TCase{1, false}}) {
    SCOPED_TRACE(std::to_string(C.Modulo) + (C.UsePre ? " pre" : ""));
    Modulo = C.Modulo;
    UsePre = C.UsePre;
    View.RefreshFilteredRecsList();
    int Row = 0;
    for (int V = 0; V < 1200; ++V) {
      TMemoryRecordZk* R = Data->RecordsList()->Items(V);
      const bool Walked = !C.UsePre || V % 7 == 0;
      ASSERT_EQ(View.IndexOf(R), Walked && V % C.Modulo == 0 ? Row++ : -1) << V;
    }
    EXPECT_EQ(View.Count(), Row);
  }
  Modulo = 2;
  SetValue(Data->RecordsList()->Items(5), 0, 6);
  SetValue(Data->RecordsList()->Items(4), 0, 7);
  EXPECT_EQ(View.IndexOf(Data->RecordsList()->Items(5)), 4);
  EXPECT_EQ(View.IndexOf(Data->RecordsList()->Items(4)), -1);
  EXPECT_EQ(View.Count(), 1199);
}

TEST(RecordsViewZk, InsertRecordAtRowCountAppends) {
  auto Data = MakeContainer({{u"ID", ftInteger}});
  TRecordsViewZk View(nullptr);
  View.SetMemTableData(Data.get());
  for (int V : {1, 2}) AddRec(Data.get(), {V});
  TMemoryRecordZk* R = View.NewRecord();
  R->SetDataValue(0, dvvValueZk, 3);
  View.InsertRecord(View.Count(), R);
  TMemoryRecordZk* Front = View.NewRecord();
  Front->SetDataValue(0, dvvValueZk, 0);
  View.InsertRecord(0, Front);
  EXPECT_EQ(Ids(View), (std::vector<int>{0, 1, 2, 3}));
}

// The view keeps its container at hand: moved to another container, to an object that is none,
// and left by a container freed under it, it adds and deletes through the one it has now.
TEST(RecordsViewZk, ContainerFollowsTheDataObject) {
  auto A = MakeContainer({{u"ID", ftInteger}});
  auto B = MakeContainer({{u"ID", ftInteger}});
  TRecordsViewZk View(nullptr);
  View.SetMemTableData(A.get());
  AddRec(A.get(), {1});
  View.SetMemTableData(B.get());
  EXPECT_EQ(View.MemTableData(), B.get());
  for (int V : {2, 3}) AddRec(B.get(), {V});
  View.DeleteRecord(0);
  EXPECT_EQ(Ids(View), (std::vector<int>{3}));
  EXPECT_EQ(A->RecordsList()->Count(), 1);
  TRecordsViewZk Other(nullptr);
  View.SetDataObject(&Other);
  EXPECT_EQ(View.MemTableData(), nullptr);
  View.SetMemTableData(A.get());
  A.reset();
  EXPECT_EQ(View.MemTableData(), nullptr);
  EXPECT_EQ(View.DataObject(), nullptr);
}

TEST(RecordsViewZk, RecordMovesRepositionRows) {
  auto Data = MakeContainer({{u"ID", ftInteger}});
  TRecordsViewZk View(nullptr);
  View.SetMemTableData(Data.get());
  for (int V : {0, 1, 2, 3, 4}) AddRec(Data.get(), {V});
  Data->RecordsList()->Move(4, 1);
  EXPECT_EQ(Ids(View), (std::vector<int>{0, 4, 1, 2, 3}));
  Data->RecordsList()->Move(0, 4);
  EXPECT_EQ(Ids(View), (std::vector<int>{4, 1, 2, 3, 0}));
}

TEST(RecordsViewZk, CalcAggrFieldFunc) {
  auto Data = MakeContainer({{u"V", ftInteger}});
  TRecordsViewZk View(nullptr);
  View.SetMemTableData(Data.get());
  EXPECT_TRUE(View.CalcAggrFieldFunc(u"V", u"AVG").IsNull());
  EXPECT_EQ(View.CalcAggrFieldFunc(u"V", u"SUM").AsInteger(), 0);
  for (Variant V : {Variant(2), Null(), Variant(4)}) AddRec(Data.get(), {V});
  struct TCase {
    const char16_t* Field;
    const char16_t* Func;
    const char16_t* Result;
  };
  const TCase Cases[] = {
      {u"V", u"SUM", u"6"},  {u"V", u"COUNT", u"2"}, {u"V", u"MIN", u"2"},
      {u"V", u"MAX", u"4"},  {u"V", u"AVG", u"2"},   {u"*", u"COUNT", u"3"},
      {u"*", u"SUM", u"Invalid field name: *"},      {u"V", u"sum", u"Unsupported aggrigate function: sum"},
  };
  for (const TCase& C : Cases) {
    String Result;
    try {
      Result = VarToStr(View.CalcAggrFieldFunc(C.Field, C.Func));
    } catch (const Exception& E) {
      Result = E.Message();
    }
    EXPECT_EQ(Result, C.Result) << StringToUtf8(C.Func);
  }
}

// --- record tree --------------------------------------------------------------------------------

// "id(children...)" of Node's subtree.
std::string TreeShape(TBaseTreeNodeZk* Node) {
  std::string S;
  for (int I = 0; I < Node->Count(); ++I) {
    auto* N = static_cast<TMemRecViewZk*>(Node->Items(I));
    const Variant Id = N->Rec()->GetDataValue(0, dvvValueZk);
    S += Id.IsNull() ? "-" : std::to_string(Id.AsInteger());
    if (N->Count()) S += "(" + TreeShape(N) + ")";
    S += " ";
  }
  return S;
}

void ViewTree(TRecordsViewZk& View, TMemTableDataZk* Data, bool FullBuildCheck) {
  View.SetMemTableData(Data);
  View.SetTreeViewKeyFieldName(u"ID");
  View.SetTreeViewRefParentFieldName(u"PARENT");
  View.MemoryTreeList()->SetFullBuildCheck(FullBuildCheck);
  View.SetViewAsTreeList(true);
}

struct TTreeFixture {
  std::unique_ptr<TMemTableDataZk> Data = MakeContainer({{u"ID", ftInteger}, {u"PARENT", ftInteger}});
  TRecordsViewZk View{nullptr};
  TTreeFixture(bool FullBuildCheck) { ViewTree(View, Data.get(), FullBuildCheck); }
  // "id(children...)" of the whole tree.
  std::string Shape() { return TreeShape(View.MemoryTreeList()->Root()); }
};

TEST(MemoryTreeListZk, ArrivalOrdersWithAndWithoutFullBuildCheck) {
  for (bool Full : {false, true}) {
    TTreeFixture T(Full);
    AddRec(T.Data.get(), {2, 1});  // child before its parent
    AddRec(T.Data.get(), {1, Null()});
    AddRec(T.Data.get(), {3, 2});
    AddRec(T.Data.get(), {4, 1});
    EXPECT_EQ(T.Shape(), Full ? "1(2(3 ) 4 ) " : "2(3 ) 1(4 ) ");
    SetValue(T.Data->RecordsList()->Items(0), 1, 1);  // a change re-parents
    EXPECT_EQ(T.Shape(), "1(2(3 ) 4 ) ");
  }
}

TEST(MemoryTreeListZk, LoopsAndDeepChainsAreRefusedBeforeTheChange) {
  TTreeFixture T(true);
  AddRec(T.Data.get(), {1, Null()});
  TMemoryRecordZk* Two = AddRec(T.Data.get(), {2, 1});
  AddRec(T.Data.get(), {3, 2});
  TMemoryRecordZk* One = T.Data->RecordsList()->Items(0);
  for (int Parent : {1, 3}) {
    One->Edit();
    One->SetDataValue(1, dvvValueZk, Parent);
    try {
      One->Post();
      ADD_FAILURE() << "posted";
    } catch (const Exception& E) {
      EXPECT_EQ(E.Message(), u"Reference-loop found");
    }
    One->Cancel();
  }
  EXPECT_EQ(T.Shape(), "1(2(3 ) ) ");
  EXPECT_THROW(AddRec(T.Data.get(), {4, 4}), Exception);
  EXPECT_EQ(T.Data->RecordsList()->Count(), 3);

  // Deleting a parent puts its children at the top level.
  T.Data->RecordsList()->DeleteRecord(Two->Index());
  EXPECT_EQ(T.Shape(), "1 3 ");
}

// A deleted parent's children go to the first record of their parent key left; one whose such
// record hangs in its own subtree (a later record of the deleted one's key), or would hang too
// deep under it, goes to the top instead. The deletion goes through, the other trees of the
// records see it too, and no node is lost.
TEST(MemoryTreeListZk, ChildrenOfADeletedParentCloseNoLoop) {
  TTreeFixture T(true);
  TRecordsViewZk Second(nullptr);
  ViewTree(Second, T.Data.get(), false);
  AddRec(T.Data.get(), {1, Null()});
  AddRec(T.Data.get(), {2, 1});
  AddRec(T.Data.get(), {3, 2});
  AddRec(T.Data.get(), {4, 1});
  for (int Id = 5; Id <= 1000; ++Id) AddRec(T.Data.get(), {Id, Id - 1});
  AddRec(T.Data.get(), {1, 1000});  // a second 1, at level 999 below 4
  AddRec(T.Data.get(), {1001, 1});
  T.Data->RecordsList()->DeleteRecord(0);
  EXPECT_EQ(T.Data->RecordsList()->Count(), 1001);
  // 2 (with its child) would end past level 1000 and 4 in a loop: both at the top. 1001 fits.
  std::string Chain = "1(1001 ) ";
  for (int Id = 1000; Id >= 5; --Id) Chain = std::to_string(Id) + "(" + Chain + ") ";
  EXPECT_EQ(T.Shape(), "2(3 ) 4(" + Chain + ") ");
  EXPECT_EQ(TreeShape(Second.MemoryTreeList()->Root()), T.Shape());
}

// A record whose key is edited leaves its children to the record their parent key now leads
// to; one that would hang there past the maximum level goes to the top instead, and the edit
// goes through in every tree of the records.
TEST(MemoryTreeListZk, ChildrenOfAReKeyedParentGoNoDeeperThanTheMaximum) {
  TTreeFixture T(true);
  TRecordsViewZk Second(nullptr);
  ViewTree(Second, T.Data.get(), false);
  TMemoryRecordZk* First = AddRec(T.Data.get(), {5000, Null()});
  AddRec(T.Data.get(), {2, 5000});
  AddRec(T.Data.get(), {3, 2});
  AddRec(T.Data.get(), {4, 5000});
  AddRec(T.Data.get(), {1, Null()});
  for (int Id = 5; Id <= 1001; ++Id) AddRec(T.Data.get(), {Id, Id == 5 ? 1 : Id - 1});
  AddRec(T.Data.get(), {5000, 1001});  // a second 5000, at level 999
  First->Edit();
  First->SetDataValue(0, dvvValueZk, 6000);
  First->Post();
  // 2 with its child would pass level 1000 under the second 5000: it goes to the top; 4 fits.
  std::string Chain = "5000(4 ) ";
  for (int Id = 1001; Id >= 5; --Id) Chain = std::to_string(Id) + "(" + Chain + ") ";
  EXPECT_EQ(T.Shape(), "6000 2(3 ) 1(" + Chain + ") ");
  EXPECT_EQ(TreeShape(Second.MemoryTreeList()->Root()), T.Shape());
}

TEST(MemoryTreeListZk, ChainBeyondMaximumLevelIsRefused) {
  TTreeFixture T(false);
  AddRec(T.Data.get(), {1, Null()});
  for (int I = 2; I <= 1000; ++I) AddRec(T.Data.get(), {I, I - 1});
  try {
    AddRec(T.Data.get(), {1001, 1000});
    ADD_FAILURE() << "added";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"TBaseTreeNodeZk.SetLevel: Max level exceed - 1000");
  }
  EXPECT_EQ(T.Data->RecordsList()->Count(), 1000);
}

TEST(MemoryTreeListZk, VisibleAndAccountableRows) {
  TTreeFixture T(true);
  T.View.SetOnFilterRecord([](TMemoryRecordZk* R) { return R->GetDataValue(0, dvvValueZk).AsInteger() == 3; });
  AddRec(T.Data.get(), {1, Null()});
  AddRec(T.Data.get(), {2, 1});
  AddRec(T.Data.get(), {3, 2});
  AddRec(T.Data.get(), {4, Null()});
  T.View.RefreshFilteredRecsList();
  // Only the grandchild matches: its path stays visible; the root is collapsed.
  EXPECT_EQ(T.View.Count(), 1);
  EXPECT_EQ(T.View.AccountableItemsCount(), 3);
  T.View.MemoryTreeList()->Expand(nullptr, true);
  EXPECT_EQ(Ids(T.View), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(T.View.CalcAggrFieldFunc(u"ID", u"SUM").AsInteger(), 6);
  // A hidden node hides the rows below it, visible as they are themselves.
  TMemoryTreeListZk* Tree = T.View.MemoryTreeList();
  Tree->GetVisibleNode(1)->SetVisible(false);
  Tree->MarkObsolete();
  EXPECT_EQ(Ids(T.View), (std::vector<int>{1}));
}

// Keys of a Variant field start as texts; the first integer key moves every text to the
// general map, where each is still found, as it is with that map from the start.
TEST(MemoryTreeListZk, KeysOfMixedKindsFindTheirParents) {
  for (bool Typed : {true, false}) {
    TTreeKeyMapZk::TypedKeys = Typed;
    auto Data = MakeContainer({{u"ID", ftVariant}, {u"PARENT", ftVariant}});
    TRecordsViewZk View(nullptr);
    View.SetMemTableData(Data.get());
    View.SetTreeViewKeyFieldName(u"ID");
    View.SetTreeViewRefParentFieldName(u"PARENT");
    View.SetViewAsTreeList(true);
    AddRec(Data.get(), {u"a", Null()});
    AddRec(Data.get(), {u"b", u"a"});
    AddRec(Data.get(), {1, u"a"});
    AddRec(Data.get(), {u"c", u"b"});
    AddRec(Data.get(), {2, 1});
    AddRec(Data.get(), {3, 2.0});
    TTreeKeyMapZk::TypedKeys = true;
    std::vector<std::string> Rows;
    TMemoryTreeListZk* Tree = View.MemoryTreeList();
    Tree->Expand(nullptr, true);
    for (int I = 0; I < View.Count(); ++I)
      Rows.push_back(StringToUtf8(View.ViewItems(I)->GetDataValue(0, dvvValueZk).AsString()) + "@" +
                     std::to_string(Tree->GetVisibleNode(I)->Level()));
    EXPECT_EQ(Rows, (std::vector<std::string>{"a@1", "b@2", "c@3", "1@2", "2@3", "3@4"})) << Typed;
  }
}

// The first view of a container finds a record's node through the record (by the node's slot
// in the pool, or by a number of the tree's table), a second one through its own map; each
// finds its own nodes through adds, deletes and a rebuild, also after the first has gone and a
// third view came.
TEST(MemoryTreeListZk, EveryTreeOverOneContainerFindsItsOwnNodes) {
  for (const bool PoolNumbers : {true, false}) {
    SCOPED_TRACE(PoolNumbers ? "pool numbers" : "table numbers");
    TMemoryTreeListZk::PoolNumbers = PoolNumbers;
    TTreeFixture First(true);
    auto Second = std::make_unique<TRecordsViewZk>(nullptr);
    auto Attach = [&](TRecordsViewZk& V) {
      V.SetMemTableData(First.Data.get());
      V.SetTreeViewKeyFieldName(u"ID");
      V.SetTreeViewRefParentFieldName(u"PARENT");
      V.SetViewAsTreeList(true);
    };
    Attach(*Second);
    for (int I = 1; I <= 40; ++I) AddRec(First.Data.get(), {I, I > 1 ? Variant(I / 2) : Null()});
    TRecordsListZk* List = First.Data->RecordsList();
    for (int I = 0; I < 10; ++I) List->DeleteRecord(3 * I % List->Count());
    auto EachFindsItsOwn = [&](TRecordsViewZk& V) {
      TMemoryTreeListZk* Tree = V.MemoryTreeList();
      for (int I = 0; I < List->Count(); ++I) {
        TMemRecViewZk* Node = Tree->NodeOf(List->Items(I));
        ASSERT_NE(Node, nullptr) << I;
        EXPECT_EQ(Node->Rec(), List->Items(I));
        EXPECT_EQ(Node->Owner(), Tree);
      }
    };
    EachFindsItsOwn(First.View);
    EachFindsItsOwn(*Second);
    // A record marked for deletion has no node, also once its node's place went to another.
    List->SetCachedUpdates(true);
    TMemoryRecordZk* Marked = List->Items(4);
    List->DeleteRecord(4);
    ASSERT_EQ(Marked->UpdateStatus(), usDeleted);
    AddRec(First.Data.get(), {41, 1});
    EXPECT_EQ(First.View.MemoryTreeList()->NodeOf(Marked), nullptr);
    EXPECT_EQ(Second->MemoryTreeList()->NodeOf(Marked), nullptr);
    List->RevertRecord(Marked->Index());
    ASSERT_NE(First.View.MemoryTreeList()->NodeOf(Marked), nullptr);
    EXPECT_EQ(First.View.MemoryTreeList()->NodeOf(Marked)->Rec(), Marked);
    const std::string Shape = First.Shape();
    Second.reset();
    TRecordsViewZk Third(nullptr);
    Attach(Third);
    First.View.SetViewAsTreeList(false);
    First.View.SetViewAsTreeList(true);
    EachFindsItsOwn(First.View);
    EachFindsItsOwn(Third);
    EXPECT_EQ(First.Shape(), Shape);
  }
  TMemoryTreeListZk::PoolNumbers = true;
}

// A record coming before the records of its key (inserted, or read after its children) takes
// their children, also those hanging in place; a record whose key changes leaves its children
// where their parent keys lead.
TEST(MemoryTreeListZk, RecordsOfAKeyTakeTheChildrenWaitingForIt) {
  TTreeFixture T(true);
  TRecordsListZk* List = T.Data->RecordsList();
  auto Insert = [&](int At, int Id, const Variant& Parent) {
    TMemoryRecordZk* Rec = List->NewRecord();
    Rec->SetDataValue(0, dvvValueZk, Id);
    Rec->SetDataValue(1, dvvValueZk, Parent);
    List->InsertRecord(At, Rec);
  };
  AddRec(T.Data.get(), {2, 1});
  AddRec(T.Data.get(), {1, Null()});
  AddRec(T.Data.get(), {3, 1});
  EXPECT_EQ(T.Shape(), "1(2 3 ) ");
  Insert(0, 1, 4);  // a record of key 1 before the first, under a parent still to come
  EXPECT_EQ(T.Shape(), "1(2 3 ) 1 ");
  Insert(0, 4, Null());
  EXPECT_EQ(T.Shape(), "4(1(2 3 ) ) 1 ");
  SetValue(List->Items(1), 0, 5);  // the first 1 becomes 5: its children go to the other 1
  EXPECT_EQ(T.Shape(), "4(5 ) 1(2 3 ) ");
  SetValue(List->Items(1), 0, 1);  // and come back
  EXPECT_EQ(T.Shape(), "4(1(2 3 ) ) 1 ");
  List->DeleteRecord(1);  // the other 1 takes them once more
  EXPECT_EQ(T.Shape(), "4 1(2 3 ) ");
  List->DeleteRecord(2);  // the last 1: the children wait at the top
  EXPECT_EQ(T.Shape(), "4 2 3 ");
  AddRec(T.Data.get(), {1, 4});
  EXPECT_EQ(T.Shape(), "4(1(2 3 ) ) ");
}

// Random adds (duplicate keys, records before their parents, loops refused), inserts, edits of
// keys and parent keys, moves and deletes, seen by four trees of one container: one filing only
// the nodes waiting for a parent under their parent keys, one filing every node, one placing
// appended records the general way (TMemoryTreeListZk::DirectAppend off), and one whose map of
// keys takes out every entry whose last node goes (TTreeKeyMapZk::LeaveEntries off). All must be
// the same tree after every step. Keys from a wider range make the map of keys grow past the
// entries left in it.
TEST(MemoryTreeListZk, FilingOnlyWaitingNodesGivesTheTreeOfFilingEveryNode) {
  for (unsigned Seed : {1u, 2u, 3u, 4u})
  for (int Keys : {12, 400}) {
    SCOPED_TRACE("seed " + std::to_string(Seed) + " keys " + std::to_string(Keys));
    auto Data = MakeContainer({{u"ID", ftInteger}, {u"PARENT", ftInteger}});
    TMemoryTreeListZk::WaitingParentKeys = false;
    TRecordsViewZk Every(nullptr);
    TMemoryTreeListZk::WaitingParentKeys = true;
    TMemoryTreeListZk::DirectAppend = false;
    TRecordsViewZk General(nullptr);
    TMemoryTreeListZk::DirectAppend = true;
    TTreeKeyMapZk::LeaveEntries = false;
    TRecordsViewZk Eager(nullptr);
    TTreeKeyMapZk::LeaveEntries = true;
    TRecordsViewZk Waiting(nullptr);
    ViewTree(Every, Data.get(), true);
    ViewTree(General, Data.get(), true);
    ViewTree(Eager, Data.get(), true);
    ViewTree(Waiting, Data.get(), true);
    TRecordsListZk* List = Data->RecordsList();
    std::mt19937 Random(Seed);
    auto Pick = [&](int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); };
    auto Key = [&] { return Pick(8) == 0 ? Null() : Variant(1 + Pick(Keys)); };
    for (int Step = 0; Step < 400; ++Step) {
      const int N = List->Count();
      TMemoryRecordZk* Rec = N > 0 ? List->Items(Pick(N)) : nullptr;
      const int Op = Pick(8);
      SCOPED_TRACE("step " + std::to_string(Step) + " op " + std::to_string(Op));
      try {
        if (Op <= 2 || !Rec) {
          TMemoryRecordZk* New = List->NewRecord();
          New->SetDataValue(0, dvvValueZk, Key());
          New->SetDataValue(1, dvvValueZk, Key());
          try {
            if (Op == 0)
              List->InsertRecord(Pick(N + 1), New);
            else
              List->AddRecord(New);
          } catch (...) {
            if (!New->Attached()) New->Cancel();
            throw;
          }
        } else if (Op <= 4) {
          Rec->Edit();
          Rec->SetDataValue(Op - 3, dvvValueZk, Key());
          try {
            Rec->Post();
          } catch (...) {
            Rec->Cancel();
            throw;
          }
        } else if (Op == 5 && N > 20) {
          List->DeleteRecord(Rec->Index());
        } else if (Op == 6) {
          List->Move(Rec->Index(), Pick(N));
        }
      } catch (const Exception&) {
        // A loop refused: neither tree changed.
      }
      ASSERT_EQ(TreeShape(Waiting.MemoryTreeList()->Root()), TreeShape(Every.MemoryTreeList()->Root()));
      ASSERT_EQ(TreeShape(Waiting.MemoryTreeList()->Root()), TreeShape(General.MemoryTreeList()->Root()));
      ASSERT_EQ(TreeShape(Waiting.MemoryTreeList()->Root()), TreeShape(Eager.MemoryTreeList()->Root()));
    }
  }
}

}  // namespace
