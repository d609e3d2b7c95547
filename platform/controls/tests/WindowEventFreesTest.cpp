// WindowEventFreesTest.cpp - a handler of an event the window system delivers (a paint, a resize
// by the window system, the pointer coming, moving and going, a window activated) that frees
// its control, its parent or its form: what it freed stays until Qt is done delivering the event
// and goes on the loop's next turn; the process lives on. The events come through Qt itself with
// the platform started (offscreen here; the same cases run on X under the X-server label): an
// update and a processed paint, a window resized, the test library's pointer, a window
// activated - never the platform's own calls. A table of every path against the frees and a
// generator of hostile handlers over the whole domain; the same frees around and inside Qt's own
// loops (a message box, the file dialog, a popup menu), and a form freed as its first expose
// moves it. Under the sanitizer build a free carried out inside Qt's delivery is a use after
// free.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/PaintBox.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace {

using THandler = std::function<void()>;

QWidget* WidgetOf(TWinControl* C) { return static_cast<QWidget*>(C->Surface()); }

// Turns the loop until Done holds, without pausing while it keeps having work; false when
// the bound passed.
bool Pump(const std::function<bool()>& Done, int TimeoutMs = 2000) {
  xinput::TBound Bound(TimeoutMs);
  for (int Turn = 0; !Done(); ++Turn) {
    if (Bound.Passed()) return false;
    Application->ProcessMessages();
    if (Turn > 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// The control classes a case places on its form; the paint box and the label have no window.
struct TPlacedClass {
  const char* Name;
  TControl* (*Make)(TComponent* Owner);
};
template <class C>
TControl* Make(TComponent* Owner) {
  return new C(Owner);
}
TControl* MakeListBox(TComponent* Owner) {
  auto* L = new TListBox(Owner);
  L->Items()->Add(u"один");
  return L;
}
TControl* MakeLabel(TComponent* Owner) {
  auto* L = new TLabel(Owner);
  L->SetAutoSize(false);
  L->SetCaption(u"метка");
  return L;
}
const TPlacedClass kClasses[] = {{"panel", Make<TPanel>},   {"edit", Make<TEdit>},      {"button", Make<TButton>},
                           {"list box", MakeListBox}, {"paint box", Make<TPaintBox>}, {"label", MakeLabel}};

struct TScene {
  TForm* Form;
  TWinControl* Parent;
  TControl* Control;
  TForm* Other;   // a second window, for the activation to come from
};

// A path: the event it waits for is armed with the handler once the form is shown and painted,
// then Qt delivers it. Paint paths take their own control class.
struct TPath {
  const char* Name;
  const TPlacedClass* OwnClass;   // nullptr: the case's class
  void (*Arm)(const TScene& S, THandler H);
  void (*Deliver)(const TScene& S);
  // The event comes to another window: of the case's form only the form itself is held.
  bool Bystander = false;
};

TNotifyEvent Notify(THandler H) {
  return [H](TObject*) { H(); };
}
void Update(TWinControl* W) { WidgetOf(W)->update(); }
// The window's size changed the way the window system changes it.
void Resize(const TScene& S) {
  QWidget* W = WidgetOf(S.Form);
  W->resize(W->width() + 30, W->height() + 20);
}
QPoint InWindow(const TScene& S, TPoint ClientPos) {
  const TPoint P = S.Control->ClientToScreen(ClientPos);
  return WidgetOf(S.Form)->mapFromGlobal(QPoint(P.X, P.Y));
}
QWindow* WindowOf(TWinControl* W) { return WidgetOf(W)->windowHandle(); }
void PointerOff(const TScene& S) { QTest::mouseMove(WindowOf(S.Form), QPoint(395, 295)); }
void PointerOn(const TScene& S) { QTest::mouseMove(WindowOf(S.Form), InWindow(S, {5, 5})); }

const TPlacedClass kPaintBox{"paint box", Make<TPaintBox>};
const TPlacedClass kPanel{"panel", Make<TPanel>};

const TPath kPaths[] = {
    {"paint: a paint box's OnPaint, its window updated", &kPaintBox,
     [](const TScene& S, THandler H) { static_cast<TPaintBox*>(S.Control)->SetOnPaint(Notify(H)); },
     [](const TScene& S) { Update(S.Parent); }},
    {"paint: the form's OnPaint, the form updated", nullptr,
     [](const TScene& S, THandler H) { S.Form->SetOnPaint(Notify(H)); },
     [](const TScene& S) { Update(S.Form); }},
    {"resize: the form's OnResize, the window resized", nullptr,
     [](const TScene& S, THandler H) { S.Form->SetOnResize(Notify(H)); }, Resize},
    {"resize: the form's OnCanResize, the window resized", nullptr,
     [](const TScene& S, THandler H) { S.Form->SetOnCanResize([H](TObject*, int&, int&, bool&) { H(); }); },
     Resize},
    {"resize: an aligned panel's OnResize, the window resized", &kPanel,
     [](const TScene& S, THandler H) {
       S.Control->SetAlign(alClient);
       S.Control->SetOnResize(Notify(H));
     },
     Resize},
    {"pointer: OnMouseEnter, the pointer comes", nullptr,
     [](const TScene& S, THandler H) {
       PointerOff(S);
       S.Control->SetOnMouseEnter(Notify(H));
     },
     PointerOn},
    {"pointer: OnMouseMove, the pointer comes", nullptr,
     [](const TScene& S, THandler H) {
       PointerOff(S);
       S.Control->SetOnMouseMove([H](TObject*, TShiftState, int, int) { H(); });
     },
     PointerOn},
    {"pointer: OnMouseLeave, the pointer goes", nullptr,
     [](const TScene& S, THandler H) {
       PointerOff(S);
       PointerOn(S);
       S.Control->SetOnMouseLeave(Notify(H));
     },
     PointerOff},
    {"activation: the form's OnActivate, its window activated", nullptr,
     [](const TScene& S, THandler H) {
       WidgetOf(S.Other)->activateWindow();
       Pump([&] { return Screen->ActiveForm() == S.Other; });
       S.Form->SetOnActivate(Notify(H));
     },
     [](const TScene& S) { WidgetOf(S.Form)->activateWindow(); }},
    {"activation: the form's OnDeactivate, another window activated", nullptr,
     [](const TScene& S, THandler H) { S.Form->SetOnDeactivate(Notify(H)); },
     [](const TScene& S) { WidgetOf(S.Other)->activateWindow(); }, true},
};

bool Alive(TObjectHandle H) { return H != TObjectHandle::Nil && DefaultHandleRegistry().Find(H) != nullptr; }
TObjectHandle HandleOf(TObject* Obj) { return DefaultHandleRegistry().Register(Obj, "TObject"); }

enum class TTarget { Control, Parent, Form };
const char* TargetName(TTarget T) {
  return T == TTarget::Control ? "control" : T == TTarget::Parent ? "parent" : "form";
}

struct TCase {
  const TPath* Path = nullptr;
  const TPlacedClass* Class = nullptr;
  bool OnPanel = false;   // on a panel of the form, else on the form
  bool Owned = true;      // owned by the form, else made by Create(nil)
  std::vector<TTarget> Frees;
  std::vector<bool> PumpAfter;   // per free: Application->ProcessMessages after it
  std::string Name() const {
    std::string S = std::string(Path->Name) + ", " + (Path->OwnClass ? Path->OwnClass : Class)->Name +
                    (Owned ? "" : " made by Create(nil)") + (OnPanel ? " on a panel" : " on the form") + "; frees";
    for (size_t I = 0; I < Frees.size(); ++I)
      S += std::string(" ") + TargetName(Frees[I]) + (PumpAfter[I] ? " and pumps" : "");
    return S;
  }
};

// Shows the case's form, its control and the other window, and makes the form active; what
// did not come about is added to Wrong.
TScene ShowScene(const TCase& C, std::string& Wrong) {
  TScene S{};
  S.Other = new TForm(nullptr);
  S.Other->SetBounds(20, 20, 200, 150);
  S.Form = new TForm(nullptr);
  S.Form->SetBounds(100, 100, 400, 300);
  S.Parent = S.Form;
  if (C.OnPanel) {
    auto* Panel = new TPanel(S.Form);
    Panel->SetParent(S.Form);
    // Aligned, so that an aligned control inside it follows the window's size; the form shows
    // beside it, so that the form's own paint comes.
    Panel->SetWidth(300);
    Panel->SetAlign(alLeft);
    S.Parent = Panel;
  }
  const TPlacedClass* Class = C.Path->OwnClass ? C.Path->OwnClass : C.Class;
  S.Control = Class->Make(C.Owned ? S.Form : nullptr);
  S.Control->SetParent(S.Parent);
  S.Control->SetBounds(20, 20, 120, 60);
  S.Other->Show();
  S.Form->Show();
  // Without a window manager nothing activates a window the X server mapped: the form asks.
  auto Active = [&] { return Screen->ActiveForm() == S.Form && WidgetOf(S.Form)->isActiveWindow(); };
  auto Mapped = [&] { return WindowOf(S.Form)->isExposed() && WindowOf(S.Other)->isExposed(); };
  if (Pump([&] { return Active() || Mapped(); }) && !Active()) WidgetOf(S.Form)->activateWindow();
  if (!Pump(Active)) Wrong += " the form never became active;";
  return S;
}

// Runs one case; an empty result when every property held, else what went wrong.
std::string RunCase(const TCase& C) {
  std::string Wrong;
  const TScene S = ShowScene(C, Wrong);

  const TObjectHandle ControlH = HandleOf(S.Control), ParentH = HandleOf(S.Parent), FormH = HandleOf(S.Form);
  auto HandleFor = [&](TTarget T) {
    return T == TTarget::Control ? ControlH : T == TTarget::Parent ? ParentH : FormH;
  };
  TObject* const Objects[] = {S.Control, S.Parent, S.Form};
  int Ran = 0;
  bool AliveInHandler = true;
  C.Path->Arm(S, [&] {
    if (Ran++) return;
    for (size_t I = 0; I < C.Frees.size(); ++I) {
      if (Alive(HandleFor(C.Frees[I]))) delete static_cast<TComponent*>(Objects[int(C.Frees[I])]);
      if (C.PumpAfter[I]) Application->ProcessMessages();
      // The event runs: nothing in the window it came to is gone.
      AliveInHandler = AliveInHandler && Alive(FormH) && (C.Path->Bystander || (Alive(ControlH) && Alive(ParentH)));
    }
  });
  C.Path->Deliver(S);

  auto Freed = [&](TTarget T) { return std::find(C.Frees.begin(), C.Frees.end(), T) != C.Frees.end(); };
  const bool FormGone = Freed(TTarget::Form) || (Freed(TTarget::Parent) && S.Parent == S.Form);
  const bool ParentGone = FormGone || Freed(TTarget::Parent);
  const bool ControlGone = ParentGone || Freed(TTarget::Control);
  const bool Settled = Pump([&] {
    return Ran > 0 && Alive(ControlH) != ControlGone && Alive(ParentH) != ParentGone && Alive(FormH) != FormGone;
  });
  if (Ran == 0) Wrong += " the handler never ran;";
  if (!AliveInHandler) Wrong += " freed while its event ran;";
  if (!Settled && Ran > 0) {
    if (Alive(ControlH) == ControlGone) Wrong += ControlGone ? " the control stayed;" : " the control went;";
    if (Alive(ParentH) == ParentGone) Wrong += ParentGone ? " the parent stayed;" : " the parent went;";
    if (Alive(FormH) == FormGone) Wrong += FormGone ? " the form stayed;" : " the form went;";
  }
  // A turn more: nothing else goes, and what is left still paints.
  Application->ProcessMessages();
  if (!FormGone && Alive(FormH)) {
    if (Alive(ControlH) != !ControlGone) Wrong += " the control went later;";
    S.Form->SetOnPaint(nullptr);
    S.Form->SetOnResize(nullptr);
    S.Form->SetOnCanResize(nullptr);
    S.Form->SetOnActivate(nullptr);
    S.Form->SetOnDeactivate(nullptr);
    S.Form->Repaint();
  }
  if (!C.Owned && Alive(ControlH)) delete S.Control;
  if (Alive(FormH)) delete S.Form;
  delete S.Other;
  Application->ProcessMessages();
  return Wrong;
}

class WindowEventFrees : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    Application->Initialize();
    Forms = Screen->FormCount();
  }
  void TearDown() override { EXPECT_EQ(Screen->FormCount(), Forms); }
  int Forms = 0;
};

const TTarget kTableFrees[][2] = {{TTarget::Control, TTarget::Control}, {TTarget::Form, TTarget::Form},
                                  {TTarget::Parent, TTarget::Parent},   {TTarget::Control, TTarget::Form},
                                  {TTarget::Form, TTarget::Control}};

}  // namespace

// The paths whose name starts with Group against the frees of the control, its parent and its
// form, alone and in both orders, with and without a turn of the loop after each.
void RunTable(const std::string& Group) {
  for (const TPath& P : kPaths) {
    if (std::string(P.Name).rfind(Group, 0) != 0) continue;
    for (const auto& Frees : kTableFrees)
      for (const bool Pumps : {false, true}) {
        TCase C{&P, &kClasses[0], Frees[0] == TTarget::Parent, true, {Frees[0]}, {Pumps}};
        if (Frees[1] != Frees[0]) {
          C.Frees.push_back(Frees[1]);
          C.PumpAfter.push_back(Pumps);
        }
        EXPECT_EQ(RunCase(C), "") << C.Name();
      }
  }
}

TEST_F(WindowEventFrees, APaintsHandlerFreeingItsWindows) { RunTable("paint"); }
TEST_F(WindowEventFrees, AResizesHandlerFreeingItsWindows) { RunTable("resize"); }
TEST_F(WindowEventFrees, ThePointersHandlerFreeingItsWindows) { RunTable("pointer"); }
TEST_F(WindowEventFrees, AnActivationsHandlerFreeingItsWindows) { RunTable("activation"); }

// Hostile handlers drawn at random: a path, a control class, its parent and owner, and frees
// of the control, its parent and its form in any order, each followed or not by a turn of the
// loop. VORENTA_WINDOW_EVENT_FREES_SEED repeats a run; VORENTA_WINDOW_EVENT_FREES_CASES sets
// its size.
TEST_F(WindowEventFrees, GeneratedHostileHandlers) {
  // A share on X, where each window is the X server's too.
  const bool OnX = QGuiApplication::platformName() == QStringLiteral("xcb");
  const auto [Seed, Cases] = GeneratorRun("VORENTA_WINDOW_EVENT_FREES", OnX ? 300 : 1000);
  std::mt19937 Random(Seed);
  auto Pick = [&](int N) { return int(Random() % unsigned(N)); };
  int Failed = 0;
  for (int N = 0; N < Cases && Failed < 5; ++N) {
    TCase C;
    C.Path = &kPaths[Pick(int(std::size(kPaths)))];
    C.Class = &kClasses[Pick(int(std::size(kClasses)))];
    C.OnPanel = Pick(2);
    C.Owned = Pick(3) != 0;
    const int Count = 1 + Pick(3);
    for (int I = 0; I < Count; ++I) {
      C.Frees.push_back(static_cast<TTarget>(Pick(3)));
      C.PumpAfter.push_back(Pick(3) == 0);
    }
    const std::string Wrong = RunCase(C);
    if (!Wrong.empty()) {
      ADD_FAILURE() << "seed " << Seed << ", case " << N << ": " << C.Name() << ":" << Wrong;
      ++Failed;
    }
  }
}

// A handler that raises inside an event Qt delivers is told by the application's exception
// display, once, and the window goes on: nothing of it is lost inside Qt's own code.
TEST_F(WindowEventFrees, AHandlerRaisingInAWindowSystemEventIsToldAndTheWindowGoesOn) {
  std::vector<String> Told;
  Application->SetOnException([&](TObject*, const Exception& E) { Told.push_back(E.Message()); });
  auto* F = new TForm(nullptr);
  F->SetBounds(10, 10, 200, 150);
  F->Show();
  Application->ProcessMessages();
  int Resizes = 0;
  F->SetOnResize([&](TObject*) {
    ++Resizes;
    throw Exception(u"размер не подходит");
  });
  QWidget* W = WidgetOf(F);
  W->resize(W->width() + 30, W->height() + 20);
  Application->ProcessMessages();
  Application->SetOnException(nullptr);
  EXPECT_GE(Resizes, 1);
  EXPECT_EQ(Told, std::vector<String>(Resizes, u"размер не подходит"));
  EXPECT_TRUE(F->Showing());
  delete F;
}

namespace {

// A loop of Qt's own that the platform runs until the user ends it: a message box, the file
// dialog, a popup menu.
struct TQtLoop {
  const char* Name;
  void (*Run)();
  QWidget* (*Window)();   // the loop's window while it runs, else nullptr
  void (*End)(QWidget* Window);
};
QWidget* ModalOf(const char* Class) {
  QWidget* W = QApplication::activeModalWidget();
  return W && W->inherits(Class) ? W : nullptr;
}
void Reject(QWidget* W) { static_cast<QDialog*>(W)->reject(); }
const TQtLoop kQtLoops[] = {
    {"a message box", [] { ShowMessage(u"сообщение"); }, [] { return ModalOf("QMessageBox"); }, Reject},
    {"the file dialog",
     [] {
       TOpenDialog Dialog(nullptr);
       Dialog.Execute();
     },
     [] { return ModalOf("QFileDialog"); }, Reject},
    {"a popup menu",
     [] {
       TPopupMenu Menu(nullptr);
       auto* Item = new TMenuItem(&Menu);
       Item->SetCaption(u"пункт");
       Menu.Items()->Add(Item);
       Menu.Popup(500, 400);
     },
     [] { return QApplication::activePopupWidget(); }, [](QWidget* W) { W->close(); }},
};

// Where the loop is entered from, and when the form's handler frees the form.
enum class TLoopEntry { AfterTheFree, ThenTheFree, InAnotherWindowsEventThenTheFree };
const char* EntryName(TLoopEntry E) {
  switch (E) {
    case TLoopEntry::AfterTheFree: return "entered right after the handler freed the form";
    case TLoopEntry::ThenTheFree: return "entered, the handler freeing the form inside it";
    case TLoopEntry::InAnotherWindowsEventThenTheFree:
      return "entered from another window's resize, the handler freeing the form inside it";
  }
  return "";
}

// A handler of Path frees its form as Qt delivers the path's event, around or inside Loop;
// the form stays while Qt delivers the event and is gone while Loop still runs. Empty when all
// held, else what went wrong.
std::string RunInQtLoop(const TQtLoop& Loop, const TPath& Path, TLoopEntry Entry) {
  const TCase C{&Path, &kPanel, false, true, {TTarget::Form}, {false}};
  std::string Wrong;
  const TScene S = ShowScene(C, Wrong);
  TForm* Form = S.Form;
  const TObjectHandle FormH = HandleOf(Form);
  int Ran = 0;
  bool AliveInHandler = false;
  Path.Arm(S, [&] {
    if (Ran++) return;
    delete Form;
    AliveInHandler = Alive(FormH);
  });
  // Inside the loop: once its window is up the form is freed, unless it was before, and
  // watched until it is gone or the bound passed; then the loop ends.
  bool LoopRan = false, GoneInLoop = false;
  xinput::TBound Bound(3000);
  QTimer Step;
  QObject::connect(&Step, &QTimer::timeout, [&] {
    QWidget* W = Loop.Window();
    if (!W) return;
    LoopRan = true;
    if (!Ran) Path.Deliver(S);
    GoneInLoop = !Alive(FormH);
    if (!GoneInLoop && !Bound.Passed()) return;
    Step.stop();
    Loop.End(W);
  });
  Step.start(5);
  if (Entry == TLoopEntry::AfterTheFree) Path.Deliver(S);
  if (Entry == TLoopEntry::InAnotherWindowsEventThenTheFree) {
    bool Entered = false;
    S.Other->SetOnResize(Notify([&] {
      if (Entered) return;
      Entered = true;
      Loop.Run();
    }));
    QWidget* W = WidgetOf(S.Other);
    W->resize(W->width() + 30, W->height() + 20);
  } else {
    Loop.Run();
  }
  Step.stop();
  if (!LoopRan) Wrong += " the loop never showed its window;";
  if (Ran == 0) Wrong += " the handler never ran;";
  if (Ran > 0 && !AliveInHandler) Wrong += " freed while Qt delivered its event;";
  if (LoopRan && Ran > 0 && !GoneInLoop) Wrong += " stayed while the loop ran;";
  if (!Pump([&] { return !Alive(FormH); })) {
    Wrong += " never freed;";
    delete Form;
  }
  delete S.Other;
  Application->ProcessMessages();
  return Wrong;
}

}  // namespace

// What a handler freed inside an event Qt delivered goes on the loop's next turn, and that
// turn may be one of Qt's own loops the platform runs (a box the user reads, a menu open):
// the freed window does not stay on screen until that loop ends. The paths of paints, resizes
// and the pointer free right before a loop is entered; inside a loop, where the user's input
// goes to the loop's window, Qt still paints and resizes the form.
TEST_F(WindowEventFrees, WhatAHandlerFreedGoesInsideQtsOwnLoops) {
  for (const TQtLoop& Loop : kQtLoops)
    for (const TPath& Path : kPaths) {
      const std::string Name = Path.Name;
      const bool ReachesTheFormInALoop = Name.rfind("paint", 0) == 0 || Name.rfind("resize", 0) == 0;
      // The window system activates a window later, and the loop's own window takes the
      // activation: the activation paths have no handler run by then.
      if (Name.rfind("activation", 0) == 0) continue;
      for (const TLoopEntry Entry :
           {TLoopEntry::AfterTheFree, TLoopEntry::ThenTheFree, TLoopEntry::InAnotherWindowsEventThenTheFree}) {
        if (Entry != TLoopEntry::AfterTheFree && !ReachesTheFormInALoop) continue;
        EXPECT_EQ(RunInQtLoop(Loop, Path, Entry), "") << Loop.Name << ", " << Path.Name << ", " << EntryName(Entry);
      }
    }
}

// The first expose of a window takes the place the window manager gave it (here Qt moved it
// before it was mapped), which moves its form and asks the form's OnCanResize: a handler that
// frees the form frees it once Qt is done with the expose.
TEST_F(WindowEventFrees, AFormFreedAsItsFirstExposeMovesIt) {
  auto* F = new TForm(nullptr);
  F->SetBounds(100, 100, 300, 200);
  const TObjectHandle FormH = HandleOf(F);
  int Ran = 0;
  bool AliveInHandler = false;
  F->Show();
  WidgetOf(F)->move(160, 140);
  F->SetOnCanResize([&](TObject*, int&, int&, bool&) {
    if (Ran++) return;
    delete F;
    AliveInHandler = Alive(FormH);
  });
  EXPECT_TRUE(Pump([&] { return !Alive(FormH); }));
  EXPECT_EQ(Ran, 1);
  EXPECT_TRUE(AliveInHandler) << "freed while Qt delivered the expose";
}

// The program ends on the event whose handler freed a form: the loop's next turn, which would
// free it, does not come, and Run frees it as it returns (its OnDestroy runs). In a child
// process: the application stays terminated.
TEST_F(WindowEventFrees, WhatTheLastEventFreedGoesAsTheProgramEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        auto* Form = new TForm(nullptr);
        Form->SetBounds(100, 100, 300, 200);
        bool Destroyed = false;
        int Ran = 0;
        Form->SetOnDestroy([&](TObject*) { Destroyed = true; });
        Form->SetOnResize(Notify([&] {
          if (Ran++) return;
          delete Form;
          Application->Terminate();
        }));
        Form->Show();
        QTimer::singleShot(0, [&] {
          QWidget* W = WidgetOf(Form);
          W->resize(W->width() + 30, W->height() + 20);
        });
        Application->Run();
        std::_Exit(Ran == 1 && Destroyed ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
