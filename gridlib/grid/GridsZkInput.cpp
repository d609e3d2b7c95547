// GridsZkInput.cpp - the base grid's interaction: the current cell and the range selection,
// keys, mouse presses, moves and releases, cell clicks, hot tracking, moving columns and rows,
// the auto-scroll timer, cancel mode, focus, and the message dispatch of the whole grid.
#include "gridlib/grid/GridsZk.h"

#include <algorithm>

#include "gridlib/grid/GridMarkersZk.h"
#include "gridlib/grid/GridsZk_p.h"
#include "platform/controls/FocusView.h"
#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/WinApi.h"

// --- current cell and selection -------------------------------------------------------------------

void TCustomGridZk::SetCurrentCell(int ACol, int ARow, bool MoveAnchor, bool ScrollX, bool ScrollY) {
  // Out-of-range indexes raise an error, while a cell refused by CellMayBeCurrent is ignored
  // silently. The old selection is captured first so only the changed area repaints.
  if (ACol < 0 || ACol >= FColCount || ARow < 0 || ARow >= FRowCount) RaiseGridError(geIndexOutOfRange);
  if (!CellMayBeCurrent(ACol, ARow)) return;
  const TGridCellRect OldSelection = CurrentSelection();
  const TGridCoord OldCurrent = FCurrent;
  FCurrent = {ACol, ARow};
  if (!FOptions.Contains(goAlwaysShowEditor)) CloseEditor();
  const bool RowSelect = FOptions.Contains(goRowSelect);
  // The anchor follows the current cell unless range selection is on and MoveAnchor is false. With
  // row select the anchor sits in the last column and the current column at FTopLeft.X. In a
  // 10-column grid scrolled to column 3, the selection spans columns 3 to 9.
  if (MoveAnchor || !FOptions.Contains(goRangeSelect)) {
    FAnchor = FCurrent;
    if (RowSelect) FAnchor.X = FColCount - 1;
  }
  if (RowSelect) FCurrent.X = FTopLeft.X;
  // In row select no horizontal scroll is done, since the whole row is selected.
  if (ScrollX || ScrollY) ScrollCellIntoView(FCurrent, ScrollX && !RowSelect, ScrollY);
  InvalidateSelectionChange(OldSelection);
  InvalidateOneCell(OldCurrent.X, OldCurrent.Y);
  InvalidateOneCell(FCurrent.X, FCurrent.Y);
  // The cell the user works in stays where they see it, also when the window around the grid
  // is scrolled and shows only a part of it (CM_FOCUSVIEWRECT names the cell).
  const HWND Focus = GetFocus();
  // Only when the current cell actually changed and the grid or its editor has focus.
  if (!(OldCurrent == FCurrent) && Focus && (Focus == this || Focus == FInplaceEdit))
    ScrollFocusIntoView(this);
}

void TCustomGridZk::ExtendSelectionTo(TGridCoord Cell, bool Scroll) {
  // Without range select, or with editing on, extending is the same as moving the current cell.
  // Otherwise only the anchor moves and the view follows it.
  if (!FOptions.Contains(goRangeSelect) || FOptions.Contains(goEditing)) {
    SetCurrentCell(Cell.X, Cell.Y, true, Scroll, Scroll);
    return;
  }
  const TGridCellRect OldSelection = CurrentSelection();
  FAnchor = Cell;
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
  ScrollCellIntoView(Cell, true, true);
  InvalidateSelectionChange(OldSelection);
}

void TCustomGridZk::GoToCell(int ACol, int ARow, bool MoveAnchor) {
  // After moving and scrolling, the editor is refreshed for the new cell and Click fires.
  SetCurrentCell(ACol, ARow, MoveAnchor, true, true);
  RefreshEditor();
  Click();
}

// Bits 1, 2, 4 and 8 step the anchor left, right, up and down, as set by TimerTick, within the
// non-fixed cells. Anchor (5,7) with 1|8 becomes (4,8).
void TCustomGridZk::StepAnchorByTimer(int Directions) {
  TGridCoord A = FAnchor;
  if ((Directions & 1) && A.X > FFixedCols) --A.X;
  if ((Directions & 2) && A.X < FColCount - 1) ++A.X;
  if ((Directions & 4) && A.Y > FFixedRows) --A.Y;
  if ((Directions & 8) && A.Y < FRowCount - 1) ++A.Y;
  if (!(A == FAnchor)) ExtendSelectionTo(A, true);
}

void TCustomGridZk::CellMouseClick(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                   int X, int Y) {
  // An assigned handler replaces the default behavior entirely.
  if (FOnCellMouseClick) FOnCellMouseClick(this, Cell, Button, Shift, X, Y);
  else DefaultCellMouseClick(Cell, Button, Shift, X, Y);
}

void TCustomGridZk::DefaultCellMouseClick(const TGridCoord&, TMouseButton, TShiftState, int, int) {}

bool TCustomGridZk::CanCellMouseClick(const TMessage& M) {
  // Clicks count only outside any sizing, moving or selecting drag and at non-negative
  // coordinates.
  return FGridState == gsNormal && GET_X_LPARAM(M.LParam) >= 0 && GET_Y_LPARAM(M.LParam) >= 0;
}

void TCustomGridZk::UpdateHotTrackCell(int X, int Y) {
  const TGridCoord Cell = MouseCoord(X, Y);
  const bool Valid = FHotTrackCell.X >= 0 && FHotTrackCell.Y >= 0;
  // On a change both the old and the new hot cell repaint. A cell refused by CanHotTrackCell
  // clears hot tracking.
  if (Cell.X >= 0 && CanHotTrackCell(Cell.X, Cell.Y)) {
    if (!(Cell == FHotTrackCell)) {
      if (Valid) InvalidateOneCell(FHotTrackCell.X, FHotTrackCell.Y);
      InvalidateOneCell(Cell.X, Cell.Y);
      FHotTrackCell = Cell;
    }
  } else {
    if (Valid) InvalidateOneCell(FHotTrackCell.X, FHotTrackCell.Y);
    FHotTrackCell = {-1, -1};
  }
  if (FHotTrackCell.X >= 0) {
    const TRect R = CellScreenRect(FHotTrackCell.X, FHotTrackCell.Y);
    // Pointer position inside the hot cell. With the cell at left 100, X=130 gives 30.
    FHotTrackInCellPos = {X - R.Left, Y - R.Top};
  }
}

void TCustomGridZk::CancelMode() {
  // Undoes the visible state of a drag and stops the scroll timer. Sizing uses no timer.
  switch (FGridState) {
    case gsSelecting: KillTimer(this, GridScrollTimerId); break;
    case gsRowSizing:
    case gsColSizing: ShowSizingLine(false); break;
    case gsRowMoving:
    case gsColMoving:
      HideMoveMarker();
      ShowMoveLine(false);
      KillTimer(this, GridScrollTimerId);
      break;
    default: break;
  }
  FGridState = gsNormal;
}

void TCustomGridZk::HideMoveMarker() {
  TGridMoveLineZk* Line = GridMoveLineWindow();
  if (Line->Visible()) Line->SetVisible(false);
}

// --- moving columns and rows ----------------------------------------------------------------------

void TCustomGridZk::StartColumnMove(int Index, int X, int Y, const TGridMetrics& Metrics) {
  FMoveIndex = Index;
  // The target is never left of FTopLeft.X, the first scrolled column. The marker is on the right
  // side when moving forward.
  FMovePos = std::max(CellAtPoint(X, Y, Metrics).X, FTopLeft.X);
  FMovePosRightSite = FMoveIndex < FMovePos;
  // BeginColumnMove may refuse, and then no move starts. Update paints pending changes before the
  // marker is drawn over them.
  if (!BeginColumnMove(FMoveIndex, FMovePos, {X, Y})) return;
  FGridState = gsColMoving;
  Update();
  DrawMoveMarker();
  SetTimer(this, GridScrollTimerId, GridScrollTimerInterval);
}

TRect TCustomGridZk::MoveLineRect() const {
  const TGridMetrics M = CalcMetrics();
  const TRect Cell = CellsScreenRect(M, {0, FMovePos, 0, FMovePos}, false);
  // A 5-pixel band across the client width, on the target row's bottom edge when moving down and
  // its top edge when moving up. Y=120 gives Rect(0,118,width,123).
  const int Y = FMoveIndex < FMovePos ? Cell.Bottom : Cell.Top;
  return Rect(0, Y - 2, GridClientSize().cx, Y + 3);
}

void TCustomGridZk::ShowMoveLine(bool Show) {
  // Only records the state and invalidates the band around the line; it draws nothing itself.
  if (FMoveLineShown == Show) return;
  FMoveLineShown = Show;
  if (!HandleAllocated()) return;
  const TRect R = MoveLineRect();
  ::InvalidateRect(this, &R, false);
}

void TCustomGridZk::DrawMoveMarker() {
  // Row moves use the line; column moves use the separate marker window.
  if (FGridState == gsRowMoving) {
    ShowMoveLine(true);
    return;
  }
  const TGridMetrics M = CalcMetrics();
  const int Start = CellLinePos(M.Horz, FMovePos);
  // On the right side the marker sits just past the column, otherwise one pixel before it. Start
  // 200 and width 80 give 280 or 199. Right to left in a 500-pixel grid, 280 becomes 219.
  int X = FMovePosRightSite ? Start + ColWidth(FMovePos) : Start - 1;
  // Right to left the column's far side is its left edge on the screen.
  if (UseRightToLeftAlignment()) X = GridClientSize().cx - 1 - X;
  TGridMoveLineZk* Line = GridMoveLineWindow();
  const TPoint P{X, M.Vert.NearIndent};
  if (Line->Visible()) Line->MoveToFor(this, P);
  else Line->StartShow(this, P, true, M.Vert.DataEnd - M.Vert.NearIndent);
}

void TCustomGridZk::MoveAdjust(int Pos, int Cell, TPoint Point, bool Rows, const TGridAxisMetrics& A) {
  // For columns the pointer X is converted to layout coordinates so right-to-left grids compare
  // correctly.
  if (!Rows) Pos = GridLayoutX(*this, Pos);
  bool Right = FMoveIndex < Cell;
  // Dragging a zero-width column: when the target is the first visible column after the hidden
  // run, the left half of it keeps the marker on its left side.
  if (!Rows && ColWidth(FMoveIndex) < 1 && Cell >= 0) {
    int Run = FMoveIndex + 1;
    while (Run < FColCount && ColWidth(Run) < 1) ++Run;
    const int CellStart = CellLinePos(A, Cell);
    if (Run == Cell && Pos < CellStart + ColWidth(Cell) / 2) Right = false;
  }
  if (Cell == FMovePos && Right == FMovePosRightSite) return;
  // No change when nothing would differ, when the pointer is over the fixed area already at the
  // first scrollable cell unscrolled, or when it is past the end already at the last cell.
  if (A.PixelOffset == 0 && FMovePos == A.FixedCount && Pos < A.FixedEnd) return;
  if (FMovePos == A.CellCount - 1 && Pos > A.VisibleEnd) return;
  // The line is hidden before FMovePos changes, because MoveLineRect depends on it.
  if (Rows) ShowMoveLine(false);
  const int Bar = Rows ? SB_VERT : SB_HORZ;
  int NewPos = Cell < 0 ? FMovePos : Cell;
  if (Pos < A.FixedEnd) {
    // Past the fixed area the grid scrolls one line back and the target becomes the first scrolled
    // cell.
    if (FMovePos > A.FixedCount || A.PixelOffset > 0) ScrollBarMessage(Bar, SB_LINEUP, 0);
    NewPos = Rows ? FTopLeft.Y : FTopLeft.X;
  } else if (Pos >= A.LastWholeEnd) {
    if (FMovePos == A.LastWholeCell && FMovePos != A.CellCount - 1) ScrollBarMessage(Bar, SB_LINEDOWN, 0);
    // Metrics are recomputed because the line scroll changed which cell is last whole.
    const TGridMetrics Fresh = CalcMetrics();
    NewPos = (Rows ? Fresh.Vert : Fresh.Horz).LastWholeCell;
  }
  if (NewPos != Cell) Right = FMoveIndex < NewPos;
  const bool Allowed = Rows ? CheckRowMove(FMoveIndex, NewPos, Point)
                            : CheckColumnMove(FMoveIndex, NewPos, Point);
  // A refused move keeps the old target, but the marker is still redrawn.
  if (Allowed) {
    FMovePos = NewPos;
    FMovePosRightSite = Right;
  }
  DrawMoveMarker();
}

// A larger distance gives a shorter interval, so column moves scroll faster. Distance 30 and
// budget 500 give Limit 200, K 20 and 15 ms plus the base interval. Distance 5 gives K 1 and 300
// ms plus the base interval. Budget -40 gives Limit 1 and 1 ms plus the base interval.
unsigned TCustomGridZk::ColumnMoveTimerInterval(int Distance, int Budget) {
  // The budget goes negative when the edge lies beyond the desktop (a grid reaching past the
  // screen); the interval must stay a sane positive time then.
  const int Limit = std::max(1, std::min(Budget, 200));
  const int D = std::min(Distance, Limit);
  const int K = D <= 10 ? 1 : D - 10;
  return unsigned(double(Limit) / K * 1.5) + GridScrollTimerInterval;
}

void TCustomGridZk::TimerTick() {
  // The timer acts only during selecting, row moving and column moving.
  if (FGridState != gsSelecting && FGridState != gsRowMoving && FGridState != gsColMoving) return;
  TPoint Screen;
  GetCursorPos(Screen);
  const TPoint P = ScreenToClient(Screen);
  const TGridMetrics M = CalcMetrics();
  const TGridCoord Cell = CellAtPoint(P.X, P.Y, M);
  // Columns are laid out from the right edge in a right-to-left grid: X measured from there.
  const int X = GridLayoutX(*this, P.X);
  if (FGridState == gsSelecting) {
    int Directions = 0;
    // Pointer left of or above the scrolled area steps back, and right of or below it steps
    // forward.
    if (X < M.Horz.FixedEnd) Directions |= 1;
    else if (X > M.Horz.LastWholeEnd) Directions |= 2;
    if (P.Y < M.Vert.FixedEnd) Directions |= 4;
    else if (P.Y > M.Vert.LastWholeEnd) Directions |= 8;
    if (Directions) StepAnchorByTimer(Directions);
    return;
  }
  if (FGridState == gsRowMoving) {
    MoveAdjust(P.Y, Cell.Y, P, true, M.Vert);
    return;
  }
  const int OldLeft = FTopLeft.X, OldSmooth = FSmoothPos.X;
  MoveAdjust(P.X, Cell.X, P, false, M.Horz);
  // Distances from an edge of the scrolled area outwards, on the screen, and the room the
  // screen leaves beyond that edge; mirrored in a right-to-left grid.
  const bool Mirrored = UseRightToLeftAlignment();
  // Edge is the edge's screen position. Distance is positive once the pointer is past the edge
  // outwards, and Room is the screen space beyond the edge.
  const auto Outside = [&](int LayoutEdge, bool Near, int& Distance, int& Room) {
    const int Edge = ClientToScreen({GridLayoutX(*this, LayoutEdge), 0}).X;
    const bool TowardsLeft = Near != Mirrored;
    Distance = TowardsLeft ? Edge - Screen.X : Screen.X - Edge;
    Room = TowardsLeft ? Edge : GetSystemMetrics(SM_CXSCREEN) - Edge;
  };
  unsigned Interval = GridScrollTimerInterval;
  int Distance = 0, Room = 0;
  // A target inside the fixed columns keeps the base interval, and so does a pointer exactly at
  // ScrollAreaEnd, since no branch matches it.
  if (FMovePos < FFixedCols) {
    Interval = GridScrollTimerInterval;
  } else if (X < M.Horz.FixedEnd) {
    Outside(M.Horz.FixedEnd, true, Distance, Room);
    Interval = ColumnMoveTimerInterval(Distance, Room);
  } else if (X < M.Horz.ScrollAreaEnd) {
    const bool Scrolled = FTopLeft.X > OldLeft || FSmoothPos.X > OldSmooth;
    // Right after a scroll inside the area, a 360 ms pause slows the next step.
    Interval = Scrolled ? 360 : GridScrollTimerInterval;
  } else if (X > M.Horz.ScrollAreaEnd) {
    Outside(M.Horz.ScrollAreaEnd, false, Distance, Room);
    Interval = ColumnMoveTimerInterval(Distance, Room);
  }
  SetTimer(this, GridScrollTimerId, Interval);
}

// --- keys -----------------------------------------------------------------------------------------

void TCustomGridZk::KeyDown(Word& Key, TShiftState Shift) {
  // The base class runs first, so an OnKeyDown handler can consume the key. Keys GridAcceptsKey
  // refuses are swallowed.
  TCustomControl::KeyDown(Key, Shift);
  if (Key == 0) return;
  if (!GridAcceptsKey(Key, Shift)) {
    Key = 0;
    return;
  }
  const TGridMetrics M = CalcMetrics();
  TGridCoord NC = FCurrent, NTL = FTopLeft;
  // A right-to-left grid shows the next column on the left: the arrows exchange their roles.
  Word Pressed = Key;
  if (UseRightToLeftAlignment() && (Key == VK_LEFT || Key == VK_RIGHT)) Pressed = Key == VK_LEFT ? VK_RIGHT : VK_LEFT;
  // Page size in whole visible cells, at least 1. Last whole cell 12 with top-left 5 gives 7.
  const int PageW = std::max(1, M.Horz.LastWholeCell - FTopLeft.X);
  const int PageH = std::max(1, M.Vert.LastWholeCell - FTopLeft.Y);
  const bool RowSelect = FOptions.Contains(goRowSelect);
  bool MoveAnchor = !Shift.Contains(ssShift);
  if (Shift.Contains(ssCtrl)) {
    switch (Pressed) {
      case VK_PRIOR: NC.Y = FTopLeft.Y; break;
      case VK_NEXT: NC.Y = M.Vert.LastWholeCell; break;
      case VK_END: NC = {FColCount - 1, FRowCount - 1}; break;
      case VK_HOME: NC = {FFixedCols, FFixedRows}; break;
      case VK_LEFT:
        // Ctrl+Left and Ctrl+Right scroll a page and carry the current cell along. Ctrl+Up and
        // Ctrl+Down scroll only.
        if (!RowSelect) { NC.X -= PageW; NTL.X -= PageW; }
        break;
      case VK_RIGHT:
        if (!RowSelect) { NC.X += PageW; NTL.X += PageW; }
        break;
      case VK_UP: --NTL.Y; break;
      case VK_DOWN: ++NTL.Y; break;
      default: break;
    }
  } else {
    switch (Pressed) {
      case VK_TAB: {
        if (Shift.Contains(ssAlt)) break;
        const bool Back = Shift.Contains(ssShift);
        auto Step = [&](TGridCoord C) {
          if (!Back) {
            // Tab wraps to the next row and from the last cell to the first. With 5 columns and 1
            // fixed column, (4,2) goes to (1,3).
            if (++C.X >= FColCount) {
              C.X = FFixedCols;
              if (++C.Y >= FRowCount) C.Y = FFixedRows;
            }
          } else if (--C.X < FFixedCols) {
            C.X = FColCount - 1;
            if (--C.Y < FFixedRows) C.Y = FRowCount - 1;
          }
          return C;
        };
        NC = Step(FCurrent);
        while (!IsTabStop(NC.X) && NC.X != FCurrent.X) NC = Step(NC);
        MoveAnchor = true;
        break;
      }
      case VK_PRIOR: NC.Y -= PageH; NTL.Y -= PageH; break;
      case VK_NEXT: NC.Y += PageH; NTL.Y += PageH; break;
      case VK_END:
        if (RowSelect) NC.Y = FRowCount - 1;
        else NC.X = FColCount - 1;
        break;
      case VK_HOME:
        if (RowSelect) NC.Y = FFixedRows;
        else NC.X = FFixedCols;
        break;
      case VK_LEFT:
        // In row select Left and Right scroll by pixels instead of changing the cell.
        if (RowSelect) ScrollPixelsClamped(-HorzScrollStep(), 0);
        else --NC.X;
        break;
      case VK_RIGHT:
        if (RowSelect) ScrollPixelsClamped(HorzScrollStep(), 0);
        else ++NC.X;
        break;
      case VK_UP: --NC.Y; break;
      case VK_DOWN: ++NC.Y; break;
      case VK_F2: SetEditorMode(true); break;
      default: break;
    }
  }
  // Metrics are taken after the keys are handled, so scrolling done above is included.
  const TGridMetrics Now = CalcMetrics();
  const int MaxLeft = MaxFirstScrolledCell(Now.Horz, FColCount - 1);
  const int MaxTop = MaxFirstScrolledCell(Now.Vert, FRowCount - 1);
  NTL.X = std::clamp(NTL.X, FFixedCols, std::max(FFixedCols, MaxLeft));
  NTL.Y = std::clamp(NTL.Y, FFixedRows, std::max(FFixedRows, MaxTop));
  if (!(NTL == FTopLeft)) SetFirstScrolledCells(NTL.X, NTL.Y);
  // Frozen fixed cells may become current, so the lowest index is FFixedCols - FFrozenColCount.
  NC.X = std::clamp(NC.X, std::max(0, FFixedCols - FFrozenColCount), FColCount - 1);
  NC.Y = std::clamp(NC.Y, std::max(0, FFixedRows - FFrozenRowCount), FRowCount - 1);
  // In row select a change of column alone is not a move.
  if (!(NC == FCurrent) && !(RowSelect && NC.Y == FCurrent.Y)) GoToCell(NC.X, NC.Y, MoveAnchor);
}

void TCustomGridZk::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  // Enter toggles the editor unless it is always shown, and is consumed.
  if (FOptions.Contains(goAlwaysShowEditor) || Key != u'\r') return;
  if (FEditorMode) CloseEditor();
  else OpenEditor();
  Key = 0;
}

void TCustomGridZk::WMChar(TMessage& Message) {
  const Char Ch = Char(Message.WParam);
  // With editing on, backspace and printable characters open the editor and go to it. KeyPress is
  // not run for them.
  if (FOptions.Contains(goEditing) && (Ch == 8 || Ch >= 32)) {
    OpenEditorWithChar(Ch);
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomGridZk::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS;
  // Row select asks only for arrows, never for tabs or characters.
  if (FOptions.Contains(goRowSelect)) return;
  if (FOptions.Contains(goTabs)) Message.Result |= DLGC_WANTTAB;
  if (FOptions.Contains(goEditing)) Message.Result |= DLGC_WANTCHARS;
}

void TCustomGridZk::CMWantSpecialKey(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // Claims Enter while editing, so the form does not handle it itself.
  if (FOptions.Contains(goEditing) && Message.WParam == VK_RETURN) Message.Result = 1;
}

// --- mouse ----------------------------------------------------------------------------------------

void TCustomGridZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // Pending text is stored and the editor hidden before anything else. A grid still inactive after
  // taking focus ignores the press and releases capture.
  StoreAndHideEditor();
  if (CanFocus() || !::GetParentForm(this)) {
    if (CanFocus() && !Focused()) SetFocus();
    if (!GridIsActive()) {
      ReleaseCapture();
      return;
    }
  }
  if (Button == mbLeft && Shift.Contains(ssDouble)) {
    DblClick();
  } else if (Button == mbLeft) {
    TGridState State;
    int Index = -1, Pos = 0, Ofs = 0;
    TGridMetrics M;
    // A press on a sizing line starts sizing and fills M for the cell lookup below.
    FindSizingLine(X, Y, State, Index, Pos, Ofs, M);
    if (State != gsNormal) {
      FGridState = State;
      FSizingIndex = Index;
      FSizingPos = Pos;
      FSizingOfs = Ofs;
      ShowSizingLine(true);
      return;
    }
    const TGridCoord Cell = CellAtPoint(X, Y, M);
    // Header cells are not selectable. Dragging a row header starts a row move and a column header
    // starts a column move, each only if its Begin call agrees.
    const bool Selectable = Cell.X >= FFixedCols - FFrozenColCount && Cell.Y >= FFixedRows - FFrozenRowCount &&
                            Cell.X >= 0 && Cell.Y >= 0 && Cell.X < FColCount && Cell.Y < FRowCount;
    if (!Selectable) {
      bool Started = false;
      if (FOptions.Contains(goRowMoving) && Cell.X >= 0 && Cell.X < FFixedCols && Cell.Y >= FFixedRows &&
          Cell.Y < FRowCount) {
        FMoveIndex = FMovePos = Cell.Y;
        if (BeginRowMove(FMoveIndex, FMovePos, {X, Y})) {
          FGridState = gsRowMoving;
          Started = true;
        }
      } else if (FOptions.Contains(goColMoving) && Cell.Y >= 0 && Cell.Y < FFixedRows &&
                 Cell.X >= FFixedCols && Cell.X < FColCount) {
        FMoveIndex = FMovePos = Cell.X;
        FMovePosRightSite = false;
        if (BeginColumnMove(FMoveIndex, FMovePos, {X, Y})) {
          FGridState = gsColMoving;
          Started = true;
        }
      }
      if (Started) {
        Update();
        DrawMoveMarker();
        SetTimer(this, GridScrollTimerId, GridScrollTimerInterval);
      }
    } else if (FOptions.Contains(goEditing)) {
      // With editing on, a click on the current cell opens the editor; any other cell becomes
      // current.
      if (Cell == FCurrent) {
        OpenEditor();
      } else {
        SetCurrentCell(Cell.X, Cell.Y, true, true, true);
        RefreshEditor();
      }
      Click();
    } else {
      // A selection drag starts, and the timer scrolls while the pointer is outside. Shift extends
      // the selection from the current cell.
      FGridState = gsSelecting;
      SetTimer(this, GridScrollTimerId, GridScrollTimerInterval);
      if (Shift.Contains(ssShift)) ExtendSelectionTo(Cell, true);
      else SetCurrentCell(Cell.X, Cell.Y, true, true, true);
    }
  }
  // If the base handler throws, the column marker window is hidden before the exception passes on.
  try {
    TCustomControl::MouseDown(Button, Shift, X, Y);
  } catch (...) {
    HideMoveMarker();
    throw;
  }
}

void TCustomGridZk::MouseMove(TShiftState Shift, int X, int Y) {
  switch (FGridState) {
    case gsRowSizing:
    case gsColSizing:
      ShowSizingLine(false);
      // FSizingOfs keeps the gap between the pointer and the grabbed line constant during the
      // drag.
      FSizingPos = (FGridState == gsRowSizing ? Y : GridLayoutX(*this, X)) + FSizingOfs;
      ShowSizingLine(true);
      break;
    case gsNormal: UpdateHotTrackCell(X, Y); break;
    default: {
      const TGridMetrics M = CalcMetrics();
      const TGridCoord Cell = CellAtPoint(X, Y, M);
      // During drags, cells past one beyond the last whole visible cell are ignored.
      const bool Counts = Cell.X >= FFixedCols - FFrozenColCount && Cell.Y >= FFixedRows - FFrozenRowCount &&
                          Cell.X >= 0 && Cell.Y >= 0 &&
                          Cell.X <= std::min(M.Horz.LastWholeCell + 1, FColCount - 1) &&
                          Cell.Y <= std::min(M.Vert.LastWholeCell + 1, FRowCount - 1);
      if (!Counts) break;
      if (FGridState == gsSelecting && !(Cell == FAnchor)) ExtendSelectionTo(Cell, true);
      else if (FGridState == gsRowMoving) MoveAdjust(Y, Cell.Y, {X, Y}, true, M.Vert);
      else if (FGridState == gsColMoving) MoveAdjust(X, Cell.X, {X, Y}, false, M.Horz);
    }
  }
  TCustomControl::MouseMove(Shift, X, Y);
}

void TCustomGridZk::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The state returns to normal whether the release succeeds or throws.
  const TGridState State = FGridState;
  try {
    switch (State) {
      case gsSelecting:
        // A final move includes the release point in the selection.
        MouseMove(Shift, X, Y);
        KillTimer(this, GridScrollTimerId);
        RefreshEditor();
        Click();
        break;
      case gsRowSizing:
      case gsColSizing: {
        ShowSizingLine(false);
        const TGridMetrics M = CalcMetrics();
        const int Extent = NewSizedExtent(State == gsRowSizing ? M.Vert : M.Horz);
        // Extents of 1 or less are ignored.
        if (Extent > 1) {
          if (State == gsRowSizing) SetRowHeight(FSizingIndex, Extent);
          else SetColWidth(FSizingIndex, Extent);
        }
        break;
      }
      case gsRowMoving:
        ShowMoveLine(false);
        KillTimer(this, GridScrollTimerId);
        // The row or column is relocated only when the move is accepted and the position changed.
        if (EndRowMove(FMoveIndex, FMovePos, {X, Y}) && FMoveIndex != FMovePos)
          RelocateRow(FMoveIndex, FMovePos);
        RefreshEditor();
        break;
      case gsColMoving:
        HideMoveMarker();
        KillTimer(this, GridScrollTimerId);
        if (EndColumnMove(FMoveIndex, FMovePos, {X, Y}) && FMoveIndex != FMovePos)
          RelocateColumn(FMoveIndex, FMovePos);
        RefreshEditor();
        break;
      default: RefreshEditor(); break;
    }
  } catch (...) {
    FGridState = gsNormal;
    throw;
  }
  FGridState = gsNormal;
  TCustomControl::MouseUp(Button, Shift, X, Y);
}

namespace {

// Only release and double-click messages reach this function, since presses return early in
// WMMouseButton.
TMouseButton ButtonOfMessage(unsigned Msg) {
  switch (Msg) {
    case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return mbRight;
    case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return mbMiddle;
    default: return mbLeft;
  }
}

}  // namespace

// Presses remember their cell; a release or double click on that same cell is a cell click.
void TCustomGridZk::WMMouseButton(TMessage& Message) {
  const int X = GET_X_LPARAM(Message.LParam), Y = GET_Y_LPARAM(Message.LParam);
  const unsigned Msg = Message.Msg;
  if (Msg == WM_LBUTTONDOWN || Msg == WM_RBUTTONDOWN || Msg == WM_MBUTTONDOWN) {
    // The editor gets the press time so it can turn a quick second press into a double click.
    FMouseDownCell = MouseCoord(X, Y);
    if (FInplaceEdit) FInplaceEdit->SetClickTime(GetMessageTime());
    TCustomControl::Dispatch(Message);
    return;
  }
  // Read before dispatch, because dispatch runs MouseUp and resets FGridState, so a release ending
  // a drag is not a click.
  const bool Allowed = CanCellMouseClick(Message);
  if (Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK) {
    FMouseDownCell = MouseCoord(X, Y);
    if (FInplaceEdit) FInplaceEdit->SetClickTime(GetMessageTime());
  }
  TCustomControl::Dispatch(Message);
  if (!Allowed || FMouseDownCell.X < 0 || FMouseDownCell.Y < 0) return;
  const TGridCoord Cell = MouseCoord(X, Y);
  if (!(Cell == FMouseDownCell)) return;
  TShiftState Shift = KeysToShiftState(unsigned(Message.WParam)) + KeyboardStateToShiftState();
  // Only the listed keys and buttons are kept, plus ssDouble for double clicks. The position
  // passed is relative to the cell.
  Shift = Shift * TShiftState{ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle};
  if (Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDBLCLK || Msg == WM_MBUTTONDBLCLK) Shift << ssDouble;
  const TRect R = CellScreenRect(Cell.X, Cell.Y);
  CellMouseClick(Cell, ButtonOfMessage(Msg), Shift, X - R.Left, Y - R.Top);
}

// --- focus and other messages ---------------------------------------------------------------------

void TCustomGridZk::WMSetFocus(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // WParam is the window losing focus. Focus coming back from the editor needs no repaint or
  // refresh.
  if (reinterpret_cast<TWinControl*>(Message.WParam) == FInplaceEdit && FInplaceEdit) return;
  InvalidateCellRect(CurrentSelection());
  RefreshEditor();
}

void TCustomGridZk::WMKillFocus(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  InvalidateCellRect(CurrentSelection());
  // Focus moving into the editor keeps it open. Anywhere else the text is stored and the editor
  // hidden.
  if (!FInplaceEdit || reinterpret_cast<TWinControl*>(Message.WParam) != FInplaceEdit)
    StoreAndHideEditor();
}

void TCustomGridZk::DoExit() {
  TCustomControl::DoExit();
  // Leaving the grid closes the editor unless it is always shown.
  if (!FOptions.Contains(goAlwaysShowEditor)) CloseEditor();
}

void TCustomGridZk::CMCancelMode(TMessage& Message) {
  // The editor cancels first, then the grid ends any drag.
  if (FInplaceEdit) FInplaceEdit->WindowProc(Message);
  TCustomControl::Dispatch(Message);
  CancelMode();
}

void TCustomGridZk::CMFontChanged(TMessage& Message) {
  if (FInplaceEdit) FInplaceEdit->Font()->Assign(Font());
  TCustomControl::Dispatch(Message);
}

void TCustomGridZk::CMMouseLeave(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  TPoint P;
  GetCursorPos(P);
  P = ScreenToClient(P);
  UpdateHotTrackCell(P.X, P.Y);
}

void TCustomGridZk::WMCommand(TMessage& Message) {
  TWMCommand C{Message};
  // Each change in the editor is stored right away into the loaded cell, and the message goes no
  // further.
  if (FInplaceEdit && C.Ctl() == LPARAM(static_cast<TWinControl*>(FInplaceEdit)) &&
      C.NotifyCode() == EN_CHANGE) {
    StoreEditorText();
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TCustomGridZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_HSCROLL: WMHScroll(Message); return;
    case WM_VSCROLL: WMVScroll(Message); return;
    case WM_SIZE: WMSize(Message); return;
    case WM_SETCURSOR: WMSetCursor(Message); return;
    case WM_NCHITTEST: WMNCHitTest(Message); return;
    case WM_GETDLGCODE: WMGetDlgCode(Message); return;
    case WM_CHAR: WMChar(Message); return;
    case WM_COMMAND: WMCommand(Message); return;
    case WM_SETFOCUS: WMSetFocus(Message); return;
    case WM_KILLFOCUS: WMKillFocus(Message); return;
    case WM_TIMER:
      // Other timers go to the base class.
      if (Message.WParam == GridScrollTimerId) TimerTick();
      else TCustomControl::Dispatch(Message);
      return;
    case WM_CANCELMODE:
      TCustomControl::Dispatch(Message);
      CancelMode();
      return;
    case CM_CANCELMODE: CMCancelMode(Message); return;
    case CM_FOCUSVIEWRECT:
      // A scrolled window around the grid shows its current cell.
      if (HandleAllocated()) {
        const TRect Cell = CellScreenRect(FCurrent.X, FCurrent.Y);
        // The rectangle in LParam is replaced only by a non-empty cell rectangle.
        if (Cell.Right > Cell.Left && Cell.Bottom > Cell.Top) *reinterpret_cast<TRect*>(Message.LParam) = Cell;
      }
      return;
    case CM_FONTCHANGED: CMFontChanged(Message); return;
    case CM_WANTSPECIALKEY: CMWantSpecialKey(Message); return;
    case CM_MOUSELEAVE: CMMouseLeave(Message); return;
    case CM_SHOWINGCHANGED:
      TCustomControl::Dispatch(Message);
      // Scroll bar ranges are updated once the grid's showing changes.
      UpdateScrollBarRanges();
      return;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP:
    case WM_LBUTTONDBLCLK: case WM_RBUTTONDBLCLK: case WM_MBUTTONDBLCLK:
      WMMouseButton(Message);
      return;
    default: TCustomControl::Dispatch(Message);
  }
}
