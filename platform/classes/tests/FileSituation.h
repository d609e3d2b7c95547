// FileSituation.h - the situations a file to be replaced is met in, for tests: the names that
// lead to it (a plain name, a symbolic link, a dangling one, a second hard name), its owner,
// group and mode, a folder that refuses new files, and a writer that is another member of the
// file's group; with a record of a folder's tree to compare before and after.
#pragma once

#include <grp.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Ids no account of the machine is likely to have; none needs to exist.
constexpr gid_t kTestShopGroup = 47100;
constexpr uid_t kTestOwner = 47101, kTestMember = 47102;

// An access list as the system keeps it in system.posix_acl_access (or _default): the owner's,
// User's, the group's and the others' permissions, the mask the group's and User's.
inline std::string AccessListBytes(unsigned Owner, uid_t User, unsigned UserPerm, unsigned Group, unsigned Other) {
  struct Entry {
    std::uint16_t Tag, Perm;
    std::uint32_t Id;
  };
  const std::uint32_t Version = 2;
  const Entry Entries[] = {{0x01, std::uint16_t(Owner), ~0u}, {0x02, std::uint16_t(UserPerm), User},
                           {0x04, std::uint16_t(Group), ~0u}, {0x10, std::uint16_t(Group | UserPerm), ~0u},
                           {0x20, std::uint16_t(Other), ~0u}};
  std::string Bytes(reinterpret_cast<const char*>(&Version), sizeof Version);
  for (const Entry& E : Entries) Bytes.append(reinterpret_cast<const char*>(&E), sizeof E);
  return Bytes;
}

// The owner, group and mode of the entry at P (not following a link), and every extended
// attribute it has, the access lists among them, as the system keeps them: what a write must
// leave as it was, and what a file written anew keeps of the old one.
inline std::string EntryAttributes(const std::filesystem::path& P) {
  struct stat S{};
  if (::lstat(P.c_str(), &S) != 0) return "missing";
  std::ostringstream Line;
  Line << S.st_uid << ":" << S.st_gid << " " << std::oct << (S.st_mode & 07777) << std::dec;
  std::string Names(65536, '\0');
  const ssize_t Size = ::llistxattr(P.c_str(), Names.data(), Names.size());
  std::vector<std::string> Sorted;
  for (std::size_t At = 0; Size > 0 && At < std::size_t(Size); At = Names.find('\0', At) + 1)
    Sorted.emplace_back(Names.c_str() + At);
  std::sort(Sorted.begin(), Sorted.end());
  for (const std::string& Name : Sorted) {
    std::string Value(65536, '\0');
    const ssize_t N = ::lgetxattr(P.c_str(), Name.c_str(), Value.data(), Value.size());
    Value.resize(N < 0 ? 0 : std::size_t(N));
    Line << " " << Name << "=" << (N < 0 ? std::string("?") : std::to_string(Value.size()) + ":" + std::to_string(std::hash<std::string>{}(Value)));
  }
  return Line.str();
}

// Every entry of Dir, itself as ".", (not following links) as a line of its attributes
// (EntryAttributes), kind, names and contents: what a failed write must leave as it was.
inline std::map<std::string, std::string> FolderTree(const std::filesystem::path& Dir) {
  std::map<std::string, std::string> Tree;
  Tree["."] = EntryAttributes(Dir) + " folder";
  std::error_code Error;
  for (auto It = std::filesystem::recursive_directory_iterator(Dir, Error);
       !Error && It != std::filesystem::recursive_directory_iterator(); It.increment(Error)) {
    const std::filesystem::path& P = It->path();
    struct stat S{};
    if (::lstat(P.c_str(), &S) != 0) continue;
    std::ostringstream Line;
    Line << EntryAttributes(P) << " ";
    if (S_ISLNK(S.st_mode)) {
      Line << "-> " << std::filesystem::read_symlink(P, Error).string();
    } else if (S_ISREG(S.st_mode)) {
      std::ifstream In(P, std::ios::binary);
      Line << "x" << S.st_nlink << " " << std::string(std::istreambuf_iterator<char>(In), {});
    } else {
      Line << "folder";
    }
    Tree[P.lexically_relative(Dir).string()] = Line.str();
  }
  return Tree;
}

// How the name a writer is given leads to the file.
enum TFileLinkKind { flPlain, flSymbolic, flDangling, flHard };

// A file in Dir named Name, met as Kind: plain; a link Name to "t/Name"; the same link with
// nothing at its end; or Name with a second name "t/Name.2". File is where the bytes are.
struct TFileLayout {
  TFileLayout(const std::filesystem::path& Dir, const std::string& Name, TFileLinkKind Kind)
      : Kind(Kind), Named(Dir / Name), File(Kind == flSymbolic || Kind == flDangling ? Dir / "t" / Name : Dir / Name) {
    std::filesystem::create_directories(Dir / "t");
    if (Kind == flSymbolic || Kind == flDangling) std::filesystem::create_symlink(std::filesystem::path("t") / Name, Named);
  }
  // Puts Bytes in place as the old file (none for a dangling link), of Owner:Group and Mode.
  void PutOld(const std::string& Bytes, uid_t Owner, gid_t Group, mode_t Mode) const {
    if (Kind == flDangling) return;
    std::ofstream(File, std::ios::binary) << Bytes;
    ::chown(File.c_str(), Owner, Group);
    ::chmod(File.c_str(), Mode);
    if (Kind == flHard && !std::filesystem::exists(SecondName()))
      std::filesystem::create_hard_link(File, SecondName());
  }
  std::filesystem::path SecondName() const { return File.parent_path() / "t" / (File.filename().string() + ".2"); }
  bool WrittenInPlace() const { return Kind == flHard; }

  TFileLinkKind Kind;
  std::filesystem::path Named, File;
};

// While it lives, the calling thread reaches files as User of the group Group with the
// supplementary groups Groups, and without the administrator's powers over files: another
// user as the file system sees it. Only the administrator can do this (Works()); the ids are
// the thread's own (the system calls themselves, not the library's, which would change every
// thread), so that the rest of the process goes on as it was.
class TActingAs {
public:
  TActingAs(uid_t User, gid_t Group, std::vector<gid_t> Groups) {
    FWorks = ::geteuid() == 0;
    if (!FWorks) return;
    FGroups.resize(std::size_t(::getgroups(0, nullptr)));
    ::getgroups(int(FGroups.size()), FGroups.data());
    ::syscall(SYS_setgroups, Groups.size(), Groups.data());
    ::syscall(SYS_setfsgid, Group);
    ::syscall(SYS_setfsuid, User);
  }
  ~TActingAs() {
    if (!FWorks) return;
    ::syscall(SYS_setfsuid, 0);
    ::syscall(SYS_setfsgid, 0);
    ::syscall(SYS_setgroups, FGroups.size(), FGroups.data());
  }
  TActingAs(const TActingAs&) = delete;
  TActingAs& operator=(const TActingAs&) = delete;
  bool Works() const { return FWorks; }

  // Runs Act as the administrator, whoever the thread acts as: someone else's doing in the
  // middle of a write (a folder moved away).
  template <class F>
  static void AsAdministrator(F&& Act) {
    struct TBack {
      long Uid = ::syscall(SYS_setfsuid, -1), Gid = ::syscall(SYS_setfsgid, -1);
      ~TBack() {
        ::syscall(SYS_setfsgid, Gid);
        ::syscall(SYS_setfsuid, Uid);
      }
    } Back;
    ::syscall(SYS_setfsuid, 0);
    ::syscall(SYS_setfsgid, 0);
    Act();
  }

private:
  bool FWorks = false;
  std::vector<gid_t> FGroups;
};
