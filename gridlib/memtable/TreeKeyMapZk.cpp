// TreeKeyMapZk.cpp - nodes filed under key values, chained through the nodes.
#include "gridlib/memtable/TreeKeyMapZk.h"

#include "gridlib/memtable/MemTableDataZkView.h"

void TTreeKeyMapZk::Add(const Variant& Value, TMemRecViewZk* Node) {
  if (Value.IsNull()) return;
  TLink& Link = Node->*FSlot;
  auto [It, Added] = FFirst.try_emplace(Value, Node);
  Link.Prev = nullptr;
  Link.Next = Added ? nullptr : It->second;
  if (!Added) {
    (It->second->*FSlot).Prev = Node;
    It->second = Node;
  }
}

void TTreeKeyMapZk::Remove(const Variant& Value, TMemRecViewZk* Node) {
  if (Value.IsNull()) return;
  TLink& Link = Node->*FSlot;
  if (Link.Next) (Link.Next->*FSlot).Prev = Link.Prev;
  if (Link.Prev) {
    (Link.Prev->*FSlot).Next = Link.Next;
  } else {
    auto It = FFirst.find(Value);
    if (It != FFirst.end() && It->second == Node) {
      if (Link.Next)
        It->second = Link.Next;
      else
        FFirst.erase(It);
    }
  }
  Link = TLink();
}

TMemRecViewZk* TTreeKeyMapZk::First(const Variant& Value) const {
  if (Value.IsNull()) return nullptr;
  auto It = FFirst.find(Value);
  return It == FFirst.end() ? nullptr : It->second;
}

TMemRecViewZk* TTreeKeyMapZk::Next(const TMemRecViewZk* Node) const { return (Node->*FSlot).Next; }
