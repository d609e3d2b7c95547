// DBGridZkRightToLeftPanelsTest.cpp - the in-row panel, the row detail box and the filter row
// of a right-to-left grid work on the mirror of the left-to-right grid: every press, drag and
// key is made once in each mode, the right-to-left one at the mirrored point, and must give the
// same result; the pictures of the boxes are compared with the mirrored left-to-right picture.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The in-row panel of the row panel tests: ID (line 0, 100 wide), NAME (lines 0-1, 50 wide),
// PRICE (line 1, 80 wide); the other columns hidden. Points are given as the left-to-right grid
// has them; in right-to-left mode they are mirrored before use.
class PanelInMode {
public:
  explicit PanelInMode(bool Rtl) : FRtl(Rtl) {
    SetMiddleEastLocaleForTests(true);
    UseTestClock(true);
    for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetStored(true);
    Set(u"ID", 0, 1, 100);
    Set(u"NAME", 0, 2, 50);
    Set(u"PRICE", 1, 1, 80);
    for (const Char* Hidden : {u"QTY", u"FLAG", u"NOTE"}) G->FindFieldColumn(Hidden)->SetVisible(false);
    G->RowPanel()->SetActive(true);
  }
  ~PanelInMode() {
    UseTestClock(false);
    SetMiddleEastLocaleForTests(std::nullopt);
  }
  void Set(const String& Name, int Line, int Lines, int Width) {
    TColumnZk* C = G->FindFieldColumn(Name);
    C->SetInRowLinePos(Line);
    C->SetInRowLineHeight(Lines);
    C->SetWidth(Width);
  }
  TColumnZk* Col(const String& Name) { return G->FindFieldColumn(Name); }
  const TColumnZkInRowPanelPlacement& At(const String& Name) { return Col(Name)->RowPlacement(); }
  // Called once the left-to-right points are taken.
  void Mirror() {
    if (FRtl) G->SetBiDiMode(bdRightToLeft);
    G->Invalidate();
    Application->ProcessMessages();
  }
  TPoint Screen(TPoint P) const {
    if (FRtl) P.X = G->ClientWidth() - 1 - P.X;
    return G->ClientToScreen(P);
  }
  TRect Mirrored(TRect R) const {
    if (FRtl) R = Rect(G->ClientWidth() - R.Right, R.Top, G->ClientWidth() - R.Left, R.Bottom);
    return R;
  }
  void Click(TPoint P, TShiftState Shift = {}) {
    AdvanceTestClock(1000);
    SimulateMouseDown(mbLeft, Screen(P), Shift);
    SimulateMouseUp(mbLeft, Screen(P), Shift);
    Application->ProcessMessages();
  }
  void Drag(TPoint From, TPoint To, TShiftState Shift = {}) {
    AdvanceTestClock(1000);
    SimulateMouseDown(mbLeft, Screen(From), Shift);
    SimulateMouseMove(Screen(Point(From.X + (To.X > From.X ? 5 : -5), From.Y)), Shift);
    SimulateMouseMove(Screen(To), Shift);
    SimulateMouseUp(mbLeft, Screen(To), Shift);
  }

  bool FRtl;
  TDBGridOnForm F{5, 520, 200};
  TDBGridZk* G = F.Grid;
};

// Runs Body in the left-to-right and the right-to-left grid.
void InBothModes(const std::function<void(PanelInMode&)>& Body) {
  for (bool Rtl : {false, true}) {
    SCOPED_TRACE(Rtl ? "right to left" : "left to right");
    PanelInMode M(Rtl);
    Body(M);
  }
}

}  // namespace

TEST(InRowPanelRightToLeft, PressesOnCellsAndTitlesActOnTheMirroredColumn) {
  InBothModes([](PanelInMode& M) {
    TDBGridZk* G = M.G;
    const TRect Row3 = G->CellRect(G->IndicatorOffset(), G->TopDataOffset() + 2);
    const auto& P = M.At(u"PRICE");
    const TPoint InPrice(Row3.Left + P.DataCellLeft + 5, Row3.Top + P.Top + 3);
    const TRect Title = G->RowPanelTitleClientRect(M.Col(u"NAME"));
    M.Mirror();
    M.Click(InPrice);
    EXPECT_EQ(M.F.Set->RecNo(), 3);
    EXPECT_EQ(G->SelectedField(), M.Col(u"PRICE")->Field());
    int Clicked = -1;
    M.Col(u"NAME")->Title()->SetTitleButton(true);
    G->SetOnTitleBtnClick([&](TObject*, int, TColumnZk* C) { Clicked = C->Index(); });
    M.Click(Point(Title.Left + 10, Title.Top + 4));
    EXPECT_EQ(Clicked, M.Col(u"NAME")->Index());
  });
}

// The column's edge in the title is dragged outwards: in the mirrored grid that is to the left.
TEST(InRowPanelRightToLeft, TitleEdgesSizeTheMirroredColumn) {
  InBothModes([](PanelInMode& M) {
    TDBGridZk* G = M.G;
    const TRect Cell = G->CellRect(G->IndicatorOffset(), 0);
    M.Mirror();
    M.Drag(Point(Cell.Left + 100, Cell.Top + 4), Point(Cell.Left + 120, Cell.Top + 4));
    EXPECT_EQ(M.Col(u"ID")->Width(), 120);
    EXPECT_EQ(M.At(u"NAME").Left, 121);
  });
}

TEST(InRowPanelRightToLeft, TitleDraggedLandsAfterTheMirroredColumn) {
  InBothModes([](PanelInMode& M) {
    TDBGridZk* G = M.G;
    G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghColumnMove});
    const TRect IdTitle = G->RowPanelTitleClientRect(M.Col(u"ID"));
    const TRect PriceTitle = G->RowPanelTitleClientRect(M.Col(u"PRICE"));
    M.Mirror();
    M.Drag(Point(IdTitle.Left + 5, IdTitle.Top + 4), Point(PriceTitle.Right + 5, PriceTitle.Top + 4));
    EXPECT_EQ(M.Col(u"ID")->InRowLinePos(), 1);
    EXPECT_EQ(M.At(u"ID").Left, M.At(u"PRICE").Left + M.At(u"PRICE").Width + 1) << "after PRICE";
  });
}

// The button strip of a mirrored name is at its left end; a number keeps its left-to-right
// alignment and its strip at the right end, as its editor has it.
TEST(InRowPanelRightToLeft, EditButtonPressesAtTheColumnsEnd) {
  for (const Char* Field : {u"NAME", u"PRICE"}) InBothModes([&](PanelInMode& M) {
    SCOPED_TRACE(StringToUtf8(Field));
    TDBGridZk* G = M.G;
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    TColumnZk* Name = M.Col(Field);
    Name->SetButtonStyle(cbsEllipsis);
    Name->SetWidth(90);
    int Clicks = 0;
    G->SetOnEditButtonClick([&](TObject*) { ++Clicks; });
    G->SetFocus();
    const int Strip = Name->EditButtonsWidth();
    ASSERT_GT(Strip, 0);
    auto Point = [&](int Record, int FromRight) {
      const TRect Cell = G->RowPanelCellRect(G->TopDataOffset() + Record - 1);
      const auto& P = Name->RowPlacement();
      return TPoint(Cell.Left + P.DataCellLeft + P.DataCellWidth - FromRight, Cell.Top + P.Top + 5);
    };
    TPoint Beside = Point(3, Strip + 10), OnButton = Point(2, Strip / 2);
    // A number's strip stays at the right: at the left end of the points about to be mirrored.
    const bool KeptSide = String(Field) == u"PRICE";
    const int Width = Name->RowPlacement().DataCellWidth;
    const TPoint KeptBeside = Point(3, Width - Strip - 10), KeptOnButton = Point(2, Width - Strip / 2);
    M.Mirror();
    if (KeptSide && G->UseRightToLeftAlignment()) {
      Beside = KeptBeside;
      OnButton = KeptOnButton;
    }
    M.Click(Beside);
    EXPECT_EQ(M.F.Set->RecNo(), 3);
    EXPECT_FALSE(G->InplaceEditor() && G->InplaceEditor()->EditorVisible()) << "beside the button";
    M.Click(OnButton);
    EXPECT_EQ(M.F.Set->RecNo(), 2);
    EXPECT_EQ(Clicks, 1) << "the press reached the editor's button";
  });
}

// The box opens the panel where it is painted: the ink of the box strip is the mirror of the
// left-to-right strip's, and a press on it opens the panel; the panel stands mirrored too.
TEST(InRowPanelRightToLeft, DetailBoxPaintedAndPressedOnTheMirroredSide) {
  std::set<int> Ink[2];
  TRect PanelBounds[2];
  InBothModes([&](PanelInMode& M) {
    TDBGridZk* G = M.G;
    G->RowDetailPanel()->SetActive(true);
    G->RowDetailPanel()->SetHeight(40);
    const TRect Cell = G->RowPanelCellRect(G->TopDataOffset() + 1);
    const auto& P = M.At(u"ID");
    const TPoint Box(Cell.Left + P.DataCellLeft + 9, Cell.Top + P.Top + 6);
    M.Mirror();
    TBitmap Shot;
    RenderControl(G, Shot);
    const TRect In = G->NonClientInsets();
    // The master cell's pixels only: the raised indicator keeps its light from the left.
    for (int X = 0; X < G->ClientWidth(); ++X)
      for (int Y = Cell.Top + 1; Y < Cell.Top + P.Height; ++Y) {
        const int Read = M.FRtl ? G->ClientWidth() - 1 - X : X;
        if (Read >= Cell.Left && Shot.PixelRGB(In.Left + X, In.Top + Y) == ColorToRGB(clBtnShadow))
          Ink[M.FRtl].insert(Read);
      }
    M.Click(Box);
    EXPECT_EQ(M.F.Set->RecNo(), 2);
    EXPECT_TRUE(G->RowDetailPanel()->Visible()) << "the press opened the panel";
    PanelBounds[M.FRtl] = M.Mirrored(G->RowDetailPanelControl()->BoundsRect());
  });
  EXPECT_FALSE(Ink[0].empty());
  EXPECT_EQ(Ink[0], Ink[1]);
  EXPECT_EQ(PanelBounds[0], PanelBounds[1]);
}

// The arrows move by the columns on the screen: Left goes to the column shown on the left.
TEST(InRowPanelRightToLeft, ArrowsFollowTheScreen) {
  struct Case {
    bool InRow;
    Word Key;
    const Char* From;
    const Char* To;   // in the left-to-right grid; the mirrored key gives it in the other
  };
  for (const Case& C : {Case{false, VK_RIGHT, u"ID", u"NAME"}, Case{false, VK_LEFT, u"NAME", u"ID"},
                        Case{true, VK_RIGHT, u"ID", u"NAME"}, Case{true, VK_LEFT, u"PRICE", u"NAME"}})
    InBothModes([&](PanelInMode& M) {
      SCOPED_TRACE(StringToUtf8(String(C.From)) + (C.InRow ? " in-row" : " plain"));
      TDBGridZk* G = M.G;
      if (!C.InRow) G->RowPanel()->SetActive(false);
      else G->RowPanel()->SetNavKeysNavigationType(rpntCellToCellZk);
      M.Mirror();
      G->SetFocus();
      G->MoveCol(M.Col(C.From)->Index(), 0, false);
      const Word Key = M.FRtl ? Word(C.Key == VK_LEFT ? VK_RIGHT : VK_LEFT) : C.Key;
      SimulateKeyPress(Key, {}, 0, G);
      EXPECT_EQ(G->SelectedField(), M.Col(C.To)->Field());
    });
}

// The filter editor stands over the mirrored filter cell, and Left and Right at the ends of its
// text step to the filter cell shown on that side.
TEST(FilterRowRightToLeft, EditorOverTheMirroredCellAndArrowsFollowTheScreen) {
  InBothModes([](PanelInMode& M) {
    TDBGridZk* G = M.G;
    G->RowPanel()->SetActive(false);
    G->STFilter()->SetVisible(true);
    const int FilterRow = G->TitleOffset() - 1;
    const TRect NameCell = G->CellRect(G->ColumnIndexToGridCol(M.Col(u"NAME")->Index()), FilterRow);
    M.Mirror();
    M.Click(Point(NameCell.Left + 6, NameCell.Top + 4));
    TInplaceFilterEditZk* E = G->STFilter()->FilterEdit;
    ASSERT_TRUE(E && E->Visible());
    ASSERT_EQ(G->STFilter()->FilterCol, M.Col(u"NAME")->Index());
    EXPECT_EQ(M.Mirrored(E->BoundsRect()), Rect(NameCell.Left + 1, NameCell.Top, NameCell.Right, NameCell.Bottom));
    // The empty text has its caret at both ends: the arrow steps at once.
    SimulateKeyPress(M.FRtl ? VK_LEFT : VK_RIGHT, {}, 0, E);
    EXPECT_EQ(G->STFilter()->FilterCol, M.Col(u"PRICE")->Index()) << "the cell shown beyond NAME";
    SimulateKeyPress(M.FRtl ? VK_RIGHT : VK_LEFT, {}, 0, E);
    EXPECT_EQ(G->STFilter()->FilterCol, M.Col(u"NAME")->Index());
  });
}

// The filter editor's drop-down button stands at its left end in a mirrored grid, as the cell
// editor's buttons do.
TEST(FilterRowRightToLeft, EditorButtonAtTheMirroredEnd) {
  InBothModes([](PanelInMode& M) {
    TDBGridZk* G = M.G;
    G->RowPanel()->SetActive(false);
    G->STFilter()->SetVisible(true);
    M.Mirror();
    G->EnterFilterCell(M.Col(u"NAME")->Index());
    TInplaceFilterEditZk* E = G->STFilter()->FilterEdit;
    ASSERT_TRUE(E && E->Visible());
    const TRect Buttons = E->GetEditButtonsRect();
    ASSERT_GT(Buttons.Width(), 0);
    if (M.FRtl) EXPECT_EQ(Buttons.Left, 0);
    else EXPECT_EQ(Buttons.Right, E->ClientWidth());
  });
}

// The title's filter button is pressed where it is painted (the cell's left end when mirrored),
// and a value's check box in the list stands in the mirrored column, its text before it as read.
TEST(FilterRowRightToLeft, InTitleButtonAndListCheckColumnMirrored) {
  std::set<int> BoxInk[2];
  for (bool Rtl : {false, true}) {
    SCOPED_TRACE(Rtl ? "right to left" : "left to right");
    SetMiddleEastLocaleForTests(true);
    UseTestClock(true);
    {
      TDBGridOnForm F(0, 520, 200);
      auto* Table = new TMemTableZk(F.Form);
      Table->FieldDefs()->Add(u"ID", ftInteger);
      Table->FieldDefs()->Add(u"NAME", ftWideString, 30);
      Table->CreateDataSet();
      for (int I = 1; I <= 4; ++I) Table->AppendRecord({I, String(u"Лак " + IntToStr(I))});
      F.Source->SetDataSet(Table);
      TDBGridZk* G = F.Grid;
      G->STFilter()->SetVisible(true);
      G->STFilter()->SetLocation(stflInTitleFilterZk);
      G->FindFieldColumn(u"NAME")->SetWidth(60);   // narrower than its list
      const TRect Title = G->CellRect(G->ColumnIndexToGridCol(1), G->TitleOffset() - 1);
      if (Rtl) G->SetBiDiMode(bdRightToLeft);
      const int W = G->ClientWidth(), Y = (Title.Top + Title.Bottom) / 2;
      auto Click = [&](int X) {
        AdvanceTestClock(1000);
        SimulateClick(G, {Rtl ? W - 1 - X : X, Y});
      };
      Click(Title.Left + 4);
      EXPECT_FALSE(InTitleFilterListVisible(G)) << "away from the button";
      Click(Title.Right - 6);
      ASSERT_TRUE(InTitleFilterListVisible(G)) << "on the painted button";
      TPopupListboxZk* List = G->STFilter()->InTitleListbox;
      // The list hangs from the title's reading end.
      TRect Dropped;
      GetWindowRect(List, Dropped);
      ASSERT_GT(Dropped.Width(), Title.Width());
      if (Rtl) EXPECT_NEAR(Dropped.Right, G->ClientToScreen({W - Title.Left, 0}).X, 1);
      else EXPECT_NEAR(Dropped.Left, G->ClientToScreen({Title.Left, 0}).X, 1);
      const int Item = List->Items()->IndexOf(u"Лак 2");
      ASSERT_GE(Item, 0);
      const TRect R = List->ItemRect(Item);
      TBitmap Shot;
      RenderControl(List, Shot);
      const TRect In = List->NonClientInsets();
      const TColorRef Back = Shot.PixelRGB(In.Left + R.Left + R.Width() / 2, In.Top + R.Top);
      long InkX = 0, Ink = 0;
      for (int X = R.Left; X < R.Right; ++X)
        for (int Y2 = R.Top; Y2 < R.Bottom; ++Y2) {
          if (Shot.PixelRGB(In.Left + X, In.Top + Y2) == Back) continue;
          const int Read = Rtl ? R.Right - 1 - X : X - R.Left;   // from where reading starts
          if (Read < 16) BoxInk[Rtl].insert(Read);
          else InkX += Read, ++Ink;
        }
      ASSERT_GT(Ink, 0) << "the value's text";
      EXPECT_LT(InkX / Ink, R.Width() / 2) << "the text right after the column, as read";
      CloseInTitleFilterList(G, false);
    }
    UseTestClock(false);
    SetMiddleEastLocaleForTests(std::nullopt);
  }
  // The square itself is the toolkit's upright picture: within a pixel of the exact mirror.
  ASSERT_FALSE(BoxInk[0].empty());
  ASSERT_FALSE(BoxInk[1].empty());
  EXPECT_EQ(BoxInk[0].size(), BoxInk[1].size());
  EXPECT_NEAR(*BoxInk[0].begin(), *BoxInk[1].begin(), 1);
}

// Scrolled sideways by pixels, the open detail panel and the hit box of a right-to-left grid
// are the mirror of the left-to-right ones.
TEST(DetailPanelRightToLeft, ScrolledByPixelsThePanelAndTheBoxAreMirrored) {
  SetMiddleEastLocaleForTests(true);
  std::vector<TRect> Bounds[2];
  std::vector<int> Boxes[2];
  for (bool Rtl : {false, true}) {
    TDBGridOnForm F(8, 520, 320);
    TDBGridZk* G = F.Grid;
    if (Rtl) G->SetBiDiMode(bdRightToLeft);
    G->RowDetailPanel()->SetHeight(60);
    G->RowDetailPanel()->SetActive(true);
    G->RowDetailPanel()->SetVisible(true);
    ASSERT_TRUE(G->RowDetailPanel()->Visible());
    const int W = G->ClientWidth();
    const TRect Indicator = G->CellScreenRect(0, G->TopDataOffset() + 1);
    const int Y = Indicator.Top + G->StdDefaultRowHeight() / 2;
    // Past the indicator's line (the base grid's mirrored hit test gives that line to the
    // first column).
    const int DataLeft = (Rtl ? W - Indicator.Left : Indicator.Right) + G->GridLineWidth();
    for (int Pixels : {0, 5, 30, 200}) {
      G->ScrollPixelsBy(Pixels - G->SmoothPos().X, 0);
      TRect R = G->RowDetailPanelControl()->BoundsRect();
      if (Rtl) R = Rect(W - R.Right, R.Top, W - R.Left, R.Bottom);
      Bounds[Rtl].push_back(R);
      for (int X = DataLeft; X < 60; ++X)
        if (G->RowDetailExpanderAtMouse(Rtl ? W - 1 - X : X, Y)) Boxes[Rtl].push_back(Pixels * 100 + X);
    }
  }
  SetMiddleEastLocaleForTests(std::nullopt);
  EXPECT_EQ(Bounds[0], Bounds[1]);
  EXPECT_EQ(Boxes[0], Boxes[1]);
  EXPECT_FALSE(Boxes[0].empty());
}
