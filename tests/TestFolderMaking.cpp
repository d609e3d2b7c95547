// TestFolderMaking.cpp - the folders a test runs in (TestFolderMaking.h).
#include "tests/TestFolderMaking.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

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

// Makes the folder with exactly that mode, whatever the umask.
bool MadeFolder(const std::string& Path, mode_t Mode) {
  return mkdir(Path.c_str(), Mode) == 0 && chmod(Path.c_str(), Mode) == 0;
}

std::string FailedWith(std::string& Failure, const std::string& What, const std::string& Folder) {
  Failure = What + ": " + std::strerror(errno);
  std::error_code Ignored;
  if (!Folder.empty()) std::filesystem::remove_all(Folder, Ignored);
  return "";
}

}  // namespace

std::string MakeTestFolder(const std::string& Pattern, std::string& Failure) {
  std::string Folder = Pattern;
  if (!mkdtemp(Folder.data())) return FailedWith(Failure, "cannot make a folder " + Pattern, "");
  if (chmod(Folder.c_str(), 0755) != 0) return FailedWith(Failure, "cannot open " + Folder, Folder);
  for (const THome& Home : Homes)
    if (!MadeFolder(Folder + "/" + Home.Folder, Home.Mode))
      return FailedWith(Failure, "cannot make " + Folder + "/" + Home.Folder, Folder);
  for (const THome& Home : Homes) setenv(Home.Variable, (Folder + "/" + Home.Folder).c_str(), 1);
  setenv("VORENTA_TEST_FOLDER", Folder.c_str(), 1);
  return Folder;
}
