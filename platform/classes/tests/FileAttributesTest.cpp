// FileAttributesTest.cpp - a file saved by someone other than its owner stays its owner's: its
// group, its access list and the user's attributes as they were, its mode but for the set-id
// bits the system takes from a file another user writes. A right to write from the group, the
// access list or a shared folder is a right to save; a file the writer may write but not read
// is saved too; a folder's default access list gives the saved file nothing. Writers other
// than the administrator are children that took another user's ids.
#include "platform/classes/FileAttributes.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <vector>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/tests/FileFaults.h"
#include "platform/classes/tests/FileSituation.h"
#include "platform/classes/tests/TestDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Ids no account of the machine is likely to have; none needs to exist.
constexpr gid_t kShop = 47100;
constexpr uid_t kAlice = 47101, kBob = 47102, kCarol = 47103, kDave = 47104;

std::string AccessList(unsigned Owner, uid_t User, unsigned UserPerm, unsigned Group, unsigned Other) {
  return AccessListBytes(Owner, User, UserPerm, Group, Other);
}
// "user::rw-, user:carol:rw-, group::rw-, mask::rw-, other::rw-".
std::string AccessList() { return AccessList(6, kCarol, 6, 6, 6); }

std::string Attribute(const fs::path& File, const char* Name) {
  std::string Value(4096, '\0');
  const ssize_t N = ::getxattr(File.c_str(), Name, Value.data(), Value.size());
  return N < 0 ? std::string("(none)") : Value.substr(0, std::size_t(N));
}

// Runs Save in a child that is User, of the group Group and the supplementary groups Groups;
// true when Save returned there.
bool SavedAs(uid_t User, gid_t Group, std::vector<gid_t> Groups, const std::function<void()>& Save) {
  std::fflush(nullptr);
  const pid_t Child = ::fork();
  if (Child == 0) {
    if (::setgroups(Groups.size(), Groups.data()) != 0 || ::setgid(Group) != 0 || ::setuid(User) != 0)
      ::_exit(2);
    try {
      Save();
    } catch (const Exception& E) {
      std::fprintf(stderr, "%s\n", StringToUtf8(E.Message()).c_str());
      ::_exit(1);
    }
    ::_exit(0);
  }
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  return WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

TEST(FileAttributes, AFileReplacedByAnotherWriterKeepsWhatTheSystemLetsItKeep) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs the administrator";
  const fs::path Dir = FreshTestDir("attributes");
  const TTestRecoveryFolder Recovery(Dir.string() + "-state");
  ASSERT_EQ(::chown(Dir.c_str(), kAlice, kShop), 0);
  fs::permissions(Dir, fs::perms::all);
  const fs::path File = Dir / "a.txt";
  const std::string Acl = AccessList();
  const struct {
    const char* Name;
    uid_t User;
    gid_t Group;
    std::vector<gid_t> Groups;
    uid_t Owner;     // the replaced file's owner and group, and its mode
    gid_t FileGroup;
    mode_t Mode;
  } Cases[] = {
      // The system takes the set-user bit from a file another user writes, and the set-group
      // bit where he is not of its group.
      {"a member of the group", kBob, kBob, {kShop}, kAlice, kShop, 02666},
      {"the owner", kAlice, kAlice, {kShop}, kAlice, kShop, 06666},
      {"the administrator", 0, 0, {}, kAlice, kShop, 06666},
      {"someone else", kDave, kDave, {}, kAlice, kShop, 0666},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::ofstream(File, std::ios::binary) << "old";
    ASSERT_EQ(::chown(File.c_str(), kAlice, kShop), 0);
    ASSERT_EQ(::chmod(File.c_str(), 06666), 0);
    ASSERT_EQ(::setxattr(File.c_str(), "user.note", "kept", 4, 0), 0);
    ASSERT_EQ(::setxattr(File.c_str(), "system.posix_acl_access", Acl.data(), Acl.size(), 0), 0);
    const bool Saved = SavedAs(C.User, C.Group, C.Groups, [&] {
      ReplaceFile(Utf8ToString(File.string()), [](TStream* S) { S->WriteBuffer("new", 3); });
    });
    ASSERT_TRUE(Saved);
    EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "new"}}));
    struct stat After{};
    ASSERT_EQ(::stat(File.c_str(), &After), 0);
    EXPECT_EQ(After.st_uid, C.Owner);
    EXPECT_EQ(After.st_gid, C.FileGroup);
    EXPECT_EQ(After.st_mode & 07777, C.Mode);
    EXPECT_EQ(Attribute(File, "user.note"), "kept");
    EXPECT_EQ(Attribute(File, "system.posix_acl_access"), Acl);
  }
  // The owner can still write the file its group's member saved.
  EXPECT_TRUE(SavedAs(kAlice, kAlice, {kShop}, [&] {
    ReplaceFile(Utf8ToString(File.string()), [](TStream* S) { S->WriteBuffer("hers", 4); });
  }));
  fs::remove_all(Dir);
}

struct TFileState {
  uid_t Owner;
  gid_t Group;
  mode_t Mode;
  std::string Acl;
  bool operator==(const TFileState&) const = default;
};
std::ostream& operator<<(std::ostream& Out, const TFileState& S) {
  return Out << S.Owner << ":" << S.Group << " " << std::oct << S.Mode << std::dec << " acl "
             << (S.Acl == "(none)" ? "none" : std::to_string(S.Acl.size()) + " bytes");
}
TFileState StateOf(const fs::path& File) {
  struct stat S{};
  ::stat(File.c_str(), &S);
  return {S.st_uid, S.st_gid, mode_t(S.st_mode & 07777), Attribute(File, "system.posix_acl_access")};
}

// Writes another user may do by a right other than owning the file: from an entry of its
// access list, from a shared folder, to a file he may not read. Each is saved, every name of
// the file leads to the new bytes, and the file is its owner's with its mode and access list
// exactly as they were; nothing else is left in the folder.
TEST(FileAttributes, AWriteByAnotherUsersRightLeavesTheFileItsOwnersAsItWas) {
  if (::geteuid() != 0) GTEST_SKIP() << "acting as other users needs the administrator";
  const fs::path Dir = FreshTestDir("rights");
  const TTestRecoveryFolder Recovery(Dir.string() + "-state");
  const std::string BobMayWrite = AccessList(6, kBob, 6, 4, 0);
  const std::string FolderDefault = AccessList(7, kCarol, 7, 7, 7);
  const struct {
    const char* Name;
    mode_t FolderMode;
    uid_t Writer;
    std::vector<gid_t> Groups;
    mode_t Mode;
    bool SecondName = false;
    const std::string* Acl = nullptr;         // the file's
    const std::string* DefaultAcl = nullptr;  // the folder's
  } Cases[] = {
      {"a right from the access list", 0777, kBob, {}, 0640, false, &BobMayWrite},
      {"a shared folder", 01777, kBob, {}, 0666},
      {"a write-only file in a read-only folder", 0555, kBob, {kShop}, 0620},
      {"a write-only file of two names", 0777, kBob, {kShop}, 0620, true},
      {"a folder with a default access list", 0777, kAlice, {kShop}, 0640, false, nullptr, &FolderDefault},
      {"the owner in a folder with a default access list", 0777, kAlice, {kShop}, 0640, false, &BobMayWrite,
       &FolderDefault},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const fs::path Folder = Dir / "f";
    fs::remove_all(Folder);
    fs::create_directory(Folder);
    const fs::path File = Folder / "a.txt";
    std::ofstream(File, std::ios::binary) << "old bytes";
    ASSERT_EQ(::chown(File.c_str(), kAlice, kShop), 0);
    ASSERT_EQ(::chmod(File.c_str(), C.Mode), 0);
    if (C.Acl) {
      ASSERT_EQ(::setxattr(File.c_str(), "system.posix_acl_access", C.Acl->data(), C.Acl->size(), 0), 0);
    }
    if (C.SecondName) fs::create_hard_link(File, Folder / "b.txt");
    if (C.DefaultAcl) {
      ASSERT_EQ(::setxattr(Folder.c_str(), "system.posix_acl_default", C.DefaultAcl->data(), C.DefaultAcl->size(), 0), 0);
    }
    ASSERT_EQ(::chown(Folder.c_str(), kAlice, kShop), 0);
    ASSERT_EQ(::chmod(Folder.c_str(), C.FolderMode), 0);
    const TFileState Before = StateOf(File);
    EXPECT_TRUE(SavedAs(C.Writer, C.Writer, C.Groups, [&] {
      ReplaceFile(Utf8ToString(File.string()), [](TStream* S) { S->WriteBuffer("new bytes!", 10); });
    }));
    std::map<std::string, std::string> Expected{{"a.txt", "new bytes!"}};
    if (C.SecondName) Expected["b.txt"] = "new bytes!";
    EXPECT_EQ(FolderFiles(Folder), Expected);
    EXPECT_EQ(StateOf(File), Before);
    EXPECT_TRUE(Recovery.Records().empty());
  }
  fs::remove_all(Dir);
}

}  // namespace
