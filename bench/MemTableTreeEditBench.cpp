// MemTableTreeEditBench - a tree-mode memory table changed one record at a time, against a plain
// table doing the same work and against SQLite doing it on a table with a parent column and an
// index, on the seeded rows of MemTableBenchRows.h (their PARENT_ID makes a forest, parents
// listed first). Timed in the process's CPU seconds (one thread; a shared machine's load does
// not enter the figures); each side's result is checked before its time is shown.
//
//   append   every row appended (Append, its fields set, Post), every node expanded; SQLite: one
//            INSERT a row into a table indexed on PARENT_ID
//   delete   the last row deleted (Last, Delete) until none is left; SQLite: one DELETE by ID a
//            row, the last inserted first
//   sorted   SortOrder "NM", the rows read through a driver under one parent record (one record
//            on open, the rest by Last); SQLite: one INSERT a row into a table indexed on
//            (PARENT_ID, NM)
//   wide     append and delete as above with every row but the first under the first: one parent
//            with all the others as its children
//   kept     appends and deletes in tree mode at a tenth of the rows (20,000 at most) with the
//            rows kept through each change against rebuilt after it (TMemoryTreeListZk::KeepRows
//            off): both checked to give the same rows in the same order
//
//   MemTableTreeEditBench [rows] [runs] [case]
#include <sqlite3.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "bench/MemTableBenchRows.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"

namespace {

double CpuSeconds(const std::function<void()>& Body) {
  auto Now = [] {
    timespec T{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &T);
    return static_cast<double>(T.tv_sec) + static_cast<double>(T.tv_nsec) * 1e-9;
  };
  const double Start = Now();
  Body();
  return Now() - Start;
}

void AddFields(TDataSet& D) {
  D.FieldDefs()->Add(u"ID", ftInteger);
  D.FieldDefs()->Add(u"NM", ftWideString, 40);
  D.FieldDefs()->Add(u"PARENT_ID", ftInteger);
}

void MakeTree(TMemTableZk& T) {
  T.TreeList()->SetKeyFieldName(u"ID");
  T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
  T.TreeList()->SetDefaultNodeExpanded(true);
  T.TreeList()->SetActive(true);
}

TMemoryRecordZk* RowRecord(TMemTableZk& T, int Row) {
  return T.RecordsView()->ViewItems(Row);
}

// The IDs of the rows in row order.
std::vector<int> RowIds(TMemTableZk& T) {
  std::vector<int> Ids;
  const int N = T.RecordsView()->Count();
  for (int I = 0; I < N; ++I) Ids.push_back(RowRecord(T, I)->GetDataValue(0, dvvValueZk).AsInteger());
  return Ids;
}

std::int64_t IdSum(const std::vector<int>& Ids) {
  std::int64_t Sum = 0;
  for (int Id : Ids) Sum += Id;
  return Sum;
}

struct TSql {
  sqlite3* Db = nullptr;
  TSql() {
    sqlite3_open(":memory:", &Db);
    SqlExec(Db, "PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                "PRAGMA temp_store=MEMORY;");
    sqlite3_create_collation_v2(Db, "VARIANT", SQLITE_UTF16LE, nullptr, CollateLikeVariants, nullptr);
  }
  ~TSql() { sqlite3_close(Db); }
  TSql(const TSql&) = delete;
  TSql& operator=(const TSql&) = delete;
  std::int64_t Scalar(const char* Query) {
    sqlite3_stmt* S = SqlPrepare(Db, Query);
    sqlite3_step(S);
    const std::int64_t Value = sqlite3_column_int64(S, 0);
    sqlite3_finalize(S);
    return Value;
  }
  // One prepared INSERT a row.
  void InsertEach(const std::vector<TRow>& Rows, bool OneParent) {
    sqlite3_stmt* S = SqlPrepare(Db, "INSERT INTO T VALUES (?, ?, ?)");
    for (const TRow& R : Rows) {
      sqlite3_bind_int(S, 1, R.Id);
      SqlBindText(S, 2, R.Name);
      if (OneParent && &R != &Rows.front())
        sqlite3_bind_int(S, 3, Rows.front().Id);
      else if (OneParent || R.ParentNull)
        sqlite3_bind_null(S, 3);
      else
        sqlite3_bind_int(S, 3, R.Parent);
      sqlite3_step(S);
      sqlite3_reset(S);
    }
    sqlite3_finalize(S);
  }
};

struct TFigures {
  double Tree, Plain, Sql;
};

void Print(const char* Case, const TFigures& F) {
  std::printf("%-7s tree %8.3f s   plain %8.3f s   sqlite %8.3f s   tree/plain %6.2f   tree/sqlite %6.2f\n",
              Case, F.Tree, F.Plain, F.Sql, F.Tree / F.Plain, F.Tree / F.Sql);
}

// --- append and delete ------------------------------------------------------------------------------

void AppendAll(TMemTableZk& T, const std::vector<TRow>& Rows) {
  TField* Id = T.FieldByName(u"ID");
  TField* Nm = T.FieldByName(u"NM");
  TField* Parent = T.FieldByName(u"PARENT_ID");
  for (const TRow& R : Rows) {
    T.Append();
    Id->SetAsInteger(R.Id);
    Nm->SetAsString(R.Name);
    if (R.ParentNull)
      Parent->Clear();
    else
      Parent->SetAsInteger(R.Parent);
    T.Post();
  }
}

void DeleteAll(TMemTableZk& T) {
  while (!T.IsEmpty()) {
    T.Last();
    T.Delete();
  }
}

// Appends then deletes on one table; the append's rows checked against the rows themselves.
void EditSide(bool Tree, const std::vector<TRow>& Rows, double& Append, double& Delete) {
  TMemTableZk T(nullptr);
  AddFields(T);
  T.CreateDataSet();
  if (Tree) MakeTree(T);
  Append = CpuSeconds([&] { AppendAll(T, Rows); });
  const std::vector<int> Ids = RowIds(T);
  std::int64_t Expected = 0;
  for (const TRow& R : Rows) Expected += R.Id;
  if (Ids.size() != Rows.size() || IdSum(Ids) != Expected) Fail(Tree ? "tree append" : "plain append");
  Delete = CpuSeconds([&] { DeleteAll(T); });
  if (T.RecordsView()->Count() != 0 || T.MemTableData()->RecordsList()->Count() != 0)
    Fail(Tree ? "tree delete" : "plain delete");
}

void EditCase(const std::vector<TRow>& Rows, int Runs, const char* AppendName, const char* DeleteName) {
  std::vector<double> TA, TD, PA, PD, SA, SD;
  for (int Run = 0; Run < Runs; ++Run) {
    double A = 0, D = 0;
    EditSide(true, Rows, A, D);
    TA.push_back(A);
    TD.push_back(D);
    EditSide(false, Rows, A, D);
    PA.push_back(A);
    PD.push_back(D);
    TSql S;
    SqlExec(S.Db, "CREATE TABLE T (ID INTEGER PRIMARY KEY, NM TEXT, PARENT_ID INTEGER);"
                  "CREATE INDEX T_PARENT ON T (PARENT_ID)");
    SA.push_back(CpuSeconds([&] { S.InsertEach(Rows, false); }));
    if (S.Scalar("SELECT COUNT(*) FROM T") != static_cast<std::int64_t>(Rows.size())) Fail("sqlite append");
    SD.push_back(CpuSeconds([&] {
      sqlite3_stmt* Del = SqlPrepare(S.Db, "DELETE FROM T WHERE ID = ?");
      for (auto It = Rows.rbegin(); It != Rows.rend(); ++It) {
        sqlite3_bind_int(Del, 1, It->Id);
        sqlite3_step(Del);
        sqlite3_reset(Del);
      }
      sqlite3_finalize(Del);
    }));
    if (S.Scalar("SELECT COUNT(*) FROM T") != 0) Fail("sqlite delete");
  }
  Print(AppendName, {Median(TA), Median(PA), Median(SA)});
  Print(DeleteName, {Median(TD), Median(PD), Median(SD)});
}

// The rows with every one but the first under the first.
std::vector<TRow> UnderOneParent(std::vector<TRow> Rows) {
  for (std::size_t I = 1; I < Rows.size(); ++I) {
    Rows[I].ParentNull = false;
    Rows[I].Parent = Rows.front().Id;
  }
  return Rows;
}

// --- a sorted read under one parent --------------------------------------------------------------

// The first row is the parent of all the others.
std::unique_ptr<TArrayDataSet> OneParentSource(const std::vector<TRow>& Rows) {
  auto P = std::make_unique<TArrayDataSet>(nullptr);
  AddFields(*P);
  for (const TRow& R : Rows)
    P->AddRow({R.Id, R.Name, &R == &Rows.front() ? Variant::MakeNull() : Variant(Rows.front().Id)});
  P->Open();
  return P;
}

// Reads the source through a driver in the view's order; checks the rows are in that order
// (under the parent in tree mode) and are all there.
double SortedRead(bool Tree, TArrayDataSet* Source, std::int64_t Expected) {
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(Source);
  TMemTableZk T(nullptr);
  T.SetDataDriver(&Driver);
  if (Tree) MakeTree(T);
  T.SetSortOrder(u"NM");
  const double Time = CpuSeconds([&] {
    T.Open();
    T.Last();
  });
  const std::vector<int> Ids = RowIds(T);
  if (Ids.size() != static_cast<std::size_t>(Source->RecordCount()) || IdSum(Ids) != Expected)
    Fail(Tree ? "tree sorted read" : "plain sorted read");
  const TOrderByList& Order = T.RecordsView()->OrderByList();
  const int First = Tree ? 1 : 0;  // the parent's row comes first in tree mode
  for (int I = First + 1; I < static_cast<int>(Ids.size()); ++I)
    if (CompareRecordsByOrder(RowRecord(T, I - 1), RowRecord(T, I), Order) > 0)
      Fail(Tree ? "tree sorted order" : "plain sorted order");
  return Time;
}

void SortedCase(const std::vector<TRow>& Rows, int Runs) {
  const std::unique_ptr<TArrayDataSet> Source = OneParentSource(Rows);
  std::int64_t Expected = 0;
  for (const TRow& R : Rows) Expected += R.Id;
  std::vector<double> Tr, Pl, Sq;
  for (int Run = 0; Run < Runs; ++Run) {
    Tr.push_back(SortedRead(true, Source.get(), Expected));
    Pl.push_back(SortedRead(false, Source.get(), Expected));
    TSql S;
    SqlExec(S.Db, "CREATE TABLE T (ID INTEGER, NM TEXT COLLATE VARIANT, PARENT_ID INTEGER);"
                  "CREATE INDEX T_PARENT_NM ON T (PARENT_ID, NM)");
    Sq.push_back(CpuSeconds([&] { S.InsertEach(Rows, true); }));
    if (S.Scalar("SELECT COUNT(*) FROM T WHERE PARENT_ID IS NOT NULL") != static_cast<std::int64_t>(Rows.size()) - 1)
      Fail("sqlite sorted insert");
  }
  Print("sorted", {Median(Tr), Median(Pl), Median(Sq)});
}

// --- the kept rows against rows rebuilt -------------------------------------------------------------

void KeptCase(const std::vector<TRow>& AllRows) {
  const std::vector<TRow> Rows(AllRows.begin(),
                               AllRows.begin() + std::clamp<std::ptrdiff_t>(AllRows.size() / 10, 1, 20000));
  double Times[2][2] = {};
  std::vector<int> Order[2], Left[2];
  for (int Keep = 0; Keep < 2; ++Keep) {
    TMemoryTreeListZk::KeepRows = Keep == 1;
    TMemTableZk T(nullptr);
    AddFields(T);
    T.CreateDataSet();
    MakeTree(T);
    Times[Keep][0] = CpuSeconds([&] { AppendAll(T, Rows); });
    Order[Keep] = RowIds(T);
    Times[Keep][1] = CpuSeconds([&] {
      for (std::size_t I = 0; I < Rows.size() / 2; ++I) {
        T.Last();
        T.Delete();
      }
    });
    Left[Keep] = RowIds(T);
  }
  TMemoryTreeListZk::KeepRows = true;
  if (Order[0] != Order[1] || Left[0] != Left[1]) Fail("rows kept against rebuilt");
  std::printf("kept    %zu rows: append kept %8.3f s rebuilt %8.3f s   half deleted kept %8.3f s rebuilt %8.3f s\n",
              Rows.size(), Times[1][0], Times[0][0], Times[1][1], Times[0][1]);
}

}  // namespace

int main(int Argc, char** Argv) {
  const int N = Argc > 1 ? std::atoi(Argv[1]) : 1000000;
  const int Runs = Argc > 2 ? std::atoi(Argv[2]) : 3;
  const std::string Only = Argc > 3 ? Argv[3] : "";
  auto Wanted = [&](const char* Case) { return Only.empty() || Only == Case; };
  std::printf("rows %d, runs %d (median, CPU seconds)\n", N, Runs);
  const std::vector<TRow> Rows = MakeRows(N);
  if (Wanted("append") || Wanted("delete")) EditCase(Rows, Runs, "append", "delete");
  if (Wanted("wide")) EditCase(UnderOneParent(Rows), Runs, "wide+", "wide-");
  if (Wanted("sorted")) SortedCase(Rows, Runs);
  if (Wanted("kept")) KeptCase(Rows);
  return 0;
}
