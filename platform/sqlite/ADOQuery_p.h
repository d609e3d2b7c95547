// ADOQuery_p.h - the query's static cursor: rows, record buffers and result metadata, shared
// by ADOQuery.cpp (opening, navigation, master values), ADOQueryRows.cpp (reading rows on
// demand and counting them), ADOQueryUpdate.cpp (writing rows back, searching) and
// ADOQueryFilter.cpp (the filtered view).
//
// Rows live in blocks of TRowStore::BlockRows rows, ColCount Variants each, one allocation
// per block, so a row stays where it is while more rows are read; Order lists the slots in
// cursor order. A bookmark is the slot number (4 bytes), so it survives inserts and deletes
// around it. A record buffer names its slot and, while the record is edited or inserted, holds
// its own copy of the values.
//
// A large result is read on demand: opening reads the first block and counts the result's
// rows with a second statement in the same read transaction, so RecordCount is exact from the
// start, then resets the statement: no lock on the file is held while the rest waits (in
// rollback mode a reader keeps every other writer out). Moving past the rows read, Last, a
// filter, a column read or any write (see TPendingRead) runs it again and reads on: past
// the rows read when the file is as it was (a chunk as large as those read, then reset again;
// the rest at once for Last, a write, or a statement that sorts), otherwise every row afresh. The columns without a declared type or width take their
// field from the kinds of value the count finds in every row. Each row's values are checked as
// it is fetched (StoredKind): what its field cannot hold is read as Null and reported then.
//
// Filtering (Filter/OnFilterRecord with Filtered) builds the view once, when the rows are read
// or the filter changes; a posted row is checked again and leaves the view when the filter no
// longer accepts it, so navigation, RecordCount, RecNo, Locate and Lookup see only the view.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/FilterExpr.h"
#include "platform/sqlite/ADODB_p.h"
#include "platform/sqlite/StatementKinds_p.h"

namespace SqliteImpl {

// How a column's values are read: by the field type its declaration names, or as stored.
enum class TReadKind { Native, Integer, Float, Boolean, Date, Text };

struct TColumnInfo {
  String Name;
  TFieldType DataType = ftUnknown;  // ftUnknown: taken from the values read
  int Size = 0;
  TReadKind Read = TReadKind::Native;
  std::string Origin;     // the base-table column it comes from, or empty
  bool Updatable = false;  // written back when the row is posted
  // What the values read so far held (for columns without a declared type).
  bool SawInteger = false, SawBigInteger = false, SawFloat = false, SawText = false,
       SawBlob = false;
  int MaxLength = 0;
  // The declared type alone gives the field (not a width or type taken from the values).
  bool Declared = false;
  // The field of a column without a declared type came from the statement's text.
  bool FromStatement = false;
  // The field was only guessed (every value read was Null): the next run decides again.
  bool Guessed = false;
  // The column's declared type as SQLite gives it (compared when the statement is prepared
  // again after another program changed the schema).
  std::string Decl;
  // The table and column of the file the values come straight from (empty for expressions).
  std::string SourceTable, SourceColumn;
  // Only what a field of Expected holds is a value here (a number or date column, or one under
  // a persistent number or date field): anything else is read as Null and BadInRow set to why.
  bool NumberOnly = false;
  TFieldType Expected = ftUnknown;
  TStoredValueKind BadInRow = TStoredValueKind::Readable;
};

// Columns whose field type or width comes from their values: what every row holds is looked at
// by the count before the rows are read on demand.
struct TReadChecks {
  std::vector<int> Kinds;
};

// A value of a fetched row read as Null: its column, the row's key when the result holds it,
// what the file holds.
struct TBadValue {
  int Column;
  Variant Key;
  TStoredValueKind Stored;
};

struct TRecBuf {
  int Slot = -1;
  TBookmarkFlag Flag = bfCurrent;
  bool Owned = false;                 // Values holds the record being edited or inserted
  std::vector<Variant> Values;
  std::vector<bool> Assigned;         // while Owned: the columns given a value in this edit
  std::vector<std::pair<const TField*, Variant>> Calc;  // calculated and lookup fields
};

// The rows read, in blocks of BlockRows rows. The first block grows with the rows until it
// is whole, so a short result takes room for its own rows only; a row's address may change
// while the first block grows (keep slots, not addresses, across an Append). Later blocks are
// made whole.
class TRowStore {
public:
  static constexpr int BlockShift = 8, BlockRows = 1 << BlockShift;

  void Reset(int ColCount) {
    FBlocks.clear();
    FCols = ColCount;
    FCount = 0;
    FFirstRows = 0;
  }
  int Count() const { return FCount; }
  Variant* Row(int Slot) {
    return &FBlocks[Slot >> BlockShift][static_cast<size_t>(Slot & (BlockRows - 1)) * FCols];
  }
  const Variant* Row(int Slot) const { return const_cast<TRowStore*>(this)->Row(Slot); }
  // A new row of empty values at slot Count().
  Variant* Append() {
    if (FCount < BlockRows) {
      if (FCount == FFirstRows) GrowFirstBlock();
    } else if ((FCount & (BlockRows - 1)) == 0) {
      FBlocks.emplace_back(new Variant[static_cast<size_t>(BlockRows) * FCols]);
    }
    return Row(FCount++);
  }

private:
  void GrowFirstBlock() {
    const int Rows = std::min(BlockRows, std::max(8, FFirstRows * 2));
    std::unique_ptr<Variant[]> Block(new Variant[static_cast<size_t>(Rows) * FCols]);
    if (!FBlocks.empty())
      std::move(FBlocks[0].get(), FBlocks[0].get() + static_cast<size_t>(FCount) * FCols,
                Block.get());
    else
      FBlocks.emplace_back();
    FBlocks[0] = std::move(Block);
    FFirstRows = Rows;
  }

  std::vector<std::unique_ptr<Variant[]>> FBlocks;
  int FCols = 0;
  int FCount = 0;
  int FFirstRows = 0;  // rows the first block has room for
};

// Whether a SELECT neither filters, joins on a condition, groups nor limits its rows (at its
// top level): each row it reads is a row of its result.
bool ShowsEveryRowItReads(const std::string& Sql);

// One value of the current row of Stmt, read as Col's kind asks; notes what it saw in Col.
Variant ReadColumnValue(sqlite3_stmt* Stmt, int Index, TColumnInfo& Col);

// Raised while rows are read when SQLite prepared the statement again (another program
// changed the schema) and its columns are no longer those the query took.
struct TColumnsChanged {};

inline TRecBuf* Buf(TRecordBuffer Token) { return reinterpret_cast<TRecBuf*>(Token); }

}  // namespace SqliteImpl

struct TADOQuery::Impl final : SqliteImpl::TPendingRead {
  SqliteImpl::TStatement Stmt;
  bool Prepared = false;
  bool Open = false;
  std::vector<SqliteImpl::TColumnInfo> Columns;
  int ColCount = 0;
  SqliteImpl::TRowStore Rows;
  std::vector<int> Order;     // cursor position -> slot, the rows the filter accepts
  // While Stmt holds rows not read yet: how many rows the result has in all, and how many of
  // them were read (nothing is inserted or deleted meanwhile: a write reads the rest first).
  bool Reading = false;
  int Total = 0;
  int Fetched = 0;
  // While Reading: the statement was reset after the rows read, at the file's version then.
  bool Parked = false;
  std::vector<std::int64_t> ParkedVersion;
  // A run of the statement sorts or indexes every row first: resumed, it reads the rest at once.
  bool RerunsCostly = false;
  // Counts the times the rows read were replaced by a fresh read (the file changed meanwhile).
  int Generation = 0;
  // A column change another program made, met as the pending reads were finished before a
  // write: the write went on, and the change is told at the next read asked of the query.
  String HeldChange;
  // How many times SQLite prepared the statement again (a schema change) when Columns were
  // taken from it.
  int Reprepares = 0;
  // Persistent fields whose columns another program's change of the schema took away, with
  // the table they were in.
  std::vector<std::pair<String, std::string>> GoneColumns;
  // While a filter is applied: every row in cursor order, Order being the accepted ones.
  bool FilterView = false;
  std::vector<int> AllOrder;
  std::unique_ptr<TExprParser> FilterExpr;
  SqliteImpl::TRecBuf FilterBuf;  // the record the filter looks at (dsFilter)
  mutable std::vector<int> PosOfSlot;
  mutable bool PosDirty = true;
  int Cursor = -1;  // -1 before the first row, Order.size() after the last
  // The one base table rows are written to, and the result columns holding its key.
  std::string BaseTable;
  std::vector<int> KeyColumns;
  bool RowidKey = false;  // the key is the table's INTEGER PRIMARY KEY
  // The last count made for a statement without parameters, with the database's version then
  // (ADOQueryRows.cpp): an opening that counts the same way takes it while the version holds.
  struct TKeptCount {
    std::string Sql;
    std::vector<std::int64_t> Version;
    bool Counted = false;
    int Count = 0;
    std::vector<long long> Kinds;  // VORENTA_VALUE_KINDS of each checked column
  };
  TKeptCount KeptCount;
  // What the statement's text tells of its columns' kinds (read as it is first run).
  SqliteImpl::TStatementKinds Kinds;
  // The tables and columns the statement reads (from its preparation).
  std::vector<SqliteImpl::TColumnRead> Reads;
  // Of those, the number and date columns; and the columns compared with a parameter.
  std::vector<SqliteImpl::TColumnRead> Typed;
  std::vector<SqliteImpl::TParamLink> Links;
  // The names of the columns deciding which rows the statement takes (MembershipNames).
  std::vector<std::string> Membership;
  // Values of the rows fetched since they were last reported, read as Null.
  std::vector<SqliteImpl::TBadValue> BadValues;
  std::vector<TStoredValueFault> Faults;  // those of the last run's rows fetched, named
  int OverflowsNoted = 0;  // the rows NoteOverflows has looked at, by slot (this run)
  // Names and tells BadValues (the query's ReportFetchedFaults) after rows were fetched, while
  // Telling (not while field definitions are read without opening).
  std::function<void()> TellFetched;
  // Called when the statement fails while rows are read: raises the refusal for the values
  // its rows reach that their fields cannot hold, when there are any (SQL took them as 0).
  std::function<void()> RefuseForBadValues;
  bool Telling = false;
  // The columns whose rows holding such values were looked up in the file (by this run).
  std::vector<int> LookedUp;
  // The statement reads one table and filters, joins and groups nothing (ShowsEveryRowItReads).
  bool ShowsEveryRow = false;
  // Master values the statement last ran with.
  std::vector<Variant> LastMasterValues;
  bool HasMasterValues = false;

  ~Impl() { StopReading(); }

  // Forgets the prepared statement and what it told about its columns.
  void DropStatement() {
    StopReading();
    Stmt.Finalize();
    Prepared = false;
    Columns.clear();
    ColCount = 0;
  }
  int SlotCount() const { return Rows.Count(); }
  // The rows in the cursor read so far; RecordCount adds those still unread.
  int RowCount() const { return static_cast<int>(Order.size()); }
  int UnreadCount() const { return Reading ? std::max(0, Total - Fetched) : 0; }
  const Variant* Row(int Slot) const { return Rows.Row(Slot); }
  Variant* Row(int Slot) { return Rows.Row(Slot); }
  // Drops every row (the statement stops reading).
  void ClearRows() {
    StopReading();
    Rows.Reset(ColCount);
    Order.clear();
    AllOrder.clear();
    FilterView = false;
    PosDirty = true;
  }

  // --- reading on demand (ADOQueryRows.cpp)
  // Reads the run statement's rows: all of them, or when Lazy the first block, counting the
  // rest. Checks.Kinds are columns whose field comes from their values: what every row holds
  // is found with the count.
  void ReadFirstRows(bool Lazy, const TParams& Params, const SqliteImpl::TReadChecks& Checks);
  // Reads one more block, or a parked statement's next chunk (AtLeast rows, as many as were
  // read at least, or the rest: see Resume); false when no row was added.
  bool ReadMore(int AtLeast = 0);
  // Reads until the cursor holds Count rows or the statement has ended.
  void ReadTo(int Count) {
    while (RowCount() < Count && ReadMore(Count - RowCount())) {
    }
  }
  void ReadRest() override;
  // Raises the held change, once; nothing when none is held.
  void TellHeldChange();
  // Ends the statement's run, keeping the rows read.
  void StopReading();
  // Resets the statement after the rows read, noting the file's version.
  void Park();
  // Runs a parked statement again and reads Wanted rows more, or the rest when Wanted < 0
  // (every row, the file having changed).
  void Resume(int Wanted);
  // The first step of a resumed run: raises a failure, refuses changed columns (see Resume).
  int StartRun();
  // The cursor position of a slot, or -1 when it is no row (deleted or unknown).
  int PositionOf(int Slot) const {
    if (Slot < 0 || Slot >= SlotCount()) return -1;
    if (PosDirty) {
      PosOfSlot.assign(SlotCount(), -1);
      for (int I = 0; I < RowCount(); ++I) PosOfSlot[Order[I]] = I;
      PosDirty = false;
    }
    return PosOfSlot[Slot];
  }
};

namespace SqliteImpl {

// Whether SQLite prepared Q's statement again since its columns were taken (another program
// changed the schema) and its columns now differ from them: in number, name, declared type or
// the table column they come from. Called once a run's first step is taken.
bool ColumnsChanged(TADOQuery::Impl& Q);

// The refusals when another program changed a table's columns: while its rows were read; a
// persistent field's column gone.
String ChangedWhileReadText(const std::string& Table);
// The table named in those: the result's base table, or else the first the statement reads from
// (a view of computed columns).
std::string ChangedTable(TADOQuery::Impl& Q);
String ColumnGoneText(const std::string& Table, const String& Column);

}  // namespace SqliteImpl
