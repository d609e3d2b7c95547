// Tests of THashSlots: entries found by hash and a caller's test, removal that shifts runs back.
#include "platform/rtl/HashSlots.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

struct TItem {
  int Id = 0;
};

std::size_t FindId(const THashSlots<TItem>& Slots, std::size_t Hash, int Id) {
  return Slots.Find(Hash, [Id](const TItem& I) { return I.Id == Id; });
}

}  // namespace

// Many entries under one hash, and hashes that differ only in the bit the table sets, form long
// runs that wrap around the end of the array; removing from the middle of a run must keep every
// later entry findable.
TEST(HashSlots, RunsSharingAHashSurviveRemovalFromTheirMiddle) {
  THashSlots<TItem> Slots;
  for (int Id = 0; Id < 6; ++Id) Slots.Add(42, TItem{Id});
  Slots.Add(43, TItem{100});  // 42 and 43 differ only in the lowest bit: one key
  Slots.Add(7, TItem{200});
  EXPECT_EQ(Slots.Count(), 8u);
  for (int Id : {3, 0, 100, 5}) {
    const std::size_t Pos = FindId(Slots, Id == 100 ? 43 : 42, Id);
    ASSERT_NE(Pos, Slots.npos) << Id;
    Slots.RemoveAt(Pos);
    EXPECT_EQ(FindId(Slots, 42, Id), Slots.npos) << Id;
  }
  for (int Id : {1, 2, 4}) EXPECT_NE(FindId(Slots, 42, Id), Slots.npos) << Id;
  EXPECT_NE(FindId(Slots, 7, 200), Slots.npos);
  EXPECT_EQ(FindId(Slots, 8, 200), Slots.npos);  // another hash does not see it
  EXPECT_EQ(Slots.Count(), 4u);
}

// Random adds and removals against a reference map, with few distinct hashes so that runs
// collide, grow past several sizes and shrink again.
TEST(HashSlots, AgreesWithAMapThroughGrowthAndRemovals) {
  THashSlots<TItem> Slots;
  std::multimap<std::size_t, int> Reference;
  std::mt19937 Random(7);
  int NextId = 0;
  for (int Step = 0; Step < 20000; ++Step) {
    const std::size_t Hash = Random() % 97 * 0x100000001ull;
    if (Reference.size() < 300 || Random() % 2 == 0) {
      Slots.Add(Hash, TItem{NextId});
      Reference.emplace(Hash, NextId++);
    } else {
      auto It = std::next(Reference.begin(), static_cast<long>(Random() % Reference.size()));
      const std::size_t Pos = FindId(Slots, It->first, It->second);
      ASSERT_NE(Pos, Slots.npos) << Step;
      Slots.RemoveAt(Pos);
      Reference.erase(It);
    }
  }
  ASSERT_EQ(Slots.Count(), Reference.size());
  for (const auto& [Hash, Id] : Reference) EXPECT_NE(FindId(Slots, Hash, Id), Slots.npos);
  Slots.Clear();
  EXPECT_EQ(FindId(Slots, Reference.begin()->first, Reference.begin()->second), Slots.npos);
  EXPECT_EQ(Slots.Count(), 0u);
  // Filled again after the clear, each entry is found once and nothing from before.
  for (const auto& [Hash, Id] : Reference) Slots.Add(Hash, TItem{Id + NextId});
  EXPECT_EQ(Slots.Count(), Reference.size());
  for (const auto& [Hash, Id] : Reference) {
    EXPECT_EQ(FindId(Slots, Hash, Id), Slots.npos);
    EXPECT_NE(FindId(Slots, Hash, Id + NextId), Slots.npos);
  }
}
