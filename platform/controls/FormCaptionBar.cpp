// FormCaptionBar.cpp - a tool window's caption bar, drawn by the form itself (CaptionBar.h): the
// frame it takes from the window, its repaint on activation and on a new caption, and the left
// button on it: the close button closes it; the bar and a sizeable window's edges are dragged
// by the window's default handling (FrameDrag.h).
#include "platform/controls/Forms.h"

#include "platform/controls/CaptionBar.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/WinApi.h"

void TCustomForm::FrameStyle(unsigned& Style, unsigned& ExStyle) const {
  if (HandleAllocated()) {
    Style = WindowStyle();
    ExStyle = WindowExStyle();
    return;
  }
  // The style the window will be made with; CreateParams only fills the record in.
  TCreateParams Params;
  const_cast<TCustomForm*>(this)->CreateParams(Params);
  Style = Params.Style;
  ExStyle = Params.ExStyle;
}

bool TCustomForm::DrawsOwnCaption() const {
  unsigned Style = 0, ExStyle = 0;
  FrameStyle(Style, ExStyle);
  return captionbar::DrawsOwnCaption(Style, ExStyle);
}

TRect TCustomForm::CaptionBarInsets() const {
  unsigned Style = 0, ExStyle = 0;
  FrameStyle(Style, ExStyle);
  if (!captionbar::DrawsOwnCaption(Style, ExStyle)) return Rect(0, 0, 0, 0);
  return captionbar::Insets(Style, ExStyle);
}

void TCustomForm::RepaintCaptionBar() {
  auto* S = TWindowInternals::Surface(this);
  if (!S || !DrawsOwnCaption()) return;
  unsigned Style = 0, ExStyle = 0;
  FrameStyle(Style, ExStyle);
  S->Invalidate(captionbar::BarRect(Width(), Style, ExStyle));
}

int TCustomForm::CaptionBarHitTest(TPoint ScreenPos) const {
  unsigned Style = 0, ExStyle = 0;
  FrameStyle(Style, ExStyle);
  if (!captionbar::DrawsOwnCaption(Style, ExStyle)) return HTCLIENT;
  const TPoint P{ScreenPos.X - Left(), ScreenPos.Y - Top()};
  return captionbar::HitTest(P, Width(), Height(), Style, ExStyle);
}

bool TCustomForm::CaptionBarButtonDown(int Hit) {
  if (!DrawsOwnCaption()) return false;
  switch (Hit) {
    case HTCLOSE:
      FClosePressed = true;
      RepaintCaptionBar();
      return true;
    case HTBORDER: return true;
    default: return false;   // the bar and the sizing edges: the window's default drags them
  }
}

void TCustomForm::CaptionBarButtonUp(int Hit) {
  if (!FClosePressed) return;
  CaptionBarPointerAway();
  if (Hit == HTCLOSE) Perform(WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TCustomForm::CaptionBarPointerAway() {
  if (!FClosePressed) return;
  FClosePressed = false;
  RepaintCaptionBar();
}
