// DetailDataLink.cpp - the work list through which details follow their masters.
#include <algorithm>
#include <exception>
#include <vector>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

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
};

thread_local TFollowList Follows;

bool EditsRecord(const TDataSet* DataSet) { return DataSet->State() == dsEdit || DataSet->State() == dsInsert; }

}  // namespace

TDetailDataLink::~TDetailDataLink() {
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
      PutOff();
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
      Link->PutOff();
    } else if (Link) {
      const TInUse Use(Detail);  // a handler freeing the detail waits: its link is looked at after
      try {
        Link->MasterChanged();
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
        // A detail whose edit, or an edit under it, could not be posted keeps it, and the rows
        // it had: it follows once a post or a cancel ends the edit.
        if (Detail && (EditsRecord(Detail) || Detail->DetailsEdit())) Link->PutOff();
      }
    }
    List.Next.insert(List.Next.end(), List.Told.rbegin(), List.Told.rend());
    List.Told.clear();
  }
  List.Running = false;
  if (Failure) std::rethrow_exception(Failure);
}

void TDetailDataLink::PutOff() {
  if (!FPutOff) Follows.PutOff.push_back(this);
  FPutOff = true;
}

// One at a time, each looked up again: a follow may free the link of another. With DataSet's
// change done, its own links are due, and so are those of details that waited for an edit under
// them to end, once nothing under them edits. Each follows once: one that fails again waits for
// the next change.
void TDetailDataLink::FollowPutOff(const TDataSet* DataSet) {
  std::vector<TDetailDataLink*>& PutOff = Follows.PutOff;
  std::vector<const TDetailDataLink*> Ran;
  auto Due = [&](const TDetailDataLink* Link) {
    const TDataSet* Detail = Link->DetailDataSet();
    return (Detail == DataSet || (Detail && !Detail->ChangeUnderWay() && !EditsRecord(Detail) && !Detail->DetailsEdit())) &&
           std::find(Ran.begin(), Ran.end(), Link) == Ran.end();
  };
  for (;;) {
    auto It = std::find_if(PutOff.begin(), PutOff.end(), Due);
    if (It == PutOff.end()) return;
    TDetailDataLink* Link = *It;
    PutOff.erase(It);
    Link->FPutOff = false;
    Ran.push_back(Link);
    Link->FollowMaster();
  }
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
