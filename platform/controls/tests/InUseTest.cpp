// InUseTest.cpp - a form freed while the platform works on it, or on what it holds, stays
// until that work ends, and then goes once: every loop the platform runs (a handler that pumps,
// a timer's tick, a modal loop, a popup menu's loop and its OnPopup, a drag's drop) against
// every way a form is freed (delete, Close with caFree, Release, its owner freed). Headless;
// run under the sanitizer build, a free inside the loop is a use after free.
#include "platform/classes/InUse.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <optional>
#include <string>

#include "platform/controls/DragDrop.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Timer.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Handles.h"

namespace {

enum class TFreeKind { Delete, CloseCaFree, Release, OwnerFreed };
const TFreeKind kFreeKinds[] = {TFreeKind::Delete, TFreeKind::CloseCaFree, TFreeKind::Release,
                                TFreeKind::OwnerFreed};
const char* KindName(TFreeKind K) {
  switch (K) {
    case TFreeKind::Delete: return "delete";
    case TFreeKind::CloseCaFree: return "caFree";
    case TFreeKind::Release: return "Release";
    case TFreeKind::OwnerFreed: return "owner freed";
  }
  return "";
}

// A form at (100, 100), owned by a plain component, with a button, two panels and a timer;
// the free asked for and then the loop turned, as a hostile handler does.
struct TFormUnderUse {
  explicit TFormUnderUse(TFreeKind AKind) : Kind(AKind) {
    Owner = new TComponent(nullptr);
    Form = new TForm(Owner);
    Form->SetBounds(100, 100, 400, 200);
    Form->SetOnDestroy([this](TObject*) { ++Destroyed; });
    Form->SetOnClose([](TObject*, TCloseAction& Action) { Action = caFree; });
    Handle = DefaultHandleRegistry().Register(Form, "TForm");
    Button = new TButton(Form);
    Button->SetParent(Form);
    Button->SetBounds(10, 10, 80, 25);
    Source = Panel(10);
    Target = Panel(150);
    Timer = new TTimer(Form);
    Timer->SetEnabled(false);
    Timer->SetInterval(10);
    Menu = new TPopupMenu(Form);
    Item = new TMenuItem(Form);
    Menu->Items()->Add(Item);
    Item->SetOnClick([this](TObject*) { AliveAtItemClick = Alive(); });
  }
  ~TFormUnderUse() { delete Owner; }
  TCustomControl* Panel(int Left) {
    auto* P = new TCustomControl(Form);
    P->SetParent(Form);
    P->SetBounds(Left, 50, 100, 100);
    return P;
  }
  bool Alive() const { return DefaultHandleRegistry().Find(Handle) != nullptr; }

  void FreeAndPump() {
    switch (Kind) {
      case TFreeKind::Delete: delete Form; break;
      case TFreeKind::CloseCaFree: Form->Close(); break;
      case TFreeKind::Release: Form->Release(); break;
      case TFreeKind::OwnerFreed:
        delete Owner;
        Owner = nullptr;
        break;
    }
    Application->ProcessMessages();
    AliveAfterPump = Alive();
  }

  TFreeKind Kind;
  TComponent* Owner;
  TForm* Form;
  TObjectHandle Handle;
  TButton* Button;
  TCustomControl *Source, *Target;
  TTimer* Timer;
  TPopupMenu* Menu;
  TMenuItem* Item;
  int Destroyed = 0;
  bool AliveAfterPump = false;
  bool AliveAtItemClick = false;
};

TPoint CentreOf(TControl* C) { return C->ClientToScreen({C->Width() / 2, C->Height() / 2}); }

struct TLoopCase {
  const char* Name;
  // Sets the handler up to call FreeAndPump and runs the loop it runs in.
  std::function<void(TFormUnderUse&)> Run;
  bool ClicksItem = false;
};

const TLoopCase kLoops[] = {
    {"a button's click",
     [](TFormUnderUse& F) {
       F.Form->Show();
       F.Button->SetOnClick([&F](TObject*) { F.FreeAndPump(); });
       const TPoint P = CentreOf(F.Button);
       SimulateMouseDown(mbLeft, P);
       SimulateMouseUp(mbLeft, P);
     }},
    {"a timer's tick",
     [](TFormUnderUse& F) {
       F.Timer->SetOnTimer([&F](TObject*) {
         F.Timer->SetEnabled(false);
         F.FreeAndPump();
       });
       UseTestClock(true);
       F.Timer->SetEnabled(true);
       AdvanceTestClock(20);
       Application->ProcessMessages();
       UseTestClock(false);
     }},
    {"a modal loop",
     [](TFormUnderUse& F) {
       TCustomForm::SetModalHookForTests([&F](TCustomForm*) {
         F.FreeAndPump();
         F.Form->SetModalResult(mrOk);
       });
       F.Form->ShowModal();
       TCustomForm::SetModalHookForTests(nullptr);
     }},
    {"a popup menu's loop",
     [](TFormUnderUse& F) {
       TPopupMenu::SetChooser([&F](TPopupMenu*, TPoint) {
         F.FreeAndPump();
         return F.Item;
       });
       F.Menu->Popup(120, 120);
       TPopupMenu::SetChooser(nullptr);
     },
     true},
    {"a popup menu's OnPopup",
     [](TFormUnderUse& F) {
       F.Menu->SetOnPopup([&F](TObject*) { F.FreeAndPump(); });
       TPopupMenu::SetChooser([&F](TPopupMenu*, TPoint) { return F.Item; });
       F.Menu->Popup(120, 120);
       TPopupMenu::SetChooser(nullptr);
     },
     true},
    {"a drag's drop",
     [](TFormUnderUse& F) {
       F.Form->Show();
       F.Source->SetDragMode(dmAutomatic);
       F.Target->SetOnDragOver([](TObject*, TObject*, int, int, TDragState, bool& Accept) { Accept = true; });
       F.Target->SetOnDragDrop([&F](TObject*, TObject*, int, int) { F.FreeAndPump(); });
       bool AliveAtEnd = false;
       F.Source->SetOnEndDrag([&](TObject*, TObject*, int, int) { AliveAtEnd = F.Alive(); });
       SimulateMouseDown(mbLeft, CentreOf(F.Source));
       SimulateMouseMove(CentreOf(F.Target));
       SimulateMouseUp(mbLeft, CentreOf(F.Target));
       F.AliveAfterPump = F.AliveAfterPump && AliveAtEnd;
     }},
};

}  // namespace

TEST(InUse, AFormFreedInsideAnyLoopOfThePlatformGoesOnceTheLoopEnds) {
  InitControls();
  for (const TLoopCase& Loop : kLoops)
    for (TFreeKind Kind : kFreeKinds) {
      SCOPED_TRACE(std::string(Loop.Name) + ", " + KindName(Kind));
      TFormUnderUse F(Kind);
      Loop.Run(F);
      EXPECT_TRUE(F.AliveAfterPump) << "freed under the loop";
      if (Loop.ClicksItem) {
        EXPECT_TRUE(F.AliveAtItemClick) << "the chosen item clicked on a freed form";
      }
      Application->ProcessMessages();
      EXPECT_FALSE(F.Alive()) << "not freed once the loop ended";
      EXPECT_EQ(F.Destroyed, 1);
    }
}

// The free waits for the use, not for the loop's next round: a Release delivered inside the
// handler frees the form as the click returns.
TEST(InUse, AWaitingFreeIsCarriedOutAsTheLastUseEnds) {
  InitControls();
  TFormUnderUse F(TFreeKind::Release);
  F.Form->Show();
  bool AliveInInnerUse = false;
  F.Button->SetOnClick([&](TObject*) {
    F.FreeAndPump();
    {
      const TInUse Inner(F.Button);
    }
    AliveInInnerUse = F.Alive();
  });
  F.Button->Perform(WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5));
  F.Button->Perform(WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(AliveInInnerUse) << "an inner use's end freed what an outer use still holds";
  EXPECT_FALSE(F.Alive());
  EXPECT_EQ(F.Destroyed, 1);
}

// A modal form closed with caFree and shown again at once: the Release still pending reaches
// the second modal loop, which the form goes on running; it goes once that loop has ended.
TEST(InUse, AModalFormClosedWithCaFreeAndShownAgainGoesAfterItsSecondRun) {
  InitControls();
  TFormUnderUse F(TFreeKind::CloseCaFree);
  int Runs = 0;
  bool AliveInSecondRun = false;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    if (++Runs == 2) {
      Application->ProcessMessages();
      AliveInSecondRun = F.Alive() && Form->Modal();
    }
    Form->SetModalResult(mrOk);
  });
  EXPECT_EQ(F.Form->ShowModal(), mrOk);
  EXPECT_EQ(F.Form->ShowModal(), mrOk);
  TCustomForm::SetModalHookForTests(nullptr);
  EXPECT_TRUE(AliveInSecondRun);
  Application->ProcessMessages();
  EXPECT_FALSE(F.Alive());
  EXPECT_EQ(F.Destroyed, 1);
}

// Objects that are not components wait through FreeObject; frees asked for while one waits
// are that free.
TEST(InUse, AnObjectFreedTwiceWhileInUseGoesOnceWhenTheUseEnds) {
  auto* Obj = new TObject;
  const TObjectHandle H = DefaultHandleRegistry().Register(Obj, "TObject");
  {
    const TInUse Use(Obj);
    FreeObject(Obj);
    FreeObject(Obj);
    EXPECT_NE(DefaultHandleRegistry().Find(H), nullptr);
  }
  EXPECT_EQ(DefaultHandleRegistry().Find(H), nullptr);

  auto* Owner = new TComponent(nullptr);
  auto* Child = new TComponent(Owner);
  const TObjectHandle OwnerHandle = DefaultHandleRegistry().Register(Owner, "TComponent");
  {
    const TInUse ChildUse(Child);
    TComponent* const Frees[] = {Owner, Owner};
    for (TComponent* C : Frees) delete C;
    EXPECT_NE(DefaultHandleRegistry().Find(OwnerHandle), nullptr) << "freed while what it owns is in use";
  }
  EXPECT_EQ(DefaultHandleRegistry().Find(OwnerHandle), nullptr);
}

// A free put off while its object was in use waits for that use only: a timer's tick freeing
// its form while another form runs modally goes at a later loop turn, inside the modal loop.
TEST(InUse, AFreePutOffGoesAtALaterLoopTurnInsideAnUnrelatedModalLoop) {
  InitControls();
  TFormUnderUse F(TFreeKind::Delete);
  F.Form->Show();
  bool AliveInTick = false;
  F.Timer->SetOnTimer([&](TObject*) {
    F.Timer->SetEnabled(false);
    delete F.Form;
    AliveInTick = F.Alive();
  });
  TForm Dialog(nullptr);
  Dialog.SetBounds(600, 100, 200, 100);
  bool AliveInModalLoop = true;
  TCustomForm::SetModalHookForTests([&](TCustomForm* Modal) {
    UseTestClock(true);
    F.Timer->SetEnabled(true);
    AdvanceTestClock(20);
    Application->ProcessMessages();
    UseTestClock(false);
    Application->ProcessMessages();
    AliveInModalLoop = F.Alive();
    Modal->SetModalResult(mrOk);
  });
  Dialog.ShowModal();
  TCustomForm::SetModalHookForTests(nullptr);
  EXPECT_TRUE(AliveInTick) << "freed under its timer's tick";
  EXPECT_FALSE(AliveInModalLoop) << "kept until the other form's modal loop ended";
  EXPECT_EQ(F.Destroyed, 1);
}

// A free asked for while the object is being destroyed (its OnDestroy frees it again) is the
// free that runs: one destructor, one delete.
TEST(InUse, AFreeAskedForDuringTheObjectsOwnDestructionIsThatFree) {
  InitControls();
  TFormUnderUse F(TFreeKind::Delete);
  F.Form->SetOnDestroy([&F](TObject* Sender) {
    ++F.Destroyed;
    delete static_cast<TComponent*>(Sender);  // no longer a TForm: its destructor has run
  });
  delete F.Form;
  Application->ProcessMessages();
  EXPECT_FALSE(F.Alive());
  EXPECT_EQ(F.Destroyed, 1);
}

namespace {
// Frees, from its destructor, a form it marks in use meanwhile.
struct TFreesFormWhenFreed : TObject {
  TForm* Form;
  explicit TFreesFormWhenFreed(TForm* F) : Form(F) {}
  ~TFreesFormWhenFreed() override {
    const TInUse Use(Form);
    delete Form;
  }
};
}  // namespace

// An object no use holds goes at once; a free that came due while it was being freed goes as
// that free is done, not at the loop's next turn.
TEST(InUse, AFreeThatComesDueWhileAnObjectIsFreedGoesAsThatFreeIsDone) {
  InitControls();
  auto* Form = new TForm(nullptr);
  const TObjectHandle FormHandle = DefaultHandleRegistry().Register(Form, "TForm");
  auto* Obj = new TFreesFormWhenFreed(Form);
  const TObjectHandle H = DefaultHandleRegistry().Register(Obj, "TObject");
  FreeObject(Obj);
  EXPECT_EQ(DefaultHandleRegistry().Find(H), nullptr);
  EXPECT_EQ(DefaultHandleRegistry().Find(FormHandle), nullptr);
}

namespace {
// A component that, from its destructor, frees a form it marks in use meanwhile.
struct TComponentFreeingForm : TComponent {
  TForm* Form;
  explicit TComponentFreeingForm(TForm* F) : TComponent(nullptr), Form(F) {}
  ~TComponentFreeingForm() override {
    const TInUse Use(Form);
    delete Form;
  }
};
}  // namespace

// The same for a component deleted directly: the form goes as its delete returns.
TEST(InUse, AFreeThatComesDueWhileAComponentIsDeletedGoesAsTheDeleteReturns) {
  InitControls();
  auto* Form = new TForm(nullptr);
  const TObjectHandle FormHandle = DefaultHandleRegistry().Register(Form, "TForm");
  auto* Comp = new TComponentFreeingForm(Form);
  const TObjectHandle H = DefaultHandleRegistry().Register(Comp, "TComponent");
  delete Comp;
  EXPECT_EQ(DefaultHandleRegistry().Find(H), nullptr);
  EXPECT_EQ(DefaultHandleRegistry().Find(FormHandle), nullptr);
}

namespace {
// Built always in one place, as the allocator hands a block just given back to the next
// object of its size.
struct TInOnePlace : TObject {
  alignas(std::max_align_t) static inline unsigned char Place[64];
  static void* operator new(std::size_t Size) {
    if (Size > sizeof(Place)) throw std::bad_alloc();
    return Place;
  }
  static void operator delete(void*) {}
  bool* Destroyed;
  explicit TInOnePlace(bool* D) : Destroyed(D) {}
  ~TInOnePlace() override { *Destroyed = true; }
};
}  // namespace

// An object destroyed while in use without a free (a plain delete) is in use no longer: a new
// object built where it was is freed at once, not when that use ends, under a use and under a
// window event's use alike.
TEST(InUse, ANewObjectWhereOneInUseWasDestroyedIsNotHeld) {
  for (const bool WindowEvent : {false, true}) {
    SCOPED_TRACE(WindowEvent ? "window event's use" : "use");
    bool FirstGone = false, SecondGone = false;
    auto* First = new TInOnePlace(&FirstGone);
    std::optional<TInUse> Use;
    std::optional<TWindowEventUse> WindowUse;
    if (WindowEvent) WindowUse.emplace(First);
    else Use.emplace(First);
    delete First;
    auto* Second = new TInOnePlace(&SecondGone);
    FreeObject(Second);
    EXPECT_TRUE(FirstGone);
    EXPECT_TRUE(SecondGone) << "the new object inherited the use of the one destroyed";
    Use.reset();
    WindowUse.reset();
    EXPECT_TRUE(SecondGone);
  }
}
