// vqrXMLItemPoolTest.cpp - item slots: reuse of freed slots, blocks given back, the heap side.
#include "report/core/vqrXMLItemPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <thread>
#include <vector>

#include "platform/rtl/SysUtils.h"
#include "report/core/vqrXML.h"

namespace {

using TItems = std::vector<std::unique_ptr<TvqrXMLItem>>;

void Make(TItems& Items, int From, int To) {
  for (int I = From; I < To; ++I) {
    Items.push_back(std::make_unique<TvqrXMLItem>());
    Items.back()->SetName(IntToStr(I));
  }
}

// Items over several blocks, every third freed, as many made again: the holes take them, every
// item keeps its own name, and once all are freed the blocks go back to the system.
TEST(VqrXMLItemPool, FreedSlotsAreReusedAndEmptyBlocksGoBack) {
  if (!TvqrXMLItemPool::Enabled()) GTEST_SKIP() << "items come from the general heap here";
  const std::size_t BlocksBefore = TvqrXMLItemPool::BlockCount();
  const std::size_t LiveBefore = TvqrXMLItemPool::LiveCount();
  const int N = 3 * static_cast<int>(TvqrXMLItemPool::BlockSize / sizeof(TvqrXMLItem));
  TItems Items;
  Make(Items, 0, N);
  const std::size_t BlocksFull = TvqrXMLItemPool::BlockCount();
  EXPECT_GE(BlocksFull, BlocksBefore + 3);
  EXPECT_EQ(TvqrXMLItemPool::LiveCount(), LiveBefore + static_cast<std::size_t>(N));
  for (int I = 0; I < N; I += 3) Items[static_cast<std::size_t>(I)].reset();
  std::erase(Items, nullptr);
  Make(Items, N, N + (N + 2) / 3);
  EXPECT_EQ(TvqrXMLItemPool::BlockCount(), BlocksFull);
  std::vector<bool> Seen(static_cast<std::size_t>(N + (N + 2) / 3));
  for (const auto& Item : Items) Seen[static_cast<std::size_t>(StrToInt(Item->Name()))] = true;
  for (int I = 0; I < static_cast<int>(Seen.size()); ++I)
    EXPECT_EQ(Seen[static_cast<std::size_t>(I)], I >= N || I % 3 != 0) << I;
  Items.clear();
  EXPECT_EQ(TvqrXMLItemPool::LiveCount(), LiveBefore);
  EXPECT_EQ(TvqrXMLItemPool::BlockCount(), std::max<std::size_t>(BlocksBefore, 1));
}

// Switched off, items come from the general heap; each kind is freed where it came from,
// whichever way the switch stands then. On a thread of its own: Add hands out the items the
// thread's cleared documents dropped before it makes new ones, and those of the tests run
// before would be counted as made here.
TEST(VqrXMLItemPool, ItemsMadeEitherWayAreFreedEitherWay) {
  if (!TvqrXMLItemPool::Enabled()) GTEST_SKIP() << "items come from the general heap here";
  std::thread([] {
    const std::size_t LiveBefore = TvqrXMLItemPool::LiveCount();
    auto Pooled = std::make_unique<TvqrXMLItem>();
    TvqrXMLItemPool::SetEnabled(false);
    auto Heap = std::make_unique<TvqrXMLItem>();
    EXPECT_EQ(TvqrXMLItemPool::LiveCount(), LiveBefore + 1);
    Pooled.reset();
    TvqrXMLItemPool::SetEnabled(true);
    EXPECT_EQ(TvqrXMLItemPool::LiveCount(), LiveBefore);
    Heap->Add()->SetName(u"child");
    EXPECT_EQ(TvqrXMLItemPool::LiveCount(), LiveBefore + 1);
    Heap.reset();
    EXPECT_EQ(TvqrXMLItemPool::LiveCount(), LiveBefore);
  }).join();
}

// Items made and freed on several threads at once: no slot is lost or handed out twice.
TEST(VqrXMLItemPool, ThreadsShareThePool) {
  if (!TvqrXMLItemPool::Enabled()) GTEST_SKIP() << "items come from the general heap here";
  const std::size_t LiveBefore = TvqrXMLItemPool::LiveCount();
  std::vector<std::thread> Threads;
  std::vector<int> Wrong(4);
  for (std::size_t T = 0; T < Wrong.size(); ++T)
    Threads.emplace_back([&Wrong, T] {
      for (int Round = 0; Round < 20; ++Round) {
        TItems Items;
        Make(Items, 0, 3000);
        for (std::size_t I = 0; I < Items.size(); ++I)
          if (Items[I]->Name() != IntToStr(static_cast<int>(I))) ++Wrong[T];
      }
    });
  for (std::thread& T : Threads) T.join();
  EXPECT_EQ(Wrong, std::vector<int>(4));
  EXPECT_EQ(TvqrXMLItemPool::LiveCount(), LiveBefore);
}

}  // namespace
