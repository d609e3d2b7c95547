// OwnFolderProbe.cpp - a test program for TestFolders.sh to start as a developer starts one by
// hand: it says the folders it runs in, writes a file of one name in its temporary folder and,
// once every probe started beside it has written its own, reads it back.
//   PROBE_ID       what it writes;
//   PROBE_STARTED  a folder where each probe marks that it has written, PROBE_COUNT of them;
//   PROBE_FAIL     when set, the test fails after it has read;
//   PROBE_CRASH    when set, it dies of SIGSEGV instead.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/rtl/tests/TimeRoom.h"

namespace {

std::string Env(const char* Name) {
  const char* Value = std::getenv(Name);
  return Value ? Value : "";
}

long Marks(const std::string& Folder) {
  return std::distance(std::filesystem::directory_iterator(Folder), std::filesystem::directory_iterator());
}

}  // namespace

TEST(OwnFolderProbe, ReadsBackWhatItWroteWhileOthersWrite) {
  const std::string Id = Env("PROBE_ID"), Started = Env("PROBE_STARTED");
  if (Id.empty() || Started.empty()) GTEST_SKIP() << "started without PROBE_ID and PROBE_STARTED";
  std::printf("pid %d\nfolder %s\n", int(getpid()), Env("VORENTA_TEST_FOLDER").c_str());
  for (const char* Name : {"TMPDIR", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                           "XDG_CACHE_HOME", "XDG_DATA_HOME"})
    std::printf("%s %s\n", Name, Env(Name).c_str());
  const std::string Mine = std::filesystem::temp_directory_path() / "same-name";
  std::ofstream(Mine) << Id;
  std::ofstream(Started + "/" + Id).flush();
  // An idle machine starts them all within a second.
  for (time_room::TBound Bound(10000); Marks(Started) < std::atol(Env("PROBE_COUNT").c_str()) && !Bound.Passed();)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::string Read;
  std::ifstream(Mine) >> Read;
  std::printf("read %s\n", Read.c_str());
  std::fflush(stdout);
  if (!Env("PROBE_CRASH").empty()) std::raise(SIGSEGV);
  EXPECT_TRUE(Env("PROBE_FAIL").empty()) << "failing, as asked";
}
