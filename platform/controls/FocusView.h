// FocusView.h - a control that gets the focus in a scrolled window is brought into view, and
// with it the part the user works in (a grid's current cell): what is typed goes where it is
// seen.
#pragma once

#include "platform/graphics/Geometry.h"

class TControl;
class TWinControl;
class TScrollingWinControl;

// Asked of the control being brought into view: LParam a TRect*, in the control's client
// coordinates, holding the whole control; a control narrows it to its working part.
constexpr unsigned CM_FOCUSVIEWRECT = 0xB200;

// Scrolls Scrolled so Rect (in Control's client coordinates, Control a child at any depth)
// shows in its client area; what does not fit shows from its top left, and stays where it is
// while its top (its left) shows.
void ScrollRectInView(TScrollingWinControl* Scrolled, const TControl* Control, const TRect& Rect);
// Brings Control's working part into view in every auto-scrolling parent, the innermost first.
void ScrollFocusIntoView(TWinControl* Control);
