// ks_iinlinelistTest.cpp - the in-place list of designator steps against a vector doing the
// same: values kept in place, moved to the heap past the in-place count, erased, moved and
// swapped in either state.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "script/ks_iinlinelist.h"

namespace {

using TList = TksInlineList<int, 3>;

std::vector<int> Values(const TList& L) { return {L.begin(), L.end()}; }

// A list holding 0, 1, ..., Count - 1.
TList Filled(int Count) {
  TList L;
  for (int i = 0; i < Count; ++i) L.push_back(i);
  return L;
}

TEST(ksInlineList, KeepsWhatAVectorKeepsAcrossTheInPlaceCount) {
  // Pushes to Count values, then erases at each position given (taken modulo the size).
  struct TCase {
    int Count;
    std::vector<int> EraseAt;
  };
  const TCase Cases[] = {
      {0, {}}, {1, {0}}, {3, {}}, {3, {1, 1, 0}}, {4, {}}, {4, {3, 0}}, {7, {0, 2, 4}}, {13, {12, 5, 0, 9}},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Count);
    TList L;
    std::vector<int> V;
    for (int i = 0; i < C.Count; ++i) {
      L.push_back(i * 10);
      V.push_back(i * 10);
      ASSERT_EQ(Values(L), V);
      EXPECT_EQ(L.back(), V.back());
    }
    for (int At : C.EraseAt) {
      const size_t k = At % V.size();
      EXPECT_EQ(L.erase(L.begin() + k), L.begin() + k);
      V.erase(V.begin() + k);
      ASSERT_EQ(Values(L), V);
    }
    EXPECT_EQ(L.size(), V.size());
    EXPECT_EQ(L.empty(), V.empty());
    // Refilled after the erasures, past the in-place count again.
    for (int i = 0; i < 5; ++i) {
      L.push_back(-i);
      V.push_back(-i);
    }
    EXPECT_EQ(Values(L), V);
    for (size_t i = 0; i < V.size(); ++i) EXPECT_EQ(L[i], V[i]);
  }
}

TEST(ksInlineList, MovesAndSwapsInEitherState) {
  for (int A : {0, 2, 3, 4, 9})
    for (int B : {0, 1, 3, 5}) {
      SCOPED_TRACE(testing::Message() << A << " " << B);
      TList X = Filled(A), Y = Filled(B);
      for (int& v : Y) v += 100;
      const std::vector<int> VX = Values(X), VY = Values(Y);
      std::swap(X, Y);
      EXPECT_EQ(Values(X), VY);
      EXPECT_EQ(Values(Y), VX);
      // The moved-from list is empty and usable.
      TList Z(std::move(X));
      EXPECT_EQ(Values(Z), VY);
      EXPECT_TRUE(X.empty());
      X.push_back(7);
      EXPECT_EQ(Values(X), std::vector<int>{7});
      Z = std::move(Y);
      EXPECT_EQ(Values(Z), VX);
      EXPECT_TRUE(Y.empty());
      for (int i = 0; i < 5; ++i) Z.push_back(i);
      EXPECT_EQ(Z.size(), VX.size() + 5);
    }
}

}  // namespace
