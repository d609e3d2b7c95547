// ks_ileafexpression.cpp - TksLeafExpression: finding the shape of a condition or operand
// that can be read from its stores, and a condition's general truth.
#include "script/ks_ileafexpression.h"

#include "script/ks_ifastpaths.h"

// Asks the expression for a Boolean directly when the conditions fast path is on, and otherwise,
// or when TryBool declines, evaluates the full value and converts it.
[[gnu::noinline]] bool ksConditionTruth(TksCustomExpression* C) {
  bool B;
  if (ksFast(kfpConditions) && C->TryBool(B)) return B;
  return C->GetValue().AsBoolean();
}

// Classifies the condition's root as a single store, an element, or two stores under a comparison
// or integer operator, or a comparison with one nested arithmetic side or element sides. Anything
// else stays kOther, and the readers then take the general path.
void TksLeafExpression::Find(TksCustomExpression* Expression) {
  FKind = kOther;
  if (!ksFast(kfpConditions)) return;
  TksExpression* Tree = ksExpressionTree(Expression);
  TksExpressionNode* Root = Tree ? Tree->Root() : nullptr;
  if (!Root) return;
  // Store also fills FLeftVar, which the readers check for a read hook before trusting the stored
  // value.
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
  // One side is not a plain store, so the nested form (j <= n - i) is tried before element sides
  // (a[j] > a[j + 1]).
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
      // A + marked as string concatenation is not integer arithmetic, so it is left as kOther.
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
  // The side without a store must hold the inner operation: with L set, it is the right operand.
  TksOperatorNode* Inner = ksOperatorNode(L ? Op.FRight : Op.FLeft);
  if (!Inner || !IsIntegerArithmetic(Inner->FOp) || Inner->FStrCat || !Inner->FLeft || !Inner->FRight) return false;
  FInnerLeft = Inner->FLeft->Store(FInnerLeftVar);
  FInnerRight = Inner->FRight->Store(FInnerRightVar);
  if (!FInnerLeft || !FInnerRight) return false;
  // StoredTruth reads FNestedLeft to decide which side to compute with NestedInt.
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
  // Each side needs a store or an element, or the match fails.
  if (!(L || LE) || !(R || RE)) return false;
  FLeftElement = LE;
  FRightElement = RE;
  FOp = static_cast<unsigned char>(Op.FOp);
  FLeft = L;
  FRight = R;
  return true;
}
