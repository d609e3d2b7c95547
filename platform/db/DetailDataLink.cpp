// DetailDataLink.cpp - the work list through which details follow their masters.
#include <algorithm>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LinkReach.h"

namespace {

struct TFollowList {
  bool Running = false;
  // The links still to follow, the next one last; a link freed meanwhile is nullptr.
  std::vector<TDetailDataLink*> Next;
  // The links told while the current one follows, in the order they were told.
  std::vector<TDetailDataLink*> Told;
  // The links whose detail's post, cancel or delete was under way when their turn came.
  std::vector<TDetailDataLink*> PutOff;
  // Changes being written into records (THold), and the links told meanwhile, in the order
  // they were told: they follow once the change is done.
  int Holds = 0;
  std::vector<TDetailDataLink*> Held;
  // Links being changed (Relink), outermost first.
  int Relinks = 0;
  // FollowPutOff is running; Again: it was asked meanwhile, and looks once more when done.
  bool FollowingPutOff = false;
  bool Again = false;
};

thread_local TFollowList Follows;

bool EditsRecord(const TDataSet* DataSet) { return DataSet->State() == dsEdit || DataSet->State() == dsInsert; }

}  // namespace

// Whose link this was is not known any more (the descendant is gone): every reach kept is
// gathered afresh.
TDetailDataLink::~TDetailDataLink() {
  if (DataSource()) TLinkReach::Changed(nullptr);
  if (FPutOff) std::erase(Follows.PutOff, this);
  if (FHeld) std::erase(Follows.Held, this);
  if (!Follows.Running) return;
  std::replace(Follows.Next.begin(), Follows.Next.end(), this, static_cast<TDetailDataLink*>(nullptr));
  std::replace(Follows.Told.begin(), Follows.Told.end(), this, static_cast<TDetailDataLink*>(nullptr));
}

void TDetailDataLink::FollowMaster() {
  TFollowList& List = Follows;
  if (List.Running) {
    List.Told.push_back(this);
    return;
  }
  if (List.Holds > 0) {
    TDataSet* Detail = DetailDataSet();
    if (Detail && Detail->ChangeUnderWay())
      PutOff(wtChange);
    else if (!FHeld) {
      FHeld = true;
      List.Held.push_back(this);
    }
    return;
  }
  List.Running = true;
  List.Next.push_back(this);
  std::exception_ptr Failure;
  while (!List.Next.empty()) {
    TDetailDataLink* Link = List.Next.back();
    List.Next.pop_back();
    TDataSet* Detail = Link ? Link->DetailDataSet() : nullptr;
    if (Detail && Detail->ChangeUnderWay()) {
      Link->PutOff(wtChange);
    } else if (Link) {
      const TInUse Use(Detail);  // a handler freeing the detail waits: its link is looked at after
      try {
        Link->MasterChanged();
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
        // A detail whose edit, or an edit under it, could not be posted keeps it, and the rows
        // it had: it follows once a post or a cancel ends the edit, or a link changed leaves
        // the edit no longer under it.
        if (Detail && (EditsRecord(Detail) || Detail->DetailsEdit())) Link->PutOff(wtEdit);
      }
    }
    List.Next.insert(List.Next.end(), List.Told.rbegin(), List.Told.rend());
    List.Told.clear();
  }
  List.Running = false;
  if (Failure) std::rethrow_exception(Failure);
}

void TDetailDataLink::PutOff(TWait Reason) {
  if (!FPutOff) Follows.PutOff.push_back(this);
  FPutOff |= Reason;
}

// Every reason it waited for has gone. A detail being freed follows nothing.
bool TDetailDataLink::Due() const {
  const TDataSet* Detail = DetailDataSet();
  if (!Detail || Detail->ComponentState().Contains(csDestroying) || Detail->ChangeUnderWay() || EditsRecord(Detail))
    return false;
  return !(FPutOff & wtEdit) || !Detail->LinkedDetailsEdit();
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
  std::vector<const TDetailDataLink*> Ran;
  for (;;) {
    auto It = std::find_if(List.PutOff.begin(), List.PutOff.end(), [&](const TDetailDataLink* Link) {
      return Link->Due() && std::find(Ran.begin(), Ran.end(), Link) == Ran.end();
    });
    if (It == List.PutOff.end()) {
      if (!std::exchange(List.Again, false)) break;
      Ran.clear();
      continue;
    }
    TDetailDataLink* Link = *It;
    List.PutOff.erase(It);
    Link->FPutOff = 0;
    Ran.push_back(Link);
    KeepFirstFailure(Failure, [Link] { Link->FollowMaster(); });
  }
  List.FollowingPutOff = false;
  if (Failure) std::rethrow_exception(Failure);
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
  while (List.Holds == 0 && !List.Held.empty()) {
    TDetailDataLink* Link = List.Held.front();
    List.Held.erase(List.Held.begin());
    Link->FHeld = false;
    KeepFirstFailure(Failure, [Link] { Link->FollowMaster(); });
  }
  if (Failure) std::rethrow_exception(Failure);
}

std::size_t TDetailDataLink::PutOffCount() { return Follows.PutOff.size(); }

void TDetailDataLink::CheckBrowseMode() {
  TDataSet* Detail = GetDetailDataSet();
  if (Detail && Detail->Active()) Detail->CheckBrowseModeAsDetailOf(DataSet());
}
