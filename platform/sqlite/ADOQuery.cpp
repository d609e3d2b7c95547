// ADOQuery.cpp - TADOQuery: running the statement, fields from the result's columns, the
// record buffers, navigation and master values.
//
// Reading rows is in ADOQueryRows.cpp, writing rows back and searching in ADOQueryUpdate.cpp.
#include "platform/sqlite/ADODB.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/Strings.h"
#include "platform/classes/Unthrowing.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADOQuery_p.h"
#include "platform/sqlite/StatementKinds_p.h"

using namespace SqliteImpl;

// Follows the master's current row for a query with a DataSource.
class TADOMasterLink : public TDetailDataLink {
public:
  explicit TADOMasterLink(TADOQuery* Query) : FQuery(Query) {}

protected:
  void ActiveChanged() override {
    if (Active()) FollowMaster();
  }
  void RecordChanged(TField* Field) override {
    if (!Active()) return;
    if (!Field || FQuery->Parameters()->FindParam(Field->FieldName())) FollowMaster();
  }
  void MasterChanged() override {
    if (Active()) FQuery->MasterChanged();
  }
  TDataSet* GetDetailDataSet() const override { return FQuery; }

private:
  TADOQuery* FQuery;
};

namespace {

bool Has(const String& S, const char16_t* Part) { return S.find(Part) != String::npos; }

// The field type a declared column type names, as the old provider reported its columns.
void ReadDeclaredType(const char* Decl, TColumnInfo& Col) {
  const String T = UpperCase(Utf8ToString(Decl ? Decl : ""));
  Col.DataType = ftUnknown;
  Col.Read = TReadKind::Native;
  if (T.empty()) return;
  auto Set = [&Col](TFieldType Type, TReadKind Read) {
    Col.DataType = Type;
    Col.Read = Read;
  };
  if (Has(T, u"BOOL") || T == u"BIT" || T == u"YESNO") return Set(ftBoolean, TReadKind::Boolean);
  if (Has(T, u"DATETIME") || Has(T, u"TIMESTAMP") || T == u"DATE")
    return Set(ftDateTime, TReadKind::Date);
  if (T == u"TIME") return Set(ftTime, TReadKind::Date);
  if (Has(T, u"SMALLINT")) return Set(ftSmallint, TReadKind::Integer);
  if (Has(T, u"BIGINT")) return Set(ftLargeint, TReadKind::Integer);
  if (Has(T, u"INT")) return Set(ftInteger, TReadKind::Integer);
  if (Has(T, u"MEMO")) return Set(ftWideMemo, TReadKind::Text);
  if (Has(T, u"CHAR") || Has(T, u"CLOB") || Has(T, u"TEXT")) {
    Set(ftWideString, TReadKind::Text);
    const size_t Open = T.find(u'(');
    if (Open != String::npos) Col.Size = std::max(0, StrToIntDef(T.substr(Open + 1,
                                                    T.find(u')') - Open - 1), 0));
    return;
  }
  if (Has(T, u"CURRENCY") || Has(T, u"MONEY")) return Set(ftCurrency, TReadKind::Float);
  if (Has(T, u"REAL") || Has(T, u"FLOA") || Has(T, u"DOUB") || Has(T, u"NUMERIC") ||
      Has(T, u"DECIMAL"))
    return Set(ftFloat, TReadKind::Float);
  if (Has(T, u"BLOB")) return Set(ftBlob, TReadKind::Native);
}

}  // namespace

TFieldType SqliteImpl::DeclaredFieldType(const char* Decl, int* Size) {
  TColumnInfo Col;
  ReadDeclaredType(Decl, Col);
  if (Size) *Size = Col.Size;
  return Col.DataType;
}

namespace {

Variant IntegerValue(sqlite3_int64 V) {
  if (V >= INT32_MIN && V <= INT32_MAX) return Variant(static_cast<int>(V));
  return Variant(static_cast<long long>(V));
}

}  // namespace

// One value of the current row of Stmt, read as the column's kind asks. In a column that only
// takes values of its field's kind, what the field cannot hold is read as Null (BadInRow says
// why) and a number written as text as the number.
Variant SqliteImpl::ReadColumnValue(sqlite3_stmt* Stmt, int I, TColumnInfo& Col) {
  if (Col.NumberOnly && sqlite3_column_type(Stmt, I) != SQLITE_NULL) {
    double Number = 0;
    const bool Text = sqlite3_column_type(Stmt, I) == SQLITE_TEXT;
    const TStoredValueKind Stored = StoredKind(sqlite3_column_value(Stmt, I), Col.Expected, &Number);
    if (Stored != TStoredValueKind::Readable) {
      Col.BadInRow = Stored;
      return Variant::MakeNull();
    }
    if (Text) {
      if (IsDateKind(Col.Expected)) return Variant::FromDateTime(Number);
      if (Col.Read == TReadKind::Boolean) return Variant(Number != 0);
      if (Col.Read == TReadKind::Integer && Number == std::trunc(Number))
        return IntegerValue(static_cast<sqlite3_int64>(Number));
      return Variant(Number);
    }
  }
  switch (sqlite3_column_type(Stmt, I)) {
    case SQLITE_NULL:
      return Variant::MakeNull();
    case SQLITE_INTEGER: {
      const sqlite3_int64 V = sqlite3_column_int64(Stmt, I);
      switch (Col.Read) {
        case TReadKind::Boolean: return Variant(V != 0);
        case TReadKind::Float: return Variant(static_cast<double>(V));
        case TReadKind::Date: return Variant::FromDateTime(static_cast<double>(V));
        default:
          Col.SawInteger = true;
          if (V < INT32_MIN || V > INT32_MAX) Col.SawBigInteger = true;
          return IntegerValue(V);
      }
    }
    case SQLITE_FLOAT: {
      const double V = sqlite3_column_double(Stmt, I);
      if (Col.Read == TReadKind::Boolean) return Variant(V != 0);
      if (Col.Read == TReadKind::Date) return Variant::FromDateTime(V);
      Col.SawFloat = true;
      return Variant(V);
    }
    case SQLITE_TEXT: {
      if (Col.Read == TReadKind::Date) {
        TDateTime D;
        const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, I));
        if (IsoToDateTime(Text, sqlite3_column_bytes(Stmt, I), D)) return Variant::FromDateTime(D);
      }
      // Converted here from the stored UTF-8: one allocation instead of SQLite's UTF-16 copy
      // and ours.
      const auto* Text = reinterpret_cast<const char*>(sqlite3_column_text(Stmt, I));
      String Value = Utf8ToString(std::string_view(Text, sqlite3_column_bytes(Stmt, I)));
      Col.SawText = true;
      Col.MaxLength = std::max(Col.MaxLength, static_cast<int>(Value.size()));
      return Variant(std::move(Value));
    }
    default: {
      // A blob's bytes travel as characters 0..255, as blob fields hold them.
      Col.SawBlob = true;
      const auto* Bytes = static_cast<const char*>(sqlite3_column_blob(Stmt, I));
      const int Length = sqlite3_column_bytes(Stmt, I);
      return Variant(BlobBytesToText(std::string_view(Bytes, Length)));
    }
  }
}

namespace {

// The field type of a column without a declared type, from the values read. A number column
// reads its later values as its field holds them: what the field cannot hold is told. A
// column of bytes alone takes a blob field; bytes beside numbers are read as Null and told
// (NullBlobsRead). A column of Nulls alone takes a float field until a run gives it values.
void InferType(TColumnInfo& Col) {
  if (Col.DataType == ftWideString && Col.Size == 0) Col.Size = std::max(255, Col.MaxLength);
  if (Col.DataType != ftUnknown) return;
  Col.Guessed = false;
  if (Col.SawText) {
    Col.DataType = ftWideString;
    Col.Size = std::max(255, Col.MaxLength);
  } else if (Col.SawBlob && !Col.SawFloat && !Col.SawInteger) {
    Col.DataType = ftBlob;
  } else if (Col.SawFloat) {
    Col.DataType = ftFloat;
    Col.Read = TReadKind::Float;
  } else if (Col.SawInteger) {
    Col.DataType = Col.SawBigInteger ? ftLargeint : ftInteger;
    Col.Read = TReadKind::Integer;
  } else {
    Col.DataType = ftFloat;  // only nulls: aggregates over no rows
    Col.Read = TReadKind::Float;
    Col.Guessed = true;
  }
}

// A column of numbers that also held bytes: its field holds numbers, so the bytes read before
// the field was chosen become Null, told as any value its field cannot hold.
void NullBlobsRead(TADOQuery::Impl& Q, int Column) {
  TColumnInfo& Col = Q.Columns[Column];
  if (!Col.SawBlob || !IsNumberKind(Col.DataType)) return;
  Col.NumberOnly = true;
  Col.Expected = Col.DataType;
  for (int Slot = 0; Slot < Q.SlotCount(); ++Slot) {
    Variant& V = Q.Row(Slot)[Column];
    if (!V.IsString()) continue;
    const bool Keyed = Col.Updatable && Q.KeyColumns.size() == 1;
    Q.BadValues.push_back({Column, Keyed ? Q.Row(Slot)[Q.KeyColumns[0]] : Variant::MakeNull(),
                           TStoredValueKind::Blob});
    V = Variant::MakeNull();
  }
}

// The field of a column without a declared type whose kind the statement tells.
void TakeStatementKind(TColumnInfo& Col, const TValueKind& Kind, const TParams& Params) {
  auto Set = [&Col](TFieldType Type, TReadKind Read) {
    Col.DataType = Type;
    Col.Read = Read;
    Col.FromStatement = true;
  };
  switch (Kind.Kind) {
    case TValueKind::Unknown: return;
    case TValueKind::Null:
      // Always empty: as the rows would give it. A Null parameter's run tells nothing.
      if (Params.Count() > 0) return;
      return Set(ftFloat, TReadKind::Float);
    case TValueKind::Float: return Set(ftFloat, TReadKind::Float);
    case TValueKind::Integer: return Set(ftInteger, TReadKind::Integer);
    case TValueKind::BigInteger: return Set(ftLargeint, TReadKind::Integer);
    case TValueKind::Text:
      Set(ftWideString, TReadKind::Text);
      Col.Size = std::max(255, Kind.Length);
      return;
  }
}

}  // namespace

REGISTER_CLASS(TADOQuery) {
  Class.Property("Connection", &TADOQuery::Connection, &TADOQuery::SetConnection)
      .Property("DataSource", &TADOQuery::DataSource, &TADOQuery::SetDataSource)
      .Property("ParamCheck", &TADOQuery::ParamCheck, &TADOQuery::SetParamCheck, true)
      .Property("SQL", &TADOQuery::SQL, nullptr);
}

TADOQuery::TADOQuery(TComponent* AOwner)
    : TDataSet(AOwner),
      FSQL(std::make_unique<TStringList>()),
      FParameters(std::make_unique<TParameters>()),
      FImpl(std::make_unique<Impl>()) {
  SetBookmarkSize(sizeof(int));
  FImpl->TellFetched = [this] { ReportFetchedFaults(); };
  FImpl->RefuseForBadValues = [this] {
    std::vector<TStoredValueFault> Faults;
    try {
      Faults = ReachedBadValues(FConnection->Core(), FImpl->Typed, FImpl->Links,
                                FImpl->Membership, *FParameters);
    } catch (const EDatabaseError&) {
      return;  // the statement's own error stands
    }
    if (!Faults.empty()) throw EADOStoredValue(std::move(Faults));
  };
  FSQL->SetOnChange([this](TObject*) { SQLChanged(); });
}

TADOQuery::~TADOQuery() {
  CloseForFree();
  FMasterLink.reset();
  SetConnection(nullptr);
}

// ===== properties ==============================================================================

void TADOQuery::SetConnection(TADOConnection* Value) {
  if (Value == FConnection) return;
  if (Active()) Close();
  FImpl->DropStatement();
  TADOConnection::Rebind(this, FConnection, Value);
}

TStrings* TADOQuery::SQL() const { return FSQL.get(); }

void TADOQuery::SQLChanged() {
  if (Active()) Close();
  FImpl->DropStatement();
  FImpl->HasMasterValues = false;
  if (!FParamCheck) return;
  FParameters->ParseSQLKeepingValues(FSQL->Text());
}

// The master's values the rows were read for are forgotten only when the query does take a
// new master: a link refused (a circle) or the same source again leaves the rows as they are,
// and a later notice of the master re-runs nothing, nor posts an edit under way.
void TADOQuery::SetDataSource(TDataSource* Value) {
  if (!FMasterLink) FMasterLink = std::make_unique<TADOMasterLink>(this);
  if (Value == FMasterLink->DataSource()) return;
  const bool Had = FImpl->HasMasterValues;
  FImpl->HasMasterValues = false;
  try {
    FMasterLink->SetDataSource(Value);
  } catch (...) {
    if (FMasterLink->DataSource() != Value) FImpl->HasMasterValues = Had;
    throw;
  }
}

TDataSource* TADOQuery::GetDataSource() const {
  return FMasterLink ? FMasterLink->DataSource() : nullptr;
}

bool TADOQuery::Prepared() const { return FImpl->Prepared; }

void TADOQuery::SetPrepared(bool Value) {
  if (!Value) {
    if (Active()) Close();
    FImpl->DropStatement();
    return;
  }
  if (FImpl->Prepared) return;
  if (!FConnection) DatabaseError(Text::NoConnection, this);
  sqlite3* Db = FConnection->Core().Db;
  const std::string Sql = StringToUtf8(FSQL->Text());
  size_t Next = 0;
  {
    TReadRecorder Recorder(FConnection->Core(), FImpl->Reads);
    Next = FImpl->Stmt.Prepare(Db, Sql, 0, true);
  }
  if (!FImpl->Stmt) DatabaseError(Text::EmptyCommand, this);
  if (Next != std::string::npos && !OnlyBlanks(Sql, Next)) {
    FImpl->Stmt.Finalize();
    DatabaseError(Text::OneStatement, this);
  }
  if (sqlite3_column_count(FImpl->Stmt.Handle()) == 0) {
    FImpl->Stmt.Finalize();
    DatabaseError(Text::NoResultSet, this);
  }
  FImpl->Typed = TypedColumns(Db, FImpl->Reads);
  FImpl->Links = ParamLinks(Sql);
  FImpl->Membership = MembershipNames(Sql);
  FImpl->ShowsEveryRow = ShowsEveryRowItReads(Sql);
  FImpl->Prepared = true;
}

void TADOQuery::ConnectionClosing() {
  if (Active()) Close();
  FImpl->DropStatement();
}

void TADOQuery::Notification(TComponent* AComponent, TOperation Operation) {
  TDataSet::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FConnection) {
    ConnectionClosing();
    FConnection = nullptr;
  }
  if (FMasterLink && AComponent == FMasterLink->DataSource()) FMasterLink->SetDataSource(nullptr);
}

// ===== running the statement ===================================================================

namespace {

// The base table of the result and its key columns, from the columns' origin metadata; a
// result that is not one table's rows with their key stays read-only.
void AnalyseOrigins(sqlite3* Db, sqlite3_stmt* Stmt, TADOQuery::Impl& Q) {
  Q.BaseTable.clear();
  Q.KeyColumns.clear();
  Q.RowidKey = false;
  std::vector<std::string> Seen;
  for (int I = 0; I < Q.ColCount; ++I) {
    TColumnInfo& Col = Q.Columns[I];
    const char* Table = sqlite3_column_table_name(Stmt, I);
    const char* Origin = sqlite3_column_origin_name(Stmt, I);
    if (!Table || !Origin) continue;
    Col.SourceTable = Table;
    Col.SourceColumn = Origin;
    if (Q.BaseTable.empty()) Q.BaseTable = Table;
    if (Q.BaseTable != Table) continue;
    // A second column from the same base column (a self-join's other side) is not written.
    if (std::find(Seen.begin(), Seen.end(), Origin) != Seen.end()) continue;
    Seen.push_back(Origin);
    Col.Origin = Origin;
    Col.Updatable = true;
  }
  if (Q.BaseTable.empty()) return;
  // The declared key: every primary-key column must be in the result.
  std::vector<std::string> KeyNames;
  sqlite3_stmt* Info = nullptr;
  const std::string Pragma = "SELECT name, type, pk FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk";
  if (sqlite3_prepare_v2(Db, Pragma.c_str(), -1, &Info, nullptr) != SQLITE_OK) return;
  sqlite3_bind_text(Info, 1, Q.BaseTable.c_str(), -1, SQLITE_TRANSIENT);
  std::string KeyType;
  while (sqlite3_step(Info) == SQLITE_ROW) {
    KeyNames.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Info, 0)));
    const auto* Type = sqlite3_column_text(Info, 1);
    KeyType = Type ? reinterpret_cast<const char*>(Type) : "";
  }
  sqlite3_finalize(Info);
  for (const std::string& Name : KeyNames) {
    int Found = -1;
    for (int I = 0; I < Q.ColCount && Found < 0; ++I)
      if (Q.Columns[I].Updatable && SameText(Utf8ToString(Q.Columns[I].Origin), Utf8ToString(Name)))
        Found = I;
    if (Found < 0) {
      Q.KeyColumns.clear();
      return;
    }
    Q.KeyColumns.push_back(Found);
  }
  Q.RowidKey = KeyNames.size() == 1 && SameText(Utf8ToString(KeyType), u"INTEGER");
  if (Q.RowidKey) {
    TColumnInfo& Key = Q.Columns[Q.KeyColumns[0]];
    Key.DataType = ftAutoInc;
    Key.Read = TReadKind::Integer;
  }
}

// Whether a column's declared type, name or origin differ from what the query took.
bool ColumnDiffers(sqlite3_stmt* Stmt, int I, const TColumnInfo& Col) {
  auto Text = [](const char* S) { return std::string(S ? S : ""); };
  return Utf8ToString(sqlite3_column_name(Stmt, I)) != Col.Name ||
         Text(sqlite3_column_decltype(Stmt, I)) != Col.Decl ||
         Text(sqlite3_column_table_name(Stmt, I)) != Col.SourceTable ||
         Text(sqlite3_column_origin_name(Stmt, I)) != Col.SourceColumn;
}

}  // namespace

bool SqliteImpl::ColumnsChanged(TADOQuery::Impl& Q) {
  sqlite3_stmt* Stmt = Q.Stmt.Handle();
  const int Now = sqlite3_stmt_status(Stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
  if (Now == Q.Reprepares) return false;
  Q.Reprepares = Now;
  if (sqlite3_column_count(Stmt) != Q.ColCount) return true;
  for (int I = 0; I < Q.ColCount; ++I)
    if (ColumnDiffers(Stmt, I, Q.Columns[I])) return true;
  return false;
}

String SqliteImpl::ChangedWhileReadText(const std::string& Table) {
  return u"Поля таблицы " + Utf8ToString(Table) +
         u" изменены другой программой во время чтения: остальные строки не прочитаны, "
         u"обновите данные";
}

String SqliteImpl::ColumnGoneText(const std::string& Table, const String& Column) {
  return u"Таблица " + Utf8ToString(Table) + u" изменена другой программой: в ней нет поля " +
         Column + u", данные не показаны";
}

void TADOQuery::TakeColumns() {
  Impl& Q = *FImpl;
  sqlite3* Db = FConnection->Core().Db;
  sqlite3_stmt* Stmt = Q.Stmt.Handle();
  Q.ColCount = sqlite3_column_count(Stmt);
  Q.Columns.assign(Q.ColCount, TColumnInfo());
  for (int I = 0; I < Q.ColCount; ++I) {
    TColumnInfo& Col = Q.Columns[I];
    Col.Name = Utf8ToString(sqlite3_column_name(Stmt, I));
    const char* Decl = sqlite3_column_decltype(Stmt, I);
    Col.Decl = Decl ? Decl : "";
    ReadDeclaredType(Decl, Col);
    Col.Declared = Col.DataType != ftUnknown && (Col.DataType != ftWideString || Col.Size > 0);
  }
  AnalyseOrigins(Db, Stmt, Q);
  if (StatementKindsOn()) Q.Kinds.Analyse(Db, sqlite3_sql(Stmt), Stmt);
  Q.Reprepares = sqlite3_stmt_status(Stmt, SQLITE_STMTSTATUS_REPREPARE, 0);
}

// Another program changed the schema under the statement: it is prepared anew, the persistent
// fields whose columns are gone noted with their tables.
void TADOQuery::RetakeColumns() {
  Impl& Q = *FImpl;
  std::vector<TColumnInfo> Old = std::move(Q.Columns);
  Q.DropStatement();
  Q.KeptCount = {};
  SetPrepared(true);
  Q.Stmt.Reset();
  TakeColumns();
  Q.GoneColumns.clear();
  if (DefaultFields()) return;
  for (TField* Field : *Fields()) {
    if (Field->FieldKind() != fkData) continue;
    const String Name = Field->FieldName();
    auto Named = [&Name](const TColumnInfo& Col) { return SameText(Col.Name, Name); };
    if (std::any_of(Q.Columns.begin(), Q.Columns.end(), Named)) continue;
    auto Was = std::find_if(Old.begin(), Old.end(), Named);
    Q.GoneColumns.emplace_back(Name, Was != Old.end() && !Was->SourceTable.empty()
                                         ? Was->SourceTable
                                         : Q.BaseTable);
  }
}

// The persistent fields of an open query after its columns changed: bound to their columns by
// name (none to a column of another name).
void TADOQuery::BindChangedColumns() {
  InternalInitFieldDefs();
  for (TField* Field : *Fields()) {
    if (Field->FieldKind() != fkData) continue;
    const int Index = FieldDefs()->IndexOf(Field->FieldName());
    Field->Bind(Index < 0 ? 0 : FieldDefs()->Items(Index)->FieldNo(), 0);
  }
  RefuseGoneColumns();
}

// A persistent field whose column another program took away refuses the rows: none is shown.
void TADOQuery::RefuseGoneColumns() {
  Impl& Q = *FImpl;
  if (DefaultFields()) return;
  for (TField* Field : *Fields()) {
    if (Field->FieldKind() != fkData || FieldDefs()->IndexOf(Field->FieldName()) >= 0) continue;
    for (const auto& [Name, Table] : Q.GoneColumns) {
      if (!SameText(Name, Field->FieldName())) continue;
      Q.ClearRows();
      Q.Cursor = -1;
      DatabaseError(ColumnGoneText(Table, Name));
    }
  }
}

namespace {

// A guessed field (its column held only Nulls) that this run's values would make another.
bool GuessWrong(TColumnInfo Col) {
  if (!Col.Guessed) return false;
  Col.DataType = ftUnknown;
  InferType(Col);
  return !Col.Guessed;
}

}  // namespace

void TADOQuery::Execute(bool Report) {
  if (FImpl->Open) CountOpening();
  Impl& Q = *FImpl;
  bool Retaken = false;
  for (;;) {
    try {
      Run(Report);
      break;
    } catch (const TColumnsChanged&) {
      if (Retaken) DatabaseError(ChangedWhileReadText(ChangedTable(Q)), this);
      RetakeColumns();
      Retaken = true;
    }
  }
  // An open query's fields follow: the columns taken again, or a column whose field was
  // guessed from Nulls now holding values of another kind.
  // Default fields are made again by opening again (fields change only on a closed dataset).
  if (Q.Open) {
    const bool Refit =
        Retaken || (DefaultFields() && std::any_of(Q.Columns.begin(), Q.Columns.end(), GuessWrong));
    if (Refit && DefaultFields()) {
      Close();
      Open();
      return;
    }
    if (Refit) BindChangedColumns();
    for (TColumnInfo& Col : Q.Columns)
      if (Col.DataType == ftUnknown) InferType(Col);
  }
  Finish(Report);
}

void TADOQuery::Run(bool Report) {
  SetPrepared(true);
  sqlite3_stmt* Stmt = FImpl->Stmt.Handle();
  Impl& Q = *FImpl;
  FImpl->Stmt.Reset();
  BindParams(Stmt, *FParameters);
  if (Q.Columns.empty()) TakeColumns();
  // A column without a declared type takes its field from the statement where it tells it,
  // otherwise from what every row holds, once: later runs keep the field (one that saw only
  // Nulls is decided again).
  TReadChecks Checks;
  for (int I = 0; I < Q.ColCount; ++I) {
    TColumnInfo& Col = Q.Columns[I];
    Col.SawInteger = Col.SawBigInteger = Col.SawFloat = Col.SawText = Col.SawBlob = false;
    Col.MaxLength = 0;
    if (Col.Declared) continue;
    if (Col.Guessed && !(Q.Open && !DefaultFields())) {
      Col.DataType = ftUnknown;
      Col.Read = TReadKind::Native;
    }
    if (Col.DataType == ftUnknown && StatementKindsOn())
      TakeStatementKind(Col, Q.Kinds.KindOf(I, *FParameters), *FParameters);
    if (Col.DataType == ftUnknown || (Col.DataType == ftWideString && Col.Size == 0))
      Checks.Kinds.push_back(I);
  }
  ReadKindsForFields();
  Q.Faults.clear();
  Q.LookedUp.clear();
  Q.OverflowsNoted = 0;
  Q.Telling = Report;
  Q.ReadFirstRows(sqlite3_stmt_readonly(Stmt), *FParameters, Checks);
}

void TADOQuery::Finish(bool Report) {
  Impl& Q = *FImpl;
  Q.Cursor = -1;
  if (Report) ReportMatchedFaults();
  StampDataVersion();
  ++FExecutionCount;
  if (Q.Open) ApplyFilter();  // on opening, once the fields exist
}

// Rows are read before the fields bind: a persistent date or time field makes its column read
// as dates even where the column declares text (dates kept as ISO text), so the field gets a
// date, not the text. A column declared as numbers or dates, or under a persistent number or
// date field, takes only what that field holds: anything else is read as Null and told.
void TADOQuery::ReadKindsForFields() {
  for (TColumnInfo& Col : FImpl->Columns) {
    Col.BadInRow = TStoredValueKind::Readable;
    Col.NumberOnly = Col.Read == TReadKind::Integer || Col.Read == TReadKind::Float ||
                     Col.Read == TReadKind::Boolean || Col.Read == TReadKind::Date;
    Col.Expected = Col.DataType;
    const TField* Field = DefaultFields() ? nullptr : FindField(Col.Name);
    if (!Field || Field->FieldKind() != fkData) continue;
    const TFieldType Kind = Field->DataType();
    if (Kind == ftDate || Kind == ftTime || Kind == ftDateTime) Col.Read = TReadKind::Date;
    if (IsNumberKind(Kind) || IsDateKind(Kind)) {
      Col.NumberOnly = true;
      Col.Expected = Kind;
    } else if (Col.Read == TReadKind::Native || Col.Read == TReadKind::Text) {
      Col.NumberOnly = false;
    }
  }
}

// Names the values of the rows just fetched that were read as Null (ReadRows noted them) and
// tells the connection those not told yet: a column of the file by the row's key when the
// result holds it, otherwise by the rows of its table holding such values; an expression by
// the columns the statement reads that hold them, or, when it came out infinite, by the huge
// numbers it was computed from.
void TADOQuery::ReportFetchedFaults() {
  Impl& Q = *FImpl;
  constexpr int MaxRows = 10;  // as many as the box lists
  sqlite3* Db = FConnection->Core().Db;
  std::vector<TStoredValueFault> New;
  auto Add = [&Q, &New](TStoredValueFault F) {
    if (std::find(Q.Faults.begin(), Q.Faults.end(), F) != Q.Faults.end()) return;
    Q.Faults.push_back(F);
    New.push_back(std::move(F));
  };
  std::vector<TBadValue> Bad;
  Bad.swap(Q.BadValues);
  for (const TBadValue& V : Bad) {
    const TColumnInfo& Col = Q.Columns[V.Column];
    if (!V.Key.IsNull()) {
      const TColumnInfo& KeyCol = Q.Columns[Q.KeyColumns[0]];
      Add({Utf8ToString(Col.SourceTable), Utf8ToString(Col.SourceColumn),
           Utf8ToString(KeyCol.SourceColumn) + u" = " + V.Key.AsString(), V.Key, Col.Expected,
           V.Stored});
      continue;
    }
    if (std::find(Q.LookedUp.begin(), Q.LookedUp.end(), V.Column) != Q.LookedUp.end()) continue;
    Q.LookedUp.push_back(V.Column);
    std::vector<TStoredValueFault> Found;
    if (!Col.SourceTable.empty())
      Found = TextValuesIn(Db, Col.SourceTable, Col.SourceColumn, Col.Expected, MaxRows);
    else
      Found = TextValuesRead(Db, Q.Reads, [](TFieldType K) { return IsNumberKind(K) || IsDateKind(K); },
                             MaxRows);
    // A figure no stored infinity explains overflowed on huge numbers.
    if (Found.empty() &&
        (V.Stored == TStoredValueKind::Infinite || V.Stored == TStoredValueKind::NotANumber))
      Found = HugeValues();
    if (Found.empty())
      Found.push_back({Utf8ToString(Col.SourceTable),
                       Col.SourceColumn.empty() ? Col.Name : Utf8ToString(Col.SourceColumn),
                       String(), Variant::MakeNull(), Col.Expected, V.Stored});
    for (TStoredValueFault& F : Found) Add(std::move(F));
  }
  for (const TStoredValueFault& F : New) FConnection->NoteStoredValueFault(this, F);
}

// Tells the rows the statement touches holding values SQL compares, joins or sums on that no
// value read shows (MatchedTextValues); a value a result column shows is checked as its row is
// fetched, so only the columns shown by none, and those deciding which rows belong, are looked
// up. A statement over one table that shows each row it reads, column by column, drops or
// merges none: its fetched values say everything.
void TADOQuery::ReportMatchedFaults() {
  Impl& Q = *FImpl;
  const bool Plain = Q.ShowsEveryRow && std::all_of(Q.Columns.begin(), Q.Columns.end(),
                                                      [](const TColumnInfo& Col) {
                                                        return !Col.SourceTable.empty();
                                                      });
  if (Plain) return;
  std::vector<TColumnRead> Hidden;
  for (const TColumnRead& Read : Q.Typed) {
    const bool Shown = std::any_of(Q.Columns.begin(), Q.Columns.end(), [&](const TColumnInfo& Col) {
      return Col.SourceTable == Read.Table && Col.SourceColumn == Read.Column;
    });
    const bool Member = std::any_of(Q.Membership.begin(), Q.Membership.end(),
                                    [&](const std::string& Name) {
                                      return SameText(Utf8ToString(Name), Utf8ToString(Read.Column));
                                    });
    if (!Shown || Member) Hidden.push_back(Read);
  }
  std::vector<TStoredValueFault> New;
  for (TStoredValueFault& F :
       MatchedTextValues(FConnection->Core(), Hidden, Q.Typed, Q.Links, *FParameters))
    if (std::find(Q.Faults.begin(), Q.Faults.end(), F) == Q.Faults.end()) {
      Q.Faults.push_back(F);
      New.push_back(std::move(F));
    }
  for (const TStoredValueFault& F : New) FConnection->NoteStoredValueFault(this, F);
}

std::vector<TStoredValueFault> TADOQuery::MembershipFaults() {
  SetPrepared(true);
  return UnreadableMembers(FConnection->Core(), FImpl->Typed, FImpl->Membership);
}

std::vector<TStoredValueFault> TADOQuery::HugeValues() {
  SetPrepared(true);
  return ReachedHugeValues(FConnection->Core(), FImpl->Typed, FImpl->Links, *FParameters);
}

bool TADOQuery::TypedByStatement(int FieldNo) const {
  return FieldNo >= 1 && FieldNo <= FImpl->ColCount && FImpl->Columns[FieldNo - 1].FromStatement;
}

const std::vector<TStoredValueFault>& TADOQuery::StoredValueFaults() const {
  return FImpl->Faults;
}

bool TADOQuery::ReadAsEmpty(TField* Field) const {
  const Impl& Q = *FImpl;
  if (Q.Faults.empty() || !Field || Field->FieldKind() != fkData || !Field->IsNull() ||
      Field->FieldNo() < 1 || Field->FieldNo() > Q.ColCount || Q.KeyColumns.size() != 1)
    return false;
  const TColumnInfo& Col = Q.Columns[Field->FieldNo() - 1];
  const TField* Key = FindField(Q.Columns[Q.KeyColumns[0]].Name);
  if (!Key || Col.SourceTable != Q.BaseTable) return false;
  const Variant KeyValue = Key->Value();
  const String Table = Utf8ToString(Col.SourceTable), Column = Utf8ToString(Col.SourceColumn);
  return std::any_of(Q.Faults.begin(), Q.Faults.end(), [&](const TStoredValueFault& F) {
    return F.Table == Table && F.Field == Column && !F.KeyValue.IsNull() && F.KeyValue == KeyValue;
  });
}

void TADOQuery::NoteOverflows(std::initializer_list<TField*> Inputs, TField* Figure,
                              const std::function<bool(const std::vector<double>&)>& Overflows) {
  Impl& Q = *FImpl;
  std::vector<int> Cols;
  for (TField* Input : Inputs)
    if (Input->FieldKind() == fkData && Input->FieldNo() > 0 && Input->FieldNo() <= Q.ColCount)
      Cols.push_back(Input->FieldNo() - 1);
  const int Key = Q.KeyColumns.size() == 1 ? Q.KeyColumns[0] : -1;
  std::vector<double> Values(Cols.size());
  std::vector<TStoredValueFault> Found;
  for (; Q.OverflowsNoted < Q.Rows.Count(); ++Q.OverflowsNoted) {
    const Variant* Row = Q.Row(Q.OverflowsNoted);
    for (size_t I = 0; I < Cols.size(); ++I) {
      const Variant& V = Row[Cols[I]];
      Values[I] = V.IsNull() || V.IsEmpty() ? 0.0 : V.AsDouble();
    }
    if (!Overflows(Values)) continue;
    const size_t Before = Found.size();
    for (size_t I = 0; I < Cols.size(); ++I) {
      const TColumnInfo& Col = Q.Columns[Cols[I]];
      if (std::fabs(Values[I]) < HugeMagnitude || Col.SourceTable.empty() || Key < 0) continue;
      const Variant& KeyValue = Row[Key];
      Found.push_back({Utf8ToString(Col.SourceTable), Utf8ToString(Col.SourceColumn),
                       Utf8ToString(Q.Columns[Key].SourceColumn) + u" = " + KeyValue.AsString(),
                       KeyValue, Col.Expected, TStoredValueKind::Huge});
    }
    if (Found.size() == Before)
      Found.push_back({String(), Figure->FieldName(), String(), Variant::MakeNull(), ftFloat,
                       TStoredValueKind::Infinite});
  }
  for (TStoredValueFault& F : Found) {
    if (std::find(Q.Faults.begin(), Q.Faults.end(), F) != Q.Faults.end()) continue;
    Q.Faults.push_back(F);
    FConnection->NoteStoredValueFault(this, F);
  }
}

void TADOQuery::InternalOpen() {
  if (!FConnection) DatabaseError(Text::NoConnection, this);
  // A detail starts from its master's current row.
  if (FMasterLink && FMasterLink->Active()) {
    TDataSet* Master = FMasterLink->DataSet();
    FImpl->LastMasterValues.clear();
    for (int I = 0; I < FParameters->Count(); ++I) {
      TParam* Param = FParameters->Items(I);
      TField* Field = Master->FindField(Param->Name());
      FImpl->LastMasterValues.push_back(Field ? Field->Value() : Variant());
      if (Field) Param->SetValue(Field->Value());
    }
    FImpl->HasMasterValues = true;
  }
  Execute();
  FImpl->Open = true;
  try {
    InitFieldDefs();
    if (DefaultFields()) CreateFields();
    RefuseGoneColumns();
    BindFields(true);
    BuildFilter();
    ApplyFilter();
  } catch (...) {
    FImpl->Open = false;
    FImpl->FilterExpr.reset();
    FImpl->FilterView = false;
    FImpl->ClearRows();
    throw;
  }
}

void TADOQuery::InternalClose() {
  BindFields(false);
  if (DefaultFields()) DestroyFields();
  FImpl->Open = false;
  FImpl->FilterExpr.reset();
  FImpl->ClearRows();
  FImpl->Cursor = -1;
  StampDataVersion();
}

bool TADOQuery::IsCursorOpen() const { return FImpl->Open; }

void TADOQuery::InternalInitFieldDefs() {
  if (!FImpl->Open) {
    // Definitions without opening: the declared types; expression columns as floats.
    SetPrepared(true);
    if (FImpl->Columns.empty()) {
      Execute(false);
      FImpl->ClearRows();
    }
  }
  TFieldDefs* Defs = FieldDefs();
  Defs->BeginUpdate();
  try {
    Defs->Clear();
    for (int I = 0; I < FImpl->ColCount; ++I) {
      TColumnInfo& Col = FImpl->Columns[I];
      InferType(Col);
      NullBlobsRead(*FImpl, I);
      String Name = Col.Name;
      for (int N = 1; Defs->IndexOf(Name) >= 0; ++N) Name = Col.Name + u"_" + IntToStr(N);
      const int Size = Col.DataType == ftWideString ? Col.Size : 0;
      TFieldDef* Def = Defs->Add(Name, Col.DataType, Size, false);
      if (!Col.Updatable && !FImpl->KeyColumns.empty())
        Def->SetAttributes(Def->Attributes() + TFieldAttributes{faReadonly});
    }
  } catch (...) {
    Defs->EndUpdate();
    throw;
  }
  Defs->EndUpdate();
  if (!FImpl->BadValues.empty() && FImpl->Telling) ReportFetchedFaults();
}

int TADOQuery::ExecSQL() {
  if (!FConnection) DatabaseError(Text::NoConnection, this);
  TADOCommand Command(nullptr);
  Command.SetParamCheck(false);
  Command.SetConnection(FConnection);
  Command.SetCommandText(FSQL->Text());
  Command.Parameters()->Assign(*FParameters);
  FRowsAffected = Command.Execute();
  return FRowsAffected;
}

void TADOQuery::Requery() {
  CheckActive();
  CheckBrowseMode();
  Execute();
  First();
}

void TADOQuery::MasterChanged() {
  if (!Active() || !FMasterLink) return;
  TDataSet* Master = FMasterLink->DataSet();
  std::vector<Variant> Values;
  Values.reserve(FParameters->Count());
  for (int I = 0; I < FParameters->Count(); ++I) {
    TField* Field = Master->FindField(FParameters->Items(I)->Name());
    Values.push_back(Field ? Field->Value() : Variant());
  }
  auto Same = [](const Variant& A, const Variant& B) {
    if (A.VType() != B.VType()) return false;
    if (A.IsEmpty() || A.IsNull()) return true;
    return A == B;
  };
  if (FImpl->HasMasterValues && Values.size() == FImpl->LastMasterValues.size() &&
      std::equal(Values.begin(), Values.end(), FImpl->LastMasterValues.begin(), Same))
    return;
  std::exception_ptr Failure = LeaveEditingToFollow();
  if (Active()) KeepFirstFailure(Failure, [&] { RunForMaster(*Master, std::move(Values)); });
  if (Failure) std::rethrow_exception(Failure);
}

void TADOQuery::DataEvent(TDataEvent Event, std::intptr_t Info) {
  const TMoveReads Move(FConnection && FConnection->Connected() ? &FConnection->Core() : nullptr);
  TDataSet::DataEvent(Event, Info);
}

void TADOQuery::RunForMaster(TDataSet& Master, std::vector<Variant> Values) {
  if (FConnection && FConnection->Connected()) ReadForMove(FConnection->Core());
  for (int I = 0; I < FParameters->Count(); ++I)
    if (Master.FindField(FParameters->Items(I)->Name()))
      FParameters->Items(I)->SetValue(Values[I]);
  FImpl->LastMasterValues = std::move(Values);
  FImpl->HasMasterValues = true;
  // A move to the first row that its handler refused still shows the rows of this run (an error
  // reading them goes to the application), and the refusal goes on.
  auto ShowFirst = [this] {
    try {
      First();
    } catch (...) {
      FImpl->Cursor = -1;
      RunUnthrowing(this, [this] { Resync({}); });
      SetBof(true);  // read from before the first row, as First reads
      throw;
    }
  };
  try {
    Execute();
  } catch (...) {
    // No rows of the former master stay on show (nor within reach of a command): the detail
    // is empty, and a later move to this master reads it again. The run's error (a filter
    // test that raised, say) is the one raised, not what showing the rows raised after it.
    FImpl->HasMasterValues = false;
    RethrowAfter(ShowFirst);
  }
  ShowFirst();
}

// ===== record buffers ==========================================================================

TRecordBuffer TADOQuery::AllocRecordBuffer() {
  return reinterpret_cast<TRecordBuffer>(new TRecBuf());
}

void TADOQuery::FreeRecordBuffer(TRecordBuffer& Buffer) {
  delete Buf(Buffer);
  Buffer = 0;
}

void TADOQuery::InternalInitRecord(TRecordBuffer Buffer) {
  TRecBuf* B = Buf(Buffer);
  B->Slot = -1;
  B->Owned = true;
  B->Values.assign(FImpl->ColCount, Variant::MakeNull());
  B->Assigned.assign(FImpl->ColCount, false);
  B->Calc.clear();
}

void TADOQuery::ClearCalcFields(TRecordBuffer Buffer) { Buf(Buffer)->Calc.clear(); }

TGetResult TADOQuery::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  (void)DoCheck;
  Impl& Q = *FImpl;
  const int Count = Q.RowCount();
  switch (GetMode) {
    case gmNext:
      // Reading more may read every row afresh (the file changed since): fewer, perhaps.
      if (Q.Cursor >= Count - 1 && (!Q.ReadMore() || Q.Cursor >= Q.RowCount() - 1)) {
        Q.Cursor = Q.RowCount();
        return grEOF;
      }
      ++Q.Cursor;
      break;
    case gmPrior:
      if (Q.Cursor <= 0) {
        Q.Cursor = -1;
        return grBOF;
      }
      --Q.Cursor;
      break;
    case gmCurrent:
      if (Q.Cursor < 0 || Q.Cursor >= Count) return grError;
      break;
  }
  TRecBuf* B = Buf(Buffer);
  B->Slot = Q.Order[Q.Cursor];
  B->Flag = bfCurrent;
  B->Owned = false;
  B->Values.clear();
  B->Calc.clear();
  GetCalcFields(Buffer);
  return grOK;
}

void TADOQuery::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const {
  const int Slot = Buf(Buffer)->Slot;
  Data.resize(sizeof Slot);
  std::memcpy(Data.data(), &Slot, sizeof Slot);
}

void TADOQuery::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  int Slot = -1;
  if (Data.size() == sizeof Slot) std::memcpy(&Slot, Data.data(), sizeof Slot);
  Buf(Buffer)->Slot = Slot;
}

TBookmarkFlag TADOQuery::GetBookmarkFlag(TRecordBuffer Buffer) const { return Buf(Buffer)->Flag; }

void TADOQuery::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  Buf(Buffer)->Flag = Value;
}

// ===== navigation ==============================================================================

void TADOQuery::InternalGotoBookmark(const TBookmark& Bookmark) {
  int Slot = -1;
  if (Bookmark.size() == sizeof Slot) std::memcpy(&Slot, Bookmark.data(), sizeof Slot);
  const int Pos = FImpl->PositionOf(Slot);
  if (Pos < 0) DatabaseError(DBText::RecordNotFound, this);
  FImpl->Cursor = Pos;
}

void TADOQuery::InternalSetToRecord(TRecordBuffer Buffer) {
  const int Pos = FImpl->PositionOf(Buf(Buffer)->Slot);
  if (Pos >= 0) FImpl->Cursor = Pos;
}

void TADOQuery::InternalFirst() { FImpl->Cursor = -1; }

void TADOQuery::InternalLast() {
  FImpl->ReadRest();
  FImpl->Cursor = FImpl->RowCount();
}

int TADOQuery::GetRecordCount() const {
  CheckActive();
  return FImpl->RowCount() + FImpl->UnreadCount();
}

int TADOQuery::GetRecNo() const {
  if (!Active() || IsEmpty()) return -1;
  const TRecBuf* B = Buf(State() == dsCalcFields ? CalcBuffer() : ActiveBuffer());
  if (!B || B->Flag != bfCurrent) return -1;
  const int Pos = FImpl->PositionOf(B->Slot);
  return Pos < 0 ? -1 : Pos + 1;
}

void TADOQuery::SetRecNoValue(int Value) {
  CheckBrowseMode();
  FImpl->ReadTo(Value);
  const int Count = FImpl->RowCount();
  if (Count == 0) return;
  Value = std::clamp(Value, 1, Count);
  if (Value == RecNo()) return;
  DoBeforeScroll();
  FImpl->Cursor = Value - 1;
  Resync({rmCenter});
  DoAfterScroll();
}

bool TADOQuery::BookmarkValid(const TBookmark& Bookmark) const {
  int Slot = -1;
  if (!Active() || Bookmark.size() != sizeof Slot) return false;
  std::memcpy(&Slot, Bookmark.data(), sizeof Slot);
  return FImpl->PositionOf(Slot) >= 0;
}

int TADOQuery::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
  auto Position = [this](const TBookmark& B) {
    int Slot = -1;
    if (B.size() != sizeof Slot) return -2;
    std::memcpy(&Slot, B.data(), sizeof Slot);
    return FImpl->PositionOf(Slot);
  };
  const int P1 = Position(Bookmark1), P2 = Position(Bookmark2);
  return P1 < P2 ? -1 : P1 > P2 ? 1 : 0;
}

// ===== field values ============================================================================

namespace {

TRecBuf* StateBuffer(TDataSetState State, bool Empty, TRecordBuffer Active, TRecordBuffer Calc,
                     TRecBuf* Filter) {
  switch (State) {
    case dsBrowse:
      return Empty ? nullptr : Buf(Active);
    case dsEdit: case dsInsert: case dsNewValue: case dsCurValue: case dsOldValue:
      return Buf(Active);
    case dsCalcFields: case dsInternalCalc:
      return Buf(Calc);
    case dsFilter:
      return Filter;
    default:
      return nullptr;
  }
}

bool IsDataField(const TField* Field) {
  return (Field->FieldKind() == fkData || Field->FieldKind() == fkInternalCalc) &&
         Field->FieldNo() > 0;
}

}  // namespace

bool TADOQuery::GetFieldData(TField* Field, Variant* Value) const {
  if (!FImpl->Open) return false;
  const TRecBuf* B = StateBuffer(State(), IsEmpty(), ActiveBuffer(), CalcBuffer(), &FImpl->FilterBuf);
  if (!B) return false;
  const Variant* V = nullptr;
  if (IsDataField(Field)) {
    const int Col = Field->FieldNo() - 1;
    if (Col >= FImpl->ColCount) return false;
    if (B->Owned && State() != dsOldValue)
      V = &B->Values[Col];
    else if (B->Slot >= 0 && B->Slot < FImpl->SlotCount() && B->Flag != bfInserted)
      V = &FImpl->Row(B->Slot)[Col];
  } else {
    for (const auto& [Key, Stored] : B->Calc)
      if (Key == Field) V = &Stored;
  }
  if (!V || V->IsNull() || V->IsEmpty()) return false;
  if (Value) *Value = *V;
  return true;
}

bool TADOQuery::GetFieldColumn(TField* Field, std::vector<Variant>& Values) const {
  // A record in edit keeps its values in its buffer: only a browsing query reads its rows.
  if (!FImpl->Open || State() != dsBrowse || !IsDataField(Field)) return false;
  const int Col = Field->FieldNo() - 1;
  if (Col >= FImpl->ColCount) return false;
  FImpl->ReadRest();
  Values.clear();
  Values.reserve(FImpl->Order.size());
  for (int Slot : FImpl->Order) {
    const Variant& V = FImpl->Row(Slot)[Col];
    Values.push_back(V.IsEmpty() ? Variant::MakeNull() : V);
  }
  return true;
}

void TADOQuery::SetFieldData(TField* Field, const Variant* Value) {
  const TDataSetState S = State();
  const bool CalcState = S == dsCalcFields || S == dsInternalCalc;
  if (!CalcState && S != dsEdit && S != dsInsert && S != dsNewValue)
    DatabaseError(DBText::NotEditing, this);
  TRecBuf* B = StateBuffer(S, IsEmpty(), ActiveBuffer(), CalcBuffer(), &FImpl->FilterBuf);
  if (!B) DatabaseError(DBText::NotEditing, this);
  const Variant NewValue = Value ? *Value : Variant::MakeNull();
  if (IsDataField(Field)) {
    if (!CalcState) Field->Validate(Value);
    if (!B->Owned) {
      if (B->Slot < 0 || B->Slot >= FImpl->SlotCount()) DatabaseError(DBText::NotEditing, this);
      B->Values.assign(FImpl->Row(B->Slot), FImpl->Row(B->Slot) + FImpl->ColCount);
      B->Assigned.assign(FImpl->ColCount, false);
      B->Owned = true;
    }
    B->Values[Field->FieldNo() - 1] = NewValue;
    if (!CalcState) B->Assigned[Field->FieldNo() - 1] = true;
  } else {
    auto It = std::find_if(B->Calc.begin(), B->Calc.end(),
                           [Field](const auto& Item) { return Item.first == Field; });
    if (It == B->Calc.end())
      B->Calc.emplace_back(Field, NewValue);
    else
      It->second = NewValue;
  }
  if (!CalcState && S != dsNewValue)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}
