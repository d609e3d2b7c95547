// PendingReads.cpp - the statements with rows still unread, finished before any write.
#include <algorithm>
#include <utility>
#include <vector>

#include "platform/sqlite/ADODB_p.h"

namespace SqliteImpl {

namespace {

// One thread does all database work, so the list needs no lock.
std::vector<TPendingRead*>& Pending() {
  static std::vector<TPendingRead*> List;
  return List;
}

}  // namespace

void AddPendingRead(TPendingRead* Reader) {
  auto& List = Pending();
  if (std::find(List.begin(), List.end(), Reader) == List.end()) List.push_back(Reader);
}

void RemovePendingRead(TPendingRead* Reader) {
  auto& List = Pending();
  List.erase(std::remove(List.begin(), List.end(), Reader), List.end());
}

namespace {
bool GFinishing = false;
}  // namespace

bool FinishingPendingReads() { return GFinishing; }

void FinishPendingReads() {
  EndMoveReads();
  // Each reader leaves the list once its statement has ended.
  struct TFinishing {
    bool Was = std::exchange(GFinishing, true);
    ~TFinishing() { GFinishing = Was; }
  } Finishing;
  while (!Pending().empty()) {
    TPendingRead* Reader = Pending().back();
    Reader->ReadRest();
    RemovePendingRead(Reader);
  }
}

}  // namespace SqliteImpl
