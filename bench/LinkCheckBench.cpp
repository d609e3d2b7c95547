// LinkCheckBench.cpp - the link check on chains of master-detail links: growing a chain of
// 2,000, 20,000 and 100,000 array datasets level by level (linked root first or leaf first, the
// datasets made root first or root last), and one refused link closing a circle through a
// whole chain. The anchor is making the same datasets and sources without linking them.
// Working on a linked chain level by level (each level opened, root first, then edited, then the
// root moved) while its deepest detail edits, with each editing dataset's reach kept or with the
// links walked for each question; the anchor is the same work with no edit pending below.
// A wide star: one master with 2,000, 20,000 and 100,000 details, linked, moved and freed first
// first or last first (the anchor is making and freeing the same datasets unlinked); and as many
// follows put off behind edits that cannot be posted, in the details or under them, each
// following as its edit is cancelled, last first.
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

// One master and Count details of the keys 1 and 2, each with a source of its own.
struct TStar {
  std::unique_ptr<TArrayDataSet> Master;
  TDataSource MasterSource{nullptr};
  std::vector<std::unique_ptr<TArrayDataSet>> Details;
  std::vector<std::unique_ptr<TDataSource>> Sources;

  static std::unique_ptr<TArrayDataSet> Keyed(bool Detail) {
    auto Set = std::make_unique<TArrayDataSet>(nullptr);
    Set->FieldDefs()->Add(u"K", ftInteger);
    Set->FieldDefs()->Add(u"NOTE", ftWideString, 10);
    Set->AddRow({1, u""});
    Set->AddRow({2, u""});
    if (Detail) Set->Params()->CreateParam(ftInteger, u"K", ptInput);
    return Set;
  }
  explicit TStar(int Count) : Master(Keyed(false)) {
    Master->Open();
    for (int I = 0; I < Count; ++I) {
      Details.push_back(Keyed(true));
      Sources.push_back(std::make_unique<TDataSource>(nullptr));
      Sources.back()->SetDataSet(Details.back().get());
    }
  }
  void Free(bool LastFirst) {
    const std::size_t Count = Details.size();
    for (std::size_t I = 0; I < Count; ++I) {
      const std::size_t K = LastFirst ? Count - 1 - I : I;
      Sources[K].reset();
      Details[K].reset();
    }
  }
};

// Arguments: the details, freed last first (1), linked at all (0: the anchor).
void WideStar(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const bool Linked = State.range(2) != 0;
  for (auto _ : State) {
    TStar Star(Count);
    for (auto& Detail : Star.Details) {
      Detail->Open();
      if (Linked) Detail->SetMasterSource(&Star.MasterSource);
    }
    Star.MasterSource.SetDataSet(Star.Master.get());
    Star.Master->Next();
    if (Linked && Star.Details.back()->FieldByName(u"K")->AsInteger() != 2) State.SkipWithError("not followed");
    Star.Free(State.range(1) != 0);
  }
  State.SetItemsProcessed(State.iterations() * Count);
}

void StarShapes(benchmark::internal::Benchmark* B) {
  B->ArgNames({"details", "last_first", "linked"});
  for (int Count : {2000, 20000, 100000})
    for (int LastFirst : {0, 1})
      for (int Linked : {1, 0}) B->Args({Count, LastFirst, Linked});
}

// Arguments: the details, the edit under each detail (1) or in it (0).
void PutOffFollows(benchmark::State& State) {
  const int Count = static_cast<int>(State.range(0));
  const bool Under = State.range(1) != 0;
  for (auto _ : State) {
    State.PauseTiming();
    TStar Star(Count);
    std::vector<std::unique_ptr<TArrayDataSet>> Editors;
    bool Refuse = true;
    for (int I = 0; I < Count; ++I) {
      Star.Details[I]->Open();
      Star.Details[I]->SetMasterSource(&Star.MasterSource);
      if (Under) {
        Editors.push_back(TStar::Keyed(true));
        Editors.back()->SetMasterSource(Star.Sources[I].get());
        Editors.back()->Open();
      }
    }
    for (int I = 0; I < Count; ++I) {
      TArrayDataSet* Editor = (Under ? Editors[I] : Star.Details[I]).get();
      Editor->SetBeforePost([&Refuse](TDataSet*) {
        if (Refuse) throw Exception(u"refused");
      });
      Editor->Edit();
      Editor->FieldByName(u"NOTE")->SetAsString(u"pending");
    }
    State.ResumeTiming();
    bool Refused = false;
    try {
      Star.MasterSource.SetDataSet(Star.Master.get());
    } catch (const Exception&) {
      Refused = true;
    }
    Refuse = false;
    for (int I = Count - 1; I >= 0; --I) (Under ? Editors[I] : Star.Details[I])->Cancel();
    State.PauseTiming();
    if (!Refused || TDetailDataLink::PutOffCount() != 0 || Star.Details[0]->RunCount() != 3) {
      State.SkipWithError("not put off, or not followed");
      break;
    }
    Editors.clear();
    Star.Free(true);
    State.ResumeTiming();
  }
  State.SetItemsProcessed(State.iterations() * Count);
}

void PutOffShapes(benchmark::internal::Benchmark* B) {
  B->ArgNames({"details", "under"});
  for (int Count : {2000, 20000, 100000})
    for (int Under : {0, 1}) B->Args({Count, Under});
}

BENCHMARK(GrowChain)->Apply(Shapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(MakeUnlinked)->Apply(Shapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(RefuseCircle)->Apply(Shapes)->Unit(benchmark::kMicrosecond);
BENCHMARK(WorkLevelByLevel)->Apply(LevelShapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(WideStar)->Apply(StarShapes)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(PutOffFollows)->Apply(PutOffShapes)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
