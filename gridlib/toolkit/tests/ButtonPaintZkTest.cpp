// ButtonPaintZkTest.cpp - button faces and check boxes checked on a bitmap at a few pixels,
// the face cache, the flat sizes, the check box rect, tree-outline cells and gradients.
#include <gtest/gtest.h>

#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"

namespace {

constexpr TColor Border = 0x00FF00;   // pure green, a colour no face uses

// Themes are off so the classic edges are painted. The face cache is emptied before and after each
// test, so no test sees another's entries. The 40 x 40 bitmap starts white, so any pixel left
// unpainted reads white.
class ButtonPaintTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetThemesActive(false);
    ResetEditButtonBitmapCache();
    Bmp = std::make_unique<TBitmap>(40, 40);
    Bmp->Canvas()->Brush()->SetColor(clWhite);
    Bmp->Canvas()->FillRect(Rect(0, 0, 40, 40));
  }
  void TearDown() override { ResetEditButtonBitmapCache(); }
  // Pixels come back as RGB, so every expected system colour is passed through ColorToRGB before
  // the comparison.
  TColorRef At(int X, int Y) const { return Bmp->PixelRGB(X, Y); }
  std::unique_ptr<TBitmap> Bmp;
};

// For a 17 x 20 raised face, the outer top row is cl3DLight and the inner row is the highlight.
// The rightmost column x = 16 is the dark shadow, and column 17 is left white.
TEST_F(ButtonPaintTest, RaisedFaceHasHighlightTopLeftAndDarkBottomRight) {
  PaintEditButtonCached(Bmp->Canvas(), Rect(0, 0, 17, 20), Border, cbUnchecked, true, false,
                        false, 0, bcsEllipsisZk);
  EXPECT_EQ(At(8, 0), ColorToRGB(cl3DLight));
  EXPECT_EQ(At(8, 1), ColorToRGB(clBtnHighlight));
  EXPECT_EQ(At(16, 10), ColorToRGB(cl3DDkShadow));
  EXPECT_EQ(At(4, 4), ColorToRGB(clBtnFace));
  // The middle ellipsis dot (2 x 2, area 13 x 16 from (2, 2)).
  EXPECT_EQ(At(2 + 6, 2 + 7), ColorToRGB(clBtnText));
  EXPECT_EQ(At(17, 10), ColorToRGB(clWhite));   // nothing outside
}

// A flat face that is not hot is framed in the Border colour; (14, 19) is the last pixel of its 15
// x 20 rect. The hot face painted at x 20..34 has no such frame.
TEST_F(ButtonPaintTest, FlatNotHotFaceIsFramedInTheBorderColourAndHotIsNot) {
  PaintEditButtonCached(Bmp->Canvas(), Rect(0, 0, 15, 20), Border, cbUnchecked, true, false,
                        true, 0, bcsDropDownZk);
  EXPECT_EQ(At(0, 0), ColorToRGB(Border));
  EXPECT_EQ(At(14, 19), ColorToRGB(Border));
  EXPECT_NE(At(1, 10), ColorToRGB(Border));

  PaintEditButtonCached(Bmp->Canvas(), Rect(20, 0, 35, 20), Border, cbUnchecked, true, true,
                        true, 0, bcsDropDownZk);
  EXPECT_NE(At(20, 0), ColorToRGB(Border));
  EXPECT_EQ(At(20, 0), ColorToRGB(clBtnHighlight));   // raised inner edge of the hot face
}

TEST_F(ButtonPaintTest, UpDownOddHeightFillsTheMiddleRowAndPressesTheLowerHalf) {
  PaintEditButtonCached(Bmp->Canvas(), Rect(0, 0, 16, 21), Border, cbUnchecked, true, false,
                        false, 2, bcsUpDownZk);
  // With height 21 the two halves take 10 rows each. Row 10, left over between them, is filled in
  // the Border colour across its width.
  for (int X : {0, 8, 15}) EXPECT_EQ(At(X, 10), ColorToRGB(Border)) << X;
  EXPECT_EQ(At(0, 0), ColorToRGB(clBtnFace));        // upper half raised: light outer edge
  EXPECT_NE(At(0, 11), ColorToRGB(At(0, 0)));        // lower half pressed: another edge
  EXPECT_EQ(At(15, 9), ColorToRGB(cl3DDkShadow));
}

// An unchecked box shows clWindow inside and a checked one shows the check mark in clWindowText. A
// flat box is framed in Border when not hot and is sunken when hot: shadow at its top-left and
// highlight at its bottom-right (32, 32).
TEST_F(ButtonPaintTest, CheckBoxStatesAndFlatFrames) {
  PaintEditButtonCached(Bmp->Canvas(), Rect(0, 0, 13, 13), Border, cbUnchecked, true, false,
                        false, 0, bcsCheckboxZk);
  PaintEditButtonCached(Bmp->Canvas(), Rect(20, 0, 33, 13), Border, cbChecked, true, false,
                        false, 0, bcsCheckboxZk);
  EXPECT_EQ(At(6, 6), ColorToRGB(clWindow));
  EXPECT_EQ(At(26, 6), ColorToRGB(clWindowText)) << "the check mark";

  PaintEditButtonCached(Bmp->Canvas(), Rect(0, 20, 13, 33), Border, cbUnchecked, true, false,
                        true, 0, bcsCheckboxZk);
  EXPECT_EQ(At(0, 20), ColorToRGB(Border));
  PaintEditButtonCached(Bmp->Canvas(), Rect(20, 20, 33, 33), Border, cbUnchecked, true, true,
                        true, 0, bcsCheckboxZk);
  EXPECT_EQ(At(20, 20), ColorToRGB(clBtnShadow)) << "sunken outer edge when hot";
  EXPECT_EQ(At(32, 32), ColorToRGB(clBtnHighlight));
}

// Painting the same arguments twice keeps one cache entry. A rect of zero width and negative
// height is a new key and adds a second entry, but it draws nothing, so (0, 0) keeps the first
// face's edge. Resetting empties the cache.
TEST_F(ButtonPaintTest, TheCacheHoldsOneEntryPerKey) {
  for (int I = 0; I < 2; ++I)
    PaintEditButtonCached(Bmp->Canvas(), Rect(0, 0, 17, 20), Border, cbUnchecked, true, false,
                          false, 0, bcsPlusZk);
  EXPECT_EQ(ButtonBitmapCacheCount(), 1);
  PaintEditButtonCached(Bmp->Canvas(), Rect(0, 0, 0, -5), Border, cbUnchecked, true, false,
                        false, 0, bcsPlusZk);
  EXPECT_EQ(ButtonBitmapCacheCount(), 2);
  EXPECT_EQ(At(0, 0), ColorToRGB(cl3DLight));   // the empty face drew nothing
  ResetEditButtonBitmapCache();
  EXPECT_EQ(ButtonBitmapCacheCount(), 0);
}

TEST(ButtonSizes, FlatWidthAndHeight) {
  SetThemesActive(true);
  // A text height of 16 gives a width of 12 with themes and 11 without. Height 40 would give more,
  // but the width stops at 17.
  EXPECT_EQ(FlatEditButtonWidthForTextHeight(16), 12);
  EXPECT_EQ(FlatEditButtonWidthForTextHeight(40), 17) << "capped at the scroll bar width";
  SetThemesActive(false);
  EXPECT_EQ(FlatEditButtonWidthForTextHeight(16), 11);
  // With true, width 11 gives height 16 and width 12 gives 18. With false, the height equals the
  // width.
  EXPECT_EQ(ButtonHeightForWidth(11, true), 16);
  EXPECT_EQ(ButtonHeightForWidth(11, false), 11);
  EXPECT_EQ(ButtonHeightForWidth(12, true), 18);
}

TEST(ButtonSizes, CheckBoxRectAlignments) {
  // A 13 x 13 box is placed in a 40 x 40 rect. The horizontal and vertical codes differ: H = 1 and
  // V = 2 both put the box at the far edge (37..50), while H = 2 and V = 1 centre it. In the
  // centred case the 27 spare pixels are split 14 before, so the box starts at 24.
  const TRect R = Rect(10, 10, 50, 50);
  struct Row {
    int H, V;
    TRect Expected;
  } Rows[] = {
      {0, 0, Rect(10, 10, 23, 23)},
      {1, 2, Rect(37, 37, 50, 50)},
      {2, 1, Rect(24, 24, 37, 37)},
  };
  for (const Row& Rw : Rows) {
    const TRect Got = CalcCheckBoxRect(R, Rw.H, Rw.V);
    EXPECT_EQ(Got, Rw.Expected) << Rw.H << "," << Rw.V;
  }
  // A rect smaller than the box, here 8 x 8, is returned whole.
  EXPECT_EQ(CalcCheckBoxRect(Rect(0, 0, 8, 8), 2, 1), Rect(0, 0, 8, 8));
}

TEST(Gradients, MixAndFill) {
  // Half of black and white gives 0x80 in each channel, and 0 percent gives the first colour
  // unchanged.
  EXPECT_EQ(MixColorsPercent(0x000000, 0xFFFFFF, 50), TColor(0x808080));
  EXPECT_EQ(MixColorsPercent(0x0000FF, 0x00FF00, 0), TColor(0x0000FF));
  TBitmap B(4, 4);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect(Rect(0, 0, 4, 4));
  FillVerticalGradient(B.Canvas(), Rect(0, 0, 4, 1), clBlack, clBlack);
  // One row leaves the bitmap white. Over three rows from 0 to 0xC8 (200), the ends are exact and
  // the middle row gets 0x64 (100).
  EXPECT_EQ(B.PixelRGB(1, 0), TColorRef(0xFFFFFF)) << "one row draws nothing";
  FillVerticalGradient(B.Canvas(), Rect(0, 0, 4, 3), 0x000000, 0x0000C8);
  EXPECT_EQ(B.PixelRGB(1, 0), TColorRef(0x000000));
  EXPECT_EQ(B.PixelRGB(1, 1), TColorRef(0x000064));
  EXPECT_EQ(B.PixelRGB(1, 2), TColorRef(0x0000C8));
}

// Under a clip, a gradient draws inside it what it draws unclipped, nothing outside, and leaves
// the pen (a line one pixel wide) or the brush as the whole gradient leaves them.
TEST(Gradients, AClippedFillDrawsWhatTheWholeOneDrawsThere) {
  // Width 1 covers the pen-line case and width 4 the brush-fill case. Only rows 4..6 are inside
  // the clip.
  for (const int Width : {1, 4}) {
    TBitmap Whole(6, 12), Part(6, 12);
    for (TBitmap* B : {&Whole, &Part}) {
      B->Canvas()->Brush()->SetColor(clWhite);
      B->Canvas()->FillRect(Rect(0, 0, 6, 12));
    }
    const TRect R = Rect(1, 1, 1 + Width, 11);
    FillVerticalGradient(Whole.Canvas(), R, 0x000000, 0x00C8C8);
    Part.Canvas()->IntersectClipRect(Rect(0, 4, 6, 7));
    FillVerticalGradient(Part.Canvas(), R, 0x000000, 0x00C8C8);
    for (int Y = 0; Y < 12; ++Y)
      for (int X = 0; X < 6; ++X) {
        const TColorRef Want = Y >= 4 && Y < 7 ? Whole.PixelRGB(X, Y) : TColorRef(0xFFFFFF);
        EXPECT_EQ(Part.PixelRGB(X, Y), Want) << "width " << Width << " at " << X << "," << Y;
      }
    if (Width == 1) EXPECT_EQ(Part.Canvas()->Pen()->Color(), Whole.Canvas()->Pen()->Color());
    else EXPECT_EQ(Part.Canvas()->Brush()->Color(), Whole.Canvas()->Brush()->Color());
    // The new clip is intersected with the rows 4..6 clip, leaving x 4..5 only. A gradient at x =
    // 1 must then leave (1, 5) untouched.
    Part.Canvas()->IntersectClipRect(Rect(4, 0, 6, 12));  // beside the gradient: nothing drawn
    FillVerticalGradient(Part.Canvas(), R, 0x0000FF, 0x0000FF);
    EXPECT_NE(Part.PixelRGB(1, 5), TColorRef(0x0000FF));
  }
}

// Kind 4 draws the closed box with its plus sign; kind 11 draws only the vertical line. In the
// first bitmap the dots fall on even x + y, so (10, 0) is drawn and (10, 1) stays white. With the
// last argument true, (10, 1) is drawn as well.
TEST(TreeOutline, ClosedBoxWithPlusAndDottedLines) {
  SetThemesActive(false);
  TBitmap B(20, 20);
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect(Rect(0, 0, 20, 20));
  PaintTreeLineElement(B.Canvas(), Rect(0, 0, 20, 20), 4, false, 1.0, 1.0, false);
  // Box (6, 6)-(15, 15) outlined, minus and plus through the centre (10, 10).
  EXPECT_EQ(B.PixelRGB(6, 6), ColorToRGB(clBtnShadow));
  EXPECT_EQ(B.PixelRGB(10, 10), ColorToRGB(clWindowText));
  EXPECT_EQ(B.PixelRGB(10, 8), ColorToRGB(clWindowText));
  EXPECT_EQ(B.PixelRGB(7, 7), ColorToRGB(clWindow));
  // Dotted: the line above the box has dots on even x + y only.
  EXPECT_EQ(B.PixelRGB(10, 0), ColorToRGB(clBtnShadow));
  EXPECT_EQ(B.PixelRGB(10, 1), TColorRef(0xFFFFFF));
  // Kind 11: only the vertical line.
  TBitmap C(20, 20);
  C.Canvas()->Brush()->SetColor(clWhite);
  C.Canvas()->FillRect(Rect(0, 0, 20, 20));
  PaintTreeLineElement(C.Canvas(), Rect(0, 0, 20, 20), 11, false, 1.0, 1.0, true);
  EXPECT_EQ(C.PixelRGB(10, 1), ColorToRGB(clBtnShadow));
  EXPECT_EQ(C.PixelRGB(15, 10), TColorRef(0xFFFFFF));
}

}  // namespace
