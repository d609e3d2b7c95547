// BiDiModeTest.cpp - the reading order of controls: the mode and its following of the parent,
// the queries under a right-to-left and a left-to-right locale, the window's extended styles,
// the vertical scroll bar on the left, and flipping children.
#include "platform/controls/Controls.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysLocale.h"

namespace {

// Counts the reading-order changes a control hears.
class TModeProbe : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int Changes = 0;
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_BIDIMODECHANGED) ++Changes;
    TCustomControl::Dispatch(M);
  }
  void ShowVerticalBar() {
    SetWindowLong(this, GWL_STYLE, long(WindowStyle() | WS_VSCROLL));
    UpdateNonClient();
  }
};

class BiDiModeTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    SetMiddleEastLocaleForTests(true);
    Form = new TForm(Application);
    Form->SetBounds(0, 0, 300, 200);
    Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(10, 10, 200, 150);
    Child = new TModeProbe(Form);
    Child->SetParent(Panel);
    Child->SetBounds(20, 5, 60, 40);
  }
  void TearDown() override {
    delete Form;
    SetMiddleEastLocaleForTests(std::nullopt);
  }
  TForm* Form = nullptr;
  TPanel* Panel = nullptr;
  TModeProbe* Child = nullptr;
};

}  // namespace

TEST_F(BiDiModeTest, ChildrenFollowTheParentUntilGivenAModeOfTheirOwn) {
  Form->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(Panel->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(Child->BiDiMode(), bdRightToLeft);
  EXPECT_EQ(Child->Changes, 1);
  EXPECT_TRUE(Child->ParentBiDiMode());
  Child->SetBiDiMode(bdLeftToRight);
  EXPECT_FALSE(Child->ParentBiDiMode());
  Form->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_EQ(Panel->BiDiMode(), bdRightToLeftReadingOnly);
  EXPECT_EQ(Child->BiDiMode(), bdLeftToRight);
  Child->SetParentBiDiMode(true);   // following again takes the parent's at once
  EXPECT_EQ(Child->BiDiMode(), bdRightToLeftReadingOnly);
  // A control put on a right-to-left parent takes its mode.
  auto* Late = new TModeProbe(Form);
  Late->SetParent(Panel);
  EXPECT_EQ(Late->BiDiMode(), bdRightToLeftReadingOnly);
  // Only a mode that differs is announced.
  const int Before = Child->Changes;
  Panel->SetBiDiMode(bdRightToLeftReadingOnly);
  EXPECT_EQ(Child->Changes, Before);
}

// Forms on no parent take the application's mode when made and follow its changes; their
// children follow them; a form given its own mode keeps it.
TEST_F(BiDiModeTest, FormsFollowTheApplicationsMode) {
  struct TRestore {
    ~TRestore() { Application->SetBiDiMode(bdLeftToRight); }
  } Restore;
  Application->SetBiDiMode(bdRightToLeft);
  EXPECT_TRUE(Application->UseRightToLeftAlignment());
  EXPECT_EQ(Form->BiDiMode(), bdRightToLeft);  // made before the change
  EXPECT_EQ(Child->BiDiMode(), bdRightToLeft);
  auto Made = std::make_unique<TForm>(Application);
  EXPECT_EQ(Made->BiDiMode(), bdRightToLeft);  // made after it, right to left from the start
  EXPECT_TRUE(Made->UseRightToLeftAlignment());
  EXPECT_TRUE(Made->ParentBiDiMode());
  Made->HandleNeeded();
  EXPECT_EQ(GetWindowLong(Made.get(), GWL_EXSTYLE) & (WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR),
            long(WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR));
  Made->SetBiDiMode(bdRightToLeftReadingOnly);
  Application->SetBiDiMode(bdRightToLeftNoAlign);
  EXPECT_EQ(Form->BiDiMode(), bdRightToLeftNoAlign);
  EXPECT_EQ(Child->BiDiMode(), bdRightToLeftNoAlign);
  EXPECT_EQ(Made->BiDiMode(), bdRightToLeftReadingOnly);
  Made->SetParentBiDiMode(true);  // following again takes the application's at once
  EXPECT_EQ(Made->BiDiMode(), bdRightToLeftNoAlign);
  SetMiddleEastLocaleForTests(false);
  EXPECT_FALSE(Application->UseRightToLeftReading());
}

TEST_F(BiDiModeTest, QueriesFollowTheModeOnlyUnderARightToLeftLocale) {
  struct Case {
    TBiDiMode Mode;
    bool MiddleEast, Alignment, Reading, ScrollBar;
    unsigned ExStyle;
  } Cases[] = {
      {bdLeftToRight, true, false, false, false, 0},
      {bdRightToLeft, true, true, true, true, WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR},
      {bdRightToLeftNoAlign, true, false, true, true, WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR},
      {bdRightToLeftReadingOnly, true, false, true, false, WS_EX_RTLREADING},
      {bdRightToLeft, false, false, false, false, 0},
  };
  for (const Case& C : Cases) {
    SetMiddleEastLocaleForTests(C.MiddleEast);
    Child->SetBiDiMode(C.Mode);
    const std::string Row = std::to_string(int(C.Mode)) + (C.MiddleEast ? " rtl locale" : " ltr locale");
    EXPECT_EQ(Child->UseRightToLeftAlignment(), C.Alignment) << Row;
    EXPECT_EQ(Child->UseRightToLeftReading(), C.Reading) << Row;
    EXPECT_EQ(Child->UseRightToLeftScrollBar(), C.ScrollBar) << Row;
    EXPECT_EQ(Child->IsRightToLeft(), C.Reading) << Row;
    EXPECT_EQ(Child->DrawTextBiDiModeFlagsReadingOnly(), C.Reading ? unsigned(DT_RTLREADING) : 0u) << Row;
    Child->RecreateWnd();
    const unsigned Mask = WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR;
    EXPECT_EQ(unsigned(GetWindowLong(Child, GWL_EXSTYLE)) & Mask, C.ExStyle) << Row;
  }
  // Mirrored alignment exchanges left and right and keeps the centre.
  SetMiddleEastLocaleForTests(true);
  Child->SetBiDiMode(bdRightToLeft);
  EXPECT_EQ(Child->DrawTextBiDiModeFlags(DT_LEFT), unsigned(DT_RIGHT | DT_RTLREADING));
  EXPECT_EQ(Child->DrawTextBiDiModeFlags(DT_RIGHT), unsigned(DT_RTLREADING));
  EXPECT_EQ(Child->DrawTextBiDiModeFlags(DT_CENTER), unsigned(DT_CENTER | DT_RTLREADING));
}

TEST_F(BiDiModeTest, VerticalScrollBarStandsOnTheLeftOfARightToLeftWindow) {
  Child->ShowVerticalBar();
  const int Bar = GetSystemMetrics(SM_CXVSCROLL);
  EXPECT_EQ(Child->NonClientInsets().Left, 0);
  EXPECT_EQ(Child->ClientWidth(), 60 - Bar);
  Child->SetBiDiMode(bdRightToLeft);   // the window is made anew with WS_EX_LEFTSCROLLBAR
  Child->ShowVerticalBar();
  EXPECT_EQ(Child->NonClientInsets().Left, Bar);
  EXPECT_EQ(Child->NonClientInsets().Right, 0);
  EXPECT_EQ(Child->ClientWidth(), 60 - Bar);
  // A click on the bar's top arrow, now on the left, scrolls.
  const TPoint Arrow = Child->ClientToScreen({-Bar / 2, 3});
  EXPECT_EQ(Child->Perform(WM_NCHITTEST, 0, MAKELPARAM(Arrow.X, Arrow.Y)), HTVSCROLL);
}

TEST_F(BiDiModeTest, FlipChildrenMirrorsPositionsAndSideAlignments) {
  auto* Left = new TPanel(Form);
  Left->SetParent(Panel);
  Left->SetAlign(alLeft);
  Left->SetWidth(30);
  auto* Inner = new TModeProbe(Form);
  Inner->SetParent(Left);
  Inner->SetBounds(2, 2, 10, 10);
  const int ClientW = Panel->ClientWidth();
  Panel->FlipChildren(false);
  EXPECT_EQ(Child->Left(), ClientW - 20 - 60);
  EXPECT_EQ(Left->Align(), alRight);
  EXPECT_NEAR(Left->Left(), ClientW - 30, 2);   // within the panel's bevel
  EXPECT_EQ(Inner->Left(), 2);   // one level only
  Panel->FlipChildren(true);
  EXPECT_EQ(Child->Left(), 20);
  EXPECT_EQ(Left->Align(), alLeft);
  EXPECT_EQ(Inner->Left(), Left->ClientWidth() - 2 - 10);
}

TEST_F(BiDiModeTest, ModeIsPublishedAndStoredOnlyWhenNotFollowed) {
  const TPropInfo* Mode = Child->ClassType()->FindProperty(u"BiDiMode");
  ASSERT_NE(Mode, nullptr);
  EXPECT_FALSE(Mode->IsStored(Child));
  Child->SetBiDiMode(bdRightToLeft);
  EXPECT_TRUE(Mode->IsStored(Child));
  EXPECT_NE(Child->ClassType()->FindProperty(u"ParentBiDiMode"), nullptr);
}

TEST_F(BiDiModeTest, ListBoxItemsStandAtTheReadingSide) {
  auto* List = new TListBox(Form);
  List->SetParent(Form);
  List->SetBounds(10, 10, 200, 60);
  List->Items()->Add(u"Охра");
  for (const bool Mirrored : {false, true}) {
    SCOPED_TRACE(Mirrored ? "right to left" : "left to right");
    List->SetBiDiMode(Mirrored ? bdRightToLeft : bdLeftToRight);
    TBitmap Picture(List->Width(), List->Height());
    List->PaintTo(Picture.Canvas(), 0, 0);
    // The ink of the first row (the text's colour): its leftmost and rightmost columns.
    const TRect Row = List->ItemRect(0);
    const int Border = (List->Width() - List->ClientWidth()) / 2;
    int First = -1, Last = -1;
    for (int X = Border + 1; X < Border + List->ClientWidth() - 1; ++X)
      for (int Y = Border + Row.Top; Y < Border + Row.Bottom; ++Y)
        if (ColorToRGB(Picture.Canvas()->Pixels(X, Y)) == ColorToRGB(clWindowText)) {
          if (First < 0) First = X;
          Last = X;
        }
    ASSERT_GE(First, 0) << "no text drawn";
    if (Mirrored) EXPECT_GT(First, Picture.Width() / 2) << "text at the right end";
    else EXPECT_LT(Last, Picture.Width() / 2) << "text at the left end";
  }
}
