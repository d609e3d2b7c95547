// XInput.h - real X input for the tests that run under Xvfb on the xcb platform: keys and
// pointer presses sent through the XTest extension as a user's would come, a window of another
// program that takes the focus, and a window manager (openbox) started for a test.
#pragma once

#include <functional>
#include <string>

#include "platform/graphics/Geometry.h"
#include "platform/rtl/tests/TimeRoom.h"

class TCustomForm;
class TWinControl;

namespace xinput {

// Whether the tests can send X input: the xcb platform on a display with XTest.
bool Available();
// A wait's bound: Ms, what an idle machine needs with room, counted as the load goes while the
// test waits (platform/rtl/tests/TimeRoom.h), so that the tests hold on a machine many times
// slower, also when the load rises after they start. A test that passes pays nothing for it;
// only a failing wait waits it out. Every bound of these waits is one.
using time_room::TBound;
// Runs the message loop until Done() holds or the bound of TimeoutMs passed; returns Done().
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 5000);
// Runs the message loop until what the program has painted is on the X server: no paint left
// pending, and a round trip to the server behind the last one (the exposures a new window gets
// painted too). What the screen shows then is what the program drew; no pause is guessed.
void WaitPainted();
// Gives the X input focus to the top-level window of Form (its platform window).
void FocusWindowOf(TWinControl* Form);
// Waits until Form's window is mapped and has the X input focus (a window manager placed it
// and gave it the focus); false when that did not come.
bool WaitForWindowFocus(TWinControl* Form);
// Input is sent as a user's, and checked to have reached the program before these return,
// so that a test's wait for its effect never waits on input that went elsewhere (a failure
// of the test says so): keys go out once the X input focus is on a window of the program (a
// box that just opened, a window a closing box hands the focus back to) and have arrived when
// the program's X connection has handed it their releases; a press of a pointer button on a
// window of the program has arrived likewise; pointer motion has arrived once the program's
// connection has made a round trip to the server after it (the motion comes before the answer).
//
// A key with modifiers, as "ctrl+Delete", "alt+shift+F2", "a", "Return" (X key sym names;
// modifiers ctrl, alt, shift): presses and releases through XTest.
void Key(const std::string& Combo);
// One key (an X key sym name, or ctrl, alt, shift) pressed or released alone, for holding it.
void KeyDown(const std::string& Name);
void KeyUp(const std::string& Name);
// Types printable ASCII text key by key, each character with the key (and Shift) that gives
// it on the server's keyboard map; a character no key gives fails the test.
void Type(const std::string& Text);
// A press and release of a pointer button (1 left, 3 right) at the screen point.
void Click(TPoint ScreenPos, int Button = 1);
// A left-button drag from one screen point to another, in a few pointer moves (as a user's
// drag of a window's title bar).
void Drag(TPoint From, TPoint To);
// The pointer moved to the screen point; the left button pressed or released where it is.
void MoveTo(TPoint ScreenPos);
void ButtonDown();
void ButtonUp();
// The colour on the X server's screen at the point (0x00BBGGRR, as a TColorRef).
unsigned ScreenPixel(TPoint ScreenPos);
// What the window manager reads from Form's top-level window: the window it is transient for
// (0 for none), and whether its _NET_WM_STATE holds the named state ("_NET_WM_STATE_MODAL").
unsigned long WindowOf(TWinControl* Form);
unsigned long TransientFor(TWinControl* Form);
bool HasWindowState(TWinControl* Form, const char* State);
// Whether the window manager allows the action on Form's window ("_NET_WM_ACTION_MAXIMIZE_HORZ",
// from its _NET_WM_ALLOWED_ACTIONS).
bool AllowsAction(TWinControl* Form, const char* Action);
// The frame the window manager put around Form's window, as it tells it (_NET_FRAME_EXTENTS:
// Left, Top, Right, Bottom widths); false while it has told nothing.
bool FrameExtents(TWinControl* Form, TRect& Extents);
// The top-level window the window manager calls active (_NET_ACTIVE_WINDOW), 0 for none.
unsigned long ActiveWindow();
// Where the X server has Form's top-level window (its client area, without the frame a window
// manager put around it), in screen coordinates; and whether a window manager framed it.
TRect WindowScreenRect(TWinControl* Form);
bool IsFramed(TWinControl* Form);
// Whether the program has heard of the frame around Form's window (its extents).
bool KnowsItsFrame(TWinControl* Form);

// Runs Act once, from inside whatever message loop runs when Ready() first holds: the way a
// test answers what a user answers while the program waits in a loop of its own (a modal form,
// a system dialog, a menu). Ran() tells whether Act ran to its end.
//
// No modal loop waits for ever on an answer. Act answers the modal window innermost as it
// begins; if that window is still open when Act has ended (the answer gave up, or a step of it
// failed), it is closed (a form cancelled, a dialog rejected, a menu left) and the test fails
// naming it. While a test waits on the message loop (WaitFor, WaitPainted, or while a
// TWhenReady lives), a modal window that no running answer answers and that stays open for
// the bound (SetUnansweredBound) is closed the same way and the test fails naming it: an
// answer that never came ends the case instead of holding the test until its runner kills it.
class TWhenReady {
public:
  TWhenReady(std::function<bool()> Ready, std::function<void()> Act);
  ~TWhenReady();
  TWhenReady(const TWhenReady&) = delete;
  TWhenReady& operator=(const TWhenReady&) = delete;
  bool Ran() const { return FRan; }

private:
  std::function<bool()> FReady;
  std::function<void()> FAct;
  void* FTimer = nullptr;  // a QTimer
  bool FRan = false;
};

// Sets the bound a modal window no answer answers is given (15000, stretched like every bound);
// returns the one before. For a test of the bound itself.
int SetUnansweredBound(int Ms);
// Sets the bound an answered modal window is given to close once its answer has ended (1000,
// stretched like every bound); returns the one before. For a test of an answer that gives up.
int SetAnsweredCloseBound(int Ms);
// Whether the modal window the running answer (a TWhenReady's Act) answers is still open: a
// form with no modal result yet, a dialog or menu that shows.
bool AnsweredWindowShows();
// Whether the innermost modal window (a form's, a system dialog's) shows, the window
// manager calls it active and it has the X input focus: keys sent now reach it.
bool ModalWindowActive();

// Answers the next modal form that Matches as a user would: once the form's window shows and
// has the X input focus, Act runs from inside the form's modal loop (it sends X input and waits
// for what it expects). A form that never gets the focus, or is still open after Act (a step
// that failed), is cancelled and the test fails, so that a failing test ends instead of waiting.
class TModalAnswer {
public:
  TModalAnswer(std::function<bool(TCustomForm*)> Matches, std::function<void(TCustomForm*)> Act);
  bool Ran() const { return FWhen.Ran(); }

private:
  TCustomForm* Find() const;
  std::function<bool(TCustomForm*)> FMatches;
  TWhenReady FWhen;
};

// The Qt menu that shows now (a popup menu, or a main menu's dropped items), or nullptr; and
// the screen point at the middle of its item with that caption ("&" marks left out).
void* ShownMenu();
bool MenuItemPoint(void* Menu, const std::string& Caption, TPoint& ScreenPos);

// A plain X window of another program: mapped and given the input focus on construction,
// destroyed with the object.
class TForeignWindow {
public:
  TForeignWindow();
  ~TForeignWindow();
  TForeignWindow(const TForeignWindow&) = delete;
  TForeignWindow& operator=(const TForeignWindow&) = delete;

private:
  unsigned long FWindow = 0;
};

// openbox running on the display for the object's life; Running() is false when it could not
// start (the caller skips).
class TWindowManager {
public:
  TWindowManager();
  ~TWindowManager();
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;
  bool Running() const { return FPid > 0; }
  // Stops the manager (or lets it go on), as a busy machine holds it up: it handles nothing
  // the server sends it meanwhile. Safe from any thread.
  void HoldUp(bool Held);

private:
  int FPid = 0;
};

// The X server's side (XInputX11.cpp), by native window ids.
bool XTestAvailable();
// Input sent through XTest, unchecked; NativeKeys gives the number of keys it pressed.
void NativeKeyEvent(const std::string& Name, bool Down);
int NativeKeys(const std::string& Combo);
// The key that types the character ("a", "shift+underscore"); empty when none does.
std::string NativeTypingKey(char C);
void NativeMotion(TPoint ScreenPos);
void NativeButton(int Button, bool Down);
// The window with the X input focus; the deepest mapped window at a screen point (0 for the
// root); a window's parent (0 at the top); where the pointer is; the X input extension's
// major opcode (-1 without it).
unsigned long NativeFocusWindow();
unsigned long NativeWindowAt(TPoint ScreenPos);
// The window manager's frame at a screen point holds no client that shows: what a window just
// closed leaves until the manager has seen the unmap.
bool NativeFrameLeftAt(TPoint ScreenPos);
unsigned long NativeParent(unsigned long Id);
TPoint NativePointer();
int NativeXInputOpcode();
void FocusNativeWindow(unsigned long Id);
unsigned long NativeTransientFor(unsigned long Id);
bool NativeWindowHasState(unsigned long Id, const char* State);
bool NativeAtomListHolds(unsigned long Id, const char* Property, const char* Name);
bool NativeFrameExtents(unsigned long Id, TRect& Extents);
TRect NativeScreenRect(unsigned long Id);
bool NativeIsFramed(unsigned long Id);
// What the window system does to a window for another program or the window manager: exposes
// it whole (a window over it went away); asks it to take a new size (the user dragged its frame).
void NativeExpose(unsigned long Id);
void NativeResize(unsigned long Id, int Width, int Height);

}  // namespace xinput
