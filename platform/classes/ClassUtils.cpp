// ClassUtils.cpp - the class library's shared helpers (ClassUtils_p.h).
#include "platform/classes/ClassUtils_p.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace classes_detail {

namespace {
// ASCII letters only. The underscore counts as a letter, so an identifier may start with one.
bool IsAlpha(char16_t C) { return (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_'; }
bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
}  // namespace

bool IsValidIdent(std::u16string_view Name) {
  // Empty names and names starting with a digit are rejected.
  if (Name.empty() || !IsAlpha(Name[0])) return false;
  for (char16_t C : Name)
    if (!IsAlpha(C) && !IsDigit(C)) return false;
  return true;
}

// The index is written into the message with %d.
void ListIndexError(int Index) { throw EListError(Format(u"List index out of bounds (%d)", {Index})); }

}  // namespace classes_detail
