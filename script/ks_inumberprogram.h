// ks_inumberprogram.h - a pure number expression compiled for the kinds its leaves hold:
// each operator knows whether it works on integers or doubles and reads its variable leaves
// itself, with one kind test each, so a run computes without converting every value.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Variant.h"

class TksCustomVariable;
enum class TksOperatorType;
struct TksNumber;

class TksNumberProgram {
public:
  // One step of the postfix form it is built from: a leaf read (Op is opNone), an operator
  // whose right side is a leaf, or an operator on the two values on top (Store is null).
  struct TSource {
    const Variant* Store;
    const TksCustomVariable* Var;  // whose read hook, when set, bars reading Store
    TksOperatorType Op;
  };
  static constexpr int kDepth = 16;  // values the steps may hold at once

  TksNumberProgram() = default;
  // The steps point into the program's own registers.
  TksNumberProgram(const TksNumberProgram&) = delete;
  TksNumberProgram& operator=(const TksNumberProgram&) = delete;

  // Takes the postfix form; Values is 1, or 2 when the steps leave a comparison's operands.
  // The program itself is built at the next run, for the kinds the leaves then hold.
  void SetSource(std::vector<TSource> Source, int Values);
  void Clear();
  // The values into Out as TksNumber (Values of them); false when a leaf holds another kind
  // than the program was built for, a result leaves 32 bits or a divisor is zero: the caller
  // then takes its general path. A program whose leaves keep changing kind is given up.
  bool Run(TksNumber* Out) { return Ready() && Execute(Out); }
  // For a program of one value: runs it as Run would and stores the value straight into
  // Slot, the plain variable assigned: a Double when the value is one or FloatSlot is set,
  // else an Integer. IsFloat tells whether the value was a double. False, with Slot
  // untouched, when Run would give false.
  bool RunInto(Variant& Slot, bool FloatSlot, bool& IsFloat) {
    return Ready() && ExecuteInto(Slot, FloatSlot, IsFloat);
  }
  // A loop whose whole body assigns this program's value to a plain variable runs its
  // passes here. Loop.Next(Flush) ends the previous pass and readies the next one as the
  // loop and the assignment would (the counter, the stop flags, the line notice), false when
  // the loop is over; the value then goes into Slot as RunInto stores it, or waits until
  // Flush. True when Next ended the loop; false when a pass's value needs the general path:
  // Next readied that pass, and nothing of its value was stored. Made for the loops of
  // ks_inumberloop.h.
  template <class TLoop>
  bool RunLoop(Variant& Slot, bool FloatSlot, TLoop& Loop);

private:
  // A value: an integer result keeps its double beside it, so an operator on doubles reads
  // either kind without a conversion step.
  struct TValue {
    long long I;
    double D;
  };
  static constexpr int kRegisters = 64;
  enum TCode : unsigned char { kAddI, kSubI, kMulI, kModI, kDivI, kAddD, kSubD, kMulD, kDivD };
  // Where an operand is read: a register (a constant, filled once, or an earlier result),
  // a variable leaf holding an Integer or a Double, read where it is stored by the
  // operator itself, so a leaf costs no step of its own, or the accumulator.
  // The accumulator holds the value at the bottom of the postfix stack (the left side of a
  // chain such as x + a - b): it stays in a machine register for the whole run, so that
  // chain's results do not pass through memory from one step to the next.
  // A Double leaf that is the left side of its operator and the variable a loop assigns the
  // value to (x in x := x + ...) is the target (see SetTarget): read as any Double leaf,
  // except in the loop's unchecked passes, which take the value the pass before stored from
  // a machine register, so that x's chain from pass to pass does not pass through memory.
  enum TMode : unsigned char { kReg, kVarI, kVarD, kAcc, kTarget };
  struct TArg {
    const Variant* Store;          // the leaf's stored value; null for a register
    const TksCustomVariable* Var;  // the leaf's variable, whose read hook bars Store
    const TValue* Reg;             // the register, when Store is null
    TMode Mode;
  };
  // Dst (or the accumulator) := A op B. Step is the operator, both operands' modes and
  // where the result goes in one code, so that each combination runs its own code without
  // testing them. The right side is never the accumulator.
  // A double product added to or taken from a value at the bottom of the stack (x + a * b,
  // the accumulator then x - c * d) is one step: the accumulator := A op (B * C), the product
  // rounded to a double first, as the two steps it replaces round it.
  struct TOp {
    unsigned short Step;
    TArg A;
    TArg B;
    TArg C;       // the product's right side, in a step with a product
    TValue* Dst;  // null when the result goes to the accumulator
  };
  static constexpr unsigned short StepOf(TCode Code, TMode A, TMode B, bool ToAcc) {
    return ((Code * 5 + A) * 3 + B) * 2 + ToAcc;
  }
  // Above every StepOf code.
  static constexpr unsigned short kFirstProduct = ((kDivD * 5 + kTarget) * 3 + kVarD) * 2 + 2;
  static constexpr unsigned short ProductStepOf(bool Sub, TMode A, TMode B, TMode C) {
    return kFirstProduct + ((Sub * 5 + A) * 3 + B) * 3 + C;
  }
  // How far a step's code moves when its left side, a Double leaf, becomes the target.
  static constexpr unsigned short TargetShift(unsigned short Step) {
    return Step >= kFirstProduct ? ProductStepOf(false, kTarget, kReg, kReg) - ProductStepOf(false, kVarD, kReg, kReg)
                                 : StepOf(kAddD, kTarget, kReg, false) - StepOf(kAddD, kVarD, kReg, false);
  }
  enum TState : signed char { kNone, kUnbuilt, kReady };
  // How a step ended: done, a leaf no longer holds its kind (or has a read hook), or the
  // general path must compute (a result beyond 32 bits, a zero divisor).
  enum TOutcome : unsigned char { kDone, kKindChanged, kGeneral };
  // Builds in a row after which a program whose leaves keep changing kind is given up. A
  // build that served kSettledRuns runs starts the count again: a variable set to 0 and then
  // to doubles each time a script runs costs two builds per run, and is not given up.
  static constexpr int kMaxRebuilds = 4;
  static constexpr unsigned kSettledRuns = 64;

  bool Build();
  // Built for the kinds the leaves hold now, unless given up.
  bool Ready() { return FState == kReady || (FState == kUnbuilt && Rebuild()); }
  bool Rebuild();
  // The steps into Acc; false as Run. Unchecked, the variable leaves are read without their
  // kind and read hook tests, which a checked run made and nothing has changed since, and
  // the target is Target.
  template <bool Checked = true>
  [[gnu::always_inline]] inline bool Steps(TValue& Acc, double Target = 0);
  // The steps from Op to End (one at least) into Acc, as Steps runs them.
  template <bool Checked>
  [[gnu::always_inline]] static inline TOutcome RunOps(const TOp* Op, const TOp* End, TValue& Acc, double Target);
  // Makes the Double leaves at Slot the target (see kTarget), those elsewhere plain leaves.
  void SetTarget(const Variant* Slot);
  bool Execute(TksNumber* Out);
  bool ExecuteInto(Variant& Slot, bool FloatSlot, bool& IsFloat);
  // The accumulator's value into Slot, as RunInto stores it; whether it is a double.
  [[gnu::always_inline]] inline bool Store(const TValue& Acc, Variant& Slot, bool FloatSlot) const;
  // A leaf changed kind (or gained a read hook): built again at the next run.
  bool Outdated() {
    FState = kUnbuilt;
    FRebuilds = FRuns >= kSettledRuns ? 1 : FRebuilds + 1;
    return false;
  }
  template <TCode C, TMode A, TMode B, bool ToAcc, bool Checked>
  static inline TOutcome Run(const TOp& O, TValue& Acc, double Target);
  template <bool Sub, TMode A, TMode B, TMode C, bool Checked>
  static inline TOutcome RunProduct(const TOp& O, TValue& Acc, double Target);
  // Turns the last step, a double product into a register, and the addition or subtraction
  // reading it into the accumulator into one step; false when they are not such a pair.
  bool FuseProduct(TCode Code, const TArg& Left, const TArg& Right);
  template <TMode M, bool Checked = true>
  static inline bool Read(const TArg& A, const TValue& Acc, double& Out, double Target = 0);
  template <TMode M, bool Checked = true>
  static inline bool Read(const TArg& A, const TValue& Acc, long long& Out);

  std::vector<TSource> FSource;
  std::vector<TOp> FOps;
  const Variant* FTarget = nullptr;  // whose leaves are the target in FOps
  bool FTargetAlone = false;         // no other leaf reads FTarget
  TArg FResult[2] = {};
  bool FFloatResult[2] = {false, false};
  // Constants stay from the build; results each run. Taken at the first build, sized to the
  // source (each step takes at most one register), so an expression that never runs a number
  // program does not carry them.
  std::unique_ptr<TValue[]> FRegs;
  int FRegCount = 0;
  TState FState = kNone;
  int FValues = 1;
  int FRebuilds = 0;
  unsigned FRuns = 0;  // runs of the current build
};
