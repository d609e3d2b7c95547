// LoopWaitsTest.cpp - a loop nested in a handler (as a box runs one) ends what the library holds
// for a step of its work when it goes to wait.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "platform/classes/LoopWaits.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/tests/TimeRoom.h"

namespace loop_waits {

int Ends = 0;
void CountEnd() { ++Ends; }

}  // namespace loop_waits

TEST(LoopWaits, ANestedLoopEndsTheHoldsWhenItWaits) {
  using namespace loop_waits;
  InitControls();
  Application->Initialize();
  WhenLoopWaits(CountEnd);
  const int Before = Ends;
  // The loop's own check comes from a platform timer, so between checks it waits.
  QEventLoop Loop;
  QTimer Check;
  time_room::TBound Bound(2000);
  QObject::connect(&Check, &QTimer::timeout, [&] {
    if (Ends > Before || Bound.Passed()) Loop.quit();
  });
  Check.start(5);
  Loop.exec();
  EXPECT_GT(Ends, Before);
}
