// NodeBlockListZk.cpp - the blocked list of tree nodes.
#include "gridlib/memtable/NodeBlockListZk.h"

#include "gridlib/memtable/MemTreeZk.h"

namespace {
// A block splits when it reaches twice this size.
constexpr std::size_t kBlockSize = 128;

// Every list and every emptying of one gets a generation of its own (0: linked to none).
unsigned NewGeneration() {
  static unsigned Last = 0;
  if (++Last == 0) ++Last;
  return Last;
}
}  // namespace

TNodeBlockListZk::TNodeBlockListZk(TLinkSlot Slot) : FSlot(Slot), FGeneration(NewGeneration()) {}

TNodeBlockListZk::TBlock* TNodeBlockListZk::BlockOf(const TBaseTreeNodeZk* Node) const {
  const TLink& Link = Node->*FSlot;
  return Link.Generation == FGeneration ? Link.Block : nullptr;
}

void TNodeBlockListZk::SetLink(TBaseTreeNodeZk* Node, TBlock* Block) {
  TLink& Link = Node->*FSlot;
  Link.Block = Block;
  Link.Generation = Block ? FGeneration : 0;
}

std::size_t TNodeBlockListZk::FindBlock(int Index, int& Start) const {
  if (Index >= FCount) {
    Start = FCount - static_cast<int>(FBlocks.back()->Items.size());
    return FBlocks.size() - 1;
  }
  if (FLastStart >= 0 && FLastBlock < FBlocks.size() && Index >= FLastStart &&
      Index < FLastStart + static_cast<int>(FBlocks[FLastBlock]->Items.size())) {
    Start = FLastStart;
    return FLastBlock;
  }
  FLastBlock = FCounts.Find(Index, Start);
  FLastStart = Start;
  return FLastBlock;
}

void TNodeBlockListZk::Reorganize() {
  for (std::size_t I = 0; I < FBlocks.size(); ++I) FBlocks[I]->Pos = I;
  FCounts.Rebuild(FBlocks.size(), [this](std::size_t I) { return static_cast<int>(FBlocks[I]->Items.size()); });
  FLastStart = -1;
}

TBaseTreeNodeZk* TNodeBlockListZk::Items(int Index) const {
  int Start;
  const TBlock& B = *FBlocks[FindBlock(Index, Start)];
  return B.Items[static_cast<std::size_t>(Index - Start)];
}

int TNodeBlockListZk::IndexOf(const TBaseTreeNodeZk* Node) const {
  const TBlock* B = Node ? BlockOf(Node) : nullptr;
  if (!B) return -1;
  return FCounts.Start(B->Pos) + static_cast<int>(PlaceIn(*B, Node));
}

TBaseTreeNodeZk* TNodeBlockListZk::Next(const TBaseTreeNodeZk* Node) const {
  const TBlock* B = BlockOf(Node);
  if (!B) return nullptr;
  const std::size_t At = PlaceIn(*B, Node) + 1;
  if (At < B->Items.size()) return B->Items[At];
  return B->Pos + 1 < FBlocks.size() ? FBlocks[B->Pos + 1]->Items.front() : nullptr;
}

TBaseTreeNodeZk* TNodeBlockListZk::Prev(const TBaseTreeNodeZk* Node) const {
  const TBlock* B = BlockOf(Node);
  if (!B) return nullptr;
  const std::size_t At = PlaceIn(*B, Node);
  if (At > 0) return B->Items[At - 1];
  return B->Pos > 0 ? FBlocks[B->Pos - 1]->Items.back() : nullptr;
}

void TNodeBlockListZk::Split(std::size_t BlockIndex) {
  TBlock& B = *FBlocks[BlockIndex];
  auto Tail = std::make_unique<TBlock>();
  Tail->Items.assign(B.Items.begin() + kBlockSize, B.Items.end());
  B.Items.resize(kBlockSize);
  for (TBaseTreeNodeZk* N : Tail->Items) SetLink(N, Tail.get());
  const int Moved = static_cast<int>(Tail->Items.size());
  if (BlockIndex + 1 == FBlocks.size()) {
    // The last block (a list filled by appending): nothing before the new block moves.
    Tail->Pos = FBlocks.size();
    FBlocks.push_back(std::move(Tail));
    FCounts.Add(BlockIndex, -Moved);
    FCounts.Append(Moved);
    FLastStart = -1;
    return;
  }
  FBlocks.insert(FBlocks.begin() + static_cast<std::ptrdiff_t>(BlockIndex) + 1, std::move(Tail));
  Reorganize();
}

void TNodeBlockListZk::Insert(int Index, TBaseTreeNodeZk* Node) {
  if (FBlocks.empty()) {
    FBlocks.push_back(std::make_unique<TBlock>());
    Reorganize();
  }
  int Start;
  const std::size_t BI = FindBlock(Index, Start);
  TBlock& B = *FBlocks[BI];
  B.Items.insert(B.Items.begin() + (Index - Start), Node);
  SetLink(Node, &B);
  ++FCount;
  FLastStart = -1;
  FCounts.Add(BI, 1);
  if (B.Items.size() >= 2 * kBlockSize) Split(BI);
}

TBaseTreeNodeZk* TNodeBlockListZk::Extract(int Index) {
  int Start;
  const std::size_t BI = FindBlock(Index, Start);
  TBlock& B = *FBlocks[BI];
  TBaseTreeNodeZk* Node = B.Items[static_cast<std::size_t>(Index - Start)];
  B.Items.erase(B.Items.begin() + (Index - Start));
  SetLink(Node, nullptr);
  --FCount;
  FLastStart = -1;
  if (B.Items.empty()) {
    FBlocks.erase(FBlocks.begin() + static_cast<std::ptrdiff_t>(BI));
    Reorganize();
  } else {
    FCounts.Add(BI, -1);
  }
  return Node;
}

void TNodeBlockListZk::Replace(int Index, TBaseTreeNodeZk* Node) {
  int Start;
  TBlock& B = *FBlocks[FindBlock(Index, Start)];
  TBaseTreeNodeZk*& At = B.Items[static_cast<std::size_t>(Index - Start)];
  At = Node;
  SetLink(Node, &B);
}

void TNodeBlockListZk::Drop() {
  FBlocks.clear();
  FCount = 0;
  FGeneration = NewGeneration();
  Reorganize();
}

void TNodeBlockListZk::Assign(const std::vector<TBaseTreeNodeZk*>& Nodes) {
  Drop();
  for (std::size_t I = 0; I < Nodes.size(); I += kBlockSize) {
    auto B = std::make_unique<TBlock>();
    const auto From = static_cast<std::ptrdiff_t>(I);
    const auto To = static_cast<std::ptrdiff_t>(std::min(Nodes.size(), I + kBlockSize));
    B->Items.assign(Nodes.begin() + From, Nodes.begin() + To);
    for (TBaseTreeNodeZk* N : B->Items) SetLink(N, B.get());
    FBlocks.push_back(std::move(B));
  }
  FCount = static_cast<int>(Nodes.size());
  Reorganize();
}

std::vector<TBaseTreeNodeZk*> TNodeBlockListZk::ToVector() const {
  std::vector<TBaseTreeNodeZk*> Result;
  Result.reserve(static_cast<std::size_t>(FCount));
  ForEach([&Result](TBaseTreeNodeZk* N) { Result.push_back(N); });
  return Result;
}
