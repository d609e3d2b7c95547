// DBGridZkFilterListScreenTest.cpp - a number column's filter list over a memory table, used
// as a user does through the X server (XTest): a click into the filter cell, the list dropped
// by its key, a value clicked and Enter. The list offers the column's values in number order
// without an entry for Null, and the table then shows the rows of the value chosen.
//   QT_QPA_PLATFORM=xcb scripts/xvfb-test.sh "1024x768x24" vorenta_grid_tests
//       --gtest_filter=DBGridFilterListScreen.*      (VORENTA_SHOTS=dir keeps the picture)
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gridlib/grid/DBGridZkColumnFilter.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkFilterUtils.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/tests/Pump.h"
#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The fixture runs each test under a window manager, so clicks and keys reach the form as real X
// input rather than simulated messages.
class DBGridFilterListScreen : public xinput::UnderWindowManager {};

std::vector<String> ListTexts(TStrings* Items) {
  std::vector<String> Out;
  for (int I = 0; I < Items->Count(); ++I) Out.push_back(Items->Strings(I));
  return Out;
}

// Walks the dataset from First to Eof, so only records passing an active filter are collected, and
// it leaves the dataset at Eof.
std::vector<int> ShownIds(TDataSet* D) {
  std::vector<int> Ids;
  for (D->First(); !D->Eof(); D->Next()) Ids.push_back(D->FieldByName(u"ID")->AsInteger());
  return Ids;
}

// Six rows where prices 9 and 100 appear twice and row 3 has a Null price. The list must show each
// number once, in number order, and choosing 100 must leave rows 1 and 6.
TEST_F(DBGridFilterListScreen, NumberValuesInOrderAndTheChosenOneFilters) {
  TDBGridOnForm F(0, 560, 400);
  F.Form->SetCaption(u"Фильтр по цене");
  auto* Table = new TMemTableZk(F.Form);
  Table->FieldDefs()->Add(u"ID", ftInteger);
  Table->FieldDefs()->Add(u"NAME", ftWideString, 30);
  Table->FieldDefs()->Add(u"PRICE", ftFloat);
  Table->CreateDataSet();
  const double Prices[] = {100, 9, 0, 25, 9, 100};  // 0: Null
  for (int I = 0; I < 6; ++I)
    Table->AppendRecord(
        {I + 1, String(u"Краска ") + IntToStr(I + 1), Prices[I] ? Variant(Prices[I]) : Variant::MakeNull()});
  // The form's source is detached from its own fixture dataset before it is bound to this table.
  F.Source->SetDataSet(nullptr);
  F.Source->SetDataSet(Table);
  TDBGridZk* G = F.Grid;
  // Builds the filter string from all column conditions. An empty string switches filtering off
  // rather than setting an empty filter.
  G->SetOnApplyFilter([](TObject* Sender) {
    auto* Grid = static_cast<TCustomDBGridZk*>(Sender);
    String Filter;
    BuildGridFilterString(Grid, BuildFilterCondition, nullptr, false, true, Filter);
    Grid->DataSet()->SetFilter(Filter);
    Grid->DataSet()->SetFilteredValue(!Filter.empty());
  });
  G->STFilter()->SetVisible(true);
  ASSERT_TRUE(xinput::WaitForWindowFocus(F.Form));
  // Lets pending paint and layout messages run, so the cell rectangles read next match what is on
  // screen.
  Pump(10);

  const int Col = G->ColumnIndexToGridCol(G->FindFieldColumn(u"PRICE")->Index());
  int Row = 0;
  while (Row < G->TopDataOffset() && !G->IsFilterRowCell(Col, Row)) ++Row;
  ASSERT_LT(Row, G->TopDataOffset()) << "no filter row";
  const TRect Cell = G->CellScreenRect(Col, Row);
  // Clicks a third of the way across the cell and halfway down, inside the cell's text area.
  xinput::Click(G->ClientToScreen({Cell.Left + Cell.Width() / 3, Cell.Top + Cell.Height() / 2}));
  TInplaceFilterEditZk* E = nullptr;
  ASSERT_TRUE(xinput::WaitFor([&] {
    E = G->STFilter()->FilterEdit;
    return E && E->Visible() && E->Focused();
  })) << "the click opens the filter cell's editor";
  // Alt+Down drops the filter editor's list the way a user opens it from the keyboard.
  xinput::Key("alt+Down");
  ASSERT_TRUE(xinput::WaitFor([&] { return E->ListVisible(); }));
  Pump(10);
  if (const char* Dir = std::getenv("VORENTA_SHOTS"))
    SaveScreenToPng(Utf8ToString(std::string(Dir) + "/dbgrid-filter-list-numbers.png"));
  TPopupListboxZk* List = E->PopupListbox();
  const std::vector<String> Texts = ListTexts(List->Items());
  // The column's values follow the "(Пустые)" command, so only the entries after it are compared.
  const auto Values = std::find(Texts.begin(), Texts.end(), String(u"(Пустые)"));
  ASSERT_NE(Values, Texts.end());
  // In text order "100" would come before "25" and "9", so the expected order shows a numeric
  // sort; 9 and 100 occur twice in the data but once here.
  EXPECT_EQ(std::vector<String>(Values + 1, Texts.end()), (std::vector<String>{u"9", u"25", u"100"}))
      << "numbers in number order, each once, no empty entry for the Null price";

  const int Hundred = List->Items()->IndexOf(u"100");
  const TRect Item = List->ItemRect(Hundred);
  // Clicks 20 pixels into the item, away from its left edge.
  xinput::Click(List->ClientToScreen({Item.Left + 20, Item.Top + Item.Height() / 2}));
  // A click on a value sets the column's condition without applying it; Return then applies it and
  // closes the list.
  ASSERT_TRUE(xinput::WaitFor([&] { return G->FindFieldColumn(u"PRICE")->STFilter()->ExpressionStr() == u"='100'"; }))
      << StringToUtf8(G->FindFieldColumn(u"PRICE")->STFilter()->ExpressionStr());
  xinput::Key("Return");
  ASSERT_TRUE(xinput::WaitFor([&] { return !E->ListVisible() && Table->Filtered(); }));
  // Rows 1 and 6 are the two priced 100.
  EXPECT_EQ(ShownIds(Table), (std::vector<int>{1, 6}));
}

}  // namespace
