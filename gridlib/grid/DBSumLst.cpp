// DBSumLst.cpp - the footer aggregates: items, their collection and the producer that takes
// over a dataset's events.
#include "gridlib/grid/DBSumLst.h"

#include <cfenv>
#include <cmath>

#include "gridlib/toolkit/QuobeVCL.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

REGISTER_CLASS(TDBSum) {
  Class.Property("FieldName", &TDBSum::FieldName, &TDBSum::SetFieldName)
      .Property("GroupOperation", &TDBSum::GroupOperation, &TDBSum::SetGroupOperation, goSum);
}
REGISTER_CLASS(TDBSumCollection) {}
REGISTER_CLASS(TDBSumListProducer) {}
REGISTER_CLASS(TDBGridZkSumList) {
  Class.Property("Active", &TDBGridZkSumList::Active, &TDBGridZkSumList::SetActive, false)
      .Property("ExternalRecalc", &TDBGridZkSumList::ExternalRecalc,
                &TDBGridZkSumList::SetExternalRecalc, false)
      .Property("OnAfterRecalcAll", &TDBGridZkSumList::OnAfterRecalcAll,
                &TDBGridZkSumList::SetOnAfterRecalcAll)
      .Property("OnRecalcAll", &TDBGridZkSumList::OnRecalcAll, &TDBGridZkSumList::SetOnRecalcAll)
      .Property("SumListChanged", &TDBGridZkSumList::SumListChanged,
                &TDBGridZkSumList::SetSumListChanged)
      .Property("VirtualRecords", &TDBGridZkSumList::VirtualRecords,
                &TDBGridZkSumList::SetVirtualRecords, false);
}

void RegisterDBSumLstClasses() {
  RegisterClasses({TDBSum::ClassInfo(), TDBSumCollection::ClassInfo(),
                   TDBGridZkSumList::ClassInfo()});
}

// --- items ----------------------------------------------------------------------------------------

TDBSum::TDBSum(TCollection* ACollection) : TCollectionItem(ACollection) {}

// The two setters run first and each reports a change only when its value differs; the running
// contribution and the result are then copied directly, so the copy also carries over the source's
// current totals.
void TDBSum::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TDBSum*>(Source)) {
    SetGroupOperation(S->FGroupOperation);
    SetFieldName(S->FFieldName);
    Value = S->Value;
    SumValue = S->SumValue;
    return;
  }
  TCollectionItem::Assign(Source);
}

// An unchanged name returns early, so assigning the same name triggers no recalculation through
// the collection.
void TDBSum::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  Changed(false);
}

void TDBSum::SetGroupOperation(TGroupOperation Value) {
  if (Value == FGroupOperation) return;
  FGroupOperation = Value;
  Changed(false);
}

TDBSumCollection::TDBSumCollection(TDBSumListProducer* AOwner)
    : TCollection(TDBSum::ClassInfo()), FOwner(AOwner) {}

TPersistent* TDBSumCollection::GetOwner() const { return FOwner; }

// Any item change, whichever item it is, leads the owning producer to a full recalculation; a
// collection without an owner ignores changes.
void TDBSumCollection::Update(TCollectionItem*) {
  if (FOwner) FOwner->SumItemsChanged();
}

// A linear scan in collection order, so with duplicate entries the lowest index wins; nullptr when
// nothing matches.
TDBSum* TDBSumCollection::GetSumByOpAndFName(TGroupOperation AGroupOperation,
                                             const String& AFieldName) const {
  for (int I = 0; I < Count(); ++I) {
    TDBSum* S = Items(I);
    if (S->GroupOperation() == AGroupOperation && AnsiSameText(S->FieldName(), AFieldName))
      return S;
  }
  return nullptr;
}

// --- producer -------------------------------------------------------------------------------------

namespace {
// One counted record in raw Currency units, so three non-null records leave a count's SumValue at
// raw 3 × Scale, which reads as 3.
constexpr Int64 CountStep = Currency::Scale;

// Chains a saved dataset handler around the producer's own work.
TDataSetNotifyEvent Chain(TDBSumListProducer* P, void (TDBSumListProducer::*Own)(TDataSet*)) {
  // The lambda holds the raw producer pointer, so these handlers must be written back before the
  // producer goes away; the destructor does that through RestoreDataSetEvents.
  return [P, Own](TDataSet* D) { (P->*Own)(D); };
}
}  // namespace

TDataSet* TSLBookmarkListZk::GetDataSet() const {
  return FSumListProducer ? FSumListProducer->DataSet() : nullptr;
}

// FActive starts true, but nothing is hooked until a dataset is set and the owner no longer
// blocks.
TDBSumListProducer::TDBSumListProducer(TComponent* AOwner)
    : FOwner(AOwner), FSumCollection(std::make_unique<TDBSumCollection>(this)),
      FVirtualRecList(std::make_unique<TSLBookmarkListZk>(this)) {
  FActive = true;
}

TDBSumListProducer::~TDBSumListProducer() {
  // The collection must not call back into a half-destroyed producer.
  FActive = false;
  RestoreDataSetEvents();
}

// The addend is scaled to raw units and added in long double, then rounded once with nearbyintl
// under the current floating-point rounding mode. With Scale 10,000, a sum of 1.0000 (raw 10000)
// plus 2.25 gives raw 32500, which reads as 3.25.
Currency TDBSumListProducer::AddValue(Currency Sum, long double Value) {
  const long double Raw = static_cast<long double>(Sum.Raw()) + Value * Currency::Scale;
  return Currency::FromRaw(static_cast<Int64>(std::nearbyintl(Raw)));
}

// Order matters: SetDataSet hooks and recalculates only if the copied Active state allows it, and
// assigning the collection triggers another recalculation through SumItemsChanged.
void TDBSumListProducer::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TDBSumListProducer*>(Source)) {
    SetActive(S->FActive);
    SetDataSet(S->FDataSet);
    SetExternalRecalc(S->FExternalRecalc);
    FSumCollection->Assign(S->FSumCollection.get());
    FSumListChanged = S->FSumListChanged;
    SetVirtualRecords(S->FVirtualRecords);
    FOnAfterRecalcAll = S->FOnAfterRecalcAll;
    FOnRecalcAll = S->FOnRecalcAll;
    return;
  }
  TPersistent::Assign(Source);
}

// A producer without an owner is never blocked. Loading always blocks; designing blocks only when
// design-time work is off.
bool TDBSumListProducer::OwnerBlocks() const {
  if (!FOwner) return false;
  const TComponentState S = FOwner->ComponentState();
  return S.Contains(csLoading) || (S.Contains(csDesigning) && !FDesignTimeWork);
}

void TDBSumListProducer::SetActive(bool Value) {
  if (Value == FActive) return;
  if (Value)
    Activate(true);
  else
    Deactivate(true);
}

// FActive is set even when the owner blocks, so OwnerLoaded can hook the dataset later.
void TDBSumListProducer::Activate(bool ARecalcAll) {
  FActive = true;
  if (OwnerBlocks()) return;
  SetDataSetEvents();
  if (ARecalcAll) RecalcAll();
}

// While the owner blocks, the handlers stay installed and only the flag changes.
void TDBSumListProducer::Deactivate(bool AClearSumValues) {
  FActive = false;
  if (OwnerBlocks()) return;
  RestoreDataSetEvents();
  if (AClearSumValues) ClearSumValues();
}

void TDBSumListProducer::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // The handlers must be restored on the old dataset before the pointer changes, or they would
  // stay on it pointing at this producer.
  if (FActive && !OwnerBlocks()) {
    RestoreDataSetEvents();
    FDataSet = Value;
    SetDataSetEvents();
    RecalcAll();
  } else {
    FDataSet = Value;
  }
}

void TDBSumListProducer::SetExternalRecalc(bool Value) {
  if (Value == FExternalRecalc) return;
  FExternalRecalc = Value;
  // The recalculation clears the totals and raises OnRecalcAll; with ExternalRecalc on, it stops
  // there and leaves the totals to that handler.
  RecalcAll();
}

void TDBSumListProducer::SetVirtualRecords(bool Value) {
  if (Value == FVirtualRecords) return;
  FVirtualRecords = Value;
  // Turning the option off needs no recalculation: UsesVirtualRecords then reports false, so the
  // list is ignored.
  if (Value) RecalcAll();
}

void TDBSumListProducer::OwnerLoaded() {
  if (FDataSet && FActive) Activate(true);
}

void TDBSumListProducer::SumItemsChanged() {
  // Item changes during loading or destruction are ignored; OwnerLoaded recalculates once loading
  // ends.
  if (FOwner && FOwner->ComponentState().Contains(csLoading)) return;
  if (FOwner && FOwner->ComponentState().Contains(csDestroying)) return;
  RecalcAll();
}

void TDBSumListProducer::NotifySumListChanged() {
  if (FSumListChanged) FSumListChanged(this);
}

void TDBSumListProducer::SetDataSetEvents() {
  // The guard stops a second call from saving the producer's own handlers as the "old" ones, which
  // would make each handler call itself.
  if (!FDataSet || FEventsOverloaded) return;
  // The master is found through the dataset's MasterSource property, if its class has one; its
  // scrolling means the detail rows change.
  FMasterDataset = DataSetFromSourceProperty(
      FDataSet, FDataSet->ClassType()->FindProperty(u"MasterSource"));
  OldAfterEdit = FDataSet->AfterEdit();
  OldAfterInsert = FDataSet->AfterInsert();
  OldAfterOpen = FDataSet->AfterOpen();
  OldAfterPost = FDataSet->AfterPost();
  OldAfterScroll = FDataSet->AfterScroll();
  OldBeforeDelete = FDataSet->BeforeDelete();
  OldAfterClose = FDataSet->AfterClose();
  OldAfterCancel = FDataSet->AfterCancel();
  FDataSet->SetAfterEdit(Chain(this, &TDBSumListProducer::HandleAfterEdit));
  FDataSet->SetAfterInsert(Chain(this, &TDBSumListProducer::HandleAfterInsert));
  FDataSet->SetAfterOpen(Chain(this, &TDBSumListProducer::HandleAfterOpen));
  FDataSet->SetAfterPost(Chain(this, &TDBSumListProducer::HandleAfterPost));
  FDataSet->SetAfterScroll(Chain(this, &TDBSumListProducer::HandleAfterScroll));
  FDataSet->SetBeforeDelete(Chain(this, &TDBSumListProducer::HandleBeforeDelete));
  FDataSet->SetAfterClose(Chain(this, &TDBSumListProducer::HandleAfterClose));
  FDataSet->SetAfterCancel(Chain(this, &TDBSumListProducer::HandleAfterCancel));
  if (FMasterDataset) {
    OldMasterAfterScroll = FMasterDataset->AfterScroll();
    FMasterDataset->SetAfterScroll(Chain(this, &TDBSumListProducer::HandleMasterAfterScroll));
  }
  FEventsOverloaded = true;
}

void TDBSumListProducer::RestoreDataSetEvents() {
  // Without a dataset or installed handlers there is nothing to write back, but the flag and the
  // virtual list are reset either way.
  if (FDataSet && FEventsOverloaded) {
    FDataSet->SetAfterEdit(std::move(OldAfterEdit));
    FDataSet->SetAfterInsert(std::move(OldAfterInsert));
    FDataSet->SetAfterOpen(std::move(OldAfterOpen));
    FDataSet->SetAfterPost(std::move(OldAfterPost));
    FDataSet->SetAfterScroll(std::move(OldAfterScroll));
    FDataSet->SetBeforeDelete(std::move(OldBeforeDelete));
    FDataSet->SetAfterClose(std::move(OldAfterClose));
    FDataSet->SetAfterCancel(std::move(OldAfterCancel));
    if (FMasterDataset) FMasterDataset->SetAfterScroll(std::move(OldMasterAfterScroll));
    // The moved-from saved handlers are set to null so a later hook starts from an empty state.
    OldAfterEdit = OldAfterInsert = OldAfterOpen = OldAfterPost = OldAfterScroll = nullptr;
    OldBeforeDelete = OldAfterClose = OldAfterCancel = OldMasterAfterScroll = nullptr;
    FMasterDataset = nullptr;
  }
  FEventsOverloaded = false;
  if (FVirtualRecList) FVirtualRecList->Clear();
}

// An unknown name raises the dataset's field-not-found error: a total that silently stays 0
// would pass for a real one.
TField* TDBSumListProducer::ItemField(const TDBSum* Item) const {
  // An empty name yields nullptr, which a count item treats as "every record counts".
  if (Item->FieldName().empty() || !FDataSet) return nullptr;
  return FDataSet->FieldByName(Item->FieldName());
}

// Average = accumulated sum ÷ non-null records, rounded once in raw units: raw 100000 (10) over 3
// records gives 33333, which reads as 3.3333; no records gives 0.
void TDBSumListProducer::RecomputeAverage(TDBSum* S) {
  S->SumValue = S->FNotNullRecordCount == 0
                    ? Currency()
                    : Currency::FromRaw(static_cast<Int64>(std::nearbyintl(
                          static_cast<long double>(S->FSumValueAsSum.Raw()) /
                          S->FNotNullRecordCount)));
}

void TDBSumListProducer::HandleAfterOpen(TDataSet* DataSet) {
  if (FActive) RecalcAll();
  if (OldAfterOpen) OldAfterOpen(DataSet);
}

// Records the current record's contribution before editing starts; HandleAfterPost subtracts it
// again.
void TDBSumListProducer::HandleAfterEdit(TDataSet* DataSet) {
  if (FActive) {
    for (int I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      TField* F = ItemField(S);
      if (!S->TakesPart()) continue;
      if (S->GroupOperation() == goCount) {
        // A count contributes one step when its field is absent or non-null, otherwise 0.
        S->Value = Currency::FromRaw(!F || !F->IsNull() ? CountStep : 0);
      } else {
        S->Value = F->IsNull() ? Currency() : AddValue(Currency(), F->AsFloat());
        // VarValue keeps the pre-edit field value so an average can tell whether posting turns
        // null into non-null or back.
        S->VarValue = F->Value();
      }
    }
  }
  if (OldAfterEdit) OldAfterEdit(DataSet);
}

void TDBSumListProducer::HandleAfterInsert(TDataSet* DataSet) {
  if (FActive) {
    for (int I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      // A new record contributes nothing yet, and a null VarValue makes a non-null post count as a
      // new non-null record for an average.
      S->Value = Currency();
      if (S->GroupOperation() != goCount) S->VarValue = Null();
    }
    FInsertedBookmark = nullptr;
    if (UsesVirtualRecords()) {
      TBookmark B = FDataSet->Bookmark();
      // Without a bookmark yet, FTryedInsert defers the list entry to HandleAfterPost, which
      // places it in dataset order; otherwise the bookmark is appended at the end at once.
      if (B.empty()) {
        FTryedInsert = true;
      } else {
        FInsertedBookmark = std::make_shared<const TBookmark>(std::move(B));
        FVirtualRecList->AppendItem(FInsertedBookmark);
      }
    }
  }
  if (OldAfterInsert) OldAfterInsert(DataSet);
}

void TDBSumListProducer::HandleAfterPost(TDataSet* DataSet) {
  if (FActive) {
    for (int I = 0; I < FSumCollection->Count(); ++I) {
      TDBSum* S = FSumCollection->Items(I);
      TField* F = ItemField(S);
      if (!S->TakesPart()) continue;
      // The update adds the difference between the new value and the contribution recorded at edit
      // or insert: SumValue 100 with Old 30 and a posted 45 becomes 115.
      const Currency Old = S->Value;
      switch (S->GroupOperation()) {
        case goSum:
          S->SumValue = F->IsNull() ? S->SumValue - Old
                                    : AddValue(S->SumValue - Old, F->AsFloat());
          break;
        case goAvg:
          if (F->IsNull()) {
            // The non-null count changes only on a null/non-null transition between VarValue and
            // the posted field.
            if (!S->VarValue.IsNull() && !S->VarValue.IsEmpty()) --S->FNotNullRecordCount;
            S->FSumValueAsSum = S->FSumValueAsSum - Old;
          } else {
            if (S->VarValue.IsNull() || S->VarValue.IsEmpty()) ++S->FNotNullRecordCount;
            S->FSumValueAsSum = AddValue(S->FSumValueAsSum - Old, F->AsFloat());
          }
          RecomputeAverage(S);
          break;
        case goCount:
          S->SumValue = S->SumValue - Old +
                        Currency::FromRaw(!F || !F->IsNull() ? CountStep : 0);
          break;
      }
      // The posted record's contribution is the base of the next post without an edit.
      S->Value = S->GroupOperation() == goCount ? Currency::FromRaw(!F || !F->IsNull() ? CountStep : 0)
                 : F->IsNull()                  ? Currency()
                                                : AddValue(Currency(), F->AsFloat());
      if (S->GroupOperation() != goCount) S->VarValue = F->Value();
    }
    FInsertedBookmark = nullptr;
    // Only an insert that had no bookmark at AfterInsert is placed here.
    if (UsesVirtualRecords() && FTryedInsert) PlaceVirtualRecord(FDataSet->Bookmark());
    FTryedInsert = false;
    NotifySumListChanged();
  }
  if (OldAfterPost) OldAfterPost(DataSet);
}

void TDBSumListProducer::HandleBeforeDelete(TDataSet* DataSet) {
  // Unlike most handlers, the saved handler runs first, so if it throws, the totals are left
  // unchanged.
  if (OldBeforeDelete) OldBeforeDelete(DataSet);
  if (!FActive) return;
  for (int I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    TField* F = ItemField(S);
    if (!S->TakesPart()) continue;
    // The deleted record's value is subtracted; a null or absent field subtracts 0.
    const long double V = F && !F->IsNull() ? F->AsFloat() : 0.0L;
    switch (S->GroupOperation()) {
      case goSum: S->SumValue = AddValue(S->SumValue, -V); break;
      case goAvg:
        S->FSumValueAsSum = AddValue(S->FSumValueAsSum, -V);
        if (!F->IsNull()) --S->FNotNullRecordCount;
        RecomputeAverage(S);
        break;
      case goCount:
        if (!F || !F->IsNull()) S->SumValue = S->SumValue - Currency::FromRaw(CountStep);
        break;
    }
  }
  // The deleted record's bookmark is removed from the virtual list, so later virtual numbers shift
  // down by one.
  if (UsesVirtualRecords())
    if (const int Index = IndexOfVirtualRecord(FDataSet->Bookmark()); Index >= 0)
      FVirtualRecList->DeleteItem(Index);
  NotifySumListChanged();
}

// A cancelled insert whose bookmark was listed at once leaves no number behind.
void TDBSumListProducer::HandleAfterCancel(TDataSet* DataSet) {
  if (OldAfterCancel) OldAfterCancel(DataSet);
  // Cleared so the next post does not place a bookmark for the abandoned insert.
  FTryedInsert = false;
  if (FInsertedBookmark) {
    const int Last = FVirtualRecList->Count() - 1;
    // The entry is removed only if it is still the last one and the same shared object.
    if (Last >= 0 && FVirtualRecList->Items(Last) == FInsertedBookmark) FVirtualRecList->DeleteItem(Last);
    FInsertedBookmark = nullptr;
  }
}

void TDBSumListProducer::HandleAfterClose(TDataSet* DataSet) {
  if (FActive) {
    ClearSumValues();
    NotifySumListChanged();
    Changing = false;
  }
  // The list and the inserted bookmark are dropped even when inactive, since bookmarks of a closed
  // dataset cannot be used again.
  FVirtualRecList->Clear();
  FInsertedBookmark = nullptr;
  if (OldAfterClose) OldAfterClose(DataSet);
}

void TDBSumListProducer::HandleAfterScroll(TDataSet* DataSet) {
  if (OldAfterScroll) OldAfterScroll(DataSet);
  // Changing is true while RecalcAll walks the records, so the scroll events caused by First and
  // Next do not start a nested recalculation.
  if (!FActive || Changing || !FDataSet) return;
  // Only a change in the filter switch or in the active filter text since the last recalculation
  // triggers a new scan; ordinary scrolling does not.
  if (FDataSet->Filtered() != Filtered || (FDataSet->Filtered() && FDataSet->Filter() != Filter))
    RecalcAll();
}

void TDBSumListProducer::HandleMasterAfterScroll(TDataSet* DataSet) {
  if (OldMasterAfterScroll) OldMasterAfterScroll(DataSet);
  // A master scroll changes the detail rows, so the totals are rebuilt from scratch.
  if (FActive && !Changing) RecalcAll();
}

void TDBSumListProducer::ClearSumValues() {
  for (int I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    // Only the results and working state are reset; VarValue is left as it is.
    S->SumValue = S->Value = S->FSumValueAsSum = Currency();
    S->FNotNullRecordCount = 0;
  }
  NotifySumListChanged();
}

void TDBSumListProducer::RecalcAll() {
  // No recalculation unless the handlers are installed, the dataset is open and nothing blocks.
  if (OwnerBlocks() || !FActive || !FDataSet || !FDataSet->Active() || !FEventsOverloaded) return;
  // Whatever happens below, the remembered filter, the scan flag and the notice are brought up
  // to date last.
  struct TFinish {
    TDBSumListProducer* P;
    ~TFinish() {
      P->Filter = P->FDataSet->Filter();
      P->Filtered = P->FDataSet->Filtered();
      P->Changing = false;
      P->NotifySumListChanged();
    }
  } Finish{this};
  ClearSumValues();
  // Resets the cached position so lookups in the rebuilt list start from index 0.
  FOldRecNo = -1;
  if (FOnRecalcAll) FOnRecalcAll(this);
  if (FExternalRecalc) return;
  std::vector<std::pair<TDBSum*, TField*>> Parts;
  for (int I = 0; I < FSumCollection->Count(); ++I) {
    TDBSum* S = FSumCollection->Items(I);
    TField* F = ItemField(S);
    if (S->TakesPart()) Parts.emplace_back(S, F);
  }
  const bool Virtual = UsesVirtualRecords();
  // The scan is skipped when there are no items to compute and no virtual list to build.
  if (!Parts.empty() || Virtual) {
    const TBookmark Saved = FDataSet->Bookmark();
    FDataSet->DisableControls();
    FVirtualRecList->Clear();
    FInsertedBookmark = nullptr;
    // Set after Clear and before First so scroll handlers see that a scan is running.
    Changing = true;
    try {
      FDataSet->First();
      while (!FDataSet->Eof()) {
        for (auto& [S, F] : Parts) {
          const bool NotNull = !F || !F->IsNull();
          switch (S->GroupOperation()) {
            case goSum:
              if (NotNull) S->SumValue = AddValue(S->SumValue, F->AsFloat());
              break;
            case goAvg:
              if (NotNull) {
                ++S->FNotNullRecordCount;
                S->FSumValueAsSum = AddValue(S->FSumValueAsSum, F->AsFloat());
              }
              break;
            case goCount:
              if (NotNull) S->SumValue = S->SumValue + Currency::FromRaw(CountStep);
              break;
          }
        }
        // Entries are appended in traversal order, which makes index + 1 each record's virtual
        // number.
        if (Virtual) FVirtualRecList->AppendItem(std::make_shared<const TBookmark>(FDataSet->Bookmark()));
        FDataSet->Next();
      }
      // The saved position is restored if that record still exists, otherwise the dataset goes
      // back to the first record.
      if (!Saved.empty() && FDataSet->BookmarkValid(Saved)) FDataSet->GotoBookmark(Saved);
      else FDataSet->First();
      // Averages are divided only once, after all records are accumulated.
      for (auto& [S, F] : Parts)
        if (S->GroupOperation() == goAvg) RecomputeAverage(S);
    } catch (...) {
      FDataSet->EnableControls();
      throw;
    }
    FDataSet->EnableControls();
  }
  if (FOnAfterRecalcAll) FOnAfterRecalcAll(this);
}

bool TDBSumListProducer::UsesVirtualRecords() const {
  // Virtual numbers apply only to datasets that cannot number their own records.
  return FVirtualRecords && FDataSet && !FDataSet->IsSequenced();
}

int TDBSumListProducer::IndexOfVirtualRecord(const TBookmark& Bookmark) const {
  const int Count = FVirtualRecList->Count();
  // A stale cache is clamped to 0 before the check for an empty list, so the next search starts in
  // range.
  if (FOldRecNo < 0 || FOldRecNo >= Count) FOldRecNo = 0;
  if (Count == 0 || Bookmark.empty()) return -1;
  auto Compare = [&](int Index) { return FVirtualRecList->CompareItems(*FVirtualRecList->Items(Index), Bookmark); };
  const int First = Compare(FOldRecNo);
  if (First == 0) return FOldRecNo;
  // The sign of the first comparison sets the direction: if the entry at cached index 5 compares
  // greater, the search walks 4, 3, … toward 0. This assumes the list is in dataset order.
  const int Step = First > 0 ? -1 : 1;
  for (int I = FOldRecNo + Step; I >= 0 && I < Count; I += Step) {
    // Each probed index is remembered, so the next lookup of a neighbouring record is short.
    FOldRecNo = I;
    if (Compare(I) == 0) return I;
  }
  return -1;
}

void TDBSumListProducer::PlaceVirtualRecord(const TBookmark& Bookmark) {
  if (Bookmark.empty()) return;
  auto Item = std::make_shared<const TBookmark>(Bookmark);
  const int Count = FVirtualRecList->Count();
  if (Count == 0) return FVirtualRecList->InsertItem(0, Item);
  int I = FOldRecNo < 0 || FOldRecNo >= Count ? 0 : FOldRecNo;
  auto Compare = [&](int Index) { return FVirtualRecList->CompareItems(*FVirtualRecList->Items(Index), Bookmark); };
  const int At = Compare(I);
  // Walks back from the cached index past larger entries and inserts after the first entry that is
  // not larger; stepping past index 0 inserts at the front.
  if (At > 0) {
    while (I >= 0 && Compare(I) > 0) --I;
    FVirtualRecList->InsertItem(I + 1, Item);
  } else if (At < 0) {
    while (I < Count && Compare(I) < 0) ++I;
    FVirtualRecList->InsertItem(I, Item);
  } else {
    FVirtualRecList->InsertItem(I, Item);
  }
}

int TDBSumListProducer::RecNo() const {
  // A bookmark not in the list gives 0, because -1 + 1 = 0.
  if (UsesVirtualRecords() && FActive) return IndexOfVirtualRecord(FDataSet->Bookmark()) + 1;
  return FDataSet ? FDataSet->RecNo() : -1;
}
void TDBSumListProducer::SetRecNo(int Value) {
  if (UsesVirtualRecords() && FActive) {
    // Numbers outside 1..Count are ignored without moving the dataset.
    if (Value >= 1 && Value <= FVirtualRecList->Count())
      FDataSet->GotoBookmark(*FVirtualRecList->Items(Value - 1));
    return;
  }
  if (FDataSet) FDataSet->SetRecNo(Value);
}
bool TDBSumListProducer::IsSequenced() const {
  if (!FDataSet) return false;
  if (FDataSet->IsSequenced()) return true;
  if (!FVirtualRecords || !FActive) return false;
  // An empty dataset, with Bof and Eof both true, also counts as sequenced while virtual records
  // are on.
  return FVirtualRecList->Count() > 0 || (FDataSet->Bof() && FDataSet->Eof());
}
int TDBSumListProducer::RecordCount() const {
  if (UsesVirtualRecords() && FActive) return FVirtualRecList->Count();
  return FDataSet ? FDataSet->RecordCount() : 0;
}

TDBGridZkSumList::TDBGridZkSumList(TComponent* AOwner) : TDBSumListProducer(AOwner) {
  // Set before Deactivate, so a designed owner does not block; the producer starts inactive,
  // without its values cleared.
  FDesignTimeWork = true;
  Deactivate(false);
}
