// FocusView.cpp - scrolling the focused control into view.
#include "platform/controls/FocusView.h"

#include <algorithm>

#include "platform/controls/Controls.h"

void ScrollRectInView(TScrollingWinControl* Scrolled, const TControl* Control, const TRect& Rect) {
  if (!Scrolled || !Control || Control == Scrolled || !Scrolled->ContainsControl(const_cast<TControl*>(Control)))
    return;
  const TPoint At = Scrolled->ScreenToClient(Control->ClientToScreen(TPoint{Rect.Left, Rect.Top}));
  const TRect R = Bounds(At.X, At.Y, Rect.Width(), Rect.Height());
  const TRect C = Scrolled->ClientRect();
  TControlScrollBar* Horz = Scrolled->HorzScrollBar();
  TControlScrollBar* Vert = Scrolled->VertScrollBar();
  if (R.Left < 0) Horz->SetPosition(Horz->Position() + R.Left);
  else if (R.Right > C.Width()) Horz->SetPosition(Horz->Position() + std::min(R.Right - C.Width(), R.Left));
  if (R.Top < 0) Vert->SetPosition(Vert->Position() + R.Top);
  else if (R.Bottom > C.Height()) Vert->SetPosition(Vert->Position() + std::min(R.Bottom - C.Height(), R.Top));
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
