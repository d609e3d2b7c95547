// GridsZkPartPaintTest.cpp - the base grid paints only what changed: a repaint of a part
// paints the cells under it and no others, and a scroll that moves the pixels on the screen
// ends with the picture a full paint gives, in every direction, over fixed, frozen and contra
// cells, by cells and by pixels.
#include <gtest/gtest.h>

#include <QWidget>

#include <algorithm>
#include <functional>
#include <string>

#include "gridlib/grid/tests/GridTestGrid.h"
#include "platform/controls/ScrollCopy.h"
#include "platform/controls/tests/support/ShownOnScreen.h"

namespace {

class GridPartPaint : public ::testing::Test {
protected:
  void SetUp() override {
    G->SetColCount(14);
    G->SetRowCount(80);
    G->SetFixedCols(2);
    G->SetFrozenColCount(1);
    G->SetFixedRows(2);
    G->SetFrozenRowCount(1);
    G->SetContraCounts(1, 1);
    G->SetFocus();
  }
  void TearDown() override { SetScrollWindowCopies(true); }
  // Repaints a client rectangle through the window, as the toolkit does for an invalidated part.
  void RepaintPart(const TRect& R) {
    xinput::WaitPainted();
    G->Painted.clear();
    const TRect In = G->NonClientInsets();
    static_cast<QWidget*>(G->Surface())->repaint(In.Left + R.Left, In.Top + R.Top, R.Width(), R.Height());
  }
  void Press(Word Key, int Times = 1) {
    for (int I = 0; I < Times; ++I) SimulateKeyPress(Key);
  }

  TOnScreen Platform;
  TGridOnForm F{360, 220};
  TTestGrid* G = F.Grid;
};

TEST_F(GridPartPaint, APartPaintsOnlyTheCellsUnderIt) {
  // A scrolled cell, a title of a scrolled column, a fixed cell and a frozen one.
  const TGridCoord Cells[] = {{3, 6}, {2, 0}, {0, 5}, {1, 1}};
  for (TGridCoord Cell : Cells) {
    SCOPED_TRACE(std::to_string(Cell.X) + "," + std::to_string(Cell.Y));
    RepaintPart(G->CellRect(Cell.X, Cell.Y));
    EXPECT_EQ(G->Painted, std::vector<TGridCoord>{Cell});
  }
  // A contra cell along the bottom, below the scrolled rows.
  const TRect Client = G->ClientRect();
  RepaintPart(Rect(Client.Right - 70, Client.Bottom - 4, Client.Right - 66, Client.Bottom - 2));
  ASSERT_EQ(G->Painted.size(), 1u);
  EXPECT_EQ(G->Painted[0].Y, G->RowCount()) << "the contra row";
}

// Each step scrolls the grid in its own way; after each, the screen must show what a full
// paint of the grid shows. With copying switched off every step paints all it scrolled, so the
// same steps then check the full-paint path against itself.
TEST_F(GridPartPaint, EveryWayOfScrollingShowsWhatAFullPaintShows) {
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  const TPoint Middle = F.At(180, 110);
  const std::vector<TStep> Steps = {
      {"Down past the bottom", [&] { Press(VK_DOWN, 14); }},
      {"PageDown", [&] { Press(VK_NEXT); }},
      {"Up past the top", [&] { Press(VK_UP, 16); }},
      {"PageUp", [&] { Press(VK_PRIOR); }},
      {"wheel down", [&] { for (int I = 0; I < 12; ++I) SimulateMouseWheel(-120, Middle); }},
      {"wheel up", [&] { for (int I = 0; I < 12; ++I) SimulateMouseWheel(120, Middle); }},
      {"bar line down", [&] { G->Perform(WM_VSCROLL, SB_LINEDOWN, 0); }},
      {"bar page down", [&] { G->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); }},
      {"bar line up", [&] { G->Perform(WM_VSCROLL, SB_LINEUP, 0); }},
      {"Right past the right edge", [&] { Press(VK_RIGHT, 7); }},
      {"Left past the left edge", [&] { Press(VK_LEFT, 9); }},
      {"bar right", [&] { G->Perform(WM_HSCROLL, SB_LINEDOWN, 0); }},
      {"bar left", [&] { G->Perform(WM_HSCROLL, SB_LINEUP, 0); }},
      {"both axes at once", [&] { G->SetFirstScrolledCells(G->LeftCol() + 2, G->TopRow() + 3); }},
      {"both axes back", [&] { G->SetFirstScrolledCells(G->LeftCol() - 1, G->TopRow() - 2); }},
      {"a far cell into view", [&] { G->SetCurrentCell(12, 60, true, true, true); }},
      {"pixels right (row select)", [&] {
         G->SetOptions(G->Options() + TGridOptions{goRowSelect});
         for (int I = 0; I < 5; ++I) G->Perform(WM_HSCROLL, SB_LINEDOWN, 0);
       }},
      {"pixels left (row select)", [&] { for (int I = 0; I < 3; ++I) G->Perform(WM_HSCROLL, SB_LINEUP, 0); }},
  };
  for (bool Copies : {true, false}) {
    SetScrollWindowCopies(Copies);
    G->SetOptions(G->Options() - TGridOptions{goRowSelect});
    G->SetFirstScrolledCells(G->FixedCols(), G->FixedRows());
    G->SetCurrentCell(3, 3, true, true, true);
    ShownAfterFullPaint(G);
    for (const TStep& Step : Steps) {
      SCOPED_TRACE(std::string(Step.Name) + (Copies ? ", copying" : ", painting all"));
      const TPoint Before = G->SmoothPos();
      Step.Do();
      EXPECT_NE(Before, G->SmoothPos()) << "the step did not scroll";
      const QImage Scrolled = ShownOnScreen(G);
      EXPECT_EQ(PictureDifference(Scrolled, ShownAfterFullPaint(G)), "");
    }
  }
}

}  // namespace
