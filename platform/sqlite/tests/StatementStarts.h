// StatementStarts.h - runs a test's action as a connection's statement starts a run, before the
// run takes its read transaction: another program's change made there is what SQLite meets
// between a statement's reset and its next step. Uses SQLite's own statement trace on the
// connection's handle, taken as the connection opens (an automatic extension).
#pragma once

#include <sqlite3.h>

#include <functional>
#include <string>

#include "platform/sqlite/ADODB.h"

class TStatementStarts {
public:
  // Opens Conn again (closed first) and watches the runs of its statements.
  explicit TStatementStarts(TADOConnection& Conn) {
    Conn.Close();
    Opened() = nullptr;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&TakeHandle));
    Conn.Open();
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&TakeHandle));
    FDb = Opened();
    if (FDb) sqlite3_trace_v2(FDb, SQLITE_TRACE_STMT, &Started, this);
  }
  ~TStatementStarts() {
    if (FDb) sqlite3_trace_v2(FDb, 0, nullptr, nullptr);
  }
  TStatementStarts(const TStatementStarts&) = delete;
  TStatementStarts& operator=(const TStatementStarts&) = delete;

  bool Watching() const { return FDb != nullptr; }
  // Runs Action once, as the Nth run from now (1 the next) of the statement Sql starts.
  void At(const std::string& Sql, int N, std::function<void()> Action) {
    FSql = Sql;
    FLeft = N;
    FAction = std::move(Action);
  }
  // Whether the action ran since it was set.
  bool Ran() const { return !FAction && FLeft == 0; }

private:
  static sqlite3*& Opened() {
    static sqlite3* Db = nullptr;
    return Db;
  }
  static int TakeHandle(sqlite3* Db, const char**, const sqlite3_api_routines*) {
    Opened() = Db;
    return SQLITE_OK;
  }
  static int Started(unsigned, void* Self, void* Stmt, void*) {
    auto& S = *static_cast<TStatementStarts*>(Self);
    if (!S.FAction) return 0;
    const char* Text = sqlite3_sql(static_cast<sqlite3_stmt*>(Stmt));
    std::string Sql = Text ? Text : "";
    Sql.erase(Sql.find_last_not_of(" \r\n") + 1);  // the line break ending the query's text
    if (Sql != S.FSql || --S.FLeft > 0) return 0;
    auto Action = std::move(S.FAction);
    S.FAction = nullptr;
    Action();
    return 0;
  }

  sqlite3* FDb = nullptr;
  std::string FSql;
  int FLeft = 0;
  std::function<void()> FAction;
};
