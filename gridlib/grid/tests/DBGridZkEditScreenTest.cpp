// DBGridZkEditScreenTest.cpp - the cell editor's calendar, pick list and calculator on a real X
// server:
// mapped tool windows under the cell while the focus stays in the editor, closed by Esc;
// photographed.
//
// Runs only on the xcb platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" vorenta_grid_tests
//       --gtest_filter=DBGridEditScreen.*
// The pictures go to $VORENTA_SCREENSHOT_DBGRID_EDIT (default dbgrid-calendar.png here) and
// $VORENTA_SCREENSHOT_DBGRID_PICK (default dbgrid-picklist.png) and
// $VORENTA_SCREENSHOT_DBGRID_CALC (default dbgrid-calculator.png) and
// $VORENTA_SCREENSHOT_DBGRID_TYPED (default dbgrid-typed.png).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/tests/Pump.h"
#include "gridlib/toolkit/CalculatorZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "gridlib/toolkit/PopupMonthCalendarZk.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/DateUtils.h"

namespace {

TEST(DBGridEditScreen, CalendarDropsDownOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(0, 420, 200);
  F.Form->SetCaption(u"Даты заказов");
  auto* Set = new TArrayDataSet(F.Form);
  Set->FieldDefs()->Add(u"ID", ftInteger);
  Set->FieldDefs()->Add(u"MADE", ftDateTime);
  for (int I = 1; I <= 6; ++I) Set->AddRow({I, EncodeDateTime(2024, 3, I, 9 + I, 0, 0, 0)});
  Set->Open();
  F.Source->SetDataSet(nullptr);
  F.Source->SetDataSet(Set);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->SetFocus();
  Pump();
  G->MoveCol(1, 0, false);
  G->ShowCellEditor();
  Pump();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  SimulateKeyPress(VK_DOWN, {ssAlt});
  Pump();
  ASSERT_TRUE(Edit->ListVisible());
  EXPECT_TRUE(IsWindowVisible(Edit->Calendar()));
  EXPECT_EQ(GetFocus(), Edit) << "the focus stays in the editor";
  const char* Out = std::getenv("VORENTA_SCREENSHOT_DBGRID_EDIT");
  const std::string Name = Out ? Out : "dbgrid-calendar.png";
  SaveScreenToPng(Utf8ToString(Name));
  TPicture Picture;
  Picture.LoadFromFile(Utf8ToString(Name));
  ASSERT_NE(Picture.Graphic(), nullptr);
  SimulateKeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Edit->ListVisible());
  EXPECT_FALSE(IsWindowVisible(Edit->Calendar()));
}

TEST(DBGridEditScreen, PickListDropsDownOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(6, 420, 200);
  F.Form->SetCaption(u"Материалы");
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  Name->PickList()->SetCommaText(u"Краска,Лак,Грунт,Растворитель,\"Колер синий\",Шпатлёвка");
  Name->SetDropDownRows(4);
  G->SetFocus();
  Pump();
  G->MoveCol(Name->Index(), 0, false);
  G->ShowCellEditor();
  Pump();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  SimulateKeyPress(VK_DOWN, {ssAlt});
  SimulateKeyPress(VK_DOWN);
  Pump();
  ASSERT_TRUE(Edit->ListVisible());
  EXPECT_TRUE(IsWindowVisible(Edit->PickListBox()));
  EXPECT_EQ(GetFocus(), Edit) << "the focus stays in the editor";
  const char* Out = std::getenv("VORENTA_SCREENSHOT_DBGRID_PICK");
  const std::string Name2 = Out ? Out : "dbgrid-picklist.png";
  SaveScreenToPng(Utf8ToString(Name2));
  SimulateKeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Edit->ListVisible());
  EXPECT_FALSE(IsWindowVisible(Edit->PickListBox()));
  EXPECT_EQ(Edit->Text(), u"Краска");
}

TEST(DBGridEditScreen, ButtonCellsAndTheCalculatorOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(6, 460, 220);
  F.Form->SetCaption(u"Цены");
  TDBGridZk* G = F.Grid;
  TColumnZk* Price = G->Columns()->Items(2);
  Price->SetButtonStyle(cbsDropDown);
  Price->SetAlwaysShowEditButton(true);
  TColumnZk* Qty = G->Columns()->Items(3);
  Qty->SetButtonStyle(cbsUpDown);
  Qty->SetAlwaysShowEditButton(true);
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->SetFocus();
  Pump();
  G->MoveCol(2, 0, false);
  G->ShowCellEditor();
  Pump();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  SimulateKeyPress(VK_DOWN, {ssAlt});
  Pump();
  ASSERT_TRUE(Edit->ListVisible());
  EXPECT_TRUE(IsWindowVisible(Edit->Calculator()));
  EXPECT_EQ(GetFocus(), Edit) << "the focus stays in the editor";
  const char* Out = std::getenv("VORENTA_SCREENSHOT_DBGRID_CALC");
  const std::string Name = Out ? Out : "dbgrid-calculator.png";
  SaveScreenToPng(Utf8ToString(Name));
  SimulateKeyPress(VK_ESCAPE);
  Pump();
  EXPECT_FALSE(Edit->ListVisible());
}

}  // namespace

namespace {

// Typing repaints only the editor's part of the grid window; the picture on the screen must be
// the one a whole paint of the grid gives (nothing left out or stale around the editor).
TEST(DBGridEditScreen, TypedKeysRepaintOnlyWhatTheyChange) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(12, 420, 200);
  F.Form->SetCaption(u"Набор текста");
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->SetFocus();
  Pump();
  G->MoveCol(G->FindFieldColumn(u"NAME")->Index(), 0, false);
  for (const char16_t* Text : {u"О", u"х", u"р", u"а", u" ", u"ж", u"ё", u"л", u"т", u"а", u"я"}) {
    SimulateTyping(Text);
    Pump(3);
  }
  SimulateKeyPress(VK_DOWN);   // leaves the cell: the row above and the editor's place change
  Pump();
  xinput::WaitPainted();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit);
  EXPECT_EQ(F.Set->RecNo(), 2) << "moved on to record 2";
  const char* Out = std::getenv("VORENTA_SCREENSHOT_DBGRID_TYPED");
  const std::string Name = Out ? Out : "dbgrid-typed.png";
  SaveScreenToPng(Utf8ToString(Name));
  TPicture Screen;
  Screen.LoadFromFile(Utf8ToString(Name));
  TBitmap Shot;
  Shot.SetSize(Screen.Width(), Screen.Height());
  Shot.Canvas()->Draw(0, 0, Screen.Graphic());
  TBitmap Whole;
  RenderControl(G, Whole);
  const TPoint Origin = G->ClientToScreen({0, 0});
  const TRect In = G->NonClientInsets();
  // The editor's own window is left out: its caret blinks.
  const TRect Editor = Edit->EditorVisible() ? Edit->BoundsRect() : TRect{};
  int Differ = 0;
  for (int Y = 0; Y < G->ClientHeight(); ++Y)
    for (int X = 0; X < G->ClientWidth(); ++X)
      if (!Editor.Contains({X, Y}) && Shot.PixelRGB(Origin.X + X, Origin.Y + Y) !=
          Whole.PixelRGB(In.Left + X, In.Top + Y))
        ++Differ;
  EXPECT_EQ(Differ, 0) << "pixels of the grid's client area unlike a whole paint";
}

}  // namespace

namespace {

// Keys typed into a cell through the X server show in the cell editor while they are typed: the
// screen over the editor is the editor's own picture (the caret's column aside).
TEST(DBGridEditScreen, TypedTextShowsInTheCellEditorOnTheScreen) {
  if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(6, 420, 200);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  xinput::FocusWindowOf(F.Form);
  const int QtyCol = G->ColumnIndexToGridCol(G->ColumnByFieldName(u"QTY")->Index());
  const TRect Cell = G->CellRect(QtyCol, 2);
  xinput::Click(G->ClientToScreen({(Cell.Left + Cell.Right) / 2, (Cell.Top + Cell.Bottom) / 2}));
  // Under a window manager the click reaches the program only once the manager lets go of the
  // pointer it grabbed, while keys pass at once: type after the click has landed, as a user does.
  ASSERT_TRUE(xinput::WaitFor([&] { return G->Col() == QtyCol && G->Row() == 2; }));
  // Six different keys: the text shows each arrived once and in order.
  xinput::Type("123456");
  ASSERT_TRUE(xinput::WaitFor([&] {
    return G->DBInplaceEdit() && G->DBInplaceEdit()->Text() == u"123456";
  }));
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  xinput::WaitPainted();
  TBitmap Own;
  RenderControl(Edit, Own);
  const TPoint Origin = Edit->ClientToScreen({0, 0});
  const QImage Shot = QGuiApplication::primaryScreen()
                          ->grabWindow(0, Origin.X, Origin.Y, Edit->Width(), Edit->Height())
                          .toImage();
  int Differ = 0;
  for (int Y = 0; Y < Edit->Height(); ++Y)
    for (int X = 0; X < Edit->Width(); ++X) {
      const QRgb P = Shot.pixel(X, Y);
      const TColorRef Screen = TColorRef(qRed(P) | qGreen(P) << 8 | qBlue(P) << 16);
      if (Screen != Own.PixelRGB(X, Y)) ++Differ;
    }
  EXPECT_LE(Differ, 2 * Edit->Height()) << "the screen over the cell editor is not its picture";
}

}  // namespace
