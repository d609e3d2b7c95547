// GrowingArrayZkTest.cpp - the growing array keeps every entry through its steps from the heap to
// mapped memory, and starts again empty after clear.
#include "gridlib/memtable/GrowingArrayZk.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(GrowingArrayZk, KeepsEveryEntryThroughHeapAndMappedSteps) {
  TGrowingArrayZk<std::uint64_t> A;
  for (int Round = 0; Round < 2; ++Round) {
    constexpr std::size_t kCount = 700000;  // 5.6 MB: the last steps are mapped
    for (std::size_t I = 0; I < kCount; ++I) A.push_back(I * 7 + 1);
    ASSERT_EQ(A.size(), kCount);
    std::size_t Wrong = 0;
    for (std::size_t I = 0; I < kCount; ++I) Wrong += A[I] != I * 7 + 1;
    EXPECT_EQ(Wrong, 0u);
    A[kCount / 3] = 5;
    EXPECT_EQ(A[kCount / 3], 5u);
    A.clear();
    EXPECT_TRUE(A.empty());
  }
}
