// UnsequencedDataSet.h - what the lookup controls' tests share: an array dataset that answers
// it has no record numbers (a lookup list read by bookmarks alone), and a key read as a number.
#pragma once

#include "platform/db/ArrayDataSet.h"
#include "platform/rtl/Variants.h"

class TUnsequencedDataSet : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;
  bool IsSequenced() const override { return false; }
};

// A key value as a number, Null as 0.
inline int KeyInt(const Variant& V) { return VarIsNull(V) ? 0 : V.AsInteger(); }
