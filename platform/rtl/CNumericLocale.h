// CNumericLocale.h - the C library's number conversions with "." decimals whatever the user's
// locale, for code that writes or reads files and libraries that convert numbers inside.
#pragma once

#include <locale.h>

// While it lives, the calling thread converts numbers (printf, scanf, strtod and their kin) as
// the "C" locale does; every other category and every other thread keeps its locale. Use it
// around a library call that formats numbers into a file (the workbook library writes
// "14,25" under a locale with a decimal comma otherwise).
class TCNumericLocaleScope {
public:
  TCNumericLocaleScope();
  ~TCNumericLocaleScope();
  TCNumericLocaleScope(const TCNumericLocaleScope&) = delete;
  TCNumericLocaleScope& operator=(const TCNumericLocaleScope&) = delete;

private:
  locale_t FPrevious = static_cast<locale_t>(nullptr);
};

// Sets the process's numeric locale to "C" once, at start-up, before other threads exist: the
// platform sets every category from the environment, and the C library's number conversions
// must not follow the user's locale (the program's own formats come from FormatSettings).
void UseCNumericLocale();
