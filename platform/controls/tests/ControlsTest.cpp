// ControlsTest.cpp - the window model driven by messages and input routines, headless: key
// routing and dialog keys, focus changes and their messages, double clicks, timers, wheel.
#include "platform/controls/Controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/Timer.h"
#include "platform/controls/WinApi.h"

namespace {

// A windowed control that logs the messages and events it sees.
class TProbe : public TCustomControl {
public:
  // Each probe is an 80 by 20 tab stop, so every probe put on the form joins its tab order; all
  // probes write to one shared log, each line prefixed by Name.
  TProbe(TComponent* Owner, std::vector<std::string>* Log, const char* Name)
      : TCustomControl(Owner), FLog(Log), FName(Name) {
    SetTabStop(true);
    SetBounds(0, 0, 80, 20);
  }
  // Returned whole as the WM_GETDLGCODE answer: 0 leaves Tab, arrows and Return to the dialog-key
  // handling, while a DLGC_WANT flag keeps that key for the probe.
  unsigned DlgCode = 0;
  bool WantEscape = false;
  bool ClearKeyInKeyDown = false;
  bool RaiseInKeyDown = false;
  bool RaiseInKeyPress = false;
  TShiftState LastShift;
  // WM_GETDLGCODE, CM_WANTSPECIALKEY, WM_TIMER and a claimed default-button Return return before
  // the base class runs; every other message is logged first and then handed on, so the log shows
  // arrival order.
  void Dispatch(TMessage& M) override {
    switch (M.Msg) {
      case WM_GETDLGCODE: M.Result = DlgCode; return;
      // Only Escape is claimed, and only while WantEscape is set; 0 for every other key lets the
      // base handling decide.
      case CM_WANTSPECIALKEY: M.Result = (WantEscape && M.WParam == VK_ESCAPE) ? 1 : 0; return;
      case WM_SETFOCUS: Log("WM_SETFOCUS"); break;
      case WM_KILLFOCUS: Log("WM_KILLFOCUS"); break;
      case CM_ENTER: Log("CM_ENTER"); break;
      case CM_EXIT: Log("CM_EXIT"); break;
      case WM_CHAR: Log("WM_CHAR " + std::to_string(M.WParam)); break;
      // The timer id arrives in WParam; returning here keeps the base class from handling the
      // tick.
      case WM_TIMER: Log("WM_TIMER " + std::to_string(M.WParam)); return;
      case WM_LBUTTONDOWN: Log("WM_LBUTTONDOWN"); break;
      case WM_LBUTTONDBLCLK: Log("WM_LBUTTONDBLCLK"); break;
      // Result 1 claims Return for the default button, so the key goes no further: no KeyDown and
      // no character reach the focused probe.
      case CM_DIALOGKEY:
        if (M.WParam == VK_RETURN && IsDefault) {
          Log("default button");
          M.Result = 1;
          return;
        }
        break;
      default: break;
    }
    TCustomControl::Dispatch(M);
  }
  bool IsDefault = false;

protected:
  // Logs before raising or clearing the key, so a refused or cleared key still appears in the log;
  // LastShift is recorded for the shift-state checks.
  void KeyDown(Word& Key, TShiftState Shift) override {
    Log("KeyDown " + std::to_string(Key));
    LastShift = Shift;
    if (RaiseInKeyDown) throw Exception(u"refused in KeyDown");
    if (ClearKeyInKeyDown) Key = 0;
    TCustomControl::KeyDown(Key, Shift);
  }
  void KeyPress(Char& Key) override {
    Log("KeyPress " + std::to_string(Key));
    if (RaiseInKeyPress) throw Exception(u"refused in KeyPress");
  }
  void Click() override { Log("Click"); }
  void DblClick() override { Log("DblClick"); }

private:
  // Tests compare these lines whole or by their "Name: " prefix, so the format must stay as it is.
  void Log(const std::string& S) { FLog->push_back(FName + ": " + S); }
  std::vector<std::string>* FLog;
  std::string FName;
};

class ControlsTest : public ::testing::Test {
protected:
  // The test clock is switched on before any timer is set, and the keyboard state is reset so a
  // key left down by an earlier test cannot leak into this one.
  void SetUp() override {
    InitControls();
    UseTestClock(true);
    ResetKeyboardState();
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 300, 200);
    A = new TProbe(Form, &Log, "A");
    A->SetParent(Form);
    B = new TProbe(Form, &Log, "B");
    B->SetParent(Form);
    B->SetTop(40);
    C = new TProbe(Form, &Log, "C");
    C->SetParent(Form);
    C->SetTop(80);
    // Shown after all three probes exist, so the first tab stop, A, takes the focus; the log is
    // then cleared of the focus messages that Show sends.
    Form->Show();
    Log.clear();
  }
  void TearDown() override {
    delete Form;
    UseTestClock(false);
  }
  std::vector<std::string> Log;
  TForm* Form = nullptr;
  TProbe *A = nullptr, *B = nullptr, *C = nullptr;
};

TEST_F(ControlsTest, ShowingAFormFocusesItsFirstTabStop) {
  EXPECT_EQ(GetFocus(), A);
  EXPECT_EQ(Form->ActiveControl(), A);
  EXPECT_TRUE(A->Focused());
}

TEST_F(ControlsTest, FocusChangeSendsKillSetExitEnterInOrder) {
  B->SetFocus();
  // The old control loses the focus before the new one gets it, and both window-level messages
  // come before the CM_EXIT/CM_ENTER pair.
  const std::vector<std::string> Expected{"A: WM_KILLFOCUS", "B: WM_SETFOCUS", "A: CM_EXIT", "B: CM_ENTER"};
  EXPECT_EQ(Log, Expected);
  EXPECT_EQ(Form->ActiveControl(), B);
}

TEST_F(ControlsTest, ExitHandlerThatKeepsTheFocusRefusesTheChange) {
  // An editor whose exit fails takes the focus back (the data-aware editors do this).
  A->SetOnExit([this](TObject*) { A->SetFocus(); });
  B->SetFocus();
  EXPECT_EQ(GetFocus(), A);
  EXPECT_EQ(Form->ActiveControl(), A);
}

TEST_F(ControlsTest, DisabledOrHiddenControlCannotBeFocused) {
  B->SetEnabled(false);
  // A disabled control raises when asked for the focus; a hidden one only reports through CanFocus
  // that it cannot take it.
  EXPECT_THROW(B->SetFocus(), EInvalidOperation);
  C->SetVisible(false);
  EXPECT_FALSE(C->CanFocus());
}


TEST_F(ControlsTest, DialogKeyNegotiation) {
  struct Case {
    const char* Name;
    Word Key;
    TShiftState Shift;
    unsigned DlgCode;
    bool WantEscape;
    const char* FocusAfter;
    bool KeyDownSeen;
    bool CharSeen;
  };
  const Case Cases[] = {
      {"Tab moves on", VK_TAB, {}, 0, false, "B", false, false},
      {"Shift+Tab moves back (wraps)", VK_TAB, {ssShift}, 0, false, "C", false, false},
      {"Tab wanted by the control", VK_TAB, {}, DLGC_WANTTAB, false, "A", true, true},
      {"Down arrow moves on", VK_DOWN, {}, 0, false, "B", false, false},
      {"arrows wanted", VK_DOWN, {}, DLGC_WANTARROWS, false, "A", true, false},
      {"Return with no default button reaches the control", VK_RETURN, {}, 0, false, "A", true, true},
      {"Esc claimed by CM_WANTSPECIALKEY", VK_ESCAPE, {}, 0, true, "A", true, true},
      {"all keys wanted", VK_RETURN, {}, DLGC_WANTALLKEYS, false, "A", true, true},
      {"a letter is never a dialog key", 'X', {}, 0, false, "A", true, true},
  };
  // Each case starts again from A with its own DlgCode and WantEscape, so one case's focus move
  // cannot shift the next. Shift+Tab from A, the first stop, wraps to C, the last.
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    A->SetFocus();
    A->DlgCode = K.DlgCode;
    A->WantEscape = K.WantEscape;
    Log.clear();
    SimulateKeyPress(K.Key, K.Shift);
    // Any name other than "A" or "B" maps to C.
    TProbe* Expected = std::string(K.FocusAfter) == "A" ? A : std::string(K.FocusAfter) == "B" ? B : C;
    EXPECT_EQ(GetFocus(), Expected);
    bool KeyDown = false, Char = false;
    for (auto& L : Log) {
      // rfind with position 0 matches only a prefix, so the probe's own key number after the event
      // name does not matter.
      if (L.rfind("A: KeyDown", 0) == 0) KeyDown = true;
      if (L.rfind("A: KeyPress", 0) == 0) Char = true;
    }
    EXPECT_EQ(KeyDown, K.KeyDownSeen);
    EXPECT_EQ(Char, K.CharSeen);
  }
}

TEST_F(ControlsTest, ReturnReachesTheDefaultButtonAndProducesNoCharacter) {
  C->IsDefault = true;
  // With C as the default button, Return reaches it even though A has the focus, and A logs
  // nothing.
  SimulateKeyPress(VK_RETURN);
  const std::vector<std::string> Expected{"C: default button"};
  EXPECT_EQ(Log, Expected);
}

TEST_F(ControlsTest, ClearingTheKeyInKeyDownDoesNotSuppressTheCharacter) {
  A->ClearKeyInKeyDown = true;
  SimulateKeyPress('Q');
  // KeyDown reports the virtual key 81 for Q; the character 113 is the lowercase letter because no
  // Shift is held. It still arrives after Key was cleared.
  const std::vector<std::string> Expected{"A: KeyDown 81", "A: WM_CHAR 113", "A: KeyPress 113"};
  EXPECT_EQ(Log, Expected);
}

// A handler raising on Ctrl+V does not leave Ctrl or V held: the next key comes without them.
TEST_F(ControlsTest, AKeyWhoseHandlerRaisesLeavesNoKeyHeld) {
  for (bool InKeyDown : {true, false}) {
    SCOPED_TRACE(InKeyDown ? "raised in KeyDown" : "raised in KeyPress");
    A->RaiseInKeyDown = InKeyDown;
    A->RaiseInKeyPress = !InKeyDown;
    // Both the raise in KeyDown and the one in KeyPress must leave the key state released.
    // GetKeyState is negative while a key is down.
    EXPECT_THROW(SimulateKeyPress('V', {ssCtrl}, u'\x16'), Exception);
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
    EXPECT_GE(GetKeyState('V'), 0);
    A->RaiseInKeyDown = A->RaiseInKeyPress = false;
    // Set to Alt first, so an empty state afterwards proves the F2 press wrote it.
    A->LastShift = {ssAlt};
    SimulateKeyPress(VK_F2);
    EXPECT_TRUE(A->LastShift.Empty());
  }
}

TEST_F(ControlsTest, KeyPreviewLetsTheFormSeeKeysFirst) {
  Form->SetKeyPreview(true);
  Word Seen = 0;
  Form->SetOnKeyDown([&](TObject*, Word& Key, TShiftState) {
    Seen = Key;
    Key = 0;   // swallowed: the control gets no KeyDown
  });
  // A character of 0 sends F2 as a key with no character; clearing Key in the form's preview
  // handler keeps KeyDown from the control.
  SimulateKeyPress(VK_F2, {}, 0);
  EXPECT_EQ(Seen, VK_F2);
  for (auto& L : Log) EXPECT_EQ(L.find("KeyDown"), std::string::npos) << L;
}

TEST_F(ControlsTest, DoubleClickWithinTimeAndDistanceOnly) {
  struct Case {
    const char* Name;
    unsigned Delay;
    int Move;
    bool WithDoubleClicks;
    const char* Second;
  };
  const Case Cases[] = {
      {"quick and close", 100, 1, true, "A: WM_LBUTTONDBLCLK"},
      {"too late", GetDoubleClickTime() + 1, 0, true, "A: WM_LBUTTONDOWN"},
      {"too far", 100, 3, true, "A: WM_LBUTTONDOWN"},
      {"no csDoubleClicks: a second press", 100, 0, false, "A: WM_LBUTTONDOWN"},
  };
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.Name);
    TControlStyle Style = A->ControlStyle();
    // csDoubleClicks is added or removed per case, so each case states whether the control accepts
    // double clicks.
    if (K.WithDoubleClicks) Style << csDoubleClicks;
    else Style >> csDoubleClicks;
    A->SetControlStyle(Style);
    // 5000 ms puts the first click past the double-click time of any earlier press. Only the
    // second press is logged, so it alone decides the case.
    AdvanceTestClock(5000);   // forget earlier presses
    SimulateClick(A, {10, 10});
    AdvanceTestClock(K.Delay);
    Log.clear();
    const TPoint P = A->ClientToScreen({10 + K.Move, 10});
    SimulateMouseDown(mbLeft, P);
    SimulateMouseUp(mbLeft, P);
    ASSERT_FALSE(Log.empty());
    EXPECT_EQ(Log.front(), K.Second);
  }
}

TEST_F(ControlsTest, ClickOnlyWhenReleasedInside) {
  SimulateMouseDown(mbLeft, A->ClientToScreen({5, 5}));
  EXPECT_EQ(GetCapture(), A);   // csCaptureMouse
  // x = 500 lies far outside A's 80-pixel width: A still gets the release through the capture, but
  // no Click follows.
  SimulateMouseUp(mbLeft, A->ClientToScreen({500, 5}));
  EXPECT_EQ(GetCapture(), nullptr);
  for (auto& L : Log) EXPECT_NE(L, "A: Click");
  AdvanceTestClock(5000);
  SimulateClick(A, {5, 5});
  EXPECT_NE(std::find(Log.begin(), Log.end(), "A: Click"), Log.end());
}

TEST_F(ControlsTest, CancelModeEndsAPressWithoutAClick) {
  SimulateMouseDown(mbLeft, A->ClientToScreen({5, 5}));
  // WM_CANCELMODE releases the capture, so the later release no longer completes the press as a
  // click.
  A->Perform(WM_CANCELMODE, 0, 0);
  EXPECT_EQ(GetCapture(), nullptr);
  SimulateMouseUp(mbLeft, A->ClientToScreen({5, 5}));
  for (auto& L : Log) EXPECT_NE(L, "A: Click");
}

TEST_F(ControlsTest, TimersByIdWithTheTenMillisecondFloor) {
  SetTimer(A, 1, 60);
  // With both timers set at tick 0, timer 2 first comes due at 10 ms and timer 1 at 60 ms,
  // matching the 9, 10 and 60 ms checks below.
  SetTimer(A, 2, 1);   // raised to 10 ms
  AdvanceTestClock(9);
  Application->ProcessMessages();
  EXPECT_TRUE(Log.empty());
  AdvanceTestClock(1);
  Application->ProcessMessages();
  EXPECT_EQ(Log, std::vector<std::string>{"A: WM_TIMER 2"});
  KillTimer(A, 2);
  Log.clear();
  AdvanceTestClock(50);
  Application->ProcessMessages();
  EXPECT_EQ(Log, std::vector<std::string>{"A: WM_TIMER 1"});
  // Due twice over while the loop was busy: one WM_TIMER, not a burst.
  Log.clear();
  // 200 ms covers more than three 60 ms periods, yet one pass of the loop delivers one tick.
  AdvanceTestClock(200);
  Application->ProcessMessages();
  EXPECT_EQ(Log.size(), 1u);
  KillTimer(A, 1);
}

// The tick count wraps at 2^32 ms (49.7 days after the machine started): timers started
// before it and after it go on ticking at their period.
TEST_F(ControlsTest, TimersTickAcrossTheWrapOfTheTickCount) {
  // Unsigned arithmetic: from tick t, advancing by 2^32 - t - 30 leaves the count 30 ms short of
  // the wrap; e.g. t = 1000 advances 2^32 - 1030. The first tick then comes due 20 ms after the
  // wrap.
  AdvanceTestClock(0u - GetTickCount() - 30);  // 30 ms before the wrap
  SetTimer(A, 1, 50);
  for (int Period = 0; Period < 3; ++Period) {
    SCOPED_TRACE("period " + std::to_string(Period));
    AdvanceTestClock(49);
    Application->ProcessMessages();
    EXPECT_TRUE(Log.empty());
    AdvanceTestClock(1);
    Application->ProcessMessages();
    EXPECT_EQ(Log, std::vector<std::string>{"A: WM_TIMER 1"});
    Log.clear();
  }
  // Set after the wrap, timer 2 must also fire after exactly its period.
  SetTimer(A, 2, 20);
  AdvanceTestClock(20);
  Application->ProcessMessages();
  EXPECT_EQ(Log, std::vector<std::string>{"A: WM_TIMER 2"});
  KillTimer(A, 1);
  KillTimer(A, 2);
}

TEST_F(ControlsTest, PostedMessagesWaitForTheLoopAndDieWithTheirWindow) {
  PostMessage(A, WM_TIMER, 7, 0);
  EXPECT_TRUE(Log.empty());
  TMsg M;
  // PM_NOREMOVE leaves the message queued, so the loop still delivers it afterwards.
  EXPECT_TRUE(PeekMessage(M, A, WM_TIMER, WM_TIMER, PM_NOREMOVE));
  EXPECT_EQ(M.wParam, 7u);
  Application->ProcessMessages();
  EXPECT_EQ(Log, std::vector<std::string>{"A: WM_TIMER 7"});
  PostMessage(C, WM_TIMER, 8, 0);
  // Deleting C drops its queued message; a window of nullptr makes PeekMessage look at all
  // windows. C is reset so the fixture keeps no pointer to a deleted probe.
  delete C;
  C = nullptr;
  EXPECT_FALSE(PeekMessage(M, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE));
}

TEST_F(ControlsTest, TimerComponentRunsOnTheLoop) {
  TTimer Timer(nullptr);
  int Ticks = 0;
  Timer.SetInterval(100);
  Timer.SetOnTimer([&](TObject*) { ++Ticks; });
  // 250 ms covers two intervals of 100 ms, but one pass of the loop gives one tick; once disabled,
  // the timer gives none.
  AdvanceTestClock(250);
  Application->ProcessMessages();
  EXPECT_EQ(Ticks, 1);
  Timer.SetEnabled(false);
  AdvanceTestClock(250);
  Application->ProcessMessages();
  EXPECT_EQ(Ticks, 1);
}

TEST_F(ControlsTest, WheelNotchesAccumulateAndUnhandledGoesToTheParent) {
  int Downs = 0, FormWheels = 0;
  A->SetOnMouseWheelDown([&](TObject*, TShiftState, TPoint, bool& Handled) {
    ++Downs;
    Handled = true;
  });
  // -60 is half of the 120-unit notch: two halves add up to one wheel-down event.
  SimulateMouseWheel(-60, A->ClientToScreen({1, 1}));
  EXPECT_EQ(Downs, 0);
  SimulateMouseWheel(-60, A->ClientToScreen({1, 1}));
  EXPECT_EQ(Downs, 1);
  Form->SetOnMouseWheel([&](TObject*, TShiftState, int, TPoint, bool& Handled) {
    ++FormWheels;
    Handled = true;
  });
  // A handles only wheel-down, so an upward notch is passed on to its parent form.
  SimulateMouseWheel(120, A->ClientToScreen({1, 1}));   // up: A does not handle it
  EXPECT_EQ(FormWheels, 1);
}

TEST_F(ControlsTest, ParentFontAndColourFollowUntilSetLocally) {
  Form->Font()->SetName(u"Arial");
  EXPECT_EQ(A->Font()->Name(), u"Arial");
  // Changing A's own font clears ParentFont, so the form's later font change no longer reaches A;
  // B, left alone, still takes the form's colour.
  A->Font()->SetSize(14);
  EXPECT_FALSE(A->ParentFont());
  Form->Font()->SetName(u"Courier New");
  EXPECT_EQ(A->Font()->Name(), u"Arial");
  Form->SetColor(clWindow);
  EXPECT_EQ(B->Color(), clWindow);
}

TEST_F(ControlsTest, AlignmentAndAnchors) {
  auto* Top = new TProbe(Form, &Log, "T");
  Top->SetParent(Form);
  Top->SetHeight(30);
  Top->SetAlign(alTop);
  auto* Client = new TProbe(Form, &Log, "Cl");
  Client->SetParent(Form);
  Client->SetAlign(alClient);
  // The top-aligned probe takes the full width and its 30-pixel height; the client-aligned one
  // fills the rest, down to 200.
  EXPECT_EQ(Top->BoundsRect(), Rect(0, 0, 300, 30));
  EXPECT_EQ(Client->BoundsRect(), Rect(0, 30, 300, 200));
  auto* Corner = new TProbe(Form, &Log, "Co");
  Corner->SetParent(Form);
  Corner->SetBounds(250, 150, 40, 20);
  Corner->SetAnchors({akRight, akBottom});
  // The form grows by 100 each way; the right- and bottom-anchored probe keeps its 40 by 20 size
  // and its distance from both edges, moving from (250,150) to (350,250).
  Form->SetBounds(100, 100, 400, 300);
  EXPECT_EQ(Client->BoundsRect(), Rect(0, 30, 400, 300));
  EXPECT_EQ(Corner->BoundsRect(), Rect(350, 250, 390, 270));
}

TEST_F(ControlsTest, ShortCutEncoding) {
  // Alt adds 0x8000 to the key code (VK_DOWN is 0x28); 0x4046 decodes as Ctrl with 'F'.
  EXPECT_EQ(ShortCut(VK_DOWN, {ssAlt}), 0x8028);
  EXPECT_EQ(ShortCut(VK_DELETE, {ssAlt}), 0x802E);
  Word Key;
  TShiftState Shift;
  ShortCutToKey(0x4046, Key, Shift);
  EXPECT_EQ(Key, 'F');
  EXPECT_TRUE(Shift == TShiftState{ssCtrl});
}

}  // namespace

TEST_F(ControlsTest, CanResizeAsksOnCanResizeWhichMayChangeOrRefuseTheSize) {
  A->SetBounds(0, 0, 50, 20);
  A->SetOnCanResize([](TObject*, int& NewWidth, int& NewHeight, bool& Resize) {
    if (NewWidth > 100) Resize = false;
    NewHeight = std::max(NewHeight, 10);
  });
  // 80 by 4 is allowed but the handler raises the height to 10; 200 exceeds 100, so that resize is
  // refused and the width stays 80.
  A->SetBounds(0, 0, 80, 4);
  EXPECT_EQ(A->Width(), 80);
  EXPECT_EQ(A->Height(), 10);
  A->SetBounds(0, 0, 200, 30);
  EXPECT_EQ(A->Width(), 80);
}

TEST_F(ControlsTest, ApplicationMinimizesAndRestoresTheMainForm) {
  // The previous main form is put back at the end, so later tests find the application as they
  // left it.
  TCustomForm* Saved = Application->MainForm();
  Application->SetMainForm(Form);
  Application->Minimize();
  EXPECT_EQ(Form->WindowState(), wsMinimized);
  Application->Restore();
  EXPECT_EQ(Form->WindowState(), wsNormal);
  Application->SetMainForm(Saved);
}
