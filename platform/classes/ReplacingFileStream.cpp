// ReplacingFileStream.cpp - a new file beside its target, renamed over it when complete.
#include "platform/classes/ReplacingFileStream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileWriteCause.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The name of the new file is the target's, shortened so that the decoration fits a file name.
constexpr std::size_t kWorkNameStem = 200;

TReplacingFileStream::TFaultHook& FaultHook() {
  static TReplacingFileStream::TFaultHook Hook;
  return Hook;
}

int PlantedFault(TFileWriteStep Step, Int64 Count = 0) {
  return FaultHook() ? FaultHook()(Step, Count) : 0;
}

// Six letters and digits, different for every call of the process and across processes.
std::string UniqueSuffix() {
  static std::atomic<unsigned long long> Counter{0};
  unsigned long long N = static_cast<unsigned long long>(
                             std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<unsigned long long>(::getpid()) << 40) ^
                         (++Counter * 0x9E3779B97F4A7C15ull);
  static const char Digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string S;
  for (int I = 0; I < 6; ++I, N /= 36) S += Digits[N % 36];
  return S;
}

// Where the target's name leads: a symbolic link is followed to the file it names.
std::string ResolvedTarget(const std::string& Path) {
  struct stat Link{};
  if (::lstat(Path.c_str(), &Link) != 0 || !S_ISLNK(Link.st_mode)) return Path;
  std::error_code Error;
  const std::filesystem::path Resolved = std::filesystem::canonical(Path, Error);
  return Error ? Path : Resolved.string();
}

}  // namespace

TReplacingFileStream::TFaultHook TReplacingFileStream::SetFaultHookForTests(TFaultHook Hook) {
  TFaultHook Previous = std::move(FaultHook());
  FaultHook() = std::move(Hook);
  return Previous;
}

TReplacingFileStream::TReplacingFileStream(const String& FileName) : FFileName(FileName) {
  Begin(ResolvedTarget(StringToUtf8(FileName)));
}

void TReplacingFileStream::Begin(const std::string& Path) {
  struct stat Old{};
  const bool Exists = ::stat(Path.c_str(), &Old) == 0;
  if (Exists && S_ISDIR(Old.st_mode)) Fail(fwsCreate, EISDIR);
  if (const int Code = PlantedFault(fwsCreate)) Fail(fwsCreate, Code);
  if (Exists && !S_ISREG(Old.st_mode)) {
    // A device or a pipe takes the bytes as they come; there is nothing to rename over it.
    FInPlace = true;
    FWork = Path;
    FHandle = ::open(Path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (FHandle < 0) Fail(fwsCreate, errno);
    return;
  }
  // A file the user made read-only is not replaced behind its back.
  if (Exists && ::access(Path.c_str(), W_OK) != 0) Fail(fwsCreate, errno);
  const std::filesystem::path Target(Path);
  FName = Target.filename().string();
  if (FName.empty()) Fail(fwsCreate, EISDIR);
  if (FName.size() > NAME_MAX) Fail(fwsCreate, ENAMETOOLONG);
  FFolder = Target.has_parent_path() ? Target.parent_path().string() : std::string(".");
  FFolderHandle = ::open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (FFolderHandle < 0) Fail(fwsCreate, errno);
  struct stat Folder{};
  ::fstat(FFolderHandle, &Folder);
  FFolderDevice = Folder.st_dev;
  FFolderInode = Folder.st_ino;
  for (int Attempt = 0; FHandle < 0; ++Attempt) {
    FWork = "." + FName.substr(0, kWorkNameStem) + ".~" + UniqueSuffix();
    FHandle = ::openat(FFolderHandle, FWork.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FHandle < 0 && (errno != EEXIST || Attempt == 100)) {
      const int Code = errno;
      FWork.clear();
      Fail(fwsCreate, Code);
    }
  }
  if (Exists) {
    // The new file keeps what the old one had: its permissions and, where allowed, its owner.
    if (::fchown(FHandle, Old.st_uid, Old.st_gid) != 0) {
      // Only the owner or the administrator may give a file away; the file stays the writer's.
    }
    ::fchmod(FHandle, Old.st_mode & 07777);
  }
}

TReplacingFileStream::~TReplacingFileStream() {
  if (!FDone) Abandon();
}

String TReplacingFileStream::WorkName() const {
  if (FInPlace || FWork.empty()) return Utf8ToString(FWork);
  return Utf8ToString(FFolder + "/" + FWork);
}

void TReplacingFileStream::Fail(TFileWriteStep Step, int Code) {
  Fail(Step, FileWriteCause(Code, FFileName));
}

void TReplacingFileStream::Fail(TFileWriteStep Step, const String& Cause) {
  Abandon();
  FFailure = FileNotSavedText(FFileName, Cause);
  if (Step == fwsCreate) throw EFCreateError(FFailure);
  throw EWriteError(FFailure);
}

void TReplacingFileStream::Abandon() {
  FDone = true;
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  if (!FInPlace && !FWork.empty() && FFolderHandle >= 0) ::unlinkat(FFolderHandle, FWork.c_str(), 0);
  FWork.clear();
  if (FFolderHandle >= 0) ::close(FFolderHandle);
  FFolderHandle = -1;
}

Int64 TReplacingFileStream::Read(void* Buffer, Int64 Count) {
  return FHandle < 0 ? 0 : ReadFromHandle(FHandle, Buffer, Count);
}

Int64 TReplacingFileStream::Write(const void* Buffer, Int64 Count) {
  if (!FFailure.empty()) throw EWriteError(FFailure);
  if (Count <= 0) return 0;
  if (FHandle < 0) throw EWriteError(FileNotSavedText(FFileName, FileWriteCause(EBADF, FFileName)));
  if (const int Code = PlantedFault(fwsWrite, Count)) Fail(fwsWrite, Code);
  Int64 Done = 0;
  while (Done < Count) {
    const ssize_t N = ::write(FHandle, static_cast<const Byte*>(Buffer) + Done,
                              static_cast<std::size_t>(Count - Done));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) Fail(fwsWrite, errno);
    if (N == 0) Fail(fwsWrite, ENOSPC);
    Done += N;
  }
  return Done;
}

Int64 TReplacingFileStream::Seek(Int64 Offset, TSeekOrigin Origin) {
  if (FHandle < 0) return -1;
  const int Whence = Origin == soBeginning ? SEEK_SET : Origin == soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(FHandle, Offset, Whence);
}

void TReplacingFileStream::SetSize(Int64 NewSize) {
  if (FHandle < 0) return;
  const Int64 Pos = Position();
  if (::ftruncate(FHandle, NewSize) != 0) Fail(fwsWrite, errno);
  if (Pos > NewSize) Seek(NewSize, soBeginning);
}

// Whether the folder's path still leads to the folder the file was begun in: a folder removed
// or moved meanwhile would take the finished file somewhere the user never asked for.
bool TReplacingFileStream::FolderStillNamed() const {
  struct stat Named{};
  return ::stat(FFolder.c_str(), &Named) == 0 && Named.st_dev == FFolderDevice &&
         Named.st_ino == FFolderInode && Named.st_nlink > 0;
}

void TReplacingFileStream::CommitInPlace() {
  if (const int Code = PlantedFault(fwsSync)) Fail(fwsSync, Code);
  // A device that keeps nothing (a pipe, a terminal) has nothing to flush.
  if (::fsync(FHandle) != 0 && errno != EINVAL && errno != EROFS) Fail(fwsSync, errno);
  const int Closed = ::close(FHandle);
  FHandle = -1;
  if (Closed != 0) Fail(fwsSync, errno);
  FDone = true;
}

void TReplacingFileStream::Commit() {
  if (!FFailure.empty()) throw EWriteError(FFailure);
  if (FDone) return;
  if (FInPlace) return CommitInPlace();
  if (const int Code = PlantedFault(fwsSync)) Fail(fwsSync, Code);
  // The data and the size reach the disk before the name does; the times need not.
  if (::fdatasync(FHandle) != 0) Fail(fwsSync, errno);
  const int Closed = ::close(FHandle);
  FHandle = -1;
  if (Closed != 0) Fail(fwsSync, errno);
  if (const int Code = PlantedFault(fwsRename)) Fail(fwsRename, Code);
  if (!FolderStillNamed()) Fail(fwsRename, u"папка удалена во время записи");
  if (::renameat(FFolderHandle, FWork.c_str(), FFolderHandle, FName.c_str()) != 0)
    Fail(fwsRename, errno);
  FWork.clear();
  // The rename itself reaches the disk with the folder. The file is in place whatever this
  // says: a failure here is not one of the save, which every reader already sees whole.
  ::fsync(FFolderHandle);
  ::close(FFolderHandle);
  FFolderHandle = -1;
  FDone = true;
}

void ReplaceFile(const String& FileName, const std::function<void(TStream*)>& Write) {
  TReplacingFileStream File(FileName);
  Write(&File);
  File.Commit();
}
