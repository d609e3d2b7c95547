// MRUListboxZk.cpp - the most-recently-used drop-down list with its own scroll bar.
#include "gridlib/toolkit/MRUListboxZk.h"

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Messages.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/WinApi.h"

namespace {

// The list's scroll bar: a move by anybody but the list puts it back in place.
class TMRUScrollBar : public TScrollBar {
public:
  // Replace runs after every bounds change of the bar.
  TMRUScrollBar(TComponent* AOwner, std::function<void()> Replace)
      : TScrollBar(AOwner), FReplace(std::move(Replace)) {}
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
    TScrollBar::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FReplace) FReplace();
  }

private:
  std::function<void()> FReplace;
};

bool GripAtRight(const TSizeGripZk* Grip) {
  return Grip->Position() == sgpTopRight || Grip->Position() == sgpBottomRight;
}

}  // namespace

REGISTER_CLASS(TMRUListboxZk) {}

TMRUListboxZk::TMRUListboxZk(TComponent* AOwner) : TPopupListboxZk(AOwner), FScrollBar(nullptr) {
  // Each outside move puts the bar back in place. The list's own moves set FScrollBarLockMove,
  // which stops the callback from recursing.
  auto* Bar = new TMRUScrollBar(this, [this] {
    if (!FScrollBarLockMove) UpdateScrollBarPos();
  });
  FScrollBar = Bar;
  TControlStyle Style = Bar->ControlStyle();
  Style << csReplicatable;
  Bar->SetControlStyle(Style);
  Bar->SetKind(sbVertical);
  Bar->SetTabStop(false);
  Bar->SetWidth(GetSystemMetrics(SM_CXVSCROLL));
  Bar->SetParent(this);
  // The bar's messages pass through the list first, so its scroll notifications scroll the list.
  Bar->SetWindowProc([this](TMessage& Message) { ScrollBarWndProc(Message); });
}

// FScrollBar is cleared and the window procedure detached before the delete. Then neither
// UpdateScrollBarPos nor ScrollBarWndProc touches the bar while it is destroyed.
TMRUListboxZk::~TMRUListboxZk() {
  TScrollBar* Bar = FScrollBar;
  FScrollBar = nullptr;
  Bar->SetWindowProc(nullptr);
  delete Bar;
}

void TMRUListboxZk::CreateParams(TCreateParams& Params) {
  TPopupListboxZk::CreateParams(Params);
  // The window's own scroll bars are removed; the child bar stands in for the vertical one.
  Params.Style &= ~(WS_VSCROLL | WS_HSCROLL);
}

void TMRUListboxZk::ScrollBarWndProc(TMessage& Message) {
  if (Message.Msg == CN_VSCROLL) {
    // The bar's scroll notification becomes a scroll of the list itself.
    Perform(WM_VSCROLL, Message.WParam, 0);
    UpdateScrollBar();   // the thumb follows the list's new top row
    return;
  }
  FScrollBar->WndProc(Message);
}

void TMRUListboxZk::UpdateScrollBarPos() {
  if (!FScrollBar) return;
  // The previous lock is restored rather than cleared, so a nested call keeps the outer lock.
  const bool Locked = FScrollBarLockMove;
  FScrollBarLockMove = true;
  const int BarWidth = FScrollBar->Width();
  int Top = 0;
  int Height = ClientHeight();
  // A grip at the right shares the bar's column, so the bar is shortened by the grip's height. A
  // top-right grip also pushes the bar down. Example: client height 100 and a 16-pixel top-right
  // grip give top 16 and height 84.
  if (GripAtRight(SizeGrip())) {
    Height -= SizeGrip()->Height();
    if (SizeGrip()->Position() == sgpTopRight) Top = SizeGrip()->Height();
  }
  FScrollBar->SetBounds(ClientWidth() - BarWidth, Top, BarWidth, std::max(Height, 0));
  FScrollBarLockMove = Locked;
}

void TMRUListboxZk::UpdateScrollBar() {
  if (!FScrollBar || !HandleAllocated()) return;
  FScrollBar->SetCtl3D(false);
  UpdateScrollBarPos();
  // Rows counts whole rows, and ItemHeight is clamped to 1 against a zero divisor. Example: client
  // height 105, item height 15 and 10 items give 7 rows, a range of 0..9 and a page of 7.
  const int Rows = ClientHeight() / std::max(ItemHeight(), 1);
  const int Count = ItemCount();
  if (Count > 0 && Rows < Count) {
    FScrollBar->SetParams(TopIndex(), 0, Count - 1);
    FScrollBar->SetPageSize(Rows);
    FScrollBar->SetVisible(true);
    // The grip's triangle window is switched off only when the bar is shown and the grip sits in
    // its column.
    SizeGrip()->SetTriangleWindow(!GripAtRight(SizeGrip()));
  } else {
    FScrollBar->SetVisible(false);
    SizeGrip()->SetTriangleWindow(true);
  }
}

void TMRUListboxZk::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TInUse Use(this);
  TPopupListboxZk::SetBounds(ALeft, ATop, AWidth, AHeight);
  UpdateScrollBar();
}

void TMRUListboxZk::Dispatch(TMessage& Message) {
  TPopupListboxZk::Dispatch(Message);
  // The base handles the message first, so the bar follows the grip's new place.
  if (Message.Msg == WM_SIZEGRIPCHANGEPOSITION || Message.Msg == CM_CHANGED) UpdateScrollBar();
}

bool TMRUListboxZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // The wheel may have moved the top row, so the thumb is refreshed.
  const bool Result = TPopupListboxZk::DoMouseWheelDown(Shift, MousePos);
  UpdateScrollBar();
  return Result;
}

bool TMRUListboxZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  const bool Result = TPopupListboxZk::DoMouseWheelUp(Shift, MousePos);
  UpdateScrollBar();
  return Result;
}
