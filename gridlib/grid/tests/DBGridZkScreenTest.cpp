// DBGridZkScreenTest.cpp - a styled data grid on a real X server: striped rows, a multi-title
// header, a sum footer and the record-number bar, photographed from the screen.
//
// Runs only on the xcb platform, and the picture is looked at by a person:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" vorenta_grid_tests
//       --gtest_filter=DBGridScreen.*
// The picture goes to $VORENTA_SCREENSHOT_DBGRID (default dbgrid-screenshot.png here).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/tests/Pump.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

namespace {

TEST(DBGridScreen, StyledGridOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(40, 560, 300);
  F.Form->SetCaption(u"Позиции заказа");
  TDBGridZk* G = F.Grid;
  G->SetOddRowColor(TColor(0xF0E8E0));
  G->SetUseMultiTitle(true);
  G->FindFieldColumn(u"PRICE")->Title()->SetCaption(u"Товар|Цена");
  G->FindFieldColumn(u"QTY")->Title()->SetCaption(u"Товар|Кол-во");
  G->SetFooterRowCount(1);
  G->SumList()->SetActive(true);
  G->FindFieldColumn(u"PRICE")->Footer()->SetValueType(fvtSum);
  G->SetFocus();
  Pump();
  G->Perform(WM_VSCROLL, SB_PAGEDOWN, 0);
  Pump();
  EXPECT_GT(F.Set->RecNo(), 1);
  const char* Out = std::getenv("VORENTA_SCREENSHOT_DBGRID");
  const std::string Name = Out ? Out : "dbgrid-screenshot.png";
  SaveScreenToPng(Utf8ToString(Name));
  TPicture Picture;
  Picture.LoadFromFile(Utf8ToString(Name));
  ASSERT_NE(Picture.Graphic(), nullptr);
  EXPECT_GT(Picture.Graphic()->Width(), 0);
}

// Three footer rows (Footers F0, F1, then the Footer) with the band right of the last column, and
// the detail panel reopened under the record a move went to: the old row has its height back
// and the panel sits between its row and the next record.
TEST(DBGridScreen, FootersAndTheDetailPanelAfterAMoveOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(12, 640, 360);
  F.Form->SetCaption(u"Заказы");
  TDBGridZk* G = F.Grid;
  for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetWidth(70);
  G->SetFooterRowCount(3);
  G->SumList()->SetActive(true);
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  for (const char16_t* Text : {u"F0", u"F1"}) {
    TColumnFooterZk* Entry = Name->Footers()->Add();
    Entry->SetValueType(fvtStaticText);
    Entry->SetValue(Text);
  }
  Name->Footer()->SetValueType(fvtStaticText);
  Name->Footer()->SetValue(u"Итого");
  G->FindFieldColumn(u"QTY")->Footer()->SetValueType(fvtAvg);
  G->RowDetailPanel()->SetHeight(70);
  G->RowDetailPanel()->SetActive(true);
  G->RowDetailPanel()->SetColor(clMoneyGreen);
  F.Set->First();
  G->RowDetailPanel()->SetVisible(true);
  G->SetFocus();
  Pump();
  G->MoveBy(1);   // (Down would enter the open panel)
  EXPECT_FALSE(G->RowDetailPanel()->Visible()) << "the move closes the panel";
  G->RowDetailPanel()->SetVisible(true);
  Pump();
  const int Std = G->StdDefaultRowHeight();
  const int Top = G->TopDataOffset();
  EXPECT_EQ(G->TCustomGridZk::RowHeight(Top), Std);
  EXPECT_EQ(G->TCustomGridZk::RowHeight(Top + 1), Std + 70);
  EXPECT_LE(G->RowDetailPanelControl()->BoundsRect().Bottom,
            G->CellScreenRect(G->IndicatorOffset(), Top + 2).Top);
  EXPECT_EQ(G->GetFooterText(Name, 0), u"F0");
  EXPECT_EQ(G->GetFooterText(Name, 2), u"Итого");
  const char* Dir = std::getenv("VORENTA_SHOTS");
  const std::string Shot = std::string(Dir ? Dir : ".") + "/dbgrid-footers-detail-under-x.png";
  SaveScreenToPng(Utf8ToString(Shot));
}

}  // namespace
