// vqrPDFFont.cpp - PDF fonts: shaping through the font service, the glyphs used and their
// texts, names, subset tags and font files.
#include "report/output/vqrPDFFont.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/ComposedCluster.h"
#include "platform/graphics/Graphics.h"
#include "report/core/vqrExpression.h"
#include "report/output/vqrPDFFontProgram.h"
#include "report/output/vqrmd5.h"

namespace {

constexpr int kEm = 1000;   // glyph-space units per em: the font is measured at this pixel size

const char kHex[] = "0123456789ABCDEF";

constexpr std::size_t kShapedTexts = 20000;   // texts remembered shaped, per font

constexpr std::uint32_t kNotUsed = ~std::uint32_t(0);   // a glyph id not yet in FUsed

}  // namespace

TvqrPDFFont::TvqrPDFFont(TFont* Font)
    : FSourceName(Font->Name()), FSourceStyle(Font->Style()) {
  const bool Bold = FSourceStyle.Contains(fsBold), Italic = FSourceStyle.Contains(fsItalic);
  FRequest = {FSourceName, -kEm, Bold, Italic};
  auto& Service = TFontService::Instance();
  FFile = Service.Resolve(FSourceName, Bold, Italic);
  FMetrics = Service.OutlineTextMetrics(FRequest);
}

TvqrPDFFont::~TvqrPDFFont() = default;

bool TvqrPDFFont::Matches(TFont* Font) const {
  return Font->Name() == FSourceName && Font->Style() == FSourceStyle;
}

void TvqrPDFFont::Record(std::uint16_t Glyph, double Advance, std::u16string_view Text,
                         bool Fallback) {
  if (Glyph == 0) Text = {};   // a missing character: left out of the text map
  if (Glyph >= FIndex.size()) FIndex.resize(std::size_t(Glyph) + 1, kNotUsed);
  std::uint32_t& Index = FIndex[Glyph];
  if (Index == kNotUsed) {
    Index = std::uint32_t(FUsed.size());
    FUsed.push_back({Glyph, int(std::lround(Advance)), std::u16string(Text), Fallback && !Text.empty()});
    return;
  }
  TUsedGlyph& Used = FUsed[Index];
  // A real mapping replaces a fallback or a missing one; a fallback never replaces anything.
  if (!Fallback && !Text.empty() && (Used.Fallback || Used.Text.empty())) {
    Used.Text = std::u16string(Text);
    Used.Fallback = false;
  } else if (Fallback && Used.Text.empty() && !Text.empty()) {
    Used.Text = std::u16string(Text);
    Used.Fallback = true;
  }
}

const std::vector<std::uint16_t>& TvqrPDFFont::RemapString(std::u16string_view Str, bool RTL,
                                                           std::vector<double>* Advances,
                                                           std::vector<TFontChange>* Changes,
                                                           std::vector<TActualText>* Texts) {
  static const std::vector<std::uint16_t> None;
  if (Str.empty()) return None;
  FKey.assign(1, RTL ? u'R' : u'L');
  FKey += Str;
  // Bounded: a document of ever new texts starts the memory afresh.
  if (FShaped.size() >= kShapedTexts && !FShaped.contains(FKey)) FShaped.clear();
  auto [It, Added] = FShaped.try_emplace(FKey);
  // Advances asked for are the shaped ones, kerning included.
  if (Added || (Advances && It->second.Nominal)) {
    try {
      TShaped Shaped;
      Shape(Str, RTL, !Advances && vqrFastPaths(), Shaped);
      It->second = std::move(Shaped);
    } catch (...) {
      FShaped.erase(It);
      throw;
    }
  }
  const TShaped& Found = It->second;
  if (Advances) Advances->insert(Advances->end(), Found.Advances.begin(), Found.Advances.end());
  if (Changes) *Changes = Found.Changes;
  if (Texts) *Texts = Found.Texts;
  return Found.Glyphs;
}

namespace {

// True when Text read left to right is one run of level 0 without asking the bidi algorithm:
// below U+0590 no character is right to left (Hebrew, Arabic and the bidi controls all lie
// above), so every character resolves to the paragraph's level.
bool OneLeftToRightRun(std::u16string_view Text, bool RTL) {
  if (RTL) return false;
  for (char16_t C : Text)
    if (C >= 0x0590) return false;
  return true;
}

}  // namespace

void TvqrPDFFont::Shape(std::u16string_view Str, bool RTL, bool Nominal, TShaped& Out) {
  if (OneLeftToRightRun(Str, RTL)) return ShapeItem(Str, false, Nominal, Out);
  const std::vector<TScriptItem> Items = TFontService::Instance().Itemize(Str, RTL);
  for (int Index : TFontService::VisualOrder(Items)) {
    const TScriptItem& Item = Items[std::size_t(Index)];
    ShapeItem(Str.substr(std::size_t(Item.Start), std::size_t(Item.Length)), Item.RightToLeft(),
              Nominal, Out);
  }
}

void TvqrPDFFont::ShapeItem(std::u16string_view Run, bool RTL, bool Nominal, TShaped& Out) {
  const std::size_t Before = Out.Glyphs.size();
  ShapeRun(Run, RTL, Nominal, Out);
  if (!FFallbackSource || std::find(Out.Glyphs.begin() + std::ptrdiff_t(Before), Out.Glyphs.end(),
                                    std::uint16_t(0)) == Out.Glyphs.end()) {
    NoteFont(Out, Before, this);
    return;
  }
  // A character this font lacks: the run is shaped again span by span, each span in the
  // font that has its characters (the one the screen draws them with), in visual order.
  Out.Glyphs.resize(Before);
  Out.Advances.resize(Before);
  std::erase_if(Out.Texts, [Before](const TActualText& T) { return T.First >= Before; });
  std::vector<TFontService::TFontSpan> Spans = TFontService::Instance().FallbackSpans(FRequest, Run);
  if (RTL) std::reverse(Spans.begin(), Spans.end());
  for (const auto& Span : Spans) {
    TvqrPDFFont* Font = this;
    if (Span.Font.Name != FRequest.Name)
      if (TvqrPDFFont* Fallback = FFallbackSource(Span.Font.Name)) Font = Fallback;
    const std::size_t At = Out.Glyphs.size();
    Font->ShapeRun(Run.substr(std::size_t(Span.Start), std::size_t(Span.Length)), RTL, Nominal, Out);
    NoteFont(Out, At, Font);
  }
}

void TvqrPDFFont::NoteFont(TShaped& Out, std::size_t At, TvqrPDFFont* Font) {
  TvqrPDFFont* Current = Out.Changes.empty() ? this : Out.Changes.back().Font;
  if (Font != Current) Out.Changes.push_back({At, Font});
}

namespace {

std::uint16_t GlyphOf(const TShapedGlyph& G) {
  return std::uint16_t(std::min<std::uint32_t>(G.GlyphId, 0xFFFF));
}

// Text read right to left in the order its glyphs stand: readers take a glyph's characters
// in the order the glyph gives them and turn the whole run round, so a cluster's characters
// are given last first (a surrogate pair stays as it is).
std::u16string InGlyphOrder(std::u16string_view Text, bool RTL) {
  std::u16string Out(Text);
  if (!RTL) return Out;
  std::reverse(Out.begin(), Out.end());
  for (std::size_t I = 0; I + 1 < Out.size(); ++I)
    if (Out[I] >= 0xDC00 && Out[I] < 0xE000 && Out[I + 1] >= 0xD800 && Out[I + 1] < 0xDC00) {
      std::swap(Out[I], Out[I + 1]);
      ++I;
    }
  return Out;
}

// The characters of Text, each as its place and length (a surrogate pair as one).
std::vector<std::pair<std::size_t, std::size_t>> CharactersOf(std::u16string_view Text) {
  std::vector<std::pair<std::size_t, std::size_t>> Out;
  for (std::size_t C = 0; C < Text.size();) {
    const bool Pair = Text[C] >= 0xD800 && Text[C] < 0xDC00 && C + 1 < Text.size() &&
                      Text[C + 1] >= 0xDC00 && Text[C + 1] < 0xE000;
    Out.emplace_back(C, Pair ? 2 : 1);
    C += Pair ? 2 : 1;
  }
  return Out;
}

char32_t CodeOf(std::u16string_view Char) {
  return Char.size() == 2 ? 0x10000 + ((char32_t(Char[0]) - 0xD800) << 10) + (Char[1] - 0xDC00)
                          : Char[0];
}

}  // namespace

void TvqrPDFFont::ShapeRun(std::u16string_view Run, bool RTL, bool Nominal, TShaped& Out) {
  auto& Service = TFontService::Instance();
  const std::vector<TShapedGlyph>& Glyphs = FRunGlyphs;
  if (Nominal && !RTL && Service.NominalGlyphs(FRequest, Run, FRunGlyphs)) {
    // One glyph for each character, in order: each is its cluster's only glyph and carries
    // that character.
    Out.Nominal = true;
    Out.Glyphs.reserve(Out.Glyphs.size() + Glyphs.size());
    Out.Advances.reserve(Out.Advances.size() + Glyphs.size());
    for (std::size_t I = 0; I < Glyphs.size(); ++I) {
      const TShapedGlyph& G = Glyphs[I];
      const std::uint16_t Id = std::uint16_t(std::min<std::uint32_t>(G.GlyphId, 0xFFFF));
      const std::u16string_view Char = Run.substr(I, 1);
      if (!IsUsed(Id))
        Record(Id, OwnAdvance(Id, Char, RTL, G.XAdvance), Char, false);
      else if (const TUsedGlyph& Used = FUsed[FIndex[Id]]; Used.Fallback || Used.Text.empty())
        Record(Id, G.XAdvance, Char, false);
      Out.Glyphs.push_back(Id);
      Out.Advances.push_back(G.XAdvance);
    }
    return;
  }
  FRunGlyphs = Service.Shape(FRequest, Run, RTL);
  // Each cluster's text runs from its start to the next cluster's start: NextStart[C] is
  // the first cluster start after C (or the run's end).
  FNextStart.assign(Run.size() + 1, -1);
  for (const auto& G : Glyphs) FNextStart[std::size_t(G.Cluster)] = 0;
  int Next = int(Run.size());
  for (std::size_t C = Run.size() + 1; C-- > 0;) {
    if (FNextStart[C] < 0) continue;
    FNextStart[C] = Next;
    Next = int(C);
  }
  Out.Glyphs.reserve(Out.Glyphs.size() + Glyphs.size());
  Out.Advances.reserve(Out.Advances.size() + Glyphs.size());
  // A cluster's glyphs follow one another (shaping keeps clusters whole and in order).
  std::vector<const TShapedGlyph*> Cluster;
  for (std::size_t I = 0; I < Glyphs.size();) {
    const std::size_t Start = std::size_t(Glyphs[I].Cluster);
    Cluster.clear();
    for (; I < Glyphs.size() && std::size_t(Glyphs[I].Cluster) == Start; ++I) {
      const TShapedGlyph& G = Glyphs[I];
      // An invisible character (a zero-width space, a joiner) is shaped as an empty glyph that
      // does not advance; written, it would move the text on by that glyph's width in the
      // font's list (a space's), so it is left out.
      if (G.XAdvance == 0 && IsBlank(GlyphOf(G))) continue;
      Cluster.push_back(&G);
    }
    if (!Cluster.empty())
      RecordCluster(Cluster, Run.substr(Start, std::size_t(FNextStart[Start]) - Start), RTL, Out);
  }
}

void TvqrPDFFont::RecordCluster(const std::vector<const TShapedGlyph*>& Glyphs,
                                std::u16string_view ClusterText, bool RTL, TShaped& Out) {
  const std::size_t First = Out.Glyphs.size();
  // A letter and its accent drawn as one glyph read back as the one character they make.
  const std::u16string Text = InGlyphOrder(ComposedCluster(ClusterText), RTL);
  const auto Width = [&](const TShapedGlyph& G) {
    const std::uint16_t Id = GlyphOf(G);
    return IsUsed(Id) ? G.XAdvance : OwnAdvance(Id, ClusterText, RTL, G.XAdvance);
  };
  if (Glyphs.size() == 1) {
    // The cluster's only glyph carries its text.
    Record(GlyphOf(*Glyphs[0]), Width(*Glyphs[0]), Text, false);
  } else {
    // Several glyphs (a letter and its marks): a glyph that is a character's own glyph carries
    // that character; the first other one in reading order carries the characters left,
    // until a use of its own maps it, and the rest the default character.
    const auto Chars = CharactersOf(ClusterText);
    std::vector<bool> Claimed(Chars.size(), false);
    std::vector<std::u16string_view> Own(Glyphs.size());
    for (std::size_t K = 0; K < Glyphs.size(); ++K)
      for (std::size_t C = 0; C < Chars.size(); ++C) {
        const std::u16string_view Char = ClusterText.substr(Chars[C].first, Chars[C].second);
        if (!Claimed[C] && NominalGlyph(CodeOf(Char)) == GlyphOf(*Glyphs[K])) {
          Claimed[C] = true;
          Own[K] = Char;
          break;
        }
      }
    std::u16string Left;
    for (std::size_t C = 0; C < Chars.size(); ++C)
      if (!Claimed[C]) Left += ClusterText.substr(Chars[C].first, Chars[C].second);
    Left = InGlyphOrder(Left, RTL);
    const char16_t Default[] = {char16_t(FMetrics.otmTextMetrics.tmDefaultChar)};
    bool Carried = false;
    for (std::size_t N = 0; N < Glyphs.size(); ++N) {
      const std::size_t K = RTL ? Glyphs.size() - 1 - N : N;
      const std::uint16_t Id = GlyphOf(*Glyphs[K]);
      if (!Own[K].empty()) {
        Record(Id, Width(*Glyphs[K]), Own[K], false);
      } else if (!Carried && !Left.empty()) {
        Record(Id, Width(*Glyphs[K]), Left, true);
        Carried = true;
      } else {
        Record(Id, Width(*Glyphs[K]), std::u16string_view(Default, 1), true);
      }
    }
  }
  for (const TShapedGlyph* G : Glyphs) {
    Out.Glyphs.push_back(GlyphOf(*G));
    Out.Advances.push_back(G->XAdvance);
  }
  // The text map gives the cluster's text only through a single glyph mapped to exactly that
  // text.
  const TUsedGlyph& Used = FUsed[FIndex[Out.Glyphs[First]]];
  const bool Mapped = Glyphs.size() == 1 && !Used.Fallback && Used.Text == Text;
  if (!Mapped && !(Glyphs.size() == 1 && Out.Glyphs[First] == 0))
    Out.Texts.push_back({First, Glyphs.size(), Text});
}

std::uint16_t TvqrPDFFont::NominalGlyph(char32_t Code) const {
  return std::uint16_t(std::min<std::uint32_t>(TFontService::Instance().GlyphIndex(FRequest, Code), 0xFFFF));
}

int TvqrPDFFont::GlyphWidth(std::uint16_t Glyph) const {
  return IsUsed(Glyph) ? FUsed[FIndex[Glyph]].Width : 0;
}

bool TvqrPDFFont::IsBlank(std::uint16_t Glyph) {
  std::vector<TOutlineOp> Ops;
  return !TFontService::Instance().GlyphOutline(FRequest, Glyph, Ops);
}

bool TvqrPDFFont::IsUsed(std::uint16_t Glyph) const {
  return Glyph < FIndex.size() && FIndex[Glyph] != kNotUsed;
}

// A glyph's width in the font's width list is its advance without kerning: the page writes
// each line as one string of glyphs placed by those widths, so a pair adjustment taken from
// the glyph's first neighbour would move every later use of it. The cluster shaped alone
// gives that advance; a glyph it does not give (a contextual form) keeps its advance in place.
double TvqrPDFFont::OwnAdvance(std::uint16_t Glyph, std::u16string_view ClusterText, bool RTL,
                               double InPlace) {
  for (const TShapedGlyph& G : TFontService::Instance().Shape(FRequest, ClusterText, RTL))
    if (G.GlyphId == Glyph) return G.XAdvance;
  return InPlace;
}

std::string TvqrPDFFont::GetFontName() const {
  std::string Family = StringToUtf8(FFile.Family.empty() ? FSourceName : FFile.Family);
  const bool Bold = FSourceStyle.Contains(fsBold), Italic = FSourceStyle.Contains(fsItalic);
  std::string Out;
  for (unsigned char C : Family) {
    if (C < 0x21 || C > 0x7E || std::string_view("#()<>[]{}/%").find(char(C)) != std::string_view::npos) {
      Out += '#';
      Out += kHex[C >> 4];
      Out += kHex[C & 15];
    } else {
      Out += char(C);
    }
  }
  if (Bold || Italic) Out += std::string(",") + (Bold ? "Bold" : "") + (Italic ? "Italic" : "");
  return Out;
}

std::string TvqrPDFFont::SubsetTag() const {
  std::string Ids;
  for (const auto& G : FUsed) Ids += std::to_string(G.Id) + ",";
  const std::string Hex = MD5HexOfText(GetFontName() + ":" + Ids);
  std::string Tag;
  for (int I = 0; I < 6; ++I) {
    const char C = Hex[std::size_t(I)];
    const int V = C <= '9' ? C - '0' : C - 'a' + 10;
    Tag += char('A' + V);
  }
  return Tag;
}

std::string TvqrPDFFont::SubsetFile() {
  std::vector<std::uint32_t> Ids;
  for (const auto& G : FUsed) Ids.push_back(G.Id);
  if (Ids.empty()) Ids.push_back(0);
  auto& Service = TFontService::Instance();
  std::string Subset = Service.SubsetFontData(FRequest, Ids);
  if (!Subset.empty()) return Subset;
  return WholeFile()->Data();
}

std::shared_ptr<const TvqrPDFFontProgram> TvqrPDFFont::WholeFile() {
  auto& Service = TFontService::Instance();
  return SharedFontProgram(FFile.Path, FFile.Index, [&] {
    std::string Data = Service.FontData(FRequest);
    std::string Program = WholeFontProgram(Data, FFile.Index);
    // Not a TrueType face: every glyph through the subsetter, else the file as it is.
    if (Program.empty()) Program = Service.SubsetFontData(FRequest, {});
    return Program.empty() ? Data : Program;
  });
}

std::string HexOfUnicodeText(std::u16string_view Text) {
  std::string Out;
  AppendHexOfUnicodeText(Out, Text);
  return Out;
}

void AppendHexOfUnicodeText(std::string& Out, std::u16string_view Text) {
  const std::size_t Start = Out.size();
  Out.resize(Start + Text.size() * 4);
  char* To = Out.data() + Start;
  for (char16_t U : Text) {
    To[0] = kHex[U >> 12];
    To[1] = kHex[(U >> 8) & 15];
    To[2] = kHex[(U >> 4) & 15];
    To[3] = kHex[U & 15];
    To += 4;
  }
}

std::string HexOfGlyphs(const std::vector<std::uint16_t>& Glyphs) {
  return HexOfUnicodeText(std::u16string_view(reinterpret_cast<const char16_t*>(Glyphs.data()),
                                              Glyphs.size()));
}
