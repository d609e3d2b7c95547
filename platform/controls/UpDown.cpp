// UpDown.cpp - the up-down buttons, drawn by us.
#include "platform/controls/UpDown.h"

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/PublishedMembers.h"

#include <algorithm>

#include "platform/controls/StdCtrls.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

REGISTER_CLASS(TUpDown) {
  Class.Property("Min", &TUpDown::Min, &TUpDown::SetMin, 0)
      .Property("Max", &TUpDown::Max, &TUpDown::SetMax, 100)
      .Property("Increment", &TUpDown::Increment, &TUpDown::SetIncrement, 1)
      .Property("Position", &TUpDown::Position, &TUpDown::SetPosition, 0)
      .Property("Associate", &TUpDown::Associate, &TUpDown::SetAssociate)
      .Property("DoubleBuffered", &TUpDown::DoubleBuffered, &TUpDown::SetDoubleBuffered, false);
  PublishControlMembers(Class);
}

TUpDown::TUpDown(TComponent* AOwner) : TCustomControl(AOwner) {
  // OnClick follows each step, not each button release.
  SetControlStyle(ControlStyle() - TControlStyle{csClickEvents});
  SetBounds(0, 0, 17, 21);
}

void TUpDown::SetMin(int Value) {
  FMin = Value;
  // Re-applies the position so it is clamped into the new range and the associate's text is
  // rewritten.
  SetPosition(FPosition);
}

void TUpDown::SetMax(int Value) {
  FMax = Value;
  SetPosition(FPosition);
}

int TUpDown::Position() const {
  if (auto* Edit = dynamic_cast<TCustomEdit*>(FAssociate)) {
    int Value = 0;
    // A whole number typed into an edit associate takes precedence over the stored position and is
    // clamped the same way; text that is not a number falls back to FPosition.
    if (TryStrToInt(Trim(Edit->Text()), Value)) return std::clamp(Value, FMin, std::max(FMin, FMax));
  }
  return FPosition;
}

// The associate's OnChange may free this control, or the form.
void TUpDown::SetPosition(int Value) {
  const TInUse Use(this);
  // The upper bound is at least FMin, so Max below Min pins the position at Min: with Min 5 and
  // Max 3, any value gives 5.
  FPosition = std::clamp(Value, FMin, std::max(FMin, FMax));
  if (FAssociate) FAssociate->SetText(IntToStr(FPosition));
  Invalidate();
}

void TUpDown::SetAssociate(TWinControl* Value) {
  // The free notification moves with the association, so Notification clears the pointer when the
  // associate is freed.
  if (FAssociate) FAssociate->RemoveFreeNotification(this);
  FAssociate = Value;
  if (!FAssociate) return;
  FAssociate->FreeNotification(this);
  PlaceBesideAssociate();
  SetPosition(FPosition);
}

void TUpDown::PlaceBesideAssociate() {
  // The buttons join the associate's parent and sit against its right edge, keeping their own
  // width but taking its top and height.
  if (FAssociate->Parent() && Parent() != FAssociate->Parent()) SetParent(FAssociate->Parent());
  SetBounds(FAssociate->Left() + FAssociate->Width(), FAssociate->Top(), Width(),
            FAssociate->Height());
}

void TUpDown::StepBy(bool Up) {
  const TInUse Use(this);
  // Reads Position, so a number typed into the associate is the base of the step: text 42 with
  // increment 1 gives 43 going up.
  SetPosition(Position() + (Up ? FIncrement : -FIncrement));
  // This Click takes the place of the click events removed in the constructor.
  Click();
}

void TUpDown::Paint() {
  TCanvas* C = Canvas();
  const int Half = ClientHeight() / 2;
  TRect Top = Rect(0, 0, ClientWidth(), Half), Bottom = Rect(0, Half, ClientWidth(), ClientHeight());
  DrawFrameControl(C, Top, DFC_SCROLL, DFCS_SCROLLUP);
  DrawFrameControl(C, Bottom, DFC_SCROLL, DFCS_SCROLLDOWN);
}

void TUpDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  // The upper half steps up: with a height of 21, Half is 10, so Y 0 to 9 is up.
  if (Button == mbLeft && Enabled()) StepBy(Y < ClientHeight() / 2);
}

void TUpDown::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FAssociate) FAssociate = nullptr;
}
