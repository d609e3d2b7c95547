// TestFolder.cpp - runs a test with folders of its own, so that no two tests, of one run or of
// two runs side by side on one machine, meet in a file. A folder made fresh under ROOT (in the
// build folder), named by VORENTA_TEST_FOLDER, holds
//   tmp/      TMPDIR: what std::filesystem::temp_directory_path, Qt's QDir::tempPath, our
//             GetTempDir, mktemp and Python's tempfile read;
//   runtime/  XDG_RUNTIME_DIR, the user's alone (as Qt asks);
//   config/ state/ cache/ data/
//             the XDG homes: the registry's ini files, the write recovery records, the file
//             dialogs' history and a window manager's log start empty and stay the test's.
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
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

extern char** environ;

namespace {

struct THome {
  const char* Variable;
  const char* Folder;
  mode_t Mode;
};
// Not the user's alone but the runtime folder: a print server a test starts as root runs its
// filters as another user, who must reach the files it keeps in the temporary folder.
constexpr THome Homes[] = {{"TMPDIR", "tmp", 0755},           {"XDG_RUNTIME_DIR", "runtime", 0700},
                           {"XDG_CONFIG_HOME", "config", 0755}, {"XDG_STATE_HOME", "state", 0755},
                           {"XDG_CACHE_HOME", "cache", 0755},   {"XDG_DATA_HOME", "data", 0755}};

volatile sig_atomic_t TestPid = 0;

void PassOn(int Signal) {
  if (TestPid > 0) kill(TestPid, Signal);
}

int Failed(const std::string& What, int Error) {
  std::fprintf(stderr, "vorenta_test_folder: %s: %s\n", What.c_str(), std::strerror(Error));
  return 125;
}

// Makes the folder with exactly that mode, whatever the umask.
bool MadeFolder(const std::string& Path, mode_t Mode) {
  return mkdir(Path.c_str(), Mode) == 0 && chmod(Path.c_str(), Mode) == 0;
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
  std::string Folder = Root + "/XXXXXX";
  if (!mkdtemp(Folder.data()) || chmod(Folder.c_str(), 0755) != 0)
    return Failed("cannot make a folder in " + Root, errno);
  for (const THome& Home : Homes) {
    const std::string Path = Folder + "/" + Home.Folder;
    if (!MadeFolder(Path, Home.Mode)) return Failed("cannot make " + Path, errno);
    setenv(Home.Variable, Path.c_str(), 1);
  }
  setenv("VORENTA_TEST_FOLDER", Folder.c_str(), 1);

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
