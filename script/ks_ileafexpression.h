// ks_ileafexpression.h - conditions and operands read straight from their stores
// (TksLeafExpression's readers), shared by the statements and the loops that test them.
#pragma once

#include <typeinfo>

#include "platform/rtl/Variants.h"
#include "script/ks_iexpression.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_iinterpreter_stmts.h"

// The expression as a tree, or null. TksExpression has no subclasses, so comparing the exact
// type is enough and much cheaper than a cast through the hierarchy.
inline TksExpression* ksExpressionTree(TksCustomExpression* E) {
  return E && typeid(*E) == typeid(TksExpression) ? static_cast<TksExpression*>(E) : nullptr;
}

// A condition's truth the general way (after the fast reading, when on): out of line, as the
// statements' inline fast paths call it only when they give up.
bool ksConditionTruth(TksCustomExpression* C);

constexpr unsigned char OpCode(TksOperatorType Op) { return static_cast<unsigned char>(Op); }

// A stored operand as an integer, unless it is none or a read hook must be asked.
inline bool StoredInt(const Variant* Store, const TksCustomVariable* Var, long long& Out) {
  if (Store->VType() != varInteger || (Var && Var->OnGetVarValue())) return false;
  Out = Store->Data().Int;
  return true;
}

// An element at its stored index as an integer (TksArrayDesignator::StoredIndexRead), unless
// the index or the element cannot be read so.
inline bool ElementInt(const TksArrayDesignator* Element, long long& Out) {
  const Variant* V;
  if (!Element->StoredIndexRead(V) || V->VType() != varInteger) return false;
  Out = V->Data().Int;
  return true;
}

inline bool TksLeafExpression::ElementSides(long long& A, long long& B) const {
  return (FLeftElement ? ElementInt(FLeftElement, A) : StoredInt(FLeft, FLeftVar, A)) &&
         (FRightElement ? ElementInt(FRightElement, B) : StoredInt(FRight, FRightVar, B));
}

// A side of a comparison where it stands: an element at its index, or a store whose read
// hook (when set) is not to be asked; null otherwise.
inline const Variant* HeldValue(TksArrayDesignator* Element, const Variant* Store, const TksCustomVariable* Var) {
  if (Element) return Element->DirectElement(false);
  return Store && !(Var && Var->OnGetVarValue()) ? Store : nullptr;
}

inline bool TksLeafExpression::HeldTexts(bool& Out) const {
  const Variant* L = HeldValue(FLeftElement, FLeft, FLeftVar);
  if (!L || !L->IsString()) return false;
  const Variant* R = HeldValue(FRightElement, FRight, FRightVar);
  if (!R || !R->IsString()) return false;
  const auto Op = static_cast<TksOperatorType>(FOp);
  // Texts collate equal only when they are the same: = and <> need no collation.
  if (Op == TksOperatorType::opEq || Op == TksOperatorType::opNonEq)
    Out = (L->StringRef() == R->StringRef()) == (Op == TksOperatorType::opEq);
  else
    Out = TksOperatorNode::Compare<long long>(Op, VarCompareTexts(L->StringRef(), R->StringRef()), 0);
  return true;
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
  bool Out;
  // A store against one operator on two (j <= n - i), as StoredTruth reads it.
  if (FKind == kCompareNested && StoredTruth(Out)) return Out;
  // Two texts (s < t, a[j] > a[j + 1]): compared where they stand, no Variant made.
  if ((FKind == kCompare || FKind == kCompareElements) && HeldTexts(Out)) return Out;
  return ksConditionTruth(Condition);
}

inline bool TksLeafExpression::IsComparison(TksCustomExpression* Condition, unsigned char& Op) {
  if (FKind == kUnknown) Find(Condition);
  Op = FOp;
  return FKind == kCompare;
}

inline bool TksLeafExpression::ComparedInts(long long& A, long long& B) const {
  // Both kinds first: the read hooks are asked once while no variable has one.
  if (FLeft->VType() != varInteger || FRight->VType() != varInteger ||
      (ksAnyReadHook() && ((FLeftVar && FLeftVar->OnGetVarValue()) || (FRightVar && FRightVar->OnGetVarValue()))))
    return false;
  A = FLeft->Data().Int;
  B = FRight->Data().Int;
  return true;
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
  if (FKind == kLeaf || FKind == kArithmetic) return StoredIntValue(Out);
  return Tree->TryInt(Out);
}
