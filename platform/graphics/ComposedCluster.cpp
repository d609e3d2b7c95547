// ComposedCluster.cpp - canonical composition through ICU's NFC normalizer.
#include "platform/graphics/ComposedCluster.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

std::u16string ComposedCluster(std::u16string_view Text) {
  // One unit is returned as it is, even where NFC would map it to another character.
  if (Text.size() < 2) return std::u16string(Text);
  UErrorCode Status = U_ZERO_ERROR;
  const icu::Normalizer2* NFC = icu::Normalizer2::getNFCInstance(Status);
  if (U_FAILURE(Status)) return std::u16string(Text);
  // A read-only alias of Text's buffer, not a copy; false marks it as not NUL-terminated.
  const icu::UnicodeString In(false, Text.data(), int32_t(Text.size()));
  const icu::UnicodeString Out = NFC->normalize(In, Status);
  // A result of more than one code point keeps the input, so partly composed text keeps its own
  // characters.
  if (U_FAILURE(Status) || Out.countChar32() != 1) return std::u16string(Text);
  return std::u16string(Out.getBuffer(), std::size_t(Out.length()));
}
