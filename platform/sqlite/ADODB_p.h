// ADODB_p.h - what the connection, query and command sources share: the SQLite handle, the
// statement wrapper, parameter binding, error texts and value conversion.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/Params.h"
#include "platform/rtl/Variant.h"
#include "platform/sqlite/ADODB.h"

namespace SqliteImpl {
class TStatement;
struct TColumnRead;
// The rows of one column holding text, with the file's version when they were looked up.
struct TKeptTexts {
  std::vector<std::int64_t> Version;
  std::vector<TStoredValueFault> Faults;
};
}  // namespace SqliteImpl

struct TADOConnection::Impl {
  sqlite3* Db = nullptr;
  // By "table.column": the rows holding text in a number or date column (MatchedTextValues,
  // UnreadableMembers).
  std::map<std::string, SqliteImpl::TKeptTexts> Texts;
  // By table: its key columns; by SQL: the lookups of such rows linked to parameters, prepared.
  std::map<std::string, std::vector<std::string>> Keys;
  std::map<std::string, std::unique_ptr<SqliteImpl::TStatement>> Lookups;
  // Where the statements prepared now record the columns they read (TReadRecorder); none.
  std::vector<SqliteImpl::TColumnRead>* Recording = nullptr;
};

namespace SqliteImpl {

// The layer's texts, defined once.
namespace Text {
// A user sees this one after a failed start, on every dataset the windows open.
inline constexpr const char16_t* NotConnected =
    u"Нет подключения к базе данных: действие невозможно";
inline constexpr const char16_t* NoConnection = u"Missing Connection or ConnectionString";
inline constexpr const char16_t* NoDataSource = u"The connection string names no Data Source";
inline constexpr const char16_t* ConnectionOpen =
    u"Cannot change the connection string of an open connection";
inline constexpr const char16_t* NoTransaction = u"No transaction is active";
// A user sees this one when the work of a transaction was undone by a failure in its course.
inline constexpr const char16_t* TransactionRolledBack =
    u"Изменения не сохранены: транзакция отменена после ошибки записи";
inline constexpr const char16_t* EmptyCommand = u"The command text is empty";
inline constexpr const char16_t* OneStatement = u"A query takes a single statement";
inline constexpr const char16_t* NoResultSet = u"The statement returns no rows";
}  // namespace Text

// What went wrong with the database file itself, in Russian and naming the file, for the
// result codes that concern the file (busy or locked, corrupt, not a database, cannot be
// opened, deleted or moved while open, read-only, input/output, disk full); empty for every
// other code.
String FileErrorText(int ResultCode, const String& FileName);

// The file's own error (FileErrorText) when there is one, otherwise
// "Cannot open database "<file>": <SQLite's message>".
String OpenErrorText(const String& FileName, int ResultCode, const char* Message);

// The name of the file layer connections open their files through (ReadAheadVfs.cpp).
const char* ReadAheadVfsName();
// Pages of a database file read one after another (a count, a scan) are read in runs of
// pages, one system call a run. On by default (off with VORENTA_READ_AHEAD=0); off, every page
// is read by itself (the tests compare both). Open files take it at their next read.
void SetReadAhead(bool On);

// Raises EDatabaseError for the last failure on Db: the file's own error naming the file, or
// SQLite's message for a failing statement.
[[noreturn]] void RaiseSqliteError(sqlite3* Db);

// A prepared statement owned by its holder; finalized on destruction.
class TStatement {
public:
  TStatement() = default;
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;
  ~TStatement() { Finalize(); }

  // Prepares the first statement of Sql at Offset; returns the offset after it, or
  // std::string::npos when only blanks, ';' and comments remain (no statement).
  size_t Prepare(sqlite3* Db, const std::string& Sql, size_t Offset, bool Persistent);
  void Finalize();
  sqlite3_stmt* Handle() const { return FStmt; }
  explicit operator bool() const { return FStmt != nullptr; }
  // Resets for another run; keeps the bindings until Bind replaces them.
  void Reset();

private:
  sqlite3_stmt* FStmt = nullptr;
};

// A name in double quotes for SQL, inner quotes doubled.
std::string Quoted(const std::string& Name);

// True when Sql from Offset holds only blanks, ';' and comments.
bool OnlyBlanks(const std::string& Sql, size_t Offset);

// Binds every ":NAME" of Stmt from Params (names compared ignoring case). A name missing from
// Params raises "Parameter 'NAME' not found".
void BindParams(sqlite3_stmt* Stmt, const TParams& Params);

// Binds one value by its own type (see ADODB.h); Name is for the error message. AsBlob binds
// text holding one byte per character (a blob field's value) as the bytes themselves.
void BindVariant(sqlite3_stmt* Stmt, int Index, const Variant& V, const String& Name,
                 bool AsBlob = false);
// The field types whose values are bytes, stored as BLOBs.
bool IsBinaryType(TFieldType Type);

// Steps a statement that returns no rows through to the end; returns the rows it changed.
int RunToEnd(sqlite3* Db, sqlite3_stmt* Stmt);

// Dates travel as ISO text: "YYYY-MM-DD", with " HH:MM:SS" when the time is not midnight.
std::string DateTimeToIso(TDateTime Value);
// Reads "YYYY-MM-DD[ HH:MM[:SS[.fff]]]" (also with 'T'); false when the text is no date.
bool IsoToDateTime(const char* Text, int Length, TDateTime& Value);

// A statement whose dataset has not read all its rows yet (a query reads on demand). Before
// anything is written, and before a transaction starts or ends, every pending reader in the
// process reads its rest: a cursor never sees a change half-way through, and SQLite never
// finds a table busy with an unfinished read.
class TPendingRead {
public:
  virtual void ReadRest() = 0;

protected:
  ~TPendingRead() = default;
};
void AddPendingRead(TPendingRead* Reader);
void RemovePendingRead(TPendingRead* Reader);
void FinishPendingReads();
// Whether FinishPendingReads is running: a reader whose rest cannot be read (its columns
// changed) then stops, keeping its rows, and tells the change at its next read rather than
// refuse another's write.
bool FinishingPendingReads();

// While one lives a master's move is being told on Core's connection (a null Core: none): the
// detail queries that follow it read in one read transaction, held from the first detail run
// to the move's end (MoveReads.cpp).
class TMoveReads {
public:
  explicit TMoveReads(TADOConnection::Impl* Core);
  ~TMoveReads();
  TMoveReads(const TMoveReads&) = delete;
  TMoveReads& operator=(const TMoveReads&) = delete;

private:
  TADOConnection::Impl* FCore;
};
// Holds the move's read open on Core's connection, when a move is being told on it.
void ReadForMove(TADOConnection::Impl& Core);
// Ends the reads held for moves (before anything is written).
void EndMoveReads();
// Drops what the moves kept for Core's connection (before it closes).
void ForgetMoveReads(TADOConnection::Impl& Core);
// On by default; off, each detail query reads in a read transaction of its own (the tests and
// the benchmark compare both).
void SetMoveReads(bool On);

// One column of a table that a statement reads, with its declared kind once looked up.
struct TColumnRead {
  std::string Table, Column;
  TFieldType Kind = ftUnknown;
};

// A column a statement compares with a parameter ("COL = :NAME" or ":NAME = COL", COL perhaps
// after a table name or alias).
struct TParamLink {
  std::string Column, Param;
};
std::vector<TParamLink> ParamLinks(const std::string& Sql);
// The columns (upper case, without table name or alias) a statement compares with a parameter,
// a constant or another column: those deciding which rows belong to what it reads or writes
// ("ORD_TOP_ID = :TID", "lr.ID = cr.LKM_REC_ID", "COLOR_ID > 0").
std::vector<std::string> MembershipNames(const std::string& Sql);

// What changes whenever the rows of Db may have: its own changes and the data version of
// every file attached (which moves on any connection's commit); empty when a version cannot
// be read.
std::vector<std::int64_t> FileVersion(sqlite3* Db);

// Puts the connection's statements under the watch TReadRecorder reads through (SQLite's
// authorizer), once when it opens: setting an authorizer makes every statement prepared on the
// connection prepare itself again at its next run, so it is never set once statements exist.
void WatchReads(TADOConnection::Impl& Core);

// While it lives, records the columns every statement prepared on the connection reads; the
// connection is under WatchReads and has no other authorizer.
class TReadRecorder {
public:
  TReadRecorder(TADOConnection::Impl& Core, std::vector<TColumnRead>& Reads);
  ~TReadRecorder();
  TReadRecorder(const TReadRecorder&) = delete;
  TReadRecorder& operator=(const TReadRecorder&) = delete;

private:
  TADOConnection::Impl& FCore;
  std::vector<TColumnRead>* FSaved;
};

// While it lives, records the rows of Db that statements insert or update (SQLite's update
// hook); Db must have no other update hook.
class TChangeRecorder {
public:
  explicit TChangeRecorder(sqlite3* Db);
  ~TChangeRecorder();
  TChangeRecorder(const TChangeRecorder&) = delete;
  TChangeRecorder& operator=(const TChangeRecorder&) = delete;
  // Whether a row recorded holds an infinite real: a figure written that overflowed.
  bool WroteInfinite() const;

private:
  sqlite3* FDb;
  std::map<std::string, std::vector<sqlite3_int64>> FRows;
};

// The square root of the largest real: a product of two numbers below it is finite; a readable
// number at or beyond it is TStoredValueKind::Huge. The SQL text is the same number.
inline constexpr double HugeMagnitude = 1.3407807929942596e154;
inline constexpr const char* HugeMagnitudeSql = "1.3407807929942596e154";

// The field type a declared column type names (ftUnknown for none), and the width it gives
// text (0 for none) in Size.
TFieldType DeclaredFieldType(const char* Decl, int* Size = nullptr);
bool IsNumberKind(TFieldType Type);
bool IsDateKind(TFieldType Type);
// How Value reads as a field of Kind (a number, date or boolean kind): Readable, or what the
// field cannot hold. Null is readable; a date kind reads numbers as days and ISO text; text read
// as a date or as a number (a number kind reads a number written as text) is put in Number.
// The one reading of stored
// values: the rows fetched and the lookups in the file (SQL's VORENTA_UNREADABLE) use it.
TStoredValueKind StoredKind(sqlite3_value* Value, TFieldType Kind, double* Number = nullptr);
// Text that is a number as a whole (C notation, finite), put in Number.
bool NumberInText(const char* Text, int Length, double& Number);
// The kind Table.Column of Db is declared with (ftUnknown when it has none or is not found).
TFieldType DeclaredColumnKind(sqlite3* Db, const std::string& Table, const std::string& Column);
// Up to Limit rows of Table whose Column holds a value a field of Kind cannot hold (StoredKind),
// named by their key; with Linked, only rows where one of those columns holds its value.
std::vector<TStoredValueFault> TextValuesIn(
    sqlite3* Db, const std::string& Table, const std::string& Column, TFieldType Kind, int Limit,
    const std::vector<std::pair<std::string, Variant>>& Linked = {});
// The faults of Reads (the columns of a statement) whose columns pass Wanted (their declared
// kind): every row holding text in them, up to Limit per column.
std::vector<TStoredValueFault> TextValuesRead(sqlite3* Db, const std::vector<TColumnRead>& Reads,
                                              bool (*Wanted)(TFieldType), int Limit);

// The number and date columns of Reads, with their kinds: those SQL compares, joins, groups
// and sums on as numbers.
std::vector<TColumnRead> TypedColumns(sqlite3* Db, const std::vector<TColumnRead>& Reads);

// Text in a number or date column a statement reads (Typed) silently drops the row where SQL
// compares or joins on it, and counts as 0 in a sum. Returns the rows holding such values in
// the columns of Hidden (those of Typed no fetched value shows) that the statement touches:
// every one for a statement without parameters, otherwise those whose columns linked to a
// parameter (Links) hold its value. A row no parameter reaches (a value its link column cannot
// hold) is left to the actions that write from the statement's rows (UnreadableMembers).
std::vector<TStoredValueFault> MatchedTextValues(TADOConnection::Impl& Core,
                                                 const std::vector<TColumnRead>& Hidden,
                                                 const std::vector<TColumnRead>& Typed,
                                                 const std::vector<TParamLink>& Links,
                                                 const TParams& Params);

// The values a command's statements read (Typed) in the rows they reach that their columns'
// fields cannot hold: every row of a table for a command without parameters, otherwise the
// rows whose columns linked to a parameter hold its value. A table the command reaches only
// through another (a join, a subquery on a column) is not looked at: whoever runs it checks
// those rows. A membership column (UnreadableMembers) counts in every row of its table.
std::vector<TStoredValueFault> ReachedBadValues(TADOConnection::Impl& Core,
                                                const std::vector<TColumnRead>& Typed,
                                                const std::vector<TParamLink>& Links,
                                                const std::vector<std::string>& Membership,
                                                const TParams& Params);

// The readable numbers of the float columns a statement reads (Typed) so large that a product
// or sum of them overflows (TStoredValueKind::Huge), up to a few per column: in the rows its
// parameters link (Links), in every row of a table no parameter links (one it joins), in every
// row for a statement without parameters. The stored values an infinite figure came from.
std::vector<TStoredValueFault> ReachedHugeValues(TADOConnection::Impl& Core,
                                                 const std::vector<TColumnRead>& Typed,
                                                 const std::vector<TParamLink>& Links,
                                                 const TParams& Params);

// Every row (up to a few per column) of the tables a statement reads whose membership column
// (MembershipNames) holds a value its field cannot hold: such a row may belong to the rows the
// statement takes, whatever its parameters, so what is written from them would miss it.
std::vector<TStoredValueFault> UnreadableMembers(TADOConnection::Impl& Core,
                                                 const std::vector<TColumnRead>& Typed,
                                                 const std::vector<std::string>& Membership);

// Runs Fn inside a savepoint: released on success, rolled back when Fn raises.
template <typename F>
auto InSavepoint(sqlite3* Db, F&& Fn) -> decltype(Fn());

void ExecSimple(sqlite3* Db, const char* Sql);

template <typename F>
auto InSavepoint(sqlite3* Db, F&& Fn) -> decltype(Fn()) {
  ExecSimple(Db, "SAVEPOINT vorenta_op");
  try {
    if constexpr (std::is_void_v<decltype(Fn())>) {
      Fn();
      ExecSimple(Db, "RELEASE vorenta_op");
    } else {
      auto Result = Fn();
      ExecSimple(Db, "RELEASE vorenta_op");
      return Result;
    }
  } catch (...) {
    // The original failure is what the caller must see; the rollback cannot fail on a
    // savepoint we opened ourselves.
    sqlite3_exec(Db, "ROLLBACK TO vorenta_op; RELEASE vorenta_op", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace SqliteImpl
