// DBGridZkRowPanel.cpp - the in-row panel: every column placed on lines inside one master cell
// per row, the grid showing a single data column of the master cell's size, the master cells'
// painters, hit tests, and the snapping and fitting of in-row column widths.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>
#include <cmath>

#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/grid/GridsZk_p.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/MemTableIntfZk.h"

namespace {

// Rounds with the current floating-point rounding mode, which by default sends halves to the even
// neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double V) { return static_cast<int>(std::nearbyint(V)); }

// The column's whole placement, including the extra first-column width that a column at Left 0
// gets; titles, footers and sizing use this rectangle.
TRect TitleRect(const TColumnZkInRowPanelPlacement& P) {
  return Rect(P.Left, P.Top, P.Left + P.Width, P.Top + P.Height);
}

// Only the data part: for a column at Left 0 it starts at FExtraFirstColumnWidth, so the data cell
// skips the band the column was widened by.
TRect PlacementDataRect(const TColumnZkInRowPanelPlacement& P) {
  return Rect(P.DataCellLeft, P.Top, P.DataCellLeft + P.DataCellWidth, P.Top + P.Height);
}

// Left and top inclusive, right and bottom exclusive.
bool Holds(const TRect& R, TPoint P) {
  return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

}  // namespace

// --- layout ---------------------------------------------------------------------------------------

// The master cell is the only data column, so the panel scrolls sideways by pixels.
bool TCustomDBGridZk::HorzSmoothScroll() {
  if (FGridRowPanel && FGridRowPanel->Active()) return true;
  return FHorzScrollBar ? FHorzScrollBar->SmoothStep() : TCustomGridZk::HorzSmoothScroll();
}

// The current column's data cell, clipped to the scrolled area; 18 pixels are left free for the
// detail expander in the first column.
TRect TCustomDBGridZk::EditorCellRect(int ACol, int ARow) {
  // Title rows, and a grid without an active panel, keep the base rectangle; only data rows are
  // built from the column's placement.
  if (!FGridRowPanel->Active() || ARow < FTitleOffset) return TCustomGridZk::EditorCellRect(ACol, ARow);
  TColumnZk* C = ColumnAtGridCol(ACol);
  const TRect Visible = CellScreenRect(FIndicatorOffset, ARow);
  // No column for ACol, or a master cell scrolled out of view, gives an empty rectangle.
  if (!C || Visible.IsEmpty()) return {};
  TRect R = PlacementDataRect(C->RowPlacement());
  const bool Mirrored = UseRightToLeftAlignment();
  // Mirrored inside the master cell: a placement from 10 to 60 in a 200-wide cell becomes 140 to
  // 190.
  if (Mirrored) R = Rect(FGridMasterCellWidth - R.Right, R.Top, FGridMasterCellWidth - R.Left, R.Bottom);
  const TRect Cell = RowPanelCellRect(ARow);
  OffsetRect(R, Cell.Left, Cell.Top);
  // The shift is made only on cells wider than 18, so the rectangle cannot turn inside out;
  // mirrored, it is taken from the right side.
  if (FRowDetailPanel->Active() && !FVisibleColumns.empty() && FVisibleColumns.front() == C &&
      R.Width() > 18)
    (Mirrored ? R.Right : R.Left) += Mirrored ? -18 : 18;
  R.Left = std::max(R.Left, Visible.Left);
  R.Right = std::min(R.Right, Visible.Right);
  // A cell that lies wholly outside the visible part is left with Right <= Left and gives an empty
  // rectangle.
  return R.Right > R.Left ? R : TRect{};
}

// Scrolls by pixels until the column's data cell is in view; an inactive panel or an out-of-range
// index does nothing.
void TCustomDBGridZk::ScrollToInRowColumn(int Index) {
  if (!FGridRowPanel->Active() || Index < 0 || Index >= FColumns->Count()) return;
  const auto& P = FColumns->Items(Index)->RowPlacement();
  const int L = P.DataCellLeft, W = P.DataCellWidth, Page = DataPageSize().cx;
  const int S = SmoothPos().X;
  // Right end past the page: a cell wider than the page is aligned by its left edge, otherwise its
  // right edge plus any column line meets the page's right. Example: L=300, W=100, Page=250, S=0
  // gives T=150, plus the line width.
  if (L + W > S + Page) {
    const int T = W > Page ? L : L + W - Page + (FOptions.Contains(dgColLines) ? GridLineWidth() : 0);
    ScrollPixelsClamped(T - S, 0);
  }
  // This is tested against the position after the first scroll, so a left edge that is still
  // hidden wins over the right-end alignment.
  if (L < SmoothPos().X) ScrollPixelsClamped(L - SmoothPos().X, 0);
}

void TDBGridColumnsZk::RelayoutCellsInRowPanel() {
  if (FGrid) FGrid->RelayoutCellsInRowPanel();
}

// Each column's left and right ends are scaled from Divisor to Denominator and the width is their
// difference, so columns that shared an edge still share it. Example: L=0, W=99, G=1, Divisor 100,
// Denominator 200 gives 200 - 0 - 1 = 199. L comes from the current placement, so the layout must
// be current before this runs.
void TDBGridColumnsZk::ScaleWidths(int Divisor, int Denominator) {
  if (!FGrid || Divisor == 0) return;
  const int G = FGrid->GridLineWidth();
  for (int I = 0; I < Count(); ++I) {
    TColumnZk* C = Items(I);
    const int L = C->RowPlacement().Left, W = C->Width();
    C->SetWidth(RoundEven(double(L + W + G) / Divisor * Denominator) -
                RoundEven(Denominator * (double(L) / Divisor)) - G);
  }
  // The new widths change the placements that every other step reads.
  RelayoutCellsInRowPanel();
}

int TCustomDBGridZk::InRowPanelLineHeight() {
  // Leaves the title font on the canvas as a side effect.
  Canvas()->Font()->Assign(TitleFont());
  return Canvas()->TextHeight(u"Wg") + 4 + (Flat() ? 0 : 1);
}

// Each column starts after the widest of the lines it covers; invisible columns take no room.
void TCustomDBGridZk::RelayoutCellsInRowPanel() {
  const int H = InRowPanelLineHeight(), G = GridLineWidth();
  // Free[K] holds the first free x on line K; columns are placed in collection order.
  std::vector<int> Free;
  FGridMasterCellWidth = 0;
  FGridMasterCellHeight = H;
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* C = FColumns->Items(I);
    const int P = C->InRowLinePos(), N = C->InRowLineHeight();
    // Lines a column reaches for the first time start free at x = 0.
    if (static_cast<int>(Free.size()) < P + N) Free.resize(P + N, 0);
    int M = 0;
    // A column that covers several lines starts after the furthest-right end among them, so it
    // never overlaps anything on any of its lines.
    for (int K = P; K < P + N; ++K) M = std::max(M, Free[K]);
    TColumnZkInRowPanelPlacement Pl;
    Pl.Left = M;
    Pl.Top = P * (G + H);
    Pl.Width = C->Visible() ? C->Width() : 0;
    // N lines plus the lines between them, less one: N=2 with H=20 and G=1 gives 41.
    Pl.Height = N * (G + H) - 1;
    Pl.DataCellLeft = Pl.Left;
    Pl.DataCellWidth = Pl.Width;
    // A column at the left edge is widened by FExtraFirstColumnWidth, and its data cell starts
    // after that band.
    if (Pl.Left == 0) {
      Pl.Width += FExtraFirstColumnWidth;
      Pl.DataCellLeft = FExtraFirstColumnWidth;
    }
    C->SetRowPlacement(Pl);
    // An invisible column leaves its lines at M, so the next column on them starts where it would
    // have begun.
    for (int K = P; K < P + N; ++K) Free[K] = C->Visible() ? M + Pl.Width + G : M;
    if (!C->Visible()) continue;
    FGridMasterCellWidth = std::max(FGridMasterCellWidth, Pl.Left + C->Width());
    FGridMasterCellHeight = std::max(FGridMasterCellHeight, Pl.Top + Pl.Height);
  }
}

// Sorts the collection by placement (left, then top, with invisible columns first on a tie); the
// stable sort keeps the collection order for columns that are fully equal. Nothing is reindexed
// when the order already matches.
void TCustomDBGridZk::OrderColumnsByRowPanel() {
  if (!FGridRowPanel->Active()) return;
  std::vector<TColumnZk*> Order;
  for (int I = 0; I < FColumns->Count(); ++I) Order.push_back(FColumns->Items(I));
  std::stable_sort(Order.begin(), Order.end(), [](TColumnZk* A, TColumnZk* B) {
    const auto &PA = A->RowPlacement(), &PB = B->RowPlacement();
    if (PA.Left != PB.Left) return PA.Left < PB.Left;
    if (PA.Top != PB.Top) return PA.Top < PB.Top;
    return !A->Visible() && B->Visible();
  });
  bool Same = true;
  for (int I = 0; I < FColumns->Count() && Same; ++I) Same = Order[I] == FColumns->Items(I);
  if (Same) return;
  // FLayoutLock is raised while reindexing, as it is in ApplyRowPanelColWidths, and
  // BeginUpdate/EndUpdate batch the index changes.
  ++FLayoutLock;
  FColumns->BeginUpdate();
  for (size_t I = 0; I < Order.size(); ++I) Order[I]->SetIndex(static_cast<int>(I));
  FColumns->EndUpdate();
  --FLayoutLock;
}

// The row heights of one layout pass are the master cell's.
void TCustomDBGridZk::PrepareRowPanelLayout() {
  // The order matters: relayout reads the extra first-column width, sorting reads the new
  // placements, and the visible list follows the new order.
  ExtraFirstColumnWidth();
  RelayoutCellsInRowPanel();
  OrderColumnsByRowPanel();
  BuildVisibleColumns();
  // Title and data rows both take the master cell's height.
  FStdDefaultRowHeight = FGridMasterCellHeight;
  FTitleRowHeight = FGridMasterCellHeight;
}

// The first data column is the master cell; the others stay in the grid with no width. With
// auto-fitting the columns are scaled so that the master cell fills the client width.
void TCustomDBGridZk::ApplyRowPanelColWidths() {
  ++FLayoutLock;
  if (FAutoFitColWidths && !ComponentState().Contains(csDesigning) && HandleAllocated()) {
    const int G = GridLineWidth();
    // The space for the master cell is the client width less the record-number width when there is
    // an indicator, and less one pixel when column lines are drawn; ScaleWidths maps the master
    // width plus one line onto it.
    const int W = GridClientSize().cx - (FIndicatorOffset > 0 ? FRecNoTextWidth : 0) -
                  (FOptions.Contains(dgColLines) ? 1 : 0);
    if (W > 0 && FGridMasterCellWidth + G > 0) FColumns->ScaleWidths(FGridMasterCellWidth + G, W);
  }
  SetColWidth(FIndicatorOffset, FGridMasterCellWidth);
  const int None = FOptions.Contains(dgColLines) ? -1 : 0;
  // Every data column after the master cell gets width -1 when column lines are drawn, or 0
  // without them.
  for (int C = FIndicatorOffset + 1; C < ColCount(); ++C) SetColWidth(C, None);
  --FLayoutLock;
}

// --- hit tests ------------------------------------------------------------------------------------

TColumnZk* TCustomDBGridZk::GetColumnInRowPanelAtPos(TPoint InCellPos, bool IsTitleTypeCell) {
  // Returns the first column in collection order whose rectangle holds the point. With lines
  // drawn, each rectangle is widened by the line to its right and the line below it, so a press on
  // a line belongs to the column left of or above it.
  if (UseRightToLeftAlignment()) InCellPos.X = FGridMasterCellWidth - InCellPos.X;
  const int G = GridLineWidth();
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* C = FColumns->Items(I);
    TRect R = IsTitleTypeCell ? TitleRect(C->RowPlacement())
                              : PlacementDataRect(C->RowPlacement());
    if (FOptions.Contains(dgColLines)) R.Right += G;
    if (FOptions.Contains(dgRowLines)) R.Bottom += G;
    if (Holds(R, InCellPos)) return C;
  }
  return nullptr;
}

TColumnZk* TCustomDBGridZk::GetCellRectInRowPanelAtPos(TPoint InCellPos, TRect& ACellRect,
                                                       bool IncludeLines) {
  // No mirroring here, and titles' rectangles are used for every cell type; on a miss ACellRect
  // keeps the last column's rectangle, or stays empty when there are no columns.
  ACellRect = Rect(0, 0, 0, 0);
  const int G = GridLineWidth();
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* C = FColumns->Items(I);
    ACellRect = TitleRect(C->RowPlacement());
    if (IncludeLines && FOptions.Contains(dgColLines)) ACellRect.Right += G;
    if (IncludeLines && FOptions.Contains(dgRowLines)) ACellRect.Bottom += G;
    if (Holds(ACellRect, InCellPos)) return C;
  }
  return nullptr;
}

// Title row 0 only; the first column whose right edge (or bottom line) is within 3 pixels.
bool TCustomDBGridZk::RowPanelSizingStateAt(int X, int Y, TGridState& State, int& Index,
                                            int& SizingPos, int& SizingOfs) {
  // Sizing is found only on the first title row; a grid with no title rows never sizes.
  if (!FGridRowPanel->Active() || FTitleOffset == 0) return false;
  // In layout x, as the base grid keeps its sizing position.
  const TRect Cell = RowPanelLayoutCellRect(0);
  X = GridLayoutX(*this, X);
  if (!Holds(Cell, Point(X, Y))) return false;
  const TGridOptions Base = TCustomGridZk::Options();
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* C = FColumns->Items(I);
    if (!C->Visible()) continue;
    TRect R = TitleRect(C->RowPlacement());
    OffsetRect(R, Cell.Left, Cell.Top);
    // Column sizing is tested first, so a point near both a right edge and a bottom line sizes the
    // column. Example: a right edge at 120 takes X from 117 to 123.
    if (Base.Contains(goColSizing) && Y >= R.Top && Y < R.Bottom && std::abs(X - R.Right) <= 3) {
      State = gsColSizing;
      SizingPos = R.Right;
    } else if (Base.Contains(goRowSizing) && X >= R.Left && X < R.Right &&
               std::abs(Y - R.Bottom) <= 3) {
      State = gsRowSizing;
      SizingPos = R.Bottom;
    } else {
      continue;
    }
    Index = I;
    // SizingOfs is the gap between the edge and the pointer, so the sizing line follows the edge:
    // an edge at 120 pressed at X=118 gives 2.
    SizingOfs = SizingPos - (State == gsColSizing ? X : Y);
    return true;
  }
  return false;
}

// Snaps to the first other visible column, in collection order, whose right edge plus column line
// lies within 3 pixels of SizingPos; example: an edge at 200 with SizingPos 198 adds 2 to
// NewWidth.
int TCustomDBGridZk::SnapRowPanelWidth(TColumnZk* Column, int NewWidth, int SizingPos) {
  const int Origin = RowPanelLayoutCellRect(0).Left;
  const int G = FOptions.Contains(dgColLines) ? GridLineWidth() : 0;
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* C = FColumns->Items(I);
    if (C == Column || !C->Visible()) continue;
    const int Edge = Origin + C->RowPlacement().Left + C->RowPlacement().Width - 1 + G;
    if (std::abs(Edge - SizingPos) < 4) return NewWidth + Edge - SizingPos;
  }
  return NewWidth;
}

// Widens the column to the nearest left edge of a visible column that starts at or after its right
// end on a line it shares, or else to the master cell's right end; a column already there stays as
// it is.
void TCustomDBGridZk::RowPanelFitColWidth(int Index) {
  TColumnZk* C = FColumns->Items(Index);
  const auto& P = C->RowPlacement();
  const int Right = P.Left + P.Width + (FOptions.Contains(dgColLines) ? GridLineWidth() : 0);
  const int First = C->InRowLinePos(), Last = First + C->InRowLineHeight();
  int Limit = FGridMasterCellWidth;
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* O = FColumns->Items(I);
    if (O == C || !O->Visible()) continue;
    const int OFirst = O->InRowLinePos(), OLast = OFirst + O->InRowLineHeight();
    const int L = O->RowPlacement().Left;
    // The half-open line ranges [First, Last) and [OFirst, OLast) overlap.
    if (OFirst < Last && First < OLast && L >= Right && L < FGridMasterCellWidth)
      Limit = std::min(Limit, L);
  }
  if (Right >= Limit) return;
  // Example: Right=150 and a neighbour at 200 widen the column by 50; when the limit is the master
  // cell's end, one more pixel is added.
  C->SetWidth(C->Width() + Limit - Right + (Limit == FGridMasterCellWidth ? 1 : 0));
}

// --- painting -------------------------------------------------------------------------------------

bool TCustomDBGridZk::PaintRowPanelCell(int ACol, int ARow, const TRect& ARect,
                                        TGridDrawState AState) {
  // The indicator column is left to the caller; the columns after the master cell have no width,
  // so they count as painted.
  if (ACol < FIndicatorOffset) return false;
  if (ACol > FIndicatorOffset) return true;  // no width: the master cell covers them
  switch (GetCellType(ACol, ARow)) {
    case catTitle: PaintRowPanelTitle(ACol, ARow, ARect, AState); return true;
    case catData: PaintRowPanelData(ACol, ARow, ARect, AState); return true;
    case catFooter: PaintRowPanelFooter(ACol, ARow, ARect, AState); return true;
    default: return false;
  }
}

TGridDrawState TCustomDBGridZk::RowPanelCellState(TColumnZk* Column, int ARow,
                                                  TGridDrawState AState) {
  // The master cell's selection, focus and hot-track flags are dropped and set again for each
  // column inside it.
  TGridDrawState S = AState;
  S >> gdSelected >> gdFocused >> gdHotTrack;
  if (AState.Contains(gdHotTrack) && FHotTrackInRowCol == Column->Index()) S << gdHotTrack;
  const bool CurrentColumn = Column->Index() == SelectedIndex();
  // The focus frame goes to the current row's selected column, or to every column when whole rows
  // are selected, and only while the grid has focus.
  if (ARow == Row() && Focused() && (CurrentColumn || FOptions.Contains(dgRowSelect)))
    S << gdFocused;
  // Selected does not depend on focus.
  if (ARow == Row() && CurrentColumn) S << gdSelected;
  return S;
}

namespace {

// The bottom and right lines of a column's rectangle inside the master cell R.
void CellLines(TCanvas* C, const TRect& Cell, const TRect& R, TColor Color) {
  C->Pen()->SetColor(Color);
  // A line is drawn only where the column's edge lies inside the master cell; one pixel more is
  // drawn at the end so the two lines meet at the corner.
  if (Cell.Bottom < R.Bottom) {
    C->MoveTo(Cell.Left, Cell.Bottom);
    C->LineTo(Cell.Right + 1, Cell.Bottom);
  }
  if (Cell.Right < R.Right) {
    C->MoveTo(Cell.Right, Cell.Top);
    C->LineTo(Cell.Right, Cell.Bottom + 1);
  }
}

}  // namespace

void TCustomDBGridZk::PaintRowPanelTitle(int, int ARow, TRect ARect, TGridDrawState AState) {
  TCanvas* C = Canvas();
  // The whole master cell is filled first, so the gaps between titles show the title colour.
  C->Brush()->SetColor(FColumnDefValues->Title()->Color());
  C->FillRect(ARect);
  const TColor Dark = GridLineColors()->GetDarkColor();
  // The filter row under the titles repeats the titles' layout with a filter cell per column.
  const bool FilterRow = ARow == FTitleOffset - 1 && FilterRowCount() > 0;
  for (TColumnZk* Column : FVisibleColumns) {
    TRect Cell = TitleRect(Column->RowPlacement());
    OffsetRect(Cell, ARect.Left, ARect.Top);
    CellLines(C, Cell, ARect, Dark);
    // Each column is drawn as its own grid column, so the per-cell painters can work out its field
    // and state.
    const int ACol = ColumnIndexToGridCol(Column->Index());
    const TGridDrawState State = RowPanelCellState(Column, ARow, AState);
    if (FilterRow) {
      DrawFilterCell(ACol, ARow, Cell, State);
      continue;
    }
    DrawTitleAreaCell(ACol, ARow, Cell, State);
  }
}

void TCustomDBGridZk::PaintRowPanelData(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  TCanvas* C = Canvas();
  const TPoint Origin = ARect.TopLeft();
  TGroupDataTreeNodeZk* Record = nullptr;
  if (GroupingWorks()) {
    // A group row is one wide row; a record row starts after its level bands and its cells
    // are read through an instant read of its record.
    TGroupDataTreeNodeZk* Node = GroupNodeOfDataRow(ARow - FTitleOffset);
    // A row with no node paints nothing.
    if (!Node) return;
    if (Node->NodeType() == dntDataGroupZk) {
      // FDrawGroupDataNode is set only for the duration of the group-row call.
      FDrawGroupDataNode = Node;
      DrawGroupDataRow(ACol, ARow, ARect, AState);
      FDrawGroupDataNode = nullptr;
      return;
    }
    DrawGroupIndent(ARow - FTitleOffset, Node->Level(), ARect);
    // The cells start after the level bands, clamped so the rectangle cannot turn inside out.
    ARect.Left = std::min(ARect.Right, ARect.Left + FExtraFirstColumnWidth);
    ARect.Bottom -= 1;
    Record = Node;
  }
  C->Brush()->SetColor(Color());
  C->FillRect(ARect);
  const TColor Bright = GridLineColors()->GetBrightColor();
  // True when the master cell is no higher than one panel line.
  const bool OneLine = FGridMasterCellHeight / std::max(1, InRowPanelLineHeight()) <= 1;
  // Lines are bright on the current row or in a one-line layout; other rows mix the bright colour
  // with clWindow at 66.
  const TColor Lines = ARow == Row() || OneLine ? Bright : MixColorsPercent(Bright, clWindow, 66);
  IMemTableZk* Table = Record ? FDataLink->MemTable() : nullptr;
  // Each InstantReadEnter is matched by one InstantReadLeave, on both the normal path and the
  // exception path.
  if (Table) Table->InstantReadEnter(Record->DataSetRecordViewNo());
  try {
    for (TColumnZk* Column : FVisibleColumns) {
      TRect Cell = PlacementDataRect(Column->RowPlacement());
      OffsetRect(Cell, Origin.X, Origin.Y);
      CellLines(C, Cell, ARect, Lines);
      const int CellCol = ColumnIndexToGridCol(Column->Index());
      const TGridDrawState State = RowPanelCellState(Column, ARow, AState);
      // Grouped record rows read their values through the instant read; plain rows go through
      // DrawDataCell.
      if (Table) PaintDataCellContent(CellCol, ARow, Cell, State, Column);
      else DrawDataCell(CellCol, ARow, Cell, State);
    }
  } catch (...) {
    if (Table) Table->InstantReadLeave();
    throw;
  }
  if (Table) Table->InstantReadLeave();
}

void TCustomDBGridZk::PaintRowPanelFooter(int, int ARow, TRect ARect, TGridDrawState AState) {
  TCanvas* C = Canvas();
  // Footers use the titles' rectangles, so the extra first-column band is part of the first footer
  // cell.
  C->Brush()->SetColor(Color());
  C->FillRect(ARect);
  const TColor Bright = GridLineColors()->GetBrightColor();
  for (TColumnZk* Column : FVisibleColumns) {
    TRect Cell = TitleRect(Column->RowPlacement());
    OffsetRect(Cell, ARect.Left, ARect.Top);
    CellLines(C, Cell, ARect, Bright);
    DrawFooterCell(ColumnIndexToGridCol(Column->Index()), ARow, Cell, AState);
  }
}

// --- sizing by the mouse --------------------------------------------------------------------------

void TCustomDBGridZk::RowPanelTitleMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  ShowSizingLine(false);
  // The state is read and reset before any width changes, so the relayout they cause sees a normal
  // grid.
  const TGridState State = FGridState;
  FGridState = gsNormal;
  // A sizing index outside the collection changes nothing, but the base MouseUp still runs.
  TColumnZk* Sized = FSizingIndex >= 0 && FSizingIndex < FColumns->Count()
                         ? FColumns->Items(FSizingIndex) : nullptr;
  if (Sized) {
    FColumns->BeginUpdate();
    if (State == gsRowSizing) {
      const int H = std::max(1, InRowPanelLineHeight());
      const int Old = Sized->InRowLineHeight();
      // The new line count is the dragged height in whole lines. Example: H=20, Old=1 and a
      // 25-pixel drag give 45/20 = 2.25, which rounds to 2.
      const int N = RoundEven(double(H * Old + Y - FDownMousePos.Y) / H);
      const int LastLine = Sized->InRowLinePos() + Old;
      if (N > 0) {
        // Without Shift, other columns that end on the same line change by the same number of
        // lines, but only if they keep at least one line, so their bottoms stay aligned.
        for (int I = 0; I < FColumns->Count() && !Shift.Contains(ssShift); ++I) {
          TColumnZk* C = FColumns->Items(I);
          if (C != Sized && C->InRowLinePos() + C->InRowLineHeight() == LastLine &&
              C->InRowLineHeight() + N - Old > 0)
            C->SetInRowLineHeight(C->InRowLineHeight() + N - Old);
        }
        Sized->SetInRowLineHeight(N);
      }
    } else {
      // In a mirrored grid, dragging to the left widens the column.
      const int Move = UseRightToLeftAlignment() ? FDownMousePos.X - X : X - FDownMousePos.X;
      int Width = Sized->Width() + Move;
      if (!Shift.Contains(ssCtrl))
        Width = SnapRowPanelWidth(Sized, Width, GridLayoutX(*this, X) + FSizingOfs);
      // A width of 1 or less is ignored.
      if (Width > 1) {
        const int Old = Sized->Width();
        const int Edge = Sized->RowPlacement().Left + Sized->RowPlacement().Width;
        for (int I = 0; I < FColumns->Count() && !Shift.Contains(ssShift); ++I) {
          TColumnZk* C = FColumns->Items(I);
          // Without Shift, visible columns whose right edge matches the old edge move with it, as
          // long as they stay wider than 1.
          if (C != Sized && C->Visible() &&
              C->RowPlacement().Left + C->RowPlacement().Width == Edge &&
              C->Width() + Width - Old > 1)
            C->SetWidth(C->Width() + Width - Old);
        }
        Sized->SetWidth(Width);
      }
    }
    FColumns->EndUpdate();
  }
  // The base MouseUp runs on every path, whether or not anything was resized.
  TCustomControl::MouseUp(Button, Shift, X, Y);
}
