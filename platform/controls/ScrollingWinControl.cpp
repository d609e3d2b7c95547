// ScrollingWinControl.cpp - TScrollingWinControl and its two TControlScrollBars, and TMouse.
#include <algorithm>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/FocusView.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/WinApi.h"

REGISTER_CLASS(TControlScrollBar) {
  Class.Property("Increment", &TControlScrollBar::Increment, &TControlScrollBar::SetIncrement, 8)
      .Property("Position", &TControlScrollBar::Position, &TControlScrollBar::SetPosition, 0)
      .Property("Range", &TControlScrollBar::Range, &TControlScrollBar::SetRange, 0)
      .Property("Tracking", &TControlScrollBar::Tracking, &TControlScrollBar::SetTracking, false)
      .Property("Visible", &TControlScrollBar::Visible, &TControlScrollBar::SetVisible, true);
}
REGISTER_CLASS(TScrollingWinControl) {
  Class.Property("AutoScroll", &TScrollingWinControl::AutoScroll,
                 &TScrollingWinControl::SetAutoScroll, true)
      .Property("HorzScrollBar", &TScrollingWinControl::HorzScrollBar, nullptr)
      .Property("VertScrollBar", &TScrollingWinControl::VertScrollBar, nullptr);
}

TControlScrollBar::TControlScrollBar(TScrollingWinControl* Control, TScrollBarKind Kind)
    : FControl(Control), FKind(Kind) {}

int TControlScrollBar::ClientExtent() const {
  // The extent the contents may use: the client size as if no bar of ours were shown.
  const TRect R = FControl->ClientRect();
  // The other bar's thickness is added back, so the test in IsScrollBarVisible does not depend on
  // whether that bar is shown. For example, with a client width of 283, a shown vertical bar and
  // an SM_CXVSCROLL of 17, the extent is 300.
  if (FKind == sbHorizontal)
    return R.Width() + (FControl->ScrollBarShown(SB_VERT) ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  return R.Height() + (FControl->ScrollBarShown(SB_HORZ) ? GetSystemMetrics(SM_CYHSCROLL) : 0);
}

bool TControlScrollBar::IsScrollBarVisible() const {
  // The contents must be strictly larger than the extent; a range equal to the extent fits and
  // needs no bar.
  return FVisible && FRange > ClientExtent();
}

void TControlScrollBar::SetRange(int Value) {
  // A negative range counts as 0, which Update then treats as fitting and hides.
  FRange = std::max(0, Value);
  Update();
}

void TControlScrollBar::SetPosition(int Value) {
  const TRect R = FControl->ClientRect();
  const int Page = FKind == sbHorizontal ? R.Width() : R.Height();
  // The position stays within 0..Range minus the page. With a range of 500 and a client height of
  // 200 it stops at 300; a range that fits the page leaves only 0.
  Value = std::clamp(Value, 0, std::max(0, FRange - Page));
  if (Value == FPosition) return;
  // The delta is old minus new, so moving the position on by 20 shifts every child by -20 and the
  // contents move up or left.
  const int Delta = FPosition - Value;
  FPosition = Value;
  if (FKind == sbHorizontal) FControl->ScrollBy(Delta, 0);
  else FControl->ScrollBy(0, Delta);
  // Without a handle only the field and the children move; the thumb takes FPosition when Update
  // runs on WM_CREATE.
  if (FControl->HandleAllocated()) SetScrollPos(FControl, FKind == sbHorizontal ? SB_HORZ : SB_VERT, FPosition, true);
}

void TControlScrollBar::SetVisible(bool Value) {
  FVisible = Value;
  Update();
}

void TControlScrollBar::Update() {
  const int Bar = FKind == sbHorizontal ? SB_HORZ : SB_VERT;
  SCROLLINFO I;
  I.fMask = SIF_ALL;
  I.nMin = 0;
  if (IsScrollBarVisible()) {
    const TRect R = FControl->ClientRect();
    // The range is inclusive, so FRange pixels give 0..FRange-1 with the client size as the page.
    // With a range of 500 and a page of 200 the thumb reaches 499 - 199 = 300, which is the same
    // limit SetPosition keeps.
    I.nMax = FRange - 1;
    I.nPage = unsigned(FKind == sbHorizontal ? R.Width() : R.Height());
    I.nPos = FPosition;
  } else {
    // An empty 0..0 range hides the bar, and contents scrolled away are first brought back to 0 so
    // none stay out of reach.
    I.nMax = 0;
    if (FPosition != 0) SetPosition(0);
  }
  SetScrollInfo(FControl, Bar, I, true);
}

void TControlScrollBar::ScrollMessage(TMessage& Message) {
  TWMScroll S{Message};
  const TRect R = FControl->ClientRect();
  const int Page = FKind == sbHorizontal ? R.Width() : R.Height();
  // Without Tracking the thumb's drag moves nothing until it is let go.
  if (S.ScrollCode() == SB_THUMBTRACK && !FTracking) return;
  // SB_BOTTOM asks for FRange, and SetPosition then clamps it to Range minus the page.
  if (const std::optional<int> Pos =
          ScrollCodePos(S.ScrollCode(), FPosition, FIncrement, Page, S.Pos(), 0, FRange))
    SetPosition(*Pos);
}

TScrollingWinControl::TScrollingWinControl(TComponent* AOwner)
    : TWinControl(AOwner),
      FHorz(std::make_unique<TControlScrollBar>(this, sbHorizontal)),
      FVert(std::make_unique<TControlScrollBar>(this, sbVertical)) {}

TScrollingWinControl::~TScrollingWinControl() = default;

void TScrollingWinControl::CreateParams(TCreateParams& Params) { TWinControl::CreateParams(Params); }

void TScrollingWinControl::SetAutoScroll(bool Value) {
  FAutoScroll = Value;
  Realign();
}

// All children are moved by the delta between DisableAlign and EnableAlign, and then the whole
// client area is invalidated for repainting.
void TScrollingWinControl::ScrollBy(int DeltaX, int DeltaY) {
  DisableAlign();
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    C->SetBounds(C->Left() + DeltaX, C->Top() + DeltaY, C->Width(), C->Height());
  }
  EnableAlign();
  InvalidateRect(nullptr, true);
}

void TScrollingWinControl::ScrollInView(TControl* AControl) {
  // A null control, or one without a parent, is left alone.
  if (!AControl || !AControl->Parent()) return;
  const TPoint At =
      AControl->ScreenToClient(AControl->Parent()->ClientToScreen(TPoint{AControl->Left(), AControl->Top()}));
  ScrollRectInView(this, AControl, Bounds(At.X, At.Y, AControl->Width(), AControl->Height()));
}

void TScrollingWinControl::CalcAutoRange() {
  if (!FAutoScroll) return;
  // The range is the farthest right and bottom edge of the visible children with alNone, measured
  // as if unscrolled by adding the current position. A child with a Top of -70 and a Height of 100
  // at a vertical position of 120 gives a Bottom of 150.
  int Right = 0, Bottom = 0;
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    if (!C->Visible() || C->Align() != alNone) continue;
    Right = std::max(Right, C->Left() + C->Width() + FHorz->Position());
    Bottom = std::max(Bottom, C->Top() + C->Height() + FVert->Position());
  }
  FHorz->SetRange(Right);
  FVert->SetRange(Bottom);
}

void TScrollingWinControl::UpdateScrollBars() {
  // The flag stops re-entry: setting a range can show or hide a bar, which changes the client size
  // and can lead back here through realignment.
  if (FUpdatingScrollBars) return;
  FUpdatingScrollBars = true;
  CalcAutoRange();
  FUpdatingScrollBars = false;
}

void TScrollingWinControl::AlignControls(TControl* AControl, TRect& Rect) {
  TWinControl::AlignControls(AControl, Rect);
  // Once the base has placed the children, the ranges are computed again from their new bounds.
  if (FAutoScroll && !FUpdatingScrollBars) UpdateScrollBars();
}

void TScrollingWinControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_CREATE:
      // A window made after the range was set, or made anew, shows the bars the range needs.
      TWinControl::Dispatch(Message);
      FHorz->Update();
      FVert->Update();
      return;
    case WM_HSCROLL:
      // An LParam of 0 marks the window's own bar; a nonzero LParam, a scroll bar control's
      // handle, goes on to the base handler.
      if (Message.LParam == 0) {
        FHorz->ScrollMessage(Message);
        return;
      }
      break;
    case WM_VSCROLL:
      if (Message.LParam == 0) {
        FVert->ScrollMessage(Message);
        return;
      }
      break;
    default: break;
  }
  TWinControl::Dispatch(Message);
}

// --- TMouse --------------------------------------------------------------------------------------

TPoint TMouse::CursorPos() const {
  TPoint P;
  GetCursorPos(P);
  return P;
}
void TMouse::SetCursorPos(TPoint Value) { ::SetCursorPos(Value.X, Value.Y); }
HWND TMouse::Capture() const { return GetCapture(); }
void TMouse::SetCapture(HWND Value) {
  // A null handle releases the capture rather than setting it.
  if (Value) ::SetCapture(Value);
  else ReleaseCapture();
}
