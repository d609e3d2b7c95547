// ReplacingFileStreamTest.cpp - a file is replaced only by a complete one: the name leads to the
// old file until the new one is on disk, and every failure leaves the old file and nothing else.
#include "platform/classes/ReplacingFileStream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>

#include "platform/classes/tests/FileFaults.h"
#include "platform/classes/tests/TestDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// The process's open descriptors: a write that leaks one, or closes one not its own, changes
// them.
std::set<std::string> OpenDescriptors() {
  std::set<std::string> Names;
  for (const auto& E : fs::directory_iterator("/proc/self/fd")) Names.insert(E.path().filename().string());
  return Names;
}

class ReplacingFile : public ::testing::Test {
protected:
  void SetUp() override { Dir = FreshTestDir("replacing"); }
  void TearDown() override {
    fs::permissions(Dir, fs::perms::owner_all);
    fs::remove_all(Dir);
  }
  String Path(const char* Name) const { return Utf8ToString((Dir / Name).string()); }
  void Put(const char* Name, const std::string& Bytes) const {
    std::ofstream(Dir / Name, std::ios::binary) << Bytes;
  }
  static void Write(TStream* S, const std::string& Bytes) {
    S->WriteBuffer(Bytes.data(), Int64(Bytes.size()));
  }
  // The text a failed save raises, for the file named Name.
  String NotSaved(const char* Name, const char16_t* Cause) const {
    return u"Не удалось сохранить файл \"" + Path(Name) + u"\": " + Cause;
  }
  fs::path Dir;
};

TEST_F(ReplacingFile, TheNameLeadsToTheOldFileUntilTheNewOneIsCommitted) {
  Put("a.txt", "old");
  fs::permissions(Dir / "a.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    TReplacingFileStream File(Path("a.txt"));
    Write(&File, "new contents");
    EXPECT_EQ(FolderFiles(Dir).at("a.txt"), "old");
    EXPECT_EQ(FolderFiles(Dir).size(), 2u) << "the new file beside it";
    const String Work = File.WorkName();
    EXPECT_EQ(ExtractFilePath(Work), Path(""));
    EXPECT_EQ(ExtractFileName(Work).substr(0, 8), u".a.txt.~");
    File.Commit();
  }
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "new contents"}}));
  // The new file has the old one's permissions.
  EXPECT_EQ(fs::status(Dir / "a.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST_F(ReplacingFile, NotCommittedOrRaisingLeavesTheOldFileAndNothingElse) {
  Put("a.txt", "old");
  { TReplacingFileStream File(Path("a.txt")); Write(&File, "part"); }
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "old"}}));
  EXPECT_THROW(ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, "part"); throw EAbort(u""); }),
               EAbort);
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "old"}}));
  // A new file that fails leaves no file at all.
  EXPECT_THROW(ReplaceFile(Path("b.txt"), [](TStream*) { throw EAbort(u""); }), EAbort);
  EXPECT_EQ(FolderFiles(Dir).size(), 1u);
}

// Each step failing with each kind of error: the old file stays, the new one goes, the text
// names the file and says why, and a stream that failed never commits afterwards.
TEST_F(ReplacingFile, EveryStepFailingLeavesTheOldFileAndSaysWhy) {
  const struct {
    TFileWriteStep Step;
    int Code;
    const char16_t* Cause;
  } Cases[] = {
      {fwsCreate, EACCES, u"нет прав на запись в папку или файл"},
      {fwsCreate, EROFS, u"диск доступен только для чтения"},
      {fwsWrite, ENOSPC, u"нет места на диске"},
      {fwsWrite, EDQUOT, u"превышена квота на диске"},
      {fwsWrite, EIO, u"ошибка ввода-вывода"},
      {fwsSync, EIO, u"ошибка ввода-вывода"},
      {fwsSync, ENOSPC, u"нет места на диске"},
      {fwsRename, EBUSY, u"файл занят другой программой"},
  };
  const std::set<std::string> Descriptors = OpenDescriptors();
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::to_string(C.Step) + " " + std::to_string(C.Code));
    Put("a.txt", "old");
    TPlantedFileFault Fault(C.Step, 1, C.Code);
    try {
      TReplacingFileStream File(Path("a.txt"));
      Write(&File, "new");
      // A writer that swallowed the failure still cannot commit.
      try {
        Write(&File, "more");
      } catch (const EWriteError&) {
      }
      File.Commit();
      ADD_FAILURE() << "no failure";
    } catch (const EStreamError& E) {
      EXPECT_EQ(E.Message(), NotSaved("a.txt", C.Cause));
      EXPECT_EQ(C.Step == fwsCreate, dynamic_cast<const EFCreateError*>(&E) != nullptr);
    }
    EXPECT_EQ(Fault.Planted, 1);
    EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "old"}}));
  }
  // The folder moved away after the new file was closed, and a success.
  Put("a.txt", "old");
  EXPECT_THROW(ReplaceFile(Path("a.txt"), [&](TStream* S) {
                 Write(S, "new");
                 fs::rename(Dir, Dir.string() + "-moved");
               }),
               EWriteError);
  fs::rename(Dir.string() + "-moved", Dir);
  ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, "new"); });
  EXPECT_EQ(OpenDescriptors(), Descriptors);
}

TEST_F(ReplacingFile, RealFailuresOfTheSystemAreToldInRussian) {
  Put("a.txt", "old");
  fs::create_directory(Dir / "sub");
  const struct {
    const char* Name;
    const char* Target;
    const char16_t* Cause;
  } Cases[] = {
      {"a folder of that name", "sub", u"под этим именем уже есть папка"},
      {"no folder", "none/a.txt", u"папка не найдена"},
      {"a name too long", nullptr, u"слишком длинное имя файла"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const String Target = C.Target ? Path(C.Target) : Path("") + String(300, u'x');
    try {
      ReplaceFile(Target, [](TStream* S) { Write(S, "new"); });
      ADD_FAILURE() << "no failure";
    } catch (const EFCreateError& E) {
      EXPECT_EQ(E.Message(), u"Не удалось сохранить файл \"" + Target + u"\": " + C.Cause);
    }
  }
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "old"}, {"sub", ""}}));

}

// A folder that takes no new file (as one without permission) may still let its files be
// written: an existing file is written in place, and every failure puts its old bytes back.
TEST_F(ReplacingFile, AFolderThatRefusesNewFilesHasItsFilesWrittenInPlace) {
  Put("a.txt", "old");
  struct stat Before{};
  ::stat((Dir / "a.txt").c_str(), &Before);
  TDeniedFolder Denied(Dir);
  if (!Denied.Works()) GTEST_SKIP() << "no way to deny the folder here";
  try {
    ReplaceFile(Path("b.txt"), [](TStream* S) { Write(S, "new"); });
    ADD_FAILURE() << "a new file made";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message(), NotSaved("b.txt", u"нет прав на запись в папку или файл"));
  }
  const struct {
    const char* Name;
    std::function<void()> Save;
  } Failures[] = {
      {"disk full", [&] {
         TPlantedFileFault Full(fwsWrite, 1, ENOSPC);
         ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, "newer"); });
       }},
      {"flush failing", [&] {
         TPlantedFileFault Io(fwsSync, 1, EIO);
         ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, "newer"); });
       }},
      {"size limit mid-way", [&] {
         TFileSizeLimit Limit(100);
         ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, std::string(1000, 'x')); });
       }},
      {"writer raising", [&] {
         ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, "part"); throw EAbort(u""); });
       }},
  };
  for (const auto& F : Failures) {
    SCOPED_TRACE(F.Name);
    EXPECT_THROW(F.Save(), Exception);
    EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "old"}}));
  }
  ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, "new"); });
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "new"}}));
  struct stat After{};
  ::stat((Dir / "a.txt").c_str(), &After);
  EXPECT_EQ(After.st_ino, Before.st_ino) << "written in place";
}

// A file of several names is written in place, so that every name leads to the new contents;
// a failure puts the old ones back under every name.
TEST_F(ReplacingFile, AFileOfSeveralNamesIsWrittenForEveryName) {
  Put("a.txt", "old");
  fs::create_hard_link(Dir / "a.txt", Dir / "b.txt");
  {
    TPlantedFileFault Full(fwsWrite, 1, ENOSPC);
    EXPECT_THROW(ReplaceFile(Path("b.txt"), [](TStream* S) { Write(S, "new"); }), EWriteError);
  }
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "old"}, {"b.txt", "old"}}));
  ReplaceFile(Path("b.txt"), [](TStream* S) { Write(S, "new"); });
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "new"}, {"b.txt", "new"}}));
  EXPECT_EQ(fs::hard_link_count(Dir / "a.txt"), 2u);

  // The folder moved away while the file is written, and another of its name put in its
  // place: the file is not saved, its old bytes are back, the other folder is not touched.
  fs::create_directory(Dir / "f");
  std::ofstream(Dir / "f" / "a.txt") << "old";
  fs::create_hard_link(Dir / "f" / "a.txt", Dir / "f" / "b.txt");
  {
    TPlantedFileFault Move(fwsSync, 1, 0, [&] {
      fs::rename(Dir / "f", Dir / "g");
      fs::create_directory(Dir / "f");
      std::ofstream(Dir / "f" / "a.txt") << "another";
    });
    try {
      ReplaceFile(Path("f/a.txt"), [](TStream* S) { Write(S, "new"); });
      ADD_FAILURE() << "saved";
    } catch (const EWriteError& E) {
      EXPECT_EQ(E.Message(), NotSaved("f/a.txt", u"папка удалена во время записи"));
    }
  }
  EXPECT_EQ(FolderFiles(Dir / "g"), (std::map<std::string, std::string>{{"a.txt", "old"}, {"b.txt", "old"}}));
  EXPECT_EQ(FolderFiles(Dir / "f"), (std::map<std::string, std::string>{{"a.txt", "another"}}));
}

// The disk filling up under the new file, as the system does it: the write goes as far as it
// can and fails; the old file stays.
TEST_F(ReplacingFile, AFileSizeLimitReachedMidWayLeavesTheOldFile) {
  Put("a.txt", "old");
  {
    TFileSizeLimit Limit(100);
    try {
      ReplaceFile(Path("a.txt"), [](TStream* S) { Write(S, std::string(1000, 'x')); });
      ADD_FAILURE() << "no failure";
    } catch (const EWriteError& E) {
      EXPECT_EQ(E.Message(), NotSaved("a.txt", u"файл больше, чем разрешено"));
    }
  }
  EXPECT_EQ(FolderFiles(Dir), (std::map<std::string, std::string>{{"a.txt", "old"}}));
}

// The folder removed, or moved elsewhere, while the file is written: no file is left under
// any name, and the text says what happened.
TEST_F(ReplacingFile, AFolderRemovedOrMovedWhileWritingIsAFailure) {
  for (bool Moved : {false, true}) {
    SCOPED_TRACE(Moved ? "moved" : "removed");
    fs::create_directory(Dir / "f");
    std::ofstream(Dir / "f" / "a.txt") << "old";
    try {
      ReplaceFile(Path("f/a.txt"), [&](TStream* S) {
        Write(S, "new");
        if (Moved)
          fs::rename(Dir / "f", Dir / "g");
        else
          fs::remove_all(Dir / "f");
      });
      ADD_FAILURE() << "no failure";
    } catch (const EWriteError& E) {
      EXPECT_EQ(E.Message(), NotSaved("f/a.txt", u"папка удалена во время записи"));
    }
    EXPECT_FALSE(fs::exists(Dir / "f"));
    if (Moved) {
      EXPECT_EQ(FolderFiles(Dir / "g"), (std::map<std::string, std::string>{{"a.txt", "old"}}));
    }
    fs::remove_all(Dir / "g");
  }
}

// A link is followed, whether or not its file is there yet, and stays a link; a device is
// written in place and stays a device.
TEST_F(ReplacingFile, ALinkIsReplacedWhereItLeadsAndADeviceIsWrittenInPlace) {
  fs::create_directory(Dir / "sub");
  const struct {
    const char* Name;
    const char* Link;     // the link's name and what it says, relative to the folder or not
    const char* LeadsTo;
    const char* Chain;    // a second link leading to the first one, or none
    const char* Target;   // where the file ends up, relative to the folder
    bool Exists;
  } Cases[] = {
      {"to a file", "link.txt", "real.txt", nullptr, "real.txt", true},
      {"dangling", "link.txt", "missing.txt", nullptr, "missing.txt", false},
      {"dangling into a folder", "link.txt", "sub/new.txt", nullptr, "sub/new.txt", false},
      {"dangling, absolute", "link.txt", "@sub/abs.txt", nullptr, "sub/abs.txt", false},
      {"a chain of two, dangling", "link.txt", "sub/far.txt", "chain.txt", "sub/far.txt", false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    if (C.Exists) Put(C.Target, "old");
    const std::string LeadsTo =
        C.LeadsTo[0] == '@' ? (Dir / (C.LeadsTo + 1)).string() : std::string(C.LeadsTo);
    fs::create_symlink(LeadsTo, Dir / C.Link);
    if (C.Chain) fs::create_symlink(C.Link, Dir / C.Chain);
    ReplaceFile(Path(C.Chain ? C.Chain : C.Link), [](TStream* S) { Write(S, "new"); });
    EXPECT_TRUE(fs::is_symlink(Dir / C.Link));
    EXPECT_EQ(fs::read_symlink(Dir / C.Link).string(), LeadsTo);
    std::ifstream In(Dir / C.Target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "new");
    EXPECT_EQ(FolderFiles(Dir / "sub").size() + FolderFiles(Dir).size(), C.Chain ? 4u : 3u)
        << "no other file";
    for (const char* Name : {C.Link, C.Chain, C.Target})
      if (Name) fs::remove(Dir / Name);
  }
  // A link that leads round in a circle, or into no folder, is a failure that names the file.
  fs::create_symlink("loop.txt", Dir / "loop.txt");
  fs::create_symlink("none/x.txt", Dir / "nowhere.txt");
  const struct {
    const char* Name;
    const char16_t* Cause;   // none: the system's own sentence
  } Failures[] = {{"loop.txt", nullptr}, {"nowhere.txt", u"папка не найдена"}};
  for (const auto& F : Failures) {
    try {
      ReplaceFile(Path(F.Name), [](TStream* S) { Write(S, "new"); });
      ADD_FAILURE() << F.Name << " written";
    } catch (const EFCreateError& E) {
      if (F.Cause) {
        EXPECT_EQ(E.Message(), NotSaved(F.Name, F.Cause));
      } else {
        EXPECT_EQ(E.Message().substr(0, NotSaved(F.Name, u"").size()), NotSaved(F.Name, u""));
      }
    }
    EXPECT_TRUE(fs::is_symlink(Dir / F.Name));
  }

  ReplaceFile(u"/dev/null", [](TStream* S) { Write(S, "new"); });
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  try {
    ReplaceFile(u"/dev/full", [](TStream* S) { Write(S, "new"); });
    ADD_FAILURE() << "no failure";
  } catch (const EWriteError& E) {
    EXPECT_EQ(E.Message(), u"Не удалось сохранить файл \"/dev/full\": нет места на диске");
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
