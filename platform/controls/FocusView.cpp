// FocusView.cpp - scrolling the focused control into view.
#include "platform/controls/FocusView.h"

#include <algorithm>

#include "platform/controls/Controls.h"

namespace {

// How far one axis scrolls to show the span From..To of a view Size long: none when it shows
// already; a span that fits, just into view; a longer one from its start, and not at all
// while its start shows (a grid taller than the window keeps the window where it is).
int ScrollToShow(int From, int To, int Size) {
  if (From < 0) return From;
  if (To <= Size) return 0;
  if (To - From > Size && From < Size) return 0;
  return std::min(To - Size, From);
}

}  // namespace

void ScrollRectInView(TScrollingWinControl* Scrolled, const TControl* Control, const TRect& Rect) {
  if (!Scrolled || !Control || Control == Scrolled || !Scrolled->ContainsControl(const_cast<TControl*>(Control)))
    return;
  const TPoint At = Scrolled->ScreenToClient(Control->ClientToScreen(TPoint{Rect.Left, Rect.Top}));
  const TRect R = Bounds(At.X, At.Y, Rect.Width(), Rect.Height());
  const TRect C = Scrolled->ClientRect();
  TControlScrollBar* Horz = Scrolled->HorzScrollBar();
  TControlScrollBar* Vert = Scrolled->VertScrollBar();
  if (const int By = ScrollToShow(R.Left, R.Right, C.Width())) Horz->SetPosition(Horz->Position() + By);
  if (const int By = ScrollToShow(R.Top, R.Bottom, C.Height())) Vert->SetPosition(Vert->Position() + By);
}

void ScrollFocusIntoView(TWinControl* Control) {
  if (!Control || !Control->Parent()) return;
  const TPoint At = Control->ScreenToClient(Control->Parent()->ClientToScreen(TPoint{Control->Left(), Control->Top()}));
  TRect R = Bounds(At.X, At.Y, Control->Width(), Control->Height());
  Control->Perform(CM_FOCUSVIEWRECT, 0, LPARAM(&R));
  for (TWinControl* P = Control->Parent(); P; P = P->Parent())
    if (auto* Scrolled = dynamic_cast<TScrollingWinControl*>(P); Scrolled && Scrolled->AutoScroll())
      ScrollRectInView(Scrolled, Control, R);
}
