// CaptionBar.h - the caption bar a tool window draws itself. A window manager decides for
// itself which buttons its frame offers (openbox keeps minimise and close whatever a window
// asks), so a tool window, whose bar holds its caption and at most a close button, asks for no
// frame and draws the bar and a thin border in its own non-client area. Window coordinates
// throughout (0, 0 the window's top left corner, the bar included).
#pragma once

#include "platform/controls/Controls.h"

namespace captionbar {

// Whether a top-level window of this style draws its own caption bar: a tool window with a
// caption.
bool DrawsOwnCaption(unsigned Style, unsigned ExStyle);

// The frame around the client area: the border on each side, the bar above.
TRect Insets(unsigned Style, unsigned ExStyle);

// The bar (inside the border) and its close button (empty without WS_SYSMENU) in a window of
// Width.
TRect BarRect(int Width, unsigned Style, unsigned ExStyle);
TRect CloseButtonRect(int Width, unsigned Style, unsigned ExStyle);

struct TBarState {
  String Caption;
  bool Active = false;         // drawn in the active caption colours
  bool ClosePressed = false;   // the close button held down
};

// Paints the border and the bar on DC, which covers the whole window of Width by Height.
void Paint(TCanvas* DC, int Width, int Height, unsigned Style, unsigned ExStyle, const TBarState& State);

// Where a point in window coordinates lies: HTCLOSE, HTCAPTION, one of the sizing edges and
// corners (HTLEFT ... HTBOTTOMRIGHT) for a sizeable window, HTBORDER on a fixed border,
// HTCLIENT inside the frame, HTNOWHERE outside the window.
int HitTest(TPoint P, int Width, int Height, unsigned Style, unsigned ExStyle);

}  // namespace captionbar
