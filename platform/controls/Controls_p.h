// Controls_p.h - shared by the controls unit's own sources only: the platform surface under a
// windowed control, the registry of live windows, and the paint helpers.
#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/controls/Controls.h"

class Exception;
class QImage;

// The platform window under a TWinControl (a QWidget subclass in Surface.cpp). Geometry is in
// the parent surface's coordinates for child windows and in screen coordinates for top-level
// ones; the window's whole rectangle, non-client frame included.
class TWindowSurface {
public:
  virtual ~TWindowSurface() = default;
  virtual void SetGeometry(const TRect& R) = 0;
  virtual void SetVisible(bool Visible, bool Activate) = 0;
  virtual void Invalidate(const TRect& WindowRect) = 0;
  virtual void TakeFocus() = 0;
  virtual void SetTitle(const String& Title) = 0;
  virtual void SetCursorShape(TCursor Cursor) = 0;
  virtual void Raise() = 0;
  virtual void SetOutline(const std::vector<TPoint>* Polygon) = 0;
  // Layered look: Key (when set) cut out of the window's shape, Alpha its opacity (255 opaque).
  virtual void SetLayered(bool Layered, std::optional<TColorRef> Key, int Alpha) = 0;
  // Before a modal window shows: it stands over Owner's window for the window manager
  // (transient for it, in the modal state); nullptr after it hid.
  virtual void SetModalOwner(TWindowSurface* Owner) = 0;
  // The window system holds this top-level window active (it gets the keyboard).
  virtual bool Active() const = 0;
  virtual void* Widget() = 0;
};

// A surface for Control when a Qt application runs, else nullptr (headless).
std::unique_ptr<TWindowSurface> CreateWindowSurface(TWinControl* Control, bool TopLevel,
                                                    const TCreateParams& Params);

struct TWinControl::TSurfaceHolder {
  std::unique_ptr<TWindowSurface> Surface;
};

// Friends' access to TWinControl internals for WinApi.cpp and the surface.
struct TWindowInternals {
  static TWindowSurface* Surface(const TWinControl* W) {
    return W->FSurface ? W->FSurface->Surface.get() : nullptr;
  }
  static TControl*& CaptureChild(TWinControl* W) { return W->FCaptureChild; }
  static TControl*& MouseControl(TWinControl* W) { return W->FMouseControl; }
  static bool IsTopLevel(const TWinControl* W) { return W->IsTopLevel(); }
  static unsigned& Style(TWinControl* W) { return W->FStyle; }
  static unsigned& ExStyle(TWinControl* W) { return W->FExStyle; }
};

// --- the registry of live windows (WinApi.cpp) ---
void RegisterWindow(TWinControl* Wnd);
// Forgets Wnd: drops its queued messages and timers, focus, capture and caret.
void UnregisterWindow(TWinControl* Wnd);
// Forgets the scroll bars of a window (ScrollBars.cpp).
void ForgetScrollBars(TWinControl* Wnd);
// Forgets the layered attributes of a window (WinApiWindows.cpp).
void ForgetLayeredAttributes(TWinControl* Wnd);
// Forgets a freed window as the one under the mouse (WinControlInput.cpp).
void ForgetMouseWindow(TWinControl* Wnd);
// While set, every key message goes to the hook before any window; true swallows it (a form's
// keyboard menu mode, Forms.cpp). WinControlInput.cpp.
using TMenuKeyHook = std::function<bool(unsigned Msg, WPARAM Key)>;
void SetMenuKeyHook(TMenuKeyHook Hook);
bool HasMenuKeyHook();
// Whether the Alt key being released went down and up with no other key or press between.
bool AltReleasedAlone();
// Forgets an Alt press (the application lost the keyboard meanwhile, as with Alt+Tab).
void ForgetAltPress();
// A screen point in Wnd's window coordinates (WinControlInput.cpp).
TPoint WindowPoint(HWND Wnd, TPoint ScreenPos);
// The window's own answers to the scroll bars' system timer and to cancel mode
// (ScrollBars.cpp).
void ScrollBarSystemTimer(TWinControl* Wnd, unsigned IDEvent);
void ScrollBarCancelMode(TWinControl* Wnd);
// A window moved or sized by its own frame (FrameDrag.cpp): while Wnd holds the capture for it,
// the pointer's moves and the left button's release place it (true: taken). Cancel mode, or
// the window's end, ends the drag where it got to.
bool FrameDragMouseMove(HWND Wnd, TPoint ScreenPos);
bool FrameDragMouseUp(HWND Wnd, TPoint ScreenPos);
void FrameDragCancelMode(TWinControl* Wnd);
// Takes the window's shown scroll bars off R, the window inside its frame (ScrollBars.cpp).
void ExcludeScrollBars(const TWinControl* Wnd, TRect& R);
// The drag manager's share of the input (DragDrop.cpp): while a drag goes on it takes the
// pointer's moves and the left button's release (true: taken) and Esc (true: the drag was
// cancelled). A freed control leaves the drag.
bool DragMouseMove(TPoint ScreenPos);
bool DragMouseUp(TPoint ScreenPos);
bool DragCancelKey(Word Key);
void DragControlDestroyed(TControl* Control);
// The control holding the mouse (a windowless control or a window), or nullptr.
TControl* CaptureControl();
void SetCaptureControl(TControl* Control);
// Raises EInvalidOperation for focusing a disabled or invisible window (Forms.cpp).
[[noreturn]] void CannotFocus();
// Whether a window system is there (a Qt application object exists).
bool HasPlatform();
// The screen position of the X window Window (its top left corner) as the X server has it
// now; nothing when the platform is not X or the window is gone (ScreenPosition.cpp).
std::optional<TPoint> XScreenPosition(unsigned long long Window);
// Delivers due timers and queued messages; true when anything was delivered (Application.cpp).
bool DeliverQueuedMessages();
// Delivers the posted messages only (no timers); true when any was delivered.
bool DeliverPostedMessages();
// Shows an exception a handler raised while the window system delivered an event (a key, a
// click, a paint) and ends the mouse capture the failed press may have left (Application.cpp).
void ShowEventHandlerException(const Exception& E);
// Where a window's surface goes: its bounds, in the parent surface's coordinates for a child.
TRect SurfaceGeometry(const TWinControl* Control);
// Shows Cursor over the window a WM_SETCURSOR message names (WinControlInput.cpp).
void ShowCursorOver(const TMessage& SetCursorMessage, TCursor Cursor);
// The image and hot spot of a bitmap cursor registered under Cursor (BitmapCursor.cpp); false
// for a predefined or unregistered cursor.
bool BitmapCursorOf(TCursor Cursor, QImage& Image, TPoint& HotSpot);
// The platform's cursor for the whole application (crDefault: none), e.g. the hourglass.
void SetPlatformOverrideCursor(TCursor Cursor);
// Wakes the platform's loop so that queued messages and due timers get delivered; each of its
// loops, nested ones too, makes sure before it waits that it will wake (LoopWake.cpp).
void WakeMessageLoop();
// The character a platform key event makes (WM_CHAR or WM_SYSCHAR, 0 for none): Typed is the
// platform's text for it (Surface.cpp).
Char KeyCharOf(Word Key, TShiftState Shift, Char Typed);

// --- painting helpers (Paint.cpp) ---
// A canvas drawing into Target's device shifted by Offset (device pixels) and clipped to Clip
// (device pixels of Target, already shifted). The canvas keeps Target's font and brush.
std::unique_ptr<TCanvas> CreateSubCanvas(TCanvas* Target, TPoint Offset, const TRect& Clip);
// Points Canvas at the same surface as DC (for a control's own canvas during painting).
void AttachCanvas(TCanvas* Canvas, TCanvas* DC);
void DetachCanvas(TCanvas* Canvas);

// What a paint scope sets on the canvas besides the font and the brush colour; each adds to
// the one before: a solid brush, then a black pen, then a solid pen.
enum TPaintReset { prBrushColor, prSolidBrush, prBlackPen, prSolidPen };

// Points a control's canvas at the paint target for the duration of one paint, with the
// control's font and colour; the canvas lets go of the target however the paint ends.
// A paint that begins while the canvas is still painting (a handler of the outer paint turned
// the message loop, and the control was painted again) gives the outer paint back its target
// and its drawing state when it ends.
class TCanvasPaintScope {
public:
  TCanvasPaintScope(TCanvas* Canvas, HDC DC, TFont* Font, TColor Color,
                    TPaintReset Reset = prSolidPen);
  ~TCanvasPaintScope();
  TCanvasPaintScope(const TCanvasPaintScope&) = delete;
  TCanvasPaintScope& operator=(const TCanvasPaintScope&) = delete;

private:
  struct TOuterPaint;
  TCanvas* FCanvas;
  std::unique_ptr<TOuterPaint> FOuter;
};
