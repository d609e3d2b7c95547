// Controls.cpp - TControl: messages, geometry, parent, visibility, colour and font, mouse.
#include "platform/controls/Controls.h"
#include "platform/controls/CursorIdents.h"

#include <cstdlib>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysLocale.h"

namespace {
TControl::TPopupMenuHandler& PopupHandler() {
  static TControl::TPopupMenuHandler Handler;
  return Handler;
}
}  // namespace

REGISTER_CLASS(TControlCanvas) {}

TControlCanvas::TControlCanvas() = default;
TControlCanvas::~TControlCanvas() = default;

// Packs the key's low byte together with the modifier flags; the high byte of Key and any
// mouse-button or double-click state in Shift are dropped. For example, Key with Ctrl held gives
// Key | scCtrl.
TShortCut ShortCut(Word Key, TShiftState Shift) {
  TShortCut Result = Key & 0xFF;
  if (Shift.Contains(ssShift)) Result |= scShift;
  if (Shift.Contains(ssCtrl)) Result |= scCtrl;
  if (Shift.Contains(ssAlt)) Result |= scAlt;
  return Result;
}

// Clears Shift first, so whatever the caller's set held before cannot leak into the result. Only
// Shift, Ctrl and Alt can come back.
void ShortCutToKey(TShortCut Value, Word& Key, TShiftState& Shift) {
  Key = Value & 0xFF;
  Shift = {};
  if (Value & scShift) Shift << ssShift;
  if (Value & scCtrl) Shift << ssCtrl;
  if (Value & scAlt) Shift << ssAlt;
}

// The key flags of a mouse message carry Shift, Ctrl and the buttons, but not Alt, so Alt is read
// from the keyboard state at the time of the call. A negative GetKeyState result means the key is
// down.
TShiftState KeysToShiftState(unsigned Keys) {
  TShiftState Result;
  if (Keys & MK_SHIFT) Result << ssShift;
  if (Keys & MK_CONTROL) Result << ssCtrl;
  if (Keys & MK_LBUTTON) Result << ssLeft;
  if (Keys & MK_RBUTTON) Result << ssRight;
  if (Keys & MK_MBUTTON) Result << ssMiddle;
  if (GetKeyState(VK_MENU) < 0) Result << ssAlt;
  return Result;
}

// In a key message, Alt comes from the flag in its key data, while Shift and Ctrl are read from
// the live keyboard state.
TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState Result;
  if (GetKeyState(VK_SHIFT) < 0) Result << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) Result << ssCtrl;
  if (KeyData & KF_ALTDOWN_LPARAM) Result << ssAlt;
  return Result;
}

// Every modifier and button is read from the live keyboard state, for callers that have no message
// to read it from.
TShiftState KeyboardStateToShiftState() {
  TShiftState Result;
  if (GetKeyState(VK_SHIFT) < 0) Result << ssShift;
  if (GetKeyState(VK_CONTROL) < 0) Result << ssCtrl;
  if (GetKeyState(VK_MENU) < 0) Result << ssAlt;
  if (GetKeyState(VK_LBUTTON) < 0) Result << ssLeft;
  if (GetKeyState(VK_RBUTTON) < 0) Result << ssRight;
  if (GetKeyState(VK_MBUTTON) < 0) Result << ssMiddle;
  return Result;
}

// Climbs to the topmost ancestor and returns it only if it is a form. A chain that ends in any
// other control, or a null Control, gives nullptr.
TCustomForm* GetParentForm(const TControl* Control) {
  const TControl* C = Control;
  while (C && C->Parent()) C = C->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(C));
}

// =================================================================================================
// TControl
// =================================================================================================

namespace {
// ORDER CURSORS: the library's table, crSizeAll before its alias crSize.
const TIdentMapEntry kCursors[] = {
    {crArrow, u"crArrow"},         {crIBeam, u"crIBeam"},         {crHourGlass, u"crHourGlass"},
    {crCross, u"crCross"},         {crUpArrow, u"crUpArrow"},     {crSizeAll, u"crSizeAll"},
    {crSizeNESW, u"crSizeNESW"},   {crSizeNS, u"crSizeNS"},       {crSizeNWSE, u"crSizeNWSE"},
    {crSizeWE, u"crSizeWE"},       {crDefault, u"crDefault"},     {crNone, u"crNone"},
    {crDrag, u"crDrag"},           {crNoDrop, u"crNoDrop"},       {crHSplit, u"crHSplit"},
    {crVSplit, u"crVSplit"},       {crMultiDrag, u"crMultiDrag"}, {crSQLWait, u"crSQLWait"},
    {crNo, u"crNo"},               {crAppStart, u"crAppStart"},   {crHelp, u"crHelp"},
    {crHandPoint, u"crHandPoint"}, {crSize, u"crSize"}};
}  // namespace

std::span<const TIdentMapEntry> CursorIdents() { return kCursors; }

// Each Idents call attaches to the property just before it, so both cursor properties map names
// through CursorIdents(). The Stored lambdas write Color, Font and BiDiMode only while the
// matching Parent* flag is off, because a control that follows its parent takes those values from
// the parent.
REGISTER_CLASS(TControl) {
  Class.Property("Left", &TControl::Left, &TControl::SetLeft)
      .Property("Top", &TControl::Top, &TControl::SetTop)
      .Property("Width", &TControl::Width, &TControl::SetWidth)
      .Property("Height", &TControl::Height, &TControl::SetHeight)
      .Property("Align", &TControl::Align, &TControl::SetAlign, alNone)
      .Property("Visible", &TControl::Visible, &TControl::SetVisible, true)
      .Property("Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
      .Property("Hint", &TControl::Hint, &TControl::SetHint)
      .Property("ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
      .Property("Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
      .Idents(CursorIdents())
      .Property("Anchors", &TControl::Anchors, &TControl::SetAnchors, TAnchors{akLeft, akTop})
      .Property("ParentColor", &TControl::ParentColor, &TControl::SetParentColor, true)
      .Property("Color", &TControl::Color, &TControl::SetColor)
      .Idents(ColorIdents())
      .Stored([](const TControl& C) { return !C.ParentColor(); })
      .Property("ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
      .Property("Font", &TControl::Font, &TControl::SetFont)
      .Stored([](const TControl& C) { return !C.ParentFont(); })
      .Property("ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode, true)
      .Property("BiDiMode", &TControl::BiDiMode, &TControl::SetBiDiMode, bdLeftToRight)
      .Stored([](const TControl& C) { return !C.ParentBiDiMode(); })
      .Property("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu)
      .Property("DragMode", &TControl::DragMode, &TControl::SetDragMode, dmManual)
      .Property("DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag)
      .Idents(CursorIdents())
      .Property("DragKind", &TControl::DragKind, &TControl::SetDragKind, dkDrag)
      .Property("OnClick", &TControl::OnClick, &TControl::SetOnClick)
      .Property("OnDblClick", &TControl::OnDblClick, &TControl::SetOnDblClick)
      .Property("OnMouseDown", &TControl::OnMouseDown, &TControl::SetOnMouseDown)
      .Property("OnMouseMove", &TControl::OnMouseMove, &TControl::SetOnMouseMove)
      .Property("OnMouseUp", &TControl::OnMouseUp, &TControl::SetOnMouseUp)
      .Property("OnResize", &TControl::OnResize, &TControl::SetOnResize)
      .Property("OnCanResize", &TControl::OnCanResize, &TControl::SetOnCanResize)
      .Property("OnDragOver", &TControl::OnDragOver, &TControl::SetOnDragOver)
      .Property("OnDragDrop", &TControl::OnDragDrop, &TControl::SetOnDragDrop)
      .Property("OnStartDrag", &TControl::OnStartDrag, &TControl::SetOnStartDrag)
      .Property("OnEndDrag", &TControl::OnEndDrag, &TControl::SetOnEndDrag);
}

// The font's change callback routes every change through FontChanged. FontChanged then turns off
// ParentFont, unless ParentFontChanged is doing the copy.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FFont(std::make_unique<TFont>()) {
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
  FFont->SetOnChange([this](TObject*) { FontChanged(); });
}

TControl::~TControl() {
  // Ending a drag, giving up the capture and leaving the parent (which realigns the siblings)
  // fire events; what their handlers raise goes to the application, never out of here.
  TApplication::RunUnthrowing(this, [this] { DragControlDestroyed(this); });
  // Capture is given up only when this control holds it, so a capture held by another control is
  // left alone.
  if (CaptureControl() == this) TApplication::RunUnthrowing(this, [] { SetCaptureControl(nullptr); });
  if (FParent) TApplication::RunUnthrowing(this, [this] { FParent->RemoveControl(this); });
  if (FPopupMenu) FPopupMenu = nullptr;
}

// --- messages ------------------------------------------------------------------------------------

// The control is in use while it handles the message: a handler's free of it, or of its form,
// waits until the message is done (InUse.h).
LRESULT TControl::Perform(unsigned Msg, WPARAM WParam, LPARAM LParam) {
  // Result starts at 0, so a message that no handler answers returns 0 to the caller.
  const TInUse Use(this);
  TMessage M{Msg, WParam, LParam, 0};
  WindowProc(M);
  return M.Result;
}

void TControl::WindowProc(TMessage& Message) {
  // When FWindowProc is set, it replaces the whole chain. A replacement that still wants the
  // default handling has to call WndProc itself.
  if (FWindowProc)
    FWindowProc(Message);
  else
    WndProc(Message);
}

void TControl::WndProc(TMessage& Message) {
  const unsigned Msg = Message.Msg;
  // This range covers the mouse messages for all three buttons, up to the middle button's double
  // click.
  if (Msg >= WM_MOUSEFIRST && Msg <= WM_MBUTTONDBLCLK) {
    // Without csDoubleClicks a double click is a second press.
    if (!FControlStyle.Contains(csDoubleClicks) &&
        (Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK))
      Message.Msg -= WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    if (Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK) {
      // An automatic drag takes the press: the control hears nothing of it.
      if (FDragMode == dmAutomatic && FDragKind != dkDock) {
        // The drag starts at once when there is no Mouse object or when Mouse asks for immediate
        // drags. Dock drags are left to the normal press handling.
        BeginDrag(!Mouse || Mouse->DragImmediate(), -1);
        return;
      }
      // csLButtonDown is set on a press or a double click and cleared on the release. The press
      // path sets it only after the drag check, so an automatic drag never marks the button down.
      FControlState << csLButtonDown;
    }
    else if (Message.Msg == WM_LBUTTONUP)
      FControlState >> csLButtonDown;
    // Lets the application track the control under the mouse, which the enter and leave notices
    // rely on. Nothing is noted when no Application exists.
    if (Message.Msg == WM_MOUSEMOVE && Application) Application->NoteMouseOver(this);
  }
  Dispatch(Message);
}

void TControl::Dispatch(TMessage& Message) {
  // Unlisted messages go straight to DefaultHandler. WM_SETTEXT goes through SetTextBuf so that
  // CM_TEXTCHANGED follows. Calling DefaultHandler alone would only store the text.
  switch (Message.Msg) {
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_LBUTTONUP:
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_RBUTTONUP:
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_MBUTTONUP:
      WMMouse(Message);
      return;
    case WM_MOUSEMOVE: WMMouseMove(Message); return;
    case WM_MOUSEWHEEL: WMMouseWheel(Message); return;
    case WM_CONTEXTMENU: WMContextMenu(Message); return;
    case WM_CANCELMODE: WMCancelMode(Message); return;
    case CM_MOUSEWHEEL: CMMouseWheel(Message); return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    case CM_MOUSEENTER: CMMouseEnter(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(Message); return;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(Message); return;
    case CM_PARENTBIDIMODECHANGED: CMParentBiDiModeChanged(Message); return;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChanged(Message); return;
    case CM_VISIBLECHANGED: CMVisibleChanged(Message); return;
    case CM_DRAG: CMDrag(Message); return;
    case WM_SETTEXT:
      // LParam carries a pointer to a String, not a character buffer. A null LParam sets the text
      // to empty.
      SetTextBuf(Message.LParam ? *reinterpret_cast<const String*>(Message.LParam) : String());
      Message.Result = 1;
      return;
    // The length is taken through GetText, which performs WM_GETTEXT, so a window proc that
    // supplies its own text is measured too.
    case WM_GETTEXTLENGTH: Message.Result = LRESULT(GetText().size()); return;
    default: DefaultHandler(Message);
  }
}

void TControl::DefaultHandler(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETTEXT:
      // The text lives in FText. A null LParam still reports the length, which lets a caller ask
      // for the size alone.
      if (Message.LParam) *reinterpret_cast<String*>(Message.LParam) = FText;
      Message.Result = LRESULT(FText.size());
      break;
    case WM_SETTEXT:
      FText = Message.LParam ? *reinterpret_cast<const String*>(Message.LParam) : String();
      Message.Result = 1;
      break;
    default: break;
  }
}

// --- geometry ------------------------------------------------------------------------------------

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // OnCanResize and OnResize may free the control; the change goes on after them.
  const TInUse Use(this);
  if (AWidth < 0) AWidth = 0;
  if (AHeight < 0) AHeight = 0;
  // OnCanResize may change the requested size or refuse it. When it refuses, the old size is kept
  // but the move still happens: a call asking for (10, 10, 50, 50) that is refused moves the
  // control to (10, 10) at its old size.
  if (!CanResize(AWidth, AHeight)) {
    AWidth = FWidth;
    AHeight = FHeight;
  }
  // When nothing changes, nothing is recomputed, redrawn or realigned, and OnResize does not fire.
  if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight) return;
  const bool Resized = AWidth != FWidth || AHeight != FHeight;
  FLeft = ALeft;
  FTop = ATop;
  FWidth = AWidth;
  FHeight = AHeight;
  // The anchor distances are re-recorded from the new bounds, so the next realignment keeps the
  // control where it was just placed.
  UpdateAnchorRules();
  BoundsChanged();
  // The whole client area: both the old and the new place are redrawn.
  if (FParent && Visible()) FParent->InvalidateRect(nullptr, true);
  // OnResize fires only when the width or height changed; a pure move does not raise it.
  if (Resized) {
    Resize();
  }
  // Realignment comes last, so the parent lays out its children around the bounds already stored.
  RequestAlign();
}

// The client area is the whole control here, starting at 0,0, so for this class SetClientSize sets
// the bounds directly.
TRect TControl::ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

void TControl::SetClientWidth(int Value) { SetClientSize(Value, ClientHeight()); }
void TControl::SetClientHeight(int Value) { SetClientSize(ClientWidth(), Value); }

void TControl::SetClientSize(int AWidth, int AHeight) {
  TRect Client = ClientRect();
  // Whatever the bounds hold beyond ClientRect is kept. With bounds 100 wide and a client area 90
  // wide, asking for a client width of 200 sets the width to 210.
  SetBounds(FLeft, FTop, FWidth - Client.Width() + AWidth, FHeight - Client.Height() + AHeight);
}

TPoint TControl::ClientOrigin() const {
  // A control without a parent treats its own Left and Top as the screen origin. Otherwise each
  // parent's origin is added on the way up.
  if (!FParent) return {FLeft, FTop};
  TPoint P = FParent->ClientOrigin();
  return {P.X + FLeft, P.Y + FTop};
}

TPoint TControl::ClientToScreen(TPoint P) const {
  TPoint O = ClientOrigin();
  return {P.X + O.X, P.Y + O.Y};
}

TPoint TControl::ScreenToClient(TPoint P) const {
  TPoint O = ClientOrigin();
  return {P.X - O.X, P.Y - O.Y};
}

TPoint TControl::ClientToParent(TPoint P, TWinControl* AParent) const {
  if (!AParent) AParent = FParent;
  if (!AParent) return P;
  // The point goes through screen coordinates, so AParent may be any window and need not be the
  // direct parent. When there is no parent at all, P comes back unchanged.
  return AParent->ScreenToClient(ClientToScreen(P));
}

TPoint TControl::ParentToClient(TPoint P, TWinControl* AParent) const {
  if (!AParent) AParent = FParent;
  if (!AParent) return P;
  return ScreenToClient(AParent->ClientToScreen(P));
}

void TControl::SetAlign(TAlign Value) {
  if (FAlign == Value) return;
  FAlign = Value;
  // Each edge alignment forces the anchors onto the sides the control is glued to. For example,
  // alTop anchors the left, top and right sides. alNone and alCustom leave the anchors as they
  // were.
  if (Value != alNone && Value != alCustom) {
    switch (Value) {
      case alTop: FAnchors = {akLeft, akTop, akRight}; break;
      case alBottom: FAnchors = {akLeft, akRight, akBottom}; break;
      case alLeft: FAnchors = {akLeft, akTop, akBottom}; break;
      case alRight: FAnchors = {akRight, akTop, akBottom}; break;
      case alClient: FAnchors = {akLeft, akTop, akRight, akBottom}; break;
      default: break;
    }
  }
  RequestAlign();
}

void TControl::SetAnchors(TAnchors Value) {
  // There is no equality check, so the anchor distances are re-recorded even when the set is the
  // same.
  FAnchors = Value;
  UpdateAnchorRules();
}

void TControl::UpdateAnchorRules() {
  // Without a parent nothing is recorded, and the distances are taken again once SetBounds runs
  // under a parent.
  if (!FParent) return;
  TRect C = FParent->ClientRect();
  FOriginalParentSize = {C.Width(), C.Height()};
  // For right/bottom anchors: the distances to the parent's far edges.
  FAnchorOrigin = {C.Width() - (FLeft + FWidth), C.Height() - (FTop + FHeight)};
}

void TControl::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  // Turning AutoSize on fits the control at once; turning it off leaves the current size.
  if (Value) AdjustSize();
}

// CanAutoSize returns false here, so AdjustSize keeps the bounds unless an override proposes a
// size.
bool TControl::CanAutoSize(int&, int&) { return false; }
bool TControl::CanResize(int& NewWidth, int& NewHeight) {
  bool Resize = true;
  // The handler gets the width and height by reference, so it may adjust them as well as clear
  // Resize. With no handler, the resize is allowed.
  RaiseEvent(this, FOnCanResize, this, NewWidth, NewHeight, Resize);
  return Resize;
}

void TControl::AdjustSize() {
  int W = FWidth, H = FHeight;
  // W and H start at the current size, so an override that changes only one of them leaves the
  // other as it is.
  if (CanAutoSize(W, H)) SetBounds(FLeft, FTop, W, H);
}

void TControl::RequestAlign() {
  // A control without a parent has nothing to align against.
  if (FParent) FParent->AlignControl(this);
}

void TControl::Resize() {
  RaiseEvent(this, FOnResize, this);
}

void TControl::ChangeScale(int M, int D) {
  // When M equals D the scale is 1, and a D of 0 would divide by zero; both cases leave the bounds
  // alone.
  if (M == D || D == 0) return;
  // Multiplying before dividing keeps precision, and integer division truncates. With M 3 and D 2,
  // a Left of 5 becomes 15 / 2 = 7.
  SetBounds(FLeft * M / D, FTop * M / D, FWidth * M / D, FHeight * M / D);
}

// --- parent and visibility ----------------------------------------------------------------------

void TControl::SetParent(TWinControl* AParent) {
  // FParent is not assigned in this method. The change is left to the old parent's RemoveControl
  // and the new parent's InsertControl, called in that order.
  if (FParent == AParent) return;
  if (AParent == this) throw EInvalidOperation(u"A control cannot have itself as its parent");
  if (FParent) FParent->RemoveControl(this);
  if (AParent) AParent->InsertControl(this);
}

TComponent* TControl::GetParentComponent() const { return FParent; }

void TControl::SetParentComponent(TComponent* Value) {
  // A value that is not a TWinControl, including nullptr, is ignored, so this call never detaches
  // the control from its parent.
  if (auto* W = dynamic_cast<TWinControl*>(Value)) SetParent(W);
}

void TControl::SetVisible(bool Value) {
  if (FVisible == Value) return;
  // VisibleChanging runs while FVisible still holds the old value.
  VisibleChanging();
  FVisible = Value;
  // WParam carries the new visibility for the handlers of CM_VISIBLECHANGED.
  Perform(CM_VISIBLECHANGED, WPARAM(Value), 0);
  // The parent realigns because a hidden control should no longer take space in its layout.
  RequestAlign();
}

void TControl::Show() {
  if (FParent) {
    // Showing a child shows the parents too, as the library does.
    for (TWinControl* P = FParent; P && !dynamic_cast<TCustomForm*>(P); P = P->Parent())
      P->SetVisible(true);
  }
  SetVisible(true);
}

void TControl::Hide() { SetVisible(false); }

bool TControl::IsEnabledInTree() const {
  // One disabled ancestor is enough to make the control unusable, even when its own Enabled flag
  // is on.
  for (const TControl* C = this; C; C = C->Parent())
    if (!C->Enabled()) return false;
  return true;
}

bool TControl::Showing() const {
  // A control without a parent is never Showing here, even when Visible is true.
  return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::BringToFront() {
  if (!FParent) return;
  auto& L = FParent->FControls;
  // std::erase removes every copy of this control, and the control is then placed at the end of
  // the parent's list. SendToBack places it at the start.
  std::erase(L, this);
  L.push_back(this);
  if (auto* W = dynamic_cast<TWinControl*>(this))
    if (auto* Surface = TWindowInternals::Surface(W)) Surface->Raise();
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& L = FParent->FControls;
  std::erase(L, this);
  L.insert(L.begin(), this);
  FParent->InvalidateRect(nullptr, true);
}

// --- text, colour, font --------------------------------------------------------------------------

String TControl::GetText() const {
  String Result;
  // Goes through Perform so that a replaced window proc can supply the text. Perform is not const,
  // hence the cast.
  const_cast<TControl*>(this)->Perform(WM_GETTEXT, 0, LPARAM(&Result));
  return Result;
}

void TControl::SetText(const String& Value) {
  // Equal text returns early, so assigning the same text raises no CM_TEXTCHANGED, while
  // SetTextBuf always raises it.
  if (GetText() == Value) return;
  SetTextBuf(Value);
}

// The text's change events (an edit's OnChange) run inside: what their handlers free waits
// until the change is told (CM_TEXTCHANGED).
void TControl::SetTextBuf(const String& Value) {
  const TInUse Use(this);
  TMessage M{WM_SETTEXT, 0, LPARAM(&Value), 0};
  // DefaultHandler is called directly because Perform(WM_SETTEXT) goes through Dispatch, which
  // calls SetTextBuf again and would recurse.
  DefaultHandler(M);
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetColor(TColor Value) {
  if (FColor != Value) {
    FColor = Value;
    Perform(CM_COLORCHANGED, 0, 0);
  }
  // Setting any colour explicitly, even the current one, stops the control following its parent
  // and makes Color stored.
  FParentColor = false;
}

void TControl::SetParentColor(bool Value) {
  if (FParentColor == Value) return;
  FParentColor = Value;
  // Turning the flag on pulls the parent's colour at once; turning it off keeps the colour the
  // control has now.
  if (Value && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// The value is copied into the control's own font; the control keeps ownership of FFont and the
// caller keeps Value.
void TControl::SetFont(TFont* Value) { FFont->Assign(Value); }

void TControl::SetParentFont(bool Value) {
  if (FParentFont == Value) return;
  FParentFont = Value;
  if (Value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::FontChanged() {
  // Any font change not made by ParentFontChanged counts as an explicit choice and stops the
  // control following its parent.
  if (!FUpdatingFont) FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::ParentColorChanged() {
  if (!FParentColor || !FParent) return;
  // The message is sent only when the colour actually differs.
  if (FColor != FParent->Color()) {
    FColor = FParent->Color();
    Perform(CM_COLORCHANGED, 0, 0);
  }
}

void TControl::ParentFontChanged() {
  if (!FParentFont || !FParent) return;
  // FUpdatingFont is raised around the copy so that FontChanged, if the font reports the change,
  // leaves FParentFont set.
  FUpdatingFont = true;
  FFont->Assign(FParent->Font());
  FUpdatingFont = false;
}

// --- reading order ----------------------------------------------------------------------------

void TControl::SetBiDiMode(TBiDiMode Value) {
  // The parent flag is cleared before the equality check, so setting the current mode still stops
  // the control following its parent.
  FParentBiDiMode = false;
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  // Unlike colour and font, there is no parent check here; ParentBiDiModeChanged does that itself.
  if (Value) Perform(CM_PARENTBIDIMODECHANGED, 0, 0);
}

void TControl::ParentBiDiModeChanged() {
  if (FParentBiDiMode && FParent) FollowBiDiMode(FParent->BiDiMode());
}

void TControl::FollowBiDiMode(TBiDiMode Value) {
  // This changes the mode but, unlike SetBiDiMode, keeps FParentBiDiMode set.
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  Perform(CM_BIDIMODECHANGED, 0, 0);
}

void TControl::CMParentBiDiModeChanged(TMessage& Message) {
  ParentBiDiModeChanged();
  DefaultHandler(Message);
}

bool TControl::UseRightToLeftAlignment() const {
  // Outside a Middle East locale, this and the two checks below are all false. bdRightToLeft turns
  // on all three, bdRightToLeftNoAlign turns on reading and scroll bar, and any other mode except
  // bdLeftToRight turns on reading only.
  return MiddleEastLocale() && FBiDiMode == bdRightToLeft;
}

bool TControl::UseRightToLeftReading() const {
  return MiddleEastLocale() && FBiDiMode != bdLeftToRight;
}

bool TControl::UseRightToLeftScrollBar() const {
  return MiddleEastLocale() && (FBiDiMode == bdRightToLeft || FBiDiMode == bdRightToLeftNoAlign);
}

bool TControl::IsRightToLeft() const {
  return UseRightToLeftReading() || UseRightToLeftAlignment() || UseRightToLeftScrollBar();
}

unsigned TControl::DrawTextBiDiModeFlagsReadingOnly() const {
  return UseRightToLeftReading() ? unsigned(DT_RTLREADING) : 0u;
}

unsigned TControl::DrawTextBiDiModeFlags(unsigned Flags) const {
  if (UseRightToLeftAlignment()) {
    // The check is true when neither the centre nor the right bit is set. Under right-to-left
    // alignment, left text turns right and right text turns left, while centred text stays as it
    // is; for example, DT_LEFT | DT_VCENTER becomes DT_RIGHT | DT_VCENTER.
    if ((Flags & (DT_CENTER | DT_RIGHT)) == DT_LEFT) Flags |= DT_RIGHT;
    else if (Flags & DT_RIGHT) Flags &= ~unsigned(DT_RIGHT);
  }
  return Flags | DrawTextBiDiModeFlagsReadingOnly();
}

void TControl::SetCursor(TCursor Value) {
  if (FCursor == Value) return;
  FCursor = Value;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool Value) {
  // There is no equality check: the parent flag is cleared and CM_SHOWHINTCHANGED fires on every
  // call.
  FShowHint = Value;
  FParentShowHint = false;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool Value) {
  if (FParentShowHint == Value) return;
  FParentShowHint = Value;
  if (Value && FParent) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

// TPopupMenu is declared in Menus.h and derives from TComponent alone, so its TComponent part
// sits at its start; this unit only needs it for free notification.
void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (FPopupMenu == Value) return;
  if (FPopupMenu) reinterpret_cast<TComponent*>(FPopupMenu)->RemoveFreeNotification(this);
  FPopupMenu = Value;
  // Registering for free notification lets Notification clear FPopupMenu when the menu is freed;
  // the old menu's registration is removed first.
  if (Value) reinterpret_cast<TComponent*>(Value)->FreeNotification(this);
}

// The handler is shared by every control. An empty handler makes WMContextMenu skip the popup and
// fall through to the default handling.
void TControl::SetPopupMenuHandler(TPopupMenuHandler Handler) { PopupHandler() = std::move(Handler); }

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // Only removals matter here: each pointer to the freed component is cleared so it is not used
  // after it is gone.
  if (Operation != opRemove) return;
  if (reinterpret_cast<TComponent*>(FPopupMenu) == AComponent) FPopupMenu = nullptr;
  if (FAction == AComponent) FAction = nullptr;
}

TCustomForm* TControl::GetParentForm() const { return ::GetParentForm(this); }

// --- painting ------------------------------------------------------------------------------------

void TControl::Invalidate() {
  // A windowed control repaints its own surface. Any other control asks its parent to repaint the
  // area it covers, and only while it is visible and has a parent.
  if (auto* W = dynamic_cast<TWinControl*>(this)) {
    W->InvalidateRect(nullptr, true);
    return;
  }
  if (FParent && FVisible) {
    TRect R = BoundsRect();
    FParent->InvalidateRect(&R, true);
  }
}

void TControl::Update() {
  // This flushes pending painting on the parent; a control without a parent does nothing.
  if (FParent) FParent->Update();
}

void TControl::Repaint() {
  Invalidate();
  Update();
}

// --- mouse ---------------------------------------------------------------------------------------

bool TControl::MouseCapture() const { return CaptureControl() == this; }

void TControl::SetMouseCapture(bool Value) {
  if (MouseCapture() == Value) return;
  // Giving up the capture is the same for both kinds of control. Taking it goes to the native
  // SetCapture for a windowed control, and otherwise to SetCaptureControl.
  if (!Value) {
    ReleaseCapture();
    return;
  }
  if (auto* W = dynamic_cast<TWinControl*>(this))
    SetCapture(W);
  else
    SetCaptureControl(this);
}

namespace {
// The WParam of a mouse message holds its key flags.
TShiftState MouseShift(const TMessage& M) { return KeysToShiftState(unsigned(M.WParam)); }

void SendCancelMode(TControl* Sender) {
  // Tells the form's active control, with Sender in LParam, that another control is taking the
  // mouse. Nothing is sent without a form or an active control.
  if (TCustomForm* Form = ::GetParentForm(Sender))
    if (TWinControl* Active = Form->ActiveControl())
      Active->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
}
}  // namespace

void TControl::WMMouse(TMessage& Message) {
  const unsigned Msg = Message.Msg;
  // This relies on the same down, up, double-click layout: any message up to the left double click
  // belongs to the left button, and so on.
  const TMouseButton Button = (Msg <= WM_LBUTTONDBLCLK)   ? mbLeft
                              : (Msg <= WM_RBUTTONDBLCLK) ? mbRight
                                                          : mbMiddle;
  // WM_RBUTTONUP, for example, is 4 past WM_LBUTTONDOWN, and 4 % 3 = 1 makes it an up.
  const unsigned Kind = (Msg - WM_LBUTTONDOWN) % 3;   // 0 down, 1 up, 2 double click
  if (Kind == 1) {
    DefaultHandler(Message);
    if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(false);
    // A click needs a left press that marked csClicked and a release inside the client area.
    // Pressing, dragging out to x = -5 and releasing there gives no Click.
    if (Button == mbLeft && FControlState.Contains(csClicked)) {
      FControlState >> csClicked;
      if (ClientRect().Contains({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}))
        Click();
    }
    DoMouseUpMessage(Message, Button);
    return;
  }
  // Other controls are told to cancel their mouse modes before this one captures the mouse.
  SendCancelMode(this);
  DefaultHandler(Message);
  if (FControlStyle.Contains(csCaptureMouse)) SetMouseCapture(true);
  TShiftState Shift;
  // A double click fires DblClick but does not set csClicked, so the release that follows it does
  // not also raise Click.
  if (Kind == 2) {
    if (Button == mbLeft && FControlStyle.Contains(csClickEvents)) DblClick();
    Shift << ssDouble;
  } else if (Button == mbLeft && FControlStyle.Contains(csClickEvents)) {
    FControlState << csClicked;
  }
  DoMouseDownMessage(Message, Button, Shift);
}

void TControl::DoMouseDownMessage(TMessage& Message, TMouseButton Button, TShiftState Shift) {
  // csNoStdEvents suppresses only the mouse events; the capture and click handling in WMMouse have
  // already run.
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseDown(Button, MouseShift(Message) + Shift, GET_X_LPARAM(Message.LParam),
            GET_Y_LPARAM(Message.LParam));
}

void TControl::DoMouseUpMessage(TMessage& Message, TMouseButton Button) {
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseUp(Button, MouseShift(Message), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::WMMouseMove(TMessage& Message) {
  DefaultHandler(Message);
  if (FControlStyle.Contains(csNoStdEvents)) return;
  MouseMove(MouseShift(Message), GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam));
}

void TControl::WMMouseWheel(TMessage& Message) {
  // A nonzero result means this control or an ancestor handled the wheel; only an unhandled wheel
  // reaches DefaultHandler.
  Message.Result = Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
  if (Message.Result == 0) DefaultHandler(Message);
}

void TControl::CMMouseWheel(TMessage& Message) {
  TCMMouseWheel W{Message};
  // The key flags carried in the wheel message become the shift state passed on.
  const TShiftState Shift = KeysToShiftState(W.ShiftState());
  if (DoMouseWheel(Shift, W.WheelDelta(), {W.XPos(), W.YPos()})) {
    Message.Result = 1;
    return;
  }
  // Not handled here: the parent gets its chance, as the native window procedure passes it on.
  if (FParent) Message.Result = FParent->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
}

void TControl::WMContextMenu(TMessage& Message) {
  TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  // (-1, -1): asked from the keyboard (Shift+F10, the Menu key), at no point of the screen.
  const bool FromKeyboard = P.X == -1 && P.Y == -1;
  bool Handled = false;
  // The handler gets client coordinates for a mouse request, and the untouched (-1, -1) for a
  // keyboard request.
  RaiseEvent(this, FOnContextPopup, this, FromKeyboard ? P : ScreenToClient(P), Handled);
  if (Handled) {
    Message.Result = 1;
    return;
  }
  if (FPopupMenu && PopupHandler()) {
    // A keyboard request opens the menu at the control's top-left corner in screen coordinates; a
    // mouse request opens it where the mouse was.
    PopupHandler()(FPopupMenu, this, FromKeyboard ? ClientToScreen({0, 0}) : P);
    Message.Result = 1;
    return;
  }
  DefaultHandler(Message);
  // If the default handling left the message unanswered, the parent gets it with the original
  // screen point.
  if (Message.Result == 0 && FParent) Message.Result = FParent->Perform(WM_CONTEXTMENU, Message.WParam, Message.LParam);
}

void TControl::WMCancelMode(TMessage& Message) {
  // The pending click is dropped, so the release after a cancel does not raise Click.
  FControlState >> csClicked;
  if (MouseCapture()) SetMouseCapture(false);
  DefaultHandler(Message);
}

void TControl::CMHintShow(TMessage& Message) { DefaultHandler(Message); }

// LParam 0: the mouse entered this control; otherwise the notice of a child (LParam) passed
// up to the parents, which does not make the parent entered.
void TControl::CMMouseEnter(TMessage& Message) {
  if (Message.LParam == 0) {
    FMouseInClient = true;
    RaiseEvent(this, FOnMouseEnter, this);
  }
  // Ancestors receive the control that was first entered, not the intermediate child, because a
  // nonzero LParam is passed on unchanged.
  if (FParent) FParent->Perform(CM_MOUSEENTER, 0, Message.LParam ? Message.LParam : LPARAM(this));
  DefaultHandler(Message);
}

void TControl::CMMouseLeave(TMessage& Message) {
  if (Message.LParam == 0) {
    FMouseInClient = false;
    RaiseEvent(this, FOnMouseLeave, this);
  }
  if (FParent) FParent->Perform(CM_MOUSELEAVE, 0, Message.LParam ? Message.LParam : LPARAM(this));
  DefaultHandler(Message);
}

void TControl::CMParentFontChanged(TMessage& Message) {
  ParentFontChanged();
  DefaultHandler(Message);
}

void TControl::CMParentColorChanged(TMessage& Message) {
  ParentColorChanged();
  DefaultHandler(Message);
}

void TControl::CMParentShowHintChanged(TMessage& Message) {
  // The parent's value is copied directly, so FParentShowHint stays set; calling SetShowHint would
  // clear it.
  if (FParentShowHint && FParent) FShowHint = FParent->ShowHint();
  DefaultHandler(Message);
}

void TControl::CMEnabledChanged(TMessage& Message) {
  // Repaints so the control's look follows its new enabled state.
  Invalidate();
  DefaultHandler(Message);
}

void TControl::CMVisibleChanged(TMessage& Message) {
  if (FParent) {
    // The parent is invalidated directly because Invalidate skips a control that is no longer
    // visible, and hiding must still repaint the area it left.
    TRect R = BoundsRect();
    FParent->InvalidateRect(&R, true);
  }
  DefaultHandler(Message);
}

// --- events --------------------------------------------------------------------------------------

void TControl::Click() {
  // An OnClick handler takes precedence: the action runs only when no handler is assigned.
  if (FOnClick) return RaiseEvent(this, FOnClick, this);
  // The action's handler serves this click: the control stays while it runs.
  const TInUse Use(this);
  if (FAction) FAction->Execute();
}

void TControl::DblClick() {
  RaiseEvent(this, FOnDblClick, this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  RaiseEvent(this, FOnMouseDown, this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  RaiseEvent(this, FOnMouseMove, this, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  RaiseEvent(this, FOnMouseUp, this, Button, Shift, X, Y);
}

bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  // An OnMouseWheel handler that sets Result takes the whole delta and leaves the accumulator
  // untouched.
  bool Result = false;
  RaiseEvent(this, FOnMouseWheel, this, Shift, WheelDelta, MousePos, Result);
  if (Result) return true;
  FWheelAccumulator += WheelDelta;
  // Each full notch is one up or down step, and any part of a notch is kept for the next message.
  // Two deltas of 60 give one up step on the second; one delta of -300 gives two down steps and
  // leaves -60.
  while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
    const bool Down = FWheelAccumulator < 0;
    FWheelAccumulator = std::abs(FWheelAccumulator) - WHEEL_DELTA;
    if (Down) {
      FWheelAccumulator = -FWheelAccumulator;
      Result = DoMouseWheelDown(Shift, MousePos);
    } else {
      Result = DoMouseWheelUp(Shift, MousePos);
    }
  }
  // The result reflects only the last step; it is false when no full notch was reached.
  return Result;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  RaiseEvent(this, FOnMouseWheelDown, this, Shift, MousePos, Handled);
  return Handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  bool Handled = false;
  RaiseEvent(this, FOnMouseWheelUp, this, Shift, MousePos, Handled);
  return Handled;
}

// --- actions -------------------------------------------------------------------------------------

void TControl::SetAction(TBasicAction* Value) {
  if (FAction == Value) return;
  // Registering for free notification lets Notification clear FAction when the action is freed;
  // the old action's registration is removed first.
  if (FAction) FAction->RemoveFreeNotification(this);
  FAction = Value;
  if (Value) Value->FreeNotification(this);
}

// The base control handles no action, so both methods report false.
bool TControl::ExecuteAction(TBasicAction*) { return false; }
bool TControl::UpdateAction(TBasicAction*) { return false; }
