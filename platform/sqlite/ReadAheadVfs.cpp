// ReadAheadVfs.cpp - the layer every connection opens its files through: a database file read
// page after page, as a count or a scan walks its table, is read in runs of pages, one system
// call a run instead of one a page (a 1M-row count reads 25,000 pages). Everything else goes to
// the default layer as it stands when the file is opened.
//
// A run read ahead is taken only while nothing else can have changed the file since: the
// connection has held its shared lock on it all along (no other connection writes a file in
// rollback mode while one holds it) and has written nothing to it. A file in WAL mode (another
// connection's checkpoint writes the file under a shared lock) reads page by page: SQLite maps
// its WAL index before it reads any page but the first.
#include "platform/sqlite/ADODB_p.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace SqliteImpl {

namespace {

// A run starts at 32 KB (8 pages of the usual 4 KB) and doubles, up to 256 KB, while the reads
// go on past its end: a lookup reading two neighbouring pages takes little more than them.
constexpr int FirstRunBytes = 32 * 1024, RunBytes = 256 * 1024;

bool GReadAhead = [] {
  const char* Env = std::getenv("VORENTA_READ_AHEAD");
  return !(Env && std::strcmp(Env, "0") == 0);
}();

struct TFile {
  sqlite3_file Base;  // this layer's methods
  sqlite3_file* Real;
  bool MainDb;
  bool Wal;                 // the file is in WAL mode: no runs
  int Lock;                 // the lock level held
  sqlite3_int64 LastEnd;    // where the last read ended (-1: none yet)
  sqlite3_int64 RunStart;   // the run held, valid while RunBytesHeld > 0
  int RunBytesHeld;
  int NextRunBytes;         // the size of the next run
  char* Run;
};

sqlite3_file* Real(sqlite3_file* F) { return reinterpret_cast<TFile*>(F)->Real; }

void Forget(TFile& F) { F.RunBytesHeld = 0; }

// Fills the run from Offset: as many bytes as the file holds there, up to the run's size.
bool FillRun(TFile& F, sqlite3_int64 Offset, int Amount) {
  const bool GoesOn = F.RunBytesHeld > 0 && Offset == F.RunStart + F.RunBytesHeld;
  F.NextRunBytes = GoesOn ? std::min(RunBytes, F.NextRunBytes * 2) : FirstRunBytes;
  sqlite3_int64 Size = 0;
  if (F.Real->pMethods->xFileSize(F.Real, &Size) != SQLITE_OK) return false;
  const sqlite3_int64 Bytes = std::min<sqlite3_int64>(F.NextRunBytes, Size - Offset);
  if (Bytes < Amount) return false;
  if (!F.Run) F.Run = static_cast<char*>(sqlite3_malloc(RunBytes));
  if (!F.Run) return false;
  if (F.Real->pMethods->xRead(F.Real, F.Run, static_cast<int>(Bytes), Offset) != SQLITE_OK) {
    Forget(F);
    return false;
  }
  F.RunStart = Offset;
  F.RunBytesHeld = static_cast<int>(Bytes);
  return true;
}

int Read(sqlite3_file* File, void* Data, int Amount, sqlite3_int64 Offset) {
  TFile& F = *reinterpret_cast<TFile*>(File);
  const bool Sequential = Offset == F.LastEnd;
  F.LastEnd = Offset + Amount;
  const bool Held = F.RunBytesHeld > 0 && Offset >= F.RunStart &&
                    Offset + Amount <= F.RunStart + F.RunBytesHeld;
  if (Held || (Sequential && GReadAhead && F.MainDb && !F.Wal && F.Lock >= SQLITE_LOCK_SHARED &&
               FillRun(F, Offset, Amount))) {
    std::memcpy(Data, F.Run + (Offset - F.RunStart), static_cast<size_t>(Amount));
    return SQLITE_OK;
  }
  return F.Real->pMethods->xRead(F.Real, Data, Amount, Offset);
}

int Write(sqlite3_file* File, const void* Data, int Amount, sqlite3_int64 Offset) {
  Forget(*reinterpret_cast<TFile*>(File));
  return Real(File)->pMethods->xWrite(Real(File), Data, Amount, Offset);
}

int Truncate(sqlite3_file* File, sqlite3_int64 Size) {
  Forget(*reinterpret_cast<TFile*>(File));
  return Real(File)->pMethods->xTruncate(Real(File), Size);
}

int Close(sqlite3_file* File) {
  TFile& F = *reinterpret_cast<TFile*>(File);
  const int Rc = F.Real->pMethods ? F.Real->pMethods->xClose(F.Real) : SQLITE_OK;
  sqlite3_free(F.Run);
  sqlite3_free(F.Real);
  F.Run = nullptr;
  F.Real = nullptr;
  return Rc;
}

int Lock(sqlite3_file* File, int Level) {
  TFile& F = *reinterpret_cast<TFile*>(File);
  const int Rc = F.Real->pMethods->xLock(F.Real, Level);
  if (Rc == SQLITE_OK) F.Lock = std::max(F.Lock, Level);
  return Rc;
}

int Unlock(sqlite3_file* File, int Level) {
  TFile& F = *reinterpret_cast<TFile*>(File);
  // Whatever happens to the lock, the run is not trusted past it.
  Forget(F);
  F.LastEnd = -1;
  const int Rc = F.Real->pMethods->xUnlock(F.Real, Level);
  F.Lock = Rc == SQLITE_OK ? Level : SQLITE_LOCK_NONE;
  return Rc;
}

int ShmMap(sqlite3_file* File, int Region, int Size, int Extend, void volatile** Map) {
  TFile& F = *reinterpret_cast<TFile*>(File);
  F.Wal = true;
  Forget(F);
  return F.Real->pMethods->xShmMap(F.Real, Region, Size, Extend, Map);
}

// The rest goes through as it stands.
int Sync(sqlite3_file* F, int Flags) { return Real(F)->pMethods->xSync(Real(F), Flags); }
int FileSize(sqlite3_file* F, sqlite3_int64* Size) {
  return Real(F)->pMethods->xFileSize(Real(F), Size);
}
int CheckReservedLock(sqlite3_file* F, int* Out) {
  return Real(F)->pMethods->xCheckReservedLock(Real(F), Out);
}
int FileControl(sqlite3_file* F, int Op, void* Arg) {
  return Real(F)->pMethods->xFileControl(Real(F), Op, Arg);
}
int SectorSize(sqlite3_file* F) { return Real(F)->pMethods->xSectorSize(Real(F)); }
int DeviceCharacteristics(sqlite3_file* F) {
  return Real(F)->pMethods->xDeviceCharacteristics(Real(F));
}
int ShmLock(sqlite3_file* F, int Offset, int N, int Flags) {
  return Real(F)->pMethods->xShmLock(Real(F), Offset, N, Flags);
}
void ShmBarrier(sqlite3_file* F) { Real(F)->pMethods->xShmBarrier(Real(F)); }
int ShmUnmap(sqlite3_file* F, int Delete) { return Real(F)->pMethods->xShmUnmap(Real(F), Delete); }

// No mapping of the file is ever asked for (the connection's mmap_size stays 0): a fetch gives
// no page, and SQLite reads it.
int Fetch(sqlite3_file*, sqlite3_int64, int, void** Page) {
  *Page = nullptr;
  return SQLITE_OK;
}
int Unfetch(sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; }

// The methods of a file, as many as the file below has (its version).
const sqlite3_io_methods* MethodsFor(int Version) {
  static const sqlite3_io_methods Methods[3] = {
      {1, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
       FileControl, SectorSize, DeviceCharacteristics, nullptr, nullptr, nullptr, nullptr,
       nullptr, nullptr},
      {2, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
       FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
       nullptr, nullptr},
      {3, Close, Read, Write, Truncate, Sync, FileSize, Lock, Unlock, CheckReservedLock,
       FileControl, SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
       Fetch, Unfetch}};
  return &Methods[std::clamp(Version, 1, 3) - 1];
}

// The layer below: the default one when the file is opened (a test may put its own there).
sqlite3_vfs* Below();

int Open(sqlite3_vfs*, sqlite3_filename Name, sqlite3_file* File, int Flags, int* OutFlags) {
  TFile& F = *reinterpret_cast<TFile*>(File);
  std::memset(&F, 0, sizeof F);
  sqlite3_vfs* Lower = Below();
  F.Real = static_cast<sqlite3_file*>(sqlite3_malloc(Lower->szOsFile));
  if (!F.Real) return SQLITE_NOMEM;
  std::memset(F.Real, 0, static_cast<size_t>(Lower->szOsFile));
  const int Rc = Lower->xOpen(Lower, Name, F.Real, Flags, OutFlags);
  if (Rc != SQLITE_OK || !F.Real->pMethods) {
    // SQLite closes a file whose methods are set, even when its opening failed.
    if (F.Real->pMethods) F.Real->pMethods->xClose(F.Real);
    sqlite3_free(F.Real);
    F.Real = nullptr;
    return Rc != SQLITE_OK ? Rc : SQLITE_CANTOPEN;
  }
  F.MainDb = (Flags & SQLITE_OPEN_MAIN_DB) != 0;
  F.LastEnd = -1;
  F.Base.pMethods = MethodsFor(F.Real->pMethods->iVersion);
  return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* Name, int Sync) {
  return Below()->xDelete(Below(), Name, Sync);
}
int Access(sqlite3_vfs*, const char* Name, int Flags, int* Out) {
  return Below()->xAccess(Below(), Name, Flags, Out);
}
int FullPathname(sqlite3_vfs*, const char* Name, int Size, char* Out) {
  return Below()->xFullPathname(Below(), Name, Size, Out);
}
void* DlOpen(sqlite3_vfs*, const char* Name) { return Below()->xDlOpen(Below(), Name); }
void DlError(sqlite3_vfs*, int Size, char* Out) { Below()->xDlError(Below(), Size, Out); }
void (*DlSym(sqlite3_vfs*, void* Lib, const char* Name))(void) {
  return Below()->xDlSym(Below(), Lib, Name);
}
void DlClose(sqlite3_vfs*, void* Lib) { Below()->xDlClose(Below(), Lib); }
int Randomness(sqlite3_vfs*, int Size, char* Out) {
  return Below()->xRandomness(Below(), Size, Out);
}
int Sleep(sqlite3_vfs*, int Micro) { return Below()->xSleep(Below(), Micro); }
int CurrentTime(sqlite3_vfs*, double* Out) { return Below()->xCurrentTime(Below(), Out); }
int GetLastError(sqlite3_vfs*, int Size, char* Out) {
  return Below()->xGetLastError ? Below()->xGetLastError(Below(), Size, Out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* Out) {
  if (Below()->iVersion >= 2 && Below()->xCurrentTimeInt64)
    return Below()->xCurrentTimeInt64(Below(), Out);
  double Days = 0;
  const int Rc = Below()->xCurrentTime(Below(), &Days);
  *Out = static_cast<sqlite3_int64>(Days * 86400000.0);
  return Rc;
}

sqlite3_vfs MakeLayer() {
  sqlite3_vfs V{};
  const sqlite3_vfs* Default = sqlite3_vfs_find(nullptr);
  V.iVersion = 2;
  V.szOsFile = static_cast<int>(sizeof(TFile));
  V.mxPathname = Default ? Default->mxPathname : 512;
  V.zName = "vorenta-read-ahead";
  V.xOpen = Open;
  V.xDelete = Delete;
  V.xAccess = Access;
  V.xFullPathname = FullPathname;
  V.xDlOpen = DlOpen;
  V.xDlError = DlError;
  V.xDlSym = DlSym;
  V.xDlClose = DlClose;
  V.xRandomness = Randomness;
  V.xSleep = Sleep;
  V.xCurrentTime = CurrentTime;
  V.xGetLastError = GetLastError;
  V.xCurrentTimeInt64 = CurrentTimeInt64;
  return V;
}

// Registered once, not as the default: only the connections that name it use it.
sqlite3_vfs& Layer() {
  static sqlite3_vfs Vfs = MakeLayer();
  static const int Registered = sqlite3_vfs_register(&Vfs, 0);
  (void)Registered;
  return Vfs;
}

sqlite3_vfs* Below() {
  sqlite3_vfs* Default = sqlite3_vfs_find(nullptr);
  return Default == &Layer() ? sqlite3_vfs_find("unix") : Default;
}

}  // namespace

const char* ReadAheadVfsName() { return Layer().zName; }

void SetReadAhead(bool On) { GReadAhead = On; }

}  // namespace SqliteImpl
