// ProgressBar.cpp - the progress bar, drawn by us.
#include "platform/controls/ProgressBar.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/PublishedMembers.h"

#include <algorithm>

#include "platform/graphics/WinDraw.h"

REGISTER_CLASS(TProgressBar) {
  Class.Property("Min", &TProgressBar::Min, &TProgressBar::SetMin, 0)
      .Property("Max", &TProgressBar::Max, &TProgressBar::SetMax, 100)
      .Property("Position", &TProgressBar::Position, &TProgressBar::SetPosition, 0)
      .Property("Step", &TProgressBar::Step, &TProgressBar::SetStep, 10)
      .Property("BorderWidth", &TProgressBar::BorderWidth, &TProgressBar::SetBorderWidth, 0)
      .Property("DoubleBuffered", &TProgressBar::DoubleBuffered, &TProgressBar::SetDoubleBuffered, false);
  PublishControlMembers(Class);
}

TProgressBar::TProgressBar(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 150, 17);
}

// Max is raised to at least AMin, so SetRange(50, 10) gives the range 50..50, and the position is
// pulled into the new range before the repaint.
void TProgressBar::SetRange(int AMin, int AMax) {
  FMin = AMin;
  FMax = std::max(AMin, AMax);
  FPosition = std::clamp(FPosition, FMin, FMax);
  Invalidate();
}

void TProgressBar::SetPosition(int Value) {
  Value = std::clamp(Value, FMin, FMax);
  if (Value == FPosition) return;
  FPosition = Value;
  Invalidate();
}

// Stepping past Max wraps round to the start and carries the overshoot less one: with Min 0, Max
// 100, Position 95 and Step 10, Next is 105 and the new position is 0 + 4 = 4; SetPosition still
// clamps the result.
void TProgressBar::StepIt() {
  const int Next = FPosition + FStep;
  SetPosition(Next > FMax ? FMin + (Next - FMax - 1) : Next);
}

// Two pixels go to the sunken edge. The width grows in proportion to the position and is worked
// out in 64 bits so that a wide bar times a large range cannot overflow: 150 wide, 0..100 at 25
// gives 148 * 25 / 100 = 37.
int TProgressBar::FilledWidth() const {
  const int Inner = std::max(0, ClientWidth() - 2);
  if (FMax <= FMin) return 0;
  return static_cast<int>(static_cast<long long>(Inner) * (FPosition - FMin) / (FMax - FMin));
}

void TProgressBar::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(R);
  DrawEdge(C, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  const int Filled = FilledWidth();
  if (Filled > 0) {
    C->Brush()->SetColor(clHighlight);
    C->FillRect(Rect(R.Left, R.Top, R.Left + Filled, R.Bottom));
  }
}
