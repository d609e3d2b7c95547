// OwnTestFolder.cpp - linked into every test program: started by hand, the program makes its
// own folders as CTest's launcher makes them for each test (TestFolderMaking.h), before Qt or
// any test reads one, so that two test programs a developer starts side by side never meet in
// a file. The folder is made under $TMPDIR (or /tmp), named after the program and its process
// id; it is removed when the program ends passing, and kept and named when it fails or dies,
// also of SIGTERM or SIGINT (a timeout, Ctrl+C). SIGKILL cannot be caught: its folder stays
// unnamed.
// Under the launcher (VORENTA_TEST_FOLDER set) the launcher's folder serves, and so it does for
// the processes a test program starts, which inherit the variable.
#include "tests/OwnTestFolder.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "tests/TestFolderMaking.h"

namespace {

char Folder[4096] = "";
char Kept[4200] = "";   // the line that names it, written before any test runs
pid_t Owner = 0;        // the process that made it: a child forked by a test leaves it be

// Ended from outside: the line was made beforehand; then the end the signal would have given,
// so the shell or runner sees the signal. Re-raised, it waits blocked until the handler returns.
void OnEndingSignal(int Signal) {
  const int Saved = errno;
  SayOwnTestFolderKept();
  signal(Signal, SIG_DFL);
  raise(Signal);
  errno = Saved;
}

// Only where the signal would end the program: one started with it ignored (nohup, a shell's
// background job for SIGINT) keeps ignoring it.
void NameFolderWhenEndedBy(int Signal) {
  struct sigaction Old {};
  if (sigaction(Signal, nullptr, &Old) != 0 || Old.sa_handler != SIG_DFL) return;
  struct sigaction Sa {};  // no other signal blocked, no flag
  Sa.sa_handler = OnEndingSignal;
  sigaction(Signal, &Sa, nullptr);
}

void AtExit(int Status, void*) {
  if (getpid() != Owner) return;
  if (Status != 0) return SayOwnTestFolderKept();
  std::error_code Ignored;
  std::filesystem::remove_all(Folder, Ignored);
}

struct TOwnFolder {
  TOwnFolder() {
    if (std::getenv("VORENTA_TEST_FOLDER")) return;
    const char* Tmp = std::getenv("TMPDIR");
    const std::string Under = Tmp && *Tmp ? Tmp : "/tmp";
    std::string Failure;
    const std::string Made = MakeTestFolder(
        Under + "/" + program_invocation_short_name + "." + std::to_string(getpid()) + ".XXXXXX", Failure);
    if (Made.empty()) {
      std::fprintf(stderr, "%s: runs without folders of its own: %s\n", program_invocation_short_name,
                   Failure.c_str());
      return;
    }
    std::snprintf(Folder, sizeof Folder, "%s", Made.c_str());
    std::snprintf(Kept, sizeof Kept, "%s: the test's folder is kept: %s\n", program_invocation_short_name,
                  Folder);
    Owner = getpid();
    // Runs after every other exit handler and static destructor: those were registered later.
    on_exit(AtExit, nullptr);
    for (const int Signal : {SIGTERM, SIGINT}) NameFolderWhenEndedBy(Signal);
  }
};

// Before the other static constructors, which may read a temporary folder.
__attribute__((init_priority(101))) TOwnFolder OwnFolder;

}  // namespace

void SayOwnTestFolderKept() {
  if (Owner == getpid() && *Kept) (void)!write(2, Kept, std::strlen(Kept));
}
