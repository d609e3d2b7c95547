// GridsZkScrollTest.cpp - the base grid's scroll bars in both modes, window scrolling against
// repainting, and sizing columns and rows with the mouse.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/GridTestGrid.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/ScrollCopy.h"
#include "platform/rtl/Math.h"

namespace {

// The fixture runs each test on the grid inside F, a form-hosted test grid created at 320 by 120.
// The scroll bars are read back through Bar, which takes SB_VERT or SB_HORZ.
class GridScroll : public ::testing::Test {
protected:
  // Presses of earlier tests at the same screen points must not make double clicks.
  void SetUp() override {
    UseTestClock(true);
    AdvanceTestClock(1000);
  }
  // Puts the real clock back, so code outside this fixture does not keep running on the frozen
  // test clock.
  void TearDown() override { UseTestClock(false); }
  TGridOnForm F{320, 120};
  // This initialiser reads F.Grid, so F must stay declared above Grid; members are built in
  // declaration order.
  TTestGrid* Grid = F.Grid;
  SCROLLINFO Bar(int Which) { return GetScrollBarState(Grid, Which).Info; }
};

TEST_F(GridScroll, CellModeBarEachCode) {
  Grid->SetRowCount(40);
  // MaxTop is the highest top row that still keeps row 39 in view. The test needs more than two
  // such positions, or the line and page cases below would collapse into each other.
  const int MaxTop = Grid->MaxFirstScrolledCell(Grid->CalcMetrics().Vert, 39);
  ASSERT_GT(MaxTop, 2);
  EXPECT_EQ(Bar(SB_VERT).nMin, 0);
  EXPECT_EQ(Bar(SB_VERT).nMax, 127);
  // The cases run in order on one grid, and each starts from the top row the previous case left.
  // For example, SB_LINEUP after the page step lands one row back, at 1 + max(1, visible - 1). The
  // two SB_THUMBTRACK cases show that a drag moves the rows only while goThumbTracking is set.
  struct TCase {
    unsigned Code;
    int Pos;
    bool Tracking;
    int TopRow;
  } Cases[] = {
      {SB_LINEDOWN, 0, false, 2},
      {SB_PAGEDOWN, 0, false, 2 + std::max(1, Grid->VisibleRowCount() - 1)},
      {SB_LINEUP, 0, false, 1 + std::max(1, Grid->VisibleRowCount() - 1)},
      {SB_BOTTOM, 0, false, MaxTop},
      {SB_TOP, 0, false, 1},
      {SB_THUMBTRACK, 127, false, 1},
      {SB_THUMBTRACK, 127, true, MaxTop},
      {SB_THUMBPOSITION, 0, false, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(testing::Message() << "code " << C.Code << " tracking " << C.Tracking);
    TGridOptions O = Grid->Options();
    if (C.Tracking) O << goThumbTracking;
    else O >> goThumbTracking;
    Grid->SetOptions(O);
    Grid->Perform(WM_VSCROLL, MAKEWPARAM(C.Code, C.Pos), 0);
    EXPECT_EQ(Grid->TopRow(), C.TopRow);
    // In cell mode the bar always spans 0..127. The top row is scaled into that span, so TopRow 1
    // gives 0 and TopRow MaxTop gives 127.
    EXPECT_EQ(Bar(SB_VERT).nPos, MulDiv(C.TopRow - 1, 127, MaxTop - 1));
  }
}

TEST_F(GridScroll, NothingToScrollGivesAnEmptyRangeAndPositionZero) {
  Grid->SetColCount(3);
  // Three columns fit in 320 pixels, so the range is empty. The position must still come out as 0,
  // and a line step must leave the first scrolled column where it is.
  Grid->UpdateScrollBarRanges();
  EXPECT_EQ(Bar(SB_HORZ).nMax, 0);
  EXPECT_EQ(GetScrollPos(Grid, SB_HORZ), 0) << "no division by an empty range";
  Grid->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(Grid->LeftCol(), 1);
}

TEST_F(GridScroll, PixelModeBarWithRowSelect) {
  Grid->SetColCount(10);
  Grid->SetOptions(Grid->Options() + TGridOptions{goRowSelect});
  const int Data = Grid->GridDataSize().cx, Page = Grid->DataPageSize().cx;
  // Nine scrolled columns, each 64 pixels wide plus a one-pixel line, give 585 pixels of data.
  EXPECT_EQ(Data, 9 * 65);
  // With nMax = Data - 1 and nPage = Page, the thumb can reach Data - Page at most. That value is
  // Last, where the data ends flush with the edge.
  EXPECT_EQ(Bar(SB_HORZ).nMax, Data - 1);
  EXPECT_EQ(int(Bar(SB_HORZ).nPage), Page);
  // The line step is a twentieth of the page, but never less than one pixel.
  const int Step = std::max(1, Page / 20), Last = Data - Page;
  struct TCase {
    unsigned Code;
    int Pos;
    int Expected;
  } Cases[] = {
      {SB_LINEDOWN, 0, Step},
      {SB_PAGEDOWN, 0, Step + Page},
      {SB_LINEUP, 0, Page},
      {SB_PAGEUP, 0, 0},
      {SB_PAGEUP, 0, 0},                 // not before the first position
      {SB_THUMBTRACK, 100, 0},           // without thumb tracking
      {SB_THUMBPOSITION, 100, 100},
      {SB_BOTTOM, 0, Last},
      {SB_LINEDOWN, 0, Last},            // no empty space after the data
      {SB_TOP, 0, 0},
  };
  for (const auto& C : Cases) {
    Grid->Perform(WM_HSCROLL, MAKEWPARAM(C.Code, C.Pos), 0);
    EXPECT_EQ(Grid->SmoothPos().X, C.Expected) << "code " << C.Code;
    EXPECT_EQ(Bar(SB_HORZ).nPos, C.Expected) << "code " << C.Code;
  }
  EXPECT_EQ(Grid->LeftCol(), 1);
  // Keys scroll by the line step and leave the current cell alone.
  const TGridCoord Current = Grid->Current();
  // With goRowSelect, the arrow keys scroll by Step pixels instead of moving between cells.
  SimulateKeyPress(VK_RIGHT);
  EXPECT_EQ(Grid->SmoothPos().X, Step);
  EXPECT_EQ(Grid->Current(), Current);
  SimulateKeyPress(VK_LEFT);
  EXPECT_EQ(Grid->SmoothPos().X, 0);
}

TEST_F(GridScroll, ThumbPositionsBeyondSixteenBitsDoNotWrap) {
  Grid->SetColCount(2000);
  Grid->SetOptions(Grid->Options() + TGridOptions{goRowSelect});
  ASSERT_GT(Grid->GridDataSize().cx, 100000);
  // 100000 and 70000 are larger than the 16 bits that MAKEWPARAM can carry. The positions
  // therefore go through ScrollBarTrack and ScrollBarEndTrack, not through a WM_HSCROLL word.
  ScrollBarTrack(Grid, SB_HORZ, 100000);
  EXPECT_EQ(Grid->SmoothPos().X, 0) << "no thumb tracking";
  ScrollBarEndTrack(Grid, SB_HORZ);
  EXPECT_EQ(Grid->SmoothPos().X, 100000);
  // Each column takes 65 pixels, so pixel 100000 lies in column 1 + 1538 = 1539.
  EXPECT_EQ(Grid->LeftCol(), 1 + 100000 / 65);
  Grid->SetOptions(Grid->Options() + TGridOptions{goThumbTracking});
  ScrollBarTrack(Grid, SB_HORZ, 70000);
  EXPECT_EQ(Grid->SmoothPos().X, 70000);
}

TEST_F(GridScroll, GrowingTheControlScrollsBackSoTheDataEndsAtTheEdge) {
  Grid->SetColCount(10);
  Grid->SetOptions(Grid->Options() + TGridOptions{goRowSelect});
  Grid->Perform(WM_HSCROLL, SB_BOTTOM, 0);
  // At the widened size, keeping the old position would show empty space after the last column.
  // The grid therefore pulls the position back to the new Data - Page.
  Grid->SetBounds(Grid->Left(), Grid->Top(), 500, 120);
  EXPECT_EQ(Grid->SmoothPos().X, Grid->GridDataSize().cx - Grid->DataPageSize().cx);
  EXPECT_EQ(Grid->CalcMetrics().Horz.VisibleEnd, Grid->CalcMetrics().Horz.ScrollAreaEnd);
}

// A short step moves the rows' pixels on the screen and repaints the band it uncovered, or all
// the rows when moving pixels is switched off; the title row stays either way.
TEST_F(GridScroll, MoreThanAPageRepaintsAllAShortStepOnlyTheRows) {
  Grid->SetScrollBars(ssNone);   // the bars' own repaints aside
  Grid->SetRowCount(100);
  // One row step is a row plus its grid line. It is also where the title row ends, so the repaint
  // band starts there.
  const int RowStep = Grid->DefaultRowHeight() + Grid->GridLineWidth();
  const int RowsEnd = Grid->CalcMetrics().Vert.ScrollAreaEnd;
  for (const bool Copies : {true, false}) {
    SCOPED_TRACE(Copies ? "pixels moved" : "pixels not moved");
    SetScrollWindowCopies(Copies);
    Grid->SetTopRow(1);
    ValidateRect(Grid, nullptr);
    Grid->SetTopRow(2);
    // When pixels are copied, only the newly uncovered bottom step (RowsEnd - RowStep .. RowsEnd)
    // is dirty. When they are not, every row below the title is dirty.
    EXPECT_EQ(Grid->FInvalid.Top, Copies ? RowsEnd - RowStep : RowStep) << "the title row stays";
    EXPECT_EQ(Grid->FInvalid.Bottom, RowsEnd);
    ValidateRect(Grid, nullptr);
    // Jumping from row 2 to row 90 moves more than a page, so the whole client area is invalidated
    // in both modes.
    Grid->SetTopRow(90);
    EXPECT_EQ(Grid->FInvalid, Grid->ClientRect());
  }
  // Restores pixel copying so that later tests start with the default.
  SetScrollWindowCopies(true);
}

TEST_F(GridScroll, AllColumnsHiddenScrollNowhereAndStepsEnd) {
  Grid->SetColCount(9);
  Grid->SetOptions(Grid->Options() + TGridOptions{goTabs});
  // Only the fixed column 0 keeps a width. Every scroll code, Tab and Ctrl+End must then leave
  // LeftCol at 1 and return, not search forever.
  for (int C = 1; C < 9; ++C) Grid->SetColWidth(C, 0);
  for (unsigned Code : {SB_LINEDOWN, SB_PAGEDOWN, SB_BOTTOM, SB_THUMBPOSITION, SB_LINEUP}) {
    Grid->Perform(WM_HSCROLL, MAKEWPARAM(Code, 64), 0);
    EXPECT_EQ(Grid->LeftCol(), 1) << Code;
  }
  SimulateKeyPress(VK_TAB);
  SimulateKeyPress(VK_END, {ssCtrl});
  EXPECT_EQ(Grid->LeftCol(), 1);
  // Past the 64-pixel fixed column there is no column at all, so the hit test reports -1, -1.
  EXPECT_EQ(Grid->MouseCoord(100, 30), (TGridCoord{-1, -1}));
}

TEST_F(GridScroll, WheelMovesTheCurrentRow) {
  // A negative wheel delta (towards the user) moves the current row one down, and a positive delta
  // moves it back up.
  SimulateMouseWheel(-WHEEL_DELTA, F.At(100, 60));
  EXPECT_EQ(Grid->Row(), 2);
  SimulateMouseWheel(WHEEL_DELTA, F.At(100, 60));
  EXPECT_EQ(Grid->Row(), 1);
}

// --- sizing -------------------------------------------------------------------------------------

TEST(GridSizing, ZonesByLineWidth) {
  // This test is outside the fixture, so it sets up the controls itself and builds bare grids with
  // no form.
  InitControls();
  struct TCase {
    int LineWidth, From, To;   // relative to the line's position e
  } Cases[] = {{1, -3, 4}, {6, 0, 7}, {9, 0, 9}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.LineWidth);
    TTestGrid Grid(nullptr);
    Grid.SetBounds(0, 0, 600, 120);
    Grid.SetGridLineWidth(C.LineWidth);
    Grid.SetOptions(Grid.Options() + TGridOptions{goColSizing});
    const int E = 64 + C.LineWidth + 64;   // the end of column 1
    for (int P = E - 6; P <= E + 12; ++P) {
      TGridState State;
      int Index = -1, Pos = 0, Ofs = 0;
      TGridMetrics M;
      // Y = 5 lies in the title row, where the sizing lines of columns are sought.
      Grid.FindSizingLine(P, 5, State, Index, Pos, Ofs, M);
      const bool Inside = P >= E + C.From && P <= E + C.To;
      EXPECT_EQ(State == gsColSizing && Index == 1, Inside) << "at " << P - E;
      if (Inside) {
        EXPECT_EQ(Pos, E);
        // Ofs is the distance from the press to the line, so the drag can keep that gap; a press 2
        // pixels left of E gives Ofs = 2.
        EXPECT_EQ(Ofs, E - P);
      }
    }
  }
}

TEST_F(GridScroll, DraggingAColumnEdgeSizesItButNotBelowTwo) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing, goRowSizing});
  SimulateMouseMove(F.At(129, 10));
  EXPECT_EQ(GetCurrentCursor(), crHSplit);
  SimulateMouseMove(F.At(10, 49));
  EXPECT_EQ(GetCurrentCursor(), crVSplit);
  SimulateMouseMove(F.At(100, 60));
  EXPECT_NE(GetCurrentCursor(), crHSplit);

  // Column 1 ends at 64 + 1 + 64 = 129. A press at 130 and a release at 151 add 21 pixels, which
  // gives 85.
  SimulateMouseDown(mbLeft, F.At(130, 10));
  SimulateMouseMove(F.At(151, 10));
  SimulateMouseUp(mbLeft, F.At(151, 10));
  EXPECT_EQ(Grid->ColWidth(1), 85);
  EXPECT_EQ(Grid->FGridState, gsNormal);
  // Without this step the next press at a nearby point could count as a double click.
  AdvanceTestClock(1000);
  SimulateMouseDown(mbLeft, F.At(150, 10));
  // The edge is now at 150. Dropping it at 66 would leave column 1 only 66 - 65 = 1 pixel wide.
  SimulateMouseMove(F.At(66, 10));
  SimulateMouseUp(mbLeft, F.At(66, 10));
  EXPECT_EQ(Grid->ColWidth(1), 85) << "a width of 1 is not taken";
  AdvanceTestClock(1000);
  // Row 1 ends at 24 + 1 + 24 = 49. Dragging its edge to 60 adds 11 pixels, which makes the row 35
  // high.
  SimulateMouseDown(mbLeft, F.At(10, 49));
  EXPECT_EQ(Grid->FGridState, gsRowSizing);
  SimulateMouseMove(F.At(10, 60));
  SimulateMouseUp(mbLeft, F.At(10, 60));
  EXPECT_EQ(Grid->RowHeight(1), 35);
}

}  // namespace

namespace {

// A grid whose columns scroll by pixels without row selection, as the data grid's may.
class TPixelGrid : public TTestGrid {
public:
  using TTestGrid::TTestGrid;
  // Forces pixel scrolling of columns even though goRowSelect is off.
  bool HorzSmoothScroll() override { return true; }
};

TEST(GridPixelScroll, CellBroughtIntoViewEndsFlushWithTheScrolledArea) {
  InitControls();
  TForm* Form = new TForm(Application);
  auto* Grid = new TPixelGrid(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(0, 0, 300, 120);
  Grid->SetColCount(9);
  Form->Show();
  Grid->HandleNeeded();
  // Column 6 lies beyond the 300-pixel view, so bringing it in scrolls by pixels. The scroll stops
  // where its right edge meets the end of the scrolled area, which leaves the first column cut.
  Grid->SetCurrentCell(6, 1, true, true, true);
  const TGridMetrics M = Grid->CalcMetrics();
  EXPECT_GT(Grid->DataOffset().cx, 0) << "the first scrolled column is partly out of view";
  EXPECT_EQ(Grid->CellLinePos(M.Horz, 6) + Grid->ColWidth(6), M.Horz.ScrollAreaEnd);
  // Back to a column before the view: it becomes the first, whole.
  Grid->SetCurrentCell(2, 1, true, true, true);
  // A column to the left of the view becomes LeftCol with no pixel offset.
  EXPECT_EQ(Grid->LeftCol(), 2);
  EXPECT_EQ(Grid->DataOffset().cx, 0);
  delete Form;
}

}  // namespace
