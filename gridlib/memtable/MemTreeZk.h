// MemTreeZk.h - a generic ordered tree of nodes carrying a text and an object reference: the
// base of the memory table's record tree and of the grid's row grouping.
//
// The tree owns its nodes and a node owns its children. Descendants override the virtual
// operations; every node is made through the factory the tree holds, so a descendant tree
// gets its own node class. Each node keeps an only child in itself, and more children in order
// in a blocked list (so that placing a child anywhere among many, and finding a child's index,
// take no renumbering) and, while not every child is visible, a second list of the visible ones.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "gridlib/memtable/NodeBlockListZk.h"
#include "gridlib/memtable/TreeNodePoolZk.h"
#include "platform/classes/Object.h"
#include "platform/rtl/Types.h"

class TTreeListZk;
class TBaseTreeNodeZk;

enum TNodeAttachModeZk { naAddZk, naAddFirstZk, naAddChildZk, naAddChildFirstZk, naInsertZk };

// Negative, zero or positive by the order of Node1 and Node2; ParamSort is the caller's.
using TCompareNodesZk =
    std::function<int(TBaseTreeNodeZk* Node1, TBaseTreeNodeZk* Node2, void* ParamSort)>;
using TTreeNodeNotifyEventZk = std::function<void(TBaseTreeNodeZk* Sender)>;
using TTreeNodeNotifyResultEventZk = std::function<bool(TBaseTreeNodeZk* Sender)>;
// The tree's virtual constructor: makes a node of the tree's class owned by Owner.
using TTreeNodeFactoryZk = std::function<TBaseTreeNodeZk*(TTreeListZk* Owner)>;

// Where ExportToTreeView puts its items: a tree view or any other hierarchical list.
class ITreeViewExportTargetZk {
public:
  virtual ~ITreeViewExportTargetZk() = default;
  // Adds an item as the last child of Relative (AsChild) or as its last sibling, and answers
  // the new item's handle. Relative nullptr means the top level.
  virtual void* AddItem(void* Relative, bool AsChild, const String& Text, TObject* Data,
                        bool Expanded) = 0;
};

class TBaseTreeNodeZk {
public:
  explicit TBaseTreeNodeZk(TTreeListZk* AOwner) : FOwner(AOwner) {}
  // Frees the children first, in child order. It does not detach the node from its parent.
  virtual ~TBaseTreeNodeZk();
  TBaseTreeNodeZk(const TBaseTreeNodeZk&) = delete;
  TBaseTreeNodeZk& operator=(const TBaseTreeNodeZk&) = delete;

  TTreeListZk* Owner() const { return FOwner; }
  const String& Text() const;
  void SetText(const String& Value);
  TObject* Data() const { return FData; }
  void SetData(TObject* Value) { FData = Value; }
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool Value);
  bool HasChildren() const { return FHasChildren; }
  void SetHasChildren(bool Value) { FHasChildren = Value; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  // Shows or hides each child as Visible says, the visible list built once at the end: kept up
  // child by child, hiding the first of many children renumbers all the others each time.
  void SetChildrenVisible(const std::function<bool(TBaseTreeNodeZk* Child)>& Visible);
  // The place among the parent's children (-1 for a node not attached, 0 for the root).
  int Index() const;
  int VisibleIndex() const {
    return FParent && FParent->AllChildrenVisible() ? Index() : FVisibleIndex;
  }
  int Level() const { return FLevel; }
  // Renumbers the subtree's levels. Raises the max-level message above the tree's maximum.
  void SetLevel(int Value);
  TBaseTreeNodeZk* Parent() const { return FParent; }
  inline int Count() const;
  TBaseTreeNodeZk* Items(int Index) const { return GetItem(Index); }
  int GetVisibleCount() const;
  inline TBaseTreeNodeZk* LastChild() const;
  TBaseTreeNodeZk* GetVisibleItem(int Index) const;
  // The last visible child (nullptr when none): with every child visible, the child list's own
  // last, read without its blocks.
  inline TBaseTreeNodeZk* LastVisibleChild() const;
  // The children in order.
  std::vector<TBaseTreeNodeZk*> ChildNodes() const;
  // The depth of the deepest descendant below this node (0 for a leaf).
  int SubtreeDepth() const;

  int Add(TBaseTreeNodeZk* Node);
  void Insert(int Index, TBaseTreeNodeZk* Node);
  // Removes entry Index from the children; the node is not freed.
  void Delete(int Index);
  // Takes Node out of the children; the node is not freed.
  void Detach(TBaseTreeNodeZk* Node);
  // Positions out of the children raise "List index out of bounds".
  void Exchange(int Index1, int Index2);
  void SortChildren(void* ParamSort, bool ARecurse, const TCompareNodesZk& Compare);
  // Walks from this node up to (not including) the root: true when Node is met.
  bool IsSelfOrAncestorOf(const TBaseTreeNodeZk* Node) const;

  virtual bool ExpandedChanging();
  virtual TBaseTreeNodeZk* GetItem(int Index) const;
  virtual bool VisibleChanging() { return true; }
  // Empties both child lists; the nodes are not freed.
  virtual void ClearItems();
  virtual void ChildVisibleChanged(TBaseTreeNodeZk* Child);
  virtual void ExpandedChanged();
  virtual void VisibleChanged();
  virtual void BuildVisibleItems();

protected:
  void CheckOwner(const TBaseTreeNodeZk* Node) const;
  inline bool AllChildrenVisible() const;
  // Takes a child just extracted out of the visible list (while some child is hidden); false
  // when the list did not hold it where its visible index says.
  bool DropVisible(TBaseTreeNodeZk* Child);
  // Keeps Node in this node as its only child where OnlyChildInNode allows (no child yet, Node
  // visible); false when it must go into the child list.
  bool KeepsAsOnlyChild(TBaseTreeNodeZk* Node);
  // Puts a child just inserted at Index into the visible list (built anew when every child
  // was visible before).
  void JoinVisible(TBaseTreeNodeZk* Child, int Index, bool AllVisibleBefore);
  // The visible list's steps: a visible child out of it (false when it is not where its
  // visible index says), a child at Index into it, and the list dropped once every child is
  // visible.
  bool EraseVisible(TBaseTreeNodeZk* Child);
  void InsertVisible(TBaseTreeNodeZk* Child, int Index);
  void TrimVisible();

public:
  // On by default; off, every child that joins a node with hidden children has the node's
  // visible list built again (the general path the tests compare the kept list with).
  static bool IncrementalVisible;
  // On by default: a visible child that joins a node without children is kept in the node
  // itself, and the child list is made when a second child comes or the first is hidden. Off,
  // every child goes into a list (the general path the tests compare with).
  static bool OnlyChildInNode;

protected:

  // What only a node with children needs, made with its second child (or a hidden first) and
  // dropped with its last: most nodes of a large tree are leaves or have one child, and their
  // nodes stay small. The visible list is kept only while some child is hidden.
  struct TChildren;
  // The children's place in the node: none, the only child (OnlyChildInNode: about every
  // second parent of a large tree has one child, for which the list would take four lines), or
  // the list. As a pointer, it reads as the list (nullptr for none or an only child).
  class TChildSlot {
  public:
    TChildSlot() = default;
    ~TChildSlot() { reset(); }
    TChildSlot(const TChildSlot&) = delete;
    TChildSlot& operator=(const TChildSlot&) = delete;
    TChildren* get() const { return FBits & kOnly ? nullptr : reinterpret_cast<TChildren*>(FBits); }
    TChildren* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    TBaseTreeNodeZk* Only() const {
      return FBits & kOnly ? reinterpret_cast<TBaseTreeNodeZk*>(FBits & ~kOnly) : nullptr;
    }
    bool Empty() const { return FBits == 0; }
    // Frees the list held (its children are left alone) and holds List, or nothing.
    inline void reset(TChildren* List = nullptr);
    void SetOnly(TBaseTreeNodeZk* Node) {
      reset();
      FBits = reinterpret_cast<std::uintptr_t>(Node) | kOnly;
    }

  private:
    static constexpr std::uintptr_t kOnly = 1;  // nodes and lists are at least 2-aligned
    std::uintptr_t FBits = 0;
  };
  // The child list, nullptr while there is none (no child, or only one kept in the node).
  TNodeBlockListZk* ChildList() const;
  // The child list, made when there is none (with the only child moved into it).
  TNodeBlockListZk& MakeChildList();
  inline TBaseTreeNodeZk* FirstChild() const;
  template <class F>
  void ForEachChild(F&& Proc) const;

  // What adding or removing a child reads of its parent comes first, in the node's first 48
  // bytes: with the pool's 16-byte header, one cache line of a 64-aligned slot
  // (TreeNodePoolZk.h), the only line of the parent a large tree's edit loads ahead.
  TTreeListZk* FOwner;
  TBaseTreeNodeZk* FParent = nullptr;
  TObject* FData = nullptr;
  TChildSlot FChildren;
  int FLevel = 0;
  bool FExpanded = false;
  bool FHasChildren = false;
  bool FVisible = true;
  std::unique_ptr<String> FText;  // nullptr for an empty text, as in the record tree
  // The node's place in its parent's children, and in one more list of a tree's own (the memory
  // tree's rows).
  TNodeBlockListZk::TLink FLink;
  TNodeBlockListZk::TLink FRowLink;
  int FVisibleIndex = 0;

  friend class TTreeListZk;
  friend class TMemoryTreeListZk;
};

// Made in its tree's pool: a large tree makes one for about every fourth node (every parent of
// two children or more).
struct TBaseTreeNodeZk::TChildren {
  static void* operator new(std::size_t Bytes, TTreeNodePoolZk* Pool) { return Pool->Take(Bytes); }
  static void operator delete(void* P, TTreeNodePoolZk*) { TTreeNodePoolZk::Give(P); }
  static void operator delete(void* P) { TTreeNodePoolZk::Give(P); }
  explicit TChildren(TBlockPoolZk* Pool) : Items(&TBaseTreeNodeZk::FLink, Pool) {}
  // The visible children in order, only while some child is hidden (nullptr: every child is
  // visible). First, with what an edit of the children reads, away from the list's far end.
  std::unique_ptr<std::vector<TBaseTreeNodeZk*>> Visible;
  // While Items keeps keys (the tree's ChildKey of each child): the tree's stamp they were
  // made under, which the tree checks before trusting them.
  unsigned KeyStamp = 0;
  TNodeBlockListZk Items;
};

inline void TBaseTreeNodeZk::TChildSlot::reset(TChildren* List) {
  delete get();
  FBits = reinterpret_cast<std::uintptr_t>(List);
}
inline TNodeBlockListZk* TBaseTreeNodeZk::ChildList() const { return FChildren ? &FChildren->Items : nullptr; }
inline int TBaseTreeNodeZk::Count() const {
  if (const TChildren* List = FChildren.get()) return List->Items.Count();
  return FChildren.Empty() ? 0 : 1;
}
inline TBaseTreeNodeZk* TBaseTreeNodeZk::LastChild() const {
  return FChildren ? FChildren->Items.Last() : FChildren.Only();
}
inline TBaseTreeNodeZk* TBaseTreeNodeZk::FirstChild() const {
  return FChildren ? FChildren->Items.First() : FChildren.Only();
}
inline TBaseTreeNodeZk* TBaseTreeNodeZk::LastVisibleChild() const {
  return AllChildrenVisible() ? LastChild() : GetVisibleItem(GetVisibleCount() - 1);
}
inline bool TBaseTreeNodeZk::AllChildrenVisible() const {
  if (const TChildren* List = FChildren.get()) return !List->Visible;
  const TBaseTreeNodeZk* Only = FChildren.Only();
  return !Only || Only->FVisible;
}
template <class F>
void TBaseTreeNodeZk::ForEachChild(F&& Proc) const {
  if (FChildren)
    FChildren->Items.ForEach(Proc);
  else if (TBaseTreeNodeZk* Only = FChildren.Only())
    Proc(Only);
}

inline TNodeLinksZk::TBlock* TNodeLinksZk::Get(const TBaseTreeNodeZk* Node) const {
  const TLink& Link = Node->*FSlot;
  return Link.Generation == FGeneration ? Link.Block : nullptr;
}

inline void TNodeLinksZk::Set(TBaseTreeNodeZk* Node, TBlock* Block) {
  TLink& Link = Node->*FSlot;
  Link.Block = Block;
  Link.Generation = Block ? FGeneration : 0;
}

class TTreeListZk {
public:
  explicit TTreeListZk(TTreeNodeFactoryZk ItemFactory);
  virtual ~TTreeListZk();
  TTreeListZk(const TTreeListZk&) = delete;
  TTreeListZk& operator=(const TTreeListZk&) = delete;

  TBaseTreeNodeZk* Root() const { return FRoot; }
  int MaxLevel() const { return FMaxLevel; }
  // No node was ever deeper than this: a node may hang under any node while it stays below the
  // maximum level, which is then known without reading the parent (far in memory in a large
  // tree).
  int DeepestLevel() const { return FDeepestLevel; }
  const TTreeNodeNotifyEventZk& OnExpandedChanged() const { return FOnExpandedChanged; }
  void SetOnExpandedChanged(TTreeNodeNotifyEventZk Value) { FOnExpandedChanged = std::move(Value); }
  const TTreeNodeNotifyResultEventZk& OnExpandedChanging() const { return FOnExpandedChanging; }
  void SetOnExpandedChanging(TTreeNodeNotifyResultEventZk Value) {
    FOnExpandedChanging = std::move(Value);
  }

  virtual bool ExpandedChanging(TBaseTreeNodeZk* Node);
  virtual void ExpandedChanged(TBaseTreeNodeZk* Node);
  virtual int CompareTreeNodes(TBaseTreeNodeZk* Node1, TBaseTreeNodeZk* Node2, void* ParamSort);
  // Detaches Node and attaches it at Destination. Raises "Reference-loop found" when
  // Destination is Node or lies below it, and the max-level message when the subtree would
  // end up too deep; both before anything changes.
  virtual void MoveTo(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Destination,
                      TNodeAttachModeZk Mode, bool ReIndex);
  virtual void SortData(const TCompareNodesZk& CompareProg, void* ParamSort, bool ARecurse);
  // The key kept beside Node when it joins a child list that keeps keys (a tree searching
  // sorted siblings by them); 0 decides nothing.
  virtual std::uint64_t ChildKey(TBaseTreeNodeZk*) { return 0; }

  // A new node of the item class under Parent (nullptr: the root). Owner and level are
  // checked before it is attached.
  TBaseTreeNodeZk* AddChild(const String& Text, TBaseTreeNodeZk* Parent, TObject* Data);
  TBaseTreeNodeZk* CreateNodeApart(const String& Text, TObject* Data);
  // Attaches a node made apart (or extracted). Owner and level are checked first.
  void AddNode(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Destination, TNodeAttachModeZk Mode,
               bool ReIndex);
  // Attaches a node made apart (or extracted) as Parent's child at Index (0 to its count), as
  // AddNode does before the child there.
  void InsertNodeAt(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Parent, int Index);
  void DeleteChildren(TBaseTreeNodeZk* Node);
  void ExtractNode(TBaseTreeNodeZk* Node, bool ReIndex);
  void DeleteNode(TBaseTreeNodeZk* Node, bool ReIndex);
  void Clear() { DeleteChildren(FRoot); }
  void Expand(TBaseTreeNodeZk* Node, bool Recurse);
  void Collapse(TBaseTreeNodeZk* Node, bool Recurse);
  void BuildChildrenIndex(TBaseTreeNodeZk* Node, bool Recurse);
  int CountChildren(TBaseTreeNodeZk* Node) const;
  bool HasChildren(TBaseTreeNodeZk* Node) const { return CountChildren(Node) > 0; }

  TBaseTreeNodeZk* GetFirstChild(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetLastChild(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetPrevSibling(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetNextSibling(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetFirst() const { return GetFirstChild(FRoot); }
  TBaseTreeNodeZk* GetLast(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetNext(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetPrevious(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetParentAtLevel(TBaseTreeNodeZk* Node, int ParentLevel) const;
  TBaseTreeNodeZk* GetNode(TBaseTreeNodeZk* StartNode, const TObject* Data) const;
  TBaseTreeNodeZk* GetNextVisibleSibling(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetPrevVisibleSibling(TBaseTreeNodeZk* Node) const;
  TBaseTreeNodeZk* GetFirstVisible() const;
  TBaseTreeNodeZk* GetNextVisible(TBaseTreeNodeZk* Node, bool ConsiderCollapsed) const;
  bool GetPathVisible(TBaseTreeNodeZk* Node, bool ConsiderCollapsed) const;
  TBaseTreeNodeZk* GetParentVisible(TBaseTreeNodeZk* Node, bool ConsiderCollapsed) const;

  // Exports Node and its following siblings, with their subtrees, under (AddChild) or beside
  // NodeTree.
  void ExportToTreeView(ITreeViewExportTargetZk* TreeView, TBaseTreeNodeZk* Node,
                        void* NodeTree, bool AddChild) const;

protected:
  TBaseTreeNodeZk* NewNode() { return FItemFactory(this); }
  // The pool of the blocks of the nodes' lists.
  TBlockPoolZk* BlockPool() const { return FBlockPool; }
  // Sets a new node's flags without the expanding hooks (it is not shown yet).
  static void InitNodeState(TBaseTreeNodeZk* Node, bool Expanded, bool HasChildren) {
    Node->FExpanded = Expanded;
    Node->FHasChildren = HasChildren;
  }
  // Raises when Node (with its subtree) cannot hang under Parent: another tree's node, or a
  // subtree that would pass the maximum level.
  void CheckAttach(const TBaseTreeNodeZk* Node, const TBaseTreeNodeZk* Parent) const;
  // Attaches a node just made by this tree (no children, never attached) as Parent's last
  // child, as AddNode does with naAddChildZk, less the checks: the caller knows that Parent
  // lies above the maximum level.
  void AttachNewLastChild(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Parent);

private:
  friend class TBaseTreeNodeZk;
  TTreeNodePoolZk* FChildrenPool;  // the nodes' child lists
  TBlockPoolZk* FBlockPool;        // their blocks
  TTreeNodeFactoryZk FItemFactory;
  TTreeNodeNotifyEventZk FOnExpandedChanged;
  TTreeNodeNotifyResultEventZk FOnExpandedChanging;
  int FMaxLevel = 1000;
  int FDeepestLevel = 0;
  TBaseTreeNodeZk* FRoot;
};

// The messages of the tree, raised as Exception.
[[noreturn]] void RaiseTreeMaxLevel(int MaxLevel);
[[noreturn]] void RaiseReferenceLoop();
