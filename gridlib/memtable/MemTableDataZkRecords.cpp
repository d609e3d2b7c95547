// MemTableDataZkRecords.cpp - records, the records list with its edit cycle and change log.
#include "gridlib/memtable/MemTableDataZk.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <unordered_map>
#include <utility>

#include "gridlib/memtable/MTIndexZk.h"
#include "gridlib/memtable/RecordArenaZk.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {
// Raised by Post and Cancel when the record is in browse state. It is marked noreturn, so in
// Cancel the browse case cannot fall through into the insert case.
[[noreturn]] void NotInEditMode() { throw EDatabaseError(u"Dataset not in edit or insert mode"); }

const char16_t kOldNotAccessible[] = u"TMemoryRecordZk.GetDataValues: Old values is not accessible.";
const char16_t kEditNotAccessible[] =
    u"TMemoryRecordZk.GetDataValues: Edit values is not accessible.";

// A semicolon marks a list of fields. "A;B" takes the list path; "A" is looked up as one field
// name.
bool HasListSeparator(const String& Names) { return Names.find(u';') != String::npos; }
}  // namespace

// --- TMemoryRecordZk -------------------------------------------------------------------------------

void TMemoryRecordZk::operator delete(TMemoryRecordZk* P, std::destroying_delete_t) {
  // The size class is read before the destructor runs because it lives in the object. With a
  // destroying delete the global operator delete is never called: the block goes back to the
  // arena's class it came from.
  const std::uint8_t SizeClass = P->FSizeClass;
  P->~TMemoryRecordZk();
  TRecordArenaZk::Free(P, SizeClass);
}

// The record's current values as a TPackedValuesZk for the length of one use: made over the
// block where the record keeps it, and the block's place kept again afterwards (a change may
// have moved it to the heap). Reading through it leaves the record as it was. A write through
// it counts as one that may box a value unless the user says it boxes none (a read, or a user
// noting boxes itself).
class TMemoryRecordZk::TCurrentValues {
public:
  // kMayBox makes the destructor mark the record as possibly holding boxed values. kBoxesNone
  // leaves that flag to the caller, who either only reads or sets the flag per value.
  enum TBoxing { kMayBox, kBoxesNone };
  // Adopts the record's block in place, without a copy. The const_cast lets a read through a const
  // record still hand the block back in the destructor.
  explicit TCurrentValues(const TMemoryRecordZk* Rec, TBoxing Boxing = kMayBox)
      : FRec(const_cast<TMemoryRecordZk*>(Rec)), FValues(TRecDataValues::kAdopt, Rec->MarkedValues()),
        FBoxing(Boxing) {}
  // The block is handed back first, since writes may have moved it to the heap and KeepValues must
  // record where it now is.
  ~TCurrentValues() {
    FRec->KeepValues(FValues.ReleaseBlock());
    if (FBoxing == kMayBox) FRec->FMayHoldBoxes = true;
  }
  TCurrentValues(const TCurrentValues&) = delete;
  TCurrentValues& operator=(const TCurrentValues&) = delete;
  TRecDataValues& operator*() { return FValues; }
  TRecDataValues* operator->() { return &FValues; }

private:
  TMemoryRecordZk* FRec;
  TRecDataValues FValues;
  TBoxing FBoxing;
};

// The room holds at least a pointer: the address of values that moved to the heap.
TMemoryRecordZk::TMemoryRecordZk(TRecordsListZk* AList, std::size_t RoomBytes, std::uint8_t SizeClass)
    : FRecordsList(AList), FSizeClass(SizeClass) {
  // Builds an empty value set with one slot per field of the structure inside the room after the
  // record, then gives the block to the record.
  KeepValues(TRecDataValues(AList->RecValCount(), RoomStart(), RoomBytes).ReleaseBlock());
}

// Copies the given values into the room; the record holds boxes only if the source does.
TMemoryRecordZk::TMemoryRecordZk(TRecordsListZk* AList, const TRecDataValues& Values, std::size_t RoomBytes,
                                 std::uint8_t SizeClass)
    : FRecordsList(AList), FSizeClass(SizeClass) {
  KeepValues(TRecDataValues(Values, RoomStart(), RoomBytes).ReleaseBlock());
  FMayHoldBoxes = Values.HoldsBoxes();
}

TMemoryRecordZk::TMemoryRecordZk(TRecordsListZk* AList, TPackedValuesAppenderZk& Values, std::size_t RoomBytes,
                                 std::uint8_t SizeClass)
    : FRecordsList(AList), FSizeClass(SizeClass) {
  FMayHoldBoxes = Values.HasBoxes();  // before the values are taken over
  KeepValues(TRecDataValues(Values, RoomStart(), RoomBytes).ReleaseBlock());
}

// The values' boxes are not looked for: the record counts as holding some (FitRecord, which
// knows better, says so).
TMemoryRecordZk::TMemoryRecordZk(TRecordsListZk* AList, TRecDataValues&& Values, std::size_t RoomBytes,
                                 std::uint8_t SizeClass)
    : FRecordsList(AList), FSizeClass(SizeClass) {
  KeepValues(TRecDataValues(std::move(Values), RoomStart(), RoomBytes).ReleaseBlock());
  FMayHoldBoxes = true;
}

// The side parts of all records, by record. Records of different tables may be used from
// different threads, hence the lock; a record's side part is looked up only while it has one.
struct TMemoryRecordZk::TSideMap {
  std::mutex Lock;
  std::unordered_map<const TMemoryRecordZk*, std::unique_ptr<TSide>> Parts;
};

TMemoryRecordZk::TSideMap& TMemoryRecordZk::SideMap() {
  static TSideMap* Map = new TSideMap;  // never destroyed: records may go after static destruction
  return *Map;
}

// When set, a record known to hold no boxed values skips adopting its values in the destructor and
// only frees a heap block, if it has one.
bool TMemoryRecordZk::NotesBoxes = true;

// The side part goes first. Then the record either takes the cheap path (no boxes: values in the
// room need nothing, a heap block is freed bare) or adopts its block into a local TRecDataValues,
// whose destructor releases every value.
TMemoryRecordZk::~TMemoryRecordZk() {
  if (FHasSide) DropSide();
  if (NotesBoxes && !FMayHoldBoxes) {
    if (FValuesOnHeap) TRecDataValues::FreeUnboxed(MarkedValues());
    return;
  }
  const TRecDataValues Values(TRecDataValues::kAdopt, MarkedValues());  // freed on leaving
}

// The part is destroyed after the lock is let go, so the lock is not held while its values go.
void TMemoryRecordZk::DropSide() {
  // Called only when FHasSide is set, so the map holds an entry for this record.
  TSideMap& Map = SideMap();
  std::unique_ptr<TSide> Part;
  {
    std::lock_guard<std::mutex> Guard(Map.Lock);
    auto It = Map.Parts.find(this);
    Part = std::move(It->second);
    Map.Parts.erase(It);
  }
  FHasSide = false;
}

// A record with no list, such as one unlinked by the list's destructor, reports -1.
int TMemoryRecordZk::Index() const { return FRecordsList ? FRecordsList->IndexOf(this) : -1; }

TMTDataStructZk* TMemoryRecordZk::DataStruct() const { return FRecordsList->DataStruct(); }

// The lock covers only the map lookup; the returned part is used without it.
TMemoryRecordZk::TSide* TMemoryRecordZk::SidePart() const {
  TSideMap& Map = SideMap();
  std::lock_guard<std::mutex> Guard(Map.Lock);
  return Map.Parts.find(this)->second.get();
}

// Builds the part outside the lock, inserts it under the lock, and sets FHasSide only afterwards.
// SidePart is therefore called only once the entry exists.
TMemoryRecordZk::TSide& TMemoryRecordZk::Side() {
  if (FHasSide) return *SidePart();
  TSideMap& Map = SideMap();
  auto Part = std::make_unique<TSide>();
  TSide* Result = Part.get();
  {
    std::lock_guard<std::mutex> Guard(Map.Lock);
    Map.Parts.emplace(this, std::move(Part));
  }
  FHasSide = true;
  return *Result;
}

// Drops the side part once all four members are empty: no old data, no edit values, no error and
// an update index below zero. A browse-state record with no cached change thus keeps no entry in
// the map.
void TMemoryRecordZk::TrimSide() {
  if (!FHasSide) return;
  const TSide* S = SidePart();
  if (S->OldData || S->EditValues || S->UpdateError || S->UpdateIndex >= 0) return;
  DropSide();
}

// Each setter avoids creating a side part just to hold an empty value, and trims afterwards.
// SetUpdateIndex(-1) on a record without a part returns at once; SetUpdateIndex(3) creates one; a
// later SetUpdateIndex(-1) with nothing else set removes it again.
void TMemoryRecordZk::SetUpdateError(std::unique_ptr<TUpdateErrorZk> Value) {
  if (!Value && !FHasSide) return;
  Side().UpdateError = std::move(Value);
  TrimSide();
}

void TMemoryRecordZk::SetUpdateIndex(int Value) {
  if (Value < 0 && !FHasSide) return;
  Side().UpdateIndex = Value;
  TrimSide();
}

void TMemoryRecordZk::SetOldData(std::unique_ptr<TRecDataValues> Value) {
  if (!Value && !FHasSide) return;
  Side().OldData = std::move(Value);
  TrimSide();
}

void TMemoryRecordZk::SetEditValues(std::unique_ptr<TRecDataValues> Value) {
  if (!Value && !FHasSide) return;
  Side().EditValues = std::move(Value);
  TrimSide();
}

// Moves the saved old values into the current ones. The TCurrentValues marks the record as
// possibly holding boxes. Clearing OldData may then drop the side part.
void TMemoryRecordZk::RestoreOldData() {
  if (FHasSide && SidePart()->OldData) *TCurrentValues(this) = std::move(*SidePart()->OldData);
  SetOldData(nullptr);
}

// Only a browse-state record enters edit; a second Edit while editing keeps the first snapshot.
// The current values are copied into EditValues, which Cancel moves back. The copy only reads,
// hence kBoxesNone.
void TMemoryRecordZk::Edit() {
  if (FEditState != resBrowseZk) return;
  FEditState = resEditZk;
  FEditChanged = false;
  SetEditValues(std::make_unique<TRecDataValues>(*TCurrentValues(this, TCurrentValues::kBoxesNone)));
}

// An insert-state record is attached by AddRecord, which also sets browse state. Otherwise the
// change is announced first. In cached mode the record is marked modified and logged once, since
// an UpdateIndex below zero means it has no log slot. Without cached updates the change is handed
// on at once.
void TMemoryRecordZk::Post() {
  if (FEditState == resBrowseZk) NotInEditMode();
  if (FEditState == resInsertZk) {
    FRecordsList->AddRecord(this);
    return;
  }
  const int Index = this->Index();
  FRecordsList->Notify(this, Index, rlnRecChangingZk);
  if (FRecordsList->CachedUpdates()) {
    if (FUpdateStatus == usUnmodified) FUpdateStatus = usModified;
    if (UpdateIndex() < 0) FRecordsList->AppendToLog(this);
    // Only the first post since the last merge saves old data, because later posts find OldData
    // already set. A record inserted in cached mode stays usInserted and gets none.
    if (FUpdateStatus == usModified && !OldData() && HasEditValues())
      SetOldData(std::make_unique<TRecDataValues>(*SidePart()->EditValues));
  } else {
    FRecordsList->ApplyRecordChange(this, usModified);
  }
  SetEditValues(nullptr);
  FEditState = resBrowseZk;
  // NotifyStored is used because the record is already stored at this point: a raising observer
  // can be sent to the sink instead of undoing nothing.
  FRecordsList->NotifyStored(this, Index, rlnRecChangedZk);
}

// An insert-state record was never attached, so it deletes itself and its memory returns to the
// arena. The caller's pointer is then dangling. An edited record gets back the values Edit saved.
void TMemoryRecordZk::Cancel() {
  switch (FEditState) {
    case resBrowseZk:
      NotInEditMode();
    case resInsertZk:
      delete this;
      return;
    case resEditZk:
      *TCurrentValues(this) = std::move(*SidePart()->EditValues);
      SetEditValues(nullptr);
      FEditState = resBrowseZk;
      return;
  }
}

// Commits one cached change. A deleted record leaves the active list for FDeletedList, where
// MergeChangeLog frees it later. The log slot is nulled rather than erased, so other records'
// UpdateIndex values stay valid.
void TMemoryRecordZk::MergeChanges() {
  if (FUpdateStatus == usUnmodified) return;
  if (FUpdateStatus == usDeleted) FRecordsList->PersistRemoveRecord(Index());
  SetOldData(nullptr);
  FUpdateStatus = usUnmodified;
  if (UpdateIndex() >= 0) FRecordsList->DropFromLog(this);
  SetUpdateError(nullptr);
}

// A modified record gets its old values back. A deleted record is unmarked and returns to modified
// if it still holds old data. Inserted records are undone by the list's RevertRecord; here they
// only lose their error.
void TMemoryRecordZk::RevertRecord() {
  const int Index = this->Index();
  if (FUpdateStatus == usModified) {
    FRecordsList->Notify(this, Index, rlnRecChangingZk);
    RestoreOldData();
    FUpdateStatus = usUnmodified;
    FRecordsList->Notify(this, Index, rlnRecChangedZk);
  } else if (FUpdateStatus == usDeleted) {
    FRecordsList->Notify(this, Index, rlnRecChangingZk);
    FUpdateStatus = usUnmodified;
    // A deleted record kept its old values when it had been edited before (see DeleteRecord).
    if (OldData()) FUpdateStatus = usModified;
    FRecordsList->Notify(this, Index, rlnRecChangedZk);
  }
  SetUpdateError(nullptr);
}

// Rec's values become the new base. For a modified record they go into OldData and the user's edit
// stays current. Otherwise they replace the current values. Refreshing from itself is skipped,
// since reading and writing the same block through two TCurrentValues would clash.
void TMemoryRecordZk::RefreshRecord(const TMemoryRecordZk* Rec) {
  if (FUpdateStatus == usModified)
    SetOldData(std::make_unique<TRecDataValues>(*TCurrentValues(Rec, TCurrentValues::kBoxesNone)));
  else if (Rec != this)
    *TCurrentValues(this) = *TCurrentValues(Rec, TCurrentValues::kBoxesNone);
}

void TMemoryRecordZk::CheckIndex(int Index) const {
  if (Index < 0 || Index >= ValueCount())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}

// Picks the saved set a version reads from; nullptr means the current values. Without a side part
// only the old and edit versions raise. Example: dvvOldestValue reads OldData if present, else the
// pre-edit values while editing, else the current values.
const TRecDataValues* TMemoryRecordZk::SavedValues(TDataValueVersionZk Version) const {
  if (!FHasSide) {
    if (Version == dvvOldValueZk) throw Exception(kOldNotAccessible);
    if (Version == dvvEditValueZk) throw Exception(kEditNotAccessible);
    return nullptr;
  }
  const TRecDataValues* Old = OldData();
  const TRecDataValues* Before = HasEditValues() ? SidePart()->EditValues.get() : nullptr;
  switch (Version) {
    case dvvOldValueZk:
      if (!Old) throw Exception(kOldNotAccessible);
      return Old;
    case dvvCurValueZk:
      return Before;
    case dvvEditValueZk:
      if (!Before) throw Exception(kEditNotAccessible);
      return nullptr;
    case dvvValueZk:
      return nullptr;
    case dvvOldestValue:
      return Old ? Old : Before;
    case dvvRefreshValue:
      return Old;
  }
  return nullptr;
}

Variant TMemoryRecordZk::GetDataValue(int Index, TDataValueVersionZk Version) const {
  CheckIndex(Index);
  const TRecDataValues* Saved = SavedValues(Version);
  return Saved ? Saved->Get(Index) : ValueAt(Index).ToVariant();
}

// A version that selects a saved set writes there. Otherwise the current values are written, and
// the store callback sets FMayHoldBoxes only if the converted value is boxed, hence kBoxesNone.
void TMemoryRecordZk::SetDataValue(int Index, TDataValueVersionZk Version, const Variant& Value) {
  CheckIndex(Index);
  if (const TRecDataValues* Saved = SavedValues(Version))
    return StoreValue(const_cast<TRecDataValues&>(*Saved), DataStruct()->DataFields(Index), Index, Value);
  TCurrentValues Values(this, TCurrentValues::kBoxesNone);
  ConvertForField(DataStruct()->DataFields(Index), Value, [&](const Variant& Stored) {
    Values->Set(Index, Stored);
    if (TRecDataValues::Boxes(Stored)) FMayHoldBoxes = true;
  });
}

namespace {
bool IsStringType(TVarType T) { return T == varUString || T == varOleStr || T == varString; }
}  // namespace

template <class TStore>
void TMemoryRecordZk::ConvertForType(TVarType VarType, bool AsIs, const Variant& Value, TStore&& Store) {
  // Values stored unchanged: object-holding fields (AsIs), fields of type varVariant, nulls, and
  // values already of the field's type. A varString value for a varUString field only changes
  // kind. An integer value for a string field goes through VarAsType.
  if (AsIs || VarType == varVariant || Value.IsNull() || Value.VType() == VarType) {
    Store(Value);
  } else if (Value.IsString() && IsStringType(VarType)) {
    // The string kinds share their text: only the kind changes, the text is not copied.
    Variant Retyped(Value);
    Retyped.SetStringType(VarType);
    Store(Retyped);
  } else if (VarType == (varArray | varByte) && Value.IsString()) {
    // Dataset fields carry binary data as text, one character a byte; the record keeps bytes.
    std::string Bytes;
    BlobTextToBytes(Value.StringRef(), Bytes);
    Store(VarArrayFromBytes(Bytes));
  } else {
    Store(VarAsType(Value, VarType));
  }
}

template <class TStore>
void TMemoryRecordZk::ConvertForField(const TMTDataFieldZk* Field, const Variant& Value, TStore&& Store) {
  ConvertForType(Field->GetVarDataType(), Field->HoldsObjects(), Value, Store);
}

void TMemoryRecordZk::StoreValue(TRecDataValues& Target, const TMTDataFieldZk* Field, int Index,
                                 const Variant& Value) {
  ConvertForField(Field, Value, [&](const Variant& Stored) { Target.Set(Index, Stored); });
}

// --- TRecordValuesBuilderZk ----------------------------------------------------------------------------

TRecordValuesBuilderZk::TRecordValuesBuilderZk(TRecordsListZk* AList)
    : FList(AList), FAppender(AList->RecValCount()) {
  const TMTDataStructZk* Struct = AList->DataStruct();
  FStoreAs.reserve(static_cast<std::size_t>(FAppender.Count()));
  for (int I = 0; I < FAppender.Count(); ++I) {
    const TMTDataFieldZk* Field = Struct->DataFields(I);
    FStoreAs.push_back({Field->GetVarDataType(), Field->HoldsObjects()});
  }
}

TRecordValuesBuilderZk::~TRecordValuesBuilderZk() = default;

// Values given in rising index order are appended straight into the packed appender. The first
// index below the appender's Next copies what was appended so far into a TRecDataValues, and every
// later value is set there. Example: setting 0, 2 and then 1 makes 1 trigger the copy.
void TRecordValuesBuilderZk::SetValue(int Index, const Variant& Value) {
  if (Index < 0 || Index >= FAppender.Count())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  const TStoreAs& As = FStoreAs[static_cast<std::size_t>(Index)];
  if (!FOutOfOrder && Index >= FAppender.Next()) {
    // A text for a text field takes the field's string kind without a retyped copy.
    if (!As.AsIs && Value.IsString() && IsStringType(As.VarType))
      return FAppender.AppendText(Index, As.VarType, Value.StringRef());
    return TMemoryRecordZk::ConvertForType(As.VarType, As.AsIs, Value,
                                           [&](const Variant& Stored) { FAppender.Append(Index, Stored); });
  }
  if (!FOutOfOrder) FOutOfOrder = std::make_unique<TRecDataValues>(FAppender, nullptr, 0);
  TMemoryRecordZk::ConvertForType(As.VarType, As.AsIs, Value,
                                  [&](const Variant& Stored) { FOutOfOrder->Set(Index, Stored); });
}

// Builds from whichever store holds the values. The out-of-order copy is released once the record
// exists.
TMemoryRecordZk* TRecordValuesBuilderZk::NewRecord() {
  if (!FOutOfOrder) return FList->NewRecord(FAppender);
  TMemoryRecordZk* Rec = FList->NewRecord(*FOutOfOrder);
  FOutOfOrder.reset();
  return Rec;
}

// A single name gives one Variant; a list gives a Variant array in the list's order. The
// old-version check comes first, so a list fails before any field is read.
Variant TMemoryRecordZk::GetDataValues(const String& FieldNames,
                                       TDataValueVersionZk Version) const {
  if (Version == dvvOldValueZk && !OldData()) throw Exception(kOldNotAccessible);
  if (!HasListSeparator(FieldNames))
    return GetDataValue(DataStruct()->FieldIndex(FieldNames), Version);
  std::vector<TMTDataFieldZk*> Fields;
  DataStruct()->GetFieldList(&Fields, FieldNames);
  std::vector<Variant> Items;
  for (TMTDataFieldZk* F : Fields) Items.push_back(GetDataValue(F->Index(), Version));
  return VarArrayOf(Items);
}

void TMemoryRecordZk::SetDataValues(const String& FieldNames, TDataValueVersionZk Version,
                                    const Variant& Value) {
  if (!HasListSeparator(FieldNames))
    return SetDataValue(DataStruct()->FieldIndex(FieldNames), Version, Value);
  std::vector<TMTDataFieldZk*> Fields;
  DataStruct()->GetFieldList(&Fields, FieldNames);
  for (std::size_t I = 0; I < Fields.size(); ++I)
    SetDataValue(Fields[I]->Index(), Version, Value[Value.ArrayLowBound() + static_cast<int>(I)]);
}

// One index gives a plain value, not a one-item array.
Variant TMemoryRecordZk::GetIndexedDataValues(const std::vector<int>& Indexes,
                                              TDataValueVersionZk Version) const {
  if (Indexes.size() == 1) return GetDataValue(Indexes[0], Version);
  std::vector<Variant> Items;
  Items.reserve(Indexes.size());
  for (int I : Indexes) Items.push_back(GetDataValue(I, Version));
  return VarArrayOf(Items);
}

// When set, CurrentValue reads straight from the packed block, skipping CheckIndex and the
// saved-set lookup.
bool TMemoryRecordZk::DirectValueReads = true;

Variant TMemoryRecordZk::CurrentValue(int Index) const {
  if (!DirectValueReads) return GetDataValue(Index, dvvValueZk);
  return TRecDataValues::VariantOf(MarkedValues(), Index);
}

Variant TMemoryRecordZk::CurrentValues(const std::vector<int>& Indexes) const {
  if (Indexes.size() == 1) return CurrentValue(Indexes[0]);
  return GetIndexedDataValues(Indexes, dvvValueZk);
}

// --- TRecordsListZk --------------------------------------------------------------------------------

TRecordsListZk::TRecordsListZk(TMemTableDataZk* AMemTableData)
    : TComponent(nullptr), FIndexes(std::make_unique<TMTIndexesZk>(this)),
      FMemTableData(AMemTableData), FArena(TRecordArenaZk::Create()) {
  ChangeName(u"RecordsList");
  FRecList.SetLeaveHoles(TRecBlockListZk::RecordsListHoles);
}

// Records in the deleted list are freed first. The log holds only pointers and is just cleared.
// Active records are unlinked, so Index reports -1, before they are destroyed. The arena is
// detached only after every record has returned its block.
TRecordsListZk::~TRecordsListZk() {
  for (TMemoryRecordZk* R : FDeletedList) DestroyRecord(R);
  FDeletedList.clear();
  FDeltaList.clear();
  FRecList.ForEach([](TMemoryRecordZk* R) { R->FRecordsList = nullptr; });
  std::vector<TMemoryRecordZk*> Records = FRecList.ToVector();
  FRecList.Clear();
  for (TMemoryRecordZk* R : Records) DestroyRecord(R);
  FIndexes.reset();
  FArena->Detach();
}

TMTDataStructZk* TRecordsListZk::DataStruct() const { return FMemTableData->DataStruct(); }

int TRecordsListZk::RecValCount() const { return DataStruct()->Count(); }

template <class... TValues>
TMemoryRecordZk* TRecordsListZk::MakeRecord(unsigned HashCode, std::size_t Room, TValues&&... Values) {
  // Worked example with assumed sizes: a 40-byte record, a 20-byte room and a 16-byte granule give
  // 60, rounded up to 64. The room then grows to 24 bytes. The room is never smaller than a
  // pointer.
  std::uint8_t SizeClass = 0;
  // The arena hands out whole granules: what rounding leaves over is the values' room too.
  constexpr std::size_t kGranule = TRecordArenaZk::kGranule;
  const std::size_t Bytes =
      (sizeof(TMemoryRecordZk) + std::max(Room, sizeof(unsigned char*)) + kGranule - 1) / kGranule * kGranule;
  Room = Bytes - sizeof(TMemoryRecordZk);
  void* Place = FArena->Allocate(Bytes, SizeClass);
  TMemoryRecordZk* Rec;
  // If the constructor raises, the block goes back to the arena under the size class that Allocate
  // reported.
  try {
    Rec = ::new (Place) TMemoryRecordZk(this, std::forward<TValues>(Values)..., Room, SizeClass);
  } catch (...) {
    TRecordArenaZk::Free(Place, SizeClass);
    throw;
  }
  Rec->FHashCode = HashCode;
  return Rec;
}

// Five fields give kRoomOverhead plus 7 bytes.
std::size_t TRecordsListZk::EmptyRoom(int Count) {
  return TRecDataValues::kRoomOverhead + 2 + static_cast<std::size_t>(Count);
}

// Each new record takes the next FNewHashCode. FitRecord keeps the replaced record's code.
TMemoryRecordZk* TRecordsListZk::NewRecord() { return MakeRecord(FNewHashCode++, EmptyRoom(RecValCount())); }

TMemoryRecordZk* TRecordsListZk::NewRecord(const TRecDataValues& Values) {
  if (Values.Count() != RecValCount()) throw Exception(u"The values do not match the record structure.");
  return MakeRecord(FNewHashCode++, Values.RoomNeeded(), Values);
}

TMemoryRecordZk* TRecordsListZk::NewRecord(TPackedValuesAppenderZk& Values) {
  if (Values.Count() != RecValCount()) throw Exception(u"The values do not match the record structure.");
  return MakeRecord(FNewHashCode++, Values.RoomNeeded(), Values);
}

// FFillRoom, learned from the last FitRecord, is used when it exceeds the room of an empty record.
TMemoryRecordZk* TRecordsListZk::NewRecordToFill() {
  return MakeRecord(FNewHashCode++, std::max(FFillRoom, EmptyRoom(RecValCount())));
}

namespace {
// The most an integer of an auto-increment field adds to a record's values: its payload.
constexpr std::size_t kAutoIncBytes = 4;
}  // namespace

// A record filled value by value holds its values in room made before they were known: too
// small, and they went to the heap (a malloc, and a free at the record's delete in no order
// malloc likes), or too large. The record made here holds them in room of their own size.
TMemoryRecordZk* TRecordsListZk::FitRecord(TMemoryRecordZk* Rec, bool AutoIncRoom) {
  // Records that are attached, have a side part or belong to another list come back unchanged.
  // Otherwise the values move into a new record sized by RoomNeeded, plus 4 bytes per
  // auto-increment field for the number set at attach. FFillRoom becomes twice that room, capped
  // by the largest size class: a room of 30 makes the next NewRecordToFill ask for 60.
  if (Rec->Attached() || Rec->FHasSide || Rec->FRecordsList != this) return Rec;
  TMemoryRecordZk* Fitted;
  {
    TMemoryRecordZk::TCurrentValues Values(Rec, TMemoryRecordZk::TCurrentValues::kBoxesNone);
    std::size_t Room = Values->RoomNeeded();
    if (AutoIncRoom) {
      const TMTDataStructZk* Struct = DataStruct();
      for (int I = 0; I < Struct->Count(); ++I) {
        const TMTDataFieldZk* F = Struct->DataFields(I);
        if (F->DataType() == ftAutoInc || F->AutoIncrement()) Room += kAutoIncBytes;
      }
    }
    Fitted = MakeRecord(Rec->FHashCode, Room, std::move(*Values));
    FFillRoom = std::min(2 * Room, TRecordArenaZk::kLargestClass * TRecordArenaZk::kGranule - sizeof(TMemoryRecordZk));
  }
  Fitted->FEditChanged = Rec->FEditChanged;
  Fitted->FMayHoldBoxes = Rec->FMayHoldBoxes;
  DestroyRecord(Rec);
  return Fitted;
}

int TRecordsListZk::AddRecord(TMemoryRecordZk* Rec) { return AttachRecord(Rec, Count(), false, true); }

void TRecordsListZk::InsertRecord(int Index, TMemoryRecordZk* Rec) {
  AttachRecord(Rec, Index, false, false);
}

// Fetched records come from the source: with cached mode off for the call, the record counts as
// unmodified and gets no log slot. The flag is restored on return and on raise.
int TRecordsListZk::FetchRecord(TMemoryRecordZk* Rec) {
  const bool Cached = FCachedUpdates;
  FCachedUpdates = false;
  try {
    int Index = AttachRecord(Rec, Count(), true, true);
    FCachedUpdates = Cached;
    return Index;
  } catch (...) {
    FCachedUpdates = Cached;
    throw;
  }
}

// With Appending, the Index passed in is ignored. The auto-increment value and, outside cached
// mode, the applied change come before the insertion, so a raise there leaves the list unchanged.
// Fetching skips both.
int TRecordsListZk::AttachRecord(TMemoryRecordZk* Rec, int Index, bool Fetching, bool Appending) {
  if (Rec->FRecordsList != this) throw Exception(u"Record.RecordsList is not the same.");
  if (Rec->Attached()) throw Exception(u"The record already attached to RecordsList.");
  if (Appending) Index = Count();
  if (Index < 0 || Index > Count())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  Notify(Rec, Index, rlnRecAddingZk);
  if (!Fetching) {
    FMemTableData->SetAutoIncValue(Rec);
    if (!FCachedUpdates) ApplyRecordChange(Rec, usInserted);
  }
  FRecList.Insert(Index, Rec);
  if (FCachedUpdates) {
    Rec->FUpdateStatus = usInserted;
    if (Rec->UpdateIndex() < 0) AppendToLog(Rec);
  } else {
    Rec->FUpdateStatus = usUnmodified;
  }
  Rec->FEditState = resBrowseZk;
  NotifyStored(Rec, Index, rlnRecAddedZk);
  return Index;
}

// A record's UpdateIndex is its slot in FDeltaList.
void TRecordsListZk::AppendToLog(TMemoryRecordZk* Rec) {
  FDeltaList.push_back(Rec);
  Rec->SetUpdateIndex(static_cast<int>(FDeltaList.size()) - 1);
}

// The slot is nulled rather than erased, so later records keep valid indexes; CleanupChangedRecs
// compacts the log.
void TRecordsListZk::DropFromLog(TMemoryRecordZk* Rec) {
  const int Log = Rec->UpdateIndex();
  if (Log >= 0 && Log < static_cast<int>(FDeltaList.size())) FDeltaList[static_cast<std::size_t>(Log)] = nullptr;
  Rec->SetUpdateIndex(-1);
}

// Outside cached mode the record is removed and freed at once. In cached mode an inserted record
// never reached the source and is removed outright. Any other record is marked, logged and stays
// in the list.
void TRecordsListZk::DeleteRecord(int Index) {
  TMemoryRecordZk* Rec = Items(Index);
  if (!FCachedUpdates) return PersistDelete(Index, Rec);
  switch (Rec->FUpdateStatus) {
    case usDeleted:
      throw Exception(u"Can not MarkDel Deleted record");
    case usInserted:
      DropFromLog(Rec);
      return PersistDelete(Index, Rec);
    default:
      // An edited record keeps its original values, so that cancelling the deletion (or
      // the driver locating the provider's row) sees them rather than the edited ones.
      Rec->SetUpdateError(nullptr);
      Rec->FUpdateStatus = usDeleted;
      if (Rec->UpdateIndex() < 0) AppendToLog(Rec);
      NotifyStored(Rec, Index, rlnRecMarkedForDelZk);
  }
}

void TRecordsListZk::PersistDeleteRecord(int Index) { PersistDelete(Index, Items(Index)); }

// The change is applied while the record is still in the list, before it is extracted.
void TRecordsListZk::PersistDelete(int Index, TMemoryRecordZk* Rec) {
  Notify(Rec, Index, rlnRecDeletingZk);
  if (!FCachedUpdates) ApplyRecordChange(Rec, usDeleted);
  FRecList.Extract(Index);
  // Out of the list, the record is freed even when a reaction to its deletion raises.
  // Gone for good: a change still logged for it (from cached mode) goes with it, rather than
  // refusing to free the record and losing it.
  auto Free = [this, Rec] {
    DropFromLog(Rec);
    FreeRecord(Rec);
  };
  try {
    NotifyStored(Rec, Index, rlnRecDeletedZk);
  } catch (...) {
    Free();
    throw;
  }
  Free();
}

// Unlike PersistDelete, the record is not freed but kept in FDeletedList until MergeChangeLog,
// CleanupChangedRecs, Clear or the destructor destroys it. Plain Notify is used, so an observer's
// raise propagates with the record already moved.
void TRecordsListZk::PersistRemoveRecord(int Index) {
  TMemoryRecordZk* Rec = Items(Index);
  Notify(Rec, Index, rlnRecDeletingZk);
  FRecList.Extract(Index);
  FDeletedList.push_back(Rec);
  Notify(Rec, Index, rlnRecDeletedZk);
}

// Refuses a record still referenced by the deleted list, by its own log slot or by the active
// list. The slot is compared with Rec because it may be null.
void TRecordsListZk::CheckRecordFree(const TMemoryRecordZk* Rec) const {
  if (std::find(FDeletedList.begin(), FDeletedList.end(), Rec) != FDeletedList.end())
    throw Exception(u"Can not delete Record if it present in DeletedList.");
  const int Log = Rec->UpdateIndex();
  if (Log >= 0 && Log < static_cast<int>(FDeltaList.size()) && FDeltaList[static_cast<std::size_t>(Log)] == Rec)
    throw Exception(u"Can not delete Record if it present in CachedUpdate pending list.");
  if (Rec->Attached()) throw Exception(u"Can not delete Record if it present in active list.");
}

// Bypasses the destroying delete and returns the block through this list's own arena. The size
// class is read before destruction.
void TRecordsListZk::DestroyRecord(TMemoryRecordZk* Rec) {
  const std::uint8_t SizeClass = Rec->FSizeClass;
  Rec->~TMemoryRecordZk();
  FArena->FreeOwn(Rec, SizeClass);
}

void TRecordsListZk::FreeRecord(TMemoryRecordZk* Rec) {
  CheckRecordFree(Rec);
  DestroyRecord(Rec);
}

void TRecordsListZk::RevertRecord(int Index) {
  TMemoryRecordZk* Rec = Items(Index);
  if (Rec->FUpdateStatus == usInserted) {
    DropFromLog(Rec);
    PersistDeleteRecord(Index);
  } else {
    Rec->RevertRecord();
  }
}

void TRecordsListZk::RefreshRecord(int Index, const TMemoryRecordZk* FromRec) {
  Items(Index)->RefreshRecord(FromRec);
}

// Observers are told through RecordMoved, which unlike Notify is not held back by FUpdateCount.
void TRecordsListZk::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  TMemoryRecordZk* Rec = Items(CurIndex);
  FRecList.Move(CurIndex, NewIndex);
  RecordMoved(Rec, CurIndex, NewIndex);
}

namespace {
// The classic partition sort of the records list and the view; the middle record is the
// pivot. Not stable.
void QuickSortRecords(std::vector<TMemoryRecordZk*>& List, int L, int R,
                      const TCompareRecords& Compare, void* ParamSort) {
  // Hoare partition with the middle record as pivot. Compare returns negative, zero or positive.
  // The left part recurses and the right part is handled by the outer loop.
  int I;
  do {
    I = L;
    int J = R;
    TMemoryRecordZk* P = List[static_cast<std::size_t>((L + R) / 2)];
    do {
      while (Compare(List[static_cast<std::size_t>(I)], P, ParamSort) < 0) ++I;
      while (Compare(List[static_cast<std::size_t>(J)], P, ParamSort) > 0) --J;
      if (I <= J) {
        std::swap(List[static_cast<std::size_t>(I)], List[static_cast<std::size_t>(J)]);
        ++I;
        --J;
      }
    } while (I <= J);
    if (L < J) QuickSortRecords(List, L, J, Compare, ParamSort);
    L = I;
  } while (I < R);
}
}  // namespace

void SortRecordsVector(std::vector<TMemoryRecordZk*>& List, const TCompareRecords& Compare,
                       void* ParamSort) {
  if (List.size() > 1) QuickSortRecords(List, 0, static_cast<int>(List.size()) - 1, Compare, ParamSort);
}

// Sorts a copy and assigns it back, then sends one list-changed notice rather than one per moved
// record.
void TRecordsListZk::SortData(const TCompareRecords& Compare, void* ParamSort) {
  std::vector<TMemoryRecordZk*> Records = FRecList.ToVector();
  SortRecordsVector(Records, Compare, ParamSort);
  FRecList.Assign(Records);
  Notify(nullptr, -1, rlnListChangedZk);
}

void TRecordsListZk::Clear() {
  // Observers let go of the records before they are freed.
  Notify(nullptr, -1, rlnListChangingZk);
  // Records whose deletion was merged belong to nothing else: they go too.
  for (TMemoryRecordZk* R : FDeletedList) DestroyRecord(R);
  FDeletedList.clear();
  FDeltaList.clear();
  FIndexes->ClearIndexes();
  std::vector<TMemoryRecordZk*> Records = FRecList.ToVector();
  FRecList.Clear();
  for (TMemoryRecordZk* R : Records) {
    R->SetUpdateIndex(-1);
    DestroyRecord(R);
  }
  Notify(nullptr, -1, rlnListChangedZk);
}

// The walk runs from the end, so extracting an inserted record shifts no record still to be
// visited. Deleted records are unmarked and get any old values back.
void TRecordsListZk::CancelUpdates() {
  Notify(nullptr, -1, rlnListChangingZk);  // inserted records are freed below
  for (int I = Count() - 1; I >= 0; --I) {
    TMemoryRecordZk* Rec = Items(I);
    switch (Rec->FUpdateStatus) {
      case usModified:
        // A modified record without old values has nothing to restore: it counts as
        // unmodified and the walk goes on.
        Rec->RestoreOldData();
        Rec->FUpdateStatus = usUnmodified;
        Rec->SetUpdateIndex(-1);
        break;
      case usInserted:
        DropFromLog(Rec);
        FRecList.Extract(I);
        DestroyRecord(Rec);
        break;
      case usDeleted:
        Rec->RestoreOldData();
        Rec->FUpdateStatus = usUnmodified;
        Rec->SetUpdateIndex(-1);
        break;
      case usUnmodified:
        break;
    }
  }
  FDeltaList.clear();
  Notify(nullptr, -1, rlnListChangedZk);
}

// The walk is over a copy of the log. Merged deletions land in FDeletedList, which is swapped out
// and freed after the walk.
void TRecordsListZk::MergeChangeLog() {
  std::vector<TMemoryRecordZk*> Log = FDeltaList;
  for (TMemoryRecordZk* Rec : Log)
    if (Rec) Rec->MergeChanges();
  std::vector<TMemoryRecordZk*> Deleted;
  Deleted.swap(FDeletedList);
  FDeltaList.clear();
  for (TMemoryRecordZk* Rec : Deleted) DestroyRecord(Rec);
}

// Frees merged deletions, removes null slots and renumbers the rest. A log of [A, null, B] becomes
// [A, B], and B's UpdateIndex goes from 2 to 1.
void TRecordsListZk::CleanupChangedRecs() {
  std::vector<TMemoryRecordZk*> Deleted;
  Deleted.swap(FDeletedList);
  for (TMemoryRecordZk* Rec : Deleted) DestroyRecord(Rec);
  FDeltaList.erase(std::remove(FDeltaList.begin(), FDeltaList.end(), nullptr), FDeltaList.end());
  for (std::size_t I = 0; I < FDeltaList.size(); ++I) FDeltaList[I]->SetUpdateIndex(static_cast<int>(I));
}

// While FUpdateCount is above zero every notice is dropped; EndUpdate sends a single list-changed
// notice instead. Indexes hear an event before the table does.
void TRecordsListZk::Notify(TMemoryRecordZk* MemRec, int Index, TRecordsListNotification Action) {
  if (FUpdateCount > 0) return;
  FIndexes->RecordEvent(MemRec, Index, Action);
  FMemTableData->Notify(MemRec, Index, Action);
}

// Returns the previous sink so the caller can put it back.
std::exception_ptr* TRecordsListZk::SetStoredReactionSink(std::exception_ptr* Sink) {
  return std::exchange(FStoredReactionSink, Sink);
}

void TRecordsListZk::NotifyStored(TMemoryRecordZk* MemRec, int Index, TRecordsListNotification Action) {
  // The sink serves this notification only: a change a reaction stores raises as usual.
  std::exception_ptr* const Sink = SetStoredReactionSink(nullptr);
  try {
    Notify(MemRec, Index, Action);
  } catch (...) {
    FStoredReactionSink = Sink;
    if (!Sink) throw;
    if (!*Sink) *Sink = std::current_exception();
    return;
  }
  FStoredReactionSink = Sink;
}

void TRecordsListZk::RecordMoved(TMemoryRecordZk* Item, int OldIndex, int NewIndex) {
  FIndexes->RecordMoved(Item, OldIndex, NewIndex);
  FMemTableData->RecordMoved(Item, OldIndex, NewIndex);
}

void TRecordsListZk::EndUpdate() {
  // An EndUpdate at zero is ignored.
  if (FUpdateCount == 0) return;
  if (--FUpdateCount == 0) Notify(nullptr, -1, rlnListChangedZk);
}

// Replays one change in a cached-mode shadow table holding a single record. For a modification,
// the record is fetched with its oldest values, then edited and posted with the current ones. An
// insert is posted. A deletion is fetched and then deleted at index 0. After ApplyUpdates,
// modified and inserted values are copied back from the shadow record.
void TRecordsListZk::ApplyRecordChange(TMemoryRecordZk* Rec, TUpdateStatus Status) {
  // Nobody to hand the change to: the shadow would be built and dropped unseen.
  if (!FMemTableData->WantsAppliedChanges()) return;
  TMemTableDataShadowZk Shadow(FMemTableData);
  TRecordsListZk* List = Shadow.RecordsList();
  List->SetCachedUpdates(true);
  const int N = RecValCount();
  auto CopyValues = [N](TMemoryRecordZk* To, const TMemoryRecordZk* From, TDataValueVersionZk V) {
    // Copied values are set unchecked, so the default kMayBox marks the target as possibly holding
    // boxes.
    TMemoryRecordZk::TCurrentValues Values(To);
    for (int I = 0; I < N; ++I) Values->Set(I, From->GetDataValue(I, V));
  };
  TMemoryRecordZk* ShadowRec = List->NewRecord();
  switch (Status) {
    case usModified:
      CopyValues(ShadowRec, Rec, dvvOldestValue);
      List->FetchRecord(ShadowRec);
      ShadowRec->Edit();
      CopyValues(ShadowRec, Rec, dvvValueZk);
      ShadowRec->Post();
      break;
    case usInserted:
      CopyValues(ShadowRec, Rec, dvvValueZk);
      ShadowRec->Post();
      break;
    default:
      CopyValues(ShadowRec, Rec, dvvOldestValue);
      List->FetchRecord(ShadowRec);
      List->DeleteRecord(0);
      break;
  }
  FMemTableData->ApplyUpdates(&Shadow);
  if (Status == usModified || Status == usInserted) CopyValues(Rec, ShadowRec, dvvValueZk);
}
