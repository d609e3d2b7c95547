// ks_ipooled.cpp - the blocks of TksPooled objects.
//
// Blocks come in sizes of 16, 32, ..., 2048 bytes, so that an expression with its number
// program (about 1.5 KB) is one of them; larger objects go to the general heap. Each thread
// keeps a list of freed blocks per size and the rest of its current slab, so taking and
// freeing a block needs no lock. A block freed on another thread than the one that took it
// joins the freeing thread's list. When a thread ends, its lists and slab rest are kept for
// the next thread that starts taking blocks. Slabs are mapped from the system and kept for the
// life of the process, linked from a global list: freed blocks are reused, never given back.
//
// Under memcheck, in the test builds (NDEBUG not defined), each block is described as a heap block
// of its own, so that leaks and uses after free are found as before; release builds leave these
// requests out, which would cost a few instructions per block. The slabs then come from the
// general heap, not from mmap: memcheck's leak search sets aside a heap block that holds such
// blocks and looks only at the blocks. Slabs described as the chunks of a memory pool instead
// overlap the blocks in the leak search's sorted table, where a pointer may be taken for one
// into the slab: a block still pointed to was then reported definitely lost, and a lost one
// missed. Under the address sanitizer the general heap is used instead, for the same reason.
#include "script/ks_ipooled.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include <pthread.h>
#include <sys/mman.h>

#if defined(__SANITIZE_ADDRESS__)
#define KS_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KS_POOL_OFF 1
#endif
#endif

#if !defined(NDEBUG) && __has_include(<valgrind/memcheck.h>)
#include <valgrind/memcheck.h>
#else
#define KS_POOL_UNREPORTED 1
#define VALGRIND_MALLOCLIKE_BLOCK(Addr, Size, Redzone, Zeroed) ((void)0)
#define VALGRIND_FREELIKE_BLOCK(Addr, Redzone) ((void)0)
#define VALGRIND_MAKE_MEM_DEFINED(Addr, Size) ((void)0)
#define VALGRIND_MAKE_MEM_NOACCESS(Addr, Size) ((void)0)
#endif

#ifndef KS_POOL_OFF
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kSizes = 128;
constexpr std::size_t kLargest = kSizes * kGrain;
constexpr std::size_t kSlabSize = 256 * 1024;

struct TFreeBlock {
  TFreeBlock* Next;
};

// A thread's blocks. Zero-initialised, so that using it needs no constructor call.
struct TThreadBlocks {
  TFreeBlock* Free[kSizes];
  char* SlabNext;
  char* SlabEnd;  // null until the thread first needs a slab
};
thread_local TThreadBlocks tBlocks;

std::atomic<void*> gSlabs{nullptr};  // the last slab mapped; each starts with a link to the one before
std::mutex gLeftLock;
std::vector<TThreadBlocks>* gLeft = nullptr;  // what ended threads left, under gLeftLock
pthread_key_t gThreadEnd;

// Whether memcheck is to be told of each block: asked once.
[[maybe_unused]] bool Reported() {
#ifdef KS_POOL_UNREPORTED
  return false;
#else
  static const bool Under = RUNNING_ON_VALGRIND;
  return Under;
#endif
}

void KeepForNextThread(void*) {
  TThreadBlocks& T = tBlocks;
  std::lock_guard<std::mutex> Lock(gLeftLock);
  if (!gLeft) gLeft = new std::vector<TThreadBlocks>;
  gLeft->push_back(T);
  T = TThreadBlocks{};
}

// A thread's first need of a slab: it takes what an ended thread left, if any, and is told
// when it ends.
void StartThread(TThreadBlocks& T) {
  static const bool KeyMade = pthread_key_create(&gThreadEnd, KeepForNextThread) == 0;
  if (KeyMade) pthread_setspecific(gThreadEnd, &tBlocks);
  std::lock_guard<std::mutex> Lock(gLeftLock);
  if (gLeft && !gLeft->empty()) {
    T = gLeft->back();
    gLeft->pop_back();
  }
}

// A slab under memcheck: a heap block (see the head of this file), never freed either.
void* HeapSlab() {
  void* Slab = std::malloc(kSlabSize);
  if (!Slab) throw std::bad_alloc();
  VALGRIND_MAKE_MEM_NOACCESS(Slab, kSlabSize);
  VALGRIND_MAKE_MEM_DEFINED(Slab, sizeof(void*));
  return Slab;
}

void NewSlab(TThreadBlocks& T) {
  void* Slab;
  if (Reported()) {
    Slab = HeapSlab();
  } else {
    Slab = mmap(nullptr, kSlabSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Slab == MAP_FAILED) throw std::bad_alloc();
  }
  *static_cast<void**>(Slab) = gSlabs.exchange(Slab);
  // The old slab's rest, smaller than the largest block, stays unused.
  T.SlabNext = static_cast<char*>(Slab) + kGrain;
  T.SlabEnd = static_cast<char*>(Slab) + kSlabSize;
}

TFreeBlock* PopFree(TThreadBlocks& T, std::size_t Index) {
  TFreeBlock* F = T.Free[Index];
  if (F) {
    if (Reported()) VALGRIND_MAKE_MEM_DEFINED(F, sizeof(TFreeBlock));
    T.Free[Index] = F->Next;
  }
  return F;
}

// A block when the thread's list of the size is empty.
[[gnu::noinline]] void* NewBlock(TThreadBlocks& T, std::size_t Index) {
  if (!T.SlabEnd) {
    StartThread(T);
    if (TFreeBlock* F = PopFree(T, Index)) return F;
  }
  const std::size_t Bytes = (Index + 1) * kGrain;
  if (static_cast<std::size_t>(T.SlabEnd - T.SlabNext) < Bytes) NewSlab(T);
  void* Block = T.SlabNext;
  T.SlabNext += Bytes;
  return Block;
}

}  // namespace
#endif

void* TksPooled::operator new(std::size_t Size) {
#ifdef KS_POOL_OFF
  return ::operator new(Size);
#else
  if (Size == 0 || Size > kLargest) return ::operator new(Size);
  TThreadBlocks& T = tBlocks;
  const std::size_t Index = (Size - 1) / kGrain;
  void* Block = PopFree(T, Index);
  if (!Block) Block = NewBlock(T, Index);
  if (Reported()) VALGRIND_MALLOCLIKE_BLOCK(Block, Size, 0, 0);
  return Block;
#endif
}

void TksPooled::operator delete(void* Block, std::size_t Size) noexcept {
#ifdef KS_POOL_OFF
  ::operator delete(Block, Size);
#else
  if (!Block) return;
  if (Size == 0 || Size > kLargest) return ::operator delete(Block, Size);
  TThreadBlocks& T = tBlocks;
  const std::size_t Index = (Size - 1) / kGrain;
  auto* F = static_cast<TFreeBlock*>(Block);
  F->Next = T.Free[Index];
  T.Free[Index] = F;
  if (Reported()) VALGRIND_FREELIKE_BLOCK(Block, 0);
#endif
}
