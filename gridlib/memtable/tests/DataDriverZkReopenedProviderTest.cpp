// DataDriverZkReopenedProviderTest.cpp - a table read on demand while the program closes its
// provider and opens it again, runs its statement again with other parameters or remakes its
// fields: the table reads on from the reopened provider when it shows the rows read so far,
// otherwise it stops with an error; no record gets another row's values, and a record read
// again afresh keeps its own key.
#include "ScratchFolder.h"
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

namespace fs = std::filesystem;

namespace {

constexpr int Rows = 12;

class DataDriverReopened : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = ScratchFolder("driver-reopened");
    const fs::path File = Dir / "rows.data";
    sqlite3* Db = nullptr;
    sqlite3_open(File.string().c_str(), &Db);
    std::string Sql = "CREATE TABLE T (ID INTEGER PRIMARY KEY, NM VARCHAR(20));";
    for (int Id = 1; Id <= Rows; ++Id) Sql += "INSERT INTO T VALUES (" + std::to_string(Id) + ", 'n" + std::to_string(Id) + "');";
    sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(Db);
    Conn.SetConnectionString(Utf8ToString("Data Source=" + File.string()));
    Conn.Open();
    Query.SetConnection(&Conn);
    Query.SQL()->SetText(u"SELECT ID, NM FROM T WHERE ID > :LO ORDER BY ID");
    Query.Parameters()->ParamByName(u"LO")->SetValue(0);
    Array.FieldDefs()->Add(u"ID", ftInteger);
    Array.FieldDefs()->Add(u"NM", ftWideString, 20);
    for (int Id = 1; Id <= Rows; ++Id) Array.AddRow({Id, u"n" + IntToStr(Id)});
    Memory.FieldDefs()->Add(u"ID", ftInteger);
    Memory.FieldDefs()->Add(u"NM", ftWideString, 20);
    Memory.CreateDataSet();
    for (int Id = 1; Id <= Rows; ++Id) Memory.AppendRecord({Id, u"n" + IntToStr(Id)});
  }
  void TearDown() override {
    Query.Close();
    Conn.Close();
    fs::remove_all(Dir);
  }

  // Opens a table over Provider read on demand and reads its first rows.
  void OpenOver(TDataSet* Provider, TDataSetDriverZk& Driver, TMemTableZk& Table) {
    Driver.SetProviderDataSet(Provider);
    Table.SetDataDriver(&Driver);
    Table.Open();
    for (int I = 0; I < 3; ++I) Table.Next();
    ASSERT_FALSE(Driver.ProviderEOF());
  }

  // Every row the table shows must be its own: ID n and name "nn".
  static void ExpectOwnRows(TMemTableZk& Table, const std::string& Case) {
    int Last = 0;
    for (Table.First(); !Table.Eof(); Table.Next()) {
      const int Id = Table.FieldByName(u"ID")->AsInteger();
      EXPECT_EQ(Table.FieldByName(u"NM")->AsString(), u"n" + IntToStr(Id)) << Case;
      EXPECT_GT(Id, Last) << Case << ": a row read twice or out of order";
      Last = Id;
    }
  }

  // The table shows each of Ids once and nothing else, each row with its own name.
  static void ExpectEachOnce(TMemTableZk& Table, const std::set<int>& Ids, const std::string& Case) {
    std::multiset<int> Shown;
    for (Table.First(); !Table.Eof(); Table.Next()) {
      const int Id = Table.FieldByName(u"ID")->AsInteger();
      EXPECT_EQ(Table.FieldByName(u"NM")->AsString(), u"n" + IntToStr(Id)) << Case;
      Shown.insert(Id);
    }
    EXPECT_EQ(Shown, std::multiset<int>(Ids.begin(), Ids.end())) << Case;
  }

  static std::set<int> AllIds() {
    std::set<int> Ids;
    for (int Id = 1; Id <= Rows; ++Id) Ids.insert(Id);
    return Ids;
  }

  fs::path Dir;
  TADOConnection Conn{nullptr};
  TADOQuery Query{nullptr};
  TArrayDataSet Array{nullptr};
  TMemTableZk Memory{nullptr};
};

// Reopened: the reading goes on past the rows the table holds, every row once.
TEST_F(DataDriverReopened, TheReadingGoesOnFromAProviderReopenedWithTheSameRows) {
  struct {
    const char* Name;
    TDataSet* Provider;
    std::function<void(TDataSet*)> Change;
  } Cases[] = {
      {"query closed and opened", &Query, [](TDataSet* D) { D->Close(); D->Open(); }},
      {"query run again", &Query, [](TDataSet* D) { static_cast<TADOQuery*>(D)->Requery(); }},
      {"array closed and opened", &Array, [](TDataSet* D) { D->Close(); D->Open(); }},
      {"memory table closed and opened", &Memory, [](TDataSet* D) { D->Close(); D->Open(); }},
      {"query refreshed", &Query, [](TDataSet* D) { D->Refresh(); }},
      // A refresh puts these on their first row.
      {"memory table refreshed", &Memory, [](TDataSet* D) { D->Refresh(); }},
      {"array refreshed", &Array, [](TDataSet* D) { D->Refresh(); }},
      // A row read that the provider no longer shows stays as it was read.
      {"memory table reopened without its first row", &Memory,
       [](TDataSet* D) {
         D->Close();
         D->Open();
         D->Delete();
       }},
  };
  for (const auto& C : Cases) {
    TDataSetDriverZk Driver(nullptr);
    TMemTableZk Table(nullptr);
    OpenOver(C.Provider, Driver, Table);
    C.Change(C.Provider);
    Table.Last();
    EXPECT_EQ(Table.RecordCount(), Rows) << C.Name;
    EXPECT_TRUE(Driver.ProviderEOF()) << C.Name;
    ExpectOwnRows(Table, C.Name);
    Table.Close();
    C.Provider->Close();
  }
}

// Another table over the memory table's records inserts a row above the reading place before
// the provider is refreshed: the reading passes the rows read and reads the new one too.
TEST_F(DataDriverReopened, ARowInsertedAboveTheReadingPlaceBeforeARefreshIsReadOnce) {
  TMemTableZk Sharer(nullptr);
  Sharer.SetExternalMemData(&Memory);
  Sharer.Open();
  TDataSetDriverZk Driver(nullptr);
  TMemTableZk Table(nullptr);
  OpenOver(&Memory, Driver, Table);
  Sharer.First();
  Sharer.Insert();
  Sharer.FieldByName(u"ID")->SetAsInteger(0);
  Sharer.FieldByName(u"NM")->SetAsString(u"n0");
  Sharer.Post();
  Memory.Refresh();
  Table.Last();
  EXPECT_TRUE(Driver.ProviderEOF());
  std::set<int> Ids = AllIds();
  Ids.insert(0);
  ExpectEachOnce(Table, Ids, "row inserted above, then refreshed");
  Table.Close();
}

// The table's own insert or edit stands where the query's cursor was; run again, the query
// shows it at its ORDER BY place, and the rows below the reading place moved: the reading
// passes over every row the table holds and reads the others once. The file gives an inserted
// row its key: rows are told by name here.
class DataDriverReopenedOwnChange : public DataDriverReopened {
protected:
  void ExpectNamesAfterRerun(const std::function<void(TMemTableZk&)>& Change, std::multiset<String> Names) {
    TDataSetDriverZk Driver(nullptr);
    TMemTableZk Table(nullptr);
    OpenOver(&Query, Driver, Table);
    Change(Table);
    Query.Requery();
    Table.Last();
    EXPECT_TRUE(Driver.ProviderEOF());
    std::multiset<String> Shown;
    for (Table.First(); !Table.Eof(); Table.Next()) Shown.insert(Table.FieldByName(u"NM")->AsString());
    EXPECT_EQ(Shown, Names);
    Table.Close();
  }
  static std::multiset<String> AllNames() {
    std::multiset<String> Names;
    for (int Id = 1; Id <= Rows; ++Id) Names.insert(u"n" + IntToStr(Id));
    return Names;
  }
};

TEST_F(DataDriverReopenedOwnChange, AnInsertAboveTheReadingPlaceIsNotReadAgain) {
  std::multiset<String> Names = AllNames();
  Names.insert(u"a0");
  ExpectNamesAfterRerun([](TMemTableZk& T) {
    T.SetRecNo(2);
    T.Insert();
    T.FieldByName(u"ID")->SetAsInteger(0);
    T.FieldByName(u"NM")->SetAsString(u"a0");
    T.Post();
  }, Names);
}

TEST_F(DataDriverReopenedOwnChange, AnEditThatMovesAReadRowBelowItIsNotReadAgain) {
  std::multiset<String> Names = AllNames();
  Names.erase(Names.find(u"n2"));
  Names.insert(u"n20");
  ExpectNamesAfterRerun([](TMemTableZk& T) {
    T.SetRecNo(2);
    T.Edit();
    T.FieldByName(u"ID")->SetAsInteger(20);
    T.FieldByName(u"NM")->SetAsString(u"n20");
    T.Post();
  }, Names);
}

// Another table over the memory table's records changes them after a refresh and before the
// next read: a row inserted above the reading place comes in, a row read and then deleted
// stays as it was read.
TEST_F(DataDriverReopened, ChangesByAnotherTableAfterARefreshAreReadOnce) {
  TMemTableZk Sharer(nullptr);
  Sharer.SetExternalMemData(&Memory);
  Sharer.Open();
  TDataSetDriverZk Driver(nullptr);
  TMemTableZk Table(nullptr);
  OpenOver(&Memory, Driver, Table);
  Memory.Refresh();
  Sharer.First();
  Sharer.Delete();
  Sharer.Insert();
  Sharer.FieldByName(u"ID")->SetAsInteger(0);
  Sharer.FieldByName(u"NM")->SetAsString(u"n0");
  Sharer.Post();
  Table.Last();
  EXPECT_TRUE(Driver.ProviderEOF());
  std::set<int> Ids = AllIds();
  Ids.insert(0);
  ExpectEachOnce(Table, Ids, "refreshed, then changed by another table");
  Table.Close();
}

// Reopened with new parameters: the rows are others, and the reading stops with an error; the
// rows read stay, and reopening the table reads the new ones.
TEST_F(DataDriverReopened, AProviderReopenedWithNewParametersStopsTheReadingWithAnError) {
  struct {
    const char* Name;
    TDataSet* Provider;
    std::function<void(TDataSet*)> Change;
    int RowsAfterReopen;
  } Cases[] = {
      {"query given new parameters", &Query,
       [](TDataSet* D) {
         auto* Q = static_cast<TADOQuery*>(D);
         Q->Parameters()->ParamByName(u"LO")->SetValue(Rows / 2);
         Q->Requery();
       },
       Rows / 2},
      {"query closed, given new parameters and opened", &Query,
       [](TDataSet* D) {
         auto* Q = static_cast<TADOQuery*>(D);
         Q->Close();
         Q->Parameters()->ParamByName(u"LO")->SetValue(1);
         Q->Open();
       },
       Rows - 1},
  };
  for (const auto& C : Cases) {
    TDataSetDriverZk Driver(nullptr);
    TMemTableZk Table(nullptr);
    OpenOver(C.Provider, Driver, Table);
    const int Read = Table.RecordCount();
    C.Change(C.Provider);
    EXPECT_THROW(Table.Last(), EDatabaseError) << C.Name;
    EXPECT_TRUE(Driver.ProviderEOF()) << C.Name;
    EXPECT_EQ(Table.RecordCount(), Read) << C.Name;
    ExpectOwnRows(Table, C.Name);
    Table.Close();
    Table.Open();
    Table.Last();
    EXPECT_EQ(Table.RecordCount(), C.RowsAfterReopen) << C.Name;
    ExpectOwnRows(Table, C.Name);
    Table.Close();
    C.Provider->Close();
  }
}

// With key fields, the rows read are told by their keys after a reopening: a read row that
// another program changed meanwhile is not read again (told by all its values it would be).
TEST_F(DataDriverReopened, ARowAnotherProgramChangedBeforeAReopeningIsToldByItsKey) {
  TDataSetDriverZk Driver(nullptr);
  Driver.SetKeyFields(u"ID");
  TMemTableZk Table(nullptr);
  OpenOver(&Query, Driver, Table);
  sqlite3* Db = nullptr;
  sqlite3_open((Dir / "rows.data").string().c_str(), &Db);
  EXPECT_EQ(sqlite3_exec(Db, "UPDATE T SET NM = 'changed' WHERE ID = 2", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(Db);
  Query.Close();
  Query.Open();
  Table.Last();
  EXPECT_TRUE(Driver.ProviderEOF());
  ExpectEachOnce(Table, AllIds(), "row 2 changed by another program");
}

// A provider without key fields whose rows repeat (an order with two equal lines) or hold
// arrays, closed and opened under the reading: the rows read are passed over by their values,
// each as often as the table holds it, and every row is shown as often as the provider has it.
TEST_F(DataDriverReopened, RowsToldByTheirValuesArePassedAsOftenAsTheTableHoldsThem) {
  const Variant Pair = VarArrayOf({1, 2});
  const struct {
    const char* Name;
    std::vector<std::vector<Variant>> Rows;
    int Read;
  } Cases[] = {
      {"one of two equal rows read", {{u"a", 1}, {u"x", 5}, {u"x", 5}, {u"b", 2}}, 2},
      {"both equal rows read", {{u"a", 1}, {u"x", 5}, {u"x", 5}, {u"b", 2}}, 3},
      {"three equal rows, two read", {{u"x", 5}, {u"x", 5}, {u"x", 5}, {u"b", 2}}, 2},
      {"arrays in a column", {{u"a", Pair}, {u"b", Pair}, {u"c", Pair}, {u"d", 7}}, 2},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TArrayDataSet Provider(nullptr);
    Provider.FieldDefs()->Add(u"NM", ftWideString, 20);
    Provider.FieldDefs()->Add(u"V", ftVariant);
    for (const auto& Row : C.Rows) Provider.AddRow(Row);
    TDataSetDriverZk Driver(nullptr);
    TMemTableZk Table(nullptr);
    Driver.SetProviderDataSet(&Provider);
    Table.SetDataDriver(&Driver);
    Table.Open();
    for (int I = 1; I < C.Read; ++I) Table.Next();
    ASSERT_EQ(Table.RecordCount(), C.Read);
    Provider.Close();
    Provider.Open();
    std::multiset<String> Shown, Held;
    for (Table.First(); !Table.Eof(); Table.Next()) Shown.insert(Table.FieldByName(u"NM")->AsString());
    for (const auto& Row : C.Rows) Held.insert(Row[0].AsString());
    EXPECT_EQ(Shown, Held);
    EXPECT_TRUE(Driver.ProviderEOF());
  }
}

// Reopened without a column the table holds (the statement changed, or another program dropped
// the column under a SELECT *): the rows read are told by the columns left, the reading goes on
// once past them, and the rows read after it have no value in the missing column.
TEST_F(DataDriverReopened, AProviderReopenedWithoutAColumnReadsOnByTheColumnsLeft) {
  const fs::path File = Dir / "rows.data";
  struct {
    const char* Name;
    const char16_t* Statement;
    std::function<void(TADOQuery&)> Change;
  } Cases[] = {
      {"statement without the column", u"SELECT ID, NM FROM T WHERE ID > :LO ORDER BY ID",
       [](TADOQuery& Q) {
         Q.Close();
         Q.SQL()->SetText(u"SELECT ID FROM T WHERE ID > :LO ORDER BY ID");
         Q.Parameters()->ParamByName(u"LO")->SetValue(0);
         Q.Open();
       }},
      {"column dropped by another program", u"SELECT * FROM T WHERE ID > :LO ORDER BY ID",
       [&](TADOQuery& Q) {
         sqlite3* Db = nullptr;
         sqlite3_open(File.string().c_str(), &Db);
         EXPECT_EQ(sqlite3_exec(Db, "ALTER TABLE T DROP COLUMN NM", nullptr, nullptr, nullptr), SQLITE_OK);
         sqlite3_close(Db);
         Q.Close();
         Q.Open();
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TADOQuery Provider(nullptr);
    Provider.SetConnection(&Conn);
    Provider.SQL()->SetText(C.Statement);
    Provider.Parameters()->ParamByName(u"LO")->SetValue(0);
    TDataSetDriverZk Driver(nullptr);
    TMemTableZk Table(nullptr);
    OpenOver(&Provider, Driver, Table);
    const int Read = Table.RecordCount();
    C.Change(Provider);
    Table.Last();
    EXPECT_TRUE(Driver.ProviderEOF());
    std::vector<std::string> Shown, Expected;
    for (Table.First(); !Table.Eof(); Table.Next())
      Shown.push_back(std::to_string(Table.FieldByName(u"ID")->AsInteger()) + "/" +
                      StringToUtf8(Table.FieldByName(u"NM")->AsString()));
    for (int Id = 1; Id <= Rows; ++Id)
      Expected.push_back(std::to_string(Id) + "/" + (Id <= Read ? "n" + std::to_string(Id) : ""));
    EXPECT_EQ(Shown, Expected);
    Table.Close();
    Provider.Close();
  }
}

// Closed and left closed: the reading ends there (an inactive reader is the end of the rows).
// A record read again afresh opens it to be searched, as a change written to it does.
TEST_F(DataDriverReopened, AProviderLeftClosedEndsTheReading) {
  TDataSetDriverZk Driver(nullptr);
  TMemTableZk Table(nullptr);
  OpenOver(&Query, Driver, Table);
  Query.Close();
  Table.SetRecNo(2);
  Table.RefreshRecord();
  EXPECT_EQ(Table.FieldByName(u"NM")->AsString(), u"n2");
  const int Read = Table.RecordCount();
  Query.Close();
  Table.Last();
  EXPECT_TRUE(Driver.ProviderEOF());
  EXPECT_EQ(Table.RecordCount(), Read);
  ExpectOwnRows(Table, "closed");
}

// A record read again after the provider's reopening takes its own row's values, and a change
// written after it reaches its own row.
TEST_F(DataDriverReopened, RefreshAndPostAfterAReopeningReachTheRecordsOwnRow) {
  for (TDataSet* Provider : std::initializer_list<TDataSet*>{&Query, &Array}) {
    TDataSetDriverZk Driver(nullptr);
    TMemTableZk Table(nullptr);
    OpenOver(Provider, Driver, Table);
    Table.SetRecNo(2);
    Provider->Close();
    Provider->Open();
    Table.RefreshRecord();
    EXPECT_EQ(Table.FieldByName(u"ID")->AsInteger(), 2);
    EXPECT_EQ(Table.FieldByName(u"NM")->AsString(), u"n2");
    Table.Edit();
    Table.FieldByName(u"NM")->SetAsString(u"n2");
    Table.Post();
    EXPECT_EQ(Table.FieldByName(u"ID")->AsInteger(), 2);
    Table.Last();
    EXPECT_EQ(Table.RecordCount(), Rows);
    ExpectOwnRows(Table, "refreshed");
    Table.Close();
    Provider->Close();
  }
}

}  // namespace
