// ScrollBars.cpp - the window scroll bars: state, the Win32 rules, painting, mouse, and
// ScrollWindowEx.
#include "platform/controls/ScrollBars.h"

#include <QWidget>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "platform/controls/Controls_p.h"
#include "platform/controls/ScrollCopy.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"

namespace {

// The state of one bar of one window. DragOffset lets ScrollBarMouseMove keep the thumb under the
// same point of the pointer where the press landed.
struct TBar {
  TScrollBarState State;
  int DragOffset = 0;    // where in the thumb the press landed
};

// Keyed by window and bar (SB_HORZ, SB_VERT or SB_CTL). BarOf adds entries on first use and
// ForgetScrollBars removes them; the map is a function-local static, built on the first call.
std::map<std::pair<TWinControl*, int>, TBar>& Bars() {
  static std::map<std::pair<TWinControl*, int>, TBar> Map;
  return Map;
}

// operator[] adds a default entry when none exists, so every call through BarOf creates the bar;
// GetScrollInfo, GetScrollBarState and the mouse handlers use find instead, so a mere question
// creates nothing.
TBar& BarOf(HWND Wnd, int Bar) { return Bars()[{Wnd, Bar}]; }

// The arrow or page area held down, repeated by a system timer: at most one (one mouse).
struct THeld {
  HWND Wnd = nullptr;
  int Bar = SB_VERT;
  unsigned Code = 0;   // SB_LINEUP, SB_LINEDOWN, SB_PAGEUP or SB_PAGEDOWN
};
THeld& Held() {
  static THeld H;
  return H;
}

// Any bar other than SB_HORZ maps to WS_VSCROLL, so callers that take SB_CTL must test for it
// before using the style bit.
unsigned StyleBit(int Bar) { return Bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// The largest position the page allows.
int MaxPos(const SCROLLINFO& I) {
  // With range 0..99 and page 10 the thumb can go no further than 90; with page 0 the subtraction
  // is floored at 0, so 99 is the limit.
  return std::max(I.nMin, I.nMax - std::max(int(I.nPage) - 1, 0));
}

// A bar is needed only when the range has more than one position and either has no page or is
// larger than the page: 0..99 with page 100 gives 100 > 100, false; with page 50 it is true.
bool Needed(const SCROLLINFO& I) {
  if (I.nMax <= I.nMin) return false;
  return I.nPage == 0 || (long long)I.nMax - I.nMin + 1 > (long long)I.nPage;
}

// The visibility is always recorded. For SB_CTL nothing else happens, while a window bar toggles
// its style bit, and only a real change of that bit makes the frame be measured again and the
// window repaint, since the client area grows or shrinks.
void SetShown(HWND Wnd, int Bar, bool Show) {
  TBar& B = BarOf(Wnd, Bar);
  B.State.Visible = Show;
  if (Bar == SB_CTL) return;
  unsigned& Style = TWindowInternals::Style(Wnd);
  const unsigned Old = Style;
  Style = Show ? (Style | StyleBit(Bar)) : (Style & ~StyleBit(Bar));
  if (Style == Old) return;
  Wnd->UpdateNonClient();
  Wnd->InvalidateRect(nullptr, false);
}

// Paints the bar again, and nothing else of the window.
void RepaintBar(HWND Wnd, int Bar);

}  // namespace

// Entries are keyed by the window's pointer, so they must go when the window does; a held arrow or
// page press on the window is dropped with them.
void ForgetScrollBars(TWinControl* Wnd) {
  std::erase_if(Bars(), [Wnd](const auto& E) { return E.first.first == Wnd; });
  if (Held().Wnd == Wnd) Held() = {};
}

// Only the fields named in fMask are merged; then the page is cut to the range's size and the
// position is clamped to where the page fits. Range 0..99, page 150 becomes page 100 and position
// 0; page 10 with position 95 leaves position 90. The clamped position is returned.
int SetScrollInfo(HWND Wnd, int Bar, const SCROLLINFO& Info, bool Redraw) {
  if (!Wnd) return 0;
  TBar& B = BarOf(Wnd, Bar);
  SCROLLINFO& I = B.State.Info;
  if (Info.fMask & SIF_RANGE) {
    I.nMin = Info.nMin;
    I.nMax = Info.nMax;
  }
  if (Info.fMask & SIF_PAGE) I.nPage = Info.nPage;
  if (Info.fMask & SIF_POS) I.nPos = Info.nPos;
  // The page is at most the range's size; the position stays where the page fits.
  const long long Size = std::max<long long>(0, (long long)I.nMax - I.nMin + 1);
  if ((long long)I.nPage > Size) I.nPage = unsigned(Size);
  I.nPos = std::clamp(I.nPos, I.nMin, MaxPos(I));
  // During a thumb drag the track position stays where the pointer put it; otherwise it follows
  // the position.
  if (!B.State.Tracking) I.nTrackPos = I.nPos;
  const int Pos = I.nPos;
  // Showing or hiding the bar resizes the client area, and the window's size handler may
  // recreate the window (a grid changing its scroll style), which forgets its bars: B is not
  // read after it.
  if (Info.fMask & (SIF_RANGE | SIF_PAGE)) {
    if (Needed(I)) {
      B.State.Disabled = ESB_ENABLE_BOTH;
      SetShown(Wnd, Bar, true);
    } else if (Info.fMask & SIF_DISABLENOSCROLL) {
      B.State.Disabled = ESB_DISABLE_BOTH;
      SetShown(Wnd, Bar, true);
    } else {
      SetShown(Wnd, Bar, false);
    }
  }
  // The bar may have been forgotten by a window recreated during SetShown; in that case nothing is
  // repainted.
  if (Redraw && Bars().count({Wnd, Bar})) RepaintBar(Wnd, Bar);
  return Pos;
}

// A bar with no entry is still answered, with zeros, when its style bit is set; SB_CTL is always
// answered. Only the fields named in fMask are written into Info.
bool GetScrollInfo(HWND Wnd, int Bar, SCROLLINFO& Info) {
  if (!Wnd) return false;
  auto It = Bars().find({Wnd, Bar});
  if (It == Bars().end() && Bar != SB_CTL && !(Wnd->WindowStyle() & StyleBit(Bar))) return false;
  const SCROLLINFO I = It == Bars().end() ? SCROLLINFO{} : It->second.State.Info;
  if (Info.fMask & SIF_RANGE) {
    Info.nMin = I.nMin;
    Info.nMax = I.nMax;
  }
  if (Info.fMask & SIF_PAGE) Info.nPage = I.nPage;
  if (Info.fMask & SIF_POS) Info.nPos = I.nPos;
  if (Info.fMask & SIF_TRACKPOS) Info.nTrackPos = I.nTrackPos;
  return true;
}

// Returns the position held before the call; the new position goes through SetScrollInfo's
// clamping.
int SetScrollPos(HWND Wnd, int Bar, int Pos, bool Redraw) {
  if (!Wnd) return 0;
  const int Old = BarOf(Wnd, Bar).State.Info.nPos;
  SCROLLINFO I;
  I.fMask = SIF_POS;
  I.nPos = Pos;
  SetScrollInfo(Wnd, Bar, I, Redraw);
  return Old;
}

// A window without that bar answers 0.
int GetScrollPos(HWND Wnd, int Bar) {
  SCROLLINFO I;
  I.fMask = SIF_POS;
  return GetScrollInfo(Wnd, Bar, I) ? I.nPos : 0;
}

// The range passes through SetScrollInfo first, so the page and the position are fitted to it
// before the empty-range check below.
bool SetScrollRange(HWND Wnd, int Bar, int Min, int Max, bool Redraw) {
  if (!Wnd) return false;
  SCROLLINFO I;
  I.fMask = SIF_RANGE;
  I.nMin = Min;
  I.nMax = Max;
  SetScrollInfo(Wnd, Bar, I, Redraw);
  // Unlike SetScrollInfo, an empty range hides the bar whatever the page says.
  if (Min == Max) SetShown(Wnd, Bar, false);
  return true;
}

bool GetScrollRange(HWND Wnd, int Bar, int& Min, int& Max) {
  SCROLLINFO I;
  I.fMask = SIF_RANGE;
  if (!GetScrollInfo(Wnd, Bar, I)) return false;
  Min = I.nMin;
  Max = I.nMax;
  return true;
}

// SB_BOTH selects the horizontal and the vertical bar but not SB_CTL. Arrows replaces the disabled
// flags, only the bars whose flags differ are repainted, and the result says whether any changed.
bool EnableScrollBar(HWND Wnd, unsigned Bar, unsigned Arrows) {
  if (!Wnd) return false;
  bool Changed = false;
  for (int B : {SB_HORZ, SB_VERT, SB_CTL}) {
    const bool Selected = Bar == SB_BOTH ? (B != SB_CTL) : int(Bar) == B;
    if (!Selected) continue;
    unsigned& D = BarOf(Wnd, B).State.Disabled;
    if (D != Arrows) {
      D = Arrows;
      Changed = true;
      RepaintBar(Wnd, B);
    }
  }
  return Changed;
}

// For SB_CTL this only records the visibility, since SetShown touches no style bit for it.
bool ShowScrollBar(HWND Wnd, int Bar, bool Show) {
  if (!Wnd) return false;
  if (Bar == SB_BOTH) {
    SetShown(Wnd, SB_HORZ, Show);
    SetShown(Wnd, SB_VERT, Show);
  } else {
    SetShown(Wnd, Bar, Show);
  }
  return true;
}

std::optional<int> ScrollCodePos(unsigned Code, int Pos, int Line, int Page, int Thumb, int First,
                                 int Last) {
  switch (Code) {
    case SB_LINEUP: return Pos - Line;
    case SB_LINEDOWN: return Pos + Line;
    case SB_PAGEUP: return Pos - Page;
    case SB_PAGEDOWN: return Pos + Page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return Thumb;
    case SB_TOP: return First;
    case SB_BOTTOM: return Last;
    default: return std::nullopt;
  }
}

// Returns a copy; an unknown bar gives a default state without creating an entry.
TScrollBarState GetScrollBarState(HWND Wnd, int Bar) {
  auto It = Bars().find({Wnd, Bar});
  return It == Bars().end() ? TScrollBarState{} : It->second.State;
}

// --- tracking ------------------------------------------------------------------------------------

namespace {
// The code goes in the low word and the position in the high word, cut to 16 bits. LParam 0 marks
// the window's own bar, which TScrollBar::Dispatch tells apart from a scroll-bar control.
void SendScroll(HWND Wnd, int Bar, unsigned Code, int Pos) {
  Wnd->Perform(Bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(int(Code), Pos), 0);
}
}  // namespace

// Only the track position moves, clamped from nMin to the largest position the page allows; nPos
// stays until the window answers SB_THUMBTRACK or SB_THUMBPOSITION by setting it.
void ScrollBarTrack(HWND Wnd, int Bar, int Pos) {
  TBar& B = BarOf(Wnd, Bar);
  SCROLLINFO& I = B.State.Info;
  B.State.Tracking = true;
  I.nTrackPos = std::clamp(Pos, I.nMin, MaxPos(I));
  SendScroll(Wnd, Bar, SB_THUMBTRACK, I.nTrackPos);
  RepaintBar(Wnd, Bar);
}

// SB_THUMBPOSITION is sent while Tracking is still set, so a handler reading SIF_TRACKPOS still
// sees the drag's end; only then does the track position fall back to nPos, and SB_ENDSCROLL
// follows.
void ScrollBarEndTrack(HWND Wnd, int Bar) {
  TBar& B = BarOf(Wnd, Bar);
  if (!B.State.Tracking) return;
  const int Pos = B.State.Info.nTrackPos;
  SendScroll(Wnd, Bar, SB_THUMBPOSITION, Pos);
  B.State.Tracking = false;
  B.State.Info.nTrackPos = B.State.Info.nPos;
  SendScroll(Wnd, Bar, SB_ENDSCROLL, 0);
  RepaintBar(Wnd, Bar);
}

// --- geometry, painting and the mouse ------------------------------------------------------------

namespace {

// Thumb stays empty when Geometry finds no room or no range for one.
struct TBarGeometry {
  TRect Whole, Arrow1, Arrow2, Track, Thumb;
};

// The bar's rectangles in window coordinates; Inner is the window inside its border.
TBarGeometry Geometry(HWND Wnd, int Bar, const TRect& Inner) {
  TBarGeometry G;
  const int CX = GetSystemMetrics(SM_CXVSCROLL), CY = GetSystemMetrics(SM_CYHSCROLL);
  const bool Both = (Wnd->WindowStyle() & WS_HSCROLL) && (Wnd->WindowStyle() & WS_VSCROLL);
  const bool Vert = Bar == SB_VERT;
  // A right-to-left window has its vertical bar on the left.
  const bool OnLeft = Wnd->WindowExStyle() & WS_EX_LEFTSCROLLBAR;
  if (Vert && OnLeft) G.Whole = {Inner.Left, Inner.Top, Inner.Left + CX, Inner.Bottom - (Both ? CY : 0)};
  else if (Vert) G.Whole = {Inner.Right - CX, Inner.Top, Inner.Right, Inner.Bottom - (Both ? CY : 0)};
  else if (OnLeft) G.Whole = {Inner.Left + (Both ? CX : 0), Inner.Bottom - CY, Inner.Right, Inner.Bottom};
  else G.Whole = {Inner.Left, Inner.Bottom - CY, Inner.Right - (Both ? CX : 0), Inner.Bottom};
  const int Length = Vert ? G.Whole.Height() : G.Whole.Width();
  const int Arrow = std::min(Vert ? CX : CY, Length / 2);
  G.Arrow1 = G.Arrow2 = G.Track = G.Whole;
  if (Vert) {
    G.Arrow1.Bottom = G.Whole.Top + Arrow;
    G.Arrow2.Top = G.Whole.Bottom - Arrow;
    G.Track = {G.Whole.Left, G.Arrow1.Bottom, G.Whole.Right, G.Arrow2.Top};
  } else {
    G.Arrow1.Right = G.Whole.Left + Arrow;
    G.Arrow2.Left = G.Whole.Right - Arrow;
    G.Track = {G.Arrow1.Right, G.Whole.Top, G.Arrow2.Left, G.Whole.Bottom};
  }
  const TScrollBarState S = GetScrollBarState(Wnd, Bar);
  const SCROLLINFO& I = S.Info;
  const int TrackLen = Vert ? G.Track.Height() : G.Track.Width();
  const long long Range = (long long)I.nMax - I.nMin + 1;
  // Without a range, with both arrows disabled or with less than 8 pixels of track, no thumb is
  // drawn.
  if (Range <= 0 || S.Disabled == ESB_DISABLE_BOTH || TrackLen < 8) return G;
  // The thumb is as long as the page's share of the track, or one arrow long when there is no
  // page, and never below 8: track 200, page 10, range 100 gives 20.
  int ThumbLen = I.nPage ? int(TrackLen * (long long)I.nPage / Range) : Arrow;
  ThumbLen = std::clamp(ThumbLen, 8, TrackLen);
  const int Span = MaxPos(I) - I.nMin;
  const int Pos = (S.Tracking ? I.nTrackPos : I.nPos) - I.nMin;
  // The thumb's offset is the position's share of the room left beside the thumb: room 180, span
  // 90 (0..99, page 10), position 45 gives 180 * 45 / 90 = 90.
  const int Offset = Span > 0 ? int((long long)(TrackLen - ThumbLen) * Pos / Span) : 0;
  G.Thumb = G.Track;
  if (Vert) {
    G.Thumb.Top = G.Track.Top + Offset;
    G.Thumb.Bottom = G.Thumb.Top + ThumbLen;
  } else {
    G.Thumb.Left = G.Track.Left + Offset;
    G.Thumb.Right = G.Thumb.Left + ThumbLen;
  }
  return G;
}

// The window inside its border, taken as its size less the frame insets, with the scroll bar sizes
// added back out of those insets on the side where each bar sits.
TRect InnerRect(HWND Wnd) {
  const TRect In = Wnd->NonClientInsets();
  TRect R = Rect(0, 0, Wnd->Width(), Wnd->Height());
  const int CX = (Wnd->WindowStyle() & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  const int CY = (Wnd->WindowStyle() & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0;
  if (Wnd->WindowExStyle() & WS_EX_LEFTSCROLLBAR)
    return {R.Left + In.Left - CX, R.Top + In.Top, R.Right - In.Right, R.Bottom - In.Bottom + CY};
  return {R.Left + In.Left, R.Top + In.Top, R.Right - In.Right + CX, R.Bottom - In.Bottom + CY};
}

// The track is filled first, each arrow is drawn inactive when its own side is disabled, and the
// thumb is drawn only when Geometry gave it room.
void PaintBar(TCanvas* DC, HWND Wnd, int Bar, const TRect& Inner) {
  const TBarGeometry G = Geometry(Wnd, Bar, Inner);
  const TScrollBarState S = GetScrollBarState(Wnd, Bar);
  DC->Brush()->SetColor(clScrollBar);
  DC->FillRect(G.Track);
  const bool Vert = Bar == SB_VERT;
  const unsigned Off1 = (S.Disabled & ESB_DISABLE_LTUP) ? unsigned(DFCS_INACTIVE) : 0u;
  const unsigned Off2 = (S.Disabled & ESB_DISABLE_RTDN) ? unsigned(DFCS_INACTIVE) : 0u;
  TRect A1 = G.Arrow1, A2 = G.Arrow2;
  DrawFrameControl(DC, A1, DFC_SCROLL, (Vert ? DFCS_SCROLLUP : DFCS_SCROLLLEFT) | Off1);
  DrawFrameControl(DC, A2, DFC_SCROLL, (Vert ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT) | Off2);
  if (!G.Thumb.IsEmpty()) {
    TRect T = G.Thumb;
    DrawEdge(DC, T, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

}  // namespace

namespace {

// A window's bar is a part of its frame (a scroll-bar control too paints its window's own bar).
void RepaintBar(HWND Wnd, int Bar) {
  // A bar whose style bit is off is not drawn, so it needs no repaint. The rectangle is moved from
  // window coordinates to coordinates that start at the client origin, which puts it outside the
  // client area, where the frame is.
  if (!(Wnd->WindowStyle() & StyleBit(Bar))) return;
  TRect R = Geometry(Wnd, Bar, InnerRect(Wnd)).Whole;
  const TRect In = Wnd->NonClientInsets();
  OffsetRect(R, -In.Left, -In.Top);
  Wnd->InvalidateRect(&R, false);
}

}  // namespace

// The bar strips are taken off R, on the left for a left-hand vertical bar; the width and height
// never fall below zero.
void ExcludeScrollBars(const TWinControl* Wnd, TRect& R) {
  const unsigned Style = Wnd->WindowStyle();
  if ((Style & WS_VSCROLL) && (Wnd->WindowExStyle() & WS_EX_LEFTSCROLLBAR)) R.Left += GetSystemMetrics(SM_CXVSCROLL);
  else if (Style & WS_VSCROLL) R.Right -= GetSystemMetrics(SM_CXVSCROLL);
  if (Style & WS_HSCROLL) R.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
  if (R.Right < R.Left) R.Right = R.Left;
  if (R.Bottom < R.Top) R.Bottom = R.Top;
}

// The square where the two bars meet belongs to neither bar's rectangle, so it is filled here in
// the button face colour.
void TWinControl::PaintScrollBars(HDC DC, const TRect& Inner) {
  // The corner between two scroll bars.
  if ((WindowStyle() & WS_VSCROLL) && (WindowStyle() & WS_HSCROLL)) {
    const int CX = GetSystemMetrics(SM_CXVSCROLL), CY = GetSystemMetrics(SM_CYHSCROLL);
    DC->Brush()->SetColor(clBtnFace);
    const int Left = (WindowExStyle() & WS_EX_LEFTSCROLLBAR) ? Inner.Left : Inner.Right - CX;
    DC->FillRect(Rect(Left, Inner.Bottom - CY, Left + CX, Inner.Bottom));
  }
  if (WindowStyle() & WS_VSCROLL) PaintBar(DC, this, SB_VERT, Inner);
  if (WindowStyle() & WS_HSCROLL) PaintBar(DC, this, SB_HORZ, Inner);
}

namespace {

// The system's timings: the first repeat after 200 ms, then one every 50 ms.
constexpr unsigned kRepeatTimer = 0xFFFA;
constexpr unsigned kFirstDelay = 200;
constexpr unsigned kRepeatDelay = 50;

// Whether P (window coordinates) is on the part the held press began on: its arrow, or the
// track on the same side of the thumb (so a page repeat stops once the thumb reaches it).
bool OnHeldPart(const THeld& H, TPoint P) {
  const TBarGeometry G = Geometry(H.Wnd, H.Bar, InnerRect(H.Wnd));
  const bool Vert = H.Bar == SB_VERT;
  switch (H.Code) {
    case SB_LINEUP: return G.Arrow1.Contains(P);
    case SB_LINEDOWN: return G.Arrow2.Contains(P);
    case SB_PAGEUP: return G.Track.Contains(P) && (Vert ? P.Y < G.Thumb.Top : P.X < G.Thumb.Left);
    default:
      return G.Track.Contains(P) && (Vert ? P.Y >= G.Thumb.Bottom : P.X >= G.Thumb.Right);
  }
}

// Capturing the mouse makes the release come to this window even when it happens off the bar.
void StartRepeat(HWND Wnd, int Bar, unsigned Code) {
  Held() = {Wnd, Bar, Code};
  SetCapture(Wnd);
  SetSystemTimer(Wnd, kRepeatTimer, kFirstDelay);
}

// Ends the held press: the timer stops and the window gets SB_ENDSCROLL.
void EndRepeat() {
  // Held is cleared before SB_ENDSCROLL is sent, so a handler that runs then sees no held press.
  const THeld H = std::exchange(Held(), THeld{});
  if (!H.Wnd) return;
  KillSystemTimer(H.Wnd, kRepeatTimer);
  SendScroll(H.Wnd, H.Bar, SB_ENDSCROLL, 0);
}

}  // namespace

// Timers with other IDs are ignored, and a timer left running on a window that no longer holds the
// press is killed. Each tick re-arms the timer at 50 ms, so the first step waits 200 ms and the
// rest follow every 50 ms. A step, at position 0, is sent only while the pointer is over the part
// pressed; the timer keeps running until the release.
void ScrollBarSystemTimer(TWinControl* Wnd, unsigned IDEvent) {
  if (IDEvent != kRepeatTimer) return;
  const THeld H = Held();
  if (H.Wnd != Wnd) {
    KillSystemTimer(Wnd, kRepeatTimer);
    return;
  }
  if (GetCapture() != Wnd) {   // the mouse went elsewhere without a release reaching us
    EndRepeat();
    return;
  }
  SetSystemTimer(Wnd, kRepeatTimer, kRepeatDelay);
  TPoint Cursor;
  GetCursorPos(Cursor);
  if (OnHeldPart(H, WindowPoint(Wnd, Cursor))) SendScroll(Wnd, H.Bar, H.Code, 0);
}

// A held arrow or page press ends with SB_ENDSCROLL.
void ScrollBarCancelMode(TWinControl* Wnd) {
  if (Held().Wnd == Wnd) EndRepeat();
  // A thumb drag ends where it got to.
  for (int Bar : {SB_VERT, SB_HORZ}) {
    auto It = Bars().find({Wnd, Bar});
    if (It != Bars().end() && It->second.State.Tracking) ScrollBarEndTrack(Wnd, Bar);
  }
}

// True means the press landed on a shown bar and was used, even a bar with both arrows disabled. A
// press on the thumb only starts tracking, and the first move sends SB_THUMBTRACK. An arrow or the
// track first ends any earlier held press and sends one step.
bool ScrollBarMouseDown(HWND Wnd, TPoint P) {
  const TRect Inner = InnerRect(Wnd);
  for (int Bar : {SB_VERT, SB_HORZ}) {
    if (!(Wnd->WindowStyle() & StyleBit(Bar))) continue;
    const TBarGeometry G = Geometry(Wnd, Bar, Inner);
    if (!G.Whole.Contains(P)) continue;
    TBar& B = BarOf(Wnd, Bar);
    if (B.State.Disabled == ESB_DISABLE_BOTH) return true;
    const bool Vert = Bar == SB_VERT;
    if (G.Thumb.Contains(P)) {
      B.DragOffset = Vert ? P.Y - G.Thumb.Top : P.X - G.Thumb.Left;
      B.State.Tracking = true;
      SetCapture(Wnd);
      return true;
    }
    // An arrow or the track: one step now, more while the button is held (SB_ENDSCROLL
    // comes with the release).
    unsigned Code;
    if (G.Arrow1.Contains(P)) Code = SB_LINEUP;
    else if (G.Arrow2.Contains(P)) Code = SB_LINEDOWN;
    else Code = (Vert ? P.Y < G.Thumb.Top : P.X < G.Thumb.Left) ? SB_PAGEUP : SB_PAGEDOWN;
    EndRepeat();
    SendScroll(Wnd, Bar, Code, 0);
    // The step's handler may destroy the window, in which case no repeat starts.
    if (IsWindow(Wnd)) StartRepeat(Wnd, Bar, Code);
    return true;
  }
  return false;
}

// The corner square lies in neither bar's rectangle, so it answers HTNOWHERE.
int ScrollBarHitTest(HWND Wnd, TPoint P) {
  const TRect Inner = InnerRect(Wnd);
  for (int Bar : {SB_VERT, SB_HORZ})
    if ((Wnd->WindowStyle() & StyleBit(Bar)) && Geometry(Wnd, Bar, Inner).Whole.Contains(P))
      return Bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  return HTNOWHERE;
}

// The pointer's place, less the offset of the press inside the thumb, is clamped to the room
// beside the thumb and scaled to the positions: room 180, span 90 and At 90 give nMin + 45. Room
// is at least 1, so a thumb filling the track does not divide by zero.
bool ScrollBarMouseMove(HWND Wnd, TPoint P) {
  if (Held().Wnd == Wnd) return true;   // the repeat follows the pointer by itself
  for (int Bar : {SB_VERT, SB_HORZ}) {
    auto It = Bars().find({Wnd, Bar});
    if (It == Bars().end() || !It->second.State.Tracking) continue;
    const TBarGeometry G = Geometry(Wnd, Bar, InnerRect(Wnd));
    const SCROLLINFO& I = It->second.State.Info;
    const bool Vert = Bar == SB_VERT;
    const int TrackLen = Vert ? G.Track.Height() : G.Track.Width();
    const int ThumbLen = Vert ? G.Thumb.Height() : G.Thumb.Width();
    const int At = (Vert ? P.Y - G.Track.Top : P.X - G.Track.Left) - It->second.DragOffset;
    const int Span = MaxPos(I) - I.nMin;
    const int Room = std::max(1, TrackLen - ThumbLen);
    ScrollBarTrack(Wnd, Bar, I.nMin + int((long long)std::clamp(At, 0, Room) * Span / Room));
    return true;
  }
  return false;
}

// A held press lets the capture go before EndRepeat sends SB_ENDSCROLL; a thumb drag ends its
// track first and then lets the capture go. False means the release was not the bar's.
bool ScrollBarMouseUp(HWND Wnd, TPoint) {
  if (Held().Wnd == Wnd) {
    ReleaseCapture();
    EndRepeat();
    return true;
  }
  for (int Bar : {SB_VERT, SB_HORZ}) {
    auto It = Bars().find({Wnd, Bar});
    if (It == Bars().end() || !It->second.State.Tracking) continue;
    ScrollBarEndTrack(Wnd, Bar);
    ReleaseCapture();
    return true;
  }
  return false;
}

// --- ScrollWindowEx ------------------------------------------------------------------------------

namespace {

// Changed by SetScrollWindowCopies; when off, ScrollWindowEx paints the whole area again instead
// of moving pixels.
bool CopyWhenScrolling = true;

// The parts of Area left without a picture when its pixels move by DX, DY: a band along one
// edge per moving axis.
std::vector<TRect> UncoveredParts(const TRect& Area, int DX, int DY) {
  std::vector<TRect> Parts;
  if (DX > 0) Parts.push_back({Area.Left, Area.Top, std::min(Area.Right, Area.Left + DX), Area.Bottom});
  if (DX < 0) Parts.push_back({std::max(Area.Left, Area.Right + DX), Area.Top, Area.Right, Area.Bottom});
  if (DY > 0) Parts.push_back({Area.Left, Area.Top, Area.Right, std::min(Area.Bottom, Area.Top + DY)});
  if (DY < 0) Parts.push_back({Area.Left, std::max(Area.Top, Area.Bottom + DY), Area.Right, Area.Bottom});
  return Parts;
}

// Moves the pixels on the screen; false when they cannot move (no window shown, a child window
// or the caret over the area, copying switched off) and the whole area must paint again.
bool CopyPixels(HWND Wnd, int DX, int DY, const TRect& Area) {
  TWindowSurface* Surface = TWindowInternals::Surface(Wnd);
  if (!CopyWhenScrolling || !Surface || (DX == 0 && DY == 0)) return false;
  TRect Common;
  for (int I = 0; I < Wnd->ControlCount(); ++I) {
    auto* Child = dynamic_cast<TWinControl*>(Wnd->Controls(I));
    if (Child && Child->Visible() && IntersectRect(Common, Child->BoundsRect(), Area)) return false;
  }
  const TCaretState Caret = GetCaretState();
  if (Caret.Owner == Wnd && Caret.HideCount == 0 && IntersectRect(Common, Caret.Rect, Area)) return false;
  TRect OnWindow = Area;
  const TRect In = Wnd->NonClientInsets();
  OffsetRect(OnWindow, In.Left, In.Top);
  auto* Widget = static_cast<QWidget*>(Surface->Widget());
  if (!Widget->isVisible()) return false;
  Widget->scroll(DX, DY, QRect(OnWindow.Left, OnWindow.Top, OnWindow.Width(), OnWindow.Height()));
  return true;
}

}  // namespace

void SetScrollWindowCopies(bool On) { CopyWhenScrolling = On; }

bool ScrollWindowCopies() { return CopyWhenScrolling; }

// The area is the given rectangle or the client area, cut to Clip. SW_SCROLLCHILDREN moves the
// controls whose top-left corner lies inside Scroll, or all of them when there is none. When the
// pixels were copied only the uncovered bands are invalidated, otherwise the whole area. The
// region argument is not used.
int ScrollWindowEx(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip, void*,
                   TRect* Update, unsigned Flags) {
  if (!Wnd) return ERROR_REGION;
  TRect Area = Scroll ? *Scroll : Wnd->ClientRect();
  if (Clip) IntersectRect(Area, Area, *Clip);
  if (Flags & SW_SCROLLCHILDREN) {
    for (int I = 0; I < Wnd->ControlCount(); ++I) {
      TControl* C = Wnd->Controls(I);
      if (Scroll && !Scroll->Contains(C->BoundsRect().TopLeft())) continue;
      C->SetBounds(C->Left() + DX, C->Top() + DY, C->Width(), C->Height());
    }
  }
  const std::vector<TRect> Parts = UncoveredParts(Area, DX, DY);
  // The band the move uncovers; the bounds of two bands.
  TRect Uncovered;
  // Update gets the bounds of the bands, not their exact shape: DX 10 and DY 10 on 0,0,100,100
  // give bands 0,0,10,100 and 0,0,100,10, whose bounds are the whole area.
  for (const TRect& R : Parts) UnionRect(Uncovered, Uncovered, R);
  if (Update) *Update = Uncovered;
  const bool Copied = !Area.IsEmpty() && CopyPixels(Wnd, DX, DY, Area);
  if (Flags & SW_INVALIDATE) {
    if (!Copied) Wnd->InvalidateRect(&Area, (Flags & SW_ERASE) != 0);
    else
      for (const TRect& R : Parts) Wnd->InvalidateRect(&R, (Flags & SW_ERASE) != 0);
  }
  return Uncovered.IsEmpty() ? NULLREGION : SIMPLEREGION;
}

// Always invalidates what is uncovered, without erasing, and fails only when there is no window.
bool ScrollWindow(HWND Wnd, int DX, int DY, const TRect* Scroll, const TRect* Clip) {
  return ScrollWindowEx(Wnd, DX, DY, Scroll, Clip, nullptr, nullptr, SW_INVALIDATE) != ERROR_REGION;
}
