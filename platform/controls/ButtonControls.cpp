// ButtonControls.cpp - TButtonControl, TButton, TCustomCheckBox and TRadioButton.
#include "platform/controls/StdCtrls.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/StdCtrls_p.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

// Caption is published through SetCaption, so a stored caption is applied by the same setter that
// code calls.
REGISTER_CLASS(TButtonControl) {
  Class.Property("Caption", &TButtonControl::Caption, &TButtonControl::SetCaption);
}
REGISTER_CLASS(TButton) {
  Class.Property("Default", &TButton::Default, &TButton::SetDefault, false)
      .Property("Cancel", &TButton::Cancel, &TButton::SetCancel, false)
      .Property("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, mrNone)
      .Property("Action", &TButton::Action, &TButton::SetAction)
      .Property("WordWrap", &TButton::WordWrap, &TButton::SetWordWrap, false);
  PublishWinControlMembers(Class);
}
// TCustomCheckBox publishes only its own check box properties; TCheckBox below adds Action,
// WordWrap and the windowed control members.
REGISTER_CLASS(TCustomCheckBox) {
  Class.Property("AllowGrayed", &TCustomCheckBox::AllowGrayed, &TCustomCheckBox::SetAllowGrayed,
                 false)
      .Property("Checked", &TCustomCheckBox::Checked, &TCustomCheckBox::SetChecked, false)
      .Property("State", &TCustomCheckBox::State, &TCustomCheckBox::SetState, cbUnchecked)
      .Property("Alignment", &TCustomCheckBox::Alignment, &TCustomCheckBox::SetAlignment,
                taRightJustify);
}
REGISTER_CLASS(TCheckBox) {
  Class.Property("Action", &TCheckBox::Action, &TCheckBox::SetAction)
      .Property("WordWrap", &TCheckBox::WordWrap, &TCheckBox::SetWordWrap, false);
  PublishWinControlMembers(Class);
}
REGISTER_CLASS(TRadioButton) {
  Class.Property("Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false)
      .Property("Alignment", &TRadioButton::Alignment, &TRadioButton::SetAlignment, taRightJustify)
      .Property("Action", &TRadioButton::Action, &TRadioButton::SetAction)
      .Property("WordWrap", &TRadioButton::WordWrap, &TRadioButton::SetWordWrap, false);
  PublishWinControlMembers(Class);
}

namespace {

// The caption drawn beside a check mark or radio circle, with its focus frame.
void PaintButtonCaption(TCanvas* C, TWinControl* Control, const TRect& TextArea, bool Focused) {
  // DrawText gets a copy, because the DT_CALCRECT call below writes the measured size into its
  // rectangle, and TextArea must stay intact for placing the focus frame.
  TRect R = TextArea;
  // Right to left the caption stands against the mark on its right and reads right to left.
  const unsigned Flags = Control->DrawTextBiDiModeFlags(DT_LEFT | DT_VCENTER | DT_SINGLELINE);
  C->Brush()->SetStyle(bsClear);
  if (!Control->IsEnabledInTree()) C->Font()->SetColor(clGrayText);
  DrawText(C, Control->Caption(), R, Flags);
  if (!Focused) return;
  TRect F = TextArea;
  DrawText(C, Control->Caption(), F, Flags | DT_CALCRECT);
  // The measured caption is centred vertically in the text area. For example, with TextArea.Top 0,
  // a height of 17 and a text height of 13, F.Top is 0 + (17 - 13) / 2 = 2 and F.Bottom is 15.
  F.Top = TextArea.Top + (TextArea.Height() - F.Height()) / 2;
  F.Bottom = F.Top + F.Height();
  // With DT_RIGHT the caption was drawn against TextArea.Right, but the measured rectangle starts
  // at TextArea.Left, so it is shifted right until the two right edges meet.
  if (Flags & DT_RIGHT) OffsetRect(F, TextArea.Right - F.Right, 0);
  // This grows the frame by one pixel on each side so that it does not touch the caption's glyphs.
  InflateRect(F, 1, 1);
  // The brush was set to clear for the caption, so it is made solid again before the frame is
  // drawn.
  C->Brush()->SetStyle(bsSolid);
  DrawFocusRect(C, F);
}

// The mark's square (the system's check box size) and the text area of a check box or radio
// button. The mark stands left of the caption for taRightJustify, right of it for
// taLeftJustify; a control aligning right to left mirrors that.
void SplitButtonArea(const TControl* Control, TLeftRight Alignment, TRect& Mark, TRect& TextArea) {
  const TRect Client = Control->ClientRect();
  const int Size = GetSystemMetrics(SM_CXCHECKBOX);
  const int Top = Client.Top + (Client.Height() - Size) / 2;
  // The != swaps the sides under right-to-left alignment. taRightJustify puts the mark on the
  // left, unless right-to-left alignment is in use, which puts it on the right.
  if ((Alignment == taRightJustify) != Control->UseRightToLeftAlignment()) {
    // For example, a client area 97 wide and 17 high with Size 13 gives Top = (17 - 13) / 2 = 2.
    // The mark then covers 0..13 and the text runs from 17 to 97, leaving a 4 pixel gap.
    Mark = Bounds(Client.Left, Top, Size, Size);
    TextArea = Rect(Client.Left + Size + 4, Client.Top, Client.Right, Client.Bottom);
  } else {
    Mark = Bounds(Client.Right - Size, Top, Size, Size);
    TextArea = Rect(Client.Left, Client.Top, Client.Right - Size - 4, Client.Bottom);
  }
}

}  // namespace

// --- TButtonControl -----------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  // The control canvas draws on this control. The style lets the caption be set, double clicks
  // arrive and the mouse be captured.
  FCanvas->SetControl(this);
  SetControlStyle({csSetCaption, csDoubleClicks, csCaptureMouse});
  SetTabStop(true);
}

// There is no equality check here, so each call repaints.
void TButtonControl::SetWordWrap(bool Value) {
  FWordWrap = Value;
  Invalidate();
}

void TButtonControl::SetPressed(bool Value) {
  // The early return skips a repaint when nothing changed. This matters because MouseMove calls
  // this on every move during a press.
  if (FPressed == Value) return;
  FPressed = Value;
  Invalidate();
}

void TButtonControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = DLGC_BUTTON; return;
    case CM_DIALOGCHAR:
      // The accelerator is handled only when the character matches the caption's accelerator and
      // the control can take focus. The click is sent only if the focus actually arrived. Result 1
      // marks the key as used; otherwise the base class handles it.
      if (IsAccel(Char(Message.WParam), Caption()) && CanFocus()) {
        SetFocus();
        if (Focused()) Perform(CN_COMMAND, MAKEWPARAM(0, BN_CLICKED), LPARAM(this));
        Message.Result = 1;
        return;
      }
      TWinControl::Dispatch(Message);
      return;
    case CN_COMMAND:
      // Mouse, Space and accelerator clicks all arrive here as BN_CLICKED. This makes
      // FClicksDisabled the one place that suppresses all of them.
      if (HIWORD(Message.WParam) == BN_CLICKED && !FClicksDisabled) Click();
      return;
    case WM_CANCELMODE:
    case CM_CANCELMODE:
      // Cancelling ends a press without a click. Clearing FPressInside keeps a later MouseUp from
      // clicking.
      FPressInside = false;
      SetPressed(false);
      TWinControl::Dispatch(Message);
      return;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_ENABLEDCHANGED:
    case CM_TEXTCHANGED:
      TWinControl::Dispatch(Message);
      // The repaint comes after the base handler, so painting sees the new focus, enabled state or
      // text.
      Invalidate();
      return;
    default: TWinControl::Dispatch(Message);
  }
}

void TButtonControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    // FPressInside records that the press began on this control. MouseUp clicks only when it is
    // set.
    FPressInside = true;
    SetPressed(true);
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TButtonControl::MouseMove(TShiftState Shift, int X, int Y) {
  // While the press lasts, the face follows the pointer: dragging out raises it and coming back in
  // sinks it again.
  if (FPressInside) SetPressed(ClientRect().Contains({X, Y}));
  TWinControl::MouseMove(Shift, X, Y);
}

void TButtonControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Clicked is computed before FPressInside is cleared. It needs the left button, a press that
  // began here and a release inside the client area.
  const bool Clicked = Button == mbLeft && FPressInside && ClientRect().Contains({X, Y});
  if (Button == mbLeft) {
    FPressInside = false;
    SetPressed(false);
  }
  // The click is sent after the face is raised, so click handling sees the button unpressed.
  if (Clicked) Perform(CN_COMMAND, MAKEWPARAM(0, BN_CLICKED), LPARAM(this));
  TWinControl::MouseUp(Button, Shift, X, Y);
}

void TButtonControl::KeyDown(Word& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // Space with any Shift state held does not press the button.
  if (Key == VK_SPACE && Shift.Empty()) SetPressed(true);
}

void TButtonControl::KeyUp(Word& Key, TShiftState Shift) {
  TWinControl::KeyUp(Key, Shift);
  // Releasing Space clicks only when the button is pressed, so a Space up that follows no press,
  // such as after Shift+Space, does nothing.
  if (Key == VK_SPACE && FPressed) {
    SetPressed(false);
    Perform(CN_COMMAND, MAKEWPARAM(0, BN_CLICKED), LPARAM(this));
  }
}

// --- TButton --------------------------------------------------------------------------------------

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 75, 25);
  SetParentColor(false);
  SetColor(clBtnFace);
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  Invalidate();
}

void TButton::Click() {
  // A modal result other than mrNone is handed to the parent form before the base Click runs.
  // Without a parent form only the base Click runs.
  if (TCustomForm* Form = GetParentForm(); Form && FModalResult != mrNone)
    Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

bool TButton::Active() const {
  if (Focused()) return true;
  // The default button is active unless another button holds the focus.
  HWND F = GetFocus();
  return FDefault && !(F && dynamic_cast<TButton*>(F));
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // The reply tracks Active(), so the dialog code changes as the focus moves between buttons.
      Message.Result = DLGC_BUTTON | (Active() ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
      return;
    case CM_DIALOGKEY: {
      const Word Key = Word(Message.WParam);
      const bool Plain = KeyDataToShiftState(Message.LParam).Empty();
      // Enter clicks only the active button and Escape only a Cancel button. A key with any Shift
      // state, or a button that is disabled or not showing, leaves the key to the base handler.
      if (Plain && ((Key == VK_RETURN && Active()) || (Key == VK_ESCAPE && FCancel)) &&
          IsEnabledInTree() && Showing()) {
        Click();
        Message.Result = 1;
        return;
      }
      TButtonControl::Dispatch(Message);
      return;
    }
    case CM_FOCUSCHANGED:
      // A focus change anywhere can change which button is Active, so the button repaints.
      Invalidate();
      TButtonControl::Dispatch(Message);
      return;
    default: TButtonControl::Dispatch(Message);
  }
}

void TButton::PaintWindow(HDC DC) {
  TCanvasPaintScope Scope(Canvas(), DC, Font(), Color());
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  const bool Dflt = Active();
  // The active button gets a one-pixel window-frame border, and everything inside shrinks by a
  // pixel on each side.
  if (Dflt) {
    C->Brush()->SetColor(clWindowFrame);
    C->FrameRect(R);
    InflateRect(R, -1, -1);
  }
  TRect Face = R;
  DrawFrameControl(C, Face, DFC_BUTTON, DFCS_BUTTONPUSH | (Pressed() ? unsigned(DFCS_PUSHED) : 0u));
  TRect T = R;
  // The caption moves one pixel right and down while pressed, following the sunk face.
  if (Pressed()) OffsetRect(T, 1, 1);
  C->Brush()->SetStyle(bsClear);
  if (!IsEnabledInTree()) C->Font()->SetColor(clGrayText);
  DrawText(C, Caption(), T,
           DT_CENTER | DT_VCENTER | (WordWrap() ? DT_WORDBREAK : DT_SINGLELINE));
  if (Focused()) {
    TRect F = R;
    // The focus frame sits three pixels inside the face.
    InflateRect(F, -3, -3);
    C->Brush()->SetStyle(bsSolid);
    DrawFocusRect(C, F);
  }
}

// --- TCustomCheckBox ----------------------------------------------------------------------------

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  // The default size is 97 by 17.
  SetBounds(0, 0, 97, 17);
  // Double clicks arrive as two clicks.
  SetControlStyle(ControlStyle() - TControlStyle{csDoubleClicks});
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  // When the state is unchanged there is no repaint and no Click.
  if (FState == Value) return;
  FState = Value;
  Invalidate();
  // Each real state change fires Click, unless clicks are disabled as they are during BM_SETCHECK.
  if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::SetChecked(bool Value) { SetState(Value ? cbChecked : cbUnchecked); }

void TCustomCheckBox::SetAlignment(TLeftRight Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
    // The cycle is unchecked, then grayed (only with AllowGrayed), then checked, then unchecked.
    // Without AllowGrayed it alternates between unchecked and checked.
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    case cbGrayed: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      // The click comes from the state change (SetState calls Click).
      if (HIWORD(Message.WParam) == BN_CLICKED && !ClicksDisabled()) Toggle();
      return;
    case BM_GETCHECK: Message.Result = FState; return;
    case BM_SETCHECK: {
      SetClicksDisabled(true);
      // WParam values 0 to 2 are cast to a state and anything larger becomes state 0. Disabling
      // clicks around the call makes a state set by message fire no Click.
      SetState(TCheckBoxState(Message.WParam <= 2 ? Message.WParam : 0));
      SetClicksDisabled(false);
      return;
    }
    default: TButtonControl::Dispatch(Message);
  }
}

void TCustomCheckBox::PaintWindow(HDC DC) {
  TCanvasPaintScope Scope(Canvas(), DC, Font(), Color());
  TCanvas* C = Canvas();
  C->FillRect(ClientRect());
  TRect Mark, TextArea;
  SplitButtonArea(this, FAlignment, Mark, TextArea);
  unsigned State = DFCS_BUTTONCHECK;
  if (FState == cbChecked) State |= DFCS_CHECKED;
  // Grayed replaces the check-box flag with the three-state checked flags instead of adding to it.
  // Pressed and inactive are still added after.
  if (FState == cbGrayed) State = DFCS_BUTTON3STATE | DFCS_CHECKED;
  if (Pressed()) State |= DFCS_PUSHED;
  if (!IsEnabledInTree()) State |= DFCS_INACTIVE;
  DrawFrameControl(C, Mark, DFC_BUTTON, State);
  PaintButtonCaption(C, this, TextArea, Focused());
}

// --- TRadioButton -------------------------------------------------------------------------------

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  SetBounds(0, 0, 113, 17);
}

void TRadioButton::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // Only the checked radio button is a tab stop.
  SetTabStop(Value);
  Invalidate();
  if (!Value) return;
  // Each sibling is unchecked with SetChecked(false). For a sibling already unchecked this returns
  // at once; otherwise it stops before its own loop and Click, so nothing recurses.
  if (TWinControl* P = Parent())
    for (int I = 0; I < P->ControlCount(); ++I)
      if (auto* Other = dynamic_cast<TRadioButton*>(P->Controls(I)); Other && Other != this)
        Other->SetChecked(false);
  // Only the newly checked button fires Click.
  if (!ClicksDisabled()) Click();
}

void TRadioButton::SetAlignment(TLeftRight Value) {
  FAlignment = Value;
  Invalidate();
}

void TRadioButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = DLGC_BUTTON | DLGC_RADIOBUTTON; return;
    case CN_COMMAND:
      // Clicking a button that is already checked does nothing more, because SetChecked returns
      // early.
      if (HIWORD(Message.WParam) == BN_CLICKED) SetChecked(true);
      return;
    case WM_SETFOCUS:
      // Arriving by the arrow keys checks the button, as in a group of radio buttons.
      TButtonControl::Dispatch(Message);
      // A negative GetKeyState result means the key is down.
      if (Focused() && !FChecked && (GetKeyState(VK_UP) < 0 || GetKeyState(VK_DOWN) < 0 ||
                                     GetKeyState(VK_LEFT) < 0 || GetKeyState(VK_RIGHT) < 0))
        SetChecked(true);
      return;
    case BM_GETCHECK: Message.Result = FChecked ? BST_CHECKED : BST_UNCHECKED; return;
    case BM_SETCHECK:
      SetClicksDisabled(true);
      // Any WParam other than BST_CHECKED unchecks, and no Click is fired.
      SetChecked(Message.WParam == BST_CHECKED);
      SetClicksDisabled(false);
      return;
    default: TButtonControl::Dispatch(Message);
  }
}

void TRadioButton::PaintWindow(HDC DC) {
  TCanvasPaintScope Scope(Canvas(), DC, Font(), Color());
  TCanvas* C = Canvas();
  C->FillRect(ClientRect());
  TRect Mark, TextArea;
  SplitButtonArea(this, FAlignment, Mark, TextArea);
  unsigned State = DFCS_BUTTONRADIO | (FChecked ? unsigned(DFCS_CHECKED) : 0u) |
                   (Pressed() ? unsigned(DFCS_PUSHED) : 0u);
  if (!IsEnabledInTree()) State |= DFCS_INACTIVE;
  DrawFrameControl(C, Mark, DFC_BUTTON, State);
  PaintButtonCaption(C, this, TextArea, Focused());
}
