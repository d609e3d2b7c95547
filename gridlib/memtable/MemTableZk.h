// MemTableZk.h - TCustomMemTableZk and TMemTableZk: a dataset whose records live in the
// memory table engine (a data container, a records view over it, an optional data driver).
//
// The table stores no rows itself: every row number is a position in its records view, a
// record buffer is a token into the table's cache of TRecBuf objects (MemTableZk_p.h), and
// field values cross as Variants. It implements the grid contract (IMemTableZk): instant
// read of any row, tree queries, distinct values, record moves and view events.
//
// The unit is split by concern: MemTableZk.cpp (life cycle, buffers, navigation, open and
// close), MemTableZkEdit.cpp (editing, cached updates, fetching), MemTableZkSearch.cpp (sort,
// filter, locate, master-detail), MemTableZkGrid.cpp (instant read, view events, the grid
// contract), MemTableZkValues.cpp (field values).
#pragma once

#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "gridlib/toolkit/MemTableIntfZk.h"
#include "platform/db/DataSet.h"

class TAutoIncrementZk;
class TBaseTreeNodeZk;
class TDataDriverZk;
class TDataSetExprParserZk;
class TMemTableTreeListZk;
class TOrderByList;
class TDataSource;
class TMemTableDataZk;
class TMemRecViewZk;
class TMemoryRecordZk;
class TParams;
class TRecordsViewZk;
class TRecBuf;
class TUpdateErrorZk;
class TMasterDataLinkZk;

VORENTA_ENUM(TMasterDetailSideZk, mdsOnSelfZk, mdsOnProviderZk, mdsOnSelfAfterProviderZk);
// LoadFromDataSet: rebuild the structure from the source's fields, or keep it and append.
VORENTA_ENUM(TLoadModeZk, lmCopy, lmAppend);

using TMemTableChangeFieldValueEventZk =
    std::function<void(TDataSet* MemTable, TField* Field, Variant& Value)>;
class TMemRecViewZk;
// May refuse a tree move: the node, its appointed parent node and records-list position.
using TRecordsViewCheckMoveNodeEventZk =
    std::function<bool(TObject* Sender, TMemRecViewZk* SourceNode, TMemRecViewZk* AppointedParent,
                       int AppointedIndex)>;
using TMTTreeNodeExpandingEventZk =
    std::function<void(TObject* Sender, int RecNo, bool& AllowExpansion)>;
using TRecordsViewTreeNodeExpandingEventZk =
    std::function<void(TObject* Sender, TMemRecViewZk* Node, bool& AllowExpansion)>;
using TRecordsViewTreeNodeExpandedEventZk = std::function<void(TObject* Sender, TMemRecViewZk* Node)>;

class TCustomMemTableZk : public TDataSet, public IMemTableZk {
  VORENTA_CLASS(TCustomMemTableZk, TDataSet)
public:
  explicit TCustomMemTableZk(TComponent* AOwner);
  ~TCustomMemTableZk() override;

  // --- structure and data
  void CreateDataSet();
  void EmptyTable();
  void DestroyTable();
  TMemTableDataZk* MemTableData() const;
  TRecordsViewZk* RecordsView() const { return FRecordsView.get(); }
  TDataDriverZk* DataDriver() const { return FDataDriver; }
  void SetDataDriver(TDataDriverZk* Value);
  TCustomMemTableZk* ExternalMemData() const { return FExternalMemData; }
  void SetExternalMemData(TCustomMemTableZk* Value);
  bool FetchAllOnOpen() const { return FFetchAllOnOpen; }
  void SetFetchAllOnOpen(bool Value) { FFetchAllOnOpen = Value; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  TParams* Params() const { return FParams.get(); }
  void SetParams(TParams* Value);
  // The data container's counter of generated values (Assign copies its settings).
  TAutoIncrementZk* AutoIncrement() const;
  void SetAutoIncrement(TAutoIncrementZk* Value);
  // Field and index definitions are stored with the form only when StoreDefs is set; editing
  // them by hand sets it.
  bool StoreDefs() const { return FStoreDefs; }
  void SetStoreDefs(bool Value) { FStoreDefs = Value; }
  void SetFieldDefs(TFieldDefs* Value);
  TIndexDefs* IndexDefsValue() const { return const_cast<TCustomMemTableZk*>(this)->IndexDefs(); }
  void SetIndexDefs(TIndexDefs* Value);
  bool IsDefsStored() const { return FStoreDefs; }
  // Takes Source's field definitions (those of types the records can hold) and makes the
  // fields from them; the table must be closed. CreateDataSet then builds the structure.
  void CopyStructure(TDataSet* Source);
  TMemTableTreeListZk* TreeList() const { return FTreeList.get(); }
  // The own data container is the table's stored child (see MemTableZkStore.cpp).
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetTreeList(TMemTableTreeListZk* Value);

  // --- editing and cached updates
  bool CachedUpdates() const;
  void SetCachedUpdates(bool Value);
  virtual int ApplyUpdates(int MaxErrors);
  void MergeChangeLog();
  void CancelUpdates();
  void RevertRecord();
  void RefreshRecord();
  TUpdateStatus UpdateStatus() const override;
  TUpdateErrorZk* UpdateError() const;
  // Copies up to RecordCount records (<= 0: all, from the first) of Source into the table;
  // lmCopy first rebuilds the structure from Source's fields. Answers how many were copied;
  // a failure half way keeps the records copied so far and raises.
  int LoadFromDataSet(TDataSet* Source, int RecordCount, TLoadModeZk Mode, bool UseCachedUpdates);
  // The table's parameters are taken by the driver as they are: nothing to fetch.
  void FetchParams() {}
  // Appends up to RecordCount records (-1: all) to Dest; fields Dest lacks are skipped.
  int SaveToDataSet(TDataSet* Dest, int RecordCount);
  TUpdateStatusSet StatusFilter() const;
  void SetStatusFilter(TUpdateStatusSet Value);

  // --- order, search, master-detail
  const String& SortOrder() const { return FSortOrder; }
  void SetSortOrder(const String& Value);
  // Sorts the rows once by an ORDER BY text (any field of the table, calculated and lookup
  // fields included); later changes are not kept in that order.
  void SortByFields(const String& SortByStr) { SortByOrderString(SortByStr); }
  virtual void SortByOrderString(const String& SortByStr);
  bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options) override;
  Variant Lookup(const String& KeyFields, const Variant& KeyValues,
                 const String& ResultFields) override;
  TDataSource* MasterSource() const;
  void SetMasterSource(TDataSource* Value);
  const String& MasterFields() const;
  void SetMasterFields(const String& Value);
  const String& DetailFields() const { return FDetailFields; }
  void SetDetailFields(const String& Value);
  TMasterDetailSideZk MasterDetailSide() const { return FMasterDetailSide; }
  // On an open detail: reopens for the provider side, refreshes for the others.
  void SetMasterDetailSide(TMasterDetailSideZk Value);

  // --- bookmarks: the row, and the record it held (see MemTableZkPlaces.cpp)
  static int BookmarkToRecNo(const TBookmark& Bookmark);
  // A bookmark of the row alone: it names whatever record stands there.
  static TBookmark RecNoToBookmark(int RecNo);
  // The same for a bookmark kept as a string of its bytes.
  static int BookmarkStrToRecNo(const std::string& Bookmark);
  static std::string RecNoToBookmarkStr(int RecNo);
  TBookmark GetBookmark() const override;
  bool BookmarkValid(const TBookmark& Bookmark) const override;
  int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const override;

  // --- tree (the view's record tree)
  bool TreeViewActive() const;
  void SetTreeViewActive(bool Value);
  void SetTreeKeyFields(const String& KeyFieldName, const String& RefParentFieldName);
  TMemRecViewZk* TreeNode() const;
  int TreeNodeLevel() { return GetTreeNodeLevel(); }
  bool TreeNodeExpanded() { return GetTreeNodeExpanded(); }
  void SetTreeNodeExpandedValue(bool Value);
  bool TreeNodeHasChildren() { return GetTreeNodeHasChildren(); }
  void SetTreeNodeHasChildren(bool Value);
  // The node's count of visible children; -1 without a node.
  int TreeNodeChildCount();
  TRecordsViewCheckMoveNodeEventZk OnRecordsViewCheckMoveNode() const { return FOnCheckMoveNode; }
  void SetOnRecordsViewCheckMoveNode(TRecordsViewCheckMoveNodeEventZk V) { FOnCheckMoveNode = std::move(V); }
  TMTTreeNodeExpandingEventZk OnTreeNodeExpanding() const { return FOnTreeNodeExpanding; }
  void SetOnTreeNodeExpanding(TMTTreeNodeExpandingEventZk Value) {
    FOnTreeNodeExpanding = std::move(Value);
  }
  TRecordsViewTreeNodeExpandingEventZk OnRecordsViewTreeNodeExpanding() const {
    return FOnRecordsViewTreeNodeExpanding;
  }
  void SetOnRecordsViewTreeNodeExpanding(TRecordsViewTreeNodeExpandingEventZk Value) {
    FOnRecordsViewTreeNodeExpanding = std::move(Value);
  }
  TRecordsViewTreeNodeExpandedEventZk OnRecordsViewTreeNodeExpanded() const {
    return FOnRecordsViewTreeNodeExpanded;
  }
  void SetOnRecordsViewTreeNodeExpanded(TRecordsViewTreeNodeExpandedEventZk Value) {
    FOnRecordsViewTreeNodeExpanded = std::move(Value);
  }

  // --- value hooks
  TMemTableChangeFieldValueEventZk OnGetFieldValue() const { return FOnGetFieldValue; }
  void SetOnGetFieldValue(TMemTableChangeFieldValueEventZk V) { FOnGetFieldValue = std::move(V); }
  TMemTableChangeFieldValueEventZk OnSetFieldValue() const { return FOnSetFieldValue; }
  void SetOnSetFieldValue(TMemTableChangeFieldValueEventZk V) { FOnSetFieldValue = std::move(V); }

  // --- field values (Variants; see MemTableZkValues.cpp)
  bool GetFieldData(TField* Field, Variant* Value) const override;
  void SetFieldData(TField* Field, const Variant* Value) override;
  TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode) override;
  // An aggregate field's value: its aggregate (the field's Handle) over the view's rows, Null
  // while the aggregates are inactive or no state buffer exists.
  Variant GetAggregateValue(TField* Field) const override;
  void DataEvent(TDataEvent Event, std::intptr_t Info) override;

  // --- the grid contract
  int FetchRecords(int Count) override;
  int GetInstantReadCurRow() override;
  bool ReservedQuery() override { return false; }
  bool GetTreeNodeExpanded() override;
  bool GetTreeNodeHasChildren() override;
  int GetTreeNodeLevel() override;
  int GetPrevNodeLevel() override;
  int GetNextNodeLevel() override;
  TMemoryRecordZk* GetRec() override;
  int InstantReadIndexOfBookmark(const TBookmark& Bookmark) override;
  int InstantReadRowCount() override;
  bool GetTreeViewMode() override;
  bool ParentHasNextSibling(int Level) override;
  bool GotoRec(TMemoryRecordZk* Rec) override;
  int SetTreeNodeExpanded(int RowNum, bool Value) override;
  std::unique_ptr<IMemTableDataFieldValueListZk> GetFieldValueList(
      const String& FieldName) override;
  bool MoveRecords(TBMListZk* BookmarkList, int ToRecNo, int TreeLevel, bool CheckOnly) override;
  // Moves view row FromIndex to view row ToIndex (0-based): in a plain view to the records-list
  // place of ToIndex's record (TreeLevel plays no part), in tree mode under the parent and at the
  // level the drop place gives. With CheckOnly nothing changes and the answer is whether the
  // move is allowed. A row outside the view answers False.
  bool MoveRecord(int FromIndex, int ToIndex, int TreeLevel, bool CheckOnly);
  void InstantReadEnter(int RowNum) override;
  void InstantReadEnter(TMemoryRecordZk* MemRec, int RowNum);
  void InstantReadEnter(TMemRecViewZk* RecView, int RowNum);
  void InstantReadLeave() override;
  void RegisterEventReceiver(TComponent* Receiver) override;
  void UnregisterEventReceiver(TComponent* Receiver) override;
  int InstantReadCurRow() { return GetInstantReadCurRow(); }
  bool InstantReadMode() const { return !FInstantBuffers.empty(); }

  // The deferred-resync bracket: Resync inside it only notes the request.
  void LockViewResync() { ++FRecordsViewUpdating; }
  void UnlockViewResync(bool DoResync);
  void Resync(TResyncMode Mode) override;
  // The driver's structure changed (a new driver, a new select text).
  void DriverStructChanged();

protected:
  // --- buffers and reading
  TRecordBuffer AllocRecordBuffer() override;
  void FreeRecordBuffer(TRecordBuffer& Buffer) override;
  int GetRecordSize() const override { return 65535; }
  void InternalInitRecord(TRecordBuffer Buffer) override;
  void InitRecord(TRecordBuffer Buffer) override;
  void ClearCalcFields(TRecordBuffer Buffer) override;
  TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) override;
  bool GetCurrentRecord(TRecordBuffer) const override { return false; }
  void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const override;
  void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) override;
  TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const override;
  void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) override;
  void InternalGotoBookmark(const TBookmark& Bookmark) override;
  void InternalSetToRecord(TRecordBuffer Buffer) override;
  void InternalFirst() override;
  void InternalLast() override;
  int GetRecordCount() const override;
  int GetRecNo() const override;
  void SetRecNoValue(int Value) override;
  bool GetCanModify() const override { return !FReadOnly; }
  TDataSource* GetDataSource() const override { return MasterSource(); }
  // Adds the driver's provider and the table whose data this one shows.
  void GetReadSources(std::vector<TDataSet*>& Sources) const override;

  // --- the stored data and the form
  void ReadState(TReader* Reader) override;
  void Loaded() override;
  void DefChanged(TObject* Sender) override;
  void UpdateIndexDefs() override;

  // --- open and close
  void OpenCursor(bool InfoQuery) override;
  void InternalOpen() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return FActive; }
  void InternalInitFieldDefs() override;
  void CreateFields() override;
  virtual void BuildIndexesFromDefs();
  void ResetAggField(TField* Field) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // --- editing
  void InternalAddRecord(TRecordBuffer Buffer, bool Append) override;
  void InternalInsert() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  // Runs Body, which stores a change (a post, an added record, a delete), inside the view's
  // put-off resync; a failure of what reacted to the stored change is raised once the post or
  // delete under way is done.
  void StoreChange(const std::function<void()>& Body);
  void InternalRefresh() override;
  void DoOnNewRecord() override;
  virtual void StoreBufferInRecord(TRecordBuffer Buffer, TMemoryRecordZk* Rec);
  virtual int ApplyDataChanges(TMemTableDataZk* Data, int MaxErrors);

  // --- filtering
  void SetFiltered(bool Value) override;
  void SetFilterText(const String& Value) override;
  void SetOnFilterRecord(TFilterRecordEvent Value) override;

  // --- order
  // The table's ORDER BY: items hold positions in Fields, so calculated and lookup fields
  // may be named. Raises " Field - "X" not found." and " Invalid token - "X"".
  std::unique_ptr<TOrderByList> ParseSortOrder(const String& Text) const;
  virtual void SortOrderChanged();

  // --- values and view events
  virtual bool StateRecBuf(TRecBuf*& RecBuf, bool ForWrite) const;
  virtual void BroadcastViewEvent(int RowNum, TMTViewEventTypeZk Event, int OldRowNum);

private:
  friend class TMasterDataLinkZk;
  // --- places kept by record (MemTableZkPlaces.cpp)
  // Whether the view event being followed comes of this table's own doing; else it is a change
  // made through another table over the same records.
  bool ChangeIsOwn() const;
  void FollowOtherTablesChange(TMemoryRecordZk* Rec, int Action);
  TMemoryRecordZk* RecordOfHash(int Row, unsigned Hash) const;
  int RowOfRecord(int Row, unsigned Hash) const;
  int PlaceOf(const TRecBuf& B, bool& Gone) const;
  TMemoryRecordZk* EditedRecord(bool Required) const;
  int BookmarkRow(const TBookmark& Bookmark) const;
  TBookmark BookmarkOf(const TRecBuf& B) const;
  friend class TMemTableTreeListZk;
  bool TreeNodeExpanding(TMemRecViewZk* Node);
  void TreeNodeExpandedChanged(TMemRecViewZk* Node);
  void ApplyNewTreeNodeState(TRecordBuffer Buffer, TMemoryRecordZk* Rec);
  // The view's order over the table's fields, or none when the view's own (stored fields
  // only) serves.
  void InstallSortOrder(const String& Text);
  void ComputeOrderKeys(const std::vector<TMemoryRecordZk*>& Recs, const TOrderByList& List,
                        std::vector<Variant>& Keys);
  TRecBuf& RecBufOf(TRecordBuffer Buffer) const;
  TMemTableDataZk* ViewData() const;
  String CheckFieldsForCreate() const;
  void FillBufferFromRecord(TMemoryRecordZk* Rec, int RowNum, TRecordBuffer Buffer);
  void FillBufferFromRow(int Row, TRecordBuffer Buffer);
  // Instant read begun with a buffer Fill fills; not begun when Fill raises.
  void EnterInstantRead(const std::function<void(TRecordBuffer)>& Fill);
  void FillInstantRow(int RowNum, TRecordBuffer Buffer);
  // Node: the record's node in tree mode, or nullptr.
  void FillBuffer(TMemoryRecordZk* Rec, TMemRecViewZk* Node, int RowNum, TRecordBuffer Buffer);
  int ViewCount() const;
  TMemoryRecordZk* ViewRecord(int Row) const;
  int ViewIndexToRowNum(int Index) const;
  void ViewDataEvent(TMemoryRecordZk* Rec, int Index, int Action);
  void ViewRecordMoved(int OldIndex, int NewIndex);
  void ReplayInactiveEvent();
  void RebuildBuffers();
  int FetchFromDriver(int Count);
  bool RowsFollowReadOrder() const;
  void FetchRest();
  bool FilterMemRecord(TMemoryRecordZk* Rec);
  void ParseFilter();
  int FindRec(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  bool RowMatches(const std::vector<TField*>& Fields, const Variant& KeyValues,
                  TLocateOptions Options);
  // Whether the master link puts the table in detail mode now; fills the detail field list.
  bool DetailModeNow();
  void UpdateDetailMode(bool Reload);
  void MasterRecordChanged();
  bool SetReaderParamsFromMaster();
  void ReadDetailFromProvider();
  Variant MasterValues() const;
  void ClearData();
  void CheckTreeMode() const;
  bool MoveTreeRecord(int FromIndex, int ToIndex, int TreeLevel, bool CheckOnly);
  bool MoveTreeNode(TMemRecViewZk* Node, TMemRecViewZk* Target, int Rule, bool CheckOnly);

  std::vector<std::unique_ptr<TRecBuf>> FRecordCache;
  std::vector<TComponent*> FEventReceivers;
  std::vector<TRecordBuffer> FInstantBuffers;
  // The row of the node an expansion of every node is opening (-1: not shown), counted by the
  // walk itself; NoExpandingRow: the tree's visible rows are asked.
  static constexpr int NoExpandingRow = -2;
  int FExpandingRow = NoExpandingRow;
  std::unique_ptr<TMemTableDataZk> FInternMemTableData;
  std::unique_ptr<TRecordsViewZk> FRecordsView;
  std::unique_ptr<TDataSetExprParserZk> FFilterExpr;
  std::unique_ptr<TParams> FParams;
  std::unique_ptr<TMasterDataLinkZk> FMasterDataLink;
  std::unique_ptr<TMemTableTreeListZk> FTreeList;
  bool FStoreDefs = false;
  int FInternalDefUpdate = 0;  // the table itself is filling its definitions
  TDataDriverZk* FDataDriver = nullptr;
  TDataSet* FDataSetReader = nullptr;
  TCustomMemTableZk* FExternalMemData = nullptr;
  bool FActive = false;
  bool FReadOnly = false;
  bool FFetchAllOnOpen = false;
  bool FStateInsert = false;
  bool FDetailMode = false;
  bool FFilterFailed = false;     // the filter raised in the refresh under way
  bool FRefreshingFilter = false;  // a refresh tests every record
  int FRecordPos = -1;
  int FInstantReadCurRowNum = -1;
  // Changes made through other tables over the same records, counted: a row number taken
  // before the last of them may hold another record now.
  unsigned FOtherChanges = 0;
  int FOwnChanges = 0;  // depth of the table's own changes made outside the resync bracket
  int FRecordsViewUpdating = 0;
  bool FRecordsViewUpdated = false;
  int FInactiveCount = 0;
  int FInactiveEventRowNum = -1;
  TMTViewEventTypeZk FInactiveEvent = mtViewDataChangedZk;
  int FInactiveEventOldRowNum = -1;
  bool FOldControlsDisabled = false;
  bool FOldActive = false;
  TMasterDetailSideZk FMasterDetailSide = mdsOnSelfZk;
  String FDetailFields;
  std::vector<TField*> FDetailFieldList;
  Variant FMasterValues;
  std::vector<Variant> FMasterValList;  // master values the provider was asked for (after-provider side)
  std::vector<TMemoryRecordZk*> FDetailRecList;
  std::unordered_set<const TMemoryRecordZk*> FDetailRecSet;  // the same records, for membership
  bool FDetailRecListActive = false;
  String FSortOrder;
  TMemTableChangeFieldValueEventZk FOnGetFieldValue;
  TMemTableChangeFieldValueEventZk FOnSetFieldValue;
  TMTTreeNodeExpandingEventZk FOnTreeNodeExpanding;
  TRecordsViewTreeNodeExpandingEventZk FOnRecordsViewTreeNodeExpanding;
  TRecordsViewTreeNodeExpandedEventZk FOnRecordsViewTreeNodeExpanded;
  TRecordsViewCheckMoveNodeEventZk FOnCheckMoveNode;
};

// The table's tree settings: tree mode and the key and parent-key fields of the records
// view's record tree, with its defaults for new nodes. Set in a form, Active takes effect
// when the form has been read.
class TMemTableTreeListZk : public TPersistent {
  VORENTA_CLASS(TMemTableTreeListZk, TPersistent)
public:
  explicit TMemTableTreeListZk(TCustomMemTableZk* AMemTable);
  bool Active() const;
  void SetActive(bool Value);
  String KeyFieldName() const;
  void SetKeyFieldName(const String& Value);
  String RefParentFieldName() const;
  void SetRefParentFieldName(const String& Value);
  bool DefaultNodeExpanded() const;
  void SetDefaultNodeExpanded(bool Value);
  bool DefaultNodeHasChildren() const;
  void SetDefaultNodeHasChildren(bool Value);
  bool FullBuildCheck() const;
  void SetFullBuildCheck(bool Value);
  bool FilterNodeIfParentVisible() const;
  void SetFilterNodeIfParentVisible(bool Value);
  void Assign(TPersistent* Source) override;

  // Finds a record among every node, collapsed branches included; the found node and its
  // ancestors are expanded and the cursor goes to it.
  virtual bool Locate(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options);
  virtual void FullCollapse();
  virtual void FullExpand();
  // On by default: FullExpand counts the rows it tells OnTreeNodeExpanding as it walks, where
  // the general path rebuilds the visible rows for each node (the tests compare the two).
  static bool CountRowsOnExpand;

private:
  friend class TCustomMemTableZk;
  bool Loading() const;
  void SetAllExpanded(bool Value);
  void ExpandUnder(TBaseTreeNodeZk* Parent, bool Shown, int& Row);
  TCustomMemTableZk* FMemTable;
  bool FLoadingActive = false;
};

class TMemTableZk : public TCustomMemTableZk {
  VORENTA_CLASS(TMemTableZk, TCustomMemTableZk)
public:
  using TCustomMemTableZk::TCustomMemTableZk;
  bool AggregatesActive() const;
  void SetAggregatesActive(bool Value);
};

void RegisterMemTableClasses();
