// DataSet.h - TDataSet, the base of every dataset: states, the record-buffer window, the
// navigation and editing sequences, data events, fields and their values.
//
// A descendant dataset plugs in by overriding the protected virtual interface below: it hands
// out record-buffer tokens (AllocRecordBuffer/FreeRecordBuffer), fills them (GetRecord),
// stores bookmarks in them, moves its own cursor (InternalFirst/InternalLast/
// InternalSetToRecord/InternalGotoBookmark), exchanges field values as Variants
// (GetFieldData/SetFieldData), and performs the edits (InternalPost/InternalDelete/...).
// The framework keeps a window of BufferCount buffers (the largest buffer count of the
// attached data links) plus one temporary buffer, and drives the calls in the class
// library's order so that a descendant written against that library works unchanged.
//
// The implementation is split by concern: DataSet.cpp (life cycle, fields, states, events),
// DataSetBuffers.cpp (the buffer window, Resync, bookmarks), DataSetNavigate.cpp,
// DataSetEdit.cpp, DataSetSearch.cpp (Locate/Lookup/field values).
#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/OrderedPtrSet.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DBConsts.h"
#include "platform/db/Fields.h"
#include "platform/db/LinkOrder.h"
#include "platform/db/SparseHandlers.h"
#include "platform/rtl/Variant.h"

class TDataSet;
class TDataSource;
class TFieldDefs;
class TIndexDefs;
class TParams;
class TStream;

using TDataSetNotifyEvent = std::function<void(TDataSet* DataSet)>;
using TDataSetErrorEvent =
    std::function<void(TDataSet* DataSet, EDatabaseError& E, TDataAction& Action)>;
using TFilterRecordEvent = std::function<void(TDataSet* DataSet, bool& Accept)>;

// The events of a dataset that take a handler, numbered for its store of them.
enum TDataSetEventKind : int {
  dekBeforeOpen, dekAfterOpen, dekBeforeClose, dekAfterClose, dekBeforeInsert, dekAfterInsert,
  dekBeforeEdit, dekAfterEdit, dekBeforePost, dekAfterPost, dekBeforeCancel, dekAfterCancel,
  dekBeforeDelete, dekAfterDelete, dekBeforeScroll, dekAfterScroll, dekBeforeRefresh,
  dekAfterRefresh, dekOnCalcFields, dekOnNewRecord, dekOnPostError, dekOnEditError,
  dekOnDeleteError
};

// The methods a program calls that raise events and go on after them (opening, moving,
// editing, posting, a field's write) hold the dataset in use for their whole run: a handler
// that frees the dataset or its form has that free wait until the method is done.
class TDataSet : public TComponent {
  VORENTA_CLASS(TDataSet, TComponent)
public:
  explicit TDataSet(TComponent* AOwner);
  ~TDataSet() override;

  // --- opening and state
  bool Active() const;
  void SetActive(bool Value);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return FState; }
  bool Bof() const { return FBOF; }
  bool Eof() const { return FEOF; }
  bool IsEmpty() const;
  bool Modified() const { return FModified; }
  bool CanModify() const { return GetCanModify(); }
  bool DefaultFields() const { return FDefaultFields; }
  bool AutoCalcFields() const { return FAutoCalcFields; }
  void SetAutoCalcFields(bool Value) { FAutoCalcFields = Value; }
  void CheckActive() const;
  void CheckInactive() const;

  // --- navigation
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // Moves by Distance records; returns the distance actually moved.
  int MoveBy(int Distance);
  // The records MoveBy has stepped over since the dataset was made. A move that raises (a
  // handler of the dataset's) may have moved or not: its caller compares this with the count
  // before it.
  unsigned MoveSteps() const { return FMoveSteps; }
  // The times the cursor was opened (or refreshed), and the fields added or removed, since the
  // dataset was made. Whoever keeps the dataset's fields or its place from one call to the next compares
  // them with the counts it saw: a close frees default fields and an open starts at the top.
  unsigned Openings() const { return FOpenings; }
  unsigned FieldListChanges() const { return FFieldListChanges; }
  int RecNo() const { return GetRecNo(); }
  void SetRecNo(int Value);
  int RecordCount() const { return GetRecordCount(); }
  virtual bool IsSequenced() const { return true; }
  void Refresh();
  void UpdateCursorPos();
  void CursorPosChanged() { FCurrentRecord = -1; }
  virtual void Resync(TResyncMode Mode);

  // --- bookmarks
  TBookmark Bookmark() const { return GetBookmark(); }
  void SetBookmark(const TBookmark& Value) { GotoBookmark(Value); }
  virtual TBookmark GetBookmark() const;
  void GotoBookmark(const TBookmark& Bookmark);
  void FreeBookmark(TBookmark&) {}
  virtual bool BookmarkValid(const TBookmark& Bookmark) const;
  // Three-way comparison; an empty bookmark sorts first.
  virtual int CompareBookmarks(const TBookmark& Bookmark1, const TBookmark& Bookmark2) const;
  bool BookmarkAvailable() const;
  int BookmarkSize() const { return FBookmarkSize; }

  // --- editing
  void Append();
  void Insert();
  void Edit();
  void Post();
  void Cancel();
  void Delete();
  // Posts or cancels a pending edit after telling the links (deCheckBrowseMode); the details
  // they reach leave editing first, the deepest first, from a work list (no stack per level).
  void CheckBrowseMode();
  // Asks the controls to write pending text into the fields (deUpdateRecord).
  void UpdateRecord();
  void ClearFields();
  void AppendRecord(const std::vector<Variant>& Values) { InsertRecordValues(Values, true); }
  void InsertRecord(const std::vector<Variant>& Values) { InsertRecordValues(Values, false); }
  virtual TUpdateStatus UpdateStatus() const { return usUnmodified; }

  // --- controls
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount != 0; }

  // --- fields
  TFields* Fields() const { return FFields.get(); }
  TFields* AggFields() const { return FAggFields.get(); }
  int FieldCount() const { return FFields->Count(); }
  TFieldDefs* FieldDefs() const { return FFieldDefs.get(); }
  // Created on first use; datasets that know indexes fill it in UpdateIndexDefs.
  TIndexDefs* IndexDefs();
  TField* FindField(const String& FieldName) const;
  TField* FieldByName(const String& FieldName) const;
  TField* FieldByNumber(int FieldNo) const { return FFields->FieldByNumber(FieldNo); }
  // The fields named by a ';' list, in list order (an unknown name raises).
  void GetFieldList(std::vector<TField*>& List, const String& FieldNames) const;
  void GetFieldNames(std::vector<String>& List) const;
  // One field: its value; several: a Variant array in list order.
  Variant FieldValues(const String& FieldNames) const;
  void SetFieldValues(const String& FieldNames, const Variant& Value);
  // Field values as they move between fields and the dataset (see Fields.h).
  virtual bool GetFieldData(TField* Field, Variant* Value) const;
  bool GetFieldData(int FieldNo, Variant* Value) const;
  virtual void SetFieldData(TField* Field, const Variant* Value);
  // A stream over a blob or memo field's bytes (see BlobStream.h); the caller frees it.
  virtual TStream* CreateBlobStream(TField* Field, TBlobStreamMode Mode);
  virtual Variant GetAggregateValue(TField* Field) const;
  // A stamp of the records' contents: it changes whenever a record, the set of records or
  // their order changes (open, close, refresh, filter, post, delete), never on a mere move.
  // 0 when the dataset keeps none; stamps are unique within the process, so text caches over
  // the records can tell a changed dataset from an unchanged one.
  virtual unsigned DataVersion() const { return 0; }
  // The stored values of data field Field for every record in cursor order, read without
  // moving the cursor (Null where a record has none); false when the dataset cannot, and the
  // records are to be walked.
  virtual bool GetFieldColumn(TField* Field, std::vector<Variant>& Values) const;

  // --- searching
  virtual bool Locate(const String& KeyFields, const Variant& KeyValues,
                      TLocateOptions Options);
  // The result fields' values of the first record matching, or Null; the cursor stays.
  virtual Variant Lookup(const String& KeyFields, const Variant& KeyValues,
                         const String& ResultFields);

  // --- filtering (applied by the descendant)
  const String& Filter() const { return FFilterText; }
  void SetFilter(const String& Value);
  bool Filtered() const { return FFiltered; }
  void SetFilteredValue(bool Value);
  TFilterOptions FilterOptions() const { return FFilterOptions; }
  void SetFilterOptionsValue(TFilterOptions Value);
  const TFilterRecordEvent& OnFilterRecord() const { return FOnFilterRecord; }
  void SetOnFilterRecordValue(TFilterRecordEvent Value);

  // --- provider support (what a data driver asks of the dataset it reads and resolves to)
  // The dataset's parameters, or nullptr when it has none.
  virtual TParams* PSGetParams() { return nullptr; }
  // ';'-separated key fields: those flagged pfInKey, else the fields of the primary index.
  virtual String PSGetKeyFields();
  // A new copy of the index definitions having every option of IndexTypes (all when empty).
  virtual std::unique_ptr<TIndexDefs> PSGetIndexDefs(TIndexOptions IndexTypes);

  // --- data sources
  int DataSourceCount() const { return static_cast<int>(FDataSources.Size()); }
  TDataSource* DataSources(int Index) const { return FDataSources.At(static_cast<std::size_t>(Index)); }
  // Whether DataSource's dataset is this one or one of its details, down the master chain.
  bool IsLinkedTo(TDataSource* DataSource) const;
  // Whether this dataset reads, through any chain of links, from Target (itself included):
  // its master source's dataset, its lookup fields' datasets and what a descendant reads its
  // records from (GetReadSources). The walk ends on any graph, a circle included.
  bool DependsOn(const TDataSet* Target) const;
  // Whether this dataset, or one it depends on, has Source as its master source.
  bool DependsOn(const TDataSource* Source) const;
  // Raises "Circular datalinks are not allowed" when a link by which this dataset would read
  // from Target closes a circle (Target depends on this one); nothing is changed then.
  // Every link that adds to GetReadSources passes here before it is made (LinkOrder.h).
  void CheckCircularLink(const TDataSet* Target) const;
  // The master source of a detail dataset (GetDataSource), or nullptr.
  TDataSource* DataSource() const { return GetDataSource(); }

  // --- events
#define VORENTA_DATASET_EVENT(Name, Type) \
  const Type& Name() const { return HandlersOf<Type>().Get(dek##Name); } \
  void Set##Name(Type Value) { HandlersOf<Type>().Set(dek##Name, std::move(Value)); }
  VORENTA_DATASET_EVENT(BeforeOpen, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterOpen, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforeClose, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterClose, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforeInsert, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterInsert, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforeEdit, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterEdit, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforePost, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterPost, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforeCancel, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterCancel, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforeDelete, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterDelete, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforeScroll, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterScroll, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(BeforeRefresh, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(AfterRefresh, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(OnCalcFields, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(OnNewRecord, TDataSetNotifyEvent)
  VORENTA_DATASET_EVENT(OnPostError, TDataSetErrorEvent)
  VORENTA_DATASET_EVENT(OnEditError, TDataSetErrorEvent)
  VORENTA_DATASET_EVENT(OnDeleteError, TDataSetErrorEvent)
#undef VORENTA_DATASET_EVENT

  // Sends a data event to the data sources (and through them to the links).
  virtual void DataEvent(TDataEvent Event, std::intptr_t Info);

protected:
  // A descendant whose cursor runs its statement again in place (new rows, from the top)
  // counts it as an opening.
  void CountOpening() { ++FOpenings; }
  // In a filter test's catch: while the window is read, keeps the error for the end of the read
  // (the record goes by the verdict reached) and says so; otherwise the error goes on.
  bool KeepFilterFailure();
  // ===== the record-buffer window (library algorithms; descendants call, rarely override)
  TRecordBuffer ActiveBuffer() const;
  TRecordBuffer TempBuffer() const { return FBuffers[FRecordCount]; }
  TRecordBuffer CalcBuffer() const { return FCalcBuffer; }
  TRecordBuffer Buffers(int Index) const { return FBuffers[Index]; }
  int BufferCount() const { return FBufferCount; }
  virtual void SetBufferCount(int Value);
  void SetBufListSize(int Value);
  void ClearBuffers();
  void ActivateBuffers();
  void UpdateBufferCount();
  void UpdatePutOffBufferCount();
  // At the end of the outermost window operation: the buffer count and the re-read put off
  // while a record was read.
  void ApplyPutOffWindowChanges();
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();
  // Runs Body, an operation that reads records into the window. A record whose calculation
  // raises stands in the window with what was calculated so far and the operation goes on to
  // its end, its notices and after-events included; then the first such error is raised, by
  // the outermost operation under way. An error that stops Body is raised in its place.
  void ReadWindow(const std::function<void()>& Body);
  // While it lives, a record is filled into the temporary buffer outside the window's reads (a
  // filter testing it as a view is built): a window change a handler asks meanwhile waits as
  // under a read, for the end of the window operation under way or of the next one.
  class TReadingAside {
  public:
    explicit TReadingAside(TDataSet* Set) : FSet(Set) { ++FSet->FReadsAside; }
    ~TReadingAside() { --FSet->FReadsAside; }
    TReadingAside(const TReadingAside&) = delete;
    TReadingAside& operator=(const TReadingAside&) = delete;

  private:
    TDataSet* FSet;
  };
  bool ReadingAside() const { return FReadsAside > 0; }
  void SetCurrentRecord(int Index);
  // Moves buffer CurIndex to NewIndex, shifting the ones between.
  void MoveBuffer(int CurIndex, int NewIndex);
  int CalcFieldsSize() const { return FCalcFieldsSize; }
  bool InternalCalcFields() const { return FInternalCalcFields; }
  void SetBookmarkSize(int Value) { FBookmarkSize = Value; }
  // A fresh stamp for DataVersion, never handed out before.
  static unsigned NewDataVersion();

  // ===== record buffers and reading (descendants override)
  virtual TRecordBuffer AllocRecordBuffer() = 0;
  virtual void FreeRecordBuffer(TRecordBuffer& Buffer) = 0;
  virtual int GetRecordSize() const { return 0; }
  virtual void InternalInitRecord(TRecordBuffer Buffer) = 0;
  virtual void InitRecord(TRecordBuffer Buffer);
  virtual void ClearCalcFields(TRecordBuffer Buffer);
  virtual TGetResult GetRecord(TRecordBuffer Buffer, TGetMode GetMode, bool DoCheck) = 0;
  virtual bool GetCurrentRecord(TRecordBuffer Buffer) const;

  // ===== bookmarks (descendants override)
  virtual void GetBookmarkData(TRecordBuffer Buffer, TBookmark& Data) const = 0;
  virtual void SetBookmarkData(TRecordBuffer Buffer, const TBookmark& Data) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(TRecordBuffer Buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer Buffer, TBookmarkFlag Value) = 0;
  virtual void InternalGotoBookmark(const TBookmark& Bookmark) = 0;
  virtual void InternalSetToRecord(TRecordBuffer Buffer);

  // ===== cursor (descendants override)
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  virtual int GetRecordCount() const;
  virtual int GetRecNo() const { return -1; }
  virtual void SetRecNoValue(int Value);
  virtual bool GetCanModify() const { return true; }
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // The datasets this one reads while it opens and is read: its master source's dataset and
  // its lookup fields' datasets; a descendant adds the ones it reads its own records from,
  // each link checked by CheckCircularLink as it is set.
  virtual void GetReadSources(std::vector<TDataSet*>& Sources) const;
  virtual TFieldClass GetFieldClass(TFieldType FieldType) const;

  // ===== open and close
  virtual void InternalOpen() = 0;
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;
  virtual void InternalInitFieldDefs() = 0;
  virtual void OpenCursor(bool InfoQuery);
  virtual void CloseCursor();
  // In a descendant's destructor, in place of Close: the close runs to its end whatever a
  // handler of this dataset or of one linked to it raises (BeforeClose cannot keep a dataset
  // that is being freed open), and each error goes to the application's handler.
  void CloseForFree();
  // A detail leaves editing (CheckBrowseMode) before it follows its master. A failure that left
  // nothing editing here or under it (the post went through, a handler after it raised) does
  // not stop the follow: it is returned, to be raised once the detail shows its new master's
  // rows. One that kept an edit is raised: the detail keeps its rows until the edit ends.
  std::exception_ptr LeaveEditingToFollow();
  void OpenCursorComplete();
  virtual void DoInternalOpen();
  void InitFieldDefs();
  virtual void CreateFields();
  virtual void DestroyFields();
  // Marks the fields as the dataset's own default fields: for a dataset that kept them across
  // a close and an open (the open counts fields already there as persistent).
  void SetDefaultFields(bool Value) { FDefaultFields = Value; }
  virtual void BindFields(bool Binding);
  virtual void InternalHandleException();
  virtual void UpdateIndexDefs() {}
  virtual void DefChanged(TObject* Sender);

  // ===== editing (descendants override)
  virtual void InternalAddRecord(TRecordBuffer Buffer, bool Append) = 0;
  virtual void InternalInsert() {}
  virtual void InternalEdit() {}
  virtual void InternalPost();
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}
  virtual void CloseBlob(TField*) {}
  virtual void ResetAggField(TField*) {}
  // Runs Operation with the error event deciding daFail/daAbort/daRetry.
  void CheckOperation(const std::function<void()>& Operation, const TDataSetErrorEvent& Event);
  // From InternalPost, InternalAddRecord or InternalDelete: the change is stored (the record
  // written or gone), but what reacted to it raised Failure. The post or delete completes,
  // leaves editing and runs its After event, then raises Failure (the first one kept); with no
  // change under way it is raised at once.
  void RaiseOnceChanged(std::exception_ptr Failure);
  void CheckCanModify() const;
  void CheckRequiredFields();

  // ===== states
  void SetState(TDataSetState Value);
  TDataSetState SetTempState(TDataSetState Value);
  void RestoreState(TDataSetState Value);
  void SetModified(bool Value) { FModified = Value; }
  void SetBof(bool Value) { FBOF = Value; }
  void SetEof(bool Value) { FEOF = Value; }

  // ===== calculated fields
  void GetCalcFields(TRecordBuffer Buffer);
  virtual void CalculateFields(TRecordBuffer Buffer);
  void RefreshInternalCalcFields(TRecordBuffer Buffer) { (void)Buffer; }

  // ===== filtering hooks (descendants re-filter; the base only stores)
  virtual void SetFiltered(bool Value);
  virtual void SetFilterText(const String& Value);
  virtual void SetFilterOptions(TFilterOptions Value);
  virtual void SetOnFilterRecord(TFilterRecordEvent Value);

  // ===== event hooks (each calls the matching On/Before/After member)
  virtual void DoBeforeOpen();
  virtual void DoAfterOpen();
  virtual void DoBeforeClose();
  virtual void DoAfterClose();
  virtual void DoBeforeInsert();
  virtual void DoAfterInsert();
  virtual void DoBeforeEdit();
  virtual void DoAfterEdit();
  virtual void DoBeforePost();
  virtual void DoAfterPost();
  virtual void DoBeforeCancel();
  virtual void DoAfterCancel();
  virtual void DoBeforeDelete();
  virtual void DoAfterDelete();
  virtual void DoBeforeScroll();
  virtual void DoAfterScroll();
  virtual void DoBeforeRefresh();
  virtual void DoAfterRefresh();
  virtual void DoOnCalcFields();
  virtual void DoOnNewRecord();
  // Asks OnFilterRecord, when set, whether the current record passes.
  void DoFilterRecord(bool& Accept);

  // ===== component model
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // Fields the class library names; descendants read them.
  std::vector<TRecordBuffer> FBuffers;
  int FBufferCount = 0;
  int FRecordCount = 0;
  int FActiveRecord = 0;
  int FCurrentRecord = -1;
  bool FBOF = true;
  bool FEOF = true;
  TDataSetState FState = dsInactive;
  bool FModified = false;
  TRecordBuffer FCalcBuffer = 0;
  int FCalcFieldsSize = 0;
  bool FInternalCalcFields = false;
  bool FDefaultFields = false;
  bool FInternalOpenComplete = false;

private:
  friend class TDataSource;
  friend class TDataLink;
  friend class TDetailDataLink;
  friend class TField;
  friend class TAggregateField;
  friend class TFieldDefs;
  friend class TIndexDefs;

  void SetActiveValue(bool Value);
  void LoadAhead();
  void LoadReadSources();
  bool ReachesAny(const std::function<bool(const TDataSet*)>& Stop) const;
  void CloseFailedOpen();
  void BeginInsertAppend();
  void EndInsertAppend();
  void InsertRecordValues(const std::vector<Variant>& Values, bool Append);
  void FreeFieldBuffers() {}
  void AddDataSource(TDataSource* Source);
  void RemoveDataSource(TDataSource* Source);
  // A source's largest link window went from Before to After (TDataSource::LargestWindow); one
  // not counted among its sources (leaving, or not yet added) is not counted anew.
  void SourceWindowChanged(const TDataSource* Source, int Before, int After);
  void CountSourceWindow(int Size, int Delta);
  void AddField(TField* Field);
  void RemoveField(TField* Field);
  bool LocateRecord(const String& KeyFields, const Variant& KeyValues, TLocateOptions Options,
                    bool SyncCursor);
  void NotifySources(TDataEvent Event, std::intptr_t Info);
  // The descendant's GetRecord into the temporary buffer, which is the one being read.
  TGetResult ReadRecord(TGetMode Mode, bool DoCheck);
  // In a calculation's catch: keeps its error when Buffer is being read into the window.
  bool KeepReadFailure(TRecordBuffer Buffer);
  void ReadWindowAgain(TResyncMode Mode);
  int MoveWindowBy(int Distance);
  // CheckBrowseMode asked by the link of a detail of Master: put on the work list when Master
  // is telling its links now, run at once otherwise.
  void CheckBrowseModeAsDetailOf(const TDataSet* Master);
  // Before a closed dataset opens: the details linked to it leave editing.
  void DetailsLeaveEditing();
  // A pending edit or insert posted (when modified) or cancelled; nothing while the dataset's
  // own post, cancel or delete is under way.
  void LeaveEditing();
  // Runs Body as the dataset's post, cancel or delete (FChanging); a move of its master met
  // meanwhile is followed once the dataset has left editing.
  // Gives the failure of a reaction to the stored change, if one raised (RaiseOnceChanged).
  std::exception_ptr RunChange(const std::function<void()>& Body);
  // A post, cancel or delete, or a field's change told to the links, is under way: a move of
  // the master met meanwhile is followed once it is done and the dataset browses.
  bool ChangeUnderWay() const { return FChanging > 0 || FTellingFieldChange > 0; }
  // Runs the follows put off while a change was under way, once none is and the dataset browses.
  void FollowOnceFree();
  void RunUnderWay(int& Depth, const std::function<void()>& Body);
  // DataEvent's work, for each event.
  void Notice(TDataEvent Event, std::intptr_t Info);
  // Keeps the list of datasets in an editing state in step with FState (Gone: freed).
  void CountEditing(bool Gone = false);
  bool DetailsEdit() const;
  // Whether a detail under this one through master sources, at any depth, edits: such a detail
  // leaves editing before this one follows its master.
  bool LinkedDetailsEdit() const;
  bool LinkedDetailsEditWalked() const;
  // The datasets whose post or cancel CheckBrowseMode failed on since the last take.
  static std::vector<const TDataSet*> TakeRefusedEdits();
  // Whether one of Sets still edits and lies under this one through master sources.
  bool LinkedDetailsStillEdit(const std::vector<const TDataSet*>& Sets) const;
  bool DetailsEditWalked() const;
  // The dataset whose source is this one's master source, or nullptr.
  const TDataSet* MasterDataSet() const;
  // The masters above an edit that began or ended hear of it (EditingUnder).
  void TellMastersOfEdit(bool Editing) const;
  // Drops the editing datasets counted under each master: no follow waits for them now.
  static void ForgetEditingUnder();

  bool FCountedEditing = false;
  unsigned FMoveSteps = 0;
  unsigned FOpenings = 0;
  unsigned FFieldListChanges = 0;
  mutable TLinkOrderNode FLinkOrder;  // its place among all datasets (LinkOrder.h)
  friend class TLinkOrder;
  friend class TLinkReachState;
  // The post, cancel or delete under way: what it changes may move the master (a table over
  // the same records), and a detail following that move in the middle would post again.
  int FChanging = 0;
  // A field's change told to the links: a detail's post on it may move the master likewise.
  int FTellingFieldChange = 0;
  // Operations reading the window under way (ReadWindow), the buffer a read fills, and the
  // first error of a calculation met meanwhile.
  // The first failure of a reaction to a change already stored (RaiseOnceChanged).
  std::exception_ptr FChangedReactionFailure;
  int FWindowReads = 0;
  TRecordBuffer FReadBuffer = 0;
  int FReadsAside = 0;  // TReadingAside
  bool Reading() const { return FReadBuffer != 0 || FReadsAside > 0; }
  // Links' windows resized (a source or a link freed, a window grown) by a handler run as a
  // record was read: the buffers take their new count once the read's operation is done.
  bool FBufferCountPutOff = false;
  // Likewise a re-read of the window asked meanwhile (a grid told of a freed component reads
  // the rows it shows): the reader would place its record among buffers moved under it.
  bool FResyncPutOff = false;
  bool FApplyingPutOff = false;
  std::exception_ptr FWindowReadFailure;
  std::unique_ptr<TFields> FFields;
  std::unique_ptr<TFields> FAggFields;
  std::unique_ptr<TFieldDefs> FFieldDefs;
  std::unique_ptr<TIndexDefs> FIndexDefs;
  TOrderedPtrSet<TDataSource> FDataSources;
  std::map<int, int> FSourceWindows;  // the number of sources with each largest window
  int FBookmarkSize = 0;
  int FDisableCount = 0;
  TDataSetState FDisableState = dsInactive;
  TDataEvent FEnableEvent = deDataSetChange;
  bool FAutoCalcFields = true;
  bool FStreamedActive = false;
  String FFilterText;
  bool FFiltered = false;
  TFilterOptions FFilterOptions;
  TFilterRecordEvent FOnFilterRecord;

  // The handlers set, each made when first set and kept until the dataset goes (most
  // datasets set none or a few).
  TSparseHandlers<TDataSetNotifyEvent> FNotifyHandlers;
  TSparseHandlers<TDataSetErrorEvent> FErrorHandlers;
  template <class Type>
  TSparseHandlers<Type>& HandlersOf() {
    if constexpr (std::is_same_v<Type, TDataSetErrorEvent>)
      return FErrorHandlers;
    else
      return FNotifyHandlers;
  }
  template <class Type>
  const TSparseHandlers<Type>& HandlersOf() const {
    return const_cast<TDataSet*>(this)->HandlersOf<Type>();
  }
};
