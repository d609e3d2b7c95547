// WriteRecoveryTest.cpp - a file written in place loses nothing whatever ends the write: a
// file-size limit with its signal left as the system sets it fails the write, and a writer
// killed at any write has the old bytes put back at the next start, or the file named. The
// writers are children, as another user where the administrator can make them one.
#include "platform/classes/WriteRecovery.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/tests/FileFaults.h"
#include "platform/classes/tests/FileSituation.h"
#include "platform/classes/tests/TestDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FileWriteCause.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace fs = std::filesystem;

namespace {

// How a child ended: its exit code, or the signal that ended it; and what it wrote to say.
struct TChildEnd {
  int Code = -1;
  int Signal = 0;
  std::string Said;
};

// Runs Act in a child, as User of the group kTestShopGroup where given (0: as this process),
// with the file-size signal as the system sets it; Act's exit code, or 1 with the text of the
// exception it raised.
TChildEnd InChild(uid_t User, const std::function<int()>& Act) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return {};
  std::fflush(nullptr);
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    ::signal(SIGXFSZ, SIG_DFL);
    const gid_t Groups[] = {kTestShopGroup};
    if (User != 0 && (::setgroups(1, Groups) != 0 || ::setgid(User) != 0 || ::setuid(User) != 0)) ::_exit(2);
    int Code = 0;
    try {
      Code = Act();
    } catch (const Exception& E) {
      const std::string Text = StringToUtf8(E.Message());
      if (::write(Pipe[1], Text.data(), Text.size()) < 0) ::_exit(3);
      Code = 1;
    }
    ::_exit(Code);
  }
  ::close(Pipe[1]);
  TChildEnd End;
  char Buffer[512];
  for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) End.Said.append(Buffer, std::size_t(N));
  ::close(Pipe[0]);
  int Status = 0;
  ::waitpid(Child, &Status, 0);
  if (WIFEXITED(Status)) End.Code = WEXITSTATUS(Status);
  if (WIFSIGNALED(Status)) End.Signal = WTERMSIG(Status);
  return End;
}

void WriteChunks(TStream* S, const std::vector<std::size_t>& Chunks) {
  for (std::size_t I = 0; I < Chunks.size(); ++I) {
    const std::string Bytes(Chunks[I], char('a' + I % 26));
    S->WriteBuffer(Bytes.data(), Int64(Bytes.size()));
  }
}

class WriteRecovery : public ::testing::Test {
protected:
  void SetUp() override {
    Dir = FreshTestDir("recovery");
    fs::permissions(Dir, fs::perms::all);
    Kept = std::make_unique<TTestRecoveryFolder>(Dir / "state");
    Recovery = Kept->Folder();
    Files = Dir / "f";
  }
  void TearDown() override {
    Kept.reset();
    fs::remove_all(Dir);
  }
  // The folder Files with a.txt of Old bytes, Owner's, of Mode, and a second name b.txt.
  void PutFile(const std::string& Old, uid_t Owner, mode_t Mode) const {
    fs::remove_all(Files);
    fs::create_directory(Files);
    std::ofstream(Files / "a.txt", std::ios::binary) << Old;
    ::chown((Files / "a.txt").c_str(), Owner, kTestShopGroup);
    ::chmod((Files / "a.txt").c_str(), Mode);
    fs::create_hard_link(Files / "a.txt", Files / "b.txt");
    fs::permissions(Files, fs::perms::all);
  }
  String Target() const { return Utf8ToString((Files / "a.txt").string()); }

  std::unique_ptr<TTestRecoveryFolder> Kept;
  fs::path Dir, Recovery, Files;
};

// The limit below the new file, the signal as the system sets it: the writer is not killed,
// the save fails with the limit named, both names keep the old bytes, no record stays. A limit
// below the old file fails before anything is touched (its copy cannot be kept).
TEST_F(WriteRecovery, ASizeLimitWithItsSignalFailsTheWriteAndKeepsEveryName) {
  const bool Others = ::geteuid() == 0;
  if (!Others) std::printf("write recovery: not the administrator, no write-only file\n");
  const std::string Old(3000, 'o');
  const struct {
    const char* Name;
    uid_t Writer;
    mode_t Mode;
    rlim_t Limit;
    const char16_t* Cause;
  } Cases[] = {
      {"readable, limit mid-way", 0, 0644, 10000, u"файл больше, чем разрешено"},
      {"readable, limit below the old file", 0, 0644, 1000,
       u"не удалось сохранить копию прежнего содержимого в папке восстановления (файл больше, чем разрешено)"},
      {"write-only, another user", kTestMember, 0620, 10000, u"файл больше, чем разрешено"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Writer != 0 && !Others) continue;
    PutFile(Old, C.Writer == 0 ? ::geteuid() : kTestOwner, C.Mode);
    const auto Before = FolderTree(Files);
    const TChildEnd End = InChild(C.Writer, [&] {
      rlimit Limit{C.Limit, C.Limit};
      ::setrlimit(RLIMIT_FSIZE, &Limit);
      ReplaceFile(Target(), [](TStream* S) { WriteChunks(S, {4000, 4000, 4000, 4000}); });
      return 0;
    });
    EXPECT_EQ(End.Signal, 0) << "killed by the limit's signal";
    EXPECT_EQ(End.Code, 1);
    EXPECT_EQ(End.Said, StringToUtf8(FileNotSavedText(Target(), C.Cause)));
    EXPECT_EQ(FolderTree(Files), Before);
    EXPECT_TRUE(fs::is_empty(Recovery));
  }
}

// The generator: a writer killed at a random write (or as it commits) of a file of two names,
// readable or, for another user, write-only; the next start puts back the old bytes under both
// names and leaves no record. A write-only file may be killed while its new bytes, whole in the
// record, are copied over it: the next start copies them in, both names then hold them whole.
// VORENTA_WRITE_KILL_SEED and _CASES repeat or widen a run.
TEST_F(WriteRecovery, AKillAtAnyWriteIsPutBackAtTheNextStart) {
  const TGeneratorRun Gen = GeneratorRun("VORENTA_WRITE_KILL", 24);
  std::mt19937 Random(Gen.Seed);
  const bool Others = ::geteuid() == 0;
  int Cut = 0, WriteOnly = 0, CopyKills = 0;
  for (int Case = 0; Case < Gen.Cases; ++Case) {
    const bool Unreadable = Others && Random() % 3 == 0;
    // Killed before the Nth write, or as the file is committed; or before the Nth chunk of
    // the final copy (a file of fewer chunks is written whole; larger files have several).
    const bool CopyIn = Unreadable && Random() % 2 == 0;
    std::vector<std::size_t> Chunks(1 + Random() % 6);
    for (std::size_t& C : Chunks) C = 1 + Random() % (CopyIn ? 250000 : 70000);
    const std::string Old(1 + Random() % 100000, char('0' + Random() % 10));
    const int Nth = CopyIn ? 1 + int(Random() % 3) : 1 + int(Random() % (Chunks.size() + 1));
    SCOPED_TRACE("case " + std::to_string(Case) + ", " + std::to_string(Chunks.size()) + " writes, killed at " +
                 (CopyIn ? "copied chunk " : "") + std::to_string(Nth) + (Unreadable ? ", write-only" : ""));
    WriteOnly += Unreadable;
    PutFile(Old, Unreadable ? kTestOwner : ::geteuid(), Unreadable ? 0620 : 0644);
    const auto Before = FolderTree(Files);
    const TChildEnd End = InChild(Unreadable ? kTestMember : 0, [&] {
      int Steps = 0;
      TReplacingFileStream::SetFaultHookForTests([&](TFileWriteStep Step, Int64) {
        const bool Counted = CopyIn ? Step == fwsCopyIn : Step == fwsWrite || Step == fwsSync;
        if (Counted && ++Steps == Nth) ::raise(SIGKILL);
        return 0;
      });
      ReplaceFile(Target(), [&](TStream* S) { WriteChunks(S, Chunks); });
      return 0;
    });
    auto Expected = Before;
    if (CopyIn) {
      std::string New;
      for (std::size_t I = 0; I < Chunks.size(); ++I) New.append(Chunks[I], char('a' + I % 26));
      // The bytes follow the link count in each name's line (the folder's line has none).
      for (auto& [Name, Line] : Expected)
        if (const std::size_t At = Line.find(" x2 " + Old); At != std::string::npos) Line.replace(At + 4, Old.size(), New);
      ASSERT_TRUE(End.Signal == SIGKILL || (End.Signal == 0 && End.Code == 0)) << End.Said;
      CopyKills += End.Signal == SIGKILL;
    } else {
      ASSERT_EQ(End.Signal, SIGKILL) << End.Said;
    }
    Cut += FolderTree(Files) != Before && FolderTree(Files) != Expected;
    EXPECT_EQ(RecoverInterruptedWrites(), std::vector<String>());
    EXPECT_EQ(FolderTree(Files), Expected);
    EXPECT_TRUE(fs::is_empty(Recovery));
    if (HasFailure()) break;
  }
  std::printf("write kills: %d cases, %d left the file cut, %d write-only, %d killed in the final copy\n",
              Gen.Cases, Cut, WriteOnly, CopyKills);
}

// A replace killed before its rename leaves its unnamed new file beside the target: the next
// start removes it, and leaves the new file of a writer still at work, and its record, alone.
TEST_F(WriteRecovery, AKilledReplacesNewFileIsRemovedAtTheNextStart) {
  PutFile("old bytes", ::geteuid(), 0644);
  fs::remove(Files / "b.txt");   // a file of one name is replaced
  const TChildEnd End = InChild(0, [&] {
    TReplacingFileStream::SetFaultHookForTests([](TFileWriteStep Step, Int64) {
      if (Step == fwsRename) ::raise(SIGKILL);
      return 0;
    });
    ReplaceFile(Target(), [](TStream* S) { S->WriteBuffer("new", 3); });
    return 0;
  });
  ASSERT_EQ(End.Signal, SIGKILL);
  ASSERT_EQ(FolderFiles(Files).size(), 2u);
  TReplacingFileStream Working(Utf8ToString((Files / "b.txt").string()));
  Working.WriteBuffer("b", 1);
  EXPECT_EQ(RecoverInterruptedWrites(), std::vector<String>());
  const auto Left = FolderFiles(Files);
  ASSERT_EQ(Left.size(), 2u);
  EXPECT_EQ(Left.at("a.txt"), "old bytes");
  EXPECT_EQ(Working.WorkName().substr(0, Files.string().size() + 9), Utf8ToString(Files.string() + "/.b.txt.~"));
  EXPECT_EQ(Left.count(StringToUtf8(Working.WorkName()).substr(Files.string().size() + 1)), 1u);
  EXPECT_EQ(FolderFiles(Recovery).size(), 2u);   // the note of the new file, and its info
  Working.Commit();
  EXPECT_EQ(FolderFiles(Files), (std::map<std::string, std::string>{{"a.txt", "old bytes"}, {"b.txt", "b"}}));
  EXPECT_TRUE(fs::is_empty(Recovery));
}

// A file that cannot be put back (another file under its name by then) is named, its old
// bytes kept for the user; a record whose writer is still at work is left to it.
TEST_F(WriteRecovery, AFileThatCannotBePutBackIsNamedAndItsOldBytesKept) {
  PutFile("old bytes", ::geteuid(), 0644);
  const TChildEnd End = InChild(0, [&] {
    TReplacingFileStream::SetFaultHookForTests([](TFileWriteStep Step, Int64) {
      if (Step == fwsWrite) ::raise(SIGKILL);
      return 0;
    });
    ReplaceFile(Target(), [](TStream* S) { S->WriteBuffer("new", 3); });
    return 0;
  });
  ASSERT_EQ(End.Signal, SIGKILL);
  {
    // Meanwhile a writer of this process is at work on another file: its record is its own.
    std::ofstream(Files / "c.txt") << "c";
    fs::create_hard_link(Files / "c.txt", Files / "d.txt");
    TReplacingFileStream Working(Utf8ToString((Files / "c.txt").string()));
    fs::remove(Files / "a.txt");
    std::ofstream(Files / "a.txt") << "another file";
    const std::vector<String> Failed = RecoverInterruptedWrites();
    ASSERT_EQ(Failed.size(), 1u);
    EXPECT_EQ(Failed[0].substr(0, Target().size() + 36), Target() + u": под этим именем теперь другой файл");
    const String Text = InterruptedWritesText(Failed);
    EXPECT_EQ(Text.substr(0, Text.find(u'\n')), u"Запись этих файлов была прервана, и их не удалось вернуть в прежний вид:");
    Working.Commit();
  }
  EXPECT_EQ(FolderFiles(Files).at("a.txt"), "another file");
  // The kept bytes and their record stay for the user; the finished writer's record is gone.
  int Kept = 0;
  for (const auto& E : fs::directory_iterator(Recovery)) {
    std::ifstream In(E.path(), std::ios::binary);
    Kept += std::string(std::istreambuf_iterator<char>(In), {}) == "old bytes";
  }
  EXPECT_EQ(Kept, 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(Recovery), fs::directory_iterator()), 2);
}

}  // namespace
