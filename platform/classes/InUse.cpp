// InUse.cpp - the objects in use and the frees that wait for them.
#include "platform/classes/InUse.h"

#include <algorithm>
#include <vector>

#include "platform/classes/Component.h"

namespace {

struct TUses {
  // Innermost last; an entry whose object was destroyed another way meanwhile is nullptr.
  std::vector<TObject*> InUse;
  // Frees waiting for a use to end, oldest first.
  std::vector<TObject*> Waiting;
  // Objects whose free has begun (StartFree), until ~TObject.
  std::vector<TObject*> Freeing;
};

// Never destroyed: objects of static storage are destroyed after it would be, and ask it.
TUses& Uses() {
  static TUses* State = new TUses;
  return *State;
}

// Outer is Inner, or holds it: owns it or is its parent component, through any chain of both.
bool Holds(const TObject* Outer, TObject* Inner) {
  std::vector<TComponent*> ToVisit;
  if (Inner == Outer) return true;
  if (auto* C = dynamic_cast<TComponent*>(Inner)) ToVisit.push_back(C);
  while (!ToVisit.empty()) {
    TComponent* C = ToVisit.back();
    ToVisit.pop_back();
    for (TComponent* Up : {C->Owner(), C->GetParentComponent()}) {
      if (!Up) continue;
      if (Up == Outer) return true;
      ToVisit.push_back(Up);
    }
  }
  return false;
}

}  // namespace

// One at a time: freeing one may free another that waits too (its owner's destructor).
void FreeWhatNoLongerWaits() {
  std::vector<TObject*>& Waiting = Uses().Waiting;
  while (true) {
    auto It = std::find_if(Waiting.begin(), Waiting.end(), [](TObject* O) { return !InUseOrHolding(O); });
    if (It == Waiting.end()) return;
    TObject* Obj = *It;
    Waiting.erase(It);
    delete Obj;
  }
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

bool InUseOrHolding(TObject* Obj) {
  for (TObject* Used : Uses().InUse)
    if (Used && Holds(Obj, Used)) return true;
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

void FreeObject(TObject* Obj) {
  if (Obj && !PutOffFree(Obj)) delete Obj;
}

void ForgetObjectUse(const TObject* Obj) {
  TUses& U = Uses();
  if (U.InUse.empty() && U.Waiting.empty() && U.Freeing.empty()) return;
  std::replace(U.InUse.begin(), U.InUse.end(), const_cast<TObject*>(Obj), static_cast<TObject*>(nullptr));
  std::erase(U.Waiting, Obj);
  std::erase(U.Freeing, Obj);
}
