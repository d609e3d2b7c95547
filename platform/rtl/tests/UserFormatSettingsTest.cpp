// UserFormatSettingsTest.cpp - the format settings taken from the user's locale, and the
// program's own in place of a locale that names no language.
#include "platform/rtl/UserFormatSettings.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

// Sets the locale variables for one case and puts the previous values back after it.
class TLocaleEnvironment {
public:
  explicit TLocaleEnvironment(const std::vector<std::pair<const char*, const char*>>& Values) {
    for (const char* Name : {"LC_ALL", "LC_NUMERIC", "LC_TIME", "LANG"}) {
      const char* Old = std::getenv(Name);
      FSaved.push_back({Name, Old != nullptr, Old ? Old : ""});
      unsetenv(Name);
    }
    for (const auto& [Name, Value] : Values) setenv(Name, Value, 1);
  }
  ~TLocaleEnvironment() {
    for (const auto& S : FSaved)
      if (S.Set) setenv(S.Name, S.Value.c_str(), 1);
      else unsetenv(S.Name);
  }

private:
  struct TSaved {
    const char* Name;
    bool Set;
    std::string Value;
  };
  std::vector<TSaved> FSaved;
};

// A locale that names no language gives the settings asked for in its place; one that names a
// language is followed, or replaced as well when it is not installed.
TEST(FormatSettings, LocaleWithoutALanguageGivesTheFallback) {
  const TFormatSettings Fallback = TFormatSettings::Russian();
  struct Row {
    const char* Case;
    std::vector<std::pair<const char*, const char*>> Env;
  };
  const Row Rows[] = {
      {"nothing set", {}},
      {"LANG empty", {{"LANG", ""}}},
      {"C", {{"LANG", "C"}}},
      {"POSIX", {{"LANG", "POSIX"}}},
      {"C.UTF-8", {{"LANG", "C.UTF-8"}}},
      {"LC_ALL overrides LANG", {{"LANG", "ru_RU.UTF-8"}, {"LC_ALL", "C"}}},
      {"not installed", {{"LANG", "xx_YY.UTF-8"}}},
      {"C for numbers and dates", {{"LC_NUMERIC", "C"}, {"LC_TIME", "C.utf8"}}},
  };
  for (const Row& R : Rows) {
    TLocaleEnvironment Env(R.Env);
    const TFormatSettings FS = UserFormatSettings(Fallback);
    EXPECT_EQ(FS.ShortDateFormat, u"dd.MM.yyyy") << R.Case;
    EXPECT_EQ(FS.DecimalSeparator, u',') << R.Case;
    EXPECT_EQ(FS.LongMonthNames[2], u"Март") << R.Case;
  }
  // A language the machine has is followed (only some machines have one besides C).
  for (const char* Named : {"en_US.UTF-8", "de_DE.UTF-8", "ru_RU.UTF-8"}) {
    locale_t Probe = newlocale(LC_ALL_MASK, Named, static_cast<locale_t>(nullptr));
    if (!Probe) continue;
    freelocale(Probe);
    TLocaleEnvironment Env(std::vector<std::pair<const char*, const char*>>{{"LANG", Named}});
    const TFormatSettings FS = UserFormatSettings(TFormatSettings::Invariant());
    const TFormatSettings Locale = TFormatSettings::FromLocale();
    EXPECT_EQ(FS.ShortDateFormat, Locale.ShortDateFormat) << Named;
    EXPECT_EQ(FS.LongMonthNames[0], Locale.LongMonthNames[0]) << Named;
  }
}

}  // namespace
