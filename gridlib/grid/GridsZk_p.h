// GridsZk_p.h - shared by the GridsZk unit's own sources only: the error texts, the line
// cache and small helpers of the split files.
#pragma once

#include <vector>

#include "gridlib/grid/GridsZk.h"

// The texts of the grid's errors (ORDER GRIDERRORS: as RaiseGridError's kinds).
enum TGridErrorZk {
  geTooLarge, geTooManyDeleted, geIndexOutOfRange, geFixedColTooBig, geFixedRowTooBig,
  geContraColNegative, geContraRowNegative
};
[[noreturn]] void RaiseGridError(TGridErrorZk Kind);

// One batch of grid lines of one colour: two points per line.
struct TGridLinesZk {
  TColor Color = clBlack;
  std::vector<TPoint> Points;
};

// The lines of one paint area gathered by colour and drawn with one PolyPolyline per colour.
// Clear keeps the batches' storage, so a paint allocates nothing once the grid has painted.
class TGridLinesCacheZk {
public:
  TGridLinesZk& GetGridLines(TColor Color);
  void AddLine(TColor Color, int X1, int Y1, int X2, int Y2);
  void Clear();
  void Draw(TCustomGridZk* Grid, TCanvas* Canvas);
  int BatchCount() const { return FUsed; }

private:
  std::vector<TGridLinesZk> FBatches;   // the first FUsed are in use
  int FUsed = 0;
  std::vector<int> FStrokes;
};

// A right-to-left grid lays its columns out from the right edge: X in client coordinates as the
// layout sees it (measured from the right), and back (the mapping is its own inverse).
inline int GridLayoutX(const TCustomGridZk& Grid, int X) {
  return Grid.UseRightToLeftAlignment() ? Grid.GridClientSize().cx - X : X;
}

// The pixel column X as the layout has it: the one it mirrors (inside a rectangle made by
// GridLayoutRect when X is inside the client rectangle).
inline int GridLayoutPixel(const TCustomGridZk& Grid, int X) {
  return Grid.UseRightToLeftAlignment() ? Grid.GridClientSize().cx - 1 - X : X;
}

// A rectangle in client coordinates as the layout sees it, and back.
inline TRect GridLayoutRect(const TCustomGridZk& Grid, const TRect& R) {
  if (!Grid.UseRightToLeftAlignment()) return R;
  const int W = Grid.GridClientSize().cx;
  return {W - R.Right, R.Top, W - R.Left, R.Bottom};
}

// The timer that drives auto-scroll while selecting or moving.
constexpr unsigned GridScrollTimerId = 1;
constexpr unsigned GridScrollTimerInterval = 60;
