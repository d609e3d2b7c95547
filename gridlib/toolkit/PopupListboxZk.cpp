// PopupListboxZk.cpp - the popup list box of the drop-downs.
#include "gridlib/toolkit/PopupListboxZk.h"

#include <algorithm>

#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Type-ahead restarts after a 2000 ms pause and keeps at most 32 characters. The raised frame is 2
// pixels wide.
constexpr unsigned SearchResetMs = 2000;
constexpr size_t MaxSearchLength = 32;
constexpr int RaisedFrameWidth = 2;

}  // namespace

REGISTER_CLASS(TPopupListboxZk) {}

TPopupListboxZk::TPopupListboxZk(TComponent* AOwner)
    : TCustomListBox(AOwner), FLink(this), FSizeGrip(new TSizeGripZk(this)) {
  // The list stays hidden until it is opened. Owner drawing routes each item through DrawItem, and
  // the OnData callbacks feed the virtual style from ExtItems.
  SetVisible(false);
  TControlStyle Style = ControlStyle();
  Style << csReplicatable;
  SetControlStyle(Style);
  SetStyle(lbOwnerDrawFixed);
  SetTabStop(false);
  SetAutoComplete(false);
  // The frame is drawn here (PaintNonClient), not as the list box's client edge.
  SetBorderStyle(bsNone);
  FSizeGrip->SetParent(this);
  SetOnData([this](TWinControl*, int Index, String& Data) { GetExtItemText(Index, Data); });
  SetOnDataObject(
      [this](TWinControl*, int Index, TObject*& Object) { Object = GetExtItemObject(Index); });
  // The owner is told first, then the link is closed here as well, so the list also closes when
  // the owner does not close it.
  FLink.SetOnOutsideClick([this](HWND, TPoint) {
    if (ICloseUpOwnerZk* Owner = CloseUpOwner()) Owner->CloseUp(false);
    FLink.Close();   // an owner that did not know the list was open
    return true;
  });
}

ICloseUpOwnerZk* TPopupListboxZk::CloseUpOwner() const {
  // An owner set explicitly wins over the owner component's interface.
  return FCloseUpOwner ? FCloseUpOwner : dynamic_cast<ICloseUpOwnerZk*>(Owner());
}

void TPopupListboxZk::SetUseItemObjects(bool Value) {
  if (FUseItemObjects == Value) return;
  FUseItemObjects = Value;
  Invalidate();
}

void TPopupListboxZk::SetExtItems(TStrings* Value) {
  FExtItems = Value;
  if (Value) {
    SetStyle(lbVirtualOwnerDraw);
    // The count is read once here, so a later change in the strings needs SetCount.
    SetCount(Value->Count());
  } else {
    SetStyle(lbOwnerDrawFixed);
  }
  Invalidate();
}

void TPopupListboxZk::GetExtItemText(int Index, String& Text) {
  if (FExtItems && Index >= 0 && Index < FExtItems->Count()) Text = FExtItems->Get(Index);
}

TObject* TPopupListboxZk::GetExtItemObject(int Index) {
  if (FExtItems && Index >= 0 && Index < FExtItems->Count()) return FExtItems->Objects(Index);
  return nullptr;
}

TPopupListboxItemZk* TPopupListboxZk::ItemObject(int Index) const {
  if (!FUseItemObjects || Index < 0 || Index >= ItemCount()) return nullptr;
  TObject* Object = nullptr;
  // A virtual list gets its object through OnDataObject, which reads ExtItems. An object that is
  // not a TPopupListboxItemZk gives nullptr.
  if (!IsVirtual())
    Object = Items()->Objects(Index);
  else if (OnDataObject())
    OnDataObject()(const_cast<TPopupListboxZk*>(this), Index, Object);
  return dynamic_cast<TPopupListboxItemZk*>(Object);
}

// The list never has the focus but draws its selected item as focused.
void TPopupListboxZk::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  // This records whether the focused state came in from the list box. The selected item is drawn
  // as focused, and an item object may veto that. The focus rectangle is drawn only when the focus
  // was added here, since DrawFocusRect inverts and a second call would erase it.
  const bool FocusDrawnByList = State.Contains(odFocused);
  if (State.Contains(odSelected)) State << odFocused;
  if (TPopupListboxItemZk* Item = ItemObject(Index)) {
    if (!Item->CanShowFocus(this, Index)) State >> odFocused;
    Item->DrawItem(this, Index, Rect, State);
  } else {
    DefaultDrawItem(Index, Rect, State);
  }
  if (State.Contains(odFocused) && !FocusDrawnByList) DrawFocusRect(Canvas(), Rect);
}

void TPopupListboxZk::SetImageList(TCustomImageList* Value) {
  if (FImageList == Value) return;
  FImageList = Value;
  Invalidate();
}

void TPopupListboxZk::DefaultDrawItem(int Index, const TRect& ARect, TOwnerDrawState State) {
  if (!FImageList) {
    TCustomListBox::DrawItem(Index, ARect, State);
    return;
  }
  // The brush and font colours (highlight for the selected item) are set by the painting.
  TCanvas* C = Canvas();
  int ImageIndex = Index;
  if (FOnGetImageIndex) FOnGetImageIndex(this, Index, ImageIndex);
  // Right to left the image column stands at the right and the text, read right to left, ends
  // two pixels before it.
  const bool Rtl = UseRightToLeftAlignment();
  TRect Column = ARect;
  // The image column is the image width plus 4. Example: 16-pixel images give a 20-pixel column,
  // and left to right the text starts at Left + 21.
  if (Rtl) Column.Left = Column.Right - FImageList->Width() - 4;
  else Column.Right = Column.Left + FImageList->Width() + 4;
  C->FillRect(Column);
  DrawImageCentered(C, Column, FImageList, ImageIndex, State.Contains(odSelected));
  TRect TextRect = ARect;
  const String Text = ItemText(Index);
  if (!Rtl) {
    TextRect.Left = Column.Right;
    C->ExtTextOut(ARect.Left + FImageList->Width() + 5, ARect.Top, ETO_CLIPPED | ETO_OPAQUE, &TextRect, Text);
    return;
  }
  TextRect.Right = Column.Left;
  C->ExtTextOut(TextRect.Right - 2 - C->TextWidth(Text), ARect.Top,
                ETO_CLIPPED | ETO_OPAQUE | ETO_RTLREADING, &TextRect, Text);
}

void TPopupListboxZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // This is reset on every press, so a value cleared by an earlier release does not stay.
  FIsMouseUpCloseListbox = true;
  const int Index = ItemAtPos({X, Y}, true);
  if (TPopupListboxItemZk* Item = ItemObject(Index))
    Item->MouseDown(this, Index, {X, Y}, Button, Shift);
  TCustomListBox::MouseDown(Button, Shift, X, Y);
}

void TPopupListboxZk::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  FIsMouseUpCloseListbox = true;
  const int Index = ItemAtPos({X, Y}, true);
  // The item object may clear the flag before the base class handles the release.
  if (TPopupListboxItemZk* Item = ItemObject(Index))
    Item->MouseUp(this, Index, {X, Y}, Button, Shift, FIsMouseUpCloseListbox);
  TCustomListBox::MouseUp(Button, Shift, X, Y);
}

void TPopupListboxZk::CreateParams(TCreateParams& Params) {
  TCustomListBox::CreateParams(Params);
  SetDropDownParams(Params);
  // Child windows (the grip, the MRU scroll bar) are clipped out of the list's painting. Without
  // Ctl3D the one-pixel window border is the frame.
  Params.Style |= WS_CLIPCHILDREN;
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  Params.ExStyle &= ~WS_EX_CLIENTEDGE;
  Params.WindowClass.style |= CS_SAVEBITS;
}

void TPopupListboxZk::PaintNonClient(HDC DC) {
  if (FBorderWidth == 0) {
    TCustomListBox::PaintNonClient(DC);
    return;
  }
  TRect R = Rect(0, 0, Width(), Height());
  DrawEdge(DC, R, BDR_RAISEDOUTER, BF_RECT);
  InflateRect(R, -1, -1);
  DrawEdge(DC, R, BDR_RAISEDINNER, BF_RECT);
  // Two single-pixel edges cover the 2-pixel frame. After the first 1-pixel inset this inflate by
  // 1 - FBorderWidth adds the rest, so the scroll bars are painted inside the frame.
  InflateRect(R, 1 - FBorderWidth, 1 - FBorderWidth);
  PaintScrollBars(DC, R);
}

int TPopupListboxZk::GetTextHeight() const {
  // A 1x1 bitmap's canvas measures the font, so no window handle is needed.
  TBitmap Probe(1, 1);
  Probe.Canvas()->SetFont(Font());
  return Probe.Canvas()->TextMetrics().tmHeight;
}

int TPopupListboxZk::RowHeight() const {
  return std::max(ItemHeight() > 0 ? ItemHeight() : GetTextHeight(), 1);
}

int TPopupListboxZk::BorderHeight() const { return Height() - ClientHeight(); }

void TPopupListboxZk::SetRowCount(int Value) {
  HandleNeeded();   // the frame is known once the window exists
  // Example: ItemHeight 16, 5 rows and a 4-pixel frame give height 84.
  SetHeight(std::max(Value, 1) * RowHeight() + BorderHeight());
}

void TPopupListboxZk::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TInUse Use(this);
  const int Border = BorderHeight();
  const int Row = RowHeight();
  // Example: frame 4, row 16 and a requested height of 90 give 5 rows and height 84. At least one
  // row is kept, and the size never goes below a scroll-bar square.
  FRowCount = std::max((AHeight - Border) / Row, 1);
  AHeight = std::max(Border + FRowCount * Row, GetSystemMetrics(SM_CYVSCROLL));
  AWidth = std::max(AWidth, GetSystemMetrics(SM_CXVSCROLL));
  TCustomListBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (FSizeGrip) FSizeGrip->UpdatePosition();
  // This is set on every bounds change, not only on a drag of the grip.
  FSizeGripResized = true;
}

void TPopupListboxZk::InvalidateIndex(int Index) {
  if (Index < 0 || !HandleAllocated()) return;
  const TRect R = ItemRect(Index);
  // The area is repainted without erasing its background.
  InvalidateRect(&R, false);
}

void TPopupListboxZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SIZEGRIPCHANGEPOSITION:
      FSizeGrip->ChangePosition(TSizeGripChangePosition(Message.WParam));
      return;
    case WM_NCCALCSIZE:   // the raised frame first, then the border and scroll bars inside it
      // The client area shrinks by the raised frame before the base class places its own border
      // and scroll bars inside it.
      if (auto* R = reinterpret_cast<TRect*>(Message.LParam))
        InflateRect(*R, -FBorderWidth, -FBorderWidth);
      TCustomListBox::Dispatch(Message);
      return;
    case CM_CTL3DCHANGED:   // re-creates the window with the new frame, keeping the rows
      // The width changes before the base class rebuilds the window. SetRowCount then restores the
      // rows, because the frame height has changed.
      FBorderWidth = Ctl3D() ? RaisedFrameWidth : 0;
      TCustomListBox::Dispatch(Message);
      SetRowCount(FRowCount);
      return;
    case CM_MOUSEWHEEL:   // through DoMouseWheel, one row per step
      TWinControl::Dispatch(Message);
      return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      TCustomListBox::Dispatch(Message);
      // The selected item is repainted when the mouse enters or leaves, since hot tracking may
      // have changed it.
      InvalidateIndex(ItemIndex());
      return;
    default: TCustomListBox::Dispatch(Message);
  }
}

// Hot tracking: with no button held, the item under the mouse becomes the selected one.
void TPopupListboxZk::MouseMove(TShiftState Shift, int X, int Y) {
  // The item object under the mouse sees the move before the base class does.
  if (TPopupListboxItemZk* Item = ItemObject(ItemAtPos({X, Y}, true)))
    Item->MouseMove(this, ItemAtPos({X, Y}, true), {X, Y}, Shift);
  TCustomListBox::MouseMove(Shift, X, Y);
  const TPoint P{X, Y};
  // A move reported at the unchanged point is ignored, so only real mouse motion changes the
  // selection.
  if (P == FMousePos) return;
  FMousePos = P;
  if (Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle)) return;
  const int Index = ItemAtPos(P, true);
  // Outside every item (index -1) the selection stays. The old and new hot items are repainted
  // only when the item under the mouse changes.
  if (Index >= 0) SetItemIndex(Index);
  if (Index != FMouseIndex) {
    InvalidateIndex(FMouseIndex);
    InvalidateIndex(Index);
    FMouseIndex = Index;
  }
}

bool TPopupListboxZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // When the base class does not handle the step, the list scrolls one row. True is always
  // returned, so the step counts as handled.
  if (!TCustomListBox::DoMouseWheelDown(Shift, MousePos)) SetTopIndex(TopIndex() + 1);
  return true;
}

bool TPopupListboxZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!TCustomListBox::DoMouseWheelUp(Shift, MousePos)) SetTopIndex(TopIndex() - 1);
  return true;
}

void TPopupListboxZk::KeyPress(Char& Key) {
  // The selected item's object sees the key first, and setting Key to 0 consumes it.
  if (TPopupListboxItemZk* Item = ItemObject(ItemIndex())) {
    bool IsCloseListbox = false;   // not read after a key press
    Item->KeyPress(this, ItemIndex(), IsCloseListbox, KeyboardShiftState(), Key);
    if (Key == 0) return;
  }
  TCustomListBox::KeyPress(Key);
  // Backspace and Escape restart the type-ahead. Printable characters go to the search and are
  // then zeroed, so nothing after this acts on them.
  if (Key == VK_BACK || Key == VK_ESCAPE) {
    FSearchText.clear();
  } else if (Key > 31) {
    SearchFor(Key);
    Key = 0;
  }
}

// Appends Key to the search text (restarted after a pause) and selects the first item that
// starts with it, ignoring case.
void TPopupListboxZk::SearchFor(Char Key) {
  const unsigned Now = GetTickCount();
  // Unsigned subtraction stays right across a wrap of the tick count. The first key always clears
  // the text, since the stored tick is 0. Example: "a" then "b" within 2 s search "ab", and a "c"
  // after a longer pause searches "c".
  if (Now - FSearchTickCount > SearchResetMs) FSearchText.clear();
  FSearchTickCount = Now;
  // Past 32 characters further keys are not added, but the search still runs again.
  if (FSearchText.size() < MaxSearchLength) FSearchText += Key;
  const int Found = IndexOfPrefix(FSearchText);
  if (Found >= 0) SetItemIndex(Found);
}
