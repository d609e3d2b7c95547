// MoveReadsTest.cpp - the read a master move's details share, where a user's handler meets it:
// a handler that closes the connection inside the move, a box opened inside it, and a query
// whose connection is closed taking changes to its fields.
#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/classes/LoopWaits.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"
#include "platform/sqlite/tests/SqliteFileFixture.h"

namespace move_reads {

class MoveReads : public SqliteFileFixture {
protected:
  void SetUp() override {
    MakeFile("vorenta_move_reads",
             "PRAGMA journal_mode=DELETE;"
             "CREATE TABLE T (ID INTEGER PRIMARY KEY, QTY INTEGER, PRICE REAL);"
             "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 200) "
             "INSERT INTO T SELECT I, I % 7, I * 1.5 FROM N;");
    Master = Query(u"SELECT * FROM T WHERE ID <= 20 ORDER BY ID");
    MasterSource.SetDataSet(Master.get());
    Lines = Query(u"SELECT ID, PRICE FROM T WHERE QTY = :QTY ORDER BY ID");
    Sums = Query(u"SELECT count(*) AS N, sum(PRICE) AS S FROM T WHERE QTY = :QTY");
    Lines->SetDataSource(&MasterSource);
    Sums->SetDataSource(&MasterSource);
    LinesSource.SetDataSet(Lines.get());
  }
  void TearDown() override {
    LinesSource.SetOnDataChange(nullptr);
    Master->SetAfterScroll(nullptr);
    Sums.reset();
    Lines.reset();
    Master.reset();
    SqliteFileFixture::TearDown();
  }
  std::unique_ptr<TADOQuery> Query(const String& Sql) {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(Conn.get());
    Q->SQL()->SetText(Sql);
    return Q;
  }
  void OpenAll() {
    Master->Open();
    Lines->Open();
    Sums->Open();
  }
  // The process's descriptors open on the file (the test's own handle holds one).
  int Descriptors() const {
    int N = 0;
    const auto Target = std::filesystem::canonical(File);
    for (const auto& Entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code Ec;
      const auto Link = std::filesystem::read_symlink(Entry.path(), Ec);
      if (!Ec && Link == Target) ++N;
    }
    return N;
  }
  // Another program's write, waiting for no lock.
  int TryWrite(const std::string& Sql) {
    sqlite3* Other = nullptr;
    sqlite3_open(File.c_str(), &Other);
    const int Rc = sqlite3_exec(Other, ("PRAGMA busy_timeout=0;" + Sql).c_str(), nullptr,
                                nullptr, nullptr);
    sqlite3_close(Other);
    return Rc;
  }
  double PlainSum(int Qty) {
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Raw, ("SELECT sum(PRICE) FROM T WHERE QTY = " + std::to_string(Qty)).c_str(),
                       -1, &S, nullptr);
    sqlite3_step(S);
    const double Sum = sqlite3_column_double(S, 0);
    sqlite3_finalize(S);
    return Sum;
  }
  // The details agree with the file read plainly for the master's row.
  void ExpectDetailsFollow() {
    const int Qty = Master->FieldByName(u"QTY")->AsInteger();
    double LinesSum = 0;
    for (Lines->First(); !Lines->Eof(); Lines->Next()) LinesSum += Lines->FieldByName(u"PRICE")->AsFloat();
    EXPECT_DOUBLE_EQ(LinesSum, PlainSum(Qty));
    EXPECT_DOUBLE_EQ(Sums->FieldByName(u"S")->AsFloat(), PlainSum(Qty));
  }

  std::unique_ptr<TADOQuery> Master, Lines, Sums;
  TDataSource MasterSource{nullptr};
  TDataSource LinesSource{nullptr};
};

// A handler that closes the connection inside a master move, before the details have run or
// while the first one holds the move's read: the queries close, the file is let go (no handle
// or descriptor of the connection left, another program takes it at once), and the connection
// opened again follows moves as before.
TEST_F(MoveReads, AConnectionClosedInsideAMoveLetsTheFileGo) {
  Conn->Close();
  const int Own = Descriptors();
  for (const char* Where : {"master's AfterScroll", "first detail's data change"}) {
    SCOPED_TRACE(Where);
    Conn->Open();
    bool Close = false;
    auto CloseOnce = [&] {
      if (std::exchange(Close, false)) Conn->Close();
    };
    if (std::string(Where) == "master's AfterScroll")
      Master->SetAfterScroll([&](TDataSet*) { CloseOnce(); });
    else
      LinesSource.SetOnDataChange([&](TObject*, TField*) { CloseOnce(); });
    OpenAll();
    Master->Next();
    Close = true;
    Master->Next();
    EXPECT_FALSE(Conn->Connected());
    EXPECT_FALSE(Master->Active() || Lines->Active() || Sums->Active());
    EXPECT_EQ(Descriptors(), Own);
    EXPECT_EQ(TryWrite("BEGIN EXCLUSIVE; UPDATE T SET PRICE = PRICE + 1 WHERE ID = 3; COMMIT"),
              SQLITE_OK);
    Conn->Open();
    OpenAll();
    for (int Move = 0; Move < 3; ++Move) {
      Master->Next();
      ExpectDetailsFollow();
      EXPECT_EQ(TryWrite("BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
    }
    Master->SetAfterScroll(nullptr);
    LinesSource.SetOnDataChange(nullptr);
    Conn->Close();
  }
}

// A box a detail's handler opens inside the move waits for its user: the move's read ends when
// its loop goes to wait, so another program writes while the box is open, and the details that
// run after it read the file as that program left it.
TEST_F(MoveReads, ABoxOpenedInsideAMoveLetsOtherProgramsWrite) {
  int Written = -1;
  bool Box = false;
  LinesSource.SetOnDataChange([&](TObject*, TField*) {
    if (!std::exchange(Box, false)) return;
    LoopWaits();  // as the box's loop does while it waits
    Written = TryWrite("UPDATE T SET PRICE = PRICE + 100 WHERE QTY = " +
                       StringToUtf8(Master->FieldByName(u"QTY")->AsString()));
  });
  OpenAll();
  for (int Move = 0; Move < 4; ++Move) {
    SCOPED_TRACE("move " + std::to_string(Move));
    Box = true;
    Master->Next();
    EXPECT_EQ(Written, SQLITE_OK);
    const int Qty = Master->FieldByName(u"QTY")->AsInteger();
    EXPECT_DOUBLE_EQ(Sums->FieldByName(u"S")->AsFloat(), PlainSum(Qty));
    EXPECT_EQ(TryWrite("BEGIN EXCLUSIVE; COMMIT"), SQLITE_OK);
  }
}

// A query whose connection is closed (not yet opened, or closed after use) takes a field
// added, moved or freed, as a data module's fields are made before it connects; opened, it
// shows its rows in those fields.
TEST_F(MoveReads, AQueryWhoseConnectionIsClosedTakesChangesToItsFields) {
  for (const bool Used : {false, true}) {
    SCOPED_TRACE(Used ? "closed after use" : "never opened");
    if (!Conn->Connected()) Conn->Open();
    auto Detail = Query(u"SELECT ID, PRICE FROM T WHERE QTY = :QTY ORDER BY ID");
    Detail->SetDataSource(&MasterSource);
    if (Used) {
      OpenAll();
      Detail->Open();
      Master->Next();
    }
    Conn->Close();
    ASSERT_FALSE(Detail->Active());
    auto* Price = new TFloatField(Detail.get());
    Price->SetFieldName(u"PRICE");
    Price->SetDataSet(Detail.get());
    auto* Id = new TIntegerField(Detail.get());
    Id->SetFieldName(u"ID");
    Id->SetDataSet(Detail.get());
    auto* Spare = new TIntegerField(Detail.get());
    Spare->SetFieldName(u"SPARE");
    Spare->SetDataSet(Detail.get());
    Detail->Fields()->SetFieldIndex(Id, 0);
    delete Spare;
    Conn->Open();
    Master->Open();
    Detail->Open();
    EXPECT_EQ(Detail->Fields()->Fields(0), Id);
    double Sum = 0;
    for (Detail->First(); !Detail->Eof(); Detail->Next()) Sum += Price->AsFloat();
    EXPECT_DOUBLE_EQ(Sum, PlainSum(Master->FieldByName(u"QTY")->AsInteger()));
    Detail.reset();
    Conn->Close();
  }
}

}  // namespace move_reads
