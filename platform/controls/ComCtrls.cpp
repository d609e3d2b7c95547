// ComCtrls.cpp - page control and tab sheets, tool bar and tool buttons, status bar, scroll box.
#include "platform/controls/ComCtrls.h"

#include <algorithm>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/WinDraw.h"

REGISTER_CLASS(TTabSheet) {
  Class.Property("Caption", &TTabSheet::Caption, &TTabSheet::SetCaption)
      .Property("TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true)
      .Property("ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, -1)
      .Property("OnShow", &TTabSheet::OnShow, &TTabSheet::SetOnShow)
      .Property("OnHide", &TTabSheet::OnHide, &TTabSheet::SetOnHide)
      // Both follow from the sheet's place among its page control's children.
      .Property("PageControl", &TTabSheet::PageControl, &TTabSheet::SetPageControl).Stored(false)
      .Property("PageIndex", &TTabSheet::PageIndex, &TTabSheet::SetPageIndex).Stored(false)
      .Property("BorderWidth", &TTabSheet::BorderWidth, &TTabSheet::SetBorderWidth, 0)
      .Property("DoubleBuffered", &TTabSheet::DoubleBuffered, &TTabSheet::SetDoubleBuffered, false);
  PublishControlMembers(Class);
}
REGISTER_CLASS(TPageControl) {
  Class.Property("ActivePage", &TPageControl::ActivePage, &TPageControl::SetActivePage)
      // The list is not the page control's own: a form's text does not name it.
      .Property("Images", &TPageControl::Images, &TPageControl::SetImages).Stored(false)
      .Property("OnChange", &TPageControl::OnChange, &TPageControl::SetOnChange)
      .Property("OnChanging", &TPageControl::OnChanging, &TPageControl::SetOnChanging);
  PublishWinControlMembers(Class);
}
// The Stored(false) after ParentShowHint qualifies that property, the one just before it in the
// chain.
REGISTER_CLASS(TToolButton) {
  Class.Property("Caption", &TToolButton::Caption, &TToolButton::SetCaption)
      .Property("Style", &TToolButton::Style, &TToolButton::SetStyle, tbsButton)
      .Property("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1)
      .Property("Down", &TToolButton::Down, &TToolButton::SetDown, false)
      .Property("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped, false)
      .Property("Action", &TToolButton::Action, &TToolButton::SetAction)
      .Property("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp, false)
      .Property("ParentShowHint", &TToolButton::ParentShowHint, &TToolButton::SetParentShowHint, true)
      .Stored(false)
      .Property("OnContextPopup", &TToolButton::OnContextPopup, &TToolButton::SetOnContextPopup);
}
REGISTER_CLASS(TToolBar) {
  Class.Property("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23)
      .Property("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22)
      .Property("Flat", &TToolBar::Flat, &TToolBar::SetFlat, false)
      .Property("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions, false)
      .Property("List", &TToolBar::List, &TToolBar::SetList, false)
      .Property("Wrapable", &TToolBar::Wrapable, &TToolBar::SetWrapable, true)
      // The lists are not the bar's own: a form's text does not name them.
      .Property("Images", &TToolBar::Images, &TToolBar::SetImages).Stored(false)
      .Property("DisabledImages", &TToolBar::DisabledImages, &TToolBar::SetDisabledImages).Stored(false);
  PublishWinControlMembers(Class);
}
REGISTER_CLASS(TStatusPanel) {
  Class.Property("Text", &TStatusPanel::Text, &TStatusPanel::SetText)
      .Property("Width", &TStatusPanel::Width, &TStatusPanel::SetWidth, 50)
      .Property("Alignment", &TStatusPanel::Alignment, &TStatusPanel::SetAlignment, taLeftJustify);
}
REGISTER_CLASS(TStatusBar) {
  Class.Property("SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false)
      .Property("SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText)
      .Property("SizeGrip", &TStatusBar::SizeGrip, &TStatusBar::SetSizeGrip, true)
      .Property("DoubleBuffered", &TStatusBar::DoubleBuffered, &TStatusBar::SetDoubleBuffered, false);
  PublishControlMembers(Class);
}
REGISTER_CLASS(TScrollBox) {
  Class.Property("BorderStyle", &TScrollBox::BorderStyle, &TScrollBox::SetBorderStyle, bsSingle)
      .Property("OnMouseWheel", &TScrollBox::OnMouseWheel, &TScrollBox::SetOnMouseWheel)
      .Property("OnMouseWheelDown", &TScrollBox::OnMouseWheelDown, &TScrollBox::SetOnMouseWheelDown)
      .Property("OnMouseWheelUp", &TScrollBox::OnMouseWheelUp, &TScrollBox::SetOnMouseWheelUp);
  PublishWinControlMembers(Class);
  PublishBevelMembers(Class);
}

// Hands the registry the class info of the seven classes registered above, in one call.
void RegisterComCtrlsClasses() {
  RegisterClasses({TTabSheet::ClassInfo(), TPageControl::ClassInfo(), TToolButton::ClassInfo(),
                   TToolBar::ClassInfo(), TStatusPanel::ClassInfo(), TStatusBar::ClassInfo(),
                   TScrollBox::ClassInfo()});
}

namespace {
// Each tab's width is its caption's text width plus this padding; a caption 40 px wide gives a tab
// 52 px wide.
constexpr int TabPadding = 12;
// PaintPanel indexes this table by a TAlignment value, so entry k must hold the DrawText flag for
// alignment value k.
const unsigned AlignFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
}  // namespace

// --- TTabSheet ------------------------------------------------------------------------------------

TTabSheet::TTabSheet(TComponent* AOwner) : TWinControl(AOwner) {
  // alClient makes the sheet fill its page control's client area, which AdjustClientRect sets
  // below the tab row; the sheet starts hidden and only SetActivePage, through ShowPage, shows it.
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
  SetAlign(alClient);
  SetVisible(false);
}

// Unlisting the sheet lets the page control drop it from FPages and, when it was the active page,
// pick another before the sheet is gone.
TTabSheet::~TTabSheet() {
  if (FPageControl) FPageControl->RemovePage(this);
}

// The old page control gives the sheet up first, so its list and active page no longer name it;
// InsertPage then appends the sheet as the new control's last page and makes it active when that
// control had none. Passing nullptr only unlists and unparents the sheet.
void TTabSheet::SetPageControl(TPageControl* Value) {
  if (FPageControl == Value) return;
  if (FPageControl) FPageControl->RemovePage(this);
  SetParent(Value);
  if (Value) Value->InsertPage(this);
}

// A sheet whose parent component is a page control goes through SetPageControl, so it becomes one
// of the pages and not only a child window.
void TTabSheet::SetParentComponent(TComponent* Value) {
  if (auto* Pages = dynamic_cast<TPageControl*>(Value))
    SetPageControl(Pages);
  else
    TWinControl::SetParentComponent(Value);
}

// The sheet's place in its page control's FPages, which is also the order in which the tabs are
// laid out.
int TTabSheet::PageIndex() const {
  if (!FPageControl) return -1;
  auto& P = FPageControl->FPages;
  return int(std::find(P.begin(), P.end(), this) - P.begin());
}

// Moves the sheet to that place among the pages; a place outside them is ignored.
void TTabSheet::SetPageIndex(int Value) {
  // With pages A B C D, moving B to 3 rotates B..D into A C D B; moving D to 1 rotates B..D into A
  // D B C.
  if (!FPageControl) return;
  auto& P = FPageControl->FPages;
  if (Value < 0 || Value >= int(P.size())) return;
  const auto From = std::find(P.begin(), P.end(), this);
  const auto To = P.begin() + Value;
  if (From < To) std::rotate(From, From + 1, To + 1);
  else std::rotate(To, From, From + 1);
  // The tab row is drawn in FPages order, so it is repainted.
  FPageControl->Invalidate();
}

void TTabSheet::SetTabVisible(bool Value) {
  FTabVisible = Value;
  if (FPageControl) FPageControl->Invalidate();
}

void TTabSheet::Dispatch(TMessage& Message) {
  // A new caption changes this tab's width and every later tab's place, so the whole page control
  // repaints before the message goes on.
  if (Message.Msg == CM_TEXTCHANGED && FPageControl) FPageControl->Invalidate();
  TWinControl::Dispatch(Message);
}

void TTabSheet::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  // Forgetting a freed control here keeps ControlToFocus from handing out a pointer to it.
  if (Operation == opRemove && AComponent == FLastActive) FLastActive = nullptr;
}

// Only the remembered control is registered for free notification; the one it replaces is
// unregistered first.
void TTabSheet::KeepActiveControl(TWinControl* Control) {
  if (FLastActive == Control) return;
  if (FLastActive) FLastActive->RemoveFreeNotification(this);
  FLastActive = Control;
  if (Control) Control->FreeNotification(this);
}

// The control remembered when the page was last left, if it is still inside the sheet and can take
// focus; otherwise whatever FindNextControl yields from the start of the sheet.
TWinControl* TTabSheet::ControlToFocus() {
  if (FLastActive && FLastActive != this && ContainsControl(FLastActive) && FLastActive->CanFocus())
    return FLastActive;
  return FindNextControl(nullptr, true, true, false);
}

void TTabSheet::PaintWindow(HDC DC) {
  DC->Brush()->SetColor(Color());
  DC->Brush()->SetStyle(bsSolid);
  DC->FillRect(ClientRect());
}

// --- TPageControl ---------------------------------------------------------------------------------

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner) {
  // The control is opaque and paints its whole area, with a default size of 289 by 193, and it is
  // a tab stop so the arrow keys can reach it.
  SetControlStyle({csDoubleClicks, csOpaque, csCaptureMouse});
  SetBounds(0, 0, 289, 193);
  SetTabStop(true);
}

TPageControl::~TPageControl() {
  // Clearing each sheet's back pointer keeps a sheet freed later from calling RemovePage on this
  // control.
  for (TTabSheet* P : FPages) P->FPageControl = nullptr;
}

void TPageControl::InsertPage(TTabSheet* Page) {
  // The new page goes last; the first page a control gets becomes its active page.
  FPages.push_back(Page);
  Page->FPageControl = this;
  if (!FActivePage) SetActivePage(Page);
  Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page) {
  std::erase(FPages, Page);
  Page->FPageControl = nullptr;
  // FActivePage is cleared before the first remaining page is chosen, so SetActivePage sees no old
  // page and neither hides nor fires OnHide on the sheet being removed. With no pages left the
  // control has no active page.
  if (FActivePage == Page) {
    FActivePage = nullptr;
    if (!FPages.empty()) SetActivePage(FPages.front());
  }
  Invalidate();
}

void TPageControl::ShowPage(TTabSheet* Page) {
  if (Page) {
    Page->BringToFront();
    Page->SetVisible(true);
  }
}

// The keys follow the pages: when the form's active control is on the page being left, the
// page shown takes the focus (the control it had there before, else its first tab stop), so a
// key typed next goes to a control the user sees. The focus leaves the old page first; when a
// control's exit handler keeps it there, the page stays.
void TPageControl::SetActivePage(TTabSheet* Value) {
  const TInUse Use(this);  // the sheets' OnHide and OnShow may free it
  // Only a page of this control, or nullptr for no page at all, can be made active.
  if (Value && Value->FPageControl != this) return;
  if (FActivePage == Value) return;
  TTabSheet* Old = FActivePage;
  TCustomForm* Form = ::GetParentForm(this);
  TWinControl* Leaving = Form && Old ? Form->ActiveControl() : nullptr;
  // The focus moves only when the form's active control lies inside the old page; the page itself
  // being active does not count.
  const bool FocusMoves = Leaving && Leaving != Old && Old->ContainsControl(Leaving);
  if (FocusMoves) {
    // The control is remembered so a later return to this page can give it back the focus.
    // Focusing the page itself runs the exit handlers, and if the focus does not land on the page,
    // the switch is abandoned with the old page still active.
    Old->KeepActiveControl(Leaving);
    Form->SetActiveControl(Old);
    if (Form->ActiveControl() != Old) return;
  }
  // The new page is recorded and shown before the old one is hidden, so OnHide and OnShow handlers
  // already see the new active page.
  FActivePage = Value;
  ShowPage(Value);
  if (Old) {
    Old->SetVisible(false);
    RaiseEvent(Old, Old->FOnHide, Old);
  }
  if (Value) RaiseEvent(Value, Value->FOnShow, Value);
  Invalidate();
  // When an OnHide or OnShow handler has switched pages again, the focus is not pulled to this
  // page. A page with nothing to focus hands the focus to the page control itself.
  if (FocusMoves && FActivePage == Value) {
    TWinControl* Target = Value ? Value->ControlToFocus() : nullptr;
    if (!Target && CanFocus()) Target = this;
    if (Target) Form->SetActiveControl(Target);
  }
}

int TPageControl::ActivePageIndex() const { return FActivePage ? FActivePage->PageIndex() : -1; }

void TPageControl::SetActivePageIndex(int Value) {
  // An index outside 0..PageCount()-1 makes no page active, which hides the current one.
  SetActivePage(Value >= 0 && Value < PageCount() ? FPages[size_t(Value)] : nullptr);
}

// Steps through the pages cyclically, skipping hidden tabs. Adding N keeps the modulus
// non-negative: with 4 pages, going back from index 0 gives (0-1+4)%4 = 3. With no current page
// the walk starts just outside one end, so it begins at page 0 going forward or at page N-1 going
// back. After N steps it may come back to Current itself; it returns nullptr only when no tab is
// visible.
TTabSheet* TPageControl::FindNextPage(TTabSheet* Current, bool GoForward) const {
  const int N = PageCount();
  if (N == 0) return nullptr;
  int I = Current ? Current->PageIndex() : (GoForward ? -1 : N);
  for (int K = 0; K < N; ++K) {
    I = (I + (GoForward ? 1 : -1) + N) % N;
    if (FPages[size_t(I)]->TabVisible()) return FPages[size_t(I)];
  }
  return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward) {
  // Going through ChangeByUser lets OnChanging veto the turn and lets OnChange report it.
  if (TTabSheet* P = FindNextPage(FActivePage, GoForward)) ChangeByUser(P);
}

// Returns false when OnChanging vetoes, or when SetActivePage keeps the old page because focus
// could not leave it; OnChange fires only after a real switch.
bool TPageControl::ChangeByUser(TTabSheet* Page) {
  if (Page == FActivePage) return true;
  bool Allow = true;
  RaiseEvent(this, FOnChanging, this, Allow);
  if (!Allow) return false;
  SetActivePage(Page);
  if (FActivePage != Page) return false;
  RaiseEvent(this, FOnChange, this);
  return true;
}

int TPageControl::TabHeight() {
  Canvas()->Font()->Assign(Font());
  // A 13 px line gives a 19 px tab row; the font is assigned first so the measurement follows the
  // control's font.
  return Canvas()->TextHeight(u"Wg") + 6;
}

// Visible tabs are packed from x = 2, each its caption width plus TabPadding, from y = 2 down to
// TabHeight. In a 289 px control a first tab 52 px wide lies at 2..54, or at 235..287 right to
// left. A hidden page or an index past the end gives an empty rect.
TRect TPageControl::TabRect(int PageIndex) {
  Canvas()->Font()->Assign(Font());
  int X = 2;
  const int H = TabHeight();
  for (int I = 0; I < PageCount(); ++I) {
    TTabSheet* P = FPages[size_t(I)];
    if (!P->TabVisible()) continue;
    const int W = Canvas()->TextWidth(P->Caption()) + TabPadding;
    // Right to left the first tab stands at the right end.
    if (I == PageIndex)
      return UseRightToLeftAlignment() ? Rect(ClientWidth() - X - W, 2, ClientWidth() - X, H) : Rect(X, 2, X + W, H);
    X += W;
  }
  return TRect();
}

// Each TabRect call measures the tabs again from the first one; the first visible tab containing
// the point wins.
int TPageControl::IndexOfTabAt(int X, int Y) {
  for (int I = 0; I < PageCount(); ++I)
    if (FPages[size_t(I)]->TabVisible() && TabRect(I).Contains({X, Y})) return I;
  return -1;
}

// With a 289 by 193 client and 19 px tabs, the rect becomes 4..285 by 23..189, and then its top
// moves up to 21.
void TPageControl::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Rect.Top += TabHeight();
  InflateRect(Rect, -4, -4);
  Rect.Top -= 2;
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  const int I = IndexOfTabAt(X, Y);
  if (I < 0) return;
  // The focus is taken before the page changes, so the active control is the page control and not
  // a control on the old page; SetActivePage then leaves the focus on the tabs.
  if (CanFocus() && !Focused()) SetFocus();
  ChangeByUser(FPages[size_t(I)]);
}

void TPageControl::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == VK_LEFT || Key == VK_RIGHT) {
    // The arrow goes to the tab on its side of the screen.
    SelectNextPage((Key == VK_RIGHT) != UseRightToLeftAlignment());
    Key = 0;
  }
}

void TPageControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // Asking for the arrow keys keeps the dialog from using them to move the focus away.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS; return;
    case CM_DIALOGKEY:
      // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from anywhere inside.
      if (Message.WParam == VK_TAB && GetKeyState(VK_CONTROL) < 0) {
        // GetKeyState is negative while a key is down, so Ctrl+Tab without Shift goes forward.
        SelectNextPage(GetKeyState(VK_SHIFT) >= 0);
        Message.Result = 1;
        return;
      }
      TCustomControl::Dispatch(Message);
      return;
    // The tab height, which follows the font, sets the sheets' client area, and the focus rect
    // depends on focus, so each of these both realigns and repaints.
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case CM_FONTCHANGED:
    case CM_BIDIMODECHANGED:
      TCustomControl::Dispatch(Message);
      Realign();
      Invalidate();
      return;
    default: TCustomControl::Dispatch(Message);
  }
}

void TPageControl::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  const int H = TabHeight();
  TRect Body = Rect(R.Left, H, R.Right, R.Bottom);
  DrawEdge(C, Body, EDGE_RAISED, BF_RECT);
  for (int I = 0; I < PageCount(); ++I) {
    TTabSheet* P = FPages[size_t(I)];
    if (!P->TabVisible()) continue;
    TRect T = TabRect(I);
    const bool Active = P == FActivePage;
    // The active tab grows 2 px on each side and upward and 1 px downward, so it stands taller
    // than the others and covers the top edge of the body below it.
    if (Active) {
      InflateRect(T, 2, 0);
      T.Top -= 2;
      T.Bottom += 1;
    }
    C->Brush()->SetColor(Color());
    C->FillRect(T);
    TRect Edge = T;
    // No bottom edge is drawn, so the tab opens into the page body.
    DrawEdge(C, Edge, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
    C->Brush()->SetStyle(bsClear);
    C->Font()->Assign(Font());
    TRect Text = T;
    DrawText(C, P->Caption(), Text, DrawTextBiDiModeFlags(DT_CENTER | DT_VCENTER | DT_SINGLELINE));
    C->Brush()->SetStyle(bsSolid);
    // The focus rect sits 3 px inside the active tab, and only while the page control has the
    // focus.
    if (Active && Focused()) {
      InflateRect(Text, -3, -3);
      DrawFocusRect(C, Text);
    }
  }
}

// --- TToolButton ----------------------------------------------------------------------------------

TToolButton::TToolButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  SetControlStyle({csCaptureMouse, csSetCaption});
  // The default size matches the tool bar's default button size, 23 by 22.
  SetBounds(0, 0, 23, 22);
}

// nullptr when the parent is not a tool bar; Paint then draws a raised button with no images.
TToolBar* TToolButton::ToolBar() const { return dynamic_cast<TToolBar*>(Parent()); }

void TToolButton::SetStyle(TToolButtonStyle Value) {
  FStyle = Value;
  // Separators and dividers are laid out 8 px wide and other buttons ButtonWidth wide, so a style
  // change reflows the bar.
  if (Parent()) Parent()->Realign();
  Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
  FImageIndex = Value;
  Invalidate();
}

void TToolButton::SetDown(bool Value) {
  if (FDown == Value) return;
  // A grouped button without AllowAllUp cannot be raised directly; it comes up when another button
  // of its group goes down.
  if (FDown && !Value && FGrouped && !FAllowAllUp) return;   // one of a group stays down
  FDown = Value;
  if (Value && FGrouped && Parent()) {
    // The neighbouring grouped check buttons (up to a separator) come up.
    const int Me = [&] {
      for (int I = 0; I < Parent()->ControlCount(); ++I)
        if (Parent()->Controls(I) == this) return I;
      return -1;
    }();
    // With grouped check buttons A B C, a separator, then D, pressing B raises A and C, and the
    // scan stops at the separator. Neighbours are changed through FDown, not SetDown, so no
    // recursion and no group rule applies to them.
    for (int Dir : {-1, 1})
      for (int I = Me + Dir; I >= 0 && I < Parent()->ControlCount(); I += Dir) {
        auto* B = dynamic_cast<TToolButton*>(Parent()->Controls(I));
        if (!B || !B->FGrouped || B->FStyle != tbsCheck) break;
        B->FDown = false;
        B->Invalidate();
      }
  }
  Invalidate();
}

void TToolButton::Click() {
  // A check button toggles before the base Click runs, so click handlers see its new state.
  if (FStyle == tbsCheck) SetDown(!FDown);
  TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !IsEnabledInTree() || FStyle == tbsSeparator || FStyle == tbsDivider)
    return;
  FTracking = true;
  FPressed = true;
  Invalidate();
  // A click on the right 12 px of a drop-down button opens its menu below the button's bottom-left
  // corner. Tracking is cancelled, so the mouse-up that follows does not click.
  if (FStyle == tbsDropDown && FDropdownMenu && X >= Width() - 12) {
    FTracking = false;
    FPressed = false;
    const TPoint P = ClientToScreen({0, Height()});
    FDropdownMenu->Popup(P.X, P.Y);
    Invalidate();
  }
}

void TToolButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  // While the mouse is held, the pressed look follows the pointer in and out of the button.
  if (!FTracking) return;
  const bool Inside = ClientRect().Contains({X, Y});
  if (Inside != FPressed) {
    FPressed = Inside;
    Invalidate();
  }
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  if (!FTracking || Button != mbLeft) return;
  FTracking = false;
  FPressed = false;
  Invalidate();
  // The click comes only when the button is released over it.
  if (ClientRect().Contains({X, Y})) Click();
}

void TToolButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // The hover flag lets Paint raise a flat button under the pointer.
      FMouseIn = Message.Msg == CM_MOUSEENTER;
      Invalidate();
      break;
    case WM_CANCELMODE:
      // A cancelled mode drops the press without a click.
      FTracking = FPressed = false;
      Invalidate();
      break;
    case CM_TEXTCHANGED:
      // With captions shown the button's width depends on its caption, so the bar reflows.
      if (Parent()) Parent()->Realign();
      Invalidate();
      break;
    default: break;
  }
  TGraphicControl::Dispatch(Message);
}

void TToolButton::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  if (FStyle == tbsSeparator) return;
  if (FStyle == tbsDivider) {
    // A divider is a single etched line at the button's horizontal middle.
    TRect L = Rect(R.Width() / 2 - 1, R.Top, R.Width() / 2 + 1, R.Bottom);
    DrawEdge(C, L, EDGE_ETCHED, BF_LEFT);
    return;
  }
  TToolBar* Bar = ToolBar();
  const bool Flat = Bar && Bar->Flat();
  const bool Sunken = FPressed || FDown;
  if (FDown && !FPressed) {
    C->Brush()->SetColor(clBtnHighlight);
    C->FillRect(R);
  }
  // Down or pressed buttons are sunken. A flat bar raises a button only while an enabled button is
  // hovered; a bar that is not flat always raises it.
  if (Sunken || !Flat || (FMouseIn && IsEnabledInTree())) {
    TRect E = R;
    DrawEdge(C, E, Sunken ? BDR_SUNKENOUTER : (Flat ? BDR_RAISEDINNER : EDGE_RAISED), BF_RECT);
  }
  TRect Face = R;
  if (Sunken) OffsetRect(Face, 1, 1);
  TCustomImageList* Images = Bar ? Bar->Images() : nullptr;
  const bool ShowCaption = Bar && Bar->ShowCaptions();
  int TextTop = Face.Top;
  if (Images && FImageIndex >= 0) {
    const int IX = Face.Left + (Face.Width() - Images->Width()) / 2;
    // With captions the image sits 3 px from the top and the text starts 1 px below it; without
    // captions the image is centred.
    const int IY = ShowCaption ? Face.Top + 3 : Face.Top + (Face.Height() - Images->Height()) / 2;
    Images->Draw(C, IX, IY, FImageIndex, IsEnabledInTree());
    TextTop = IY + Images->Height() + 1;
  }
  // The caption is drawn only when captions show or the bar has no image list.
  if (!ShowCaption && Images) return;
  TRect T = Rect(Face.Left, TextTop, Face.Right, Face.Bottom);
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(Font());
  if (!IsEnabledInTree()) C->Font()->SetColor(clGrayText);
  DrawText(C, Caption(), T, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

// --- TToolBar -------------------------------------------------------------------------------------

TToolBar::TToolBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption});
  // Defaults to the top edge of its parent, 150 by 29.
  SetAlign(alTop);
  SetBounds(0, 0, 150, 29);
}

void TToolBar::SetButtonWidth(int Value) {
  FButtonWidth = Value;
  Realign();
}
void TToolBar::SetButtonHeight(int Value) {
  FButtonHeight = Value;
  Realign();
}
void TToolBar::SetFlat(bool Value) {
  // Flatness changes only how buttons look, not their size, so a repaint is enough.
  FFlat = Value;
  Invalidate();
}
void TToolBar::SetShowCaptions(bool Value) {
  FShowCaptions = Value;
  Realign();
}
void TToolBar::SetList(bool Value) {
  FList = Value;
  Realign();
}
void TToolBar::SetWrapable(bool Value) {
  FWrapable = Value;
  Realign();
}
void TToolBar::SetImages(TCustomImageList* Value) {
  FImages = Value;
  Realign();
  Invalidate();
}

int TToolBar::ButtonCount() const {
  int N = 0;
  // Counts only TToolButton children; other controls on the bar are skipped.
  for (int I = 0; I < ControlCount(); ++I) N += dynamic_cast<TToolButton*>(Controls(I)) ? 1 : 0;
  return N;
}

TToolButton* TToolBar::Buttons(int Index) const {
  for (int I = 0; I < ControlCount(); ++I)
    if (auto* B = dynamic_cast<TToolButton*>(Controls(I)); B && Index-- == 0) return B;
  return nullptr;
}

// Buttons in the order of the children, left to right (right to left under mirrored
// alignment); a button with a caption grows to fit it when captions show.
void TToolBar::AlignControls(TControl* AControl, TRect& Rect) {
  TCustomControl::AlignControls(AControl, Rect);
  // While the loop runs FArranging is set, so a nested call returns after the base layout.
  if (FArranging) return;
  FArranging = true;
  Canvas()->Font()->Assign(Font());
  const bool RightToLeft = UseRightToLeftAlignment();
  int X = Rect.Left + 1, Y = Rect.Top + 2;
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    // Invisible and aligned controls are skipped; controls that are not buttons keep their own
    // size.
    if (!C->Visible() || C->Align() != alNone) continue;
    int W = C->Width(), H = C->Height();
    if (auto* B = dynamic_cast<TToolButton*>(C)) {
      const bool Sep = B->Style() == tbsSeparator || B->Style() == tbsDivider;
      W = Sep ? 8 : FButtonWidth;
      if (!Sep && FShowCaptions)
        W = std::max(W, Canvas()->TextWidth(StripHotkey(B->Caption())) + 12);
      H = FButtonHeight;
    }
    // A row wraps only when something already stands in it, and the next row is FButtonHeight
    // lower. With a bar from 0 to 150 and 23 px buttons, the seventh button at x = 139 would end
    // at 162, so it moves to x = 1, y = 24.
    if (FWrapable && X > Rect.Left + 1 && X + W > Rect.Right) {
      X = Rect.Left + 1;
      Y += FButtonHeight;
    }
    // Mirroring keeps the same distance from the other edge: x = 1 with width 23 in 0..150 becomes
    // 126.
    C->SetBounds(RightToLeft ? Rect.Left + Rect.Right - X - W : X, Y, W, H);
    X += W;
  }
  FArranging = false;
}

void TToolBar::Dispatch(TMessage& Message) {
  // Size, font and direction each change where the buttons go.
  if (Message.Msg == WM_SIZE || Message.Msg == CM_FONTCHANGED || Message.Msg == CM_BIDIMODECHANGED) {
    TCustomControl::Dispatch(Message);
    Realign();
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TToolBar::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// --- TStatusBar -----------------------------------------------------------------------------------

namespace {
// The status bar's panels: a change repaints the bar.
class TStatusPanels : public TCollection {
public:
  // AddPanel and Panel static_cast items to TStatusPanel, which holds as long as the collection
  // makes its items of the class given here.
  explicit TStatusPanels(TStatusBar* Bar) : TCollection(TStatusPanel::ClassInfo()), FBar(Bar) {}
  void Update(TCollectionItem*) override { FBar->Invalidate(); }

private:
  // Not owned; the bar owns this collection through FPanels, so the collection does not outlive
  // it.
  TStatusBar* FBar;
};
}  // namespace

TStatusPanel::TStatusPanel(TCollection* Collection) : TCollectionItem(Collection) {}

void TStatusPanel::SetText(const String& Value) {
  FText = Value;
  Changed(false);
}
void TStatusPanel::SetWidth(int Value) {
  FWidth = Value;
  // Unlike text and alignment, a width change passes true to Changed.
  Changed(true);
}
void TStatusPanel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Changed(false);
}

TStatusBar::TStatusBar(TComponent* AOwner)
    : TCustomControl(AOwner), FPanels(std::make_unique<TStatusPanels>(this)) {
  // Docks at the bottom, 150 by 19, in its own button-face colour rather than its parent's.
  SetControlStyle({csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque});
  SetAlign(alBottom);
  SetBounds(0, 0, 150, 19);
  SetParentColor(false);
  SetColor(clBtnFace);
}

TStatusBar::~TStatusBar() = default;

TStatusPanel* TStatusBar::AddPanel() { return static_cast<TStatusPanel*>(FPanels->Add()); }

TStatusPanel* TStatusBar::Panel(int Index) const {
  return static_cast<TStatusPanel*>(FPanels->Items(Index));
}

void TStatusBar::SetSimplePanel(bool Value) {
  FSimplePanel = Value;
  Invalidate();
}
void TStatusBar::SetSimpleText(const String& Value) {
  FSimpleText = Value;
  Invalidate();
}
void TStatusBar::SetSizeGrip(bool Value) {
  FSizeGrip = Value;
  Invalidate();
}

void TStatusBar::Dispatch(TMessage& Message) {
  // The last panel stretches to the right edge, so a new width repaints the whole bar.
  if (Message.Msg == WM_SIZE) Invalidate();
  TCustomControl::Dispatch(Message);
}

void TStatusBar::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(Color());
  C->FillRect(R);
  C->Font()->Assign(Font());
  auto PaintPanel = [&](TRect P, const String& Text, TAlignment Align) {
    TRect E = P;
    // BF_ADJUST shrinks E to the inside of the sunken edge, and the text is then kept 2 px in from
    // each side.
    DrawEdge(C, E, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    InflateRect(E, -2, 0);
    C->Brush()->SetStyle(bsClear);
    DrawText(C, Text, E, DrawTextBiDiModeFlags(AlignFlags[Align] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX));
    C->Brush()->SetStyle(bsSolid);
  };
  R.Top += 2;
  // Simple mode, or a bar with no panels, shows SimpleText in one panel across the bar.
  if (FSimplePanel || FPanels->Count() == 0) {
    PaintPanel(R, FSimpleText, taLeftJustify);
    return;
  }
  // Right to left the panels run from the right end, each mirrored.
  const bool Mirrored = UseRightToLeftAlignment();
  int X = R.Left;
  for (int I = 0; I < FPanels->Count(); ++I) {
    TStatusPanel* P = Panel(I);
    // The last panel takes the rest of the bar.
    const int Right = I == FPanels->Count() - 1 ? R.Right : std::min(X + P->Width(), R.Right);
    const TRect Place = Mirrored ? Rect(R.Left + R.Right - Right, R.Top, R.Left + R.Right - X, R.Bottom)
                                 : Rect(X, R.Top, Right, R.Bottom);
    PaintPanel(Place, P->Text(), P->Alignment());
    // Panels are 2 px apart. With widths 50 and 50 on a 150 px bar, they cover 0..50 and 52..150,
    // or 100..150 and 0..98 mirrored.
    X = Right + 2;
  }
}

// --- TScrollBox -----------------------------------------------------------------------------------

TScrollBox::TScrollBox(TComponent* AOwner) : TScrollingWinControl(AOwner) {
  SetControlStyle({csCaptureMouse, csClickEvents, csAcceptsControls, csSetCaption, csDoubleClicks});
  SetBounds(0, 0, 185, 41);
  // A single border with no tab stop, 185 by 41 by default.
  SetBorderStyle(bsSingle);
  SetTabStop(false);
}
