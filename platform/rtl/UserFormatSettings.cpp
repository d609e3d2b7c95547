// UserFormatSettings.cpp - the user's format settings, or the program's own when the locale
// names no language.
#include "platform/rtl/UserFormatSettings.h"

#include <locale.h>

#include <cstdlib>
#include <string_view>

namespace {

// The locale name the C library takes for Category: LC_ALL, then the category's own variable,
// then LANG; the first that is set and not empty.
std::string_view LocaleNameFor(const char* Category) {
  for (const char* Variable : {"LC_ALL", Category, "LANG"})
    if (const char* Value = std::getenv(Variable); Value && *Value) return Value;
  return {};
}

// "C", "POSIX" and "C.<codeset>" (and no name at all) name no language.
bool NamesLanguage(std::string_view Name) {
  return !Name.empty() && Name != "C" && Name != "POSIX" && Name.substr(0, 2) != "C.";
}

bool UserLocaleInstalled() {
  locale_t Locale = newlocale(LC_ALL_MASK, "", static_cast<locale_t>(nullptr));
  if (!Locale) return false;
  freelocale(Locale);
  return true;
}

}  // namespace

TFormatSettings UserFormatSettings(const TFormatSettings& NoLanguage) {
  if (!NamesLanguage(LocaleNameFor("LC_NUMERIC")) && !NamesLanguage(LocaleNameFor("LC_TIME")))
    return NoLanguage;
  return UserLocaleInstalled() ? TFormatSettings::FromLocale() : NoLanguage;
}
