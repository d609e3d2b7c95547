// MemTableZkPlaces.cpp - where the memory table stands and what its bookmarks name.
//
// A record buffer and a bookmark keep the row their record stood on, that record's number in
// its records list (TMemoryRecordZk::HashCode, never given twice) and the table's count of
// changes made through other tables over the same records at that time. While no such change
// came, a bookmark names its row, as the table's own inserts, deletes, filters and sorts leave
// it. A change through another table shifts rows the table did not move itself: from then on a
// bookmark names its record wherever it stands, and nothing once the record has gone. The
// record being edited and the one under the cursor are followed by record as such a change
// comes, so a post, a cancel or a move never reaches another record.
#include "gridlib/memtable/MemTableZk.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk_p.h"

namespace {

struct TBookmarkParts {
  std::int32_t Row = 0;
  std::uint32_t Hash = 0;  // 0: the row alone
  std::uint32_t Age = 0;
};

constexpr std::size_t BookmarkBytes = sizeof(TBookmarkParts);

TBookmarkParts PartsOf(const void* Data, std::size_t Size) {
  TBookmarkParts Parts;
  std::memcpy(&Parts, Data, std::min(Size, BookmarkBytes));
  return Parts;
}

template <class TBytes>
TBytes BytesOf(const TBookmarkParts& Parts) {
  TBytes Result(BookmarkBytes, 0);
  std::memcpy(Result.data(), &Parts, BookmarkBytes);
  return Result;
}

}  // namespace

// ===== bookmarks =================================================================================

int TCustomMemTableZk::BookmarkToRecNo(const TBookmark& Bookmark) {
  return Bookmark.size() < sizeof(std::int32_t) ? 0 : PartsOf(Bookmark.data(), Bookmark.size()).Row;
}

TBookmark TCustomMemTableZk::RecNoToBookmark(int RecNo) { return BytesOf<TBookmark>({RecNo, 0, 0}); }

int TCustomMemTableZk::BookmarkStrToRecNo(const std::string& Bookmark) {
  return Bookmark.size() < sizeof(std::int32_t) ? 0 : PartsOf(Bookmark.data(), Bookmark.size()).Row;
}

std::string TCustomMemTableZk::RecNoToBookmarkStr(int RecNo) { return BytesOf<std::string>({RecNo, 0, 0}); }

TBookmark TCustomMemTableZk::BookmarkOf(const TRecBuf& B) const {
  return BytesOf<TBookmark>({B.Bookmark, B.RecordHash, B.RowsAge});
}

void TCustomMemTableZk::GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const {
  Data = BookmarkOf(RecBufOf(Buffer));
}

void TCustomMemTableZk::SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) {
  TRecBuf& B = RecBufOf(Buffer);
  const TBookmarkParts Parts = PartsOf(Data.data(), Data.size());
  B.Bookmark = Parts.Row;
  B.RecordHash = Parts.Hash;
  B.RowsAge = Parts.Age;
}

TBookmarkFlag TCustomMemTableZk::GetBookmarkFlag(TRecordBuffer Buffer) const {
  return RecBufOf(Buffer).BookmarkFlag;
}

void TCustomMemTableZk::SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) {
  RecBufOf(Buffer).BookmarkFlag = Value;
}

TBookmark TCustomMemTableZk::GetBookmark() const {
  if (!FInstantBuffers.empty()) return BookmarkOf(RecBufOf(FInstantBuffers.back()));
  return TDataSet::GetBookmark();
}

// The 1-based row a bookmark names now; 0 when its record has gone from the view.
int TCustomMemTableZk::BookmarkRow(const TBookmark& Bookmark) const {
  if (Bookmark.size() < sizeof(std::int32_t)) return 0;
  const TBookmarkParts Parts = PartsOf(Bookmark.data(), Bookmark.size());
  if (Parts.Hash == 0 || Parts.Age == FOtherChanges) return Parts.Row;
  return RowOfRecord(Parts.Row - 1, Parts.Hash) + 1;
}

bool TCustomMemTableZk::BookmarkValid(const TBookmark& Bookmark) const {
  if (!FActive) return false;
  const int N = BookmarkRow(Bookmark);
  return N > 0 && ViewCount() >= N;
}

int TCustomMemTableZk::CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const {
  if (Bookmark1.empty() && Bookmark2.empty()) return 0;
  if (Bookmark1.empty()) return -1;
  if (Bookmark2.empty()) return 1;
  const int A = BookmarkRow(Bookmark1), B = BookmarkRow(Bookmark2);
  return A < B ? -1 : A > B ? 1 : 0;
}

void TCustomMemTableZk::InternalGotoBookmark(const TBookmark& Bookmark) {
  const int N = BookmarkRow(Bookmark);
  if (N < 1 || N > ViewCount()) DatabaseError(DBText::RecordNotFound, this);
  FRecordPos = N - 1;
  FInstantReadCurRowNum = N - 1;
}

// A buffer whose record has gone leaves the cursor on its row, now another record's (or past
// the last): the framework's resync then finds the nearest one, as after a delete.
void TCustomMemTableZk::InternalSetToRecord(TRecordBuffer Buffer) {
  bool Gone = false;
  const int Row = PlaceOf(RecBufOf(Buffer), Gone);
  if (Gone) {
    FRecordPos = std::clamp(Row, 0, ViewCount());
    FInstantReadCurRowNum = FRecordPos;
    return;
  }
  if (Row < 0 || Row >= ViewCount()) DatabaseError(DBText::RecordNotFound, this);
  FRecordPos = Row;
  FInstantReadCurRowNum = Row;
}

// ===== records by number =========================================================================

// The record numbered Hash: the one on Row when it is there, else searched for among every
// record the container holds (it may stand elsewhere or be hidden by the view). nullptr when
// it has gone.
TMemoryRecordZk* TCustomMemTableZk::RecordOfHash(int Row, unsigned Hash) const {
  if (Hash == 0) return nullptr;
  if (Row >= 0 && Row < ViewCount())
    if (TMemoryRecordZk* Rec = ViewRecord(Row); Rec && Rec->HashCode() == Hash) return Rec;
  TMemoryRecordZk* Found = nullptr;
  ViewData()->RecordsList()->ActiveList().ForEach([&](TMemoryRecordZk* Rec) {
    if (Rec->HashCode() == Hash) Found = Rec;
  });
  return Found;
}

// The view row of the record numbered Hash, last seen on Row; -1 when it is not in the view.
int TCustomMemTableZk::RowOfRecord(int Row, unsigned Hash) const {
  if (Hash != 0 && Row >= 0 && Row < ViewCount())
    if (TMemoryRecordZk* Rec = ViewRecord(Row); Rec && Rec->HashCode() == Hash) return Row;
  TMemoryRecordZk* Rec = RecordOfHash(-1, Hash);
  return Rec ? FRecordsView->IndexOf(Rec) : -1;
}

// Where a buffer's record stands: its row unless another table's change came since the buffer
// was filled. Gone: its record is no longer in the view, and the row is the one it stood on.
// The buffer's record object is not read: a browsing buffer may outlive it.
int TCustomMemTableZk::PlaceOf(const TRecBuf& B, bool& Gone) const {
  Gone = false;
  const int Row = B.Bookmark > std::numeric_limits<int>::min() ? B.Bookmark - 1 : -1;  // a new record's: none
  if (B.RecordHash == 0 || B.RowsAge == FOtherChanges) return Row;
  const int Found = RowOfRecord(Row, B.RecordHash);
  Gone = Found < 0;
  return Gone ? Row : Found;
}

// The record the active buffer edits. When it has gone (deleted through another table) a
// post is refused with "Record not found", if Required; else nullptr.
TMemoryRecordZk* TCustomMemTableZk::EditedRecord(bool Required) const {
  const TRecBuf& B = RecBufOf(ActiveBuffer());
  TMemoryRecordZk* Rec = B.MemRec ? B.MemRec : RecordOfHash(B.RecordNumber, B.RecordHash);
  if (!Rec && Required) DatabaseError(DBText::RecordNotFound, this);
  return Rec;
}

// ===== changes through other tables ==============================================================

bool TCustomMemTableZk::ChangeIsOwn() const {
  return FRecordsViewUpdating > 0 || FOwnChanges > 0 || !FRecordsView->InContainerEvent();
}

// Rows may have shifted under the table: the framework finds the cursor again from the active
// buffer before it next moves, and the record being edited gets its new row. An edited record
// that may be freed (it left the view, or the whole list is changing) is let go of, its values
// kept: a post then finds it by its number, or is refused.
void TCustomMemTableZk::FollowOtherTablesChange(TMemoryRecordZk* Rec, int Action) {
  ++FOtherChanges;
  CursorPosChanged();
  if (State() != dsEdit) return;
  TRecBuf& B = RecBufOf(ActiveBuffer());
  if (!Rec || (Action == rlnRecDeletedZk && B.MemRec == Rec)) B.Detach(this);
  if (Action == rlnListChangingZk) return;
  const int Row = B.MemRec ? FRecordsView->IndexOf(B.MemRec) : RowOfRecord(B.RecordNumber, B.RecordHash);
  if (Row < 0) return;
  B.Bookmark = Row + 1;
  B.RecordNumber = Row;
  B.RowsAge = FOtherChanges;
  FRecordPos = Row;
  FInstantReadCurRowNum = Row;
}
