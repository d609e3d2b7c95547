// vqrXMLItemPool.cpp - item slots in blocks of their own (see the header for why).
//
// Each block is BlockSize bytes at a BlockSize boundary, so the block of a slot is found by
// masking its address. A block starts with its header; slots follow, handed out first from
// the block's freed slots, then from its never-used tail. Blocks with room are chained; one
// lock guards the whole pool (items are made and freed by any thread).
#include "report/core/vqrXMLItemPool.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "report/core/vqrXML.h"

#if defined(__SANITIZE_ADDRESS__)
#define VQR_ITEM_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define VQR_ITEM_POOL_OFF 1
#endif
#endif

namespace {

#ifdef VQR_ITEM_POOL_OFF
constexpr bool kEnabledAtStart = false;
#else
constexpr bool kEnabledAtStart = true;
#endif

constexpr std::size_t kBlockSize = TvqrXMLItemPool::BlockSize;
constexpr std::size_t kSlot =
    (sizeof(TvqrXMLItem) + alignof(TvqrXMLItem) - 1) / alignof(TvqrXMLItem) * alignof(TvqrXMLItem);

struct TBlock {
  TBlock* Prev = nullptr;  // in the chain of blocks with room
  TBlock* Next = nullptr;
  void* FreeSlots = nullptr;  // freed slots, each holding the next one in its first word
  char* Unused = nullptr;     // the first slot never handed out
  char* Limit = nullptr;      // the end of the slots
  std::size_t Live = 0;
  bool Chained = false;

  bool HasRoom() const { return FreeSlots || Unused + kSlot <= Limit; }
};

constexpr std::size_t kFirstSlot = (sizeof(TBlock) + 63) / 64 * 64;
// What the first block holds: enough for the few items most programs keep, on ordinary pages.
constexpr std::size_t kFirstBlockUse = std::size_t{256} << 10;

// Held for a few instructions at a time (a new block's system calls aside): cheaper than a
// mutex's calls, which cost as much as the rest of a slot's taking or giving back.
class TSpinLock {
public:
  void lock() {
    while (FHeld.exchange(true, std::memory_order_acquire))
      while (FHeld.load(std::memory_order_relaxed)) std::this_thread::yield();
  }
  void unlock() { FHeld.store(false, std::memory_order_release); }

private:
  std::atomic<bool> FHeld{false};
};

struct TState {
  TSpinLock Lock;
  std::atomic<bool> Enabled{kEnabledAtStart};
  std::vector<TBlock*> Blocks;  // by address
  TBlock* Open = nullptr;       // blocks with room
  std::size_t Live = 0;
};

// Never destroyed: items may still be freed while the program's statics are destroyed.
TState& State() {
  static TState* const S = new TState;
  return *S;
}

void Chain(TState& S, TBlock* B) {
  B->Prev = nullptr;
  B->Next = S.Open;
  if (S.Open) S.Open->Prev = B;
  S.Open = B;
  B->Chained = true;
}

void Unchain(TState& S, TBlock* B) {
  if (B->Prev) B->Prev->Next = B->Next;
  else S.Open = B->Next;
  if (B->Next) B->Next->Prev = B->Prev;
  B->Prev = B->Next = nullptr;
  B->Chained = false;
}

// A new block at a block boundary, chained; nullptr when the system has no memory for it.
TBlock* NewBlock(TState& S) {
  void* Mapped = mmap(nullptr, 2 * kBlockSize, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (Mapped == MAP_FAILED) return nullptr;
  const auto Start = reinterpret_cast<std::uintptr_t>(Mapped);
  const std::uintptr_t Aligned = (Start + kBlockSize - 1) & ~(kBlockSize - 1);
  if (Aligned > Start) munmap(Mapped, Aligned - Start);
  if (Aligned + kBlockSize < Start + 2 * kBlockSize)
    munmap(reinterpret_cast<void*>(Aligned + kBlockSize), Start + kBlockSize - Aligned);
  // The first block serves the few items most programs keep on ordinary pages, so start-up
  // stays small; a further block means a long document, where one fault per block beats one
  // per page.
  const bool First = S.Blocks.empty();
  if (!First) madvise(reinterpret_cast<void*>(Aligned), kBlockSize, MADV_HUGEPAGE);
  auto* B = new (reinterpret_cast<void*>(Aligned)) TBlock;
  B->Unused = reinterpret_cast<char*>(B) + kFirstSlot;
  B->Limit = reinterpret_cast<char*>(B) + (First ? kFirstBlockUse : kBlockSize);
  S.Blocks.insert(std::upper_bound(S.Blocks.begin(), S.Blocks.end(), B), B);
  Chain(S, B);
  return B;
}

void ReleaseBlock(TState& S, TBlock* B) {
  if (B->Chained) Unchain(S, B);
  S.Blocks.erase(std::lower_bound(S.Blocks.begin(), S.Blocks.end(), B));
  B->~TBlock();
  munmap(B, kBlockSize);
}

void* TakeSlot(TState& S) {
  TBlock* B = S.Open ? S.Open : NewBlock(S);
  if (!B) return nullptr;
  void* Slot;
  if (B->FreeSlots) {
    Slot = B->FreeSlots;
    B->FreeSlots = *static_cast<void**>(Slot);
  } else {
    Slot = B->Unused;
    B->Unused += kSlot;
  }
  ++B->Live;
  ++S.Live;
  if (!B->HasRoom()) Unchain(S, B);
  return Slot;
}

void GiveBack(TState& S, TBlock* B, void* Slot) {
  *static_cast<void**>(Slot) = B->FreeSlots;
  B->FreeSlots = Slot;
  --B->Live;
  --S.Live;
  if (!B->Chained) Chain(S, B);
  // An empty block goes back to the system unless it is the only one.
  if (B->Live == 0 && S.Blocks.size() > 1) ReleaseBlock(S, B);
}

}  // namespace

void* TvqrXMLItemPool::Allocate(std::size_t Size) {
  TState& S = State();
  if (Size == kSlot && S.Enabled.load(std::memory_order_relaxed)) {
    std::lock_guard<TSpinLock> Guard(S.Lock);
    if (void* Slot = TakeSlot(S)) return Slot;
  }
  return ::operator new(Size);
}

void TvqrXMLItemPool::Free(void* Slot, std::size_t Size) {
  if (!Slot) return;
  TState& S = State();
  if (Size == kSlot) {
    auto* B = reinterpret_cast<TBlock*>(reinterpret_cast<std::uintptr_t>(Slot) & ~(kBlockSize - 1));
    std::lock_guard<TSpinLock> Guard(S.Lock);
    if (std::binary_search(S.Blocks.begin(), S.Blocks.end(), B)) {
      GiveBack(S, B, Slot);
      return;
    }
  }
  ::operator delete(Slot, Size);
}

bool TvqrXMLItemPool::Enabled() { return State().Enabled.load(std::memory_order_relaxed); }

void TvqrXMLItemPool::SetEnabled(bool Value) {
#ifdef VQR_ITEM_POOL_OFF
  Value = false;
#endif
  State().Enabled.store(Value, std::memory_order_relaxed);
}

std::size_t TvqrXMLItemPool::BlockCount() {
  TState& S = State();
  std::lock_guard<TSpinLock> Guard(S.Lock);
  return S.Blocks.size();
}

std::size_t TvqrXMLItemPool::LiveCount() {
  TState& S = State();
  std::lock_guard<TSpinLock> Guard(S.Lock);
  return S.Live;
}
