// DBCtrlsZkCaretKeysTest.cpp - the arrow keys, Home and End of the data-aware edit move its caret
// as the text stands on the screen: a Hebrew name in left-to-right and right-to-left editors,
// Latin and Hebrew mixed, plain and under an edit mask.
#include "gridlib/toolkit/tests/DBCtrlsZkTestFixture.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/controls/Snapshot.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"

namespace {

const char16_t* const Shalom = u"\u05E9\u05DC\u05D5\u05DD";   // "שלום", stored right to left
const char16_t* const Mixed = u"ab \u05E9\u05DC\u05D5\u05DD";  // "ab שלום"

class DBEditCaretKeysTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    SetMiddleEastLocaleForTests(true);
    Name = Place<TDBEditZk>(10, 220);
    Name->SetDataSource(Source);
    Name->SetDataField(u"NAME");
    Show();
  }
  void TearDown() override {
    EditorTest::TearDown();
    SetMiddleEastLocaleForTests(std::nullopt);
  }
  // The first record's name becomes Text, shown in the editor in Mode under EditMask.
  void Load(const String& Text, TBiDiMode Mode, const String& EditMask) {
    Data->Edit();
    Data->FieldByName(u"NAME")->SetAsString(Text);
    Data->Post();
    Name->SetBiDiMode(Mode);
    Name->SetEditMask(EditMask);
    Name->SetFocus();
  }
  // The middle of the highlighted selection in the editor's client area, or the caret's x
  // when nothing is selected.
  int CaretPlaceX() {
    if (Name->SelLength() == 0) return GetCaretState().Rect.Left;
    TBitmap Shot;
    RenderControl(Name, Shot);
    const int Border = (Name->Width() - Name->ClientWidth()) / 2;
    int Low = Shot.Width(), High = -1;
    for (int X = 0; X < Shot.Width(); ++X)
      for (int Y = 0; Y < Shot.Height(); ++Y)
        if (Shot.PixelRGB(X, Y) == ColorToRGB(clHighlight)) {
          Low = std::min(Low, X);
          High = std::max(High, X);
        }
    return High < 0 ? -1 : (Low + High) / 2 - Border;
  }

  TDBEditZk* Name = nullptr;
};

struct TKeyStroke {
  Word Key;
  TShiftState Shift;
};

// Each row: where the caret stands after the keys (its logical position and the selection).
// In a left-to-right line "שלום" shows as one right-to-left run: position 4 (the end) at its
// left end, 0 at its right end. Under the mask the caret is the one-character selection of
// the position it stands on, so Right goes to the character on the right.
TEST_F(DBEditCaretKeysTest, ArrowsHomeAndEndFollowTheScreen) {
  const TKeyStroke Home{VK_HOME, {}}, End{VK_END, {}}, Left{VK_LEFT, {}}, Right{VK_RIGHT, {}};
  const TKeyStroke ShiftLeft{VK_LEFT, {ssShift}}, CtrlRight{VK_RIGHT, {ssCtrl}};
  const TKeyStroke CtrlShiftRight{VK_RIGHT, {ssCtrl, ssShift}};
  struct Case {
    const char* Name;
    const char16_t* Text;
    TBiDiMode Mode;
    const char16_t* EditMask;
    std::initializer_list<TKeyStroke> Keys;
    int SelStart, SelLength;
  } Cases[] = {
      {"LTR: Home at the left end, the text's end", Shalom, bdLeftToRight, u"", {Home}, 4, 0},
      {"LTR: Right from the left end", Shalom, bdLeftToRight, u"", {Home, Right, Right}, 2, 0},
      {"LTR: End at the right end, Left", Shalom, bdLeftToRight, u"", {End, Left}, 1, 0},
      {"LTR: Right at the right end stays", Shalom, bdLeftToRight, u"", {End, Right}, 0, 0},
      {"RTL: Home at the right end, Left", Shalom, bdRightToLeft, u"", {Home, Left}, 1, 0},
      {"RTL: Shift+Left selects leftwards", Shalom, bdRightToLeft, u"", {Home, ShiftLeft, ShiftLeft}, 0, 2},
      {"mixed: Right past ab to the text's end, mid-line", Mixed, bdLeftToRight, u"", {Home, Right, Right, Right}, 7, 0},
      {"mixed: Right at the right end, the run's start", Mixed, bdLeftToRight, u"", {End}, 3, 0},
      {"mixed: Ctrl+Right to the Hebrew word", Mixed, bdLeftToRight, u"", {Home, CtrlRight}, 3, 0},
      {"Latin: Ctrl+Right in the last word to the text's end", u"ab cd", bdLeftToRight, u"", {End, Left, CtrlRight}, 5, 0},
      {"Latin: Ctrl+Shift+Right in the only word selects to the end", u"abcd", bdLeftToRight, u"", {Home, CtrlShiftRight}, 0, 4},
      {"mask LTR: Home goes to the left end", Shalom, bdLeftToRight, u"LLLL;1;_", {Home}, 4, 0},
      {"mask LTR: Right from the left end", Shalom, bdLeftToRight, u"LLLL;1;_", {Home, Right}, 3, 1},
      {"mask LTR: End, then Left", Shalom, bdLeftToRight, u"LLLL;1;_", {End, Left, Left}, 2, 1},
      {"mask RTL: Home at the right end", Shalom, bdRightToLeft, u"LLLL;1;_", {Home}, 0, 1},
      {"mask RTL: Left walks to the end place", Shalom, bdRightToLeft, u"LLLL;1;_", {Home, Left, Left, Left, Left}, 4, 0},
      {"mask half filled: Left from a blank to the first letter", u"\u05E9\u05DC", bdLeftToRight, u"LLLL;1;_", {End, Left, Left, Left}, 0, 1},
      {"mask half filled: then Left to the second letter", u"\u05E9\u05DC", bdLeftToRight, u"LLLL;1;_", {End, Left, Left, Left, Left}, 1, 1},
      {"mask of Latin text moves as ever", u"abcd", bdLeftToRight, u"LL-LL;1;_", {Home, Right, Right}, 3, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Load(C.Text, C.Mode, C.EditMask);
    for (const TKeyStroke& K : C.Keys) SimulateKeyPress(K.Key, K.Shift);
    EXPECT_EQ(Name->SelStart(), C.SelStart);
    EXPECT_EQ(Name->SelLength(), C.SelLength);
    Other->SetFocus();
  }
}

// Left and Right always move the caret the way they point, under the mask too: the middle of
// the selected character (the caret where nothing is selected) after each press of a walk across
// the half-filled mask "של__", read from the editor's picture.
TEST_F(DBEditCaretKeysTest, MaskedCaretWalksAcrossTheScreen) {
  for (const TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(Mode == bdRightToLeft ? "right to left" : "left to right");
    Load(u"\u05E9\u05DC", Mode, u"LLLL;1;_");
    const Word Forward = Mode == bdRightToLeft ? VK_LEFT : VK_RIGHT;
    const Word Back = Mode == bdRightToLeft ? VK_RIGHT : VK_LEFT;
    SimulateKeyPress(VK_HOME);
    std::vector<int> Xs{CaretPlaceX()};
    for (int I = 0; I < 4; ++I) {
      SimulateKeyPress(Forward);
      Xs.push_back(CaretPlaceX());
    }
    for (size_t I = 1; I < Xs.size(); ++I)
      EXPECT_TRUE(Forward == VK_RIGHT ? Xs[I] > Xs[I - 1] : Xs[I] < Xs[I - 1]) << "press " << I;
    SimulateKeyPress(Back);
    EXPECT_EQ(CaretPlaceX(), Xs[Xs.size() - 2]);
    Other->SetFocus();
  }
}

}  // namespace
