// LoopWakeTest.cpp - window timers keep running while a loop nested in a handler waits (a
// platform dialog's loop, as a message box runs it, or a modal form's), whatever opened it: a
// posted message, a posted call, a timer's own tick, an event of the window system (a key, a
// click), a call when the loop is idle; one loop inside another; timers started and killed
// while the loop waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/PostedCalls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/rtl/tests/TimeRoom.h"

// A namespace of its own: the test sources share unity batches.
namespace loop_wake {

constexpr unsigned WM_OPEN_LOOP = WM_USER + 71;
constexpr int PlatformOpen = QEvent::User + 71;

using time_room::TBound;

// A platform timer that runs Ended once the bound has passed: armed for what is left of it at
// the room of the moment, and again until it has.
void EndAfter(QTimer& Timer, TBound& Bound, std::function<void()> Ended) {
  Timer.setSingleShot(true);
  QObject::connect(&Timer, &QTimer::timeout, [&Timer, &Bound, Ended = std::move(Ended)] {
    if (Bound.Passed()) return Ended();
    Timer.start(Bound.LeftMs());
  });
  Timer.start(Bound.LeftMs());
}

enum class TOpener { Message, PostedCall, TimerTick, PlatformEvent, IdleCall, Count };
enum class TLoop { PlatformDialog, ModalForm, Count };

const char* OpenerName(TOpener O) {
  static const char* Names[] = {"a posted message", "a posted call", "a timer's tick",
                                "a platform event", "a call when idle"};
  return Names[int(O)];
}

// One nested loop of a case: what opens it, what it is, and what changes while it waits.
struct TLevel {
  TOpener Opener = TOpener::Message;
  TLoop Loop = TLoop::PlatformDialog;
  bool StartsTimer = false;   // a timer started while it waits
  bool KillsTimer = false;    // one of the running timers killed while it waits
};

struct TCase {
  bool DriverIdle = false;           // no timer ran before the case: nothing armed to wake
  bool TimersBeforeOpener = true;    // the timers started in the same turn the opener is sent
  std::vector<unsigned> Intervals;   // the timers running when the first loop opens
  std::vector<TLevel> Levels;
  std::string Name() const {
    std::string N = DriverIdle ? "idle; " : "";
    N += std::to_string(Intervals.size()) + (TimersBeforeOpener ? " timers before" : " timers after");
    for (const TLevel& L : Levels)
      N += std::string("; ") + (L.Loop == TLoop::ModalForm ? "modal form" : "dialog loop") + " from " +
           OpenerName(L.Opener) + (L.StartsTimer ? ", a timer started" : "") +
           (L.KillsTimer ? ", a timer killed" : "");
    return N;
  }
};

// The window of the case's timers: counts each timer's ticks; WM_OPEN_LOOP or the next tick
// of any of them runs what opens the next loop.
class TTickWindow : public TWinControl {
public:
  TTickWindow() : TWinControl(nullptr) { HandleNeeded(); }
  std::map<unsigned, int> Ticks;
  std::function<void()> OpenOnMessage, OpenOnTick;
  std::function<void()> OnTick;   // after every tick
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_TIMER) {
      ++Ticks[unsigned(M.WParam)];
      RunOnce(OpenOnTick);
      if (OnTick) OnTick();
      return;
    }
    if (M.Msg == WM_OPEN_LOOP) {
      RunOnce(OpenOnMessage);
      return;
    }
    TWinControl::Dispatch(M);
  }
  static void RunOnce(std::function<void()>& Open) {
    auto Fn = std::move(Open);
    Open = nullptr;
    if (Fn) Fn();
  }
};

// A receiver of the window system's events: its handler runs straight from the platform's
// delivery, as a key's or a click's does.
class TPlatformReceiver : public QObject {
public:
  std::function<void()> Open;
  bool event(QEvent* E) override {
    if (E->type() != PlatformOpen) return QObject::event(E);
    auto Fn = std::move(Open);
    Open = nullptr;
    if (Fn) Fn();
    return true;
  }
};

// Lets the timer driver run out: no timer, and the driver's last arming (at most the cases'
// longest interval, 49 ms) passed and what it queued delivered, so nothing is armed to wake.
void DrainWithoutTimers() {
  const QTimer* Driver = QCoreApplication::instance()->findChild<QTimer*>(QStringLiteral("TimerDriver"));
  for (TBound Bound(1000); Driver && Driver->isActive() && NextTimerDue() < 0 && !Bound.Passed();)
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  QCoreApplication::processEvents();
}

// A dialog answerer for the test's span: a handler's exception would show a box, counted
// there instead.
struct TAnswerer {
  TAnswerer() : Answers(new TTestDialogAnswerer), Previous(SetDialogService(std::unique_ptr<IDialogService>(Answers))) {}
  ~TAnswerer() { SetDialogService(std::move(Previous)); }
  TTestDialogAnswerer* Answers;
  std::unique_ptr<IDialogService> Previous;
};

class TCaseRun {
public:
  TCaseRun(const TCase& C, std::mt19937& Random) : FCase(C), FRandom(Random) {}

  // "" when every running timer ticked while each loop waited and after they all closed.
  std::string Run() {
    if (FCase.DriverIdle) DrainWithoutTimers();
    if (FCase.TimersBeforeOpener) StartTimers();
    SendOpener(0);
    if (!FCase.TimersBeforeOpener) StartTimers();
    // The first loop opens from the platform's loop, as the program's own would run it.
    WaitInPlatformLoop([this] {
      NudgeTickOpener();
      return FClosedLevel == 0 || !FWrong.empty();
    });
    if (FWrong.empty() && FClosedLevel != 0) FWrong = " the first loop never opened";
    if (FWrong.empty()) TicksGrow("after the loops closed");
    return FWrong;
  }

  ~TCaseRun() {
    *FAlive = false;
    for (auto& [Id, Interval] : FRunning) KillTimer(&FWindow, Id);
  }

private:
  void StartTimers() {
    for (unsigned Interval : FCase.Intervals) StartTimer(Interval);
  }

  void StartTimer(unsigned Interval) {
    const unsigned Id = ++FNextId;
    FRunning[Id] = Interval;
    SetTimer(&FWindow, Id, Interval);
  }

  // Sends what opens level I's loop.
  void SendOpener(int I) {
    auto Open = [this, I, Alive = FAlive] {
      if (*Alive) OpenLoop(I);
    };
    switch (FCase.Levels[I].Opener) {
      case TOpener::Message:
        FWindow.OpenOnMessage = Open;
        PostMessage(&FWindow, WM_OPEN_LOOP, 0, 0);
        break;
      case TOpener::PostedCall: PostCall(Open); break;
      case TOpener::TimerTick:
        FWindow.OpenOnTick = Open;
        break;
      case TOpener::PlatformEvent:
        FReceiver.Open = Open;
        QCoreApplication::postEvent(&FReceiver, new QEvent(QEvent::Type(PlatformOpen)));
        break;
      case TOpener::IdleCall: Application->CallWhenIdle([Open] { PostCall(Open); }); break;
      case TOpener::Count: break;
    }
  }

  void OpenLoop(int I) {
    const TLevel& L = FCase.Levels[I];
    std::function<void()> Close;
    TForm* Form = nullptr;
    QEventLoop Loop;
    if (L.Loop == TLoop::ModalForm) {
      Form = new TForm(nullptr);
      Close = [Form] { Form->SetModalResult(mrOk); };
    } else {
      Close = [&Loop] { Loop.quit(); };
    }
    // The loop's own work, from a platform timer: the changes, the next loop, then the check.
    QTimer Step;
    Step.setInterval(1);
    int Turn = 0;
    bool InnerOpen = false;
    std::map<unsigned, int> Start;
    TBound Bound(2000);
    QObject::connect(&Step, &QTimer::timeout, [&] {
      if (FWrong.empty() && Bound.Passed())
        FWrong = " while the loop opened from " + std::string(OpenerName(L.Opener)) + " waited," +
                 (InnerOpen && FClosedLevel > I + 1 ? " the next loop never closed;" : "") +
                 Stalled(Start, 2);
      if (!FWrong.empty()) {
        Step.stop();
        Close();
        return;
      }
      if (InnerOpen && FClosedLevel > I + 1) {   // the inner loop waits
        NudgeTickOpener();
        return;
      }
      if (Turn++ == 0) {
        if (L.KillsTimer && FRunning.size() > 1) {
          auto It = std::next(FRunning.begin(), long(FRandom() % FRunning.size()));
          KillTimer(&FWindow, It->first);
          FKilled[It->first] = FWindow.Ticks[It->first];
          FRunning.erase(It);
        }
        if (L.StartsTimer) StartTimer(10 + FRandom() % 40);
        Start = FWindow.Ticks;
        if (I + 1 < int(FCase.Levels.size())) {
          InnerOpen = true;
          SendOpener(I + 1);
          return;
        }
      }
      if (TimersTickedSince(Start, 2)) {
        Step.stop();
        Close();
        return;
      }
      AdvanceTestClock(1000);
    });
    Step.start();
    if (Form) {
      Form->ShowModal();
      delete Form;
    } else {
      Loop.exec();
    }
    FClosedLevel = I;
  }

  // The clock moves only while a tick is awaited: a loop with timers due at each turn is never
  // idle, and a call when idle would wait for ever.
  void NudgeTickOpener() {
    if (FWindow.OpenOnTick) AdvanceTestClock(1000);
  }

  bool TimersTickedSince(std::map<unsigned, int>& Start, int Ticks) {
    for (auto& [Id, Interval] : FRunning)
      if (FWindow.Ticks[Id] < Start[Id] + Ticks) return false;
    for (auto& [Id, At] : FKilled)
      if (FWindow.Ticks[Id] != At) return false;
    return true;
  }

  std::string Stalled(std::map<unsigned, int>& Start, int Ticks) {
    std::string S;
    for (auto& [Id, Interval] : FRunning)
      if (FWindow.Ticks[Id] < Start[Id] + Ticks)
        S += " timer " + std::to_string(Id) + " (" + std::to_string(Interval) + " ms) ticked " +
             std::to_string(FWindow.Ticks[Id] - Start[Id]) + " times;";
    for (auto& [Id, At] : FKilled)
      if (FWindow.Ticks[Id] != At) S += " the killed timer " + std::to_string(Id) + " ticked;";
    return S;
  }

  void TicksGrow(const char* When) {
    std::map<unsigned, int> Start = FWindow.Ticks;
    WaitInPlatformLoop([&] {
      AdvanceTestClock(1000);
      return TimersTickedSince(Start, 2);
    });
    if (!TimersTickedSince(Start, 2)) FWrong = std::string(" ") + When + "," + Stalled(Start, 2);
  }

  // Turns the platform's loop (waiting for events, as the program's does) until Done or the
  // bound; a platform timer wakes it to look.
  static void WaitInPlatformLoop(const std::function<bool()>& Done) {
    TBound Bound(2000);
    QTimer Look;
    Look.start(1);
    while (!Done() && !Bound.Passed())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }

  const TCase& FCase;
  std::mt19937& FRandom;
  TTickWindow FWindow;
  TPlatformReceiver FReceiver;
  std::map<unsigned, unsigned> FRunning;   // id -> interval
  std::map<unsigned, int> FKilled;         // id -> ticks when killed
  unsigned FNextId = 0;
  int FClosedLevel = int(FCase.Levels.size());   // the outermost loop closed so far
  std::string FWrong;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

TCase DrawCase(std::mt19937& Random) {
  auto Pick = [&](int N) { return int(Random() % unsigned(N)); };
  TCase C;
  C.DriverIdle = Pick(8) == 0;
  C.TimersBeforeOpener = Pick(3) != 0;
  const int Timers = 1 + Pick(3);
  for (int I = 0; I < Timers; ++I) C.Intervals.push_back(10 + unsigned(Pick(40)));
  const int Depth = 1 + Pick(2);
  for (int I = 0; I < Depth; ++I) {
    TLevel L;
    L.Opener = TOpener(Pick(int(TOpener::Count)));
    // A modal form's loop never waits on a platform without a screen (nothing can answer it),
    // so it is never idle there.
    if (I > 0 && L.Opener == TOpener::IdleCall && C.Levels[I - 1].Loop == TLoop::ModalForm)
      L.Opener = TOpener::Message;
    L.Loop = Pick(4) == 0 ? TLoop::ModalForm : TLoop::PlatformDialog;
    L.StartsTimer = Pick(3) == 0;
    L.KillsTimer = Pick(3) == 0;
    C.Levels.push_back(L);
  }
  return C;
}

}  // namespace loop_wake

// Cases drawn at random; VORENTA_LOOP_WAKE_SEED repeats a run, VORENTA_LOOP_WAKE_CASES sets its
// size.
TEST(LoopWake, TimersTickWhileANestedLoopWaits) {
  InitControls();
  Application->Initialize();
  loop_wake::TAnswerer Boxes;
  UseTestClock(true);
  const auto [Seed, Cases] = GeneratorRun("VORENTA_LOOP_WAKE", 300);
  std::mt19937 Random(Seed);
  int Failed = 0;
  for (int N = 0; N < Cases && Failed < 5; ++N) {
    const loop_wake::TCase C = loop_wake::DrawCase(Random);
    const std::string Wrong = loop_wake::TCaseRun(C, Random).Run();
    if (!Wrong.empty()) {
      ADD_FAILURE() << "seed " << Seed << ", case " << N << " (" << C.Name() << "):" << Wrong;
      ++Failed;
    }
  }
  UseTestClock(false);
  EXPECT_TRUE(Boxes.Answers->Messages.empty()) << StringToUtf8(Boxes.Answers->Messages[0].Text);
}

// A loop opened inside the delivery of what was queued, when no timer ran before: nothing but
// the timer started in the same turn may wake it (the clock is the real one), and its third
// tick closes the loop.
TEST(LoopWake, ALoopOpenedInTheDeliveryWakesForTheTimerStartedBeforeIt) {
  using namespace loop_wake;
  InitControls();
  Application->Initialize();
  TAnswerer Boxes;
  for (TOpener Opener : {TOpener::Message, TOpener::PostedCall, TOpener::IdleCall}) {
    DrainWithoutTimers();
    TTickWindow Window;
    bool Closed = false, TimedOut = false;
    auto Open = [&] {
      QEventLoop Loop;
      Window.OnTick = [&] {
        if (Window.Ticks[1] == 3) Loop.quit();
      };
      TBound LoopBound(2000);
      QTimer LoopTimer;
      EndAfter(LoopTimer, LoopBound, [&] {
        TimedOut = true;
        Loop.quit();
      });
      Loop.exec();
      Window.OnTick = nullptr;
      Closed = true;
    };
    SetTimer(&Window, 1, 10);
    if (Opener == TOpener::Message) {
      Window.OpenOnMessage = Open;
      PostMessage(&Window, WM_OPEN_LOOP, 0, 0);
    } else if (Opener == TOpener::PostedCall) {
      PostCall(Open);
    } else {
      Application->CallWhenIdle([&] { PostCall(Open); });
    }
    // No platform timer runs meanwhile but the one that ends the wait.
    TBound Bound(4000);
    QTimer BoundTimer;
    bool Ended = false;
    EndAfter(BoundTimer, Bound, [&] { Ended = true; });
    while (!Closed && !Ended)
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(Closed && !TimedOut) << "the loop opened from " << OpenerName(Opener) << " saw "
                                     << Window.Ticks[1] << " ticks";
    KillTimer(&Window, 1);
  }
  EXPECT_TRUE(Boxes.Answers->Messages.empty());
}

// A loop that turns without ever waiting (a pump with a time limit) still gets what is posted
// and every tick.
TEST(LoopWake, ALoopThatNeverWaitsGetsThePostedMessagesAndTheTicks) {
  using namespace loop_wake;
  InitControls();
  Application->Initialize();
  TTickWindow Window;
  bool Delivered = false;
  Window.OpenOnMessage = [&] { Delivered = true; };
  SetTimer(&Window, 1, 10);
  PostMessage(&Window, WM_OPEN_LOOP, 0, 0);
  for (TBound Bound(2000); !(Delivered && Window.Ticks[1] >= 3) && !Bound.Passed();)
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  EXPECT_TRUE(Delivered);
  EXPECT_GE(Window.Ticks[1], 3);
  KillTimer(&Window, 1);
}
