// FrameDrag.h - a top-level window moved or sized with the left button held on a frame it
// draws itself (a tool window's caption bar and edges, a box dragged by its body): the default
// answer to a press on HTCAPTION or a sizing edge. The window holds the capture until the
// release; every move and the release place it from the pointer's screen point and where the
// press took hold, never from the window's place at the time, so motions the window system
// coalesced or the program handled late still leave the window where the pointer is.
#pragma once

#include "platform/controls/Controls.h"

namespace framedrag {

// The bounds of a window that had Start (screen coordinates) when the press at Press took it
// by Hit, once the pointer is at At: HTCAPTION moves it whole; a sizing edge or corner
// (HTLEFT ... HTBOTTOMRIGHT) moves that edge, the opposite one stays, and the window keeps at
// least MinSize. Any other Hit leaves Start.
TRect DraggedBounds(const TRect& Start, int Hit, TPoint Press, TPoint At, TPoint MinSize);

// Whether a press on Hit moves or sizes the window.
bool DragsFrame(int Hit);

}  // namespace framedrag

// Starts the drag of Wnd by Hit from the press at ScreenPos; Wnd takes the capture.
void StartFrameDrag(TWinControl* Wnd, int Hit, TPoint ScreenPos);
