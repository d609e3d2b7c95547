// DBCtrlsZkEditButtons.cpp - the data-aware edit's button strip (layout, state, press and
// click), its drop-down base and the MRU drop-down.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include <algorithm>

#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/ConsumeClickZk.h"
#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "gridlib/toolkit/MRUListboxZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysUtils.h"

// --- geometry -------------------------------------------------------------------------------------

namespace {
// A flat single border keeps a one-pixel frame, so the strip and the text rectangle are inset by
// 1.
bool PlainSingleBorder(const TWinControl* C) { return !C->Ctl3D() && C->BorderStyle() == bsSingle; }
}  // namespace

// The button strip at the right end, the image at the left end; right to left the two change
// sides and the text rectangle moves with them.
TRect TCustomDBEditZk::GetEditButtonsRect() {
  // For example, W 100, FButtonWidth 17 and a plain border give Rect(82, 1, 99, H-1).
  const int W = ClientWidth(), H = ClientHeight();
  const bool Plain = PlainSingleBorder(this);
  if (UseRightToLeftAlignment())
    return Plain ? Rect(1, 1, FButtonWidth + 1, H - 1) : Rect(0, 0, FButtonWidth, H);
  if (Plain) return Rect(W - FButtonWidth - 1, 1, W - 1, H - 1);
  return Rect(W - FButtonWidth, 0, W, H);
}

TRect TCustomDBEditZk::GetImageRect() {
  const int W = ClientWidth(), H = ClientHeight();
  // Right to left, the image sits at the right end.
  if (UseRightToLeftAlignment()) return Rect(W - FImageWidth, 0, W, H);
  return Rect(0, 0, FImageWidth, H);
}

TRect TCustomDBEditZk::GetTextRect() {
  const int W = ClientWidth(), H = ClientHeight();
  // For example, without a plain border, FImageWidth 20, W 100 and FButtonWidth 17 give 20..82.
  // Right to left this is shifted by 17-20=-3, giving 17..79.
  TRect R = PlainSingleBorder(this) ? Rect(FImageWidth + 1, 1, W - FButtonWidth - 2, H - 1)
                                    : Rect(FImageWidth, 0, W - FButtonWidth - 1, H);
  if (UseRightToLeftAlignment()) OffsetRect(R, FButtonWidth - FImageWidth, 0);
  return R;
}

// --- layout ---------------------------------------------------------------------------------------

void TCustomDBEditZk::CreateEditButtonLine(TEditButtonControlLineRec& Rec) {
  Rec.EditButtonControl = CreateEditButtonControl();
  // Each button control gets a one-pixel shape next to it as a separator.
  auto* Line = new TShape(this);
  Line->SetParent(this);
  Line->SetWidth(1);
  Rec.ButtonLine = Line;
}

void TCustomDBEditZk::ConfigureButtonControl(TEditButtonControlLineRec& Rec,
                                             TEditButtonZk* Button, int Index,
                                             int EditButtonHeight, int& MinHeight) {
  TEditButtonControlZk* C = Rec.EditButtonControl;
  C->SetVisible(Button->Visible());
  C->SetEnabled(Button->Enabled());
  C->SetStyle(Button->Style());
  C->SetGlyph(Button->Glyph());
  C->SetNumGlyphs(Button->NumGlyphs());
  C->SetHint(Button->Hint());
  C->SetFlat(FFlat);
  int Width = 0;
  if (Button->Visible()) {
    // A hidden button gets width 0. Otherwise the width is the button's own width, else the flat
    // default, else the system scroll-bar width.
    if (Button->Width() > 0) Width = Button->Width();
    else if (FFlat) Width = DefaultFlatButtonWidth;
    else Width = GetSystemMetrics(SM_CXVSCROLL);
  }
  C->SetWidthNoNotify(Width);
  if (Button->Visible()) {
    int Height = EditButtonHeight;
    // When one and a half times the width is below the strip height, the height comes from the
    // width. The lowest height found becomes the whole strip's height.
    if (int(Round(Width * 3 / 2.0)) < Height) Height = ButtonHeightForWidth(Width, FFlat);
    MinHeight = std::min(MinHeight, Height);
  }
  // Separator lines are shown only for visible flat buttons when themes are off.
  const bool LineShown = FFlat && Button->Visible() && !ThemesActive();
  Rec.ButtonLine->SetVisible(LineShown);
  Rec.ButtonLine->SetWidth(LineShown ? 1 : 0);
  C->SetOnDown([this](TObject* Sender, bool TopButton, bool& AutoRepeat, bool& Handled) {
    EditButtonDown(Sender, TopButton, AutoRepeat, Handled);
  });
  C->SetOnClick([this](TObject* Sender) { EditButtonClick(Sender); });
  C->SetOnMouseMove([this](TObject* Sender, TShiftState Shift, int X, int Y) {
    EditButtonMouseMove(Sender, Shift, X, Y);
  });
  C->SetOnMouseUp([this](TObject* Sender, TMouseButton B, TShiftState Shift, int X, int Y) {
    EditButtonMouseUp(Sender, B, Shift, X, Y);
  });
  // The tag is 0 for the main button and I+1 for extra button I. The press and click handlers read
  // it back.
  C->SetTag(Index);
}

void TCustomDBEditZk::LayoutEditButtons() {
  // There is one slot for the main button plus one per extra button. Surplus controls and lines
  // are deleted.
  const std::size_t Count = std::size_t(FEditButtons->Count()) + 1;
  while (FEditButtonControlList.size() > Count) {
    delete FEditButtonControlList.back().EditButtonControl;
    delete FEditButtonControlList.back().ButtonLine;
    FEditButtonControlList.pop_back();
  }
  while (FEditButtonControlList.size() < Count) {
    FEditButtonControlList.emplace_back();
    CreateEditButtonLine(FEditButtonControlList.back());
  }
  const TRect Strip = GetEditButtonsRect();
  // MinHeight starts at the strip height and can only drop.
  int MinHeight = Strip.Height();
  ConfigureButtonControl(FEditButtonControlList[0], FEditButton.get(), 0, Strip.Height(),
                         MinHeight);
  for (int I = 0; I < FEditButtons->Count(); ++I)
    ConfigureButtonControl(FEditButtonControlList[std::size_t(I) + 1], FEditButtons->Items(I),
                           I + 1, Strip.Height(), MinHeight);
  // From the right edge leftwards (right to left: from the left edge rightwards): the last
  // extra button first, each followed by its line.
  const bool RightToLeft = UseRightToLeftAlignment();
  const int Inset = PlainSingleBorder(this) ? 1 : 0;
  const int Start = RightToLeft ? Inset : ClientWidth() - Inset;
  int X = Start;
  // The loop runs from the last slot to slot 0, so the main button ends nearest the text. For
  // example, with ClientWidth 100, two 17-wide buttons and lines shown: the extra button sits at
  // 83..100, its line at 82, the main button at 65..82 and its line at 64, giving FButtonWidth 36.
  for (std::size_t I = FEditButtonControlList.size(); I-- > 0;) {
    TEditButtonControlLineRec& Rec = FEditButtonControlList[I];
    const int W = Rec.EditButtonControl->Width();
    const int LineW = Rec.ButtonLine->Visible() ? 1 : 0;
    if (RightToLeft) {
      Rec.EditButtonControl->SetBounds(X, Strip.Top, W, MinHeight);
      Rec.ButtonLine->SetBounds(X + W, Strip.Top, LineW, MinHeight);
      X += W + LineW;
    } else {
      X -= W;
      Rec.EditButtonControl->SetBounds(X, Strip.Top, W, MinHeight);
      X -= LineW;
      Rec.ButtonLine->SetBounds(X, Strip.Top, LineW, MinHeight);
    }
  }
  // The inset is left out, because Start already includes it.
  FButtonWidth = RightToLeft ? X - Start : Start - X;
  FButtonHeight = MinHeight;
}

void TCustomDBEditZk::UpdateEditButtonsState() {
  for (std::size_t I = 0; I < FEditButtonControlList.size(); ++I) {
    TEditButtonControlLineRec& Rec = FEditButtonControlList[I];
    TEditButtonZk* Button = I == 0 ? FEditButton.get() : FEditButtons->Items(int(I) - 1);
    Rec.EditButtonControl->SetEnabled(Enabled() && Button->Enabled());
    Rec.EditButtonControl->SetActive(FBorderActive);
    // An inactive border paints the line in the control's colour.
    Rec.ButtonLine->Pen()->SetColor(FBorderActive ? clBtnFace : Color());
  }
}

void TCustomDBEditZk::EditButtonsChanged() {
  // Without a window nothing is laid out, and CreateWnd does the layout later.
  if (!HandleAllocated()) return;
  LayoutEditButtons();
  UpdateEditButtonsState();
  UpdateEditRect();
  Invalidate();
}

void TCustomDBEditZk::UpdateBorderActive() {
  if (ComponentState().Contains(csLoading)) return;
  // The border is active at design time, while focused, while the mouse is over the control, or
  // always when AlwaysShowBorder is set. Loaded recomputes it after loading.
  const bool Active = ComponentState().Contains(csDesigning) || Focused() ||
                      FMouseAboveControl || FAlwaysShowBorder;
  if (Active == FBorderActive) return;
  FBorderActive = Active;
  UpdateEditButtonsState();
  Invalidate();
}

// --- pressing and clicking ------------------------------------------------------------------------

void TCustomDBEditZk::PopupDropdownMenu(TEditButtonZk* Button, TEditButtonControlZk* Control) {
  TPopupMenu* Menu = Button->DropdownMenu();
  const TPoint P = Control->ClientToScreen(
      {Menu->Alignment() == paRight ? Control->Width() : 0, Control->Height()});
  Menu->Popup(P.X, P.Y);
  ConsumePendingClickOnControl(Control);
  // After the menu, a pending click is consumed and a button-up is sent to the control.
  Control->Perform(WM_LBUTTONUP, 0, 0);
}

void TCustomDBEditZk::EditButtonDown(TObject* Sender, bool TopButton, bool& AutoRepeat,
                                     bool& Handled) {
  // Pressing a button focuses the editor first.
  if (CanFocus() && !Focused()) SetFocus();
  Handled = false;
  auto* Control = dynamic_cast<TEditButtonControlZk*>(Sender);
  if (!Control || FEditButtonControlList.empty()) return;
  // For the main button, the order is: OnButtonDown, then its drop-down menu, then nothing when it
  // has an action, else the editor's drop-down.
  if (Control == FEditButtonControlList[0].EditButtonControl) {
    if (FOnButtonDown) FOnButtonDown(Sender, TopButton, AutoRepeat, Handled);
    if (Handled) return;
    if (FEditButton->DropdownMenu()) {
      PopupDropdownMenu(FEditButton.get(), Control);
      return;
    }
    if (FEditButton->Action()) return;
    ButtonDownDropDown(!TopButton);
    return;
  }
  const int Index = Control->Tag() - 1;
  if (Index < 0 || Index >= FEditButtons->Count()) return;
  TEditButtonZk* Button = FEditButtons->Items(Index);
  if (Button->OnDown()) Button->OnDown()(Sender, TopButton, AutoRepeat, Handled);
  if (!Handled && Button->DropdownMenu()) PopupDropdownMenu(Button, Control);
}

void TCustomDBEditZk::ButtonDownDropDown(bool LowerPart) {
  (void)LowerPart;
  // Up-down styles and an open drop-down are left alone. FNoClickCloseUp keeps the click from this
  // same press from closing the list.
  if (IsUpDownStyle(FEditButton->Style()) || FDroppedDown) return;
  DropDown();
  FNoClickCloseUp = true;
}

void TCustomDBEditZk::EditButtonClick(TObject* Sender) {
  bool Handled = false;
  auto* Control = dynamic_cast<TEditButtonControlZk*>(Sender);
  const bool Main = Control && !FEditButtonControlList.empty() &&
                    Control == FEditButtonControlList[0].EditButtonControl;
  if (Main) {
    FEditButton->Click(Sender, Handled);
    if (!Handled && FOnButtonClick) FOnButtonClick(Sender, Handled);
  } else if (Control) {
    const int Index = Control->Tag() - 1;
    if (Index >= 0 && Index < FEditButtons->Count())
      FEditButtons->Items(Index)->Click(Sender, Handled);
  }
  // Only the main button closes an open drop-down, and only if the click was not handled or
  // flagged. The flag always resets after a click.
  if (!Handled && FDroppedDown && !FNoClickCloseUp && Main) CloseUp(false);
  FNoClickCloseUp = false;
}

void TCustomDBEditZk::EditButtonMouseMove(TObject*, TShiftState, int, int) {}

void TCustomDBEditZk::PassButtonDragToList(TObject* Sender, int X, int Y, TControl* List,
                                           const TRect& Area, bool MainOnly) {
  auto* Control = dynamic_cast<TControl*>(Sender);
  // Only a button holding the mouse capture passes on a drag, and when MainOnly is set only the
  // main button does.
  if (!Control || !Control->MouseCapture()) return;
  if (MainOnly &&
      (FEditButtonControlList.empty() || Control != FEditButtonControlList[0].EditButtonControl))
    return;
  const TPoint P = List->ScreenToClient(Control->ClientToScreen({X, Y}));
  if (!Area.Contains(P)) return;
  // Once the point is inside the list's area, the button's capture is cancelled and the list
  // receives the press at that point.
  Control->Perform(WM_CANCELMODE);
  List->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
}

void TCustomDBEditZk::EditButtonMouseUp(TObject* Sender, TMouseButton, TShiftState, int X,
                                        int Y) {
  auto* Control = dynamic_cast<TControl*>(Sender);
  // Releasing outside the button clears the flag, so a later click can close the drop-down.
  if (Control && (X < 0 || X >= Control->ClientWidth() || Y < 0 || Y > Control->ClientHeight()))
    FNoClickCloseUp = false;
}

void TCustomDBEditZk::CancelCaptureForCloseUp() {
  if (HWND Capture = GetCapture()) Capture->Perform(WM_CANCELMODE);
}

void TCustomDBEditZk::PostDropDownClosed() {
  const int Tag = FEditButtonControlList.empty()
                      ? 0
                      : int(FEditButtonControlList[0].EditButtonControl->Tag());
  // The main button's tag travels with the posted message.
  PostMessage(this, WM_DROPDOWN_CLOSED, WPARAM(Tag), 0);
}

void TCustomDBEditZk::DropDown() {
  if (!FEditButtonControlList.empty())
    FEditButtonControlList[0].EditButtonControl->SetAlwaysDown(true);
  // Opening this drop-down closes the MRU list first.
  if (MRUDroppedDown()) FMRUList->CloseUp(false);
}

void TCustomDBEditZk::CloseUp(bool) {
  if (!FEditButtonControlList.empty())
    FEditButtonControlList[0].EditButtonControl->SetAlwaysDown(false);
}

// --- the MRU drop-down ----------------------------------------------------------------------------

bool TCustomDBEditZk::MRUDroppedDown() const { return FMRUList && FMRUList->DroppedDown(); }

TWinControl* TCustomDBEditZk::GetMRUListControl() {
  if (!FMRUListControl) FMRUListControl = CreateMRUListbox();
  return FMRUListControl;
}

void TCustomDBEditZk::UpdateMRUListState() {
  // Empty is the text of an empty masked edit, which may contain the mask's literals. The list
  // closes at that text and opens only for other text, when the list is active, shown, focused and
  // no drop-down is open.
  const String Empty = IsMasked() ? Mask().TextFromEditText(Mask().EditTextFromText(String()))
                                  : String();
  if (MRUDroppedDown() && Text() == Empty) {
    FMRUList->CloseUp(false);
    return;
  }
  if (FMRUList->Active() && Showing() && !FDroppedDown && Focused() && Text() != Empty)
    FMRUList->DropDown();
}

void TCustomDBEditZk::FilterMRUItem(const String& AText, bool& Accept) {
  const String T = Text();
  // An item is accepted when its head, as long as the current text, matches it. For example, text
  // "ab" ignoring case accepts "Abc". OnFilterItem can then overrule the result.
  const std::u16string_view Head = std::u16string_view(AText).substr(0, T.size());
  Accept = FMRUList->CaseSensitive() ? CompareTextCaseSensitive(Head, T) == 0
                                     : CompareTextIgnoreCase(Head, T) == 0;
  if (FMRUList->OnFilterItem()) FMRUList->OnFilterItem()(this, Accept);
}

void TCustomDBEditZk::MRUListDropDown() {
  auto* List = static_cast<TMRUListboxZk*>(GetMRUListControl());
  // The editor's filter rule decides (the date edit has its own).
  TStringList Found;
  TStrings* Items = FMRUList->Items();
  for (int I = 0; I < Items->Count(); ++I) {
    bool Accept = false;
    FilterMRUItem(Items->Strings(I), Accept);
    if (Accept) Found.Add(Items->Strings(I));
  }
  TRect R;
  // The list is placed against the edit's formatting rectangle, converted to screen coordinates.
  Perform(EM_GETRECT, 0, LPARAM(&R));
  const TPoint TL = ClientToScreen({R.Left, R.Top});
  R = Bounds(TL.X, TL.Y, R.Width(), R.Height());
  // At most Rows rows are shown, fewer when fewer items match.
  const int Rows = std::min(Found.Count(), FMRUList->Rows());
  TPoint Pos;
  // When the list is already open it is refreshed in place, and it closes when nothing matches.
  if (FMRUList->DroppedDown()) {
    List->Items()->Assign(&Found);
    if (Found.Count() == 0) {
      FMRUList->CloseUp(false);
      return;
    }
    List->SetRowCount(Rows);
    PlaceDropDownAtRect(R, List, 0, Pos);
    List->Link().Open(Pos);
    List->UpdateScrollBar();
    return;
  }
  // When nothing matches, the list does not open.
  if (Found.Count() == 0) return;
  List->SetColor(Color());
  List->SetFont(Font());
  List->Items()->Assign(&Found);
  List->SetItemHeight(List->GetTextHeight());
  List->SetItemIndex(-1);
  List->SetWidth(FMRUList->Width() > 0 ? FMRUList->Width() : R.Width());
  List->SetRowCount(Rows);
  PlaceDropDownAtRect(R, List, 0, Pos);
  List->Link().Open(Pos);
  List->SizeGrip()->SetVisible(true);
  List->UpdateScrollBar();
  FMRUList->SetDroppedDown(true);
  // A resize through the grip is saved back into the MRU list.
  List->SizeGrip()->SetOnParentResized([this](TObject*) { MRUListboxResized(); });
}

void TCustomDBEditZk::MRUListboxResized() {
  if (!MRUDroppedDown() || !FMRUListControl) return;
  auto* List = static_cast<TMRUListboxZk*>(FMRUListControl);
  // Rows and Width are reused at the next opening.
  FMRUList->SetRows(List->RowCount());
  FMRUList->SetWidth(List->Width());
}

void TCustomDBEditZk::MRUListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft || !FMRUListControl) return;
  // The choice is accepted only when the release lands inside the list.
  FMRUList->CloseUp(FMRUListControl->ClientRect().Contains({X, Y}));
}

void TCustomDBEditZk::MRUListCloseUp(bool Accept) {
  if (!MRUDroppedDown()) return;
  auto* List = static_cast<TMRUListboxZk*>(FMRUListControl);
  // Mouse capture is dropped before the list closes. Focus returns to the editor if the list had
  // it.
  CancelCaptureForCloseUp();
  const bool ListFocused = List->Focused();
  List->Link().Close();
  if (ListFocused) SetFocus();
  FMRUList->SetDroppedDown(false);
  // A choice is written only when the editor is not read-only and the link enters edit mode.
  // InternalSetText only places the text and does not post it.
  if (Accept && !FReadOnly && FDataLink->Edit()) {
    if (List->ItemIndex() >= 0) InternalSetText(List->Items()->Strings(List->ItemIndex()));
    if (Focused()) SelectAll();
  }
}
