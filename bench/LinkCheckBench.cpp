// LinkCheckBench.cpp - the link check on chains of master-detail links: growing a chain of
// 2,000, 20,000 and 100,000 array datasets level by level (linked root first or leaf first, the
// datasets made root first or root last), and one refused link closing a circle through a
// whole chain. The anchor is making the same datasets and sources without linking them.
// Working on a linked chain level by level (each level opened, root first, then edited, then the
// root moved) while its deepest detail edits, with each editing dataset's reach kept or with the
// links walked for each question; the anchor is the same work with no edit pending below.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/LinkReach.h"
#include "platform/db/Params.h"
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

// A linked chain of datasets of the keys 1 and 2, each detail selecting its master's key.
std::unique_ptr<TChain> KeyedChain(int Count) {
  auto Chain = std::make_unique<TChain>(Count, false);
  for (int K = 0; K < Count; ++K) {
    TArrayDataSet& Set = *Chain->Sets[K];
    Set.FieldDefs()->Add(u"K", ftInteger);
    Set.FieldDefs()->Add(u"NOTE", ftWideString, 10);
    Set.AddRow({1, u""});
    Set.AddRow({2, u""});
    if (K > 0) Set.Params()->CreateParam(ftInteger, u"K", ptInput);
  }
  Chain->Link(true);
  return Chain;
}

// Arguments: the chain's length, the deepest detail editing (1), the links walked (1).
void WorkLevelByLevel(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const bool DeepEdit = State.range(1) != 0;
  TLinkReach::SetWay(State.range(2) ? TReachWay::Walked : TReachWay::Kept);
  for (auto _ : State) {
    State.PauseTiming();
    auto Chain = KeyedChain(Count);
    TArrayDataSet& Leaf = *Chain->Sets.back();
    Leaf.Open();
    if (DeepEdit) Leaf.Edit();
    State.ResumeTiming();
    for (int K = 0; K + 1 < Count; ++K) Chain->Sets[K]->Open();
    if (DeepEdit) Leaf.Edit();
    for (int K = 0; K + 1 < Count; ++K) Chain->Sets[K]->Edit();
    if (DeepEdit) Leaf.Edit();
    Chain->Sets[0]->Next();
    State.PauseTiming();
    if (Leaf.State() != dsBrowse || Chain->Sets[0]->State() != dsBrowse) State.SkipWithError("an edit was left");
    Chain.reset();
    State.ResumeTiming();
  }
  TLinkReach::SetWay(TReachWay::Kept);
  State.SetItemsProcessed(State.iterations() * (Count - 1));
}

void LevelShapes(benchmark::internal::Benchmark* B) {
  B->ArgNames({"levels", "deep_edit", "walked"});
  for (int Count : {2000, 20000, 100000}) {
    B->Args({Count, 0, 0});
    B->Args({Count, 1, 0});
    if (Count <= 20000) B->Args({Count, 1, 1});
  }
}

BENCHMARK(GrowChain)->Apply(Shapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeUnlinked)->Apply(Shapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseCircle)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorkLevelByLevel)->Apply(LevelShapes)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
