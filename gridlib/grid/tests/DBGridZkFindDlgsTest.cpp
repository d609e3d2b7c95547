// DBGridZkFindDlgsTest.cpp - the grids' find dialog over the "ITEMS" grid: its form, the column
// list, "Все" from the first record then onward, Ctrl reversing, "<All>", keys, and the tree
// row over a memory table in tree view (Ctrl+F on the grid: DBGridZkFindScreenTest.cpp).
#include <gtest/gtest.h>

#include "gridlib/grid/DBGridZkFindDlgs.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/toolkit/DBCtrlsZk.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"

namespace {

// Rows: ID 1..10, NAME cycles "Краска", "O'Neil", "a\tb", "", Null; QTY = 2 * ID.
struct TFindFixture {
  TDBGridOnForm F{10};
  TDBGridZkFindDlg* Dlg = nullptr;
  // Moves to record StartRecNo with First then MoveBy(StartRecNo - 1), so the default of 3 gives
  // MoveBy(2). It then selects the grid column for column index StartColumn and opens the dialog
  // with Text as the pattern.
  explicit TFindFixture(const String& Text, int StartRecNo = 3, int StartColumn = 1) {
    F.Set->First();
    F.Set->MoveBy(StartRecNo - 1);
    F.Grid->SetCol(F.Grid->ColumnIndexToGridCol(StartColumn));
    ShowGridFindDialog(F.Grid, Text, u"", false);
    Dlg = DBGridZkFindDlg();
  }
  // Ctrl is held only around the click, so the next call starts with Ctrl up. The result is the
  // record the dataset ends on, which is unchanged when nothing is found.
  int Find(bool Ctrl = false) {
    SetKeyState(VK_CONTROL, Ctrl);
    Dlg->bFind->Click();
    SetKeyState(VK_CONTROL, false);
    return F.Set->RecNo();
  }
};

TEST(DBGridZkFindDlg, FormAndColumnList) {
  TFindFixture X(u"Кр");
  TDBGridZkFindDlg* D = X.Dlg;
  ASSERT_TRUE(D);
  EXPECT_EQ(D->Caption(), u"Поиск");
  EXPECT_TRUE(D->Visible());
  EXPECT_EQ(D->FormStyle(), fsStayOnTop);
  EXPECT_EQ(D->ClientWidth(), 467);
  EXPECT_EQ(D->ClientHeight(), 115) << "cut to the tree row's top over an ordinary dataset";
  EXPECT_FALSE(D->dbcTreeFindRange->Visible());
  EXPECT_FALSE(D->Label4->Visible());
  EXPECT_EQ(D->cbText->Text(), u"Кр");
  EXPECT_EQ(D->cbMatchinType->Text(), u"С любой части поля");
  EXPECT_EQ(D->cbFindDirection->Text(), u"Все");
  EXPECT_FALSE(D->cbCharCase->Checked());
  EXPECT_TRUE(D->cbUseFormat->Checked());
  EXPECT_EQ(D->ActiveControl(), D->cbText);
  TStrings* Items = D->cbFindIn->Items();
  // The list holds the visible columns and then "<All>", which is last and has no column object;
  // seven items here means six visible columns.
  ASSERT_EQ(Items->Count(), 7);
  EXPECT_EQ(Items->Strings(1), u"NAME");
  EXPECT_EQ(Items->Objects(1), X.F.Grid->Columns()->Items(1));
  EXPECT_EQ(Items->Strings(6), u"<All>");
  EXPECT_EQ(Items->Objects(6), nullptr);
  EXPECT_EQ(D->cbFindIn->KeyItems()->Text(), Items->Text());
  EXPECT_EQ(D->cbFindIn->ItemIndex(), 1) << "the grid's current column";
  // The same dialog serves the next call; a hidden column leaves the list.
  X.F.Grid->Columns()->Items(3)->SetVisible(false);
  // The dialog is shown again with an empty pattern, and the column list is rebuilt from the
  // columns that are visible now.
  ShowGridFindDialog(X.F.Grid, u"", u"", false);
  EXPECT_EQ(DBGridZkFindDlg(), D);
  EXPECT_EQ(D->cbFindIn->Items()->Count(), 6);
}

TEST(DBGridZkFindDlg, AllStartsAtTheFirstRecordOnceThenGoesOnAndCtrlReverses) {
  // "Краска" is in records 1 and 6, since NAME repeats every five rows.
  TFindFixture X(u"Краска", 3);
  EXPECT_TRUE(X.Dlg->IsFirstTry());
  EXPECT_EQ(X.Find(), 1) << "the first search of \"Все\" starts at the first record";
  EXPECT_FALSE(X.Dlg->IsFirstTry());
  EXPECT_EQ(X.Find(), 6) << "then it continues downward from the found cell";
  EXPECT_EQ(X.Dlg->cbText->Items()->Count(), 1) << "the pattern is kept once in the history";
  EXPECT_EQ(X.Find(true), 1) << "Ctrl with \"Все\" searches upward";
  X.Dlg->cbFindDirection->SetItemIndex(0);   // "Вверх"
  X.F.Set->Last();
  // Searching upward from record 10 finds record 6 first.
  EXPECT_EQ(X.Find(), 6);
  EXPECT_EQ(X.Find(true), 6) << "Ctrl with \"Вверх\" searches downward: nothing after 6";
  X.Dlg->cbFindDirection->SetItemIndex(1);   // "Вниз"
  // Searching upward from record 6 finds record 1.
  EXPECT_EQ(X.Find(true), 1) << "Ctrl with \"Вниз\" searches upward";
  // A changed pattern searches "Все" from the first record again.
  X.Dlg->cbFindDirection->SetItemIndex(2);
  // "O'Neil" is in records 2 and 7. The new pattern makes the next "Все" search start at record 1,
  // even though the grid is on record 10.
  X.Dlg->cbText->SetText(u"O'Neil");
  EXPECT_TRUE(X.Dlg->IsFirstTry());
  X.F.Set->Last();
  EXPECT_EQ(X.Find(), 2);
  // Letter case counts only when asked for.
  X.Dlg->cbText->SetText(u"o'neil");
  // The changed pattern again starts at record 1, and the case-blind match finds record 2.
  EXPECT_EQ(X.Find(), 2);
  // With case counting, "O'NEIL" matches no record.
  X.Dlg->cbCharCase->SetChecked(true);
  X.Dlg->cbText->SetText(u"O'NEIL");
  X.F.Set->Last();
  EXPECT_EQ(X.Find(), 10) << "not found: the grid stays where it was";
}

TEST(DBGridZkFindDlg, AllColumnsWholeCellsFromTheFirstCellAndMatchSelectsTheColumn) {
  // The search starts on record 5 in column 4. In the first search the starting cell is not used
  // as the starting point.
  TFindFixture X(u"8", 5, 4);
  X.Dlg->cbFindIn->SetItemIndex(X.Dlg->cbFindIn->Items()->Count() - 1);   // "<All>"
  X.Dlg->cbMatchinType->SetItemIndex(1);                                  // "Поля целиком"
  // A whole-cell "8" is QTY in record 4 (2 × 4) and ID in record 8, and record 4 comes first.
  EXPECT_EQ(X.Find(), 4);
  EXPECT_EQ(X.F.Grid->SelectedIndex(), 3) << "QTY 8 is in the fourth column";
  // A whole-cell "1" matches only ID 1. ID 10 reads "10", and every QTY is even.
  X.Dlg->cbText->SetText(u"1");
  EXPECT_EQ(X.Find(), 1) << "the first record's first column is searched too";
  EXPECT_EQ(X.F.Grid->SelectedIndex(), 0);
}

TEST(DBGridZkFindDlg, EnterFindsAndEscapeCloses) {
  TFindFixture X(u"O'Neil", 1);
  X.Dlg->cbText->SetFocus();
  // The first Enter searches from record 1 and lands on record 2. The second Enter goes on
  // downward to record 7.
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(X.F.Set->RecNo(), 2);
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(X.F.Set->RecNo(), 7);
  EXPECT_TRUE(X.Dlg->Visible());
  SimulateKeyPress(VK_ESCAPE, {}, u'\x1b');
  EXPECT_FALSE(X.Dlg->Visible());
}

TEST(DBGridZkFindDlg, TreeRowOnlyOverAMemoryTableInTreeView) {
  TDBGridOnForm F(3);
  // Record 2 is the child of record 1 through PARENT_ID, which gives the table a two-level tree.
  auto* Table = new TMemTableZk(F.Form);
  Table->FieldDefs()->Add(u"ID", ftInteger);
  Table->FieldDefs()->Add(u"PARENT_ID", ftInteger);
  Table->CreateDataSet();
  Table->AppendRecord({1, Variant::MakeNull()});
  Table->AppendRecord({2, 1});
  Table->SetTreeKeyFields(u"ID", u"PARENT_ID");
  F.Source->SetDataSet(Table);
  ShowGridFindDialog(F.Grid, u"", u"", false);
  TDBGridZkFindDlg* D = DBGridZkFindDlg();
  EXPECT_FALSE(D->dbcTreeFindRange->Visible()) << "a memory table not in tree view";
  Table->SetTreeViewActive(true);
  // The dialog is shown again because the tree row is decided when the dialog is shown.
  ShowGridFindDialog(F.Grid, u"", u"", false);
  EXPECT_TRUE(D->dbcTreeFindRange->Visible());
  EXPECT_TRUE(D->Label4->Visible());
  // With the tree row shown, the height is not cut to the tree row's top as it is over an ordinary
  // dataset.
  EXPECT_EQ(D->Height(), D->SourceHeight());
  EXPECT_EQ(D->dbcTreeFindRange->Text(), u"Во всех ветвях");
}

}  // namespace
