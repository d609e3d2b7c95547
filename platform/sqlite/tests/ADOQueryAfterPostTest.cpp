// ADOQueryAfterPostTest.cpp - a query's AfterPost after every post that wrote its row: plain,
// and filtered, where the filter hides the row posted or raises as it tests it.
#include "platform/sqlite/ADODB.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/tests/SqliteFileFixture.h"

namespace {

class ADOQueryAfterPost : public SqliteFileFixture {
protected:
  void SetUp() override {
    MakeFile("vorenta_afterpost", "CREATE TABLE P (ID INTEGER PRIMARY KEY, NM VARCHAR(20));"
                                  "INSERT INTO P VALUES (1, 'Белый'), (2, 'Охра'), (3, 'Сурик');");
  }
  // The name the file holds for Id, read with SQL of our own; "" when there is no such row.
  std::string FileName(int Id) {
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Raw, ("SELECT NM FROM P WHERE ID = " + std::to_string(Id)).c_str(), -1, &S, nullptr);
    std::string Name;
    if (sqlite3_step(S) == SQLITE_ROW) Name = reinterpret_cast<const char*>(sqlite3_column_text(S, 0));
    sqlite3_finalize(S);
    return Name;
  }
};

enum TAfterPostFilter { apfNone, apfHides, apfRaises };

// Whatever the filter makes of the row just written, the post is done and AfterPost says so,
// once, before any error of the filter's comes out of Post.
TEST_F(ADOQueryAfterPost, RunsOnceForEveryPostThatWroteItsRow) {
  const struct {
    bool Insert;
    TAfterPostFilter Filter;
    std::vector<std::string> Log;
  } Cases[] = {
      {false, apfNone, {"AfterPost"}},
      {true, apfNone, {"AfterPost"}},
      {false, apfHides, {"AfterPost"}},
      {true, apfHides, {"AfterPost"}},
      {false, apfRaises, {"AfterPost", "raised: фильтр отказал"}},
      {true, apfRaises, {"AfterPost", "raised: фильтр отказал"}},
  };
  for (const auto& C : Cases) {
    const std::string Name = std::string(C.Insert ? "insert" : "edit") + ", filter " + std::to_string(C.Filter);
    Exec("DELETE FROM P WHERE ID > 3; UPDATE P SET NM = 'Охра' WHERE ID = 2;");
    TADOQuery Q(nullptr);
    Q.SetConnection(Conn.get());
    Q.SQL()->SetText(u"SELECT ID, NM FROM P ORDER BY ID");
    Q.Open();
    // The row being posted carries the name "Умбра".
    Q.SetOnFilterRecordValue([&C](TDataSet* D, bool& Accept) {
      if (D->FieldByName(u"NM")->AsString() != u"Умбра") return;
      if (C.Filter == apfRaises) throw Exception(u"фильтр отказал");
      Accept = C.Filter != apfHides;
    });
    Q.SetFilteredValue(C.Filter != apfNone);
    std::vector<std::string> Log;
    Q.SetAfterPost([&Log](TDataSet*) { Log.push_back("AfterPost"); });
    const int Id = C.Insert ? 4 : 2;
    if (C.Insert) {
      Q.Insert();
      Q.FieldByName(u"ID")->SetAsInteger(Id);
    } else {
      Q.Locate(u"ID", Id, {});
      Q.Edit();
    }
    Q.FieldByName(u"NM")->SetAsString(u"Умбра");
    try {
      Q.Post();
    } catch (const Exception& E) {
      Log.push_back("raised: " + StringToUtf8(E.Message()));
    }
    EXPECT_EQ(Log, C.Log) << Name;
    EXPECT_EQ(Q.State(), dsBrowse) << Name;
    EXPECT_EQ(FileName(Id), "Умбра") << Name;
  }
}

}  // namespace
