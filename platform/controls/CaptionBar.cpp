// CaptionBar.cpp - the self-drawn caption bar of a tool window: its layout, painting and hit
// test.
#include "platform/controls/CaptionBar.h"

#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"

namespace captionbar {

namespace {

// The gap around the close button inside the bar, and the width a sizing corner takes along
// each edge it joins.
constexpr int ButtonGap = 2;
// A point on an edge within this distance of a corner counts as that corner.
constexpr int CornerReach = 12;

bool Sizeable(unsigned Style) { return Style & WS_THICKFRAME; }

// The left inset is taken as the border width on every side.
int Border(unsigned Style, unsigned ExStyle) { return Insets(Style, ExStyle).Left; }

// The small caption's font: the menu's face, bold, in the caption's text colour.
void UseCaptionFont(TCanvas* DC, bool Active) {
  // Without a Screen the canvas keeps its current font face; bold style and colour are still set.
  if (Screen) DC->Font()->Assign(Screen->MenuFont());
  DC->Font()->SetStyle(TFontStyles{fsBold});
  DC->Font()->SetColor(Active ? clCaptionText : clInactiveCaptionText);
}

void PaintBorder(TCanvas* DC, TRect R, unsigned Style, unsigned ExStyle) {
  if (!Sizeable(Style)) {
    DC->Brush()->SetColor(clWindowFrame);
    DC->FrameRect(R);
    return;
  }
  // The sizing border: a raised edge with the face colour inside it.
  DrawEdge(DC, R, EDGE_RAISED, BF_RECT | BF_ADJUST);
  DC->Brush()->SetColor(clBtnFace);
  // The raised edge already takes two pixels, so the loop starts at 2 and fills the rest of the
  // border with the face colour, one ring per pass. A border of 4 gives two rings.
  for (int I = 2; I < Border(Style, ExStyle); ++I) {
    DC->FrameRect(R);
    InflateRect(R, -1, -1);
  }
}

// The close button: a push button face with a cross, sunk while held.
void PaintCloseButton(TCanvas* DC, TRect R, bool Pressed) {
  TRect Face = R;
  DrawFrameControl(DC, Face, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed ? unsigned(DFCS_PUSHED) : 0u));
  // The cross keeps three pixels clear on each side of the shorter dimension. Below 3 pixels no
  // cross is drawn.
  const int Size = std::min(R.Width(), R.Height()) - 6;
  if (Size < 3) return;
  // The cross moves one pixel right and down while pressed, following the sunk face.
  const int X = R.Left + (R.Width() - Size) / 2 + (Pressed ? 1 : 0);
  const int Y = R.Top + (R.Height() - Size) / 2 + (Pressed ? 1 : 0);
  DC->Pen()->SetColor(clBtnText);
  DC->Pen()->SetStyle(psSolid);
  DC->Pen()->SetWidth(1);
  // Two pixels thick: each diagonal drawn twice, side by side.
  for (int Shift = 0; Shift < 2; ++Shift) {
    DC->MoveTo(X + Shift, Y);
    DC->LineTo(X + Size + Shift, Y + Size);
    DC->MoveTo(X + Size - 1 + Shift, Y);
    DC->LineTo(X - 1 + Shift, Y + Size);
  }
}

int EdgeHit(TPoint P, int Width, int Height, int Border) {
  const bool Left = P.X < Border, Right = P.X >= Width - Border;
  const bool Top = P.Y < Border, Bottom = P.Y >= Height - Border;
  const bool NearLeft = P.X < CornerReach, NearRight = P.X >= Width - CornerReach;
  const bool NearTop = P.Y < CornerReach, NearBottom = P.Y >= Height - CornerReach;
  // Corners are tested before sides. With a border of 4, P(2,10) is Left and NearTop, so it gives
  // HTTOPLEFT, while P(2,50) gives HTLEFT.
  if ((Top && NearLeft) || (Left && NearTop)) return HTTOPLEFT;
  if ((Top && NearRight) || (Right && NearTop)) return HTTOPRIGHT;
  if ((Bottom && NearLeft) || (Left && NearBottom)) return HTBOTTOMLEFT;
  if ((Bottom && NearRight) || (Right && NearBottom)) return HTBOTTOMRIGHT;
  if (Left) return HTLEFT;
  if (Right) return HTRIGHT;
  if (Top) return HTTOP;
  if (Bottom) return HTBOTTOM;
  return HTNOWHERE;
}

}  // namespace

bool DrawsOwnCaption(unsigned Style, unsigned ExStyle) {
  // Both caption bits must be set, and the window must be a tool window.
  return (ExStyle & WS_EX_TOOLWINDOW) && (Style & WS_CAPTION) == WS_CAPTION;
}

TRect Insets(unsigned Style, unsigned ExStyle) {
  TRect R = Rect(0, 0, 0, 0);
  AdjustWindowRectEx(R, Style & (WS_CAPTION | WS_BORDER | WS_THICKFRAME), false, ExStyle & WS_EX_TOOLWINDOW);
  // Adjusting an empty rectangle gives negative left and top and positive right and bottom.
  // Negating the first two yields the frame thickness on each side as positive numbers.
  return {-R.Left, -R.Top, R.Right, R.Bottom};
}

TRect BarRect(int Width, unsigned Style, unsigned ExStyle) {
  const TRect In = Insets(Style, ExStyle);
  // The bar starts one border width in on both axes and ends at the top inset, which covers the
  // border plus the caption.
  return Rect(In.Left, In.Left, Width - In.Right, In.Top);
}

TRect CloseButtonRect(int Width, unsigned Style, unsigned ExStyle) {
  // Without WS_SYSMENU the rectangle is empty, and Paint and HitTest then skip the button.
  if (!(Style & WS_SYSMENU)) return {};
  const TRect Bar = BarRect(Width, Style, ExStyle);
  // The button is the bar height less the gaps, two pixels wider than tall, and set against the
  // right end. A bar 18 high gives H 14 and W 16.
  const int H = Bar.Height() - 2 * ButtonGap;
  const int W = H + 2;
  return Bounds(Bar.Right - ButtonGap - W, Bar.Top + ButtonGap, W, H);
}

void Paint(TCanvas* DC, int Width, int Height, unsigned Style, unsigned ExStyle, const TBarState& State) {
  PaintBorder(DC, Rect(0, 0, Width, Height), Style, ExStyle);
  const TRect Bar = BarRect(Width, Style, ExStyle);
  DC->Brush()->SetStyle(bsSolid);
  DC->Brush()->SetColor(State.Active ? clActiveCaption : clInactiveCaption);
  DC->FillRect(Bar);
  const TRect Close = CloseButtonRect(Width, Style, ExStyle);
  TRect Text = Bar;
  Text.Left += 3;
  // The caption stops short of the close button and is cut with an ellipsis when too long.
  if (Close.Width() > 0) Text.Right = Close.Left - ButtonGap;
  UseCaptionFont(DC, State.Active);
  DC->Brush()->SetStyle(bsClear);
  DrawText(DC, State.Caption, Text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  DC->Brush()->SetStyle(bsSolid);
  if (Close.Width() > 0) PaintCloseButton(DC, Close, State.ClosePressed);
}

int HitTest(TPoint P, int Width, int Height, unsigned Style, unsigned ExStyle) {
  // The tests run in order, so sizing edges win over the close button, which wins over the bar.
  // The client area follows, and whatever remains inside the window is the border.
  if (!Rect(0, 0, Width, Height).Contains(P)) return HTNOWHERE;
  const TRect In = Insets(Style, ExStyle);
  if (Sizeable(Style))
    if (const int Edge = EdgeHit(P, Width, Height, In.Left); Edge != HTNOWHERE) return Edge;
  if (CloseButtonRect(Width, Style, ExStyle).Contains(P)) return HTCLOSE;
  if (BarRect(Width, Style, ExStyle).Contains(P)) return HTCAPTION;
  if (Rect(In.Left, In.Top, Width - In.Right, Height - In.Bottom).Contains(P)) return HTCLIENT;
  return HTBORDER;
}

}  // namespace captionbar
