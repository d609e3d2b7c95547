// DBGridZkDetailPanelTest.cpp - the row detail panel over record moves: a move through the grid
// or the dataset closes it and gives the row its height back; a refused close keeps the grid on
// its record, and a panel kept open by the refusal follows the current row without covering
// the rows below it. The box strip on every row opens and closes it by the mouse; the cell
// editor sits over the row's own data, never over the panel; a panel opened low in the grid
// scrolls into view.
#include <gtest/gtest.h>

#include <functional>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/StdCtrls.h"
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

// (Down enters an open panel; Up leaves the record.)
TEST_F(DBGridZkDetailPanel, MovesCloseThePanelAndGiveTheRowItsHeightBack) {
  ASSERT_EQ(G->RowHeight(GridRowOf(0)), Std() + 60);
  G->SetFocus();
  SimulateKeyPress(VK_NEXT, {}, 0, G);
  EXPECT_GT(F.Set->RecNo(), 1);
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
  EXPECT_FALSE(G->RowDetailPanelControl()->Visible());
  for (int R = 0; R < 3; ++R) EXPECT_EQ(G->RowHeight(GridRowOf(R)), Std()) << "row " << R;
  // A move of the dataset itself closes it as well.
  F.Set->SetRecNo(2);
  G->RowDetailPanel()->SetVisible(true);
  F.Set->Next();
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
  EXPECT_EQ(G->RowHeight(GridRowOf(1)), Std());
  // Up from an open panel's record.
  G->RowDetailPanel()->SetVisible(true);
  SimulateKeyPress(VK_UP, {}, 0, G);
  EXPECT_EQ(F.Set->RecNo(), 2);
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
  EXPECT_EQ(G->RowHeight(GridRowOf(2)), Std());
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

// Where the box of a data row is, in client coordinates: the middle of the 18-pixel strip at the
// left of the first column.
TPoint BoxOf(TDBGridZk* G, int GridRow) {
  const TRect R = G->CellScreenRect(G->IndicatorOffset(), GridRow);
  return {R.Left + 9, R.Top + G->StdDefaultRowHeight() / 2};
}

TEST_F(DBGridZkDetailPanel, TheRowsCellsAndTheEditorEndAboveThePanelAndRightOfTheBoxStrip) {
  const int Row = GridRowOf(0), First = G->IndicatorOffset();
  const TRect Whole = G->CellScreenRect(First, Row);
  const TRect Cell = G->CellRect(First, Row);
  EXPECT_EQ(Cell.Left, Whole.Left + 18);
  EXPECT_EQ(Cell.Right, Whole.Right);
  const TRect Panel = G->RowDetailPanelControl()->BoundsRect();
  EXPECT_LE(Cell.Bottom, Panel.Top);
  EXPECT_GT(Cell.Height(), Std() - 3);
  EXPECT_EQ(Panel.Left, Whole.Left + 18);
  // The second column has no strip; its cell too ends above the panel.
  EXPECT_EQ(G->CellRect(First + 1, Row).Left, G->CellScreenRect(First + 1, Row).Left);
  EXPECT_LE(G->CellRect(First + 1, Row).Bottom, Panel.Top);
  G->SetFocus();
  G->ShowCellEditor();
  auto* Edit = G->InplaceEditor();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  const TRect E = Edit->BoundsRect();
  EXPECT_LE(E.Bottom, Panel.Top) << "the editor covers the panel";
  EXPECT_GE(E.Left, Whole.Left + 18) << "the editor covers the box";
  SaveShot(F.Form, "dbgrid-detail-editor.png");
}

// Scrolled sideways, by columns or by pixels, the panel stays under its row: it starts right of
// the box strip of the first scrolled column, goes left with the strip as that column's pixels
// scroll out, stops at the fixed columns and ends where the cells end. Ctrl+Right scrolls the
// first column's pixels out of view entirely, leaving only its grid line.
TEST_F(DBGridZkDetailPanel, TheControlStaysUnderItsRowWhenTheGridScrollsSideways) {
  G->SetFocus();
  const int Row = GridRowOf(0), Line = G->GridLineWidth();
  const int DataLeft = G->CellScreenRect(0, Row).Right + Line;   // right of the indicator
  auto Thumb = [&](int Pixels) { G->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, Pixels), 0); };
  struct TCase {
    const char* Name;
    std::function<void()> Scroll;
    int Left;
  };
  const TCase Cases[] = {
      {"by a column", [&] { G->SetLeftCol(G->IndicatorOffset() + 1); }, DataLeft + 18},
      {"by pixels within the box strip", [&] { Thumb(5); }, DataLeft + 13},
      {"by pixels past the box strip", [&] { Thumb(40); }, DataLeft},
      {"Ctrl+Right to the last column", [&] { SimulateKeyPress(VK_RIGHT, {ssCtrl}, 0, G); }, DataLeft},
      {"Ctrl+Left back to the first column", [&] { SimulateKeyPress(VK_LEFT, {ssCtrl}, 0, G); },
       DataLeft + 18},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    C.Scroll();
    ASSERT_TRUE(G->RowDetailPanel()->Visible());
    TWinControl* Control = G->RowDetailPanelControl();
    EXPECT_TRUE(Control->Visible());
    const TRect P = Control->BoundsRect();
    const TRect Cells = G->CellsBoxRect(0, Row, G->ColCount() - 1, Row);
    EXPECT_EQ(P.Left, C.Left);
    EXPECT_EQ(P.Top, Cells.Top + Std());
    EXPECT_EQ(P.Height(), 60);
    EXPECT_LE(P.Right, Cells.Right);
    EXPECT_GE(P.Right, Cells.Right - 2 * Line);
  }
  SimulateKeyPress(VK_RIGHT, {ssCtrl}, 0, G);
  SaveShot(F.Form, "dbgrid-detail-scrolled.png");
}

// The box is hit where it is painted: scrolled by pixels, it goes out of view with its column,
// and the pixels right of it are the cell's.
TEST_F(DBGridZkDetailPanel, TheBoxScrolledByPixelsIsHitWhereItShows) {
  const int Row = GridRowOf(1);
  const int DataLeft = G->CellScreenRect(0, Row).Right + G->GridLineWidth();
  const int Y = G->CellScreenRect(0, Row).Top + Std() / 2;
  struct TCase {
    int Scrolled, X;
    bool Box;
  };
  const TCase Cases[] = {{0, 2, true},   {0, 17, true},  {0, 19, false}, {5, 2, true},
                         {5, 12, true},  {5, 14, false}, {30, 2, false}};
  for (const TCase& C : Cases) {
    G->Perform(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, C.Scrolled), 0);
    EXPECT_EQ(G->RowDetailExpanderAtMouse(DataLeft + C.X, Y), C.Box)
        << "scrolled by " << C.Scrolled << ", " << C.X << " pixels right of the indicator";
  }
}

TEST_F(DBGridZkDetailPanel, TheBoxOnAnyRowOpensOrClosesThePanelWithoutAnEditor) {
  G->SetFocus();
  // The minus box of the open row closes the panel and the record stays.
  SimulateClick(G, BoxOf(G, GridRowOf(0)));
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
  EXPECT_EQ(F.Set->RecNo(), 1);
  EXPECT_FALSE(G->InplaceEditor() && G->InplaceEditor()->EditorVisible());
  // The plus box of another row moves there and opens the panel under it.
  SimulateClick(G, BoxOf(G, GridRowOf(3)));
  EXPECT_EQ(F.Set->RecNo(), 4);
  EXPECT_TRUE(G->RowDetailPanel()->Visible());
  EXPECT_EQ(G->RowHeight(GridRowOf(3)), Std() + 60);
  EXPECT_FALSE(G->InplaceEditor() && G->InplaceEditor()->EditorVisible());
  // Right of the strip a press is an ordinary one: the panel closes by the move to row 1.
  const TRect Text = G->CellRect(G->IndicatorOffset(), GridRowOf(1));
  SimulateClick(G, {Text.Left + 4, (Text.Top + Text.Bottom) / 2});
  EXPECT_EQ(F.Set->RecNo(), 2);
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
}

TEST_F(DBGridZkDetailPanel, RowsThatTheProgramSaysHaveNoPanelShowNoBox) {
  G->RowDetailPanel()->SetVisible(false);
  // Odd records have a panel.
  G->SetOnCheckRowHaveDetailPanel(
      [&](TCustomDBGridZk*, bool& Has) { Has = F.Set->FieldByName(u"ID")->AsInteger() % 2 == 1; });
  struct Case {
    int DataRow;
    bool Box;
  };
  for (const Case& C : {Case{0, true}, Case{1, false}, Case{2, true}}) {
    const TPoint P = BoxOf(G, GridRowOf(C.DataRow));
    EXPECT_EQ(G->RowDetailExpanderAtMouse(P.X, P.Y), C.Box) << "row " << C.DataRow;
  }
  SimulateClick(G, BoxOf(G, GridRowOf(1)));
  EXPECT_EQ(F.Set->RecNo(), 2);
  EXPECT_FALSE(G->RowDetailPanel()->Visible());
  // Titles and the indicator have no box.
  const TRect Title = G->CellScreenRect(G->IndicatorOffset(), 0);
  EXPECT_FALSE(G->RowDetailExpanderAtMouse(Title.Left + 9, Title.Top + 3));
  EXPECT_FALSE(G->RowDetailExpanderAtMouse(3, BoxOf(G, GridRowOf(0)).Y));
}

// Down enters the open panel at its ActiveControl, else at the first tab stop; a freed
// ActiveControl is forgotten, and Ctrl+Up brings the focus back for the next Down.
TEST_F(DBGridZkDetailPanel, DownEntersAtTheActiveControlWhileItLives) {
  TWinControl* Control = G->RowDetailPanelControl();
  auto* First = new TEdit(F.Form);
  First->SetParent(Control);
  First->SetBounds(8, 8, 60, 21);
  auto* Second = new TEdit(F.Form);
  Second->SetParent(Control);
  Second->SetBounds(80, 8, 60, 21);
  G->RowDetailPanel()->SetActiveControl(Second);
  G->SetFocus();
  SimulateKeyPress(VK_DOWN);
  EXPECT_TRUE(Second->Focused());
  SimulateKeyPress(VK_UP, {ssCtrl});
  ASSERT_TRUE(G->Focused());
  delete Second;
  EXPECT_EQ(G->RowDetailPanel()->ActiveControl(), nullptr);
  SimulateKeyPress(VK_DOWN);
  EXPECT_TRUE(First->Focused());
  EXPECT_EQ(F.Set->RecNo(), 1);
}

// Down goes where the user can type: an ActiveControl that is switched off or hidden gives way
// to the first tab stop, and a control that is no tab stop is passed over.
TEST_F(DBGridZkDetailPanel, DownEntersAControlThatCanTakeTheKeys) {
  struct TCase {
    const char* Name;
    std::function<void(TEdit* Marked, TEdit* Skipped)> Arrange;
    int Focused;   // 0 Marked, 1 Skipped, 2 Last
  };
  const TCase Cases[] = {
      {"the ActiveControl", [](TEdit*, TEdit*) {}, 0},
      {"the ActiveControl switched off", [](TEdit* M, TEdit*) { M->SetEnabled(false); }, 1},
      {"the ActiveControl hidden", [](TEdit* M, TEdit*) { M->SetVisible(false); }, 1},
      {"no tab stop passed over",
       [](TEdit* M, TEdit* S) { M->SetEnabled(false); S->SetTabStop(false); }, 2},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDBGridOnForm Form(8, 520, 320);
    TDBGridZk* Grid = Form.Grid;
    Grid->RowDetailPanel()->SetHeight(60);
    Grid->RowDetailPanel()->SetActive(true);
    Grid->RowDetailPanel()->SetVisible(true);
    TEdit* Edits[3];
    for (int I = 0; I < 3; ++I) {
      Edits[I] = new TEdit(Form.Form);
      Edits[I]->SetParent(Grid->RowDetailPanelControl());
      Edits[I]->SetBounds(8 + 70 * I, 8, 60, 21);
    }
    // Tab order: Skipped, Last, Marked; the program marks the last one.
    Edits[0]->SetTabOrder(2);
    Grid->RowDetailPanel()->SetActiveControl(Edits[0]);
    C.Arrange(Edits[0], Edits[1]);
    Grid->SetFocus();
    SimulateKeyPress(VK_DOWN);
    EXPECT_TRUE(Edits[C.Focused]->Focused());
    EXPECT_EQ(Form.Set->RecNo(), 1);
  }
}

TEST(DBGridZkDetailPanelLow, APanelOpenedOnTheLastRowInViewScrollsIntoView) {
  TDBGridOnForm F(30, 520, 320);
  TDBGridZk* G = F.Grid;
  G->RowDetailPanel()->SetHeight(70);
  G->RowDetailPanel()->SetActive(true);
  F.Set->Last();
  const int Row = G->Row();
  ASSERT_GT(Row, G->TopDataOffset() + 5);
  G->RowDetailPanel()->SetVisible(true);
  ASSERT_TRUE(G->RowDetailPanel()->Visible());
  const TRect Panel = G->RowDetailPanelControl()->BoundsRect();
  EXPECT_EQ(Panel.Height(), 70) << "the panel is cut";
  EXPECT_LE(Panel.Bottom, G->GridClientSize().cy);
  EXPECT_GT(G->TopRow(), G->TopDataOffset());
  EXPECT_EQ(G->Row(), Row);
  EXPECT_EQ(F.Set->RecNo(), 30);
  // Closed, the rows fill the grid from the top again.
  G->RowDetailPanel()->SetVisible(false);
  EXPECT_EQ(G->TopRow(), G->TopDataOffset());
  SaveShot(F.Form, "dbgrid-detail-last-row.png");
}

// Ctrl+End on the last record with its panel open refreshes the rows from the top: the panel is
// brought back into view whole, not squashed under the grid's bottom edge.
TEST(DBGridZkDetailPanelLow, ARefreshKeepsAnOpenPanelOnTheLastRowWhole) {
  TDBGridOnForm F(30, 520, 320);
  TDBGridZk* G = F.Grid;
  G->RowDetailPanel()->SetHeight(70);
  G->RowDetailPanel()->SetActive(true);
  G->SetFocus();
  F.Set->Last();
  G->RowDetailPanel()->SetVisible(true);
  ASSERT_TRUE(G->RowDetailPanel()->Visible());
  SimulateKeyPress(VK_END, {ssCtrl});
  ASSERT_TRUE(G->RowDetailPanel()->Visible());
  ASSERT_EQ(F.Set->RecNo(), 30);
  const TRect Panel = G->RowDetailPanelControl()->BoundsRect();
  EXPECT_EQ(Panel.Height(), 70) << "the panel is squashed";
  EXPECT_LE(Panel.Bottom, G->GridClientSize().cy);
  const TRect Cell = G->CellScreenRect(G->IndicatorOffset(), G->Row());
  EXPECT_EQ(Panel.Bottom, Cell.Bottom) << "in its row's lower part";
}

// The panel's control is a bordered box (a client edge inside its bounds) that carries the
// panel's frame settings, and Ctrl+Up in a control on it gives the focus back to the grid
// (Up alone stays with the control).
TEST(DBGridZkDetailPanelControl, BorderedFramedAndLeftByCtrlUp) {
  TDBGridOnForm F(5, 520, 320);
  TDBGridZk* G = F.Grid;
  TWinControl* Control = G->RowDetailPanelControl();
  EXPECT_EQ(Control->ControlStyle(),
            (TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                           csDoubleClicks, csReplicatable}));
  G->RowDetailPanel()->SetHeight(80);
  G->RowDetailPanel()->SetBevelKind(bkFlat);
  G->RowDetailPanel()->SetBevelOuter(bvRaised);
  G->RowDetailPanel()->SetActive(true);
  G->RowDetailPanel()->SetVisible(true);
  ASSERT_TRUE(Control->Visible());
  EXPECT_EQ(Control->BorderStyle(), bsSingle);
  EXPECT_EQ(Control->BevelKind(), bkFlat);
  EXPECT_EQ(Control->BevelOuter(), bvRaised);
  EXPECT_LT(Control->ClientWidth(), Control->Width()) << "no border around the panel";
  G->RowDetailPanel()->SetBorderStyle(bsNone);
  EXPECT_EQ(Control->BorderStyle(), bsNone);

  auto* Edit = new TEdit(F.Form);
  Edit->SetParent(Control);
  Edit->SetBounds(8, 8, 120, 21);
  Edit->SetFocus();
  ASSERT_TRUE(Edit->Focused());
  SimulateKeyPress(VK_UP);
  EXPECT_TRUE(Edit->Focused()) << "Up alone";
  SimulateKeyPress(VK_UP, {ssCtrl});
  EXPECT_TRUE(G->Focused()) << "Ctrl+Up";
}

}  // namespace
