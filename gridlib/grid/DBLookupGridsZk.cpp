// DBLookupGridsZk.cpp - the lookup grid: binding of the data and the list, the key, the special
// row, keys, mouse, type-ahead, scroll bar and sizing. The popup form is DBLookupGridsZkPopup.cpp.
#include "gridlib/grid/DBLookupGridsZk.h"

#include <algorithm>
#include <climits>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Pause in typing, in milliseconds, after which ProcessSearchKey drops the typed prefix and starts
// a new search with the next character.
constexpr unsigned SearchResetMs = 2000;
// Limit on the typed prefix: once FSearchText holds this many characters, ProcessSearchKey ignores
// further characters until the prefix is cleared.
constexpr std::size_t MaxSearchLength = 32;
// Timer identifier for auto-scrolling while the mouse is captured; Dispatch handles WM_TIMER only
// for this identifier and passes other timers on.
constexpr unsigned TrackTimerId = 3;

[[noreturn]] void RaiseDatabaseError(const String& Text) { throw EDatabaseError(Text); }

// Type-ahead works only on data or internal-calc fields of string or wide-string type; a null
// field gives false, which turns type-ahead off.
bool IsSearchableField(const TField* F) {
  if (!F) return false;
  const TFieldKind Kind = F->FieldKind();
  const TFieldType Type = F->DataType();
  return (Kind == fkData || Kind == fkInternalCalc) && (Type == ftString || Type == ftWideString);
}

}  // namespace

// Joins the field names with ';' so that one string can name several fields, as in FieldValues;
// for example, fields A and B give "A;B", and no fields give an empty string.
String JoinFieldNames(const TFieldsArrZk& Fields) {
  String S;
  for (TField* F : Fields) {
    if (!S.empty()) S += u';';
    S += F->FieldName();
  }
  return S;
}

// Fills the key and list fields of the list data set. When LookupResult is given, it becomes the
// list field whatever ListFieldIndex says. Otherwise, with no list field names, the key fields are
// shown, and an index outside the list falls back to 0: for example, three list fields with index
// 5 make field 0 the list field.
void ResolveLookupListFields(TDataSet* List, const TComponent* Owner, const String& KeyFieldName,
                             const String& ListFieldName, TField* LookupResult,
                             int ListFieldIndex, TFieldsArrZk& KeyFields,
                             std::vector<TField*>& ListFields, TField*& ListField) {
  FieldsArrayByNames(List, Owner, KeyFieldName, KeyFields);
  ListFields.clear();
  ListField = nullptr;
  CollectFieldsByNames(&ListFields, List, Owner, ListFieldName);
  if (LookupResult) {
    // The lookup's result field is put first when it is not named among the list fields, so that
    // it becomes the first column.
    if (std::find(ListFields.begin(), ListFields.end(), LookupResult) == ListFields.end())
      ListFields.insert(ListFields.begin(), LookupResult);
    ListField = LookupResult;
    return;
  }
  if (ListFields.empty()) ListFields.assign(KeyFields.begin(), KeyFields.end());
  const int N = static_cast<int>(ListFields.size());
  if (N > 0) ListField = ListFields[ListFieldIndex >= 0 && ListFieldIndex < N ? ListFieldIndex : 0];
}

// --- special-row cells of the columns -------------------------------------------------------------

TGridColumnSpecCellZk::TGridColumnSpecCellZk(TColumnZk* Column)
    : FColumn(Column), FFont(std::make_unique<TFont>()) {
  // A font change marks the cell's font as its own, except while Font() copies the special row's
  // font into it; FFontSetting tells the two cases apart.
  FFont->SetOnChange([this](TObject*) {
    if (!FFontSetting) FFontAssigned = true;
  });
}

TGridColumnSpecCellZk::~TGridColumnSpecCellZk() = default;

// Null when the column has no grid, or when its grid is not a lookup grid; callers then fall back
// to defaults.
TSpecRowZk* TGridColumnSpecCellZk::GridSpecRow() const {
  auto* Grid = FColumn ? dynamic_cast<TDBLookupGridZk*>(FColumn->Grid()) : nullptr;
  return Grid ? Grid->SpecRow() : nullptr;
}

// Until a text of its own is set, the cell shows the special row's cell text at this column's
// index.
String TGridColumnSpecCellZk::Text() const {
  if (FTextAssigned) return FText;
  TSpecRowZk* Row = GridSpecRow();
  return Row && FColumn ? Row->GetCellsTextItem(FColumn->Index()) : String();
}

void TGridColumnSpecCellZk::SetText(const String& Value) {
  // Setting the value the cell already shows does nothing, so the cell stays inherited. For
  // example, with the row's cell "None", SetText("None") leaves FTextAssigned false.
  if (Value == Text()) return;
  FText = Value;
  FTextAssigned = true;
}

TColor TGridColumnSpecCellZk::Color() const {
  if (FColorAssigned) return FColor;
  TSpecRowZk* Row = GridSpecRow();
  return Row ? Row->Color() : clWindow;
}

// As with SetText: a color equal to the one shown keeps the cell inheriting the row's color.
void TGridColumnSpecCellZk::SetColor(TColor Value) {
  if (Value == Color()) return;
  FColor = Value;
  FColorAssigned = true;
}

// While the cell has no font of its own, each call copies the special row's font into FFont. The
// getter is const, so the guard flag is set through a const_cast; the flag keeps the copy from
// counting as an assignment.
TFont* TGridColumnSpecCellZk::Font() const {
  if (!FFontAssigned) {
    if (TSpecRowZk* Row = GridSpecRow()) {
      auto* Self = const_cast<TGridColumnSpecCellZk*>(this);
      Self->FFontSetting = true;
      FFont->Assign(Row->Font());
      Self->FFontSetting = false;
    }
  }
  return FFont.get();
}

// Runs with FFontSetting false, so the OnChange handler marks the font as the cell's own.
void TGridColumnSpecCellZk::SetFont(TFont* Value) { FFont->Assign(Value); }

// Copies through the setters, so values equal to what this cell already inherits stay inherited.
// The font is copied only when the source had a font of its own.
void TGridColumnSpecCellZk::Assign(TPersistent* Source) {
  auto* Other = dynamic_cast<TGridColumnSpecCellZk*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  SetText(Other->Text());
  SetColor(Other->Color());
  if (Other->FFontAssigned) SetFont(Other->FFont.get());
}

// --- columns --------------------------------------------------------------------------------------

TDBLookupGridColumnZk::TDBLookupGridColumnZk(TCollection* ACollection)
    : TColumnZk(ACollection), FSpecCell(std::make_unique<TGridColumnSpecCellZk>(this)) {}

TDBLookupGridColumnZk::~TDBLookupGridColumnZk() = default;

// Null when the column does not belong to a lookup grid.
TDBLookupGridZk* TDBLookupGridColumnZk::LookupGrid() const {
  return dynamic_cast<TDBLookupGridZk*>(Grid());
}

namespace {

// The special row's cell texts in the order the columns take after a move From -> To.
String ReorderSpecRowCells(TSpecRowZk* Row, int From, int To, int Count) {
  std::vector<String> Cells;
  // The texts are read for every column index, one per column, before the move is checked.
  for (int I = 0; I < Count; ++I) Cells.push_back(Row->GetCellsTextItem(I));
  // A move with either index outside the columns returns the row's present text unchanged.
  if (From < 0 || From >= Count || To < 0 || To >= Count) return Row->CellsText();
  // Worked case: cells "a;b;c" with From 0 and To 2. Erasing "a" leaves b,c; inserting it at 2
  // gives "b;c;a".
  const String Moved = Cells[From];
  Cells.erase(Cells.begin() + From);
  Cells.insert(Cells.begin() + To, Moved);
  String S;
  for (int I = 0; I < Count; ++I) {
    if (I > 0) S += u';';
    S += Cells[I];
  }
  return S;
}

}  // namespace

// Moves the column and keeps the special row's cell texts with their columns. For an automatic
// column, the list field names and the list field index are also rewritten in the new order,
// because UpdateListFields rebuilds automatic columns from them.
void TDBLookupGridColumnZk::SetIndex(int Value) {
  TDBLookupGridZk* G = LookupGrid();
  const int Old = Index();
  // Without a lookup grid or an active list, or for a move to the same place or outside the
  // collection, the plain column move applies.
  if (!G || !G->ListActive() || Value == Old || Value < 0 || !Collection() ||
      Value >= Collection()->Count()) {
    TColumnZk::SetIndex(Value);
    return;
  }
  const int Count = Collection()->Count();
  TSpecRowZk* Row = G->SpecRow();
  // Stored columns keep their own order: only the special row's cells follow them.
  if (Stored()) {
    Row->SetCellsText(ReorderSpecRowCells(Row, Old, Value, Count));
    TColumnZk::SetIndex(Value);
    return;
  }
  // An automatic column: the list field order follows, the list field stays the same field.
  G->BeginUpdate();
  try {
    // Keeps the same field as list field. Example: list field at 2, column moved from 0 to 3: Old
    // < 2 and Value >= 2, so the index becomes 1. Column moved from 4 to 1: the index becomes 3.
    int ListIndex = G->FListFieldIndex;
    if (ListIndex == Old) ListIndex = Value;
    else if (Old < ListIndex && Value >= ListIndex) --ListIndex;
    else if (Old > ListIndex && Value <= ListIndex) ++ListIndex;
    Row->SetCellsText(ReorderSpecRowCells(Row, Old, Value, Count));
    // The base move runs with the column marked stored; afterwards the column is marked automatic
    // again.
    SetStored(true);
    TColumnZk::SetIndex(Value);
    SetStored(false);
    // The names are read after the move, so they come in the new column order, for example
    // "B;C;A".
    String Names;
    for (int I = 0; I < Count; ++I) {
      if (I > 0) Names += u';';
      Names += static_cast<TColumnZk*>(Collection()->Items(I))->FieldName();
    }
    G->FListFieldIndex = ListIndex;
    G->FListFieldName = Names;
    // The columns are rebuilt inside BeginUpdate/EndUpdate; EndUpdate also runs when this throws.
    G->UpdateListFields();
  } catch (...) {
    G->EndUpdate();
    throw;
  }
  G->EndUpdate();
}

// --- the data link --------------------------------------------------------------------------------

void TLookupGridDataLinkZk::ActiveChanged() { FGrid->UpdateDataFields(); }
// A layout change resolves the data fields again, in the same way as activation does.
void TLookupGridDataLinkZk::LayoutChanged() { FGrid->UpdateDataFields(); }
// Only changes of the master fields, or of the whole record (null field), reload the key.
void TLookupGridDataLinkZk::RecordChanged(TField* Field) { FGrid->UpdateKeyValueFromData(Field); }
// When the data set asks to focus this grid's field, the grid takes the focus and clears Field to
// show that the request was handled.
void TLookupGridDataLinkZk::FocusControl(TField*& Field) {
  if (Field && Field == FGrid->Field() && FGrid->CanFocus()) {
    Field = nullptr;
    FGrid->SetFocus();
  }
}

// --- construction ---------------------------------------------------------------------------------

Cardinal& TDBLookupGridZk::SearchTickCount() {
  // A function-local static, so a single stamp is shared by every lookup grid: the type-ahead
  // pause counts from the last character typed into any of them.
  static Cardinal Stamp = 0;
  return Stamp;
}

TDBLookupGridZk::TDBLookupGridZk(TComponent* AOwner) : TCustomDBGridZk(AOwner) {
  // The base constructor made its own column classes; the lookup grid uses its own.
  FColumnDefValues.reset(CreateColumnDefValues());
  FColumns.reset(CreateColumns());
  TControlStyle Style = ControlStyle();
  Style << csReplicatable;
  SetControlStyle(Style);
  SetParentColor(false);
  // The internal source through which, in lookup mode, the lookup field's data set is fed to the
  // grid as its list.
  FLookupSource = std::make_unique<TDataSource>(nullptr);
  FLookupDataLink = std::make_unique<TLookupGridDataLinkZk>(this);
  // No key at the start: nothing is selected and the special row does not match.
  FKeyValue = Null();
  FSpecRow = std::make_unique<TSpecRowZk>(this);
  // A change of the special row lays the grid out again (see SpecRowChanged).
  FSpecRow->SetOnChanged([this](TObject*) { SpecRowChanged(); });
  // Row selection with column lines only; the registered default of Options, {dlgColLinesZk},
  // matches this.
  TCustomDBGridZk::SetOptions({dgColLines, dgRowSelect});
  SetOptionsZk(OptionsZk() + TDBGridZkOptions{dghTraceColSizing});
  FLookupOptions = {dlgColLinesZk};
  VertScrollBar()->SetTracking(true);
  HorzScrollBar()->SetTracking(true);
  SetFlat(true);
  SetDrawMemoText(true);
  SetTabStop(false);
  SetVTitleMargin(5);
}

TDBLookupGridZk::~TDBLookupGridZk() {
  // Destroying() marks the component as being destroyed, so SetListSource below only detaches, and
  // LinkActive returns early.
  Destroying();
  // Unhooked first, so that teardown cannot call back into SpecRowChanged.
  FSpecRow->SetOnChanged(nullptr);
  FLookupDataLink->SetDataSource(nullptr);
  // The data link is detached from its source before it is freed.
  FLookupDataLink.reset();
  SetListSource(nullptr);
}

// The collection makes lookup columns, so every column carries a SpecCell.
TDBGridColumnsZk* TDBLookupGridZk::CreateColumns() {
  return new TDBGridColumnsZk(this, TDBLookupGridColumnZk::ClassInfo());
}

TColumnDefValuesZk* TDBLookupGridZk::CreateColumnDefValues() {
  return new TDBLookupGridColumnDefValuesZk(this);
}

// --- binding the data -----------------------------------------------------------------------------

TDataSource* TDBLookupGridZk::DataSource() const { return FLookupDataLink->DataSource(); }

// FreeNotification makes Notification clear the source when it is freed.
void TDBLookupGridZk::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  FLookupDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  UpdateDataFields();
}

void TDBLookupGridZk::SetDataField(const String& Value) {
  if (Value == FDataFieldName) return;
  FDataFieldName = Value;
  UpdateDataFields();
}

// The base grid's data set: the lookup field's data set in lookup mode, otherwise the
// ListSource's.
TDataSet* TDBLookupGridZk::ListDataSet() const { return TCustomDBGridZk::DataSet(); }

// Raises when the list data set is linked to the data source, so that key and list cannot drive
// each other.
void TDBLookupGridZk::CheckNotCircular() {
  TDataSet* List = ListDataSet();
  if (List && FLookupDataLink->DataSource() && List->IsLinkedTo(FLookupDataLink->DataSource()))
    RaiseDatabaseError(u"Circular datalinks are not allowed");
}

// Resolves the data fields. A single lookup field gives its KeyFields as master fields; otherwise
// the data fields are the master fields. Example: DataField "CustName", a lookup field with
// KeyFields "CustID", gives master fields [CustID] and FMasterFieldNames "CustID".
void TDBLookupGridZk::UpdateDataFields() {
  FMasterFieldNames.clear();
  FDataFields.clear();
  FMasterFields.clear();
  TDataSet* Data = FLookupDataLink->DataSet();
  // With an inactive link or no DataField, all three lists stay empty, lookup mode goes off and
  // the key becomes Null.
  if (FLookupDataLink->Active() && Data && !FDataFieldName.empty()) {
    CheckNotCircular();
    FieldsArrayByNames(Data, this, FDataFieldName, FDataFields);
    if (FDataFields.size() == 1 && FDataFields[0]->Lookup())
      FieldsArrayByNames(Data, this, FDataFields[0]->KeyFields(), FMasterFields);
    else
      FMasterFields = FDataFields;
    FMasterFieldNames = JoinFieldNames(FMasterFields);
  }
  SetLookupMode(FDataFields.size() == 1 && FDataFields[0]->Lookup());
  UpdateKeyValueFromData(nullptr);
}

// Switches between a list from a lookup field and a list from ListSource. When lookup mode is
// already on, only the lookup data set is refreshed, as the data field may have changed. Every
// switch ends in UpdateListFields.
void TDBLookupGridZk::SetLookupMode(bool Value) {
  if (Value == FLookupMode) {
    if (Value) FLookupSource->SetDataSet(FDataFields[0]->LookupDataSet());
    return;
  }
  if (Value) {
    TField* F = FDataFields[0];
    FLookupSource->SetDataSet(F->LookupDataSet());
    // In lookup mode, KeyField comes from the lookup field, so SetKeyField raises while it is on.
    FKeyFieldName = F->LookupKeyFields();
    FLookupMode = true;
    TCustomDBGridZk::SetDataSource(FLookupSource.get());
  } else {
    TCustomDBGridZk::SetDataSource(nullptr);
    FKeyFieldName.clear();
    FLookupSource->SetDataSet(nullptr);
    FLookupMode = false;
    // Without lookup mode, the key is written straight into the data fields.
    FMasterFields = FDataFields;
  }
  UpdateListFields();
}

// A change of a field that is not a master field is ignored; a null field always reloads the key.
// With no master fields, the key is Null.
void TDBLookupGridZk::UpdateKeyValueFromData(TField* AField) {
  if (AField && std::find(FMasterFields.begin(), FMasterFields.end(), AField) ==
                    FMasterFields.end())
    return;
  if (FMasterFields.empty()) SetKeyValue(Null());
  else SetKeyValue(FLookupDataLink->DataSet()->FieldValues(FMasterFieldNames));
}

// --- binding the list -----------------------------------------------------------------------------

TDataSource* TDBLookupGridZk::ListSource() const {
  // In lookup mode no list source is reported, because the grid is fed by its internal source.
  return FLookupMode ? nullptr : TCustomDBGridZk::DataSource();
}

// Raises in lookup mode and when the base link's source is fixed; callers run it before changing
// anything.
void TDBLookupGridZk::CheckListSettable() {
  if (FLookupMode) RaiseDatabaseError(u"Property already defined by lookup field");
  if (TCustomDBGridZk::DataLink()->DataSourceFixed())
    RaiseDatabaseError(u"Operation not allowed in a DBCtrlGrid");
}

void TDBLookupGridZk::SetListSource(TDataSource* Value) {
  // In lookup mode even the present source goes on to CheckListSettable and so raises.
  if (Value == TCustomDBGridZk::DataSource() && !FLookupMode) return;
  // While being destroyed, the grid only detaches, without the settable check.
  if (ComponentState().Contains(csDestroying)) {
    TCustomDBGridZk::SetDataSource(nullptr);
    return;
  }
  CheckListSettable();
  TCustomDBGridZk::SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

// The check comes before the assignment, so in lookup mode the name is left as it was.
void TDBLookupGridZk::SetKeyField(const String& Value) {
  if (Value == FKeyFieldName) return;
  CheckListSettable();
  FKeyFieldName = Value;
  UpdateListFields();
  UpdateColWidthsAndHeight();
}

// Unlike KeyField, ListField may be set in lookup mode as well.
void TDBLookupGridZk::SetListField(const String& Value) {
  if (Value == FListFieldName) return;
  FListFieldName = Value;
  UpdateListFields();
  UpdateColWidthsAndHeight();
}

void TDBLookupGridZk::SetListFieldIndex(int Value) {
  if (Value == FListFieldIndex) return;
  FListFieldIndex = Value;
  UpdateListFields();
}

// Runs only while the base link is active, so the list data set exists. In lookup mode the
// lookup's result field is looked up by name in the list. Any EDatabaseError from the resolution
// is replaced by one that names the list field, after the partial result is cleared.
void TDBLookupGridZk::ResolveListFields() {
  TDataSet* List = ListDataSet();
  CheckNotCircular();
  TField* Result = FLookupMode ? List->FindField(FDataFields[0]->LookupResultField()) : nullptr;
  try {
    ResolveLookupListFields(List, this, FKeyFieldName, FListFieldName, Result, FListFieldIndex,
                            FKeyFields, FListFields, FListField);
  } catch (const EDatabaseError&) {
    FListFields.clear();
    FListField = nullptr;
    RaiseDatabaseError(u"Field '" + FListFieldName + u"' not found");
  }
}

// Clears the list state and resolves it again when the base link is active and a key field is
// named. The grid then rebuilds its columns and positions the list on the key. If the resolution
// throws, the position refresh still runs before the error goes on.
void TDBLookupGridZk::UpdateListFields() {
  FListActive = false;
  FListField = nullptr;
  FListFields.clear();
  try {
    if (FLookupMode) FKeyFieldName = FDataFields[0]->LookupKeyFields();
    if (TCustomDBGridZk::DataLink()->Active() && !FKeyFieldName.empty()) {
      ResolveListFields();
      FListActive = true;
    }
  } catch (...) {
    if (FListActive) KeyValueChanged();
    else ListLinkDataChanged();
    throw;
  }
  // The grid rebuilds its automatic columns from the list fields.
  TCustomDBGridZk::LayoutChanged();
  if (FListActive) KeyValueChanged();
  else ListLinkDataChanged();
}

// --- the key --------------------------------------------------------------------------------------

Variant TDBLookupGridZk::RowKey() {
  TDataSet* List = ListDataSet();
  if (!List || FKeyFieldName.empty()) return Null();
  return List->FieldValues(FKeyFieldName);
}

void TDBLookupGridZk::SetKeyValue(const Variant& Value) {
  // An equal key does nothing, so the list is not moved again.
  if (VariantsEqual(FKeyValue, Value)) return;
  FKeyValue = Value;
  KeyValueChanged();
}

// Selects the special row when the key equals its value. With ShowIfNotInKeyList, a key that is
// not in the list also selects it. Otherwise the list is located on the key, or moved to its first
// record when the key is missing. Last, the selected item's text is taken from the special row's
// cell or from the list field.
void TDBLookupGridZk::KeyValueChanged() {
  bool Located = false, Tried = false;
  if (FSpecRow->Visible()) {
    FSpecRow->SetSelected(VariantsEqual(FKeyValue, FSpecRow->Value()));
    // FLockPosition is set while a row the user picked is being selected; the list is already
    // there and must not move.
    if (!FSpecRow->Selected() && !FLockPosition && FSpecRow->ShowIfNotInKeyList()) {
      Tried = true;
      Located = LocateKey();
      if (Located) ListLinkDataChanged();
      else FSpecRow->SetSelected(true);
    }
  } else {
    FSpecRow->SetSelected(false);
  }
  if (FListActive && !FLockPosition) {
    if (!Tried) Located = LocateKey();
    if (Located || FSpecRow->Selected()) ListLinkDataChanged();
    else ListDataSet()->First();
  }
  if (FSpecRow->Visible() && FSpecRow->Selected())
    FSelectedItem = FSpecRow->GetCellsTextItem(FListFieldIndex);
  else if (FListField)
    FSelectedItem = FListField->DisplayText();
  else
    FSelectedItem.clear();
  UpdateCurrentRow();
  if (HandleAllocated()) Invalidate();
}

// Accepts every key here; LocateKey consults it before searching.
bool TDBLookupGridZk::ValidKeyValue(const String&, const Variant&) { return true; }

// False for a Null key, a missing or inactive list, or a key ValidKeyValue refuses.
bool TDBLookupGridZk::LocateKey() {
  TDataSet* List = ListDataSet();
  if (VarIsNull(FKeyValue) || !List || !List->Active() || !ValidKeyValue(FKeyFieldName, FKeyValue))
    return false;
  try {
    const Variant Saved = FKeyValue;
    if (!List->Locate(FKeyFieldName, FKeyValue, {})) return false;
    // Locate moves the list, which runs the grid's data-change handlers; the key searched for is
    // put back afterwards.
    FKeyValue = Saved;
    // Every record is a row here: the found one is shown in the middle.
    if (InMemoryMode() && HandleAllocated())
      SafeMoveTop(TopDataOffset() + CurrentDataRow() - FRowCount / 2, false);
    return true;
  } catch (const Exception&) {
    // A key the list cannot compare (another type, an array of another length) is not there.
    return false;
  }
}

// Without master fields the key is the grid's own and is set directly. Otherwise the key is
// written into the data set's master fields, but only if the link can enter Edit; the key then
// comes back through RecordChanged.
void TDBLookupGridZk::SelectKeyValue(const Variant& Value) {
  if (FMasterFields.empty()) {
    SetKeyValue(Value);
  } else if (FLookupDataLink->Edit()) {
    AssignKeyFieldValues(FLookupDataLink->DataSet(), FMasterFieldNames, Value);
  }
  UpdateCurrentRow();
  Invalidate();
  Click();
}

// FLockPosition keeps KeyValueChanged from moving the list, which already stands on the chosen
// record; the flag is reset on errors too.
void TDBLookupGridZk::SelectCurrentRecord() {
  FLockPosition = true;
  try {
    const Variant Key = RowKey();
    if (!VariantsEqual(Key, FKeyValue)) SelectKeyValue(Key);
  } catch (...) {
    FLockPosition = false;
    throw;
  }
  FLockPosition = false;
}

// The special row is marked selected even when the key already equals its value.
void TDBLookupGridZk::SelectSpecRow() {
  FLockPosition = true;
  try {
    if (!VariantsEqual(FSpecRow->Value(), FKeyValue)) SelectKeyValue(FSpecRow->Value());
    FSpecRow->SetSelected(true);
  } catch (...) {
    FLockPosition = false;
    throw;
  }
  FLockPosition = false;
  Invalidate();
}

// The key's index among the rows shown, or -1. In memory mode only the current record is checked,
// since KeyValueChanged left the list on the key. Otherwise the buffered records are scanned, and
// the active record is put back afterwards, also on errors.
int TDBLookupGridZk::FindKeyRowIndex() {
  if (VarIsNull(FKeyValue) || !FListActive) return -1;
  if (InMemoryMode()) {
    // The list stands on the key's record when it holds it (KeyValueChanged located it).
    const int Row = CurrentDataRow();
    return Row >= 0 && VariantsEqual(RowKey(), FKeyValue) ? Row : -1;
  }
  TGridDataLinkZk* L = TCustomDBGridZk::DataLink();
  const int Saved = L->ActiveRecord();
  int Found = -1;
  try {
    for (int I = 0; I < L->RecordCount() && Found < 0; ++I) {
      L->SetActiveRecord(I);
      if (VariantsEqual(RowKey(), FKeyValue)) Found = I;
    }
  } catch (...) {
    L->SetActiveRecord(Saved);
    throw;
  }
  L->SetActiveRecord(Saved);
  return Found;
}

void TDBLookupGridZk::UpdateCurrentRow() {
  // A move caused by the grid's own text search (LocateText) leaves that search running.
  if (!FLocatingText) StopInplaceSearch();
  FKeyRowVisible = false;
  // FKeyRowVisible stays false unless the key's row is among the rows shown.
  if (!FListActive || !HandleAllocated() || ComponentState().Contains(csLoading)) return;
  const int KeyRow = FindKeyRowIndex();
  if (KeyRow < 0) return;
  FKeyRowVisible = true;
  MoveCurrentCellToRow(TopDataOffset() + KeyRow);
}

// The key's row becomes the grid's current row, in the current column; the list stays where it
// is (the grid's own move would move the list too).
void TDBLookupGridZk::MoveCurrentCellToRow(int GridRow) {
  // FUpdatingRows stops re-entry, including from UpdateRowCount.
  if (GridRow == Row() || GridRow >= TCustomGridZk::RowCount() || FUpdatingRows) return;
  if (!TCustomDBGridZk::Options().Contains(dgAlwaysShowEditor)) HideCellEditor();
  FUpdatingRows = true;
  try {
    // The column is kept at FixedCols or beyond, so a fixed column never becomes current.
    SetCurrentCell(std::max(Col(), FixedCols()), GridRow, true, false, false);
  } catch (...) {
    FUpdatingRows = false;
    throw;
  }
  FUpdatingRows = false;
  InvalidateEditor();
}

bool TDBLookupGridZk::LocateText(TCustomDBGridZk* AGrid, const String& FieldName, const String& Text,
                                 TLocateTextOptionsZk Options, TLocateTextDirectionZk Direction,
                                 TLocateTextMatchingZk Matching,
                                 TLocateTextTreeFindRangeZk TreeFindRange) {
  // The list moves under the grid's own search: that search goes on.
  const bool Saved = FLocatingText;
  FLocatingText = true;
  try {
    const bool Found =
        TCustomDBGridZk::LocateText(AGrid, FieldName, Text, Options, Direction, Matching, TreeFindRange);
    FLocatingText = Saved;
    return Found;
  } catch (...) {
    FLocatingText = Saved;
    throw;
  }
}

// Without a data source the key is the grid's own, so it is editable once the list is active and
// the grid is not read-only. With a data source, there must be master fields, and every one must
// be modifiable.
bool TDBLookupGridZk::CanModifyLookup() {
  if (!FListActive || FReadOnly) return false;
  if (!FLookupDataLink->DataSource()) return true;
  if (FMasterFields.empty()) return false;
  for (TField* F : FMasterFields)
    if (!F->CanModify()) return false;
  return true;
}

// Records the current index and the record count that wheel and scroll-bar handling use: the whole
// list in memory mode, otherwise the buffered window. FKeySelected is false only for a Null key
// with the list at its start.
void TDBLookupGridZk::ListLinkDataChanged() {
  TDataSet* List = ListDataSet();
  if (FListActive && List) {
    FRecordIndex = CurrentRecordIndex();
    FRecordCount = InMemoryMode() ? List->RecordCount() : TCustomDBGridZk::DataLink()->RecordCount();
    FKeySelected = !(VarIsNull(FKeyValue) && List->Bof());
  } else {
    FRecordIndex = 0;
    FRecordCount = 0;
    FKeySelected = false;
  }
  if (HandleAllocated()) {
    UpdateScrollBar();
    Invalidate();
  }
}

void TDBLookupGridZk::SpecRowChanged() {
  // Changes during loading are skipped; the layout comes later.
  if (ComponentState().Contains(csLoading)) return;
  LayoutChanged();
  ApplyRowCount();
  Invalidate();
}

// --- the data grid's reactions --------------------------------------------------------------------

void TDBLookupGridZk::LinkActive(bool Value) {
  // During destruction the list is not resolved again.
  if (ComponentState().Contains(csDestroying)) return;
  UpdateListFields();
  TCustomDBGridZk::LinkActive(Value);
  UpdateColWidthsAndHeight();
}

void TDBLookupGridZk::DataChanged() {
  TCustomDBGridZk::DataChanged();
  ListLinkDataChanged();
  UpdateCurrentRow();
}

// The base scroll runs inside BeginUpdate/EndUpdate, with EndUpdate also on errors. The counters
// and the key's row are refreshed afterwards.
void TDBLookupGridZk::Scroll(int Distance) {
  BeginUpdate();
  try {
    TCustomDBGridZk::Scroll(Distance);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  ListLinkDataChanged();
  UpdateCurrentRow();
}

void TDBLookupGridZk::LayoutChanged() {
  // Skipped while either lock is held.
  if (LayoutLock() > 0 || FUpdateLock > 0) return;
  TCustomDBGridZk::LayoutChanged();
  const int Spec = SpecRowGridRow();
  // The special row takes the data row height less the row line, which the grid adds. For example,
  // a data row of 18+1 with row lines gives a special row of 18.
  if (Spec >= 0 && Spec < TCustomGridZk::RowCount()) SetRowHeight(Spec, GetSpecRowHeight() -
                                                          (TCustomDBGridZk::Options().Contains(dgRowLines) ? GridLineWidth() : 0));
}

int TDBLookupGridZk::FilterRowCount() {
  // The visible special row takes one fixed row, directly above the data rows (TopDataOffset()-1).
  return TCustomDBGridZk::FilterRowCount() + (FSpecRow && FSpecRow->Visible() ? 1 : 0);
}

int TDBLookupGridZk::SpecRowGridRow() const {
  return FSpecRow && FSpecRow->Visible() ? TopDataOffset() - 1 : -1;
}

int TDBLookupGridZk::CurrentRecordIndex() const {
  // The grid row clamped to 0 in memory mode, otherwise the data link's active record in its
  // buffer.
  return InMemoryMode() ? std::max(0, CurrentDataRow())
                        : TCustomDBGridZk::DataLink()->ActiveRecord();
}

// Buffered mode: the buffer holds FRowCount records, and the grid has TopDataOffset rows plus at
// least one. Example: TopDataOffset 2 (titles and special row) and 7 records give 9 rows, and the
// top row stays the first data row.
void TDBLookupGridZk::UpdateRowCount() {
  if (InMemoryMode()) {
    TCustomDBGridZk::UpdateRowCount();
    ListLinkDataChanged();
    return;
  }
  if (FUpdatingRows) return;
  FUpdatingRows = true;
  try {
    int Rows = 1;
    TGridDataLinkZk* L = TCustomDBGridZk::DataLink();
    if (L->Active()) {
      L->SetBufferCount(FRowCount);
      Rows = std::max(1, L->RecordCount());
    }
    const int Total = TopDataOffset() + Rows;
    if (TCustomGridZk::RowCount() != Total) TCustomGridZk::SetRowCount(Total);
    if (TopRow() != TopDataOffset() && Total > TopDataOffset()) SetTopRow(TopDataOffset());
  } catch (...) {
    FUpdatingRows = false;
    throw;
  }
  FUpdatingRows = false;
  ListLinkDataChanged();
}

bool TDBLookupGridZk::CellDrawn3D(int ACol, int ARow, TGridDrawState State) {
  // The special row is drawn flat.
  if (ARow == SpecRowGridRow()) return false;
  return TCustomDBGridZk::CellDrawn3D(ACol, ARow, State);
}

// Rows are drawn selected by their key, not by the grid's current cell.
bool TDBLookupGridZk::IsCellSelected(int, int, TGridDrawState) { return false; }

// Highlights the row whose key equals the grid's key. It is skipped while FUpdateLock is held, as
// RowKey reads the list. The base runs after the highlight is set, so its handling of the colors
// comes last.
void TDBLookupGridZk::DoGetCellParams(TColumnZk* Column, TFont* AFont, TColor& Background,
                                      TGridDrawState State) {
  if (!VarIsNull(FKeyValue) && FListActive && FUpdateLock == 0 &&
      VariantsEqual(RowKey(), FKeyValue)) {
    Background = clHighlight;
    AFont->SetColor(clHighlightText);
  }
  TCustomDBGridZk::DoGetCellParams(Column, AFont, Background, State);
}

void TDBLookupGridZk::GetDataSetFields(std::vector<TField*>& List) {
  // The grid's automatic columns are exactly the list fields, in their order.
  List.assign(FListFields.begin(), FListFields.end());
}

void TDBLookupGridZk::BuildFieldMap() { TCustomDBGridZk::BuildFieldMap(); }

void TDBLookupGridZk::PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) {
  // Special-row cells right of the indicator column are drawn here; the indicator cell goes to the
  // base.
  if (ARow == SpecRowGridRow() && ACol >= IndicatorOffset()) {
    DrawSpecRowCell(ACol, ARect);
    return;
  }
  TCustomDBGridZk::PaintCell(ACol, ARow, ARect, AState);
}

void TDBLookupGridZk::DrawSpecRowCell(int ACol, const TRect& ARect) {
  TCanvas* C = Canvas();
  TColumnZk* Col = ColumnAtGridCol(ACol);
  auto* LCol = dynamic_cast<TDBLookupGridColumnZk*>(Col);
  // A column that is not a lookup column takes the special row's font and color, and shows no
  // text.
  C->Font()->Assign(LCol ? LCol->SpecCell()->Font() : FSpecRow->Font());
  TColor Back = LCol ? LCol->SpecCell()->Color() : FSpecRow->Color();
  if (FSpecRow->Selected()) {
    Back = clHighlight;
    C->Font()->SetColor(clHighlightText);
  }
  C->Brush()->SetColor(Back);
  C->FillRect(ARect);
  TAlignment Align = Col ? Col->Alignment() : taLeftJustify;
  // On a mirrored canvas the mapping already puts the text's side at the other edge.
  if (UseRightToLeftAlignment() && !FRightToLeftMapped) {
    if (Align == taLeftJustify) Align = taRightJustify;
    else if (Align == taRightJustify) Align = taLeftJustify;
  }
  DrawCellText(ARect, LCol ? LCol->SpecCell()->Text() : String(), Align, false);
  // The canvas goes back to window colors for the cells drawn after this one.
  C->Font()->SetColor(clWindowText);
  C->Brush()->SetColor(clWindow);
  // A selected special row is framed whole: drawn once, with its last cell.
  if (FSpecRow->Selected() && ACol == ColCount() - 1)
    DrawFocusRect(C, Rect(0, ARect.Top, ARect.Right, ARect.Bottom));
}

// A user's resize of a column with AutoFitColWidths: the grid takes the columns' width.
void TDBLookupGridZk::ColumnWidthsChanged() {
  // Only while the user drags a column edge and AutoFitColWidths is on. Example: widths 100 and 80
  // with 1-pixel column lines give a client width of 182. The widths are then saved as initial
  // widths, which later fits start from.
  TCustomDBGridZk::ColumnWidthsChanged();
  if (!FLGAutoFitColWidths || FUpdatingWidths || GridState() != dgsColSizing) return;
  FInternalWidthSetting = true;
  int Sum = 0;
  for (int I = IndicatorOffset(); I < ColCount(); ++I)
    Sum += ColWidth(I) + (TCustomDBGridZk::Options().Contains(dgColLines) ? GridLineWidth() : 0);
  SetClientWidth(Sum);
  for (TColumnZk* C : VisibleColumns()) C->SetInitWidth(C->Width());
  FInternalWidthSetting = false;
}

void TDBLookupGridZk::FindSizingLine(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                     int& SizingOfs, TGridMetrics& Metrics) {
  TCustomDBGridZk::FindSizingLine(X, Y, State, Index, SizingPos, SizingOfs, Metrics);
  const int Spec = SpecRowGridRow();
  // No column sizing starts from inside the special row.
  if (Spec >= 0 && MouseCoord(X, Y).Y == Spec) State = gsNormal;
}

// --- sizing ---------------------------------------------------------------------------------------

int TDBLookupGridZk::GetBorderSize() {
  // Zero until the window exists.
  return HandleAllocated() ? Height() - ClientHeight() : 0;
}

int TDBLookupGridZk::GetDataRowHeight() {
  return StdDefaultRowHeight() +
         (TCustomDBGridZk::Options().Contains(dgRowLines) ? GridLineWidth() : 0);
}

int TDBLookupGridZk::GetSpecRowHeight() { return GetDataRowHeight(); }

int TDBLookupGridZk::TitleHeightPx() const {
  return TCustomDBGridZk::Options().Contains(dgTitles) ? TitleRowHeight() : 0;
}

// Initial widths are used while fitting, where set. The line allowance counts Columns()->Count(),
// that is, all columns.
int TDBLookupGridZk::GetColumnsWidthToFit() {
  int Sum = 0;
  const int Line = TCustomDBGridZk::Options().Contains(dgColLines) ? GridLineWidth() : 0;
  for (TColumnZk* C : VisibleColumns())
    Sum += FLGAutoFitColWidths && C->InitWidth() > 0 ? C->InitWidth() : C->Width();
  return Sum + Line * Columns()->Count();
}

void TDBLookupGridZk::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TInUse Use(this);
  // Snaps the height to whole rows. Example with data rows of 18, no titles or special row, a
  // border of 4 and no row lines: a height of 200 gives (200-4)/18 = 10 rows and a height of 184.
  if (!FInternalHeightSetting) {
    FSpecRowHeight = FSpecRow && FSpecRow->Visible() ? GetSpecRowHeight() : 0;
    const int RowH = std::max(1, GetDataRowHeight());
    const int Rows = std::max(
        1, (AHeight - GetBorderSize() - TitleHeightPx() - FSpecRowHeight) / RowH);
    FRowCount = Rows;
    AHeight = TitleHeightPx() + GetBorderSize() + Rows * RowH + FSpecRowHeight +
              (TCustomDBGridZk::Options().Contains(dgRowLines) ? GridLineWidth() : 0);
  }
  TCustomDBGridZk::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Fitting is skipped when the width change came from ColumnWidthsChanged itself.
  if (FLGAutoFitColWidths && !FInternalWidthSetting && HandleAllocated()) {
    FUpdatingWidths = true;
    FitColumnsToClient();
    FUpdatingWidths = false;
  }
  UpdateRowCount();
}

void TDBLookupGridZk::SetRowCount(int Value) {
  // Example: 7 rows of 18, no lines or titles, a border of 4 and no special row give a height of
  // 130.
  Value = std::clamp(Value, 1, 100);
  FRowCount = Value;
  FSpecRowHeight = FSpecRow && FSpecRow->Visible() ? GetSpecRowHeight() : 0;
  const int Line = TCustomDBGridZk::Options().Contains(dgRowLines) ? GridLineWidth() : 0;
  const int H = TitleHeightPx() + Line + Value * (StdDefaultRowHeight() + Line) +
                GetBorderSize() + FSpecRowHeight;
  // While this is set, the grid's SetBounds takes the height as given instead of snapping it.
  FInternalHeightSetting = true;
  try {
    TCustomDBGridZk::SetBounds(Left(), Top(), Width(), H);
  } catch (...) {
    FInternalHeightSetting = false;
    throw;
  }
  FInternalHeightSetting = false;
  UpdateRowCount();
}

void TDBLookupGridZk::SetShowTitles(bool Value) {
  if (Value == ShowTitles()) return;
  TDBGridOptions O = TCustomDBGridZk::Options();
  if (Value) O << dgTitles;
  else O >> dgTitles;
  TCustomDBGridZk::SetOptions(O);
  ApplyRowCount();
}

void TDBLookupGridZk::SetUseMultiTitle(bool Value) {
  TCustomDBGridZk::SetUseMultiTitle(Value);
  ApplyRowCount();
}

void TDBLookupGridZk::SetAutoFitColWidths(bool Value) {
  if (Value == FLGAutoFitColWidths) return;
  FLGAutoFitColWidths = Value;
  ApplyScrollBarsStyle();
  ApplyRowCount();
  UpdateScrollBar();
  UpdateColWidthsAndHeight();
}

// The data grid's column fitting switched as its AutoFitColWidths does, but without touching
// the scroll bars' style: each fit here switches fitting on and off again, and every style
// change would make the window anew.
void TDBLookupGridZk::SwitchColumnFitting(bool Value) {
  // Design time only records the flag. Switching on saves the present widths as initial widths
  // (not while loading) and scrolls to the first non-fixed column. Switching off gives back every
  // column's saved initial width.
  if (Value == FAutoFitColWidths) return;
  FAutoFitColWidths = Value;
  if (ComponentState().Contains(csDesigning)) return;
  TDBGridColumnsZk* Cols = Columns();
  if (Value) {
    if (!ComponentState().Contains(csLoading))
      for (int I = 0; I < Cols->Count(); ++I) Cols->Items(I)->SetInitWidth(Cols->Items(I)->Width());
    SetLeftCol(FixedCols());
  } else {
    Cols->BeginUpdate();
    for (int I = 0; I < Cols->Count(); ++I)
      if (Cols->Items(I)->InitWidth() > 0) Cols->Items(I)->SetWidth(Cols->Items(I)->InitWidth());
    Cols->EndUpdate();
  }
  LayoutChanged();
}

// The columns fitted into the client width once: the widths the fitting layout gave them become
// their widths and initial widths, so they stay when fitting is switched off again.
void TDBLookupGridZk::FitColumnsToClient() {
  // SubExtraWidth takes off what the fitted layout adds, and columns beyond ColCount are skipped.
  SwitchColumnFitting(true);
  for (TColumnZk* C : VisibleColumns())
    if (ColumnIndexToGridCol(C->Index()) < ColCount())
      C->SetInitWidth(SubExtraWidth(C, ColWidth(ColumnIndexToGridCol(C->Index()))));
  SwitchColumnFitting(false);
}

// A new bar style makes a new window. A hidden popup takes it when it is shown next: its owner
// switches fitting off at every close-up and back on at the next drop-down, and two new windows
// per drop-down would cost more than the rest of it. The horizontal bar's visibility waits too,
// as the data grid's layout derives the style from it.
void TDBLookupGridZk::ApplyScrollBarsStyle() {
  // The style is left unchanged for a popup that has a window but is hidden.
  if (FPopup && HandleAllocated() && !Visible()) return;
  HorzScrollBar()->SetVisible(!FLGAutoFitColWidths);
  SetScrollBars(FLGAutoFitColWidths ? ssNone : ssHorizontal);
}

void TDBLookupGridZk::UpdateColWidthsAndHeight() {
  // Guards against re-entry from the width and height changes it makes itself.
  if (FUpdatingWidths) return;
  FUpdatingWidths = true;
  try {
    if (FLGAutoFitColWidths && HandleAllocated()) {
      FitColumnsToClient();
    }
    ApplyRowCount();
  } catch (...) {
    FUpdatingWidths = false;
    throw;
  }
  FUpdatingWidths = false;
}

// Maps the lookup options onto the grid's options; grid options without a lookup counterpart keep
// their present value.
void TDBLookupGridZk::SetOptions(TDBLookupGridZkOptions Value) {
  FLookupOptions = Value;
  TDBGridOptions O = TCustomDBGridZk::Options();
  auto Map = [&O, &Value](TDBLookupGridZkOption From, TDBGridOption To) {
    if (Value.Contains(From)) O << To;
    else O >> To;
  };
  Map(dlgColumnResizeZk, dgColumnResize);
  Map(dlgColLinesZk, dgColLines);
  Map(dlgRowLinesZk, dgRowLines);
  TCustomDBGridZk::SetOptions(O);
  TDBGridZkOptions Z = OptionsZk();
  if (Value.Contains(dlgAutoSortMarkingZk)) Z << dghAutoSortMarking;
  else Z >> dghAutoSortMarking;
  if (Value.Contains(dlgMultiSortMarkingZk)) Z << dghMultiSortMarking;
  else Z >> dghMultiSortMarking;
  SetOptionsZk(Z);
  ApplyRowCount();
}

TRect TDBLookupGridZk::DataRect() {
  // The area runs from the special row, when it is shown, through the last data row, less any
  // footer rows.
  const int FirstRow = FSpecRow->Visible() ? SpecRowGridRow() : TopRow();
  int LastRow = TopRow() + FRowCount - 1;
  if (FooterRowCount() > 0) LastRow -= FooterRowCount();
  const TRect A = CellRect(IndicatorOffset(), FirstRow);
  const TRect B = CellRect(ColCount() - 1, std::max(FirstRow, LastRow));
  return Rect(A.Left, A.Top, std::max(A.Right, B.Right), std::max(A.Bottom, B.Bottom));
}

void TDBLookupGridZk::CreateWnd() {
  TCustomDBGridZk::CreateWnd();
  ApplyRowCount();
}

void TDBLookupGridZk::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomDBGridZk::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Only the data source is handled here.
  if (FLookupDataLink && AComponent == FLookupDataLink->DataSource()) SetDataSource(nullptr);
}

// --- the vertical scroll bar ----------------------------------------------------------------------

void TDBLookupGridZk::UpdateScrollBar() {
  // Memory mode uses the base bar over the whole list. A sequenced list gets a real range: the
  // page is the buffered count, the range ends at RecordCount-1, and the position is the first
  // shown record. Example: RecNo 15 with active record 3 gives position 11. Other lists get a
  // five-step bar: 0 at the start, 4 at the end, 2 between.
  if (InMemoryMode()) return TCustomDBGridZk::UpdateScrollBar();
  if (!HandleAllocated()) return;
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  SI.nMin = 0;
  // An inactive list gets range 0..2 at position 0.
  SI.nMax = 2;
  SI.nPage = 0;
  SI.nPos = 0;
  TDataSet* List = ListDataSet();
  TGridDataLinkZk* L = TCustomDBGridZk::DataLink();
  if (FListActive && List && List->Active()) {
    if (List->IsSequenced()) {
      SI.nPage = static_cast<unsigned>(std::max(0, L->RecordCount()));
      SI.nMax = std::max(0, List->RecordCount() - 1);
      SI.nPos = List->State() == dsBrowse || List->State() == dsEdit
                    ? std::max(0, List->RecNo() - L->ActiveRecord() - 1)
                    : 0;
    } else if (L->RecordCount() != List->RecordCount()) {
      SI.nMax = 4;
      SI.nPos = List->Bof() ? 0 : List->Eof() ? 4 : 2;
    } else {
      // All records are buffered: range 0..0.
      SI.nMax = 0;
    }
  }
  SCROLLINFO Old;
  Old.fMask = SIF_ALL;
  GetScrollInfo(this, SB_VERT, Old);
  // Only changes are passed on, which spares repaints.
  if (Old.nMin != SI.nMin || Old.nMax != SI.nMax || Old.nPage != SI.nPage || Old.nPos != SI.nPos)
    SetScrollInfo(this, SB_VERT, SI, true);
}

// --- keys -----------------------------------------------------------------------------------------

void TDBLookupGridZk::KeyDown(Word& Key, TShiftState Shift) {
  // Navigation keys select only where the key can be changed; otherwise the base grid handles
  // them.
  if (!CanModifyLookup()) {
    TCustomDBGridZk::KeyDown(Key, Shift);
    return;
  }
  const bool HorzBar = TCustomGridZk::ScrollBars() == ssHorizontal ||
                       TCustomGridZk::ScrollBars() == ssBoth;
  int Delta = 0;
  switch (Key) {
    case VK_PRIOR: Delta = -FRowCount; break;
    case VK_NEXT: Delta = FRowCount; break;
    // Home and End are marked by ±INT_MAX and go to List->First/Last.
    case VK_END: Delta = INT_MAX; break;
    case VK_HOME: Delta = -INT_MAX; break;
    case VK_UP: Delta = -1; break;
    case VK_DOWN: Delta = 1; break;
    // Left and right act as up and down only without a horizontal bar.
    case VK_LEFT: if (!HorzBar) Delta = -1; break;
    case VK_RIGHT: if (!HorzBar) Delta = 1; break;
    default: break;
  }
  if (Delta == 0) {
    TCustomDBGridZk::KeyDown(Key, Shift);
    return;
  }
  // Any navigation key ends the type-ahead prefix.
  FSearchText.clear();
  TDataSet* List = ListDataSet();
  const bool Spec = FSpecRow->Visible();
  const bool AtStart = List->Bof() || (List->IsSequenced() && List->RecNo() <= 1);
  // Moving up from the first record, or while on the special row, selects the special row and sets
  // the list back to its start.
  if (Delta < 0 && Spec && (AtStart || FSpecRow->Selected())) {
    SelectSpecRow();
    List->First();
    Key = 0;
    return;
  }
  // Down from the special row goes to the first record, and so does Home.
  if ((Delta > 0 && FSpecRow->Selected()) || Delta == -INT_MAX) {
    List->First();
  } else if (Delta == INT_MAX) {
    List->Last();
  } else {
    // Over a memory table the list stands on the key's record already; otherwise it goes to
    // the key's row first when that is shown.
    const int Row = InMemoryMode() ? CurrentRecordIndex() : FindKeyRowIndex();
    if (Row >= 0) {
      // The list first goes to the key's record, then by Delta; MoveBy returns how far it went.
      List->MoveBy(Row - CurrentRecordIndex());
      const int Moved = List->MoveBy(Delta);
      // An upward move that could not go further reaches the special row.
      if (Delta < 0 && Moved == 0 && Spec && !FSpecRow->Selected()) {
        SelectSpecRow();
        Key = 0;
        return;
      }
    } else {
      // The key's row is not shown: locating the key again puts the list on it, or on its first
      // record.
      KeyValueChanged();
    }
  }
  SelectCurrentRecord();
  Key = 0;
}

void TDBLookupGridZk::KeyPress(Char& Key) {
  // Printable characters, Backspace and Escape always go to type-ahead and are consumed, even when
  // the list field cannot be searched.
  if (Key >= 32 || Key == VK_BACK || Key == VK_ESCAPE) {
    ProcessSearchKey(Key);
    Key = 0;
    return;
  }
  TCustomDBGridZk::KeyPress(Key);
}

// Type-ahead over the list field. Example: with "ab" typed less than 2 s ago, "c" tries a
// case-insensitive prefix match on "abc"; a match selects its record and keeps "abc", no match
// keeps "ab". After a longer pause, the search starts again from the new character.
void TDBLookupGridZk::ProcessSearchKey(Char Key) {
  if (!IsSearchableField(FListField)) return;
  if (Key == VK_BACK || Key == VK_ESCAPE) {
    FSearchText.clear();
    return;
  }
  if (Key < 32 || !CanModifyLookup()) return;
  const Cardinal Now = GetTickCount();
  if (Now - SearchTickCount() > SearchResetMs) FSearchText.clear();
  SearchTickCount() = Now;
  // At the limit, further characters are ignored, but the time stamp has already been updated.
  if (FSearchText.size() >= MaxSearchLength) return;
  const String Candidate = FSearchText + Key;
  TDataSet* List = ListDataSet();
  try {
    if (List->Locate(FListField->FieldName(), Variant(Candidate),
                     {loCaseInsensitive, loPartialKey})) {
      SelectKeyValue(RowKey());
      FSearchText = Candidate;
    }
  } catch (const Exception&) {
    // A list that cannot search by text keeps the typed prefix, as if found.
    FSearchText = Candidate;
  }
}

// --- mouse ----------------------------------------------------------------------------------------

bool TDBLookupGridZk::InDataRows(int Y) const {
  const int Row = MouseCoord(0, Y).Y;
  // The special row counts as a data row for mouse handling.
  return Row >= TopDataOffset() || (Row >= 0 && Row == SpecRowGridRow());
}

// Coordinates below 0 are clamped for MouseCoord. A point above the first data row selects
// nothing, except on the special row. A point below the client area is taken at its last pixel, so
// dragging down picks the bottom row. Example: TopDataOffset 1, a click on row 4 and current index
// 1 give MoveBy(2).
void TDBLookupGridZk::SelectRowAt(int X, int Y) {
  const TGridCoord Cell = MouseCoord(std::max(X, 0), std::max(Y, 0));
  const int Spec = SpecRowGridRow();
  if (Spec >= 0 && Y >= 0 && Cell.Y == Spec) {
    SelectSpecRow();
    return;
  }
  if (Y < CellRect(IndicatorOffset(), TopDataOffset()).Top) return;
  Y = std::min(Y, ClientHeight() - 1);
  const int Row = MouseCoord(std::max(X, 0), Y).Y;
  const int Records = InMemoryMode() ? ListDataSet()->RecordCount()
                                     : TCustomDBGridZk::DataLink()->RecordCount();
  // Rows past the records shown are ignored.
  if (Row < TopDataOffset() || Row - TopDataOffset() >= Records) return;
  ListDataSet()->MoveBy(Row - TopDataOffset() - CurrentRecordIndex());
  SelectCurrentRecord();
}

void TDBLookupGridZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!InDataRows(Y) || !FListActive) {
    TCustomDBGridZk::MouseDown(Button, Shift, X, Y);
    return;
  }
  // OnMouseDown is raised here, because the base handler does not run on this path.
  if (OnMouseDown()) OnMouseDown()(this, Button, Shift, X, Y);
  if (Button != mbLeft) return;
  FSearchText.clear();
  // An embedded grid must hold the focus before it selects; a popup selects without it.
  if (!FPopup) {
    if (CanFocus() && !Focused()) SetFocus();
    if (!Focused()) return;
  }
  if (!CanModifyLookup()) return;
  const int Row = MouseCoord(X, Y).Y;
  const bool OnKeyRow = Row >= TopDataOffset() && FKeyRowVisible &&
                        Row - TopDataOffset() == FindKeyRowIndex();
  // A double click on the key's own row is a DblClick and selects nothing new.
  if (Shift.Contains(ssDouble) && OnKeyRow) {
    DblClick();
    return;
  }
  // Mouse capture keeps moves outside the client area coming, for TrackStep.
  SetMouseCapture(true);
  FLookupTracking = true;
  FMousePos = {X, Y};
  SelectRowAt(X, Y);
}

void TDBLookupGridZk::MouseMove(TShiftState Shift, int X, int Y) {
  if (!FLookupTracking) {
    TCustomDBGridZk::MouseMove(Shift, X, Y);
    return;
  }
  FMousePos = {X, Y};
  SelectRowAt(X, Y);
  TrackStep();
  if (OnMouseMove()) OnMouseMove()(this, Shift, X, Y);
}

void TDBLookupGridZk::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!FLookupTracking) {
    TCustomDBGridZk::MouseUp(Button, Shift, X, Y);
    return;
  }
  FLookupTracking = false;
  KillTimer(this, TrackTimerId);
  SetMouseCapture(false);
  // The row under the release point is the final choice.
  SelectRowAt(X, Y);
  if (OnMouseUp()) OnMouseUp()(this, Button, Shift, X, Y);
}

// While the pointer is above or below the client area the list steps, faster farther away.
void TDBLookupGridZk::TrackStep() {
  if (!HandleAllocated()) return;
  const int Y = FMousePos.Y;
  int Direction = 0, Distance = 0;
  if (Y < 0) {
    Direction = -1;
    Distance = -Y;
  } else if (Y >= ClientHeight()) {
    Direction = 1;
    Distance = Y - ClientHeight() + 1;
  }
  if (Direction == 0) {
    KillTimer(this, TrackTimerId);
    return;
  }
  TDataSet* List = ListDataSet();
  const bool AtStart = List->Bof() || (List->IsSequenced() && List->RecNo() <= 1);
  // Upward from the list's start, the special row is selected.
  if (Direction < 0 && FSpecRow->Visible() && AtStart) {
    SelectSpecRow();
  } else if (List->MoveBy(Direction) != 0) {
    SelectCurrentRecord();
  }
  SetTimer(this, TrackTimerId, unsigned(std::max(0, 200 - 15 * Distance)));
}

// Over a memory table the wheel scrolls the rows as in any data grid; otherwise it pages the list.
bool TDBLookupGridZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (InMemoryMode()) {
    TCustomDBGridZk::DoMouseWheelDown(Shift, MousePos);
    return true;
  }
  if (TDataSet* List = ListDataSet())
    List->MoveBy(FRecordCount - FRecordIndex);
  return true;
}

bool TDBLookupGridZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (InMemoryMode()) {
    TCustomDBGridZk::DoMouseWheelUp(Shift, MousePos);
    return true;
  }
  // Goes to the record just before the window's top.
  if (TDataSet* List = ListDataSet()) List->MoveBy(-(FRecordIndex + 1));
  return true;
}

// --- messages -------------------------------------------------------------------------------------

void TDBLookupGridZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE:
      // The grid gets arrow and character keys instead of dialog navigation.
      Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
      return;
    case WM_SETFOCUS:
      FSearchText.clear();
      TCustomDBGridZk::Dispatch(Message);
      Invalidate();
      return;
    case WM_KILLFOCUS:
      TCustomDBGridZk::Dispatch(Message);
      Invalidate();
      return;
    case WM_TIMER:
      if (Message.WParam == TrackTimerId) {
        if (FLookupTracking) TrackStep();
        else KillTimer(this, TrackTimerId);
        return;
      }
      break;
    case WM_VSCROLL: {
      FSearchText.clear();
      if (InMemoryMode()) break;   // the data grid's bar over the whole list
      TDataSet* List = ListDataSet();
      if (!FListActive || !List) return;
      // Counts from ListLinkDataChanged. Line up and line down go one record beyond the window's
      // edge. Page up, with Count 7 and Index 3, gives MoveBy(-9), six records above the top. Page
      // down gives MoveBy(9).
      const int Count = FRecordCount, Index = FRecordIndex;
      switch (Message.WParam & 0xFFFF) {
        case SB_LINEUP: List->MoveBy(-(Index + 1)); break;
        case SB_LINEDOWN: List->MoveBy(Count - Index); break;
        case SB_PAGEUP: List->MoveBy(1 - Count - Index); break;
        case SB_PAGEDOWN: List->MoveBy(2 * Count - 2 - Index); break;
        case SB_THUMBPOSITION: {
          SCROLLINFO SI;
          SI.fMask = SIF_TRACKPOS;
          GetScrollInfo(this, SB_VERT, SI);
          // A sequenced list compares the thumb with the zero-based number of the first shown
          // record.
          if (List->IsSequenced()) {
            const int First = List->RecNo() - Index - 1;
            if (SI.nTrackPos < First) List->MoveBy(SI.nTrackPos - First);
            else if (SI.nTrackPos > First) List->MoveBy(Count + SI.nTrackPos - First - 1);
          } else {
            // Other lists use the five-step bar from UpdateScrollBar: 0 first, 1 a page up, 3 a
            // page down, 4 last, 2 no move.
            switch (SI.nTrackPos) {
              case 0: List->First(); break;
              case 1: List->MoveBy(1 - Count - Index); break;
              case 3: List->MoveBy(2 * Count - 2 - Index); break;
              case 4: List->Last(); break;
              default: break;
            }
          }
          break;
        }
        case SB_TOP: List->First(); break;
        case SB_BOTTOM: List->Last(); break;
        default: break;
      }
      // Scroll messages in buffered mode end here and never reach the base grid.
      return;
    }
    default: break;
  }
  TCustomDBGridZk::Dispatch(Message);
}

// --- registration ---------------------------------------------------------------------------------

REGISTER_CLASS(TGridColumnSpecCellZk) {
  using S = TGridColumnSpecCellZk;
  // Each property is written only when its Is...Stored method says so.
  Class.Property("Text", &S::Text, &S::SetText).Stored(&S::IsTextStored)
      .Property("Color", &S::Color, &S::SetColor).Stored(&S::IsColorStored)
      .Property("Font", &S::Font, &S::SetFont).Stored(&S::IsFontStored);
}

REGISTER_CLASS(TDBLookupGridColumnZk) {
  Class.Property("SpecCell", &TDBLookupGridColumnZk::SpecCell, &TDBLookupGridColumnZk::SetSpecCell);
}

REGISTER_CLASS(TDBLookupGridColumnDefValuesZk) {}

REGISTER_CLASS(TDBLookupGridZk) {
  using G = TDBLookupGridZk;
  // The registered defaults match what the constructor sets, for example Options {dlgColLinesZk}
  // and no titles.
  Class.Property("AutoFitColWidths", &G::AutoFitColWidths, &G::SetAutoFitColWidths, false)
      .Property("DataField", &G::DataField, &G::SetDataField)
      .Property("DataSource", &G::DataSource, &G::SetDataSource)
      .Property("KeyField", &G::KeyField, &G::SetKeyField)
      .Property("ListField", &G::ListField, &G::SetListField)
      .Property("ListFieldIndex", &G::ListFieldIndex, &G::SetListFieldIndex, 0)
      .Property("ListSource", &G::ListSource, &G::SetListSource)
      .Property("Options", &G::Options, &G::SetOptions, TDBLookupGridZkOptions{dlgColLinesZk})
      .Property("ReadOnly", &G::ReadOnly, &G::SetReadOnly, false)
      .Property("RowCount", &G::RowCount, &G::SetRowCount, 7)
      .Property("ShowTitles", &G::ShowTitles, &G::SetShowTitles, false)
      .Property("SpecRow", &G::SpecRow, &G::SetSpecRow);
}
