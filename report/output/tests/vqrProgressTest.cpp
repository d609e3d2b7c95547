// vqrProgressTest.cpp - the progress box: steps, the message place, Cancel and the window it
// holds disabled, and the report getting it from the output module's start.
#include "report/output/vqrProgress.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Messages.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "report/core/vqrEngine.h"
#include "report/output/vqrOutputModule.h"

namespace {

class ProgressTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    vqrOutputModuleInitialize();
    Owner = new TForm(Application);
    Owner->SetBounds(100, 100, 500, 400);
    Owner->Show();
    Owner->SetFocus();
    ASSERT_EQ(Screen->ActiveForm(), Owner);
  }
  void TearDown() override {
    delete Owner;
    vqrOutputModuleFinalize();
  }
  TForm* Owner = nullptr;
};

TEST_F(ProgressTest, TicksStayInsideTheRangeAndTheMessageMovesWithTheBar) {
  TvqrProgress Box(nullptr);
  Box.Execute(3, u"Экспорт", false, true);
  EXPECT_TRUE(Box.Visible());
  EXPECT_FALSE(Box.CancelB->Visible());
  EXPECT_EQ(Box.LMessage->Caption(), u"Экспорт");
  EXPECT_EQ(Box.LMessage->Top(), 15);
  for (int I = 0; I < 5; ++I) Box.Tick();
  EXPECT_EQ(Box.Position(), 3);  // at the maximum a tick does nothing
  EXPECT_EQ(Box.Bar->Position(), 3);
  Box.SetPosition(-1);
  Box.Tick();
  EXPECT_EQ(Box.Position(), -1);  // nor below the minimum
  Box.SetShowProgress(false);
  EXPECT_FALSE(Box.Bar->Visible());
  EXPECT_EQ(Box.LMessage->Top(), 35);
}

TEST_F(ProgressTest, CancelEndsTheBoxAndGivesTheWindowItsInputBack) {
  auto* Box = new TvqrProgress(nullptr);
  EXPECT_FALSE(Owner->Enabled());
  Box->Execute(0, String(), true, false);
  EXPECT_TRUE(Box->CancelB->Visible());
  EXPECT_FALSE(Box->Bar->Visible());
  Box->CancelB->Click();
  EXPECT_TRUE(Box->Terminated());
  EXPECT_TRUE(Box->Canceled());
  EXPECT_FALSE(Box->Visible());
  EXPECT_TRUE(Owner->Enabled());
  delete Box;
  EXPECT_TRUE(Owner->Enabled());
}

// A window whose repaint fails for want of memory, as the window system's update region does
// once a report's script has used memory up: it takes the new state, then cannot be repainted.
class TStarvedForm : public TForm {
public:
  using TForm::TForm;
  void Dispatch(TMessage& Message) override {
    TForm::Dispatch(Message);
    if (Message.Msg == CM_ENABLEDCHANGED && Enabled()) throw std::bad_alloc();
  }
};

// The box freed then gives the window its input back and the program goes on: nothing leaves
// the box's destructor. In a child process, as the program ended before.
TEST_F(ProgressTest, TheBoxFreedWhenTheWindowCannotBeRepaintedGivesItBackAndTheProgramGoesOn) {
  auto FreeTheBox = [] {
    auto* Window = new TStarvedForm(Application);
    Window->SetBounds(100, 100, 500, 400);
    Window->Show();
    Window->SetFocus();
    auto* Box = new TvqrProgress(nullptr);
    Box->Execute(0, String(), true, false);
    if (Window->Enabled()) std::_Exit(2);
    delete Box;
    std::_Exit(Window->Enabled() && IsWindowEnabled(Window) ? 0 : 1);
  };
  EXPECT_EXIT(FreeTheBox(), ::testing::ExitedWithCode(0), "");
}

// The box has no caption bar: a press anywhere on its body (the panel, the bar) drags it with
// the mouse, to where the release is even when no move told that point; a click on Cancel
// still cancels.
TEST_F(ProgressTest, TheBoxIsDraggedByItsBody) {
  TvqrProgress Box(nullptr);
  Box.Execute(10, u"Экспорт", true, true);
  EXPECT_EQ(Box.Perform(WM_NCHITTEST, 0, MAKELPARAM(Box.Left() + 5, Box.Top() + 5)), HTCAPTION);
  for (TControl* Body : {static_cast<TControl*>(Box.Panel1), static_cast<TControl*>(Box.Bar)}) {
    const TPoint Origin{Box.Left(), Box.Top()};
    const TPoint From = Body->ClientToScreen({3, 3});
    SimulateMouseDown(mbLeft, From);
    SimulateMouseMove({From.X + 40, From.Y + 25});
    SimulateMouseUp(mbLeft, {From.X + 30, From.Y + 20});
    EXPECT_EQ(Box.Left(), Origin.X + 30) << StringToUtf8(Body->ClassName());
    EXPECT_EQ(Box.Top(), Origin.Y + 20) << StringToUtf8(Body->ClassName());
    SimulateMouseMove({From.X + 90, From.Y + 90});   // released: the box stays
    EXPECT_EQ(Box.Left(), Origin.X + 30);
  }
  SimulateClick(Box.CancelB, {10, 10});
  EXPECT_TRUE(Box.Terminated());
}

TEST_F(ProgressTest, AnOldStyleRunOfTheReportShowsTheBox) {
  TvqrReport Report(nullptr);
  Report.SetOldStyleProgress(true);
  Report.InternalOnProgressStart(ptPrinting);
  Report.InternalOnProgress(ptPrinting, 2);
  bool Found = false;
  for (int I = 0; I < Screen->FormCount(); ++I)
    if (auto* P = dynamic_cast<TvqrProgress*>(Screen->Forms(I))) {
      Found = true;
      EXPECT_EQ(P->Message(), u"Печатается страница 2");
      EXPECT_TRUE(P->CancelB->Visible());
    }
  EXPECT_TRUE(Found);
  Report.InternalOnProgressStop(ptPrinting);
}

// A run's box says what runs from the start, then counts the pages; it shows no bar.
TEST_F(ProgressTest, ARunsBoxSaysWhatRunsAndShowsNoBar) {
  TvqrReport Report(nullptr);
  Report.SetOldStyleProgress(true);
  Report.InternalOnProgressStart(ptRunning);
  TvqrProgress* Box = nullptr;
  for (int I = 0; I < Screen->FormCount(); ++I)
    if (auto* P = dynamic_cast<TvqrProgress*>(Screen->Forms(I))) Box = P;
  ASSERT_NE(Box, nullptr);
  EXPECT_EQ(Box->Message(), u"Формирование отчёта…");
  EXPECT_EQ(Box->LMessage->Caption(), u"Формирование отчёта…");
  EXPECT_FALSE(Box->Bar->Visible());
  Report.InternalOnProgress(ptRunning, 3);
  EXPECT_EQ(Box->Message(), Report.Engine()->FinalPass ? u"Готовится страница 3" : u"Первый проход: страница 3");
  Report.InternalOnProgressStop(ptRunning);
}

}  // namespace
