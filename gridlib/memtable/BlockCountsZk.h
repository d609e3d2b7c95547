// BlockCountsZk.h - the item counts of a list's blocks as a Fenwick tree: the position where
// a block starts and the block holding a position are found in O(log blocks), and one item
// more or less in a block costs O(log blocks), so long blocked lists need no renumbering.
#pragma once

#include <cstddef>
#include <vector>

class TBlockCountsZk {
public:
  // Rebuilds the tree from the blocks' counts (after a block was split or removed). A list of
  // one block (most child lists) needs no tree: every block start is 0, and none is allocated.
  template <class TCountOf>
  void Rebuild(std::size_t Blocks, TCountOf&& CountOf) {
    if (Blocks <= 1) {
      FTree.clear();
      return;
    }
    FTree.assign(Blocks + 1, 0);
    for (std::size_t I = 1; I <= Blocks; ++I) FTree[I] = CountOf(I - 1);
    Sum();
  }
  // One block more at the end, in O(log blocks): its node sums the nodes it covers. The tree
  // must count the blocks before it (it does from two blocks on).
  void Append(int Count) {
    if (FTree.empty()) FTree.push_back(0);
    const std::size_t I = FTree.size();
    const std::size_t Low = I - (I & (~I + 1));
    for (std::size_t J = I - 1; J > Low; J -= J & (~J + 1)) Count += FTree[J];
    FTree.push_back(Count);
  }
  // The last block gone, in O(1): no other node sums the last position.
  void RemoveLast() {
    if (FTree.size() > 1) FTree.pop_back();
  }
  // A block gone from the middle, in O(blocks) without asking any block its count: the tree
  // is turned back into the counts, the block's taken out, and built again.
  void Remove(std::size_t Block) {
    Unsum();
    FTree.erase(FTree.begin() + static_cast<std::ptrdiff_t>(Block) + 1);
    if (FTree.size() <= 2) {
      FTree.clear();
      return;
    }
    Sum();
  }
  void Add(std::size_t Block, int Delta) {
    for (std::size_t I = Block + 1; I < FTree.size(); I += I & (~I + 1)) FTree[I] += Delta;
  }
  // Block split in two, its last Moved items now a block of their own right after it: as
  // Remove, from the counts alone.
  void Split(std::size_t Block, int Moved) {
    Unsum();
    FTree[Block + 1] -= Moved;
    FTree.insert(FTree.begin() + static_cast<std::ptrdiff_t>(Block) + 2, Moved);
    Sum();
  }
  // The number of items in the blocks before Block.
  int Start(std::size_t Block) const {
    int Sum = 0;
    for (std::size_t I = Block; I > 0; I -= I & (~I + 1)) Sum += FTree[I];
    return Sum;
  }
  // The block holding position Index (0 <= Index < total), and in Start where it begins.
  std::size_t Find(int Index, int& Start) const {
    std::size_t Pos = 0;
    std::size_t Step = 1;
    while (Step * 2 < FTree.size()) Step *= 2;
    Start = 0;
    for (; Step > 0; Step /= 2)
      if (Pos + Step < FTree.size() && Start + FTree[Pos + Step] <= Index) {
        Pos += Step;
        Start += FTree[Pos];
      }
    return Pos;
  }

private:
  // Each node summed into the node above it, and back: the tree from the blocks' counts
  // (FTree[I] the count of block I - 1) and the counts from the tree, in place.
  void Sum() {
    const std::size_t Blocks = FTree.size() - 1;
    for (std::size_t I = 1; I <= Blocks; ++I)
      if (const std::size_t Parent = I + (I & (~I + 1)); Parent <= Blocks) FTree[Parent] += FTree[I];
  }
  void Unsum() {
    const std::size_t Blocks = FTree.size() - 1;
    for (std::size_t I = Blocks; I >= 1; --I)
      if (const std::size_t Parent = I + (I & (~I + 1)); Parent <= Blocks) FTree[Parent] -= FTree[I];
  }

  std::vector<int> FTree;  // 1-based
};
