// RecBlockListZk.cpp - the blocked record list.
#include "gridlib/memtable/RecBlockListZk.h"

#include "gridlib/memtable/BlockListZkImpl.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "platform/rtl/SysUtils.h"

// Instantiates the blocked list for records in blocks of 256 and wraps its positional calls with
// bounds checks that raise EListError. A record's block link lives in a member slot of the record,
// or in a hash map for a list made without a slot. Clear and Assign unlink every record before the
// blocks go, so no record keeps pointing at a freed block. TRetiredRows takes a slotted list's
// blocks away whole and unlinks their records later, through Forget or when it ends.
template class TBlockListZk<TMemoryRecordZk, TRecLinksZk, 256>;

namespace {
[[noreturn]] void IndexError(int Index) {
  throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
}
}  // namespace

TRecLinksZk::TBlock* TRecLinksZk::MapGet(const TMemoryRecordZk* Rec) const {
  auto It = FMap.find(Rec);
  return It == FMap.end() ? nullptr : It->second;
}

// With no slot, a null block erases the record's map entry, so the map holds only records still in
// the list.
void TRecLinksZk::Set(TMemoryRecordZk* Rec, TBlock* Block) {
  if (FSlot) {
    Rec->*FSlot = Block;
  } else if (Block) {
    FMap[Rec] = Block;
  } else {
    FMap.erase(Rec);
  }
}

bool TRecBlockListZk::RecordsListHoles = true;

TRecBlockListZk::TRecBlockListZk(TLinkSlot Slot, bool Pooled)
    : TBlockListZk(TRecLinksZk(Slot), Pooled ? TBlockPoolZk::Create() : nullptr) {}

// Blocks handed over to a TRetiredRows keep the pool until they go.
TRecBlockListZk::~TRecBlockListZk() {
  Clear();
  if (TBlockPoolZk* P = Pool()) P->Detach();
}

TMemoryRecordZk* TRecBlockListZk::Items(int Index) const {
  if (Index < 0 || Index >= FCount) IndexError(Index);
  return At(Index);
}

// An unkeyed list answers 0 before the bounds check, so no index raises here.
std::uint64_t TRecBlockListZk::KeyAt(int Index) const {
  if (!FKeyed) return 0;
  if (Index < 0 || Index >= FCount) IndexError(Index);
  return TBlockListZk::KeyAt(Index);
}

void TRecBlockListZk::Insert(int Index, TMemoryRecordZk* Rec, std::uint64_t Key) {
  if (Index < 0 || Index > FCount) IndexError(Index);
  TBlockListZk::Insert(Index, Rec, Key);
}

TMemoryRecordZk* TRecBlockListZk::Extract(int Index) {
  if (Index < 0 || Index >= FCount) IndexError(Index);
  return TBlockListZk::Extract(Index);
}

void TRecBlockListZk::Remove(TMemoryRecordZk* Rec) {
  const int Index = IndexOf(Rec);
  if (Index >= 0) Extract(Index);
}

// NewIndex counts positions after the extraction: Move(0, 2) on five records takes the first out
// and inserts it at 2 of the remaining four. The key is read first because Extract drops it.
void TRecBlockListZk::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  const std::uint64_t Key = KeyAt(CurIndex);
  TMemoryRecordZk* Rec = Extract(CurIndex);
  Insert(NewIndex, Rec, Key);
}

void TRecBlockListZk::Clear() {
  ForEach([this](TMemoryRecordZk* R) { FLinks.Set(R, nullptr); });
  FLinks.ClearMap();
  DropBlocks();
}

void TRecBlockListZk::Assign(const std::vector<TMemoryRecordZk*>& Records, const std::vector<std::uint64_t>* Keys) {
  Clear();
  TBlockListZk::Assign(Records, Keys);
}

TRecBlockListZk::TRetiredRows::TRetiredRows(TRecBlockListZk& List) : FSlot(List.FLinks.Slot()), FCount(List.FCount) {
  if (!FSlot) {
    List.Clear();
    return;
  }
  FBlocks.reserve(List.FBlocks.size());
  for (TBlock* B : List.FBlocks) {
    // The retired mark lets Forget recognise a record still linked to one of these blocks. The
    // blocks are then taken from List.FBlocks before DropBlocks, so they are not freed with the
    // list.
    B->Pos = TRecLinksZk::kRetired;
    FBlocks.emplace_back(B);
  }
  List.FBlocks.clear();
  List.DropBlocks();
}

// Records no walk met still point at these blocks: they are let go before the blocks are.
TRecBlockListZk::TRetiredRows::~TRetiredRows() {
  // Once every record has been forgotten, no walk over the blocks is needed; null items are holes.
  if (FForgotten == FCount) return;
  for (const auto& B : FBlocks)
    for (TMemoryRecordZk* R : B->Items)
      if (R) Forget(R);
}
