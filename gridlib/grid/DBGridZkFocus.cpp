// DBGridZkFocus.cpp - the data grid's window around its cells: the flat border, the keys it
// claims from its form (Esc on a changed record, characters for the search), focus going and
// coming (the selection's look, an unfinished Ctrl sort marking, the in-title filter list), and
// keys handed to an open in-title filter list.
#include "gridlib/grid/DBGridZk.h"

#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/WinDraw.h"

// A flat 3-D grid has a one-pixel border of its own instead of the client edge.
void TCustomDBGridZk::CreateParams(TCreateParams& Params) {
  TCustomGridZk::CreateParams(Params);
  FBorderWidth = 0;
  if (Flat() && Ctl3D()) {
    Params.Style &= ~WS_BORDER;
    Params.ExStyle &= ~WS_EX_CLIENTEDGE;
    if (BorderStyle() == bsSingle) FBorderWidth = 1;
  }
  Params.Style |= WS_CLIPCHILDREN;
}

// The border and the row and title heights depend on the flat look.
void TCustomDBGridZk::FlatChanged() {
  UpdateNonClient();
  LayoutChanged();
}

void TCustomDBGridZk::PaintNonClient(HDC DC) {
  if (FBorderWidth == 0) return TCustomGridZk::PaintNonClient(DC);
  DrawFlatBorder(DC);
  TRect R = Rect(0, 0, Width(), Height());
  InflateRect(R, -FBorderWidth, -FBorderWidth);
  if ((WindowStyle() & WS_VSCROLL) && (WindowStyle() & WS_HSCROLL)) {
    const int CX = GetSystemMetrics(SM_CXVSCROLL), CY = GetSystemMetrics(SM_CYHSCROLL);
    DC->Brush()->SetColor(clBtnFace);
    DC->FillRect(Rect(R.Right - CX, R.Bottom - CY, R.Right, R.Bottom));
  }
  PaintScrollBars(DC, R);
}

void TCustomDBGridZk::DrawFlatBorder(HDC DC) {
  if (!Flat() || BorderStyle() != bsSingle || !Ctl3D()) return;
  TRect R = Rect(0, 0, Width(), Height());
  DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT);
}

// The grid counts as active while it or its cell editor has the focus: the current row keeps
// its active look while a cell is being edited.
bool TCustomDBGridZk::GridActive() {
  HWND Focus = GetFocus();
  return Focus && (Focus == this || (InplaceEditor() && Focus == InplaceEditor()));
}

void TCustomDBGridZk::SelectionActiveChanged() {
  if (FSelection->SelectionType() != gstNon) Invalidate();
  else if (HandleAllocated()) InvalidateGridRow(Row());
  FSelectionActive = GridActive();
}

void TCustomDBGridZk::NotifySelectionActive() {
  if (GridActive() != FSelectionActive) SelectionActiveChanged();
  const TEditButtonsShowOptionsZk O = FEditButtonsShowOptions;
  if (O.Contains(sebShowOnlyWhenGridActiveZk) && !O.Contains(sebShowOnlyForCurCellZk) &&
      !O.Contains(sebShowOnlyForCurRowZk))
    Invalidate();
}

void TCustomDBGridZk::WMSetFocusZk(TMessage& Message) {
  TCustomGridZk::Dispatch(Message);
  NotifySelectionActive();
}

void TCustomDBGridZk::WMKillFocusZk(TMessage& Message) {
  // A Ctrl sort marking ends when the focus leaves (the release of Ctrl would never come).
  const bool ToEditor =
      InplaceEditor() && reinterpret_cast<TWinControl*>(Message.WParam) == InplaceEditor();
  if (FSortMarking && !ToEditor) {
    FSortMarking = false;
    SortMarkingChanged();
  }
  TCustomGridZk::Dispatch(Message);
  NotifySelectionActive();
  if (InTitleFilterListVisible(this)) CloseInTitleFilterList(this, false);
}

// Another control's press (LParam) cancels the grid's modes, the filter-row editor's open list
// and the in-title filter list. A press on the list, or on the grid's hot filter button (its
// own press handling opens or closes the list), leaves that list alone.
void TCustomDBGridZk::CMCancelModeZk(TMessage& Message) {
  TCustomGridZk::Dispatch(Message);
  TSTDBGridZkFilter* F = STFilter();
  if (F->FilterEdit) F->FilterEdit->WindowProc(Message);
  if (!InTitleFilterListVisible(this)) return;
  auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
  TPopupListboxZk* List = F->InTitleListbox;
  if (Sender && (Sender == List || List->ContainsControl(Sender))) return;
  if (Sender == this && IsMouseInRect(FTrackingStateRect)) return;
  CloseInTitleFilterList(this, false);
}

// An open in-title filter list takes the keys; the grid does nothing with them, nor with the
// character of the Enter or Esc that closed the list (Enter would open the cell editor).
bool TCustomDBGridZk::FilterListTakesKey(TMessage& Message) {
  TSTDBGridZkFilter* F = STFilter();
  if (!InTitleFilterListVisible(this)) {
    const bool Closing = Message.Msg == WM_CHAR && F->InTitleClosingChar &&
                         Message.WParam == F->InTitleClosingChar;
    F->InTitleClosingChar = 0;
    return Closing;
  }
  Message.Result = F->InTitleListbox->Perform(Message.Msg, Message.WParam, Message.LParam);
  const bool Closer = Message.Msg == WM_KEYDOWN &&
                      (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE);
  if (Closer && !InTitleFilterListVisible(this))
    F->InTitleClosingChar = Message.WParam == VK_RETURN ? u'\r' : u'\x1b';
  return true;
}

bool TCustomDBGridZk::DispatchWindowMessage(TMessage& Message) {
  switch (Message.Msg) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_CHAR:
      return FilterListTakesKey(Message);
    case CM_SYSCOLORCHANGE:
      // The painted buttons were made in the old colours.
      TCustomGridZk::Dispatch(Message);
      ResetEditButtonBitmapCache();
      return true;
    case CM_WANTSPECIALKEY:
      // Esc on a changed record undoes it in the grid rather than pressing the form's Cancel.
      TCustomGridZk::Dispatch(Message);
      if (Message.WParam == VK_ESCAPE && DataSet() && DataSet()->Modified()) Message.Result = 1;
      return true;
    case WM_GETDLGCODE:
      // With the search preferred, typed letters are the grid's, not the buttons' accelerators.
      TCustomGridZk::Dispatch(Message);
      if (FOptionsZk.Contains(dghPreferIncSearch)) Message.Result |= DLGC_WANTCHARS;
      return true;
    case WM_NCCALCSIZE:
      TCustomGridZk::Dispatch(Message);
      if (auto* R = reinterpret_cast<TRect*>(Message.LParam); R && FBorderWidth > 0)
        InflateRect(*R, -FBorderWidth, -FBorderWidth);
      return true;
    case WM_PAINT: WMPaintZk(Message); return true;
    case WM_SETFOCUS: WMSetFocusZk(Message); return true;
    case WM_KILLFOCUS: WMKillFocusZk(Message); return true;
    default: return false;
  }
}
