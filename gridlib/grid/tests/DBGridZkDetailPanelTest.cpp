// DBGridZkDetailPanelTest.cpp - the row detail panel over record moves: a move through the grid
// or the dataset closes it and gives the row its height back; a refused close keeps the grid on
// its record, and a panel kept open by the refusal follows the current row without covering
// the rows below it.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/WinApi.h"

namespace {

class DBGridZkDetailPanel : public ::testing::Test {
protected:
  void SetUp() override {
    G->RowDetailPanel()->SetHeight(60);
    G->RowDetailPanel()->SetActive(true);
    F.Set->First();
    G->RowDetailPanel()->SetVisible(true);
    ASSERT_TRUE(G->RowDetailPanel()->Visible());
  }
  int Std() { return G->StdDefaultRowHeight(); }
  int GridRowOf(int DataRow) { return G->TopDataOffset() + DataRow; }

  TDBGridOnForm F{8, 520, 320};
  TDBGridZk* G = F.Grid;
};

TEST_F(DBGridZkDetailPanel, MovesCloseThePanelAndGiveTheRowItsHeightBack) {
  ASSERT_EQ(G->RowHeight(GridRowOf(0)), Std() + 60);
  G->SetFocus();
  SimulateKeyPress(VK_DOWN, {}, 0, G);
  EXPECT_EQ(F.Set->RecNo(), 2);
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
  EXPECT_FALSE(G->RowDetailPanelControl()->Visible());
  for (int R = 0; R < 3; ++R) EXPECT_EQ(G->RowHeight(GridRowOf(R)), Std()) << "row " << R;
  // A move of the dataset itself closes it as well.
  G->RowDetailPanel()->SetVisible(true);
  F.Set->Next();
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
  EXPECT_EQ(G->RowHeight(GridRowOf(1)), Std());
}

TEST_F(DBGridZkDetailPanel, RefusedCloseKeepsTheRecordAndThePanelOffTheNextRows) {
  G->SetOnRowDetailPanelHide([](TCustomDBGridZk*, bool& CanHide) { CanHide = false; });
  EXPECT_EQ(G->MoveBy(1), 0);
  EXPECT_EQ(F.Set->RecNo(), 1) << "the refused close stops the move";
  // The dataset moves anyway: the panel stays open under the new current row.
  F.Set->Next();
  ASSERT_TRUE(G->RowDetailPanel()->Visible());
  EXPECT_EQ(G->RowHeight(GridRowOf(0)), Std()) << "the old row gives the panel's height back";
  EXPECT_EQ(G->RowHeight(GridRowOf(1)), Std() + 60);
  const TRect Row1 = G->CellScreenRect(G->IndicatorOffset(), GridRowOf(1));
  const TRect Row2 = G->CellScreenRect(G->IndicatorOffset(), GridRowOf(2));
  const TRect Panel = G->RowDetailPanelControl()->BoundsRect();
  EXPECT_EQ(Panel.Top, Row1.Top + Std());
  EXPECT_LE(Panel.Bottom, Row2.Top) << "the panel covers the next record";
  SaveShot(F.Form, "dbgrid-detail-after-move.png");
}

}  // namespace
