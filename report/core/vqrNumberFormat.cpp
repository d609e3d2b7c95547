// vqrNumberFormat.cpp - a numeric display pattern read once for a whole run.
#include "report/core/vqrNumberFormat.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

// Format takes widths and precisions up to a million; beyond this the pattern is left to it.
constexpr int kMaxNumber = 999;
// Format writes at most 18 decimals.
constexpr int kMaxDecimals = 18;
constexpr Int64 kWholeLimit = Int64{1} << 53;

bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }

// Digits at At, moved past; -1 when there are none or too many.
int ReadNumber(const String& S, size_t& At) {
  if (At >= S.size() || !IsDigit(S[At])) return -1;
  int Value = 0;
  while (At < S.size() && IsDigit(S[At])) {
    Value = Value * 10 + (S[At++] - u'0');
    if (Value > kMaxNumber) return -2;
  }
  return Value;
}

}  // namespace

TvqrNumberFormat::TvqrNumberFormat(const String& Pattern) : FPattern(Pattern) {
  FReadable = Read();
}

// "%" ["-"] [width] ["." precision] ("n" | "f"), once, with any text and "%%" around it; no
// "*" and no argument index.
bool TvqrNumberFormat::Read() {
  bool Found = false;
  String* Literal = &FBefore;
  for (size_t At = 0; At < FPattern.size();) {
    const Char C = FPattern[At++];
    if (C != u'%') {
      Literal->push_back(C);
      continue;
    }
    if (At < FPattern.size() && FPattern[At] == u'%') {
      Literal->push_back(u'%');
      ++At;
      continue;
    }
    if (Found) return false;
    Found = true;
    int Number = ReadNumber(FPattern, At);
    if (Number < -1) return false;
    if (Number < 0) {
      if (At < FPattern.size() && FPattern[At] == u'-') {
        FLeftJustify = true;
        ++At;
      }
      Number = ReadNumber(FPattern, At);
      if (Number < -1) return false;
    }
    FWidth = Number;
    if (At < FPattern.size() && FPattern[At] == u'.') {
      ++At;
      const int Precision = ReadNumber(FPattern, At);
      if (Precision < -1) return false;
      FDecimals = std::min(std::max(Precision, 0), kMaxDecimals);
    }
    if (At >= FPattern.size()) return false;
    const Char Type = FPattern[At++];
    if (Type == u'n' || Type == u'N') FGrouped = true;
    else if (Type != u'f' && Type != u'F') return false;
    Literal = &FAfter;
  }
  return Found;
}

bool TvqrNumberFormat::AppendWhole(Int64 Value, const TFormatSettings& FS, String& Out) const {
  if (!FReadable || Value <= -kWholeLimit || Value >= kWholeLimit) return false;
  char Digits[24];
  const char* End = std::to_chars(Digits, Digits + sizeof Digits, std::llabs(Value)).ptr;
  const int Count = static_cast<int>(End - Digits);
  const bool Thousands = FGrouped && FS.ThousandSeparator != 0;
  const int Length = (Value < 0) + Count + (Thousands ? (Count - 1) / 3 : 0) +
                     (FDecimals > 0 ? 1 + FDecimals : 0);
  const int Pad = std::max(FWidth - Length, 0);
  Out.reserve(Out.size() + FBefore.size() + static_cast<size_t>(Pad + Length) + FAfter.size());
  Out += FBefore;
  if (!FLeftJustify) Out.append(static_cast<size_t>(Pad), u' ');
  if (Value < 0) Out.push_back(u'-');
  for (int I = 0; I < Count; ++I) {
    Out.push_back(static_cast<Char>(Digits[I]));
    const int Left = Count - I - 1;
    if (Thousands && Left > 0 && Left % 3 == 0) Out.push_back(FS.ThousandSeparator);
  }
  if (FDecimals > 0) {
    Out.push_back(FS.DecimalSeparator);
    Out.append(static_cast<size_t>(FDecimals), u'0');
  }
  if (FLeftJustify) Out.append(static_cast<size_t>(Pad), u' ');
  Out += FAfter;
  return true;
}
