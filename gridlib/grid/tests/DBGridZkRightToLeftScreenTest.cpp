// DBGridZkRightToLeftScreenTest.cpp - a data grid in right-to-left mode on a real X server with
// a window manager, driven through X input: the indicator and titles, a cut cell's hint, the
// cell editor with its button and dropped list, and a title's filter list; each photographed.
//
// Runs only on the xcb platform:
//   scripts/xvfb-test.sh "1024x768x24 -dpi 96" env QT_QPA_PLATFORM=xcb vorenta_grid_tests
//       --gtest_filter=DBGridRightToLeftScreen.*
// The pictures go to the folder $VORENTA_SHOTS names (dbgrid-rtl-*.png), when it is set.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/SysLocale.h"

namespace {

class DBGridRightToLeftScreen : public xinput::UnderWindowManager {};

void Shoot(const char* Name) {
  if (const char* Dir = std::getenv("VORENTA_SHOTS"))
    SaveScreenToPng(Utf8ToString(std::string(Dir) + "/" + Name));
}

TPoint Middle(TDBGridZk* G, const TRect& R) {
  return G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
}

TEST_F(DBGridRightToLeftScreen, GridHintEditorAndFilterListUnderAWindowManager) {
  SetMiddleEastLocaleForTests(true);
  {
    TDBGridOnForm F(0, 560, 300);
    F.Form->SetCaption(u"\u05E6\u05D1\u05E2\u05D9\u05DD");
    // Paints of a tinting shop, named in Hebrew; the first name longer than its column.
    auto* Table = new TMemTableZk(F.Form);
    Table->FieldDefs()->Add(u"ID", ftInteger);
    Table->FieldDefs()->Add(u"NAME", ftWideString, 40);
    Table->FieldDefs()->Add(u"PRICE", ftCurrency);
    Table->CreateDataSet();
    const String Names[] = {
        u"\u05E6\u05D1\u05E2 \u05D7\u05D5\u05E5 \u05D0\u05E7\u05E8\u05D9\u05DC\u05D9 \u05DC\u05D1\u05DF.",
        u"\u05DC\u05DB\u05D4", u"\u05D3\u05D9\u05DC\u05D5\u05DC", u"\u05E6\u05D1\u05E2 \u05D0\u05D3\u05D5\u05DD"};
    for (int I = 1; I <= 12; ++I) Table->AppendRecord({I, Names[(I - 1) % 4], 12.5 * I});
    Table->First();
    F.Source->SetDataSet(Table);
    F.Form->SetBiDiMode(bdRightToLeft);
    TDBGridZk* G = F.Grid;
    G->SetShowHint(true);
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetFooterRowCount(1);
    G->STFilter()->SetVisible(true);
    G->STFilter()->SetLocation(stflInTitleFilterZk);
    ASSERT_TRUE(G->UseRightToLeftAlignment()) << "the grid follows its form";
    TColumnZk* Name = G->FindFieldColumn(u"NAME");
    Name->SetWidth(90);
    Name->SetToolTips(true);
    Name->Title()->SetCaption(u"\u05E9\u05DD \u05D4\u05DE\u05D5\u05E6\u05E8");
    Name->Footer()->SetValueType(fvtCount);
    Name->PickList()->SetCommaText(u"\"\u05E6\u05D1\u05E2 \u05DC\u05D1\u05DF\",\u05DC\u05DB\u05D4,\u05D3\u05D9\u05DC\u05D5\u05DC");
    ASSERT_TRUE(xinput::WaitForWindowFocus(F.Form));
    const int NameCol = G->ColumnIndexToGridCol(Name->Index());

    // The indicator at the right, the first column beside it, the name column after it.
    const TRect Indicator = G->CellScreenRect(0, G->TopDataOffset());
    EXPECT_EQ(Indicator.Right, G->ClientWidth());
    EXPECT_LT(G->CellScreenRect(NameCol, 0).Right, G->CellScreenRect(NameCol - 1, 0).Left + 1);
    Shoot("dbgrid-rtl-grid.png");

    // The cut name's hint ends at the cell's right edge and reads right to left.
    const TRect Cut = G->CellScreenRect(NameCol, G->TopDataOffset());
    xinput::MoveTo(Middle(G, Cut));
    THintWindow* Hint = nullptr;
    ASSERT_TRUE(xinput::WaitFor([&] {
      Hint = Application->HintWindow();
      return Hint && IsWindowVisible(Hint);
    }));
    TRect Shown;
    GetWindowRect(Hint, Shown);
    EXPECT_EQ(Shown.Right, G->ClientToScreen({Cut.Right + 1, 0}).X);
    EXPECT_EQ(Shown.Top, G->ClientToScreen({0, Cut.Top - 1}).Y);
    EXPECT_TRUE(Hint->UseRightToLeftReading());
    xinput::WaitPainted();   // the X server paints the window
    Shoot("dbgrid-rtl-hint.png");

    // The editor of the second row's name: its button at the left end, the list under it hung
    // from the editor's right end.
    const TRect Second = G->CellScreenRect(NameCol, G->TopDataOffset() + 1);
    xinput::Click(Middle(G, Second));
    ASSERT_TRUE(xinput::WaitFor([&] { return G->Row() == G->TopDataOffset() + 1 && G->Col() == NameCol; }));
    xinput::Key("F2");
    ASSERT_TRUE(xinput::WaitFor([&] { return G->DBInplaceEdit() && G->DBInplaceEdit()->EditorVisible(); }));
    TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
    EXPECT_EQ(Edit->MainButton()->Left(), 0);
    EXPECT_GE(Edit->EditTextRect().Left, Edit->ButtonsWidth());
    Shoot("dbgrid-rtl-editor.png");
    xinput::Key("alt+Down");
    ASSERT_TRUE(xinput::WaitFor([&] { return Edit->ListVisible(); }));
    TRect List, Editor;
    GetWindowRect(Edit->PickListBox(), List);
    GetWindowRect(Edit, Editor);
    EXPECT_EQ(List.Right, Editor.Right);
    xinput::WaitPainted();
    Shoot("dbgrid-rtl-picklist.png");
    xinput::Key("Escape");
    ASSERT_TRUE(xinput::WaitFor([&] { return !Edit->ListVisible(); }));
    xinput::Key("Escape");

    // The name title's filter button at its left end opens the list of values, their check
    // boxes at the right.
    const TRect Title = G->CellScreenRect(NameCol, G->TitleOffset() - 1);
    xinput::Click(G->ClientToScreen({Title.Left + 6, (Title.Top + Title.Bottom) / 2}));
    ASSERT_TRUE(xinput::WaitFor([&] { return InTitleFilterListVisible(G); }));
    TPopupListboxZk* Values = G->STFilter()->InTitleListbox;
    xinput::WaitPainted();
    Shoot("dbgrid-rtl-filterlist.png");
    TRect ListRect;
    GetWindowRect(Values, ListRect);
    EXPECT_GT(ListRect.Width(), 0);
    CloseInTitleFilterList(G, false);
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// The column of Picture holding the most pure black pixels over the caret's height from Top:
// the caret drawn on the editor's white face; -1 when no column holds enough.
int CaretColumnOnScreen(const QImage& Picture, int Top, int Height) {
  int Best = -1, BestCount = 0;
  for (int X = 0; X < Picture.width(); ++X) {
    int Count = 0;
    for (int Y = Top; Y < Top + Height && Y < Picture.height(); ++Y)
      if ((Picture.pixel(X, Y) & 0xFFFFFF) == 0) ++Count;
    if (Count > BestCount) {
      Best = X;
      BestCount = Count;
    }
  }
  return BestCount * 10 >= Height * 6 ? Best : -1;
}

// A Hebrew name in the cell editor of a grid that always shows its editor, mirrored (a Hebrew
// locale) or not (a Russian user typing a Hebrew name): Home puts the caret at the end the line
// reads from, each press of the arrow pointing away from it moves the caret one place further
// that way on the screen (read from the screen), and the same arrow at the line's far end goes
// to the price, the cell on that side.
void WalkAHebrewCell(bool Mirrored) {
  SetMiddleEastLocaleForTests(Mirrored);
  TDBGridOnForm F(0, 560, 300);
  auto* Table = new TMemTableZk(F.Form);
  Table->FieldDefs()->Add(u"ID", ftInteger);
  Table->FieldDefs()->Add(u"NAME", ftWideString, 40);
  Table->FieldDefs()->Add(u"PRICE", ftCurrency);
  Table->CreateDataSet();
  const String Colour = u"\u05E9\u05DC\u05D5\u05DD \u05E6\u05D1\u05E2";   // "שלום צבע"
  for (int I = 1; I <= 3; ++I) Table->AppendRecord({I, Colour, 12.5 * I});
  Table->First();
  F.Source->SetDataSet(Table);
  if (Mirrored) F.Form->SetBiDiMode(bdRightToLeft);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing, dgAlwaysShowEditor});
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  Name->SetWidth(160);
  const int NameCol = G->ColumnIndexToGridCol(Name->Index());
  ASSERT_TRUE(xinput::WaitForWindowFocus(F.Form));
  xinput::Click(Middle(G, G->CellScreenRect(NameCol, G->TopDataOffset())));
  ASSERT_TRUE(xinput::WaitFor([&] {
    return G->Col() == NameCol && G->DBInplaceEdit() && G->DBInplaceEdit()->EditorVisible() &&
           G->DBInplaceEdit()->Focused() && G->DBInplaceEdit()->Text() == Colour;
  }));
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_EQ(Edit->UseRightToLeftReading(), Mirrored);
  // F12 after each key: once the grid hears its release, the key before it was handled.
  int Syncs = 0;
  G->SetOnKeyUp([&](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F12) ++Syncs;
  });
  const auto Press = [&](const std::string& Key) {
    const int Before = Syncs;
    xinput::Key(Key);
    xinput::Key("F12");
    return xinput::WaitFor([&] { return Syncs > Before; });
  };
  // The caret's x in the editor's client area as the screen shows it.
  const auto CaretOnScreen = [&] {
    const TCaretState Caret = GetCaretState();
    const TPoint At = Edit->ClientToScreen({0, 0});
    int Column = -1;
    xinput::WaitFor([&] {
      const QImage Shot = QGuiApplication::primaryScreen()
                              ->grabWindow(0, At.X, At.Y, Edit->ClientWidth(), Edit->ClientHeight())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
      Column = CaretColumnOnScreen(Shot, Caret.Rect.Top, Caret.Rect.Height());
      return Caret.Owner == Edit && std::abs(Column - Caret.Rect.Left) <= 1;
    });
    EXPECT_EQ(Caret.Owner, Edit);
    EXPECT_NEAR(Column, Caret.Rect.Left, 1) << "the caret drawn where the editor says";
    std::cout << "  caret at screen x " << At.X + Column << ", position " << Edit->SelStart()
              << "\n";
    return Column;
  };
  // "שלום צבע" reads from its right end in both: position 0 there, 8 at the left end.
  const std::string Away = Mirrored ? "Left" : "Right";
  // The click selected the whole text, the caret at the text's end, the left end: Home would
  // already leave a left-to-right grid from there. The caret starts at the end Home leaves.
  Edit->SetSelStart(Mirrored ? 8 : 0);
  Edit->SetSelLength(0);
  ASSERT_TRUE(Press("Home"));
  std::vector<int> Seen{CaretOnScreen()};
  EXPECT_EQ(Edit->SelStart(), Mirrored ? 0 : 8) << "Home: the end the line reads from";
  for (int I = 0; I < 8; ++I) {
    ASSERT_TRUE(Press(Away));
    ASSERT_EQ(G->Col(), NameCol) << Away << " " << I + 1 << " stays in the cell";
    Seen.push_back(CaretOnScreen());
    EXPECT_TRUE(Mirrored ? Seen.back() < Seen[Seen.size() - 2] : Seen.back() > Seen[Seen.size() - 2])
        << Away << " " << I + 1;
  }
  EXPECT_EQ(Edit->SelStart(), Mirrored ? 8 : 0) << "the far end";
  Shoot(Mirrored ? "dbgrid-rtl-caret-left-end.png" : "dbgrid-ltr-caret-right-end.png");
  // At the far end the arrow goes to the price, the cell on that side.
  const int PriceCol = G->ColumnIndexToGridCol(G->FindFieldColumn(u"PRICE")->Index());
  ASSERT_TRUE(Press(Away));
  EXPECT_TRUE(xinput::WaitFor([&] { return G->Col() == PriceCol; }));
  const TRect PriceCell = G->CellScreenRect(PriceCol, G->TopDataOffset());
  const TRect NameCell = G->CellScreenRect(NameCol, G->TopDataOffset());
  EXPECT_TRUE(Mirrored ? PriceCell.Right <= NameCell.Left + 1 : PriceCell.Left >= NameCell.Right - 1);
  EXPECT_TRUE(xinput::WaitFor([&] { return Edit->Focused() && Edit->EditorVisible(); }));
  // The focused editor now stands over the price cell.
  const TPoint PriceLeftTop = G->ClientToScreen(PriceCell.TopLeft());
  TRect EditorRect;
  GetWindowRect(Edit, EditorRect);
  EXPECT_GE(EditorRect.Left, PriceLeftTop.X);
  EXPECT_LE(EditorRect.Right, PriceLeftTop.X + PriceCell.Width());
  EXPECT_EQ(Edit->Text(), G->FindFieldColumn(u"PRICE")->Field()->Text());
  xinput::WaitPainted();   // the X server shows the editor's new place
  Shoot(Mirrored ? "dbgrid-rtl-caret-price.png" : "dbgrid-ltr-caret-price.png");
  std::cout << "  " << Away << " at the far end: column " << G->Col() << " (price " << PriceCol
            << ")\n";
}

TEST_F(DBGridRightToLeftScreen, ArrowsWalkAHebrewCellAndLeaveItAtItsFarEnd) {
  for (const bool Mirrored : {true, false}) {
    SCOPED_TRACE(Mirrored ? "right-to-left grid" : "left-to-right grid");
    WalkAHebrewCell(Mirrored);
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

}  // namespace
