// FileAttributesTest.cpp - a file replaced by someone other than its owner keeps what the
// system lets that writer keep: a member of the file's group keeps the group, the mode with
// its set-group bit, the access list and the user's attributes; only the owner becomes the
// writer's. Writers other than the administrator are children that took another user's ids.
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
#include <vector>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/tests/FileFaults.h"
#include "platform/classes/tests/TestDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// Ids no account of the machine is likely to have; none needs to exist.
constexpr gid_t kShop = 47100;
constexpr uid_t kAlice = 47101, kBob = 47102, kCarol = 47103, kDave = 47104;

// The access list "user::rw-, user:carol:rw-, group::rw-, mask::rw-, other::rw-" as the system
// keeps it in system.posix_acl_access.
std::string AccessList() {
  struct Entry {
    std::uint16_t Tag, Perm;
    std::uint32_t Id;
  };
  const std::uint32_t Version = 2;
  const Entry Entries[] = {{0x01, 6, ~0u}, {0x02, 6, kCarol}, {0x04, 6, ~0u}, {0x10, 6, ~0u}, {0x20, 6, ~0u}};
  std::string Bytes(reinterpret_cast<const char*>(&Version), sizeof Version);
  for (const Entry& E : Entries) Bytes.append(reinterpret_cast<const char*>(&E), sizeof E);
  return Bytes;
}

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
      // A set-id bit stays only with the owner, resp. the group, it was given for.
      {"a member of the group", kBob, kBob, {kShop}, kBob, kShop, 02666},
      {"the owner", kAlice, kAlice, {kShop}, kAlice, kShop, 06666},
      {"the administrator", 0, 0, {}, kAlice, kShop, 06666},
      {"someone else", kDave, kDave, {}, kDave, kDave, 0666},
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
  // The owner can still write the file its group's member replaced.
  EXPECT_TRUE(SavedAs(kAlice, kAlice, {kShop}, [&] {
    ReplaceFile(Utf8ToString(File.string()), [](TStream* S) { S->WriteBuffer("hers", 4); });
  }));
  fs::remove_all(Dir);
}

}  // namespace
