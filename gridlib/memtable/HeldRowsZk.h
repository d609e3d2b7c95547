// HeldRowsZk.h - the rows a data driver's consumer holds, counted by their key values: a reading
// started again from the top of a reopened provider passes over them.
#pragma once

#include <algorithm>
#include <map>
#include <vector>

#include "platform/rtl/Variant.h"

class THeldRowsZk {
public:
  using TKey = std::vector<Variant>;

  void Add(TKey Key) { ++FCounts[std::move(Key)]; }
  // Takes one of the rows held with Key; false when none is.
  bool Take(const TKey& Key) {
    const auto It = FCounts.find(Key);
    if (It == FCounts.end()) return false;
    if (--It->second == 0) FCounts.erase(It);
    return true;
  }
  bool Empty() const { return FCounts.empty(); }
  // Equal in the order the rows are counted by.
  static bool Same(const TKey& A, const TKey& B) {
    const TKeyLess Less;
    return A.size() == B.size() && !Less(A, B) && !Less(B, A);
  }

private:
  // Values of one kind by their order, Null and Empty before numbers before strings; values
  // of other kinds (arrays, handles) are not told apart. Never raises, whatever the values.
  struct TKeyLess {
    static int Kind(const Variant& V) {
      if (V.IsNull() || V.IsEmpty()) return 0;
      if (V.IsString()) return 2;
      return V.IsArray() || V.IsHandle() ? 3 : 1;
    }
    static bool ValueLess(const Variant& A, const Variant& B) {
      const int KA = Kind(A), KB = Kind(B);
      if (KA != KB) return KA < KB;
      if (KA == 2) return A.StringRef() < B.StringRef();
      return KA == 1 && VarLess(A, B);
    }
    bool operator()(const TKey& A, const TKey& B) const {
      return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), ValueLess);
    }
  };
  std::map<TKey, int, TKeyLess> FCounts;
};
