// TreeKeyMapZk.cpp - nodes filed under key values, chained through the nodes.
#include "gridlib/memtable/TreeKeyMapZk.h"

#include <functional>
#include <string_view>

#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/TreeNodePoolZk.h"

// Files tree nodes under non-null key values. All keys share one kind at a time: integers in an
// open-addressing table, texts in hash slots, or anything else in a Variant-keyed map. The first
// Add picks the kind, and a value of another kind moves every entry to the general map. Nodes with
// equal values form a doubly linked chain, kept in a slot of the node or in FLinks, and the entry
// holds the chain's head. With FLeave, an integer value's last node leaves its entry in place as
// gone: its value slot is cleared, lookups check Filed, and Grow drops such entries.
bool TTreeKeyMapZk::TypedKeys = true;
bool TTreeKeyMapZk::LeaveEntries = true;

namespace {

std::size_t TextHash(const String& Text) { return std::hash<std::u16string_view>()(Text); }

bool IntegerValue(const Variant& Value) {
  switch (Value.VType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
      return true;
    default:
      return false;  // UInt64 too: it can lie beyond the signed range
  }
}

}  // namespace

// With TypedKeys off, every value is kGeneral, so only the general map is used.
TTreeKeyMapZk::TKind TTreeKeyMapZk::KindOf(const Variant& Value) {
  if (!TypedKeys) return kGeneral;
  if (IntegerValue(Value)) return kInteger;
  switch (Value.VType()) {
    case varOleStr: case varString: case varUString:
      return kText;
    default:
      return kGeneral;
  }
}

// This is also called from the lookup First. For example, a text value looked up or added in an
// integer map first moves the whole map to general, and every later value gets kGeneral.
TTreeKeyMapZk::TKind TTreeKeyMapZk::KindFor(const Variant& Value) const {
  const TKind Kind = KindOf(Value);
  if (FKind == kNone || FKind == Kind) return Kind;
  if (FKind != kGeneral) MoveToGeneral();
  return kGeneral;
}

// Integer entries left gone are skipped: their head's value slot is null and cannot serve as a
// key.
void TTreeKeyMapZk::MoveToGeneral() const {
  auto Move = [this](TMemRecViewZk* First) { FGeneral.emplace(First->*FValueSlot, First); };
  FIntegers.ForEach([&](Int64 Key, TMemRecViewZk* First) {
    if (Filed(Key, First)) Move(First);
  });
  FTexts.ForEach(Move);
  FIntegers = TIntegerTable();
  FTexts = THashSlots<TMemRecViewZk*>();
  FKind = kGeneral;
}

// Returns the slot holding the chain head, so callers can repoint or remove it in place. A text
// entry matches by hash, then by comparing the head node's text.
TMemRecViewZk** TTreeKeyMapZk::FindTyped(TKind Kind, const Variant& Value) const {
  if (Kind == kInteger) return FIntegers.Find(Value.Data().Int);
  const String& Text = Value.StringRef();
  const std::size_t Pos =
      FTexts.Find(TextHash(Text), [&](TMemRecViewZk* First) { return (First->*FValueSlot).StringRef() == Text; });
  return Pos == THashSlots<TMemRecViewZk*>::npos ? nullptr : &FTexts[Pos];
}

// An entry counts only while its head is live in the node pool and still holds an integer equal to
// Key. A node whose value Remove cleared fails this check.
bool TTreeKeyMapZk::Filed(Int64 Key, const TMemRecViewZk* First) const {
  if (!FLeave) return true;
  if (!TTreeNodePoolZk::Live(First)) return false;
  const Variant& Value = First->*FValueSlot;
  return IntegerValue(Value) && Value.Data().Int == Key;
}

// A text entry is found by the identity of its head, not by comparing text.
void TTreeKeyMapZk::RemoveTyped(TKind Kind, const Variant& Value, TMemRecViewZk** First) {
  if (Kind == kInteger) {
    FIntegers.RemoveAt(First);
    return;
  }
  TMemRecViewZk* const Head = *First;
  FTexts.RemoveAt(FTexts.Find(TextHash(Value.StringRef()), [Head](TMemRecViewZk* E) { return E == Head; }));
}

// Without a slot, the first use of a node adds its map entry.
TTreeKeyMapZk::TLink& TTreeKeyMapZk::LinkOf(const TMemRecViewZk* Node) {
  return FSlot ? const_cast<TMemRecViewZk*>(Node)->*FSlot : FLinks[Node];
}

// A null value is never filed. The node's link is reset because a re-added node may carry an old
// one.
void TTreeKeyMapZk::Add(const Variant& Value, TMemRecViewZk* Node) {
  if (Value.IsNull()) return;
  TLink& Link = LinkOf(Node);
  Link.Prev = nullptr;
  Link.Next = nullptr;
  const TKind Kind = KindFor(Value);
  FKind = Kind;
  TMemRecViewZk** First = nullptr;
  if (Kind == kGeneral) {
    auto [It, Added] = FGeneral.try_emplace(Value, Node);
    if (Added) return;
    First = &It->second;
  } else {
    First = FindTyped(Kind, Value);
    if (!First) {
      if (Kind == kInteger)
        FIntegers.Add(Value.Data().Int, Node, [this](Int64 Key, const TMemRecViewZk* N) { return Filed(Key, N); });
      else
        FTexts.Add(TextHash(Value.StringRef()), Node);
      return;
    }
    // An entry left gone (Node's own, if it left its value and comes back) names Node now.
    if (Kind == kInteger && FLeave && (*First == Node || !Filed(Value.Data().Int, *First))) {
      *First = Node;
      FIntegers.NoteRefilled();
      return;
    }
  }
  // The newest node heads its value's chain.
  Link.Next = *First;
  // The old head points back to Node, and Node takes its place in the entry.
  LinkOf(Link.Next).Prev = Node;
  *First = Node;
}

void TTreeKeyMapZk::Remove(const Variant& Value, TMemRecViewZk* Node) {
  if (Value.IsNull()) return;
  TLink& Link = LinkOf(Node);
  // This applies only when Node is alone on an integer key in an integer map; its link is left as
  // it is.
  if (FLeave && !Link.Prev && !Link.Next && FKind == kInteger && KindOf(Value) == kInteger) {
    // The last node of its value: the entry stays, gone (Value may be the slot cleared here).
    FIntegers.NoteGone();
    Node->*FValueSlot = Variant::MakeNull();
    return;
  }
  // A node inside the chain is simply unlinked; only the head also changes the entry, which then
  // moves to the next node or is removed.
  if (Link.Next) LinkOf(Link.Next).Prev = Link.Prev;
  if (Link.Prev) {
    LinkOf(Link.Prev).Next = Link.Next;
  } else {
    const TKind Kind = KindFor(Value);
    if (Kind == kGeneral) {
      auto It = FGeneral.find(Value);
      if (It != FGeneral.end() && It->second == Node) {
        if (Link.Next)
          It->second = Link.Next;
        else
          FGeneral.erase(It);
      }
    } else if (FKind != kNone) {
      TMemRecViewZk** First = FindTyped(Kind, Value);
      // The entry is touched only when it names Node, so a node that was never the head leaves it
      // alone.
      if (First && *First == Node) {
        if (Link.Next)
          *First = Link.Next;
        else
          RemoveTyped(Kind, Value, First);
      }
    }
  }
  if (FSlot)
    Link = TLink();
  else
    FLinks.erase(Node);
  // Clearing the value makes any stale integer entry naming Node fail Filed.
  if (FLeave) Node->*FValueSlot = Variant::MakeNull();
}

TMemRecViewZk* TTreeKeyMapZk::First(const Variant& Value) const {
  if (Value.IsNull() || FKind == kNone) return nullptr;
  const TKind Kind = KindFor(Value);
  if (Kind == kGeneral) {
    auto It = FGeneral.find(Value);
    return It == FGeneral.end() ? nullptr : It->second;
  }
  TMemRecViewZk** First = FindTyped(Kind, Value);
  // An entry left gone reads as absent.
  if (!First || (Kind == kInteger && !Filed(Value.Data().Int, *First))) return nullptr;
  return *First;
}

bool TTreeKeyMapZk::SameKey(const Variant& A, const Variant& B) {
  // Integers compare by value across variant types, so Smallint 5 equals Int64 5.
  if (KindOf(A) == kInteger && KindOf(B) == kInteger) return A.Data().Int == B.Data().Int;
  return TVariantKeyEqualZk()(A, B) && TVariantKeyHashZk()(A) == TVariantKeyHashZk()(B);
}

TMemRecViewZk* TTreeKeyMapZk::Next(const TMemRecViewZk* Node) const {
  // With links kept in FLinks, at() throws std::out_of_range for a node never filed.
  return FSlot ? (Node->*FSlot).Next : FLinks.at(Node).Next;
}

bool TTreeKeyMapZk::Alone(const TMemRecViewZk* Node) const {
  const TLink& Link = FSlot ? Node->*FSlot : FLinks.at(Node);
  return !Link.Prev && !Link.Next;
}

// Resetting FKind lets the next Add choose the kind anew; slot links are left for Add to reset.
void TTreeKeyMapZk::Clear() {
  FIntegers = TIntegerTable();
  FTexts = THashSlots<TMemRecViewZk*>();
  FGeneral.clear();
  FLinks.clear();
  FKind = kNone;
}

// --- TIntegerTable ----------------------------------------------------------------------------------

TMemRecViewZk** TTreeKeyMapZk::TIntegerTable::Find(Int64 Key) {
  // Linear probing stops at the first empty slot. The table is never more than half full, so a
  // probe always ends.
  if (FCount == 0) return nullptr;
  for (std::size_t I = Home(Key);; I = (I + 1) & FMask) {
    TEntry& E = FEntries[I];
    if (!E.First) return nullptr;
    if (E.Key == Key) return &E.First;
  }
}

template <class F>
void TTreeKeyMapZk::TIntegerTable::Add(Int64 Key, TMemRecViewZk* First, F&& StillFiled) {
  // The table grows when one more entry would pass half full: 16 slots holding 8 grow, since 9 * 2
  // > 16.
  if ((FCount + 1) * 2 > FEntries.size()) Grow(StillFiled);
  std::size_t I = Home(Key);
  while (FEntries[I].First) I = (I + 1) & FMask;
  FEntries[I] = TEntry{Key, First};
  ++FCount;
}

// Each later entry of the run moves back into the gap when the gap lies between the entry's
// home and where it stands.
void TTreeKeyMapZk::TIntegerTable::RemoveAt(TMemRecViewZk** First) {
  const auto Offset = reinterpret_cast<const char*>(First) - reinterpret_cast<const char*>(&FEntries[0].First);
  std::size_t Gap = static_cast<std::size_t>(Offset) / sizeof(TEntry);
  // The gap moves on to each slot an entry left. Example with 16 slots: gap 3, entry at 5 whose
  // home is 2 gives FromHome 3 >= 2, so it moves to 3; an entry at 5 whose home is 5 gives 0, so
  // it stays.
  for (std::size_t I = (Gap + 1) & FMask; FEntries[I].First; I = (I + 1) & FMask) {
    const std::size_t FromHome = (I - Home(FEntries[I].Key)) & FMask;
    if (FromHome >= ((I - Gap) & FMask)) {
      FEntries[Gap] = FEntries[I];
      Gap = I;
    }
  }
  FEntries[Gap] = TEntry();
  --FCount;
}

// Entries left gone are dropped here. The table is at most three eighths full afterwards (a
// table without gone entries doubles), so that the entries added before it grows again pay for
// the pass over it.
template <class F>
void TTreeKeyMapZk::TIntegerTable::Grow(F&& StillFiled) {
  TZeroedArrayZk<TEntry> Old = std::move(FEntries);
  if (FGone > 0) {
    FCount = 0;
    for (TEntry& E : Old) {
      if (!E.First) continue;
      // Entries no longer filed are nulled here, so the rebuild below skips them.
      if (StillFiled(E.Key, E.First))
        ++FCount;
      else
        E.First = nullptr;
    }
    FGone = 0;
  }
  std::size_t Size = 16;
  while (Size * 3 <= FCount * 8) Size *= 2;
  FEntries = TZeroedArrayZk<TEntry>(Size);
  FMask = Size - 1;
  FShift = 64;
  // FShift ends as 64 minus log2 of Size, e.g. 59 for 32 slots.
  for (std::size_t S = Size; S > 1; S >>= 1) --FShift;
  // Keys are unique, so each entry goes to the first free slot from its home without a key check.
  for (const TEntry& E : Old) {
    if (!E.First) continue;
    std::size_t I = Home(E.Key);
    while (FEntries[I].First) I = (I + 1) & FMask;
    FEntries[I] = E;
  }
}
