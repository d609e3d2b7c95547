// ControlPaint.cpp - painting of controls: the shifted sub-canvas, WM_PAINT and WM_NCPAINT
// defaults, windowless children, the non-client frame, PaintTo, invalidation; and
// TCustomControl and TGraphicControl.
#include "platform/controls/Controls.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"

namespace {

// Draws into another device, shifted by an offset and kept inside a clip rectangle.
class TShiftedDevice : public TCanvasDevice {
public:
  // Clip is in the target's device pixels. Any clip on the target is first cleared, then the
  // target is limited to Clip alone. This replaces the target's clip rather than intersecting with
  // it, so callers pass a Clip already cut to what the target allows.
  TShiftedDevice(TCanvasDevice* Target, TPoint Offset, TRect Clip)
      : FTarget(Target), FOffset(Offset), FClip(Clip) {
    FTarget->SetClip(nullptr);
    std::vector<TRect> Base{FClip};
    FTarget->SetClip(&Base);
  }
  TCanvasKind Kind() const override { return FTarget->Kind(); }
  // The surface reaches from the shifted origin to the clip's far corner. For example, offset
  // (10,20) with clip (10,20,110,70) gives 100 by 50.
  TSize SurfaceSize() const override { return {FClip.Right - FOffset.X, FClip.Bottom - FOffset.Y}; }
  int PixelsPerInch() const override { return FTarget->PixelsPerInch(); }
  // Rectangles arrive in shifted coordinates. Each is moved to the target and cut to FClip, so a
  // caller can never widen the clip past FClip. Null restores plain FClip. When nothing overlaps,
  // an empty rectangle at FClip's corner is passed, so the target still gets a clip that lets
  // nothing through instead of an empty list.
  void SetClip(const std::vector<TRect>* Rects) override {
    std::vector<TRect> Out;
    if (!Rects) {
      Out.push_back(FClip);
    } else {
      for (TRect R : *Rects) {
        OffsetRect(R, FOffset.X, FOffset.Y);
        TRect C;
        if (IntersectRect(C, R, FClip)) Out.push_back(C);
      }
      if (Out.empty()) Out.push_back({FClip.Left, FClip.Top, FClip.Left, FClip.Top});
    }
    FTarget->SetClip(&Out);
  }
  void PatBlt(const TRect& R, const TDeviceBrush& Brush, unsigned Rop) override {
    FTarget->PatBlt(Shift(R), Brush, Rop);
  }
  void Polyline(const std::vector<TPoint>& Points, const TDevicePen& Pen) override {
    FTarget->Polyline(Shift(Points), Pen);
  }
  void Shape(const TDeviceShape& S, const TDevicePen& Pen, const TDeviceBrush& Brush) override {
    TDeviceShape Moved = S;
    Moved.Bounds = Shift(S.Bounds);
    Moved.Start = Shift(S.Start);
    Moved.End = Shift(S.End);
    Moved.Points = Shift(S.Points);
    FTarget->Shape(Moved, Pen, Brush);
  }
  void Text(const TDeviceText& T) override {
    TDeviceText Moved = T;
    Moved.Origin = Shift(T.Origin);
    Moved.Rect = Shift(T.Rect);
    FTarget->Text(Moved);
  }
  void Image(const TRect& Dest, const TBitmap& Source, const TRect& SrcRect, unsigned Rop,
             int Alpha, std::optional<TColorRef> Transparent) override {
    FTarget->Image(Shift(Dest), Source, SrcRect, Rop, Alpha, Transparent);
  }
  // Reads only add the offset. SetPixel checks FClip itself instead of relying on the target's
  // clip list.
  TColorRef GetPixel(int X, int Y) override { return FTarget->GetPixel(X + FOffset.X, Y + FOffset.Y); }
  void SetPixel(int X, int Y, TColorRef Color) override {
    if (FClip.Contains({X + FOffset.X, Y + FOffset.Y})) FTarget->SetPixel(X + FOffset.X, Y + FOffset.Y, Color);
  }
  bool ReadPixels(const TRect& R, TBitmap& Dest) override { return FTarget->ReadPixels(Shift(R), Dest); }

private:
  TPoint Shift(TPoint P) const { return {P.X + FOffset.X, P.Y + FOffset.Y}; }
  TRect Shift(TRect R) const {
    OffsetRect(R, FOffset.X, FOffset.Y);
    return R;
  }
  std::vector<TPoint> Shift(const std::vector<TPoint>& Points) const {
    std::vector<TPoint> Out;
    Out.reserve(Points.size());
    for (TPoint P : Points) Out.push_back(Shift(P));
    return Out;
  }
  TCanvasDevice* FTarget;
  TPoint FOffset;
  TRect FClip;
};

// The device pixels a canvas's clip allows, or the whole surface.
TRect DeviceClipBounds(TCanvas* Canvas) {
  TClipRegion Clip = Canvas->GetClipRegion();
  TSize Size = Canvas->Device()->SurfaceSize();
  // A zero surface dimension is taken as 1 << 20, so a device without a size is treated as
  // unbounded. With an active clip, the union of its rectangles is cut to the surface. An active
  // clip with no rectangles leaves U empty, so the result is empty.
  TRect Whole = Rect(0, 0, Size.cx ? Size.cx : 1 << 20, Size.cy ? Size.cy : 1 << 20);
  if (!Clip.Active) return Whole;
  TRect U;
  for (const TRect& R : Clip.Rects) UnionRect(U, U, R);
  TRect Result;
  IntersectRect(Result, U, Whole);
  return Result;
}

}  // namespace

// Gives a canvas whose origin is at Offset and which can draw only inside both Clip and the part
// of Target that Target may already draw on. For example, with an identity mapping, Offset (10,20)
// and Clip (10,20,60,40) map to device clip (10,20,60,40). The new canvas then sees a clip box of
// (0,0,50,20).
std::unique_ptr<TCanvas> CreateSubCanvas(TCanvas* Target, TPoint Offset, const TRect& Clip) {
  // Offset and Clip are in Target's logical coordinates; the device works in device pixels.
  TPoint DeviceOffset = Target->LPtoDP(Offset);
  TRect DeviceClip = Target->LPtoDP(Clip);
  TRect Allowed;
  IntersectRect(Allowed, DeviceClip, DeviceClipBounds(Target));
  // With no overlap, a zero-size rectangle at the offset makes the new canvas draw nothing.
  if (Allowed.IsEmpty()) Allowed = {DeviceOffset.X, DeviceOffset.Y, DeviceOffset.X, DeviceOffset.Y};
  auto Canvas = std::make_unique<TCanvas>(
      std::make_unique<TShiftedDevice>(Target->Device(), DeviceOffset, Allowed));
  // The canvas's clip box is the part it may draw on (a window painting a part of itself),
  // not the box from its origin to that part's far corner: painters skip what lies outside.
  OffsetRect(Allowed, -DeviceOffset.X, -DeviceOffset.Y);
  Canvas->SelectClipRegion({true, {Allowed}});
  // Text drawn through the sub-canvas starts with the target's font.
  Canvas->Font()->Assign(Target->Font());
  return Canvas;
}

// Binds Canvas to DC's device with no shift, limited to DC's current clip bounds. DetachCanvas
// undoes this by dropping the device.
void AttachCanvas(TCanvas* Canvas, TCanvas* DC) {
  TRect Clip = DeviceClipBounds(DC);
  Canvas->SetDevice(std::make_unique<TShiftedDevice>(DC->Device(), TPoint{0, 0}, Clip));
  Canvas->SelectClipRegion({true, {Clip}});
}

void DetachCanvas(TCanvas* Canvas) { Canvas->SetDevice(nullptr); }

// What a paint nested in another one on the same canvas takes from it and gives back.
struct TCanvasPaintScope::TOuterPaint {
  std::unique_ptr<TCanvasDevice> Device;
  TCanvasState Saved = 0;  // the clip, the mapping and the pen position
  TFont Font;
  TBrush Brush;
  TPen Pen;
  TCopyMode CopyMode = cmSrcCopy;

  // The state is saved while the canvas still has its device, and only then is the device taken
  // away.
  explicit TOuterPaint(TCanvas* Canvas) : Saved(Canvas->SaveDC()), CopyMode(Canvas->CopyMode()) {
    Font.Assign(Canvas->Font());
    Brush.Assign(Canvas->Brush());
    Pen.Assign(Canvas->Pen());
    Device = Canvas->ReleaseDevice();
  }
  // The device goes back before RestoreDC, so the saved clip, mapping and pen position are
  // restored onto that device.
  void GiveBack(TCanvas* Canvas) {
    Canvas->SetDevice(std::move(Device));
    Canvas->RestoreDC(Saved);
    Canvas->Font()->Assign(&Font);
    Canvas->Brush()->Assign(&Brush);
    Canvas->Pen()->Assign(&Pen);
    Canvas->SetCopyMode(CopyMode);
  }
};

// A canvas that already holds a device is inside another paint, as when a control paints its
// button over an inherited paint on the same canvas. That outer paint is stashed and given back by
// the destructor. Reset levels are cumulative by their order: prBlackPen also makes the brush
// solid, but keeps the pen style.
TCanvasPaintScope::TCanvasPaintScope(TCanvas* Canvas, HDC DC, TFont* Font, TColor Color,
                                     TPaintReset Reset)
    : FCanvas(Canvas) {
  if (Canvas->HandleAllocated()) {
    FOuter = std::make_unique<TOuterPaint>(Canvas);
    // The outer paint's mapping is its own; this paint starts from the window's pixels.
    Canvas->SetMapMode(MM_TEXT);
    Canvas->SetWindowOrg(0, 0);
    Canvas->SetViewportOrg(0, 0);
  }
  AttachCanvas(Canvas, DC);
  Canvas->Font()->Assign(Font);
  Canvas->Brush()->SetColor(Color);
  if (Reset >= prSolidBrush) Canvas->Brush()->SetStyle(bsSolid);
  if (Reset >= prBlackPen) Canvas->Pen()->SetColor(clBlack);
  if (Reset >= prSolidPen) Canvas->Pen()->SetStyle(psSolid);
}

// A nested scope hands the outer device and state back; a top-level scope leaves the canvas
// without a device.
TCanvasPaintScope::~TCanvasPaintScope() {
  if (FOuter) FOuter->GiveBack(FCanvas);
  else DetachCanvas(FCanvas);
}

// --- TWinControl painting ------------------------------------------------------------------------

void TWinControl::WMPaint(TMessage& Message) { DefaultHandler(Message); }

// WParam carries the canvas to draw on. The control paints itself first, then its windowless
// children over it, then clears the whole pending invalid area. A null canvas paints nothing.
void TWinControl::PaintHandler(TMessage& Message) {
  auto* DC = reinterpret_cast<HDC>(Message.WParam);
  if (!DC) return;
  PaintWindow(DC);
  PaintControls(DC, nullptr);
  ValidateRect(nullptr);
}

void TWinControl::PaintWindow(HDC DC) {
  // The native window paints nothing of its own; the background was erased.
  (void)DC;
}

void TWinControl::WMEraseBkgnd(TMessage& Message) {
  auto* DC = reinterpret_cast<HDC>(Message.WParam);
  // An opaque control covers its whole client area, so the fill is skipped. Result 1 reports the
  // background as handled in every case.
  if (!DC || ControlStyle().Contains(csOpaque)) {
    Message.Result = 1;
    return;
  }
  DC->Brush()->SetColor(Color());
  DC->Brush()->SetStyle(bsSolid);
  DC->FillRect(ClientRect());
  Message.Result = 1;
}

// Painting starts at First and runs to the end of FControls, so later controls paint over earlier
// ones. If First is not found, nothing is painted. Windowed children are skipped, as are hidden
// ones and those outside the canvas's visible area. Each remaining child gets a sub-canvas whose
// origin is its top-left corner and that is clipped to its bounds.
void TWinControl::PaintControls(HDC DC, TControl* First) {
  auto It = FControls.begin();
  if (First) It = std::find(FControls.begin(), FControls.end(), First);
  for (; It != FControls.end(); ++It) {
    TControl* C = *It;
    if (dynamic_cast<TWinControl*>(C) || !C->Visible()) continue;
    TRect B = C->BoundsRect();
    if (!DC->RectVisible(B)) continue;
    auto Sub = CreateSubCanvas(DC, B.TopLeft(), B);
    C->Perform(WM_PAINT, WPARAM(Sub.get()), 0);
  }
}

// Shrinks the proposed window rectangle to the client area: two pixels for a client edge, else one
// for a plain border, then the bevel on the chosen edges, then the scroll bars. For example, 100
// by 50 with a client edge and both bevels of width 1 on all sides becomes 96 by 46, then 92 by
// 42.
void TWinControl::WMNCCalcSize(TMessage& Message) {
  auto* R = reinterpret_cast<TRect*>(Message.LParam);
  if (!R) return;
  if (HasClientEdge()) InflateRect(*R, -2, -2);
  else if (HasPlainBorder()) InflateRect(*R, -1, -1);
  if (FBevelKind != bkNone) {
    int Edge = 0;
    if (FBevelInner != bvNone) Edge += FBevelWidth;
    if (FBevelOuter != bvNone) Edge += FBevelWidth;
    if (FBevelEdges.Contains(beLeft)) R->Left += Edge;
    if (FBevelEdges.Contains(beTop)) R->Top += Edge;
    if (FBevelEdges.Contains(beRight)) R->Right -= Edge;
    if (FBevelEdges.Contains(beBottom)) R->Bottom -= Edge;
  }
  ExcludeScrollBars(this, *R);
}

// The border before and after the window exists: the style bits once created, the
// properties before.
// A control whose CreateParams took the border away has none once its window exists.
bool TWinControl::HasClientEdge() const {
  if (FHandleAllocated) return FExStyle & WS_EX_CLIENTEDGE;
  return FBorderStyle == bsSingle && FCtl3D;
}

// Read after the window exists, the style bit reflects whatever CreateParams set.
bool TWinControl::HasPlainBorder() const {
  if (FHandleAllocated) return FStyle & WS_BORDER;
  return FBorderStyle == bsSingle && !FCtl3D;
}

void TWinControl::WMNCPaint(TMessage& Message) { DefaultHandler(Message); }

void TWinControl::WMNCHitTest(TMessage& Message) { DefaultHandler(Message); }

// Draws the frame in the order WMNCCalcSize measures it: bevel outermost, then border, then scroll
// bars in what remains. BF_ADJUST and the inflate shrink R in step, so the two methods must change
// together.
void TWinControl::PaintNonClient(HDC DC) {
  TRect R = Rect(0, 0, Width(), Height());
  if (FBevelKind != bkNone) {
    unsigned Edge = 0;
    if (FBevelInner == bvLowered) Edge |= BDR_SUNKENINNER;
    if (FBevelInner == bvRaised) Edge |= BDR_RAISEDINNER;
    if (FBevelOuter == bvLowered) Edge |= BDR_SUNKENOUTER;
    if (FBevelOuter == bvRaised) Edge |= BDR_RAISEDOUTER;
    unsigned Flags = 0;
    if (FBevelEdges.Contains(beLeft)) Flags |= BF_LEFT;
    if (FBevelEdges.Contains(beTop)) Flags |= BF_TOP;
    if (FBevelEdges.Contains(beRight)) Flags |= BF_RIGHT;
    if (FBevelEdges.Contains(beBottom)) Flags |= BF_BOTTOM;
    if (FBevelKind == bkFlat) Flags |= BF_FLAT;
    if (FBevelKind == bkSoft) Flags |= BF_SOFT;
    DrawEdge(DC, R, Edge, Flags | BF_ADJUST);
  }
  if (HasClientEdge()) {
    DrawEdge(DC, R, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  } else if (HasPlainBorder()) {
    DC->Brush()->SetColor(clWindowFrame);
    DC->FrameRect(R);
    InflateRect(R, -1, -1);
  }
  PaintScrollBars(DC, R);
}

// Renders the control and its windowed descendants into Canvas with its top-left at X,Y. The frame
// goes into the whole bounds, and erase and paint go into the client rectangle. A canvas without a
// device draws nothing.
void TWinControl::PaintTo(TCanvas* Canvas, int X, int Y) {
  if (!Canvas->Device()) return;
  const TRect Whole = Bounds(X, Y, Width(), Height());
  auto Window = CreateSubCanvas(Canvas, {X, Y}, Whole);
  Perform(WM_NCPAINT, WPARAM(Window.get()), 0);
  const TRect Client = Bounds(X + FInsets.Left, Y + FInsets.Top, ClientWidth(), ClientHeight());
  auto ClientDC = CreateSubCanvas(Canvas, Client.TopLeft(), Client);
  ClientDC->Font()->Assign(Font());
  Perform(WM_ERASEBKGND, WPARAM(ClientDC.get()), 0);
  Perform(WM_PAINT, WPARAM(ClientDC.get()), 0);
  for (TControl* C : FControls) {
    auto* W = dynamic_cast<TWinControl*>(C);
    if (!W || !W->Visible()) continue;
    // Child windows are clipped to this control's client area.
    auto Inner = CreateSubCanvas(Canvas, {0, 0}, Client);
    W->PaintTo(Inner.get(), Client.Left + W->Left(), Client.Top + W->Top());
  }
}

// FInvalid grows as a bounding box in client coordinates. The surface works in window coordinates,
// so the area is shifted by the insets. For example, R (0,0,10,10) with insets 2,2 becomes
// (2,2,12,12). A null R invalidates the whole window, frame included.
void TWinControl::InvalidateRect(const TRect* R, bool) {
  TRect Area = R ? *R : ClientRect();
  UnionRect(FInvalid, FInvalid, Area);
  if (auto* S = TWindowInternals::Surface(this)) {
    OffsetRect(Area, FInsets.Left, FInsets.Top);
    S->Invalidate(R ? Area : Rect(0, 0, Width(), Height()));
  }
}

// A rectangle clears FInvalid only if it covers all of it. A partial cover leaves the bounding box
// unchanged, because a box cannot lose just a part.
void TWinControl::ValidateRect(const TRect* R) {
  if (!R) {
    FInvalid = {};
    return;
  }
  TRect Common;
  if (IntersectRect(Common, FInvalid, *R) && Common == FInvalid) FInvalid = {};
}

void TWinControl::Update() {
  // Surfaces paint from the platform's loop; headless, there is nothing to bring up to date.
}

// --- TCustomControl ------------------------------------------------------------------------------

REGISTER_CLASS(TCustomControl) {}

// The canvas is tied to this control but has no device until a paint scope attaches one.
TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Paint() {}

// csCustomPaint is set only while Paint runs. It is cleared even when Paint throws, and the
// exception is passed on.
void TCustomControl::PaintWindow(HDC DC) {
  TCanvasPaintScope Scope(FCanvas.get(), DC, Font(), Color(), prBlackPen);
  FControlState << csCustomPaint;
  try {
    Paint();
  } catch (...) {
    FControlState >> csCustomPaint;
    throw;
  }
  FControlState >> csCustomPaint;
}

// --- TGraphicControl -----------------------------------------------------------------------------

REGISTER_CLASS(TGraphicControl) {}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Paint() {}

// Only WM_PAINT is handled here. Its WParam is the sub-canvas that the parent's PaintControls
// made. The brush is reset to solid, but the pen keeps its settings, unlike TCustomControl's
// paint.
void TGraphicControl::Dispatch(TMessage& Message) {
  if (Message.Msg != WM_PAINT) {
    TControl::Dispatch(Message);
    return;
  }
  auto* DC = reinterpret_cast<HDC>(Message.WParam);
  if (!DC) return;
  TCanvasPaintScope Scope(FCanvas.get(), DC, Font(), Color(), prSolidBrush);
  Paint();
}
