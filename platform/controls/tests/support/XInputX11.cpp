// XInputX11.cpp - the Xlib and XTest side of the X-server tests' input; Xlib's names (Screen,
// Time, Window) clash with ours, so this file includes nothing of the program but XInput.h.
#include "platform/controls/tests/support/XInput.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>

#include <X11/Xlib.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

extern char** environ;

namespace xinput {

namespace {

// A window asked about may be gone by the time the server reads the request (a box closing):
// the request fails, and the default handler would end the test program for it.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

Display* Dpy() {
  static Display* D = [] {
    XSetErrorHandler(IgnoreError);
    return XOpenDisplay(nullptr);
  }();
  return D;
}

void Send() {
  XSync(Dpy(), False);
}

KeyCode CodeOf(const std::string& Name) {
  const KeySym Sym = XStringToKeysym(Name.c_str());
  return Sym == NoSymbol ? 0 : XKeysymToKeycode(Dpy(), Sym);
}

}  // namespace

bool XTestAvailable() {
  if (!Dpy()) return false;
  int Event = 0, Error = 0, Major = 0, Minor = 0;
  return XTestQueryExtension(Dpy(), &Event, &Error, &Major, &Minor);
}

namespace {
KeyCode KeyNamed(std::string Name) {
  if (Name == "ctrl") Name = "Control_L";
  else if (Name == "alt") Name = "Alt_L";
  else if (Name == "shift") Name = "Shift_L";
  return CodeOf(Name);
}
void FakeKey(const std::string& Name, bool Down) {
  if (KeyCode C = KeyNamed(Name)) XTestFakeKeyEvent(Dpy(), C, Down ? True : False, CurrentTime);
  Send();
}
}  // namespace

void NativeKeyEvent(const std::string& Name, bool Down) { FakeKey(Name, Down); }

// A printable ASCII character's key sym is its own code; the key that has it on its first
// level types it alone, on its second with Shift.
std::string NativeTypingKey(char C) {
  if (C < ' ' || C > '~') return "";
  const KeySym Sym = KeySym(C);
  const KeyCode Code = XKeysymToKeycode(Dpy(), Sym);
  const char* Name = XKeysymToString(Sym);
  if (!Code || !Name) return "";
  if (XkbKeycodeToKeysym(Dpy(), Code, 0, 0) == Sym) return Name;
  if (XkbKeycodeToKeysym(Dpy(), Code, 0, 1) == Sym) return std::string("shift+") + Name;
  return "";
}

void NativeMotion(TPoint ScreenPos) {
  XTestFakeMotionEvent(Dpy(), -1, ScreenPos.X, ScreenPos.Y, CurrentTime);
  Send();
}

void NativeButton(int Button, bool Down) {
  XTestFakeButtonEvent(Dpy(), unsigned(Button), Down ? True : False, CurrentTime);
  Send();
}

int NativeKeys(const std::string& Combo) {
  std::vector<KeyCode> Codes;
  std::stringstream In(Combo);
  std::string Part;
  while (std::getline(In, Part, '+'))
    if (KeyCode C = KeyNamed(Part)) Codes.push_back(C);
  for (KeyCode C : Codes) XTestFakeKeyEvent(Dpy(), C, True, CurrentTime);
  for (auto It = Codes.rbegin(); It != Codes.rend(); ++It) XTestFakeKeyEvent(Dpy(), *It, False, CurrentTime);
  Send();
  return int(Codes.size());
}

unsigned long NativeFocusWindow() {
  ::Window W = 0;
  int Revert = 0;
  XGetInputFocus(Dpy(), &W, &Revert);
  return W;
}

unsigned long NativeWindowAt(TPoint ScreenPos) {
  const ::Window Root = DefaultRootWindow(Dpy());
  ::Window W = Root, Child = 0;
  int X = 0, Y = 0;
  while (XTranslateCoordinates(Dpy(), Root, W, ScreenPos.X, ScreenPos.Y, &X, &Y, &Child) && Child) W = Child;
  return W == Root ? 0 : W;
}

namespace {
// Whether W or a window inside it is a client the window manager manages (it has WM_STATE),
// and whether one of them shows. A client's own windows are not looked into.
void FindClients(::Window W, bool& Any, bool& Shown, int Depth) {
  Display* D = Dpy();
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  const bool Client = XGetWindowProperty(D, W, XInternAtom(D, "WM_STATE", False), 0, 1, False, AnyPropertyType,
                                         &Type, &Format, &Count, &After, &Data) == Success &&
                      Type != None;
  if (Data) XFree(Data);
  if (Client) {
    XWindowAttributes A;
    Any = true;
    Shown = Shown || (XGetWindowAttributes(D, W, &A) && A.map_state == IsViewable);
    return;
  }
  ::Window Root = 0, Parent = 0, *Children = nullptr;
  unsigned N = 0;
  if (Depth >= 4 || !XQueryTree(D, W, &Root, &Parent, &Children, &N)) return;
  for (unsigned I = 0; I < N; ++I) FindClients(Children[I], Any, Shown, Depth + 1);
  if (Children) XFree(Children);
}
}  // namespace

bool NativeFrameLeftAt(TPoint ScreenPos) {
  Display* D = Dpy();
  const ::Window Root = DefaultRootWindow(D);
  ::Window Top = 0;
  int X = 0, Y = 0;
  XWindowAttributes A;
  if (!XTranslateCoordinates(D, Root, Root, ScreenPos.X, ScreenPos.Y, &X, &Y, &Top) || !Top ||
      !XGetWindowAttributes(D, Top, &A) || A.override_redirect)
    return false;
  bool Any = false, Shown = false;
  FindClients(Top, Any, Shown, 0);
  return Any && !Shown;
}

unsigned long NativeParent(unsigned long Id) {
  if (Id <= PointerRoot) return 0;   // None or PointerRoot: no window
  ::Window Root = 0, Parent = 0, *Children = nullptr;
  unsigned Count = 0;
  if (!XQueryTree(Dpy(), Id, &Root, &Parent, &Children, &Count)) return 0;
  if (Children) XFree(Children);
  return Parent == Root ? 0 : Parent;
}

TPoint NativePointer() {
  ::Window Root = 0, Child = 0;
  int X = 0, Y = 0, WinX = 0, WinY = 0;
  unsigned Mask = 0;
  XQueryPointer(Dpy(), DefaultRootWindow(Dpy()), &Root, &Child, &X, &Y, &WinX, &WinY, &Mask);
  return {X, Y};
}

int NativeXInputOpcode() {
  int Opcode = 0, Event = 0, Error = 0;
  return Dpy() && XQueryExtension(Dpy(), "XInputExtension", &Opcode, &Event, &Error) ? Opcode : -1;
}

TRect NativeScreenRect(unsigned long Id) {
  int X = 0, Y = 0;
  ::Window Child = 0, Root = 0;
  XTranslateCoordinates(Dpy(), Id, DefaultRootWindow(Dpy()), 0, 0, &X, &Y, &Child);
  int RelX = 0, RelY = 0;
  unsigned W = 0, H = 0, Border = 0, Depth = 0;
  XGetGeometry(Dpy(), Id, &Root, &RelX, &RelY, &W, &H, &Border, &Depth);
  return {X, Y, X + int(W), Y + int(H)};
}


void FocusNativeWindow(unsigned long Id) {
  XSetInputFocus(Dpy(), Id, RevertToParent, CurrentTime);
  Send();
}

unsigned long NativeTransientFor(unsigned long Id) {
  ::Window Parent = 0;
  if (!XGetTransientForHint(Dpy(), Id, &Parent)) return 0;
  return Parent;
}

bool NativeAtomListHolds(unsigned long Id, const char* Property, const char* Name) {
  Display* D = Dpy();
  const Atom Wanted = XInternAtom(D, Name, False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  bool Found = false;
  if (XGetWindowProperty(D, Id, XInternAtom(D, Property, False), 0, 64, False,
                         XA_ATOM, &Type, &Format, &Count, &After, &Data) == Success && Data) {
    const auto* Atoms = reinterpret_cast<const Atom*>(Data);
    for (unsigned long I = 0; I < Count; ++I) Found = Found || Atoms[I] == Wanted;
  }
  if (Data) XFree(Data);
  return Found;
}

bool NativeWindowHasState(unsigned long Id, const char* State) {
  return NativeAtomListHolds(Id, "_NET_WM_STATE", State);
}

bool NativeFrameExtents(unsigned long Id, TRect& Extents) {
  Display* D = Dpy();
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  bool Found = false;
  if (XGetWindowProperty(D, Id, XInternAtom(D, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                         XA_CARDINAL, &Type, &Format, &Count, &After, &Data) == Success &&
      Data && Count == 4) {
    const auto* V = reinterpret_cast<const long*>(Data);   // left, right, top, bottom
    Extents = {int(V[0]), int(V[2]), int(V[1]), int(V[3])};
    Found = true;
  }
  if (Data) XFree(Data);
  return Found;
}

unsigned long ActiveWindow() {
  Display* D = Dpy();
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  unsigned long Active = 0;
  if (XGetWindowProperty(D, DefaultRootWindow(D), XInternAtom(D, "_NET_ACTIVE_WINDOW", False), 0, 1,
                         False, XA_WINDOW, &Type, &Format, &Count, &After, &Data) == Success &&
      Data && Count == 1)
    Active = *reinterpret_cast<const ::Window*>(Data);
  if (Data) XFree(Data);
  return Active;
}

// --- another program's window ---------------------------------------------------------------------

TForeignWindow::TForeignWindow() {
  Display* D = Dpy();
  FWindow = XCreateSimpleWindow(D, DefaultRootWindow(D), 700, 500, 200, 120, 0, 0, 0xFFFFFF);
  XSelectInput(D, FWindow, ExposureMask);
  XMapRaised(D, FWindow);
  Send();
  // Focus can go only to a viewable window: wait for the map to be done.
  for (int I = 0; I < 200; ++I) {
    XWindowAttributes A;
    if (XGetWindowAttributes(D, FWindow, &A) && A.map_state == IsViewable) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  XSetInputFocus(D, FWindow, RevertToParent, CurrentTime);
  Send();
}

TForeignWindow::~TForeignWindow() {
  XDestroyWindow(Dpy(), FWindow);
  Send();
}

// --- the window manager ---------------------------------------------------------------------------

namespace {
// The window a window's _NET_SUPPORTING_WM_CHECK names, 0 for none (or no such window).
::Window CheckWindowOf(::Window W) {
  Display* D = Dpy();
  const Atom Check = XInternAtom(D, "_NET_SUPPORTING_WM_CHECK", False);
  Atom Type = None;
  int Format = 0;
  unsigned long Count = 0, After = 0;
  unsigned char* Data = nullptr;
  ::Window Named = 0;
  if (XGetWindowProperty(D, W, Check, 0, 1, False, XA_WINDOW, &Type, &Format, &Count, &After, &Data) == Success &&
      Type == XA_WINDOW && Format == 32 && Count == 1)
    Named = *reinterpret_cast<::Window*>(Data);
  if (Data) XFree(Data);
  return Named;
}

// A manager is there while the root's check names a window that names itself. The root's
// property outlives the manager that set it: only its window goes with it.
bool WindowManagerThere() {
  const ::Window Check = CheckWindowOf(DefaultRootWindow(Dpy()));
  return Check != 0 && CheckWindowOf(Check) == Check;
}

// The manager says it is there before it handles every window: a window mapped while it starts
// may stay unmapped for good. Once it has framed a window of ours, it handles the next ones.
bool IsFramedNow(::Window W) {
  ::Window Root = 0, Parent = 0;
  ::Window* Children = nullptr;
  unsigned Count = 0;
  const bool Framed = XQueryTree(Dpy(), W, &Root, &Parent, &Children, &Count) && Parent != Root;
  if (Children) XFree(Children);
  return Framed;
}

// One probe, mapped again every quarter second until it is framed: a map the manager was not
// ready for is lost, and the next one asks again. Bounded, and given up once the manager ended.
bool WindowManagerFrames(pid_t Manager) {
  Display* D = Dpy();
  const ::Window Probe = XCreateSimpleWindow(D, DefaultRootWindow(D), 0, 0, 10, 10, 0, 0, 0);
  TBound Bound(10000);
  bool Framed = false;
  while (!Framed && !Bound.Passed() && waitpid(Manager, nullptr, WNOHANG) == 0) {
    XMapWindow(D, Probe);
    Send();
    for (int I = 0; I < 25 && !Framed; ++I) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      Framed = IsFramedNow(Probe);
    }
  }
  XDestroyWindow(D, Probe);
  Send();
  return Framed;
}
}  // namespace

bool NativeIsFramed(unsigned long Id) { return IsFramedNow(Id); }

void NativeExpose(unsigned long Id) {
  XClearArea(Dpy(), Id, 0, 0, 0, 0, True);
  Send();
}

void NativeResize(unsigned long Id, int Width, int Height) {
  XResizeWindow(Dpy(), Id, unsigned(Width), unsigned(Height));
  Send();
}

TWindowManager::TWindowManager() {
  char Program[] = "openbox";
  char NoSession[] = "--sm-disable";
  char* Argv[] = {Program, NoSession, nullptr};
  pid_t Pid = 0;
  if (posix_spawnp(&Pid, Program, nullptr, nullptr, Argv, environ) != 0) return;
  FPid = Pid;
  TBound Bound(4000);
  while (!WindowManagerThere() && !Bound.Passed())
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!WindowManagerThere() || !WindowManagerFrames(FPid)) {
    kill(FPid, SIGTERM);
    waitpid(FPid, nullptr, 0);
    FPid = 0;
  }
}

void TWindowManager::HoldUp(bool Held) {
  if (FPid > 0) kill(FPid, Held ? SIGSTOP : SIGCONT);
}

TWindowManager::~TWindowManager() {
  if (FPid <= 0) return;
  kill(FPid, SIGCONT);
  kill(FPid, SIGTERM);
  waitpid(FPid, nullptr, 0);
  // Its check window goes with it; the next manager of the display starts afresh.
  for (TBound Bound(500); WindowManagerThere() && !Bound.Passed();)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace xinput
