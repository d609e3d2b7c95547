// DataSetEdit.cpp - TDataSet's editing sequences: Insert, Append, Edit, Post, Cancel, Delete,
// CheckBrowseMode, UpdateRecord and the error-event protocol (daFail, daAbort, daRetry).
#include "platform/db/DataSet.h"

#include <utility>

#include "platform/classes/FirstFailure.h"
#include "platform/classes/InUse.h"
#include "platform/db/DataSource.h"

namespace {
bool IsEditing(TDataSetState State) { return State == dsEdit || State == dsInsert; }

// Runs Write, which writes a change into the records: the datasets over the same records are
// told in turn, and the details of those that move follow once the change is done (RunChange).
template <class TWrite>
void Writing(TWrite&& Write) {
  const TDetailDataLink::THold Hold;
  Write();
}
}  // namespace

void TDataSet::CheckCanModify() const {
  if (!CanModify()) DatabaseError(DBText::DataSetReadOnly, this);
}

void TDataSet::CheckOperation(const std::function<void()>& Operation,
                              const TDataSetErrorEvent& Event) {
  for (;;) {
    try {
      UpdateCursorPos();
      Operation();
      return;
    } catch (EDatabaseError& E) {
      TDataAction Action = daFail;
      if (Event) Event(this, E, Action);
      if (Action == daFail) throw;
      if (Action == daAbort) Abort();
    }
  }
}

void TDataSet::CheckRequiredFields() {
  for (TField* Field : *FFields) {
    if (Field->Required() && !Field->ReadOnly() && Field->FieldKind() == fkData &&
        Field->AutoGenerateValue() != arAutoInc && Field->IsNull()) {
      Field->FocusControl();
      DatabaseError(FieldRequiredText(Field->DisplayName()), this);
    }
  }
}

void TDataSet::InternalPost() { CheckRequiredFields(); }

void TDataSet::InitRecord(TRecordBuffer Buffer) {
  InternalInitRecord(Buffer);
  ClearCalcFields(Buffer);
  SetBookmarkFlag(Buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  DoBeforeInsert();
  DoBeforeScroll();
}

void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    UpdateCursorPos();
    FreeFieldBuffers();
    SetState(dsBrowse);
    Resync({});
    throw;
  }
  FModified = false;
  DataEvent(deDataSetChange, 0);
  DoAfterInsert();
  DoAfterScroll();
}

void TDataSet::Insert() {
  const TInUse Use(this);
  BeginInsertAppend();
  TBookmark OldCurrent = GetBookmark();
  MoveBuffer(FRecordCount, FActiveRecord);
  TRecordBuffer Buffer = ActiveBuffer();
  InitRecord(Buffer);
  if (FRecordCount == 0) {
    SetBookmarkFlag(Buffer, bfBOF);
  } else if (!OldCurrent.empty()) {
    SetBookmarkData(Buffer, OldCurrent);
  }
  if (FRecordCount < FBufferCount) ++FRecordCount;
  InternalInsert();
  EndInsertAppend();
}

void TDataSet::Append() {
  const TInUse Use(this);
  BeginInsertAppend();
  ReadWindow([this] {
    ClearBuffers();
    TRecordBuffer Buffer = FBuffers[0];
    InitRecord(Buffer);
    SetBookmarkFlag(Buffer, bfEOF);
    FRecordCount = 1;
    FBOF = false;
    GetPriorRecords();
    InternalInsert();
    EndInsertAppend();
  });
}

void TDataSet::Edit() {
  const TInUse Use(this);
  if (IsEditing(FState)) return;
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  // The details' posts may have reached this dataset's own rows (records it shares with them),
  // and it followed its master onto none: the edit begins as it would have on an empty dataset.
  if (FRecordCount == 0) {
    Insert();
    return;
  }
  CheckCanModify();
  DoBeforeEdit();
  CheckOperation([this] { InternalEdit(); }, OnEditError());
  GetCalcFields(ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange, 0);
  DoAfterEdit();
}

// Runs Body with Depth (FChanging or FTellingFieldChange) raised: a master moved meanwhile is
// followed once no change is under way and the dataset browses; a failed post that leaves it
// editing keeps the follow for the change that ends the editing. Body's failure is the one
// raised.
void TDataSet::RunUnderWay(int& Depth, const std::function<void()>& Body) {
  ++Depth;
  std::exception_ptr Failure;
  KeepFirstFailure(Failure, Body);
  --Depth;
  TDetailDataLink::DetailStirred(this);
  KeepFirstFailure(Failure, [this] { FollowOnceFree(); });
  if (Failure) std::rethrow_exception(Failure);
}

void TDataSet::FollowOnceFree() {
  if (!ChangeUnderWay() && !IsEditing(FState)) TDetailDataLink::FollowPutOff();
}

// Runs Body as the dataset's post, cancel or delete. A master moved meanwhile (by what the
// change did to records a table above shares, or by a handler) is followed once the change is
// done and the dataset browses. The details of other datasets moved as the change was written
// follow once it is done, whatever it raised; the change's own failure is the one raised. A
// failure of what reacted to the stored change (RaiseOnceChanged) comes back, for the caller to
// raise after its After event; raised here when the change failed too, as it came first.
std::exception_ptr TDataSet::RunChange(const std::function<void()>& Body) {
  std::exception_ptr Reaction;
  RunUnderWay(FChanging, [&] {
    std::exception_ptr Failure;
    KeepFirstFailure(Failure, Body);
    Reaction = std::exchange(FChangedReactionFailure, nullptr);
    if (Failure && Reaction) Failure = std::exchange(Reaction, nullptr);
    KeepFirstFailure(Failure, [] { TDetailDataLink::FollowHeld(); });
    if (Failure) std::rethrow_exception(Failure);
  });
  return Reaction;
}

void TDataSet::RaiseOnceChanged(std::exception_ptr Failure) {
  if (FChanging == 0) std::rethrow_exception(Failure);
  if (!FChangedReactionFailure) FChangedReactionFailure = std::move(Failure);
}

// A post asked again while it is under way (by a handler, or by a master moved meanwhile)
// adds nothing: the post under way stores the record.
void TDataSet::Post() {
  const TInUse Use(this);
  if (FChanging > 0) return;
  UpdateRecord();
  if (!IsEditing(FState)) return;
  ReadWindow([this] {
    bool Posted = false;
    const std::exception_ptr Reaction = RunChange([&] {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforePost();
      if (!IsEditing(FState)) return;  // a handler cancelled it
      CheckOperation([this] { Writing([this] { InternalPost(); }); }, OnPostError());
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync({});
      Posted = true;
    });
    if (Posted) DoAfterPost();
    if (Reaction) std::rethrow_exception(Reaction);
  });
}

void TDataSet::Cancel() {
  const TInUse Use(this);
  if (!IsEditing(FState)) return;
  const bool DoScrollEvents = FState == dsInsert;
  ReadWindow([&] {
    RunChange([&] {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforeCancel();
      if (DoScrollEvents) DoBeforeScroll();
      UpdateCursorPos();
      Writing([this] { InternalCancel(); });
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync({});
    });
    DoAfterCancel();
    if (DoScrollEvents) DoAfterScroll();
  });
}

void TDataSet::Delete() {
  const TInUse Use(this);
  CheckActive();
  if (FState == dsInsert || FState == dsSetKey) {
    Cancel();
    return;
  }
  if (FRecordCount == 0) DatabaseError(DBText::DataSetEmpty, this);
  ReadWindow([this] {
    const std::exception_ptr Reaction = RunChange([this] {
      DataEvent(deCheckBrowseMode, 0);
      DoBeforeDelete();
      DoBeforeScroll();
      CheckOperation([this] { Writing([this] { InternalDelete(); }); }, OnDeleteError());
      FreeFieldBuffers();
      SetState(dsBrowse);
      Resync({});
    });
    DoAfterDelete();
    DoAfterScroll();
    if (Reaction) std::rethrow_exception(Reaction);
  });
}

void TDataSet::LeaveEditing() {
  if (FChanging > 0) return;
  switch (FState) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (FModified) {
        Post();
      } else {
        Cancel();
      }
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

void TDataSet::UpdateRecord() {
  if (!IsEditing(FState) && FState != dsSetKey) DatabaseError(DBText::NotEditing, this);
  DataEvent(deUpdateRecord, 0);
}

void TDataSet::ClearFields() {
  const TInUse Use(this);
  if (!IsEditing(FState)) DatabaseError(DBText::NotEditing, this);
  DataEvent(deCheckBrowseMode, 0);
  InternalInitRecord(ActiveBuffer());
  if (FState != dsSetKey) GetCalcFields(ActiveBuffer());
  DataEvent(deRecordChange, 0);
}

void TDataSet::InsertRecordValues(const std::vector<Variant>& Values, bool Append) {
  const TInUse Use(this);
  BeginInsertAppend();
  ReadWindow([&] {
    if (!Append) UpdateCursorPos();
    DisableControls();
    std::exception_ptr Reaction;
    try {
      Reaction = RunChange([&] {
        MoveBuffer(FRecordCount, FActiveRecord);
        TRecordBuffer Buffer = ActiveBuffer();
        InitRecord(Buffer);
        TDataSetState Saved = SetTempState(dsInsert);
        try {
          for (std::size_t I = 0; I < Values.size() && I < static_cast<std::size_t>(FieldCount()); ++I) {
            TField* Field = FFields->Fields(static_cast<int>(I));
            if (!Values[I].IsEmpty() && Field->FieldKind() == fkData) Field->SetAsVariant(Values[I]);
          }
        } catch (...) {
          RestoreState(Saved);
          throw;
        }
        RestoreState(Saved);
        Writing([&] { InternalAddRecord(Buffer, Append); });
      });
    } catch (...) {
      EnableControls();
      Resync({});
      throw;
    }
    // The record is stored: what the controls and the window read of it now reacts to it.
    KeepFirstFailure(Reaction, [this] { EnableControls(); });
    KeepFirstFailure(Reaction, [this] { Resync({}); });
    DoAfterPost();
    if (Reaction) std::rethrow_exception(Reaction);
  });
}
