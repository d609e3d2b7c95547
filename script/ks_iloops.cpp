// ks_iloops.cpp - the loop statements: repeat, while, for (Pascal, Basic and C-like), the
// counted passes of a loop whose body is one statement, and loops whose body is a number
// assignment run by its number program.
#include <climits>
#include <typeinfo>

#include "script/ks_iexpression.h"
#include "script/ks_ileafexpression.h"
#include "script/ks_inumberloop.h"

TksRepeatStmt::~TksRepeatStmt() { delete FCondition; }

void TksRepeatStmt::Execute() {
  if (!Starts()) return;
  TksScript& P = *FProgram;
  for (;;) {
    if (!RunPass()) break;
    P.FContinueCalled = false;
    if (ksConditionTruth(FCondition) == !FInverseCondition) break;
  }
  P.FBreakCalled = false;
}

TksWhileStmt::~TksWhileStmt() { delete FCondition; }

void TksWhileStmt::Execute() {
  RunLineHook();
  if (Stopped()) return;
  TksScript& P = *FProgram;
  using enum TksOperatorType;
  unsigned char Op;
  if (FTest.IsComparison(FCondition, Op)) {
    switch (static_cast<TksOperatorType>(Op)) {
      case opGreat: RunCompared<OpCode(opGreat)>(); break;
      case opLess: RunCompared<OpCode(opLess)>(); break;
      case opLessEq: RunCompared<OpCode(opLessEq)>(); break;
      case opGreatEq: RunCompared<OpCode(opGreatEq)>(); break;
      case opNonEq: RunCompared<OpCode(opNonEq)>(); break;
      default: RunCompared<OpCode(opEq)>(); break;
    }
  } else {
    TksStatement* const Only = LoneItem();
    while (FTest.IsTrue(FCondition)) {
      if (!RunPassOf(Only)) break;
      P.FContinueCalled = false;
    }
  }
  P.FBreakCalled = false;
}

template <unsigned char Op>
void TksWhileStmt::RunCompared() {
  TksScript& P = *FProgram;
  TksStatement* const Only = LoneItem();
  for (;;) {
    // Two stored integers are compared here; anything else, as the tree decides.
    long long A, B;
    const bool Go = FTest.ComparedInts(A, B)
                        ? TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(Op), A, B)
                        : ksConditionTruth(FCondition);
    if (!Go || !RunPassOf(Only)) return;
    P.FContinueCalled = false;
  }
}

// ---- Loops whose whole body is a number assignment ------------------------------------------
// Such a loop hands its passes to the assignment's number program (TksNumberProgram::RunLoop,
// with the loop's part in ks_inumberloop.h), so the passes run without the statement calls
// between.

namespace {
// The loop's lone body as an assignment whose number program the loop may run itself, with
// the program and the target's store; null otherwise, and when the target is the counter or
// the bound the loop reads again on each pass.
TksAssignmentStmt* NumberBody(const TksScript& P, TksStatement* Only, const Variant* Counter, const Variant* Bound,
                              TksNumberProgram*& Numbers, Variant*& Slot, bool& FloatSlot) {
  if (!Only || typeid(*Only) != typeid(TksAssignmentStmt) || Only->Prog() != &P) return nullptr;
  auto* Body = static_cast<TksAssignmentStmt*>(Only);
  Numbers = Body->LoopProgram(Slot, FloatSlot);
  return Numbers && Slot != Counter && Slot != Bound ? Body : nullptr;
}

// Runs a counted loop's passes from L.V through its body's number program. A body that has
// none yet (it gets it at its first run) runs its first pass the general way and is looked
// at again. False when the loop ended; else the general loop goes on from L.V, a value the
// counter takes (a 32-bit integer). Out of line, so that the general loop keeps its registers.
[[gnu::noinline]] bool RunCountedNumbers(TksCountedLoop& L, TksStatement* Only) {
  TksScript& P = *L.P;
  for (bool First = true;; First = false) {
    TksNumberProgram* Numbers;
    Variant* Target;
    bool FloatTarget;
    TksAssignmentStmt* Body = NumberBody(P, Only, L.Counter, nullptr, Numbers, Target, FloatTarget);
    if (Body) {
      L.Body = Body;
      if (Numbers->RunLoop(*Target, FloatTarget, L)) return false;
      // The pass the program could not give, on the general path.
      Body->AssignNoticed();
    } else {
      if (!First || !Only || typeid(*Only) != typeid(TksAssignmentStmt)) return true;
      if (L.Down ? L.V < L.Last : L.V > L.Last) return false;
      L.Counter->SetInteger(static_cast<int>(L.V));
      if (!P.FTerminated) Only->Execute();
    }
    if (!ksPassGoesOn(P)) return false;
    P.FContinueCalled = false;
    L.V += L.By;
    if (L.Down ? L.V < L.Last : L.V > L.Last) return false;
    if (Body) return true;
  }
}

}  // namespace

TksForStmt::~TksForStmt() {
  delete FBeginValue;
  delete FEndValue;
}

void TksForStmt::Execute() {
  int B = FBeginValue->GetValue().AsInteger();
  int E = FEndValue->GetValue().AsInteger();
  RunLineHook();
  if (Stopped()) return;
  TksScript& P = *FProgram;
  Variant* Slot = FVariable->PValue();
  TksStatement* const Only = LoneItem();
  TksCountedLoop L{&P, Slot, nullptr, B, E, FDown ? -1 : 1, FDown};
  if (ksFast(kfpNumberPrograms) && !RunCountedNumbers(L, Only)) {
    P.FBreakCalled = false;
    return;
  }
  const int First = static_cast<int>(L.V);
  if (Only && ksFast(kfpCountedLoops)) {
    FDown ? ksRunLoneCounted<true>(P, *Slot, *Only, First, E, -1) : ksRunLoneCounted<false>(P, *Slot, *Only, First, E, 1);
  } else if (!FDown) {
    for (long long V = First; V <= E; ++V) {
      Slot->SetInteger(static_cast<int>(V));
      if (!RunPassOf(Only)) break;
      P.FContinueCalled = false;
    }
  } else {
    for (long long V = First; V >= E; --V) {
      Slot->SetInteger(static_cast<int>(V));
      if (!RunPassOf(Only)) break;
      P.FContinueCalled = false;
    }
  }
  P.FBreakCalled = false;
}

TksVbForStmt::~TksVbForStmt() {
  delete FBeginValue;
  delete FEndValue;
  delete FStep;
}

void TksVbForStmt::Execute() {
  Variant V = FBeginValue->GetValue();
  Variant E = FEndValue->GetValue();
  Variant Step = FStep ? FStep->GetValue() : Variant(1);
  bool Down = Step < Variant(0);
  RunLineHook();
  if (Stopped()) return;
  TksScript& P = *FProgram;
  Variant* Slot = FVariable->PValue();
  if (V.VType() == varInteger && E.VType() == varInteger && Step.VType() == varInteger && ksFast(kfpCountedLoops)) {
    // Integer bounds and step, the common case: counted without Variant operations. The
    // counter cannot leave 32 bits while the loop goes on, as the end is a 32-bit value.
    const long long Last = E.Data().Int, By = Step.Data().Int;
    TksStatement* const Only = LoneItem();
    TksCountedLoop L{&P, Slot, nullptr, V.Data().Int, Last, By, Down};
    if (ksFast(kfpNumberPrograms) && !RunCountedNumbers(L, Only)) {
      P.FBreakCalled = false;
      return;
    }
    if (Only) {
      Down ? ksRunLoneCounted<true>(P, *Slot, *Only, L.V, Last, By) : ksRunLoneCounted<false>(P, *Slot, *Only, L.V, Last, By);
    } else {
      for (long long I = static_cast<int>(L.V); Down ? I >= Last : I <= Last; I += By) {
        Slot->SetInteger(static_cast<int>(I));
        if (!RunPassOf(nullptr)) break;
        P.FContinueCalled = false;
      }
    }
    P.FBreakCalled = false;
    return;
  }
  while (Down ? V >= E : V <= E) {
    *Slot = V;
    if (!RunPass()) break;
    P.FContinueCalled = false;
    V = V + Step;
  }
  P.FBreakCalled = false;
}

TksCppForStmt::TksCppForStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos)
    : TksStatement(AProgram, UnitName, SourcePos),
      FFirstStmt(std::make_unique<TksStatement>(AProgram, UnitName, SourcePos)),
      FSecondStmt(std::make_unique<TksStatement>(AProgram, UnitName, SourcePos)) {}

TksCppForStmt::~TksCppForStmt() { delete FExpression; }

void TksCppForStmt::Execute() {
  RunLineHook();
  if (Stopped()) return;
  TksScript& P = *FProgram;
  FFirstStmt->Execute();
  if (Stopped()) return;
  if (!FStepKnown) {
    FStepKnown = true;
    if (FSecondStmt->Count() == 1) FStepCall = dynamic_cast<TksCallStmt*>(FSecondStmt->Items(0));
  }
  while (FTest.IsTrue(FExpression)) {
    if (!RunPass()) break;
    P.FContinueCalled = false;
    // A plain statement list: no dispatch needed (one call statement is called directly,
    // as the list would after its Terminate test).
    if (!FStepCall) {
      FSecondStmt->ExecuteItems();
    } else if (!P.FTerminated) {
      if (FCounterState == kCounterYes) {
        if (RunCounted()) break;
        continue;
      }
      FStepCall->Execute();
      if (FCounterState == kCounterUnknown) FindCounter();
    }
  }
  P.FBreakCalled = false;
}

void TksCppForStmt::FindCounter() {
  FCounterState = kCounterNo;
  if (!ksFast(kfpCountedLoops)) return;
  FCounter = FStepCall->Counter();
  FCounterStep = FStepCall->CounterStep();
  if (FCounter && FCounterStep && FTest.CounterTest(FCounter, FCounterOp, FBound, FBoundVar))
    FCounterState = kCounterYes;
}

bool TksCppForStmt::RunCounted() {
  // The test's operator picks the loop, so no pass dispatches on it.
  using enum TksOperatorType;
  switch (static_cast<TksOperatorType>(FCounterOp)) {
    case opGreat: return RunCountedWhile<OpCode(opGreat)>();
    case opLess: return RunCountedWhile<OpCode(opLess)>();
    case opLessEq: return RunCountedWhile<OpCode(opLessEq)>();
    case opGreatEq: return RunCountedWhile<OpCode(opGreatEq)>();
    case opNonEq: return RunCountedWhile<OpCode(opNonEq)>();
    default: return RunCountedWhile<OpCode(opEq)>();
  }
}

template <unsigned char Op>
bool TksCppForStmt::RunCountedWhile() {
  // What stays the same through the loop is read once: the statements, the counter's store
  // and the bound's (stores keep their place while the script lives).
  TksScript& P = *FProgram;
  TksCallStmt& Step = *FStepCall;
  TksScript& StepProgram = *Step.Prog();
  const String& StepUnit = Step.UnitName();
  const String& StepPos = Step.SourcePos();
  TksCustomVariable& Counter = *FCounter;
  Variant& Slot = *Counter.PValue();
  const long long By = FCounterStep;
  const Variant* const Bound = FBound;
  const TksCustomVariable* const BoundVar = FBoundVar;
  TksStatement* const Only = LoneItem();
  TksNumberProgram* Numbers;
  Variant* Target;
  bool FloatTarget;
  // The step's line notice is the loop's script's (as the body's).
  TksAssignmentStmt* Body = &StepProgram == &P ? NumberBody(P, Only, &Slot, Bound, Numbers, Target, FloatTarget) : nullptr;
  if (Body) {
    TksCLikeLoop L{&P, &Step, &Counter, Bound, BoundVar, Body, By, TksCLikeLoop::OutcomesOf(static_cast<TksOperatorType>(Op))};
    if (Numbers->RunLoop(*Target, FloatTarget, L)) return L.Ended;
    // The pass the program could not give, on the general path; then the general loop.
    Body->AssignNoticed();
    if (!ksPassGoesOn(P)) return true;
    P.FContinueCalled = false;
  }
  if (&StepProgram == &P && Only) {
    if (!BoundVar && Bound->VType() == varInteger) return RunLonePassesFor<Op, true>(*Only);
    return RunLonePassesFor<Op, false>(*Only);
  }
  for (;;) {
    // The step, as the call statement runs it: its line notice, then the change in place;
    // a read hook, another kind or a result beyond 32 bits takes the general step.
    StepProgram.NotifyRunLine(StepUnit, StepPos);
    if (P.FTerminated) return true;
    if (Counter.OnGetVarValue() || Slot.VType() != varInteger) {
      Step.ExecuteCall();
      return false;
    }
    const long long Next = Slot.Data().Int + By;
    if (Next < INT32_MIN || Next > INT32_MAX) {
      Step.ExecuteCall();
      return false;
    }
    Slot.SetInteger(static_cast<int>(Next));
    // The test: nothing ran since the step, so the counter holds Next.
    long long Limit;
    if (!StoredInt(Bound, BoundVar, Limit)) return false;
    if (!TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(Op), Next, Limit)) return true;
    if (!RunPassOf(Only)) return true;
    P.FContinueCalled = false;
  }
}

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
