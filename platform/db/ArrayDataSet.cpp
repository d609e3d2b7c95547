// ArrayDataSet.cpp - TArrayDataSet: the record buffers, the cursor over the rows, posting and
// deleting, filtering and the master restriction.
#include "platform/db/ArrayDataSet.h"

#include <algorithm>
#include <cstring>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/Unthrowing.h"
#include "platform/db/ChangedRows.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FilterExpr.h"
#include "platform/db/MasterParams.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

TArrayDataSet::TArrayDataSet(TComponent* AOwner)
    : TDataSet(AOwner),
      FParams(std::make_unique<TParams>()),
      FMasterLink(std::make_unique<TMasterParamsLink>(this, FParams.get())) {
  FMasterLink->OnMasterChange = [this] { MasterChanged(); };
}

// The dataset is marked as destroying before it closes, and the master link is let go only after
// the close has run.
TArrayDataSet::~TArrayDataSet() {
  Destroying();
  CloseForFree();
  FMasterLink->SetDataSource(nullptr);
}

// The master source is whatever the link holds, so a null here means no master restriction at all:
// MasterAccepts then passes every row.
TDataSource* TArrayDataSet::MasterSource() const { return FMasterLink->DataSource(); }

// When the link does not follow the master by itself, the detail is re-run here. For example,
// clearing the master source of an open dataset reselects every row, because MasterAccepts now
// accepts them all.
void TArrayDataSet::SetMasterSource(TDataSource* Value) {
  FMasterLink->SetDataSource(Value);
  // An open master is followed by the link itself as it meets it.
  if (Active() && !FMasterLink->Active()) MasterChanged();
}

void TArrayDataSet::MasterChanged() {
  // The parameter values are taken up even while the dataset is closed; InternalOpen applies them
  // again before it selects rows.
  FMasterLink->ApplyMasterValues();
  if (!Active()) return;
  // A re-run of the detail: its rows are selected again for the new master values. A pending
  // edit is posted first, not dropped with the rows; one that cannot be keeps the rows it had.
  std::exception_ptr Failure = LeaveEditingToFollow();
  // Active() is asked again because leaving the edit runs the dataset's handlers. A failure of the
  // re-run is kept only if leaving the edit did not already fail, and the first failure is
  // rethrown only after both steps have run.
  if (Active()) KeepFirstFailure(Failure, [this] { RunAgain(); });
  if (Failure) std::rethrow_exception(Failure);
}

// A close its handler refused leaves it open: the rows are selected again in place (an error
// there goes to the application), and the error goes on.
void TArrayDataSet::RunAgain() {
  try {
    // The default fields stay across the close: the open takes them back if the definitions
    // did not change meanwhile, so a follow neither frees nor makes fields.
    FKeepFields = true;
    Close();
    FKeepFields = false;
  } catch (...) {
    FKeepFields = false;
    if (Active()) {
      // This repeats InternalOpen's order of steps: the master values were applied in
      // MasterChanged, and RememberRun follows them as it does at open.
      FMasterLink->RememberRun();
      // The cursor goes back before the first row, as InternalOpen leaves it.
      FCursor = -1;
      RunUnthrowing(this, [this] { Resync({}); });
    }
    // If the close got through InternalClose before raising, the dataset is closed and the fields
    // it kept are destroyed. If the dataset is still open, DropKeptFields leaves the fields alone.
    DropKeptFields();
    throw;
  }
  try {
    Open();
  } catch (...) {
    // If TakeBackKeptFields already ran, FFieldsKept is false and nothing is destroyed; otherwise
    // the fields kept by the close go.
    DropKeptFields();
    throw;
  }
}

// A re-run that raised leaves the dataset closed as any close does: without default fields.
void TArrayDataSet::DropKeptFields() {
  // Fields of an open dataset are in use, so they are never destroyed here.
  if (!FFieldsKept || Active()) return;
  FFieldsKept = false;
  DestroyFields();
}

void TArrayDataSet::AddRow(const std::vector<Variant>& Values) {
  // Ids only ever grow, so a row's identity is never given to another row, even after deletes or
  // ClearRows.
  TRow Row{FNextId++, Values};
  // The values are fitted to the definitions: with 3 definitions, {1} becomes {1, Null, Null}, and
  // 5 values keep only the first 3.
  Row.Values.resize(static_cast<std::size_t>(FieldDefs()->Count()), Variant::MakeNull());
  FRows.push_back(std::move(Row));
  // The window is reread only while browsing, so buffers that are being edited or inserted are not
  // overwritten.
  if (Active() && State() == dsBrowse) Resync({});
}

void TArrayDataSet::ClearRows() {
  // FNextId is not reset, so a bookmark taken before the clear names no row afterwards.
  FRows.clear();
  FCursor = -1;
  if (Active()) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
  }
}

// ===== buffers =================================================================================

TRecordBuffer TArrayDataSet::AllocRecordBuffer() {
  // Handles are 1-based indexes into FCache, and 0 means no buffer. A freed slot is reused before
  // the cache grows. For example, with three buffers and the second one freed, the next call
  // returns 2. Each TBuf sits behind a unique_ptr, so a reference from Buf() stays valid when the
  // vector grows.
  for (std::size_t I = 0; I < FCache.size(); ++I) {
    if (!FCache[I]->InUse) {
      FCache[I]->InUse = true;
      return static_cast<TRecordBuffer>(I + 1);
    }
  }
  FCache.push_back(std::make_unique<TBuf>());
  FCache.back()->InUse = true;
  return static_cast<TRecordBuffer>(FCache.size());
}

void TArrayDataSet::FreeRecordBuffer(TRecordBuffer& Buffer) {
  if (Buffer > 0) {
    TBuf& B = Buf(Buffer);
    B.InUse = false;
    // The values are dropped so that a reused slot starts empty; InternalInitRecord or FillBuffer
    // sizes it again.
    B.Values.clear();
  }
  Buffer = 0;
}

int TArrayDataSet::SlotOf(const TField* Field) const {
  // A data field's slot is its FieldNo minus 1.
  if (Field->FieldNo() > 0) return Field->FieldNo() - 1;
  auto It = std::find(FExtraSlots.begin(), FExtraSlots.end(), Field);
  // A field without a definition (calculated or lookup) gets the next slot after the definitions
  // the first time it is asked for. With 4 definitions, the first such field gets slot 4 and the
  // next gets slot 5. FExtraSlots is mutable because GetFieldData is const, and InternalClose
  // empties it.
  if (It == FExtraSlots.end()) It = FExtraSlots.insert(It, Field);
  return FieldDefs()->Count() + static_cast<int>(It - FExtraSlots.begin());
}

int TArrayDataSet::SlotCount() const {
  return FieldDefs()->Count() + static_cast<int>(FExtraSlots.size());
}

void TArrayDataSet::InternalInitRecord(TRecordBuffer Buffer) {
  TBuf& B = Buf(Buffer);
  B.Values.assign(static_cast<std::size_t>(SlotCount()), Variant::MakeNull());
  // Id 0 names no row, since FNextId starts at 1, so FindRow on a fresh buffer returns -1.
  B.Id = 0;
}

void TArrayDataSet::FillBuffer(TRecordBuffer Buffer, int RowIndex) {
  TBuf& B = Buf(Buffer);
  const TRow& Row = FRows[RowIndex];
  B.Id = Row.Id;
  B.Flag = bfCurrent;
  B.Values.assign(Row.Values.begin(), Row.Values.end());
  // The definition values are copied from the row, and the extra slots are padded with Null before
  // GetCalcFields fills them in.
  B.Values.resize(static_cast<std::size_t>(SlotCount()), Variant::MakeNull());
  GetCalcFields(Buffer);
}

TArrayDataSet::TBuf* TArrayDataSet::StateBuffer() const {
  TRecordBuffer Buffer = 0;
  switch (State()) {
    case dsBrowse:
      // Browsing an empty dataset gives no buffer, so every field reads as having no value.
      if (!IsEmpty()) Buffer = ActiveBuffer();
      break;
    case dsEdit: case dsInsert: case dsNewValue: case dsOldValue: case dsCurValue:
      Buffer = ActiveBuffer();
      break;
    case dsCalcFields:
      Buffer = CalcBuffer();
      break;
    case dsFilter:
      // dsFilter reads the temporary buffer that Accept fills for the row under test.
      Buffer = TempBuffer();
      break;
    default:
      break;
  }
  return Buffer > 0 ? &Buf(Buffer) : nullptr;
}

bool TArrayDataSet::GetFieldData(TField* Field, Variant* Value) const {
  TBuf* B = StateBuffer();
  if (!B) return false;
  const int Index = SlotOf(Field);
  // The value is copied once, straight from where it is kept.
  const Variant* V = Index < static_cast<int>(B->Values.size()) ? &B->Values[Index] : nullptr;
  // The old value of a data field is read from the stored row, not from the buffer being edited. A
  // row not yet posted has no stored row, so it has no old value.
  if (State() == dsOldValue && Field->FieldNo() > 0) {
    int Row = FindRow(B->Id);
    V = Row >= 0 ? &FRows[Row].Values[Field->FieldNo() - 1] : nullptr;
  }
  // Returning false tells the caller the field is Null; an Empty variant is treated the same way.
  if (!V || V->IsNull() || V->IsEmpty()) return false;
  if (Value) *Value = *V;
  return true;
}

void TArrayDataSet::SetFieldData(TField* Field, const Variant* Value) {
  TDataSetState S = State();
  // Any other state raises NotEditing before anything is validated or stored.
  if (S != dsEdit && S != dsInsert && S != dsSetKey && S != dsCalcFields && S != dsFilter &&
      S != dsNewValue && S != dsInternalCalc)
    DatabaseError(DBText::NotEditing, this);
  TBuf* B = StateBuffer();
  if (!B) return;
  const int Index = SlotOf(Field);
  // Validation runs before the buffer is touched.
  Field->Validate(Value);
  // A slot given to a field after this buffer was filled is made room for on demand.
  if (static_cast<int>(B->Values.size()) <= Index) B->Values.resize(Index + 1, Variant::MakeNull());
  B->Values[Index] = Value ? *Value : Variant::MakeNull();
  // deFieldChange is sent only for edits, inserts and set-key, not for the internal calculation,
  // filter and new-value states.
  if (S != dsCalcFields && S != dsFilter && S != dsNewValue && S != dsInternalCalc)
    DataEvent(deFieldChange, reinterpret_cast<std::intptr_t>(Field));
}

// ===== cursor ==================================================================================

bool TArrayDataSet::MasterAccepts(const TRow& Row) const {
  if (!MasterSource()) return true;
  for (int I = 0; I < FParams->Count(); ++I) {
    TParam* Param = FParams->Items(I);
    int Def = FieldDefs()->IndexOf(Param->Name());
    // Only parameters that are bound and named like a field definition restrict the rows.
    if (Def < 0 || !Param->Bound()) continue;
    const Variant& V = Row.Values[Def];
    // A Null on either side never matches, so a master whose key is Null shows no detail rows.
    if (Param->IsNull() || V.IsNull() || !VarSameValue(V, Param->Value())) return false;
  }
  return true;
}

bool TArrayDataSet::Accept(int RowIndex) {
  // The master restriction is checked first; the filter never runs on a row the master excludes.
  if (!MasterAccepts(FRows[RowIndex])) return false;
  if (!Filtered() || (!FFilterExpr && !OnFilterRecord())) return true;
  // The temporary dsFilter state makes field reads, through StateBuffer, use TempBuffer, which
  // holds the row under test.
  TDataSetState Saved = SetTempState(dsFilter);
  bool Accepted = true;
  try {
    FillBuffer(TempBuffer(), RowIndex);
    if (FFilterExpr) Accepted = TExprEvaluator(FilterOptions()).IsTrue(*FFilterExpr->Root());
    // OnFilterRecord runs only for rows that the expression accepted.
    if (Accepted) DoFilterRecord(Accepted);
  } catch (...) {
    // The state is restored before KeepFilterFailure decides whether the row keeps its verdict so
    // far or the error is rethrown.
    RestoreState(Saved);
    if (KeepFilterFailure()) return Accepted;
    throw;
  }
  RestoreState(Saved);
  return Accepted;
}

TGetResult TArrayDataSet::GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) {
  const int Count = static_cast<int>(FRows.size());
  switch (GetMode) {
    case gmCurrent:
      // FCursor runs from -1, meaning before the first row, to Count, meaning after the last.
      // gmCurrent fails on either end and on a row that the filter or master no longer accepts.
      if (FCursor < 0 || FCursor >= Count || !Accept(FCursor)) {
        if (DoCheck) DatabaseError(DBText::NoDataFound, this);
        return grError;
      }
      break;
    case gmNext:
      // The cursor steps past rejected rows. For example, with rows 0 to 3 where 1 and 3 are
      // rejected, moving next from 0 lands on 2, and moving next from 2 returns grEOF with FCursor
      // at 4.
      do {
        ++FCursor;
      } while (FCursor < Count && !Accept(FCursor));
      if (FCursor >= Count) {
        FCursor = Count;
        return grEOF;
      }
      break;
    case gmPrior:
      // A cursor beyond Count is first brought back to Count, so the first step lands on the last
      // row.
      if (FCursor > Count) FCursor = Count;
      do {
        --FCursor;
      } while (FCursor >= 0 && !Accept(FCursor));
      if (FCursor < 0) {
        FCursor = -1;
        return grBOF;
      }
      break;
  }
  FillBuffer(Buffer, FCursor);
  return grOK;
}

int TArrayDataSet::FindRow(Int64 Id) const {
  // The search is linear because rows hold no index by Id.
  for (std::size_t I = 0; I < FRows.size(); ++I)
    if (FRows[I].Id == Id) return static_cast<int>(I);
  return -1;
}

void TArrayDataSet::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const {
  // A bookmark is the 8 bytes of the row Id.
  Data.resize(sizeof(Int64));
  std::memcpy(Data.data(), &Buf(Buffer).Id, sizeof(Int64));
}

void TArrayDataSet::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  // Data of any other size leaves the buffer's Id unchanged.
  if (Data.size() == sizeof(Int64)) std::memcpy(&Buf(Buffer).Id, Data.data(), sizeof(Int64));
}

TBookmarkFlag TArrayDataSet::GetBookmarkFlag(TRecordBuffer Buffer) const { return Buf(Buffer).Flag; }
void TArrayDataSet::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) { Buf(Buffer).Flag = Value; }

void TArrayDataSet::InternalGotoBookmark(const TBookmark& Bookmark) {
  Int64 Id = 0;
  // A bookmark of the wrong size leaves Id at 0, which names no row, so the call raises
  // RecordNotFound.
  if (Bookmark.size() == sizeof(Int64)) std::memcpy(&Id, Bookmark.data(), sizeof(Int64));
  int Row = FindRow(Id);
  if (Row < 0) DatabaseError(DBText::RecordNotFound, this);
  FCursor = Row;
}

bool TArrayDataSet::BookmarkValid(const TBookmark& Bookmark) const {
  // No bookmark is valid while the cursor is closed, and the bookmark of a deleted row is invalid
  // too.
  if (!FOpen || Bookmark.size() != sizeof(Int64)) return false;
  Int64 Id = 0;
  std::memcpy(&Id, Bookmark.data(), sizeof(Int64));
  return FindRow(Id) >= 0;
}

int TArrayDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
  if (Bookmark1.size() != sizeof(Int64) || Bookmark2.size() != sizeof(Int64))
    return TDataSet::CompareBookmarks(Bookmark1, Bookmark2);
  Int64 A = 0, B = 0;
  std::memcpy(&A, Bookmark1.data(), sizeof(Int64));
  std::memcpy(&B, Bookmark2.data(), sizeof(Int64));
  // Bookmarks are ordered by where their rows stand now, not by Id, since an insert can place a
  // newer row before older ones. A row that is gone has position -1 and sorts first.
  int RowA = FindRow(A), RowB = FindRow(B);
  return RowA < RowB ? -1 : RowA > RowB ? 1 : 0;
}

// Both ends sit just outside the rows, so the next gmNext or gmPrior lands on the first or last
// accepted row.
void TArrayDataSet::InternalFirst() { FCursor = -1; }
void TArrayDataSet::InternalLast() { FCursor = static_cast<int>(FRows.size()); }

int TArrayDataSet::GetRecordCount() const {
  CheckActive();
  // Accept switches the temporary state and fills TempBuffer, so the count casts away const; the
  // filter runs once for every row.
  auto* Self = const_cast<TArrayDataSet*>(this);
  int Count = 0;
  for (int I = 0; I < RowCount(); ++I)
    if (Self->Accept(I)) ++Count;
  return Count;
}

int TArrayDataSet::GetRecNo() const {
  CheckActive();
  TBuf* B = StateBuffer();
  // A buffer not on a stored row, such as one being inserted or one at BOF or EOF, has no record
  // number.
  if (!B || B->Flag != bfCurrent) return -1;
  auto* Self = const_cast<TArrayDataSet*>(this);
  int No = 0;
  for (int I = 0; I < RowCount(); ++I) {
    if (!Self->Accept(I)) continue;
    ++No;
    // Record numbers are 1-based among accepted rows only.
    if (FRows[I].Id == B->Id) return No;
  }
  return -1;
}

void TArrayDataSet::SetRecNoValue(int Value) {
  CheckBrowseMode();
  // Values below 1 and a dataset with no accepted row leave the cursor where it is. With 3
  // accepted rows, a value of 5 moves to the third.
  if (Value < 1) return;
  int No = 0, Target = -1;
  for (int I = 0; I < RowCount(); ++I) {
    if (!Accept(I)) continue;
    Target = I;  // past the last row stays on the last
    if (++No == Value) break;
  }
  if (Target < 0) return;
  DoBeforeScroll();
  FCursor = Target;
  Resync({rmCenter});
  DoAfterScroll();
}

// ===== open, close =============================================================================

void TArrayDataSet::InternalOpen() {
  // Kept fields must be taken back or destroyed before the check below, which counts Fields().
  const bool FieldsTakenBack = TakeBackKeptFields();
  if (FieldDefs()->Count() == 0 && Fields()->Count() == 0)
    DatabaseError(DBText::NoFieldsDefined, this);
  if (!FieldsTakenBack && DefaultFields()) {
    CreateFields();
    // The change counters are recorded so that a later re-run can tell whether these fields still
    // fit.
    FFieldsMade = {FieldDefs()->Changes(), FieldListChanges()};
  }
  BindFields(true);
  SetBookmarkSize(sizeof(Int64));
  FCursor = -1;
  // FOpen must be set before FilterChanged, which parses the filter only for an open cursor.
  FOpen = true;
  FMasterLink->ApplyMasterValues();
  FMasterLink->RememberRun();
  FilterChanged();
  ++FRunCount;
}

// The default fields kept by a re-run's close are its own again when neither the definitions
// nor the field list changed since they were made; else they go, and the open makes them anew
// (or takes the persistent fields added meanwhile).
bool TArrayDataSet::TakeBackKeptFields() {
  if (!FFieldsKept) return false;
  FFieldsKept = false;
  // For example, if the definitions changed between the re-run's close and this open, the counters
  // differ and the fields are destroyed.
  if (FFieldsMade.Defs == FieldDefs()->Changes() && FFieldsMade.List == FieldListChanges()) {
    SetDefaultFields(true);
    return true;
  }
  DestroyFields();
  // Persistent fields added while the dataset was closed turn default fields off.
  SetDefaultFields(Fields()->Count() == 0);
  return false;
}

void TArrayDataSet::InternalClose() {
  BindFields(false);
  if (DefaultFields()) {
    FFieldsKept = FKeepFields && FFieldsMade.Defs == FieldDefs()->Changes() &&
                  FFieldsMade.List == FieldListChanges();
    if (!FFieldsKept) DestroyFields();
  }
  // Extra slots belong to fields that may just have been destroyed, so they are assigned afresh
  // after the next open.
  FExtraSlots.clear();
  FFilterExpr.reset();
  FOpen = false;
  FCursor = -1;
}

// ===== editing =================================================================================

void TArrayDataSet::StoreBuffer(const TBuf& Buffer, TRow& Row) {
  // Only definition slots reach the row; calculated and lookup values stay in the buffer.
  const std::size_t Count = std::min(Row.Values.size(), Buffer.Values.size());
  std::copy(Buffer.Values.begin(), Buffer.Values.begin() + Count, Row.Values.begin());
}

void TArrayDataSet::InternalAddRecord(TRecordBuffer Buffer, bool Append) {
  TBuf& B = Buf(Buffer);
  TRow Row{FNextId++, std::vector<Variant>(static_cast<std::size_t>(FieldDefs()->Count()), Variant::MakeNull())};
  StoreBuffer(B, Row);
  // Auto-increment fields take the next free number, so the key is readable after posting.
  for (int I = 0; I < FieldDefs()->Count(); ++I) {
    // Only a Null auto-increment value is filled in. With existing values 1, 4 and 2, the new row
    // gets 5; with no values, it gets 1.
    if (FieldDefs()->Items(I)->DataType() != ftAutoInc || !Row.Values[I].IsNull()) continue;
    Int64 Max = 0;
    for (const TRow& Other : FRows)
      if (!Other.Values[I].IsNull()) Max = std::max(Max, Other.Values[I].AsInt64());
    Row.Values[I] = Variant(static_cast<int>(Max + 1));
  }
  int At = static_cast<int>(FRows.size());
  // Appends and buffers flagged EOF go to the end. Otherwise the row is inserted at the current
  // row's index, pushing that row down, or at 0 from BOF.
  if (!Append && B.Flag != bfEOF) {
    int Current = FindRow(B.Id);
    if (Current >= 0) At = Current;
    else if (B.Flag == bfBOF) At = 0;
  }
  // The buffer is made to name the new row, so its bookmark and GetRecNo find it after the post.
  B.Id = Row.Id;
  FRows.insert(FRows.begin() + At, std::move(Row));
  FCursor = At;
}

void TArrayDataSet::InternalPost() {
  // The base class's post steps run before the row is stored.
  TDataSet::InternalPost();
  TBuf& B = Buf(ActiveBuffer());
  if (State() == dsInsert) {
    // An insert made past the last row is appended; any other insert is placed where the cursor
    // stood.
    InternalAddRecord(ActiveBuffer(), B.Flag == bfEOF);
    return;
  }
  int Row = FindRow(B.Id);
  if (Row < 0) DatabaseError(DBText::RecordNotFound, this);
  StoreBuffer(B, FRows[Row]);
  FCursor = Row;
}

void TArrayDataSet::InternalDelete() {
  int Row = FindRow(Buf(ActiveBuffer()).Id);
  if (Row < 0) DatabaseError(DBText::RecordNotFound, this);
  FRows.erase(FRows.begin() + Row);
  // The cursor keeps the index, which now holds the row that followed the deleted one, or Count if
  // the deleted row was last.
  FCursor = Row;
}

// ===== filtering ===============================================================================

void TArrayDataSet::FilterChanged() {
  FFilterExpr.reset();
  // A closed dataset gets its expression when InternalOpen calls this method; blank text means no
  // expression, leaving only OnFilterRecord.
  if (FOpen && Filtered() && !Trim(Filter()).empty())
    FFilterExpr = std::make_unique<TExprParser>(this, Filter(), FilterOptions());
}

void TArrayDataSet::SetFiltered(bool Value) {
  if (Value == Filtered()) return;
  // Any pending edit is left before the rows change under it.
  if (Active()) CheckBrowseMode();
  TDataSet::SetFiltered(Value);
  FilterChanged();
  if (Active()) FirstOfChangedRows(this);
}

void TArrayDataSet::SetFilterText(const String& Value) {
  if (Value == Filter()) return;
  if (Active()) CheckBrowseMode();
  TDataSet::SetFilterText(Value);
  FilterChanged();
  // Changing the text moves the cursor only when filtering is on, since otherwise the set of rows
  // is unchanged.
  if (Active() && Filtered()) FirstOfChangedRows(this);
}

void TArrayDataSet::SetOnFilterRecord(TFilterRecordEvent Value) {
  if (Active()) CheckBrowseMode();
  TDataSet::SetOnFilterRecord(std::move(Value));
  if (Active() && Filtered()) FirstOfChangedRows(this);
}
