// DBCtrlsZkDataLink.cpp - the field data link of the editors and the edit image settings.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include <algorithm>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBBiDi.h"
#include "platform/graphics/ImageList.h"

// --- TFieldDataLinkZk -----------------------------------------------------------------------------

TFieldDataLinkZk::TFieldDataLinkZk() : DataIndependentValue(Null()) { SetVisualControl(true); }

TFieldDataLinkZk::~TFieldDataLinkZk() = default;

// A data-independent link counts as active even with no data source. A bound link also needs at
// least one resolved field, so a field name that matched nothing reads as inactive.
bool TFieldDataLinkZk::Active() const {
  return FDataIndepended || (TDataLink::Active() && !FFields.empty());
}

bool TFieldDataLinkZk::CanModify() const {
  if (FDataIndepended) return true;
  return Field() && Field()->CanModify();
}

bool TFieldDataLinkZk::DataSetActive() const {
  return DataSource() && DataSource()->DataSet() && DataSource()->DataSet()->Active();
}

// A negative or out-of-range index gives null rather than failing. With two fields, index 2
// returns null.
TField* TFieldDataLinkZk::Fields(int Index) const {
  if (FFields.empty() || Index < 0 || Index >= FieldsCount()) return nullptr;
  return FFields[std::size_t(Index)];
}

// This is worked out from the current state. FDataIndepended keeps the last result and changes
// only in UpdateDataIndepended, so each setter that changes the source or the name calls that
// afterwards.
bool TFieldDataLinkZk::IsDataIndepended() const {
  return DataSource() == nullptr && FFieldName.empty();
}

void TFieldDataLinkZk::SetDataSource(TDataSource* Value) {
  if (Value == DataSource()) return;
  TDataLink::SetDataSource(Value);
  UpdateDataIndepended();
}

// Fields are resolved before the mode is checked again. Clearing the name while no data source is
// set switches to data-independent mode, which resets the stored value to Null.
void TFieldDataLinkZk::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  UpdateFields();
  UpdateDataIndepended();
}

void TFieldDataLinkZk::SetMultiFields(bool Value) {
  if (Value == FMultiFields) return;
  FMultiFields = Value;
  UpdateFields();
}

// In data-independent mode, starting an edit clears FModified and fires OnEditingChange once, and
// a read-only link never starts editing. For a bound link the returned flag changes only through
// EditingChanged.
bool TFieldDataLinkZk::Edit() {
  if (FDataIndepended) {
    if (!FEditing && !ReadOnly()) {
      FEditing = true;
      FModified = false;
      if (OnEditingChange) OnEditingChange(this);
    }
  } else if (CanModify()) {
    TDataLink::Edit();
  }
  return FEditing;
}

// Sends OnDataChange again so the control reloads its value; FModified ends cleared.
void TFieldDataLinkZk::Reset() { RecordChanged(nullptr); }

void TFieldDataLinkZk::SetText(const String& Text) {
  if (FDataIndepended) {
    DataIndependentValue = Variant(Text);
    RecordChanged(nullptr);
  } else if (TField* F = Field()) {
    if (dynamic_cast<TMemoField*>(F)) F->SetAsString(Text);
    else F->SetText(Text);
  }
}

// With more than one field, Null clears them all; otherwise Value is a variant array read from its
// lower bound. With bounds 1..2 and two fields, the first field gets element 1 and the second gets
// element 2.
void TFieldDataLinkZk::SetValue(const Variant& Value) {
  if (FDataIndepended) {
    DataIndependentValue = Value;
    RecordChanged(nullptr);
  } else if (FFields.size() > 1) {
    if (VarIsNull(Value)) {
      for (TField* F : FFields) F->Clear();
    } else {
      const int Low = VarArrayLowBound(Value, 1);
      for (std::size_t I = 0; I < FFields.size(); ++I)
        FFields[I]->SetValue(VarArrayGet(Value, Low + int(I)));
    }
  } else if (TField* F = Field()) {
    F->SetValue(Value);
  }
}

// The list stays empty when the link is inactive or has no name, so FFields is emptied. With a
// control, a missing single field raises DatabaseError that names the control.
void TFieldDataLinkZk::UpdateFields() {
  TFieldsArrZk List;
  if (TDataLink::Active() && !FFieldName.empty()) {
    TDataSet* Set = DataSet();
    if (FMultiFields) {
      if (FControl) CollectFieldsByNames(&List, Set, FControl, FFieldName);
      else Set->GetFieldList(List, FFieldName);
    } else if (FControl) {
      TField* F = Set->FindField(FFieldName);
      if (!F) DatabaseError(FieldNotFoundText(FFieldName), FControl);
      List.push_back(F);
    } else {
      List.push_back(Set->FieldByName(FFieldName));
    }
  }
  SetFieldsList(List);
}

// Editing state comes first, then OnDataChange so the control shows the new field, then the
// mirroring check against that field.
void TFieldDataLinkZk::SetFieldsList(const TFieldsArrZk& List) {
  FFields = List;
  EditingChanged();
  RecordChanged(nullptr);
  UpdateRightToLeft();
}

// A new field may allow or forbid mirroring: the window is made anew when its right-aligned
// style no longer matches.
void TFieldDataLinkZk::UpdateRightToLeft() {
  auto* W = dynamic_cast<TWinControl*>(FControl);
  // Only a windowed right-to-left control with a live handle has a style to compare.
  if (!W || !W->IsRightToLeft() || !W->HandleAllocated()) return;
  const bool Styled = (GetWindowLong(W, GWL_EXSTYLE) & WS_EX_RIGHT) != 0;
  if (Styled != DBUseRightToLeftAlignment(W, Field())) W->Perform(CM_RECREATEWND, 0, 0);
}

// Switching modes drops the stored value and resolves the fields again. Entering data-independent
// mode also tells the control, so it shows Null.
void TFieldDataLinkZk::UpdateDataIndepended() {
  const bool Now = IsDataIndepended();
  if (Now == FDataIndepended) return;
  FDataIndepended = Now;
  DataIndependentValue = Null();
  LayoutChanged();
  if (Now) RecordChanged(nullptr);
}

// Any change of the flag clears FModified, so an edit starts unmodified.
void TFieldDataLinkZk::SetEditing(bool Value) {
  if (Value == FEditing) return;
  FEditing = Value;
  FModified = false;
  if (OnEditingChange) OnEditingChange(this);
}

bool TFieldDataLinkZk::FieldFound(const TField* Field) const {
  return std::find(FFields.begin(), FFields.end(), Field) != FFields.end();
}

void TFieldDataLinkZk::ActiveChanged() {
  UpdateFields();
  if (OnActiveChange) OnActiveChange(this);
}

// A nonzero Info resolves the fields again; zero drops them, so Active reports false for a bound
// link.
void TFieldDataLinkZk::DataEvent(TDataEvent Event, std::intptr_t Info) {
  TDataLink::DataEvent(Event, Info);
  if (Event != deDisabledStateChange) return;
  if (Info != 0) UpdateFields();
  else FFields.clear();
}

void TFieldDataLinkZk::EditingChanged() {
  // The data-independent link keeps its own flag; only a bound one follows the dataset.
  if (!FDataIndepended) SetEditing(TDataLink::Editing() && CanModify());
}

// Setting Field to null tells the caller that this link has taken the focus; links asked after it
// see null and return at once.
void TFieldDataLinkZk::FocusControl(TField*& Field) {
  if (!Field || !FieldFound(Field)) return;
  auto* Ctrl = dynamic_cast<TWinControl*>(FControl);
  if (Ctrl && Ctrl->CanFocus()) {
    Field = nullptr;
    Ctrl->SetFocus();
  }
}

void TFieldDataLinkZk::LayoutChanged() { UpdateFields(); }

// A null Field means the whole record. A field outside the list is ignored. FModified is cleared
// after the handler, so values the handler sets do not count as edits.
void TFieldDataLinkZk::RecordChanged(TField* Field) {
  if (Field && !FieldFound(Field)) return;
  if (OnDataChange) OnDataChange(this);
  FModified = false;
}

// The control's value goes into the field. A field handler that posts the row from inside that
// write asks this link to write again while it is still modified: the write under way answers
// for it, or each post would write the value anew and run the handler again without end.
void TFieldDataLinkZk::UpdateData() {
  if (FInUpdateData) return;
  FInUpdateData = true;
  try {
    if (FDataIndepended) {
      if (FModified && OnUpdateData) OnUpdateData(this);
      SetEditing(false);
    } else if (FModified && Field() && OnUpdateData) {
      OnUpdateData(this);
    }
  } catch (...) {
    FInUpdateData = false;
    throw;
  }
  FInUpdateData = false;
  FModified = false;
}

// --- TEditImageZk ---------------------------------------------------------------------------------

TEditImageZk::TEditImageZk(TWinControl* EditControl) : FEditControl(EditControl) {}

TEditImageZk::~TEditImageZk() = default;

// The message carries this object in WParam. SetImageIndex only repaints; the other setters send
// this message.
void TEditImageZk::Changed() {
  if (FEditControl) FEditControl->Perform(WM_EDIT_IMAGECHANGED, WPARAM(this), 0);
}

void TEditImageZk::SetImages(TCustomImageList* Value) {
  if (Value == FImages) return;
  FImages = Value;
  Changed();
}

void TEditImageZk::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  if (FEditControl) FEditControl->Invalidate();
}

void TEditImageZk::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  Changed();
}

void TEditImageZk::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Changed();
}

void TEditImageZk::SetUseImageHeight(bool Value) {
  if (Value == FUseImageHeight) return;
  FUseImageHeight = Value;
  Changed();
}

// Values are copied through the setters, so each change notifies the edit control. Other source
// types go to the base Assign.
void TEditImageZk::Assign(TPersistent* Source) {
  if (auto* Other = dynamic_cast<TEditImageZk*>(Source)) {
    SetImages(Other->FImages);
    SetImageIndex(Other->FImageIndex);
    SetVisible(Other->FVisible);
    SetWidth(Other->FWidth);
    return;
  }
  TPersistent::Assign(Source);
}
