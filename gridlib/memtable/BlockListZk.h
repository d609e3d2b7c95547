// BlockListZk.h - an ordered list of items cut into blocks of a few hundred, so that inserting
// or removing one item costs O(sqrt n) and an item's position is found without a scan of the
// list: each item points at its block through a link, and the block's start comes from a counts
// tree. The records lists and views (RecBlockListZk.h) and the tree's child and row lists
// (NodeBlockListZk.h) are such lists; they differ only in where an item keeps its link, which
// their links class says (TLinks: Get(item) gives the item's block in this list or nullptr,
// Set(item, block) writes it).
//
// A list may keep a 64-bit key beside each item (Keyed): a sorted view keeps there the sort-key
// prefix of each row's first value, so a search decides most steps on keys lying side by side in
// a block instead of on records scattered in memory. Key 0 decides nothing.
//
// The members not defined here are in BlockListZkImpl.h, instantiated by each list's own file.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "gridlib/memtable/BlockCountsZk.h"
#include "gridlib/memtable/BlockItemsZk.h"

// Whether the blocks of a list of TItem may keep holes: slots whose item was taken out and left
// empty (nullptr) rather than closed up, so that the items after it keep their places. A list
// of such items opts in by specialising this (RecBlockListZk.h) and turning LeaveHoles on.
template <class TItem>
inline constexpr bool kBlockHolesZk = false;

// Which slots of a block are holes, for a block of at most kSlots slots: an item's position
// among the block's items is its slot less the holes before it, found with a few popcounts.
struct TBlockHoleMapZk {
  static constexpr std::size_t kSlots = 512;
  std::uint32_t Count = 0;
  std::uint64_t Bits[kSlots / 64];  // read only while Count > 0

  void Open(std::size_t Slot) {
    if (Count++ == 0) std::fill(std::begin(Bits), std::end(Bits), 0);
    Bits[Slot / 64] |= std::uint64_t{1} << (Slot % 64);
  }
  void Close(std::size_t Slot) {
    Bits[Slot / 64] &= ~(std::uint64_t{1} << (Slot % 64));
    --Count;
  }
  // The holes before Slot.
  std::size_t Rank(std::size_t Slot) const {
    if (Count == 0) return 0;
    std::size_t N = 0;
    for (std::size_t W = 0; W < Slot / 64; ++W) N += Ones(Bits[W]);
    if (Slot % 64) N += Ones(Bits[Slot / 64] << (64 - Slot % 64));
    return N;
  }
  // The slot of the item Local items after the block's first (Local below the block's items).
  std::size_t Select(std::size_t Local) const {
    if (Count == 0) return Local;
    for (std::size_t W = 0;; ++W) {
      const std::uint64_t Items = ~Bits[W];
      const std::size_t InWord = Ones(Items);
      if (Local < InWord) return W * 64 + SelectInWord(Items, Local);
      Local -= InWord;
    }
  }

private:
  // The counts of set bits of each byte of X, summed up to each byte (byte I: bytes 0 to I).
  static std::uint64_t ByteSums(std::uint64_t X) {
    X = X - ((X >> 1) & 0x5555555555555555u);
    X = (X & 0x3333333333333333u) + ((X >> 2) & 0x3333333333333333u);
    X = (X + (X >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return X * 0x0101010101010101u;
  }
  // Set bits counted without a library call (the build assumes no popcount instruction).
  static std::size_t Ones(std::uint64_t X) { return static_cast<std::size_t>(ByteSums(X) >> 56); }
  // The place of X's set bit after K others (K below the set bits of X).
  static std::size_t SelectInWord(std::uint64_t X, std::size_t K) {
    constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighs = 0x8080808080808080u;
    const std::uint64_t Sums = ByteSums(X);
    // The bit lies in the first byte whose running count passes K: the bytes before it are
    // those with a count of at most K, each marked by the high bit of K + 128 - its count.
    const std::uint64_t Before = ((K * kOnes | kHighs) - Sums) & kHighs;
    const auto Byte = static_cast<std::size_t>((Before >> 7) * kOnes >> 56);
    if (Byte > 0) K -= Sums >> (8 * (Byte - 1)) & 0xFF;
    std::uint64_t Bits = X >> (8 * Byte) & 0xFF;
    for (; K > 0; --K) Bits &= Bits - 1;
    return 8 * Byte + static_cast<std::size_t>(__builtin_ctzll(Bits));
  }
};
struct TNoHoleMapZk {};

// Whether a list of TItem keeps its first block inside itself (TBlockListZk::BlockInside): a
// list that is mostly short (a tree node's few children) then takes no block of its own from
// the pool, and its items lie beside the list. A list of such items opts in by specialising
// this (NodeBlockListZk.h). Such a list is never moved, and none of its blocks handed over.
template <class TItem>
inline constexpr bool kBlockInsideZk = false;

// Whether a list of TItem reads a position in its last block, and takes out its last item, on
// short paths of their own (TBlockListZk::ShortEnds): a tree deletes its last row and the last
// child of a parent, and reads the rows just before. A list of such items opts in by
// specialising this (NodeBlockListZk.h); other lists keep the general paths.
template <class TItem>
inline constexpr bool kShortEndsZk = false;


// A block and its items' buffer come from the list's pool (BlockPoolZk.h).
template <class TItem>
struct TItemBlockZk {
  explicit TItemBlockZk(TBlockPoolZk* Pool) : Items(Pool) {}
  static void* operator new(std::size_t Bytes, TBlockPoolZk* Pool) { return TBlockPoolZk::Take(Pool, Bytes); }
  static void operator delete(void* P, TBlockPoolZk*) { TBlockPoolZk::Give(P, sizeof(TItemBlockZk)); }
  static void operator delete(void* P) { TBlockPoolZk::Give(P, sizeof(TItemBlockZk)); }

  // Room for three items inside the block, what the least heap chunk would hold: a short list
  // (most child lists) keeps its items there.
  TBlockItemsZk<TItem*, 3> Items;
  std::vector<std::uint64_t> Keys;  // beside Items in a keyed list, else empty
  // The position of the block in the block list, as last noted: blocks split or removed in
  // front of it leave it stale (the list checks it before use).
  mutable std::size_t Pos = 0;
  // The holes among Items, in the lists whose items may leave them.
  [[no_unique_address]] std::conditional_t<kBlockHolesZk<TItem>, TBlockHoleMapZk, TNoHoleMapZk> Holes;
};

// A block splits when it reaches twice BlockSize items.
template <class TItem, class TLinks, std::size_t BlockSize>
class TBlockListZk {
public:
  using TBlock = TItemBlockZk<TItem>;
  using TLinksType = TLinks;

  // Blocks come from Pool (nullptr: the heap), which must outlive the list's changes; a block
  // given back after the pool's owner let go finds it through its own header.
  explicit TBlockListZk(TLinks Links, TBlockPoolZk* Pool = nullptr)
      : FLinks(std::move(Links)), FBlocks(Pool) {}
  ~TBlockListZk() {
    for (TBlock* B : FBlocks)
      if (B != InsideBlock()) delete B;
  }
  TBlockListZk(const TBlockListZk&) = delete;
  TBlockListZk& operator=(const TBlockListZk&) = delete;

  // On by default: a list whose items opt in (kBlockInsideZk) uses the block inside it
  // whenever that one is free. Off, every block comes from the pool (the general path the
  // tests compare with).
  static inline bool BlockInside = true;
  // On by default: a position in the last block (the rows a walk from the end reads, the last
  // row deleted) is found from the list's count, without a search of the counts tree. Off,
  // every position is searched there (the general path the tests compare with).
  static inline bool LastBlockByCount = true;
  // On by default: in a list whose blocks keep holes, the position IndexOf with a place last
  // found keeps its block and slot, and reading or extracting that position (a row's delete:
  // found, read, then taken out) goes there without a select over the block's holes. Off,
  // every position is selected (the general path the tests compare with).
  static inline bool SlotOfFound = true;
  // On by default, in a list whose items opt in (kShortEndsZk): the last item read, found and
  // taken out, a position in the last block found, and an item put at the end, inline or without
  // a search for its block or slot. Off, the general paths (the tests compare both).
  static inline bool ShortEnds = true;

  int Count() const { return FCount; }
  bool Empty() const { return FCount == 0; }
  bool Keyed() const { return FKeyed; }
  // The item at Index, which must lie in the list.
  TItem* At(int Index) const {
    if constexpr (kShortEnds)
      if (ShortEnds && Index == FCount - 1) return FLastItem;
    return SearchItem(Index);
  }
  // The last item (nullptr when empty), kept by the list: no block is read for it.
  TItem* Last() const { return FLastItem; }
  // The last block (nullptr when empty), where an append goes.
  const TBlock* Tail() const { return FTail; }
  // The same without fetching the items after it: for reads out of walk order.
  TItem* Peek(int Index) const {
    int Start;
    const TBlock& B = BlockAt(FindBlock(Index, Start));
    return B.Items[SlotAt(B, static_cast<std::size_t>(Index - Start))];
  }
  // The position of Item, or -1 when it is not in this list.
  int IndexOf(const TItem* Item) const {
    if constexpr (kShortEnds)
      if (ShortEnds && Item && Item == FLastItem) return FCount - 1;
    return SearchIndex(Item);
  }
  // The same for an item kept elsewhere with its slot in its block as last known (Place): where
  // the block keeps holes, the item stays in its slot while others leave, and is found there
  // without a search. Place receives the slot found.
  int IndexOf(const TItem* Item, std::uint32_t& Place) const;
  // The slot of the last item in its block (0 when the list is empty).
  std::uint32_t LastPlace() const { return FTail ? static_cast<std::uint32_t>(FTail->Items.size() - 1) : 0; }
  // Whether an item taken out of the middle of a block leaves a hole there (closed up when the
  // block takes an item, or once most of its slots are holes) instead of the items after it
  // moving up. Only for lists without keys whose items may keep holes (kBlockHolesZk).
  void SetLeaveHoles(bool Value) { FLeaveHoles = kHoles && Value; }
  bool Contains(const TItem* Item) const { return FLinks.Get(Item) != nullptr; }
  // The block holding Item, or nullptr when it is not in this list.
  const TBlock* BlockOf(const TItem* Item) const { return FLinks.Get(Item); }
  // The item after (before) Item, nullptr at the end or when Item is not in this list.
  TItem* Next(const TItem* Item) const;
  TItem* Prev(const TItem* Item) const;
  // Index from 0 to Count; Key is kept only by a keyed list.
  void Insert(int Index, TItem* Item, std::uint64_t Key = 0);
  // Inserts Item right after Before, which must be in this list (nullptr: first): no position
  // worked out.
  void InsertAfter(const TItem* Before, TItem* Item, std::uint64_t Key = 0);
  TItem* Extract(int Index) {
    if constexpr (kShortEnds)
      if (ShortEnds && Index == FCount - 1) return ExtractLast();
    return ExtractInBlock(Index);
  }
  // Puts Item at Index in place of the item there, whose link is left as it is (for swaps).
  void Replace(int Index, TItem* Item);
  // The key beside the item at Index (0 in a list without keys).
  std::uint64_t KeyAt(int Index) const;
  // Sets the key beside the item at Index; nothing in a list without keys.
  void SetKeyAt(int Index, std::uint64_t Key);
  // The list refilled from Items in order: with Keys (one for each item) the list is keyed,
  // without them not. The items it held before are left as they are.
  void Assign(const std::vector<TItem*>& Items, const std::vector<std::uint64_t>* Keys = nullptr);
  std::vector<TItem*> ToVector() const;

  // Every item in order; the item a few steps on (with the first bytes after it) is fetched into
  // the cache meanwhile, as a walk mostly reads each item it visits.
  template <class F>
  void ForEach(F&& Proc) const {
    for (const auto& B : FBlocks)
      for (std::size_t I = 0, N = B->Items.size(); I < N; ++I) {
        Prefetch(B->Items, I + kWalkAhead);
        if constexpr (kHoles)
          if (!B->Items[I]) continue;
        Proc(B->Items[I]);
      }
  }
  // For a list ordered so that the items satisfying Less(item, its key) come first: the
  // position of the first item that does not. The blocks' last items are searched first (few,
  // and the same ones for many searches, so they stay in the cache), then one block.
  template <class F>
  int PartitionPoint(F&& Less) const {
    auto BIt = std::partition_point(FBlocks.begin(), FBlocks.end(), [&](const TBlock* B) {
      return B->Items.empty() || Less(B->Items.back(), KeyOf(*B, B->Items.size() - 1));
    });
    if (BIt == FBlocks.end()) return FCount;
    if constexpr (kHoles) CloseHoles(**BIt);
    const TBlock& Block = **BIt;
    const auto& Items = Block.Items;
    // Within the block the items lie anywhere in memory: without keys, the two the next step
    // may read are fetched while this one is compared.
    std::size_t Low = 0, Length = Items.size();
    while (Length > 0) {
      const std::size_t Half = Length / 2;
      if (!FKeyed) {
        Prefetch(Items, Low + Half / 2);
        Prefetch(Items, Low + Half + 1 + (Length - Half - 1) / 2);
      }
      if (Less(Items[Low + Half], KeyOf(Block, Low + Half))) {
        Low += Half + 1;
        Length -= Half + 1;
      } else {
        Length = Half;
      }
    }
    return FCounts.Start(static_cast<std::size_t>(BIt - FBlocks.begin())) + static_cast<int>(Low);
  }

protected:
  static constexpr std::size_t kWalkAhead = 8;
  static constexpr bool kHoles = kBlockHolesZk<TItem>;
  static_assert(!kHoles || 2 * BlockSize <= TBlockHoleMapZk::kSlots);
  static std::size_t HolesIn(const TBlock& B) {
    if constexpr (kHoles) return B.Holes.Count;
    return 0;
  }
  // The items of B: its slots less its holes.
  static std::size_t LiveOf(const TBlock& B) { return B.Items.size() - HolesIn(B); }
  // The slot of B's item at Local (its place among B's items), and back.
  static std::size_t SlotAt(const TBlock& B, std::size_t Local) {
    if constexpr (kHoles) return B.Holes.Select(Local);
    return Local;
  }
  static std::size_t LocalAt(const TBlock& B, std::size_t Slot) {
    if constexpr (kHoles) return Slot - B.Holes.Rank(Slot);
    return Slot;
  }
  // B's items moved up over its holes, in order (reads by slot need none: const).
  void CloseHoles(const TBlock& B) const;
  // The block and slot of the position IndexOf with a place last found (see SlotOfFound).
  struct TFoundSlot {
    int Index = -1;
    std::size_t Block = 0;
    std::size_t Slot = 0;
  };
  struct TNoFoundSlot {};
  void NoteFound(int Index, std::size_t Block, std::size_t Slot) const {
    if constexpr (kHoles) FFound = {SlotOfFound ? Index : -1, Block, Slot};
  }
  // Every change of the list moves positions or slots: the one found goes.
  void ForgetFound() const {
    if constexpr (kHoles) FFound.Index = -1;
  }
  // Whether Index is the position found, with its block and slot.
  bool Found(int Index, std::size_t& Block, std::size_t& Slot) const {
    if constexpr (kHoles) {
      if (Index != FFound.Index) return false;
      Block = FFound.Block;
      Slot = FFound.Slot;
      return true;
    }
    return false;
  }
  // Takes the item at Slot out of B: a hole where the list leaves them, else the items after it
  // move up. The trailing holes go with the last item, so that a block's last slot is an item.
  void TakeOut(TBlock& B, std::size_t Slot);
  // Starts loading the item at Items[I] (and the first bytes after it) into the cache.
  static void Prefetch(const decltype(TBlock::Items)& Items, std::size_t I) {
    if (I >= Items.size()) return;
    const auto* P = reinterpret_cast<const char*>(Items[I]);
    __builtin_prefetch(P);
    __builtin_prefetch(P + 64);
  }
  std::uint64_t KeyOf(const TBlock& B, std::size_t I) const { return FKeyed ? B.Keys[I] : 0; }
  // Where Item lies in its block (it must be there). Links that keep where each item last stood
  // (a tree's nodes) have the search start there, forward first (inserts in front of an item
  // move it on), and the place found noted: a block's items lie in a few kilobytes, and most
  // searches then read one line of them. Other links search from the back, so that an item
  // just appended is found at once.
  // The slot it stands in.
  std::size_t PlaceIn(const TBlock& B, const TItem* Item) const {
    if constexpr (requires { FLinks.Hint(Item); }) {
      const auto& Items = B.Items;
      const auto From = Items.begin() + static_cast<std::ptrdiff_t>(std::min(FLinks.Hint(Item), Items.size() - 1));
      auto It = std::find(From, Items.end(), Item);
      if (It == Items.end()) It = std::find(Items.begin(), From, Item);
      const auto At = static_cast<std::size_t>(It - Items.begin());
      FLinks.SetHint(Item, At);
      return At;
    } else {
      return static_cast<std::size_t>(B.Items.rend() - std::find(B.Items.rbegin(), B.Items.rend(), Item)) - 1;
    }
  }
  // Item now stands in B at At.
  void Link(TItem* Item, TBlock* B, std::size_t At) {
    FLinks.Set(Item, B);
    if constexpr (requires { FLinks.Hint(Item); }) FLinks.SetHint(Item, At);
  }
  // The position of a block of this list. A split or removal of a block renumbers none of the
  // blocks after it (each is a miss of its own in a long list): a position is checked against
  // the block vector, which lies side by side in memory, and a stale one found again by a
  // search outward from where it was. The last block is known without the vector: a tree's
  // last child and last row lie there, and the vector is one more miss in a list far in memory.
  std::size_t PosOf(const TBlock& B) const {
    if (&B == FTail) return FBlocks.size() - 1;
    return B.Pos < FBlocks.size() && FBlocks[B.Pos] == &B ? B.Pos : FindPos(B);
  }
  // Where the block at BlockIndex starts; the last one's without the counts tree.
  int StartOf(std::size_t BlockIndex) const {
    return BlockIndex + 1 == FBlocks.size() ? FCount - static_cast<int>(LiveOf(*FTail)) : FCounts.Start(BlockIndex);
  }
  std::size_t FindPos(const TBlock& B) const;
  // The block holding position Index (Index == Count: the last block) and where it starts.
  std::size_t FindBlock(int Index, int& Start) const {
    if constexpr (kShortEnds) {
      if (ShortEnds) {
        if (const int TailStart = FCount - static_cast<int>(LiveOf(*FTail)); Index >= TailStart) {
          Start = TailStart;
          return FBlocks.size() - 1;
        }
      }
    }
    return SearchBlock(Index, Start);
  }
  std::size_t SearchBlock(int Index, int& Start) const;
  // At, IndexOf and Extract for any position, and Insert at the end and Extract of the last item.
  TItem* SearchItem(int Index) const;
  int SearchIndex(const TItem* Item) const;
  TItem* ExtractInBlock(int Index);
  void InsertLast(TItem* Item, std::uint64_t Key);
  TItem* ExtractLast();
  // The block at BlockIndex; the last one without reading the block vector.
  TBlock& BlockAt(std::size_t BlockIndex) const {
    return BlockIndex + 1 == FBlocks.size() ? *FTail : *FBlocks[BlockIndex];
  }
  // After the blocks or the last block changed: the last block and item noted again.
  void NoteTail() {
    FTail = FBlocks.empty() ? nullptr : FBlocks.back();
    FLastItem = FTail && !FTail->Items.empty() ? FTail->Items.back() : nullptr;
  }
  // After blocks were added or removed at From and after: their positions and the counts tree.
  void Reorganize(std::size_t From = 0);
  void Split(std::size_t BlockIndex);
  // Empties the list without reading or unlinking any item.
  void DropBlocks();
  static constexpr bool kInside = kBlockInsideZk<TItem>;
  static constexpr bool kShortEnds = kShortEndsZk<TItem>;
  static_assert(!(kShortEnds && kHoles), "the last slot of a block with holes is found by the general path");
  // The block inside the list (nullptr for lists without one).
  TBlock* InsideBlock() {
    if constexpr (kInside) return &FInside;
    return nullptr;
  }
  const TBlock* InsideBlock() const { return const_cast<TBlockListZk*>(this)->InsideBlock(); }
  // A block not yet in the list; given back to it (GiveBlock) unless put in (PutBlock).
  struct TGiveBack {
    TBlockListZk* List;
    void operator()(TBlock* B) const { List->GiveBlock(B); }
  };
  using TNewBlock = std::unique_ptr<TBlock, TGiveBack>;
  // An empty block: the one inside the list while it is free, else one from the pool.
  TNewBlock NewBlock() {
    if constexpr (kInside) {
      if (BlockInside && !FInsideTaken) {
        FInsideTaken = true;
        return TNewBlock(&FInside, TGiveBack{this});
      }
    }
    return TNewBlock(new (Pool()) TBlock(Pool()), TGiveBack{this});
  }
  // Frees a block made by NewBlock; the one inside is emptied for its next use.
  void GiveBlock(TBlock* B);
  // The pool the blocks and their buffers come from (nullptr: the heap).
  TBlockPoolZk* Pool() const { return FBlocks.Pool(); }
  // Block, made by NewBlock, owned by the list at BlockIndex.
  void PutBlock(std::size_t BlockIndex, TNewBlock Block) {
    FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(BlockIndex), Block.get());
    Block.release();
  }
  // The block at BlockIndex freed and taken out of the blocks.
  void FreeBlock(std::size_t BlockIndex) {
    GiveBlock(FBlocks[BlockIndex]);
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(BlockIndex));
  }

  TLinks FLinks;
  // The blocks, owned by the list. A list of one block (most child lists) keeps it inside the
  // list: no allocation of its own, and no hop from the list to the block's address.
  TBlockItemsZk<TBlock*, 1> FBlocks;
  TBlockCountsZk FCounts;
  int FCount = 0;
  bool FKeyed = false;
  bool FLeaveHoles = false;
  bool FInsideTaken = false;  // the block inside is one of the list's blocks
  // The last block and its last item: an append and a walk down a tree's last children read
  // them through the list alone (a child list is reached through its node, far in memory, and
  // each further hop to the block vector and the block is one more miss).
  TBlock* FTail = nullptr;
  TItem* FLastItem = nullptr;
  // The block last found by position, for items read in order; cleared by every change.
  mutable std::size_t FLastBlock = 0;
  mutable int FLastStart = -1;
  // The position At last read: the item a few places on is fetched only while reads go on in
  // order.
  mutable int FLastRead = -2;
  [[no_unique_address]] mutable std::conditional_t<kHoles, TFoundSlot, TNoFoundSlot> FFound;
  // The first block of a list whose items opt in (kBlockInsideZk), else nothing.
  struct TNoBlock {
    explicit TNoBlock(TBlockPoolZk*) {}
  };
  [[no_unique_address]] std::conditional_t<kInside, TBlock, TNoBlock> FInside{Pool()};
};
