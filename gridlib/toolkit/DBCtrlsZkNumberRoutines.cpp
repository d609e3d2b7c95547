// DBCtrlsZkNumberRoutines.cpp - the number edit's text routines: the character check, thousand
// separators, separator normalising, the editing format and the clamping and rounding.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include <cmath>

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

// A text holding any character other than digits, the decimal separator, signs and 'E'/'e' fails
// before parsing, so a thousand separator fails too. A lone "+" or "-" counts as 0, so a number
// still being typed passes. An empty text, or one over 127 characters, fails, and TryStrToFloat
// decides the rest.
bool TextToFloatCheck(const String& Text, Extended& Value) {
  const Char Decimal = FormatSettings.DecimalSeparator;
  for (Char C : Text)
    if (C != Decimal && C != u'+' && C != u'-' && C != u'E' && C != u'e' && !(C >= u'0' && C <= u'9'))
      return false;
  if (Text == u"+" || Text == u"-") {
    Value = 0;
    return true;
  }
  if (Text.empty() || Text.size() > 127) return false;
  return TryStrToFloat(Text, Value);
}

// Only the integer digits before the first decimal separator or exponent letter are grouped, and
// the sign stays in front. Example with separators ',' and '.': "-1234567.89" gives Int "1234567",
// which gets separators at 4 and then 1, and the result is "-1,234,567.89". With Group false the
// text comes back unchanged.
String InsertThousandSeparators(const String& Text, bool Group) {
  String Sign, Body = Text;
  if (!Body.empty() && (Body[0] == u'+' || Body[0] == u'-')) {
    Sign = Body.substr(0, 1);
    Body.erase(0, 1);
  }
  std::size_t End = Body.find_first_of(String{FormatSettings.DecimalSeparator, u'E', u'e'});
  if (End == String::npos) End = Body.size();
  String Int = Body.substr(0, End);
  const String Rest = Body.substr(End);
  if (Group)
    for (std::size_t I = Int.size(); I > 3; I -= 3)
      Int.insert(I - 3, 1, FormatSettings.ThousandSeparator);
  return Sign + Int + Rest;
}

String DefaultCurrencyEditFormat() {
  // Example: CurrencyDecimals 2 gives ",#.00".
  return u",#." + String(FormatSettings.CurrencyDecimals, u'0');
}

// Thousand separators are removed unless they equal the decimal separator, and so are the space
// kinds. Then a '.' or ',' that is neither separator becomes the decimal separator. Example with
// decimal ',' and thousand ' ': " 1 234.5 " gives "1234,5".
String NormalizeNumberText(const String& Text) {
  String S = Trim(Text);
  const Char Decimal = FormatSettings.DecimalSeparator;
  const Char Thousand = FormatSettings.ThousandSeparator;
  if (Decimal != Thousand) std::erase(S, Thousand);
  // Other programs group digits by a space, a no-break space or a narrow no-break space.
  std::erase_if(S, [Decimal](Char C) {
    return C != Decimal && (C == u' ' || C == u'\u00A0' || C == u'\u202F');
  });
  for (Char& C : S) {
    if (C == u'.' && Decimal != u'.' && Thousand != u'.') C = Decimal;
    if (C == u',' && Decimal != u',' && Thousand != u',') C = Decimal;
  }
  return S;
}

// Only '#', '0', '.' and ',' of the first ';' section are kept, and quoted literals are skipped.
// An unclosed quote ends the scan. After 'E'/'e' (with an optional '+'), only the next character
// is dropped when it is a '0'. The fifth such drop ends the scan.
String DisplayFormatToEditFormat(const String& DisplayFormat) {
  String Result;
  int ExponentDrops = 0;
  bool AfterExponent = false;
  for (std::size_t I = 0; I < DisplayFormat.size(); ++I) {
    const Char C = DisplayFormat[I];
    if (C == u'"' || C == u'\'') {
      const std::size_t Close = DisplayFormat.find(C, I + 1);
      if (Close == String::npos) break;
      I = Close;
      continue;
    }
    if (C == u';') break;
    if (C == u'E' || C == u'e') {
      if (I + 1 < DisplayFormat.size() && DisplayFormat[I + 1] == u'+') ++I;
      AfterExponent = true;
      continue;
    }
    if (AfterExponent && C == u'0') {
      AfterExponent = false;
      if (++ExponentDrops >= 5) break;
      continue;
    }
    AfterExponent = false;
    if (C == u'#' || C == u'0' || C == u'.' || C == u',') Result += C;
  }
  return Result;
}

// With MinValue < MaxValue X is clamped to both bounds. With MinValue > MaxValue only the nonzero
// bound applies when the other is 0. Equal bounds clamp nothing. Rounding scales by
// 10^DecimalPlaces and uses llrintl, so the current rounding mode decides. Under the default mode
// 2.5 with 0 places gives 2 and 3.5 gives 4.
Extended CheckNumberValue(Extended X, Extended MinValue, Extended MaxValue,
                          unsigned DecimalPlaces) {
  if (MinValue < MaxValue) {
    X = std::min(std::max(X, MinValue), MaxValue);
  } else if (MinValue > MaxValue) {
    if (MaxValue == 0) X = std::max(X, MinValue);
    else if (MinValue == 0) X = std::min(X, MaxValue);
  }
  // Over 37 places, or a NaN or infinite value, returns the value unrounded.
  if (DecimalPlaces > 37 || !std::isfinite(X)) return X;
  Extended Power = 1;
  for (unsigned I = 0; I < DecimalPlaces; ++I) Power *= 10;
  const Extended Scaled = X * Power;
  // Beyond 2^63 the value has no fraction to round at this scale; a 64-bit conversion would
  // overflow, so the value stays as it is.
  if (!(std::fabs(Scaled) < 9223372036854775808.0L)) return X;
  return Extended(std::llrintl(Scaled)) / Power;
}
