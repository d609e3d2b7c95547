// DataDriverZkColumnsChangedTest.cpp - a table read on demand from a query of every column
// while another program changes the columns of the query's table as the query reads on: the
// table keeps the rows it read, the change is told once naming the table, the reading ends
// there, and the table opened again reads the rows as they are.
#include "ScratchFolder.h"
#include "gridlib/memtable/DataDriverZk.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"
#include "platform/sqlite/ADOQuery_p.h"
#include "platform/sqlite/tests/StatementStarts.h"

namespace fs = std::filesystem;

namespace {
namespace columns_changed {

constexpr int Rows = 1000;  // more than a query reads at first

int Write(const fs::path& File, const std::string& Sql) {
  sqlite3* Db = nullptr;
  sqlite3_open(File.string().c_str(), &Db);
  const int Rc = sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(Db);
  return Rc;
}

// ID/NM of every row the table shows.
std::vector<std::string> Shown(TMemTableZk& Table) {
  std::vector<std::string> Out;
  for (Table.First(); !Table.Eof(); Table.Next())
    Out.push_back(StringToUtf8(Table.FieldByName(u"ID")->AsString() + u"/" +
                               Table.FieldByName(u"NM")->AsString()));
  return Out;
}

std::vector<std::string> FirstRows(int Count) {
  std::vector<std::string> Out;
  for (int Id = 1; Id <= Count; ++Id) Out.push_back(std::to_string(Id) + "/n" + std::to_string(Id));
  return Out;
}

// Paged through (as a grid's PgDn reads) or taken to its end; the change met as the query's
// read starts again, or as it reads every row afresh after another write.
TEST(DataDriverZkColumnsChanged, TheRowsReadStayAndTheChangeIsToldOnce) {
  const fs::path Dir = ScratchFolder("driver-columns-changed");
  const fs::path File = Dir / "rows.data";
  for (const char* Reach : {"Pages", "Last"})
    for (int Start : {1, 2}) {
      SCOPED_TRACE(std::string(Reach) + ", at run " + std::to_string(Start));
      fs::remove(File);
      ASSERT_EQ(Write(File, "CREATE TABLE T (ID INTEGER PRIMARY KEY, NM VARCHAR(20));"
                            "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
                                std::to_string(Rows) + ") INSERT INTO T SELECT I, 'n' || I FROM N;"),
                SQLITE_OK);
      TADOConnection Conn(nullptr);
      Conn.SetConnectionString(Utf8ToString("Data Source=" + File.string()));
      TStatementStarts Starts(Conn);
      ASSERT_TRUE(Starts.Watching());
      TADOQuery Query(nullptr);
      Query.SetConnection(&Conn);
      const std::string Sql = "SELECT * FROM T ORDER BY ID";
      Query.SQL()->SetText(Utf8ToString(Sql));
      TDataSetDriverZk Driver(nullptr);
      TMemTableZk Table(nullptr);
      Driver.SetProviderDataSet(&Query);
      Table.SetDataDriver(&Driver);
      Table.Open();
      const int Read = Query.RowsRead();
      ASSERT_LT(Read, Rows);
      ASSERT_EQ(Write(File, "UPDATE T SET NM = 'x' WHERE ID = " + std::to_string(Rows)), SQLITE_OK);
      Starts.At(Sql, Start,
                [&File] { EXPECT_EQ(Write(File, "ALTER TABLE T ADD COLUMN EXTRA TEXT"), SQLITE_OK); });
      std::vector<String> Told;
      for (int Pass = 0; Pass < 2; ++Pass) {
        try {
          if (std::string(Reach) == "Last") {
            Table.Last();
          } else {
            while (!Table.Eof()) Table.MoveBy(20);
          }
        } catch (const EDatabaseError& E) {
          Told.push_back(E.Message());
        }
      }
      EXPECT_TRUE(Starts.Ran());
      EXPECT_EQ(Told, std::vector<String>{SqliteImpl::ChangedWhileReadText("T")});
      EXPECT_TRUE(Driver.ProviderEOF());
      EXPECT_EQ(Shown(Table), FirstRows(Read));
      Table.Close();
      Query.Close();
      Table.Open();
      Table.Last();
      std::vector<std::string> All = FirstRows(Rows);
      All.back() = std::to_string(Rows) + "/x";
      EXPECT_EQ(Shown(Table), All);
      Table.Close();
      Query.Close();
    }
  fs::remove_all(Dir);
}

}  // namespace columns_changed
}  // namespace
