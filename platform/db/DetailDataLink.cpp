// DetailDataLink.cpp - the work list through which details follow their masters.
#include <algorithm>
#include <exception>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"

namespace {

struct TFollowList {
  bool Running = false;
  // The links still to follow, the next one last; a link freed meanwhile is nullptr.
  std::vector<TDetailDataLink*> Next;
  // The links told while the current one follows, in the order they were told.
  std::vector<TDetailDataLink*> Told;
};

thread_local TFollowList Follows;

}  // namespace

TDetailDataLink::~TDetailDataLink() {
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
    if (Link) {
      try {
        Link->MasterChanged();
      } catch (...) {
        if (!Failure) Failure = std::current_exception();
      }
    }
    List.Next.insert(List.Next.end(), List.Told.rbegin(), List.Told.rend());
    List.Told.clear();
  }
  List.Running = false;
  if (Failure) std::rethrow_exception(Failure);
}

void TDetailDataLink::CheckBrowseMode() {
  TDataSet* Detail = GetDetailDataSet();
  if (Detail && Detail->Active()) Detail->CheckBrowseModeAsDetailOf(DataSet());
}
