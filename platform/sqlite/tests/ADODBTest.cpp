// Tests of the connection, command and query on a temporary database file.
#include "platform/sqlite/ADODB.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>

#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/tests/FullDiskVfs.h"

namespace {

namespace fs = std::filesystem;

const char* const Schema = R"(
CREATE TABLE DS_COLOR (ID INTEGER PRIMARY KEY AUTOINCREMENT, NM TEXT, AM REAL, IND INTEGER,
  PRICE1 REAL);
CREATE TABLE DS_COLOR_REC (RID INTEGER PRIMARY KEY AUTOINCREMENT, COLOR_ID INTEGER, AM REAL,
  IS_BASE1 INTEGER NOT NULL DEFAULT 0 CHECK (IS_BASE1 IN (0,1)));
CREATE TABLE DR_ORD (ID INTEGER PRIMARY KEY AUTOINCREMENT, NUM INTEGER, DT DATETIME);
CREATE TABLE DS_COLOR_COST (COLOR_ID INTEGER, PRICE1 REAL);
INSERT INTO DS_COLOR (NM, AM, IND, PRICE1) VALUES
  ('Белый', 100, 1, 154.5), ('Ёлка', 100, 1, 10), ('Арбуз', 99.5, 2, NULL), ('елка', 100, 1, 1);
INSERT INTO DS_COLOR_REC (COLOR_ID, AM) VALUES (1, 60), (1, 40), (2, 100), (3, 99.5);
)";

class ADODB : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("vorenta_adodb_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir / "DATA");
    sqlite3* Db = nullptr;
    ASSERT_EQ(sqlite3_open((Dir / "DATA/test.data").c_str(), &Db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(Db, Schema, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Db);
    sqlite3_close(Db);
    OldDir = fs::current_path();
    fs::current_path(Dir);
    Conn = std::make_unique<TADOConnection>(nullptr);
    Conn->SetConnectionString(
        u"Provider=Microsoft.Jet.OLEDB.4.0;User ID=Admin; \t\t\t\t\tData Source=DATA/test.data;"
        u"Jet OLEDB:Database Password=secret;\t\t\t\t\tJet OLEDB:Engine Type=5");
    Conn->Open();
  }
  void TearDown() override {
    Conn.reset();
    fs::current_path(OldDir);
    fs::remove_all(Dir);
  }

  std::unique_ptr<TADOQuery> Query(const String& Sql) {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Conn.get());
    Q->SQL()->SetText(Sql);
    return Q;
  }

  Variant Scalar(const String& Sql) {
    auto Q = Query(Sql);
    Q->Open();
    return Q->Fields()->Fields(0)->Value();
  }

  String OpenError(const String& ConnectionString) {
    TADOConnection C(nullptr);
    C.SetConnectionString(ConnectionString);
    try {
      C.Open();
    } catch (const EDatabaseError& E) {
      EXPECT_FALSE(C.Connected());
      return E.Message();
    }
    return u"(opened)";
  }

  fs::path Dir, OldDir;
  std::unique_ptr<TADOConnection> Conn;
};

TEST_F(ADODB, OpeningNeverCreatesAndReportsSqlitesMessage) {
  EXPECT_TRUE(Conn->Connected());
  EXPECT_EQ(Conn->DatabaseFileName(), u"DATA/test.data");
  EXPECT_EQ(OpenError(u"Provider=X;Data Source=DATA/missing.data"),
            u"Не удаётся открыть файл базы данных: DATA/missing.data");
  EXPECT_FALSE(fs::exists("DATA/missing.data"));
  std::ofstream("DATA/junk.data") << "this is no database, just some text of a reasonable size "
                                     "for the header check to see it";
  EXPECT_EQ(OpenError(u"Data Source=DATA/junk.data"),
            u"Файл не является базой данных: DATA/junk.data");
  EXPECT_EQ(OpenError(u"Provider=Microsoft.Jet.OLEDB.4.0"),
            u"The connection string names no Data Source");
}

TEST_F(ADODB, ClosedConnectionRaisesInsteadOfCrashing) {
  auto Q = Query(u"SELECT * FROM DS_COLOR");
  Conn->Close();
  for (const auto& Use : std::initializer_list<std::function<void()>>{
           [&] { Q->Open(); }, [&] { Conn->Execute(u"DELETE FROM DS_COLOR"); }}) {
    try {
      Use();
      ADD_FAILURE() << "no error on a closed connection";
    } catch (const EADONotConnected& E) {
      EXPECT_EQ(E.Message(), u"Нет подключения к базе данных: действие невозможно");
    }
  }
  Conn->Open();
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 4);
  Conn->Close();  // closes the query on it
  EXPECT_FALSE(Q->Active());
}

TEST_F(ADODB, ErrorsCarryTheDatabaseMessage) {
  struct Case { const char16_t* Sql; const char16_t* Message; } Cases[] = {
      {u"SELEC * FROM DS_COLOR", u"near \"SELEC\": syntax error"},
      {u"SELECT * FROM NO_SUCH", u"no such table: NO_SUCH"},
      {u"INSERT INTO DS_COLOR (ID) VALUES (1)", u"UNIQUE constraint failed: DS_COLOR.ID"},
      {u"INSERT INTO DS_COLOR_REC (IS_BASE1) VALUES (5)", u"CHECK constraint failed: IS_BASE1 IN (0,1)"},
      {u"SELECT FDIV(1, 0)", u"Division by zero"},
  };
  for (const auto& C : Cases) {
    try {
      Conn->Execute(C.Sql);
      ADD_FAILURE() << "no error for " << ToUtf8(C.Sql);
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(E.Message(), C.Message) << ToUtf8(C.Sql);
    }
  }
}

TEST_F(ADODB, LockedFileIsAClearError) {
  sqlite3* Other = nullptr;
  ASSERT_EQ(sqlite3_open("DATA/test.data", &Other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(Other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  try {
    Conn->Execute(u"UPDATE DS_COLOR SET AM = 1");
    ADD_FAILURE() << "no error on a locked file";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"База данных занята другой программой: " +
                               Utf8ToString(fs::absolute("DATA/test.data").string()));
  }
  sqlite3_exec(Other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(Other);
}

// A file nobody may write opens read-only, whoever runs the program (the system lets root
// write it); a change is then a clear error and the file keeps its rows.
TEST_F(ADODB, WriteProtectedFileOpensReadOnly) {
  Conn->Close();
  fs::permissions("DATA/test.data", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  Conn->Open();
  EXPECT_TRUE(Conn->ReadOnly());
  try {
    Conn->Execute(u"UPDATE DS_COLOR SET AM = 1");
    ADD_FAILURE() << "a write-protected file was changed";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"Файл базы данных открыт только для чтения: " +
                               Utf8ToString(fs::absolute("DATA/test.data").string()));
  }
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_COLOR").AsInteger(), 4);
  Conn->Close();
  fs::permissions("DATA/test.data", fs::perms::owner_write, std::filesystem::perm_options::add);
  Conn->Open();
  EXPECT_FALSE(Conn->ReadOnly());
}

// A file deleted while the program has it open is told as gone, not as read-only.
TEST_F(ADODB, DeletedFileIsToldAsGone) {
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_COLOR").AsInteger(), 4);
  fs::remove("DATA/test.data");
  try {
    Conn->Execute(u"UPDATE DS_COLOR SET AM = 1");
    ADD_FAILURE() << "a deleted file was written";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"Файл базы данных удалён или перемещён: " +
                               Utf8ToString(fs::absolute("DATA/test.data").string()));
  }
}

TEST_F(ADODB, SeveralStatementsAreAllOrNothing) {
  EXPECT_THROW(Conn->Execute(u"DELETE FROM DS_COLOR_REC; INSERT INTO DS_COLOR (ID) VALUES (1);"),
               EDatabaseError);
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DS_COLOR_REC").AsInteger(), 4);

  TADOCommand Cmd(nullptr);
  Cmd.SetConnection(Conn.get());
  Cmd.SetCommandText(u"UPDATE DS_COLOR SET PRICE1 = 0 WHERE ID = :ID;\n"
                     u"INSERT INTO DS_COLOR (ID) VALUES (:ID)");
  Cmd.Parameters()->ParamByName(u"ID")->SetValue(2);
  EXPECT_THROW(Cmd.Execute(), EDatabaseError);
  EXPECT_EQ(Scalar(u"SELECT PRICE1 FROM DS_COLOR WHERE ID = 2").AsDouble(), 10.0);
}

TEST_F(ADODB, TransactionsCommitRollBackAndNest) {
  EXPECT_EQ(Conn->BeginTrans(), 1);
  Conn->Execute(u"DELETE FROM DS_COLOR_REC WHERE COLOR_ID = 1");
  EXPECT_EQ(Conn->BeginTrans(), 2);
  Conn->Execute(u"DELETE FROM DS_COLOR_REC");
  Conn->RollbackTrans();
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DS_COLOR_REC").AsInteger(), 2);
  Conn->CommitTrans();
  EXPECT_FALSE(Conn->InTransaction());
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DS_COLOR_REC").AsInteger(), 2);
  try {
    Conn->CommitTrans();
    ADD_FAILURE();
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"No transaction is active");
  }
  Conn->BeginTrans();
  Conn->Execute(u"DELETE FROM DS_COLOR_REC");
  Conn->Close();  // an open transaction is rolled back, never half-kept
  Conn->Open();
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DS_COLOR_REC").AsInteger(), 2);
}

// A write that fails on a full disk inside a transaction: SQLite may have rolled the whole
// transaction back already. The disk-full message is what the caller sees, the rollback that
// follows does not fail, and the next transaction starts afresh rather than as a savepoint.
TEST_F(ADODB, FullDiskFailureLeavesTheTransactionStateToSqlite) {
  const String Grow = u"INSERT INTO DR_ORD (NUM, DT) SELECT NUM, DT FROM DR_ORD";
  Conn->Execute(u"INSERT INTO DR_ORD (NUM, DT) VALUES (1, '2026-01-01')");
  for (int I = 0; I < 12; ++I) Conn->Execute(Grow);  // 4096 orders: a few pages
  const int Orders = Scalar(u"SELECT count(*) FROM DR_ORD").AsInteger();
  for (sqlite3_int64 FreeBytes : {sqlite3_int64(0), sqlite3_int64(40000)}) {
    SCOPED_TRACE(FreeBytes);
    TFullDisk Disk(FreeBytes);
    Conn->Close();
    Conn->Open();
    for (int Attempt = 0; Attempt < 2; ++Attempt) {
      EXPECT_EQ(Conn->BeginTrans(), 1);
      String Message;
      try {
        Conn->Execute(u"DELETE FROM DS_COLOR_REC WHERE COLOR_ID = 1");
        for (int I = 0; I < 6; ++I) Conn->Execute(Grow);
        Conn->CommitTrans();
      } catch (const EDatabaseError& E) {
        Message = E.Message();
        Conn->RollbackTrans();
      }
      EXPECT_EQ(Message.rfind(u"Нет места для записи в файл базы данных: ", 0), 0u)
          << StringToUtf8(Message);
      EXPECT_FALSE(Conn->InTransaction());
    }
  }
  Conn->Close();
  Conn->Open();
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DR_ORD").AsInteger(), Orders);
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DS_COLOR_REC").AsInteger(), 4);
}

// A commit reaches the disk before it returns: the journal and the file are synced. Only a
// test's throwaway copy, its syncs turned off, skips them.
TEST_F(ADODB, ACommitWaitsUntilItsChangesAreOnTheDisk) {
  for (bool Syncs : {true, false}) {
    SCOPED_TRACE(Syncs ? "syncs on" : "syncs off");
    TFullDisk Disk(1 << 30);
    TADOConnection::SetDiskSyncs(Syncs);
    Conn->Close();
    Conn->Open();
    TADOConnection::SetDiskSyncs(true);
    for (bool InTransaction : {false, true}) {
      const int Before = TFullDisk::Syncs();
      if (InTransaction) Conn->BeginTrans();
      Conn->Execute(u"INSERT INTO DR_ORD (NUM, DT) VALUES (7, '2026-01-01')");
      if (InTransaction) Conn->CommitTrans();
      if (Syncs) {
        EXPECT_GE(TFullDisk::Syncs() - Before, 2) << InTransaction;
      } else {
        EXPECT_EQ(TFullDisk::Syncs() - Before, 0) << InTransaction;
      }
    }
  }
  Conn->Close();
  Conn->Open();
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DR_ORD WHERE NUM = 7").AsInteger(), 4);
}

TEST_F(ADODB, CommandBindsParametersByNameAndCountsRows) {
  TADOCommand Cmd(nullptr);
  Cmd.SetConnection(Conn.get());
  Cmd.SetCommandText(u"UPDATE DS_COLOR_REC\nSET AM=:AM\nWHERE DS_COLOR_REC.COLOR_ID=:ColorID");
  ASSERT_EQ(Cmd.Parameters()->Count(), 2);
  Cmd.Parameters()->ParamByName(u"colorid")->SetValue(String(u"1"));  // text against integers
  Cmd.Parameters()->ParamByName(u"AM")->SetValue(2.5);
  Cmd.SetPrepared(true);
  EXPECT_EQ(Cmd.Execute(), 2);
  EXPECT_EQ(Scalar(u"SELECT sum(AM) FROM DS_COLOR_REC WHERE COLOR_ID = 1").AsDouble(), 5.0);
  Cmd.Parameters()->ParamByName(u"ColorID")->SetValue(3);  // re-bound on the next run
  EXPECT_EQ(Cmd.Execute(), 1);
  EXPECT_THROW(Cmd.Parameters()->ParamByName(u"NOPE"), EDatabaseError);
}

TEST_F(ADODB, QueryReadsEveryRowWithFieldsFromDeclaredTypes) {
  auto Q = Query(u"SELECT DS_COLOR.*, ID as ID1, ROUND(AM, 0) AS R\nFROM DS_COLOR\n"
                 u"WHERE ROUND(AM,2)=100 ORDER BY IND, NM COLLATE RU, ID");
  Q->Open();
  EXPECT_EQ(Q->RecordCount(), 3);
  EXPECT_EQ(Q->FieldByName(u"ID")->DataType(), ftAutoInc);
  EXPECT_EQ(Q->FieldByName(u"NM")->DataType(), ftWideString);
  EXPECT_EQ(Q->FieldByName(u"AM")->DataType(), ftFloat);
  EXPECT_EQ(Q->FieldByName(u"IND")->DataType(), ftInteger);
  EXPECT_EQ(Q->FieldByName(u"R")->DataType(), ftFloat);
  std::vector<String> Names;
  for (Q->First(); !Q->Eof(); Q->Next()) Names.push_back(Q->FieldByName(u"NM")->AsString());
  EXPECT_EQ(Names, (std::vector<String>{u"Белый", u"елка", u"Ёлка"}));
  Q->First();
  EXPECT_EQ(Q->FieldByName(u"PRICE1")->AsFloat(), 154.5);
  EXPECT_EQ(Scalar(u"SELECT ROUND(PRICE1) FROM DS_COLOR WHERE ID = 1").AsDouble(), 154.0);
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DS_COLOR WHERE NM LIKE 'ЁЛ%'").AsInteger(), 1);
  EXPECT_EQ(Scalar(u"SELECT count(*) FROM DS_COLOR WHERE MID(NM, 1, 1) LIKE 'е'").AsInteger(), 1);
}

TEST_F(ADODB, PostingWritesTheBaseTableAndReadsTheNewKeyBack) {
  auto Q = Query(u"SELECT * FROM DS_COLOR_REC WHERE COLOR_ID=:ID ORDER BY RID");
  Q->Parameters()->ParamByName(u"ID")->SetValue(1);
  Q->Open();
  ASSERT_EQ(Q->RecordCount(), 2);
  Q->Edit();
  Q->FieldByName(u"AM")->SetAsFloat(61);
  Q->Post();
  Q->Append();
  Q->FieldByName(u"COLOR_ID")->SetAsInteger(1);
  Q->FieldByName(u"AM")->SetAsFloat(1);
  Q->Post();
  EXPECT_EQ(Q->FieldByName(u"RID")->AsInteger(), 5);       // the database's key, at once
  EXPECT_EQ(Q->FieldByName(u"IS_BASE1")->AsInteger(), 0);  // and the column default
  EXPECT_EQ(Q->RecNo(), 3);
  Q->First();
  Q->Delete();
  EXPECT_EQ(Q->RecordCount(), 2);
  EXPECT_EQ(Q->FieldByName(u"RID")->AsInteger(), 2);

  auto Check = Query(u"SELECT group_concat(RID || ':' || AM, ' ') FROM "
                     u"(SELECT * FROM DS_COLOR_REC WHERE COLOR_ID = 1 ORDER BY RID)");
  Check->Open();
  EXPECT_EQ(Check->Fields()->Fields(0)->AsString(), u"2:40.0 5:1.0");
  // A deleted key is never given again.
  Q->Append();
  Q->FieldByName(u"COLOR_ID")->SetAsInteger(1);
  Q->Post();
  EXPECT_EQ(Q->FieldByName(u"RID")->AsInteger(), 6);
}

TEST_F(ADODB, FailedPostKeepsTheEditAndWritesNothing) {
  auto Q = Query(u"SELECT * FROM DS_COLOR_REC ORDER BY RID");
  Q->Open();
  Q->Edit();
  Q->FieldByName(u"IS_BASE1")->SetAsInteger(7);
  try {
    Q->Post();
    ADD_FAILURE() << "the check constraint did not fail";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"CHECK constraint failed: IS_BASE1 IN (0,1)");
  }
  EXPECT_EQ(Q->State(), dsEdit);
  Q->Cancel();
  EXPECT_EQ(Q->FieldByName(u"IS_BASE1")->AsInteger(), 0);
  EXPECT_EQ(Scalar(u"SELECT max(IS_BASE1) FROM DS_COLOR_REC").AsInteger(), 0);
}


// A row another connection deleted after it was read: its edit and its delete each fail with
// the kind of error that tells a gone row from other failures; the edit stays for the caller.
TEST_F(ADODB, RowDeletedElsewhereIsToldAsNotFound) {
  auto Q = Query(u"SELECT * FROM DS_COLOR_REC ORDER BY RID");
  Q->SetName(u"Rec");
  Q->Open();
  TADOConnection Other(nullptr);
  Other.SetConnectionString(Conn->ConnectionString());
  Other.Open();
  Other.Execute(u"DELETE FROM DS_COLOR_REC WHERE RID IN (1, 2)");
  Q->Edit();
  Q->FieldByName(u"AM")->SetAsFloat(5);
  try {
    Q->Post();
    ADD_FAILURE() << "an edit of a deleted row was taken";
  } catch (const EADORowNotFound& E) {
    EXPECT_EQ(E.Message().rfind(u"Rec: Не удается найти строку для обновления", 0), 0u);
  }
  EXPECT_EQ(Q->State(), dsEdit);
  Q->Cancel();
  Q->Next();
  EXPECT_THROW(Q->Delete(), EADORowNotFound);
  // Other failures stay plain database errors.
  Q->First();
  Q->Next();
  Q->Next();
  Q->Edit();
  Q->FieldByName(u"IS_BASE1")->SetAsInteger(7);
  try {
    Q->Post();
    ADD_FAILURE() << "the check constraint did not fail";
  } catch (const EADORowNotFound&) {
    ADD_FAILURE() << "a check constraint told as a gone row";
  } catch (const EDatabaseError&) {
  }
}
// A row another connection changed after it was read: a posted edit writes each value given
// in it, one equal to the value read too (the amount put back as it was read is not left at
// the other connection's), and leaves the columns it did not give to the other connection.
TEST_F(ADODB, AnEditWritesEveryValueGivenInIt) {
  auto Q = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  Q->Open();
  TADOConnection Other(nullptr);
  Other.SetConnectionString(Conn->ConnectionString());
  Other.Open();
  Other.Execute(u"UPDATE DS_COLOR SET AM = 7, NM = 'Серый', PRICE1 = 1 WHERE ID = 1");
  Q->Edit();
  Q->FieldByName(u"AM")->SetAsFloat(100);
  Q->FieldByName(u"PRICE1")->SetAsFloat(160);
  Q->FieldByName(u"PRICE1")->SetAsFloat(154.5);
  Q->Post();
  EXPECT_EQ(Scalar(u"SELECT NM || ' ' || AM || ' ' || PRICE1 FROM DS_COLOR WHERE ID = 1"),
            Variant(String(u"Серый 100.0 154.5")));
  // The next edit of the row writes only what it gives.
  Other.Execute(u"UPDATE DS_COLOR SET AM = 8 WHERE ID = 1");
  Q->Edit();
  Q->FieldByName(u"IND")->SetAsInteger(3);
  Q->Post();
  EXPECT_EQ(Scalar(u"SELECT AM || ' ' || IND FROM DS_COLOR WHERE ID = 1"), Variant(String(u"8.0 3")));
}

TEST_F(ADODB, DatesTravelAsIsoText) {
  auto Q = Query(u"SELECT * FROM DR_ORD");
  Q->Open();
  EXPECT_EQ(Q->FieldByName(u"DT")->DataType(), ftDateTime);
  Q->Append();
  Q->FieldByName(u"NUM")->SetAsInteger(12);
  Q->FieldByName(u"DT")->SetAsDateTime(46365.0);  // 2026-12-09
  Q->Post();
  EXPECT_EQ(Scalar(u"SELECT DT || '' FROM DR_ORD").AsString(), u"2026-12-09");
  Q->Close();
  Q->Open();
  EXPECT_EQ(Q->FieldByName(u"DT")->AsDateTime(), 46365.0);
}

TEST_F(ADODB, DatesBeforeTheEpochKeepTheirTimeOfDay) {
  // -1.25 is 1899-12-29 06:00: the fraction counts forward from that day's midnight.
  auto Q = Query(u"SELECT * FROM DR_ORD");
  Q->Open();
  Q->Append();
  Q->FieldByName(u"DT")->SetAsDateTime(-1.25);
  Q->Post();
  EXPECT_EQ(Scalar(u"SELECT DT || '' FROM DR_ORD").AsString(), u"1899-12-29 06:00:00");
  Q->Close();
  Q->Open();
  EXPECT_EQ(Q->FieldByName(u"DT")->AsDateTime(), -1.25);
}

TEST_F(ADODB, ImpossibleDayOfMonthIsNoDate) {
  Conn->Execute(u"INSERT INTO DR_ORD (NUM, DT) VALUES (1, '2024-02-31'), (2, '2024-02-29')");
  auto Q = Query(u"SELECT DT FROM DR_ORD ORDER BY NUM");
  Q->Open();
  // Text that is no date is no value of the date column: read as Null and told.
  EXPECT_TRUE(Q->Fields()->Fields(0)->IsNull());
  ASSERT_EQ(Q->StoredValueFaults().size(), 1u);
  EXPECT_EQ(Q->StoredValueFaults()[0].Field, u"DT");
  Q->Next();
  EXPECT_EQ(Q->Fields()->Fields(0)->AsDateTime(), EncodeDate(2024, 2, 29));
}

TEST_F(ADODB, ResultsWithoutAKeyAreReadOnly) {
  auto Q = Query(u"SELECT COLOR_ID, sum(AM) AS S FROM DS_COLOR_REC GROUP BY COLOR_ID");
  Q->Open();
  EXPECT_FALSE(Q->CanModify());
  EXPECT_THROW(Q->Edit(), EDatabaseError);
}

TEST_F(ADODB, LocateMovesOnlyOnAMatch) {
  auto Q = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  Q->Open();
  EXPECT_TRUE(Q->Locate(u"ID", 3, {}));
  EXPECT_EQ(Q->RecNo(), 3);
  EXPECT_FALSE(Q->Locate(u"ID", 99, {}));
  EXPECT_EQ(Q->RecNo(), 3);
  EXPECT_TRUE(Q->Locate(u"NM", String(u"ЁЛ"), {loCaseInsensitive, loPartialKey}));
  EXPECT_EQ(Q->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(Q->Lookup(u"ID", 1, u"NM").AsString(), u"Белый");
  EXPECT_EQ(Q->RecNo(), 2);
}

// The data stamp moves with every change of the rows, their order or a stored value, never with
// the cursor; the stored values of a column come in cursor order without moving.
TEST_F(ADODB, DataVersionFollowsChangesAndColumnsAreReadInPlace) {
  auto Q = Query(u"SELECT ID, NM FROM DS_COLOR ORDER BY ID");
  Q->Open();
  auto Names = [&] {
    std::vector<Variant> Values;
    EXPECT_TRUE(Q->GetFieldColumn(Q->FieldByName(u"NM"), Values));
    String Joined;
    for (const Variant& V : Values) Joined += (V.IsNull() ? String(u"-") : V.AsString()) + u";";
    return Joined;
  };
  struct TStep {
    const char* Name;
    std::function<void()> Run;
    bool Changes;
  };
  const TStep Steps[] = {
      {"moves", [&] { Q->Last(); Q->Prior(); Q->First(); Q->SetRecNo(3); }, false},
      {"an edit posted", [&] { Q->Edit(); Q->FieldByName(u"NM")->SetAsString(u"Бирюза"); Q->Post(); }, true},
      {"an edit cancelled", [&] { Q->Edit(); Q->FieldByName(u"NM")->SetAsString(u"X"); Q->Cancel(); }, false},
      {"a record appended", [&] { Q->AppendRecord({Variant(), String(u"Охра")}); }, true},
      {"a record deleted", [&] { Q->First(); Q->Delete(); }, true},
      {"a filter", [&] { Q->SetFilter(u"ID > 2"); Q->SetFilteredValue(true); }, true},
      {"no filter", [&] { Q->SetFilteredValue(false); }, true},
      {"requeried", [&] { Q->Requery(); }, true},
      {"refreshed", [&] { Q->Refresh(); }, true},
      {"closed and opened", [&] { Q->Close(); Q->Open(); }, true},
  };
  EXPECT_NE(Q->DataVersion(), 0u);
  EXPECT_EQ(Names(), u"Белый;Ёлка;Арбуз;елка;");
  for (const TStep& S : Steps) {
    const unsigned Before = Q->DataVersion();
    S.Run();
    EXPECT_EQ(Q->DataVersion() != Before, S.Changes) << S.Name;
  }
  Q->SetRecNo(2);
  EXPECT_EQ(Names(), u"Ёлка;Бирюза;елка;Охра;");
  EXPECT_EQ(Q->RecNo(), 2) << "reading a column leaves the cursor";
  Q->Edit();
  std::vector<Variant> Values;
  EXPECT_FALSE(Q->GetFieldColumn(Q->FieldByName(u"NM"), Values)) << "a record in edit";
  Q->Cancel();
}

TEST_F(ADODB, DetailRunsAgainOnlyWhenTheMasterValuesChange) {
  auto Master = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  auto Detail = Query(u"SELECT * FROM DS_COLOR_REC WHERE COLOR_ID=:ID ORDER BY RID");
  Detail->SetDataSource(&Source);
  Master->Open();
  Detail->Open();
  EXPECT_EQ(Detail->RecordCount(), 2);
  const int Runs = Detail->ExecutionCount();
  Master->Next();
  EXPECT_EQ(Detail->RecordCount(), 1);
  EXPECT_EQ(Detail->ExecutionCount(), Runs + 1);
  Master->Edit();
  Master->FieldByName(u"NM")->SetAsString(u"Ель");
  Master->Post();  // same ID: no new run
  Detail->Refresh();
  EXPECT_EQ(Detail->ExecutionCount(), Runs + 2);
  Master->Locate(u"ID", 2, {});
  EXPECT_EQ(Detail->ExecutionCount(), Runs + 2);
  Master->Next();
  EXPECT_EQ(Detail->ExecutionCount(), Runs + 3);
  EXPECT_EQ(Detail->FieldByName(u"AM")->AsFloat(), 99.5);
}

// A detail given another master that is open as well runs again for that master's row at once.
TEST_F(ADODB, DetailGivenAnotherOpenMasterRunsForIt) {
  auto First = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  auto Second = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  TDataSource OfFirst(nullptr), OfSecond(nullptr);
  OfFirst.SetDataSet(First.get());
  OfSecond.SetDataSet(Second.get());
  auto Detail = Query(u"SELECT * FROM DS_COLOR_REC WHERE COLOR_ID=:ID ORDER BY RID");
  Detail->SetDataSource(&OfFirst);
  First->Open();
  Second->Open();
  Detail->Open();
  EXPECT_EQ(Detail->RecordCount(), 2);
  Second->Next();
  Detail->SetDataSource(&OfSecond);
  EXPECT_EQ(Detail->RecordCount(), 1);
  EXPECT_EQ(Detail->FieldByName(u"AM")->AsFloat(), 100);
}

// Queries masters of each other: the source given its query last would close the circle and
// is refused, as is a query made its own master; the links stay as they were and both open.
TEST_F(ADODB, MastersClosingACircleAreRefused) {
  auto First = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  auto Second = Query(u"SELECT * FROM DS_COLOR_REC WHERE COLOR_ID=:ID ORDER BY RID");
  TDataSource OfFirst(nullptr), OfSecond(nullptr);
  OfFirst.SetDataSet(First.get());
  First->SetDataSource(&OfSecond);
  Second->SetDataSource(&OfFirst);
  EXPECT_THROW(OfSecond.SetDataSet(Second.get()), EDatabaseError);
  EXPECT_EQ(OfSecond.DataSet(), nullptr);
  EXPECT_THROW(First->SetDataSource(&OfFirst), EDatabaseError);
  EXPECT_EQ(First->DataSource(), &OfSecond);
  First->Open();
  Second->Open();
  EXPECT_EQ(Second->RecordCount(), 2);
}

// A detail given the master it has again, or refused one that would close a circle, keeps the
// rows it read for its master's values: the master's next notice with those values runs nothing.
TEST_F(ADODB, ADetailRelinkedOrRefusedAMasterDoesNotRunAgainForTheSameValues) {
  auto Master = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  TDataSource Source(nullptr), OfDetail(nullptr);
  Source.SetDataSet(Master.get());
  auto Detail = Query(u"SELECT * FROM DS_COLOR_REC WHERE COLOR_ID=:ID ORDER BY RID");
  OfDetail.SetDataSet(Detail.get());
  Detail->SetDataSource(&Source);
  Master->Open();
  Detail->Open();
  const struct {
    const char* Name;
    std::function<void()> Link;
  } Links[] = {
      {"the same master again", [&] { Detail->SetDataSource(&Source); }},
      {"its own source, refused", [&] { EXPECT_THROW(Detail->SetDataSource(&OfDetail), EDatabaseError); }},
  };
  for (const auto& Link : Links) {
    SCOPED_TRACE(Link.Name);
    const int Runs = Detail->ExecutionCount();
    Link.Link();
    EXPECT_EQ(Detail->DataSource(), &Source);
    Master->Edit();
    Master->FieldByName(u"NM")->SetAsString(u"Ель");
    Master->Post();  // same ID
    EXPECT_EQ(Detail->ExecutionCount(), Runs);
    EXPECT_EQ(Detail->RecordCount(), 2);
  }
}

// A detail that fails for one master (a recipe dividing by a zero share) shows no rows for it,
// not those of the master before, and reads again on the next move there.
TEST_F(ADODB, DetailFailingForAMasterKeepsNoRowsOfTheOneBefore) {
  auto Master = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  auto Detail = Query(u"SELECT RID, FDIV(100, 100 - AM) AS R FROM DS_COLOR_REC WHERE COLOR_ID=:ID");
  Detail->SetDataSource(&Source);
  auto Lines = Query(u"SELECT * FROM DS_COLOR_REC WHERE COLOR_ID=:ID");
  Lines->SetDataSource(&Source);
  int Changes = 0;
  Source.SetOnDataChange([&](TObject*, TField*) { ++Changes; });
  Master->Open();
  Detail->Open();
  Lines->Open();
  EXPECT_EQ(Detail->RecordCount(), 2);
  Changes = 0;
  EXPECT_THROW(Master->Next(), Exception);   // colour 2: one line of 100 %
  EXPECT_EQ(Master->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_TRUE(Detail->IsEmpty());
  EXPECT_TRUE(Detail->Eof());
  // The source's other links and its own event heard the move all the same.
  EXPECT_EQ(Lines->RecordCount(), 1);
  EXPECT_EQ(Changes, 1);
  Master->Next();
  EXPECT_EQ(Detail->RecordCount(), 1);
  EXPECT_THROW(Master->Prior(), Exception);
  EXPECT_TRUE(Detail->IsEmpty());
}

// A detail whose scroll handler refuses the move to its first row as its master moves shows the
// new master's rows all the same; the refusal reaches the mover.
TEST_F(ADODB, ADetailWhoseScrollRaisesShowsItsNewMastersRows) {
  auto Master = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
  TDataSource Source(nullptr);
  Source.SetDataSet(Master.get());
  auto Lines = Query(u"SELECT * FROM DS_COLOR_REC WHERE COLOR_ID=:ID ORDER BY RID");
  Lines->SetDataSource(&Source);
  Master->Open();
  Lines->Open();
  Lines->Last();  // the second line of colour 1; colour 2 has one
  Lines->SetBeforeScroll([](TDataSet*) { throw Exception(u"отказ"); });
  EXPECT_THROW(Master->Next(), Exception);
  Lines->SetBeforeScroll(nullptr);
  ASSERT_EQ(Master->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(Lines->FieldByName(u"COLOR_ID")->AsInteger(), 2) << "the row on show";
  int Shown = 0;
  for (Lines->First(); !Lines->Eof(); Lines->Next()) {
    EXPECT_EQ(Lines->FieldByName(u"COLOR_ID")->AsInteger(), 2);
    ++Shown;
  }
  EXPECT_EQ(Shown, 1);
}

}  // namespace

TEST_F(ADODB, FilterRestrictsNavigationCountAndSearch) {
  auto Q = Query(u"SELECT ID, NM, AM FROM DS_COLOR ORDER BY ID");
  Q->SetFilter(u"AM = 100 AND NM <> 'Ёлка'");
  Q->SetFilteredValue(true);
  Q->Open();
  auto Names = [&Q] {
    String Out;
    for (Q->First(); !Q->Eof(); Q->Next()) Out += Q->FieldByName(u"NM")->AsString() + u";";
    return Out;
  };
  EXPECT_EQ(Names(), u"Белый;елка;");
  EXPECT_EQ(Q->RecordCount(), 2);
  Q->Last();
  EXPECT_EQ(Q->RecNo(), 2);
  EXPECT_FALSE(Q->Locate(u"NM", Variant(u"Арбуз"), {}));
  EXPECT_TRUE(Q->Lookup(u"ID", Variant(2), u"NM").IsNull());
  EXPECT_TRUE(Q->Locate(u"NM", Variant(u"Белый"), {}));
  EXPECT_EQ(Q->RecNo(), 1);

  // A posted row the filter no longer accepts leaves the view; a new one that fits stays.
  Q->Edit();
  Q->FieldByName(u"AM")->SetAsFloat(50);
  Q->Post();
  EXPECT_EQ(Names(), u"елка;");
  Q->Append();
  Q->FieldByName(u"NM")->SetAsString(u"Синий");
  Q->FieldByName(u"AM")->SetAsFloat(100);
  Q->Post();
  EXPECT_EQ(Q->FieldByName(u"NM")->AsString(), u"Синий");
  EXPECT_EQ(Names(), u"елка;Синий;");

  // The event narrows further; switching filtering off shows every row.
  Q->SetOnFilterRecordValue([](TDataSet* DataSet, bool& Accept) {
    Accept = DataSet->FieldByName(u"NM")->AsString() != u"елка";
  });
  EXPECT_EQ(Names(), u"Синий;");
  Q->SetFilteredValue(false);
  EXPECT_EQ(Q->RecordCount(), 5);
  Q->SetFilter(u"NM = 'ЕЛКА'");
  Q->SetOnFilterRecordValue(nullptr);
  Q->SetFilterOptionsValue({foCaseInsensitive});
  Q->SetFilteredValue(true);
  EXPECT_EQ(Names(), u"елка;");
  Q->Delete();
  EXPECT_TRUE(Q->IsEmpty());
  Q->SetFilteredValue(false);
  EXPECT_EQ(Q->RecordCount(), 4);
  Q->SetFilter(u"NO_SUCH = 1");
  EXPECT_THROW(Q->SetFilteredValue(true), EDatabaseError);
}

// A filter handler that raises on one row loses none of the rows after it: the failing row stays
// in view with the verdict it had, and the error reaches whoever set the filter.
TEST_F(ADODB, AFilterThatRaisesOnARowKeepsTheRowsAfterIt) {
  auto Q = Query(u"SELECT ID, NM FROM DS_COLOR ORDER BY ID");
  Q->Open();
  const int All = Q->RecordCount();
  ASSERT_GE(All, 3);
  int Runs = 0;
  Q->SetOnFilterRecordValue([&Runs](TDataSet*, bool& Accept) {
    Accept = true;
    if (++Runs == 2) throw Exception(u"отказ");
  });
  EXPECT_THROW(Q->SetFilteredValue(true), Exception);
  int Shown = 0;
  for (Q->First(); !Q->Eof(); Q->Next()) ++Shown;
  EXPECT_EQ(Shown, All);
}

// A filter that raises as it tests a row just posted: the post is done (the row written, the
// query browsing, the row in view) and the error comes after it.
TEST_F(ADODB, AFilterThatRaisesOnAPostedRowLeavesThePostDone) {
  auto Q = Query(u"SELECT ID, NM FROM DS_COLOR ORDER BY ID");
  Q->Open();
  bool Raise = false;
  Q->SetOnFilterRecordValue([&Raise](TDataSet*, bool& Accept) {
    Accept = true;
    if (Raise) throw Exception(u"отказ");
  });
  Q->SetFilteredValue(true);
  const int Id = Q->FieldByName(u"ID")->AsInteger();
  Q->Edit();
  Q->FieldByName(u"NM")->SetAsString(u"Охра");
  Raise = true;
  EXPECT_THROW(Q->Post(), Exception);
  Raise = false;
  EXPECT_EQ(Q->State(), dsBrowse);
  EXPECT_EQ(Q->FieldByName(u"NM")->AsString(), u"Охра");
  EXPECT_EQ(Scalar(u"SELECT NM FROM DS_COLOR WHERE ID = " + IntToStr(Id)).AsString(), u"Охра");
}

TEST_F(ADODB, BlobsAreStoredAsBytes) {
  Conn->Execute(u"CREATE TABLE PICS (ID INTEGER PRIMARY KEY, IMG BLOB)");
  const std::string Bytes("\0\x01\xFE\xFF" "AB", 6);
  auto Q = Query(u"SELECT ID, IMG FROM PICS");
  Q->Open();
  Q->Append();
  {
    std::unique_ptr<TStream> S(Q->CreateBlobStream(Q->FieldByName(u"IMG"), bmWrite));
    S->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  }
  Q->Post();
  EXPECT_EQ(Scalar(u"SELECT typeof(IMG) || length(IMG) FROM PICS").AsString(), u"blob6");
  auto Again = Query(u"SELECT ID, IMG FROM PICS");
  Again->Open();
  std::unique_ptr<TStream> S(Again->CreateBlobStream(Again->FieldByName(u"IMG"), bmRead));
  std::string Read(static_cast<size_t>(S->Size()), '\0');
  S->ReadBuffer(Read.data(), S->Size());
  EXPECT_EQ(Read, Bytes);
  // Edited blobs and blob parameters are bytes too.
  Again->Edit();
  static_cast<TBlobField*>(Again->FieldByName(u"IMG"))->SetAsBytes(std::string("\xFF", 1));
  Again->Post();
  EXPECT_EQ(Scalar(u"SELECT hex(IMG) FROM PICS").AsString(), u"FF");
  TADOCommand Cmd(nullptr);
  Cmd.SetConnection(Conn.get());
  Cmd.SetCommandText(u"UPDATE PICS SET IMG = :IMG");
  Cmd.Parameters()->ParamByName(u"IMG")->SetDataType(ftBlob);
  Cmd.Parameters()->ParamByName(u"IMG")->SetValue(Variant(String{u'\x00', u'\x80'}));
  Cmd.Execute();
  EXPECT_EQ(Scalar(u"SELECT typeof(IMG) || hex(IMG) FROM PICS").AsString(), u"blob0080");
}

TEST_F(ADODB, ExecSQLCountsRowsAndComputedColumnsAreReadOnly) {
  auto Q = Query(u"UPDATE DS_COLOR SET PRICE1 = :P WHERE AM = :AM");
  Q->Parameters()->ParamByName(u"P")->SetValue(Variant(5.0));
  Q->Parameters()->ParamByName(u"AM")->SetValue(Variant(100));
  EXPECT_EQ(Q->ExecSQL(), 3);
  EXPECT_EQ(Q->RowsAffected(), 3);
  EXPECT_EQ(Scalar(u"SELECT SUM(PRICE1) FROM DS_COLOR").AsInteger(), 15);

  auto R = Query(u"SELECT ID, NM, AM * 2 AS AM2 FROM DS_COLOR");
  R->Open();
  R->Edit();
  try {
    R->FieldByName(u"AM2")->SetAsFloat(1);
    ADD_FAILURE() << "a computed column was written";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"Field 'AM2' cannot be modified");
  }
  R->FieldByName(u"NM")->SetAsString(u"Новый");
  R->Post();
  EXPECT_EQ(Scalar(u"SELECT NM FROM DS_COLOR WHERE ID = 1").AsString(), u"Новый");
}

namespace {

// Dates kept as ISO text in a column declared TEXT reach a persistent date field as dates.
TEST_F(ADODB, PersistentDateFieldReadsIsoTextAsADate) {
  Conn->Execute(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, DT TEXT)");
  Conn->Execute(u"INSERT INTO T VALUES (1, '2026-12-09')");
  auto Q = Query(u"SELECT ID, DT FROM T");
  auto* Id = new TIntegerField(Q.get());
  Id->SetFieldName(u"ID");
  Id->SetDataSet(Q.get());
  auto* Dt = new TDateTimeField(Q.get());
  Dt->SetFieldName(u"DT");
  Dt->SetDataSet(Q.get());
  Q->Open();
  EXPECT_EQ(Dt->AsDateTime(), EncodeDate(2026, 12, 9));
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  EXPECT_EQ(Dt->AsString(), u"09.12.2026");
}

// A figure calculated from stored numbers that overflows (an order line's cost) tells the
// huge inputs of its row, each once, with table, column and key; an overflow with no huge input
// is told by the figure's name. The rows are told as they are read, not again on a re-read.
TEST_F(ADODB, AnOverflowingFigureTellsItsHugeInputsOnce) {
  Conn->Execute(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, AM REAL, PRICE REAL)");
  Conn->Execute(u"INSERT INTO T VALUES (1, 2, 3), (2, 1e200, 1e200), (3, 1e300, 0), "
                u"(4, -1e200, 5e200), (5, 7, 7)");
  std::vector<String> Told;
  Conn->SetOnStoredValueFault([&Told](TComponent*, const TStoredValueFault& F) {
    Told.push_back(F.Table + u"." + F.Field + u" " + F.Key);
  });
  auto Q = Query(u"SELECT ID, AM, PRICE FROM T ORDER BY ID");
  for (const char16_t* Name : {u"ID", u"AM", u"PRICE"}) {
    TField* F = Name == std::u16string_view(u"ID") ? static_cast<TField*>(new TIntegerField(Q.get()))
                                                   : new TFloatField(Q.get());
    F->SetFieldName(Name);
    F->SetDataSet(Q.get());
  }
  TField* Cost = new TFloatField(Q.get());
  Cost->SetFieldName(u"COST");
  Cost->SetFieldKind(fkCalculated);
  Cost->SetDataSet(Q.get());
  TADOQuery* Raw = Q.get();
  Q->SetOnCalcFields([Raw, Cost](TDataSet*) {
    TField* Am = Raw->FieldByName(u"AM");
    TField* Price = Raw->FieldByName(u"PRICE");
    // Row 5's cost is taken as overflowing although neither input is huge.
    Raw->NoteOverflows({Am, Price}, Cost, [](const std::vector<double>& Row) {
      return !std::isfinite(Row[0] * Row[1]) || Row[0] == 7;
    });
  });
  Q->Open();
  for (int Pass = 0; Pass < 2; ++Pass)
    for (Q->First(); !Q->Eof(); Q->Next()) {
    }
  EXPECT_EQ(Told, (std::vector<String>{u"T.AM ID = 2", u"T.PRICE ID = 2", u"T.AM ID = 4", u"T.PRICE ID = 4",
                                       u".COST "}));
  EXPECT_EQ(Q->StoredValueFaults().size(), 5u);
}

// Text another program wrote where a number or a date belongs is read as Null, whether the
// column declares the kind or a persistent field asks for it; the query opens with every row,
// tells each such value once with its table, column and row key, and keeps the text in the file
// when another column of the row is written. A text column under a text field is no fault.
TEST_F(ADODB, TextWhereANumberOrDateBelongsIsReadAsNullAndTold) {
  Conn->Execute(u"CREATE TABLE T (ID INTEGER PRIMARY KEY, DT TEXT, N INTEGER, P REAL, NM TEXT)");
  Conn->Execute(u"INSERT INTO T VALUES (1, '2026-12-09', 5, 1.5, 'a'), (2, 'завтра', 'пять', "
                u"'дорого', 'b'), (3, NULL, 7, 2.5, 'c')");
  std::vector<String> Told;
  Conn->SetOnStoredValueFault([&Told](TComponent*, const TStoredValueFault& F) {
    Told.push_back(F.Table + u"." + F.Field + u" " + F.Key);
  });
  const struct {
    const char16_t* Column;
    TFieldType Kind;    // the persistent field's; ftUnknown: default fields
    const char16_t* Told;  // nullptr: nothing told
  } Cases[] = {
      {u"DT", ftDateTime, u"T.DT ID = 2"},
      {u"N", ftInteger, u"T.N ID = 2"},
      {u"N", ftUnknown, u"T.N ID = 2"},
      {u"P", ftFloat, u"T.P ID = 2"},
      {u"P", ftUnknown, u"T.P ID = 2"},
      {u"DT", ftWideString, nullptr},
      {u"NM", ftUnknown, nullptr},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(StringToUtf8(String(C.Column)) + " " + std::to_string(C.Kind));
    Told.clear();
    auto Q = Query(u"SELECT ID, " + String(C.Column) + u" FROM T ORDER BY ID");
    if (C.Kind != ftUnknown) {
      TField* Id = new TAutoIncField(Q.get());
      Id->SetFieldName(u"ID");
      Id->SetDataSet(Q.get());
      TField* F = nullptr;
      switch (C.Kind) {
        case ftDateTime: F = new TDateTimeField(Q.get()); break;
        case ftInteger: F = new TIntegerField(Q.get()); break;
        case ftFloat: F = new TFloatField(Q.get()); break;
        default: F = new TWideStringField(Q.get()); break;
      }
      F->SetFieldName(C.Column);
      F->SetDataSet(Q.get());
    }
    Q->Open();
    ASSERT_EQ(Q->RecordCount(), 3);
    Q->Locate(u"ID", Variant(2), TLocateOptions());
    TField* F = Q->FieldByName(C.Column);
    if (!C.Told) {
      EXPECT_TRUE(Told.empty());
      EXPECT_TRUE(Q->StoredValueFaults().empty());
      EXPECT_FALSE(F->IsNull());
      continue;
    }
    EXPECT_TRUE(F->IsNull());
    EXPECT_EQ(F->AsString(), u"");
    EXPECT_TRUE(Q->ReadAsEmpty(F));
    EXPECT_EQ(Told, std::vector<String>{C.Told});
    ASSERT_EQ(Q->StoredValueFaults().size(), 1u);
    EXPECT_EQ(Q->StoredValueFaults()[0].KeyValue, Variant(2));
    Q->Locate(u"ID", Variant(1), TLocateOptions());
    EXPECT_FALSE(F->IsNull()) << "the other rows keep their values";
    EXPECT_FALSE(Q->ReadAsEmpty(F));
    // Reading again tells again; writing another column of the row leaves the text in place.
    Told.clear();
    Q->Close();
    Q->Open();
    EXPECT_EQ(Told.size(), 1u);
  }
  auto Q = Query(u"SELECT ID, N, NM FROM T");
  Q->Open();
  Q->Locate(u"ID", Variant(2), TLocateOptions());
  Q->Edit();
  Q->FieldByName(u"NM")->SetAsString(u"новое");
  Q->Post();
  EXPECT_EQ(Scalar(u"SELECT N || '' FROM T WHERE ID = 2"), Variant(String(u"пять")));
  EXPECT_TRUE(Q->ReadAsEmpty(Q->FieldByName(u"N")));
  EXPECT_FALSE(Q->ReadAsEmpty(Q->FieldByName(u"NM")));
  Q->Edit();
  Q->FieldByName(u"N")->SetAsInteger(5);
  Q->Post();
  EXPECT_FALSE(Q->ReadAsEmpty(Q->FieldByName(u"N"))) << "written: no longer marked";
  EXPECT_EQ(Scalar(u"SELECT N || '' FROM T WHERE ID = 2"), Variant(String(u"5")));
}

// One reading of what a column holds under a number or date field: a number or an ISO date
// written as text is that number or date; what the field cannot hold (other text, bytes, an
// infinite real, a whole number beyond the field, a fraction in an integer field) is Null, told
// with what it is.
TEST_F(ADODB, EachKindOfStoredValueReadsOneWayUnderItsField) {
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  Conn->Execute(u"CREATE TABLE V (ID INTEGER PRIMARY KEY, X)");
  const struct {
    const char16_t* Stored;
    TFieldType Field;
    const char16_t* Read;  // AsString of the field; nullptr: Null, told as Kind
    TStoredValueKind Kind;
  } Cases[] = {
      {u"'12.5'", ftFloat, u"12,5", TStoredValueKind::Readable},
      {u"'7'", ftInteger, u"7", TStoredValueKind::Readable},
      {u"'2026-12-09'", ftDateTime, u"09.12.2026", TStoredValueKind::Readable},
      {u"2147483647", ftInteger, u"2147483647", TStoredValueKind::Readable},
      {u"-32768", ftSmallint, u"-32768", TStoredValueKind::Readable},
      {u"3.0", ftInteger, u"3", TStoredValueKind::Readable},
      {u"-0.5", ftFloat, u"-0,5", TStoredValueKind::Readable},
      {u"'12,5'", ftFloat, nullptr, TStoredValueKind::Text},
      {u"'2026-12-9'", ftDateTime, nullptr, TStoredValueKind::Text},
      {u"X'00FF'", ftFloat, nullptr, TStoredValueKind::Blob},
      {u"X'00FF'", ftDateTime, nullptr, TStoredValueKind::Blob},
      {u"1e400", ftFloat, nullptr, TStoredValueKind::Infinite},
      {u"-1e400", ftDateTime, nullptr, TStoredValueKind::Infinite},
      {u"2147483648", ftInteger, nullptr, TStoredValueKind::OutOfRange},
      {u"-2147483649", ftInteger, nullptr, TStoredValueKind::OutOfRange},
      {u"32768", ftSmallint, nullptr, TStoredValueKind::OutOfRange},
      {u"2.5", ftInteger, nullptr, TStoredValueKind::OutOfRange},
      {u"'1e400'", ftFloat, nullptr, TStoredValueKind::Text},
      {u"3000000", ftDateTime, nullptr, TStoredValueKind::OutOfRange},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(StringToUtf8(String(C.Stored)) + " " + std::to_string(C.Field));
    Conn->Execute(u"DELETE FROM V");
    Conn->Execute(u"INSERT INTO V VALUES (1, " + String(C.Stored) + u")");
    auto Q = Query(u"SELECT ID, X FROM V");
    TField* Id = new TAutoIncField(Q.get());
    Id->SetFieldName(u"ID");
    Id->SetDataSet(Q.get());
    TField* F = nullptr;
    switch (C.Field) {
      case ftInteger: F = new TIntegerField(Q.get()); break;
      case ftSmallint: F = new TSmallintField(Q.get()); break;
      case ftDateTime: F = new TDateTimeField(Q.get()); break;
      default: F = new TFloatField(Q.get()); break;
    }
    F->SetFieldName(u"X");
    F->SetDataSet(Q.get());
    Q->Open();
    if (C.Read) {
      EXPECT_EQ(F->AsString(), C.Read);
      EXPECT_TRUE(Q->StoredValueFaults().empty());
      continue;
    }
    EXPECT_TRUE(F->IsNull());
    ASSERT_EQ(Q->StoredValueFaults().size(), 1u);
    EXPECT_EQ(Q->StoredValueFaults()[0].Stored, C.Kind);
    EXPECT_EQ(Q->StoredValueFaults()[0].Key, u"ID = 1");
    // The lookups in the file read it the same way.
    EXPECT_EQ(Scalar(u"SELECT VORENTA_UNREADABLE(X, " + IntToStr(static_cast<int>(C.Field)) +
                     u") FROM V"),
              Variant(static_cast<int>(C.Kind)));
  }
}

// A value of an expression read as Null is named by the rows of the file holding it on every
// run of the query, not on its first only: the next order number reads it again.
TEST_F(ADODB, AnExpressionOverAnUnreadableValueIsNamedOnEveryRun) {
  Conn->Execute(u"CREATE TABLE O (ID INTEGER PRIMARY KEY, NUM INTEGER)");
  Conn->Execute(u"INSERT INTO O VALUES (1, 1), (2, 99999999999)");
  auto Q = Query(u"SELECT MAX(NUM) AS M FROM O WHERE ID > :P");
  Q->Parameters()->ParamByName(u"P")->SetValue(Variant(0));
  TField* M = new TIntegerField(Q.get());
  M->SetFieldName(u"M");
  M->SetDataSet(Q.get());
  for (int Run = 0; Run < 2; ++Run) {
    SCOPED_TRACE(Run);
    Q->Close();
    Q->Open();
    EXPECT_TRUE(M->IsNull());
    ASSERT_EQ(Q->StoredValueFaults().size(), 1u);
    EXPECT_EQ(Q->StoredValueFaults()[0].Key, u"ID = 2");
    EXPECT_EQ(Q->StoredValueFaults()[0].Stored, TStoredValueKind::OutOfRange);
  }
}

// A value of an expression, or of a joined table whose key the result does not hold, is named
// by the rows of the file that hold text in the columns the statement reads.
TEST_F(ADODB, TextThroughAnExpressionOrAJoinIsNamedByTheRowsOfItsTable) {
  Conn->Execute(u"CREATE TABLE P (ID INTEGER PRIMARY KEY, PRICE REAL)");
  Conn->Execute(u"CREATE TABLE L (RID INTEGER PRIMARY KEY, P_ID INTEGER, AM REAL)");
  Conn->Execute(u"INSERT INTO P VALUES (1, 10), (4, 'дорого'), (5, 'дёшево')");
  Conn->Execute(u"INSERT INTO L VALUES (1, 1, 2), (2, 4, 3)");
  const struct {
    const char16_t* Sql;
    std::vector<String> Told;
  } Cases[] = {
      {u"SELECT l.RID, IIF(p.PRICE IS NULL, 0.0, p.PRICE) AS PRICE1 FROM L l JOIN P p ON "
       u"p.ID = l.P_ID",
       {u"P.PRICE ID = 4", u"P.PRICE ID = 5"}},
      {u"SELECT l.RID, p.PRICE FROM L l JOIN P p ON p.ID = l.P_ID",
       {u"P.PRICE ID = 4", u"P.PRICE ID = 5"}},
  };
  for (const auto& C : Cases) {
    auto Q = Query(C.Sql);
    TField* Id = new TIntegerField(Q.get());
    Id->SetFieldName(u"RID");
    Id->SetDataSet(Q.get());
    TField* Price = new TFloatField(Q.get());
    Price->SetFieldName(Q->SQL()->Text().find(u"PRICE1") != String::npos ? u"PRICE1" : u"PRICE");
    Price->SetDataSet(Q.get());
    Q->Open();
    std::vector<String> Told;
    for (const TStoredValueFault& F : Q->StoredValueFaults())
      Told.push_back(F.Table + u"." + F.Field + u" " + F.Key);
    EXPECT_EQ(Told, C.Told);
    Q->Last();
    EXPECT_TRUE(Price->IsNull());
  }
}

// A command reading a value its field cannot hold (an amount it sums, a key it groups on) runs
// nothing and names the rows; once they are corrected it runs.
TEST_F(ADODB, CommandComputingWithTextInAnAmountRefusesToRun) {
  Conn->Execute(u"CREATE TABLE L (RID INTEGER PRIMARY KEY, C INTEGER, AM REAL)");
  Conn->Execute(u"CREATE TABLE S (C INTEGER, TOTAL REAL)");
  Conn->Execute(u"INSERT INTO L VALUES (1, 1, 2), (2, 1, 'много'), (3, 'два', 4)");
  TADOCommand Sum(nullptr);
  Sum.SetConnection(Conn.get());
  Sum.SetCommandText(u"INSERT INTO S SELECT C, SUM(AM) FROM L GROUP BY C");
  try {
    Sum.Execute();
    ADD_FAILURE() << "ran";
  } catch (const EADOStoredValue& E) {
    std::vector<String> Named;
    for (const TStoredValueFault& F : E.Faults()) Named.push_back(F.Table + u"." + F.Field + u" " + F.Key);
    EXPECT_EQ(Named, (std::vector<String>{u"L.C RID = 3", u"L.AM RID = 2"}));
    EXPECT_EQ(E.Message().find(u"kind"), String::npos) << "told in Russian";
  }
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM S"), Variant(0));
  Conn->Execute(u"UPDATE L SET AM = 3, C = 2 WHERE RID IN (2, 3)");
  EXPECT_EQ(Sum.Execute(), 2);
}


// A query whose SQL fails over a value its field cannot hold (a share of text or bytes SQL
// divides by as 0) refuses for that value, naming its row, when it opens and when its master
// moves; a share that is 0 indeed keeps the database's own error.
TEST_F(ADODB, QueryFailingOverAValueItsFieldCannotHoldRefusesForIt) {
  const struct {
    const char16_t* Share;
    bool Refused;
  } Cases[] = {{u"'много'", true}, {u"X'00FF'", true}, {u"''", true}, {u"0", false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Share));
    Conn->Execute(String(u"UPDATE DS_COLOR_REC SET AM = ") + C.Share + u" WHERE RID = 3");
    auto Master = Query(u"SELECT * FROM DS_COLOR ORDER BY ID");
    TDataSource Source(nullptr);
    Source.SetDataSet(Master.get());
    auto Detail = Query(u"SELECT RID, FDIV(100, AM) AS R FROM DS_COLOR_REC WHERE COLOR_ID=:ID");
    Detail->SetDataSource(&Source);
    auto Whole = Query(u"SELECT SUM(FDIV(100, AM)) FROM DS_COLOR_REC");
    Master->Open();
    Detail->Open();
    for (const std::function<void()>& Run : std::initializer_list<std::function<void()>>{
             [&] { Master->Next(); }, [&] { Whole->Open(); }}) {
      try {
        Run();
        ADD_FAILURE() << "no error";
      } catch (const EADOStoredValue& E) {
        EXPECT_TRUE(C.Refused);
        ASSERT_EQ(E.Faults().size(), 1u);
        EXPECT_EQ(E.Faults()[0].Table + u"." + E.Faults()[0].Field + u" " + E.Faults()[0].Key,
                  u"DS_COLOR_REC.AM RID = 3");
      } catch (const EDatabaseError& E) {
        EXPECT_FALSE(C.Refused);
        EXPECT_EQ(E.Message(), u"Division by zero");
      }
    }
    EXPECT_TRUE(Detail->IsEmpty());
  }
}


// Text in a number column that SQL matches on (a WHERE, a join, a sum) drops its row or counts
// as 0 without an error: it is told. A statement without parameters tells every such row of
// the columns it reads but does not show, on every run; one with parameters the rows its
// linked columns hold its values in. A row no parameter reaches (text in the link column
// itself) is not told on open: the actions that write from the rows ask MembershipFaults.
TEST_F(ADODB, TextInAColumnSQLMatchesOnIsToldWithTheRowsTheStatementTouches) {
  Conn->Execute(u"CREATE TABLE C (ID INTEGER PRIMARY KEY, AM REAL, NM TEXT)");
  Conn->Execute(u"CREATE TABLE L (RID INTEGER PRIMARY KEY, C_ID INTEGER, TP INTEGER, AM REAL)");
  Conn->Execute(u"INSERT INTO C VALUES (1, 100, 'a'), (2, 'сто', 'b'), (3, 100, 'c')");
  Conn->Execute(u"INSERT INTO L VALUES (1, 1, 1, 10), (2, 1, 'база', 20), (3, 'один', 1, 30), "
                u"(4, 3, 1, 'много'), (5, 3, 1, 5)");
  std::vector<String> Told;
  Conn->SetOnStoredValueFault([&Told](TComponent*, const TStoredValueFault& F) {
    Told.push_back(F.Table + u"." + F.Field + u" " + F.Key);
  });
  // Sorted: the order of the columns is the order SQLite reads them in.
  auto Named = [](const std::vector<TStoredValueFault>& Faults) {
    std::vector<String> Out;
    for (const TStoredValueFault& F : Faults) Out.push_back(F.Table + u"." + F.Field + u" " + F.Key);
    std::sort(Out.begin(), Out.end());
    return Out;
  };
  const struct {
    const char16_t* Sql;
    int Id;  // the parameter's value; 0: none
    int Rows;
    std::vector<String> Faults;   // the statement's own: the rows it touches, told on the run
    std::vector<String> Members;  // MembershipFaults
  } Cases[] = {
      {u"SELECT NM FROM C WHERE ROUND(AM, 2) = 100", 0, 2, {u"C.AM ID = 2"}, {u"C.AM ID = 2"}},
      {u"SELECT NM FROM C WHERE ROUND(AM, 2) = 100", 0, 2, {u"C.AM ID = 2"}, {u"C.AM ID = 2"}},
      {u"SELECT NM, ROUND(AM, 2) AS R FROM C", 0, 3, {u"C.AM ID = 2"}, {}},
      {u"SELECT RID FROM L WHERE C_ID = :ID AND TP = 1", 1, 1, {u"L.TP RID = 2"},
       {u"L.C_ID RID = 3", u"L.TP RID = 2"}},
      {u"SELECT RID FROM L l WHERE :ID = l.C_ID AND TP = 1", 3, 2, {}, {u"L.C_ID RID = 3", u"L.TP RID = 2"}},
      {u"SELECT C_ID, SUM(AM) AS S FROM L l WHERE l.C_ID=:ID GROUP BY C_ID", 3, 1,
       {u"L.AM RID = 4"}, {u"L.C_ID RID = 3"}},
      {u"SELECT C_ID, SUM(AM) AS S FROM L WHERE C_ID=:ID GROUP BY C_ID", 1, 1, {}, {u"L.C_ID RID = 3"}},
      // The parameter reaches L only (C has no TP): C's row is not among those it touches.
      {u"SELECT l.RID FROM L l JOIN C c ON c.ID = l.C_ID WHERE c.AM > 0 AND l.TP = :ID", 1, 3,
       {u"L.C_ID RID = 3"}, {u"C.AM ID = 2", u"L.C_ID RID = 3", u"L.TP RID = 2"}},
      // Shown values are checked as their rows come; a column summed, tested for null or
      // ordered by decides no membership.
      {u"SELECT RID, AM FROM L WHERE AM IS NOT NULL ORDER BY TP", 0, 5,
       {u"L.AM RID = 4", u"L.TP RID = 2"}, {}},
      {u"SELECT SUM(IIF(TP=1, AM, 0)) FROM L", 0, 1, {u"L.AM RID = 4", u"L.TP RID = 2"},
       {u"L.TP RID = 2"}},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Sql) + " " + std::to_string(C.Id));
    Told.clear();
    auto Q = Query(C.Sql);
    if (C.Id) Q->Parameters()->ParamByName(u"ID")->SetValue(Variant(C.Id));
    Q->Open();
    Q->ReadAllRows();
    EXPECT_EQ(Q->RecordCount(), C.Rows);
    EXPECT_EQ(Named(Q->StoredValueFaults()), C.Faults);
    std::sort(Told.begin(), Told.end());
    EXPECT_EQ(Told, C.Faults);
    EXPECT_EQ(Named(Q->MembershipFaults()), C.Members);
  }
  // A command reaching a row it matches on refuses, writing nothing; so does one whose link
  // column holds a value that may be its parameter's in some row; one reaching none runs.
  TADOCommand Set(nullptr);
  Set.SetConnection(Conn.get());
  Set.SetCommandText(u"UPDATE L SET AM = AM + 1 WHERE C_ID = :ID");
  Set.Parameters()->ParamByName(u"ID")->SetValue(Variant(1));
  EXPECT_THROW(Set.Execute(), EADOStoredValue);
  EXPECT_EQ(Scalar(u"SELECT AM FROM L WHERE RID = 1"), Variant(10.0));
  Set.Parameters()->ParamByName(u"ID")->SetValue(Variant(5));
  try {
    Set.Execute();
    ADD_FAILURE() << "ran";
  } catch (const EADOStoredValue& E) {
    EXPECT_EQ(Named(E.Faults()), std::vector<String>{u"L.C_ID RID = 3"});
  }
  Conn->Execute(u"UPDATE L SET C_ID = 2 WHERE RID = 3");
  EXPECT_EQ(Set.Execute(), 0);
  // Corrected in the file: no longer told, here or on a connection opened again.
  Conn->Execute(u"UPDATE L SET TP = 1 WHERE RID = 2");
  for (const bool Reopened : {false, true}) {
    SCOPED_TRACE(Reopened);
    if (Reopened) {
      Conn->Close();
      Conn->Open();
    }
    Told.clear();
    auto Q = Query(u"SELECT RID FROM L WHERE C_ID = :ID AND TP = 1");
    Q->Parameters()->ParamByName(u"ID")->SetValue(Variant(1));
    Q->Open();
    EXPECT_EQ(Q->RecordCount(), 2);
    EXPECT_EQ(Told, std::vector<String>{});
    EXPECT_TRUE(Q->StoredValueFaults().empty());
    EXPECT_TRUE(Q->MembershipFaults().empty());
  }
}

// A row is named by its table's key: the declared key's columns in key order, whatever order
// the table lists them in, or the rowid of a table that declares none.
TEST_F(ADODB, ARowHoldingTextIsNamedByItsTablesKey) {
  Conn->Execute(u"CREATE TABLE K (B INTEGER, N REAL, A INTEGER, PRIMARY KEY (A, B))");
  Conn->Execute(u"CREATE TABLE R (N REAL, M INTEGER)");
  Conn->Execute(u"INSERT INTO K VALUES (2, 'x', 1), (1, 5, 2)");
  Conn->Execute(u"INSERT INTO R VALUES (1, 1), ('y', 2)");
  const struct {
    const char16_t* Sql;
    const char16_t* Key;
    Variant KeyValue;
  } Cases[] = {
      {u"SELECT N FROM K", u"A = 1, B = 2", Variant::MakeNull()},
      {u"SELECT N FROM R", u"rowid = 2", Variant(2)},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Sql));
    auto Q = Query(C.Sql);
    Q->Open();
    ASSERT_EQ(Q->StoredValueFaults().size(), 1u);
    EXPECT_EQ(Q->StoredValueFaults()[0].Key, String(C.Key));
    EXPECT_EQ(Q->StoredValueFaults()[0].KeyValue.IsNull(), C.KeyValue.IsNull());
    if (!C.KeyValue.IsNull()) {
      EXPECT_EQ(Q->StoredValueFaults()[0].KeyValue, C.KeyValue);
    }
  }
}

}  // namespace

namespace {

// A damaged page is told as a damaged file, naming it; the statements that do not touch the
// damage go on working.
TEST_F(ADODB, CorruptFileIsToldAsSuch) {
  Conn->Execute(u"CREATE TABLE BIG (ID INTEGER PRIMARY KEY, T TEXT)");
  Conn->Execute(u"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
                u"INSERT INTO BIG SELECT i, printf('%0100d', i) FROM n");
  Conn->Close();
  {
    std::fstream File("DATA/test.data", std::ios::in | std::ios::out | std::ios::binary);
    File.seekp(0, std::ios::end);
    const std::streamoff Size = File.tellp();
    const std::string Garbage(4096, '\xA5');
    for (std::streamoff At = Size - 40960; At < Size - 4096; At += 8192) {
      File.seekp(At);
      File.write(Garbage.data(), std::streamsize(Garbage.size()));
    }
  }
  Conn->Open();
  try {
    Scalar(u"SELECT COUNT(*) FROM BIG WHERE T LIKE '%7%'");
    ADD_FAILURE() << "the damage went unnoticed";
  } catch (const EDatabaseError& E) {
    EXPECT_EQ(E.Message(), u"Файл базы данных повреждён: " +
                               Utf8ToString(fs::absolute("DATA/test.data").string()));
  }
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_COLOR").AsInteger(), 4);
}

}  // namespace
