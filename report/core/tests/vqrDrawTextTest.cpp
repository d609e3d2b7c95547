// vqrDrawTextTest.cpp - the text renderer: tags, wrapping, hyphenation, splitting, drawing.
#include "report/core/vqrDrawText.h"

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/FontService.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Math.h"

namespace {

// Advances that scale with the font: 50 units at 600 dpi for 10 pt (height 83), 8 pixels at
// 96 dpi (height 13).
class TScaledMetrics : public TFixedFontMetrics {
public:
  void CharAdvances(const TFontRequest& Font, std::u16string_view Text,
                    std::vector<int>& Advances) override {
    int W = Font.Height < 0 && -Font.Height < 40 ? 8 : 50;
    Advances.assign(Text.size(), W);
  }
};

// Every character is 50 units wide at 600 dpi: 8 report pixels.
class DrawTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    Previous = SetFontMetricsForTests(&Metrics);
    Font.SetName(u"Arial");
    Font.SetSize(10);
    Font.SetColor(clBlack);
  }
  void TearDown() override { SetFontMetricsForTests(Previous); }

  // A renderer over a text area WidthChars characters wide and Lines lines of 14 px high.
  void Prepare(TvqrDrawText& R, int WidthChars, int HeightPx, const std::vector<String>& Text,
               bool WordBreak = false, bool Tags = false, bool RTLReading = false) {
    R.SetFont(&Font);
    R.SetOptions(true, Tags, RTLReading, WordBreak, true, true, 0);
    R.SetGaps(0, 0, 0.72L);  // line height 13.28 + 0.72 = 14
    TRect Area = Rect(0, 0, WidthChars * 8, HeightPx);
    R.SetDimensions(1, 1, 1, Area, Area);
    R.SetText(Text);
  }
  std::vector<String> Wrapped(TvqrDrawText& R) {
    std::vector<String> Out;
    for (int I = 0; I < R.LineCount(); ++I) Out.push_back(R.Lines(I));
    return Out;
  }

  TScaledMetrics Metrics;
  IFontMetrics* Previous = nullptr;
  TFont Font;
};

TEST_F(DrawTextTest, WrapsParagraphs) {
  struct Case {
    std::vector<String> Text;
    int Width;
    bool WordBreak;
    std::vector<String> Lines;
  } Cases[] = {
      {{u""}, 10, false, {u" "}},
      {{u"aaaa bbbb cccc"}, 10, false, {u"aaaa bbbb", u"cccc"}},
      {{u"aaaa bbbb"}, 10, false, {u"aaaa bbbb"}},             // fits: not split
      {{u"abcdefghijklmno"}, 10, false, {u"abcdefghij", u"klmno"}},
      {{u"МАМА"}, 3, true, {u"МА-", u"МА"}},
      {{u"x"}, 0, false, {u"x"}},                               // one character never splits
      {{u"ab", u"cd"}, 10, false, {u"ab", u"cd"}},
  };
  for (const Case& C : Cases) {
    TvqrDrawText R;
    Prepare(R, C.Width, 100, C.Text, C.WordBreak);
    EXPECT_EQ(Wrapped(R), C.Lines) << ToUtf8(C.Text[0]);
  }
}

TEST_F(DrawTextTest, ParagraphFlagsAndPlainText) {
  TvqrDrawText R;
  Prepare(R, 10, 100, {u""});
  EXPECT_EQ(R.LineFlags(0), 3);
  EXPECT_EQ(R.PlainText(), u" \r\n");
  Prepare(R, 5, 100, {u"aaa bbb ccc"});
  ASSERT_EQ(R.LineCount(), 3);
  EXPECT_EQ(R.LineFlags(0), 1);
  EXPECT_EQ(R.LineFlags(1), 0);
  EXPECT_EQ(R.LineFlags(2), 2);
}

TEST_F(DrawTextTest, HugeParagraphIsMeasuredWithoutFixedBuffers) {
  // Once fixed 32,768-entry buffers: this length overran them.
  TvqrDrawText R;
  Prepare(R, 10, 100, {String(40000, u'a')});
  EXPECT_EQ(R.LineCount(), 4000);
  EXPECT_EQ(R.Lines(3999), String(10, u'a'));
}

TEST_F(DrawTextTest, FormattingTags) {
  struct Case {
    String Text;
    String Plain;      // the wrapped line
    TColor Color;      // colour of the first character
  } Cases[] = {
      {u"<font color=\"#FF0000\">x", u"x", static_cast<TColor>(0x0000FF)},
      {u"<font color=red>x", u"x", clRed},
      {u"<font color=#FF0000>x", u"<font color=#FF0000>x", clBlack},
      // A malformed colour stays plain text instead of failing the run.
      {u"<font color=\"#GG0000\">x", u"<font color=\"#GG0000\">x", clBlack},
      {u"<b>x</b>y", u"xy", clBlack},
      {u"<abc>x", u"<abc>x", clBlack},
  };
  for (const Case& C : Cases) {
    TvqrDrawText R;
    Prepare(R, 100, 100, {C.Text}, false, true);
    ASSERT_EQ(R.LineCount(), 1);
    EXPECT_EQ(R.Lines(0), C.Plain) << ToUtf8(C.Text);
    EXPECT_EQ(R.HTMLTags().Line(0).front().Color, C.Color) << ToUtf8(C.Text);
  }
  TvqrDrawText R;
  Prepare(R, 100, 100, {u"a<sub>b</sub>"}, false, true);
  const TvqrHTMLTags& Tags = R.HTMLTags().Line(0);
  ASSERT_EQ(Tags.size(), 2u);
  EXPECT_EQ(Tags[1].Size, 7);
  EXPECT_EQ(Tags[1].AddY, 1);
  EXPECT_TRUE(Tags[1].Small);
  EXPECT_FALSE(Tags[1].Default);
}

TEST_F(DrawTextTest, CharacterTagsKeepSourcePositionsAndFormattingChanges) {
  // Each character's tag holds its 1-based place in the source text (tags counted) and
  // whether its formatting differs from the character before.
  struct Case {
    String Text;
    bool Tags;
    std::vector<int> Positions;
    std::vector<bool> Defaults;
  } Cases[] = {
      {u"ab<b>cd</b>e", true, {1, 2, 6, 7, 12}, {true, true, false, true, false}},
      {u"ab<b>cd</b>e", false, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
       std::vector<bool>(12, true)},
      {u"<x>y<<b>z", true, {1, 2, 3, 4, 5, 9}, {true, true, true, true, true, false}},
      {u"<b></b>", true, {8}, {true}},   // only tags: one blank in the default formatting
  };
  for (const Case& C : Cases) {
    TvqrDrawText R;
    Prepare(R, 100, 100, {C.Text, u"q"}, false, C.Tags);
    ASSERT_EQ(R.HTMLTags().Count(), 2) << ToUtf8(C.Text);
    const TvqrHTMLTags& Tags = R.HTMLTags().Line(0);
    std::vector<int> Positions;
    std::vector<bool> Defaults;
    for (const TvqrHTMLTag& T : Tags) {
      Positions.push_back(T.Position);
      Defaults.push_back(T.Default);
    }
    EXPECT_EQ(Positions, C.Positions) << ToUtf8(C.Text);
    EXPECT_EQ(Defaults, C.Defaults) << ToUtf8(C.Text);
    // The next paragraph starts after the line's CR LF.
    EXPECT_EQ(R.HTMLTags().Line(1).front().Position,
              static_cast<int>(C.Text.size()) + 3) << ToUtf8(C.Text);
  }
}

TEST_F(DrawTextTest, MeasuresAndSplits) {
  TvqrDrawText R;
  Prepare(R, 5, 27, {u"aaa bbb ccc"});
  EXPECT_DOUBLE_EQ(static_cast<double>(R.CalcHeight()), 42.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(R.UnusedSpace()), 0.0001);  // exactly two lines
  EXPECT_DOUBLE_EQ(static_cast<double>(R.CalcWidth()), 24.0);
  bool ParaBreak = false;
  EXPECT_EQ(R.GetOutBoundsText(ParaBreak), u"ccc\r\n");
  EXPECT_TRUE(ParaBreak);
  EXPECT_EQ(R.LineCount(), 2);
  EXPECT_EQ(R.GetInBoundsText(), u"aaa bbb");  // the cut starts at the break blank

  Prepare(R, 5, 100, {u"aaa"});
  EXPECT_EQ(R.GetOutBoundsText(ParaBreak), u"");
  EXPECT_FALSE(ParaBreak);
  EXPECT_EQ(R.LineCount(), 1);
}

// The one-line shortcut answers only where the layout would give that very line, and
// declines texts it cannot tell without the layout.
TEST_F(DrawTextTest, OneLineShortcutGivesTheLayoutsLine) {
  struct Case {
    String Text;
    int WidthPx;   // 8 px a character
    bool Fits;
    bool Tags = false;
    Extended Gap = 0, Spacing = 0;
    int Rotation = 0;
  };
  const Case Cases[] = {
      {u"aaaaa", 41, true},    // 250 units in 256
      {u"aaaaa", 40, false},   // exactly the width: the layout decides
      {u"aaa bb", 41, false},  // one character too wide: wraps
      {u"ab   ", 41, true},    // trailing blanks are measured and kept
      {u"a\tb", 41, true},
      {u"", 1, true},          // an empty paragraph is one blank
      {u"x", 1, true},         // one character is never measured
      {u"aaaa", 41, false, false, 10},           // the indent leaves 194 units
      {u"aaaa", 41, false, false, 0, 3},         // 4 x (50 + 19) units with the spacing
      {u"a<b>b</b>", 80, false, true},           // tags are read by the layout only
      {u"a<b>b</b>", 80, true, false},           // without tags they are text
      {u"aaaaaaaa", 41, true, false, 0, 0, 90},  // turned: runs along the 100 px height
  };
  for (const Case& C : Cases) {
    TvqrDrawText R;
    R.SetFont(&Font);
    R.SetOptions(true, C.Tags, false, false, true, true, C.Rotation);
    R.SetGaps(C.Gap, C.Spacing, 0);
    const TRect Area = Rect(0, 0, C.WidthPx, 100);
    R.SetDimensions(1, 1, 1, Area, Area);
    String Line = u"unchanged";
    const bool Fits = R.FitsOneLine(C.Text, Line);
    EXPECT_EQ(Fits, C.Fits) << ToUtf8(C.Text) << " in " << C.WidthPx;
    R.SetText(std::vector<String>{C.Text});
    if (!Fits) continue;
    ASSERT_EQ(R.LineCount(), 1) << ToUtf8(C.Text);
    EXPECT_EQ(R.Lines(0), Line) << ToUtf8(C.Text);
  }
}

TEST_F(DrawTextTest, SpreadIncrementsByHalving) {
  struct Case {
    int Count, N;
    std::vector<int> Expected;
  } Cases[] = {
      {4, 1, {0, 1, 0, 0}},
      {4, 2, {1, 0, 1, 0}},
      {4, 3, {1, 0, 1, 1}},
      {1, 1, {1}},
      {3, 0, {0, 0, 0}},
  };
  for (const Case& C : Cases) {
    std::vector<int> A(static_cast<size_t>(C.Count), 0);
    TvqrDrawText::SpreadIncrements(A, 0, C.Count - 1, 1, C.N);
    EXPECT_EQ(A, C.Expected) << C.Count << " " << C.N;
  }
}

TEST_F(DrawTextTest, DrawsJustifiedLinesOnTheRecordingCanvas) {
  TvqrDrawText R;
  Prepare(R, 12, 100, {u"aa bb cc dd ee"});  // "aa bb cc dd" / "ee"
  TMetafile Meta;
  {
    TMetafileCanvas Canvas(&Meta);
    R.DrawText(&Canvas, 3, 0);
  }
  std::vector<const TDeviceText*> Texts;
  for (const TMetaRecord& Rec : Meta.Records())
    if (Rec.Kind == mrText) Texts.push_back(&Rec.Text);
  ASSERT_EQ(Texts.size(), 2u);
  EXPECT_EQ(Texts[0]->Text, u"aa bb cc dd");
  // 96 px wide; the 11 characters take 8 each (88): 8 spare pixels go to the 3 blanks only,
  // the first ones taking one more.
  std::vector<int> Expected = {8, 8, 11, 8, 8, 11, 8, 8, 10, 8, 8};
  EXPECT_EQ(Texts[0]->Advances, Expected);
  // The last line of the paragraph stays left-aligned.
  EXPECT_EQ(Texts[1]->Origin.X, 0);
  EXPECT_EQ(Texts[1]->Advances, (std::vector<int>{8, 8}));
}

// A right-to-left memo under block alignment ends its paragraph at the right edge, and its
// lines reach the canvas as right-to-left paragraphs.
TEST_F(DrawTextTest, RightToLeftReadingEndsJustifiedParagraphsOnTheRight) {
  for (bool RTL : {false, true}) {
    TvqrDrawText R;
    Prepare(R, 12, 100, {u"aa bb cc dd ee"}, false, false, RTL);
    TMetafile Meta;
    {
      TMetafileCanvas Canvas(&Meta);
      R.DrawText(&Canvas, 3, 0);
    }
    std::vector<const TDeviceText*> Texts;
    for (const TMetaRecord& Rec : Meta.Records())
      if (Rec.Kind == mrText) Texts.push_back(&Rec.Text);
    ASSERT_EQ(Texts.size(), 2u);
    EXPECT_EQ(Texts[1]->Text, u"ee");
    EXPECT_EQ(Texts[1]->Origin.X, RTL ? 96 - 16 : 0) << RTL;
    for (const TDeviceText* T : Texts) EXPECT_EQ((T->Options & ETO_RTLREADING) != 0, RTL);
  }
}

TEST_F(DrawTextTest, RotationPlacesTheBlockAtItsCorner) {
  struct Case {
    int Rotation;
    TPoint Origin;
  } Cases[] = {{0, {0, 0}}, {90, {0, 40}}, {180, {80, 40}}, {270, {80, 0}}};
  for (const Case& C : Cases) {
    TvqrDrawText R;
    R.SetFont(&Font);
    R.SetOptions(false, false, false, false, true, true, C.Rotation);
    R.SetGaps(0, 0, 0.72L);
    R.SetDimensions(1, 1, 1, Rect(0, 0, 80, 40), Rect(0, 0, 80, 40));
    R.SetText({u"ab"});
    TMetafile Meta;
    {
      TMetafileCanvas Canvas(&Meta);
      R.DrawText(&Canvas, 0, 0);
    }
    const TMetaRecord* Text = nullptr;
    for (const TMetaRecord& Rec : Meta.Records())
      if (Rec.Kind == mrText) Text = &Rec;
    ASSERT_NE(Text, nullptr);
    EXPECT_EQ(Text->Text.Origin.X, C.Origin.X) << C.Rotation;
    EXPECT_EQ(Text->Text.Origin.Y, C.Origin.Y) << C.Rotation;
    EXPECT_EQ(Text->Text.Font.Escapement, C.Rotation * 10);
  }
}

// A line drawn on a white bitmap with the real fonts at 100 %: by the renderer, or by the
// canvas itself with the device's own spacing.
std::vector<TColorRef> DrawnLine(const String& Text, TFont& Font, bool ByRenderer,
                                 bool RTLReading = false) {
  TBitmap B(320, 24);
  TCanvas* C = B.Canvas();
  C->Brush()->SetColor(clWhite);
  C->FillRect(Rect(0, 0, 320, 24));
  if (ByRenderer) {
    TvqrDrawText R;
    R.SetFont(&Font);
    R.SetOptions(false, false, RTLReading, false, true, true, 0);
    R.SetGaps(0, 0, 0);
    R.SetDimensions(1, 1, 1, Rect(0, 0, 320, 24), Rect(0, 0, 320, 24));
    R.SetText({Text});
    R.DrawText(C, 0, 0);
  } else {
    C->Font()->Assign(&Font);
    C->Font()->SetHeight(-MulDiv(Font.Size(), 96, 72));
    C->Brush()->SetStyle(bsClear);
    C->TextOut(0, 0, Text);
  }
  std::vector<TColorRef> Pixels;
  for (int Y = 0; Y < B.Height(); ++Y)
    for (int X = 0; X < B.Width(); ++X) Pixels.push_back(B.PixelRGB(X, Y));
  return Pixels;
}

// At 9 and 12 pt the 600-dpi layout font is the screen font scaled exactly (75 = 12 x 6.25,
// 100 = 16 x 6.25), so the layout leaves nothing to spread over the letters: the renderer
// draws the price list's lines as the canvas draws them with its own spacing, with no letter
// pushed apart ("Наиме нование") and no blank narrowed.
TEST(DrawTextOnScreen, LinesAtTheLayoutsScaleAreDrawnWithTheDevicesOwnSpacing) {
  struct Case {
    String Text;
    int Size;
    bool Bold;
  } Cases[] = {
      {u"  Наименование", 9, true},
      {u"  Ё 10-03 Интерьерная", 9, false},
      {u"Прайс на каталог цвета от 09.12.2025", 12, true},
  };
  for (const Case& C : Cases) {
    TFont Font;
    Font.SetName(u"Arial");
    Font.SetSize(C.Size);
    Font.SetColor(clBlack);
    if (C.Bold) Font.SetStyle(TFontStyles{fsBold});
    EXPECT_TRUE(DrawnLine(C.Text, Font, true) == DrawnLine(C.Text, Font, false)) << StringToUtf8(C.Text);
  }
}

// A letter written with a combining mark measures as its precomposed twin, whatever else the
// line holds (a soft hyphen keeps its width on the laid-out line too).
TEST(DrawTextOnScreen, DecomposedLetterMeasuresAsItsPrecomposedTwin) {
  TFont Font;
  Font.SetName(u"Arial");
  Font.SetSize(10);
  const auto Width = [&](const String& Line) {
    TvqrDrawText R;
    R.SetFont(&Font);
    R.SetOptions(true, false, false, false, false, true, 0);
    R.SetGaps(0, 0, 0);
    R.SetDimensions(1, 1, 1, {0, 0, 2000, 100}, {0, 0, 2000, 100});
    R.SetText(std::vector<String>{Line});
    return static_cast<double>(R.CalcWidth());
  };
  struct Case { const char16_t *Decomposed, *Precomposed; } Cases[] = {
      {u"Краска мои\u0306 сверх\u00ADпрочная", u"Краска мой сверх\u00ADпрочная"},
      {u"cafe\u0301 extra\u00ADstrong", u"caf\u00E9 extra\u00ADstrong"},
      {u"мои\u0306\u00AD", u"мой\u00AD"},
  };
  for (const Case& C : Cases)
    EXPECT_DOUBLE_EQ(Width(C.Decomposed), Width(C.Precomposed)) << ToUtf8(C.Precomposed);
}

// The ink of a line drawn by DrawnLine, as groups of inked columns separated by blank ones,
// left to right: each group is the count of dark pixels per column.
std::vector<std::vector<int>> InkGroups(const std::vector<TColorRef>& Pixels) {
  const int Width = 320, Height = 24;
  std::vector<std::vector<int>> Groups;
  bool InGroup = false;
  for (int X = 0; X < Width; ++X) {
    int Ink = 0;
    for (int Y = 0; Y < Height; ++Y)
      Ink += (Pixels[static_cast<size_t>(Y * Width + X)] & 0xFF) < 128;
    if (Ink && !InGroup) Groups.emplace_back();
    if (Ink) Groups.back().push_back(Ink);
    InGroup = Ink != 0;
  }
  return Groups;
}

// A right-to-left memo on its own, drawn with the real fonts: the full stop that ends it is
// drawn at the line's left end, and at its right end when the memo reads left to right.
TEST(DrawTextOnScreen, RightToLeftMemoEndsAtTheLeft) {
  TFont Font;
  Font.SetName(u"Arial");
  Font.SetSize(12);
  Font.SetColor(clBlack);
  const std::vector<std::vector<int>> FullStop = InkGroups(DrawnLine(u".", Font, true));
  ASSERT_EQ(FullStop.size(), 1u);
  for (const String& Memo : {String(u"שלום עולם."), String(u"צבע 10."), String(u"لون أبيض.")}) {
    SCOPED_TRACE(StringToUtf8(Memo));
    const auto RightToLeft = InkGroups(DrawnLine(Memo, Font, true, true));
    const auto LeftToRight = InkGroups(DrawnLine(Memo, Font, true, false));
    ASSERT_GT(RightToLeft.size(), 2u);
    ASSERT_GT(LeftToRight.size(), 2u);
    EXPECT_EQ(RightToLeft.front(), FullStop[0]);
    EXPECT_NE(RightToLeft.back(), FullStop[0]);
    EXPECT_EQ(LeftToRight.back(), FullStop[0]);
    // the same letters either way, only the full stop moved
    EXPECT_EQ(RightToLeft.size(), LeftToRight.size());
  }
}

}  // namespace
