// DBGridZkSortMarkersTest.cpp - sort markers set by code and by title clicks: the sort indexes
// and the grid's list of marked columns kept in step, the marking width, and titles acting as
// buttons by the grid-wide default.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Each test gets a fresh form of ten records at 520 by 200 pixels, with multi-sort marking
// switched on, the columns in customized state and focus on the grid.
class DBGridZkSortMarkers : public ::testing::Test {
protected:
  void SetUp() override {
    G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghMultiSortMarking});
    G->Columns()->SetState(csCustomized);
    G->SetFocus();
  }
  // Returns the title of the column bound to Field; the lookup result is used directly.
  TColumnTitleZk* T(const char16_t* Field) { return G->FindFieldColumn(Field)->Title(); }
  // The marked columns' fields in the grid's list, and each one's sort index.
  std::vector<String> Marked() {
    std::vector<String> Out;
    // The strings keep the grid's list order, so a test checks the order and the numbering at
    // once, as in "NAME=1".
    for (TColumnZk* C : G->SortMarkedColumns())
      Out.push_back(C->FieldName() + u"=" + IntToStr(C->Title()->SortIndex()));
    return Out;
  }
  using V = std::vector<String>;

  // F is declared before G, so F is built first and G can be set from F.Grid before SetUp runs.
  TDBGridOnForm F{10, 520, 200};
  TDBGridZk* G = F.Grid;
};

// Markers are numbered 1, 2, 3 in the order they are set; unmarking PRICE moves QTY from 3 to 2,
// and giving QTY index 1 swaps it with NAME.
TEST_F(DBGridZkSortMarkers, SettersNumberUnmarkAndExchange) {
  T(u"NAME")->SetSortMarker(smDownZk);
  T(u"PRICE")->SetSortMarker(smUpZk);
  T(u"QTY")->SetSortMarker(smDownZk);
  EXPECT_EQ(Marked(), (V{u"NAME=1", u"PRICE=2", u"QTY=3"}));
  T(u"PRICE")->SetSortMarker(smDownZk);
  EXPECT_EQ(Marked(), (V{u"NAME=1", u"PRICE=2", u"QTY=3"})) << "down to up changes nothing else";
  T(u"PRICE")->SetSortMarker(smNoneZk);
  EXPECT_EQ(Marked(), (V{u"NAME=1", u"QTY=2"})) << "the others close the gap";
  EXPECT_EQ(T(u"PRICE")->SortIndex(), 0);
  T(u"QTY")->SetSortIndex(1);
  EXPECT_EQ(Marked(), (V{u"QTY=1", u"NAME=2"})) << "an index another column holds is exchanged";
  T(u"QTY")->SetSortIndex(7);
  T(u"PRICE")->SetSortIndex(1);
  EXPECT_EQ(Marked(), (V{u"QTY=1", u"NAME=2"})) << "no holder, or no marker: not taken";
  EXPECT_EQ(T(u"PRICE")->SortIndex(), 0);
  // A marked column that goes leaves the list.
  delete G->FindFieldColumn(u"QTY");
  // Deleting the column does not renumber the rest: NAME keeps index 2.
  EXPECT_EQ(Marked(), (V{u"NAME=2"}));
}

// With FLAG moved to index 1, switching multi-sort off keeps only FLAG and clears the markers of
// NAME, PRICE and QTY.
TEST_F(DBGridZkSortMarkers, SwitchingMultiSortOffKeepsTheFirst) {
  for (const char16_t* Field : {u"NAME", u"PRICE", u"QTY", u"FLAG"})
    T(Field)->SetSortMarker(smDownZk);
  T(u"FLAG")->SetSortIndex(1);
  G->SetOptionsZk(G->OptionsZk() - TDBGridZkOptions{dghMultiSortMarking});
  EXPECT_EQ(Marked(), (V{u"FLAG=1"}));
  for (const char16_t* Field : {u"NAME", u"PRICE", u"QTY"})
    EXPECT_EQ(T(Field)->SortMarker(), smNoneZk);
}

// In single mode a new marker clears the marker and the index of the column marked before.
TEST_F(DBGridZkSortMarkers, SingleSortAndBatches) {
  G->SetOptionsZk(G->OptionsZk() - TDBGridZkOptions{dghMultiSortMarking});
  T(u"NAME")->SetSortMarker(smDownZk);
  T(u"PRICE")->SetSortMarker(smUpZk);
  EXPECT_EQ(Marked(), (V{u"PRICE=1"}));
  EXPECT_EQ(T(u"NAME")->SortMarker(), smNoneZk);
  EXPECT_EQ(T(u"NAME")->SortIndex(), 0);
  T(u"PRICE")->SetSortMarker(smNoneZk);
  EXPECT_EQ(Marked(), V{});
  // Inside a batch the marker is only stored; the list is rebuilt from the indexes at its end.
  G->Columns()->BeginUpdate();
  T(u"QTY")->SetSortMarker(smDownZk);
  T(u"QTY")->SetSortIndex(1);
  EXPECT_EQ(Marked(), V{});
  // Ending the batch rebuilds the list from the stored index 1.
  G->Columns()->EndUpdate();
  EXPECT_EQ(Marked(), (V{u"QTY=1"}));
}

TEST_F(DBGridZkSortMarkers, NextMarkerCycles) {
  struct TCase {
    const char* Name;
    bool KeepMulti;
    TSortMarkerZk After[3];
  };
  const TCase Cases[] = {
      {"a plain click alternates", false, {smDownZk, smUpZk, smDownZk}},
      {"with Ctrl the third click unmarks", true, {smDownZk, smUpZk, smNoneZk}},
  };
  // Each case starts with ID marked and QTY unmarked. Without KeepMulti, ID loses its marker and
  // QTY alternates down and up. With it, ID stays marked and the third step clears QTY.
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    T(u"ID")->SetSortMarker(smDownZk);
    T(u"QTY")->SetSortMarker(smNoneZk);
    for (TSortMarkerZk Expected : C.After) {
      T(u"QTY")->SetNextSortMarkerValue(C.KeepMulti);
      EXPECT_EQ(T(u"QTY")->SortMarker(), Expected);
    }
    EXPECT_EQ(T(u"ID")->SortMarker(), C.KeepMulti ? smDownZk : smNoneZk);
  }
  // The last case leaves QTY unmarked, so ID is the only entry, at index 1.
  EXPECT_EQ(Marked(), (V{u"ID=1"}));
}

TEST_F(DBGridZkSortMarkers, MarkingWidth) {
  TBitmap Scratch;
  // The digit is measured in the sort marker font, so the expected widths follow whatever font is
  // in use.
  Scratch.Canvas()->Font()->Assign(GridSortMarkerFont());
  const int Digit = Scratch.Canvas()->TextWidth(u"2");
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  TColumnZk* Qty = G->FindFieldColumn(u"QTY");
  Name->SetWidth(100);
  EXPECT_EQ(Name->Title()->GetSortMarkingWidth(), 0) << "unmarked";
  Name->Title()->SetSortMarker(smDownZk);
  EXPECT_EQ(Name->Title()->GetSortMarkingWidth(), 16) << "alone: the marker without a number";
  Qty->Title()->SetSortMarker(smDownZk);
  Qty->SetWidth(100);
  EXPECT_EQ(Qty->Title()->GetSortMarkingWidth(), 16 + Digit);
  Qty->SetWidth(20);
  // At 100 pixels QTY, as the second marked column, shows its number beside the 16-pixel marker.
  // At 20 pixels only 2 pixels plus the digit remain.
  EXPECT_EQ(Qty->Title()->GetSortMarkingWidth(), 2 + Digit) << "too narrow: the number only";
}

// Ctrl+clicks on a title that is a button only by ColumnDefValues: down, up, unmarked.
TEST_F(DBGridZkSortMarkers, TitlesFollowTheDefaultButtonAndCtrlClicksCycle) {
  // Auto sort marking lets title clicks change the markers.
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghAutoSortMarking});
  TColumnTitleZk* Price = T(u"PRICE");
  EXPECT_FALSE(Price->TitleButton());
  G->ColumnDefValues()->Title()->SetTitleButton(true);
  EXPECT_TRUE(Price->TitleButton());
  // The value comes from ColumnDefValues, so nothing is stored on the column itself.
  EXPECT_FALSE(Price->IsTitleButtonStored());
  UseTestClock(true);
  const TRect R = G->CellScreenRect(G->ColumnIndexToGridCol(G->FindFieldColumn(u"PRICE")->Index()), 0);
  const TPoint P = G->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  for (TSortMarkerZk Expected : {smDownZk, smUpZk, smNoneZk}) {
    // The test clock moves a second between clicks, so each press and release is handled as a
    // single click.
    AdvanceTestClock(1000);
    SimulateMouseDown(mbLeft, P, {ssCtrl});
    SimulateMouseUp(mbLeft, P, {ssCtrl});
    EXPECT_EQ(Price->SortMarker(), Expected);
  }
  UseTestClock(false);
  // A value set on the column itself is stored and stops following ColumnDefValues.
  Price->SetTitleButton(false);
  EXPECT_FALSE(Price->TitleButton()) << "set on the column, it no longer follows";
  EXPECT_TRUE(Price->IsTitleButtonStored());
}

}  // namespace
