// LoopWake.cpp - wakes the platform's loop for the queued messages and the window timers.
//
// Messages and timers live in our own queue (WinApi.cpp); the platform's loop only learns of
// them through a queued call, and of a timer's due time through the timer driver. A box's loop
// (a platform dialog's, a modal form's) can open inside that very call, where the call's own
// re-arming of the driver is not reached until the box closes. So each time any of the
// platform's loops, however deeply nested, goes to wait for events, it first makes sure it
// will wake: for a message still queued, for a timer due, for the next timer to come.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include "platform/controls/Controls_p.h"
#include "platform/controls/GuardedSlot.h"
#include "platform/controls/WinApi.h"

namespace {

bool DeliveryQueued = false;   // a delivery call is queued on the platform's loop, not yet run

void BeforeTheLoopWaits();

// The single-shot platform timer that wakes the loop when the next window timer is due. It
// belongs to the application object: a new one (tests make several in turn) gets its own.
QTimer* TimerDriver() {
  static QPointer<QTimer> Driver;
  if (Driver) return Driver;
  DeliveryQueued = false;   // a call queued to the driver of an application gone will not run
  Driver = new QTimer(QCoreApplication::instance());
  Driver->setObjectName(QStringLiteral("TimerDriver"));   // a test waits for it to run out
  Driver->setSingleShot(true);
  QObject::connect(Driver, &QTimer::timeout, Guarded([] { WakeMessageLoop(); }));
  if (QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance())
    QObject::connect(Dispatcher, &QAbstractEventDispatcher::aboutToBlock, Driver,
                     Guarded([] { BeforeTheLoopWaits(); }));
  return Driver;
}

void ArmTimerDriver() {
  const long long Next = NextTimerDue();
  if (Next >= 0) TimerDriver()->start(int(std::max(0LL, Next - TimerClock())));
}

// The call is posted to the driver: it goes with the application as the driver does.
void QueueDelivery() {
  QTimer* Driver = TimerDriver();   // first: it clears the flag of an application gone
  if (DeliveryQueued) return;
  DeliveryQueued = true;
  QMetaObject::invokeMethod(
      Driver,
      Guarded([] {
        DeliveryQueued = false;
        DeliverQueuedMessages();
        ArmTimerDriver();
      }),
      Qt::QueuedConnection);
}

void BeforeTheLoopWaits() {
  CheckTimers();   // a timer due now is queued, which wakes the loop
  if (QueuedMessageCount() > 0) QueueDelivery();
  // The delivery call may sit behind the event whose handler opened this loop, posted before
  // that event's delivery began: the platform then sees nothing new to deliver. Waking it makes
  // it look again.
  if (DeliveryQueued) QAbstractEventDispatcher::instance()->wakeUp();
  ArmTimerDriver();
}

}  // namespace

void WakeMessageLoop() {
  if (QCoreApplication::instance()) QueueDelivery();
}
