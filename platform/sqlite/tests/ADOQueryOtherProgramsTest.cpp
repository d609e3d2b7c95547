// Tests of a query while other programs change its file: rows read on demand hold no lock
// between reads, a table rebuilt under a query's columns, the fields of values read as bytes or
// as Nulls only; and a generator of other programs' changes judged by a plain SQL read.
#include "platform/sqlite/ADODB.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB_p.h"
#include "platform/sqlite/ADOQuery_p.h"
#include "platform/sqlite/StatementKinds_p.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/db/DataSource.h"
#include "platform/sqlite/tests/SqliteFileFixture.h"
#include "platform/sqlite/tests/StatementStarts.h"

namespace {

constexpr int FillRows = 1000;

const char* const Fill =
    "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 1000) "
    "INSERT INTO T SELECT I, I % 13, 'n' || I, I * 1.5 FROM N;";

class ADOQueryOtherPrograms : public SqliteFileFixture {
protected:
  void SetUp() override {
    MakeFile("vorenta_others",
             std::string("CREATE TABLE T (ID INTEGER PRIMARY KEY, QTY INTEGER, NM VARCHAR(20), "
                         "PRICE REAL);") + Fill);
  }
  std::unique_ptr<TADOQuery> Query(const String& Sql, TADOConnection* On = nullptr) {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(On ? On : Conn.get());
    Q->SQL()->SetText(Sql);
    return Q;
  }
  // Every row of Sql as "name=value" texts, column by column, as SQLite gives them.
  std::vector<std::vector<std::string>> RawRows(const std::string& Sql) {
    std::vector<std::vector<std::string>> Out;
    sqlite3_stmt* S = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(Raw, Sql.c_str(), -1, &S, nullptr), SQLITE_OK) << sqlite3_errmsg(Raw);
    while (sqlite3_step(S) == SQLITE_ROW) {
      std::vector<std::string> Row;
      for (int I = 0; I < sqlite3_column_count(S); ++I) {
        const auto* Text = sqlite3_column_text(S, I);
        std::string Value = Text ? reinterpret_cast<const char*>(Text) : "";
        if (sqlite3_column_type(S, I) == SQLITE_FLOAT)
          Value = StringToUtf8(FloatToStr(sqlite3_column_double(S, I)));
        Row.push_back(std::string(sqlite3_column_name(S, I)) + "=" + Value);
      }
      Out.push_back(std::move(Row));
    }
    sqlite3_finalize(S);
    return Out;
  }
  // Every row the query shows, its fields by name, from the first (its details not following
  // each row).
  static std::vector<std::vector<std::string>> Shown(TADOQuery& Q) {
    std::vector<std::vector<std::string>> Out;
    Q.DisableControls();
    for (Q.First(); !Q.Eof(); Q.Next()) {
      std::vector<std::string> Row;
      for (TField* F : *Q.Fields())
        Row.push_back(StringToUtf8(F->FieldName()) + "=" +
                      (F->DataType() == ftFloat && !F->IsNull() ? StringToUtf8(FloatToStr(F->AsFloat()))
                                                                : StringToUtf8(F->AsString())));
      Out.push_back(std::move(Row));
    }
    Q.EnableControls();
    return Out;
  }
  // Whether another connection can write the file now (it waits for no lock).
  int TryWrite(const std::string& Sql) {
    sqlite3* Other = nullptr;
    sqlite3_open(File.c_str(), &Other);
    const int Rc = sqlite3_exec(Other, Sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(Other);
    return Rc;
  }
};

// A query that has read its first rows holds no lock on the file while the rest wait: another
// program writes at once, and the rows then read are the file as it is, every one of them
// (those read before the change too), in rollback and WAL mode.
TEST_F(ADOQueryOtherPrograms, RowsLeftUnreadHoldNoLockAndComeAsTheFileIsNow) {
  for (const char* Mode : {"DELETE", "WAL"}) {
    SCOPED_TRACE(Mode);
    Exec(std::string("PRAGMA journal_mode=") + Mode);
    const struct {
      const char* Write;
      const char* Reach;  // how the rest is read
    } Cases[] = {
        {"UPDATE T SET QTY = QTY + 100 WHERE ID % 3 = 0", "Last"},
        {"DELETE FROM T WHERE ID % 2 = 0", "Walk"},
        {"DELETE FROM T WHERE ID > 10", "Walk"},  // fewer rows than were read
        {"INSERT INTO T SELECT ID + 1000, 1, 'x', 2.5 FROM T WHERE ID < 50", "Locate"},
        {"UPDATE T SET NM = 'z' || NM WHERE ID < 5", "Walk"},
    };
    for (const auto& C : Cases) {
      SCOPED_TRACE(C.Write);
      Exec("DELETE FROM T;");
      Exec(Fill);
      auto Q = Query(u"SELECT * FROM T ORDER BY ID");
      Q->Open();
      ASSERT_LT(Q->RowsRead(), FillRows);
      EXPECT_EQ(TryWrite(std::string("PRAGMA busy_timeout=0;") + C.Write), SQLITE_OK);
      if (std::string(C.Reach) == "Last") Q->Last();
      if (std::string(C.Reach) == "Locate") Q->Locate(u"ID", Variant(1003), {});
      if (std::string(C.Reach) == "Walk")
        while (!Q->Eof()) Q->Next();
      EXPECT_EQ(Shown(*Q), RawRows("SELECT * FROM T ORDER BY ID"));
      EXPECT_EQ(Q->RecordCount(), static_cast<int>(RawRows("SELECT ID FROM T").size()));
    }
  }
}

// Scrolled step by step, a query reads on in chunks and holds no lock after any step: another
// program takes the file at once after each. The rows equal a plain read, chunks or the rest at
// once, and so after another program's write between steps. A statement that sorts (the run
// sorts every row anew) reads the rest at once; one in the table's order reads on in chunks.
TEST_F(ADOQueryOtherPrograms, ScrollStepsHoldNoLockAndShowWhatAWholeReadShows) {
  const struct {
    const char* Sql;
    bool Sorts;
  } Statements[] = {
      {"SELECT * FROM T ORDER BY ID", false},
      {"SELECT * FROM T WHERE QTY <> 3", false},
      {"SELECT * FROM T ORDER BY NM DESC, ID", true},
      {"SELECT QTY, count(*) AS N, sum(PRICE) AS S, min(ID) AS ID FROM T GROUP BY QTY, ID % 100", true},
  };
  const int Steps[] = {1, 254, 1, 37, 300, 2, 600};  // the second ends on the first block's last row
  for (const char* Mode : {"DELETE", "WAL"})
    for (const auto& St : Statements)
      for (const bool Written : {false, true}) {
        SCOPED_TRACE(std::string(Mode) + " " + St.Sql + (Written ? ", written between" : ""));
        Exec(std::string("PRAGMA journal_mode=") + Mode);
        Exec("DELETE FROM T;");
        Exec(Fill);
        std::vector<std::vector<std::vector<std::string>>> Results;
        for (const bool Chunks : {true, false}) {
          TADOQuery::SetResumeByChunks(Chunks);
          auto Q = Query(Utf8ToString(St.Sql));
          Q->Open();
          int RecNo = 1;
          for (size_t I = 0; I < std::size(Steps) && !Q->Eof(); ++I) {
            const int Read = Q->RowsRead();
            Q->MoveBy(Steps[I]);
            RecNo = std::min(RecNo + Steps[I], Q->RecordCount());
            EXPECT_EQ(Q->RecNo(), RecNo) << "step " << I;
            // The first read past the first block: the rest, or a chunk as large as it.
            if (Read < RecNo && Read == 256 && !Written) {
              EXPECT_EQ(Q->RowsRead(), Chunks && !St.Sorts ? 512 : Q->RecordCount()) << "step " << I;
            }
            EXPECT_EQ(TryWrite("PRAGMA busy_timeout=0; BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK)
                << "step " << I;
            if (Written && I == 1) {  // the first block read, the rest waiting
              EXPECT_EQ(TryWrite("PRAGMA busy_timeout=0; UPDATE T SET NM = NM || 'w', QTY = QTY + 1 "
                                 "WHERE ID % 7 = 0; DELETE FROM T WHERE ID % 50 = 3"),
                        SQLITE_OK);
            }
          }
          Results.push_back(Shown(*Q));
          EXPECT_EQ(TryWrite("PRAGMA busy_timeout=0; BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
          if (Written) {
            Exec("DELETE FROM T;");
            Exec(Fill);
          }
        }
        TADOQuery::SetResumeByChunks(true);
        if (Written) {  // both runs saw the same write: the file as it is after it
          Exec("UPDATE T SET NM = NM || 'w', QTY = QTY + 1 WHERE ID % 7 = 0; "
               "DELETE FROM T WHERE ID % 50 = 3");
        }
        EXPECT_EQ(Results[0], RawRows(St.Sql));
        EXPECT_EQ(Results[1], Results[0]);
      }
}

// The details following a master move read the file in one read transaction: what another
// program commits between two of them (WAL lets it) shows in none of them until the next move,
// so the figures of one move agree with its lines; after each move another program takes the
// file at once, and every detail equals a plain read. The same with the held read off, but for
// the agreement.
TEST_F(ADOQueryOtherPrograms, DetailsOfAMoveReadOneStateOfTheFileAndHoldNoLockAfter) {
  for (const char* Mode : {"DELETE", "WAL"})
    for (const bool Held : {true, false}) {
      SCOPED_TRACE(std::string(Mode) + (Held ? " held" : " each its own"));
      Exec(std::string("PRAGMA journal_mode=") + Mode);
      Exec("DELETE FROM T;");
      Exec(Fill);
      SqliteImpl::SetMoveReads(Held);
      auto Master = Query(u"SELECT * FROM T WHERE ID <= 40 ORDER BY ID");
      TDataSource Source(nullptr);
      Source.SetDataSet(Master.get());
      auto Lines = Query(u"SELECT ID, PRICE FROM T WHERE QTY = :QTY ORDER BY ID");
      auto Sums = Query(u"SELECT count(*) AS N, sum(PRICE) AS S FROM T WHERE QTY = :QTY");
      Lines->SetDataSource(&Source);
      Sums->SetDataSource(&Source);
      // Between the two details' runs another program raises the prices of the lines shown,
      // and then the program writes a line's name itself: its write, after another program's
      // commit, lands.
      TDataSource LinesSource(nullptr);
      LinesSource.SetDataSet(Lines.get());
      int Meddle = 0;  // 1: another program writes; 2: and then the program itself
      int Named = 0;
      LinesSource.SetOnDataChange([&](TObject*, TField*) {
        if (!Meddle || !Lines->Active() || Lines->IsEmpty()) return;
        const int Kind = std::exchange(Meddle, 0);
        Exec("UPDATE T SET PRICE = PRICE + 1 WHERE QTY = " +
             StringToUtf8(Master->FieldByName(u"QTY")->AsString()));
        if (Kind < 2) return;
        Named = Lines->FieldByName(u"ID")->AsInteger();
        Conn->Execute(u"UPDATE T SET NM = 'named' WHERE ID = " + IntToStr(Named));
      });
      Master->Open();
      Lines->Open();
      Sums->Open();
      const bool Wal = std::string(Mode) == "WAL";
      for (int Move = 0; Move < 12; ++Move) {
        SCOPED_TRACE("move " + std::to_string(Move));
        const int Kind = Wal && Move % 3 == 1 ? 1 + Move % 2 : 0;
        Meddle = Kind;
        if (Move % 4 == 3)
          Master->MoveBy(5);
        else
          Master->Next();
        Meddle = 0;
        if (Named) {
          EXPECT_EQ(RawRows("SELECT NM FROM T WHERE ID = " + std::to_string(Named)),
                    (std::vector<std::vector<std::string>>{{"NM=named"}}));
          Named = 0;
        }
        EXPECT_EQ(TryWrite("PRAGMA busy_timeout=0; BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
        double LinesSum = 0;
        for (Lines->First(); !Lines->Eof(); Lines->Next())
          LinesSum += Lines->FieldByName(u"PRICE")->AsFloat();
        const int LineCount = Lines->RecordCount();
        if (Kind == 0 || (Held && Kind == 1)) {
          EXPECT_EQ(Sums->FieldByName(u"N")->AsInteger(), LineCount);
          EXPECT_DOUBLE_EQ(Sums->FieldByName(u"S")->AsFloat(), LinesSum);
        }
        Lines->Requery();
        Sums->Requery();
        const std::string Qty = StringToUtf8(Master->FieldByName(u"QTY")->AsString());
        std::vector<std::vector<std::string>> Shown;
        for (Lines->First(); !Lines->Eof(); Lines->Next())
          Shown.push_back({"ID=" + StringToUtf8(Lines->FieldByName(u"ID")->AsString()),
                           "PRICE=" + StringToUtf8(FloatToStr(Lines->FieldByName(u"PRICE")->AsFloat()))});
        EXPECT_EQ(Shown, RawRows("SELECT ID, PRICE FROM T WHERE QTY = " + Qty + " ORDER BY ID"));
        EXPECT_EQ(RawRows("SELECT sum(PRICE) AS S FROM T WHERE QTY = " + Qty)[0][0],
                  "S=" + StringToUtf8(FloatToStr(Sums->FieldByName(u"S")->AsFloat())));
      }
      LinesSource.SetOnDataChange(nullptr);
    }
  SqliteImpl::SetMoveReads(true);
}

// A table rebuilt by another program (columns in another order, one dropped, one added): the
// query read again puts every column into the field of its name; a persistent field whose
// column is gone refuses once, naming the table and the column, and shows no row.
TEST_F(ADOQueryOtherPrograms, ARebuiltTableReachesFieldsByName) {
  const char* Rebuild =
      "CREATE TABLE T2 (NM VARCHAR(20), ID INTEGER PRIMARY KEY, PRICE REAL, EXTRA TEXT);"
      "INSERT INTO T2 SELECT NM, ID, PRICE, 'e' FROM T; DROP TABLE T; ALTER TABLE T2 RENAME TO T;";
  for (const char* Again : {"Reopen", "Refresh", "Requery"}) {
    SCOPED_TRACE(Again);
    Exec("DROP TABLE IF EXISTS T; CREATE TABLE T (ID INTEGER PRIMARY KEY, QTY INTEGER, "
         "NM VARCHAR(20), PRICE REAL);");
    Exec(Fill);
    auto Q = Query(u"SELECT * FROM T WHERE ID < 5 ORDER BY ID");
    Q->Open();
    Exec(Rebuild);
    auto ReadAgain = [&] {
      if (std::string(Again) == "Reopen") {
        Q->Close();
        Q->Open();
      } else if (std::string(Again) == "Refresh") {
        Q->Refresh();
      } else {
        Q->Requery();
      }
    };
    ReadAgain();
    EXPECT_EQ(Shown(*Q), RawRows("SELECT * FROM T WHERE ID < 5 ORDER BY ID"));
  }

  // Persistent fields: bound by name; the one whose column is gone refuses.
  for (bool Open : {false, true}) {
    SCOPED_TRACE(Open ? "read again while open" : "opened again");
    Exec("DROP TABLE IF EXISTS T; CREATE TABLE T (ID INTEGER PRIMARY KEY, QTY INTEGER, "
         "NM VARCHAR(20), PRICE REAL);");
    Exec(Fill);
    auto Q = Query(u"SELECT * FROM T ORDER BY ID");
    TField* Price = new TFloatField(Q.get());
    Price->SetFieldName(u"PRICE");
    Price->SetDataSet(Q.get());
    TField* Qty = new TIntegerField(Q.get());
    Qty->SetFieldName(u"QTY");
    Qty->SetDataSet(Q.get());
    Q->Open();
    Exec(Rebuild);
    String Refusal;
    try {
      if (Open) {
        Q->Refresh();
      } else {
        Q->Close();
        Q->Open();
      }
    } catch (const EDatabaseError& E) {
      Refusal = E.Message();
    }
    EXPECT_EQ(Refusal, u"Таблица T изменена другой программой: в ней нет поля QTY, данные не показаны");
    if (Q->Active()) {
      EXPECT_TRUE(Q->IsEmpty() || Qty->IsNull());
      if (!Q->IsEmpty()) {
        EXPECT_EQ(Price->AsFloat(), 1.5);
      }
    }
  }
}

// Another program changes the columns of the table a query reads on demand while it reads on
// (a column added, the table rebuilt, a view redefined, one of computed columns named by the
// view): as the read starts again, or after another write made it read every row afresh,
// between that run's reset and its first step.
// The rows read stay, the change is told once naming the table (a write of the program's own
// that finishes the read first, another query's post or this one's delete, goes through, and
// the change is told as the query reads on), the reading ends there, and opened again the
// query shows the table as it is.
TEST_F(ADOQueryOtherPrograms, ColumnsChangedAsTheReadGoesOnKeepTheRowsRead) {
  const struct {
    const char* Name;
    const char* Source;  // what the query reads
    const char* Change;
    const char* Told;    // the table the refusal names
  } Changes[] = {
      {"column added", "T", "ALTER TABLE T ADD COLUMN EXTRA TEXT", "T"},
      {"table rebuilt", "T",
       "DROP VIEW V; DROP VIEW w; CREATE TABLE T2 (NM VARCHAR(20), ID INTEGER PRIMARY KEY, PRICE REAL);"
       "INSERT INTO T2 SELECT NM, ID, PRICE FROM T; DROP TABLE T; ALTER TABLE T2 RENAME TO T",
       "T"},
      {"view redefined", "V", "DROP VIEW V; CREATE VIEW V AS SELECT ID, QTY, NM, PRICE FROM T", "T"},
      {"view of computed columns redefined", "\"w\"",
       "DROP VIEW w; CREATE VIEW w AS SELECT ID + 0 AS ID, NM || '' AS NM, QTY + 0 AS QTY FROM T", "w"},
  };
  const char* const Reaches[] = {"Walk", "Last", "Locate", "Filter", "Own write", "Its own delete",
                                 "Own write, opened again"};
  for (const auto& C : Changes)
    for (const char* Reach : Reaches)
      for (int Start : {1, 2}) {  // the run resumed, or the one reading every row afresh
        const bool ItsDelete = std::string(Reach) == "Its own delete";
        const bool Again = std::string(Reach) == "Own write, opened again";
        // A view's rows are not written; a reopen after a write is one case whatever the change.
        if ((ItsDelete || Again) && std::string(C.Source) != "T") continue;
        SCOPED_TRACE(std::string(C.Name) + ", " + Reach + ", at run " + std::to_string(Start));
        Exec("DROP VIEW IF EXISTS V; DROP VIEW IF EXISTS w; DROP TABLE IF EXISTS T; CREATE TABLE T "
             "(ID INTEGER PRIMARY KEY, QTY INTEGER, NM VARCHAR(20), PRICE REAL); CREATE VIEW V AS "
             "SELECT ID, NM, PRICE FROM T; CREATE VIEW w AS SELECT ID + 0 AS ID, NM || '' AS NM FROM T;");
        Exec(Fill);
        TStatementStarts Starts(*Conn);
        ASSERT_TRUE(Starts.Watching());
        const std::string Sql = std::string("SELECT * FROM ") + C.Source + " ORDER BY ID";
        auto Q = Query(Utf8ToString(Sql));
        Q->Open();
        const int Read = Q->RowsRead();
        ASSERT_LT(Read, FillRows);
        auto ReadRows = RawRows(Sql + " LIMIT " + std::to_string(Read));
        // Another write first: the read goes on with every row afresh.
        EXPECT_EQ(TryWrite("INSERT INTO T (QTY, NM, PRICE) VALUES (1, 'x', 2.5)"), SQLITE_OK);
        Starts.At(Sql, Start, [&] { EXPECT_EQ(TryWrite(C.Change), SQLITE_OK); });
        std::vector<String> Told;
        auto Tell = [&Told](const std::function<void()>& Action) {
          try {
            Action();
          } catch (const EDatabaseError& E) {
            Told.push_back(E.Message());
          }
        };
        if (std::string(Reach) == "Own write" || Again) {
          auto Writer = Query(u"SELECT * FROM T WHERE ID = 3");
          Writer->Open();
          Writer->Edit();
          Writer->FieldByName(u"NM")->SetAsString(u"own");
          Tell([&] { Writer->Post(); });
          EXPECT_EQ(Told, std::vector<String>{});
          EXPECT_EQ(Writer->State(), dsBrowse);
          EXPECT_EQ(RawRows("SELECT NM FROM T WHERE ID = 3"),
                    (std::vector<std::vector<std::string>>{{"NM=own"}}));
        }
        if (ItsDelete) {  // the last row read
          int AfterDeletes = 0;
          Q->SetAfterDelete([&AfterDeletes](TDataSet*) { ++AfterDeletes; });
          Q->MoveBy(Read - 1);
          const std::string Id = StringToUtf8(Q->FieldByName(u"ID")->AsString());
          Tell([&] { Q->Delete(); });
          EXPECT_EQ(Told, std::vector<String>{});
          EXPECT_EQ(AfterDeletes, 1);
          EXPECT_TRUE(RawRows("SELECT 1 FROM T WHERE ID = " + Id).empty());
          ReadRows.pop_back();
        }
        if (Again) {  // read afresh: the change met before is nothing to tell
          EXPECT_TRUE(Starts.Ran());
          Q->Close();
          Q->Open();
          Tell([&] {
            while (!Q->Eof()) Q->Next();
          });
          EXPECT_EQ(Told, std::vector<String>{});
          EXPECT_EQ(Q->RecordCount(), static_cast<int>(RawRows(Sql).size()));
          if (::testing::Test::HasFailure()) return;
          continue;
        }
        for (int Pass = 0; Pass < 2; ++Pass) {  // told once: the second pass reads nothing more
          if (std::string(Reach) == "Last") Tell([&] { Q->Last(); });
          if (std::string(Reach) == "Locate") Tell([&] { Q->Locate(u"ID", Variant(FillRows), {}); });
          if (std::string(Reach) == "Filter")
            Tell([&] {
              Q->SetFilter(u"ID <> 2");
              Q->SetFilteredValue(true);
            });
          if (std::string(Reach) == "Walk" || std::string(Reach) == "Own write" || ItsDelete)
            Tell([&] {
              while (!Q->Eof()) Q->Next();
            });
        }
        EXPECT_TRUE(Starts.Ran());
        EXPECT_EQ(Told, std::vector<String>{SqliteImpl::ChangedWhileReadText(C.Told)});
        if (std::string(Reach) == "Filter") {  // the rows read, filtered
          auto Kept = ReadRows;
          Kept.erase(Kept.begin() + 1);
          EXPECT_EQ(Shown(*Q), Kept);
          Q->SetFilteredValue(false);
        }
        EXPECT_EQ(Q->RecordCount(), static_cast<int>(ReadRows.size()));
        EXPECT_EQ(Shown(*Q), ReadRows);
        Q->Close();
        Q->Open();
        EXPECT_EQ(Shown(*Q), RawRows(Sql));
        if (::testing::Test::HasFailure()) return;
      }

  // The name told is the table's or view's as the query writes it, whatever its schema, quotes
  // or alias.
  const struct {
    const char* From;
    const char* Told;
  } Names[] = {
      {"w", "w"},           {"W", "W"},           {"main.w", "w"},        {"\"main\".\"w\"", "w"},
      {"[main].[w]", "w"},  {"`main`.`w`", "w"},  {"main.w AS x", "w"},   {"\"w\" x", "w"},
      {"main . [w] x", "w"},
  };
  for (const auto& N : Names) {
    SCOPED_TRACE(N.From);
    Exec("DROP VIEW IF EXISTS w; DELETE FROM T;"
         "CREATE VIEW w AS SELECT ID + 0 AS ID, NM || '' AS NM FROM T;");
    Exec(Fill);
    auto Q = Query(Utf8ToString(std::string("SELECT * FROM ") + N.From + " ORDER BY ID"));
    Q->Open();
    ASSERT_LT(Q->RowsRead(), FillRows);
    Exec("DROP VIEW w; CREATE VIEW w AS SELECT ID + 0 AS ID, NM || '' AS NM, QTY + 0 AS QTY FROM T");
    String Told;
    try {
      while (!Q->Eof()) Q->Next();
    } catch (const EDatabaseError& E) {
      Told = E.Message();
    }
    EXPECT_EQ(Told, SqliteImpl::ChangedWhileReadText(N.Told));
  }
}

// The table dropped by another program as the read goes on (the run resumed, or the one reading
// every row afresh after another write): the failure is told once, the rows read stay.
TEST_F(ADOQueryOtherPrograms, ATableDroppedAsTheReadGoesOnKeepsTheRowsRead) {
  for (const char* Reach : {"Walk", "Last"})
    for (int Start : {1, 2}) {
      SCOPED_TRACE(std::string(Reach) + ", at run " + std::to_string(Start));
      Exec("DROP TABLE IF EXISTS T; CREATE TABLE T (ID INTEGER PRIMARY KEY, QTY INTEGER, "
           "NM VARCHAR(20), PRICE REAL);");
      Exec(Fill);
      TStatementStarts Starts(*Conn);
      const std::string Sql = "SELECT * FROM T ORDER BY ID";
      auto Q = Query(Utf8ToString(Sql));
      Q->Open();
      const int Read = Q->RowsRead();
      const auto ReadRows = RawRows(Sql + " LIMIT " + std::to_string(Read));
      EXPECT_EQ(TryWrite("UPDATE T SET QTY = 0 WHERE ID = 1"), SQLITE_OK);
      Starts.At(Sql, Start, [&] { EXPECT_EQ(TryWrite("DROP TABLE T"), SQLITE_OK); });
      int Told = 0;
      for (int Pass = 0; Pass < 2; ++Pass) {
        try {
          if (std::string(Reach) == "Last") Q->Last();
          while (!Q->Eof()) Q->Next();
        } catch (const EDatabaseError&) {
          ++Told;
        }
      }
      EXPECT_TRUE(Starts.Ran());
      EXPECT_EQ(Told, 1);
      EXPECT_EQ(Q->RecordCount(), Read);
      EXPECT_EQ(Shown(*Q), ReadRows);
    }
}

// A column whose values are bytes takes a blob field (read without an error); bytes among
// numbers are read as Null and told; a column that held only Nulls (a Null parameter's first
// run) takes its field again from a later run's values.
TEST_F(ADOQueryOtherPrograms, FieldsFollowWhatTheColumnHolds) {
  for (bool Kinds : {true, false}) {
    SCOPED_TRACE(Kinds ? "statement kinds" : "row kinds");
    SqliteImpl::SetStatementKinds(Kinds);
    {
      auto Q = Query(u"SELECT x'00ff' AS B");
      Q->Open();
      EXPECT_EQ(Q->FieldByName(u"B")->DataType(), ftBlob);
      EXPECT_EQ(Q->FieldByName(u"B")->AsString().size(), 2u);
    }
    Exec("CREATE TABLE IF NOT EXISTS M (ID INTEGER PRIMARY KEY, V);"
         "DELETE FROM M; INSERT INTO M VALUES (1, 2.5), (2, x'00ff'), (3, 4);");
    std::vector<TStoredValueFault> Told;
    Conn->SetOnStoredValueFault([&Told](TComponent*, const TStoredValueFault& F) { Told.push_back(F); });
    {
      auto Q = Query(u"SELECT ID, V FROM M ORDER BY ID");
      Q->Open();
      TField* V = Q->FieldByName(u"V");
      EXPECT_EQ(V->DataType(), ftFloat);
      std::vector<String> Values;
      for (Q->First(); !Q->Eof(); Q->Next()) Values.push_back(V->IsNull() ? u"-" : V->AsString());
      EXPECT_EQ(Values, (std::vector<String>{FloatToStr(2.5), u"-", u"4"}));
      ASSERT_EQ(Told.size(), 1u);
      EXPECT_EQ(Told[0].Stored, TStoredValueKind::Blob);
      EXPECT_EQ(Told[0].Key, u"ID = 2");
    }
    Conn->SetOnStoredValueFault(nullptr);
    {
      auto Q = Query(u"SELECT :P AS V, 1 AS K");
      Q->Parameters()->ParamByName(u"P")->SetValue(Variant::MakeNull());
      Q->Open();
      EXPECT_TRUE(Q->FieldByName(u"V")->IsNull());
      Q->Parameters()->ParamByName(u"P")->SetValue(Variant(String(u"abc")));
      Q->Requery();
      EXPECT_EQ(Q->FieldByName(u"V")->AsString(), u"abc");
      EXPECT_TRUE(Q->StoredValueFaults().empty());
    }
  }
  SqliteImpl::SetStatementKinds(true);
}

// A WAL file: another connection's checkpoint rewrites the file's pages while the connection
// keeps its lock on it, so a run read ahead before must not give them: a detail following its
// master reads every change as another writer checkpoints it.
TEST_F(ADOQueryOtherPrograms, ReadAheadGivesNoPageACheckpointRewrote) {
  Conn->Close();
  Exec("PRAGMA journal_mode=WAL");
  SqliteImpl::SetReadAhead(true);
  Conn->Open();
  auto Master = Query(u"SELECT ID, QTY FROM T WHERE ID <= 3 ORDER BY ID");
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  auto Detail = Query(u"SELECT ID, NM FROM T WHERE QTY = :QTY ORDER BY ID");
  Detail->SetDataSource(&Source);
  Master->Open();
  Detail->Open();
  for (int Round = 0; Round < 4; ++Round) {
    SCOPED_TRACE(Round);
    Exec("UPDATE T SET NM = NM || 'w'; PRAGMA wal_checkpoint(TRUNCATE);");
    Master->Next();
    if (Master->Eof()) Master->First();
    std::vector<std::vector<std::string>> Rows;
    for (Detail->First(); !Detail->Eof(); Detail->Next())
      Rows.push_back({"ID=" + StringToUtf8(Detail->FieldByName(u"ID")->AsString()),
                      "NM=" + StringToUtf8(Detail->FieldByName(u"NM")->AsString())});
    EXPECT_EQ(Rows, RawRows("SELECT ID, NM FROM T WHERE QTY = " +
                            StringToUtf8(Master->FieldByName(u"QTY")->AsString()) + " ORDER BY ID"));
  }
}

// Other programs change the file while the program holds rows of it (a master read on demand,
// a detail following it): rows updated, inserted, deleted, the table rebuilt with its columns
// in another order, one dropped or added, a second copy of the program writing, the first
// writing; in rollback and WAL mode (the writer checkpointing), with the read-ahead and the
// statement's kinds on and off. Oracle: once read again (Refresh, Close/Open, Last, a master
// move), the rows shown equal a plain SQL read; every write of either copy is in the file.
TEST_F(ADOQueryOtherPrograms, GeneratedChangesShowAsAPlainReadAndEveryWriteLands) {
  const TGeneratorRun Run = GeneratorRun("OTHER_PROGRAMS", 12);
  std::mt19937 R(Run.Seed);
  auto Draw = [&R](int N) { return static_cast<int>(R() % static_cast<unsigned>(N)); };
  auto Second = std::make_unique<TADOConnection>(nullptr);
  Second->SetConnectionString(u"Data Source=" + Utf8ToString(File));
  for (int Case = 0; Case < Run.Cases; ++Case) {
    const bool Wal = Draw(2), Ahead = Draw(2), Kinds = Draw(2), Chunks = Draw(2), Held = Draw(2);
    SCOPED_TRACE("case " + std::to_string(Case) + (Wal ? " WAL" : " rollback") +
                 (Ahead ? " read-ahead" : "") + (Kinds ? " kinds" : "") +
                 (Chunks ? " chunks" : "") + (Held ? " move read held" : ""));
    TADOQuery::SetResumeByChunks(Chunks);
    SqliteImpl::SetMoveReads(Held);
    Conn->Close();
    Second->Close();
    Exec(std::string("PRAGMA journal_mode=") + (Wal ? "WAL" : "DELETE"));
    Exec("DROP TABLE IF EXISTS T; CREATE TABLE T (ID INTEGER PRIMARY KEY, QTY INTEGER, "
         "NM VARCHAR(20), PRICE REAL);");
    Exec(Fill);
    SqliteImpl::SetReadAhead(Ahead);
    SqliteImpl::SetStatementKinds(Kinds);
    TStatementStarts Starts(*Conn);
    ASSERT_TRUE(Starts.Watching());
    Second->Open();
    const std::string MasterSql = "SELECT * FROM T ORDER BY ID";
    auto Master = Query(Utf8ToString(MasterSql));
    TDataSource Source(nullptr);
    Source.SetDataSet(Master.get());
    auto Detail = Query(u"SELECT ID, QTY FROM T WHERE QTY = :QTY ORDER BY ID");
    Detail->SetDataSource(&Source);
    Master->Open();
    Detail->Open();
    // The table rebuilt: its other columns in another order, PRICE dropped or EXTRA added.
    auto Rebuild = [&] {
      std::vector<std::string> Cols{"QTY INTEGER", "NM VARCHAR(20)"};
      const bool HasPrice = !RawRows("SELECT 1 FROM pragma_table_info('T') WHERE name = 'PRICE'").empty();
      if (HasPrice && Draw(2)) Cols.push_back("PRICE REAL");
      if (Draw(2)) Cols.push_back("EXTRA TEXT");
      std::shuffle(Cols.begin(), Cols.end(), R);
      Cols.insert(Cols.begin() + Draw(static_cast<int>(Cols.size()) + 1), "ID INTEGER PRIMARY KEY");
      std::string Create = "CREATE TABLE T2 (", Names, From;
      for (const std::string& C : Cols) {
        const std::string Name = C.substr(0, C.find(' '));
        Create += (Names.empty() ? "" : ", ") + C;
        Names += (Names.empty() ? "" : ", ") + Name;
        From += std::string(From.empty() ? "" : ", ") +
                (Name == "EXTRA" ? "'e' || ID" : Name == "PRICE" && !HasPrice ? "0.5" : Name);
      }
      return Create + "); INSERT INTO T2 (" + Names + ") SELECT " + From +
             " FROM T; DROP TABLE T; ALTER TABLE T2 RENAME TO T";
    };
    int Written = 0;
    for (int Step = 0; Step < 6; ++Step) {
      std::string Change;
      bool Armed = false;
      switch (Draw(7)) {
        case 0:
          Change = "UPDATE T SET QTY = QTY + " + std::to_string(1 + Draw(5)) + ", NM = NM || 'u' "
                   "WHERE ID % " + std::to_string(2 + Draw(9)) + " = 0";
          break;
        case 1:
          Change = "INSERT INTO T (QTY, NM) SELECT QTY, 'i' || ID FROM T WHERE ID % 17 = " +
                   std::to_string(Draw(17));
          break;
        case 2: Change = "DELETE FROM T WHERE ID % 11 = " + std::to_string(Draw(11)); break;
        case 3: Change = Rebuild(); break;
        case 6: {
          // Another write, then the table rebuilt as a run of the master's statement starts
          // (the next: it reads on or again; the one after: it reads every row afresh).
          Change = "UPDATE T SET QTY = QTY + 1 WHERE ID % 7 = 0";
          Starts.At(MasterSql, 1 + Draw(2), [this, Sql = Rebuild()] { Exec(Sql); });
          Armed = true;
          break;
        }
        case 4: {  // the second copy writes while the first holds its rows
          auto Other = Query(u"SELECT * FROM T WHERE ID % 5 = 0 ORDER BY ID", Second.get());
          Other->Open();
          if (Other->IsEmpty()) break;
          Other->MoveBy(Draw(std::max(1, Other->RecordCount())));
          const String Name = u"s" + IntToStr(++Written);
          const int Id = Other->FieldByName(u"ID")->AsInteger();
          Other->Edit();
          Other->FieldByName(u"NM")->SetAsString(Name);
          Other->Post();
          Change = "-- the second copy wrote";
          EXPECT_EQ(RawRows("SELECT NM FROM T WHERE ID = " + std::to_string(Id)),
                    (std::vector<std::vector<std::string>>{{"NM=" + StringToUtf8(Name)}}));
          break;
        }
        default: {  // the first copy writes the row it shows
          if (Master->IsEmpty() || !Master->FindField(u"NM") || Master->FieldByName(u"NM")->FieldNo() <= 0)
            break;
          const String Name = u"f" + IntToStr(++Written);
          const int Id = Master->FieldByName(u"ID")->AsInteger();
          try {
            Master->Edit();
            Master->FieldByName(u"NM")->SetAsString(Name);
            Master->Post();
          } catch (const EDatabaseError&) {
            Master->Cancel();  // refused (the row gone): nothing written
            break;
          }
          EXPECT_EQ(RawRows("SELECT NM FROM T WHERE ID = " + std::to_string(Id)),
                    (std::vector<std::vector<std::string>>{{"NM=" + StringToUtf8(Name)}}));
          break;
        }
      }
      SCOPED_TRACE(Change);
      if (!Change.empty()) {
        Exec(Change);
        if (Wal) Exec("PRAGMA wal_checkpoint(TRUNCATE)");
      }
      // Read again; a master move re-runs the detail.
      const bool Whole = Master->RowsRead() == Master->RecordCount();
      const int DetailRuns = Detail->ExecutionCount();
      const int Again = Draw(4);
      SCOPED_TRACE("read again " + std::to_string(Again) + (Whole ? ", every row read" : ""));
      // Only a table rebuilt under rows still unread is refused, so; opened again, it shows them.
      auto ReadOn = [&Master](const std::function<void()>& Action) {
        try {
          Action();
        } catch (const EDatabaseError& E) {
          EXPECT_EQ(E.Message(), SqliteImpl::ChangedWhileReadText("T"));
          Master->Close();
          Master->Open();
        }
      };
      ReadOn([&] {
        switch (Again) {
          case 0: Master->Refresh(); break;
          case 1: Master->Close(); Master->Open(); break;
          case 2: Master->Last(); break;
          default: Master->MoveBy(1 + Draw(400)); break;
        }
      });
      if (Master->Active() && Detail->Active() && !Master->IsEmpty()) {
        // A master move to a row of the same QTY runs the detail again for nothing: read again.
        if (Detail->ExecutionCount() == DetailRuns) Detail->Requery();
        const std::string Qty = StringToUtf8(Master->FieldByName(u"QTY")->AsString());
        std::vector<std::vector<std::string>> DetailRows;
        for (Detail->First(); !Detail->Eof(); Detail->Next())
          DetailRows.push_back({"ID=" + StringToUtf8(Detail->FieldByName(u"ID")->AsString()),
                                "QTY=" + StringToUtf8(Detail->FieldByName(u"QTY")->AsString())});
        EXPECT_EQ(DetailRows, RawRows("SELECT ID, QTY FROM T WHERE QTY = " + Qty + " ORDER BY ID"));
      }
      // Not met by a read (every row was read): the rebuild is made now.
      if (Armed && !Starts.Ran()) {
        Starts.At("", 0, nullptr);
        Exec(Rebuild());
        ReadOn([&Master] { Master->Refresh(); });
      }
      // Rows read on demand come as the file is when the rest is read; a master that had read
      // every row shows them as read until it reads them again.
      if (Whole && !Change.empty()) Master->Refresh();
      ReadOn([&Master] { Master->Last(); });
      EXPECT_EQ(Shown(*Master), RawRows("SELECT * FROM T ORDER BY ID"));
      if (::testing::Test::HasFailure()) return;
    }
  }
  SqliteImpl::SetReadAhead(true);
  SqliteImpl::SetStatementKinds(true);
  TADOQuery::SetResumeByChunks(true);
  SqliteImpl::SetMoveReads(true);
}

}  // namespace
