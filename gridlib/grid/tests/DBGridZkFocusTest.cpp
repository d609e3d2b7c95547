// DBGridZkFocusTest.cpp - the data grid among the controls of its form: the keys it claims
// from the form's buttons, its look while its cell editor has the focus, a Ctrl sort marking
// ended by the focus leaving, and the flat border.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"

namespace {

class DBGridZkFocus : public ::testing::Test {
protected:
  void SetUp() override {
    Cancel = new TButton(F.Form);
    Cancel->SetParent(F.Form);
    Cancel->SetBounds(10, 280, 80, 24);
    Cancel->SetCaption(u"&Закрыть");
    Cancel->SetCancel(true);
    Cancel->SetOnClick([this](TObject*) { ++Cancelled; });
    Letter = new TButton(F.Form);
    Letter->SetParent(F.Form);
    Letter->SetBounds(100, 280, 80, 24);
    Letter->SetCaption(u"&K");
    Letter->SetOnClick([this](TObject*) { ++Lettered; });
    F.Form->SetHeight(F.Form->Height() + 40);
    G->SetFocus();
  }

  TDBGridOnForm F{10, 520, 260};
  TDBGridZk* G = F.Grid;
  TButton* Cancel = nullptr;
  TButton* Letter = nullptr;
  int Cancelled = 0, Lettered = 0;
};

TEST_F(DBGridZkFocus, EscOnAChangedRecordIsTheGrids) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  SimulateKeyPress(VK_ESCAPE);
  EXPECT_EQ(Cancelled, 1) << "nothing changed: the form's Cancel button takes Esc";
  F.Set->Edit();
  F.Set->FieldByName(u"QTY")->SetAsInteger(99);
  SimulateKeyPress(VK_ESCAPE);
  EXPECT_EQ(Cancelled, 1) << "a changed record: the grid takes it";
  EXPECT_EQ(F.Set->State(), dsBrowse);
  EXPECT_EQ(F.Set->FieldByName(u"QTY")->AsInteger(), 2) << "and undoes the change";
}

TEST_F(DBGridZkFocus, PreferredSearchTakesTypedLettersFromAccelerators) {
  // A grid that does not edit asks for no characters of its own.
  G->SetOptions(G->Options() - TDBGridOptions{dgEditing});
  SimulateKeyPress(u'K');
  EXPECT_EQ(Lettered, 1) << "without the preference the accelerator wins";
  G->SetFocus();
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghPreferIncSearch});
  SimulateKeyPress(u'K');
  EXPECT_EQ(Lettered, 1);
  EXPECT_TRUE(G->InplaceSearching()) << "the letter starts the search";
}

// The current row keeps its active look while a cell of it is edited.
TEST_F(DBGridZkFocus, RowHighlightStaysWhileEditing) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing, dgAlwaysShowSelection});
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghRowHighlight});
  F.Set->SetRecNo(2);
  G->SetSelectedIndex(G->FindFieldColumn(u"QTY")->Index());
  const int NameCol = G->ColumnIndexToGridCol(G->FindFieldColumn(u"NAME")->Index());
  auto Look = [&] { return CellInside(G, NameCol, G->Row()).back(); };
  const TColorRef Active = Look();
  SimulateKeyPress(VK_F2);
  ASSERT_TRUE(G->InplaceEditor() && G->InplaceEditor()->Focused());
  EXPECT_TRUE(G->GridActive());
  EXPECT_EQ(Look(), Active);
  Cancel->SetFocus();
  EXPECT_FALSE(G->GridActive());
  EXPECT_NE(Look(), Active);
}

TEST_F(DBGridZkFocus, LeavingEndsACtrlSortMarking) {
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghAutoSortMarking, dghMultiSortMarking});
  G->ColumnDefValues()->Title()->SetTitleButton(true);
  int Applied = 0;
  G->SetOnSortMarkingChanged([&](TObject*) { ++Applied; });
  UseTestClock(true);
  const TRect R = G->CellScreenRect(2, 0);
  const TPoint P = G->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  AdvanceTestClock(1000);
  SimulateMouseDown(mbLeft, P, {ssCtrl});
  SimulateMouseUp(mbLeft, P, {ssCtrl});
  UseTestClock(false);
  EXPECT_EQ(Applied, 0) << "waits for the release of Ctrl";
  Cancel->SetFocus();
  EXPECT_EQ(Applied, 1) << "the focus left before Ctrl came up";
  SimulateKeyUp(VK_CONTROL);
  EXPECT_EQ(Applied, 1);
}

TEST_F(DBGridZkFocus, FlatGridHasAOnePixelBorder) {
  ASSERT_EQ(G->NonClientInsets().Left, 2) << "the 3-D client edge";
  G->SetFlat(true);
  EXPECT_EQ(G->NonClientInsets().Left, 1);
  EXPECT_EQ(G->NonClientInsets().Top, 1);
  G->SetBorderStyle(bsNone);
  EXPECT_EQ(G->NonClientInsets().Left, 0);
  G->SetBorderStyle(bsSingle);
  G->SetFlat(false);
  EXPECT_EQ(G->NonClientInsets().Left, 2);
}

}  // namespace

namespace {

// A change of the system colours empties the painted-button cache: its faces were made in the
// old colours.
TEST(DBGridZkSysColor, SystemColourChangeEmptiesTheButtonCache) {
  TDBGridOnForm F;
  TButtonBitmapInfoZk Face;
  Face.Size = {16, 16};
  ASSERT_NE(GetButtonBitmap(Face), nullptr);
  ASSERT_GT(ButtonBitmapCacheCount(), 0);
  F.Grid->Perform(CM_SYSCOLORCHANGE, 0, 0);
  EXPECT_EQ(ButtonBitmapCacheCount(), 0);
}

}  // namespace
