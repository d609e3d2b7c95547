// EventFreesTest.cpp - a handler that frees the control whose event it serves, its parent, its
// form or its owner, whichever way the event came (a setter the program calls, a message, a
// key, a click): what it frees stays until the event's path is done with it, then goes at once,
// before the statement that raised the event returns. A table of every control and path against
// every free, and a generator of hostile handlers drawing from the whole domain. With the
// platform started, as the program runs (the windows have their platform windows); run under
// the sanitizer build, a free carried out too soon is a use after free.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/ActnList.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Mask.h"
#include "platform/controls/PaintBox.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/UpDown.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace {

using THandler = std::function<void()>;

// A control made for a case: the one whose event the path raises (or a bystander on the form
// whose event it raises), and the path.
struct TMade {
  TControl* Control;
  std::function<void()> Raise;
  bool Bystander = false;
};

// A control class and a path that raises its event; the event calls the handler. Input paths
// need the form shown and the control focused.
struct TPath {
  const char* Name;
  bool Input;
  TMade (*Make)(TWinControl* Parent, TComponent* Owner, THandler Handler);
};

template <class C>
C* Placed(TWinControl* Parent, TComponent* Owner) {
  auto* Ctl = new C(Owner);
  Ctl->SetParent(Parent);
  Ctl->SetBounds(10, 10, 120, 60);
  return Ctl;
}
TNotifyEvent Notify(THandler H) {
  return [H](TObject*) { H(); };
}
void Key(Word K, Char C = 0) { SimulateKeyPress(K, {}, C); }
void Press(TControl* C) { SimulateClick(C, {C->Width() / 2, C->Height() / 2}); }
void PressAndRelease(TPoint ScreenPos) {
  SimulateMouseDown(mbLeft, ScreenPos);
  SimulateMouseUp(mbLeft, ScreenPos);
}

TCustomEdit* EditWithChange(TCustomEdit* E, THandler H) {
  E->SetOnChange(Notify(std::move(H)));
  return E;
}
template <class C>
C* ComboOf(TWinControl* Parent, TComponent* Owner) {
  auto* B = Placed<C>(Parent, Owner);
  B->Items()->Add(u"один");
  B->Items()->Add(u"два");
  return B;
}

const TPath kPaths[] = {
    {"edit, SetText", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* E = EditWithChange(Placed<TEdit>(P, O), H);
       return {E, [E] { E->SetText(u"x"); }};
     }},
    {"edit, WM_SETTEXT", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* E = EditWithChange(Placed<TEdit>(P, O), H);
       return {E, [E] {
                 const String S = u"x";
                 E->Perform(WM_SETTEXT, 0, LPARAM(&S));
               }};
     }},
    {"edit, SelText", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* E = EditWithChange(Placed<TEdit>(P, O), H);
       return {E, [E] { E->SetSelText(u"x"); }};
     }},
    {"edit, a key", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* E = EditWithChange(Placed<TEdit>(P, O), H);
       return {E, [] { Key(Word('A'), u'a'); }};
     }},
    {"masked edit, SetText", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* E = EditWithChange(Placed<TMaskEdit>(P, O), H);
       return {E, [E] { E->SetText(u"x"); }};
     }},
    {"memo, SetText", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* M = EditWithChange(Placed<TMemo>(P, O), H);
       return {M, [M] { M->SetText(u"x"); }};
     }},
    {"memo, Lines.Add", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* M = static_cast<TMemo*>(EditWithChange(Placed<TMemo>(P, O), H));
       return {M, [M] { M->Lines()->Add(u"x"); }};
     }},
    {"memo, a key", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* M = EditWithChange(Placed<TMemo>(P, O), H);
       return {M, [] { Key(VK_RETURN, u'\r'); }};
     }},
    {"combo box, SetText", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = ComboOf<TComboBox>(P, O);
       EditWithChange(B, H);
       return {B, [B] { B->SetText(u"x"); }};
     }},
    {"combo box, SetItemIndex", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = ComboOf<TComboBox>(P, O);
       EditWithChange(B, H);
       return {B, [B] { B->SetItemIndex(1); }};
     }},
    {"combo box, a key", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = ComboOf<TComboBox>(P, O);
       EditWithChange(B, H);
       return {B, [] { Key(VK_DOWN); }};
     }},
    {"list box, a key", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* L = ComboOf<TListBox>(P, O);
       L->SetOnClick(Notify(H));
       return {L, [] { Key(VK_DOWN); }};
     }},
    {"list box, a click", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* L = ComboOf<TListBox>(P, O);
       L->SetOnClick(Notify(H));
       return {L, [L] { SimulateClick(L, {5, 5}); }};
     }},
    {"check box, Checked", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* C = Placed<TCheckBox>(P, O);
       C->SetOnClick(Notify(H));
       return {C, [C] { C->SetChecked(true); }};
     }},
    {"check box, a click", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* C = Placed<TCheckBox>(P, O);
       C->SetOnClick(Notify(H));
       return {C, [C] { Press(C); }};
     }},
    {"check box, the space key", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* C = Placed<TCheckBox>(P, O);
       C->SetOnClick(Notify(H));
       return {C, [] { Key(VK_SPACE, u' '); }};
     }},
    {"radio button, Checked", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* R = Placed<TRadioButton>(P, O);
       R->SetOnClick(Notify(H));
       return {R, [R] { R->SetChecked(true); }};
     }},
    {"button, Click", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = Placed<TButton>(P, O);
       B->SetOnClick(Notify(H));
       return {B, [B] { B->Click(); }};
     }},
    {"button, a click", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = Placed<TButton>(P, O);
       B->SetOnClick(Notify(H));
       return {B, [B] { Press(B); }};
     }},
    {"button, its action", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = Placed<TButton>(P, O);
       auto* A = new TAction(B);
       A->SetOnExecute(Notify(H));
       B->SetAction(A);
       return {B, [B] { B->Click(); }};
     }},
    {"radio group, a click on an item", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* G = Placed<TRadioGroup>(P, O);
       G->SetBounds(10, 10, 160, 100);
       G->Items()->Add(u"один");
       G->Items()->Add(u"два");
       G->SetOnClick(Notify(H));
       return {G, [G] { Press(G->Controls(1)); }};
     }},
    {"scroll bar, Position", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* S = Placed<TScrollBar>(P, O);
       S->SetOnChange(Notify(H));
       return {S, [S] { S->SetPosition(5); }};
     }},
    {"page control, a sheet's OnShow", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* C = Placed<TPageControl>(P, O);
       for (int I = 0; I < 2; ++I) {
         auto* Sheet = new TTabSheet(C);
         Sheet->SetPageControl(C);
       }
       C->SetActivePageIndex(0);
       C->Pages(1)->SetOnShow(Notify(H));
       return {C, [C] { C->SetActivePageIndex(1); }};
     }},
    {"up-down, Position (its edit's OnChange)", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* U = Placed<TUpDown>(P, O);
       auto* E = new TEdit(U);
       E->SetParent(P);
       U->SetAssociate(E);
       EditWithChange(E, H);
       return {U, [U] { U->SetPosition(3); }};
     }},
    // Events of the form: the control is a bystander on it.
    {"form, IsShortCutKey (OnShortCut)", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       TCustomForm* F = GetParentForm(P);
       F->SetOnShortCut([H](TMessage&, bool&) { H(); });
       return {Placed<TEdit>(P, O),
               [F] {
                 TMessage M{WM_KEYDOWN, VK_F5, 0, 0};
                 F->IsShortCutKey(M);
               },
               true};
     }},
    {"form, CloseQuery (OnCloseQuery)", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       TCustomForm* F = GetParentForm(P);
       F->SetOnCloseQuery([H](TObject*, bool&) { H(); });
       return {Placed<TEdit>(P, O), [F] { F->CloseQuery(); }, true};
     }},
    // A windowless control gets the mouse through its parent's message, not one of its own.
    {"paint box, a mouse press (OnMouseDown)", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = Placed<TPaintBox>(P, O);
       B->SetOnMouseDown([H](TObject*, TMouseButton, TShiftState, int, int) { H(); });
       return {B, [B] { PressAndRelease(B->ClientToScreen({5, 5})); }};
     }},
    {"paint box, a mouse release (OnMouseUp)", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = Placed<TPaintBox>(P, O);
       B->SetOnMouseUp([H](TObject*, TMouseButton, TShiftState, int, int) { H(); });
       return {B, [B] { PressAndRelease(B->ClientToScreen({5, 5})); }};
     }},
    {"paint box, the mouse moved over it (OnMouseMove)", true,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = Placed<TPaintBox>(P, O);
       B->SetOnMouseMove([H](TObject*, TShiftState, int, int) { H(); });
       return {B, [B] {
                 const TPoint From = B->ClientToScreen({4, 4}), To = B->ClientToScreen({7, 7});
                 SimulateMouseMove(From);
                 SimulateMouseMove(To);
               }};
     }},
    // SetBounds goes on after OnCanResize and OnResize, in each class that overrides it.
    {"edit, SetBounds (OnCanResize)", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* E = Placed<TEdit>(P, O);
       return {E, [E, H] {
                 // Set here: showing the form sizes the control too.
                 E->SetOnCanResize([H](TObject*, int&, int&, bool&) { H(); });
                 E->SetBounds(20, 20, 90, 30);
               }};
     }},
    {"paint box, SetBounds (OnCanResize)", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* B = Placed<TPaintBox>(P, O);
       return {B, [B, H] {
                 B->SetOnCanResize([H](TObject*, int&, int&, bool&) { H(); });
                 B->SetBounds(20, 20, 90, 30);
               }};
     }},
    {"list box, SetBounds (OnResize)", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* L = ComboOf<TListBox>(P, O);
       return {L, [L, H] {
                 L->SetOnResize(Notify(H));
                 L->SetBounds(20, 20, 90, 30);
               }};
     }},
    {"two edits, the first's OnChange sets the second's text", false,
     [](TWinControl* P, TComponent* O, THandler H) -> TMade {
       auto* First = Placed<TEdit>(P, O);
       auto* Second = EditWithChange(new TEdit(First), H);
       Second->SetParent(P);
       First->SetOnChange([Second](TObject*) { Second->SetText(u"y"); });
       return {First, [First] { First->SetText(u"x"); }};
     }},
};

bool Alive(TObjectHandle H) { return H != TObjectHandle::Nil && DefaultHandleRegistry().Find(H) != nullptr; }
TObjectHandle HandleOf(TObject* Obj) {
  return Obj ? DefaultHandleRegistry().Register(Obj, "TObject") : TObjectHandle::Nil;
}

// What a handler frees, in its order, and where it turns the loop.
enum class TTarget { Control, Parent, Form, Owner };
const char* TargetName(TTarget T) {
  switch (T) {
    case TTarget::Control: return "control";
    case TTarget::Parent: return "parent";
    case TTarget::Form: return "form";
    case TTarget::Owner: return "owner";
  }
  return "";
}
enum class TOwnerKind { Form, None, Component };
const char* OwnerName(TOwnerKind K) {
  switch (K) {
    case TOwnerKind::Form: return "owned by the form";
    case TOwnerKind::None: return "made by Create(nil)";
    case TOwnerKind::Component: return "owned by a component";
  }
  return "";
}

struct TCase {
  const TPath* Path;
  TOwnerKind Owner = TOwnerKind::Form;
  bool OnPanel = false;  // parented on a panel of the form, else on the form
  bool Shown = false;
  std::vector<TTarget> Frees;
  std::vector<bool> PumpAfter;  // per free: Application->ProcessMessages after it
  std::string Name() const {
    std::string S = std::string(Path->Name) + ", " + OwnerName(Owner) + (OnPanel ? ", on a panel" : "") +
                    (Shown ? ", shown" : ", not shown") + "; frees";
    for (size_t I = 0; I < Frees.size(); ++I)
      S += std::string(" ") + TargetName(Frees[I]) + (PumpAfter[I] ? " and pumps" : "");
    return S;
  }
};

// Runs one case; an empty result when every property held, else what went wrong.
std::string RunCase(const TCase& C) {
  auto* FormOwner = new TComponent(nullptr);
  auto* Form = new TForm(FormOwner);
  Form->SetBounds(100, 100, 400, 300);
  TWinControl* Parent = Form;
  if (C.OnPanel) {
    auto* Panel = new TPanel(Form);
    Panel->SetParent(Form);
    Panel->SetBounds(0, 0, 300, 250);
    Parent = Panel;
  }
  TComponent* Owner = C.Owner == TOwnerKind::Form ? Form : C.Owner == TOwnerKind::Component ? new TComponent(nullptr) : nullptr;
  int Ran = 0;
  bool AliveInHandler = true;
  bool Bystander = false;
  TControl* Control = nullptr;
  TObjectHandle ControlH{}, ParentH{}, FormH{}, OwnerH{};
  const THandler Handler = [&] {
    if (Ran++) return;
    TObject* const Objects[] = {Control, Parent, Form, Owner};
    for (size_t I = 0; I < C.Frees.size(); ++I) {
      const TObjectHandle H = C.Frees[I] == TTarget::Control ? ControlH
                              : C.Frees[I] == TTarget::Parent ? ParentH
                              : C.Frees[I] == TTarget::Form   ? FormH
                                                              : OwnerH;
      if (Alive(H)) delete static_cast<TComponent*>(Objects[static_cast<int>(C.Frees[I])]);
      if (C.PumpAfter[I]) Application->ProcessMessages();
      // The event runs: nothing it runs in is gone (a form's event runs in the form alone).
      AliveInHandler = AliveInHandler && Alive(FormH) && (Bystander || (Alive(ControlH) && Alive(ParentH)));
    }
  };
  const TMade Made = C.Path->Make(Parent, Owner, Handler);
  Control = Made.Control;
  Bystander = Made.Bystander;
  ControlH = HandleOf(Control);
  ParentH = HandleOf(Parent);
  FormH = HandleOf(Form);
  OwnerH = HandleOf(Owner);
  if (C.Shown) Form->Show();
  if (C.Path->Input && Made.Control->Visible()) {
    if (auto* W = dynamic_cast<TWinControl*>(Made.Control); W && W->CanFocus()) W->SetFocus();
  }
  Made.Raise();
  // No loop turned since the statement that raised the event: what was freed is gone already.
  auto Freed = [&](TTarget T) { return std::find(C.Frees.begin(), C.Frees.end(), T) != C.Frees.end(); };
  // A control goes with its owner and with its parent, whoever owns it.
  const bool FormGone = Freed(TTarget::Form) || (Freed(TTarget::Parent) && Parent == Form) ||
                        (Freed(TTarget::Owner) && Owner == Form);
  const bool ParentGone = FormGone || Freed(TTarget::Parent);
  const bool OwnerGone = Owner && (Freed(TTarget::Owner) || (Owner == Form && FormGone));
  const bool ControlGone = Freed(TTarget::Control) || OwnerGone || ParentGone;
  std::string Wrong;
  if (Ran == 0) Wrong += " the handler never ran;";
  if (!AliveInHandler) Wrong += " freed while its event ran;";
  if (Alive(ControlH) == ControlGone) Wrong += ControlGone ? " the control stayed;" : " the control went;";
  if (Alive(ParentH) == ParentGone) Wrong += ParentGone ? " the parent stayed;" : " the parent went;";
  if (Alive(FormH) == FormGone) Wrong += FormGone ? " the form stayed;" : " the form went;";
  if (Owner && Alive(OwnerH) == OwnerGone) Wrong += OwnerGone ? " the owner stayed;" : " the owner went;";
  // What is left goes: an unowned control, the owner, the form.
  if (C.Owner == TOwnerKind::None && Alive(ControlH)) delete Control;
  if (C.Owner == TOwnerKind::Component && Alive(OwnerH)) delete Owner;
  delete FormOwner;
  Application->ProcessMessages();
  return Wrong;
}

const TTarget kTableFrees[][2] = {{TTarget::Control, TTarget::Control},
                                  {TTarget::Form, TTarget::Form},
                                  {TTarget::Control, TTarget::Form},
                                  {TTarget::Form, TTarget::Control}};

}  // namespace

// Every control and path against the handler's frees: the control, its form, both in both
// orders; the control owned by its form or made by Create(nil); the form shown and not (input
// comes to a shown form only).
TEST(EventFrees, EveryPathOfEveryControlAgainstEveryFree) {
  InitControls();
  Application->Initialize();
  const int Forms = Screen->FormCount();
  for (const TPath& P : kPaths)
    for (const auto& Frees : kTableFrees)
      for (const TOwnerKind Owner : {TOwnerKind::Form, TOwnerKind::None})
        for (const bool Shown : {false, true}) {
          if (P.Input && !Shown) continue;
          TCase C{&P, Owner, false, Shown, {Frees[0]}, {false}};
          if (Frees[1] != Frees[0]) {
            C.Frees.push_back(Frees[1]);
            C.PumpAfter.push_back(false);
          }
          const std::string Wrong = RunCase(C);
          EXPECT_EQ(Wrong, "") << C.Name();
        }
  EXPECT_EQ(Screen->FormCount(), Forms);
}

// Hostile handlers drawn at random: a control and a path, its owner and parent, the form shown
// or not, and frees of the control, its parent, its form and its owner in any order, each
// followed or not by a turn of the loop. VORENTA_EVENT_FREES_SEED repeats a run;
// VORENTA_EVENT_FREES_CASES sets its size.
TEST(EventFrees, GeneratedHostileHandlers) {
  InitControls();
  Application->Initialize();
  const auto [Seed, Cases] = GeneratorRun("VORENTA_EVENT_FREES", 3000);
  std::mt19937 Random(Seed);
  auto Pick = [&](int N) { return int(Random() % unsigned(N)); };
  const int Forms = Screen->FormCount();
  int Failed = 0;
  for (int N = 0; N < Cases && Failed < 5; ++N) {
    TCase C;
    C.Path = &kPaths[Pick(int(std::size(kPaths)))];
    C.Owner = static_cast<TOwnerKind>(Pick(3));
    C.OnPanel = Pick(2);
    C.Shown = C.Path->Input || Pick(2);
    const int Count = 1 + Pick(4);
    for (int I = 0; I < Count; ++I) {
      C.Frees.push_back(static_cast<TTarget>(Pick(4)));
      C.PumpAfter.push_back(Pick(3) == 0);
    }
    const std::string Wrong = RunCase(C);
    if (!Wrong.empty()) {
      ADD_FAILURE() << "seed " << Seed << ", case " << N << ": " << C.Name() << ":" << Wrong;
      ++Failed;
    }
  }
  EXPECT_EQ(Screen->FormCount(), Forms);
}

// A focused control made by Create(nil) goes with its form while the form is still a form:
// the screen and the window system are told it lost the focus, no pointer to it is left.
TEST(EventFrees, AFocusedUnownedControlGoesWithItsFormAndLeavesNoFocusBehind) {
  InitControls();
  auto* Form = new TForm(nullptr);
  Form->SetBounds(100, 100, 300, 200);
  auto* Edit = new TEdit(nullptr);
  Edit->SetParent(Form);
  Form->Show();
  Edit->SetFocus();
  ASSERT_EQ(Screen->ActiveControl(), Edit);
  const TObjectHandle EditH = HandleOf(Edit);
  delete Form;
  EXPECT_FALSE(Alive(EditH));
  EXPECT_NE(Screen->ActiveControl(), static_cast<TWinControl*>(Edit));
  EXPECT_NE(GetFocus(), static_cast<HWND>(Edit));
}
