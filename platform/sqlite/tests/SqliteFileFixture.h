// SqliteFileFixture.h - a test's own database file: a fresh folder named after the test, the
// file made by SQL run on it directly (the handle stays open for the test's own statements and
// its oracle) and then opened through a connection as the program opens it.
#pragma once

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

class SqliteFileFixture : public ::testing::Test {
protected:
  // Makes the file in a folder named Prefix and the test, runs Script on it and connects.
  void MakeFile(const std::string& Prefix, const std::string& Script) {
    const auto* Unit = ::testing::UnitTest::GetInstance();
    Dir = std::filesystem::temp_directory_path() /
          (Prefix + "_" + std::to_string(Unit->random_seed()) + "_" +
           Unit->current_test_info()->name());
    std::filesystem::create_directories(Dir);
    File = (Dir / "t.data").string();
    ASSERT_EQ(sqlite3_open(File.c_str(), &Raw), SQLITE_OK);
    Exec(Script);
    Conn = std::make_unique<TADOConnection>(nullptr);
    Conn->SetConnectionString(u"Data Source=" + Utf8ToString(File));
    Conn->Open();
  }
  void TearDown() override {
    Conn.reset();
    sqlite3_close(Raw);
    std::filesystem::remove_all(Dir);
  }
  void Exec(const std::string& Sql) {
    ASSERT_EQ(sqlite3_exec(Raw, Sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(Raw) << "\n" << Sql;
  }

  std::filesystem::path Dir;
  std::string File;
  sqlite3* Raw = nullptr;
  std::unique_ptr<TADOConnection> Conn;
};
