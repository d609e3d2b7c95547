// DetailDataLink.cpp - the work list through which details follow their masters.
#include <atomic>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"
#include "platform/classes/OrderedPtrSet.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LinkReach.h"

namespace {

// A link's turn in the work list, with its serial: a link freed meanwhile is told apart from one
// made later at its address.
struct TFollowTurn {
  TDetailDataLink* Link;
  std::uint64_t Serial;
};

struct TFollowList {
  bool Running = false;
  // The links still to follow, the next one last.
  std::vector<TFollowTurn> Next;
  // The links told while the current one follows, in the order they were told.
  std::vector<TFollowTurn> Told;
  // The serials of the links freed while the list runs: their turns are skipped.
  std::unordered_set<std::uint64_t> Gone;
  // The links whose detail's post, cancel or delete was under way when their turn came, or which
  // wait for an edit to end, in the order they were put off (FPutOffSeq); by the detail they
  // were put off with; and those that may have become due since last found waiting (an edit
  // or change of their detail or under it ended, links changed): only these are looked at.
  std::map<std::uint64_t, TDetailDataLink*> PutOff;
  std::unordered_multimap<const TDataSet*, TDetailDataLink*> Waiting;
  std::set<std::uint64_t> Stirred;
  std::size_t EditWaits = 0;  // put-off links waiting for an edit
  std::uint64_t LinksSeen = 0;  // TLinkReach::Generation when the edit waits were last stirred
  std::uint64_t PutOffSeq = 0;
  std::uint64_t Rounds = 0;
  // Changes being written into records (THold), and the links told meanwhile, in the order
  // they were told: they follow once the change is done.
  int Holds = 0;
  TOrderedPtrSet<TDetailDataLink> Held;
  // Links being changed (Relink), outermost first.
  int Relinks = 0;
  // FollowPutOff is running; Again: it was asked meanwhile, and looks once more when done.
  bool FollowingPutOff = false;
  bool Again = false;
  std::uint64_t Work = 0;
};

thread_local TFollowList Follows;

std::atomic<std::uint64_t> LinkSerials = 0;

bool EditsRecord(const TDataSet* DataSet) { return DataSet->State() == dsEdit || DataSet->State() == dsInsert; }

}  // namespace

std::uint64_t TDetailDataLink::NewSerial() { return ++LinkSerials; }

// Whose link this was is not known any more (the descendant is gone): every reach kept is
// gathered afresh.
TDetailDataLink::~TDetailDataLink() {
  if (DataSource()) TLinkReach::Changed(nullptr);
  LeavePutOff();
  if (FHeld) Follows.Held.Remove(this);
  if (Follows.Running) Follows.Gone.insert(FSerial);
}

void TDetailDataLink::FollowMaster() {
  TFollowList& List = Follows;
  if (List.Running) {
    List.Told.push_back({this, FSerial});
    return;
  }
  if (List.Holds > 0) {
    TDataSet* Detail = DetailDataSet();
    if (Detail && Detail->ChangeUnderWay())
      PutOff(wtChange);
    else if (!FHeld) {
      FHeld = true;
      List.Held.Add(this);
    }
    return;
  }
  List.Running = true;
  List.Next.push_back({this, FSerial});
  std::exception_ptr Failure;
  while (!List.Next.empty()) {
    const TFollowTurn Turn = List.Next.back();
    List.Next.pop_back();
    TDetailDataLink* Link = List.Gone.contains(Turn.Serial) ? nullptr : Turn.Link;
    TDataSet* Detail = Link ? Link->DetailDataSet() : nullptr;
    if (Detail && Detail->ChangeUnderWay()) {
      Link->PutOff(wtChange);
    } else if (Link) {
      const TInUse Use(Detail);  // a handler freeing the detail waits: its link is looked at after
      TDataSet::TakeRefusedEdits();
      try {
        Link->MasterChanged();
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
        // A detail whose edit, or an edit under it, could not be posted keeps it, and the rows
        // it had: it follows once a post or a cancel ends the edit, or a link changed leaves
        // the edit no longer under it. An edit begun under it later is left by that follow as
        // any edit is.
        if (Detail && (EditsRecord(Detail) || Detail->DetailsEdit())) {
          Link->PutOff(wtEdit);
          Link->FEditsAwaited = TDataSet::TakeRefusedEdits();
        }
      }
    }
    List.Next.insert(List.Next.end(), List.Told.rbegin(), List.Told.rend());
    List.Told.clear();
  }
  List.Running = false;
  List.Gone.clear();
  if (Failure) std::rethrow_exception(Failure);
}

void TDetailDataLink::PutOff(TWait Reason) {
  TFollowList& List = Follows;
  if (!FPutOff) {
    FPutOffSeq = ++List.PutOffSeq;
    FWaitingOn = DetailDataSet();
    List.PutOff.emplace(FPutOffSeq, this);
    List.Waiting.emplace(FWaitingOn, this);
  }
  if ((Reason & wtEdit) && !(FPutOff & wtEdit)) ++List.EditWaits;
  FPutOff |= Reason;
  List.Stirred.insert(FPutOffSeq);
}

void TDetailDataLink::LeavePutOff() {
  if (!FPutOff) return;
  TFollowList& List = Follows;
  List.PutOff.erase(FPutOffSeq);
  List.Stirred.erase(FPutOffSeq);
  auto [From, To] = List.Waiting.equal_range(FWaitingOn);
  for (auto It = From; It != To; ++It)
    if (It->second == this) {
      List.Waiting.erase(It);
      break;
    }
  if ((FPutOff & wtEdit) && --List.EditWaits == 0) TDataSet::ForgetEditingUnder();
  FEditsAwaited.clear();
  FPutOff = 0;
}

void TDetailDataLink::DetailStirred(const TDataSet* Detail) {
  TFollowList& List = Follows;
  if (List.Waiting.empty()) return;
  auto [From, To] = List.Waiting.equal_range(Detail);
  for (auto It = From; It != To; ++It) List.Stirred.insert(It->second->FPutOffSeq);
}

void TDetailDataLink::EditEndedUnder(const TDataSet* Master) {
  TFollowList& List = Follows;
  auto [From, To] = List.Waiting.equal_range(Master);
  for (auto It = From; It != To; ++It)
    if (It->second->FPutOff & wtEdit) List.Stirred.insert(It->second->FPutOffSeq);
}

bool TDetailDataLink::EditsAwaited() { return Follows.EditWaits > 0; }

// Links changed since the edit waits were last looked at may have left an edit no longer under
// a detail waiting for it: each is looked at again.
void TDetailDataLink::StirIfRelinked() {
  TFollowList& List = Follows;
  const std::uint64_t Links = TLinkReach::Generation();
  if (List.EditWaits == 0 || List.LinksSeen == Links) return;
  List.LinksSeen = Links;
  for (const auto& [Seq, Link] : List.PutOff) {
    ++List.Work;
    if (Link->FPutOff & wtEdit) List.Stirred.insert(Seq);
  }
}

// Every reason it waited for has gone. A detail being freed follows nothing.
bool TDetailDataLink::Due() const {
  const TDataSet* Detail = DetailDataSet();
  if (!Detail || Detail->ComponentState().Contains(csDestroying) || Detail->ChangeUnderWay() || EditsRecord(Detail))
    return false;
  // Refused edits not known (the follow failed elsewhere): it waits for every edit under it.
  if (!(FPutOff & wtEdit) || !Detail->LinkedDetailsEdit()) return true;
  return !FEditsAwaited.empty() && !Detail->LinkedDetailsStillEdit(FEditsAwaited);
}

// One at a time, each looked up again: a follow may free the link of another. Each follows once
// a round: one that fails again waits for the next change. A call from a follow (its detail's
// post ending, a link changed by a handler) only asks for another round, which the links that
// became due meanwhile take.
void TDetailDataLink::FollowPutOff() {
  TFollowList& List = Follows;
  if (List.PutOff.empty()) return;
  if (List.FollowingPutOff) {
    List.Again = true;
    return;
  }
  List.FollowingPutOff = true;
  std::exception_ptr Failure;
  std::uint64_t Round = ++List.Rounds;
  for (;;) {
    TDetailDataLink* Link = NextDue(Round);
    if (!Link) {
      if (!std::exchange(List.Again, false)) break;
      Round = ++List.Rounds;
      continue;
    }
    Link->LeavePutOff();
    Link->FRound = Round;
    KeepFirstFailure(Failure, [Link] { Link->FollowMaster(); });
  }
  List.FollowingPutOff = false;
  if (Failure) std::rethrow_exception(Failure);
}

// The first link put off that is due and has not followed this round. Only the links stirred
// since they were last found waiting can be: what else they wait for has not ended.
TDetailDataLink* TDetailDataLink::NextDue(std::uint64_t Round) {
  const TReachWay Way = TLinkReach::Way();
  if (Way == TReachWay::Walked) return NextDueWalked(Round);
  TFollowList& List = Follows;
  StirIfRelinked();
  TDetailDataLink* Found = nullptr;
  for (auto It = List.Stirred.begin(); It != List.Stirred.end();) {
    ++List.Work;
    TDetailDataLink* Link = List.PutOff.at(*It);
    if (Link->FRound == Round) {
      ++It;
    } else if (Link->Due()) {
      Found = Link;
      break;
    } else {
      It = List.Stirred.erase(It);
    }
  }
  if (Way == TReachWay::Compared && Found != NextDueWalked(Round)) TLinkReach::CountMismatch();
  return Found;
}

// The same, each link put off asked in turn.
TDetailDataLink* TDetailDataLink::NextDueWalked(std::uint64_t Round) {
  for (const auto& [Seq, Link] : Follows.PutOff)
    if (Link->FRound != Round && Link->Due()) return Link;
  return nullptr;
}

void TDetailDataLink::Relink(const std::function<void()>& Change) {
  TFollowList& List = Follows;
  ++List.Relinks;
  std::exception_ptr Failure;
  KeepFirstFailure(Failure, Change);
  --List.Relinks;
  if (List.Relinks == 0) KeepFirstFailure(Failure, [] { FollowPutOff(); });
  if (Failure) std::rethrow_exception(Failure);
}

TDetailDataLink::THold::THold() { ++Follows.Holds; }

TDetailDataLink::THold::~THold() { --Follows.Holds; }

// One at a time, in the order they were told: a follow may free the link of another.
void TDetailDataLink::FollowHeld() {
  TFollowList& List = Follows;
  std::exception_ptr Failure;
  while (List.Holds == 0 && !List.Held.Empty()) {
    TDetailDataLink* Link = List.Held.First();
    List.Held.Remove(Link);
    Link->FHeld = false;
    KeepFirstFailure(Failure, [Link] { Link->FollowMaster(); });
  }
  if (Failure) std::rethrow_exception(Failure);
}

std::size_t TDetailDataLink::PutOffCount() { return Follows.PutOff.size(); }

std::uint64_t TDetailDataLink::Work() { return Follows.Work + TOrderedPtrSet<TDetailDataLink>::Work(); }

void TDetailDataLink::CountWork(std::uint64_t Steps) { Follows.Work += Steps; }

void TDetailDataLink::CheckBrowseMode() {
  TDataSet* Detail = GetDetailDataSet();
  if (Detail && Detail->Active()) Detail->CheckBrowseModeAsDetailOf(DataSet());
}
