// ZeroedArrayZk.cpp - zeroed memory mapped in huge pages, or from calloc.
#include "gridlib/memtable/ZeroedArrayZk.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

// Twice as much is mapped and the unaligned ends given back.
void* MapHugeZeroedZk(std::size_t Bytes) {
  const std::size_t Align = kHugePageBytesZk;
  // Mapping Align more than needed ensures that a 2 MB boundary with Bytes after it falls inside
  // the mapping.
  void* Raw = mmap(nullptr, Bytes + Align, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) throw std::bad_alloc();
  const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
  const std::uintptr_t Aligned = (Start + Align - 1) & ~(Align - 1);
  // For a mapping starting 0.5 MB past a boundary, this frees the 1.5 MB head, and the next step
  // frees the 0.5 MB tail.
  if (Aligned > Start) munmap(Raw, Aligned - Start);
  const std::uintptr_t Tail = Aligned + Bytes;
  if (Start + Bytes + Align > Tail) munmap(reinterpret_cast<void*>(Tail), Start + Bytes + Align - Tail);
  madvise(reinterpret_cast<void*>(Aligned), Bytes, MADV_HUGEPAGE);
  return reinterpret_cast<void*>(Aligned);
}

void UnmapHugeZk(void* P, std::size_t Bytes) {
  // A null pointer is ignored, as for an array that was never mapped.
  if (P) munmap(P, Bytes);
}

void* CallocZk(std::size_t Count, std::size_t Size) {
  void* P = std::calloc(Count, Size);
  // A failed allocation throws, as new does, so callers never see null.
  if (!P) throw std::bad_alloc();
  return P;
}

void FreeZk(void* P) { std::free(P); }
