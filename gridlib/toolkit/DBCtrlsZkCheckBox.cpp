// DBCtrlsZkCheckBox.cpp - the data-aware check box: three states mapped to a field or an own
// value, toggling by click, Space and button commands, and its own painting.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include "gridlib/toolkit/DBCtrlsZk_p.h"

#include <algorithm>

#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBBiDi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

// Splits List at each ';', trims every item and compares it to Text without regard to case; an
// empty List matches nothing. Example: List "Y; Yes" and Text "yes" match on the second item.
bool ValueInList(const String& List, const String& Text) {
  if (List.empty()) return false;
  // Every item counts, so a list ending with ';' also matches the empty text.
  std::size_t Start = 0;
  for (;;) {
    std::size_t End = List.find(u';', Start);
    if (End == String::npos) End = List.size();
    if (CompareTextIgnoreCase(Trim(List.substr(Start, End - Start)), Text) == 0) return true;
    // The last item has been tested without a match.
    if (End == List.size()) return false;
    Start = End + 1;
  }
}

namespace {
// Returns the trimmed text before the first ';', or the whole trimmed list when there is none
// (find gives npos and substr runs to the end). Example: "Y;Yes" gives "Y"; this is the value
// written back to a field.
String FirstItem(const String& List) { return Trim(List.substr(0, List.find(u';'))); }
}  // namespace

// Starts at 97 by 17 pixels with double clicks removed from the style, then gives the link the
// unbound value false so an unbound box starts unchecked. Data changes and posting requests from
// the link are routed into DataChange and UpdateData.
TCustomDBCheckBoxZk::TCustomDBCheckBoxZk(TComponent* AOwner)
    : TButtonControl(AOwner), FDataLink(std::make_unique<TFieldDataLinkZk>()) {
  SetBounds(0, 0, 97, 17);
  SetTabStop(true);
  SetControlStyle((ControlStyle() - TControlStyle{csDoubleClicks}) +
                  TControlStyle{csReplicatable, csClickEvents});
  FDataLink->SetControl(this);
  FDataLink->DataIndependentValue = Variant(false);
  FDataLink->OnDataChange = [this](TObject*) { DataChange(); };
  FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
}

// Detaches the callbacks before dropping the data source, so detaching cannot call back into a
// control that is being destroyed.
TCustomDBCheckBoxZk::~TCustomDBCheckBoxZk() {
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->SetDataSource(nullptr);
}

// --- properties -----------------------------------------------------------------------------------

void TCustomDBCheckBoxZk::SetAlignment(TLeftRight Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  // Alignment and Flat recreate the window rather than only repainting.
  RecreateWnd();
  Invalidate();
}

void TCustomDBCheckBoxZk::SetAlwaysShowBorder(bool Value) {
  if (Value == FAlwaysShowBorder) return;
  FAlwaysShowBorder = Value;
  Invalidate();
}

void TCustomDBCheckBoxZk::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  RecreateWnd();
  Invalidate();
}

// The mapping from field text to state has changed, so the state is read again; DataChange also
// clears the modified flag.
void TCustomDBCheckBoxZk::SetValueChecked(const String& Value) {
  FValueCheck = Value;
  DataChange();
}

void TCustomDBCheckBoxZk::SetValueUnchecked(const String& Value) {
  FValueUncheck = Value;
  DataChange();
}

void TCustomDBCheckBoxZk::SetDataField(const String& Value) { FDataLink->SetFieldName(Value); }

// A fixed data source is kept while loading. FreeNotification makes Notification hear of the
// source's removal so the link is cleared there.
void TCustomDBCheckBoxZk::SetDataSource(TDataSource* Value) {
  if (!(FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading)))
    FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

void TCustomDBCheckBoxZk::Notification(TComponent* AComponent, TOperation Operation) {
  TButtonControl::Notification(AComponent, Operation);
  if (Operation == opRemove && FDataLink && AComponent == DataSource()) SetDataSource(nullptr);
}

// The state is streamed only for an unbound box and only when it differs from unchecked, the
// default.
bool TCustomDBCheckBoxZk::IsStateStored() const {
  return FDataLink->DataIndepended() && FState != cbUnchecked;
}

bool TCustomDBCheckBoxZk::IsDataIndepended() { return FDataLink->DataIndepended(); }

bool TCustomDBCheckBoxZk::ExecuteAction(TBasicAction* Action) {
  return TButtonControl::ExecuteAction(Action);
}

bool TCustomDBCheckBoxZk::UpdateAction(TBasicAction* Action) {
  return TButtonControl::UpdateAction(Action);
}

// --- state and data -------------------------------------------------------------------------------

TCheckBoxState TCustomDBCheckBoxZk::GetStateFromData() {
  // Unbound: true gives checked and false gives unchecked; any other value, such as Null, gives
  // grayed.
  if (FDataLink->DataIndepended()) {
    if (VariantsEqual(FDataLink->DataIndependentValue, Variant(true))) return cbChecked;
    if (VariantsEqual(FDataLink->DataIndependentValue, Variant(false))) return cbUnchecked;
    return cbGrayed;
  }
  TField* F = Field();
  // A bound box with no field reads as unchecked.
  if (!F) return cbUnchecked;
  // A Boolean field with the default "True"/"False" lists is read directly, with Null as grayed.
  // Otherwise the field text is looked up in the lists, the checked list first. Example:
  // ValueChecked "Y;Yes" and field text "yes" give cbChecked; text found in neither list gives
  // cbGrayed.
  if (dynamic_cast<TBooleanField*>(F) && FValueCheck == u"True" && FValueUncheck == u"False") {
    if (F->IsNull()) return cbGrayed;
    return F->AsBoolean() ? cbChecked : cbUnchecked;
  }
  const String Text = F->Text();
  if (ValueInList(FValueCheck, Text)) return cbChecked;
  if (ValueInList(FValueUncheck, Text)) return cbUnchecked;
  return cbGrayed;
}

// InternalSetState marks the box modified on any change, so the flag is cleared afterwards: a
// value loaded from data is not an edit.
void TCustomDBCheckBoxZk::DataChange() {
  InternalSetState(GetStateFromData());
  FModified = false;
}

// Returns early on an unchanged state, so OnClick fires only on a real change. The native button
// is told the new state when a window exists.
void TCustomDBCheckBoxZk::InternalSetState(TCheckBoxState Value) {
  if (Value == FState) return;
  FState = Value;
  if (HandleAllocated()) Perform(BM_SETCHECK, WPARAM(Value), 0);
  // The click event only: the virtual Click toggles.
  if (!ClicksDisabled() && OnClick()) OnClick()(this);
  // Marking the box modified lets Escape be claimed by Dispatch for reverting.
  Invalidate();
  FModified = true;
}

// Unbound, grayed becomes Null and the others become true or false. Bound, grayed clears the field
// and a Boolean field takes the bool regardless of the lists. Any other field takes the first item
// of the matching list, e.g. "N" from ValueUnchecked "N;No".
void TCustomDBCheckBoxZk::InternalUpdatePostData() {
  if (FDataLink->DataIndepended()) {
    FDataLink->SetValue(FState == cbGrayed ? Null() : Variant(FState == cbChecked));
    return;
  }
  TField* F = Field();
  if (!F) return;
  if (FState == cbGrayed) F->Clear();
  else if (dynamic_cast<TBooleanField*>(F)) F->SetAsBoolean(FState == cbChecked);
  else F->SetText(FirstItem(FState == cbChecked ? FValueCheck : FValueUncheck));
}

// At design time a bound box ignores the call. Otherwise the dataset is put into edit before the
// state changes and the value is posted at once, unless a post is already running. If posting
// throws, the link is reset to the field's value and the error passes on.
void TCustomDBCheckBoxZk::SetState(TCheckBoxState Value) {
  if (ComponentState().Contains(csDesigning) && !FDataLink->DataIndepended()) return;
  if (!FDataLink->DataIndepended())
    if (TDataSet* Set = FDataLink->DataSet()) Set->Edit();
  InternalSetState(Value);
  if (FDataPosting) return;
  try {
    UpdateData();
  } catch (...) {
    FDataLink->Reset();
    throw;
  }
}

void TCustomDBCheckBoxZk::SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }

// A true result from the handler means the value was posted there; UpdateData then skips the
// default write.
bool TCustomDBCheckBoxZk::DoUpdateData() {
  return FireUpdateData(FOnUpdateData, this, FDataPosting);
}

void TCustomDBCheckBoxZk::UpdateData() {
  if (!DoUpdateData()) InternalUpdatePostData();
}

// Does nothing unless the link can enter edit mode. States cycle unchecked, grayed (only with
// AllowGrayed), checked, unchecked. Example: without AllowGrayed, unchecked goes straight to
// checked. The value is only marked modified here and is written when the link asks for
// UpdateData, for instance on exit.
void TCustomDBCheckBoxZk::Toggle() {
  if (!FDataLink->Edit()) return;
  switch (FState) {
    case cbUnchecked: InternalSetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: InternalSetState(cbUnchecked); break;
    case cbGrayed: InternalSetState(cbChecked); break;
  }
  FDataLink->Modified();
  Invalidate();
}

// --- input ----------------------------------------------------------------------------------------

// The mouse click, BN_CLICKED and the caption's accelerator all end here; the native button's
// own release emulation is not used, so each of them toggles once.
void TCustomDBCheckBoxZk::Click() { Toggle(); }

// Focusing runs with clicks disabled, so a state change made while focus moves does not fire
// OnClick. The result reports whether focus really arrived; the callers ignore the press when
// focus stayed elsewhere.
bool TCustomDBCheckBoxZk::TakeFocusFirst() {
  if (Focused() || ComponentState().Contains(csDesigning)) return true;
  SetClicksDisabled(true);
  if (CanFocus()) SetFocus();
  SetClicksDisabled(false);
  return Focused();
}

// Records the press only for painting; toggling happens in Click.
void TCustomDBCheckBoxZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (!TakeFocusFirst()) return;
    FMousePressed = true;
    FMouseInside = true;
    Invalidate();
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

// Repaints only when the pointer crosses the client edge during a press, so the square looks
// pressed just while the pointer is inside.
void TCustomDBCheckBoxZk::MouseMove(TShiftState Shift, int X, int Y) {
  const bool Inside = ClientRect().Contains({X, Y});
  if (FMousePressed && Inside != FMouseInside) {
    FMouseInside = Inside;
    Invalidate();
  }
  TWinControl::MouseMove(Shift, X, Y);
}

void TCustomDBCheckBoxZk::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft && FMousePressed) {
    FMousePressed = false;
    Invalidate();
  }
  TWinControl::MouseUp(Button, Shift, X, Y);
}

// The flag makes auto-repeat Space presses repaint only once.
void TCustomDBCheckBoxZk::KeyDown(Word& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  if (Key == VK_SPACE && !FToggleKeyDown) {
    FToggleKeyDown = true;
    Invalidate();
  }
}

// Toggles on release, and only after a press seen here; cancel mode clears the flag so a later
// release does nothing.
void TCustomDBCheckBoxZk::KeyUp(Word& Key, TShiftState Shift) {
  TWinControl::KeyUp(Key, Shift);
  if (Key == VK_SPACE && FToggleKeyDown) {
    FToggleKeyDown = false;
    Toggle();
  }
}

// Space and Backspace put the link into edit mode. Escape restores the field's value and is
// swallowed.
void TCustomDBCheckBoxZk::KeyPress(Char& Key) {
  TButtonControl::KeyPress(Key);
  if (Key == VK_SPACE || Key == VK_BACK) {
    FDataLink->Edit();
  } else if (Key == VK_ESCAPE) {
    FDataLink->Reset();
    Key = 0;
  }
}

// The record is updated before the exit goes on. On failure focus is taken back and the error
// passes on, so the exit does not complete.
void TCustomDBCheckBoxZk::CMExitMessage(TMessage& Message) {
  try {
    FDataLink->UpdateRecord();
  } catch (...) {
    SetFocus();
    throw;
  }
  TButtonControl::Dispatch(Message);
}

void TCustomDBCheckBoxZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_EXIT: CMExitMessage(Message); return;
    case CM_GETDATALINK: Message.Result = LRESULT(FDataLink.get()); return;
    case CM_WANTSPECIALKEY:
      // Escape is claimed only while there is an unposted change, so the revert in KeyPress gets
      // it.
      if (Message.WParam == VK_ESCAPE && FModified) {
        Message.Result = 1;
        return;
      }
      break;
    // Check messages are answered from FState and never reach the native button, which keeps its
    // drawing out of the way; the control paints its own square.
    case BM_GETCHECK: Message.Result = LRESULT(FState); return;
    case BM_SETCHECK: Invalidate(); return;
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      FMouseAboveControl = Message.Msg == CM_MOUSEENTER;
      Invalidate();
      break;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      TButtonControl::Dispatch(Message);
      if (FMousePressed) {
        // The release no longer counts as a click.
        FMousePressed = false;
        SetControlState(ControlState() - TControlState{csClicked});
        if (MouseCapture()) SetMouseCapture(false);
      }
      // Cancel mode also drops a held Space, so its release no longer toggles.
      FToggleKeyDown = false;
      Invalidate();
      return;
    // A double click must first win focus like a single press.
    case WM_LBUTTONDBLCLK:
      if (!TakeFocusFirst()) return;
      break;
    default: break;
  }
  TButtonControl::Dispatch(Message);
}

void TCustomDBCheckBoxZk::CreateWnd() {
  TButtonControl::CreateWnd();
  // A recreated window takes over the current state.
  Perform(BM_SETCHECK, WPARAM(FState), 0);
}

// --- painting -------------------------------------------------------------------------------------

TCanvas* TCustomDBCheckBoxZk::PaintCanvas() const { return FPaintDC ? FPaintDC : Canvas(); }

// FPaintDC points PaintCanvas at the given device context for the paint only and is cleared on
// both exits, including an exception.
void TCustomDBCheckBoxZk::PaintWindow(HDC DC) {
  FPaintDC = DC;
  DC->Font()->Assign(Font());
  DC->Brush()->SetStyle(bsSolid);
  DC->Brush()->SetColor(Color());
  DC->FillRect(ClientRect());
  try {
    PaintControl();
  } catch (...) {
    FPaintDC = nullptr;
    throw;
  }
  FPaintDC = nullptr;
}

void TCustomDBCheckBoxZk::PaintControl() {
  // A painted copy shows the state read from data, with no focus, hot or pressed look.
  if (ControlState().Contains(csPaintCopy)) {
    PaintState(GetStateFromData(), false, false, false);
    return;
  }
  // The mouse counts as pressing only while above the control, held and inside the client area; a
  // held Space always does.
  const bool Pressed = (FMouseAboveControl && FMousePressed && FMouseInside) || FToggleKeyDown;
  PaintState(FState, Focused(), FMouseAboveControl, Pressed);
}

bool TCustomDBCheckBoxZk::UseRightToLeftAlignment() const {
  return DBUseRightToLeftAlignment(this, Field());
}

void TCustomDBCheckBoxZk::PaintState(TCheckBoxState State, bool Focused, bool Hot,
                                     bool Pressed) {
  TCanvas* C = PaintCanvas();
  C->Brush()->SetColor(Color());
  const TRect Client = ClientRect();
  // The caption stands on the Alignment side, the square on the other; mirrored right to left.
  const bool SquareRight = (FAlignment == taLeftJustify) != UseRightToLeftAlignment();
  const TRect Square = CalcCheckBoxRect(Client, SquareRight ? 1 : 0, 1);
  // The caption keeps a 5-pixel gap from the square.
  const TRect Caption = SquareRight ? Rect(0, 0, Square.Left - 5, Client.Bottom)
                                    : Rect(Square.Right + 5, 0, Client.Right, Client.Bottom);
  PaintCaption(Caption, Focused, Hot, Pressed);
  PaintCheckSquare(Square, State, Focused, Hot, Pressed);
}

// Measures the text with DT_CALCRECT and centres it vertically: ClientHeight 17 and H 13 give a
// top of 2. Disabled text is drawn twice, a highlight copy shifted by one pixel under the gray
// text.
void TCustomDBCheckBoxZk::PaintCaption(TRect R, bool Focused, bool, bool) {
  TCanvas* C = PaintCanvas();
  C->Font()->Assign(Font());
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsClear);
  const String Text = Caption();
  const unsigned Flags = DT_SINGLELINE | DrawTextBiDiModeFlagsReadingOnly();
  TRect T = R;
  DrawText(C, Text, T, DT_CALCRECT | Flags);
  const int H = T.Height();
  // Mirrored, the caption ends at its rectangle's right edge, as it starts at the left one.
  const int TextLeft = UseRightToLeftAlignment() ? R.Right - T.Width() : R.Left;
  T = Rect(TextLeft, (ClientHeight() - H) / 2, TextLeft + T.Width(), (ClientHeight() - H) / 2 + H);
  if (IsEnabledInTree() || ComponentState().Contains(csDesigning)) {
    DrawText(C, Text, T, Flags);
  } else {
    TRect Shadow = T;
    OffsetRect(Shadow, 1, 1);
    C->Font()->SetColor(clBtnHighlight);
    DrawText(C, Text, Shadow, Flags);
    C->Font()->SetColor(clGrayText);
    DrawText(C, Text, T, Flags);
  }
  if (!Focused) return;
  // The focus frame grows by one pixel, one more at the bottom, and is clipped to the client area.
  InflateRect(T, 1, 1);
  T.Bottom += 1;
  T.Left = std::max(T.Left, 0);
  T.Top = std::max(T.Top, 0);
  T.Right = std::min(T.Right, ClientWidth());
  T.Bottom = std::min(T.Bottom, ClientHeight());
  C->Brush()->SetStyle(bsSolid);
  DrawFocusRect(C, T);
}

void TCustomDBCheckBoxZk::PaintCheckSquare(TRect R, TCheckBoxState State, bool Focused, bool Hot,
                                           bool Pressed) {
  // The border is drawn when hot or focused, or with AlwaysShowBorder while themes are off.
  const bool Active = Hot || Focused || (FAlwaysShowBorder && !ThemesActive());
  PaintEditButtonCached(PaintCanvas(), R, Color(), State,
                        IsEnabledInTree() || ComponentState().Contains(csDesigning), Active,
                        FFlat, Pressed ? 1 : 0, bcsCheckboxZk);
}
