// DBGridZkCellAreaTest.cpp - where a cell lies (indicator or data column; title, filter, data or
// footer row, and its place there), the data box, the auto-scroll step over the dataset, and the
// current column set on a frozen or a scrolled column.
#include <gtest/gtest.h>

#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"

namespace {

struct TAreaCase {
  const char* Name;
  int Col, Row;
  TColCellAreaZk ColArea;
  TRowCellAreaZk RowArea;
  int AreaCol, AreaRow;
};

void ExpectAreas(TCustomDBGridZk* G, std::initializer_list<TAreaCase> Cases) {
  for (const TAreaCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    int AreaCol = -9, AreaRow = -9;
    const TGridCellAreaZk Area = G->GetCellType(C.Col, C.Row, AreaCol, AreaRow);
    EXPECT_EQ(Area.ColArea, C.ColArea);
    EXPECT_EQ(Area.RowArea, C.RowArea);
    EXPECT_EQ(AreaCol, C.AreaCol);
    EXPECT_EQ(AreaRow, C.AreaRow);
  }
}

// Titles, the filter row under them and two footers: every area with its own numbering; then
// without indicator and titles, and with the filter inside the title row (no row of its own).
TEST(DBGridZkCellArea, EveryRowAndColumnAreaNumbersItsCellsFromZero) {
  TDBGridOnForm F(10);
  TDBGridZk* G = F.Grid;
  G->STFilter()->SetVisible(true);
  G->SetFooterRowCount(2);
  ASSERT_EQ(G->TopDataOffset(), 2);
  const int Last = G->RowCount() - 1;   // the last data row
  ExpectAreas(G, {
      {"indicator title", 0, 0, caIndicatorZk, raTitleZk, 0, 0},
      {"title of column 2", 3, 0, caDataZk, raTitleZk, 2, 0},
      {"filter cell", 1, 1, caDataZk, raFilterZk, 0, 0},
      {"first data row", 2, 2, caDataZk, raDataZk, 1, 0},
      {"indicator of the last data row", 0, Last, caIndicatorZk, raDataZk, 0, Last - 2},
      {"first footer", 1, Last + 1, caDataZk, raFooterZk, 0, 0},
      {"second footer", 1, Last + 2, caDataZk, raFooterZk, 0, 1},
  });
  const TGridCellRect Box = G->DataBox();
  EXPECT_EQ(Box, (TGridCellRect{1, 2, G->FullColCount() - 1, Last}));
  EXPECT_EQ(G->DataRowCount(), Last - 1);
  const TRect First = G->CellScreenRect(1, 2);
  const TRect Data = G->DataRect();
  EXPECT_EQ(Data.Left, First.Left);
  EXPECT_EQ(Data.Top, First.Top);
  EXPECT_EQ(Data.Bottom, G->CellScreenRect(1, G->TopRow() + G->VisibleRowCount() - 1).Bottom)
      << "the rows in view end the data rectangle, the footers are outside it";

  G->SetOptions(G->Options() - TDBGridOptions{dgIndicator, dgTitles});
  G->STFilter()->SetVisible(false);
  ExpectAreas(G, {
      {"no titles: row 0 is data row 0", 0, 0, caDataZk, raDataZk, 0, 0},
      {"no indicator: column 0 is data", 0, 3, caDataZk, raDataZk, 0, 3},
  });

  G->SetOptions(G->Options() + TDBGridOptions{dgTitles});
  G->STFilter()->SetLocation(stflInTitleFilterZk);
  G->STFilter()->SetVisible(true);
  ASSERT_EQ(G->TopDataOffset(), 1);
  ExpectAreas(G, {
      {"filter in the title: the title row", 0, 0, caDataZk, raTitleZk, 0, 0},
      {"and the data right under it", 0, 1, caDataZk, raDataZk, 0, 0},
  });
}

// A grid whose filter row count changes without a new layout: the row between the titles and
// the data box belongs to no area.
class TDisagreeingGrid : public TDBGridZk {
public:
  using TDBGridZk::TDBGridZk;
  bool NoFilter = false;
  int FilterRowCount() override { return NoFilter ? 0 : TDBGridZk::FilterRowCount(); }
};

TEST(DBGridZkCellArea, ARowOutsideEveryAreaRaisesTheAlgorithmError) {
  TDBGridOnForm F(5);
  auto* G = new TDisagreeingGrid(F.Form);
  G->SetParent(F.Form);
  G->SetBounds(10, 10, 300, 200);
  G->STFilter()->SetVisible(true);
  G->SetDataSource(F.Source);
  ASSERT_EQ(G->TopDataOffset(), 2);
  G->NoFilter = true;
  int AreaCol = 0, AreaRow = 0;
  try {
    G->GetCellType(1, 1, AreaCol, AreaRow);
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Algorithm error in TCustomDBGridZk.GetCellType");
  }
  EXPECT_EQ(G->GetCellType(1, 2, AreaCol, AreaRow).RowArea, raDataZk);
}

// Dragging beyond the bottom edge brings the record after the last one in view, beyond the top
// the one before the first; left and right still move the base grid's anchor.
TEST(DBGridZkCellArea, AutoScrollStepsThroughTheRecordsPastTheBuffer) {
  TDBGridOnForm F(40, 520, 200);
  TDBGridZk* G = F.Grid;
  const int Rows = G->DataLink()->RecordCount();
  ASSERT_LT(Rows, 40);
  G->AutoScrollStep(8);
  EXPECT_EQ(F.Set->RecNo(), Rows + 1);
  EXPECT_EQ(G->DataLink()->ActiveRecord(), Rows - 1) << "the new record is the last one in view";
  const int FirstInView = F.Set->RecNo() - G->DataLink()->ActiveRecord();
  G->AutoScrollStep(4);
  EXPECT_EQ(F.Set->RecNo(), FirstInView - 1);
  EXPECT_EQ(G->DataLink()->ActiveRecord(), 0);
  const int Col = G->Col();
  G->AutoScrollStep(2);
  EXPECT_EQ(G->Anchor().X, Col + 1);
  EXPECT_EQ(F.Set->RecNo(), FirstInView - 1) << "a sideways step leaves the dataset alone";
}

TEST(DBGridZkCellArea, AFrozenCurrentColumnNeverScrollsTheGrid) {
  TDBGridOnForm F(10, 220, 200);
  TDBGridZk* G = F.Grid;
  G->SetFrozenCols(1);
  const int Last = G->ColCount() - 1;
  G->SetOriginCol(Last);
  EXPECT_EQ(G->OriginCol(), Last);
  const int Left = G->LeftCol();
  ASSERT_GT(Left, G->FixedCols()) << "the last column was scrolled into view";
  G->SetOriginCol(1);
  EXPECT_EQ(G->Col(), 1);
  EXPECT_EQ(G->LeftCol(), Left) << "the frozen column is in view already";
  G->SetOriginCol(G->FixedCols());
  EXPECT_EQ(G->LeftCol(), G->FixedCols());
}

}  // namespace
