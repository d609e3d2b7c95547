// CNumericLocale.cpp - the thread's numeric locale held at "C" for a while.
#include "platform/rtl/CNumericLocale.h"

#include <clocale>

namespace {

// A copy of Current (LC_GLOBAL_LOCALE included) with its numeric category "C".
locale_t CNumericOf(locale_t Current) {
  locale_t Base = duplocale(Current);
  if (!Base) return static_cast<locale_t>(nullptr);
  locale_t Made = newlocale(LC_NUMERIC_MASK, "C", Base);
  if (!Made) freelocale(Base);
  return Made;
}

}  // namespace

TCNumericLocaleScope::TCNumericLocaleScope() {
  // Made from the thread's locale at the time, so the other categories (the character set
  // above all) stay those the thread had.
  locale_t Current = uselocale(static_cast<locale_t>(nullptr));
  locale_t Made = CNumericOf(Current);
  if (Made) FPrevious = uselocale(Made);
}

TCNumericLocaleScope::~TCNumericLocaleScope() {
  if (!FPrevious) return;
  locale_t Made = uselocale(FPrevious);
  freelocale(Made);
}

void UseCNumericLocale() { std::setlocale(LC_NUMERIC, "C"); }
