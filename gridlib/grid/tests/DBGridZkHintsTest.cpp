// DBGridZkHintsTest.cpp - the grid's hints: a title's own hint; the whole text of a cut data
// cell, title or footer placed over the cell in the grid's tool-tip window; no hint for texts
// that fit or with Ctrl held; the pause before it. On a real X server (DBGridHintScreen) the
// pointer moved over a cut cell shows the hint window there.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/tests/Pump.h"
#include "platform/controls/HintWindow.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/SysLocale.h"

namespace {

constexpr const char16_t* LongName = u"Краска фасадная акриловая";

class DBGridZkHints : public ::testing::Test {
protected:
  void SetUp() override {
    G->SetFooterRowCount(1);
    Name()->SetWidth(60);
    F.Set->First();
    F.Set->Edit();
    F.Set->FieldByName(u"NAME")->SetAsString(LongName);
    F.Set->Post();
  }
  TColumnZk* Name() { return G->FindFieldColumn(u"NAME"); }
  int GridCol(TColumnZk* C) { return G->ColumnIndexToGridCol(C->Index()); }
  // CM_HINTSHOW for the middle of a cell, as the hint machinery sends it.
  THintInfo Ask(TColumnZk* C, int Row) {
    const TRect R = G->CellScreenRect(GridCol(C), Row);
    THintInfo Info;
    Info.HintControl = G;
    Info.CursorPos = {(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2};
    Info.CursorRect = G->ClientRect();
    Info.HintStr = u"grid";
    G->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
    return Info;
  }
  int Pause(TColumnZk* C, int Row) {
    const TRect R = G->CellScreenRect(GridCol(C), Row);
    SetCursorPos(G->ClientToScreen({R.Left + 3, R.Top + 3}).X, G->ClientToScreen({R.Left + 3, R.Top + 3}).Y);
    int P = 777;
    G->Perform(CM_HINTSHOWPAUSE, 0, LPARAM(&P));
    return P;
  }
  int TextWidth(const String& Text, TFont* Font) {
    TBitmap B;
    B.Canvas()->Font()->Assign(Font);
    return B.Canvas()->TextWidth(Text);
  }
  int DataRow0() { return G->TopDataOffset(); }

  TDBGridOnForm F{4};
  TDBGridZk* G = F.Grid;
};

TEST_F(DBGridZkHints, CutDataCellShowsItsWholeTextOverTheCell) {
  THintInfo Off = Ask(Name(), DataRow0());
  EXPECT_EQ(Off.HintStr, u"") << "without ToolTips a data cell has no hint";
  Name()->SetToolTips(true);
  const THintInfo Info = Ask(Name(), DataRow0());
  const TRect R = G->CellScreenRect(GridCol(Name()), DataRow0());
  EXPECT_EQ(Info.HintStr, LongName);
  EXPECT_EQ(Info.CursorRect, R);
  EXPECT_EQ(Info.HintPos, G->ClientToScreen({R.Left - 1, R.Top - 1}));
  EXPECT_EQ(Info.HintWindowClass, TDBGridZkToolTipsWindow::ClassInfo());
  ASSERT_NE(Info.HintData, nullptr);
  EXPECT_EQ(static_cast<TFont*>(Info.HintData)->Name(), Name()->Font()->Name());
  // The second record's short text fits: no hint.
  EXPECT_EQ(Ask(Name(), DataRow0() + 1).HintStr, u"");
  // A right-aligned number cut at the right shows ending at the text's right.
  TColumnZk* Price = G->FindFieldColumn(u"PRICE");
  Price->SetToolTips(true);
  Price->SetWidth(12);
  const TRect P = G->CellScreenRect(GridCol(Price), DataRow0());
  const THintInfo Number = Ask(Price, DataRow0());
  const String Text = F.Set->FieldByName(u"PRICE")->DisplayText();
  EXPECT_EQ(Number.HintStr, Text);
  EXPECT_EQ(Number.HintPos, G->ClientToScreen({P.Left + 12 - TextWidth(Text, Price->Font()) - 6,
                                               P.Top - 1}));
  // With Ctrl held the grid keeps out of it.
  SetKeyState(VK_CONTROL, true);
  EXPECT_EQ(Ask(Name(), DataRow0()).HintStr, u"grid");
  SetKeyState(VK_CONTROL, false);
}

// A right-to-left text column writes from the cell's right: its hint ends at the cell's right edge,
// the window's frame included. A number keeps its side and its left-to-right hint.
TEST_F(DBGridZkHints, RightToLeftTextColumnsHintFromTheCellsRight) {
  SetMiddleEastLocaleForTests(true);
  G->SetBiDiMode(bdRightToLeft);
  Name()->SetToolTips(true);
  ASSERT_TRUE(Name()->UseRightToLeftAlignment());
  const TRect R = G->CellScreenRect(GridCol(Name()), DataRow0());
  const THintInfo Info = Ask(Name(), DataRow0());
  EXPECT_EQ(Info.HintStr, LongName);
  const int HintWidth = TextWidth(LongName, Name()->Font()) + 6;
  EXPECT_EQ(Info.HintPos, G->ClientToScreen({R.Right + 1 - HintWidth, R.Top - 1}));
  TColumnZk* Price = G->FindFieldColumn(u"PRICE");
  Price->SetToolTips(true);
  Price->SetWidth(12);
  ASSERT_FALSE(Price->UseRightToLeftAlignment());
  const TRect P = G->CellScreenRect(GridCol(Price), DataRow0());
  const String Text = F.Set->FieldByName(u"PRICE")->DisplayText();
  EXPECT_EQ(Ask(Price, DataRow0()).HintPos,
            G->ClientToScreen({P.Left + 12 - TextWidth(Text, Price->Font()) - 6, P.Top - 1}));
  SetMiddleEastLocaleForTests(std::nullopt);
}

// Cells cut by the client's edge stand at its left in a mirrored grid: the hint is worked out
// where the cell is painted. A name shows its hint ending at the cell's visible right; a number
// keeps its right alignment: shown whole in the visible part it has none, cut there its hint
// ends at the cell's right as left to right. Over the button strip, at the cell's left end, no
// data hint shows.
TEST_F(DBGridZkHints, RightToLeftCellsCutByTheEdgeAndButtonStrips) {
  SetMiddleEastLocaleForTests(true);
  G->SetBiDiMode(bdRightToLeft);
  TColumnZk* Price = G->FindFieldColumn(u"PRICE");
  for (TColumnZk* C : {Name(), Price}) C->SetToolTips(true);
  const auto AskAt = [&](TColumnZk* C, int X) {
    const TRect R = G->CellScreenRect(GridCol(C), DataRow0());
    THintInfo Info;
    Info.HintControl = G;
    Info.CursorPos = {X, (R.Top + R.Bottom) / 2};
    Info.CursorRect = G->ClientRect();
    Info.HintMaxWidth = 1024;
    Info.HintStr = u"grid";
    G->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
    return Info;
  };
  // ID takes the room up to Visible pixels before the grid's left end; the next column is cut
  // there.
  TColumnZk* Id = G->FindFieldColumn(u"ID");
  struct Case {
    TColumnZk* Column;
    int Visible;
    bool Hint;
  } Cases[] = {{Name(), 60, true}, {Price, 60, false}, {Price, 20, true}};
  for (const Case& K : Cases) {
    SCOPED_TRACE(StringToUtf8(K.Column->FieldName()) + " " + std::to_string(K.Visible));
    K.Column->SetIndex(1);
    K.Column->SetWidth(100);
    Id->SetWidth(G->ClientWidth() - G->ColWidth(0) - 2 * G->GridLineWidth() - K.Visible);
    const TRect R = G->CellScreenRect(GridCol(K.Column), DataRow0());
    ASSERT_EQ(R.Left, 0);
    ASSERT_EQ(R.Right, K.Visible);
    const THintInfo Info = AskAt(K.Column, R.Left + 5);
    if (!K.Hint) {
      EXPECT_EQ(Info.HintStr, u"");
      continue;
    }
    const String Text = K.Column->DisplayText();
    EXPECT_EQ(Info.HintStr, Text);
    EXPECT_EQ(Info.CursorRect, R);
    const int TextW = TextWidth(Text, K.Column->Font());
    const int Left = K.Column == Price ? R.Right - TextW - 6 : R.Right + 1 - (TextW + 6);
    EXPECT_EQ(Info.HintPos, G->ClientToScreen({Left, R.Top - 1}));
  }
  // The button strip stands at the cell's left end.
  Name()->SetIndex(1);
  Id->SetWidth(64);
  Name()->SetWidth(120);
  Name()->SetButtonStyle(cbsEllipsis);
  Name()->SetAlwaysShowEditButton(true);
  const TRect R = G->CellScreenRect(GridCol(Name()), DataRow0());
  const int Strip = Name()->EditButtonsWidth();
  EXPECT_EQ(AskAt(Name(), R.Left + Strip / 2).HintStr, u"");
  const THintInfo Text = AskAt(Name(), R.Right - 10);
  EXPECT_EQ(Text.HintStr, LongName);
  EXPECT_EQ(Text.CursorRect, Rect(R.Left + Strip, R.Top, R.Right, R.Bottom));
  SetMiddleEastLocaleForTests(std::nullopt);
}

// The hint window reads as the grid does: a full stop after a Hebrew word stands at the text's
// left end right to left, at its right end left to right.
TEST_F(DBGridZkHints, HintWindowReadsInTheGridsOrder) {
  SetMiddleEastLocaleForTests(true);
  const String Word = u"\u05E6\u05D1\u05E2\u05D9\u05DD \u05D0\u05D3\u05D5\u05DE\u05D9\u05DD.";
  F.Set->First();
  F.Set->Edit();
  F.Set->FieldByName(u"NAME")->SetAsString(Word);
  F.Set->Post();
  Name()->SetToolTips(true);
  G->SetShowHint(true);
  for (const bool Rtl : {false, true}) {
    SCOPED_TRACE(Rtl ? "right to left" : "left to right");
    G->SetBiDiMode(Rtl ? bdRightToLeft : bdLeftToRight);
    const TRect R = G->CellScreenRect(GridCol(Name()), DataRow0());
    const TPoint P = G->ClientToScreen({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2});
    SimulateMouseMove(P);
    Application->ActivateHint(P);
    THintWindow* W = Application->HintWindow();
    ASSERT_NE(W, nullptr);
    ASSERT_EQ(W->Caption(), Word);
    EXPECT_EQ(W->UseRightToLeftReading(), Rtl);
    TBitmap B;
    RenderControl(W, B);
    const std::vector<int> Runs = InkRuns(B, Rect(2, 2, B.Width() - 2, B.Height() - 2));  // inside the frame
    ASSERT_GE(Runs.size(), 3u);
    const int Dot = Rtl ? Runs.front() : Runs.back();
    for (int N : Runs) EXPECT_LE(Dot, N);
    EXPECT_LT(Dot, Rtl ? Runs.back() : Runs.front());
    Application->CancelHint();
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// A check box shows no text: the pick-list entry of its state is the hint.
TEST_F(DBGridZkHints, CheckBoxCellShowsThePickListEntryOfItsState) {
  TColumnZk* Flag = G->FindFieldColumn(u"FLAG");
  Flag->SetCheckboxes(true);
  Flag->SetToolTips(true);
  Flag->PickList()->Add(u"Нет");
  Flag->PickList()->Add(u"Да");
  EXPECT_EQ(Ask(Flag, DataRow0()).HintStr, u"Нет");
  const THintInfo Checked = Ask(Flag, DataRow0() + 1);
  EXPECT_EQ(Checked.HintStr, u"Да");
  const TRect R = G->CellScreenRect(GridCol(Flag), DataRow0() + 1);
  EXPECT_EQ(Checked.HintPos, G->ClientToScreen({R.Left - 1, R.Top - 1}));
}

TEST_F(DBGridZkHints, TitlesShowTheirHintOrTheirCutCaption) {
  Name()->Title()->SetCaption(u"Наименование товара на складе");
  EXPECT_EQ(Ask(Name(), 0).HintStr, u"") << "a cut caption needs ToolTips";
  G->ColumnDefValues()->Title()->SetToolTips(true);
  const THintInfo Cut = Ask(Name(), 0);
  EXPECT_EQ(Cut.HintStr, u"Наименование товара на складе");
  const TRect R = G->CellScreenRect(GridCol(Name()), 0);
  EXPECT_EQ(Cut.HintPos, G->ClientToScreen({R.Left - 1, R.Top - 1}));
  EXPECT_EQ(Ask(G->FindFieldColumn(u"ID"), 0).HintStr, u"") << "\"ID\" fits";
  // A caption that fits only without the sort marker beside it is cut by the marker.
  TColumnZk* Price = G->FindFieldColumn(u"PRICE");
  Price->SetWidth(TextWidth(u"PRICE", Price->Title()->Font()) + 6);
  EXPECT_EQ(Ask(Price, 0).HintStr, u"");
  Price->Title()->SetSortMarker(smDownZk);
  ASSERT_GT(Price->Title()->GetSortMarkingWidth(), 2);
  EXPECT_EQ(Ask(Price, 0).HintStr, u"PRICE");
  Name()->Title()->SetHint(u"Название|Как его видит покупатель");
  const THintInfo Own = Ask(Name(), 0);
  EXPECT_EQ(Own.HintStr, u"Название");
  EXPECT_EQ(Own.CursorRect, R);
  SetKeyState(VK_CONTROL, true);
  EXPECT_EQ(Ask(Name(), 0).HintStr, u"Название") << "a title's own hint shows with Ctrl too";
  SetKeyState(VK_CONTROL, false);
}

// A vertical caption runs along the cell's height: a wide column cuts it all the same.
TEST_F(DBGridZkHints, AVerticalTitleIsMeasuredAlongTheCellsHeight) {
  G->ColumnDefValues()->Title()->SetToolTips(true);
  Name()->SetWidth(200);
  Name()->Title()->SetOrientation(tohVertical);
  Name()->Title()->SetCaption(u"Наименование");
  const THintInfo Cut = Ask(Name(), 0);
  EXPECT_EQ(Cut.HintStr, u"Наименование");
  const TRect R = G->CellScreenRect(GridCol(Name()), 0);
  EXPECT_EQ(Cut.CursorRect, R);
  EXPECT_EQ(Cut.HintPos, G->ClientToScreen({R.Left - 1, R.Top - 1}));
  Name()->Title()->SetCaption(u"1");
  EXPECT_EQ(Ask(Name(), 0).HintStr, u"") << "a caption shorter than the cell is high fits";
}

TEST_F(DBGridZkHints, CutFooterShowsItsText) {
  TColumnFooterZk* Footer = Name()->Footer();
  Footer->SetValueType(fvtStaticText);
  Footer->SetValue(u"Итого по всем позициям заказа");
  const int FooterRow = G->RowCount();
  EXPECT_EQ(Ask(Name(), FooterRow).HintStr, u"");
  Footer->SetToolTips(true);
  const THintInfo Info = Ask(Name(), FooterRow);
  EXPECT_EQ(Info.HintStr, u"Итого по всем позициям заказа");
  EXPECT_EQ(Info.CursorRect, G->CellScreenRect(GridCol(Name()), FooterRow));
  Footer->SetValue(u"Σ");
  EXPECT_EQ(Ask(Name(), FooterRow).HintStr, u"");
}

TEST_F(DBGridZkHints, PauseIsNoneWhereAToolTipMayShow) {
  const int Normal = Application->HintPause();
  EXPECT_EQ(Pause(Name(), DataRow0()), Normal);
  Name()->SetToolTips(true);
  EXPECT_EQ(Pause(Name(), DataRow0()), 0);
  Name()->Title()->SetToolTips(true);
  EXPECT_EQ(Pause(Name(), 0), 0);
  Name()->Title()->SetHint(u"Название");
  EXPECT_EQ(Pause(Name(), 0), Normal) << "a title's own hint waits as usual";
  G->SetOnHintShowPause([](TObject*, TPoint, bool& Processed, int& P, TColumnZk*, TPoint,
                           TGridCoord) {
    P = 5;
    Processed = true;
  });
  EXPECT_EQ(Pause(Name(), DataRow0()), 5);
}

// In the in-row panel the column under the point decides, with its own part of the master cell.
TEST_F(DBGridZkHints, InRowPanelColumnsShowTheirOwnCutText) {
  for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetStored(true);
  G->FindFieldColumn(u"ID")->SetWidth(100);
  G->FindFieldColumn(u"PRICE")->SetInRowLinePos(1);
  Name()->SetToolTips(true);
  G->RowPanel()->SetActive(true);
  const TRect R = G->RowPanelDataClientRect(Name(), DataRow0());
  THintInfo Info;
  Info.HintControl = G;
  Info.CursorPos = {R.Left + 4, (R.Top + R.Bottom) / 2};
  G->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
  EXPECT_EQ(Info.HintStr, LongName);
  EXPECT_EQ(Info.CursorRect, R);
  EXPECT_EQ(Info.HintPos, G->ClientToScreen({R.Left - 1, R.Top - 1}));
  // The ID column's part of the same master cell fits its text.
  const TRect Id = G->RowPanelDataClientRect(G->FindFieldColumn(u"ID"), DataRow0());
  Info.HintStr = u"grid";
  Info.CursorPos = {Id.Left + 4, (Id.Top + Id.Bottom) / 2};
  G->Perform(CM_HINTSHOW, 0, LPARAM(&Info));
  EXPECT_EQ(Info.HintStr, u"");
}

// --- on a real X server -----------------------------------------------------------------------

// Moves the pointer through the X server's own pointer, so that the motion comes back as a
// real X event, and returns once the program has it.
void MovePointer(TPoint ScreenPos) { xinput::MoveTo(ScreenPos); }

// Waits for the hint window to show.
THintWindow* WaitForHint() {
  const auto Shown = [] {
    THintWindow* W = Application->HintWindow();
    return W && IsWindowVisible(W) ? W : nullptr;
  };
  xinput::WaitFor([&] { return Shown() != nullptr; });
  return Shown();
}

TEST(DBGridHintScreen, CutCellTitleAndFooterShowTheirHintsOnTheXServer) {
  InitControls();
  if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
  Application->Initialize();
  TDBGridOnForm F(4, 480, 220);
  F.Form->SetCaption(u"Подсказки сетки");
  TDBGridZk* G = F.Grid;
  G->SetShowHint(true);
  G->SetFooterRowCount(1);
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  Name->SetWidth(70);
  Name->SetToolTips(true);
  Name->Title()->SetCaption(u"Наименование товара");
  Name->Title()->SetToolTips(true);
  Name->Footer()->SetValueType(fvtStaticText);
  Name->Footer()->SetValue(u"Итого по заказу");
  Name->Footer()->SetToolTips(true);
  F.Set->First();
  F.Set->Edit();
  F.Set->FieldByName(u"NAME")->SetAsString(LongName);
  F.Set->Post();
  Pump(10);
  const int Col = G->ColumnIndexToGridCol(Name->Index());
  struct Spot {
    int Row;
    String Text;
    const char* Shot;
  };
  const Spot Spots[] = {{G->TopDataOffset(), LongName, "dbgrid-hint-cell.png"},
                        {0, u"Наименование товара", "dbgrid-hint-title.png"},
                        {G->RowCount(), u"Итого по заказу", "dbgrid-hint-footer.png"}};
  for (const Spot& S : Spots) {
    SCOPED_TRACE(S.Shot);
    const TRect R = G->CellScreenRect(Col, S.Row);
    MovePointer(G->ClientToScreen({R.Left + 5, (R.Top + R.Bottom) / 2}));
    THintWindow* W = WaitForHint();
    ASSERT_NE(W, nullptr) << "no hint window shown";
    EXPECT_EQ(W->Caption(), S.Text);
    EXPECT_TRUE(W->InheritsFrom(TDBGridZkToolTipsWindow::ClassInfo()));
    TRect Shown;
    GetWindowRect(W, Shown);
    EXPECT_EQ(Shown.TopLeft(), G->ClientToScreen({R.Left - 1, R.Top - 1}));
    EXPECT_GT(Shown.Width(), R.Width()) << "the hint shows the whole text";
    xinput::WaitPainted();   // the X server paints the window
    ASSERT_TRUE(IsWindowVisible(W));
    if (const char* Dir = std::getenv("VORENTA_SHOTS"))
      SaveScreenToPng(Utf8ToString(std::string(Dir) + "/" + S.Shot));
    // Off the cell to a fitting one: the hint goes.
    const TRect Id = G->CellScreenRect(G->ColumnIndexToGridCol(0), G->TopDataOffset() + 1);
    MovePointer(G->ClientToScreen({Id.Left + 3, Id.Top + 3}));
    EXPECT_TRUE(xinput::WaitFor([&] { return !IsWindowVisible(W); }));
  }
}

}  // namespace
