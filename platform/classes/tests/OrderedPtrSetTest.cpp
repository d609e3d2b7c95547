// OrderedPtrSetTest.cpp - a set looking its items up by scanning its few places answers what a
// set with an index of places answers, and both what a plain list answers, through any run of
// adds, removes and walks, on either side of the scan limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/OrderedPtrSet.h"

namespace {

struct TItem {
  int No;
};

// The scan limit for the sets made while it lives.
class TScanLimitSet {
public:
  explicit TScanLimitSet(std::size_t Value) : FOld(TOrderedPtrSet<TItem>::ScanLimit()) {
    TOrderedPtrSet<TItem>::SetScanLimit(Value);
  }
  ~TScanLimitSet() { TOrderedPtrSet<TItem>::SetScanLimit(FOld); }

private:
  std::size_t FOld;
};

unsigned SeedFromEnvironment(const char* Name, unsigned Default) {
  const char* Text = std::getenv(Name);
  const unsigned Seed = Text && *Text ? unsigned(std::strtoul(Text, nullptr, 10)) : Default;
  std::printf("%s=%u\n", Name, Seed);
  return Seed;
}

// What the set shows: its size, each item in order, its first and last, and which of the
// items (and whether the null pointer) it holds.
std::string Shown(const TOrderedPtrSet<TItem>& Set, const std::vector<TItem>& Items) {
  // Asked before At closes the places removes left empty.
  std::string Held = " held";
  for (const TItem& Item : Items)
    if (Set.Contains(&Item)) Held += " " + std::to_string(Item.No);
  if (Set.Contains(nullptr)) Held += " null";
  std::string Text = std::to_string(Set.Size()) + (Set.Empty() ? " empty:" : ":");
  const std::string Ends = " first " + (Set.First() ? std::to_string(Set.First()->No) : std::string("-")) +
                           " last " + (Set.Last() ? std::to_string(Set.Last()->No) : std::string("-"));
  for (std::size_t I = 0; I < Set.Size(); ++I) Text += " " + std::to_string(Set.At(I)->No);
  return Text + Ends + Held;
}

std::string Shown(const std::vector<TItem*>& List, const std::vector<TItem>& Items) {
  std::string Text = std::to_string(List.size()) + (List.empty() ? " empty:" : ":");
  for (TItem* Item : List) Text += " " + std::to_string(Item->No);
  Text += " first " + (List.empty() ? std::string("-") : std::to_string(List.front()->No));
  Text += " last " + (List.empty() ? std::string("-") : std::to_string(List.back()->No));
  Text += " held";
  for (const TItem& Item : Items)
    if (std::find(List.begin(), List.end(), &Item) != List.end()) Text += " " + std::to_string(Item.No);
  return Text;
}

// One run of adds (some of items held) and removes (some of items not held) over Count items,
// with the set made and used under the given scan limit: what the set shows after each step,
// and what a plain list shows.
void RunSteps(unsigned Seed, std::size_t Count, std::size_t ScanLimit,
              std::vector<std::string>& SetShows, std::vector<std::string>& ListShows) {
  const TScanLimitSet Limit(ScanLimit);
  std::mt19937 Random(Seed);
  std::vector<TItem> Items(Count);
  for (std::size_t I = 0; I < Count; ++I) Items[I].No = static_cast<int>(I);
  TOrderedPtrSet<TItem> Set;
  std::vector<TItem*> List;
  for (int Step = 0; Step < 120; ++Step) {
    TItem* Item = &Items[Random() % Count];
    if (Random() % 5 < 3) {  // adds outweigh removes: the set grows past the scan limit
      Set.Add(Item);
      if (std::find(List.begin(), List.end(), Item) == List.end()) List.push_back(Item);
    } else {
      Set.Remove(Item);
      List.erase(std::remove(List.begin(), List.end(), Item), List.end());
    }
    SetShows.push_back(Shown(Set, Items));
    ListShows.push_back(Shown(List, Items));
  }
}

// Runs over sets of up to 3, 12 and 40 items: the scanning set (limit 8) and the indexed set
// (limit 0) show what a plain list shows after every step. VORENTA_PTR_SET_SEED sets the seed,
// VORENTA_PTR_SET_RUNS the runs.
TEST(OrderedPtrSet, ScanningAndIndexedSetsAnswerWhatAListAnswers) {
  const unsigned Seed = SeedFromEnvironment("VORENTA_PTR_SET_SEED", 1);
  const char* RunsText = std::getenv("VORENTA_PTR_SET_RUNS");
  const int Runs = RunsText && *RunsText ? std::atoi(RunsText) : 300;
  for (int R = 0; R < Runs; ++R) {
    const std::size_t Count = std::vector<std::size_t>{3, 12, 40}[R % 3];
    for (std::size_t Limit : {std::size_t{8}, std::size_t{0}}) {
      std::vector<std::string> SetShows, ListShows;
      RunSteps(Seed + static_cast<unsigned>(R), Count, Limit, SetShows, ListShows);
      for (std::size_t Step = 0; Step < SetShows.size(); ++Step)
        ASSERT_EQ(SetShows[Step], ListShows[Step])
            << "seed " << Seed << " run " << R << " limit " << Limit << " step " << Step;
    }
  }
}

}  // namespace
