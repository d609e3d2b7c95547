// ks_iexpression.cpp - building, typing, rewriting and evaluating expression trees.
#include "script/ks_iexpression.h"

#include <cstdint>
#include <iterator>
#include <memory>

#include "platform/rtl/Variants.h"
#include "script/ks_itools.h"

using Op = TksOperatorType;

namespace {

struct TOpInfo {
  const char16_t* Text;
  Op Code;
  int Priority;
};

// ORDER OPERATORS: texts, codes and priorities of the operator nodes.
constexpr TOpInfo kOps[] = {
    {u" ", Op::opNone, 7},        {u">", Op::opGreat, 4},       {u"<", Op::opLess, 4},
    {u"<=", Op::opLessEq, 4},     {u">=", Op::opGreatEq, 4},    {u"<>", Op::opNonEq, 4},
    {u"=", Op::opEq, 4},          {u"+", Op::opPlus, 3},        {u"STRCAT", Op::opPlus, 3},
    {u"-", Op::opMinus, 3},       {u"OR", Op::opOr, 3},         {u"XOR", Op::opXor, 3},
    {u"*", Op::opMul, 2},         {u"/", Op::opDivFloat, 2},    {u"DIV", Op::opDivInt, 2},
    {u"MOD", Op::opMod, 2},       {u"AND", Op::opAnd, 2},       {u"SHL", Op::opShl, 2},
    {u"SHR", Op::opShr, 2},       {u"(", Op::opLeftBracket, 6}, {u")", Op::opRightBracket, 5},
    {u"NOT", Op::opNot, 1},       {u"UNMINUS", Op::opUnMinus, 1}, {u"IN", Op::opIn, 4},
    {u"IS", Op::opIs, 4}};

// The operators whose text is one character other than a letter, by that character (-1:
// none); a letter may upper-case from a non-ASCII one, so operators of letters are searched.
struct TOneCharOps {
  signed char At[128];
  constexpr TOneCharOps() : At{} {
    for (signed char& A : At) A = -1;
    for (size_t i = 0; i < std::size(kOps); ++i) {
      Char C = kOps[i].Text[0];
      bool Letter = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z');
      if (C < 128 && !Letter && kOps[i].Text[1] == 0 && At[C] < 0) At[C] = static_cast<signed char>(i);
    }
  }
};
constexpr TOneCharOps kOneCharOps;

// The priorities by operator code (0: a code no operator has), so that a node made for an
// operator does not search the list.
struct TPriorities {
  int Of[static_cast<size_t>(Op::opIs) + 1];
  constexpr TPriorities() : Of{} {
    for (size_t i = std::size(kOps); i-- > 0;) Of[static_cast<size_t>(kOps[i].Code)] = kOps[i].Priority;
  }
};
constexpr TPriorities kPriorities;

int PriorityOf(Op Code) {
  const auto i = static_cast<size_t>(Code);
  return i < std::size(kPriorities.Of) ? kPriorities.Of[i] : 0;
}

bool IsComparison(Op C) {
  return C == Op::opGreat || C == Op::opLess || C == Op::opLessEq || C == Op::opGreatEq ||
         C == Op::opNonEq || C == Op::opEq;
}

// A constant's type (it has no type name).
TksVarType TypeOfConst(const Variant& V) {
  switch (V.VType()) {
    case varBoolean: return fvtBool;
    case varSingle: case varDouble: case varCurrency: return fvtFloat;
    case varUString: case varString: case varOleStr: return fvtString;
    default: return fvtInt;
  }
}

bool InArray(const Variant& L, const Variant& R) {
  if (!R.IsArray()) return false;
  int Lo = R.ArrayLowBound(), Hi = R.ArrayHighBound();
  for (int i = Lo; i <= Hi; ++i) {
    const Variant& E = R[i];
    if (i + 2 <= Hi && R[i + 1].IsNull() && !(L == E)) {
      if (L >= E && L <= R[i + 2]) return true;
      i += 2;
      continue;
    }
    if (L == E) return true;
  }
  return false;
}

}  // namespace

// ---- Nodes ----------------------------------------------------------------------------------

TksExpressionNode::~TksExpressionNode() {
  delete FLeft;
  delete FRight;
}

void TksExpressionNode::AttachChild(TksExpressionNode* Node) {
  // A loaded program tree may put operands in a row, giving a node a third child.
  if (FLeft && FRight) throw Exception(u"Invalid file format");
  if (!FLeft) FLeft = Node;
  else FRight = Node;
  if (Node) Node->FParent = this;
}

void TksExpressionNode::DetachChild(TksExpressionNode* Node) {
  if (FLeft == Node) FLeft = nullptr;
  else if (FRight == Node) FRight = nullptr;
}

TksDesignatorNode::TksDesignatorNode(TksDesignator* ADesignator)
    : TksOperandNode(nkDesignator), FDesignator(ADesignator) {
  FVar = ADesignator->Kind() == dkVariable ? ADesignator->RefItem() : ADesignator;
  FType.Typ = ADesignator->Typ();
  FType.TypeName = ADesignator->TypeName();
  FPlainVariable = ksStoresInPlace(FVar);
  if (!FPlainVariable && typeid(*FVar) == typeid(TksStringVariable)) FStringVariable = static_cast<TksStringVariable*>(FVar);
  if (ADesignator->Kind() == dkArray) FElement = dynamic_cast<TksArrayDesignator*>(ADesignator);
}

TksDesignatorNode::TksDesignatorNode(TksCustomVariable* AVar, TksScript* AProg)
    : TksOperandNode(nkDesignator), FVar(AVar), FDesignator(nullptr), FProg(AProg) {
  FType.Typ = AVar->Typ();
  FType.TypeName = AVar->TypeName();
  FPlainVariable = ksStoresInPlace(AVar);
  // A plain variable is no String one: its type is told apart without a second comparison,
  // which for types that differ compares their names.
  if (!FPlainVariable && typeid(*AVar) == typeid(TksStringVariable)) FStringVariable = static_cast<TksStringVariable*>(AVar);
}

TksDesignator* TksDesignatorNode::MakeDesignator() {
  auto D = std::make_unique<TksVariableDesignator>(FProg);
  D->AddItem()->Ref = FVar;
  D->Finalize();
  FDesignator = D.release();
  return FDesignator;
}

bool TksVariableNode::Reads(const TksCustomVariable* V) {
  const std::type_info& T = typeid(*V);
  return (T == typeid(TksVariable) || T == typeid(TksStringVariable) || T == typeid(TksParamItem)) && !V->Count();
}

bool TksDesignatorNode::TryBool(bool& Out) {
  const Variant* V = StoredRead();
  if (!V || V->VType() != varBoolean) return false;
  Out = V->Data().Int != 0;
  return true;
}

bool TksDesignatorNode::TryText(std::u16string_view& Out, char16_t& Scratch) {
  const TksCustomVariable* Var;
  if (const Variant* V = HeldValue(Var)) {
    if ((Var && Var->OnGetVarValue()) || !V->IsString()) return false;
    Out = V->StringRef();
    return true;
  }
  if (!FDesignator || !FDesignator->StoredChar(Scratch)) return false;
  Out = std::u16string_view(&Scratch, 1);
  return true;
}

namespace {
bool NoInt(TksOperatorNode&, long long&) { return false; }
}  // namespace

void TksOperatorNode::FindPure() {
  FindLeaves();
  FIntFn = ksFast(kfpOperators) ? IntFn() : &NoInt;
}

template <TksOperatorType O>
TksOperatorNode::TIntFn TksOperatorNode::IntFnFor() const {
  switch (FLeaves) {
    case lvArithmetic: return &LeavesInt<O>;
    case lvLeftNested: return &LeftNestedInt<O>;
    case lvRightNested: return &RightNestedInt<O>;
    case lvElementLeft: return &ElementLeftInt<O>;
    default: return &GeneralInt;
  }
}

TksOperatorNode::TIntFn TksOperatorNode::IntFn() const {
  // Combine computes these five; for any other operator the integer path gives up.
  switch (FOp) {
    case Op::opPlus: return IntFnFor<Op::opPlus>();
    case Op::opMinus: return IntFnFor<Op::opMinus>();
    case Op::opMul: return IntFnFor<Op::opMul>();
    case Op::opMod: return IntFnFor<Op::opMod>();
    case Op::opDivInt: return IntFnFor<Op::opDivInt>();
    default: return &GeneralInt;
  }
}

void TksOperatorNode::FindLeaves() {
  bool Arith = FOp == Op::opPlus || FOp == Op::opMinus || FOp == Op::opMul || FOp == Op::opMod ||
               FOp == Op::opDivInt || FOp == Op::opDivFloat || IsComparison(FOp);
  // Leaves are read where they are held by the general path too.
  auto Held = [](TksExpressionNode* N, TIntOperand& O) {
    if (!N) return;
    O.Store = N->Store(O.Var);
    if (TksDesignatorNode* D = ksDesignatorNode(N); D && !O.Store) O.Store = D->HeldValue(O.Var);
  };
  Held(FLeft, FLeftStore);
  Held(FRight, FRightStore);
  FLeftElement = ksElementOf(FLeft);
  FRightElement = ksElementOf(FRight);
  FPure = ksFast(kfpOperators) && Arith && !FStrCat && FLeft && FRight && FLeft->Pure() && FRight->Pure();
  if (!FPure) return;
  FLeftInt.Store = FLeft->Store(FLeftInt.Var);
  FRightInt.Store = FRight->Store(FRightInt.Var);
  if (FLeftInt.Store && FRightInt.Store) {
    FLeaves = IsComparison(FOp) ? lvCompare : lvArithmetic;
    return;
  }
  if (IsComparison(FOp)) return;
  // The children are pure, so their own leaves are found by now.
  auto Leaves = [](TksExpressionNode* N) {
    TksOperatorNode* O = ksOperatorNode(N);
    return O && O->FLeaves == lvArithmetic;
  };
  if (FRightInt.Store && Leaves(FLeft)) FLeaves = lvLeftNested;
  else if (FLeftInt.Store && Leaves(FRight)) FLeaves = lvRightNested;
  else if (FRightInt.Store && FLeftElement) FLeaves = lvElementLeft;
}

bool TksOperatorNode::TryBool(bool& Out) {
  if (!ksFast(kfpOperators)) return false;
  if (FLeaves == lvCompare) {
    if (long long I, J; LeafInt(FLeftInt, I) && LeafInt(FRightInt, J)) {
      Out = Compare<long long>(FOp, I, J);
      return true;
    }
  } else if (FOp == Op::opAnd || FOp == Op::opOr) {
    // Both sides are Boolean (else Eval does not short-circuit either); the right side is
    // read only when the left does not decide, as in Eval.
    bool L;
    if (!FOptimizeBool || !FLeft->TryBool(L)) return false;
    if ((FOp == Op::opOr) == L) {
      Out = L;
      return true;
    }
    return FRight->TryBool(Out);
  }
  if (!IsComparison(FOp)) return false;
  if (!FOtherKindsSeen) {
    // Two integers, the common case, first: read without the conversion to a number.
    if (long long I, J; TryOperands(I, J)) {
      Out = Compare<long long>(FOp, I, J);
      return true;
    }
    TksNumber A, B;
    if (NumberOperands(A, B)) return CompareNumbers(FOp, A, B, Out);
  }
  // Two texts held where they stand (variables, array elements), compared as the general
  // path compares them, with no Variant made for either side or the result.
  if (const Variant* L = HeldSide(FLeftElement, FLeftStore); L && L->IsString())
    if (const Variant* R = HeldSide(FRightElement, FRightStore); R && R->IsString()) {
      FOtherKindsSeen = true;
      Out = CompareTexts(FOp, L->StringRef(), R->StringRef());
      return true;
    }
  // Other texts compared for equality (ordering follows the locale: the general path).
  if (FOp != Op::opEq && FOp != Op::opNonEq) return false;
  std::u16string_view L, R;
  char16_t LScratch, RScratch;
  if (!FLeft || !FRight || !FLeft->TryText(L, LScratch) || !FRight->TryText(R, RScratch)) return false;
  Out = (L == R) == (FOp == Op::opEq);
  return true;
}

bool TksOperatorNode::TryNumber(TksNumber& Out) {
  if (!ksFast(kfpOperators)) return false;
  TksNumber B;
  if (IsComparison(FOp) || FOtherKindsSeen || !NumberOperands(Out, B)) return false;
  return CombineNumbers(FOp, Out, B);
}

bool TksOperatorNode::FloatOperands(const Variant& L, const Variant& R, double& A, double& B) const {
  const TVarType TL = L.VType(), TR = R.VType();
  if ((TL != varInteger && TL != varDouble) || (TR != varInteger && TR != varDouble)) return false;
  if (TL == varInteger && TR == varInteger && FOp != Op::opDivFloat) return false;
  A = TL == varDouble ? L.Data().Double : L.Data().Int;
  B = TR == varDouble ? R.Data().Double : R.Data().Int;
  return true;
}

TksDesignatorNode::~TksDesignatorNode() { delete FDesignator; }

TksSetNode::~TksSetNode() { delete FSetExpression; }

Variant TksSetNode::Eval() { return FSetExpression->GetValue(); }

TksOperatorNode::TksOperatorNode(TksOperatorType Op, bool StrCat)
    : TksExpressionNode(nkOperator), FOp(Op), FStrCat(StrCat), FPriority(static_cast<signed char>(PriorityOf(Op))) {}

inline Variant TksOperatorNode::CombinedNoted(const Variant& L, const Variant& R) {
  // Two doubles under arithmetic (say, two calls' results added): computed here, as the fast
  // path would, without its integer and mixed-kind tests.
  if (L.VType() == varDouble && R.VType() == varDouble && !IsComparison(FOp) && ksFast(kfpOperators))
    if (double V; CombineFloat(FOp, L.Data().Double, R.Data().Double, V)) {
      FOtherKindsSeen = false;
      return Variant(V);
    }
  return CombinedNotedOther(L, R);
}

Variant TksOperatorNode::Eval() {
  if (Pure()) {
    // Integers and doubles all the way down: computed without building a Variant per node.
    if (bool B; IsComparison(FOp) && TryBool(B)) return Variant(B);
    if (TksNumber N; TryNumber(N)) return N.IsFloat ? Variant(N.Float) : Variant(N.Int);
  }
  // A loaded program tree may give an operator no operand.
  if (!FLeft && FOp != Op::opNone) throw Exception(u"Invalid file format");
  switch (FOp) {
    case Op::opNone: return FLeft ? FLeft->Eval() : Variant::MakeNull();
    case Op::opNot: return VarUnaryOp(opNot, FLeft->Eval());
    case Op::opUnMinus: return VarUnaryOp(opNegate, FLeft->Eval());
    case Op::opOr:
    case Op::opAnd:
      if (FOptimizeBool) {
        Variant L = FLeft->Eval();
        bool LTrue = L.AsBoolean();
        if ((FOp == Op::opOr) == LTrue) return L;
        return FRight->Eval();
      }
      break;
    case Op::opIn:
      if (auto* S = ksSetNode(FRight)) return Variant(S->FSetExpression->Check(FLeft->Eval()));
      {
        Variant L = FLeft->Eval();
        return Variant(InArray(L, FRight->Eval()));
      }
    case Op::opIs: {
      Variant L = FLeft->Eval();
      auto* D = ksDesignatorNode(FRight);
      if (!L.IsHandle() || !D || !D->Designator()->ItemCount()) return Variant(false);
      auto* Cls = dynamic_cast<TksClassVariable*>(D->Designator()->Item(0)->Ref);
      TObject* Obj = Cls ? ksVariantToObject(L) : nullptr;
      return Variant(Obj && Obj->InheritsFrom(Cls->ClassRef()));
    }
    default:
      break;
  }
  // A side is read where it is held when reading it runs nothing: a constant's or plain
  // variable's store, or an array element at an index found without running anything (no
  // copy, and for a text no reference taken and dropped). The left side first, as always:
  // left where it is held only when the right is too, so that nothing runs between the two
  // reads; else its value is taken before the right side runs. The right side after the
  // left ran, so a change the left side made is seen.
  const bool Held = ksFast(kfpOperators);
  const Variant* LHeld = Held ? HeldSide(FLeftElement, FLeftStore) : nullptr;
  const Variant* RHeld = LHeld ? HeldSide(FRightElement, FRightStore) : nullptr;
  if (RHeld) return CombinedNoted(*LHeld, *RHeld);
  const Variant LValue = LHeld ? *LHeld : FLeft->Eval();
  if (!LHeld && Held) RHeld = HeldSide(FRightElement, FRightStore);
  if (RHeld) return CombinedNoted(LValue, *RHeld);
  return CombinedNoted(LValue, FRight ? FRight->Eval() : Variant::MakeNull());
}

Variant TksOperatorNode::CombinedNotedOther(const Variant& L, const Variant& R) {
  // Texts (or other kinds) now: the number attempts are passed over until numbers come back.
  const auto Number = [](const Variant& V) { return V.VType() == varInteger || V.VType() == varDouble; };
  FOtherKindsSeen = !Number(L) || !Number(R);
  return Combined(L, R);
}

const Variant* TksOperatorNode::HeldElement(TksArrayDesignator* Element) { return Element->DirectElement(false); }

Variant TksOperatorNode::Combined(const Variant& L, const Variant& R) const {
  if (ksFast(kfpOperators)) return CombinedFast(L, R);
  return CombinedGeneral(L, R);
}

Variant TksOperatorNode::CombinedFast(const Variant& L, const Variant& R) const {
  if (L.VType() == varInteger && R.VType() == varInteger) {
    // Two 32-bit integers: the common case, computed without the general conversions; a
    // result beyond 32 bits, or a zero divisor, goes to the general path below.
    const long long A = L.Data().Int, B = R.Data().Int;
    if (IsComparison(FOp)) return Variant(Compare<long long>(FOp, A, B));
    if (long long V; Combine(FOp, A, B, V)) return Variant(static_cast<int>(V));
  }
  if (double A, B; FloatOperands(L, R, A, B)) {
    // Floats mixed with integers (or two integers divided): plain double arithmetic, which is
    // what the general operators compute; a zero divisor is left to them.
    if (IsComparison(FOp)) {
      if (!std::isnan(A) && !std::isnan(B)) return Variant(Compare<double>(FOp, A, B));
    } else if (double V; CombineFloat(FOp, A, B, V)) {
      return Variant(V);
    }
  }
  return CombinedGeneral(L, R);
}

Variant TksOperatorNode::CombinedGeneral(const Variant& L, const Variant& R) const {
  switch (FOp) {
    case Op::opGreat: return Variant(L > R);
    case Op::opLess: return Variant(L < R);
    case Op::opLessEq: return Variant(L <= R);
    case Op::opGreatEq: return Variant(L >= R);
    case Op::opNonEq: return Variant(L != R);
    case Op::opEq: return Variant(L == R);
    case Op::opPlus:
      if (FStrCat && L.IsString()) return Variant(L.StringRef() + VarToStr(R));
      return VarBinaryOp(opAdd, L, R);
    case Op::opMinus: return VarBinaryOp(opSubtract, L, R);
    case Op::opOr: return VarBinaryOp(opOr, L, R);
    case Op::opXor: return VarBinaryOp(opXor, L, R);
    case Op::opMul: return VarBinaryOp(opMultiply, L, R);
    case Op::opDivFloat: return VarBinaryOp(opDivide, L, R);
    case Op::opDivInt: return VarBinaryOp(opIntDivide, L, R);
    case Op::opMod: return VarBinaryOp(opModulus, L, R);
    case Op::opAnd: return VarBinaryOp(opAnd, L, R);
    case Op::opShl: return VarBinaryOp(opShiftLeft, L, R);
    case Op::opShr: return VarBinaryOp(opShiftRight, L, R);
    default: return Variant::MakeNull();
  }
}

// ---- TksExpression --------------------------------------------------------------------------

TksExpression::TksExpression(TksScript* Script)
    : TksCustomExpression(fvtVariant), FCurNode(nullptr), FNode(nullptr), FScript(Script) {}

TksExpression::~TksExpression() {
  delete FNode;
  delete FTopSecond;
}

// The top takes nodes as a node's AttachChild and DetachChild would: FNode first, then
// FTopSecond; its nodes have no parent.
void TksExpression::AttachTop(TksExpressionNode* Node) {
  if (FNode && FTopSecond) throw Exception(u"Invalid file format");
  if (!FNode) FNode = Node;
  else FTopSecond = Node;
  if (Node) Node->FParent = nullptr;
}

void TksExpression::DetachTop(TksExpressionNode* Node) {
  if (FNode == Node) FNode = nullptr;
  else if (FTopSecond == Node) FTopSecond = nullptr;
}

bool TksExpression::FlatNumbers(TksNumber* Out) const {
  if (FNumbers.Run(Out)) return true;
  // Held counts the values on the stack; the list was built so that it never passes the
  // stack's size and an operator always finds its operands.
  TksNumber Stack[kFlatDepth];
  int Held = 0;
  for (const TFlatStep& S : FFlat) {
    if (S.Store) {
      if (S.Var && S.Var->OnGetVarValue()) return false;
      if (S.Op == Op::opNone) {
        if (!TksOperandNode::ReadNumber(*S.Store, Stack[Held])) return false;
        ++Held;
        continue;
      }
      TksNumber Right;
      if (!TksOperandNode::ReadNumber(*S.Store, Right) ||
          !TksOperatorNode::CombineNumbers(S.Op, Stack[Held - 1], Right))
        return false;
    } else {
      --Held;
      if (!TksOperatorNode::CombineNumbers(S.Op, Stack[Held - 1], Stack[Held])) return false;
    }
  }
  Out[0] = Stack[0];
  if (FFlatCompare != Op::opNone) Out[1] = Stack[1];
  return true;
}

Variant TksExpression::GetValue() {
  if (TksNumber N[2]; Flat() && FlatNumbers(N)) {
    if (FFlatCompare == Op::opNone) return N[0].IsFloat ? Variant(N[0].Float) : Variant(N[0].Int);
    if (bool B; TksOperatorNode::CompareNumbers(FFlatCompare, N[0], N[1], B)) return Variant(B);
  }
  return FNode ? FNode->Eval() : Variant::MakeNull();
}

void TksExpression::SetValue(const Variant& Value) {
  if (FIsReadOnly) return;
  if (TksDesignator* D = FNode ? FNode->WritableDesignator() : nullptr) D->SetValue(Value);
}

void TksExpression::AttachOperand(TksExpressionNode* Node) {
  std::unique_ptr<TksExpressionNode> Owned(Node);
  AttachTo(FCurNode, Node);
  Owned.release();
  FCurNode = Node;
}

void TksExpression::AddConst(Variant AValue) {
  auto* N = new TksOperandNode;
  N->FType.Typ = TypeOfConst(AValue);
  N->FValue = std::move(AValue);
  AttachOperand(N);
}

void TksExpression::AddDesignator(TksDesignator* ADesignator) {
  auto* N = new TksDesignatorNode(ADesignator);
  AttachOperand(N);
}

void TksExpression::AddVariable(TksCustomVariable* AVar, TksScript* Prog) {
  AttachOperand(new TksVariableNode(AVar, Prog));
}

void TksExpression::AddSet(TksSetExpression* ASet) {
  auto* N = new TksSetNode(ASet);
  N->FType = {fvtVariant, {}};
  AttachOperand(N);
}

namespace {

// The operator named by Text, ignoring case; null when there is none. ASCII text is compared
// in place; other text is upper-cased first, as a non-ASCII letter may upper-case to ASCII.
const TOpInfo* FindOperator(const String& Text) {
  // The one-character operators, the most common, straight from their character.
  if (Text.size() == 1 && Text[0] < 128 && kOneCharOps.At[Text[0]] >= 0) return &kOps[kOneCharOps.At[Text[0]]];
  bool Ascii = true;
  for (Char C : Text) Ascii = Ascii && C < 128;
  const String Upper = Ascii ? String() : ksUpperCase(Text);
  const std::u16string_view Key = Ascii ? std::u16string_view(Text) : std::u16string_view(Upper);
  for (const TOpInfo& I : kOps) {
    size_t i = 0;
    for (; i < Key.size() && I.Text[i]; ++i) {
      Char C = Key[i];
      if ((C >= u'a' && C <= u'z' ? C - 32 : C) != I.Text[i]) break;
    }
    if (i == Key.size() && !I.Text[i]) return &I;
  }
  return nullptr;
}

}  // namespace

namespace {
// A node's priority as Priority() gives it, without a virtual call: operands are 0.
int PriorityOf(const TksExpressionNode* N) {
  return N->Kind() == TksExpressionNode::nkOperator ? static_cast<const TksOperatorNode*>(N)->TksOperatorNode::Priority() : 0;
}
}  // namespace

void TksExpression::AddOperator(const String& OpText, const String& Pos) {
  const TOpInfo* Info = FindOperator(OpText);
  if (!Info) return;
  const Op Code = Info->Code;
  const bool Prefix = Code == Op::opLeftBracket || Code == Op::opUnMinus || Code == Op::opNot;
  if (Prefix && (OpText == u"(" || OpText == u"unminus" || OpText == u"not")) {
    auto* N = new TksOperatorNode(Info->Code, false);
    N->FSourcePos = Pos;
    AttachOperand(N);
    return;
  }
  if (Info->Code == Op::opRightBracket) {
    TksExpressionNode* N = FCurNode;
    while (N && PriorityOf(N) <= 5) N = N->FParent;
    if (!N || PriorityOf(N) != 6) return;
    TksExpressionNode* Sub = N->FLeft;
    TksExpressionNode* Up = N->FParent;
    if (Up) Up->DetachChild(N);
    else DetachTop(N);
    N->FLeft = nullptr;
    delete N;
    AttachTo(Up, Sub);
    FCurNode = Sub ? Sub : Up;
    return;
  }
  // The text-joining plus is the one of plus's entries whose text is longer than "+".
  auto Owned = std::make_unique<TksOperatorNode>(Info->Code, Info->Code == Op::opPlus && Info->Text[1] != 0);
  TksOperatorNode* N = Owned.get();
  N->FSourcePos = Pos;
  int P = Info->Priority;
  if (!FCurNode) {
    AttachTop(Owned.release());
    FCurNode = N;
    return;
  }
  TksExpressionNode* K = FCurNode;
  TksExpressionNode* A = FCurNode->FParent;
  if (PriorityOf(FCurNode) == 6) {
    A = FCurNode;
    K = nullptr;
  }
  while (A && PriorityOf(A) <= P) {
    K = A;
    A = A->FParent;
  }
  if (K && A) A->DetachChild(K);
  else if (K) DetachTop(K);
  AttachTo(A, Owned.release());
  if (K) N->AttachChild(K);
  FCurNode = N;
}

const TksTypeRec TksExpression::kUntyped{fvtVariant, {}};

const TksTypeRec& TksExpression::TypeOperator(TksOperatorNode* O, String& ErrPos) {
  const TksTypeRec& L = TypeNode(O->FLeft, ErrPos);
  const TksTypeRec& R = TypeNode(O->FRight, ErrPos);
  if (L.Typ == fvtBool && R.Typ == fvtBool) O->FOptimizeBool = true;
  Op C = O->FOp;
  bool Ok;
  if (C == Op::opIs) {
    Ok = L.Typ == fvtClass && R.Typ == fvtClass;
  } else {
    Ok = TypeRecsCompatible(L, R, FScript);
    if (Ok) switch (L.Typ) {
        case fvtBool:
          Ok = C == Op::opNonEq || C == Op::opEq || C == Op::opOr || C == Op::opXor ||
               C == Op::opAnd || C == Op::opNot || C == Op::opNone;
          break;
        case fvtChar:
        case fvtString: Ok = IsComparison(C) || C == Op::opPlus || C == Op::opIn || C == Op::opNone; break;
        case fvtClass:
        case fvtArray: Ok = C == Op::opNonEq || C == Op::opEq || C == Op::opNone; break;
        default: break;
      }
  }
  if (!Ok && ErrPos.empty()) ErrPos = O->FSourcePos;
  // The children's records are their own nodes', apart from O's: assigned in place.
  if (IsComparison(C) || C == Op::opIn || C == Op::opIs) {
    O->FType.Typ = fvtBool;
    O->FType.TypeName = {};
  } else if ((L.Typ == fvtInt && R.Typ == fvtFloat) || (L.Typ == fvtFloat && R.Typ == fvtInt) ||
             (L.Typ == fvtInt && R.Typ == fvtInt && C == Op::opDivFloat)) {
    O->FType.Typ = fvtFloat;
    O->FType.TypeName = {};
  } else {
    O->FType = L;
  }
  return O->FType;
}

String TksExpression::Finalize() {
  // An operand left in a row after the root (a loaded program tree) is dropped.
  delete FTopSecond;
  FTopSecond = nullptr;
  TksExpressionNode* Root = FNode;
  FFlatState = kFlatUnknown;
  FCurNode = Root;
  String ErrPos;
  const TksTypeRec& T = TypeNode(FNode, ErrPos);
  FTyp = T.Typ;
  FTypeName = T.TypeName;
  auto* D = ksDesignatorNode(FNode);
  FIsReadOnly = !(D && !D->IsReadOnly());
  return ErrPos;
}

String TksExpression::Optimize(TksDesignator* Designator) {
  auto* O = ksOperatorNode(FNode);
  if (!O || Designator->Kind() != dkVariable || O->FStrCat) return u" ";
  TksCustomVariable* Target = Designator->RefItem();
  String Result;
  switch (O->FOp) {
    case Op::opPlus: Result = u"+"; break;
    case Op::opMinus: Result = u"-"; break;
    case Op::opMul: Result = u"*"; break;
    case Op::opDivFloat: Result = u"/"; break;
    default: return u" ";
  }
  auto SameVar = [&](TksExpressionNode* N) {
    auto* D = ksDesignatorNode(N);
    return D && D->FVar == Target;
  };
  TksExpressionNode* Keep = nullptr;
  if (SameVar(O->FLeft)) {
    Keep = O->FRight;
    O->FRight = nullptr;
  } else if ((O->FOp == Op::opPlus || O->FOp == Op::opMul) && SameVar(O->FRight) &&
             Target->Typ() != fvtString && Target->Typ() != fvtVariant) {
    Keep = O->FLeft;
    O->FLeft = nullptr;
  } else {
    return u" ";
  }
  delete O;
  FNode = Keep;
  FFlatState = kFlatUnknown;
  if (Keep) Keep->FParent = nullptr;
  return Result;
}

void TksExpression::BuildFlat() {
  FFlatState = kFlatNo;
  FFlat.clear();
  FFlatCompare = Op::opNone;
  FRootStore = FNode ? FNode->Store(FRootVar) : nullptr;
  if (!FRootVar) FRootStore = nullptr;
  auto* Root = ksOperatorNode(FNode);
  if (!Root || !Root->Pure() || !ksFast(kfpNumberPrograms)) return;
  bool Ok;
  if (IsComparison(Root->FOp)) {
    FFlatCompare = Root->FOp;
    Ok = AddFlat(Root->FLeft, 0) && AddFlat(Root->FRight, 1);
  } else {
    Ok = AddFlat(Root, 0);
  }
  // One operator on two leaves is quicker through its node, which reads both leaves itself;
  // so is a comparison with one such operator on a side (i mod 2 = 0), whose integer path
  // reads that operator's leaves without a call.
  size_t Operators = 0;
  for (const TFlatStep& S : FFlat) Operators += S.Op != Op::opNone;
  FNumbers.Clear();
  if (!Ok || Operators < 2) {
    FFlat.clear();
    return;
  }
  FFlatState = kFlatYes;
  std::vector<TksNumberProgram::TSource> Source;
  for (const TFlatStep& S : FFlat) Source.push_back({S.Store, S.Var, S.Op});
  FNumbers.SetSource(std::move(Source), FFlatCompare == Op::opNone ? 1 : 2);
}

bool TksExpression::FlatBool(bool& Out) {
  if (!Flat() || FFlatCompare == Op::opNone) return FNode && FNode->TryBool(Out);
  TksNumber N[2];
  if (!FlatNumbers(N)) return false;
  return TksOperatorNode::CompareNumbers(FFlatCompare, N[0], N[1], Out);
}

bool TksExpression::FlatNumber(TksNumber& Out) {
  if (!Flat()) return RootNumber(Out);
  if (FFlatCompare == Op::opNone && FNumbers.Run(&Out)) return true;
  TksNumber N[2];
  if (FFlatCompare != Op::opNone || !FlatNumbers(N)) return false;
  Out = N[0];
  return true;
}

// Depth is the number of values held before Node's own. A comparison below the root never
// gives a number, so such a tree keeps the node-by-node path (which gives up as well).
bool TksExpression::AddFlat(TksExpressionNode* Node, int Depth) {
  if (Depth >= kFlatDepth) return false;
  const TksCustomVariable* Var;
  if (const Variant* Store = Node->Store(Var)) {
    FFlat.push_back({Store, Var, Op::opNone});
    return true;
  }
  auto* O = ksOperatorNode(Node);
  if (!O || IsComparison(O->FOp) || !O->FLeft || !O->FRight || !AddFlat(O->FLeft, Depth)) return false;
  // A leaf on the right is read by the operator's own step.
  if (const Variant* Store = O->FRight->Store(Var)) {
    FFlat.push_back({Store, Var, O->FOp});
    return true;
  }
  if (!AddFlat(O->FRight, Depth + 1)) return false;
  FFlat.push_back({nullptr, nullptr, O->FOp});
  return true;
}

namespace {
bool NodeReadsOnlyStores(TksExpressionNode* N, std::vector<const TksCustomVariable*>& Vars, int Depth) {
  const TksCustomVariable* Var;
  if (N->Store(Var)) {
    if (Var) Vars.push_back(Var);
    return true;
  }
  constexpr int kMaxDepth = 64;
  auto* O = ksOperatorNode(N);
  if (!O || Depth >= kMaxDepth || O->FOp == Op::opIn || O->FOp == Op::opIs || (!O->FLeft && !O->FRight)) return false;
  return (!O->FLeft || NodeReadsOnlyStores(O->FLeft, Vars, Depth + 1)) &&
         (!O->FRight || NodeReadsOnlyStores(O->FRight, Vars, Depth + 1));
}
}  // namespace

bool TksExpression::ReadsOnlyStores(std::vector<const TksCustomVariable*>& Vars) const {
  return FNode && NodeReadsOnlyStores(FNode, Vars, 0);
}

TksCustomVariable* TksExpression::SingleItem() const {
  if (auto* D = ksDesignatorNode(FNode)) return D->FVar;
  return nullptr;
}
