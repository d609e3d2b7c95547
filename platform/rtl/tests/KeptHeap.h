// KeptHeap.h - keeps the memory a test frees with the process while the test runs, and gives
// it back at its end. A test that makes and frees a hundred thousand objects in each of its
// steps otherwise spends most of its time in first-touch page faults: malloc unmaps a thread's
// heap as soon as it is empty, so each step faults every page of its memory in anew.
#pragma once

#include <malloc.h>

#include <cstddef>

class TKeptHeap {
public:
  TKeptHeap() { mallopt(M_TOP_PAD, static_cast<int>(kKeptBytes)); }
  ~TKeptHeap() {
    mallopt(M_TOP_PAD, static_cast<int>(kDefaultPad));
    malloc_trim(0);
  }
  TKeptHeap(const TKeptHeap&) = delete;
  TKeptHeap& operator=(const TKeptHeap&) = delete;

private:
  // More than a thread heap's largest size (64 MB): no heap of a thread is unmapped or shrunk.
  static constexpr std::size_t kKeptBytes = std::size_t{256} << 20;
  static constexpr std::size_t kDefaultPad = std::size_t{128} << 10;  // malloc's own
};
