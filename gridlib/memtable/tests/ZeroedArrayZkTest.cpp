// ZeroedArrayZkTest.cpp - the zeroed array, small (from the heap) and large (mapped): every entry
// starts empty, keeps what is written, and moves with its storage.
#include "gridlib/memtable/ZeroedArrayZk.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {
struct TEntry {
  std::int64_t Key;
  void* Value;
};
}  // namespace

TEST(ZeroedArrayZk, StartsEmptyKeepsWritesAndMoves) {
  for (std::size_t Count : {std::size_t{16}, std::size_t{300000}}) {  // 4.8 MB: mapped
    TZeroedArrayZk<TEntry> A(Count);
    ASSERT_EQ(A.size(), Count);
    std::size_t NonZero = 0;
    for (const TEntry& E : A) NonZero += E.Key != 0 || E.Value != nullptr;
    EXPECT_EQ(NonZero, 0u) << Count;
    for (std::size_t I = 0; I < Count; ++I) A[I].Key = static_cast<std::int64_t>(I) * 3;
    TZeroedArrayZk<TEntry> B(8);
    B = std::move(A);
    EXPECT_TRUE(A.empty());
    ASSERT_EQ(B.size(), Count);
    EXPECT_EQ(B[Count - 1].Key, static_cast<std::int64_t>(Count - 1) * 3);
    EXPECT_EQ(B[Count / 2].Key, static_cast<std::int64_t>(Count / 2) * 3);
  }
}
