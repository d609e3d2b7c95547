// ks_icountedloops.cpp - the passes of counted loops whose body is one statement, kept in a
// unit of their own so that the statements' unit keeps its inlining.
#include <climits>

#include "script/ks_iexpression.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_iinterpreter_stmts.h"

// The passes of a counted loop whose body is one statement, from V by By while it has not
// passed Last, the counter stored before each, as RunPassOf runs them: the script cannot be
// terminated between a pass that went on and the next, so the flag is read once before.
template <bool Down>
void ksRunLoneCounted(TksScript& P, Variant& Slot, TksStatement& Body, long long V, long long Last,
                      long long By) {
  if (Down ? V < Last : V > Last) return;
  Slot.SetInteger(static_cast<int>(V));
  if (P.FTerminated) return;
  for (;;) {
    Body.Execute();
    if (P.FStopFlags) {
      if (P.FBreakCalled || P.FExitCalled || P.FTerminated) return;
      P.FContinueCalled = false;
    }
    V += By;
    if (Down ? V < Last : V > Last) return;
    Slot.SetInteger(static_cast<int>(V));
  }
}
template void ksRunLoneCounted<true>(TksScript&, Variant&, TksStatement&, long long, long long, long long);
template void ksRunLoneCounted<false>(TksScript&, Variant&, TksStatement&, long long, long long, long long);

template <unsigned char Op, bool ConstantBound, bool TestKeepsRange>
bool TksCppForStmt::RunLonePasses(TksStatement& Body) {
  TksScript& P = *FProgram;
  TksCallStmt& Step = *FStepCall;
  const String& StepUnit = Step.UnitName();
  const String& StepPos = Step.SourcePos();
  TksCustomVariable& Counter = *FCounter;
  Variant& Slot = *Counter.PValue();
  const long long By = FCounterStep;
  const Variant* const Bound = FBound;
  const TksCustomVariable* const BoundVar = FBoundVar;
  // A constant's store never changes while the script runs.
  const long long Constant = ConstantBound ? Bound->Data().Int : 0;
  for (;;) {
    // Quiet notices mean the script is not terminated; a notice that ran a handler tells.
    if (!P.RunLineGoesOn(StepUnit, StepPos)) return true;
    if (Counter.OnGetVarValue() || Slot.VType() != varInteger) {
      // A read hook or another kind: the general step.
      Step.ExecuteCall();
      return false;
    }
    // An Integer's value is a 32-bit one, so the sum is exact; one beyond 32 bits takes the
    // general step, found here or, when a passed test keeps the range, only once it failed.
    const long long Next = Slot.Data().Int + By;
    const bool Fits = Next >= INT32_MIN && Next <= INT32_MAX;
    if (!TestKeepsRange && !Fits) {
      Step.ExecuteCall();
      return false;
    }
    // The counter is stored before the loop is left, as the step stores it before the test.
    auto Leave = [&](bool Ended) {
      if (TestKeepsRange && !Fits) {
        Step.ExecuteCall();
        return false;
      }
      Slot.SetInteger(static_cast<int>(Next));
      return Ended;
    };
    long long Limit = Constant;
    if (!ConstantBound) {
      if (Bound->VType() != varInteger || (BoundVar && BoundVar->OnGetVarValue())) return Leave(false);
      Limit = Bound->Data().Int;
    }
    if (!TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(Op), Next, Limit)) return Leave(true);
    Slot.SetInteger(static_cast<int>(Next));
    Body.Execute();
    if (P.FStopFlags) {
      if (P.FBreakCalled || P.FExitCalled || P.FTerminated) return true;
      P.FContinueCalled = false;
    }
  }
}

bool TksCppForStmt::BodyContained(TksStatement& Body) {
  if (FContained < 0) {
    FContained = 0;
    if (auto* Assign = dynamic_cast<TksAssignmentStmt*>(&Body)) {
      const TksCustomVariable* Target = Assign->ContainedTarget(FBodyVars);
      if (Target && Target != FCounter && Target != FBoundVar) {
        FBodyVars.push_back(Target);
        FContained = 1;
      }
    }
    if (!FContained) FBodyVars = {};
  }
  if (!FContained || FCounter->OnGetVarValue() || (FBoundVar && FBoundVar->OnGetVarValue())) return false;
  for (const TksCustomVariable* V : FBodyVars)
    if (V->OnGetVarValue()) return false;
  return true;
}

template <unsigned char Op, bool TestKeepsRange>
TksCppForStmt::TContained TksCppForStmt::RunContainedPasses(TksStatement& Body, long long Limit) {
  TksScript& P = *FProgram;
  Variant& Slot = *FCounter->PValue();
  const long long By = FCounterStep;
  long long V = Slot.Data().Int;
  for (;;) {
    // Quiet notices run no handler, so nothing but the loop and the body has run since the
    // counter was checked; a notice that may run one is left to the checked passes.
    if (!P.RunLinesQuiet()) return kNoticeDue;
    const long long Next = V + By;
    const bool Fits = Next >= INT32_MIN && Next <= INT32_MAX;
    if (!TestKeepsRange && !Fits) return kGeneralStep;
    if (!TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(Op), Next, Limit)) {
      if (TestKeepsRange && !Fits) return kGeneralStep;
      Slot.SetInteger(static_cast<int>(Next));
      return kPassesEnded;
    }
    Slot.ReplaceInteger(static_cast<int>(Next));
    V = Next;
    Body.Execute();
    if (P.FStopFlags) {
      if (P.FBreakCalled || P.FExitCalled || P.FTerminated) return kPassesEnded;
      P.FContinueCalled = false;
    }
  }
}

template <unsigned char Op, bool ConstantBound>
bool TksCppForStmt::RunLonePassesFor(TksStatement& Body) {
  using enum TksOperatorType;
  constexpr auto O = static_cast<TksOperatorType>(Op);
  // Both sides of a passed test are 32-bit: the bound, and the step's start on the side the
  // step moves away from.
  const bool Up = FCounterStep > 0;
  const bool Keeps = O == opEq || ((O == opLess || O == opLessEq) && Up) || ((O == opGreat || O == opGreatEq) && !Up);
  if (FCounter->PValue()->VType() == varInteger && FBound->VType() == varInteger && BodyContained(Body)) {
    const long long Limit = FBound->Data().Int;
    TContained Left;
    if constexpr (O != opNonEq)
      Left = Keeps ? RunContainedPasses<Op, true>(Body, Limit) : RunContainedPasses<Op, false>(Body, Limit);
    else
      Left = RunContainedPasses<Op, false>(Body, Limit);
    if (Left == kPassesEnded) return true;
    if (Left == kGeneralStep) {
      FStepCall->ExecuteCall();
      return false;
    }
  }
  if constexpr (O != opNonEq)
    if (Keeps) return RunLonePasses<Op, ConstantBound, true>(Body);
  return RunLonePasses<Op, ConstantBound, false>(Body);
}

namespace {
constexpr unsigned char Code(TksOperatorType Op) { return static_cast<unsigned char>(Op); }
}  // namespace

#define KS_LONE_PASSES(Op)                                                             \
  template bool TksCppForStmt::RunLonePassesFor<Code(TksOperatorType::Op), true>(TksStatement&); \
  template bool TksCppForStmt::RunLonePassesFor<Code(TksOperatorType::Op), false>(TksStatement&);
KS_LONE_PASSES(opGreat)
KS_LONE_PASSES(opLess)
KS_LONE_PASSES(opLessEq)
KS_LONE_PASSES(opGreatEq)
KS_LONE_PASSES(opNonEq)
KS_LONE_PASSES(opEq)
#undef KS_LONE_PASSES
