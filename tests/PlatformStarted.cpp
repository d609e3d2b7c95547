// PlatformStarted.cpp - linked into every test program whose tests raise window events: the
// Qt platform is started before the first test, as the program starts it (InitControls, then
// Application->Initialize()), offscreen unless asked otherwise (OffscreenUnlessAsked.cpp).
// Events a test raises through the class library's own calls (SetBounds, Show, the Simulate*
// helpers) then also reach the platform's windows, which deliver their own paints, resizes and
// activations the way they do for users. What a test's windows left to the platform is
// delivered as the test ends (TPendingEventsDelivered).
#include <gtest/gtest.h>

#include "platform/controls/Forms.h"

namespace {

class TPlatformStarted : public testing::Environment {
public:
  void SetUp() override {
    InitControls();
    Application->Initialize();
  }
};

const testing::Environment* const Started = testing::AddGlobalTestEnvironment(new TPlatformStarted);

// A test that frees its forms without running the loop leaves their platform events queued:
// the activation the freed form hands over above all. The program's loop delivers them before
// the next input; a test's simulated press does not wait for them, and the next test would
// meet them in its first ProcessMessages - an old "application inactive" in the middle of its
// drag, which cancels the drag. So each test's events are delivered as it ends.
class TPendingEventsDelivered : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    if (Application) Application->ProcessMessages();
  }
};

const bool Delivered = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new TPendingEventsDelivered);
  return true;
}();

}  // namespace
