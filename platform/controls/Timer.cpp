// Timer.cpp - TTimer over a hidden window's timer 1.
#include "platform/controls/Timer.h"

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/WinApi.h"

// Registers the three properties with their getters and setters; Enabled defaults to true and
// Interval to 1000.
REGISTER_CLASS(TTimer) {
  Class.Property("Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
      .Property("Interval", &TTimer::Interval, &TTimer::SetInterval, 1000u)
      .Property("OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer);
}

// The hidden window that receives the timer's WM_TIMER.
class TTimer::TTimerWindow : public TWinControl {
public:
  explicit TTimerWindow(TTimer* Owner) : TWinControl(nullptr), FTimer(Owner) { SetVisible(false); }
  void Dispatch(TMessage& Message) override {
    // Only WM_TIMER is taken here and turned into the timer's event; every other message goes on
    // to the base handling.
    if (Message.Msg == WM_TIMER) {
      FTimer->Timer();
      return;
    }
    TWinControl::Dispatch(Message);
  }

private:
  TTimer* FTimer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FWindow(std::make_unique<TTimerWindow>(this)) {}

// Timer 1 is killed while the hidden window still exists, since FWindow is destroyed only after
// this body.
TTimer::~TTimer() { KillTimer(FWindow.get(), 1); }

void TTimer::SetEnabled(bool Value) {
  FEnabled = Value;
  UpdateTimer();
}

void TTimer::SetInterval(unsigned Value) {
  FInterval = Value;
  UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent Value) {
  FOnTimer = std::move(Value);
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Every change first kills timer 1, so setting a new interval restarts the count. The timer runs
  // again only when it is enabled, the interval is nonzero and a handler is set; Interval 0, for
  // example, leaves it stopped.
  KillTimer(FWindow.get(), 1);
  if (FEnabled && FInterval != 0 && FOnTimer) SetTimer(FWindow->Handle(), 1, FInterval);
}

void TTimer::Timer() {
  RaiseEvent(this, FOnTimer, this);
}
