// ks_inumberloop.h - the counted loops that hand their passes to their body's number program
// (TksNumberProgram::RunLoop): what each loop and its body's assignment do around the
// program's steps on every pass, in the order the statements would do it.
#pragma once

#include <algorithm>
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
  return !P.FTerminated && P.RunLineGoesOn(Body);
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
  // Whether Next's line notices ran no handler (see TksCLikeLoop::Calm).
  bool Calm = false;

  // Ends the previous pass and readies the next; false when the loop is over. Flush runs
  // before a line notice that may run a handler.
  template <class TFlush>
  [[gnu::always_inline]] bool Next(const TFlush& Flush) {
    if (Started) {
      // As TksCLikeLoop: after a calm pass the stop flags are as the last test left them.
      if (!Calm) {
        if (!ksPassGoesOn(*P)) return false;
        P->FContinueCalled = false;
      }
      V += By;
    }
    Started = true;
    if (Down ? V < Last : V > Last) return false;
    Counter->SetInteger(static_cast<int>(V));
    // Quiet notices leave the script running (a terminated script's are never quiet).
    Calm = P->RunLinesQuiet();
    if (Calm) return true;
    Flush();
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
  // Whether the line notices of the last Next ran no handler: then nothing but the loop and
  // the body's store has run since the pass before, and the variables kept their kinds and
  // read hooks unless the store changed its target's kind.
  bool Calm = false;
  // While Calm: the counter's value, and how many more steps are known to keep the test
  // true and the counter within 32 bits (the bound cannot change between calm notices).
  long long Value = 0;
  long long Ahead = 0;

  static unsigned OutcomesOf(TksOperatorType Op) {
    unsigned Bits = 0;
    for (int Side = -1; Side <= 1; ++Side)
      if (TksOperatorNode::Compare<long long>(Op, Side, 0)) Bits |= 1u << (Side + 1);
    return Bits;
  }

  // As TksCountedLoop::Next; Flush also runs before the general step.
  template <class TFlush>
  [[gnu::always_inline]] bool Next(const TFlush& Flush) {
    // After a calm pass nothing has run since the last test of the stop flags but the body's
    // number assignment, which sets none: the test is not made again.
    if (Started && !Calm) {
      if (!ksPassGoesOn(*P)) return false;
      P->FContinueCalled = false;
    }
    Started = true;
    Calm = P->RunLinesQuiet();
    if (Calm && Ahead) {
      // The step, the test known to hold; the body's notice is as quiet as the step's, as
      // nothing ran in between.
      --Ahead;
      Value += By;
      Counter->PValue()->SetInteger(static_cast<int>(Value));
      return true;
    }
    Flush();
    Ahead = 0;
    if (!Calm) {
      Checked = false;
      if (!P->RunLineGoesOn(*Step)) return false;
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
    if (P->RunLinesQuiet()) {
      Value = To;
      Ahead = StepsAhead(To, Limit, By, Outcomes);
      return true;
    }
    Calm = false;
    Checked = false;
    return ksBodyStarts(*P, *Body);
  }

  // How many more steps of By from To, a value the test holds true for, keep it true and
  // the counter within 32 bits.
  static long long StepsAhead(long long To, long long Limit, long long By, unsigned Outcomes) {
    long long Last = INT32_MAX;
    if (By < 0) {
      // Counting down is counting up from -To against -Limit, below and above swapped.
      Last = -static_cast<long long>(INT32_MIN);
      To = -To;
      Limit = -Limit;
      By = -By;
      Outcomes = (Outcomes & 2) | (Outcomes >> 2 & 1) | (Outcomes << 2 & 4);
    }
    // The last value up to which the test holds for every value from To on.
    if (To < Limit && !(Outcomes & 2)) Last = std::min(Last, Limit - 1);
    else if (To <= Limit && !(Outcomes & 4)) Last = std::min(Last, Limit);
    return Last > To ? (Last - To) / By : 0;
  }

private:
  // A read hook, another kind or a result beyond 32 bits: the step the general way.
  static bool GeneralStep(TksCallStmt* Step, bool& Ended) {
    Ended = false;
    Step->ExecuteCall();
    return false;
  }
};
