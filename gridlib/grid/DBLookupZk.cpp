// DBLookupZk.cpp - the lookup combo box: binding of the data and the list, the key and its
// text, typing in both styles, the drop-down grid, and the published properties.
#include "gridlib/grid/DBLookupZk.h"

#include <algorithm>

#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "gridlib/toolkit/SizeGripZk.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBBiDi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Marked noreturn, so callers need no value after calling it.
[[noreturn]] void RaiseDatabaseError(const String& Text) { throw EDatabaseError(Text); }

// Arrays of equal bounds element by element, plain values by variant equality; an array
// against a plain value and any comparison that raises are unequal.
bool KeyValuesEqual(const Variant& A, const Variant& B) {
  // Example: two arrays with bounds 0..1 holding 1 and 2 are equal. An array against the plain
  // value 1 is unequal. Null against Null is equal, so setting Null twice does not raise
  // KeyValueChanged.
  try {
    const bool ArrA = VarIsArray(A), ArrB = VarIsArray(B);
    if (ArrA != ArrB) return false;
    if (!ArrA) {
      // Null equals only Null, so Null never reaches the variant comparison.
      if (VarIsNull(A) || VarIsNull(B)) return VarIsNull(A) && VarIsNull(B);
      return A == B;
    }
    const int Low = VarArrayLowBound(A, 1), High = VarArrayHighBound(A, 1);
    if (Low != VarArrayLowBound(B, 1) || High != VarArrayHighBound(B, 1)) return false;
    for (int I = Low; I <= High; ++I)
      if (!KeyValuesEqual(VarArrayGet(A, I), VarArrayGet(B, I))) return false;
    return true;
  } catch (...) {
    // Values the variant rules cannot compare are different keys.
    return false;
  }
}

bool IsTextField(const TField* F) {
  // Only data and internal-calc fields count as text fields, so AutoCompleteText does nothing for
  // other field kinds.
  return F && (F->FieldKind() == fkData || F->FieldKind() == fkInternalCalc);
}

// The case-free form of a plain Latin or Cyrillic letter or a digit, else 0.
Char PlainLetterKey(Char C) {
  // A lowercase letter is shifted by 0x20 to its uppercase form, for example 'b' becomes 'B'. The
  // one Cyrillic letter outside the shifted ranges is mapped explicitly.
  if (C >= u'a' && C <= u'z') return Char(C - 0x20);
  if ((C >= u'A' && C <= u'Z') || (C >= u'0' && C <= u'9')) return C;
  if (C >= 0x0430 && C <= 0x044F) return Char(C - 0x20);
  if ((C >= 0x0410 && C <= 0x042F) || C == 0x0401) return C;
  if (C == 0x0451) return 0x0401;
  return 0;
}

bool CombiningMark(Char C) { return C >= 0x0300 && C <= 0x036F; }

// Whether two texts surely differ under a case-insensitive collation because their first
// characters are different plain letters (neither followed by a combining mark). This spares
// the collation for most texts of a list; every text that passes is still compared by it.
bool FirstLettersDiffer(std::u16string_view A, std::u16string_view B) {
  // An empty text is never counted as different, so the collation decides.
  if (A.empty() || B.empty()) return false;
  // A combining mark after the first letter can change how the collation reads that letter, so the
  // shortcut is not used.
  if ((A.size() > 1 && CombiningMark(A[1])) || (B.size() > 1 && CombiningMark(B[1]))) return false;
  const Char X = PlainLetterKey(A[0]), Y = PlainLetterKey(B[0]);
  // Example: "apple" against "Banana" gives A and B, so the pair is skipped. A first letter
  // outside the plain sets gives 0 and goes on to the collation.
  return X != 0 && Y != 0 && X != Y;
}

}  // namespace

// --- links ----------------------------------------------------------------------------------------

TDataSourceLinkZk::TDataSourceLinkZk(TCustomDBLookupComboboxZk* Combo) : FCombo(Combo) {
  // With multi-fields the link can carry several master field names separated by ';'.
  SetMultiFields(true);
}

void TDataSourceLinkZk::LayoutChanged() {
  // A layout change of the data set means the data and master fields are resolved again.
  TFieldDataLinkZk::LayoutChanged();
  FCombo->UpdateDataFields();
}

TListSourceLinkZk::TListSourceLinkZk(TCustomDBLookupComboboxZk* Combo) : FCombo(Combo) {
  SetVisualControl(true);
}
void TListSourceLinkZk::ActiveChanged() {
  // The list's fields may have changed, so the cached texts are dropped before the list fields are
  // resolved again.
  FCombo->FTextIndex.Invalidate();
  FCombo->UpdateListFields();
}
void TListSourceLinkZk::LayoutChanged() {
  FCombo->FTextIndex.Invalidate();
  FCombo->UpdateListFields();
}
// A dataset change also follows every walk with controls disabled, so it does not drop the text
// index: the index checks the record count and the found text itself.
void TListSourceLinkZk::DataSetChanged() { FCombo->ListDataSetChanged(); }
// A changed record may hold a new text, so the whole index is dropped.
void TListSourceLinkZk::RecordChanged(TField*) { FCombo->FTextIndex.Invalidate(); }

// --- the text index of the list -------------------------------------------------------------------

bool TLookupTextIndexZk::IsCurrent(TDataSet* DataSet) const {
  // The index is current only while the record count and data version match the ones seen when it
  // was read.
  return FValid && FCount == DataSet->RecordCount() && FVersion == DataSet->DataVersion();
}

// The stored values in record order give the texts without walking the list; the values are
// kept as they are (strings shared, not copied), so reading 10,000 of them costs little.
bool TLookupTextIndexZk::ReadStored(TDataSet* DataSet, TField* Field) {
  FTexts.clear();
  // False means the dataset cannot give the column. Build then walks the records instead.
  if (!DataSet->GetFieldColumn(Field, FTexts)) return false;
  // Values that are neither strings nor null are turned into strings. Null stays as it is and
  // TextAt reads it as empty.
  for (Variant& V : FTexts)
    if (!V.IsString() && !V.IsNull()) V = Variant(V.AsString());
  Validate(DataSet);
  return true;
}

void TLookupTextIndexZk::Validate(TDataSet* DataSet) {
  FCount = DataSet->RecordCount();
  FVersion = DataSet->DataVersion();
  FValid = true;
  // Validate also forgets the last partial probe, so a resume point found in old texts is never
  // reused.
  FLastProbe.clear();
}

void TLookupTextIndexZk::Prepare(TDataSet* DataSet, TField* Field) {
  // Prepare only reads stored values and never walks, so focusing the control does not move the
  // list's record.
  if (!IsCurrent(DataSet)) ReadStored(DataSet, Field);
}

void TLookupTextIndexZk::Build(TDataSet* DataSet, TField* Field) {
  if (ReadStored(DataSet, Field)) return;
  FTexts.clear();
  // The position is saved and controls disabled so the walk does not repaint bound controls. The
  // position is restored afterwards.
  const TBookmark Saved = DataSet->GetBookmark();
  DataSet->DisableControls();
  try {
    // A sequenced list numbers its records in the order it walks them.
    for (DataSet->First(); !DataSet->Eof(); DataSet->Next()) FTexts.emplace_back(Field->AsString());
    // An empty bookmark leaves nothing to go back to.
    if (!Saved.empty()) DataSet->GotoBookmark(Saved);
  } catch (...) {
    // Controls are enabled again before the exception leaves, so the dataset does not stay
    // disabled.
    DataSet->EnableControls();
    throw;
  }
  DataSet->EnableControls();
  Validate(DataSet);
}

std::u16string_view TLookupTextIndexZk::TextAt(std::size_t I) const {
  const Variant& V = FTexts[I];
  // A null or non-string value reads as an empty text.
  return V.IsString() ? std::u16string_view(V.StringRef()) : std::u16string_view();
}

int TLookupTextIndexZk::Find(TDataSet* DataSet, TField* Field, const String& Str, bool Partial) {
  if (!IsCurrent(DataSet)) Build(DataSet, Field);
  const std::u16string_view Probe = Str;
  // Every text that starts with the longer probe starts with the shorter one too.
  std::size_t I = !FLastProbe.empty() && Probe.size() >= FLastProbe.size() &&
                          AnsiSameText(Probe.substr(0, FLastProbe.size()), FLastProbe)
                      ? FLastIndex
                      : 0;
  for (; I < FTexts.size(); ++I) {
    const std::u16string_view T = TextAt(I);
    // Texts whose first plain letters differ are skipped without calling the collation.
    if (FirstLettersDiffer(T, Probe)) continue;
    if (Partial ? T.size() >= Probe.size() && AnsiSameText(T.substr(0, Probe.size()), Probe)
                : AnsiSameText(T, Probe))
      break;
  }
  // Only partial searches record their probe. When nothing matched, FLastIndex equals the text
  // count, so a longer probe also ends at once.
  if (Partial) {
    FLastProbe = Str;
    FLastIndex = I;
  }
  // The records are numbered from 1 in the order of the texts.
  return I < FTexts.size() ? static_cast<int>(I) + 1 : 0;
}

// --- construction ---------------------------------------------------------------------------------

TCustomDBLookupComboboxZk::TCustomDBLookupComboboxZk(TComponent* AOwner)
    : TCustomDBEditZk(AOwner) {
  // The base made a plain field link; the combo box's own keeps the same callbacks.
  FDataLink->OnDataChange = nullptr;
  FDataLink->OnEditingChange = nullptr;
  FDataLink->OnUpdateData = nullptr;
  FDataLink->OnActiveChange = nullptr;
  FDataLink.reset(CreateDataLink());
  FDataLink->SetControl(this);
  FDataLink->OnDataChange = [this](TObject*) { DataChangedAndButtons(); };
  FDataLink->OnEditingChange = [this](TObject*) { EditingChanged(); };
  FDataLink->OnUpdateData = [this](TObject*) { UpdateData(); };
  FDataLink->OnActiveChange = [this](TObject*) { ActiveChanged(); };
  ReplaceEditButton();
  // The key starts as Null, so LocateKey finds nothing until data arrives.
  FKeyValue = Null();
  // The combo box owns this source. In lookup mode it points at the lookup field's dataset.
  FLookupSource = std::make_unique<TDataSource>(nullptr);
  FListLink = std::make_unique<TListSourceLinkZk>(this);
  // The popup grid is owned by the combo box. Notification clears this pointer if the grid is
  // removed.
  FDataList = new TPopupDataGridZk(this);
  FDataList->SetVisible(false);
  FDataList->SetCtl3D(true);
  FDataList->SetParentCtl3D(false);
  // A release over a row of the grid closes the list and accepts the row's key.
  FDataList->SetOnMouseCloseUp([this](TObject*, bool Accept) { CloseUp(Accept); });
  FDataList->SetOnUserKeyValueChange([](TObject*) {});
  FDropDownBox = std::make_unique<TLookupComboboxDropDownBoxZk>(this);
  // A change to the special row refreshes the text and the list fields.
  FDropDownBox->SpecRow()->SetOnChanged([this](TObject*) { SpecRowChanged(); });
  UpdateEditReadOnly();
}

TCustomDBLookupComboboxZk::~TCustomDBLookupComboboxZk() {
  // The special row's handler and the list link's source are cleared first, so neither calls back
  // while the control is being destroyed.
  FDropDownBox->SpecRow()->SetOnChanged(nullptr);
  FListLink->SetDataSource(nullptr);
  FListLink.reset();
}

TFieldDataLinkZk* TCustomDBLookupComboboxZk::CreateDataLink() { return new TDataSourceLinkZk(this); }
TEditButtonZk* TCustomDBLookupComboboxZk::CreateEditButton() { return new TVisibleEditButtonZk(this); }

void TCustomDBLookupComboboxZk::Loaded() {
  TCustomDBEditZk::Loaded();
  // SpecRowChanged is skipped while loading, so the special row is copied to the grid here and
  // both field sets are resolved once.
  FDataList->SpecRow()->Assign(FDropDownBox->SpecRow());
  UpdateDataFields();
  UpdateListFields();
}

void TCustomDBLookupComboboxZk::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDBEditZk::Notification(AComponent, Operation);
  // Only removals matter, and only while the drop-down box exists.
  if (Operation != opRemove || !FDropDownBox) return;
  if (AComponent == FListSource) SetListSource(nullptr);
  if (AComponent == FDropDownBox->ListSource()) {
    FDropDownBox->SetListSource(nullptr);
    UpdateListSource();
  }
  // A removed popup grid leaves a null pointer behind.
  if (AComponent == FDataList) FDataList = nullptr;
}

void TCustomDBLookupComboboxZk::DropDownBoxFreeNotification(TComponent* AComponent) {
  if (AComponent) AComponent->FreeNotification(this);
}

// --- key-text independence and read-only state ----------------------------------------------------

void TCustomDBLookupComboboxZk::UpdateKeyTextIndependent() {
  // While ClearDataProps holds the lock, the flag keeps the value it set.
  if (FLockUpdateKeyTextIndependent > 0) return;
  // The control is key-text independent, acting as a plain edit, only when nothing at all is
  // bound.
  FKeyTextIndependent = !DataSource() && FDataFieldName.empty() && !FListSource &&
                        FListFieldName.empty() && FKeyFieldName.empty();
}

void TCustomDBLookupComboboxZk::ClearDataProps() {
  // The flag is set at once and each setter's recomputation is locked out, so no setter sees a
  // half-cleared binding. After the last setter it is computed once.
  FKeyTextIndependent = true;
  ++FLockUpdateKeyTextIndependent;
  try {
    SetDataSource(nullptr);
    SetDataField(String());
    SetKeyField(String());
    SetListField(String());
    SetListSource(nullptr);
  } catch (...) {
    --FLockUpdateKeyTextIndependent;
    throw;
  }
  --FLockUpdateKeyTextIndependent;
  UpdateKeyTextIndependent();
}

void TCustomDBLookupComboboxZk::UpdateEditReadOnly() {
  if (!HandleAllocated()) return;
  // A bound combo box has an editable edit text only in drop-down style while the dataset is
  // editing. In drop-down list style, typing goes through AutoCompleteText instead.
  if (FKeyTextIndependent) {
    TCustomDBEditZk::UpdateReadOnlyState();
    return;
  }
  TCustomMaskEdit::SetReadOnly(!(FDataLink->Editing() && FStyle == csDropDownZk));
}

void TCustomDBLookupComboboxZk::UpdateReadOnlyState() {
  TCustomDBEditZk::UpdateReadOnlyState();
  // After the base state, a bound combo box is read-only in the same cases as UpdateEditReadOnly,
  // and also when ReadOnly is set.
  if (!FKeyTextIndependent && HandleAllocated())
    TCustomMaskEdit::SetReadOnly(!(FDataLink->Editing() && FStyle == csDropDownZk) ||
                                 ReadOnly());
}

void TCustomDBLookupComboboxZk::SetStyle(TDBLookupComboboxZkStyle Value) {
  FStyle = Value;
  UpdateReadOnlyState();
}

// --- list source ----------------------------------------------------------------------------------

TDataSource* TCustomDBLookupComboboxZk::MainListSource() const {
  // In lookup mode the list comes from the lookup field's dataset, not from ListSource.
  return FLookupMode ? FLookupSource.get() : FListSource;
}

TDataSource* TCustomDBLookupComboboxZk::EffectiveListSource() const {
  // At run time, while focused for editing, the drop-down box's own list source, if it has one,
  // replaces the main one. Otherwise the main source is used.
  if (IsFocusedForEdit() && !ComponentState().Contains(csDesigning) && FDropDownBox &&
      FDropDownBox->ListSource())
    return FDropDownBox->ListSource();
  return MainListSource();
}

bool TCustomDBLookupComboboxZk::IsDropDownListSource() {
  return FDropDownBox->ListSource() && EffectiveListSource() == FDropDownBox->ListSource();
}

void TCustomDBLookupComboboxZk::UpdateListSource() {
  TDataSource* S = EffectiveListSource();
  // The link is reassigned only when the source really differs.
  if (FListLink->DataSource() != S) FListLink->SetDataSource(S);
}

void TCustomDBLookupComboboxZk::CheckListSettable() {
  // In lookup mode the key and list come from the lookup field. In a DBCtrlGrid the data source is
  // fixed, so list settings are refused.
  if (FLookupMode) RaiseDatabaseError(u"Property already defined by lookup field");
  if (FDataLink->DataSourceFixed()) RaiseDatabaseError(u"Operation not allowed in a DBCtrlGrid");
}

void TCustomDBLookupComboboxZk::SetListSource(TDataSource* Value) {
  if (Value == FListSource) return;
  // Clearing the source is always allowed; only setting one is checked.
  if (Value) CheckListSettable();
  FListSource = Value;
  // Notification then clears the source if it is destroyed.
  if (Value) Value->FreeNotification(this);
  UpdateKeyTextIndependent();
  UpdateListSource();
}

void TCustomDBLookupComboboxZk::SetKeyField(const String& Value) {
  if (Value == FKeyFieldName) return;
  // Clearing the key field is always allowed.
  if (!Value.empty()) CheckListSettable();
  FKeyFieldName = Value;
  UpdateKeyTextIndependent();
  UpdateListFields();
}

void TCustomDBLookupComboboxZk::SetListField(const String& Value) {
  if (Value == FListFieldName) return;
  FListFieldName = Value;
  UpdateKeyTextIndependent();
  UpdateListFields();
}

void TCustomDBLookupComboboxZk::SetListFieldIndex(int Value) {
  if (Value == FListFieldIndex) return;
  FListFieldIndex = Value;
  UpdateListFields();
}

void TCustomDBLookupComboboxZk::SetFocused(bool Value) {
  TCustomDBEditZk::SetFocused(Value);
  // Gaining or losing focus can switch between the main and the drop-down list source. On focus
  // the text index is made ready.
  UpdateListSource();
  if (Value) PrepareTextIndex();
}

// Typing may come next: the list's texts are read now, while nobody waits for a key.
void TCustomDBLookupComboboxZk::PrepareTextIndex() {
  // Nothing is read when the key cannot be changed, since no typed text would be searched.
  if (UsesTextIndex() && CanEditKey(false)) FTextIndex.Prepare(ListDataSet(), FListField);
}

// --- binding the data -----------------------------------------------------------------------------

void TCustomDBLookupComboboxZk::SetDataField(const String& Value) {
  if (Value == FDataFieldName) return;
  FDataFieldName = Value;
  UpdateDataFields();
}

void TCustomDBLookupComboboxZk::SetDataSource(TDataSource* Value) {
  TCustomDBEditZk::SetDataSource(Value);
  UpdateDataFields();
}

void TCustomDBLookupComboboxZk::ActiveChanged() {
  TCustomDBEditZk::ActiveChanged();
  UpdateDataFields();
}

void TCustomDBLookupComboboxZk::CheckNotCircular() {
  TDataSet* List = ListDataSet();
  // A list dataset that is linked back to the data source is refused.
  if (List && DataSource() && List->IsLinkedTo(DataSource()))
    RaiseDatabaseError(u"Circular datalinks are not allowed");
}

void TCustomDBLookupComboboxZk::UpdateDataFields() {
  // The guard stops nested calls made by the link or by DataChangedAndButtons. The flag is cleared
  // on both paths.
  if (FDataFieldsUpdating) return;
  FDataFieldsUpdating = true;
  try {
    FDataFields.clear();
    FMasterFields.clear();
    FMasterFieldNames.clear();
    TDataSet* Data = FDataLink->DataSet();
    if (FDataLink->DataSetActive() && Data && !FDataFieldName.empty()) {
      CheckNotCircular();
      FieldsArrayByNames(Data, this, FDataFieldName, FDataFields);
      // Example: a lookup data field "CustName" with KeyFields "CustId" gives the master field
      // CustId. A non-lookup field is its own master field.
      if (FDataFields.size() == 1 && FDataFields[0]->Lookup())
        FieldsArrayByNames(Data, this, FDataFields[0]->KeyFields(), FMasterFields);
      else
        FMasterFields = FDataFields;
      FMasterFieldNames = JoinFieldNames(FMasterFields);
    }
    const bool Lookup = FDataFields.size() == 1 && FDataFields[0]->Lookup();
    // A single lookup field switches to lookup mode. The list dataset and key field come from the
    // field, and any key field set by hand is overwritten.
    if (Lookup) {
      TField* F = FDataFields[0];
      FLookupSource->SetDataSet(F->LookupDataSet());
      FKeyFieldName = F->LookupKeyFields();
      FLookupMode = true;
      UpdateListSource();
    } else if (FLookupMode) {
      FListLink->SetDataSource(nullptr);
      FKeyFieldName.clear();
      FLookupSource->SetDataSet(nullptr);
      FLookupMode = false;
      FMasterFields = FDataFields;
      UpdateListSource();
    }
    // The data link is bound to the master fields (the key), not to the shown field, unless no
    // master fields were resolved.
    const String LinkName = !FMasterFieldNames.empty() ? FMasterFieldNames : FDataFieldName;
    if (FDataLink->FieldName() != LinkName) FDataLink->SetFieldName(LinkName);
    UpdateKeyTextIndependent();
    UpdateReadOnlyState();
    if (!FKeyTextIndependent) DataChangedAndButtons();
  } catch (...) {
    FDataFieldsUpdating = false;
    throw;
  }
  FDataFieldsUpdating = false;
}

// --- binding the list -----------------------------------------------------------------------------

void TCustomDBLookupComboboxZk::UpdateListFields() {
  // While the list is shown the grid is bound to these fields, so nothing changes. CloseUp clears
  // FListVisible before it calls SetListField.
  if (FListVisible) return;
  FListActive = false;
  FListField = nullptr;
  FListFields.clear();
  TDataSet* List = ListDataSet();
  if (FListLink->Active() && List && !FKeyFieldName.empty()) {
    CheckNotCircular();
    // In lookup mode the lookup field's result field is passed as the shown field.
    TField* Result = FLookupMode ? List->FindField(FDataFields[0]->LookupResultField()) : nullptr;
    ResolveLookupListFields(List, this, FKeyFieldName, FListFieldName, Result, FListFieldIndex,
                            FKeyFields, FListFields, FListField);
    FListActive = true;
  }
  UpdateKeyTextIndependent();
  UpdateReadOnlyState();
  // Re-binding rewrites the text, which may mark the control modified. The earlier state is put
  // back, and the link is told again if it was modified.
  const bool WasModified = Modified();
  if (!FKeyTextIndependent) {
    if (FListActive) {
      if (!ApplyTextRule(false)) SetTextInternal(String());
    } else {
      SetTextInternal(ComponentState().Contains(csDesigning) ? Name() : String());
    }
  }
  if (Modified() != WasModified) {
    SetModified(WasModified);
    if (WasModified) FDataLink->Modified();
  }
  if (Focused()) PrepareTextIndex();
  Invalidate();
}

// --- texts ----------------------------------------------------------------------------------------

void TCustomDBLookupComboboxZk::SetTextInternal(const String& Text) {
  // FInternalTextSetting marks text set by the control itself. The old value is restored, so
  // nested calls keep the outer state.
  const bool Old = FInternalTextSetting;
  FInternalTextSetting = true;
  try {
    TCustomDBEditZk::InternalSetText(Text);
  } catch (...) {
    FInternalTextSetting = Old;
    throw;
  }
  FInternalTextSetting = Old;
}

String TCustomDBLookupComboboxZk::GetListFieldText() const {
  if (!FListField) return String();
  const TFieldType T = FListField->DataType();
  // Memo fields give their text through AsString; other types give their display text.
  if (T == ftMemo || T == ftWideMemo) return FListField->AsString();
  return FListField->DisplayText();
}

Variant TCustomDBLookupComboboxZk::ListRowKey() const {
  TDataSet* List = ListDataSet();
  // With several key fields, FieldValues gives an array of the record's key values.
  return List ? List->FieldValues(FKeyFieldName) : Null();
}

// Order of rules: first the main list's text while the drop-down list source is in use; then the
// special row's text when the key is its value, or when the key is not in the list and
// ShowIfNotInKeyList is set; then the list record's text; else empty, returning false. When called
// from DataChanged, a located list text is left for DataChanged to write.
bool TCustomDBLookupComboboxZk::ApplyTextRule(bool InDataChanged) {
  TSpecRowZk* Spec = FDropDownBox->SpecRow();
  if (IsFocusedForEdit() && IsDropDownListSource() && LocateKeyIn(MainListSource())) {
    TField* F = MainListSource()->DataSet()->FindField(FListField ? FListField->FieldName() : String());
    SetTextInternal(F ? F->DisplayText() : String());
    return true;
  }
  if (Spec->Visible() && (Spec->LocateKey(FKeyValue) || (Spec->ShowIfNotInKeyList() && !LocateKey()))) {
    SetTextInternal(Spec->GetCellsTextItem(FListFieldIndex));
    return true;
  }
  if (LocateKey()) {
    if (!InDataChanged) SetTextInternal(GetListFieldText());
    return true;
  }
  SetTextInternal(String());
  return false;
}

// --- the key --------------------------------------------------------------------------------------

bool TCustomDBLookupComboboxZk::ValidKeyValue(const String& KeyFields, const Variant& Value) {
  // Example: "Id;Code" counts 2 fields and needs an array of exactly 2 elements. A single field
  // accepts any value.
  int Count = 1;
  for (Char C : KeyFields)
    if (C == u';') ++Count;
  if (Count < 2) return true;
  return VarIsArray(Value) && VarArrayHighBound(Value, 1) - VarArrayLowBound(Value, 1) + 1 == Count;
}

bool TCustomDBLookupComboboxZk::LocateKey() {
  TDataSet* List = ListDataSet();
  if (VarIsNull(FKeyValue) || !List || !List->Active() || !ValidKeyValue(FKeyFieldName, FKeyValue))
    return false;
  try {
    // A successful Locate leaves the list on the key's record. The key is written back from the
    // copy taken before the call.
    const Variant Saved = FKeyValue;
    if (!List->Locate(FKeyFieldName, FKeyValue, {})) return false;
    FKeyValue = Saved;
    return true;
  } catch (const Exception&) {
    // A key the list cannot compare is not in it.
    return false;
  }
}

// Works like LocateKey against any source. ApplyTextRule uses it for the main list while the
// drop-down list source is active.
bool TCustomDBLookupComboboxZk::LocateKeyIn(TDataSource* Source) {
  TDataSet* Set = Source ? Source->DataSet() : nullptr;
  if (!Set || VarIsNull(FKeyValue) || !Set->Active() || !ValidKeyValue(FKeyFieldName, FKeyValue))
    return false;
  try {
    return Set->Locate(FKeyFieldName, FKeyValue, {});
  } catch (const Exception&) {
    // As LocateKey: an incomparable key is not found.
    return false;
  }
}

void TCustomDBLookupComboboxZk::InternalSetKeyValue(const Variant& Value) {
  // An equal key, for example Null to Null, raises no change.
  if (KeyValuesEqual(FKeyValue, Value)) return;
  FKeyValue = Value;
  KeyValueChanged();
}

void TCustomDBLookupComboboxZk::KeyValueChanged() {
  // A new key marks the link and the control modified. It updates the text unless the special row
  // owns the key, forwards the key to an open grid, and selects the text in drop-down list style.
  FDataLink->Modified();
  SetModified(true);
  if (!FKeyTextIndependent) {
    if (FListActive) {
      if (LocateKey() && !FDropDownBox->SpecRow()->LocateKey(FKeyValue))
        SetTextInternal(GetListFieldText());
    } else if (ComponentState().Contains(csDesigning)) {
      SetTextInternal(Name());
    }
  }
  if (FListVisible && FDataList) FDataList->SetKeyValue(FKeyValue);
  if (FStyle == csDropDownListZk && HandleAllocated() && !FKeyTextIndependent) SelectAll();
  if (FOnKeyValueChanged) FOnKeyValueChanged(this);
}

void TCustomDBLookupComboboxZk::SetKeyValue(const Variant& Value) {
  // Without master fields the key lives only in the control and is posted through UpdateData
  // unless posting is already under way. Otherwise it is written into the record's master fields
  // once the dataset is in edit.
  if (FMasterFields.empty()) {
    InternalSetKeyValue(Value);
    if (!DataPosting()) PostOrReset([this] { UpdateData(); });
  } else if (FDataLink->Edit()) {
    AssignKeyFieldValues(FDataLink->DataSet(), FMasterFieldNames, Value);
  }
  TSpecRowZk* Spec = FDropDownBox->SpecRow();
  // The text is cleared when the key is neither in the list nor shown by the special row.
  if (FListActive && !LocateKey() &&
      (!Spec->Visible() || (!Spec->LocateKey(FKeyValue) && !Spec->ShowIfNotInKeyList())))
    SetTextInternal(String());
}

Variant TCustomDBLookupComboboxZk::GetVariantValue() { return FKeyValue; }

bool TCustomDBLookupComboboxZk::CanEditKey(bool Edit) {
  // A bound control whose list is not active, or a read-only one, cannot change its key. Bound to
  // data without master fields, or with any field that cannot be modified, it cannot either. Edit
  // true also puts the dataset into edit.
  if ((!FKeyTextIndependent && !FListActive) || ReadOnly()) return false;
  if (DataSource()) {
    if (FMasterFields.empty()) return false;
    for (TField* F : FMasterFields)
      if (!F->CanModify()) return false;
    if (Edit) return FDataLink->Edit();
  }
  return true;
}

// --- data changes and posting ---------------------------------------------------------------------

void TCustomDBLookupComboboxZk::DataChanged() {
  // A data-independent value stored as text, which UpdateData does for typed text not in the list,
  // is shown as text and then searched in the list.
  if (SourceLink()->DataIndependentValueAsText()) {
    SetTextInternal(VarToStrNullEmpty(FDataLink->DataIndependentValue));
    LocateStr(Text(), false);
  } else {
    TDataSet* Data = FDataLink->DataSet();
    if (Data && Data->Active() && !FMasterFields.empty())
      InternalSetKeyValue(Data->FieldValues(FMasterFieldNames));
    else if (FDataLink->DataIndepended())
      InternalSetKeyValue(FDataLink->DataIndependentValue);
    else
      InternalSetKeyValue(Null());
    // ApplyTextRule leaves a located list text unwritten when called from here. The line after it
    // writes that text when the special row does not own the key.
    if (FListActive) ApplyTextRule(true);
    if (FListActive && LocateKey() && !FDropDownBox->SpecRow()->LocateKey(FKeyValue))
      SetTextInternal(GetListFieldText());
  }
  SetModified(false);
}

void TCustomDBLookupComboboxZk::InternalSetText(const String& AText) {
  if (FKeyTextIndependent) {
    SetTextInternal(AText);
    return;
  }
  // Drop-down style keeps the given text; drop-down list style gets text only from a located
  // record.
  if (FStyle == csDropDownZk) SetTextInternal(AText);
  LocateStr(AText, false);
}

void TCustomDBLookupComboboxZk::InternalSetValue(const Variant& AValue) { InternalSetKeyValue(AValue); }

void TCustomDBLookupComboboxZk::UpdateData() {
  // The OnNotInList handler sees typed text the list does not hold. If it sets Recheck and the
  // text is now found, the found record's key is taken.
  if (FListActive && FOnNotInList) {
    const String T = Text();
    TDataSet* List = ListDataSet();
    auto InList = [&] {
      try {
        return List->Locate(FListField->FieldName(), Variant(T), {loCaseInsensitive});
      } catch (const Exception&) {
        return false;   // a list that cannot search counts as not holding the text
      }
    };
    if (FListField && !InList()) {
      bool Recheck = false;
      FOnNotInList(this, T, Recheck);
      if (Recheck && InList()) InternalSetKeyValue(ListRowKey());
    }
  }
  ValidateEdit();
  if (DoUpdateData()) return;
  // Data-independent, drop-down style, no special row, non-empty text not in the list: the text
  // itself is stored and marked, so DataChanged shows it again.
  if (FDataLink->DataIndepended() && FListActive && !LocateKey() && !Text().empty() &&
      FStyle == csDropDownZk && !FDropDownBox->SpecRow()->Visible()) {
    SourceLink()->SetDataIndependentValueAsText(true);
    FDataLink->SetValue(Variant(Text()));
  } else {
    SourceLink()->SetDataIndependentValueAsText(false);
    FDataLink->SetValue(FKeyValue);
  }
  SetModified(false);
}

String TCustomDBLookupComboboxZk::GetDisplayTextForPaintCopy() {
  if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) return Name();
  // When painting a copy, the key comes from the record being painted, not from FKeyValue.
  if (ControlState().Contains(csPaintCopy) && Field() && FListActive) {
    TDataSet* Data = FDataLink->DataSet();
    try {
      if (ListDataSet()->Locate(FKeyFieldName, Data->FieldValues(FMasterFieldNames), {}))
        return GetListFieldText();
    } catch (const Exception&) {
      // An incomparable key shows no text.
    }
    return String();
  }
  return EditText();
}

// --- locating texts -------------------------------------------------------------------------------

bool TCustomDBLookupComboboxZk::LocateStr(const String& Str, bool Partial) {
  // Text is located only when the list is active and the key can be changed. Locating puts the
  // dataset into edit.
  if (!FListActive || !FListField || !CanEditKey(true)) return false;
  try {
    if (LocateListText(Str, Partial)) {
      FTextBeenChanged = false;
      InternalSetKeyValue(ListRowKey());
      SetTextInternal(GetListFieldText());
      // The completed tail is selected backwards: the caret stays at the end.
      const int End = int(Text().size());
      // Example: typed "Sm" finds "Smith". End is 5 and the selection runs from 5 back to 2,
      // selecting "ith" with the caret at 5.
      Perform(EM_SETSEL, WPARAM(End), LPARAM(std::min(End, int(Str.size()))));
      return true;
    }
    // In drop-down style, text not in the list clears the key but keeps the text.
    if (FStyle == csDropDownZk) InternalSetKeyValue(Null());
  } catch (const Exception&) {
    // A list that cannot search by text leaves the typed text.
    if (FStyle == csDropDownZk) {
      InternalSetKeyValue(Null());
    } else {
      const String T = Text();
      SetTextInternal(T);
      SetSelStart(int(T.size()));
    }
  }
  return false;
}

// A list that numbers its records is searched through the text index, others by Locate.
bool TCustomDBLookupComboboxZk::UsesTextIndex() const {
  TDataSet* List = ListDataSet();
  // The index is used only for sequenced lists shown through a plain string data field.
  if (!FListActive || !FListField || !List || !List->Active()) return false;
  const TFieldType T = FListField->DataType();
  return FListField->FieldKind() == fkData && (T == ftString || T == ftWideString) &&
         List->IsSequenced();
}

bool TCustomDBLookupComboboxZk::LocateListText(const String& Str, bool Partial) {
  TDataSet* List = ListDataSet();
  if (UsesTextIndex()) {
    const int RecNo = FTextIndex.Find(List, FListField, Str, Partial);
    if (RecNo <= 0) return false;
    // The record moves only when it is not already current.
    if (List->RecNo() != RecNo) List->SetRecNo(RecNo);
    const String Found = FListField->AsString();
    // The record is read back. A mismatch means the index is stale, so the dataset's Locate
    // answers instead.
    if (Partial ? AnsiSameText(Found.substr(0, Str.size()), Str) : AnsiSameText(Found, Str))
      return true;
    // The record changed behind the index: the dataset itself answers.
    FTextIndex.Invalidate();
  }
  TLocateOptions Options{loCaseInsensitive};
  if (Partial) Options << loPartialKey;
  return List->Locate(FListField->FieldName(), Variant(Str), Options);
}

void TCustomDBLookupComboboxZk::AutoCompleteText(const String& Str) {
  if (!IsTextField(FListField) || !CanEditKey(true)) return;
  // Backspace widens the selected tail backwards by one character. Example: "Smith" with "ith"
  // selected gives N = 4, selecting from 5 back to 1.
  if (Str == String(1, Char(VK_BACK))) {
    const int End = int(Text().size());
    if (std::abs(SelLength()) >= End) {
      Perform(EM_SETSEL, WPARAM(End), LPARAM(End - 1));
    } else {
      const int N = std::abs(SelLength()) + 1;
      Perform(EM_SETSEL, WPARAM(End), LPARAM(std::max(0, End - N)));
    }
    return;
  }
  // The selection may run backwards (negative length), so its lower end is the typed prefix's end.
  // Example: "Smith" with SelStart 5 and SelLength -3 gives "Sm", and typing y searches "Smy".
  const int Start = std::min(SelStart(), SelStart() + SelLength());
  LocateStr(Text().substr(0, std::size_t(std::max(0, Start))) + Str, true);
}

void TCustomDBLookupComboboxZk::SelectAll() {
  if (!HandleAllocated()) return;
  // The selection runs from the end back to 0, so the caret stays at the end.
  Perform(EM_SETSEL, WPARAM(Text().size()), 0);
}

bool TCustomDBLookupComboboxZk::IsValidChar(Char Key) {
  // While the list is bound, a typed character is checked by the list field's rule.
  if (FListActive && FListField) return FListField->IsValidChar(Key);
  return TCustomDBEditZk::IsValidChar(Key);
}

TAlignment TCustomDBLookupComboboxZk::DefaultAlignment() {
  return FKeyTextIndependent ? TCustomDBEditZk::DefaultAlignment() : taLeftJustify;
}

bool TCustomDBLookupComboboxZk::ButtonsEnabled() {
  return TCustomDBEditZk::ButtonsEnabled() &&
         (FListActive || TCustomDBEditZk::OnButtonClick() || TCustomDBEditZk::OnButtonDown());
}

int TCustomDBLookupComboboxZk::GetDefaultListWidth() {
  TBitmap Probe(1, 1);
  Probe.Canvas()->Font()->Assign(Font());
  const int Zero = Probe.Canvas()->TextWidth(u"0");
  const int Overhang = Probe.Canvas()->TextMetrics().tmOverhang;
  int Width = 0;
  // Example: DisplayWidth 10, a "0" 8 pixels wide and overhang 0 give 10 * 8 + 0 + 4 = 84 pixels.
  for (TField* F : FListFields) Width += F->DisplayWidth() * (Zero - Overhang) + Overhang + 4;
  return Width;
}

void TCustomDBLookupComboboxZk::ListDataSetChanged() {}

void TCustomDBLookupComboboxZk::SpecRowChanged() {
  // Skipped while loading; Loaded copies the special row instead.
  if (ComponentState().Contains(csLoading)) return;
  DataChanged();
  UpdateListFields();
  FDataList->SpecRow()->Assign(FDropDownBox->SpecRow());
}

// --- stepping and keys ----------------------------------------------------------------------------

void TCustomDBLookupComboboxZk::SelectNextValue(bool IsPrior) {
  if (!CanEditKey(true) || !FListLink->Active()) return;
  TDataSet* List = ListDataSet();
  // A located key steps one record forward or back; an unlocated key starts at the first record.
  if (LocateKey()) List->MoveBy(IsPrior ? -1 : 1);
  else List->First();
  InternalSetKeyValue(ListRowKey());
  if (Focused()) SelectAll();
}

void TCustomDBLookupComboboxZk::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBEditZk::KeyDown(Key, Shift);
  if (Key == 0) return;
  TSpecRowZk* Spec = FDropDownBox->SpecRow();
  // The special row's shortcut selects its value and text and consumes the key.
  if (FListActive && Spec->Visible() && ::ShortCut(Key, Shift) == Spec->ShortCut()) {
    InternalSetKeyValue(Spec->Value());
    SetTextInternal(Spec->GetCellsTextItem(FListFieldIndex));
    SelectAll();
    Key = 0;
    return;
  }
  // With the list closed, Up and Down step the value directly.
  if (FListActive && (Key == VK_UP || Key == VK_DOWN) && !FListVisible && CanEditKey(true)) {
    SelectNextValue(Key == VK_UP);
    Key = 0;
    return;
  }
  if (FListVisible) {
    // With the list open, navigation keys go to the grid. Home and End go only with Ctrl, since
    // without it they move the edit's caret.
    const bool Nav = Key == VK_CONTROL || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP ||
                     Key == VK_DOWN ||
                     ((Key == VK_HOME || Key == VK_END) && Shift.Contains(ssCtrl));
    if (Nav) {
      FDataList->KeyDown(Key, Shift);
      Key = 0;
      return;
    }
  }
  if (Key == VK_DELETE && FStyle == csDropDownListZk && CanEditKey(true)) {
    bool Required = false;
    for (TField* F : FMasterFields) Required = Required || F->Required();
    const bool WholeText = std::abs(SelLength()) >= int(Text().size());
    // Delete clears the key and text unless a master field is required. A required one is cleared
    // only when the whole text is selected and master fields exist. The key is consumed either
    // way.
    if (!(Required && (!WholeText || FMasterFields.empty()))) {
      InternalSetKeyValue(Null());
      SetTextInternal(String());
    }
    Key = 0;
  }
}

void TCustomDBLookupComboboxZk::KeyUp(Word& Key, TShiftState Shift) {
  // Ctrl's release is forwarded, as its press was.
  if (FListVisible && Key == VK_CONTROL) FDataList->KeyUp(Key, Shift);
  TCustomDBEditZk::KeyUp(Key, Shift);
}

void TCustomDBLookupComboboxZk::KeyPress(Char& Key) {
  // Enter accepts and Esc cancels while the list is open. CM_WANTSPECIALKEY lets both reach the
  // control.
  if (FListVisible && (Key == VK_RETURN || Key == VK_ESCAPE)) {
    CloseUp(Key == VK_RETURN);
    Key = 0;
    return;
  }
  TCustomDBEditZk::KeyPress(Key);
  // In drop-down list style, Backspace shrinks the matched prefix instead of deleting text.
  if (Key == VK_BACK && FStyle == csDropDownListZk && !FKeyTextIndependent) {
    AutoCompleteText(String(1, Char(VK_BACK)));
    Key = 0;
  } else if (Key >= 32 && !FKeyTextIndependent) {
    // With AutoDrop, the first printable character opens the list.
    if (FDropDownBox->AutoDrop() && !FListVisible && FListActive) DropDown();
    if (FStyle == csDropDownListZk) {
      // In drop-down list style the character is never inserted. The prefix plus the character is
      // located instead.
      AutoCompleteText(GetCompleteKeyPress().empty() ? String(1, Key) : GetCompleteKeyPress());
      Key = 0;
    }
  }
}

// The drop-down style: after the character went into the text, the text is located.
void TCustomDBLookupComboboxZk::TypedInDropDownStyle(Char Typed) {
  // Nothing is searched for '.', or while Ctrl or Alt is down; a negative GetKeyState means the
  // key is held.
  if (FKeyTextIndependent || FStyle != csDropDownZk || Typed == u'.' ||
      GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0)
    return;
  const int End = int(Text().size());
  // With the caret at the end and nothing selected, the text up to the caret is completed by a
  // partial search.
  if (SelStart() == End && SelLength() == 0 && Typed != VK_BACK) {
    AutoCompleteText(String());
    return;
  }
  const int P = SelStart();
  // Otherwise the whole text is searched exactly. The caret position becomes the anchor of the
  // selected tail.
  if (LocateStr(Text(), false)) Perform(EM_SETSEL, WPARAM(Text().size()), LPARAM(P));
}

// A selection replaced by a message: the drop-down style takes the edited text, the drop-down
// list style only what the list holds (the text and the key stay together).
void TCustomDBLookupComboboxZk::ReplaceSelThroughList(TMessage& Message) {
  const int P = SelStart();
  String Candidate;
  if (FStyle == csDropDownListZk) {
    // Example: "Smith" with SelStart 1, SelLength 2 and replacement "x" gives "Sxith". Only a
    // located candidate changes the text.
    const String& Replacement = *reinterpret_cast<const String*>(Message.LParam);
    const String Now = Text();
    const std::size_t Start = std::min(std::size_t(std::max(0, P)), Now.size());
    const std::size_t End = std::min(Start + std::size_t(std::max(0, SelLength())), Now.size());
    Candidate = Now.substr(0, Start) + Replacement + Now.substr(End);
  } else {
    TCustomDBEditZk::Dispatch(Message);
    Candidate = Text();
  }
  if (LocateStr(Candidate, false)) Perform(EM_SETSEL, WPARAM(Text().size()), LPARAM(P));
}

void TCustomDBLookupComboboxZk::RelocateWholeText() {
  const int P = SelStart();
  if (LocateStr(Text(), false)) Perform(EM_SETSEL, WPARAM(Text().size()), LPARAM(P));
}

bool TCustomDBLookupComboboxZk::WheelStep(bool Prior) {
  // The wheel steps values only with no modifier held, when not read-only and when the dataset can
  // edit.
  if (KeyboardShiftState() != TShiftState{} || ReadOnly() || !FDataLink->Edit()) return false;
  SelectNextValue(Prior);
  return true;
}

bool TCustomDBLookupComboboxZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // An open grid gets the wheel first. The delta goes in the high word of WParam, as WM_MOUSEWHEEL
  // carries it.
  if (FListVisible && FDataList->Perform(WM_MOUSEWHEEL, WPARAM(-WHEEL_DELTA) << 16, 0)) return true;
  return TCustomDBEditZk::DoMouseWheelDown(Shift, MousePos) || WheelStep(false);
}

bool TCustomDBLookupComboboxZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (FListVisible && FDataList->Perform(WM_MOUSEWHEEL, WPARAM(WHEEL_DELTA) << 16, 0)) return true;
  return TCustomDBEditZk::DoMouseWheelUp(Shift, MousePos) || WheelStep(true);
}

void TCustomDBLookupComboboxZk::ButtonDownDropDown(bool LowerPart) {
  // For an up-down button style, the upper part steps to the prior value and the lower part to the
  // next.
  if (IsUpDownStyle(EditButton()->Style())) {
    if (CanEditKey(false)) SelectNextValue(!LowerPart);
    return;
  }
  TCustomDBEditZk::ButtonDownDropDown(LowerPart);
}

void TCustomDBLookupComboboxZk::EditButtonMouseMove(TObject* Sender, TShiftState, int X, int Y) {
  // Dragging from the button over an open list is passed on to the grid.
  if (FListVisible) PassButtonDragToList(Sender, X, Y, FDataList, FDataList->DataRect(), true);
}

void TCustomDBLookupComboboxZk::Click() {
  TCustomDBEditZk::Click();
  // The click that opened the list in MouseDown set FNoClickCloseUp, so that same click does not
  // close it again.
  if (FStyle == csDropDownListZk && ButtonsEnabled() && FListVisible && !FNoClickCloseUp)
    CloseUp(false);
  FNoClickCloseUp = false;
}

void TCustomDBLookupComboboxZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // In drop-down list style, a left click on the text (not on a button) opens the list.
  if (FStyle == csDropDownListZk && !FKeyTextIndependent && Button == mbLeft &&
      !GetEditButtonsRect().Contains({X, Y}) && ButtonsEnabled() && !FListVisible &&
      !Shift.Contains(ssDouble)) {
    if (CanFocus() && !Focused()) SetFocus();
    FNoClickCloseUp = true;
    DropDown();
  }
  TCustomDBEditZk::MouseDown(Button, Shift, X, Y);
}

void TCustomDBLookupComboboxZk::EditPaste() {
  if (ReadOnly() || FKeyTextIndependent) {
    TCustomDBEditZk::EditPaste();
    return;
  }
  // The dataset is put in edit first. Drop-down style pastes and locates the result; drop-down
  // list style completes the clipboard text.
  FDataLink->Edit();
  if (FStyle == csDropDownZk) {
    TCustomDBEditZk::EditPaste();
    LocateStr(Text(), false);
  } else if (Clipboard()->HasFormat(CF_TEXT) || Clipboard()->HasFormat(CF_UNICODETEXT)) {
    AutoCompleteText(Clipboard()->AsText());
  }
}

// --- the drop-down --------------------------------------------------------------------------------

void TCustomDBLookupComboboxZk::DropDown() {
  if (FListVisible || !FListActive) return;
  if (!Focused() && CanFocus()) SetFocus();
  // Without focus nothing opens, since the effective list source and keyboard handling depend on
  // it.
  if (!Focused()) return;
  if (FOnDropDown) FOnDropDown(this);
  TPopupDataGridZk* G = FDataList;
  // The key is cleared first, so the grid does not look for the old key while it is rebound.
  G->SetKeyValue(Null());
  G->SpecRow()->Assign(FDropDownBox->SpecRow());
  G->SetColor(Color());
  G->SetFont(Font());
  // A window of its own, with no parent to follow: it is laid out as the combo box reads.
  G->SetBiDiMode(BiDiMode());
  G->SetShowTitles(FDropDownBox->ShowTitles());
  G->SetUseMultiTitle(FDropDownBox->UseMultiTitle());
  G->SetReadOnly(!CanEditKey(false));
  TDataSet* List = ListDataSet();
  const int Rows = FDropDownBox->Rows();
  const int Count = List->IsSequenced() ? List->RecordCount() : -1;
  // Example: Rows 7 with 3 records gives 3 rows. With 0 records, or an unsequenced list, it gives
  // 7.
  G->SetRowCount(Count >= 1 && Count < Rows ? Count : Rows);
  String Names;
  int Index = 0;
  // Names joins every list field with a trailing ';'. Index is the shown field's position in it.
  for (std::size_t I = 0; I < FListFields.size(); ++I) {
    Names += FListFields[I]->FieldName() + u";";
    if (FListFields[I] == FListField) Index = int(I);
  }
  // Column autofit is off while the width is worked out, and switched on again afterwards.
  G->SetAutoFitColWidths(false);
  // One layout pass for the whole binding instead of one per property.
  G->BeginUpdate();
  try {
    G->SetListSource(FListLink->DataSource());
    G->SetKeyField(FKeyFieldName);
    G->SetListField(Names);
    G->SetListFieldIndex(Index);
  } catch (...) {
    G->EndUpdate();
    throw;
  }
  G->EndUpdate();
  G->LayoutChanged();
  if (!G->HandleAllocated()) G->HandleNeeded();
  int W = FDropDownBox->Width();
  // Width -1 fits the columns; 0 or another negative uses the combo box's width. The list is never
  // narrower than the combo box.
  if (W == -1) {
    G->SetClientWidth(G->GetColumnsWidthToFit());
    W = G->Width();
  } else if (W <= 0) {
    W = Width();
  }
  G->SetWidth(std::max(W, Width()));
  G->SetAutoFitColWidths(FDropDownBox->AutoFitColWidths());
  G->SetKeyValue(FKeyValue);
  G->SetReadOnly(!CanEditKey(false));
  FListColumnMothed = false;
  // A column moved by the user is remembered, so CloseUp can take the new order.
  G->SetOnColumnMoved([this](TObject*, int, int) { FListColumnMothed = true; });
  TDropDownAlign Align = FDropDownBox->Align();
  // The side follows the shown list field, not the key field behind the combo box.
  if (FListField && DBUseRightToLeftAlignment(this, FListField)) {
    if (Align == daLeft) Align = daRight;
    else if (Align == daRight) Align = daLeft;
  }
  TPoint Pos;
  // The alignment is passed as 1 for right, 2 for center and 0 for left.
  PlaceDropDownUnderEdit(this, G, Align == daRight ? 1 : Align == daCenter ? 2 : 0, Pos);
  G->Link().Open(Pos);
  G->SizeGrip()->SetVisible(FDropDownBox->Sizable());
  G->SetRowCount(G->RowCount());
  FListVisible = true;
  G->Invalidate();
  // Sizing while opening set the resize flag, so it is cleared here; only the user's resizes are
  // kept.
  G->SetSizeGripResized(false);
  TCustomDBEditZk::DropDown();
  FDroppedDown = true;
}

void TCustomDBLookupComboboxZk::CloseUp(bool Accept) {
  if (!FListVisible) return;
  // Mouse capture is cancelled, so any drag in the grid ends.
  if (HWND Capture = GetCapture()) SendMessage(Capture, WM_CANCELMODE, 0, 0);
  TPopupDataGridZk* G = FDataList;
  // The grid's key is read before the link closes and the grid's list source is cleared.
  const Variant Taken = G->KeyValue();
  G->Link().Close();
  FListVisible = false;
  // After a resize by the user, the rows and width are kept in the drop-down box for the next
  // opening.
  if (G->SizeGripResized()) {
    FDropDownBox->SetRows(G->RowCount());
    FDropDownBox->SetWidth(G->Width());
  }
  G->SetOnColumnMoved(nullptr);
  G->SetAutoFitColWidths(false);
  G->SetListSource(nullptr);
  // When columns were moved and the columns are in their default state, the new field order
  // becomes ListField, together with the shown index and the special row's texts.
  if (FListColumnMothed && G->Columns()->Count() > 0 && G->Columns()->State() == csDefault) {
    FListFieldIndex = G->ListFieldIndex();
    SetListField(G->ListField());
    FDropDownBox->SpecRow()->SetCellsText(G->SpecRow()->CellsText());
  }
  Invalidate();
  FDroppedDown = false;
  TCustomDBEditZk::CloseUp(Accept);
  // The taken key is applied only if the key can be changed. The special row's text replaces the
  // list text when it owns the key.
  if (Accept && CanEditKey(true)) {
    InternalSetKeyValue(Taken);
    TSpecRowZk* Spec = FDropDownBox->SpecRow();
    if (Spec->Visible() && (Spec->LocateKey(FKeyValue) || (Spec->ShowIfNotInKeyList() && !LocateKey())))
      SetTextInternal(Spec->GetCellsTextItem(FListFieldIndex));
    SelectAll();
  }
  if (FStyle == csDropDownZk && HandleAllocated()) SelectAll();
  if (FOnCloseUp) FOnCloseUp(this, Accept);
}

// --- messages -------------------------------------------------------------------------------------

void TCustomDBLookupComboboxZk::WndProc(TMessage& Message) {
  // While the list is open, the wheel goes only to the grid.
  if (FListVisible && Message.Msg == CM_MOUSEWHEEL) {
    FDataList->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
    Message.Result = 1;
    return;
  }
  TCustomDBEditZk::WndProc(Message);
}

void TCustomDBLookupComboboxZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
      if (FListVisible && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      // Focus leaving the combo box closes the list without accepting.
      if (FListVisible && reinterpret_cast<HWND>(Message.WParam) != FDataList) CloseUp(false);
      break;
    case CM_CANCELMODE: {
      TCustomDBEditZk::Dispatch(Message);
      auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
      // A cancel-mode message from a control outside the combo box and the grid closes the list.
      if (FListVisible && !IsOwnOrChildControl(Sender) && !ControlWithin(Sender, FDataList))
        CloseUp(false);
      return;
    }
    case WM_SETCURSOR:
      // In drop-down list style the text is not edited, so the arrow cursor is shown.
      if (FStyle == csDropDownListZk && !FKeyTextIndependent) {
        SetCurrentCursor(crArrow);
        Message.Result = 1;
        return;
      }
      break;
    case WM_CHAR: {
      // The character is read before the base dispatch, which may zero WParam to swallow it.
      const Char Typed = Char(Message.WParam);
      TCustomDBEditZk::Dispatch(Message);
      if (Message.WParam != 0) TypedInDropDownStyle(Typed);
      return;
    }
    case WM_KEYDOWN:
      // Delete in drop-down style puts the dataset into edit, deletes, then searches the remaining
      // text.
      if (Message.WParam == VK_DELETE && FStyle == csDropDownZk && !FKeyTextIndependent &&
          !ReadOnly()) {
        FDataLink->Edit();
        TCustomDBEditZk::Dispatch(Message);
        RelocateWholeText();
        return;
      }
      break;
    case EM_REPLACESEL:
      if (!FKeyTextIndependent) return ReplaceSelThroughList(Message);
      break;
    case WM_CUT:
      // Cut puts the dataset into edit and searches the text that remains.
      if (!FKeyTextIndependent && !ReadOnly()) {
        FDataLink->Edit();
        TCustomDBEditZk::Dispatch(Message);
        LocateStr(Text(), false);
        return;
      }
      break;
    default: break;
  }
  TCustomDBEditZk::Dispatch(Message);
}

void TCustomDBLookupComboboxZk::DefaultHandler(TMessage& Message) {
  // In drop-down list style, or over the buttons, mouse messages do not reach the edit, so no
  // caret or selection moves. A right-button release is raised as a context menu at the screen
  // point.
  if (!FKeyTextIndependent && Message.Msg >= WM_LBUTTONDOWN && Message.Msg <= WM_MBUTTONDBLCLK) {
    const TPoint P{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    if (FStyle == csDropDownListZk || IsOverButtonsOrImage(P)) {
      if (Message.Msg == WM_RBUTTONUP) {
        const TPoint S = ClientToScreen(P);
        Perform(WM_CONTEXTMENU, WPARAM(this), MAKELPARAM(S.X, S.Y));
      }
      return;
    }
  }
  TCustomDBEditZk::DefaultHandler(Message);
}

// --- the published class --------------------------------------------------------------------------

void TDBLookupComboboxZk::SetOnButtonClick(TButtonClickEventZk Value) {
  TCustomDBEditZk::SetOnButtonClick(std::move(Value));
  // ButtonsEnabled depends on these handlers, so the buttons' state is refreshed.
  UpdateEditButtonsState();
}

void TDBLookupComboboxZk::SetOnButtonDown(TButtonDownEventZk Value) {
  TCustomDBEditZk::SetOnButtonDown(std::move(Value));
  UpdateEditButtonsState();
}

REGISTER_CLASS(TCustomDBLookupComboboxZk) {}

REGISTER_CLASS(TDBLookupComboboxZk) {
  using C = TDBLookupComboboxZk;
  // ListFieldIndex defaults to 0 and Style to csDropDownListZk. KeyValue is stored only when
  // IsValueStored allows it.
  Class.Property("DropDownBox", &C::DropDownBox, &C::SetDropDownBox)
      .Property("EditButton", &C::EditButton, &C::SetEditButton)
      .Property("KeyField", &C::KeyField, &C::SetKeyField)
      .Property("KeyValue", &C::KeyValue, &C::SetKeyValueProp).Stored(&C::IsValueStored)
      .Property("ListField", &C::ListField, &C::SetListField)
      .Property("ListFieldIndex", &C::ListFieldIndex, &C::SetListFieldIndex, 0)
      .Property("ListSource", &C::ListSource, &C::SetListSource)
      .Property("Style", &C::Style, &C::SetStyle, csDropDownListZk)
      .Property("OnButtonClick", &C::OnButtonClick, &C::SetOnButtonClick)
      .Property("OnButtonDown", &C::OnButtonDown, &C::SetOnButtonDown)
      .Property("OnCloseUp", &C::OnCloseUp, &C::SetOnCloseUp)
      .Property("OnDropDown", &C::OnDropDown, &C::SetOnDropDown)
      .Property("OnKeyValueChanged", &C::OnKeyValueChanged, &C::SetOnKeyValueChanged)
      .Property("OnNotInList", &C::OnNotInList, &C::SetOnNotInList);
}

void RegisterDBLookupZkClasses() {
  // The grid classes are registered first, together with the combo box classes.
  RegisterDBLookupGridsZkClasses();
  RegisterClasses({TDBLookupComboboxZk::ClassInfo(), TLookupComboboxDropDownBoxZk::ClassInfo(),
                   TColumnDropDownBoxZk::ClassInfo()});
}
