// TreeKeyMapZk.h - the record tree's nodes filed under a key value (their key, or their parent
// key). The nodes sharing a value form a chain through links the nodes carry, so filing or
// unfiling a node costs one hash lookup however many nodes share its value: removing every
// child of a parent one by one stays linear.
#pragma once

#include <cstddef>
#include <unordered_map>

#include "platform/rtl/Variants.h"

class TMemRecViewZk;

// Key values that compare equal (VariantsEqual) hash alike.
struct TVariantKeyHashZk {
  std::size_t operator()(const Variant& V) const;
};
struct TVariantKeyEqualZk {
  bool operator()(const Variant& A, const Variant& B) const;
};

class TTreeKeyMapZk {
public:
  // What a node keeps for one map it can be filed in.
  struct TLink {
    TMemRecViewZk* Prev = nullptr;
    TMemRecViewZk* Next = nullptr;
  };
  using TLinkSlot = TLink TMemRecViewZk::*;

  explicit TTreeKeyMapZk(TLinkSlot Slot) : FSlot(Slot) {}
  TTreeKeyMapZk(const TTreeKeyMapZk&) = delete;
  TTreeKeyMapZk& operator=(const TTreeKeyMapZk&) = delete;

  // A Null value files nothing. Node must not be filed in this map already.
  void Add(const Variant& Value, TMemRecViewZk* Node);
  // Value is the one Node was filed under.
  void Remove(const Variant& Value, TMemRecViewZk* Node);
  // The nodes filed under Value: the first, then each one's next (nullptr at the end).
  TMemRecViewZk* First(const Variant& Value) const;
  TMemRecViewZk* Next(const TMemRecViewZk* Node) const;
  // Forgets every value; the nodes' links are left as they are.
  void Clear() { FFirst.clear(); }

private:
  TLinkSlot FSlot;
  std::unordered_map<Variant, TMemRecViewZk*, TVariantKeyHashZk, TVariantKeyEqualZk> FFirst;
};
