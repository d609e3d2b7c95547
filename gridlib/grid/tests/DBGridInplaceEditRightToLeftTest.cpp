// DBGridInplaceEditRightToLeftTest.cpp - the cell editor of a right-to-left grid is laid out as
// the cell under it is painted: the button strip at the left edge (the main button next to the
// text), the image right of the text, the text rectangle between them; in the in-row panel the
// detail expander's room stays free at the right.
#include <gtest/gtest.h>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"
#include "platform/rtl/SysLocale.h"

namespace {

struct TMirrorScope {
  TMirrorScope() { SetMiddleEastLocaleForTests(true); }
  ~TMirrorScope() { SetMiddleEastLocaleForTests(std::nullopt); }
};

// The NAME column with an ellipsis, one more edit button and a 10 x 10 red image beside the
// text, edited in a grid of either reading order.
struct TButtonImageGrid : TDBGridOnForm {
  TImageList Images{10, 10};
  TColumnZk* Name = nullptr;
  explicit TButtonImageGrid(bool Mirrored) : TDBGridOnForm(5, 520, 200) {
    TBitmap Red;
    Red.SetSize(10, 10);
    Red.Canvas()->Brush()->SetColor(clRed);
    Red.Canvas()->FillRect(Rect(0, 0, 10, 10));
    Images.Add(&Red, nullptr);
    if (Mirrored) Grid->SetBiDiMode(bdRightToLeft);
    Name = Grid->FindFieldColumn(u"NAME");
    Name->SetButtonStyle(cbsEllipsis);
    Name->EditButtons()->Add()->SetStyle(ebsPlusZk);
    Name->SetImageList(&Images);
    Name->SetShowImageAndText(true);
    Name->SetNotInKeyListIndex(0);
    Grid->SetOptions(Grid->Options() + TDBGridOptions{dgEditing});
    Grid->SetFocus();
    Grid->SetSelectedField(Name->Field());
    Grid->ShowCellEditor();
    Application->ProcessMessages();
  }
};

TEST(DBGridInplaceEditRightToLeft, ButtonsImageAndTextChangeSides) {
  TMirrorScope Scope;
  for (const bool Mirrored : {false, true}) {
    SCOPED_TRACE(Mirrored ? "right to left" : "left to right");
    TButtonImageGrid F(Mirrored);
    TDBGridInplaceEdit* Edit = F.Grid->DBInplaceEdit();
    ASSERT_TRUE(Edit && Edit->EditorVisible());
    ASSERT_EQ(F.Grid->UseRightToLeftAlignment(), Mirrored);
    const int W = Edit->ClientWidth();
    TEditButtonControlZk* Main = Edit->MainButton();
    TEditButtonControlZk* Plus = Edit->EditButtonControls()[1].EditButtonControl;
    const int Strip = Main->Width() + Plus->Width();
    EXPECT_EQ(Edit->ButtonsWidth(), Strip);
    const TRect Text = Edit->EditTextRect();
    const int ImageRoom = 10 + 5;
    if (Mirrored) {
      // The column's extra button at the edge, the main button next to the text.
      EXPECT_EQ(Plus->Left(), 0);
      EXPECT_EQ(Main->Left(), Plus->Width());
      EXPECT_EQ(Text.Left, 2 + Strip);
      EXPECT_EQ(Text.Right, W - 2 - ImageRoom);
    } else {
      EXPECT_EQ(Plus->Left() + Plus->Width(), W);
      EXPECT_EQ(Main->Left() + Main->Width(), Plus->Left());
      EXPECT_EQ(Text.Left, 2 + ImageRoom);
      EXPECT_EQ(Text.Right, W - 2 - Strip);
    }
    // The image in its strip beyond the text, upright and whole.
    TBitmap B;
    RenderControl(Edit, B);
    const TRect In = Edit->NonClientInsets();
    const int Y = In.Top + Edit->ClientHeight() / 2;
    const int ImageLeft = Mirrored ? W - 2 - 10 : 2;
    int Red = 0;
    for (int X = ImageLeft; X < ImageLeft + 10; ++X)
      Red += B.PixelRGB(In.Left + X, Y) == ColorToRGB(clRed);
    EXPECT_EQ(Red, 10);
    if (Mirrored) SaveShot(F.Grid, "dbgrid-editor-rtl.png");
  }
}

// The button strip stands by the column's alignment, not the grid's: in a mirrored grid a text
// column has it at the left, a number (which keeps its alignment) and a column set
// bdLeftToRight at the right, as every column of a plain grid.
TEST(DBGridInplaceEditRightToLeft, ButtonsStandOnTheSideOfTheColumnsAlignment) {
  TMirrorScope Scope;
  struct TCase {
    const char* Name;
    bool MirroredGrid;
    const char16_t* Field;
    bool LeftToRightColumn;
    bool ButtonsLeft;
  };
  const TCase Cases[] = {
      {"mirrored grid, text", true, u"NAME", false, true},
      {"mirrored grid, number", true, u"PRICE", false, false},
      {"mirrored grid, text set left to right", true, u"NAME", true, false},
      {"plain grid, text", false, u"NAME", false, false},
      {"plain grid, number", false, u"PRICE", false, false},
      {"plain grid, text set left to right", false, u"NAME", true, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDBGridOnForm F(5, 520, 200);
    TDBGridZk* G = F.Grid;
    if (C.MirroredGrid) G->SetBiDiMode(bdRightToLeft);
    TColumnZk* Column = G->FindFieldColumn(C.Field);
    Column->SetButtonStyle(cbsEllipsis);
    Column->SetAlwaysShowEditButton(true);
    if (C.LeftToRightColumn) Column->SetBiDiMode(bdLeftToRight);
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetFocus();
    G->SetSelectedField(Column->Field());
    G->ShowCellEditor();
    TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
    ASSERT_TRUE(Edit && Edit->EditorVisible());
    TEditButtonControlZk* Main = Edit->MainButton();
    const int W = Edit->ClientWidth(), B = Main->Width();
    ASSERT_GT(B, 0);
    const TRect Text = Edit->EditTextRect();
    if (C.ButtonsLeft) {
      EXPECT_EQ(Main->Left(), 0);
      EXPECT_EQ(Text.Left, 2 + B);
      EXPECT_EQ(Text.Right, W - 2);
    } else {
      EXPECT_EQ(Main->Left() + B, W);
      EXPECT_EQ(Text.Left, 2);
      EXPECT_EQ(Text.Right, W - 2 - B);
    }
    // The cell paints its buttons, and takes presses on them, where the editor has them.
    const TPoint OnMain(Edit->Left() + Main->Left() + B / 2, Edit->Top() + Main->Height() / 2);
    const TRect Cell = G->CellRect(G->Col(), G->Row());
    EXPECT_EQ(G->EditButtonAtPos(Column, Cell, OnMain), 0);
    EXPECT_TRUE(G->OnCellEditButtons(Column, Cell, OnMain.X));
    const TPoint OtherEnd(C.ButtonsLeft ? Cell.Right - 3 : Cell.Left + 3, OnMain.Y);
    EXPECT_FALSE(G->OnCellEditButtons(Column, Cell, OtherEnd.X));
    if (C.MirroredGrid && !C.ButtonsLeft && !C.LeftToRightColumn)
      SaveShot(F.Form, "dbgrid-editor-rtl-number.png");
  }
}

// The in-row panel leaves 18 pixels of the first column's data cell for the detail expander:
// on the right when mirrored. The whole placement is the left-to-right one's mirror image.
TEST(DBGridInplaceEditRightToLeft, InRowPanelKeepsTheExpanderRoomOnTheReadingSide) {
  TMirrorScope Scope;
  auto EditorRect = [](bool Mirrored, int& ClientW) {
    TDBGridOnForm F(5, 520, 200);
    TDBGridZk* G = F.Grid;
    if (Mirrored) G->SetBiDiMode(bdRightToLeft);
    for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetStored(true);
    G->FindFieldColumn(u"ID")->SetWidth(120);
    G->FindFieldColumn(u"NAME")->SetWidth(90);
    G->FindFieldColumn(u"PRICE")->SetInRowLinePos(1);
    G->RowPanel()->SetActive(true);
    G->RowDetailPanel()->SetActive(true);
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetFocus();
    G->SetSelectedField(G->FindFieldColumn(u"ID")->Field());
    G->ShowCellEditor();
    ClientW = G->ClientWidth();
    auto* Edit = G->InplaceEditor();
    return Edit && Edit->EditorVisible() ? Edit->BoundsRect() : TRect{};
  };
  int Width = 0;
  const TRect Ltr = EditorRect(false, Width);
  const TRect Rtl = EditorRect(true, Width);
  ASSERT_FALSE(Ltr.IsEmpty());
  EXPECT_EQ(Ltr.Width(), 120 - 18);
  EXPECT_EQ(Rtl, Rect(Width - Ltr.Right, Ltr.Top, Width - Ltr.Left, Ltr.Bottom));
}

// A dropped list wider than its editor hangs from the editor's right end in a mirrored grid,
// from its left end otherwise.
TEST(DBGridInplaceEditRightToLeft, DroppedListAlignsWithTheEditorsReadingEnd) {
  TMirrorScope Scope;
  for (const bool Mirrored : {false, true}) {
    SCOPED_TRACE(Mirrored ? "right to left" : "left to right");
    TDBGridOnForm F(5, 520, 200);
    TDBGridZk* G = F.Grid;
    if (Mirrored) G->SetBiDiMode(bdRightToLeft);
    TColumnZk* Name = G->FindFieldColumn(u"NAME");
    Name->SetWidth(70);
    for (const char16_t* S : {u"Краска фасадная акриловая белая", u"Лак"}) Name->PickList()->Add(S);
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetFocus();
    G->SetSelectedField(Name->Field());
    G->ShowCellEditor();
    auto* Edit = G->DBInplaceEdit();
    ASSERT_TRUE(Edit && Edit->EditorVisible());
    SimulateKeyPress(VK_DOWN, {ssAlt});
    Application->ProcessMessages();
    ASSERT_TRUE(Edit->DroppedDown());
    TRect List, Editor;
    GetWindowRect(Edit->PickListBox(), List);
    GetWindowRect(Edit, Editor);
    ASSERT_GT(List.Width(), Editor.Width());
    if (Mirrored) EXPECT_EQ(List.Right, Editor.Right);
    else EXPECT_EQ(List.Left, Editor.Left);
    // The list, a window with no parent, reads its items as the editor does.
    EXPECT_EQ(Edit->PickListBox()->UseRightToLeftReading(), Mirrored);
    EXPECT_EQ(Edit->PickListBox()->UseRightToLeftAlignment(), Mirrored);
    SimulateKeyPress(VK_ESCAPE);
  }
}

// Two buttons in a cell that always shows them: the mouse over each, where the open editor
// has it, lights that one, in either reading order and with the strip on either side.
TEST(DBGridInplaceEditRightToLeft, TheButtonUnderTheMouseLightsWhereTheEditorHasIt) {
  TMirrorScope Scope;
  struct TCase {
    const char* Name;
    bool MirroredGrid;
    const char16_t* Field;
  };
  const TCase Cases[] = {
      {"mirrored grid, text", true, u"NAME"},
      {"mirrored grid, number", true, u"PRICE"},
      {"plain grid, number", false, u"PRICE"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDBGridOnForm F(5, 520, 200);
    TDBGridZk* G = F.Grid;
    if (C.MirroredGrid) G->SetBiDiMode(bdRightToLeft);
    TColumnZk* Column = G->FindFieldColumn(C.Field);
    Column->SetButtonStyle(cbsEllipsis);
    Column->EditButtons()->Add()->SetStyle(ebsPlusZk);
    Column->SetAlwaysShowEditButton(true);
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghHotTrack});
    G->SetFocus();
    G->SetSelectedField(Column->Field());
    G->ShowCellEditor();
    TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
    ASSERT_TRUE(Edit && Edit->EditorVisible());
    ASSERT_EQ(Edit->EditButtonControls().size(), 2u);
    TPoint Centres[2];
    for (int I = 0; I < 2; ++I) {
      TEditButtonControlZk* B = Edit->EditButtonControls()[std::size_t(I)].EditButtonControl;
      Centres[I] = TPoint(Edit->Left() + B->Left() + B->Width() / 2, Edit->Top() + B->Height() / 2);
    }
    // The editor closed, the cell paints the buttons itself and lights the one under the mouse.
    SimulateKeyPress(VK_ESCAPE);
    ASSERT_FALSE(Edit->EditorVisible());
    for (int I = 0; I < 2; ++I) {
      SimulateMouseMove(G->ClientToScreen(Centres[I]));
      EXPECT_EQ(G->HotTrackEditButton(), I) << "button " << I;
    }
  }
}

}  // namespace
