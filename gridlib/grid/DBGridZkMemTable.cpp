// DBGridZkMemTable.cpp - the grid over a memory table's view: every view row is a grid row,
// read through the table's instant read without moving the cursor; view events insert, delete
// and move grid rows; records are fetched while the client area is not filled; the vertical
// bar and the wheel move the top row over the whole view.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/ScrollBars.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"

namespace {

// Sets a flag for the lifetime of the scope, so re-entered calls see it.
class TFlagScope {
public:
  // The constructor sets the flag and the destructor clears it, so the flag is false again even
  // when the guarded code throws. It does not restore an earlier value: an inner scope on the same
  // flag clears it while the outer one is still open. The flag is held by reference, so the bool
  // must outlive the scope object.
  explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagScope() { FFlag = false; }
  TFlagScope(const TFlagScope&) = delete;
  TFlagScope& operator=(const TFlagScope&) = delete;

private:
  bool& FFlag;
};

}  // namespace

bool TCustomDBGridZk::UsesMemTable() const { return FDataLink->MemTable() != nullptr; }

// Grid rows follow the view one to one only when the link is active, a memory table is attached
// and grouping is off. Under grouping the rows come from the group tree instead.
bool TCustomDBGridZk::UsesMemTableRows() const {
  return FDataLink->Active() && UsesMemTable() && !GroupingWorks();
}

// Under grouping with a memory table, the count is the group tree's visible flat nodes, so group
// rows are counted along with records. Without a memory table it is the link's record count.
int TCustomDBGridZk::SourceRowCount() const {
  if (!FDataLink->Active()) return 0;
  if (UsesMemTable())
    return GroupingWorks() ? FDataGrouping->GroupDataTree()->FlatVisibleCount()
                           : FDataLink->MemTable()->InstantReadRowCount();
  return FDataLink->RecordCount();
}

// Under grouping the current row is the grid's, when it shows a record: a group row never is
// (the table then stands on the group's first record, whose row is not the current one).
bool TCustomDBGridZk::IsCurrentDataRow(int DataRow) const {
  if (!FDataLink->Active() || DataRow < 0) return false;
  if (GroupingWorks()) {
    const TGroupDataTreeNodeZk* Node = GroupNodeOfDataRow(DataRow);
    // Without grouping the row is compared with CurrentDataRow. Negative rows and an inactive link
    // always give false.
    return DataRow == Row() - FTitleOffset && Node && Node->NodeType() == dntDataSetRecordZk;
  }
  return DataRow == CurrentDataRow();
}

bool TCustomDBGridZk::ExtendedScrolling() const {
  return UsesMemTableRows() && FCenter && FCenter->UseExtendedScrollingForMemTable();
}

// The grid's top row less the title rows; with FTitleOffset 1 and TopRow 5 this is data row 4.
int TCustomDBGridZk::TopDataRow() const { return TopRow() - FTitleOffset; }

// Without view rows the last row is the link's record count minus one. Otherwise it is the smaller
// of the last source row and the last row visible from the top. With 100 rows, top data row 95 and
// 10 visible rows, min(99, 104) gives 99.
int TCustomDBGridZk::LastVisibleDataRow() const {
  if (!UsesMemTableRows() && !GroupingWorks()) return FDataLink->RecordCount() - 1;
  return std::min(SourceRowCount() - 1, TopDataRow() + VisibleDataRowCount() - 1);
}

// The range is half-open: [From, To). With view rows it covers one row past the visible count.
// With top data row 10, 20 visible rows and 1000 rows, this gives [10, 31).
void TCustomDBGridZk::ReadableDataRows(int& From, int& To) const {
  From = 0;
  To = FDataLink->Active() ? FDataLink->RecordCount() : 0;
  if (!UsesMemTableRows()) return;
  From = TopDataRow();
  To = std::min(SourceRowCount(), From + VisibleDataRowCount() + 1);
}

// --- row count and row bookkeeping ----------------------------------------------------------------

void TCustomDBGridZk::SetRowCountKeepCurrent(int Value) {
  // When the count shrinks below the current row, the current cell first moves to the new last
  // row, so the grid never keeps a current row that no longer exists. With RowCount 50, Row 40 and
  // Value 20, the cell moves to row 19 before SetRowCount(20). FUpdatingRows stays set through
  // both calls.
  if (Value == RowCount()) return;
  TFlagScope Updating(FUpdatingRows);
  if (Row() >= Value && Value - 1 >= FixedRows()) SetCurrentCell(Col(), Value - 1, true, false, false);
  SetRowCount(Value);
}

// Outside tree mode the view events keep the rows; a count that still differs (events the
// grid missed while unlinked) is taken over here, so no view row is ever out of reach.
void TCustomDBGridZk::UpdateMemTableRowCount() {
  IMemTableZk* Table = FDataLink->MemTable();
  const int Rows = Table->InstantReadRowCount();
  // At least one data row is always kept, so an empty view with one title row still gives two grid
  // rows.
  const int Wanted = FTitleOffset + std::max(1, Rows);
  if (RowCount() != Wanted) {
    SetRowCountKeepCurrent(Wanted);
    UpdateAllDataRowHeights();
  }
  // Without a window handle there are no metrics, so only the count is adjusted.
  if (!HandleAllocated()) return;
  ClampTopRow();
  // Column width changes can change fitted row heights. Those are redone only once the rows match
  // the view one to one.
  if (FColWidthsChanged && RowCount() - FTitleOffset == Rows) UpdateAllDataRowHeights();
  // The grid's current row is brought back into line with the table's current view row before
  // records are fetched to fill the client area.
  if (Table->GetInstantReadCurRow() + FTitleOffset != Row()) MoveToMemTableCurrentRow();
  FetchVisibleRecords();
  Invalidate();
}

void TCustomDBGridZk::MoveToMemTableCurrentRow() {
  const int Cur = FDataLink->MemTable()->GetInstantReadCurRow();
  // A negative current row (no current record), or one past the grid's rows, goes to the first
  // non-fixed row. Otherwise the row is shifted by the title rows, so view row 7 with one title
  // row becomes grid row 8.
  int Target = Cur < 0 ? FixedRows() : Cur + FTitleOffset;
  if (Target >= RowCount()) Target = FixedRows();
  if (Target == Row()) return;
  if (!FOptions.Contains(dgAlwaysShowEditor)) HideCellEditor();
  InvalidateGridRow(Row());
  {
    TFlagScope Updating(FUpdatingRows);
    // The current cell is not scrolled into view while FLockAutoShowCurCell is set or the row
    // panel is active. The column is kept at FixedCols or above, so the indicator never becomes
    // current.
    const bool Show = !FLockAutoShowCurCell && !FGridRowPanel->Active();
    SetCurrentCell(std::max(Col(), FixedCols()), Target, true, false, Show);
  }
  InvalidateGridRow(Target);
  InvalidateEditor();
}

void TCustomDBGridZk::MemTableViewEvent(int RowNum, TMTViewEventTypeZk Event, int OldRowNum) {
  IMemTableZk* Table = FDataLink->MemTable();
  // In tree view mode these events leave the grid rows unchanged.
  if (Table->GetTreeViewMode()) return;
  TFlagScope Updating(FUpdatingRows);
  switch (Event) {
    case mtRowInsertedZk:
      // The grid always keeps one data row. So when the view's first row is inserted, that kept
      // row is used and no row is added. Otherwise a row is added at the end and moved to its
      // place. For example, a grid with one title row and two data rows grows to 4 rows, and row 3
      // moves to RowNum + 1.
      if (Table->InstantReadRowCount() > 1) {
        SetRowCount(RowCount() + 1);
        RelocateRow(RowCount() - 1, RowNum + FTitleOffset);
      }
      UpdateDataRowHeight(RowNum);
      break;
    case mtRowChangedZk:
      UpdateDataRowHeight(RowNum);
      InvalidateGridRow(RowNum + FTitleOffset);
      break;
    case mtRowDeletedZk:
      // A delete removes a grid row only if the view still has rows, the row exists, and more than
      // one data row would remain. Deleting the view's last row therefore leaves the kept empty
      // row. The row is first moved to the end and then cut off.
      if (Table->InstantReadRowCount() > 0 && RowNum + FTitleOffset < RowCount() &&
          RowCount() > FTitleOffset + 1) {
        RelocateRow(RowNum + FTitleOffset, RowCount() - 1);
        SetRowCount(RowCount() - 1);
      }
      break;
    case mtRowMovedZk:
      // A move is applied only when both positions lie inside the grid. A negative old position is
      // ignored.
      if (OldRowNum >= 0 && OldRowNum + FTitleOffset < RowCount() && RowNum + FTitleOffset < RowCount())
        RelocateRow(OldRowNum + FTitleOffset, RowNum + FTitleOffset);
      break;
    case mtViewDataChangedZk:
      // A whole-view change resets the count, with the same minimum of one data row, and
      // recomputes every row height.
      SetRowCount(FTitleOffset + std::max(1, Table->InstantReadRowCount()));
      UpdateAllDataRowHeights();
      break;
  }
  if (HandleAllocated()) Invalidate();
}

// --- the current row and fetching -----------------------------------------------------------------

void TCustomDBGridZk::MemTableScroll(int) {
  // A scroll caused by the in-place search's own locating does not end that search.
  if (!FInplaceSearchLocating) StopInplaceSearch();
  if (!FDataLink->Active() || !UsesMemTableRows()) return;
  InvalidateGridRow(Row());
  if (HandleAllocated() && !ComponentState().Contains(csLoading)) {
    const int OldTop = TopRow();
    MoveToMemTableCurrentRow();
    // Records are fetched again only when moving to the current row changed the top row.
    if (TopRow() != OldTop) FetchVisibleRecords();
  }
  InvalidateFooter();
  UpdateScrollBar();
}

void TCustomDBGridZk::FetchVisibleRecords() {
  // FFetchingRecords stops a second fetch from starting while one runs.
  if (FFetchingRecords || !HandleAllocated() || !UsesMemTableRows()) return;
  TFlagScope Fetching(FFetchingRecords);
  const TGridAxisMetrics V = CalcMetrics().Vert;
  const int Step = std::max(1, FStdDefaultRowHeight);
  int Count = 0;
  // One record is fetched per default row height of empty space below the last row, plus one. For
  // example, ScrollAreaEnd 400, VisibleEnd 310 and a step of 20 give 90 / 20 + 1 = 5. When the
  // area is filled but the last whole cell is the grid's last row, one more is fetched so the next
  // scroll has a row to show. A step of at least 1 avoids dividing by zero.
  if (V.ScrollAreaEnd > V.VisibleEnd)
    Count = (V.ScrollAreaEnd - V.VisibleEnd) / Step + 1;
  else if (V.LastWholeCell >= RowCount() - 1)
    Count = 1;
  if (Count > 0) FDataLink->MemTable()->FetchRecords(Count);
}

// --- top row --------------------------------------------------------------------------------------

int TCustomDBGridZk::MaxTopRow() const {
  const TGridAxisMetrics V = CalcMetrics().Vert;
  // This is the highest top row at which the last row still fits, taken from the vertical metrics.
  return MaxFirstScrolledCell(V, RowCount() - 1);
}

int TCustomDBGridZk::SafeMoveTop(int ATop, bool CheckOnly) {
  // The target is capped at MaxTopRow, then clamped between the first non-fixed row and the last
  // row. For example, with FixedRows 1, RowCount 101 and MaxTopRow 80, ATop 95 gives 80 and ATop
  // -3 gives 1. CheckOnly returns the target without moving.
  const int Target = std::clamp(std::min(ATop, MaxTopRow()), FixedRows(), std::max(FixedRows(), RowCount() - 1));
  if (CheckOnly || Target == TopRow()) return Target;
  SetTopRow(Target);
  UpdateExtendedVertScrollBar();
  return Target;
}

void TCustomDBGridZk::ClampTopRow() {
  const int Max = MaxTopRow();
  // This only lowers the top row, for example after rows were removed. It never raises it.
  if (TopRow() > Max) SetTopRow(Max);
}

// --- the vertical bar over the view ----------------------------------------------------------------

void TCustomDBGridZk::UpdateExtendedVertScrollBar() {
  // Smooth-step bars are left as they are.
  if (!HandleAllocated() || FVertScrollBar->SmoothStep()) return;
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  const TScrollBarVisibleModeZk Mode = FVertScrollBar->VisibleMode();
  // SIF_DISABLENOSCROLL keeps an always-shown bar visible but disabled when there is nothing to
  // scroll.
  if (Mode == sbAlwaysShowZk) SI.fMask |= SIF_DISABLENOSCROLL;
  const TGridAxisMetrics V = CalcMetrics().Vert;
  SI.nMin = 1;
  // Positions are 1-based from the first non-fixed row. With autofit heights the rows differ in
  // height, so there is no page and the range ends at the highest top row. Otherwise, with 100
  // data rows, one fixed row, top row 11 and 20 whole rows visible, nPos is 11, nPage 20 and nMax
  // 100.
  SI.nPos = TopRow() - FixedRows() + 1;
  if (FOptionsZk.Contains(dghAutoFitRowHeight)) {
    SI.nPage = 0;
    SI.nMax = MaxTopRow() - FixedRows() + 1;
  } else {
    SI.nPage = static_cast<unsigned>(std::max(1, V.LastWholeCell - TopRow() + 1));
    SI.nMax = std::max(1, RowCount() - FixedRows());
  }
  ApplyVertScrollInfo(this, SI);
}

void TCustomDBGridZk::ExtendedVertScroll(unsigned Code, int TrackPos) {
  const TGridAxisMetrics V = CalcMetrics().Vert;
  const int Top = TopRow();
  switch (Code) {
    case SB_LINEUP: SafeMoveTop(Top - 1, false); break;
    case SB_LINEDOWN: SafeMoveTop(Top + 1, false); break;
    case SB_PAGEUP: {
      // The rows that fit above so that the present top row becomes the last visible one.
      int Room = V.ScrollAreaEnd - V.FixedEnd - RowHeight(Top) - V.AxisLineWidth;
      int First = Top;
      while (First - 1 >= FixedRows() && Room >= RowHeight(First - 1) + V.AxisLineWidth) {
        Room -= RowHeight(First - 1) + V.AxisLineWidth;
        --First;
      }
      // The move is at least one row, even when the present top row alone fills the area.
      SafeMoveTop(Top - std::max(1, Top - First), false);
      break;
    }
    // The last whole visible row becomes the new top row, moving at least one row.
    case SB_PAGEDOWN: SafeMoveTop(Top + std::max(1, V.LastWholeCell - Top), false); break;
    case SB_THUMBTRACK:
      if (!FVertScrollBar->Tracking()) break;
      [[fallthrough]];
    // The bar's 1-based position maps back to a grid row, so TrackPos 11 with one fixed row gives
    // top row 11. Thumb tracking is followed only while the bar reports tracking.
    case SB_THUMBPOSITION: SafeMoveTop(FixedRows() + TrackPos - 1, false); break;
    case SB_TOP: SafeMoveTop(FixedRows(), false); break;
    // RowCount lies past the end; SafeMoveTop caps it at MaxTopRow.
    case SB_BOTTOM: SafeMoveTop(RowCount(), false); break;
    default: break;
  }
  UpdateExtendedVertScrollBar();
}

bool TCustomDBGridZk::MemTableWheel(bool Down, TShiftState Shift, TPoint MousePos) {
  // The wheel is taken over only under extended scrolling. A user handler that sets Handled ends
  // the handling. The result true means the wheel event was used.
  if (!ExtendedScrolling()) return false;
  const auto& Handler = Down ? OnMouseWheelDown() : OnMouseWheelUp();
  if (Handler) {
    bool Handled = false;
    Handler(this, Shift, MousePos, Handled);
    if (Handled) return true;
  }
  const bool ShiftKey = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
  const int Sign = Down ? 1 : -1;
  // Shift alone moves one record, Shift+Ctrl moves the current record by a page, Ctrl alone
  // scrolls a page, and no key scrolls one row.
  if (ShiftKey && !Ctrl) {
    if (Down) DataSet()->Next();
    else DataSet()->Prior();
  } else if (ShiftKey) {
    MoveBy(Sign * VisibleRowCount());
  } else if (Ctrl) {
    const int Page = VisibleRowCount();
    if (Down) {
      // Before scrolling down a page, the rows missing below it are fetched. With Page 20,
      // RowCount 50 and TopRow 40, 20 - (50 - 40 - 20) gives 30 records.
      const int Missing = Page - (RowCount() - TopRow() - Page);
      if (Missing > 0) FDataLink->MemTable()->FetchRecords(Missing);
    }
    SafeMoveTop(TopRow() + Sign * Page, false);
  } else {
    SafeMoveTop(TopRow() + Sign, false);
  }
  return true;
}
