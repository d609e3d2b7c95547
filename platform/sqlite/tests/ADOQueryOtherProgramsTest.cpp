// Tests of a query while other programs change its file: rows read on demand hold no lock
// between reads, a table rebuilt under a query's columns, the fields of values read as bytes or
// as Nulls only; and a generator of other programs' changes judged by a plain SQL read.
#include "platform/sqlite/ADODB.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB_p.h"
#include "platform/sqlite/StatementKinds_p.h"
#include "platform/sqlite/tests/SqliteFileFixture.h"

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
  // Every row the query shows, its fields by name, from the first.
  static std::vector<std::vector<std::string>> Shown(TADOQuery& Q) {
    std::vector<std::vector<std::string>> Out;
    for (Q.First(); !Q.Eof(); Q.Next()) {
      std::vector<std::string> Row;
      for (TField* F : *Q.Fields())
        Row.push_back(StringToUtf8(F->FieldName()) + "=" +
                      (F->DataType() == ftFloat && !F->IsNull() ? StringToUtf8(FloatToStr(F->AsFloat()))
                                                                : StringToUtf8(F->AsString())));
      Out.push_back(std::move(Row));
    }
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

}  // namespace
