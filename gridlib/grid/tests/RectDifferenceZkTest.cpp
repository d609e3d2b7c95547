// RectDifferenceZkTest.cpp - the strips a changed rectangle selection repaints: exactly the
// cells that changed, none of the unchanged ones.
#include <gtest/gtest.h>

#include "gridlib/grid/RectDifferenceZk.h"

namespace {

// Every pixel in the symmetric difference of A and B is covered, and none of A ∩ B.
void ExpectCoversTheDifferenceOnly(const TRect& A, const TRect& B) {
  const auto Strips = RectDifferenceStrips(A, B);
  for (int Y = -2; Y < 40; ++Y)
    for (int X = -2; X < 40; ++X) {
      const TPoint P{X, Y};
      const bool InA = A.Contains(P), InB = B.Contains(P);
      int Covered = 0;
      for (const TRect& S : Strips) Covered += S.Contains(P);
      if (InA != InB) {
        EXPECT_GE(Covered, 1) << X << "," << Y;
      } else if (InA) {
        EXPECT_EQ(Covered, 0) << X << "," << Y;
      }
    }
}

TEST(RectDifferenceZk, StripsCoverWhatChangedAndSpareTheRest) {
  const struct {
    const char* Name;
    TRect A, B;
    std::size_t Strips;
  } Cases[] = {
      {"grown by a row at the bottom", {0, 0, 20, 10}, {0, 0, 20, 15}, 1},
      {"grown right and down", {0, 0, 10, 10}, {0, 0, 20, 20}, 2},
      {"shrunk from the left", {0, 0, 20, 10}, {5, 0, 20, 10}, 1},
      {"same", {3, 3, 9, 9}, {3, 3, 9, 9}, 0},
      {"apart", {0, 0, 5, 5}, {10, 10, 15, 15}, 2},
      {"inside, all four sides", {0, 0, 30, 30}, {10, 10, 20, 20}, 4},
      {"from nothing", {0, 0, 0, 0}, {2, 2, 6, 6}, 1},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    EXPECT_EQ(RectDifferenceStrips(C.A, C.B).size(), C.Strips);
    ExpectCoversTheDifferenceOnly(C.A, C.B);
  }
}

}  // namespace
