// ClicksUnderXTest.cpp - clicks sent through the X server (XTest) one right after another,
// under a window manager that holds the pointer's presses until it has looked at them: each
// has reached its control when xinput::Click returns, so that the next one never meets it in
// the server. Runs under Xvfb (ctest label "xserver").
#include <gtest/gtest.h>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

TPoint Centre(TControl* C) { return C->ClientToScreen({C->Width() / 2, C->Height() / 2}); }

class ClicksUnderX : public xinput::UnderWindowManager {
protected:
  void SetUpWindows() override {
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 400, 240);
    auto* Bar = new TToolBar(Form);
    Bar->SetParent(Form);
    Tool = new TToolButton(Form);
    Tool->SetParent(Bar);
    Tool->SetCaption(u"Tool");
    Tool->SetOnClick([this](TObject*) { ++ToolClicks; });
    Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(20, 60, 360, 150);
    Panel->SetOnMouseDown([this](TObject*, TMouseButton, TShiftState, int, int) { ++PanelPresses; });
    Panel->SetOnMouseUp([this](TObject*, TMouseButton, TShiftState, int, int) { ++PanelClicks; });
    Form->Show();
    ASSERT_TRUE(xinput::WaitForWindowFocus(Form));
  }
  void TearDown() override { delete Form; }

  TForm* Form = nullptr;
  TToolButton* Tool = nullptr;
  TPanel* Panel = nullptr;
  int ToolClicks = 0, PanelClicks = 0, PanelPresses = 0;
};

// A click on a window, then at once one on a tool button elsewhere, many times over: the
// program has each click as Click returns (a round of the loop hands it to the control).
// Taken for arrived too early, a click's release met the next press in the server and both
// were lost, about one pair in eighty.
TEST_F(ClicksUnderX, EachClickOfAQuickRowHasReachedItsControlWhenClickReturns) {
  constexpr int Pairs = 60;
  for (int I = 1; I <= Pairs; ++I) {
    xinput::Click(Centre(Panel));
    Application->ProcessMessages();
    ASSERT_EQ(PanelClicks, I) << "the click on the panel of pair " << I << " is not there yet";
    xinput::Click(Centre(Tool));
    Application->ProcessMessages();
    ASSERT_EQ(ToolClicks, I) << "the click on the tool button of pair " << I << " is not there yet";
  }
  // A button held down (the start of a drag) likewise, right after a click elsewhere.
  xinput::MoveTo(Centre(Panel));
  xinput::ButtonDown();
  Application->ProcessMessages();
  EXPECT_EQ(PanelPresses, Pairs + 1) << "the held button's press is not there yet";
  xinput::ButtonUp();
  EXPECT_TRUE(xinput::WaitFor([&] { return PanelClicks == Pairs + 1; }));
}

}  // namespace
