// ScrollBarsTest.cpp - the scroll-bar rules table, thumb tracking and ScrollWindowEx.
#include "platform/controls/ScrollBars.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

namespace {

// Each WM_VSCROLL is recorded in Codes and then dropped: the return skips the base Dispatch. Every
// other message goes to the base class.
class TScrolled : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  // One (scroll code, position) pair per WM_VSCROLL, in the order they arrived. The tests compare
  // whole sequences, such as a thumb drag ending in {THUMBTRACK 90}, {THUMBPOSITION 90},
  // {ENDSCROLL 0}.
  std::vector<std::pair<unsigned, int>> Codes;
  bool MovePages = false;   // page codes move the bar by its page, as a scrolled view does
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_VSCROLL) {
      TWMScroll S{M};
      Codes.emplace_back(S.ScrollCode(), S.Pos());
      const SCROLLINFO I = GetScrollBarState(this, SB_VERT).Info;
      // Without this the position would stay where it was, and a held press on the track would
      // page forever. With a page of 10 at position 0, one page-down gives 10, and SetScrollPos
      // clamps the result to the range.
      if (MovePages && S.ScrollCode() == SB_PAGEDOWN) SetScrollPos(this, SB_VERT, I.nPos + int(I.nPage), true);
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

// Each test gets a new 200x100 control whose window exists before any scroll-bar call. TearDown
// deletes it.
struct Fixture : ::testing::Test {
  void SetUp() override {
    InitControls();
    W = new TScrolled(nullptr);
    W->SetBounds(0, 0, 200, 100);
    W->HandleNeeded();
  }
  void TearDown() override { delete W; }
  TScrolled* W = nullptr;
};

using ScrollBarsTest = Fixture;

TEST_F(ScrollBarsTest, RulesTable) {
  struct Case {
    const char* Name;
    unsigned Mask;
    int Min, Max;
    unsigned Page;
    int Pos;
    int ExpectPos;
    unsigned ExpectPage;
    bool ExpectVisible;
    unsigned ExpectDisabled;
  };
  // Max is inclusive, so the highest position is Max - Page + 1. For 0..99 with a page of 10 that
  // is 90, so 95 clamps to 90. For 0..10 with a page of 10 it is 1, so 5 clamps to 1. The range
  // 0..9 holds 10 values, so a page of 50 is cut to 10, which covers the range and hides the bar.
  const Case Cases[] = {
      {"plain range", SIF_ALL, 0, 99, 10, 50, 50, 10, true, ESB_ENABLE_BOTH},
      {"position past the page end is clamped (inclusive max)", SIF_ALL, 0, 99, 10, 95, 90, 10, true, ESB_ENABLE_BOTH},
      {"negative position clamps to min", SIF_ALL, 5, 50, 0, -3, 5, 0, true, ESB_ENABLE_BOTH},
      {"page larger than the range is cut to its size", SIF_ALL, 0, 9, 50, 3, 0, 10, false, ESB_ENABLE_BOTH},
      {"page covers the range: hidden", SIF_ALL, 0, 9, 10, 0, 0, 10, false, ESB_ENABLE_BOTH},
      {"covered with disable-no-scroll: shown disabled", SIF_ALL | SIF_DISABLENOSCROLL, 0, 9, 10, 0, 0, 10, true, ESB_DISABLE_BOTH},
      {"empty range with disable-no-scroll", SIF_ALL | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0, 0, true, ESB_DISABLE_BOTH},
      {"page one short of the range: needed", SIF_ALL, 0, 10, 10, 5, 1, 10, true, ESB_ENABLE_BOTH},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    // Hiding the bar first makes every case start from the same state, whatever the previous case
    // left.
    ShowScrollBar(W, SB_VERT, false);
    SCROLLINFO I;
    I.fMask = K.Mask;
    I.nMin = K.Min;
    I.nMax = K.Max;
    I.nPage = K.Page;
    I.nPos = K.Pos;
    EXPECT_EQ(SetScrollInfo(W, SB_VERT, I, true), K.ExpectPos);
    SCROLLINFO Out;
    Out.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(W, SB_VERT, Out));
    EXPECT_EQ(Out.nPos, K.ExpectPos);
    EXPECT_EQ(Out.nPage, K.ExpectPage);
    const TScrollBarState S = GetScrollBarState(W, SB_VERT);
    EXPECT_EQ(S.Visible, K.ExpectVisible);
    // The disabled arrows are compared only when the bar is expected to be shown.
    if (K.ExpectVisible) {
      EXPECT_EQ(S.Disabled, K.ExpectDisabled);
    }
    // A shown bar takes its width from the client area.
    EXPECT_EQ(W->ClientWidth(), K.ExpectVisible ? 200 - GetSystemMetrics(SM_CXVSCROLL) : 200);
  }
}

TEST_F(ScrollBarsTest, SetScrollRangeHidesAnEmptyRangeAndPositionsClamp) {
  // With no page, the range 0..40 allows positions 0 to 40, so 100 clamps to 40. SetScrollPos
  // returns the position before the call, 0. The empty range 0..0 hides the bar.
  SetScrollRange(W, SB_VERT, 0, 40, true);
  EXPECT_TRUE(GetScrollBarState(W, SB_VERT).Visible);
  EXPECT_EQ(SetScrollPos(W, SB_VERT, 100, true), 0);
  EXPECT_EQ(GetScrollPos(W, SB_VERT), 40);
  SetScrollRange(W, SB_VERT, 0, 0, true);
  EXPECT_FALSE(GetScrollBarState(W, SB_VERT).Visible);
}

TEST_F(ScrollBarsTest, EnableScrollBarReportsChangesOnly) {
  SetScrollRange(W, SB_VERT, 0, 40, true);
  // EnableScrollBar returns true only when the arrows' state changes, so the same call repeated
  // returns false.
  EXPECT_TRUE(EnableScrollBar(W, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_FALSE(EnableScrollBar(W, SB_VERT, ESB_DISABLE_BOTH));
  EXPECT_TRUE(EnableScrollBar(W, SB_VERT, ESB_ENABLE_BOTH));
}

TEST_F(ScrollBarsTest, ThumbTrackingKeepsThePositionUntilReleased) {
  SCROLLINFO I;
  I.fMask = SIF_ALL;
  I.nMax = 99;
  I.nPage = 10;
  SetScrollInfo(W, SB_VERT, I, true);
  // Dragging the thumb to 120 keeps the tracked position inside 0..90 (99 - 10 + 1) and leaves
  // nPos at 0. Ending the drag then reports the tracked 90 with THUMBPOSITION, followed by
  // ENDSCROLL.
  ScrollBarTrack(W, SB_VERT, 120);
  SCROLLINFO Out;
  Out.fMask = SIF_POS | SIF_TRACKPOS;
  GetScrollInfo(W, SB_VERT, Out);
  EXPECT_EQ(Out.nTrackPos, 90);
  EXPECT_EQ(Out.nPos, 0);
  ScrollBarEndTrack(W, SB_VERT);
  const std::vector<std::pair<unsigned, int>> Expected{
      {SB_THUMBTRACK, 90}, {SB_THUMBPOSITION, 90}, {SB_ENDSCROLL, 0}};
  EXPECT_EQ(W->Codes, Expected);
}

TEST_F(ScrollBarsTest, ArrowsAndTrackSendLineAndPageCodes) {
  SCROLLINFO I;
  I.fMask = SIF_ALL;
  I.nMax = 99;
  I.nPage = 10;
  I.nPos = 45;
  SetScrollInfo(W, SB_VERT, I, true);
  // The x lies 5 pixels inside the right edge, on the vertical bar. y 3 hits the up arrow, Height
  // - 3 the down arrow, and y 20 the track above a thumb at 45. Each press and release gives one
  // code and then ENDSCROLL, six in all.
  const int X = W->Width() - 5;
  for (TPoint P : {TPoint{X, 3}, TPoint{X, W->Height() - 3}, TPoint{X, 20}}) {
    ScrollBarMouseDown(W, P);
    ScrollBarMouseUp(W, P);
  }
  ASSERT_EQ(W->Codes.size(), 6u);
  EXPECT_EQ(W->Codes[0].first, SB_LINEUP);
  EXPECT_EQ(W->Codes[1].first, SB_ENDSCROLL);
  EXPECT_EQ(W->Codes[2].first, SB_LINEDOWN);
  EXPECT_EQ(W->Codes[4].first, SB_PAGEUP);
  EXPECT_EQ(GetCapture(), nullptr);
}

struct HeldFixture : Fixture {
  void SetUp() override {
    Fixture::SetUp();
    // The test clock makes the repeat timers depend only on Wait, not on real time.
    UseTestClock(true);
    SCROLLINFO I;
    I.fMask = SIF_ALL;
    I.nMax = 99;
    I.nPage = 10;
    I.nPos = 0;
    SetScrollInfo(W, SB_VERT, I, true);
    // A window an earlier test closed can still have its deactivation queued; arriving while
    // the button is held, it would cancel the capture and end the repeat.
    Application->ProcessMessages();
  }
  void TearDown() override {
    UseTestClock(false);
    Fixture::TearDown();
  }
  // Presses at P (window coordinates) with the pointer there.
  void PointAt(TPoint P) {
    TRect R;
    GetWindowRect(W, R);
    SetCursorPos(R.Left + P.X, R.Top + P.Y);
  }
  // Advancing the clock and then pumping messages lets every timer that has come due fire before
  // the counts are read.
  void Wait(unsigned Ms) {
    AdvanceTestClock(Ms);
    Application->ProcessMessages();
  }
  size_t Count(unsigned Code) const {
    size_t N = 0;
    for (auto& C : W->Codes) N += C.first == Code;
    return N;
  }
};

using ScrollBarHeldTest = HeldFixture;

TEST_F(ScrollBarHeldTest, AnArrowRepeatsWhileHeldAndOverIt) {
  const TPoint Arrow{W->Width() - 5, W->Height() - 3};
  PointAt(Arrow);
  ScrollBarMouseDown(W, Arrow);
  EXPECT_EQ(GetCapture(), W);
  // The press itself sent one LINEDOWN. The repeat fires at 200 ms, giving 2, and again at 250 ms,
  // giving 3. Off the arrow the repeat goes on but sends nothing.
  Wait(190);
  EXPECT_EQ(Count(SB_LINEDOWN), 1u);   // the first repeat waits 200 ms
  Wait(10);
  Wait(50);
  EXPECT_EQ(Count(SB_LINEDOWN), 3u);   // then one every 50 ms
  PointAt({20, 20});                   // off the arrow: held, but quiet
  Wait(50);
  Wait(50);
  EXPECT_EQ(Count(SB_LINEDOWN), 3u);
  PointAt(Arrow);                      // back on it: repeats again
  Wait(50);
  EXPECT_EQ(Count(SB_LINEDOWN), 4u);
  EXPECT_EQ(Count(SB_ENDSCROLL), 0u);
  ScrollBarMouseUp(W, Arrow);
  EXPECT_EQ(W->Codes.back().first, SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), nullptr);
  Wait(500);
  EXPECT_EQ(Count(SB_LINEDOWN), 4u);
}

TEST_F(ScrollBarHeldTest, APageRepeatStopsWhenTheThumbReachesThePointer) {
  W->MovePages = true;
  const TPoint Track{W->Width() - 5, 60};
  PointAt(Track);
  ScrollBarMouseDown(W, Track);
  // The pointer stays at y 60 for 1000 ms. Each page-down moves the thumb 10 positions, so the
  // final position is ten times the number of pages sent.
  for (int i = 0; i < 20; ++i) Wait(50);
  ScrollBarMouseUp(W, Track);
  // The thumb (a tenth of the track) walks down in pages until it covers the pointer.
  const size_t Pages = Count(SB_PAGEDOWN);
  EXPECT_GE(Pages, 2u);
  EXPECT_LT(Pages, 10u);
  const int Pos = GetScrollBarState(W, SB_VERT).Info.nPos;
  EXPECT_EQ(Pos, int(Pages) * 10);
}

TEST_F(ScrollBarHeldTest, LosingTheMouseEndsTheRepeatAndTheThumbDrag) {
  const TPoint Arrow{W->Width() - 5, 3};
  PointAt(Arrow);
  ScrollBarMouseDown(W, Arrow);
  auto* Other = new TScrolled(nullptr);
  Other->HandleNeeded();
  // Moving the capture sends W WM_CANCELMODE, which ends the repeat with ENDSCROLL. Only the
  // press's own LINEUP is counted even after 500 ms.
  SetCapture(Other);   // W gets WM_CANCELMODE
  EXPECT_EQ(W->Codes.back().first, SB_ENDSCROLL);
  Wait(500);
  EXPECT_EQ(Count(SB_LINEUP), 1u);
  ReleaseCapture();
  delete Other;
  // A thumb drag ends where it got to.
  W->Codes.clear();
  const TPoint Thumb{W->Width() - 5, 20};
  ScrollBarMouseDown(W, Thumb);
  ASSERT_TRUE(GetScrollBarState(W, SB_VERT).Tracking);
  ScrollBarMouseMove(W, {Thumb.X, 40});
  Other = new TScrolled(nullptr);
  Other->HandleNeeded();
  // A cancelled thumb drag ends at the tracked position: THUMBPOSITION and then ENDSCROLL, and
  // tracking is off.
  SetCapture(Other);
  EXPECT_FALSE(GetScrollBarState(W, SB_VERT).Tracking);
  ASSERT_GE(W->Codes.size(), 3u);
  EXPECT_EQ(W->Codes[W->Codes.size() - 2].first, SB_THUMBPOSITION);
  EXPECT_EQ(W->Codes.back().first, SB_ENDSCROLL);
  ReleaseCapture();
  delete Other;
  // So does the application losing activation.
  W->Codes.clear();
  ScrollBarMouseDown(W, Arrow);
  // Deactivating the application also ends the repeat and releases the capture.
  Application->SetActive(false);
  EXPECT_EQ(W->Codes.back().first, SB_ENDSCROLL);
  EXPECT_EQ(GetCapture(), nullptr);
  Wait(500);
  EXPECT_EQ(Count(SB_LINEUP), 1u);
  Application->SetActive(true);
}

TEST_F(ScrollBarsTest, ScrollWindowExReportsTheUncoveredBand) {
  TRect Update;
  // Scrolling up by 15 in a 100-pixel client area uncovers rows 85 to 100 across the full width of
  // 200. SW_INVALIDATE also marks that band for painting. A zero scroll uncovers nothing and
  // returns NULLREGION.
  EXPECT_EQ(ScrollWindowEx(W, 0, -15, nullptr, nullptr, nullptr, &Update, SW_INVALIDATE), SIMPLEREGION);
  EXPECT_EQ(Update, Rect(0, 85, 200, 100));
  EXPECT_TRUE(W->HasInvalidRegion());
  EXPECT_EQ(ScrollWindowEx(W, 0, 0, nullptr, nullptr, nullptr, &Update, 0), NULLREGION);
}

}  // namespace

// A window whose size handler recreates it when its bar shows or hides (a grid changing its
// scroll style): the bar is set, and what the call gives back read, with the window's former
// bars already forgotten (the sanitizer build saw a read of the freed bar).
TEST(ScrollBarsRecreated, ABarShownOrHiddenByARecreatingSizeHandler) {
  class TRecreating : public TCustomControl {
  public:
    using TCustomControl::TCustomControl;
    bool Armed = false;
    int Recreated = 0;
    void Dispatch(TMessage& M) override {
      TCustomControl::Dispatch(M);
      // std::exchange disarms the control as it tests Armed. So only the first WM_SIZE after
      // arming recreates the window, and Recreated counts exactly one.
      if (M.Msg == WM_SIZE && std::exchange(Armed, false)) {
        ++Recreated;
        RecreateWnd();
      }
    }
  };
  InitControls();
  // When shown, a hidden bar gets range 0..99 with a page of 10: it appears, the client area
  // resizes, and position 40 stands. When hidden, the bar is first shown unarmed, then a range of
  // 0..5 covered by the page hides it, and the position clamps to 0.
  for (const bool Show : {true, false}) {
    SCOPED_TRACE(Show ? "shown" : "hidden");
    TRecreating W(nullptr);
    W.SetBounds(0, 0, 200, 100);
    W.HandleNeeded();
    // This call runs before Armed is set, so the WM_SIZE it causes recreates nothing.
    if (!Show) SetScrollInfo(&W, SB_VERT, {sizeof(SCROLLINFO), SIF_ALL, 0, 99, 10, 40, 0}, false);
    W.Armed = true;
    const SCROLLINFO Info{sizeof(SCROLLINFO), SIF_ALL, 0, Show ? 99 : 5, 10, 40, 0};
    EXPECT_EQ(SetScrollInfo(&W, SB_VERT, Info, true), Show ? 40 : 0);
    EXPECT_EQ(W.Recreated, 1);
  }
}
