// UnderWindowManager.h - the fixture of the tests that run on the X server under a window
// manager, as the program's users run it: skipped off X, the platform started, openbox
// running for the test's life.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/controls/tests/support/XInput.h"

namespace xinput {

// Skips the test without X input (not the xcb platform, or no XTest); otherwise starts the
// controls and the application and then openbox (the test fails when it does not start), and
// only then runs SetUpWindows, so that a fixture's windows are made managed. The window
// manager ends after the test's own members and TearDown: its windows go first.
class UnderWindowManager : public ::testing::Test {
protected:
  void SetUp() final;
  // A fixture's own windows and state, made once the window manager runs.
  virtual void SetUpWindows() {}

private:
  std::unique_ptr<TWindowManager> FManager;
};

}  // namespace xinput
