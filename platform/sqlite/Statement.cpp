// Statement.cpp - prepared statements, parameter binding, error raising and ISO dates shared
// by the connection, query and command sources.
#include "platform/sqlite/ADODB_p.h"

#include <cstdio>

#include "platform/db/DBConsts.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

namespace SqliteImpl {

namespace {

// Skips blanks, ';' and comments from Offset; returns the first other offset.
size_t SkipBlanks(const std::string& Sql, size_t I) {
  // Each pass either skips one blank character or ';', jumps past one whole comment, or stops at
  // the first other character; the loop ends when the text runs out.
  while (I < Sql.size()) {
    const char C = Sql[I];
    if (C == ' ' || C == '\t' || C == '\r' || C == '\n' || C == ';' || C == '\f') {
      ++I;
    } else if (Sql.compare(I, 2, "--") == 0) {
      // A "--" comment runs to the newline, which the next pass then skips as a blank; with no
      // newline, the rest of the text is comment.
      I = Sql.find('\n', I);
      if (I == std::string::npos) return Sql.size();
    } else if (Sql.compare(I, 2, "/*") == 0) {
      I = Sql.find("*/", I + 2);
      if (I == std::string::npos) return Sql.size();
      I += 2;
    } else {
      break;
    }
  }
  return I;
}

}  // namespace

// These five field types have their parameters bound as blobs by BindParams, and ParamKind gives
// their values no kind.
bool IsBinaryType(TFieldType Type) {
  return Type == ftBlob || Type == ftGraphic || Type == ftTypedBinary || Type == ftBytes ||
         Type == ftVarBytes;
}

void BindVariant(sqlite3_stmt* Stmt, int Index, const Variant& V, const String& Name,
                 bool AsBlob) {
  int Rc = SQLITE_OK;
  // A string given for a blob parameter must turn into bytes through BlobTextToBytes;
  // SQLITE_TRANSIENT makes SQLite copy them, because Bytes is gone once this returns.
  if (AsBlob && V.IsString()) {
    std::string Bytes;
    if (!BlobTextToBytes(V.StringRef(), Bytes))
      throw EDatabaseError(u"Parameter '" + Name + u"' holds a character that is no byte");
    Rc = sqlite3_bind_blob(Stmt, Index, Bytes.data(), static_cast<int>(Bytes.size()),
                           SQLITE_TRANSIENT);
    if (Rc != SQLITE_OK) RaiseSqliteError(sqlite3_db_handle(Stmt));
    return;
  }
  switch (V.VType()) {
    // Empty and Null variants both bind SQL NULL.
    case varEmpty:
    case varNull:
      Rc = sqlite3_bind_null(Stmt, Index);
      break;
    case varBoolean:
      // A boolean is stored as the integer 1 or 0.
      Rc = sqlite3_bind_int(Stmt, Index, V.AsBoolean() ? 1 : 0);
      break;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varUInt64:
      // Every integer variant binds as a 64-bit integer through AsInt64.
      Rc = sqlite3_bind_int64(Stmt, Index, V.AsInt64());
      break;
    // Currency binds as a double, like the floating variants.
    case varSingle: case varDouble: case varCurrency:
      Rc = sqlite3_bind_double(Stmt, Index, V.AsDouble());
      break;
    // A date is stored as ISO text from DateTimeToIso, the form IsoToDateTime reads back.
    case varDate: {
      const std::string Iso = DateTimeToIso(V.AsDateTime());
      Rc = sqlite3_bind_text(Stmt, Index, Iso.data(), static_cast<int>(Iso.size()),
                             SQLITE_TRANSIENT);
      break;
    }
    // Any other variant must be a string, bound as UTF-16. The length is in bytes, two per
    // char16_t, so "abc" gives 6.
    default:
      if (!V.IsString())
        throw EDatabaseError(u"Parameter '" + Name + u"' has a value of a type the database "
                             u"cannot store");
      const String& S = V.StringRef();
      Rc = sqlite3_bind_text16(Stmt, Index, S.data(), static_cast<int>(S.size() * 2),
                               SQLITE_TRANSIENT);
  }
  // A failed bind raises the connection's error through RaiseSqliteError.
  if (Rc != SQLITE_OK) RaiseSqliteError(sqlite3_db_handle(Stmt));
}

// Returns a user message with the file name for a result code about the database file, and an
// empty string otherwise, so callers fall back to SQLite's own message.
String FileErrorText(int ResultCode, const String& FileName) {
  const char16_t* Text = nullptr;
  // The file was unlinked or renamed under the open connection: SQLite then refuses writes as
  // read-only, which would send the user looking at the file's permissions.
  if (ResultCode == SQLITE_READONLY_DBMOVED)
    return u"Файл базы данных удалён или перемещён: " + FileName;
  // The mask reduces an extended code to its primary code, e.g. SQLITE_IOERR_READ to SQLITE_IOERR.
  // The moved-file code is tested before this because masking would make it plain SQLITE_READONLY.
  switch (ResultCode & 0xFF) {
    case SQLITE_BUSY: case SQLITE_LOCKED: Text = u"База данных занята другой программой"; break;
    case SQLITE_CORRUPT: Text = u"Файл базы данных повреждён"; break;
    case SQLITE_NOTADB: Text = u"Файл не является базой данных"; break;
    case SQLITE_CANTOPEN: Text = u"Не удаётся открыть файл базы данных"; break;
    case SQLITE_READONLY: Text = u"Файл базы данных открыт только для чтения"; break;
    case SQLITE_IOERR: Text = u"Ошибка чтения или записи файла базы данных"; break;
    case SQLITE_FULL: Text = u"Нет места для записи в файл базы данных"; break;
    default: return String();
  }
  return String(Text) + u": " + FileName;
}

// At open the code and message are passed in rather than read from a connection.
String OpenErrorText(const String& FileName, int ResultCode, const char* Message) {
  const String FileError = FileErrorText(ResultCode, FileName);
  if (!FileError.empty()) return FileError;
  return u"Cannot open database \"" + FileName + u"\": " + Utf8ToString(Message);
}

void RaiseSqliteError(sqlite3* Db) {
  // sqlite3_db_filename can return null; an empty file name is then used.
  const char* Path = sqlite3_db_filename(Db, "main");
  const String FileError =
      FileErrorText(sqlite3_extended_errcode(Db), Utf8ToString(Path ? Path : ""));
  // The extended code is passed so that FileErrorText can tell a moved file apart from a read-only
  // one.
  throw EDatabaseError(FileError.empty() ? Utf8ToString(sqlite3_errmsg(Db)) : FileError);
}

// Makes Name a quoted identifier by doubling each '"': a"b becomes "a""b".
std::string Quoted(const std::string& Name) {
  std::string Out = "\"";
  for (char C : Name) {
    if (C == '"') Out += '"';
    Out += C;
  }
  return Out + "\"";
}

// Pending reads are finished before the statement runs, as RunToEnd also does.
void ExecSimple(sqlite3* Db, const char* Sql) {
  FinishPendingReads();
  if (sqlite3_exec(Db, Sql, nullptr, nullptr, nullptr) != SQLITE_OK) RaiseSqliteError(Db);
}

// True when the text from Offset holds only blanks, ';' and comments.
bool OnlyBlanks(const std::string& Sql, size_t Offset) {
  return SkipBlanks(Sql, Offset) >= Sql.size();
}

// Compiles the first statement at or after Offset and returns the offset where the next one
// starts, or npos when none is left.
size_t TStatement::Prepare(sqlite3* Db, const std::string& Sql, size_t Offset,
                           bool Persistent) {
  // Any statement held before is finalized first, so a TStatement holds at most one compiled
  // statement.
  Finalize();
  Offset = SkipBlanks(Sql, Offset);
  if (Offset >= Sql.size()) return std::string::npos;
  const char* Tail = nullptr;
  // The explicit length stops SQLite at the end of Sql; Persistent passes
  // SQLITE_PREPARE_PERSISTENT.
  const int Rc = sqlite3_prepare_v3(Db, Sql.data() + Offset, static_cast<int>(Sql.size() - Offset),
                                    Persistent ? SQLITE_PREPARE_PERSISTENT : 0, &FStmt, &Tail);
  if (Rc != SQLITE_OK) {
    // On failure the handle is finalized before raising, so no half-prepared statement stays
    // behind.
    Finalize();
    RaiseSqliteError(Db);
  }
  // Tail points into Sql, so the difference is an absolute offset: "SELECT 1; SELECT 2" from 0
  // gives 9, just past the ';'.
  const size_t Next = static_cast<size_t>(Tail - Sql.data());
  if (!FStmt) return std::string::npos;  // only a comment was left
  return Next;
}

// FStmt is cleared, so calling this again, or calling Prepare after it, finalizes nothing twice.
void TStatement::Finalize() {
  if (FStmt) sqlite3_finalize(FStmt);
  FStmt = nullptr;
}

// sqlite3_reset rewinds the statement for another run; it leaves the bindings in place.
void TStatement::Reset() {
  if (FStmt) sqlite3_reset(FStmt);
}

// Parameters are numbered from 1, and each one in the statement must exist in Params, or an error
// names it.
void BindParams(sqlite3_stmt* Stmt, const TParams& Params) {
  const int Count = sqlite3_bind_parameter_count(Stmt);
  for (int I = 1; I <= Count; ++I) {
    const char* Raw = sqlite3_bind_parameter_name(Stmt, I);
    // Raw + 1 drops the prefix character (':', '@', '$'), so ":ID" is looked up as "ID"; a
    // nameless '?' is looked up as "?".
    const String Name = Raw ? Utf8ToString(Raw + 1) : String(u"?");
    const TParam* Param = Params.FindParam(Name);
    if (!Param) throw EDatabaseError(ParamNotFoundText(Name));
    BindVariant(Stmt, I, Param->Value(), Name, IsBinaryType(Param->DataType()));
  }
}

// Steps through every row, discarding it, and returns the number of rows changed.
int RunToEnd(sqlite3* Db, sqlite3_stmt* Stmt) {
  FinishPendingReads();
  // The difference in total changes counts this statement's changes, those made by triggers
  // included: 10 before and 13 after gives 3.
  const sqlite3_int64 Before = sqlite3_total_changes64(Db);
  int Rc;
  while ((Rc = sqlite3_step(Stmt)) == SQLITE_ROW) {
  }
  if (Rc != SQLITE_DONE) {
    // The statement is reset on both the failing and the finishing path, so it can run again.
    sqlite3_reset(Stmt);
    RaiseSqliteError(Db);
  }
  sqlite3_reset(Stmt);
  return static_cast<int>(sqlite3_total_changes64(Db) - Before);
}

// ---------------------------------------------------------------------------------------------
// ISO dates
// ---------------------------------------------------------------------------------------------

namespace {

bool ReadNumber(const char* Text, int Length, int& I, int Digits, int& Out) {
  Out = 0;
  for (int K = 0; K < Digits; ++K, ++I) {
    if (I >= Length || Text[I] < '0' || Text[I] > '9') return false;
    Out = Out * 10 + (Text[I] - '0');
  }
  return true;
}

}  // namespace

std::string DateTimeToIso(TDateTime Value) {
  // Whole seconds, rounded: the stored text keeps no fraction.
  TTimeStamp Stamp = DateTimeToTimeStamp(Value);
  // Rounds to the nearest whole second in milliseconds: 12:00:00.600 gives 43200600 + 500 =
  // 43201100, which becomes 43201000.
  Stamp.Time = (Stamp.Time + 500) / 1000 * 1000;
  // A time from 23:59:59.500 on rounds to a full day and is carried to midnight of the next day.
  if (Stamp.Time == MSecsPerDay) {
    Stamp.Time = 0;
    ++Stamp.Date;
  }
  Word Y, M, D, H, Mi, S, MSec;
  DecodeDateTime(TimeStampToDateTime(Stamp), Y, M, D, H, Mi, S, MSec);
  char Buf[48];
  // A midnight value is written as the date alone (yyyy-mm-dd); any other value adds hh:mm:ss.
  if (Stamp.Time == 0) {
    std::snprintf(Buf, sizeof Buf, "%04u-%02u-%02u", Y, M, D);
  } else {
    std::snprintf(Buf, sizeof Buf, "%04u-%02u-%02u %02u:%02u:%02u", Y, M, D, H, Mi, S);
  }
  return Buf;
}

// Accepts yyyy-mm-dd, optionally followed by ' ' or 'T' and hh:mm[:ss[.fraction]]; any other text,
// or a trailing character, gives false.
bool IsoToDateTime(const char* Text, int Length, TDateTime& Value) {
  int I = 0, Y, M, D;
  if (!ReadNumber(Text, Length, I, 4, Y) || I >= Length || Text[I++] != '-') return false;
  if (!ReadNumber(Text, Length, I, 2, M) || I >= Length || Text[I++] != '-') return false;
  if (!ReadNumber(Text, Length, I, 2, D)) return false;
  TDateTime Day;
  if (!TryEncodeDate(static_cast<Word>(Y), static_cast<Word>(M), static_cast<Word>(D), Day))
    return false;
  TDateTime Time = 0;
  if (I < Length) {
    if (Text[I] != ' ' && Text[I] != 'T') return false;
    ++I;
    int H, Mi, S = 0;
    if (!ReadNumber(Text, Length, I, 2, H) || I >= Length || Text[I++] != ':') return false;
    if (!ReadNumber(Text, Length, I, 2, Mi)) return false;
    if (I < Length && Text[I] == ':') {
      ++I;
      if (!ReadNumber(Text, Length, I, 2, S)) return false;
    }
    double Millis = 0;
    if (I < Length && Text[I] == '.') {
      // The first fraction digit counts hundreds of milliseconds and each further digit a tenth as
      // much, so ".25" gives 200 + 50 = 250 ms.
      double Scale = 100;
      for (++I; I < Length && Text[I] >= '0' && Text[I] <= '9'; ++I, Scale /= 10)
        Millis += (Text[I] - '0') * Scale;
    }
    // The whole text must have been read, and TryEncodeTime checks the hour, minute and second
    // ranges.
    if (I != Length ||
        !TryEncodeTime(static_cast<Word>(H), static_cast<Word>(Mi), static_cast<Word>(S), 0, Time))
      return false;
    // The milliseconds are added as a fraction of a day after the checked time has been encoded.
    Time += Millis / MSecsPerDay;
  }
  Value = ComposeDateTime(Day, Time);
  return true;
}

}  // namespace SqliteImpl
