// DetailDataLink.cpp - the work list through which details follow their masters.
#include <algorithm>
#include <exception>
#include <vector>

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
};

thread_local TFollowList Follows;

}  // namespace

TDetailDataLink::~TDetailDataLink() {
  if (FPutOff) std::erase(Follows.PutOff, this);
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
  List.Running = true;
  List.Next.push_back(this);
  std::exception_ptr Failure;
  while (!List.Next.empty()) {
    TDetailDataLink* Link = List.Next.back();
    List.Next.pop_back();
    TDataSet* Detail = Link ? Link->DetailDataSet() : nullptr;
    if (Detail && Detail->FChanging > 0) {
      Link->PutOff();
    } else if (Link) {
      const TInUse Use(Detail);  // a handler freeing the detail waits: its link is looked at after
      try {
        Link->MasterChanged();
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
        // A detail whose edit could not be posted keeps it, and the rows it had: it follows
        // once a post or a cancel ends the edit.
        if (Detail && (Detail->State() == dsEdit || Detail->State() == dsInsert)) Link->PutOff();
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

// One at a time, each looked up again: a follow may free the link of another.
void TDetailDataLink::FollowPutOff(const TDataSet* DataSet) {
  std::vector<TDetailDataLink*>& PutOff = Follows.PutOff;
  for (;;) {
    auto It = std::find_if(PutOff.begin(), PutOff.end(),
                           [DataSet](const TDetailDataLink* Link) { return Link->DetailDataSet() == DataSet; });
    if (It == PutOff.end()) return;
    TDetailDataLink* Link = *It;
    PutOff.erase(It);
    Link->FPutOff = false;
    Link->FollowMaster();
  }
}

std::size_t TDetailDataLink::PutOffCount() { return Follows.PutOff.size(); }

void TDetailDataLink::CheckBrowseMode() {
  TDataSet* Detail = GetDetailDataSet();
  if (Detail && Detail->Active()) Detail->CheckBrowseModeAsDetailOf(DataSet());
}
