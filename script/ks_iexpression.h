// ks_iexpression.h - expression trees: operands and operators built from a flat sequence,
// typed once, evaluated by walking the tree.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/Variants.h"
#include "script/ks_ifastpaths.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_inumberprogram.h"

enum class TksOperatorType {
  opNone, opGreat, opLess, opLessEq, opGreatEq, opNonEq, opEq, opPlus, opMinus, opOr, opXor,
  opMul, opDivFloat, opDivInt, opMod, opAnd, opShl, opShr, opLeftBracket, opRightBracket, opNot,
  opUnMinus, opIn, opIs
};

// A number read on the fast path: a 32-bit integer or a double.
struct TksNumber {
  bool IsFloat;
  int Int;
  double Float;
  double AsDouble() const { return IsFloat ? Float : Int; }
};

class TksExpressionNode : public TksPooled {
public:
  // What the node is: building and typing a tree tell the kinds apart by this byte rather
  // than by a type test per node.
  enum TKind : unsigned char { nkOperand, nkDesignator, nkSet, nkOperator };
  virtual ~TksExpressionNode();
  TKind Kind() const { return FKind; }
  virtual Variant Eval() = 0;
  // A lower priority binds tighter; operands are 0.
  virtual int Priority() const = 0;
  // The integer fast path. A pure node reads nothing but constants and plain variables, so
  // it may be evaluated again by Eval when TryInt gives up. TryInt gives the node's value
  // when it is a 32-bit integer (and all that it reads are), false otherwise.
  virtual bool Pure() { return false; }
  virtual bool TryInt(long long&) { return false; }
  // The same for a condition: the truth of a pure comparison of integers (or of and/or of
  // such comparisons), false when the general path must decide.
  virtual bool TryBool(bool&) { return false; }
  // The same for arithmetic mixing integers and doubles: the node's value when it is an
  // Integer or a Double computed from such values alone.
  virtual bool TryNumber(TksNumber&) { return false; }
  // The node's text when it is a string read without running anything or making a Variant:
  // a constant's or plain variable's text, or one character of a stored text read by a
  // stored index (copied into Scratch). The view holds until anything else runs.
  virtual bool TryText(std::u16string_view&, char16_t& /*Scratch*/) { return false; }
  // The designator a designator node reads (what a var argument writes back to), else null.
  virtual TksDesignator* WritableDesignator() { return nullptr; }
  // For a pure leaf: where its value is stored (a constant's own, a plain variable's), and
  // the variable whose read hook, when set, bars reading the store directly (null for a
  // constant). Null for anything else.
  virtual const Variant* Store(const TksCustomVariable*& Var) {
    Var = nullptr;
    return nullptr;
  }
  // Left first, then right; a node holding both already is "Invalid file format" (a loaded
  // program tree), the caller still owning Node.
  void AttachChild(TksExpressionNode* Node);
  void DetachChild(TksExpressionNode* Node);

  TksExpressionNode* FLeft = nullptr;   // owned
  TksExpressionNode* FRight = nullptr;  // owned
  TksExpressionNode* FParent = nullptr;
  TksTypeRec FType;

protected:
  explicit TksExpressionNode(TKind AKind) : FKind(AKind) {}

private:
  const TKind FKind;
};

class TksOperandNode : public TksExpressionNode {
public:
  TksOperandNode() : TksExpressionNode(nkOperand) {}
  Variant Eval() override { return FValue; }
  int Priority() const override { return 0; }
  bool Pure() override { return true; }
  bool TryInt(long long& Out) override {
    if (FValue.VType() != varInteger) return false;
    Out = FValue.Data().Int;
    return true;
  }
  bool TryNumber(TksNumber& Out) override { return ReadNumber(FValue, Out); }
  bool TryText(std::u16string_view& Out, char16_t&) override {
    if (!FValue.IsString()) return false;
    Out = FValue.StringRef();
    return true;
  }
  const Variant* Store(const TksCustomVariable*& Var) override {
    Var = nullptr;
    return &FValue;
  }
  // An Integer or Double value as a number; false for any other kind.
  static bool ReadNumber(const Variant& V, TksNumber& Out) {
    if (V.VType() == varInteger) {
      Out.IsFloat = false;
      Out.Int = V.Data().Int;
      return true;
    }
    if (V.VType() != varDouble) return false;
    Out.IsFloat = true;
    Out.Float = V.Data().Double;
    return true;
  }
  Variant FValue;

protected:
  explicit TksOperandNode(TKind AKind) : TksExpressionNode(AKind) {}
};

class TksDesignatorNode : public TksOperandNode {
public:
  explicit TksDesignatorNode(TksDesignator* ADesignator);
  ~TksDesignatorNode() override;
  TksDesignator* WritableDesignator() override { return Designator(); }
  // The designator read; a variable read (TksVariableNode) makes its own at the first ask.
  TksDesignator* Designator() { return FDesignator ? FDesignator : MakeDesignator(); }
  // Whether the node reads a lone variable (no steps, arguments or call).
  bool ReadsVariable() const { return !FDesignator || FDesignator->Kind() == dkVariable; }
  bool IsReadOnly() const { return FDesignator ? FDesignator->IsReadOnly() : FVar->IsReadOnly(); }
  Variant Eval() override {
    if (TksProcVariable* Proc = FDesignator->FastRoutine()) return FDesignator->CallRoutine(Proc);
    return FVar->GetValue();
  }
  // An array element counts as pure: the fast paths read it only where it is stored, found
  // without running anything (TksDesignator::StoredValue), and give up otherwise.
  bool Pure() override { return FPlainVariable || FElement; }
  bool TryInt(long long& Out) override {
    const Variant* V = StoredRead();
    if (!V || V->VType() != varInteger) return false;
    Out = V->Data().Int;
    return true;
  }
  // A Boolean read where it is stored: a plain variable's, or an array element's.
  bool TryBool(bool& Out) override;
  bool TryNumber(TksNumber& Out) override {
    const Variant* V = StoredRead();
    return V && ReadNumber(*V, Out);
  }
  bool TryText(std::u16string_view& Out, char16_t& Scratch) override;
  const Variant* Store(const TksCustomVariable*& Var) override {
    Var = FVar;
    return FPlainVariable ? FVar->PValue() : nullptr;
  }
  // Where the value a read gives is held as it stands: a plain variable's store, or a
  // String variable's text; null otherwise. Var's read hook, when set, bars reading it.
  const Variant* HeldValue(const TksCustomVariable*& Var) {
    if (const Variant* V = Store(Var)) return V;
    return FStringVariable ? FStringVariable->PText() : nullptr;
  }
  TksCustomVariable* FVar;
  // The array element the node reads, when it reads one; null otherwise.
  TksArrayDesignator* Element() const { return FElement; }

protected:
  TksDesignatorNode(TksCustomVariable* AVar, TksScript* AProg);

private:
  TksDesignator* MakeDesignator();
  TksDesignator* FDesignator;  // owned; null for a variable read until it is asked for
  TksScript* FProg = nullptr;  // where a variable read's designator is made
  // Where the value read is stored: a plain variable's (no read hook) or an array element's
  // found without running anything; null when the general path must read it.
  const Variant* StoredRead() {
    if (FPlainVariable) return FVar->OnGetVarValue() ? nullptr : FVar->PValue();
    return FElement ? FElement->DirectElement(false) : nullptr;
  }
  bool FPlainVariable;  // FVar is a variable or parameter whose value is its stored value
  TksStringVariable* FStringVariable = nullptr;  // FVar when it is a String variable
  TksArrayDesignator* FElement = nullptr;  // FDesignator when it reads an array element
};

// A variable read by its name alone, the most common operand: it keeps the variable and
// makes a designator only when one is asked for (a var argument written back), which spares
// the compile a designator and its step per read.
class TksVariableNode final : public TksDesignatorNode {
public:
  TksVariableNode(TksCustomVariable* AVar, TksScript* AProg) : TksDesignatorNode(AVar, AProg) {}
  Variant Eval() override { return FVar->GetValue(); }
  // The variables such a node may read: those a lone name's designator reads as they are.
  static bool Reads(const TksCustomVariable* V);
};

class TksSetNode : public TksOperandNode {
public:
  explicit TksSetNode(TksSetExpression* ASet) : TksOperandNode(nkSet), FSetExpression(ASet) {}
  ~TksSetNode() override;
  Variant Eval() override;
  bool Pure() override { return false; }
  bool TryInt(long long&) override { return false; }
  bool TryNumber(TksNumber&) override { return false; }
  bool TryText(std::u16string_view&, char16_t&) override { return false; }
  const Variant* Store(const TksCustomVariable*& Var) override {
    Var = nullptr;
    return nullptr;
  }
  TksSetExpression* FSetExpression;
};

class TksOperatorNode : public TksExpressionNode {
public:
  TksOperatorNode(TksOperatorType Op, bool StrCat);
  Variant Eval() override;
  // The value of a binary operator (not and, or, in, is) on its operands' values, as Eval
  // computes it once both sides are read.
  Variant Combined(const Variant& L, const Variant& R) const;
  // The same through the Variant operations only (what the fast paths must give).
  Variant CombinedGeneral(const Variant& L, const Variant& R) const;
  int Priority() const override { return FPriority; }
  bool Pure() override {
    if (FPure < 0) FindPure();
    return FPure;
  }
  // Through the function picked for the node's operator and shape (FIntFn), so that no pass
  // dispatches on them.
  bool TryInt(long long& Out) override { return FIntFn(*this, Out); }
  // The function TryInt calls, for a caller that keeps it (fixed once FPure is found).
  using TIntFn = bool (*)(TksOperatorNode&, long long&);
  TIntFn IntPath() {
    Pure();
    return FIntFn;
  }
  bool TryBool(bool& Out) override;
  bool TryNumber(TksNumber& Out) override;
  // The arithmetic operators on two numbers of which one is a double (or two integers for
  // the float division); false for a zero divisor and for the operators that need the
  // general path. Inline, as the fast paths below: they run once per operator and value.
  // A result that is not finite is left to the general path too: there finite operands
  // overflowing raise EOverflow, and infinities or NaN in give what they give.
  static bool CombineFloat(TksOperatorType Op, double A, double B, double& Out) {
    switch (Op) {
      case TksOperatorType::opPlus: Out = A + B; break;
      case TksOperatorType::opMinus: Out = A - B; break;
      case TksOperatorType::opMul: Out = A * B; break;
      case TksOperatorType::opDivFloat:
        if (B == 0) return false;
        Out = A / B;
        break;
      default: return false;
    }
    return std::isfinite(Out);
  }
  // The arithmetic operators (div and mod included) on two integers; false when the result leaves 32 bits (or for
  // a zero divisor), which the general path then handles.
  static bool Combine(TksOperatorType Op, long long A, long long B, long long& Out) {
    long long V;
    switch (Op) {
      case TksOperatorType::opPlus: V = A + B; break;
      case TksOperatorType::opMinus: V = A - B; break;
      case TksOperatorType::opMul: V = A * B; break;
      case TksOperatorType::opMod:
        if (B == 0) return false;
        V = A % B;
        break;
      default:
        // div, truncated as the general one; outside the switch's cases, which then stay few
        // enough to be compared in turn rather than jumped to through a table.
        if (Op != TksOperatorType::opDivInt || B == 0) return false;
        V = A / B;
        break;
    }
    if (V < INT32_MIN || V > INT32_MAX) return false;
    Out = V;
    return true;
  }
  // The same on two numbers, the way TryNumber combines its operands' values: into A.
  static bool CombineNumbers(TksOperatorType Op, TksNumber& A, const TksNumber& B) {
    if (!A.IsFloat && !B.IsFloat && Op != TksOperatorType::opDivFloat) {
      long long V;
      if (!Combine(Op, A.Int, B.Int, V)) return false;
      A.Int = static_cast<int>(V);
      return true;
    }
    double V;
    if (!CombineFloat(Op, A.AsDouble(), B.AsDouble(), V)) return false;
    A.IsFloat = true;
    A.Float = V;
    return true;
  }
  // A comparison operator on two integers, on two doubles, and on two numbers.
  template <typename T>
  static bool Compare(TksOperatorType Op, T A, T B) {
    switch (Op) {
      case TksOperatorType::opGreat: return A > B;
      case TksOperatorType::opLess: return A < B;
      case TksOperatorType::opLessEq: return A <= B;
      case TksOperatorType::opGreatEq: return A >= B;
      case TksOperatorType::opNonEq: return A != B;
      default: return A == B;
    }
  }
  // Two texts compared as the Variant operators compare them: = and <> by identity (texts
  // collate equal only when they are the same), the order by the collation (VarCompareTexts).
  static bool CompareTexts(TksOperatorType Op, const String& A, const String& B) {
    if (Op == TksOperatorType::opEq) return A == B;
    if (Op == TksOperatorType::opNonEq) return A != B;
    return Compare<long long>(Op, VarCompareTexts(A, B), 0);
  }
  // Two numbers compared into Out; false for a NaN, which the Variant comparison orders
  // (equal to itself, below every number) where the processor's does not.
  static bool CompareNumbers(TksOperatorType Op, const TksNumber& A, const TksNumber& B, bool& Out) {
    if (!A.IsFloat && !B.IsFloat) {
      Out = Compare<long long>(Op, A.Int, B.Int);
      return true;
    }
    const double X = A.AsDouble(), Y = B.AsDouble();
    if (std::isnan(X) || std::isnan(Y)) return false;
    Out = Compare<double>(Op, X, Y);
    return true;
  }
  TksOperatorType FOp;
  bool FStrCat;  // the text-joining form of plus
  bool FOptimizeBool = false;
  String FSourcePos;  // what the operator's type error reports (operands keep no position)

private:
  // Combined with two integers or numbers computed in place first.
  Variant CombinedFast(const Variant& L, const Variant& R) const;
  // An operand of the integer fast path: a leaf's store, read without a call, or null to
  // ask the child node.
  struct TIntOperand {
    const Variant* Store = nullptr;
    const TksCustomVariable* Var = nullptr;
  };
  void FindPure();
  // Where a side's value is held when reading it runs nothing (an element at an index found
  // without running anything, or a hook-free store); null otherwise. A side that is neither
  // (a call, another operator) is told without a call.
  static const Variant* HeldSide(TksArrayDesignator* Element, const TIntOperand& O) {
    if (Element) return HeldElement(Element);
    return O.Store && !(O.Var && O.Var->OnGetVarValue()) ? O.Store : nullptr;
  }
  static const Variant* HeldElement(TksArrayDesignator* Element);
  // Combined, noting FOtherKindsSeen: two doubles inline (the sum of two calls' results),
  // anything else out of line, so that Eval's frame stays small.
  inline Variant CombinedNoted(const Variant& L, const Variant& R);
  [[gnu::noinline]] Variant CombinedNotedOther(const Variant& L, const Variant& R);
  static bool ReadInt(const TIntOperand& O, TksExpressionNode* Node, long long& Out) {
    if (!O.Store) return Node->TryInt(Out);
    if ((O.Var && O.Var->OnGetVarValue()) || O.Store->VType() != varInteger) return false;
    Out = O.Store->Data().Int;
    return true;
  }
  // A leaf's integer, read from its store (the node has two leaves: FLeaves).
  static bool LeafInt(const TIntOperand& O, long long& Out) {
    if ((O.Var && O.Var->OnGetVarValue()) || O.Store->VType() != varInteger) return false;
    Out = O.Store->Data().Int;
    return true;
  }
  bool TryOperands(long long& A, long long& B) {
    return Pure() && ReadInt(FLeftInt, FLeft, A) && ReadInt(FRightInt, FRight, B);
  }
  // An array element side is read where it is stored, as its node's TryNumber reads it, but
  // without the virtual call.
  static bool ReadNumber(const TIntOperand& O, TksArrayDesignator* Element, TksExpressionNode* Node, TksNumber& Out) {
    if (O.Store) return !(O.Var && O.Var->OnGetVarValue()) && TksOperandNode::ReadNumber(*O.Store, Out);
    if (!Element) return Node->TryNumber(Out);
    const Variant* E = Element->DirectElement(false);
    return E && TksOperandNode::ReadNumber(*E, Out);
  }
  bool NumberOperands(TksNumber& A, TksNumber& B) {
    return Pure() && ReadNumber(FLeftInt, FLeftElement, FLeft, A) && ReadNumber(FRightInt, FRightElement, FRight, B);
  }
  // Two numbers of which one is a float (or two integers for the float division), as doubles.
  bool FloatOperands(const Variant& L, const Variant& R, double& A, double& B) const;
  signed char FPriority;   // of FOp, looked up once
  signed char FPure = -1;  // found at the first use
  // Found with FPure: both operands are leaves read from their stores, under an arithmetic
  // operator or a comparison; the fast paths then read them without asking the nodes. Or,
  // under an arithmetic operator, one side is such a leaf and the other an arithmetic
  // operator on two leaves ((i + 1) mod n, s + i mod n), whose leaves the integer path
  // reads without calling that node.
  // Or, under an arithmetic operator, the left side is an array element and the right side
  // a leaf (a[k] + 1): the element is read where it is stored, without asking its node.
  enum : signed char { lvNo, lvArithmetic, lvCompare, lvLeftNested, lvRightNested, lvElementLeft } FLeaves = lvNo;
  void FindLeaves();
  // TryInt for each shape, with the operator fixed at compile time where it is one that the
  // integer path computes; FIntFn is the one for this node, picked with FPure.
  static bool FirstInt(TksOperatorNode& N, long long& Out) {
    N.Pure();
    return N.FIntFn(N, Out);
  }
  static bool GeneralInt(TksOperatorNode& N, long long& Out) {
    long long A, B;
    return N.TryOperands(A, B) && Combine(N.FOp, A, B, Out);
  }
  template <TksOperatorType Op>
  static bool LeavesInt(TksOperatorNode& N, long long& Out) {
    long long A, B;
    return LeafInt(N.FLeftInt, A) && LeafInt(N.FRightInt, B) && Combine(Op, A, B, Out);
  }
  template <TksOperatorType Op>
  static bool LeftNestedInt(TksOperatorNode& N, long long& Out) {
    long long A, B;
    return NestedInt(N.FLeft, A) && LeafInt(N.FRightInt, B) && Combine(Op, A, B, Out);
  }
  template <TksOperatorType Op>
  static bool RightNestedInt(TksOperatorNode& N, long long& Out) {
    long long A, B;
    return LeafInt(N.FLeftInt, A) && NestedInt(N.FRight, B) && Combine(Op, A, B, Out);
  }
  template <TksOperatorType Op>
  static bool ElementLeftInt(TksOperatorNode& N, long long& Out) {
    const Variant* E = N.FLeftElement->DirectElement(false);
    long long B;
    if (!E || E->VType() != varInteger || !LeafInt(N.FRightInt, B)) return false;
    return Combine(Op, E->Data().Int, B, Out);
  }
  template <TksOperatorType Op>
  TIntFn IntFnFor() const;
  TIntFn IntFn() const;
  TIntFn FIntFn = &FirstInt;
  // The value of the inner operator of lvLeftNested/lvRightNested, from its leaves.
  static bool NestedInt(const TksExpressionNode* Node, long long& Out) {
    auto* N = static_cast<const TksOperatorNode*>(Node);
    long long A, B;
    return LeafInt(N->FLeftInt, A) && LeafInt(N->FRightInt, B) && Combine(N->FOp, A, B, Out);
  }
  TIntOperand FLeftInt, FRightInt;  // found with FPure
  // Found with FPure, whether the node is pure or not: where a leaf operand's value is held
  // (a constant, a plain variable, a String variable's text; TksDesignatorNode::HeldValue),
  // so that the general path reads it without a copy.
  TIntOperand FLeftStore, FRightStore;
  // Found with FPure: the left operand reads an array element (its designator), else null.
  TksArrayDesignator* FLeftElement = nullptr;
  TksArrayDesignator* FRightElement = nullptr;  // FRight when it reads an array element
  // The operands last combined on the general path were not two numbers (texts, as a
  // comparison of texts has every time): TryBool and TryNumber pass over their number
  // attempts, which would read both sides to give up, until numbers come back.
  bool FOtherKindsSeen = false;
};

// The node as an operator, a designator or a set node; null for any other node (or null).
inline TksOperatorNode* ksOperatorNode(TksExpressionNode* N) {
  return N && N->Kind() == TksExpressionNode::nkOperator ? static_cast<TksOperatorNode*>(N) : nullptr;
}
inline TksDesignatorNode* ksDesignatorNode(TksExpressionNode* N) {
  return N && N->Kind() == TksExpressionNode::nkDesignator ? static_cast<TksDesignatorNode*>(N) : nullptr;
}
// The array element node N reads, or null.
inline TksArrayDesignator* ksElementOf(TksExpressionNode* N) {
  TksDesignatorNode* D = ksDesignatorNode(N);
  return D ? D->Element() : nullptr;
}
inline TksSetNode* ksSetNode(TksExpressionNode* N) {
  return N && N->Kind() == TksExpressionNode::nkSet ? static_cast<TksSetNode*>(N) : nullptr;
}

class TksExpression : public TksCustomExpression {
public:
  explicit TksExpression(TksScript* Script);
  ~TksExpression() override;
  Variant GetValue() override;
  void SetValue(const Variant& Value) override;

  void AddConst(Variant AValue);
  void AddDesignator(TksDesignator* ADesignator);
  // A read of the variable by its name alone (TksVariableNode::Reads), compiled in Prog.
  void AddVariable(TksCustomVariable* AVar, TksScript* Prog);
  void AddSet(TksSetExpression* ASet);
  // Adds the operator of text Op (compared in upper case) with the position its type error
  // reports; unknown texts add nothing.
  void AddOperator(const String& Op, const String& Pos);
  // Types the tree; the position of the first ill-typed operator, or empty.
  String Finalize();
  // Rewrites x := x op e; returns "+", "-", "*", "/" or " ".
  String Optimize(TksDesignator* Designator);
  TksCustomVariable* SingleItem() const;
  TksExpressionNode* Root() const { return FNode; }
  // Whether the tree is made of nothing but operators on constants and plain variables (no
  // routine, element, property or set), adding the variables to Vars: evaluating it then
  // runs no script or host code unless one of them has a read hook.
  bool ReadsOnlyStores(std::vector<const TksCustomVariable*>& Vars) const;
  // The value when it is a 32-bit integer computed on the integer fast path (see
  // TksExpressionNode::TryInt); false means nothing was evaluated that matters.
  bool TryInt(long long& Out) override { return FNode && FNode->TryInt(Out); }
  // The tree reads nothing but constants and plain variables (fixed once built), so TryInt
  // may succeed; when false it never does.
  bool Pure() { return FNode && FNode->Pure(); }
  bool TryBool(bool& Out) override {
    if (FFlatState == kFlatNo) return FNode && FNode->TryBool(Out);
    return FlatBool(Out);
  }
  bool TryNumber(TksNumber& Out) {
    // A built number program, the common case, runs without the calls between.
    if (FFlatState == kFlatYes && FFlatCompare == TksOperatorType::opNone && FNumbers.Run(&Out)) return true;
    if (FFlatState == kFlatNo) return FNode && FNode->TryNumber(Out);
    return FlatNumber(Out);
  }
  // TryNumber's value stored into Slot, a plain variable's: a Double when the value is one
  // or FloatSlot is set, else an Integer; IsFloat tells which the value was. A built number
  // program stores it itself. False, with Slot untouched, when TryNumber would be false.
  bool AssignNumber(Variant& Slot, bool FloatSlot, bool& IsFloat) {
    if (FFlatState == kFlatYes && FFlatCompare == TksOperatorType::opNone && FNumbers.RunInto(Slot, FloatSlot, IsFloat))
      return true;
    TksNumber N;
    if (FFlatState == kFlatNo ? !RootNumber(N) : !FlatNumber(N)) return false;
    IsFloat = N.IsFloat;
    if (FloatSlot || N.IsFloat) Slot.SetDouble(N.AsDouble());
    else Slot.SetInteger(N.Int);
    return true;
  }
  // The built number program AssignNumber runs first, for a loop that runs it pass after
  // pass itself (TksNumberProgram::RunLoop); null when the tree has none.
  TksNumberProgram* AssignProgram() {
    return FFlatState == kFlatYes && FFlatCompare == TksOperatorType::opNone ? &FNumbers : nullptr;
  }
  // The expression's text as written. It views the compiled source, which the expression
  // keeps alive through Owner, and is made only when asked (few expressions ever are).
  String Source() const { return String(FSourceText); }
  void SetSource(std::shared_ptr<const void> Owner, std::u16string_view Text) {
    FSourceOwner = std::move(Owner);
    FSourceText = Text;
  }

private:
  // A pure tree with an operator at its root, kept as a postfix list of leaf reads and
  // operators, so the fast paths run one loop instead of a virtual call per node. A
  // comparison at the root is kept aside: the list then leaves its two operands.
  struct TFlatStep {
    const Variant* Store;          // a leaf's stored value; null for an operator on two values
    const TksCustomVariable* Var;  // the leaf's variable, whose read hook bars reading Store
    TksOperatorType Op;            // opNone: push the leaf; else the leaf is Op's right side
  };
  static constexpr int kFlatDepth = 16;  // values the list may hold at once
  enum : signed char { kFlatUnknown = -1, kFlatNo = 0, kFlatYes = 1 };
  // Whether the tree has a list: built at the first use, and again after the tree changed.
  bool Flat() {
    if (FFlatState == kFlatUnknown) BuildFlat();
    return FFlatState == kFlatYes;
  }
  void BuildFlat();
  bool AddFlat(TksExpressionNode* Node, int Depth);
  // TryNumber of a tree without a list; a lone plain variable (Result := x) is read from its
  // store, as its node would read it, without a virtual call.
  bool RootNumber(TksNumber& Out) {
    if (FRootStore) return !FRootVar->OnGetVarValue() && TksOperandNode::ReadNumber(*FRootStore, Out);
    return FNode && FNode->TryNumber(Out);
  }
  // Runs the list into Out (one value, or a comparison's two operands) the way TryNumber
  // would; false when the general path must decide.
  [[gnu::always_inline]] inline bool FlatNumbers(TksNumber* Out) const;
  // TryBool and TryNumber through the list, or through the nodes without one. (Integers
  // alone are quicker through the nodes, which read them without a conversion.)
  // Kept out of line, so that the wrappers above stay a test and a jump.
  [[gnu::noinline]] bool FlatBool(bool& Out);
  [[gnu::noinline]] bool FlatNumber(TksNumber& Out);
  void AttachOperand(TksExpressionNode* Node);
  // While the tree is built, a null parent (or current node) is its top, which holds the
  // root without a node of its own.
  void AttachTop(TksExpressionNode* Node);
  void DetachTop(TksExpressionNode* Node);
  void AttachTo(TksExpressionNode* Parent, TksExpressionNode* Node) {
    if (Parent) Parent->AttachChild(Node);
    else AttachTop(Node);
  }
  // Types Node's tree; the node's own type record (a shared Variant record for no node).
  // A leaf's record is its own already: only operators are worked out, in TypeOperator.
  const TksTypeRec& TypeNode(TksExpressionNode* Node, String& ErrPos) {
    if (!Node) return kUntyped;
    if (TksOperatorNode* O = ksOperatorNode(Node)) return TypeOperator(O, ErrPos);
    return Node->FType;
  }
  const TksTypeRec& TypeOperator(TksOperatorNode* O, String& ErrPos);
  static const TksTypeRec kUntyped;

  std::vector<TFlatStep> FFlat;
  // The list typed for the kinds its leaves hold, tried first by FlatNumbers.
  mutable TksNumberProgram FNumbers;
  signed char FFlatState = kFlatUnknown;
  TksOperatorType FFlatCompare = TksOperatorType::opNone;
  const Variant* FRootStore = nullptr;  // FNode's Store(FRootVar), found with the list
  const TksCustomVariable* FRootVar = nullptr;

  TksExpressionNode* FCurNode;
  TksExpressionNode* FNode;  // owned root
  TksExpressionNode* FTopSecond = nullptr;  // owned; see AttachTop
  TksScript* FScript;
  std::shared_ptr<const void> FSourceOwner;
  std::u16string_view FSourceText;
};

inline Variant* TksArrayDesignator::DirectElement(bool ForWrite) {
  long long I;
  if (FIndexWay == kIndexStored && !(FIndexVar && FIndexVar->OnGetVarValue())) {
    if (FIndexStore->VType() != varInteger) return nullptr;
    I = FIndexStore->Data().Int;
  } else if (FIndexWay == kIndexOperator ? !FIndexIntFn(*FIndexOperator, I) : !OtherIndex(I)) {
    return nullptr;
  }
  Variant& Arr = *FRefItem->PValue();
  if (!Arr.IsArray()) return nullptr;
  const int Index = static_cast<int>(I);
  return ForWrite ? &Arr[Index] : const_cast<Variant*>(&std::as_const(Arr)[Index]);
}
