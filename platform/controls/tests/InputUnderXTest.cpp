// InputUnderXTest.cpp - keys and clicks sent to the program through the X server (XTest), as a
// user's come: the characters each key combination types, and modal windows under a window
// manager. CTest runs it under xvfb-run with QT_QPA_PLATFORM=xcb, the modal test in a process of
// its own (the window manager must be there before the program's first window); elsewhere it
// skips.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QSharedPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/PaintBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

// The weak references (QPointer and the like) others hold to a window's platform widget.
int WeakReferencesTo(TWinControl* Control) {
  auto* Widget = static_cast<QWidget*>(Control->Surface());
  auto* Block = QtSharedPointer::ExternalRefCountData::getAndRef(Widget);
  const int Count = Block->weakref.loadRelaxed() - 1;
  if (!Block->weakref.deref()) delete Block;
  return Count;
}

class InputUnderX : public ::testing::Test {
protected:
  void SetUp() override {
    if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
    InitControls();
    Application->Initialize();
  }

  static TForm* NewForm(int Left, int Top, int Width, int Height) {
    auto* Form = new TForm(Application);
    Form->SetBounds(Left, Top, Width, Height);
    return Form;
  }
  // An edit on Parent's left, at Top.
  static TEdit* AddEdit(TWinControl* Parent, int Top = 8) {
    auto* Edit = new TEdit(Parent);
    Edit->SetParent(Parent);
    Edit->SetBounds(8, Top, 200, 21);
    return Edit;
  }
  // Shows Form and gives its window the keyboard.
  static void ShowFocused(TForm* Form) {
    Form->Show();
    xinput::FocusWindowOf(Form);
  }
  // A window manager (openbox) for the rest of the test; false when it did not start.
  bool StartWindowManager() {
    FManager = std::make_unique<xinput::TWindowManager>();
    return FManager->Running();
  }
  xinput::TWindowManager& Manager() { return *FManager; }

private:
  std::unique_ptr<xinput::TWindowManager> FManager;
};

// Each key combination types what the class library's keyboard translation would: Delete and
// the cursor and function keys nothing whatever the modifiers (the X server's text for Delete
// is DEL), Ctrl with a digit or a sign nothing, Ctrl with a letter its control character.
TEST_F(InputUnderX, KeyCombinationsTypeNoStrayCharacters) {
  TForm* Form = NewForm(60, 60, 300, 120);
  TEdit* Edit = AddEdit(Form);
  std::u16string Typed;
  int Syncs = 0;   // F12 after each combination: once it is up, the combination was handled
  Edit->SetOnKeyPress([&](TObject*, Char& Key) { Typed += Key; });
  Edit->SetOnKeyUp([&](TObject*, Word& Key, TShiftState) {
    if (Key == VK_F12) ++Syncs;
  });
  ShowFocused(Form);
  Edit->SetFocus();
  struct TCase {
    const char* Combo;
    std::u16string Chars;
  };
  const TCase Cases[] = {
      {"a", u"a"},
      {"Delete", u""},
      {"ctrl+Delete", u""},
      {"shift+Delete", u""},
      {"alt+Delete", u""},
      {"ctrl+shift+Delete", u""},
      {"KP_Delete", u""},
      {"ctrl+Insert", u""},
      {"ctrl+Home", u""},
      {"ctrl+F2", u""},
      {"ctrl+2", u""},
      {"ctrl+semicolon", u""},
      {"ctrl+minus", u""},
      {"ctrl+alt+x", u""},
      {"ctrl+b", u"\x02"},
      {"BackSpace", u"\b"},
  };
  for (const TCase& C : Cases) {
    Typed.clear();
    const int Before = Syncs;
    xinput::Key(C.Combo);
    xinput::Key("F12");
    ASSERT_TRUE(xinput::WaitFor([&] { return Syncs > Before; })) << C.Combo;
    EXPECT_EQ(Typed, C.Chars) << C.Combo;
  }
  delete Form;
}

// Typed text arrives whole: every printable ASCII character, the signs that need Shift among
// them (a path's "_" above all), with the key that gives it.
TEST_F(InputUnderX, KeysTypedAsTextGiveEveryPrintableCharacter) {
  TForm* Form = NewForm(60, 60, 300, 120);
  TEdit* Edit = AddEdit(Form);
  ShowFocused(Form);
  Edit->SetFocus();
  std::string Text;
  for (char C = ' '; C <= '~'; ++C) Text += C;
  xinput::Type(Text);
  EXPECT_TRUE(xinput::WaitFor([&] { return ToUtf8(Edit->Text()) == Text; })) << ToUtf8(Edit->Text());
  delete Form;
}

// A key name or a character no key gives fails the test: nothing is left out unseen.
TEST_F(InputUnderX, KeysNoKeyGivesFailTheTest) {
  TForm* Form = NewForm(60, 60, 300, 120);
  TEdit* Edit = AddEdit(Form);
  ShowFocused(Form);
  Edit->SetFocus();
  EXPECT_NONFATAL_FAILURE(xinput::Key("ctrl+nosuchkey"), "no key has a name of \"ctrl+nosuchkey\"");
  EXPECT_NONFATAL_FAILURE(xinput::Type("\t"), "no key types the character 9");
  EXPECT_NONFATAL_FAILURE(xinput::Type("\xD0"), "no key types the character 208");
  delete Form;
}

// Shift, Ctrl and Alt read down from their own press to their own release, also while other
// keys come and go (the press of Ctrl carries Ctrl in its modifiers, and a key pressed with a
// modifier held must not let go of it); a modifier's release leaves the others held.
TEST_F(InputUnderX, KeyStateOfModifiersHoldsUntilTheirRelease) {
  TForm* Form = NewForm(60, 60, 300, 120);
  TEdit* Edit = AddEdit(Form);
  std::vector<Word> Ups;
  Edit->SetOnKeyUp([&](TObject*, Word& Key, TShiftState) { Ups.push_back(Key); });
  std::vector<Word> Downs;
  Edit->SetOnKeyDown([&](TObject*, Word& Key, TShiftState) { Downs.push_back(Key); });
  ShowFocused(Form);
  Edit->SetFocus();
  auto Seen = [](const std::vector<Word>& Keys, Word Key) {
    return xinput::WaitFor([&] { return std::count(Keys.begin(), Keys.end(), Key) > 0; });
  };
  auto Down = [](int VK) { return GetKeyState(VK) < 0; };
  struct TCase {
    const char* Name;
    int VK;
    const char* Other;   // held with it, released before it
    int OtherVK;
  };
  const TCase Cases[] = {
      {"ctrl", VK_CONTROL, "shift", VK_SHIFT},
      {"shift", VK_SHIFT, "ctrl", VK_CONTROL},
      {"alt", VK_MENU, "shift", VK_SHIFT},
  };
  for (const TCase& C : Cases) {
    Ups.clear();
    Downs.clear();
    xinput::KeyDown(C.Name);
    ASSERT_TRUE(Seen(Downs, Word(C.VK))) << C.Name;
    EXPECT_TRUE(Down(C.VK)) << C.Name << " held";
    xinput::Key("F5");   // another key comes and goes with it held
    ASSERT_TRUE(Seen(Ups, VK_F5)) << C.Name;
    EXPECT_TRUE(Down(C.VK)) << C.Name << " held after F5";
    xinput::KeyDown(C.Other);
    ASSERT_TRUE(Seen(Downs, Word(C.OtherVK))) << C.Name;
    EXPECT_TRUE(Down(C.VK) && Down(C.OtherVK)) << C.Name << "+" << C.Other;
    xinput::KeyUp(C.Other);
    ASSERT_TRUE(Seen(Ups, Word(C.OtherVK))) << C.Name;
    EXPECT_TRUE(Down(C.VK)) << C.Name << " held after " << C.Other << "'s release";
    EXPECT_FALSE(Down(C.OtherVK)) << C.Other << " released";
    xinput::KeyUp(C.Name);
    ASSERT_TRUE(Seen(Ups, Word(C.VK))) << C.Name;
    EXPECT_FALSE(Down(C.VK)) << C.Name << " released";
  }
  delete Form;
}

// A click on a tool button or on a panel leaves the focus with the control the user was typing
// into (the tool bar took the keys, and a report previewed from the tool bar sent them there).
TEST_F(InputUnderX, KeysStayWithTheEditAfterAClickOnAToolBarOrAPanel) {
  TForm* Form = NewForm(60, 60, 300, 120);
  auto* Bar = new TToolBar(Form);
  Bar->SetParent(Form);
  auto* Tool = new TToolButton(Form);
  Tool->SetParent(Bar);
  Tool->SetCaption(u"Tool");
  int Clicks = 0;
  Tool->SetOnClick([&](TObject*) { ++Clicks; });
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 70, 300, 50);
  TEdit* Edit = AddEdit(Form, 40);
  ShowFocused(Form);
  Edit->SetFocus();
  xinput::Click(Tool->ClientToScreen({Tool->Width() / 2, Tool->Height() / 2}));
  ASSERT_TRUE(xinput::WaitFor([&] { return Clicks == 1; }));
  xinput::Key("a");
  xinput::Click(Panel->ClientToScreen({Panel->Width() / 2, Panel->Height() / 2}));
  xinput::Key("b");
  EXPECT_TRUE(xinput::WaitFor([&] { return Edit->Text() == u"ab"; })) << ToUtf8(Edit->Text());
  EXPECT_EQ(Form->ActiveControl(), Edit);
  delete Form;
}

// A form smaller than its contents shows its scroll bars on the screen, over the child that
// reaches under them, and a click on the bar's track scrolls the child by a page.
TEST_F(InputUnderX, AWindowSmallerThanItsContentsShowsAndTakesItsScrollBars) {
  TForm* Form = NewForm(60, 60, 300, 200);
  auto* Big = new TPanel(Form);
  Big->SetParent(Form);
  Big->SetColor(clRed);
  Big->SetBounds(0, 0, 700, 500);
  Form->SetAutoScroll(true);
  ShowFocused(Form);
  ASSERT_TRUE(Form->ScrollBarShown(SB_HORZ));
  const int Bar = GetSystemMetrics(SM_CYHSCROLL);
  // Right of the thumb, in the middle of the bar under the client area.
  const TPoint Track = Form->ClientToScreen({Form->ClientWidth() - 40, Form->ClientHeight() + Bar / 2});
  const TPoint Inside = Form->ClientToScreen({Form->ClientWidth() / 2, Form->ClientHeight() / 2});
  ASSERT_TRUE(xinput::WaitFor([&] { return xinput::ScreenPixel(Inside) == 0x0000FFu; }));
  EXPECT_NE(xinput::ScreenPixel(Track), 0x0000FFu) << "the child is drawn over the scroll bar";
  xinput::Click(Track);
  EXPECT_TRUE(xinput::WaitFor([&] { return Form->HorzScrollBar()->Position() == Form->ClientWidth(); }))
      << Form->HorzScrollBar()->Position();
  EXPECT_EQ(Big->Left(), -Form->ClientWidth());
  delete Form;
}

// A form whose client area a child covers whole still runs its OnPaint when shown and when
// invalidated (the program's start-up probe hangs on it), as the uncovered form does.
TEST_F(InputUnderX, AWindowCoveredByItsChildrenStillGetsItsOnPaint) {
  for (bool Covered : {true, false}) {
    SCOPED_TRACE(Covered ? "covered" : "uncovered");
    TForm* Form = NewForm(60, 60, 300, 200);
    auto* Cover = new TPanel(Form);
    Cover->SetParent(Form);
    Cover->SetAlign(Covered ? alClient : alNone);
    Cover->SetBounds(0, 0, 40, 40);
    int Paints = 0;
    Form->SetOnPaint([&](TObject*) { ++Paints; });
    Form->Show();
    EXPECT_TRUE(xinput::WaitFor([&] { return Paints > 0; }));
    EXPECT_EQ(Cover->BoundsRect() == Form->ClientRect(), Covered);
    const int Shown = Paints;
    Form->Invalidate();
    EXPECT_TRUE(xinput::WaitFor([&] { return Paints > Shown; }));
    delete Form;
  }
}

// A message posted while a key is handled comes before the next key, even when the X server
// had both keys queued: a grid posts the character that opened its cell editor to the editor,
// and the Tab typed next must not overtake it (the amount typed was lost).
TEST_F(InputUnderX, KeysComeAfterTheMessagesPostedBeforeThem) {
  TForm* Form = NewForm(60, 60, 300, 120);
  TEdit* Edit = AddEdit(Form);
  std::u16string Typed;
  Edit->SetOnKeyPress([&](TObject*, Char& Key) {
    Typed += Key;
    if (Key == u'a') PostMessage(Edit, WM_CHAR, u'x', 0);
  });
  ShowFocused(Form);
  Edit->SetFocus();
  xinput::Key("a");
  xinput::Key("b");
  ASSERT_TRUE(xinput::WaitFor([&] { return Typed.size() >= 3; })) << ToUtf8(Typed);
  EXPECT_EQ(Typed, u"axb");
  delete Form;
}

// A click whose handler raises is told by the application's exception display, and the
// platform's event delivery lets go of the window as after any click: an exception passed
// through the platform's delivery would skip its clean-up and leave its guard on the window
// (and its copies of the event) for ever, one more with each failed press.
TEST_F(InputUnderX, AWindowsPressHandlerThatRaisesLeavesNoHoldOnTheWindow) {
  TForm* Form = NewForm(60, 60, 300, 120);
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  Panel->SetAlign(alClient);
  Panel->SetOnMouseDown([](TObject*, TMouseButton, TShiftState, int, int) {
    throw Exception(u"the press failed");
  });
  int Ups = 0;
  Panel->SetOnMouseUp([&](TObject*, TMouseButton, TShiftState, int, int) { ++Ups; });
  std::vector<std::u16string> Shown;
  Application->SetOnException([&](TObject*, const Exception& E) { Shown.push_back(E.Message()); });
  ShowFocused(Form);
  auto ClickAndWait = [&] {
    const int Before = Ups;
    xinput::Click(Panel->ClientToScreen({Panel->Width() / 2, Panel->Height() / 2}));
    return xinput::WaitFor([&] { return Ups > Before; });
  };
  ASSERT_TRUE(ClickAndWait());
  EXPECT_EQ(Shown, std::vector<std::u16string>{u"the press failed"});
  EXPECT_EQ(GetCapture(), nullptr) << "the failed press holds the mouse";
  // The first two clicks leave the platform's own state behind (the window clicked last, the
  // start of a double click); the holds counted from there on stay as they are.
  ASSERT_TRUE(ClickAndWait());
  const int Held = WeakReferencesTo(Panel);
  for (int I = 0; I < 3; ++I) ASSERT_TRUE(ClickAndWait());
  EXPECT_EQ(Shown.size(), 5u);
  EXPECT_EQ(WeakReferencesTo(Panel), Held);
  Application->SetOnException(nullptr);
  delete Form;
}

// A window shown modally under a window manager stands where its form is, over the active
// window (transient for it, in the modal state); a click on the window behind does nothing
// there and leaves the modal window active, and the modal window still takes keys and clicks.
TEST_F(InputUnderX, AModalWindowKeepsTheOthersOffAndStaysUsable) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox did not start";
  TForm* Main = NewForm(20, 40, 600, 400);
  Main->SetCaption(u"Каталог");
  auto* Tab = new TButton(Main);
  Tab->SetParent(Main);
  Tab->SetBounds(480, 330, 100, 25);
  int MainClicks = 0;
  Tab->SetOnClick([&](TObject*) { ++MainClicks; });
  ShowFocused(Main);

  TForm* Dialog = NewForm(120, 120, 260, 140);
  Dialog->SetCaption(u"В заказ");
  TEdit* Edit = AddEdit(Dialog);
  auto* Ok = new TButton(Dialog);
  Ok->SetParent(Dialog);
  Ok->SetBounds(8, 80, 90, 25);
  Ok->SetModalResult(mrOk);

  auto Center = [](TControl* C) { return C->ClientToScreen({C->Width() / 2, C->Height() / 2}); };
  bool Steps = false;
  QTimer::singleShot(0, [&] {
    struct TEnd {   // whatever failed, the modal loop ends
      TForm* Dialog;
      ~TEnd() { if (Dialog->ModalResult() == mrNone) Dialog->SetModalResult(mrCancel); }
    } End{Dialog};
    ASSERT_TRUE(xinput::WaitForWindowFocus(Dialog));
    ASSERT_TRUE(Edit->Focused());
    EXPECT_TRUE(xinput::WaitFor([&] { return xinput::WindowScreenRect(Dialog) == Dialog->BoundsRect(); }))
        << xinput::WindowScreenRect(Dialog).Left << "," << xinput::WindowScreenRect(Dialog).Top << " "
        << Dialog->Left() << "," << Dialog->Top();
    EXPECT_EQ(xinput::TransientFor(Dialog), xinput::WindowOf(Main));
    EXPECT_TRUE(xinput::HasWindowState(Dialog, "_NET_WM_STATE_MODAL"));
    EXPECT_FALSE(IsWindowEnabled(Main));
    EXPECT_TRUE(Main->Enabled());
    xinput::Click(Center(Tab));
    // The window manager activates the window clicked; the activation goes back to the dialog,
    // which keeps the keys.
    const unsigned long DialogWindow = xinput::WindowOf(Dialog);
    xinput::WaitFor([&] { return xinput::ActiveWindow() != DialogWindow; }, 500);
    EXPECT_TRUE(xinput::WaitFor([&] { return xinput::ActiveWindow() == DialogWindow; }));
    xinput::Key("o");
    xinput::Click(Center(Edit));
    xinput::Key("k");
    EXPECT_TRUE(xinput::WaitFor([&] { return Edit->Text() == u"ok"; })) << ToUtf8(Edit->Text());
    EXPECT_EQ(MainClicks, 0);
    EXPECT_EQ(Screen->ActiveForm(), Dialog);
    Steps = true;
    xinput::Click(Center(Ok));
    xinput::WaitFor([&] { return Dialog->ModalResult() != mrNone; });
  });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  EXPECT_TRUE(Steps);
  EXPECT_TRUE(IsWindowEnabled(Main));
  delete Dialog;
  delete Main;
}

// The control that had the keys gets them back, without a click, once a modal window is closed
// and once a window that switched its form off goes (a report exported to PDF: the export
// dialog, then a progress window that switches the form off while it runs).
TEST_F(InputUnderX, AModalWindowAndAProgressWindowGiveTheFocusBack) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox did not start";
  TForm* Main = NewForm(20, 40, 400, 200);
  TEdit* First = AddEdit(Main);
  TEdit* Focused = AddEdit(Main, 40);
  ShowFocused(Main);
  Focused->SetFocus();

  TForm* Dialog = NewForm(120, 120, 200, 100);
  QTimer::singleShot(0, [&] {
    xinput::WaitForWindowFocus(Dialog);
    Dialog->SetModalResult(mrOk);
  });
  EXPECT_EQ(Dialog->ShowModal(), mrOk);
  delete Dialog;

  TForm* Progress = NewForm(120, 120, 200, 100);
  Main->SetEnabled(false);
  Progress->SetOnHide([&](TObject*) { Main->SetEnabled(true); });
  Progress->Show();
  EXPECT_TRUE(xinput::WaitForWindowFocus(Progress));
  Progress->Hide();
  delete Progress;

  EXPECT_TRUE(xinput::WaitForWindowFocus(Main));
  xinput::Key("x");
  EXPECT_TRUE(xinput::WaitFor([&] { return Focused->Text() == u"x"; }))
      << ToUtf8(First->Text()) << "|" << ToUtf8(Focused->Text());
  EXPECT_EQ(Main->ActiveControl(), Focused);
  EXPECT_EQ(Screen->ActiveForm(), Main);

  // A progress window gone before the window manager activated it: the form's window was
  // active all along, and the manager has nothing to tell it.
  Progress = NewForm(120, 120, 200, 100);
  Main->SetEnabled(false);
  Progress->Show();
  Main->SetEnabled(true);
  delete Progress;
  xinput::Key("y");
  EXPECT_TRUE(xinput::WaitFor([&] { return Focused->Text() == u"xy"; })) << ToUtf8(Focused->Text());
  EXPECT_EQ(Screen->ActiveForm(), Main);
  delete Main;
}

// A window closed leaves its frame on the screen until the window manager has seen the unmap,
// on a busy machine a while later. A click where the window was, sent meanwhile, reaches the
// window below once the frame is gone; sent into the frame, it went to the manager and was lost.
TEST_F(InputUnderX, AClickWhereAWindowJustClosedReachesTheWindowBelow) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox did not start";
  TForm* Below = NewForm(20, 40, 600, 400);
  auto* Button = new TButton(Below);
  Button->SetParent(Below);
  Button->SetBounds(100, 100, 300, 200);
  int Clicks = 0;
  Button->SetOnClick([&](TObject*) { ++Clicks; });
  ShowFocused(Below);
  TForm* Above = NewForm(200, 200, 150, 100);
  Above->Show();
  ASSERT_TRUE(xinput::WaitForWindowFocus(Above));
  const TPoint At = Above->ClientToScreen({Above->ClientWidth() / 2, Above->ClientHeight() / 2});
  ASSERT_TRUE(PtInRect(Button->ClientRect(), Button->ScreenToClient(At)));
  xinput::MoveTo(At);

  Manager().HoldUp(true);
  Above->Hide();
  QGuiApplication::sync();
  EXPECT_TRUE(xinput::NativeFrameLeftAt(At));
  std::thread LetGo([this] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Manager().HoldUp(false);
  });
  xinput::Click(At);
  LetGo.join();
  EXPECT_TRUE(xinput::WaitFor([&] { return Clicks == 1; })) << Clicks << " clicks on the window below";
  EXPECT_FALSE(xinput::NativeFrameLeftAt(At));
  delete Above;
  delete Below;
}

// A form's bounds are where its window is on the screen, without the frame the window manager
// put around it: once the manager has framed it, after a user dragged it by its title bar, and a
// change of its size leaves it where it is. (A form that took the frame's corner for its own
// place went up by the title bar's height at its next change.)
TEST_F(InputUnderX, AFormMovedByTheWindowManagerKnowsWhereItIs) {
  if (!StartWindowManager()) GTEST_SKIP() << "openbox did not start";
  TForm* Form = NewForm(100, 150, 300, 200);
  Form->SetCaption(u"Просмотр");
  ShowFocused(Form);
  ASSERT_TRUE(xinput::WaitFor([&] { return xinput::IsFramed(Form) && xinput::KnowsItsFrame(Form); }));
  auto Where = [&] { return xinput::WindowScreenRect(Form); };
  auto Follows = [&] { return xinput::WaitFor([&] { return Where() == Form->BoundsRect(); }); };
  EXPECT_TRUE(Follows()) << Where().Top << " " << Form->Top();

  const TRect Placed = Where();
  const TPoint TitleBar{Placed.Left + 60, Placed.Top - 8};
  xinput::Drag(TitleBar, {TitleBar.X + 70, TitleBar.Y + 90});
  // The manager moves the window by about the drag (it starts moving past a threshold).
  ASSERT_TRUE(xinput::WaitFor([&] { return Where().Top > Placed.Top + 80; })) << Where().Top;
  EXPECT_TRUE(Follows()) << Where().Top << " " << Form->Top();

  const TRect Moved = Where();
  Form->SetBounds(Form->Left(), Form->Top(), 340, 220);
  ASSERT_TRUE(xinput::WaitFor([&] { return Where().Width() == 340 && Where().Height() == 220; }));
  EXPECT_EQ(Where().TopLeft(), Moved.TopLeft());
  EXPECT_EQ(Form->BoundsRect(), Where());
  delete Form;
}

// A control whose window is made anew while it shows (a new border, a new alignment) shows
// again on the screen, not only in the control model.
TEST_F(InputUnderX, AWindowMadeAnewWhileShowingIsOnTheScreen) {
  TForm* Form = NewForm(60, 60, 300, 120);
  Form->SetColor(clBtnFace);
  TEdit* Edit = AddEdit(Form);
  ShowFocused(Form);
  Edit->SetBorderStyle(bsNone);
  Edit->SetBorderStyle(bsSingle);
  Edit->SetColor(clYellow);   // a colour the screen shows only when the new window does
  const TPoint Inside = Edit->ClientToScreen({Edit->ClientWidth() - 4, Edit->ClientHeight() / 2});
  EXPECT_TRUE(xinput::WaitFor([&] { return xinput::ScreenPixel(Inside) == ColorToRGB(clYellow); }))
      << std::hex << xinput::ScreenPixel(Inside);
  delete Form;
}

// Controls paint greyed while their form is switched off (a progress window does that while a
// report is exported); switched on again, each shows itself enabled, also a button on a panel
// with a window of its own, which the form's repaint does not reach.
TEST_F(InputUnderX, AWindowEnabledAgainShowsItsControlsEnabled) {
  TForm* Form = NewForm(60, 60, 300, 120);
  auto* Panel = new TPanel(Form);
  Panel->SetParent(Form);
  Panel->SetBounds(0, 0, 300, 60);
  auto* Button = new TButton(Form);
  Button->SetParent(Panel);
  Button->SetBounds(8, 8, 140, 25);
  Button->SetCaption(u"WWWWWWWW");
  ShowFocused(Form);
  // The darkest green across the caption's middle rows: black text or grey.
  auto Darkest = [&] {
    unsigned Min = 0xFF;
    for (int Y = 11; Y <= 14; ++Y)
      for (int X = 30; X < 110; X += 2)
        Min = std::min(Min, (xinput::ScreenPixel(Button->ClientToScreen({X, Y})) >> 8) & 0xFF);
    return Min;
  };
  ASSERT_TRUE(xinput::WaitFor([&] { return Darkest() < 0x40; })) << Darkest();
  Form->SetEnabled(false);
  ASSERT_TRUE(xinput::WaitFor([&] { return Darkest() >= 0x60; })) << Darkest();
  Form->SetEnabled(true);
  EXPECT_TRUE(xinput::WaitFor([&] { return Darkest() < 0x40; })) << Darkest();
  delete Form;
}

}  // namespace

// A key typed into an edit, a click on a button and on a paint box, each through the X server,
// whose handler frees the control, its form or both: what the event runs in stays until it is
// done, then goes before the loop turns again; nothing of it is touched after.
TEST_F(InputUnderX, KeysAndClicksWhoseHandlersFreeTheControlOrItsForm) {
  enum TFree { Control, Form };
  const std::vector<std::vector<TFree>> kFrees = {{Control}, {Form}, {Control, Form}, {Form, Control}};
  enum TWay { TypedKey, ButtonClick, PaintBoxPress };
  const char* const kWayNames[] = {"a key typed into an edit", "a click on a button", "a press on a paint box"};
  for (const TWay Way : {TypedKey, ButtonClick, PaintBoxPress})
    for (const auto& Frees : kFrees)
      for (const bool Owned : {true, false}) {
        SCOPED_TRACE(std::string(kWayNames[Way]) + ", frees " + std::to_string(Frees.size()) +
                     (Frees[0] == Control ? ", the control first" : ", the form first") +
                     (Owned ? ", owned by the form" : ", made by Create(nil)"));
        TForm* F = NewForm(60, 60, 300, 120);
        TControl* C = nullptr;
        if (Way == TypedKey) C = new TEdit(Owned ? F : nullptr);
        if (Way == ButtonClick) C = new TButton(Owned ? F : nullptr);
        if (Way == PaintBoxPress) C = new TPaintBox(Owned ? F : nullptr);
        C->SetParent(F);
        C->SetBounds(8, 8, 120, 30);
        const TObjectHandle ControlH = DefaultHandleRegistry().Register(C, "TObject");
        const TObjectHandle FormH = DefaultHandleRegistry().Register(F, "TObject");
        auto Alive = [](TObjectHandle H) { return DefaultHandleRegistry().Find(H) != nullptr; };
        int Ran = 0;
        bool AliveInHandler = true;
        const std::function<void()> Handler = [&] {
          if (Ran++) return;
          for (const TFree What : Frees) {
            const TObjectHandle H = What == Control ? ControlH : FormH;
            if (Alive(H)) delete static_cast<TComponent*>(DefaultHandleRegistry().Find(H));
            AliveInHandler = AliveInHandler && Alive(ControlH) && Alive(FormH);
          }
        };
        if (Way == TypedKey) static_cast<TEdit*>(C)->SetOnChange([&](TObject*) { Handler(); });
        if (Way == ButtonClick) C->SetOnClick([&](TObject*) { Handler(); });
        if (Way == PaintBoxPress)
          C->SetOnMouseDown([&](TObject*, TMouseButton, TShiftState, int, int) { Handler(); });
        ShowFocused(F);
        const TPoint At = C->ClientToScreen({10, 10});
        if (Way == TypedKey) {
          static_cast<TEdit*>(C)->SetFocus();
          xinput::Key("a");
        } else {
          xinput::Click(At);
        }
        ASSERT_TRUE(xinput::WaitFor([&] { return Ran > 0; }));
        EXPECT_TRUE(AliveInHandler) << "freed while its event ran";
        EXPECT_FALSE(Alive(ControlH));
        const bool FormFreed = std::find(Frees.begin(), Frees.end(), Form) != Frees.end();
        EXPECT_EQ(Alive(FormH), !FormFreed);
        if (!FormFreed) delete F;
      }
}
