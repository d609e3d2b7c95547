// PopupMonthCalendarZkTest.cpp - the drop-down calendar closing through its owner: keys, a click
// on a day, the title buttons, the outside press, the wheel and the border.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridlib/toolkit/CloseUpOwnerZk.h"
#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/PopupMonthCalendarZk.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"

namespace {

using TLog = std::vector<std::string>;

// An editor that owns the calendar and hides it when asked to close.
class TDateOwner : public TCustomControl, public ICloseUpOwnerZk {
public:
  TDateOwner(TComponent* Owner, TLog* Log) : TCustomControl(Owner), FLog(Log) {}
  // Logs the outcome, then hides the calendar through its TDropDownWindow::CloseUp, named
  // explicitly. Every close in these tests goes through here, so the log shows how each one ended.
  void CloseUp(bool Accept) override {
    FLog->push_back(Accept ? "accept" : "cancel");
    if (Calendar) Calendar->TDropDownWindow::CloseUp(Accept);
  }
  // Logs left presses and releases that reach the owner, so a test can tell whether a click meant
  // for closing the calendar was swallowed.
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_LBUTTONDOWN) FLog->push_back("owner down");
    if (M.Msg == WM_LBUTTONUP) FLog->push_back("owner up");
    TCustomControl::Dispatch(M);
  }
  TPopupMonthCalendarZk* Calendar = nullptr;

private:
  TLog* FLog;
};

class PopupMonthCalendarTest : public ::testing::Test {
protected:
  // The calendar is dated 15 March 2024 and dropped at the owner's bottom left corner in screen
  // coordinates. The test clock is on, so Click can move time forward.
  void SetUp() override {
    InitControls();
    UseTestClock(true);
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 400, 300);
    Owner = new TDateOwner(Form, &Log);
    Owner->SetParent(Form);
    Owner->SetBounds(10, 10, 100, 20);
    Form->Show();
    Calendar = new TPopupMonthCalendarZk(Owner);
    Owner->Calendar = Calendar;
    Calendar->SetDate(EncodeDate(2024, 3, 15));
    Calendar->DropDownAt(Owner->ClientToScreen({0, Owner->Height()}));
  }
  // The form is deleted before the test clock is turned off again.
  void TearDown() override {
    delete Form;
    UseTestClock(false);
  }
  // Sends the key straight to the calendar with Perform, bypassing the queue and the focus.
  void Key(Word K) { Calendar->Perform(WM_KEYDOWN, K, 0); }
  // Screen point of a client point of the calendar.
  TPoint At(TPoint Client) { return Calendar->ClientToScreen(Client); }
  TPoint CenterOf(const TRect& R) { return At({(R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2}); }
  // After each press and release the test clock moves on by 1000 ms, so the next click comes a
  // second later.
  void Click(TPoint Screen) {
    SimulateMouseDown(mbLeft, Screen);
    SimulateMouseUp(mbLeft, Screen);
    AdvanceTestClock(1000);
  }

  TLog Log;
  TForm* Form = nullptr;
  TDateOwner* Owner = nullptr;
  TPopupMonthCalendarZk* Calendar = nullptr;
};

// Cell (5, 6) is the last of a six-row, seven-column grid. Its bottom lies exactly at the client
// height less the border, so the window is sized to fit the whole month. Dropping down does not
// take the focus.
TEST_F(PopupMonthCalendarTest, OpensSizedToTheMonthWithoutTheFocus) {
  EXPECT_TRUE(Calendar->DroppedDown());
  EXPECT_FALSE(Calendar->Focused());
  const TRect Last = Calendar->Model().CellRect(5, 6);
  EXPECT_GT(Calendar->Width(), 7 * 10);
  EXPECT_EQ(Last.Bottom, Calendar->ClientHeight() - Calendar->BorderWidth());
}

// From 15 March, Right gives the 16th and Down a week later, the 23rd. Moving writes nothing to
// the log.
TEST_F(PopupMonthCalendarTest, KeysMoveAndEnterOrEscapeClose) {
  Key(VK_RIGHT);
  Key(VK_DOWN);
  EXPECT_EQ(Calendar->Date(), EncodeDate(2024, 3, 23));
  EXPECT_TRUE(Log.empty());
  Key(VK_ESCAPE);
  EXPECT_EQ(Log, TLog{"cancel"});
  EXPECT_FALSE(Calendar->DroppedDown());
  Log.clear();
  // Reopened at the calendar's own top left corner before Return is tried.
  Calendar->DropDownAt(At({0, 0}));
  Key(VK_RETURN);
  EXPECT_EQ(Log, TLog{"accept"});
  // The special-key query for Enter closes too and answers that the key was taken.
  Log.clear();
  // CM_WANTSPECIALKEY with Escape answers 1 and cancels; with Left it answers 0. The arrows are
  // still claimed through WM_GETDLGCODE.
  EXPECT_EQ(Calendar->Perform(CM_WANTSPECIALKEY, VK_ESCAPE, 0), 1);
  EXPECT_EQ(Log, TLog{"cancel"});
  EXPECT_EQ(Calendar->Perform(CM_WANTSPECIALKEY, VK_LEFT, 0), 0);
  EXPECT_TRUE(Calendar->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS);
}

// The next-month button moves 15 March to 15 April and keeps the day. A click on the weekday row
// neither logs nor closes. A click on cell (0, 0) takes that date and accepts.
TEST_F(PopupMonthCalendarTest, ClickOnADayTakesItTitleButtonsDoNot) {
  const TMonthCalendarModelZk& M = Calendar->Model();
  Click(CenterOf(M.NextButtonRect()));
  EXPECT_EQ(Calendar->Date(), EncodeDate(2024, 4, 15));
  Click(CenterOf(M.WeekdayRect()));
  EXPECT_TRUE(Log.empty());
  EXPECT_TRUE(Calendar->DroppedDown());
  Click(CenterOf(M.CellRect(0, 0)));   // 1 April 2024 is a Monday
  EXPECT_EQ(Calendar->Date(), EncodeDate(2024, 4, 1));
  EXPECT_EQ(Log, TLog{"accept"});
  EXPECT_FALSE(Calendar->DroppedDown());
}

// The first click outside the calendar only cancels, and neither its press nor its release is
// logged by the owner. Once the calendar is closed, the same click reaches the owner.
TEST_F(PopupMonthCalendarTest, OutsidePressCancelsAndIsSwallowed) {
  Click(Owner->ClientToScreen({5, 5}));
  EXPECT_EQ(Log, TLog{"cancel"}) << "the press or its release reached the owner";
  EXPECT_FALSE(Calendar->DroppedDown());
  Click(Owner->ClientToScreen({5, 5}));   // closed: the next click reaches the owner
  EXPECT_EQ(Log, (TLog{"cancel", "owner down", "owner up"}));
}

// The wheel goes to the focused owner, which passes it on like the keys.
TEST_F(PopupMonthCalendarTest, WheelStepsADay) {
  // P is a screen point passed in lParam. A negative delta steps one day forward, from the 15th to
  // the 16th, and two positive deltas step back to the 14th.
  const TPoint P = CenterOf(Calendar->Model().CellRect(2, 2));
  auto Wheel = [&](int Delta) {
    Calendar->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, Delta), MAKELPARAM(P.X, P.Y));
  };
  Wheel(-WHEEL_DELTA);
  EXPECT_EQ(Calendar->Date(), EncodeDate(2024, 3, 16));
  Wheel(WHEEL_DELTA);
  Wheel(WHEEL_DELTA);
  EXPECT_EQ(Calendar->Date(), EncodeDate(2024, 3, 14));
}

// With Ctl3D the calendar draws its own 2-pixel border. Without it that width is 0, and the
// window's own frame makes the window 2 pixels wider than its client area.
TEST_F(PopupMonthCalendarTest, WithoutCtl3DTheBorderIsTheWindowsOwn) {
  EXPECT_EQ(Calendar->BorderWidth(), 2);
  Calendar->SetCtl3D(false);
  EXPECT_EQ(Calendar->BorderWidth(), 0);
  EXPECT_EQ(Calendar->Width() - Calendar->ClientWidth(), 2);
}

// A deferred close-up message closes through the owner as a cancel.
TEST_F(PopupMonthCalendarTest, DeferredCloseUpCancels) {
  Calendar->Perform(WM_DEFERREDCLOSEUP, 0, 0);
  EXPECT_EQ(Log, TLog{"cancel"});
}

}  // namespace
