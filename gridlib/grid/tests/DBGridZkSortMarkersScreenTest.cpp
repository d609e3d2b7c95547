// DBGridZkSortMarkersScreenTest.cpp - three columns sort-marked by code on a real X server: each
// title shows its marker with its number, photographed from the screen.
//
// Runs only on the xcb platform, and the picture is looked at by a person:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" vorenta_grid_tests
//       --gtest_filter=DBGridScreen.SortMarkers*
// The picture goes to $VORENTA_SCREENSHOT_SORTMARKERS (default dbgrid-sortmarkers.png here).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/tests/Pump.h"
#include "platform/controls/Snapshot.h"
#include "platform/graphics/Picture.h"

namespace {

TEST(DBGridScreen, SortMarkersWithNumbersOnTheXServer) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  TDBGridOnForm F(12, 560, 260);
  F.Form->SetCaption(u"Сортировка по трём колонкам");
  TDBGridZk* G = F.Grid;
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghMultiSortMarking});
  G->FindFieldColumn(u"NOTE")->SetVisible(false);   // a hidden column among them
  TColumnZk* Price = G->FindFieldColumn(u"PRICE");
  const int PriceCol = G->ColumnIndexToGridCol(Price->Index());
  Price->Title()->SetSortMarker(smDownZk);
  Pump();
  const std::vector<TColorRef> Alone = CellInside(G, PriceCol, 0);
  G->FindFieldColumn(u"NAME")->Title()->SetSortMarker(smUpZk);
  G->FindFieldColumn(u"QTY")->Title()->SetSortMarker(smDownZk);
  Price->Title()->SetSortIndex(3);   // PRICE 3, NAME 2, QTY 1
  G->SetFocus();
  Pump();
  EXPECT_EQ(Price->Title()->SortIndex(), 3);
  EXPECT_EQ(G->FindFieldColumn(u"QTY")->Title()->SortIndex(), 1);
  EXPECT_NE(CellInside(G, PriceCol, 0), Alone) << "the number joins the marker";
  const char* Out = std::getenv("VORENTA_SCREENSHOT_SORTMARKERS");
  const std::string Name = Out ? Out : "dbgrid-sortmarkers.png";
  SaveScreenToPng(Utf8ToString(Name));
  TPicture Picture;
  Picture.LoadFromFile(Utf8ToString(Name));
  ASSERT_NE(Picture.Graphic(), nullptr);
}

}  // namespace
