// DataSetNavigate.cpp - TDataSet's navigation: First, Last, MoveBy, record numbers, Refresh
// and GotoBookmark, each checking browse mode first (a modified record is posted before the
// cursor moves, an unmodified edit cancelled).
#include "platform/db/DataSet.h"
#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"

void TDataSet::First() {
  const TInUse Use(this);
  CheckBrowseMode();
  DoBeforeScroll();
  ReadWindow([this] {
    ClearBuffers();
    try {
      InternalFirst();
      GetNextRecord();
      GetNextRecords();
    } catch (...) {
      FBOF = true;
      DataEvent(deDataSetChange, 0);
      throw;
    }
    FBOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  });
}

void TDataSet::Last() {
  const TInUse Use(this);
  CheckBrowseMode();
  DoBeforeScroll();
  ReadWindow([this] {
    ClearBuffers();
    try {
      InternalLast();
      GetPriorRecord();
      GetPriorRecords();
    } catch (...) {
      FEOF = true;
      DataEvent(deDataSetChange, 0);
      throw;
    }
    FEOF = true;
    DataEvent(deDataSetChange, 0);
    DoAfterScroll();
  });
}

int TDataSet::MoveBy(int Distance) {
  const TInUse Use(this);
  CheckBrowseMode();
  if (Distance == 0) return 0;
  if ((Distance > 0 && FEOF) || (Distance < 0 && FBOF)) return 0;
  DoBeforeScroll();
  int Result = 0;
  ReadWindow([&] { Result = MoveWindowBy(Distance); });
  return Result;
}

int TDataSet::MoveWindowBy(int Distance) {
  int Result = 0;
  FBOF = false;
  FEOF = false;
  int OldRecordCount = FRecordCount;
  int ScrollCount = 0;
  try {
    if (Distance > 0) {
      while (Distance > 0) {
        if (FActiveRecord < FRecordCount - 1) {
          ++FActiveRecord;
        } else {
          int Shift = FRecordCount < FBufferCount ? 0 : 1;
          if (!GetNextRecord()) {
            FEOF = true;
            break;
          }
          ScrollCount -= Shift;
          if (FActiveRecord < FRecordCount - 1) ++FActiveRecord;
        }
        --Distance;
        ++Result;
        ++FMoveSteps;
      }
    } else {
      while (Distance < 0) {
        if (FActiveRecord > 0) {
          --FActiveRecord;
        } else {
          int Shift = FRecordCount < FBufferCount ? 0 : 1;
          if (!GetPriorRecord()) {
            FBOF = true;
            break;
          }
          ScrollCount += Shift;
          if (FActiveRecord > 0) --FActiveRecord;
        }
        ++Distance;
        --Result;
        ++FMoveSteps;
      }
    }
  } catch (...) {
    DataEvent(deDataSetChange, 0);
    throw;
  }
  if (FRecordCount != OldRecordCount) {
    DataEvent(deDataSetChange, 0);
  } else {
    DataEvent(deDataSetScroll, ScrollCount);
  }
  DoAfterScroll();
  return Result;
}

void TDataSet::SetRecNoValue(int Value) { (void)Value; }

void TDataSet::Refresh() {
  const TInUse Use(this);
  DoBeforeRefresh();
  CheckBrowseMode();
  UpdateCursorPos();
  // Its rows read afresh, the cursor perhaps elsewhere: to a reader of its place, an opening.
  CountOpening();
  ReadWindow([this] {
    try {
      InternalRefresh();
    } catch (...) {
      // The window shows the rows the refresh got to; a read of them that raises too (a detail
      // following with the same handler) does not hide the refresh's own error.
      RethrowAfter([&] { Resync({}); });
    }
    Resync({});
    DoAfterRefresh();
  });
}

void TDataSet::GotoBookmark(const TBookmark& Bookmark) {
  const TInUse Use(this);
  if (Bookmark.empty()) return;
  CheckBrowseMode();
  DoBeforeScroll();
  InternalGotoBookmark(Bookmark);
  ReadWindow([this] {
    Resync({rmExact, rmCenter});
    DoAfterScroll();
  });
}
