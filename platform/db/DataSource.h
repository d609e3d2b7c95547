// DataSource.h - TDataSource, the junction between a dataset and its data links, and
// TDataLink, the base of everything that shows or follows a dataset (editors, grids, detail
// datasets).
//
// A dataset sends each data event to its data sources; a source forwards it to its links
// (deUpdateState only recomputes the source's state; the links then see the state change).
// A link keeps its own window into the dataset's record buffers (FirstRecord, BufferCount)
// and turns the events into the virtual calls below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/OrderedPtrSet.h"
#include "platform/db/DBConsts.h"

class TDataSet;
class TDataLink;
class TDataSource;
class TField;

using TDataChangeEvent = std::function<void(TObject* Sender, TField* Field)>;
using TDataSourceNotifyEvent = std::function<void(TObject* Sender)>;

class TDataSource : public TComponent {
  VORENTA_CLASS(TDataSource, TComponent)
public:
  explicit TDataSource(TComponent* AOwner);
  ~TDataSource() override;

  TDataSet* DataSet() const { return FDataSet; }
  void SetDataSet(TDataSet* Value);
  // Default True: a link's Edit puts a browsing dataset into edit state.
  bool AutoEdit() const { return FAutoEdit; }
  void SetAutoEdit(bool Value) { FAutoEdit = Value; }
  // A disabled source reports dsInactive to its links (deDisabledStateChange is sent).
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  TDataSetState State() const { return FState; }
  // Puts the dataset into edit state when AutoEdit is on and it is browsing.
  void Edit();
  // Whether DataSet, or a dataset it reads from through any chain, has this source as its
  // master source: this source taking DataSet would close a circle.
  bool IsLinkedTo(TDataSet* DataSet) const;

  int DataLinkCount() const { return static_cast<int>(FDataLinks.Size()); }
  TDataLink* DataLinks(int Index) const { return FDataLinks.At(static_cast<std::size_t>(Index)); }
  // The largest window (BufferCount) of its links, 1 without links: the dataset keeps as many
  // record buffers as the largest window of all its sources.
  int LargestWindow() const { return FWindows.empty() ? 1 : FWindows.rbegin()->first; }

  const TDataChangeEvent& OnDataChange() const { return FOnDataChange; }
  void SetOnDataChange(TDataChangeEvent Value) { FOnDataChange = std::move(Value); }
  const TDataSourceNotifyEvent& OnStateChange() const { return FOnStateChange; }
  void SetOnStateChange(TDataSourceNotifyEvent Value) { FOnStateChange = std::move(Value); }
  const TDataSourceNotifyEvent& OnUpdateData() const { return FOnUpdateData; }
  void SetOnUpdateData(TDataSourceNotifyEvent Value) { FOnUpdateData = std::move(Value); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  friend class TDataSet;
  friend class TDataLink;
  void AddDataLink(TDataLink* Link);
  void RemoveDataLink(TDataLink* Link);
  // From the dataset: every data event.
  void DataEvent(TDataEvent Event, std::intptr_t Info);
  // Tells every link of Event; the first failure of a link is raised once all had it.
  void NotifyDataLinks(TDataEvent Event, std::intptr_t Info);
  std::exception_ptr TellDataLinks(TDataEvent Event, std::intptr_t Info);
  void TellReadersChanged() const;
  void SetState(TDataSetState Value);
  void UpdateState();
  void ChangeDataSet(TDataSet* Value);
  // A link of this window size came (Delta 1) or went (-1).
  void CountWindow(int Size, int Delta);

  TDataSet* FDataSet = nullptr;
  TOrderedPtrSet<TDataLink> FDataLinks;
  std::map<int, int> FWindows;  // the number of links with each window size
  bool FEnabled = true;
  bool FAutoEdit = true;
  TDataSetState FState = dsInactive;
  TDataChangeEvent FOnDataChange;
  TDataSourceNotifyEvent FOnStateChange;
  TDataSourceNotifyEvent FOnUpdateData;
};

class TDataLink : public TPersistent {
public:
  TDataLink();
  ~TDataLink() override;

  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  bool DataSourceFixed() const { return FDataSourceFixed; }
  void SetDataSourceFixed(bool Value) { FDataSourceFixed = Value; }
  TDataSet* DataSet() const;
  bool Active() const { return FActive; }
  bool Editing() const { return FEditing; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);

  // The link's window: BufferCount rows starting at the dataset buffer FirstRecord;
  // ActiveRecord is the dataset's active row relative to it. Setting ActiveRecord switches
  // the dataset's active buffer (painting a row); callers restore it.
  int ActiveRecord() const;
  void SetActiveRecord(int Value);
  int BufferCount() const { return FBufferCount; }
  void SetBufferCount(int Value);
  // Records of the dataset window inside the link's window.
  int RecordCount() const;

  // Puts the dataset into edit state when allowed; returns Editing.
  bool Edit();
  // Writes the control's pending value (UpdateData), with the link's own change
  // notifications held back meanwhile.
  void UpdateRecord();
  int MoveBy(int Distance);
  bool VisualControl() const { return FVisualControl; }
  void SetVisualControl(bool Value) { FVisualControl = Value; }

protected:
  friend class TDataSource;
  virtual void ActiveChanged() {}
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  virtual void DataSetScrolled(int Distance) { (void)Distance; DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void FocusControl(TField*& Field) { (void)Field; }
  virtual void LayoutChanged() { DataSetChanged(); }
  virtual void RecordChanged(TField* Field) { (void)Field; }
  virtual void UpdateData() {}
  // Every event arrives here first; overrides call the base to keep the dispatch above.
  virtual void DataEvent(TDataEvent Event, std::intptr_t Info);
  // The dataset link that a detail dataset keeps on its master (TDetailDataLink).
  virtual TDataSet* GetDetailDataSet() const { return nullptr; }

private:
  void ChangeDataSource(TDataSource* Value);
  void UpdateState();
  void SetActive(bool Value);
  void SetEditing(bool Value);
  void UpdateRange();

  TDataSource* FDataSource = nullptr;
  bool FDataSourceFixed = false;
  bool FActive = false;
  bool FEditing = false;
  bool FReadOnly = false;
  bool FUpdating = false;
  bool FVisualControl = false;
  int FFirstRecord = 0;
  int FBufferCount = 1;
};

// A detail dataset's link to its master. The detail follows a new master row (re-reads,
// re-runs) in MasterChanged, which runs through FollowMaster: a detail that changes while it
// follows its own master has its details follow once it is done, from a work list, so that a
// chain of details of any length takes no stack per level. Every detail still follows each
// change it was told of, and the details told during one follow take their turns in the order
// they were told, each with its own details right after it (as calls nested in each other
// would run them). The first failure is raised once the work list is done. A detail whose own
// post, cancel or delete is under way follows once that is done and it has left editing: the
// change may be what moved its master, and following in the middle would post it again. So does
// one whose follow failed as it could not post its edit, or an edit under it: it keeps the edit
// and its rows until that edit ends or no longer lies under it (a link changed). While a change
// is written into records, the datasets over the same records are told in turn; a detail of one
// that moves follows once the change is done (FollowHeld), not in the middle, where leaving
// editing would post into records half changed.
class TDetailDataLink : public TDataLink {
public:
  ~TDetailDataLink() override;
  TDataSet* DetailDataSet() const { return GetDetailDataSet(); }
  // Runs the follows put off that are due now: those whose detail's post, cancel or delete is
  // done and which browse, and of these the ones that waited for an edit under them once none
  // under them edits. Each runs once a call; the first failure is raised when all have run. A
  // call made while they run asks the running one to look again.
  static void FollowPutOff();
  // The links waiting for such a change to end, of every dataset: a link freed meanwhile no
  // longer counts. For tests.
  static std::size_t PutOffCount();
  // Runs Change, which links datasets anew (a master source, a source's dataset, the records
  // shown): a detail that waited for an edit no longer under it follows once the outermost such
  // change is done. Change's failure is the first raised.
  static void Relink(const std::function<void()>& Change);
  // While one lives a change is being written: details told to follow wait for FollowHeld.
  struct THold {
    THold();
    ~THold();
    THold(const THold&) = delete;
    THold& operator=(const THold&) = delete;
  };
  // Runs the follows held while changes were written, once none is being written; the first
  // failure is raised when all have run.
  static void FollowHeld();
  // Detail's state, or a change under way on it, moved: its follows put off are looked at again
  // by the next FollowPutOff (those not looked at again still wait as they did).
  static void DetailStirred(const TDataSet* Detail);
  // An edit under Master through master sources ended: its follows waiting for that likewise.
  static void EditEndedUnder(const TDataSet* Master);
  // Whether a follow put off waits for an edit under its detail to end.
  static bool EditsAwaited();
  // Links looked at in the follow lists and masters walked for them since the start, for checks
  // that the work stays linear in the follows.
  static std::uint64_t Work();
  static void CountWork(std::uint64_t Steps);

protected:
  // Runs MasterChanged now, or after the follow under way when there is one, or once the
  // detail's own post, cancel or delete is done, or once its edit ends when the follow failed
  // as the detail could not post, or once the change being written is done.
  void FollowMaster();
  virtual void MasterChanged() {}
  // An active detail leaves editing (TDataSet::CheckBrowseMode), before its master does.
  void CheckBrowseMode() override;

private:
  // Why a follow waits: the detail's own post, cancel or delete under way, or an edit of its own
  // or under it that could not be posted.
  enum TWait : unsigned char { wtChange = 1, wtEdit = 2 };
  void PutOff(TWait Reason);
  void LeavePutOff();
  bool Due() const;
  static TDetailDataLink* NextDue(std::uint64_t Round);
  static TDetailDataLink* NextDueWalked(std::uint64_t Round);
  static void StirIfRelinked();
  static std::uint64_t NewSerial();
  unsigned char FPutOff = 0;  // the reasons it waits for, none when it does not
  bool FHeld = false;    // waiting for the change being written to be done
  std::uint64_t FPutOffSeq = 0;  // its place among the follows put off
  const TDataSet* FWaitingOn = nullptr;  // the detail it was put off with
  std::vector<const TDataSet*> FEditsAwaited;  // the edits under it its follow failed on
  std::uint64_t FRound = 0;  // the FollowPutOff round it last followed in
  const std::uint64_t FSerial = NewSerial();  // tells it from a link made later at its address
};
