// EditCaretKeysTest.cpp - the arrow keys, Home and End of the edit and the memo move the caret
// as the text stands on the screen: through right-to-left runs, in left-to-right and
// right-to-left lines, with Shift and Ctrl.
#include "platform/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "platform/controls/CaretStops.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/LineLayout.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"

namespace {

class EditCaretKeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    SetMiddleEastLocaleForTests(true);
    ResetKeyboardState();
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 400, 300);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(10, 10, 300, 24);
    Memo = new TMemo(Form);
    Memo->SetParent(Form);
    Memo->SetBounds(10, 50, 300, 120);
    Form->Show();
  }
  void TearDown() override {
    delete Form;
    SetMiddleEastLocaleForTests(std::nullopt);
  }
  // Where the caret is drawn, in the owner's client coordinates.
  static int CaretX() { return GetCaretState().Rect.Left; }
  static int CaretY() { return GetCaretState().Rect.Top; }
  // Presses Key until the caret stops moving; the caret's x after each press that moved it.
  static std::vector<int> Walk(Word Key, int Limit) {
    std::vector<int> Xs{CaretX()};
    for (int I = 0; I < Limit; ++I) {
      SimulateKeyPress(Key);
      if (CaretX() == Xs.back()) break;
      Xs.push_back(CaretX());
    }
    return Xs;
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  TMemo* Memo = nullptr;
};

}  // namespace

// Home goes to the end the line starts reading from; Right then walks every caret place once,
// always to the right, to the other end, and Left walks them back. Each letter here is one
// cluster, so a line of n characters has n + 1 places.
TEST_F(EditCaretKeysTest, ArrowsWalkEveryPlaceOfTheLineAcrossTheScreen) {
  struct Case {
    const char16_t* Text;
    TBiDiMode Mode;
  } Cases[] = {
      {u"\u05E9\u05DC\u05D5\u05DD \u05E6\u05D1\u05E2", bdLeftToRight},   // "שלום צבע"
      {u"\u05E9\u05DC\u05D5\u05DD \u05E6\u05D1\u05E2", bdRightToLeft},
      {u"ab \u05D0\u05D1\u05D2 cd", bdLeftToRight},   // a Hebrew run inside Latin
      {u"\u05D0\u05D1 xyz 12 \u05D2", bdRightToLeft},    // Latin and digits inside Hebrew
      {u"Краска 12", bdLeftToRight},                      // plain text
  };
  Edit->SetFocus();
  for (const Case& C : Cases) {
    const String Text = C.Text;
    SCOPED_TRACE(ToUtf8(Text) + (C.Mode == bdRightToLeft ? " right to left" : " left to right"));
    Edit->SetBiDiMode(C.Mode);
    Edit->SetFocus();
    Edit->SetText(Text);
    const int Places = int(Text.size()) + 1;
    SimulateKeyPress(VK_HOME);
    const Word Forward = C.Mode == bdRightToLeft ? VK_LEFT : VK_RIGHT;
    const Word Back = C.Mode == bdRightToLeft ? VK_RIGHT : VK_LEFT;
    std::vector<int> Xs = Walk(Forward, Places + 2);
    ASSERT_EQ(int(Xs.size()), Places);
    for (size_t I = 1; I < Xs.size(); ++I)
      EXPECT_TRUE(Forward == VK_RIGHT ? Xs[I] > Xs[I - 1] : Xs[I] < Xs[I - 1]) << "press " << I;
    std::set<int> Positions;
    // End goes to the same end the walk reached; the way back visits the same places.
    SimulateKeyPress(VK_HOME);
    SimulateKeyPress(VK_END);
    EXPECT_EQ(CaretX(), Xs.back());
    std::vector<int> BackXs = Walk(Back, Places + 2);
    EXPECT_EQ(std::vector<int>(BackXs.rbegin(), BackXs.rend()), Xs);
    // Every place shows a different position of the text.
    SimulateKeyPress(VK_HOME);
    for (int I = 0; I < Places; ++I) {
      Positions.insert(Edit->SelStart());
      SimulateKeyPress(Forward);
    }
    EXPECT_EQ(int(Positions.size()), Places);
  }
}

// In a right-to-left edit "שלום צבע" starts at the right end: Ctrl+Left goes to the next word,
// Shift+Left selects the first letters (painted at the right end), Left collapses the selection
// to its left end.
TEST_F(EditCaretKeysTest, CtrlMovesByWordsAndShiftSelectsOnTheScreen) {
  Edit->SetBiDiMode(bdRightToLeft);
  Edit->SetFocus();
  Edit->SetText(u"\u05E9\u05DC\u05D5\u05DD \u05E6\u05D1\u05E2");
  SimulateKeyPress(VK_HOME);
  EXPECT_EQ(Edit->SelStart(), 0);
  const int RightEnd = CaretX();
  SimulateKeyPress(VK_LEFT, {ssCtrl});
  EXPECT_EQ(Edit->SelStart(), 5);
  EXPECT_LT(CaretX(), RightEnd);
  SimulateKeyPress(VK_LEFT, {ssCtrl});
  EXPECT_EQ(Edit->SelStart(), 8);
  SimulateKeyPress(VK_RIGHT, {ssCtrl});
  EXPECT_EQ(Edit->SelStart(), 5);
  SimulateKeyPress(VK_HOME);
  SimulateKeyPress(VK_LEFT, {ssShift});
  SimulateKeyPress(VK_LEFT, {ssShift});
  EXPECT_EQ(Edit->SelStart(), 0);
  EXPECT_EQ(Edit->SelLength(), 2);
  const int SelectionLeft = CaretX();
  TBitmap Shot;
  RenderControl(Edit, Shot);
  const int Border = (Edit->Width() - Edit->ClientWidth()) / 2;
  const auto Highlighted = [&](int X) {
    for (int Y = 0; Y < Shot.Height(); ++Y)
      if (Shot.PixelRGB(Border + X, Y) == ColorToRGB(clHighlight)) return true;
    return false;
  };
  EXPECT_TRUE(Highlighted(RightEnd - 2));
  EXPECT_TRUE(Highlighted(SelectionLeft + 1));
  EXPECT_FALSE(Highlighted(SelectionLeft - 2));
  SimulateKeyPress(VK_LEFT);
  EXPECT_EQ(Edit->SelLength(), 0);
  EXPECT_EQ(Edit->SelStart(), 2);
  EXPECT_EQ(CaretX(), SelectionLeft);
}

// The memo's rows: Right walks a Hebrew row to the right; Left at a row's left end goes to the
// end of the row above, Right at a row's right end to the start of the next.
TEST_F(EditCaretKeysTest, MemoArrowsWalkARowAndCrossToTheNextRow) {
  Memo->SetFocus();
  Memo->SetText(u"abc\r\n\u05E9\u05DC\u05D5\u05DD");
  Memo->SetSelStart(5);
  SimulateKeyPress(VK_HOME);
  const int Row = CaretY();
  std::vector<int> Xs = Walk(VK_RIGHT, 6);
  EXPECT_EQ(Xs.size(), 5u);
  EXPECT_TRUE(std::is_sorted(Xs.begin(), Xs.end()));
  EXPECT_EQ(CaretY(), Row);
  SimulateKeyPress(VK_HOME);
  SimulateKeyPress(VK_LEFT);
  EXPECT_EQ(Memo->SelStart(), 3);
  EXPECT_LT(CaretY(), Row);
  SimulateKeyPress(VK_RIGHT);
  EXPECT_EQ(CaretY(), Row);
  EXPECT_EQ(CaretX(), Xs.front());
}

// Plain text has its places from its own widths; the layout, forced, gives the same.
TEST_F(EditCaretKeysTest, PlainTextPlacesMatchTheLaidOutOnes) {
  TBitmap Bitmap(10, 10);
  TCanvas* C = Bitmap.Canvas();
  const String Text = u"Краска мои 12, x";
  const std::vector<TCaretStop> Plain = CaretStopsOfText(C, Text, false);
  SetTextLayoutForTests(true);
  const std::vector<TCaretStop> Laid = CaretStopsOfText(C, Text, false);
  SetTextLayoutForTests(false);
  ASSERT_EQ(Plain.size(), Laid.size());
  for (size_t I = 0; I < Plain.size(); ++I) {
    EXPECT_EQ(Plain[I].Index, Laid[I].Index) << I;
    EXPECT_EQ(Plain[I].X, Laid[I].X) << I;
  }
  // The characters' cells (the masked edit's arrows) stand in stored order either way.
  const std::vector<int> PlainCells = CharCellsOfText(C, Text, false);
  SetTextLayoutForTests(true);
  EXPECT_EQ(CharCellsOfText(C, Text, false), PlainCells);
  SetTextLayoutForTests(false);
  ASSERT_EQ(PlainCells.size(), Text.size() + 1);
  for (size_t I = 0; I < PlainCells.size(); ++I) EXPECT_EQ(PlainCells[I], int(I));
}
