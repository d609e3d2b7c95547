// SampleCopy.cpp - the sample database built once per process and copied for each test.
#include "app/tests/SampleCopy.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/SampleDatabase.h"
#include "platform/rtl/SysUtils.h"

namespace fs = std::filesystem;

namespace {

// The template file, removed as the process ends.
class TSampleTemplate {
public:
  TSampleTemplate()
      : FPath(fs::temp_directory_path() /
              ("vorenta_sample_" + std::to_string(::getpid()) + ".data")) {
    fs::remove(FPath);
    CreateDatabaseFile(Utf8ToString(FPath.string()),
                       ReadTextFile(Utf8ToString(VORENTA_SAMPLE_SQL)));
  }
  ~TSampleTemplate() {
    std::error_code Ignored;
    fs::remove(FPath, Ignored);
  }
  const fs::path& Path() const { return FPath; }

private:
  fs::path FPath;
};

}  // namespace

void CopySampleDatabase(const String& Path) {
  if (std::getenv("VORENTA_TEST_SAMPLE_FROM_SCRIPT")) {  // the way round the template
    CreateDatabaseFile(Path, ReadTextFile(Utf8ToString(VORENTA_SAMPLE_SQL)));
    return;
  }
  static const TSampleTemplate Template;
  const fs::path Target(StringToUtf8(Path));
  if (Target.has_parent_path()) fs::create_directories(Target.parent_path());
  fs::copy_file(Template.Path(), Target);  // fails where a file is in the way
}
