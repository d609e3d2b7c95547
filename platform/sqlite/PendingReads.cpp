// PendingReads.cpp - the statements with rows still unread, finished before any write.
#include <algorithm>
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

void FinishPendingReads() {
  // Each reader leaves the list once its statement has ended.
  while (!Pending().empty()) {
    TPendingRead* Reader = Pending().back();
    Reader->ReadRest();
    RemovePendingRead(Reader);
  }
}

}  // namespace SqliteImpl
