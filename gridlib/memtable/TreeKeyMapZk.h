// TreeKeyMapZk.h - the record tree's nodes filed under a key value (their key, or their parent
// key). The nodes sharing a value form a chain through links the nodes carry, so filing or
// unfiling a node costs one hash lookup however many nodes share its value: removing every
// child of a parent one by one stays linear.
//
// Key fields are nearly always one integer or one text field. While every value filed is an
// integer, the map keeps the integers themselves in one array (no Variant hashed or compared,
// no allocation per value); while every value is a text, it keeps the text's hash and compares
// texts. The first value of another kind (a number with a fraction, a date, an array of
// several fields' values, a text among integers) moves every entry to the general map, hashed
// and compared as Variants, until the map is cleared.
//
// A map that leaves entries (made with Leave) does not look up an integer value whose last
// node is taken out: the entry stays, naming a node that holds the value no more, and counts as
// gone. Deleting the records of a large tree one by one then reads no entry of a table that lies
// in tens of megabytes. Such a map's nodes come from a TTreeNodePoolZk that outlives it, so an
// entry left may name a slot freed since, or taken by another node: an entry counts only while
// its node's slot is live and the node holds the entry's value. A node taken out has its value
// slot cleared, so that it no longer holds the value it left.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "gridlib/memtable/ZeroedArrayZk.h"
#include "platform/rtl/HashSlots.h"
#include "platform/rtl/Variants.h"

class TMemRecViewZk;

// Key values that compare equal (VariantsEqual) hash alike.
struct TVariantKeyHashZk {
  std::size_t operator()(const Variant& V) const;
};
struct TVariantKeyEqualZk {
  bool operator()(const Variant& A, const Variant& B) const;
};

class TTreeKeyMapZk {
public:
  // What a node keeps for one map it can be filed in.
  struct TLink {
    TMemRecViewZk* Prev = nullptr;
    TMemRecViewZk* Next = nullptr;
  };
  using TLinkSlot = TLink TMemRecViewZk::*;
  // Where a filed node keeps the value it is filed under.
  using TValueSlot = Variant TMemRecViewZk::*;

  // Slot nullptr: the map keeps the links in a table of its own, for a map that files few of
  // the nodes (and so needs no room for a link in every node). Leave: the map leaves entries
  // (see above); only with a link slot.
  TTreeKeyMapZk(TLinkSlot Slot, TValueSlot ValueSlot, bool Leave = false)
      : FSlot(Slot), FValueSlot(ValueSlot), FLeave(Leave && Slot) {}
  TTreeKeyMapZk(const TTreeKeyMapZk&) = delete;
  TTreeKeyMapZk& operator=(const TTreeKeyMapZk&) = delete;

  // A Null value files nothing. Node must not be filed in this map already, and must hold
  // Value in its value slot while it is filed.
  void Add(const Variant& Value, TMemRecViewZk* Node);
  // Value is the one Node was filed under.
  void Remove(const Variant& Value, TMemRecViewZk* Node);
  // The nodes filed under Value: the first, then each one's next (nullptr at the end).
  TMemRecViewZk* First(const Variant& Value) const;
  TMemRecViewZk* Next(const TMemRecViewZk* Node) const;
  // Whether Node, filed, is the only node filed under its value: read from its links, no lookup.
  bool Alone(const TMemRecViewZk* Node) const;
  // Whether Node is filed, for a map that keeps the links itself (made without a link slot).
  bool Holds(const TMemRecViewZk* Node) const { return !FLinks.empty() && FLinks.count(Node) > 0; }
  // Forgets every value; the links in the nodes are left as they are.
  void Clear();
  // Whether A and B are one value to the maps: equal and hashed alike.
  static bool SameKey(const Variant& A, const Variant& B);

  // On by default; off, every value goes to the general map (the path the tests compare the
  // integer and text maps with).
  static bool TypedKeys;
  // On by default: the tree's map of keys leaves entries. Off, every entry is taken out when
  // its last node goes (the path the tests compare with).
  static bool LeaveEntries;

private:
  enum TKind { kNone, kInteger, kText, kGeneral };
  // The chains of integer values: (value, first node) pairs in one array, open addressing with
  // linear probing, at most half full; a free place has no node. Removal shifts the later
  // entries of a run back, so no marks of removed entries slow later searches. Entries left
  // (Leave) stay until the table grows: it then keeps only those StillFiled(key, node) holds,
  // and takes the room those need.
  class TIntegerTable {
  public:
    // The entry of Key (its first node, to read or replace); nullptr when there is none.
    TMemRecViewZk** Find(Int64 Key);
    // Key must not be there yet.
    template <class F>
    void Add(Int64 Key, TMemRecViewZk* First, F&& StillFiled);
    // An entry now counts as gone, or a gone entry names a node again.
    void NoteGone() { ++FGone; }
    void NoteRefilled() { --FGone; }
    // Takes out the entry whose first node First points at (as Find gave it): no second search.
    void RemoveAt(TMemRecViewZk** First);
    // Each entry's key and first node, gone ones too.
    template <class F>
    void ForEach(F&& Proc) const {
      for (const TEntry& E : FEntries)
        if (E.First) Proc(E.Key, E.First);
    }

  private:
    struct TEntry {
      Int64 Key = 0;
      TMemRecViewZk* First = nullptr;
    };
    std::size_t Home(Int64 Key) const {
      return static_cast<std::size_t>((static_cast<std::uint64_t>(Key) * 0x9E3779B97F4A7C15ull) >> FShift);
    }
    template <class F>
    void Grow(F&& StillFiled);
    // All-zero bytes are a free place: a grown table needs no pass clearing it.
    TZeroedArrayZk<TEntry> FEntries;
    std::size_t FMask = 0;
    unsigned FShift = 64;
    std::size_t FCount = 0;  // entries, gone ones too
    std::size_t FGone = 0;
  };
  static TKind KindOf(const Variant& Value);
  TLink& LinkOf(const TMemRecViewZk* Node);
  // The kind Value is filed and found under: the map's own kind, after moving every entry to
  // the general map when Value is of another.
  TKind KindFor(const Variant& Value) const;
  void MoveToGeneral() const;
  // The first node of Value's chain in the integer or text map, to read or replace; nullptr
  // when Value has none.
  TMemRecViewZk** FindTyped(TKind Kind, const Variant& Value) const;
  // Takes out Value's chain, whose first node First points at.
  void RemoveTyped(TKind Kind, const Variant& Value, TMemRecViewZk** First);
  // Whether the entry of integer Key with first node First counts (see Leave above).
  bool Filed(Int64 Key, const TMemRecViewZk* First) const;

  TLinkSlot FSlot;
  TValueSlot FValueSlot;
  bool FLeave;
  std::unordered_map<const TMemRecViewZk*, TLink> FLinks;  // without a slot
  // The maps change kind on a lookup too (First is const for the tree's const queries).
  mutable TKind FKind = kNone;
  mutable TIntegerTable FIntegers;
  mutable THashSlots<TMemRecViewZk*> FTexts;
  mutable std::unordered_map<Variant, TMemRecViewZk*, TVariantKeyHashZk, TVariantKeyEqualZk> FGeneral;
};
