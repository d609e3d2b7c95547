// vqrNumberFormat.h - a numeric display pattern read once for a whole run.
//
// A text object's numeric format is a Format pattern such as "%2.0n" or "Итого: %.2f" applied to
// every record's value. Read once, a pattern with one "n" or "f" specifier writes a whole number
// straight away, unit for unit as Format writes it; other patterns and values are left to Format.
#pragma once

#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Types.h"

class TvqrNumberFormat {
public:
  explicit TvqrNumberFormat(const String& Pattern);

  const String& Pattern() const { return FPattern; }
  // The pattern was read: one "n" or "f" specifier with text around it, described below.
  bool Readable() const { return FReadable; }
  bool Grouped() const { return FGrouped; }
  int Decimals() const { return FDecimals; }
  const String& Before() const { return FBefore; }
  const String& After() const { return FAfter; }
  // Appends what Format(Pattern, {Extended(Value)}, FS) gives and says true; false, Out
  // untouched, when the pattern is not one read here or Value lies beyond 2^53.
  bool AppendWhole(Int64 Value, const TFormatSettings& FS, String& Out) const;

private:
  bool Read();

  String FPattern;
  String FBefore, FAfter;  // the literal text around the specifier, "%%" made "%"
  bool FReadable = false;
  bool FLeftJustify = false;
  bool FGrouped = false;  // "n": thousands separated
  int FWidth = -1;
  int FDecimals = 2;
};
