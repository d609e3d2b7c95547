// FileFaults.h - faults planted in the writing of files, for tests: a step of every replacing
// write failing with a system error (the disk full, an I/O error) or raising, a folder that
// refuses new files, a limit on the size of files, and the folder's contents to compare.
#pragma once

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/rtl/Exceptions.h"

// Every file of a folder with its bytes: what a failed write must leave as it was.
inline std::map<std::string, std::string> FolderFiles(const std::filesystem::path& Dir) {
  std::map<std::string, std::string> Files;
  std::error_code Error;
  for (const auto& E : std::filesystem::directory_iterator(Dir, Error)) {
    std::ifstream In(E.path(), std::ios::binary);
    std::stringstream S;
    S << In.rdbuf();
    Files[E.path().filename().string()] = S.str();
  }
  return Files;
}

// While it lives, the step of the replacing writes that the count reaches fails: with the
// system error Code, or, when Code is 0, with what Act does (raise, remove a folder) before the
// step goes on. Steps counts every step met; Step counts only those of one kind, or all when
// Kind is -1. The final copy of a write-only file's new bytes (fwsCopyIn) counts only when
// asked for by its kind: a fault there leaves the new bytes for the next start to copy in, not
// the old file (the write recovery tests cover it).
class TPlantedFileFault {
public:
  TPlantedFileFault(int Kind, int Nth, int Code, std::function<void()> Act = nullptr)
      : FKind(Kind), FNth(Nth), FCode(Code), FAct(std::move(Act)) {
    FPrevious = TReplacingFileStream::SetFaultHookForTests([this](TFileWriteStep Step, Int64) {
      if (Step == fwsCopyIn && FKind != fwsCopyIn) return 0;
      ++Steps;
      if (FKind >= 0 && Step != FKind) return 0;
      if (++FSeen != FNth) return 0;
      ++Planted;
      if (FAct) FAct();
      return FCode;
    });
  }
  ~TPlantedFileFault() { TReplacingFileStream::SetFaultHookForTests(std::move(FPrevious)); }
  TPlantedFileFault(const TPlantedFileFault&) = delete;
  TPlantedFileFault& operator=(const TPlantedFileFault&) = delete;

  int Steps = 0;     // steps met
  int Planted = 0;   // 1 once the fault went off

private:
  int FKind, FNth, FCode, FSeen = 0;
  std::function<void()> FAct;
  TReplacingFileStream::TFaultHook FPrevious;
};

// A folder that refuses new files while this lives, as one without the user's permission does:
// made immutable for the administrator (whom permissions do not stop), read-only otherwise.
// Works() is false where neither can be done (a file system without the flag).
class TDeniedFolder {
public:
  explicit TDeniedFolder(const std::filesystem::path& Dir) : FDir(Dir) {
    if (::geteuid() != 0) {
      FMode = std::filesystem::status(Dir).permissions();
      std::filesystem::permissions(Dir, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::owner_exec);
      FWorks = true;
      return;
    }
    const int Fd = ::open(Dir.c_str(), O_RDONLY | O_DIRECTORY);
    int Flags = 0;
    if (Fd >= 0 && ::ioctl(Fd, FS_IOC_GETFLAGS, &Flags) == 0) {
      FFlags = Flags;
      Flags |= FS_IMMUTABLE_FL;
      FWorks = FImmutable = ::ioctl(Fd, FS_IOC_SETFLAGS, &Flags) == 0;
    }
    if (Fd >= 0) ::close(Fd);
  }
  ~TDeniedFolder() {
    if (!FWorks) return;
    if (!FImmutable) {
      std::filesystem::permissions(FDir, FMode);
      return;
    }
    const int Fd = ::open(FDir.c_str(), O_RDONLY | O_DIRECTORY);
    if (Fd >= 0) {
      ::ioctl(Fd, FS_IOC_SETFLAGS, &FFlags);
      ::close(Fd);
    }
  }
  TDeniedFolder(const TDeniedFolder&) = delete;
  TDeniedFolder& operator=(const TDeniedFolder&) = delete;
  bool Works() const { return FWorks; }

private:
  std::filesystem::path FDir;
  std::filesystem::perms FMode{};
  int FFlags = 0;
  bool FWorks = false, FImmutable = false;
};

// While it lives, the records of files written in place (WriteRecovery.h) go to a recovery
// folder of its own under Dir, open to every user (the writers of a test may act as others);
// Records() lists what is left in it.
class TTestRecoveryFolder {
public:
  explicit TTestRecoveryFolder(const std::filesystem::path& Dir) : FState(Dir) {
    const char* Was = std::getenv("XDG_STATE_HOME");
    if (Was) FWas = Was;
    FHad = Was != nullptr;
    std::filesystem::create_directories(Folder());
    for (const std::filesystem::path& P : {FState, FState / "vorenta", Folder()})
      std::filesystem::permissions(P, std::filesystem::perms(01777));
    ::setenv("XDG_STATE_HOME", FState.c_str(), 1);
  }
  ~TTestRecoveryFolder() {
    if (FHad)
      ::setenv("XDG_STATE_HOME", FWas.c_str(), 1);
    else
      ::unsetenv("XDG_STATE_HOME");
    std::error_code Error;
    std::filesystem::remove_all(FState, Error);
  }
  TTestRecoveryFolder(const TTestRecoveryFolder&) = delete;
  TTestRecoveryFolder& operator=(const TTestRecoveryFolder&) = delete;

  std::filesystem::path Folder() const { return FState / "vorenta" / "recovery"; }
  std::map<std::string, std::string> Records() const { return FolderFiles(Folder()); }

private:
  std::filesystem::path FState;
  std::string FWas;
  bool FHad = false;
};

// While it lives, no file of the process grows past Bytes: the write that would goes as far
// as the limit and then fails with EFBIG, as the system makes it, in the program's own writes
// and in a library's alike.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t Bytes) {
    ::getrlimit(RLIMIT_FSIZE, &FOld);
    FOldSignal = ::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit = FOld;
    Limit.rlim_cur = Bytes;
    ::setrlimit(RLIMIT_FSIZE, &Limit);
  }
  ~TFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &FOld);
    ::signal(SIGXFSZ, FOldSignal);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit FOld{};
  sighandler_t FOldSignal = nullptr;
};
