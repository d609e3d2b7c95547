// MemTableZkStore.cpp - the memory table with its form: the stored-data child written and
// read with the table, the definitions stored on request, the structure copied from another
// dataset, and the published properties.
#include "gridlib/memtable/MemTableZk.h"

#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk_p.h"
#include "gridlib/memtable/RefObjectField.h"
#include "platform/classes/Filer.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/IndexDefs.h"
#include "platform/db/Params.h"

// The own container goes with the form when it has a structure and the table does not take
// its records from a driver or from another table.
void TCustomMemTableZk::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  TDataSet::GetChildren(Proc, Root);
  if (!FDataDriver && !FExternalMemData && FInternMemTableData->DataStruct()->Count() > 0)
    Proc(FInternMemTableData.get());
}

// A stored container is read into the table's own. When reading fails the container is left
// empty (no structure, no records), so the table cannot open on half of its data.
void TCustomMemTableZk::ReadState(TReader* Reader) {
  const TCreateComponentEvent Old = Reader->OnCreateComponent();
  Reader->SetOnCreateComponent([this, Old](TReader* R, TClass Class, TComponent*& Component) {
    if (R->Parent() == this && Class->InheritsFrom(TMemTableDataZk::ClassInfo())) {
      Component = FInternMemTableData.get();
      return;
    }
    if (Old) Old(R, Class, Component);
  });
  try {
    TDataSet::ReadState(Reader);
  } catch (...) {
    Reader->SetOnCreateComponent(Old);
    FInternMemTableData->DestroyTable();
    throw;
  }
  Reader->SetOnCreateComponent(Old);
}

void TCustomMemTableZk::Loaded() {
  TDataSet::Loaded();
  if (FTreeList->FLoadingActive) {
    FTreeList->FLoadingActive = false;
    SetTreeViewActive(true);
  }
}

// Definitions edited from outside are kept with the form; those the table fills itself
// (from its structure, while the form is read) are not a reason to.
void TCustomMemTableZk::DefChanged(TObject*) {
  if (FInternalDefUpdate > 0 || ComponentState().Contains(csLoading)) return;
  FStoreDefs = true;
}

// The index definitions are the ones the memory indexes are made from, so they already
// describe the open table: they are kept (not cleared) and only marked up to date.
void TCustomMemTableZk::UpdateIndexDefs() {
  if (!Active() || IndexDefs()->Updated()) return;
  ++FInternalDefUpdate;
  try {
    FieldDefs()->Update();
  } catch (...) {
    --FInternalDefUpdate;
    throw;
  }
  --FInternalDefUpdate;
  IndexDefs()->SetUpdated(true);
}

void TCustomMemTableZk::SetFieldDefs(TFieldDefs* Value) {
  if (Value) FieldDefs()->Assign(*Value);
}

void TCustomMemTableZk::SetIndexDefs(TIndexDefs* Value) {
  if (Value) IndexDefs()->Assign(*Value);
}

TAutoIncrementZk* TCustomMemTableZk::AutoIncrement() const { return ViewData()->AutoIncrement(); }

void TCustomMemTableZk::SetAutoIncrement(TAutoIncrementZk* Value) { ViewData()->AutoIncrement()->Assign(Value); }

void TCustomMemTableZk::CopyStructure(TDataSet* Source) {
  CheckInactive();
  for (int I = FieldCount() - 1; I >= 0; --I) delete Fields()->Fields(I);
  if (Source) {
    Source->FieldDefs()->Update();
    FieldDefs()->Assign(*Source->FieldDefs());
  }
  for (int I = FieldDefs()->Count() - 1; I >= 0; --I)
    if (!MTDataFieldClassForType(FieldDefs()->Items(I)->DataType())) delete FieldDefs()->Items(I);
  CreateFields();
}

REGISTER_CLASS(TCustomMemTableZk) {}

REGISTER_CLASS(TMemTableZk) {
  Class.Property("Active", &TMemTableZk::Active, &TMemTableZk::SetActive, false)
      .Property("AggregatesActive", &TMemTableZk::AggregatesActive, &TMemTableZk::SetAggregatesActive, false)
      .Property("AutoCalcFields", &TMemTableZk::AutoCalcFields, &TMemTableZk::SetAutoCalcFields, true)
      .Property("AutoIncrement", &TMemTableZk::AutoIncrement, &TMemTableZk::SetAutoIncrement)
      .Property("CachedUpdates", &TMemTableZk::CachedUpdates, &TMemTableZk::SetCachedUpdates, false)
      .Property("DetailFields", &TMemTableZk::DetailFields, &TMemTableZk::SetDetailFields)
      .Property("ExternalMemData", &TMemTableZk::ExternalMemData, &TMemTableZk::SetExternalMemData)
      .Property("FieldDefs", &TMemTableZk::FieldDefs, &TMemTableZk::SetFieldDefs).Stored(&TMemTableZk::IsDefsStored)
      .Property("IndexDefs", &TMemTableZk::IndexDefsValue, &TMemTableZk::SetIndexDefs).Stored(&TMemTableZk::IsDefsStored)
      .Property("FetchAllOnOpen", &TMemTableZk::FetchAllOnOpen, &TMemTableZk::SetFetchAllOnOpen, false)
      .Property("Filter", &TMemTableZk::Filter, &TMemTableZk::SetFilter)
      .Property("Filtered", &TMemTableZk::Filtered, &TMemTableZk::SetFilteredValue, false)
      .Property("MasterDetailSide", &TMemTableZk::MasterDetailSide, &TMemTableZk::SetMasterDetailSide,
                mdsOnSelfZk)
      .Property("MasterFields", &TMemTableZk::MasterFields, &TMemTableZk::SetMasterFields)
      .Property("MasterSource", &TMemTableZk::MasterSource, &TMemTableZk::SetMasterSource)
      .Property("Params", &TMemTableZk::Params, &TMemTableZk::SetParams)
      .Property("DataDriver", &TMemTableZk::DataDriver, &TMemTableZk::SetDataDriver)
      .Property("ReadOnly", &TMemTableZk::ReadOnly, &TMemTableZk::SetReadOnly, false)
      .Property("SortOrder", &TMemTableZk::SortOrder, &TMemTableZk::SetSortOrder)
      .Property("StoreDefs", &TMemTableZk::StoreDefs, &TMemTableZk::SetStoreDefs, false)
      .Property("TreeList", &TMemTableZk::TreeList, &TMemTableZk::SetTreeList)
      .Property("OnGetFieldValue", &TMemTableZk::OnGetFieldValue, &TMemTableZk::SetOnGetFieldValue)
      .Property("OnSetFieldValue", &TMemTableZk::OnSetFieldValue, &TMemTableZk::SetOnSetFieldValue);
#define VORENTA_DATASET_EVENT(Name) Class.Property(#Name, &TMemTableZk::Name, &TMemTableZk::Set##Name);
  VORENTA_DATASET_EVENT(BeforeOpen) VORENTA_DATASET_EVENT(AfterOpen)
  VORENTA_DATASET_EVENT(BeforeClose) VORENTA_DATASET_EVENT(AfterClose)
  VORENTA_DATASET_EVENT(BeforeInsert) VORENTA_DATASET_EVENT(AfterInsert)
  VORENTA_DATASET_EVENT(BeforeEdit) VORENTA_DATASET_EVENT(AfterEdit)
  VORENTA_DATASET_EVENT(BeforePost) VORENTA_DATASET_EVENT(AfterPost)
  VORENTA_DATASET_EVENT(BeforeCancel) VORENTA_DATASET_EVENT(AfterCancel)
  VORENTA_DATASET_EVENT(BeforeDelete) VORENTA_DATASET_EVENT(AfterDelete)
  VORENTA_DATASET_EVENT(BeforeScroll) VORENTA_DATASET_EVENT(AfterScroll)
  VORENTA_DATASET_EVENT(BeforeRefresh) VORENTA_DATASET_EVENT(AfterRefresh)
  VORENTA_DATASET_EVENT(OnCalcFields) VORENTA_DATASET_EVENT(OnDeleteError)
  VORENTA_DATASET_EVENT(OnEditError) VORENTA_DATASET_EVENT(OnNewRecord)
  VORENTA_DATASET_EVENT(OnPostError)
#undef VORENTA_DATASET_EVENT
  Class.Property("OnFilterRecord", &TMemTableZk::OnFilterRecord, &TMemTableZk::SetOnFilterRecordValue);
}

// With the classes of the stored-data child it writes: a program calling this alone reads its
// tables back.
void RegisterMemTableClasses() {
  RegisterMemTableDataClasses();
  RegisterClasses({TMemTableZk::ClassInfo(), TRefObjectField::ClassInfo(), TMemTableTreeListZk::ClassInfo()});
}
