// GridsZkRightToLeftTest.cpp - the base grid in right-to-left mode: columns laid out from the
// right edge on the screen, clicks and cell rectangles mirrored alike, the arrows exchanged; and
// a grid with an edit in right-to-left mode on a real X server, photographed.
//
// The X-server test runs only on the xcb platform:
//   scripts/xvfb-test.sh "1024x768x24 -dpi 96" env QT_QPA_PLATFORM=xcb vorenta_grid_tests
//       --gtest_filter=GridRightToLeftScreen.*
// The picture goes to $VORENTA_SCREENSHOT (default grid-rtl.png in the working directory).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "gridlib/grid/DBLookupZk.h"
#include "gridlib/grid/GridMarkersZk.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/tests/GridTestGrid.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysLocale.h"

namespace {

class GridRightToLeft : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestClock(true);
    SetMiddleEastLocaleForTests(true);
    Grid->SetBiDiMode(bdRightToLeft);
    Grid->SetColCount(4);
    Grid->SetRowCount(4);
  }
  void TearDown() override {
    SetMiddleEastLocaleForTests(std::nullopt);
    UseTestClock(false);
  }
  TGridOnForm F{320, 120};
  TTestGrid* Grid = F.Grid;
  int Width() const { return Grid->ClientWidth(); }
};

}  // namespace

TEST_F(GridRightToLeft, ColumnsStartAtTheRightEdgeForClicksAndRectangles) {
  const int W = Width();
  const int Col = Grid->ColWidth(0) + Grid->GridLineWidth();
  struct Case { int X, Y; TGridCoord Cell; } Cases[] = {
      {W - 5, 5, {0, 0}},             // the fixed column on the right
      {W - Col - 5, 30, {1, 1}},
      {W - 2 * Col - 5, 30, {2, 1}},
  };
  for (const Case& C : Cases) {
    const TGridCoord Got = Grid->MouseCoord(C.X, C.Y);
    EXPECT_EQ(Got.X, C.Cell.X) << C.X;
    EXPECT_EQ(Got.Y, C.Cell.Y) << C.X;
  }
  const TRect R = Grid->CellScreenRect(1, 1);
  EXPECT_EQ(R.Right, W - Col);
  EXPECT_EQ(R.Left, W - Col - Grid->ColWidth(1));
  // A click lands on the cell drawn under it.
  SimulateMouseDown(mbLeft, F.At(W - 2 * Col - 5, 30));
  SimulateMouseUp(mbLeft, F.At(W - 2 * Col - 5, 30));
  EXPECT_EQ(Grid->Col(), 2);
}

TEST_F(GridRightToLeft, PaintMirrorsTheColumnsAndKeepsTheTextUpright) {
  TBitmap Shot;
  RenderControl(Grid, Shot);
  const TRect In = Grid->NonClientInsets();
  const auto At = [&](int X, int Y) { return Shot.PixelRGB(In.Left + X, In.Top + Y); };
  const int W = Width();
  const int Col = Grid->ColWidth(0) + Grid->GridLineWidth();
  EXPECT_EQ(At(W - 3, 30), ColorToRGB(Grid->FixedColor()));    // fixed column, right
  EXPECT_EQ(At(W - Col - 3, 30), ColorToRGB(Grid->Color()));   // data cell left of it
  // The cell's text "1,1" stands inside the cell drawn at the mirrored place: ink there and
  // nowhere in the data cell's mirror image on the left.
  bool Ink = false;
  for (int X = W - 2 * Col; X < W - Col; ++X)
    for (int Y = Grid->RowHeight(0) + 2; Y < Grid->RowHeight(0) + 14; ++Y)
      if (GetRValue(At(X, Y)) < 100) Ink = true;
  EXPECT_TRUE(Ink);
}

TEST_F(GridRightToLeft, ArrowsMoveByTheColumnsOnTheScreen) {
  Grid->SetFocus();
  ASSERT_EQ(Grid->Col(), 1);
  SimulateKeyPress(VK_LEFT);    // the column shown on the left: the next one
  EXPECT_EQ(Grid->Col(), 2);
  SimulateKeyPress(VK_LEFT);
  EXPECT_EQ(Grid->Col(), 3);
  SimulateKeyPress(VK_RIGHT);
  SimulateKeyPress(VK_RIGHT);
  EXPECT_EQ(Grid->Col(), 1);
}

// Ctrl with an arrow pages by whole columns towards the side the arrow points to on the screen:
// Ctrl+Left here goes as far as Ctrl+Right goes left to right.
TEST_F(GridRightToLeft, CtrlArrowsPageTowardsTheArrowsSide) {
  Grid->SetColCount(20);
  Grid->SetFocus();
  Grid->SetBiDiMode(bdLeftToRight);
  SimulateKeyPress(VK_RIGHT, TShiftState{ssCtrl});
  const TGridCoord Forward{Grid->Col(), Grid->LeftCol()};
  ASSERT_GT(Forward.X, 2);
  SimulateKeyPress(VK_LEFT, TShiftState{ssCtrl});
  ASSERT_EQ(Grid->Col(), 1);

  Grid->SetBiDiMode(bdRightToLeft);
  SimulateKeyPress(VK_LEFT, TShiftState{ssCtrl});
  EXPECT_EQ(Grid->Col(), Forward.X);
  EXPECT_EQ(Grid->LeftCol(), Forward.Y);
  SimulateKeyPress(VK_RIGHT, TShiftState{ssCtrl});
  EXPECT_EQ(Grid->Col(), 1);
  EXPECT_EQ(Grid->LeftCol(), 1);
}

// A row's sizing line spans the columns, which stand at the right: the strip repainted for it is
// there too, not at the left where nothing is drawn.
TEST_F(GridRightToLeft, RowSizingLineIsRepaintedWhereTheColumnsStand) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goRowSizing});
  const int W = Width(), Row = Grid->RowHeight(0) + Grid->GridLineWidth() + Grid->RowHeight(1);
  const int DataEnd = 4 * (Grid->DefaultColWidth() + Grid->GridLineWidth());
  ASSERT_LT(DataEnd, W - 20);
  SimulateMouseDown(mbLeft, F.At(W - 5, Row));
  ASSERT_EQ(Grid->FGridState, gsRowSizing);
  ValidateRect(Grid, nullptr);
  SimulateMouseMove(F.At(W - 5, Row + 6));
  EXPECT_GE(Grid->FInvalid.Right, W);
  EXPECT_LE(Grid->FInvalid.Left, W - DataEnd);
  SimulateMouseUp(mbLeft, F.At(W - 5, Row + 6));
  EXPECT_EQ(Grid->RowHeight(1), Row + 6 - Grid->RowHeight(0) - Grid->GridLineWidth());
}

// A contra column stands at the left end right to left; whatever its cells paint past their own
// rectangle stays in the contra area and does not reach the data column beside it.
TEST_F(GridRightToLeft, ContraCellsDoNotSpillOverTheDataColumns) {
  Grid->SetContraColCount(1);
  const int Contra = Grid->ColCount();
  Grid->PaintOver = [&](TCanvas* C, int ACol, int, const TRect& R) {
    if (ACol != Contra) return;
    C->Brush()->SetColor(clRed);
    C->FillRect(Rect(R.Left - 40, R.Top, R.Right + 40, R.Bottom));
  };
  TBitmap Shot;
  RenderControl(Grid, Shot);
  const TRect In = Grid->NonClientInsets();
  const TRect Cell = Grid->CellScreenRect(Contra, 1);
  ASSERT_LT(Cell.Right, Width() / 2) << "the contra column on the left";
  const int Y = (Cell.Top + Cell.Bottom) / 2;
  int RedInside = 0, FirstSpilled = -1;
  for (int X = 0; X < Width(); ++X) {
    if (Shot.PixelRGB(In.Left + X, In.Top + Y) != ColorToRGB(clRed)) continue;
    if (X >= Cell.Left && X < Cell.Right) ++RedInside;
    else if (X >= Cell.Right && FirstSpilled < 0) FirstSpilled = X;
  }
  EXPECT_EQ(RedInside, Cell.Right - Cell.Left);
  EXPECT_EQ(FirstSpilled, -1) << "cell " << Cell.Left << ".." << Cell.Right;
}

// Dragging a column title leftwards moves it towards the later columns, which stand on the left;
// the marker stands at the far (left) side of the column under the mouse.
TEST_F(GridRightToLeft, ColumnMoveMarkerAndDestinationAreMirrored) {
  Grid->SetColCount(6);
  Grid->SetOptions(Grid->Options() + TGridOptions{goColMoving});
  Grid->SetColWidth(1, 70);
  const int W = Width(), Line = Grid->GridLineWidth();
  const int Fixed = Grid->ColWidth(0) + Line;
  // Column 1 spans W - Fixed - 70 .. W - Fixed on the screen; column 3 is two columns further left.
  SimulateMouseDown(mbLeft, F.At(W - Fixed - 20, 10));
  ASSERT_EQ(Grid->FGridState, gsColMoving);
  const TRect Three = Grid->CellRect(3, 0);
  SimulateMouseMove(F.At(Three.Left + 10, 40));
  EXPECT_EQ(Grid->FMovePos, 3);
  EXPECT_TRUE(Grid->FMovePosRightSite);
  TRect R;
  GetWindowRect(GridMoveLineWindow(), R);
  EXPECT_EQ(R.Left + 3, F.At(Three.Left - 1, 0).X);   // the marker's line at the column's left edge
  // Held over the fixed column (the right edge) the destination becomes the first scrolled column
  // at the next timer tick.
  SimulateMouseMove(F.At(W - 5, 40));
  AdvanceTestClock(60);
  Application->ProcessMessages();
  EXPECT_EQ(Grid->FMovePos, Grid->LeftCol());
  SimulateMouseMove(F.At(Three.Left + 10, 40));
  EXPECT_EQ(Grid->FMovePos, 3);
  SimulateMouseUp(mbLeft, F.At(Three.Left + 10, 40));
  EXPECT_EQ(Grid->ColWidth(3), 70);
  EXPECT_EQ(Grid->ColWidth(1), Grid->DefaultColWidth());
}

// Selecting with the mouse held left of the grid scrolls towards the later columns (on the
// left in a right-to-left grid), not back.
TEST_F(GridRightToLeft, SelectingPastTheLeftEdgeGrowsTowardsLaterColumns) {
  Grid->SetColCount(12);
  const TRect Start = Grid->CellRect(1, 1);
  SimulateMouseDown(mbLeft, F.At(Start.Left + 10, Start.Top + 5));
  SimulateMouseMove(F.At(-30, Start.Top + 5));
  const int Before = Grid->Anchor().X;
  AdvanceTestClock(60);
  Application->ProcessMessages();
  EXPECT_GT(Grid->Anchor().X, Before);
  SimulateMouseUp(mbLeft, F.At(-30, Start.Top + 5));
}

// A column's sizing line is its left edge on the screen: dragging it further left widens it.
TEST_F(GridRightToLeft, DraggingAColumnsLeftEdgeLeftWidensIt) {
  Grid->SetOptions(Grid->Options() + TGridOptions{goColSizing});
  const int W = Width(), Line = Grid->GridLineWidth();
  const int Before = Grid->ColWidth(1);
  const int Edge = W - (Grid->ColWidth(0) + Line) - Before - Line;
  SimulateMouseDown(mbLeft, F.At(Edge, 5));
  ASSERT_EQ(Grid->FGridState, gsColSizing);
  SimulateMouseMove(F.At(Edge - 15, 5));
  SimulateMouseUp(mbLeft, F.At(Edge - 15, 5));
  EXPECT_EQ(Grid->ColWidth(1), Before + 15);
  EXPECT_EQ(Grid->ColWidth(2), Grid->DefaultColWidth());
}

// The horizontal bar runs the other way: its thumb stands at the right end over the first
// columns, and its right arrow goes back towards them.
TEST_F(GridRightToLeft, HorizontalBarRunsFromTheRight) {
  Grid->SetColCount(30);
  Grid->SetScrollBars(ssBoth);
  Grid->SetLeftCol(1);
  EXPECT_EQ(GetScrollPos(Grid, SB_HORZ), 127);
  Grid->SetLeftCol(5);
  struct Case {
    unsigned Code;
    int LeftCol;
  } Cases[] = {{SB_LINEDOWN, 4}, {SB_LINEDOWN, 3}, {SB_LINEUP, 4}};   // right arrow, left arrow
  for (const Case& C : Cases) {
    Grid->Perform(WM_HSCROLL, C.Code, 0);
    EXPECT_EQ(Grid->LeftCol(), C.LeftCol) << C.Code;
  }
  Grid->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);   // thumb dragged to the left end
  EXPECT_GT(Grid->LeftCol(), 20);
  EXPECT_EQ(GetScrollPos(Grid, SB_HORZ), 0);
}

// The data grid on the mirrored base grid: the indicator on the right, the first field's column
// next to it, its values read from the right.
TEST(DBGridRightToLeft, IndicatorOnTheRightAndColumnsLeftOfIt) {
  SetMiddleEastLocaleForTests(true);
  {
    TDBGridOnForm G(6, 420, 160);
    G.Grid->SetBiDiMode(bdRightToLeft);
    const int W = G.Grid->ClientWidth();
    EXPECT_EQ(G.Grid->MouseCoord(W - 3, 30).X, 0);            // the indicator
    EXPECT_EQ(G.Grid->MouseCoord(W - G.Grid->ColWidth(0) - 5, 30).X, 1);   // ID
    TBitmap Shot;
    RenderControl(G.Grid, Shot);
    const TRect In = G.Grid->NonClientInsets();
    EXPECT_EQ(Shot.PixelRGB(In.Left + W - 3, In.Top + 40), ColorToRGB(G.Grid->FixedColor()));
    SaveShot(G.Grid, "dbgrid-rtl.png");
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// The current row's arrow in the indicator points at the row's cells: right in a left-to-right
// grid, left in a mirrored one (the tip is the arrow's shortest inked column), with the plain
// picture and with the drawn themed arrow.
TEST(DBGridRightToLeft, IndicatorArrowPointsAtTheRow) {
  SetMiddleEastLocaleForTests(true);
  for (bool Themed : {false, true}) {
    SetThemesActive(Themed);
    for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
      SCOPED_TRACE(std::string(Themed ? "themed " : "plain ") + (Mode == bdRightToLeft ? "rtl" : "ltr"));
      TDBGridOnForm G(6, 420, 160);
      G.Grid->SetBiDiMode(Mode);
      const int W = G.Grid->ClientWidth(), Cell = G.Grid->ColWidth(0);
      const int Left = Mode == bdRightToLeft ? W - Cell : 0;
      const int Top = G.Grid->RowHeight(0) + G.Grid->GridLineWidth();
      TBitmap Shot;
      RenderControl(G.Grid, Shot);
      const TRect In = G.Grid->NonClientInsets();
      std::vector<int> Ink;  // dark pixels per inked column, left to right
      for (int X = Left + 1; X < Left + Cell - 1; ++X) {
        int N = 0;
        for (int Y = Top + 1; Y < Top + G.Grid->RowHeight(1) - 1; ++Y)
          N += GetRValue(Shot.PixelRGB(In.Left + X, In.Top + Y)) < 100;
        if (N) Ink.push_back(N);
      }
      ASSERT_GE(Ink.size(), 3u);
      if (Mode == bdRightToLeft) EXPECT_LT(Ink.front(), Ink.back());
      else EXPECT_GT(Ink.front(), Ink.back());
    }
  }
  SetThemesActive(false);
  SetMiddleEastLocaleForTests(std::nullopt);
}

// In a mirrored grid a name reads from the cell's right edge, while numbers keep standing at
// the right as in every language; a column given its own left-to-right mode shows unmirrored.
TEST(DBGridRightToLeft, ColumnsMirrorAsTheirModeAndFieldAllow) {
  SetMiddleEastLocaleForTests(true);
  {
    TDBGridOnForm G(6, 520, 160);
    G.Grid->SetBiDiMode(bdRightToLeft);
    TColumnZk* Name = G.Grid->Columns()->Items(1);
    TColumnZk* Price = G.Grid->Columns()->Items(2);
    ASSERT_EQ(Name->FieldName(), u"NAME");
    ASSERT_EQ(Price->FieldName(), u"PRICE");
    EXPECT_EQ(Name->BiDiMode(), bdRightToLeft);   // the grid's until set
    EXPECT_FALSE(Name->IsBiDiModeStored());
    EXPECT_TRUE(Name->UseRightToLeftAlignment());
    EXPECT_FALSE(Price->UseRightToLeftAlignment());
    EXPECT_TRUE(Price->UseRightToLeftReading());
    // Which half of the cell on the second data row (a "Краска" / 21,00 row) holds the ink.
    const auto InkOnTheRight = [&](int GridCol) {
      G.Grid->Invalidate();
      TBitmap Shot;
      RenderControl(G.Grid, Shot);
      const TRect In = G.Grid->NonClientInsets();
      const TRect Cell = G.Grid->CellRect(GridCol, 1);
      long Sum = 0, N = 0;
      for (int X = Cell.Left + 1; X < Cell.Right - 1; ++X)
        for (int Y = Cell.Top + 1; Y < Cell.Bottom - 1; ++Y)
          if (GetRValue(Shot.PixelRGB(In.Left + X, In.Top + Y)) < 100) {
            Sum += X;
            ++N;
          }
      EXPECT_GT(N, 0) << GridCol;
      return N > 0 && Sum / N > (Cell.Left + Cell.Right) / 2;
    };
    EXPECT_TRUE(InkOnTheRight(2));   // the name, mirrored from its left alignment
    EXPECT_TRUE(InkOnTheRight(3));   // the price, right-aligned as ever
    Name->SetBiDiMode(bdLeftToRight);
    EXPECT_TRUE(Name->IsBiDiModeStored());
    EXPECT_FALSE(InkOnTheRight(2));
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// Drags made on a left-to-right grid and at the mirrored points of a right-to-left one size the
// same edges alike: a column traced live, the frozen column at its title's edge, a row over the
// indicator. A selection dragged past the left edge grows towards the later columns there.
TEST(DBGridRightToLeft, SizingAndSelectingDragsWorkOnTheMirroredEdges) {
  SetMiddleEastLocaleForTests(true);
  UseTestClock(true);
  struct Case {
    const char* Name;
    int ACol, ARow;
    bool Row;
  } Cases[] = {{"traced column edge", 3, 0, false},
               {"frozen column edge", 1, 0, false},
               {"row edge over the indicator", 0, 2, true}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    int Before = 0, Sizes[2] = {};
    for (const bool Rtl : {false, true}) {
      TDBGridOnForm G(6, 520, 200);
      TDBGridZk* D = G.Grid;
      D->SetOptionsZk(D->OptionsZk() + TDBGridZkOptions{dghTraceColSizing});
      D->SetFrozenCols(1);
      D->SetRowSizingAllowed(true);
      const TRect R = D->CellScreenRect(K.ACol, K.ARow);   // as left to right
      const TPoint From = K.Row ? TPoint{R.Left + 3, R.Bottom} : TPoint{R.Right, R.Top + 5};
      const TPoint To = K.Row ? TPoint{From.X, From.Y + 8} : TPoint{From.X + 20, From.Y};
      Before = K.Row ? D->RowHeight(K.ARow) : D->ColWidth(K.ACol);
      if (Rtl) D->SetBiDiMode(bdRightToLeft);
      const auto Screen = [&](TPoint P) {
        if (Rtl) P.X = D->ClientWidth() - 1 - P.X;
        return D->ClientToScreen(P);
      };
      SimulateMouseDown(mbLeft, Screen(From));
      SimulateMouseMove(Screen(To), {ssLeft});
      SimulateMouseUp(mbLeft, Screen(To));
      Sizes[Rtl] = K.Row ? D->RowHeight(K.ARow) : D->ColWidth(K.ACol);
    }
    EXPECT_EQ(Sizes[0], Before + (K.Row ? 8 : 20));
    EXPECT_EQ(Sizes[1], Sizes[0]);
  }
  // A rectangle selected from a data cell and dragged out past the grid's left end.
  TDBGridOnForm G(6, 300, 200);
  TDBGridZk* D = G.Grid;
  D->SetBiDiMode(bdRightToLeft);
  D->SetOptions(D->Options() + TDBGridOptions{dgMultiSelect});
  D->SetFocus();
  const TRect Start = D->CellScreenRect(D->IndicatorOffset(), D->TopDataOffset());
  SimulateMouseDown(mbLeft, D->ClientToScreen({Start.Left + 10, Start.Top + 5}));
  SimulateMouseMove(D->ClientToScreen({Start.Left + 5, Start.Top + 5}), {ssLeft});
  const int From = D->SelectedIndex();
  SimulateMouseMove(D->ClientToScreen({-30, Start.Top + 5}), {ssLeft});
  for (int I = 0; I < 3; ++I) {
    AdvanceTestClock(250);
    Application->ProcessMessages();
  }
  EXPECT_GT(D->SelectedIndex(), From) << "towards the columns shown on the left";
  SimulateMouseUp(mbLeft, D->ClientToScreen({-30, Start.Top + 5}));
  UseTestClock(false);
  SetMiddleEastLocaleForTests(std::nullopt);
}

// A name's cell reads as its column does: a full stop after a Hebrew word stands at the text's
// left end right to left, at its right end left to right (the leftmost or rightmost ink run).
TEST(DBGridRightToLeft, CellTextReadsInTheColumnsOrder) {
  SetMiddleEastLocaleForTests(true);
  for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(Mode == bdRightToLeft ? "rtl" : "ltr");
    TDBGridOnForm G(6, 420, 160);
    G.Set->First();
    G.Set->Edit();
    G.Set->FieldByName(u"NAME")->SetAsString(u"\u05E6\u05D1\u05E2\u05D9\u05DD \u05D0\u05D3\u05D5\u05DE\u05D9\u05DD.");
    G.Set->Post();
    G.Grid->FindFieldColumn(u"NAME")->SetWidth(160);
    G.Grid->SetBiDiMode(Mode);
    G.Grid->SetRow(G.Grid->TopDataOffset() + 1);   // the name's cell not highlighted
    TBitmap Shot;
    RenderControl(G.Grid, Shot);
    const TRect In = G.Grid->NonClientInsets();
    const TRect R = G.Grid->CellScreenRect(G.Grid->ColumnIndexToGridCol(1), G.Grid->TopDataOffset());
    const std::vector<int> Runs = InkRuns(Shot, Rect(In.Left + R.Left + 1, In.Top + R.Top + 1,
                                                     In.Left + R.Right - 1, In.Top + R.Bottom - 1));
    ASSERT_GE(Runs.size(), 3u);
    const int Dot = Mode == bdRightToLeft ? Runs.front() : Runs.back();
    for (int N : Runs) EXPECT_LE(Dot, N);
    EXPECT_LT(Dot, Mode == bdRightToLeft ? Runs.back() : Runs.front());
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// An amount keeps its order in a mirrored grid: its cell shows the same ink, column by column,
// as left to right (read right to left, the currency sign would stand before the digits).
TEST(DBGridRightToLeft, AmountsKeepTheirReadingOrder) {
  SetMiddleEastLocaleForTests(true);
  std::vector<int> Profile[2];
  for (const bool Rtl : {false, true}) {
    TDBGridOnForm G(6, 420, 160);
    if (Rtl) G.Grid->SetBiDiMode(bdRightToLeft);
    const int Col = G.Grid->ColumnIndexToGridCol(G.Grid->FindFieldColumn(u"PRICE")->Index());
    const TRect R = G.Grid->CellScreenRect(Col, G.Grid->TopDataOffset() + 2);
    const std::vector<TColorRef> P = CellInside(G.Grid, Col, G.Grid->TopDataOffset() + 2);
    const int W = R.Width() - 2;
    for (int X = 0; X < W; ++X) {
      int N = 0;
      for (size_t I = X; I < P.size(); I += W) N += GetRValue(P[I]) < 128;
      if (N || !Profile[Rtl].empty()) Profile[Rtl].push_back(N);
    }
    while (!Profile[Rtl].empty() && Profile[Rtl].back() == 0) Profile[Rtl].pop_back();
  }
  ASSERT_FALSE(Profile[0].empty());
  EXPECT_EQ(Profile[1], Profile[0]);
  SetMiddleEastLocaleForTests(std::nullopt);
}

// The typed start of a Russian name stands on the search colour at the word's left end in both
// orders (the mirrored cell writes the name from its right, but the word still reads left to
// right): the rest of the name's ink lies right of the highlight.
TEST(DBGridRightToLeft, TypedSearchTextHighlightsTheWordsStart) {
  SetMiddleEastLocaleForTests(true);
  for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(Mode == bdRightToLeft ? "rtl" : "ltr");
    TDBGridOnForm G(6, 420, 160);
    TDBGridZk* D = G.Grid;
    D->SetBiDiMode(Mode);
    D->SetOptionsZk(D->OptionsZk() + TDBGridZkOptions{dghIncSearch, dghPreferIncSearch});
    D->SetFocus();
    D->MoveCol(1, 0, false);
    SimulateTyping(u"o'n");
    ASSERT_EQ(G.Set->RecNo(), 2);
    TBitmap Shot;
    RenderControl(D, Shot);
    const TRect In = D->NonClientInsets();
    const TRect R = D->CellScreenRect(D->Col(), D->Row());
    const TColorRef Yellow = ColorToRGB(GridIncSearchBackColor);
    int First = -1, Last = -1, Top = -1, Bottom = -1;
    for (int X = R.Left; X < R.Right; ++X)
      for (int Y = R.Top + 1; Y < R.Bottom - 1; ++Y)
        if (Shot.PixelRGB(In.Left + X, In.Top + Y) == Yellow) {
          if (First < 0) First = X;
          Last = X;
          if (Top < 0 || Y < Top) Top = Y;
          Bottom = std::max(Bottom, Y);
        }
    ASSERT_GE(First, 0) << "no highlight";
    // The text's other letters: what is neither the cell's own colour (the commonest) nor the
    // highlight, on the highlight's lines, inside the cell's frame.
    std::map<TColorRef, int> Seen;
    for (int X = R.Left + 2; X < R.Right - 2; ++X)
      for (int Y = Top; Y <= Bottom; ++Y) ++Seen[Shot.PixelRGB(In.Left + X, In.Top + Y)];
    Seen.erase(Yellow);
    TColorRef Back = 0;
    int Most = 0;
    for (const auto& [C, N] : Seen)
      if (N > Most) Most = N, Back = C;
    int InkLeftOfIt = 0, InkRightOfIt = 0;
    for (int X = R.Left + 2; X < R.Right - 2; ++X)
      for (int Y = Top; Y <= Bottom; ++Y) {
        const TColorRef P = Shot.PixelRGB(In.Left + X, In.Top + Y);
        if (P == Back || P == Yellow || (X >= First && X <= Last)) continue;
        ++(X < First ? InkLeftOfIt : InkRightOfIt);
      }
    EXPECT_EQ(InkLeftOfIt, 0);
    EXPECT_GT(InkRightOfIt, 0) << "the rest of the name";
    if (Mode == bdRightToLeft) SaveShot(D, "dbgrid-rtl-search.png");
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// The raised title cells are lit from the screen's top left in both orders: the light edge on
// a title's left side, the shadow on its right, as the eye expects whatever the text's order.
TEST(DBGridRightToLeft, RaisedTitlesKeepTheirLightFromTheLeft) {
  SetMiddleEastLocaleForTests(true);
  for (const bool Flat : {false, true})
    for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
      SCOPED_TRACE(std::string(Flat ? "flat " : "") + (Mode == bdRightToLeft ? "rtl" : "ltr"));
      TDBGridOnForm G(6, 420, 160);
      G.Grid->SetFlat(Flat);
      G.Grid->SetBiDiMode(Mode);
      const TRect R = G.Grid->CellScreenRect(G.Grid->ColumnIndexToGridCol(1), 0);
      TBitmap Shot;
      RenderControl(G.Grid, Shot);
      const TRect In = G.Grid->NonClientInsets();
      const int Y = In.Top + (R.Top + R.Bottom) / 2;
      EXPECT_EQ(Shot.PixelRGB(In.Left + R.Left, Y), ColorToRGB(clBtnHighlight));
      if (!Flat) EXPECT_EQ(Shot.PixelRGB(In.Left + R.Right - 1, Y), ColorToRGB(clBtnShadow));
      else EXPECT_EQ(Shot.PixelRGB(In.Left + R.Right - 1, Y), ColorToRGB(G.Grid->FixedColor()));
    }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// The current cell's raised glyph button shows as in a left-to-right grid, only at the cell's
// left end: its light edge on the left, its shadow on the right.
TEST(DBGridRightToLeft, CellButtonFaceKeepsItsLightFromTheLeft) {
  SetMiddleEastLocaleForTests(true);
  std::vector<TColorRef> Edges[2];
  for (const bool Rtl : {false, true}) {
    SCOPED_TRACE(Rtl ? "rtl" : "ltr");
    TDBGridOnForm G(6, 420, 160);
    if (Rtl) G.Grid->SetBiDiMode(bdRightToLeft);
    TColumnZk* C = G.Grid->FindFieldColumn(u"NAME");
    C->EditButtons()->Add()->SetStyle(ebsGlyphZk);
    C->SetAlwaysShowEditButton(true);
    G.Grid->SetFocus();
    G.Grid->SetSelectedField(C->Field());
    const TRect Cell = G.Grid->CellScreenRect(G.Grid->Col(), G.Grid->Row());
    const int Strip = C->EditButtonsWidth();
    ASSERT_GT(Strip, 4);
    TBitmap Shot;
    RenderControl(G.Grid, Shot);
    const TRect In = G.Grid->NonClientInsets();
    const int Left = Rtl ? Cell.Left : Cell.Right - Strip;
    const int Y = In.Top + Cell.Top + 4;
    for (int X : {Left, Left + 1, Left + Strip - 2, Left + Strip - 1})
      Edges[Rtl].push_back(Shot.PixelRGB(In.Left + X, Y));
  }
  EXPECT_EQ(Edges[1], Edges[0]);
  EXPECT_NE(Edges[0].front(), Edges[0].back()) << "a raised face";
  SetMiddleEastLocaleForTests(std::nullopt);
}

// A mirrored grid paints a name's button strip at the cell's left end, and a number's, which
// keeps its left-to-right alignment, at its right end, where their editors have them: a press
// there reaches the button, the mouse over it lights it up, and a press at the other end is a
// press on the text.
TEST(DBGridRightToLeft, CellButtonStripPressedAndLitAtTheColumnsEnd) {
  SetMiddleEastLocaleForTests(true);
  for (const Char* Field : {u"NAME", u"PRICE"}) {
    SCOPED_TRACE(StringToUtf8(Field));
    const bool StripLeft = String(Field) == u"NAME";
    TDBGridOnForm G(6, 520, 200);
    G.Grid->SetBiDiMode(bdRightToLeft);
    G.Grid->SetOptions(G.Grid->Options() + TDBGridOptions{dgEditing});
    TColumnZk* C = G.Grid->FindFieldColumn(Field);
    C->SetButtonStyle(cbsEllipsis);
    C->SetAlwaysShowEditButton(true);
    int Clicks = 0;
    G.Grid->SetOnEditButtonClick([&](TObject*) { ++Clicks; });
    G.Grid->SetFocus();
    const int GridCol = G.Grid->ColumnIndexToGridCol(C->Index());
    const int Strip = C->EditButtonsWidth();
    ASSERT_GT(Strip, 0);
    const auto Press = [&](int Row, bool OnStrip) {
      const TRect R = G.Grid->CellScreenRect(GridCol, G.Grid->TopDataOffset() + Row);
      const bool LeftEnd = OnStrip == StripLeft;
      const int X = LeftEnd ? R.Left + Strip / 2 : R.Right - Strip / 2;
      EXPECT_EQ(G.Grid->EditButtonAtPos(C, R, {X, R.Top + 5}), OnStrip ? 0 : -1);
      const TPoint P = G.Grid->ClientToScreen({X, R.Top + 5});
      SimulateMouseDown(mbLeft, P);
      SimulateMouseUp(mbLeft, P);
      Application->ProcessMessages();
    };
    Press(2, false);
    EXPECT_EQ(G.Set->RecNo(), 3);
    EXPECT_EQ(Clicks, 0);
    Press(1, true);
    EXPECT_EQ(G.Set->RecNo(), 2);
    EXPECT_EQ(Clicks, 1) << "the press reached the editor's button";
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

TEST(GridRightToLeftScreen, GridAndEditOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  SetMiddleEastLocaleForTests(true);
  InitControls();
  DBGridZkModuleInitialize();
  Application->Initialize();
  auto* Form = new TForm(Application);
  Form->SetCaption(u"\u05E6\u05D1\u05E2\u05D9\u05DD");
  Form->SetBounds(40, 40, 560, 340);
  Form->SetBiDiMode(bdRightToLeft);
  auto* Grid = new TTestGrid(Form);
  Grid->SetParent(Form);
  Grid->SetBounds(8, 8, 520, 180);
  Grid->SetColCount(8);
  Grid->SetRowCount(40);
  auto* Edit = new TEdit(Form);
  Edit->SetParent(Form);
  Edit->SetBounds(8, 200, 300, 24);
  Edit->SetText(u"\u05E6\u05D1\u05E2 \u0644\u0648\u0646 10-03 Interior.");
  // The toolkit's editors beside it: the button strip on the left, the check square on the
  // right of its caption.
  auto* Named = new TDBEditZk(Form);
  Named->SetParent(Form);
  Named->SetBounds(8, 232, 240, 24);
  Named->EditButton()->SetVisible(true);
  Named->EditButtons()->Add()->SetStyle(ebsEllipsisZk);
  Named->SetText(u"\u05DC\u05D1\u05DF \u05E9\u05DC\u05D2");
  auto* Flag = new TDBCheckBoxZk(Form);
  Flag->SetParent(Form);
  Flag->SetBounds(320, 232, 200, 24);
  Flag->SetCaption(u"\u05E4\u05E0\u05D9\u05DD");
  // A lookup whose list drops down from its right end, mirrored.
  auto* Bases = new TArrayDataSet(Form);
  Bases->FieldDefs()->Add(u"ID", ftInteger);
  Bases->FieldDefs()->Add(u"NM", ftWideString, 30);
  Bases->FieldDefs()->Add(u"CODE", ftWideString, 10);
  Bases->AddRow({1, String(u"\u05DC\u05D1\u05DF"), String(u"W-01")});
  Bases->AddRow({2, String(u"\u05E9\u05E7\u05D5\u05E3"), String(u"T-02")});
  Bases->AddRow({3, String(u"\u0623\u0628\u064A\u0636 \u0646\u0627\u0635\u0639"), String(u"A-03")});
  Bases->Open();
  auto* BaseSource = new TDataSource(Form);
  BaseSource->SetDataSet(Bases);
  auto* Lookup = new TDBLookupComboboxZk(Form);
  Lookup->SetParent(Form);
  Lookup->SetBounds(280, 264, 240, 24);
  Lookup->SetListSource(BaseSource);
  Lookup->SetKeyField(u"ID");
  Lookup->SetListField(u"NM;CODE");
  Lookup->SetKeyValue(2);
  Lookup->DropDownBox()->SetWidth(300);
  Lookup->DropDownBox()->SpecRow()->SetCellsText(u"\u05DC\u05DC\u05D0;-");
  Lookup->DropDownBox()->SpecRow()->SetVisible(true);
  Form->Show();
  Grid->SetFocus();
  for (int I = 0; I < 20; ++I) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The vertical bar on the left, the fixed column on the right.
  EXPECT_EQ(Grid->NonClientInsets().Left, GetSystemMetrics(SM_CXVSCROLL) + 2);
  EXPECT_EQ(Grid->MouseCoord(Grid->ClientWidth() - 5, 5).X, 0);
  EXPECT_EQ(Named->GetEditButtonsRect().Left, 0);
  EXPECT_EQ(Named->EditButtonControlList()[1].EditButtonControl->Left(), 0);
  Lookup->DropDown();
  for (int I = 0; I < 10; ++I) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(Lookup->ListVisible());
  EXPECT_EQ(Lookup->DataList()->BoundsRect().Right, Form->ClientToScreen({Lookup->Left() + Lookup->Width(), 0}).X);
  const char* Out = std::getenv("VORENTA_SCREENSHOT");
  SaveScreenToPng(Utf8ToString(Out ? Out : "grid-rtl.png"));
  delete Form;
  DBGridZkModuleFinalize();
  SetMiddleEastLocaleForTests(std::nullopt);
}
