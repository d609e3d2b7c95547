// NumberTableZkTest.cpp - the number table against a plain model: numbers given back are given
// out again last first, a free number finds nothing, and the table starts again after clear.
#include "gridlib/memtable/NumberTableZk.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

TEST(NumberTableZk, ReusesFreedNumbersLastFirstAsAModel) {
  std::vector<std::uint64_t> Objects(300000);
  TNumberTableZk<std::uint64_t> Table;
  for (int Round = 0; Round < 2; ++Round) {
    std::vector<std::uint64_t*> Model;  // by number; nullptr for a free one
    std::vector<std::uint32_t> FreeStack;
    auto Add = [&](std::uint64_t* Item) {
      std::uint32_t Expected = static_cast<std::uint32_t>(Model.size());
      if (!FreeStack.empty()) {
        Expected = FreeStack.back();
        FreeStack.pop_back();
        Model[Expected] = Item;
      } else {
        Model.push_back(Item);
      }
      ASSERT_EQ(Table.Add(Item), Expected);
    };
    for (std::size_t I = 0; I < Objects.size() / 2; ++I) Add(&Objects[I]);
    for (std::uint32_t No = 0; No < Model.size(); No += 3) {  // every third, and number 0
      Table.Remove(No);
      Model[No] = nullptr;
      FreeStack.push_back(No);
    }
    for (std::size_t I = Objects.size() / 2; I < Objects.size(); ++I) Add(&Objects[I]);
    ASSERT_EQ(Table.size(), Model.size());
    std::size_t Wrong = 0;
    for (std::uint32_t No = 0; No < Model.size(); ++No) Wrong += Table.Find(No) != Model[No];
    EXPECT_EQ(Wrong, 0u);
    EXPECT_EQ(Table.Find(static_cast<std::uint32_t>(Model.size())), nullptr);
    EXPECT_EQ(Table.Find(TNumberTableZk<std::uint64_t>::kNone), nullptr);
    Table.clear();
    EXPECT_EQ(Table.size(), 0u);
    EXPECT_EQ(Table.Find(0), nullptr);
  }
}

// Every number given back at once and then taken again: the chain passes through the whole
// table and ends where the first one given back stood.
TEST(NumberTableZk, ChainThroughEveryFreeNumber) {
  std::vector<int> Objects(1000);
  TNumberTableZk<int> Table;
  for (int& O : Objects) Table.Add(&O);
  for (std::uint32_t No = 0; No < Objects.size(); ++No) Table.Remove(No);
  for (std::uint32_t No = 0; No < Objects.size(); ++No) EXPECT_EQ(Table.Find(No), nullptr);
  for (std::size_t I = 0; I < Objects.size(); ++I)
    EXPECT_EQ(Table.Add(&Objects[I]), Objects.size() - 1 - I);
  EXPECT_EQ(Table.Add(&Objects[0]), Objects.size());  // the chain ended: a new number
}
