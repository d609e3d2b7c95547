// LinkReach.cpp - the reaches of the watched datasets, gathered when first asked and kept in
// step with the links they were told of.
#include "platform/db/LinkReach.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/db/DataSet.h"

namespace {

struct TReach {
  int Watches = 0;
  bool Stale = true;
  // Every dataset the watched one reads from, itself included, with the sources each had when
  // last looked at.
  std::unordered_map<const TDataSet*, std::vector<TDataSet*>> Sources;
  // Datasets in it told of as changed since.
  std::vector<const TDataSet*> Changed;
};

}  // namespace

class TLinkReachState {
public:
  static TLinkReachState& Get() {
    // Never freed: datasets held by static objects leave at the program's end.
    static TLinkReachState& State = *new TLinkReachState;
    return State;
  }

  std::mutex Lock;
  std::unordered_map<const TDataSet*, TReach> Watched;
  // For each dataset, the watched ones whose reach holds it: a link changed or a dataset freed
  // concerns only those, however many datasets edit.
  std::unordered_map<const TDataSet*, std::unordered_set<const TDataSet*>> HeldIn;
  std::atomic<bool> Any = false;  // whether any dataset is watched: a link changing then costs nothing
  std::atomic<TReachWay> Way = TReachWay::Kept;
  std::atomic<std::uint64_t> Mismatches = 0;
  std::atomic<std::uint64_t> Generation = 0;
  std::uint64_t Work = 0;

  void Refresh(const TDataSet* Set, TReach& Reach);
  void Forget(const TDataSet* Watched, TReach& Reach);
  void Unhold(const TDataSet* Set, const TDataSet* Watched);

private:
  void Gather(const TDataSet* Set, TReach& Reach);
  void Add(const TDataSet* Watched, const TDataSet* Set, TReach& Reach);
  static bool Lost(const std::vector<TDataSet*>& Before, const std::vector<TDataSet*>& Now, const TReach& Reach);
};

void TLinkReachState::Gather(const TDataSet* Set, TReach& Reach) {
  Forget(Set, Reach);
  Reach.Changed.clear();
  Reach.Stale = false;
  Add(Set, Set, Reach);
}

void TLinkReachState::Forget(const TDataSet* Watched, TReach& Reach) {
  for (const auto& [Source, Sources] : Reach.Sources) Unhold(Source, Watched);
  Reach.Sources.clear();
}

void TLinkReachState::Unhold(const TDataSet* Set, const TDataSet* Watched) {
  auto It = HeldIn.find(Set);
  if (It == HeldIn.end()) return;
  It->second.erase(Watched);
  if (It->second.empty()) HeldIn.erase(It);
}

// Set and whatever it reads from that the reach does not hold yet.
void TLinkReachState::Add(const TDataSet* Watched, const TDataSet* Set, TReach& Reach) {
  std::vector<const TDataSet*> Pending{Set};
  if (Reach.Sources.emplace(Set, std::vector<TDataSet*>{}).second) HeldIn[Set].insert(Watched);
  while (!Pending.empty()) {
    const TDataSet* Next = Pending.back();
    Pending.pop_back();
    std::vector<TDataSet*>& Sources = Reach.Sources[Next];
    Next->GetReadSources(Sources);
    ++Work;
    for (const TDataSet* Source : Sources)
      if (Reach.Sources.emplace(Source, std::vector<TDataSet*>{}).second) {
        HeldIn[Source].insert(Watched);
        Pending.push_back(Source);
      }
  }
}

// Whether a source the reach still holds is read no more: what only it led to may be gone. A
// source no longer held was freed as a first dataset of the reach, leading nowhere.
bool TLinkReachState::Lost(const std::vector<TDataSet*>& Before, const std::vector<TDataSet*>& Now, const TReach& Reach) {
  return std::any_of(Before.begin(), Before.end(), [&](const TDataSet* Source) {
    return std::find(Now.begin(), Now.end(), Source) == Now.end() && Reach.Sources.contains(Source);
  });
}

void TLinkReachState::Refresh(const TDataSet* Set, TReach& Reach) {
  if (Reach.Stale) return Gather(Set, Reach);
  std::vector<TDataSet*> Now;
  while (!Reach.Changed.empty()) {
    const TDataSet* Changed = Reach.Changed.back();
    Reach.Changed.pop_back();
    auto It = Reach.Sources.find(Changed);
    if (It == Reach.Sources.end()) continue;  // freed since, as a first dataset
    Now.clear();
    Changed->GetReadSources(Now);
    ++Work;
    if (Lost(It->second, Now, Reach)) return Gather(Set, Reach);
    It->second = Now;
    for (const TDataSet* Source : Now)
      if (!Reach.Sources.contains(Source)) Add(Set, Source, Reach);
  }
}

// ===== TLinkReach ==============================================================================

void TLinkReach::Watch(const TDataSet* Set) {
  TLinkReachState& State = TLinkReachState::Get();
  const std::lock_guard Hold(State.Lock);
  ++State.Watched[Set].Watches;
  State.Any = true;
}

void TLinkReach::Unwatch(const TDataSet* Set) {
  TLinkReachState& State = TLinkReachState::Get();
  const std::lock_guard Hold(State.Lock);
  auto It = State.Watched.find(Set);
  if (It == State.Watched.end() || --It->second.Watches > 0) return;
  State.Forget(Set, It->second);
  State.Watched.erase(It);
  State.Any = !State.Watched.empty();
}

bool TLinkReach::Reads(const TDataSet* Watched, const TDataSet* Source) {
  TLinkReachState& State = TLinkReachState::Get();
  {
    const std::lock_guard Hold(State.Lock);
    auto It = State.Watched.find(Watched);
    if (It != State.Watched.end()) {
      State.Refresh(Watched, It->second);
      return It->second.Sources.contains(Source);
    }
  }
  return Watched->DependsOn(Source);
}

void TLinkReach::Changed(const TDataSet* Reader) {
  TLinkReachState& State = TLinkReachState::Get();
  ++State.Generation;
  if (!State.Any) return;
  const std::lock_guard Hold(State.Lock);
  if (!Reader) {
    for (auto& [Set, Reach] : State.Watched) Reach.Stale = true;
    return;
  }
  auto Held = State.HeldIn.find(Reader);
  if (Held == State.HeldIn.end()) return;
  for (const TDataSet* Watched : Held->second) {
    TReach& Reach = State.Watched.at(Watched);
    if (!Reach.Stale) Reach.Changed.push_back(Reader);
  }
}

// A first dataset of a reach (reading from none) just leaves it; the readers it had are told
// as their links to it go.
void TLinkReach::Freed(const TDataSet* Set) {
  TLinkReachState& State = TLinkReachState::Get();
  ++State.Generation;
  if (!State.Any) return;
  const std::lock_guard Hold(State.Lock);
  if (auto Own = State.Watched.find(Set); Own != State.Watched.end()) {
    State.Forget(Set, Own->second);
    State.Watched.erase(Own);
  }
  State.Any = !State.Watched.empty();
  auto Held = State.HeldIn.find(Set);
  if (Held == State.HeldIn.end()) return;
  const std::vector<const TDataSet*> Holders(Held->second.begin(), Held->second.end());
  for (const TDataSet* Watched : Holders) {
    TReach& Reach = State.Watched.at(Watched);
    auto It = Reach.Sources.find(Set);
    if (Reach.Stale || It == Reach.Sources.end()) continue;
    if (It->second.empty()) {
      Reach.Sources.erase(It);
      State.Unhold(Set, Watched);
    } else {
      Reach.Stale = true;
    }
  }
}

TReachWay TLinkReach::Way() { return TLinkReachState::Get().Way; }

void TLinkReach::SetWay(TReachWay Way) { TLinkReachState::Get().Way = Way; }

std::uint64_t TLinkReach::Mismatches() { return TLinkReachState::Get().Mismatches; }

void TLinkReach::CountMismatch() { ++TLinkReachState::Get().Mismatches; }

std::uint64_t TLinkReach::Generation() { return TLinkReachState::Get().Generation; }

std::uint64_t TLinkReach::Work() {
  TLinkReachState& State = TLinkReachState::Get();
  const std::lock_guard Hold(State.Lock);
  return State.Work;
}
