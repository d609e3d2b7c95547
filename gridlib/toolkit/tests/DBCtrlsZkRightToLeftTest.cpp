// DBCtrlsZkRightToLeftTest.cpp - the editors on a right-to-left form: the button strip, the
// image and the text change sides as the bound field allows (numbers and dates keep theirs),
// the check square and the drop-downs follow, and pictures of them to look at.
#include "gridlib/toolkit/tests/DBCtrlsZkTestFixture.h"

#include <filesystem>

#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Snapshot.h"
#include "platform/dbctrls/DBBiDi.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"

namespace {

class RightToLeftEditorTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    SetMiddleEastLocaleForTests(true);
    Form->Font()->SetName(u"Arial");
    Form->Font()->SetSize(9);
    Form->SetBiDiMode(bdRightToLeft);
  }
  void TearDown() override {
    EditorTest::TearDown();
    SetMiddleEastLocaleForTests(std::nullopt);
  }
  // The leftmost and rightmost client columns from From to To (the whole width by default)
  // painted darker than the background.
  static std::pair<int, int> InkSpan(TWinControl* Control, int From = 0, int To = -1) {
    TBitmap B;
    RenderControl(Control, B);
    const TRect In = Control->NonClientInsets();
    int First = -1, Last = -1;
    for (int X = From; X < (To < 0 ? Control->ClientWidth() : To); ++X)
      for (int Y = 2; Y < Control->ClientHeight() - 2; ++Y)
        if ((B.PixelRGB(In.Left + X, In.Top + Y) & 0xFF) < 0x80) {
          if (First < 0) First = X;
          Last = X;
        }
    return {First, Last};
  }
  // The leftmost and rightmost client columns of the red image on the client row Y.
  static std::pair<int, int> RedSpan(TWinControl* Control, int Y) {
    TBitmap B;
    RenderControl(Control, B);
    const TRect In = Control->NonClientInsets();
    int First = -1, Last = -1;
    for (int X = 0; X < Control->ClientWidth(); ++X)
      if (B.PixelRGB(In.Left + X, In.Top + Y) == ColorToRGB(clRed)) {
        if (First < 0) First = X;
        Last = X;
      }
    return {First, Last};
  }
  // An image list of one red 8 x 8 square.
  TCustomImageList RedImages{8, 8};
  void SetUpRedImages() {
    TBitmap Red(8, 8);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(Rect(0, 0, 8, 8));
    RedImages.Add(&Red, nullptr);
  }
};

}  // namespace

TEST(DBBiDi, NumbersAndDatesKeepTheirAlignment) {
  SetMiddleEastLocaleForTests(true);
  InitControls();
  TArrayDataSet Data(nullptr);
  struct Case {
    TFieldType Type;
    bool Mirrored;
  } Cases[] = {{ftWideString, true}, {ftString, true}, {ftBoolean, true}, {ftMemo, true},
               {ftInteger, false},   {ftFloat, false},  {ftCurrency, false}, {ftBCD, false},
               {ftDate, false},      {ftDateTime, false}, {ftLargeint, false}, {ftAutoInc, false}};
  for (const Case& C : Cases) Data.FieldDefs()->Add(u"F" + IntToStr(int(C.Type)), C.Type, C.Type == ftWideString || C.Type == ftString ? 10 : 0);
  Data.Open();
  TEdit Control(nullptr);
  Control.SetBiDiMode(bdRightToLeft);
  for (const Case& C : Cases) {
    TField* F = Data.FieldByName(u"F" + IntToStr(int(C.Type)));
    EXPECT_EQ(OkToChangeFieldAlignment(F), C.Mirrored) << int(C.Type);
    EXPECT_EQ(DBUseRightToLeftAlignment(&Control, F), C.Mirrored) << int(C.Type);
  }
  EXPECT_TRUE(DBUseRightToLeftAlignment(&Control, nullptr));
  Control.SetBiDiMode(bdRightToLeftNoAlign);
  EXPECT_FALSE(DBUseRightToLeftAlignment(&Control, nullptr));
  SetMiddleEastLocaleForTests(false);
  Control.SetBiDiMode(bdRightToLeft);
  EXPECT_FALSE(DBUseRightToLeftAlignment(&Control, nullptr));
  SetMiddleEastLocaleForTests(std::nullopt);
}

// A text field mirrors: the strip at the left (extra button, line, main button, line), the
// text from the right; a price keeps the strip at the right and its text left of it.
TEST_F(RightToLeftEditorTest, ButtonStripAndTextChangeSidesAsTheFieldAllows) {
  struct Case {
    const char16_t* Field;
    bool Mirrored;
  } Cases[] = {{u"NAME", true}, {u"PRICE", false}};
  Show();
  int Top = 10;
  for (const Case& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Field));
    auto* E = Place<TDBEditZk>(Top += 30);
    E->SetFlat(true);
    E->SetDataSource(Source);
    E->SetDataField(C.Field);
    E->EditButton()->SetVisible(true);
    E->EditButtons()->Add()->SetStyle(ebsEllipsisZk);
    E->HandleNeeded();
    EXPECT_EQ(E->UseRightToLeftAlignment(), C.Mirrored);
    const int W = DefaultFlatButtonWidth, Client = E->ClientWidth();
    const auto& List = E->EditButtonControlList();
    ASSERT_EQ(List.size(), 2u);
    TRect Edit;
    E->Perform(EM_GETRECT, 0, LPARAM(&Edit));
    if (C.Mirrored) {
      EXPECT_EQ(List[1].EditButtonControl->Left(), 0);
      EXPECT_EQ(List[1].ButtonLine->Left(), W);
      EXPECT_EQ(List[0].EditButtonControl->Left(), W + 1);
      EXPECT_EQ(List[0].ButtonLine->Left(), 2 * W + 1);
      EXPECT_EQ(E->GetEditButtonsRect().Left, 0);
      EXPECT_EQ(Edit.Left, 2 * W + 2);
      EXPECT_EQ(Edit.Right, Client);
    } else {
      EXPECT_EQ(List[1].EditButtonControl->BoundsRect().Right, Client);
      EXPECT_EQ(Edit.Left, 0);
      EXPECT_EQ(Edit.Right, Client - 2 * W - 2);
    }
    EXPECT_EQ(E->ButtonWidth(), 2 * W + 2);
    // The text as it shows, focused or not: the name from the right edge (where a right-to-
    // left reader starts), the price right-aligned against the strip as left to right.
    for (bool Focus : {false, true}) {
      if (Focus) E->SetFocus();
      else Other->SetFocus();
      const int Strip = 2 * W + 2;
      const auto [First, Last] = C.Mirrored ? InkSpan(E, Strip) : InkSpan(E, 0, Client - Strip);
      ASSERT_GE(First, 0) << Focus;
      if (C.Mirrored) {
        EXPECT_GT(First, Client / 2) << Focus;
        EXPECT_GT(Last, Client - 8) << Focus;
      } else if (!Focus) {
        EXPECT_GT(First, (Client - Strip) / 2);
        EXPECT_GT(Last, Client - Strip - 8);
      }
    }
  }
  std::filesystem::create_directories(std::filesystem::temp_directory_path() / "vorenta-editors");
  SaveControlToPng(Form, Utf8ToString((std::filesystem::temp_directory_path() /
                                       "vorenta-editors" / "editors-rtl.png").string()));
}

// The square stands opposite the caption's side, mirrored right to left; the caption is never
// under the square.
TEST_F(RightToLeftEditorTest, CheckSquareSideFollowsAlignmentMirrored) {
  struct Case {
    TLeftRight Alignment;
    TBiDiMode Mode;
    bool SquareRight;
  } Cases[] = {{taRightJustify, bdLeftToRight, false}, {taLeftJustify, bdLeftToRight, true},
               {taRightJustify, bdRightToLeft, true},  {taLeftJustify, bdRightToLeft, false}};
  Show();
  for (const Case& C : Cases) {
    auto* Box = Place<TDBCheckBoxZk>(40);
    Box->SetBiDiMode(C.Mode);
    Box->SetAlignment(C.Alignment);
    Box->SetDataSource(Source);
    Box->SetDataField(u"FLAG");
    Box->SetCaption(String());
    const auto [First, Last] = InkSpan(Box);
    ASSERT_GE(First, 0);
    EXPECT_EQ(C.SquareRight, First > Box->ClientWidth() / 2) << int(C.Alignment) << " " << int(C.Mode);
    EXPECT_LT(Last - First, 20);
    // With a right-justified caption (the usual look) the text stands next to the square, with
    // no wide gap between them, in both modes.
    if (C.Alignment == taRightJustify) {
      Box->SetCaption(u"\u05E4\u05E0\u05D9\u05DD");
      const auto [From, To] = InkSpan(Box);
      EXPECT_LT(To - From, 70) << int(C.Mode);
    }
    delete Box;
  }
}

// Right to left the date's calendar and the number's calculator hang from the editor's right end.
TEST_F(RightToLeftEditorTest, CalendarAndCalculatorDropDownRightAligned) {
  for (bool Date : {true, false})
    for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
      SCOPED_TRACE(std::string(Date ? "date " : "number ") + std::to_string(int(Mode)));
      TCustomDBEditZk* Editor = Date ? static_cast<TCustomDBEditZk*>(Place<TDBDateTimeEditZk>(70, 260))
                                     : Place<TDBNumberEditZk>(70, 260);
      Editor->SetBiDiMode(Mode);
      Show();
      Editor->SetFocus();
      Editor->DropDown();
      TWinControl* Popup = Date ? static_cast<TDBDateTimeEditZk*>(Editor)->DropDownCalendar()
                                : static_cast<TDBNumberEditZk*>(Editor)->DropDownCalculator();
      ASSERT_NE(Popup, nullptr);
      const TPoint EditLeft = Form->ClientToScreen({Editor->Left(), Editor->Top()});
      const TRect Shown = Popup->BoundsRect();
      ASSERT_LT(Shown.Width(), Editor->Width());
      if (Mode == bdRightToLeft) EXPECT_EQ(Shown.Right, EditLeft.X + Editor->Width());
      else EXPECT_EQ(Shown.Left, EditLeft.X);
      Editor->CloseUp(false);
      delete Editor;
    }
}

// A number editor's window edits on the side its alignment shows: mirrored when unbound, as
// left to right when its field is a number.
TEST_F(RightToLeftEditorTest, NumberEditorsWindowSideFollowsTheMirroredAlignment) {
  struct Case {
    const char16_t* Field;
    TAlignment Alignment;
    unsigned Side;
  } Cases[] = {{nullptr, taRightJustify, ES_LEFT},  {nullptr, taLeftJustify, ES_RIGHT},
               {nullptr, taCenter, ES_CENTER},      {u"PRICE", taRightJustify, ES_RIGHT},
               {u"PRICE", taLeftJustify, ES_LEFT}};
  Show();
  for (const Case& C : Cases) {
    auto* E = Place<TDBNumberEditZk>(40);
    if (C.Field) {
      E->SetDataSource(Source);
      E->SetDataField(C.Field);
    }
    E->SetAlignment(C.Alignment);
    E->HandleNeeded();
    EXPECT_EQ(unsigned(GetWindowLong(E, GWL_STYLE)) & (ES_RIGHT | ES_CENTER), C.Side)
        << (C.Field ? "bound " : "unbound ") << int(C.Alignment);
    delete E;
  }
}

// The combo box's list takes the combo box's reading order: right to left it hangs from the
// combo box's right end and shows its images at its right edge.
TEST_F(RightToLeftEditorTest, ComboListHangsFromTheRightWithItsImagesThere) {
  SetUpRedImages();
  Show();
  for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(int(Mode));
    auto* Combo = Place<TDBComboBoxZk>(70);
    Combo->SetBiDiMode(Mode);
    Combo->Items()->SetText(u"\u05DC\u05D1\u05DF\r\n\u05E9\u05D7\u05D5\u05E8");
    Combo->SetImages(&RedImages);
    Combo->DropDownBox()->SetWidth(260);
    Combo->SetFocus();
    Combo->DropDown();
    TPopupListboxZk* List = Combo->PopupListbox();
    ASSERT_TRUE(List->Showing());
    const TPoint EditLeft = Form->ClientToScreen({Combo->Left(), Combo->Top()});
    const TRect Shown = List->BoundsRect();
    ASSERT_EQ(Shown.Width(), 260);
    if (Mode == bdRightToLeft) EXPECT_EQ(Shown.Right, EditLeft.X + Combo->Width());
    else EXPECT_EQ(Shown.Left, EditLeft.X);
    const auto [RedFrom, RedTo] = RedSpan(List, List->ItemRect(0).Top + List->ItemHeight() / 2);
    ASSERT_GE(RedFrom, 0);
    if (Mode == bdRightToLeft) EXPECT_GT(RedFrom, List->ClientWidth() - 12 - 1);
    else EXPECT_LT(RedTo, 12);
    Combo->CloseUp(false);
    delete Combo;
  }
}

// A field that changes the editor's side remakes its window with the matching style, and the
// edit image follows: at the right end of a mirrored name, at the left of a price.
TEST_F(RightToLeftEditorTest, FieldChangingSidesRemakesTheWindowAndMovesTheImage) {
  SetUpRedImages();
  Show();
  auto* E = Place<TDBEditZk>(40);
  E->SetDataSource(Source);
  E->SetImages(&RedImages);
  E->SetOnGetImageIndex([](TObject*, int& Index) { Index = 0; });
  struct Case {
    const char16_t* Field;
    bool Mirrored;
  } Cases[] = {{u"NAME", true}, {u"PRICE", false}, {u"NOTE", true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Field));
    E->SetDataField(C.Field);
    E->HandleNeeded();
    EXPECT_EQ((GetWindowLong(E, GWL_EXSTYLE) & WS_EX_RIGHT) != 0, C.Mirrored);
    const auto [RedFrom, RedTo] = RedSpan(E, E->ClientHeight() / 2);
    ASSERT_GE(RedFrom, 0);
    if (C.Mirrored) EXPECT_GT(RedFrom, E->ClientWidth() - 12 - 1);
    else EXPECT_LT(RedTo, 12);
  }
}
