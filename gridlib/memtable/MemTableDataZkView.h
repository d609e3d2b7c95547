// MemTableDataZkView.h - the records view (the rows a memory table shows: a filtered and
// sorted list of records, or the visible nodes of a key / parent-key tree), its aggregates,
// and the record tree.
//
// The view's rows are a blocked list whose records point at their block, so a record's row
// is found without a scan and one row changes in O(sqrt n). The tree finds a record's node
// through a slot in the record (or a map, for a second view of the same records) and keeps
// maps from key values to nodes, so placing a record (and adopting the nodes that wait for
// it) costs O(1) lookups. Aggregates are recomputed when read after
// a change.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gridlib/memtable/MTOrderByZk.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkExpr.h"
#include "gridlib/memtable/MemTreeZk.h"
#include "gridlib/memtable/NumberTableZk.h"
#include "gridlib/memtable/RecBlockListZk.h"
#include "gridlib/memtable/TreeKeyMapZk.h"
#include "gridlib/memtable/TreeNodePoolZk.h"

class TAggregateField;
class TRecordsViewZk;
class TMemoryTreeListZk;

// --- the record tree ------------------------------------------------------------------------

// A tree node standing for one record.
class TMemRecViewZk : public TBaseTreeNodeZk {
public:
  explicit TMemRecViewZk(TTreeListZk* AOwner) : TBaseTreeNodeZk(AOwner) {}
  ~TMemRecViewZk() override;
  // Nodes live in their tree's pool.
  static void* operator new(std::size_t Bytes, TTreeNodePoolZk* Pool) { return Pool->Take(Bytes); }
  static void operator delete(void* P, TTreeNodePoolZk*) { TTreeNodePoolZk::Give(P); }
  static void operator delete(void* P) { TTreeNodePoolZk::Give(P); }
  TMemoryRecordZk* Rec() const { return static_cast<TMemoryRecordZk*>(Data()); }
  TMemoryTreeListZk* NodeOwner() const;
  TMemRecViewZk* NodeParent() const { return static_cast<TMemRecViewZk*>(Parent()); }
  int NodesCount() const { return Count(); }
  int VisibleNodesCount() const { return GetVisibleCount(); }
  bool NodeExpanded() const { return Expanded(); }
  void SetNodeExpanded(bool Value) { SetExpanded(Value); }
  bool NodeHasChildren() const { return HasChildren(); }
  void SetNodeHasChildren(bool Value) { SetHasChildren(Value); }
  // Sorts the children (not recursively) by an ORDER BY text through the view's events.
  void SortByFields(const String& SortByStr);
  // The record's slot in its block of the records list as last known, where finding the
  // record's position starts (TRecordsListZk::IndexOf with a place).
  std::uint32_t& RecPlace() { return FRecPlace; }

private:
  // (First, so that it takes the room the base node leaves at its end.)
  std::uint32_t FRecPlace = 0;
  // Its chain among the nodes of its key, which finding a new child's parent reads: in the
  // node's second line with the links of its child and row lists (MemTreeZk.h), so that
  // placing a child loads two lines of its parent, not three.
  TTreeKeyMapZk::TLink FKeyLink;
  // The key and parent values the node is filed under in the tree's maps.
  Variant FKey;
  Variant FParentKey;
  // The sort-key prefix of the record's first ORDER BY text, valid while FSortKeyStamp is
  // the tree's stamp (0: not worked out).
  std::uint64_t FSortKey = 0;
  unsigned FSortKeyStamp = 0;
  // The node's number in its tree's table of nodes, while the tree finds nodes through their
  // records' slots.
  std::uint32_t FNo = 0;
  friend class TMemoryTreeListZk;
};

class TMemoryTreeListZk : public TTreeListZk {
public:
  // The switches a tree takes when it is made (PoolNumbers, WaitingParentKeys, DirectAppend).
  struct TSwitches {
    bool PoolNumbers;
    bool WaitingParentKeys;
    bool DirectAppend;
  };
  static TSwitches Switches() { return {PoolNumbers, WaitingParentKeys, DirectAppend}; }

  explicit TMemoryTreeListZk(TRecordsViewZk* AView, TSwitches Taken = Switches())
      : TMemoryTreeListZk(AView, TTreeNodePoolZk::Create(sizeof(TMemRecViewZk), true), Taken) {}
  ~TMemoryTreeListZk() override;

  TRecordsViewZk* RecordsView() const { return FRecordsViewZk; }
  bool DefaultNodeExpanded() const { return FDefaultNodeExpanded; }
  void SetDefaultNodeExpanded(bool Value) { FDefaultNodeExpanded = Value; }
  bool DefaultNodeHasChildren() const { return FDefaultNodeHasChildren; }
  void SetDefaultNodeHasChildren(bool Value) { FDefaultNodeHasChildren = Value; }
  // Held for the table's settings; the placement rules do not consult it.
  TMemRecViewZk* DefaultParentNode() const { return FDefaultParentNode; }
  void SetDefaultParentNode(TMemRecViewZk* Value) { FDefaultParentNode = Value; }
  bool FullBuildCheck() const { return FFullBuildCheck; }
  void SetFullBuildCheck(bool Value) { FFullBuildCheck = Value; }
  bool FilterNodeIfParentVisible() const { return FFilterNodeIfParentVisible; }
  void SetFilterNodeIfParentVisible(bool Value) { FFilterNodeIfParentVisible = Value; }
  const String& SortOrder() const { return FSortOrder; }
  // Parses first (an error changes nothing), then re-sorts every level.
  void SetSortOrder(const String& Value);
  // The order is the view's computed one: the tree's own text no longer applies.
  void ForgetSortOrder() {
    FSortOrder.clear();
    FOrderByList.Clear();
  }
  bool VisibleItemsObsolete() const { return FVisibleItemsObsolete; }
  void MarkObsolete() { FVisibleItemsObsolete = FAccountableObsolete = true; }

  // The view's rows (visible nodes along expanded paths) and accountable rows (all visible).
  int VisibleCount();
  int AccountableCount();
  TMemRecViewZk* GetVisibleNode(int Index);
  TMemRecViewZk* GetAccountableNode(int Index);
  // The row of a node among the visible rows, or -1.
  int VisibleIndexOf(const TMemRecViewZk* Node);
  void BuildVisibleItems();
  // A record's node added (AddChildAtKey, then its visible state) or deleted (DeleteRecordNode,
  // then its parent's visible state), the rows kept as they stand where only the node's own
  // rows come or go or its children's move: no rebuild of every row for each record.
  TMemRecViewZk* AddRecordNode(TMemoryRecordZk* MemRecord);
  void RemoveRecordNode(TMemRecViewZk* Node);
  // A changed record's node placed again (UpdateParent, then its visible state), its rows kept
  // as the others are.
  void ChangeRecordNode(TMemRecViewZk* Node);
  // On by default; off, every change leaves the rows to be built again when next read (the
  // general path the tests compare the kept rows with).
  static bool KeepRows;

  // The node of a record, or nullptr.
  TMemRecViewZk* NodeOf(const TMemoryRecordZk* Rec) const;
  // The node of a row whose record is about to be deleted, known from the row: the deletion
  // takes it from here (NodeOfLeaving) rather than from the record's slot. Forgotten when it
  // is freed or read.
  void NoteLeavingNode(TMemRecViewZk* Node);
  TMemRecViewZk* NodeOfLeaving(const TMemoryRecordZk* Rec);
  // Whether the tree finds a record's node through a slot in the record (the tree of the view
  // that holds the records' view links: one per container) or through a map of its own. Set
  // while the tree is empty.
  void SetNodeSlots(bool Value) { FNodeSlots = Value && NodeSlots; }
  // On by default; off, every tree keeps the map (the general path the tests compare the
  // slots with).
  static bool NodeSlots;
  // On by default: the number a record's slot holds is its node's slot number in the node pool
  // (TTreeNodePoolZk::NumberOf), found again through the pool's slabs; no table as large as the
  // tree is written on every add and delete. Off, numbers come from the tree's own table (the
  // general path the tests compare with). A tree takes the setting its view was made with.
  static bool PoolNumbers;
  // The node of the record whose key equals Value, or nullptr.
  TMemRecViewZk* NodeAtKey(const Variant& Value) const;
  // Places a record's node under the node of its parent key (top level when there is none)
  // and, with FullBuildCheck, moves the nodes waiting for this key under it.
  TMemRecViewZk* AddChildAtKey(const String& Name, TMemoryRecordZk* MemRecord);
  TMemRecViewZk* AddChildAtKey(const String& Name, TMemoryRecordZk* MemRecord, Variant Key, Variant ParentKey);
  // Moves a changed record's node where its key and parent key now put it.
  void UpdateParent(TMemRecViewZk* Node);
  // Deletes a record's node; its children are placed again by their parent keys.
  void DeleteRecordNode(TMemRecViewZk* Node);
  void UpdateNodeState(TMemRecViewZk* Node, bool IsUpdateParent);
  void UpdateNodesState(TBaseTreeNodeZk* Parent);
  void ShowChildrenOfVisibleLeaves(TBaseTreeNodeZk* Node);
  void SetSubtreeVisible(TBaseTreeNodeZk* Node, bool Value, bool Recurse);
  void Resort();
  // Whether giving MemRecord the parent value NewRefValue (Empty: its own) would make a loop
  // or a chain deeper than the tree allows.
  bool CheckReferenceLoop(const TMemoryRecordZk* MemRecord, const Variant& NewRefValue) const;
  bool CheckLevelLimit(const TMemoryRecordZk* MemRecord, const Variant& NewRefValue) const;
  // At "adding": the record's key and parent key, made for the checks and kept for its
  // "added" (AddRecordNode).
  void TakeAddingKeys(const TMemoryRecordZk* MemRecord);
  // Forgets the keys TakeAddingKeys kept: any tree event but the record's "added" comes
  // between.
  void ForgetAddingKeys() { FAdding.Rec = nullptr; }
  // The last row of Parent's subtree (nullptr when none), which a new last child's row follows.
  TBaseTreeNodeZk* LastRowUnder(TBaseTreeNodeZk* Parent) const;
  // Records of a node's children, each followed (ARecurse) by its own descendants.
  void GetRecordsList(std::vector<TMemoryRecordZk*>& List, TBaseTreeNodeZk* Node, bool ARecurse) const;
  void ClearTree();
  // Builds the tree of Recs (in records-list order) into an empty tree at once, in time linear
  // in their number: the tree that adding them one by one gives. False, with nothing built,
  // where that tree needs the one-by-one rules (a reference loop, a chain past the maximum
  // level, records out of list order) or when WholeBuild is off.
  bool BuildWhole(const std::vector<TMemoryRecordZk*>& Recs);
  // On by default; off, every build goes record by record (the general path the tests compare
  // the whole build with).
  static bool WholeBuild;
  // On by default: only the nodes that do not hang under a node of their parent key (those a
  // record coming with that key may adopt) are filed under it; the others are found as the
  // children of the nodes of that key. Off, every node is filed under its parent key (the
  // general path the tests compare with). A tree takes the setting its view was made with.
  static bool WaitingParentKeys;
  // On by default: a record appended at the end of the records list has its node made in the
  // pool and attached as its parent's last child without the general placing and its checks,
  // its key compared with its parent key directly where both are integers, and no adoption
  // looked up for a key no other node holds, and its row put after the row found on the way.
  // Off, every node goes the general way (the path the tests compare with). A tree takes the
  // setting its view was made with.
  static bool DirectAppend;
  // On by default; off, a node is placed among sorted siblings by comparing whole records
  // (the general path the tests compare the keyed search with).
  static bool SortKeys;
  // On by default; off, the sort-key prefixes are read from the sibling nodes themselves
  // instead of from the keys their parent's child list keeps beside them (the path the tests
  // compare the child lists' keys with).
  static bool SiblingKeys;
  // On by default; off, a node's place among children in records-list order is found by a
  // walk from the last child instead of a binary search (the general path the tests compare
  // the search with).
  static bool ListOrderSearch;

  int CompareTreeNodes(TBaseTreeNodeZk* Node1, TBaseTreeNodeZk* Node2, void* ParamSort) override;
  void MoveTo(TBaseTreeNodeZk* Node, TBaseTreeNodeZk* Destination, TNodeAttachModeZk Mode,
              bool ReIndex) override;
  void SortData(const TCompareNodesZk& CompareProg, void* ParamSort, bool ARecurse) override;
  std::uint64_t ChildKey(TBaseTreeNodeZk* Node) override;
  bool ExpandedChanging(TBaseTreeNodeZk* Node) override;
  void ExpandedChanged(TBaseTreeNodeZk* Node) override;

private:
  friend class TMemRecViewZk;
  TMemoryTreeListZk(TRecordsViewZk* AView, TTreeNodePoolZk* Pool, TSwitches Taken);
  Variant KeyValues(const TMemoryRecordZk* Rec) const;
  Variant ParentValues(const TMemoryRecordZk* Rec) const;
  TBaseTreeNodeZk* ParentNodeFor(const Variant& ParentKey) const;
  // The child position at which Rec belongs among Parent's children by records-list
  // position; -1 for the end.
  int GetIndexForNode(const TMemoryRecordZk* Rec, TBaseTreeNodeZk* ParentNode) const;
  void PlaceUnder(TMemRecViewZk* Node, TBaseTreeNodeZk* Parent);
  // Whether Child (now under a parent), with its subtree, may hang under Parent without passing
  // the maximum level.
  bool FitsUnder(const TMemRecViewZk* Child, const TBaseTreeNodeZk* Parent) const;
  // The first of Parent's children (Node skipped) that sorts after Node by the view's order,
  // or Parent->Count().
  int SortedPlace(TMemRecViewZk* Node, TBaseTreeNodeZk* Parent);
  // SortedPlace for a node not among Parent's children, searched on the keys Parent's child
  // list keeps (made first when it has none of this stamp).
  int KeyedPlace(const TOrderProbeZk& Probe, TBaseTreeNodeZk* Parent);
  void KeyChildren(TBaseTreeNodeZk* Parent);
  // Whether the view sorts by its own ORDER BY (so that sort-key prefixes decide), and the
  // prefix of a node's record for that order, worked out once while it stays valid.
  bool KeyedOrder();
  std::uint64_t SortKeyOf(TMemRecViewZk* Node);
  void FileNode(TMemRecViewZk* Node);
  void FileNode(TMemRecViewZk* Node, Variant&& Key, Variant&& ParentKey);
  void UnfileNode(TMemRecViewZk* Node);
  // Files Node under its parent key, or takes it out.
  void SetWaiting(TMemRecViewZk* Node, bool Waiting);
  // Files Node under its parent key when it has one and, with WaitingParentKeys, does not hang
  // in place (under a node of that key); takes it out otherwise. InPlace is known to the
  // caller, or worked out from Node's parent.
  void SettleWaiting(TMemRecViewZk* Node, bool InPlace);
  void SettleWaiting(TMemRecViewZk* Node);
  // A new node noted as its record's and filed under its keys (InPlace: it hangs under a node of
  // its parent key).
  void RegisterNewNode(TMemRecViewZk* Node, Variant&& Key, Variant&& ParentKey, bool InPlace);
  void AdoptWaitingNodes(TMemRecViewZk* Node);
  void NodeFreed(TMemRecViewZk* Node);
  // Notes Node as Rec's node, and forgets Node as its record's.
  void SetNodeOf(TMemoryRecordZk* Rec, TMemRecViewZk* Node);
  void ForgetNodeOf(TMemRecViewZk* Node);
  // Unfiles Node and forgets it as its record's, for good: freeing it does neither again.
  void Unregister(TMemRecViewZk* Node);
  void BuildAccountableItems();
  void SubtreeRows(TBaseTreeNodeZk* Node, std::vector<TBaseTreeNodeZk*>& Rows) const;
  // The rows below Node (not Node's own), in walk order.
  void CollectRows(const TBaseTreeNodeZk* Node, std::vector<TBaseTreeNodeZk*>& Rows) const;
  // Takes the rows of Node's subtree out of the rows (none when Node is not a row).
  void RemoveRows(TBaseTreeNodeZk* Node);
  // Takes out the rows of Parent and of its ancestors up to the first one still shown, all
  // hidden by the child of Parent that went (one with no visible child).
  void RemoveHiddenAncestorRows(TBaseTreeNodeZk* Parent);
  // Whether every node above Node is shown and expanded (Node is a row when it is visible).
  bool PathOpen(TBaseTreeNodeZk* Node) const;
  // The row before a visible node's on an open path: the last row of its previous visible
  // sibling's subtree, else its parent's (nullptr: the first row).
  TBaseTreeNodeZk* RowBefore(TBaseTreeNodeZk* Node) const;
  // Puts the rows of Node's subtree after the row before Node's; false when that row is unknown.
  // KnownBefore: that row as the caller found it (nullptr in it: the first row), for a node
  // visible with its path.
  bool InsertRows(TBaseTreeNodeZk* Node, const TBaseTreeNodeZk* const* KnownBefore = nullptr);

  // Whether a value the record gets between "adding" and "added" (an auto-increment field's, or
  // any a handler of applied changes sets) may be among its key or parent key fields.
  bool KeysSetOnAdding(const TMemoryRecordZk* Rec) const;
  // VariantsEqual, read directly where both values are integers (the common keys).
  bool SameValue(const Variant& A, const Variant& B) const;

  TRecordsViewZk* FRecordsViewZk;
  TTreeNodePoolZk* FNodePool;
  // The key and parent key of the record being added, made at "adding" and handed to its node
  // at "added" (HandOver) when none of their fields can change between.
  struct TAddingKeys {
    const TMemoryRecordZk* Rec = nullptr;
    bool HandOver = false;
    Variant Key;
    Variant ParentKey;
  };
  TAddingKeys FAdding;
  // The node AddChildAtKey last attached directly with the rows kept, and the last row of its
  // parent's subtree before it came (LastRowUnder): the row the node's own
  // follows, for its "added" (AddRecordNode).
  struct TPlacedNode {
    const TBaseTreeNodeZk* Node = nullptr;
    const TBaseTreeNodeZk* RowBefore = nullptr;
  };
  TPlacedNode FPlaced;
  bool FDefaultNodeExpanded = false;
  bool FDefaultNodeHasChildren = false;
  TMemRecViewZk* FDefaultParentNode = nullptr;
  bool FFullBuildCheck = false;
  bool FFilterNodeIfParentVisible = true;
  bool FClearing = false;
  // The rows: visible nodes along expanded paths, in walk order; and the accountable rows (every
  // visible node), built only when read.
  TNodeBlockListZk FRows{&TBaseTreeNodeZk::FRowLink, BlockPool()};
  std::vector<TMemRecViewZk*> FAccountableItems;
  bool FVisibleItemsObsolete = true;
  bool FAccountableObsolete = true;
  // Counts the ancestors UpdateNodeState has shown or hidden: a change that moved it showed
  // or hid more rows than its node's own.
  unsigned FPathFlips = 0;
  // Set while an added node is given its rows: the nodes it adopts take theirs out first.
  bool FAdoptedTakeRows = false;
  String FSortOrder;
  TMemoryTreeListOrderByList FOrderByList{this};
  // The stamp of valid node sort keys and the field they were made from.
  unsigned FSortKeyStamp = 1;
  int FSortKeyField = -1;
  // Whether every node's children are in records-list order: true from a clearing until a
  // sort order places or sorts children (a cleared sort order leaves them as they were).
  bool FInListOrder = true;
  std::unordered_map<const TMemoryRecordZk*, TMemRecViewZk*> FNodeOfRec;
  TMemRecViewZk* FLeavingNode = nullptr;
  // With node slots: a record's slot holds its node's number and this tree's generation, new at
  // each clearing, so that a slot another tree (or this one before) wrote is known stale. With
  // PoolNumbers the number is the node's slot in the pool, and a node keeps it (FNo) only while
  // its record finds it: a slot given back, or taken since by another record's node, or by a
  // node unregistered, tells its record nothing. Else numbers of freed nodes are given out
  // again (NumberTableZk.h) from a table read at random places, as large as the tree: huge
  // pages once large (GrowingArrayZk.h).
  static constexpr std::uint32_t kNoNo = TNumberTableZk<TMemRecViewZk>::kNone;
  static_assert(kNoNo == TTreeNodePoolZk::kNoSlot);
  bool FNodeSlots = false;
  const bool FPoolNumbers;
  unsigned FGeneration;
  TNumberTableZk<TMemRecViewZk> FNodeByNo;
  // The nodes by their key. It leaves entries (TreeKeyMapZk.h): every node comes from FNodePool,
  // which lets go only after the tree is gone.
  TTreeKeyMapZk FByKey{&TMemRecViewZk::FKeyLink, &TMemRecViewZk::FKey, TTreeKeyMapZk::LeaveEntries};
  // The nodes waiting for a parent (WaitingParentKeys), or every node, by their parent keys; few
  // of the nodes as a rule, so the map keeps their links.
  const bool FWaitingOnly;
  const bool FDirectAppend;
  TTreeKeyMapZk FByParentKey{nullptr, &TMemRecViewZk::FParentKey};
};

// --- aggregates -----------------------------------------------------------------------------

class TMTAggregateZk {
public:
  explicit TMTAggregateZk(TRecordsViewZk* AView);
  // Clears the Handle of the aggregate field bound to it.
  ~TMTAggregateZk();
  TMTAggregateZk(const TMTAggregateZk&) = delete;
  TMTAggregateZk& operator=(const TMTAggregateZk&) = delete;
  // Binds the aggregate to a dataset's aggregate field: takes its Active and Expression.
  void AssignField(TAggregateField* Field);
  TAggregateField* Field() const { return FField; }
  void ForgetField() { FField = nullptr; }
  bool Active() const { return FActive; }
  // A failing first calculation leaves the aggregate inactive and re-raises.
  void SetActive(bool Value);
  const String& Expression() const { return FExpression; }
  void SetExpression(const String& Value);
  bool InUse() const { return FInUse; }
  TFieldType DataType() const { return FDataType; }
  // The value, computed again first when the view changed since the last read.
  Variant Value();
  void Reset();
  void Recalc();
  void MarkObsolete() { FObsolete = true; }

private:
  TRecordsViewZk* FView;
  TAggregateField* FField = nullptr;
  bool FActive = false;
  String FExpression;
  std::unique_ptr<TDataSetExprParserZk> FAggrExpr;
  TFieldType FDataType = ftUnknown;
  bool FInUse = false;
  bool FObsolete = true;
  Variant FValue = Variant::MakeNull();
};

class TMTAggregatesZk {
public:
  explicit TMTAggregatesZk(TRecordsViewZk* AOwner) : FOwner(AOwner) {}
  int Count() const { return static_cast<int>(FItems.size()); }
  TMTAggregateZk* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
  TMTAggregateZk* Add();
  void Clear() { FItems.clear(); }
  bool Active() const { return FActive; }
  void SetActive(bool Value);
  // Builds one aggregate per aggregate field of the view's dataset (each field's Handle),
  // or, with no such fields, resets the aggregates added by hand. DataSetOpen False leaves
  // every aggregate out of use (Null) while the dataset is closed.
  void Reset(bool DataSetOpen = true);
  bool DataSetOpen() const { return FDataSetOpen; }
  // Marks every value obsolete: each is computed again when read.
  void Recalc();

private:
  TRecordsViewZk* FOwner;
  bool FActive = false;
  bool FDataSetOpen = true;
  std::vector<std::unique_ptr<TMTAggregateZk>> FItems;
};

// --- the records view -------------------------------------------------------------------------

using TRecordsViewFilterEventZk = std::function<bool(TMemoryRecordZk* Rec)>;
using TGetPrefilteredListEventZk = std::function<const std::vector<TMemoryRecordZk*>*()>;
using TParseOrderByStrEventZk = std::function<std::unique_ptr<TOrderByList>(const String& OrderByStr)>;
// The values of an order's items for the records given, item-major (as TOrderKeysZk takes).
using TOrderKeysEventZk = std::function<void(const std::vector<TMemoryRecordZk*>& Recs, const TOrderByList& List,
                                             std::vector<Variant>& Keys)>;

class TRecordsViewZk : public TRecordsListNotificatorZk, public INotificatorHostZk {
  VORENTA_CLASS(TRecordsViewZk, TRecordsListNotificatorZk)
public:
  explicit TRecordsViewZk(TDataSet* ADataSet);
  ~TRecordsViewZk() override;

  TDataSet* DataSet() const { return FDataSet; }
  TObject* HeldWhileTold() const override;
  TMemTableDataZk* MemTableData() const { return DataContainer(); }
  void SetMemTableData(TMemTableDataZk* Value) { SetDataObject(Value); }
  TMTAggregatesZk* Aggregates() const { return FAggregates.get(); }
  bool CatchChanged() const { return FCatchChanged; }
  void SetCatchChanged(bool Value) { FCatchChanged = Value; }
  // The records' tree, made when first asked for (a table shown as rows never needs one) with
  // the switches of the time the view was made.
  TMemoryTreeListZk* MemoryTreeList() const;
  // The tree when it was made, else nullptr.
  TMemoryTreeListZk* MadeMemoryTreeList() const { return FMemoryTreeList.get(); }
  // Told of the tree as it is made (the table hangs its settings and events on it).
  void SetOnMemoryTreeListMade(std::function<void(TMemoryTreeListZk*)> Value) {
    FOnMemoryTreeListMade = std::move(Value);
  }
  const String& SortOrder() const { return FSortOrder; }
  // Parses first: a parse error re-raises and keeps the old text and order.
  void SetSortOrder(const String& Value);
  const TOrderByList& OrderByList() const { return FOrderByList; }
  // An order over values the records do not hold (a dataset's calculated or lookup fields):
  // List's items are the dataset's positions and KeysOf computes their values, once per
  // record for a sort. SetSortOrder goes back to the view's own order.
  void SetComputedOrder(const String& Text, std::unique_ptr<TOrderByList> List, TOrderKeysEventZk KeysOf);
  bool ComputedOrder() const { return FComputedList != nullptr; }
  TUpdateStatusSet StatusFilter() const { return FStatusFilter; }
  void SetStatusFilter(TUpdateStatusSet Value);
  const String& TreeViewKeyFieldName() const { return FTreeViewKeyFieldName; }
  void SetTreeViewKeyFieldName(const String& Value);
  const String& TreeViewRefParentFieldName() const { return FTreeViewRefParentFieldName; }
  void SetTreeViewRefParentFieldName(const String& Value);
  const std::vector<int>& TreeViewKeyFields() const { return FTreeViewKeyFields; }
  const std::vector<int>& TreeViewRefParentFields() const { return FTreeViewRefParentFields; }
  bool ViewAsTreeList() const { return FViewAsTreeList; }
  void SetViewAsTreeList(bool Value);

  TCompareRecords OnCompareRecords() const { return FOnCompareRecords; }
  void SetOnCompareRecords(TCompareRecords Value) { FOnCompareRecords = std::move(Value); }
  TCompareNodesZk OnCompareTreeNode() const { return FOnCompareTreeNode; }
  void SetOnCompareTreeNode(TCompareNodesZk Value) { FOnCompareTreeNode = std::move(Value); }
  TRecordsViewFilterEventZk OnFilterRecord() const { return FOnFilterRecord; }
  void SetOnFilterRecord(TRecordsViewFilterEventZk Value) { FOnFilterRecord = std::move(Value); }
  TGetPrefilteredListEventZk OnGetPrefilteredList() const { return FOnGetPrefilteredList; }
  void SetOnGetPrefilteredList(TGetPrefilteredListEventZk Value) {
    FOnGetPrefilteredList = std::move(Value);
  }
  TParseOrderByStrEventZk OnParseOrderByStr() const { return FOnParseOrderByStr; }
  void SetOnParseOrderByStr(TParseOrderByStrEventZk Value) { FOnParseOrderByStr = std::move(Value); }
  TRecordsListNotificatorDataEventZk OnViewDataEvent() const { return FOnViewDataEvent; }
  void SetOnViewDataEvent(TRecordsListNotificatorDataEventZk Value) {
    FOnViewDataEvent = std::move(Value);
  }
  TRecordsListRecordMovedEventZk OnViewRecordMovedEvent() const { return FOnViewRecordMovedEvent; }
  void SetOnViewRecordMovedEvent(TRecordsListRecordMovedEventZk Value) {
    FOnViewRecordMovedEvent = std::move(Value);
  }

  // --- rows ---------------------------------------------------------------------------------
  int Count() const;
  int ViewItemsCount() const { return Count(); }
  int AccountableItemsCount() const;
  TMemoryRecordZk* ViewItems(int Index) const;
  TMemoryRecordZk* AccountableItems(int Index) const;
  // The view row showing Rec, or -1 (no scan outside tree mode).
  int IndexOf(const TMemoryRecordZk* Rec) const;
  TMemoryRecordZk* NewRecord();
  void AddRecord(TMemoryRecordZk* Rec);
  void DeleteRecord(int Index);
  // Inserts before the record of row Index; Index equal to the row count appends.
  void InsertRecord(int Index, TMemoryRecordZk* Rec);
  void RevertRecord(int Index);
  void RefreshRecord(int Index, const TMemoryRecordZk* Rec);
  void MergeChangeLog();
  void CancelUpdates();
  void LockCachedUpdates();
  void UnlockCachedUpdates();
  bool CachedUpdates() const { return FCachedUpdates; }
  void SetCachedUpdates(bool Value);
  void InstantDisableFilter() { ++FDisableFilterCount; }
  void InstantEnableFilter() { if (FDisableFilterCount > 0) --FDisableFilterCount; }
  void RefreshFilteredRecsList();
  void RebuildMemoryTreeList();
  // Records added between these make no tree nodes one by one; the last EndTreeBatch builds
  // the tree of all records at once (RebuildMemoryTreeList) when any came. Only a tree with no
  // nodes yet is batched (a first read), so no node's state is lost; with
  // TMemoryTreeListZk::WholeBuild off nothing is batched. Into a tree with nodes each record's
  // node is placed as it comes, and the rows are kept only through as many records as the
  // table held: past that they are left to be built once, when next read.
  void BeginTreeBatch();
  void EndTreeBatch();
  // The view's comparison: the ORDER BY (OnCompareRecords, or the data-field comparison of
  // CompareRecordsByOrder) or, without one, the records-list positions.
  int CompareRecords(TMemoryRecordZk* Rec1, TMemoryRecordZk* Rec2) const;
  // Where Rec belongs among the rows; Hint is tried first (-1: none). Key receives what the
  // rows keep beside Rec (RecBlockListZk.h): its sort-key prefix, or 0.
  int FindInsertPosition(TMemoryRecordZk* Rec, int Hint, std::uint64_t* Key = nullptr) const;
  void SortData(void* ParamSort, const TCompareRecords& Compare);
  // SUM, COUNT, MIN, MAX or AVG over the view's rows (accountable rows in tree mode); Nulls
  // are skipped, AVG divides by every row and is Null over no row.
  Variant CalcAggrFieldFunc(const String& FieldName, const String& AggrFuncName) const;

  virtual bool IsRecordInView(TMemoryRecordZk* Rec, int Index);
  void RegisterNotificator(TRecordsListNotificatorZk* Notificator) override;
  void UnregisterNotificator(TRecordsListNotificatorZk* Notificator) override;
  virtual void ViewDataEvent(TMemoryRecordZk* MemRec, int Index, TRecordsListNotification Action);
  virtual void ViewRecordMoved(TMemoryRecordZk* Item, int OldIndex, int NewIndex);
  virtual void Resort();
  virtual void UpdateFields();

  void DataEvent(TMemoryRecordZk* MemRec, int Index, TRecordsListNotification Action) override;
  void RecordMoved(TMemoryRecordZk* Item, int OldIndex, int NewIndex) override;
  // Whether the view is following a change of its container's records (made through it or
  // through another view over the same records), rather than changing its own rows.
  bool InContainerEvent() const { return FContainerEvents > 0; }

private:
  void PlainDataEvent(TMemoryRecordZk* MemRec, TRecordsListNotification Action);
  void TreeDataEvent(TMemoryRecordZk* MemRec, TRecordsListNotification Action);
  void CheckTreeChange(TMemoryRecordZk* MemRec);
  void PlainRecordMoved(TMemoryRecordZk* Item, int NewIndex);
  void ResetRowList();
  void SortByOrderList(std::vector<TMemoryRecordZk*>& Rows, std::vector<std::uint64_t>& Keys) const;
  void SortByComputedOrder(std::vector<TMemoryRecordZk*>& Rows) const;
  void SortTreeByComputedOrder();
  // The field whose sort-key prefixes the rows keep: the first ORDER BY item when the view
  // orders its rows itself and that field holds text; else -1.
  int KeyField() const;
  // Whether the rows' keys are those of KeyField's values.
  bool RowsKeyed() const { return FRows->Keyed() && FKeysField >= 0 && FKeysField == KeyField(); }

  TDataSet* FDataSet;
  TMemTableDataZk* FRowsData = nullptr;  // the container FRows was made for
  std::unique_ptr<TRecBlockListZk> FRows;
  int FKeysField = -1;  // the field the rows' keys were made from
  std::unique_ptr<TMTAggregatesZk> FAggregates;
  bool FCachedUpdates = true;
  int FCachedUpdatesLockCount = 0;
  bool FCatchChanged = false;
  TRecordsViewOrderByList FOrderByList{this};
  std::unique_ptr<TOrderByList> FComputedList;
  TOrderKeysEventZk FOrderKeysOf;
  String FSortOrder;
  String FTreeViewKeyFieldName;
  std::vector<int> FTreeViewKeyFields;
  String FTreeViewRefParentFieldName;
  std::vector<int> FTreeViewRefParentFields;
  bool FViewAsTreeList = false;
  TUpdateStatusSet FStatusFilter{usUnmodified, usModified, usInserted};
  std::vector<TRecordsListNotificatorZk*> FNotificators;
  int FDisableFilterCount = 0;
  int FContainerEvents = 0;
  int FTreeBatchCount = 0;
  bool FTreeBatchOn = false;
  bool FTreeBatchAdded = false;
  int FTreeRowsLeft = 0;  // records a batch into a tree with nodes keeps the rows through
  mutable std::unique_ptr<TMemoryTreeListZk> FMemoryTreeList;
  TMemoryTreeListZk::TSwitches FTreeSwitches = TMemoryTreeListZk::Switches();
  bool FTreeNodeSlots = false;  // asked of the tree (SetNodeSlots) while it was not made
  std::function<void(TMemoryTreeListZk*)> FOnMemoryTreeListMade;
  TCompareRecords FOnCompareRecords;
  TCompareNodesZk FOnCompareTreeNode;
  TRecordsViewFilterEventZk FOnFilterRecord;
  TGetPrefilteredListEventZk FOnGetPrefilteredList;
  TParseOrderByStrEventZk FOnParseOrderByStr;
  TRecordsListNotificatorDataEventZk FOnViewDataEvent;
  TRecordsListRecordMovedEventZk FOnViewRecordMovedEvent;
};
