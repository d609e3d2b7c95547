// WriteRecovery.cpp - records of files written in place, and their recovery at the next start.
#include "platform/classes/WriteRecovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>

#include "platform/rtl/FileWriteCause.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr std::string_view kInfoHead = "vorenta-recovery 1\n";
constexpr std::string_view kInfoEnding = ".info";
// Every copy goes through one buffer of this size, so a target of any length costs the same
// memory.
constexpr std::size_t kCopyChunk = 256 * 1024;

bool EndsWith(std::string_view S, std::string_view Tail) {
  return S.size() >= Tail.size() && S.substr(S.size() - Tail.size()) == Tail;
}

// Makes Path a folder of the user's alone when missing; 0 or the system error.
int MadeFolder(const std::string& Path) {
  // An entry that already exists counts as made and keeps its own mode; only a newly made folder
  // gets 0700.
  if (::mkdir(Path.c_str(), 0700) == 0 || errno == EEXIST) return 0;
  return errno;
}

std::string HomeFolder() {
  const char* Home = std::getenv("HOME");
  // Only an absolute HOME is taken; otherwise the password entry of the effective user is used,
  // and an empty string means neither was found.
  if (Home && *Home == '/') return Home;
  const passwd* User = ::getpwuid(::geteuid());
  return User && User->pw_dir ? User->pw_dir : std::string();
}

// pwrite may write less than asked, so the loop resumes at At plus what is done. For example, 300
// of 1000 bytes written leaves 700 to write at At+300. EINTR is retried, and a write of zero bytes
// is taken as ENOSPC.
int WriteAll(int Handle, const char* Bytes, std::size_t Count, off_t At) {
  for (std::size_t Done = 0; Done < Count;) {
    const ssize_t N = ::pwrite(Handle, Bytes + Done, Count - Done, At + off_t(Done));
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return errno;
    if (N == 0) return ENOSPC;
    Done += std::size_t(N);
  }
  return 0;
}

// Copies every byte of From over To from its start and cuts To to their count; 0 or the
// system error. BeforeChunk, when set, is asked before each chunk goes (given the bytes done)
// and may refuse it with an error code.
int CopyWhole(int From, int To, const std::function<int(Int64)>& BeforeChunk = nullptr) {
  // Reads and writes at the same offsets, and the ftruncate after the loop cuts To to the bytes
  // copied. For example, a 10 MB target given 4 MB of old bytes ends at exactly 4 MB.
  std::string Chunk(kCopyChunk, '\0');
  off_t At = 0;
  for (;;) {
    const ssize_t N = ::pread(From, Chunk.data(), Chunk.size(), At);
    if (N < 0 && errno == EINTR) continue;
    if (N < 0) return errno;
    if (N == 0) break;
    // BeforeChunk is asked after the read, so a refusal leaves To holding exactly the chunks
    // before At.
    if (BeforeChunk)
      if (const int Code = BeforeChunk(Int64(At))) return Code;
    if (const int Code = WriteAll(To, Chunk.data(), std::size_t(N), At)) return Code;
    At += N;
  }
  if (::ftruncate(To, At) != 0) return errno;
  return 0;
}

std::string UniqueId() {
  static std::atomic<unsigned long long> Counter{0};
  // The counter keeps two calls within one clock tick apart, and the process id in front keeps two
  // processes apart.
  unsigned long long N = static_cast<unsigned long long>(
                             std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (++Counter * 0x9E3779B97F4A7C15ull);
  static const char Digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string S = std::to_string(::getpid()) + "-";
  // Eight base-36 digits of N, lowest first. If the name is taken anyway, Begin tries another.
  for (int I = 0; I < 8; ++I, N /= 36) S += Digits[N % 36];
  return S;
}

void SyncFolder(const std::string& Folder) {
  const int Handle = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Handle < 0) return;
  ::fsync(Handle);
  ::close(Handle);
}

std::string FolderOf(const std::string& Path) { return Path.substr(0, Path.rfind('/')); }

bool ReadInfo(const std::string& Path, TRecoveryInfo& Info) {
  // O_NOFOLLOW and the regular-file check keep a link or a device in the folder from being read.
  // An oversized file is refused before any memory is given to it, and a short read fails the
  // whole info.
  const int Handle = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (Handle < 0) return false;
  struct stat S{};
  std::string Text;
  bool Read = false;
  if (::fstat(Handle, &S) == 0 && S_ISREG(S.st_mode) && std::size_t(S.st_size) <= kMostRecoveryInfoBytes) {
    Text.resize(std::size_t(S.st_size));
    Read = ::pread(Handle, Text.data(), Text.size(), 0) == ssize_t(Text.size());
  }
  ::close(Handle);
  return Read && ParseRecoveryInfo(Text, Info);
}

// Whether Name has the form of a replace's new file: ".<name>.~XXXXXX".
bool IsUnfinishedFileName(std::string_view Name) {
  // A dot, at least one character, then ".~" and six more. For example, ".a.txt.~Ab12Cd" passes
  // and "a.txt" does not.
  return Name.size() > 9 && Name[0] == '.' && Name.compare(Name.size() - 8, 2, ".~") == 0;
}

// Removes the unfinished new file an info names, if its folder is still the one it was made in.
void RemoveUnfinishedFile(const TRecoveryInfo& Info) {
  const std::size_t Slash = Info.Target.rfind('/');
  const std::string Name = Info.Target.substr(Slash + 1);
  if (!IsUnfinishedFileName(Name)) return;
  const int Folder = ::open(Slash == 0 ? "/" : Info.Target.substr(0, Slash).c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (Folder < 0) return;
  struct stat S{};
  // The folder must still have the device and inode kept at noting time. unlinkat acts on the
  // folder handle that was checked, so the name is not looked up again.
  if (::fstat(Folder, &S) == 0 && S.st_dev == Info.Device && S.st_ino == Info.Inode)
    ::unlinkat(Folder, Name.c_str(), 0);
  ::close(Folder);
}

// The info goes first: bytes left without one are never put back, and the later sweep removes
// them.
void RemoveRecordFiles(const std::string& Bytes) {
  ::unlink((Bytes + std::string(kInfoEnding)).c_str());
  ::unlink(Bytes.c_str());
}

// Puts back the record of Bytes; an empty text when done (or nothing was to be done), else why
// not, in Russian.
String Recovered(const std::string& Bytes, const TRecoveryInfo& Info) {
  const int Handle = ::open(Bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (Handle < 0) return FileWriteCause(errno, Utf8ToString(Bytes));
  String Cause;
  // The writer holds LOCK_EX while it lives, so a lock not granted now means a live writer, and
  // the record is skipped without a cause.
  if (::flock(Handle, LOCK_EX | LOCK_NB) != 0) {
    ::close(Handle);
    return String();   // its writer is still at work
  }
  if (Info.Kind == rkUnfinishedFile) {
    RemoveUnfinishedFile(Info);
    RemoveRecordFiles(Bytes);
    ::close(Handle);
    return String();
  }
  // O_NONBLOCK keeps the open from waiting should the path now name a FIFO. O_WRONLY needs only
  // write permission on the target.
  const int Target = ::open(Info.Target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  struct stat S{};
  if (Target < 0) {
    Cause = FileWriteCause(errno, Utf8ToString(Info.Target));
  } else if (::fstat(Target, &S) != 0 || S.st_dev != Info.Device || S.st_ino != Info.Inode) {
    Cause = u"под этим именем теперь другой файл";
  } else if (const int Code = CopyWhole(Handle, Target)) {
    Cause = FileWriteCause(Code, Utf8ToString(Info.Target));
  } else {
    ::fsync(Target);
  }
  if (Target >= 0) ::close(Target);
  // Only a full copy removes the record; after any failure the bytes stay where the message says.
  if (Cause.empty()) RemoveRecordFiles(Bytes);
  ::close(Handle);
  return Cause;
}

}  // namespace

bool ParseRecoveryInfo(std::string_view Text, TRecoveryInfo& Info) {
  // Info is filled only once every part has passed, so rejected text leaves it unchanged.
  if (Text.size() > kMostRecoveryInfoBytes || Text.substr(0, kInfoHead.size()) != kInfoHead) return false;
  std::size_t At = kInfoHead.size();
  if (Text.size() < At + 2 || Text[At + 1] != '\n') return false;
  const char Kind = Text[At];
  if (Kind != rkOldContents && Kind != rkNewContents && Kind != rkUnfinishedFile) return false;
  At += 2;
  const std::size_t LineEnd = Text.find('\n', At);
  if (LineEnd == std::string_view::npos) return false;
  const std::string Ids(Text.substr(At, LineEnd - At));
  // Two decimal numbers and one space between: nothing strtoull would also take (signs, blanks).
  const std::size_t Space = Ids.find(' ');
  // "2049 131" passes. " 2049 131", "2049 131 ", "2049  131" and "-1 5" fail here, before strtoull
  // could accept them.
  if (Space == 0 || Space == std::string::npos || Space + 1 == Ids.size() ||
      Ids.find_first_not_of("0123456789 ") != std::string::npos || Ids.find(' ', Space + 1) != std::string::npos)
    return false;
  // errno is cleared first, so ERANGE afterwards means one of the two numbers overflowed.
  errno = 0;
  const unsigned long long Device = std::strtoull(Ids.c_str(), nullptr, 10);
  const unsigned long long Inode = std::strtoull(Ids.c_str() + Space + 1, nullptr, 10);
  if (errno == ERANGE) return false;
  // The path is the rest of the text. It must be absolute and free of NUL, since it reaches open
  // as a C string.
  const std::string_view Target = Text.substr(LineEnd + 1);
  if (Target.empty() || Target[0] != '/' || Target.find('\0') != std::string_view::npos) return false;
  Info.Kind = Kind;
  Info.Device = Device;
  Info.Inode = Inode;
  Info.Target = std::string(Target);
  return true;
}

void IgnoreFileSizeSignal() {
  struct sigaction Current{};
  // Only the default action is replaced; a handler or an ignore that was set earlier stays.
  if (::sigaction(SIGXFSZ, nullptr, &Current) != 0 || Current.sa_handler != SIG_DFL) return;
  struct sigaction Ignore{};
  Ignore.sa_handler = SIG_IGN;
  sigemptyset(&Ignore.sa_mask);
  ::sigaction(SIGXFSZ, &Ignore, nullptr);
}

std::string RecoveryFolder(int& Code) {
  const char* State = std::getenv("XDG_STATE_HOME");
  std::string Base = State && *State == '/' ? State : std::string();
  if (Base.empty()) {
    const std::string Home = HomeFolder();
    Code = Home.empty() ? ENOENT : 0;
    if (Code) return std::string();
    Base = Home + "/.local";
    // MadeFolder makes one level at a time, so .local is made here, and the loop makes state and
    // the levels below it.
    if ((Code = MadeFolder(Base)) != 0) return std::string();
    Base += "/state";
  }
  for (const std::string& Folder : {Base, Base + "/vorenta", Base + "/vorenta/recovery"})
    if ((Code = MadeFolder(Folder)) != 0) return std::string();
  return Base + "/vorenta/recovery";
}

TRecoveryRecord::~TRecoveryRecord() {
  // Closing releases the lock but keeps both files, so the next start treats this record as one
  // its writer left.
  if (FHandle >= 0) ::close(FHandle);
}

int TRecoveryRecord::Begin(TRecordKind Kind, const std::string& Target, int TargetHandle) {
  int Code = 0;
  const std::string Folder = RecoveryFolder(Code);
  if (Folder.empty()) return Code;
  struct stat S{};
  // Device and inode come from the open handle, not the path, so recovery knows the very file that
  // was written. For a noted new file this is the folder.
  if (::fstat(TargetHandle, &S) != 0) return errno;
  FKind = Kind;
  FTarget = Target;
  FDevice = S.st_dev;
  FInode = S.st_ino;
  // O_EXCL never reuses an existing file: a taken name draws another id, and EEXIST is returned
  // after about a hundred tries.
  for (int Attempt = 0; FHandle < 0; ++Attempt) {
    FBytes = Folder + "/" + UniqueId();
    FHandle = ::open(FBytes.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (FHandle < 0 && (errno != EEXIST || Attempt > 100)) {
      Code = errno;
      FBytes.clear();
      return Code;
    }
  }
  // The lock is taken before any info exists, so while this writer lives the next start never
  // takes its record as left behind. A failed lock removes the bytes file.
  if (::flock(FHandle, LOCK_EX) != 0) {
    Code = errno;
    Remove();
    return Code;
  }
  return 0;
}

int TRecoveryRecord::NoteUnfinishedFile(const std::string& Path, int FolderHandle) {
  if (FHandle < 0) {
    if (const int Code = Begin(rkUnfinishedFile, Path, FolderHandle)) return Code;
  }
  // A second call for another name keeps the folder identity taken at Begin and changes only the
  // path.
  FTarget = Path;
  return WriteInfo(false);
}

int TRecoveryRecord::WriteInfo(bool Durable) {
  std::string Text(kInfoHead);
  Text += char(FKind);
  // The kind, then "device inode", then the path with no newline after it, which is the layout
  // ParseRecoveryInfo reads.
  Text += '\n' + std::to_string(FDevice) + " " + std::to_string(FInode) + "\n" + FTarget;
  const std::string Info = FBytes + std::string(kInfoEnding);
  const std::string Next = Info + ".new";
  // The info is written to a side file and renamed over the old one, so a reader sees either the
  // old info or the whole new one.
  const int Handle = ::open(Next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (Handle < 0) return errno;
  int Code = WriteAll(Handle, Text.data(), Text.size(), 0);
  // When Durable, the data is synced before the rename and the folder after it, so after a crash
  // an info exists only together with its bytes.
  if (!Code && Durable && ::fdatasync(Handle) != 0) Code = errno;
  ::close(Handle);
  if (!Code && ::rename(Next.c_str(), Info.c_str()) != 0) Code = errno;
  if (Code) {
    ::unlink(Next.c_str());
    return Code;
  }
  if (Durable) SyncFolder(FolderOf(FBytes));
  return 0;
}

int TRecoveryRecord::KeepOldContents(int TargetHandle) {
  // The bytes reach disk before the info names them; otherwise a crash could leave an info
  // pointing at damaged old contents.
  if (const int Code = CopyWhole(TargetHandle, FHandle)) return Code;
  if (::fdatasync(FHandle) != 0) return errno;
  return WriteInfo(true);
}

int TRecoveryRecord::MarkComplete() {
  // The caller wrote the new bytes through Handle; they are synced before the info makes the
  // record one to copy in.
  if (::fdatasync(FHandle) != 0) return errno;
  return WriteInfo(true);
}

int TRecoveryRecord::PutInto(int TargetHandle, const std::function<int(Int64)>& BeforeChunk) const {
  if (const int Code = CopyWhole(FHandle, TargetHandle, BeforeChunk)) return Code;
  // EINVAL from fsync means the target does not support syncing, so the copy still counts as done.
  if (::fsync(TargetHandle) != 0 && errno != EINVAL) return errno;
  return 0;
}

void TRecoveryRecord::Remove() {
  // The files are removed while the lock is still held, so no other process finds this record
  // unlocked with its files present.
  if (!FBytes.empty()) RemoveRecordFiles(FBytes);
  FBytes.clear();
  if (FHandle >= 0) ::close(FHandle);
  FHandle = -1;
}

std::vector<String> RecoverInterruptedWrites() {
  std::vector<String> Failed;
  int Code = 0;
  const std::string Folder = RecoveryFolder(Code);
  if (Folder.empty()) return Failed;
  DIR* Dir = ::opendir(Folder.c_str());
  if (!Dir) return Failed;
  std::vector<std::string> Names;
  while (const dirent* E = ::readdir(Dir)) Names.emplace_back(E->d_name);
  ::closedir(Dir);
  for (const std::string& Name : Names) {
    if (!EndsWith(Name, kInfoEnding)) continue;
    const std::string Bytes = Folder + "/" + Name.substr(0, Name.size() - kInfoEnding.size());
    TRecoveryInfo Info;
    if (!ReadInfo(Folder + "/" + Name, Info)) continue;
    const String Cause = Recovered(Bytes, Info);
    if (Cause.empty()) continue;
    const String Kept = Utf8ToString(Bytes);
    // Each failure names the target, the cause and the file that still holds its old or new bytes,
    // chosen by the record's kind.
    Failed.push_back(Utf8ToString(Info.Target) + u": " + Cause +
                     (Info.Kind == rkOldContents ? u"; прежнее содержимое сохранено в файле "
                                                 : u"; новое содержимое сохранено в файле ") +
                     Kept);
  }
  // Bytes without an info were never complete, and belong to no write that could be put back.
  for (const std::string& Name : Names) {
    if (Name == "." || Name == ".." || EndsWith(Name, kInfoEnding)) continue;
    const std::string Bytes = Folder + "/" + Name;
    // Bytes whose info still exists were kept by the first pass, failed or locked, and stay.
    if (::access((Bytes + std::string(kInfoEnding)).c_str(), F_OK) == 0) continue;
    const int Handle = ::open(Bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (Handle < 0) continue;
    // A bytes file is removed only if its lock is free; a writer that has not yet written its info
    // holds the lock.
    if (::flock(Handle, LOCK_EX | LOCK_NB) == 0) ::unlink(Bytes.c_str());
    ::close(Handle);
  }
  return Failed;
}

String InterruptedWritesText(const std::vector<String>& Files) {
  // No failures gives an empty string, and so no box.
  if (Files.empty()) return String();
  String Text = u"Запись этих файлов была прервана, и их не удалось вернуть в прежний вид:";
  for (const String& File : Files) Text += u"\n" + File;
  return Text;
}
