// PartPaintTest.cpp - a window paints only what was invalidated: the clip box of a part, the
// frame and scroll bars left alone, a scroll bar's change painting the bar only, and scrolling
// moving the pixels on the screen with only the uncovered band painted anew.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/ScrollCopy.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/ShownOnScreen.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

// Horizontal bands of 10 pixels in colours that follow the band's place in the content, which
// is scrolled by Offset pixels: a picture moved by a scroll equals a fresh one.
class TBands : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  int Offset = 100;
  std::vector<TRect> Clips;   // the clip box of each WM_PAINT
  int FramePaints = 0;

  static TColor BandColor(int Band) { return TColor(0x10000 * (Band * 37 % 256) + 0x100 * (Band * 91 % 256) + 0x40); }

protected:
  void Paint() override {
    Clips.push_back(Canvas()->ClipRect());
    for (int Y = -(Offset % 10); Y < ClientHeight(); Y += 10) {
      Canvas()->Brush()->SetColor(BandColor((Y + Offset) / 10));
      Canvas()->FillRect(Rect(0, Y, ClientWidth(), Y + 10));
    }
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_NCPAINT) ++FramePaints;
    TCustomControl::Dispatch(M);
  }
};

class PartPaint : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    Application->Initialize();
    Form = new TForm(nullptr);
    Form->SetBounds(30, 30, 300, 220);
    W = new TBands(Form);
    W->SetParent(Form);
    W->SetBorderStyle(bsSingle);
    W->SetBounds(10, 10, 204, 124);   // a client of 200 x 120 inside a 2-pixel edge
    Form->Show();
    W->HandleNeeded();
    ASSERT_TRUE(xinput::WaitFor([&] { return !W->Clips.empty(); }));
    xinput::WaitPainted();
    Reset();
  }
  void TearDown() override {
    SetScrollWindowCopies(true);
    delete Form;
  }
  void Reset() {
    W->Clips.clear();
    W->FramePaints = 0;
  }
  QWidget* Widget() { return static_cast<QWidget*>(W->Surface()); }
  TForm* Form = nullptr;
  TBands* W = nullptr;
};

TEST_F(PartPaint, APartPaintsWithItsOwnClipBoxAndLeavesTheFrame) {
  // Window coordinates: the client starts 2 pixels in.
  Widget()->repaint(QRect(152, 92, 30, 20));
  ASSERT_EQ(W->Clips.size(), 1u);
  EXPECT_EQ(W->Clips[0], Rect(150, 90, 180, 110)) << "not from the client's corner";
  EXPECT_EQ(W->FramePaints, 0);
  // Two parts far apart paint one by one, not the box around both.
  Reset();
  Widget()->repaint(QRegion(12, 12, 10, 10) + QRegion(162, 102, 10, 10));
  EXPECT_EQ(W->Clips, (std::vector<TRect>{Rect(10, 10, 20, 20), Rect(160, 100, 170, 110)}));
  // A part reaching the edge paints the frame too.
  Reset();
  Widget()->repaint(QRect(0, 0, 10, 10));
  EXPECT_EQ(W->FramePaints, 1);
  ASSERT_EQ(W->Clips.size(), 1u);
  EXPECT_EQ(W->Clips[0], Rect(0, 0, 8, 8));
}

TEST_F(PartPaint, AScrollBarsChangePaintsTheBarAndNotTheClient) {
  SCROLLINFO I;
  I.fMask = SIF_ALL;
  I.nMin = 0;
  I.nMax = 99;
  I.nPage = 10;
  I.nPos = 0;
  SetScrollInfo(W, SB_VERT, I, true);   // the bar appears: the window changes as a whole
  xinput::WaitPainted();
  Reset();
  SetScrollPos(W, SB_VERT, 40, true);
  ASSERT_TRUE(xinput::WaitFor([&] { return W->FramePaints > 0; }));
  xinput::WaitPainted();
  for (const TRect& Clip : W->Clips) EXPECT_TRUE(Clip.IsEmpty()) << Clip.Left << "," << Clip.Top;
}

// A bar that comes, moves, is dragged, greys or goes paints as much as it changed: after each
// change the window (frame and bars) shows what a full paint shows. The window leaves its
// scroll messages unanswered, so a dragged thumb goes back when the drag ends.
TEST_F(PartPaint, EveryChangeOfAScrollBarShowsWhatAFullPaintShows) {
  auto Info = [](int Max, int Page, int Pos) {
    SCROLLINFO I;
    I.fMask = SIF_ALL;
    I.nMin = 0;
    I.nMax = Max;
    I.nPage = unsigned(Page);
    I.nPos = Pos;
    return I;
  };
  struct TStep {
    const char* Name;
    std::function<void()> Do;
  };
  // A scroll-bar control is all bar: a change of its own bar paints it.
  auto* Bar = new TScrollBar(Form);
  Bar->SetParent(Form);
  Bar->SetKind(sbHorizontal);
  Bar->SetBounds(10, 150, 200, 17);
  Bar->SetParams(0, 0, 100);
  const TStep Steps[] = {
      {"a scroll-bar control's thumb moves", [&] { Bar->SetPosition(60); }},
      {"a scroll-bar control's thumb is dragged", [&] { ScrollBarTrack(Bar, SB_HORZ, 85); }},
      {"a vertical bar comes", [&] { SetScrollInfo(W, SB_VERT, Info(99, 10, 0), true); }},
      {"its thumb moves", [&] { SetScrollPos(W, SB_VERT, 40, true); }},
      {"its thumb is dragged", [&] { ScrollBarTrack(W, SB_VERT, 75); }},
      {"the drag ends", [&] { ScrollBarEndTrack(W, SB_VERT); }},
      {"its arrows grey", [&] { EnableScrollBar(W, SB_VERT, ESB_DISABLE_BOTH); }},
      {"a horizontal bar comes", [&] { SetScrollInfo(W, SB_HORZ, Info(499, 100, 200), true); }},
      {"the vertical bar goes", [&] { SetScrollInfo(W, SB_VERT, Info(9, 10, 0), true); }},
      {"the horizontal bar goes", [&] { ShowScrollBar(W, SB_HORZ, false); }},
  };
  for (const TStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    TWinControl* Changed = std::string(Step.Name).find("control") != std::string::npos
                               ? static_cast<TWinControl*>(Bar)
                               : W;
    const QImage Before = ShownOnScreen(Changed);
    Step.Do();
    const QImage After = ShownOnScreen(Changed);
    EXPECT_NE(PictureDifference(Before, After), "") << "nothing changed on the screen";
    EXPECT_EQ(PictureDifference(After, ShownAfterFullPaint(Changed)), "");
  }
}

// Each case scrolls the content by DY and checks what was painted anew and that the screen
// then shows what a fresh paint shows.
TEST_F(PartPaint, ScrollingMovesThePixelsAndPaintsTheUncoveredBand) {
  struct TCase {
    const char* Name;
    int DY;
    bool Copies;
    bool ChildOver;
    TRect Painted;   // the union of the clip boxes painted after the scroll
  };
  const TCase Cases[] = {
      {"down", -15, true, false, Rect(0, 105, 200, 120)},
      {"up", 25, true, false, Rect(0, 0, 200, 25)},
      {"copying switched off", -15, false, false, Rect(0, 0, 200, 120)},
      {"a child window over the area", -15, true, true, Rect(0, 0, 200, 120)},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    SetScrollWindowCopies(C.Copies);
    TBands* Child = nullptr;
    if (C.ChildOver) {
      Child = new TBands(W);
      Child->SetParent(W);
      Child->SetBounds(50, 40, 30, 20);
    }
    xinput::WaitPainted();
    Reset();
    W->Offset -= C.DY;
    ScrollWindowEx(W, 0, C.DY, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
    ASSERT_TRUE(xinput::WaitFor([&] { return !W->Clips.empty(); }));
    xinput::WaitPainted();
    TRect Painted;
    for (const TRect& Clip : W->Clips) UnionRect(Painted, Painted, Clip);
    EXPECT_EQ(Painted, C.Painted);
    delete Child;
    if (Child) continue;
    const QImage Scrolled = ShownOnScreen(W);
    EXPECT_EQ(PictureDifference(Scrolled, ShownAfterFullPaint(W)), "");
  }
}

}  // namespace
