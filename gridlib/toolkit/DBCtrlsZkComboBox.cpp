// DBCtrlsZkComboBox.cpp - the data-aware combo box: free-text and key-based modes, the popup
// list, auto-completion, stepping through the items and the drop-down settings.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include <algorithm>

#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/WinApi.h"
#include "platform/db/Fields.h"
#include "platform/graphics/ImageList.h"

namespace {
// Arrays and values that fail conversion both give empty text.
String VariantText(const Variant& V) {
  if (VarIsArray(V)) return String();
  try {
    return VarToStrNullEmpty(V);
  } catch (const Exception&) {
    // A value that has no text matches no key.
    return String();
  }
}
}  // namespace

// --- TDropDownBoxZk -------------------------------------------------------------------------------

void TDropDownBoxZk::Assign(TPersistent* Source) {
  // Copies the four drop-down settings from another box; any other source goes to the base class.
  if (auto* Other = dynamic_cast<TDropDownBoxZk*>(Source)) {
    FAlign = Other->FAlign;
    FRows = Other->FRows;
    FWidth = Other->FWidth;
    FSizable = Other->FSizable;
    return;
  }
  TPersistent::Assign(Source);
}

// --- creation -------------------------------------------------------------------------------------

TCustomDBComboBoxZk::TCustomDBComboBoxZk(TComponent* AOwner)
    : TCustomDBEditZk(AOwner),
      FItems(std::make_unique<TStringList>()),
      FKeyItems(std::make_unique<TStringList>()) {
  // Keys are matched with case. Edits to either list recompute the mode and the selection through
  // the change handlers.
  FKeyItems->SetCaseSensitive(true);
  FItems->SetOnChange([this](TObject*) { ItemsChanged(); });
  FKeyItems->SetOnChange([this](TObject*) { KeyItemsChanged(); });
  FVarValue = Null();
  FDropDownBox.reset(CreateDropDownBox());
  ReplaceEditButton();
}

// Unhooks the handlers so the lists' destruction does not call back into the combo box.
TCustomDBComboBoxZk::~TCustomDBComboBoxZk() {
  FItems->SetOnChange(nullptr);
  FKeyItems->SetOnChange(nullptr);
}

TDropDownBoxZk* TCustomDBComboBoxZk::CreateDropDownBox() {
  auto* Box = new TDropDownBoxZk();
  // The list shows seven rows by default.
  Box->SetRows(7);
  return Box;
}

TEditButtonZk* TCustomDBComboBoxZk::CreateEditButton() { return new TVisibleEditButtonZk(this); }

TStrings* TCustomDBComboBoxZk::Items() const { return FItems.get(); }
void TCustomDBComboBoxZk::SetItems(TStrings* Value) { FItems->Assign(Value); }
TStrings* TCustomDBComboBoxZk::KeyItems() const { return FKeyItems.get(); }
void TCustomDBComboBoxZk::SetKeyItems(TStrings* Value) { FKeyItems->Assign(Value); }

TAlignment TCustomDBComboBoxZk::DefaultAlignment() {
  // Key-based text is always left justified.
  return FKeyBased ? taLeftJustify : TCustomDBEditZk::DefaultAlignment();
}

int TCustomDBComboBoxZk::DefaultImageIndex() { return FDefaultItemIndex; }

void TCustomDBComboBoxZk::UpdateImageIndex() {
  // The image defaults to the item's own index, and the handler may replace it.
  FDefaultItemIndex = FItemIndex;
  if (FOnGetItemImageIndex) FOnGetItemImageIndex(this, FItemIndex, FDefaultItemIndex);
  TCustomDBEditZk::UpdateImageIndex();
}

Variant TCustomDBComboBoxZk::GetVariantValue() {
  // In key mode the value is the key, not the shown text.
  return FKeyBased ? FVarValue : TCustomDBEditZk::GetVariantValue();
}

bool TCustomDBComboBoxZk::IsValidChar(Char Key) {
  // Any character passes in key mode; KeyPress then turns it into completion.
  return FKeyBased || TCustomDBEditZk::IsValidChar(Key);
}

void TCustomDBComboBoxZk::SetPopupListboxClass(TClass Value) {
  // Only popup list boxes can stand in for the popup list.
  if (Value && !Value->InheritsFrom(TPopupListboxZk::ClassInfo())) return;
  FPopupListboxClass = Value;
}

TPopupListboxZk* TCustomDBComboBoxZk::PopupListbox() {
  // The list is created on first use from the chosen class or the default one, hidden, with
  // mouse-up and image callbacks routed back here.
  if (!FPopupListbox) {
    TComponent* Made = FPopupListboxClass ? FPopupListboxClass->CreateComponent(this) : nullptr;
    FPopupListbox = Made ? dynamic_cast<TPopupListboxZk*>(Made) : new TPopupListboxZk(this);
    FPopupListbox->SetVisible(false);
    FPopupListbox->SetCtl3D(true);
    FPopupListbox->SetOnMouseUp([this](TObject* S, TMouseButton B, TShiftState Sh, int X,
                                       int Y) { ListMouseUp(S, B, Sh, X, Y); });
    FPopupListbox->SetOnGetImageIndex(
        [this](TObject* S, int I, int& Image) { ListGetImageIndex(S, I, Image); });
  }
  return FPopupListbox;
}

// --- counting and mode ----------------------------------------------------------------------------

void TCustomDBComboBoxZk::UpdateItemsCount() {
  // Key mode is on whenever KeyItems has entries. Then only pairs count: 5 items with 3 keys give
  // 3 selectable items. Entering key mode clears the text.
  FItemsCount = FItems->Count();
  FKeyBased = FKeyItems->Count() > 0;
  if (FKeyBased) {
    FItemsCount = std::min(FItems->Count(), FKeyItems->Count());
    SetEditTextNoCheck(String());
  }
  UpdateReadOnlyState();
}

void TCustomDBComboBoxZk::ListSelectionFollows() {
  // Keeps the open list's highlight on the current item.
  if (FListVisible && FPopupListbox) FPopupListbox->SetItemIndex(FItemIndex);
}

void TCustomDBComboBoxZk::SyncItemIndexWithText() {
  // Free-text selection follows the text: the index of the item equal to it, or -1.
  FItemIndex = FItems->IndexOf(Text());
  ListSelectionFollows();
  UpdateImageIndex();
}

void TCustomDBComboBoxZk::ItemsChanged() {
  UpdateItemsCount();
  SyncItemIndexWithText();
  ResetMaxLength();
}

void TCustomDBComboBoxZk::KeyItemsChanged() {
  UpdateItemsCount();
  SyncItemIndexWithText();
  ResetMaxLength();
  // A new key mapping changes what the data shows, so the data is shown again.
  DataChangedAndButtons();
}

void TCustomDBComboBoxZk::EnsureItemsList() {
  // Asks OnGetItemsList for items only while the list is empty.
  if (FItems->Count() == 0 && FOnGetItemsList) FOnGetItemsList(this);
}

// --- selection and value --------------------------------------------------------------------------

void TCustomDBComboBoxZk::InternalSetItemIndex(int Index) {
  // An unchanged index does nothing, not even a repaint.
  if (Index == FItemIndex) return;
  EnsureItemsList();
  // An out-of-range index clears the selection and the value. A valid one in free-text mode leaves
  // the value alone, since the text carries it.
  if (Index < 0 || Index >= FItemsCount) {
    FItemIndex = -1;
    FVarValue = Null();
  } else {
    FItemIndex = Index;
    if (FKeyBased) FVarValue = Variant(FKeyItems->Strings(Index));
  }
  UpdateImageIndex();
  ListSelectionFollows();
  // The text is set last, after index, image and list agree.
  TCustomDBEditZk::InternalSetText(FItemIndex >= 0 ? FItems->Strings(FItemIndex) : String());
}

void TCustomDBComboBoxZk::SetItemIndex(int Value) {
  // Like the check box's SetState: ignored for a bound box at design time, otherwise the dataset
  // is put into edit and the new item posted.
  if (ComponentState().Contains(csDesigning) && !FDataLink->DataIndepended()) return;
  EditDataSet();
  InternalSetItemIndex(Value);
  PostOrReset([this] { UpdateData(); });
}

void TCustomDBComboBoxZk::InternalSetText(const String& AText) {
  if (!FKeyBased) {
    TCustomDBEditZk::InternalSetText(AText);
    SyncItemIndexWithText();
    return;
  }
  // In key mode only one of the selectable items is accepted. Example: items "Red;Green" with keys
  // "R;G": "Green" selects index 1 with value "G", while "Blue" changes nothing.
  const int I = FItems->IndexOf(AText);
  if (I < 0 || I >= FItemsCount) return;   // not an item: ignored
  FItemIndex = I;
  UpdateImageIndex();
  ListSelectionFollows();
  FVarValue = Variant(FKeyItems->Strings(I));
  TCustomDBEditZk::InternalSetText(AText);
}

void TCustomDBComboBoxZk::InternalSetValue(const Variant& AValue) {
  if (!FKeyBased) {
    TCustomDBEditZk::InternalSetValue(AValue);
    SyncItemIndexWithText();
    return;
  }
  // An unknown key is kept as the value but shows empty text with index -1. Example: "G" shows
  // "Green", while "X" stays the value with empty text.
  FVarValue = AValue;
  if (VarIsNull(AValue) || VarIsEmpty(AValue)) {
    FItemIndex = -1;
    TCustomDBEditZk::InternalSetText(String());
  } else {
    FItemIndex = FKeyItems->IndexOf(VariantText(AValue));
    TCustomDBEditZk::InternalSetText(FItemIndex >= 0 && FItemIndex < FItemsCount
                                         ? FItems->Strings(FItemIndex)
                                         : String());
  }
  UpdateImageIndex();
  ListSelectionFollows();
}

void TCustomDBComboBoxZk::DataChanged() {
  if (TField* F = Field()) {
    // A change of field alignment needs a repaint.
    if (F->Alignment() != FAlignment) Invalidate();
    // The field's edit mask applies unless the user set one.
    if (!FAssignedValues.Contains(evEditMaskZk)) TCustomMaskEdit::SetEditMask(F->EditMask());
    // In free-text mode a string field's size becomes the length limit when none is set.
    if (!ComponentState().Contains(csDesigning) && !FKeyBased && MaxLength() == 0 &&
        (F->DataType() == ftString || F->DataType() == ftWideString))
      SetMaxLength(F->Size());
    // Key mode always needs the raw field text, as that is the key. So does editing while focused
    // and editable; otherwise the display text is shown.
    if ((IsFocusedForEdit() && FDataLink->CanModify()) || FKeyBased)
      InternalSetValue(Variant(F->Text()));
    else
      SetEditTextNoCheck(F->DisplayText());
  } else if (FDataLink->DataIndepended()) {
    if (!FAssignedValues.Contains(evEditMaskZk)) TCustomMaskEdit::SetEditMask(String());
    if (FKeyBased) InternalSetValue(FDataLink->DataIndependentValue);
    else SetEditTextNoCheck(VariantText(FDataLink->DataIndependentValue));
  } else {
    if (!FAssignedValues.Contains(evEditMaskZk)) TCustomMaskEdit::SetEditMask(String());
    SetEditTextNoCheck(String());
  }
  UpdateReadOnlyState();
  SetModified(false);
}

void TCustomDBComboBoxZk::InternalUpdatePostData() {
  // Bound or key mode writes the text of the value, the key in key mode; an unbound free-text box
  // writes the edit text.
  if (!FDataLink->DataIndepended() || FKeyBased) FDataLink->SetText(VariantText(GetVariantValue()));
  else FDataLink->SetText(EditText());
}

void TCustomDBComboBoxZk::UpdateData() {
  // OnNotInList is raised when the text matches no item; posting goes on afterwards in every case.
  if (FOnNotInList && FItemIndex == -1) {
    bool RecheckInList = false;   // not consulted afterwards
    FOnNotInList(this, Text(), RecheckInList);
  }
  TCustomDBEditZk::UpdateData();
}

void TCustomDBComboBoxZk::ResetMaxLength() {
  // Only an existing limit is touched, and key mode removes it.
  if (MaxLength() <= 0) return;
  if (FKeyBased) SetMaxLength(0);
  else TCustomDBEditZk::ResetMaxLength();
}

void TCustomDBComboBoxZk::UpdateReadOnlyState() {
  TCustomDBEditZk::UpdateReadOnlyState();
  // The text is never typed in key mode; items are picked, so the edit stays read-only.
  if (FKeyBased) TCustomMaskEdit::SetReadOnly(true);
}

void TCustomDBComboBoxZk::Change() {
  TCustomDBEditZk::Change();
  // Typing in free-text mode moves the selection with the text.
  if (!FKeyBased) SyncItemIndexWithText();
}

void TCustomDBComboBoxZk::Clear() {
  // Clearing in key mode means a Null value.
  if (FKeyBased) SetValue(Null());
  else TCustomDBEditZk::Clear();
}

String TCustomDBComboBoxZk::GetDisplayTextForPaintCopy() {
  // At design time without active data the control shows its name. A painted copy reads the field
  // directly, turns a key into its item text and applies the character case.
  if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) return Name();
  if (!ControlState().Contains(csPaintCopy) || !Field()) return EditText();
  String S;
  if (FKeyBased) {
    const int I = FKeyItems->IndexOf(Field()->Text());
    if (I >= 0 && I < FItemsCount) S = FItems->Strings(I);
  } else {
    S = Field()->DisplayText();
  }
  if (CharCase() == ecUpperCase) S = UpperCaseLocale(S);
  else if (CharCase() == ecLowerCase) S = LowerCaseLocale(S);
  return S;
}

// --- matching and completion ----------------------------------------------------------------------

bool TCustomDBComboBoxZk::LocateStr(const String& Str, bool Partial) {
  // Takes the first item equal to Str, or whose prefix of Str's length is, without regard to case,
  // and selects it. The part after the typed characters is then selected. Example: items "Apple",
  // "Apricot" and Str "apr" give "Apricot" with characters 3 to 7 selected. With no match
  // free-text mode drops the selection and key mode keeps it. The result is true only when a
  // different item was chosen.
  const int Old = FItemIndex;
  if (!EditCanModify()) return false;
  try {
    int Found = -1;
    for (int I = 0; I < FItemsCount && Found < 0; ++I) {
      String Item = FItems->Strings(I);
      if (Partial) Item = Item.substr(0, Str.size());
      if (CompareTextIgnoreCase(Item, Str) == 0) Found = I;
    }
    if (Found >= 0) {
      InternalSetItemIndex(Found);
      const int End = int(Text().size());
      SetSelStart(End);
      Perform(EM_SETSEL, WPARAM(End), LPARAM(int(Str.size())));
    } else if (!FKeyBased) {
      InternalSetItemIndex(-1);
    }
    return Found >= 0 && Found != Old;
  } catch (const Exception&) {
    // A field or handler refusing the item leaves the previous one; completion is a guess.
    InternalSetItemIndex(Old);
    return false;
  }
}

bool TCustomDBComboBoxZk::AutoCompleteText(const String& Str) {
  // Completion needs a field or an unbound box, and an editable one.
  if (!(FDataLink->DataIndepended() || Field()) || !EditCanModify()) return false;
  // Backspace shortens the typed prefix by one. Example: "Apricot" with "icot" selected (N 4)
  // selects from 7 back to 2, leaving "Ap" typed. When the whole text is selected, N is 0.
  if (Str == String(1, Char(VK_BACK))) {
    const int End = int(Text().size());
    const int N = SelLength() == End ? 0 : std::abs(SelLength());
    Perform(EM_SETSEL, WPARAM(End), LPARAM(std::max(End - N - 1, 0)));
    return false;
  }
  // The typed prefix is the text before the selection plus the new characters, e.g. "Ap" and "r"
  // give "Apr".
  const String S = Text().substr(0, std::size_t(SelStart())) + Str;
  EnsureItemsList();
  return LocateStr(S, true);
}

void TCustomDBComboBoxZk::SelectNextValue(bool IsPrior) {
  if (!EditCanModify()) return;
  int Index = FItemIndex;
  // Up from no selection jumps to the last item, down from none goes to the first. There is no
  // wrapping: at either end nothing changes.
  if (IsPrior) {
    if (Index > 0) --Index;
    else if (Index < 0) Index = FItemsCount - 1;
  } else if (Index < FItemsCount - 1) {
    ++Index;
  }
  if (Index == FItemIndex) return;
  InternalSetItemIndex(Index);
  SelectAll();
}

// While the list is open the arrow keys belong to the list.
bool TCustomDBComboBoxZk::CanStep() { return !ReadOnly() && EditCanModify() && !FListVisible; }

// --- keys and mouse -------------------------------------------------------------------------------

void TCustomDBComboBoxZk::KeyPress(Char& Key) {
  // While the list is open, Return accepts and Escape cancels, and both are swallowed.
  if (FListVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    CloseUp(Key == VK_RETURN);
    Key = 0;
    return;
  }
  TCustomDBEditZk::KeyPress(Key);
  if (Key == VK_BACK && FKeyBased && !ReadOnly()) {
    AutoCompleteText(String(1, Char(VK_BACK)));
    Key = 0;
  } else if (Key >= 32) {
    // Printable characters may open the list. In key mode they are consumed by completion, as the
    // text cannot be typed.
    if (FDropDownBox->AutoDrop() && !FListVisible) DropDown();
    if (FKeyBased && !ReadOnly()) {
      AutoCompleteText(GetCompleteKeyPress());
      Key = 0;
    }
  }
}

void TCustomDBComboBoxZk::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBEditZk::KeyDown(Key, Shift);
  if (Key == VK_UP || Key == VK_DOWN) {
    // With word wrap the arrows move the caret unless the whole text is selected.
    if (WordWrap() && SelLength() != int(Text().size())) return;
    if (CanStep()) {
      SelectNextValue(Key == VK_UP);
      Key = 0;
    }
  } else if (Key == VK_DELETE && FKeyBased) {
    // Delete clears a key only when the field is not required or the box is unbound.
    const bool MayClear = (Field() && !Field()->Required()) || FDataLink->DataIndepended();
    if (MayClear && !ReadOnly() && EditCanModify()) InternalSetValue(Null());
  }
}

bool TCustomDBComboBoxZk::WheelStep(bool Prior) {
  // The wheel steps only with no modifier keys, when editable, after the base handler declined.
  if (KeyboardShiftState() != TShiftState{} || ReadOnly() || !FDataLink->Edit()) return false;
  SelectNextValue(Prior);
  return true;
}

bool TCustomDBComboBoxZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  return TCustomDBEditZk::DoMouseWheelDown(Shift, MousePos) || WheelStep(false);
}

bool TCustomDBComboBoxZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return TCustomDBEditZk::DoMouseWheelUp(Shift, MousePos) || WheelStep(true);
}

void TCustomDBComboBoxZk::ButtonDownDropDown(bool LowerPart) {
  // Up-down buttons step: the upper half goes back.
  if (IsUpDownStyle(EditButton()->Style())) {
    if (EditCanModify()) SelectNextValue(!LowerPart);
    return;
  }
  TCustomDBEditZk::ButtonDownDropDown(LowerPart);
}

void TCustomDBComboBoxZk::EditButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  // A drag that starts on the button and moves into the open list is handed to it.
  if (FListVisible)
    PassButtonDragToList(Sender, X, Y, FPopupListbox, FPopupListbox->ClientRect(), true);
}

void TCustomDBComboBoxZk::Click() {
  TCustomDBEditZk::Click();
  // In key mode a click closes the open list, unless the same click opened it in MouseDown; the
  // flag lasts for one click.
  if (FKeyBased && ButtonsEnabled() && FDroppedDown && !FNoClickCloseUp) CloseUp(false);
  FNoClickCloseUp = false;
}

void TCustomDBComboBoxZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // In key mode a left press on the text opens the list, since the text cannot be typed.
  if (FKeyBased && Button == mbLeft && !GetEditButtonsRect().Contains({X, Y}) &&
      ButtonsEnabled() && !FDroppedDown && !Shift.Contains(ssDouble)) {
    if (CanFocus() && !Focused()) SetFocus();
    FNoClickCloseUp = true;
    DropDown();
  }
  TCustomDBEditZk::MouseDown(Button, Shift, X, Y);
}

void TCustomDBComboBoxZk::EditPaste() {
  if (!FKeyBased) {
    TCustomDBEditZk::EditPaste();
    return;
  }
  // In key mode pasted text is used for completion and picks the matching item.
  if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT))
    AutoCompleteText(Clipboard()->AsText());
}

// --- the list -------------------------------------------------------------------------------------

int TCustomDBComboBoxZk::CalcItemsWidth() {
  // The widest selectable item plus 5 pixels, plus image width and 4 when there are images.
  TCanvas* C = ControlCanvas();
  C->Font()->Assign(Font());
  int Width = 0;
  for (int I = 0; I < FItemsCount; ++I) Width = std::max(Width, C->TextWidth(FItems->Strings(I)));
  Width += 5;
  if (Images()) Width += Images()->Width() + 4;
  return Width;
}

void TCustomDBComboBoxZk::DropDown() {
  if (FListVisible) return;
  TCustomDBEditZk::DropDown();
  if (FOnDropDown) FOnDropDown(this);
  TPopupListboxZk* List = PopupListbox();
  EnsureItemsList();
  List->SetColor(Color());
  List->SetFont(Font());
  // The list is a window of its own, with no parent to follow: it reads as the combo box does.
  List->SetBiDiMode(BiDiMode());
  List->SetImageList(Images());
  int ItemHeight = List->GetTextHeight();
  // Rows of images need at least the image height plus one pixel.
  if (Images() && EditImage()->UseImageHeight() && ItemHeight < Images()->Height() + 1)
    ItemHeight = Images()->Height() + 1;
  List->SetItemHeight(ItemHeight);
  List->Items()->Assign(FItems.get());
  List->SetItemIndex(FItemIndex);
  int Rows = FDropDownBox->Rows();
  // Rows are capped by the item count.
  if (List->Items()->Count() < Rows) Rows = List->Items()->Count();
  List->SetRowCount(Rows);
  // Width -1 fits the items, below 1 takes the control's width, otherwise the set width; the list
  // is never narrower than the control.
  int Width = FDropDownBox->Width() == -1 ? CalcItemsWidth()
              : FDropDownBox->Width() < 1 ? this->Width()
                                          : FDropDownBox->Width();
  List->SetWidth(std::max(Width, this->Width()));
  // Right to left the list hangs from the other side of the combo box.
  TDropDownAlign Align = FDropDownBox->Align();
  if (UseRightToLeftAlignment() && Align != daCenter) Align = Align == daLeft ? daRight : daLeft;
  TPoint Pos;
  PlaceDropDownUnderEdit(this, List, Align == daRight ? 1 : Align == daCenter ? 2 : 0, Pos);
  List->Link().Open(Pos);
  List->SizeGrip()->SetVisible(FDropDownBox->Sizable());
  List->SetSizeGripResized(false);
  FListVisible = true;
  FDroppedDown = true;
}

void TCustomDBComboBoxZk::CloseUp(bool Accept) {
  if (!FListVisible) return;
  CancelCaptureForCloseUp();
  TPopupListboxZk* List = FPopupListbox;
  // List focus is read before closing, so focus can come back to the edit.
  const bool ListFocused = List->Focused();
  List->Link().Close();
  // A size-grip resize is kept in the drop-down settings.
  if (List->SizeGripResized()) {
    FDropDownBox->SetRows(List->RowCount());
    FDropDownBox->SetWidth(List->Width());
  }
  if (ListFocused) SetFocus();
  FListVisible = false;
  TCustomDBEditZk::CloseUp(Accept);
  FDroppedDown = false;
  if (FOnClosingUp) FOnClosingUp(this, Accept);
  // The list's item is applied only on accept, when editable and in edit mode. OnClosingUp fires
  // before it, OnCloseUp after it.
  if (Accept && !ReadOnly() && FDataLink->Edit()) {
    InternalSetItemIndex(List->ItemIndex());
    if (Focused()) SelectAll();
  }
  if (FOnCloseUp) FOnCloseUp(this, Accept);
}

void TCustomDBComboBoxZk::ListMouseUp(TObject*, TMouseButton Button, TShiftState, int X, int Y) {
  // Releasing inside the list accepts and outside cancels, when the list reports the release as
  // closing it.
  if (Button == mbLeft && FPopupListbox->IsMouseUpCloseListbox())
    CloseUp(FPopupListbox->ClientRect().Contains({X, Y}));
}

void TCustomDBComboBoxZk::ListGetImageIndex(TObject*, int ItemIndex, int& ImageIndex) {
  if (FOnGetItemImageIndex) FOnGetItemImageIndex(this, ItemIndex, ImageIndex);
}

// --- messages -------------------------------------------------------------------------------------

void TCustomDBComboBoxZk::WndProc(TMessage& Message) {
  // While the list is open, paging and arrow keys go to the list, as do Home and End with Ctrl,
  // unless the key is a button shortcut. Typed characters stay here.
  if (FListVisible &&
      (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN)) {
    const Word Code = Word(Message.WParam);
    int Index = -1;
    const bool ButtonKey =
        Message.Msg != WM_CHAR &&
        FindButtonByShortCut(::ShortCut(Code, KeyboardShiftState()), Index) != nullptr;
    const bool Nav = Code == VK_PRIOR || Code == VK_NEXT || Code == VK_UP || Code == VK_DOWN ||
                     ((Code == VK_HOME || Code == VK_END) && GetKeyState(VK_CONTROL) < 0);
    if (Message.Msg != WM_CHAR && !ButtonKey && Nav) {
      FPopupListbox->Perform(Message.Msg, Message.WParam, Message.LParam);
      return;
    }
  }
  // The open list gets the wheel first, and a wheel it handles ends here.
  if (FListVisible && Message.Msg == CM_MOUSEWHEEL &&
      FPopupListbox->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
    Message.Result = 1;
    return;
  }
  TCustomDBEditZk::WndProc(Message);
}

void TCustomDBComboBoxZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
      // Return and Escape are claimed while the list is open, so KeyPress gets them.
      if (FListVisible && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      // Losing focus to any window but the popup list closes it.
      if (FListVisible && reinterpret_cast<HWND>(Message.WParam) != FPopupListbox)
        CloseUp(false);
      break;
    case CM_CANCELMODE: {
      TCustomDBEditZk::Dispatch(Message);
      auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
      // Cancel mode from a control outside this one and its list closes the list.
      if (FListVisible && !IsOwnOrChildControl(Sender) && !ControlWithin(Sender, FPopupListbox))
        CloseUp(false);
      return;
    }
    case WM_SETCURSOR:
      // Key mode shows the arrow cursor, as the text is not typed.
      if (FKeyBased) {
        SetCurrentCursor(crArrow);
        Message.Result = 1;
        return;
      }
      break;
    case WM_CHAR: {
      const Char Typed = Char(Message.WParam);
      TCustomDBEditZk::Dispatch(Message);
      // Free-text completion, after the character went into the text.
      if (Message.WParam == 0 || FKeyBased || Typed == u'.' || GetKeyState(VK_CONTROL) < 0)
        return;
      const int End = int(Text().size());
      // Typing at the end with no selection completes by prefix. Otherwise an exact match is
      // sought, and when it changes the item the caret position is brought back as a selection to
      // the end.
      if (SelStart() == End && SelLength() == 0 && Typed != VK_BACK) {
        LocateStr(Text(), true);
      } else {
        const int P = SelStart();
        EnsureItemsList();
        if (LocateStr(Text(), false)) Perform(EM_SETSEL, WPARAM(End), LPARAM(P));
      }
      return;
    }
    default: break;
  }
  TCustomDBEditZk::Dispatch(Message);
}

void TCustomDBComboBoxZk::DefaultHandler(TMessage& Message) {
  // In key mode mouse button messages skip the native edit, so no caret or selection follows the
  // mouse. A right-button release becomes a context menu at the screen point.
  if (FKeyBased && Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK) {
    if (Message.Msg == WM_RBUTTONUP) {
      const TPoint P = ClientToScreen({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
      Perform(WM_CONTEXTMENU, WPARAM(this), MAKELPARAM(P.X, P.Y));
    }
    return;
  }
  TCustomDBEditZk::DefaultHandler(Message);
}
