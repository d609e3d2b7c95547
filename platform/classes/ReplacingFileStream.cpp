// ReplacingFileStream.cpp - a new file beside its target, renamed over it when complete.
#include "platform/classes/ReplacingFileStream.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>

#include "platform/classes/FileAttributes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileWriteCause.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The name of the new file is the target's, shortened so that the decoration fits a file name.
constexpr std::size_t kWorkNameStem = 200;
// As many links as the system follows in one name.
constexpr int kMostLinks = 40;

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

// Where the target's name leads: a symbolic link is followed, link by link, to the name it
// gives, which need not exist (a dangling link is written where it points, and stays a link).
// Empty for links that lead round in a circle or too far.
std::string ResolvedTarget(const std::string& Named) {
  std::filesystem::path Path(Named);
  for (int Hops = 0; Hops <= kMostLinks; ++Hops) {
    struct stat Link{};
    if (::lstat(Path.c_str(), &Link) != 0 || !S_ISLNK(Link.st_mode)) return Path.string();
    std::error_code Error;
    const std::filesystem::path Next = std::filesystem::read_symlink(Path, Error);
    if (Error) return Path.string();
    Path = Next.is_absolute() ? Next : Path.parent_path() / Next;
  }
  return std::string();
}

}  // namespace

TReplacingFileStream::TFaultHook TReplacingFileStream::SetFaultHookForTests(TFaultHook Hook) {
  TFaultHook Previous = std::move(FaultHook());
  FaultHook() = std::move(Hook);
  return Previous;
}

TReplacingFileStream::TReplacingFileStream(const String& FileName) : FFileName(FileName) {
  FTarget = ResolvedTarget(StringToUtf8(FileName));
  if (FTarget.empty()) Fail(fwsCreate, ELOOP);
  Begin(FTarget);
}

void TReplacingFileStream::Begin(const std::string& Path) {
  IgnoreFileSizeSignal();
  struct stat Old{};
  const bool Exists = ::stat(Path.c_str(), &Old) == 0;
  if (Exists && S_ISDIR(Old.st_mode)) Fail(fwsCreate, EISDIR);
  if (const int Code = PlantedFault(fwsCreate)) Fail(fwsCreate, Code);
  // A device or a pipe takes the bytes as they come; there is nothing to rename over it.
  if (Exists && !S_ISREG(Old.st_mode)) return BeginInPlace(Path, false);
  // A file the user made read-only is not replaced behind its back.
  if (Exists && ::faccessat(AT_FDCWD, Path.c_str(), W_OK, AT_EACCESS) != 0) Fail(fwsCreate, errno);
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
  // A file of several names (hard links) is written where it is: every name then leads to
  // the new contents, as a rename would give to one name only.
  if (Exists && Old.st_nlink > 1) return BeginInPlace(Path, true);
  for (int Attempt = 0; FHandle < 0; ++Attempt) {
    FWork = "." + FName.substr(0, kWorkNameStem) + ".~" + UniqueSuffix();
    NoteNewFile();
    FHandle = ::openat(FFolderHandle, FWork.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (FHandle >= 0 || (errno == EEXIST && Attempt < 100)) continue;
    const int Code = errno;
    FWork.clear();
    ForgetNewFile();
    // A folder that takes no new file may still let its files be written: the file is, in
    // place, its old bytes kept to put back should the write fail.
    if (Exists && (Code == EACCES || Code == EPERM)) return BeginInPlace(Path, true);
    Fail(fwsCreate, Code);
  }
  if (!Exists) return;
  FKept = KeepFileAttributes(Path, FHandle);
  if (FKept->Exact) return;
  // The new file would not be the old one's as it was: the old one is written instead.
  ::close(FHandle);
  FHandle = -1;
  ::unlinkat(FFolderHandle, FWork.c_str(), 0);
  ForgetNewFile();
  FKept.reset();
  BeginInPlace(Path, true);
}

// Notes the new file about to be made in a record, for the next start to remove should this
// writer end before the file is renamed. A writer that cannot note it writes all the same.
void TReplacingFileStream::NoteNewFile() {
  if (!FNewFileNote) FNewFileNote = std::make_unique<TRecoveryRecord>();
  std::error_code Error;
  const std::filesystem::path Folder = std::filesystem::absolute(FFolder, Error);
  if (Error || FNewFileNote->NoteUnfinishedFile((Folder / FWork).string(), FFolderHandle) != 0) ForgetNewFile();
}

void TReplacingFileStream::ForgetNewFile() {
  if (FNewFileNote) FNewFileNote->Remove();
  FNewFileNote.reset();
}

// The target is written through its own name: a device as it comes, a regular file (KeepOld)
// with its old bytes kept in a record to put back should the write not end; either way from
// its start.
void TReplacingFileStream::BeginInPlace(const std::string& Path, bool KeepOld) {
  FInPlace = true;
  FWork = Path;
  if (FFolderHandle >= 0) ::close(FFolderHandle);
  FFolderHandle = -1;
  FHandle = ::open(Path.c_str(), (KeepOld ? O_RDWR : O_WRONLY | O_TRUNC) | O_CLOEXEC);
  // Allowed to write but not to read: the old bytes cannot be kept, so the target is left as
  // it is until the new ones are whole.
  if (FHandle < 0 && KeepOld && errno == EACCES) return BeginStaged(Path);
  if (FHandle < 0) Fail(fwsCreate, errno);
  if (!KeepOld) return;
  FRecord = std::make_unique<TRecoveryRecord>();
  if (const int Code = FRecord->Begin(rkOldContents, Path, FHandle)) FailRecord(Code);
  if (const int Code = FRecord->KeepOldContents(FHandle)) FailRecord(Code);
  FKeepOld = true;
  if (::lseek(FHandle, 0, SEEK_SET) != 0 || ::ftruncate(FHandle, 0) != 0) Fail(fwsCreate, errno);
}

void TReplacingFileStream::BeginStaged(const std::string& Path) {
  FTargetHandle = ::open(Path.c_str(), O_WRONLY | O_CLOEXEC);
  if (FTargetHandle < 0) Fail(fwsCreate, errno);
  FRecord = std::make_unique<TRecoveryRecord>();
  if (const int Code = FRecord->Begin(rkNewContents, Path, FTargetHandle)) FailRecord(Code);
  FHandle = ::fcntl(FRecord->Handle(), F_DUPFD_CLOEXEC, 0);
  if (FHandle < 0) Fail(fwsCreate, errno);
}

void TReplacingFileStream::FailRecord(int Code) {
  Fail(fwsCreate, u"не удалось сохранить копию прежнего содержимого в папке восстановления (" +
                      FileWriteCause(Code) + u")");
}

// Puts the old bytes of a file written in place back; false where the disk did not let it (the
// record then stays for the next start).
bool TReplacingFileStream::PutOldBytesBack() {
  FKeepOld = false;
  const int Handle = FHandle >= 0 ? FHandle : ::open(FWork.c_str(), O_WRONLY | O_CLOEXEC);
  if (Handle < 0) return false;
  const bool Put = FRecord->PutInto(Handle) == 0;
  if (Handle != FHandle) ::close(Handle);
  return Put;
}

TReplacingFileStream::~TReplacingFileStream() {
  if (!FDone) Abandon();
}

String TReplacingFileStream::WorkName() const {
  if (FTargetHandle >= 0) return Utf8ToString(FRecord->BytesPath());
  if (FInPlace || FWork.empty()) return Utf8ToString(FWork);
  return Utf8ToString(FFolder + "/" + FWork);
}

void TReplacingFileStream::Fail(TFileWriteStep Step, int Code) {
  // Where a link leads, the folder of its file is the one that is missing or refuses.
  Fail(Step, FileWriteCause(Code, FTarget.empty() ? FFileName : Utf8ToString(FTarget)));
}

void TReplacingFileStream::Fail(TFileWriteStep Step, const String& Cause) {
  Abandon();
  FFailure = FileNotSavedText(FFileName, Cause);
  if (Step == fwsCreate) throw EFCreateError(FFailure);
  throw EWriteError(FFailure);
}

void TReplacingFileStream::Abandon() {
  FDone = true;
  // Old bytes that could not be put back now are left to the next start.
  if (FKeepOld && !PutOldBytesBack()) FRecord.reset();
  if (FRecord) FRecord->Remove();
  FRecord.reset();
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
  if (FTargetHandle >= 0) ::close(FTargetHandle);
  FTargetHandle = -1;
  if (!FInPlace && !FWork.empty() && FFolderHandle >= 0) ::unlinkat(FFolderHandle, FWork.c_str(), 0);
  ForgetNewFile();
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
  if (FTargetHandle >= 0) return CommitStaged();
  if (const int Code = PlantedFault(fwsSync)) Fail(fwsSync, Code);
  // A device that keeps nothing (a pipe, a terminal) has nothing to flush.
  if (::fsync(FHandle) != 0 && errno != EINVAL && errno != EROFS) Fail(fwsSync, errno);
  // As a replaced file, one written in place is saved only where the user named it.
  if (FKeepOld && !NameStillLeadsToFile()) Fail(fwsSync, u"папка удалена во время записи");
  const int Closed = ::close(FHandle);
  FHandle = -1;
  if (Closed != 0) Fail(fwsSync, errno);
  FKeepOld = false;
  if (FRecord) FRecord->Remove();
  FRecord.reset();
  FDone = true;
}

// The new bytes, whole in the record, go over the target: first everything that could refuse
// them (the size limit, the space), then, the record marked complete for the next start should
// this one be cut short, the copy.
void TReplacingFileStream::CommitStaged() {
  if (const int Code = PlantedFault(fwsSync)) Fail(fwsSync, Code);
  struct stat New{};
  if (::fstat(FHandle, &New) != 0) Fail(fwsSync, errno);
  rlimit Limit{};
  if (::getrlimit(RLIMIT_FSIZE, &Limit) == 0 && Limit.rlim_cur != RLIM_INFINITY &&
      rlim_t(New.st_size) > Limit.rlim_cur)
    Fail(fwsSync, EFBIG);
  if (New.st_size > 0 && ::fallocate(FTargetHandle, FALLOC_FL_KEEP_SIZE, 0, New.st_size) != 0 &&
      (errno == ENOSPC || errno == EDQUOT))
    Fail(fwsSync, errno);
  if (!NameStillLeadsToFile()) Fail(fwsSync, u"папка удалена во время записи");
  if (const int Code = FRecord->MarkComplete()) Fail(fwsSync, Code);
  const auto CopyStep = [](Int64 Done) { return PlantedFault(fwsCopyIn, Done); };
  if (const int Code = FRecord->PutInto(FTargetHandle, CopyStep)) {
    FRecord.reset();   // the next start copies the new bytes in
    Fail(fwsSync, Code);
  }
  FRecord->Remove();
  FRecord.reset();
  ::close(FHandle);
  ::close(FTargetHandle);
  FHandle = FTargetHandle = -1;
  FDone = true;
}

bool TReplacingFileStream::NameStillLeadsToFile() const {
  struct stat Named{}, Open{};
  return ::stat(FTarget.c_str(), &Named) == 0 && ::fstat(FTargetHandle >= 0 ? FTargetHandle : FHandle, &Open) == 0 &&
         Named.st_dev == Open.st_dev && Named.st_ino == Open.st_ino;
}

void TReplacingFileStream::Commit() {
  if (!FFailure.empty()) throw EWriteError(FFailure);
  if (FDone) return;
  if (FInPlace) return CommitInPlace();
  if (FKept) RestoreKeptMode(FHandle, *FKept);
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
  ForgetNewFile();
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
