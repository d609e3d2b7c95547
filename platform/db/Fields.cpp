// Fields.cpp - TField: binding to a dataset, the value exchange, typed access, texts, lookup
// values and the lookup cache; TFields. The field kinds are in FieldKinds.cpp.
#include "platform/db/Fields.h"
#include "platform/classes/InUse.h"

#include <algorithm>
#include <utility>

#include "platform/classes/TypeRegistry.h"
#include "platform/classes/Unthrowing.h"
#include "platform/db/DataSet.h"
#include "platform/db/LinkReach.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

// The type-registry record of TField and the field kinds is in DBRegister.cpp.

namespace {
// One shared Null Variant with static lifetime. Validate points FValidating at it when a value is
// cleared, so the pointer stays valid however long the handler runs.
const Variant& NullValue() {
  static const Variant Value = Variant::MakeNull();
  return Value;
}
}  // namespace

// The field starts unbound: FDataSet is null, FieldKind is fkData and Index() is -1. The data type
// comes from the field kind that calls this constructor.
TField::TField(TComponent* AOwner, TFieldType DataType) : TComponent(AOwner), FDataType(DataType) {}

// The dataset told of the field's leave reads its window again, and a handler that runs then
// (OnCalcFields) may raise: that goes to the application's handler, the field leaves all the same.
TField::~TField() {
  // The field leaves the dataset first. std::exchange then clears FDataSet and passes the old
  // dataset on, so the link notice goes to the dataset that lost the lookup.
  if (TDataSet* DataSet = FDataSet) RunUnthrowing(this, [this, DataSet] { DataSet->RemoveField(this); });
  TellLookupChanged(std::exchange(FDataSet, nullptr));
  // Dropping the free notification means the lookup dataset cannot notify a field that no longer
  // exists.
  if (TDataSet* Lookup = LookupDataSet()) Lookup->RemoveFreeNotification(this);
}

void TField::SetDataSet(TDataSet* Value) {
  if (Value == FDataSet) return;
  // Both the old and the new dataset must be inactive, and the lookup link is checked before
  // anything moves. A refusal leaves the field bound where it was.
  if (FDataSet) FDataSet->CheckInactive();
  if (Value) Value->CheckInactive();
  CheckLookupLink(Value, FFieldKind, LookupDataSet());
  if (FDataSet) FDataSet->RemoveField(this);
  TellLookupChanged(std::exchange(FDataSet, nullptr));
  if (Value) {
    // FDataSet is set only after AddField returns. If AddField raises, the field stays unbound
    // rather than half-bound.
    Value->AddField(this);
    FDataSet = Value;
    TellLookupChanged(Value);
  }
}

// A lookup field's dataset reads from the lookup dataset: DataSet gained or lost that.
void TField::TellLookupChanged(const TDataSet* DataSet) const {
  // Only a lookup field that has a lookup dataset creates a read link. A null DataSet (an unbound
  // field) does nothing.
  if (DataSet && FFieldKind == fkLookup && LookupDataSet()) TLinkReach::Changed(DataSet);
}

void TField::SetFieldName(const String& Value) {
  // The duplicate test is case-insensitive because FindField uses AnsiSameText. Renaming "name" to
  // "Name" finds this same field, so Other == this and the rename is allowed.
  if (FDataSet && Value != FFieldName) {
    TField* Other = FDataSet->FindField(Value);
    if (Other && Other != this) DatabaseError(DuplicateFieldText(Value), FDataSet);
  }
  FFieldName = Value;
}

void TField::SetFieldKind(TFieldKind Value) {
  // The inactive and link checks run even when the kind does not change, before the early return.
  if (FDataSet) FDataSet->CheckInactive();
  CheckLookupLink(FDataSet, Value, LookupDataSet());
  if (FFieldKind == Value) return;
  FFieldKind = Value;
  // Turning a field with a lookup dataset into a lookup field, or back, adds or removes a read
  // link, so the dataset is told.
  if (FDataSet && LookupDataSet()) TLinkReach::Changed(FDataSet);
}

// A lookup field makes its dataset read from the lookup dataset: refused when that one
// already reads from the field's dataset.
void TField::CheckLookupLink(TDataSet* DataSet, TFieldKind Kind, TDataSet* LookupDataSet) {
  // This is static so callers can test a proposed dataset, kind or lookup dataset before storing
  // it.
  if (DataSet && Kind == fkLookup) DataSet->CheckCircularLink(LookupDataSet);
}

int TField::Index() const {
  if (!FDataSet) return -1;
  const TFields& List = *FDataSet->Fields();
  // The unsigned cast makes a hint of -1 fail the range test too. For example, with hint 3 and 5
  // fields, if entry 3 is this field, 3 is returned with no search. After a move, the list is
  // searched and the hint is updated.
  if (static_cast<unsigned>(FIndexHint) < static_cast<unsigned>(List.Count()) && *(List.begin() + FIndexHint) == this)
    return FIndexHint;
  FIndexHint = List.IndexOf(this);
  return FIndexHint;
}

void TField::SetIndex(int Value) {
  // On an unbound field this does nothing.
  if (FDataSet) FDataSet->Fields()->SetFieldIndex(this, Value);
}

void TField::SetSize(int Value) {
  if (FDataSet) FDataSet->CheckInactive();
  // The size is checked before it is stored, so a rejected size leaves the old one. The base kind
  // accepts only 0; kinds with a size override CheckTypeSize.
  CheckTypeSize(Value);
  FSize = Value;
}

void TField::CheckTypeSize(int Value) const {
  if (Value != 0) DatabaseError(u"Invalid field size", this);
}

int TField::DataSize() const { return 8; }

void TField::PropertyChanged(bool LayoutAffected) {
  // Only an active dataset is told. Label, width and visibility send deLayoutChange; alignment,
  // read-only and edit mask send deDataSetChange.
  if (FDataSet && FDataSet->Active())
    FDataSet->DataEvent(LayoutAffected ? deLayoutChange : deDataSetChange, 0);
}

void TField::SetDisplayLabel(const String& Value) {
  // A label equal to the field name is stored empty, so DisplayLabel falls back to FieldName. For
  // example, setting "Name" on field "Name" and then renaming the field to "Title" shows "Title".
  FDisplayLabel = Value == FFieldName ? String() : Value;
  PropertyChanged(true);
}
void TField::SetDisplayWidth(int Value) { FDisplayWidth = Value; PropertyChanged(true); }
void TField::SetAlignment(TAlignment Value) { FAlignment = Value; PropertyChanged(false); }
void TField::SetVisible(bool Value) { FVisible = Value; PropertyChanged(true); }
void TField::SetReadOnly(bool Value) { FReadOnly = Value; PropertyChanged(false); }
void TField::SetEditMask(const String& Value) {
  SetRare(&TFieldRare::EditMask, Value);
  PropertyChanged(false);
}

bool TField::CanModify() const {
  if (FReadOnly || !FDataSet || !FDataSet->CanModify()) return false;
  // A lookup field is writable only when it has key fields, because writing it writes them.
  // Calculated and other kinds are never modifiable.
  if (FFieldKind == fkLookup) return !KeyFields().empty();
  return FFieldKind == fkData;
}

bool TField::IsValidChar(Char Ch) const { (void)Ch; return true; }

void TField::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // TellLookupChanged runs before the pointer is cleared, because it needs LookupDataSet() to be
  // non-null. The cached list is dropped along with the dataset.
  if (Operation == opRemove && FRare && AComponent == FRare->LookupDataSet) {
    TellLookupChanged(FDataSet);
    FRare->LookupDataSet = nullptr;
    FRare->LookupList.clear();
  }
}

// ===== lookup definition =======================================================================

void TField::SetKeyFields(const String& Value) {
  SetRare(&TFieldRare::KeyFields, Value);
  // Any change to the lookup definition empties the cache, so the next CalcLookupValue rebuilds
  // it.
  ClearLookupList();
}
void TField::SetLookupKeyFields(const String& Value) {
  SetRare(&TFieldRare::LookupKeyFields, Value);
  ClearLookupList();
}
void TField::SetLookupResultField(const String& Value) {
  SetRare(&TFieldRare::LookupResultField, Value);
  ClearLookupList();
}

void TField::SetLookupDataSet(TDataSet* Value) {
  if (Value == LookupDataSet()) return;
  // A circular link is refused before any state changes. The free notification then moves from the
  // old lookup dataset to the new one.
  CheckLookupLink(FDataSet, FFieldKind, Value);
  TFieldRare& R = MadeRare();
  if (R.LookupDataSet) R.LookupDataSet->RemoveFreeNotification(this);
  R.LookupDataSet = Value;
  if (Value) Value->FreeNotification(this);
  R.LookupList.clear();
  if (FDataSet && FFieldKind == fkLookup) TLinkReach::Changed(FDataSet);
}

void TField::SetLookupCache(bool Value) {
  // Turning the cache off on a field without rare settings allocates nothing. Turning it on while
  // the lookup dataset is active loads the list at once.
  if (!FRare && !Value) return;
  TFieldRare& R = MadeRare();
  R.LookupCache = Value;
  R.LookupList.clear();
  if (Value && R.LookupDataSet && R.LookupDataSet->Active()) RefreshLookupList();
}

void TField::RefreshLookupList() {
  ClearLookupList();
  if (!LookupDataSet() || LookupKeyFields().empty() || LookupResultField().empty())
    DatabaseError(LookupInfoText(DisplayName()), FDataSet);
  // FRare is non-null here: the check above passed only if LookupDataSet() is non-null, which an
  // empty NoRare never gives.
  TFieldRare& R = *FRare;
  TDataSet* Source = R.LookupDataSet;
  Source->Open();
  TBookmark Saved = Source->GetBookmark();
  Source->DisableControls();
  try {
    // Each record adds one pair: the key values, and the result value.
    for (Source->First(); !Source->Eof(); Source->Next())
      R.LookupList.emplace_back(Source->FieldValues(R.LookupKeyFields),
                                Source->FieldValues(R.LookupResultField));
  } catch (...) {
    // On failure, controls are re-enabled and the error is raised again. The saved position is not
    // restored on this path.
    Source->EnableControls();
    throw;
  }
  // The position is restored only when a bookmark was taken and still points at a record.
  if (!Saved.empty() && Source->BookmarkValid(Saved)) Source->GotoBookmark(Saved);
  Source->EnableControls();
}

void TField::CalcLookupValue() {
  if (!FDataSet) return;
  Variant Result = Variant::MakeNull();
  const TFieldRare& R = Rare();
  Variant Keys = FDataSet->FieldValues(R.KeyFields);
  // With several key fields the keys form an array, which never counts as Null. Only a single Null
  // key skips the lookup.
  bool KeysNull = !Keys.IsArray() && Keys.IsNull();
  if (!KeysNull && R.LookupCache) {
    // An empty cache is filled on demand when the lookup dataset is active. The scan is linear,
    // and the first match by VarSameValue wins.
    if (R.LookupList.empty() && R.LookupDataSet && R.LookupDataSet->Active()) RefreshLookupList();
    for (const auto& Entry : R.LookupList)
      if (VarSameValue(Entry.first, Keys)) {
        Result = Entry.second;
        break;
      }
  } else if (!KeysNull && R.LookupDataSet && R.LookupDataSet->Active()) {
    Result = R.LookupDataSet->Lookup(R.LookupKeyFields, Keys, R.LookupResultField);
  }
  // Lookup answers Empty when nothing matches; a lookup field shows that as Null.
  if (Result.IsEmpty()) Result = Variant::MakeNull();
  // A Null result clears the field rather than storing a Null Variant.
  SetData(Result.IsNull() ? nullptr : &Result);
}

// ===== value exchange ==========================================================================

bool TField::GetData(Variant* Value) const {
  // While OnValidate runs, reads return the value being validated without asking the dataset. A
  // cleared value reads as Null (false).
  if (FValidating) {
    if (Value) *Value = *FValidating;
    return !FValidating->IsNull();
  }
  if (!FDataSet) DatabaseError(u"Field '" + DisplayName() + u"' has no dataset", this);
  return FDataSet->GetFieldData(const_cast<TField*>(this), Value);
}

void TField::SetData(const Variant* Value) {
  // The dataset's notice may free what holds it, or this field (a calculation run by the
  // change): that waits for the whole write.
  const TInUse Use(FDataSet);
  const TInUse UseField(this);
  if (!FDataSet) DatabaseError(u"Field '" + DisplayName() + u"' has no dataset", this);
  // A read-only data field refuses the user's writes; calculated values and filter or key
  // buffers are the dataset's own.
  const TDataSetState State = FDataSet->State();
  // Read-only is enforced only for data fields written during dsEdit or dsInsert.
  if (FReadOnly && FFieldKind == fkData && (State == dsEdit || State == dsInsert))
    DatabaseError(FieldReadOnlyText(DisplayName()), FDataSet);
  // A Null Variant becomes nullptr, so the dataset sees a single form of clearing.
  if (Value && Value->IsNull()) Value = nullptr;
  FDataSet->SetFieldData(this, Value);
}

void TField::Validate(const Variant* Value) {
  // Without a handler, FValidating is never set, and reads keep going to the dataset.
  if (!OnValidate()) return;
  const Variant* Saved = FValidating;
  // The previous pointer is kept, so a nested Validate on this field restores the outer value. It
  // is also restored when the handler raises.
  FValidating = Value ? Value : &NullValue();
  try {
    OnValidate()(this);
  } catch (...) {
    FValidating = Saved;
    throw;
  }
  FValidating = Saved;
}

void TField::Change() {
  if (OnChange()) OnChange()(this);
}

void TField::FocusControl() {
  // The field pointer travels as the event's integer info.
  if (FDataSet && FDataSet->Active())
    FDataSet->DataEvent(deFocusControl, reinterpret_cast<std::intptr_t>(this));
}

bool TField::IsNull() const { return !GetData(nullptr); }

void TField::SetAsVariant(const Variant& V) {
  // Both Null and Empty clear the field.
  if (V.IsNull() || V.IsEmpty()) {
    Clear();
    return;
  }
  SetVarValue(V);
}

void TField::SetVarValue(const Variant& V) {
  if (FFieldKind == fkLookup && FDataSet && LookupDataSet()) {
    // Writing a lookup field writes its key fields with the keys of the chosen result.
    const TFieldRare& R = *FRare;
    // This is a reverse lookup from the result value to its keys. A result that is not found gives
    // Empty, which is written as Null keys.
    Variant Keys = R.LookupDataSet->Lookup(R.LookupResultField, V, R.LookupKeyFields);
    if (Keys.IsEmpty()) Keys = Variant::MakeNull();
    FDataSet->SetFieldValues(R.KeyFields, Keys);
    // Change is fired here directly, because this path writes the key fields instead of calling
    // SetData on this field.
    Change();
    return;
  }
  // Canonical raises on bad input before anything reaches the dataset.
  Variant Value = Canonical(V);
  SetData(&Value);
}

void TField::ConvertError(const String& Text) const {
  throw EConvertError(InvalidFieldValueText(Text, DisplayName()));
}

// ===== typed access ============================================================================

Variant TField::GetAsVariant() const {
  Variant V;
  if (GetData(&V)) return V;
  return Variant::MakeNull();
}

String TField::GetAsString() const {
  Variant V = GetAsVariant();
  return V.IsNull() ? String() : V.AsString();
}
void TField::SetAsStringValue(const String& V) {
  // An empty string clears non-text fields, but text fields store it. For example, SetAsString("")
  // on an integer field gives Null, while on a string field it stores "".
  if (V.empty() && FDataType != ftString && FDataType != ftWideString) {
    Clear();
    return;
  }
  SetVarValue(Variant(V));
}

Integer TField::GetAsInteger() const {
  Variant V = GetAsVariant();
  return V.IsNull() ? 0 : V.AsInteger();
}
void TField::SetAsIntegerValue(Integer V) { SetVarValue(Variant(V)); }

Int64 TField::GetAsLargeInt() const {
  Variant V = GetAsVariant();
  return V.IsNull() ? 0 : V.AsInt64();
}
// The cast selects the long long Variant constructor.
void TField::SetAsLargeIntValue(Int64 V) { SetVarValue(Variant(static_cast<long long>(V))); }

double TField::GetAsFloat() const {
  Variant V = GetAsVariant();
  return V.IsNull() ? 0.0 : V.AsDouble();
}
void TField::SetAsFloatValue(double V) { SetVarValue(Variant(V)); }

Currency TField::GetAsCurrency() const {
  Variant V = GetAsVariant();
  return V.IsNull() ? Currency() : V.AsCurrency();
}
void TField::SetAsCurrencyValue(Currency V) { SetVarValue(Variant(V)); }

TDateTime TField::GetAsDateTime() const {
  Variant V = GetAsVariant();
  return V.IsNull() ? 0.0 : V.AsDateTime();
}
void TField::SetAsDateTimeValue(TDateTime V) { SetVarValue(Variant::FromDateTime(V)); }

bool TField::GetAsBoolean() const {
  Variant V = GetAsVariant();
  return V.IsNull() ? false : V.AsBoolean();
}
void TField::SetAsBooleanValue(bool V) { SetVarValue(Variant(V)); }

// ===== texts ===================================================================================

void TField::GetText(String& Text, bool DisplayText) const {
  (void)DisplayText;
  // The base kind ignores DisplayText, so editing and display texts are the same. Kinds with
  // formats override this.
  Text = GetAsString();
}

void TField::SetTextValue(const String& Text) { SetAsStringValue(Text); }

String TField::Text() const { return TextFor(false); }

String TField::DisplayText() const { return TextFor(true); }

// The handler may free the field, its dataset or the dataset's owner (read while a grid
// paints): they stay, held as the dataset's own calls hold it, until the text is taken. It runs
// from a copy: it may set another handler in its place.
String TField::TextFor(bool Display) const {
  String Result;
  // Without a handler, the text comes straight from GetText and nothing is held.
  if (!OnGetText()) {
    GetText(Result, Display);
    return Result;
  }
  auto* Self = const_cast<TField*>(this);
  const TInUse FieldUse(Self), DataSetUse(FDataSet);
  const TFieldGetTextEvent Handler = OnGetText();
  Handler(Self, Result, Display);
  return Result;
}

void TField::SetText(const String& Value) {
  const TInUse Use(FDataSet);
  // A set handler replaces the default conversion entirely. The dataset stays held until it
  // returns.
  if (OnSetText()) OnSetText()(this, Value);
  else SetTextValue(Value);
}

// ===== old, current and new values =============================================================

Variant TField::ValueInState(TDataSetState State) const {
  if (!FDataSet) return Variant::MakeNull();
  // The dataset's state is swapped for the read and restored on both the normal and the raising
  // path. For example, during an edit, OldValue reads the dsOldValue buffer.
  TDataSetState Saved = FDataSet->SetTempState(State);
  Variant Result;
  try {
    Result = GetAsVariant();
  } catch (...) {
    FDataSet->RestoreState(Saved);
    throw;
  }
  FDataSet->RestoreState(Saved);
  return Result;
}

Variant TField::OldValue() const { return ValueInState(dsOldValue); }
Variant TField::CurValue() const { return ValueInState(dsCurValue); }
Variant TField::NewValue() const { return ValueInState(dsNewValue); }

void TField::SetNewValue(const Variant& V) {
  // On an unbound field this silently does nothing. The write goes through SetAsVariant, so Null
  // or Empty clears the new value.
  if (!FDataSet) return;
  TDataSetState Saved = FDataSet->SetTempState(dsNewValue);
  try {
    SetAsVariant(V);
  } catch (...) {
    FDataSet->RestoreState(Saved);
    throw;
  }
  FDataSet->RestoreState(Saved);
}

// ===== TFields =================================================================================

TField* TFields::Fields(int Index) const {
  // The error message names the bad index. For example, Fields(5) on 5 fields raises with "(5)".
  if (Index < 0 || Index >= Count())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return FList[Index];
}

int TFields::IndexOf(const TField* Field) const {
  // Fields are matched by pointer identity; -1 means the field is not in the list.
  auto It = std::find(FList.begin(), FList.end(), Field);
  return It == FList.end() ? -1 : static_cast<int>(It - FList.begin());
}

TField* TFields::FindField(const String& Name) const {
  // This is a linear, case-insensitive search, and the first match wins.
  for (TField* Field : FList)
    if (AnsiSameText(Field->FieldName(), Name)) return Field;
  return nullptr;
}

TField* TFields::FieldByName(const String& Name) const {
  TField* Field = FindField(Name);
  // Unlike FindField, a missing name raises instead of returning null.
  if (!Field) DatabaseError(FieldNotFoundText(Name), FDataSet);
  return Field;
}

TField* TFields::FieldByNumber(int FieldNo) const {
  // This returns the first field whose Bind-given number matches, or null.
  for (TField* Field : FList)
    if (Field->FieldNo() == FieldNo) return Field;
  return nullptr;
}

// Duplicates are not checked here.
void TFields::Add(TField* Field) { FList.push_back(Field); }

void TFields::Remove(TField* Field) {
  // Every occurrence of the field is removed.
  FList.erase(std::remove(FList.begin(), FList.end(), Field), FList.end());
}

void TFields::SetFieldIndex(TField* Field, int Index) {
  int Cur = IndexOf(Field);
  if (Cur < 0) return;
  // The index is clamped before the erase. For example, with 4 fields, moving the field at 1 to 9
  // clamps to 3; after the erase 3 fields remain, so inserting at 3 places it last.
  Index = std::clamp(Index, 0, Count() - 1);
  FList.erase(FList.begin() + Cur);
  FList.insert(FList.begin() + Index, Field);
  if (FDataSet) FDataSet->DataEvent(deFieldListChange, 0);
}

void TFields::Clear() {
  // The loop runs over a copy because each detach calls the dataset's RemoveField while it runs.
  // SetDataSet also requires an inactive dataset, so this raises on an active one.
  for (TField* Field : std::vector<TField*>(FList)) Field->SetDataSet(nullptr);
}
