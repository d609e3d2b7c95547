// DBGridZkMouse.cpp - the data grid's mouse: presses on titles (buttons with sort marking, the
// column-select band), on the indicator title and on data cells (record, rectangle and column
// selection), drags that extend a selection with auto-scroll, traced column sizing, releases
// that click titles, cells and check boxes.
#include "gridlib/grid/DBGridZk.h"

#include "gridlib/grid/DBGridZkFilterRow.h"

#include <algorithm>
#include <cstdlib>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/grid/GridsZk_p.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

namespace {

constexpr int DragThreshold = 3;
// The height in pixels of the band at the bottom of a title that selects its column.
constexpr int ColumnSelectBand = 7;

// A move counts only past DragThreshold pixels on either axis. A move from (10,10) to (14,10)
// counts; a move to (13,13) does not.
bool Moved(TPoint A, TPoint B) {
  return std::abs(A.X - B.X) > DragThreshold || std::abs(A.Y - B.Y) > DragThreshold;
}

}  // namespace

// --- title buttons --------------------------------------------------------------------------------

// The pressed title's rectangle: its cell, or its place in the in-row panel's master cell.
TRect TCustomDBGridZk::PressedTitleRect() {
  // With the in-row panel active, the pressed column's place in the master cell is used. Otherwise
  // it is the cell of FPressedCol in row 0.
  TColumnZk* C = FGridRowPanel->Active() ? PressedTitleColumn() : nullptr;
  return C ? RowPanelTitleClientRect(C) : CellScreenRect(FPressedCol, 0);
}

void TCustomDBGridZk::TrackButton(int X, int Y) {
  if (FPressedCol < 0) return;
  const TRect R = PressedTitleRect();
  const bool Inside = X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
  // The pressed look changes, and the title repaints, only when the pointer crosses the title's
  // edge.
  if (Inside != FPressed) {
    FPressed = Inside;
    InvalidateCell(FPressedCol, 0);
  }
}

void TCustomDBGridZk::StopTracking() {
  // The title repaints only if a title was being tracked; every tracking flag and the pressed
  // column are reset in any case.
  if (FTracking && FPressedCol >= 0) InvalidateCell(FPressedCol, 0);
  FTracking = false;
  FPressed = false;
  FPressedCol = -1;
  FDataTracking = false;
  FIndicatorPressed = false;
}

void TCustomDBGridZk::CheckTitleButton(int ACol, bool& Enabled) {
  // The handler may switch off a title button that the column enables.
  if (FOnCheckButton) FOnCheckButton(this, ACol, ColumnAtGridCol(ACol), Enabled);
}

void TCustomDBGridZk::TitleBtnClick(int ACol, TColumnZk* Column) {
  if (FOnTitleBtnClick) FOnTitleBtnClick(this, ACol, Column);
}

void TCustomDBGridZk::CellClick(TColumnZk* Column) {
  if (FOnCellClick) FOnCellClick(Column);
}

void TCustomDBGridZk::SortMarkingChanged() {
  // Without a handler, sorting is passed to FCenter if there is one.
  if (FOnSortMarkingChanged) FOnSortMarkingChanged(this);
  else DefaultApplySorting();
}

void TCustomDBGridZk::DefaultApplySorting() {
  if (FCenter) FCenter->ApplySorting(this);
}

void TCustomDBGridZk::SetSortMarkedColumns() {
  // Columns are put in place by their 1-based sort index, and a zero or negative index is skipped.
  // Sort indexes 3 and 1 give [col1, null, col3], then [col1, col3]. When two columns share an
  // index, the later one takes the slot.
  FSortMarkedColumns.clear();
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* C = FColumns->Items(I);
    const int S = C->Title()->SortIndex();
    if (S <= 0) continue;
    if (int(FSortMarkedColumns.size()) < S) FSortMarkedColumns.resize(std::size_t(S), nullptr);
    FSortMarkedColumns[std::size_t(S - 1)] = C;
  }
  // A removed column leaves a gap in the numbers, not in the list.
  std::erase(FSortMarkedColumns, nullptr);
}

// --- presses --------------------------------------------------------------------------------------

void TCustomDBGridZk::TitleMouseDown(const TGridCoord& K, TMouseButton Button, TShiftState Shift,
                                     int X, int Y) {
  TColumnZk* C = ColumnAtGridCol(K.X);
  const TRect R = CellScreenRect(K.X, K.Y);
  // The lowest pixels of a data column's title select the column.
  if (C && K.Y == FTitleOffset - 1 && SelectionTypeAllowed(gstColumns) &&
      Y >= R.Bottom - std::min(ColumnSelectBand, R.Height()) && Button == mbLeft) {
    // The column band works only for the last title row, a left press, and grids that allow column
    // selection. The track timer starts for auto-scroll. Shift extends the selection, Ctrl inverts
    // this column, and a plain press selects only this column after a full repaint.
    InvalidateGridCol(K.X);
    FDBGridZkState = dgsColSelecting;
    StartTrackTimer(60);
    if (Shift.Contains(ssShift)) FSelection->Columns()->SelectShift(C);
    else if (Shift.Contains(ssCtrl)) FSelection->Columns()->InvertSelect(C);
    else {
      Invalidate();
      FSelection->Columns()->Select(C, false);
    }
    return;
  }
  if (C && Button == mbRight && FOptionsZk.Contains(dghColumnMove)) {
    // With column moving on, a right press on a title acts as a left press. FSwapButtons makes
    // MouseUp release the capture.
    FSwapButtons = true;
    Button = mbLeft;
  }
  if (C && Button == mbLeft) {
    bool Enabled = C->Title()->TitleButton();
    CheckTitleButton(K.X, Enabled);
    if (Enabled) {
      // Tracking starts only when the mouse is captured, but an enabled title button always ends
      // the press here without the base grid's handling.
      if (MouseCapture()) {
        FTracking = true;
        FPressedCol = K.X;
        FPressedDataCol = GridColToColumnIndex(K.X);
        FPressed = false;
        TrackButton(X, Y);
      }
      return;
    }
  }
  if (K.X < FIndicatorOffset && K.Y == 0) {
    if (FCenter) {
      // FCenter gets coordinates relative to the cell; the grid's own handler gets client
      // coordinates. If the press left the indicator title down, the base grid's press handling is
      // skipped.
      const TRect Cell = CellScreenRect(K.X, K.Y);
      FCenter->IndicatorTitleMouseDown(this, K, Button, Shift, X - Cell.Left, Y - Cell.Top);
    } else {
      IndicatorTitleMouseDown(K, Button, Shift, X, Y);
    }
    InvalidateEditor();
    if (FDBGridZkState == dgsTitleDown) {
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
  }
  // Pending edits are written to the record before the base grid handles the press, for example to
  // start a column move or sizing.
  FDataLink->UpdateRecord();
  Canvas()->Pen()->SetColor(clSilver);
  TCustomGridZk::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGridZk::DataMouseDown(const TGridCoord& K, TMouseButton Button, TShiftState Shift,
                                    int X, int Y) {
  // With no active link, only the control-level press runs.
  if (!FDataLink->Active()) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // Starting a row move or pressing a tree box uses up the press. Grouped grids handle presses on
  // their own rows.
  if (StartDataRowMove(X, Y, false) || CellTreeElementClick(X, Y, false)) return;
  if (GroupingWorks()) return GroupRowMouseDown(K, Button, Shift, X);
  TDataSet* D = DataSet();
  // Each return after BeginUpdate calls EndUpdate first, and the catch block does the same.
  BeginUpdate();
  try {
    FDataLink->UpdateRecord();
    HideCellEditor();
    // The old cell and bookmark are kept so that a Shift press can anchor a rectangle at the old
    // cell.
    const TGridCoord Before{Col(), Row()};
    const TBookmarkRef BeforeBookmark = FBookmarks->GetCurrentBookmark();
    const bool InIndicator = K.X < FIndicatorOffset;
    // A Shift press that extends a row range does not move the record here. MoveWithSelection
    // moves it below.
    const bool ShiftRange = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect) &&
                            (FOptions.Contains(dgRowSelect) || InIndicator);
    const bool ToggleDetail = FRowDetailPanel->Active() && RowDetailExpanderAtMouse(X, Y);
    FLockAutoShowCurCell = true;
    // The move is relative. A press on grid row 8 with one title row, while data row 3 is current,
    // calls MoveBy(4). FLockAutoShowCurCell keeps the grid from scrolling meanwhile.
    if (K.Y >= FTitleOffset && K.Y != Row() && !ShiftRange)
      MoveBy(K.Y - FTitleOffset - CurrentDataRow());
    FLockAutoShowCurCell = false;
    // A press on a row's detail box opens or closes the panel under it, and does nothing else.
    if (ToggleDetail) {
      FRowDetailPanel->SetVisible(!FRowDetailPanel->Visible());
      EndUpdate();
      return;
    }
    if (!InIndicator) MoveCol(GridColToColumnIndex(K.X), 0, false);
    const bool Rectangles = SelectionTypeAllowed(gstRectangle);
    // A press on a selected cell of an automatic-drag grid waits for a move (a drag) or the
    // release (a click).
    if (MouseCapture() && FAutoDrag && !Shift.Contains(ssShift) && Button == mbLeft &&
        !InIndicator && FSelection->DataCellSelected(GridColToColumnIndex(K.X), D->GetBookmark())) {
      FSelectedCellPressed = true;
      EndUpdate();
      return;
    }
    if (MouseCapture()) {
      const TGridMetrics M = CalcMetrics();
      const bool InData = X >= M.Horz.FixedEnd && Y >= M.Vert.FixedEnd;
      // Drag tracking starts only for presses in the non-fixed area, and not in multi-select
      // row-select mode.
      if (InData && (!FOptions.Contains(dgMultiSelect) || !FOptions.Contains(dgRowSelect))) {
        FTracking = FDataTracking = true;
        // On a plain press with dghClearSelection, a left press clears as the option allows. A
        // right press clears only if the pressed cell is not selected, so the selection stays for
        // a right click on it.
        if (!Shift.Contains(ssCtrl) && !Shift.Contains(ssShift) &&
            FOptionsZk.Contains(dghClearSelection)) {
          if (Button == mbLeft) ClearSelectionIfOption();
          else if (!FSelection->DataCellSelected(GridColToColumnIndex(K.X), D->GetBookmark()))
            ClearSelection();
        }
        // No rectangle is started in an empty dataset (Bof and Eof both true). With Shift and no
        // rectangle yet, one is first anchored at the old cell, then extended to the new one.
        if (!InIndicator && Rectangles && Button == mbLeft && !(D->Bof() && D->Eof())) {
          if (Shift.Contains(ssShift)) {
            if (FSelection->SelectionType() != gstRectangle)
              FSelection->Rect()->Select(GridColToColumnIndex(Before.X), BeforeBookmark, false);
            FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), true);
          } else {
            FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), false);
          }
          FDBGridZkState = dgsRectSelecting;
        }
      }
      if (SelectionTypeAllowed(gstRecordBookmarks) &&
          (FOptions.Contains(dgRowSelect) || InIndicator || !Rectangles)) {
        FSelecting = false;
        // Shift extends from the anchor. Ctrl, or a grid without dghClearSelection, toggles the
        // row. A plain left press clears the selection and then selects the row.
        if (Shift.Contains(ssShift) && K.Y != Row()) {
          FSelecting = FSelectionAnchor != nullptr;
          FAntiSelection = true;
          MoveWithSelection(true, K.Y - Row(), false, true);
        } else if ((Shift.Contains(ssCtrl) || !FOptionsZk.Contains(dghClearSelection)) &&
                   Button == mbLeft) {
          FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
        } else if (Button == mbLeft) {
          ClearSelectionIfOption();
          FBookmarks->SetCurrentRowSelected(true);
        }
        if (FOptions.Contains(dgRowSelect) || !Rectangles || InIndicator) {
          FIndicatorPressed = true;
          FTracking = true;
          FSelecting = true;
          // The anchor and its opposite state are remembered, so a drag marks or unmarks the rows
          // it passes.
          FSelectionAnchorSelected = !FBookmarks->CurrentRowSelected();
          FSelectionAnchor = FBookmarks->GetCurrentBookmark();
          FAntiSelection = Shift.Contains(ssCtrl) || !FOptionsZk.Contains(dghClearSelection);
          FDBGridZkState = dgsRowSelecting;
        }
      }
    }
    // With AlwaysShowEditor, a left press that did not change the cell opens the editor.
    if (Button == mbLeft && AlwaysShowEditor() && (Before == TGridCoord{Col(), Row()}))
      ShowCellEditor();
    if (Button != mbLeft || InIndicator) {
      InvalidateEditor();
    } else {
      const bool Same = Before == TGridCoord{Col(), Row()};
      TColumnZk* C = ColumnAtGridCol(K.X);
      // A press on the cell's button strip opens the editor and presses its button.
      const bool OnButtons = OnCellEditButtons(C, CellRect(K.X, K.Y), X);
      // The editor opens with dgAlwaysShowEditor set, on a second press in the same cell, or on a
      // press on the button strip.
      if (FOptions.Contains(dgAlwaysShowEditor) || Same || OnButtons) ShowCellEditor();
      if (OnButtons && InplaceEditor() && InplaceEditor()->EditorVisible())
        PassPressToEditorButton(X, Y);
      // The check box cell is remembered so that MouseUp steps it only when the release is on the
      // same cell.
      if (C && C->Checkboxes()) FPressedCell = K;
    }
  } catch (...) {
    // The catch block clears the auto-show lock and ends the update before rethrowing, so a failed
    // move does not leave the grid locked.
    FLockAutoShowCurCell = false;
    EndUpdate();
    throw;
  }
  EndUpdate();
  TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCustomDBGridZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The state of the last press is reset before anything else, so later handlers never see an
  // older press.
  FStartShiftState = Shift;
  FPressedCell = {-1, -1};
  FPressedDataCol = -1;
  FDownMousePos = {X, Y};
  // If the grid cannot take the focus, the press is ignored.
  if (!AcquireFocus()) return;
  if (Button == mbLeft && FDataGrouping->GroupPanelVisible() &&
      Y < OutBoundaryData()->TopIndent())
    return GroupPanelMouseDown(X, Y);
  const TGridCoord K = MouseCoord(X, Y);
  TGridState State = gsNormal;
  int Index = -1, Pos = 0, Ofs = 0;
  TGridMetrics M;
  // FindSizingLine tells whether the pointer is on a column or row sizing line, and gives its
  // index, position and offset.
  FindSizingLine(X, Y, State, Index, Pos, Ofs, M);
  if (Shift.Contains(ssDouble) && Button == mbLeft) {
    // A double click on a column's sizing edge fits the column instead of being a click.
    TColumnZk* Sized = State == gsColSizing ? ColumnAtGridCol(Index) : nullptr;
    if (FGridRowPanel->Active() && State == gsColSizing)
      RowPanelFitColWidth(Index);
    else if (Sized && FOptionsZk.Contains(dghDblClickOptimizeColWidth))
      FitColumnsAfterSizingClick(Sized);
    else
      DblClickStep(K, State, Shift);
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // With dghTraceColSizing, a left press on a column line stores the offset, position and index.
  // MouseMove then resizes the column as the pointer moves. Any other sizing or moving goes to the
  // base grid.
  if (FGridState == gsNormal && State != gsNormal) {
    FDataLink->UpdateRecord();
    if (FOptionsZk.Contains(dghTraceColSizing) && Button == mbLeft && State == gsColSizing) {
      FSizingOfs = Ofs;
      FSizingPos = Pos;
      FSizingIndex = Index;
      FGridState = gsColSizing;
      TCustomControl::MouseDown(Button, Shift, X, Y);
      return;
    }
    TCustomGridZk::MouseDown(Button, Shift, X, Y);
    return;
  }
  // A press outside every cell only runs the control-level handling.
  if (K.X < 0 || K.Y < 0) {
    TCustomControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // With the in-row panel active, filter cells, titles and data cells each take their own path.
  if (FGridRowPanel->Active() && K.X >= FIndicatorOffset) {
    if (IsFilterRowCell(K.X, K.Y) && Button == mbLeft) {
      if (TColumnZk* C = RowPanelColumnAt(X, Y, true)) EnterFilterCell(C->Index());
      return;
    }
    if (K.Y < FTitleOffset) return RowPanelTitleMouseDown(Button, Shift, X, Y);
    return RowPanelDataMouseDown(K, Button, Shift, X, Y);
  }
  if (IsFilterRowCell(K.X, K.Y) && Button == mbLeft) {
    if (TColumnZk* C = ColumnAtGridCol(K.X)) EnterFilterCell(C->Index());
    return;
  }
  // A press on a title's filter button opens its dropdown and goes no further.
  if (Button == mbLeft && K.Y == FTitleOffset - 1 && TitleFilterButtonAt(this, K.X, X, Y)) {
    DropDownInTitleFilter(this, ColumnAtGridCol(K.X));
    return;
  }
  if (K.Y < FTitleOffset) TitleMouseDown(K, Button, Shift, X, Y);
  else DataMouseDown(K, Button, Shift, X, Y);
}

void TCustomDBGridZk::WndProc(TMessage& Message) {
  const bool Press = Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK;
  // With automatic drag mode, a left press is handled in manual mode with FAutoDrag set.
  // DataMouseDown can then wait for a move before dragging. The mode is restored afterwards, even
  // when handling throws.
  if (!Press || DragMode() != dmAutomatic) return TCustomGridZk::WndProc(Message);
  SetDragMode(dmManual);
  FAutoDrag = true;
  try {
    TCustomGridZk::WndProc(Message);
  } catch (...) {
    SetDragMode(dmAutomatic);
    FAutoDrag = false;
    throw;
  }
  SetDragMode(dmAutomatic);
  FAutoDrag = false;
}

// --- moves ----------------------------------------------------------------------------------------

void TCustomDBGridZk::MouseMove(TShiftState Shift, int X, int Y) {
  const TPoint Previous = FMoveMousePos;
  FMoveMousePos = {X, Y};
  // After a press on a selected cell, the first move starts the drag and does nothing else.
  if (FSelectedCellPressed) {
    FSelectedCellPressed = false;
    BeginDrag(!Mouse || Mouse->DragImmediate(), -1);
    BeginDrag(true, -1);
    return;
  }
  if (FDBGridZkState == dgsGroupPanelTitleMoving) return GroupPanelTitleMoving(X, Y);
  if (FDataGrouping->GroupPanelVisible()) GroupPanelHotTrack(X, Y);
  // A column title dragged up into the group panel continues as a drag there.
  if (FGridState == gsColMoving && !FGridRowPanel->Active() &&
      FDataGrouping->GroupPanelVisible() && Y < OutBoundaryData()->TopIndent())
    if (TColumnZk* Moved = ColumnAtGridCol(FMoveIndex)) {
      FGroupDataMovingIndex = -1;
      StartGroupPanelTitleMove(X);
      FPressedDataCol = Moved->Index();
      return;
    }
  if (FGridRowPanel->Active()) {
    if (FGridState == gsColMoving) return TrackRowPanelColumnDrag(Shift, X, Y);
    if (RowPanelDragStarts(X, Y))
      return StartRowPanelColumnDragAt(Shift, X, FPressedDataCol, Y);
  }
  // If a pressed title moves past the threshold with column moving on, button tracking stops. The
  // press is then replayed at its first point to the base grid, which starts the column move.
  if (FTracking && FPressedCol != -1) {
    TrackButton(X, Y);
    if (FDBGridZkState != dgsTitleDown && FOptionsZk.Contains(dghColumnMove) &&
        Moved(FDownMousePos, {X, Y})) {
      StopTracking();
      Canvas()->Pen()->SetColor(clSilver);
      TCustomGridZk::MouseDown(mbLeft, {ssLeft}, FDownMousePos.X, FDownMousePos.Y);
    }
    return;
  }
  if (FIndicatorPressed || FDataTracking || FDBGridZkState == dgsRectSelecting) {
    const TGridMetrics M = CalcMetrics();
    // The pointer is clamped into the client area, so dragging outside still maps to the edge
    // cell. AddSel is false when the pointer has not moved since the last move.
    const TGridCoord Cell =
        MouseCoord(std::clamp(X, 0, std::max(0, Width() - 1)), std::clamp(Y, 0, std::max(0, Height() - 1)));
    const bool AddSel = !(Previous == TPoint{X, Y});
    // The record moves only while the pointer is in the vertical data area, and the column only
    // while it is in the horizontal data area. In the same area, a rectangle selection is extended
    // along with them.
    if (Y > M.Vert.FixedEnd && Y < M.Vert.VisibleEnd && Cell.Y >= FTitleOffset && Cell.Y != Row())
      MoveWithSelection(Shift.Contains(ssLeft) && AddSel, Cell.Y - Row(), false,
                        FDBGridZkState != dgsRectSelecting);
    const int LayoutX = GridLayoutX(*this, X);
    if (FDataTracking && LayoutX > M.Horz.FixedEnd && LayoutX < M.Horz.VisibleEnd &&
        Cell.X >= FIndicatorOffset && Cell.X != Col()) {
      MoveCol(GridColToColumnIndex(Cell.X), Cell.X > Col() ? 1 : -1, false);
      if (FDBGridZkState == dgsRectSelecting)
        FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), AddSel);
    } else if (FDBGridZkState == dgsRectSelecting && AddSel && Cell.Y >= FTitleOffset) {
      FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), true);
    }
    FDownMousePos = {X, Y};
    FMouseShift = Shift;
    // TrackSelection runs on each such move, and also from the timer in WMTimerZk while the button
    // stays down.
    TrackSelection();
    return;
  }
  if (FDBGridZkState == dgsColSelecting) {
    const TGridMetrics M = CalcMetrics();
    const TGridCoord Cell = MouseCoord(X, std::max(0, std::min(Y, Height() - 1)));
    const int LayoutX = GridLayoutX(*this, X);
    if (LayoutX > M.Horz.FixedEnd && LayoutX < M.Horz.VisibleEnd && Cell.X >= FIndicatorOffset) {
      // Outside the data area, column selection falls back to TrackSelection.
      if (TColumnZk* C = ColumnAtGridCol(Cell.X)) FSelection->Columns()->SelectShift(C);
    } else {
      TrackSelection();
    }
    return;
  }
  if (FOptionsZk.Contains(dghTraceColSizing) && FGridState == gsColSizing) {
    // The width is measured from the column's fixed side and is at least 1. With auto-fit widths,
    // the width is set only while each column from the sized one onwards keeps 2 pixels at the
    // right. With ClientWidth 600, 5 columns and index 2, the limit is 594.
    FSizingPos = FSizingOfs + GridLayoutX(*this, X);
    // Measured from the column's fixed side: its left edge, a contra column's right edge.
    const int W = std::max(1, NewSizedExtent(CalcMetrics().Horz));
    if (!FAutoFitColWidths || FSizingPos < ClientWidth() - (FColumns->Count() - FSizingIndex) * 2)
      SetColWidth(FSizingIndex, W);
    return;
  }
  if (FDBGridZkState == dgsRowMoving) {
    TrackDataRowMove(X, Y);
    return;
  }
  TCustomGridZk::MouseMove(Shift, X, Y);
}

// --- releases -------------------------------------------------------------------------------------

bool TCustomDBGridZk::TitleClickCounts(int X, int Y) const {
  // The release counts as a title click only inside the pressed title's rectangle.
  if (FPressedCol < 0) return false;
  const TRect R = const_cast<TCustomDBGridZk*>(this)->PressedTitleRect();
  return X >= R.Left && X < R.Right && Y >= R.Top && Y < R.Bottom;
}

void TCustomDBGridZk::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  const TGridCoord Cell = MouseCoord(X, Y);
  if (FSelectedCellPressed) {
    // Pressed on a selected cell and released without a drag: a click on the selection.
    FSelectedCellPressed = false;
    // Ctrl in row-select mode toggles the row; any other release clears the selection as the
    // option allows.
    if (Shift.Contains(ssCtrl) && FOptions.Contains(dgRowSelect))
      FBookmarks->SetCurrentRowSelected(!FBookmarks->CurrentRowSelected());
    else
      ClearSelectionIfOption();
  }
  if (FDBGridZkState == dgsGroupPanelTitleMoving)
    return EndGroupPanelTitleMove(X, Y, Y < OutBoundaryData()->TopIndent());
  if (FDBGridZkState == dgsGroupPanelTitleDown) return GroupPanelTitleMouseUp(X, Y);
  if (FDBGridZkState == dgsRowMoving) EndDataRowMove(X, Y, true);
  if (FGridRowPanel->Active() && (FGridState == gsColSizing || FGridState == gsRowSizing))
    return RowPanelTitleMouseUp(Button, Shift, X, Y);
  if (FGridRowPanel->Active() && FGridState == gsColMoving) {
    EndRowPanelColumnDrag(true);
    TCustomControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  // Traced sizing ends here. The width was already set during the moves, so the base grid is not
  // told.
  if (FOptionsZk.Contains(dghTraceColSizing) && FGridState == gsColSizing) {
    FGridState = gsNormal;
    FDBGridZkState = dgsNormal;
    TCustomControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  // Both states are reset before the handlers below, so those handlers and the base grid see a
  // normal state.
  const TDBGridZkState WasState = FDBGridZkState;
  FDBGridZkState = dgsNormal;
  const TGridState WasGrid = FGridState;
  FSelecting = false;
  if (FTracking && FPressedCol >= 0) {
    // A title counts as clicked only if the release falls inside it and the indicator title was
    // not down. A Ctrl click marks the sort without applying it, so several columns can be marked.
    // A plain click applies the sort through SortMarkingChanged.
    const bool Click = TitleClickCounts(X, Y) && WasState != dgsTitleDown;
    const int PressedCol = FPressedCol;
    TColumnZk* C = PressedTitleColumn();
    StopTracking();
    if (Click) {
      const int Index = FGridRowPanel->Active() && C ? C->Index() : GridColToColumnIndex(PressedCol);
      if (C) {
        TitleBtnClick(Index, C);
        FSortMarking = Shift.Contains(ssCtrl);
        if (FOptionsZk.Contains(dghAutoSortMarking)) C->Title()->SetNextSortMarkerValue(FSortMarking);
        if (!FSortMarking) SortMarkingChanged();
        Invalidate();
      }
    }
  } else if (FSwapButtons) {
    // After a swapped right press, the capture is released and the base grid gets a left release.
    FSwapButtons = false;
    SetMouseCapture(false);
    if (Button == mbRight) Button = mbLeft;
  }
  if (WasState == dgsTitleDown) {
    FIndicatorTitle->SetDown(false);
    InvalidateCell(0, 0);
  }
  if (FIndicatorPressed || FDataTracking) StopTracking();
  if (WasState != dgsNormal) StopTrackTimer();
  TCustomGridZk::MouseUp(Button, Shift, X, Y);
  // A release that ends sizing makes no click.
  if (WasGrid == gsRowSizing || WasGrid == gsColSizing) return;
  if (InplaceEditor() && InplaceEditor()->EditorVisible()) {
    const TRect E = InplaceEditor()->BoundsRect();
    // A release over the visible editor is not a cell click.
    if (X >= E.Left && X < E.Right && Y >= E.Top && Y < E.Bottom) return;
  }
  if (FGridRowPanel->Active()) {
    if (TColumnZk* C = RowPanelColumnAt(X, Y, Cell.Y < FTitleOffset); C && Button == mbLeft)
      Cell.Y < FTitleOffset ? TitleClick(C) : CellClick(C);
    if (Cell.Y >= FTitleOffset) RowPanelDataMouseUp(Shift, X, Y);
    FPressedCell = {-1, -1};
    return;
  }
  // A release on a tree box is not a cell click; CheckOnly only tests it without toggling.
  TColumnZk* C = Cell.X >= 0 ? ColumnAtGridCol(Cell.X) : nullptr;
  if (Button == mbLeft && C) {
    if (Cell.Y < FTitleOffset) TitleClick(C);
    else if (!CellTreeElementClick(X, Y, true)) CellClick(C);
  }
  // A check box steps on release, on the cell it was pressed on.
  if (C && C->Checkboxes() && Cell == FPressedCell && !Shift.Contains(ssDouble) &&
      !RowDetailExpanderAtMouse(X, Y) &&
      ColumnEditable(GridColToColumnIndex(Cell.X)) && C->Field()) {
    // A null value becomes true and any other value its opposite. The link's Edit comes first.
    FDataLink->Edit();
    TField* F = C->Field();
    F->SetAsBoolean(F->IsNull() ? true : !F->AsBoolean());
  }
  FPressedCell = {-1, -1};
}


void TCustomDBGridZk::DefaultCellMouseClick(const TGridCoord& Cell, TMouseButton Button,
                                            TShiftState Shift, int X, int Y) {
  if (FCenter) FCenter->CellMouseClick(this, Cell, Button, Shift, X, Y);
}

void TCustomDBGridZk::CancelMode() {
  // Drags still running are ended without applying them, and all states are reset before the base
  // grid cancels.
  if (FDBGridZkState == dgsRowMoving) EndDataRowMove(0, 0, false);
  if (FDBGridZkState == dgsGroupPanelTitleMoving) EndGroupPanelTitleMove(0, 0, false);
  if (FGridRowPanel->Active() && FGridState == gsColMoving) EndRowPanelColumnDrag(false);
  FDBGridZkState = dgsNormal;
  StopTracking();
  StopTrackTimer();
  TCustomGridZk::CancelMode();
}

bool TCustomDBGridZk::WMTimerZk(TMessage& Message) {
  // Timer 2 ends the in-place search. Timer 1 drives auto-scroll for selection, row moves and
  // panel column drags. False leaves the message to the caller.
  if (Message.WParam == 2) {
    StopInplaceSearch();
    return true;
  }
  if (Message.WParam == 1 &&
      (FIndicatorPressed || FDataTracking || FDBGridZkState == dgsColSelecting)) {
    TrackSelection();
    return true;
  }
  if (Message.WParam == 1 && FDBGridZkState == dgsRowMoving) {
    TrackDataRowMove(FMoveMousePos.X, FMoveMousePos.Y);
    return true;
  }
  if (Message.WParam == 1 && FGridRowPanel->Active() && FGridState == gsColMoving) {
    TrackRowPanelColumnDrag({}, FMoveMousePos.X, FMoveMousePos.Y);
    return true;
  }
  return false;
}

void TCustomDBGridZk::PassPressToEditorButton(int X, int Y) {
  TInplaceEdit* Editor = InplaceEditor();
  // The point is converted from grid coordinates to the editor's, then to the child control's. The
  // grid's tracking and capture are dropped first, so the child gets a left-button press of its
  // own.
  const TPoint P = Editor->ScreenToClient(ClientToScreen({X, Y}));
  TControl* Target = Editor->ControlAtPos(P, false);
  if (!Target) return;
  StopTracking();
  if (MouseCapture()) SetMouseCapture(false);
  const TPoint Local = Target->ScreenToClient(ClientToScreen({X, Y}));
  Target->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(Local.X, Local.Y));
}

// A double click on a check box (or key image) steps its value when the column says so.
void TCustomDBGridZk::DblClickStep(TGridCoord K, TGridState SizingState, TShiftState Shift) {
  // Only data cells away from sizing lines step their value, and Shift steps backwards. DblClick
  // fires in every case.
  TColumnZk* C = SizingState == gsNormal && K.X >= FIndicatorOffset && K.Y >= FTitleOffset
                     ? ColumnAtGridCol(K.X)
                     : nullptr;
  if (C && C->DblClickNextVal() &&
      (C->GetColumnType() == ctCheckboxes || C->GetColumnType() == ctKeyImageList))
    C->StepFieldValue(Shift.Contains(ssShift) ? -1 : 1);
  DblClick();
}
