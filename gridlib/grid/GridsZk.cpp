// GridsZk.cpp - the base grid's model: construction, counts, extents, the layout and the
// conversions between cells and pixels, invalidation, streaming of the extents, the line
// colours and the out-boundary strips.
#include "gridlib/grid/GridsZk.h"

#include <algorithm>

#include "gridlib/grid/GridsZk_p.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

// --- errors ---------------------------------------------------------------------------------------

void RaiseGridError(TGridErrorZk Kind) {
  // ORDER GRIDERRORS
  static const char16_t* const Texts[] = {
      u"Grid too large for operation",
      u"Too many rows or columns deleted",
      u"Grid index out of range",
      u"Fixed column count must be less than column count",
      u"Fixed row count must be less than row count",
      u"FContraColCount can not be negative.",
      u"FContraRowCount can not be negative."};
  // Kind indexes the table directly, so each text's position must match its enumerator's value in
  // TGridErrorZk. The call always throws, so no caller continues past a RaiseGridError.
  throw EInvalidGridOperationZk(Texts[Kind]);
}

// --- cell rectangles and extents arrays -----------------------------------------------------------

TGridCellRect NormalizedCellRect(TGridCoord A, TGridCoord B) {
  // The corners may come in any order. For example, A = (5,2) and B = (3,7) give Left 3, Top 2,
  // Right 5, Bottom 7.
  return {std::min(A.X, B.X), std::min(A.Y, B.Y), std::max(A.X, B.X), std::max(A.Y, B.Y)};
}

bool CellInCellRect(TGridCoord Cell, const TGridCellRect& R) {
  // All four edges are inclusive, so a one-cell rectangle {2,4,2,4} holds exactly cell (2,4).
  return Cell.X >= R.Left && Cell.X <= R.Right && Cell.Y >= R.Top && Cell.Y <= R.Bottom;
}

namespace {

// This is the largest cell count an extents array may hold. SetExtentsCount and ResizeExtents
// raise geTooLarge above it.
constexpr int MaxExtentsCount = 0x7FFFFFD;

// An extents array keeps its cell count in element 0 and cell I's extent in element I+1. An empty
// array counts as zero cells, which every reader treats as "all cells at the default".
int ExtentsCount(const TIntegerArray& A) { return A.empty() ? 0 : A[0]; }

}  // namespace

// Sets the count, keeping the leading entries. A count of zero or less empties the array. For
// example, with an old count of 3, Count 5 and Default 64, the array gets 6 elements, entries for
// cells 3 and 4 become 64, and element 0 becomes 5.
void SetExtentsCount(TIntegerArray& Extents, int Count, int Default) {
  if (Count > MaxExtentsCount) RaiseGridError(geTooLarge);
  const int Old = ExtentsCount(Extents);
  if (Count <= 0) {
    Extents.clear();
    return;
  }
  // Growing fills the new slots with Default; shrinking drops the trailing entries.
  Extents.resize(size_t(Count) + 1, Default);
  for (int I = Old + 1; I <= Count; ++I) Extents[size_t(I)] = Default;
  Extents[0] = Count;
}

// Changes the count by Amount at Index. Entries before Index are kept. Every entry from Index to
// the new end is set to Default, not shifted. For example, with count 5, Index 2 and Amount -1,
// the count becomes 4, cells 0 and 1 keep their extents, and cells 2 and 3 take the default.
void ResizeExtents(TIntegerArray& Extents, int Index, int Amount, int Default) {
  if (Amount == 0) return;
  const int Old = ExtentsCount(Extents);
  // Index may equal the old count, which appends at the end.
  if (Index < 0 || Index > Old) RaiseGridError(geIndexOutOfRange);
  // The new count is summed in long long, so a large Amount cannot overflow before the range
  // checks.
  const long long NewCount = (long long)Old + Amount;
  if (NewCount < 0) RaiseGridError(geTooManyDeleted);
  if (NewCount > MaxExtentsCount) RaiseGridError(geTooLarge);
  if (NewCount == 0) {
    Extents.clear();
    return;
  }
  Extents.resize(size_t(NewCount) + 1);
  for (int I = Index; I < int(NewCount); ++I) Extents[size_t(I) + 1] = Default;
  Extents[0] = int(NewCount);
}

// Moves one cell's entry to another place, shifting the cells between by one. An empty array, an
// index out of range, or From == To leaves it unchanged.
void MoveExtentEntry(TIntegerArray& Extents, int From, int To) {
  const int Count = ExtentsCount(Extents);
  if (From < 0 || To < 0 || From >= Count || To >= Count || From == To) return;
  // Cell slots start after the count in element 0, so index arithmetic is relative to element 1.
  const auto First = Extents.begin() + 1;
  // For example, cells [a,b,c,d] with From 1 and To 3 become [a,c,d,b]. With From 3 and To 1 they
  // become [a,d,b,c].
  if (From < To) std::rotate(First + From, First + From + 1, First + To + 1);
  else std::rotate(First + To, First + From, First + From + 1);
}

// True only when counts and every extent match. Two empty arrays compare equal, so an unallocated
// array equals another unallocated one.
bool SameExtents(const TIntegerArray& A, const TIntegerArray& B) { return A == B; }

// The band bounds the cells whose extent may differ from the default, so ExtentsSpan corrects only
// Lo..Hi. While Stale it ignores inclusions, because the next Refresh rebuilds it from the array
// anyway.
void TExtentBandZk::Include(int Index) {
  if (Stale) return;
  if (Empty()) {
    // The first included cell sets both bounds.
    Lo = Hi = Index;
    return;
  }
  Lo = std::min(Lo, Index);
  Hi = std::max(Hi, Index);
}

// After a move, the non-default extents inside the moved span may sit anywhere between the two
// ends, so an overlapping band grows to cover both. For example, band 4..6 with a move from 2 to 5
// becomes 2..6. A move from 2 to 3 lies wholly before the band and leaves it.
void TExtentBandZk::Moved(int From, int To) {
  const int A = std::min(From, To), B = std::max(From, To);
  if (Empty() || Hi < A || Lo > B) return;
  Include(A);
  Include(B);
}

// Does nothing unless Stale. Otherwise it resets the band to its default state and includes every
// cell whose stored extent differs from Default.
void TExtentBandZk::Refresh(const TIntegerArray& Extents, int Default) {
  if (!Stale) return;
  *this = {};
  for (int I = 0; I < ExtentsCount(Extents); ++I)
    if (Extents[size_t(I) + 1] != Default) Include(I);
}

// --- metrics --------------------------------------------------------------------------------------

int TGridAxisMetrics::ExtentOf(int Index) const {
  // Rows picks row heights or column widths. Either getter answers the default outside its stored
  // array.
  return Rows ? Grid->RowHeight(Index) : Grid->ColWidth(Index);
}

namespace {

// Everything of an axis that follows from its counts, extents and client extent.
// The pixels of a run of cells, within the int range whatever the counts.
int Span(const TGridAxisMetrics& A, int First, int Last) {
  // ExtentsSpan covers cells First up to Last-1, each with its line. For example, one fixed column
  // of 64 with a 1-pixel line gives 65. The sum is clamped to plus or minus 2^28 before narrowing
  // to int.
  const long long Sum = A.Grid->ExtentsSpan(A.Rows, First, Last, A.AxisLineWidth);
  return int(std::clamp<long long>(Sum, -(1 << 28), 1 << 28));
}

// Lays one axis out in order: the near indent, then the fixed cells, then the scrolled cells from
// FirstScrolledCell shifted back by PixelOffset. The contra cells are pinned so that they end at
// the client's far edge.
void FillAxis(TGridAxisMetrics& A) {
  const int Line = A.AxisLineWidth;
  A.FixedEnd = A.NearIndent + Span(A, 0, A.FixedCount);
  const int Frozen = std::clamp(A.FrozenCount, 0, A.FixedCount);
  A.FrozenStart = A.FixedEnd - Span(A, A.FixedCount - Frozen, A.FixedCount);
  A.ContraStart = A.ClientExtent - Span(A, A.CellCount, A.AllCellCount);
  // A separator line stands before the contra block, so the scroll area ends one line earlier.
  if (A.ContraCount > 0) A.ContraStart -= Line;
  A.ScrollAreaEnd = A.ContraStart;
  A.ClientLimit = A.ClientExtent - A.FarIndent;
  A.ScrolledStart = A.FixedEnd - A.PixelOffset;
  // LastWholeCell starts at FirstScrolledCell and stays there even when no scrolled cell fits
  // whole.
  A.LastWholeCell = A.FirstScrolledCell;
  A.LastWholeEnd = A.FixedEnd;
  A.VisibleEnd = A.FixedEnd;
  int End = A.ScrolledStart;
  for (int I = A.FirstScrolledCell; I < A.CellCount; ++I) {
    End += A.ExtentOf(I) + Line;
    if (End > A.ScrollAreaEnd) {
      A.VisibleEnd = A.ScrollAreaEnd;
      break;
    }
    A.LastWholeCell = I;
    A.LastWholeEnd = End;
    A.VisibleEnd = End;
  }
  // Without contra cells the data ends at the last painted cell. With them it runs to the client
  // limit, since the contra block sits at the far edge.
  A.DataEnd = A.ContraCount == 0 ? A.VisibleEnd : A.ClientLimit;
}

// The cell of an axis holding pixel P (its trailing line included), or -1; hidden cells are
// never hit: their line counts for the cell after them.
int AxisCellAt(const TGridAxisMetrics& A, int P) {
  auto Scan = [&](int Pos, int First, int Last) {
    for (int I = First; I <= Last; ++I) {
      const int Extent = A.ExtentOf(I);
      Pos += Extent + A.AxisLineWidth;
      if (P < Pos && Extent > 0) return I;
    }
    return -1;
  };
  if (P < A.NearIndent) return -1;
  // The contra test must come before the scroll-area test, because ContraStart equals
  // ScrollAreaEnd when contra cells exist.
  if (P < A.FixedEnd) return Scan(A.NearIndent, 0, A.FixedCount - 1);
  if (A.ContraCount > 0 && P >= A.ContraStart)
    return Scan(A.ContraStart + A.AxisLineWidth, A.CellCount, A.AllCellCount - 1);
  // Without contra cells, pixels past the scroll area hit nothing.
  if (P >= A.ScrollAreaEnd) return -1;
  return Scan(A.ScrolledStart, A.FirstScrolledCell, A.CellCount - 1);
}

}  // namespace

TSize TCustomGridZk::GridClientSize() const {
  // Once the window exists, the client area excludes border and scroll bars. Before that, the
  // control's outer size is used.
  if (HandleAllocated()) return {ClientWidth(), ClientHeight()};
  return {Width(), Height()};
}

// Metrics are built fresh from the current fields on every call; nothing is cached. SetCounts
// therefore takes one snapshot before and one after a change and compares them.
TGridMetrics TCustomGridZk::CalcMetrics() const {
  TGridMetrics M;
  const TSize Client = GridClientSize();
  const TGridOutBoundaryDataZk& O = *FOutBoundaryData;
  // An axis has lines only if its fixed or its data line option is on; otherwise AxisLineWidth is
  // 0 and cells abut. Columns are separated by vertical lines, so the horizontal axis reads the
  // vertical-line options.
  auto Setup = [this](TGridAxisMetrics& A, bool Rows, bool Lines, int Near, int Far, int Extent) {
    A.Grid = this;
    A.Rows = Rows;
    A.AxisLineWidth = Lines ? FGridLineWidth : 0;
    A.NearIndent = Near;
    A.FarIndent = Far;
    A.FixedCount = Rows ? FFixedRows : FFixedCols;
    A.FirstScrolledCell = Rows ? FTopLeft.Y : FTopLeft.X;
    A.CellCount = Rows ? FRowCount : FColCount;
    A.FrozenCount = Rows ? FFrozenRowCount : FFrozenColCount;
    A.ContraCount = Rows ? FContraRowCount : FContraColCount;
    A.AllCellCount = Rows ? FullRowCount() : FullColCount();
    A.PixelOffset = Rows ? FDataOffset.cy : FDataOffset.cx;
    A.ClientExtent = Extent;
    FillAxis(A);
  };
  Setup(M.Horz, false, FOptions.Contains(goFixedVertLine) || FOptions.Contains(goVertLine),
        O.LeftIndent(), O.RightIndent(), Client.cx);
  Setup(M.Vert, true, FOptions.Contains(goFixedHorzLine) || FOptions.Contains(goHorzLine),
        O.TopIndent(), O.BottomIndent(), Client.cy);
  return M;
}

// --- construction ---------------------------------------------------------------------------------

TCustomGridZk::TCustomGridZk(TComponent* AOwner)
    : TCustomControl(AOwner), FGridLinesCache(std::make_unique<TGridLinesCacheZk>()) {
  SetControlStyle({csCaptureMouse, csOpaque, csDoubleClicks, csNeedsBorderPaint});
  // CalcMetrics dereferences FOutBoundaryData, so it must exist before MouseCoord below computes
  // metrics.
  FOutBoundaryData = std::make_unique<TGridOutBoundaryDataZk>(this);
  FColCount = 5;
  FRowCount = 5;
  FFixedCols = 1;
  FFixedRows = 1;
  FOptions = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect};
  SetColor(clWindow);
  SetParentColor(false);
  SetTabStop(true);
  // The initial size is the counts times the default extents. With a default width of 64 that is
  // 320 pixels wide.
  SetBounds(Left(), Top(), FColCount * FDefaultColWidth, FRowCount * FDefaultRowHeight);
  // This runs after the fixed counts and options are set, because it reads FFixedCols, FFixedRows
  // and goRowSelect.
  InitializeCurrent();
  FGridLineColors.reset(CreateGridLineColors());
  // Y = -1 lies above a non-negative top indent, so the vertical axis misses and MouseCoord yields
  // {-1,-1}.
  FMouseDownCell = MouseCoord(-1, -1);
  RecalcHorzDataSize();
  RecalcVertDataSize();
}

TCustomGridZk::~TCustomGridZk() {
  // The in-place editor is freed here by hand. The colours, out-boundary data and lines cache are
  // held by their own smart-pointer members.
  delete FInplaceEdit;
  FInplaceEdit = nullptr;
}

void TCustomGridZk::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_TABSTOP;
  // Scroll-bar styles are fixed when the window is created, which is why SetScrollBars and
  // SetBorderStyle recreate the window.
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  Params.WindowClass.style = CS_DBLCLKS;
  if (FBorderStyle == bsSingle) {
    // With 3D on, a sunken client edge replaces the plain border.
    if (Ctl3D()) {
      Params.Style &= ~WS_BORDER;
      Params.ExStyle |= WS_EX_CLIENTEDGE;
    } else {
      Params.Style |= WS_BORDER;
    }
  }
}

void TCustomGridZk::CreateWnd() {
  TCustomControl::CreateWnd();
  // Scroll ranges need a window, so they are set again once it exists.
  UpdateScrollBarRanges();
}

// --- counts ---------------------------------------------------------------------------------------

void TCustomGridZk::SetColCount(int Value) {
  if (Value == FColCount) return;
  // Counts below 1 become 1. The fixed columns are lowered first so at least one scrolled column
  // remains; SetFixedCols reads the still-old count, which allows Value-1.
  if (Value <= 0) Value = 1;
  if (FFixedCols >= Value) SetFixedCols(Value - 1);
  // With contra columns, cells are added or removed at the boundary between normal and contra
  // columns. ResizeExtents then resets every width from that index on, contra included, to the
  // default.
  if (FContraColCount > 0) ChangeCellCount(std::min(FColCount, Value), Value - FColCount, false);
  else SetCounts(Value, FRowCount);
  if (FOptions.Contains(goRowSelect)) {
    // In row-select mode the anchor spans to the last column, so it follows the new count.
    FAnchor.X = FColCount - 1;
    InvalidateWholeGrid();
  }
  RecalcHorzDataSize();
  UpdateScrollBarRanges();
}

void TCustomGridZk::SetRowCount(int Value) {
  if (Value == FRowCount) return;
  if (Value <= 0) Value = 1;
  if (FFixedRows >= Value) SetFixedRows(Value - 1);
  if (FContraRowCount > 0) ChangeCellCount(std::min(FRowCount, Value), Value - FRowCount, true);
  else SetCounts(FColCount, Value);
  RecalcVertDataSize();
  UpdateScrollBarRanges();
}

void TCustomGridZk::SetFixedCols(int Value) {
  if (Value == FFixedCols) return;
  // Valid values are 0 through ColCount-1. After a change, the top-left, current cell and anchor
  // all return to the first scrolled cell.
  if (Value < 0) RaiseGridError(geIndexOutOfRange);
  if (Value >= FColCount) RaiseGridError(geFixedColTooBig);
  FFixedCols = Value;
  RecalcHorzDataSize();
  UpdateScrollBarRanges();
  InitializeCurrent();
  InvalidateWholeGrid();
}

void TCustomGridZk::SetFixedRows(int Value) {
  if (Value == FFixedRows) return;
  if (Value < 0) RaiseGridError(geIndexOutOfRange);
  if (Value >= FRowCount) RaiseGridError(geFixedRowTooBig);
  FFixedRows = Value;
  RecalcVertDataSize();
  UpdateScrollBarRanges();
  InitializeCurrent();
  InvalidateWholeGrid();
}

void TCustomGridZk::SetFrozenColCount(int Value) {
  // Stored unchecked; FillAxis clamps it to the fixed count when laying out.
  FFrozenColCount = Value;
  InvalidateWholeGrid();
}

void TCustomGridZk::SetFrozenRowCount(int Value) {
  FFrozenRowCount = Value;
  InvalidateWholeGrid();
}

void TCustomGridZk::SetContraColCount(int Value) {
  if (Value == FContraColCount) return;
  // Zero is allowed and removes the contra columns.
  if (Value < 0) RaiseGridError(geContraColNegative);
  SetContraCounts(Value, FContraRowCount);
  RecalcHorzDataSize();
  UpdateScrollBarRanges();
}

void TCustomGridZk::SetContraRowCount(int Value) {
  if (Value == FContraRowCount) return;
  if (Value < 0) RaiseGridError(geContraRowNegative);
  SetContraCounts(FContraColCount, Value);
  RecalcVertDataSize();
  UpdateScrollBarRanges();
}

void TCustomGridZk::SetContraCounts(int ACols, int ARows) {
  const int OldCols = FContraColCount, OldRows = FContraRowCount;
  FContraColCount = ACols;
  FContraRowCount = ARows;
  try {
    // Only allocated arrays are resized to the full count, normal plus contra. An empty array
    // keeps meaning "all defaults". Contra extents sit at the array's end, so a count change adds
    // or drops them there.
    if (!FColWidths.empty()) SetExtentsCount(FColWidths, FullColCount(), FDefaultColWidth);
    if (!FTabStops.empty()) SetExtentsCount(FTabStops, FullColCount(), 1);
    if (!FRowHeights.empty()) SetExtentsCount(FRowHeights, FullRowCount(), FDefaultRowHeight);
  } catch (const EInvalidGridOperationZk&) {
    // Kept as the grid has always done: a contra count the arrays cannot hold is dropped.
    FContraColCount = OldCols;
    FContraRowCount = OldRows;
  }
  InvalidateWholeGrid();
  UpdateScrollBarRanges();
}

// The counts stored and the arrays and the current cell brought in step, without notices.
void TCustomGridZk::ApplyCounts(int ACols, int ARows) {
  // Stores counts and resizes the arrays without repainting or notifying. Only a fixed count above
  // the new count is lowered, to one below it.
  FColCount = ACols;
  FRowCount = ARows;
  if (FFixedCols > FColCount) FFixedCols = FColCount - 1;
  if (FFixedRows > FRowCount) FFixedRows = FRowCount - 1;
  // Arrays are sized to the full counts, contra cells included.
  if (!FColWidths.empty()) SetExtentsCount(FColWidths, FullColCount(), FDefaultColWidth);
  if (!FTabStops.empty()) SetExtentsCount(FTabStops, FullColCount(), 1);
  if (!FRowHeights.empty()) SetExtentsCount(FRowHeights, FullRowCount(), FDefaultRowHeight);
}

void TCustomGridZk::SetCounts(int ACols, int ARows) {
  const int OldCols = FColCount, OldRows = FRowCount;
  const TSize OldDataSize = FGridDataSize;
  const TGridCoord OldTopLeft = FTopLeft, OldCurrent = FCurrent, OldAnchor = FAnchor;
  // The old metrics are taken before the counts change, so the repaint below can be limited to
  // what moved.
  const TGridMetrics Old = CalcMetrics();
  try {
    ApplyCounts(ACols, ARows);
    TGridCoord Cur = FCurrent;
    Cur.X = std::min(Cur.X, FColCount - 1);
    Cur.Y = std::min(Cur.Y, FRowCount - 1);
    // The first scrolled cell is kept between the fixed count and the last cell. For example, ten
    // columns cut to four, with one fixed and TopLeft.X at 7, give clamp(7,1,3) = 3.
    FTopLeft.X = std::clamp(FTopLeft.X, FFixedCols, std::max(FFixedCols, FColCount - 1));
    FTopLeft.Y = std::clamp(FTopLeft.Y, FFixedRows, std::max(FFixedRows, FRowCount - 1));
    if (!(Cur == FCurrent)) SetCurrentCell(Cur.X, Cur.Y, true, true, true);
    // An anchor left outside the new counts collapses the selection onto the current cell.
    if (!(FAnchor == FCurrent) && (FAnchor.X >= FColCount || FAnchor.Y >= FRowCount))
      ExtendSelectionTo(FCurrent, false);
    if (FVirtualView || !(OldTopLeft == FTopLeft)) {
      InvalidateWholeGrid();
    } else if (HandleAllocated()) {
      const TSize Client = GridClientSize();
      const TGridMetrics New = CalcMetrics();
      const int X = std::min(Old.Horz.LastWholeEnd, New.Horz.LastWholeEnd) -
                    ColWidth(std::min(Old.Horz.LastWholeCell, New.Horz.LastWholeCell)) - FGridLineWidth;
      const int Y = std::min(Old.Vert.LastWholeEnd, New.Vert.LastWholeEnd) -
                    RowHeight(std::min(Old.Vert.LastWholeCell, New.Vert.LastWholeCell)) - FGridLineWidth;
      const TRect Cols = Rect(std::max(0, X), 0, Client.cx, Client.cy);
      const TRect Rows = Rect(0, std::max(0, Y), Client.cx, Client.cy);
      ::InvalidateRect(this, &Cols, false);
      ::InvalidateRect(this, &Rows, false);
    }
    UpdateScrollBarRanges();
    CountsChanged(OldCols, OldRows);
  } catch (...) {
    // Any failure restores the counts, arrays, data size and positions, then rethrows. Extents
    // dropped by a shrink come back at the default.
    FGridDataSize = OldDataSize;
    ApplyCounts(OldCols, OldRows);
    FTopLeft = OldTopLeft;
    FCurrent = OldCurrent;
    FAnchor = OldAnchor;
    InvalidateWholeGrid();
    throw;
  }
}

// A positive Amount inserts cells at Index; a negative one deletes -Amount cells starting there.
// Stored extents are adjusted only when their arrays exist.
void TCustomGridZk::ChangeCellCount(int Index, int Amount, bool Rows) {
  if (Amount == 0) return;
  const int OldCols = FColCount, OldRows = FRowCount;
  if (Rows) {
    if (!FRowHeights.empty()) ResizeExtents(FRowHeights, Index, Amount, FDefaultRowHeight);
    FRowBand.CutFrom(Index);
    FRowCount += Amount;
  } else {
    if (!FColWidths.empty()) ResizeExtents(FColWidths, Index, Amount, FDefaultColWidth);
    FColBand.CutFrom(Index);
    if (!FTabStops.empty()) ResizeExtents(FTabStops, Index, Amount, 1);
    FColCount += Amount;
  }
  int Cur = Rows ? FCurrent.Y : FCurrent.X;
  // For example, with Index 3 and Amount -2, a current cell of 4 lies in the deleted cells 3..4
  // and moves to 3, 6 moves to 4, and 2 stays. Inserting two at 3 moves 3 to 5.
  if (Cur >= Index) {
    if (Amount < 0 && Cur < Index - Amount) Cur = Index;
    else Cur += Amount;
  }
  Cur = std::min(Cur, (Rows ? FRowCount : FColCount) - 1);
  int& First = Rows ? FTopLeft.Y : FTopLeft.X;
  First = std::clamp(First, Rows ? FFixedRows : FFixedCols,
                     std::max(Rows ? FFixedRows : FFixedCols, (Rows ? FRowCount : FColCount) - 1));
  InvalidateWholeGrid();
  // Overrides are told of the new counts before the current cell moves, so SetCurrentCell works
  // against the final counts.
  CountsChanged(OldCols, OldRows);
  const TGridCoord NewCur = Rows ? TGridCoord{FCurrent.X, Cur} : TGridCoord{Cur, FCurrent.Y};
  if (!(NewCur == FCurrent)) SetCurrentCell(NewCur.X, NewCur.Y, true, true, true);
  UpdateScrollBarRanges();
}

void TCustomGridZk::InitializeCurrent() {
  // Everything starts at the first scrolled cell, with no pixel offset.
  FTopLeft = {FFixedCols, FFixedRows};
  FCurrent = FTopLeft;
  FAnchor = FCurrent;
  FDataOffset = {};
  // In row-select mode the selection spans from the current cell to the last column.
  if (FOptions.Contains(goRowSelect)) FAnchor.X = FColCount - 1;
}

// --- extents --------------------------------------------------------------------------------------

int TCustomGridZk::ColWidth(int Index) const {
  // Indexes outside the stored array, or any index when there is none, answer the default.
  if (!FColWidths.empty() && Index >= 0 && Index < FColWidths[0]) return FColWidths[size_t(Index) + 1];
  return FDefaultColWidth;
}

int TCustomGridZk::RowHeight(int Index) const {
  if (!FRowHeights.empty() && Index >= 0 && Index < FRowHeights[0])
    return FRowHeights[size_t(Index) + 1];
  return FDefaultRowHeight;
}

long long TCustomGridZk::ExtentsSpan(bool Rows, int First, int Last, int Line) const {
  if (Last <= First) return 0;
  const TIntegerArray& A = Rows ? FRowHeights : FColWidths;
  const int Default = Rows ? FDefaultRowHeight : FDefaultColWidth;
  long long Sum = (long long)(Last - First) * (Default + Line);
  if (A.empty()) return Sum;
  TExtentBandZk& Band = Rows ? FRowBand : FColBand;
  Band.Refresh(A, Default);
  // Band.Hi + 1 keeps the loop inside the band and below Last.
  const int To = std::min(Last, Band.Hi + 1);
  for (int I = std::max(First, Band.Lo); I < To; ++I) Sum += (Rows ? RowHeight(I) : ColWidth(I)) - Default;
  return Sum;
}

void TCustomGridZk::SetColWidth(int Index, int Value) {
  // Contra columns count, so the index runs up to FullColCount()-1. The array is allocated, all at
  // the default, on the first width that is set.
  if (Index < 0 || Index >= FullColCount()) RaiseGridError(geIndexOutOfRange);
  if (FColWidths.empty()) SetExtentsCount(FColWidths, FullColCount(), FDefaultColWidth);
  const int Old = ColWidth(Index);
  if (Old == Value) return;
  // ExtentChanged runs while the array still holds the old width.
  ExtentChanged(Index, Old, Value, false);
  FColWidths[size_t(Index) + 1] = Value;
  // A width reset to the default leaves the band as wide as before. That costs only a zero
  // correction in ExtentsSpan.
  if (Value != FDefaultColWidth) FColBand.Include(Index);
  // The data page is the pixels between the fixed cells and the scroll-area end, never below zero.
  FDataPageSize.cx = std::max(0, CalcMetrics().Horz.ScrollAreaEnd - CalcMetrics().Horz.FixedEnd);
  ColumnWidthsChanged();
}

void TCustomGridZk::SetRowHeight(int Index, int Value) {
  if (Index < 0 || Index >= FullRowCount()) RaiseGridError(geIndexOutOfRange);
  if (FRowHeights.empty()) SetExtentsCount(FRowHeights, FullRowCount(), FDefaultRowHeight);
  const int Old = RowHeight(Index);
  if (Old == Value) return;
  ExtentChanged(Index, Old, Value, true);
  FRowHeights[size_t(Index) + 1] = Value;
  if (Value != FDefaultRowHeight) FRowBand.Include(Index);
  FDataPageSize.cy = std::max(0, CalcMetrics().Vert.ScrollAreaEnd - CalcMetrics().Vert.FixedEnd);
  RowHeightsUpdated();
}

void TCustomGridZk::SetDefaultColWidth(int Value) {
  if (Value == FDefaultColWidth) return;
  FDefaultColWidth = Value;
  // Stored widths are kept, but which of them differ from the default has changed. The band is
  // rebuilt on the next ExtentsSpan.
  FColBand.Stale = true;
  RecalcHorzDataSize();
  ColumnWidthsChanged();
  InvalidateWholeGrid();
}

void TCustomGridZk::SetDefaultRowHeight(int Value) {
  // Unlike the column default, this drops every stored row height, so each row takes the new
  // default.
  FRowHeights.clear();
  FRowBand.Clear();
  FDefaultRowHeight = Value;
  RecalcVertDataSize();
  RowHeightsUpdated();
  InvalidateWholeGrid();
}

bool TCustomGridZk::IsTabStop(int Index) const {
  // Columns are tab stops unless a stored 0 says otherwise.
  if (!FTabStops.empty() && Index >= 0 && Index < FTabStops[0]) return FTabStops[size_t(Index) + 1] != 0;
  return true;
}

void TCustomGridZk::SetTabStop(int Index, bool Value) {
  if (Index < 0 || Index >= FullColCount()) RaiseGridError(geIndexOutOfRange);
  // The array is allocated on first use with every column a tab stop.
  if (FTabStops.empty()) SetExtentsCount(FTabStops, FullColCount(), 1);
  FTabStops[size_t(Index) + 1] = Value ? 1 : 0;
}

void TCustomGridZk::SetGridLineWidth(int Value) {
  if (Value == FGridLineWidth) return;
  FGridLineWidth = Value;
  RecalcHorzDataSize();
  RecalcVertDataSize();
  UpdateScrollBarRanges();
  InvalidateWholeGrid();
}

// --- moving columns and rows ----------------------------------------------------------------------

namespace {

// Maps an index through a move of one cell. For example, with From 1 and To 4, index 1 becomes 4
// and indexes 2..4 become 1..3. With From 4 and To 1, indexes 1..3 become 2..4.
int AdjustMovedIndex(int Index, int From, int To) {
  if (Index == From) return To;
  if (From < To && Index > From && Index <= To) return Index - 1;
  if (To < From && Index >= To && Index < From) return Index + 1;
  return Index;
}

}  // namespace

void TCustomGridZk::RelocateColumn(int FromIndex, int ToIndex) {
  if (FromIndex == ToIndex) return;
  // Widths and tab stops move together, so a column keeps its own extent and stop.
  MoveExtentEntry(FColWidths, FromIndex, ToIndex);
  FColBand.Moved(FromIndex, ToIndex);
  MoveExtentEntry(FTabStops, FromIndex, ToIndex);
  FCurrent.X = AdjustMovedIndex(FCurrent.X, FromIndex, ToIndex);
  FAnchor.X = AdjustMovedIndex(FAnchor.X, FromIndex, ToIndex);
  // The editor's column follows the move only while an editor column is set, since -1 marks none.
  if (FInplaceCol != -1) FInplaceCol = AdjustMovedIndex(FInplaceCol, FromIndex, ToIndex);
  if (HandleAllocated()) {
    // Repaints every column between the two positions over the full client height. The rectangle
    // may be empty when those columns are out of view.
    TRect R = CellsScreenRect(CalcMetrics(),
                              {std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex), 0}, true);
    R.Top = 0;
    R.Bottom = GridClientSize().cy;
    if (R.Right > R.Left) ::InvalidateRect(this, &R, false);
  }
  // Overrides run after the extents and positions are remapped, then the editor is refreshed at
  // its new place.
  AfterColumnMove(FromIndex, ToIndex);
  if (!FColWidths.empty()) ColumnWidthsChanged();
  RefreshEditor();
}

void TCustomGridZk::RelocateRow(int FromIndex, int ToIndex) {
  // A move onto itself changes no entry and no index, since both MoveExtentEntry and
  // AdjustMovedIndex leave it alone.
  MoveExtentEntry(FRowHeights, FromIndex, ToIndex);
  FRowBand.Moved(FromIndex, ToIndex);
  FCurrent.Y = AdjustMovedIndex(FCurrent.Y, FromIndex, ToIndex);
  FAnchor.Y = AdjustMovedIndex(FAnchor.Y, FromIndex, ToIndex);
  if (FInplaceRow != -1) FInplaceRow = AdjustMovedIndex(FInplaceRow, FromIndex, ToIndex);
  if (HandleAllocated()) {
    TRect R = CellsScreenRect(CalcMetrics(),
                              {0, std::min(FromIndex, ToIndex), 0, std::max(FromIndex, ToIndex)}, true);
    R.Left = 0;
    R.Right = GridClientSize().cx;
    if (R.Bottom > R.Top) ::InvalidateRect(this, &R, false);
  }
  AfterRowMove(FromIndex, ToIndex);
  if (!FRowHeights.empty()) RowHeightsUpdated();
  RefreshEditor();
}

// --- conversions ----------------------------------------------------------------------------------

TGridCoord TCustomGridZk::CellAtPoint(int X, int Y, const TGridMetrics& Metrics) const {
  // X passes through GridLayoutX before the hit test; Y is used as given.
  return {AxisCellAt(Metrics.Horz, GridLayoutX(*this, X)), AxisCellAt(Metrics.Vert, Y)};
}

TGridCoord TCustomGridZk::MouseCoord(int X, int Y) const {
  TGridCoord C = CellAtPoint(X, Y, CalcMetrics());
  // A miss on either axis makes the whole result {-1,-1}.
  if (C.X < 0 || C.Y < 0) C = {-1, -1};
  return C;
}

// Returns the leading pixel of cell Index. Fixed cells count from the near indent, contra cells
// from just after their separator line, and scrolled cells from ScrolledStart. Scrolled cells
// before the top-left answer the near indent.
int TCustomGridZk::CellLinePos(const TGridAxisMetrics& Axis, int Index) const {
  int Pos = 0, First = 0;
  if (Index < Axis.FixedCount) {
    Pos = Axis.NearIndent;
  } else if (Index >= Axis.CellCount) {
    Pos = Axis.ContraStart + Axis.AxisLineWidth;
    First = Axis.CellCount;
  } else if (Index >= Axis.FirstScrolledCell) {
    Pos = Axis.ScrolledStart;
    First = Axis.FirstScrolledCell;
  } else {
    return Axis.NearIndent;
  }
  for (int I = First; I < Index; ++I) {
    Pos += Axis.ExtentOf(I) + Axis.AxisLineWidth;
    // A start past the client limit answers 0, which the callers read as "not in view".
    if (Pos > Axis.ClientLimit) return 0;
  }
  return Pos;
}

// Trims a cell range to its visible pixels. It returns false only when the whole range lies in
// scrolled cells before the top-left.
bool TCustomGridZk::CellRangePixels(const TGridAxisMetrics& Axis, int First, int Last,
                                    bool IncludeLine, int& Start, int& End) const {
  // A First more than one past the full count is pulled back to the full count.
  if (First > Axis.AllCellCount + 1) First = Axis.AllCellCount;
  // A range starting in the scrolled-off cells starts at the first shown scrolled cell instead.
  if (First >= Axis.FixedCount && First < Axis.FirstScrolledCell) {
    if (Last < Axis.FirstScrolledCell) return false;
    First = Axis.FirstScrolledCell;
  }
  // A range running past the last cell of an axis without contra cells ends at its last cell,
  // in view as far as that is.
  if (Last >= Axis.CellCount && Axis.AllCellCount <= Axis.CellCount) Last = Axis.CellCount - 1;
  const bool LastScrolled = Last >= Axis.FixedCount && Last < Axis.CellCount;
  // A range running past the last whole cell ends at the partly shown cell after it, if that cell
  // starts within the client. Otherwise it ends at the last whole cell.
  if (LastScrolled && Last > Axis.LastWholeCell) {
    if (Axis.LastWholeCell + 1 < Axis.CellCount) {
      Last = Axis.LastWholeCell + 1;
      if (CellLinePos(Axis, Last) == 0) --Last;
    } else {
      Last = Axis.LastWholeCell;
    }
  }
  if (Last >= Axis.CellCount) Last = std::min(Last, Axis.AllCellCount - 1);
  Start = CellLinePos(Axis, First);
  const int LastPos = CellLinePos(Axis, Last);
  // When the last cell is out of view (position 0), the end falls back to the first cell's start
  // plus its extent.
  End = LastPos != 0 ? LastPos + Axis.ExtentOf(Last) : Start + Axis.ExtentOf(First);
  // Contra cells are clipped at the client limit and scrolled cells at the scroll-area end.
  End = std::min(End, Last >= Axis.CellCount ? Axis.ClientLimit : Axis.ScrollAreaEnd);
  // Scrolled cells never start under the fixed area.
  if (First >= Axis.FixedCount && First < Axis.CellCount) Start = std::max(Start, Axis.FixedEnd);
  if (IncludeLine) End += Axis.AxisLineWidth;
  return true;
}

TRect TCustomGridZk::CellsScreenRect(const TGridMetrics& Metrics, const TGridCellRect& Cells,
                                     bool IncludeLine) const {
  if (Cells.Left > Cells.Right || Cells.Top > Cells.Bottom) return {};
  // A range wholly inside the scrolled cells, starting past the first partly shown one, is
  // off-screen.
  auto BeyondView = [](const TGridAxisMetrics& A, int First, int Last) {
    return First >= A.FixedCount && First < A.CellCount && First > A.LastWholeCell + 1 &&
           Last < A.CellCount;
  };
  if (BeyondView(Metrics.Horz, Cells.Left, Cells.Right) ||
      BeyondView(Metrics.Vert, Cells.Top, Cells.Bottom))
    return {};
  TRect R;
  if (!CellRangePixels(Metrics.Horz, Cells.Left, Cells.Right, IncludeLine, R.Left, R.Right) ||
      !CellRangePixels(Metrics.Vert, Cells.Top, Cells.Bottom, IncludeLine, R.Top, R.Bottom))
    return {};
  // On the window (not the mirrored painting canvas) a right-to-left grid's cells stand mirrored.
  if (UseRightToLeftAlignment() && !FRightToLeftMapped) {
    const int Width = GridClientSize().cx;
    // For example, a 400-pixel client turns Left 10 and Right 74 into 326 and 390.
    R = {Width - R.Right, R.Top, Width - R.Left, R.Bottom};
  }
  return R;
}

TRect TCustomGridZk::CellsBoxRect(int ALeft, int ATop, int ARight, int ABottom) const {
  // The trailing line is left out, so the box holds only the cells.
  return CellsScreenRect(CalcMetrics(), {ALeft, ATop, ARight, ABottom}, false);
}

int TCustomGridZk::VisibleColCount() const {
  const TGridMetrics M = CalcMetrics();
  // Counts from the top-left through the last whole cell. For example, TopLeft.X 1 and
  // LastWholeCell 3 give 3. When nothing fits whole the count is 1, since LastWholeCell then
  // equals the first scrolled cell.
  return M.Horz.LastWholeCell - FTopLeft.X + 1;
}

int TCustomGridZk::VisibleRowCount() const {
  const TGridMetrics M = CalcMetrics();
  return M.Vert.LastWholeCell - FTopLeft.Y + 1;
}

// The grid ends at the last painted cell, partly shown ones included.
int TCustomGridZk::GridHeight() const { return CalcMetrics().Vert.VisibleEnd; }
int TCustomGridZk::GridWidth() const { return CalcMetrics().Horz.VisibleEnd; }

// --- invalidation ---------------------------------------------------------------------------------

void TCustomGridZk::InvalidateCellRect(const TGridCellRect& Cells) {
  if (!HandleAllocated()) return;
  // The trailing line is included, so the line is repainted with the cell.
  const TRect R = CellsScreenRect(CalcMetrics(), Cells, true);
  if (!R.IsEmpty()) ::InvalidateRect(this, &R, false);
}

void TCustomGridZk::InvalidateOneCell(int ACol, int ARow) { InvalidateCellRect({ACol, ARow, ACol, ARow}); }

void TCustomGridZk::InvalidateColumnCells(int ACol) {
  if (!HandleAllocated()) return;
  // The range reaches one past the last partly shown row and is trimmed by CellRangePixels. The
  // contra rows at the bottom need their own call, since that range stops within the normal rows.
  InvalidateCellRect({ACol, 0, ACol, FTopLeft.Y + VisibleRowCount() + 1});
  if (FContraRowCount > 0) InvalidateCellRect({ACol, FRowCount, ACol, FullRowCount() - 1});
}

void TCustomGridZk::InvalidateRowCells(int ARow) {
  if (!HandleAllocated()) return;
  InvalidateCellRect({0, ARow, FTopLeft.X + VisibleColCount() + 1, ARow});
  if (FContraColCount > 0) InvalidateCellRect({FColCount, ARow, FullColCount() - 1, ARow});
}

void TCustomGridZk::InvalidateWholeGrid() {
  if (HandleAllocated()) Invalidate();
}

void TCustomGridZk::InvalidateSelectionChange(const TGridCellRect& Old) {
  if (!HandleAllocated()) return;
  const TGridCellRect New = CurrentSelection();
  if (Old == New) return;
  // Only cells in one selection and not the other are repainted; an unchanged selection repaints
  // nothing. Disjoint selections repaint both whole.
  const TGridCellRect Inter{std::max(Old.Left, New.Left), std::max(Old.Top, New.Top),
                            std::min(Old.Right, New.Right), std::min(Old.Bottom, New.Bottom)};
  if (Inter.Left > Inter.Right || Inter.Top > Inter.Bottom) {
    InvalidateCellRect(Old);
    InvalidateCellRect(New);
    return;
  }
  // The parts of each rectangle outside the intersection: bands above and below it, and the
  // pieces left and right of it.
  for (const TGridCellRect& R : {Old, New}) {
    // For example, Old (1,1)-(3,3) and New (2,2)-(4,4) meet in (2,2)-(3,3). Old adds row 1 across
    // columns 1..3 and column 1 in rows 2..3. New adds row 4 and column 4 in rows 2..3.
    if (R.Top < Inter.Top) InvalidateCellRect({R.Left, R.Top, R.Right, Inter.Top - 1});
    if (R.Bottom > Inter.Bottom) InvalidateCellRect({R.Left, Inter.Bottom + 1, R.Right, R.Bottom});
    if (R.Left < Inter.Left) InvalidateCellRect({R.Left, Inter.Top, Inter.Left - 1, Inter.Bottom});
    if (R.Right > Inter.Right) InvalidateCellRect({Inter.Right + 1, Inter.Top, R.Right, Inter.Bottom});
  }
}

// --- properties -----------------------------------------------------------------------------------

void TCustomGridZk::SetLeftCol(int Value) {
  // An unchanged value does nothing; otherwise the other axis's first scrolled cell is passed on
  // as it stands.
  if (Value != FTopLeft.X) SetFirstScrolledCells(Value, FTopLeft.Y);
}

void TCustomGridZk::SetTopRow(int Value) {
  if (Value != FTopLeft.Y) SetFirstScrolledCells(FTopLeft.X, Value);
}

void TCustomGridZk::SetCol(int Value) {
  // Moves through GoToCell, keeping the current row.
  if (Value != FCurrent.X) GoToCell(Value, FCurrent.Y, true);
}

void TCustomGridZk::SetRow(int Value) {
  if (Value != FCurrent.Y) GoToCell(FCurrent.X, Value, true);
}

void TCustomGridZk::SetOptions(TGridOptions Value) {
  if (Value == FOptions) return;
  // Row select and an always-shown editor exclude each other, so row select wins.
  if (Value.Contains(goRowSelect)) Value.Exclude(goAlwaysShowEditor);
  FOptions = Value;
  // The editor is opened or closed to match the option only when it is not already in editor mode.
  if (!FEditorMode) {
    if (FOptions.Contains(goAlwaysShowEditor)) OpenEditor();
    else CloseEditor();
  }
  if (FOptions.Contains(goRowSelect)) {
    // Re-applying the current cell under row select widens the selection to the whole row.
    SetCurrentCell(FCurrent.X, FCurrent.Y, true, false, false);
    RecalcHorzDataSize();
    RecalcVertDataSize();
  }
  UpdateScrollBarRanges();
  InvalidateWholeGrid();
}

void TCustomGridZk::SetFixedColor(TColor Value) {
  if (Value == FFixedColor) return;
  FFixedColor = Value;
  InvalidateWholeGrid();
}

void TCustomGridZk::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  // The border style lives in the window styles, so a live window must be recreated.
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridZk::SetScrollBars(TScrollStyle Value) {
  if (Value == FScrollBars) return;
  FScrollBars = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TCustomGridZk::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  // The fixed line colour is set before FlatChanged, so overrides see the new colour.
  UpdateFixedLineColor();
  FlatChanged();
  Invalidate();
}

bool TCustomGridZk::GridIsActive() const {
  // With a parent form, the grid is active only as that form's active control. Without one, focus
  // must be on the grid or inside it.
  if (TCustomForm* Form = ::GetParentForm(this)) return Form->ActiveControl() == this;
  HWND Focus = GetFocus();
  return Focus && (Focus == this || IsChild(const_cast<TCustomGridZk*>(this), Focus));
}

// --- the base behaviour of the simpler virtual operations -----------------------------------------

bool TCustomGridZk::BeginColumnMove(int&, int&, TPoint) { return true; }
bool TCustomGridZk::BeginRowMove(int&, int&, TPoint) { return true; }
bool TCustomGridZk::GridAcceptsKey(Word, TShiftState) { return true; }
void TCustomGridZk::GetCellRect(int ACol, int ARow, TRect& R) { R = CellScreenRect(ACol, ARow); }
bool TCustomGridZk::CheckColumnMove(int&, int&, TPoint) { return true; }
bool TCustomGridZk::CheckRowMove(int&, int&, TPoint) { return true; }
TGridLineColorsZk* TCustomGridZk::CreateGridLineColors() { return new TGridLineColorsZk(this); }
bool TCustomGridZk::EndColumnMove(int& Origin, int& Destination, TPoint) {
  // Moving right without FMovePosRightSite lands before the drop position. For example, Origin 1
  // with Destination 4 becomes 3.
  if (Origin < Destination && !FMovePosRightSite) --Destination;
  return true;
}
bool TCustomGridZk::EndRowMove(int&, int&, TPoint) { return true; }
int TCustomGridZk::EditorKindQuery() { return 0; }
bool TCustomGridZk::CanHotTrackCell(int, int) { return false; }
bool TCustomGridZk::CellMayBeCurrent(int, int) { return true; }
void TCustomGridZk::GetCellBorder(int, int, TGridCellBorderTypeZk Border, bool& Draw, TColor&,
                                  bool& Extend) {
  // Left and right borders are vertical lines, drawn with goVertLine and extended across line
  // crossings when horizontal lines exist too. Top and bottom borders swap the roles.
  if (Border == cbtRightZk || Border == cbtLeftZk) {
    Draw = FOptions.Contains(goVertLine);
    Extend = FOptions.Contains(goHorzLine);
  } else {
    Draw = FOptions.Contains(goHorzLine);
    Extend = FOptions.Contains(goVertLine);
  }
}
void TCustomGridZk::AfterColumnMove(int, int) {}
void TCustomGridZk::ColumnWidthsChanged() {
  UpdateScrollBarRanges();
  RefreshEditor();
}
void TCustomGridZk::RemoveColumn(int ACol) {
  // The column is moved to the last full index first, so dropping one from the count removes it.
  RelocateColumn(ACol, FullColCount() - 1);
  SetColCount(FColCount - 1);
}
void TCustomGridZk::RemoveRow(int ARow) {
  // Painting stays locked until the row is gone, and is unlocked on both the normal and the
  // failing path.
  LockPaint();
  try {
    // A current row being removed first moves up one, unless it is row 0.
    if (ARow == FCurrent.Y && ARow > 0) SetRow(ARow - 1);
    RelocateRow(ARow, FullRowCount() - 1);
    SetRowCount(FRowCount - 1);
  } catch (...) {
    UnlockPaint();
    throw;
  }
  UnlockPaint();
}
void TCustomGridZk::FlatChanged() {}
void TCustomGridZk::InvalidateGridArea() { Invalidate(); }
void TCustomGridZk::RowHeightsUpdated() {
  UpdateScrollBarRanges();
  RefreshEditor();
}
void TCustomGridZk::AfterRowMove(int, int) {}
void TCustomGridZk::CountsChanged(int, int) {}
// Flat grids draw fixed lines in gray, others in black.
void TCustomGridZk::UpdateFixedLineColor() { FFixedLineColor = FFlat ? clGray : clBlack; }
void TCustomGridZk::TopLeftChanged() { UpdateEditorPos(); }

// --- streaming ------------------------------------------------------------------------------------

void TCustomGridZk::DefineProperties(TFiler* Filer) {
  TCustomControl::DefineProperties(Filer);
  // Extents are streamed only when FSaveCellExtents is set.
  if (!FSaveCellExtents) return;
  const TCustomGridZk* Ancestor = FStreamAncestor;
  // Against an ancestor, only differing arrays are written. Without one, only allocated arrays are
  // written.
  const bool WriteCols = Ancestor ? !SameExtents(FColWidths, Ancestor->FColWidths) : !FColWidths.empty();
  const bool WriteRows =
      Ancestor ? !SameExtents(FRowHeights, Ancestor->FRowHeights) : !FRowHeights.empty();
  Filer->DefineProperty(u"ColWidths", [this](TReader* R) { ReadColWidths(R); },
                        [this](TWriter* W) { WriteColWidths(W); }, WriteCols);
  Filer->DefineProperty(u"RowHeights", [this](TReader* R) { ReadRowHeights(R); },
                        [this](TWriter* W) { WriteRowHeights(W); }, WriteRows);
}

namespace {

// The extents of a list value, one per cell; a list longer than the cells is the stream's
// fault and reported by the reader, naming the property.
template <class Setter>
void ReadExtents(TReader* Reader, int Count, Setter Set) {
  // Values are set one by one through the setters, so the arrays are allocated and the bands
  // updated as for code changes.
  Reader->ReadListBegin();
  for (int I = 0; !Reader->EndOfList(); ++I) {
    const int Value = Reader->ReadInteger();
    // The index check comes after the value is read.
    if (I >= Count) Reader->ReadError(u"Grid index out of range");
    Set(I, Value);
  }
  Reader->ReadListEnd();
}

}  // namespace

void TCustomGridZk::ReadColWidths(TReader* Reader) {
  // Only normal columns are read, matching WriteColWidths below.
  ReadExtents(Reader, FColCount, [this](int I, int V) { SetColWidth(I, V); });
}

void TCustomGridZk::ReadRowHeights(TReader* Reader) {
  ReadExtents(Reader, FRowCount, [this](int I, int V) { SetRowHeight(I, V); });
}

void TCustomGridZk::WriteColWidths(TWriter* Writer) {
  Writer->WriteListBegin();
  // Every normal column is written, default or not. Contra columns are left out.
  for (int I = 0; I < FColCount; ++I) Writer->WriteInteger(ColWidth(I));
  Writer->WriteListEnd();
}

void TCustomGridZk::WriteRowHeights(TWriter* Writer) {
  Writer->WriteListBegin();
  for (int I = 0; I < FRowCount; ++I) Writer->WriteInteger(RowHeight(I));
  Writer->WriteListEnd();
}

// --- line colours ---------------------------------------------------------------------------------

TGridLineColorsZk::TGridLineColorsZk(TCustomGridZk* Grid) : FGrid(Grid) {
  // clDefault marks a colour as not set, so the getters compute it.
  for (TColor& C : FColors) C = clDefault;
}

void TGridLineColorsZk::SetStored(TColorIndex Index, TColor Value) {
  if (FColors[Index] == Value) return;
  FColors[Index] = Value;
  // Any change of a stored colour repaints the whole grid.
  if (FGrid) FGrid->Invalidate();
}

TColor TGridLineColorsZk::Pick(TColorIndex Index, TColor Default) const {
  // A stored colour wins; clDefault falls back to the given default.
  return FColors[Index] == clDefault ? Default : FColors[Index];
}

TColor TGridLineColorsZk::GetDarkColor() { return Pick(lcDark, clGray); }

TColor TGridLineColorsZk::GetBrightColor() {
  // On a silver grid the bright lines turn gray, so they stay visible against the background.
  const bool SilverGrid = FGrid && ColorToRGB(FGrid->Color()) == clSilver;
  return Pick(lcBright, SilverGrid ? clGray : clSilver);
}

TColor TGridLineColorsZk::GetCellColor(int ACol, int ARow) {
  const TCustomGridZk* G = FGrid;
  // Fixed cells before the frozen ones take the dark colour. For example, with two fixed columns
  // and one frozen, only column 0 does.
  if (ACol < G->FixedCols() - G->FrozenColCount() || ARow < G->FixedRows() - G->FrozenRowCount())
    return GetDarkColor();
  if (ACol < G->ColCount() && ARow < G->RowCount()) return GetBrightColor();
  // Contra rows, including their corner with contra columns, take the vertical-area contra colour;
  // the remaining cells are contra columns.
  if (ARow >= G->RowCount()) return GetVertAreaContraVertColor();
  return GetHorzAreaContraHorzColor();
}

TColor TGridLineColorsZk::GetLeftBorderCellColor(int ACol, int) {
  // The first contra column's left edge is the contra border.
  return ACol == FGrid->ColCount() ? GetVertAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsZk::GetTopBorderCellColor(int, int ARow) {
  return ARow == FGrid->RowCount() ? GetHorzAreaContraBorderColor() : GetBrightColor();
}
TColor TGridLineColorsZk::GetRightBorderCellColor(int ACol, int) {
  // The last fixed column's right edge marks the frozen border only while frozen columns exist.
  return FGrid->FrozenColCount() > 0 && ACol == FGrid->FixedCols() - 1
             ? GetVertAreaFrozenBorderColor() : GetBrightColor();
}
TColor TGridLineColorsZk::GetDownBorderCellColor(int, int ARow) {
  return FGrid->FrozenRowCount() > 0 && ARow == FGrid->FixedRows() - 1 ? GetDarkColor()
                                                                       : GetBrightColor();
}
// Most getters fall back to the dark or bright colour, so a stored dark or bright colour reaches
// every getter that has not been set itself.
TColor TGridLineColorsZk::GetFixedVertColor() { return Pick(lcFixedVert, GetDarkColor()); }
TColor TGridLineColorsZk::GetFixedHorzColor() { return Pick(lcFixedHorz, GetDarkColor()); }
TColor TGridLineColorsZk::GetVertAreaFrozenVertColor() { return Pick(lcVertAreaFrozenVert, GetBrightColor()); }
TColor TGridLineColorsZk::GetVertAreaFrozenHorzColor() { return Pick(lcVertAreaFrozenHorz, GetBrightColor()); }
TColor TGridLineColorsZk::GetHorzAreaFrozenVertColor() { return Pick(lcHorzAreaFrozenVert, GetBrightColor()); }
TColor TGridLineColorsZk::GetHorzAreaFrozenHorzColor() { return Pick(lcHorzAreaFrozenHorz, GetBrightColor()); }
TColor TGridLineColorsZk::GetVertAreaFrozenBorderColor() { return Pick(lcVertAreaFrozenBorder, GetDarkColor()); }
TColor TGridLineColorsZk::GetHorzAreaFrozenBorderColor() { return Pick(lcHorzAreaFrozenBorder, GetDarkColor()); }
TColor TGridLineColorsZk::GetDataVertColor() { return Pick(lcDataVert, GetBrightColor()); }
TColor TGridLineColorsZk::GetDataHorzColor() { return Pick(lcDataHorz, GetBrightColor()); }
TColor TGridLineColorsZk::GetVertAreaContraVertColor() { return Pick(lcVertAreaContraVert, GetBrightColor()); }
TColor TGridLineColorsZk::GetVertAreaContraHorzColor() { return Pick(lcVertAreaContraHorz, GetBrightColor()); }
TColor TGridLineColorsZk::GetHorzAreaContraVertColor() { return Pick(lcHorzAreaContraVert, GetBrightColor()); }
TColor TGridLineColorsZk::GetHorzAreaContraHorzColor() { return Pick(lcHorzAreaContraHorz, GetBrightColor()); }
TColor TGridLineColorsZk::GetVertAreaContraBorderColor() { return Pick(lcVertAreaContraBorder, GetDarkColor()); }
TColor TGridLineColorsZk::GetHorzAreaContraBorderColor() { return Pick(lcHorzAreaContraBorder, GetDarkColor()); }

// --- out-boundary strips --------------------------------------------------------------------------

TGridOutBoundaryDataZk::TGridOutBoundaryDataZk(TCustomGridZk* Grid) : FGrid(Grid) {}

void TGridOutBoundaryDataZk::Changed(int& Field, int Value) {
  // Only a changed value is stored and repaints the grid area.
  if (Field == Value) return;
  Field = Value;
  if (FGrid) FGrid->InvalidateGridArea();
}

void TGridOutBoundaryDataZk::SetLeftIndent(int Value) { Changed(FLeftIndent, Value); }
void TGridOutBoundaryDataZk::SetTopIndent(int Value) { Changed(FTopIndent, Value); }
void TGridOutBoundaryDataZk::SetRightIndent(int Value) { Changed(FRightIndent, Value); }
void TGridOutBoundaryDataZk::SetBottomIndent(int Value) { Changed(FBottomIndent, Value); }

void TGridOutBoundaryDataZk::SetLeftTopDrawPriority(TCornerDrawPriorityZk Value) {
  if (Value == FLeftTopDrawPriority) return;
  FLeftTopDrawPriority = Value;
  if (FGrid) FGrid->InvalidateGridArea();
}
void TGridOutBoundaryDataZk::SetRightTopDrawPriority(TCornerDrawPriorityZk Value) {
  if (Value == FRightTopDrawPriority) return;
  FRightTopDrawPriority = Value;
  if (FGrid) FGrid->InvalidateGridArea();
}
// Only stored: the strips are repainted with the next change of another setting.
void TGridOutBoundaryDataZk::SetLeftBottomDrawPriority(TCornerDrawPriorityZk Value) {
  FLeftBottomDrawPriority = Value;
}
void TGridOutBoundaryDataZk::SetRightBottomDrawPriority(TCornerDrawPriorityZk Value) {
  if (Value == FRightBottomDrawPriority) return;
  FRightBottomDrawPriority = Value;
  if (FGrid) FGrid->InvalidateGridArea();
}

// Gives the strip beside one client edge; a zero indent has no strip. Each corner belongs to the
// top or bottom strip unless its priority is vertical, which hands it to the side strip.
bool TGridOutBoundaryDataZk::GetOutBoundaryRect(TRect& R, TGridCellBorderTypeZk Type) const {
  const TSize C = FGrid->GridClientSize();
  auto Vertical = [](TCornerDrawPriorityZk P) { return P == crpVerticalDataPriorityZk; };
  switch (Type) {
    case cbtTopZk:
    case cbtBottomZk: {
      const int Indent = Type == cbtTopZk ? FTopIndent : FBottomIndent;
      if (Indent == 0) return false;
      const auto LeftP = Type == cbtTopZk ? FLeftTopDrawPriority : FLeftBottomDrawPriority;
      const auto RightP = Type == cbtTopZk ? FRightTopDrawPriority : FRightBottomDrawPriority;
      // For example, in a 400 by 300 client with 10-pixel indents and a vertical left-top
      // priority, the top strip runs from 10 to 400 and the left strip starts at 0.
      R.Left = Vertical(LeftP) ? FLeftIndent : 0;
      R.Right = Vertical(RightP) ? C.cx - FRightIndent : C.cx;
      R.Top = Type == cbtTopZk ? 0 : C.cy - FBottomIndent;
      R.Bottom = Type == cbtTopZk ? FTopIndent : C.cy;
      return true;
    }
    case cbtLeftZk:
    case cbtRightZk: {
      const int Indent = Type == cbtLeftZk ? FLeftIndent : FRightIndent;
      if (Indent == 0) return false;
      const auto TopP = Type == cbtLeftZk ? FLeftTopDrawPriority : FRightTopDrawPriority;
      const auto BottomP = Type == cbtLeftZk ? FLeftBottomDrawPriority : FRightBottomDrawPriority;
      R.Top = Vertical(TopP) ? 0 : FTopIndent;
      R.Bottom = Vertical(BottomP) ? C.cy : C.cy - FBottomIndent;
      R.Left = Type == cbtLeftZk ? 0 : C.cx - FRightIndent;
      R.Right = Type == cbtLeftZk ? FLeftIndent : C.cx;
      return true;
    }
  }
  return false;
}

void TGridOutBoundaryDataZk::InvalidateOutBoundary(TGridCellBorderTypeZk Type) {
  TRect R;
  // Repaints only with a window and a non-empty strip.
  if (FGrid->HandleAllocated() && GetOutBoundaryRect(R, Type)) ::InvalidateRect(FGrid, &R, false);
}

// --- registration ---------------------------------------------------------------------------------

REGISTER_CLASS(TGridLineColorsZk) {
  using L = TGridLineColorsZk;
// Each line colour is a property over its stored slot, with clDefault as default, so only colours
// that were set are streamed.
#define VORENTA_LINE_COLOR(Name, Index) \
  .Property(Name, &L::StoredColor<L::Index>, &L::SetStoredColor<L::Index>, clDefault)
  Class VORENTA_LINE_COLOR("BrightColor", lcBright) VORENTA_LINE_COLOR("DarkColor", lcDark)
      VORENTA_LINE_COLOR("DataHorzColor", lcDataHorz) VORENTA_LINE_COLOR("DataVertColor", lcDataVert)
      VORENTA_LINE_COLOR("FixedHorzColor", lcFixedHorz) VORENTA_LINE_COLOR("FixedVertColor", lcFixedVert)
      VORENTA_LINE_COLOR("HorzAreaContraBorderColor", lcHorzAreaContraBorder)
      VORENTA_LINE_COLOR("HorzAreaContraHorzColor", lcHorzAreaContraHorz)
      VORENTA_LINE_COLOR("HorzAreaContraVertColor", lcHorzAreaContraVert)
      VORENTA_LINE_COLOR("HorzAreaFrozenBorderColor", lcHorzAreaFrozenBorder)
      VORENTA_LINE_COLOR("HorzAreaFrozenHorzColor", lcHorzAreaFrozenHorz)
      VORENTA_LINE_COLOR("HorzAreaFrozenVertColor", lcHorzAreaFrozenVert)
      VORENTA_LINE_COLOR("VertAreaContraBorderColor", lcVertAreaContraBorder)
      VORENTA_LINE_COLOR("VertAreaContraHorzColor", lcVertAreaContraHorz)
      VORENTA_LINE_COLOR("VertAreaContraVertColor", lcVertAreaContraVert)
      VORENTA_LINE_COLOR("VertAreaFrozenBorderColor", lcVertAreaFrozenBorder)
      VORENTA_LINE_COLOR("VertAreaFrozenHorzColor", lcVertAreaFrozenHorz)
      VORENTA_LINE_COLOR("VertAreaFrozenVertColor", lcVertAreaFrozenVert);
#undef VORENTA_LINE_COLOR
}

REGISTER_CLASS(TGridOutBoundaryDataZk) {
  using O = TGridOutBoundaryDataZk;
  Class.Property("LeftIndent", &O::LeftIndent, &O::SetLeftIndent, 0)
      .Property("TopIndent", &O::TopIndent, &O::SetTopIndent, 0)
      .Property("RightIndent", &O::RightIndent, &O::SetRightIndent, 0)
      .Property("BottomIndent", &O::BottomIndent, &O::SetBottomIndent, 0)
      .Property("LeftTopDrawPriority", &O::LeftTopDrawPriority, &O::SetLeftTopDrawPriority,
                crpHorizontalDataPriorityZk)
      .Property("RightTopDrawPriority", &O::RightTopDrawPriority, &O::SetRightTopDrawPriority,
                crpHorizontalDataPriorityZk)
      .Property("LeftBottomDrawPriority", &O::LeftBottomDrawPriority,
                &O::SetLeftBottomDrawPriority, crpHorizontalDataPriorityZk)
      .Property("RightBottomDrawPriority", &O::RightBottomDrawPriority,
                &O::SetRightBottomDrawPriority, crpHorizontalDataPriorityZk);
}

REGISTER_CLASS(TCustomGridZk) {
  using G = TCustomGridZk;
  // The defaults for ColCount, RowCount, FixedCols, FixedRows and Options match the values the
  // constructor sets.
  Class.Property("ColCount", &G::ColCount, &G::SetColCount, 5)
      .Property("RowCount", &G::RowCount, &G::SetRowCount, 5)
      .Property("DefaultColWidth", &G::DefaultColWidth, &G::SetDefaultColWidth, 64)
      .Property("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight, 24)
      .Property("FixedCols", &G::FixedCols, &G::SetFixedCols, 1)
      .Property("FixedRows", &G::FixedRows, &G::SetFixedRows, 1)
      .Property("FixedColor", &G::FixedColor, &G::SetFixedColor)
      .Property("Flat", &G::Flat, &G::SetFlat, false)
      .Property("GridLineColors", &G::GridLineColors, &G::SetGridLineColors)
      .Property("GridLineWidth", &G::GridLineWidth, &G::SetGridLineWidth, 1)
      .Property("Options", &G::Options, &G::SetOptions,
                TGridOptions{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect})
      .Property("ScrollBars", &G::ScrollBars, &G::SetScrollBars, ssBoth)
      .Property("OnCellMouseClick", &G::OnCellMouseClick, &G::SetOnCellMouseClick);
}

REGISTER_CLASS(TInplaceEdit) {}

void RegisterGridsClasses() {
  // Registers the line-colour and out-boundary classes.
  RegisterClasses({TGridLineColorsZk::ClassInfo(), TGridOutBoundaryDataZk::ClassInfo()});
}
