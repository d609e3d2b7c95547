// XInput.h - real X input for the tests that run under Xvfb on the xcb platform: keys and
// pointer presses sent through the XTest extension as a user's would come, a window of another
// program that takes the focus, and a window manager (openbox) started for a test.
#pragma once

#include <functional>
#include <string>

#include "platform/graphics/Geometry.h"

class TWinControl;

namespace xinput {

// Whether the tests can send X input: the xcb platform on a display with XTest.
bool Available();
// Runs the message loop until Done() holds or TimeoutMs passed; returns Done().
bool WaitFor(const std::function<bool()>& Done, int TimeoutMs = 5000);
// Gives the X input focus to the top-level window of Form (its platform window).
void FocusWindowOf(TWinControl* Form);
// Waits until Form's window is mapped and has the X input focus (a window manager placed it
// and gave it the focus); false when that did not come.
bool WaitForWindowFocus(TWinControl* Form);
// A key with modifiers, as "ctrl+Delete", "alt+shift+F2", "a", "Return" (X key sym names;
// modifiers ctrl, alt, shift): presses and releases through XTest.
void Key(const std::string& Combo);
// One key (an X key sym name, or ctrl, alt, shift) pressed or released alone, for holding it.
void KeyDown(const std::string& Name);
void KeyUp(const std::string& Name);
// A left-button press and release at the screen point.
void Click(TPoint ScreenPos);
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
// The top-level window the window manager calls active (_NET_ACTIVE_WINDOW), 0 for none.
unsigned long ActiveWindow();
// Where the X server has Form's top-level window (its client area, without the frame a window
// manager put around it), in screen coordinates; and whether a window manager framed it.
TRect WindowScreenRect(TWinControl* Form);
bool IsFramed(TWinControl* Form);
// Whether the program has heard of the frame around Form's window (its extents).
bool KnowsItsFrame(TWinControl* Form);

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

private:
  int FPid = 0;
};

// The X server's side (XInputX11.cpp), by native window ids.
bool XTestAvailable();
void FocusNativeWindow(unsigned long Id);
unsigned long NativeTransientFor(unsigned long Id);
bool NativeWindowHasState(unsigned long Id, const char* State);
TRect NativeScreenRect(unsigned long Id);
bool NativeIsFramed(unsigned long Id);

}  // namespace xinput
