// ADOQueryRows.cpp - TADOQuery: reading the statement's rows, the first block at opening and
// the rest on demand (the statement reset in between), and counting the rows of a result not
// read whole.
#include "platform/sqlite/ADODB.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADOQuery_p.h"
#include "platform/sqlite/SqlFunctions_p.h"
#include "platform/sqlite/StatementKinds_p.h"

using namespace SqliteImpl;

namespace {

// The values of Row read as Null for what their fields cannot hold, with the row's key where
// the value comes from the result's own base table and the result holds its key.
void NoteBadValues(TADOQuery::Impl& Q, const Variant* Row) {
  for (int I = 0; I < Q.ColCount; ++I) {
    TColumnInfo& Col = Q.Columns[I];
    if (Col.BadInRow == TStoredValueKind::Readable) continue;
    const bool Keyed = Col.Updatable && Q.KeyColumns.size() == 1;
    Q.BadValues.push_back({I, Keyed ? Row[Q.KeyColumns[0]] : Variant::MakeNull(), Col.BadInRow});
    Col.BadInRow = TStoredValueKind::Readable;
  }
}

constexpr int NotStepped = -1;

// Reads up to Limit rows (all of them when Limit < 0); the run stops at the statement's end.
// First is what the run's first step gave when it was taken already (StartRun).
void ReadRows(TADOQuery::Impl& Q, int Limit, int First = NotStepped) {
  sqlite3_stmt* Stmt = Q.Stmt.Handle();
  int Rc = SQLITE_ROW;
  for (int N = 0; Limit < 0 || N < Limit; ++N) {
    Rc = N == 0 && First != NotStepped ? First : sqlite3_step(Stmt);
    // Another program's change of the schema shows as the first step prepares it again.
    if (Q.Fetched == 0 && N == 0 && First == NotStepped && (Rc == SQLITE_ROW || Rc == SQLITE_DONE) &&
        ColumnsChanged(Q)) {
      Q.StopReading();
      throw TColumnsChanged{};
    }
    if (Rc != SQLITE_ROW) break;
    Variant* Row = Q.Rows.Append();
    for (int I = 0; I < Q.ColCount; ++I) Row[I] = ReadColumnValue(Stmt, I, Q.Columns[I]);
    NoteBadValues(Q, Row);
    const int Slot = Q.Rows.Count() - 1;
    // Nothing is inserted or deleted while rows remain unread: the slot is the position.
    if (!Q.PosDirty) Q.PosOfSlot.push_back(Q.RowCount());
    Q.Order.push_back(Slot);
    ++Q.Fetched;
  }
  if (Rc != SQLITE_ROW) {
    Q.Total = Q.Fetched;
    Q.StopReading();
    if (Rc != SQLITE_DONE) {
      try {
        RaiseSqliteError(sqlite3_db_handle(Stmt));
      } catch (const EDatabaseError&) {
        // An error of the SQL itself (a division by a text SQL took as 0) is the text's fault
        // when the rows hold one; a failure of the file is its own.
        if (Rc == SQLITE_ERROR && Q.RefuseForBadValues) Q.RefuseForBadValues();
        throw;
      }
    }
  }
  // The values are told as their rows are fetched.
  if (!Q.BadValues.empty() && Q.Telling && Q.TellFetched) Q.TellFetched();
}

// Whether a run of Stmt sorted its rows or built an index before giving the first (known once
// it gave one): running it again costs as much as reading every row.
bool RerunBuildsItsRows(sqlite3_stmt* Stmt) {
  return sqlite3_stmt_status(Stmt, SQLITE_STMTSTATUS_SORT, 0) > 0 ||
         sqlite3_stmt_status(Stmt, SQLITE_STMTSTATUS_AUTOINDEX, 0) > 0;
}

struct TToken {
  std::string Word;  // upper case; empty for any other token
  size_t Start;
  int Depth;         // parentheses around it
};

// The words of Sql and the tokens between them; false when a quote or comment is not closed.
bool Tokenize(const std::string& Sql, std::vector<TToken>& Tokens) {
  std::vector<TSqlToken> Lexed;
  if (!LexSql(Sql, Lexed)) return false;
  Lexed.pop_back();  // the end
  for (TSqlToken& T : Lexed)
    Tokens.push_back({T.Type == TSqlToken::Word ? std::move(T.Text) : std::string(), T.Start, T.Depth});
  return true;
}

// Sql without its outermost ORDER BY clause (up to its LIMIT or the end): the order changes
// no count, but would make SQLite sort every row to count them. Clauses in parentheses
// (subqueries, window definitions, aggregate arguments) stay.
std::string WithoutOrderBy(const std::string& Sql) {
  std::vector<TToken> Tokens;
  if (!Tokenize(Sql, Tokens)) return Sql;
  size_t Order = Tokens.size();
  for (size_t I = 0; I + 1 < Tokens.size(); ++I)
    if (Tokens[I].Depth == 0 && Tokens[I].Word == "ORDER" && Tokens[I + 1].Word == "BY") Order = I;
  if (Order == Tokens.size()) return Sql;
  size_t End = Sql.size();
  for (size_t I = Order + 2; I < Tokens.size(); ++I)
    if (Tokens[I].Depth == 0 && Tokens[I].Word == "LIMIT") {
      End = Tokens[I].Start;
      break;
    }
  return Sql.substr(0, Tokens[Order].Start) + " " + Sql.substr(End);
}

}  // namespace

bool SqliteImpl::ShowsEveryRowItReads(const std::string& Sql) {
  std::vector<TToken> Tokens;
  if (!Tokenize(Sql, Tokens)) return false;
  static const char* const Filtering[] = {"WHERE", "JOIN", "GROUP", "HAVING", "UNION",
                                          "INTERSECT", "EXCEPT", "LIMIT", "OFFSET", "DISTINCT",
                                          "WITH", "VALUES"};
  // Tables named side by side with no condition pair every row of one with every row of the
  // other: nothing is dropped, each value read is shown.
  for (const TToken& T : Tokens) {
    if (T.Depth != 0) continue;
    if (std::find(std::begin(Filtering), std::end(Filtering), T.Word) != std::end(Filtering))
      return false;
  }
  return true;
}

namespace {

// The statement's own text, without the ';' and blanks that may end it.
std::string StatementText(sqlite3_stmt* Stmt) {
  const char* Text = sqlite3_sql(Stmt);
  std::string Sql = Text ? Text : "";
  while (!Sql.empty() && (std::isspace(static_cast<unsigned char>(Sql.back())) || Sql.back() == ';'))
    Sql.pop_back();
  return Sql;
}

bool GCountReuse = true;
bool GKindsCounted = true;
bool GResumeByChunks = true;

// FileVersion, empty (to be matched by nothing) inside a transaction.
std::vector<std::int64_t> DatabaseVersion(sqlite3* Db) {
  if (!sqlite3_get_autocommit(Db)) return {};
  return FileVersion(Db);
}

}  // namespace

std::vector<std::int64_t> SqliteImpl::FileVersion(sqlite3* Db) {
  std::vector<std::int64_t> Version{sqlite3_total_changes64(Db)};
  for (int I = 0; const char* Name = sqlite3_db_name(Db, I); ++I) {
    unsigned int Data = 0;
    if (sqlite3_file_control(Db, Name, SQLITE_FCNTL_DATA_VERSION, &Data) != SQLITE_OK &&
        std::string(Name) != "temp")
      return {};
    Version.push_back(Data);
  }
  return Version;
}

namespace {

// The value kinds VORENTA_VALUE_KINDS found in a column, as if every row had been read.
void TakeValueKinds(TColumnInfo& Col, long long Kinds) {
  Col.SawInteger |= (Kinds & (vkInteger | vkBigInteger)) != 0;
  Col.SawBigInteger |= (Kinds & vkBigInteger) != 0;
  Col.SawFloat |= (Kinds & vkFloat) != 0;
  Col.SawText |= (Kinds & vkText) != 0;
  Col.SawBlob |= (Kinds & vkBlob) != 0;
  Col.MaxLength = std::max<long long>(Col.MaxLength, Kinds >> ValueKindsLengthShift);
}

// Counts the rows of Q's statement with a statement of its own (bound to the same parameters,
// in the same read transaction while Q's statement is being read), and finds the kinds of
// value every row holds in Checks' columns. False when the statement cannot be counted that
// way. A count made the same way before, on the database as it still is, is taken again
// (SetCountReuse).
bool CountRows(TADOQuery::Impl& Q, const TParams& Params, const TReadChecks& Checks,
               int& Count) {
  if (!Checks.Kinds.empty() && !GKindsCounted) return false;
  // The statement's columns are named by position: their own names may repeat or need quotes.
  std::string Sql = "WITH vorenta_rows(";
  for (int I = 0; I < Q.ColCount; ++I) Sql += (I ? ",c" : "c") + std::to_string(I);
  Sql += ") AS (" + WithoutOrderBy(StatementText(Q.Stmt.Handle())) + "\n) SELECT COUNT(*)";
  for (int Col : Checks.Kinds) Sql += ", VORENTA_VALUE_KINDS(c" + std::to_string(Col) + ")";
  Sql += " FROM vorenta_rows";
  sqlite3* Db = sqlite3_db_handle(Q.Stmt.Handle());
  std::vector<std::int64_t> Version;
  if (GCountReuse && Params.Count() == 0) Version = DatabaseVersion(Db);
  TADOQuery::Impl::TKeptCount& Kept = Q.KeptCount;
  if (Version.empty() || Kept.Version != Version || Kept.Sql != Sql) {
    Kept = {};
    sqlite3_stmt* Stmt = nullptr;
    if (sqlite3_prepare_v2(Db, Sql.c_str(), -1, &Stmt, nullptr) != SQLITE_OK) {
      sqlite3_finalize(Stmt);
      return false;
    }
    try {
      BindParams(Stmt, Params);
      if (sqlite3_step(Stmt) == SQLITE_ROW) {
        Kept.Counted = true;
        const sqlite3_int64 Rows = sqlite3_column_int64(Stmt, 0);
        Kept.Count = Rows > INT32_MAX ? INT32_MAX : static_cast<int>(Rows);
        for (int I = 1; I < sqlite3_column_count(Stmt); ++I)
          Kept.Kinds.push_back(sqlite3_column_int64(Stmt, I));
      }
    } catch (...) {
      Kept.Counted = false;
    }
    sqlite3_finalize(Stmt);
    Kept.Sql = std::move(Sql);
    Kept.Version = std::move(Version);  // empty: matched by no later count
  }
  if (!Kept.Counted) return false;
  size_t K = 0;
  for (int Col : Checks.Kinds) TakeValueKinds(Q.Columns[Col], Kept.Kinds[K++]);
  Count = Kept.Count;
  return true;
}

}  // namespace

std::string SqliteImpl::ChangedTable(TADOQuery::Impl& Q) {
  if (!Q.BaseTable.empty()) return Q.BaseTable;
  const std::string Sql = StatementText(Q.Stmt.Handle());
  std::vector<TSqlToken> Lexed;
  if (!LexSql(Sql, Lexed)) return std::string();
  // Lexed ends with its End token: a name's next token is there to look at.
  const auto IsName = [&Lexed](size_t I) {
    return Lexed[I].Type == TSqlToken::Name || Lexed[I].Type == TSqlToken::Word;
  };
  for (size_t I = 0; I + 1 < Lexed.size(); ++I) {
    if (Lexed[I].Depth != 0 || Lexed[I].Type != TSqlToken::Word || Lexed[I].Text != "FROM") continue;
    size_t Table = I + 1;
    if (!IsName(Table)) break;
    // A schema's name before it: main.v, "main"."v", [main].[v].
    if (Lexed[Table + 1].Type == TSqlToken::Op && Lexed[Table + 1].Text == "." && IsName(Table + 2))
      Table += 2;
    const TSqlToken& Named = Lexed[Table];
    // A word keeps its case as written; a quoted name its text inside the quotes.
    return Named.Type == TSqlToken::Name ? Named.Text
                                         : Sql.substr(Named.Start, Named.Stop - Named.Start);
  }
  return std::string();
}

void TADOQuery::Impl::ReadFirstRows(bool Lazy, const TParams& Params,
                                    const TReadChecks& Checks) {
  ClearRows();
  BadValues.clear();
  HeldChange.clear();
  Reading = true;
  Fetched = Total = 0;
  try {
    ReadRows(*this, Lazy ? TRowStore::BlockRows : -1);
    if (!Reading) return;
    RerunsCostly = RerunBuildsItsRows(Stmt.Handle());
    int Count = 0;
    if (CountRows(*this, Params, Checks, Count) && Count >= Fetched) {
      Total = Count;
      Park();
      AddPendingRead(this);
      return;
    }
    ReadRows(*this, -1);
  } catch (...) {
    ClearRows();
    throw;
  }
}

bool TADOQuery::Impl::ReadMore(int AtLeast) {
  if (!Reading) {
    TellHeldChange();
    return false;
  }
  const int Before = RowCount(), Was = Generation;
  if (Parked)
    Resume(std::max(AtLeast, TRowStore::BlockRows));
  else
    ReadRows(*this, TRowStore::BlockRows);
  return RowCount() > Before || (Generation != Was && RowCount() > 0);
}

void TADOQuery::Impl::ReadRest() {
  if (!Reading) return TellHeldChange();
  if (Parked)
    Resume(-1);
  else
    ReadRows(*this, -1);
}

void TADOQuery::Impl::TellHeldChange() {
  if (!HeldChange.empty()) throw EDatabaseError(std::exchange(HeldChange, String()));
}

void TADOQuery::Impl::StopReading() {
  if (!Reading) return;
  Reading = false;
  Parked = false;
  Stmt.Reset();
  RemovePendingRead(this);
}

void TADOQuery::Impl::Park() {
  ParkedVersion = FileVersion(sqlite3_db_handle(Stmt.Handle()));
  Stmt.Reset();
  Parked = true;
}

// The statement runs again in a read transaction of its own. The file as it was (no commit of
// any connection since, the same statement): its first Fetched rows are those read, skipped
// unread, and a chunk as large as those read (Wanted rows at least; every row when Wanted < 0)
// is read before it parks again, so each run skips at most the rows it reads and a walk to the
// end takes a run for each doubling. A statement whose run sorts or indexes every row before
// its first (RerunsCostly) reads the rest at once. Otherwise every row is read afresh, so what
// is shown is the file as it is now; the rows read are dropped only once that run has begun.
void TADOQuery::Impl::Resume(int Wanted) {
  Parked = false;
  sqlite3_stmt* S = Stmt.Handle();
  int Rc = StartRun();
  if (!Reading) return;
  if (ParkedVersion.empty() || FileVersion(sqlite3_db_handle(S)) != ParkedVersion) {
    Rc = SQLITE_DONE;  // read afresh
  } else {
    for (int Skipped = 1; Rc == SQLITE_ROW && Skipped < Fetched; ++Skipped) Rc = sqlite3_step(S);
  }
  if (Rc == SQLITE_ROW) {
    const bool Chunked = Wanted >= 0 && GResumeByChunks && !RerunsCostly;
    ReadRows(*this, Chunked ? std::max(Wanted, Fetched) : -1);
    if (Reading) Park();
    return;
  }
  // Fewer rows than read before, or a changed file: every row again. Another program may
  // change the schema again between the reset and the run's first step.
  Stmt.Reset();
  Rc = StartRun();
  if (!Reading) return;
  Rows.Reset(ColCount);
  Order.clear();
  PosDirty = true;
  Fetched = 0;
  OverflowsNoted = 0;
  ++Generation;
  ReadRows(*this, -1, Rc);
}

// The first step of a resumed run. A failure, or columns other than those taken (another
// program changed the schema since the rows were read), ends the reading with the rows read
// kept: the failure is raised, the change refused once naming the table. While the pending
// reads are finished before a write the change is held, told at the query's next read: the
// write goes on, as another query's columns are no reason to refuse it.
int TADOQuery::Impl::StartRun() {
  sqlite3_stmt* S = Stmt.Handle();
  const int Rc = sqlite3_step(S);
  if (Rc != SQLITE_ROW && Rc != SQLITE_DONE) {
    try {
      RaiseSqliteError(sqlite3_db_handle(S));
    } catch (...) {
      Total = Fetched;
      StopReading();
      throw;
    }
  }
  if (ColumnsChanged(*this)) {
    Reprepares = -1;  // the next run takes the columns anew
    Total = Fetched;
    StopReading();
    String Told = ChangedWhileReadText(ChangedTable(*this));
    if (!FinishingPendingReads()) throw EDatabaseError(Told);
    HeldChange = std::move(Told);
  }
  return Rc;
}

int TADOQuery::RowsRead() const { return FImpl->Fetched; }

void TADOQuery::ReadAllRows() {
  if (FImpl->Open) FImpl->ReadRest();
}

void TADOQuery::SetCountReuse(bool On) { GCountReuse = On; }

void TADOQuery::SetKindsCounted(bool On) { GKindsCounted = On; }

void TADOQuery::SetResumeByChunks(bool On) { GResumeByChunks = On; }
