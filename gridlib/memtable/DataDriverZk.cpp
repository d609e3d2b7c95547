// DataDriverZk.cpp - TDataDriverZk: the structure and records read from the provider, and
// the change log written back to it.
#include "gridlib/memtable/DataDriverZk.h"

#include "gridlib/memtable/DepthZk.h"
#include "gridlib/memtable/ProviderPositionZk.h"

#include <algorithm>
#include <numeric>

#include "platform/controls/Forms.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/LinkReach.h"
#include "platform/db/Params.h"
#include "platform/rtl/Variants.h"

namespace {

std::unique_ptr<TUpdateErrorZk> TakeUpdateError(TMemoryRecordZk* Rec) {
  TUpdateErrorZk* Error = Rec->UpdateError();
  if (!Error || !Error->ExceptionObject()) return nullptr;
  return std::make_unique<TUpdateErrorZk>(std::make_unique<EDatabaseError>(Error->ExceptionObject()->Message()));
}

// Puts a record read into the list; one the list refused before it joined is dropped.
void FetchReadRecord(TRecordsListZk* List, TMemoryRecordZk* Rec) {
  try {
    List->FetchRecord(Rec);
  } catch (...) {
    if (!Rec->Attached()) delete Rec;
    throw;
  }
}

inline constexpr const char16_t* KeyNotFoundText = u"Key is not found in ProviderDataSet";
inline constexpr const char16_t* RecordChangedText = u"Record not found or changed";
inline constexpr const char16_t* ReaderReopenedText =
    u"The provider was opened again without the rows read so far; reopen the table to read it";

// Notes the place the driver lets go of the reader at, once the step that holds it is over
// (declared before the step's provider position, so it notes where that one leaves it).
class TNoteReadingPlace {
public:
  explicit TNoteReadingPlace(std::function<void()> Note) : FNote(std::move(Note)) {}
  ~TNoteReadingPlace() { if (FNote) FNote(); }
  TNoteReadingPlace(const TNoteReadingPlace&) = delete;
  TNoteReadingPlace& operator=(const TNoteReadingPlace&) = delete;

private:
  std::function<void()> FNote;
};

}  // namespace

TDataDriverZk::TDataDriverZk(TComponent* AOwner) : TComponent(AOwner) {}

TDataDriverZk::~TDataDriverZk() {
  Destroying();
  SetProviderEOF(true);
  WatchReaderRows(false);
  if (FProviderDataSet) FProviderDataSet->RemoveFreeNotification(this);
}

void TDataDriverZk::SetProviderDataSet(TDataSet* Value) {
  if (Value == FProviderDataSet) return;
  TDetailDataLink::Relink([&] {
    // The table this driver feeds reads from the provider.
    if (auto* Consumer = dynamic_cast<TDataSet*>(FDataDriverConsumer)) Consumer->CheckCircularLink(Value);
    if (FProviderDataSet) FProviderDataSet->RemoveFreeNotification(this);
    ForgetReader();
    FProviderDataSet = Value;
    // The table fed reads from another provider. Not only the consumer named may have this
    // driver set: every reach kept is gathered afresh.
    TLinkReach::Changed(nullptr);
    if (Value) Value->FreeNotification(this);
  });
}

void TDataDriverZk::ForgetReader() {
  WatchReaderRows(false);
  if (FReaderDataSetFreeOnEof) delete FReaderDataSet;
  FReaderDataSetFreeOnEof = false;
  FReaderDataSet = nullptr;
  FResolvedReader = nullptr;
  FReading = {};
  FReadData = nullptr;
}

void TDataDriverZk::WatchReaderRows(bool On) {
  if (FWatchedReader) {
    FWatchedReader->UnregisterEventReceiver(this);
    // That drops the free notice between the reader and this driver, which a provider read
    // directly still needs.
    if (FProviderDataSet) FProviderDataSet->FreeNotification(this);
  }
  FWatchedReader = On ? dynamic_cast<IMemTableZk*>(FReaderDataSet) : nullptr;
  if (FWatchedReader) FWatchedReader->RegisterEventReceiver(this);
}

// Rows numbered as the reader's view: a row being inserted into the reader counts (it comes
// and goes with its two events), as does the reader's own.
void TDataDriverZk::MTViewDataEvent(int RowNum, TMTViewEventTypeZk Event, int OldRowNum) {
  if (FOwnProviderChange > 0 || RowNum < 0) return;
  switch (Event) {
    case mtRowInsertedZk: RowArrived(RowNum, false, false); break;
    case mtRowDeletedZk: RowLeft(RowNum); break;
    case mtRowMovedZk: {
      const bool Read = RowLeft(OldRowNum);
      RowArrived(RowNum, true, Read);
      break;
    }
    default: break;
  }
}

// The row noted as the next to read stays that record's row; when the record goes, its
// follower comes onto the row. True when the record leaving was read: it stood behind the
// reading place, or was held ahead.
bool TDataDriverZk::RowLeft(int Row) {
  std::vector<int>& Ahead = FReading.HeldAhead;
  int& Next = FReading.NextRow;
  const bool Behind = Next >= 0 && Row < Next;
  if (Behind) --Next;
  const bool Held = std::erase(Ahead, Row) > 0;
  for (int& R : Ahead)
    if (R > Row) --R;
  return Behind || Held;
}

// A row others put behind the reading place is not read. A record read that a move puts past
// the reading place is held ahead, to be passed over; one not read that a move puts behind it
// takes the reading back to its row, and the rows read between are held ahead.
void TDataDriverZk::RowArrived(int Row, bool Moved, bool Read) {
  std::vector<int>& Ahead = FReading.HeldAhead;
  int& Next = FReading.NextRow;
  for (int& R : Ahead)
    if (R >= Row) ++R;
  if (Next < 0 || Row > Next) {
    if (Read) Ahead.insert(std::lower_bound(Ahead.begin(), Ahead.end(), Row), Row);
  } else if (!Moved || Read) {
    ++Next;
  } else {
    std::vector<int> Passed(static_cast<std::size_t>(Next - Row));
    std::iota(Passed.begin(), Passed.end(), Row + 1);
    Ahead.insert(std::lower_bound(Ahead.begin(), Ahead.end(), Row + 1), Passed.begin(), Passed.end());
    Next = Row;
  }
}

bool TDataDriverZk::ReadingFrom(TDataSet* DataSet) const {
  return DataSet && DataSet == FReaderDataSet && !FProviderEOF && !FReading.Lost;
}

void TDataDriverZk::ReturnToReadingPlace() {
  FollowReopenedReader();
  if (FReading.Lost) return;
  KeepPastEnd();
  KeepNextRow();
  if (FReading.Unreached) {
    TDataSet* Reader = FReaderDataSet;
    if (Reader && Reader->Active()) GoToProviderPlace(Reader, *FReading.Unreached, true);
    FReading.Unreached.reset();
  }
  if (!FReading.Held && FReading.HeldAhead.empty()) return;
  // Noted also when a handler cuts the pass short: the rows passed are not gone back to.
  const TNoteReadingPlace Note([this] { NoteReadingPlace(); });
  PassRowsHeld();
}

// A reader let go past its end may be put back on its last row by others (a refresh, another
// table over a memory table's records adding one): that row was read.
void TDataDriverZk::KeepPastEnd() {
  TDataSet* Reader = FReaderDataSet;
  if (!Reader || FProviderEOF || !FReading.PastEnd || FReading.Unreached) return;
  if (Reader->Active() && !Reader->Eof()) GoToProviderPlace(Reader, {true, -1, {}}, true);
}

// Others' changes may put the reader on another row than the one noted as the next: back on a
// row read (its row and the ones after it deleted), or along with its record, which moved. The
// reading goes on from the row noted, or past the end when none is left.
void TDataDriverZk::KeepNextRow() {
  TDataSet* Reader = FReaderDataSet;
  const int Next = FReading.NextRow;
  if (!Reader || FProviderEOF || Next < 0 || FReading.Unreached || !Reader->Active() || Reader->Eof()) return;
  const int Row = Reader->RecNo() - 1;
  if (Row < 0 || Row == Next) return;
  GoToProviderPlace(Reader, {Next >= Reader->RecordCount(), Next, {}}, true);
}

// The rows held are those of the consumer's records and, for changes not yet written, the
// rows the records had: a reading place noted on the former opening could show another row
// (the reopened reader puts an edited record where its order says, and others' changes move
// the rows), the key values cannot.
void TDataDriverZk::FollowReopenedReader() {
  TDataSet* Reader = FReaderDataSet;
  if (!Reader || FProviderEOF || FReading.Lost || !Reader->Active() || Reader->Openings() == FReading.Opening)
    return;
  const std::vector<Variant> Params = std::move(FReading.Params);
  FReading = {};
  FReading.Opening = Reader->Openings();
  try {
    FReading.Params = ReaderParamValues();
    if (!THeldRowsZk::Same(FReading.Params, Params)) {
      FReading.Lost = true;
      return;
    }
    TMemTableDataZk* Data = FReadData;
    Reader->First();
    if (!Data) return;
    FReading.KeyColumns = RowKeyColumns(Data->DataStruct(), Reader);
    THeldRowsZk& Held = FReading.Held.emplace();
    const auto Add = [&](TMemoryRecordZk* Rec, TDataValueVersionZk Version) {
      THeldRowsZk::TKey Key;
      Key.reserve(FReading.KeyColumns.size());
      for (int Column : FReading.KeyColumns) Key.push_back(Rec->GetDataValue(Column, Version));
      Held.Add(std::move(Key));
    };
    TRecordsListZk* List = Data->RecordsList();
    for (int I = 0, N = List->Count(); I < N; ++I) Add(List->Items(I), dvvValueZk);
    for (TMemoryRecordZk* Rec : List->DeltaList())
      if (Rec && (Rec->UpdateStatus() == usModified || Rec->UpdateStatus() == usDeleted)) Add(Rec, dvvOldestValue);
  } catch (...) {
    FReading.Lost = true;
    throw;
  }
}

std::vector<Variant> TDataDriverZk::ReaderParamValues() {
  std::vector<Variant> Values;
  if (TParams* Params = ReaderParams())
    for (int I = 0; I < Params->Count(); ++I) Values.push_back(Params->Items(I)->Value());
  return Values;
}

std::vector<int> TDataDriverZk::RowKeyColumns(TMTDataStructZk* Struct, TDataSet* Reader) {
  std::vector<int> Columns;
  const auto Usable = [&](int Column) {
    const TField* F = Column >= 0 ? ReaderField(Reader, Struct, Column) : nullptr;
    return F && !F->IsBlob();
  };
  for (std::size_t Pos = 0; Pos < FKeyFields.size();) {
    const int Column = Struct->FieldIndex(ExtractFieldName(FKeyFields, Pos));
    if (Usable(Column)) Columns.push_back(Column);
  }
  if (!Columns.empty()) return Columns;
  for (int I = 0, N = Struct->Count(); I < N; ++I)
    if (Usable(I)) Columns.push_back(I);
  return Columns;
}

THeldRowsZk::TKey TDataDriverZk::ReaderRowKey(TMTDataStructZk* Struct, TDataSet* Reader) {
  THeldRowsZk::TKey Key;
  Key.reserve(FReading.KeyColumns.size());
  for (int Column : FReading.KeyColumns) {
    TField* F = ReaderField(Reader, Struct, Column);
    Key.push_back(F ? F->AsVariant() : Variant());
  }
  return Key;
}

// The rows held ahead, and after a reopening every row whose key values a record of the
// consumer's has. A step cut by a handler leaves the row held when the reader did not pass it.
void TDataDriverZk::PassRowsHeld() {
  for (;;) {
    PassRowsHeldAhead();
    TDataSet* Reader = FReaderDataSet;
    if (!FReading.Held || !Reader || !Reader->Active() || Reader->Eof()) return;
    THeldRowsZk::TKey Key = ReaderRowKey(FReadData->DataStruct(), Reader);
    if (!FReading.Held->Take(Key)) return;
    const unsigned Steps = Reader->MoveSteps();
    try {
      Reader->Next();
    } catch (...) {
      if (!PassedRow(Reader, Steps)) FReading.Held->Add(std::move(Key));
      throw;
    }
    if (FReading.Held->Empty()) FReading.Held.reset();
  }
}

void TDataDriverZk::NoteReadingPlace() noexcept {
  TDataSet* Reader = FReaderDataSet;
  FReading.PastEnd = false;
  FReading.NextRow = -1;
  if (!Reader || FProviderEOF || FReading.Lost || FReading.Unreached) return;
  try {
    FReading.PastEnd = Reader->Active() && Reader->Eof();
    if (FWatchedReader && !FReading.PastEnd && Reader->Active()) FReading.NextRow = Reader->RecNo() - 1;
  } catch (...) {
    // Nothing was stored past what raised: the place stays as not noted.
  }
}

void TDataDriverZk::EndLostReading() {
  TDataSet* Reader = FReaderDataSet;
  const String Name = Reader ? Reader->Name() : String();
  SetProviderEOF(true);
  throw EDatabaseError(Name.empty() ? String(ReaderReopenedText) : Name + u": " + ReaderReopenedText);
}

// Rows a change moved past the reading place while their records were read already. A pass cut
// by a handler is taken up again by the next read: the row stays listed until the reader is
// past it.
void TDataDriverZk::PassRowsHeldAhead() {
  std::vector<int>& Ahead = FReading.HeldAhead;
  TDataSet* Reader = FReaderDataSet;
  while (!Ahead.empty() && Reader && Reader->Active() && !Reader->Eof()) {
    const int Row = Reader->RecNo() - 1;
    if (Row < Ahead.front()) return;
    if (Row == Ahead.front()) Reader->Next();
    Ahead.erase(Ahead.begin());
  }
}

// A handler of the reader's that raises as it steps off a row may have moved it or not:
// BeforeScroll, or a calculated field's or a filter's as the next row is read, leave it on the
// row, to be read again; AfterScroll, or the reader's controls, raise once it is past (or at
// its end). The step count tells them apart without asking the reader its record number.
bool TDataDriverZk::PassedRow(TDataSet* Reader, unsigned Steps) const {
  return Reader == FReaderDataSet && (!Reader->Active() || Reader->Eof() || Reader->MoveSteps() != Steps);
}

void TDataDriverZk::SetProviderEOF(bool Value) {
  if (Value == FProviderEOF) return;
  FProviderEOF = Value;
  ForgetReader();
}

void TDataDriverZk::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FProviderDataSet) {
    FProviderDataSet = nullptr;
    TLinkReach::Changed(nullptr);
  }
  if (AComponent == FReaderDataSet) {
    FWatchedReader = nullptr;
    FReaderDataSet = nullptr;
    FReaderDataSetFreeOnEof = false;
    FResolvedReader = nullptr;
  }
  if (AComponent == FDataDriverConsumer) FDataDriverConsumer = nullptr;
}

TParams* TDataDriverZk::ProviderParams() const {
  return FProviderDataSet ? FProviderDataSet->PSGetParams() : nullptr;
}

// ===== structure and reader ======================================================================

void TDataDriverZk::AdjustDataStruct(TFields*, TMTDataStructZk*) {}

void TDataDriverZk::BuildDataStruct(TMTDataStructZk* DataStruct) {
  if (FOnBuildDataStruct)
    FOnBuildDataStruct(this, DataStruct);
  else if (FOnProduceDataReader) {
    if (TDataSet* Reader = GetDataReader()) DataStruct->BuildStructFromFields(Reader->Fields());
  } else
    DefaultBuildDataStruct(DataStruct);
}

void TDataDriverZk::DefaultBuildDataStruct(TMTDataStructZk* DataStruct) {
  if (FReaderDataSet) {
    DataStruct->BuildStructFromFields(FReaderDataSet->Fields());
    AdjustDataStruct(FReaderDataSet->Fields(), DataStruct);
  } else if (FProviderDataSet) {
    const bool Opened = FProviderDataSet->FieldCount() == 0 && !FProviderDataSet->Active();
    if (Opened) FProviderDataSet->Open();
    DataStruct->BuildStructFromFields(FProviderDataSet->Fields());
    AdjustDataStruct(FProviderDataSet->Fields(), DataStruct);
    if (Opened) FProviderDataSet->Close();
  }
}

TDataSet* TDataDriverZk::GetDataReader() {
  if (FReaderDataSet) return FReaderDataSet;
  FReaderDataSetFreeOnEof = false;
  FProviderEOF = false;
  FReading = {};
  TDataSet* Reader = nullptr;
  bool FreeOnEof = false;
  if (FOnProduceDataReader)
    FOnProduceDataReader(this, Reader, FreeOnEof);
  else
    DefaultProduceDataReader(Reader, FreeOnEof);
  FReaderDataSet = Reader;
  FReaderDataSetFreeOnEof = FreeOnEof;
  FResolvedReader = nullptr;
  if (Reader) {
    Reader->FreeNotification(this);
    FReading.Opening = Reader->Openings();
    FReading.Params = ReaderParamValues();
    WatchReaderRows(true);
  }
  return Reader;
}

void TDataDriverZk::DefaultProduceDataReader(TDataSet*& DataSet, bool& FreeOnEof) {
  DataSet = nullptr;
  FreeOnEof = false;
  if (!FProviderDataSet) return;
  FProviderDataSet->Open();
  FProviderDataSet->First();
  DataSet = FProviderDataSet;
}

// ===== reading ===================================================================================

int TDataDriverZk::ReadData(TMemTableDataZk* Data, int Count) {
  if (FProviderEOF || Count == 0) return 0;
  if (!FReaderDataSet) GetDataReader();
  FReadData = Data;
  const TNoteReadingPlace Note([this] { NoteReadingPlace(); });
  if (!FOnReadRecord && !FOnAssignFieldValue) return ReadDataDirect(Data, Count);
  int Result = 0;
  TRecordsListZk* List = Data->RecordsList();
  for (;;) {
    ReturnToReadingPlace();
    if (FReading.Lost) EndLostReading();
    TDataSet* Reader = FReaderDataSet;
    const bool OnRow = Reader && Reader->Active() && !Reader->Eof();
    const unsigned Steps = OnRow ? Reader->MoveSteps() : 0;
    TMemoryRecordZk* Rec = List->NewRecord();
    bool Eof = false;
    try {
      if (FOnReadRecord)
        FOnReadRecord(this, Data, Rec, Eof);
      else
        DefaultReadRecord(Data, Rec, Eof);
    } catch (...) {
      if (!OnRow || !PassedRow(Reader, Steps)) {
        Rec->Cancel();
        throw;
      }
      FetchReadRecord(List, Rec);
      throw;
    }
    if (FWatchedReader) NoteReadingPlace();
    SetProviderEOF(Eof);
    if (Eof)
      Rec->Cancel();
    else
      FetchReadRecord(List, Rec);
    ++Result;
    if (Eof || --Count == 0) break;
  }
  return Result;
}

// The default reading without handlers: each record's values are gathered first and the
// record made with room for exactly them (RecordValuesBuilder).
int TDataDriverZk::ReadDataDirect(TMemTableDataZk* Data, int Count) {
  int Result = 0;
  TRecordsListZk* List = Data->RecordsList();
  TMTDataStructZk* Struct = Data->DataStruct();
  TRecordValuesBuilderZk Builder(List);
  // The reader's field for each structure position, looked up once for the whole read.
  std::vector<TField*> Fields;
  TDataSet* FieldsReader = nullptr;
  unsigned FieldList = 0;
  for (;;) {
    ReturnToReadingPlace();
    if (FReading.Lost) EndLostReading();
    TDataSet* Reader = FReaderDataSet;
    const bool Eof = !Reader || !Reader->Active() || Reader->Eof();
    if (!Eof) {
      // A handler the reading runs may have freed or made fields of the reader's.
      if (Reader != FieldsReader || FieldList != Reader->FieldListChanges() ||
          Fields.size() != static_cast<std::size_t>(Struct->Count())) {
        FieldsReader = Reader;
        FieldList = Reader->FieldListChanges();
        Fields.resize(static_cast<std::size_t>(Struct->Count()));
        for (int I = 0, N = Struct->Count(); I < N; ++I) Fields[static_cast<std::size_t>(I)] = ReaderField(Reader, Struct, I);
      }
      for (std::size_t I = 0; I < Fields.size(); ++I)
        if (Fields[I]) Builder.SetValue(static_cast<int>(I), Fields[I]->AsVariant());
      const unsigned Steps = Reader->MoveSteps();
      try {
        Reader->Next();
      } catch (...) {
        if (PassedRow(Reader, Steps)) FetchReadRecord(List, Builder.NewRecord());
        throw;
      }
      // Only a memory table's rows move under the reading; others are noted as the read ends.
      if (FWatchedReader) NoteReadingPlace();
    }
    SetProviderEOF(Eof);
    if (!Eof) FetchReadRecord(List, Builder.NewRecord());
    ++Result;
    if (Eof || --Count == 0) break;
  }
  return Result;
}

void TDataDriverZk::DefaultReadRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec, bool& ProviderEOF) {
  TDataSet* Reader = FReaderDataSet;
  ProviderEOF = !Reader || !Reader->Active() || Reader->Eof();
  if (ProviderEOF) return;
  const int N = MemRec->DataStruct()->Count();
  for (int I = 0; I < N; ++I) AssignFieldValue(Data, MemRec, I, dvvValueZk, Reader);
  Reader->Next();
}

void TDataDriverZk::AssignFieldValue(TMemTableDataZk* Data, TMemoryRecordZk* MemRec, int DataFieldIndex,
                                     TDataValueVersionZk Version, TDataSet* ReaderDataSet) {
  if (FOnAssignFieldValue)
    FOnAssignFieldValue(this, Data, MemRec, DataFieldIndex, Version, ReaderDataSet);
  else
    DefaultAssignFieldValue(Data, MemRec, DataFieldIndex, Version, ReaderDataSet);
}

// Resolved once per reader and structure position, not by name for every value.
TField* TDataDriverZk::ReaderField(TDataSet* Reader, TMTDataStructZk* Struct, int Index) {
  if (Reader != FResolvedReader || FResolvedFieldList != Reader->FieldListChanges() ||
      static_cast<int>(FReaderFields.size()) != Struct->Count()) {
    FResolvedReader = Reader;
    FResolvedFieldList = Reader->FieldListChanges();
    FReaderFields.assign(static_cast<std::size_t>(Struct->Count()), nullptr);
    FReaderFieldKnown.assign(static_cast<std::size_t>(Struct->Count()), false);
  }
  const std::size_t I = static_cast<std::size_t>(Index);
  if (!FReaderFieldKnown[I]) {
    FReaderFields[I] = Reader->FindField(Struct->DataFields(Index)->FieldName());
    FReaderFieldKnown[I] = true;
  }
  return FReaderFields[I];
}

void TDataDriverZk::DefaultAssignFieldValue(TMemTableDataZk*, TMemoryRecordZk* MemRec, int DataFieldIndex,
                                            TDataValueVersionZk Version, TDataSet* ReaderDataSet) {
  TMTDataStructZk* Struct = MemRec->DataStruct();
  TField* Field = ReaderDataSet == FReaderDataSet && ReaderDataSet
                      ? ReaderField(ReaderDataSet, Struct, DataFieldIndex)
                      : ReaderDataSet->FindField(Struct->DataFields(DataFieldIndex)->FieldName());
  if (Field) MemRec->SetDataValue(DataFieldIndex, Version, Field->AsVariant());
}

void TDataDriverZk::ConsumerClosed(TDataSet*) {
  if (FProviderDataSet) FProviderDataSet->Close();
  SetProviderEOF(true);
}

// ===== resolving =================================================================================

int TDataDriverZk::ApplyUpdates(TMemTableDataZk* Data) {
  TRecordsListZk* List = Data->RecordsList();
  const std::vector<TMemoryRecordZk*> Delta = List->DeltaList();
  RefreshProviderFor(Delta);
  int Result = 0;
  for (TMemoryRecordZk* Rec : Delta) {
    if (!Rec) continue;
    TUpdateErrorActionZk Action = ueaBreakRaiseZk;
    for (;;) {
      Action = ueaBreakRaiseZk;
      try {
        UpdateRecord(Data, Rec);
        ++Result;
        break;
      } catch (const EDatabaseError& E) {
        if (FOnUpdateError)
          FOnUpdateError(this, Data, Rec, Action);
        else
          DefaultUpdateError(Data, Rec, Action);
        if (Action == ueaBreakRaiseZk) throw;
        Rec->SetUpdateError(std::make_unique<TUpdateErrorZk>(std::make_unique<EDatabaseError>(E.Message())));
        if (Action != ueaRetryZk) break;
      }
    }
    if (Action == ueaBreakAbortZk) break;
    if (Action != ueaCountinueSkip) {
      // Merged although it failed: the record keeps its error for the user to see.
      std::unique_ptr<TUpdateErrorZk> Error = Action == ueaCountinueZk ? TakeUpdateError(Rec) : nullptr;
      Rec->MergeChanges();
      if (Error) Rec->SetUpdateError(std::move(Error));
    }
  }
  List->CleanupChangedRecs();
  return Result;
}

// A provider with a client-side cursor keeps the rows it read: before changed or deleted
// records are looked up in it, it reads them again, so a row changed behind the table's back
// is not found. Not while records are still being read from it (that would lose the place).
void TDataDriverZk::RefreshProviderFor(const std::vector<TMemoryRecordZk*>& Delta) {
  if (!FResolveToDataSet || !FProviderDataSet || !FProviderDataSet->Active()) return;
  if (FReaderDataSet == FProviderDataSet && !FProviderEOF) return;
  for (TMemoryRecordZk* Rec : Delta)
    if (Rec && (Rec->UpdateStatus() == usModified || Rec->UpdateStatus() == usDeleted)) {
      // A refresh may put the provider on its first row; its user stays where it was.
      FProviderDataSet->CheckBrowseMode();
      const TBookmark Place = FProviderDataSet->GetBookmark();
      FProviderDataSet->Refresh();
      if (!Place.empty() && FProviderDataSet->BookmarkValid(Place)) FProviderDataSet->GotoBookmark(Place);
      return;
    }
}

void TDataDriverZk::DefaultUpdateError(TMemTableDataZk*, TMemoryRecordZk*, TUpdateErrorActionZk& Action) {
  Action = ueaBreakRaiseZk;
}

void TDataDriverZk::UpdateRecord(TMemTableDataZk* Data, TMemoryRecordZk* MemRec) {
  if (FOnUpdateRecord)
    FOnUpdateRecord(this, Data, MemRec);
  else
    DefaultUpdateRecord(Data, MemRec);
}

String TDataDriverZk::ProviderKeyFields() const {
  if (!FKeyFields.empty()) return FKeyFields;
  String Result;
  for (int I = 0; I < FProviderDataSet->FieldCount(); ++I) {
    TField* F = FProviderDataSet->Fields()->Fields(I);
    if (F->FieldNo() <= 0) continue;
    if (!Result.empty()) Result += u';';
    Result += F->FieldName();
  }
  return Result;
}

// A changed or deleted record the provider no longer has (or has with other values) raises
// "Record not found or changed" into the update-error actions instead of passing as written.
bool TDataDriverZk::DefaultUpdateRecord(TMemTableDataZk*, TMemoryRecordZk* MemRec) {
  if (!FResolveToDataSet || !FProviderDataSet) return false;
  TDataSet* Provider = FProviderDataSet;
  Provider->Open();
  Provider->CheckBrowseMode();
  bool Reading = ReadingFrom(Provider);
  if (Reading) ReturnToReadingPlace();
  Reading = Reading && ReadingFrom(Provider);
  const TNoteReadingPlace Note(Reading ? std::function<void()>([this] { NoteReadingPlace(); }) : nullptr);
  const TDepthZk Own(FOwnProviderChange);
  TProviderPositionZk Position(Provider, Reading ? &FReading : nullptr);
  const TUpdateStatus Status = MemRec->UpdateStatus();
  if (Status == usModified || Status == usDeleted) {
    const String Keys = ProviderKeyFields();
    if (!Provider->Locate(Keys, MemRec->GetDataValues(Keys, dvvOldestValue), {}))
      DatabaseError(RecordChangedText, Provider);
    Position.Leaving();
  }
  if (Status == usDeleted) {
    try {
      Provider->Delete();
    } catch (const Exception& E) {
      if (Position.Arrived()) throw;  // still on its row
      // A handler of the provider's raised once its row was gone: the record goes here too.
      if (Application) Application->HandleException(Provider, E);
    } catch (...) {
      Position.Arrived();
      throw;
    }
    return true;
  }
  TMTDataStructZk* Struct = MemRec->DataStruct();
  bool Posting = false;
  try {
    if (Status == usModified)
      Provider->Edit();
    else
      Provider->Insert();
    for (int I = 0; I < Struct->Count(); ++I) {
      TField* F = Provider->FindField(Struct->DataFields(I)->FieldName());
      // A new row's auto-increment key is the database's to give (and read back below); the
      // table's own placeholder numbers never reach the file.
      if (!F || F->ReadOnly() || (Status == usInserted && F->DataType() == ftAutoInc)) continue;
      F->SetAsVariant(MemRec->GetDataValue(I, dvvValueZk));
    }
    Posting = true;
    Provider->Post();
  } catch (const Exception& E) {
    const TDataSetState S = Provider->State();
    const bool Editing = S == dsEdit || S == dsInsert || S == dsSetKey;
    if (!Posting || Editing) {
      if (Status == usModified) Position.Arrived();  // back on its row
      if (Editing) Provider->Cancel();
      throw;
    }
    // A handler of the provider's raised once the change was posted: the record keeps it.
    if (Application) Application->HandleException(Provider, E);
  }
  // A record the provider does not show keeps what was posted: its current record is another.
  if (!Position.Arrived()) return true;
  const bool Editing = MemRec->EditState() == resBrowseZk;
  if (Editing) MemRec->Edit();
  for (int I = 0; I < Struct->Count(); ++I)
    if (TField* F = Provider->FindField(Struct->DataFields(I)->FieldName()))
      MemRec->SetDataValue(I, dvvValueZk, F->AsVariant());
  if (Editing) MemRec->Post();
  return true;
}

void TDataDriverZk::RefreshRecord(TMemoryRecordZk* MemRec) {
  if (FOnRefreshRecord)
    FOnRefreshRecord(this, MemRec->RecordsList()->MemTableData(), MemRec);
  else
    DefaultRefreshRecord(MemRec);
}

void TDataDriverZk::DefaultRefreshRecord(TMemoryRecordZk* MemRec) {
  if (!FProviderDataSet) return;
  TDataSet* Provider = FProviderDataSet;
  // Closed by the program: opened to be searched, as a change written to it opens it.
  Provider->Open();
  bool Reading = ReadingFrom(Provider);
  if (Reading) ReturnToReadingPlace();
  Reading = Reading && ReadingFrom(Provider);
  const TNoteReadingPlace Note(Reading ? std::function<void()>([this] { NoteReadingPlace(); }) : nullptr);
  TProviderPositionZk Position(Provider, Reading ? &FReading : nullptr);
  const String Keys = ProviderKeyFields();
  const TDataValueVersionZk Version = MemRec->UpdateStatus() == usModified ? dvvOldValueZk : dvvValueZk;
  if (!Provider->Locate(Keys, MemRec->GetDataValues(Keys, Version), {})) throw Exception(KeyNotFoundText);
  for (int I = 0; I < MemRec->DataStruct()->Count(); ++I)
    AssignFieldValue(MemRec->RecordsList()->MemTableData(), MemRec, I, dvvRefreshValue, Provider);
}

// ===== master parameters =========================================================================

bool TDataDriverZk::RefreshReaderParamsFromCursor(TDataSet* DataSet) {
  TParams* Params = ReaderParams();
  if (!Params) return false;
  for (int I = 0; I < Params->Count(); ++I) {
    TParam* P = Params->Items(I);
    if (TField* F = DataSet->FindField(P->Name()))
      if (!VarSameValue(F->AsVariant(), P->Value())) return true;
  }
  return false;
}

void TDataDriverZk::SetReaderParamsFromCursor(TDataSet* DataSet) {
  TParams* Params = ProviderParams();
  if (!Params) return;
  for (int I = 0; I < Params->Count(); ++I) {
    TParam* P = Params->Items(I);
    if (P->Bound()) continue;
    TField* F = DataSet->FieldByName(P->Name());
    P->SetDataType(F->DataType());
    P->SetValue(F->AsVariant());
    P->SetBound(false);
  }
}

REGISTER_CLASS(TDataDriverZk) {}

REGISTER_CLASS(TDataSetDriverZk) {
  Class.Property("KeyFields", &TDataSetDriverZk::KeyFields, &TDataSetDriverZk::SetKeyFields)
      .Property("ProviderDataSet", &TDataSetDriverZk::ProviderDataSet, &TDataSetDriverZk::SetProviderDataSet)
      .Property("ResolveToDataSet", &TDataSetDriverZk::ResolveToDataSet, &TDataSetDriverZk::SetResolveToDataSet,
                true);
}

void RegisterDataDriverClasses() { RegisterClasses({TDataSetDriverZk::ClassInfo()}); }
