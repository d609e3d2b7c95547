// vqrDrawText.cpp - the text renderer: tags, layout, measuring and splitting.
// Drawing on a canvas is in vqrDrawTextDraw.cpp.
#include "report/core/vqrDrawText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/classes/Strings.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/FontService.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Function-local static recursive mutex shared by every TvqrDrawText through Lock and Unlock;
// being recursive, a thread that already holds it can take it again without blocking.
std::recursive_mutex& DrawTextLock() {
  static std::recursive_mutex Lock;
  return Lock;
}

// The letter sets hold uppercase letters only; HyphenateWordLength uppercases the word with
// AnsiUpperCase before HyphenPositions compares against them. kSigns is also contained in
// kConsonants.
const String kVowels = u"АЕЁИОУЫЭЮЯ";
const String kConsonants = u"БВГДЖЗЙКЛМНПРСТФХЦЧШЩЬЪ";
const String kSigns = u"ЬЪ";
// HyphenateWordLength ends a word at the first of these characters.
const String kDelimiters = u" .,-;";

bool In(const String& Set, Char C) { return Set.find(C) != String::npos; }
Char At(const String& S, int I) {  // 1-based, 0 outside
  return I >= 1 && I <= static_cast<int>(S.size()) ? S[static_cast<size_t>(I - 1)] : Char(0);
}
// Only ASCII a-z is folded, which is enough for the tag letters compared after it.
Char UpChar(Char C) { return C >= u'a' && C <= u'z' ? static_cast<Char>(C - 32) : C; }

// Whether the first occurrence of Word in Upper starts at the 1-based position At.
bool FirstAt(const String& Upper, const String& Word, int At) {
  // Pos gives the 1-based index of the first occurrence, or 0 when absent, so the test holds only
  // if Word does not also occur earlier in Upper.
  return Pos(Word, Upper) == At;
}

// Widths in layout units are kept within half the int range, whatever the font size or the
// character spacing: a difference of two of them cannot overflow either.
constexpr Int64 WidthLimit = std::numeric_limits<int>::max() / 2;
// The value is clamped in 64 bits before narrowing, e.g. 3000000000 becomes 1073741823.
int ClampWidth(Int64 W) { return static_cast<int>(std::clamp(W, -WidthLimit, WidthLimit)); }

// Clamping before Round as well keeps a huge Extended from overflowing the rounding itself.
int RoundInt(Extended X) {
  return ClampWidth(Round(std::clamp<Extended>(X, -WidthLimit, WidthLimit)));
}

bool ContainsVowel(const String& S) {
  for (Char C : S)
    if (In(kVowels, C)) return true;
  return false;
}

}  // namespace

// Copies every field except DontWRAP, which stays the target's own; used when a split line's last
// tag is copied into a hyphen tag or into the first tag of the next line.
void TvqrHTMLTag::Assign(const TvqrHTMLTag& Tag) {
  bool Keep = DontWRAP;
  *this = Tag;
  DontWRAP = Keep;
}

// --- Tag list --------------------------------------------------------------------------------

void TvqrHTMLTagsList::SetDefaults(TColor DefColor, int DefSize, TFontStyles DefStyle) {
  // Current and default formatting both start from the font; FPosition is a 1-based index into the
  // source text, tags included.
  FDefColor = FColor = DefColor;
  FDefSize = FSize = DefSize;
  FDefStyle = FStyle = DefStyle;
  FAddY = 0;
  FDontWRAP = false;
  FPosition = 1;
  FItems.clear();
}

// A new tag line opens only after an existing one; the very first line is created on demand by
// AppendCharTags.
void TvqrHTMLTagsList::StartTagLine() {
  if (!FItems.empty()) FItems.emplace_back();
}

// A tag is default when it changes nothing against the tag before it, or against the defaults when
// there is none; with tags off every tag is default.
bool TvqrHTMLTagsList::DefaultAgainst(const TvqrHTMLTag& Tag,
                                      const TvqrHTMLTag* Previous) const {
  if (!FAllowTags) return true;
  if (Previous)
    return Tag.Style == Previous->Style && Tag.Color == Previous->Color &&
           Tag.Size == Previous->Size && Tag.AddY == Previous->AddY &&
           Tag.DontWRAP == Previous->DontWRAP;
  return Tag.Style == FDefStyle && Tag.Color == FDefColor && Tag.Size == FDefSize;
}

void TvqrHTMLTagsList::AppendCharTags(size_t Count) {
  if (Count == 0) return;
  if (FItems.empty()) FItems.emplace_back();
  const TvqrHTMLTag* Previous = nullptr;
  // The previous tag is searched backwards across earlier lines, so a paragraph's first character
  // is compared with the last tag of the paragraph before.
  for (auto It = FItems.rbegin(); It != FItems.rend() && !Previous; ++It)
    if (!It->empty()) Previous = &It->back();
  TvqrHTMLTag Tag;
  Tag.Position = FPosition;
  Tag.Size = FSize;
  Tag.Style = FStyle;
  Tag.Color = FColor;
  Tag.AddY = FAddY;
  Tag.DontWRAP = FDontWRAP;
  // Small marks sub/superscript size; CharWidths divides such widths by 1.5.
  Tag.Small = FSize != FDefSize;
  Tag.Default = DefaultAgainst(Tag, Previous);
  TvqrHTMLTags& Line = FItems.back();
  Line.reserve(Line.size() + Count);
  Line.push_back(Tag);
  // The characters after the first share its formatting, so each is a default tag.
  Tag.Default = true;
  for (size_t I = 1; I < Count; ++I) {
    ++Tag.Position;
    Line.push_back(Tag);
  }
  // One position per character, so each tag's Position points at its character in the source text.
  FPosition += static_cast<int>(Count);
}

int TvqrHTMLTagsList::ParseFontColor(const String& S, const String& Upper, int I) {
  if (!FirstAt(Upper, u"FONT COLOR", I + 1)) return 0;
  int P = I + 11;
  int Len = static_cast<int>(S.size());
  while (P <= Len && S[static_cast<size_t>(P - 1)] != u'=') ++P;
  if (P > Len) return 0;
  ++P;
  while (P <= Len && S[static_cast<size_t>(P - 1)] == u' ') ++P;
  int Start = P;
  while (P <= Len && S[static_cast<size_t>(P - 1)] != u'>') ++P;
  String Value = S.substr(static_cast<size_t>(Start - 1), static_cast<size_t>(P - Start));
  // The tag runs from "<" through ">", or to the end when ">" is missing. For "<font color=red>",
  // the value is "red", ">" is at 16 and TagLen is 16.
  int TagLen = (P <= Len ? P : Len) - I + 1;
  if (Value.empty()) return 0;
  // Quoted hexadecimal form: the digits lie between "#" and the closing quote, e.g. "\"#FF0000\""
  // gives FF0000.
  if (Value.size() > 3 && Value[0] == u'"' && Value[1] == u'#' && Value.back() == u'"') {
    String Hex = Value.substr(2, Value.size() - 3);
    // A colour whose digits are not hexadecimal leaves the tag as plain text.
    if (Hex.empty() || Hex.size() > 6) return 0;
    for (Char C : Hex)
      if (!std::isxdigit(static_cast<unsigned char>(C < 128 ? C : 0))) return 0;
    long Rgb = std::strtol(ToUtf8(Hex).c_str(), nullptr, 16);
    // The text gives red in the high byte; the result puts it in the low byte and blue in the
    // high, e.g. 0xFF0000 becomes 0x0000FF. At most six digits cannot overflow strtol.
    FColor = static_cast<TColor>(((Rgb & 0xFF) << 16) | (Rgb & 0xFF00) | ((Rgb >> 16) & 0xFF));
    return TagLen;
  }
  TColor C;
  // Any other value is looked up as a colour identifier with the "cl" prefix, e.g. "red" as
  // "clred"; an unknown name leaves the tag as text.
  if (!IdentToColor(u"cl" + Value, C)) return 0;
  FColor = C;
  return TagLen;
}

int TvqrHTMLTagsList::ParseTag(const String& S, const String& Upper, int I) {
  int Len = static_cast<int>(S.size());
  Char C1 = At(S, I + 1);
  if (At(S, I + 2) == u'>') {
    switch (UpChar(C1)) {
      case u'B': FStyle.Include(fsBold); return 3;
      case u'I': FStyle.Include(fsItalic); return 3;
      case u'U': FStyle.Include(fsUnderline); return 3;
      default: return 0;
    }
  }
  if (At(S, I + 4) == u'>') {
    if (FirstAt(Upper, u"SUB>", I + 1) || FirstAt(Upper, u"SUP>", I + 1)) {
      // Sub/superscript uses the default size divided by 1.5, e.g. 10 gives 7; only sub sets the
      // vertical shift.
      FSize = RoundInt(FDefSize / 1.5L);
      FAddY = FirstAt(Upper, u"SUB>", I + 1) ? 1 : 0;
      return 5;
    }
    return 0;
  }
  // At least seven characters must follow "<" for "NOWRAP>" to fit.
  if (Len - I >= 7 && UpChar(C1) == u'N') {
    if (!FirstAt(Upper, u"NOWRAP>", I + 1)) return 0;
    FDontWRAP = true;
    return 8;
  }
  if (UpChar(C1) == u'S') {
    if (!FirstAt(Upper, u"STRIKE>", I + 1)) return 0;
    FStyle.Include(fsStrikeOut);
    return 8;
  }
  // Closing tags do not nest: "</font>" returns straight to the default colour, "</sub>" and
  // "</sup>" to the default size.
  if (C1 == u'/') {
    if (At(S, I + 3) == u'>') {
      switch (UpChar(At(S, I + 2))) {
        case u'B': FStyle.Exclude(fsBold); return 4;
        case u'I': FStyle.Exclude(fsItalic); return 4;
        case u'U': FStyle.Exclude(fsUnderline); return 4;
        default: return 0;
      }
    }
    if (FirstAt(Upper, u"STRIKE>", I + 2)) { FStyle.Exclude(fsStrikeOut); return 9; }
    if (FirstAt(Upper, u"NOWRAP>", I + 2)) { FDontWRAP = false; return 9; }
    if (FirstAt(Upper, u"FONT>", I + 2)) { FColor = FDefColor; return 7; }
    if (FirstAt(Upper, u"SUB>", I + 2) || FirstAt(Upper, u"SUP>", I + 2)) {
      FSize = FDefSize;
      FAddY = 0;
      return 6;
    }
    return 0;
  }
  // Anything else is tried as a font colour tag.
  return ParseFontColor(S, Upper, I);
}

// Removes recognized tags from S in place and appends one tag per remaining character; an
// unrecognized "<" is kept as a literal character.
void TvqrHTMLTagsList::ExpandHTMLTags(String& S) {
  if (S.empty()) return;
  // Runs without "<" take their tags in one go; only a "<" can start a tag.
  size_t I = 0;
  while (I < S.size()) {
    const size_t Next = FAllowTags ? S.find(u'<', I) : String::npos;
    if (Next == String::npos) {
      AppendCharTags(S.size() - I);
      break;
    }
    AppendCharTags(Next - I);
    // UpperCase is recomputed at each "<" because erasing a tag changes S.
    const int TagLen = ParseTag(S, UpperCase(S), static_cast<int>(Next) + 1);
    if (TagLen > 0) {
      S.erase(Next, static_cast<size_t>(TagLen));
      // The tag's length still advances FPosition, so later positions index the source text that
      // keeps the tags.
      FPosition += TagLen;
      // Scanning resumes at Next, which now holds the character that followed the erased tag.
      I = Next;
    } else {
      AppendCharTags(1);
      I = Next + 1;
    }
  }
  // A paragraph made only of tags becomes a single space; the decrement undoes the advance, since
  // that space has no character in the source.
  if (S.empty()) {
    AppendCharTags(1);
    --FPosition;
    S = u" ";
  }
}

// Moves the tags past TagsCount to a new line. With AddBreak a copy of the last kept tag is added
// for the appended "-"; otherwise a default first moved tag is overwritten with the last kept one,
// except for its DontWRAP.
void TvqrHTMLTagsList::SplitTagLine(int TagsCount, bool AddBreak) {
  if (FItems.empty()) return;
  TvqrHTMLTags& Last = FItems.back();
  if (static_cast<int>(Last.size()) <= TagsCount) return;
  TvqrHTMLTags Moved(Last.begin() + TagsCount, Last.end());
  Last.erase(Last.begin() + TagsCount, Last.end());
  if (AddBreak && !Last.empty()) {
    TvqrHTMLTag Hyphen;
    Hyphen.Assign(Last.back());
    Last.push_back(Hyphen);
  } else if (!AddBreak && !Last.empty() && Moved.front().Default) {
    Moved.front().Assign(Last.back());
  }
  FItems.push_back(std::move(Moved));
}

// Moves the paragraph's tags into FPending and leaves the last line empty; SplitParagraph then
// hands tags out line by line from FPendingStart without erasing at the front.
void TvqrHTMLTagsList::BeginParagraph() {
  FPending.clear();
  FPendingStart = 0;
  if (!FItems.empty()) FPending.swap(FItems.back());
}

// Index is relative to the start of the line being laid out; it gives null outside the pending
// tags.
const TvqrHTMLTag* TvqrHTMLTagsList::PendingTag(int Index) const {
  size_t I = FPendingStart + static_cast<size_t>(Index);
  return Index >= 0 && I < FPending.size() ? &FPending[I] : nullptr;
}

void TvqrHTMLTagsList::SplitParagraph(int TagsCount, bool AddBreak) {
  size_t Count = static_cast<size_t>(TagsCount);
  // When no more than Count tags remain, nothing is done and EndParagraph places the rest.
  if (FPending.size() - FPendingStart <= Count) return;
  TvqrHTMLTags& Line = FItems.back();
  Line.assign(FPending.begin() + static_cast<std::ptrdiff_t>(FPendingStart),
              FPending.begin() + static_cast<std::ptrdiff_t>(FPendingStart + Count));
  FPendingStart += Count;
  if (AddBreak && !Line.empty()) {
    TvqrHTMLTag Hyphen;
    Hyphen.Assign(Line.back());
    Line.push_back(Hyphen);
  } else if (!AddBreak && !Line.empty() && FPending[FPendingStart].Default) {
    FPending[FPendingStart].Assign(Line.back());
  }
  // An empty line is opened for the next output line's tags.
  FItems.emplace_back();
}

// The remaining pending tags fill the paragraph's last line.
void TvqrHTMLTagsList::EndParagraph() {
  if (FItems.empty()) return;
  FItems.back().assign(FPending.begin() + static_cast<std::ptrdiff_t>(FPendingStart),
                       FPending.end());
  FPending.clear();
  FPendingStart = 0;
}

// --- Renderer --------------------------------------------------------------------------------

TvqrDrawText::TvqrDrawText() = default;
TvqrDrawText::~TvqrDrawText() = default;

// Lock and Unlock must be called in pairs around any use of the shared renderer.
void TvqrDrawText::Lock() { DrawTextLock().lock(); }
void TvqrDrawText::Unlock() { DrawTextLock().unlock(); }

// One process-wide renderer, created on first call.
TvqrDrawText* SharedDrawText() {
  static TvqrDrawText Shared;
  return &Shared;
}

void TvqrDrawText::SetFont(TFont* Font) {
  FFontSize = Font->Size();
  FFontName = Font->Name();
  // FMeasureStyle starts from the font style and then follows the styles that tags set, carrying
  // over from paragraph to paragraph.
  FFontStyle = FMeasureStyle = Font->Style();
  FFontColor = Font->Color();
  FFontCharset = Font->Charset();
}

void TvqrDrawText::SetOptions(bool WordWrap, bool HTMLTags, bool RTLReading, bool WordBreak,
                              bool Clipped, bool Wysiwyg, int Rotation) {
  FWordWrap = WordWrap;
  FRTLReading = RTLReading;
  FWordBreak = WordBreak;
  FWysiwyg = Wysiwyg;
  FHTMLTags.SetAllowTags(HTMLTags);
  FOptions = (Clipped ? 4u : 0u) | (RTLReading ? 128u : 0u);
  // The remainder keeps the sign of a negative angle, e.g. 450 becomes 90 and -90 stays -90.
  FRotation = Rotation % 360;
}

void TvqrDrawText::SetGaps(Extended ParagraphGap, Extended CharSpacing, Extended LineSpacing) {
  FParagraphGap = ParagraphGap;
  FCharSpacing = CharSpacing;
  FLineSpacing = LineSpacing;
}

void TvqrDrawText::SetDimensions(Extended ScaleX, Extended ScaleY, Extended PrintScale,
                                 const TRect& OriginalRect, const TRect& ScaledRect) {
  FScaleX = ScaleX;
  FScaleY = ScaleY;
  FPrintScale = PrintScale;
  FOriginalRect = OriginalRect;
  FScaledRect = ScaledRect;
}

// Font height in units of 600 per inch: a 10 pt font gives 10 * 600 / 72 = 83.33, rounded to 83.
int TvqrDrawText::MeasureHeight() const { return RoundInt(FFontSize * 600.0L / 72); }

// Each character's advance plus CharSpacing, measured in the style its tags give; with Cumulative
// each entry is the running sum. Uses the canvas font when given, else the renderer's font at the
// measuring height.
int TvqrDrawText::CharWidths(std::vector<int>& Widths, const String& S, bool Cumulative,
                             int CharSpacing, int LineIndex, TCanvas* Canvas) {
  TFontRequest Request;
  if (Canvas) {
    Request = Canvas->Font()->Request();
  } else {
    Request.Name = FFontName;
    Request.Height = -MeasureHeight();
  }
  TFontStyles Style = Canvas ? Canvas->Font()->Style() : FMeasureStyle;
  TvqrHTMLTags* Tags = LineIndex >= 0 && LineIndex < FHTMLTags.Count() ? &FHTMLTags.Line(LineIndex)
                                                                       : nullptr;
  auto TagAt = [&](size_t I) -> const TvqrHTMLTag* {
    return Tags && I < Tags->size() ? &(*Tags)[I] : nullptr;
  };
  if (const TvqrHTMLTag* First = TagAt(0); First && !First->Default) Style = First->Style;

  std::vector<int>& Advances = FAdvances;
  TFontStyles Measured;
  bool Have = false;
  auto Measure = [&]() {
    // The whole string is measured again only when the style changes; each character then takes
    // its own index from those advances.
    if (Have && Measured == Style) return;
    TFontRequest R = Request;
    R.Bold = Style.Contains(fsBold);
    R.Italic = Style.Contains(fsItalic);
    // Advances kept by FitsOneLine are reused once, only without a canvas and for the same request
    // and text.
    if (!(FKeptAdvances && !Canvas && R == FKeptRequest && S == FKeptText))
      FontMetrics().CharAdvances(R, S, Advances);
    FKeptAdvances = false;
    Measured = Style;
    Have = true;
  };
  Widths.assign(S.size(), 0);
  Int64 Sum = 0;
  for (size_t I = 0; I < S.size(); ++I) {
    const TvqrHTMLTag* Tag = TagAt(I);
    if (I > 0 && Tag && !Tag->Default) Style = Tag->Style;
    Measure();
    Int64 W = Int64(Advances[I]) + CharSpacing;
    // Sub/superscript characters take two thirds of their width, e.g. 90 becomes 60.
    if (Tag && Tag->Small) W = RoundInt(W / 1.5L);
    Sum += W;
    Widths[I] = ClampWidth(Cumulative ? Sum : W);
  }
  // The style reached at the end is stored, so the next measuring starts in it.
  if (Canvas) {
    Canvas->Font()->SetStyle(Style);
  } else {
    FMeasureStyle = Style;
  }
  return ClampWidth(Sum);
}

void TvqrDrawText::AddLine(String S) { FText.push_back({std::move(S), 0}); }

// Each string is one paragraph; EndText restores the measuring style that BeginText saved.
void TvqrDrawText::SetText(TStrings* Text) {
  BeginText();
  if (Text)
    for (int I = 0; I < Text->Count(); ++I) AddParagraph(Text->Get(I));
  EndText();
}

void TvqrDrawText::SetText(const std::vector<String>& Lines) {
  BeginText();
  for (const String& Line : Lines) AddParagraph(Line);
  EndText();
}

void TvqrDrawText::BeginText() {
  FPlainText.clear();
  FText.clear();
  FHTMLTags.SetDefaults(FFontColor, FFontSize, FFontStyle);
  FSavedMeasureStyle = FMeasureStyle;
}

void TvqrDrawText::EndText() { FMeasureStyle = FSavedMeasureStyle; }

Extended TvqrDrawText::ParagraphWidth() const {
  // For 90 to 179 and 270 to 359 degrees the lines run along the rectangle's height.
  bool Turned = (FRotation >= 90 && FRotation <= 179) || (FRotation >= 270 && FRotation <= 359);
  return Turned ? FOriginalRect.Height() : FOriginalRect.Width();
}

// True when the paragraph goes on one line unchanged; false when it may hold tags or is too wide,
// and the full layout must run. The width test matches LayoutParagraph's Total < FirstWidth.
// Example: 100 pixels with no gap is 625 units.
bool TvqrDrawText::FitsOneLine(std::u16string_view Paragraph, String& Line) {
  if (FHTMLTags.AllowTags() && Paragraph.find(u'<') != std::u16string_view::npos) return false;
  if (Paragraph.empty()) Paragraph = u" ";
  if (Paragraph.size() >= 2 && FWordWrap) {
    // As LayoutParagraph measures an untagged paragraph: the advances in the measuring
    // style, each with the character spacing, summed exactly.
    const Extended K = 600.0L / 96;
    const int CharSpacing = RoundInt(FCharSpacing * K);
    TFontRequest Request;
    Request.Name = FFontName;
    Request.Height = -MeasureHeight();
    Request.Bold = FMeasureStyle.Contains(fsBold);
    Request.Italic = FMeasureStyle.Contains(fsItalic);
    FontMetrics().CharAdvances(Request, Paragraph, FAdvances);
    Int64 Sum = 0;
    for (size_t I = 0; I < Paragraph.size(); ++I) Sum += Int64(FAdvances[I]) + CharSpacing;
    if (ClampWidth(Sum) >= RoundInt((ParagraphWidth() - FParagraphGap) * K)) {
      // The layout that follows measures the same text first: it takes these advances.
      FKeptAdvances = true;
      FKeptRequest = Request;
      FKeptText.assign(Paragraph);
      return false;
    }
  }
  Line.assign(Paragraph);
  return true;
}

void TvqrDrawText::AddParagraph(String Line) {
  Extended Width = ParagraphWidth();
  Extended K = 600.0L / 96;
  if (Line.empty()) Line = u" ";
  // The source text keeps tags and ends each paragraph with CR LF; the 2 added to the position in
  // LayoutParagraph covers that pair.
  FPlainText += Line;
  FPlainText += u"\r\n";
  size_t Before = FText.size();
  // The first line is narrower by the paragraph gap; later lines get the full width.
  LayoutParagraph(std::move(Line), RoundInt(Width * K), RoundInt(FCharSpacing * K),
                  RoundInt((Width - FParagraphGap) * K));
  if (FText.size() > Before) {
    // Flag 1 marks a paragraph's first line and 2 its last, so a one-line paragraph gets 3.
    FText[Before].Flags = FText.size() - Before == 1 ? 3 : 1;
    if (FText.size() - Before > 1) FText.back().Flags = 2;
  }
}

void TvqrDrawText::LayoutParagraph(String S, int LineWidth, int CharSpacing, int FirstWidth) {
  FHTMLTags.StartTagLine();
  FHTMLTags.ExpandHTMLTags(S);
  FHTMLTags.SetPosition(FHTMLTags.Position() + 2);
  int TagLine = FHTMLTags.Count() - 1;
  // Too short to wrap, or wrapping off: one line, and a non-default first tag's style carries on
  // to what follows.
  if (S.size() < 2 || !FWordWrap) {
    AddLine(std::move(S));
    if (TagLine >= 0 && !FHTMLTags.Line(TagLine).empty() &&
        !FHTMLTags.Line(TagLine).front().Default)
      FMeasureStyle = FHTMLTags.Line(TagLine).front().Style;
    return;
  }
  // The advances are sized for this paragraph: any length is measured safely.
  std::vector<int>& W = FParagraphWidths;
  int Total = CharWidths(W, S, true, CharSpacing, TagLine, nullptr);
  if (Total < FirstWidth) {
    AddLine(std::move(S));
    return;
  }
  auto Sub = [&](int From, int To) {  // 1-based, inclusive
    return To < From ? String() : S.substr(static_cast<size_t>(From - 1),
                                           static_cast<size_t>(To - From + 1));
  };
  // With cumulative widths, Wat(I) - Used is the width of the current line through character I.
  auto Wat = [&](int I) { return I >= 1 ? W[static_cast<size_t>(I - 1)] : 0; };
  bool Tagged = FHTMLTags.AllowTags();
  int Len = static_cast<int>(S.size());
  FHTMLTags.BeginParagraph();
  int Avail = FirstWidth, Start = 1, Brk = 1, Used = 0;
  // Greedy wrap: Brk tracks the last space outside nowrap. Example: "ab cd" with 10 units per
  // character and 35 available gives "ab", then "cd".
  for (int I = 1; I <= Len; ++I) {
    if (S[static_cast<size_t>(I - 1)] == u' ') {
      const TvqrHTMLTag* Tag = FHTMLTags.PendingTag(I - Start);
      bool NoWrap = Tagged && Tag && Tag->DontWRAP;
      if (!NoWrap) Brk = I;
    }
    if (Wat(I) - Used <= Avail) continue;
    if (Brk == Start) {
      // A single character wider than the line goes on a line of its own.
      if (I == Start) {
        AddLine(Sub(I, I));
        FHTMLTags.SplitParagraph(1, false);
      } else if (FWordBreak) {
        // No space in the line: the word is hyphenated, or cut hard before the overflowing
        // character.
        String R = HyphenateWord(S, Start, I);
        if (!R.empty()) {
          AddLine(R + u"-");
          FHTMLTags.SplitParagraph(static_cast<int>(R.size()), true);
        } else {
          R = Sub(Start, I - 1);
          AddLine(R);
          FHTMLTags.SplitParagraph(static_cast<int>(R.size()), false);
        }
        // Brk becomes the last character placed, so the loop resumes after it.
        Brk = Start + static_cast<int>(R.size()) - 1;
      } else {
        AddLine(Sub(Start, I - 1));
        FHTMLTags.SplitParagraph(I - Start, false);
        Brk = I - 1;
      }
    } else {
      // Break at the last space, first trying to hyphenate the word after it; Count includes that
      // space.
      String R = FWordBreak ? HyphenateWord(S, Brk + 1, I) : String();
      if (!R.empty()) {
        int Count = Brk - Start + 1 + static_cast<int>(R.size());
        AddLine(Sub(Start, Brk) + R + u"-");
        FHTMLTags.SplitParagraph(Count, true);
        Brk = Start + Count - 1;
      } else {
        // The space at Brk is dropped from the text, but its tag is counted so the tags line up
        // with the next line's start.
        AddLine(Sub(Start, Brk - 1));
        FHTMLTags.SplitParagraph(Brk - Start + 1, false);
      }
    }
    Used = Wat(Brk);
    I = Brk;
    Start = Brk + 1;
    Brk = Brk + 1;
    // After the first line every line gets the full width, and I = Brk resumes scanning right
    // after the break.
    Avail = LineWidth;
  }
  if (Start <= Len) AddLine(Sub(Start, Len));
  FHTMLTags.EndParagraph();
}

// --- Hyphenation -----------------------------------------------------------------------------

std::vector<int> TvqrDrawText::HyphenPositions(const String& W) {
  std::vector<int> Result;
  int Len = static_cast<int>(W.size());
  if (Len <= 3) return Result;
  for (int I = 1; I <= Len; ++I) {
    Char C = At(W, I), N = At(W, I + 1);
    bool Candidate = false;
    if (In(kConsonants, C)) {
      Candidate = !(N != 0 && (In(kVowels, N) || In(kSigns, N)));
    } else if (In(kVowels, C)) {
      bool Doubled = N != 0 && In(kConsonants, N) && At(W, I + 2) == N &&
                     At(W, I + 3) != 0 && In(kVowels, At(W, I + 3));
      Candidate = N != u'Й' && !Doubled;
    }
    if (!Candidate) continue;
    String Head = W.substr(0, static_cast<size_t>(I));
    String Tail = W.substr(static_cast<size_t>(I), 255);
    if (ContainsVowel(Head) && ContainsVowel(Tail) && Head.size() > 1 && Tail.size() > 1)
      Result.push_back(I);
  }
  return Result;
}

int TvqrDrawText::HyphenateWordLength(const String& S, int WordStart, int Overflow) {
  int Len = static_cast<int>(S.size());
  // The word ends at the first delimiter at or after the overflowing character.
  int End = Overflow;
  while (End <= Len && !In(kDelimiters, S[static_cast<size_t>(End - 1)])) ++End;
  if (WordStart < 1 || WordStart > Len || End <= WordStart) return 0;
  String Word = AnsiUpperCase(S.substr(static_cast<size_t>(WordStart - 1),
                                       static_cast<size_t>(End - WordStart)));
  int Best = 0;
  for (int P : HyphenPositions(Word))
    if (P < Overflow - WordStart) Best = P;
  return Best;
}

String TvqrDrawText::HyphenateWord(const String& S, int WordStart, int Overflow) const {
  int N = HyphenateWordLength(S, WordStart, Overflow);
  return N > 0 ? S.substr(static_cast<size_t>(WordStart - 1), static_cast<size_t>(N)) : String();
}

// --- Measuring and splitting -----------------------------------------------------------------

void TvqrDrawText::SetParaBreaks(bool FirstParaBreak, bool LastParaBreak) {
  if (FText.empty()) return;
  // Clearing flag 1 also drops the paragraph gap that CalcWidth adds for a first line.
  if (FirstParaBreak) FText.front().Flags &= ~1;
  if (LastParaBreak) FText.back().Flags &= ~2;
}

// Back to pixels from the rounded height: 83 * 96 / 600 = 13.28.
Extended TvqrDrawText::TextHeight() const { return MeasureHeight() * 96.0L / 600; }
Extended TvqrDrawText::LineHeight() const { return TextHeight() + FLineSpacing; }

Extended TvqrDrawText::CalcHeight() const {
  if (FText.empty()) return 0;
  Extended Result = LineHeight() * static_cast<Extended>(FText.size());
  // Negative spacing is taken only between lines: three lines of 13.28 at spacing -2 give 3 *
  // 11.28 + 2.
  if (FLineSpacing < 0) Result -= FLineSpacing;
  return Result;
}

// Width of the widest line in pixels; tagged lines are measured in runs of one style, and
// character spacing plus the first-line gap are added in layout units.
Extended TvqrDrawText::CalcWidth() {
  if (FText.empty()) return 0;
  Extended K = 600.0L / 96;
  TFontRequest Request;
  Request.Name = FFontName;
  Request.Height = -MeasureHeight();
  auto Extent = [&](const String& Run, TFontStyles Style) {
    TFontRequest R = Request;
    R.Bold = Style.Contains(fsBold);
    R.Italic = Style.Contains(fsItalic);
    return FontMetrics().TextWidth(R, Run);
  };
  Extended Max = 0;
  for (size_t L = 0; L < FText.size(); ++L) {
    const String& S = FText[L].Text;
    TvqrHTMLTags* Tags = static_cast<int>(L) < FHTMLTags.Count() ? &FHTMLTags.Line(static_cast<int>(L))
                                                                 : nullptr;
    Extended W = 0;
    if (FHTMLTags.AllowTags() && Tags && !Tags->empty()) {
      TFontStyles Style = FMeasureStyle;
      size_t RunStart = 0;
      for (size_t I = 0; I <= S.size(); ++I) {
        bool Breaks = I == S.size() || (I < Tags->size() && !(*Tags)[I].Default);
        if (!Breaks) continue;
        if (I > RunStart) W += Extent(S.substr(RunStart, I - RunStart), Style);
        if (I < S.size()) {
          Style = (*Tags)[I].Style;
          (*Tags)[I].Default = true;
        }
        RunStart = I;
      }
    } else {
      W = Extent(S, FMeasureStyle);
    }
    W += Round(static_cast<Extended>(S.size()) * FCharSpacing * K);
    if (FText[L].Flags & 1) W += Round(FParagraphGap * K);
    if (W > Max) Max = W;
  }
  return Max / K;
}

Extended TvqrDrawText::UnusedSpace() const {
  Extended Lh = LineHeight();
  Extended Height = FOriginalRect.Height() + 1;
  if (Lh <= 0) return 0;
  // Height below the last whole line: 99 + 1 = 100 with a line of 15 leaves 10. An exact fit
  // returns 0.0001, so 0 means no line fits or the line height is not positive.
  Int64 N = Trunc(Height / Lh);
  if (N == 0) return 0;
  Extended Result = Height - Lh * static_cast<Extended>(N);
  return Result == 0 ? 0.0001L : Result;
}

String TvqrDrawText::GetOutBoundsText(bool& ParaBreak) {
  ParaBreak = false;
  if (FText.empty()) return String();
  Extended Lh = LineHeight();
  Int64 N = Lh > 0 ? Trunc((FOriginalRect.Height() + 1) / Lh) : 0;
  if (N < 0) N = 0;
  // Lines past those that fit are cut. Their source text is returned, starting at the first cut
  // line's first tag position; ParaBreak says the cut falls inside a paragraph.
  if (N >= static_cast<Int64>(FText.size())) return String();
  size_t Kept = static_cast<size_t>(N);
  ParaBreak = Kept > 0 && (FText[Kept - 1].Flags & 2) == 0;
  TvqrHTMLTag First;
  bool HaveTag = static_cast<int>(Kept) < FHTMLTags.Count() && !FHTMLTags.Line(static_cast<int>(Kept)).empty();
  if (HaveTag) First = FHTMLTags.Line(static_cast<int>(Kept)).front();
  FText.resize(Kept);
  int P = HaveTag ? First.Position : static_cast<int>(FPlainText.size()) + 1;
  if (P < 1) P = 1;
  String Result = P <= static_cast<int>(FPlainText.size()) ? FPlainText.substr(static_cast<size_t>(P - 1))
                                                           : String();
  // Inside a paragraph the space the break fell on is dropped from the returned text.
  if (ParaBreak && !Result.empty() && Result[0] == u' ') Result.erase(0, 1);
  FPlainText = FPlainText.substr(0, static_cast<size_t>(P - 1));
  if (FWordBreak && !FText.empty() && !FText.back().Text.empty() && FText.back().Text.back() == u'-')
    FPlainText += u"-";
  if (FHTMLTags.AllowTags() && HaveTag) {
    // The first cut character's bold, italic, underline and colour are restored as tags in front
    // of the text; the colour is written as hexadecimal RGB, swapped back from the stored byte
    // order.
    if (First.Style.Contains(fsBold)) Result = u"<b>" + Result;
    if (First.Style.Contains(fsItalic)) Result = u"<i>" + Result;
    if (First.Style.Contains(fsUnderline)) Result = u"<u>" + Result;
    TColorRef Bgr = static_cast<TColorRef>(ColorToRGB(First.Color));
    unsigned Rgb = ((Bgr & 0xFF) << 16) | (Bgr & 0xFF00) | ((Bgr >> 16) & 0xFF);
    Result = u"<font color=\"#" + IntToHex(Rgb, 6) + u"\">" + Result;
  }
  return Result;
}

String TvqrDrawText::WrappedText() const {
  String Result;
  for (const TLine& L : FText) Result += L.Text + u"\r\n";
  return Result;
}

// Strips recognized tags with a separate parser. A text made only of tags, e.g. "<b></b>", comes
// back as a single space.
String TvqrDrawText::DeleteTags(const String& Txt) {
  String S = Txt;
  TvqrHTMLTagsList Parser;
  Parser.SetAllowTags(true);
  Parser.SetDefaults(FFontColor, FFontSize, FFontStyle);
  Parser.ExpandHTMLTags(S);
  return Txt.empty() ? Txt : S;
}
