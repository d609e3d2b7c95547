// BlockPoolZkTest.cpp - the blocked lists' pool: slots of every size apart and reused, the heap
// while the pool is small, regions given back with their last slot, and the pool kept by its
// last slot after its owner let go.
#include "gridlib/memtable/BlockPoolZk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Sets the bytes a pool takes from the heap first, for one test.
class THeapBytesGuard {
public:
  explicit THeapBytesGuard(std::size_t Bytes) : FOld(TBlockPoolZk::HeapBytes) { TBlockPoolZk::HeapBytes = Bytes; }
  ~THeapBytesGuard() { TBlockPoolZk::HeapBytes = FOld; }

private:
  std::size_t FOld;
};

// A slot taken, filled with a byte of its own.
struct TTaken {
  unsigned char* P;
  std::size_t Bytes;
  unsigned char Byte;
};

void ExpectIntact(const std::vector<TTaken>& Taken) {
  for (const TTaken& T : Taken) {
    ASSERT_EQ(T.P[0], T.Byte);
    ASSERT_EQ(T.P[T.Bytes / 2], T.Byte);
    ASSERT_EQ(T.P[T.Bytes - 1], T.Byte);
  }
}

}  // namespace

// Sizes from 1 byte to beyond the largest slot, taken and given in random order over several
// regions: no slot overlaps another, a slot given back is reused for its size, and the regions
// go with the last slot.
TEST(BlockPoolZk, SlotsApartReusedAndRegionsGivenBack) {
  THeapBytesGuard Guard(0);
  const std::size_t MappedBefore = TBlockPoolZk::MappedBytes();
  TBlockPoolZk* Pool = TBlockPoolZk::Create();
  std::mt19937 Random(11);
  void* Anchor = TBlockPoolZk::Take(Pool, 8);  // keeps the regions while slots come and go
  std::vector<TTaken> Taken;
  for (int Step = 0; Step < 6000; ++Step) {
    if (Random() % 4 == 0 && !Taken.empty()) {
      const std::size_t At = Random() % Taken.size();
      const TTaken Gone = Taken[At];
      TBlockPoolZk::Give(Gone.P, Gone.Bytes);
      Taken[At] = Taken.back();
      Taken.pop_back();
      auto* Again = static_cast<unsigned char*>(TBlockPoolZk::Take(Pool, Gone.Bytes));
      if (Gone.Bytes <= TBlockPoolZk::kLargestSlot) {
        EXPECT_EQ(Again, Gone.P);
      }
      TBlockPoolZk::Give(Again, Gone.Bytes);
      continue;
    }
    const std::size_t Bytes = 1 + Random() % (TBlockPoolZk::kLargestSlot + 100);
    auto* P = static_cast<unsigned char*>(TBlockPoolZk::Take(Pool, Bytes));
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(P) % 16, 0u);
    Taken.push_back({P, Bytes, static_cast<unsigned char>(Step % 251 + 1)});
    std::memset(P, Taken.back().Byte, Bytes);
  }
  ASSERT_NO_FATAL_FAILURE(ExpectIntact(Taken));
  EXPECT_GE(TBlockPoolZk::MappedBytes(), MappedBefore + 4 * TBlockPoolZk::kRegionBytes);
  Pool->Detach();  // the slots still taken keep the pool
  for (const TTaken& T : Taken) TBlockPoolZk::Give(T.P, T.Bytes);
  EXPECT_GT(TBlockPoolZk::MappedBytes(), MappedBefore);
  TBlockPoolZk::Give(Anchor, 8);
  EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore);
}

// A small owner takes from the heap; past HeapBytes of live slots from regions; emptied, from
// the heap again. Its heap slots too keep the pool after its owner let go.
TEST(BlockPoolZk, HeapWhileSmall) {
  THeapBytesGuard Guard(64 * 1024);
  const std::size_t MappedBefore = TBlockPoolZk::MappedBytes();
  TBlockPoolZk* Pool = TBlockPoolZk::Create();
  for (int Round = 0; Round < 2; ++Round) {
    std::vector<void*> Taken;
    for (int I = 0; I < 15; ++I) Taken.push_back(TBlockPoolZk::Take(Pool, 4096));  // under 64 KB
    EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore) << Round;
    for (int I = 0; I < 5; ++I) Taken.push_back(TBlockPoolZk::Take(Pool, 4096));
    EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore + TBlockPoolZk::kRegionBytes) << Round;
    for (int I = 0; I < 4; ++I) TBlockPoolZk::Give(Taken[I], 4096);  // live bytes under 64 KB
    for (int I = 0; I < 4; ++I) Taken[I] = TBlockPoolZk::Take(Pool, 4096);  // still from the region
    EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore + TBlockPoolZk::kRegionBytes) << Round;
    if (Round == 1) Pool->Detach();
    for (void* P : Taken) TBlockPoolZk::Give(P, 4096);
    EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore) << Round;
  }
}

// A large owner taking and giving back one block over and over keeps its region (not mapped and
// zeroed again each time); shrunk well below the heap bytes, it gives the region back.
TEST(BlockPoolZk, RegionKeptWhileTheOwnerStaysLarge) {
  THeapBytesGuard Guard(64 * 1024);
  const std::size_t MappedBefore = TBlockPoolZk::MappedBytes();
  TBlockPoolZk* Pool = TBlockPoolZk::Create();
  std::vector<void*> Heap;
  for (int I = 0; I < 16; ++I) Heap.push_back(TBlockPoolZk::Take(Pool, 4096));  // 64 KB
  for (int Round = 0; Round < 3; ++Round) {
    void* Block = TBlockPoolZk::Take(Pool, 4096);
    EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore + TBlockPoolZk::kRegionBytes) << Round;
    TBlockPoolZk::Give(Block, 4096);
    EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore + TBlockPoolZk::kRegionBytes) << Round;
  }
  for (int I = 0; I < 8; ++I) TBlockPoolZk::Give(Heap[I], 4096);  // 32 KB left: still kept
  EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore + TBlockPoolZk::kRegionBytes);
  TBlockPoolZk::Give(Heap[8], 4096);
  EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore);
  void* Small = TBlockPoolZk::Take(Pool, 4096);  // from the heap again
  EXPECT_EQ(TBlockPoolZk::MappedBytes(), MappedBefore);
  TBlockPoolZk::Give(Small, 4096);
  Pool->Detach();
  for (int I = 9; I < 16; ++I) TBlockPoolZk::Give(Heap[I], 4096);
}

// Block headers taken between item buffers lie together, apart from the buffers: a large
// list's headers then take a few pages. With the switch off each follows the buffer before it.
// Either way no slot overlaps another.
TEST(BlockPoolZk, SmallSlotsLieTogetherApartFromLargeOnes) {
  THeapBytesGuard Guard(0);
  for (bool Apart : {true, false}) {
    SCOPED_TRACE(Apart ? "apart" : "together");
    TBlockPoolZk::SmallSlotsApart = Apart;
    TBlockPoolZk* Pool = TBlockPoolZk::Create();
    std::vector<TTaken> Taken;
    std::uintptr_t Lowest = UINTPTR_MAX, Highest = 0;
    for (int I = 0; I < 50; ++I) {
      for (std::size_t Bytes : {std::size_t{160}, std::size_t{2048}}) {
        auto* P = static_cast<unsigned char*>(TBlockPoolZk::Take(Pool, Bytes));
        Taken.push_back({P, Bytes, static_cast<unsigned char>(Taken.size() % 251 + 1)});
        std::memset(P, Taken.back().Byte, Bytes);
        if (Bytes == 160) {
          Lowest = std::min(Lowest, reinterpret_cast<std::uintptr_t>(P));
          Highest = std::max(Highest, reinterpret_cast<std::uintptr_t>(P));
        }
      }
    }
    ASSERT_NO_FATAL_FAILURE(ExpectIntact(Taken));
    if (Apart)
      EXPECT_LT(Highest - Lowest, 50u * 256);
    else
      EXPECT_GT(Highest - Lowest, 49u * 2048);
    Pool->Detach();
    for (const TTaken& T : Taken) TBlockPoolZk::Give(T.P, T.Bytes);
  }
  TBlockPoolZk::SmallSlotsApart = true;
}
