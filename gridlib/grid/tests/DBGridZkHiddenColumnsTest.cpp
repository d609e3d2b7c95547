// DBGridZkHiddenColumnsTest.cpp - hidden columns first, in the middle and last: the same key
// table gives the same current cell and the same field values as without them.
#include <gtest/gtest.h>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Variants.h"

namespace {

// Where the hidden NOTE columns go among ID NAME PRICE QTY FLAG.
struct TLayout {
  const char* Name;
  std::vector<const char16_t*> Fields;
};

const TLayout Layouts[] = {
    {"no hidden column", {u"ID", u"NAME", u"PRICE", u"QTY", u"FLAG"}},
    {"hidden first", {u"-", u"ID", u"NAME", u"PRICE", u"QTY", u"FLAG"}},
    {"hidden in the middle", {u"ID", u"NAME", u"-", u"PRICE", u"QTY", u"FLAG"}},
    {"hidden last", {u"ID", u"NAME", u"PRICE", u"QTY", u"FLAG", u"-"}},
    {"hidden everywhere", {u"-", u"ID", u"-", u"NAME", u"PRICE", u"-", u"QTY", u"FLAG", u"-"}},
};

class DBGridZkHiddenColumns : public ::testing::Test {
protected:
  void SetUp() override { G->SetFocus(); }

  void UseLayout(const TLayout& L) {
    G->Columns()->Clear();
    for (const char16_t* Name : L.Fields) {
      TColumnZk* C = G->Columns()->Add();
      const bool Hidden = String(Name) == u"-";
      C->SetFieldName(Hidden ? u"NOTE" : Name);
      if (Hidden) C->SetVisible(false);
    }
    G->FindFieldColumn(u"NAME")->SetReadOnly(true);
    G->FindFieldColumn(u"FLAG")->SetCheckboxes(true);
  }
  // The field of the current column, as the keys and the painting see it.
  String Current() {
    TField* F = G->SelectedField();
    return F ? F->FieldName() : String(u"?");
  }
  void GoTo(int RecNo, const String& FieldName) {
    F.Set->SetRecNo(RecNo);
    G->SetSelectedIndex(G->FindFieldColumn(FieldName)->Index());
    ASSERT_EQ(Current(), FieldName);
  }

  TDBGridOnForm F{20, 520, 260};
  TDBGridZk* G = F.Grid;
};

TEST_F(DBGridZkHiddenColumns, KeysEditingAndValuesFollowTheCurrentColumn) {
  struct TCase {
    const char* Name;
    int RecNo;
    const char16_t* From;
    Word Key;
    TShiftState Shift;
    int ToRecNo;
    const char16_t* To;
    const char16_t* Field;   // a field whose value the key set, or nullptr
    const char16_t* Value;
  };
  const TCase Cases[] = {
      {"Tab passes the read-only column", 3, u"ID", VK_TAB, {}, 3, u"PRICE", nullptr, nullptr},
      {"Tab", 3, u"PRICE", VK_TAB, {}, 3, u"QTY", nullptr, nullptr},
      {"Tab on the last column", 3, u"FLAG", VK_TAB, {}, 4, u"ID", nullptr, nullptr},
      {"Shift+Tab", 3, u"QTY", VK_TAB, {ssShift}, 3, u"PRICE", nullptr, nullptr},
      {"Shift+Tab on the first column", 3, u"ID", VK_TAB, {ssShift}, 2, u"FLAG", nullptr, nullptr},
      {"Right", 3, u"ID", VK_RIGHT, {}, 3, u"NAME", nullptr, nullptr},
      {"Right over the middle", 3, u"NAME", VK_RIGHT, {}, 3, u"PRICE", nullptr, nullptr},
      {"Left over the middle", 3, u"PRICE", VK_LEFT, {}, 3, u"NAME", nullptr, nullptr},
      {"Left on the first column", 3, u"ID", VK_LEFT, {}, 3, u"ID", nullptr, nullptr},
      {"Right on the last column", 3, u"FLAG", VK_RIGHT, {}, 3, u"FLAG", nullptr, nullptr},
      {"Home", 3, u"QTY", VK_HOME, {}, 3, u"ID", nullptr, nullptr},
      {"End", 3, u"NAME", VK_END, {}, 3, u"FLAG", nullptr, nullptr},
      {"Ctrl+Left", 3, u"QTY", VK_LEFT, {ssCtrl}, 3, u"ID", nullptr, nullptr},
      {"Ctrl+Right", 3, u"ID", VK_RIGHT, {ssCtrl}, 3, u"FLAG", nullptr, nullptr},
      {"Down keeps the column", 3, u"QTY", VK_DOWN, {}, 4, u"QTY", nullptr, nullptr},
      {"Up keeps the column", 3, u"PRICE", VK_UP, {}, 2, u"PRICE", nullptr, nullptr},
      {"Space steps the check box", 1, u"FLAG", VK_SPACE, {}, 1, u"FLAG", u"FLAG", u"True"},
      {"Shift+Space steps it too", 3, u"FLAG", VK_SPACE, {ssShift}, 3, u"FLAG", u"FLAG", u"True"},
      {"Space on another column", 1, u"QTY", VK_SPACE, {}, 1, u"QTY", u"FLAG", u"False"},
      {"Ctrl+' copies into the current field", 2, u"QTY", 222, {ssCtrl}, 2, u"QTY", u"QTY", u"2"},
      {"Ctrl+' leaves the others", 2, u"QTY", 222, {ssCtrl}, 2, u"QTY", u"PRICE", u"21"},
      {"Delete empties the check box", 2, u"FLAG", VK_DELETE, {}, 2, u"FLAG", u"FLAG", u"Null"},
      {"Delete on a number changes nothing", 2, u"QTY", VK_DELETE, {}, 2, u"QTY", u"QTY", u"4"},
  };
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  for (const TLayout& L : Layouts) {
    SCOPED_TRACE(L.Name);
    UseLayout(L);
    for (const TCase& C : Cases) {
      SCOPED_TRACE(C.Name);
      GoTo(C.RecNo, C.From);
      SimulateKeyPress(C.Key, C.Shift);
      EXPECT_EQ(F.Set->RecNo(), C.ToRecNo);
      EXPECT_EQ(Current(), C.To);
      if (C.Field) {
        EXPECT_EQ(VarToStrDef(F.Set->FieldByName(C.Field)->Value(), u"Null"), String(C.Value));
      }
      F.Set->Cancel();
    }
    // Editability is the current column's: NAME is read-only, QTY is not.
    GoTo(5, u"NAME");
    EXPECT_FALSE(G->ColumnEditable(G->SelectedIndex()));
    GoTo(5, u"QTY");
    EXPECT_TRUE(G->ColumnEditable(G->SelectedIndex()));
  }
}

// The open editor shows the current column's text, and follows a change of its field made
// behind it.
TEST_F(DBGridZkHiddenColumns, EditorShowsTheCurrentColumnsField) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  for (const TLayout& L : Layouts) {
    SCOPED_TRACE(L.Name);
    UseLayout(L);
    GoTo(2, u"QTY");
    SimulateKeyPress(VK_F2);
    ASSERT_NE(G->InplaceEditor(), nullptr);
    EXPECT_EQ(G->InplaceEditor()->Text(), u"4");
    F.Set->Edit();
    F.Set->FieldByName(u"QTY")->SetAsInteger(7);
    EXPECT_EQ(G->InplaceEditor()->Text(), u"7");
    F.Set->FieldByName(u"PRICE")->SetAsFloat(1);
    EXPECT_EQ(G->InplaceEditor()->Text(), u"7");
    F.Set->Cancel();
    G->SetEditorMode(false);
  }
}

// A hidden column paints nothing, not even a line: the grid looks as without the column, also
// under a multi-title group that spans it.
TEST_F(DBGridZkHiddenColumns, HiddenColumnsLeaveNoTraceInThePicture) {
  for (bool MultiTitle : {false, true}) {
    SCOPED_TRACE(MultiTitle ? "multi-title" : "plain titles");
    UseLayout(Layouts[4]);
    G->SetUseMultiTitle(MultiTitle);
    G->FindFieldColumn(u"PRICE")->Title()->SetCaption(u"Товар|Цена");
    G->FindFieldColumn(u"QTY")->Title()->SetCaption(u"Товар|Кол-во");
    G->Columns()->Items(5)->Title()->SetCaption(u"Товар|Скрыто");   // hidden, inside the group
    F.Set->First();
    G->SetSelectedIndex(G->FindFieldColumn(u"ID")->Index());
    TBitmap WithHidden, Without;
    RenderControl(G, WithHidden);
    for (int I = G->Columns()->Count() - 1; I >= 0; --I)
      if (!G->Columns()->Items(I)->Visible()) delete G->Columns()->Items(I);
    G->SetSelectedIndex(G->FindFieldColumn(u"ID")->Index());
    RenderControl(G, Without);
    ASSERT_EQ(WithHidden.Width(), Without.Width());
    int Differ = 0;
    for (int Y = 0; Y < Without.Height(); ++Y)
      for (int X = 0; X < Without.Width(); ++X)
        Differ += WithHidden.PixelRGB(X, Y) != Without.PixelRGB(X, Y);
    EXPECT_EQ(Differ, 0);
  }
}

// Hiding the current column moves to the first visible one; the hidden one has no width.
TEST_F(DBGridZkHiddenColumns, HidingTheCurrentColumnMovesAway) {
  UseLayout(Layouts[2]);
  GoTo(1, u"PRICE");
  TColumnZk* Price = G->FindFieldColumn(u"PRICE");
  Price->SetVisible(false);
  EXPECT_EQ(Current(), u"ID");
  EXPECT_LE(G->ColWidth(G->ColumnIndexToGridCol(Price->Index())), 0);
  EXPECT_EQ(G->ColCount(), G->IndicatorOffset() + G->Columns()->Count());
}

}  // namespace

namespace {

// With every column hidden the current cell stays on a hidden column; the user sees an empty
// grid, and no key may change the value under it: typing, F2, Delete and Space on a check box.
TEST_F(DBGridZkHiddenColumns, NothingIsEditedWhenEveryColumnIsHidden) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  UseLayout(Layouts[0]);
  struct TCase {
    const char16_t* Field;
    Word Key;
    Char Typed;
  };
  const TCase Cases[] = {
      {u"PRICE", '7', u'7'},
      {u"PRICE", VK_F2, 0},
      {u"QTY", VK_BACK, 0x08},
      {u"FLAG", VK_SPACE, u' '},
      {u"FLAG", VK_DELETE, 0},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(ToUtf8(String(C.Field)));
    GoTo(2, C.Field);
    const String Before = VarToStrDef(F.Set->FieldByName(C.Field)->Value(), u"Null");
    for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetVisible(false);
    SimulateKeyPress(C.Key, {}, C.Typed);
    SimulateTyping(u"5");
    SimulateKeyPress(VK_RETURN);
    EXPECT_NE(F.Set->State(), dsEdit);
    EXPECT_EQ(VarToStrDef(F.Set->FieldByName(C.Field)->Value(), u"Null"), Before);
    EXPECT_FALSE(G->InplaceEditor() && G->InplaceEditor()->EditorVisible());
    F.Set->Cancel();
    for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetVisible(true);
    G->FindFieldColumn(u"FLAG")->SetCheckboxes(true);
  }
}

}  // namespace

namespace {

// Two visible columns bound to one field: setting SelectedField lands on the last of them; a
// hidden one bound to it is not taken.
TEST_F(DBGridZkHiddenColumns, SelectedFieldTakesTheLastColumnBoundToTheField) {
  UseLayout({"PRICE twice", {u"ID", u"PRICE", u"NAME", u"PRICE", u"QTY", u"FLAG", u"-"}});
  G->Columns()->Items(6)->SetFieldName(u"PRICE");
  G->SetSelectedIndex(0);
  G->SetSelectedField(F.Set->FieldByName(u"PRICE"));
  EXPECT_EQ(G->SelectedIndex(), 3);
}

}  // namespace
