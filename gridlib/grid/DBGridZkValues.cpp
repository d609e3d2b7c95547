// DBGridZkValues.cpp - what a column shows and edits: its type, the pick and key lists, the
// display and edit texts, check-box states, the image index, write-back and value stepping.
#include "gridlib/grid/DBGridZk.h"

#include "platform/classes/Strings.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "gridlib/toolkit/LookupExtraRowZk.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"

namespace {

bool IsMemoType(TFieldType T) { return T == ftMemo || T == ftWideMemo || T == ftOraClob; }

// The numeric types a check box reads as 1 / not 1 (ftWord is not among them).
bool IsCheckNumberType(TFieldType T) {
  switch (T) {
    case ftSmallint: case ftInteger: case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd:
      return true;
    default:
      return false;
  }
}

// Creates the list on first request. Count and Entry treat a missing list as empty, so reading
// never creates one.
TStrings* ListOf(std::unique_ptr<TStrings>& List) {
  if (!List) List = std::make_unique<TStringList>();
  return List.get();
}

int Count(const std::unique_ptr<TStrings>& List) { return List ? List->Count() : 0; }

// Gives an empty string for any index outside the list, a negative one included.
String Entry(const std::unique_ptr<TStrings>& List, int Index) {
  return Index >= 0 && Index < Count(List) ? List->Strings(Index) : String();
}

// The grid and link allow editing: the grid is not read-only and its link is active and writable.
bool GridAllowsChanges(TCustomDBGridZk* Grid) {
  // With no grid, nothing here forbids changes.
  if (!Grid) return true;
  const TGridDataLinkZk* Link = Grid->DataLink();
  return !Grid->ReadOnly() && Link->Active() && !Link->ReadOnly();
}

// Changing or adding records is among the grid's allowed operations.
bool OperationsAllowEdit(TCustomDBGridZk* Grid) {
  if (!Grid) return true;
  TDataSet* D = Grid->DataSet();
  const TDBGridZkAllowedOperations Ops = Grid->AllowedOperations();
  // During an insert, either the insert or the append permission is enough; in any other state the
  // update permission decides.
  if (D && D->State() == dsInsert) return Ops.Contains(alopInsertZk) || Ops.Contains(alopAppendZk);
  return Ops.Contains(alopUpdateZk);
}

}  // namespace

TStrings* TColumnZk::PickList() const { return ListOf(FPickList); }
// Copies Value into the column's own list, creating it if needed.
void TColumnZk::SetPickList(TStrings* Value) { PickList()->Assign(Value); }
// Only a non-empty list is stored.
bool TColumnZk::IsPickListStored() const { return Count(FPickList) > 0; }
TStrings* TColumnZk::KeyList() const { return ListOf(FKeyList); }
void TColumnZk::SetKeyList(TStrings* Value) { KeyList()->Assign(Value); }
bool TColumnZk::IsKeyListStored() const { return Count(FKeyList) > 0; }

void TColumnZk::SetNotInKeyListIndex(int Value) {
  if (FNotInKeyListIndex == Value) return;
  FNotInKeyListIndex = Value;
  // Changed is raised only when the value really changes.
  Changed(false);
}

// The order of the tests decides the type. Check boxes win over everything else. A column with an
// image list, no text shown, and both keys and picks is ctKeyImageList. Picks without keys stay
// ctPickList even with an image list.
TColumnZkType TColumnZk::GetColumnType() const {
  TField* F = Field();
  if (Checkboxes()) return ctCheckboxes;
  if (F && F->IsBlob() && F->DataType() == ftGraphic && Grid() && Grid()->DrawGraphicData())
    return ctGraphicData;
  if (F && F->Lookup()) return ctLookupField;
  if (Count(FPickList) > 0 && Count(FKeyList) == 0) return ctPickList;
  if (FImageList && !FShowImageAndText) return ctKeyImageList;
  if (Count(FKeyList) > 0 && Count(FPickList) > 0) return ctKeyPickList;
  return ctCommon;
}

String TColumnZk::FormatFieldValue(TField* Field, const String& Format) {
  if (!Field) return String();
  // With no format, the field's own display text is used. With a format, Null gives an empty text,
  // and only numeric and date-time fields are formatted; others give an empty text.
  if (Format.empty()) return Field->DisplayText();
  if (Field->IsNull()) return String();
  if (dynamic_cast<TNumericField*>(Field)) return FormatFloat(Format, Field->AsFloat());
  if (dynamic_cast<TDateTimeField*>(Field)) return FormatDateTime(Format, Field->AsDateTime());
  return String();
}

String TColumnZk::DisplayText() const {
  TField* F = Field();
  if (!F) return String();
  // A column that shows only images has no text.
  if (FImageList && !FShowImageAndText && GetColumnType() == ctKeyImageList) return String();
  // The field's text is looked up in the key list, and the pick entry at the same position is
  // shown. With keys "A","B" and picks "Yes","No", text "B" shows "No". An unknown key, or one
  // past the pick list's end, shows the pick entry at FNotInKeyListIndex, or nothing when that
  // index is outside the list.
  if (Count(FKeyList) > 0) {
    const int I = FKeyList->IndexOf(F->Text());
    if (I >= 0 && I < Count(FPickList)) return FPickList->Strings(I);
    return Entry(FPickList, FNotInKeyListIndex);
  }
  TCustomDBGridZk* G = Grid();
  if (G && G->DrawMemoText() && IsMemoType(F->DataType())) return F->AsString();
  if (F->Lookup() && FDropDownSpecRow->Visible() && F->DataSet() && !F->KeyFields().empty()) {
    // The special row's text for its own key, and for a key the list lacks when it says so.
    const bool HasValue = F->LookupDataSet() && F->LookupDataSet()->Active() && !F->IsNull();
    if (VariantsEqual(F->DataSet()->FieldValues(F->KeyFields()), FDropDownSpecRow->Value()) ||
        (FDropDownSpecRow->ShowIfNotInKeyList() && !HasValue))
      return FDropDownSpecRow->GetCellsTextItem(0);
  }
  return FormatFieldValue(F, FDisplayFormat);
}

String TColumnZk::EditText() const {
  TField* F = Field();
  if (!F) return String();
  if (FImageList && !FShowImageAndText && GetColumnType() == ctKeyImageList) return String();
  // Without a key list, memo columns edit the whole string and plain fields edit their Text.
  // Lookup fields and key-list columns edit what they display.
  if (Count(FKeyList) == 0) {
    TCustomDBGridZk* G = Grid();
    if (G && G->DrawMemoText() && IsMemoType(F->DataType())) return F->AsString();
    if (!F->Lookup()) return F->Text();
  }
  return DisplayText();
}

String TColumnZk::GetEditMask() const {
  TCustomDBGridZk* G = Grid();
  // An inactive link gives no mask. The column's own mask wins, and a key-list column takes none
  // from the field.
  if (G && !G->DataLink()->Active()) return String();
  if (!FEditMask.empty()) return FEditMask;
  TField* F = Field();
  return F && Count(FKeyList) == 0 ? F->EditMask() : String();
}

// Item holds alternatives separated by semicolons, read one by one through ExtractFieldName and
// compared without case. An empty item matches only empty text, and a trailing semicolon lets
// empty text match too: "Y;Yes;" matches "yes" and "".
bool TColumnZk::KeyItemMatches(const String& Item, const String& Text) {
  if (Item.empty() && Text.empty()) return true;
  std::size_t Pos = 0;
  while (Pos < Item.size())
    if (CompareTextIgnoreCase(ExtractFieldName(Item, Pos), Text) == 0) return true;
  return !Item.empty() && Item.back() == u';' && Text.empty();
}

TCheckBoxState TColumnZk::CheckboxState() const {
  TField* F = Field();
  if (!F) return cbUnchecked;
  // Without a key list, a boolean maps directly and Null is grayed. A number is checked only when
  // it is exactly 1, so 2 or 0.5 reads as unchecked.
  if (Count(FKeyList) == 0 && F->DataType() == ftBoolean)
    return F->IsNull() ? cbGrayed : F->AsBoolean() ? cbChecked : cbUnchecked;
  if (Count(FKeyList) == 0 && IsCheckNumberType(F->DataType()))
    return F->IsNull() ? cbGrayed : F->AsFloat() == 1.0 ? cbChecked : cbUnchecked;
  const String T = F->Text();
  // A match with key entry 0 means checked, with entry 1 unchecked; anything else is grayed.
  if (Count(FKeyList) > 0 && KeyItemMatches(FKeyList->Strings(0), T)) return cbChecked;
  if (Count(FKeyList) > 1 && KeyItemMatches(FKeyList->Strings(1), T)) return cbUnchecked;
  return cbGrayed;
}

void TColumnZk::SetCheckboxState(TCheckBoxState Value) {
  TField* F = Field();
  if (!F) return;
  // Grayed writes Null.
  if (Value == cbGrayed) return UpdateDataValues(String(), Variant::MakeNull(), false);
  const bool Checked = Value == cbChecked;
  if (F->DataType() == ftBoolean) return UpdateDataValues(String(), Variant(Checked), false);
  if (IsCheckNumberType(F->DataType())) return UpdateDataValues(String(), Variant(Checked ? 1 : 0), false);
  // Writes the first alternative of key entry 0 or 1 as text, cut at its first semicolon: "Y;Yes"
  // writes "Y", and a missing entry writes an empty text.
  String Key = Entry(FKeyList, Checked ? 0 : 1);
  const std::size_t Semi = Key.find(u';');
  if (Semi != String::npos) Key.resize(Semi);
  UpdateDataValues(Key, Variant(Key), true);
}

int TColumnZk::GetImageIndex() const {
  TField* F = Field();
  if (!F) return -1;
  int I = -1;
  // The index comes from the key list, else the pick list, else a numeric field's integer value:
  // value 3 gives image 3. An unfound text, or a value of -1, falls back to FNotInKeyListIndex.
  if (Count(FKeyList) > 0) {
    I = FKeyList->IndexOf(F->Text());
  } else if (Count(FPickList) > 0) {
    I = FPickList->IndexOf(F->Text());
  } else if (IsNumberFieldType(F->DataType()) && !F->IsNull()) {
    const long double V = F->AsFloat();
    if (V >= INT32_MIN && V <= INT32_MAX) I = static_cast<int>(V);
  }
  return I == -1 ? FNotInKeyListIndex : I;
}

// --- text editing

namespace {
// By default every column edits text except image-key and check-box columns.
bool DefaultTextEditing(const TColumnZk* C) {
  const TColumnZkType T = C->GetColumnType();
  return T != ctKeyImageList && T != ctCheckboxes;
}
}  // namespace

bool TColumnZk::TextEditing() const {
  return FAssignedTextEditing ? FTextEditing : DefaultTextEditing(this);
}
void TColumnZk::SetTextEditing(bool Value) {
  const bool Loading = Grid() && Grid()->ComponentState().Contains(csLoading);
  // The value is recorded once it has been assigned, while loading, or when it differs from the
  // default. Setting the default on an unassigned column leaves it following the column type.
  if (FAssignedTextEditing || Loading || Value != DefaultTextEditing(this)) {
    FTextEditing = Value;
    FAssignedTextEditing = true;
  }
  Changed(false);
}
bool TColumnZk::IsTextEditingStored() const {
  // Stored only when assigned and different from the current default.
  return FAssignedTextEditing && FTextEditing != DefaultTextEditing(this);
}

// Row and Col are -1 because these parameters describe the column, not one cell.
void TColumnZk::FillColCellParams(TColCellParamsZk* Params) {
  Params->Row = -1;
  Params->Col = -1;
  Params->State = TGridDrawState();
  Params->Font()->Assign(Font());
  Params->Background = Color();
  Params->Alignment = Alignment();
  Params->ImageIndex = GetImageIndex();
  Params->Text = DisplayText();
  Params->CheckboxState = CheckboxState();
  Params->ReadOnly = ReadOnly();
  Params->TextEditing = TextEditing();
  Params->BlankCell = false;
  Params->SuppressActiveCellColor = false;
}

bool TColumnZk::CellTextEditing() {
  TColCellParamsZk Params;
  FillColCellParams(&Params);
  const bool Loading = Grid() && Grid()->ComponentState().Contains(csLoading);
  // The handler may change TextEditing; it is not asked while the grid loads.
  if (!Loading && FOnGetCellParams) FOnGetCellParams(this, false, &Params);
  return Params.TextEditing;
}

bool TColumnZk::CanModify(bool TryEdit) {
  TCustomDBGridZk* G = Grid();
  TField* F = Field();
  bool M = GridAllowsChanges(G) && !ReadOnly();
  if (!F) return false;
  TField* Edited = F;
  // A lookup column is editable only when every key field exists and may change. The first key
  // field found is the one checked further on, in place of the lookup field.
  if (F->Lookup()) {
    if (F->KeyFields().empty() || !F->DataSet()) return false;
    std::size_t Pos = 0;
    while (M && Pos < F->KeyFields().size()) {
      TField* Key = F->DataSet()->FindField(ExtractFieldName(F->KeyFields(), Pos));
      M = Key && Key->CanModify();
      if (Key && Edited == F) Edited = Key;
    }
  }
  if (M) {
    M = Edited->CanModify();
    // A blob without an OnSetText handler is editable only as a memo whose text the grid draws.
    if (M && Edited->IsBlob() && !Edited->OnSetText())
      M = G && G->DrawMemoText() && IsMemoType(Edited->DataType());
    if (M) M = OperationsAllowEdit(G);
  }
  // The cell-parameters handler has the last word through ReadOnly.
  if (M && FOnGetCellParams) {
    TColCellParamsZk Params;
    Params.ReadOnly = ReadOnly();
    Params.Text = DisplayText();
    FOnGetCellParams(this, true, &Params);
    M = !Params.ReadOnly;
  }
  // With TryEdit, the data set is put into edit state and marked modified; failing to enter edit
  // state makes the result false.
  if (M && TryEdit && G) {
    G->DataLink()->Edit();
    M = G->DataLink()->Editing();
    if (M) G->DataLink()->Modified();
  }
  return M;
}

bool TColumnZk::CanEditAcceptKey(Char Key) const {
  TField* F = Field();
  // Without a field, keys are accepted only when an OnUpdateData handler can take them.
  if (!F) return static_cast<bool>(FOnUpdateData);
  // A key-list column accepts any character, since its text is matched against the keys.
  return Count(FKeyList) > 0 || F->IsValidChar(Key);
}

String TColumnZk::GetAcceptableEditText(const String& InputEditText) const {
  String Out;
  for (Char C : InputEditText)
    if (CanEditAcceptKey(C)) Out += C;
  return Out;
}

// OnUpdateData sees the text and value first and may set Handled to skip the write. Otherwise a
// lookup writes its key fields, and text goes in through AsString for drawn memos or SetText for
// the rest.
void TColumnZk::UpdateDataValues(String Text, Variant Value, bool UseText) {
  if (!Grid()) return;
  bool Handled = false;
  if (FOnUpdateData) FOnUpdateData(this, Text, Value, UseText, Handled);
  TField* F = Field();
  if (Handled || !F) return;
  if (!UseText) {
    if (F->Lookup() && !F->KeyFields().empty() && F->DataSet())
      F->DataSet()->SetFieldValues(F->KeyFields(), Value);
    else
      F->SetValue(Value);
  } else if (Grid()->DrawMemoText() && IsMemoType(F->DataType())) {
    F->SetAsString(Text);
  } else {
    F->SetText(Text);
  }
  TInplaceEdit* Editor = Grid()->InplaceEditor();
  // The typed text joins the MRU list only while the in-place editor is visible.
  if (FMRUList->Active() && FMRUList->AutoAdd() && Editor && Editor->EditorVisible())
    FMRUList->Add(Text);
}

void TColumnZk::StepFieldValue(long double Step) {
  TCustomDBGridZk* G = Grid();
  TField* F = Field();
  if (!G || !F || F->Lookup()) return;
  if (!GridAllowsChanges(G) || ReadOnly() || !F->CanModify() || F->IsBlob() ||
      !OperationsAllowEdit(G))
    return;
  if (FOnGetCellParams) {
    TColCellParamsZk Params;
    FOnGetCellParams(this, true, &Params);
    if (Params.ReadOnly) return;
  }
  G->DataLink()->Edit();
  if (!G->DataLink()->Editing()) return;
  G->DataLink()->Modified();
  // Only a step of exactly 1 moves forward in the lists; any other step moves back.
  const bool Next = Step == 1.0L;
  const String Current = F->Text();
  switch (GetColumnType()) {
    case ctCheckboxes:
      SetCheckboxState(CheckboxState() == cbChecked ? cbUnchecked : cbChecked);
      return;
    case ctKeyPickList:
    case ctKeyImageList: {
      // Moving forward from the last key or an unknown one wraps to 0, and moving back from 0 or
      // an unknown one wraps to the last. With 3 keys, index 2 forward gives 0.
      const int B = FKeyList->IndexOf(F->Text()), Last = FKeyList->Count() - 1;
      int To = Next ? B + 1 : B - 1;
      if (Next && (B == -1 || B == Last)) To = 0;
      if (!Next && (B == -1 || B == 0)) To = Last;
      UpdateDataValues(Current, Variant(FKeyList->Strings(To)), false);
      return;
    }
    case ctPickList: {
      const int B = FPickList->IndexOf(F->Text()), Last = FPickList->Count() - 1;
      // The wrap-around entries are written through SetText directly, so neither OnUpdateData nor
      // the MRU list sees them.
      if (Next && (B == -1 || B == Last)) return F->SetText(FPickList->Strings(0));
      if (!Next && (B == -1 || B == 0)) return F->SetText(FPickList->Strings(Last));
      const String E = FPickList->Strings(Next ? B + 1 : B - 1);
      UpdateDataValues(E, Variant(E), true);
      return;
    }
    default:
      break;
  }
  if (!IsNumberFieldType(F->DataType())) return;
  // Null starts at -Step, so the first step gives 0: Step -1 on Null starts at 1 and writes 0.
  const Variant Start = F->IsNull() ? Variant(static_cast<double>(-Step)) : F->Value();
  try {
    UpdateDataValues(Current, Start + Variant(static_cast<double>(Step)), false);
  } catch (const EDatabaseError&) {
    // A value outside the field's range leaves the field as it was.
  }
}
