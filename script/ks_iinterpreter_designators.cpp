// ks_iinterpreter_designators.cpp - ks_iinterpreter: designator chains, routine calls, index
// helpers and set expressions.
#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <utility>

#include <pthread.h>

#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iexpression.h"
#include "script/ks_iilparser.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_itools.h"

// ---- TksDesignator --------------------------------------------------------------------------

TksDesignatorItem::~TksDesignatorItem() {
  for (TksCustomExpression* A : Args) delete A;
}

TksDesignator::TksDesignator(TksScript* AProgram)
    : TksCustomVariable(fvtInt), FProgram(AProgram) {
  FMainProg = AProgram;
  for (TksScript* S = AProgram; S; S = S->Parent())
    if (S->MainProg()) {
      FMainProg = S;
      break;
    }
  AProgram->SetUseClassLateBinding(FMainProg->UseClassLateBinding());
}

TksDesignator::~TksDesignator() {
  for (TksDesignatorItem* I : FItems) delete I;
}

TksDesignatorItem* TksDesignator::AddItem() {
  FItems.push_back(new TksDesignatorItem);
  return FItems.back();
}

void TksDesignator::DeleteItem(int i) {
  delete FItems[i];
  FItems.erase(FItems.begin() + i);
}

void TksDesignator::Finalize() {
  if (FItems.empty()) return;
  TksCustomVariable* Last = FItems.back()->Ref;
  FTyp = Last->Typ();
  FTypeName = Last->TypeName();
  if (FTyp == fvtConstructor && FItems.size() >= 2) {
    FTyp = fvtClass;
    FTypeName = FItems[FItems.size() - 2]->Ref->TypeName();
  }
  FIsReadOnly = Last->IsReadOnly();
  TksCustomVariable* E0 = FItems[0]->Ref;
  // Most designators start with a plain variable, whose class one comparison tells.
  const bool ExactVariable = typeid(*E0) == typeid(TksVariable);
  const bool Variable = ExactVariable || dynamic_cast<TksVariable*>(E0);
  bool PlainVar = Variable || dynamic_cast<TksParamItem*>(E0);
  FKind = dkOther;
  if (FLateBindingXmlSource) return;  // the shape is known only once bound
  if (FItems.size() == 1 && PlainVar && FItems[0]->Args.empty()) {
    FKind = dkVariable;
    FRefItem = E0;
  } else if (FItems.size() == 2 && !ExactVariable && dynamic_cast<TksStringVariable*>(E0) &&
             FItems[1]->Args.size() == 1 && dynamic_cast<TksStringHelper*>(FItems[1]->Ref)) {
    FKind = dkStringArray;
    FRefItem = E0;
    FRef1 = FItems[1]->Args[0];
  } else if (FItems.size() == 2 && Variable && E0->Typ() == fvtArray &&
             dynamic_cast<TksArrayHelper*>(FItems[1]->Ref)) {
    FKind = dkArray;
    FRefItem = E0;
    FRef1 = E0->RefItem();
    FRef2 = FItems[1];
    FRefInPlace = ksStoresInPlace(E0);
  }
}

void TksDesignator::Borrow(TksDesignator* ADesignator) {
  std::swap(FItems, ADesignator->FItems);
  FFastRoutine = nullptr;
  FVarRoutine = nullptr;
  FHelperStep = nullptr;
  FStoredChar = -1;
  FKind = ADesignator->FKind;
  FRef1 = ADesignator->FRef1;
  FRef2 = ADesignator->FRef2;
  FRefInPlace = ADesignator->FRefInPlace;
  FTyp = ADesignator->FTyp;
  FTypeName = ADesignator->FTypeName;
  FIsReadOnly = ADesignator->FIsReadOnly;
  FRefItem = ADesignator->FRefItem;
}

Variant TksDesignator::GetValue() {
  if (FVarRoutine && !FVarRoutine->Executing()) return CallRoutineVar(FItems[0], FVarRoutine);
  if (FHelperStep) return CallHelper(FHelperStep);
  if (FLateBindingXmlSource) BindLate();
  if (FStoredChar != 0)
    if (Variant C; StoredCharacter(C)) return C;
  if (FItems.size() == 1 && ksFast(kfpCalls)) {
    TksDesignatorItem* Step = FItems[0];
    if (Step->RefKind == TksDesignatorItem::rkUnknown) Classify(Step);
    if (Step->RefKind == TksDesignatorItem::rkProc && !Step->Ref->IsMacro()) {
      auto* Proc = static_cast<TksProcVariable*>(Step->Ref);
      if (!Step->HasVarParams) {
        FFastRoutine = Proc;
        return CallRoutine(Step, Proc);
      }
      if (Step->LoneVarParam >= 0 && !Proc->Executing()) {
        FVarRoutine = Proc;
        return CallRoutineVar(Step, Proc);
      }
    } else if (Step->RefKind == TksDesignatorItem::rkHelper && !Step->HasVarParams) {
      FHelperStep = Step;
      return CallHelper(Step);
    }
  }
  return EvaluateChain(false, Variant());
}

bool TksDesignator::StoredChar(char16_t& Out) {
  if (FStoredChar < 0)
    FStoredChar = ksFast(kfpOperators) && FItems.size() == 2 && ksStoresInPlace(FItems[0]->Ref) && FItems[0]->Args.empty() &&
                  FItems[1]->Args.size() == 1 && dynamic_cast<TksStringHelper*>(FItems[1]->Ref);
  if (!FStoredChar) return false;
  TksCustomVariable* E = FItems[0]->Ref;
  const Variant& Text = *E->PValue();
  long long I;
  // The index is read from stores only, so nothing can change the text after it is found.
  if (E->OnGetVarValue() || !Text.IsString() || !FItems[1]->Args[0]->TryInt(I)) return false;
  const String& S = Text.StringRef();
  if (I < 1 || I > static_cast<long long>(S.size())) return false;
  Out = S[I - 1];
  return true;
}

bool TksDesignator::StoredCharacter(Variant& Out) {
  char16_t C;
  if (!StoredChar(C)) return false;
  Out = Variant(C);
  return true;
}

void TksDesignator::SetValue(const Variant& Value) {
  if (FLateBindingXmlSource) BindLate();
  EvaluateChain(true, Value);
}

void TksDesignator::BindLate() {
  if (!FLateBindingXmlSource) return;
  std::unique_ptr<TksXMLItem> Source = std::move(FLateBindingXmlSource);
  TksILParser P(FProgram);
  std::unique_ptr<TksDesignator> D;
  try {
    D.reset(P.DoDesignator(Source.get(), FProgram));
  } catch (...) {
    // Not bound (the object was gone): the next evaluation binds again and fails alike, instead
    // of reading what was bound so far.
    FLateBindingXmlSource = std::move(Source);
    throw;
  }
  Borrow(D.get());
}

void TksDesignator::Classify(TksDesignatorItem* Step) {
  TksCustomVariable* E = Step->Ref;
  Step->RefKind = dynamic_cast<TksDesignator*>(E)     ? TksDesignatorItem::rkDesignator
                  : dynamic_cast<TksProcVariable*>(E) ? TksDesignatorItem::rkProc
                  : dynamic_cast<TksCustomHelper*>(E) ? TksDesignatorItem::rkHelper
                                                      : TksDesignatorItem::rkOther;
  Step->PlainParams = true;
  int VarParams = 0;
  for (int k = 0; k < E->Count() && k < static_cast<int>(Step->Args.size()); ++k) {
    TksParamItem* P = E->ParamAt(k);
    if (P->IsVarParam()) {
      Step->HasVarParams = true;
      Step->LoneVarParam = ++VarParams == 1 ? k : -1;
    }
    Step->PlainParams = Step->PlainParams && typeid(*P) == typeid(TksParamItem);
  }
  Step->HostFunction = Step->RefKind == TksDesignatorItem::rkHelper &&
                       typeid(*E) == typeid(TksMethodHelper) && E->Typ() != fvtConstructor;
  if (Step->RefKind == TksDesignatorItem::rkProc || Step->RefKind == TksDesignatorItem::rkHelper)
    PlanArguments(Step);
  if (Step->HostFunction && Step->DirectArgs) {
    const int N = static_cast<int>(Step->ArgPlans.size());
    Step->LibraryCall = static_cast<TksMethodHelper*>(E)->FDirectCall && N <= TksMethodHelper::kStoredArgs &&
                        N == E->Count();
  }
}

namespace {
// The sum, difference or product of two leaves read from their stores, as the operator's
// integer path reads them (a text join is no sum).
void PlanLeafSum(TksArgPlan& A, TksOperatorNode& Op) {
  if (Op.FStrCat || (Op.FOp != TksOperatorType::opPlus && Op.FOp != TksOperatorType::opMinus &&
                     Op.FOp != TksOperatorType::opMul) ||
      !Op.FLeft || !Op.FRight)
    return;
  const TksCustomVariable *LeftVar, *RightVar;
  const Variant* Left = Op.FLeft->Store(LeftVar);
  const Variant* Right = Op.FRight->Store(RightVar);
  if (!Left || !Right) return;
  A.LeftStore = Left;
  A.LeftVar = LeftVar;
  A.RightStore = Right;
  A.RightVar = RightVar;
  A.LeafOp = Op.FOp;
  A.RootInt = nullptr;  // computed here instead
}
}  // namespace

void TksDesignator::PlanArguments(TksDesignatorItem* Step) {
  TksCustomVariable* E = Step->Ref;
  // Without plans, arguments are evaluated and passed the general way.
  if (E->IsMacro() || !ksFast(kfpCalls)) return;  // a macro takes its arguments' source texts
  const int N = std::min(E->Count(), static_cast<int>(Step->Args.size()));
  Step->ArgPlans.assign(N, TksArgPlan());
  bool Direct = true;
  for (int k = 0; k < N; ++k) {
    TksArgPlan& A = Step->ArgPlans[k];
    TksParamItem* P = E->ParamAt(k);
    if (typeid(*P) == typeid(TksParamItem) && !P->IsReadOnly()) A.Slot = P->PValue();
    auto* X = dynamic_cast<TksExpression*>(Step->Args[k]);
    if (X && X->Root()) {
      A.Root = X->Root();
      A.Tree = X;
      // A variable is read where it is held (a String variable's text too), without a call.
      TksDesignatorNode* D = ksDesignatorNode(A.Root);
      A.Store = D ? D->HeldValue(A.Var) : A.Root->Store(A.Var);
      if (TksOperatorNode* Op = ksOperatorNode(A.Root)) {
        A.RootInt = Op->IntPath();
        PlanLeafSum(A, *Op);
      }
      if (P->IsVarParam() && A.Store && A.Var && !X->IsReadOnly() && !A.Var->IsReadOnly()) {
        A.Back = const_cast<TksCustomVariable*>(A.Var);
        A.BackAsIs = typeid(*A.Var) == typeid(TksParamItem) || A.Var->Typ() == fvtVariant;
      }
    }
    Direct = Direct && A.Store && A.Slot;
  }
  // A parameter read as another's argument must be read before it is written.
  for (int k = 0; Direct && k < N; ++k)
    for (int j = 0; j < N; ++j)
      if (Step->ArgPlans[k].Store == Step->ArgPlans[j].Slot) Direct = false;
  Step->DirectArgs = Direct;
  bool Slots = N <= 4;
  for (int k = 0; Slots && k < N; ++k) Slots = Step->ArgPlans[k].Slot;
  Step->IntArgCount = static_cast<signed char>(Slots ? N : -1);
}

namespace {
const Variant kNullValue = Variant::MakeNull();

std::vector<Variant>& PendingArguments() {
  thread_local std::vector<Variant> Stack;
  return Stack;
}

// Takes back what a call pushed on PendingArguments, however the call ends.
struct TPop {
  std::vector<Variant>& Stack;
  size_t Base;
  ~TPop() { Stack.resize(Base); }
};

Variant ArgumentValue(TksCustomVariable* E, TksCustomExpression* A) {
  if (!E->IsMacro()) {
    long long I;
    if (A->TryInt(I)) return Variant(static_cast<int>(I));
    return A->GetValue();
  }
  auto* X = dynamic_cast<TksExpression*>(A);
  return Variant(X ? X->Source() : String());
}

// The value of an argument with a plan: its stored value, read without a call when no read
// hook bars it, else the integer path, else the general evaluation.
inline Variant PlannedValue(const TksArgPlan& Plan, TksCustomExpression* A) {
  if (Plan.Store && !(Plan.Var && Plan.Var->OnGetVarValue())) return *Plan.Store;
  long long I;
  if (Plan.Root ? Plan.Root->TryInt(I) : A->TryInt(I)) return Variant(static_cast<int>(I));
  return A->GetValue();
}

// Whether a planned sum's leaves have a read hook to ask (asked once while no variable has one).
inline bool LeavesHooked(const TksArgPlan& Plan) {
  return ksAnyReadHook() && ((Plan.LeftVar && Plan.LeftVar->OnGetVarValue()) ||
                             (Plan.RightVar && Plan.RightVar->OnGetVarValue()));
}

// A planned sum (difference, product) of two leaves when both hold integers, no read hook bars
// them and it stays within 32 bits (the operator's integer path would give the same, or give up
// as well).
inline bool LeafSum(const TksArgPlan& Plan, long long& Out) {
  const Variant& L = *Plan.LeftStore;
  const Variant& R = *Plan.RightStore;
  if (L.VType() != varInteger || R.VType() != varInteger || LeavesHooked(Plan)) return false;
  return TksOperatorNode::Combine(Plan.LeafOp, L.Data().Int, R.Data().Int, Out);
}

// The same for any two numbers, combined as the operator's number path combines them: two
// integers as LeafSum does, else as Doubles (a non-finite result is left to the general path).
// The kinds are read once, the integers' case first.
inline bool LeafNumberSum(const TksArgPlan& Plan, TksNumber& Out) {
  if (LeavesHooked(Plan)) return false;
  const Variant& L = *Plan.LeftStore;
  const Variant& R = *Plan.RightStore;
  const TVarType TL = L.VType();
  const TVarType TR = R.VType();
  if (TL == varInteger && TR == varInteger) {
    long long V;
    if (!TksOperatorNode::Combine(Plan.LeafOp, L.Data().Int, R.Data().Int, V)) return false;
    Out.IsFloat = false;
    Out.Int = static_cast<int>(V);
    return true;
  }
  if ((TL != varInteger && TL != varDouble) || (TR != varInteger && TR != varDouble)) return false;
  const double A = TL == varDouble ? L.Data().Double : L.Data().Int;
  const double B = TR == varDouble ? R.Data().Double : R.Data().Int;
  if (!TksOperatorNode::CombineFloat(Plan.LeafOp, A, B, Out.Float)) return false;
  Out.IsFloat = true;
  return true;
}

// The same when it is a 32-bit integer, without a Variant; false when it is not one (nothing
// was evaluated that matters).
inline bool PlannedInt(const TksArgPlan& Plan, TksCustomExpression* A, long long& Out) {
  if (!Plan.Store) {
    if (Plan.RootInt) return Plan.RootInt(*static_cast<TksOperatorNode*>(Plan.Root), Out);
    if (Plan.RightStore) return LeafSum(Plan, Out);
    return Plan.Root ? Plan.Root->TryInt(Out) : A->TryInt(Out);
  }
  if ((Plan.Var && Plan.Var->OnGetVarValue()) || Plan.Store->VType() != varInteger) return false;
  Out = Plan.Store->Data().Int;
  return true;
}

// The same for any number, an Integer or a Double (as the tree's number path gives it).
inline bool PlannedNumber(const TksArgPlan& Plan, TksCustomExpression* A, TksNumber& Out) {
  if (Plan.Store) return !(Plan.Var && Plan.Var->OnGetVarValue()) && TksOperandNode::ReadNumber(*Plan.Store, Out);
  if (Plan.RightStore) return LeafNumberSum(Plan, Out);
  if (long long I; Plan.RootInt ? Plan.RootInt(*static_cast<TksOperatorNode*>(Plan.Root), I)
                                : Plan.Root ? Plan.Root->TryInt(I) : A->TryInt(I)) {
    Out.IsFloat = false;
    Out.Int = static_cast<int>(I);
    return true;
  }
  return Plan.Tree && Plan.Tree->TryNumber(Out);
}

inline void HandOver(const TksArgPlan& Plan, TksParamItem* P, Variant& Value) {
  // A parameter that stores what it is given takes the value without a copy.
  if (Plan.Slot) *Plan.Slot = std::move(Value);
  else P->SetValue(Value);
}

// Copies each stored argument into its parameter, in order (DirectArgs); false, with nothing
// decided, when a read hook has to be asked: the general way then evaluates them all again.
inline bool CopyStoredArguments(const TksArgPlan* Plan, int N) {
  if (ksAnyReadHook())
    for (int k = 0; k < N; ++k)
      if (Plan[k].Var && Plan[k].Var->OnGetVarValue()) return false;
  for (int k = 0; k < N; ++k) *Plan[k].Slot = *Plan[k].Store;
  return true;
}

// The same for a host function's call. A constant's value stays in its parameter after the
// call (bit k of Kept), so a parameter that holds it already is left as it is: the same kind
// and the same bits are the same value, a text the same shared block.
inline bool CopyHostArguments(const TksArgPlan* Plan, int N, std::uint32_t& Kept) {
  for (int k = 0; k < N; ++k) {
    const Variant& From = *Plan[k].Store;
    Variant& To = *Plan[k].Slot;
    if (Plan[k].Var) {
      if (Plan[k].Var->OnGetVarValue()) return false;
    } else {
      if (k < 32) Kept |= std::uint32_t(1) << k;
      if (To.VType() == From.VType() && To.Data().UInt == From.Data().UInt) continue;
    }
    To = From;
  }
  return true;
}
}  // namespace

namespace {
constexpr int kNumberArgs = 4;

// Reads the first N arguments as numbers (Integers and Doubles) without a Variant of their
// own; trying them evaluates nothing, so a give-up leaves the general way as it was.
[[gnu::always_inline]] inline bool ReadNumberArguments(TksDesignatorItem* Step, int N, TksNumber* Numbers) {
  const TksArgPlan* Plan = Step->ArgPlans.data();
  if (N > kNumberArgs) return false;
  for (int k = 0; k < N; ++k)
    if (!PlannedNumber(Plan[k], Step->Args[k], Numbers[k])) return false;
  return true;
}

inline void WriteNumberArguments(TksDesignatorItem* Step, TksCustomVariable* E, int N, const TksNumber* Numbers) {
  const TksArgPlan* Plan = Step->ArgPlans.data();
  for (int k = 0; k < N; ++k) {
    const TksNumber& V = Numbers[k];
    if (!Plan[k].Slot) E->ParamAt(k)->SetValue(V.IsFloat ? Variant(V.Float) : Variant(V.Int));
    else if (V.IsFloat) Plan[k].Slot->SetDouble(V.Float);
    else Plan[k].Slot->SetInteger(V.Int);
  }
}
}  // namespace

// All arguments are evaluated before any parameter is written (an argument may read the
// routine's own parameters). Stored values and numbers go across without a Variant of their
// own; false when the general way must run.
inline bool TksDesignator::QuickArguments(TksDesignatorItem* Step, TksCustomVariable* E, int N) {
  if (Step->DirectArgs && CopyStoredArguments(Step->ArgPlans.data(), N)) return true;
  TksNumber Numbers[kNumberArgs];
  if (!ReadNumberArguments(Step, N, Numbers)) return false;
  WriteNumberArguments(Step, E, N, Numbers);
  return true;
}

// The common call of integers into parameters that store what they are given, taken into the
// callers: every argument read first (from its store or the integer path), then each written
// into its parameter. False, with no parameter written, when any argument is not such a value
// or any parameter does not store its value, or the step has no plans (a macro's).
namespace {
[[gnu::always_inline]] inline bool IntArguments(TksDesignatorItem* Step) {
  const int N = Step->IntArgCount;
  if (N < 0) return false;
  const TksArgPlan* Plan = Step->ArgPlans.data();
  long long Ints[4];
  for (int k = 0; k < N; ++k)
    if (!PlannedInt(Plan[k], Step->Args[k], Ints[k])) return false;
  for (int k = 0; k < N; ++k) Plan[k].Slot->SetInteger(static_cast<int>(Ints[k]));
  return true;
}
}  // namespace

inline void TksDesignator::PassPlannedArguments(TksDesignatorItem* Step, TksCustomVariable* E) {
  const int N = std::min(E->Count(), static_cast<int>(Step->Args.size()));
  if (E->IsMacro() || static_cast<int>(Step->ArgPlans.size()) != N) PassUnplannedArguments(Step, E, N);
  else if (!QuickArguments(Step, E, N)) PassArgumentValues(Step, E, N);
}

void TksDesignator::PassArguments(TksDesignatorItem* Step, TksCustomVariable* E) {
  PassPlannedArguments(Step, E);
}

void TksDesignator::PassArgumentValues(TksDesignatorItem* Step, TksCustomVariable* E, int N) {
  // One value in place, a few in a small array, more on one stack shared by nested calls.
  const TksArgPlan* Plan = Step->ArgPlans.data();
  if (N == 1) {
    Variant Value = PlannedValue(Plan[0], Step->Args[0]);
    HandOver(Plan[0], E->ParamAt(0), Value);
    return;
  }
  constexpr int kInPlace = 4;
  if (N <= kInPlace) {
    Variant Values[kInPlace];
    for (int k = 0; k < N; ++k) Values[k] = PlannedValue(Plan[k], Step->Args[k]);
    for (int k = 0; k < N; ++k) HandOver(Plan[k], E->ParamAt(k), Values[k]);
    return;
  }
  std::vector<Variant>& Pending = PendingArguments();
  const size_t Base = Pending.size();
  TPop Pop{Pending, Base};
  for (int k = 0; k < N; ++k) Pending.push_back(PlannedValue(Plan[k], Step->Args[k]));
  for (int k = 0; k < N; ++k) HandOver(Plan[k], E->ParamAt(k), Pending[Base + k]);
}

void TksDesignator::PassUnplannedArguments(TksDesignatorItem* Step, TksCustomVariable* E, int N) {
  std::vector<Variant>& Pending = PendingArguments();
  const size_t Base = Pending.size();
  TPop Pop{Pending, Base};
  for (int k = 0; k < N; ++k) Pending.push_back(ArgumentValue(E, Step->Args[k]));
  for (int k = 0; k < N; ++k) E->ParamAt(k)->SetValue(Pending[Base + k]);
}

inline void TksDesignator::PassRoutineArguments(TksDesignatorItem* Step, TksProcVariable* Proc) {
  if (Step->IntArgCount == 1) {
    // A lone integer argument goes straight into its parameter.
    const TksArgPlan& A = Step->ArgPlans[0];
    long long I;
    if (A.Slot && PlannedInt(A, Step->Args[0], I)) {
      A.Slot->SetInteger(static_cast<int>(I));
      return;
    }
  }
  if (Proc->Count()) PassArguments(Step, Proc);
}

// The depth of script routine calls and the native stack they may use.
namespace {

VORENTA_DECLARE_EXCEPTION(EStackOverflow, Exception);

// Script routine calls in progress; scripts run on the one user-interface thread.
int CallDepth = 0;
// Deep enough for any recursion a report script needs, and well inside an 8 MB stack even
// with sanitizers, which enlarge every frame.
constexpr int kMaxCallDepth = 1000;
// A routine may nest statements deeply between two calls, so the native stack is watched too:
// a call is refused while less than this much of it is left.
constexpr std::uintptr_t kStackReserve = 1 << 20;

// The lowest frame address a call may start from on this thread. It reads as the highest
// address until the thread's first call has found it, so that one compare per call asks both.
thread_local std::uintptr_t StackLimit = UINTPTR_MAX;

[[gnu::noinline, gnu::cold]] std::uintptr_t FindStackLimit() {
  pthread_attr_t Attr;
  void* Low = nullptr;
  size_t Size = 0;
  StackLimit = 0;  // no limit known
  if (pthread_getattr_np(pthread_self(), &Attr) != 0) return StackLimit;
  pthread_attr_getstack(&Attr, &Low, &Size);
  pthread_attr_destroy(&Attr);
  StackLimit = reinterpret_cast<std::uintptr_t>(Low) + kStackReserve;
  return StackLimit;
}

inline bool StackExhausted() {
  const auto Frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  return Frame < StackLimit && (StackLimit != UINTPTR_MAX || Frame < FindStackLimit());
}

// A routine's executing mark for one run of its body: set, and put back as it was (known to be
// clear on an idle entry). A recursive entry finds it set and leaves it so: nothing is kept.
template <TksProcVariable::TEntry Entry>
class TExecutingMark {
public:
  explicit TExecutingMark(bool& Executing)
      : FExecuting(Executing), FSaved(Entry == TksProcVariable::eAny && Executing) {
    Executing = true;
  }
  ~TExecutingMark() { FExecuting = FSaved; }
  TExecutingMark(const TExecutingMark&) = delete;
  TExecutingMark& operator=(const TExecutingMark&) = delete;

private:
  bool& FExecuting;
  const bool FSaved;
};
template <>
class TExecutingMark<TksProcVariable::eAgain> {
public:
  explicit TExecutingMark(bool&) {}
};

// One run of a routine's body, for its lifetime: counts the call, marks the routine as
// executing and its scope as the one running (what Evaluate sees), and puts all of it back,
// also when the body raised. Raises "Stack overflow" (a run-time error a script can catch)
// instead of letting runaway recursion end the process. Entry says what the caller knows of
// the routine's executing mark (a recursive entry finds it set), so a known one is not saved.
template <TksProcVariable::TEntry Entry>
class TRoutineRun {
public:
  TRoutineRun(bool& Executing, TksScript& P) : FMark(Executing), FP(P), FMain(P.MainScope()) {
    if (CallDepth >= kMaxCallDepth || StackExhausted())
      throw EStackOverflow(u"Stack overflow");
    ++CallDepth;
    if (FMain) {
      FSavedRunning = FMain->ProgRunning();
      FMain->SetProgRunning(&P);
    }
    P.FStopFlags = 0;
    P.SetIsRunning(true);
  }
  ~TRoutineRun() {
    // Loop flags are cleared too, so a stray break or continue cannot cut later calls short.
    FP.FStopFlags = 0;
    FP.SetIsRunning(false);
    if (FMain) FMain->SetProgRunning(FSavedRunning);
    --CallDepth;
  }
  TRoutineRun(const TRoutineRun&) = delete;
  TRoutineRun& operator=(const TRoutineRun&) = delete;

private:
  // First, so that a call refused below puts the mark back too.
  [[no_unique_address]] TExecutingMark<Entry> FMark;
  TksScript& FP;
  TksScript* const FMain;
  TksScript* FSavedRunning = nullptr;
};

}  // namespace

template <TksProcVariable::TEntry Entry, bool ResultEmpty>
[[gnu::always_inline]] inline Variant TksProcVariable::Invoke(bool NeedResult) {
  {
    TRoutineRun<Entry> Running(FExecuting, *FProgram);
    // Result starts Empty (a caller's Result often is already: recursion runs before it is set).
    if (!ResultEmpty && FIsFunc && !FRefItem->PValue()->IsEmpty()) FRefItem->PValue()->Clear();
    FProgram->Statement()->ExecuteBody();
  }
  if (!FIsFunc) return kNullValue;
  // Result is always a plain variable: its stored value unless a read hook is set (which is
  // asked even when the caller drops the value).
  if (ksAnyReadHook() && FRefItem->OnGetVarValue()) return FRefItem->GetValue();
  if (!NeedResult) return Variant();
  // A recursive caller restores its own Result next, so the value is moved out.
  if (Entry == eAgain) return std::move(*FRefItem->PValue());
  return *FRefItem->PValue();
}

Variant TksProcVariable::Run() { return Invoke<eAny>(true); }

inline size_t TksProcVariable::FrameSize() {
  if (FLocalsTableBytes != FProgram->CountBytes()) FindLocals();
  return FFrameSize;
}

inline bool TksProcVariable::LeanFrame() {
  if (FLocalsTableBytes != FProgram->CountBytes()) FindLocals();
  return FLeanFrame;
}

namespace {
// The frame takes each parameter's bits with its reference, so the number is written over
// them without a release. Each is read before the frame is written (which may alias it).
inline void MoveNumberOver(Variant* S, Variant* Out, const TksNumber V) {
  std::memcpy(static_cast<void*>(Out), S, sizeof(Variant));
  if (V.IsFloat) new (S) Variant(V.Float);
  else new (S) Variant(V.Int);
}
// The same for a frame of Result and N number parameters alone, unrolled: everything read
// first, then the frame and the slots written (the compiler cannot tell that these writes
// leave the slot list and the numbers alone).
template <int N>
inline void MoveNumbersOver(Variant* const* Slot, Variant* Out, const TksNumber* Numbers) {
  TksNumber V[N];
  Variant* S[N];
  for (int k = 0; k < N; ++k) {
    V[k] = Numbers[k];
    S[k] = Slot[k + 1];
  }
  for (int k = 0; k < N; ++k) std::memcpy(static_cast<void*>(Out + k + 1), S[k], sizeof(Variant));
  for (int k = 0; k < N; ++k) {
    if (V[k].IsFloat) new (S[k]) Variant(V[k].Float);
    else new (S[k]) Variant(V[k].Int);
  }
}
}  // namespace

inline bool TksProcVariable::MoveNumberFrameTo(Variant* Out, const TksNumber* Numbers, int N) {
  Variant* const* const Slot = FSlots.data();
  const int Count = static_cast<int>(FSlots.size());
  Variant* const R = Slot[0];
  const bool ResultKept = !R->IsEmpty();
  if (ResultKept) new (Out) Variant(std::move(*R));
  // Two parameters, the common recursion over numbers (one integer takes the pair frame).
  // Only this one: more unrolled shapes here push the inliner over its limit in CallRoutine.
  if (N == 2 && Count == 3) {
    MoveNumbersOver<2>(Slot, Out, Numbers);
    return ResultKept;
  }
  for (int k = 1; k <= N; ++k) MoveNumberOver(Slot[k], Out + k, Numbers[k - 1]);
  for (int k = N + 1; k < Count; ++k) new (Out + k) Variant(*Slot[k]);
  return ResultKept;
}

namespace {
// Keeps a lean frame aside for a recursive call whose arguments are the numbers read, and
// writes them into their parameters.
inline bool KeepFrameForNumbers(TksDesignatorItem* Step, TksProcVariable* Proc, Variant* Frame,
                                const TksNumber* Numbers) {
  const int N = Step->IntArgCount;
  if (N <= Proc->LeadingParams()) return Proc->MoveNumberFrameTo(Frame, Numbers, N);
  const bool ResultKept = Proc->MoveLeanFrameTo(Frame);
  WriteNumberArguments(Step, Proc, N, Numbers);  // every parameter stores its value: nothing raises
  return ResultKept;
}
}  // namespace

Variant TksDesignator::CallRoutine(TksDesignatorItem* Step, TksProcVariable* Proc) {
  if (!Proc->Executing()) {
    PassRoutineArguments(Step, Proc);
    return Proc->Invoke<TksProcVariable::eIdle>(FNeedResult);
  }
  // A routine called while it runs keeps the caller's locals aside until it returns: in a
  // frame here when they are few (the common recursion), else on the routine's own stack.
  // The frame is raw storage: the copies are made in place and their bits put back, so
  // nothing in it is destroyed.
  constexpr size_t kFrame = TksProcVariable::kFrameSlots;
  alignas(Variant) unsigned char Raw[kFrame * sizeof(Variant)];
  auto* Frame = reinterpret_cast<Variant*>(Raw);
  if (!Proc->LeanFrame()) {
    if (Proc->FrameSize() > kFrame) return CallRoutineDeep(Step, Proc);
    return CallRoutineFramed(Step, Proc, Frame);
  }
  // Put back once the result is made (in the caller's place), also when the call raised.
  struct TPutBack {
    TksProcVariable* Proc;
    Variant* Frame;
    bool ResultKept;
    ~TPutBack() { Proc->PutBackLeanFrame(Frame, ResultKept); }
  };
  long long I;
  const TksArgPlan* A = Step->ArgPlans.data();
  if (Step->IntArgCount == 1 && (A->RightStore ? LeafSum(*A, I) : PlannedInt(*A, Step->Args[0], I))) {
    // The common recursion: a lone integer argument, read before anything is kept aside (it
    // runs nothing), so Result's value can go into the frame and leave Result Empty.
    if (A->Slot == Proc->PairSlot()) {
      // Result and the parameter are all the locals.
      struct TPairBack {
        TksProcVariable* Proc;
        Variant* Frame;
        bool ResultKept;
        ~TPairBack() { Proc->PutBackPairFrame(Frame, ResultKept); }
      } const Back{Proc, Frame, Proc->MovePairFrameTo(Frame, A->Slot, static_cast<int>(I))};
      return Proc->Invoke<TksProcVariable::eAgain, true>(FNeedResult);
    }
    const TPutBack Back{Proc, Frame, Proc->MoveLeanFrameTo(Frame)};
    A->Slot->SetInteger(static_cast<int>(I));
    return Proc->Invoke<TksProcVariable::eAgain, true>(FNeedResult);
  }
  // Number arguments into parameters that store them (the recursion over numbers): read before
  // anything is kept aside, as above, so that Result's value goes into the frame too.
  if (TksNumber Numbers[kNumberArgs]; Step->IntArgCount >= 1 && ReadNumberArguments(Step, Step->IntArgCount, Numbers)) {
    const TPutBack Back{Proc, Frame, KeepFrameForNumbers(Step, Proc, Frame, Numbers)};
    return Proc->Invoke<TksProcVariable::eAgain, true>(FNeedResult);
  }
  const TPutBack Back{Proc, Frame, Proc->CopyLeanFrameTo(Frame)};
  PassRoutineArguments(Step, Proc);
  return Proc->Invoke<TksProcVariable::eAgain>(FNeedResult);
}

// The same with String variables among the locals, or for a procedure.
[[gnu::noinline]] Variant TksDesignator::CallRoutineFramed(TksDesignatorItem* Step, TksProcVariable* Proc,
                                                         Variant* Frame) {
  const bool ResultKept = Proc->CopyFrameTo(Frame);
  try {
    PassRoutineArguments(Step, Proc);
    Variant Result = Proc->Invoke<TksProcVariable::eAgain>(FNeedResult);
    Proc->PutBackFrame(Frame, ResultKept);
    return Result;
  } catch (...) {
    Proc->PutBackFrame(Frame, ResultKept);
    throw;
  }
}

// The same with more locals than a frame here holds: they wait on the routine's own stack.
[[gnu::noinline]] Variant TksDesignator::CallRoutineDeep(TksDesignatorItem* Step, TksProcVariable* Proc) {
  Proc->SaveLocals();
  try {
    PassRoutineArguments(Step, Proc);
    Variant Result = Proc->Invoke<TksProcVariable::eAgain>(FNeedResult);
    Proc->RestoreLocals();
    return Result;
  } catch (...) {
    Proc->RestoreLocals();
    throw;
  }
}

Variant TksDesignator::CallRoutineVar(TksDesignatorItem* Step, TksProcVariable* Proc) {
  if (!IntArguments(Step)) PassPlannedArguments(Step, Proc);
  Variant Result = Proc->Invoke<TksProcVariable::eIdle>(FNeedResult);
  // A step with plans has one for every argument given, the var parameter's included.
  const int K = Step->LoneVarParam;
  const TksArgPlan* A = Step->ArgPlans.empty() ? nullptr : &Step->ArgPlans[K];
  if (A && A->Back && A->Slot) {
    // The argument is a plain variable: written without the designator, converted by its
    // type as its setter would.
    const Variant& V = *A->Slot;
    if (V.VType() == varInteger && (A->BackAsIs || A->Back->Typ() == fvtInt))
      A->Back->PValue()->SetInteger(static_cast<int>(V.Data().Int));
    else if (A->BackAsIs) *A->Back->PValue() = V;
    else A->Back->SetValue(V);
  } else {
    Step->Args[K]->SetValue(Proc->ParamAt(K)->GetValue());
  }
  return Result;
}

// A library function given stored arguments reads them where they are: it reads them before
// anything else runs, so no variable can change under it. False, with nothing run, when a read
// hook must be asked.
[[gnu::noinline]] bool TksDesignator::CallLibrary(TksDesignatorItem* Step, Variant& Result) {
  const int N = static_cast<int>(Step->ArgPlans.size());
  const TksArgPlan* Plan = Step->ArgPlans.data();
  const Variant* Args[TksMethodHelper::kStoredArgs];
  for (int k = 0; k < N; ++k) {
    if (Plan[k].Var && Plan[k].Var->OnGetVarValue()) return false;
    Args[k] = Plan[k].Store;
  }
  Result = static_cast<TksMethodHelper*>(Step->Ref)->CallStored(Args);
  return true;
}

Variant TksDesignator::CallHelper(TksDesignatorItem* Step) {
  auto* H = static_cast<TksCustomHelper*>(Step->Ref);
  if (Step->LibraryCall)
    if (Variant R; CallLibrary(Step, R)) return R;
  const int N = static_cast<int>(Step->ArgPlans.size());
  // Stored arguments (constants, plain variables) are copied across here, the common host call.
  std::uint32_t Kept = 0;
  if (H->Count() && !(Step->DirectArgs && CopyHostArguments(Step->ArgPlans.data(), N, Kept))) {
    Kept = 0;
    PassArguments(Step, H);
  }
  H->SetParentRef(nullptr);
  if (!H->ParentValue().IsNull()) H->SetParentValue(kNullValue);
  H->SetProg(FProgram);
  H->SetNeedResult(FNeedResult);
  if (Step->HostFunction) return static_cast<TksMethodHelper*>(H)->CallFunction(Kept);
  return H->GetValue();
}

Variant TksDesignator::EvaluateChain(bool Write, const Variant& Value) {
  Variant Cur = Variant::MakeNull();
  TksCustomVariable* CurRef = nullptr;
  size_t N = FItems.size();
  for (size_t i = 0; i < N; ++i) {
    TksDesignatorItem* Step = FItems[i];
    TksCustomVariable* E = Step->Ref;
    bool Last = i + 1 == N;
    if (Step->RefKind == TksDesignatorItem::rkUnknown) Classify(Step);
    if (Step->RefKind == TksDesignatorItem::rkDesignator) {
      Cur = E->GetValue();
      CurRef = E;
      continue;
    }
    auto* Proc = Step->RefKind == TksDesignatorItem::rkProc ? static_cast<TksProcVariable*>(E) : nullptr;
    TksProcVariable* Saved = Proc && Proc->Executing() ? Proc : nullptr;
    if (Saved) Saved->SaveLocals();
    try {
      int PC = E->Count();
      if (PC) PassArguments(Step, E);
      if (Step->RefKind == TksDesignatorItem::rkHelper) {
        auto* H = static_cast<TksCustomHelper*>(E);
        H->SetParentRef(CurRef);
        // Handed over: the step's own value replaces Cur below (a text is not shared twice).
        H->SetParentValue(std::move(Cur));
        H->SetProg(FProgram);
      }
      CurRef = E;
      if (Write && Last) {
        E->SetValue(Value);
      } else {
        E->SetNeedResult(Last ? FNeedResult : true);
        Cur = E->GetValue();
      }
      // Var parameters: the caller's locals come back first, then the results are written
      // into the argument variables, so a recursive caller keeps them.
      if (Step->HasVarParams) {
        const int N = std::min(PC, static_cast<int>(Step->Args.size()));
        std::vector<Variant>& Pending = PendingArguments();
        const size_t Base = Pending.size();
        TPop Pop{Pending, Base};
        for (int k = 0; k < N; ++k)
          if (E->ParamAt(k)->IsVarParam()) Pending.push_back(E->ParamAt(k)->GetValue());
        if (Saved) Saved->RestoreLocals();
        Saved = nullptr;
        // Each value is taken out first: writing an argument may run calls that grow the stack.
        size_t j = Base;
        for (int k = 0; k < N; ++k)
          if (E->ParamAt(k)->IsVarParam()) {
            const Variant V = std::move(Pending[j++]);
            Step->Args[k]->SetValue(V);
          }
      }
      if (Saved) Saved->RestoreLocals();
    } catch (...) {
      if (Saved) Saved->RestoreLocals();
      throw;
    }
  }
  return Cur;
}

Variant TksStringDesignator::GetValue() {
  const String& S = static_cast<TksStringVariable*>(FRefItem)->Text();
  int I = FRef1->GetValue().AsInteger();
  if (I < 1 || I > static_cast<int>(S.size())) throw ERangeError(u"String index out of range");
  return Variant(S[I - 1]);
}

void TksStringDesignator::SetValue(const Variant& Value) {
  String& S = static_cast<TksStringVariable*>(FRefItem)->Str();
  int I = FRef1->GetValue().AsInteger();
  if (I < 1 || I > static_cast<int>(S.size())) throw ERangeError(u"String index out of range");
  String V = VarToStr(Value);
  if (!V.empty()) S[I - 1] = V[0];
}

void TksArrayDesignator::FindIndex() {
  FIndexWay = kIndexNone;
  if (!FRefInPlace || FRef2->Args.size() != 1 || !ksFast(kfpOperators)) return;
  FIndex = FRef2->Args[0];
  FIndexWay = kIndexExpression;
  if (auto* X = dynamic_cast<TksExpression*>(FIndex)) {
    FIndexRoot = X->Root();
    if (FIndexRoot) {
      FIndexStore = FIndexRoot->Store(FIndexVar);
      FIndexWay = FIndexStore ? kIndexStored : kIndexTree;
      if (FIndexWay == kIndexTree && (FIndexOperator = ksOperatorNode(FIndexRoot))) {
        FIndexIntFn = FIndexOperator->IntPath();
        FIndexWay = kIndexOperator;
      }
    }
  }
}

bool TksArrayDesignator::OtherIndex(long long& I) {
  if (FIndexWay == kIndexUnknown) FindIndex();
  switch (FIndexWay) {
    case kIndexStored:
      if (FIndexVar && FIndexVar->OnGetVarValue()) return FIndexRoot->TryInt(I);
      if (FIndexStore->VType() != varInteger) return false;
      I = FIndexStore->Data().Int;
      return true;
    case kIndexTree:
    case kIndexOperator: return FIndexRoot->TryInt(I);
    case kIndexExpression: return FIndex && FIndex->TryInt(I);
    default: return false;
  }
}

const Variant* TksArrayDesignator::StoredValue() { return DirectElement(false); }

Variant TksArrayDesignator::GetValue() {
  if (const Variant* E = DirectElement(false)) return *E;
  auto* H = static_cast<TksArrayHelper*>(FRef1);
  H->SetParentRef(FRefItem);
  for (size_t k = 0; k < FRef2->Args.size(); ++k) H->ParamAt(k)->SetValue(FRef2->Args[k]->GetValue());
  return H->Read(FRefInPlace);
}

void TksArrayDesignator::SetValue(const Variant& Value) {
  if (Variant* E = DirectElement(true)) {
    *E = Value;
    return;
  }
  auto* H = static_cast<TksArrayHelper*>(FRef1);
  H->SetParentRef(FRefItem);
  for (size_t k = 0; k < FRef2->Args.size(); ++k) H->ParamAt(k)->SetValue(FRef2->Args[k]->GetValue());
  H->Write(Value, FRefInPlace);
}

bool TksArrayDesignator::MoveIntoElement(Variant& Value) {
  Variant* E = DirectElement(true);
  if (!E) return false;
  *E = std::move(Value);
  return true;
}

// ---- Helpers --------------------------------------------------------------------------------

TksArrayHelper::TksArrayHelper(const String& AName, int DimCount, TksVarType ATyp,
                               const String& ATypeName)
    : TksCustomHelper(AName, ATyp, ATypeName), FDimCount(DimCount) {
  int N = DimCount < 0 ? 3 : DimCount;
  for (int i = 0; i < N; ++i) {
    String Name = u"p";
    Name += IntToStr(i);  // not u"p" + ...: GCC 12 warns falsely (-Wrestrict) on that when inlined
    AddParam(new TksParamItem(Name, fvtInt, u"Integer", DimCount < 0 && i > 0, false));
  }
}

Variant* TksArrayHelper::Element(Variant& Arr, bool ForWrite) {
  Variant* A = &Arr;
  for (int i = 0; i < Count(); ++i) {
    Variant Idx = FParams[i]->GetValue();
    if (Idx.IsNull()) break;
    if (!A->IsArray()) throw EVariantBadIndexError(u"Variant is not an array");
    A = ForWrite ? &(*A)[Idx.AsInteger()] : const_cast<Variant*>(&std::as_const(*A)[Idx.AsInteger()]);
  }
  return A;
}

Variant TksArrayHelper::GetValue() { return Read(ksStoresInPlace(FParentRef)); }

void TksArrayHelper::SetValue(const Variant& Value) { Write(Value, ksStoresInPlace(FParentRef)); }

Variant TksArrayHelper::Read(bool InPlace) {
  if (InPlace) return *Element(*FParentRef->PValue(), false);
  Variant Copy = FParentValue;
  return *Element(Copy, false);
}

void TksArrayHelper::Write(const Variant& Value, bool InPlace) {
  if (InPlace) {
    *Element(*FParentRef->PValue(), true) = Value;
    return;
  }
  Variant Copy = FParentValue;
  *Element(Copy, true) = Value;
  if (FParentRef) FParentRef->SetValue(Copy);
}

TksStringHelper::TksStringHelper() : TksCustomHelper(u"__StringHelper", fvtChar, u"Char") {
  AddParam(new TksParamItem(u"Index", fvtInt, u"Integer", false, false));
}

Variant TksStringHelper::GetValue() {
  // A text is read where it is held: copying it for one character made a walk over a
  // string parameter quadratic.
  String Converted;
  const String& S = FParentValue.IsString() ? FParentValue.StringRef() : (Converted = VarToStr(FParentValue));
  int I = FParams[0]->GetValue().AsInteger();
  if (I < 1 || I > static_cast<int>(S.size())) throw ERangeError(u"String index out of range");
  return Variant(S[I - 1]);
}

void TksStringHelper::SetValue(const Variant& Value) {
  String S = VarToStr(FParentValue);
  int I = FParams[0]->GetValue().AsInteger();
  if (I < 1 || I > static_cast<int>(S.size())) throw ERangeError(u"String index out of range");
  String V = VarToStr(Value);
  if (!V.empty()) S[I - 1] = V[0];
  if (FParentRef) FParentRef->SetValue(Variant(S));
}

TksSetExpression::TksSetExpression() : TksCustomVariable(String(), fvtVariant, String()) {}

TksSetExpression::~TksSetExpression() {
  for (TksCustomExpression* E : Items) delete E;
}

Variant TksSetExpression::GetValue() {
  int N = static_cast<int>(Items.size());
  Variant A = VarArrayCreate(0, N - 1, varVariant);
  for (int i = 0; i < N; ++i) A[i] = Items[i] ? Items[i]->GetValue() : Variant::MakeNull();
  return A;
}

bool TksSetExpression::Check(const Variant& Value) {
  int N = static_cast<int>(Items.size());
  for (int i = 0; i < N; ++i) {
    if (i < N - 1 && !Items[i + 1] && i + 2 < N) {
      bool In = Value >= Items[i]->GetValue() && Value <= Items[i + 2]->GetValue();
      i += 2;
      if (In) return true;
    } else if (Items[i] && Value == Items[i]->GetValue()) {
      return true;
    }
  }
  return false;
}
