// ks_iinterpreter_stmts.cpp - ks_iinterpreter: the statement classes. (Designators and
// routine calls are in ks_iinterpreter_designators.cpp.)
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iassigngeneral.h"
#include "script/ks_iexpression.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_inumberloop.h"

// ---- Statements -----------------------------------------------------------------------------

TksStatement::TksStatement(TksScript* AProgram, const String& UnitName, const String& SourcePos)
    : FProgram(AProgram), FSourcePos(SourcePos), FUnitName(UnitName) {}

TksStatement::~TksStatement() { FreeAll(); }

void TksStatement::FreeAll() {
  for (TksStatement* S : FItems) delete S;
  FItems.clear();
}

// Every statement runs it first: inline, as the common case is one test.
inline void TksStatement::RunLineHook() { FProgram->NotifyRunLine(FUnitName, FSourcePos); }

inline bool TksStatement::Starts() { return FProgram->RunLineGoesOn(FUnitName, FSourcePos); }

bool TksStatement::Stopped() const { return FProgram->FTerminated; }

bool TksStatement::PassEnded() {
  if (FItems.empty()) RunLineHook();
  const TksScript& P = *FProgram;
  return !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
}

void TksStatement::Execute() { ExecuteItems(); }

inline bool TksStatement::RunPassOf(TksStatement* Only) {
  TksScript& P = *FProgram;
  if (!Only) {
    // Two or more statements: RunPass's list walk without asking the count again; any flag
    // ends the pass, and the loop goes on after a continue alone.
    if (FItems.empty()) return RunPass();
    if (P.FTerminated) return false;
    for (TksStatement* S : FItems) {
      S->Execute();
      if (P.FStopFlags) return !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
    }
    return true;
  }
  if (!P.FTerminated) Only->Execute();
  return !P.FStopFlags || !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
}

namespace {
// The expression as a tree, or null. TksExpression has no subclasses, so comparing the exact
// type is enough and much cheaper than a cast through the hierarchy.
TksExpression* ExpressionTree(TksCustomExpression* E) {
  return E && typeid(*E) == typeid(TksExpression) ? static_cast<TksExpression*>(E) : nullptr;
}

// Kept out of line: the statements' inline fast paths call it when they give up.
[[gnu::noinline]] bool IsTrue(TksCustomExpression* C) {
  bool B;
  if (ksFast(kfpConditions) && C->TryBool(B)) return B;
  return C->GetValue().AsBoolean();
}
}  // namespace

void TksLeafExpression::Find(TksCustomExpression* Expression) {
  FKind = kOther;
  if (!ksFast(kfpConditions)) return;
  TksExpression* Tree = ExpressionTree(Expression);
  TksExpressionNode* Root = Tree ? Tree->Root() : nullptr;
  if (!Root) return;
  if (const Variant* Store = Root->Store(FLeftVar)) {
    FLeft = Store;
    FKind = kLeaf;
    return;
  }
  if (ksDesignatorNode(Root)) {
    FElement = ksElementOf(Root);
    if (FElement) FKind = kElement;
    return;
  }
  TksOperatorNode* Op = ksOperatorNode(Root);
  if (!Op || !Op->FLeft || !Op->FRight) return;
  const Variant* L = Op->FLeft->Store(FLeftVar);
  const Variant* R = Op->FRight->Store(FRightVar);
  if (!L || !R) {
    if (FindNested(*Op, L, R)) FKind = kCompareNested;
    else if (FindElements(*Op, L, R)) FKind = kCompareElements;
    return;
  }
  switch (Op->FOp) {
    case TksOperatorType::opGreat: case TksOperatorType::opLess: case TksOperatorType::opLessEq:
    case TksOperatorType::opGreatEq: case TksOperatorType::opNonEq: case TksOperatorType::opEq:
      FKind = kCompare;
      break;
    case TksOperatorType::opPlus: case TksOperatorType::opMinus: case TksOperatorType::opMul:
    case TksOperatorType::opMod: case TksOperatorType::opDivInt:
      if (Op->FStrCat) return;
      FKind = kArithmetic;
      break;
    default: return;
  }
  FOp = static_cast<unsigned char>(Op->FOp);
  FLeft = L;
  FRight = R;
}

namespace {
bool IsComparisonOp(TksOperatorType Op) {
  using enum TksOperatorType;
  return Op == opGreat || Op == opLess || Op == opLessEq || Op == opGreatEq || Op == opNonEq || Op == opEq;
}
bool IsIntegerArithmetic(TksOperatorType Op) {
  using enum TksOperatorType;
  return Op == opPlus || Op == opMinus || Op == opMul || Op == opMod || Op == opDivInt;
}
}  // namespace

bool TksLeafExpression::FindNested(TksOperatorNode& Op, const Variant* L, const Variant* R) {
  if (!IsComparisonOp(Op.FOp) || (!L && !R)) return false;
  TksOperatorNode* Inner = ksOperatorNode(L ? Op.FRight : Op.FLeft);
  if (!Inner || !IsIntegerArithmetic(Inner->FOp) || Inner->FStrCat || !Inner->FLeft || !Inner->FRight) return false;
  FInnerLeft = Inner->FLeft->Store(FInnerLeftVar);
  FInnerRight = Inner->FRight->Store(FInnerRightVar);
  if (!FInnerLeft || !FInnerRight) return false;
  FNestedLeft = !L;
  FInnerOp = static_cast<unsigned char>(Inner->FOp);
  FOp = static_cast<unsigned char>(Op.FOp);
  FLeft = L;
  FRight = R;
  return true;
}

bool TksLeafExpression::FindElements(TksOperatorNode& Op, const Variant* L, const Variant* R) {
  if (!IsComparisonOp(Op.FOp)) return false;
  TksArrayDesignator* LE = L ? nullptr : ksElementOf(Op.FLeft);
  TksArrayDesignator* RE = R ? nullptr : ksElementOf(Op.FRight);
  if (!(L || LE) || !(R || RE)) return false;
  FLeftElement = LE;
  FRightElement = RE;
  FOp = static_cast<unsigned char>(Op.FOp);
  FLeft = L;
  FRight = R;
  return true;
}

namespace {
constexpr unsigned char OpCode(TksOperatorType Op) { return static_cast<unsigned char>(Op); }

// A stored operand as an integer, unless it is none or a read hook must be asked.
inline bool StoredInt(const Variant* Store, const TksCustomVariable* Var, long long& Out) {
  if (Store->VType() != varInteger || (Var && Var->OnGetVarValue())) return false;
  Out = Store->Data().Int;
  return true;
}
}  // namespace

namespace {
// An element at its stored index as an integer (TksArrayDesignator::StoredIndexRead), unless
// the index or the element cannot be read so.
inline bool ElementInt(const TksArrayDesignator* Element, long long& Out) {
  const Variant* V;
  if (!Element->StoredIndexRead(V) || V->VType() != varInteger) return false;
  Out = V->Data().Int;
  return true;
}
}  // namespace

inline bool TksLeafExpression::ElementSides(long long& A, long long& B) const {
  return (FLeftElement ? ElementInt(FLeftElement, A) : StoredInt(FLeft, FLeftVar, A)) &&
         (FRightElement ? ElementInt(FRightElement, B) : StoredInt(FRight, FRightVar, B));
}

inline bool TksLeafExpression::NestedInt(long long& Out) const {
  long long A, B;
  return StoredInt(FInnerLeft, FInnerLeftVar, A) && StoredInt(FInnerRight, FInnerRightVar, B) &&
         TksOperatorNode::Combine(static_cast<TksOperatorType>(FInnerOp), A, B, Out);
}

inline bool TksLeafExpression::IsTrue(TksCustomExpression* Condition) {
  if (FKind == kUnknown) Find(Condition);
  long long A, B;
  // Two integers: what the tree's integer path would compare.
  if (FKind == kCompare && StoredInt(FLeft, FLeftVar, A) && StoredInt(FRight, FRightVar, B))
    return TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(FOp), A, B);
  if (FKind == kCompareElements && ElementSides(A, B))
    return TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(FOp), A, B);
  // A Boolean element, as the tree's Boolean path reads it.
  if (FKind == kElement)
    if (const Variant* V = FElement->DirectElement(false); V && V->VType() == varBoolean) return V->Data().Int != 0;
  return ::IsTrue(Condition);
}

inline bool TksLeafExpression::IsComparison(TksCustomExpression* Condition, unsigned char& Op) {
  if (FKind == kUnknown) Find(Condition);
  Op = FOp;
  return FKind == kCompare;
}

inline bool TksLeafExpression::ComparedInts(long long& A, long long& B) const {
  return StoredInt(FLeft, FLeftVar, A) && StoredInt(FRight, FRightVar, B);
}

inline bool TksLeafExpression::StoredTruth(bool& Out) const {
  long long A, B;
  switch (FKind) {
    case kCompare:
      if (!ComparedInts(A, B)) return false;
      break;
    case kCompareNested:
      if (FNestedLeft ? !NestedInt(A) || !StoredInt(FRight, FRightVar, B)
                      : !StoredInt(FLeft, FLeftVar, A) || !NestedInt(B))
        return false;
      break;
    case kCompareElements:
      if (!ElementSides(A, B)) return false;
      break;
    case kElement: {
      // As IsTrue reads it: only a Boolean.
      const Variant* V;
      if (!FElement->StoredIndexRead(V) || V->VType() != varBoolean) return false;
      Out = V->Data().Int != 0;
      return true;
    }
    default: return false;
  }
  Out = TksOperatorNode::Compare<long long>(static_cast<TksOperatorType>(FOp), A, B);
  return true;
}

inline bool TksLeafExpression::StoredIntValue(long long& Out) const {
  long long A, B;
  switch (FKind) {
    case kLeaf: return StoredInt(FLeft, FLeftVar, Out);
    case kArithmetic:
      return StoredInt(FLeft, FLeftVar, A) && StoredInt(FRight, FRightVar, B) &&
             TksOperatorNode::Combine(static_cast<TksOperatorType>(FOp), A, B, Out);
    default: return false;
  }
}

inline bool TksLeafExpression::TryInt(TksExpression* Tree, long long& Out) {
  if (FKind == kUnknown) Find(Tree);
  long long A, B;
  switch (FKind) {
    case kLeaf: return StoredInt(FLeft, FLeftVar, Out);
    case kArithmetic:
      return StoredInt(FLeft, FLeftVar, A) && StoredInt(FRight, FRightVar, B) &&
             TksOperatorNode::Combine(static_cast<TksOperatorType>(FOp), A, B, Out);
    default: return Tree->TryInt(Out);
  }
}

TksAssignmentStmt::~TksAssignmentStmt() {
  delete FDesignator;
  delete FExpression;
}

void TksAssignmentStmt::Optimize() {
  FTree = ExpressionTree(FExpression);
  FVar = FDesignator;
  if (typeid(*FDesignator) == typeid(TksVariableDesignator)) FVar = FDesignator->RefItem();
  FExpr = FExpression;
  if (FTree)
    if (TksCustomVariable* S = FTree->SingleItem()) FExpr = S;
  if (FTree && FExpr == FTree) FRoot = FTree->Root();
  FPlainSource = ksFast(kfpAssignments) && FExpr != FExpression && ksStoresInPlace(FExpr);
  FIntegerSlot = ksIntegerSlot(FVar);
  if (FDesignator->Kind() == dkArray) FElement = dynamic_cast<TksArrayDesignator*>(FDesignator);
  if (FElement) FRun = &FirstElementRun;
  FindAppendSteps();
}

void TksAssignmentStmt::FindAppendSteps() {
  if (!FRoot || FElement || FVar == FDesignator || !ksFast(kfpAssignments)) return;
  std::vector<TAppendStep> Steps;
  TksExpressionNode* N = FRoot;
  for (TksOperatorNode* O; (O = ksOperatorNode(N)) && O->FOp == TksOperatorType::opPlus && O->FLeft && O->FRight;
       N = O->FLeft)
    Steps.push_back({O, O->FRight});
  TksDesignatorNode* D = ksDesignatorNode(N);
  if (Steps.empty() || !D || D->FVar != FVar || D->FDesignator->Kind() != dkVariable) return;
  FAppendSteps.assign(Steps.rbegin(), Steps.rend());
}

inline bool TksAssignmentStmt::AssignNumber() {
  bool IsFloat;
  // A Float variable keeps a double whatever is assigned; a Variant keeps the kind.
  if (!FTree->AssignNumber(*FVar->PValue(), FVar->Typ() == fvtFloat, IsFloat)) return false;
  FFloatSeen = IsFloat;
  return true;
}

void TksAssignmentStmt::FirstElementRun(TksAssignmentStmt& S) {
  if (!ksFast(kfpAssignments)) {
    S.FRun = &ElementGeneral;
  } else if (S.FRoot) {
    S.FSourceStore = S.FRoot->Store(S.FSourceVar);
  } else if (S.FPlainSource) {
    S.FSourceStore = S.FExpr->PValue();
    S.FSourceVar = S.FExpr;
  }
  if (S.FRun == &FirstElementRun)
    S.FRun = S.FSourceStore ? &ElementFromStore : S.FRoot ? &ElementFromInteger : &ElementGeneral;
  S.FRun(S);
}

namespace {
// A kind copied as it stands, with no block to share or release: what the common element
// store copies and overwrites.
inline bool PlainScalar(TVarType T) { return T < varOleStr || T == varBoolean; }
}  // namespace

void TksAssignmentStmt::ElementFromStore(TksAssignmentStmt& S) {
  // The common store (no notice to make, a hook-free plain source, a stored index, scalars on
  // both sides) makes no call but tail calls, and so runs without a frame; anything else
  // takes the full path below.
  if (S.FProgram->RunsQuietly() && !(S.FSourceVar && S.FSourceVar->OnGetVarValue()))
    if (Variant* E; S.FElement->StoredIndexElement(E)) {
      // The kinds are read after the element is found (its array's count is an ordered
      // read), so that the copy knows neither side has a block.
      const Variant& Source = *S.FSourceStore;
      if (PlainScalar(Source.VType()) && PlainScalar(E->VType())) {
        *E = Source;
        return;
      }
    }
  ElementFromStoreNoticed(S);
}

void TksAssignmentStmt::ElementFromStoreNoticed(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  // Copied straight into the element. An array source (the target's own array, say) takes
  // the general path, which copies it before the element is found, so that the write then
  // unshares the target instead of storing the array inside itself.
  const Variant& Source = *S.FSourceStore;
  if (!(S.FSourceVar && S.FSourceVar->OnGetVarValue()) && !Source.IsArray())
    if (Variant* E = S.FElement->DirectElement(true)) {
      *E = Source;
      return;
    }
  S.AssignGeneral();
}

void TksAssignmentStmt::ElementFromInteger(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  long long R;
  if (!S.FRoot->TryInt(R)) return S.AssignGeneral();
  if (Variant* E = S.FElement->DirectElement(true)) E->SetInteger(static_cast<int>(R));
  else S.FVar->SetValue(Variant(static_cast<int>(R)));
}

void TksAssignmentStmt::ElementGeneral(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  S.AssignGeneral();
}

void TksAssignmentStmt::Execute() { FRun(*this); }

void TksAssignmentStmt::VariableRun(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  if (S.FFloatSeen) {
    // The number path stored a double last time (so it applies): tried first and alone,
    // as the paths below would store the same.
    if (S.AssignNumber()) return;
  } else if (S.AssignFast()) {
    return;
  }
  if (!S.FAppendSteps.empty() && S.AppendChain()) return;
  S.AssignGeneral();
}

bool TksAssignmentStmt::AppendChain() {
  Variant* Slot = TextSlot();
  if (!Slot) return false;
  Variant Before = *Slot;  // shares the text, no copy
  constexpr size_t kInline = 4;
  Variant Inline[kInline];
  std::vector<Variant> More;
  const size_t Count = FAppendSteps.size();
  if (Count > kInline) More.resize(Count);
  Variant* Parts = Count > kInline ? More.data() : Inline;
  for (size_t I = 0; I < Count; ++I) {
    const TAppendStep& Step = FAppendSteps[I];
    Variant V = Step.Operand->Eval();
    if (V.IsString()) {
      Parts[I] = std::move(V);
      continue;
    }
    if (Step.Op->FStrCat) {
      Parts[I] = Variant(VarToStr(V));
      continue;
    }
    // Not text: from here on as the tree computes it, from the text joined so far.
    String Joined = Before.StringRef();
    for (size_t J = 0; J < I; ++J) Joined += Parts[J].StringRef();
    Variant Acc = Step.Op->Combined(Variant(std::move(Joined)), V);
    for (size_t J = I + 1; J < Count; ++J) Acc = FAppendSteps[J].Op->Combined(Acc, FAppendSteps[J].Operand->Eval());
    StoreValue(Acc);
    return true;
  }
  StoreAppended(Slot, Before, Parts, Count);
  return true;
}

void TksAssignmentStmt::StoreAppended(Variant* Slot, Variant& Before, const Variant* Parts, size_t Count) {
  if (Slot->VType() == varUString && &Before.StringRef() == &Slot->StringRef()) {
    Before = Variant();  // drop the share, so that only another holder makes the append copy
    String& Text = Slot->MutableString();
    for (size_t I = 0; I < Count; ++I) Text += Parts[I].StringRef();
    return;
  }
  String Joined = Before.StringRef();
  for (size_t I = 0; I < Count; ++I) Joined += Parts[I].StringRef();
  Variant V(std::move(Joined));
  StoreValue(V);
}

void TksAssignmentStmt::AssignGeneral() { AssignGeneralSteps(); }

void TksAssignmentStmt::FindMoveTarget() {
  FMoveTarget = 0;
  if (FVar->IsReadOnly() || FVar == FDesignator || !ksFast(kfpAssignments)) return;
  if (typeid(*FVar) == typeid(TksStringVariable)) {
    FMoveTarget = 1;
    FMoveSlot = static_cast<TksStringVariable*>(FVar)->PText();
    return;
  }
  // TksVariable::SetValue converts to these types; it stores any other as it stands.
  const TksVarType T = FVar->Typ();
  const bool Converts = typeid(*FVar) == typeid(TksVariable) &&
                        (T == fvtInt || T == fvtBool || T == fvtFloat || T == fvtString);
  if (ksStoresInPlace(FVar) && !Converts) {
    FMoveTarget = 2;
    FMoveSlot = FVar->PValue();
  }
}

inline bool TksAssignmentStmt::AssignFast() {
  // x := y, both plain, y holding an Integer: copied as it stands (what the integer path
  // below would store, without asking the tree).
  if (FPlainSource && FIntegerSlot) {
    const Variant& V = *FExpr->PValue();
    if (V.VType() == varInteger && !FExpr->OnGetVarValue()) {
      *FVar->PValue() = Variant(static_cast<int>(V.Data().Int));
      return true;
    }
  }
  long long R;
  if (IntegerTarget() && FLeaves.TryInt(FTree, R) && StoreInteger(R)) return true;
  return NumberTarget() && AssignNumber();
}

void TksAssignmentStmt::FindNumberTarget() {
  FNumTarget = ksFast(kfpAssignments) && ksStoresInPlace(FVar) && (FVar->Typ() == fvtFloat || FVar->Typ() == fvtVariant) &&
               !FVar->IsReadOnly() && FTree && FTree->Pure();
}


void TksAssignmentStmt::FindNumberSlot() {
  const TksVarType T = FVar->Typ();
  FNumberSlot = 0;
  if (ksFast(kfpAssignments) && ksStoresInPlace(FVar) && !FVar->IsReadOnly() && (T == fvtInt || T == fvtFloat || T == fvtVariant))
    FNumberSlot = typeid(*FVar) == typeid(TksParamItem) ? 2 : 1;
  FNumberTree = FTree && FTree->Pure() ? FTree : nullptr;
}

inline bool TksAssignmentStmt::StoreCombined(TksOperatorType Op, TksNumber& A, const TksNumber& B) {
  if (!TksOperatorNode::CombineNumbers(Op, A, B)) return false;
  Variant& Slot = *FVar->PValue();
  const TksVarType T = FVar->Typ();
  // A parameter stores what it is given; a variable converts to its type.
  if (!A.IsFloat && (T != fvtFloat || FNumberSlot == 2)) Slot.SetInteger(A.Int);
  else if (T != fvtInt || FNumberSlot == 2) Slot.SetDouble(A.IsFloat ? A.Float : A.Int);
  else FVar->SetValue(Variant(A.Float));  // rounded as the typed store rounds
  return true;
}

bool TksAssignmentStmt::NumberInPlace(TksOperatorType Op) {
  if (FNumberSlot < 0) FindNumberSlot();
  if (!FNumberSlot || FVar->OnGetVarValue()) return false;
  TksNumber A{}, B{};
  if (!TksOperandNode::ReadNumber(*FVar->PValue(), A)) return false;
  Variant Operand;
  if (FNumberTree && FNumberTree->TryNumber(B)) {
    if (StoreCombined(Op, A, B)) return true;
    Operand = B.IsFloat ? Variant(B.Float) : Variant(B.Int);
  } else {
    Operand = FExpr->GetValue();
    if (TksOperandNode::ReadNumber(Operand, B) && StoreCombined(Op, A, B)) return true;
  }
  CombineGeneral(Op, A, Operand);
  return true;
}

namespace {
// The Variant operation of an in-place form.
Variant InPlaceResult(TksOperatorType Op, const Variant& Current, const Variant& Operand) {
  switch (Op) {
    case TksOperatorType::opPlus: return Current + Operand;
    case TksOperatorType::opMinus: return Current - Operand;
    case TksOperatorType::opMul: return Current * Operand;
    default: return Current / Operand;
  }
}
}  // namespace

void TksAssignmentStmt::CombineInPlace(TksOperatorType Op) {
  // x first, then e: the order the tree x op e runs in (an operator's operands in C++ are
  // evaluated in no fixed order).
  const Variant Current = FVar->GetValue();
  FVar->SetValue(InPlaceResult(Op, Current, FExpr->GetValue()));
}

void TksAssignmentStmt::CombineGeneral(TksOperatorType Op, const TksNumber& A, const Variant& Operand) {
  FVar->SetValue(InPlaceResult(Op, A.IsFloat ? Variant(A.Float) : Variant(A.Int), Operand));
}

void TksAssignmentStmt::FindIntegerTarget() {
  FIntTarget = ksFast(kfpAssignments) && ksIntegerSlot(FVar) && FTree && FTree->Pure();
}

bool TksAssignmentStmt::IntegerInPlace(long long& Current, long long& Operand) {
  if (!IntegerTarget() || FVar->OnGetVarValue() || !FLeaves.TryInt(FTree, Operand)) return false;
  const Variant& Slot = *FVar->PValue();
  if (Slot.VType() != varInteger) return false;
  Current = Slot.Data().Int;
  return true;
}

bool TksAssignmentStmt::StoreInteger(long long Value) {
  if (Value < INT32_MIN || Value > INT32_MAX) return false;
  *FVar->PValue() = Variant(static_cast<int>(Value));
  return true;
}

// The in-place forms: an Integer variable and an integer operand are computed without the
// general Variant operations; anything else (and a result beyond 32 bits, which the typed
// store rejects) takes the general path.
inline bool TksAssignmentStmt::CombineQuietly(bool Minus) {
  long long R;
  if (!FProgram->RunsQuietly() || FIntTarget <= 0 || !FLeaves.StoredIntValue(R) || FVar->OnGetVarValue())
    return false;
  Variant& Slot = *FVar->PValue();
  if (Slot.VType() != varInteger) return false;
  const long long V = Minus ? Slot.Data().Int - R : Slot.Data().Int + R;
  if (V < INT32_MIN || V > INT32_MAX) return false;
  Slot.ReplaceInteger(static_cast<int>(V));
  return true;
}

void TksAssignPlusStmt::Execute() {
  // The common sum (no notice to make, an Integer variable with no read hook plus an operand
  // read from its stores, the sum in 32 bits) makes no call but a tail call to the full path
  // for every other case, and so runs without a frame.
  if (!CombineQuietly(false)) ExecuteNoticed();
}

void TksAssignPlusStmt::ExecuteNoticed() {
  if (!Starts()) return;
  long long Cur, R;
  if (IntegerInPlace(Cur, R) && StoreInteger(Cur + R)) return;
  ExecuteOther();
}

void TksAssignPlusStmt::ExecuteOther() {
  if (AddResult() || NumberInPlace(TksOperatorType::opPlus)) return;
  if (AppendInPlace() || AppendResult()) return;
  CombineInPlace(TksOperatorType::opPlus);
}

bool TksAssignPlusStmt::AddResult() {
  if (FIntSlot < 0) FIntSlot = ksFast(kfpAssignments) && ksIntegerSlot(FVar);
  if (!FIntSlot || FVar->OnGetVarValue()) return false;
  const Variant& Slot = *FVar->PValue();
  if (Slot.VType() != varInteger) return false;
  const int Current = Slot.Data().Int;
  const Variant Operand = FExpr->GetValue();
  if (Operand.VType() == varInteger && StoreInteger(static_cast<long long>(Current) + Operand.Data().Int))
    return true;
  FVar->SetValue(Variant(Current) + Operand);
  return true;
}

bool TksAssignmentStmt::StringTarget() {
  if (FStringTarget < 0) {
    FStringTarget = 0;
    if (!ksFast(kfpAssignments)) return false;
    if (typeid(*FVar) == typeid(TksStringVariable) && !FVar->IsReadOnly()) FStringTarget = 1;
    else if (ksStoresInPlace(FVar) && FVar->Typ() == fvtVariant && !FVar->IsReadOnly()) FStringTarget = 2;
  }
  return FStringTarget == 1 && !FVar->OnGetVarValue();
}

Variant* TksAssignmentStmt::TextSlot() {
  if (StringTarget()) return static_cast<TksStringVariable*>(FVar)->PText();
  if (FStringTarget != 2 || FVar->OnGetVarValue()) return nullptr;
  Variant* Slot = FVar->PValue();
  return Slot->VType() == varUString ? Slot : nullptr;
}

bool TksAssignPlusStmt::AppendResult() {
  Variant* Slot = TextSlot();
  if (!Slot) return false;
  Variant Before = *Slot;  // shares the text, no copy
  Variant Operand = FExpr->GetValue();
  if (!Operand.IsString()) {
    FVar->SetValue(Before + Operand);
    return true;
  }
  StoreAppended(Slot, Before, &Operand, 1);
  return true;
}

bool TksAssignPlusStmt::AppendInPlace() {
  if (!FTree || !FTree->Root()) return false;
  Variant* Slot = TextSlot();
  if (!Slot) return false;
  // Only a text read without running anything: reading it cannot change the target first.
  std::u16string_view Operand;
  char16_t Scratch;
  if (!FTree->Root()->TryText(Operand, Scratch)) return false;
  Slot->MutableString() += Operand;
  return true;
}

void TksAssignMinusStmt::Execute() {
  // As the sum: the common difference runs without a frame.
  if (!CombineQuietly(true)) ExecuteNoticed();
}

void TksAssignMinusStmt::ExecuteNoticed() {
  if (!Starts()) return;
  long long Cur, R;
  if (IntegerInPlace(Cur, R) && StoreInteger(Cur - R)) return;
  if (NumberInPlace(TksOperatorType::opMinus)) return;
  CombineInPlace(TksOperatorType::opMinus);
}

void TksAssignMulStmt::Execute() {
  if (!Starts()) return;
  long long Cur, R;
  if (IntegerInPlace(Cur, R) && StoreInteger(Cur * R)) return;
  if (NumberInPlace(TksOperatorType::opMul)) return;
  CombineInPlace(TksOperatorType::opMul);
}

void TksAssignDivStmt::Execute() {
  if (!Starts()) return;
  if (NumberInPlace(TksOperatorType::opDivFloat)) return;
  CombineInPlace(TksOperatorType::opDivFloat);
}

TksCallStmt::~TksCallStmt() { delete FDesignator; }

void TksCallStmt::ExecuteCall() {
  if (FStep == 0) {
    FStep = FModificator == u"-" ? -1 : 1;
    // Later steps on such a variable run in place (Execute); the general operators below
    // give the same for this first one.
    if (ksFast(kfpCountedLoops) && dynamic_cast<TksVariableDesignator*>(FDesignator) &&
        ksIntegerSlot(FDesignator->RefItem()))
      FSlotVar = FDesignator->RefItem();
  }
  if (FStep > 0) FDesignator->SetValue(FDesignator->GetValue() + Variant(1));
  else FDesignator->SetValue(FDesignator->GetValue() - Variant(1));
}

TksIfStmt::TksIfStmt(TksScript* AProgram, const String& UnitName, const String& SourcePos)
    : TksStatement(AProgram, UnitName, SourcePos),
      FElseStmt(std::make_unique<TksStatement>(AProgram, UnitName, SourcePos)) {}

TksIfStmt::~TksIfStmt() { delete FCondition; }

void TksIfStmt::Execute() {
  // The common test (no notice to make, a Boolean element or two integers compared, read from
  // their stores) makes no call, and the branch runs through a tail call; every other case
  // tail-calls the full path, so the statement runs without a frame.
  bool Go;
  if (FProgram->RunsQuietly() && FTest.StoredTruth(Go)) {
    if (Go) return RunBranch(FThen, *this);
    // No else, the common if: one test.
    if (!FElse.Empty) RunBranch(FElse, *FElseStmt);
    return;
  }
  ExecuteNoticed();
}

void TksIfStmt::ExecuteNoticed() {
  FThen.Find(*this);
  FElse.Find(*FElseStmt);
  if (!Starts()) return;
  if (FTest.IsTrue(FCondition)) ExecuteItems();
  else FElseStmt->ExecuteBranch();
}

inline void TksIfStmt::RunBranch(const TBranch& Found, TksStatement& Branch) {
  if (Found.Only) {
    if (!Branch.Prog()->FTerminated) Found.Only->Execute();
  } else if (!Found.Empty) {
    RunList(Branch);
  }
}

void TksIfStmt::RunList(TksStatement& Branch) { Branch.ExecuteItems(); }

TksStatement* TksIfStmt::FollowersList() {
  if (!FTakesFollowers) {
    if (!FElseStmt->Count() && Count() && FItems.back()->AlwaysStops()) FTakesFollowers = true;
    else return nullptr;
  }
  return FElseStmt.get();
}

TksCaseSelector::~TksCaseSelector() { delete FSetExpression; }

TksCaseStmt::TksCaseStmt(TksScript* AProgram, const String& UnitName, const String& SourcePos)
    : TksStatement(AProgram, UnitName, SourcePos),
      FElseStmt(std::make_unique<TksStatement>(AProgram, UnitName, SourcePos)) {}

TksCaseStmt::~TksCaseStmt() { delete FCondition; }

void TksCaseStmt::Execute() {
  Variant V = FCondition->GetValue();
  if (!Starts()) return;
  for (TksStatement* S : FItems) {
    auto* Sel = static_cast<TksCaseSelector*>(S);
    if (Sel->Check(V)) {
      Sel->TksStatement::Execute();
      return;
    }
  }
  FElseStmt->Execute();
}

TksRepeatStmt::~TksRepeatStmt() { delete FCondition; }

void TksRepeatStmt::Execute() {
  if (!Starts()) return;
  TksScript& P = *FProgram;
  for (;;) {
    if (!RunPass()) break;
    P.FContinueCalled = false;
    if (IsTrue(FCondition) == !FInverseCondition) break;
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
                        : ::IsTrue(FCondition);
    if (!Go || !RunPassOf(Only)) return;
    P.FContinueCalled = false;
  }
}

// ---- Loops whose whole body is a number assignment ------------------------------------------
// Such a loop hands its passes to the assignment's number program (TksNumberProgram::RunLoop,
// with the loop's part in ks_inumberloop.h), so the passes run without the statement calls
// between.

TksNumberProgram* TksAssignmentStmt::LoopProgram(Variant*& Slot, bool& FloatSlot) {
  // FFloatSeen: Execute runs the number path first, and it gave a value last time.
  if (FRun != &VariableRun || !FFloatSeen || !ksFast(kfpNumberPrograms)) return nullptr;
  TksNumberProgram* Numbers = FTree->AssignProgram();
  Slot = FVar->PValue();
  FloatSlot = FVar->Typ() == fvtFloat;
  return Numbers;
}

const TksCustomVariable* TksAssignmentStmt::ContainedTarget(std::vector<const TksCustomVariable*>& Reads) const {
  // The plain assignment and its in-place forms; a return also exits.
  const std::type_info& T = typeid(*this);
  const bool Assigns = T == typeid(TksAssignmentStmt) || T == typeid(TksAssignPlusStmt) ||
                       T == typeid(TksAssignMinusStmt) || T == typeid(TksAssignMulStmt) ||
                       T == typeid(TksAssignDivStmt);
  if (!Assigns || FElement || !ksStoresInPlace(FVar) || !FTree || !FTree->ReadsOnlyStores(Reads)) return nullptr;
  return FVar;
}

void TksAssignmentStmt::AssignNoticed() {
  // As VariableRun after its line notice.
  if (FFloatSeen ? AssignNumber() : AssignFast()) return;
  AssignGeneral();
}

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

TksCppForStmt::TksCppForStmt(TksScript* AProgram, const String& UnitName, const String& SourcePos)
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

TksTryStmt::TksTryStmt(TksScript* AProgram, const String& UnitName, const String& SourcePos)
    : TksStatement(AProgram, UnitName, SourcePos),
      FExceptStmt(std::make_unique<TksStatement>(AProgram, UnitName, SourcePos)) {}

void TksTryStmt::Execute() {
  if (!Starts()) return;
  TksScript& P = *FProgram;
  if (FIsExcept) {
    try {
      TksStatement::Execute();
    } catch (const Exception& E) {
      P.AssignGlobal(u"ExceptionClassName", Variant(Utf8ToString(E.ClassName())));
      P.AssignGlobal(u"ExceptionMessage", Variant(E.Message()));
      FExceptStmt->Execute();
    }
    return;
  }
  // The finally part runs whole whatever left the protected part; a break, continue or
  // exit from either part is kept afterwards.
  auto RunFinally = [&] {
    bool B = P.FBreakCalled, C = P.FContinueCalled, X = P.FExitCalled;
    P.FBreakCalled = P.FContinueCalled = P.FExitCalled = false;
    FExceptStmt->Execute();
    P.FBreakCalled = P.FBreakCalled || B;
    P.FContinueCalled = P.FContinueCalled || C;
    P.FExitCalled = P.FExitCalled || X;
  };
  try {
    TksStatement::Execute();
  } catch (...) {
    RunFinally();
    throw;
  }
  RunFinally();
}

void TksBreakStmt::Execute() { FProgram->FBreakCalled = true; }
void TksContinueStmt::Execute() { FProgram->FContinueCalled = true; }

void TksExitStmt::Execute() {
  RunLineHook();
  FProgram->FExitCalled = true;
}

template <class Assign>
void TksReturnStmt<Assign>::Execute() {
  if constexpr (std::is_same_v<Assign, TksAssignmentStmt>) {
    // Result is a plain variable, never an element (FRun is VariableRun): its steps, without
    // the call through FRun.
    if (!this->Starts()) return;
    if (!(this->FFloatSeen ? this->AssignNumber() : this->AssignFast()))
      return this->AssignGeneralThenExit();
  } else {
    Assign::Execute();
  }
  this->ExitIfClear();
}
template class TksReturnStmt<TksAssignmentStmt>;
template class TksReturnStmt<TksAssignPlusStmt>;
template class TksReturnStmt<TksAssignMinusStmt>;
template class TksReturnStmt<TksAssignMulStmt>;
template class TksReturnStmt<TksAssignDivStmt>;

TksWithStmt::~TksWithStmt() { delete FDesignator; }

void TksWithStmt::Execute() {
  TksStatement::Execute();
  FVariable->SetValue(FDesignator->GetValue());
}
