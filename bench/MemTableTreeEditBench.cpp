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
//   random   append as above, then a row at a random place deleted (SetRecNo, Delete) until none
//            is left, the same places on both sides; this and the next three without SQLite
//   chain    as random, the rows in chains of a hundred, each under the one before
//   cfirst   as random, the rows in reverse order: children before their parents, adopted by
//            each parent as it comes (FullBuildCheck)
//   cchain   the chains in reverse order, adopted as cfirst
//   Each of these is also timed in tree mode at a quarter of the rows: the time a row may grow
//   as a cache holds less of the tree, not with the rows (a quadratic step makes it four times).
//   Before timing, the tree's rows are checked to be every row, each under its parent's.
//   sorted   SortOrder "NM", the rows read through a driver under one parent record (one record
//            on open, the rest by Last); SQLite: one INSERT a row into a table indexed on
//            (PARENT_ID, NM)
//   wide     append and delete as the first with every row but the first under the first: one
//            parent with all the others as its children
//   kept     appends and deletes in tree mode at a tenth of the rows (20,000 at most) with the
//            rows kept through each change against rebuilt after it (TMemoryTreeListZk::KeepRows
//            off): both checked to give the same rows in the same order
//
//   MemTableTreeEditBench [rows] [runs] [case] [nosql]     (nosql: SQLite timed in no case)
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>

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

// Sql 0: not timed.
void Print(const char* Case, const TFigures& F) {
  std::printf("%-7s tree %8.3f s   plain %8.3f s   tree/plain %6.2f", Case, F.Tree, F.Plain, F.Tree / F.Plain);
  if (F.Sql > 0) std::printf("   sqlite %8.3f s   tree/sqlite %6.2f", F.Sql, F.Tree / F.Sql);
  std::printf("\n");
}

// --- append and delete ------------------------------------------------------------------------------

// An order of the rows and a way to delete them.
struct TPattern {
  const char* Append;
  const char* Delete;
  std::function<std::vector<TRow>(int)> MakeRows;  // the rows of the pattern for a count
  bool ChildrenFirst;  // the tree adopts children that came before their parents (FullBuildCheck)
  bool RandomDelete;   // rows deleted at random places, not the last one (always a leaf) each time
  bool Sql = false;    // SQLite timed too
};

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

// The rows at which the deletes happen, one a row left: the same for both sides.
std::vector<int> DeleteRows(std::size_t Count, bool Random) {
  std::vector<int> At;
  std::mt19937 R(7);
  for (std::size_t Left = Count; Left > 0; --Left)
    At.push_back(Random ? 1 + static_cast<int>(R() % Left) : static_cast<int>(Left));
  return At;
}

void DeleteAll(TMemTableZk& T, const std::vector<int>& At) {
  for (int RecNo : At) {
    if (RecNo == T.RecordCount())
      T.Last();
    else
      T.SetRecNo(RecNo);
    T.Delete();
  }
}

// Every record in the tree under the record its parent key names (one there: the rows' IDs are
// unique and make no loop), every other at the top.
void CheckTreeShape(TMemTableZk& T, const std::vector<TRow>& Rows) {
  std::unordered_set<int> Ids;
  for (const TRow& R : Rows) Ids.insert(R.Id);
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  if (Tree->VisibleCount() != static_cast<int>(Rows.size())) Fail("tree rows");
  for (int I = 0; I < Tree->VisibleCount(); ++I) {
    TMemRecViewZk* Node = Tree->GetVisibleNode(I);
    const Variant Ref = Node->Rec()->GetDataValue(2, dvvValueZk);
    const bool Top = Ref.IsNull() || !Ids.count(Ref.AsInteger());
    TMemRecViewZk* Parent = Node->NodeParent();
    if (Top ? Parent->Rec() != nullptr
            : !Parent->Rec() || Parent->Rec()->GetDataValue(0, dvvValueZk).AsInteger() != Ref.AsInteger())
      Fail("tree shape");
  }
}

// Appends then deletes on one table; the append's rows checked against the rows themselves.
void EditSide(bool Tree, const TPattern& P, const std::vector<TRow>& Rows, double& Append, double& Delete) {
  TMemTableZk T(nullptr);
  AddFields(T);
  T.CreateDataSet();
  if (Tree) {
    T.TreeList()->SetFullBuildCheck(P.ChildrenFirst);
    MakeTree(T);
  }
  Append = CpuSeconds([&] { AppendAll(T, Rows); });
  const std::vector<int> Ids = RowIds(T);
  std::int64_t Expected = 0;
  for (const TRow& R : Rows) Expected += R.Id;
  if (Ids.size() != Rows.size() || IdSum(Ids) != Expected) Fail(Tree ? "tree append" : "plain append");
  if (Tree) CheckTreeShape(T, Rows);
  const std::vector<int> At = DeleteRows(Rows.size(), P.RandomDelete);
  Delete = CpuSeconds([&] { DeleteAll(T, At); });
  if (T.RecordsView()->Count() != 0 || T.MemTableData()->RecordsList()->Count() != 0)
    Fail(Tree ? "tree delete" : "plain delete");
}

// The tree's time at a quarter of the rows against all of them: a linear append or delete takes
// four times as long, a quadratic one sixteen.
// A cache holds less of the larger tree: a row may take somewhat longer (as it does in the plain
// table, shown beside), not four times.
void CheckGrowth(const TPattern& P, int N, int Runs, const TFigures& Append, const TFigures& Delete) {
  if (N < 4000) return;
  const std::vector<TRow> Quarter = P.MakeRows(N / 4);
  std::vector<double> QA[2], QD[2];
  for (int Run = 0; Run < Runs; ++Run)
    for (int Tree = 0; Tree < 2; ++Tree) {
      double A = 0, D = 0;
      EditSide(Tree == 1, P, Quarter, A, D);
      QA[Tree].push_back(A);
      QD[Tree].push_back(D);
    }
  const double GrowA = Append.Tree / Median(QA[1]) / 4, GrowD = Delete.Tree / Median(QD[1]) / 4;
  std::printf("%-8s time a row at %d rows against %d: append tree %5.2f plain %5.2f, delete tree %5.2f plain %5.2f\n",
              P.Append, N, N / 4, GrowA, Append.Plain / Median(QA[0]) / 4, GrowD, Delete.Plain / Median(QD[0]) / 4);
  if (GrowA > 2.5 || GrowD > 2.5) Fail("tree time grows faster than the rows");
}

void EditCase(const TPattern& P, int N, int Runs) {
  const std::vector<TRow> Rows = P.MakeRows(N);
  std::vector<double> TA, TD, PA, PD, SA, SD;
  for (int Run = 0; Run < Runs; ++Run) {
    double A = 0, D = 0;
    EditSide(true, P, Rows, A, D);
    TA.push_back(A);
    TD.push_back(D);
    EditSide(false, P, Rows, A, D);
    PA.push_back(A);
    PD.push_back(D);
    if (!P.Sql) continue;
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
  const TFigures Append{Median(TA), Median(PA), P.Sql ? Median(SA) : 0};
  const TFigures Delete{Median(TD), Median(PD), P.Sql ? Median(SD) : 0};
  Print(P.Append, Append);
  Print(P.Delete, Delete);
  CheckGrowth(P, N, Runs, Append, Delete);
}

// The rows with every one but the first under the first.
std::vector<TRow> UnderOneParent(std::vector<TRow> Rows) {
  for (std::size_t I = 1; I < Rows.size(); ++I) {
    Rows[I].ParentNull = false;
    Rows[I].Parent = Rows.front().Id;
  }
  return Rows;
}

// The rows in chains of a hundred, each under the one before.
std::vector<TRow> Chains(std::vector<TRow> Rows) {
  for (std::size_t I = 0; I < Rows.size(); ++I) {
    Rows[I].ParentNull = I % 100 == 0;
    Rows[I].Parent = Rows[I].ParentNull ? 0 : Rows[I - 1].Id;
  }
  return Rows;
}

std::vector<TRow> Reversed(std::vector<TRow> Rows) {
  std::reverse(Rows.begin(), Rows.end());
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
  const bool NoSql = Argc > 4 && std::string(Argv[4]) == "nosql";
  auto Wanted = [&](const char* Case) { return Only.empty() || Only == Case; };
  std::printf("rows %d, runs %d (median, CPU seconds)\n", N, Runs);
  const std::vector<TRow> Rows = MakeRows(N);
  // Random parents listed first (MakeRows), in chains, children before parents, all under one.
  const auto Forest = [](int Count) { return MakeRows(Count); };
  const auto Chained = [](int Count) { return Chains(MakeRows(Count)); };
  const TPattern Patterns[] = {
      {"append", "delete", Forest, false, false, true},
      {"random+", "random-", Forest, false, true},
      {"chain+", "chain-", Chained, false, true},
      {"cfirst+", "cfirst-", [](int Count) { return Reversed(MakeRows(Count)); }, true, true},
      {"cchain+", "cchain-", [&](int Count) { return Reversed(Chained(Count)); }, true, true},
      {"wide+", "wide-", [](int Count) { return UnderOneParent(MakeRows(Count)); }, false, false, true},
  };
  for (const TPattern& P : Patterns) {
    const std::string Name(P.Append, std::strlen(P.Append) - (P.Append[std::strlen(P.Append) - 1] == '+'));
    TPattern Timed = P;
    Timed.Sql = P.Sql && !NoSql;
    if (Wanted(Name.c_str()) || (Name == "append" && Wanted("delete"))) EditCase(Timed, N, Runs);
  }
  if (Wanted("sorted")) SortedCase(Rows, Runs);
  if (Wanted("kept")) KeptCase(Rows);
  return 0;
}
