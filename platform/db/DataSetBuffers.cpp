// DataSetBuffers.cpp - TDataSet's record-buffer window: the buffer list, filling it forward
// and backward, positioning the descendant's cursor on a buffer, Resync, and bookmarks.
//
// FBuffers holds FBufferCount + 1 tokens; FBuffers[0 .. FRecordCount - 1] hold records,
// FActiveRecord is the current one, FCurrentRecord the buffer the descendant's cursor stands
// on (-1 unknown), and FBuffers[FRecordCount] is the temporary buffer.
#include "platform/db/DataSet.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"
#include "platform/db/DataSource.h"

namespace {

// A read that raises (the descendant failed to fetch the record) may have moved its cursor
// already: it stands on no buffer known, and the next read places it again.
template <class TRead>
bool ReadLosingPlace(TDataSet* Set, TRead Read) {
  try {
    return Read();
  } catch (...) {
    Set->CursorPosChanged();
    throw;
  }
}

}  // namespace

TRecordBuffer TDataSet::ActiveBuffer() const {
  if (FBuffers.empty() || FActiveRecord < 0 ||
      FActiveRecord >= static_cast<int>(FBuffers.size()))
    return 0;
  return FBuffers[FActiveRecord];
}

void TDataSet::SetBufListSize(int Value) {
  int Old = static_cast<int>(FBuffers.size());
  if (Value < Old) {
    for (int I = Old - 1; I >= Value; --I) FreeRecordBuffer(FBuffers[I]);
    FBuffers.resize(Value);
    return;
  }
  for (int I = Old; I < Value; ++I) {
    TRecordBuffer Buffer = AllocRecordBuffer();
    assert(Buffer != 0 && "AllocRecordBuffer must hand out a token");
    FBuffers.push_back(Buffer);
  }
}

void TDataSet::SetBufferCount(int Value) {
  if (FBufferCount == Value) return;
  if (FBufferCount > Value && FRecordCount > 0) {
    // Keep the active record inside the smaller window.
    int Delta = FActiveRecord;
    if (Delta > Value - 1) Delta = Value - 1;
    int Drop = FActiveRecord - Delta;
    for (int I = 0; I < Drop; ++I) MoveBuffer(0, FRecordCount - 1);
    FActiveRecord -= Drop;
    if (FCurrentRecord != -1) FCurrentRecord -= Drop;
    FRecordCount -= Drop;
    if (FRecordCount > Value) FRecordCount = Value;
    if (FCurrentRecord >= FRecordCount) FCurrentRecord = -1;
  }
  SetBufListSize(Value + 1);
  FBufferCount = Value;
  if (IsCursorOpen() && !ComponentState().Contains(csDestroying)) {
    ReadWindow([this] {
      GetNextRecords();
      GetPriorRecords();
    });
  }
}

// As many buffers as the largest window of a link of its sources, kept counted as links come,
// go and resize: a dataset with many sources, or a source with many links, is not walked each time.
// Not while a record is read into the window: its reader counts on the buffers it started with.
void TDataSet::UpdateBufferCount() {
  if (!IsCursorOpen()) return;
  if (Reading()) {
    FBufferCountPutOff = true;
    return;
  }
  FBufferCountPutOff = false;
  SetBufferCount(FSourceWindows.empty() ? 1 : std::max(1, FSourceWindows.rbegin()->first));
}

void TDataSet::UpdatePutOffBufferCount() {
  if (FBufferCountPutOff && !Reading()) UpdateBufferCount();
}

void TDataSet::ApplyPutOffWindowChanges() {
  if (Reading() || FApplyingPutOff) return;
  // A re-read put off again while this one runs waits for the next operation: a handler that
  // asks for one at every read cannot keep this one going.
  FApplyingPutOff = true;
  try {
    const int Before = FBufferCount;
    UpdatePutOffBufferCount();
    if (std::exchange(FResyncPutOff, false) && IsCursorOpen()) {
      UpdateCursorPos();  // around the record now current, where the reads left the cursor
      Resync({});
    } else if (FBufferCount != Before && IsCursorOpen()) {
      // The links placed their windows by the old count as the handler resized them, and the
      // operation told them of its rows before these were read or dropped.
      DataEvent(deDataSetChange, 0);
    }
  } catch (...) {
    FApplyingPutOff = false;
    throw;
  }
  FApplyingPutOff = false;
}

void TDataSet::SourceWindowChanged(const TDataSource* Source, int Before, int After) {
  if (!FDataSources.Contains(Source)) return;
  CountSourceWindow(Before, -1);
  CountSourceWindow(After, 1);
}

void TDataSet::CountSourceWindow(int Size, int Delta) {
  if ((FSourceWindows[Size] += Delta) == 0) FSourceWindows.erase(Size);
}

void TDataSet::ClearBuffers() {
  FRecordCount = 0;
  FActiveRecord = 0;
  FCurrentRecord = -1;
  FBOF = true;
  FEOF = true;
}

void TDataSet::ActivateBuffers() {
  FRecordCount = 1;
  FActiveRecord = 0;
  FCurrentRecord = 0;
  FBOF = false;
  FEOF = false;
}

void TDataSet::MoveBuffer(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  TRecordBuffer Buffer = FBuffers[CurIndex];
  if (CurIndex < NewIndex)
    std::move(FBuffers.begin() + CurIndex + 1, FBuffers.begin() + NewIndex + 1,
              FBuffers.begin() + CurIndex);
  else
    std::move_backward(FBuffers.begin() + NewIndex, FBuffers.begin() + CurIndex,
                       FBuffers.begin() + CurIndex + 1);
  FBuffers[NewIndex] = Buffer;
}

void TDataSet::SetCurrentRecord(int Index) {
  if (FCurrentRecord == Index) return;
  TRecordBuffer Buffer = FBuffers[Index];
  switch (GetBookmarkFlag(Buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(Buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  FCurrentRecord = Index;
}

void TDataSet::InternalSetToRecord(TRecordBuffer Buffer) {
  TBookmark Data;
  GetBookmarkData(Buffer, Data);
  InternalGotoBookmark(Data);
}

bool TDataSet::GetCurrentRecord(TRecordBuffer Buffer) const {
  (void)Buffer;
  return false;
}

void TDataSet::UpdateCursorPos() {
  if (FRecordCount > 0) SetCurrentRecord(FActiveRecord);
}

bool TDataSet::GetNextRecord() {
  TGetMode Mode = gmNext;
  if (FRecordCount > 0) {
    SetCurrentRecord(FRecordCount - 1);
    if (FState == dsInsert && FCurrentRecord == FActiveRecord &&
        GetBookmarkFlag(ActiveBuffer()) == bfCurrent)
      Mode = gmCurrent;
  }
  const bool Result = ReadLosingPlace(this, [&] { return ReadRecord(Mode, true) == grOK; });
  if (!Result) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else {
    if (FRecordCount < FBufferCount) {
      ++FRecordCount;
    } else {
      MoveBuffer(0, FRecordCount);
    }
  }
  FCurrentRecord = FRecordCount - 1;
  return true;
}

bool TDataSet::GetPriorRecord() {
  if (FRecordCount > 0) SetCurrentRecord(0);
  const bool Result = ReadLosingPlace(this, [&] { return ReadRecord(gmPrior, true) == grOK; });
  if (!Result) {
    CursorPosChanged();
    return false;
  }
  if (FRecordCount == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(FRecordCount, 0);
    if (FRecordCount < FBufferCount) {
      ++FRecordCount;
      ++FActiveRecord;
    }
  }
  FCurrentRecord = 0;
  return true;
}

int TDataSet::GetNextRecords() {
  int Result = 0;
  while (FRecordCount < FBufferCount && GetNextRecord()) ++Result;
  return Result;
}

int TDataSet::GetPriorRecords() {
  int Result = 0;
  while (FRecordCount < FBufferCount && GetPriorRecord()) ++Result;
  return Result;
}

TGetResult TDataSet::ReadRecord(TGetMode Mode, bool DoCheck) {
  const TRecordBuffer Outer = std::exchange(FReadBuffer, FBuffers[FRecordCount]);
  try {
    const TGetResult Result = GetRecord(FReadBuffer, Mode, DoCheck);
    FReadBuffer = Outer;
    // A read outside any window operation: its caller's count is the new one from here on.
    if (FWindowReads == 0) UpdatePutOffBufferCount();
    return Result;
  } catch (...) {
    FReadBuffer = Outer;
    throw;
  }
}

bool TDataSet::KeepReadFailure(TRecordBuffer Buffer) {
  if (FWindowReads == 0 || Buffer != FReadBuffer) return false;
  if (!FWindowReadFailure) FWindowReadFailure = std::current_exception();
  return true;
}

bool TDataSet::KeepFilterFailure() {
  if (FWindowReads == 0) return false;
  if (!FWindowReadFailure) FWindowReadFailure = std::current_exception();
  return true;
}

void TDataSet::ReadWindow(const std::function<void()>& Body) {
  std::exception_ptr Failure;
  {
    const TInUse Use(this);
    ++FWindowReads;
    KeepFirstFailure(Failure, Body);
    // An error that stopped the operation is the one its caller hears of.
    if (--FWindowReads == 0 && FWindowReadFailure) {
      if (!Failure) Failure = FWindowReadFailure;
      FWindowReadFailure = nullptr;
    }
    if (FWindowReads == 0) KeepFirstFailure(Failure, [this] { ApplyPutOffWindowChanges(); });
  }
  if (Failure) std::rethrow_exception(Failure);
}

// The window is read again from the cursor's record. A read that raises before any record is
// in it leaves the window empty: what it held may be rows the dataset no longer has. A record
// whose calculation raises is no such failure: it stands in the window (ReadWindow). Asked
// while a record is read into the window, it is done once that read's operation is.
void TDataSet::Resync(TResyncMode Mode) {
  // No window yet (an open's handler asking before the buffers are made) or none any more: the
  // open reads it, a closed dataset shows none.
  if (FBuffers.empty()) return;
  if (Reading()) {
    FResyncPutOff = true;
    return;
  }
  ReadWindow([&] { ReadWindowAgain(Mode); });
}

void TDataSet::ReadWindowAgain(TResyncMode Mode) {
  bool Found = false;
  try {
    Found = ReadLosingPlace(this, [&] {
      if (Mode.Contains(rmExact)) {
        CursorPosChanged();
        if (ReadRecord(gmCurrent, true) != grOK) DatabaseError(DBText::RecordNotFound, this);
        return true;
      }
      return ReadRecord(gmCurrent, false) == grOK || ReadRecord(gmNext, false) == grOK ||
             ReadRecord(gmPrior, false) == grOK;
    });
  } catch (...) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    throw;
  }
  if (!Found) {
    ClearBuffers();
    DataEvent(deDataSetChange, 0);
    return;
  }
  int Count = Mode.Contains(rmCenter) ? (FBufferCount - 1) / 2 : FActiveRecord;
  MoveBuffer(FRecordCount, 0);
  ActivateBuffers();
  try {
    while (Count > 0 && GetPriorRecord()) --Count;
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  DataEvent(deDataSetChange, 0);
}

int TDataSet::GetRecordCount() const { return -1; }

// ===== bookmarks ===============================================================================

bool TDataSet::BookmarkAvailable() const {
  return (FState == dsBrowse || FState == dsEdit || FState == dsInsert) && !IsEmpty() &&
         GetBookmarkFlag(ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() const {
  TBookmark Result;
  if (BookmarkAvailable()) GetBookmarkData(ActiveBuffer(), Result);
  return Result;
}

bool TDataSet::BookmarkValid(const TBookmark& Bookmark) const {
  (void)Bookmark;
  return false;
}

int TDataSet::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
  if (Bookmark1.empty() || Bookmark2.empty())
    return Bookmark1.empty() == Bookmark2.empty() ? 0 : Bookmark1.empty() ? -1 : 1;
  return Bookmark1 < Bookmark2 ? -1 : Bookmark2 < Bookmark1 ? 1 : 0;
}
