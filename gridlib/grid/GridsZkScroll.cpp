// GridsZkScroll.cpp - the base grid's scrolling (by cells or by pixels), its scroll bars and
// the sizing of columns and rows with the mouse.
//
// A cell-scrolled axis moves its first scrolled cell and runs its bar over 0..127; a
// pixel-scrolled axis moves the first cell and the pixels of it scrolled out of view
// (FDataOffset) together and runs its bar over the pixels of the scrolled cells.
#include "gridlib/grid/GridsZk.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "gridlib/grid/GridsZk_p.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Math.h"

namespace {

// The pixels of cells First..Last - 1 with their lines, kept within the int range (a grid of
// a hundred million rows has more pixels than that).
int SpanOf(const TGridAxisMetrics& A, int First, int Last, int Line) {
  // ExtentsSpan's 64-bit sum is clamped to half the int range rather than the full range, so
  // adding one more such value (an offset, a fixed end) still fits in an int.
  const long long Sum = A.Grid->ExtentsSpan(A.Rows, First, Last, Line);
  return int(std::clamp<long long>(Sum, INT_MIN / 2, INT_MAX / 2));
}

// The length of the scrolled area from the fixed cells' end to its own end; 0 when the fixed cells
// reach or pass that end.
int PageOf(const TGridAxisMetrics& A) { return std::max(0, A.ScrollAreaEnd - A.FixedEnd); }

// The result of MaxFirstScrolledPixel: a cell index and the pixels of it hidden before the fixed
// cells' end.
struct TPixelFirst {
  int Cell;
  int Overflow;
};

// The first cell that no longer fits when the cells up to Cell end flush with the scrolled
// area's end, and the pixels of it that would be scrolled out (0 when Cell itself does not fit).
TPixelFirst MaxFirstScrolledPixel(const TGridAxisMetrics& A, int Cell) {
  const int Start = std::max(Cell, A.FixedCount);
  int Room = A.ScrollAreaEnd + A.AxisLineWidth;
  for (int I = Start; I >= A.FixedCount; --I) {
    const int Extent = A.ExtentOf(I);
    if (Extent <= 0) continue;
    Room -= Extent + A.AxisLineWidth;
    if (Room < A.FixedEnd) return {I, I == Start ? 0 : A.FixedEnd - Room};
  }
  // Every cell from the fixed count up fits, so nothing is scrolled out.
  return {A.FixedCount, 0};
}

}  // namespace

// --- data sizes -----------------------------------------------------------------------------------

void TCustomGridZk::RecalcHorzDataSize() {
  // The data size counts only scrolled columns. The smooth position is the pixels of the columns
  // before the top-left one plus the part of it already scrolled out.
  const TGridMetrics M = CalcMetrics();
  FGridDataSize.cx = SpanOf(M.Horz, FFixedCols, FColCount, FGridLineWidth);
  FSmoothPos.X = SpanOf(M.Horz, FFixedCols, FTopLeft.X, FGridLineWidth) + FDataOffset.cx;
  FDataPageSize.cx = PageOf(M.Horz);
}

void TCustomGridZk::RecalcVertDataSize() {
  const TGridMetrics M = CalcMetrics();
  FGridDataSize.cy = SpanOf(M.Vert, FFixedRows, FRowCount, FGridLineWidth);
  FSmoothPos.Y = SpanOf(M.Vert, FFixedRows, FTopLeft.Y, FGridLineWidth) + FDataOffset.cy;
  FDataPageSize.cy = PageOf(M.Vert);
}

void TCustomGridZk::ExtentChanged(int Index, int OldExtent, int NewExtent, bool Rows) {
  // A changed extent moves every cell after it, so the whole grid repaints. The data size is then
  // adjusted by the difference rather than summed again; fixed cells and indices at or past the
  // count leave it as it is.
  InvalidateWholeGrid();
  const int Fixed = Rows ? FFixedRows : FFixedCols;
  const int Count = Rows ? FRowCount : FColCount;
  // Only scrolled cells make up the data size; the thumb and line steps of both modes read it.
  if (Index >= Fixed && Index < Count) (Rows ? FGridDataSize.cy : FGridDataSize.cx) += NewExtent - OldExtent;
}

// The same backward walk as MaxFirstScrolledPixel, but a cell is taken only once it has been found
// to fit, so the example there gives Start - 1: the lowest cell from which Cell still ends whole
// in view. Hidden cells met before the walk stops are included. When Cell itself does not fit, the
// result is Cell, or the fixed count when Cell is below it.
int TCustomGridZk::MaxFirstScrolledCell(const TGridAxisMetrics& A, int Cell) const {
  const int Start = std::max(Cell, A.FixedCount);
  int Room = A.ScrollAreaEnd + A.AxisLineWidth;
  int Result = Start;
  for (int I = Start; I >= A.FixedCount; --I) {
    const int Extent = A.ExtentOf(I);
    if (Extent > 0) {
      Room -= Extent + A.AxisLineWidth;
      if (Room < A.FixedEnd) break;
    }
    Result = I;
  }
  return Result;
}

// One twentieth of the page, at least 1 pixel: a 400-pixel page steps 20.
int TCustomGridZk::HorzScrollStep() { return std::max(1, FDataPageSize.cx / 20); }
int TCustomGridZk::VertScrollStep() { return std::max(1, FDataPageSize.cy / 20); }
// Pixel scrolling is used horizontally only with goRowSelect; the vertical axis here scrolls by
// cells.
bool TCustomGridZk::HorzSmoothScroll() { return FOptions.Contains(goRowSelect); }
bool TCustomGridZk::VertSmoothScroll() { return false; }

// --- moving the view ------------------------------------------------------------------------------

void TCustomGridZk::ScrollCellIntoView(TGridCoord Cell, bool OnX, bool OnY) {
  // Without a window there is no view to compare with, so nothing moves.
  if (!HandleAllocated()) return;
  const TGridMetrics M = CalcMetrics();
  // A cell counts as in view only when whole: between the first scrolled and the last whole cell,
  // and not the first one while part of it is scrolled out.
  auto InView = [](const TGridAxisMetrics& A, int Index) {
    return Index >= A.FirstScrolledCell && Index <= A.LastWholeCell &&
           !(Index == A.FirstScrolledCell && A.PixelOffset > 0);
  };
  if (InView(M.Horz, Cell.X) && InView(M.Vert, Cell.Y)) return;
  // Pending paint is done before the move, so the pixels the window scroll carries are current.
  Update();
  const TGridCoord OldTopLeft = FTopLeft;
  const TSize OldOffset = FDataOffset;
  // Bring moves one axis. A partly hidden first cell only loses its offset, a cell before the
  // first scrolled one becomes first, and a cell past the last whole one is made to end flush with
  // the area's end. Fixed cells and cells already whole in view leave the axis unchanged.
  auto Bring = [this](const TGridAxisMetrics& A, int Index, int& First, int& Offset, bool Smooth) {
    if (Index == A.FirstScrolledCell && Offset > 0) {
      Offset = 0;
    } else if (Index >= A.FixedCount && Index < A.FirstScrolledCell) {
      First = Index;
      Offset = 0;
    } else if (Index > A.LastWholeCell && Index < A.CellCount) {
      First = MaxFirstScrolledCell(A, Index);
      Offset = 0;
      // In pixel mode the view may instead start inside an earlier cell, so that Index ends
      // exactly at the area's end. This is skipped when the cell walk reached the fixed cells,
      // since then everything up to Index fits.
      if (Smooth && First > A.FixedCount) {
        const TPixelFirst P = MaxFirstScrolledPixel(A, Index);
        // An overflow of 0 means Index itself is longer than the area, so the cell-exact choice
        // stands.
        if (P.Overflow != 0) {
          First = P.Cell;
          Offset = P.Overflow;
        }
      }
    }
  };
  if (OnX) Bring(M.Horz, Cell.X, FTopLeft.X, FDataOffset.cx, HorzSmoothScroll());
  if (OnY) Bring(M.Vert, Cell.Y, FTopLeft.Y, FDataOffset.cy, VertSmoothScroll());
  // The old first cells and offsets let the move be carried out as a window scroll by the
  // difference.
  FirstScrolledCellsMoved(OldTopLeft, OldOffset);
}

void TCustomGridZk::SetFirstScrolledCells(int ACol, int ARow) {
  // An unchanged pair does nothing, so the offsets of a partly scrolled view stay.
  if (ACol == FTopLeft.X && ARow == FTopLeft.Y) return;
  Update();
  const TGridCoord OldTopLeft = FTopLeft;
  const TSize OldOffset = FDataOffset;
  // Only an axis whose first cell changes loses its pixel offset.
  if (ACol != FTopLeft.X) FDataOffset.cx = 0;
  if (ARow != FTopLeft.Y) FDataOffset.cy = 0;
  FTopLeft = {ACol, ARow};
  FirstScrolledCellsMoved(OldTopLeft, OldOffset);
}

namespace {

// How far the contents move on one axis when its first cell and offset change.
int Displacement(const TGridAxisMetrics& A, int OldFirst, int NewFirst, int OldOffset, int NewOffset) {
  if (NewFirst >= OldFirst)
    return -(NewOffset + SpanOf(A, OldFirst, NewFirst, A.AxisLineWidth) - OldOffset);
  return OldOffset + SpanOf(A, NewFirst, OldFirst, A.AxisLineWidth) - NewOffset;
}

}  // namespace

// The smooth positions are set first because UpdateScrollBarPositions reads them. The contents are
// then scrolled or repainted, and TopLeftChanged runs last, also when there is no window.
void TCustomGridZk::FirstScrolledCellsMoved(TGridCoord OldTopLeft, TSize OldOffset) {
  const TGridMetrics M = CalcMetrics();
  FSmoothPos.X = SpanOf(M.Horz, FFixedCols, FTopLeft.X, FGridLineWidth) + FDataOffset.cx;
  FSmoothPos.Y = SpanOf(M.Vert, FFixedRows, FTopLeft.Y, FGridLineWidth) + FDataOffset.cy;
  UpdateScrollBarPositions();
  if (HandleAllocated()) {
    const int DX = Displacement(M.Horz, OldTopLeft.X, FTopLeft.X, OldOffset.cx, FDataOffset.cx);
    const int DY = Displacement(M.Vert, OldTopLeft.Y, FTopLeft.Y, OldOffset.cy, FDataOffset.cy);
    // A shift longer than the scrolled area on either axis leaves no pixel to reuse, so the grid
    // is repainted instead.
    if (std::abs(DX) > M.Horz.ScrollAreaEnd - M.Horz.FixedEnd ||
        std::abs(DY) > M.Vert.ScrollAreaEnd - M.Vert.FixedEnd)
      InvalidateWholeGrid();
    else
      ScrollContentsWindow(DX, DY, M);
  }
  TopLeftChanged();
}

void TCustomGridZk::ScrollContents(int DX, int DY) { ScrollContentsWindow(DX, DY, CalcMetrics()); }

void TCustomGridZk::ScrollContentsWindow(int DX, int DY, const TGridMetrics& M) {
  if (!HandleAllocated() || (DX == 0 && DY == 0)) return;
  // The bands below are laid out from the left; a mirrored grid is painted afresh instead.
  if (UseRightToLeftAlignment()) {
    InvalidateWholeGrid();
    return;
  }
  // SW_INVALIDATE marks the uncovered parts for repainting; SW_ERASE is added when the grid does
  // not draw by default.
  const unsigned Flags = SW_INVALIDATE | (FDefaultDrawing ? 0u : unsigned(SW_ERASE));
  const TGridAxisMetrics& H = M.Horz;
  const TGridAxisMetrics& V = M.Vert;
  auto Scroll = [&](TRect R, int X, int Y) {
    // Each band is both the scroll and the clip rectangle, so no pixels from outside it are drawn
    // into it; empty bands are skipped.
    if (!R.IsEmpty()) ScrollWindowEx(this, X, Y, &R, &R, nullptr, nullptr, Flags);
  };
  if (DX != 0 && DY != 0) {
    // A move on both axes shifts five bands. The fixed rows over the scrolled columns move
    // sideways only, and the fixed columns beside the scrolled rows move up or down only. The
    // scrolled cells move both ways, and the bands past the scrolled area's ends move along their
    // own axis. The corners stay.
    Scroll(Rect(H.FixedEnd, V.NearIndent, H.ScrollAreaEnd, V.FixedEnd), DX, 0);
    Scroll(Rect(H.NearIndent, V.FixedEnd, H.FixedEnd, V.ScrollAreaEnd), 0, DY);
    Scroll(Rect(H.FixedEnd, V.FixedEnd, H.ScrollAreaEnd, V.ScrollAreaEnd), DX, DY);
    Scroll(Rect(H.FixedEnd, V.ScrollAreaEnd, H.ScrollAreaEnd, V.ClientLimit), DX, 0);
    Scroll(Rect(H.ScrollAreaEnd, V.FixedEnd, H.ClientLimit, V.ScrollAreaEnd), 0, DY);
  } else if (DY != 0) {
    // A vertical move takes the full width of the scrolled rows, fixed columns included, since
    // those move with their rows.
    Scroll(Rect(H.NearIndent, V.FixedEnd, H.ClientLimit, V.ScrollAreaEnd), 0, DY);
  } else {
    Scroll(Rect(H.FixedEnd, V.NearIndent, H.ScrollAreaEnd, V.ClientLimit), DX, 0);
  }
  // With goRowSelect the current selection is repainted after the move.
  if (FOptions.Contains(goRowSelect)) InvalidateCellRect(CurrentSelection());
}

void TCustomGridZk::ScrollPixelsBy(int DX, int DY) {
  const TGridMetrics M = CalcMetrics();
  const TGridCoord OldTopLeft = FTopLeft;
  const TSize OldOffset = FDataOffset;
  auto Step = [](const TGridAxisMetrics& A, int Delta, int& First, int& Offset) {
    if (Delta == 0) return;
    int B = Delta + Offset;
    if (B >= 0) {
      while (First < A.CellCount - 1 && B > A.ExtentOf(First) + A.AxisLineWidth) {
        B -= A.ExtentOf(First) + A.AxisLineWidth;
        ++First;
      }
    } else {
      // Going back, earlier cells are entered until B is no longer negative, but never before the
      // fixed count, and whatever is still below 0 is dropped. Example: offset 10 and delta -20
      // give B -10, then 21 into cell 4.
      while (B < 0 && First > A.FixedCount) {
        --First;
        B += A.ExtentOf(First) + A.AxisLineWidth;
      }
      B = std::max(B, 0);
    }
    Offset = B;
  };
  Step(M.Horz, DX, FTopLeft.X, FDataOffset.cx);
  Step(M.Vert, DY, FTopLeft.Y, FDataOffset.cy);
  FirstScrolledCellsMoved(OldTopLeft, OldOffset);
}

void TCustomGridZk::ScrollPixelsClamped(int DX, int DY) {
  // Axes not in pixel mode take no pixel delta.
  if (!HorzSmoothScroll()) DX = 0;
  if (!VertSmoothScroll()) DY = 0;
  auto Clamp = [](int Delta, int Pos, int Data, int Page) {
    // The delta is cut so the smooth position stays within 0 to the data size minus the page.
    // Example: data 1000, page 300, position 650: a delta of 100 is cut to 50, and a delta of -700
    // becomes -650.
    if (Delta > 0) return std::min(Delta, std::max(0, Data - Page - Pos));
    return std::max(Delta, -Pos);
  };
  DX = Clamp(DX, FSmoothPos.X, FGridDataSize.cx, FDataPageSize.cx);
  DY = Clamp(DY, FSmoothPos.Y, FGridDataSize.cy, FDataPageSize.cy);
  if (DX != 0 || DY != 0) ScrollPixelsBy(DX, DY);
}

bool TCustomGridZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // Inherited handling goes first. Otherwise the wheel scrolls by pixels in pixel mode or moves
  // the current row by one, and the event counts as handled either way.
  if (TCustomControl::DoMouseWheelDown(Shift, MousePos)) return true;
  if (VertSmoothScroll()) ScrollPixelsClamped(0, VertScrollStep());
  else if (FCurrent.Y < FRowCount - 1) SetRow(FCurrent.Y + 1);
  return true;
}

bool TCustomGridZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (TCustomControl::DoMouseWheelUp(Shift, MousePos)) return true;
  if (VertSmoothScroll()) ScrollPixelsClamped(0, -VertScrollStep());
  else if (FCurrent.Y > FFixedRows) SetRow(FCurrent.Y - 1);
  return true;
}

// --- scroll bars ----------------------------------------------------------------------------------

void TCustomGridZk::SetScrollInfoIfChanged(int Bar, int Min, int Max, int Page, int Pos) {
  SCROLLINFO Old;
  Old.fMask = SIF_ALL;
  // The bar's present values are read first so an unchanged bar is not set again and redrawn.
  GetScrollInfo(this, Bar, Old);
  if (Old.nMin == Min && Old.nMax == Max && int(Old.nPage) == Page && Old.nPos == Pos) return;
  SCROLLINFO New;
  // SIF_DISABLENOSCROLL disables, rather than hides, a bar whose range cannot scroll.
  New.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  New.nMin = Min;
  New.nMax = Max;
  // nPage is unsigned, so a negative page is passed as 0.
  New.nPage = unsigned(std::max(0, Page));
  New.nPos = Pos;
  SetScrollInfo(this, Bar, New, true);
}

namespace {

bool HasBar(TScrollStyle Style, int Bar) {
  return Style == ssBoth || (Bar == SB_HORZ ? Style == ssHorizontal : Style == ssVertical);
}

// The cell-mode thumb position of a first scrolled cell; 0 when nothing can scroll.
int CellModePos(int First, int Fixed, int MaxFirst) {
  // Cell mode maps first cells Fixed..MaxFirst onto 0..127 with MulDiv's rounding. Example: Fixed
  // 1, MaxFirst 51, First 26: 25 * 127 / 50 = 63.5, giving 64.
  if (MaxFirst <= Fixed) return 0;
  return MulDiv(First - Fixed, 127, MaxFirst - Fixed);
}

}  // namespace

void TCustomGridZk::UpdateScrollBarPositions() {
  if (!HandleAllocated() || FScrollBars == ssNone) return;
  const TGridMetrics M = CalcMetrics();
  if (HasBar(FScrollBars, SB_HORZ)) {
    const bool Mirrored = UseRightToLeftAlignment();
    if (HorzSmoothScroll()) {
      // A mirrored pixel bar runs from the right: with data 1000, page 300 and smooth position 0,
      // the thumb sits at 700, the right end.
      const int Pos = Mirrored ? FGridDataSize.cx - FSmoothPos.X - FDataPageSize.cx : FSmoothPos.X;
      SetScrollInfoIfChanged(SB_HORZ, 0, FGridDataSize.cx - 1, FDataPageSize.cx, Pos);
    } else {
      // A grid of one column scrolls that column by pixels. Its bar shows FColOffset, which is not
      // mirrored.
      int Pos = FColCount == 1
                    ? FColOffset
                    : CellModePos(FTopLeft.X, FFixedCols, MaxFirstScrolledCell(M.Horz, FColCount - 1));
      if (Mirrored && FColCount != 1) Pos = 127 - Pos;
      if (GetScrollPos(this, SB_HORZ) != Pos) SetScrollPos(this, SB_HORZ, Pos, true);
    }
  }
  if (HasBar(FScrollBars, SB_VERT)) {
    if (VertSmoothScroll()) {
      SetScrollInfoIfChanged(SB_VERT, 0, FGridDataSize.cy - 1, FDataPageSize.cy, FSmoothPos.Y);
    } else {
      const int Pos = CellModePos(FTopLeft.Y, FFixedRows, MaxFirstScrolledCell(M.Vert, FRowCount - 1));
      if (GetScrollPos(this, SB_VERT) != Pos) SetScrollPos(this, SB_VERT, Pos, true);
    }
  }
}

// One bar's range for the present client size.
void TCustomGridZk::UpdateAxisScrollBar(int Bar, const TGridAxisMetrics& A, int ClientExtent) {
  // Rows and columns share this body through references to the axis's own fields.
  const bool Rows = Bar == SB_VERT;
  const bool Smooth = Rows ? VertSmoothScroll() : HorzSmoothScroll();
  int& First = Rows ? FTopLeft.Y : FTopLeft.X;
  int& Smoothed = Rows ? FSmoothPos.Y : FSmoothPos.X;
  int& Page = Rows ? FDataPageSize.cy : FDataPageSize.cx;
  const int Data = Rows ? FGridDataSize.cy : FGridDataSize.cx;
  if (Smooth) {
    const int Total = SpanOf(A, A.FixedCount, A.CellCount, A.AxisLineWidth);
    // Overhang is how far the scrolled cells run past the area's end. When the client has grown so
    // that the position lies past it, the view scrolls back until the last cell ends at the area's
    // end, never below 0. Example: FixedEnd 20, total 1000, area end 320 give an overhang of 700,
    // so a position of 800 scrolls by -100.
    const int Overhang = A.FixedEnd + Total - A.ScrollAreaEnd;
    if (Overhang < Smoothed) {
      Rows ? ScrollPixelsBy(0, std::max(Overhang, 0) - Smoothed)
           : ScrollPixelsBy(std::max(Overhang, 0) - Smoothed, 0);
    }
    Page = PageOf(A);
    SetScrollInfoIfChanged(Bar, 0, Data - 1, Page, Smoothed);
    return;
  }
  Page = PageOf(A);
  if (!Rows && FColCount == 1) {
    // A single column's bar range is in pixels: the part of column 0 wider than the client.
    SetScrollRange(this, SB_HORZ, 0, std::max(0, ColWidth(0) - ClientExtent), true);
    return;
  }
  const int MaxFirst = MaxFirstScrolledCell(A, A.CellCount - 1);
  // Cell mode uses a fixed 0..127 range with no page. When nothing can scroll, the range is 0..0,
  // which the bar shows disabled.
  if (MaxFirst > A.FixedCount)
    SetScrollInfoIfChanged(Bar, 0, 127, 0, CellModePos(First, A.FixedCount, MaxFirst));
  else
    SetScrollInfoIfChanged(Bar, 0, 0, 0, 0);
  // After the client grows, a first cell past the new maximum is pulled back and its offset
  // cleared. The caller compares its saved values and carries out the move.
  if (First > MaxFirst) {
    Update();
    First = MaxFirst;
    (Rows ? FDataOffset.cy : FDataOffset.cx) = 0;
  }
}

void TCustomGridZk::UpdateScrollBarRanges() {
  // Does nothing while bars are off, without a shown window, or while painting is locked.
  if (FScrollBars == ssNone || !HandleAllocated() || !Showing() || PaintLocked()) return;
  const TGridCoord SavedTopLeft = FTopLeft;
  const TSize SavedOffset = FDataOffset;
  const TScrollStyle Kept = FScrollBars;
  // While the ranges change a bar may appear or go, and the size message that follows must
  // not come back here.
  FScrollBars = ssNone;
  try {
    const int Width = ClientWidth();
    if (HasBar(Kept, SB_HORZ)) UpdateAxisScrollBar(SB_HORZ, CalcMetrics().Horz, Width);
    if (HasBar(Kept, SB_VERT)) UpdateAxisScrollBar(SB_VERT, CalcMetrics().Vert, ClientHeight());
    // If adding or removing the vertical bar changed the client width, the horizontal bar is done
    // again for the new width.
    if (HasBar(Kept, SB_HORZ) && ClientWidth() != Width)
      UpdateAxisScrollBar(SB_HORZ, CalcMetrics().Horz, ClientWidth());
  } catch (...) {
    // The style is put back whether or not an update throws.
    FScrollBars = Kept;
    throw;
  }
  FScrollBars = Kept;
  UpdateScrollBarPositions();
  // In horizontal pixel mode, a horizontal move was already scrolled by ScrollPixelsBy inside
  // UpdateAxisScrollBar, so only a row change is left to carry out here.
  const bool Moved = HorzSmoothScroll() ? FTopLeft.Y != SavedTopLeft.Y : !(FTopLeft == SavedTopLeft);
  if (Moved) FirstScrolledCellsMoved(SavedTopLeft, SavedOffset);
}

void TCustomGridZk::ScrollBarMessage(int Bar, unsigned Code, int Pos) {
  // Using a bar focuses the grid when it is a visible, focusable tab stop.
  if (Visible() && CanFocus() && TabStop() && !Focused()) SetFocus();
  // A single-column grid's horizontal bar runs in pixels, so its messages take the pixel rule.
  const bool Pixels = Bar == SB_HORZ ? (HorzSmoothScroll() || FColCount == 1) : VertSmoothScroll();
  if (Pixels) ScrollBarPixelRule(Bar, Code, Pos);
  else ScrollBarCellRule(Bar, Code, Pos);
}

void TCustomGridZk::ScrollBarPixelRule(int Bar, unsigned Code, int Pos) {
  const bool Horz = Bar == SB_HORZ;
  const int Smooth = Horz ? FSmoothPos.X : FSmoothPos.Y;
  const int Page = Horz ? FDataPageSize.cx : FDataPageSize.cy;
  const int Data = Horz ? FGridDataSize.cx : FGridDataSize.cy;
  const int Step = Horz ? HorzScrollStep() : VertScrollStep();
  int Delta = 0;
  // Each code becomes a pixel delta from the present position. Thumb tracking moves only with
  // goThumbTracking, and bottom means the last page; ScrollPixelsClamped keeps the result in
  // range.
  switch (Code) {
    case SB_LINEUP: Delta = -Step; break;
    case SB_LINEDOWN: Delta = Step; break;
    case SB_PAGEUP: Delta = -Page; break;
    case SB_PAGEDOWN: Delta = Page; break;
    case SB_THUMBTRACK:
      if (FOptions.Contains(goThumbTracking)) Delta = Pos - Smooth;
      break;
    case SB_THUMBPOSITION: Delta = Pos - Smooth; break;
    case SB_TOP: Delta = -Smooth; break;
    case SB_BOTTOM: Delta = Data - Page - Smooth; break;
    default: break;
  }
  if (Delta != 0) ScrollPixelsClamped(Horz ? Delta : 0, Horz ? 0 : Delta);
}

void TCustomGridZk::ScrollBarCellRule(int Bar, unsigned Code, int Pos) {
  const TGridMetrics M = CalcMetrics();
  const TGridAxisMetrics& A = Bar == SB_HORZ ? M.Horz : M.Vert;
  const int Fixed = A.FixedCount;
  const int MaxCell = MaxFirstScrolledCell(A, A.CellCount - 1);
  // Next gives the first cell one code leads to from Cur. A page up goes back by the cells that
  // fit before Cur ends flush, and a page down goes forward to the last whole cell, each by at
  // least one. The thumb's 0..127 maps back onto Fixed..MaxCell. Example: thumb 64, Fixed 1,
  // MaxCell 51: 1 + 64 * 50 / 127 rounded gives 26.
  auto Next = [&](int Cur) {
    switch (Code) {
      case SB_LINEUP: return Cur - 1;
      case SB_LINEDOWN: return Cur + 1;
      case SB_PAGEUP: return Cur - std::max(1, Cur - MaxFirstScrolledCell(A, Cur));
      case SB_PAGEDOWN: return Cur + std::max(1, A.LastWholeCell - Cur);
      case SB_THUMBTRACK:
        if (!FOptions.Contains(goThumbTracking)) return Cur;
        [[fallthrough]];
      case SB_THUMBPOSITION: return Fixed + MulDiv(Pos, MaxCell - Fixed, 127);
      case SB_TOP: return Fixed;
      case SB_BOTTOM: return MaxCell;
      default: return Cur;
    }
  };
  const int Old = A.FirstScrolledCell;
  int New = Next(Old);
  // Hidden cells are stepped over.
  for (int Prev = Old; New > Fixed && New < MaxCell && A.ExtentOf(New) <= 0 && New != Prev;) {
    Prev = New;
    New = Next(New);
  }
  // The upper bound is at least Fixed, so a grid that cannot scroll clamps to Fixed.
  New = std::clamp(New, Fixed, std::max(Fixed, MaxCell));
  if (New == Old) return;
  if (Bar == SB_HORZ) SetFirstScrolledCells(New, FTopLeft.Y);
  else SetFirstScrolledCells(FTopLeft.X, New);
}

// Both bars take the thumb's 32-bit track position from the bar: the message carries 16 bits,
// which would wrap for pixel positions above 65,535. A message whose position is not the bar's
// (sent by a program rather than the bar) keeps its own.
namespace {

// The thumb position of a scroll message: the bar's own 32-bit track position when the
// message's 16 bits are its low word.
int ThumbPos(HWND Wnd, int Bar, const TWMScroll& M) {
  int Pos = M.Pos();
  if (M.ScrollCode() != SB_THUMBTRACK && M.ScrollCode() != SB_THUMBPOSITION) return Pos;
  SCROLLINFO Info;
  Info.fMask = SIF_TRACKPOS;
  // Example: a track position of 70000 arrives as 4464 (70000 - 65536); the low words match, so
  // 70000 is used.
  if (GetScrollInfo(Wnd, Bar, Info) && LOWORD(unsigned(Info.nTrackPos)) == LOWORD(unsigned(Pos)))
    Pos = Info.nTrackPos;
  return Pos;
}

}  // namespace

void TCustomGridZk::WMHScroll(TMessage& Message) {
  TWMScroll M{Message};
  unsigned Code = M.ScrollCode();
  int Pos = ThumbPos(this, SB_HORZ, M);
  // A right-to-left grid's bar runs the other way: its left end shows the last columns.
  if (UseRightToLeftAlignment()) {
    // Line, page and end codes swap direction, and thumb positions are flipped the same way
    // UpdateScrollBarPositions flipped them. In pixel mode, data 1000, page 300 and bar position
    // 700 give 0.
    switch (Code) {
      case SB_LINEUP: Code = SB_LINEDOWN; break;
      case SB_LINEDOWN: Code = SB_LINEUP; break;
      case SB_PAGEUP: Code = SB_PAGEDOWN; break;
      case SB_PAGEDOWN: Code = SB_PAGEUP; break;
      case SB_TOP: Code = SB_BOTTOM; break;
      case SB_BOTTOM: Code = SB_TOP; break;
      default: break;
    }
    const bool Pixels = HorzSmoothScroll() || FColCount == 1;
    if (Code == SB_THUMBPOSITION || Code == SB_THUMBTRACK)
      Pos = Pixels ? FGridDataSize.cx - FDataPageSize.cx - Pos : 127 - Pos;
  }
  ScrollBarMessage(SB_HORZ, Code, Pos);
}

void TCustomGridZk::WMVScroll(TMessage& Message) {
  TWMScroll M{Message};
  ScrollBarMessage(SB_VERT, M.ScrollCode(), ThumbPos(this, SB_VERT, M));
}

void TCustomGridZk::WMSize(TMessage& Message) {
  // Inherited handling runs first, so the client size is already the new one when the data sizes
  // and ranges are recomputed.
  TCustomControl::Dispatch(Message);
  RecalcHorzDataSize();
  RecalcVertDataSize();
  UpdateScrollBarRanges();
  // A mirrored grid lays its columns out from the right edge, so a width change moves every column
  // and it is painted whole; a grid with contra columns or rows is painted whole as well.
  if (UseRightToLeftAlignment() || FContraColCount > 0 || FContraRowCount > 0) InvalidateWholeGrid();
}

// --- sizing ---------------------------------------------------------------------------------------

namespace {

struct TSizingHit {
  int Index = -1;
  int Pos = 0;
};

// The line of an axis the sizing zone around P holds, or Index -1.
TSizingHit AxisSizingHit(const TGridAxisMetrics& A, int P) {
  // The zone is the line width, but at least 7 pixels; for lines of 6 or less it starts (7 -
  // width) / 2 pixels before the line. Example: a line of 1 gives tolerance 3, so a line end E is
  // hit for E - 3 <= P <= E + 4.
  int Zone = A.AxisLineWidth, Tolerance = 0;
  if (Zone <= 6) {
    Tolerance = (7 - Zone) / 2;
    Zone = 7;
  }
  auto Hit = [&](int E) { return E - Tolerance <= P && P <= E + Zone - Tolerance; };
  const int Line = A.AxisLineWidth;
  int Pos = A.FrozenStart;
  // First come the frozen fixed cells, the last FrozenCount of the fixed ones, laid out from
  // FrozenStart; each cell's sizing line is at its end.
  for (int I = A.FixedCount - std::clamp(A.FrozenCount, 0, A.FixedCount); I < A.FixedCount; ++I) {
    const int E = Pos + A.ExtentOf(I);
    if (Hit(E)) return {I, E};
    Pos = E + Line;
  }
  Pos = A.ScrolledStart;
  // Then come the scrolled cells in view, up to the visible end.
  for (int I = A.FirstScrolledCell; I < A.CellCount; ++I) {
    const int E = Pos + A.ExtentOf(I);
    if (E > A.VisibleEnd) break;
    if (Hit(E)) return {I, E};
    Pos = E + Line;
  }
  // When the scrolled area ends at the visible end, its edge sizes the cell it cuts. That is the
  // one after the last whole cell, or the last whole cell itself when no scrolled cell is whole,
  // capped at the last scrolled index.
  if (A.ScrollAreaEnd == A.VisibleEnd && A.ScrollAreaEnd - Tolerance <= P && P <= A.ScrollAreaEnd) {
    const int Index = A.LastWholeEnd != A.FixedEnd ? A.LastWholeCell + 1 : A.LastWholeCell;
    return {std::min(Index, A.CellCount - 1), A.ScrollAreaEnd};
  }
  // Contra cells are sized by their leading line. The zone from ContraStart gives the first contra
  // index, and each later line, the one after contra cell I, gives cell I + 1.
  if (A.ContraCount > 0 && A.ContraStart <= P && P <= A.ScrollAreaEnd + Tolerance)
    return {A.CellCount, A.ContraStart};
  Pos = A.ContraStart + Line;
  for (int I = A.CellCount; I + 1 < A.AllCellCount; ++I) {
    const int E = Pos + A.ExtentOf(I);
    if (E > A.DataEnd) break;
    if (Hit(E)) return {I + 1, E};
    Pos = E + Line;
  }
  // No hit gives Index -1.
  return {};
}

}  // namespace

void TCustomGridZk::FindSizingLine(int X, int Y, TGridState& State, int& Index, int& SizingPos,
                                   int& SizingOfs, TGridMetrics& Metrics) {
  // The outputs are reset first, and Metrics is filled even when sizing is off.
  State = gsNormal;
  Index = -1;
  Metrics = CalcMetrics();
  if (!FOptions.Contains(goRowSizing) && !FOptions.Contains(goColSizing)) return;
  const TGridAxisMetrics& H = Metrics.Horz;
  const TGridAxisMetrics& V = Metrics.Vert;
  TSizingHit Hit;
  TGridState Found = gsNormal;
  int P = 0;
  // Hit testing works in layout x, so a mirrored grid measures from the right.
  X = GridLayoutX(*this, X);
  // Column lines are searched only for Y between the vertical NearIndent and FrozenStart. When X
  // is past the horizontal FrozenStart with column sizing on, rows are not tried at all.
  if (X > H.FrozenStart && FOptions.Contains(goColSizing)) {
    if (V.NearIndent <= Y && Y < V.FrozenStart) {
      Hit = AxisSizingHit(H, X);
      Found = gsColSizing;
      P = X;
    }
  } else if (Y > V.FrozenStart && FOptions.Contains(goRowSizing) && X < H.FrozenStart) {
    // Row lines are searched only left of the horizontal FrozenStart.
    Hit = AxisSizingHit(V, Y);
    Found = gsRowSizing;
    P = Y;
  }
  if (Hit.Index < 0) return;
  State = Found;
  Index = Hit.Index;
  SizingPos = Hit.Pos;
  // SizingOfs keeps the distance from the mouse to the line, so a drag does not make the line jump
  // to the pointer.
  SizingOfs = Hit.Pos - P;
}

bool TCustomGridZk::SizingHitTest(int X, int Y) {
  // In any state other than normal, the test answers true without searching.
  if (FGridState != gsNormal) return true;
  TGridState State;
  int Index, Pos, Ofs;
  TGridMetrics M;
  FindSizingLine(X, Y, State, Index, Pos, Ofs, M);
  return State != gsNormal;
}

void TCustomGridZk::SizingLineBounds(const TGridMetrics& Metrics, int& Start, int& Finish) {
  // The line runs across the other axis, from its near indent to its data end.
  const TGridAxisMetrics& Across = FGridState == gsRowSizing ? Metrics.Horz : Metrics.Vert;
  Start = Across.NearIndent;
  Finish = Across.DataEnd;
}

int TCustomGridZk::NewSizedExtent(const TGridAxisMetrics& A) const {
  const int Line = A.AxisLineWidth;
  if (FSizingIndex < A.FixedCount) {
    const int FirstFrozen = A.FixedCount - std::clamp(A.FrozenCount, 0, A.FixedCount);
    return FSizingPos - (A.FrozenStart + SpanOf(A, FirstFrozen, FSizingIndex, Line));
  }
  if (FSizingIndex < A.CellCount)
    return FSizingPos - (A.ScrolledStart + SpanOf(A, A.FirstScrolledCell, FSizingIndex, Line));
  // A contra cell keeps its end and is sized from its start; the end is found from ContraStart and
  // the contra cells up to and including this one.
  const int End = A.ContraStart - Line + SpanOf(A, A.CellCount, FSizingIndex + 1, Line);
  return End - FSizingPos;
}

TRect TCustomGridZk::SizingLineRect() const {
  const TGridMetrics M = CalcMetrics();
  int Start = 0, Finish = 0;
  // SizingLineBounds is not const, hence the cast; the shown body only reads.
  const_cast<TCustomGridZk*>(this)->SizingLineBounds(M, Start, Finish);
  // The line is one pixel thick at FSizingPos.
  if (FGridState == gsRowSizing) return Rect(Start, FSizingPos, Finish, FSizingPos + 1);
  return Rect(FSizingPos, Start, FSizingPos + 1, Finish);
}

// The sizing line is part of the picture while it is shown: each change repaints its strip.
void TCustomGridZk::ShowSizingLine(bool Show) {
  // Showing or hiding again does nothing; the flag changes even without a window.
  if (FSizingLineShown == Show) return;
  FSizingLineShown = Show;
  if (!HandleAllocated()) return;
  // Both lines run in layout x: a row's line spans the columns, so it too is mirrored.
  TRect R = SizingLineRect();
  if (UseRightToLeftAlignment()) {
    const int Width = GridClientSize().cx;
    // Example: with a width of 500, a line at 100..101 becomes 399..401.
    R = {Width - R.Right, R.Top, Width - R.Left + 1, R.Bottom};
  }
  ::InvalidateRect(this, &R, false);
}

void TCustomGridZk::WMSetCursor(TMessage& Message) {
  TWMSetCursor M{Message};
  // WM_SETCURSOR carries no mouse position, so the point last kept by WMNCHitTest is tested.
  // Outside the normal state, the grid's present state decides instead.
  TGridState State = FGridState;
  if (M.HitTest() == HTCLIENT && State == gsNormal) {
    int Index, Pos, Ofs;
    TGridMetrics Metrics;
    FindSizingLine(FHitTest.X, FHitTest.Y, State, Index, Pos, Ofs, Metrics);
  }
  // Outside the client area, or away from any sizing line, the inherited handling alone sets the
  // cursor.
  if (M.HitTest() != HTCLIENT || (State != gsRowSizing && State != gsColSizing)) {
    TCustomControl::Dispatch(Message);
    return;
  }
  // The split cursor for this answer only; the control's own cursor stays.
  const TCursor Kept = Cursor();
  SetCursor(State == gsRowSizing ? crVSplit : crHSplit);
  TCustomControl::Dispatch(Message);
  SetCursor(Kept);
}

void TCustomGridZk::WMNCHitTest(TMessage& Message) {
  TCustomControl::Dispatch(Message);
  // The inherited handling sets the hit-test result first; the point is then kept in client
  // coordinates for the next WM_SETCURSOR.
  FHitTest = ScreenToClient({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
}
