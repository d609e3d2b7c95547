// WinApi.cpp - the message queue, timers, clock, focus, capture, key state, metrics, carets.
#include "platform/controls/WinApi.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <set>

#include "platform/controls/Controls_p.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Math.h"

namespace {

struct TQueued {
  TMsg Msg;
};

// One timer's schedule; Due is on TimerClock's scale, not GetTickCount's.
struct TTimerEntry {
  unsigned Interval = 0;
  long long Due = 0;
  bool Pending = false;   // a WM_TIMER is queued and not yet delivered
};

// System timers share the table with the windows' own under keys of their own: the id with
// bit 32 set.
using TTimerKey = std::pair<TWinControl*, std::uint64_t>;
// System timer 7 gets the id 2^32 + 7, while the window's own timer 7 gets 7, so both can run on
// one window.
TTimerKey TimerKey(HWND Wnd, unsigned IDEvent, unsigned Message) {
  return {Wnd, (std::uint64_t(Message == WM_SYSTIMER) << 32) | IDEvent};
}

struct TState {
  std::set<TWinControl*> Windows;
  std::set<TWinControl*> Disabled;   // windows switched off by EnableWindow
  std::deque<TMsg> Queue;
  std::map<TTimerKey, TTimerEntry> Timers;
  HWND Focus = nullptr;
  TControl* Capture = nullptr;
  // Per virtual key: the sign bit means down, and bit 0 is the toggle.
  short Keys[256] = {};
  bool TestClock = false;
  unsigned TestTicks = 1000;
  unsigned LastTick = 0;        // TimerClock's last reading of GetTickCount
  long long TickWraps = 0;      // 2^32 for each time GetTickCount wrapped since
  unsigned DoubleClickTime = 500;
  // The time of the message being dispatched, 0 outside dispatch.
  unsigned MessageTime = 0;
  TPoint CursorPos;
  TCursor Cursor = crDefault;
  TCaretState Caret;
  int Beeps = 0;
};

// One state for the thread, created on first use.
TState& S() {
  static TState State;
  return State;
}

}  // namespace

// --- the registry --------------------------------------------------------------------------------

void RegisterWindow(TWinControl* Wnd) { S().Windows.insert(Wnd); }

void UnregisterWindow(TWinControl* Wnd) {
  auto& St = S();
  St.Windows.erase(Wnd);
  St.Disabled.erase(Wnd);
  // Everything still naming the freed window goes: queued messages, timers, focus, caret, and a
  // capture held by it or by a non-windowed child of it, which GetCapture reports as this window.
  std::erase_if(St.Queue, [Wnd](const TMsg& M) { return M.hwnd == Wnd; });
  std::erase_if(St.Timers, [Wnd](const auto& T) { return T.first.first == Wnd; });
  if (St.Focus == Wnd) St.Focus = nullptr;
  if (St.Capture == Wnd ||
      (St.Capture && St.Capture->Parent() == Wnd && !dynamic_cast<TWinControl*>(St.Capture)))
    St.Capture = nullptr;
  if (St.Caret.Owner == Wnd) St.Caret = {};
  ForgetScrollBars(Wnd);
  ForgetLayeredAttributes(Wnd);
}

TControl* CaptureControl() { return S().Capture; }
void SetCaptureControl(TControl* Control) { S().Capture = Control; }

bool IsWindow(HWND Wnd) { return Wnd && S().Windows.count(Wnd) != 0; }

// --- sending and posting -------------------------------------------------------------------------

LRESULT SendMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  if (!Wnd) return 0;
  return Wnd->Perform(Msg, WParam, LParam);
}

bool PostMessage(HWND Wnd, unsigned Msg, WPARAM WParam, LPARAM LParam) {
  // A null Wnd is allowed and queues a thread message; only a non-null window that is no longer
  // registered fails.
  if (Wnd && !IsWindow(Wnd)) return false;
  TMsg M;
  M.hwnd = Wnd;
  M.message = Msg;
  M.wParam = WParam;
  M.lParam = LParam;
  // The time and cursor position are stamped at posting, not at delivery.
  M.time = GetTickCount();
  M.pt = S().CursorPos;
  S().Queue.push_back(M);
  WakeMessageLoop();
  return true;
}

void PostQuitMessage(int ExitCode) { PostMessage(nullptr, WM_QUIT, WPARAM(ExitCode), 0); }

bool PeekMessage(TMsg& Msg, HWND Wnd, unsigned FilterMin, unsigned FilterMax, unsigned RemoveMsg) {
  auto& Q = S().Queue;
  const bool AnyNumber = FilterMin == 0 && FilterMax == 0;
  // Messages are searched in posting order, so the oldest match is returned.
  for (auto It = Q.begin(); It != Q.end(); ++It) {
    if (Wnd && It->hwnd != Wnd) continue;
    if (!AnyNumber && (It->message < FilterMin || It->message > FilterMax)) continue;
    Msg = *It;
    if (RemoveMsg & PM_REMOVE) {
      // Clearing Pending on removal lets CheckTimers queue this timer's next tick.
      if (It->message == WM_TIMER || It->message == WM_SYSTIMER) {
        auto T = S().Timers.find(TimerKey(It->hwnd, unsigned(It->wParam), It->message));
        if (T != S().Timers.end()) T->second.Pending = false;
      }
      Q.erase(It);
    }
    return true;
  }
  return false;
}

void DispatchMessage(const TMsg& Msg) {
  // Thread messages such as WM_QUIT, and messages to freed windows, are not delivered here.
  if (!Msg.hwnd || !IsWindow(Msg.hwnd)) return;
  // Saving and restoring keeps the outer message's time when a handler dispatches nested messages.
  const unsigned Saved = S().MessageTime;
  S().MessageTime = Msg.time;
  Msg.hwnd->Perform(Msg.message, Msg.wParam, Msg.lParam);
  S().MessageTime = Saved;
}

// Outside dispatch, the current tick count is returned.
unsigned GetMessageTime() { return S().MessageTime ? S().MessageTime : GetTickCount(); }
int QueuedMessageCount() { return int(S().Queue.size()); }

// --- timers --------------------------------------------------------------------------------------

long long TimerClock() {
  auto& St = S();
  const unsigned Now = GetTickCount();
  // A wrap is a step back by more than half the range; a smaller one is a test's clock set
  // back, which is taken as it is.
  if (Now < St.LastTick && St.LastTick - Now > 0x80000000u) St.TickWraps += 1LL << 32;
  St.LastTick = Now;
  return St.TickWraps + Now;
}

namespace {
unsigned StartTimer(HWND Wnd, unsigned IDEvent, unsigned Elapse, unsigned Message) {
  if (!IsWindow(Wnd)) return 0;
  // operator[] creates the entry or reuses it, so a second call restarts an existing timer's
  // period from now.
  auto& T = S().Timers[TimerKey(Wnd, IDEvent, Message)];
  // An Elapse of 0 becomes 10 ms.
  T.Interval = std::max(10u, Elapse);
  T.Due = TimerClock() + T.Interval;
  WakeMessageLoop();
  return IDEvent;
}

bool StopTimer(HWND Wnd, unsigned IDEvent, unsigned Message) {
  auto& St = S();
  if (St.Timers.erase(TimerKey(Wnd, IDEvent, Message)) == 0) return false;
  // Ticks of the stopped timer that are already queued are dropped too, matched by window, message
  // and id.
  std::erase_if(St.Queue, [&](const TMsg& M) {
    return M.hwnd == Wnd && M.message == Message && M.wParam == IDEvent;
  });
  return true;
}
}  // namespace

unsigned SetTimer(HWND Wnd, unsigned IDEvent, unsigned Elapse) {
  return StartTimer(Wnd, IDEvent, Elapse, WM_TIMER);
}
bool KillTimer(HWND Wnd, unsigned IDEvent) { return StopTimer(Wnd, IDEvent, WM_TIMER); }
unsigned SetSystemTimer(HWND Wnd, unsigned IDEvent, unsigned Elapse) {
  return StartTimer(Wnd, IDEvent, Elapse, WM_SYSTIMER);
}
bool KillSystemTimer(HWND Wnd, unsigned IDEvent) { return StopTimer(Wnd, IDEvent, WM_SYSTIMER); }

void CheckTimers() {
  const long long Now = TimerClock();
  for (auto& [Key, T] : S().Timers) {
    // A timer with a tick still queued is skipped, keeping at most one pending per timer.
    if (T.Pending || Now < T.Due) continue;
    T.Pending = true;
    // The next period counts from now: a late timer does not fire in bursts.
    T.Due = Now + T.Interval;
    // Bit 32 of the key picks the message, and the cast keeps the low 32 bits, the event id, as
    // WParam. An interval of 100 due at 1000 and checked at 1350 posts one tick and is next due at
    // 1450.
    PostMessage(Key.first, Key.second >> 32 ? WM_SYSTIMER : WM_TIMER, unsigned(Key.second), 0);
  }
}

long long NextTimerDue() {
  long long Next = -1;
  for (auto& [Key, T] : S().Timers)
    if (!T.Pending && (Next < 0 || T.Due < Next)) Next = T.Due;
  return Next;
}

// --- clock ---------------------------------------------------------------------------------------

void UseTestClock(bool Enable) {
  S().TestClock = Enable;
  // Test ticks start at 1000 and move only through AdvanceTestClock.
  if (Enable) SetTickCountForTests([] { return Cardinal(S().TestTicks); });
  else SetTickCountForTests(nullptr);
}
void AdvanceTestClock(unsigned Milliseconds) { S().TestTicks += Milliseconds; }

// --- focus and capture ---------------------------------------------------------------------------

HWND GetFocus() { return S().Focus; }

HWND SetFocus(HWND Wnd) {
  auto& St = S();
  HWND Old = St.Focus;
  if (Wnd == Old) return Old;
  // A window that is no longer registered is refused, and the focus does not move.
  if (Wnd && !IsWindow(Wnd)) return nullptr;
  // The focus is updated before WM_KILLFOCUS, so the old window's handler already sees the new
  // owner.
  St.Focus = Wnd;
  if (Old && IsWindow(Old)) SendMessage(Old, WM_KILLFOCUS, WPARAM(Wnd), 0);
  // A WM_KILLFOCUS handler may have moved the focus elsewhere already.
  if (Wnd && St.Focus == Wnd) {
    if (auto* Surface = TWindowInternals::Surface(Wnd)) Surface->TakeFocus();
    SendMessage(Wnd, WM_SETFOCUS, WPARAM(Old), 0);
  }
  return Old;
}

HWND GetCapture() {
  TControl* C = S().Capture;
  if (!C) return nullptr;
  // A windowed control is its own capture window; any other control is reported through its
  // parent.
  if (auto* W = dynamic_cast<TWinControl*>(C)) return W;
  return C->Parent();
}

HWND SetCapture(HWND Wnd) {
  HWND Old = GetCapture();
  TControl* OldControl = S().Capture;
  S().Capture = Wnd;
  // The previous holder gets WM_CANCELMODE only when capture passes to another control; Old was
  // read before the change, so it names the previous window.
  if (OldControl && OldControl != Wnd) OldControl->Perform(WM_CANCELMODE, 0, 0);
  return Old;
}

bool ReleaseCapture() {
  S().Capture = nullptr;
  return true;
}

HWND GetActiveWindow() { return Screen ? Screen->ActiveForm() : nullptr; }

bool IsChild(HWND Parent, HWND Wnd) {
  if (!Parent || !Wnd) return false;
  // The walk starts at Wnd's parent, so a window is not its own child.
  for (TWinControl* P = Wnd->Parent(); P; P = P->Parent())
    if (P == Parent) return true;
  return false;
}

bool IsWindowVisible(HWND Wnd) { return IsWindow(Wnd) && Wnd->Showing(); }
// Both the Enabled property and the EnableWindow switch must allow input.
bool IsWindowEnabled(HWND Wnd) { return IsWindow(Wnd) && Wnd->Enabled() && !S().Disabled.count(Wnd); }

bool EnableWindow(HWND Wnd, bool Enable) {
  if (!IsWindow(Wnd)) return false;
  const bool WasDisabled = S().Disabled.count(Wnd) != 0;
  if (Enable) S().Disabled.erase(Wnd);
  else S().Disabled.insert(Wnd);
  return WasDisabled;
}

bool WindowTakesInput(HWND Wnd) {
  // Any disabled ancestor blocks input, as when a modal window switches off the others.
  for (TWinControl* W = Wnd; W; W = W->Parent())
    if (S().Disabled.count(W)) return false;
  return Wnd != nullptr;
}

// --- keyboard state ------------------------------------------------------------------------------

short GetKeyState(int VirtKey) { return S().Keys[VirtKey & 0xFF]; }
short GetAsyncKeyState(int VirtKey) { return GetKeyState(VirtKey); }

void SetKeyState(int VirtKey, bool Down) {
  // Masking with 0xFF keeps any VirtKey inside the 256-entry table.
  short& K = S().Keys[VirtKey & 0xFF];
  if (Down) {
    // The toggle flips only on a press from up, not on repeats while held: 0 becomes 0x8001 on a
    // press and 1 on release, and the next press gives 0x8000, then 0 on release.
    if (K >= 0) K ^= 1;   // toggles on each press
    K = short(K | short(0x8000));
  } else {
    // A release keeps only the toggle bit.
    K = short(K & 1);
  }
}

void ResetKeyboardState() {
  for (short& K : S().Keys) K = 0;
}

// --- cursor --------------------------------------------------------------------------------------

bool GetCursorPos(TPoint& P) {
  P = S().CursorPos;
  return true;
}

bool SetCursorPos(int X, int Y) {
  S().CursorPos = {X, Y};
  return true;
}

TCursor GetCurrentCursor() { return S().Cursor; }
void SetCurrentCursor(TCursor Cursor) { S().Cursor = Cursor; }

// --- metrics -------------------------------------------------------------------------------------

int GetSystemMetrics(int Index) {
  switch (Index) {
    // Without a Screen, 1024 x 768 is assumed.
    case SM_CXSCREEN: return Screen ? Screen->Width() : 1024;
    case SM_CYSCREEN: return Screen ? Screen->Height() : 768;
    case SM_CXVSCROLL: case SM_CYHSCROLL: case SM_CYVSCROLL: case SM_CXHSCROLL: return 17;
    case SM_CYVTHUMB: case SM_CXHTHUMB: return 17;
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER: case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME: case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME: case SM_CYFRAME: return 4;
    case SM_CXEDGE: case SM_CYEDGE: return 2;
    case SM_CXICON: case SM_CYICON: case SM_CXCURSOR: case SM_CYCURSOR: return 32;
    case SM_CXSMICON: case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CYSMCAPTION: return 15;
    case SM_CXDOUBLECLK: case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG: case SM_CYDRAG: return 4;
    case SM_CMONITORS: return Screen ? Screen->MonitorCount() : 1;
    case SM_CXCHECKBOX: case SM_CYCHECKBOX:
      // Scaled from 96 dpi: at 192 dpi the box is 26 px.
      return MulDiv(13, Screen ? Screen->PixelsPerInch() : 96, 96);
    // Unknown indexes give 0.
    default: return 0;
  }
}

unsigned GetDoubleClickTime() { return S().DoubleClickTime; }

bool SetDoubleClickTime(unsigned Milliseconds) {
  // 0 restores the default of 500 ms.
  S().DoubleClickTime = Milliseconds ? Milliseconds : 500;
  return true;
}

bool SystemParametersInfo(unsigned Action, unsigned, void* Value, unsigned) {
  if (Action != SPI_GETWORKAREA || !Value) return false;
  // Makes sure Screen exists before it is read.
  InitControls();
  *static_cast<TRect*>(Value) = Screen->WorkAreaRect();
  return true;
}

// --- carets --------------------------------------------------------------------------------------

namespace {
void InvalidateCaret() {
  auto& C = S().Caret;
  // Repaints the area under the caret so it appears or disappears; a caret whose owner is no
  // longer registered is skipped.
  if (C.Owner && IsWindow(C.Owner)) C.Owner->InvalidateRect(&C.Rect, false);
}
}  // namespace

bool CreateCaret(HWND Wnd, int Width, int Height) {
  if (!IsWindow(Wnd)) return false;
  // A new caret replaces any existing one, whose area is repainted first.
  InvalidateCaret();
  // The width is at least 1 px, and HideCount 1 keeps the new caret hidden until ShowCaret.
  S().Caret = {Wnd, Bounds(0, 0, std::max(1, Width), Height), 1};
  return true;
}

bool DestroyCaret() {
  InvalidateCaret();
  S().Caret = {};
  return true;
}

bool ShowCaret(HWND Wnd) {
  auto& C = S().Caret;
  // A null Wnd matches any owner; showing a caret that is already shown fails instead of driving
  // the count below zero.
  if (!C.Owner || (Wnd && Wnd != C.Owner) || C.HideCount == 0) return false;
  if (--C.HideCount == 0) InvalidateCaret();
  return true;
}

bool HideCaret(HWND Wnd) {
  auto& C = S().Caret;
  if (!C.Owner || (Wnd && Wnd != C.Owner)) return false;
  // Only the first hide repaints; further hides nest, so two hides need two shows.
  if (C.HideCount++ == 0) InvalidateCaret();
  return true;
}

bool SetCaretPos(int X, int Y) {
  auto& C = S().Caret;
  if (!C.Owner) return false;
  InvalidateCaret();
  // Both the old and the new places are repainted; the caret's width and height are kept.
  OffsetRect(C.Rect, X - C.Rect.Left, Y - C.Rect.Top);
  InvalidateCaret();
  return true;
}

bool GetCaretPos(TPoint& P) {
  P = S().Caret.Rect.TopLeft();
  // The position is filled in even without a caret; the result tells whether one exists.
  return S().Caret.Owner != nullptr;
}

TCaretState GetCaretState() { return S().Caret; }

bool MessageBeep(unsigned) {
  ++S().Beeps;
  return true;
}

int MessageBeepCount() { return S().Beeps; }

// --- internal access for the input routines -----------------------------------------------------

void SetMessageTimeForInput(unsigned Time) { S().MessageTime = Time; }
