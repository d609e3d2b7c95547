// DBGridZkDropDownBox.cpp - the settings of a lookup drop-down (TColumnDropDownBoxZk and the
// lookup combo box's TLookupComboboxDropDownBoxZk): kept here, or in the owner's drop-down grid.
#include "gridlib/grid/DBGridZk.h"

#include "gridlib/toolkit/LookupExtraRowZk.h"
#include "platform/classes/TypeRegistry.h"

// Holds the owner pointer without owning it, and creates its own special row with this object as
// that row's owner.
TColumnDropDownBoxZk::TColumnDropDownBoxZk(TPersistent* Owner)
    : FOwner(Owner), FSpecRow(std::make_unique<TSpecRowZk>(this)) {}

TColumnDropDownBoxZk::~TColumnDropDownBoxZk() = default;

// Columns, ColumnDefValues, Options and SortLocal all go through the owner's drop-down grid. With
// no owner interface or no grid, the getters answer null, an empty set or false, and the setters
// do nothing.
TCustomDBGridZk* TColumnDropDownBoxZk::OwnerGrid() const {
  IDropDownBoxOwnerZk* Intf = OwnerIntf();
  return Intf ? Intf->GetDropDownGrid() : nullptr;
}

TDBGridColumnsZk* TColumnDropDownBoxZk::Columns() const {
  TCustomDBGridZk* Grid = OwnerGrid();
  return Grid ? Grid->Columns() : nullptr;
}

// Copies Value into the grid's own collection rather than keeping the pointer. Without a grid the
// value is dropped.
void TColumnDropDownBoxZk::SetColumns(TDBGridColumnsZk* Value) {
  if (TDBGridColumnsZk* Own = Columns()) Own->Assign(Value);
}

// Columns are streamed only while the grid's collection reports csCustomized. Columns in any other
// state are left out.
bool TColumnDropDownBoxZk::IsColumnsStored() const {
  TDBGridColumnsZk* Own = Columns();
  return Own && Own->State() == csCustomized;
}

TColumnDefValuesZk* TColumnDropDownBoxZk::ColumnDefValues() const {
  TCustomDBGridZk* Grid = OwnerGrid();
  return Grid ? Grid->ColumnDefValues() : nullptr;
}

void TColumnDropDownBoxZk::SetColumnDefValues(TColumnDefValuesZk* Value) {
  if (TColumnDefValuesZk* Own = ColumnDefValues()) Own->Assign(Value);
}

// Returns early on the same source, so the owner is asked for its free notification only once per
// change.
void TColumnDropDownBoxZk::SetListSource(TDataSource* Value) {
  if (Value == FListSource) return;
  FListSource = Value;
  if (IDropDownBoxOwnerZk* Intf = OwnerIntf()) Intf->DropDownBoxFreeNotification(Value);
}

TDBLookupGridZkOptions TColumnDropDownBoxZk::Options() const {
  IDropDownBoxOwnerZk* Intf = OwnerIntf();
  return Intf ? Intf->GetDropDownGridOptions() : TDBLookupGridZkOptions{};
}

void TColumnDropDownBoxZk::SetOptions(TDBLookupGridZkOptions Value) {
  if (IDropDownBoxOwnerZk* Intf = OwnerIntf()) Intf->SetDropDownGridOptions(Value);
}

bool TColumnDropDownBoxZk::SortLocal() const {
  TCustomDBGridZk* Grid = OwnerGrid();
  return Grid && Grid->SortLocal();
}

void TColumnDropDownBoxZk::SetSortLocal(bool Value) {
  if (TCustomDBGridZk* Grid = OwnerGrid()) Grid->SetSortLocal(Value);
}

// Copies Value into the row this object owns. The caller keeps Value.
void TColumnDropDownBoxZk::SetSpecRow(TSpecRowZk* Value) { FSpecRow->Assign(Value); }

// The special row and SortLocal stay this object's own.
void TColumnDropDownBoxZk::Assign(TPersistent* Source) {
  // A source of another kind goes to the base Assign. Own columns are cleared when the source's
  // columns are not stored, so none linger from before.
  auto* Other = dynamic_cast<TColumnDropDownBoxZk*>(Source);
  if (!Other) {
    TPersistent::Assign(Source);
    return;
  }
  if (Other->ColumnDefValues()) SetColumnDefValues(Other->ColumnDefValues());
  if (TDBGridColumnsZk* Own = Columns()) {
    if (Other->IsColumnsStored()) Own->Assign(Other->Columns());
    else Own->Clear();
  }
  // Options are taken only when the source has an owner interface. Without one it answers an empty
  // set, which would wipe this object's options.
  if (Other->OwnerIntf()) SetOptions(Other->Options());
  AssignOwnSettings(Other);
}

// Plain fields are copied directly. The list source goes through SetListSource so the owner is
// notified.
void TColumnDropDownBoxZk::AssignOwnSettings(const TColumnDropDownBoxZk* Other) {
  FAlign = Other->FAlign;
  FAutoDrop = Other->FAutoDrop;
  FAutoFitColWidths = Other->FAutoFitColWidths;
  FRows = Other->FRows;
  FWidth = Other->FWidth;
  FSizable = Other->FSizable;
  FShowTitles = Other->FShowTitles;
  FUseMultiTitle = Other->FUseMultiTitle;
  SetListSource(Other->FListSource);
}

TLookupComboboxDropDownBoxZk::TLookupComboboxDropDownBoxZk(TPersistent* Owner)
    : TColumnDropDownBoxZk(Owner) {
  // Seven matches the Rows default registered for this class below.
  SetRows(7);
}

REGISTER_CLASS(TColumnDropDownBoxZk) {
  using B = TColumnDropDownBoxZk;
  // The last argument of each Property is the property's default. Columns are streamed only while
  // IsColumnsStored holds.
  Class.Property("AutoFitColWidths", &B::AutoFitColWidths, &B::SetAutoFitColWidths, true)
      .Property("ColumnDefValues", &B::ColumnDefValues, &B::SetColumnDefValues)
      .Property("Columns", &B::Columns, &B::SetColumns).Stored(&B::IsColumnsStored)
      .Property("ListSource", &B::ListSource, &B::SetListSource)
      .Property("Options", &B::Options, &B::SetOptions, TDBLookupGridZkOptions{dlgColLinesZk})
      .Property("SortLocal", &B::SortLocal, &B::SetSortLocal, false)
      .Property("UseMultiTitle", &B::UseMultiTitle, &B::SetUseMultiTitle, false);
}

REGISTER_CLASS(TLookupComboboxDropDownBoxZk) {
  using B = TLookupComboboxDropDownBoxZk;
  // This class registers the settings its base class leaves out.
  Class.Property("Align", &B::Align, &B::SetAlign, daLeft)
      .Property("AutoDrop", &B::AutoDrop, &B::SetAutoDrop, false)
      .Property("Rows", &B::Rows, &B::SetRows, 7)
      .Property("ShowTitles", &B::ShowTitles, &B::SetShowTitles, false)
      .Property("Sizable", &B::Sizable, &B::SetSizable, false)
      .Property("SpecRow", &B::SpecRow, &B::SetSpecRow)
      .Property("Width", &B::Width, &B::SetWidth, 0);
}
