// RecBlockListZk.h - an ordered list of records: the blocked list (BlockListZk.h) with positions
// checked, as the records list and the views use it.
//
// The records list and the first records view of a container use a slot in the record
// (FListLink, FViewLink); any further list of the same records keeps its links in a hash map.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gridlib/memtable/BlockListZk.h"

class TMemoryRecordZk;

// A records list leaves holes where records are taken out (TRecBlockListZk::RecordsListHoles).
template <>
inline constexpr bool kBlockHolesZk<TMemoryRecordZk> = true;

// Where a record keeps its block in one list: a slot of the record, or a map of the list.
class TRecLinksZk {
public:
  using TBlock = TItemBlockZk<TMemoryRecordZk>;
  using TLinkSlot = TBlock* TMemoryRecordZk::*;
  // The position of a block handed over to a TRetiredRows.
  static constexpr std::size_t kRetired = static_cast<std::size_t>(-1);

  explicit TRecLinksZk(TLinkSlot Slot) : FSlot(Slot) {}
  // Inline where the record is complete (MemTableDataZk.h): a delete asks it several times.
  inline TBlock* Get(const TMemoryRecordZk* Rec) const;
  void Set(TMemoryRecordZk* Rec, TBlock* Block);
  TLinkSlot Slot() const { return FSlot; }
  void ClearMap() { FMap.clear(); }

private:
  TBlock* MapGet(const TMemoryRecordZk* Rec) const;

  TLinkSlot FSlot;
  std::unordered_map<const TMemoryRecordZk*, TBlock*> FMap;
};

// Blocks of 256 to 511 records.
class TRecBlockListZk : public TBlockListZk<TMemoryRecordZk, TRecLinksZk, 256> {
public:
  using TLinkSlot = TRecLinksZk::TLinkSlot;

  // Slot nullptr: links are kept in a map of this list. Pooled: the blocks come from a pool of
  // the list's own (BlockPoolZk.h), for a list that may grow large.
  explicit TRecBlockListZk(TLinkSlot Slot = nullptr, bool Pooled = false);
  ~TRecBlockListZk();
  // On by default: a container's records list leaves holes where records are taken out, so
  // that a record whose slot is kept elsewhere (a record tree's node keeps it) is found there
  // at once. Off, the records after it move up (the general path the tests compare with).
  static bool RecordsListHoles;

  // Positions out of the list raise "List index out of bounds".
  TMemoryRecordZk* Items(int Index) const;
  TMemoryRecordZk* First() const { return Items(0); }
  TMemoryRecordZk* Last() const { return Items(FCount - 1); }
  void Insert(int Index, TMemoryRecordZk* Rec, std::uint64_t Key = 0);
  void Add(TMemoryRecordZk* Rec) { Insert(FCount, Rec); }
  TMemoryRecordZk* Extract(int Index);
  void Remove(TMemoryRecordZk* Rec);
  void Move(int CurIndex, int NewIndex);
  std::uint64_t KeyAt(int Index) const;
  // Empties the list; each record leaves it.
  void Clear();
  // The list refilled from records in order (see TBlockListZk::Assign); the records it held
  // before leave it.
  void Assign(const std::vector<TMemoryRecordZk*>& Records, const std::vector<std::uint64_t>* Keys = nullptr);

  // The rows of a list handed over for a rebuild: the list is empty at once, and each record
  // leaves its old block when a walk over the records meets it (Forget), or, if no walk met
  // it, when this ends. A rebuild that reads every record anyway thus needs no separate pass
  // writing every old row's link. Until then a record linked to a handed-over block counts
  // as not in the list. Lists keeping their links in a map are simply cleared.
  class TRetiredRows {
  public:
    explicit TRetiredRows(TRecBlockListZk& List);
    ~TRetiredRows();
    TRetiredRows(const TRetiredRows&) = delete;
    TRetiredRows& operator=(const TRetiredRows&) = delete;
    // (A template only so that the record's type is complete where it is used.)
    template <class TRec>
    void Forget(TRec* Rec) {
      if (!FSlot) return;
      TBlock*& Link = Rec->*FSlot;
      if (Link && Link->Pos == TRecLinksZk::kRetired) {
        Link = nullptr;
        ++FForgotten;
      }
    }

  private:
    TLinkSlot FSlot;
    std::vector<std::unique_ptr<TBlock>> FBlocks;
    int FCount;
    int FForgotten = 0;
  };
};
