// LinkCheckBench.cpp - the link check on chains of master-detail links: growing a chain of
// 2,000, 20,000 and 100,000 array datasets level by level (linked root first or leaf first, the
// datasets made root first or root last), and one refused link closing a circle through a
// whole chain. The anchor is making the same datasets and sources without linking them.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct TChain {
  std::vector<std::unique_ptr<TArrayDataSet>> Sets;
  std::vector<std::unique_ptr<TDataSource>> Sources;

  TChain(int Count, bool RootLast) : Sets(Count), Sources(Count) {
    for (int I = 0; I < Count; ++I) {
      const int K = RootLast ? Count - 1 - I : I;
      Sets[K] = std::make_unique<TArrayDataSet>(nullptr);
      Sources[K] = std::make_unique<TDataSource>(nullptr);
      Sources[K]->SetDataSet(Sets[K].get());
    }
  }
  ~TChain() {
    for (std::size_t K = 0; K < Sets.size(); ++K) {
      Sources[K].reset();
      Sets[K].reset();
    }
  }
  void Link(bool LeafFirst) {
    const int Count = static_cast<int>(Sets.size());
    for (int I = 1; I < Count; ++I) {
      const int K = LeafFirst ? Count - I : I;
      Sets[K]->SetMasterSource(Sources[K - 1].get());
    }
  }
};

// Arguments: the chain's length, linked leaf first (1) or root first (0), the root made last (1).
void GrowChain(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    State.PauseTiming();
    auto Chain = std::make_unique<TChain>(Count, State.range(2) != 0);
    State.ResumeTiming();
    Chain->Link(State.range(1) != 0);
    State.PauseTiming();
    if (Chain->Sets.back()->MasterSource() != Chain->Sources[Count - 2].get()) State.SkipWithError("not linked");
    Chain.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * (Count - 1));
}

void MakeUnlinked(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  for (auto _ : State) {
    auto Chain = std::make_unique<TChain>(Count, State.range(2) != 0);
    State.PauseTiming();
    Chain.reset();
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * (Count - 1));
}

// The root reading from the leaf of a linked chain: refused.
void RefuseCircle(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  TChain Chain(Count, State.range(2) != 0);
  Chain.Link(State.range(1) != 0);
  for (auto _ : State) {
    try {
      Chain.Sets[0]->SetMasterSource(Chain.Sources.back().get());
      State.SkipWithError("a circle was let through");
    } catch (const EDatabaseError&) {
    }
  }
}

void Shapes(benchmark::internal::Benchmark* B) {
  B->ArgNames({"levels", "leaf_first", "root_last"});
  for (int Count : {2000, 20000, 100000})
    for (int LeafFirst : {0, 1})
      for (int RootLast : {0, 1}) B->Args({Count, LeafFirst, RootLast});
}

BENCHMARK(GrowChain)->Apply(Shapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeUnlinked)->Apply(Shapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseCircle)->Apply(Shapes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
