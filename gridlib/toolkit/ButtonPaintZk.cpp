// ButtonPaintZk.cpp - button faces, check boxes and their cache; sizes; tree-outline cells;
// gradients. The themed look is drawn by us in the same geometry as the classic one, with
// flat frames and shaded symbols in place of bevels.
#include "gridlib/toolkit/ButtonPaintZk.h"

#include <algorithm>
#include <memory>

#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/Math.h"

// Zero until InitButtonPaint stores FlatEditButtonDefaultWidth() in it.
int DefaultFlatButtonWidth = 0;

namespace {

// A symbol as horizontal runs: each pair is a line from the first point up to (not including)
// the second.
using TSegments = std::vector<TPoint>;

// One painted face and the key it was painted for. The unique_ptr keeps each TBitmap at a fixed
// address while the vector grows, so pointers handed out by GetButtonBitmap stay valid until the
// cache is cleared.
struct TCacheEntry {
  TButtonBitmapInfoZk Info;
  std::unique_ptr<TBitmap> Bitmap;
};

// A function-local static, built on first use. It is searched linearly and is only emptied by
// ResetEditButtonBitmapCache.
std::vector<TCacheEntry>& Cache() {
  static std::vector<TCacheEntry> Entries;
  return Entries;
}

// Shrinks R by D on every side; for example (0,0,16,16) inset by 2 gives (2,2,14,14).
TRect Inset(TRect R, int D) {
  InflateRect(R, -D, -D);
  return R;
}

void FrameWith(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->FrameRect(R);
}

void FillWith(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

void AddRun(TSegments& S, int X1, int X2, int Y) {
  S.push_back({X1, Y});
  S.push_back({X2, Y});
}

// H runs of W pixels each, one per row, fill a W by H rectangle whose top-left is (X,Y).
void AddBlock(TSegments& S, int X, int Y, int W, int H) {
  for (int Row = 0; Row < H; ++Row) AddRun(S, X, X + W, Y + Row);
}

void DrawSegments(TCanvas* Canvas, TPoint Origin, const TSegments& S, TColor Color) {
  Canvas->Pen()->SetColor(Color);
  Canvas->Pen()->SetWidth(1);
  // Points are taken in pairs; a trailing odd point is never drawn.
  for (std::size_t I = 0; I + 1 < S.size(); I += 2)
    Canvas->Polyline({{Origin.X + S[I].X, Origin.Y + S[I].Y},
                      {Origin.X + S[I + 1].X, Origin.Y + S[I + 1].Y}});
}

// The symbol in its colours: classic one colour (disabled: embossed), themed shaded rows.
void DrawSymbol(TCanvas* Canvas, TPoint Origin, const TSegments& S, bool Enabled) {
  // Themed symbols are shaded run by run: DrawGradientSegments gives the first run the first
  // colour and the last run the second, so run order matters.
  if (ThemesActive()) {
    if (Enabled)
      DrawGradientSegments(Canvas, Origin, S, MixColorsPercent(cl3DDkShadow, clBlack, 30),
                           cl3DDkShadow);
    else
      DrawGradientSegments(Canvas, Origin, S, clGrayText, MixColorsPercent(clGrayText, clWhite, 30));
    return;
  }
  if (Enabled) {
    DrawSegments(Canvas, Origin, S, clBtnText);
  } else {
    // The highlight copy, one pixel down and right, is drawn first and the shadow copy over it, so
    // only its lower-right edge stays visible.
    DrawSegments(Canvas, {Origin.X + 1, Origin.Y + 1}, S, clBtnHighlight);
    DrawSegments(Canvas, Origin, S, clBtnShadow);
  }
}

TSegments EllipsisSymbol(int W, int H) {
  // D is the dot size and G the gap between dots. With W=H=16: D=2, G=2, X=Y=7, and three 2x2 dots
  // start at X=3, 7 and 11; with W=7: D=1, G=1, dots at 1, 3 and 5.
  const int D = W > 7 ? 2 : 1, G = W < 12 ? 1 : 2;
  const int X = W / 2 - D / 2, Y = H / 2 - D / 2;
  TSegments S;
  for (int Dx : {-(G + D), 0, G + D}) AddBlock(S, X + Dx, Y, D, D);
  return S;
}

TSegments PlusMinusSymbol(int W, int H, bool Plus, bool Flat) {
  const int M = std::min(W, H);
  // L is the bar length and T its thickness. With W=H=14 and Plus: L=8, T=2, both parity checks
  // leave L alone, the bar spans X 3..10 on rows 6-7, and the upright, with Off=3, spans rows
  // 3..10 at X 6-7.
  int L = std::max(M * 4 / 7, 1);
  const int T = std::max(L / 3, 1);
  if (Flat) --L;
  // Giving L the parity of M lets (M-L)/2 split the space evenly on both sides.
  if ((L & 1) != (M & 1)) ++L;
  // The upright only centres on the bar when L and T share a parity. Small symbols grow by one,
  // larger ones shrink; for example, M=10 gives L=5, T=1, then L=6 by M's parity, then L=7.
  if (Plus && (L & 1) != (T & 1)) L += M < 12 ? 1 : -1;
  const int X = (W - L) / 2, Y = (H - T) / 2;
  TSegments S;
  AddBlock(S, X, Y, L, T);
  if (Plus) {
    const int Off = L / 2 - T / 2;
    AddBlock(S, X + Off, Y - Off, T, L);
  }
  return S;
}

// Arrow width in pixels, chosen by the face's smaller side; for example, 17 gives 7. Below 12,
// themed arrows stay at 5 and classic ones drop to 3.
int ArrowWidth(int M) {
  if (M >= 19) return 9;
  if (M >= 16) return 7;
  if (M >= 12) return 5;
  return ThemesActive() ? 5 : 3;
}

// Rows from the base to the tip, relative to the arrow's top-left.
TSegments ArrowSymbol(int A, bool Down) {
  // Both directions list runs from the wide base to the one-pixel tip, so a themed gradient shades
  // base to tip either way. For example, A=5 pointing down gives rows 0..2 with runs of 5, 3 and 1
  // pixels.
  const int Rows = A / 2 + 1;
  TSegments S;
  for (int I = 0; I < Rows; ++I) {
    if (Down)
      AddRun(S, I, A - I, I);
    else
      AddRun(S, A / 2 - (Rows - 1 - I), A / 2 + (Rows - 1 - I) + 1, Rows - 1 - I);
  }
  return S;
}

void DrawArrow(TCanvas* Canvas, const TRect& Face, bool Down, bool Enabled, bool Pressed) {
  const int A = ArrowWidth(std::min(Face.Width(), Face.Height()));
  const int Rows = A / 2 + 1;
  // Centres the A by Rows box in Face; a pressed face moves it one pixel down and right.
  TPoint Origin{(Face.Left + Face.Right - A) / 2, (Face.Top + Face.Bottom - Rows) / 2};
  if (Pressed) Origin = {Origin.X + 1, Origin.Y + 1};
  const TSegments S = ArrowSymbol(A, Down);
  // Classic arrows are drawn flat in one colour rather than embossed like the other classic
  // symbols.
  if (ThemesActive())
    DrawSymbol(Canvas, Origin, S, Enabled);
  else
    DrawSegments(Canvas, Origin, S, Enabled ? clWindowText : clGrayText);
}

// The push-button face of the drawn styles; returns the symbol area.
TRect DrawnFaceBackground(TCanvas* Canvas, TRect R, bool Pressed, bool Active, bool Flat,
                          bool Enabled) {
  if (ThemesActive()) {
    // Pressed faces darken 40% toward the shadow colour and hot faces lighten halfway toward
    // white. The gradient runs from a colour 40% lighter at the top to Face at the bottom.
    const TColor Face = !Enabled ? clBtnFace
                        : Pressed ? MixColorsPercent(clBtnFace, clBtnShadow, 40)
                        : Active  ? MixColorsPercent(clBtnFace, clWhite, 50)
                                  : clBtnFace;
    FillVerticalGradient(Canvas, R, MixColorsPercent(Face, clWhite, 40), Face);
    // Flat themed buttons show a frame only while hot or pressed.
    if (!Flat || Active || Pressed)
      FrameWith(Canvas, R, Enabled ? clBtnShadow : MixColorsPercent(clBtnShadow, clWhite, 40));
    return Inset(R, 2);
  }
  // Classic flat faces are only filled; their bevel is drawn afterwards by PaintButtonFace or the
  // cached painter.
  if (Flat) {
    FillWith(Canvas, R, clBtnFace);
    return Inset(R, 1);
  }
  // DrawEdge gets a copy, so whatever it does with its rectangle leaves R intact for the returned
  // area.
  TRect E = R;
  DrawEdge(Canvas, E, Pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  return Inset(R, 2);
}

void DrawnFace(TCanvas* Canvas, TDrawButtonControlStyleZk Style, const TRect& R, bool DownDirect,
               bool Pressed, bool Active, bool Flat, bool Enabled) {
  const TRect Area = DrawnFaceBackground(Canvas, R, Pressed, Active, Flat, Enabled);
  const int Shift = Pressed ? 1 : 0;
  // Pressed symbols move one pixel down and right, as a classic sunken face does.
  const TPoint Origin{Area.Left + Shift, Area.Top + Shift};
  switch (Style) {
    case bcsEllipsisZk:
      DrawSymbol(Canvas, Origin, EllipsisSymbol(Area.Width(), Area.Height()), Enabled);
      break;
    case bcsPlusZk:
    case bcsMinusZk:
      DrawSymbol(Canvas, Origin,
                 PlusMinusSymbol(Area.Width(), Area.Height(), Style == bcsPlusZk, Flat), Enabled);
      break;
    case bcsAltDropDownZk:
      // Arrows are placed on the whole face R rather than on Area; DrawArrow applies the pressed
      // shift itself.
      DrawArrow(Canvas, R, true, Enabled, Pressed);
      break;
    case bcsAltUpDownZk: {
      // R is a single half; the up and down halves are painted as separate faces told apart by
      // DownDirect.
      TRect Half = R;
      // With themes each half's arrow reaches one pixel into the other half.
      if (ThemesActive()) {
        if (DownDirect) --Half.Top; else ++Half.Bottom;
      }
      DrawArrow(Canvas, Half, DownDirect, Enabled, Pressed);
      break;
    }
    default:
      break;
  }
}

unsigned ScrollState(bool Pressed, bool Flat, bool Enabled) {
  return (Pressed ? DFCS_PUSHED : 0u) | (Flat ? DFCS_FLAT : 0u) | (Enabled ? 0u : DFCS_INACTIVE);
}

}  // namespace

// --- faces ---------------------------------------------------------------------------------------

void PaintCheckBox(TCanvas* Canvas, TRect Rect, TCheckBoxState CheckState, bool Active,
                   bool Pressed, bool Flat, bool Enabled) {
  // Squares the box on the smaller side and centres it; for example, a 20x14 rectangle gives a
  // 14x14 square 3 pixels in from the left.
  const int Side = std::min(Rect.Width(), Rect.Height());
  TRect Sq = Bounds(Rect.Left + (Rect.Width() - Side) / 2, Rect.Top + (Rect.Height() - Side) / 2,
                    Side, Side);
  unsigned State = DFCS_BUTTONCHECK;
  if (CheckState == cbChecked) State |= DFCS_CHECKED;
  // Grayed is drawn as a checked three-state box.
  if (CheckState == cbGrayed) State |= DFCS_CHECKED | DFCS_BUTTON3STATE;
  if (!Enabled) State |= DFCS_INACTIVE;
  if (Pressed) State |= DFCS_PUSHED;
  const bool Themes = ThemesActive();
  if (Themes) State |= DFCS_FLAT;
  if (Themes && Active && Enabled && !Pressed) State |= DFCS_HOT;
  TCanvasState Saved = 0;
  // Flat boxes are clipped inside the square so the control's outer ring is cut off. Classic ones
  // are also drawn one pixel larger, and the frame below then fills the unclipped ring in one
  // colour.
  if (Flat) {
    Saved = Canvas->SaveDC();
    Canvas->IntersectClipRect(Inset(Sq, Themes ? 2 : 1));
    if (!Themes) InflateRect(Sq, 1, 1);
  }
  TRect Box = Sq;
  DrawFrameControl(Canvas, Box, DFC_BUTTON, State);
  if (Flat) {
    Canvas->RestoreDC(Saved);
    InflateRect(Sq, -1, -1);
    FrameWith(Canvas, Sq, Themes ? clBtnShadow : (Active ? clBtnFace : clBtnShadow));
  }
}

void PaintButtonFace(TCanvas* Canvas, TDrawButtonControlStyleZk Style, TRect Rect,
                     bool DownDirect, bool Pressed, bool Active, bool Flat, bool Enabled) {
  const bool Themes = ThemesActive();
  // Classic flat hot faces are clipped one pixel in, and a thin edge is drawn on that ring after
  // the clip is lifted.
  const bool Narrowed = Flat && Active && !Themes;
  TCanvasState Saved = 0;
  if (Narrowed) {
    Saved = Canvas->SaveDC();
    Canvas->IntersectClipRect(Inset(Rect, 1));
  }
  // Classic flat faces are painted 1 (hot) or 2 pixels larger on each side, so their bevel falls
  // outside Rect; a 16x16 Rect becomes 20x20 when not hot.
  const int Grow = Flat && !Themes ? (Active ? 1 : 2) : 0;
  InflateRect(Rect, Grow, Grow);
  if (Style == bcsDropDownZk || Style == bcsUpDownZk) {
    unsigned State = ScrollState(Pressed, Flat || Themes, Enabled);
    if (Themes && Active && Enabled && !Pressed) State |= DFCS_HOT;
    State |= Style == bcsDropDownZk ? DFCS_SCROLLCOMBOBOX
                                    : (DownDirect ? DFCS_SCROLLDOWN : DFCS_SCROLLUP);
    TRect R = Rect;
    DrawFrameControl(Canvas, R, DFC_SCROLL, State);
  } else {
    DrawnFace(Canvas, Style, Rect, DownDirect, Pressed, Active, Flat, Enabled);
  }
  // Rect is restored before the edge so the edge lies on the caller's own outer ring.
  InflateRect(Rect, -Grow, -Grow);
  if (Narrowed) {
    Canvas->RestoreDC(Saved);
    TRect R = Rect;
    DrawEdge(Canvas, R, Pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  }
}

// --- cache ---------------------------------------------------------------------------------------

const TBitmap* GetButtonBitmap(TButtonBitmapInfoZk Info) {
  // Negative sizes clamp to 0, so all empty requests share one unpainted entry. The returned
  // bitmap belongs to the cache and must not be used after ResetEditButtonBitmapCache.
  Info.Size.X = std::max(Info.Size.X, 0);
  Info.Size.Y = std::max(Info.Size.Y, 0);
  for (const TCacheEntry& E : Cache())
    if (E.Info == Info) return E.Bitmap.get();
  auto Bitmap = std::make_unique<TBitmap>(Info.Size.X, Info.Size.Y);
  if (Info.Size.X > 0 && Info.Size.Y > 0) {
    const TRect R = Rect(0, 0, Info.Size.X, Info.Size.Y);
    if (Info.BitmapType == bcsCheckboxZk)
      PaintCheckBox(Bitmap->Canvas(), R, Info.CheckState, Info.Active, Info.Pressed, Info.Flat,
                    Info.Enabled);
    else
      PaintButtonFace(Bitmap->Canvas(), Info.BitmapType, R, Info.DownDirect, Info.Pressed,
                      Info.Active, Info.Flat, Info.Enabled);
  }
  Cache().push_back({Info, std::move(Bitmap)});
  return Cache().back().Bitmap.get();
}

int ButtonBitmapCacheCount() { return static_cast<int>(Cache().size()); }
// Destroys every cached bitmap, so no pointer from GetButtonBitmap may outlive this call.
void ResetEditButtonBitmapCache() { Cache().clear(); }

namespace {

void BlitFace(TCanvas* Canvas, const TRect& R, const TButtonBitmapInfoZk& Info) {
  // The face is fetched before the size check, so an empty rectangle still adds its cache entry.
  const TBitmap* Face = GetButtonBitmap(Info);
  if (R.Width() <= 0 || R.Height() <= 0) return;
  Canvas->DrawBitmap(R, *Face, Rect(0, 0, R.Width(), R.Height()));
}

TButtonBitmapInfoZk KeyFor(const TRect& R, TDrawButtonControlStyleZk Style, bool Flat,
                           bool Pressed, bool Active, bool Enabled, bool DownDirect,
                           TCheckBoxState CheckState) {
  TButtonBitmapInfoZk Info;
  Info.Size = {R.Width(), R.Height()};
  Info.BitmapType = Style;
  Info.Flat = Flat;
  Info.Pressed = Pressed;
  Info.Active = Active;
  Info.Enabled = Enabled;
  Info.DownDirect = DownDirect;
  Info.CheckState = CheckState;
  return Info;
}

}  // namespace

// PressedPart is 0 when nothing is pressed. Up/down styles use 1 for the upper half and 2 for the
// lower; every other style treats any nonzero value as pressed.
void PaintEditButtonCached(TCanvas* Canvas, TRect R, TColor BorderColor,
                           TCheckBoxState CheckState, bool Enabled, bool Active, bool Flat,
                           int PressedPart, TDrawButtonControlStyleZk Style) {
  const bool Themes = ThemesActive();
  if (Style == bcsCheckboxZk) {
    const int W = R.Width(), H = R.Height();
    // A check box is squared on its smaller side and centred; for example, 20x14 moves Left 3
    // pixels in and keeps 14 wide.
    if (W > H) {
      R.Left += (W - H) / 2;
      R.Right = R.Left + H;
    } else if (H > W) {
      R.Top += (H - W) / 2;
      R.Bottom = R.Top + W;
    }
    // The classic flat face is blitted one pixel in; the ring is then given a sunken edge when
    // hot, or otherwise a BorderColor frame.
    if (Flat && !Themes) InflateRect(R, -1, -1);
    BlitFace(Canvas, R, KeyFor(R, Style, Flat, PressedPart != 0, Active, Enabled, false, CheckState));
    if (!Flat) return;
    if (!Themes) InflateRect(R, 1, 1);
    if (!Themes && Active) {
      DrawEdge(Canvas, R, BDR_SUNKENOUTER, BF_RECT);
      return;
    }
    FrameWith(Canvas, R, BorderColor);
    return;
  }
  // Classic flat buttons that are not hot lose a one-pixel ring, which gets a BorderColor frame at
  // the end.
  const bool Framed = Flat && !Active && !Themes;
  if (Framed) InflateRect(R, -1, -1);
  if (Style == bcsUpDownZk || Style == bcsAltUpDownZk) {
    // Each half is H/2 rows tall, so an odd height leaves a middle band. With H=15 the halves are
    // 0..7 and 8..15, leaving row 7 as the band; Framed takes one more row from each, making the
    // band 3 rows.
    const int H = R.Height();
    TRect Upper = Rect(R.Left, R.Top, R.Right, R.Top + H / 2);
    TRect Lower = Rect(R.Left, R.Bottom - H / 2, R.Right, R.Bottom);
    if (Framed) {
      --Upper.Bottom;
      ++Lower.Top;
    }
    BlitFace(Canvas, Upper, KeyFor(Upper, Style, Flat, PressedPart == 1, Active, Enabled, false, cbUnchecked));
    BlitFace(Canvas, Lower, KeyFor(Lower, Style, Flat, PressedPart == 2, Active, Enabled, true, cbUnchecked));
    const int BandTop = Upper.Bottom, BandBottom = Lower.Top;
    // The band between the halves is filled in the border colour.
    if (BandBottom > BandTop) FillWith(Canvas, Rect(R.Left, BandTop, R.Right, BandBottom), BorderColor);
  } else {
    BlitFace(Canvas, R, KeyFor(R, Style, Flat, PressedPart != 0, Active, Enabled, false, cbUnchecked));
  }
  if (Framed) {
    InflateRect(R, 1, 1);
    FrameWith(Canvas, R, BorderColor);
  }
}

// --- sizes ---------------------------------------------------------------------------------------

int FlatEditButtonWidthForTextHeight(int TmHeight) {
  // Two thirds of the text height, rounded, then made even under themes and odd otherwise, and
  // capped at the scroll-bar width. For example, height 16 gives 11: themed 12, classic 11.
  int W = static_cast<int>(Round(TmHeight / 3.0 * 2));
  if (ThemesActive()) {
    if (W % 2 == 1) ++W;
  } else if (W % 2 == 0) {
    ++W;
  }
  return std::min(W, GetSystemMetrics(SM_CXVSCROLL));
}

int FlatEditButtonDefaultWidth() {
  // Measures the default font on a throwaway 1x1 bitmap, so no window is needed.
  TBitmap Probe(1, 1);
  TFont ScreenFont;
  Probe.Canvas()->SetFont(&ScreenFont);
  return FlatEditButtonWidthForTextHeight(Probe.Canvas()->TextMetrics().tmHeight);
}

namespace {
// Stays zero until InitCheckBoxSize runs; CheckBoxSize treats a zero width as not yet read.
TSize GCheckBoxSize{};
}  // namespace

void InitCheckBoxSize() {
  GCheckBoxSize = {GetSystemMetrics(SM_CXCHECKBOX), GetSystemMetrics(SM_CYCHECKBOX)};
}

void InitButtonPaint() {
  DefaultFlatButtonWidth = FlatEditButtonDefaultWidth();
  InitCheckBoxSize();
}

int ButtonHeightForWidth(int Width, bool Flat) {
  // Flat buttons are 1.5 times as tall as wide (12 wide gives 18); other buttons are square.
  return Flat ? static_cast<int>(Round(Width * 3 / 2.0)) : Width;
}

TSize CheckBoxSize() {
  // Read at start-up; a program that skipped it reads it on first use.
  if (GCheckBoxSize.cx == 0) InitCheckBoxSize();
  return GCheckBoxSize;
}

TRect CalcCheckBoxRect(const TRect& R, int HorzAlign, int VertAlign) {
  const TSize Box = CheckBoxSize();
  // The box never exceeds R. HorzAlign 1 means right and 2 centre, VertAlign 1 centre and 2
  // bottom; any other value keeps the left or top edge. For example, a 20-wide R and a 13-wide box
  // centre at X = Left+4.
  const int W = std::min(Box.cx, R.Width()), H = std::min(Box.cy, R.Height());
  int X = R.Left, Y = R.Top;
  if (R.Width() > W) {
    if (HorzAlign == 1) X = R.Right - W;
    else if (HorzAlign == 2) X = R.Left + R.Width() / 2 - W / 2;
  }
  if (R.Height() > H) {
    if (VertAlign == 1) Y = R.Top + R.Height() / 2 - H / 2;
    else if (VertAlign == 2) Y = R.Bottom - H;
  }
  return Bounds(X, Y, W, H);
}

void DrawImageCentered(TCanvas* Canvas, const TRect& R, const TCustomImageList* Images,
                       int ImageIndex, bool Selected) {
  if (!Images) return;
  const TRect Image = Bounds(R.Left + (R.Width() - Images->Width()) / 2,
                             R.Top + (R.Height() - Images->Height()) / 2, Images->Width(),
                             Images->Height());
  // A clip is set only when the centred image overflows R, which saves the save and restore in the
  // usual case.
  const bool Inside = Image.Left >= R.Left && Image.Top >= R.Top && Image.Right <= R.Right &&
                      Image.Bottom <= R.Bottom;
  TCanvasState Saved = 0;
  if (!Inside) {
    Saved = Canvas->SaveDC();
    Canvas->IntersectClipRect(R);
  }
  Images->Draw(Canvas, Image.Left, Image.Top, ImageIndex, Selected ? dsSelected : dsNormal,
               Images->ImageType());
  if (!Inside) Canvas->RestoreDC(Saved);
}

// --- tree outline --------------------------------------------------------------------------------

namespace {

// Draws the half-open span from the smaller coordinate, one pixel where (X+Y) parity matches
// DotPhase. The parity uses absolute coordinates, so dots in neighbouring cells line up. Lines
// that are not vertical are drawn horizontally at Y1.
void DottedLine(TCanvas* Canvas, int X1, int Y1, int X2, int Y2, bool DotPhase) {
  const TColor Color = clBtnShadow;
  if (X1 == X2) {
    for (int Y = std::min(Y1, Y2); Y < std::max(Y1, Y2); ++Y)
      if (((X1 + Y) & 1) == (DotPhase ? 1 : 0)) Canvas->SetPixels(X1, Y, Color);
  } else {
    for (int X = std::min(X1, X2); X < std::max(X1, X2); ++X)
      if (((X + Y1) & 1) == (DotPhase ? 1 : 0)) Canvas->SetPixels(X, Y1, Color);
  }
}

}  // namespace

void PaintTreeLineElement(TCanvas* Canvas, const TRect& R, int Kind, bool RightToLeft,
                          double ScaleY, double ScaleX, bool DotPhase) {
  // Bx and By are half the box size scaled from 4, so at scale 1 the box is 9x9. Sx and Sy are at
  // least one pixel.
  const int Cx = (R.Left + R.Right) / 2, Cy = (R.Top + R.Bottom) / 2;
  const int Bx = static_cast<int>(Round(4 * ScaleX)), By = static_cast<int>(Round(4 * ScaleY));
  const int Sx = std::max(1, static_cast<int>(Round(ScaleX)));
  const int Sy = std::max(1, static_cast<int>(Round(ScaleY)));
  // Kinds 0-3 draw a minus box and 4-7 a plus box. Kind%4 picks the lines: 0 up, right and down; 1
  // up and right; 2 right and down; 3 none.
  if (Kind >= 0 && Kind <= 7) {
    TRect Box = Rect(Cx - Bx, Cy - By, Cx + Bx + 1, Cy + By + 1);
    // Right-to-left boxes move one pixel left.
    if (RightToLeft) OffsetRect(Box, -1, 0);
    FillWith(Canvas, Box, clWindow);
    FrameWith(Canvas, Box, clBtnShadow);
    const int Ix = static_cast<int>(Round(2 * ScaleX)), Iy = static_cast<int>(Round(2 * ScaleY));
    Canvas->Pen()->SetColor(clWindowText);
    Canvas->Pen()->SetWidth(1);
    const int Mx = (Box.Left + Box.Right) / 2, My = (Box.Top + Box.Bottom) / 2;
    Canvas->Polyline({{Box.Left + Ix, My}, {Box.Right - Ix, My}});
    if (Kind >= 4) Canvas->Polyline({{Mx, Box.Top + Iy}, {Mx, Box.Bottom - Iy}});
    const int Local = Kind % 4;
    // The right-hand line starts Sx pixels past the frame's last column, so no dot lands on the
    // frame.
    if (Local != 3) DottedLine(Canvas, Box.Right - 1 + Sx, Cy, R.Right, Cy, DotPhase);
    if (Local == 0 || Local == 1) DottedLine(Canvas, Cx, R.Top, Cx, Box.Top, DotPhase);
    if (Local == 0 || Local == 2) DottedLine(Canvas, Cx, Box.Bottom - 1 + Sy, Cx, R.Bottom, DotPhase);
    return;
  }
  // Line-only kinds: 8 passes through with a branch to the right, 9 ends with a turn right, 10
  // starts with a branch down, 11 passes straight through.
  switch (Kind) {
    case 8:
      DottedLine(Canvas, Cx, R.Top, Cx, R.Bottom, DotPhase);
      DottedLine(Canvas, Cx, Cy, R.Right, Cy, DotPhase);
      break;
    case 9:
      DottedLine(Canvas, Cx, R.Top, Cx, Cy, DotPhase);
      DottedLine(Canvas, Cx, Cy, R.Right, Cy, DotPhase);
      break;
    case 10:
      DottedLine(Canvas, Cx, Cy, R.Right, Cy, DotPhase);
      DottedLine(Canvas, Cx, Cy, Cx, R.Bottom, DotPhase);
      break;
    case 11:
      DottedLine(Canvas, Cx, R.Top, Cx, R.Bottom, DotPhase);
      break;
    default:
      break;
  }
}

// --- colours -------------------------------------------------------------------------------------

namespace {

// Shift 0 is red, 8 green and 16 blue, in the same order RGBOf packs them.
int Channel(TColorRef C, int Shift) { return static_cast<int>((C >> Shift) & 0xFF); }

TColor RGBOf(int R, int G, int B) {
  auto Clamp = [](int V) { return std::clamp(V, 0, 255); };
  // Each channel is clamped to 0..255 before packing, so rounding cannot spill into the next byte.
  return static_cast<TColor>(Clamp(R) | (Clamp(G) << 8) | (Clamp(B) << 16));
}

// c1 - (c1 - c2) / Div x Step for each channel, rounded.
TColor StepColor(TColorRef C1, TColorRef C2, double Div, int Step) {
  int Out[3];
  for (int I = 0; I < 3; ++I) {
    const int A = Channel(C1, I * 8), B = Channel(C2, I * 8);
    // For example, A=200, B=100, Div=4 and Step=1 give 175; Step equal to Div gives B.
    Out[I] = static_cast<int>(Round(A - (A - B) / Div * Step));
  }
  return RGBOf(Out[0], Out[1], Out[2]);
}

}  // namespace

// Percent 0 yields C1 and 100 yields C2, with system colours resolved first. For example, a
// channel of 240 mixed 40% toward 0 gives 144.
TColor MixColorsPercent(TColor C1, TColor C2, int Percent) {
  const TColorRef A = ColorToRGB(C1), B = ColorToRGB(C2);
  int Out[3];
  for (int I = 0; I < 3; ++I) {
    const int X = Channel(A, I * 8), Y = Channel(B, I * 8);
    Out[I] = static_cast<int>(Round(X + Percent * (Y - X) / 100.0));
  }
  return RGBOf(Out[0], Out[1], Out[2]);
}

void FillVerticalGradient(TCanvas* Canvas, const TRect& R, TColor C1, TColor C2) {
  const int N = R.Height();
  // Heights of 0 or 1 draw nothing; otherwise the top row is C1, the bottom row is C2, and the
  // steps between are spread over N-1.
  if (N <= 1) return;
  const TColorRef A = ColorToRGB(C1), B = ColorToRGB(C2);
  // Rectangles one pixel wide or narrower are drawn as one-pixel pen lines at R.Left instead of
  // fills.
  const bool Thin = R.Width() <= 1;
  Canvas->Pen()->SetWidth(1);
  // Only the rows the clip lets through are drawn: a grid's line runs the whole height of the
  // grid, and a repaint of one cell would otherwise draw every row of it.
  const TRect Box = Canvas->ClipRect();
  // When the clip misses R's columns, First and End are both N and no row is drawn. For example,
  // R.Top=0, N=100 and a clip spanning 40..60 draw rows 40..59.
  const bool Across = Box.Left < (Thin ? R.Left + 1 : R.Right) && R.Left < Box.Right;
  const int First = Across ? std::max(0, Box.Top - R.Top) : N;
  const int End = Across ? std::min(N, Box.Bottom - R.Top) : N;
  for (int I = First; I < End; ++I) {
    const TColor Color = StepColor(A, B, N - 1, I);
    if (Thin) {
      Canvas->Pen()->SetColor(Color);
      Canvas->Polyline({{R.Left, R.Top + I}, {R.Left, R.Top + I + 1}});
    } else {
      FillWith(Canvas, Rect(R.Left, R.Top + I, R.Right, R.Top + I + 1), Color);
    }
  }
  // The pen or brush left as the last row leaves it, drawn or not.
  const TColor Last = StepColor(A, B, N - 1, N - 1);
  if (Thin) Canvas->Pen()->SetColor(Last);
  else Canvas->Brush()->SetColor(Last);
}

void DrawGradientSegments(TCanvas* Canvas, TPoint Origin, const std::vector<TPoint>& Points,
                          TColor C1, TColor C2) {
  // Runs are coloured in order, C1 first and C2 last; max(K-1,1) keeps a single run from dividing
  // by zero, and that run gets C1. A trailing odd point is ignored.
  const int K = static_cast<int>(Points.size() / 2);
  const TColorRef A = ColorToRGB(C1), B = ColorToRGB(C2);
  Canvas->Pen()->SetWidth(1);
  for (int I = 0; I < K; ++I) {
    Canvas->Pen()->SetColor(StepColor(A, B, std::max(K - 1, 1), I));
    const TPoint P = Points[2 * I], Q = Points[2 * I + 1];
    Canvas->Polyline({{Origin.X + P.X, Origin.Y + P.Y}, {Origin.X + Q.X, Origin.Y + Q.Y}});
  }
}
