// TreeKeyMapZk.cpp - nodes filed under key values, chained through the nodes.
#include "gridlib/memtable/TreeKeyMapZk.h"

#include <functional>
#include <string_view>

#include "gridlib/memtable/MemTableDataZkView.h"

bool TTreeKeyMapZk::TypedKeys = true;

namespace {

// Doubled, so that no two integers share the hash slots' key (they keep the low bit for their
// own use).
std::size_t IntegerHash(Int64 Key) { return static_cast<std::size_t>(Key) << 1; }

std::size_t TextHash(const String& Text) { return std::hash<std::u16string_view>()(Text); }

}  // namespace

TTreeKeyMapZk::TKind TTreeKeyMapZk::KindOf(const Variant& Value) {
  if (!TypedKeys) return kGeneral;
  switch (Value.VType()) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64:
      return kInteger;
    case varOleStr: case varString: case varUString:
      return kText;
    default:
      return kGeneral;  // UInt64 too: it can lie beyond the signed range
  }
}

TTreeKeyMapZk::TKind TTreeKeyMapZk::KindFor(const Variant& Value) const {
  const TKind Kind = KindOf(Value);
  if (FKind == kNone || FKind == Kind) return Kind;
  if (FKind != kGeneral) MoveToGeneral();
  return kGeneral;
}

void TTreeKeyMapZk::MoveToGeneral() const {
  auto Move = [this](TMemRecViewZk* First) { FGeneral.emplace(First->*FValueSlot, First); };
  FIntegers.ForEach([&](const TIntegerEntry& E) { Move(E.First); });
  FTexts.ForEach(Move);
  FIntegers = THashSlots<TIntegerEntry>();
  FTexts = THashSlots<TMemRecViewZk*>();
  FKind = kGeneral;
}

std::size_t TTreeKeyMapZk::FindTyped(TKind Kind, const Variant& Value) const {
  if (Kind == kInteger) {
    const Int64 Key = Value.Data().Int;
    return FIntegers.Find(IntegerHash(Key), [Key](const TIntegerEntry& E) { return E.Key == Key; });
  }
  const String& Text = Value.StringRef();
  return FTexts.Find(TextHash(Text), [&](TMemRecViewZk* First) { return (First->*FValueSlot).StringRef() == Text; });
}

TMemRecViewZk*& TTreeKeyMapZk::FirstAt(TKind Kind, std::size_t Pos) const {
  return Kind == kInteger ? FIntegers[Pos].First : FTexts[Pos];
}

void TTreeKeyMapZk::RemoveAt(TKind Kind, std::size_t Pos) {
  if (Kind == kInteger)
    FIntegers.RemoveAt(Pos);
  else
    FTexts.RemoveAt(Pos);
}

void TTreeKeyMapZk::Add(const Variant& Value, TMemRecViewZk* Node) {
  if (Value.IsNull()) return;
  TLink& Link = Node->*FSlot;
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
    const std::size_t Pos = FindTyped(Kind, Value);
    if (Pos == THashSlots<TIntegerEntry>::npos) {
      if (Kind == kInteger)
        FIntegers.Add(IntegerHash(Value.Data().Int), TIntegerEntry{Value.Data().Int, Node});
      else
        FTexts.Add(TextHash(Value.StringRef()), Node);
      return;
    }
    First = &FirstAt(Kind, Pos);
  }
  // The newest node heads its value's chain.
  Link.Next = *First;
  (Link.Next->*FSlot).Prev = Node;
  *First = Node;
}

void TTreeKeyMapZk::Remove(const Variant& Value, TMemRecViewZk* Node) {
  if (Value.IsNull()) return;
  TLink& Link = Node->*FSlot;
  if (Link.Next) (Link.Next->*FSlot).Prev = Link.Prev;
  if (Link.Prev) {
    (Link.Prev->*FSlot).Next = Link.Next;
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
      const std::size_t Pos = FindTyped(Kind, Value);
      if (Pos != THashSlots<TIntegerEntry>::npos && FirstAt(Kind, Pos) == Node) {
        if (Link.Next)
          FirstAt(Kind, Pos) = Link.Next;
        else
          RemoveAt(Kind, Pos);
      }
    }
  }
  Link = TLink();
}

TMemRecViewZk* TTreeKeyMapZk::First(const Variant& Value) const {
  if (Value.IsNull() || FKind == kNone) return nullptr;
  const TKind Kind = KindFor(Value);
  if (Kind == kGeneral) {
    auto It = FGeneral.find(Value);
    return It == FGeneral.end() ? nullptr : It->second;
  }
  const std::size_t Pos = FindTyped(Kind, Value);
  return Pos == THashSlots<TIntegerEntry>::npos ? nullptr : FirstAt(Kind, Pos);
}

TMemRecViewZk* TTreeKeyMapZk::Next(const TMemRecViewZk* Node) const { return (Node->*FSlot).Next; }

void TTreeKeyMapZk::Clear() {
  FIntegers = THashSlots<TIntegerEntry>();
  FTexts = THashSlots<TMemRecViewZk*>();
  FGeneral.clear();
  FKind = kNone;
}
