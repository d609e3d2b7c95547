// SysLocale.cpp - the reading order of the user's locale, through ICU.
#include "platform/rtl/SysLocale.h"

#include <unicode/uloc.h>

namespace {

std::optional<bool> Fixed;

bool ReadMiddleEast() {
  // ICU's default locale comes from the environment as the C library's message catalogues do;
  // "he_IL.UTF-8" becomes "he_IL".
  return uloc_isRightToLeft(uloc_getDefault()) != 0;
}

}  // namespace

bool MiddleEastLocale() {
  if (Fixed) return *Fixed;
  static const bool FromLocale = ReadMiddleEast();
  return FromLocale;
}

void SetMiddleEastLocaleForTests(std::optional<bool> Value) { Fixed = Value; }
