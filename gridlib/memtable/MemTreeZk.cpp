// MemTreeZk.cpp - the generic ordered tree: nodes, attaching and moving, visible walks.
#include "gridlib/memtable/MemTreeZk.h"

#include <algorithm>
#include <cassert>

#include "platform/rtl/SysUtils.h"

// A generic ordered tree. Each node owns its children: a single visible child can be held inline
// with no list, and a separate list of visible children exists only while some child is hidden.
// TTreeListZk owns the root and the pools the child lists come from. Its attach, move, extract,
// sort and delete operations check that nodes share one owner, stay within the maximum level and
// form no loops. Changes to children update visible indexes incrementally where they can and
// otherwise rebuild them with BuildVisibleItems. The walks go depth first over sibling lists, and
// the visible walks can also skip collapsed branches.
void RaiseTreeMaxLevel(int MaxLevel) {
  throw Exception(u"TBaseTreeNodeZk.SetLevel: Max level exceed - " + IntToStr(MaxLevel));
}

// Raised by MoveTo when the destination is the moved node itself or lies inside its subtree.
void RaiseReferenceLoop() { throw Exception(u"Reference-loop found"); }

// --- TBaseTreeNodeZk ----------------------------------------------------------------------------

TBaseTreeNodeZk::~TBaseTreeNodeZk() {
  // Each child's destructor deletes its own children, so deleting a node frees its whole subtree;
  // the children are not unlinked from this node first.
  ForEachChild([](TBaseTreeNodeZk* Child) { delete Child; });
}

const String& TBaseTreeNodeZk::Text() const {
  // A node without text shares this one static empty string, so the returned reference stays
  // valid.
  static const String Empty;
  return FText ? *FText : Empty;
}

// An empty value frees the string instead of storing it, so a node without text costs only a null
// pointer.
void TBaseTreeNodeZk::SetText(const String& Value) {
  if (Value.empty())
    FText.reset();
  else if (FText)
    *FText = Value;
  else
    FText = std::make_unique<String>(Value);
}

int TBaseTreeNodeZk::Index() const {
  if (FParent) {
    // A child held inline is index 0 with no list search.
    if (FParent->FChildren.Only() == this) return 0;
    // -1 when the node has no children list or is not found in it.
    return FParent->FChildren ? FParent->FChildren->Items.IndexOf(this) : -1;
  }
  // A node with no parent counts as index 0 only if it is the root; a node made apart gives -1.
  return FOwner->Root() == this ? 0 : -1;
}

// When set, the first child of a childless node is stored inline if it is visible (see
// KeepsAsOnlyChild).
bool TBaseTreeNodeZk::OnlyChildInNode = true;

// The only child moves into the list as a list of one holds it: hidden, it is not in the
// visible list.
TNodeBlockListZk& TBaseTreeNodeZk::MakeChildList() {
  if (FChildren) return FChildren->Items;
  TBaseTreeNodeZk* Only = FChildren.Only();
  // The list object is built in the owner's children pool, with its block storage taken from the
  // block pool. The reset replaces the inline child pointer, which was saved in Only beforehand.
  FChildren.reset(new (FOwner->FChildrenPool) TChildren(FOwner->FBlockPool));
  if (Only) {
    FChildren->Items.Add(Only);
    if (!Only->FVisible) FChildren->Visible = std::make_unique<std::vector<TBaseTreeNodeZk*>>();
  }
  return FChildren->Items;
}

std::vector<TBaseTreeNodeZk*> TBaseTreeNodeZk::ChildNodes() const {
  // A copy is returned, so callers such as DeleteChildren and Expand may delete or reattach
  // children while looping over it.
  if (FChildren) return FChildren->Items.ToVector();
  if (TBaseTreeNodeZk* Only = FChildren.Only()) return {Only};
  return {};
}

int TBaseTreeNodeZk::GetVisibleCount() const {
  if (AllChildrenVisible()) return Count();
  // Without a list, the only way some child is hidden is a hidden inline child, which gives 0.
  return FChildren ? static_cast<int>(FChildren->Visible->size()) : 0;
}

TBaseTreeNodeZk* TBaseTreeNodeZk::GetVisibleItem(int Index) const {
  if (AllChildrenVisible()) return GetItem(Index);
  if (!FChildren) return nullptr;  // a hidden only child
  const auto& Visible = *FChildren->Visible;
  // Out-of-range indexes give null rather than throwing.
  return Index >= 0 && Index < static_cast<int>(Visible.size()) ? Visible[static_cast<std::size_t>(Index)] : nullptr;
}

// A leaf has depth 0 and a node whose children are all leaves has depth 1. The recursion walks the
// whole subtree, so cost grows with its size.
int TBaseTreeNodeZk::SubtreeDepth() const {
  int Depth = 0;
  ForEachChild([&Depth](const TBaseTreeNodeZk* Child) { Depth = std::max(Depth, 1 + Child->SubtreeDepth()); });
  return Depth;
}

void TBaseTreeNodeZk::CheckOwner(const TBaseTreeNodeZk* Node) const {
  if (Node->FOwner != FOwner)
    throw Exception(u"TBaseTreeNodeZk.Add: Tree nodes can not has different Owners");
}

// Returns the new child's index: 0 when the child is kept inline, otherwise the last position.
int TBaseTreeNodeZk::Add(TBaseTreeNodeZk* Node) {
  CheckOwner(Node);
  if (KeepsAsOnlyChild(Node)) return 0;
  // This is read before the list is made or changed, because the insert itself can create a
  // visible list.
  const bool AllVisible = AllChildrenVisible();
  TNodeBlockListZk& Items = MakeChildList();
  // Keyed lists get the owner's key for the node; otherwise the key is 0.
  Items.Insert(Items.Count(), Node, Items.Keyed() ? FOwner->ChildKey(Node) : 0);
  const int Index = Count() - 1;
  // When every child was visible before and this one is too, no visible list is needed and the
  // visible index equals the position.
  if (AllVisible && Node->FVisible)
    Node->FVisibleIndex = Index;
  else
    JoinVisible(Node, Index, AllVisible);
  return Index;
}

// Like Add but at a given position, with no index returned.
void TBaseTreeNodeZk::Insert(int Index, TBaseTreeNodeZk* Node) {
  CheckOwner(Node);
  if (KeepsAsOnlyChild(Node)) return;
  const bool AllVisible = AllChildrenVisible();
  TNodeBlockListZk& Items = MakeChildList();
  Items.Insert(Index, Node, Items.Keyed() ? FOwner->ChildKey(Node) : 0);
  if (!AllVisible || !Node->FVisible) JoinVisible(Node, Index, AllVisible);
}

bool TBaseTreeNodeZk::KeepsAsOnlyChild(TBaseTreeNodeZk* Node) {
  // A child goes inline only when the flag is set, the node has no child at all, and the child is
  // visible.
  if (!OnlyChildInNode || !FChildren.Empty() || !Node->FVisible) return false;
  FChildren.SetOnly(Node);
  Node->FVisibleIndex = 0;
  return true;
}

// While some child was hidden already, a hidden child joins without the visible list changing,
// and a visible one goes in after the visible children before it (found by a binary search),
// only the visible children after it renumbered: the top level of a filtered tree, where the
// children of deleted nodes go, may hold most of the tree. The first hidden child builds it.
void TBaseTreeNodeZk::JoinVisible(TBaseTreeNodeZk* Child, int Index, bool AllVisibleBefore) {
  // With no visible list yet, or incremental upkeep switched off, the whole list is rebuilt.
  if (AllVisibleBefore || !IncrementalVisible) return BuildVisibleItems();
  if (Child->FVisible) InsertVisible(Child, Index);
  TrimVisible();
}

// When false, each show, hide, insert or delete rebuilds the visible list in full.
bool TBaseTreeNodeZk::IncrementalVisible = true;

void TBaseTreeNodeZk::Delete(int Index) {
  if (FChildren.Only()) {
    // An inline child is the only child, so it must be index 0.
    assert(Index == 0);
    // Only the link is dropped here; the child is not freed. DeleteNode frees it separately.
    FChildren.reset();
    return;
  }
  const bool AllVisible = AllChildrenVisible();
  TBaseTreeNodeZk* Child = FChildren->Items.Extract(Index);
  // Removing the last child frees the list. A list left holding one child stays a list.
  if (FChildren->Items.Empty())
    FChildren.reset();
  else if (!AllVisible && !DropVisible(Child))
    BuildVisibleItems();
}

// A hidden child leaves the visible list as it is; a visible one is taken out of it and only
// the visible children after it are renumbered: deleting children one by one from the end of a
// large list with hidden children walks none of the others.
bool TBaseTreeNodeZk::DropVisible(TBaseTreeNodeZk* Child) {
  // False when the child is visible but its stored visible index does not point at it.
  if (Child->FVisible && !EraseVisible(Child)) return false;
  TrimVisible();
  return true;
}

bool TBaseTreeNodeZk::EraseVisible(TBaseTreeNodeZk* Child) {
  std::vector<TBaseTreeNodeZk*>& Visible = *FChildren->Visible;
  const auto At = static_cast<std::size_t>(Child->FVisibleIndex);
  // The stored index must point at Child itself. Example: for the visible list [A,B,C], erasing B
  // gives [A,C], and C is renumbered from 2 to 1.
  if (At >= Visible.size() || Visible[At] != Child) return false;
  Visible.erase(Visible.begin() + static_cast<std::ptrdiff_t>(At));
  for (std::size_t I = At; I < Visible.size(); ++I) Visible[I]->FVisibleIndex = static_cast<int>(I);
  return true;
}

void TBaseTreeNodeZk::InsertVisible(TBaseTreeNodeZk* Child, int Index) {
  std::vector<TBaseTreeNodeZk*>& Visible = *FChildren->Visible;
  // The visible list stays in child order, so the search finds the first visible child whose
  // current index is at least Index. Example: visible children at indexes 0, 2 and 5 and a new
  // child at 3 give position 2, and the child at 5 moves to visible index 3.
  const auto At = std::partition_point(Visible.begin(), Visible.end(),
                                       [Index](const TBaseTreeNodeZk* V) { return V->Index() < Index; });
  const auto Inserted = Visible.insert(At, Child);
  const auto From = static_cast<std::size_t>(Inserted - Visible.begin());
  for (std::size_t I = From; I < Visible.size(); ++I) Visible[I]->FVisibleIndex = static_cast<int>(I);
}

void TBaseTreeNodeZk::TrimVisible() {
  // The list is dropped once it holds every child. FHasChildren then follows the visible count, so
  // a node whose children are all hidden reports none.
  if (FChildren->Visible && FChildren->Visible->size() == static_cast<std::size_t>(Count())) FChildren->Visible.reset();
  FHasChildren = GetVisibleCount() > 0;
}

void TBaseTreeNodeZk::Detach(TBaseTreeNodeZk* Node) {
  // A node that is not a child here is ignored.
  if (FChildren.Only() == Node) return Delete(0);
  const int At = FChildren ? FChildren->Items.IndexOf(Node) : -1;
  if (At >= 0) Delete(At);
}

void TBaseTreeNodeZk::Exchange(int Index1, int Index2) {
  if (Index1 == Index2) return;
  // Both indexes are checked before anything moves, so a throw leaves the order as it was.
  for (const int Index : {Index1, Index2})
    if (Index < 0 || Index >= Count()) throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  // Two children: a list holds them.
  TNodeBlockListZk& Items = FChildren->Items;
  TBaseTreeNodeZk* A = Items.Items(Index1);
  TBaseTreeNodeZk* B = Items.Items(Index2);
  // The keys are swapped along with the nodes, so each node keeps its own key.
  const std::uint64_t KeyA = Items.KeyAt(Index1), KeyB = Items.KeyAt(Index2);
  Items.Replace(Index1, B);
  Items.Replace(Index2, A);
  Items.SetKeyAt(Index1, KeyB);
  Items.SetKeyAt(Index2, KeyA);
  if (!AllChildrenVisible()) BuildVisibleItems();  // the visible list follows the new order
}

void TBaseTreeNodeZk::SetLevel(int Value) {
  // When the level is unchanged, the subtree is not revisited either.
  if (Value == FLevel) return;
  // The throw comes before the level changes. Deeper children can still throw partway through,
  // leaving upper levels already updated.
  if (Value > FOwner->MaxLevel()) RaiseTreeMaxLevel(FOwner->MaxLevel());
  FLevel = Value;
  FOwner->FDeepestLevel = std::max(FOwner->FDeepestLevel, Value);
  // Example: a node set to level 4 puts its children at 5 and their children at 6.
  ForEachChild([this](TBaseTreeNodeZk* Child) { Child->SetLevel(FLevel + 1); });
}

void TBaseTreeNodeZk::SetExpanded(bool Value) {
  // The owner's handler can veto the change; a vetoed change leaves the flag alone and reports
  // nothing.
  if (Value == FExpanded || !ExpandedChanging()) return;
  FExpanded = Value;
  ExpandedChanged();
}

void TBaseTreeNodeZk::SetVisible(bool Value) {
  // When VisibleChanging returns false, the flag stays as it is and the parent is not told.
  if (Value == FVisible || !VisibleChanging()) return;
  FVisible = Value;
  VisibleChanged();
}

// The flags are set directly, with no VisibleChanged per child, and the visible list is rebuilt
// once at the end. This suits showing or hiding many children at once.
void TBaseTreeNodeZk::SetChildrenVisible(const std::function<bool(TBaseTreeNodeZk* Child)>& Visible) {
  bool Changed = false;
  ForEachChild([&](TBaseTreeNodeZk* Child) {
    const bool Value = Visible(Child);
    if (Value == Child->FVisible || !Child->VisibleChanging()) return;
    Child->FVisible = Value;
    Changed = true;
  });
  if (Changed) BuildVisibleItems();
}

bool TBaseTreeNodeZk::IsSelfOrAncestorOf(const TBaseTreeNodeZk* Node) const {
  // The walk stops at the root without testing it, so the root matches nothing. MoveTo never
  // passes the root as the node being moved.
  for (const TBaseTreeNodeZk* N = Node; N && N != FOwner->Root(); N = N->FParent)
    if (N == this) return true;
  return false;
}

bool TBaseTreeNodeZk::ExpandedChanging() { return FOwner->ExpandedChanging(this); }

TBaseTreeNodeZk* TBaseTreeNodeZk::GetItem(int Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  // Null when out of range; with no list, index 0 is the inline child.
  return FChildren ? FChildren->Items.Items(Index) : FChildren.Only();
}

// The children keep their links to the list dropped; its generation tells them stale.
void TBaseTreeNodeZk::ClearItems() { FChildren.reset(); }

// A child shown or hidden moves into or out of the visible list as JoinVisible and DropVisible
// do; the first child hidden builds the list.
void TBaseTreeNodeZk::ChildVisibleChanged(TBaseTreeNodeZk* Child) {
  // With every child visible before (the list not kept) the counts say nothing of Child's place.
  if (!FChildren || !IncrementalVisible || !FChildren->Visible) return BuildVisibleItems();
  if (Child->FVisible) {
    // A child whose parent link points elsewhere is not looked up here, so it triggers a full
    // rebuild.
    const int Index = Child->FParent == this ? Child->Index() : -1;
    if (Index < 0) return BuildVisibleItems();
    InsertVisible(Child, Index);
  } else if (!EraseVisible(Child)) {
    return BuildVisibleItems();
  }
  TrimVisible();
}

void TBaseTreeNodeZk::ExpandedChanged() { FOwner->ExpandedChanged(this); }

void TBaseTreeNodeZk::VisibleChanged() {
  // Only the parent is told; the root has no parent, so its own visibility changes nothing.
  if (FParent) FParent->ChildVisibleChanged(this);
}

// The visible list is kept only while some child is hidden; with every child visible the
// children list serves, and a child's visible index is its index.
void TBaseTreeNodeZk::BuildVisibleItems() {
  if (!FChildren) {
    // With no list there is at most an inline child, and its visibility alone decides
    // FHasChildren.
    if (TBaseTreeNodeZk* Only = FChildren.Only()) {
      if (Only->FVisible) Only->FVisibleIndex = 0;
      FHasChildren = Only->FVisible;
    }
    return;
  }
  int VisibleCount = 0;
  // The first pass numbers the visible children in order: for visible flags true, false, true the
  // indexes are 0 and 1, and the hidden child keeps its old index.
  FChildren->Items.ForEach([&](TBaseTreeNodeZk* Child) {
    if (Child->FVisible) Child->FVisibleIndex = VisibleCount++;
  });
  if (VisibleCount == Count()) {
    FChildren->Visible.reset();
  } else {
    if (!FChildren->Visible) FChildren->Visible = std::make_unique<std::vector<TBaseTreeNodeZk*>>();
    std::vector<TBaseTreeNodeZk*>& Visible = *FChildren->Visible;
    Visible.clear();
    Visible.reserve(static_cast<std::size_t>(VisibleCount));
    FChildren->Items.ForEach([&](TBaseTreeNodeZk* Child) {
      if (Child->FVisible) Visible.push_back(Child);
    });
  }
  // A node with no children keeps whatever FHasChildren it had.
  if (Count() > 0) FHasChildren = VisibleCount > 0;
}

namespace {
// The classic partition sort with the middle node as pivot; not stable.
void QuickSortNodes(std::vector<TBaseTreeNodeZk*>& Items, int L, int R, void* ParamSort,
                    const TCompareNodesZk& Compare) {
  int I;
  do {
    I = L;
    int J = R;
    // The scans stop at the pivot only if Compare returns 0 for a node compared with itself.
    TBaseTreeNodeZk* P = Items[(L + R) / 2];
    do {
      while (Compare(Items[I], P, ParamSort) < 0) ++I;
      while (Compare(Items[J], P, ParamSort) > 0) --J;
      if (I <= J) {
        std::swap(Items[I], Items[J]);
        ++I;
        --J;
      }
    } while (I <= J);
    // The left part is sorted by recursion and the right part by the next turn of the outer loop.
    if (L < J) QuickSortNodes(Items, L, J, ParamSort, Compare);
    L = I;
  } while (I < R);
}
}  // namespace

void TBaseTreeNodeZk::SortChildren(void* ParamSort, bool ARecurse, const TCompareNodesZk& Compare) {
  if (Count() == 0) return;
  // The nodes are sorted in a copy and then written back. With one inline child there is no list
  // to write back to.
  std::vector<TBaseTreeNodeZk*> Items = ChildNodes();
  QuickSortNodes(Items, 0, static_cast<int>(Items.size()) - 1, ParamSort, Compare);
  if (FChildren) FChildren->Items.Assign(Items);
  // The visible list is rebuilt so it follows the new child order.
  if (!AllChildrenVisible()) BuildVisibleItems();
  if (ARecurse)
    for (TBaseTreeNodeZk* Child : Items) Child->SortChildren(ParamSort, true, Compare);
}

// --- TTreeListZk -----------------------------------------------------------------------------------

TTreeListZk::TTreeListZk(TTreeNodeFactoryZk ItemFactory)
    : FChildrenPool(TTreeNodePoolZk::Create(sizeof(TBaseTreeNodeZk::TChildren))),
      FBlockPool(TBlockPoolZk::Create()),
      FItemFactory(std::move(ItemFactory)) {
  // The pools are made before the root, since the root's child lists are drawn from them.
  FRoot = NewNode();
}

// Child lists of nodes made apart and never attached keep the pool until they go.
TTreeListZk::~TTreeListZk() {
  // Deleting the root frees every attached node through the node destructor.
  delete FRoot;
  FChildrenPool->Detach();
  FBlockPool->Detach();
}

bool TTreeListZk::ExpandedChanging(TBaseTreeNodeZk* Node) {
  // With no handler set, every change is allowed.
  return FOnExpandedChanging ? FOnExpandedChanging(Node) : true;
}

void TTreeListZk::ExpandedChanged(TBaseTreeNodeZk* Node) {
  if (FOnExpandedChanged) FOnExpandedChanged(Node);
}

// Every pair compares equal by default.
int TTreeListZk::CompareTreeNodes(TBaseTreeNodeZk*, TBaseTreeNodeZk*, void*) { return 0; }

void TTreeListZk::CheckAttach(const TBaseTreeNodeZk* Node, const TBaseTreeNodeZk* Parent) const {
  Parent->CheckOwner(Node);
  // The whole subtree must fit. Example: parent level 2, subtree depth 3 and MaxLevel 5 give 2 + 1
  // + 3 = 6, which throws.
  if (Parent->FLevel + 1 + Node->SubtreeDepth() > FMaxLevel) RaiseTreeMaxLevel(FMaxLevel);
}

TBaseTreeNodeZk* TTreeListZk::AddChild(const String& Text, TBaseTreeNodeZk* Parent,
                                       TObject* Data) {
  // A null parent means the top level, under the root.
  if (!Parent) Parent = FRoot;
  // Only one level is checked, because the new node has no children yet.
  if (Parent->FLevel + 1 > FMaxLevel) RaiseTreeMaxLevel(FMaxLevel);
  TBaseTreeNodeZk* Node = NewNode();
  Node->FParent = Parent;
  Parent->FHasChildren = true;
  Node->FData = Data;
  Parent->Add(Node);
  Node->SetText(Text);
  // SetLevel runs after Add, so it also updates the deepest level reached.
  Node->SetLevel(Parent->FLevel + 1);
  return Node;
}

// The node has no parent until AddNode or InsertNodeAt attaches it.
TBaseTreeNodeZk* TTreeListZk::CreateNodeApart(const String& Text, TObject* Data) {
  TBaseTreeNodeZk* Node = NewNode();
  Node->FData = Data;
  Node->SetText(Text);
  return Node;
}

void TTreeListZk::AddNode(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Destination,
                          TNodeAttachModeZk Mode, bool ReIndex) {
  // The root can never be attached anywhere.
  if (!Node || Node == FRoot) return;
  if (!Destination) Destination = FRoot;
  const bool ChildMode = Mode == naAddChildZk || Mode == naAddChildFirstZk;
  // Sibling modes relative to the root would need the root's parent, so they do nothing.
  if (Destination == FRoot && !ChildMode) return;
  // AddNode does not unlink Node from a current parent; MoveTo does that before calling it.
  switch (Mode) {
    case naAddZk:
      // Adds Node as the last child of Destination's parent; ReIndex is not passed on.
      AddNode(Node, Destination->FParent, naAddChildZk, false);
      return;
    case naAddFirstZk:
      AddNode(Node, Destination->FParent, naAddChildFirstZk, ReIndex);
      return;
    case naAddChildZk:
      CheckAttach(Node, Destination);
      Node->FParent = Destination;
      Destination->FHasChildren = true;
      Destination->Add(Node);
      Node->SetLevel(Destination->FLevel + 1);
      return;
    case naAddChildFirstZk:
      CheckAttach(Node, Destination);
      Node->FParent = Destination;
      Destination->FHasChildren = true;
      Destination->Insert(0, Node);
      Node->SetLevel(Destination->FLevel + 1);
      return;
    case naInsertZk:
      // Node is inserted before Destination, at Destination's index under the same parent.
      InsertNodeAt(Node, Destination->FParent, Destination->Index());
      return;
  }
}

void TTreeListZk::AttachNewLastChild(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Parent) {
  // A fast path for a fresh childless node: the level is set directly, skipping SetLevel's check
  // and recursion.
  assert(Node->FOwner == this && !Node->FParent && Node->Count() == 0 && Parent->FLevel < FMaxLevel);
  Node->FParent = Parent;
  Parent->FHasChildren = true;
  Parent->Add(Node);
  Node->FLevel = Parent->FLevel + 1;
  FDeepestLevel = std::max(FDeepestLevel, Node->FLevel);
}

void TTreeListZk::InsertNodeAt(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Parent, int Index) {
  CheckAttach(Node, Parent);
  Node->FParent = Parent;
  Parent->FHasChildren = true;
  Parent->Insert(Index, Node);
  Node->SetLevel(Parent->FLevel + 1);
}

void TTreeListZk::MoveTo(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Destination,
                         TNodeAttachModeZk Mode, bool ReIndex) {
  if (!Node || Node == FRoot || !Destination) return;
  const bool ChildMode = Mode == naAddChildZk || Mode == naAddChildFirstZk;
  if (Destination == FRoot && !ChildMode) return;
  // Moving a node under itself or its own descendant would cut the subtree off from the root.
  if (Node->IsSelfOrAncestorOf(Destination)) RaiseReferenceLoop();
  const TBaseTreeNodeZk* NewParent = ChildMode ? Destination : Destination->FParent;
  // The level is checked before unlinking, so a throw leaves Node where it was.
  if (NewParent->FLevel + 1 + Node->SubtreeDepth() > FMaxLevel) RaiseTreeMaxLevel(FMaxLevel);
  if (TBaseTreeNodeZk* Old = Node->FParent) {
    Old->Detach(Node);
    // The old parent's flag follows its remaining child count.
    Old->FHasChildren = Old->Count() > 0;
  }
  AddNode(Node, Destination, Mode, ReIndex);
}

void TTreeListZk::SortData(const TCompareNodesZk& CompareProg, void* ParamSort, bool ARecurse) {
  FRoot->SortChildren(ParamSort, ARecurse, CompareProg);
}

void TTreeListZk::DeleteChildren(TBaseTreeNodeZk* Node) {
  // Each child's destructor frees its own subtree; the copy from ChildNodes survives those
  // deletions.
  for (TBaseTreeNodeZk* Child : Node->ChildNodes()) delete Child;
  Node->ClearItems();
}

// Indexes are found from the children list itself, so none needs renumbering (ReIndex).
void TTreeListZk::ExtractNode(TBaseTreeNodeZk* Node, bool) {
  TBaseTreeNodeZk* Parent = Node->FParent;
  if (!Parent) return;
  Parent->Detach(Node);
  Parent->FHasChildren = Parent->Count() > 0;
}

void TTreeListZk::DeleteNode(TBaseTreeNodeZk* Node, bool ReIndex) {
  // Children are deleted before the node is unlinked, so the node's destructor finds no children
  // left to delete.
  DeleteChildren(Node);
  ExtractNode(Node, ReIndex);
  delete Node;
}

void TTreeListZk::Expand(TBaseTreeNodeZk* Node, bool Recurse) {
  if (!Node) Node = FRoot;
  // A leaf is never marked expanded.
  if (Node->Count() == 0) return;
  // The root never gets the flag, but Recurse still expands its children.
  if (Node != FRoot) Node->SetExpanded(true);
  if (Recurse)
    for (TBaseTreeNodeZk* Child : Node->ChildNodes()) Expand(Child, true);
}

void TTreeListZk::Collapse(TBaseTreeNodeZk* Node, bool Recurse) {
  if (!Node) Node = FRoot;
  // Unlike Expand, Collapse also clears the flag on leaves and on the root.
  Node->SetExpanded(false);
  if (Recurse)
    for (TBaseTreeNodeZk* Child : Node->ChildNodes()) Collapse(Child, true);
}

void TTreeListZk::BuildChildrenIndex(TBaseTreeNodeZk* Node, bool Recurse) {
  if (!Node) Node = FRoot;
  // Children are rebuilt before their parent, working from the leaves up.
  if (Recurse) Node->ForEachChild([this](TBaseTreeNodeZk* Child) { BuildChildrenIndex(Child, true); });
  Node->BuildVisibleItems();
}

int TTreeListZk::CountChildren(TBaseTreeNodeZk* Node) const {
  return (Node ? Node : FRoot)->Count();
}

TBaseTreeNodeZk* TTreeListZk::GetFirstChild(TBaseTreeNodeZk* Node) const {
  return Node ? Node->FirstChild() : nullptr;
}

TBaseTreeNodeZk* TTreeListZk::GetLastChild(TBaseTreeNodeZk* Node) const {
  return Node ? Node->LastChild() : nullptr;
}

TBaseTreeNodeZk* TTreeListZk::GetPrevSibling(TBaseTreeNodeZk* Node) const {
  // An inline only child has no siblings, so the missing list gives null.
  if (!Node || !Node->FParent || !Node->FParent->FChildren) return nullptr;
  return Node->FParent->FChildren->Items.Prev(Node);
}

TBaseTreeNodeZk* TTreeListZk::GetNextSibling(TBaseTreeNodeZk* Node) const {
  if (!Node || !Node->FParent || !Node->FParent->FChildren) return nullptr;
  return Node->FParent->FChildren->Items.Next(Node);
}

TBaseTreeNodeZk* TTreeListZk::GetLast(TBaseTreeNodeZk* Node) const {
  if (!Node) Node = FRoot;
  // Null when the node has no children; otherwise the deepest last descendant.
  if (Node->Count() == 0) return nullptr;
  while (Node->Count() > 0) Node = Node->LastChild();
  return Node;
}

TBaseTreeNodeZk* TTreeListZk::GetNext(TBaseTreeNodeZk* Node) const {
  // A pre-order walk, where the root and null give themselves back.
  if (!Node || Node == FRoot) return Node;
  if (Node->Count() > 0) return Node->FirstChild();
  // A leaf climbs its ancestors until one of them has a next sibling.
  for (TBaseTreeNodeZk* N = Node; N && N != FRoot; N = N->FParent)
    if (TBaseTreeNodeZk* S = GetNextSibling(N)) return S;
  return nullptr;
}

TBaseTreeNodeZk* TTreeListZk::GetPrevious(TBaseTreeNodeZk* Node) const {
  if (!Node || Node == FRoot) return Node;
  // The previous sibling's deepest last descendant comes first, or the sibling itself when it has
  // no children.
  if (TBaseTreeNodeZk* S = GetPrevSibling(Node)) {
    TBaseTreeNodeZk* Last = GetLast(S);
    return Last ? Last : S;
  }
  // The first top-level node has no previous node, since the root is never returned.
  return Node->FParent == FRoot ? nullptr : Node->FParent;
}

TBaseTreeNodeZk* TTreeListZk::GetParentAtLevel(TBaseTreeNodeZk* Node, int ParentLevel) const {
  // Example: for a node at level 3, ParentLevel 1 gives its level 1 ancestor, and 3 or more gives
  // null.
  if (!Node || Node == FRoot || ParentLevel < 0 || ParentLevel >= Node->FLevel) return nullptr;
  if (ParentLevel == 0) return FRoot;
  TBaseTreeNodeZk* N = Node->FParent;
  while (N && N->FLevel != ParentLevel) N = N->FParent;
  return N;
}

// A depth-first pre-order search of StartNode's descendants; StartNode itself is not tested.
TBaseTreeNodeZk* TTreeListZk::GetNode(TBaseTreeNodeZk* StartNode, const TObject* Data) const {
  if (!StartNode) StartNode = FRoot;
  for (TBaseTreeNodeZk* Child = StartNode->FirstChild(); Child; Child = GetNextSibling(Child)) {
    if (Child->FData == Data) return Child;
    if (TBaseTreeNodeZk* Found = GetNode(Child, Data)) return Found;
  }
  return nullptr;
}

TBaseTreeNodeZk* TTreeListZk::GetNextVisibleSibling(TBaseTreeNodeZk* Node) const {
  if (!Node || !Node->FParent) return nullptr;
  TBaseTreeNodeZk* P = Node->FParent;
  if (P->AllChildrenVisible()) return GetNextSibling(Node);
  // The next entry in the parent's visible list, or null past its end.
  return P->GetVisibleItem(Node->FVisibleIndex + 1);
}

TBaseTreeNodeZk* TTreeListZk::GetPrevVisibleSibling(TBaseTreeNodeZk* Node) const {
  if (!Node || !Node->FParent) return nullptr;
  TBaseTreeNodeZk* P = Node->FParent;
  if (P->AllChildrenVisible()) return GetPrevSibling(Node);
  // The first visible child has no previous visible sibling.
  return Node->FVisibleIndex == 0 ? nullptr : P->GetVisibleItem(Node->FVisibleIndex - 1);
}

TBaseTreeNodeZk* TTreeListZk::GetFirstVisible() const {
  // N stays on the top level throughout, because each top-level node's parent is the root. The
  // result is the first visible top-level node, or null.
  TBaseTreeNodeZk* N = GetFirstChild(FRoot);
  while (N && !N->FVisible) {
    TBaseTreeNodeZk* Next = GetNextSibling(N);
    if (!Next) {
      TBaseTreeNodeZk* P = N->FParent;
      Next = P == FRoot ? nullptr : GetNextSibling(P);
    }
    N = Next;
  }
  return N;
}

bool TTreeListZk::GetPathVisible(TBaseTreeNodeZk* Node, bool ConsiderCollapsed) const {
  // Checks only the ancestors below the root, not the node's own flag. With ConsiderCollapsed,
  // every ancestor must also be expanded.
  if (!Node || Node == FRoot) return false;
  TBaseTreeNodeZk* N = Node->FParent;
  while (N && N != FRoot && N->FVisible && (N->FExpanded || !ConsiderCollapsed)) N = N->FParent;
  return N == FRoot;
}

// Climbs to an ancestor that is visible with a visible path. ConsiderCollapsed skips collapsed
// ancestors on the way, and the result is the root when no such ancestor exists.
TBaseTreeNodeZk* TTreeListZk::GetParentVisible(TBaseTreeNodeZk* Node, bool ConsiderCollapsed) const {
  TBaseTreeNodeZk* N = Node;
  while (N && N != FRoot) {
    N = N->FParent;
    if (ConsiderCollapsed)
      while (N != FRoot && !N->FExpanded) N = N->FParent;
    if (N == FRoot) break;
    if (N->FVisible && GetPathVisible(N, ConsiderCollapsed)) break;
    while (N != FRoot && (N->FParent->FExpanded || !ConsiderCollapsed)) {
      N = N->FParent;
      if (N == FRoot) break;
    }
  }
  return N;
}

TBaseTreeNodeZk* TTreeListZk::GetNextVisible(TBaseTreeNodeZk* Node, bool ConsiderCollapsed) const {
  if (!Node || Node == FRoot) return nullptr;
  // A hidden node, or one on a hidden path, restarts the walk from its visible ancestor.
  if (!Node->FVisible || !GetPathVisible(Node, ConsiderCollapsed))
    Node = GetParentVisible(Node, ConsiderCollapsed);
  // A hidden first child still starts the walk, so its visible siblings are found.
  if (Node->Count() > 0 && (Node->FExpanded || !ConsiderCollapsed)) {
    TBaseTreeNodeZk* Child = Node->FirstChild();
    if (Child->FVisible) return Child;
    Node = Child;
  }
  TBaseTreeNodeZk* Current = Node;
  for (;;) {
    // Next siblings are tried first, and the walk climbs a level whenever a sibling run ends. A
    // hidden sibling is stepped over without looking into its children.
    if (TBaseTreeNodeZk* S = GetNextSibling(Current)) {
      Current = S;
      if (Current->FVisible) return Current;
    } else {
      Current = Current->FParent;
      if (!Current || Current == FRoot) return nullptr;
    }
  }
}

void TTreeListZk::ExportToTreeView(ITreeViewExportTargetZk* TreeView, TBaseTreeNodeZk* Node,
                                   void* NodeTree, bool AddChild) const {
  // Exports Node and every sibling after it, each with its subtree. The handle returned by AddItem
  // becomes the parent handle for that node's children.
  for (TBaseTreeNodeZk* N = Node; N; N = GetNextSibling(N)) {
    void* Item = TreeView->AddItem(NodeTree, AddChild, N->Text(), N->FData, N->FExpanded);
    if (N->Count() > 0) ExportToTreeView(TreeView, N->FirstChild(), Item, true);
  }
}
