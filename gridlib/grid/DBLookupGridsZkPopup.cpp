// DBLookupGridsZkPopup.cpp - the lookup grid as a drop-down: a popup tool window that never
// takes the focus, with a size grip, hover selection and a close-up request on release.
#include "gridlib/grid/DBLookupGridsZk.h"

#include <algorithm>

#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/SizeGripZk.h"
#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"

// The grid starts hidden and flagged as a popup. The size grip is created as its child and drawn
// as a corner triangle, so SetBounds can put it back in its corner.
TPopupDataGridZk::TPopupDataGridZk(TComponent* AOwner)
    : TDBLookupGridZk(AOwner), FLink(this), FSizeGrip(new TSizeGripZk(this)) {
  SetVisible(false);
  TControlStyle Style = ControlStyle();
  Style << csNoDesignVisible << csReplicatable;
  SetControlStyle(Style);
  FPopup = true;
  FSizeGrip->SetTriangleWindow(true);
  FSizeGrip->SetParent(this);
  SetShowHint(true);
}

// The popup link is closed before the grid goes away.
TPopupDataGridZk::~TPopupDataGridZk() { FLink.Close(); }

// The drop-down window parameters come from SetDropDownParams. Without Ctl3D a plain border is
// used, because the raised edge is drawn only when Ctl3D is on. CS_SAVEBITS keeps the screen under
// the popup so it can be restored when the popup hides.
void TPopupDataGridZk::CreateParams(TCreateParams& Params) {
  TDBLookupGridZk::CreateParams(Params);
  SetDropDownParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  Params.WindowClass.style |= CS_SAVEBITS | CS_HREDRAW;
}

// With Ctl3D the raised outer edge is drawn over the whole window rectangle. It lands in the
// one-pixel frame that WM_NCCALCSIZE keeps out of the client area.
void TPopupDataGridZk::PaintNonClient(HDC DC) {
  TDBLookupGridZk::PaintNonClient(DC);
  if (!Ctl3D()) return;
  TRect R = Rect(0, 0, Width(), Height());
  DrawEdge(DC, R, BDR_RAISEDOUTER, BF_RECT);
}

// The grip goes back into its corner after every size change; a window never shrinks below
// one scroll-bar square.
void TPopupDataGridZk::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TInUse Use(this);
  // Example: if SM_CXVSCROLL is 17, a requested width of 3 becomes 17.
  AWidth = std::max(AWidth, GetSystemMetrics(SM_CXVSCROLL));
  AHeight = std::max(AHeight, GetSystemMetrics(SM_CYVSCROLL));
  // Sized is taken before the base call, because afterwards Width and Height already hold the new
  // values. FSizeGripResized is what the combo box's CloseUp reads to decide whether to keep the
  // new rows and width.
  const bool Sized = AWidth != Width() || AHeight != Height();
  TDBLookupGridZk::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FSizeGrip) FSizeGrip->UpdatePosition();
  if (Sized) FSizeGripResized = true;
}

void TPopupDataGridZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZEGRIPCHANGEPOSITION:
      // The low byte of WParam carries the grip's new corner.
      FSizeGrip->ChangePosition(TSizeGripChangePosition(Message.WParam & 0xFF));
      return;
    case WM_MOUSEACTIVATE:
      // A click in the popup does not activate it, so focus and typing stay with the combo box's
      // edit.
      Message.Result = MA_NOACTIVATE;
      return;
    case WM_ERASEBKGND:
      // Reporting the background as erased leaves all painting to the grid.
      Message.Result = 1;
      return;
    case CM_VISIBLECHANGED:   // the bar style put off while hidden
      if (Message.WParam) ApplyScrollBarsStyle();
      break;
    case WM_NCCALCSIZE:   // the raised frame is one pixel inside the window
      // The client rectangle shrinks by one pixel on each side before the base computes the rest.
      if (Ctl3D())
        if (auto* R = reinterpret_cast<TRect*>(Message.LParam)) InflateRect(*R, -1, -1);
      TDBLookupGridZk::Dispatch(Message);
      return;
    default: break;
  }
  TDBLookupGridZk::Dispatch(Message);
}

void TPopupDataGridZk::KeyDown(Word& Key, TShiftState Shift) {
  // The flag covers only this handler. It is cleared on both the normal and the exception path, so
  // KeyValueChanged reports only changes caused by the user's key.
  FUserKeyValueChanged = true;
  try {
    TDBLookupGridZk::KeyDown(Key, Shift);
  } catch (...) {
    FUserKeyValueChanged = false;
    throw;
  }
  FUserKeyValueChanged = false;
}

void TPopupDataGridZk::KeyValueChanged() {
  TDBLookupGridZk::KeyValueChanged();
  // OnUserKeyValueChange fires only for key changes made while a key or mouse handler of this grid
  // is running.
  if (FUserKeyValueChanged && FOnUserKeyValueChange) FOnUserKeyValueChange(this);
}

void TPopupDataGridZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FUserKeyValueChanged = true;
  // FKeySelection records that a press started in this grid; MouseUp closes the list only after
  // such a press.
  FKeySelection = true;
  try {
    TDBLookupGridZk::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    FUserKeyValueChanged = false;
    throw;
  }
  FUserKeyValueChanged = false;
}

void TPopupDataGridZk::MouseMove(TShiftState Shift, int X, int Y) {
  FUserKeyValueChanged = true;
  try {
    TDBLookupGridZk::MouseMove(Shift, X, Y);
    const bool Buttons = Shift.Contains(ssLeft) || Shift.Contains(ssRight) ||
                         Shift.Contains(ssMiddle);
    // Hover selection: moving with no button held over a data row selects that row, so the list
    // follows the pointer.
    if (!Buttons && !ReadOnly() && FListActive && InDataRows(Y)) SelectRowAt(X, Y);
  } catch (...) {
    FUserKeyValueChanged = false;
    throw;
  }
  FUserKeyValueChanged = false;
}

void TPopupDataGridZk::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The state and the tracking flag are read before the base MouseUp, which can change them.
  const TDBGridZkState Before = GridState();
  const bool Tracking = FLookupTracking;
  TDBLookupGridZk::MouseUp(Button, Shift, X, Y);
  // Only a plain release that ends lookup tracking begun by a press in this grid asks for a
  // close-up.
  if (Before != dgsNormal || !FKeySelection || !Tracking || !FOnMouseCloseUp) return;
  FKeySelection = false;
  // A release outside the window closes the list without accepting.
  if (!Rect(0, 0, Width(), Height()).Contains({X, Y})) {
    FOnMouseCloseUp(this, false);
    return;
  }
  const TRect Data = DataRect();
  const int Row = MouseCoord(X, Y).Y;
  // The release accepts when it falls on the special row, or on a data row inside the data
  // rectangle.
  const bool OnSpec = Row >= 0 && Row == SpecRowGridRow();
  const bool OnData = Row >= TopDataOffset() && Data.Contains({X, Y});
  if (OnSpec || OnData) FOnMouseCloseUp(this, true);
}

REGISTER_CLASS(TPopupDataGridZk) {}

void RegisterDBLookupGridsZkClasses() {
  // The popup grid is registered together with the lookup grid and its column classes.
  RegisterClasses({TDBLookupGridZk::ClassInfo(), TPopupDataGridZk::ClassInfo(),
                   TDBLookupGridColumnZk::ClassInfo(), TGridColumnSpecCellZk::ClassInfo(),
                   TDBLookupGridColumnDefValuesZk::ClassInfo()});
}
