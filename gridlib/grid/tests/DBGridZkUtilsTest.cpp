// DBGridZkUtilsTest.cpp - the grid unit's small routines: integers read from fields of every
// kind (in range, out of range, Null), nested hourglasses, a font's data put back, and wrapped
// text measured against a cell.
#include "gridlib/grid/DBGridZkUtils.h"

#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"

namespace {

// FieldValueAsInteger returns the given default, -1 here, whenever a value is Null or cannot be
// read as an int.
TEST(DBGridZkUtils, FieldValueAsIntegerReadsWhatFits) {
  TArrayDataSet Set(nullptr);
  Set.FieldDefs()->Add(u"I", ftInteger);
  Set.FieldDefs()->Add(u"L", ftLargeint);
  Set.FieldDefs()->Add(u"F", ftFloat);
  Set.FieldDefs()->Add(u"S", ftWideString, 10);
  Set.AddRow({7, Int64(5000000000LL), 2.0, String(u"12")});
  Set.AddRow({Null(), Int64(-12), 3e12, String(u"x")});
  Set.Open();
  struct Case { const char16_t* Field; int Row; int Want; };
  // Worked cases: 5000000000 and 3e12 exceed the int range, so they give -1. "12" in the string
  // field also gives -1, while the float 2.0 reads as 2.
  const Case Cases[] = {{u"I", 1, 7},  {u"L", 1, -1}, {u"F", 1, 2},  {u"S", 1, -1},
                        {u"I", 2, -1}, {u"L", 2, -12}, {u"F", 2, -1}};
  for (const Case& C : Cases) {
    Set.SetRecNo(C.Row);
    EXPECT_EQ(FieldValueAsInteger(Set.FieldByName(C.Field), -1), C.Want)
        << "case of row " << C.Row;
  }
  // An empty field list counts as modifiable.
  EXPECT_TRUE(AllFieldsCanModify({}));
  EXPECT_TRUE(AllFieldsCanModify({Set.FieldByName(u"I")}));
  // One read-only field is enough to make the whole list fail.
  Set.FieldByName(u"S")->SetReadOnly(true);
  EXPECT_FALSE(AllFieldsCanModify({Set.FieldByName(u"I"), Set.FieldByName(u"S")}));
  EXPECT_THROW(RaiseGridOperationError(u"x"), EInvalidGridOperationZk);
  EXPECT_EQ(IfThenInt(true, 1, 2), 1);
}

TEST(DBGridZkUtils, HourglassesNestAndFontsComeBack) {
  InitControls();
  // Starting from crDefault gives the last check a known cursor to return to.
  Screen->SetCursor(crDefault);
  EndHourglass();   // without a begin: nothing
  BeginHourglass();
  BeginHourglass();
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  EndHourglass();
  EXPECT_EQ(Screen->Cursor(), crHourGlass) << "the outer work still runs";
  EndHourglass();
  EXPECT_EQ(Screen->Cursor(), crDefault);
  TFont Font;
  Font.SetName(u"DejaVu Sans");
  Font.SetHeight(-13);
  TFontDataZk Data;
  // The font's data is saved before the changes; restoring it brings back the height and colour
  // and clears the bold style.
  SaveFontData(&Font, Data);
  Font.SetStyle({fsBold});
  Font.SetColor(clRed);
  Font.SetHeight(-20);
  RestoreFontData(Data, &Font);
  EXPECT_EQ(Font.Height(), -13);
  EXPECT_EQ(Font.Color(), Data.Color);
  EXPECT_TRUE(Font.Style() == TFontStyles{});
}

TEST(DBGridZkUtils, WrappedTextIsMeasuredAgainstTheCell) {
  // The small bitmap only supplies a canvas; text is measured against the rectangles passed in.
  TBitmap B;
  B.SetWidth(10);
  B.SetHeight(10);
  int W = 0, H = 0;
  const TRect Wide = Rect(0, 0, 400, 40);
  // In 400 pixels the word fits and the call returns false. In 40 pixels with wrapping on, the
  // phrase returns true and takes more than one line's height.
  EXPECT_FALSE(MeasureWrappedText(0, B.Canvas(), 4, 2, u"Краска", Wide, false, W, H));
  EXPECT_GT(W, 0);
  const TRect Narrow = Rect(0, 0, 40, 40);
  EXPECT_TRUE(MeasureWrappedText(0, B.Canvas(), 4, 2, u"Краска фасадная акриловая", Narrow, true, W, H));
  EXPECT_GT(H, B.Canvas()->TextHeight(u"Wg")) << "wrapped onto several lines";
}

// One queued message of the number asked leaves the queue, the rest stay; a quit request taken
// off is queued again with its exit code.
TEST(DBGridZkUtils, DropQueuedMessageTakesOneAndKeepsAQuit) {
  // Processing messages first settles the queue so that Before is a stable count.
  TDBGridOnForm F(1);
  TDBGridZk* G = F.Grid;
  Application->ProcessMessages();
  const int Before = QueuedMessageCount();
  PostMessage(G, WM_USER + 7, 1, 0);
  PostMessage(G, WM_USER + 7, 2, 0);
  PostMessage(G, WM_USER + 8, 3, 0);
  // Only the first WM_USER + 7 (wParam 1) goes, so three posts leave two.
  DropQueuedMessage(G, WM_USER + 7);
  EXPECT_EQ(QueuedMessageCount(), Before + 2);
  TMsg M;
  ASSERT_TRUE(PeekMessage(M, G, WM_USER + 7, WM_USER + 7, PM_REMOVE));
  EXPECT_EQ(M.wParam, WPARAM(2)) << "the first one went";
  ASSERT_TRUE(PeekMessage(M, G, WM_USER + 8, WM_USER + 8, PM_REMOVE));
  PostQuitMessage(7);
  // Even with a null window, the quit request is queued again with code 7.
  DropQueuedMessage(nullptr, WM_QUIT);
  ASSERT_TRUE(PeekMessage(M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(M.wParam, WPARAM(7));
  TRect R = Rect(3, 4, 13, 8);
  // The top-left corner is kept and the sizes swap: width 10 by height 4 becomes width 4 by height
  // 10.
  TransposeRect(R);
  EXPECT_EQ(R, Rect(3, 4, 7, 14));
}

}  // namespace
