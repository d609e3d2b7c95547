// ks_inumberprogram.cpp - building and running the typed form of a pure number expression.
#include "script/ks_inumberprogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "script/ks_iexpression.h"
#include "script/ks_inumberloop.h"

using Op = TksOperatorType;

void TksNumberProgram::SetSource(std::vector<TSource> Source, int Values) {
  FSource = std::move(Source);
  FOps.clear();
  FValues = Values;
  FRebuilds = 0;
  FState = kUnbuilt;
}

void TksNumberProgram::Clear() {
  FSource.clear();
  FOps.clear();
  FState = kNone;
}

// A constant takes a register filled here; a variable leaf becomes an operand that the
// operator reading it reads at each run, after checking its kind; each operator's result
// takes a register of its own. Only the operators the integer and double paths compute are
// taken (the others need the general path); two integers stay integers except under the
// float division.
bool TksNumberProgram::Build() {
  FOps.clear();
  FTarget = nullptr;
  const int Need = std::min<int>(static_cast<int>(FSource.size()), kRegisters);
  if (FRegCount < Need) {
    FRegs.reset(new TValue[Need]);
    FRegCount = Need;
  }
  TArg Stack[kDepth];
  bool IsFloat[kDepth];
  int Top = -1, Used = 0;
  auto Leaf = [&](const TSource& S, TArg& A, bool& Float) {
    const TVarType K = S.Store->VType();
    if (K != varInteger && K != varDouble) return false;
    Float = K == varDouble;
    if (S.Var) {
      A = {S.Store, S.Var, nullptr, Float ? kVarD : kVarI};
      return true;
    }
    if (Used >= FRegCount) return false;
    TValue& R = FRegs[Used++];
    R.I = Float ? 0 : S.Store->Data().Int;
    R.D = Float ? S.Store->Data().Double : static_cast<double>(R.I);
    A = {nullptr, nullptr, &R, kReg};
    return true;
  };
  for (const TSource& S : FSource) {
    TArg Right;
    bool RightFloat;
    if (S.Store) {
      if (!Leaf(S, Right, RightFloat)) return false;
      if (S.Op == Op::opNone) {
        if (++Top >= kDepth) return false;
        Stack[Top] = Right;
        IsFloat[Top] = RightFloat;
        continue;
      }
    } else {
      if (Top < 1) return false;
      Right = Stack[Top];
      RightFloat = IsFloat[Top--];
    }
    if (Top < 0 || (Top > 0 && Used >= FRegCount)) return false;
    const bool Float = IsFloat[Top] || RightFloat || S.Op == Op::opDivFloat;
    TCode Code;
    switch (S.Op) {
      case Op::opPlus: Code = Float ? kAddD : kAddI; break;
      case Op::opMinus: Code = Float ? kSubD : kSubI; break;
      case Op::opMul: Code = Float ? kMulD : kMulI; break;
      case Op::opDivFloat: Code = kDivD; break;
      case Op::opMod:
        if (Float) return false;
        Code = kModI;
        break;
      case Op::opDivInt:
        if (Float) return false;
        Code = kDivI;
        break;
      default: return false;
    }
    // A result at the bottom of the stack goes to the accumulator (see TMode).
    const bool ToAcc = Top == 0;
    if (ToAcc && !S.Store && FuseProduct(Code, Stack[0], Right)) {
      Stack[0] = {nullptr, nullptr, nullptr, kAcc};
      IsFloat[0] = true;
      continue;
    }
    TValue* Dst = ToAcc ? nullptr : &FRegs[Used++];
    FOps.push_back({StepOf(Code, Stack[Top].Mode, Right.Mode, ToAcc), Stack[Top], Right, {}, Dst});
    Stack[Top] = {nullptr, nullptr, Dst, ToAcc ? kAcc : kReg};
    IsFloat[Top] = Float;
  }
  // One value is always an operator's result, held in the accumulator.
  if (Top + 1 != FValues || (FValues == 1 && Stack[0].Mode != kAcc)) return false;
  for (int i = 0; i < FValues; ++i) {
    FResult[i] = Stack[i];
    FFloatResult[i] = IsFloat[i];
  }
  return true;
}

bool TksNumberProgram::FuseProduct(TCode Code, const TArg& Left, const TArg& Right) {
  if ((Code != kAddD && Code != kSubD) || FOps.empty() || Right.Mode != kReg) return false;
  TOp& Last = FOps.back();
  // The product's sides are never the accumulator: it holds the bottom of the stack only.
  if (Last.Dst != Right.Reg || Last.A.Mode == kAcc || Last.Step != StepOf(kMulD, Last.A.Mode, Last.B.Mode, false))
    return false;
  Last = {ProductStepOf(Code == kSubD, Left.Mode, Last.A.Mode, Last.B.Mode), Left, Last.A, Last.B, nullptr};
  return true;
}

void TksNumberProgram::SetTarget(const Variant* Slot) {
  FTargetAlone = true;
  for (TOp& O : FOps) {
    const bool Product = O.Step >= kFirstProduct;
    if (O.B.Store == Slot || (Product && O.C.Store == Slot) || (O.A.Store == Slot && O.A.Mode == kVarI))
      FTargetAlone = false;
    if (O.A.Mode == kTarget) {
      O.A.Mode = kVarD;
      O.Step -= TargetShift(O.Step);
    }
    if (O.A.Mode == kVarD && O.A.Store == Slot) {
      O.A.Mode = kTarget;
      O.Step += TargetShift(O.Step);
    }
  }
  FTarget = Slot;
}

bool TksNumberProgram::Rebuild() {
  if (FRebuilds >= kMaxRebuilds || !Build()) {
    Clear();
    return false;
  }
  FState = kReady;
  FRuns = 0;
  return true;
}

template <TksNumberProgram::TMode M, bool Checked>
[[gnu::always_inline]] inline bool TksNumberProgram::Read(const TArg& A, const TValue& Acc, double& Out,
                                                          double Target) {
  if constexpr (M == kReg) {
    Out = A.Reg->D;
  } else if constexpr (M == kAcc) {
    Out = Acc.D;
  } else if constexpr (M == kTarget && !Checked) {
    Out = Target;
  } else {
    const Variant& V = *A.Store;
    const bool IsInt = M == kVarI;
    if (Checked && (V.VType() != (IsInt ? varInteger : varDouble) || A.Var->OnGetVarValue())) return false;
    Out = IsInt ? static_cast<double>(V.Data().Int) : V.Data().Double;
  }
  return true;
}

template <TksNumberProgram::TMode M, bool Checked>
[[gnu::always_inline]] inline bool TksNumberProgram::Read(const TArg& A, const TValue& Acc, long long& Out) {
  if constexpr (M == kReg) {
    Out = A.Reg->I;
  } else if constexpr (M == kAcc) {
    Out = Acc.I;
  } else {
    // An integer operator never reads a Double leaf (Build makes it a double operator).
    const Variant& V = *A.Store;
    if (M == kVarD || M == kTarget || (Checked && (V.VType() != varInteger || A.Var->OnGetVarValue()))) return false;
    Out = V.Data().Int;
  }
  return true;
}

template <TksNumberProgram::TCode C, TksNumberProgram::TMode MA, TksNumberProgram::TMode MB, bool ToAcc, bool Checked>
[[gnu::always_inline]] inline TksNumberProgram::TOutcome TksNumberProgram::Run(const TOp& O, TValue& Acc, double Target) {
  TValue& Dst = ToAcc ? Acc : *O.Dst;
  if constexpr (C >= kAddD) {
    double A, B;
    if (!Read<MA, Checked>(O.A, Acc, A, Target) || !Read<MB, Checked>(O.B, Acc, B)) return kKindChanged;
    if constexpr (C == kAddD) Dst.D = A + B;
    else if constexpr (C == kSubD) Dst.D = A - B;
    else if constexpr (C == kMulD) Dst.D = A * B;
    else if (B == 0) return kGeneral;
    else Dst.D = A / B;
    // Overflow (EOverflow) and what infinities and NaN give: the general path's.
    if (!std::isfinite(Dst.D)) return kGeneral;
  } else {
    long long A, B, I;
    if (!Read<MA, Checked>(O.A, Acc, A) || !Read<MB, Checked>(O.B, Acc, B)) return kKindChanged;
    if constexpr (C == kAddI) I = A + B;
    else if constexpr (C == kSubI) I = A - B;
    else if constexpr (C == kMulI) I = A * B;
    else if (B == 0) return kGeneral;
    else if constexpr (C == kModI) I = A % B;
    else I = A / B;
    if (I < INT32_MIN || I > INT32_MAX) return kGeneral;
    Dst.I = I;
    Dst.D = static_cast<double>(I);
  }
  return kDone;
}

namespace {
// The value as a double in a register: an expression using it is not contracted into a
// fused multiply-add, which would round once where the separate operators round twice.
inline double Rounded(double D) {
#if defined(__GNUC__) && defined(__x86_64__)
  asm("" : "+x"(D));
#else
  volatile double V = D;
  D = V;
#endif
  return D;
}
}  // namespace

template <bool Sub, TksNumberProgram::TMode MA, TksNumberProgram::TMode MB, TksNumberProgram::TMode MC, bool Checked>
[[gnu::always_inline]] inline TksNumberProgram::TOutcome TksNumberProgram::RunProduct(const TOp& O, TValue& Acc, double Target) {
  double A, B, C;
  if (!Read<MB, Checked>(O.B, Acc, B) || !Read<MC, Checked>(O.C, Acc, C) || !Read<MA, Checked>(O.A, Acc, A, Target))
    return kKindChanged;
  const double P = Rounded(B * C);
  Acc.D = Sub ? A - P : A + P;
  if (!std::isfinite(Acc.D)) return kGeneral;
  return kDone;
}

// One case per operator, pair of operand modes and destination. The accumulator is only
// ever read as the left side, and a step reading it writes it again.
#define KS_STEP(C, MA, MB, TO) \
  case StepOf(C, MA, MB, TO): R = Run<C, MA, MB, TO, Checked>(O, Acc, Target); break;
#define KS_STEPS_B(C, MA, TO) KS_STEP(C, MA, kReg, TO) KS_STEP(C, MA, kVarI, TO) KS_STEP(C, MA, kVarD, TO)
#define KS_STEPS_A(C, MA) KS_STEPS_B(C, MA, false) KS_STEPS_B(C, MA, true)
#define KS_STEPS(C) KS_STEPS_A(C, kReg) KS_STEPS_A(C, kVarI) KS_STEPS_A(C, kVarD) KS_STEPS_B(C, kAcc, true)
#define KS_STEPS_D(C) KS_STEPS(C) KS_STEPS_A(C, kTarget)
#define KS_PRODUCT(S, MA, MB, MC) \
  case ProductStepOf(S, MA, MB, MC): R = RunProduct<S, MA, MB, MC, Checked>(O, Acc, Target); break;
#define KS_PRODUCTS_C(S, MA, MB) KS_PRODUCT(S, MA, MB, kReg) KS_PRODUCT(S, MA, MB, kVarI) KS_PRODUCT(S, MA, MB, kVarD)
#define KS_PRODUCTS_B(S, MA) KS_PRODUCTS_C(S, MA, kReg) KS_PRODUCTS_C(S, MA, kVarI) KS_PRODUCTS_C(S, MA, kVarD)
#define KS_PRODUCTS(S) \
  KS_PRODUCTS_B(S, kReg) KS_PRODUCTS_B(S, kVarI) KS_PRODUCTS_B(S, kVarD) KS_PRODUCTS_B(S, kAcc) KS_PRODUCTS_B(S, kTarget)

template <bool Checked>
TksNumberProgram::TOutcome TksNumberProgram::RunOps(const TOp* Op, const TOp* End, TValue& Acc, double Target) {
  do {
    const TOp& O = *Op;
    TOutcome R;
    switch (O.Step) {
      KS_STEPS(kAddI) KS_STEPS(kSubI) KS_STEPS(kMulI) KS_STEPS(kModI) KS_STEPS(kDivI)
      KS_STEPS_D(kAddD) KS_STEPS_D(kSubD) KS_STEPS_D(kMulD) KS_STEPS_D(kDivD)
      KS_PRODUCTS(false) KS_PRODUCTS(true)
      // Build makes no other code: the switch needs no range test.
      default: __builtin_unreachable();
    }
    if (R != kDone) return R;
  } while (++Op != End);
  return kDone;
}

template <bool Checked>
bool TksNumberProgram::Steps(TValue& Acc, double Target) {
  if (Checked) ++FRuns;
  // No steps: a comparison of two leaves.
  if (FOps.empty()) return true;
  const TOutcome R = RunOps<Checked>(FOps.data(), FOps.data() + FOps.size(), Acc, Target);
  if (R == kKindChanged) Outdated();
  return R == kDone;
}

// The value goes from the accumulator to the slot without passing through memory between,
// so a chain such as x := x + ... run again and again waits on nothing but its arithmetic.
bool TksNumberProgram::Store(const TValue& Acc, Variant& Slot, bool FloatSlot) const {
  const bool IsFloat = FFloatResult[0];
  if (IsFloat || FloatSlot) Slot.SetDouble(Acc.D);
  else Slot.SetInteger(static_cast<int>(Acc.I));
  return IsFloat;
}

bool TksNumberProgram::ExecuteInto(Variant& Slot, bool FloatSlot, bool& IsFloat) {
  TValue Acc{0, 0};
  if (FValues != 1 || !Steps(Acc)) return false;
  IsFloat = Store(Acc, Slot, FloatSlot);
  return true;
}

// A pass after a line notice that ran a handler asks Ready and runs the steps as RunInto
// does, so a leaf changing kind (or gaining a read hook) in the handler is seen at that very
// pass. Between calm notices only the loop's counter (an Integer kept one) and the target's
// store change, so once such a checked pass has stored without changing the target's kind,
// the passes up to the next handler skip the leaves' tests.
template <class TLoop>
bool TksNumberProgram::RunLoop(Variant& Slot, bool FloatSlot, TLoop& Loop) {
  // The loop's state in a copy of its own, which nothing else can reach: it stays in
  // registers through the passes.
  TLoop L = Loop;
  bool Ended = true;
  if (FValues != 1) {
    Ended = !L.Next([] {});
  } else {
    bool Sure = false;
    unsigned Unchecked = 0;  // runs not yet counted in FRuns
    double Target = 0;       // the value the last pass stored, when the target is a Double
    const TOp* Ops = nullptr;  // FOps, which stay while Sure
    const TOp* OpsEnd = nullptr;
    // While only the program's target leaves read the target (FTargetAlone), a calm pass's
    // value waits in Target: it is stored before anything else may read it (Flush): a line
    // notice that may run a handler, the loop's general step, and after the loop (the
    // general path of the assignment, the statements after).
    bool Defer = false;
    bool Pending = false;
    const auto Flush = [&] {
      if (Pending) Slot.SetDouble(Target);
      Pending = false;
    };
    while (L.Next(Flush)) {
      if (Sure && L.Calm) {
        TValue Acc{0, 0};
        ++Unchecked;
        // A program of one value has a step at least (see Build).
        if (RunOps<false>(Ops, OpsEnd, Acc, Target) != kDone) {
          Ended = false;
          break;
        }
        Target = Acc.D;
        if (Defer) Pending = true;
        else Store(Acc, Slot, FloatSlot);
        continue;
      }
      Flush();
      FRuns += Unchecked;
      Unchecked = 0;
      TValue Acc{0, 0};
      if (!Ready() || !Steps(Acc)) {
        Ended = false;
        break;
      }
      const TVarType Kind = Slot.VType();
      Store(Acc, Slot, FloatSlot);
      Sure = Slot.VType() == Kind;
      // A Double store is Acc.D; an Integer one leaves the leaves at Slot as they are.
      const Variant* Want = Slot.VType() == varDouble ? &Slot : nullptr;
      if (FTarget != Want) SetTarget(Want);
      Defer = Want && FTargetAlone;
      Target = Acc.D;
      Ops = FOps.data();
      OpsEnd = Ops + FOps.size();
    }
    Flush();
    FRuns += Unchecked;
  }
  Loop = L;
  return Ended;
}

template bool TksNumberProgram::RunLoop(Variant&, bool, TksCountedLoop&);
template bool TksNumberProgram::RunLoop(Variant&, bool, TksCLikeLoop&);

bool TksNumberProgram::Execute(TksNumber* Out) {
  TValue Acc{0, 0};
  if (!Steps(Acc)) return false;
  if (FValues == 1) {
    // One value, an operator's result, the common case.
    Out->IsFloat = FFloatResult[0];
    if (Out->IsFloat) Out->Float = Acc.D;
    else Out->Int = static_cast<int>(Acc.I);
    return true;
  }
  for (int i = 0; i < FValues; ++i) {
    TksNumber& N = Out[i];
    const TArg& A = FResult[i];
    // A result is the accumulator, an operator's register, or a comparison's side that is a
    // leaf alone.
    N.IsFloat = FFloatResult[i];
    bool Ok;
    long long I = 0;
    switch (A.Mode) {
      case kReg: Ok = N.IsFloat ? Read<kReg>(A, Acc, N.Float) : Read<kReg>(A, Acc, I); break;
      case kAcc: Ok = N.IsFloat ? Read<kAcc>(A, Acc, N.Float) : Read<kAcc>(A, Acc, I); break;
      case kVarI: Ok = N.IsFloat ? Read<kVarI>(A, Acc, N.Float) : Read<kVarI>(A, Acc, I); break;
      default: Ok = Read<kVarD>(A, Acc, N.Float); break;
    }
    if (!Ok) return Outdated();
    N.Int = static_cast<int>(I);
  }
  return true;
}

#undef KS_PRODUCTS
#undef KS_PRODUCTS_B
#undef KS_PRODUCTS_C
#undef KS_PRODUCT
#undef KS_STEPS
#undef KS_STEPS_D
#undef KS_STEPS_A
#undef KS_STEPS_B
#undef KS_STEP
