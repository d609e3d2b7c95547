// DataSource.cpp - TDataSource (state, enabling, event fan-out) and TDataLink (state, the
// link's buffer window, the dispatch of data events to its virtual methods).
#include "platform/db/DataSource.h"

#include <algorithm>
#include <exception>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"
#include "platform/classes/Unthrowing.h"
#include "platform/db/DataSet.h"
#include "platform/db/LinkReach.h"

// The type-registry record of TDataSource is in DBRegister.cpp.

TDataSource::TDataSource(TComponent* AOwner) : TComponent(AOwner) {}

// What the links do as they lose the dataset (a detail's handler) cannot stop the free.
TDataSource::~TDataSource() {
  Destroying();
  RunUnthrowing(this, [this] { SetDataSet(nullptr); });
  for (TDataLink* Link : FDataLinks.Items())
    RunUnthrowing(this, [Link] { Link->SetDataSource(nullptr); });
}

// A link that fails as it leaves or meets a dataset (a detail whose handler raises) does not
// stop the change half-way: it is made whole, and the first failure raised at its end.
void TDataSource::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  TDetailDataLink::Relink([&] { ChangeDataSet(Value); });
}

void TDataSource::ChangeDataSet(TDataSet* Value) {
  // Each detail of this source comes to read from Value: refused when Value reads, through any
  // chain, from one of them.
  if (Value)
    FDataLinks.ForEach([&](const TDataLink* Link) {
      if (!TLinkOrder::Admit(Link->GetDetailDataSet(), Value)) DatabaseError(DBText::CircularDataLink, this);
    });
  std::exception_ptr Failure;
  if (FDataSet) {
    FDataSet->RemoveFreeNotification(this);
    FDataSet->RemoveDataSource(this);
    Failure = TellDataLinks(deDisconnect, 0);
    // The links leave the old dataset before they meet the new one, even when both are open:
    // they drop its fields and take the new ones as a fresh activation.
    FDataSet = nullptr;
    TellReadersChanged();
    KeepFirstFailure(Failure, [this] { UpdateState(); });
  }
  FDataSet = Value;
  if (FDataSet) {
    FDataSet->FreeNotification(this);
    FDataSet->AddDataSource(this);
    TellReadersChanged();
  }
  KeepFirstFailure(Failure, [this] { UpdateState(); });
  if (Failure) std::rethrow_exception(Failure);
}

// The details of this source now read from another dataset, or from none.
void TDataSource::TellReadersChanged() const {
  FDataLinks.ForEach([](const TDataLink* Link) {
    if (TDataSet* Detail = Link->GetDetailDataSet()) TLinkReach::Changed(Detail);
  });
}

void TDataSource::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  std::exception_ptr Failure = TellDataLinks(deDisabledStateChange, Value ? 1 : 0);
  KeepFirstFailure(Failure, [this] { UpdateState(); });
  if (Failure) std::rethrow_exception(Failure);
}

void TDataSource::Edit() {
  if (FAutoEdit && FState == dsBrowse && FDataSet) FDataSet->Edit();
}

bool TDataSource::IsLinkedTo(TDataSet* DataSet) const {
  return DataSet && DataSet->DependsOn(this);
}

void TDataSource::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDataSet) SetDataSet(nullptr);
}

void TDataSource::AddDataLink(TDataLink* Link) {
  FDataLinks.Add(Link);
  CountWindow(Link->BufferCount(), 1);
  if (FDataSet) FDataSet->UpdateBufferCount();
}

void TDataSource::RemoveDataLink(TDataLink* Link) {
  if (!FDataLinks.Contains(Link)) return;
  FDataLinks.Remove(Link);
  CountWindow(Link->BufferCount(), -1);
  if (FDataSet && !FDataSet->ComponentState().Contains(csDestroying)) FDataSet->UpdateBufferCount();
}

// The dataset counts its sources by their largest window likewise.
void TDataSource::CountWindow(int Size, int Delta) {
  const int Before = LargestWindow();
  if ((FWindows[Size] += Delta) == 0) FWindows.erase(Size);
  if (FDataSet && LargestWindow() != Before) FDataSet->SourceWindowChanged(this, Before, LargestWindow());
}

// The links and the handlers may free this source (or its form): that waits for the notice's end.
void TDataSource::DataEvent(TDataEvent Event, std::intptr_t Info) {
  const TInUse Use(this);
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FEnabled && Event != deDisabledStateChange) return;
  // A link that fails (a detail whose query raises for this master) does not keep the event
  // from the others, nor from OnDataChange: none of them may go on showing the former row.
  // The first failure is raised once all have had it.
  std::exception_ptr Failure = TellDataLinks(Event, Info);
  switch (Event) {
    case deFieldChange:
      if (FOnDataChange) FOnDataChange(this, reinterpret_cast<TField*>(Info));
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (FOnDataChange) FOnDataChange(this, nullptr);
      break;
    case deUpdateRecord:
      if (FOnUpdateData) FOnUpdateData(this);
      break;
    default:
      break;
  }
  if (Failure) std::rethrow_exception(Failure);
}

void TDataSource::NotifyDataLinks(TDataEvent Event, std::intptr_t Info) {
  if (std::exception_ptr Failure = TellDataLinks(Event, Info)) std::rethrow_exception(Failure);
}

std::exception_ptr TDataSource::TellDataLinks(TDataEvent Event, std::intptr_t Info) {
  // Links with a window of several rows (grids) go first, so that single-row controls see
  // the dataset after the grids have followed it. Walk copies: a link may detach itself.
  const TOrderedPtrSnapshot<TDataLink> Links(FDataLinks);
  auto Still = [this](TDataLink* Link) { return FDataLinks.Contains(Link); };
  std::exception_ptr Failure;
  auto Tell = [&](TDataLink* Link) { KeepFirstFailure(Failure, [&] { Link->DataEvent(Event, Info); }); };
  for (TDataLink* Link : Links)
    if (Still(Link) && Link->BufferCount() > 1) Tell(Link);
  for (TDataLink* Link : Links)
    if (Still(Link) && Link->BufferCount() <= 1) Tell(Link);
  return Failure;
}

// A link that fails as the state changes (a detail that cannot follow its master as the master
// opens) keeps none of the notices from the others: the first failure is raised after them all.
void TDataSource::SetState(TDataSetState Value) {
  if (FState == Value) return;
  const TInUse Use(this);
  TDataSetState Prior = FState;
  FState = Value;
  std::exception_ptr Failure = TellDataLinks(deUpdateState, 0);
  if (!ComponentState().Contains(csDestroying)) {
    KeepFirstFailure(Failure, [this] {
      if (FOnStateChange) FOnStateChange(this);
    });
    if (Prior == dsInactive) {
      for (TDataEvent Event : {deLayoutChange, deDataSetChange})
        KeepFirstFailure(Failure, [&] { NotifyDataLinks(Event, 0); });
      KeepFirstFailure(Failure, [this] {
        if (FOnDataChange) FOnDataChange(this, nullptr);
      });
    }
  }
  if (Failure) std::rethrow_exception(Failure);
}

void TDataSource::UpdateState() {
  SetState(FEnabled && FDataSet ? FDataSet->State() : dsInactive);
}

// ===== TDataLink ===============================================================================

TDataLink::TDataLink() = default;

TDataLink::~TDataLink() {
  if (FDataSource) FDataSource->RemoveDataLink(this);
  FDataSource = nullptr;
}

void TDataLink::SetDataSource(TDataSource* Value) {
  if (Value == FDataSource) return;
  TDetailDataLink::Relink([&] { ChangeDataSource(Value); });
}

void TDataLink::ChangeDataSource(TDataSource* Value) {
  if (Value && GetDetailDataSet()) GetDetailDataSet()->CheckCircularLink(Value->DataSet());
  // The link leaves the old source before it meets the new one, even when both are open: it
  // drops the old dataset and takes the new one as a fresh activation (a detail follows its new
  // master, a control takes the new dataset's field). Failing to leave, it still meets the new
  // one; the first failure is raised at the end.
  std::exception_ptr Failure;
  if (FDataSource) {
    FDataSource->RemoveDataLink(this);
    FDataSource = nullptr;
    if (GetDetailDataSet()) TLinkReach::Changed(GetDetailDataSet());
    KeepFirstFailure(Failure, [this] { UpdateState(); });
  }
  FDataSource = Value;
  if (FDataSource) {
    FDataSource->AddDataLink(this);
    if (GetDetailDataSet()) TLinkReach::Changed(GetDetailDataSet());
  }
  KeepFirstFailure(Failure, [this] { UpdateState(); });
  if (Failure) std::rethrow_exception(Failure);
}

TDataSet* TDataLink::DataSet() const { return FDataSource ? FDataSource->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool Value) {
  if (FReadOnly == Value) return;
  FReadOnly = Value;
  UpdateState();
}

void TDataLink::UpdateState() {
  SetActive(FDataSource && FDataSource->State() != dsInactive);
  TDataSetState State = FDataSource ? FDataSource->State() : dsInactive;
  SetEditing((State == dsEdit || State == dsInsert || State == dsSetKey) && !FReadOnly);
}

void TDataLink::SetActive(bool Value) {
  if (FActive == Value) return;
  FActive = Value;
  if (Value) UpdateRange();
  else FFirstRecord = 0;
  ActiveChanged();
}

void TDataLink::SetEditing(bool Value) {
  if (FEditing == Value) return;
  FEditing = Value;
  EditingChanged();
}

void TDataLink::UpdateRange() {
  TDataSet* Set = DataSet();
  if (!Set) return;
  int Min = Set->FActiveRecord - FBufferCount + 1;
  if (Min < 0) Min = 0;
  int Max = Set->FBufferCount - FBufferCount;
  if (Max < 0) Max = 0;
  if (Max > Set->FActiveRecord) Max = Set->FActiveRecord;
  if (FFirstRecord < Min) FFirstRecord = Min;
  if (FFirstRecord > Max) FFirstRecord = Max;
}

int TDataLink::ActiveRecord() const {
  TDataSet* Set = DataSet();
  if (!Set || !FActive) return 0;
  return Set->FActiveRecord - FFirstRecord;
}

void TDataLink::SetActiveRecord(int Value) {
  TDataSet* Set = DataSet();
  if (Set && FActive) Set->FActiveRecord = Value + FFirstRecord;
}

void TDataLink::SetBufferCount(int Value) {
  if (FBufferCount == Value || Value < 1) return;
  if (FDataSource) {
    FDataSource->CountWindow(FBufferCount, -1);
    FDataSource->CountWindow(Value, 1);
  }
  FBufferCount = Value;
  if (TDataSet* Set = DataSet()) {
    Set->UpdateBufferCount();
    if (FActive) UpdateRange();
  }
}

int TDataLink::RecordCount() const {
  TDataSet* Set = DataSet();
  if (!Set || !FActive) return 0;
  int Result = Set->FRecordCount - FFirstRecord;
  if (Result > FBufferCount) Result = FBufferCount;
  return Result < 0 ? 0 : Result;
}

bool TDataLink::Edit() {
  if (!FReadOnly && FDataSource) FDataSource->Edit();
  return FEditing;
}

void TDataLink::UpdateRecord() {
  FUpdating = true;
  try {
    UpdateData();
  } catch (...) {
    FUpdating = false;
    throw;
  }
  FUpdating = false;
}

int TDataLink::MoveBy(int Distance) {
  TDataSet* Set = DataSet();
  return Set ? Set->MoveBy(Distance) : 0;
}

// A detail that follows its master stays while it does: what a handler frees that holds it (its
// form, the detail itself) waits for the event's end, or this link would go on freed.
void TDataLink::DataEvent(TDataEvent Event, std::intptr_t Info) {
  const TInUse Use(GetDetailDataSet());
  if (Event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!FActive) return;
  switch (Event) {
    case deFieldChange:
    case deRecordChange:
      if (!FUpdating) RecordChanged(reinterpret_cast<TField*>(Info));
      break;
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange: {
      int Expected = FFirstRecord + (Event == deDataSetScroll ? static_cast<int>(Info) : 0);
      FFirstRecord = Expected;
      UpdateRange();
      if (Event == deDataSetChange) DataSetChanged();
      else if (Event == deDataSetScroll) DataSetScrolled(FFirstRecord - Expected);
      else LayoutChanged();
      break;
    }
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deFocusControl: {
      TField* Field = reinterpret_cast<TField*>(Info);
      FocusControl(Field);
      break;
    }
    default:
      break;
  }
}
