// GuardedSlot.h - slots for Qt's signals that never let an exception into Qt's delivery.
//
// Qt is built without exception support: an exception leaving a slot (a menu's aboutToShow
// running a handler, a file dialog's signal, a queued call) would run through Qt's frames
// without their clean-up, or end the program. A guarded slot shows it with the application's
// exception display instead, as the windows' event handlers do, and the program goes on.
#pragma once

#include <functional>
#include <utility>

// Runs Step; an exception it raises is shown by the application's exception display and the
// mouse capture a failed press may have left ends. A thrown object that is no exception is
// shown as one with an empty message.
void RunGuarded(const std::function<void()>& Step);

template <class TSlot>
class TGuardedSlot {
public:
  explicit TGuardedSlot(TSlot Slot) : FSlot(std::move(Slot)) {}
  // Callable with exactly the arguments the slot takes: Qt finds how many of a signal's
  // arguments to pass by trying.
  template <class... TArgs>
  auto operator()(TArgs&&... Args) const
      -> decltype(std::declval<const TSlot&>()(std::forward<TArgs>(Args)...), void()) {
    RunGuarded([&] { FSlot(std::forward<TArgs>(Args)...); });
  }

private:
  TSlot FSlot;
};

// The slot to connect in place of Slot: QObject::connect(Menu, &QMenu::aboutToShow,
// Guarded([Item] { Item->Click(); })).
template <class TSlot>
TGuardedSlot<TSlot> Guarded(TSlot Slot) {
  return TGuardedSlot<TSlot>(std::move(Slot));
}
