// DBGridZkDetailPanelScreenTest.cpp - the row detail panel driven by a user's pointer and keys
// through the X server (XTest) under a window manager: the box clicked on the current row and
// on another row, the cell editor typed into over a row with an open panel, a panel opened on
// the last row in view, and the grid scrolled sideways under an open panel. What the panel
// shows is read back from the X server's screen.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/tests/Pump.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

void Shot(const char* Name) {
  if (const char* Dir = std::getenv("VORENTA_SHOTS"))
    SaveScreenToPng(Utf8ToString(std::string(Dir) + "/" + Name));
}

// The panel's colour on the screen, a pixel in from the control's top-left corner and one at
// the middle of its left edge (what is painted there is the panel, not a cell or the editor).
constexpr TColor PanelColor = 0x00C0F0F0;

class DBGridDetailScreen : public xinput::UnderWindowManager {
protected:
  void SetUpWindows() override {
    F = std::make_unique<TDBGridOnForm>(30, 560, 400);
    G = F->Grid;
    F->Form->SetCaption(u"Строка с панелью");
    G->RowDetailPanel()->SetHeight(80);
    G->RowDetailPanel()->SetColor(PanelColor);
    G->RowDetailPanel()->SetActive(true);
    auto* Label = new TLabel(F->Form);
    Label->SetParent(G->RowDetailPanelControl());
    Label->SetCaption(u"Рецептура");
    Label->SetBounds(8, 8, 200, 20);
    ASSERT_TRUE(xinput::WaitForWindowFocus(F->Form));
    G->SetFocus();
    Pump(10);
  }
  TPoint ScreenOf(TPoint Client) { return G->ClientToScreen(Client); }
  // A click after the double-click time: two presses at one point are two clicks, as a user
  // makes them.
  void Click(TPoint At) {
    Pump(35);
    xinput::Click(At);
  }
  TPoint BoxOf(int DataRow) {
    const TRect R = G->CellScreenRect(G->IndicatorOffset(), G->TopDataOffset() + DataRow);
    return ScreenOf({R.Left + 9, R.Top + G->StdDefaultRowHeight() / 2});
  }
  bool PanelShownOnScreen() {
    TWinControl* P = G->RowDetailPanelControl();
    if (!P->Visible()) return false;
    const TRect B = P->BoundsRect();
    const TPoint At = ScreenOf({B.Left + B.Width() / 2, B.Top + B.Height() - 6});
    return xinput::ScreenPixel(At) == ColorToRGB(PanelColor);
  }
  bool EditorShown() { return G->InplaceEditor() && G->InplaceEditor()->EditorVisible(); }

  std::unique_ptr<TDBGridOnForm> F;
  TDBGridZk* G = nullptr;
};

TEST_F(DBGridDetailScreen, TheBoxOpensAndClosesThePanelOnTheCurrentRowAndOnAnother) {
  Click(BoxOf(0));
  ASSERT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000)) << "no panel on the screen";
  EXPECT_EQ(F->Set->RecNo(), 1);
  EXPECT_FALSE(EditorShown());
  Shot("dbgrid-detail-x-open.png");
  Click(BoxOf(0));
  ASSERT_TRUE(xinput::WaitFor([&] { return !G->RowDetailPanel()->Visible(); }, 3000));
  EXPECT_FALSE(G->RowDetailPanelControl()->Visible());
  EXPECT_FALSE(EditorShown());
  // The plus of the fourth row: the record moves there and the panel opens under it.
  Click(BoxOf(3));
  ASSERT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000));
  EXPECT_EQ(F->Set->RecNo(), 4);
  const TRect Row = G->CellScreenRect(G->IndicatorOffset(), G->TopDataOffset() + 3);
  EXPECT_EQ(G->RowDetailPanelControl()->BoundsRect().Top, Row.Top + G->StdDefaultRowHeight());
  Shot("dbgrid-detail-x-other-row.png");
}

TEST_F(DBGridDetailScreen, TheEditorOverARowWithAnOpenPanelLeavesThePanelShown) {
  Click(BoxOf(1));
  ASSERT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000));
  ASSERT_EQ(F->Set->RecNo(), 2);
  TColumnZk* Qty = G->FindFieldColumn(u"QTY");
  const TRect Cell = G->CellRect(G->ColumnIndexToGridCol(Qty->Index()), G->Row());
  const TPoint At = ScreenOf({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
  Click(At);
  Click(At);
  ASSERT_TRUE(xinput::WaitFor([&] { return EditorShown(); }, 3000)) << "no editor";
  xinput::Key("ctrl+a");
  xinput::Key("7");
  xinput::Key("5");
  ASSERT_TRUE(xinput::WaitFor([&] { return G->InplaceEditor()->Text() == u"75"; }, 3000));
  Pump(5);
  const TRect E = G->InplaceEditor()->BoundsRect();
  const TRect Panel = G->RowDetailPanelControl()->BoundsRect();
  EXPECT_LE(E.Bottom, Panel.Top) << "the editor covers the panel";
  EXPECT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); })) << "the panel is not seen under the editor";
  // Right under the editor the screen shows the panel, not the editor.
  const TPoint UnderEditor = ScreenOf({(E.Left + E.Right) / 2, Panel.Top + 12});
  EXPECT_TRUE(xinput::WaitFor([&] { return xinput::ScreenPixel(UnderEditor) == ColorToRGB(PanelColor); }))
      << std::hex << xinput::ScreenPixel(UnderEditor);
  Shot("dbgrid-detail-x-editor.png");
  xinput::Key("Return");
  ASSERT_TRUE(xinput::WaitFor([&] { return F->Set->FieldByName(u"QTY")->AsInteger() == 75; }, 3000));
  EXPECT_EQ(F->Set->RecNo(), 2);
}

TEST_F(DBGridDetailScreen, APanelOpenedOnTheLastRowInViewComesIntoViewWhole) {
  xinput::Key("ctrl+End");
  ASSERT_TRUE(xinput::WaitFor([&] { return F->Set->RecNo() == 30; }, 3000));
  Pump(5);
  const int Top = G->TopRow();
  Click(BoxOf(G->Row() - G->TopDataOffset()));
  ASSERT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000));
  const TRect Panel = G->RowDetailPanelControl()->BoundsRect();
  EXPECT_EQ(Panel.Height(), 80) << "the panel is cut";
  EXPECT_LE(Panel.Bottom, G->GridClientSize().cy);
  EXPECT_GT(G->TopRow(), Top);
  EXPECT_EQ(F->Set->RecNo(), 30);
  Shot("dbgrid-detail-x-last-row.png");
  // Ctrl+End again on the last record refreshes the rows from the top: the panel stays whole.
  // The same place before and after: the check needs the key handled, which Key makes sure of
  // (it returns once the program has received the key), and what it drew on the server.
  xinput::Key("ctrl+End");
  xinput::WaitPainted();
  ASSERT_TRUE(G->RowDetailPanel()->Visible());
  EXPECT_EQ(G->RowDetailPanelControl()->BoundsRect().Height(), 80) << "squashed by the refresh";
  EXPECT_TRUE(PanelShownOnScreen());
  Shot("dbgrid-detail-x-last-row-refreshed.png");
}

// Ctrl+Right scrolls the first column's pixels out of view: the open panel stays on the screen
// under its row, reaching left to the indicator, and Ctrl+Left brings the box strip back.
TEST_F(DBGridDetailScreen, ThePanelStaysOnTheScreenWhenTheGridScrollsSideways) {
  Click(BoxOf(0));
  ASSERT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000));
  const int Row = G->TopDataOffset();
  const int DataLeft = G->CellScreenRect(0, Row).Right + G->GridLineWidth();
  xinput::Key("ctrl+Right");
  ASSERT_TRUE(xinput::WaitFor([&] { return G->SelectedIndex() == G->Columns()->Count() - 1; }, 3000));
  EXPECT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000)) << "no panel on the screen";
  const TRect Panel = G->RowDetailPanelControl()->BoundsRect();
  EXPECT_EQ(Panel.Left, DataLeft);
  const TPoint LeftEnd = ScreenOf({DataLeft + 4, Panel.Bottom - 6});
  EXPECT_TRUE(xinput::WaitFor([&] { return xinput::ScreenPixel(LeftEnd) == ColorToRGB(PanelColor); }))
      << std::hex << xinput::ScreenPixel(LeftEnd);
  Shot("dbgrid-detail-x-scrolled.png");
  xinput::Key("ctrl+Left");
  ASSERT_TRUE(xinput::WaitFor([&] { return G->SelectedIndex() == 0; }, 3000));
  EXPECT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000));
  EXPECT_EQ(G->RowDetailPanelControl()->BoundsRect().Left, DataLeft + 18);
  EXPECT_TRUE(xinput::WaitFor([&] { return xinput::ScreenPixel(LeftEnd) != ColorToRGB(PanelColor); }))
      << "the box strip is not seen left of the panel";
  Shot("dbgrid-detail-x-scrolled-back.png");
}

// Typing into an edit on the open panel, then Ctrl+Up: the focus goes back to the grid.
TEST_F(DBGridDetailScreen, CtrlUpInThePanelsEditGoesBackToTheGrid) {
  auto* Edit = new TEdit(F->Form);
  Edit->SetParent(G->RowDetailPanelControl());
  Edit->SetBounds(8, 32, 160, 22);
  Click(BoxOf(0));
  ASSERT_TRUE(xinput::WaitFor([&] { return PanelShownOnScreen(); }, 3000));
  Pump(5);
  Click(ScreenOf(G->RowDetailPanelControl()->ClientToParent({20, 40})));
  ASSERT_TRUE(xinput::WaitFor([&] { return Edit->Focused(); }, 3000));
  xinput::Type("abc");
  ASSERT_TRUE(xinput::WaitFor([&] { return Edit->Text() == u"abc"; }));
  Shot("dbgrid-detail-x-edit-on-panel.png");
  xinput::Key("ctrl+Up");
  EXPECT_TRUE(xinput::WaitFor([&] { return G->Focused(); }, 3000)) << "the focus stayed in the edit";
  EXPECT_EQ(F->Set->RecNo(), 1) << "the grid did not move";
}

}  // namespace
