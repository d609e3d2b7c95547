// A control painted again while its own paint runs (a handler turned the
// message loop): the inner paint draws on its own target, and the outer one
// goes on with its target and state.

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "platform/controls/Controls.h"
#include "platform/graphics/Bitmap.h"

namespace {

class TPaintProbe : public TCustomControl {
public:
  using TCustomControl::TCustomControl;
  std::function<void(TCanvas *)> OnPaint;
  void PaintOn(TCanvas *DC) { PaintWindow(DC); }

protected:
  void Paint() override {
    auto Handler = OnPaint;
    if (Handler)
      Handler(Canvas());
  }
};

TEST(NestedPaint,
     TheOuterPaintKeepsItsTargetAndStateAfterAnInnerPaintOfTheSameControl) {
  for (const bool InnerRaises : {false, true}) {
    SCOPED_TRACE(InnerRaises ? "inner paint raises" : "inner paint ends");
    TPaintProbe Probe(nullptr);
    Probe.SetColor(clLime);
    TBitmap Outer(40, 20), Inner(40, 20);
    Outer.Canvas()->Brush()->SetColor(clWhite);
    Outer.Canvas()->FillRect(Rect(0, 0, 40, 20));
    bool Nested = false;
    Probe.OnPaint = [&](TCanvas *C) {
      if (Nested) {
        // The inner paint starts as any paint does: the control's colour, no
        // outer clip or origin.
        EXPECT_EQ(C->Brush()->Color(), clLime);
        EXPECT_EQ(C->WindowOrg(), TPoint(0, 0));
        C->FillRect(Rect(0, 0, 40, 20));
        C->Brush()->SetColor(clBlue);
        C->Pen()->SetColor(clYellow);
        C->Font()->SetColor(clYellow);
        C->SetWindowOrg(7, 7);
        C->IntersectClipRect(Rect(0, 0, 1, 1));
        if (InnerRaises)
          throw std::runtime_error("inner");
        return;
      }
      C->Brush()->SetColor(clRed);
      C->Pen()->SetColor(clNavy);
      C->Font()->SetColor(clMaroon);
      C->IntersectClipRect(Rect(0, 0, 20, 20));
      C->SetWindowOrg(-2, 0);
      Nested = true;
      try {
        Probe.PaintOn(Inner.Canvas());
      } catch (const std::runtime_error &) {
      }
      Nested = false;
      EXPECT_EQ(C->Brush()->Color(), clRed);
      EXPECT_EQ(C->Pen()->Color(), clNavy);
      EXPECT_EQ(C->Font()->Color(), clMaroon);
      EXPECT_EQ(C->WindowOrg(), TPoint(-2, 0));
      C->FillRect(Rect(0, 0, 40, 20)); // device x 2..: clipped at device x 20
    };
    EXPECT_NO_THROW(Probe.PaintOn(Outer.Canvas()));
    EXPECT_FALSE(Probe.Canvas()->HandleAllocated());
    // The paints clipped the bitmaps' devices through the control's canvas:
    // read them whole.
    Outer.Canvas()->SelectClipRegion({});
    Inner.Canvas()->SelectClipRegion({});
    // The outer target: red from its origin up to its clip, white beyond and
    // before.
    EXPECT_EQ(Outer.Canvas()->Pixels(1, 5), clWhite);
    EXPECT_EQ(Outer.Canvas()->Pixels(2, 5), clRed);
    EXPECT_EQ(Outer.Canvas()->Pixels(19, 5), clRed);
    EXPECT_EQ(Outer.Canvas()->Pixels(20, 5), clWhite);
    // The inner target: the inner paint's fill whole, nothing of the outer clip
    // or origin.
    EXPECT_EQ(Inner.Canvas()->Pixels(0, 5), clLime);
    EXPECT_EQ(Inner.Canvas()->Pixels(39, 5), clLime);
  }
}

} // namespace
