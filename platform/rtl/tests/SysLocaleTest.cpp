// The reading order is read from the environment the program starts in. ICU keeps its default
// locale for the life of the process, so each environment is tried in a fresh process: the
// threadsafe death-test style starts the test program anew with the environment set here.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/rtl/SysLocale.h"

namespace {

struct TLocaleCase {
  const char* LcAll;
  const char* LcMessages;
  const char* Lang;
  bool MiddleEast;
};

void SetOrClear(const char* Name, const char* Value) {
  if (Value) setenv(Name, Value, 1);
  else unsetenv(Name);
}

struct TSavedVariable {
  explicit TSavedVariable(const char* N) : Name(N), Had(std::getenv(N) != nullptr) {
    if (Had) Value = std::getenv(N);
  }
  const char* Name;
  bool Had;
  std::string Value;
};

// Answers in a new process started under the given environment, as the program would: the
// C library's locale taken from the environment first (he_IL need not be generated here).
[[noreturn]] void ExitWithAnswer() {
  std::setlocale(LC_ALL, "");
  std::exit(MiddleEastLocale() ? 1 : 0);
}

}  // namespace

TEST(SysLocale, MiddleEastLocaleReadsTheEnvironmentOfANewProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const TLocaleCase Cases[] = {
      {nullptr, nullptr, "he_IL.UTF-8", true},
      {"ar_EG.UTF-8", nullptr, nullptr, true},
      {nullptr, nullptr, "fa_IR", true},
      {nullptr, nullptr, "ru_RU.UTF-8", false},
      {"C", nullptr, nullptr, false},
      {nullptr, nullptr, nullptr, false},
      // LC_ALL before LC_MESSAGES before LANG
      {"ru_RU.UTF-8", nullptr, "he_IL.UTF-8", false},
      {"he_IL.UTF-8", nullptr, "ru_RU.UTF-8", true},
      {nullptr, "he_IL.UTF-8", "ru_RU.UTF-8", true},
      {nullptr, "ru_RU.UTF-8", "he_IL.UTF-8", false},
  };
  TSavedVariable Saved[] = {TSavedVariable("LC_ALL"), TSavedVariable("LC_MESSAGES"),
                            TSavedVariable("LANG")};
  for (const TLocaleCase& C : Cases) {
    SCOPED_TRACE(std::string("LC_ALL=") + (C.LcAll ? C.LcAll : "-") +
                 " LC_MESSAGES=" + (C.LcMessages ? C.LcMessages : "-") +
                 " LANG=" + (C.Lang ? C.Lang : "-"));
    SetOrClear("LC_ALL", C.LcAll);
    SetOrClear("LC_MESSAGES", C.LcMessages);
    SetOrClear("LANG", C.Lang);
    EXPECT_EXIT(ExitWithAnswer(), testing::ExitedWithCode(C.MiddleEast ? 1 : 0), "");
  }
  for (const TSavedVariable& S : Saved) SetOrClear(S.Name, S.Had ? S.Value.c_str() : nullptr);
}
