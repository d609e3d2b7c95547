// ks_imemoryreserve.cpp - the reserve for a failed run's clean-up.
#include "script/ks_imemoryreserve.h"

#include <cstddef>
#include <new>

#include <malloc.h>

namespace {

// Enough for the clean-up's lists of what a run made, what other scripts hold and what it
// passed on, for runs of some hundred thousand objects.
constexpr std::size_t kReserveSize = std::size_t(4) << 20;

char*& Reserve() {
  static char* Block = nullptr;
  return Block;
}

}  // namespace

void ksTakeMemoryReserve() noexcept {
  if (!Reserve()) Reserve() = new (std::nothrow) char[kReserveSize];
}

void ksReleaseMemoryReserve() noexcept {
  delete[] Reserve();
  Reserve() = nullptr;
}

void ksGiveMemoryBack() noexcept { malloc_trim(0); }
