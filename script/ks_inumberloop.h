// ks_inumberloop.h - the counted loops that hand their passes to their body's number program
// (TksNumberProgram::RunLoop): what each loop and its body's assignment do around the
// program's steps on every pass, in the order the statements would do it.
#pragma once

#include <cstdint>

#include "script/ks_iexpression.h"
#include "script/ks_iinterpreter.h"

// After a pass of a loop's body: whether the loop goes on (as RunPassOf tells it).
inline bool ksPassGoesOn(const TksScript& P) {
  return !P.FStopFlags || !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
}

// The pass's start, once the loop stands at it: RunPassOf runs the body unless terminated;
// the body reports its line, then stops if terminated; either way the loop then ends.
inline bool ksBodyStarts(TksScript& P, const TksStatement& Body) {
  return !P.FTerminated && P.RunLineGoesOn(Body.UnitName(), Body.SourcePos());
}

// A loop counted from V by By while it has not passed Last, the counter stored before each
// pass: Pascal's for and BasicScript's integer For.
struct TksCountedLoop {
  TksScript* P;
  Variant* Counter;
  const TksStatement* Body;
  long long V, Last, By;
  bool Down;
  bool Started = false;

  // Ends the previous pass and readies the next; false when the loop is over.
  [[gnu::always_inline]] bool Next() {
    if (Started) {
      if (!ksPassGoesOn(*P)) return false;
      P->FContinueCalled = false;
      V += By;
    }
    Started = true;
    if (Down ? V < Last : V > Last) return false;
    Counter->SetInteger(static_cast<int>(V));
    return ksBodyStarts(*P, *Body);
  }
};

// A C-like counted loop after a pass: the step (i++ and the like) then the test of the
// counter against a constant or variable, as TksCppForStmt::RunCountedWhile runs them.
// When Next gives false, Ended tells whether the loop is over or goes on at the general
// test (the general step ran, or the bound is no stored integer).
struct TksCLikeLoop {
  TksScript* P;
  TksCallStmt* Step;  // of the loop's own script
  TksCustomVariable* Counter;
  const Variant* Bound;
  const TksCustomVariable* BoundVar;  // null for a constant
  const TksStatement* Body;
  long long By;
  // The test's operator as the outcomes it holds true: bit 0 when the counter is below the
  // bound, bit 1 when equal, bit 2 when above (see OutcomesOf).
  unsigned Outcomes;
  bool Started = false;
  bool Ended = true;
  // The counter's and the bound's kinds and read hooks were checked, and no line notice ran
  // a handler since: only the loop has touched them (the body's target is neither).
  bool Checked = false;

  static unsigned OutcomesOf(TksOperatorType Op) {
    unsigned Bits = 0;
    for (int Side = -1; Side <= 1; ++Side)
      if (TksOperatorNode::Compare<long long>(Op, Side, 0)) Bits |= 1u << (Side + 1);
    return Bits;
  }

  [[gnu::always_inline]] bool Next() {
    if (Started) {
      if (!ksPassGoesOn(*P)) return false;
      P->FContinueCalled = false;
    }
    Started = true;
    if (!P->RunLinesQuiet()) {
      Checked = false;
      if (!P->RunLineGoesOn(Step->UnitName(), Step->SourcePos())) return false;
    }
    Variant& Slot = *Counter->PValue();
    if (!Checked && (Counter->OnGetVarValue() || Slot.VType() != varInteger)) return GeneralStep(Step, Ended);
    const long long To = Slot.Data().Int + By;
    if (To < INT32_MIN || To > INT32_MAX) return GeneralStep(Step, Ended);
    Slot.SetInteger(static_cast<int>(To));
    if (!Checked) {
      if (Bound->VType() != varInteger || (BoundVar && BoundVar->OnGetVarValue())) {
        Ended = false;
        return false;
      }
      Checked = true;
    }
    const long long Limit = Bound->Data().Int;
    if (!(Outcomes >> ((To >= Limit) + (To > Limit)) & 1)) return false;
    if (P->RunLinesQuiet()) return true;
    Checked = false;
    return ksBodyStarts(*P, *Body);
  }

private:
  // A read hook, another kind or a result beyond 32 bits: the step the general way.
  static bool GeneralStep(TksCallStmt* Step, bool& Ended) {
    Ended = false;
    Step->ExecuteCall();
    return false;
  }
};
