// DataDriverZk.h - data drivers: what fills a memory table from another dataset (the
// provider) and writes the table's changes back to it. TDataDriverZk holds the reading and
// resolving logic with an event and a replaceable default for each step; TDataSetDriverZk
// publishes the provider dataset and the key fields.
#pragma once

#include <functional>
#include <vector>

#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/ProviderReadingZk.h"
#include "gridlib/toolkit/MemTableIntfZk.h"
#include "platform/classes/Component.h"

class TDataSet;
class TField;
class TParams;

VORENTA_ENUM(TUpdateErrorActionZk, ueaBreakAbortZk, ueaBreakRaiseZk, ueaCountinueZk, ueaRetryZk,
             ueaCountinueSkip);

class TDataDriverZk;
using TDataDriverProduceDataReaderZkEvent =
    std::function<void(TDataDriverZk* Driver, TDataSet*& DataReader, bool& FreeOnEof)>;
using TDataDriverBuildDataStructZkEvent =
    std::function<void(TDataDriverZk* Driver, TMTDataStructZk* DataStruct)>;
using TDataDriverReadRecordZkEvent = std::function<void(
    TDataDriverZk* Driver, TMemTableDataZk* Data, TMemoryRecordZk* MemRec, bool& ProviderEOF)>;
using TDataDriverAssignFieldValueZkEvent = std::function<void(
    TDataDriverZk* Driver, TMemTableDataZk* Data, TMemoryRecordZk* MemRec, int DataFieldIndex,
    TDataValueVersionZk Version, TDataSet* ReaderDataSet)>;
using TDataDriverRecordZkEvent =
    std::function<void(TDataDriverZk* Driver, TMemTableDataZk* Data, TMemoryRecordZk* MemRec)>;
using TDataDriverUpdateErrorZkEvent =
    std::function<void(TDataDriverZk* Driver, TMemTableDataZk* Data, TMemoryRecordZk* MemRec,
                       TUpdateErrorActionZk& Action)>;

// A memory table as the reader tells the driver of rows that others (a table over the same
// records, its own user) insert, delete or move: the rows held ahead of the reading follow.
class TDataDriverZk : public TComponent, public IMTViewEventReceiverZk {
  VORENTA_CLASS(TDataDriverZk, TComponent)
public:
  explicit TDataDriverZk(TComponent* AOwner);
  ~TDataDriverZk() override;

  const String& KeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& Value) { FKeyFields = Value; }
  TDataSet* ProviderDataSet() const { return FProviderDataSet; }
  void SetProviderDataSet(TDataSet* Value);
  bool ProviderEOF() const { return FProviderEOF; }
  void SetProviderEOF(bool Value);
  bool ResolveToDataSet() const { return FResolveToDataSet; }
  void SetResolveToDataSet(bool Value) { FResolveToDataSet = Value; }
  // The memory table this driver feeds (one at a time).
  TObject* DataDriverConsumer() const { return FDataDriverConsumer; }
  void SetDataDriverConsumer(TObject* Value) { FDataDriverConsumer = Value; }

  TDataDriverProduceDataReaderZkEvent OnProduceDataReader() const { return FOnProduceDataReader; }
  void SetOnProduceDataReader(TDataDriverProduceDataReaderZkEvent V) { FOnProduceDataReader = std::move(V); }
  TDataDriverBuildDataStructZkEvent OnBuildDataStruct() const { return FOnBuildDataStruct; }
  void SetOnBuildDataStruct(TDataDriverBuildDataStructZkEvent V) { FOnBuildDataStruct = std::move(V); }
  TDataDriverReadRecordZkEvent OnReadRecord() const { return FOnReadRecord; }
  void SetOnReadRecord(TDataDriverReadRecordZkEvent V) { FOnReadRecord = std::move(V); }
  TDataDriverAssignFieldValueZkEvent OnAssignFieldValue() const { return FOnAssignFieldValue; }
  void SetOnAssignFieldValue(TDataDriverAssignFieldValueZkEvent V) { FOnAssignFieldValue = std::move(V); }
  TDataDriverRecordZkEvent OnUpdateRecord() const { return FOnUpdateRecord; }
  void SetOnUpdateRecord(TDataDriverRecordZkEvent V) { FOnUpdateRecord = std::move(V); }
  TDataDriverRecordZkEvent OnRefreshRecord() const { return FOnRefreshRecord; }
  void SetOnRefreshRecord(TDataDriverRecordZkEvent V) { FOnRefreshRecord = std::move(V); }
  TDataDriverUpdateErrorZkEvent OnUpdateError() const { return FOnUpdateError; }
  void SetOnUpdateError(TDataDriverUpdateErrorZkEvent V) { FOnUpdateError = std::move(V); }

  virtual void AdjustDataStruct(TFields* Fields, TMTDataStructZk* DataStruct);
  // Writes the change log; answers how many records were written.
  virtual int ApplyUpdates(TMemTableDataZk* Data);
  virtual bool DefaultUpdateRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec);
  virtual TDataSet* GetDataReader();
  // Reads up to Count records (negative: all); counts the attempt that met the end.
  virtual int ReadData(TMemTableDataZk* Data, int Count);
  virtual bool RefreshReaderParamsFromCursor(TDataSet* DataSet);
  virtual void AssignFieldValue(TMemTableDataZk* Data, TMemoryRecordZk* MemRec, int DataFieldIndex,
                                TDataValueVersionZk Version, TDataSet* ReaderDataSet);
  virtual void UpdateRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec);
  virtual void ConsumerClosed(TDataSet* ConsumerDataSet);
  virtual void DefaultAssignFieldValue(TMemTableDataZk* Data, TMemoryRecordZk* MemRec,
                                       int DataFieldIndex, TDataValueVersionZk Version,
                                       TDataSet* ReaderDataSet);
  virtual void DefaultBuildDataStruct(TMTDataStructZk* DataStruct);
  virtual void DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof);
  virtual void DefaultReadRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec, bool& ProviderEOF);
  virtual void DefaultUpdateError(TMemTableDataZk* Data, TMemoryRecordZk* MemRec,
                                  TUpdateErrorActionZk& Action);
  virtual void DefaultRefreshRecord(TMemoryRecordZk* MemRec);
  virtual void BuildDataStruct(TMTDataStructZk* DataStruct);
  virtual void RefreshRecord(TMemoryRecordZk* MemRec);
  virtual void SetReaderParamsFromCursor(TDataSet* DataSet);

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The provider's parameters as its provider support reports them, or nullptr.
  TParams* ProviderParams() const;
  // The parameters a master's values go to: here the provider's.
  virtual TParams* ReaderParams() { return ProviderParams(); }

private:
  // The reader's field for a structure position, resolved once per reader.
  TField* ReaderField(TDataSet* Reader, TMTDataStructZk* Struct, int Index);
  int ReadDataDirect(TMemTableDataZk* Data, int Count);
  String ProviderKeyFields() const;
  void RefreshProviderFor(const std::vector<TMemoryRecordZk*>& Delta);
  void ForgetReader();
  void MTViewDataEvent(int RowNum, TMTViewEventTypeZk Event, int OldRowNum) override;
  void WatchReaderRows(bool On);
  // Whether records are being read from DataSet (the reader, its end not yet met).
  bool ReadingFrom(TDataSet* DataSet) const;
  // Before the reader is read or changed: it goes back to the place a change could not bring
  // it back to, and passes the rows held ahead.
  void ReturnToReadingPlace();
  void PassRowsHeldAhead();
  // A reader opened again under the reading (closed and opened, its statement run again)
  // starts from its top, the rows the consumer holds to be passed over; with new parameters
  // the reading is marked lost.
  void FollowReopenedReader();
  std::vector<Variant> ReaderParamValues();
  // The structure positions that tell rows apart: the key fields, or every field the reader
  // has (blobs aside).
  std::vector<int> RowKeyColumns(TMTDataStructZk* Struct, TDataSet* Reader);
  THeldRowsZk::TKey ReaderRowKey(TMTDataStructZk* Struct, TDataSet* Reader);
  void PassRowsHeld();
  // Notes whether the reader stands past its end once the driver lets go of it.
  void NoteReadingPlace() noexcept;
  void KeepPastEnd();
  void KeepNextRow();
  // Others' changes of a memory table reader's rows, followed by the reading place.
  bool RowLeft(int Row);
  void RowArrived(int Row, bool Moved, bool Read);
  // A lost reading ends with an error naming the reader.
  void EndLostReading();
  // Whether a read cut by an error left the reader past the row it stood on, with Steps its
  // move count before: the record read from that row is then kept.
  bool PassedRow(TDataSet* Reader, unsigned Steps) const;

  String FKeyFields;
  TDataSet* FProviderDataSet = nullptr;
  TDataSet* FReaderDataSet = nullptr;
  bool FReaderDataSetFreeOnEof = false;
  bool FProviderEOF = false;
  bool FResolveToDataSet = true;
  TObject* FDataDriverConsumer = nullptr;
  TDataSet* FResolvedReader = nullptr;
  unsigned FResolvedFieldList = 0;  // the reader's field list FReaderFields were found in
  std::vector<TField*> FReaderFields;
  std::vector<bool> FReaderFieldKnown;
  TProviderReadingZk FReading;
  TMemTableDataZk* FReadData = nullptr;  // the consumer's records the reading fills
  IMemTableZk* FWatchedReader = nullptr;  // the reader whose row events come here
  int FOwnProviderChange = 0;  // a change of the driver's own, followed by TProviderPositionZk
  TDataDriverProduceDataReaderZkEvent FOnProduceDataReader;
  TDataDriverBuildDataStructZkEvent FOnBuildDataStruct;
  TDataDriverReadRecordZkEvent FOnReadRecord;
  TDataDriverAssignFieldValueZkEvent FOnAssignFieldValue;
  TDataDriverRecordZkEvent FOnUpdateRecord;
  TDataDriverRecordZkEvent FOnRefreshRecord;
  TDataDriverUpdateErrorZkEvent FOnUpdateError;
};

// A driver over a provider dataset, with the provider and the key fields published.
class TDataSetDriverZk : public TDataDriverZk {
  VORENTA_CLASS(TDataSetDriverZk, TDataDriverZk)
public:
  using TDataDriverZk::TDataDriverZk;
};

// ===== SQL data drivers =======================================================================
// Drivers that talk to a database through SQL commands. No concrete driver ships: the base
// classes route each command to the process-wide resolver's hooks (or a descendant's own
// execution) and generate insert, update and delete statements from a record.

class TStrings;
class TStringList;
class TCustomSQLDataDriverZk;

VORENTA_ENUM(TSQLCommandTypeZk, cthSelectQuery, cthUpdateQuery, cthTable, cthStoredProc);
VORENTA_ENUM(TDynaSQLOptionZk, dsoDynamicSQLInsertZk, dsoDynamicSQLUpdateZk, dsoDynamicSQLDeleteZk);
VORENTA_SET(TDynaSQLOptionsZk, TDynaSQLOptionZk);

class TCustomSQLCommandZk : public TPersistent {
  VORENTA_CLASS(TCustomSQLCommandZk, TPersistent)
public:
  explicit TCustomSQLCommandZk(TCustomSQLDataDriverZk* ADataDriver);
  ~TCustomSQLCommandZk() override;
  TStrings* CommandText() const { return GetCommandText(); }
  TSQLCommandTypeZk CommandType() const { return GetCommandType(); }
  virtual void SetCommandText(TStrings* Value);
  virtual void SetCommandType(TSQLCommandTypeZk Value) { FCommandType = Value; }
  TCustomSQLDataDriverZk* DataDriver() const { return FDataDriver; }
  // Stored with the form only when it differs from the default of the command's role.
  bool IsCommandTypeStored() const;
  String GetNamePath() const override { return u"SQLCommand"; }
  void Assign(TPersistent* Source) override;
  // The type of the command's role: the driver's answer for this command.
  virtual TSQLCommandTypeZk DefaultCommandType() const;
  virtual TStrings* GetCommandText() const;
  virtual TSQLCommandTypeZk GetCommandType() const { return FCommandType; }
  // Every change of the text lands here; the driver hears of it.
  virtual void CommandTextChanged();
  // Runs the command: the resolver's hook when there is one; -1 and no cursor otherwise.
  virtual int Execute(TDataSet*& Cursor, bool& FreeOnEof);
  virtual TParams* GetParams() { return nullptr; }
  virtual void RefreshParams(TMemoryRecordZk* MemRecord, TDataValueVersionZk Version);
  virtual void SetParams(TParams* AParams);

private:
  std::unique_ptr<TStringList> FCommandText;
  TSQLCommandTypeZk FCommandType = cthSelectQuery;
  TCustomSQLDataDriverZk* FDataDriver;
};

class TDynaSQLParamsZk : public TPersistent {
  VORENTA_CLASS(TDynaSQLParamsZk, TPersistent)
public:
  explicit TDynaSQLParamsZk(TCustomSQLDataDriverZk* ADataDriver) : FDataDriver(ADataDriver) {}
  TCustomSQLDataDriverZk* DataDriver() const { return FDataDriver; }
  const String& UpdateTable() const { return FUpdateTable; }
  void SetUpdateTable(const String& Value) { FUpdateTable = Value; }
  // Comma texts of field names.
  const String& UpdateFields() const { return FUpdateFields; }
  void SetUpdateFields(const String& Value) { FUpdateFields = Value; }
  const String& KeyFields() const { return FKeyFields; }
  void SetKeyFields(const String& Value) { FKeyFields = Value; }
  bool SkipUnchangedFields() const { return FSkipUnchangedFields; }
  void SetSkipUnchangedFields(bool Value) { FSkipUnchangedFields = Value; }
  TDynaSQLOptionsZk Options() const { return FOptions; }
  void SetOptions(TDynaSQLOptionsZk Value) { FOptions = Value; }
  void Assign(TPersistent* Source) override;

private:
  TCustomSQLDataDriverZk* FDataDriver;
  String FUpdateTable;
  String FUpdateFields;
  String FKeyFields;
  bool FSkipUnchangedFields = false;
  TDynaSQLOptionsZk FOptions;
};

// Writes insert, update and delete statements from a record.
class TServerSpecOperationsZk {
public:
  virtual ~TServerSpecOperationsZk() = default;
  // "where" and one " KEY = :OLD_KEY" line per key, " and" between them.
  virtual void WhereClause(const std::vector<String>& KeyFields, TStrings* Lines);
  // The names of FieldList whose current and old values differ.
  virtual void ChangedFields(TMemoryRecordZk* MemRec, const std::vector<String>& FieldList,
                             std::vector<String>& Result);
  virtual void UpdateRecord(TCustomSQLDataDriverZk* Driver, TMemTableDataZk* Data, TMemoryRecordZk* MemRec);
  // Reads what the server gave back after a change (ResDataSet, the command's cursor, may be
  // nullptr) into the record; nothing here.
  virtual void GetBackUpdatedValues(TMemoryRecordZk*, TCustomSQLCommandZk*, TDataSet*) {}
  // Raises for an update or delete without key fields: it would change every row.
  virtual void GenerateDynaSQLCommand(TMemoryRecordZk* MemRec, TCustomSQLCommandZk* Command);
  // The statement of one kind for a server's own dialect; nothing here.
  virtual void GenerateDeleteCommand(TMemoryRecordZk*, TCustomSQLCommandZk*) {}
  virtual void GenerateUpdateCommand(TMemoryRecordZk*, TCustomSQLCommandZk*) {}
  virtual void GenerateInsertCommand(TMemoryRecordZk*, TCustomSQLCommandZk*) {}
  bool IncludeInsertFieldsInUpdateCommand() const { return FIncludeInsertFieldsInUpdateCommand; }
  void SetIncludeInsertFieldsInUpdateCommand(bool Value) { FIncludeInsertFieldsInUpdateCommand = Value; }

private:
  bool FIncludeInsertFieldsInUpdateCommand = false;
};

// The process-wide hooks through which every SQL driver's commands run.
class TSQLDataDriverResolver {
public:
  using TExecuteCommandEvent = std::function<int(TCustomSQLDataDriverZk* Driver, TCustomSQLCommandZk* Command,
                                                 TDataSet*& Cursor, bool& FreeOnEof, bool& Processed)>;
  using TUpdateRecordEvent = std::function<void(TCustomSQLDataDriverZk* Driver, TMemTableDataZk* Data,
                                                TMemoryRecordZk* MemRec, bool& Processed)>;
  using TGetBackUpdatedValuesEvent = std::function<void(TCustomSQLDataDriverZk* Driver, TMemoryRecordZk* MemRec,
                                                        TCustomSQLCommandZk* Command, TDataSet* ResDataSet,
                                                        bool& Processed)>;
  using TGetServerSpecOperationsEvent = std::function<TServerSpecOperationsZk*(bool& Processed)>;
  virtual ~TSQLDataDriverResolver() = default;
  TServerSpecOperationsZk* ServerSpecOperations() const { return FServerSpecOperations; }
  void SetServerSpecOperations(TServerSpecOperationsZk* Value) { FServerSpecOperations = Value; }
  TExecuteCommandEvent OnExecuteCommand() const { return FOnExecuteCommand; }
  void SetOnExecuteCommand(TExecuteCommandEvent Value) { FOnExecuteCommand = std::move(Value); }
  TUpdateRecordEvent OnUpdateRecord() const { return FOnUpdateRecord; }
  void SetOnUpdateRecord(TUpdateRecordEvent Value) { FOnUpdateRecord = std::move(Value); }
  TGetBackUpdatedValuesEvent OnGetBackUpdatedValues() const { return FOnGetBackUpdatedValues; }
  void SetOnGetBackUpdatedValues(TGetBackUpdatedValuesEvent Value) { FOnGetBackUpdatedValues = std::move(Value); }
  TGetServerSpecOperationsEvent OnGetServerSpecOperations() const { return FOnGetServerSpecOperations; }
  void SetOnGetServerSpecOperations(TGetServerSpecOperationsEvent Value) {
    FOnGetServerSpecOperations = std::move(Value);
  }

  virtual int ExecuteCommand(TCustomSQLDataDriverZk* Driver, TCustomSQLCommandZk* Command, bool& Processed,
                             bool& FreeOnEof, TDataSet*& Cursor);
  virtual void UpdateRecord(TCustomSQLDataDriverZk* Driver, TMemTableDataZk* Data, bool& Processed,
                            TMemoryRecordZk* MemRec);
  virtual void DefaultUpdateRecord(TCustomSQLDataDriverZk* Driver, TMemTableDataZk* Data, bool& Processed,
                                   TMemoryRecordZk* MemRec);
  // The hook's operations, else ServerSpecOperations (Processed when set).
  virtual TServerSpecOperationsZk* GetServerSpecOperations(bool& Processed);
  virtual void GetBackUpdatedValues(TCustomSQLDataDriverZk* Driver, TMemoryRecordZk* MemRec, bool& Processed,
                                    TDataSet* ResDataSet, TCustomSQLCommandZk* Command);
  // The resolver's operations, else the driver's, read the values back (Processed); with neither,
  // nothing.
  virtual void DefaultGetUpdatedServerValues(TCustomSQLDataDriverZk* Driver, TMemoryRecordZk* MemRec,
                                             bool& Processed, TDataSet* ResDataSet, TCustomSQLCommandZk* Command);

private:
  TServerSpecOperationsZk* FServerSpecOperations = nullptr;
  TExecuteCommandEvent FOnExecuteCommand;
  TUpdateRecordEvent FOnUpdateRecord;
  TGetBackUpdatedValuesEvent FOnGetBackUpdatedValues;
  TGetServerSpecOperationsEvent FOnGetServerSpecOperations;
};

// The process-wide resolver, or nullptr.
TSQLDataDriverResolver* GetSQLDataDriverResolver();
// Replaces the resolver; the caller owns the previous one.
std::unique_ptr<TSQLDataDriverResolver> SetSQLDataDriverResolver(std::unique_ptr<TSQLDataDriverResolver> Value);
TServerSpecOperationsZk* DefaultServerSpecOperations();

class TCustomSQLDataDriverZk : public TDataDriverZk {
  VORENTA_CLASS(TCustomSQLDataDriverZk, TDataDriverZk)
public:
  using TExecuteCommandEvent =
      std::function<int(TCustomSQLDataDriverZk* Driver, TCustomSQLCommandZk* Command, TDataSet*& Cursor, bool& FreeOnEof)>;
  using TGetBackUpdatedValuesEvent = std::function<void(TCustomSQLDataDriverZk* Driver, TMemoryRecordZk* MemRec,
                                                        TCustomSQLCommandZk* Command, TDataSet* ResDataSet)>;
  explicit TCustomSQLDataDriverZk(TComponent* AOwner);
  ~TCustomSQLDataDriverZk() override;

  TCustomSQLCommandZk* SelectCommand() const { return FSelectCommand.get(); }
  TCustomSQLCommandZk* UpdateCommand() const { return FUpdateCommand.get(); }
  TCustomSQLCommandZk* InsertCommand() const { return FInsertCommand.get(); }
  TCustomSQLCommandZk* DeleteCommand() const { return FDeleteCommand.get(); }
  TCustomSQLCommandZk* GetrecCommand() const { return FGetrecCommand.get(); }
  TCustomSQLCommandZk* ServiceCommand() const { return FServiceCommand.get(); }
  TStrings* SpecParams() const { return FSpecParams.get(); }
  TDynaSQLParamsZk* DynaSQLParams() const { return FDynaSQLParams.get(); }
  // Setting a command, its text, SpecParams or DynaSQLParams copies the value.
  void SetSelectCommand(TCustomSQLCommandZk* Value) { FSelectCommand->Assign(Value); }
  void SetUpdateCommand(TCustomSQLCommandZk* Value) { FUpdateCommand->Assign(Value); }
  void SetInsertCommand(TCustomSQLCommandZk* Value) { FInsertCommand->Assign(Value); }
  void SetDeleteCommand(TCustomSQLCommandZk* Value) { FDeleteCommand->Assign(Value); }
  void SetGetrecCommand(TCustomSQLCommandZk* Value) { FGetrecCommand->Assign(Value); }
  TStrings* SelectSQL() const { return FSelectCommand->CommandText(); }
  TStrings* UpdateSQL() const { return FUpdateCommand->CommandText(); }
  TStrings* InsertSQL() const { return FInsertCommand->CommandText(); }
  TStrings* DeleteSQL() const { return FDeleteCommand->CommandText(); }
  TStrings* GetrecSQL() const { return FGetrecCommand->CommandText(); }
  void SetSelectSQL(TStrings* Value) { FSelectCommand->SetCommandText(Value); }
  void SetUpdateSQL(TStrings* Value) { FUpdateCommand->SetCommandText(Value); }
  void SetInsertSQL(TStrings* Value) { FInsertCommand->SetCommandText(Value); }
  void SetDeleteSQL(TStrings* Value) { FDeleteCommand->SetCommandText(Value); }
  void SetGetrecSQL(TStrings* Value) { FGetrecCommand->SetCommandText(Value); }
  void SetSpecParams(TStrings* Value);
  void SetDynaSQLParams(TDynaSQLParamsZk* Value) { FDynaSQLParams->Assign(Value); }
  TServerSpecOperationsZk* ServerSpecOperations() const { return FServerSpecOperations; }
  void SetServerSpecOperations(TServerSpecOperationsZk* Value) { FServerSpecOperations = Value; }
  TExecuteCommandEvent OnExecuteCommand() const { return FOnExecuteCommand; }
  void SetOnExecuteCommand(TExecuteCommandEvent Value) { FOnExecuteCommand = std::move(Value); }
  // A connection component a designer works through; forgotten when it is freed.
  TComponent* DesignDataBase() const { return FDesignDataBase; }
  virtual void SetDesignDataBase(TComponent* Value);
  // A driver carrying copies of the five commands, for working on them apart.
  virtual std::unique_ptr<TCustomSQLDataDriverZk> CreateDesignCopy();
  virtual TComponent* CreateDesignDataBase() { return nullptr; }
  // No kind of design connection is known here: nullptr.
  virtual TComponent* GetDesignDataBase() { return nullptr; }
  // Takes copies of the other driver's five commands.
  virtual void AssignFromDesignDriver(TCustomSQLDataDriverZk* DesignDataDriver);
  TGetBackUpdatedValuesEvent OnGetBackUpdatedValues() const { return FOnGetBackUpdatedValues; }
  void SetOnGetBackUpdatedValues(TGetBackUpdatedValuesEvent Value) { FOnGetBackUpdatedValues = std::move(Value); }

  virtual TSQLCommandTypeZk DefaultCommandType(TCustomSQLCommandZk* Command) const;
  virtual TServerSpecOperationsZk* GetServerSpecOperations() const { return FServerSpecOperations; }
  // A new select text changes what the consumer table reads: it hears DriverStructChanged.
  virtual void CommandTextChanged(TCustomSQLCommandZk* Command);
  // Writes one change with its command: parameters from the record, the command run, then
  // what the server gave back read into the record. Answers the command's result.
  virtual int DoUpdateRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec);
  virtual void GetBackUpdatedValues(TMemoryRecordZk* MemRec, TCustomSQLCommandZk* Command, TDataSet* ResDataSet);
  virtual void DefaultGetUpdatedServerValues(TMemoryRecordZk* MemRec, TCustomSQLCommandZk* Command,
                                             TDataSet* ResDataSet);
  virtual int ExecuteCommand(TCustomSQLCommandZk* Command, TDataSet*& Cursor, bool& FreeOnEof);
  virtual int DefaultExecuteCommand(TCustomSQLCommandZk* Command, TDataSet*& Cursor, bool& FreeOnEof);
  virtual bool HaveDataConnection() const { return false; }
  virtual void GenerateDynamicSQLCommand(TMemoryRecordZk* MemRecord, TCustomSQLCommandZk* Command);

  void AdjustDataStruct(TFields* Fields, TMTDataStructZk* DataStruct) override;
  bool DefaultUpdateRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec) override;
  void DefaultBuildDataStruct(TMTDataStructZk* DataStruct) override;
  void DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) override;
  // Without a provider: runs the get-record command with the record's oldest values and takes
  // the row it returns as the record's server values; raises when it returns none.
  void DefaultRefreshRecord(TMemoryRecordZk* MemRec) override;
  // Without a provider the master's values go to the select command's parameters, bound or
  // not, and are handed back to it.
  void SetReaderParamsFromCursor(TDataSet* DataSet) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TParams* ReaderParams() override;
  // The commands are made through these. The base constructor runs before a descendant's
  // overrides are in force: a descendant that makes its own kind of command calls
  // CreateCommands from its constructor, which remakes the six keeping their texts and types.
  virtual std::unique_ptr<TCustomSQLCommandZk> CreateCommand();
  virtual std::unique_ptr<TCustomSQLCommandZk> CreateDeleteCommand() { return CreateCommand(); }
  virtual std::unique_ptr<TCustomSQLCommandZk> CreateInsertCommand() { return CreateCommand(); }
  virtual std::unique_ptr<TCustomSQLCommandZk> CreateSelectCommand() { return CreateCommand(); }
  virtual std::unique_ptr<TCustomSQLCommandZk> CreateGetrecCommand() { return CreateCommand(); }
  virtual std::unique_ptr<TCustomSQLCommandZk> CreateUpdateCommand() { return CreateCommand(); }
  void CreateCommands();

private:
  std::unique_ptr<TCustomSQLCommandZk> FSelectCommand, FUpdateCommand, FInsertCommand, FDeleteCommand,
      FGetrecCommand, FServiceCommand;
  std::unique_ptr<TStrings> FSpecParams;
  std::unique_ptr<TDynaSQLParamsZk> FDynaSQLParams;
  TServerSpecOperationsZk* FServerSpecOperations = nullptr;
  TComponent* FDesignDataBase = nullptr;
  TExecuteCommandEvent FOnExecuteCommand;
  TGetBackUpdatedValuesEvent FOnGetBackUpdatedValues;
};

void RegisterDataDriverClasses();
