// Tests of a query over more rows than it reads at opening: the count, positions, bookmarks,
// searching, filtering and writing while rows remain unread, against SQLite's own answers.
#include "platform/sqlite/ADODB.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/tests/SqliteFileFixture.h"

namespace {

constexpr int Rows = 1000;

class ADOQueryOnDemand : public SqliteFileFixture {
protected:
  void SetUp() override {
    MakeFile("vorenta_ondemand",
             "CREATE TABLE R (ID INTEGER PRIMARY KEY, NM VARCHAR(20), QTY INTEGER);"
             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) "
             "INSERT INTO R SELECT I, 'n' || (I * 7919 % 1000), I % 7 FROM N;");
  }
  // The first column of every row of Sql, as SQLite gives them.
  std::vector<int> RawIds(const std::string& Sql) {
    std::vector<int> Ids;
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Raw, Sql.c_str(), -1, &S, nullptr);
    while (sqlite3_step(S) == SQLITE_ROW) Ids.push_back(sqlite3_column_int(S, 0));
    sqlite3_finalize(S);
    return Ids;
  }
  std::unique_ptr<TADOQuery> Open(const String& Sql) {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Conn.get());
    Q->SQL()->SetText(Sql);
    Q->Open();
    return Q;
  }
  static int Id(TADOQuery& Q) { return Q.FieldByName(u"ID")->AsInteger(); }
  static std::vector<int> Walk(TADOQuery& Q) {
    std::vector<int> Ids;
    for (Q.First(); !Q.Eof(); Q.Next()) Ids.push_back(Id(Q));
    return Ids;
  }
};

// The count is exact before the rows are read, and walking them gives SQLite's rows in order.
TEST_F(ADOQueryOnDemand, CountIsExactAndRowsComeInTheStatementsOrder) {
  const struct {
    const char* Sql;
    bool OnDemand;  // the statement is counted, not read whole
  } Cases[] = {
      {"SELECT * FROM R ORDER BY ID", true},
      {"SELECT * FROM R ORDER BY NM DESC, ID LIMIT 700 OFFSET 10;  ", true},
      {"SELECT ID, NM FROM R WHERE QTY <> 3 ORDER BY QTY, ID -- by kind", true},
      {"SELECT * FROM (SELECT * FROM R ORDER BY QTY, ID LIMIT 600) ORDER BY ID DESC", true},
      {"SELECT ID, NM FROM R WHERE ID < 400 UNION ALL SELECT ID, NM FROM R WHERE ID > 500 "
       "ORDER BY 2, 1",
       true},
      {"SELECT * FROM R WHERE NM <> 'ORDER BY' /* ORDER BY */ ORDER BY [ID] DESC", true},
      {"SELECT ID, 'ORDER BY' AS \"ORDER\" FROM R ORDER BY ID DESC", true},
      {"SELECT ID, QTY * 2 AS Q2, QTY * 2 AS Q2 FROM R ORDER BY ID", true},  // no declared type
      {"SELECT * FROM R WHERE ID > 900", true},                 // fewer rows than one block
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Sql);
    const std::vector<int> Expected = RawIds(C.Sql);
    auto Q = Open(Utf8ToString(C.Sql));
    EXPECT_EQ(Q->RecordCount(), static_cast<int>(Expected.size()));
    EXPECT_EQ(Q->RowsRead() < Q->RecordCount(), C.OnDemand && Expected.size() > 256);
    EXPECT_EQ(Walk(*Q), Expected);
    EXPECT_EQ(Q->RecordCount(), static_cast<int>(Expected.size()));
    EXPECT_EQ(Q->RowsRead(), static_cast<int>(Expected.size()));
  }
}

// A query opened again with only its order changed (a title click's sort) may take its last
// count; after this or another connection changed the rows it counts again. With the reuse on
// and off every opening gives SQLite's count.
TEST_F(ADOQueryOnDemand, ReopeningWithAnotherOrderKeepsTheCountRight) {
  struct TReuseBack {
    ~TReuseBack() { TADOQuery::SetCountReuse(true); }
  } Back;
  for (const bool Reuse : {true, false}) {
    SCOPED_TRACE(Reuse ? "count reused" : "counted every time");
    TADOQuery::SetCountReuse(Reuse);
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn.get());
    auto Reopen = [&](const char* Order) {
      Q.Close();
      Q.SQL()->SetText(u"SELECT * FROM R WHERE QTY <> 3 ORDER BY " + Utf8ToString(Order));
      Q.Open();
      return Q.RecordCount();
    };
    auto Rows = [&] { return static_cast<int>(RawIds("SELECT ID FROM R WHERE QTY <> 3").size()); };
    EXPECT_EQ(Reopen("NM"), Rows());
    EXPECT_EQ(Reopen("NM DESC"), Rows());
    Q.Close();  // its unread rows keep the file from the other connection's writes
    Exec("DELETE FROM R WHERE ID % 10 = 1");
    EXPECT_EQ(Reopen("ID"), Rows());
    Conn->Execute(u"INSERT INTO R SELECT ID + (SELECT MAX(ID) FROM R), NM, QTY FROM R "
                  u"WHERE ID < 300");
    EXPECT_EQ(Reopen("ID DESC"), Rows());
    EXPECT_EQ(Walk(Q).size(), static_cast<size_t>(Rows()));
  }
}

TEST_F(ADOQueryOnDemand, PositionsBookmarksAndSearchesReachUnreadRows) {
  auto Q = Open(u"SELECT * FROM R WHERE QTY = :K OR :K = -1 ORDER BY ID");
  Q->Close();
  Q->Parameters()->ParamByName(u"K")->SetValue(-1);
  Q->Open();
  ASSERT_LT(Q->RowsRead(), Rows);
  EXPECT_EQ(Q->RecNo(), 1);
  Q->SetRecNo(700);
  EXPECT_EQ(Id(*Q), 700);
  EXPECT_EQ(Q->RecNo(), 700);
  const TBookmark At700 = Q->GetBookmark();
  Q->MoveBy(-400);
  EXPECT_EQ(Id(*Q), 300);
  EXPECT_EQ(Q->CompareBookmarks(Q->GetBookmark(), At700), -1);
  const int Named81 = RawIds("SELECT ID FROM R WHERE NM = 'n81'").at(0);
  EXPECT_TRUE(Q->Locate(u"NM", Variant(u"n81"), {}));
  EXPECT_EQ(Id(*Q), Named81);
  EXPECT_EQ(Q->Lookup(u"ID", Variant(950), u"QTY").AsInteger(), 950 % 7);
  EXPECT_EQ(Q->RecordCount(), Rows);
  EXPECT_FALSE(Q->Locate(u"NM", Variant(u"none"), {}));
  EXPECT_EQ(Q->FieldByName(u"NM")->AsString(), u"n81");
  Q->GotoBookmark(At700);
  EXPECT_EQ(Id(*Q), 700);
  Q->Last();
  EXPECT_EQ(Q->RecNo(), Rows);
  EXPECT_EQ(Id(*Q), Rows);
  EXPECT_TRUE(Q->Eof() || Q->RecNo() == Rows);

  // A parameter counts the same rows it reads.
  Q->Close();
  Q->Parameters()->ParamByName(u"K")->SetValue(3);
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), static_cast<int>(RawIds("SELECT ID FROM R WHERE QTY = 3").size()));
}

// Filtering and reading a whole column need every row; the count stays the filter's.
TEST_F(ADOQueryOnDemand, FilterAndColumnReadsReadTheRest) {
  auto Q = Open(u"SELECT * FROM R ORDER BY ID");
  std::vector<Variant> Column;
  ASSERT_TRUE(Q->GetFieldColumn(Q->FieldByName(u"QTY"), Column));
  EXPECT_EQ(Column.size(), static_cast<size_t>(Rows));
  EXPECT_EQ(Column[Rows - 1].AsInteger(), Rows % 7);

  Q->Close();
  Q->Open();
  ASSERT_LT(Q->RowsRead(), Rows);
  Q->SetFilter(u"QTY = 3");
  Q->SetFilteredValue(true);
  const std::vector<int> Threes = RawIds("SELECT ID FROM R WHERE QTY = 3 ORDER BY ID");
  EXPECT_EQ(Q->RecordCount(), static_cast<int>(Threes.size()));
  EXPECT_EQ(Walk(*Q), Threes);
  Q->SetFilteredValue(false);
  EXPECT_EQ(Q->RecordCount(), Rows);
}

// Any write, by the query or another statement, first reads the rows still unread: they keep
// the values they had at opening, and the statement never leaves a table busy.
TEST_F(ADOQueryOnDemand, WritesWhileRowsRemainUnread) {
  auto Q = Open(u"SELECT * FROM R ORDER BY ID");
  ASSERT_LT(Q->RowsRead(), Rows);
  Q->Edit();
  Q->FieldByName(u"NM")->SetAsString(u"edited");
  Q->Post();
  EXPECT_EQ(RawIds("SELECT ID FROM R WHERE NM = 'edited'"), std::vector<int>{1});
  EXPECT_EQ(Q->RecordCount(), Rows);
  Q->Last();
  EXPECT_EQ(Id(*Q), Rows);

  auto Other = Open(u"SELECT * FROM R ORDER BY ID DESC");
  ASSERT_LT(Other->RowsRead(), Rows);
  Conn->Execute(u"UPDATE R SET QTY = 99; CREATE TABLE S (X INTEGER); DROP TABLE S");
  Other->Last();
  EXPECT_EQ(Id(*Other), 1);
  EXPECT_EQ(Other->FieldByName(u"QTY")->AsInteger(), 1);  // as read at opening
  EXPECT_EQ(Other->RecordCount(), Rows);

  auto Appending = Open(u"SELECT * FROM R ORDER BY ID");
  ASSERT_LT(Appending->RowsRead(), Rows);
  Appending->Append();
  Appending->FieldByName(u"NM")->SetAsString(u"new");
  Appending->Post();
  EXPECT_EQ(Appending->RecordCount(), Rows + 1);
  EXPECT_EQ(Appending->RecNo(), Rows + 1);
  EXPECT_EQ(Id(*Appending), Rows + 1);
  Appending->First();
  Appending->Delete();
  EXPECT_EQ(Appending->RecordCount(), Rows);
  EXPECT_EQ(Id(*Appending), 2);
  EXPECT_EQ(RawIds("SELECT COUNT(*) FROM R"), std::vector<int>{Rows});

  // Closing a query with rows unread leaves nothing holding the table.
  auto Closing = Open(u"SELECT * FROM R ORDER BY ID");
  Closing->Close();
  Exec("DROP TABLE R");
}

// A value its field cannot hold in a row far from the first (text, bytes, an infinite real, a
// number beyond 32 bits, a date text that is no ISO date) is checked as its row is fetched:
// the opening still reads on demand and tells nothing; reaching the row reads it as Null and
// tells it once, with its key; the rows after it keep their values.
TEST_F(ADOQueryOnDemand, AValueItsFieldCannotHoldIsToldAsItsRowIsFetched) {
  const struct {
    const char* Set;
    TFieldType Field;
    TStoredValueKind Stored;
  } Cases[] = {
      {"QTY = 'семь'", ftInteger, TStoredValueKind::Text},
      {"QTY = X'00FF'", ftInteger, TStoredValueKind::Blob},
      {"QTY = 1e400", ftInteger, TStoredValueKind::Infinite},
      {"QTY = 99999999999", ftInteger, TStoredValueKind::OutOfRange},
      {"QTY = 40000", ftSmallint, TStoredValueKind::OutOfRange},
      {"QTY = -1e400", ftFloat, TStoredValueKind::Infinite},
      {"QTY = '09.12.2026'", ftDateTime, TStoredValueKind::Text},
      {"QTY = 99999999999", ftDateTime, TStoredValueKind::OutOfRange},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Set);
    Exec("UPDATE R SET QTY = 7 WHERE ID = 990");
    Exec((std::string("UPDATE R SET ") + C.Set + " WHERE ID = 990").c_str());
    std::vector<String> Told;
    Conn->SetOnStoredValueFault(
        [&Told](TComponent*, const TStoredValueFault& F) { Told.push_back(F.Key); });
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Conn.get());
    Q->SQL()->SetText(u"SELECT ID, QTY FROM R ORDER BY ID");
    TField* F = nullptr;
    switch (C.Field) {
      case ftSmallint: F = new TSmallintField(Q.get()); break;
      case ftFloat: F = new TFloatField(Q.get()); break;
      case ftDateTime: F = new TDateTimeField(Q.get()); break;
      default: F = new TIntegerField(Q.get()); break;
    }
    F->SetFieldName(u"QTY");
    F->SetDataSet(Q.get());
    auto* K = new TIntegerField(Q.get());
    K->SetFieldName(u"ID");
    K->SetDataSet(Q.get());
    Q->Open();
    EXPECT_LT(Q->RowsRead(), Rows);
    EXPECT_TRUE(Q->StoredValueFaults().empty());
    EXPECT_TRUE(Told.empty());
    ASSERT_TRUE(Q->Locate(u"ID", Variant(990), TLocateOptions()));
    EXPECT_TRUE(F->IsNull());
    EXPECT_TRUE(Q->ReadAsEmpty(F));
    ASSERT_EQ(Q->StoredValueFaults().size(), 1u);
    EXPECT_EQ(Q->StoredValueFaults()[0].Key, u"ID = 990");
    EXPECT_EQ(Q->StoredValueFaults()[0].Stored, C.Stored);
    EXPECT_EQ(Told, std::vector<String>{u"ID = 990"});
    Q->Last();
    EXPECT_EQ(Told.size(), 1u) << "told once";
    Q->Prior();
    EXPECT_FALSE(F->IsNull());
  }
  Conn->SetOnStoredValueFault(nullptr);
  Exec("UPDATE R SET QTY = 7 WHERE ID = 990");
}

// Columns without a declared type (or text width) take the field every row's values call for,
// the same whether the rows are read on demand or all at opening: the value that decides it
// sits far beyond the first block.
TEST_F(ADOQueryOnDemand, UndeclaredColumnsTakeTheFieldOfEveryRowsValues) {
  Exec("CREATE TABLE U (ID INTEGER PRIMARY KEY, BIG, MIX, WORDS, T TEXT, NONE, BAD TEXT);"
       "INSERT INTO U SELECT ID, ID, ID, ID, 'a', NULL, 'b' FROM R;"
       "UPDATE U SET BIG = 5000000000, MIX = 2.5, WORDS = 'семь',"
       " T = replace(printf('%.300c', '*'), '*', 'ж') || char(128512),"
       " BAD = CAST(x'ff41ff' AS TEXT) WHERE ID = 990;");
  const struct {
    const char* Name;
    TFieldType Type;
    int Size;
  } Fields[] = {
      {"BIG", ftLargeint, 0}, {"MIX", ftFloat, 0},   {"WORDS", ftWideString, 255},
      {"T", ftWideString, 302}, {"NONE", ftFloat, 0}, {"BAD", ftWideString, 255},
      {"Q2", ftInteger, 0},
  };
  struct TKindsBack {
    ~TKindsBack() { TADOQuery::SetKindsCounted(true); }
  } Back;
  std::vector<std::vector<String>> Walked;
  for (const bool Counted : {true, false}) {
    SCOPED_TRACE(Counted ? "rows read on demand" : "every row read at opening");
    TADOQuery::SetKindsCounted(Counted);
    auto Q = Open(u"SELECT *, ID * 2 AS Q2 FROM U ORDER BY ID");
    EXPECT_EQ(Q->RowsRead() < Rows, Counted);
    EXPECT_EQ(Q->RecordCount(), Rows);
    for (const auto& F : Fields) {
      SCOPED_TRACE(F.Name);
      TField* Field = Q->FieldByName(Utf8ToString(F.Name));
      EXPECT_EQ(Field->DataType(), F.Type);
      EXPECT_EQ(Field->Size(), F.Size);
    }
    Walked.emplace_back();
    for (Q->First(); !Q->Eof(); Q->Next())
      Walked.back().push_back(Q->FieldByName(u"T")->AsString() + Q->FieldByName(u"MIX")->AsString());
  }
  EXPECT_EQ(Walked[0], Walked[1]);
  // A persistent number field over the column holding text reads that text as Null, told.
  auto Q = std::make_unique<TADOQuery>(nullptr);
  Q->SetConnection(Conn.get());
  Q->SQL()->SetText(u"SELECT ID, WORDS FROM U");
  auto* Words = new TIntegerField(Q.get());
  Words->SetFieldName(u"WORDS");
  Words->SetDataSet(Q.get());
  auto* Key = new TIntegerField(Q.get());
  Key->SetFieldName(u"ID");
  Key->SetDataSet(Q.get());
  Q->Open();
  ASSERT_EQ(Q->StoredValueFaults().size(), 1u);
  EXPECT_EQ(Q->StoredValueFaults()[0].Key, u"ID = 990");
  ASSERT_TRUE(Q->Locate(u"ID", Variant(990), TLocateOptions()));
  EXPECT_TRUE(Words->IsNull());
}

// A short result takes room for its own rows; rows appended past it (through the first block's
// growth and into the next block) keep every value, the ones read and the ones posted.
TEST_F(ADOQueryOnDemand, RowsAppendedToAShortResultKeepTheirValues) {
  auto Q = Open(u"SELECT ID, NM FROM R WHERE ID <= 3 OR ID > 1000 ORDER BY ID");
  ASSERT_EQ(Q->RecordCount(), 3);
  std::vector<String> Expected{u"n919", u"n838", u"n757"};  // 'n' || (ID * 7919 % 1000)
  for (int I = 0; I < 300; ++I) {
    Q->Append();
    Expected.push_back(u"added " + IntToStr(I));
    Q->FieldByName(u"NM")->SetAsString(Expected.back());
    Q->Post();
  }
  std::vector<String> Names;
  for (Q->First(); !Q->Eof(); Q->Next()) Names.push_back(Q->FieldByName(u"NM")->AsString());
  EXPECT_EQ(Names, Expected);
  EXPECT_EQ(Walk(*Q), RawIds("SELECT ID FROM R WHERE ID <= 3 OR ID > 1000 ORDER BY ID"));
}

// Inside a transaction the count and the rows read later both see the transaction's own
// writes, before and after it ends. (Another connection sees none of them until the commit.)
TEST_F(ADOQueryOnDemand, CountAndRowsAgreeInsideATransaction) {
  TADOQuery Q(nullptr);
  Q.SetConnection(Conn.get());
  auto Open = [&](const char* Order) {
    Q.Close();
    Q.SQL()->SetText(u"SELECT * FROM R WHERE QTY <> 3 ORDER BY " + Utf8ToString(Order));
    Q.Open();
  };
  // Rows of QTY <> 3 among IDs 1..N (QTY = ID % 7).
  auto Expected = [](int N) { return N - (N + 4) / 7; };
  auto CountAndWalk = [&](const char* Order, int Rows, const char* Where) {
    SCOPED_TRACE(Where);
    if (Order) Open(Order);
    EXPECT_EQ(Q.RecordCount(), Rows);
    EXPECT_EQ(Walk(Q).size(), static_cast<size_t>(Rows));
    EXPECT_EQ(Q.RecordCount(), Rows);
  };
  Conn->Execute(u"INSERT INTO R SELECT ID + 1000, NM, QTY FROM R WHERE ID < 300");
  const int All = Expected(1000) + Expected(299);
  CountAndWalk("ID", All, "before");
  Conn->BeginTrans();
  Conn->Execute(u"DELETE FROM R WHERE ID > 1000");
  CountAndWalk("NM", Expected(1000), "deleted in the transaction");
  EXPECT_EQ(RawIds("SELECT ID FROM R WHERE QTY <> 3").size(), static_cast<size_t>(All));
  Open("ID");  // rows left unread across the next write
  ASSERT_LT(Q.RowsRead(), Q.RecordCount());
  Conn->Execute(u"DELETE FROM R WHERE ID > 900");
  CountAndWalk(nullptr, Expected(1000), "opened before the second delete");
  CountAndWalk("NM DESC", Expected(900), "after the second delete");
  Open("QTY");
  Q.Delete();
  CountAndWalk(nullptr, Expected(900) - 1, "its own delete");
  Open("ID DESC");
  Conn->RollbackTrans();
  CountAndWalk(nullptr, Expected(900) - 1, "opened before the rollback");
  CountAndWalk("NM", All, "after the rollback");
}

}  // namespace
