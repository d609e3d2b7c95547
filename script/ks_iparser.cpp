// ks_iparser.cpp - the lexer: white space and comments, words, numbers, strings, positions.
#include "script/ks_iparser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "platform/rtl/Exceptions.h"
#include "script/ks_inumberscan.h"
#include "script/ks_itools.h"

namespace {

bool IsDigit(Char C) { return C >= u'0' && C <= u'9'; }
bool IsHexDigit(Char C) {
  return IsDigit(C) || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
}

// Splits "opener,closer" by the comma-text rules that matter here (no quoting in practice).
void SplitPair(const String& S, String& First, String& Second) {
  // Without a comma, find gives npos, so the whole text becomes First and Second is empty; "{,}"
  // gives "{" and "}".
  size_t Comma = S.find(u',');
  First = S.substr(0, Comma);
  Second = Comma == String::npos ? String() : S.substr(Comma + 1);
}

// Callers pass only digits they scanned with IsDigit or IsHexDigit. C | 0x20 folds 'A'..'F' to
// lower case, so both cases give 10..15. The test after each digit throws once the value passes
// 0x7FFFFFFF, so V is at most that before the next multiply and the long long cannot overflow. For
// example, hex "41" gives 4*16+1 = 65.
long long ParseCode(const String& Digits, bool Hex) {
  long long V = 0;
  for (Char C : Digits) {
    int D = IsDigit(C) ? C - u'0' : (C | 0x20) - u'a' + 10;
    V = V * (Hex ? 16 : 10) + D;
    if (V > 0x7FFFFFFF) throw EConvertError(u"'" + Digits + u"' is not a valid integer value");
  }
  return V;
}

}  // namespace

// All defaults are set in Clear, so a new parser and a cleared one start alike.
TksParser::TksParser() { Clear(); }

void TksParser::Clear() {
  ForgetSkips();
  FKeywords.clear();
  FKeywordRangesKnown = false;
  // Reset here, as in AddKeyword and ScanWord, whenever the keyword list or the scanned word
  // changes.
  FWordReserved = -1;
  FKeywordLengths.fill(0);
  SetCommentBlock1(u"{,}");
  SetCommentBlock2(u"(*,*)");
  // Assigned as strings: GCC 12 warns falsely (-Wrestrict) on assigning the literals when
  // optimizing.
  FCommentLine1 = String(u"//");
  FHexSequence = String(u"$");
  ConstructCharset(u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_abcdefghijklmnopqrstuvwxyz");
  FSkiPChar.clear();
  FSkipEOL = true;
  FSkipSpace = true;
  FStringQuotes = String(u"'");
  FSpecStrChar = false;
}

void TksParser::SetCommentBlock1(const String& Value) {
  ForgetSkips();
  FCommentBlock1 = Value;
  SplitPair(Value, FCommentBlock11, FCommentBlock12);
}

void TksParser::SetCommentBlock2(const String& Value) {
  ForgetSkips();
  FCommentBlock2 = Value;
  SplitPair(Value, FCommentBlock21, FCommentBlock22);
}

// The set is indexed by the low byte only, so a character above 255 marks the bit of its low byte;
// u'A' sets bit 65.
void TksParser::ConstructCharset(const String& S) {
  ForgetSkips();
  FIdentifierCharset.reset();
  for (Char C : S) FIdentifierCharset.set(C & 0xFF);
}

void TksParser::AddKeyword(const String& Word) {
  // The list stays sorted by ksCompareText. SearchKeyWords binary-searches it, and
  // NoteKeywordRanges relies on keywords with one upper-cased first letter lying side by side. A
  // duplicate is inserted again.
  auto It = std::lower_bound(FKeywords.begin(), FKeywords.end(), Word,
                             [](const String& A, const String& B) { return ksCompareText(A, B) < 0; });
  FKeywords.insert(It, Word);
  FKeywordRangesKnown = false;
  FWordReserved = -1;
  if (!Word.empty()) {
    Char C = ksUpChar(Word[0]);
    // One bit per length under the upper-cased first character, for telling identifiers apart
    // cheaply before the list is searched.
    if (C < FKeywordLengths.size()) FKeywordLengths[C] |= LengthBit(Word.size());
  }
}

void TksParser::SetText(const String& Value) {
  ForgetSkips();
  FLineFrom = FLineTo = FLineNumber = 0;
  // The copy ends in Char(0), reserved beforehand so the append does not reallocate. At(FSize + 1)
  // then reads 0, and scans such as the digit loops stop at the end without a bounds test.
  auto Source = std::make_shared<String>();
  Source->reserve(Value.size() + 1);
  *Source = Value;
  *Source += Char(0);
  FSource = std::move(Source);
  FChars = FSource->data();
  FSize = static_cast<int>(Value.size());
  // Positions are 1-based: position P is FChars[P - 1].
  SetPosition(1);
  if (!FUseY) return;
  FYList.assign(1, 0);
  NoteLineStarts(Value);
}

void TksParser::SetText(const TksSharedText& Value) {
  ForgetSkips();
  FLineFrom = FLineTo = FLineNumber = 0;
  // The shared text and its line starts are taken as they are, with no copy or scan.
  FSource = Value.Text;
  FChars = FSource->data();
  FSize = static_cast<int>(FSource->size());
  SetPosition(1);
  if (FUseY) FYList = Value.LineStarts;
}

// Four characters are tested at a time for a line feed: a block without one costs a few
// instructions, and only a block with one (or a borrow across a lane above one) is looked at
// character by character.
void TksParser::NoteLineStarts(const String& Value) {
  // Each Char is 16 bits, so a 64-bit word holds four lanes. After the XOR, a lane is zero exactly
  // where a line feed stood. (V - kOnes) & ~V & kHigh is nonzero when some lane is zero, but a
  // borrow can also flag a lane above it, so a flagged block is rechecked one character at a time.
  constexpr std::uint64_t kOnes = 0x0001000100010001ull, kHigh = 0x8000800080008000ull;
  constexpr std::uint64_t kFeeds = kOnes * u'\n';
  const Char* S = Value.data();
  const size_t N = Value.size();
  size_t i = 0;
  for (; i + 4 <= N; i += 4) {
    std::uint64_t V;
    // memcpy reads the four characters whatever their alignment.
    std::memcpy(&V, S + i, sizeof V);
    V ^= kFeeds;
    if (((V - kOnes) & ~V & kHigh) == 0) continue;
    for (size_t k = i; k < i + 4; ++k)
      if (S[k] == u'\n') FYList.push_back(static_cast<int>(k) + 1);
  }
  // The last zero to three characters, which do not fill a block.
  for (; i < N; ++i)
    if (S[i] == u'\n') FYList.push_back(static_cast<int>(i) + 1);
}

bool TksParser::StartsWith(int Pos, const String& S) const {
  // The length test keeps the compare inside the text, and the first-character test rejects most
  // positions cheaply. An empty S never matches.
  if (S.empty() || Pos - 1 + static_cast<int>(S.size()) > FSize || At(Pos) != S[0]) return false;
  return Text().compare(static_cast<size_t>(Pos - 1), S.size(), S) == 0;
}

bool TksParser::LineCommentAt(int Pos, const String& Marker) const {
  if (!StartsWith(Pos, Marker)) return false;
  // A marker that is a word (BasicScript's "rem") starts a comment only as a whole word, so
  // "remaining = 5" stays a statement.
  int After = Pos + static_cast<int>(Marker.size());
  return !IsIdentChar(Marker.back()) || After > FSize || !IsIdentChar(At(After));
}

void TksParser::SkipKnownOrFull() {
  const int From = FPosition;
  // The cache is direct-mapped: the masked start position picks the slot, which works only if
  // FSkips has a power-of-two size. A hit needs the stored From to match, and a miss overwrites
  // whatever the slot held.
  const TSkip& Known = FSkips[From & (FSkips.size() - 1)];
  if (Known.From == From) {
    FPosition = FLastPosition = Known.To;
    return;
  }
  SkipSpacesAndComments();
  FSkips[From & (FSkips.size() - 1)] = {From, FPosition};
}

// Finds where skipping spaces from From would end, then restores both positions, so the caller's
// state is untouched.
int TksParser::SkipFrom(int From) {
  const int P = FPosition, LP = FLastPosition;
  FPosition = From;
  SkipSpaces();
  const int R = FPosition;
  FPosition = P;
  FLastPosition = LP;
  return R;
}

void TksParser::NoteMarkStarts() {
  FMarkStartCount = 0;
  FAsciiMarkStarts.reset();
  for (const String* M : {&FSkiPChar, &FCommentLine1, &FCommentLine2, &FCommentBlock11, &FCommentBlock21}) {
    if (M->empty()) continue;
    FMarkStarts[FMarkStartCount++] = (*M)[0];
    if ((*M)[0] < 128) FAsciiMarkStarts.set((*M)[0]);
  }
  // All bits from 33 up: the ASCII characters above the space. FPlainStarts keeps those that begin
  // no marker.
  static const std::bitset<128> kPastSpace = ~std::bitset<128>() << 33;
  FPlainStarts = kPastSpace & ~FAsciiMarkStarts;
}

void TksParser::SkipSpacesAndComments() {
  for (;;) {
    // Blanks counted in a local: the loop then keeps the position in a register.
    int P = FPosition;
    const bool StopAtCR = !FSkipEOL;
    while (P <= FSize) {
      const Char C = At(P);
      // Every character up to 32 is blank. A CR stops the run only when line ends are not skipped.
      if (C > 32 || (C == 13 && StopAtCR)) break;
      ++P;
    }
    FPosition = P;
    // A character that can start no marker ends the skip at once, without testing each marker.
    if (FPosition <= FSize && !MayStartMark(At(FPosition))) break;
    if (!FSkiPChar.empty() && FPosition <= FSize && At(FPosition) == FSkiPChar[0]) {
      // The skip character and what follows it through the next line break are passed, as a line
      // continuation.
      ++FPosition;
      GetEOL();
      continue;
    }
    // At the last character or past the end, no comment is looked for.
    if (FPosition >= FSize) break;
    if (LineCommentAt(FPosition, FCommentLine1) || LineCommentAt(FPosition, FCommentLine2)) {
      bool BeginsLine = FPosition == 1 || At(FPosition - 1) == u'\n';
      while (FPosition <= FSize && At(FPosition) != u'\n') {
        // When line ends are kept, a comment that does not begin its line stops before a CR,
        // leaving the line end for the caller. The line feed itself is left to the next blank
        // pass.
        if (!FSkipEOL && !BeginsLine && At(FPosition) == u'\r') break;
        ++FPosition;
      }
      continue;
    }
    const String* Closer = nullptr;
    if (!FCommentBlock1.empty() && StartsWith(FPosition, FCommentBlock11)) {
      FPosition += static_cast<int>(FCommentBlock11.size());
      Closer = &FCommentBlock12;
    } else if (!FCommentBlock2.empty() && StartsWith(FPosition, FCommentBlock21)) {
      FPosition += static_cast<int>(FCommentBlock21.size());
      Closer = &FCommentBlock22;
    }
    if (!Closer) break;
    // The search is 0-based from the first character after the opener. An unterminated comment
    // runs past the end. Otherwise the position lands just after the closer: "{x}a" finds "}" at
    // index 2, giving 2+1+1 = 4, the 'a'.
    size_t End = Closer->empty() ? String::npos : FSource->find(*Closer, FPosition - 1);
    FPosition = End == String::npos || static_cast<int>(End) >= FSize
                    ? FSize + 1
                    : static_cast<int>(End + Closer->size()) + 1;
  }
  FLastPosition = FPosition;
}

bool TksParser::GetEOL() {
  SkipSpaces();
  // False leaves the position after the spaces. True consumes a whole run of CR and LF, so blank
  // lines go in one call.
  if (At(FPosition) != u'\r' && At(FPosition) != u'\n') return false;
  while (At(FPosition) == u'\r' || At(FPosition) == u'\n') ++FPosition;
  return true;
}

namespace {
// ksSameText for two texts of one length, ASCII compared in place: keywords are mostly
// compared with words of their own case, or differing in ASCII letters alone.
bool SameLetters(std::u16string_view A, std::u16string_view B) {
  // The caller guarantees equal lengths. ASCII letters are folded here; the first non-ASCII
  // difference hands the rest to ksSameText.
  for (size_t i = 0; i < A.size(); ++i) {
    Char X = A[i], Y = B[i];
    if (X == Y) continue;
    if (X >= 128 || Y >= 128) return ksSameText(A.substr(i), B.substr(i));
    if (X >= u'a' && X <= u'z') X = static_cast<Char>(X - 32);
    if (Y >= u'a' && Y <= u'z') Y = static_cast<Char>(Y - 32);
    if (X != Y) return false;
  }
  return true;
}
}  // namespace

bool TksParser::ReadWordAhead() {
  if (FSkipSpace) SkipSpaces();
  // FPosition stays at the word's start. Callers move it to FWordTo only once they accept the
  // word.
  if (!WordStartsAt(FPosition)) return false;
  WordEnd(FPosition);
  return true;
}

void TksParser::ScanWord(int From) {
  // From is the word's first character. FWordTo ends up one past the last character.
  int P = From + 1;  // counted in a local, kept in a register
  while (P <= FSize && IsIdentChar(At(P))) ++P;
  FWordFrom = From;
  FWordTo = P;
  FWordReserved = -1;
}

std::u16string_view TksParser::ReadWord() {
  if (!ReadWordAhead()) return {};
  FPosition = FWordTo;
  // The view points into the source text and is valid only while that text stays set.
  return std::u16string_view(FChars + FWordFrom - 1, static_cast<size_t>(FWordTo - FWordFrom));
}

bool TksParser::MatchWord(std::u16string_view Word) {
  if (!ReadWordAhead() || static_cast<size_t>(FWordTo - FWordFrom) != Word.size()) return false;
  const std::u16string_view Found(FChars + FWordFrom - 1, Word.size());
  // On a mismatch, FPosition stays before the word, so the caller can try another.
  if (FCaseSensitive ? Found != Word : !SameLetters(Found, Word)) return false;
  FPosition = FWordTo;
  return true;
}

std::u16string_view TksParser::ReadIdent() {
  if (!ReadWordAhead()) return {};
  FPosition = FWordTo;
  // A reserved word is still consumed but yields an empty view.
  if (WordReserved()) return {};
  return std::u16string_view(FChars + FWordFrom - 1, static_cast<size_t>(FWordTo - FWordFrom));
}

bool TksParser::SearchKeyWords(std::u16string_view S) const {
  // Words equal to a keyword, with or without case, start with the same upper-cased character
  // and are as long: MayBeKeyWord has told most identifiers apart by that alone.
  // Upper-cased as ksUpChar does, which takes no character past 127 below 128.
  Char C = S[0];
  if (C >= u'a' && C <= u'z') C = static_cast<Char>(C - 32);
  else if (C >= 128) C = ksUpChar(C);
  if (C < FKeywordLengths.size()) {
    if (!FKeywordRangesKnown) NoteKeywordRanges();
    const TKeywordRange R = FKeywordRanges[C];
    for (size_t i = R.From; i < R.To; ++i) {
      const String& K = FKeywords[i];
      if (K.size() == S.size() && (FCaseSensitive ? K == S : ksSameText(K, S))) return true;
    }
    return false;
  }
  // Characters past the table fall back to the whole list. A case-sensitive search scans it
  // linearly, since the list is sorted without regard to case.
  if (FCaseSensitive) return std::find(FKeywords.begin(), FKeywords.end(), S) != FKeywords.end();
  return std::binary_search(FKeywords.begin(), FKeywords.end(), S,
                            [](std::u16string_view A, std::u16string_view B) { return ksCompareText(A, B) < 0; });
}

void TksParser::NoteKeywordRanges() const {
  FKeywordRanges.fill({});
  for (size_t i = 0; i < FKeywords.size(); ++i) {
    if (FKeywords[i].empty()) continue;
    const Char C = ksUpChar(FKeywords[i][0]);
    if (C >= FKeywordRanges.size()) continue;
    TKeywordRange& R = FKeywordRanges[C];
    // To == 0 marks a letter not yet seen. Because the list is sorted, each letter's keywords are
    // contiguous: for {"and", "begin", "BY"}, 'B' gets [1, 3).
    if (R.To == 0) R.From = static_cast<std::uint32_t>(i);
    R.To = static_cast<std::uint32_t>(i + 1);
  }
  FKeywordRangesKnown = true;
}

Char TksParser::GetPunctuation() {
  Char C = At(FPosition);
  // Printable ASCII that is neither a letter nor a digit. Anything else returns 0 and leaves the
  // position unchanged.
  bool Punct = (C >= 33 && C <= 47) || (C >= 58 && C <= 64) || (C >= 91 && C <= 96) ||
               (C >= 123 && C <= 126);
  if (!Punct) return 0;
  ++FPosition;
  return C;
}

String TksParser::GetChar() {
  Char C = GetPunctuation();
  return C ? String(1, C) : String();
}

bool TksParser::ReadInteger() {
  int Start = FPosition;
  // Only moves the position; no value is computed. A hex prefix with no hex digit after it is
  // given back.
  if (StartsWith(FPosition, FHexSequence)) {
    FPosition += static_cast<int>(FHexSequence.size());
    if (!IsHexDigit(At(FPosition))) {
      FPosition = Start;
      return false;
    }
    while (IsHexDigit(At(FPosition))) ++FPosition;
    return true;
  }
  if (!IsDigit(At(FPosition))) return false;
  while (IsDigit(At(FPosition))) ++FPosition;
  return true;
}

bool TksParser::ReadFloat() {
  int Start = FPosition;
  if (!ReadInteger()) return false;
  if (At(FPosition) == u'.') {
    // A dot not followed by a digit fails the whole read. ReadNumber then takes the integer alone,
    // so "3.x" reads "3".
    if (!IsDigit(At(FPosition + 1))) {
      FPosition = Start;
      return false;
    }
    FPosition += 1;
    while (IsDigit(At(FPosition))) ++FPosition;
  }
  // The exponent is optional: "2e" reads as "2".
  FPosition = ksExponentEnd([this](int P) { return At(P); }, FPosition);
  return true;
}

std::u16string_view TksParser::ReadNumber() {
  if (FSkipSpace) SkipSpaces();
  int Start = FPosition;
  if (!ReadFloat()) {
    FPosition = Start;
    if (!ReadInteger()) return {};
  }
  return std::u16string_view(FChars + Start - 1, static_cast<size_t>(FPosition - Start));
}

String TksParser::GetNumber() {
  const std::u16string_view R = ReadNumber();
  // Otherwise each occurrence of the language's prefix becomes "$"; with prefix "0x", "0x1F"
  // becomes "$1F".
  if (FHexSequence == u"$" || FHexSequence.empty()) return String(R);
  // The language's hex prefix written as "$"; built anew rather than with replace, on which
  // GCC 12 warns falsely (-Wrestrict) when optimizing.
  String Out;
  size_t From = 0;
  for (size_t P; (P = R.find(FHexSequence, From)) != String::npos; From = P + FHexSequence.size()) {
    Out.append(R, From, P - From);
    Out.push_back(u'$');
  }
  Out.append(R, From, String::npos);
  return Out;
}

bool TksParser::ReadQuotedPiece(String& Value) {
  if (FStringQuotes.empty() || At(FPosition) != FStringQuotes[0]) return false;
  Char Q = FStringQuotes[0];
  int Start = FPosition;
  String Piece;
  int P = FPosition + 1;
  for (;;) {
    Char C = At(P);
    // Control characters other than tab end the scan as a failure. This includes the terminating
    // 0, so an unclosed string restores the position.
    if (C < 32 && C != 9) {
      FPosition = Start;
      return false;
    }
    if (FSpecStrChar && C == u'\\') {
      Char E = At(P + 1);
      if (E < 32 && E != 9) {
        FPosition = Start;
        return false;
      }
      P += 2;
      // The | 0x20 makes "\N" and "\n" alike. "\x" with no hex digits adds nothing, and a code is
      // kept to its low 16 bits as a Char.
      switch (E | 0x20) {
        case u'n': Piece += u'\n'; break;
        case u'r': Piece += u'\r'; break;
        case u'x': {
          int H = P;
          while (IsHexDigit(At(P))) ++P;
          if (P > H) Piece += static_cast<Char>(ParseCode(FSource->substr(H - 1, P - H), true));
          break;
        }
        default: Piece += E;
      }
      continue;
    }
    if (C == Q) {
      // Without escapes, a doubled quote stands for one quote. Piece is added to Value only once
      // the closing quote is found.
      if (!FSpecStrChar && At(P + 1) == Q) {
        Piece += Q;
        P += 2;
        continue;
      }
      FPosition = P + 1;
      Value += Piece;
      return true;
    }
    Piece += C;
    ++P;
  }
}

bool TksParser::ReadCodePiece(String& Value) {
  if (At(FPosition) != u'#') return false;
  int Start = FPosition;
  ++FPosition;
  int DigitsAt = FPosition;
  // The prefix is noted before ReadInteger moves past it, so DigitsAt can skip it; "#65" appends
  // the character of code 65.
  bool Hex = StartsWith(FPosition, FHexSequence);
  if (!ReadInteger()) {
    FPosition = Start;
    return false;
  }
  if (Hex) DigitsAt += static_cast<int>(FHexSequence.size());
  Value += static_cast<Char>(ParseCode(FSource->substr(DigitsAt - 1, FPosition - DigitsAt), Hex));
  return true;
}

String TksParser::GetString() {
  if (FSkipSpace) SkipSpaces();
  String Value;
  bool Any = false;
  while (ReadQuotedPiece(Value) || ReadCodePiece(Value)) Any = true;
  if (!Any) return {};
  return u"'" + Value + u"'";
}

String TksParser::GetVQString() {
  int Start = FPosition;
  // Depth starts at 1, so the closer that brings it to 0 ends the text. '<' and '[' nest, and
  // brackets inside either kind of quote do not count. "a<b>]x" gives "a<b>", with the position
  // left at ']'.
  int Depth = 1;
  bool InDouble = false, InSingle = false;
  while (FPosition <= FSize) {
    Char C = At(FPosition);
    if (C == u'"' && !InSingle) InDouble = !InDouble;
    else if (C == u'\'' && !InDouble) InSingle = !InSingle;
    else if (!InDouble && !InSingle) {
      if (C == u'<' || C == u'[') ++Depth;
      else if (C == u'>' || C == u']') --Depth;
      if (Depth == 0) break;
    }
    ++FPosition;
  }
  return FSource->substr(Start - 1, FPosition - Start);
}

namespace {

// "00" to "99": two digits are written per division.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

unsigned NonNegative(int V) { return V < 0 ? 0u : static_cast<unsigned>(V); }

int DecimalDigits(unsigned U) {
  int N = 1;
  // Four digits per step: 123456 takes one step (U = 12, N = 5), and U >= 10 adds one more, giving
  // 6.
  for (; U >= 10000; U /= 10000) N += 4;
  return N + (U >= 10) + (U >= 100) + (U >= 1000);
}

// Writes U in decimal so that its last digit stands just before End.
void WriteDigitsBefore(Char* End, unsigned U) {
  for (; U >= 100; U /= 100) {
    // R indexes the pair for the last two digits. For 345, R = 90 writes "45", then U = 3 writes
    // '3'.
    const unsigned R = (U % 100) * 2;
    *--End = static_cast<Char>(kDigitPairs[R + 1]);
    *--End = static_cast<Char>(kDigitPairs[R]);
  }
  if (U >= 10) {
    *--End = static_cast<Char>(kDigitPairs[U * 2 + 1]);
    *--End = static_cast<Char>(kDigitPairs[U * 2]);
  } else {
    *--End = static_cast<Char>(u'0' + U);
  }
}

// Writes V (0 when negative) in decimal at Out and gives the position after it.
Char* WriteDecimal(Char* Out, int V) {
  const unsigned U = NonNegative(V);
  Char* const End = Out + DecimalDigits(U);
  WriteDigitsBefore(End, U);
  return End;
}

}  // namespace

TksPoint TksParser::LineColumnOfOtherLine(int Pos) const {
  // Line is the index of the first line start at or after Pos. The walker reads on from the
  // line it asked about last, so the line after that one is tried before a search.
  const size_t Last = static_cast<size_t>(FLineNumber);
  // Fast path: Pos lies in the line after the one found last time, which a forward walk asks for
  // most often.
  const bool NextLine = Last && Last + 1 < FYList.size() && FYList[Last] == FLineTo && Pos > FLineTo &&
                        Pos <= FYList[Last + 1];
  const int Line = NextLine ? static_cast<int>(Last + 1)
                            : static_cast<int>(std::lower_bound(FYList.begin(), FYList.end(), Pos) - FYList.begin());
  // FYList[0] is 0, so Line is 0 only for positions up to 0.
  if (Line == 0) return {Pos, 1};  // before any line feed can only happen at position 0
  FLineFrom = FYList[static_cast<size_t>(Line) - 1];
  // The last line has no line feed after it, so INT_MAX lets every later position fall inside it.
  FLineTo = static_cast<size_t>(Line) < FYList.size() ? FYList[static_cast<size_t>(Line)] : INT_MAX;
  FLineNumber = Line;
  return {Pos - FLineFrom, Line};
}

// Writes "line:column" of Pos into Buf (room for 24) and returns its end.
Char* TksParser::WritePositionText(Char* Buf, int Pos) const {
  TksPoint Pt = LineColumnOf(Pos);
  Char* End = WriteDecimal(Buf, Pt.Y);
  *End++ = u':';
  return WriteDecimal(End, Pt.X);
}

void ksAppendLineColumn(String& Out, TksPoint Pt) { Out += ksLineColumnText(Pt); }

// Written in place in the result, whose short text needs no heap.
String ksLineColumnText(TksPoint Pt) {
  const unsigned Y = NonNegative(Pt.Y), X = NonNegative(Pt.X);
  const int YDigits = DecimalDigits(Y);
  // The string starts filled with ':', and both numbers are written over it, leaving the colon
  // between. {X = 7, Y = 12} gives "12:7".
  String R(static_cast<size_t>(YDigits + 1 + DecimalDigits(X)), u':');
  WriteDigitsBefore(R.data() + YDigits, Y);
  WriteDigitsBefore(R.data() + R.size(), X);
  return R;
}

String TksParser::PositionToText(int Pos) const {
  // Twenty-four characters hold two 10-digit numbers and the colon.
  Char Buf[24];
  return String(Buf, static_cast<size_t>(WritePositionText(Buf, Pos) - Buf));
}

void TksParser::AppendPositionText(String& Out, int Pos) const {
  Char Buf[24];
  Out.append(Buf, static_cast<size_t>(WritePositionText(Buf, Pos) - Buf));
}

