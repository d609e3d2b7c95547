// RecordArenaZk.cpp - records cut from aligned chunks, freed places reused.
#include "gridlib/memtable/RecordArenaZk.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <mutex>
#include <cstdint>
#include <new>

#include "gridlib/memtable/PoisonZk.h"
#include "gridlib/memtable/ZeroedArrayZk.h"

namespace {
std::atomic<std::size_t> GMappedBytes{0};

// Chunks and regions given back by arenas, up to 128 MB in all, kept for the next arena: a table
// opened again would otherwise fault in every page of its memory anew (malloc keeps freed memory
// the same way). Pages marked free to the kernel (MADV_FREE) cost more to use again than they
// save.
struct TChunkPool {
  std::mutex Lock;
  std::vector<void*> Chunks;
  std::vector<void*> Regions;
  static constexpr std::size_t kMaxChunks = 64;
  static constexpr std::size_t kMaxRegions = 56;
};
TChunkPool& Pool() {
  static TChunkPool* P = new TChunkPool;  // never destroyed: arenas may go after static destruction
  return *P;
}

constexpr std::size_t kHeaderBytes = 16;  // keeps the places 16-byte aligned at the start

std::size_t RoundUp(std::size_t Bytes) {
  return (Bytes + TRecordArenaZk::kGranule - 1) / TRecordArenaZk::kGranule * TRecordArenaZk::kGranule;
}

// The last of List (taken out), or nullptr when it is empty.
void* TakePooled(std::vector<void*> TChunkPool::*List) {
  TChunkPool& P = Pool();
  std::lock_guard<std::mutex> Guard(P.Lock);
  std::vector<void*>& Items = P.*List;
  if (Items.empty()) return nullptr;
  void* Item = Items.back();
  Items.pop_back();
  return Item;
}

// False when the pool is full.
bool GivePooled(std::vector<void*> TChunkPool::*List, std::size_t Max, void* Item) {
  TChunkPool& P = Pool();
  std::lock_guard<std::mutex> Guard(P.Lock);
  std::vector<void*>& Items = P.*List;
  if (Items.size() >= Max) return false;
  Items.push_back(Item);
  return true;
}

// kChunkBytes at an address aligned to kChunkBytes: twice as much is mapped and the
// unaligned ends given back.
void* MapAlignedChunk() {
  GMappedBytes += TRecordArenaZk::kChunkBytes;
  if (void* Chunk = TakePooled(&TChunkPool::Chunks)) return Chunk;
  const std::size_t Size = TRecordArenaZk::kChunkBytes;
  void* Raw = mmap(nullptr, 2 * Size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Raw == MAP_FAILED) {
    GMappedBytes -= Size;
    throw std::bad_alloc();
  }
  const auto Start = reinterpret_cast<std::uintptr_t>(Raw);
  const std::uintptr_t Aligned = (Start + Size - 1) & ~(Size - 1);
  if (Aligned > Start) munmap(Raw, Aligned - Start);
  const std::uintptr_t Tail = Aligned + Size;
  if (Start + 2 * Size > Tail) munmap(reinterpret_cast<void*>(Tail), Start + 2 * Size - Tail);
  return reinterpret_cast<void*>(Aligned);
}

void UnmapChunk(void* Chunk) {
  GMappedBytes -= TRecordArenaZk::kChunkBytes;
  if (!GivePooled(&TChunkPool::Chunks, TChunkPool::kMaxChunks, Chunk)) munmap(Chunk, TRecordArenaZk::kChunkBytes);
}

void* MapRegion() {
  GMappedBytes += TRecordArenaZk::kRegionBytes;
  if (void* Region = TakePooled(&TChunkPool::Regions)) return Region;
  try {
    return MapHugeZeroedZk(TRecordArenaZk::kRegionBytes);
  } catch (...) {
    GMappedBytes -= TRecordArenaZk::kRegionBytes;
    throw;
  }
}

void UnmapRegion(void* Region) {
  GMappedBytes -= TRecordArenaZk::kRegionBytes;
  if (!GivePooled(&TChunkPool::Regions, TChunkPool::kMaxRegions, Region))
    UnmapHugeZk(Region, TRecordArenaZk::kRegionBytes);
}
}  // namespace

std::size_t TRecordArenaZk::MappedBytes() { return GMappedBytes.load(); }

TRecordArenaZk::~TRecordArenaZk() { ReleaseChunks(); }

void TRecordArenaZk::Detach() {
  FDetached = true;
  if (FLive == 0) delete this;
}

void* TRecordArenaZk::Allocate(std::size_t Bytes, std::uint8_t& SizeClass) {
  const std::size_t Size = RoundUp(Bytes);
  const std::size_t Class = Size / kGranule;
  if (Class > kLargestClass || FHeapRecords < kHeapRecords) {
    if (Class <= kLargestClass) ++FHeapRecords;
    SizeClass = 0;
    return ::operator new(Bytes);
  }
  SizeClass = static_cast<std::uint8_t>(Class);
  ++FLive;
  if (!FFree) FFree = std::make_unique<TFreePlace*[]>(kLargestClass + 1);
  if (TFreePlace* Place = FFree[Class]) {
    VORENTA_UNPOISON(Place, Size);
    FFree[Class] = Place->Next;
    return Place;
  }
  return Carve(Size);
}

void* TRecordArenaZk::Carve(std::size_t Size) {
  if (static_cast<std::size_t>(FEnd - FNext) < Size) NewChunk();
  void* P = FNext;
  FNext += Size;
  VORENTA_UNPOISON(P, Size);
  return P;
}

void TRecordArenaZk::NewChunk() {
  unsigned char* Chunk;
  if (FChunks.size() < kSingleChunks) {
    FChunks.reserve(FChunks.size() + 1);
    Chunk = static_cast<unsigned char*>(MapAlignedChunk());
    FChunks.push_back(Chunk);
  } else {
    if (FRegionChunksLeft == 0) {
      FRegions.reserve(FRegions.size() + 1);
      FRegions.push_back(MapRegion());
      FRegionChunksLeft = kRegionChunks;
    }
    Chunk = static_cast<unsigned char*>(FRegions.back()) + (kRegionChunks - FRegionChunksLeft) * kChunkBytes;
    --FRegionChunksLeft;
  }
  reinterpret_cast<TChunkHeader*>(Chunk)->Arena = this;
  FNext = Chunk + kHeaderBytes;
  FEnd = Chunk + kChunkBytes;
  VORENTA_POISON(FNext, FEnd - FNext);
}

void TRecordArenaZk::Free(void* P, std::uint8_t SizeClass) {
  if (!P) return;
  if (SizeClass == 0) return ::operator delete(P);
  const auto Chunk = reinterpret_cast<std::uintptr_t>(P) & ~(kChunkBytes - 1);
  reinterpret_cast<TChunkHeader*>(Chunk)->Arena->Release(P, SizeClass);
}

bool TRecordArenaZk::OwnerFrees = true;

void TRecordArenaZk::FreeOwn(void* P, std::uint8_t SizeClass) {
  if (!OwnerFrees || !P || SizeClass == 0) return Free(P, SizeClass);
  assert(reinterpret_cast<TChunkHeader*>(reinterpret_cast<std::uintptr_t>(P) & ~(kChunkBytes - 1))->Arena == this);
  Release(P, SizeClass);
}

void TRecordArenaZk::Release(void* P, std::uint8_t SizeClass) {
  if (--FLive == 0) {
    // The last record: the chunks go back now (a cleared table keeps no memory).
    ReleaseChunks();
    if (FDetached) delete this;
    return;
  }
  auto* Place = static_cast<TFreePlace*>(P);
  Place->Next = FFree[SizeClass];
  FFree[SizeClass] = Place;
  VORENTA_POISON(Place, std::size_t{SizeClass} * kGranule);
}

void TRecordArenaZk::ReleaseChunks() {
  for (void* Chunk : FChunks) {
    VORENTA_UNPOISON(Chunk, kChunkBytes);
    UnmapChunk(Chunk);
  }
  FChunks.clear();
  FChunks.shrink_to_fit();
  for (void* Region : FRegions) {
    VORENTA_UNPOISON(Region, kRegionBytes);
    UnmapRegion(Region);
  }
  FRegions.clear();
  FRegions.shrink_to_fit();
  FRegionChunksLeft = 0;
  FNext = FEnd = nullptr;
  if (FFree) std::fill_n(FFree.get(), kLargestClass + 1, nullptr);
}
