// DBGridZkInputUnderXTest.cpp - the data grid driven by the pointer and the keys through the X
// server (XTest), as a user drives it: a held press on a title's column-select band, a column
// selection dragged past the grid's edge, Ctrl+click on a group row's box, selected records
// dragged into another grid, the numeric keypad's signs on every kind of row, Up into the filter
// row and a letter typed there. Runs only on the xcb platform (CTest runs it under its own Xvfb);
// elsewhere it skips.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <thread>

#include "gridlib/grid/DBGridZkFilterList.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "gridlib/grid/tests/DBGridZkPigmentGrid.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/controls/DragDrop.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

class DBGridInputUnderX : public ::testing::Test {
protected:
  void SetUp() override {
    if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
    InitControls();
    Application->Initialize();
  }
  // Runs the message loop for Ms milliseconds (the grid's timers tick meanwhile).
  static void Hold(int Ms) {
    const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    xinput::WaitFor([&] { return std::chrono::steady_clock::now() >= End; }, Ms + 1000);
  }
  // A point (client coordinates) on the column-select band (the title's lowest pixels) of Column.
  static TPoint BandOf(TDBGridZk* G, TColumnZk* Column) {
    const TRect R = G->CellScreenRect(G->ColumnIndexToGridCol(Column->Index()), 0);
    return {(R.Left + R.Right) / 2, R.Bottom - 3};
  }
  static void ShowFocused(TDBGridOnForm& F) {
    F.Grid->SetOptions(F.Grid->Options() + TDBGridOptions{dgMultiSelect});
    xinput::FocusWindowOf(F.Form);
    F.Grid->SetFocus();
  }
};

// Holding the press on a title's band selects the column and nothing else: the timer that
// scrolls a dragged selection must not walk the records from the title.
TEST_F(DBGridInputUnderX, AHeldPressOnTheColumnBandKeepsTheRecord) {
  TDBGridOnForm F(30, 520, 260);
  ShowFocused(F);
  F.Set->SetRecNo(15);
  TColumnZk* Name = F.Grid->FindFieldColumn(u"NAME");
  // High in the band, 7 pixels above the data rows: from there the selection's scroll timer
  // walked the records (a press 4 pixels above them did not show it).
  const TRect Data = F.Grid->CellScreenRect(F.Grid->ColumnIndexToGridCol(Name->Index()),
                                            F.Grid->TopDataOffset());
  xinput::MoveTo(F.Grid->ClientToScreen({BandOf(F.Grid, Name).X, Data.Top - 7}));
  xinput::ButtonDown();
  ASSERT_TRUE(xinput::WaitFor([&] { return F.Grid->Selection()->SelectionType() == gstColumns; }));
  Hold(600);
  xinput::ButtonUp();
  ASSERT_TRUE(xinput::WaitFor([&] { return F.Grid->GridState() == dgsNormal; }));
  EXPECT_EQ(F.Set->RecNo(), 15);
  EXPECT_EQ(F.Grid->Selection()->SelectionType(), gstColumns);
  EXPECT_TRUE(F.Grid->Selection()->Columns()->Contains(Name));
  EXPECT_FALSE(F.Grid->Selection()->Columns()->Contains(F.Grid->FindFieldColumn(u"PRICE")));
}

// A column selection dragged past the right edge scrolls the columns into view and takes them
// in; dragged back past the left edge it scrolls back and gives them up again.
TEST_F(DBGridInputUnderX, AColumnSelectionDraggedPastTheEdgeScrollsAndExtends) {
  TDBGridOnForm F(10, 260, 200);
  for (int I = 0; I < F.Grid->Columns()->Count(); ++I) F.Grid->Columns()->Items(I)->SetWidth(110);
  ShowFocused(F);
  TDBGridZk* G = F.Grid;
  const int FirstLeft = G->LeftCol();
  TColumnZk* Id = G->FindFieldColumn(u"ID");
  TColumnZk* Note = G->FindFieldColumn(u"NOTE");
  ASSERT_LT(G->LeftCol() + G->VisibleColCount(), G->ColCount()) << "NOTE starts out of view";
  const TPoint Start = BandOf(G, Id);
  xinput::MoveTo(G->ClientToScreen(Start));
  xinput::ButtonDown();
  ASSERT_TRUE(xinput::WaitFor([&] { return G->Selection()->Columns()->Contains(Id); }));
  xinput::MoveTo(G->ClientToScreen({Start.X + 20, Start.Y}));
  xinput::MoveTo(G->ClientToScreen({G->ClientWidth() + 30, Start.Y}));
  EXPECT_TRUE(xinput::WaitFor([&] { return G->Selection()->Columns()->Contains(Note); }, 4000));
  EXPECT_GT(G->LeftCol(), FirstLeft);
  for (int I = 0; I < G->Columns()->Count(); ++I)
    EXPECT_TRUE(G->Selection()->Columns()->Contains(G->Columns()->Items(I))) << I;
  xinput::MoveTo(G->ClientToScreen({-30, Start.Y}));
  EXPECT_TRUE(xinput::WaitFor([&] { return G->LeftCol() == FirstLeft; }, 4000));
  Hold(300);
  xinput::ButtonUp();
  ASSERT_TRUE(xinput::WaitFor([&] { return G->GridState() == dgsNormal; }));
  EXPECT_TRUE(G->Selection()->Columns()->Contains(Id));
  EXPECT_FALSE(G->Selection()->Columns()->Contains(Note));
  EXPECT_EQ(F.Set->RecNo(), 1);
}

// Ctrl+click on a group row's box folds or unfolds every group of its level; a plain click
// only its own group. The Ctrl comes from the X server, as the user holds it.
TEST_F(DBGridInputUnderX, CtrlClickOnAGroupBoxFoldsTheWholeLevel) {
  TDBGridOnForm F(0, 520, 300);
  auto* Table = new TMemTableZk(F.Form);
  Table->FieldDefs()->Add(u"CITY", ftWideString, 20);
  Table->FieldDefs()->Add(u"QTY", ftInteger);
  Table->CreateDataSet();
  for (const char16_t* City : {u"Kiev", u"Kiev", u"Lviv", u"Odesa", u"Odesa"})
    Table->AppendRecord({Variant(String(City)), Variant(1)});
  Table->First();
  F.Source->SetDataSet(Table);
  TDBGridZk* G = F.Grid;
  auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(G->DataGrouping()->GroupLevels()->Add());
  Level->SetColumnName(u"CITY");
  G->DataGrouping()->SetActive(true);
  ShowFocused(F);
  auto Node = [&](int DataRow) { return G->GroupNodeOfDataRow(DataRow); };
  auto Groups = [&] {
    int Expanded = 0;
    for (int Row = 0; Node(Row); ++Row)
      if (Node(Row)->NodeType() == dntDataGroupZk && Node(Row)->Expanded()) ++Expanded;
    return Expanded;
  };
  auto Box = [&](int DataRow) {
    // The whole cell: the group box sits in the indent, which CellRect leaves out.
    const TRect R = G->CellScreenRect(G->FirstVisibleGridCol(), G->TopDataOffset() + DataRow);
    return G->ClientToScreen({R.Left + 9, (R.Top + R.Bottom) / 2});
  };
  ASSERT_EQ(Groups(), 0);
  xinput::KeyDown("ctrl");
  xinput::Click(Box(0));
  EXPECT_TRUE(xinput::WaitFor([&] { return Groups() == 3; })) << Groups();
  Hold(int(GetDoubleClickTime()) + 100);   // two quick clicks would be a double click
  xinput::Click(Box(0));
  EXPECT_TRUE(xinput::WaitFor([&] { return Groups() == 0; })) << Groups();
  xinput::KeyUp("ctrl");
  ASSERT_TRUE(xinput::WaitFor([&] { return GetKeyState(VK_CONTROL) >= 0; }));
  Hold(int(GetDoubleClickTime()) + 100);
  xinput::Click(Box(0));
  EXPECT_TRUE(xinput::WaitFor([&] { return Groups() == 1; })) << Groups();
  Hold(100);
  EXPECT_EQ(Groups(), 1) << "a plain click opens its own group only";
}

// A box dragged along the group panel while a data row is current: Esc from the X server's
// keyboard cancels the drag, and letting go afterwards reorders nothing.
TEST_F(DBGridInputUnderX, EscCancelsAGroupPanelBoxDragOnADataRow) {
  TDBGridOnForm F(0, 520, 300);
  auto* Table = new TMemTableZk(F.Form);
  Table->FieldDefs()->Add(u"CITY", ftWideString, 20);
  Table->FieldDefs()->Add(u"SHOP", ftWideString, 20);
  Table->CreateDataSet();
  for (const char16_t* City : {u"Kiev", u"Kiev", u"Lviv"})
    Table->AppendRecord({Variant(String(City)), Variant(u"Port")});
  Table->First();
  F.Source->SetDataSet(Table);
  TDBGridZk* G = F.Grid;
  G->DataGrouping()->SetGroupPanelVisible(true);
  for (const char16_t* Name : {u"CITY", u"SHOP"})
    static_cast<TDBGridZkDataGroupLevelZk*>(G->DataGrouping()->GroupLevels()->Add())
        ->SetColumnName(Name);
  G->DataGrouping()->SetActive(true);
  G->DataGrouping()->GroupDataTree()->ExpandLevel(1);
  G->DataGrouping()->GroupDataTree()->ExpandLevel(2);
  ShowFocused(F);
  G->SelectGroupNode(G->GroupNodeOfDataRow(2), false);
  ASSERT_EQ(G->CurGroupDataNode()->NodeType(), dntDataSetRecordZk);
  TGridDataGroupLevelZk* City = G->DataGrouping()->ActiveGroupLevels(0);
  TGridDataGroupLevelZk* Shop = G->DataGrouping()->ActiveGroupLevels(1);
  const TRect From = City->GroupPanelRect(), To = Shop->GroupPanelRect();
  xinput::MoveTo(G->ClientToScreen({From.Left + 4, From.Top + 4}));
  xinput::ButtonDown();
  xinput::MoveTo(G->ClientToScreen({From.Left + 24, From.Top + 4}));
  xinput::MoveTo(G->ClientToScreen({To.Right - 2, To.Top + 4}));
  ASSERT_TRUE(xinput::WaitFor([&] { return G->GridState() == dgsGroupPanelTitleMoving; }));
  SaveShot(F.Form, "dbgrid-x-group-box-drag.png");
  xinput::Key("Escape");
  EXPECT_TRUE(xinput::WaitFor([&] { return G->GridState() == dgsNormal; }));
  xinput::ButtonUp();
  Hold(200);
  EXPECT_EQ(G->DataGrouping()->ActiveGroupLevels(0), City);
  EXPECT_EQ(G->DataGrouping()->ActiveGroupLevels(1), Shop);
}

// The title's filter list dropped by Ctrl+T and answered by Down and Enter from the X server's
// keyboard: the Enter stays with the list (no cell editor opens), and Ctrl+T drops it again.
TEST_F(DBGridInputUnderX, EnterOnTheTitlesFilterListOpensNoEditor) {
  TDBGridOnForm F(0, 520, 300);
  auto* Table = new TMemTableZk(F.Form);
  Table->FieldDefs()->Add(u"ID", ftInteger);
  Table->FieldDefs()->Add(u"NAME", ftWideString, 20);
  Table->CreateDataSet();
  for (int I = 1; I <= 4; ++I)
    Table->AppendRecord({Variant(I), Variant(I % 2 ? u"Охра" : u"Умбра")});
  Table->First();
  F.Source->SetDataSet(Table);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->STFilter()->SetVisible(true);
  G->STFilter()->SetLocation(stflInTitleFilterZk);
  ShowFocused(F);
  G->SetCol(G->ColumnIndexToGridCol(G->FindFieldColumn(u"NAME")->Index()));
  xinput::Key("ctrl+t");
  ASSERT_TRUE(xinput::WaitFor([&] { return InTitleFilterListVisible(G); }));
  TPopupListboxZk* List = G->STFilter()->InTitleListbox;
  const int Umber = List->Items()->IndexOf(u"Умбра");
  ASSERT_GT(Umber, 0);
  while (List->ItemIndex() < Umber) {
    const int Before = List->ItemIndex();
    xinput::Key("Down");
    ASSERT_TRUE(xinput::WaitFor([&] { return List->ItemIndex() != Before; }));
  }
  xinput::Key("Return");
  ASSERT_TRUE(xinput::WaitFor([&] { return !InTitleFilterListVisible(G); }));
  Hold(200);
  EXPECT_FALSE(G->EditorMode()) << "the Enter opened the cell editor";
  EXPECT_EQ(Table->State(), dsBrowse);
  xinput::Key("ctrl+t");
  EXPECT_TRUE(xinput::WaitFor([&] { return InTitleFilterListVisible(G); })) << "Ctrl+T again";
  SaveShot(F.Form, "dbgrid-x-title-filter-list-again.png");
  xinput::Key("Escape");
  EXPECT_TRUE(xinput::WaitFor([&] { return !InTitleFilterListVisible(G); }));
}

// Records selected in one grid are dragged into another: the press on a selected record of an
// automatic-drag grid becomes a drag once the pointer moves, the other grid takes it and the
// program copies the records there. Esc cancels a drag: nothing arrives.
TEST_F(DBGridInputUnderX, SelectedRecordsDraggedIntoAnotherGridArriveThere) {
  TDBGridOnForm F(10, 300, 260);
  F.Form->SetBounds(40, 40, 700, 320);
  TDBGridZk* Catalogue = F.Grid;
  Catalogue->SetOptions(Catalogue->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
  Catalogue->SetDragMode(dmAutomatic);
  auto* Order = new TMemTableZk(F.Form);
  Order->FieldDefs()->Add(u"ID", ftInteger);
  Order->FieldDefs()->Add(u"NAME", ftWideString, 30);
  Order->CreateDataSet();
  auto* OrderSource = new TDataSource(F.Form);
  OrderSource->SetDataSet(Order);
  auto* OrderGrid = new TDBGridZk(F.Form);
  OrderGrid->SetParent(F.Form);
  OrderGrid->SetBounds(360, 10, 300, 260);
  OrderGrid->SetDataSource(OrderSource);
  OrderGrid->SetOnDragOver([&](TObject*, TObject* Source, int, int, TDragState, bool& Accept) {
    Accept = Source == Catalogue;
  });
  OrderGrid->SetOnDragDrop([&](TObject*, TObject*, int, int) {
    TDataSet* Items = Catalogue->DataSource()->DataSet();
    for (int I = 0; I < Catalogue->SelectedRows()->Count(); ++I) {
      Items->GotoBookmark(*Catalogue->SelectedRows()->Items(I));
      Order->AppendRecord({Items->FieldByName(u"ID")->AsVariant(),
                           Items->FieldByName(u"NAME")->AsVariant()});
    }
  });
  TObject* EndTarget = nullptr;
  int Ends = 0;
  Catalogue->SetOnEndDrag([&](TObject*, TObject* Target, int, int) {
    EndTarget = Target;
    ++Ends;
  });
  xinput::FocusWindowOf(F.Form);
  Catalogue->SetFocus();
  auto RowPoint = [&](TDBGridZk* G, int DataRow) {
    const TRect R = G->CellScreenRect(G->FirstVisibleGridCol() + 1, G->TopDataOffset() + DataRow);
    return G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
  };
  auto Beside = [](TPoint P, int DX) { return TPoint{P.X + DX, P.Y}; };
  xinput::Click(RowPoint(Catalogue, 1));
  Hold(int(GetDoubleClickTime()) + 100);
  xinput::KeyDown("ctrl");
  xinput::Click(RowPoint(Catalogue, 3));
  xinput::KeyUp("ctrl");
  ASSERT_TRUE(xinput::WaitFor([&] { return Catalogue->SelectedRows()->Count() == 2; }));
  Hold(int(GetDoubleClickTime()) + 100);

  const TPoint Into = OrderGrid->ClientToScreen({150, 100});
  xinput::MoveTo(RowPoint(Catalogue, 1));
  xinput::ButtonDown();
  xinput::MoveTo(Beside(RowPoint(Catalogue, 1), 10));
  ASSERT_TRUE(xinput::WaitFor([&] { return Catalogue->Dragging(); }));
  xinput::MoveTo(Beside(Into, -20));
  xinput::MoveTo(Into);
  ASSERT_TRUE(xinput::WaitFor([&] { return Screen->Cursor() == crDrag; }))
      << "the grid's drag cursor shows over a grid that takes the records";
  xinput::ButtonUp();
  ASSERT_TRUE(xinput::WaitFor([&] { return Ends == 1; }));
  EXPECT_EQ(EndTarget, OrderGrid);
  ASSERT_EQ(Order->RecordCount(), 2);
  Order->First();
  EXPECT_EQ(Order->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(Order->FieldByName(u"NAME")->AsString(), u"O'Neil");
  Order->Next();
  EXPECT_EQ(Order->FieldByName(u"ID")->AsInteger(), 4);
  EXPECT_EQ(Catalogue->SelectedRows()->Count(), 2) << "the drag keeps the selection";
  SaveShot(F.Form, "grid-drag-drop.png");

  // Esc during the drag: the records stay where they are.
  Hold(int(GetDoubleClickTime()) + 100);
  xinput::MoveTo(RowPoint(Catalogue, 3));
  xinput::ButtonDown();
  xinput::MoveTo(Beside(RowPoint(Catalogue, 3), 10));
  xinput::MoveTo(Into);
  ASSERT_TRUE(xinput::WaitFor([&] { return Catalogue->Dragging(); }));
  xinput::Key("Escape");
  ASSERT_TRUE(xinput::WaitFor([&] { return Ends == 2; }));
  xinput::ButtonUp();
  Hold(200);
  EXPECT_EQ(EndTarget, nullptr);
  EXPECT_EQ(Order->RecordCount(), 2);
}

// The numeric keypad's signs from the X server's keyboard: on a group row, a tree node and a
// record with its detail panel they fold, unfold, open or close and type nothing; on a record
// row the sign is typed into the cell. The user's next Down stores what was typed, nothing else.
TEST_F(DBGridInputUnderX, KeypadSignsFoldRowsAndTypeOnlyIntoRecordCells) {
  struct TCase {
    const char* Name;
    TRowKind Kind;
    const char* Key;
    std::function<bool(TPigmentGrid&)> Done;
    const char* Name3;   // pigment 3's name afterwards
  };
  auto Lviv = [](TPigmentGrid& P) { return P.G->GroupNodeOfDataRow(1); };
  const TCase Cases[] = {
      {"* unfolds a folded group", rkGroupFolded, "KP_Multiply",
       [&](TPigmentGrid& P) { return Lviv(P)->Expanded(); }, "Сиена"},
      {"* folds an unfolded group", rkGroupUnfolded, "KP_Multiply",
       [&](TPigmentGrid& P) { return !Lviv(P)->Expanded(); }, "Сиена"},
      {"+ unfolds a group", rkGroupFolded, "KP_Add",
       [&](TPigmentGrid& P) { return Lviv(P)->Expanded(); }, "Сиена"},
      {"- folds a group", rkGroupUnfolded, "KP_Subtract",
       [&](TPigmentGrid& P) { return !Lviv(P)->Expanded(); }, "Сиена"},
      {"* folds a tree node", rkTreeNode, "KP_Multiply",
       [](TPigmentGrid& P) { return P.G->RowCount() == P.G->TopDataOffset() + 4; }, "Сиена"},
      {"* closes the detail panel", rkDetailPanel, "KP_Multiply",
       [](TPigmentGrid& P) { return !P.G->RowDetailPanel()->Visible(); }, "Сиена"},
      {"* is typed into a record's cell", rkRecord, "KP_Multiply",
       [](TPigmentGrid& P) { return P.G->InplaceEditor() && P.G->InplaceEditor()->EditorVisible(); },
       "*"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPigmentGrid P;
    P.Arrange(C.Kind);
    xinput::FocusWindowOf(P.F.Form);
    P.G->SetFocus();
    xinput::Key(C.Key);
    EXPECT_TRUE(xinput::WaitFor([&] { return C.Done(P); }));
    xinput::Key("Down");
    std::vector<std::string> Expected{"1:Охра", "2:Умбра", std::string("3:") + C.Name3, "4:Сажа",
                                      "5:Белила"};
    EXPECT_TRUE(xinput::WaitFor([&] {
      return P.Table->State() == dsBrowse && P.Records() == Expected;
    })) << (P.Table->State() == dsBrowse ? P.Records()[2] : "editing");
  }
}

// Up at the start of the records, or Ctrl+Up on any, from the X server's keyboard goes up into
// the filter row: the letter typed next is the filter's, and Down back into the records writes
// no record.
TEST_F(DBGridInputUnderX, UpEntersTheFilterRowAndALetterTypedThereWritesNoRecord) {
  struct TCase {
    const char* Name;
    int From;   // the pigment current before the key
    const char* Key;
  };
  const TCase Cases[] = {{"Up on the first pigment", 1, "Up"}, {"Ctrl+Up on pigment 3", 3, "ctrl+Up"}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TPigmentGrid P;
    const std::vector<std::string> Before = P.Records();
    TColumnZk* Name = P.G->FindFieldColumn(u"NAME");
    P.G->STFilter()->SetVisible(true);
    Name->STFilter()->SetVisible(true);
    P.GoTo(C.From);
    if (C.From == 1) P.Table->First();
    xinput::FocusWindowOf(P.F.Form);
    P.G->SetFocus();
    xinput::Key(C.Key);
    ASSERT_TRUE(xinput::WaitFor([&] {
      return P.G->STFilter()->FilterEditMode && P.G->STFilter()->FilterEdit->Focused();
    }));
    EXPECT_EQ(P.G->STFilter()->FilterCol, Name->Index());
    xinput::Key("k");
    EXPECT_TRUE(xinput::WaitFor([&] { return P.G->STFilter()->FilterEdit->Text() == u"k"; }));
    SaveShot(P.F.Form, "dbgrid-x-filter-row-by-up.png");
    xinput::Key("Down");
    ASSERT_TRUE(xinput::WaitFor([&] { return !P.G->STFilter()->FilterEditMode; }));
    Hold(200);
    EXPECT_FALSE(P.G->EditorMode()) << "the letter opened the cell editor";
    EXPECT_EQ(P.Table->State(), dsBrowse);
    EXPECT_EQ(P.Records(), Before);
    EXPECT_EQ(Name->STFilter()->ExpressionStr(), u"k");
  }
}

}  // namespace
