// FrameDrag.cpp - the move and size of a window by the frame it draws itself (FrameDrag.h).
#include "platform/controls/FrameDrag.h"

#include <algorithm>
#include <utility>

#include "platform/controls/Controls_p.h"
#include "platform/controls/WinApi.h"

namespace framedrag {

// The sizing codes HTLEFT through HTBOTTOMRIGHT form one contiguous range, so a single range test
// covers all eight edges and corners alongside the caption.
bool DragsFrame(int Hit) { return Hit == HTCAPTION || (Hit >= HTLEFT && Hit <= HTBOTTOMRIGHT); }

// The result is worked out only from the press point and the current point, so it is the same
// however many moves were handled in between.
TRect DraggedBounds(const TRect& Start, int Hit, TPoint Press, TPoint At, TPoint MinSize) {
  const int DX = At.X - Press.X, DY = At.Y - Press.Y;
  if (Hit == HTCAPTION) return Bounds(Start.Left + DX, Start.Top + DY, Start.Width(), Start.Height());
  TRect R = Start;
  if (!DragsFrame(Hit)) return R;
  // Each moved edge stops MinSize short of the opposite one: Start.Left 100, Start.Right 300,
  // MinSize.X 20 and DX 250 give min(350, 280) = 280, a width of 20.
  if (Hit == HTLEFT || Hit == HTTOPLEFT || Hit == HTBOTTOMLEFT)
    R.Left = std::min(Start.Left + DX, Start.Right - MinSize.X);
  if (Hit == HTRIGHT || Hit == HTTOPRIGHT || Hit == HTBOTTOMRIGHT)
    R.Right = std::max(Start.Right + DX, Start.Left + MinSize.X);
  if (Hit == HTTOP || Hit == HTTOPLEFT || Hit == HTTOPRIGHT)
    R.Top = std::min(Start.Top + DY, Start.Bottom - MinSize.Y);
  if (Hit == HTBOTTOM || Hit == HTBOTTOMLEFT || Hit == HTBOTTOMRIGHT)
    R.Bottom = std::max(Start.Bottom + DY, Start.Top + MinSize.Y);
  return R;
}

}  // namespace framedrag

namespace {

struct TFrameDrag {
  TWinControl* Wnd = nullptr;
  int Hit = HTNOWHERE;
  TPoint Press{};
  TRect Start{};
  TPoint MinSize{};
};

TFrameDrag& Held() {
  // There is one held drag for the whole program: StartFrameDrag overwrites it, and the release or
  // FrameDragCancelMode clears it.
  static TFrameDrag D;
  return D;
}

// A drag counts only while Wnd still holds the capture, so once another window has taken it, moves
// and the release go to normal handling.
bool Dragging(HWND Wnd) { return Wnd && Held().Wnd == Wnd && GetCapture() == Wnd; }

void Place(const TFrameDrag& D, TPoint At) {
  const TRect R = framedrag::DraggedBounds(D.Start, D.Hit, D.Press, At, D.MinSize);
  D.Wnd->SetBounds(R.Left, R.Top, R.Width(), R.Height());
}

}  // namespace

void StartFrameDrag(TWinControl* Wnd, int Hit, TPoint ScreenPos) {
  // A sized window keeps at least its frame.
  const TRect In = Wnd->NonClientInsets();
  Held() = {Wnd, Hit, ScreenPos, Wnd->BoundsRect(), {In.Left + In.Right, In.Top + In.Bottom}};
  SetCapture(Wnd);
}

bool FrameDragMouseMove(HWND Wnd, TPoint ScreenPos) {
  if (!Dragging(Wnd)) return false;
  Place(Held(), ScreenPos);
  return true;
}

bool FrameDragMouseUp(HWND Wnd, TPoint ScreenPos) {
  if (!Dragging(Wnd)) return false;
  // The held drag is cleared before the capture is released, so a move that arrives afterwards
  // finds no drag; the copy D keeps the data for the last placing.
  const TFrameDrag D = std::exchange(Held(), TFrameDrag{});
  ReleaseCapture();
  // The release's point may be one no handled move had.
  Place(D, ScreenPos);
  return true;
}

void FrameDragCancelMode(TWinControl* Wnd) {
  // Drops the drag without a last placing, so the window stays where the last handled move put it.
  if (Held().Wnd == Wnd) Held() = {};
}
