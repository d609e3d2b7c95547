// DBGridZkFooterTest.cpp - footer rows: which footer each row shows, painting that leaves the
// columns' footers as stored, integer sums and averages rounded from the currency value, and
// the band right of the last column painted.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"

namespace {

// Footers F0 and F1 and the Footer "Main" over three footer rows read F0, F1, Main; a column
// without Footers shows its Footer in every row. Painting the rows adds no Footers entries.
TEST(DBGridZkFooter, RowsShowTheirFootersEntryThenTheFooter) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  G->SetFooterRowCount(3);
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  TColumnZk* Qty = G->FindFieldColumn(u"QTY");
  for (const char16_t* Text : {u"F0", u"F1"}) {
    TColumnFooterZk* Entry = Name->Footers()->Add();
    Entry->SetValueType(fvtStaticText);
    Entry->SetValue(Text);
  }
  Name->Footer()->SetValueType(fvtStaticText);
  Name->Footer()->SetValue(u"Main");
  Qty->Footer()->SetValueType(fvtStaticText);
  Qty->Footer()->SetValue(u"Q");
  EXPECT_EQ(G->GetFooterText(Name, 0), u"F0");
  EXPECT_EQ(G->GetFooterText(Name, 1), u"F1");
  EXPECT_EQ(G->GetFooterText(Name, 2), u"Main");
  for (int Row = 0; Row < 3; ++Row) EXPECT_EQ(G->GetFooterText(Qty, Row), u"Q");
  TBitmap B;
  RenderControl(G, B);
  SaveShot(G, "dbgrid-footers.png");
  EXPECT_EQ(Name->Footers()->Count(), 2);
  EXPECT_EQ(Qty->Footers()->Count(), 0) << "painting must not add footers to the column";
}

// An integer field's sum and average show the currency value rounded, halves to even; a
// truncation would show 2 for 2.6 and 3 for 3.5.
TEST(DBGridZkFooter, IntegerSumAndAverageRoundTheCurrencyValue) {
  struct Case {
    std::vector<int> Qty;
    TFooterValueType Type;
    const char16_t* Expected;
  };
  const Case Cases[] = {
      {{2, 3}, fvtAvg, u"2"},     // 2.5
      {{3, 4}, fvtAvg, u"4"},     // 3.5
      {{1, 2, 5}, fvtAvg, u"3"},  // 2.67
      {{1, 1, 2}, fvtAvg, u"1"},  // 1.33
      {{1, 2, 5}, fvtSum, u"8"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Expected));
    TDBGridOnForm F(static_cast<int>(C.Qty.size()));
    TDBGridZk* G = F.Grid;
    G->SetFooterRowCount(1);
    G->SumList()->SetActive(true);
    TColumnZk* Qty = G->FindFieldColumn(u"QTY");
    Qty->Footer()->SetValueType(C.Type);
    F.Set->First();
    for (int V : C.Qty) {
      F.Set->Edit();
      F.Set->FieldByName(u"QTY")->SetAsInteger(V);
      F.Set->Post();
      F.Set->Next();
    }
    EXPECT_EQ(G->GetFooterText(Qty, 0), C.Expected);
  }
}

// Past the last column the footer rows show the grid's colour, as the data rows do.
TEST(DBGridZkFooter, BandRightOfTheLastColumnIsPainted) {
  TDBGridOnForm F(3, 600, 200);
  TDBGridZk* G = F.Grid;
  G->SetColor(clAqua);
  G->SetFooterRowCount(2);
  for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetWidth(40);
  TBitmap B;
  RenderControl(G, B);
  const TRect Insets = G->NonClientInsets();
  const int LastCol = G->ColCount() - 1;
  for (int Row : {G->RowCount(), G->RowCount() + 1}) {
    const TRect Cell = G->CellScreenRect(LastCol, Row);
    ASSERT_FALSE(Cell.IsEmpty());
    const int X = Cell.Right + 20, Y = (Cell.Top + Cell.Bottom) / 2;
    ASSERT_LT(X, G->ClientWidth());
    EXPECT_EQ(B.PixelRGB(Insets.Left + X, Insets.Top + Y), ColorToRGB(clAqua)) << "row " << Row;
  }
}

}  // namespace
