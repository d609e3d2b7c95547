// MemTableDataZkTree.cpp - the record tree: placing records under the record of their
// parent key, keeping the visible rows, refusing loops.
#include "gridlib/memtable/MemTableDataZkView.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/rtl/Variants.h"

// --- key hashing ----------------------------------------------------------------------------------

std::size_t TVariantKeyHashZk::operator()(const Variant& V) const {
  if (V.IsArray()) {
    std::size_t H = 0x9E3779B9u;
    for (int I = V.ArrayLowBound(); I <= V.ArrayHighBound(); ++I)
      H = H * 31 + (*this)(V[I]);
    return H;
  }
  if (V.IsNull() || V.IsEmpty()) return 0;
  if (V.IsString()) return std::hash<std::u16string_view>()(V.StringRef());
  // Numbers of every kind (and dates, Booleans) that compare equal hash alike.
  try {
    return std::hash<double>()(V.AsDouble());
  } catch (const Exception&) {
    return 1;  // a value without a number form: all such keys share one bucket
  }
}

bool TVariantKeyEqualZk::operator()(const Variant& A, const Variant& B) const {
  return VariantsEqual(A, B);
}

// --- TMemRecViewZk ----------------------------------------------------------------------------------

// The root (no record) is freed by the base tree's destructor, when the record tree is gone.
TMemRecViewZk::~TMemRecViewZk() {
  if (Rec()) NodeOwner()->NodeFreed(this);
}

TMemoryTreeListZk* TMemRecViewZk::NodeOwner() const { return static_cast<TMemoryTreeListZk*>(Owner()); }

void TMemRecViewZk::SortByFields(const String& SortByStr) {
  TRecordsViewZk* View = NodeOwner()->RecordsView();
  if (!View->OnParseOrderByStr()) return;
  std::unique_ptr<TOrderByList> List = View->OnParseOrderByStr()(SortByStr);
  TCompareNodesZk Compare = View->OnCompareTreeNode();
  if (!Compare) return;
  NodeOwner()->FInListOrder = false;
  SortChildren(List.get(), false, Compare);
}

// --- TMemoryTreeListZk ----------------------------------------------------------------------------

namespace {

// Every tree and every clearing of one gets a generation of its own (0: written by none).
unsigned NewTreeGeneration() {
  static unsigned Last = 0;
  if (++Last == 0) ++Last;
  return Last;
}

}  // namespace

bool TMemoryTreeListZk::NodeSlots = true;
bool TMemoryTreeListZk::PoolNumbers = true;

TMemoryTreeListZk::TMemoryTreeListZk(TRecordsViewZk* AView, TTreeNodePoolZk* Pool, TSwitches Taken)
    : TTreeListZk([Pool](TTreeListZk* Owner) { return new (Pool) TMemRecViewZk(Owner); }),
      FRecordsViewZk(AView), FNodePool(Pool), FPoolNumbers(Taken.PoolNumbers), FGeneration(NewTreeGeneration()),
      FWaitingOnly(Taken.WaitingParentKeys),
      FDirectAppend(Taken.DirectAppend) {}

// The root, freed by the base tree afterwards, takes the pool with it.
TMemoryTreeListZk::~TMemoryTreeListZk() {
  ClearTree();
  FNodePool->Detach();
}

void TMemoryTreeListZk::ClearTree() {
  FLeavingNode = nullptr;
  FAdding = TAddingKeys();
  FNodeOfRec.clear();
  FNodeByNo.clear();
  FGeneration = NewTreeGeneration();
  FByKey.Clear();
  FByParentKey.Clear();
  FInListOrder = true;
  FClearing = true;
  Clear();
  FClearing = false;
  FRows.Drop();
  FAccountableItems.clear();
  MarkObsolete();
}

Variant TMemoryTreeListZk::KeyValues(const TMemoryRecordZk* Rec) const {
  const auto& Fields = FRecordsViewZk->TreeViewKeyFields();
  return Fields.empty() ? Variant::MakeNull() : Rec->CurrentValues(Fields);
}

Variant TMemoryTreeListZk::ParentValues(const TMemoryRecordZk* Rec) const {
  const auto& Fields = FRecordsViewZk->TreeViewRefParentFields();
  return Fields.empty() ? Variant::MakeNull() : Rec->CurrentValues(Fields);
}

// A slot of this generation may name a number given since to another record's node.
TMemRecViewZk* TMemoryTreeListZk::NodeOf(const TMemoryRecordZk* Rec) const {
  if (FNodeSlots) {
    if (Rec->FTreeGeneration != FGeneration) return nullptr;
    const std::uint32_t No = Rec->FTreeNodeNo;
    if (FPoolNumbers) {
      void* Slot = FNodePool->At(No);
      if (!Slot || !TTreeNodePoolZk::Live(Slot)) return nullptr;
      auto* Node = static_cast<TMemRecViewZk*>(Slot);
      return Node->Rec() == Rec && Node->FNo == No ? Node : nullptr;
    }
    TMemRecViewZk* Node = FNodeByNo.Find(No);
    return Node && Node->Rec() == Rec ? Node : nullptr;
  }
  auto It = FNodeOfRec.find(Rec);
  return It == FNodeOfRec.end() ? nullptr : It->second;
}

void TMemoryTreeListZk::NoteLeavingNode(TMemRecViewZk* Node) { FLeavingNode = Node; }

TMemRecViewZk* TMemoryTreeListZk::NodeOfLeaving(const TMemoryRecordZk* Rec) {
  TMemRecViewZk* Node = FLeavingNode;
  FLeavingNode = nullptr;
  return Node && Node->Rec() == Rec ? Node : NodeOf(Rec);
}

void TMemoryTreeListZk::SetNodeOf(TMemoryRecordZk* Rec, TMemRecViewZk* Node) {
  if (!FNodeSlots) {
    FNodeOfRec[Rec] = Node;
    return;
  }
  Node->FNo = FPoolNumbers ? TTreeNodePoolZk::NumberOf(Node) : FNodeByNo.Add(Node);
  Rec->FTreeNodeNo = Node->FNo;
  Rec->FTreeGeneration = FGeneration;
}

// The record is not read: it may be gone already.
void TMemoryTreeListZk::ForgetNodeOf(TMemRecViewZk* Node) {
  if (!FNodeSlots) {
    auto It = FNodeOfRec.find(Node->Rec());
    if (It != FNodeOfRec.end() && It->second == Node) FNodeOfRec.erase(It);
    return;
  }
  if (FPoolNumbers)
    Node->FNo = kNoNo;
  else if (FNodeByNo.Find(Node->FNo) == Node)
    FNodeByNo.Remove(Node->FNo);
}

// A deleted record's node leaves the maps and the slots before it is freed; freeing it then
// finds nothing more to do. A node in the tree holds its number's slot, so the number is
// given back without reading the table (a miss in a table as large as the tree).
void TMemoryTreeListZk::Unregister(TMemRecViewZk* Node) {
  UnfileNode(Node);
  if (FNodeSlots && !FPoolNumbers) {
    assert(FNodeByNo.Find(Node->FNo) == Node);
    FNodeByNo.Remove(Node->FNo);
  } else if (!FNodeSlots) {
    ForgetNodeOf(Node);
  }
  Node->FKey = Variant::MakeNull();
  Node->FParentKey = Variant::MakeNull();
  Node->FNo = kNoNo;
}

// With several records of one key the first in records-list order is the parent.
TMemRecViewZk* TMemoryTreeListZk::NodeAtKey(const Variant& Value) const {
  TMemRecViewZk* Best = FByKey.First(Value);
  for (TMemRecViewZk* N = Best ? FByKey.Next(Best) : nullptr; N; N = FByKey.Next(N))
    if (N->Rec()->Index() < Best->Rec()->Index()) Best = N;
  return Best;
}

TBaseTreeNodeZk* TMemoryTreeListZk::ParentNodeFor(const Variant& ParentKey) const {
  TMemRecViewZk* Node = NodeAtKey(ParentKey);
  return Node ? static_cast<TBaseTreeNodeZk*>(Node) : Root();
}

void TMemoryTreeListZk::FileNode(TMemRecViewZk* Node) {
  FileNode(Node, KeyValues(Node->Rec()), ParentValues(Node->Rec()));
}

// Filed under its key only: whether it waits for its parent is known once it is placed.
void TMemoryTreeListZk::FileNode(TMemRecViewZk* Node, Variant&& Key, Variant&& ParentKey) {
  Node->FKey = std::move(Key);
  Node->FParentKey = std::move(ParentKey);
  FByKey.Add(Node->FKey, Node);
}

// Before the node's keys change or it goes.
void TMemoryTreeListZk::UnfileNode(TMemRecViewZk* Node) {
  FByKey.Remove(Node->FKey, Node);
  SetWaiting(Node, false);
}

bool TMemoryTreeListZk::WaitingParentKeys = true;

void TMemoryTreeListZk::SetWaiting(TMemRecViewZk* Node, bool Waiting) {
  if (Waiting == FByParentKey.Holds(Node)) return;
  if (Waiting)
    FByParentKey.Add(Node->FParentKey, Node);
  else
    FByParentKey.Remove(Node->FParentKey, Node);
}

void TMemoryTreeListZk::SettleWaiting(TMemRecViewZk* Node, bool InPlace) {
  SetWaiting(Node, !Node->FParentKey.IsNull() && !(FWaitingOnly && InPlace));
}

void TMemoryTreeListZk::SettleWaiting(TMemRecViewZk* Node) {
  const TBaseTreeNodeZk* Parent = Node->Parent();
  SettleWaiting(Node, Parent && Parent != Root() &&
                          TTreeKeyMapZk::SameKey(static_cast<const TMemRecViewZk*>(Parent)->FKey, Node->FParentKey));
}

void TMemoryTreeListZk::NodeFreed(TMemRecViewZk* Node) {
  MarkObsolete();
  if (Node == FLeavingNode) FLeavingNode = nullptr;
  if (FClearing || Node->FNo == kNoNo) return;
  UnfileNode(Node);
  ForgetNodeOf(Node);
}

int TMemoryTreeListZk::GetIndexForNode(const TMemoryRecordZk* Rec, TBaseTreeNodeZk* ParentNode) const {
  // The last record of the list (one appended or fetched) goes last with no position worked out,
  // and without reading the parent's children (far in memory in a large tree).
  if (const TRecordsListZk* List = Rec->RecordsList())
    if (!List->ActiveList().Empty() && List->ActiveList().Last() == Rec) return -1;
  if (!ParentNode || !ParentNode->LastChild()) return -1;
  const int Pos = Rec->Index();
  // After the last child (the usual case while reading): no walk, no closing up of the list.
  if (static_cast<TMemRecViewZk*>(ParentNode->LastChild())->Rec()->Index() < Pos) return -1;
  // Children in records-list order: a binary search, not a walk over a top level that the
  // children of deleted nodes may have made as large as the tree.
  if (ListOrderSearch && FInListOrder && ParentNode->ChildList())
    return ParentNode->ChildList()->PartitionPoint([Pos](TBaseTreeNodeZk* Child, std::uint64_t) {
      return static_cast<TMemRecViewZk*>(Child)->Rec()->Index() < Pos;
    });
  for (int I = ParentNode->Count() - 1; I >= 0; --I) {
    auto* Child = static_cast<TMemRecViewZk*>(ParentNode->Items(I));
    if (Child->Rec()->Index() < Pos) return I == ParentNode->Count() - 1 ? -1 : I + 1;
  }
  return 0;
}

bool TMemoryTreeListZk::ListOrderSearch = true;

bool TMemoryTreeListZk::SortKeys = true;

bool TMemoryTreeListZk::KeyedOrder() {
  const TRecordsViewZk* View = FRecordsViewZk;
  if (!SortKeys || View->SortOrder().empty() || View->OnCompareRecords() || View->ComputedOrder() ||
      View->OrderByList().Count() == 0)
    return false;
  const int Field = View->OrderByList().Items(0).FieldIndex;
  if (Field != FSortKeyField) {
    FSortKeyField = Field;
    ++FSortKeyStamp;
  }
  return true;
}

std::uint64_t TMemoryTreeListZk::SortKeyOf(TMemRecViewZk* Node) {
  if (Node->FSortKeyStamp != FSortKeyStamp) {
    Node->FSortKey = TOrderProbeZk(Node->Rec(), FRecordsViewZk->OrderByList(), true).Key();
    Node->FSortKeyStamp = FSortKeyStamp;
  }
  return Node->FSortKey;
}

bool TMemoryTreeListZk::SiblingKeys = true;

std::uint64_t TMemoryTreeListZk::ChildKey(TBaseTreeNodeZk* Node) {
  auto* N = static_cast<TMemRecViewZk*>(Node);
  return N->Rec() && KeyedOrder() ? SortKeyOf(N) : 0;
}

void TMemoryTreeListZk::KeyChildren(TBaseTreeNodeZk* Parent) {
  std::vector<TBaseTreeNodeZk*> Children = Parent->ChildNodes();
  std::vector<std::uint64_t> Keys;
  Keys.reserve(Children.size());
  for (TBaseTreeNodeZk* C : Children) Keys.push_back(SortKeyOf(static_cast<TMemRecViewZk*>(C)));
  Parent->MakeChildList().Assign(Children, &Keys);
  Parent->FChildren->KeyStamp = FSortKeyStamp;
}

// The search reads the keys lying side by side in the child list's blocks, and a child's node
// and record only where its key does not decide.
int TMemoryTreeListZk::KeyedPlace(const TOrderProbeZk& Probe, TBaseTreeNodeZk* Parent) {
  TNodeBlockListZk& Children = Parent->MakeChildList();
  if (!Children.Keyed() || Parent->FChildren->KeyStamp != FSortKeyStamp) KeyChildren(Parent);
  auto NotAfter = [&Probe](TBaseTreeNodeZk* Child, std::uint64_t Key) {
    if (const int ByKey = Probe.CompareKey(Key)) return ByKey < 0;
    return Probe.CompareRow(static_cast<TMemRecViewZk*>(Child)->Rec(), Key) <= 0;
  };
  const int Count = Children.Count();
  // After the last child: records read in the view's order need no search.
  if (NotAfter(Children.Last(), Children.KeyAt(Count - 1))) return Count;
  return Children.PartitionPoint(NotAfter);
}

int TMemoryTreeListZk::SortedPlace(TMemRecViewZk* Node, TBaseTreeNodeZk* Parent) {
  const int Count = Parent->Count();
  std::optional<TOrderProbeZk> Probe;
  if (KeyedOrder()) {
    Probe.emplace(Node->Rec(), FRecordsViewZk->OrderByList(), true);
    Node->FSortKey = Probe->Key();
    Node->FSortKeyStamp = FSortKeyStamp;
  }
  // Whether a child sorts before Node or beside it (Node itself counts as after it).
  auto NotAfter = [&](TBaseTreeNodeZk* C) {
    auto* Child = static_cast<TMemRecViewZk*>(C);
    if (Child == Node) return false;
    return (Probe ? Probe->CompareRow(Child->Rec(), SortKeyOf(Child))
                  : FRecordsViewZk->CompareRecords(Child->Rec(), Node->Rec())) <= 0;
  };
  // A node not among the children: the list is searched block by block, on the keys it keeps
  // or else on the children, by the same steps whichever decides, so that every search finds
  // one place even among children an edit left out of order.
  if (Count > 0 && Node->Parent() != Parent) {
    if (Probe && SiblingKeys) return KeyedPlace(*Probe, Parent);
    const TNodeBlockListZk& Children = Parent->MakeChildList();
    // After the last child: records read in the view's order need no search.
    if (NotAfter(Children.Last())) return Count;
    return Children.PartitionPoint([&](TBaseTreeNodeZk* Child, std::uint64_t) { return NotAfter(Child); });
  }
  // A node among the children (its values changed) is searched for among the others, as if it
  // had left: its own place may hold no more.
  const int Own = Node->Parent() == Parent ? Node->Index() : -1;
  auto Other = [&](int I) { return Parent->Items(Own >= 0 && I >= Own ? I + 1 : I); };
  int Low = 0, High = Own >= 0 ? Count - 1 : Count;
  while (Low < High) {
    const int Mid = (Low + High) / 2;
    if (NotAfter(Other(Mid)))
      Low = Mid + 1;
    else
      High = Mid;
  }
  return Low;
}

// Where a node goes among Parent's children: by the view's order when it has one (after the
// children that compare not greater), else by records-list position.
void TMemoryTreeListZk::PlaceUnder(TMemRecViewZk* Node, TBaseTreeNodeZk* Parent) {
  int At = -1;
  if (!FRecordsViewZk->SortOrder().empty()) {
    FInListOrder = false;
    int Place = SortedPlace(Node, Parent);
    if (Node->Parent() == Parent) {  // a place among the other children
      const int Own = Node->Index();
      if (Place == Own) return;
      if (Place > Own) ++Place;
    }
    At = Place < Parent->Count() ? Place : -1;
  } else {
    At = GetIndexForNode(Node->Rec(), Parent);
  }
  const bool Attached = Node->Parent() != nullptr;
  if (!Attached && At >= 0) {  // a new node goes in at its place, the child there not looked up
    InsertNodeAt(Node, Parent, At);
    MarkObsolete();
    return;
  }
  TBaseTreeNodeZk* Before = At >= 0 ? Parent->Items(At) : nullptr;
  if (Before == Node) return;
  if (Before) {
    if (Attached)
      MoveTo(Node, Before, naInsertZk, true);
    else
      AddNode(Node, Before, naInsertZk, true);
  } else if (Attached) {
    MoveTo(Node, Parent, naAddChildZk, true);
  } else {
    AddNode(Node, Parent, naAddChildZk, true);
  }
  MarkObsolete();
}

TMemRecViewZk* TMemoryTreeListZk::AddChildAtKey(const String& Name, TMemoryRecordZk* MemRecord) {
  return AddChildAtKey(Name, MemRecord, KeyValues(MemRecord), ParentValues(MemRecord));
}

bool TMemoryTreeListZk::DirectAppend = true;

TMemRecViewZk* TMemoryTreeListZk::AddChildAtKey(const String& Name, TMemoryRecordZk* MemRecord, Variant Key,
                                                Variant ParentKey) {
  FPlaced.Node = nullptr;
  TBaseTreeNodeZk* Parent = ParentNodeFor(ParentKey);
  // A chain deeper than the tree allows (from stored data) starts again at the top.
  if (Parent->Level() + 1 > MaxLevel()) Parent = Root();
  const bool Made = FDirectAppend && Name.empty();
  // Made first, while the parent's children are on their way.
  auto* Node = Made ? new (FNodePool) TMemRecViewZk(this) : static_cast<TMemRecViewZk*>(CreateNodeApart(Name, MemRecord));
  Node->SetData(MemRecord);
  InitNodeState(Node, FDefaultNodeExpanded, FDefaultNodeHasChildren);
  // A record just added stands last in the records list, its slot known without a search.
  const TRecordsListZk* List = MemRecord->RecordsList();
  const bool Last = List && List->ActiveList().Last() == MemRecord;
  if (Last) Node->FRecPlace = List->ActiveList().LastPlace();
  const bool Unsorted = FRecordsViewZk->SortOrder().empty();
  const bool Keep = KeepRows && !FVisibleItemsObsolete && Unsorted;
  // Kept rows, no order: the node goes last under Parent (as records come, mostly) and its
  // row after the last of Parent's subtree (RowBefore).
  if (Made && Last && Unsorted && Parent->Level() < MaxLevel()) {
    // The last record of the list goes last under its parent (PlaceUnder's first case).
    RegisterNewNode(Node, std::move(Key), std::move(ParentKey), Parent != Root());
    const TBaseTreeNodeZk* RowBefore = Keep ? LastRowUnder(Parent) : nullptr;
    AttachNewLastChild(Node, Parent);
    if (Keep) FPlaced = {Node, RowBefore};
  } else {
    PlaceUnder(Node, Parent);
    RegisterNewNode(Node, std::move(Key), std::move(ParentKey), Parent != Root());
  }
  if (FFullBuildCheck) AdoptWaitingNodes(Node);
  MarkObsolete();
  return Node;
}

void TMemoryTreeListZk::RegisterNewNode(TMemRecViewZk* Node, Variant&& Key, Variant&& ParentKey, bool InPlace) {
  SetNodeOf(Node->Rec(), Node);
  FileNode(Node, std::move(Key), std::move(ParentKey));
  SettleWaiting(Node, InPlace);
}

// The nodes whose parent key is Node's key, not yet under it, move under it (in records-list
// order); a node that is Node's own ancestor stays where it is, so no loop forms. Those that
// hang in place hang under the other records of Node's key, which Node now stands before.
void TMemoryTreeListZk::AdoptWaitingNodes(TMemRecViewZk* Node) {
  const Variant& Key = Node->FKey;
  if (Key.IsNull()) return;
  // The only node of its key is its key's parent, and no other node of the key has children.
  const bool Alone = FDirectAppend && FByKey.Alone(Node);
  if (!Alone && NodeAtKey(Key) != Node) return;  // another record of this key is the parent
  TMemRecViewZk* const FirstFiled = FByParentKey.First(Key);
  if (Alone && !FirstFiled) return;  // none waits for its key
  std::vector<TMemRecViewZk*> Waiting;
  auto Consider = [&](TMemRecViewZk* C) {
    if (C->Parent() == Node || C->IsSelfOrAncestorOf(Node)) return;
    if (!FitsUnder(C, Node)) return;
    Waiting.push_back(C);
  };
  for (TMemRecViewZk* C = FirstFiled; C; C = FByParentKey.Next(C)) Consider(C);
  if (FWaitingOnly && !Alone)
    for (TMemRecViewZk* Other = FByKey.First(Key); Other; Other = FByKey.Next(Other))
      if (Other != Node)
        Other->ForEachChild([&](TBaseTreeNodeZk* Child) {
          auto* C = static_cast<TMemRecViewZk*>(Child);
          if (!FByParentKey.Holds(C) && !C->FParentKey.IsNull()) Consider(C);
        });
  std::sort(Waiting.begin(), Waiting.end(), [](TMemRecViewZk* A, TMemRecViewZk* B) {
    return A->Rec()->Index() < B->Rec()->Index();
  });
  std::vector<TBaseTreeNodeZk*> Left;  // the parents they leave, but the root
  for (TMemRecViewZk* C : Waiting) {
    if (C->Parent() != Root()) Left.push_back(C->Parent());
    // Their rows come back under Node's, which AddRecordNode inserts with its subtree.
    if (FAdoptedTakeRows) RemoveRows(C);
    PlaceUnder(C, Node);
  }
  // A parent left may have shown only for the children it lost.
  for (TBaseTreeNodeZk* P : Left) {
    const bool Was = P->Visible();
    UpdateNodeState(static_cast<TMemRecViewZk*>(P), true);
    if (P->Visible() != Was) ++FPathFlips;
  }
}

bool TMemoryTreeListZk::WholeBuild = true;

// Added one by one in list order, each record ends under the first record (by list position)
// of its parent key: at once when that one came earlier, adopted when it comes (with
// FullBuildCheck) otherwise. Adoption is refused only to a node that is the new parent's own
// ancestor, which needs a loop of parent keys, and placing is limited only past the maximum
// level; without either, the tree is that parent relation, children in list order (stably
// sorted by the view's order when it has one). That tree is built here directly.
bool TMemoryTreeListZk::BuildWhole(const std::vector<TMemoryRecordZk*>& Recs) {
  if (!WholeBuild || Root()->Count() > 0) return false;
  const int N = static_cast<int>(Recs.size());
  for (int I = 1; I < N; ++I)
    if (Recs[I]->Index() <= Recs[I - 1]->Index()) return false;
  std::vector<Variant> Keys(Recs.size()), ParentKeys(Recs.size());
  std::unordered_map<Variant, int, TVariantKeyHashZk, TVariantKeyEqualZk> FirstOfKey;
  FirstOfKey.reserve(Recs.size());
  for (int I = 0; I < N; ++I) {
    Keys[I] = KeyValues(Recs[I]);
    ParentKeys[I] = ParentValues(Recs[I]);
    if (!Keys[I].IsNull()) FirstOfKey.emplace(Keys[I], I);
  }
  // Parent[I]: the record I hangs under, -1 for the root.
  std::vector<int> Parent(Recs.size(), -1);
  for (int I = 0; I < N; ++I) {
    if (ParentKeys[I].IsNull()) continue;
    auto It = FirstOfKey.find(ParentKeys[I]);
    if (It == FirstOfKey.end() || It->second == I) continue;
    if (!FFullBuildCheck && It->second > I) continue;  // not adopted later
    Parent[I] = It->second;
  }
  // Levels by walking up to a record of known level; a walk that meets itself is a loop.
  std::vector<int> Level(Recs.size(), 0);  // 0: not known yet, -1: on the current walk
  std::vector<int> Walk;
  for (int I = 0; I < N; ++I) {
    int At = I;
    while (At >= 0 && Level[At] == 0) {
      Level[At] = -1;
      Walk.push_back(At);
      At = Parent[At];
    }
    if (At >= 0 && Level[At] < 0) return false;
    int Above = At >= 0 ? Level[At] : 0;
    for (auto It = Walk.rbegin(); It != Walk.rend(); ++It) {
      Level[*It] = ++Above;
      if (Above > MaxLevel()) return false;
    }
    Walk.clear();
  }
  // Children of each record (slot N: the root's) in list order, then in the view's order.
  std::vector<int> First(Recs.size() + 2, 0), Children(Recs.size());
  auto Slot = [N](int P) { return P < 0 ? N : P; };
  for (int I = 0; I < N; ++I) ++First[Slot(Parent[I]) + 1];
  for (int S = 0; S <= N; ++S) First[S + 1] += First[S];
  {
    std::vector<int> Fill(First.begin(), First.end() - 1);
    for (int I = 0; I < N; ++I) Children[Fill[Slot(Parent[I])]++] = I;
  }
  // Sort-key prefixes decide most comparisons of the view's own order without the collation.
  std::vector<std::uint64_t> SortKey;
  const bool Keyed = KeyedOrder();
  if (Keyed) {
    SortKey.resize(Recs.size());
    for (int I = 0; I < N; ++I) SortKey[I] = TOrderProbeZk(Recs[I], FRecordsViewZk->OrderByList(), true).Key();
  }
  const bool Desc = Keyed && FRecordsViewZk->OrderByList().Items(0).Desc;
  if (!FRecordsViewZk->SortOrder().empty()) {
    FInListOrder = false;
    for (int S = 0; S <= N; ++S)
      std::stable_sort(Children.begin() + First[S], Children.begin() + First[S + 1], [&](int A, int B) {
        if (Keyed && SortKey[A] != 0 && SortKey[B] != 0 && SortKey[A] != SortKey[B])
          return (SortKey[A] < SortKey[B]) != Desc;
        return FRecordsViewZk->CompareRecords(Recs[A], Recs[B]) < 0;
      });
  }
  std::vector<TMemRecViewZk*> Nodes(Recs.size());
  for (int I = 0; I < N; ++I) {
    auto* Node = static_cast<TMemRecViewZk*>(CreateNodeApart(String(), Recs[I]));
    InitNodeState(Node, FDefaultNodeExpanded, FDefaultNodeHasChildren);
    if (Keyed) {
      Node->FSortKey = SortKey[I];
      Node->FSortKeyStamp = FSortKeyStamp;
    }
    SetNodeOf(Recs[I], Node);
    FileNode(Node, std::move(Keys[I]), std::move(ParentKeys[I]));
    SettleWaiting(Node, Parent[I] >= 0);
    Nodes[I] = Node;
  }
  // Top down, so that each node is childless when it is attached.
  std::vector<int> Queue;
  Queue.reserve(Recs.size() + 1);
  Queue.push_back(N);
  for (std::size_t Q = 0; Q < Queue.size(); ++Q) {
    const int S = Queue[Q];
    TBaseTreeNodeZk* Under = S == N ? Root() : Nodes[S];
    for (int C = First[S]; C < First[S + 1]; ++C) {
      AddNode(Nodes[Children[C]], Under, naAddChildZk, false);
      Queue.push_back(Children[C]);
    }
  }
  MarkObsolete();
  return true;
}

// A parent no deeper than the child's own needs no depth worked out, nor does one where the
// deepest level the tree has reached would fit: no walk over the subtree of each node adopted.
bool TMemoryTreeListZk::FitsUnder(const TMemRecViewZk* Child, const TBaseTreeNodeZk* Parent) const {
  if (Parent->Level() <= Child->Parent()->Level()) return true;
  if (Parent->Level() + 1 + DeepestLevel() - Child->Level() <= MaxLevel()) return true;
  return Parent->Level() + 1 + Child->SubtreeDepth() <= MaxLevel();
}

void TMemoryTreeListZk::UpdateParent(TMemRecViewZk* Node) {
  Node->FSortKeyStamp = 0;  // the record's values changed
  // and so does the key its parent's child list may keep beside it
  if (TBaseTreeNodeZk* P = Node->Parent(); P && P->ChildList() && P->ChildList()->Keyed())
    P->ChildList()->SetKeyAt(Node->Index(), ChildKey(Node));
  const Variant OldKey = Node->FKey;
  UnfileNode(Node);
  FileNode(Node);
  if (!VariantsEqual(OldKey, Node->FKey)) {
    // Children that hung under the old key go where their parent key now leads.
    std::vector<TMemRecViewZk*> Children;
    for (int I = 0; I < Node->Count(); ++I) Children.push_back(static_cast<TMemRecViewZk*>(Node->Items(I)));
    for (TMemRecViewZk* C : Children) {
      TBaseTreeNodeZk* P = ParentNodeFor(C->FParentKey);
      if (P == Node || C->IsSelfOrAncestorOf(P)) continue;
      // One that would hang past the maximum level starts again at the top.
      PlaceUnder(C, FitsUnder(C, P) ? P : Root());
    }
  }
  // The children left (a move would make a loop) hang in place or not by the new key.
  if (!TTreeKeyMapZk::SameKey(OldKey, Node->FKey))
    Node->ForEachChild([this](TBaseTreeNodeZk* C) { SettleWaiting(static_cast<TMemRecViewZk*>(C)); });
  if (FFullBuildCheck && !VariantsEqual(OldKey, Node->FKey)) AdoptWaitingNodes(Node);
  TBaseTreeNodeZk* Parent = ParentNodeFor(Node->FParentKey);
  if (Parent != Node->Parent() && !Node->IsSelfOrAncestorOf(Parent))
    PlaceUnder(Node, Parent);
  else if (!FRecordsViewZk->SortOrder().empty())
    PlaceUnder(Node, Node->Parent());  // a changed sort field moves it among its siblings
  SettleWaiting(Node);
  MarkObsolete();
}

void TMemoryTreeListZk::DeleteRecordNode(TMemRecViewZk* Node) {
  Unregister(Node);
  // Out of its parent first: its record has left the list and has no position to compare.
  ExtractNode(Node, true);
  std::vector<TMemRecViewZk*> Children;
  for (int I = 0; I < Node->Count(); ++I) Children.push_back(static_cast<TMemRecViewZk*>(Node->Items(I)));
  for (TMemRecViewZk* C : Children) {
    // The record of the key that comes first now may hang below the child (a loop), or deeper
    // than the child's subtree may go: the child starts again at the top.
    TBaseTreeNodeZk* Parent = ParentNodeFor(C->FParentKey);
    if (C->IsSelfOrAncestorOf(Parent) || !FitsUnder(C, Parent)) Parent = Root();
    PlaceUnder(C, Parent);
  }
  Node->SetData(nullptr);
  delete Node;
  MarkObsolete();
}

// --- visible state -----------------------------------------------------------------------------------

void TMemoryTreeListZk::UpdateNodeState(TMemRecViewZk* Node, bool IsUpdateParent) {
  MarkObsolete();
  if (!Node || Node == Root()) return;
  Node->SetVisible(Node->GetVisibleCount() > 0 || FRecordsViewZk->IsRecordInView(Node->Rec(), -1));
  if (!IsUpdateParent) return;
  TBaseTreeNodeZk* P = Node->Parent();
  if (P && P != Root() && P->Visible() != Node->Visible()) {
    const bool Was = P->Visible();
    UpdateNodeState(static_cast<TMemRecViewZk*>(P), true);
    if (P->Visible() != Was) ++FPathFlips;
  }
}

// Each level's children first (a node shows while a child of its own does), then the level at
// once: one build of its visible list, not one renumbering a child.
void TMemoryTreeListZk::UpdateNodesState(TBaseTreeNodeZk* Parent) {
  if (!Parent) Parent = Root();
  Parent->ForEachChild([this](TBaseTreeNodeZk* Child) { UpdateNodesState(Child); });
  Parent->SetChildrenVisible([this](TBaseTreeNodeZk* Child) {
    auto* Node = static_cast<TMemRecViewZk*>(Child);
    return Node->GetVisibleCount() > 0 || FRecordsViewZk->IsRecordInView(Node->Rec(), -1);
  });
  MarkObsolete();
}

void TMemoryTreeListZk::SetSubtreeVisible(TBaseTreeNodeZk* Node, bool Value, bool Recurse) {
  if (!Node) Node = Root();
  Node->SetChildrenVisible([Value](TBaseTreeNodeZk*) { return Value; });
  if (Recurse) Node->ForEachChild([this, Value](TBaseTreeNodeZk* Child) { SetSubtreeVisible(Child, Value, true); });
  MarkObsolete();
}

void TMemoryTreeListZk::ShowChildrenOfVisibleLeaves(TBaseTreeNodeZk* Node) {
  if (!Node) Node = Root();
  for (int I = 0; I < Node->Count(); ++I) {
    TBaseTreeNodeZk* Child = Node->Items(I);
    if (!Child->Visible()) continue;
    if (Child->GetVisibleCount() == 0)
      SetSubtreeVisible(Child, true, true);
    else
      ShowChildrenOfVisibleLeaves(Child);
  }
}

// The walk GetFirstVisible and GetNextVisible make (each visible child, then, while it is
// expanded, its own rows), along the child lists' blocks instead of finding each next sibling.
void TMemoryTreeListZk::CollectRows(const TBaseTreeNodeZk* Node, std::vector<TBaseTreeNodeZk*>& Rows) const {
  Node->ForEachChild([&](TBaseTreeNodeZk* Child) {
    if (!Child->FVisible) return;
    Rows.push_back(Child);
    if (Child->FExpanded) CollectRows(Child, Rows);
  });
}

void TMemoryTreeListZk::BuildVisibleItems() {
  std::vector<TBaseTreeNodeZk*> Rows;
  Rows.reserve(static_cast<std::size_t>(FRows.Count()));
  CollectRows(Root(), Rows);
  FRows.Assign(Rows);
  FVisibleItemsObsolete = false;
}

void TMemoryTreeListZk::BuildAccountableItems() {
  FAccountableItems.clear();
  for (TBaseTreeNodeZk* N = GetFirstVisible(); N; N = GetNextVisible(N, false))
    FAccountableItems.push_back(static_cast<TMemRecViewZk*>(N));
  FAccountableObsolete = false;
}

int TMemoryTreeListZk::VisibleCount() {
  if (FVisibleItemsObsolete) BuildVisibleItems();
  return FRows.Count();
}

int TMemoryTreeListZk::AccountableCount() {
  if (FAccountableObsolete) BuildAccountableItems();
  return static_cast<int>(FAccountableItems.size());
}

TMemRecViewZk* TMemoryTreeListZk::GetVisibleNode(int Index) {
  if (FVisibleItemsObsolete) BuildVisibleItems();
  return Index >= 0 && Index < FRows.Count() ? static_cast<TMemRecViewZk*>(FRows.Items(Index)) : nullptr;
}

TMemRecViewZk* TMemoryTreeListZk::GetAccountableNode(int Index) {
  if (FAccountableObsolete) BuildAccountableItems();
  return Index >= 0 && Index < static_cast<int>(FAccountableItems.size())
             ? FAccountableItems[static_cast<std::size_t>(Index)]
             : nullptr;
}

int TMemoryTreeListZk::VisibleIndexOf(const TMemRecViewZk* Node) {
  if (FVisibleItemsObsolete) BuildVisibleItems();
  return FRows.IndexOf(Node);
}

// --- rows kept through one record's change -----------------------------------------------------------

bool TMemoryTreeListZk::KeepRows = true;

// A row's node, then (while it is expanded) the rows of its visible children in turn.
void TMemoryTreeListZk::SubtreeRows(TBaseTreeNodeZk* Node, std::vector<TBaseTreeNodeZk*>& Rows) const {
  Rows.push_back(Node);
  if (!Node->Expanded()) return;
  for (int I = 0; I < Node->GetVisibleCount(); ++I) SubtreeRows(Node->GetVisibleItem(I), Rows);
}

// A row's children are on the rows' path while it is expanded: no walk to the top for each
// node. A parent not among the rows may be one whose rows are still to come back; the walk
// decides then.
bool TMemoryTreeListZk::PathOpen(TBaseTreeNodeZk* Node) const {
  TBaseTreeNodeZk* Parent = Node->Parent();
  if (Parent == Root()) return true;
  if (Parent && Parent->Expanded() && FRows.Contains(Parent)) return true;
  return GetPathVisible(Node, true);
}

TBaseTreeNodeZk* TMemoryTreeListZk::RowBefore(TBaseTreeNodeZk* Node) const {
  TBaseTreeNodeZk* Before = GetPrevVisibleSibling(Node);
  if (!Before) return Node->Parent() != Root() ? Node->Parent() : nullptr;
  while (Before->Expanded() && Before->GetVisibleCount() > 0) Before = Before->LastVisibleChild();
  return Before;
}

bool TMemoryTreeListZk::InsertRows(TBaseTreeNodeZk* Node, const TBaseTreeNodeZk* const* KnownBefore) {
  if (!Node->Visible() || !PathOpen(Node)) return true;  // not a row
  const TBaseTreeNodeZk* Before = KnownBefore ? *KnownBefore : RowBefore(Node);
  if (Before && !FRows.Contains(Before)) return false;
  if (!Node->Expanded() || Node->GetVisibleCount() == 0) {
    FRows.InsertAfter(Before, Node);  // one row: no list of the subtree's, no row number
    return true;
  }
  const int Row = Before ? FRows.IndexOf(Before) : -1;
  std::vector<TBaseTreeNodeZk*> Rows;
  SubtreeRows(Node, Rows);
  for (std::size_t I = 0; I < Rows.size(); ++I) FRows.Insert(Row + 1 + static_cast<int>(I), Rows[I]);
  return true;
}

TMemRecViewZk* TMemoryTreeListZk::AddRecordNode(TMemoryRecordZk* MemRecord) {
  const bool Keep = KeepRows && !FVisibleItemsObsolete;
  TMemRecViewZk* Node = nullptr;
  const unsigned Flips = FPathFlips;
  FAdoptedTakeRows = Keep;
  if (FAdding.Rec == MemRecord && FAdding.HandOver)
    Node = AddChildAtKey(String(), MemRecord, std::move(FAdding.Key), std::move(FAdding.ParentKey));
  else
    Node = AddChildAtKey(String(), MemRecord);
  FAdoptedTakeRows = false;
  FAdding = TAddingKeys();
  // The row found before the node while it was placed may be one it has adopted since.
  const bool Placed = FPlaced.Node == Node && Node->Count() == 0;
  FPlaced.Node = nullptr;
  UpdateNodeState(Node, true);
  // A parent shown or hidden by the new node (or by a node it adopted leaving) changes more rows.
  if (Keep && FPathFlips == Flips && InsertRows(Node, Placed ? &FPlaced.RowBefore : nullptr))
    FVisibleItemsObsolete = false;
  return Node;
}

// The node's rows (its own and its subtree's) leave before it is freed; its children, placed
// again by their parent keys, bring their subtrees' rows to their new places.
void TMemoryTreeListZk::RemoveRecordNode(TMemRecViewZk* Node) {
  const bool Keep = KeepRows && !FVisibleItemsObsolete;
  TBaseTreeNodeZk* Parent = Node->Parent();
  std::vector<TBaseTreeNodeZk*> Children;
  if (Keep) {
    RemoveRows(Node);
    Children = Node->ChildNodes();
  }
  const unsigned Flips = FPathFlips;
  const bool ParentWas = Parent && Parent->Visible();
  DeleteRecordNode(Node);
  if (Parent && Parent != Root()) UpdateNodeState(static_cast<TMemRecViewZk*>(Parent), true);
  if (!Keep) return;
  if (FPathFlips != Flips || (Parent && Parent->Visible() != ParentWas)) {
    // Hidden children, wherever their parent keys take them, show nothing and hide nothing.
    const bool HiddenChildren =
        std::none_of(Children.begin(), Children.end(), [](TBaseTreeNodeZk* C) { return C->Visible(); });
    if (!HiddenChildren || !ParentWas || Parent->Visible()) return;
    RemoveHiddenAncestorRows(Parent);
  }
  // In the order of their new places, so that a sibling moved before a child is a row already.
  std::sort(Children.begin(), Children.end(), [](TBaseTreeNodeZk* A, TBaseTreeNodeZk* B) {
    return A->Parent() != B->Parent() ? A->Parent() < B->Parent() : A->Index() < B->Index();
  });
  for (TBaseTreeNodeZk* C : Children)
    if (!InsertRows(C)) return;
  FVisibleItemsObsolete = false;
}

// A node with no visible child going can only hide its ancestors: a parent left with no visible
// child whose own record is not in the view, and so on upward. Each of those was a row at most
// by itself (a hidden node has no visible children), so only their own rows go.
void TMemoryTreeListZk::RemoveHiddenAncestorRows(TBaseTreeNodeZk* Parent) {
  for (TBaseTreeNodeZk* A = Parent; A && A != Root() && !A->Visible(); A = A->Parent()) {
    const int Row = FRows.IndexOf(A);
    if (Row >= 0) FRows.Extract(Row);
  }
}

// A changed record's rows leave, its node goes where its parent key now puts it, and its rows
// come back there. A changed key (children leave or come) or an ancestor shown or hidden
// changes more rows: those are built again.
void TMemoryTreeListZk::ChangeRecordNode(TMemRecViewZk* Node) {
  const bool Keep = KeepRows && !FVisibleItemsObsolete;
  if (Keep) RemoveRows(Node);
  const Variant OldKey = Node->FKey;
  TBaseTreeNodeZk* const OldParent = Node->Parent();
  const unsigned Flips = FPathFlips;
  UpdateParent(Node);
  UpdateNodeState(Node, true);
  const bool Shown = FPathFlips != Flips;
  // The parent it left may have shown only for its sake, and its ancestors with it.
  bool Hidden = false;
  if (OldParent != Node->Parent() && OldParent != Root()) {
    const bool Was = OldParent->Visible();
    UpdateNodeState(static_cast<TMemRecViewZk*>(OldParent), true);
    Hidden = Was && !OldParent->Visible();
  }
  if (!Keep || Shown || !VariantsEqual(OldKey, Node->FKey)) return;
  if (Hidden) RemoveHiddenAncestorRows(OldParent);
  if (InsertRows(Node)) FVisibleItemsObsolete = false;
}

void TMemoryTreeListZk::RemoveRows(TBaseTreeNodeZk* Node) {
  const int Row = FRows.IndexOf(Node);
  if (Row < 0) return;
  if (!Node->Expanded() || Node->GetVisibleCount() == 0) {
    FRows.Extract(Row);  // one row: no list of the subtree's
    return;
  }
  std::vector<TBaseTreeNodeZk*> Rows;
  SubtreeRows(Node, Rows);
  for (std::size_t I = 0; I < Rows.size(); ++I) FRows.Extract(Row);
}

void TMemoryTreeListZk::GetRecordsList(std::vector<TMemoryRecordZk*>& List, TBaseTreeNodeZk* Node,
                                       bool ARecurse) const {
  if (!Node) Node = Root();
  for (int I = 0; I < Node->Count(); ++I) {
    List.push_back(static_cast<TMemRecViewZk*>(Node->Items(I))->Rec());
    if (ARecurse) GetRecordsList(List, Node->Items(I), true);
  }
}

// --- loops and order ----------------------------------------------------------------------------------

bool TMemoryTreeListZk::SameValue(const Variant& A, const Variant& B) const {
  if (FDirectAppend && A.VType() == varInteger && B.VType() == varInteger) return A.Data().Int == B.Data().Int;
  return VariantsEqual(A, B);
}

// A record being added has its keys made at "adding" already: they are not made again.
bool TMemoryTreeListZk::CheckReferenceLoop(const TMemoryRecordZk* MemRecord,
                                           const Variant& NewRefValue) const {
  const bool Adding = FAdding.Rec == MemRecord;
  const Variant Ref = !NewRefValue.IsEmpty() ? NewRefValue : Adding ? FAdding.ParentKey : ParentValues(MemRecord);
  if (Ref.IsNull()) return false;
  if (SameValue(Ref, Adding ? FAdding.Key : KeyValues(MemRecord))) return true;
  const TMemRecViewZk* Own = NodeOf(MemRecord);
  if (!Own) return false;  // a record not in the tree yet is nobody's ancestor
  for (const TBaseTreeNodeZk* N = NodeAtKey(Ref); N && N != Root(); N = N->Parent())
    if (N == Own) return true;
  return false;
}

bool TMemoryTreeListZk::CheckLevelLimit(const TMemoryRecordZk* MemRecord, const Variant& NewRefValue) const {
  const TMemRecViewZk* Own = NodeOf(MemRecord);
  // A new record's node goes below its parent, and no parent is deeper than the deepest node.
  if (!Own && DeepestLevel() < MaxLevel()) return false;
  const Variant Ref = !NewRefValue.IsEmpty()       ? NewRefValue
                      : FAdding.Rec == MemRecord ? FAdding.ParentKey
                                                 : ParentValues(MemRecord);
  const TBaseTreeNodeZk* Parent = ParentNodeFor(Ref);
  return Parent->Level() + 1 + (Own ? Own->SubtreeDepth() : 0) > MaxLevel();
}

bool TMemoryTreeListZk::KeysSetOnAdding(const TMemoryRecordZk* Rec) const {
  // Outside cached mode a handler of applied changes may set any value, the keys among them,
  // and the values it sets come back to the record before "added".
  const TRecordsListZk* List = Rec->RecordsList();
  if (List && !List->CachedUpdates() && List->MemTableData()->WantsAppliedChanges()) return true;
  const TMTDataStructZk* Struct = Rec->DataStruct();
  auto SetOnAdding = [Struct](int Field) {
    const TMTDataFieldZk* F = Struct->DataFields(Field);
    return F->DataType() == ftAutoInc || F->AutoIncrement();
  };
  const auto& Keys = FRecordsViewZk->TreeViewKeyFields();
  const auto& Parents = FRecordsViewZk->TreeViewRefParentFields();
  return std::any_of(Keys.begin(), Keys.end(), SetOnAdding) || std::any_of(Parents.begin(), Parents.end(), SetOnAdding);
}

void TMemoryTreeListZk::TakeAddingKeys(const TMemoryRecordZk* MemRecord) {
  FAdding.Rec = MemRecord;
  FAdding.Key = KeyValues(MemRecord);
  FAdding.ParentKey = ParentValues(MemRecord);
  FAdding.HandOver = !KeysSetOnAdding(MemRecord);
}

// The last row of Parent's subtree: down its last visible children while they are expanded.
TBaseTreeNodeZk* TMemoryTreeListZk::LastRowUnder(TBaseTreeNodeZk* Parent) const {
  TBaseTreeNodeZk* Last = Parent;
  while (Last == Root() || Last->Expanded()) {
    TBaseTreeNodeZk* Child = Last->LastVisibleChild();
    if (!Child) break;
    Last = Child;
  }
  return Last == Root() ? nullptr : Last;
}

int TMemoryTreeListZk::CompareTreeNodes(TBaseTreeNodeZk* Node1, TBaseTreeNodeZk* Node2, void* ParamSort) {
  auto* R1 = static_cast<TMemRecViewZk*>(Node1)->Rec();
  auto* R2 = static_cast<TMemRecViewZk*>(Node2)->Rec();
  if (FRecordsViewZk->OnCompareRecords()) return FRecordsViewZk->OnCompareRecords()(R1, R2, ParamSort);
  return ParamSort ? CompareRecordsByOrder(R1, R2, *static_cast<TOrderByList*>(ParamSort)) : 0;
}

void TMemoryTreeListZk::MoveTo(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Destination,
                               TNodeAttachModeZk Mode, bool ReIndex) {
  TTreeListZk::MoveTo(Node, Destination, Mode, ReIndex);
  SettleWaiting(static_cast<TMemRecViewZk*>(Node));
  MarkObsolete();
}

void TMemoryTreeListZk::SortData(const TCompareNodesZk& CompareProg, void* ParamSort, bool ARecurse) {
  FInListOrder = false;
  TTreeListZk::SortData(CompareProg, ParamSort, ARecurse);
  MarkObsolete();
}

void TMemoryTreeListZk::SetSortOrder(const String& Value) {
  if (Value == FSortOrder) return;
  FOrderByList.ParseOrderByStr(Value);
  FSortOrder = Value;
  Resort();
}

void TMemoryTreeListZk::Resort() {
  ++FSortKeyStamp;
  SortData([this](TBaseTreeNodeZk* A, TBaseTreeNodeZk* B, void* P) { return CompareTreeNodes(A, B, P); },
           &FOrderByList, true);
}

bool TMemoryTreeListZk::ExpandedChanging(TBaseTreeNodeZk* Node) { return TTreeListZk::ExpandedChanging(Node); }

// Opening or closing a node without visible children shows or hides no row.
void TMemoryTreeListZk::ExpandedChanged(TBaseTreeNodeZk* Node) {
  if (!KeepRows || Node->GetVisibleCount() > 0) FVisibleItemsObsolete = true;
  TTreeListZk::ExpandedChanged(Node);
}
