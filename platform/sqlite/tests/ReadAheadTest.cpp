// Tests of reading a database file in runs of pages: the rows, counts and unreadable values a
// query gives are those of page-by-page reading, and a run read ahead never outlives what
// another connection or another program did to the file.
#include "platform/sqlite/ADODB.h"

#include <sqlite3.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB_p.h"

namespace {

namespace fs = std::filesystem;

constexpr int TableRows = 40000;  // about 700 pages: many runs, more than the page cache holds

struct TReadAheadBack {
  ~TReadAheadBack() { SqliteImpl::SetReadAhead(true); }
};

class ReadAhead : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = fs::temp_directory_path() /
          ("vorenta_readahead_" + std::to_string(getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(Dir);
    File = (Dir / "t.data").string();
    ASSERT_EQ(sqlite3_open(File.c_str(), &Raw), SQLITE_OK);
    // ISO dates in a date column, a name long enough to fill pages, and three values their
    // fields cannot hold far into the file.
    Exec("CREATE TABLE P (ID INTEGER PRIMARY KEY, NM VARCHAR(40), PRICE FLOAT, DT DATETIME);"
         "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 40000) "
         "INSERT INTO P SELECT I, printf('колер %030d', I * 7919 % 40000), I % 1000 + 0.25, "
         "printf('2024-%02d-%02d', I % 12 + 1, I % 28 + 1) FROM N;"
         "UPDATE P SET PRICE = 'abc' WHERE ID = 15001;"
         "UPDATE P SET DT = 'не дата' WHERE ID = 19990;"
         "UPDATE P SET DT = 1e300 WHERE ID = 7;");
  }
  void TearDown() override {
    sqlite3_close(Raw);
    fs::remove_all(Dir);
  }
  void Exec(const char* Sql) {
    ASSERT_EQ(sqlite3_exec(Raw, Sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Raw);
  }
  std::unique_ptr<TADOConnection> Connect() {
    auto Conn = std::make_unique<TADOConnection>(nullptr);
    Conn->SetConnectionString(u"Data Source=" + Utf8ToString(File));
    Conn->Open();
    return Conn;
  }
  static std::unique_ptr<TADOQuery> Open(TADOConnection& Conn, const String& Sql) {
    auto Q = std::make_unique<TADOQuery>(nullptr);
    Q->SetConnection(&Conn);
    Q->SQL()->SetText(Sql);
    Q->Open();
    return Q;
  }
  // Every row of Q as text, field by field.
  static std::vector<String> Walk(TADOQuery& Q) {
    std::vector<String> Seen;
    for (Q.First(); !Q.Eof(); Q.Next()) {
      String Row;
      for (int I = 0; I < Q.Fields()->Count(); ++I) Row += Q.Fields()->Fields(I)->AsString() + u"|";
      Seen.push_back(Row);
    }
    return Seen;
  }
  int RawCount(const char* Sql) {
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Raw, Sql, -1, &S, nullptr);
    const int N = sqlite3_step(S) == SQLITE_ROW ? sqlite3_column_int(S, 0) : -1;
    sqlite3_finalize(S);
    return N;
  }

  fs::path Dir;
  std::string File;
  sqlite3* Raw = nullptr;
};

// What each statement gives (its count before the rows are read, every row, the unreadable
// values told) is the same whether the pages are read in runs or one by one.
TEST_F(ReadAhead, RunsGiveWhatPageByPageReadingGives) {
  TReadAheadBack Back;
  const struct {
    const char16_t* Sql;
    const char* Count;
  } Statements[] = {
      {u"SELECT * FROM P ORDER BY ID", "SELECT COUNT(*) FROM P"},
      {u"SELECT ID, NM, DT FROM P WHERE ID % 3 = 1 ORDER BY NM DESC",
       "SELECT COUNT(*) FROM P WHERE ID % 3 = 1"},
      {u"SELECT *, PRICE * 1 AS P2 FROM P", "SELECT COUNT(*) FROM P"},
  };
  for (const auto& S : Statements) {
    SCOPED_TRACE(StringToUtf8(S.Sql));
    std::vector<String> Walked[2];
    std::vector<String> Faults[2];
    for (const bool On : {true, false}) {
      SqliteImpl::SetReadAhead(On);
      auto Conn = Connect();
      auto Q = Open(*Conn, S.Sql);
      EXPECT_EQ(Q->RecordCount(), RawCount(S.Count));
      EXPECT_LT(Q->RowsRead(), Q->RecordCount());
      Walked[On] = Walk(*Q);
      for (const TStoredValueFault& F : Q->StoredValueFaults())
        Faults[On].push_back(F.Table + u"." + F.Field + u" " + F.Key);
    }
    EXPECT_EQ(Walked[0].size(), static_cast<size_t>(RawCount(S.Count)));
    EXPECT_EQ(Walked[1], Walked[0]);
    EXPECT_EQ(Faults[1], Faults[0]);
    EXPECT_FALSE(Faults[1].empty());
  }
}

// Rows read in runs, then changed by another connection, by this one, and in WAL mode by a
// checkpoint into the file itself: the next reading gives the new values.
TEST_F(ReadAhead, ARunNeverOutlivesAChangeOfTheFile) {
  TReadAheadBack Back;
  SqliteImpl::SetReadAhead(true);
  for (const bool Wal : {false, true}) {
    SCOPED_TRACE(Wal ? "WAL mode" : "rollback journal");
    if (Wal) Exec("PRAGMA journal_mode = WAL");
    auto Conn = Connect();
    auto Names = [&] { return Walk(*Open(*Conn, u"SELECT NM FROM P ORDER BY ID")); };
    // The last rows first, found by their key: their pages are the last run read.
    auto Expect = [&](const String& Prefix) {
      const std::vector<String> Last =
          Walk(*Open(*Conn, u"SELECT NM FROM P WHERE ID > " + IntToStr(TableRows - 20)));
      ASSERT_EQ(Last.size(), 20u);
      EXPECT_EQ(Last.back(), Prefix + IntToStr(TableRows) + u"|");
      const std::vector<String> Seen = Names();
      ASSERT_EQ(Seen.size(), static_cast<size_t>(TableRows));
      for (int Id : {1, 2, 5000, 12345, TableRows})
        EXPECT_EQ(Seen[Id - 1], Prefix + IntToStr(Id) + u"|") << Id;
    };
    Names();  // the pages in runs
    Exec("UPDATE P SET NM = 'другой ' || ID");
    if (Wal) Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    Expect(u"другой ");
    Conn->Execute(u"UPDATE P SET NM = 'свой ' || ID");
    Expect(u"свой ");
    Exec("UPDATE P SET NM = 'снова ' || ID");
    if (Wal) Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    Expect(u"снова ");
    Conn.reset();
    if (Wal) Exec("PRAGMA journal_mode = DELETE");
  }
}

// The layer under the read-ahead one, over the system's: counts the reads of main database
// files reaching it, fails those Fail picks as the system's layer may (garbage in the buffer,
// an error code), and fails every opening after the file is open when OpenFails.
class TSystemReads {
public:
  TSystemReads() {
    Base() = sqlite3_vfs_find(nullptr);
    FVfs = *Base();
    FVfs.zName = "vorenta-system-reads";
    FVfs.szOsFile = static_cast<int>(sizeof(TFile)) + Base()->szOsFile;
    FVfs.xOpen = &Open;
    sqlite3_vfs_register(&FVfs, 1);
    Reads() = 0;
    Fail() = nullptr;
    OpenFails() = false;
  }
  ~TSystemReads() {
    sqlite3_vfs_unregister(&FVfs);
    sqlite3_vfs_register(Base(), 1);
    Fail() = nullptr;
    OpenFails() = false;
  }
  TSystemReads(const TSystemReads&) = delete;
  TSystemReads& operator=(const TSystemReads&) = delete;
  static int& Reads() {
    static int N = 0;
    return N;
  }
  // The error a read of Amount bytes at Offset fails with; SQLITE_OK: it is read.
  static std::function<int(int Amount, sqlite3_int64 Offset)>& Fail() {
    static std::function<int(int, sqlite3_int64)> F;
    return F;
  }
  static bool& OpenFails() {
    static bool Fails = false;
    return Fails;
  }

private:
  struct TFile {
    sqlite3_file Base;
    bool MainDb;
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };
  static sqlite3_vfs*& Base() {
    static sqlite3_vfs* Vfs = nullptr;
    return Vfs;
  }
  static int Open(sqlite3_vfs*, sqlite3_filename Name, sqlite3_file* F, int Flags, int* Out) {
    auto* File = reinterpret_cast<TFile*>(F);
    std::memset(File, 0, sizeof(TFile));
    const int Rc = Base()->xOpen(Base(), Name, File->Real(), Flags, Out);
    if (Rc != SQLITE_OK) return Rc;
    static sqlite3_io_methods Methods;
    Methods = *File->Real()->pMethods;
    Methods.xClose = [](sqlite3_file* F) {
      sqlite3_file* R = reinterpret_cast<TFile*>(F)->Real();
      return R->pMethods->xClose(R);
    };
    Methods.xRead = [](sqlite3_file* F, void* Data, int Amount, sqlite3_int64 Offset) {
      auto* File = reinterpret_cast<TFile*>(F);
      if (File->MainDb) {
        ++Reads();
        if (const int Rc = Fail() ? Fail()(Amount, Offset) : SQLITE_OK; Rc != SQLITE_OK) {
          std::memset(Data, 0xA5, static_cast<size_t>(Amount));
          return Rc;
        }
      }
      return File->Real()->pMethods->xRead(File->Real(), Data, Amount, Offset);
    };
    Forward(Methods);
    File->MainDb = (Flags & SQLITE_OPEN_MAIN_DB) != 0;
    File->Base.pMethods = &Methods;
    // Opened, and yet failed: SQLite closes the file then, its methods being set.
    return OpenFails() ? SQLITE_CANTOPEN : SQLITE_OK;
  }
  // Every other method goes to the file below.
  static void Forward(sqlite3_io_methods& M) {
    M.xWrite = [](sqlite3_file* F, const void* D, int A, sqlite3_int64 O) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xWrite(R, D, A, O);
    };
    M.xTruncate = [](sqlite3_file* F, sqlite3_int64 S) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xTruncate(R, S);
    };
    M.xSync = [](sqlite3_file* F, int Fl) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xSync(R, Fl);
    };
    M.xFileSize = [](sqlite3_file* F, sqlite3_int64* S) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xFileSize(R, S);
    };
    M.xLock = [](sqlite3_file* F, int L) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xLock(R, L);
    };
    M.xUnlock = [](sqlite3_file* F, int L) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xUnlock(R, L);
    };
    M.xCheckReservedLock = [](sqlite3_file* F, int* O) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xCheckReservedLock(R, O);
    };
    M.xFileControl = [](sqlite3_file* F, int Op, void* A) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xFileControl(R, Op, A);
    };
    M.xSectorSize = [](sqlite3_file* F) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xSectorSize(R);
    };
    M.xDeviceCharacteristics = [](sqlite3_file* F) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xDeviceCharacteristics(R);
    };
    M.xShmMap = [](sqlite3_file* F, int Region, int S, int E, void volatile** P) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xShmMap(R, Region, S, E, P);
    };
    M.xShmLock = [](sqlite3_file* F, int O, int N, int Fl) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xShmLock(R, O, N, Fl);
    };
    M.xShmBarrier = [](sqlite3_file* F) {
      sqlite3_file* R = Below(F);
      R->pMethods->xShmBarrier(R);
    };
    M.xShmUnmap = [](sqlite3_file* F, int D) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xShmUnmap(R, D);
    };
    M.xFetch = [](sqlite3_file* F, sqlite3_int64 O, int A, void** P) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xFetch(R, O, A, P);
    };
    M.xUnfetch = [](sqlite3_file* F, sqlite3_int64 O, void* P) {
      sqlite3_file* R = Below(F);
      return R->pMethods->xUnfetch(R, O, P);
    };
  }
  static sqlite3_file* Below(sqlite3_file* F) { return reinterpret_cast<TFile*>(F)->Real(); }

  sqlite3_vfs FVfs;
};

// A database file opened through the read-ahead layer as SQLite opens it, under a shared lock:
// its pages read and written one by one.
class TLayerFile {
public:
  TLayerFile(const std::string& Path, int Page) : FPage(Page), FName(Path + std::string(4, '\0')) {
    sqlite3_vfs* Layer = sqlite3_vfs_find(SqliteImpl::ReadAheadVfsName());
    F = static_cast<sqlite3_file*>(sqlite3_malloc(Layer->szOsFile));
    int Out = 0;
    Opened = Layer->xOpen(Layer, FName.c_str(), F, SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE,
                          &Out) == SQLITE_OK &&
             F->pMethods->xLock(F, SQLITE_LOCK_SHARED) == SQLITE_OK;
  }
  ~TLayerFile() {
    if (F->pMethods) {
      F->pMethods->xUnlock(F, SQLITE_LOCK_NONE);
      F->pMethods->xClose(F);
    }
    sqlite3_free(F);
  }
  TLayerFile(const TLayerFile&) = delete;
  TLayerFile& operator=(const TLayerFile&) = delete;
  // Page N's bytes, or "error " and the code the read gave.
  std::string Read(int N) {
    std::string Got(static_cast<size_t>(FPage), '\0');
    const int Rc = F->pMethods->xRead(F, Got.data(), FPage, sqlite3_int64{N} * FPage);
    return Rc == SQLITE_OK ? Got : "error " + std::to_string(Rc);
  }

  sqlite3_file* F;
  bool Opened;

private:
  int FPage;
  std::string FName;
};

// The page size of the database file at Path and its whole content.
std::pair<int, std::string> FileBytes(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::string Whole((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
  const int Page = (static_cast<unsigned char>(Whole[16]) << 8) | static_cast<unsigned char>(Whole[17]);
  return {Page, std::move(Whole)};
}

// Counting a result's rows reads its pages in runs: the reads reaching the file are a few
// for many pages; read page by page they are one a page.
TEST_F(ReadAhead, ACountReadsRunsNotPages) {
  TReadAheadBack Back;
  int Reads[2] = {};
  for (const bool On : {true, false}) {
    SqliteImpl::SetReadAhead(On);
    TSystemReads Counter;
    auto Conn = Connect();
    auto Q = Open(*Conn, u"SELECT * FROM P ORDER BY ID");
    ASSERT_EQ(Q->RecordCount(), TableRows);
    Reads[On] = TSystemReads::Reads();
  }
  const auto Pages = static_cast<int>(fs::file_size(File) / 4096);
  EXPECT_GT(Reads[0], Pages);
  EXPECT_LT(Reads[1] * 20, Reads[0]);
}

// A run whose reading fails leaves nothing behind: the page asked for is read alone, the pages
// of the run before come from the file again (never from the buffer the failed read wrote
// into), and a page the file cannot give fails with the system layer's own error. A query over
// a file whose runs all fail gives the rows of page-by-page reading.
TEST_F(ReadAhead, AFailedRunGivesTheFilesPagesOrTheSystemsError) {
  TReadAheadBack Back;
  SqliteImpl::SetReadAhead(true);
  const auto [Page, Whole] = FileBytes(File);
  ASSERT_GT(Whole.size(), static_cast<size_t>(Page) * 30);
  TSystemReads Below;
  auto InFile = [&, Page = Page](int N) { return Whole.substr(static_cast<size_t>(N) * Page, Page); };
  for (const int Error : {SQLITE_IOERR_READ, SQLITE_IOERR_SHORT_READ}) {
    SCOPED_TRACE(Error);
    TSystemReads::Fail() = nullptr;
    TLayerFile L(File, Page);
    ASSERT_TRUE(L.Opened);
    for (int N = 0; N <= 8; ++N) EXPECT_EQ(L.Read(N), InFile(N)) << N;  // 1 to 8: one run
    TSystemReads::Fail() = [Error, Page = Page](int Amount, sqlite3_int64) {
      return Amount > Page ? Error : SQLITE_OK;
    };
    for (const int N : {9, 10, 5, 1, 8, 11}) EXPECT_EQ(L.Read(N), InFile(N)) << N;
    TSystemReads::Fail() = [Page = Page](int, sqlite3_int64 Offset) {
      return Offset >= sqlite3_int64{20} * Page ? SQLITE_IOERR_READ : SQLITE_OK;
    };
    for (int N = 12; N < 20; ++N) EXPECT_EQ(L.Read(N), InFile(N)) << N;
    EXPECT_EQ(L.Read(20), "error " + std::to_string(SQLITE_IOERR_READ));
    EXPECT_EQ(L.Read(21), "error " + std::to_string(SQLITE_IOERR_READ));
  }

  std::vector<String> Walked[2];
  for (const bool RunsFail : {false, true}) {
    TSystemReads::Fail() = [RunsFail, Page = Page](int Amount, sqlite3_int64) {
      return RunsFail && Amount > Page ? SQLITE_IOERR_READ : SQLITE_OK;
    };
    SqliteImpl::SetReadAhead(RunsFail);
    auto Conn = Connect();
    Walked[RunsFail] = Walk(*Open(*Conn, u"SELECT * FROM P ORDER BY ID"));
  }
  EXPECT_EQ(Walked[0].size(), static_cast<size_t>(TableRows));
  EXPECT_EQ(Walked[1], Walked[0]);
}

// A run held is not read from past a write or a cut through the same file, nor once the file
// is found in WAL mode (another connection's checkpoint then writes it under a shared lock).
TEST_F(ReadAhead, ARunEndsWithAWriteACutOrWalMode) {
  TReadAheadBack Back;
  SqliteImpl::SetReadAhead(true);
  const auto [Page, Whole] = FileBytes(File);
  const std::string Written(static_cast<size_t>(Page), 'W');
  for (const char* Step : {"write", "cut", "WAL"}) {
    SCOPED_TRACE(Step);
    const std::string Copy = (Dir / "copy.data").string();
    fs::copy_file(File, Copy, fs::copy_options::overwrite_existing);
    TLayerFile L(Copy, Page);
    ASSERT_TRUE(L.Opened);
    for (int N = 0; N <= 8; ++N) ASSERT_EQ(L.Read(N), Whole.substr(static_cast<size_t>(N) * Page, Page));
    std::string Expected = Written;
    if (std::string(Step) == "write") {
      ASSERT_EQ(L.F->pMethods->xWrite(L.F, Written.data(), Page, sqlite3_int64{5} * Page), SQLITE_OK);
    } else if (std::string(Step) == "cut") {
      ASSERT_EQ(L.F->pMethods->xTruncate(L.F, sqlite3_int64{5} * Page), SQLITE_OK);
      Expected = "error " + std::to_string(SQLITE_IOERR_SHORT_READ);
    } else {
      void volatile* Map = nullptr;
      ASSERT_EQ(L.F->pMethods->xShmMap(L.F, 0, 32768, 1, &Map), SQLITE_OK);
      std::fstream Other(Copy, std::ios::in | std::ios::out | std::ios::binary);
      Other.seekp(5 * Page);
      Other.write(Written.data(), Page);
      Other.close();
      L.F->pMethods->xShmUnmap(L.F, 1);
    }
    EXPECT_EQ(L.Read(5), Expected);
  }
}

// Openings that fail (no file, a folder, a file that is no database, a layer below that fails
// once it has opened the file) leave none of SQLite's memory behind.
TEST_F(ReadAhead, AFailedOpeningKeepsNoMemory) {
  fs::create_directories(Dir / "folder");
  std::ofstream(Dir / "junk.data") << std::string(8192, 'x');
  TSystemReads Below;
  const struct {
    fs::path Path;
    bool BelowFails;
  } Cases[] = {{Dir / "missing.data", false}, {Dir / "folder", false},
               {Dir / "junk.data", false}, {File, true}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Path.string());
    auto FailToOpen = [&] {
      TSystemReads::OpenFails() = C.BelowFails;
      TADOConnection Conn(nullptr);
      Conn.SetConnectionString(u"Data Source=" + Utf8ToString(C.Path.string()));
      EXPECT_THROW(Conn.Open(), EDatabaseError);
      TSystemReads::OpenFails() = false;
    };
    FailToOpen();
    const sqlite3_int64 Used = sqlite3_memory_used();
    ASSERT_GT(Used, 0) << "SQLite counts its memory";
    for (int I = 0; I < 3; ++I) FailToOpen();
    EXPECT_EQ(sqlite3_memory_used(), Used);
  }
}

// A file cut short by another program while a query still has rows to read: reading on is an
// error of the file, shown as such, both ways; nothing crashes.
TEST_F(ReadAhead, AFileCutShortIsAnErrorBothWays) {
  TReadAheadBack Back;
  const auto Size = fs::file_size(File);
  const fs::path Copy = Dir / "whole.data";
  fs::copy_file(File, Copy);
  for (const bool On : {true, false}) {
    SCOPED_TRACE(On ? "runs" : "page by page");
    fs::copy_file(Copy, File, fs::copy_options::overwrite_existing);
    SqliteImpl::SetReadAhead(On);
    auto Conn = Connect();
    auto Q = Open(*Conn, u"SELECT * FROM P ORDER BY ID");
    ASSERT_LT(Q->RowsRead(), TableRows);
    ASSERT_EQ(::truncate(File.c_str(), static_cast<off_t>(Size / 2)), 0);
    EXPECT_THROW(Q->ReadAllRows(), EDatabaseError);
  }
}

}  // namespace
