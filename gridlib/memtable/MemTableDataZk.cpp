// MemTableDataZk.cpp - the data container, its shadow, the auto-increment counter and the
// observers of record events.
#include "gridlib/memtable/MemTableDataZk.h"

#include <algorithm>

#include "gridlib/memtable/MTIndexZk.h"

// --- TRecordsListNotificatorZk ---------------------------------------------------------------------

TRecordsListNotificatorZk::TRecordsListNotificatorZk(TComponent* AOwner) : TComponent(AOwner) {}

// Leaving the data object here unregisters this observer from its host and drops the free
// notification, so the container or view does not call into a freed observer.
TRecordsListNotificatorZk::~TRecordsListNotificatorZk() { SetDataObject(nullptr); }

namespace {
// Views are reached through INotificatorHostZk, so registration works for containers and views
// alike; an object implementing neither gets only the free notification.
INotificatorHostZk* HostOf(TComponent* Object) { return dynamic_cast<INotificatorHostZk*>(Object); }
}  // namespace

void TRecordsListNotificatorZk::SetDataObject(TComponent* Value) {
  if (Value == FDataObject) return;
  // Setting the same object returns early with no events. Otherwise the list-changing event goes
  // out before the old host forgets this observer and list-changed after the new one knows it,
  // even when either object is null.
  DataEvent(nullptr, -1, rlnListChangingZk);
  if (FDataObject) {
    if (INotificatorHostZk* Host = HostOf(FDataObject)) Host->UnregisterNotificator(this);
    FDataObject->RemoveFreeNotification(this);
  }
  FDataObject = Value;
  // Kept once here so a view's handling of record changes never casts; nullptr for a view or any
  // other non-container.
  FDataContainer = dynamic_cast<TMemTableDataZk*>(Value);
  if (FDataObject) {
    if (INotificatorHostZk* Host = HostOf(FDataObject)) Host->RegisterNotificator(this);
    FDataObject->FreeNotification(this);
  }
  DataEvent(nullptr, -1, rlnListChangedZk);
}

void TRecordsListNotificatorZk::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // A freed data object resets to nullptr through SetDataObject, which itself sends the
  // changing/changed pair.
  if (Operation == opRemove && AComponent == FDataObject) SetDataObject(nullptr);
}

void TRecordsListNotificatorZk::AfterDataEvent(TMemoryRecordZk* MemRec, int Index,
                                               TRecordsListNotification Action) {
  if (FOnAfterDataEvent) FOnAfterDataEvent(MemRec, Index, Action);
}

void TRecordsListNotificatorZk::DataEvent(TMemoryRecordZk* MemRec, int Index,
                                          TRecordsListNotification Action) {
  // OnDataEvent sees every action first; only added, changed, deleted and list-changed reach a
  // typed hook, while the "-ing" notices and the marking pair reach OnDataEvent alone.
  if (FOnDataEvent) FOnDataEvent(MemRec, Index, Action);
  switch (Action) {
    case rlnRecAddedZk: RecordAdded(MemRec, Index); break;
    case rlnRecChangedZk: RecordChanged(MemRec, Index); break;
    case rlnRecDeletedZk: RecordDeleted(MemRec, Index); break;
    case rlnListChangedZk: ListChanged(MemRec, Index); break;
    default: break;
  }
}

void TRecordsListNotificatorZk::RecordMoved(TMemoryRecordZk* Item, int OldIndex, int NewIndex) {
  if (FOnRecordMoved) FOnRecordMoved(Item, OldIndex, NewIndex);
}

// --- TAutoIncrementZk --------------------------------------------------------------------------------

void TAutoIncrementZk::SetInitValue(int Value) {
  // Example: init -1 and cur -1, then SetInitValue(1) moves cur to 1; had Promote already moved
  // cur to -2, cur stays -2 and only the initial value changes.
  if (FCurValue == FInitValue) FCurValue = Value;
  FInitValue = Value;
}

// Gives the value before stepping: with step -1 and cur -1, successive calls give -1, -2, -3.
int TAutoIncrementZk::Promote() {
  const int Result = FCurValue;
  FCurValue += FStep;
  return Result;
}

void TAutoIncrementZk::Assign(TPersistent* Source) {
  // Step is copied before the initial value, and the source's current value is not copied;
  // SetInitValue's rule decides this counter's current value.
  if (auto* Other = dynamic_cast<TAutoIncrementZk*>(Source)) {
    FStep = Other->FStep;
    SetInitValue(Other->FInitValue);
    return;
  }
  TPersistent::Assign(Source);
}

// --- TMemTableDataZk -----------------------------------------------------------------------------------

TMemTableDataZk::TMemTableDataZk(TComponent* AOwner)
    : TComponent(AOwner), FDataStruct(new TMTDataStructZk(this)),
      FRecordsList(new TRecordsListZk(this)), FAutoIncrement(std::make_unique<TAutoIncrementZk>()) {}

TMemTableDataZk::~TMemTableDataZk() {
  // Walked from a copy because each SetDataObject(nullptr) calls UnregisterNotificator, which
  // erases from FNotificators.
  std::vector<TRecordsListNotificatorZk*> Observers = FNotificators;
  for (TRecordsListNotificatorZk* N : Observers) N->SetDataObject(nullptr);
  delete FRecordsList;
  FRecordsList = nullptr;
  delete FDataStruct;
  FDataStruct = nullptr;
}

void TMemTableDataZk::RegisterNotificator(TRecordsListNotificatorZk* Notificator) {
  // Registering twice keeps one entry, so an observer is told once per event.
  if (std::find(FNotificators.begin(), FNotificators.end(), Notificator) == FNotificators.end())
    FNotificators.push_back(Notificator);
}

void TMemTableDataZk::UnregisterNotificator(TRecordsListNotificatorZk* Notificator) {
  FNotificators.erase(std::remove(FNotificators.begin(), FNotificators.end(), Notificator),
                      FNotificators.end());
}

void TMemTableDataZk::ApplyUpdates(TMemTableDataZk* AMemTableData) {
  // Uses ForEachNotificator rather than TellEachNotificator: a handler that raises keeps the
  // remaining handlers from running.
  ForEachNotificator(FNotificators, [AMemTableData](TRecordsListNotificatorZk* N) {
    if (N->OnApplyUpdates()) N->OnApplyUpdates()(AMemTableData);
  });
}

// True as soon as any observer has an apply-updates handler, the same test ApplyUpdates makes;
// false with no observers.
bool TMemTableDataZk::WantsAppliedChanges() const {
  return std::any_of(FNotificators.begin(), FNotificators.end(),
                     [](TRecordsListNotificatorZk* N) { return static_cast<bool>(N->OnApplyUpdates()); });
}

void TMemTableDataZk::Notify(TMemoryRecordZk* MemRec, int Index, TRecordsListNotification Action) {
  // Every observer gets the event even when one raises; the first failure is rethrown afterwards.
  TellEachNotificator(FNotificators,
                      [&](TRecordsListNotificatorZk* N) { N->DataEvent(MemRec, Index, Action); });
}

void TMemTableDataZk::RecordMoved(TMemoryRecordZk* Item, int OldIndex, int NewIndex) {
  TellEachNotificator(FNotificators,
                      [&](TRecordsListNotificatorZk* N) { N->RecordMoved(Item, OldIndex, NewIndex); });
}

int TMemTableDataZk::FetchRecords(int Count) {
  int Result = 0;
  // The observers' counts are summed: two returning 3 and 5 give 8; with no observers the result
  // is 0.
  ForEachNotificator(FNotificators, [&](TRecordsListNotificatorZk* N) { Result += N->FetchRecords(Count); });
  return Result;
}

void TMemTableDataZk::SetAutoIncValue(TMemoryRecordZk* Rec) {
  bool HaveValue = false;
  int Value = 0;
  TMTDataStructZk* Struct = DataStruct();
  for (int I = 0; I < Struct->Count(); ++I) {
    TMTDataFieldZk* F = Struct->DataFields(I);
    if (F->DataType() != ftAutoInc && !F->AutoIncrement()) continue;
    // One counter value per record, shared by all its auto-increment fields: two such fields with
    // cur 5 and step 1 both get 5, and the counter moves to 6. A structure with none leaves the
    // counter untouched.
    if (!HaveValue) {
      Value = FAutoIncrement->Promote();
      HaveValue = true;
    }
    Rec->SetDataValue(I, dvvValueZk, Value);
  }
}

void TMemTableDataZk::StructChanged() {
  // Rebuilt from scratch; only fields typed ftAutoInc count here, whereas SetAutoIncValue also
  // takes fields whose AutoIncrement flag is set.
  FIncFieldIndexes.clear();
  if (!FDataStruct) return;
  for (int I = 0; I < FDataStruct->Count(); ++I)
    if (FDataStruct->DataFields(I)->DataType() == ftAutoInc) FIncFieldIndexes.push_back(I);
  if (FRecordsList) FRecordsList->Indexes()->StructChanged();
}

TMTDataStructZk* TMemTableDataZk::BeginRestruct() {
  // A second BeginRestruct raises; CancelRestruct or CommitRestruct must end the mode first.
  if (FRestructMode) throw Exception(u"MemTableData already in RestructMode.");
  // Made on the first restructure: most tables never restructure.
  if (!FNewDataStruct) FNewDataStruct = std::make_unique<TMTDataStructZk>(nullptr);
  // The copy starts as the current structure, and edits to it leave FDataStruct as it is.
  FNewDataStruct->Assign(FDataStruct);
  FRestructMode = true;
  return FNewDataStruct.get();
}

void TMemTableDataZk::CancelRestruct() {
  FRestructMode = false;
  // Empties the edited copy but keeps the object for the next BeginRestruct.
  if (FNewDataStruct) FNewDataStruct->Clear();
}

void TMemTableDataZk::DestroyTable() {
  FRecordsList->Indexes()->ClearIndexes();
  FRecordsList->Clear();
  FDataStruct->Clear();
}

void TMemTableDataZk::GetChildren(const TGetChildProc& Proc, TComponent*) {
  // The structure is handed out before the records list, so children are visited in that order.
  Proc(FDataStruct);
  Proc(FRecordsList);
}

// --- TMemTableDataShadowZk --------------------------------------------------------------------------

TMemTableDataShadowZk::TMemTableDataShadowZk(TMemTableDataZk* AMasterTable)
    : TMemTableDataZk(nullptr), FMasterTable(AMasterTable) {}
