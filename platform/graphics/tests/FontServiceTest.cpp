// Tests of the font service with the real Liberation and DejaVu fonts, and the fake metrics.
#include "platform/graphics/FontService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

TFontRequest Font(const char16_t* Name, int Height, bool Bold = false, bool Italic = false) {
  return {Name, Height, Bold, Italic};
}

std::uint32_t BigEndian32(const std::string& Data, std::size_t Offset) {
  std::uint32_t V = 0;
  for (int I = 0; I < 4; ++I) V = (V << 8) | std::uint8_t(Data[Offset + I]);
  return V;
}

}  // namespace

TEST(FontService, ResolvesTheProgramsFamiliesToTheirStandIns) {
  struct Case { const char16_t* Name; bool Bold, Italic; const char* File; } Cases[] = {
      {u"Arial", false, false, "LiberationSans-Regular.ttf"},
      {u"arial", true, false, "LiberationSans-Bold.ttf"},
      {u"Arial", true, true, "LiberationSans-BoldItalic.ttf"},
      {u"Times New Roman", true, false, "LiberationSerif-Bold.ttf"},
      {u"Courier New", false, false, "LiberationMono-Regular.ttf"},
      {u"Tahoma", false, false, "DejaVuSans.ttf"},
      {u"MS Sans Serif", false, false, "DejaVuSans.ttf"},
  };
  auto& Service = TFontService::Instance();
  for (const auto& C : Cases) {
    const TFontFile File = Service.Resolve(C.Name, C.Bold, C.Italic);
    EXPECT_TRUE(File.Path.ends_with(C.File)) << ToUtf8(C.Name) << " -> " << File.Path;
    EXPECT_FALSE(File.SyntheticBold || File.SyntheticItalic) << ToUtf8(C.Name);
  }
}

TEST(FontService, AdvancesAt600DpiStepBetweenArialsRoundedPenPositions) {
  // 10 pt at 600 dpi is an 83-pixel em; Arial's widths (2048 units): W 1933, a 1139, space 569,
  // so the pen stands at 78.34, 124.50, 147.56 and 193.72.
  auto& Service = TFontService::Instance();
  std::vector<int> Advances;
  Service.CharAdvances(Font(u"Arial", -83), u"Wa a", Advances);
  EXPECT_EQ(Advances, (std::vector<int>{78, 47, 23, 46}));
  EXPECT_EQ(Service.TextWidth(Font(u"Arial", -83), u"Wa a"), 194);
  // A positive height is the cell height (ascent 1854 + descent 434 units).
  EXPECT_NEAR(Service.EmPixels(Font(u"Arial", 93)), 93.0 * 2048 / 2288, 1e-9);
}

// Glyphs are drawn from their unrounded outlines, so the whole-pixel advances must keep every
// glyph within half a pixel of where those put it: rounding each advance by itself let Arial's
// digits (6.67 pixels at 12) run a third of a pixel wider each, ten pixels over thirty digits.
TEST(FontService, ScreenAdvancesFollowTheUnroundedGlyphPositions) {
  struct Case { const char16_t* Text; int Height; bool Bold; } Cases[] = {
      {u"012345678901234567890123456789", -12, false},
      {u"  Наименование", -12, true},
      {u"  Ё 10-03 Интерьерная", -12, false},
      {u"Прайс на каталог цвета от 09.12.2025", -16, true},
      {u"a\U0001F600b", -13, false},   // a fallback face's glyph in between
  };
  auto& Service = TFontService::Instance();
  for (const Case& C : Cases) {
    // Liberation's em is 2048 units: at an em of 2048 pixels the advances are the units.
    std::vector<int> Units, Advances;
    Service.CharAdvances(Font(u"Arial", -2048, C.Bold), C.Text, Units);
    Service.CharAdvances(Font(u"Arial", C.Height, C.Bold), C.Text, Advances);
    ASSERT_EQ(Advances.size(), Units.size());
    long Exact = 0, Pen = 0;
    double Off = 0;   // the farthest a glyph's pen stands from its unrounded position
    for (std::size_t I = 0; I < Units.size(); ++I) {
      Exact += Units[I];
      Pen += Advances[I];
      Off = std::max(Off, std::fabs(Pen - Exact * -C.Height / 2048.0));
    }
    EXPECT_LE(Off, 0.5) << C.Height << " " << ToUtf8(C.Text);
    EXPECT_EQ(Service.TextWidth(Font(u"Arial", C.Height, C.Bold), C.Text), Pen);
  }
}

TEST(FontService, TextMetricsFollowTheWindowsAscentAndDescent) {
  const TTextMetric M = TFontService::Instance().TextMetrics(Font(u"Arial", -83));
  EXPECT_EQ(M.tmAscent, 75);    // 1854 * 83 / 2048
  EXPECT_EQ(M.tmDescent, 18);   // 434 * 83 / 2048
  EXPECT_EQ(M.tmHeight, 93);
  EXPECT_EQ(M.tmInternalLeading, 10);
  EXPECT_EQ(M.tmCharSet, RUSSIAN_CHARSET);
  const TOutlineTextMetric O = TFontService::Instance().OutlineTextMetrics(Font(u"Arial", -2048, false, true));
  EXPECT_EQ(O.otmEMSquare, 2048);
  EXPECT_EQ(O.otmItalicAngle, -120);  // Liberation Sans Italic leans 12 degrees
  EXPECT_GT(O.otmsCharSlopeRun, 0);
}

TEST(FontService, CyrillicHasGlyphsAndMeasures) {
  auto& Service = TFontService::Instance();
  const String Text = u"Краска Жёлтая";
  for (Char C : Text) {
    if (C == u' ') continue;
    EXPECT_NE(Service.GlyphIndex(Font(u"Times New Roman", -16), C), 0u) << int(C);
  }
  EXPECT_NE(Service.GlyphIndex(Font(u"Arial", -16), u'Ж'), Service.GlyphIndex(Font(u"Arial", -16), u'ж'));
  EXPECT_GT(Service.TextWidth(Font(u"Arial", -16), u"Ж"), Service.TextWidth(Font(u"Arial", -16), u"ж"));
  std::vector<int> Advances;
  Service.CharAdvances(Font(u"Arial", -16), u"a\U0001F3A8", Advances);  // astral: second unit 0
  ASSERT_EQ(Advances.size(), 3u);
  EXPECT_EQ(Advances[2], 0);
}

TEST(FontService, LigatureInDejaVuSansMapsTwoCharactersToOneCluster) {
  const auto Glyphs = TFontService::Instance().Shape(Font(u"DejaVu Sans", -1000), u"fix", false);
  ASSERT_EQ(Glyphs.size(), 2u);  // "fi" ligature, then "x"
  EXPECT_EQ(Glyphs[0].Cluster, 0);
  EXPECT_EQ(Glyphs[1].Cluster, 2);
  EXPECT_NE(Glyphs[0].GlyphId, TFontService::Instance().GlyphIndex(Font(u"DejaVu Sans", -1000), u'f'));
  // Liberation Sans has no such ligature.
  EXPECT_EQ(TFontService::Instance().Shape(Font(u"Arial", -1000), u"fix", false).size(), 3u);
}

// A plain text's nominal glyphs stand in for shaping: they must be the glyphs and clusters
// shaping gives, with the advances shaping gives without kerning, in faces with and without
// ligatures (DejaVu's "fi"), TrueType and CFF; texts shaping would change are refused.
TEST(FontService, NominalGlyphsAreTheShapedOnes) {
  auto& Service = TFontService::Instance();
  const TFontRequest Faces[] = {Font(u"DejaVu Sans", -100), Font(u"DejaVu Sans", -100, true),
                                Font(u"Liberation Sans", -100), Font(u"Liberation Serif", -100, false, true),
                                Font(u"Liberation Mono", -100), Font(u"Nimbus Sans", -100)};
  std::vector<std::u16string> Texts = {u"Price 12,50", u"Краска белая 2,5 л", u"office fix", u"«Т» — № 5 €",
                                       u"ffi", u"AVA Ту", u"a\u00ADb", u"e\u0301", u"ab \u05D0"};
  for (char16_t C = 0x20; C < 0x530; ++C) Texts.emplace_back(1, C);
  for (char16_t C = 0x2000; C < 0x2130; ++C) Texts.emplace_back(1, C);
  unsigned Seed = 7;
  for (int I = 0; I < 400; ++I) {
    std::u16string T;
    for (int N = 0; N < 1 + I % 9; ++N) {
      Seed = Seed * 1103515245u + 12345u;
      const char16_t Pool[] = u"fiflTyAVWa.,-'\"LT 0123456789КраскЁёЪ№«»–—…€";
      T += Pool[(Seed >> 8) % (std::size(Pool) - 1)];
    }
    Texts.push_back(T);
  }
  for (const TFontRequest& F : Faces) {
    int Taken = 0;
    for (const std::u16string& T : Texts) {
      std::vector<TShapedGlyph> Nominal;
      if (!Service.NominalGlyphs(F, T, Nominal)) continue;
      ++Taken;
      const auto Shaped = Service.Shape(F, T, false);
      const auto Unkerned = Service.Shape(F, T, false, false);
      ASSERT_EQ(Nominal.size(), Shaped.size()) << StringToUtf8(T);
      for (std::size_t I = 0; I < Shaped.size(); ++I) {
        ASSERT_EQ(Nominal[I].GlyphId, Shaped[I].GlyphId) << StringToUtf8(T);
        ASSERT_EQ(Nominal[I].Cluster, Shaped[I].Cluster) << StringToUtf8(T);
        ASSERT_EQ(Nominal[I].XAdvance, Unkerned[I].XAdvance) << StringToUtf8(T);
      }
    }
    EXPECT_GT(Taken, 500) << StringToUtf8(F.Name);
  }
  std::vector<TShapedGlyph> Out;
  const TFontRequest DejaVu = Faces[0];
  EXPECT_TRUE(Service.NominalGlyphs(DejaVu, u"Краска белая 2,5 л", Out));
  for (const char16_t* Refused : {u"fix", u"a\u00ADb", u"e\u0301", u"ab \u05D0", u"\u4E2D"})
    EXPECT_FALSE(Service.NominalGlyphs(DejaVu, Refused, Out)) << StringToUtf8(Refused);
}

TEST(FontService, RightToLeftRunsAreItemizedAndShapedInVisualOrder) {
  auto& Service = TFontService::Instance();
  const String Text = u"ab \u05D0\u05D1 cd";
  const auto Items = Service.Itemize(Text, false);
  ASSERT_EQ(Items.size(), 3u);
  EXPECT_EQ(Items[1].Start, 3);
  EXPECT_EQ(Items[1].Length, 2);
  EXPECT_TRUE(Items[1].RightToLeft());
  EXPECT_EQ(TFontService::VisualOrder(Items), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(TFontService::VisualOrder(Service.Itemize(Text, true)).front(), 2);
  const auto Glyphs = Service.Shape(Font(u"DejaVu Sans", -100), u"\u05D0\u05D1", true);
  ASSERT_EQ(Glyphs.size(), 2u);
  EXPECT_EQ(Glyphs[0].Cluster, 1);  // the last letter comes first on screen
}

TEST(FontService, ReadsTablesWholeDataAndKerning) {
  auto& Service = TFontService::Instance();
  const std::string Head = Service.FontTable(Font(u"Arial", -12), "head");
  ASSERT_EQ(Head.size(), 54u);
  EXPECT_EQ(BigEndian32(Head, 12), 0x5F0F3CF5u);  // the magic number
  EXPECT_TRUE(Service.FontTable(Font(u"Arial", -12), "zzzz").empty());
  const std::string Data = Service.FontData(Font(u"Arial", -12));
  EXPECT_GT(Data.size(), 100000u);
  EXPECT_EQ(BigEndian32(Data, 0), 0x00010000u);  // a TrueType file
  EXPECT_LT(Service.Kerning(Font(u"Arial", -2048), u'A', u'V'), 0);
  EXPECT_EQ(Service.Kerning(Font(u"Arial", -2048), u'x', u'x'), 0);
}

TEST(FontService, GlyphOutlinesAreInEmUnits) {
  auto& Service = TFontService::Instance();
  std::vector<TOutlineOp> Ops;
  ASSERT_TRUE(Service.GlyphOutline(Font(u"Arial", -12), Service.GlyphIndex(Font(u"Arial", -12), u'H'), Ops));
  float MaxY = 0;
  for (const auto& Op : Ops) MaxY = std::max(MaxY, Op.Y1);
  EXPECT_NEAR(MaxY, 1409.0 / 2048, 0.01);  // cap height
  EXPECT_FALSE(Service.GlyphOutline(Font(u"Arial", -12), Service.GlyphIndex(Font(u"Arial", -12), u' '), Ops));
}

TEST(FontService, TestsCanSwapInFixedMetrics) {
  TFixedFontMetrics Fake(7, 15, 3);
  SetFontMetricsForTests(&Fake);
  EXPECT_EQ(FontMetrics().TextWidth(Font(u"Arial", -83), u"ab c"), 7 + 7 + 3 + 7);
  EXPECT_EQ(FontMetrics().TextMetrics(Font(u"Arial", -83)).tmHeight, 15);
  SetFontMetricsForTests(nullptr);
  EXPECT_EQ(FontMetrics().TextWidth(Font(u"Arial", -83), u"Wa a"), 194);
}

TEST(FontService, SubsetsKeepGlyphIdsAndDropTheOtherOutlines) {
  auto& Service = TFontService::Instance();
  const TFontRequest F = Font(u"Arial", -1000);
  const std::uint32_t A = Service.GlyphIndex(F, u'Ж');
  const std::string Whole = Service.FontData(F);
  const std::string Subset = Service.SubsetFontData(F, {A});
  ASSERT_FALSE(Subset.empty());
  EXPECT_LT(Subset.size() * 10, Whole.size());
  EXPECT_EQ(BigEndian32(Subset, 0), 0x00010000u);
  // Ids are kept: the glyph count in maxp runs up to the kept glyph's old id.
  // The offset of a table in an sfnt file, 0 when it has none.
  auto TableOffset = [](const std::string& Data, const char* Tag) -> std::uint32_t {
    const unsigned Tables = (std::uint8_t(Data[4]) << 8) | std::uint8_t(Data[5]);
    for (unsigned T = 0; T < Tables; ++T)
      if (Data.compare(12 + 16 * T, 4, Tag) == 0) return BigEndian32(Data, 12 + 16 * T + 8);
    return 0;
  };
  auto GlyphCount = [&](const std::string& Data) {
    const std::uint32_t Offset = TableOffset(Data, "maxp");
    if (Offset == 0) return -1;
    return (std::uint8_t(Data[Offset + 4]) << 8) | std::uint8_t(Data[Offset + 5]);
  };
  // Outlines and metrics stay; the tables that place glyphs by characters go.
  for (const char* Tag : {"glyf", "loca", "hmtx", "head", "hhea"})
    EXPECT_NE(TableOffset(Subset, Tag), 0u) << Tag;
  for (const char* Tag : {"GSUB", "GPOS", "GDEF", "kern"}) {
    EXPECT_NE(TableOffset(Whole, Tag), 0u) << Tag;
    EXPECT_EQ(TableOffset(Subset, Tag), 0u) << Tag;
  }
  EXPECT_EQ(GlyphCount(Subset), int(A) + 1);
  EXPECT_GT(GlyphCount(Whole), int(A) + 1);
  EXPECT_GT(Service.SubsetFontData(F, {}).size(), Subset.size());
  const TOutlineTextMetric O = Service.OutlineTextMetrics(F);
  EXPECT_NEAR(O.otmCapHeight, 1409.0 * 1000 / 2048, 1);
}

// A character the face lacks is measured, drawn and shaped in the font fontconfig falls back to,
// at the same em; a character the face has, a control, a variation selector and one no font has
// stay with the face. A span of text keeps a mark or selector with the character before it.
TEST(FontService, MissingCharactersFallBackToAFaceThatHasThem) {
  auto& Service = TFontService::Instance();
  const TFontRequest Arial = Font(u"Arial", -83);
  const TFontRequest Emoji = Service.FallbackFor(Arial, 0x1F600);
  EXPECT_EQ(Emoji.Name, u"DejaVu Sans");
  EXPECT_EQ(Emoji.Height, -83);
  EXPECT_NE(Service.GlyphIndex(Emoji, 0x1F600), 0u);
  for (char32_t Own : {U'Ж', U'a', U'\u0001', U'\uFE0F', U'\U000F0000'})
    EXPECT_EQ(Service.FallbackFor(Arial, Own).Name, u"Arial") << unsigned(Own);
  EXPECT_EQ(Service.TextWidth(Arial, u"\U0001F600"), Service.TextWidth(Emoji, u"\U0001F600"));
  std::vector<int> Advances;
  Service.CharAdvances(Arial, u"a\U0001F600", Advances);
  EXPECT_EQ(Advances, (std::vector<int>{Service.TextWidth(Arial, u"a"),
                                        Service.TextWidth(Emoji, u"\U0001F600"), 0}));
  // A cell height is handed on as the em it stands for.
  EXPECT_EQ(Service.FallbackFor(Font(u"Arial", 20), 0x1F600).Height,
            -int(std::lround(Service.EmPixels(Font(u"Arial", 20)))));

  const auto Spans = Service.FallbackSpans(Arial, u"Цвет \U0001F600\uFE0F ok");
  ASSERT_EQ(Spans.size(), 3u);
  EXPECT_EQ(Spans[0].Font, Arial);
  EXPECT_EQ(Spans[1].Start, 5);
  EXPECT_EQ(Spans[1].Length, 3);
  EXPECT_EQ(Spans[1].Font, Emoji);
  EXPECT_EQ(Spans[2].Start, 8);
  EXPECT_EQ(Spans[2].Font, Arial);
  EXPECT_EQ(Service.FallbackSpans(Arial, u"Цвет").size(), 1u);
  // Letters of one fallback face stay in one span, so that they are shaped (joined) together.
  EXPECT_EQ(Service.FallbackSpans(Arial, u"\u0644\u0648\u0646").size(), 1u);

  // A face without Cyrillic (a math face, from fonts-dejavu-extra) gets it from another.
  const TFontRequest Math = Font(u"DejaVu Math TeX Gyre", -83);
  if (Service.Resolve(Math.Name, false, false).Family != Math.Name)
    GTEST_SKIP() << "DejaVu Math TeX Gyre is not installed (fonts-dejavu-extra)";
  EXPECT_EQ(Service.GlyphIndex(Math, U'Ж'), 0u);
  EXPECT_NE(Service.FallbackFor(Math, U'Ж').Name, Math.Name);
}
