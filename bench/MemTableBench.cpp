// MemTableBench - the memory table as a dataset against SQLite's in-memory database, in one
// program and one run, on the seeded material-like rows of MemTableBenchRows.h (1,000,000 by
// default). Text orders alike on both sides (a collation calling the variants' comparison),
// SQLite's LIKE is case-sensitive like the table's filter, statements are prepared, each case
// runs 5 times (median reported) and each pair's results are checked equal before timing.
//
//   sort      SortOrder "NM", then "LKM_TP_ID, NM DESC", reading every row, against ORDER BY
//             stepping all rows
//   calcsort  (no SQLite counterpart) SortOrder on a calculated copy of PRICE1 against the same
//             order on the stored PRICE1: the calculated order's cost over the stored one's
//   filter    Filter "LKM_TP_ID = 2 and NM LIKE 'К%'", then NM = one of the names: count and
//             read every row, against the same WHERE
//   locate    10,000 Locate('ID', v, []) with an index from IndexDefs, against indexed SELECTs;
//             100 prefix locates (partial key, case-insensitive), against a registered prefix
//             function
//   groups    SUM(PRICE1) and COUNT(*) of each of 50 groups: a detail on its own side under a
//             master of the group keys, two aggregate fields, the master scrolled through every
//             group; against GROUP BY without and with an index
//   open      open from a driver over a TArrayDataSet of the rows, against inserting them in
//             one transaction
//   file      (no SQLite counterpart) a 100,000-row database file opened by TADOQuery alone and
//             through the driver, every row read
//   memory    bytes per record: the open table, then with an index and a sorted view, against
//             sqlite3_memory_used per row without and with indexes
//
//   tree      (no SQLite counterpart) tree mode switched on over a forest of the given rows, its
//             parents listed after their children, against the same forest listed parents
//             first; with the record-by-record build of a tenth of the rows (20,000 at most)
//             beside it; then FullExpand with an OnTreeNodeExpanding handler against FullExpand
//             without one. Timed in the process's CPU seconds: one thread, and a shared
//             machine's load does not enter the figures
//   treeread  (no SQLite counterpart) the same forests read through a driver into a table
//             already in tree mode, as a table opens by default: one record on open, the rest
//             by Last; children first against parents first, CPU seconds, both checked to
//             give the same tree
//
//   changes   (no SQLite counterpart) 20,000 edits posted, 20,000 inserts posted and 20,000
//             deletes on a table of a tenth of the rows (100,000 at most) that a grid's window
//             of 20 rows shows, with a second table over the same records shown likewise: every
//             stored change is told to both. CPU seconds
//
//   MemTableBench [rows] [runs] [case]   (one case alone, for profiling)
#include <sqlite3.h>
#include <unistd.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/MemTableBenchRows.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MTIndexZk.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/db/IndexDefs.h"
#include "platform/sqlite/ADODB.h"

namespace {

const char16_t* const FieldList = u"ID, NM, COMMENT, LKM_TP_ID, PRICE1, DT_EDIT, PARENT_ID";

void AddFieldDefs(TDataSet& Data) {
  Data.FieldDefs()->Add(u"ID", ftInteger);
  Data.FieldDefs()->Add(u"NM", ftWideString, 40);
  Data.FieldDefs()->Add(u"COMMENT", ftWideString, 40);
  Data.FieldDefs()->Add(u"LKM_TP_ID", ftInteger);
  Data.FieldDefs()->Add(u"PRICE1", ftFloat);
  Data.FieldDefs()->Add(u"DT_EDIT", ftDateTime);
  Data.FieldDefs()->Add(u"PARENT_ID", ftInteger);
}

std::unique_ptr<TArrayDataSet> MakeProvider(const std::vector<TRow>& Rows) {
  auto P = std::make_unique<TArrayDataSet>(nullptr);
  AddFieldDefs(*P);
  for (const TRow& R : Rows)
    P->AddRow({R.Id, R.Name, R.CommentNull ? Variant::MakeNull() : Variant(R.Comment), R.Type, R.Price,
               Variant::FromDateTime(R.Date), R.ParentNull ? Variant::MakeNull() : Variant(R.Parent)});
  return P;
}

// A memory table filled by a dataset driver from the provider (every record on open).
struct TMemSide {
  TDataSetDriverZk Driver{nullptr};
  TMemTableZk Table{nullptr};
  explicit TMemSide(TDataSet* Provider, const char16_t* IndexField = nullptr) {
    Driver.SetProviderDataSet(Provider);
    Table.SetDataDriver(&Driver);
    Table.SetFetchAllOnOpen(true);
    if (IndexField) Table.IndexDefs()->Add(String(u"BY_") + IndexField, IndexField, {});
  }
  // Every row's values of the named fields, in table order, as text.
  std::vector<String> Read(std::initializer_list<const char16_t*> Names, int Every = 1) {
    std::vector<TField*> Fields;
    for (const char16_t* N : Names) Fields.push_back(Table.FieldByName(N));
    std::vector<String> Out;
    Table.DisableControls();
    int I = 0;
    for (Table.First(); !Table.Eof(); Table.Next(), ++I) {
      String Line;
      for (TField* F : Fields) Line += F->AsString() + u'|';
      if (I % Every == 0) Out.push_back(Line);
    }
    Table.EnableControls();
    return Out;
  }
};

void Prefix(sqlite3_context* Ctx, int, sqlite3_value** Args) {
  const auto* T = static_cast<const char16_t*>(sqlite3_value_text16(Args[0]));
  const auto* P = static_cast<const char16_t*>(sqlite3_value_text16(Args[1]));
  if (!T || !P) return sqlite3_result_int(Ctx, 0);
  const std::u16string_view Text(T, static_cast<std::size_t>(sqlite3_value_bytes16(Args[0])) / 2);
  const std::u16string_view Key(P, static_cast<std::size_t>(sqlite3_value_bytes16(Args[1])) / 2);
  sqlite3_result_int(Ctx, AnsiCompareText(Text.substr(0, Key.size()), Key) == 0);
}

struct TSqlSide {
  sqlite3* Db = nullptr;
  TSqlSide() {
    sqlite3_open(":memory:", &Db);
    Exec("PRAGMA encoding='UTF-16le'; PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
         "PRAGMA temp_store=MEMORY; PRAGMA case_sensitive_like=ON;");
    sqlite3_create_collation_v2(Db, "VARIANT", SQLITE_UTF16LE, nullptr, CollateLikeVariants, nullptr);
    sqlite3_create_function_v2(Db, "ci_prefix", 2, SQLITE_UTF16LE | SQLITE_DETERMINISTIC, nullptr, Prefix,
                               nullptr, nullptr, nullptr);
    Exec("CREATE TABLE T (ID INTEGER, NM TEXT COLLATE VARIANT, COMMENT TEXT, LKM_TP_ID INTEGER,"
         " PRICE1 REAL, DT_EDIT REAL, PARENT_ID INTEGER)");
  }
  ~TSqlSide() { sqlite3_close(Db); }
  TSqlSide(const TSqlSide&) = delete;
  TSqlSide& operator=(const TSqlSide&) = delete;
  void Exec(const char* Sql) { SqlExec(Db, Sql); }
  sqlite3_stmt* Prepare(const std::string& Sql) { return SqlPrepare(Db, Sql.c_str()); }
  static void BindText(sqlite3_stmt* S, int I, const String& Text) { SqlBindText(S, I, Text); }
  void Insert(const std::vector<TRow>& Rows) { SqlInsertRows(Db, Rows); }
  // Every row of a query as text, the columns as the table shows them.
  std::vector<String> Read(const std::string& Sql, int Every = 1) {
    std::vector<String> Out;
    sqlite3_stmt* S = Prepare(Sql);
    const int Columns = sqlite3_column_count(S);
    for (int I = 0; sqlite3_step(S) == SQLITE_ROW; ++I) {
      String Line;
      for (int C = 0; C < Columns; ++C) {
        if (sqlite3_column_type(S, C) == SQLITE_INTEGER)
          Line += IntToStr(sqlite3_column_int(S, C));
        else if (const auto* P = static_cast<const char16_t*>(sqlite3_column_text16(S, C)))
          Line += String(P, static_cast<std::size_t>(sqlite3_column_bytes16(S, C)) / 2);
        Line += u'|';
      }
      if (I % Every == 0) Out.push_back(Line);
    }
    sqlite3_finalize(S);
    return Out;
  }
};

struct TCaseTimes {
  std::vector<double> Mem, Sql, Sql2;
};

void Report(const char* Case, const TCaseTimes& T, const char* SqlNote = "") {
  const double Mem = Median(T.Mem), Sql = Median(T.Sql);
  std::printf("%-10s memtable %8.3f s   sqlite%s %8.3f s   ratio (sqlite / memtable) %6.2f\n", Case, Mem,
              SqlNote, Sql, Sql / Mem);
  if (!T.Sql2.empty()) {
    const double Sql2 = Median(T.Sql2);
    std::printf("%-10s %21s   sqlite (indexed) %8.3f s   ratio %6.2f\n", "", "", Sql2, Sql2 / Mem);
  }
}

// --- the cases ---------------------------------------------------------------------------------

void SortCase(TMemSide& M, TSqlSide& S, int Runs, int N) {
  struct {
    const char16_t* Order;
    std::string Sql;
    std::initializer_list<const char16_t*> Fields;
    const char* Name;
  } Cases[] = {{u"NM", "SELECT NM FROM T ORDER BY NM", {u"NM"}, "sort NM"},
               {u"LKM_TP_ID, NM DESC", "SELECT LKM_TP_ID, NM FROM T ORDER BY LKM_TP_ID, NM DESC",
                {u"LKM_TP_ID", u"NM"}, "sort 2"}};
  for (auto& C : Cases) {
    M.Table.SetSortOrder(C.Order);
    const int Every = std::max(1, N / 1000);
    if (M.Read(C.Fields, Every) != S.Read(C.Sql, Every)) Fail(C.Name);
    TCaseTimes T;
    for (int Run = 0; Run < Runs; ++Run) {
      M.Table.SetSortOrder(String());
      T.Mem.push_back(Seconds([&] {
        M.Table.SetSortOrder(C.Order);
        M.Read(C.Fields, N);
      }));
      T.Sql.push_back(Seconds([&] { S.Read(C.Sql, N); }));
    }
    Report(C.Name, T);
  }
  M.Table.SetSortOrder(String());
}

// The same table with persistent fields and a calculated field holding PRICE1's value.
void CalcSortCase(TDataSet* Provider, int Runs) {
  TMemSide M(Provider);
  M.Table.Open();
  M.Table.Close();
  for (int I = 0; I < M.Table.FieldDefs()->Count(); ++I) M.Table.FieldDefs()->Items(I)->CreateField(&M.Table);
  auto* Calc = new TFloatField(&M.Table);
  Calc->SetFieldName(u"PRICE_C");
  Calc->SetFieldKind(fkCalculated);
  Calc->SetDataSet(&M.Table);
  TField* Price = M.Table.FieldByName(u"PRICE1");
  M.Table.SetOnCalcFields([&](TDataSet*) {
    if (!Price->IsNull()) Calc->SetAsFloat(Price->AsFloat());
  });
  M.Table.Open();
  M.Table.SetSortOrder(u"PRICE_C");
  const std::vector<String> ByCalc = M.Read({u"PRICE1"}, 997);
  M.Table.SetSortOrder(u"PRICE1");
  if (M.Read({u"PRICE1"}, 997) != ByCalc) Fail("calculated order");
  std::vector<double> Stored, Calculated;
  for (int Run = 0; Run < Runs; ++Run) {
    for (const char16_t* Order : {u"PRICE1", u"PRICE_C"}) {
      M.Table.SetSortOrder(String());
      const double T = Seconds([&] { M.Table.SetSortOrder(Order); });
      (Order[5] == u'_' ? Calculated : Stored).push_back(T);
    }
  }
  std::printf("calcsort  stored %8.3f s   calculated %8.3f s   ratio (calculated / stored) %6.2f\n", Median(Stored),
              Median(Calculated), Median(Calculated) / Median(Stored));
  M.Table.SetSortOrder(String());
}

void FilterCase(TMemSide& M, TSqlSide& S, int Runs, const char* Name, const String& Filter, const std::string& Where) {
  const std::string Sql = "SELECT ID, NM FROM T WHERE " + Where;
  M.Table.SetFilter(Filter);
  M.Table.SetFilteredValue(true);
  std::vector<String> Mine = M.Read({u"ID", u"NM"});
  if (Mine != S.Read(Sql) || static_cast<std::size_t>(M.Table.RecordCount()) != Mine.size()) Fail("filter");
  TCaseTimes T;
  for (int Run = 0; Run < Runs; ++Run) {
    M.Table.SetFilteredValue(false);
    T.Mem.push_back(Seconds([&] {
      M.Table.SetFilteredValue(true);
      if (M.Table.RecordCount() < 0) Fail("count");
      M.Read({u"ID", u"NM"});
    }));
    T.Sql.push_back(Seconds([&] { S.Read(Sql); }));
  }
  M.Table.SetFilteredValue(false);
  std::printf("%s: %zu rows\n", Name, Mine.size());
  Report(Name, T);
}

void LocateCase(TMemSide& M, TSqlSide& S, const std::vector<TRow>& Rows, int Runs) {
  S.Exec("CREATE INDEX T_ID ON T (ID)");
  const std::vector<int> Ids = [&] {
    std::mt19937 R(13);
    std::vector<int> V;
    for (int I = 0; I < 10000; ++I) V.push_back(Rows[R() % Rows.size()].Id);
    return V;
  }();
  TField* Price = M.Table.FieldByName(u"PRICE1");
  double MemSum = 0, SqlSum = 0;
  auto MemRun = [&] {
    for (int Id : Ids)
      if (M.Table.Locate(u"ID", Id, {})) MemSum += Price->AsFloat();
  };
  sqlite3_stmt* Q = S.Prepare("SELECT PRICE1 FROM T WHERE ID = ?");
  auto SqlRun = [&] {
    for (int Id : Ids) {
      sqlite3_bind_int(Q, 1, Id);
      if (sqlite3_step(Q) == SQLITE_ROW) SqlSum += sqlite3_column_double(Q, 0);
      sqlite3_reset(Q);
    }
  };
  MemRun();
  SqlRun();
  if (MemSum != SqlSum) Fail("locate");
  TCaseTimes T;
  for (int Run = 0; Run < Runs; ++Run) {
    T.Mem.push_back(Seconds(MemRun));
    T.Sql.push_back(Seconds(SqlRun));
  }
  sqlite3_finalize(Q);
  Report("locate", T);

  // Prefix locates: the first row in table order whose name starts with the prefix, any case.
  std::vector<String> Prefixes;
  std::mt19937 R(17);
  for (int I = 0; I < 100; ++I) Prefixes.push_back(AnsiLowerCase(Rows[R() % Rows.size()].Name.substr(0, 3)));
  TField* Id = M.Table.FieldByName(u"ID");
  std::vector<int> MemIds, SqlIds;
  auto MemPrefix = [&] {
    MemIds.clear();
    for (const String& P : Prefixes)
      MemIds.push_back(M.Table.Locate(u"NM", P, {loPartialKey, loCaseInsensitive}) ? Id->AsInteger() : 0);
  };
  sqlite3_stmt* P = S.Prepare("SELECT ID FROM T WHERE ci_prefix(NM, ?) ORDER BY rowid LIMIT 1");
  auto SqlPrefix = [&] {
    SqlIds.clear();
    for (const String& Key : Prefixes) {
      TSqlSide::BindText(P, 1, Key);
      SqlIds.push_back(sqlite3_step(P) == SQLITE_ROW ? sqlite3_column_int(P, 0) : 0);
      sqlite3_reset(P);
    }
  };
  MemPrefix();
  SqlPrefix();
  if (MemIds != SqlIds) Fail("prefix locate");
  TCaseTimes TP;
  for (int Run = 0; Run < Runs; ++Run) {
    TP.Mem.push_back(Seconds(MemPrefix));
    TP.Sql.push_back(Seconds(SqlPrefix));
  }
  sqlite3_finalize(P);
  Report("prefix", TP);
  S.Exec("DROP INDEX T_ID");
}

void GroupCase(TArrayDataSet* Provider, TSqlSide& S, int Runs) {
  TArrayDataSet Master(nullptr);
  Master.FieldDefs()->Add(u"LKM_TP_ID", ftInteger);
  for (int G = 1; G <= 50; ++G) Master.AddRow({G});
  Master.Open();
  TDataSource Source(nullptr);
  Source.SetDataSet(&Master);
  TMemSide M(Provider, u"LKM_TP_ID");
  auto* Sum = new TAggregateField(&M.Table);
  Sum->SetFieldName(u"TOTAL");
  Sum->SetExpression(u"SUM(PRICE1)");
  Sum->SetActive(true);
  Sum->SetDataSet(&M.Table);
  auto* Count = new TAggregateField(&M.Table);
  Count->SetFieldName(u"ROWS");
  Count->SetExpression(u"COUNT(*)");
  Count->SetActive(true);
  Count->SetDataSet(&M.Table);
  M.Table.SetAggregatesActive(true);
  M.Table.Open();
  M.Table.SetMasterSource(&Source);
  M.Table.SetMasterFields(u"LKM_TP_ID");
  M.Table.SetDetailFields(u"LKM_TP_ID");
  std::vector<std::pair<double, int>> Mine, Theirs;
  auto MemRun = [&] {
    Mine.clear();
    for (Master.First(); !Master.Eof(); Master.Next())
      Mine.push_back({Sum->AsVariant().AsDouble(), Count->AsVariant().AsInteger()});
  };
  auto SqlRun = [&] {
    Theirs.clear();
    sqlite3_stmt* Q = S.Prepare("SELECT SUM(PRICE1), COUNT(*) FROM T GROUP BY LKM_TP_ID ORDER BY LKM_TP_ID");
    while (sqlite3_step(Q) == SQLITE_ROW) Theirs.push_back({sqlite3_column_double(Q, 0), sqlite3_column_int(Q, 1)});
    sqlite3_finalize(Q);
  };
  MemRun();
  SqlRun();
  if (Mine.size() != Theirs.size()) Fail("groups");
  for (std::size_t I = 0; I < Mine.size(); ++I)
    if (Mine[I].second != Theirs[I].second || std::fabs(Mine[I].first - Theirs[I].first) > 1e-6 * Theirs[I].first)
      Fail("group sums");
  TCaseTimes T;
  for (int Run = 0; Run < Runs; ++Run) {
    T.Mem.push_back(Seconds(MemRun));
    T.Sql.push_back(Seconds(SqlRun));
  }
  S.Exec("CREATE INDEX T_TP ON T (LKM_TP_ID)");
  for (int Run = 0; Run < Runs; ++Run) T.Sql2.push_back(Seconds(SqlRun));
  S.Exec("DROP INDEX T_TP");
  Report("groups", T);
}

void OpenCase(TArrayDataSet* Provider, const std::vector<TRow>& Rows, int Runs) {
  TCaseTimes T;
  for (int Run = 0; Run < Runs; ++Run) {
    TMemSide M(Provider);
    T.Mem.push_back(Seconds([&] { M.Table.Open(); }));
    if (M.Table.RecordCount() != static_cast<int>(Rows.size())) Fail("open");
    TSqlSide S;
    T.Sql.push_back(Seconds([&] { S.Insert(Rows); }));
  }
  Report("open", T);
}

// A database file of the first 100,000 rows, opened by the query alone and through the driver.
void FileCase(const std::vector<TRow>& Rows, int Runs) {
  const std::vector<TRow> Part(Rows.begin(), Rows.begin() + std::min<std::size_t>(Rows.size(), 100000));
  const std::string Path = (std::filesystem::temp_directory_path() /
                            ("vorenta_memtable_bench_" + std::to_string(getpid()) + ".data")).string();
  {
    TSqlSide S;
    S.Insert(Part);
    sqlite3* File = nullptr;
    sqlite3_open(Path.c_str(), &File);
    sqlite3_backup* B = sqlite3_backup_init(File, "main", S.Db, "main");
    sqlite3_backup_step(B, -1);
    sqlite3_backup_finish(B);
    sqlite3_close(File);
  }
  TADOConnection Conn(nullptr);
  Conn.SetConnectionString(Utf8ToString("Data Source=" + Path));
  Conn.Open();
  std::vector<double> Query, Driver;
  for (int Run = 0; Run < Runs; ++Run) {
    TADOQuery Q(nullptr);
    Q.SetConnection(&Conn);
    Q.SQL()->SetText(String(u"SELECT ") + FieldList + u" FROM T");
    Query.push_back(Seconds([&] {
      Q.Open();
      int Count = 0;
      for (; !Q.Eof(); Q.Next()) ++Count;
      if (Count != static_cast<int>(Part.size())) Fail("file rows");
    }));
    Q.Close();
    TMemSide M(&Q);
    Driver.push_back(Seconds([&] { M.Table.Open(); }));
    if (M.Table.RecordCount() != static_cast<int>(Part.size())) Fail("file rows through the driver");
  }
  std::printf("file      %zu rows: TADOQuery alone %8.3f s, through the driver %8.3f s\n", Part.size(),
              Median(Query), Median(Driver));
  std::filesystem::remove(Path);
}

void MemoryCase(TArrayDataSet* Provider, const std::vector<TRow>& Rows) {
  const double N = static_cast<double>(Rows.size());
  const std::size_t Before = HeapInUse();
  TMemSide M(Provider);
  M.Table.Open();
  const std::size_t Plain = HeapInUse() - Before;
  TMTIndexZk* Index = M.Table.MemTableData()->RecordsList()->Indexes()->Add();
  Index->SetFields(u"ID");
  Index->SetActive(true);
  M.Table.SetSortOrder(u"NM");
  const std::size_t Full = HeapInUse() - Before;
  const sqlite3_int64 SqlBefore = sqlite3_memory_used();
  TSqlSide S;
  S.Insert(Rows);
  const sqlite3_int64 SqlPlain = sqlite3_memory_used() - SqlBefore;
  S.Exec("CREATE INDEX T_ID ON T (ID); CREATE INDEX T_NM ON T (NM);");
  const sqlite3_int64 SqlFull = sqlite3_memory_used() - SqlBefore;
  std::printf("memory    memtable %6.1f B/row (table), %6.1f B/row (with index on ID and view sorted on NM)\n",
              static_cast<double>(Plain) / N, static_cast<double>(Full) / N);
  std::printf("          sqlite   %6.1f B/row (table), %6.1f B/row (with indexes on ID and NM)\n",
              static_cast<double>(SqlPlain) / N, static_cast<double>(SqlFull) / N);
}

// A forest of N nodes: each node's parent is an earlier one (every 7th stands on top), so a
// walk from any node up is short; listed parents first or children first.
void FillForest(TMemTableZk& T, int N, bool ChildrenFirst) {
  T.FieldDefs()->Add(u"ID", ftInteger);
  T.FieldDefs()->Add(u"PARENT_ID", ftInteger);
  T.CreateDataSet();
  std::vector<int> Parent(static_cast<std::size_t>(N) + 1, 0);
  unsigned Seed = 12345;
  for (int Id = 2; Id <= N; ++Id) {
    Seed = Seed * 1103515245u + 12345u;
    Parent[Id] = (Seed >> 8) % 7 == 0 ? 0 : 1 + static_cast<int>((Seed >> 4) % (Id - 1));
  }
  T.DisableControls();
  for (int I = 1; I <= N; ++I) {
    const int Id = ChildrenFirst ? N + 1 - I : I;
    T.AppendRecord({Id, Parent[Id] ? Variant(Parent[Id]) : Variant::MakeNull()});
  }
  T.EnableControls();
  T.TreeList()->SetKeyFieldName(u"ID");
  T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
}

// What both sides must agree on: the nodes, their levels and parents, in any order.
std::int64_t TreeSum(TMemTableZk& T) {
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  auto IdOf = [](TBaseTreeNodeZk* N) {
    return static_cast<TMemRecViewZk*>(N)->Rec()->GetDataValue(0, dvvValueZk).AsInteger();
  };
  std::int64_t Sum = 0;
  for (TBaseTreeNodeZk* N = Tree->GetFirst(); N; N = Tree->GetNext(N))
    Sum += std::int64_t(IdOf(N)) * N->Level() * 1000003 +
           (N->Parent() == Tree->Root() ? 0 : IdOf(N->Parent())) + 1;
  return Sum;
}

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

double TreeBuild(TMemTableZk& T, int Runs, std::int64_t& Sum) {
  std::vector<double> Times;
  for (int Run = 0; Run < Runs; ++Run) {
    T.TreeList()->SetActive(false);
    Times.push_back(CpuSeconds([&] { T.TreeList()->SetActive(true); }));
  }
  Sum = TreeSum(T);
  return Median(Times);
}

// The forest's rows in a driver's source, listed parents first or children first.
std::unique_ptr<TArrayDataSet> ForestSource(int N, bool ChildrenFirst) {
  TMemTableZk Rows(nullptr);
  FillForest(Rows, N, ChildrenFirst);
  auto Source = std::make_unique<TArrayDataSet>(nullptr);
  Source->FieldDefs()->Add(u"ID", ftInteger);
  Source->FieldDefs()->Add(u"PARENT_ID", ftInteger);
  for (Rows.First(); !Rows.Eof(); Rows.Next())
    Source->AddRow({Rows.Fields()->Fields(0)->Value(), Rows.Fields()->Fields(1)->Value()});
  return Source;
}

double TreeRead(TArrayDataSet* Source, int Runs, std::int64_t& Sum) {
  std::vector<double> Times;
  for (int Run = 0; Run < Runs; ++Run) {
    TDataSetDriverZk Driver(nullptr);
    Driver.SetProviderDataSet(Source);
    TMemTableZk T(nullptr);
    T.SetDataDriver(&Driver);
    T.TreeList()->SetKeyFieldName(u"ID");
    T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
    T.TreeList()->SetActive(true);
    Times.push_back(CpuSeconds([&] {
      T.Open();
      T.Last();
    }));
    if (T.RecordsView()->MemoryTreeList()->AccountableCount() != Source->RecordCount()) Fail("tree read");
    Sum = TreeSum(T);
  }
  return Median(Times);
}

void TreeReadCase(int N, int Runs) {
  const std::unique_ptr<TArrayDataSet> Parents = ForestSource(N, false), Children = ForestSource(N, true);
  std::int64_t SumP = 0, SumC = 0;
  const double P = TreeRead(Parents.get(), Runs, SumP), C = TreeRead(Children.get(), Runs, SumC);
  if (SumP != SumC) Fail("tree read children first");
  std::printf("treeread  parents first %8.3f s   children first %8.3f s   ratio %6.2f   (CPU)\n", P, C,
              C / P);
}

void TreeCase(int N, int Runs) {
  std::int64_t SumP = 0, SumC = 0;
  TMemTableZk Parents(nullptr), Children(nullptr);
  FillForest(Parents, N, false);
  FillForest(Children, N, true);
  const double P = TreeBuild(Parents, Runs, SumP), C = TreeBuild(Children, Runs, SumC);
  if (SumP != SumC) Fail("tree of children first");
  std::printf("tree      parents first %8.3f s   children first %8.3f s   ratio %6.2f   (CPU)\n", P, C,
              C / P);

  const int Small = std::clamp(N / 10, 1, 20000);
  TMemTableZk SmallP(nullptr), SmallC(nullptr);
  FillForest(SmallP, Small, false);
  FillForest(SmallC, Small, true);
  std::int64_t S1 = 0, S2 = 0, S3 = 0;
  const double Whole = TreeBuild(SmallC, Runs, S1);
  TMemoryTreeListZk::WholeBuild = false;
  const double OneByOne = TreeBuild(SmallC, 1, S2), OneByOneP = TreeBuild(SmallP, 1, S3);
  TMemoryTreeListZk::WholeBuild = true;
  if (S1 != S2 || S2 != S3) Fail("tree built record by record");
  std::printf("tree      %d rows, children first: at once %8.3f s   record by record %8.3f s"
              " (parents first %8.3f s)\n",
              Small, Whole, OneByOne, OneByOneP);

  int Asked = 0;
  std::vector<double> Plain, Handled;
  for (int Run = 0; Run < Runs; ++Run) {
    Parents.SetOnTreeNodeExpanding(nullptr);
    Parents.TreeList()->FullCollapse();
    Plain.push_back(CpuSeconds([&] { Parents.TreeList()->FullExpand(); }));
    const int Rows = Parents.RecordsView()->MemoryTreeList()->VisibleCount();
    Parents.SetOnTreeNodeExpanding([&](TObject*, int, bool&) { ++Asked; });
    Parents.TreeList()->FullCollapse();
    Asked = 0;
    Handled.push_back(CpuSeconds([&] { Parents.TreeList()->FullExpand(); }));
    if (Rows != N || Parents.RecordsView()->MemoryTreeList()->VisibleCount() != N || Asked != N)
      Fail("FullExpand");
  }
  std::printf("expand    without handler %8.3f s   with handler %8.3f s   ratio %6.2f\n", Median(Plain),
              Median(Handled), Median(Handled) / Median(Plain));
}

// A window of rows, as a grid keeps on its dataset.
class TWindowLink : public TDataLink {
public:
  explicit TWindowLink(TDataSource* Source) {
    SetBufferCount(20);
    SetDataSource(Source);
  }
};

void ChangesCase(int N, int Runs) {
  const int Rows = std::max(1000, std::min(N / 10, 100000)), Changes = std::min(20000, Rows / 2);
  std::vector<double> Posts, Inserts, Deletes;
  for (int Run = 0; Run < Runs; ++Run) {
    TMemTableZk T(nullptr), Other(nullptr);
    T.FieldDefs()->Add(u"ID", ftInteger);
    T.FieldDefs()->Add(u"NM", ftWideString, 40);
    T.CreateDataSet();
    T.DisableControls();
    for (int I = 1; I <= Rows; ++I) T.AppendRecord({I, String(u"name")});
    T.EnableControls();
    Other.SetExternalMemData(&T);
    Other.Open();
    TDataSource SourceT(nullptr), SourceOther(nullptr);
    SourceT.SetDataSet(&T);
    SourceOther.SetDataSet(&Other);
    TWindowLink GridT(&SourceT), GridOther(&SourceOther);
    TField* Name = T.FieldByName(u"NM");
    T.First();
    Posts.push_back(CpuSeconds([&] {
      for (int I = 0; I < Changes; ++I) {
        T.Edit();
        Name->SetAsString(u"edited");
        T.Post();
        T.Next();
      }
    }));
    Inserts.push_back(CpuSeconds([&] {
      for (int I = 0; I < Changes; ++I) {
        T.Insert();
        T.Fields()->Fields(0)->SetAsInteger(Rows + I + 1);
        Name->SetAsString(u"new");
        T.Post();
      }
    }));
    T.First();
    Deletes.push_back(CpuSeconds([&] {
      for (int I = 0; I < Changes; ++I) T.Delete();
    }));
    if (T.RecordCount() != Rows || Other.RecordCount() != Rows) Fail("changes");
  }
  std::printf("changes   post %8.3f s   insert %8.3f s   delete %8.3f s   (%d each, CPU)\n", Median(Posts),
              Median(Inserts), Median(Deletes), Changes);
}

}  // namespace

int main(int Argc, char** Argv) {
  const int N = Argc > 1 ? std::atoi(Argv[1]) : 1000000;
  const int Runs = Argc > 2 ? std::atoi(Argv[2]) : 5;
  std::printf("rows %d, runs %d (median)\n", N, Runs);
  const std::vector<TRow> Rows = MakeRows(N);
  const std::unique_ptr<TArrayDataSet> Provider = MakeProvider(Rows);
  Provider->Open();
  const std::string Only = Argc > 3 ? Argv[3] : "";
  auto Wanted = [&](const char* Case) { return Only.empty() || Only == Case; };
  if (Wanted("sort") || Wanted("filter") || Wanted("locate") || Wanted("groups")) {
    TMemSide M(Provider.get(), u"ID");
    M.Table.Open();
    TSqlSide S;
    S.Insert(Rows);
    if (Wanted("sort")) SortCase(M, S, Runs, N);
    if (Wanted("filter")) {
      FilterCase(M, S, Runs, "filter", u"LKM_TP_ID = 2 and NM LIKE 'К%'", "LKM_TP_ID = 2 AND NM LIKE 'К%'");
      // A text compared whole: every record's name against one that repeats.
      const String Name = Rows[Rows.size() / 2].Name;
      FilterCase(M, S, Runs, "filter =", u"NM = '" + Name + u"'", "NM = '" + StringToUtf8(Name) + "'");
    }
    if (Wanted("locate")) LocateCase(M, S, Rows, Runs);
    if (Wanted("groups")) GroupCase(Provider.get(), S, Runs);
  }
  if (Wanted("calcsort")) CalcSortCase(Provider.get(), Runs);
  if (Wanted("open")) OpenCase(Provider.get(), Rows, Runs);
  if (Wanted("file")) FileCase(Rows, Runs);
  if (Wanted("memory")) MemoryCase(Provider.get(), Rows);
  if (Wanted("tree")) TreeCase(N, Runs);
  if (Wanted("treeread")) TreeReadCase(N, Runs);
  if (Wanted("changes")) ChangesCase(N, Runs);
  return 0;
}
