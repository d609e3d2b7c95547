// DataDriverZkTest.cpp - data drivers: reading on demand from a TArrayDataSet, and posting,
// applying cached updates and their error actions against a real database file through
// TADOQuery.
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <unistd.h>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

namespace fs = std::filesystem;

namespace {

// IDs 1..Rows named n1, n2, ...
void FillRows(TArrayDataSet& P, int Rows) {
  P.FieldDefs()->Add(u"ID", ftInteger);
  P.FieldDefs()->Add(u"NM", ftWideString, 20);
  for (int I = 1; I <= Rows; ++I) P.AddRow({I, String(u"n").append(IntToStr(I))});
}

std::unique_ptr<TArrayDataSet> Provider(int Rows) {
  auto P = std::make_unique<TArrayDataSet>(nullptr);
  FillRows(*P, Rows);
  return P;
}

TEST(DataDriverZk, RecordsAreReadOnDemandOrAllOnOpen) {
  struct {
    int Rows;
    bool FetchAll;
  } Cases[] = {{3, false}, {10, false}, {1000, false}, {1000, true}};
  for (const auto& C : Cases) {
    auto P = Provider(C.Rows);
    TDataSetDriverZk Driver(nullptr);
    Driver.SetProviderDataSet(P.get());
    TMemTableZk Table(nullptr);
    Table.SetDataDriver(&Driver);
    Table.SetFetchAllOnOpen(C.FetchAll);
    Table.Open();
    const int Read = Table.MemTableData()->RecordsList()->Count();
    if (C.FetchAll)
      EXPECT_EQ(Read, C.Rows);
    else
      EXPECT_LT(Read, C.Rows) << C.Rows;
    EXPECT_EQ(Table.FieldByName(u"ID")->AsInteger(), 1);
    Table.Last();
    EXPECT_EQ(Table.RecordCount(), C.Rows);
    EXPECT_EQ(Table.FieldByName(u"ID")->AsInteger(), C.Rows);
    EXPECT_TRUE(Driver.ProviderEOF());
  }
}

TEST(DataDriverZk, ReadDataCountsTheAttemptThatMetTheEnd) {
  auto P = Provider(3);
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(P.get());
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  Table.Close();  // the structure stays; the records go when reopened
  TMemTableDataZk* Data = Table.MemTableData();
  Data->RecordsList()->Clear();
  Driver.GetDataReader();
  EXPECT_EQ(Driver.ReadData(Data, 10), 4);
  EXPECT_TRUE(Driver.ProviderEOF());
  EXPECT_EQ(Driver.ReadData(Data, 10), 0);
  EXPECT_EQ(Data->RecordsList()->Count(), 3);
}

TEST(DataDriverZk, LocateReadsRecordsUntilFoundAndFreedProviderIsForgotten) {
  auto P = Provider(50);
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(P.get());
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.Open();
  EXPECT_TRUE(Table.Locate(u"ID", 20, {}));
  EXPECT_EQ(Table.MemTableData()->RecordsList()->Count(), 20);
  EXPECT_FALSE(Table.Locate(u"ID", 99, {}));
  Table.Close();
  P.reset();
  EXPECT_EQ(Driver.ProviderDataSet(), nullptr);
}

// A driver freed under an open table closes it; the table keeps its structure and opens again
// on its own records, with no call into the freed driver.
TEST(DataDriverZk, FreedDriverClosesTheTable) {
  auto P = Provider(5);
  auto Driver = std::make_unique<TDataSetDriverZk>(nullptr);
  Driver->SetProviderDataSet(P.get());
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(Driver.get());
  Table.SetFetchAllOnOpen(true);
  Table.Open();
  Driver.reset();
  EXPECT_FALSE(Table.Active());
  EXPECT_EQ(Table.DataDriver(), nullptr);
  Table.Open();
  EXPECT_EQ(Table.RecordCount(), 5);
}

// Rows a..e (IDs 1-5) of a memory table, sorted by Order.
void FillProvider(TMemTableZk& Provider, const char16_t* Order = u"") {
  Provider.FieldDefs()->Add(u"ID", ftInteger);
  Provider.FieldDefs()->Add(u"NM", ftWideString, 20);
  Provider.CreateDataSet();
  for (int I = 1; I <= 5; ++I) Provider.AppendRecord({I, String(1, char16_t(u'a' + I - 1))});
  Provider.SetSortOrder(Order);
}

// A memory table provider freed before its driver, read in part or to its end: the driver
// forgets it, and neither the table's close nor the driver's free calls into it.
TEST(DataDriverZk, AMemoryTableProviderMayBeFreedBeforeItsDriver) {
  for (const bool ToTheEnd : {false, true}) {
    SCOPED_TRACE(ToTheEnd ? "read to its end" : "read in part");
    auto P = std::make_unique<TMemTableZk>(nullptr);
    FillProvider(*P, u"NM");
    auto Driver = std::make_unique<TDataSetDriverZk>(nullptr);
    Driver->SetProviderDataSet(P.get());
    TMemTableZk Table(nullptr);
    Table.SetDataDriver(Driver.get());
    Table.Open();
    if (ToTheEnd) Table.Last();
    ASSERT_EQ(Driver->ProviderEOF(), ToTheEnd);
    P.reset();
    EXPECT_EQ(Driver->ProviderDataSet(), nullptr);
    Table.Close();
    Table.Open();
    Driver.reset();
    EXPECT_FALSE(Table.Active());
  }
}

// A memory table as the provider: its bookmarks name row numbers, which a change above the
// record the reading stands on shifts, and a sorted one puts a changed record past the reading
// or before it. Rows read up to ReadTo, the change made on the record At: the rest is read
// from the right record, and the consumer holds what the provider holds.
TEST(DataDriverZk, ChangesThroughAMemoryTableProviderLoseAndRepeatNoRow) {
  const auto Delete = [](TMemTableZk& T) { T.Delete(); };
  const auto Rename = [](const char16_t* Name) {
    return [Name](TMemTableZk& T) {
      T.Edit();
      T.FieldByName(u"NM")->SetAsString(Name);
      T.Post();
    };
  };
  const struct {
    const char* Name;
    const char16_t* ProviderOrder;
    int ReadTo, At;
    std::function<void(TMemTableZk&)> Change;
  } Cases[] = {
      {"delete", u"", 3, 3, Delete},
      {"insert", u"", 3, 3, [](TMemTableZk& T) { T.InsertRecord({6, String(u"f")}); }},
      {"append", u"", 3, 3, [](TMemTableZk& T) { T.AppendRecord({6, String(u"f")}); }},
      {"edit", u"", 3, 3, [](TMemTableZk& T) { T.Edit(); T.FieldByName(u"NM")->SetAsString(u"z"); T.Post(); }},
      {"delete sorted", u"NM", 3, 3, Delete},
      // The reading on the last row, whose number the delete takes away.
      {"delete above the reading on the last row", u"", 4, 2, Delete},
      // Sorted: the changed record lands past the reading (a b d e c').
      {"edit moving the record past the reading", u"NM", 3, 3, Rename(u"z")},
      {"insert landing past the reading", u"NM", 3, 3, [](TMemTableZk& T) { T.InsertRecord({6, String(u"x")}); }},
      {"edit moving the record past the reading, descending", u"NM DESC", 3, 4, Rename(u"0")},
      {"edit moving a record read past the reading back before it", u"NM", 3, 3,
       [&](TMemTableZk& T) {
         Rename(u"z")(T);
         Rename(u"a0")(T);
       }},
      // The reading then stands on the moved record, the last row, which the delete takes away.
      {"delete of a record moved past the reading, the reading on it", u"NM", 3, 3,
       [&](TMemTableZk& T) {
         Rename(u"z")(T);
         ASSERT_TRUE(T.Locate(u"ID", 5, {}));
         ASSERT_TRUE(T.Locate(u"ID", 3, {}));
         Delete(T);
       }},
  };
  const auto Ids = [](TDataSet& D) {
    std::vector<int> Result;
    for (D.First(); !D.Eof(); D.Next()) Result.push_back(D.FieldByName(u"ID")->AsInteger());
    std::sort(Result.begin(), Result.end());
    return Result;
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TMemTableZk Provider(nullptr);
    FillProvider(Provider, C.ProviderOrder);
    TDataSetDriverZk Driver(nullptr);
    Driver.SetProviderDataSet(&Provider);
    TMemTableZk Table(nullptr);
    Table.SetDataDriver(&Driver);
    Table.Open();
    ASSERT_TRUE(Table.Locate(u"ID", C.ReadTo, {}));
    ASSERT_EQ(Table.RecordCount(), C.ReadTo) << "the reading on the next row";
    ASSERT_TRUE(Table.Locate(u"ID", C.At, {}));
    C.Change(Table);
    const std::vector<int> Shown = Ids(Table);
    Table.Close();
    Provider.Open();
    EXPECT_EQ(Shown, Ids(Provider));
  }
}

// Every row read: the provider's cursor is its user's. An edit that moves another record of a
// sorted provider across it (the driver refreshes the provider first) leaves it on its record.
TEST(DataDriverZk, ProviderStaysOnItsRecordWhenAChangeMovesAnother) {
  TMemTableZk P(nullptr);
  FillProvider(P, u"NM");
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(&P);
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.SetFetchAllOnOpen(true);
  Table.Open();
  ASSERT_TRUE(P.Locate(u"ID", 4, {}));
  ASSERT_TRUE(Table.Locate(u"ID", 2, {}));
  Table.Edit();
  Table.FieldByName(u"NM")->SetAsString(u"z");
  Table.Post();
  EXPECT_EQ(P.FieldByName(u"ID")->AsInteger(), 4);
  EXPECT_EQ(P.RecNo(), 3) << "a c d e z";
}

// Every row read: the provider's cursor is its user's, and an edit of the record it stands on
// leaves it there, although the record is no longer what it was.
TEST(DataDriverZk, ProviderStaysOnTheRecordAChangeEdited) {
  auto P = Provider(5);
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(P.get());
  TMemTableZk Table(nullptr);
  Table.SetDataDriver(&Driver);
  Table.SetFetchAllOnOpen(true);
  Table.Open();
  ASSERT_TRUE(P->Locate(u"ID", 2, {}));
  ASSERT_TRUE(Table.Locate(u"ID", 2, {}));
  Table.Edit();
  Table.FieldByName(u"NM")->SetAsString(u"z");
  Table.Post();
  EXPECT_EQ(P->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(P->FieldByName(u"NM")->AsString(), u"z");
}

// A provider whose filter hides what the change posts: the record edited out of its rows, or
// one appended that it never shows. The provider then stands on another record, whose values
// the changed record does not take, and the reading, wherever it stood, goes on from the right
// row: every row once, the changed record as it was posted.
TEST(DataDriverZk, ARecordTheProviderHidesOnThePostKeepsItsValuesAndTheReadingItsPlace) {
  const std::function<std::unique_ptr<TDataSet>()> Kinds[] = {
      [] {
        auto P = std::make_unique<TMemTableZk>(nullptr);
        FillProvider(*P);
        return P;
      },
      [] { return std::unique_ptr<TDataSet>(Provider(5)); },
  };
  for (const auto& Make : Kinds)
    for (const bool Append : {false, true})
      for (int ReadTo = 1; ReadTo <= 5; ++ReadTo)
        for (int At = 1; At <= 5; ++At) {
          SCOPED_TRACE(testing::Message() << (Append ? "append" : "edit ") << At << ", read to " << ReadTo);
          const std::unique_ptr<TDataSet> P = Make();
          P->SetFilter(u"NM <> 'z'");
          P->SetFilteredValue(true);
          TDataSetDriverZk Driver(nullptr);
          Driver.SetProviderDataSet(P.get());
          TMemTableZk Table(nullptr);
          Table.SetDataDriver(&Driver);
          Table.Open();
          ASSERT_TRUE(Table.Locate(u"ID", ReadTo, {}));
          if (Append) {
            Table.AppendRecord({6, String(u"z")});
          } else {
            ASSERT_TRUE(Table.Locate(u"ID", At, {}));
            Table.Edit();
            Table.FieldByName(u"NM")->SetAsString(u"z");
            Table.Post();
          }
          const int Changed = Append ? 6 : At;
          std::vector<int> Ids;
          for (Table.First(); !Table.Eof(); Table.Next()) {
            const int Id = Table.FieldByName(u"ID")->AsInteger();
            Ids.push_back(Id);
            if (Id == Changed) {
              EXPECT_EQ(Table.FieldByName(u"NM")->AsString(), u"z");
            }
          }
          std::sort(Ids.begin(), Ids.end());
          std::vector<int> Expected{1, 2, 3, 4, 5, 6};
          Expected.resize(Append ? 6 : 5);
          EXPECT_EQ(Ids, Expected);
          EXPECT_EQ(P->RecordCount(), Append ? 5 : 4);
          if (Append) break;
        }
}

// A provider that gives no record numbers; its bookmarks name its rows.
class TUnnumberedProvider : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;

protected:
  int GetRecNo() const override { return -1; }
};

// A provider without record numbers comes back by its bookmark: the reading on ID 4 goes on
// from there after a change above it, and one standing past its last row stays there.
TEST(DataDriverZk, ProviderWithoutRecordNumbersComesBackByItsBookmark) {
  for (const int ReadTo : {3, 5}) {
    SCOPED_TRACE(ReadTo);
    TUnnumberedProvider P(nullptr);
    FillRows(P, 5);
    TDataSetDriverZk Driver(nullptr);
    Driver.SetProviderDataSet(&P);
    TMemTableZk Table(nullptr);
    Table.SetDataDriver(&Driver);
    Table.Open();
    ASSERT_TRUE(Table.Locate(u"ID", ReadTo, {}));
    ASSERT_TRUE(Table.Locate(u"ID", 2, {}));
    Table.Edit();
    Table.FieldByName(u"NM")->SetAsString(u"z");
    Table.Post();
    Table.Delete();
    std::vector<int> Ids;
    for (Table.First(); !Table.Eof(); Table.Next()) Ids.push_back(Table.FieldByName(u"ID")->AsInteger());
    EXPECT_EQ(Ids, (std::vector<int>{1, 3, 4, 5}));
  }
}

// A material table in a database file, read and written through TADOQuery.
class DataDriverFile : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() / ("vorenta_driver_" + std::to_string(getpid()));
    fs::create_directories(Dir);
    std::ofstream(Dir / "lkm.data").close();
    Conn = std::make_unique<TADOConnection>(nullptr);
    Conn->SetConnectionString(Utf8ToString("Data Source=" + (Dir / "lkm.data").string()));
    Conn->Open();
    Conn->Execute(u"CREATE TABLE LKM (ID INTEGER PRIMARY KEY AUTOINCREMENT, NM VARCHAR(40),"
                  u" PRICE REAL CHECK (PRICE >= 0))");
    Conn->Execute(u"INSERT INTO LKM (NM, PRICE) VALUES ('a', 1), ('b', 2), ('c', 3)");
    Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Conn.get());
    Query->SQL()->SetText(u"SELECT ID, NM, PRICE FROM LKM ORDER BY ID");
    Driver = std::make_unique<TDataSetDriverZk>(nullptr);
    Driver->SetProviderDataSet(Query.get());
    Table = std::make_unique<TMemTableZk>(nullptr);
    Table->SetName(u"MT");
    Table->SetDataDriver(Driver.get());
  }
  void TearDown() override {
    Table.reset();
    Driver.reset();
    Query.reset();
    Conn.reset();
    fs::remove_all(Dir);
  }
  // The table's rows as a second connection sees them: "ID:NM:PRICE" joined by blanks.
  String FileRows() {
    TADOConnection Other(nullptr);
    Other.SetConnectionString(Conn->ConnectionString());
    Other.Open();
    TADOQuery Q(nullptr);
    Q.SetConnection(&Other);
    Q.SQL()->SetText(u"SELECT ID, NM, PRICE FROM LKM ORDER BY ID");
    Q.Open();
    String Result;
    for (; !Q.Eof(); Q.Next()) {
      if (!Result.empty()) Result += u' ';
      Result += Q.FieldByName(u"ID")->AsString() + u":" + Q.FieldByName(u"NM")->AsString() + u":" +
                Q.FieldByName(u"PRICE")->AsString();
    }
    return Result;
  }
  // The memory table's rows, every one read, in the same form and in ID order.
  String TableRows() {
    std::vector<std::pair<int, String>> Rows;
    for (Table->First(); !Table->Eof(); Table->Next())
      Rows.emplace_back(Table->FieldByName(u"ID")->AsInteger(), Table->FieldByName(u"ID")->AsString() + u":" +
                                                                    Table->FieldByName(u"NM")->AsString() + u":" +
                                                                    Table->FieldByName(u"PRICE")->AsString());
    std::sort(Rows.begin(), Rows.end());
    String Result;
    for (const auto& Row : Rows) Result += (Result.empty() ? u"" : u" ") + Row.second;
    return Result;
  }
  fs::path Dir;
  std::unique_ptr<TADOConnection> Conn;
  std::unique_ptr<TADOQuery> Query;
  std::unique_ptr<TDataSetDriverZk> Driver;
  std::unique_ptr<TMemTableZk> Table;
};

TEST_F(DataDriverFile, EditInsertAndDeleteReachTheFileAndTheNewKeyLandsInTheRecord) {
  Table->Open();
  ASSERT_TRUE(Table->Locate(u"ID", 2, {}));
  Table->Edit();
  Table->FieldByName(u"NM")->SetAsString(u"B");
  Table->Post();
  Table->Append();
  Table->FieldByName(u"NM")->SetAsString(u"d");
  Table->FieldByName(u"PRICE")->SetAsFloat(4);
  Table->Post();
  EXPECT_EQ(Table->FieldByName(u"ID")->AsInteger(), 4);
  ASSERT_TRUE(Table->Locate(u"ID", 1, {}));
  Table->Delete();
  EXPECT_EQ(FileRows(), u"2:B:2 3:c:3 4:d:4");
}

// Each change made where the reading stands exactly past the file's last row (the last ID
// located: every row read, the end not yet met), on a table opened afresh: no row is read a
// second time and none is missing once the rest is read.
TEST_F(DataDriverFile, ChangeAtTheLastRowReadsNoRowTwice) {
  const struct {
    const char* Name;
    std::function<void(TMemTableZk&)> Change;
  } Cases[] = {
      {"edit", [](TMemTableZk& T) { T.Edit(); T.FieldByName(u"NM")->SetAsString(u"C"); T.Post(); }},
      {"insert", [](TMemTableZk& T) { T.Insert(); T.FieldByName(u"NM")->SetAsString(u"i"); T.Post(); }},
      {"append", [](TMemTableZk& T) { T.Append(); T.FieldByName(u"NM")->SetAsString(u"j"); T.Post(); }},
      {"delete", [](TMemTableZk& T) { T.Delete(); }},
      {"refresh", [](TMemTableZk& T) { T.RefreshRecord(); }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Table->Close();
    Table->Open();
    Table->Last();
    const int LastId = Table->FieldByName(u"ID")->AsInteger();
    Table->Close();
    Table->Open();
    ASSERT_TRUE(Table->Locate(u"ID", LastId, {}));
    ASSERT_TRUE(Query->Eof());
    ASSERT_FALSE(Driver->ProviderEOF());
    C.Change(*Table);
    EXPECT_EQ(TableRows(), FileRows());
  }
}

TEST_F(DataDriverFile, RowChangedBehindItsBackFailsThePostAndLeavesTheFile) {
  Table->Open();
  Table->Last();  // every record read: the provider may read its rows again
  Conn->Execute(u"UPDATE LKM SET NM = 'other' WHERE ID = 1");
  Table->First();
  Table->Edit();
  Table->FieldByName(u"NM")->SetAsString(u"mine");
  try {
    Table->Post();
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_NE(E.Message().find(u"Record not found or changed"), String::npos);
  }
  EXPECT_EQ(FileRows(), u"1:other:1 2:b:2 3:c:3");
}

TEST_F(DataDriverFile, UpdateErrorActionsOnARealConstraintError) {
  struct {
    TUpdateErrorActionZk Action;
    int Applied;
    const char16_t* File;
    int Pending;        // changes left in the log
    bool ErrorKept;     // the failing record holds its error
  } Cases[] = {
      {ueaCountinueSkip, 2, u"1:A:1 2:b:2 3:C:3", 1, true},
      {ueaCountinueZk, 2, u"1:A:1 2:b:2 3:C:3", 0, true},
      {ueaBreakAbortZk, 1, u"1:A:1 2:b:2 3:c:3", 2, true},
  };
  for (const auto& C : Cases) {
    if (&C != &Cases[0]) {  // a fresh file for each action
      TearDown();
      SetUp();
    }
    Table->Open();
    Table->SetCachedUpdates(true);
    Table->Last();
    const char16_t* Names[] = {u"A", u"B", u"C"};
    for (int Id = 1; Id <= 3; ++Id) {
      ASSERT_TRUE(Table->Locate(u"ID", Id, {}));
      Table->Edit();
      Table->FieldByName(u"NM")->SetAsString(Names[Id - 1]);
      if (Id == 2) Table->FieldByName(u"PRICE")->SetAsFloat(-5);  // breaks the CHECK
      Table->Post();
    }
    Driver->SetOnUpdateError([&](TDataDriverZk*, TMemTableDataZk*, TMemoryRecordZk*, TUpdateErrorActionZk& A) {
      A = C.Action;
    });
    EXPECT_EQ(Table->ApplyUpdates(-1), C.Applied);
    EXPECT_EQ(FileRows(), C.File);
    int Pending = 0;
    for (TMemoryRecordZk* Rec : Table->MemTableData()->RecordsList()->DeltaList())
      if (Rec) ++Pending;
    EXPECT_EQ(Pending, C.Pending) << C.Action;
    ASSERT_TRUE(Table->Locate(u"ID", 2, {}));
    EXPECT_EQ(Table->UpdateError() != nullptr, C.ErrorKept);
  }
}

// A driver table starts out of cached mode: rows loaded "through the cache" are fetched, never
// written to the file, unless the table was put in cached mode, where they wait in the log.
TEST_F(DataDriverFile, LoadFromDataSetWritesNothingAndLogsOnlyInCachedMode) {
  TArrayDataSet Source(nullptr);
  Source.FieldDefs()->Add(u"ID", ftInteger);
  Source.FieldDefs()->Add(u"NM", ftWideString, 20);
  Source.FieldDefs()->Add(u"PRICE", ftFloat);
  Source.AddRow({9, u"z", 4.0});
  for (bool Cached : {false, true}) {
    SCOPED_TRACE(Cached ? "cached" : "not cached");
    Table->Close();
    Table->SetCachedUpdates(Cached);
    Table->Open();
    Table->Last();
    EXPECT_EQ(Table->CachedUpdates(), Cached);
    EXPECT_EQ(Table->LoadFromDataSet(&Source, 0, lmAppend, true), 1);
    EXPECT_EQ(Table->RecordCount(), 4);
    EXPECT_EQ(Table->MemTableData()->RecordsList()->HasCachedChanges(), Cached);
    EXPECT_EQ(FileRows(), u"1:a:1 2:b:2 3:c:3");
  }
}

TEST_F(DataDriverFile, BreakRaiseLeavesTheRestPendingAndAFailedOpenLeavesTheTableClosed) {
  Table->Open();
  Table->SetCachedUpdates(true);
  Table->First();
  Table->Edit();
  Table->FieldByName(u"PRICE")->SetAsFloat(-1);
  Table->Post();
  EXPECT_THROW(Table->ApplyUpdates(-1), EDatabaseError);
  EXPECT_TRUE(Table->MemTableData()->RecordsList()->HasCachedChanges());
  Table->Close();
  Query->SQL()->SetText(u"SELECT NOPE FROM LKM");
  EXPECT_THROW(Table->Open(), EDatabaseError);
  EXPECT_FALSE(Table->Active());
}

// A failed immediate apply of an insert or a delete raises out of Post or Delete and cancels
// the view's pending change: the table keeps what the file has.
TEST_F(DataDriverFile, FailedInsertOrDeleteLeavesTableAndFileAsTheyWere) {
  Table->Open();
  Table->Last();
  Table->Append();
  Table->FieldByName(u"NM")->SetAsString(u"bad");
  Table->FieldByName(u"PRICE")->SetAsFloat(-1);  // breaks the CHECK
  EXPECT_THROW(Table->Post(), EDatabaseError);
  Table->Cancel();
  EXPECT_EQ(Table->RecordCount(), 3);
  Conn->Execute(u"DELETE FROM LKM WHERE ID = 3");
  ASSERT_TRUE(Table->Locate(u"ID", 3, {}));
  try {
    Table->Delete();
    FAIL();
  } catch (const EDatabaseError& E) {
    EXPECT_NE(E.Message().find(u"Record not found or changed"), String::npos);
  }
  EXPECT_EQ(Table->RecordCount(), 3);
  EXPECT_TRUE(Table->Locate(u"ID", 3, {}));
  EXPECT_EQ(FileRows(), u"1:a:1 2:b:2");
}

// A change the file refuses while the reading stands on ID 3 (IDs 1 and 2 read): an edit the
// CHECK refuses, a delete of a row gone behind the table's back. The reading goes on from ID 3.
TEST_F(DataDriverFile, RefusedChangeKeepsTheReadingPlace) {
  const struct {
    const char* Name;
    std::function<void(TMemTableZk&)> Change;
  } Cases[] = {
      {"edit", [](TMemTableZk& T) {
         T.Edit();
         T.FieldByName(u"PRICE")->SetAsFloat(-1);
         EXPECT_THROW(T.Post(), EDatabaseError);
         T.Cancel();
       }},
      {"delete", [this](TMemTableZk& T) {
         Conn->Execute(u"DELETE FROM LKM WHERE ID = 1");
         EXPECT_THROW(T.Delete(), EDatabaseError);
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Table->Close();
    Table->Open();
    ASSERT_TRUE(Table->Locate(u"ID", 2, {}));
    ASSERT_EQ(Table->RecordCount(), 2);
    ASSERT_TRUE(Table->Locate(u"ID", 1, {}));
    C.Change(*Table);
    std::vector<int> Ids;
    for (Table->First(); !Table->Eof(); Table->Next()) Ids.push_back(Table->FieldByName(u"ID")->AsInteger());
    EXPECT_EQ(Ids, (std::vector<int>{1, 2, 3}));
  }
}

TEST(ADOQueryProvider, QueryReportsItsParameters) {
  TADOQuery Q(nullptr);
  Q.SQL()->SetText(u"SELECT * FROM T WHERE A = :A AND B = :B");
  TDataSet& Base = Q;
  ASSERT_NE(Base.PSGetParams(), nullptr);
  EXPECT_EQ(Base.PSGetParams()->Count(), 2);
}

}  // namespace

namespace {

// The three master-detail sides over a provider that answers its GRP parameter: the rows
// shown per master move, and how often the provider was queried (its RunCount).
TEST(DataDriverZk, MasterDetailSidesRowsAndProviderRunsPerMasterMove) {
  struct {
    TMasterDetailSideZk Side;
    std::vector<int> Runs;  // provider runs after opening and after each master move
  } Cases[] = {
      {mdsOnSelfZk, {1, 1, 1, 1}},
      {mdsOnProviderZk, {1, 2, 2, 3}},
      {mdsOnSelfAfterProviderZk, {1, 2, 2, 2}},
  };
  const int MasterRecNos[] = {2, 3, 1};  // groups 2, 2 again, then 1 again
  const std::vector<int> Rows[] = {{1, 2}, {3, 4}, {3, 4}, {1, 2}};
  for (const auto& C : Cases) {
    TArrayDataSet Master(nullptr);
    Master.FieldDefs()->Add(u"GRP", ftInteger);
    for (int G : {1, 2, 2}) Master.AddRow({G});
    Master.Open();
    TDataSource Source(nullptr);
    Source.SetDataSet(&Master);
    TArrayDataSet P(nullptr);
    P.FieldDefs()->Add(u"ID", ftInteger);
    P.FieldDefs()->Add(u"GRP", ftInteger);
    for (int I = 1; I <= 6; ++I) P.AddRow({I, (I + 1) / 2});
    TParam* Grp = P.Params()->CreateParam(ftInteger, u"GRP", ptInput);
    P.SetOnFilterRecordValue([&](TDataSet* D, bool& Accept) {
      Accept = Grp->IsNull() || D->FieldByName(u"GRP")->AsInteger() == Grp->AsInteger();
    });
    P.SetFilteredValue(C.Side != mdsOnSelfZk);
    TDataSetDriverZk Driver(nullptr);
    Driver.SetProviderDataSet(&P);
    TMemTableZk Detail(nullptr);
    Detail.SetDataDriver(&Driver);
    Detail.SetMasterDetailSide(C.Side);
    Detail.SetMasterSource(&Source);
    Detail.SetMasterFields(u"GRP");
    if (C.Side != mdsOnProviderZk) Detail.SetDetailFields(u"GRP");
    Detail.Open();
    auto Ids = [&] {
      std::vector<int> Out;
      for (Detail.First(); !Detail.Eof(); Detail.Next()) Out.push_back(Detail.FieldByName(u"ID")->AsInteger());
      return Out;
    };
    EXPECT_EQ(Ids(), Rows[0]) << C.Side;
    EXPECT_EQ(P.RunCount(), C.Runs[0]) << C.Side;
    for (int Step = 0; Step < 3; ++Step) {
      Master.SetRecNo(MasterRecNos[Step]);
      EXPECT_EQ(Ids(), Rows[Step + 1]) << C.Side << " step " << Step;
      EXPECT_EQ(P.RunCount(), C.Runs[Step + 1]) << C.Side << " step " << Step;
    }
  }
}

// A detail that reopens for each master value and whose reopen raises: the caller has the error,
// and the table's controls follow it again (they were off for the reopen).
TEST(DataDriverZk, AProviderSideDetailWhoseReopenRaisedHasItsControlsBack) {
  for (const bool InClose : {true, false}) {
    TArrayDataSet Master(nullptr);
    Master.FieldDefs()->Add(u"GRP", ftInteger);
    for (int G : {1, 2, 3}) Master.AddRow({G});
    Master.Open();
    TDataSource Source(nullptr);
    Source.SetDataSet(&Master);
    TArrayDataSet P(nullptr);
    P.FieldDefs()->Add(u"ID", ftInteger);
    P.FieldDefs()->Add(u"GRP", ftInteger);
    for (int I = 1; I <= 6; ++I) P.AddRow({I, (I + 1) / 2});
    TParam* Grp = P.Params()->CreateParam(ftInteger, u"GRP", ptInput);
    P.SetOnFilterRecordValue([&](TDataSet* D, bool& Accept) { Accept = D->FieldByName(u"GRP")->AsInteger() == Grp->AsInteger(); });
    P.SetFilteredValue(true);
    TDataSetDriverZk Driver(nullptr);
    Driver.SetProviderDataSet(&P);
    TMemTableZk Detail(nullptr);
    Detail.SetDataDriver(&Driver);
    Detail.SetMasterDetailSide(mdsOnProviderZk);
    Detail.SetMasterSource(&Source);
    Detail.SetMasterFields(u"GRP");
    Detail.Open();
    auto Raise = [](TDataSet*) { throw Exception(u"обработчик отказал"); };
    if (InClose) Detail.SetBeforeClose(Raise);
    else Detail.SetAfterOpen(Raise);
    EXPECT_THROW(Master.SetRecNo(2), Exception) << InClose;
    EXPECT_FALSE(Detail.ControlsDisabled()) << InClose;
  }
}

}  // namespace
