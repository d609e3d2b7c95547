// Forms.cpp - TCustomForm: showing, activation, the focused control, dialog keys, closing and
// the modal loop; TFrame.
#include "platform/controls/Forms.h"

#include <algorithm>
#include <map>

#include "platform/classes/Filer.h"
#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/CaptionBar.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/FocusView.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinApi.h"

namespace {
TCustomForm::TModalHook& ModalHook() {
  static TCustomForm::TModalHook Hook;
  return Hook;
}

// The frame the window manager puts around a form with a border, on each side: not known
// before the window is mapped, so the system's frame metrics stand for it.
struct TFrameSize {
  int Side = 0, Above = 0, Below = 0;
};

TFrameSize FrameOf(const TCustomForm* Form) {
  // A tool window's bar and border are its own, inside its bounds.
  const TFormBorderStyle Style = Form->BorderStyle();
  if (Style == bsNone || Style == bsToolWindow || Style == bsSizeToolWin) return {};
  // The bottom edge of a window manager's frame may be a grip, thicker than its sides.
  const int Frame = GetSystemMetrics(SM_CYFRAME);
  return {GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYCAPTION) + Frame, 2 * Frame};
}

// A form designed larger than the screen it opens on (1214 by 817 on a 1024 by 768 screen)
// starts as large as the work area leaves room for with its frame: else its far side, and the
// title bar's own buttons with it, would lie past the screen's edge (its contents scroll).
void FitIntoWorkArea(TCustomForm* Form) {
  const TRect Work = Screen->WorkAreaRect();
  const TFrameSize F = FrameOf(Form);
  const int W = std::min(Form->Width(), Work.Width() - 2 * F.Side);
  const int H = std::min(Form->Height(), Work.Height() - F.Above - F.Below);
  if (W != Form->Width() || H != Form->Height()) Form->SetBounds(Form->Left(), Form->Top(), W, H);
}

// The bounds each maximised form had before, to go back to.
std::map<const TCustomForm*, TRect>& NormalBounds() {
  static std::map<const TCustomForm*, TRect> Bounds;
  return Bounds;
}

void Maximize(TCustomForm* Form) {
  TMonitor* On = Form->Monitor();
  if (!On) return;
  NormalBounds().try_emplace(Form, Form->BoundsRect());   // maximised again: kept from before
  const TFrameSize F = FrameOf(Form);
  const TRect Area = Form->BorderStyle() == bsNone ? On->BoundsRect() : On->WorkareaRect();
  Form->SetBounds(Area.Left + F.Side, Area.Top + F.Above, Area.Width() - 2 * F.Side,
                  Area.Height() - F.Above - F.Below);
}

void RestoreFromMaximized(TCustomForm* Form) {
  const auto It = NormalBounds().find(Form);
  if (It == NormalBounds().end()) return;
  Form->SetBoundsRect(It->second);
  NormalBounds().erase(It);
}
}  // namespace

void CannotFocus() { throw EInvalidOperation(u"Cannot focus a disabled or invisible window"); }

REGISTER_CLASS(TCustomForm) {
  Class.Property("Caption", &TCustomForm::Caption, &TCustomForm::SetCaption)
      .Property("ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetStoredClientWidth)
      .Property("ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetStoredClientHeight)
      .Property("BorderStyle", &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle, bsSizeable)
      .Property("BorderIcons", &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
                TBorderIcons{biSystemMenu, biMinimize, biMaximize})
      .Property("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false)
      .Property("Menu", &TCustomForm::Menu, &TCustomForm::SetMenu)
      .Property("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl)
      .Property("Position", &TCustomForm::Position, &TCustomForm::SetPosition, poDesigned)
      .Property("FormStyle", &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, fsNormal)
      .Property("WindowState", &TCustomForm::WindowState, &TCustomForm::SetWindowState, wsNormal)
      .Property("OldCreateOrder", &TCustomForm::OldCreateOrder, &TCustomForm::SetOldCreateOrder)
      .Property("PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
      .Property("Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled, true)
      .Property("OnCreate", &TCustomForm::OnCreate, &TCustomForm::SetOnCreate)
      .Property("OnShow", &TCustomForm::OnShow, &TCustomForm::SetOnShow)
      .Property("OnHide", &TCustomForm::OnHide, &TCustomForm::SetOnHide)
      .Property("OnActivate", &TCustomForm::OnActivate, &TCustomForm::SetOnActivate)
      .Property("OnDeactivate", &TCustomForm::OnDeactivate, &TCustomForm::SetOnDeactivate)
      .Property("OnClose", &TCustomForm::OnClose, &TCustomForm::SetOnClose)
      .Property("OnCloseQuery", &TCustomForm::OnCloseQuery, &TCustomForm::SetOnCloseQuery)
      .Property("OnPaint", &TCustomForm::OnPaint, &TCustomForm::SetOnPaint)
      .Property("OnDestroy", &TCustomForm::OnDestroy, &TCustomForm::SetOnDestroy);
}
REGISTER_CLASS(TForm) {
  Class.Property("Action", &TForm::Action, &TForm::SetAction)
      .Property("BorderWidth", &TForm::BorderWidth, &TForm::SetBorderWidth, 0)
      .Property("DoubleBuffered", &TForm::DoubleBuffered, &TForm::SetDoubleBuffered, false)
      .Property("OnContextPopup", &TForm::OnContextPopup, &TForm::SetOnContextPopup)
      .Property("OnMouseEnter", &TForm::OnMouseEnter, &TForm::SetOnMouseEnter)
      .Property("OnMouseLeave", &TForm::OnMouseLeave, &TForm::SetOnMouseLeave)
      .Property("OnMouseWheel", &TForm::OnMouseWheel, &TForm::SetOnMouseWheel)
      .Property("OnMouseWheelDown", &TForm::OnMouseWheelDown, &TForm::SetOnMouseWheelDown)
      .Property("OnMouseWheelUp", &TForm::OnMouseWheelUp, &TForm::SetOnMouseWheelUp)
      .Property("OnShortCut", &TForm::OnShortCut, &TForm::SetOnShortCut);
}
REGISTER_CLASS(TFrame) {
  // Settled by Ctl3D and ShowHint when read (see PublishedMembers.h).
  Class.Property("ParentCtl3D", &TFrame::ParentCtl3D, &TFrame::SetParentCtl3D, true).Stored(false)
      .Property("ParentShowHint", &TFrame::ParentShowHint, &TFrame::SetParentShowHint, true).Stored(false)
      .Property("OnContextPopup", &TFrame::OnContextPopup, &TFrame::SetOnContextPopup)
      .Property("OnMouseEnter", &TFrame::OnMouseEnter, &TFrame::SetOnMouseEnter)
      .Property("OnMouseLeave", &TFrame::OnMouseLeave, &TFrame::SetOnMouseLeave)
      .Property("OnMouseWheel", &TFrame::OnMouseWheel, &TFrame::SetOnMouseWheel)
      .Property("OnMouseWheelDown", &TFrame::OnMouseWheelDown, &TFrame::SetOnMouseWheelDown)
      .Property("OnMouseWheelUp", &TFrame::OnMouseWheelUp, &TFrame::SetOnMouseWheelUp);
}

TFrame::TFrame(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  SetBounds(0, 0, 320, 240);
}

void TFrame::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TScrollingWinControl::GetChildren(Proc, Root);
  GetOwnedUnparented(this, Proc, Root);
}

void TCustomForm::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TScrollingWinControl::GetChildren(Proc, Root);
  GetOwnedUnparented(this, Proc, Root);
}

// "TextHeight": the text height of the form's font when the form was stored.
void TCustomForm::DefineProperties(TFiler* Filer) {
  TScrollingWinControl::DefineProperties(Filer);
  const auto ReadData = [this](TReader* Reader) { FStoredTextHeight = Reader->ReadInteger(); };
  const auto WriteData = [this](TWriter* Writer) {
    FCanvas->Font()->Assign(Font());
    Writer->WriteInteger(FCanvas->TextHeight(u"0"));
  };
  Filer->DefineProperty(u"TextHeight", ReadData, WriteData, true);
}

TCustomForm::TCustomForm(TComponent* AOwner)
    : TScrollingWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  InitControls();
  FCanvas->SetControl(this);
  SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls});
  SetVisible(false);
  SetColor(clBtnFace);
  SetBounds(0, 0, 320, 240);
  Screen->AddForm(this);
  ParentBiDiModeChanged();
}

void TCustomForm::ParentBiDiModeChanged() {
  if (Parent()) TScrollingWinControl::ParentBiDiModeChanged();
  else if (ParentBiDiMode() && Application) FollowBiDiMode(Application->BiDiMode());
}

TCustomForm::~TCustomForm() {
  NormalBounds().erase(this);
  ExitMenuMode();
  // The handler's exception goes to the application's handler; the form goes all the same.
  TApplication::FireUnthrowing(FOnDestroy, this);
  Destroying();
  // Children go while the form is still a form (focus bookkeeping reads it); those others own
  // or nobody does go with the window (~TWinControl).
  DestroyComponents();
  if (Screen) TApplication::RunUnthrowing(this, [this] { Screen->RemoveForm(this); });
  if (Application && Application->MainForm() == this) Application->SetMainForm(nullptr);
}

void TCustomForm::CreateParams(TCreateParams& Params) {
  TScrollingWinControl::CreateParams(Params);
  Params.Style = WS_CLIPCHILDREN;
  Params.ExStyle &= WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;  // the reading order
  switch (FFormBorderStyle) {
    case bsNone: Params.Style |= WS_POPUP; break;
    case bsSingle: case bsToolWindow: Params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: case bsSizeToolWin: Params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog: Params.Style |= WS_CAPTION | WS_POPUP; Params.ExStyle |= WS_EX_DLGMODALFRAME; break;
  }
  if (FFormBorderStyle == bsToolWindow || FFormBorderStyle == bsSizeToolWin)
    Params.ExStyle |= WS_EX_TOOLWINDOW;
  if (FFormStyle == fsStayOnTop) Params.ExStyle |= WS_EX_TOPMOST;
  if (FBorderIcons.Contains(biSystemMenu)) Params.Style |= WS_SYSMENU;
  Params.WndParent = nullptr;
}

// The frame of a form is the platform's (a title bar and border drawn by the window manager),
// so the client area is the whole window here, less the menu bar and the scroll bars.

bool TCustomForm::Showing() const { return TWinControl::Showing(); }

void TCustomForm::SetBorderStyle(TFormBorderStyle Value) {
  if (FFormBorderStyle == Value) return;
  FFormBorderStyle = Value;
  RecreateWnd();
  UpdateNonClient();
  // Maximised, the form covers its screen's work area with a frame, the whole screen without.
  if (FPlaced && FWindowState == wsMaximized) Maximize(this);
}

void TCustomForm::SetBorderIcons(TBorderIcons Value) {
  if (FBorderIcons == Value) return;
  FBorderIcons = Value;
  UpdateNonClient();
}

void TCustomForm::SetFormStyle(TFormStyle Value) {
  if (FFormStyle == Value) return;
  FFormStyle = Value;
  RecreateWnd();
}

// Maximised: the form covers the work area of its monitor (its whole screen without a border:
// a full-screen view); back to normal, it takes the bounds it had before. A form not yet shown
// is maximised when it shows.
void TCustomForm::SetWindowState(TWindowState Value) {
  const TWindowState Old = FWindowState;
  FWindowState = Value;
  if (!FPlaced || Old == Value) return;
  if (Value == wsMaximized) Maximize(this);
  else if (Old == wsMaximized && Value == wsNormal) RestoreFromMaximized(this);
}

TMonitor* TCustomForm::Monitor() const { return Screen->MonitorFromRect(BoundsRect()); }

void TCustomForm::SetStoredClientWidth(int Value) {
  if (ComponentState().Contains(csReading)) FReadClientWidth = Value;
  else SetClientWidth(Value);
}

void TCustomForm::SetStoredClientHeight(int Value) {
  if (ComponentState().Contains(csReading)) FReadClientHeight = Value;
  else SetClientHeight(Value);
}

void TCustomForm::Loaded() {
  if (FReadClientWidth >= 0 || FReadClientHeight >= 0)
    SetClientSize(FReadClientWidth >= 0 ? FReadClientWidth : ClientWidth(),
                  FReadClientHeight >= 0 ? FReadClientHeight : ClientHeight());
  FReadClientWidth = FReadClientHeight = -1;
  TScrollingWinControl::Loaded();
}

// --- showing -------------------------------------------------------------------------------------

// OnShow, OnClose and their kin may free the form: it stays until these are done with it.
void TCustomForm::Show() {
  const TInUse Use(this);
  SetVisible(true);
  BringToFront();
  if (!FActive) Perform(CM_ACTIVATE, 0, 0);
}

void TCustomForm::PlaceOnScreen() {
  if (FPlaced) return;
  FPlaced = true;
  FitIntoWorkArea(this);
  TRect Area = Screen->WorkAreaRect();
  TCustomForm* Center = nullptr;
  bool Centred = true;
  switch (FPosition) {
    case poScreenCenter: case poDesktopCenter: break;
    case poMainFormCenter: Center = Application->MainForm(); break;
    case poOwnerFormCenter:
      // A form owned by the application centres on the main form.
      Center = dynamic_cast<TCustomForm*>(Owner());
      if (!Center) Center = Application->MainForm();
      break;
    default: Centred = false; break;
  }
  if (Center && Center != this) Area = Center->BoundsRect();
  int X = Left(), Y = Top();
  if (Centred) {
    X = Area.Left + (Area.Width() - Width()) / 2;
    Y = Area.Top + (Area.Height() - Height()) / 2;
  }
  // Every form stays inside the work area with its frame, which the window system puts
  // around the area the form's bounds give (the caption above it): a form placed at the top of the screen (a preview
  // asked to fill it) would otherwise have its title bar, and with it the way to move or close
  // it, above the screen.
  const TRect Work = Screen->WorkAreaRect();
  const TFrameSize F = FrameOf(this);
  X = std::max(Work.Left + F.Side, std::min(X, Work.Right - Width() - F.Side));
  Y = std::max(Work.Top + F.Above, std::min(Y, Work.Bottom - Height() - F.Below));
  if (X != Left() || Y != Top()) SetBounds(X, Y, Width(), Height());
  if (FWindowState == wsMaximized) Maximize(this);
}

void TCustomForm::DoShow() {
  RaiseEvent(this, FOnShow, this);
}

void TCustomForm::DoHide() {
  RaiseEvent(this, FOnHide, this);
}

void TCustomForm::CMShowingChangedForm(TMessage& Message) {
  if (Showing()) {
    FFormState << fsShowing;
    try {
      DoShow();
    } catch (...) {
      FFormState >> fsShowing;
      throw;
    }
    FFormState >> fsShowing;
    FFormState << fsVisible;
    PlaceOnScreen();
    TWinControl::Dispatch(Message);
    return;
  }
  FFormState >> fsVisible;
  DoHide();
  TWinControl::Dispatch(Message);
  if (FActive) Perform(CM_DEACTIVATE, 0, 0);
}

// --- activation and focus ------------------------------------------------------------------------

void TCustomForm::CMActivate(TMessage&) {
  if (Screen->ActiveForm() && Screen->ActiveForm() != this)
    Screen->ActiveForm()->Perform(CM_DEACTIVATE, 0, 0);
  Screen->SetActiveForm(this);
  FActive = true;
  RepaintCaptionBar();
  if (!FActiveControl) {
    TWinControl* First = FindNextControl(nullptr, true, true, false);
    if (First) FActiveControl = First;
  }
  SetWindowFocus();
  Activate();
}

void TCustomForm::CMDeactivate(TMessage&) {
  if (!FActive) return;
  FActive = false;
  RepaintCaptionBar();
  if (Screen->ActiveForm() == this) Screen->SetActiveForm(nullptr);
  Deactivate();
}

void TCustomForm::WMActivate(TMessage& Message) {
  Perform(Message.WParam ? CM_ACTIVATE : CM_DEACTIVATE, 0, 0);
}

// A form switched on again while the window system holds its window active becomes the active
// form: the window manager activated it while it was off (after a dialog that was no form of
// ours) and will not tell it again, or the window that switched it off went before the manager
// had activated that window (a short progress window).
void TCustomForm::CMEnabledChangedForm(TMessage& Message) {
  TScrollingWinControl::Dispatch(Message);
  if (!Enabled() || !Showing() || !IsWindowEnabled(this) || !Screen || Screen->ActiveForm() == this) return;
  TWindowSurface* Surface = TWindowInternals::Surface(this);
  if (Surface && Surface->Active()) Perform(WM_ACTIVATE, 1, 0);
}

void TCustomForm::Activate() {
  RaiseEvent(this, FOnActivate, this);
}

void TCustomForm::Deactivate() {
  RaiseEvent(this, FOnDeactivate, this);
}

void TCustomForm::SetWindowFocus() {
  TWinControl* Target = FActiveControl ? FActiveControl : this;
  if (!Target->CanFocus()) Target = this;
  ::SetFocus(Target->Handle());
}

void TCustomForm::SetFocus() {
  if (!CanFocus()) CannotFocus();
  if (!FActive) {
    Perform(CM_ACTIVATE, 0, 0);
    return;
  }
  SetWindowFocus();
}

void TCustomForm::SetActiveControl(TWinControl* Control) {
  if (FActiveControl == Control) {
    if (Control && FActive && GetFocus() != Control) SetWindowFocus();
    return;
  }
  if (Control && (Control == this || ::GetParentForm(Control) != this ||
                  (!ComponentState().Contains(csLoading) && Showing() && !Control->CanFocus())))
    CannotFocus();
  FActiveControl = Control;
  if (FActive && Control) SetWindowFocus();
}

void TCustomForm::FocusControl(TWinControl* Control) {
  const bool WasActive = FActive;
  SetActiveControl(Control);
  if (!WasActive && Showing()) SetFocus();
}

void TCustomForm::DefocusControl(TWinControl* Control, bool Removing) {
  if (Removing && Control->ContainsControl(FFocusedControl)) FFocusedControl = Control->Parent();
  if (Control->ContainsControl(FActiveControl)) {
    FActiveControl = nullptr;
    if (FActive && GetFocus() && Control->ContainsControl(GetFocus())) ::SetFocus(this);
  }
}

// The focus reached Control: CM_EXIT up from the old focused control to the common parent,
// CM_ENTER down to Control. False when an exit or enter handler moved the focus away.
bool TCustomForm::SetFocusedControl(TWinControl* Control) {
  if (Control != this) FActiveControl = Control;
  else FActiveControl = nullptr;
  if (Control->ControlState().Contains(csFocusing)) return false;
  Control->SetControlState(Control->ControlState() + TControlState{csFocusing});
  struct TClear {
    TWinControl* C;
    ~TClear() { C->SetControlState(C->ControlState() - TControlState{csFocusing}); }
  } Clear{Control};
  HWND FocusHandle = Control;
  if (!FFocusedControl) FFocusedControl = this;
  while (FFocusedControl && !FFocusedControl->ContainsControl(Control)) {
    TWinControl* Leaving = FFocusedControl;
    FFocusedControl = Leaving->Parent();
    Leaving->Perform(CM_EXIT, 0, 0);
    if (GetFocus() != FocusHandle) return false;
  }
  if (!FFocusedControl) FFocusedControl = this;
  while (FFocusedControl != Control) {
    TWinControl* Next = Control;
    while (Next->Parent() != FFocusedControl) Next = Next->Parent();
    FFocusedControl = Next;
    Next->Perform(CM_ENTER, 0, 0);
    if (GetFocus() != FocusHandle) return false;
  }
  Perform(CM_FOCUSCHANGED, 0, LPARAM(Control));
  // What the user types goes where they see it: a control focused in a scrolled part of the
  // window (by Tab, by a program) is scrolled into view.
  if (Control != this && !Control->ComponentState().Contains(csDestroying)) ScrollFocusIntoView(Control);
  return true;
}

// --- keys ----------------------------------------------------------------------------------------

bool TCustomForm::IsShortCutKey(TMessage& Message) {
  // The action lists are asked after OnShortCut, which may free the form.
  const TInUse Use(this);
  bool Handled = false;
  RaiseEvent(this, FOnShortCut, Message, Handled);
  if (Handled) return true;
  const TShortCut SC = ShortCut(Word(Message.WParam), KeyDataToShiftState(Message.LParam));
  for (int I = 0; I < ComponentCount(); ++I)
    if (auto* List = dynamic_cast<TActionList*>(Components(I)))
      if (List->IsShortCut(SC)) return true;
  return false;
}

void TCustomForm::CMDialogKeyForm(TMessage& Message) {
  if (GetKeyState(VK_MENU) >= 0) {
    switch (Message.WParam) {
      case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) {
          SelectNext(FActiveControl, GetKeyState(VK_SHIFT) >= 0, true);
          Message.Result = 1;
          return;
        }
        break;
      case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
        if (FActiveControl && FActiveControl->Parent()) {
          FActiveControl->Parent()->SelectNext(FActiveControl,
                                               Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN,
                                               false);
          Message.Result = 1;
        }
        return;
      default: break;
    }
  }
  TScrollingWinControl::Dispatch(Message);   // Return and Esc reach the buttons
}

// --- closing -------------------------------------------------------------------------------------

bool TCustomForm::CloseQuery() {
  bool CanClose = true;
  RaiseEvent(this, FOnCloseQuery, this, CanClose);
  return CanClose;
}

void TCustomForm::DoClose(TCloseAction& Action) {
  RaiseEvent(this, FOnClose, this, Action);
}

void TCustomForm::Close() {
  const TInUse Use(this);
  if (FFormState.Contains(fsModal)) {
    FModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction Action = caHide;
  DoClose(Action);
  if (Action == caNone) return;
  if (Application && Application->MainForm() == this) {
    Application->Terminate();
    Hide();
  } else if (Action == caHide) {
    Hide();
  } else if (Action == caMinimize) {
    SetWindowState(wsMinimized);
  } else {
    Release();
  }
}

void TCustomForm::Release() {
  HandleNeeded();
  PostMessage(this, CM_RELEASE, 0, 0);
}

void TCustomForm::CMRelease(TMessage&) { delete this; }

void TCustomForm::WMClose(TMessage&) { Close(); }

// --- modal ---------------------------------------------------------------------------------------

void TCustomForm::SetModalHookForTests(TModalHook Hook) { ModalHook() = std::move(Hook); }

TModalResult TCustomForm::ShowModal() {
  if (Visible() || !Enabled() || FFormState.Contains(fsModal) || FFormStyle == fsMDIChild)
    throw EInvalidOperation(u"Cannot make a visible window modal");
  ReleaseCapture();
  // Freed while it runs (its own button, a timer, a Release still pending): it goes once the
  // loop has ended and the window is put back.
  const TInUse Use(this);
  FFormState << fsModal;
  TCustomForm* Previous = Screen->ActiveForm();
  // The other windows are switched off while the modal one shows (their Enabled stays); the
  // window manager keeps it over the window that was active.
  std::vector<TCustomForm*> Disabled;
  for (int I = 0; I < Screen->FormCount(); ++I) {
    TCustomForm* Other = Screen->Forms(I);
    if (Other != this && Other->HandleAllocated() && Other->Showing() && IsWindowEnabled(Other)) {
      EnableWindow(Other, false);
      Disabled.push_back(Other);
    }
  }
  TCustomForm* Owner = Previous && Previous != this && Previous->Showing() ? Previous
                       : Application->MainForm() && Application->MainForm() != this &&
                               Application->MainForm()->Showing()
                           ? Application->MainForm()
                           : nullptr;
  HandleNeeded();
  TWindowSurface* OwnerSurface = Owner ? TWindowInternals::Surface(Owner) : nullptr;
  if (TWindowSurface* Own = TWindowInternals::Surface(this)) Own->SetModalOwner(OwnerSurface);
  struct TRestore {
    TCustomForm* Form;
    TCustomForm* Previous;
    std::vector<TCustomForm*>& Disabled;
    ~TRestore() {
      for (TCustomForm* Other : Disabled)
        if (IsWindow(Other)) EnableWindow(Other, true);
      Form->Hide();
      if (TWindowSurface* Own = TWindowInternals::Surface(Form)) Own->SetModalOwner(nullptr);
      Form->FFormState >> fsModal;
      // The window active before may have been freed meanwhile (a timer of its own).
      if (Previous && IsWindow(Previous) && Previous->Showing()) Previous->Perform(CM_ACTIVATE, 0, 0);
    }
  } Restore{this, Previous, Disabled};
  Show();
  FModalResult = mrNone;
  if (ModalHook()) ModalHook()(this);
  while (true) {
    if (FModalResult == mrNone) {
      const bool Progress = Application->HandleModalStep();
      if (Application->Terminated()) FModalResult = mrCancel;
      else if (FModalResult == mrNone && !Progress)
        throw EInvalidOperation(u"A modal window waits for input that cannot come");
    }
    if (FModalResult == mrNone) continue;
    // Closing a modal form asks CloseQuery and OnClose; caNone keeps it open.
    TCloseAction Action = caNone;
    if (CloseQuery()) {
      Action = caHide;
      DoClose(Action);
    }
    if (Action == caNone) {
      FModalResult = mrNone;
      continue;
    }
    TModalResult Result = FModalResult;
    if (Action == caFree) Release();
    return Result;
  }
}

// --- painting and dispatch -----------------------------------------------------------------------

void TCustomForm::Paint() {
  RaiseEvent(this, FOnPaint, this);
}

void TCustomForm::PaintWindow(HDC DC) {
  if (!FOnPaint) return;
  TCanvasPaintScope Scope(FCanvas.get(), DC, Font(), Color(), prBrushColor);
  Paint();
}

void TCustomForm::Notification(TComponent* AComponent, TOperation Operation) {
  TScrollingWinControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FActiveControl) FActiveControl = nullptr;
  if (AComponent == FFocusedControl) FFocusedControl = nullptr;
  if (FMenu && AComponent == FMenu) SetMenu(nullptr);
}

// --- the menu bar --------------------------------------------------------------------------------

void TCustomForm::SetMenu(TMainMenu* Value) {
  if (FMenu == Value) return;
  ExitMenuMode();
  if (FMenu) FMenu->RemoveFreeNotification(this);
  FMenu = Value;
  if (FMenu) FMenu->FreeNotification(this);
  UpdateNonClient();
}

void TCustomForm::PaintNonClient(HDC DC) {
  const TRect In = CaptionBarInsets();
  if (DrawsOwnCaption()) {
    unsigned Style = 0, ExStyle = 0;
    FrameStyle(Style, ExStyle);
    captionbar::Paint(DC, Width(), Height(), Style, ExStyle, {Caption(), FActive, FClosePressed});
  }
  const int MenuHeight = FMenu ? TMainMenu::BarHeight() : 0;
  const TRect Inside = Rect(In.Left, In.Top, Width() - In.Right, Height() - In.Bottom);
  if (FMenu) FMenu->PaintBar(DC, Rect(Inside.Left, Inside.Top, Inside.Right, Inside.Top + MenuHeight));
  PaintScrollBars(DC, Rect(Inside.Left, Inside.Top + MenuHeight, Inside.Right, Inside.Bottom));
}

void TCustomForm::WMNCHitTestForm(TMessage& Message) {
  const TPoint At{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
  if (const int Hit = CaptionBarHitTest(At); Hit != HTCLIENT) {
    Message.Result = Hit;
    return;
  }
  if (FMenu) {
    const TPoint P = ScreenToClient({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    if (P.Y < 0 && P.Y >= -TMainMenu::BarHeight() && P.X >= 0 && P.X < Width()) {
      Message.Result = HTMENU;
      return;
    }
  }
  TScrollingWinControl::Dispatch(Message);
}

void TCustomForm::WMNCLButtonDownForm(TMessage& Message) {
  if (CaptionBarButtonDown(int(Message.WParam))) return;
  if (!FMenu || Message.WParam != HTMENU) {
    TScrollingWinControl::Dispatch(Message);
    return;
  }
  const TPoint P = ScreenToClient({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  const TPoint BarPos{P.X, P.Y + TMainMenu::BarHeight()};
  if (TMenuItem* Item = FMenu->ItemAtBarPos(BarPos)) RunBarMenu(Item);
}

// SC_KEYMENU: with a letter (Alt and the letter, from WM_SYSCHAR's default) the item with that
// accelerator drops down; without one (F10, Alt alone) the bar enters menu mode.
void TCustomForm::WMSysCommand(TMessage& Message) {
  if ((Message.WParam & 0xFFF0) == SC_KEYMENU && FMenu) {
    if (!Message.LParam) {
      EnterMenuMode(FMenu->AdjacentBarItem(nullptr, 1));
      Message.Result = 1;
      return;
    }
    if (TMenuItem* Item = FMenu->FindAccelItem(Char(Message.LParam))) {
      RunBarMenu(Item);
      Message.Result = 1;
      return;
    }
    MessageBeep(0);
    return;
  }
  TScrollingWinControl::Dispatch(Message);
}

void TCustomForm::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_DIALOGKEY: CMDialogKeyForm(Message); return;
    case CM_SHOWINGCHANGED: CMShowingChangedForm(Message); return;
    case CM_ACTIVATE: CMActivate(Message); return;
    case CM_DEACTIVATE: CMDeactivate(Message); return;
    case CM_RELEASE: CMRelease(Message); return;
    case WM_CLOSE: WMClose(Message); return;
    case WM_ACTIVATE: WMActivate(Message); return;
    case CM_ENABLEDCHANGED: CMEnabledChangedForm(Message); return;
    case WM_MOUSEACTIVATE: Message.Result = MA_ACTIVATE; return;
    case WM_NCCALCSIZE:
      // The window manager draws a form's frame, but for the caption bar and border a tool
      // window draws itself; the menu bar and the scroll bars are ours.
      if (auto* R = reinterpret_cast<TRect*>(Message.LParam)) {
        const TRect In = CaptionBarInsets();
        *R = Rect(R->Left + In.Left, R->Top + In.Top, R->Right - In.Right, R->Bottom - In.Bottom);
        if (FMenu) R->Top += TMainMenu::BarHeight();
        ExcludeScrollBars(this, *R);
      }
      return;
    case WM_NCHITTEST: WMNCHitTestForm(Message); return;
    case WM_NCLBUTTONDOWN: WMNCLButtonDownForm(Message); return;
    case WM_NCLBUTTONUP: CaptionBarButtonUp(int(Message.WParam)); return;
    case WM_NCMOUSEMOVE: case CM_MOUSELEAVE: case WM_MOUSEMOVE:
      if (Message.Msg != WM_NCMOUSEMOVE || Message.WParam != HTCLOSE) CaptionBarPointerAway();
      TScrollingWinControl::Dispatch(Message);
      return;
    case CM_TEXTCHANGED:
      if (auto* S = TWindowInternals::Surface(this)) S->SetTitle(Caption());
      RepaintCaptionBar();
      TScrollingWinControl::Dispatch(Message);
      return;
    case WM_SYSCOMMAND: WMSysCommand(Message); return;
    default: TScrollingWinControl::Dispatch(Message);
  }
}
