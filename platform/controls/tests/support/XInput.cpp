// XInput.cpp - the program's side of the X-server tests' input: waiting on the message loop and
// the platform windows of our forms (XInputX11.cpp talks to the X server).
#include "platform/controls/tests/support/XInput.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/tests/TimeRoom.h"

namespace xinput {

bool Available() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  return Platform && std::string(Platform) == "xcb" && XTestAvailable();
}

namespace {

// The window of the innermost modal loop the program runs: a menu's (run by a loop of its own),
// else the toolkit's modal window on top (a system dialog, a form modal over another), else a
// modal form the toolkit does not count (one with no window to be modal over).
QWidget* InnermostModal() {
  if (auto* Menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()); Menu && Menu->isVisible()) return Menu;
  if (QWidget* W = QApplication::activeModalWidget(); W && W->isVisible()) return W;
  for (int I = Screen->FormCount() - 1; I >= 0; --I) {
    TCustomForm* F = Screen->Forms(I);
    if (F->Modal() && F->Visible() && F->Surface()) return static_cast<QWidget*>(F->Surface());
  }
  return nullptr;
}

TCustomForm* FormOf(const QWidget* W) {
  for (int I = 0; I < Screen->FormCount(); ++I)
    if (Screen->Forms(I)->Surface() == W) return Screen->Forms(I);
  return nullptr;
}

// A form's loop ends at its next turn once it has a modal result; a dialog's or a menu's as it
// hides.
bool StillOpen(const QWidget* W) {
  if (!W || !W->isVisible()) return false;
  const TCustomForm* F = FormOf(W);
  return !F || (F->Modal() && F->ModalResult() == mrNone);
}

std::string NameOf(const QWidget* W) {
  const std::string Title = "\"" + W->windowTitle().toStdString() + "\"";
  if (const TCustomForm* F = FormOf(W)) return "form " + ToUtf8(F->ClassName()) + " \"" + ToUtf8(F->Caption()) + "\"";
  if (const auto* Box = qobject_cast<const QMessageBox*>(W))
    return "message box " + Title + " (" + Box->text().toStdString() + ")";
  if (qobject_cast<const QFileDialog*>(W)) return "file dialog " + Title;
  if (qobject_cast<const QMenu*>(W)) return "menu";
  return std::string(W->metaObject()->className()) + " " + Title;
}

// Closed as a user's Escape closes it: a form cancelled, a dialog rejected, a menu left with
// nothing chosen.
void CloseModal(QWidget* W) {
  if (TCustomForm* F = FormOf(W)) return F->SetModalResult(mrCancel);
  if (auto* D = qobject_cast<QDialog*>(W)) return D->reject();
  W->close();
}

int UnansweredBound = 15000;
int AnsweredCloseBound = 1000;

// The modal windows the answers running now (TWhenReady's acts, innermost last) answer.
std::vector<QPointer<QWidget>>& Answering() {
  static std::vector<QPointer<QWidget>> Windows;
  return Windows;
}

// While a test waits on the message loop (WaitFor, WaitPainted, an answer that waits for its
// moment), a modal loop that no answer runs in ends after a bound: its window is closed and the
// test fails naming it. The loop of a modal window that nobody answers would otherwise hold the
// test until the test runner kills it, saying nothing of what it waited for.
class TModalWatch {
public:
  static void Enter() {
    if (Users()++ > 0) return;
    Seen() = nullptr;
    Timer() = new QTimer;
    Timer()->setInterval(100);
    QObject::connect(Timer(), &QTimer::timeout, [] { Look(); });
    Timer()->start();
  }
  static void Leave() {
    if (--Users() > 0) return;
    delete Timer();
    Timer() = nullptr;
  }

private:
  static int& Users() {
    static int Count = 0;
    return Count;
  }
  static QTimer*& Timer() {
    static QTimer* T = nullptr;
    return T;
  }
  // The window without an answer last looked at, and since when it was.
  static QPointer<QWidget>& Seen() {
    static QPointer<QWidget> W;
    return W;
  }
  static void Look() {
    static std::optional<TBound> Since;
    QWidget* W = InnermostModal();
    if (!W || std::find(Answering().begin(), Answering().end(), W) != Answering().end()) {
      Seen() = nullptr;
      return;
    }
    if (W != Seen()) {
      Seen() = W;
      Since.emplace(UnansweredBound);
      return;
    }
    if (!Since->Passed()) return;
    Seen() = nullptr;
    ADD_FAILURE() << "xinput: the " << NameOf(W) << " waited " << int(Since->RealMs() / 1000)
                  << " s for an answer that did not come; closed";
    CloseModal(W);
  }
};

struct TModalWatchScope {
  TModalWatchScope() { TModalWatch::Enter(); }
  ~TModalWatchScope() { TModalWatch::Leave(); }
  TModalWatchScope(const TModalWatchScope&) = delete;
  TModalWatchScope& operator=(const TModalWatchScope&) = delete;
};

}  // namespace

bool WaitFor(const std::function<bool()>& Done, int TimeoutMs) {
  const TModalWatchScope Watch;
  TBound Bound(TimeoutMs);
  while (!Done()) {
    if (Bound.Passed()) return false;
    Application->ProcessMessages();
    // What the messages just handled brought is seen at once; only a wait on others (the X
    // server, another process) sleeps between looks.
    if (Done()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

namespace {

// Counts the paints, update requests and exposures the application handles.
class TPaintCounter final : public QObject {
public:
  unsigned long Count = 0;
  bool eventFilter(QObject*, QEvent* Event) override {
    switch (Event->type()) {
      case QEvent::Paint: case QEvent::UpdateRequest: case QEvent::UpdateLater: case QEvent::Expose:
        ++Count;
        break;
      default:
        break;
    }
    return false;
  }
};

// A paint still to come: a window whose update the toolkit put off to a timer of its own (the
// window's update request waits for the next frame), or a window shown on the screen that the
// server has not yet exposed (its first paint waits for that, and the toolkit's reader of the
// connection may hand the exposure over after the round trip that followed the map).
bool AnyUpdatePending() {
  QAbstractEventDispatcher* Dispatcher = QAbstractEventDispatcher::instance();
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  for (QWindow* W : QGuiApplication::topLevelWindows()) {
    if (Dispatcher && !Dispatcher->registeredTimers(W).isEmpty()) return true;
    if (W->isVisible() && !W->isExposed() && W->geometry().intersects(Screen)) return true;
  }
  return false;
}

}  // namespace

void WaitPainted() {
  // Each round paints what is pending and waits for the server to have done it; the server's
  // answers to that (exposures of a window just mapped) are painted by the next round. Done
  // after a round that painted nothing with no update put off, at least three rounds; a
  // loaded machine may need many more, up to the bound.
  const TModalWatchScope Watch;
  TPaintCounter Counter;
  qApp->installEventFilter(&Counter);
  TBound Bound(5000);
  for (int Round = 0;; ++Round) {
    const unsigned long Before = Counter.Count;
    Application->ProcessMessages();
    QGuiApplication::sync();
    Application->ProcessMessages();
    const bool Quiet = Counter.Count == Before && !AnyUpdatePending();
    if ((Round >= 2 && Quiet) || Bound.Passed()) break;
    if (AnyUpdatePending()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  qApp->removeEventFilter(&Counter);
}

namespace {

// The head of an event of the X input extension from a device (XIDeviceEvent), as xcb hands
// it: the wire's first 32 bytes, the full sequence number xcb puts after them, then the rest.
struct TXIDeviceEvent {
  uint8_t ResponseType, Extension;
  uint16_t Sequence;
  uint32_t Length;
  uint16_t EventType, DeviceId;
  uint32_t Time, Detail, Root, Event, Child, FullSequence;
  int32_t RootX, RootY, EventX, EventY;
  uint16_t ButtonsLength, ValuatorsLength, SourceId;
};
static_assert(offsetof(TXIDeviceEvent, SourceId) == 56);

// The input events the program's X connection has handed to it: core ones, and those of the X
// input extension that came through a master device, which Qt takes the pointer's from.
// Counted before Qt handles (or drops) them, so an event counts whatever the program then does
// with it. The extension's events of a slave device (the XTest pointer itself, which Qt
// listens to as well) are left out: Qt does nothing with their presses, and they come ahead of the
// master's, which a window manager's grab may hold back. Counted, they let a click be taken
// for arrived, and the next input be sent, before the press and release the program acts on
// came; the two clicks then meet in the server, which passes on neither the first's release
// nor the second's press.
class TInputCounter final : public QAbstractNativeEventFilter {
public:
  unsigned long KeyPresses = 0, KeyReleases = 0, ButtonPresses = 0, ButtonReleases = 0;

  bool nativeEventFilter(const QByteArray& Type, void* Message, qintptr*) override {
    if (Type != "xcb_generic_event_t") return false;
    const auto* Event = static_cast<const xcb_generic_event_t*>(Message);
    int Kind = Event->response_type & 0x7f;
    if (Kind == XCB_GE_GENERIC) {
      const auto* Generic = static_cast<const xcb_ge_event_t*>(Message);
      if (Generic->pad0 != FXInputOpcode) return false;
      Kind = Generic->event_type;   // XI_KeyPress.. XI_ButtonRelease share the core numbers
      if (Kind < XCB_KEY_PRESS || Kind > XCB_BUTTON_RELEASE) return false;
      // A slave's own event names it twice; one a master passes on names the slave as source.
      const auto* Device = static_cast<const TXIDeviceEvent*>(Message);
      if (Device->DeviceId == Device->SourceId) return false;
    }
    switch (Kind) {
      case XCB_KEY_PRESS: ++KeyPresses; break;
      case XCB_KEY_RELEASE: ++KeyReleases; break;
      case XCB_BUTTON_PRESS: ++ButtonPresses; break;
      case XCB_BUTTON_RELEASE: ++ButtonReleases; break;
      default: break;
    }
    return false;
  }

private:
  const int FXInputOpcode = NativeXInputOpcode();
};

TInputCounter& Received() {
  static TInputCounter* Counter = [] {
    auto* C = new TInputCounter;
    QCoreApplication::instance()->installNativeEventFilter(C);
    return C;
  }();
  return *Counter;
}

// Whether the X window is one of the program's (a top-level or one inside it).
bool IsProgramWindow(unsigned long Id) {
  for (; Id > 1; Id = NativeParent(Id))   // 0 and 1: None and PointerRoot
    for (QWindow* W : QGuiApplication::allWindows())
      if (W->handle() && W->winId() == Id) return true;
  return false;
}

// The X input focus is on a window of the program that shows: a box just closed keeps its
// window (hidden) while the focus is on its way back, and a key sent then is lost.
bool FocusIsOnProgram() {
  for (unsigned long Id = NativeFocusWindow(); Id > 1; Id = NativeParent(Id))
    for (QWindow* W : QGuiApplication::allWindows())
      if (W->handle() && W->winId() == Id) return W->isVisible();
  return false;
}

// Keys reach the program only through a window of its own with the X input focus: a user
// waits for the window before typing.
void AwaitKeyFocus(const std::string& What) {
  Received();
  if (FocusIsOnProgram()) return;
  const auto Start = std::chrono::steady_clock::now();
  const bool Came = WaitFor(FocusIsOnProgram);
  const auto Ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - Start);
  if (!Came)
    ADD_FAILURE() << "xinput: " << What << " sent while the X input focus is on no window of the program";
  else  // said, so that a run shows how often the focus was still on its way
    std::fprintf(stderr, "xinput: %s waited %lld ms for the X input focus to come to the program\n",
                 What.c_str(), static_cast<long long>(Ms.count()));
}

void ExpectArrived(const std::string& What, const unsigned long& Count, unsigned long Wanted) {
  if (!WaitFor([&] { return Count >= Wanted; }))
    ADD_FAILURE() << "xinput: " << What << " sent, but the program has not received it";
}

// A window just closed leaves the window manager's frame on the screen until the manager has
// seen the unmap, on a loaded machine later; a click there goes to the manager, and the window
// below never has it. A user clicks what shows.
void AwaitNoFrameLeftAt(TPoint ScreenPos) {
  if (NativeFrameLeftAt(ScreenPos) && !WaitFor([&] { return !NativeFrameLeftAt(ScreenPos); }))
    ADD_FAILURE() << "xinput: the frame of a window closed stays at (" << ScreenPos.X << ", " << ScreenPos.Y << ")";
}

// The motion sent has reached the program: its own connection's round trip to the server
// comes back after every event the server sent it before, and the loop then handles them.
void MotionArrived() {
  QGuiApplication::sync();
  Application->ProcessMessages();
}

// The button held (by ButtonDown) was pressed on a window of the program.
bool HeldOnProgram = false;

// A test that moved the pointer puts it back where the first such test found it as it ends.
// Left where a window of that test was, it would stand over the windows of the tests after
// it (ones driven by simulated input too), which hear it as a move onto them as they appear.
class TPointerHome : public testing::EmptyTestEventListener {
public:
  explicit TPointerHome(TPoint Home) : FHome(Home) {}
  void OnTestEnd(const testing::TestInfo&) override {
    if (!FMoved) return;
    FMoved = false;
    NativeMotion(FHome);
  }
  void Moved() { FMoved = true; }

private:
  TPoint FHome;
  bool FMoved = false;
};

// Called before each pointer move a test sends.
void PointerMoving() {
  static TPointerHome* Home = [] {
    auto* Listener = new TPointerHome(NativePointer());
    testing::UnitTest::GetInstance()->listeners().Append(Listener);  // gtest owns it
    return Listener;
  }();
  Home->Moved();
}

// The keys a combination names: "ctrl+shift+a" three.
int KeysNamedIn(const std::string& Combo) { return 1 + int(std::count(Combo.begin(), Combo.end(), '+')); }

}  // namespace

void Key(const std::string& Combo) {
  AwaitKeyFocus("the key " + Combo);
  const unsigned long Before = Received().KeyReleases;
  const int Count = NativeKeys(Combo);
  if (Count != KeysNamedIn(Combo)) ADD_FAILURE() << "xinput: no key has a name of \"" << Combo << "\"";
  ExpectArrived("the key " + Combo, Received().KeyReleases, Before + unsigned(Count));
}

void KeyDown(const std::string& Name) {
  AwaitKeyFocus("the key " + Name + " (down)");
  const unsigned long Before = Received().KeyPresses;
  NativeKeyEvent(Name, true);
  ExpectArrived("the key " + Name + " (down)", Received().KeyPresses, Before + 1);
}

void KeyUp(const std::string& Name) {
  AwaitKeyFocus("the key " + Name + " (up)");
  const unsigned long Before = Received().KeyReleases;
  NativeKeyEvent(Name, false);
  ExpectArrived("the key " + Name + " (up)", Received().KeyReleases, Before + 1);
}

void MoveTo(TPoint ScreenPos) {
  PointerMoving();
  NativeMotion(ScreenPos);
  MotionArrived();
}

// A press where a window of the program is has arrived once the program has received it; a
// press elsewhere (a window manager's frame) goes to another program.
void ButtonDown() {
  AwaitNoFrameLeftAt(NativePointer());
  HeldOnProgram = IsProgramWindow(NativeWindowAt(NativePointer()));
  const unsigned long Before = Received().ButtonPresses;
  NativeButton(1, true);
  if (HeldOnProgram) ExpectArrived("the button's press", Received().ButtonPresses, Before + 1);
}

void ButtonUp() {
  // The release goes where the press went, unless the program handed the move to a window
  // manager meanwhile: it is sent once the motion before it has arrived, and not waited for.
  MotionArrived();
  NativeButton(1, false);
  HeldOnProgram = false;
}

void Click(TPoint ScreenPos, int Button) {
  PointerMoving();
  NativeMotion(ScreenPos);
  MotionArrived();
  AwaitNoFrameLeftAt(ScreenPos);
  const bool OnProgram = IsProgramWindow(NativeWindowAt(ScreenPos));
  const unsigned long Before = Received().ButtonReleases;
  NativeButton(Button, true);
  NativeButton(Button, false);
  if (OnProgram) ExpectArrived("a click", Received().ButtonReleases, Before + 1);
}

void Drag(TPoint From, TPoint To) {
  constexpr int Steps = 8;
  MoveTo(From);
  ButtonDown();
  for (int I = 1; I <= Steps; ++I) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    MoveTo({From.X + (To.X - From.X) * I / Steps, From.Y + (To.Y - From.Y) * I / Steps});
  }
  ButtonUp();
}

void Type(const std::string& Text) {
  for (char C : Text) {
    const std::string Combo = NativeTypingKey(C);
    if (Combo.empty()) {
      ADD_FAILURE() << "xinput: no key types the character " << int(static_cast<unsigned char>(C)) << " of \""
                    << Text << "\"";
      continue;
    }
    Key(Combo);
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

namespace {

// Act answers the modal window innermost as it begins: while it runs the watch leaves that
// window to it, and a window still open when it has ended (the answer gave up, or a step of it
// failed) is closed, so that its loop ends, and the test fails naming it.
void Answer(const std::function<void()>& Act) {
  const QPointer<QWidget> Answered = InnermostModal();
  Answering().push_back(Answered);
  struct TPop {
    ~TPop() { Answering().pop_back(); }
  } Pop;
  Act();
  if (!Answered || WaitFor([&] { return !StillOpen(Answered); }, AnsweredCloseBound)) return;
  ADD_FAILURE() << "xinput: the " << NameOf(Answered) << " stayed open after its answer; closed";
  CloseModal(Answered);
}

}  // namespace

int SetUnansweredBound(int Ms) { return std::exchange(UnansweredBound, Ms); }
int SetAnsweredCloseBound(int Ms) { return std::exchange(AnsweredCloseBound, Ms); }

bool AnsweredWindowShows() {
  return !Answering().empty() && StillOpen(Answering().back());
}

bool ModalWindowActive() {
  QWidget* W = InnermostModal();
  return W && W->windowHandle() && W->windowHandle()->isExposed() &&
         QGuiApplication::focusWindow() == W->windowHandle() && ActiveWindow() == W->winId();
}

TWhenReady::TWhenReady(std::function<bool()> Ready, std::function<void()> Act)
    : FReady(std::move(Ready)), FAct(std::move(Act)) {
  TModalWatch::Enter();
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
      Answer(FAct);
      FRan = true;
    }, Qt::QueuedConnection);
  });
  Timer->start();
  FTimer = Timer;
}

TWhenReady::~TWhenReady() {
  delete static_cast<QTimer*>(FTimer);
  TModalWatch::Leave();
}

TModalAnswer::TModalAnswer(std::function<bool(TCustomForm*)> Matches,
                           std::function<void(TCustomForm*)> Act)
    : FMatches(std::move(Matches)),
      FWhen([this] { return Find() != nullptr; },
            [this, Act = std::move(Act)] {
              TCustomForm* Form = Find();
              if (WaitForWindowFocus(Form)) Act(Form);
              else ADD_FAILURE() << "xinput: the form " << ToUtf8(Form->ClassName()) << " \""
                                 << ToUtf8(Form->Caption()) << "\" never got the X input focus";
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
