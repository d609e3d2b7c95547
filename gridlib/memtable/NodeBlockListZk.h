// NodeBlockListZk.h - an ordered list of tree nodes cut into blocks of a few hundred, so that
// inserting or removing one node costs O(sqrt n) and a node's position is found without a
// scan of the list: each node points at its block through a link in the node, and the block's
// start comes from a counts tree. A node's children and the record tree's rows are such lists.
//
// Emptying a list (Drop, Assign) leaves the nodes alone, so nodes freed before may still be in
// it; the links the nodes keep are then stale, and each link carries the generation of the list
// it was made for, so a stale one is known without reading the block it names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

#include "gridlib/memtable/BlockCountsZk.h"

class TBaseTreeNodeZk;

class TNodeBlockListZk {
public:
  struct TBlock {
    std::vector<TBaseTreeNodeZk*> Items;
    std::size_t Pos = 0;  // position of the block in the block list
  };
  // What a node keeps for one list it can be in.
  struct TLink {
    TBlock* Block = nullptr;
    unsigned Generation = 0;
  };
  using TLinkSlot = TLink TBaseTreeNodeZk::*;

  explicit TNodeBlockListZk(TLinkSlot Slot);
  TNodeBlockListZk(const TNodeBlockListZk&) = delete;
  TNodeBlockListZk& operator=(const TNodeBlockListZk&) = delete;

  int Count() const { return FCount; }
  bool Empty() const { return FCount == 0; }
  // Index must lie in the list.
  TBaseTreeNodeZk* Items(int Index) const;
  TBaseTreeNodeZk* First() const { return FCount ? FBlocks.front()->Items.front() : nullptr; }
  TBaseTreeNodeZk* Last() const { return FCount ? FBlocks.back()->Items.back() : nullptr; }
  // The position of Node, or -1 when it is not in this list.
  int IndexOf(const TBaseTreeNodeZk* Node) const;
  bool Contains(const TBaseTreeNodeZk* Node) const { return BlockOf(Node) != nullptr; }
  // The node after (before) Node, nullptr at the end or when Node is not in this list.
  TBaseTreeNodeZk* Next(const TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* Prev(const TBaseTreeNodeZk* Node) const;
  void Insert(int Index, TBaseTreeNodeZk* Node);
  void Add(TBaseTreeNodeZk* Node) { Insert(FCount, Node); }
  TBaseTreeNodeZk* Extract(int Index);
  // Puts Node at Index in place of the node there, whose link is left as it is (for swaps).
  void Replace(int Index, TBaseTreeNodeZk* Node);
  // Empties the list without reading any node.
  void Drop();
  // The list refilled from Nodes in order.
  void Assign(const std::vector<TBaseTreeNodeZk*>& Nodes);
  std::vector<TBaseTreeNodeZk*> ToVector() const;
  template <class F>
  void ForEach(F&& Proc) const {
    for (const auto& B : FBlocks)
      for (TBaseTreeNodeZk* N : B->Items) Proc(N);
  }

private:
  TBlock* BlockOf(const TBaseTreeNodeZk* Node) const;
  void SetLink(TBaseTreeNodeZk* Node, TBlock* Block);
  std::size_t FindBlock(int Index, int& Start) const;
  void Reorganize();
  void Split(std::size_t BlockIndex);
  // Where Node lies in its block (it must be there).
  static std::size_t PlaceIn(const TBlock& B, const TBaseTreeNodeZk* Node) {
    return static_cast<std::size_t>(std::find(B.Items.begin(), B.Items.end(), Node) - B.Items.begin());
  }

  TLinkSlot FSlot;
  unsigned FGeneration;
  std::vector<std::unique_ptr<TBlock>> FBlocks;
  TBlockCountsZk FCounts;
  int FCount = 0;
  // The block last found by position, for nodes read in order; cleared by every change.
  mutable std::size_t FLastBlock = 0;
  mutable int FLastStart = -1;
};
