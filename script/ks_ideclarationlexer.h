// ks_ideclarationlexer.h - a lexer for the declaration strings members are registered with
// ("function Copy(s: String; from, count: Integer): String"), made by the hundred at start-up.
//
// It reads what TksParser reads with its default setup, the same tokens to the same positions,
// for texts made only of the characters Reads accepts: ASCII letters, digits, '_', blanks and
// the punctuation of a parameter list. Anything that could start a comment, a quoted string, a
// character code or a hex number is left to TksParser, which the caller then uses instead.
// Positions count from 1, as TksParser's do.
#pragma once

#include <string_view>

#include "platform/rtl/Types.h"
#include "script/ks_inumberscan.h"

class TksDeclarationLexer {
public:
  static bool Reads(std::u16string_view Text) {
    for (const Char C : Text)
      if (!(IsIdentChar(C) || C == u' ' || C == u'\t' || C == u'\r' || C == u'\n' || C == u'(' ||
            C == u')' || C == u':' || C == u';' || C == u',' || C == u'=' || C == u'-'))
        return false;
    return true;
  }
  explicit TksDeclarationLexer(std::u16string_view Text) : FText(Text) {}

  int Position() const { return FPosition; }
  void SetPosition(int Value) { FPosition = Value; }
  void SkipSpaces() {
    while (FPosition <= Size() && At(FPosition) <= u' ') ++FPosition;
  }
  std::u16string_view GetWord() {
    SkipSpaces();
    const int From = FPosition;
    if (!IsIdentChar(At(From)) || IsDigit(At(From))) return {};
    while (IsIdentChar(At(FPosition))) ++FPosition;
    return Piece(From);
  }
  // The punctuation character at the position, read; 0 (nothing read) for any other.
  Char GetPunctuation() {
    const Char C = At(FPosition);
    if (!((C >= 33 && C <= 47) || (C >= 58 && C <= 64) || (C >= 91 && C <= 96) || (C >= 123 && C <= 126)))
      return 0;
    ++FPosition;
    return C;
  }
  // Digits and an exponent when one follows them ("12", "1e5", "2E-3"; "1e" reads "1").
  std::u16string_view GetNumber() {
    SkipSpaces();
    const int From = FPosition;
    while (IsDigit(At(FPosition))) ++FPosition;
    if (FPosition == From) return {};
    FPosition = ksExponentEnd([this](int P) { return At(P); }, FPosition);
    return Piece(From);
  }
  // No text Reads accepts holds a string literal: only the blanks before one are skipped.
  std::u16string_view GetString() {
    SkipSpaces();
    return {};
  }

private:
  static bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }
  static bool IsIdentChar(Char C) {
    return IsDigit(C) || (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_';
  }
  int Size() const { return static_cast<int>(FText.size()); }
  // 0 past the end, as TksParser's sentinel.
  Char At(int Pos) const { return Pos <= Size() ? FText[static_cast<size_t>(Pos) - 1] : Char(0); }
  std::u16string_view Piece(int From) const {
    return FText.substr(static_cast<size_t>(From) - 1, static_cast<size_t>(FPosition - From));
  }

  std::u16string_view FText;
  int FPosition = 1;
};
