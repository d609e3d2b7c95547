// DBGridZkMoveTest.cpp - moving records by dragging the indicator over a memory table: the
// record lands on the row it was dropped on, a drop on its own row moves nothing, and with
// record selection allowed only a selected record can be dragged.
#include <gtest/gtest.h>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysUtils.h"

namespace {

class DBGridZkMove : public ::testing::Test {
protected:
  void SetUp() override {
    UseTestClock(true);
    AdvanceTestClock(1000);
    Table = new TMemTableZk(F.Form);
    Table->FieldDefs()->Add(u"ID", ftInteger);
    Table->FieldDefs()->Add(u"NAME", ftWideString, 20);
    Table->CreateDataSet();
    for (int I = 1; I <= 10; ++I) Table->AppendRecord({I, String(u"r") + IntToStr(I)});
    Table->First();
    F.Source->SetDataSet(nullptr);
    F.Source->SetDataSet(Table);
    G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghRecordMoving});
    G->SetFocus();
  }
  void TearDown() override { UseTestClock(false); }

  TPoint Indicator(int ARow) {
    const TRect R = G->CellScreenRect(0, ARow);
    return G->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  }
  void Drag(int FromRow, int ToRow) {
    AdvanceTestClock(1000);
    SimulateMouseDown(mbLeft, Indicator(FromRow));
    SimulateMouseMove(Indicator(ToRow), {ssLeft});
    SimulateMouseUp(mbLeft, Indicator(ToRow));
  }
  std::vector<int> Ids() {
    std::vector<int> Result;
    const int Saved = Table->RecNo();
    for (Table->First(); !Table->Eof(); Table->Next())
      Result.push_back(Table->FieldByName(u"ID")->AsInteger());
    Table->SetRecNo(Saved);
    return Result;
  }

  TDBGridOnForm F{0};
  TDBGridZk* G = F.Grid;
  TMemTableZk* Table = nullptr;
};

TEST_F(DBGridZkMove, DraggedRecordLandsOnTheDropRow) {
  Drag(3, 7);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 4, 5, 6, 7, 3, 8, 9, 10}));
  EXPECT_EQ(G->GridState(), dgsNormal);
  Drag(5, 5);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 4, 5, 6, 7, 3, 8, 9, 10})) << "a drop on itself";
}

TEST_F(DBGridZkMove, OnlySelectedRecordsMoveWhileRecordsMayBeSelected) {
  G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
  Drag(2, 6);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}))
      << "the press selects instead of dragging";
  G->ClearSelection();
  Table->SetRecNo(2);
  G->SelectedRows()->SetCurrentRowSelected(true);
  Table->SetRecNo(3);
  G->SelectedRows()->SetCurrentRowSelected(true);
  Drag(2, 6);
  EXPECT_EQ(Ids(), (std::vector<int>{1, 4, 5, 6, 2, 3, 7, 8, 9, 10}));
}

}  // namespace

namespace {

// Nodes 1 > 2, then roots 3 and 4, all expanded; records move by the indicator.
class DBGridZkTreeMove : public ::testing::Test {
protected:
  void TearDown() override { UseTestClock(false); }
  void SetUp() override {
    UseTestClock(true);
    Table = new TMemTableZk(F.Form);
    Table->FieldDefs()->Add(u"ID", ftInteger);
    Table->FieldDefs()->Add(u"UP", ftInteger);
    Table->CreateDataSet();
    const int Up[] = {0, 1, 0, 0};
    for (int Id = 1; Id <= 4; ++Id)
      Table->AppendRecord({Id, Up[Id - 1] ? Variant(Up[Id - 1]) : Variant::MakeNull()});
    Table->SetTreeKeyFields(u"ID", u"UP");
    Table->RecordsView()->MemoryTreeList()->SetDefaultNodeExpanded(true);
    Table->SetTreeViewActive(true);
    Table->First();
    F.Source->SetDataSet(Table);
    G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghRecordMoving});
    G->SetFocus();
    ASSERT_TRUE(G->MemTableTreeShown());
  }
  // The screen point X pixels right of the first data column's left edge, on the data row.
  TPoint At(int DataRow, int X) {
    const TRect R = G->CellRect(G->FirstVisibleGridCol(), G->TopDataOffset() + DataRow);
    return G->ClientToScreen({R.Left + X, (R.Top + R.Bottom) / 2});
  }
  TPoint Indicator(int DataRow) {
    const TRect R = G->CellRect(0, G->TopDataOffset() + DataRow);
    return G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  }
  String ParentOf(int Id) {
    Table->Locate(u"ID", Id, {});
    return VarToStrDef(Table->FieldByName(u"UP")->Value(), u"-");
  }
  void Drag(int FromRow, TPoint To) {
    AdvanceTestClock(1000);   // no double click
    SimulateMouseDown(mbLeft, Indicator(FromRow));
    SimulateMouseMove(To, {ssLeft});
    SimulateMouseUp(mbLeft, To);
  }

  TDBGridOnForm F{0};
  TDBGridZk* G = F.Grid;
  TMemTableZk* Table = nullptr;
};

// Dragged right past its level by 18 pixels a record becomes a child of the row above, never
// more than one level below it; dropped on itself at its own level it stays where it is.
TEST_F(DBGridZkTreeMove, DraggingRightMakesAChildOfTheRowAbove) {
  const struct {
    const char* Name;
    int Id;
    int Row;       // its data row, the drop row too
    int X;         // past the first data column's left edge
    const char16_t* Parent;
  } Cases[] = {
      {"on itself at its level", 4, 3, 5, u"-"},
      {"18 pixels right: a child of 3", 4, 3, 18 + 20, u"3"},
      {"far right: one level below the row above, no deeper", 3, 2, 5 * 18 + 5, u"2"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Drag(C.Row, At(C.Row, C.X));
    EXPECT_EQ(G->GridState(), dgsNormal);
    EXPECT_EQ(ParentOf(C.Id), String(C.Parent));
  }
}

}  // namespace
