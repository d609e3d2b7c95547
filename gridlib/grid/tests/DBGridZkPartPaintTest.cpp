// DBGridZkPartPaintTest.cpp - the data grid paints only what changed: a small part paints the
// cells under it and nothing else, and every way the grid scrolls (keys, the
// wheel, the scroll bars, the dataset moved by the program, columns scrolled by pixels) ends
// with the picture a full paint gives, over an ordinary dataset's record buffer and over a
// memory table's rows with group rows, with the indicator, a frozen column, the filter row and
// a footer.
#include <gtest/gtest.h>

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/controls/ScrollCopy.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/ShownOnScreen.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Notes each cell it paints.
class TCountingGrid : public TDBGridZk {
public:
  using TDBGridZk::TDBGridZk;
  std::vector<TGridCoord> Painted;
  void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
    Painted.push_back({ACol, ARow});
    TDBGridZk::PaintCell(ACol, ARow, ARect, AState);
  }
};

class DBGridZkPartPaint : public ::testing::Test {
protected:
  void SetUp() override {
    F.Grid->SetVisible(false);
    G = new TCountingGrid(F.Form);
    G->SetParent(F.Form);
    G->SetBounds(10, 10, 330, 240);
    G->HandleNeeded();
  }
  void TearDown() override { SetScrollWindowCopies(true); }
  void Show(TDataSet* Set) {
    F.Source->SetDataSet(Set);
    G->SetDataSource(F.Source);
    G->SetFrozenCols(1);
    G->SetFooterRowCount(1);
    G->STFilter()->SetVisible(true);
    G->SetFocus();
  }
  // A memory table of 60 records in four cities, grouped by city with every group open.
  void ShowGroupedMemTable() {
    auto* Table = new TMemTableZk(F.Form);
    Table->FieldDefs()->Add(u"CITY", ftWideString, 20);
    Table->FieldDefs()->Add(u"SHOP", ftWideString, 20);
    Table->FieldDefs()->Add(u"QTY", ftInteger);
    Table->FieldDefs()->Add(u"NOTE", ftWideString, 20);
    Table->FieldDefs()->Add(u"CODE", ftWideString, 20);
    Table->CreateDataSet();
    const char16_t* Cities[] = {u"Kiev", u"Lviv", u"Odesa", u"Rivne"};
    for (int I = 0; I < 60; ++I)
      Table->AppendRecord({Variant(Cities[I % 4]), Variant(String(u"Shop ") + IntToStr(I)), Variant(I),
                           Variant(u"note"), Variant(IntToStr(I * 7))});
    Table->First();
    Show(Table);
    auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(G->DataGrouping()->GroupLevels()->Add());
    Level->SetColumnName(u"CITY");
    G->DataGrouping()->SetActive(true);
    G->DataGrouping()->GroupDataTree()->ExpandLevel(1);
  }
  void Press(Word Key, int Times = 1) {
    for (int I = 0; I < Times; ++I) SimulateKeyPress(Key);
  }
  // Where the view stands: the pixel position of its first cells and the record at the top.
  std::pair<TPoint, int> ViewPlace() { return {G->SmoothPos(), G->DataRowToRecNo(G->TopRow() - G->TopDataOffset())}; }
  void ExpectEveryScrollShowsAFullPaint() {
    struct TStep {
      const char* Name;
      std::function<void()> Do;
    };
    const TPoint Middle = G->ClientToScreen({160, 120});
    TDataSet* Set = F.Source->DataSet();
    const std::vector<TStep> Steps = {
        {"Down inside the view", [&] { Press(VK_DOWN); }},
        {"Down past the bottom", [&] { Press(VK_DOWN, 12); }},
        {"Up inside the view", [&] { Press(VK_UP); }},
        {"PageDown", [&] { Press(VK_NEXT); }},
        {"Up past the top", [&] { Press(VK_UP, 14); }},
        {"PageUp", [&] { Press(VK_PRIOR); }},
        {"wheel down", [&] { for (int I = 0; I < 12; ++I) SimulateMouseWheel(-120, Middle); }},
        {"wheel up", [&] { for (int I = 0; I < 14; ++I) SimulateMouseWheel(120, Middle); }},
        {"bar line down", [&] { G->Perform(WM_VSCROLL, SB_LINEDOWN, 0); }},
        {"bar page down", [&] { G->Perform(WM_VSCROLL, SB_PAGEDOWN, 0); }},
        {"bar line up", [&] { G->Perform(WM_VSCROLL, SB_LINEUP, 0); }},
        {"the program moves the dataset on", [&] { Set->MoveBy(9); }},
        {"the program moves the dataset back", [&] { Set->MoveBy(-14); }},
        {"Right past the right edge", [&] { Press(VK_RIGHT, 5); }},
        {"Left past the left edge", [&] { Press(VK_LEFT, 5); }},
        {"bar right", [&] { for (int I = 0; I < 3; ++I) G->Perform(WM_HSCROLL, SB_LINEDOWN, 0); }},
        {"bar left", [&] { G->Perform(WM_HSCROLL, SB_LINEUP, 0); }},
    };
    for (bool Copies : {true, false}) {
      SetScrollWindowCopies(Copies);
      Set->First();
      G->Perform(WM_HSCROLL, SB_TOP, 0);
      ShownAfterFullPaint(G);
      int Scrolls = 0;
      for (const TStep& Step : Steps) {
        SCOPED_TRACE(std::string(Step.Name) + (Copies ? ", copying" : ", painting all"));
        const auto Before = ViewPlace();
        Step.Do();
        Scrolls += Before != ViewPlace();
        const QImage Scrolled = ShownOnScreen(G);
        EXPECT_EQ(PictureDifference(Scrolled, ShownAfterFullPaint(G)), "");
      }
      // Most steps scroll; the others move the current row inside the view.
      EXPECT_GE(Scrolls, int(Steps.size()) * 2 / 3);
    }
  }

  TOnScreen Platform;
  TDBGridOnForm F{60};
  TCountingGrid* G = nullptr;
};

// With the cell editor open, a part of the grid far from its corner paints the cells under it
// and no others: a data cell under the editor's, its indicator cell and its column's title.
TEST_F(DBGridZkPartPaint, ASmallPartPaintsOnlyTheCellsUnderIt) {
  Show(F.Set);
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  F.Set->MoveBy(5);
  G->SetCol(G->Col() + 1);
  G->ShowCellEditor();
  ASSERT_NE(G->InplaceEditor(), nullptr);
  const TGridCoord Cells[] = {{G->Col(), G->Row() + 1}, {0, G->Row() + 2}, {G->Col(), 0}};
  for (TGridCoord Cell : Cells) {
    SCOPED_TRACE(std::to_string(Cell.X) + "," + std::to_string(Cell.Y));
    xinput::WaitPainted();
    G->Painted.clear();
    const TRect R = G->CellRect(Cell.X, Cell.Y);
    ASSERT_FALSE(R.IsEmpty());
    const TRect In = G->NonClientInsets();
    static_cast<QWidget*>(G->Surface())->repaint(In.Left + R.Left, In.Top + R.Top, R.Width(), R.Height());
    EXPECT_EQ(G->Painted, std::vector<TGridCoord>{Cell});
  }
}

TEST_F(DBGridZkPartPaint, EveryScrollOfARecordBufferShowsAFullPaint) {
  Show(F.Set);
  ExpectEveryScrollShowsAFullPaint();
}

TEST_F(DBGridZkPartPaint, EveryScrollOfGroupedMemTableRowsShowsAFullPaint) {
  ShowGroupedMemTable();
  ExpectEveryScrollShowsAFullPaint();
}

}  // namespace
