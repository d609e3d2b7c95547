// TestFolder.cpp - runs a test with folders of its own, so that no two tests, of one run or of
// two runs side by side on one machine, meet in a file: a folder made fresh under ROOT (in the
// build folder) holds its temporary, runtime and XDG folders (TestFolderMaking.h).
// The folder is removed when the test passes; when it fails it is kept for its reader, and
// named. The test's status is the launcher's, a death by a signal too; an end asked of the
// launcher (TERM, INT, HUP) is passed on to the test.
//
//   vorenta_test_folder ROOT COMMAND [ARG...]
//
// Every CTest entry runs through it (cmake/Vorenta.cmake). A program rather than a script: it
// starts once for every test of the suite, and on a loaded machine each process started costs.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/TestFolderMaking.h"

extern char** environ;

namespace {

volatile sig_atomic_t TestPid = 0;

void PassOn(int Signal) {
  if (TestPid > 0) kill(TestPid, Signal);
}

int Failed(const std::string& What, int Error) {
  std::fprintf(stderr, "vorenta_test_folder: %s: %s\n", What.c_str(), std::strerror(Error));
  return 125;
}

}  // namespace

int main(int Argc, char** Argv) {
  if (Argc < 3) {
    std::fprintf(stderr, "usage: vorenta_test_folder ROOT COMMAND [ARG...]\n");
    return 125;
  }
  const std::string Root = Argv[1];
  std::error_code Error;
  std::filesystem::create_directories(Root, Error);
  std::string Failure;
  const std::string Folder = MakeTestFolder(Root + "/XXXXXX", Failure);
  if (Folder.empty()) {
    std::fprintf(stderr, "vorenta_test_folder: %s\n", Failure.c_str());
    return 125;
  }

  pid_t Test = 0;
  if (const int Code = posix_spawnp(&Test, Argv[2], nullptr, nullptr, Argv + 2, environ)) {
    Failed(std::string("cannot start ") + Argv[2], Code);
    return 127;
  }
  TestPid = Test;
  for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) signal(Signal, PassOn);
  int Status = 0;
  while (waitpid(Test, &Status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(Status) && WEXITSTATUS(Status) == 0) {
    std::filesystem::remove_all(Folder, Error);
    return 0;
  }
  std::fprintf(stderr, "vorenta_test_folder: the test's folder is kept: %s\n", Folder.c_str());
  if (WIFSIGNALED(Status)) {
    // Dies of the test's signal, so that the runner tells it as it would have; no core of its own.
    const rlimit NoCore{0, 0};
    setrlimit(RLIMIT_CORE, &NoCore);
    signal(WTERMSIG(Status), SIG_DFL);
    raise(WTERMSIG(Status));
    return 128 + WTERMSIG(Status);
  }
  return WEXITSTATUS(Status);
}
