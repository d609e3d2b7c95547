// DBGridZkColumnButtonsTest.cpp - cells with buttons: the column's ButtonStyle gives the
// editor's style and main button, up/down buttons step by Increment, the ellipsis button and
// an edit button's shortcut fire their events, a number cell drops down the calculator (also
// by itself when typing), a press on a painted cell button opens the editor with its list.
#include <gtest/gtest.h>

#include <vector>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/toolkit/CalculatorZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// The ITEMS grid with its editor open on column Index.
struct TButtonGrid {
  // A fresh TButtonGrid builds its own form and grid, so each test and each table row in the first
  // test starts from an untouched grid with no styles or events left over.
  TDBGridOnForm F{5};
  // Edit stays null until Open runs, so Key and Type need Open to have been called first.
  TDBGridInplaceEdit* Edit = nullptr;

  TColumnZk* Column(int Index) { return F.Grid->Columns()->Items(Index); }
  // Open turns on dgEditing, focuses the grid, selects column Index and shows the editor there,
  // then reads the editor back and requires it to be visible.
  void Open(int Index) {
    TDBGridZk* G = F.Grid;
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetFocus();
    G->MoveCol(Index, 0, false);
    G->ShowCellEditor();
    // Lets queued messages run so the editor has been created and shown before DBInplaceEdit is
    // read.
    Application->ProcessMessages();
    Edit = G->DBInplaceEdit();
    // Because Open returns void, a failed ASSERT here returns only from Open, not from the calling
    // test.
    ASSERT_TRUE(Edit && Edit->EditorVisible());
  }
  // The key goes to the editor, not the grid, so shortcuts and Alt+Down are seen as the editor
  // gets them.
  void Key(Word K, TShiftState Shift = {}) { SimulateKeyPress(K, Shift, 0, Edit); }
  void Type(const String& S) {
    // Each character is sent as a WM_CHAR straight to the editor, with no key-down before it.
    for (Char C : S) Edit->Perform(WM_CHAR, C, 0);
  }
  // A click on the upper (or lower) half of an editor button.
  void ClickButton(TControl* B, bool Lower = false) {
    // A point at y 1 hits the upper half; y Height-2 hits the lower half, for example 18 on a
    // 20-pixel button.
    const TPoint P = B->ClientToScreen({B->Width() / 2, Lower ? B->Height() - 2 : 1});
    SimulateMouseDown(mbLeft, P);
    SimulateMouseUp(mbLeft, P);
    Application->ProcessMessages();
  }
};

TEST(DBGridColumnButtons, ButtonStyleGivesTheEditStyleAndTheMainButton) {
  struct Row {
    TColumnButtonStyleZk Style;
    int Column;   // 1 NAME, 2 PRICE
    TEditStyle Edit;
    bool MainShown;
    TEditButtonStyleZk Button;
  } Rows[] = {
      {cbsAuto, 1, esSimple, false, ebsDropDownZk},
      {cbsEllipsis, 1, esEllipsis, true, ebsEllipsisZk},
      {cbsNone, 2, esSimple, false, ebsDropDownZk},
      {cbsUpDown, 2, esUpDown, true, ebsUpDownZk},
      {cbsDropDown, 2, esDropDown, true, ebsDropDownZk},
      {cbsAltUpDown, 2, esAltUpDown, true, ebsAltUpDownZk},
      {cbsAltDropDown, 2, esAltDropDown, true, ebsAltDropDownZk},
  };
  // One new grid per row, so the style set on one row cannot carry over to the next.
  for (const Row& R : Rows) {
    TButtonGrid T;
    T.Column(R.Column)->SetButtonStyle(R.Style);
    T.Open(R.Column);
    SCOPED_TRACE(int(R.Style));
    // The column's derived style and the open editor's style must both match the row.
    EXPECT_EQ(ColumnEditStyle(T.Column(R.Column)), R.Edit);
    EXPECT_EQ(T.Edit->EditStyle(), R.Edit);
    ASSERT_NE(T.Edit->MainButton(), nullptr);
    // cbsAuto on NAME and cbsNone on PRICE give esSimple, and the main button still exists but is
    // hidden.
    EXPECT_EQ(T.Edit->MainButton()->Visible(), R.MainShown);
    if (R.MainShown) {
      EXPECT_EQ(T.Edit->MainButton()->Style(), R.Button);
      // A shown main button ends exactly at the editor's right client edge.
      EXPECT_EQ(T.Edit->MainButton()->Left() + T.Edit->MainButton()->Width(),
                T.Edit->ClientWidth());
      EXPECT_LE(T.Edit->EditTextRect().Right, T.Edit->MainButton()->Left())
          << "the text stays left of the buttons";
    }
    // The column reports the editor's button width only when a main button is shown, and 0
    // otherwise.
    EXPECT_EQ(T.Column(R.Column)->EditButtonsWidth(), R.MainShown ? T.Edit->ButtonsWidth() : 0);
  }
}

TEST(DBGridColumnButtons, UpDownButtonStepsByIncrementAndAltDropDownOfADateIsTheCalendar) {
  TButtonGrid T;
  TColumnZk* Qty = T.Column(3);
  Qty->SetButtonStyle(cbsUpDown);
  Qty->SetIncrement(5);
  T.Open(3);
  // QTY starts at 2; with Increment 5, one upper-half click gives 2+5=7, and two lower-half clicks
  // give 7-5-5=-3.
  ASSERT_EQ(T.F.Set->FieldByName(u"QTY")->AsInteger(), 2);
  T.ClickButton(T.Edit->MainButton());
  EXPECT_EQ(T.F.Set->FieldByName(u"QTY")->AsInteger(), 7);
  EXPECT_EQ(T.Edit->Text(), u"7");
  T.ClickButton(T.Edit->MainButton(), true);
  T.ClickButton(T.Edit->MainButton(), true);
  EXPECT_EQ(T.F.Set->FieldByName(u"QTY")->AsInteger(), -3);
  // Posting keeps the stepped value of -3, so the buttons wrote into the field, not only into the
  // text.
  T.F.Set->Post();
  EXPECT_EQ(T.F.Set->FieldByName(u"QTY")->AsInteger(), -3);
}

TEST(DBGridColumnButtons, EllipsisAndEditButtonsFireTheirEventsByClickAndByKey) {
  TButtonGrid T;
  TColumnZk* Name = T.Column(1);
  Name->SetButtonStyle(cbsEllipsis);
  TEditButtonZk* Extra = Name->EditButtons()->Add();
  Extra->SetStyle(ebsPlusZk);
  // The added plus button answers to Ctrl+P.
  Extra->SetShortCut(TShortCut(scCtrl) | TShortCut(u'P'));
  int GridClicks = 0, ColumnClicks = 0, ExtraClicks = 0;
  T.F.Grid->SetOnEditButtonClick([&](TObject*) { ++GridClicks; });
  Name->SetOnEditButtonClick([&](TObject*, bool&) { ++ColumnClicks; });
  // Only the extra button's handler sets Handled; the grid and column handlers just count.
  Extra->SetOnClick([&](TObject*, bool& Handled) {
    ++ExtraClicks;
    Handled = true;
  });
  T.Open(1);
  ASSERT_EQ(T.Edit->EditButtonControls().size(), 2u);
  // Entry 1 of the two controls is the added plus button.
  TEditButtonControlZk* Plus = T.Edit->EditButtonControls()[1].EditButtonControl;
  EXPECT_TRUE(Plus->Visible());
  EXPECT_GT(Plus->Left(), T.Edit->MainButton()->Left()) << "edit buttons follow the main one";
  EXPECT_EQ(Plus->Left() + Plus->Width(), T.Edit->ClientWidth());
  // One click on the ellipsis raises both the grid's event and the column's event once.
  T.ClickButton(T.Edit->MainButton());
  EXPECT_EQ(GridClicks, 1);
  EXPECT_EQ(ColumnClicks, 1);
  // Ctrl+Enter fires the grid's button event again, taking GridClicks to 2.
  T.Key(VK_RETURN, {ssCtrl});
  EXPECT_EQ(GridClicks, 2);
  T.ClickButton(Plus);
  // The click and Ctrl+P each count once, so ExtraClicks is 2 while GridClicks stays at 2.
  T.Key(u'P', {ssCtrl});
  EXPECT_EQ(ExtraClicks, 2);
  EXPECT_EQ(GridClicks, 2) << "an edit button is not the grid's button";
  Extra->SetVisible(false);
  // With the plus hidden, only the main button's width is left.
  EXPECT_EQ(Name->EditButtonsWidth(), T.Edit->MainButton()->Width());
}

TEST(DBGridColumnButtons, NumberCellCalculatorTakesTheResultAndEscKeepsTheText) {
  TButtonGrid T;
  TColumnZk* Price = T.Column(2);
  Price->SetButtonStyle(cbsDropDown);
  T.Open(2);
  ASSERT_TRUE(T.Edit->IsCalculatorStyle());
  // Alt+Down opens the number cell's list, which is the calculator.
  T.Key(VK_DOWN, {ssAlt});
  ASSERT_TRUE(T.Edit->ListVisible());
  ASSERT_NE(T.Edit->Calculator(), nullptr);
  EXPECT_TRUE(IsWindowVisible(T.Edit->Calculator()));
  EXPECT_EQ(T.Edit->MainButton()->AlwaysDown(), true);
  // C clears the calculator, then 6*7= gives 42, which Enter takes into the editor and closes the
  // list.
  T.Type(u"C6*7=");
  T.Key(VK_RETURN);
  EXPECT_FALSE(T.Edit->ListVisible());
  EXPECT_EQ(T.Edit->Text(), u"42");
  // CheckBrowseMode posts the record, so PRICE holds 42.
  T.F.Set->CheckBrowseMode();
  EXPECT_DOUBLE_EQ(T.F.Set->FieldByName(u"PRICE")->AsFloat(), 42.0);
  // Esc closes it without taking its value.
  T.F.Grid->ShowCellEditor();
  T.Key(VK_DOWN, {ssAlt});
  T.Type(u"9");
  // Esc drops the typed 9, and the editor shows the field's own text again.
  T.Key(VK_ESCAPE);
  EXPECT_FALSE(T.Edit->ListVisible());
  // The posted record's text, not the 9.
  EXPECT_EQ(T.Edit->Text(), T.F.Set->FieldByName(u"PRICE")->Text());
  // The formatted text is 42, the locale's decimal separator and two zeros, for example "42.00".
  EXPECT_EQ(T.Edit->Text(), u"42" + String(1, FormatSettings.DecimalSeparator) + u"00");
}

TEST(DBGridColumnButtons, AutoDropDownOpensTheCalculatorWithTheFirstTypedCharacter) {
  TButtonGrid T;
  TColumnZk* Price = T.Column(2);
  Price->SetButtonStyle(cbsDropDown);
  // The grid's default applies to every column that has not set its own AutoDropDown.
  T.F.Grid->ColumnDefValues()->SetAutoDropDown(true);
  EXPECT_TRUE(Price->AutoDropDown()) << "the grid's default until the column sets its own";
  T.Open(2);
  // The first typed character opens the calculator and lands in its display.
  T.Type(u"5");
  ASSERT_TRUE(T.Edit->ListVisible());
  EXPECT_EQ(T.Edit->Calculator()->DisplayText(), u"5") << "the character went to the calculator";
  // The column's own false now overrides the grid's default, so after Esc typing no longer opens
  // the list.
  Price->SetAutoDropDown(false);
  T.Key(VK_ESCAPE);
  T.Type(u"5");
  EXPECT_FALSE(T.Edit->ListVisible());
}

TEST(DBGridColumnButtons, CellsPaintTheirButtonsAndAPressOnOneOpensTheEditorsList) {
  TButtonGrid T;
  TDBGridZk* G = T.F.Grid;
  TColumnZk* Price = T.Column(2);
  Price->SetButtonStyle(cbsDropDown);
  Price->SetAlwaysShowEditButton(true);
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->Invalidate();
  Application->ProcessMessages();
  // A row that is not current shows the button see-through, different from the plain column.
  const TRect Cell = G->CellRect(3, 3);
  const int W = Price->EditButtonsWidth();
  ASSERT_GT(W, 0);
  TBitmap Shot(G->Width(), G->Height());
  G->PaintTo(Shot.Canvas(), 0, 0);
  int Marked = 0;
  // Counts the pixels in the W-wide strip at the cell's right that differ from a reference pixel 3
  // px left of it; more than 4 means an arrow was painted.
  for (int X = Cell.Right - W; X < Cell.Right; ++X)
    for (int Y = Cell.Top; Y < Cell.Bottom; ++Y)
      if (Shot.Canvas()->Pixels(X, Y) != Shot.Canvas()->Pixels(Cell.Right - W - 3, Cell.Top + 1))
        ++Marked;
  EXPECT_GT(Marked, 4) << "the button's arrow shows in the cell";
  // With sebShowOnlyForCurRowZk set, the buttons show only when the second argument says the cell
  // is in the current row.
  G->SetEditButtonsShowOptions({sebShowOnlyForCurRowZk});
  EXPECT_FALSE(G->EditButtonsVisibleInCell(Price, false));
  EXPECT_TRUE(G->EditButtonsVisibleInCell(Price, true));
  // 2 px in from the right edge is button 0; 2 px left of the strip is no button, -1.
  EXPECT_EQ(G->EditButtonAtPos(Price, Cell, {Cell.Right - 2, Cell.Top + 2}), 0);
  EXPECT_EQ(G->EditButtonAtPos(Price, Cell, {Cell.Right - W - 2, Cell.Top + 2}), -1);
  // A press on the button of another row's cell moves there, opens the editor and its list.
  G->SetFocus();
  // The press lands mid-strip on row 3, which is not current, so the grid must move there first.
  const TPoint P = G->ClientToScreen({Cell.Right - W / 2, Cell.Top + 3});
  SimulateMouseDown(mbLeft, P);
  SimulateMouseUp(mbLeft, P);
  Application->ProcessMessages();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  // Index 2 is the PRICE column; the record with ID 3 is now current.
  EXPECT_EQ(G->SelectedIndex(), 2);
  EXPECT_TRUE(Edit->ListVisible()) << "the press reached the editor's button";
  EXPECT_EQ(T.F.Set->FieldByName(u"ID")->AsInteger(), 3);
}

TEST(DBGridColumnButtons, DoubleClickStepsACheckBoxOnlyWithDblClickNextVal) {
  TButtonGrid T;
  TDBGridZk* G = T.F.Grid;
  TColumnZk* Flag = T.Column(4);
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->SetFocus();
  G->MoveCol(4, 0, false);
  const bool Before = T.F.Set->FieldByName(u"FLAG")->AsBoolean();
  const TRect Cell = G->CellRect(5, 1);
  const TPoint P = G->ClientToScreen({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2});
  auto DoubleClick = [&] {
    // The double-click message is sent straight to the grid in client coordinates; the following
    // mouse-up goes by the screen point P.
    G->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON,
               MAKELPARAM((Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2));
    SimulateMouseUp(mbLeft, P);
    Application->ProcessMessages();
  };
  DoubleClick();
  // Without DblClickNextVal, a double click leaves FLAG unchanged; after it is set, the same
  // double click flips it.
  EXPECT_EQ(T.F.Set->FieldByName(u"FLAG")->AsBoolean(), Before);
  Flag->SetDblClickNextVal(true);
  DoubleClick();
  EXPECT_EQ(T.F.Set->FieldByName(u"FLAG")->AsBoolean(), !Before);
}

}  // namespace

// With hot tracking the edit button under the mouse is drawn hot: the main button is 0, added
// buttons follow, the cell's text is no button.
TEST(DBGridColumnButtons, TheButtonUnderTheMouseIsHot) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  G->SetFlat(true);
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghHotTrack});
  TColumnZk* Price = G->Columns()->Items(2);
  Price->SetButtonStyle(cbsDropDown);
  Price->SetAlwaysShowEditButton(true);
  // An added visible button sits right of the main one in the same strip, making W wider.
  Price->EditButtons()->Add()->SetVisible(true);
  const TRect Cell = G->CellRect(3, 3);
  const int W = Price->EditButtonsWidth();
  // Main is 3 px inside the strip's left edge, Added is 3 px inside its right edge, and Text is 5
  // px into the cell.
  const int Main = Cell.Right - W + 3, Added = Cell.Right - 3, Text = Cell.Left + 5;
  const int Y = Cell.Top + 3;
  auto ButtonPixels = [&] {
    TBitmap Shot(G->Width(), G->Height());
    G->PaintTo(Shot.Canvas(), 0, 0);
    std::vector<TColor> P;
    for (int X = Cell.Right - W; X < Cell.Right; ++X)
      for (int Y2 = Cell.Top; Y2 < Cell.Bottom; ++Y2) P.push_back(Shot.Canvas()->Pixels(X, Y2));
    return P;
  };
  // Over the text nothing is hot, and the strip painted now is the cold reference.
  SimulateMouseMove(G->ClientToScreen({Text, Y}));
  EXPECT_EQ(G->HotTrackEditButton(), -1);
  const std::vector<TColor> Cold = ButtonPixels();
  struct {
    int X, Button;
  } const Cases[] = {{Main, 0}, {Added, 1}, {Text, -1}};
  for (const auto& C : Cases) {
    // Each case starts from a point over the text, so the move to C.X is a real change of
    // position.
    SimulateMouseMove(G->ClientToScreen({Text + 1, Y}));
    SimulateMouseMove(G->ClientToScreen({C.X, Y}));
    EXPECT_EQ(G->HotTrackEditButton(), C.Button) << C.X;
    // The strip's pixels differ from the cold reference exactly when a button, 0 or 1, is hot.
    EXPECT_EQ(ButtonPixels() != Cold, C.Button >= 0) << C.X;
  }
}
