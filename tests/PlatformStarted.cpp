// PlatformStarted.cpp - linked into every test program whose tests raise window events: the
// Qt platform is started before the first test, as the program starts it (InitControls, then
// Application->Initialize()), offscreen unless asked otherwise (OffscreenUnlessAsked.cpp).
// Events a test raises through the class library's own calls (SetBounds, Show, the Simulate*
// helpers) then also reach the platform's windows, which deliver their own paints, resizes and
// activations the way they do for users.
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

}  // namespace
