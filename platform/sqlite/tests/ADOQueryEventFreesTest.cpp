// ADOQueryEventFreesTest.cpp - the hostile handlers' generator on a query over a SQLite file,
// whose rows each case writes back as they were.
#include "platform/db/tests/DataSetEventFrees.h"

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "platform/classes/Strings.h"
#include "platform/sqlite/ADODB.h"

TEST(DataSetEventFrees, GeneratedHostileHandlersOnTheQuery) {
  namespace fs = std::filesystem;
  const fs::path Dir = fs::temp_directory_path() /
                       ("vorenta_query_frees_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                        "_" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  const std::string File = (Dir / "frees.data").string();
  sqlite3* Raw = nullptr;
  ASSERT_EQ(sqlite3_open(File.c_str(), &Raw), SQLITE_OK);
  // Write-ahead logging (kept by the file): a case's writes wait for the disk once each, not
  // four times.
  ASSERT_EQ(sqlite3_exec(Raw, "PRAGMA journal_mode = WAL; CREATE TABLE C (ID INTEGER PRIMARY KEY, NAME VARCHAR(20))",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(Raw);
  auto Conn = std::make_unique<TADOConnection>(nullptr);
  Conn->SetConnectionString(u"Data Source=" + Utf8ToString(File));
  Conn->Open();
  dataset_event_frees::RunGeneratedHostileHandlers(
      [&](TComponent* Owner) {
        Conn->Execute(u"DELETE FROM C");
        Conn->Execute(u"INSERT INTO C VALUES (1, 'Цвет 1'), (2, 'Цвет 2'), (3, 'Цвет 3'), (4, 'Цвет 4'), "
                      u"(5, 'Цвет 5')");
        auto* Rows = new TADOQuery(Owner);
        Rows->SetConnection(Conn.get());
        Rows->SQL()->SetText(u"SELECT ID, NAME FROM C");
        return Rows;
      },
      // Each case writes the file: a short run, whose events are not all sure to free.
      400, false);
  Conn.reset();
  fs::remove_all(Dir);
}
