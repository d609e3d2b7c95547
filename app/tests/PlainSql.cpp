// PlainSql.cpp - the tests' own reading of a database file.
#include "app/tests/PlainSql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

// Opens a read-only connection of its own. Every return path closes it, the failed open included,
// since sqlite3_open_v2 may still hand back a handle.
std::string PlainSql(const std::string& Path, const std::string& Sql) {
  sqlite3* Db = nullptr;
  std::string Out;
  if (sqlite3_open_v2(Path.c_str(), &Db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << Path << ": " << sqlite3_errmsg(Db);
    sqlite3_close(Db);
    return Out;
  }
  // Waits up to ten seconds on a locked file instead of failing with SQLITE_BUSY at once.
  sqlite3_busy_timeout(Db, 10000);
  sqlite3_stmt* Stmt = nullptr;
  if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << Sql << ": " << sqlite3_errmsg(Db);
  } else {
    int Rc;
    while ((Rc = sqlite3_step(Stmt)) == SQLITE_ROW) {
      // Rows are joined, not terminated: two rows of two columns give "1|a\n2|b".
      if (!Out.empty()) Out += '\n';
      for (int I = 0; I < sqlite3_column_count(Stmt); ++I) {
        const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, I));
        Out += (I ? "|" : "") + std::string(Text ? Text : "NULL");
      }
    }
    if (Rc != SQLITE_DONE) ADD_FAILURE() << Sql << ": " << sqlite3_errmsg(Db);
  }
  sqlite3_finalize(Stmt);
  sqlite3_close(Db);
  return Out;
}
