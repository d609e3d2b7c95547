// NodeBlockListZk.h - an ordered list of tree nodes: the blocked list (BlockListZk.h) whose
// nodes keep their link in a slot of the node. A node's children and the record tree's rows are
// such lists.
//
// Emptying a list (Drop, Assign) leaves the nodes alone, so nodes freed before may still be in
// it; the links the nodes keep are then stale, and each link carries the generation of the list
// it was made for, so a stale one is known without reading the block it names.
#pragma once

#include <cstdint>
#include <vector>

#include "gridlib/memtable/BlockListZk.h"

class TBaseTreeNodeZk;

// Most child lists of a large tree are a node's few children: each keeps its first block
// inside itself.
template <>
inline constexpr bool kBlockInsideZk<TBaseTreeNodeZk> = true;
// A tree deletes its last rows, and a parent's children, from the end.
template <>
inline constexpr bool kShortEndsZk<TBaseTreeNodeZk> = true;

// Where a node keeps its block in one list: a slot of the node with the list's generation.
class TNodeLinksZk {
public:
  using TBlock = TItemBlockZk<TBaseTreeNodeZk>;
  struct TLink {
    TBlock* Block = nullptr;
    unsigned Generation = 0;
    std::uint32_t Hint = 0;  // where the node last stood in its block
  };
  using TLinkSlot = TLink TBaseTreeNodeZk::*;

  explicit TNodeLinksZk(TLinkSlot Slot);
  // Inline where the node is complete (MemTreeZk.h): a tree's edits ask them several times.
  inline TBlock* Get(const TBaseTreeNodeZk* Node) const;
  inline void Set(TBaseTreeNodeZk* Node, TBlock* Block);
  // Where the node last stood in its block, where a search for it starts.
  std::size_t Hint(const TBaseTreeNodeZk* Node) const { return (Node->*FSlot).Hint; }
  void SetHint(const TBaseTreeNodeZk* Node, std::size_t At) const {
    (const_cast<TBaseTreeNodeZk*>(Node)->*FSlot).Hint = static_cast<std::uint32_t>(At);
  }
  // Makes every link written so far stale.
  void Renew();

private:
  TLinkSlot FSlot;
  unsigned FGeneration;
};

// Blocks of 128 to 255 nodes.
class TNodeBlockListZk : public TBlockListZk<TBaseTreeNodeZk, TNodeLinksZk, 128> {
public:
  using TLink = TNodeLinksZk::TLink;

  explicit TNodeBlockListZk(TNodeLinksZk::TLinkSlot Slot, TBlockPoolZk* Pool = nullptr);

  // Index must lie in the list.
  TBaseTreeNodeZk* Items(int Index) const { return At(Index); }
  TBaseTreeNodeZk* First() const { return FCount ? FBlocks.front()->Items.front() : nullptr; }
  void Add(TBaseTreeNodeZk* Node) { Insert(FCount, Node); }
  // Empties the list without reading any node.
  void Drop();
  // The list refilled from Nodes in order, the nodes it held left alone; with Keys (one for
  // each node) the list is keyed.
  void Assign(const std::vector<TBaseTreeNodeZk*>& Nodes, const std::vector<std::uint64_t>* Keys = nullptr);
};
