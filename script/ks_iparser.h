// ks_iparser.h - the script engine's one lexer, set up by a grammar and read on demand.
//
// There is no fixed token set: the grammar walker asks for one kind of token at a time at the
// current position. A request either consumes the token and returns its text, or returns the
// empty string and leaves the position where it was (after any white space it skipped), so the
// walker can try alternatives by setting Position back.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

using TksIdentifierCharset = std::bitset<256>;

struct TksPoint {
  int X = 0;
  int Y = 0;
};

// A source text made once and compiled as it stands: the text (its terminating null is the
// lexer's sentinel) and where its lines start as the lexer lists them (0, then the position
// after each line feed), so that a compile neither copies nor scans it again.
struct TksSharedText {
  std::shared_ptr<const String> Text;
  std::vector<int> LineStarts;
};

// Appends "line:column" (Y, then X).
void ksAppendLineColumn(String& Out, TksPoint Pt);
String ksLineColumnText(TksPoint Pt);

class TksParser {
public:
  TksParser();

  void Clear();
  void ConstructCharset(const String& S);
  void SkipSpaces() {
    if (const int To = QuickSkip(FPosition)) {
      FPosition = FLastPosition = To;
      return;
    }
    SkipKnownOrFull();
  }
  bool GetEOL();
  String GetWord() { return String(ReadWord()); }
  // GetWord's, GetIdent's and GetNumber's text as written, a view into the source text (valid
  // until the text changes). ReadNumber keeps the language's hex prefix; GetNumber writes "$".
  std::u16string_view ReadWord();
  std::u16string_view ReadIdent();
  std::u16string_view ReadNumber();
  // Reads the word at the position when it is Word (exactly when case-sensitive, else
  // ignoring case), without copying it: true with the position after it; false otherwise,
  // with the position after any white space skipped.
  bool MatchWord(std::u16string_view Word);
  String GetIdent() { return String(ReadIdent()); }
  // Most words are told apart from the keywords by MayBeKeyWord, without a call.
  bool IsKeyWord(std::u16string_view S) const { return !S.empty() && MayBeKeyWord(S) && SearchKeyWords(S); }
  // False where no keyword starts with the (upper-cased ASCII) first character of S, not
  // empty, and is as long.
  bool MayBeKeyWord(std::u16string_view S) const {
    Char C = S[0];
    if (C >= 128) return true;
    if (C >= u'a' && C <= u'z') C = static_cast<Char>(C - 32);
    return FKeywordLengths[C] & LengthBit(S.size());
  }
  String GetChar();
  // GetChar's character itself, 0 where GetChar gives an empty text.
  Char GetPunctuation();
  String GetNumber();
  String GetString();
  String GetVQString();
  // The character the next token starts with, after white space and comments (0 at the end);
  // the position stays where it is.
  Char PeekTokenStart() {
    if (const int To = QuickSkip(FPosition)) return At(To);
    return PeekPastSkip();
  }
  // Where the next token starts, after white space and comments; the position stays.
  int PeekTokenPosition() { return SkipFrom(FPosition); }
  // Where a token read from position From would start, after white space and comments; the
  // position stays. A skip made before from there is not made again.
  int TokenStartFrom(int From) {
    if (const int To = QuickSkip(From)) return To;
    const TSkip& Known = FSkips[From & (FSkips.size() - 1)];
    return Known.From == From ? Known.To : SkipFrom(From);
  }
  // The character at a position up to one past the text's end (0 there).
  Char CharAt(int Pos) const { return Pos >= 1 && Pos <= FSize + 1 ? At(Pos) : Char(0); }
  // Whether the word an identifier would be read from here is a reserved word, so that no
  // identifier can be read; the position stays where it is.
  bool PeekReservedWord() {
    const int From = FSkipSpace ? TokenStartFrom(FPosition) : FPosition;
    if (!WordStartsAt(From)) return false;
    WordEnd(From);
    return WordReserved();
  }
  bool IsIdentStart(Char C) const { return C && !(C >= u'0' && C <= u'9') && IsIdentChar(C); }
  String GetXYPosition() const { return PositionToText(FPosition); }
  String PositionToText(int Pos) const;
  // Appends the same "line:column" text to Out, without a String of its own.
  void AppendPositionText(String& Out, int Pos) const;
  // The line (Y) and column (X) of a position, as PositionToText writes them.
  TksPoint LineColumnOf(int Pos) const {
    if (Pos > FLineFrom && Pos <= FLineTo) return {Pos - FLineFrom, FLineNumber};
    return LineColumnOfOtherLine(Pos);
  }
  int GetPlainPosition(TksPoint Pt) const {
    if (Pt.Y < 1 || Pt.Y > static_cast<int>(FYList.size())) return -1;
    return Pt.X + FYList[Pt.Y - 1];
  }

  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool Value) {
    FCaseSensitive = Value;
    FWordReserved = -1;
  }
  const String& CommentBlock1() const { return FCommentBlock1; }
  void SetCommentBlock1(const String& Value);
  const String& CommentBlock2() const { return FCommentBlock2; }
  void SetCommentBlock2(const String& Value);
  const String& CommentLine1() const { return FCommentLine1; }
  void SetCommentLine1(const String& Value) {
    FCommentLine1 = Value;
    ForgetSkips();
  }
  const String& CommentLine2() const { return FCommentLine2; }
  void SetCommentLine2(const String& Value) {
    FCommentLine2 = Value;
    ForgetSkips();
  }
  const String& HexSequence() const { return FHexSequence; }
  void SetHexSequence(const String& Value) { FHexSequence = Value; }
  // Writable: the skips made so far are forgotten, as a word-like comment marker depends on it.
  TksIdentifierCharset& IdentifierCharset() {
    ForgetSkips();
    return FIdentifierCharset;
  }
  // Sorted (case-insensitively) reserved words; AddKeyword keeps the order.
  const std::vector<String>& Keywords() const { return FKeywords; }
  void AddKeyword(const String& Word);
  int Position() const { return FPosition; }
  void SetPosition(int Value) { FPosition = FLastPosition = Value; }
  int LastPosition() const { return FLastPosition; }
  const String& SkiPChar() const { return FSkiPChar; }
  void SetSkiPChar(const String& Value) {
    FSkiPChar = Value;
    ForgetSkips();
  }
  bool SkipEOL() const { return FSkipEOL; }
  void SetSkipEOL(bool Value) {
    FSkipEOL = Value;
    ForgetSkips();
  }
  bool SkipSpace() const { return FSkipSpace; }
  void SetSkipSpace(bool Value) { FSkipSpace = Value; }
  const String& StringQuotes() const { return FStringQuotes; }
  void SetStringQuotes(const String& Value) { FStringQuotes = Value; }
  bool SpecStrChar() const { return FSpecStrChar; }
  void SetSpecStrChar(bool Value) { FSpecStrChar = Value; }
  bool UseY() const { return FUseY; }
  void SetUseY(bool Value) { FUseY = Value; }
  // The source text without the sentinel.
  std::u16string_view Text() const { return {FChars, static_cast<size_t>(FSize)}; }
  // Holds the source text while it is kept: views into Text() stay valid as long, whatever
  // text the lexer reads next.
  std::shared_ptr<const void> TextOwner() const { return FSource; }
  void SetText(const String& Value);
  // The same text, held with its maker rather than copied.
  void SetText(const TksSharedText& Value);
  int Size() const { return FSize; }

private:
  Char* WritePositionText(Char* Buf, int Pos) const;
  TksPoint LineColumnOfOtherLine(int Pos) const;
  void NoteLineStarts(const String& Value);
  Char At(int Pos) const { return FChars[Pos - 1]; }  // 1-based; the sentinel stops every scan
  bool StartsWith(int Pos, const String& S) const;
  bool IsIdentChar(Char C) const { return C >= 127 || FIdentifierCharset[C]; }
  bool LineCommentAt(int Pos, const String& Marker) const;
  void SkipSpacesAndComments();
  void SkipKnownOrFull();
  int SkipFrom(int From);
  void ForgetSkips() {
    FWordFrom = 0;
    FSkips.fill({});
    FMarkStartCount = -1;
    FPlainStarts.reset();
  }
  // Where the blanks and comments from From end when that is plain to see: at most one space,
  // then a character that may start neither a comment nor the skip character. 0 otherwise.
  // Most tokens are found so, without a loop or the table of skips made.
  // PeekTokenStart past more than one blank, or a comment: apart, so that its callers keep
  // the few registers the common case needs.
  [[gnu::noinline]] Char PeekPastSkip() {
    const int P = FPosition, LP = FLastPosition;
    SkipSpaces();
    const Char C = At(FPosition);
    FPosition = P;
    FLastPosition = LP;
    return C;
  }
  int QuickSkip(int From) const {
    Char C = At(From);
    if (C == u' ') C = At(++From);
    return C < 128 && FPlainStarts[C] ? From : 0;
  }
  // Whether C may begin the skip character or a comment marker: one bit test for ASCII.
  bool MayStartMark(Char C) {
    if (FMarkStartCount < 0) NoteMarkStarts();
    if (C < 128) return FAsciiMarkStarts[C];
    for (int i = 0; i < FMarkStartCount; ++i)
      if (FMarkStarts[i] == C) return true;
    return false;
  }
  void NoteMarkStarts();
  // Moves past blanks and comments to a word; false where none starts there. Then the word
  // runs from FWordFrom (the position) to FWordTo.
  bool ReadWordAhead();
  bool WordStartsAt(int Pos) const { return IsIdentStart(At(Pos)); }
  // Where the word starting at From ends, scanned once for all the readers that ask there.
  int WordEnd(int From) {
    if (From != FWordFrom) ScanWord(From);
    return FWordTo;
  }
  void ScanWord(int From);
  // Whether the word at FWordFrom is reserved, worked out once.
  bool WordReserved() {
    if (FWordReserved < 0) FWordReserved = IsKeyWord(std::u16string_view(FChars + FWordFrom - 1, static_cast<size_t>(FWordTo - FWordFrom)));
    return FWordReserved != 0;
  }
  bool ReadInteger();
  bool ReadFloat();
  bool ReadQuotedPiece(String& Value);
  bool ReadCodePiece(String& Value);

  bool FCaseSensitive = false;
  String FCommentBlock1, FCommentBlock11, FCommentBlock12;
  String FCommentBlock2, FCommentBlock21, FCommentBlock22;
  String FCommentLine1, FCommentLine2;
  String FHexSequence;
  TksIdentifierCharset FIdentifierCharset;
  std::vector<String> FKeywords;
  // For each upper-cased ASCII first character, the lengths of the keywords starting with it
  // (bit N: length N; bit 31: 31 or longer). Characters past 127 are not filtered.
  static constexpr size_t kLongWord = 31;
  // IsKeyWord past MayBeKeyWord: the keywords of S's first character searched.
  bool SearchKeyWords(std::u16string_view S) const;
  static std::uint32_t LengthBit(size_t Length) { return 1u << (Length < kLongWord ? Length : kLongWord); }
  std::array<std::uint32_t, 128> FKeywordLengths{};
  // For each upper-cased ASCII first character, where the keywords starting with it lie in
  // FKeywords (the order keeps them together); worked out when first needed after a change.
  struct TKeywordRange {
    std::uint32_t From = 0;
    std::uint32_t To = 0;
  };
  void NoteKeywordRanges() const;
  mutable std::array<TKeywordRange, 128> FKeywordRanges{};
  mutable bool FKeywordRangesKnown = false;
  int FLastPosition = 1;
  int FPosition = 1;
  int FSize = 0;
  String FSkiPChar;
  bool FSkipEOL = true;
  bool FSkipSpace = true;
  String FStringQuotes;
  // The source text and a sentinel (Char 0) after it, never changed once set; FChars is its
  // first character.
  std::shared_ptr<const String> FSource = std::make_shared<const String>(1, Char(0));
  const Char* FChars = FSource->data();
  bool FUseY = true;
  std::vector<int> FYList{0};
  // The line LineColumnOf found last, as the positions it covers: (FLineFrom, FLineTo]. The
  // walker asks mostly about places on the same line.
  mutable int FLineFrom = 0;
  mutable int FLineTo = 0;
  mutable int FLineNumber = 0;
  bool FSpecStrChar = false;
  // Skips already made, by start position in a small direct-mapped table: the grammar walker
  // tries its alternatives from one position, and each would skip the same blanks and
  // comments again. Whatever a skip depends on (the text, comment markers, end-of-line
  // handling, identifier characters) forgets them when it changes.
  struct TSkip {
    int From = 0;  // 0: unused (positions start at 1)
    int To = 0;
  };
  std::array<TSkip, 64> FSkips{};
  // The first characters of the skip character and the comment markers, so that the blanks
  // before most tokens end without a comparison per marker; -1: not known since they changed.
  std::array<Char, 5> FMarkStarts{};
  std::bitset<128> FAsciiMarkStarts;  // the same, those below 128
  // The ASCII characters past the space that are none of those: a skip stops at them. Empty
  // while the marks are not known.
  std::bitset<128> FPlainStarts;
  int FMarkStartCount = -1;
  // The word scanned last, [FWordFrom, FWordTo) (FWordFrom 0: none), and whether it is
  // reserved (-1: not asked yet). A switch asks whether the next word is reserved and then
  // reads it or tries keywords on it: the word is scanned once. What a word depends on (the
  // text, identifier characters) forgets it with the skips; the keywords and case, its
  // reserved state.
  int FWordFrom = 0;
  int FWordTo = 0;
  signed char FWordReserved = -1;
};
