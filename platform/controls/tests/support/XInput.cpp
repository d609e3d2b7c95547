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
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"

namespace xinput {

bool Available() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  return Platform && std::string(Platform) == "xcb" && XTestAvailable();
}

int Bound(int Ms) {
  static const double Room = [] {
    const char* Set = std::getenv("VORENTA_TEST_TIME_ROOM");
    const double Value = Set ? std::atof(Set) : 0;
    return Value > 0 ? Value : 4.0;
  }();
  return static_cast<int>(Ms * Room);
}

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Bound(TimeoutMs));
  while (!Done()) {
    if (std::chrono::steady_clock::now() > End) return false;
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void WaitPainted() {
  // Each round paints what is pending and waits for the server to have done it; the server's
  // answers to that (exposures of a window just mapped) are painted by the next round.
  for (int Round = 0; Round < 3; ++Round) {
    Application->ProcessMessages();
    QGuiApplication::sync();
  }
  Application->ProcessMessages();
}

void Type(const std::string& Text) {
  static const std::pair<char, const char*> Signs[] = {
      {' ', "space"}, {'-', "minus"}, {'.', "period"}, {',', "comma"}, {'\'', "apostrophe"},
      {'/', "slash"}, {'=', "equal"}, {';', "semicolon"}};
  for (char C : Text) {
    std::string Name(1, C);
    for (const auto& [Sign, Sym] : Signs)
      if (C == Sign) Name = Sym;
    if (C >= 'A' && C <= 'Z') Name = "shift+" + std::string(1, char(C - 'A' + 'a'));
    Key(Name);
  }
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

bool AllowsAction(TWinControl* Form, const char* Action) {
  return NativeAtomListHolds(WindowOf(Form), "_NET_WM_ALLOWED_ACTIONS", Action);
}

bool FrameExtents(TWinControl* Form, TRect& Extents) { return NativeFrameExtents(WindowOf(Form), Extents); }

TRect WindowScreenRect(TWinControl* Form) { return NativeScreenRect(WindowOf(Form)); }

bool IsFramed(TWinControl* Form) { return NativeIsFramed(WindowOf(Form)); }

bool KnowsItsFrame(TWinControl* Form) {
  auto* Widget = static_cast<QWidget*>(Form->Surface());
  return Widget && Widget->frameGeometry() != Widget->geometry();
}

TWhenReady::TWhenReady(std::function<bool()> Ready, std::function<void()> Act)
    : FReady(std::move(Ready)), FAct(std::move(Act)) {
  auto* Timer = new QTimer;
  Timer->setInterval(20);
  // Act runs from a posted call, not from the timer's own call: inside a timer's call the
  // message loops Act waits in would fire no other timer (the program's own among them).
  QObject::connect(Timer, &QTimer::timeout, [this, Timer] {
    if (!FReady()) return;
    Timer->stop();
    QMetaObject::invokeMethod(Timer, [this, Timer] {
      // What was ready when the timer looked may be gone by the time the call comes (a modal
      // window closed or hidden in between): then wait for it again.
      if (!FReady()) {
        Timer->start();
        return;
      }
      FAct();
      FRan = true;
    }, Qt::QueuedConnection);
  });
  Timer->start();
  FTimer = Timer;
}

TWhenReady::~TWhenReady() { delete static_cast<QTimer*>(FTimer); }

TModalAnswer::TModalAnswer(std::function<bool(TCustomForm*)> Matches,
                           std::function<void(TCustomForm*)> Act)
    : FMatches(std::move(Matches)),
      FWhen([this] { return Find() != nullptr; },
            [this, Act = std::move(Act)] {
              TCustomForm* Form = Find();
              if (WaitForWindowFocus(Form)) Act(Form);
              if (Form->Modal() && Form->ModalResult() == mrNone) Form->SetModalResult(mrCancel);
            }) {}

TCustomForm* TModalAnswer::Find() const {
  for (int I = 0; I < Screen->FormCount(); ++I) {
    TCustomForm* F = Screen->Forms(I);
    if (F->Modal() && F->Visible() && FMatches(F)) return F;
  }
  return nullptr;
}

void* ShownMenu() {
  auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return Menu && Menu->isVisible() && Menu->windowHandle() && Menu->windowHandle()->isExposed()
             ? Menu
             : nullptr;
}

bool MenuItemPoint(void* Menu, const std::string& Caption, TPoint& ScreenPos) {
  auto* M = static_cast<QMenu*>(Menu);
  for (QAction* Action : M->actions()) {
    if (Action->text().remove(QLatin1Char('&')).toStdString() != Caption) continue;
    const QPoint P = M->mapToGlobal(M->actionGeometry(Action).center());
    ScreenPos = {P.x(), P.y()};
    return true;
  }
  return false;
}

}  // namespace xinput
