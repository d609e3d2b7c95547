// DataSetLinksTest.cpp - the walk over the datasets a dataset reads from asks each of them for
// its sources once, however many ways lead to it.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/db/ArrayDataSet.h"

namespace {

// A dataset reading from the datasets it is given, counting the times it is asked for them.
class TCountingSet : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;
  std::vector<TDataSet*> Reads;
  mutable int Asked = 0;

protected:
  void GetReadSources(std::vector<TDataSet*>& Sources) const override {
    ++Asked;
    TArrayDataSet::GetReadSources(Sources);
    Sources.insert(Sources.end(), Reads.begin(), Reads.end());
  }
};

// Levels of two datasets, each reading from both of the level below: 2^Levels ways lead from
// the top to the bottom.
TEST(DataSetLinks, EveryDatasetOfALatticeIsAskedForItsSourcesOnce) {
  constexpr int Levels = 12;
  TComponent Owner(nullptr);
  std::vector<TCountingSet*> Sets;
  for (int I = 0; I < 2 * Levels; ++I) Sets.push_back(new TCountingSet(&Owner));
  for (int L = 0; L + 1 < Levels; ++L)
    for (int S = 0; S < 2; ++S) Sets[2 * L + S]->Reads = {Sets[2 * L + 2], Sets[2 * L + 3]};
  TCountingSet Outsider(nullptr);
  EXPECT_FALSE(Sets[0]->DependsOn(&Outsider));
  // The top's neighbour is not on its way.
  for (std::size_t I = 0; I < Sets.size(); ++I) EXPECT_EQ(Sets[I]->Asked, I == 1 ? 0 : 1) << "dataset " << I;
  EXPECT_TRUE(Sets[0]->DependsOn(Sets.back()));
  EXPECT_FALSE(Sets.back()->DependsOn(Sets[0]));
}

}  // namespace
