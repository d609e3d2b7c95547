// MemTableZkTreeTest.cpp - the memory table in tree mode over records read from a database
// file: parents read after their children, the full build check, expanding and collapsing
// everything, the tree's Locate, a refusing expanding handler and the state chosen for a
// record while it is inserted.
#include "gridlib/memtable/MemTableZk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <unistd.h>

#include "gridlib/memtable/DataDriverZk.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

namespace fs = std::filesystem;

namespace {

// Rows read in this order: 2 (child of 1) comes before 1; 4 is 2's child; 5 stands alone.
class MemTableTreeFile : public ::testing::Test {
protected:
  // Builds a fresh fixture in a per-process temporary directory: a data file with table T, a query
  // reading it by POS, a driver feeding that query into the memory table, and a table fetching all
  // rows on open with the tree's key and parent fields named. The tree is left inactive so each
  // test can pick the full build check before activating it.
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("vorenta_tree_" + std::to_string(getpid()));
    fs::create_directories(Dir);
    std::ofstream(Dir / "tree.data").close();
    Conn = std::make_unique<TADOConnection>(nullptr);
    Conn->SetConnectionString(Utf8ToString("Data Source=" + (Dir / "tree.data").string()));
    Conn->Open();
    // POS sets the read order apart from the IDs, so rows come as IDs 2, 1, 3, 4, 5.
    Conn->Execute(u"CREATE TABLE T (POS INTEGER, ID INTEGER, PARENT_ID INTEGER, NM VARCHAR(20))");
    Conn->Execute(u"INSERT INTO T VALUES (1, 2, 1, 'b'), (2, 1, NULL, 'a'), (3, 3, 1, 'c'), (4, 4, 2, 'd'),"
                  u" (5, 5, NULL, 'e')");
    Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Conn.get());
    // Ordering by POS puts ID 2, whose parent is 1, before 1. POS is not selected, so the table's
    // fields are ID, PARENT_ID and NM.
    Query->SQL()->SetText(u"SELECT ID, PARENT_ID, NM FROM T ORDER BY POS");
    Driver = std::make_unique<TDataSetDriverZk>(nullptr);
    Driver->SetProviderDataSet(Query.get());
    Table = std::make_unique<TMemTableZk>(nullptr);
    Table->SetDataDriver(Driver.get());
    // All five rows are in the table once Open returns, so the tree sees a parent read after its
    // child.
    Table->SetFetchAllOnOpen(true);
    Table->TreeList()->SetKeyFieldName(u"ID");
    Table->TreeList()->SetRefParentFieldName(u"PARENT_ID");
  }
  // Releases the objects in the reverse of their building order: table, driver, query, then
  // connection, and finally the directory. The case loop calls this before SetUp, and the
  // framework calls it again; a second call finds the pointers already empty and the directory
  // gone.
  void TearDown() override {
    Table.reset();
    Driver.reset();
    Query.reset();
    Conn.reset();
    fs::remove_all(Dir);
  }
  // The rows as "ID@level", the current one marked with '*'.
  String Rows() {
    // The cursor's ID is read before the walk, so each row's '*' marks the record the cursor stood
    // on.
    const int Current = Table->FieldByName(u"ID")->AsInteger();
    String Result;
    // Between InstantReadEnter and InstantReadLeave, the fields and GetTreeNodeLevel give row
    // Row's values. For example, collapsed with the cursor on 1, the result is "1@1* 5@1".
    for (int Row = 0; Row < Table->InstantReadRowCount(); ++Row) {
      Table->InstantReadEnter(Row);
      const String Id = Table->FieldByName(u"ID")->AsString();
      const int Level = Table->GetTreeNodeLevel();
      Table->InstantReadLeave();
      if (!Result.empty()) Result += u' ';
      Result += Id + u"@" + IntToStr(Level) + (Id == IntToStr(Current) ? u"*" : u"");
    }
    return Result;
  }
  fs::path Dir;
  std::unique_ptr<TADOConnection> Conn;
  std::unique_ptr<TADOQuery> Query;
  std::unique_ptr<TDataSetDriverZk> Driver;
  std::unique_ptr<TMemTableZk> Table;
};

TEST_F(MemTableTreeFile, PlacesExpandsAndFindsNodes) {
  // Inserts a top-level record with the expanded state chosen while it has no node, then a
  // child of it.
  auto InsertPair = [](TMemTableZk& T, bool Expanded) {
    T.SetCachedUpdates(true);  // the records stay in the table
    T.Append();
    T.FieldByName(u"ID")->SetAsInteger(6);
    // The state is given before Post, while record 6 has no node yet. Only with true is 7 shown
    // below 6.
    T.SetTreeNodeExpandedValue(Expanded);
    T.Post();
    T.Append();
    T.FieldByName(u"ID")->SetAsInteger(7);
    T.FieldByName(u"PARENT_ID")->SetAsInteger(6);
    T.Post();
    T.First();
  };
  // Each case names a full build check setting, an action run after Open, and the rows expected
  // after that action.
  struct {
    const char* Name;
    bool FullBuildCheck;
    std::function<void(TMemTableZk&)> Act;
    const char16_t* Rows;
  } Cases[] = {
      {"collapsed by default", true, [](TMemTableZk&) {}, u"1@1* 5@1"},
      {"parent read after its child", true, [](TMemTableZk& T) { T.TreeList()->FullExpand(); },
       u"1@1* 2@2 4@3 3@2 5@1"},
      {"without the full build check", false, [](TMemTableZk& T) { T.TreeList()->FullExpand(); },
       u"2@1* 4@2 1@1 3@2 5@1"},
      {"collapse all", true,
       [](TMemTableZk& T) {
         T.TreeList()->FullExpand();
         T.TreeList()->FullCollapse();
       },
       u"1@1* 5@1"},
      {"locate in a collapsed branch", true,
       [](TMemTableZk& T) { EXPECT_TRUE(T.TreeList()->Locate(u"ID", 4, {})); }, u"1@1 2@2 4@3* 3@2 5@1"},
      {"locate by text, partial", true,
       [](TMemTableZk& T) { EXPECT_TRUE(T.TreeList()->Locate(u"NM", u"C", {loCaseInsensitive, loPartialKey})); },
       u"1@1 2@2 3@2* 5@1"},
      {"locate without a match", true, [](TMemTableZk& T) { EXPECT_FALSE(T.TreeList()->Locate(u"ID", 9, {})); },
       u"1@1* 5@1"},
      {"refusing expanding handler", true,
       [](TMemTableZk& T) {
         int Asked = 0;
         T.SetOnTreeNodeExpanding([&](TObject*, int RecNo, bool& Allow) {
           ++Asked;
           EXPECT_EQ(RecNo, 1);
           Allow = false;
         });
         // -1 is what the call returns when the handler refuses. RecNo 1 is row 0 counted from
         // one.
         EXPECT_EQ(T.SetTreeNodeExpanded(0, true), -1);  // the grid's expand of row 0
         EXPECT_EQ(Asked, 1);
         T.SetOnTreeNodeExpanding(nullptr);
       },
       u"1@1* 5@1"},
      {"handler asked for a row other than the current one", true,
       [](TMemTableZk& T) {
         String Seen;
         T.SetOnTreeNodeExpanding([&](TObject*, int RecNo, bool&) {
           Seen = IntToStr(RecNo) + u":" + T.FieldByName(u"NM")->AsString();
         });
         T.SetTreeNodeExpanded(0, true);
         EXPECT_EQ(Seen, u"1:a");
         T.Last();
         // Row 1 is 2's row only because row 0, record 1, was expanded just before.
         T.SetTreeNodeExpanded(1, true);  // 2's row, with 4 below it; the cursor is on 5
         EXPECT_EQ(Seen, u"2:b");
         T.SetOnTreeNodeExpanding(nullptr);
         T.First();
       },
       u"1@1* 2@2 4@3 3@2 5@1"},
      {"inserted expanded", true, [&](TMemTableZk& T) { InsertPair(T, true); }, u"1@1* 5@1 6@1 7@2"},
      {"inserted collapsed", true, [&](TMemTableZk& T) { InsertPair(T, false); }, u"1@1* 5@1 6@1"},
  };
  // Each case starts from a rebuilt fixture, so no expansion, handler or inserted record carries
  // over. The full build check is set before the tree is activated and the table opened.
  for (const auto& C : Cases) {
    TearDown();
    SetUp();
    Table->TreeList()->SetFullBuildCheck(C.FullBuildCheck);
    Table->TreeList()->SetActive(true);
    Table->Open();
    C.Act(*Table);
    EXPECT_EQ(Rows(), C.Rows) << C.Name;
  }
}

TEST_F(MemTableTreeFile, NodeAccessorsFollowTheCurrentRecord) {
  Table->TreeList()->SetActive(true);
  Table->Open();
  Table->TreeList()->FullExpand();
  ASSERT_TRUE(Table->Locate(u"ID", 1, {}));
  // With everything expanded, 1's children are 2 and 3. Record 4 hangs under 2 and is not counted.
  EXPECT_EQ(Table->TreeNodeChildCount(), 2);
  Table->SetTreeNodeHasChildren(false);
  EXPECT_FALSE(Table->TreeNodeHasChildren());
  Table->SetTreeNodeHasChildren(true);
  EXPECT_TRUE(Table->TreeNodeHasChildren());
  Table->TreeList()->SetActive(false);
  // Once the tree is inactive, the accessor gives -1 instead of a count.
  EXPECT_EQ(Table->TreeNodeChildCount(), -1);
  EXPECT_FALSE(Table->TreeList()->Active());
}

}  // namespace
