// DBCtrlsZkEdit.cpp - the data-aware edit's model: creation, property setters, the value and
// text round trip, posting, the read-only rules, focus and window creation.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include "gridlib/toolkit/DBCtrlsZk_p.h"

#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "gridlib/toolkit/MRUListboxZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBBiDi.h"
#include "platform/graphics/ImageList.h"

namespace {

// A null field, or any field type other than string and wide string, gives false, so only these
// two types let the editor's maximum length follow the field's Size.
bool IsStringField(const TField* Field) {
  return Field && (Field->DataType() == ftString || Field->DataType() == ftWideString);
}

// DataChanged shows memo fields through AsString instead of Text or DisplayText.
bool IsMemoField(const TField* Field) { return dynamic_cast<const TMemoField*>(Field) != nullptr; }

// The value as text; an array gives the empty text.
String VariantText(const Variant& V) { return VarIsArray(V) ? String() : VarToStrNullEmpty(V); }

}  // namespace

// --- creation -------------------------------------------------------------------------------------

TCustomDBEditZk::TCustomDBEditZk(TComponent* AOwner) : TCustomMaskEdit(AOwner) {
  SetControlStyle(ControlStyle() + TControlStyle{csCaptureMouse, csReplicatable});
  // The link is created through the overridable factory, and each of its events is routed to an
  // editor method. DataChangedAndButtons also refreshes the button state after reloading the text.
  FDataLink.reset(CreateDataLink());
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject*) { DataChangedAndButtons(); };
  FDataLink->OnEditingChange = [this](TObject*) { EditingChanged(); };
  FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
  FDataLink->OnActiveChange = [this](TObject*) { ActiveChanged(); };
  // ReplaceEditButton runs before FEditButtons exists. Its EditButtonsChanged call does nothing
  // while no window handle is allocated, and only then would it read FEditButtons.
  ReplaceEditButton();
  FEditButtons.reset(CreateEditButtons());
  FEditButtons->SetOnChanged([this](TObject*) { EditButtonsChanged(); });
  FEditImage.reset(CreateEditImage());
  FMRUList = std::make_unique<TMRUListZk>(this);
  FMRUList->SetOnSetDropDown([this](TObject*) { MRUListDropDown(); });
  FMRUList->SetOnSetCloseUp([this](TObject*, bool Accept) { MRUListCloseUp(Accept); });
  // This runs after the link and its callbacks are set up, because UpdateReadOnlyState reads
  // FDataLink and FOnUpdateData.
  UpdateReadOnlyState();
  UpdateImageIndex();
}

TCustomDBEditZk::~TCustomDBEditZk() {
  // The link calls back into the editor: detach it before the members go.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  // Unhooks the link from its data source before the image, the main button and the extra buttons
  // are released, in that order.
  FDataLink->SetDataSource(nullptr);
  FEditImage.reset();
  FEditButton.reset();
  FEditButtons.reset();
}

void TCustomDBEditZk::ReplaceEditButton() {
  // The new button comes from the overridable factory. Its change event re-lays the strip, and the
  // call below re-lays it at once.
  FEditButton.reset(CreateEditButton());
  FEditButton->SetOnChanged([this](TObject*) { EditButtonsChanged(); });
  EditButtonsChanged();
}

// The buttons are enabled only when the control is enabled and the link is active.
bool TCustomDBEditZk::ButtonsEnabled() { return Enabled() && FDataLink->Active(); }

TFieldDataLinkZk* TCustomDBEditZk::CreateDataLink() { return new TFieldDataLinkZk(); }

TEditButtonZk* TCustomDBEditZk::CreateEditButton() { return new TEditButtonZk(this); }

TEditButtonControlZk* TCustomDBEditZk::CreateEditButtonControl() {
  auto* Control = new TEditButtonControlZk(this);
  Control->SetControlStyle(Control->ControlStyle() + TControlStyle{csReplicatable});
  Control->SetParent(this);
  // 10 by 17 is only a starting size. LayoutEditButtons later sets the width and bounds from the
  // button it shows.
  Control->SetWidth(10);
  Control->SetHeight(17);
  Control->SetVisible(true);
  Control->SetTransparent(false);
  return Control;
}

TEditButtonsZk* TCustomDBEditZk::CreateEditButtons() {
  return new TEditButtonsZk(this, TVisibleEditButtonZk::ClassInfo());
}

TEditImageZk* TCustomDBEditZk::CreateEditImage() { return new TEditImageZk(this); }

TWinControl* TCustomDBEditZk::CreateMRUListbox() {
  // The list is built lazily by GetMRUListControl and sorted. Its close-up owner is the MRU list,
  // and a mouse-up in it goes to MRUListMouseUp.
  auto* List = new TMRUListboxZk(this);
  List->SetCloseUpOwner(FMRUList.get());
  List->SetVisible(false);
  List->SetCtl3D(false);
  List->SetSorted(true);
  List->SetOnMouseUp([this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X,
                            int Y) { MRUListMouseUp(Sender, Button, Shift, X, Y); });
  return List;
}

bool TCustomDBEditZk::IsDataIndepended() { return FDataLink->DataIndepended(); }

TAlignment TCustomDBEditZk::DefaultAlignment() {
  // This is used by Alignment() until SetAlignment has been called. Without a field, text is
  // left-justified.
  return Field() ? Field()->Alignment() : taLeftJustify;
}

String TCustomDBEditZk::DefaultEditMask() { return Field() ? Field()->EditMask() : String(); }

int TCustomDBEditZk::DefaultImageIndex() { return -1; }

String TCustomDBEditZk::GetDataField() const { return FDataLink->FieldName(); }

TDataSource* TCustomDBEditZk::GetDataSource() const { return FDataLink->DataSource(); }

// The text is wrapped as a variant. IsValueStored tests this value for null.
Variant TCustomDBEditZk::GetVariantValue() { return Variant(Text()); }

// Without a field, every key is accepted.
bool TCustomDBEditZk::IsValidChar(Char Key) { return Field() ? Field()->IsValidChar(Key) : true; }

void TCustomDBEditZk::ActiveChanged() {
  ResetMaxLength();
  UpdateEditButtonsState();
}

// --- properties -----------------------------------------------------------------------------------

TAlignment TCustomDBEditZk::Alignment() const {
  // Once evAlignmentZk is recorded, the stored value wins and the field's alignment is no longer
  // followed.
  if (FAssignedValues.Contains(evAlignmentZk)) return FAlignment;
  return const_cast<TCustomDBEditZk*>(this)->DefaultAlignment();
}

void TCustomDBEditZk::SetAlignment(TAlignment Value) {
  // The first call always stores its value, even one equal to the field's alignment, and from then
  // on the alignment is fixed.
  if (FAssignedValues.Contains(evAlignmentZk) && Value == FAlignment) return;
  FAlignment = Value;
  FAssignedValues << evAlignmentZk;
  // CreateParams puts the alignment into the window style, so the window is rebuilt. This is
  // skipped while loading.
  if (!ComponentState().Contains(csLoading)) RecreateWnd();
}

void TCustomDBEditZk::SetAlwaysShowBorder(bool Value) {
  if (Value == FAlwaysShowBorder) return;
  FAlwaysShowBorder = Value;
  UpdateBorderActive();
}

void TCustomDBEditZk::SetEditButton(TEditButtonZk* Value) { FEditButton->Assign(Value); }

void TCustomDBEditZk::SetEditButtons(TEditButtonsZk* Value) { FEditButtons->Assign(Value); }

void TCustomDBEditZk::SetMRUList(TMRUListZk* Value) { FMRUList->Assign(Value); }

void TCustomDBEditZk::SetEditMask(const String& Value) {
  // Later calls with an unchanged mask return early. The first call always records evEditMaskZk,
  // which stops DataChanged from taking the field's mask.
  if (FAssignedValues.Contains(evEditMaskZk) && Value == EditMask()) return;
  const bool Loading = ComponentState().Contains(csLoading);
  String Kept;
  // While loading, a data-independent editor keeps its text across the mask change and writes it
  // back afterwards. An empty text is not restored.
  if (Loading && IsDataIndepended()) Kept = Text();
  TCustomMaskEdit::SetEditMask(Value);
  FAssignedValues << evEditMaskZk;
  if (Loading && !Kept.empty()) InternalSetText(Kept);
  // Afterwards an independent editor pushes its text into the link, while a bound editor reloads
  // the field's text under the new mask.
  if (IsDataIndepended()) InternalUpdatePostData();
  else DataChangedAndButtons();
}

void TCustomDBEditZk::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  // The button layout reads FFlat, and CreateWnd re-lays the buttons.
  RecreateWnd();
}

void TCustomDBEditZk::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  RecreateWnd();
}

void TCustomDBEditZk::SetPasswordChar(Char Value) {
  if (Value == PasswordChar()) return;
  TCustomMaskEdit::SetPasswordChar(Value);
  // CreateParams adds ES_MULTILINE only when there is no password character, so the window is
  // rebuilt.
  RecreateWnd();
}

void TCustomDBEditZk::SetAutoSize(bool Value) {
  if (Value == AutoSize()) return;
  TCustomMaskEdit::SetAutoSize(Value);
  UpdateHeight();
}

void TCustomDBEditZk::SetHighlightRequired(bool Value) {
  if (Value == FHighlightRequired) return;
  FHighlightRequired = Value;
  Invalidate();
}

TCustomImageList* TCustomDBEditZk::Images() const { return FEditImage->Images(); }

void TCustomDBEditZk::SetImages(TCustomImageList* Value) {
  FEditImage->SetImages(Value);
  // Setting images also shows the image. CreateWnd counts the image's width only when it is
  // visible and has images.
  FEditImage->SetVisible(true);
}

void TCustomDBEditZk::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  // EditingChanged recomputes the window's read-only state from this flag and the link.
  EditingChanged();
}

void TCustomDBEditZk::SetShowHint(bool Value) {
  if (Value == FShowHint) return;
  FShowHint = Value;
  UpdateHintProcessing();
}

void TCustomDBEditZk::SetTooltips(bool Value) {
  if (Value == FTooltips) return;
  FTooltips = Value;
  UpdateHintProcessing();
}

void TCustomDBEditZk::SetOnGetImageIndex(TGetImageIndexEventZk Value) {
  FOnGetImageIndex = std::move(Value);
  UpdateImageIndex();
}

void TCustomDBEditZk::SetDataSource(TDataSource* Value) {
  // While loading, a link with a fixed data source keeps it. FreeNotification makes Notification
  // clear the source when it is freed.
  if (!(FDataLink->DataSourceFixed() && ComponentState().Contains(csLoading)))
    FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  DataChangedAndButtons();
  Invalidate();
}

void TCustomDBEditZk::SetDataField(const String& Value) {
  // At run time, a maximum length copied from the old field's size is cleared first, so
  // DataChanged can take the new field's size.
  if (!ComponentState().Contains(csDesigning)) ResetMaxLength();
  FDataLink->SetFieldName(Value);
  UpdateEditButtonsState();
  Invalidate();
}

bool TCustomDBEditZk::IsTextStored() const {
  // The text is stored only for an independent editor, and only when it is not empty.
  return FDataLink->DataIndepended() && !Text().empty();
}

bool TCustomDBEditZk::IsValueStored() const {
  return FDataLink->DataIndepended() &&
         !VarIsNull(const_cast<TCustomDBEditZk*>(this)->GetVariantValue());
}

// --- loading and notifications --------------------------------------------------------------------

void TCustomDBEditZk::Loaded() {
  TCustomMaskEdit::Loaded();
  // The maximum length is checked again once all properties are read. At design time the field's
  // text is shown at this point.
  ResetMaxLength();
  if (ComponentState().Contains(csDesigning)) DataChangedAndButtons();
  UpdateBorderActive();
}

void TCustomDBEditZk::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomMaskEdit::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // When the removed component is the data source, the editor unbinds. Otherwise any drop-down
  // menu on the main or extra buttons that points to it is cleared.
  if (FDataLink && AComponent == DataSource()) {
    SetDataSource(nullptr);
  } else if (AComponent) {
    // Compared by address: a menu destroyed other than by delete is no longer of its class.
    auto Holds = [AComponent](const TPopupMenu* Menu) {
      return Menu && static_cast<const TComponent*>(Menu) == AComponent;
    };
    if (FEditButton && Holds(FEditButton->DropdownMenu())) FEditButton->SetDropdownMenu(nullptr);
    if (FEditButtons)
      for (int I = 0; I < FEditButtons->Count(); ++I)
        if (Holds(FEditButtons->Items(I)->DropdownMenu()))
          FEditButtons->Items(I)->SetDropdownMenu(nullptr);
  }
}

// --- data -----------------------------------------------------------------------------------------

void TCustomDBEditZk::ResetMaxLength() {
  // Only a maximum length equal to the string field's Size is cleared. For example, Size 20 with
  // MaxLength 20 becomes 0, while a MaxLength of 10 stays.
  if (MaxLength() <= 0 || !DataSource() || !DataSource()->DataSet()) return;
  TField* F = DataSource()->DataSet()->FindField(DataField());
  if (IsStringField(F) && F->Size() == MaxLength()) SetMaxLength(0);
}

void TCustomDBEditZk::SetTextGuarded(const String& Value, bool& Guard) {
  // The flag is true only for the duration of the call. It is cleared both on return and on an
  // exception, which is then rethrown.
  Guard = true;
  try {
    // The qualified call reaches this class's InternalSetText, not an override.
    TCustomDBEditZk::InternalSetText(Value);
  } catch (...) {
    Guard = false;
    throw;
  }
  Guard = false;
}

void TCustomDBEditZk::DataChangedAndButtons() {
  DataChanged();
  UpdateEditButtonsState();
}

// TControl::SetText is used so that TCustomDBEditZk::SetText, which edits and posts, is bypassed.
void TCustomDBEditZk::SetMaskedText(const String& Value) { TControl::SetText(Value); }

void TCustomDBEditZk::DataChanged() {
  if (TField* F = Field()) {
    // This repaints when the field's alignment differs from the stored FAlignment.
    if (F->Alignment() != FAlignment) Invalidate();
    if (!FAssignedValues.Contains(evEditMaskZk)) TCustomMaskEdit::SetEditMask(F->EditMask());
    // At run time, a string field's Size becomes the maximum length only when none is set.
    // ResetMaxLength undoes exactly this.
    if (!ComponentState().Contains(csDesigning) && IsStringField(F) && MaxLength() == 0)
      SetMaxLength(F->Size());
    // When the editor is focused and the link can modify, the editable text goes through
    // InternalSetText. Otherwise the display text is shown.
    if (FFocused && FDataLink->CanModify())
      InternalSetText(IsMemoField(F) ? F->AsString() : F->Text());
    else
      SetEditText(IsMemoField(F) ? F->AsString() : F->DisplayText());
  } else {
    if (!FAssignedValues.Contains(evEditMaskZk)) TCustomMaskEdit::SetEditMask(String());
    // Without a field, an independent editor shows its stored value, and an array value shows as
    // empty.
    if (FDataLink->DataIndepended()) SetEditText(VariantText(FDataLink->DataIndependentValue));
    else SetEditText(String());
  }
  UpdateReadOnlyState();
  // Loading from the data is not an edit by the user.
  SetModified(false);
}

void TCustomDBEditZk::InternalSetText(const String& AText) { SetMaskedText(AText); }

void TCustomDBEditZk::InternalSetValue(const Variant& AValue) { InternalSetText(VariantText(AValue)); }

void TCustomDBEditZk::InternalUpdatePostData() {
  // An independent editor stores EditText, while a bound editor stores Text.
  if (FDataLink->DataIndepended()) FDataLink->SetText(EditText());
  else FDataLink->SetText(Text());
}

// When this returns true, UpdateData does not write the text to the link.
bool TCustomDBEditZk::DoUpdateData() { return FireUpdateData(FOnUpdateData, this, FDataPosting); }

void TCustomDBEditZk::UpdateData() {
  // Validation against the mask runs only while focused.
  if (FFocused) ValidateEdit();
  if (!DoUpdateData()) InternalUpdatePostData();
  SetModified(false);
  // After posting, the text is added to the MRU list when the list is active and auto-add is on.
  if (FMRUList->Active() && FMRUList->AutoAdd() && Showing()) FMRUList->Add(Text());
}

void TCustomDBEditZk::EditDataSet() {
  // A bound editor without a data source has no dataset to edit: it posts nothing.
  if (FDataLink->DataIndepended()) return;
  if (TDataSet* Set = FDataLink->DataSet()) Set->Edit();
}

void TCustomDBEditZk::SetText(const String& Value) {
  // At design time, only an independent editor accepts text.
  if (ComponentState().Contains(csDesigning) && !FDataLink->DataIndepended()) return;
  EditDataSet();
  // A text that does not convert, or a failing post, reloads the editor before it raises.
  PostOrReset([&] {
    InternalSetText(Value);
    // While FDataPosting is set, the text is placed but UpdateData is not called again.
    if (!FDataPosting) UpdateData();
  });
}

void TCustomDBEditZk::SetVariantValue(const Variant& Value) {
  if (ComponentState().Contains(csDesigning) && !FDataLink->DataIndepended()) return;
  EditDataSet();
  PostOrReset([&] {
    InternalSetValue(Value);
    if (!FDataPosting) UpdateData();
  });
}

void TCustomDBEditZk::Undo() {
  EditDataSet();
  TCustomMaskEdit::Undo();
  // While focused nothing is posted here, because CMExitMessage writes the record on exit.
  if (!FDataPosting && !FFocused) PostOrReset([this] { UpdateData(); });
}

// Clearing takes the same edit-and-post path as SetText with empty text.
void TCustomDBEditZk::Clear() { SetText(String()); }

void TCustomDBEditZk::Reset() {
  FDataLink->Reset();
  SelectAll();
}

void TCustomDBEditZk::Deselect() { Perform(EM_SETSEL, 0x7FFFFFFF, -1); }

// Typing is allowed only if the link can enter edit mode.
bool TCustomDBEditZk::EditCanModify() { return FDataLink->Edit(); }

void TCustomDBEditZk::EditingChanged() { UpdateReadOnlyState(); }

void TCustomDBEditZk::UpdateReadOnlyState() {
  bool ReadOnlyWindow = true;
  // Three rules apply. ReadOnly always wins. Otherwise the window is writable while the link
  // edits, or when a bound editor has an OnUpdateData handler and its dataset is in dsEdit. An
  // in-place holder can still refuse.
  if (!FReadOnly) {
    ReadOnlyWindow = !FDataLink->Editing();
    if (ReadOnlyWindow && !FDataLink->DataIndepended() && FOnUpdateData &&
        FDataLink->DataSet() && FDataLink->DataSet()->State() == dsEdit)
      ReadOnlyWindow = false;
    if (!ReadOnlyWindow && FInplaceMode && FIntfInplaceEditHolder &&
        !FIntfInplaceEditHolder->InplaceEditCanModify(this))
      ReadOnlyWindow = true;
  }
  TCustomMaskEdit::SetReadOnly(ReadOnlyWindow);
}

void TCustomDBEditZk::Change() {
  // The link is told first, then the modified flag is set and OnChange runs. The image index is
  // refreshed last, since it is read after the text changed.
  FDataLink->Modified();
  SetModified(true);
  TCustomMaskEdit::Change();
  UpdateImageIndex();
}

bool TCustomDBEditZk::ExecuteAction(TBasicAction* Action) {
  return TCustomMaskEdit::ExecuteAction(Action);
}

bool TCustomDBEditZk::UpdateAction(TBasicAction* Action) {
  return TCustomMaskEdit::UpdateAction(Action);
}

// --- focus ----------------------------------------------------------------------------------------

void TCustomDBEditZk::SetFocused(bool Value) {
  if (Value == FFocused) return;
  FFocused = Value;
  // A right-aligned or centred unmasked text is drawn differently once focus changes, so it is
  // repainted.
  if (FAlignment != taLeftJustify && !IsMasked()) Invalidate();
  // FFocused is set before the reset, so that DataChanged, when it runs, picks the editing text or
  // the display text correctly.
  FDataLink->Reset();
}

void TCustomDBEditZk::CheckCursor() {
  if (!HandleAllocated() || !IsMasked()) return;
  // With a mask and no selection, the caret moves back two places, clamped at 0. For example,
  // SelStart 1 gives 0.
  if (SelLength() == 0) SetCursor(std::max(SelStart() - 2, 0));
}

void TCustomDBEditZk::CMEnterMessage(TMessage& Message) {
  // The flag is set before the base class handles entry.
  SetFocused(true);
  TCustomMaskEdit::Dispatch(Message);
}

void TCustomDBEditZk::CMExitMessage(TMessage& Message) {
  // The masked edit validates, places the caret and fires OnExit; the record is written after.
  TCustomMaskEdit::Dispatch(Message);
  try {
    // When writing fails, the text is selected and focus returns to the editor, which stays
    // flagged as focused, before the error is rethrown.
    FDataLink->UpdateRecord();
  } catch (...) {
    SelectAll();
    SetFocus();
    throw;
  }
  SetFocused(false);
  CheckCursor();
}

void TCustomDBEditZk::SetFocus() {
  if (!FInplaceMode) {
    TCustomMaskEdit::SetFocus();
    return;
  }
  // In place, focus is taken only when the window exists and is shown, through the window API.
  if (HandleAllocated() && IsWindowVisible(this)) ::SetFocus(this);
}

// --- window creation ------------------------------------------------------------------------------

void TCustomDBEditZk::CreateParams(TCreateParams& Params) {
  TCustomMaskEdit::CreateParams(Params);
  // All alignment bits are cleared so that only the rule below sets one.
  Params.Style &= ~unsigned(ES_LEFT | ES_RIGHT | ES_CENTER);
  if (PasswordChar() == 0) Params.Style |= ES_MULTILINE;
  // The style's alignment is where the text stands on the screen: without WordWrap the window
  // edits at the reading order's start, with it the alignment shows (mirrored right to left).
  const bool RightToLeft = UseRightToLeftAlignment();
  if (FWordWrap) {
    Params.Style &= ~unsigned(ES_AUTOHSCROLL);
    TAlignment A = Alignment();
    // Right to left mirrors the side: left becomes ES_RIGHT and right becomes ES_LEFT, while
    // centre stays.
    if (RightToLeft && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
    Params.Style |= A == taRightJustify ? ES_RIGHT : A == taCenter ? ES_CENTER : ES_LEFT;
  } else if (RightToLeft) {
    Params.Style |= ES_RIGHT;
  }
}

bool TCustomDBEditZk::UseRightToLeftAlignment() const { return DBUseRightToLeftAlignment(this, Field()); }

void TCustomDBEditZk::CreateWnd() {
  // The focus state is captured before the base class rebuilds the window.
  const bool WasFocused = FFocused;
  TCustomMaskEdit::CreateWnd();
  // The window edits as its style says: left-aligned without WordWrap (right and centred
  // texts are then painted by the editor while it is not focused).
  // The window's own alignment is logical (it mirrors it itself right to left): the style's
  // side is turned back into it.
  const unsigned Style = WindowStyle();
  const bool Mirrored = UseRightToLeftAlignment();
  // An example of the mapping right to left without WordWrap: the style is ES_RIGHT and Mirrored
  // is true, so they are equal and the result is taLeftJustify.
  TCustomMaskEdit::SetAlignment((Style & ES_CENTER)                    ? taCenter
                                : bool(Style & ES_RIGHT) != Mirrored ? taRightJustify
                                                                      : taLeftJustify);
  // The button strip is laid out before the text rectangle, because GetEditRect reads
  // FButtonWidth.
  UpdateHeight();
  UpdateBorderActive();
  LayoutEditButtons();
  UpdateEditButtonsState();
  FImageWidth = 0;
  if (FEditImage->Visible() && FEditImage->Images())
    FImageWidth = (FEditImage->Width() > 0 ? FEditImage->Width() : FEditImage->Images()->Width()) + 4;
  UpdateImageIndex();
  UpdateEditRect();
  // The border is refreshed once more for a window that had focus before it was rebuilt.
  if (WasFocused) UpdateBorderActive();
}

void TCustomDBEditZk::GetEditRect(TRect& Rect) {
  // The buttons at the right end, the image at the left; the other way round right to left.
  Rect = ClientRect();
  // FImageWidth is used only while the image is visible and has images.
  const int Image = FEditImage->Visible() && FEditImage->Images() ? FImageWidth : 0;
  if (UseRightToLeftAlignment()) {
    Rect.Left += FButtonWidth;
    Rect.Right -= Image;
  } else {
    Rect.Right -= FButtonWidth;
    Rect.Left += Image;
  }
}

void TCustomDBEditZk::UpdateEditRect() {
  TRect R;
  GetEditRect(R);
  // Sets the formatting rectangle without redrawing, then scrolls the caret back into view.
  Perform(EM_SETRECTNP, 0, LPARAM(&R));
  Perform(EM_SCROLLCARET);
}

// --- in place -------------------------------------------------------------------------------------

void TCustomDBEditZk::SetInplaceEditHolder(TWinControl* AInplaceEditHolder) {
  if (AInplaceEditHolder == FInplaceEditHolder) return;
  IInplaceEditHolderZk* Intf = nullptr;
  if (AInplaceEditHolder) {
    // The interface is cached so that UpdateReadOnlyState can ask the holder without a cast.
    Intf = dynamic_cast<IInplaceEditHolderZk*>(AInplaceEditHolder);
    // A refused holder leaves the editor with the holder it had.
    if (!Intf) throw Exception(u"InplaceEditHolder have to support IInplaceEditHolderZk interface");
  }
  FInplaceEditHolder = AInplaceEditHolder;
  FIntfInplaceEditHolder = Intf;
  FInplaceMode = AInplaceEditHolder != nullptr;
}

bool TCustomDBEditZk::Visible() const {
  if (!FInplaceMode) return TCustomMaskEdit::Visible();
  // In place, the real window visibility is reported instead of the Visible property.
  return HandleAllocated() && IsWindowVisible(const_cast<TCustomDBEditZk*>(this));
}

void TCustomDBEditZk::SetVisible(bool Value) {
  // In place, hiding only hides the window and leaves the property unchanged.
  if (FInplaceMode && !Value) Hide();
  else TCustomMaskEdit::SetVisible(Value);
}

void TCustomDBEditZk::Hide() {
  if (!FInplaceMode) {
    TCustomMaskEdit::SetVisible(false);
    return;
  }
  if (!HandleAllocated() || !IsWindowVisible(this)) return;
  const bool HadFocus = Focused();
  Invalidate();
  // The window is hidden without redrawing, moving or activating. If the editor had focus, it is
  // handed to the holder.
  SetWindowPos(this, nullptr, 0, 0, 0, 0,
               SWP_HIDEWINDOW | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOMOVE | SWP_NOACTIVATE);
  if (HadFocus && FInplaceEditHolder) ::SetFocus(FInplaceEditHolder);
}

void TCustomDBEditZk::Move(const TRect& Loc) {
  if (FInplaceMode) InternalMove(Loc, true);
  else SetBoundsRect(Loc);
}

void TCustomDBEditZk::UpdateLoc(const TRect& Loc) {
  if (FInplaceMode) InternalMove(Loc, false);
  else SetBoundsRect(Loc);
}

void TCustomDBEditZk::InternalMove(const TRect& Loc, bool Redraw) {
  // An empty rectangle hides the editor instead of moving it.
  if (Loc.IsEmpty()) {
    Hide();
    return;
  }
  HandleNeeded();
  // A window that was hidden is always redrawn once it is shown.
  Redraw = Redraw || !IsWindowVisible(this);
  Invalidate();
  Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(FInplaceEditHolder)));
  SetWindowPos(this, HWND_TOP, Loc.Left, Loc.Top, Loc.Width(), Loc.Height(),
               SWP_SHOWWINDOW | SWP_NOREDRAW);
  if (Redraw) Invalidate();
  // Focus follows the holder: when the holder is focused, the editor takes focus.
  if (FInplaceEditHolder && FInplaceEditHolder->Focused()) ::SetFocus(this);
}
