// ADODB.h - the database connection, queries and commands over an SQLite file.
//
// TADOConnection opens the file named by "Data Source=" in its connection string (relative to
// the working directory; the other keys of the old provider are accepted and ignored) and
// never creates it: a missing file is an error. Every connection registers the SQL functions
// and the collation the application's SQL relies on (see SqlFunctions_p.h: MID, a LIKE that
// ignores case in every script, half-even ROUND, FDIV and COLLATE RU).
//
// TADOQuery is a dataset with a static client-side cursor: opening runs the statement and
// counts its rows, so RecordCount is exact; a large result's rows are read as the cursor
// reaches them. Posting an edit, insert or delete writes the row
// of the one base table the result comes from (found from the columns' origin metadata) by
// its key (the INTEGER PRIMARY KEY or the declared primary key); the key the database gives a
// new row is read back into the record when the insert is posted, with the row's defaults.
// A posted edit writes every column given a value in it, equal to the one read or not (another
// program may have changed the row since it was read), and no other.
// A query with a master DataSource takes the parameters named like master fields from the
// master's current row, and runs again only when those values change. Filter (the framework's
// filter expressions) and OnFilterRecord, with Filtered, restrict the rows the cursor shows.
//
// TADOCommand runs a statement (or several, in one transaction) that returns no rows.
//
// Parameters are written ":NAME" in the SQL and bound with their value's own type (an integer
// as an integer, a float as a float, a date as ISO text "YYYY-MM-DD[ HH:MM:SS]"), whatever
// type they were declared with, so arithmetic and comparisons work as in the old database.
// Every failure of the database is an EDatabaseError carrying SQLite's message.
//
// A stored value a number, date or boolean field cannot hold (text that is no number or ISO
// date, bytes, an infinite real, a number beyond the field's range; another program wrote it
// into the file) is no value: a query reads it as Null as the row is fetched, names it (table,
// column, row key) in StoredValueFaults and tells the connection; a command that reads one in
// the rows it reaches runs nothing (EADOStoredValue). See TStoredValueFault. A number so large
// that a figure computed from it overflows is a value too, but names itself only then: a
// result column that came out infinite is read as Null and told by the huge numbers the query
// reads, and a command that wrote an infinite figure is undone, raising EADOStoredValue with
// them.
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Params.h"
#include "platform/rtl/Exceptions.h"

class TStrings;
class TStringList;
class TADOQuery;
class TADOCommand;

// A posted edit or a delete found no row with the record's key in the file: the row was
// deleted (by another copy of the program, say) after it was read.
VORENTA_DECLARE_EXCEPTION(EADORowNotFound, EDatabaseError);

// A query, command or transaction was used while its connection is closed (a database that
// could not be opened at start-up): the program can tell that failure once more instead.
VORENTA_DECLARE_EXCEPTION(EADONotConnected, EDatabaseError);

// What a stored value is when the field of its column cannot hold it.
enum class TStoredValueKind {
  Readable,
  Text,        // text that is no number (or, for a date, no ISO date "YYYY-MM-DD[ HH:MM:SS]")
  Blob,        // bytes
  Infinite,    // a real +Inf or -Inf (SQLite keeps 1e400 so)
  NotANumber,  // a real NaN
  OutOfRange,  // a number beyond what the field holds (99999999999 in a 32-bit integer)
  // A number the field holds (1e308) so large that a product or sum computed from it overflows:
  // beyond the square root of the largest real, so two of them multiplied are infinite. Named
  // only when a figure computed from the rows holding it is no number (HugeValues).
  Huge,
};

// A value of the file that its column's field cannot hold: text, bytes, an infinite real or a
// number beyond the field's range where a number or a date belongs (written into the file by
// another program). A query reads it as Null and reports it as the row holding it is fetched; a
// command that would read it refuses to run (EADOStoredValue).
struct TStoredValueFault {
  String Table;        // the table holding the value; empty when no column of the file is known
  String Field;        // its column (the result column's name when Table is empty)
  String Key;          // the row's key as "ID = 4"; empty when it is not known
  Variant KeyValue;    // the key's value (Null when not known)
  TFieldType Expected = ftUnknown;  // the kind the column holds
  TStoredValueKind Stored = TStoredValueKind::Text;  // what the file holds there
  // A lookup of a column's rows names a bounded number of them: set on the last one named when
  // further rows of the column hold such values.
  bool More = false;
  bool operator==(const TStoredValueFault& O) const {
    return Table == O.Table && Field == O.Field && Key == O.Key;
  }
};

// A command met values of the file that are not of their column's kind in columns it computes
// with: it ran nothing. Faults names them.
class EADOStoredValue : public EDatabaseError {
public:
  explicit EADOStoredValue(std::vector<TStoredValueFault> Faults);
  const char* ClassName() const override { return "EADOStoredValue"; }
  const std::vector<TStoredValueFault>& Faults() const { return FFaults; }

private:
  std::vector<TStoredValueFault> FFaults;
};

// The old provider's parameter collection behaves as the framework's parameters.
using TParameters = TParams;
using TParameter = TParam;

class TADOConnection : public TComponent {
  VORENTA_CLASS(TADOConnection, TComponent)
public:
  explicit TADOConnection(TComponent* AOwner);
  ~TADOConnection() override;

  // --- connecting
  const String& ConnectionString() const { return FConnectionString; }
  // Raises on an open connection.
  void SetConnectionString(const String& Value);
  // The file named by "Data Source=", as given.
  String DatabaseFileName() const;
  bool Connected() const;
  // The database file can only be read (connected to a write-protected file).
  bool ReadOnly() const;
  void SetConnected(bool Value);
  void Open() { SetConnected(true); }
  // Closes the queries on this connection and ends an open transaction (rolled back).
  void Close() { SetConnected(false); }
  // Kept for forms that set it; there is never a login dialog.
  bool LoginPrompt() const { return FLoginPrompt; }
  void SetLoginPrompt(bool Value) { FLoginPrompt = Value; }

  // --- transactions (nested ones are savepoints)
  // Returns the new nesting level (1 for the outermost).
  int BeginTrans();
  void CommitTrans();
  void RollbackTrans();
  bool InTransaction() const { return FTransLevel > 0; }
  // Each commit waits until its changes are on the disk (SQLite's full sync), so that a power
  // cut loses no committed order. On by default; off (for tests' throwaway copies only), the
  // connections opened after return from a commit once the system has the changes.
  static void SetDiskSyncs(bool On);

  // Runs one or more statements that return no rows, all or nothing; returns the rows changed.
  int Execute(const String& CommandText);

  // Told each value a query on this connection read as Null because it is not of its column's
  // kind, with the query (once per value and run of the query).
  using TStoredValueFaultEvent =
      std::function<void(TComponent* Source, const TStoredValueFault& Fault)>;
  void SetOnStoredValueFault(TStoredValueFaultEvent Value) { FOnStoredValueFault = std::move(Value); }
  void NoteStoredValueFault(TComponent* Source, const TStoredValueFault& Fault) const {
    if (FOnStoredValueFault) FOnStoredValueFault(Source, Fault);
  }

  // The queries and commands on this connection.
  int DataSetCount() const;
  TDataSet* DataSets(int Index) const;

  struct Impl;

private:
  friend class TADOQuery;
  friend class TADOCommand;
  // The layer's own state (the SQLite handle); raises when not connected.
  Impl& Core() const;
  void AddClient(TComponent* Client);
  void RemoveClient(TComponent* Client);
  // Points Client's connection field at To: it leaves the old connection's clients (and free
  // notifications) and joins To's.
  static void Rebind(TComponent* Client, TADOConnection*& Field, TADOConnection* To);
  void DoConnect();
  void DoDisconnect();
  // Levels are open here while SQLite has already rolled the transaction back.
  bool TransactionLost() const;

  std::unique_ptr<Impl> FImpl;
  String FConnectionString;
  bool FLoginPrompt = true;
  int FTransLevel = 0;
  std::vector<TComponent*> FClients;
  TStoredValueFaultEvent FOnStoredValueFault;
};

class TADOCommand : public TComponent {
  VORENTA_CLASS(TADOCommand, TComponent)
public:
  explicit TADOCommand(TComponent* AOwner);
  ~TADOCommand() override;

  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  const String& CommandText() const { return FCommandText; }
  // Re-reads the ":NAME" parameters (values of names kept are kept).
  void SetCommandText(const String& Value);
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  TParameters* Parameters() const { return FParameters.get(); }
  bool Prepared() const;
  void SetPrepared(bool Value);
  // Runs the command with the current parameter values; returns the rows changed.
  int Execute();

  struct Impl;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TADOConnection;
  void ConnectionClosing();

  TADOConnection* FConnection = nullptr;
  String FCommandText;
  bool FParamCheck = true;
  std::unique_ptr<TParameters> FParameters;
  std::unique_ptr<Impl> FImpl;
};

class TADOQuery : public TDataSet {
  VORENTA_CLASS(TADOQuery, TDataSet)
public:
  explicit TADOQuery(TComponent* AOwner);
  ~TADOQuery() override;

  // A query opened again with the same rows to count (only its ORDER BY changed, as a title
  // click's sort does) takes the count it made last time, while the statement has no
  // parameters, no transaction is open and no connection has changed the database since. On
  // by default; off, every opening counts (the tests compare both).
  static void SetCountReuse(bool On);
  // A column without a declared type (or text width) takes its field from the values of every
  // row. On by default, they are looked at by the counting statement and the rows are still
  // read on demand; off, such a query reads every row at opening (the tests compare both).
  static void SetKindsCounted(bool On);
  // Rows read on demand past the first block come in chunks as large as those read before,
  // each run of the statement skipping the rows read (see ADOQuery_p.h). On by default; off,
  // the first read past them reads the rest at once (the tests compare both).
  static void SetResumeByChunks(bool On);
  // Whether the field of result column FieldNo (1-based) took its type from the statement's
  // text rather than from its rows' values (StatementKinds_p.h); for the tests.
  bool TypedByStatement(int FieldNo) const;

  TADOConnection* Connection() const { return FConnection; }
  void SetConnection(TADOConnection* Value);
  // The statement's lines; changing them closes nothing but re-reads the parameters and
  // drops the prepared statement.
  TStrings* SQL() const;
  bool ParamCheck() const { return FParamCheck; }
  void SetParamCheck(bool Value) { FParamCheck = Value; }
  TParameters* Parameters() const { return FParameters.get(); }
  TParams* PSGetParams() override { return FParameters.get(); }
  // The master whose current row gives the parameters named like its fields.
  void SetDataSource(TDataSource* Value);
  bool Prepared() const;
  void SetPrepared(bool Value);
  // Runs the statement again with the current parameters and goes to the first row.
  void Requery();
  // Runs SQL that returns no rows (several statements all or nothing) with the current
  // parameters; returns the rows changed, kept as RowsAffected.
  int ExecSQL();
  int RowsAffected() const { return FRowsAffected; }
  // How many times the statement ran (opening, Requery, master changes): for tests.
  int ExecutionCount() const { return FExecutionCount; }
  // How many rows the statement's last run has handed over so far: for tests.
  int RowsRead() const;
  // Fetches the rows not read yet (a report over all of them), so their values are checked
  // and told now; the cursor stays where it is.
  void ReadAllRows();
  // The values of the file the last run read as Null because their fields cannot hold them,
  // in the rows fetched so far (a large result's rows are fetched as the cursor reaches them).
  const std::vector<TStoredValueFault>& StoredValueFaults() const;
  // Whether Field's value in the current record is one of those (empty until it is written):
  // for marking it where it is shown.
  bool ReadAsEmpty(TField* Field) const;
  // The rows of the tables the statement reads (any row, whatever the parameters) holding a
  // value their field cannot hold in a column that decides which rows the statement takes
  // (compared with a parameter, a constant or another column): such a row may belong to its
  // result, so an action that writes from the result refuses over them. Looked up now (kept
  // while the file is unchanged); prepares the statement.
  std::vector<TStoredValueFault> MembershipFaults();
  // The numbers the statement reads in the rows it reaches (those its parameters link, every
  // row of a table no parameter links) so large that what is computed from them overflows
  // (TStoredValueKind::Huge): the stored values a figure that came out infinite was computed
  // from. Looked up now; prepares the statement.
  std::vector<TStoredValueFault> HugeValues();
  // A figure computed from the values of Inputs in each row (a calculated field): in the rows
  // read since the last call, those where Overflows says it is no number (given the row's
  // inputs, Null as 0) are told as values read as empty are, once a run: the inputs so large
  // that it overflowed (TStoredValueKind::Huge), or Figure when none is. Called as each record
  // is calculated, so a row is told as it is read, not when a grid first shows it; they join
  // StoredValueFaults.
  void NoteOverflows(std::initializer_list<TField*> Inputs, TField* Figure,
                     const std::function<bool(const std::vector<double>&)>& Overflows);

  bool Locate(const String& KeyFields, const Variant& KeyValues,
              TLocateOptions Options) override;
  Variant Lookup(const String& KeyFields, const Variant& KeyValues,
                 const String& ResultFields) override;
  bool GetFieldData(TField* Field, Variant* Value) const override;
  void SetFieldData(TField* Field, const Variant* Value) override;
  bool BookmarkValid(const TBookmark& Bookmark) const override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const override;
  unsigned DataVersion() const override { return FDataVersion; }
  bool GetFieldColumn(TField* Field, std::vector<Variant>& Values) const override;
  // The detail queries following the move told read the file in one read transaction, held
  // until the notice ends (see SqliteImpl::TMoveReads).
  void DataEvent(TDataEvent Event, std::intptr_t Info) override;

  struct Impl;

protected:
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalFirst() override;
  void InternalLast() override;
  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNoValue(int Value) override;
  bool GetCanModify() const override;
  TDataSource* GetDataSource() const override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override;
  void InternalInitFieldDefs() override;
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  void InternalRefresh() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetFiltered(bool Value) override;
  void SetFilterText(const String& Value) override;
  void SetFilterOptions(TFilterOptions Value) override;
  void SetOnFilterRecord(TFilterRecordEvent Value) override;

private:
  friend class TADOConnection;
  friend class TADOMasterLink;
  void ConnectionClosing();
  void SQLChanged();
  // From the master link: the master's row or state changed.
  void MasterChanged();
  // Runs the statement again for the master's Values and shows its first row.
  void RunForMaster(TDataSet& Master, std::vector<Variant> Values);
  // Runs the statement and reads its first rows; Report tells the values read as Null (of the
  // rows fetched, as they are).
  void Execute(bool Report = true);
  // The run itself (Execute's): binds the parameters and reads the first rows; raises
  // TColumnsChanged when another program's change of the schema changed its columns.
  void Run(bool Report);
  // What follows a run: the values told, the view filtered.
  void Finish(bool Report);
  // The columns of the prepared statement, their fields and origins.
  void TakeColumns();
  void RetakeColumns();
  void BindChangedColumns();
  void RefuseGoneColumns();
  void ReadKindsForFields();
  void ReportFetchedFaults();
  void ReportMatchedFaults();
  // Filtering (ADOQueryFilter.cpp): the parsed Filter, the view of accepted rows, one row's test.
  void BuildFilter();
  void ApplyFilter();
  bool FilterAccepts(int Slot);
  void FilterChanged();
  void LeaveViewIfRejected(int Slot);
  // The rows read, their order or a stored value changed.
  void StampDataVersion() { FDataVersion = NewDataVersion(); }

  TADOConnection* FConnection = nullptr;
  std::unique_ptr<TStringList> FSQL;
  bool FParamCheck = true;
  std::unique_ptr<TParameters> FParameters;
  std::unique_ptr<TDataLink> FMasterLink;
  int FExecutionCount = 0;
  int FRowsAffected = -1;
  unsigned FDataVersion = NewDataVersion();
  std::unique_ptr<Impl> FImpl;
};
