// DataDriverZkSQL.cpp - the SQL data driver's base classes: commands routed to the
// process-wide resolver, the generated insert, update and delete statements, and the
// writing of one change through a command.
#include "gridlib/memtable/DataDriverZk.h"

#include <algorithm>

#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Params.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// Thrown by DefaultBuildDataStruct when the select command leaves no cursor to read the structure
// from.
inline constexpr const char16_t* NoSelectCursorText = u"SelectCommand.Execute does not get DataSet";
// Thrown by DefaultRefreshRecord when the getrec command yields no cursor or an empty one.
inline constexpr const char16_t* NoFreshRecordText = u"There are no fresh record on server";
// Thrown by GenerateDynaSQLCommand for a modified or deleted record when KeyFields is empty;
// inserts need no keys and never raise it.
inline constexpr const char16_t* NoKeyFieldsText =
    u"No key fields are set: an update or delete statement would change every row of the table";

// A function-local static holds the process-wide resolver, created on the first call. The
// reference lets SetSQLDataDriverResolver swap the owned object in place. The slot can become null
// after such a swap, so every reader checks the pointer.
std::unique_ptr<TSQLDataDriverResolver>& ResolverSlot() {
  static std::unique_ptr<TSQLDataDriverResolver> Resolver = std::make_unique<TSQLDataDriverResolver>();
  return Resolver;
}

// Splits comma text through TStringList, so its comma rules decide the names. Names keep their
// order, which later fixes the column order in generated statements.
std::vector<String> CommaNames(const String& Text) {
  TStringList List;
  List.SetCommaText(Text);
  std::vector<String> Names;
  for (int I = 0; I < List.Count(); ++I) Names.push_back(List.Strings(I));
  return Names;
}

// "  (A, B, ...)" wrapped after the name that takes the line past 70 characters, each group
// (keys, then fields) wrapping on its own; the next line starts with three blanks.
void AddNameList(TStrings* Lines, const std::vector<std::vector<String>>& Groups, const String& Prefix) {
  // Worked example: groups {ID} and {NAME} with prefix ":" give the single line "  (:ID, :NAME)".
  String Line = u"  (";
  bool First = true;
  for (const std::vector<String>& Group : Groups)
    for (std::size_t I = 0; I < Group.size(); ++I) {
      // First spans all groups, so the separator also goes between the last key and the first
      // field.
      if (!First) Line += u", ";
      First = false;
      Line += Prefix + Group[I];
      // A name that ends its group never starts a new line. This keeps a blank continuation line
      // from appearing just before the closing ")".
      if (Line.size() > 70 && I + 1 < Group.size()) {
        Lines->Add(Line);
        Line = u"   ";
      }
    }
  Lines->Add(Line + u")");
}

}  // namespace

// Can return nullptr once a null resolver has been set; callers then skip the resolver path.
TSQLDataDriverResolver* GetSQLDataDriverResolver() { return ResolverSlot().get(); }

// Ownership of the old resolver goes back to the caller, who can restore it later. Setting nullptr
// turns off resolver routing, and TCustomSQLCommandZk::Execute then returns -1.
std::unique_ptr<TSQLDataDriverResolver> SetSQLDataDriverResolver(std::unique_ptr<TSQLDataDriverResolver> Value) {
  std::unique_ptr<TSQLDataDriverResolver> Previous = std::move(ResolverSlot());
  ResolverSlot() = std::move(Value);
  return Previous;
}

// The last fallback of GenerateDynamicSQLCommand when neither the driver nor the resolver supplies
// operations. One static instance is shared by all drivers.
TServerSpecOperationsZk* DefaultServerSpecOperations() {
  static TServerSpecOperationsZk Operations;
  return &Operations;
}

// ===== commands ==================================================================================

TCustomSQLCommandZk::TCustomSQLCommandZk(TCustomSQLDataDriverZk* ADataDriver)
    : FCommandText(std::make_unique<TStringList>()), FDataDriver(ADataDriver) {
  // The lambda captures this, so any edit of the text (Assign, Add, Clear) reaches the owning
  // driver through CommandTextChanged.
  FCommandText->SetOnChange([this](TObject*) { CommandTextChanged(); });
}

// Detaches the handler while the command is still whole, so the lambda holding this cannot run
// while the member list is destroyed.
TCustomSQLCommandZk::~TCustomSQLCommandZk() { FCommandText->SetOnChange(nullptr); }

TStrings* TCustomSQLCommandZk::GetCommandText() const { return FCommandText.get(); }

// Copies the lines into the owned list rather than taking Value. The copy raises OnChange and so
// notifies the driver.
void TCustomSQLCommandZk::SetCommandText(TStrings* Value) { FCommandText->Assign(Value); }

TSQLCommandTypeZk TCustomSQLCommandZk::DefaultCommandType() const {
  // Without a driver a command counts as a select query. The const_cast exists only because the
  // driver's method compares the pointer by identity.
  return FDataDriver ? FDataDriver->DefaultCommandType(const_cast<TCustomSQLCommandZk*>(this)) : cthSelectQuery;
}

void TCustomSQLCommandZk::CommandTextChanged() {
  if (FDataDriver) FDataDriver->CommandTextChanged(this);
}

// Sources of any other class are ignored. CreateCommands and AssignFromDesignDriver rely on this
// to carry text and type over.
void TCustomSQLCommandZk::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TCustomSQLCommandZk*>(Source)) {
    SetCommandText(Other->CommandText());
    SetCommandType(Other->CommandType());
  }
}

// The base command always goes through the resolver, whether or not a connection exists. It clears
// Cursor first, so a -1 result always comes with a null cursor. The resolver's Processed flag is
// dropped here.
int TCustomSQLCommandZk::Execute(TDataSet*& Cursor, bool& FreeOnEof) {
  Cursor = nullptr;
  TSQLDataDriverResolver* Resolver = GetSQLDataDriverResolver();
  if (!Resolver) return -1;
  bool Processed = false;
  return Resolver->ExecuteCommand(FDataDriver, this, Processed, FreeOnEof, Cursor);
}

// Empty hook. DoUpdateRecord calls it with current values and DefaultRefreshRecord with the oldest
// values.
void TCustomSQLCommandZk::RefreshParams(TMemoryRecordZk*, TDataValueVersionZk) {}

// Empty hook, called by SetReaderParamsFromCursor after the master values are copied into the
// reader params.
void TCustomSQLCommandZk::SetParams(TParams*) {}

// Copies the five settings from another TDynaSQLParamsZk; any other source leaves this object
// unchanged.
void TDynaSQLParamsZk::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TDynaSQLParamsZk*>(Source)) {
    FUpdateTable = Other->FUpdateTable;
    FUpdateFields = Other->FUpdateFields;
    FKeyFields = Other->FKeyFields;
    FSkipUnchangedFields = Other->FSkipUnchangedFields;
    FOptions = Other->FOptions;
  }
}

// ===== generated statements ======================================================================

void TServerSpecOperationsZk::WhereClause(const std::vector<String>& KeyFields, TStrings* Lines) {
  // Example: keys {ID, REV} add "where", " ID = :OLD_ID and" and " REV = :OLD_REV". The OLD_
  // prefix binds the key values the row had before the change.
  if (KeyFields.empty()) return;
  Lines->Add(u"where");
  for (std::size_t I = 0; I < KeyFields.size(); ++I)
    Lines->Add(u" " + KeyFields[I] + u" = :OLD_" + KeyFields[I] + (I + 1 < KeyFields.size() ? u" and" : u""));
}

// Result keeps the order of FieldList. An unknown name throws before any later names are compared.
void TServerSpecOperationsZk::ChangedFields(TMemoryRecordZk* MemRec, const std::vector<String>& FieldList,
                                            std::vector<String>& Result) {
  Result.clear();
  String ListText;
  // The joined list is built only for the error message.
  for (const String& Name : FieldList) ListText += (ListText.empty() ? u"" : u",") + Name;
  for (const String& Name : FieldList) {
    const int Index = MemRec->DataStruct()->FieldIndex(Name);
    if (Index < 0)
      throw Exception(u"Invalid field name \"" + Name + u"\" in field list \"" + ListText + u"\"");
    // A field counts as changed when its current value and its old value differ under
    // VarSameValue.
    if (!VarSameValue(MemRec->GetDataValue(Index, dvvValueZk), MemRec->GetDataValue(Index, dvvOldValueZk)))
      Result.push_back(Name);
  }
}

// The default operation writes through the driver's own DoUpdateRecord.
void TServerSpecOperationsZk::UpdateRecord(TCustomSQLDataDriverZk* Driver, TMemTableDataZk* Data,
                                           TMemoryRecordZk* MemRec) {
  Driver->DoUpdateRecord(Data, MemRec);
}

// Marks the command as an update query for insert, update and delete alike, since none of them
// return rows. Any other record status leaves the text empty.
void TServerSpecOperationsZk::GenerateDynaSQLCommand(TMemoryRecordZk* MemRec, TCustomSQLCommandZk* Command) {
  Command->SetCommandType(cthUpdateQuery);
  TDynaSQLParamsZk* Params = Command->DataDriver()->DynaSQLParams();
  const std::vector<String> Keys = CommaNames(Params->KeyFields());
  std::vector<String> Fields = CommaNames(Params->UpdateFields());
  const TUpdateStatus Status = MemRec->UpdateStatus();
  // Only modified records are narrowed to their changed fields. Inserts always list every
  // UpdateFields name.
  if (Status == usModified && Params->SkipUnchangedFields()) {
    std::vector<String> Changed;
    ChangedFields(MemRec, Fields, Changed);
    Fields = Changed;
  }
  TStrings* Lines = Command->CommandText();
  // Clearing comes before the key check, so if the check throws the service command is left with
  // blank text.
  Lines->Clear();
  if ((Status == usModified || Status == usDeleted) && Keys.empty()) throw Exception(NoKeyFieldsText);
  const String& Table = Params->UpdateTable();
  // Example: table T, keys ID, fields NAME give "insert into T", "  (ID, NAME)", "values", "
  // (:ID, :NAME)".
  if (Status == usInserted) {
    Lines->Add(u"insert into " + Table);
    AddNameList(Lines, {Keys, Fields}, String());
    Lines->Add(u"values");
    AddNameList(Lines, {Keys, Fields}, u":");
  } else if (Status == usModified) {
    // With no changed fields the text stays blank. DoUpdateRecord reads that as nothing to write
    // and skips execution.
    if (Fields.empty()) return;
    Lines->Add(u"update " + Table);
    Lines->Add(u"set");
    for (std::size_t I = 0; I < Fields.size(); ++I)
      Lines->Add(u" " + Fields[I] + u" = :" + Fields[I] + (I + 1 < Fields.size() ? u"," : u""));
    WhereClause(Keys, Lines);
  } else if (Status == usDeleted) {
    Lines->Add(u"delete from " + Table);
    WhereClause(Keys, Lines);
  }
}

// ===== the resolver ==============================================================================

int TSQLDataDriverResolver::ExecuteCommand(TCustomSQLDataDriverZk* Driver, TCustomSQLCommandZk* Command,
                                           bool& Processed, bool& FreeOnEof, TDataSet*& Cursor) {
  // When there is no handler, the call is reported as not processed with -1, and callers fall back
  // to their own path.
  if (FOnExecuteCommand) return FOnExecuteCommand(Driver, Command, Cursor, FreeOnEof, Processed);
  Processed = false;
  return -1;
}

void TSQLDataDriverResolver::UpdateRecord(TCustomSQLDataDriverZk* Driver, TMemTableDataZk* Data, bool& Processed,
                                          TMemoryRecordZk* MemRec) {
  // Processed keeps the caller's value, false in this file, unless the handler sets it. The
  // default runs only when the handler leaves it unset.
  if (FOnUpdateRecord) FOnUpdateRecord(Driver, Data, MemRec, Processed);
  if (!Processed) DefaultUpdateRecord(Driver, Data, Processed, MemRec);
}

// Precedence is the resolver's own operations, then the driver's, then the driver's
// DoUpdateRecord. Processed always ends true. The Found flag is not consulted.
void TSQLDataDriverResolver::DefaultUpdateRecord(TCustomSQLDataDriverZk* Driver, TMemTableDataZk* Data,
                                                 bool& Processed, TMemoryRecordZk* MemRec) {
  bool Found = false;
  if (TServerSpecOperationsZk* Own = GetServerSpecOperations(Found))
    Own->UpdateRecord(Driver, Data, MemRec);
  else if (TServerSpecOperationsZk* Drivers = Driver->GetServerSpecOperations())
    Drivers->UpdateRecord(Driver, Data, MemRec);
  else
    Driver->DoUpdateRecord(Data, MemRec);
  Processed = true;
}

// With a handler, the handler decides Processed. Otherwise Processed is true exactly when a stored
// operations object exists.
TServerSpecOperationsZk* TSQLDataDriverResolver::GetServerSpecOperations(bool& Processed) {
  if (FOnGetServerSpecOperations) return FOnGetServerSpecOperations(Processed);
  Processed = FServerSpecOperations != nullptr;
  return FServerSpecOperations;
}

void TSQLDataDriverResolver::GetBackUpdatedValues(TCustomSQLDataDriverZk* Driver, TMemoryRecordZk* MemRec,
                                                  bool& Processed, TDataSet* ResDataSet, TCustomSQLCommandZk* Command) {
  // A handler replaces the default lookup completely.
  if (FOnGetBackUpdatedValues)
    FOnGetBackUpdatedValues(Driver, MemRec, Command, ResDataSet, Processed);
  else
    DefaultGetUpdatedServerValues(Driver, MemRec, Processed, ResDataSet, Command);
}

// Tries the resolver's operations, then the driver's. If neither exists, Processed keeps the
// caller's value.
void TSQLDataDriverResolver::DefaultGetUpdatedServerValues(TCustomSQLDataDriverZk* Driver, TMemoryRecordZk* MemRec,
                                                           bool& Processed, TDataSet* ResDataSet,
                                                           TCustomSQLCommandZk* Command) {
  bool Found = false;
  TServerSpecOperationsZk* Operations = GetServerSpecOperations(Found);
  if (!Operations) Operations = Driver->GetServerSpecOperations();
  if (!Operations) return;
  Operations->GetBackUpdatedValues(MemRec, Command, ResDataSet);
  Processed = true;
}

// ===== the driver ================================================================================

TCustomSQLDataDriverZk::TCustomSQLDataDriverZk(TComponent* AOwner)
    : TDataDriverZk(AOwner),
      FSpecParams(std::make_unique<TStringList>()),
      FDynaSQLParams(std::make_unique<TDynaSQLParamsZk>(this)) {
  // Builds the five working commands plus the service command. Writes then go through SQL commands
  // rather than the base dataset path.
  CreateCommands();
  SetResolveToDataSet(false);
}

TCustomSQLDataDriverZk::~TCustomSQLDataDriverZk() = default;

void TCustomSQLDataDriverZk::CreateCommands() {
  // A command made again takes over the text and type of the one it replaces.
  auto Remake = [](std::unique_ptr<TCustomSQLCommandZk>& Slot, std::unique_ptr<TCustomSQLCommandZk> Made) {
    if (Slot) Made->Assign(Slot.get());
    Slot = std::move(Made);
  };
  // First is true only when no select command exists yet, as in the constructor. Later rebuilds
  // keep the copied types instead of resetting them.
  const bool First = !FSelectCommand;
  Remake(FSelectCommand, CreateSelectCommand());
  Remake(FUpdateCommand, CreateUpdateCommand());
  Remake(FInsertCommand, CreateInsertCommand());
  Remake(FDeleteCommand, CreateDeleteCommand());
  Remake(FGetrecCommand, CreateGetrecCommand());
  if (First)
    for (TCustomSQLCommandZk* C : {FSelectCommand.get(), FUpdateCommand.get(), FInsertCommand.get(),
                                   FDeleteCommand.get(), FGetrecCommand.get()})
      C->SetCommandType(DefaultCommandType(C));
  // The service command is made after the defaults loop. Generated statements set its type
  // themselves, so it gets no default here.
  Remake(FServiceCommand, CreateCommand());
}

// Moves the free notification from the old database to the new one. Notification can then clear
// the pointer when that database is destroyed.
void TCustomSQLDataDriverZk::SetDesignDataBase(TComponent* Value) {
  if (Value == FDesignDataBase) return;
  if (FDesignDataBase) FDesignDataBase->RemoveFreeNotification(this);
  FDesignDataBase = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomSQLDataDriverZk::Notification(TComponent* AComponent, TOperation Operation) {
  TDataDriverZk::Notification(AComponent, Operation);
  // Drops the pointer to a database that is being destroyed.
  if (Operation == opRemove && AComponent == FDesignDataBase) FDesignDataBase = nullptr;
}

// The copy has no owner, so the caller's unique_ptr alone controls its lifetime.
std::unique_ptr<TCustomSQLDataDriverZk> TCustomSQLDataDriverZk::CreateDesignCopy() {
  auto Copy = std::make_unique<TCustomSQLDataDriverZk>(nullptr);
  Copy->AssignFromDesignDriver(this);
  return Copy;
}

// Copies only the five working commands. Spec params, dynamic SQL params and the service command
// stay as constructed.
void TCustomSQLDataDriverZk::AssignFromDesignDriver(TCustomSQLDataDriverZk* DesignDataDriver) {
  FSelectCommand->Assign(DesignDataDriver->SelectCommand());
  FUpdateCommand->Assign(DesignDataDriver->UpdateCommand());
  FInsertCommand->Assign(DesignDataDriver->InsertCommand());
  FDeleteCommand->Assign(DesignDataDriver->DeleteCommand());
  FGetrecCommand->Assign(DesignDataDriver->GetrecCommand());
}

// Only the select text defines the table's structure, so edits to it alone make a memtable
// consumer rebuild.
void TCustomSQLDataDriverZk::CommandTextChanged(TCustomSQLCommandZk* Command) {
  if (Command != FSelectCommand.get()) return;
  if (auto* Table = dynamic_cast<TCustomMemTableZk*>(DataDriverConsumer())) Table->DriverStructChanged();
}

std::unique_ptr<TCustomSQLCommandZk> TCustomSQLDataDriverZk::CreateCommand() {
  return std::make_unique<TCustomSQLCommandZk>(this);
}

TSQLCommandTypeZk TCustomSQLDataDriverZk::DefaultCommandType(TCustomSQLCommandZk* Command) const {
  // Select and getrec read rows; every other command writes.
  return Command == FSelectCommand.get() || Command == FGetrecCommand.get() ? cthSelectQuery : cthUpdateQuery;
}

// A driver handler replaces the default path entirely.
int TCustomSQLDataDriverZk::ExecuteCommand(TCustomSQLCommandZk* Command, TDataSet*& Cursor, bool& FreeOnEof) {
  return FOnExecuteCommand ? FOnExecuteCommand(this, Command, Cursor, FreeOnEof)
                           : DefaultExecuteCommand(Command, Cursor, FreeOnEof);
}

// With a connection the command runs itself. Without one the resolver is asked first, and the
// command's own Execute is used only when the resolver reports the command unprocessed.
int TCustomSQLDataDriverZk::DefaultExecuteCommand(TCustomSQLCommandZk* Command, TDataSet*& Cursor, bool& FreeOnEof) {
  Cursor = nullptr;
  if (HaveDataConnection()) return Command->Execute(Cursor, FreeOnEof);
  if (TSQLDataDriverResolver* Resolver = GetSQLDataDriverResolver()) {
    bool Processed = false;
    const int Result = Resolver->ExecuteCommand(this, Command, Processed, FreeOnEof, Cursor);
    if (Processed) return Result;
  }
  return Command->Execute(Cursor, FreeOnEof);
}

void TCustomSQLDataDriverZk::DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) {
  // A provider dataset takes precedence over the select command. The execution result is ignored
  // and only the cursor matters.
  if (ProviderDataSet()) return TDataDriverZk::DefaultProduceDataReader(DataSet, FreeOnEof);
  ExecuteCommand(FSelectCommand.get(), DataSet, FreeOnEof);
}

// FreeOnEof hands cursor ownership to this method. The cursor is deleted on both the success and
// the exception path.
void TCustomSQLDataDriverZk::DefaultBuildDataStruct(TMTDataStructZk* DataStruct) {
  if (ProviderDataSet()) return TDataDriverZk::DefaultBuildDataStruct(DataStruct);
  TDataSet* Cursor = nullptr;
  bool FreeOnEof = false;
  ExecuteCommand(FSelectCommand.get(), Cursor, FreeOnEof);
  if (!Cursor) throw Exception(NoSelectCursorText);
  try {
    Cursor->Open();
    DataStruct->BuildStructFromFields(Cursor->Fields());
    AdjustDataStruct(Cursor->Fields(), DataStruct);
    Cursor->Close();
  } catch (...) {
    if (FreeOnEof) delete Cursor;
    throw;
  }
  if (FreeOnEof) delete Cursor;
}

void TCustomSQLDataDriverZk::AdjustDataStruct(TFields*, TMTDataStructZk* DataStruct) {
  // Example: a SpecParams line AUTO_INCREMENT_FIELD=ID marks field ID as auto-increment. A missing
  // or non-numeric field is skipped quietly.
  const String Name = FSpecParams->Values(u"AUTO_INCREMENT_FIELD");
  if (Name.empty()) return;
  if (auto* Field = dynamic_cast<TMTNumericDataFieldZk*>(DataStruct->FindField(Name))) Field->SetAutoIncrement(true);
}

// Returns false when the resolver processed the record and true when the driver wrote it through
// its own operations or DoUpdateRecord.
bool TCustomSQLDataDriverZk::DefaultUpdateRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec) {
  if (TSQLDataDriverResolver* Resolver = GetSQLDataDriverResolver()) {
    bool Processed = false;
    Resolver->UpdateRecord(this, Data, Processed, MemRec);
    if (Processed) return false;
  }
  if (TServerSpecOperationsZk* Operations = GetServerSpecOperations())
    Operations->UpdateRecord(this, Data, MemRec);
  else
    DoUpdateRecord(Data, MemRec);
  return true;
}

// Precedence here is the driver's operations, then the resolver's, then the shared default. This
// is the reverse of DefaultUpdateRecord, which asks the resolver first.
void TCustomSQLDataDriverZk::GenerateDynamicSQLCommand(TMemoryRecordZk* MemRecord, TCustomSQLCommandZk* Command) {
  TServerSpecOperationsZk* Operations = GetServerSpecOperations();
  bool Found = false;
  if (!Operations && GetSQLDataDriverResolver()) Operations = GetSQLDataDriverResolver()->GetServerSpecOperations(Found);
  if (!Operations) Operations = DefaultServerSpecOperations();
  Operations->GenerateDynaSQLCommand(MemRecord, Command);
}

int TCustomSQLDataDriverZk::DoUpdateRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec) {
  // The dataset path maps its success flag to 1 or 0.
  if (ResolveToDataSet()) return TDataDriverZk::DefaultUpdateRecord(Data, MemRec) ? 1 : 0;
  const TUpdateStatus Status = MemRec->UpdateStatus();
  const TDynaSQLOptionsZk Options = FDynaSQLParams->Options();
  // Each status has its own option, so for example inserts can be generated while updates use the
  // fixed UpdateCommand.
  const bool Dynamic = (Status == usModified && Options.Contains(dsoDynamicSQLUpdateZk)) ||
                       (Status == usInserted && Options.Contains(dsoDynamicSQLInsertZk)) ||
                       (Status == usDeleted && Options.Contains(dsoDynamicSQLDeleteZk));
  TCustomSQLCommandZk* Command = nullptr;
  if (Dynamic) {
    GenerateDynamicSQLCommand(MemRec, FServiceCommand.get());
    // Blank generated text leaves Command null, and the method returns 0 without executing
    // anything.
    if (!Trim(FServiceCommand->CommandText()->Text()).empty()) Command = FServiceCommand.get();
  } else {
    Command = Status == usModified ? FUpdateCommand.get() : Status == usInserted ? FInsertCommand.get()
                                                                                 : FDeleteCommand.get();
  }
  if (!Command) return 0;
  Command->RefreshParams(MemRec, dvvValueZk);
  TDataSet* Cursor = nullptr;
  bool FreeOnEof = false;
  int Result = 0;
  try {
    Result = ExecuteCommand(Command, Cursor, FreeOnEof);
    // Back-values are read even when the command produced no cursor, so handlers and operations
    // may receive a null ResDataSet.
    GetBackUpdatedValues(MemRec, Command, Cursor);
  } catch (...) {
    if (FreeOnEof) delete Cursor;
    throw;
  }
  if (FreeOnEof) delete Cursor;
  return Result;
}

void TCustomSQLDataDriverZk::GetBackUpdatedValues(TMemoryRecordZk* MemRec, TCustomSQLCommandZk* Command,
                                                  TDataSet* ResDataSet) {
  // A driver handler replaces the resolver and operations chain entirely.
  if (FOnGetBackUpdatedValues)
    FOnGetBackUpdatedValues(this, MemRec, Command, ResDataSet);
  else
    DefaultGetUpdatedServerValues(MemRec, Command, ResDataSet);
}

void TCustomSQLDataDriverZk::DefaultGetUpdatedServerValues(TMemoryRecordZk* MemRec, TCustomSQLCommandZk* Command,
                                                           TDataSet* ResDataSet) {
  bool Processed = false;
  // The resolver goes first. The driver's operations are used only if the resolver is absent or
  // left Processed false.
  if (TSQLDataDriverResolver* Resolver = GetSQLDataDriverResolver())
    Resolver->GetBackUpdatedValues(this, MemRec, Processed, ResDataSet, Command);
  if (!Processed)
    if (TServerSpecOperationsZk* Operations = GetServerSpecOperations())
      Operations->GetBackUpdatedValues(MemRec, Command, ResDataSet);
}

void TCustomSQLDataDriverZk::DefaultRefreshRecord(TMemoryRecordZk* MemRec) {
  if (ResolveToDataSet()) return TDataDriverZk::DefaultRefreshRecord(MemRec);
  TCustomSQLCommandZk* Command = FGetrecCommand.get();
  // Parameters are bound from the oldest values, so the row is found by the key it had before
  // local edits.
  Command->RefreshParams(MemRec, dvvOldestValue);
  TDataSet* Cursor = nullptr;
  bool FreeOnEof = false;
  try {
    ExecuteCommand(Command, Cursor, FreeOnEof);
    // Opens a cursor the command left closed before testing it for rows.
    if (Cursor && !Cursor->Active()) Cursor->Open();
    if (!Cursor || Cursor->IsEmpty()) throw Exception(NoFreshRecordText);
    TMemTableDataZk* Data = MemRec->RecordsList()->MemTableData();
    // Copies every field of the fetched row into the record's oldest-value slot.
    for (int I = 0; I < MemRec->DataStruct()->Count(); ++I) AssignFieldValue(Data, MemRec, I, dvvOldestValue, Cursor);
  } catch (...) {
    if (FreeOnEof) delete Cursor;
    throw;
  }
  if (FreeOnEof) delete Cursor;
}

// ===== master parameters =========================================================================

TParams* TCustomSQLDataDriverZk::ReaderParams() {
  // Without a provider dataset, the select command's parameters are the reader parameters.
  return ProviderDataSet() ? TDataDriverZk::ReaderParams() : FSelectCommand->GetParams();
}

void TCustomSQLDataDriverZk::SetReaderParamsFromCursor(TDataSet* DataSet) {
  if (ProviderDataSet()) return TDataDriverZk::SetReaderParamsFromCursor(DataSet);
  TParams* Params = ReaderParams();
  if (!Params) return;
  // Refreshes the field definitions before fields are looked up by name.
  DataSet->FieldDefs()->Update();
  for (int I = 0; I < Params->Count(); ++I) {
    TParam* P = Params->Items(I);
    // Each parameter takes its type and value from the master field with the same name.
    TField* F = DataSet->FieldByName(P->Name());
    P->SetDataType(F->DataType());
    P->SetValue(F->AsVariant());
    P->SetBound(false);
  }
  // Hands the filled parameters to the select command; the base command's SetParams does nothing
  // with them.
  FSelectCommand->SetParams(Params);
}

// The type is stored only when it differs from the default, so default-typed commands write no
// CommandType.
bool TCustomSQLCommandZk::IsCommandTypeStored() const { return CommandType() != DefaultCommandType(); }

void TCustomSQLDataDriverZk::SetSpecParams(TStrings* Value) { FSpecParams->Assign(Value); }

REGISTER_CLASS(TCustomSQLCommandZk) {
  Class.Property("CommandText", &TCustomSQLCommandZk::CommandText, &TCustomSQLCommandZk::SetCommandText)
      .Property("CommandType", &TCustomSQLCommandZk::CommandType, &TCustomSQLCommandZk::SetCommandType)
      .Stored(&TCustomSQLCommandZk::IsCommandTypeStored);
}

REGISTER_CLASS(TDynaSQLParamsZk) {
  using P = TDynaSQLParamsZk;
  // SkipUnchangedFields is read only by GenerateDynaSQLCommand, and only for modified records.
  Class.Property("UpdateTable", &P::UpdateTable, &P::SetUpdateTable)
      .Property("UpdateFields", &P::UpdateFields, &P::SetUpdateFields)
      .Property("KeyFields", &P::KeyFields, &P::SetKeyFields)
      .Property("SkipUnchangedFields", &P::SkipUnchangedFields, &P::SetSkipUnchangedFields, false)
      .Property("Options", &P::Options, &P::SetOptions);
}

// The commands carry their texts and types; the SQL texts are the same texts by another name
// and are not stored a second time.
REGISTER_CLASS(TCustomSQLDataDriverZk) {
  using D = TCustomSQLDataDriverZk;
  // DesignDataBase is a plain reference that the driver clears itself through Notification.
  Class.Property("SelectCommand", &D::SelectCommand, &D::SetSelectCommand)
      .Property("UpdateCommand", &D::UpdateCommand, &D::SetUpdateCommand)
      .Property("InsertCommand", &D::InsertCommand, &D::SetInsertCommand)
      .Property("DeleteCommand", &D::DeleteCommand, &D::SetDeleteCommand)
      .Property("GetrecCommand", &D::GetrecCommand, &D::SetGetrecCommand)
      .Property("SelectSQL", &D::SelectSQL, &D::SetSelectSQL).Stored(false)
      .Property("UpdateSQL", &D::UpdateSQL, &D::SetUpdateSQL).Stored(false)
      .Property("InsertSQL", &D::InsertSQL, &D::SetInsertSQL).Stored(false)
      .Property("DeleteSQL", &D::DeleteSQL, &D::SetDeleteSQL).Stored(false)
      .Property("GetrecSQL", &D::GetrecSQL, &D::SetGetrecSQL).Stored(false)
      .Property("SpecParams", &D::SpecParams, &D::SetSpecParams)
      .Property("DynaSQLParams", &D::DynaSQLParams, &D::SetDynaSQLParams)
      .Property("DesignDataBase", &D::DesignDataBase, &D::SetDesignDataBase)
      .Property("ResolveToDataSet", &D::ResolveToDataSet, &D::SetResolveToDataSet, false)
      .Property("OnExecuteCommand", &D::OnExecuteCommand, &D::SetOnExecuteCommand)
      .Property("OnGetBackUpdatedValues", &D::OnGetBackUpdatedValues, &D::SetOnGetBackUpdatedValues);
}
