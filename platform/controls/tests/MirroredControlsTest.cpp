// MirroredControlsTest.cpp - the standard controls drawn right to left: the check and radio mark
// on the caption's right, group captions at the right end, radio columns from the right, the
// combo box's button on the left and its list's text at the right, page tabs and status panels
// from the right. Each case reads the drawn pixels of the control in both modes.
#include "platform/controls/StdCtrls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/SysLocale.h"

namespace {

const char16_t* const Hebrew = u"\u05D0\u05D1\u05D2";   // "אבג"

// The first and last column of a rectangle of a picture holding a pixel that matches.
struct TInk {
  int First = -1, Last = -1;
  bool Found() const { return First >= 0; }
};

template <class TMatch>
TInk InkOf(const TBitmap& Shot, TMatch Match, TRect Area) {
  TInk Ink;
  Area.Right = std::min(Area.Right, Shot.Width());
  Area.Bottom = std::min(Area.Bottom, Shot.Height());
  for (int X = std::max(Area.Left, 0); X < Area.Right; ++X)
    for (int Y = std::max(Area.Top, 0); Y < Area.Bottom; ++Y)
      if (Match(Shot.PixelRGB(X, Y))) {
        if (Ink.First < 0) Ink.First = X;
        Ink.Last = X;
        break;
      }
  return Ink;
}

template <class TMatch>
TInk InkOf(const TBitmap& Shot, TMatch Match) { return InkOf(Shot, Match, Rect(0, 0, Shot.Width(), Shot.Height())); }

// A pixel of one system colour exactly (a face, a mark's white).
auto Exactly(TColor Color) {
  return [Want = ColorToRGB(Color)](TColorRef P) { return P == Want; };
}

// A pixel of smoothed text: dark, and none of the colours frames and faces are drawn in.
bool TextInk(TColorRef P) {
  for (TColor Frame : {clBtnFace, clWindow, clBtnShadow, cl3DDkShadow, clBtnHighlight})
    if (P == ColorToRGB(Frame)) return false;
  const int R = P & 0xFF, G = (P >> 8) & 0xFF, B = (P >> 16) & 0xFF;
  return std::max({R, G, B}) < 160;
}

class MirroredControlsTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    SetMiddleEastLocaleForTests(true);
    Form = new TForm(Application);
    Form->SetBounds(50, 50, 500, 400);
    Form->Show();
  }
  void TearDown() override {
    delete Form;
    SetMiddleEastLocaleForTests(std::nullopt);
  }
  template <class T>
  T* Make(TRect Bounds) {
    T* Control = new T(Form);
    Control->SetParent(Form);
    Control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width(), Bounds.Height());
    return Control;
  }
  std::unique_ptr<TBitmap> Shot(TWinControl* Control) {
    auto Picture = std::make_unique<TBitmap>();
    RenderControl(Control, *Picture);
    return Picture;
  }
  TForm* Form = nullptr;
};

constexpr TBiDiMode Modes[] = {bdLeftToRight, bdRightToLeft};

const char* Name(TBiDiMode Mode) { return Mode == bdRightToLeft ? "right to left" : "left to right"; }

}  // namespace

// The mark's white face stands left of the caption's ink, and right of it right to left, the
// caption then against the mark; a radio group's first column is the right one.
TEST_F(MirroredControlsTest, CheckAndRadioMarksStandOnTheReadingSide) {
  auto* Check = Make<TCheckBox>(Rect(10, 10, 210, 30));
  auto* Radio = Make<TRadioButton>(Rect(10, 40, 210, 60));
  for (TButtonControl* Button : {static_cast<TButtonControl*>(Check), static_cast<TButtonControl*>(Radio)}) {
    Button->SetCaption(Hebrew);
    for (const TBiDiMode Mode : Modes) {
      SCOPED_TRACE(std::string(Button->ClassName() == u"TCheckBox" ? "check box, " : "radio button, ") + Name(Mode));
      Button->SetBiDiMode(Mode);
      const auto PicturePtr = Shot(Button);
    const TBitmap& Picture = *PicturePtr;
      const TInk Mark = InkOf(Picture, Exactly(clWindow)), Text = InkOf(Picture, TextInk);
      ASSERT_TRUE(Mark.Found() && Text.Found());
      if (Mode == bdRightToLeft) {
        EXPECT_GT(Mark.First, Text.Last);
        EXPECT_GT(Mark.Last, Picture.Width() - 6);
        EXPECT_GT(Text.Last, Mark.First - 16) << "the caption stands against the mark";
      } else {
        EXPECT_LT(Mark.Last, Text.First);
        EXPECT_LT(Mark.First, 6);
      }
    }
  }
  auto* Group = Make<TRadioGroup>(Rect(10, 70, 310, 150));
  Group->SetColumns(2);
  Group->Items()->Add(u"\u05D0");
  Group->Items()->Add(u"\u05D1\u05D1\u05D1\u05D1\u05D1\u05D1");
  Group->SetCaption(Hebrew);
  for (const TBiDiMode Mode : Modes) {
    SCOPED_TRACE(std::string("radio group, ") + Name(Mode));
    Group->SetBiDiMode(Mode);
    const auto PicturePtr = Shot(Group);
    const TBitmap& Picture = *PicturePtr;
    const TRect First = Group->Buttons(0)->BoundsRect();
    const TInk FirstMark = InkOf(Picture, Exactly(clWindow), Rect(First.Left, First.Top, First.Right, First.Bottom));
    const TInk Caption = InkOf(Picture, TextInk, Rect(0, 0, Picture.Width(), First.Top - 2));
    ASSERT_TRUE(FirstMark.Found() && Caption.Found());
    if (Mode == bdRightToLeft) {
      EXPECT_GT(FirstMark.First, Picture.Width() - 30) << "first item at the right end, mark outermost";
      EXPECT_GT(Caption.First, Picture.Width() / 2);
    } else {
      EXPECT_LT(FirstMark.Last, 30);
      EXPECT_LT(Caption.Last, Picture.Width() / 2);
    }
  }
}

TEST_F(MirroredControlsTest, GroupBoxCaptionStandsAtTheReadingEnd) {
  auto* Box = Make<TGroupBox>(Rect(10, 10, 310, 110));
  Box->SetCaption(Hebrew);
  for (const TBiDiMode Mode : Modes) {
    SCOPED_TRACE(Name(Mode));
    Box->SetBiDiMode(Mode);
    const auto PicturePtr = Shot(Box);
    const TBitmap& Picture = *PicturePtr;
    const TInk Caption = InkOf(Picture, TextInk, Rect(0, 0, Picture.Width(), 14));
    ASSERT_TRUE(Caption.Found());
    if (Mode == bdRightToLeft) EXPECT_GT(Caption.First, Picture.Width() - 40);
    else EXPECT_LT(Caption.Last, 40);
  }
}

// The button (its face colour) on the left, the chosen text at the right; the dropped list
// takes the box's mode and shows its rows at the right end.
TEST_F(MirroredControlsTest, ComboBoxButtonAndListFollowTheMode) {
  auto* Combo = Make<TComboBox>(Rect(10, 10, 210, 31));
  Combo->Items()->Add(Hebrew);
  Combo->Items()->Add(u"\u05D3\u05D4");
  Combo->SetItemIndex(0);
  for (const TBiDiMode Mode : Modes) {
    SCOPED_TRACE(Name(Mode));
    Combo->SetBiDiMode(Mode);
    const auto PicturePtr = Shot(Combo);
    const TBitmap& Picture = *PicturePtr;
    const int W = Picture.Width();
    const TInk Button = InkOf(Picture, Exactly(clBtnFace), Rect(3, 4, W - 3, Picture.Height() - 4));   // inside the border
    ASSERT_TRUE(Button.Found());
    // The text beside the button (its arrow is dark too).
    const TRect Beside = Button.First < W / 2 ? Rect(Button.Last + 1, 0, W, Picture.Height())
                                              : Rect(0, 0, Button.First, Picture.Height());
    const TInk Text = InkOf(Picture, TextInk, Beside);
    ASSERT_TRUE(Text.Found());
    if (Mode == bdRightToLeft) {
      EXPECT_LT(Button.Last, 24);
      EXPECT_GT(Text.Last, W - 30);
    } else {
      EXPECT_GT(Button.First, W - 24);
      EXPECT_LT(Text.First, 30);
    }
    Combo->SetDroppedDown(true);
    auto* List = dynamic_cast<TCustomListBox*>(FindVCLWindow(Combo->ClientToScreen({20, Combo->Height() + 5})));
    ASSERT_NE(List, nullptr);
    EXPECT_EQ(List->BiDiMode(), Mode);
    const auto RowsPtr = Shot(List);
    const TBitmap& Rows = *RowsPtr;
    const TRect Second = List->ItemRect(1);
    // Inside the list's one-pixel border.
    const TInk Item = InkOf(Rows, TextInk, Rect(1, Second.Top + 1, Rows.Width() - 1, std::min(Second.Bottom + 1, Rows.Height() - 1)));
    ASSERT_TRUE(Item.Found());
    if (Mode == bdRightToLeft) EXPECT_GT(Item.First, Rows.Width() / 2);
    else EXPECT_LT(Item.Last, Rows.Width() / 2);
    Combo->SetDroppedDown(false);
  }
}

// The first tab at the right end with its caption drawn in it; the status bar's first panel at
// the right end, its left-justified text against the panel's right edge.
TEST_F(MirroredControlsTest, PageTabsAndStatusPanelsRunFromTheRight) {
  auto* Pages = Make<TPageControl>(Rect(10, 10, 410, 160));
  for (const char16_t* Caption : {u"\u05D0", u"\u05D1\u05D1\u05D1\u05D1"}) {
    auto* Sheet = new TTabSheet(Form);
    Sheet->SetPageControl(Pages);
    Sheet->SetCaption(Caption);
  }
  auto* Status = Make<TStatusBar>(Rect(0, 300, 400, 320));
  TStatusPanel* First = Status->AddPanel();
  First->SetWidth(120);
  First->SetText(Hebrew);
  Status->AddPanel();
  for (const TBiDiMode Mode : Modes) {
    SCOPED_TRACE(Name(Mode));
    Pages->SetBiDiMode(Mode);
    Status->SetBiDiMode(Mode);
    const auto TabsPtr = Shot(Pages);
    const TBitmap& Tabs = *TabsPtr;
    const TRect Tab0 = Pages->TabRect(0), Tab1 = Pages->TabRect(1);
    const int Band = Tab0.Bottom;
    const TInk All = InkOf(Tabs, TextInk, Rect(0, 0, Tabs.Width(), Band));
    const TInk InFirst = InkOf(Tabs, TextInk, Rect(Tab0.Left, 0, Tab0.Right, Band));
    ASSERT_TRUE(All.Found() && InFirst.Found());
    const auto PanelsPtr = Shot(Status);
    const TBitmap& Panels = *PanelsPtr;
    const TInk Text = InkOf(Panels, TextInk);
    ASSERT_TRUE(Text.Found());
    if (Mode == bdRightToLeft) {
      EXPECT_GT(Tab0.Left, Tab1.Left);
      EXPECT_EQ(InFirst.Last, All.Last) << "the first tab's caption is the rightmost ink";
      EXPECT_GT(All.First, Tabs.Width() / 2);
      EXPECT_GT(Text.First, Panels.Width() - 120);
      EXPECT_GT(Text.Last, Panels.Width() - 16);
    } else {
      EXPECT_EQ(InFirst.First, All.First);
      EXPECT_LT(All.Last, Tabs.Width() / 2);
      EXPECT_LT(Text.Last, 120);
      EXPECT_LT(Text.First, 16);
    }
  }
}
