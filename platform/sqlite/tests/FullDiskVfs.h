// FullDiskVfs.h - a disk that fills up, for tests: while a TFullDisk lives, every SQLite file
// opened in the process goes through a layer over the system's files that lets the files
// grow by FreeBytes in all and then fails each write past a file's end with SQLITE_FULL, as
// the system's layer does when the disk has no room left. Writes within a file still succeed.
// It counts the syncs asked of it.
#pragma once

#include <sqlite3.h>

#include <cstring>

class TFullDisk {
public:
  explicit TFullDisk(sqlite3_int64 FreeBytes) {
    Free() = FreeBytes;
    Syncs() = 0;
    Base() = sqlite3_vfs_find(nullptr);
    FVfs = *Base();
    FVfs.zName = "vorenta-full-disk";
    FVfs.szOsFile = static_cast<int>(sizeof(TFile)) + Base()->szOsFile;
    FVfs.xOpen = &Open;
    sqlite3_vfs_register(&FVfs, 1);
  }
  ~TFullDisk() {
    sqlite3_vfs_unregister(&FVfs);
    sqlite3_vfs_register(Base(), 1);
  }
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  // The syncs asked of the files since the disk was made.
  static int& Syncs() {
    static int Count = 0;
    return Count;
  }

  // The room left on the disk.
  static sqlite3_int64& Free() {
    static sqlite3_int64 Bytes = 0;
    return Bytes;
  }

private:
  struct TFile {
    sqlite3_file Base;  // this layer's methods
    sqlite3_file* Real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
  };

  static sqlite3_vfs*& Base() {
    static sqlite3_vfs* Vfs = nullptr;
    return Vfs;
  }
  static sqlite3_file* Real(sqlite3_file* F) { return reinterpret_cast<TFile*>(F)->Real(); }

  static int Open(sqlite3_vfs*, sqlite3_filename Name, sqlite3_file* F, int Flags, int* OutFlags) {
    auto* File = reinterpret_cast<TFile*>(F);
    std::memset(File, 0, sizeof(TFile));
    const int Rc = Base()->xOpen(Base(), Name, File->Real(), Flags, OutFlags);
    if (Rc != SQLITE_OK) return Rc;
    static const sqlite3_io_methods Methods = MakeMethods();
    File->Base.pMethods = &Methods;
    return SQLITE_OK;
  }

  static int Write(sqlite3_file* F, const void* Data, int Amount, sqlite3_int64 Offset) {
    sqlite3_file* R = Real(F);
    sqlite3_int64 Size = 0;
    if (R->pMethods->xFileSize(R, &Size) != SQLITE_OK) Size = 0;
    const sqlite3_int64 Growth = Offset + Amount - Size;
    if (Growth > 0) {
      if (Growth > Free()) return SQLITE_FULL;
      Free() -= Growth;
    }
    return R->pMethods->xWrite(R, Data, Amount, Offset);
  }

  static sqlite3_io_methods MakeMethods() {
    sqlite3_io_methods M{};
    M.iVersion = 1;
    M.xClose = [](sqlite3_file* F) {
      sqlite3_file* R = Real(F);
      return R->pMethods ? R->pMethods->xClose(R) : SQLITE_OK;
    };
    M.xRead = [](sqlite3_file* F, void* D, int N, sqlite3_int64 O) {
      return Real(F)->pMethods->xRead(Real(F), D, N, O);
    };
    M.xWrite = &Write;
    M.xTruncate = [](sqlite3_file* F, sqlite3_int64 S) {
      return Real(F)->pMethods->xTruncate(Real(F), S);
    };
    M.xSync = [](sqlite3_file* F, int Fl) {
      ++Syncs();
      return Real(F)->pMethods->xSync(Real(F), Fl);
    };
    M.xFileSize = [](sqlite3_file* F, sqlite3_int64* S) {
      return Real(F)->pMethods->xFileSize(Real(F), S);
    };
    M.xLock = [](sqlite3_file* F, int L) { return Real(F)->pMethods->xLock(Real(F), L); };
    M.xUnlock = [](sqlite3_file* F, int L) { return Real(F)->pMethods->xUnlock(Real(F), L); };
    M.xCheckReservedLock = [](sqlite3_file* F, int* Out) {
      return Real(F)->pMethods->xCheckReservedLock(Real(F), Out);
    };
    M.xFileControl = [](sqlite3_file* F, int Op, void* Arg) {
      return Real(F)->pMethods->xFileControl(Real(F), Op, Arg);
    };
    M.xSectorSize = [](sqlite3_file* F) { return Real(F)->pMethods->xSectorSize(Real(F)); };
    M.xDeviceCharacteristics = [](sqlite3_file* F) {
      return Real(F)->pMethods->xDeviceCharacteristics(Real(F));
    };
    return M;
  }

  sqlite3_vfs FVfs{};
};
