// DBGridZkCellParamsTest.cpp - what a column's OnGetCellParams may ask of a data cell: paint it
// blank, keep the current cell out of the selection colours, keep the editor closed; and the
// cell's rectangle it is told.
#include <gtest/gtest.h>

#include <algorithm>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/WinApi.h"

namespace {

class DBGridZkCellParams : public ::testing::Test {
protected:
  void SetUp() override {
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing, dgAlwaysShowSelection});
    G->SetFocus();
    Name = G->FindFieldColumn(u"NAME");
  }
  bool AllOf(const std::vector<TColorRef>& Pixels, TColor Colour) {
    const TColorRef C = ColorToRGB(Colour);
    return std::all_of(Pixels.begin(), Pixels.end(), [&](TColorRef P) { return P == C; });
  }
  int NameCol() { return G->ColumnIndexToGridCol(Name->Index()); }

  TDBGridOnForm F{5, 520, 200};
  TDBGridZk* G = F.Grid;
  TColumnZk* Name = nullptr;
};

TEST_F(DBGridZkCellParams, BlankCellPaintsTheFixedColourAndNoText) {
  ASSERT_FALSE(AllOf(CellInside(G, NameCol(), 2), G->FixedColor())) << "a normal cell first";
  TRect Told{};
  Name->SetOnGetCellParams([&](TObject*, bool EditMode, TColCellParamsZk* P) {
    if (EditMode || P->Row != 2) return;
    P->BlankCell = true;
    Told = P->CellRect();
  });
  G->Invalidate();
  EXPECT_TRUE(AllOf(CellInside(G, NameCol(), 2), G->FixedColor()));
  EXPECT_EQ(Told, G->CellRect(NameCol(), 2));
}

TEST_F(DBGridZkCellParams, SuppressActiveCellColorKeepsTheCurrentCellsOwnColour) {
  F.Set->SetRecNo(2);
  G->SetSelectedIndex(Name->Index());
  const int Row = G->Row();
  Name->SetColor(clYellow);
  ASSERT_FALSE(AllOf(CellInside(G, NameCol(), Row), clYellow)) << "highlighted as current";
  Name->SetOnGetCellParams([&](TObject*, bool, TColCellParamsZk* P) {
    P->Text = String();
    P->SuppressActiveCellColor = true;
  });
  G->Invalidate();
  const std::vector<TColorRef> Inside = CellInside(G, NameCol(), Row);
  // The focus rectangle may dot the edge; the middle keeps the column's colour.
  EXPECT_EQ(Inside[Inside.size() / 2], ColorToRGB(clYellow));
}

TEST_F(DBGridZkCellParams, TextEditingOffKeepsTheEditorClosed) {
  struct TCase {
    const char* Name;
    bool Checkboxes, HandlerSaysNo, Opens;
  };
  const TCase Cases[] = {
      {"a text column", false, false, true},
      {"the handler switches it off", false, true, false},
      {"a check box", true, false, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    G->SetEditorMode(false);
    Name->SetCheckboxes(C.Checkboxes);
    Name->SetOnGetCellParams([&](TObject*, bool, TColCellParamsZk* P) {
      if (C.HandlerSaysNo) P->TextEditing = false;
    });
    F.Set->SetRecNo(1);
    G->SetSelectedIndex(Name->Index());
    SimulateKeyPress(VK_F2);
    const bool Open = G->InplaceEditor() && G->InplaceEditor()->Visible();
    EXPECT_EQ(Open, C.Opens);
    EXPECT_EQ(Name->TextEditing(), !C.Checkboxes);
  }
}

// With the editor always shown, Down shows the next record's text; typing replaces nothing
// that the old record had.
TEST_F(DBGridZkCellParams, AlwaysShownEditorFollowsTheRecordAfterDown) {
  G->SetOptions(G->Options() + TDBGridOptions{dgAlwaysShowEditor});
  F.Set->First();
  G->SetSelectedIndex(Name->Index());
  ASSERT_TRUE(G->InplaceEditor() && G->InplaceEditor()->Visible());
  EXPECT_EQ(G->InplaceEditor()->Text(), u"Краска");
  for (const char16_t* Next : {u"O'Neil", u"a\tb", u"", u""}) {
    SimulateKeyPress(VK_DOWN);
    EXPECT_EQ(G->InplaceEditor()->Text(), String(Next)) << F.Set->RecNo();
  }
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(F.Set->State(), dsInsert) << "Down on the last record appends";
  EXPECT_EQ(G->InplaceEditor()->Text(), u"");
  F.Set->Cancel();
}

}  // namespace
