// XInput.cpp - the program's side of the X-server tests' input: waiting on the message loop and
// the platform windows of our forms (XInputX11.cpp talks to the X server).
#include "platform/controls/tests/support/XInput.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

namespace xinput {

bool Available() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  return Platform && std::string(Platform) == "xcb" && XTestAvailable();
}

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs);
  while (!Done()) {
    if (std::chrono::steady_clock::now() > End) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

unsigned ScreenPixel(TPoint ScreenPos) {
  const QImage Shot = QGuiApplication::primaryScreen()->grabWindow(0, ScreenPos.X, ScreenPos.Y, 1, 1).toImage();
  const QRgb P = Shot.pixel(0, 0);
  return unsigned(qRed(P)) | unsigned(qGreen(P)) << 8 | unsigned(qBlue(P)) << 16;
}

unsigned long WindowOf(TWinControl* Form) {
  auto* Widget = static_cast<QWidget*>(Form->Surface());
  return Widget ? Widget->winId() : 0;
}

namespace {
bool WaitExposed(QWidget* Widget) {
  return WaitFor([&] {
    return Widget->isVisible() && Widget->windowHandle() && Widget->windowHandle()->isExposed();
  });
}
}  // namespace

void FocusWindowOf(TWinControl* Form) {
  auto* Widget = static_cast<QWidget*>(Form->Surface());
  if (!Widget) return;
  WaitExposed(Widget);
  FocusNativeWindow(Widget->winId());
  WaitFor([&] { return QGuiApplication::focusWindow() == Widget->windowHandle(); });
}

bool WaitForWindowFocus(TWinControl* Form) {
  auto* Widget = static_cast<QWidget*>(Form->Surface());
  return Widget && WaitExposed(Widget) &&
         WaitFor([&] { return QGuiApplication::focusWindow() == Widget->windowHandle(); });
}

unsigned long TransientFor(TWinControl* Form) { return NativeTransientFor(WindowOf(Form)); }

bool HasWindowState(TWinControl* Form, const char* State) {
  return NativeWindowHasState(WindowOf(Form), State);
}

TRect WindowScreenRect(TWinControl* Form) { return NativeScreenRect(WindowOf(Form)); }

bool IsFramed(TWinControl* Form) { return NativeIsFramed(WindowOf(Form)); }

bool KnowsItsFrame(TWinControl* Form) {
  auto* Widget = static_cast<QWidget*>(Form->Surface());
  return Widget && Widget->frameGeometry() != Widget->geometry();
}

}  // namespace xinput
