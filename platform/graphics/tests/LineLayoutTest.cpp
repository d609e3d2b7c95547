// Tests of the line layout: visual order of mixed Hebrew, Arabic and Latin, joined Arabic forms,
// carets and ranges on a mixed line, and the plain path against the layout for plain text.
#include "platform/graphics/LineLayout.h"

#include <gtest/gtest.h>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GlyphCache.h"

namespace {

const TFontRequest Arial{u"Arial", -16, false, false};

// The logical starts of the clusters, left to right.
std::vector<int> VisualStarts(const TLineLayout& L) {
  std::vector<int> Starts;
  for (const auto& C : L.Clusters) Starts.push_back(C.Start);
  return Starts;
}

struct TForceLayout {
  TForceLayout() { SetTextLayoutForTests(true); }
  ~TForceLayout() { SetTextLayoutForTests(false); }
};

}  // namespace

TEST(LineLayout, PlainTextTakesThePlainPathAndRightToLeftTextTheLayout) {
  struct Case { const char16_t* Text; bool RightToLeft, Needs; } Cases[] = {
      {u"Колер 10-03 «Интерьерная» №5 — 1 250,00", false, false},
      {u"", true, false},
      {u"abc", true, true},                // a right-to-left paragraph reorders neutrals
      {u"abc שלום", false, true},
      {u"لون", false, true},
      {u"e\u0301", false, true},           // a combining mark
      {u"a\u200Fb", false, true},          // a direction mark
  };
  for (const auto& C : Cases)
    EXPECT_EQ(NeedsLayout(C.Text, C.RightToLeft), C.Needs) << ToUtf8(C.Text);
}

TEST(LineLayout, MixedLineRunsInVisualOrder) {
  // "ab " LTR, then the Hebrew word, a number and the Arabic word as one right-to-left run.
  const std::u16string Text = u"ab \u05E9\u05DC\u05D5\u05DD 12 \u0644\u0648\u0646 cd";
  auto& Service = TFontService::Instance();
  const auto L = Service.Layout(Arial, Text, false);
  // Visual: a b ' ' [Arabic reversed] ' ' 1 2 ' ' [Hebrew reversed] ' ' c d
  const std::vector<int> Expected = {0, 1, 2, 13, 12, 11, 10, 8, 9, 7, 6, 5, 4, 3, 14, 15, 16};
  EXPECT_EQ(VisualStarts(*L), Expected);
  // Liberation Sans draws the Hebrew; the Arabic comes from a fallback face.
  EXPECT_EQ(L->Glyphs[L->Clusters[13].FirstGlyph].Font, 0);
  EXPECT_NE(L->Glyphs[L->Clusters[3].FirstGlyph].Font, 0);
  // The advances add up, in logical order, to the line's width, and the measuring calls agree.
  int Width = 0;
  for (int A : L->Advances) Width += A;
  EXPECT_EQ(Service.TextWidth(Arial, Text), Width);
  std::vector<int> Advances;
  Service.CharAdvances(Arial, Text, Advances);
  EXPECT_EQ(Advances, L->Advances);
}

TEST(LineLayout, ArabicLettersJoinAndLamAlefIsOneCluster) {
  auto& Service = TFontService::Instance();
  // "لون": lam (initial), waw (final), noon (isolated: waw does not join to the left).
  const auto L = Service.Layout(Arial, u"\u0644\u0648\u0646", false);
  ASSERT_EQ(L->Clusters.size(), 3u);
  const TFontRequest& Face = L->Fonts[std::size_t(L->Glyphs[0].Font)];
  const std::uint32_t IsolatedLam = Service.GlyphIndex(Face, 0x0644);
  const TLineLayout::TCluster& Lam = L->Clusters[2];   // rightmost
  EXPECT_EQ(Lam.Start, 0);
  EXPECT_NE(L->Glyphs[std::size_t(Lam.FirstGlyph)].Id, IsolatedLam);
  EXPECT_EQ(L->Glyphs[std::size_t(Lam.FirstGlyph)].Id, Service.GlyphIndex(Face, 0xFEDF));  // initial form
  const auto LamAlef = Service.Layout(Arial, u"\u0644\u0627", false);
  ASSERT_EQ(LamAlef->Clusters.size(), 1u);
  EXPECT_EQ(LamAlef->Clusters[0].Length, 2);
  EXPECT_EQ(LamAlef->Advances[1], 0);
}

TEST(LineLayout, RightToLeftParagraphPutsTrailingNeutralsOnTheLeft) {
  const auto L = TFontService::Instance().Layout(Arial, u"abc.", true);
  EXPECT_EQ(VisualStarts(*L), (std::vector<int>{3, 0, 1, 2}));
}

TEST(LineLayout, CaretHitTestAndRangesFollowTheVisualOrder) {
  // "ab אבג": the Hebrew shows reversed to the right of "ab ".
  const std::u16string Text = u"ab \u05D0\u05D1\u05D2";
  const auto L = TFontService::Instance().Layout(Arial, Text, false);
  const auto& A = L->Advances;
  const std::vector<int> Lefts = L->ClusterLefts(A);
  int Width = 0;
  for (int V : A) Width += V;
  const int HebrewLeft = Lefts[3];   // gimel, the leftmost Hebrew letter
  struct Case { int Index, X; } Carets[] = {
      {0, 0},
      {3, Width},                      // before alef: the right edge of the Hebrew word
      {4, Width - A[3]},               // before bet: left of alef
      {6, HebrewLeft},                 // the end: trailing edge of gimel
  };
  for (const auto& C : Carets) {
    EXPECT_EQ(L->CaretX(C.Index, A), C.X) << C.Index;
    EXPECT_EQ(L->IndexAtX(C.X, A), C.Index) << C.Index;
  }
  // Selecting "b א" covers "b " on the left and alef at the far right.
  const auto Spans = L->RangeSpans(1, 4, A);
  ASSERT_EQ(Spans.size(), 2u);
  EXPECT_EQ(Spans[0], std::make_pair(A[0], HebrewLeft));
  EXPECT_EQ(Spans[1], std::make_pair(Width - A[3], Width));
}

// The plain path must draw what the layout draws for plain text: the same glyphs, the same
// advances, the same pixels (through the glyph cache and through filled outlines). A soft
// hyphen, which shaping would hide, is drawn and measured as its own glyph either way.
TEST(LineLayout, PlainPathDrawsWhatTheLayoutDraws) {
  const std::u16string Text = u"Колер 10-03 Interior W.A.V. сверх\u00ADпрочная №5 — 1 250,00";
  const TFontRequest Fonts[] = {Arial, {u"Tahoma", -11, false, false}, {u"Times New Roman", -13, true, false}};
  auto& Service = TFontService::Instance();
  for (const TFontRequest& F : Fonts) {
    std::vector<int> Plain;
    Service.CharAdvances(F, Text, Plain);
    const auto L = Service.Layout(F, Text, false);
    EXPECT_EQ(L->Advances, Plain) << ToUtf8(F.Name);
    for (const auto& C : L->Clusters) {
      ASSERT_EQ(C.GlyphCount, 1) << ToUtf8(F.Name) << " " << C.Start;
      EXPECT_EQ(L->Glyphs[std::size_t(C.FirstGlyph)].Id, Service.GlyphIndex(F, Text[std::size_t(C.Start)]));
    }
  }
  for (const bool Cached : {true, false}) {
    SetGlyphCacheEnabled(Cached);
    TBitmap Plain(420, 24), Laid(420, 24);
    for (TBitmap* B : {&Plain, &Laid}) {
      std::unique_ptr<TForceLayout> Force;
      if (B == &Laid) Force = std::make_unique<TForceLayout>();
      B->Canvas()->Font()->SetName(u"Arial");
      B->Canvas()->Font()->SetHeight(-16);
      B->Canvas()->TextOut(2, 2, Text);
    }
    for (int Y = 0; Y < 24; ++Y)
      for (int X = 0; X < 420; ++X)
        ASSERT_EQ(Plain.PixelRGB(X, Y), Laid.PixelRGB(X, Y)) << X << "," << Y << " cached " << Cached;
  }
  SetGlyphCacheEnabled(true);
}
