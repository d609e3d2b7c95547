// BlockPoolZk.cpp - slots of a few sizes cut from huge-page regions, freed slots reused.
#include "gridlib/memtable/BlockPoolZk.h"

#include <atomic>
#include <bit>
#include <new>

#include "gridlib/memtable/PoisonZk.h"
#include "gridlib/memtable/ZeroedArrayZk.h"

namespace {
std::atomic<std::size_t> GMappedBytes{0};
}  // namespace

std::size_t TBlockPoolZk::HeapBytes = std::size_t{4} << 20;
bool TBlockPoolZk::SmallSlotsApart = true;

std::size_t TBlockPoolZk::MappedBytes() { return GMappedBytes.load(); }

// Steps of 16 bytes up to 256, then four sizes between each power of two and the next (a slot
// wastes at most a fifth of itself). The buffers of a blocked list are mostly a power of two.
std::size_t TBlockPoolZk::ClassOf(std::size_t Bytes) {
  if (Bytes <= 256) return Bytes ? (Bytes + 15) / 16 - 1 : 0;
  const unsigned Power = std::bit_width(Bytes - 1) - 1;  // 2^Power < Bytes <= 2^(Power + 1)
  const std::size_t Step = (std::size_t{1} << Power) / 4;
  const std::size_t Quarter = (Bytes - (std::size_t{1} << Power) + Step - 1) / Step;  // 1 to 4
  return 16 + (Power - 8) * 4 + Quarter - 1;
}

std::size_t TBlockPoolZk::SlotBytes(std::size_t Class) {
  if (Class < 16) return (Class + 1) * 16;
  const std::size_t Power = 8 + (Class - 16) / 4;
  return (std::size_t{1} << Power) + ((Class - 16) % 4 + 1) * ((std::size_t{1} << Power) / 4);
}

TBlockPoolZk::~TBlockPoolZk() { ReleaseRegions(); }

void TBlockPoolZk::Detach() {
  FDetached = true;
  if (FLive == 0) delete this;
}

void TBlockPoolZk::Gone() {
  if (--FLive == 0 && FDetached) delete this;
}

void* TBlockPoolZk::Take(TBlockPoolZk* Pool, std::size_t Bytes) {
  if (Pool && Bytes <= kLargestSlot && (Pool->HasRegions() || Pool->FHeapBytes >= HeapBytes))
    return Pool->TakeSlot(Bytes);
  if (Bytes > kLargestSlot) Pool = nullptr;
  auto* Slot = static_cast<unsigned char*>(::operator new(sizeof(THeader) + Bytes));
  new (Slot) THeader{Pool, false};
  if (Pool) {
    Pool->FHeapBytes += Bytes;
    ++Pool->FLive;
  }
  return Slot + sizeof(THeader);
}

void TBlockPoolZk::Give(void* P, std::size_t Bytes) {
  if (!P) return;
  unsigned char* Slot = static_cast<unsigned char*>(P) - sizeof(THeader);
  const THeader Header = *reinterpret_cast<THeader*>(Slot);
  if (Header.Mapped) return Header.Pool->GiveSlot(Slot, Bytes);
  ::operator delete(Slot);
  if (Header.Pool) {
    Header.Pool->FHeapBytes -= Bytes;
    if (Header.Pool->FMappedLive == 0) Header.Pool->ReleaseRegionsWhenSmall();
    Header.Pool->Gone();
  }
}

void* TBlockPoolZk::TakeSlot(std::size_t Bytes) {
  const std::size_t Class = ClassOf(Bytes);
  const std::size_t Size = sizeof(THeader) + SlotBytes(Class);
  unsigned char* Slot;
  if (!FRegions) FRegions = new TRegions;
  if (TFreeSlot* Free = FRegions->Free[Class]) {
    VORENTA_UNPOISON(Free, Size);
    FRegions->Free[Class] = Free->Next;
    Slot = reinterpret_cast<unsigned char*>(Free);
  } else {
    Slot = Carve(Size);
  }
  ++FLive;
  ++FMappedLive;
  new (Slot) THeader{this, true};
  return Slot + sizeof(THeader);
}

unsigned char* TBlockPoolZk::Carve(std::size_t Size) {
  TCursor& At = FRegions->Cursors[SmallSlotsApart && Size <= kSmallSlot];
  if (static_cast<std::size_t>(At.End - At.Next) < Size) {
    // The rest of the region (less than the largest slot) stays unused.
    FRegions->Maps.reserve(FRegions->Maps.size() + 1);
    At.Next = static_cast<unsigned char*>(MapHugeZeroedZk(kRegionBytes));
    At.End = At.Next + kRegionBytes;
    FRegions->Maps.push_back(At.Next);
    GMappedBytes += kRegionBytes;
    VORENTA_POISON(At.Next, kRegionBytes);
  }
  unsigned char* Slot = At.Next;
  At.Next += Size;
  VORENTA_UNPOISON(Slot, Size);
  return Slot;
}

void TBlockPoolZk::GiveSlot(unsigned char* Slot, std::size_t Bytes) {
  const std::size_t Class = ClassOf(Bytes);
  auto* Free = reinterpret_cast<TFreeSlot*>(Slot);
  Free->Next = FRegions->Free[Class];
  FRegions->Free[Class] = Free;
  VORENTA_POISON(Slot, sizeof(THeader) + SlotBytes(Class));
  if (--FMappedLive == 0) ReleaseRegionsWhenSmall();
  Gone();
}

// With no slot of its regions taken, a pool whose owner has shrunk well below HeapBytes (a list
// emptied) gives the regions back and takes from the heap again. An owner still large keeps
// them: one block taken and given back over and over at that size would otherwise map and zero
// a region of 2 MB each time.
void TBlockPoolZk::ReleaseRegionsWhenSmall() {
  if (HasRegions() && (FHeapBytes == 0 || FHeapBytes < HeapBytes / 2)) ReleaseRegions();
}

void TBlockPoolZk::ReleaseRegions() {
  if (!FRegions) return;
  for (void* Region : FRegions->Maps) {
    VORENTA_UNPOISON(Region, kRegionBytes);
    UnmapHugeZk(Region, kRegionBytes);
    GMappedBytes -= kRegionBytes;
  }
  delete FRegions;
  FRegions = nullptr;
}
