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

template <unsigned char Op, bool ConstantBound>
bool TksCppForStmt::RunLonePasses(TksStatement& Body) {
  TksScript& P = *FProgram;
  TksCallStmt& Step = *FStepCall;
  const String& StepUnit = Step.UnitName();
  const String& StepPos = Step.SourcePos();
  TksCustomVariable& Counter = *FCounter;
  Variant& Slot = *Counter.PValue();
  const int By = FCounterStep;
  const Variant* const Bound = FBound;
  const TksCustomVariable* const BoundVar = FBoundVar;
  // A constant's store never changes while the script runs.
  const long long Constant = ConstantBound ? Bound->Data().Int : 0;
  for (;;) {
    // Quiet notices mean the script is not terminated; a notice that ran a handler tells.
    if (!P.RunLineGoesOn(StepUnit, StepPos)) return true;
    // An Integer's value is a 32-bit one, so the step is a 32-bit sum.
    int Next;
    if (Counter.OnGetVarValue() || Slot.VType() != varInteger ||
        __builtin_add_overflow(static_cast<int>(Slot.Data().Int), By, &Next)) {
      // A read hook, another kind or a result beyond 32 bits: the general step.
      Step.ExecuteCall();
      return false;
    }
    Slot.SetInteger(Next);
    long long Limit = Constant;
    if (!ConstantBound) {
      if (Bound->VType() != varInteger || (BoundVar && BoundVar->OnGetVarValue())) return false;
      Limit = Bound->Data().Int;
    }
    if (!TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(Op), Next, Limit)) return true;
    Body.Execute();
    if (P.FStopFlags) {
      if (P.FBreakCalled || P.FExitCalled || P.FTerminated) return true;
      P.FContinueCalled = false;
    }
  }
}

namespace {
constexpr unsigned char Code(TksOperatorType Op) { return static_cast<unsigned char>(Op); }
}  // namespace

#define KS_LONE_PASSES(Op)                                                             \
  template bool TksCppForStmt::RunLonePasses<Code(TksOperatorType::Op), true>(TksStatement&); \
  template bool TksCppForStmt::RunLonePasses<Code(TksOperatorType::Op), false>(TksStatement&);
KS_LONE_PASSES(opGreat)
KS_LONE_PASSES(opLess)
KS_LONE_PASSES(opLessEq)
KS_LONE_PASSES(opGreatEq)
KS_LONE_PASSES(opNonEq)
KS_LONE_PASSES(opEq)
#undef KS_LONE_PASSES
