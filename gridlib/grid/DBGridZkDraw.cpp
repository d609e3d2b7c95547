// DBGridZkDraw.cpp - the grid unit's drawing layer: colour arithmetic, the text writers, and
// the grid's in-cell buttons, 3-D frames and themed or gradient cell backgrounds.
#include "gridlib/grid/DBGridZkDraw.h"

#include <algorithm>
#include <cmath>

#include "gridlib/grid/DBGridZk.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/FontService.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Takes the byte that starts Shift bits up: shifts 0, 8 and 16 give red, green and blue in the RGB
// macro's layout, which the loops below reach as I * 8 for I = 0, 1 and 2.
int Channel(TColorRef C, int Shift) { return static_cast<int>((C >> Shift) & 0xFF); }

// Packs the channels back with RGB, so the first argument lands in the low byte that Channel reads
// with shift 0.
TColor FromChannels(int R, int G, int B) { return static_cast<TColor>(RGB(R, G, B)); }

// The process's bitmap for half-transparent buttons; it only grows.
TBitmap& SharedButtonBitmap(int W, int H) {
  static TBitmap B;
  // Both sides only grow, each to the larger of old and asked. For example, 100x20 and then 50x40
  // leave a 100x40 bitmap. Callers share the one static bitmap through a reference, so a later,
  // larger call resizes it under an earlier caller.
  if (B.Width() < W || B.Height() < H) B.SetSize(std::max(B.Width(), W), std::max(B.Height(), H));
  return B;
}

// Maps an edit button's style to the painter's shape: the glyph and up-down styles both get the
// up-down shape, and any style not listed falls to the drop-down.
TDrawButtonControlStyleZk ButtonDrawStyle(TEditButtonStyleZk Style) {
  switch (Style) {
    case ebsEllipsisZk: return bcsEllipsisZk;
    case ebsGlyphZk: case ebsUpDownZk: return bcsUpDownZk;
    case ebsPlusZk: return bcsPlusZk;
    case ebsMinusZk: return bcsMinusZk;
    case ebsAltDropDownZk: return bcsAltDropDownZk;
    case ebsAltUpDownZk: return bcsAltUpDownZk;
    default: return bcsDropDownZk;
  }
}

}  // namespace

// Per channel: halfway toward the glass colour, then 60% of the rest of the way to 225, then, when
// Ungray, pushed away from 122 by a quarter of the gap. For example, a 0 and g 100 give 50, then
// 155, then 155 + 8.25, which rounds to 163. Channels of 255 reach 237 and then 265.75 under
// Ungray, so the clamp holds them at 255.
TColor LightenColor(TColor AColor, TColor GlassColor, bool Ungray) {
  const TColorRef A = ColorToRGB(AColor), G = ColorToRGB(GlassColor);
  int Out[3];
  for (int I = 0; I < 3; ++I) {
    const double a = Channel(A, I * 8), g = Channel(G, I * 8);
    double c = a + (g - a) * 0.5;
    c = c + (225 - c) * 0.6;
    if (Ungray) c = c - (122 - c) * 0.25;
    Out[I] = std::clamp(static_cast<int>(std::nearbyint(c)), 0, 255);
  }
  return FromChannels(Out[0], Out[1], Out[2]);
}

// Moves each channel of C1 toward C2 by Weight/255 of their gap, truncated toward zero. A weight
// of 255 reaches C2 and 0 keeps C1. For example, a 10, b 200 and weight 128 step by 95, to 105.
TColor ApproachColor(TColor C1, TColor C2, double Weight) {
  const TColorRef A = ColorToRGB(C1), B = ColorToRGB(C2);
  int Out[3];
  for (int I = 0; I < 3; ++I) {
    const int a = Channel(A, I * 8), b = Channel(B, I * 8);
    // Multiplied before dividing, so a step that lands on a whole value is not lost to the
    // rounding of (b - a) / 255.
    Out[I] = std::clamp(a + static_cast<int>(std::trunc((b - a) * Weight / 255.0)), 0, 255);
  }
  return FromChannels(Out[0], Out[1], Out[2]);
}

// Each failed try keeps Len - I - 1 characters plus the dots. With "abcdef", the whole text is
// tried first, then "abcd...", then "abc..." and so on; the last pass leaves the dots alone. Empty
// text skips the loop and comes back empty.
String EllipsisText(const String& Text, TCanvas* Canvas, int MaxWidth) {
  String Result = Text;
  const int Len = static_cast<int>(Text.size());
  for (int I = 1; I <= Len; ++I) {
    if (Canvas->TextWidth(Result) <= MaxWidth) break;
    Result = Text.substr(0, static_cast<std::size_t>(std::max(0, Len - I - 1))) + u"...";
  }
  return Result;
}

// Nothing is drawn: DT_CALCRECT only widens R to the text's extent, and DT_NOPREFIX keeps an
// ampersand counted as a character.
int MeasureTextWidth(TCanvas* Canvas, const String& Text) {
  TRect R = Rect(0, 0, 1, 0);
  DrawText(Canvas, Text, R, DT_CALCRECT | DT_NOPREFIX);
  return R.Right - R.Left;
}

// Takes one of two paths: DrawTextEx handles wrapping and margins, and a hand-placed ExtTextOut
// clipped to ARect handles single lines. Each path puts the brush style back before it returns.
void WriteTextToCell(TCanvas* Canvas, const TRect& ARect, bool FillBackground, int DX, int DY,
                     const String& Text, TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                     bool EndEllipsis, int LeftMargin, int RightMargin, bool RightToLeftReading) {
  // Surfaces are true colour: every brush colour is exact, so no palette detour is needed.
  TBrush* Brush = Canvas->Brush();
  const TBrushStyle SavedStyle = Brush->Style();
  if (WordWrap || LeftMargin != 0 || RightMargin != 0) {
    // When filling, the brush paints the whole cell first. Otherwise a clear brush leaves the
    // cell's background under the text.
    if (FillBackground) Canvas->FillRect(ARect);
    else Brush->SetStyle(bsClear);
    unsigned Format = DT_NOPREFIX | DT_EXPANDTABS;
    if (Alignment == taRightJustify) Format |= DT_RIGHT;
    else if (Alignment == taCenter) Format |= DT_CENTER;
    if (WordWrap) Format |= DT_WORDBREAK;
    if (EndEllipsis) Format |= DT_END_ELLIPSIS;
    if (RightToLeftReading) Format |= DT_RTLREADING;
    DRAWTEXTPARAMS Params{};
    Params.cbSize = 20;
    Params.iLeftMargin = LeftMargin;
    Params.iRightMargin = RightMargin;
    TRect Inner = ARect;
    // DX and DY inset all four sides, so the margins are symmetric.
    InflateRect(Inner, -DX, -DY);
    TRect R = Inner;
    // For centre or bottom layout, the text's height is measured on a copy first. For example, an
    // inner height of 40 and a text of 14 move the top down by 13 when centred.
    if (Layout != tlTop) {
      TRect Calc = R;
      DrawTextEx(Canvas, Text, Calc, Format | DT_CALCRECT, &Params);
      const int TextHeight = Calc.Bottom - Calc.Top;
      if (Layout == tlCenter) R.Top += (R.Bottom - R.Top - TextHeight) / 2;
      else R.Top = R.Bottom - TextHeight;
    }
    if (DX > 0) ++R.Bottom;
    // Text taller than the cell makes the top rise above Inner. Only then is the DC saved and
    // clipped, so the overflow does not paint outside the cell.
    const bool Clip = R.Top < Inner.Top;
    TCanvasState Saved{};
    if (Clip) {
      Saved = Canvas->SaveDC();
      Canvas->IntersectClipRect(Inner);
    }
    DrawTextEx(Canvas, Text, R, Format, &Params);
    if (Clip) Canvas->RestoreDC(Saved);
    if (!FillBackground) Brush->SetStyle(SavedStyle);
    return;
  }
  // The ellipsis limit is the cell width less DX; no right margin is reserved.
  const String Shown = EndEllipsis ? EllipsisText(Text, Canvas, ARect.Right - ARect.Left - DX)
                                   : Text;
  const TFontStyles Style = Canvas->Font()->Style();
  // Right or centred text that is bold or italic is measured through DrawText's calculated
  // rectangle rather than TextWidth, and X is placed from that measure.
  const int Width = Alignment != taLeftJustify &&
                            (Style.Contains(fsBold) || Style.Contains(fsItalic))
                        ? MeasureTextWidth(Canvas, Shown)
                        : Canvas->TextWidth(Shown);
  int X = ARect.Left + DX;
  // Right alignment leaves a 3-pixel gap at the right edge and ignores DX. Centring an empty or
  // inverted rect puts X at 0. For example, a cell from 10 to 110 with text 40 wide centres at X =
  // 40.
  if (Alignment == taRightJustify) X = ARect.Right - Width - 3;
  else if (Alignment == taCenter)
    X = ARect.Right <= ARect.Left ? 0 : ARect.Left + (ARect.Right - ARect.Left) / 2 - Width / 2;
  int Y = ARect.Top;
  const int TextHeight = Canvas->TextHeight(Shown);
  // The vertical layout applies only when the text fits the height less DY, and Y subtracts DY
  // because ExtTextOut draws at Y + DY. For example, top 0, bottom 30, text 14 and DY 2 give Y =
  // 6, drawn at 8, which is centred. The bottom layout gives 14, drawn at 16, flush with the
  // bottom.
  if (Layout != tlTop && TextHeight < ARect.Bottom - ARect.Top - DY) {
    if (Layout == tlCenter) Y = (ARect.Top + ARect.Bottom - TextHeight) / 2 - DY;
    else Y = ARect.Bottom - TextHeight - DY;
  }
  if (!FillBackground) Brush->SetStyle(bsClear);
  // TextRect, with the paragraph read right to left when asked.
  unsigned Options = ETO_CLIPPED | (RightToLeftReading ? unsigned(ETO_RTLREADING) : 0u);
  // ETO_OPAQUE fills ARect with the brush behind the text, unless the brush was cleared above or
  // by the caller.
  if (Brush->Style() != bsClear) Options |= ETO_OPAQUE;
  Canvas->ExtTextOut(X, Y + DY, Options, &ARect, Shown);
  Brush->SetStyle(SavedStyle);
}

// Uses the same X rules as the one-line path above, but with no guard for an empty rect when
// centring. TextRect clips to ARect and keeps the canvas brush as it is.
void WriteSimpleCellText(TCanvas* Canvas, const TRect& ARect, int DX, int DY, const String& Text,
                         TAlignment Alignment) {
  const int Width = Canvas->TextWidth(Text);
  int X = ARect.Left + DX;
  if (Alignment == taRightJustify) X = ARect.Right - Width - 3;
  else if (Alignment == taCenter) X = ARect.Left + (ARect.Right - ARect.Left) / 2 - Width / 2;
  Canvas->TextRect(ARect, X, ARect.Top + DY, Text);
}

// The copy is rotated by 900 tenths of a degree, that is 90 degrees counter-clockwise, so it reads
// bottom to top. A font named "Default" (compared without case) takes a fresh TFont's name
// instead. The caller owns the result.
std::unique_ptr<TFont> CreateVerticalFont(TFont* Font) {
  auto Result = std::make_unique<TFont>();
  Result->Assign(Font);
  if (AnsiSameText(Font->Name(), u"Default")) Result->SetName(TFont().Name());
  Result->SetOrientation(900);
  return Result;
}

namespace {

// The slant an italic outline font adds to a text's length; the metric's overhang otherwise.
int TextOverhang(TCanvas* Canvas) {
  // An italic font's slant is its height without internal leading, times the slope's run over its
  // rise. For example, height 16, leading 3, run 1 and rise 5 give 13 / 5 = 2 in integer division.
  // A rise of 0 falls back to the metric's overhang rather than dividing.
  const TTextMetric M = Canvas->TextMetrics();
  if (!Canvas->Font()->Style().Contains(fsItalic)) return M.tmOverhang;
  const TOutlineTextMetric O = TFontService::Instance().OutlineTextMetrics(Canvas->Font()->Request());
  if (O.otmsCharSlopeRise == 0) return M.tmOverhang;
  return (M.tmHeight - M.tmInternalLeading) * O.otmsCharSlopeRun / O.otmsCharSlopeRise;
}

}  // namespace

// Answers the text's length along the column, its width plus the overhang. TRestore's destructor
// puts the saved font back on every return, the CalcOnly one included.
int WriteVerticalText(TCanvas* Canvas, const TRect& ARect, bool FillBackground, int DX, int DY,
                      const String& Text, TAlignment Alignment, TTextLayout Layout,
                      bool CalcOnly) {
  TFont Saved;
  Saved.Assign(Canvas->Font());
  struct TRestore {
    TCanvas* C;
    TFont* F;
    ~TRestore() { C->Font()->Assign(F); }
  } Restore{Canvas, &Saved};
  // The temporary rotated font is freed at the end of the statement, after Assign has copied it.
  Canvas->Font()->Assign(CreateVerticalFont(&Saved).get());
  const int Overhang = TextOverhang(Canvas);
  const int Length = Canvas->TextWidth(Text) + Overhang;
  if (CalcOnly) return Length;
  const int Across = Canvas->TextHeight(Text);
  int X = ARect.Left + DX;
  // Across is the text's height, which lies across the column. Right alignment puts it flush
  // right, and centring includes the overhang.
  if (Alignment == taRightJustify) X = ARect.Right - Across;
  else if (Alignment == taCenter)
    X = ARect.Left + (ARect.Right - ARect.Left) / 2 - (Across + Overhang) / 2;
  // The rotated text runs upward from Y. Bottom layout starts at Bottom - DY, and top layout
  // starts one text length below Top, so the text ends at the top. For example, a rect from 0 to
  // 100 with a length of 40 centres at Y = 70, so the text spans 70 up to 30.
  int Y = ARect.Bottom - DY;
  if (Layout == tlTop) Y = ARect.Top + Length;
  else if (Layout == tlCenter) Y = ARect.Bottom - (ARect.Bottom - ARect.Top) / 2 + Length / 2;
  TBrush* Brush = Canvas->Brush();
  const TBrushStyle SavedStyle = Brush->Style();
  if (FillBackground) Canvas->FillRect(ARect);
  Brush->SetStyle(bsClear);
  Canvas->TextRect(ARect, X, Y, Text);
  Brush->SetStyle(SavedStyle);
  return Length;
}

// An image list takes precedence over the bitmap. The call returns at once when neither has
// anything to draw.
void DrawCellImage(TCustomImageList* Images, TBitmap* Bitmap, TCanvas* Canvas, const TRect& ARect,
                   int ImageIndex, int DX, TAlignment Alignment) {
  if (!Images && (!Bitmap || Bitmap->Empty())) return;
  const int W = Images ? Images->Width() : Bitmap->Width();
  const int H = Images ? Images->Height() : Bitmap->Height();
  int X = ARect.Left + DX;
  // Right alignment adds DX rather than subtracting it. The image is always centred vertically.
  // For example, a 16x16 image centred in a 20x18 cell lands at X = 2 + DX and Y = 1.
  if (Alignment == taRightJustify) X = ARect.Right - W + DX;
  else if (Alignment == taCenter) X = (ARect.Left + ARect.Right - W) / 2 + DX;
  const int Y = (ARect.Top + ARect.Bottom - H) / 2;
  const bool Inside = X >= ARect.Left && Y >= ARect.Top && X + W <= ARect.Right &&
                      Y + H <= ARect.Bottom;
  TCanvasState Saved{};
  // The DC is saved and clipped only when the image would cross the cell's edges.
  if (!Inside) {
    Saved = Canvas->SaveDC();
    Canvas->IntersectClipRect(ARect);
  }
  if (Images) Images->Draw(Canvas, X, Y, ImageIndex);
  else Canvas->Draw(X, Y, Bitmap);
  if (!Inside) Canvas->RestoreDC(Saved);
}

TAlignment TCustomDBGridZk::LayoutAlignment(TColumnZk* Column, TAlignment Alignment) const {
  // On a right-to-left grid, a column that reads left to right swaps left and right, so its text
  // keeps its side on the mirrored canvas. Centred text, and text with no column, pass through
  // unchanged.
  if (UseRightToLeftAlignment() && Column && !Column->UseRightToLeftAlignment() &&
      Alignment != taCenter)
    return Alignment == taLeftJustify ? taRightJustify : taLeftJustify;
  return Alignment;
}

// The canvas of a mirrored grid is mirrored already: the rect and margins go through as they
// are, the alignment as the column keeps it (LayoutAlignment). A one-line text shows tabs and
// line breaks as spaces.
void TCustomDBGridZk::WriteCellText(TColumnZk* Column, TCanvas* ACanvas, TRect ARect,
                                    bool FillBackground, int DX, int DY, const String& Text,
                                    TAlignment Alignment, TTextLayout Layout, bool WordWrap,
                                    bool EndEllipsis, int LeftMargin, int RightMargin) {
  String Shown = Text;
  if (!WordWrap)
    for (Char& Ch : Shown)
      if (Ch == u'\t' || Ch == u'\r' || Ch == u'\n') Ch = u' ';
  Alignment = LayoutAlignment(Column, Alignment);
  // A cell reads right to left where it is mirrored: a number or a date keeps its order.
  const bool Reading = Column ? Column->UseRightToLeftAlignment() : UseRightToLeftAlignment();
  WriteTextToCell(ACanvas, ARect, FillBackground, DX, DY, Shown, Alignment, Layout, WordWrap,
                  EndEllipsis, LeftMargin, RightMargin, Reading);
}

// --- the grid's cell decorations ------------------------------------------------------------------

bool TCustomDBGridZk::FixedCellsThemed() const {
  // True only for a grid that is not flat, with themes active and the dghFixed3D option set.
  return !Flat() && ThemesActive() && FOptionsZk.Contains(dghFixed3D);
}

// The themed look of a cell: our own picture of a tool-bar split button, hot (light) or pressed
// (darker), since the platform has no theme engine of its own.
void TCustomDBGridZk::FillCellBackground(bool Themed, TRect ARect, bool Pressed, bool Selected,
                                         TRect ClipRect, bool Is3D) {
  // The face colour is read from the canvas brush, so the caller sets the brush colour before
  // calling.
  TCanvas* C = Canvas();
  if (Themed && Is3D) {
    const bool Down = Pressed || Selected;
    const bool Clip = !ClipRect.IsEmpty();
    // The whole area is filled plainly first, and a non-empty ClipRect bounds both that fill and
    // the gradient. The gradient is still computed over all of ARect, so a clipped part gets the
    // same shades as the whole cell.
    C->FillRect(Clip ? ClipRect : ARect);
    TCanvasState Saved{};
    if (Clip) {
      Saved = C->SaveDC();
      C->IntersectClipRect(ClipRect);
    }
    const TColor Face = C->Brush()->Color();
    // Hot runs from the highlight colour to the face colour. Pressed or selected runs from the
    // face darkened by 10% to the face darkened by 20%, and its edge line is darker too: 35%
    // against 25%.
    FillGradientRect(C, ARect, Down ? MixColorsPercent(Face, clBlack, 10) : clBtnHighlight,
                     Down ? MixColorsPercent(Face, clBlack, 20) : Face);
    C->Pen()->SetColor(MixColorsPercent(Face, clBlack, Down ? 35 : 25));
    C->MoveTo(ARect.Right - 1, ARect.Top);
    C->LineTo(ARect.Right - 1, ARect.Bottom - 1);
    // LineTo leaves out its end point, so ending at Left - 1 carries the bottom line through the
    // cell's leftmost pixel.
    C->LineTo(ARect.Left - 1, ARect.Bottom - 1);
    if (Clip) C->RestoreDC(Saved);
  } else if (Flat() && ThemesActive() && Is3D) {
    FillGradientRect(C, ARect, clBtnHighlight, C->Brush()->Color());
  } else {
    C->FillRect(ARect);
  }
}

// The frame is lit from the screen's top left in both reading orders: on a mirrored canvas it is
// drawn unmirrored at the mirrored place, the cell's leading side (DrawLeftTop) on the right.
void TCustomDBGridZk::DrawCell3DFrame(TCanvas* ACanvas, TRect ARect, bool Pressed, bool Selected,
                                      bool DrawLeftTop, bool DrawRightBottom) {
  // The frame is sunken for a selected or pressed cell and raised otherwise.
  const unsigned Edge = Selected || Pressed ? BDR_SUNKENINNER : BDR_RAISEDINNER;
  // Only the grid's own canvas is unmirrored; other canvases are drawn as given. The rect flips
  // about the client width: with a width of 300, a cell from 10 to 60 becomes 240 to 290.
  const bool Unmirror = FRightToLeftMapped && ACanvas == Canvas();
  if (Unmirror) {
    const int W = GridClientSize().cx;
    ARect = Rect(W - ARect.Right, ARect.Top, W - ARect.Left, ARect.Bottom);
    SetCanvasMirroring(false);
  }
  const unsigned Lead = Unmirror ? unsigned(BF_TOPRIGHT) : unsigned(BF_TOPLEFT);
  const unsigned Trail = Unmirror ? unsigned(BF_BOTTOMLEFT) : unsigned(BF_BOTTOMRIGHT);
  TRect R = ARect;
  if (!Flat()) {
    // With one side left out, the top and bottom edges are still drawn, so only that side's
    // vertical edge goes missing.
    if (DrawLeftTop && DrawRightBottom) {
      DrawEdge(ACanvas, R, Edge, BF_RECT);
    } else {
      DrawEdge(ACanvas, R, Edge, DrawLeftTop ? Lead : BF_TOP);
      R = ARect;
      DrawEdge(ACanvas, R, Edge, DrawRightBottom ? Trail : BF_BOTTOM);
    }
  } else if (!Unmirror) {
    // The flat frame draws its bottom line, and its right side when asked, in the cell's own
    // colour. Stopping at Right includes the last pixel, because LineTo leaves out its end point.
    ACanvas->Pen()->SetColor(ACanvas->Brush()->Color());
    ACanvas->MoveTo(ARect.Left, ARect.Bottom - 1);
    if (DrawRightBottom) {
      ACanvas->LineTo(ARect.Right - 1, ARect.Bottom - 1);
      ACanvas->LineTo(ARect.Right - 1, ARect.Top - 1);
    } else {
      ACanvas->LineTo(ARect.Right, ARect.Bottom - 1);
    }
    DrawEdge(ACanvas, R, Edge, DrawLeftTop ? Lead : BF_TOP);
  } else {
    // Flat and mirrored: the bottom line, the light edge on the left when the cell's trailing
    // side is drawn, the top, and the leading (right) side in the cell's colour.
    ACanvas->Pen()->SetColor(ACanvas->Brush()->Color());
    ACanvas->MoveTo(ARect.Left, ARect.Bottom - 1);
    ACanvas->LineTo(ARect.Right, ARect.Bottom - 1);
    if (DrawRightBottom) DrawEdge(ACanvas, R, Edge, BF_LEFT);
    R = ARect;
    DrawEdge(ACanvas, R, Edge, BF_TOP);
    if (DrawLeftTop) {
      ACanvas->MoveTo(ARect.Right - 1, ARect.Bottom - 1);
      ACanvas->LineTo(ARect.Right - 1, ARect.Top - 1);
    }
  }
  // Each SetCanvasMirroring(false) above is matched here, before the call returns.
  if (Unmirror) SetCanvasMirroring(true);
}

void TCustomDBGridZk::DrawCellCheckBox(TCanvas* ACanvas, TRect ARect, TColor AColor,
                                       TDrawButtonControlStyleZk Style, bool Pressed, bool AFlat,
                                       bool Hot, bool Enabled, TCheckBoxState State) {
  // Uses the same unmirroring as the 3-D frame. Pressed becomes state 1 and released becomes 0 for
  // the cached painter.
  const bool Unmirror = FRightToLeftMapped && ACanvas == Canvas();
  const TSize Client = GridClientSize();
  if (Unmirror) {
    ARect = Rect(Client.cx - ARect.Right, ARect.Top, Client.cx - ARect.Left, ARect.Bottom);
    SetCanvasMirroring(false);
  }
  PaintEditButtonCached(ACanvas, ARect, AColor, State, Enabled, Hot, AFlat, Pressed ? 1 : 0, Style);
  if (Unmirror) SetCanvasMirroring(true);
}

// Maps the grid's own canvas over its whole client size, in the direction asked.
void TCustomDBGridZk::SetCanvasMirroring(bool RightToLeft) {
  const TSize Client = GridClientSize();
  SetCanvasRightToLeft(Canvas(), RightToLeft, Client.cx, Client.cy);
}

void SetCanvasRightToLeft(TCanvas* Canvas, bool RightToLeft, int Width, int Height) {
  MapRightToLeft(Canvas, {Width, Height}, RightToLeft);
}

void TCustomDBGridZk::DrawCellButton(TColumnZk*, TCanvas* ACanvas, TEditButtonStyleZk Style,
                                     TRect ButtonRect, TRect CellRect, bool Pressed, bool Hot,
                                     bool AFlat, bool Enabled, TColor AColor, TBitmap* Glyph,
                                     int Transparency) {
  TCanvas* Target = ACanvas;
  TBitmap* Buffer = nullptr;
  TRect Visible{};
  IntersectRect(Visible, ButtonRect, CellRect);
  // With Transparency above 0, the button is drawn off screen at the same coordinates, on a shared
  // bitmap at least as big as the grid (each side at least 1). Only the visible part of the real
  // cell is filled with AColor beforehand.
  if (Transparency > 0) {
    // Drawn off screen at the same place, then blended over the cell filled with AColor.
    Buffer = &SharedButtonBitmap(std::max(1, Width()), std::max(1, Height()));
    Target = Buffer->Canvas();
    ACanvas->Brush()->SetColor(AColor);
    ACanvas->FillRect(Visible);
  }
  // Clipping is needed only when the button sticks out of the cell.
  const bool Clip = !(ButtonRect.Left >= CellRect.Left && ButtonRect.Top >= CellRect.Top &&
                      ButtonRect.Right <= CellRect.Right && ButtonRect.Bottom <= CellRect.Bottom);
  TCanvasState Saved{};
  if (Clip) {
    Saved = Target->SaveDC();
    Target->IntersectClipRect(CellRect);
  }
  TRect R = ButtonRect;
  // A flat, unthemed button gets a one-pixel separator at its left, in the face colour when hot
  // and in AColor otherwise. The face then starts one pixel to the right.
  if (AFlat && !ThemesActive()) {
    Target->Pen()->SetColor(Hot ? clBtnFace : AColor);
    Target->MoveTo(R.Left, R.Top);
    Target->LineTo(R.Left, R.Bottom);
    ++R.Left;
  }
  // The face itself is drawn unmirrored at its mirrored place, lit from the top left as the
  // off-screen (transparent) buttons are; the separator above stays between button and text.
  const bool Unmirror = FRightToLeftMapped && Target == Canvas();
  if (Unmirror) {
    const int W = GridClientSize().cx;
    R = Rect(W - R.Right, R.Top, W - R.Left, R.Bottom);
    SetCanvasMirroring(false);
  }
  if (Style == ebsGlyphZk) {
    if (!AFlat || ThemesActive()) {
      Target->Brush()->SetColor(clBtnFace);
      // BF_ADJUST shrinks R to the inside of the raised edge, so the glyph is centred within the
      // face.
      DrawEdge(Target, R, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    } else {
      Target->Brush()->SetColor(AColor);
      Target->FrameRect(R);
      InflateRect(R, -1, -1);
      Target->Brush()->SetColor(clBtnFace);
      Target->FillRect(R);
    }
    if (Glyph && !Glyph->Empty()) {
      // The glyph is marked transparent so its background colour lets the face show through.
      Glyph->SetTransparent(true);
      Target->Draw(R.Left + (R.Right - R.Left - Glyph->Width()) / 2,
                   R.Top + (R.Bottom - R.Top - Glyph->Height()) / 2, Glyph);
    }
  } else {
    PaintEditButtonCached(Target, R, AColor, cbUnchecked, Enabled, Hot, AFlat, Pressed ? 1 : 0,
                          ButtonDrawStyle(Style));
  }
  if (Unmirror) SetCanvasMirroring(true);
  // Mirroring is switched back on before RestoreDC, which also drops the clip.
  if (Clip) Target->RestoreDC(Saved);
  // Only the visible part is blended. The alpha is (100 - Transparency) * 2.55, truncated: 50
  // gives 127, and 100 gives 0, which leaves only AColor.
  if (Buffer && !Visible.IsEmpty())
    AlphaBlend(ACanvas, Visible, *Buffer, Visible,
               static_cast<int>(std::trunc((100 - Transparency) * 2.55)));
}

bool TCustomDBGridZk::HighlightDataCellColor(int DataCol, int DataRow, const String& Value,
                                             TGridDrawState AState, TColor& AColor,
                                             TFont* AFont) {
  // When a style object is set, it alone decides the colours. A false answer leaves AColor and
  // AFont untouched.
  if (FStyle)
    return FStyle->GetDataCellHighlight(this, FIndicatorOffset + DataCol, FTitleOffset + DataRow,
                                        DataCol, DataRow, Value, AState, false, AColor, AFont);
  // Without a style: the system's selection colours, a grey current cell when the grid is not
  // focused.
  const bool CurrentRow = FTitleOffset + DataRow == Row();
  const bool RowSelect = FOptions.Contains(dgRowSelect);
  // Multi-selection is checked against the bookmark of the dataset's current record, so the
  // dataset is expected to stand on the row being drawn.
  bool Selected = FDataLink->Active() && FSelection->SelectionType() != gstNon &&
                  FSelection->DataCellSelected(DataCol, DataSet()->GetBookmark());
  bool FocusHighlight = false;
  if (!Selected) {
    FocusHighlight = Focused() && FOptionsZk.Contains(dghHighlightFocus);
    // With row highlighting, the other cells of the current row count as selected when no
    // multi-selection exists, even without focus.
    if (FOptionsZk.Contains(dghRowHighlight) && CurrentRow && DataCol != SelectedIndex() &&
        FSelection->SelectionType() == gstNon) {
      FocusHighlight = true;
      AState = AState + TGridDrawState{gdSelected};
    }
    // A cell needs three things to show selected. It must be drawn selected or be in the current
    // row under row select. Always-show-selection or the focus highlight must hold. And during an
    // update lock it shows only under row select.
    Selected = (AState.Contains(gdSelected) || (CurrentRow && RowSelect)) &&
               (FOptions.Contains(dgAlwaysShowSelection) || FocusHighlight) &&
               (FUpdateLock == 0 || RowSelect);
  }
  if (!Selected) return false;
  const bool EditorFocused = InplaceEditor() && InplaceEditor()->Focused();
  // A focused grid or editor gets the system highlight colours. Without focus, the current cell or
  // row gets the shadow colour, and any other selected cell gets the face colour with its font
  // unchanged.
  if (Focused() || EditorFocused) {
    AColor = clHighlight;
    AFont->SetColor(clHighlightText);
  } else if (CurrentRow && (DataCol == SelectedIndex() || RowSelect) &&
             (FocusHighlight || FOptions.Contains(dgAlwaysShowSelection))) {
    AColor = clBtnShadow;
    AFont->SetColor(clHighlightText);
  } else {
    AColor = clBtnFace;
  }
  return true;
}
