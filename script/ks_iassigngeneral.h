// ks_iassigngeneral.h - an assignment's general steps and a return's exit after them.
#pragma once

#include "script/ks_iexpression.h"
#include "script/ks_iinterpreter.h"

inline TVarType TksAssignmentStmt::AssignGeneralSteps() {
  if (FRoot) {
    Variant V = FRoot->Eval();
    const TVarType Kind = V.VType();
    // An Integer into a plain Integer or Variant variable is stored as it is (the typed
    // setter would store the same).
    if (FIntegerSlot && Kind == varInteger) *FVar->PValue() = std::move(V);
    else StoreValue(V);
    return Kind;
  }
  // A plain variable's value is what it stores (its read hook aside): copied without a call.
  Variant V = FPlainSource && !FExpr->OnGetVarValue() ? *FExpr->PValue() : FExpr->GetValue();
  const TVarType Kind = V.VType();
  StoreValue(V);
  return Kind;
}

inline void TksAssignmentStmt::ExitIfClear() {
  TksScript& P = *FProgram;
  if (P.FStopFlags) return;
  P.NotifyRunLine(*this);
  P.FExitCalled = true;
}
