// DBGridZkLayoutTest.cpp - the layout recalculation: data row heights from the font, the asked
// height and lines, fitting to whole text lines with its write-back; title heights from the
// title fonts; the layout locks; the column width bounds; the record-number column following the
// record count.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"

namespace {

struct TFontMeasure {
  int T;          // text height of "Wg"
  TTextMetric M;
};

TFontMeasure Measure(TFont* Font) {
  TBitmap B;
  B.Canvas()->Font()->Assign(Font);
  return {B.Canvas()->TextHeight(u"Wg"), B.Canvas()->TextMetrics()};
}

TEST(DBGridZkLayout, DataRowHeightFromFontAskedHeightAndLines) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  const TFontMeasure Font = Measure(G->Font());
  const int T = Font.T, Line = Font.M.tmHeight + Font.M.tmExternalLeading;
  const int LW = G->GridLineWidth();
  struct Case {
    bool Flat, RowLines;
    int RowHeight, RowLinesCount, Expected;
  };
  const Case Cases[] = {
      {false, true, 0, 0, T + 3 + LW},
      {false, false, 0, 0, T + 3},
      {true, false, 0, 0, T + 1},
      {true, true, 0, 0, T + 1 + LW},
      {false, true, 30, 0, 30},
      {false, true, 0, 2, 2 * Line},
      {false, true, 5, 2, 5 + 2 * Line},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(testing::Message() << "flat " << C.Flat << " lines " << C.RowLines << " height "
                                    << C.RowHeight << " count " << C.RowLinesCount);
    G->SetFlat(C.Flat);
    G->SetOptions(C.RowLines ? G->Options() + TDBGridOptions{dgRowLines}
                             : G->Options() - TDBGridOptions{dgRowLines});
    G->SetRowHeight(C.RowHeight);
    G->SetRowLines(C.RowLinesCount);
    EXPECT_EQ(G->StdDefaultRowHeight(), C.Expected);
    EXPECT_EQ(G->TCustomGridZk::RowHeight(G->TopDataOffset()), C.Expected);
  }
}

// A remainder of exactly half a line rounds down, more rounds up, no line at all counts as one;
// the grid keeps the result as RowLines lines over a RowHeight of the border alone.
TEST(DBGridZkLayout, FitToTextRoundsToWholeLinesAndWritesBack) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  const TFontMeasure Font = Measure(G->Font());
  const int T = Font.T, B = 3 + G->GridLineWidth();
  ASSERT_EQ(Font.M.tmHeight + Font.M.tmExternalLeading, T) << "the fixture's font keeps lines whole";
  struct Case {
    int Asked, Lines;
  };
  for (const Case& C : {Case{B + T + T / 2, 1}, Case{B + T + T / 2 + 1, 2}, Case{5, 1},
                        Case{B + 3 * T, 3}}) {
    SCOPED_TRACE(C.Asked);
    G->SetOptionsZk(G->OptionsZk() - TDBGridZkOptions{dghFitRowHeightToText});
    G->SetRowLines(0);
    G->SetRowHeight(C.Asked);
    G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghFitRowHeightToText});
    EXPECT_EQ(G->StdDefaultRowHeight(), C.Lines * T + B);
    EXPECT_EQ(G->RowLines(), C.Lines);
    EXPECT_EQ(G->RowHeight(), B);
    G->LayoutChanged();   // another recalculation keeps the result
    EXPECT_EQ(G->StdDefaultRowHeight(), C.Lines * T + B);
  }
}

TEST(DBGridZkLayout, TitleHeightComesFromTheTitleFonts) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  G->Font()->SetSize(20);   // the data font plays no part
  const TFontMeasure Title = Measure(G->TitleFont());
  EXPECT_EQ(G->TitleRowHeight(), Title.T + 4);
  G->FindFieldColumn(u"NAME")->Title()->Font()->SetSize(16);
  const TFontMeasure Big = Measure(G->FindFieldColumn(u"NAME")->Title()->Font());
  EXPECT_EQ(G->TitleRowHeight(), Big.T + 4);
  G->SetTitleLines(2);
  EXPECT_EQ(G->TitleRowHeight(), 2 * Big.M.tmHeight + Big.M.tmExternalLeading + 2 + 1);
  G->SetTitleHeight(7);
  EXPECT_EQ(G->TitleRowHeight(), 2 * Big.M.tmHeight + Big.M.tmExternalLeading + 2 + 7 + 1);
  EXPECT_EQ(G->TCustomGridZk::RowHeight(0), G->TitleRowHeight());
}

TEST(DBGridZkLayout, LocksBatchRecalculations) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  const int Start = G->LayoutCount();
  G->BeginLayout();
  EXPECT_FALSE(G->TryBeginLayout());
  G->SetRowHeight(30);
  G->SetTitleLines(2);
  G->FindFieldColumn(u"NAME")->SetWidth(90);
  EXPECT_EQ(G->LayoutCount(), Start);
  G->EndLayout();
  EXPECT_EQ(G->LayoutCount(), Start + 1);
  EXPECT_EQ(G->StdDefaultRowHeight(), 30);
  ASSERT_TRUE(G->TryBeginLayout());
  G->SetRowHeight(40);
  G->EndLayoutNoRecalc();
  EXPECT_EQ(G->LayoutCount(), Start + 1);
  EXPECT_EQ(G->LayoutLock(), 0);
  G->BeginUpdate();
  G->SetRowHeight(50);
  EXPECT_EQ(G->LayoutCount(), Start + 1) << "the update lock holds recalculations too";
  G->EndUpdate();
  G->EndUpdate();   // never below zero
  EXPECT_TRUE(G->TryBeginLayout());
  G->EndLayout();
  EXPECT_EQ(G->StdDefaultRowHeight(), 50);
}

TEST(DBGridZkLayout, WidthBoundsMoveTheWidthAndMinimumWins) {
  TDBGridOnForm F(3);
  TColumnZk* C = F.Grid->FindFieldColumn(u"NAME");
  C->SetWidth(40);
  C->SetMinWidth(50);
  EXPECT_EQ(C->Width(), 50);
  C->SetMaxWidth(30);
  EXPECT_EQ(C->Width(), 50) << "MinWidth wins over a smaller MaxWidth";
  C->SetMinWidth(0);
  EXPECT_EQ(C->Width(), 50) << "a bound taken away moves nothing";
  C->SetMaxWidth(30);
  EXPECT_EQ(C->Width(), 30);
  C->SetMaxWidth(0);
  C->SetWidth(120);
  EXPECT_EQ(C->Width(), 120);
}

// Contra columns need mapped columns: a closed dataset leaves no default columns to pin.
TEST(DBGridZkLayout, ContraColumnsOnlyWhileColumnsAreMapped) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  G->SetContraColCountZk(1);
  EXPECT_EQ(G->ContraColCount(), 1);
  F.Set->Close();
  EXPECT_EQ(G->ContraColCount(), 0);
  EXPECT_EQ(G->ContraColCountZk(), 1) << "the asked count stays";
  F.Set->Open();
  EXPECT_EQ(G->ContraColCount(), 1);
}

// Contra columns are the grid's last data columns, pinned at the right edge while the others
// scroll: no empty column is added, and at least one column is left to scroll.
TEST(DBGridZkLayout, ContraColumnsAreTheLastDataColumnsAtTheRightEdge) {
  TDBGridOnForm F(3, 300, 200);
  TDBGridZk* G = F.Grid;
  const int Columns = G->Columns()->Count();
  G->SetContraColCountZk(2);
  EXPECT_EQ(G->ContraColCount(), 2);
  EXPECT_EQ(G->FullColCount(), G->IndicatorOffset() + Columns) << "an empty column was added";
  const int Last = G->FullColCount() - 1;
  EXPECT_EQ(G->ColumnAtGridCol(Last), G->Columns()->Items(Columns - 1));
  const int Row = G->TopDataOffset();
  const TRect Edge = G->CellScreenRect(Last, Row);
  EXPECT_GE(Edge.Right, G->GridClientSize().cx - 2);
  EXPECT_LE(Edge.Right, G->GridClientSize().cx);
  G->SetLeftCol(G->FixedCols() + 1);
  EXPECT_EQ(G->CellScreenRect(Last, Row), Edge) << "a contra column scrolled";
  SaveShot(F.Form, "dbgrid-contra-columns.png");
  G->SetContraColCountZk(50);
  EXPECT_EQ(G->ContraColCount(), Columns - 1) << "one column is left to scroll";
  EXPECT_EQ(G->ColCount(), G->IndicatorOffset() + 1);
}

// The record numbers keep all their digits when the count gains one.
TEST(DBGridZkLayout, RecordNumberColumnFollowsTheRecordCount) {
  TDBGridOnForm F(9);
  TDBGridZk* G = F.Grid;
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghShowRecNo});
  const int Nine = G->ColWidth(0);
  F.Set->Append();
  F.Set->FieldByName(u"ID")->SetAsInteger(10);
  F.Set->Post();
  ASSERT_EQ(F.Set->RecordCount(), 10);
  TBitmap B;
  B.Canvas()->Font()->Assign(G->Font());
  B.Canvas()->Font()->SetSize(G->Font()->Size() - 1);
  EXPECT_EQ(G->ColWidth(0), B.Canvas()->TextWidth(u"00") + 11 + 2);
  EXPECT_GT(G->ColWidth(0), Nine);
}

// A resize while an update lock is held would be lost (the layout waits for the lock): it is
// marked and recalculated when the lock goes.
TEST(DBGridZkLayout, AResizeUnderAnUpdateLockIsRecalculatedWhenTheLockGoes) {
  TDBGridOnForm F(40, 520, 160);
  TDBGridZk* G = F.Grid;
  const int Rows = G->DataLink()->RecordCount();
  G->BeginUpdate();
  G->SetBounds(10, 10, 520, 360);
  EXPECT_TRUE(G->SizeChangePending());
  EXPECT_EQ(G->DataLink()->RecordCount(), Rows);
  G->EndUpdate();
  EXPECT_FALSE(G->SizeChangePending());
  EXPECT_GT(G->DataLink()->RecordCount(), Rows + 5);
  EXPECT_EQ(G->RowCount() - G->TopDataOffset(), G->DataLink()->RecordCount());
}

}  // namespace
