// InUse.cpp - the objects in use and the frees that wait for them.
#include "platform/classes/InUse.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/classes/Component.h"

namespace {

struct TUses {
  // Innermost last; an entry whose object was destroyed another way meanwhile is nullptr.
  std::vector<TObject*> InUse;
  // The windows an event of the window system is being delivered to, innermost last; each is
  // in InUse as well.
  std::vector<TObject*> Windows;
  // Frees waiting for a use to end, oldest first.
  std::vector<TObject*> Waiting;
  // Objects whose free has begun (StartFree), until ~TObject.
  std::vector<TObject*> Freeing;
  // FreeWhatNoLongerWaits is deleting: what comes due meanwhile is its loop's to delete.
  bool Sweeping = false;
};

// Never destroyed: objects of static storage are destroyed after it would be, and ask it.
TUses& Uses() {
  static TUses* State = new TUses;
  return *State;
}

// Outer is Inner, or holds it: owns it or is its parent component, through any chain of both.
// Asked for every object in use at each free, so the walk keeps its few steps on the stack.
bool Holds(const TObject* Outer, TObject* Inner) {
  if (Inner == Outer) return true;
  auto* C = dynamic_cast<TComponent*>(Inner);
  if (!C) return false;
  constexpr std::size_t Inline = 32;
  TComponent* Near[Inline];
  std::vector<TComponent*> Far;  // only for trees of ways deeper than Near holds
  std::size_t Count = 0;
  auto Push = [&](TComponent* Up) {
    if (Count < Inline) Near[Count] = Up;
    else Far.push_back(Up);
    ++Count;
  };
  Push(C);
  while (Count > 0) {
    --Count;
    if (Count < Inline) C = Near[Count];
    else {
      C = Far.back();
      Far.pop_back();
    }
    TComponent* Owner = C->Owner();
    TComponent* Parent = C->GetParentComponent();
    for (TComponent* Up : {Owner, Parent == Owner ? nullptr : Parent}) {
      if (!Up) continue;
      if (Up == Outer) return true;
      Push(Up);
    }
  }
  return false;
}

// Deletes Obj as a free of its own: a component's delete marks it (StartFree), another
// object is marked here, so that what holds it waits meanwhile too.
void DeleteAsFree(TObject* Obj) {
  if (!dynamic_cast<TComponent*>(Obj)) Uses().Freeing.push_back(Obj);
  delete Obj;
}

}  // namespace

// One at a time: freeing one may free another that waits too (its owner's destructor). Never
// while a free runs: a destructor that ends a use, or turns the loop, would delete what it is
// taking itself off (an edit's destructor leaving the parent that waits to go); what comes due
// then goes as that free is done.
void FreeWhatNoLongerWaits() {
  TUses& U = Uses();
  if (U.Sweeping || !U.Freeing.empty()) return;
  U.Sweeping = true;
  while (true) {
    auto It = std::find_if(U.Waiting.begin(), U.Waiting.end(), [](TObject* O) { return !InUseOrHolding(O); });
    if (It == U.Waiting.end()) break;
    // Its free takes it off the waiting list (PutOffFree, or ~TObject for other objects).
    DeleteAsFree(*It);
  }
  U.Sweeping = false;
}

TInUse::TInUse(TObject* Obj) : FMarked(Obj != nullptr) {
  if (FMarked) Uses().InUse.push_back(Obj);
}

TInUse::~TInUse() {
  if (!FMarked) return;
  TUses& U = Uses();
  U.InUse.pop_back();
  // Not while any use goes on: the code that asked for this one may still work on what it
  // reached from here (an edit whose text it set, whose OnChange freed the edit's form).
  if (U.InUse.empty() && !U.Waiting.empty()) FreeWhatNoLongerWaits();
}

TWindowEventUse::TWindowEventUse(TObject* Window) : FMarked(Window != nullptr) {
  if (!FMarked) return;
  Uses().InUse.push_back(Window);
  Uses().Windows.push_back(Window);
}

TWindowEventUse::~TWindowEventUse() {
  if (!FMarked) return;
  Uses().InUse.pop_back();
  Uses().Windows.pop_back();
}

// Whatever else is in use: the loop's turn frees what nothing in use holds, and the loop may be
// one that runs inside a use (a box opened by a handler, a popup menu's).
bool FreesWaitForLoop() {
  const TUses& U = Uses();
  return std::any_of(U.Waiting.begin(), U.Waiting.end(), [](TObject* O) { return !InUseOrHolding(O); });
}

// An object being freed counts as in use for what holds it: its destructor still works on its
// parent and owner (takes itself off them).
bool InUseOrHolding(TObject* Obj) {
  const TUses& U = Uses();
  for (const std::vector<TObject*>* List : {&U.InUse, &U.Freeing})
    for (TObject* Used : *List)
      if (Used && Holds(Obj, Used)) return true;
  for (TObject* Window : U.Windows)
    if (Window && Holds(Window, Obj)) return true;
  return false;
}

bool PutOffFree(TObject* Obj) {
  if (!Obj) return false;
  TUses& U = Uses();
  if (std::find(U.Freeing.begin(), U.Freeing.end(), Obj) != U.Freeing.end()) return true;
  const auto It = std::find(U.Waiting.begin(), U.Waiting.end(), Obj);
  if (!InUseOrHolding(Obj)) {
    if (It != U.Waiting.end()) U.Waiting.erase(It);
    return false;
  }
  if (It == U.Waiting.end()) U.Waiting.push_back(Obj);
  return true;
}

bool StartFree(TObject* Obj) {
  if (PutOffFree(Obj)) return false;
  Uses().Freeing.push_back(Obj);
  return true;
}

void FreeDone() {
  const TUses& U = Uses();
  if (U.InUse.empty() && !U.Waiting.empty()) FreeWhatNoLongerWaits();
}

void FreeObject(TObject* Obj) {
  if (!Obj || PutOffFree(Obj)) return;
  DeleteAsFree(Obj);
  FreeDone();
}

void ForgetObjectUse(const TObject* Obj) {
  TUses& U = Uses();
  if (U.InUse.empty() && U.Waiting.empty() && U.Freeing.empty()) return;
  for (std::vector<TObject*>* List : {&U.InUse, &U.Windows})
    std::replace(List->begin(), List->end(), const_cast<TObject*>(Obj), static_cast<TObject*>(nullptr));
  std::erase(U.Waiting, Obj);
  std::erase(U.Freeing, Obj);
}
