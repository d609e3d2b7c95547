// SizeGripZk.cpp - the size grip of the drop-downs.
#include "gridlib/toolkit/SizeGripZk.h"

#include <algorithm>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Canvas.h"

namespace {

// Sets a flag for the lifetime of the guard.
class TFlagGuard {
public:
  explicit TFlagGuard(bool& Flag) : FFlag(Flag) { FFlag = true; }
  ~TFlagGuard() { FFlag = false; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
  bool& FFlag;
};

// A point drawn for the bottom-right corner, mirrored into Position's corner.
TPoint Mirrored(TSizeGripPostion Position, TPoint P, int Width, int Height) {
  // Mirrors a point drawn in bottom-right coordinates into the grip's corner. A left corner flips
  // X, so with Width 17 the point X = 3 lands at 17 - 1 - 3 = 13. A top corner flips Y the same
  // way, and a bottom-right grip is returned unchanged.
  if (Position == sgpTopLeft || Position == sgpBottomLeft) P.X = Width - 1 - P.X;
  if (Position == sgpTopLeft || Position == sgpTopRight) P.Y = Height - 1 - P.Y;
  return P;
}

}  // namespace

REGISTER_CLASS(TSizeGripZk) {}

// Returns the three vertices of the grip's window region for its corner. For a bottom-right grip
// 16 x 16 the vertices are (0, 16), (16, 16) and (16, 0), so the half beside the bottom-right
// corner is kept.
std::vector<TPoint> SizeGripTriangle(TSizeGripPostion Position, int Width, int Height) {
  const int W = Width, H = Height;
  switch (Position) {
    case sgpTopLeft: return {{0, 0}, {W - 1, 0}, {0, H - 1}};
    case sgpTopRight: return {{1, 0}, {W, 0}, {W, H - 1}};
    case sgpBottomLeft: return {{0, 0}, {0, H}, {W, H}};
    // Bottom-right breaks out to the shared return below, which also serves any value outside the
    // four named corners.
    case sgpBottomRight: break;
  }
  return {{0, H}, {W, H}, {W, 0}};
}

// csCaptureMouse keeps the mouse messages of a drag coming here, and MouseMove only resizes while
// GetCapture() is this control. The grip starts as large as a system vertical scroll bar's arrow.
TSizeGripZk::TSizeGripZk(TComponent* AOwner) : TCustomControl(AOwner) {
  TControlStyle Style = ControlStyle();
  Style << csReplicatable << csCaptureMouse;
  SetControlStyle(Style);
  SetBounds(0, 0, GetSystemMetrics(SM_CXVSCROLL), GetSystemMetrics(SM_CYVSCROLL));
  SetColor(clBtnFace);
}

// Recreating the window runs CreateWnd again, which reshapes the region, moves the grip into the
// new corner and resets its cursor.
void TSizeGripZk::SetPosition(TSizeGripPostion Value) {
  if (FPosition == Value) return;
  FPosition = Value;
  RecreateWnd();
}

// Without a handle there is no region to change yet; CreateWnd applies the flag once the window
// exists.
void TSizeGripZk::SetTriangleWindow(bool Value) {
  if (FTriangleWindow == Value) return;
  FTriangleWindow = Value;
  if (HandleAllocated()) UpdateWindowRegion();
}

void TSizeGripZk::ChangePosition(TSizeGripChangePosition NewPosition) {
  SetPosition(ChangedGripPosition(FPosition, NewPosition));
}

// The window region needs a handle, so it is applied only after the base class has created the
// window.
void TSizeGripZk::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateWindowRegion();
}

void TSizeGripZk::UpdateWindowRegion() {
  if (FTriangleWindow) {
    const std::vector<TPoint> Triangle = SizeGripTriangle(FPosition, Width(), Height());
    SetWindowRgn(this, &Triangle, true);
  } else {
    SetWindowRgn(this, nullptr, true);
  }
  UpdatePosition();
  // The top-left and bottom-right corners resize along the NW-SE diagonal; the other two resize
  // along NE-SW.
  SetCursor(FPosition == sgpTopLeft || FPosition == sgpBottomRight ? crSizeNWSE : crSizeNESW);
}

// Pins the grip into its corner of the parent's client area. With a 200 x 100 client and a 16 x 16
// bottom-right grip, it moves to (184, 84).
void TSizeGripZk::UpdatePosition() {
  if (!Parent()) return;
  const TRect Client = Parent()->ClientRect();
  const int X = AtRight() ? Client.Width() - Width() : 0;
  const int Y = AtBottom() ? Client.Height() - Height() : 0;
  // While the guard lives, FInternalMove is set, so any SetBounds or MouseMove reached during the
  // move skips its own repositioning.
  TFlagGuard Internal(FInternalMove);
  MoveWindow(this, X, Y, Width(), Height(), true);
}

void TSizeGripZk::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TInUse Use(this);
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  // A bounds change from outside snaps the grip back into its corner. One made by UpdatePosition
  // itself is left alone, so the two calls do not recurse.
  if (!FInternalMove && Parent()) UpdatePosition();
}

void TSizeGripZk::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !Parent()) return;
  // The press is kept in screen coordinates because every later offset is measured from it, not
  // from the previous move.
  FInitScreenMousePos = ClientToScreen({X, Y});
  FOldMouseMovePos = FInitScreenMousePos;
  // FParentRect is used as four sizes, not as a rectangle: client width, client height, outer
  // width and outer height at the press. So Right - Left is the frame width, for example 220 - 200
  // = 20.
  FParentRect = Rect(Parent()->ClientWidth(), Parent()->ClientHeight(), Parent()->Width(),
                     Parent()->Height());
}

void TSizeGripZk::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  const TPoint ScreenPos = ClientToScreen({X, Y});
  // A move is acted on only with the left button held, capture on this control, no internal move
  // running and a parent present. A repeat of the last screen position is dropped.
  if (!Shift.Contains(ssLeft) || GetCapture() != this || FInternalMove || !Parent() ||
      ScreenPos == FOldMouseMovePos)
    return;
  FOldMouseMovePos = ScreenPos;
  ResizeParent(ScreenPos);
  UpdatePosition();
}

// The parent's new bounds from the mouse offset since the press, kept inside the work area:
// a right or bottom grip moves the parent's right or bottom edge, a left or top grip its left
// or top edge (the opposite edge stays).
void TSizeGripZk::ResizeParent(TPoint ScreenPos) {
  TWinControl* P = Parent();
  TRect Work;
  SystemParametersInfo(SPI_GETWORKAREA, 0, &Work, 0);
  TRect Outer;
  GetWindowRect(P, Outer);
  const TPoint ClientOrigin = P->ClientOrigin();
  const int FrameW = FParentRect.Right - FParentRect.Left;   // outer width - client width
  const int FrameH = FParentRect.Bottom - FParentRect.Top;
  const int DX = ScreenPos.X - FInitScreenMousePos.X;
  const int DY = ScreenPos.Y - FInitScreenMousePos.Y;
  const int OldClientW = P->ClientWidth(), OldClientH = P->ClientHeight();

  int ClientW, ClientH;
  TRect NewOuter = Outer;
  if (AtRight()) {
    // A right grip gives a width of the starting client width plus DX. With client 200, DX 30,
    // Outer.Left 900, frame 20 and Work.Right 1200, the sum 900 + 230 + 20 = 1150 stays inside the
    // work area, so the new right edge is 1150.
    ClientW = FParentRect.Left + DX;
    ClientW -= std::max(0, Outer.Left + ClientW + FrameW - Work.Right);
    NewOuter.Right = Outer.Left + std::max(ClientW, 0) + FrameW;
  } else {
    const int Border = ClientOrigin.X - Outer.Left;
    // The right edge stays put, so the outer left edge at the press is Outer.Right minus the outer
    // width at the press. For example 1120 - 220 = 900.
    const int StartLeft = Outer.Right - FParentRect.Right;
    // Dragging left (a negative DX) widens the parent, and the growth is capped by the room left
    // of the starting edge. With DX -40 and room to spare, the client becomes 240 wide and the
    // outer left edge becomes 1120 - 240 - 20 = 860.
    const int Grow = std::min(-DX, StartLeft + Border - Work.Left);
    ClientW = FParentRect.Left + Grow;
    NewOuter.Left = Outer.Right - std::max(ClientW, 0) - FrameW;
  }
  if (AtBottom()) {
    ClientH = FParentRect.Top + DY;
    ClientH -= std::max(0, Outer.Top + ClientH + FrameH - Work.Bottom);
    NewOuter.Bottom = Outer.Top + std::max(ClientH, 0) + FrameH;
  } else {
    const int Border = ClientOrigin.Y - Outer.Top;
    const int StartTop = Outer.Bottom - FParentRect.Bottom;
    const int Grow = std::min(-DY, StartTop + Border - Work.Top);
    ClientH = FParentRect.Top + Grow;
    NewOuter.Top = Outer.Bottom - std::max(ClientH, 0) - FrameH;
  }

  TPoint TopLeft = NewOuter.TopLeft();
  // SetBounds takes coordinates in the grandparent's client space when there is one. Without one,
  // the screen coordinates are used as they are.
  if (P->Parent()) TopLeft = P->Parent()->ScreenToClient(TopLeft);
  P->SetBounds(TopLeft.X, TopLeft.Y, NewOuter.Width(), NewOuter.Height());
  // FParentResized is called only when the client size really changed. A drag clamped at the work
  // area's edge can leave the size as it was.
  if ((P->ClientWidth() != OldClientW || P->ClientHeight() != OldClientH) && FParentResized)
    FParentResized(this);
}

void TSizeGripZk::Paint() {
  TCanvas* C = Canvas();
  const int W = Width(), H = Height();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(Rect(0, 0, W, H));
  // Each group of four lines is drawn as highlight, shadow, shadow and face, which gives the
  // ridged look of the grip.
  static constexpr TColor Colors[] = {clBtnHighlight, clBtnShadow, clBtnShadow, clBtnFace};
  // Lines parallel to the triangle's long side, moving towards the corner.
  for (int I = 0; I < W; I += 4) {
    for (int K = 0; K < 4 && I + K < W; ++K) {
      const int D = I + K;
      C->Pen()->SetColor(Colors[K]);
      const TPoint A = Mirrored(FPosition, {D, H - 1}, W, H);
      // In bottom-right coordinates, line D runs from (D, H-1) to (W-1, D*(H-1)/(W-1)). For a 16 x
      // 16 grip, D = 4 gives (4, 15) to (15, 4), parallel to the long side (0, 15)-(15, 0). The
      // max(..., 1) avoids division by zero when W is 1.
      const TPoint B = Mirrored(FPosition, {W - 1, D * (H - 1) / std::max(W - 1, 1)}, W, H);
      C->MoveTo(A.X, A.Y);
      C->LineTo(B.X, B.Y);
    }
  }
}
