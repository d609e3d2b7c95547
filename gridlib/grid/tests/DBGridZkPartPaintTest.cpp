// DBGridZkPartPaintTest.cpp - the data grid paints only what changed: a small part paints the
// cells under it and nothing else, and every way the grid scrolls (keys, the
// wheel, the scroll bars, the dataset moved by the program, columns scrolled by pixels) ends
// with the picture a full paint gives, over an ordinary dataset's record buffer and over a
// memory table's rows with group rows, with the indicator, a frozen column, the filter row and
// a footer.
#include <gtest/gtest.h>

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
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

// Notes each cell it paints, and the rows it gives the indicator's glyph.
class TCountingGrid : public TDBGridZk {
public:
  using TDBGridZk::TDBGridZk;
  std::vector<TGridCoord> Painted;
  std::vector<int> GlyphRows;
  void PaintCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override {
    Painted.push_back({ACol, ARow});
    TDBGridZk::PaintCell(ACol, ARow, ARect, AState);
  }
  void DrawIndicatorGlyph(int ACol, int ARow, TRect ARect, int XOffset, int YOffset,
                          int Kind) override {
    GlyphRows.push_back(ARow);
    TDBGridZk::DrawIndicatorGlyph(ACol, ARow, ARect, XOffset, YOffset, Kind);
  }
};

unsigned SeedFromEnvironment(const char* Name, unsigned Default) {
  const char* Text = std::getenv(Name);
  return Text && *Text ? unsigned(std::strtoul(Text, nullptr, 10)) : Default;
}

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
  void ShowGroupedMemTable() { ShowGroupedMemTable(4); }
  // 60 records over Cities cities (4, 12 or 60), grouped by city, the groups folded.
  void ShowGroupedMemTable(int CityCount) {
    auto* Table = new TMemTableZk(F.Form);
    Table->FieldDefs()->Add(u"CITY", ftWideString, 20);
    Table->FieldDefs()->Add(u"SHOP", ftWideString, 20);
    Table->FieldDefs()->Add(u"QTY", ftInteger);
    Table->FieldDefs()->Add(u"NOTE", ftWideString, 20);
    Table->FieldDefs()->Add(u"CODE", ftWideString, 20);
    Table->CreateDataSet();
    for (int I = 0; I < 60; ++I)
      Table->AppendRecord({Variant(String(u"City ") + IntToStr(100 + I % CityCount)),
                           Variant(String(u"Shop ") + IntToStr(I)), Variant(I), Variant(u"note"),
                           Variant(IntToStr(I * 7))});
    Table->First();
    Show(Table);
    auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(G->DataGrouping()->GroupLevels()->Add());
    Level->SetColumnName(u"CITY");
    G->DataGrouping()->SetActive(true);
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

// With record numbers shown, each record row of a grouped grid shows its own number, and its
// group rows none.
TEST_F(DBGridZkPartPaint, AGroupedGridNumbersItsRecordRowsOnly) {
  ShowGroupedMemTable();
  G->DataGrouping()->GroupDataTree()->ExpandLevel(1);
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghShowRecNo});
  const QImage Shown = ShownAfterFullPaint(G);
  const TRect In = G->NonClientInsets();
  auto Indicator = [&](int Row) {
    const TRect R = G->CellRect(0, Row);
    return Shown.copy(R.Left + In.Left, R.Top + In.Top, R.Width(), R.Height());
  };
  auto IsGroupRow = [&](int Row) {
    const TGroupDataTreeNodeZk* Node = G->GroupNodeOfDataRow(Row - G->TopDataOffset());
    return Node && Node->NodeType() == dntDataGroupZk;
  };
  const int Group = G->TopDataOffset(), A = Group + 2, B = Group + 3;
  ASSERT_TRUE(IsGroupRow(Group) && !IsGroupRow(A) && !IsGroupRow(B) && G->Row() != A && G->Row() != B);
  EXPECT_NE(Indicator(A), Indicator(B));
  QImage Empty(Indicator(Group).size(), QImage::Format_RGB32);
  Empty.fill(Indicator(Group).pixel(Empty.width() / 2, Empty.height() / 2));
  EXPECT_EQ(Indicator(Group).copy(2, 2, Empty.width() - 4, Empty.height() - 4),
            Empty.copy(2, 2, Empty.width() - 4, Empty.height() - 4));
}

TEST_F(DBGridZkPartPaint, EveryScrollOfGroupedMemTableRowsShowsAFullPaint) {
  ShowGroupedMemTable();
  G->DataGrouping()->GroupDataTree()->ExpandLevel(1);
  ExpectEveryScrollShowsAFullPaint();
}

// Random keys on a grouped grid that scrolls (60 records in 4, 12 or 60 groups, folded and
// unfolded by the keys themselves, copying on and off): after each key the indicator's glyph
// stands on the current row alone (none on a group row), and the screen shows what a full
// paint shows. VORENTA_GRID_KEYS_SEED sets the seed, VORENTA_GRID_KEYS_COUNT the keys a grid.
TEST_F(DBGridZkPartPaint, RandomKeysOnAGroupedGridLeaveTheIndicatorOnTheCurrentRow) {
  const unsigned Seed = SeedFromEnvironment("VORENTA_GRID_KEYS_SEED", 103);
  const int KeysPerGrid = int(SeedFromEnvironment("VORENTA_GRID_KEYS_COUNT", 150));
  std::printf("VORENTA_GRID_KEYS_SEED=%u\n", Seed);
  std::mt19937 Random(Seed);
  const struct {
    const char* Name;
    Word Key;
    TShiftState Shift;
  } Keys[] = {
      {"Down", VK_DOWN, {}},           {"Up", VK_UP, {}},
      {"PgDn", VK_NEXT, {}},           {"PgUp", VK_PRIOR, {}},
      {"Ctrl+Home", VK_HOME, {ssCtrl}}, {"Ctrl+End", VK_END, {ssCtrl}},
      {"Ctrl+PgDn", VK_NEXT, {ssCtrl}}, {"Ctrl+PgUp", VK_PRIOR, {ssCtrl}},
      {"Left", VK_LEFT, {}},           {"Right", VK_RIGHT, {}},
      {"numpad +", VK_ADD, {}},        {"numpad -", VK_SUBTRACT, {}},
      {"numpad *", VK_MULTIPLY, {}},   {"Shift+Down", VK_DOWN, {ssShift}},
  };
  int Cases = 0;
  for (int CityCount : {4, 12, 60}) {
    delete G;
    SetUp();
    ShowGroupedMemTable(CityCount);
    G->STFilter()->SetVisible(false);   // Up at the top stays in the grid
    G->SetReadOnly(true);               // the numpad signs type into no cell
    if (CityCount == 4) G->DataGrouping()->GroupDataTree()->ExpandLevel(1);
    std::string Trail;
    for (int I = 0; I < KeysPerGrid; ++I) {
      const auto& K = Keys[Random() % std::size(Keys)];
      const bool Copies = Random() % 4 != 0;
      Trail += std::string(K.Name) + (Copies ? " " : " (painting all) ");
      SCOPED_TRACE(std::to_string(CityCount) + " groups, seed " + std::to_string(Seed) + ": " + Trail);
      SetScrollWindowCopies(Copies);
      const TGroupDataTreeNodeZk* Before = G->GroupNodeOfDataRow(G->Row() - G->TopDataOffset());
      const bool OnRecord = Before && Before->NodeType() == dntDataSetRecordZk;
      SimulateKeyPress(K.Key, K.Shift);
      // Ctrl+PgUp on a record goes to the top row in view.
      if (OnRecord && K.Key == VK_PRIOR && K.Shift == TShiftState{ssCtrl}) {
        ASSERT_EQ(G->Row(), G->TopRow());
      }
      const QImage Shown = ShownOnScreen(G);
      G->GlyphRows.clear();
      const QImage Full = ShownAfterFullPaint(G);
      ASSERT_EQ(PictureDifference(Shown, Full), "");
      const TGroupDataTreeNodeZk* Node = G->GroupNodeOfDataRow(G->Row() - G->TopDataOffset());
      ASSERT_NE(Node, nullptr);
      const std::vector<int> Expected =
          Node->NodeType() == dntDataSetRecordZk ? std::vector<int>{G->Row()} : std::vector<int>{};
      ASSERT_EQ(G->GlyphRows, Expected);
      ++Cases;
    }
  }
  SetScrollWindowCopies(true);
  std::printf("%d keys\n", Cases);
}

}  // namespace
