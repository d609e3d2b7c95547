// BlockListZkImpl.h - the blocked list's members, included by the file of each kind of list,
// which instantiates it where its item type is complete.
#pragma once

#include "gridlib/memtable/BlockListZk.h"

template <class TItem, class TLinks, std::size_t BlockSize>
std::size_t TBlockListZk<TItem, TLinks, BlockSize>::SearchBlock(int Index, int& Start) const {
  if (Index >= FCount) {
    Start = FCount - static_cast<int>(LiveOf(*FTail));
    return FBlocks.size() - 1;
  }
  if (FLastStart >= 0 && FLastBlock < FBlocks.size() && Index >= FLastStart &&
      Index < FLastStart + static_cast<int>(LiveOf(BlockAt(FLastBlock)))) {
    Start = FLastStart;
    return FLastBlock;
  }
  if (LastBlockByCount) {
    if (const int TailStart = FCount - static_cast<int>(LiveOf(*FTail)); Index >= TailStart) {
      Start = FLastStart = TailStart;
      return FLastBlock = FBlocks.size() - 1;
    }
  }
  FLastBlock = FCounts.Find(Index, Start);
  FLastStart = Start;
  return FLastBlock;
}

template <class TItem, class TLinks, std::size_t BlockSize>
std::size_t TBlockListZk<TItem, TLinks, BlockSize>::FindPos(const TBlock& B) const {
  const std::size_t N = FBlocks.size();
  const std::size_t From = std::min(B.Pos, N - 1);
  for (std::size_t D = 0; D < N; ++D) {
    if (From + D < N && FBlocks[From + D] == &B) return B.Pos = From + D;
    if (D <= From && FBlocks[From - D] == &B) return B.Pos = From - D;
  }
  return B.Pos;  // not of this list: unreachable for a linked item
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::Reorganize(std::size_t From) {
  for (std::size_t I = From; I < FBlocks.size(); ++I) FBlocks[I]->Pos = I;
  FCounts.Rebuild(FBlocks.size(), [this](std::size_t I) { return static_cast<int>(LiveOf(*FBlocks[I])); });
  FLastStart = -1;
  ForgetFound();
}

template <class TItem, class TLinks, std::size_t BlockSize>
TItem* TBlockListZk<TItem, TLinks, BlockSize>::SearchItem(int Index) const {
  if (Index == FCount - 1) return FLastItem;
  if (std::size_t FoundBlock, FoundSlot; Found(Index, FoundBlock, FoundSlot)) {
    FLastRead = Index;
    return BlockAt(FoundBlock).Items[FoundSlot];
  }
  int Start;
  const TBlock& B = BlockAt(FindBlock(Index, Start));
  const std::size_t I = SlotAt(B, static_cast<std::size_t>(Index - Start));
  // Items read in order (a grid, an export, a walk) lie scattered in memory: the one a few
  // places on is fetched meanwhile. A read out of order (the row a post or a locate lands on)
  // fetches nothing it will not read.
  if (Index == FLastRead + 1) Prefetch(B.Items, I + kWalkAhead);
  FLastRead = Index;
  return B.Items[I];
}

template <class TItem, class TLinks, std::size_t BlockSize>
std::uint64_t TBlockListZk<TItem, TLinks, BlockSize>::KeyAt(int Index) const {
  if (!FKeyed) return 0;
  int Start;
  const TBlock& B = *FBlocks[FindBlock(Index, Start)];
  return B.Keys[SlotAt(B, static_cast<std::size_t>(Index - Start))];
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::SetKeyAt(int Index, std::uint64_t Key) {
  if (!FKeyed) return;
  int Start;
  TBlock& B = *FBlocks[FindBlock(Index, Start)];
  B.Keys[SlotAt(B, static_cast<std::size_t>(Index - Start))] = Key;
}

template <class TItem, class TLinks, std::size_t BlockSize>
int TBlockListZk<TItem, TLinks, BlockSize>::SearchIndex(const TItem* Item) const {
  // The position is mostly used at once (an item found, then extracted or read): the block
  // is what FindBlock will look for. The last item (a tree's last row, the last child a delete
  // from the end takes out) is known without its link or a search of its block.
  if (Item && Item == FLastItem) {
    FLastBlock = FBlocks.size() - 1;
    FLastStart = StartOf(FLastBlock);
    return FCount - 1;
  }
  const TBlock* B = Item ? FLinks.Get(Item) : nullptr;
  if (!B) return -1;
  FLastBlock = PosOf(*B);
  FLastStart = StartOf(FLastBlock);
  return FLastStart + static_cast<int>(LocalAt(*B, PlaceIn(*B, Item)));
}

template <class TItem, class TLinks, std::size_t BlockSize>
int TBlockListZk<TItem, TLinks, BlockSize>::IndexOf(const TItem* Item, std::uint32_t& Place) const {
  if (Item && Item == FLastItem) {
    Place = LastPlace();
    const int Index = IndexOf(Item);
    NoteFound(Index, FLastBlock, Place);
    return Index;
  }
  const TBlock* B = Item ? FLinks.Get(Item) : nullptr;
  if (!B) return -1;
  // A split of its block since moved it BlockSize slots up, into a block of its own: a list
  // filled by appending splits each block so, and no block then holds a slot that far on.
  std::size_t Slot = Place;
  if (Slot >= B->Items.size() && Slot >= BlockSize) Slot -= BlockSize;
  if (Slot >= B->Items.size() || B->Items[Slot] != Item) Slot = PlaceIn(*B, Item);
  Place = static_cast<std::uint32_t>(Slot);
  FLastBlock = PosOf(*B);
  FLastStart = StartOf(FLastBlock);
  const int Index = FLastStart + static_cast<int>(LocalAt(*B, Slot));
  NoteFound(Index, FLastBlock, Slot);
  return Index;
}

template <class TItem, class TLinks, std::size_t BlockSize>
TItem* TBlockListZk<TItem, TLinks, BlockSize>::Next(const TItem* Item) const {
  const TBlock* B = FLinks.Get(Item);
  if (!B) return nullptr;
  std::size_t At = PlaceIn(*B, Item) + 1;
  if constexpr (kHoles)
    while (At < B->Items.size() && !B->Items[At]) ++At;
  if (At < B->Items.size()) return B->Items[At];
  const std::size_t Pos = PosOf(*B);
  if (Pos + 1 == FBlocks.size()) return nullptr;
  const TBlock& After = *FBlocks[Pos + 1];
  return After.Items[SlotAt(After, 0)];
}

template <class TItem, class TLinks, std::size_t BlockSize>
TItem* TBlockListZk<TItem, TLinks, BlockSize>::Prev(const TItem* Item) const {
  const TBlock* B = FLinks.Get(Item);
  if (!B) return nullptr;
  std::size_t At = PlaceIn(*B, Item);
  if constexpr (kHoles)
    while (At > 0 && !B->Items[At - 1]) --At;
  if (At > 0) return B->Items[At - 1];
  const std::size_t Pos = PosOf(*B);
  return Pos > 0 ? FBlocks[Pos - 1]->Items.back() : nullptr;
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::Split(std::size_t BlockIndex) {
  TBlock& B = *FBlocks[BlockIndex];
  auto Tail = NewBlock();
  Tail->Items.assign(B.Items.begin() + static_cast<std::ptrdiff_t>(BlockSize), B.Items.end());
  B.Items.resize(BlockSize);
  if (FKeyed) {
    Tail->Keys.assign(B.Keys.begin() + static_cast<std::ptrdiff_t>(BlockSize), B.Keys.end());
    B.Keys.resize(BlockSize);
  }
  for (std::size_t I = 0; I < Tail->Items.size(); ++I) Link(Tail->Items[I], Tail.get(), I);
  const int Moved = static_cast<int>(Tail->Items.size());
  if (BlockIndex + 1 == FBlocks.size()) {
    // The last block (a list filled by appending): nothing before the new block moves, and
    // the full block gives back the room it grew for, which appending will not use again.
    B.Items.shrink_to_fit();
    B.Keys.shrink_to_fit();
    Tail->Pos = FBlocks.size();
    PutBlock(FBlocks.size(), std::move(Tail));
    NoteTail();
    if (FBlocks.size() == 2) {
      Reorganize();  // the one block had no counts tree
      return;
    }
    FCounts.Add(BlockIndex, -Moved);
    FCounts.Append(Moved);
    FLastStart = -1;
    return;
  }
  Tail->Pos = BlockIndex + 1;
  PutBlock(BlockIndex + 1, std::move(Tail));
  FCounts.Split(BlockIndex, Moved);
  FLastStart = -1;
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::Insert(int Index, TItem* Item, std::uint64_t Key) {
  if (FBlocks.empty()) {
    PutBlock(0, NewBlock());
    Reorganize();
    NoteTail();
  }
  ForgetFound();
  if constexpr (kShortEnds)
    if (ShortEnds && Index == FCount) return InsertLast(Item, Key);
  int Start;
  const std::size_t BI = FindBlock(Index, Start);
  TBlock& B = BlockAt(BI);
  if constexpr (kHoles) CloseHoles(B);
  B.Items.insert(B.Items.begin() + (Index - Start), Item);
  if (FKeyed) B.Keys.insert(B.Keys.begin() + (Index - Start), Key);
  Link(Item, &B, static_cast<std::size_t>(Index - Start));
  ++FCount;
  if (&B == FTail) FLastItem = B.Items.back();
  FLastStart = -1;
  FCounts.Add(BI, 1);
  if (B.Items.size() >= 2 * BlockSize) Split(BI);
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::InsertAfter(const TItem* Before, TItem* Item, std::uint64_t Key) {
  if (!Before) return Insert(0, Item, Key);
  ForgetFound();
  TBlock& B = *FLinks.Get(Before);
  if constexpr (kHoles) CloseHoles(B);
  const auto At = static_cast<std::ptrdiff_t>(PlaceIn(B, Before)) + 1;
  B.Items.insert(B.Items.begin() + At, Item);
  if (FKeyed) B.Keys.insert(B.Keys.begin() + At, Key);
  Link(Item, &B, static_cast<std::size_t>(At));
  ++FCount;
  if (&B == FTail) FLastItem = B.Items.back();
  FLastStart = -1;
  const std::size_t BI = PosOf(B);
  FCounts.Add(BI, 1);
  if (B.Items.size() >= 2 * BlockSize) Split(BI);
}

template <class TItem, class TLinks, std::size_t BlockSize>
TItem* TBlockListZk<TItem, TLinks, BlockSize>::ExtractInBlock(int Index) {
  std::size_t BI, Slot;
  TBlock* Block;
  if (Found(Index, BI, Slot)) {
    Block = &BlockAt(BI);
  } else {
    int Start;
    BI = FindBlock(Index, Start);
    Block = &BlockAt(BI);
    Slot = SlotAt(*Block, static_cast<std::size_t>(Index - Start));
  }
  ForgetFound();
  TBlock& B = *Block;
  TItem* Item = B.Items[Slot];
  TakeOut(B, Slot);
  FLinks.Set(Item, nullptr);
  --FCount;
  FLastStart = -1;
  if (B.Items.empty() && BI + 1 == FBlocks.size()) {
    // The last block (a list emptied from its end): nothing before it moves.
    FreeBlock(BI);
    FCounts.RemoveLast();
    NoteTail();
  } else if (B.Items.empty()) {
    // No block is read: the ones after it keep their stale positions, and the counts come out
    // of the tree rather than from every block (each a cache miss in a long list).
    FreeBlock(BI);
    FCounts.Remove(BI);
  } else {
    FCounts.Add(BI, -1);
    if (&B == FTail) FLastItem = B.Items.back();
  }
  return Item;
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::InsertLast(TItem* Item, std::uint64_t Key) {
  TBlock& B = *FTail;
  B.Items.push_back(Item);
  if (FKeyed) B.Keys.push_back(Key);
  Link(Item, &B, B.Items.size() - 1);
  ++FCount;
  FLastItem = Item;
  FLastStart = -1;
  const std::size_t BI = FBlocks.size() - 1;
  FCounts.Add(BI, 1);
  if (B.Items.size() >= 2 * BlockSize) Split(BI);
}

template <class TItem, class TLinks, std::size_t BlockSize>
TItem* TBlockListZk<TItem, TLinks, BlockSize>::ExtractLast() {
  TItem* Item = FLastItem;
  TBlock& B = *FTail;
  B.Items.pop_back();
  if (FKeyed) B.Keys.pop_back();
  FLinks.Set(Item, nullptr);
  --FCount;
  FLastStart = -1;
  if (!B.Items.empty()) {
    FCounts.Add(FBlocks.size() - 1, -1);
    FLastItem = B.Items.back();
    return Item;
  }
  // Its block goes without a read of the block vector's entry for it.
  GiveBlock(&B);
  FBlocks.pop_back();
  FCounts.RemoveLast();
  NoteTail();
  return Item;
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::Replace(int Index, TItem* Item) {
  int Start;
  TBlock& B = *FBlocks[FindBlock(Index, Start)];
  const std::size_t Slot = SlotAt(B, static_cast<std::size_t>(Index - Start));
  B.Items[Slot] = Item;
  Link(Item, &B, Slot);
  if (&B == FTail) FLastItem = B.Items.back();
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::GiveBlock(TBlock* B) {
  // A list without a block inside frees every block: no path to the emptying below is compiled.
  if constexpr (!kInside) {
    delete B;
  } else if (B != InsideBlock()) {
    delete B;
  } else {
    B->Items.clear();
    B->Items.shrink_to_fit();
    B->Keys.clear();
    B->Keys.shrink_to_fit();
    B->Pos = 0;
    if constexpr (kHoles) B->Holes.Count = 0;
    FInsideTaken = false;
  }
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::DropBlocks() {
  for (TBlock* B : FBlocks) GiveBlock(B);
  FBlocks.clear();
  FBlocks.shrink_to_fit();
  FCount = 0;
  FKeyed = false;
  Reorganize();
  NoteTail();
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::Assign(const std::vector<TItem*>& Items, const std::vector<std::uint64_t>* Keys) {
  DropBlocks();
  FKeyed = Keys != nullptr;
  for (std::size_t I = 0; I < Items.size(); I += BlockSize) {
    auto B = NewBlock();
    const auto From = static_cast<std::ptrdiff_t>(I);
    const auto To = static_cast<std::ptrdiff_t>(std::min(Items.size(), I + BlockSize));
    B->Items.assign(Items.begin() + From, Items.begin() + To);
    if (FKeyed) B->Keys.assign(Keys->begin() + From, Keys->begin() + To);
    for (std::size_t At = 0; At < B->Items.size(); ++At) Link(B->Items[At], B.get(), At);
    PutBlock(FBlocks.size(), std::move(B));
  }
  FCount = static_cast<int>(Items.size());
  Reorganize();
  NoteTail();
}

template <class TItem, class TLinks, std::size_t BlockSize>
std::vector<TItem*> TBlockListZk<TItem, TLinks, BlockSize>::ToVector() const {
  std::vector<TItem*> Result;
  Result.reserve(static_cast<std::size_t>(FCount));
  for (const auto& B : FBlocks)
    if (HolesIn(*B) == 0)
      Result.insert(Result.end(), B->Items.begin(), B->Items.end());
    else
      std::copy_if(B->Items.begin(), B->Items.end(), std::back_inserter(Result), [](const TItem* I) { return I; });
  return Result;
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::CloseHoles(const TBlock& Block) const {
  if constexpr (kHoles) {
    if (Block.Holes.Count == 0) return;
    ForgetFound();
    auto& B = const_cast<TBlock&>(Block);
    std::size_t To = 0;
    for (std::size_t From = 0; From < B.Items.size(); ++From) {
      TItem* Item = B.Items[From];
      if (!Item) continue;
      B.Items[To] = Item;
      if constexpr (requires { FLinks.Hint(Item); }) FLinks.SetHint(Item, To);
      ++To;
    }
    B.Items.resize(To);
    B.Holes.Count = 0;
  }
}

template <class TItem, class TLinks, std::size_t BlockSize>
void TBlockListZk<TItem, TLinks, BlockSize>::TakeOut(TBlock& B, std::size_t Slot) {
  if constexpr (kHoles) {
    const bool Last = Slot + 1 == B.Items.size();
    if (!FKeyed && (B.Holes.Count > 0 || (FLeaveHoles && !Last))) {
      B.Items[Slot] = nullptr;
      B.Holes.Open(Slot);
      if (Last) {
        while (!B.Items.empty() && !B.Items.back()) {
          B.Holes.Close(B.Items.size() - 1);
          B.Items.resize(B.Items.size() - 1);
        }
      } else if (!FLeaveHoles || (B.Holes.Count >= 15 * LiveOf(B) && B.Items.size() >= 32)) {
        // All but a few slots holes: closed up, so that walks stay short. Not sooner: the slots
        // kept beside the items left (a tree's nodes keep them) then name the wrong places, and
        // each such item is searched for in its block.
        CloseHoles(B);
      }
      return;
    }
  }
  B.Items.erase(B.Items.begin() + static_cast<std::ptrdiff_t>(Slot));
  if (FKeyed) B.Keys.erase(B.Keys.begin() + static_cast<std::ptrdiff_t>(Slot));
}
