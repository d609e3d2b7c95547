// DataSetBrowseMode.cpp - TDataSet::CheckBrowseMode: a dataset and every detail under it leave
// editing, each detail before its master, as nested calls would have it (a dataset tells its
// links, its details do all this in turn, then it posts or cancels), but from a work list, so
// that a chain of details of any length takes no stack per level.
#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LinkReach.h"

namespace {

// The dataset telling its links to leave editing, and the details whose links it told.
struct TBrowseTelling {
  const TDataSet* Master;
  std::vector<TDataSet*>* Details;
};

thread_local TBrowseTelling* Telling = nullptr;

// The datasets editing now (a chain's every level may).
thread_local std::unordered_set<const TDataSet*> EditingSets;

// For each dataset, how many of the editing datasets lie under it through master sources. Kept
// only while a follow waits for such an edit to end (LinkedDetailsEdit), in step with each edit
// that begins or ends, and counted afresh once links changed.
struct TEditingUnder {
  bool Kept = false;
  std::uint64_t Links = 0;  // TLinkReach::Generation it was counted at
  std::unordered_map<const TDataSet*, std::size_t> Count;
};

thread_local TEditingUnder EditingUnder;

// The datasets that could not leave editing, as CheckBrowseMode met them since the outermost
// one began (or since they were last taken).
thread_local std::vector<const TDataSet*> RefusedEdits;
thread_local int BrowseModeDepth = 0;

// One CheckBrowseMode under way; the outermost begins the refused edits afresh.
struct TBrowseModeCall {
  TBrowseModeCall() {
    if (BrowseModeDepth++ == 0) RefusedEdits.clear();
  }
  ~TBrowseModeCall() { --BrowseModeDepth; }
  TBrowseModeCall(const TBrowseModeCall&) = delete;
  TBrowseModeCall& operator=(const TBrowseModeCall&) = delete;
};

}  // namespace

void TDataSet::CountEditing(bool Gone) {
  const bool Editing = !Gone && (FState == dsEdit || FState == dsInsert || FState == dsSetKey);
  TDetailDataLink::DetailStirred(this);
  if (Editing == FCountedEditing) return;
  FCountedEditing = Editing;
  if (Editing) {
    EditingSets.insert(this);
    TLinkReach::Watch(this);
  } else {
    EditingSets.erase(this);
    TLinkReach::Unwatch(this);
  }
  TLinkOrder::SetEditing(this, Editing);
  TellMastersOfEdit(Editing);
}

const TDataSet* TDataSet::MasterDataSet() const {
  const TDataSource* Master = GetDataSource();
  return Master ? Master->DataSet() : nullptr;
}

// A follow waiting for an edit under its detail may be due once the edit ended.
void TDataSet::TellMastersOfEdit(bool Editing) const {
  TEditingUnder& Under = EditingUnder;
  if (Under.Kept && Under.Links != TLinkReach::Generation()) ForgetEditingUnder();
  const bool Tell = !Editing && TDetailDataLink::EditsAwaited();
  if (!Under.Kept && !Tell) return;
  std::uint64_t Steps = 0;
  for (const TDataSet* Master = MasterDataSet(); Master; Master = Master->MasterDataSet()) {
    ++Steps;
    if (Under.Kept && Editing) {
      ++Under.Count[Master];
    } else if (Under.Kept) {
      auto It = Under.Count.find(Master);
      if (It != Under.Count.end() && --It->second == 0) Under.Count.erase(It);
    }
    if (Tell) TDetailDataLink::EditEndedUnder(Master);
  }
  TDetailDataLink::CountWork(Steps);
}

void TDataSet::ForgetEditingUnder() {
  EditingUnder.Kept = false;
  EditingUnder.Count.clear();
}

// Whether a dataset reading from this one edits: only then have its details anything to leave.
// A master editing above them (its post or a typed key moving them) does not make each of them
// walk the details under it. Only editing datasets after this one in the link order are asked,
// each by the reach kept for it, and of those only the ones the shorter of two searches meets
// (TLinkOrder::AnyEditingAfter).
bool TDataSet::DetailsEdit() const {
  const TReachWay Way = TLinkReach::Way();
  if (Way == TReachWay::Walked) return DetailsEditWalked();
  const bool Kept = TLinkOrder::AnyEditingAfter(this, [this](const TDataSet* Set) { return TLinkReach::Reads(Set, this); });
  if (Way == TReachWay::Compared && Kept != DetailsEditWalked()) TLinkReach::CountMismatch();
  return Kept;
}

// The same, each editing dataset walking up its links.
bool TDataSet::DetailsEditWalked() const {
  return std::any_of(EditingSets.begin(), EditingSets.end(),
                     [this](const TDataSet* Set) {
                       return Set != this && TLinkOrder::Before(this, Set) && Set->DependsOn(this);
                     });
}

// Asked for each follow waiting for an edit under its detail: by the editing datasets counted
// under each master, or by walking up from each editing dataset (TLinkReach::Way, as above).
bool TDataSet::LinkedDetailsEdit() const {
  const TReachWay Way = TLinkReach::Way();
  if (Way == TReachWay::Walked) return LinkedDetailsEditWalked();
  TEditingUnder& Under = EditingUnder;
  if (!Under.Kept || Under.Links != TLinkReach::Generation()) {
    Under.Count.clear();
    Under.Links = TLinkReach::Generation();
    Under.Kept = true;
    std::uint64_t Steps = 0;
    for (const TDataSet* Set : EditingSets)
      for (const TDataSet* Master = Set->MasterDataSet(); Master; Master = Master->MasterDataSet()) {
        ++Steps;
        ++Under.Count[Master];
      }
    TDetailDataLink::CountWork(Steps);
  }
  const bool Kept = Under.Count.contains(this);
  if (Way == TReachWay::Compared && Kept != LinkedDetailsEditWalked()) TLinkReach::CountMismatch();
  return Kept;
}

bool TDataSet::LinkedDetailsEditWalked() const {
  return std::any_of(EditingSets.begin(), EditingSets.end(),
                     [this](const TDataSet* Set) { return IsLinkedTo(Set->GetDataSource()); });
}

std::vector<const TDataSet*> TDataSet::TakeRefusedEdits() { return std::exchange(RefusedEdits, {}); }

// A set freed meanwhile has left the editing ones, and is not looked at.
bool TDataSet::LinkedDetailsStillEdit(const std::vector<const TDataSet*>& Sets) const {
  return std::any_of(Sets.begin(), Sets.end(), [this](const TDataSet* Set) {
    return EditingSets.contains(Set) && IsLinkedTo(Set->GetDataSource());
  });
}

void TDataSet::CheckBrowseModeAsDetailOf(const TDataSet* Master) {
  if (Telling && Telling->Master == Master)
    Telling->Details->push_back(this);
  else
    CheckBrowseMode();
}

// A failure leaves the datasets above the one that failed as they are (an edit kept) and is
// raised once every detail had its turn, as a failing link does not keep the event from the
// others.
void TDataSet::CheckBrowseMode() {
  const TInUse Use(this);
  const TBrowseModeCall Call;
  CheckActive();
  // Unless this dataset or one under it edits there is nothing to post.
  if (EditingSets.empty()) return;
  const bool DetailsEditing = DetailsEdit();
  if (!DetailsEditing && !FCountedEditing) return;
  struct TTurn {
    TDataSet* Set;
    std::unique_ptr<TInUse> Use;  // a dataset waiting its turn is not freed meanwhile
    bool Told = false;
    bool Failed = false;  // a detail under it failed
  };
  std::vector<TTurn> Turns;
  Turns.push_back({this, nullptr});
  std::exception_ptr Failure;
  auto Fail = [&] {
    if (!Failure) Failure = std::current_exception();
    for (TTurn& Above : Turns)
      if (Above.Told) Above.Failed = true;
  };
  while (!Turns.empty()) {
    if (!Turns.back().Told) {
      Turns.back().Told = true;
      TDataSet* Set = Turns.back().Set;
      // A detail closed while it waited has nothing to leave; nor has one when no dataset
      // under this one edits: its turn would only tell its own details, which have none either.
      if (!Set->Active() || (Set != this && !DetailsEditing)) {
        Turns.pop_back();
        continue;
      }
      std::vector<TDataSet*> Details;
      TBrowseTelling Now{Set, &Details};
      TBrowseTelling* Outer = std::exchange(Telling, &Now);
      try {
        Set->DataEvent(deCheckBrowseMode, 0);
      } catch (...) {
        Fail();
      }
      Telling = Outer;
      for (auto It = Details.rbegin(); It != Details.rend(); ++It)
        Turns.push_back({*It, std::make_unique<TInUse>(*It)});
      continue;
    }
    TTurn Done = std::move(Turns.back());
    Turns.pop_back();
    if (Done.Failed) continue;
    try {
      Done.Set->LeaveEditing();
    } catch (...) {
      RefusedEdits.push_back(Done.Set);
      Fail();
    }
  }
  if (Failure) std::rethrow_exception(Failure);
}

std::exception_ptr TDataSet::LeaveEditingToFollow() {
  try {
    CheckBrowseMode();
  } catch (...) {
    if (FCountedEditing || DetailsEdit()) throw;
    return std::current_exception();
  }
  return nullptr;
}

// The details of a closed master hear nothing of it (their links are inactive), and may edit.
// Before the master opens they leave editing, as before a move; the first failure is raised
// once each had its turn, and the master stays closed.
void TDataSet::DetailsLeaveEditing() {
  if (!DetailsEdit()) return;
  std::vector<TDataSet*> Details;
  FDataSources.ForEach([&](const TDataSource* Source) {
    Source->FDataLinks.ForEach([&](TDataLink* Link) {
      if (auto* DetailLink = dynamic_cast<TDetailDataLink*>(Link))
        if (TDataSet* Detail = DetailLink->DetailDataSet(); Detail && Detail->Active()) Details.push_back(Detail);
    });
  });
  std::vector<std::unique_ptr<TInUse>> Uses;
  for (TDataSet* Detail : Details) Uses.push_back(std::make_unique<TInUse>(Detail));
  std::exception_ptr Failure;
  for (TDataSet* Detail : Details)
    KeepFirstFailure(Failure, [Detail] {
      if (Detail->Active()) Detail->CheckBrowseMode();
    });
  if (Failure) std::rethrow_exception(Failure);
}
