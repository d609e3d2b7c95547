// DBGridZkSelection.cpp - the data grid's selection: selected records (bookmarks), a rectangle
// of cells, whole columns or everything; the kinds' transitions, their repainting, and the
// record-range walk keys and the mouse share.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>

#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/grid/GridsZk_p.h"
#include "gridlib/grid/RectDifferenceZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"

namespace {

// Orders two bookmarks through the dataset's own comparison. Callers read the sign as before,
// equal or after.
int CompareRows(const TCustomDBGridZk* Grid, const TBookmark& A, const TBookmark& B) {
  return CompareDataSetBookmarks(Grid->DataSet(), A, B);
}

// Two references count as the same when they share a pointer, are both null, or both hold empty
// bookmarks.
bool SameBookmarkObject(const TBookmarkRef& A, const TBookmarkRef& B) {
  return A == B || (!A && !B) || (A && B && A->empty() && B->empty());
}

}  // namespace

// --- TBookmarkListZk ------------------------------------------------------------------------------

TBookmarkListZk::~TBookmarkListZk() { TBMListZk::Clear(); }

TDataSet* TBookmarkListZk::GetDataSet() const { return FGrid->DataSet(); }

// Any change to the list repaints the whole grid.
void TBookmarkListZk::ListChanged() { FGrid->Invalidate(); }

// Selecting a row of an empty dataset is ignored, but deselecting still passes through. The
// current data row is repainted, clamped to at least row 0.
void TBookmarkListZk::SetCurrentRowSelected(bool Value) {
  TDataSet* D = GetDataSet();
  if (Value && D && D->IsEmpty()) return;
  TBMListZk::SetCurrentRowSelected(Value);
  FGrid->InvalidateGridRow(FGrid->TopDataOffset() + std::max(0, FGrid->CurrentDataRow()));
  TDBGridZkSelection* S = FGrid->Selection();
  if (S->SelectionType() != gstRecordBookmarks && Count() > 0) {
    // Another kind is dropped; its own clearing must not empty this list.
    std::vector<TBookmarkRef> Kept;
    for (int I = 0; I < Count(); ++I) Kept.push_back(Items(I));
    const TDBGridZkSelectionType Was = S->SelectionType();
    // A rectangle or column selection is emptied through its own Clear, while a whole-grid
    // selection only repaints. The type then changes directly, because the selection's own Clear
    // would empty the record list as well.
    if (Was == gstRectangle) S->Rect()->Clear();
    else if (Was == gstColumns) S->Columns()->Clear();
    else if (Was == gstAll) FGrid->Invalidate();
    S->SetSelectionTypeDirect(gstRecordBookmarks);
  }
}

// After the cache drops, the selection recomputes its kind (an emptied list becomes gstNon) and
// reports the change.
void TBookmarkListZk::InvalidateCache() {
  TBMListZk::InvalidateCache();
  if (!FGrid->Selection()) return;
  FGrid->Selection()->UpdateState();
  FGrid->Selection()->SelectionChanged();
}

void TBookmarkListZk::UpdateState() {
  if (FGrid->Selection()) FGrid->Selection()->UpdateState();
}

void TBookmarkListZk::Clear() {
  TBMListZk::Clear();
  if (FGrid->Selection()) FGrid->Selection()->SelectionChanged();
}

// Scans the readable buffer rows for the first and last selected records and spans all columns
// from 0 to ColCount - 1. Example: selected data rows 2 and 5 with TopDataOffset 1 give rows 3 to
// 6. When no selected record is in the buffer the answer is all -1.
TRect TBookmarkListZk::SelectionToGridRect() {
  TRect R{-1, -1, -1, -1};
  TGridDataLinkZk* Link = FGrid->DataLink();
  if (!Link->Active() || Count() == 0) return R;
  int First = -1, Last = -1, From = 0, To = 0;
  FGrid->ReadableDataRows(From, To);
  for (int Row = From; Row < To; ++Row) {
    FGrid->ForDataRow(Row, [&] {
      int Index = 0;
      if (Find(std::make_shared<const TBookmark>(GetDataSet()->GetBookmark()), Index)) {
        if (First < 0) First = Row;
        Last = Row;
      }
    });
  }
  if (First < 0) return R;
  return TRect{0, First + FGrid->TopDataOffset(), FGrid->ColCount() - 1,
               Last + FGrid->TopDataOffset()};
}

// --- TDBGridZkSelectionRect -----------------------------------------------------------------------

void TDBGridZkSelectionRect::CheckUsable(const char16_t* Text) const {
  // Every corner query throws EInvalidGridOperationZk with the given text unless a data source, a
  // dataset and an active link are present.
  if (!FGrid->DataSource() || !FGrid->DataSet() || !FGrid->DataLink()->Active())
    throw EInvalidGridOperationZk(Text);
}

TBookmarkRef TDBGridZkSelectionRect::TopRow() const {
  CheckUsable(u"Error in TDBGridZkSelectionRect.GetTopRow");
  // The earlier of the two corner rows; when they are equal, the anchor's row is returned.
  // BottomRow below also returns the anchor on a tie.
  return CompareRows(FGrid, *FAnchor.Row, *FShiftCell.Row) <= 0 ? FAnchor.Row : FShiftCell.Row;
}
TBookmarkRef TDBGridZkSelectionRect::BottomRow() const {
  CheckUsable(u"Error in TDBGridZkSelectionRect.GetBottomRow");
  return CompareRows(FGrid, *FAnchor.Row, *FShiftCell.Row) < 0 ? FShiftCell.Row : FAnchor.Row;
}
int TDBGridZkSelectionRect::LeftCol() const {
  CheckUsable(u"Error in TDBGridZkSelectionRect.GetLeftCol");
  return std::min(FAnchor.Col, FShiftCell.Col);
}
int TDBGridZkSelectionRect::RightCol() const {
  CheckUsable(u"Error in TDBGridZkSelectionRect.GetRightCol");
  return std::max(FAnchor.Col, FShiftCell.Col);
}

bool TDBGridZkSelectionRect::DataCellSelected(int DataCol, const TBookmark& DataRow) const {
  CheckUsable(u"Error in function TDBGridZkSelectionRect.CellSelected");
  // A rectangle with an unset corner row contains no cells; the bounds are otherwise inclusive on
  // all four sides.
  if (!FAnchor.Row || !FShiftCell.Row) return false;
  return CompareRows(FGrid, *TopRow(), DataRow) <= 0 &&
         CompareRows(FGrid, DataRow, *BottomRow()) <= 0 && LeftCol() <= DataCol &&
         DataCol <= RightCol();
}

// Both corners go back to their empty default, so FAnchor.Col reads as unset in Select.
void TDBGridZkSelectionRect::Clear() {
  FAnchor = TDBCell();
  FShiftCell = TDBCell();
  FGrid->Invalidate();
  FGrid->Selection()->SelectionChanged();
}

// A linear scan of the readable buffer rows answers the first row holding bookmark B, or -1 when
// it is not in the buffer. The const_cast is needed because ForDataRow is not const.
int TCustomDBGridZk::FindBufferRow(const TBookmark& B) const {
  int Found = -1, From = 0, To = 0;
  TDataSet* D = DataSet();
  ReadableDataRows(From, To);
  for (int Row = From; Row < To && Found < 0; ++Row)
    const_cast<TCustomDBGridZk*>(this)->ForDataRow(Row, [&] {
      if (CompareDataSetBookmarks(D, D->GetBookmark(), B) == 0) Found = Row;
    });
  return Found;
}

TRect TDBGridZkSelectionRect::CellRangeRect(int Col1, const TBookmarkRef& Row1, int Col2,
                                            const TBookmarkRef& Row2) const {
  // Answers the pixel box between two corners, in either order. An unset row, a negative column or
  // an inactive link gives an empty rect.
  if (!Row1 || !Row2 || Col1 < 0 || Col2 < 0 || !FGrid->DataLink()->Active()) return TRect();
  TBookmarkRef A = Row1, B = Row2;
  if (CompareRows(FGrid, *A, *B) > 0) std::swap(A, B);
  if (Col1 > Col2) std::swap(Col1, Col2);
  TGridDataLinkZk* Link = FGrid->DataLink();
  TDataSet* D = FGrid->DataSet();
  const int Top = FGrid->TopDataOffset();
  // A memory table's whole view maps each bookmark straight to its row index.
  if (IMemTableZk* Table = FGrid->UsesMemTableRows() ? Link->MemTable() : nullptr)
    return FGrid->CellsBoxRect(FGrid->ColumnIndexToGridCol(Col1), Table->InstantReadIndexOfBookmark(*A) + Top,
                               FGrid->ColumnIndexToGridCol(Col2), Table->InstantReadIndexOfBookmark(*B) + Top);
  const int Count = Link->RecordCount();
  if (Count == 0) return TRect();
  int FirstBook = -1, LastBook = -1;
  bool BeforeFirst = false, AfterLast = false;
  // Otherwise the corners are placed against the buffer. A top corner before the first buffer
  // record maps to row 0, and a bottom corner past the last maps to VisibleDataRowCount().
  FGrid->ForDataRow(0, [&] { BeforeFirst = CompareDataSetBookmarks(D, *A, D->GetBookmark()) < 0; });
  FGrid->ForDataRow(Count - 1,
                    [&] { AfterLast = CompareDataSetBookmarks(D, *B, D->GetBookmark()) > 0; });
  FirstBook = BeforeFirst ? 0 : FGrid->FindBufferRow(*A);
  // A top corner not in the buffer falls to row Count and a missing bottom corner to
  // VisibleDataRowCount(). A range wholly out of the buffer therefore lies past the drawn rows.
  // Example: Count 20 with a top corner after the buffer puts Top at row 20 + Top.
  if (FirstBook < 0) FirstBook = Count;
  LastBook = AfterLast ? FGrid->VisibleDataRowCount() : FGrid->FindBufferRow(*B);
  if (LastBook < 0) LastBook = FGrid->VisibleDataRowCount();
  return FGrid->CellsBoxRect(FGrid->ColumnIndexToGridCol(Col1), FirstBook + Top,
                             FGrid->ColumnIndexToGridCol(Col2), LastBook + Top);
}

// Any other selection kind is cleared first. The anchor stays only when extending an existing
// rectangle; otherwise both corners move to the new cell.
void TDBGridZkSelectionRect::Select(int ACol, const TBookmarkRef& ARow, bool AddSel) {
  TDBGridZkSelection* S = FGrid->Selection();
  if (S->SelectionType() != gstRectangle) S->Clear();
  const TDBCell OldAnchor = FAnchor, OldShift = FShiftCell;
  if (FAnchor.Col < 0 || !AddSel) FAnchor = {ACol, ARow};
  FShiftCell = {ACol, ARow};
  const bool OneCell = FAnchor.Col == FShiftCell.Col && FAnchor.Row && FShiftCell.Row &&
                       CompareRows(FGrid, *FAnchor.Row, *FShiftCell.Row) == 0;
  // One cell is no rectangle: the kind falls back to gstNon, while both corners stay set.
  if (OneCell) {
    if (S->SelectionType() == gstRectangle) S->SetSelectionType(gstNon);
  } else {
    S->SetSelectionType(gstRectangle);
  }
  if (FGrid->HandleAllocated()) {
    TRect Old = CellRangeRect(OldAnchor.Col, OldAnchor.Row, OldShift.Col, OldShift.Row);
    const TRect New = CellRangeRect(FAnchor.Col, FAnchor.Row, FShiftCell.Col, FShiftCell.Row);
    // A rectangle switching between one and several columns repaints whole rows: the
    // focused cell's look depends on it.
    if (SameBookmarkObject(OldAnchor.Row, OldShift.Row) &&
        SameBookmarkObject(FAnchor.Row, FShiftCell.Row) &&
        ((OldAnchor.Col == OldShift.Col) != (FAnchor.Col == FShiftCell.Col))) {
      // The old box is widened to the grid's left edge and to at least the client width, so the
      // affected rows are redrawn end to end.
      const TRect All = FGrid->CellsBoxRect(0, 0, FGrid->ColCount(), 0);
      Old.Left = All.Left;
      Old.Right = std::max(Old.Right, FGrid->ClientWidth());
    }
    // Only the strips where the old and new boxes differ are invalidated, which avoids repainting
    // the unchanged part.
    for (const TRect& Strip : RectDifferenceStrips(Old, New)) ::InvalidateRect(FGrid, &Strip, false);
  }
  S->SelectionChanged();
}

// Rows are found by the memory table's index, or else by scanning the buffer. Top is the first
// buffer row at or after the top corner, and Bottom the last at or before the bottom corner. If
// the range lies outside the buffer the rows stay -1.
TRect TDBGridZkSelectionRect::SelectionToGridRect() const {
  TRect R{-1, -1, -1, -1};
  if (FAnchor.Col < 0 || !FAnchor.Row || !FGrid->DataLink()->Active()) return R;
  R.Left = FGrid->ColumnIndexToGridCol(LeftCol());
  R.Right = FGrid->ColumnIndexToGridCol(RightCol());
  TDataSet* D = FGrid->DataSet();
  const TBookmarkRef T = TopRow(), B = BottomRow();
  if (IMemTableZk* Table = FGrid->UsesMemTableRows() ? FGrid->DataLink()->MemTable() : nullptr) {
    R.Top = Table->InstantReadIndexOfBookmark(*T) + FGrid->TopDataOffset();
    R.Bottom = Table->InstantReadIndexOfBookmark(*B) + FGrid->TopDataOffset();
    return R;
  }
  int Top = -1, Bottom = -1, From = 0, To = 0;
  FGrid->ReadableDataRows(From, To);
  for (int Row = From; Row < To; ++Row)
    FGrid->ForDataRow(Row, [&] {
      const TBookmark Here = D->GetBookmark();
      if (Top < 0 && CompareDataSetBookmarks(D, Here, *T) >= 0) Top = Row;
      if (CompareDataSetBookmarks(D, Here, *B) <= 0) Bottom = Row;
    });
  if (Top >= 0 && Bottom >= 0) {
    R.Top = Top + FGrid->TopDataOffset();
    R.Bottom = Bottom + FGrid->TopDataOffset();
  }
  return R;
}

// --- TDBGridZkSelectionCols -----------------------------------------------------------------------

bool TDBGridZkSelectionCols::Contains(TColumnZk* ACol) const {
  return std::find(begin(), end(), ACol) != end();
}

// Hidden columns have no grid column, so only visible ones are repainted.
void TDBGridZkSelectionCols::RepaintColumn(TColumnZk* ACol) {
  if (ACol->Visible()) FGrid->InvalidateGridCol(FGrid->ColumnIndexToGridCol(ACol->Index()));
}

// Keeps the list sorted by column Index by inserting before the first higher Index. Duplicates are
// not checked here; the callers test Contains first.
void TDBGridZkSelectionCols::AddInOrder(TColumnZk* ACol) {
  auto It = std::find_if(begin(), end(), [&](TColumnZk* C) { return C->Index() > ACol->Index(); });
  insert(It, ACol);
}

void TDBGridZkSelectionCols::RemoveColumn(TColumnZk* ACol) {
  erase(std::remove(begin(), end(), ACol), end());
}

// Every listed column is repainted before the list empties and the anchor is reset.
void TDBGridZkSelectionCols::Clear() {
  for (TColumnZk* C : *this) RepaintColumn(C);
  std::vector<TColumnZk*>::clear();
  FAnchor = nullptr;
  FGrid->Selection()->SelectionChanged();
}

// Another kind of selection is cleared first, and without AddSel the earlier columns go too. The
// column becomes both anchor and shift end, so a later Shift range starts fresh from it.
void TDBGridZkSelectionCols::Select(TColumnZk* ACol, bool AddSel) {
  TDBGridZkSelection* S = FGrid->Selection();
  if (S->SelectionType() != gstColumns) S->Clear();
  if (!AddSel) Clear();
  if (!Contains(ACol)) AddInOrder(ACol);
  RepaintColumn(ACol);
  FAnchor = FShiftCol = ACol;
  S->SetSelectionType(gstColumns);
  FShiftSelectedCols.clear();
  S->SelectionChanged();
}

// Toggles one column. Removing the last one drops the kind to gstNon.
void TDBGridZkSelectionCols::InvertSelect(TColumnZk* ACol) {
  TDBGridZkSelection* S = FGrid->Selection();
  if (S->SelectionType() != gstColumns) S->Clear();
  if (Contains(ACol)) RemoveColumn(ACol);
  else AddInOrder(ACol);
  RepaintColumn(ACol);
  FAnchor = FShiftCol = ACol;
  S->SetSelectionType(empty() ? gstNon : gstColumns);
  FShiftSelectedCols.clear();
  S->SelectionChanged();
}

// The first Shift with no anchor acts as a plain select. Otherwise the walk runs from the previous
// shift end towards the new column: Adding grows the range and the opposite mode undoes it. Turn
// flips the mode where the walk crosses the anchor.
void TDBGridZkSelectionCols::SelectShift(TColumnZk* ACol) {
  TDBGridZkSelection* S = FGrid->Selection();
  if (S->SelectionType() != gstColumns) S->Clear();
  if (!FAnchor) {
    Select(ACol, true);
    FAnchor = ACol;
  } else {
    const int A = FAnchor->Index(), Sh = FShiftCol ? FShiftCol->Index() : A, N = ACol->Index();
    // Example: anchor 2, shift end 4. Going to 6 adds 4 to 6. Going to 3 undoes only 4, since To
    // is N + 1. Going to 1 undoes 4 and 3, flips at 2 and then adds 1.
    int From = N, To = N, Step = 1, Turn = -1;
    bool Adding = true;
    if (A < Sh) {
      if (N > Sh) { From = Sh; To = N; }
      else if (N < Sh) { From = Sh; Step = -1; Adding = false; if (N < A) { Turn = A; To = N; } else To = N + 1; }
    } else if (A > Sh) {
      if (N < Sh) { From = Sh; To = N; Step = -1; }
      else if (N > Sh) { From = Sh; Adding = false; if (N > A) { Turn = A; To = N; } else To = N - 1; }
    } else {
      From = A; To = N; Step = N < A ? -1 : 1;
    }
    // An anchor that is listed makes the range select columns; an unlisted anchor makes it
    // deselect them. FShiftSelectedCols records what this Shift range changed, so shrinking the
    // range undoes only those columns.
    const bool AnchorListed = Contains(FAnchor);
    auto InShift = [&](TColumnZk* P) {
      auto It = std::find(FShiftSelectedCols.begin(), FShiftSelectedCols.end(), P);
      if (It == FShiftSelectedCols.end()) return false;
      FShiftSelectedCols.erase(It);
      return true;
    };
    TDBGridColumnsZk* Cols = FGrid->Columns();
    // The walk includes both ends, skips indices outside the columns, and never adds hidden
    // columns. The anchor is never removed.
    for (int I = From;; I += Step) {
      if (I == Turn) Adding = !Adding;
      if (I >= 0 && I < Cols->Count()) {
        TColumnZk* P = Cols->Items(I);
        const bool Listed = Contains(P);
        bool Changed = false;
        if (Adding && AnchorListed && !Listed && P->Visible()) {
          AddInOrder(P);
          FShiftSelectedCols.push_back(P);
          Changed = true;
        } else if (Adding && !AnchorListed && Listed && I != A) {
          RemoveColumn(P);
          FShiftSelectedCols.push_back(P);
          Changed = true;
        } else if (!Adding && AnchorListed && Listed && I != A) {
          if (InShift(P)) RemoveColumn(P);
          Changed = true;
        } else if (!Adding && !AnchorListed && !Listed && P->Visible()) {
          if (InShift(P)) AddInOrder(P);
          Changed = true;
        }
        if (Changed) {
          RepaintColumn(P);
          S->SelectionChanged();
        }
      }
      if (I == To) break;
    }
  }
  FShiftCol = ACol;
  S->SetSelectionType(empty() ? gstNon : gstColumns);
}

// Drops columns no longer in the grid's collection, then sorts the rest by Index again.
void TDBGridZkSelectionCols::Refresh() {
  TDBGridColumnsZk* Cols = FGrid->Columns();
  erase(std::remove_if(begin(), end(),
                       [&](TColumnZk* C) {
                         for (int I = 0; I < Cols->Count(); ++I)
                           if (Cols->Items(I) == C) return false;
                         return true;
                       }),
        end());
  std::sort(begin(), end(), [](TColumnZk* A, TColumnZk* B) { return A->Index() < B->Index(); });
}

// The box runs from the lowest to the highest selected index across every row. An empty list
// passes -1 for both ends.
TRect TDBGridZkSelectionCols::SelectionToGridRect() const {
  int Lo = -1, Hi = -1;
  for (TColumnZk* C : *this) {
    if (Lo < 0 || C->Index() < Lo) Lo = C->Index();
    Hi = std::max(Hi, C->Index());
  }
  return TRect{FGrid->ColumnIndexToGridCol(Lo), 0, FGrid->ColumnIndexToGridCol(Hi),
               FGrid->RowCount()};
}

// --- TDBGridZkSelection ---------------------------------------------------------------------------

TDBGridZkSelection::TDBGridZkSelection(TCustomDBGridZk* Grid)
    : FColumns(std::make_unique<TDBGridZkSelectionCols>(Grid)), FGrid(Grid),
      FRect(std::make_unique<TDBGridZkSelectionRect>(Grid)) {}
TDBGridZkSelection::~TDBGridZkSelection() = default;

TBookmarkListZk* TDBGridZkSelection::Rows() const { return FGrid->SelectedRows(); }

// No event fires while the grid is being destroyed.
void TDBGridZkSelection::SelectionChanged() {
  if (FGrid->ComponentState().Contains(csDestroying)) return;
  if (FGrid->OnSelectionChanged()) FGrid->OnSelectionChanged()(FGrid);
}

// Changing the kind only repaints the editor; the change event is left to the callers.
void TDBGridZkSelection::SetSelectionType(TDBGridZkSelectionType Value) {
  if (Value == FSelectionType) return;
  FSelectionType = Value;
  FGrid->InvalidateEditor();
}

// The kind returns to gstNon, and the editor is shown again when the options ask for it. This also
// happens when clearing throws.
void TDBGridZkSelection::Clear() {
  auto Finish = [this] {
    FSelectionType = gstNon;
    if (FGrid->Options().Contains(dgAlwaysShowEditor) && FGrid->AlwaysShowEditor() &&
        FGrid->HandleAllocated())
      FGrid->ShowCellEditor();
  };
  try {
    switch (FSelectionType) {
      case gstRecordBookmarks: if (Rows()) Rows()->Clear(); break;
      case gstRectangle: FRect->Clear(); break;
      case gstColumns: FColumns->Clear(); break;
      case gstAll: FGrid->Invalidate(); break;
      default: break;
    }
  } catch (...) {
    Finish();
    throw;
  }
  Finish();
}

// Selecting everything twice raises the event once. Any other selection is cleared first.
void TDBGridZkSelection::SelectAll() {
  if (FSelectionType == gstAll) return;
  if (FSelectionType != gstNon) Clear();
  FSelectionType = gstAll;
  FGrid->Invalidate();
  FGrid->InvalidateEditor();
  SelectionChanged();
}

// An emptied record list or column list turns the kind back to gstNon and repaints. A rectangle is
// not checked here.
void TDBGridZkSelection::UpdateState() {
  if ((FSelectionType == gstRecordBookmarks && Rows() && Rows()->Count() == 0) ||
      (FSelectionType == gstColumns && FColumns->empty())) {
    FSelectionType = gstNon;
    FGrid->Invalidate();
  }
}

void TDBGridZkSelection::Refresh() {
  if (FSelectionType == gstRecordBookmarks && Rows()) Rows()->Refresh();
  if (FSelectionType == gstColumns) {
    FColumns->Refresh();
    UpdateState();
  }
}

// The bookmark list follows the link's state, and the whole selection is cleared in either case.
void TDBGridZkSelection::LinkActive(bool Value) {
  if (Rows()) Rows()->SetLinkActive(Value);
  Clear();
}

// DataCol is a column index, where -1 means no data column. Record selections ignore the column,
// and rectangles and columns reject negative indices.
bool TDBGridZkSelection::DataCellSelected(int DataCol, const TBookmark& DataRow) const {
  switch (FSelectionType) {
    case gstRecordBookmarks: {
      if (!Rows() || Rows()->Count() == 0) return false;
      int Index = 0;
      return Rows()->Find(std::make_shared<const TBookmark>(DataRow), Index);
    }
    case gstRectangle: return DataCol >= 0 && FRect->DataCellSelected(DataCol, DataRow);
    case gstColumns:
      return DataCol >= 0 && DataCol < FGrid->Columns()->Count() &&
             FColumns->Contains(FGrid->Columns()->Items(DataCol));
    case gstAll: return true;
    default: return false;
  }
}

TRect TDBGridZkSelection::SelectionToGridRect() const {
  switch (FSelectionType) {
    case gstRecordBookmarks: return Rows() ? Rows()->SelectionToGridRect() : TRect{-1, -1, -1, -1};
    case gstRectangle: return FRect->SelectionToGridRect();
    case gstColumns: return FColumns->SelectionToGridRect();
    case gstAll: return TRect{0, 0, FGrid->ColCount(), FGrid->RowCount()};
    default: return TRect{-1, -1, -1, -1};
  }
}

// --- grid operations ------------------------------------------------------------------------------

bool TCustomDBGridZk::SelectionTypeAllowed(TDBGridZkSelectionType AType) const {
  // gstNon is always allowed. Other kinds need dgMultiSelect and a matching entry in
  // FAllowedSelections, reached by casting the kind to the allowed-selection enum. Rectangles and
  // columns are refused under dgRowSelect.
  if (AType == gstNon) return true;
  if (!FOptions.Contains(dgMultiSelect) ||
      !FAllowedSelections.Contains(static_cast<TDBGridZkAllowedSelection>(AType)))
    return false;
  if ((AType == gstRectangle || AType == gstColumns) && FOptions.Contains(dgRowSelect)) return false;
  return true;
}

// Under dgMultiSelect the bookmark list is emptied whatever the current kind.
void TCustomDBGridZk::ClearSelection() {
  if (FOptions.Contains(dgMultiSelect) && FBookmarks) FBookmarks->Clear();
  FSelecting = false;
  if (FSelection->SelectionType() != gstNon) {
    FSelection->Clear();
    Invalidate();
    InvalidateEditor();
  }
}

void TCustomDBGridZk::ClearSelectionIfOption() {
  if (FOptionsZk.Contains(dghClearSelection)) ClearSelection();
  FSelecting = false;
}

// In row mode the cursor steps one record at a time. The first selecting step records the anchor
// and marks the current record. A step back towards the anchor unmarks the record being left. With
// FAntiSelection the marks restore the anchor's former state instead.
void TCustomDBGridZk::MoveWithSelection(bool Select, int Distance, bool ToEnd, bool RowSel) {
  TDataSet* D = DataSet();
  if (!FDataLink->Active() || !D) return;
  bool Stopped = false;
  BeginUpdate();
  try {
    if (RowSel || FOptions.Contains(dgRowSelect)) {
      Select = Select && SelectionTypeAllowed(gstRecordBookmarks);
      while (Distance != 0) {
        const int Dir = Distance > 0 ? 1 : -1;
        bool MarkNext = false;
        if (FOptions.Contains(dgMultiSelect)) {
          if (Select) {
            if (!FSelecting) {
              FSelectionAnchor = FBookmarks->GetCurrentBookmark();
              FSelectionAnchorSelected = FBookmarks->CurrentRowSelected();
              FBookmarks->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true);
              FSelecting = true;
              MarkNext = true;
            } else {
              const int Cmp = CompareDataSetBookmarks(D, D->GetBookmark(), *FSelectionAnchor);
              // Example: anchor at record 10, down twice marks 10, 11 and 12. Then up once: at 12
              // the comparison is positive against direction -1, so 12 is unmarked before moving
              // to 11.
              if (Cmp != 0 && (Cmp > 0 ? 1 : -1) == -Dir) {
                FBookmarks->SetCurrentRowSelected(FAntiSelection ? FSelectionAnchorSelected : false);
              } else {
                MarkNext = true;
              }
            }
          } else {
            ClearSelectionIfOption();
          }
        }
        // A MoveBy of 0 means the dataset's end was reached. Stopped then skips the final Update.
        // With ToEnd, Distance never shrinks, so this is the only way out of the loop.
        if (MoveBy(Dir) == 0) {
          Stopped = true;
          break;
        }
        if (MarkNext) FBookmarks->SetCurrentRowSelected(FAntiSelection ? !FSelectionAnchorSelected : true);
        if (!ToEnd) Distance -= Dir;
      }
    } else {
      Select = Select && SelectionTypeAllowed(gstRectangle);
      auto Move = [&] {
        if (!ToEnd) MoveBy(Distance);
        else if (Distance == 1) D->Last();
        else D->First();
      };
      // In cell mode the rectangle is anchored at the current cell if no rectangle exists yet,
      // then extended to the cell reached after the move. ToEnd with Distance 1 jumps to the last
      // record, and any other value to the first.
      if (Select) {
        if (FSelection->SelectionType() != gstRectangle) {
          FSelection->Rect()->Clear();
          FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), true);
        }
        Move();
        FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), true);
      } else {
        // Without selecting, the update lock is released around the move and taken again, so the
        // EndUpdate below stays paired.
        EndUpdate();
        Move();
        BeginUpdate();
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  if (!Stopped && FUpdateLock == 0 && HandleAllocated()) Update();
}

// Timer 1 is recreated only when the interval changes. A negative interval is clamped to 0.
void TCustomDBGridZk::StartTrackTimer(int Interval) {
  if (!FTimerActive || FTimerInterval != Interval) {
    if (FTimerActive) KillTimer(this, 1);
    SetTimer(this, 1, unsigned(std::max(0, Interval)));
    FTimerInterval = Interval;
  }
  FTimerActive = true;
}

void TCustomDBGridZk::StopTrackTimer() {
  if (!FTimerActive) return;
  KillTimer(this, 1);
  FTimerActive = false;
  FTimerInterval = -1;
}

// Record and rectangle tracking: while the pointer stays outside the data area the grid
// scrolls, faster the farther away it is.
// A column selection dragged past the data area's edge scrolls a column per tick and extends to
// the column that came into view; the farther out the pointer, the faster.
void TCustomDBGridZk::TrackColumnSelection() {
  const TGridMetrics M = CalcMetrics();
  TPoint P;
  GetCursorPos(P);
  P = ScreenToClient(P);
  P.X = GridLayoutX(*this, P.X);   // the columns' edges are in layout x
  const int Left = M.Horz.FixedEnd, Right = M.Horz.VisibleEnd;
  int Target = -1, Dist = 0;
  if (P.X >= Right) {
    Dist = P.X - Right;
    // Scrolling right by one column makes the newly shown column the target, falling back to the
    // last visible column at the grid's end. On the left side the target is the column before
    // LeftCol, or LeftCol itself once no scrollable column remains before it.
    if (VisibleColCount() + LeftCol() < ColCount()) {
      SetLeftCol(LeftCol() + 1);
      Target = VisibleColCount() + LeftCol();
      if (Target >= ColCount()) Target = VisibleColCount() + LeftCol() - 1;
    } else {
      Target = VisibleColCount() + LeftCol() - 1;
    }
  } else if (P.X < Left) {
    Dist = Left - P.X;
    if (LeftCol() > FixedCols()) {
      SetLeftCol(LeftCol() - 1);
      Target = LeftCol() == FixedCols() ? LeftCol() : LeftCol() - 1;
    } else {
      Target = LeftCol();
    }
  } else {
    return;
  }
  if (TColumnZk* C = ColumnAtGridCol(Target)) FSelection->Columns()->SelectShift(C);
  // The interval shrinks by 10 ms per pixel outside the area: 5 pixels give 150 ms, and 20 pixels
  // or more give 0.
  StartTrackTimer(std::max(0, 200 - 10 * Dist));
}

void TCustomDBGridZk::TrackSelection() {
  if (!HandleAllocated()) return;
  if (FDBGridZkState == dgsColSelecting) return TrackColumnSelection();
  const TGridMetrics M = CalcMetrics();
  const int Top = M.Vert.FixedEnd, Bottom = M.Vert.VisibleEnd;
  const int Left = M.Horz.FixedEnd, Right = M.Horz.VisibleEnd;
  // Uses the last mouse position stored in FDownMousePos, in layout x so it matches the column
  // edges.
  const TPoint P = {GridLayoutX(*this, FDownMousePos.X), FDownMousePos.Y};
  int VDir = 0, HDir = 0, Dy = 0, Dx = 0;
  if (P.Y < Top) { VDir = -1; Dy = Top - P.Y; }
  else if (P.Y >= Bottom) { VDir = 1; Dy = P.Y - Bottom + 1; }
  if (P.X < Left) { HDir = -1; Dx = Left - P.X; }
  else if (P.X >= Right) { HDir = 1; Dx = P.X - Right; }
  const int Dist = std::max(Dy, Dx);
  if (VDir == 0 && HDir == 0) {
    StopTrackTimer();
    return;
  }
  const bool Select = FMouseShift.Contains(ssLeft);
  // Rows per tick grow with distance: Dist / 6, at most 8. So 30 pixels below steps 5 records, 48
  // pixels or more step 8, and under 6 pixels steps none.
  const int Step = VDir * std::min(Dist / 6, 8);
  BeginUpdate();
  try {
    // Outside rectangle selecting, vertical tracking moves by whole records with record selection.
    // Rectangle selecting moves the cursor below and extends the rectangle.
    if (VDir != 0 && FDBGridZkState != dgsRectSelecting)
      MoveWithSelection(Select, Step, false, true);
    if (FDataTracking) {
      if (HDir < 0 && LeftCol() > FixedCols()) SetLeftCol(LeftCol() - 1);
      else if (HDir > 0 && LeftCol() + VisibleColCount() < ColCount()) SetLeftCol(LeftCol() + 1);
    }
    // Horizontal tracking moves the current column, except while selecting rows.
    if (FDBGridZkState != dgsRowSelecting && HDir != 0)
      MoveCol(SelectedIndex() + HDir, HDir < 1 ? -1 : 1, false);
    if (FDBGridZkState == dgsRectSelecting) {
      if (Step != 0) MoveBy(Step);
      FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), true);
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
  if (FUpdateLock == 0) Update();
  // The vertical interval shrinks by 15 ms per pixel, so 10 pixels out gives 50 ms.
  StartTrackTimer(std::max(0, 200 - 15 * Dist));
}

bool TCustomDBGridZk::IsCellSelected(int ACol, int ARow, TGridDrawState) {
  const bool Current = ARow == Row();
  if (FSelection->SelectionType() != gstNon && FDataLink->Active() && ARow >= FTitleOffset) {
    bool Selected = false;
    // The bookmark is read from the dataset's current record, so the answer concerns whatever
    // record the dataset is on when this is called.
    const TBookmark B = DataSet()->GetBookmark();
    Selected = FSelection->DataCellSelected(GridColToColumnIndex(ACol), B);
    if (Selected) return true;
  }
  // Without a selection hit, only the current row counts as selected: the whole row under
  // dgRowSelect, otherwise just the current column.
  if (!Current) return false;
  return FOptions.Contains(dgRowSelect) || ACol == Col();
}
