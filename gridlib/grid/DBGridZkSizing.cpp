// DBGridZkSizing.cpp - the data grid's sizing hit tests: the base grid's edges with the last
// column's edge kept inside the columns, a cut-off first column sized as itself, rows sized only
// over the indicator, and the extra zones at the right edges of frozen columns' titles.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>

#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/grid/GridsZk_p.h"

void TCustomDBGridZk::FindSizingLine(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                     int& SizingOfs, TGridMetrics& Metrics) {
  TCustomGridZk::FindSizingLine(X, Y, State, Index, SizingPos, SizingOfs, Metrics);
  if (FGridRowPanel->Active() && RowPanelSizingStateAt(X, Y, State, Index, SizingPos, SizingOfs))
    return;
  if (State == gsColSizing) {
    const TGridAxisMetrics& H = Metrics.Horz;
    if (Index >= H.AllCellCount) {
      Index = ColCount() - 1;
    } else if (H.ContraCount == 0 && H.LastWholeCell <= LeftCol() && Index > LeftCol() &&
               H.FixedEnd + ColWidth(LeftCol()) > H.ClientLimit) {
      Index = LeftCol();
    }
  } else if (State == gsRowSizing) {
    // Rows are sized over the indicator only.
    if (!IndicatorShown() || GridLayoutPixel(*this, X) >= ColWidth(0) || FGridRowPanel->Active())
      State = gsNormal;
  }
  if (State != gsNormal) return;
  TDBGridZkState Frozen = dgsNormal;
  if (FrozenColSizingStateAt(X, Y, SizingOfs, SizingPos, Index, Frozen)) State = gsColSizing;
}

bool TCustomDBGridZk::FrozenColSizingStateAt(int X, int Y, int& SizingOfs, int& SizingPos,
                                             int& SizingIndex, TDBGridZkState& State) {
  if (!EffectiveGridOptions().Contains(goColSizing) ||
      Y >= TitleRowCount() * FTitleRowHeight + FilterRowCount() * FStdDefaultRowHeight)
    return false;
  // The right edges of frozen data columns' titles: a 7-pixel zone across the grid line (in
  // layout x, as the base grid finds its sizing lines).
  X = GridLayoutX(*this, X);
  const int Line = GridLineWidth();
  const int E = Line <= 6 ? (7 - Line) / 2 : 0;
  int Right = 0;
  for (int C = 0; C < FixedCols(); ++C) {
    Right += ColWidth(C) + Line;
    if (C < FIndicatorOffset || ColWidth(C) <= 0) continue;
    const int Edge = Right - Line;
    // Frozen columns wider than the grid put this edge past the client's right end: the last
    // pixels of the client width size the column cut there.
    const bool CutHere = Edge >= ClientWidth() && X >= ClientWidth() - E && X < ClientWidth();
    if ((X >= Edge - E && X < Edge + std::max(Line, 7) - E) || CutHere) {
      State = dgsColSizing;
      SizingIndex = C;
      SizingPos = Edge;
      SizingOfs = Edge - X;
      return true;
    }
    if (Edge >= ClientWidth()) return false;
  }
  return false;
}

bool TCustomDBGridZk::InFrozenColSizingZone(int X, int Y) {
  if (FGridState != gsNormal || FDBGridZkState != dgsNormal) return false;
  int Ofs, Pos, Index;
  TDBGridZkState State = dgsNormal;
  return FrozenColSizingStateAt(X, Y, Ofs, Pos, Index, State);
}

// Sizing in an in-row panel started with Shift changes the one column alone: its line spans only
// that column's place.
void TCustomDBGridZk::SizingLineBounds(const TGridMetrics& Metrics, int& Start, int& Finish) {
  TColumnZk* C = FGridRowPanel->Active() && FStartShiftState.Contains(ssShift) &&
                         FSizingIndex >= 0 && FSizingIndex < FColumns->Count()
                     ? FColumns->Items(FSizingIndex)
                     : nullptr;
  if (!C) return TCustomGridZk::SizingLineBounds(Metrics, Start, Finish);
  const TRect R = GridLayoutRect(*this, RowPanelTitleClientRect(C));
  Start = FGridState == gsRowSizing ? R.Left : R.Top;
  Finish = FGridState == gsRowSizing ? R.Right : R.Bottom;
}
