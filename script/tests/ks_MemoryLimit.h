// ks_MemoryLimit.h - the address space of a test's child process held to what it has and some
// room more, and whether room can be had: for runs that use memory up.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

// Holds the address space to what the process has now and Room more; false when it cannot.
inline bool LimitAddressSpace(size_t Room) {
  long Pages = 0;
  if (FILE* F = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(F, "%ld", &Pages) != 1) Pages = 0;
    std::fclose(F);
  }
  const rlim_t Limit = static_cast<rlim_t>(Pages) * sysconf(_SC_PAGESIZE) + Room;
  const rlimit L{Limit, Limit};
  return Pages != 0 && setrlimit(RLIMIT_AS, &L) == 0;
}

// Whether Size bytes can be had in blocks of 64 KB, as a window's drawing asks for them.
inline bool RoomFor(size_t Size) {
  constexpr size_t kBlock = size_t(64) << 10;
  std::vector<std::unique_ptr<char[]>> Blocks;
  Blocks.reserve(Size / kBlock);
  for (size_t Had = 0; Had < Size; Had += kBlock) {
    Blocks.emplace_back(new (std::nothrow) char[kBlock]);
    if (!Blocks.back()) return false;
  }
  return true;
}
