// LoopWaits.cpp - the ends run each time an event loop goes to wait.
#include "platform/classes/LoopWaits.h"

#include <algorithm>
#include <vector>

namespace {

// One thread runs the loops and registers the ends, so the list needs no lock.
std::vector<void (*)()>& Ends() {
  static std::vector<void (*)()> List;
  return List;
}

}  // namespace

void WhenLoopWaits(void (*End)()) {
  auto& List = Ends();
  if (std::find(List.begin(), List.end(), End) == List.end()) List.push_back(End);
}

void LoopWaits() noexcept {
  for (void (*End)() : Ends()) End();
}
