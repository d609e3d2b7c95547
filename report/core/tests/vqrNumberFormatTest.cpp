// vqrNumberFormatTest.cpp - numeric patterns read once must write what Format writes.
#include "report/core/vqrNumberFormat.h"

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

namespace {

// The largest magnitude the tests expect AppendWhole to write; one past it, of either sign, is
// refused further down.
constexpr Int64 kBelow2To53 = (Int64{1} << 53) - 1;

// Russian settings with only the two separators replaced; a zero thousands character is one of the
// cases.
TFormatSettings WithSeparators(Char Thousands, Char Decimal) {
  TFormatSettings FS = TFormatSettings::Russian();
  FS.ThousandSeparator = Thousands;
  FS.DecimalSeparator = Decimal;
  return FS;
}

TEST(NumberFormat, WholeNumbersAsFormatWritesThem) {
  const char16_t* Patterns[] = {u"%2.0n", u"%n",    u"%.2f",  u"%-12.1n", u"%20n", u"%.n",
                                u"%f",    u"%0.0n", u"%.18n", u"%1.25f",  u"%5N",  u"%-3F",
                                u"Итого: %8.3n руб. 100%%", u"%%%n%%"};
  const Int64 Values[] = {0, 7, -7, 999, 1000, -1000, 123456, -1234567, kBelow2To53, -kBelow2To53};
  for (const TFormatSettings& FS : {TFormatSettings::Russian(), WithSeparators(u',', u'.'),
                                    WithSeparators(0, u',')})
    for (const char16_t* Pattern : Patterns) {
      // Each pattern is read once and then used for every value and settings, so a reading must
      // not change between calls.
      const TvqrNumberFormat Read(Pattern);
      for (Int64 Value : Values) {
        SCOPED_TRACE(ToUtf8(Pattern) + " " + std::to_string(Value));
        // Out starts with "[" so the check also shows that AppendWhole appends rather than
        // replaces.
        String Out = u"[";
        ASSERT_TRUE(Read.AppendWhole(Value, FS, Out));
        // The expected text is what Format writes for the value passed as Extended under the same
        // settings.
        EXPECT_EQ(Out, u"[" + Format(Pattern, {static_cast<Extended>(Value)}, FS));
      }
    }
}

// What is not one number specifier, or not a number this writes, is left to Format.
TEST(NumberFormat, OtherPatternsAndValuesAreLeftToFormat) {
  const char16_t* Patterns[] = {u"%d",  u"%*n",  u"%0:n", u"%n %n", u"%5-n", u"%",
                                u"abc", u"%1000n", u"%.1000f", u"%g", u"%m", u"%.2"};
  for (const char16_t* Pattern : Patterns) {
    SCOPED_TRACE(ToUtf8(Pattern));
    // A refused pattern must leave what Out already held.
    String Out = u"kept";
    EXPECT_FALSE(TvqrNumberFormat(Pattern).AppendWhole(5, TFormatSettings::Russian(), Out));
    EXPECT_EQ(Out, u"kept");
  }
  String Out;
  // Values beyond 2^53 − 1 either way, INT64_MIN among them, are refused and add nothing to Out.
  for (Int64 Value : {kBelow2To53 + 1, -kBelow2To53 - 1, INT64_MIN})
    EXPECT_FALSE(TvqrNumberFormat(u"%n").AppendWhole(Value, TFormatSettings::Russian(), Out));
  EXPECT_TRUE(Out.empty());
}

}  // namespace
