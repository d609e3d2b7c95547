// UnderWindowManager.cpp - the X tests' fixture under a window manager.
#include "platform/controls/tests/support/UnderWindowManager.h"

#include "platform/controls/Forms.h"

namespace xinput {

void UnderWindowManager::SetUp() {
  if (!Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest (run under Xvfb)";
  InitControls();
  Application->Initialize();
  FManager = std::make_unique<TWindowManager>();
  ASSERT_TRUE(FManager->Running()) << "openbox did not start";
  SetUpWindows();
}

}  // namespace xinput
