// MemTableBenchRows.h - the seeded material-like rows both memory table benchmarks use, and
// the SQLite collation that orders text as the variants do.
#pragma once

#include <malloc.h>
#include <sqlite3.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string_view>
#include <vector>

#include "gridlib/memtable/BlockPoolZk.h"
#include "gridlib/memtable/RecordArenaZk.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

// One seeded row; when CommentNull or ParentNull is set, the paired field is left as an empty
// String or 0 and stands for SQL NULL.
struct TRow {
  int Id;
  String Name;
  bool CommentNull;
  String Comment;
  int Type;
  double Price;
  double Date;
  bool ParentNull;
  int Parent;
};

// The length is 8 + R() % 33, so 8 to 40 characters. Subtracting 1 from the array length drops the
// string's terminating char16_t, so only the listed characters and the space are drawn.
String RandomName(std::mt19937& R) {
  static const char16_t Letters[] = u"абвгдежзиклмнопрстуфхцчшэюяАБВГДЕЖЗИКЛМНОabcdefghijklmnopqrstuvwxyzABCDEFGH ";
  const int Len = 8 + static_cast<int>(R() % 33);
  String S;
  for (int I = 0; I < Len; ++I) S += Letters[R() % (sizeof Letters / sizeof Letters[0] - 1)];
  return S;
}

std::vector<TRow> MakeRows(int N) {
  // The fixed seed gives the same rows for the same N on every call. The IDs are a shuffle of
  // 1..N, so each is unique.
  std::mt19937 R(2025);
  std::vector<int> Ids(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) Ids[static_cast<std::size_t>(I)] = I + 1;
  std::shuffle(Ids.begin(), Ids.end(), R);
  std::vector<TRow> Rows;
  Rows.reserve(static_cast<std::size_t>(N));
  for (int I = 0; I < N; ++I) {
    TRow Row;
    Row.Id = Ids[static_cast<std::size_t>(I)];
    // The I > 0 guard keeps R() % Rows.size() from dividing by zero on the first row. About one
    // name in five repeats an earlier one, which gives sorts equal keys.
    Row.Name = (I > 0 && R() % 5 == 0) ? Rows[R() % Rows.size()].Name : RandomName(R);
    // Roughly three comments in ten are NULL.
    Row.CommentNull = R() % 10 < 3;
    Row.Comment = Row.CommentNull ? String() : RandomName(R);
    Row.Type = 1 + static_cast<int>(R() % 50);
    // Price is whole cents from 0.00 to 999.99; a draw of 12345 gives 123.45.
    Row.Price = static_cast<double>(R() % 100000) / 100.0;
    // Date runs from 44000.000 up to 45999.999 in steps of a thousandth.
    Row.Date = 44000.0 + static_cast<double>(R() % 2000000) / 1000.0;
    // A parent is drawn only from rows already pushed, so every parent is listed before its
    // children. The first row never has one.
    Row.ParentNull = I == 0 || R() % 10 == 0;
    Row.Parent = Row.ParentNull ? 0 : Rows[R() % Rows.size()].Id;
    Rows.push_back(Row);
  }
  return Rows;
}

// L1 and L2 are byte counts and are halved to UTF-16 units. CompareStr is consulted only when
// AnsiCompareStr reports equal, so that texts differing only in what AnsiCompareStr ignores still
// get an order.
int CollateLikeVariants(void*, int L1, const void* S1, int L2, const void* S2) {
  std::u16string_view A(static_cast<const char16_t*>(S1), static_cast<std::size_t>(L1) / 2);
  std::u16string_view B(static_cast<const char16_t*>(S2), static_cast<std::size_t>(L2) / 2);
  const int C = AnsiCompareStr(A, B);
  return C != 0 ? C : CompareStr(A, B);
}

// Wall time; with MEMTABLE_BENCH_CPU set, the thread's CPU time (steadier on a loaded machine).
double Seconds(const std::function<void()>& Body) {
  if (std::getenv("MEMTABLE_BENCH_CPU")) {
    timespec Start{}, End{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Start);
    Body();
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &End);
    return static_cast<double>(End.tv_sec - Start.tv_sec) + static_cast<double>(End.tv_nsec - Start.tv_nsec) * 1e-9;
  }
  const auto Start = std::chrono::steady_clock::now();
  Body();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// V is taken by value, so the caller's vector stays unsorted. An even count returns the upper
// middle value, and V must not be empty.
double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

// Bytes in use: malloc's heap, its mapped blocks and the records' chunks.
std::size_t HeapInUse() {
  const struct mallinfo2 M = mallinfo2();
  return M.uordblks + M.hblkhd + TRecordArenaZk::MappedBytes() + TBlockPoolZk::MappedBytes();
}

[[noreturn]] void Fail(const char* What) {
  std::fprintf(stderr, "results differ: %s\n", What);
  std::exit(1);
}

// --- the SQLite side's common steps --------------------------------------------------------------

void SqlExec(sqlite3* Db, const char* Sql) {
  char* Err = nullptr;
  if (sqlite3_exec(Db, Sql, nullptr, nullptr, &Err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", Err);
    std::exit(1);
  }
}

// Length -1 makes SQLite read Sql up to its terminating null.
sqlite3_stmt* SqlPrepare(sqlite3* Db, const char* Sql) {
  sqlite3_stmt* S = nullptr;
  if (sqlite3_prepare_v2(Db, Sql, -1, &S, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(Db));
    std::exit(1);
  }
  return S;
}

void SqlBindText(sqlite3_stmt* S, int I, const String& Text) {
  // The byte length is size() * 2 for UTF-16. With SQLITE_STATIC, SQLite does not copy the text,
  // so Text must outlive the statement's next step.
  sqlite3_bind_text16(S, I, Text.data(), static_cast<int>(Text.size() * 2), SQLITE_STATIC);
}

// The rows into table T with one prepared INSERT in one transaction.
void SqlInsertRows(sqlite3* Db, const std::vector<TRow>& Rows) {
  // Wrapping the loop in one transaction keeps each INSERT from committing on its own.
  SqlExec(Db, "BEGIN");
  sqlite3_stmt* S = SqlPrepare(Db, "INSERT INTO T VALUES (?, ?, ?, ?, ?, ?, ?)");
  for (const TRow& Row : Rows) {
    sqlite3_bind_int(S, 1, Row.Id);
    SqlBindText(S, 2, Row.Name);
    if (Row.CommentNull) sqlite3_bind_null(S, 3); else SqlBindText(S, 3, Row.Comment);
    sqlite3_bind_int(S, 4, Row.Type);
    sqlite3_bind_double(S, 5, Row.Price);
    sqlite3_bind_double(S, 6, Row.Date);
    if (Row.ParentNull) sqlite3_bind_null(S, 7); else sqlite3_bind_int(S, 7, Row.Parent);
    sqlite3_step(S);
    // Reset lets the same prepared statement run again; the next row's binds overwrite every
    // parameter.
    sqlite3_reset(S);
  }
  sqlite3_finalize(S);
  SqlExec(Db, "COMMIT");
}

}  // namespace
