// ks_ifastpaths.cpp - the fast paths' switch and where it starts.
#include "script/ks_ifastpaths.h"

#include <cstdlib>

namespace {
unsigned InitialFastPaths() {
#ifdef VORENTA_SCRIPT_GENERAL_ONLY
  unsigned Set = 0;
#else
  unsigned Set = kfpAll;
#endif
  if (const char* Env = std::getenv("VORENTA_SCRIPT_FAST_PATHS"); Env && *Env) {
    char* End = nullptr;
    const unsigned long V = std::strtoul(Env, &End, 0);
    if (End && !*End) Set = static_cast<unsigned>(V) & kfpAll;
  }
  return Set;
}
}  // namespace

unsigned ksFastPathSet = InitialFastPaths();
