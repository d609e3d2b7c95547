// StoredValues.cpp - values of the file that their column's field cannot hold: how a stored
// value reads as a field's kind, finding the rows that hold such values, the columns a
// statement reads, and the error a command raises for them.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>

#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB_p.h"

using namespace SqliteImpl;

namespace {

String FaultsText(const std::vector<TStoredValueFault>& Faults) {
  String Text = u"В файле базы данных есть значения, которые их поля не могут прочитать:";
  for (const TStoredValueFault& F : Faults)
    Text += u" " + F.Table + u"." + F.Field + (F.Key.empty() ? String() : u" (" + F.Key + u")");
  return Text;
}

int RecordRead(void* Data, int Action, const char* Table, const char* Column, const char*,
               const char*) {
  std::vector<TColumnRead>* Recording = static_cast<TADOConnection::Impl*>(Data)->Recording;
  if (Recording && Action == SQLITE_READ && Table && Column && *Column) {
    auto& Reads = *Recording;
    const bool Known = std::any_of(Reads.begin(), Reads.end(), [&](const TColumnRead& R) {
      return R.Table == Table && R.Column == Column;
    });
    if (!Known) Reads.push_back({Table, Column});
  }
  return SQLITE_OK;
}

// The key columns of Table (its rowid when it declares none).
std::vector<std::string> KeyColumns(sqlite3* Db, const std::string& Table) {
  std::vector<std::string> Keys;
  sqlite3_stmt* Info = nullptr;
  if (sqlite3_prepare_v2(Db, "SELECT name FROM pragma_table_info(?) WHERE pk > 0 ORDER BY pk", -1,
                         &Info, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(Info, 1, Table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(Info) == SQLITE_ROW)
      Keys.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(Info, 0)));
  }
  sqlite3_finalize(Info);
  if (Keys.empty()) Keys.emplace_back("rowid");
  return Keys;
}

Variant ColumnVariant(sqlite3_stmt* Stmt, int I) {
  switch (sqlite3_column_type(Stmt, I)) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 V = sqlite3_column_int64(Stmt, I);
      if (V >= INT32_MIN && V <= INT32_MAX) return Variant(static_cast<int>(V));
      return Variant(static_cast<long long>(V));
    }
    case SQLITE_FLOAT: return Variant(sqlite3_column_double(Stmt, I));
    case SQLITE_NULL: return Variant::MakeNull();
    default:
      return Variant(Utf8ToString(reinterpret_cast<const char*>(sqlite3_column_text(Stmt, I))));
  }
}

}  // namespace

EADOStoredValue::EADOStoredValue(std::vector<TStoredValueFault> Faults)
    : EDatabaseError(FaultsText(Faults)), FFaults(std::move(Faults)) {}

void SqliteImpl::WatchReads(TADOConnection::Impl& Core) {
  sqlite3_set_authorizer(Core.Db, RecordRead, &Core);
}

TReadRecorder::TReadRecorder(TADOConnection::Impl& Core, std::vector<TColumnRead>& Reads)
    : FCore(Core), FSaved(Core.Recording) {
  Reads.clear();
  Core.Recording = &Reads;
}

TReadRecorder::~TReadRecorder() { FCore.Recording = FSaved; }

TChangeRecorder::TChangeRecorder(sqlite3* Db) : FDb(Db) {
  sqlite3_update_hook(
      Db,
      [](void* Data, int Action, const char*, const char* Table, sqlite3_int64 Row) {
        if (Action != SQLITE_DELETE && Table)
          static_cast<TChangeRecorder*>(Data)->FRows[Table].push_back(Row);
      },
      this);
}

TChangeRecorder::~TChangeRecorder() { sqlite3_update_hook(FDb, nullptr, nullptr); }

bool TChangeRecorder::WroteInfinite() const {
  for (const auto& [Table, Rows] : FRows) {
    std::string Infinite;
    TStatement Columns;
    Columns.Prepare(FDb, "SELECT name FROM pragma_table_info(?)", 0, false);
    sqlite3_bind_text(Columns.Handle(), 1, Table.c_str(), -1, SQLITE_TRANSIENT);
    while (sqlite3_step(Columns.Handle()) == SQLITE_ROW) {
      const std::string Column =
          Quoted(reinterpret_cast<const char*>(sqlite3_column_text(Columns.Handle(), 0)));
      Infinite += (Infinite.empty() ? "" : " OR ") + ("(typeof(" + Column + ") = 'real' AND abs(" +
                                                       Column + ") > 1.7976931348623157e308)");
    }
    if (Infinite.empty()) continue;
    TStatement Check;
    Check.Prepare(FDb, "SELECT 1 FROM " + Quoted(Table) + " WHERE rowid = ? AND (" + Infinite + ")",
                  0, false);
    for (const sqlite3_int64 Row : Rows) {
      sqlite3_reset(Check.Handle());
      sqlite3_bind_int64(Check.Handle(), 1, Row);
      const int Rc = sqlite3_step(Check.Handle());
      if (Rc == SQLITE_ROW) return true;
      if (Rc != SQLITE_DONE) RaiseSqliteError(FDb);
    }
  }
  return false;
}

bool SqliteImpl::IsNumberKind(TFieldType T) {
  switch (T) {
    case ftSmallint: case ftInteger: case ftWord: case ftBoolean: case ftFloat: case ftCurrency:
    case ftBCD: case ftAutoInc: case ftLargeint: case ftFMTBcd: case ftLongWord: case ftShortint:
    case ftByte: case ftExtended: case ftSingle:
      return true;
    default:
      return false;
  }
}

bool SqliteImpl::IsDateKind(TFieldType T) {
  return T == ftDate || T == ftTime || T == ftDateTime || T == ftTimeStamp;
}

namespace {

// The first and the last day a date field holds: 1 January 0001 and 31 December 9999.
constexpr double FirstDay = -693593, DayAfterLast = 2958466;

bool IntegerFits(TFieldType Kind, std::int64_t V) {
  switch (Kind) {
    case ftShortint: return V >= -128 && V <= 127;
    case ftByte: return V >= 0 && V <= 255;
    case ftSmallint: return V >= INT16_MIN && V <= INT16_MAX;
    case ftWord: return V >= 0 && V <= UINT16_MAX;
    case ftInteger: case ftAutoInc: return V >= INT32_MIN && V <= INT32_MAX;
    case ftLongWord: return V >= 0 && V <= UINT32_MAX;
    default: return !IsDateKind(Kind) || (V >= FirstDay && V < DayAfterLast);
  }
}

bool RealFits(TFieldType Kind, double V) {
  switch (Kind) {
    case ftLargeint:
      return V == std::trunc(V) && V >= -9223372036854775808.0 && V < 9223372036854775808.0;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftBoolean:
      return true;
    case ftSingle: return std::fabs(V) <= 3.4028234663852886e38;
    default:
      if (IsDateKind(Kind)) return V >= FirstDay && V < DayAfterLast;
      // An integer kind: a whole number that fits (SQL would match 2.5 with no key).
      return V == std::trunc(V) && V > -9.3e18 && V < 9.3e18 &&
             IntegerFits(Kind, static_cast<std::int64_t>(V));
  }
}

TStoredValueKind RealKind(TFieldType Kind, double V) {
  if (std::isnan(V)) return TStoredValueKind::NotANumber;
  if (std::isinf(V)) return TStoredValueKind::Infinite;
  return RealFits(Kind, V) ? TStoredValueKind::Readable : TStoredValueKind::OutOfRange;
}

}  // namespace

bool SqliteImpl::NumberInText(const char* Text, int Length, double& Number) {
  if (Length <= 0) return false;
  const auto [End, Error] = std::from_chars(Text, Text + Length, Number);
  return Error == std::errc() && End == Text + Length && std::isfinite(Number);
}

TStoredValueKind SqliteImpl::StoredKind(sqlite3_value* Value, TFieldType Kind, double* Number) {
  switch (sqlite3_value_type(Value)) {
    case SQLITE_NULL:
      return TStoredValueKind::Readable;
    case SQLITE_INTEGER:
      return IntegerFits(Kind, sqlite3_value_int64(Value)) ? TStoredValueKind::Readable
                                                           : TStoredValueKind::OutOfRange;
    case SQLITE_FLOAT:
      return RealKind(Kind, sqlite3_value_double(Value));
    case SQLITE_TEXT: {
      const auto* Text = reinterpret_cast<const char*>(sqlite3_value_text(Value));
      const int Length = sqlite3_value_bytes(Value);
      if (IsDateKind(Kind)) {
        TDateTime Date;
        if (!IsoToDateTime(Text, Length, Date)) return TStoredValueKind::Text;
        if (Number) *Number = Date;
        return TStoredValueKind::Readable;
      }
      double N = 0;
      if (!NumberInText(Text, Length, N)) return TStoredValueKind::Text;
      if (Number) *Number = N;
      const TStoredValueKind Read = RealKind(Kind, N);
      return Read == TStoredValueKind::Readable ? Read : TStoredValueKind::OutOfRange;
    }
    default:
      return TStoredValueKind::Blob;
  }
}

TFieldType SqliteImpl::DeclaredColumnKind(sqlite3* Db, const std::string& Table,
                                          const std::string& Column) {
  const char* Decl = nullptr;
  if (sqlite3_table_column_metadata(Db, nullptr, Table.c_str(), Column.c_str(), &Decl, nullptr,
                                    nullptr, nullptr, nullptr) != SQLITE_OK)
    return ftUnknown;
  return DeclaredFieldType(Decl);
}

namespace {

// What a lookup of rows finds: values their field cannot hold, or readable huge numbers.
enum class TLookFor { Unreadable, Huge };

std::string TextValuesSql(const std::vector<std::string>& Keys, const std::string& Table,
                          const std::string& Column, TFieldType Kind, int Limit,
                          const std::vector<std::pair<std::string, Variant>>& Linked,
                          TLookFor LookFor = TLookFor::Unreadable) {
  const std::string Check =
      "VORENTA_UNREADABLE(" + Quoted(Column) + ", " + std::to_string(static_cast<int>(Kind)) + ")";
  // An integer is never huge (and the absolute value of the smallest one is an SQL error).
  const std::string Found =
      LookFor == TLookFor::Unreadable
          ? Check + " <> 0"
          : Check + " = 0 AND typeof(" + Quoted(Column) + ") <> 'integer' AND abs(CAST(" +
                Quoted(Column) + " AS REAL)) >= " + HugeMagnitudeSql;
  std::string Sql = "SELECT " + (LookFor == TLookFor::Unreadable
                                     ? Check
                                     : std::to_string(static_cast<int>(TStoredValueKind::Huge)));
  for (const std::string& Key : Keys) Sql += ", " + Quoted(Key);
  Sql += " FROM " + Quoted(Table) + " WHERE " + Found;
  for (size_t I = 0; I < Linked.size(); ++I)
    Sql += (I ? " OR " : " AND (") + Quoted(Linked[I].first) + " = ?" +
           (I + 1 == Linked.size() ? ")" : "");
  // One row beyond the limit tells whether there are more than those named.
  return Sql + " LIMIT " + std::to_string(Limit + 1);
}

// Runs a statement of TextValuesSql made with Limit (reset, then bound to Linked's values).
std::vector<TStoredValueFault> RunTextValues(sqlite3* Db, TStatement& Stmt,
                                             const std::vector<std::string>& Keys,
                                             const std::string& Table, const std::string& Column,
                                             TFieldType Kind, int Limit,
                                             const std::vector<std::pair<std::string, Variant>>& Linked) {
  Stmt.Reset();
  for (size_t I = 0; I < Linked.size(); ++I)
    BindVariant(Stmt.Handle(), static_cast<int>(I) + 1, Linked[I].second,
                Utf8ToString(Linked[I].first));
  std::vector<TStoredValueFault> Faults;
  int Rc;
  while ((Rc = sqlite3_step(Stmt.Handle())) == SQLITE_ROW) {
    if (static_cast<int>(Faults.size()) == Limit) {
      Faults.back().More = true;
      Rc = SQLITE_DONE;
      break;
    }
    TStoredValueFault F{Utf8ToString(Table), Utf8ToString(Column), String(), Variant::MakeNull(),
                        Kind, static_cast<TStoredValueKind>(sqlite3_column_int(Stmt.Handle(), 0))};
    for (size_t K = 0; K < Keys.size(); ++K) {
      const Variant Value = ColumnVariant(Stmt.Handle(), static_cast<int>(K) + 1);
      F.Key += (K ? u", " : u"") + Utf8ToString(Keys[K]) + u" = " + Value.AsString();
      if (Keys.size() == 1) F.KeyValue = Value;
    }
    Faults.push_back(std::move(F));
  }
  if (Rc != SQLITE_DONE) RaiseSqliteError(Db);
  Stmt.Reset();
  return Faults;
}

}  // namespace

std::vector<TStoredValueFault> SqliteImpl::TextValuesIn(
    sqlite3* Db, const std::string& Table, const std::string& Column, TFieldType Kind, int Limit,
    const std::vector<std::pair<std::string, Variant>>& Linked) {
  const std::vector<std::string> Keys = KeyColumns(Db, Table);
  TStatement Stmt;
  Stmt.Prepare(Db, TextValuesSql(Keys, Table, Column, Kind, Limit, Linked), 0, false);
  return RunTextValues(Db, Stmt, Keys, Table, Column, Kind, Limit, Linked);
}

std::vector<TStoredValueFault> SqliteImpl::TextValuesRead(sqlite3* Db,
                                                          const std::vector<TColumnRead>& Reads,
                                                          bool (*Wanted)(TFieldType), int Limit) {
  std::vector<TStoredValueFault> Faults;
  for (const TColumnRead& Read : Reads) {
    const TFieldType Kind = DeclaredColumnKind(Db, Read.Table, Read.Column);
    if (!Wanted(Kind)) continue;
    for (TStoredValueFault& F : TextValuesIn(Db, Read.Table, Read.Column, Kind, Limit))
      Faults.push_back(std::move(F));
  }
  return Faults;
}

std::vector<TColumnRead> SqliteImpl::TypedColumns(sqlite3* Db, const std::vector<TColumnRead>& Reads) {
  std::vector<TColumnRead> Typed;
  for (const TColumnRead& Read : Reads) {
    const TFieldType Kind = DeclaredColumnKind(Db, Read.Table, Read.Column);
    if (IsNumberKind(Kind) || IsDateKind(Kind)) Typed.push_back({Read.Table, Read.Column, Kind});
  }
  return Typed;
}

namespace {

// As many as the box lists.
constexpr int MaxRowsPerColumn = 10;

bool SameName(const std::string& A, const std::string& B) {
  return A.size() == B.size() && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
           return std::tolower(static_cast<unsigned char>(X)) ==
                  std::tolower(static_cast<unsigned char>(Y));
         });
}

bool IsMember(const std::vector<std::string>& Membership, const std::string& Column) {
  return std::any_of(Membership.begin(), Membership.end(),
                     [&](const std::string& Name) { return SameName(Name, Column); });
}

bool Holds(const std::vector<TStoredValueFault>& Faults, const TStoredValueFault& F) {
  return std::find(Faults.begin(), Faults.end(), F) != Faults.end();
}

// TextValuesIn for lookups run again and again (a detail following its master, a column looked
// up again whenever the file changed): each is prepared once per connection.
std::vector<TStoredValueFault> LinkedTextValues(
    TADOConnection::Impl& Core, const TColumnRead& Read,
    const std::vector<std::pair<std::string, Variant>>& Linked) {
  auto Keys = Core.Keys.find(Read.Table);
  if (Keys == Core.Keys.end()) Keys = Core.Keys.emplace(Read.Table, KeyColumns(Core.Db, Read.Table)).first;
  const std::string Sql =
      TextValuesSql(Keys->second, Read.Table, Read.Column, Read.Kind, MaxRowsPerColumn, Linked);
  std::unique_ptr<TStatement>& Stmt = Core.Lookups[Sql];
  if (!Stmt) {
    auto Prepared = std::make_unique<TStatement>();
    Prepared->Prepare(Core.Db, Sql, 0, true);
    Stmt = std::move(Prepared);
  }
  return RunTextValues(Core.Db, *Stmt, Keys->second, Read.Table, Read.Column, Read.Kind,
                       MaxRowsPerColumn, Linked);
}

// The rows of Read's column holding text, looked up in the file again only when it changed.
const std::vector<TStoredValueFault>& KeptTextValues(TADOConnection::Impl& Core,
                                                     const TColumnRead& Read,
                                                     const std::vector<std::int64_t>& Version) {
  TKeptTexts& Kept = Core.Texts[Read.Table + '.' + Read.Column];
  if (Version.empty() || Kept.Version != Version) {
    Kept.Faults = LinkedTextValues(Core, Read, {});
    Kept.Version = Version;
  }
  return Kept.Faults;
}

// The columns of Table the statement reads and compares with a parameter, with its value.
std::vector<std::pair<std::string, Variant>> LinkedValues(const std::vector<TColumnRead>& Typed,
                                                          const std::string& Table,
                                                          const std::vector<TParamLink>& Links,
                                                          const TParams& Params) {
  std::vector<std::pair<std::string, Variant>> Values;
  for (const TParamLink& Link : Links) {
    const bool Read = std::any_of(Typed.begin(), Typed.end(), [&](const TColumnRead& R) {
      return R.Table == Table && SameName(R.Column, Link.Column);
    });
    const TParam* Param = Params.FindParam(Utf8ToString(Link.Param));
    if (Read && Param) Values.emplace_back(Link.Column, Param->Value());
  }
  return Values;
}

}  // namespace

std::vector<TStoredValueFault> SqliteImpl::MatchedTextValues(TADOConnection::Impl& Core,
                                                             const std::vector<TColumnRead>& Hidden,
                                                             const std::vector<TColumnRead>& Typed,
                                                             const std::vector<TParamLink>& Links,
                                                             const TParams& Params) {
  std::vector<TStoredValueFault> Touched;
  if (Hidden.empty()) return Touched;
  const std::vector<std::int64_t> Version =
      Params.Count() == 0 ? FileVersion(Core.Db) : std::vector<std::int64_t>();
  for (const TColumnRead& Read : Hidden) {
    std::vector<TStoredValueFault> Rows;
    if (Params.Count() == 0) {
      Rows = KeptTextValues(Core, Read, Version);
    } else if (const auto Linked = LinkedValues(Typed, Read.Table, Links, Params); !Linked.empty()) {
      Rows = LinkedTextValues(Core, Read, Linked);
    }
    for (TStoredValueFault& F : Rows)
      if (!Holds(Touched, F)) Touched.push_back(std::move(F));
  }
  return Touched;
}

std::vector<TStoredValueFault> SqliteImpl::ReachedHugeValues(TADOConnection::Impl& Core,
                                                             const std::vector<TColumnRead>& Typed,
                                                             const std::vector<TParamLink>& Links,
                                                             const TParams& Params) {
  std::vector<TStoredValueFault> Faults;
  for (const TColumnRead& Read : Typed) {
    if (!IsNumberKind(Read.Kind) || !RealFits(Read.Kind, 1.4e154)) continue;
    const auto Linked = Params.Count() == 0
                            ? std::vector<std::pair<std::string, Variant>>()
                            : LinkedValues(Typed, Read.Table, Links, Params);
    auto Keys = Core.Keys.find(Read.Table);
    if (Keys == Core.Keys.end())
      Keys = Core.Keys.emplace(Read.Table, KeyColumns(Core.Db, Read.Table)).first;
    TStatement Stmt;
    Stmt.Prepare(Core.Db,
                 TextValuesSql(Keys->second, Read.Table, Read.Column, Read.Kind, MaxRowsPerColumn,
                               Linked, TLookFor::Huge),
                 0, false);
    for (TStoredValueFault& F :
         RunTextValues(Core.Db, Stmt, Keys->second, Read.Table, Read.Column, Read.Kind,
                       MaxRowsPerColumn, Linked))
      if (!Holds(Faults, F)) Faults.push_back(std::move(F));
  }
  return Faults;
}

std::vector<TStoredValueFault> SqliteImpl::UnreadableMembers(
    TADOConnection::Impl& Core, const std::vector<TColumnRead>& Typed,
    const std::vector<std::string>& Membership) {
  std::vector<TStoredValueFault> Faults;
  if (Membership.empty()) return Faults;
  const std::vector<std::int64_t> Version = FileVersion(Core.Db);
  for (const TColumnRead& Read : Typed) {
    if (!IsMember(Membership, Read.Column)) continue;
    for (const TStoredValueFault& F : KeptTextValues(Core, Read, Version))
      if (!Holds(Faults, F)) Faults.push_back(F);
  }
  return Faults;
}

std::vector<TStoredValueFault> SqliteImpl::ReachedBadValues(TADOConnection::Impl& Core,
                                                            const std::vector<TColumnRead>& Typed,
                                                            const std::vector<TParamLink>& Links,
                                                            const std::vector<std::string>& Membership,
                                                            const TParams& Params) {
  std::vector<TStoredValueFault> Faults = UnreadableMembers(Core, Typed, Membership);
  for (const TColumnRead& Read : Typed) {
    std::vector<TStoredValueFault> Rows;
    if (IsMember(Membership, Read.Column)) {
      continue;  // every row of it is looked at above
    } else if (Params.Count() == 0) {
      Rows = TextValuesIn(Core.Db, Read.Table, Read.Column, Read.Kind, MaxRowsPerColumn);
    } else if (const auto Linked = LinkedValues(Typed, Read.Table, Links, Params); !Linked.empty()) {
      Rows = TextValuesIn(Core.Db, Read.Table, Read.Column, Read.Kind, MaxRowsPerColumn, Linked);
    }
    for (TStoredValueFault& F : Rows)
      if (!Holds(Faults, F)) Faults.push_back(std::move(F));
  }
  return Faults;
}
