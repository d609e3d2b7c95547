// DBGridZkCaretKeysTest.cpp - Left, Right, Home and End in the grid's cell editor and filter
// editor: they move the caret while it can still move that way on the screen and leave the
// cell only from the line's end on their side, to the cell on that side, in left-to-right and
// right-to-left grids, for Hebrew, Latin and mixed texts.
#include <gtest/gtest.h>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char16_t* const Shalom = u"\u05E9\u05DC\u05D5\u05DD";   // "שלום": position 0 at its right end
const char16_t* const Mixed = u"ab \u05E9\u05DC\u05D5\u05DD";  // "ab שלום": its end in the middle

struct TMirroredLocale {
  TMirroredLocale() { SetMiddleEastLocaleForTests(true); }
  ~TMirroredLocale() { SetMiddleEastLocaleForTests(std::nullopt); }
};

// The columns ID, NAME, PRICE stand left to right, or right to left in a mirrored grid.
struct TCaretCase {
  const char* Name;
  const char16_t* Text;
  bool Mirrored;
  int SelStart;   // -1: the whole text selected
  Word Key;
  const char* Column;   // where the input ends
  int Caret;            // the caret's position when it stays in NAME
};

const TCaretCase CellCases[] = {
    {"Hebrew: Left at the text's start moves the caret", Shalom, false, 0, VK_LEFT, "NAME", 1},
    {"Hebrew: Right at the text's start, the right end, leaves", Shalom, false, 0, VK_RIGHT, "PRICE", 0},
    {"Hebrew: Left at the text's end, the left end, leaves", Shalom, false, 4, VK_LEFT, "ID", 0},
    {"Hebrew: Right at the text's end moves the caret", Shalom, false, 4, VK_RIGHT, "NAME", 3},
    {"Hebrew all selected: the caret at the left end, Left leaves", Shalom, false, -1, VK_LEFT, "ID", 0},
    {"Hebrew all selected: Right only collapses", Shalom, false, -1, VK_RIGHT, "NAME", 0},
    {"Hebrew: Home at the left end leaves", Shalom, false, 4, VK_HOME, "ID", 0},
    {"Hebrew: End at the right end leaves", Shalom, false, 0, VK_END, "NOTE", 0},
    {"Hebrew: End elsewhere moves the caret", Shalom, false, 4, VK_END, "NAME", 0},
    {"mixed: Right at the text's end, mid-line, moves", Mixed, false, 7, VK_RIGHT, "NAME", 6},
    {"mixed: Right at the right end leaves", Mixed, false, 3, VK_RIGHT, "PRICE", 0},
    {"Latin: Left at the start leaves", u"abc", false, 0, VK_LEFT, "ID", 0},
    {"Latin: Right at the end leaves", u"abc", false, 3, VK_RIGHT, "PRICE", 0},
    {"Latin: Right inside moves", u"abc", false, 1, VK_RIGHT, "NAME", 2},
    {"mirrored, Hebrew: Right at the start leaves to the right", Shalom, true, 0, VK_RIGHT, "ID", 0},
    {"mirrored, Hebrew: Left at the start moves the caret", Shalom, true, 0, VK_LEFT, "NAME", 1},
    {"mirrored, Hebrew: Left at the end leaves to the left", Shalom, true, 4, VK_LEFT, "PRICE", 0},
    {"mirrored, Latin: Left at the start leaves to the left", u"abc", true, 0, VK_LEFT, "PRICE", 0},
    {"mirrored, Latin: Right at the start moves the caret", u"abc", true, 0, VK_RIGHT, "NAME", 1},
    {"mirrored, mixed: Left at the text's end, its left end, leaves", Mixed, true, 7, VK_LEFT, "PRICE", 0},
    {"mirrored, mixed: Left at the start, mid-line, moves", Mixed, true, 0, VK_LEFT, "NAME", 3},
};

// A grid over the items with the first name set to Text, mirrored or not.
struct TCaretGrid : TDBGridOnForm {
  TCaretGrid(const TCaretCase& C) : TDBGridOnForm(5, 520, 200) {
    Set->Edit();
    Set->FieldByName(u"NAME")->SetAsString(C.Text);
    Set->Post();
    if (C.Mirrored) Grid->SetBiDiMode(bdRightToLeft);
  }
};

TEST(DBGridZkCaretKeys, CellEditorLeavesOnlyFromTheLinesEndOnTheKeysSide) {
  TMirroredLocale Scope;
  for (const TCaretCase& C : CellCases) {
    SCOPED_TRACE(C.Name);
    TCaretGrid F(C);
    TDBGridZk* G = F.Grid;
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing, dgAlwaysShowEditor});
    G->SetFocus();
    G->SetSelectedField(G->FindFieldColumn(u"NAME")->Field());
    G->ShowCellEditor();
    TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
    ASSERT_TRUE(Edit && Edit->EditorVisible());
    ASSERT_EQ(Edit->Text(), String(C.Text));
    if (C.SelStart < 0) {
      Edit->SelectAll();
    } else {
      Edit->SetSelStart(C.SelStart);
      Edit->SetSelLength(0);
    }
    SimulateKeyPress(C.Key, {}, 0, Edit);
    EXPECT_EQ(ToUtf8(G->SelectedField()->FieldName()), C.Column);
    if (std::string(C.Column) == "NAME") {
      EXPECT_EQ(Edit->SelStart(), C.Caret);
      EXPECT_EQ(Edit->SelLength(), 0);
    }
  }
}

// The filter cells: the same rule, the filter cell on the key's side becomes the edited one.
TEST(DBGridZkCaretKeys, FilterEditorLeavesOnlyFromTheLinesEndOnTheKeysSide) {
  TMirroredLocale Scope;
  const TCaretCase Cases[] = {
      {"Hebrew: Right at the start leaves", Shalom, false, 0, VK_RIGHT, "PRICE", 0},
      {"Hebrew: Left at the start moves the caret", Shalom, false, 0, VK_LEFT, "NAME", 1},
      {"Hebrew: Left at the end leaves", Shalom, false, 4, VK_LEFT, "ID", 0},
      {"mixed: Right at the end, mid-line, moves", Mixed, false, 7, VK_RIGHT, "NAME", 6},
      {"Latin: Right at the end leaves", u"abc", false, 3, VK_RIGHT, "PRICE", 0},
      {"mirrored, Hebrew: Right at the start leaves to the right", Shalom, true, 0, VK_RIGHT, "ID", 0},
      {"mirrored, Hebrew: Left at the end leaves to the left", Shalom, true, 4, VK_LEFT, "PRICE", 0},
      {"mirrored, Hebrew: Left at the start moves the caret", Shalom, true, 0, VK_LEFT, "NAME", 1},
      {"mirrored, Latin: Left at the start leaves to the left", u"abc", true, 0, VK_LEFT, "PRICE", 0},
  };
  for (const TCaretCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TCaretGrid F(C);
    TDBGridZk* G = F.Grid;
    G->STFilter()->SetVisible(true);
    const int Name = G->FindFieldColumn(u"NAME")->Index();
    G->EnterFilterCell(Name);
    TInplaceFilterEditZk* Edit = G->STFilter()->FilterEdit;
    ASSERT_TRUE(Edit && Edit->Focused());
    Edit->SetText(C.Text);
    Edit->SetSelStart(C.SelStart);
    Edit->SetSelLength(0);
    SimulateKeyPress(C.Key);
    const int Col = G->STFilter()->FilterCol;
    ASSERT_GE(Col, 0);
    EXPECT_EQ(ToUtf8(G->Columns()->Items(Col)->FieldName()), C.Column);
    if (Col == Name) {
      EXPECT_EQ(Edit->SelStart(), C.Caret);
    }
  }
}

}  // namespace
