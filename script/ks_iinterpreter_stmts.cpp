// ks_iinterpreter_stmts.cpp - ks_iinterpreter: the statements but the loops (ks_iloops.cpp):
// the statement list, assignments, calls, if, case, try, the jumps and return.
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iassigngeneral.h"
#include "script/ks_iexpression.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_ileafexpression.h"
#include "script/ks_inumberloop.h"
#include "script/ks_iparser.h"

// ---- Statements -----------------------------------------------------------------------------

TksStatement::TksStatement(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos)
    : FProgram(AProgram),
      FSourcePos(SourcePos.Text ? *SourcePos.Text : String()),
      FSourceLine(SourcePos.Text ? 0 : SourcePos.Line),
      FSourceColumn(SourcePos.Column),
      FUnitName(UnitName) {}

void TksStatement::WriteSourcePos() const { FSourcePos = ksLineColumnText({FSourceColumn, FSourceLine}); }

TksStatement::~TksStatement() { FreeAll(); }

void TksStatement::FreeAll() {
  for (TksStatement* S : FItems) delete S;
  FItems.clear();
}

bool TksStatement::Stopped() const { return FProgram->FTerminated; }

bool TksStatement::PassEnded() {
  if (FItems.empty()) RunLineHook();
  const TksScript& P = *FProgram;
  return !(P.FBreakCalled || P.FExitCalled || P.FTerminated);
}

void TksStatement::Execute() { ExecuteItems(); }

TksAssignmentStmt::~TksAssignmentStmt() {
  delete FDesignator;
  delete FExpression;
}

void TksAssignmentStmt::Optimize() {
  FTree = ksExpressionTree(FExpression);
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
  if (Steps.empty() || !D || D->FVar != FVar || !D->ReadsVariable()) return;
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
  if (!S.FRoot->TryInt(R)) return S.AssignGeneralPicking(&ElementFromOther, &ElementFromInteger);
  if (Variant* E = S.FElement->DirectElement(true)) E->SetInteger(static_cast<int>(R));
  else S.FVar->SetValue(Variant(static_cast<int>(R)));
}

void TksAssignmentStmt::ElementFromOther(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  S.AssignGeneralPicking(&ElementFromOther, &ElementFromInteger);
}

void TksAssignmentStmt::ElementGeneral(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  S.AssignGeneral();
}

void TksAssignmentStmt::Execute() { FRun(*this); }

void TksAssignmentStmt::FindGeneralOnly() {
  FGeneralOnly = !FElement && !(FPlainSource && FIntegerSlot) && !IntegerTarget() && !NumberTarget() &&
                 FAppendSteps.empty();
}

void TksAssignmentStmt::FirstVariableRun(TksAssignmentStmt& S) {
  S.FRun = S.GeneralOnly() ? &VariableGeneral : &VariableRun;
  S.FRun(S);
}

void TksAssignmentStmt::VariableGeneral(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  S.AssignGeneralSteps();  // no fast path here to keep a frame from
}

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
  // The kind stored matters only where a number path was tried.
  if (S.FIntTarget > 0 || S.FNumTarget > 0) return S.AssignGeneralPicking(&VariableFromOther, &VariableRun);
  S.AssignGeneral();
}

void TksAssignmentStmt::VariableFromOther(TksAssignmentStmt& S) {
  if (!S.Starts()) return;
  if (!S.FAppendSteps.empty() && S.AppendChain()) return;
  S.AssignGeneralPicking(&VariableFromOther, &VariableRun);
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

void TksAssignmentStmt::AssignGeneralPicking(TRun IfOther, TRun IfNumber) {
  const TVarType Kind = AssignGeneralSteps();
  FRun = Kind != varInteger && Kind != varDouble ? IfOther : IfNumber;
}

void TksAssignmentStmt::FindMoveTarget() {
  FMoveTarget = 0;
  if (FVar->IsReadOnly() || FVar == FDesignator || !ksFast(kfpAssignments)) return;
  if (typeid(*FVar) == typeid(TksStringVariable)) {
    FMoveTarget = 1;
    FMoveKind = varUString;
    FMoveSlot = static_cast<TksStringVariable*>(FVar)->PText();
    return;
  }
  if (!ksStoresInPlace(FVar)) return;
  FMoveSlot = FVar->PValue();
  FMoveTarget = 2;
  if (typeid(*FVar) != typeid(TksVariable)) return;
  // TksVariable::SetValue converts to these types, and stores a value of the type's own kind
  // as it stands; it stores any other type's value as it stands.
  FMoveTarget = 1;
  switch (FVar->Typ()) {
    case fvtInt: FMoveKind = varInteger; break;
    case fvtFloat: FMoveKind = varDouble; break;
    case fvtString: FMoveKind = varUString; break;
    case fvtBool: FMoveTarget = 0; break;  // a Boolean is made again from its truth
    default: FMoveTarget = 2;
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

// What a loop whose whole body is this assignment asks of it (ks_iloops.cpp).

TksNumberProgram* TksAssignmentStmt::LoopProgram(Variant*& Slot, bool& FloatSlot) {
  // FFloatSeen: Execute runs the number path first, and it gave a value last time.
  if (FElement || !FFloatSeen || !ksFast(kfpNumberPrograms)) return nullptr;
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

TksIfStmt::TksIfStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos)
    : TksStatement(AProgram, UnitName, SourcePos) {}

TksIfStmt::~TksIfStmt() { delete FCondition; }

TksStatement* TksIfStmt::ElseList() {
  if (!FElseStmt) FElseStmt = std::make_unique<TksStatement>(FProgram, FUnitName, PartsPos());
  return FElseStmt.get();
}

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
  FThen.Find(this);
  FElse.Find(FElseStmt.get());
  if (!Starts()) return;
  if (FTest.IsTrue(FCondition)) ExecuteItems();
  else if (FElseStmt) FElseStmt->ExecuteBranch();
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
    if ((!FElseStmt || !FElseStmt->Count()) && Count() && FItems.back()->AlwaysStops()) FTakesFollowers = true;
    else return nullptr;
  }
  return ElseList();
}

TksCaseSelector::~TksCaseSelector() { delete FSetExpression; }

TksCaseStmt::TksCaseStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos)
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


TksTryStmt::TksTryStmt(TksScript* AProgram, const String& UnitName, const TksStatementPos& SourcePos)
    : TksStatement(AProgram, UnitName, SourcePos),
      FExceptStmt(std::make_unique<TksStatement>(AProgram, UnitName, SourcePos)) {}

void TksTryStmt::Execute() {
  if (!Starts()) return;
  TksScript& P = *FProgram;
  if (FIsExcept) {
    auto Handle = [&](const Exception& E) {
      P.AssignGlobal(u"ExceptionClassName", Variant(Utf8ToString(E.ClassName())));
      P.AssignGlobal(u"ExceptionMessage", Variant(E.Message()));
      FExceptStmt->Execute();
    };
    try {
      TksStatement::Execute();
    } catch (const Exception& E) {
      Handle(E);
    } catch (const std::exception& E) {
      // The engine's own operations (a text that outgrows memory) fail as host calls do.
      try {
        ksRaiseHostFailure(E);
      } catch (const Exception& Raised) {
        Handle(Raised);
      }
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
    // Result is a plain variable, never an element: VariableRun's steps, without the call
    // through FRun.
    if (!this->Starts()) return;
    if (this->GeneralOnly() || !(this->FFloatSeen ? this->AssignNumber() : this->AssignFast()))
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

void TksAssignmentStmt::AssignGeneralThenExit() {
  AssignGeneralSteps();
  ExitIfClear();
}
