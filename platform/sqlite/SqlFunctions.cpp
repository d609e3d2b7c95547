// SqlFunctions.cpp - MID, LIKE, ROUND, FDIV, SUM, TOTAL and the RU collation for every connection.
//
// See SqlFunctions_p.h for what each one does and why it replaces SQLite's behaviour.
#include "platform/sqlite/SqlFunctions_p.h"

#include <sqlite3.h>
#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/FilterExpr.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/Utf.h"
#include "platform/sqlite/ADODB_p.h"

namespace SqliteImpl {

namespace {

// ---------------------------------------------------------------------------------------------
// LIKE
// ---------------------------------------------------------------------------------------------

// Decodes UTF-8 into case-folded code points; ill-formed bytes become U+FFFD.
void FoldUtf8(const unsigned char* Text, int Length, std::vector<UChar32>& Out) {
  // Out is reused across calls, so it is emptied first; otherwise the previous row's code points
  // would stay in front of this row's.
  Out.clear();
  int I = 0;
  while (I < Length) {
    UChar32 C;
    U8_NEXT(Text, I, Length, C);
    if (C < 0) C = 0xFFFD;
    // Folding both pattern and text makes the match ignore case: "A" and "a" fold to the same code
    // point before TokenizeLikePattern and MatchLikeItems see them.
    Out.push_back(u_foldCase(C, U_FOLD_CASE_DEFAULT));
  }
}

// True when at least one argument is SQL NULL; each function below then returns NULL. With no
// arguments it is false.
bool AnyNull(int Argc, sqlite3_value** Argv) {
  for (int I = 0; I < Argc; ++I)
    if (sqlite3_value_type(Argv[I]) == SQLITE_NULL) return true;
  return false;
}

// SQLite calls like(Y, X) for X LIKE Y, so Argv[0] is the pattern and Argv[1] the text; the result
// is 1, 0 or NULL.
void LikeFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
  if (AnyNull(Argc, Argv)) return sqlite3_result_null(Ctx);
  std::optional<char32_t> Escape;
  if (Argc == 3) {
    std::vector<UChar32> Esc;
    FoldUtf8(sqlite3_value_text(Argv[2]), sqlite3_value_bytes(Argv[2]), Esc);
    // The escape must fold to exactly one code point: an escape of "ab" folds to two and is
    // refused with an error.
    if (Esc.size() != 1)
      return sqlite3_result_error(Ctx, "ESCAPE expression must be a single character", -1);
    Escape = static_cast<char32_t>(Esc[0]);
  }
  // Buffers reused between rows: one thread runs all database work.
  static std::vector<UChar32> Pattern, Text;
  static std::vector<TLikeItem> Tokens;
  FoldUtf8(sqlite3_value_text(Argv[0]), sqlite3_value_bytes(Argv[0]), Pattern);
  FoldUtf8(sqlite3_value_text(Argv[1]), sqlite3_value_bytes(Argv[1]), Text);
  // When TokenizeLikePattern returns false, the row gets 0 (no match) rather than an error.
  if (!TokenizeLikePattern(Pattern, Escape, Tokens)) return sqlite3_result_int(Ctx, 0);
  sqlite3_result_int(Ctx, MatchLikeItems(Tokens, Text) ? 1 : 0);
}

// ---------------------------------------------------------------------------------------------
// MID, ROUND, FDIV
// ---------------------------------------------------------------------------------------------

void MidFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
  if (AnyNull(Argc, Argv)) return sqlite3_result_null(Ctx);
  const sqlite3_int64 Start = sqlite3_value_int64(Argv[1]);
  if (Start < 1) return sqlite3_result_error(Ctx, "MID: start must be 1 or greater", -1);
  // The UTF-16 text is taken before its length, so sqlite3_value_bytes16 measures the converted
  // form that Text points to.
  const auto* Text = static_cast<const char16_t*>(sqlite3_value_text16(Argv[0]));
  const sqlite3_int64 Units = sqlite3_value_bytes16(Argv[0]) / 2;
  sqlite3_int64 Count = Units;
  if (Argc == 3) {
    Count = sqlite3_value_int64(Argv[2]);
    if (Count < 0) return sqlite3_result_error(Ctx, "MID: length must not be negative", -1);
  }
  // Positions count UTF-16 units from 1. For "Hello" (5 units), MID(t,4,10) gives From=3,
  // Count=min(10,2)=2, so "lo"; MID(t,9) gives From=5, Count=0, an empty text.
  const sqlite3_int64 From = std::min(Start - 1, Units);
  Count = std::min(Count, Units - From);
  // SQLITE_TRANSIENT makes SQLite copy the bytes, since Text points into the argument's own value.
  sqlite3_result_text16(Ctx, Text + From, static_cast<int>(Count * 2), SQLITE_TRANSIENT);
}

void RoundFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
  if (AnyNull(Argc, Argv)) return sqlite3_result_null(Ctx);
  const sqlite3_int64 Digits = Argc == 2 ? sqlite3_value_int64(Argv[1]) : 0;
  if (Digits < 0)
    return sqlite3_result_error(Ctx, "ROUND: the number of decimals must not be negative", -1);
  // Digits is capped so the cast to int cannot wrap: ROUND(x, 10000000000) rounds to 400 decimals.
  const int Clamped = static_cast<int>(std::min<sqlite3_int64>(Digits, 400));
  sqlite3_result_double(Ctx, RoundDecimalHalfEven(sqlite3_value_double(Argv[0]), Clamped));
}

// The result is always real: FDIV(7,2) is 3.5, where SQLite's 7/2 gives 3. A zero divisor is an
// error, not SQLite's NULL.
void FdivFunction(sqlite3_context* Ctx, int Argc, sqlite3_value** Argv) {
  if (AnyNull(Argc, Argv)) return sqlite3_result_null(Ctx);
  const double Divisor = sqlite3_value_double(Argv[1]);
  if (Divisor == 0) return sqlite3_result_error(Ctx, "Division by zero", -1);
  sqlite3_result_double(Ctx, sqlite3_value_double(Argv[0]) / Divisor);
}

// ---------------------------------------------------------------------------------------------
// SUM, TOTAL
// ---------------------------------------------------------------------------------------------

// SQLite's own sums, step for step (an exact integer sum while every term is an integer, a
// real one once a term is not), but a real sum that is no number gives infinity: terms that
// overflowed with both signs make a NaN, which SQLite would store and return as NULL, so an
// overflow would be written and read as an empty figure.
struct TSum {
  // Real takes every term, integer or not, so it is ready the moment Approx or Overflow turns the
  // sum real.
  double Real;
  sqlite3_int64 Integer;
  sqlite3_int64 Count;
  bool Overflow;  // the integer sum left 64 bits
  bool Approx;    // a term was not an integer
};

void SumStep(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
  // SQLite zero-fills this context on its first allocation, so the sums, Count and both flags
  // start at 0 and false.
  auto* S = static_cast<TSum*>(sqlite3_aggregate_context(Ctx, sizeof(TSum)));
  // Numeric affinity is applied: the text '12' counts as the integer 12, and 'abc' as a real term.
  const int Type = sqlite3_value_numeric_type(Argv[0]);
  if (!S) return sqlite3_result_error_nomem(Ctx);
  if (Type == SQLITE_NULL) return;
  ++S->Count;
  if (Type != SQLITE_INTEGER) {
    S->Real += sqlite3_value_double(Argv[0]);
    S->Approx = true;
    return;
  }
  const sqlite3_int64 V = sqlite3_value_int64(Argv[0]);
  S->Real += static_cast<double>(V);
  // The exact sum is kept only while every term was an integer. INT64_MAX plus 1 overflows, and
  // both flags are set.
  if (!S->Approx && !S->Overflow && __builtin_add_overflow(S->Integer, V, &S->Integer))
    S->Approx = S->Overflow = true;
}

// Removes a term leaving a window frame. Once Approx is set, only Real is kept up to date.
void SumInverse(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
  auto* S = static_cast<TSum*>(sqlite3_aggregate_context(Ctx, sizeof(TSum)));
  const int Type = sqlite3_value_numeric_type(Argv[0]);
  if (!S || Type == SQLITE_NULL) return;
  --S->Count;
  if (Type == SQLITE_INTEGER && !S->Approx) {
    const sqlite3_int64 V = sqlite3_value_int64(Argv[0]);
    S->Real -= static_cast<double>(V);
    S->Integer -= V;
  } else {
    S->Real -= sqlite3_value_double(Argv[0]);
  }
}

// S is null when no row was stepped, so TOTAL of nothing is 0.0. Terms of +inf and -inf sum to
// NaN, which is returned as infinity.
double RealSum(const TSum* S) {
  const double R = S ? S->Real : 0.0;
  return std::isnan(R) ? HUGE_VAL : R;
}

void SumValue(sqlite3_context* Ctx) {
  const auto* S = static_cast<TSum*>(sqlite3_aggregate_context(Ctx, 0));
  // Returning without a result gives NULL, as it does when every term was NULL.
  if (!S || S->Count <= 0) return;  // no term: NULL
  if (S->Overflow) return sqlite3_result_error(Ctx, "integer overflow", -1);
  if (S->Approx) return sqlite3_result_double(Ctx, RealSum(S));
  sqlite3_result_int64(Ctx, S->Integer);
}

// TOTAL is always real, even for integer terms; 1 and 2 give 2.0+1.0 = 3.0.
void TotalValue(sqlite3_context* Ctx) {
  sqlite3_result_double(Ctx, RealSum(static_cast<TSum*>(sqlite3_aggregate_context(Ctx, 0))));
}

// ---------------------------------------------------------------------------------------------
// VORENTA_VALUE_KINDS
// ---------------------------------------------------------------------------------------------

void ValueKindsStep(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
  // One long long per group: kind bits in the low bits, the longest text's UTF-16 length above
  // ValueKindsLengthShift.
  auto* Kinds = static_cast<long long*>(sqlite3_aggregate_context(Ctx, sizeof(long long)));
  if (!Kinds) return sqlite3_result_error_nomem(Ctx);
  switch (sqlite3_value_type(Argv[0])) {
    case SQLITE_INTEGER: {
      const sqlite3_int64 V = sqlite3_value_int64(Argv[0]);
      *Kinds |= V < INT32_MIN || V > INT32_MAX ? vkBigInteger : vkInteger;
      break;
    }
    case SQLITE_FLOAT:
      *Kinds |= vkFloat;
      break;
    case SQLITE_TEXT: {
      const auto* Text = reinterpret_cast<const char*>(sqlite3_value_text(Argv[0]));
      const int Bytes = sqlite3_value_bytes(Argv[0]);
      long long Longest = *Kinds >> ValueKindsLengthShift;
      // A text has never more UTF-16 units than bytes: one no longer in bytes than the longest
      // so far is not measured. Measured by the conversion the rows are read with, so invalid
      // bytes count alike.
      if (Bytes > Longest) {
        static String Units;  // one thread runs all database work
        Units.clear();
        AppendUtf8AsString(Units, std::string_view(Text, Bytes));
        Longest = std::max<long long>(Longest, static_cast<long long>(Units.size()));
      }
      *Kinds = (*Kinds & ((1 << ValueKindsLengthShift) - 1)) | vkText |
               (Longest << ValueKindsLengthShift);
      break;
    }
    case SQLITE_BLOB:
      *Kinds |= vkBlob;
      break;
    // NULL adds no kind.
    default:
      break;
  }
}

void ValueKindsFinal(sqlite3_context* Ctx) {
  auto* Kinds = static_cast<long long*>(sqlite3_aggregate_context(Ctx, 0));
  // A group with no rows gives 0 (no kinds, length 0).
  sqlite3_result_int64(Ctx, Kinds ? *Kinds : 0);
}

void UnreadableFunction(sqlite3_context* Ctx, int, sqlite3_value** Argv) {
  // The second argument is a TFieldType's number; the result is StoredKind's value as an integer.
  const auto Kind = static_cast<TFieldType>(sqlite3_value_int(Argv[1]));
  sqlite3_result_int(Ctx, static_cast<int>(StoredKind(Argv[0], Kind)));
}

// ---------------------------------------------------------------------------------------------
// COLLATE RU
// ---------------------------------------------------------------------------------------------

int CompareRussian(void* Collator, int LenA, const void* A, int LenB, const void* B) {
  UErrorCode Status = U_ZERO_ERROR;
  const UCollationResult R =
      ucol_strcollUTF8(static_cast<UCollator*>(Collator), static_cast<const char*>(A), LenA,
                       static_cast<const char*>(B), LenB, &Status);
  // When ICU fails, the bytes decide and a prefix sorts first: "ab" against "abc" has memcmp 0, so
  // LenA-LenB is -1.
  if (U_FAILURE(Status)) {
    const int Bytes = std::memcmp(A, B, std::min(LenA, LenB));
    return Bytes != 0 ? Bytes : LenA - LenB;
  }
  // ICU's result becomes the -1, 0 or 1 that SQLite expects.
  return R == UCOL_LESS ? -1 : R == UCOL_GREATER ? 1 : 0;
}

void CloseCollator(void* Collator) { ucol_close(static_cast<UCollator*>(Collator)); }

void Check(sqlite3* Db, int Rc, const char* What) {
  if (Rc == SQLITE_OK) return;
  throw EDatabaseError(Utf8ToString(std::string("Cannot register ") + What + ": " +
                                    sqlite3_errmsg(Db)));
}

void RegisterFunction(sqlite3* Db, const char* Name, int Args,
                      void (*Fn)(sqlite3_context*, int, sqlite3_value**)) {
  // SQLITE_DETERMINISTIC lets SQLite use these functions in indexes and CHECK constraints and
  // evaluate a constant call once.
  const int Flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  Check(Db, sqlite3_create_function_v2(Db, Name, Args, Flags, nullptr, Fn, nullptr, nullptr,
                                       nullptr),
        Name);
}

}  // namespace

double RoundDecimalHalfEven(double Value, int Digits) { return SimpleRoundToEven(Value, -Digits); }

void RegisterSqlFunctions(sqlite3* Db) {
  // Each argument count is registered on its own; SQLite picks by count, and the shared function
  // reads Argc to tell them apart.
  RegisterFunction(Db, "MID", 2, MidFunction);
  RegisterFunction(Db, "MID", 3, MidFunction);
  RegisterFunction(Db, "LIKE", 2, LikeFunction);
  RegisterFunction(Db, "LIKE", 3, LikeFunction);
  RegisterFunction(Db, "ROUND", 1, RoundFunction);
  RegisterFunction(Db, "ROUND", 2, RoundFunction);
  RegisterFunction(Db, "FDIV", 2, FdivFunction);
  RegisterFunction(Db, "VORENTA_UNREADABLE", 2, UnreadableFunction);
  const struct {
    const char* Name;
    void (*Value)(sqlite3_context*);
  } Sums[] = {{"SUM", SumValue}, {"TOTAL", TotalValue}};
  // Registered as window functions with an inverse, SUM and TOTAL replace the built-in ones both
  // as plain aggregates and under OVER; SumValue serves as both value and final.
  for (const auto& Sum : Sums)
    Check(Db, sqlite3_create_window_function(
                  Db, Sum.Name, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                  SumStep, Sum.Value, Sum.Value, SumInverse, nullptr),
          Sum.Name);
  Check(Db, sqlite3_create_function_v2(Db, "VORENTA_VALUE_KINDS", 1, SQLITE_UTF8, nullptr,
                                       nullptr, ValueKindsStep, ValueKindsFinal, nullptr),
        "VORENTA_VALUE_KINDS");

  UErrorCode Status = U_ZERO_ERROR;
  // The collator is owned by the collation from here on; CloseCollator frees it when SQLite drops
  // the collation.
  UCollator* Collator = ucol_open("ru", &Status);
  if (U_FAILURE(Status)) throw EDatabaseError(u"Cannot open the Russian collation of ICU");
  const int Rc =
      sqlite3_create_collation_v2(Db, "RU", SQLITE_UTF8, Collator, CompareRussian, CloseCollator);
  if (Rc != SQLITE_OK) ucol_close(Collator);  // SQLite calls the destructor only on success
  Check(Db, Rc, "collation RU");
}

}  // namespace SqliteImpl
