// DBGridZkRightToLeftScreenTest.cpp - a data grid in right-to-left mode on a real X server with
// a window manager, driven through X input: the indicator and titles, a cut cell's hint, the
// cell editor with its button and dropped list, and a title's filter list; each photographed.
//
// Runs only on the xcb platform:
//   scripts/xvfb-test.sh "1024x768x24 -dpi 96" env QT_QPA_PLATFORM=xcb vorenta_grid_tests
//       --gtest_filter=DBGridRightToLeftScreen.*
// The pictures go to the folder $VORENTA_SHOTS names (dbgrid-rtl-*.png), when it is set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/SysLocale.h"

namespace {

void Shoot(const char* Name) {
  if (const char* Dir = std::getenv("VORENTA_SHOTS"))
    SaveScreenToPng(Utf8ToString(std::string(Dir) + "/" + Name));
}

TPoint Middle(TDBGridZk* G, const TRect& R) {
  return G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

TEST(DBGridRightToLeftScreen, GridHintEditorAndFilterListUnderAWindowManager) {
  if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
  InitControls();
  Application->Initialize();
  xinput::TWindowManager Manager;
  if (!Manager.Running()) GTEST_SKIP() << "openbox did not start";
  SetMiddleEastLocaleForTests(true);
  {
    TDBGridOnForm F(0, 560, 300);
    F.Form->SetCaption(u"\u05E6\u05D1\u05E2\u05D9\u05DD");
    // Paints of a tinting shop, named in Hebrew; the first name longer than its column.
    auto* Table = new TMemTableZk(F.Form);
    Table->FieldDefs()->Add(u"ID", ftInteger);
    Table->FieldDefs()->Add(u"NAME", ftWideString, 40);
    Table->FieldDefs()->Add(u"PRICE", ftCurrency);
    Table->CreateDataSet();
    const String Names[] = {
        u"\u05E6\u05D1\u05E2 \u05D7\u05D5\u05E5 \u05D0\u05E7\u05E8\u05D9\u05DC\u05D9 \u05DC\u05D1\u05DF.",
        u"\u05DC\u05DB\u05D4", u"\u05D3\u05D9\u05DC\u05D5\u05DC", u"\u05E6\u05D1\u05E2 \u05D0\u05D3\u05D5\u05DD"};
    for (int I = 1; I <= 12; ++I) Table->AppendRecord({I, Names[(I - 1) % 4], 12.5 * I});
    Table->First();
    F.Source->SetDataSet(Table);
    F.Form->SetBiDiMode(bdRightToLeft);
    TDBGridZk* G = F.Grid;
    G->SetShowHint(true);
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetFooterRowCount(1);
    G->STFilter()->SetVisible(true);
    G->STFilter()->SetLocation(stflInTitleFilterZk);
    ASSERT_TRUE(G->UseRightToLeftAlignment()) << "the grid follows its form";
    TColumnZk* Name = G->FindFieldColumn(u"NAME");
    Name->SetWidth(90);
    Name->SetToolTips(true);
    Name->Title()->SetCaption(u"\u05E9\u05DD \u05D4\u05DE\u05D5\u05E6\u05E8");
    Name->Footer()->SetValueType(fvtCount);
    Name->PickList()->SetCommaText(u"\"\u05E6\u05D1\u05E2 \u05DC\u05D1\u05DF\",\u05DC\u05DB\u05D4,\u05D3\u05D9\u05DC\u05D5\u05DC");
    ASSERT_TRUE(xinput::WaitForWindowFocus(F.Form));
    const int NameCol = G->ColumnIndexToGridCol(Name->Index());

    // The indicator at the right, the first column beside it, the name column after it.
    const TRect Indicator = G->CellScreenRect(0, G->TopDataOffset());
    EXPECT_EQ(Indicator.Right, G->ClientWidth());
    EXPECT_LT(G->CellScreenRect(NameCol, 0).Right, G->CellScreenRect(NameCol - 1, 0).Left + 1);
    Shoot("dbgrid-rtl-grid.png");

    // The cut name's hint ends at the cell's right edge and reads right to left.
    const TRect Cut = G->CellScreenRect(NameCol, G->TopDataOffset());
    xinput::MoveTo(Middle(G, Cut));
    THintWindow* Hint = nullptr;
    ASSERT_TRUE(xinput::WaitFor([&] {
      Hint = Application->HintWindow();
      return Hint && IsWindowVisible(Hint);
    }));
    TRect Shown;
    GetWindowRect(Hint, Shown);
    EXPECT_EQ(Shown.Right, G->ClientToScreen({Cut.Right + 1, 0}).X);
    EXPECT_EQ(Shown.Top, G->ClientToScreen({0, Cut.Top - 1}).Y);
    EXPECT_TRUE(Hint->UseRightToLeftReading());
    xinput::WaitFor([] { return false; }, 200);   // the X server paints the window
    Shoot("dbgrid-rtl-hint.png");

    // The editor of the second row's name: its button at the left end, the list under it hung
    // from the editor's right end.
    const TRect Second = G->CellScreenRect(NameCol, G->TopDataOffset() + 1);
    xinput::Click(Middle(G, Second));
    ASSERT_TRUE(xinput::WaitFor([&] { return G->Row() == G->TopDataOffset() + 1 && G->Col() == NameCol; }));
    xinput::Key("F2");
    ASSERT_TRUE(xinput::WaitFor([&] { return G->DBInplaceEdit() && G->DBInplaceEdit()->EditorVisible(); }));
    TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
    EXPECT_EQ(Edit->MainButton()->Left(), 0);
    EXPECT_GE(Edit->EditTextRect().Left, Edit->ButtonsWidth());
    Shoot("dbgrid-rtl-editor.png");
    xinput::Key("alt+Down");
    ASSERT_TRUE(xinput::WaitFor([&] { return Edit->ListVisible(); }));
    TRect List, Editor;
    GetWindowRect(Edit->PickListBox(), List);
    GetWindowRect(Edit, Editor);
    EXPECT_EQ(List.Right, Editor.Right);
    xinput::WaitFor([] { return false; }, 200);
    Shoot("dbgrid-rtl-picklist.png");
    xinput::Key("Escape");
    ASSERT_TRUE(xinput::WaitFor([&] { return !Edit->ListVisible(); }));
    xinput::Key("Escape");

    // The name title's filter button at its left end opens the list of values, their check
    // boxes at the right.
    const TRect Title = G->CellScreenRect(NameCol, G->TitleOffset() - 1);
    xinput::Click(G->ClientToScreen({Title.Left + 6, (Title.Top + Title.Bottom) / 2}));
    ASSERT_TRUE(xinput::WaitFor([&] { return InTitleFilterListVisible(G); }));
    TPopupListboxZk* Values = G->STFilter()->InTitleListbox;
    xinput::WaitFor([] { return false; }, 200);
    Shoot("dbgrid-rtl-filterlist.png");
    TRect ListRect;
    GetWindowRect(Values, ListRect);
    EXPECT_GT(ListRect.Width(), 0);
    CloseInTitleFilterList(G, false);
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

}  // namespace
