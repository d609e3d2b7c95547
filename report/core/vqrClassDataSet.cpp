// vqrClassDataSet.cpp - the data-source base, the event-fed and the aliased data sources and
// the global list of data sources.
#include "report/core/vqrClassDataSet.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrClass_p.h"

using namespace vqrclass_detail;

// The trailing values passed here equal the field initializers in the header: Enabled true,
// rbFirst, reLast and a RangeEndCount of 0.
REGISTER_CLASS(TvqrDataSet) {
  Class.Property("Enabled", &TvqrDataSet::Enabled, &TvqrDataSet::SetEnabled, true)
      .Property("RangeBegin", &TvqrDataSet::RangeBegin, &TvqrDataSet::SetRangeBegin, rbFirst)
      .Property("RangeEnd", &TvqrDataSet::RangeEnd, &TvqrDataSet::SetRangeEnd, reLast)
      .Property("RangeEndCount", &TvqrDataSet::RangeEndCount, &TvqrDataSet::SetRangeEndCount, 0)
      .Property("UserName", &TvqrDataSet::UserName, &TvqrDataSet::SetUserName)
      .Property("OnCheckEOF", &TvqrDataSet::OnCheckEOF, &TvqrDataSet::SetOnCheckEOF)
      .Property("OnFirst", &TvqrDataSet::OnFirst, &TvqrDataSet::SetOnFirst)
      .Property("OnNext", &TvqrDataSet::OnNext, &TvqrDataSet::SetOnNext)
      .Property("OnPrior", &TvqrDataSet::OnPrior, &TvqrDataSet::SetOnPrior);
}

REGISTER_CLASS(TvqrUserDataSet) {
  Class.Property("Fields", &TvqrUserDataSet::Fields, &TvqrUserDataSet::SetFields)
      .Property("OnGetValue", &TvqrUserDataSet::OnGetValue, &TvqrUserDataSet::SetOnGetValue)
      .Property("OnNewGetValue", &TvqrUserDataSet::OnNewGetValue,
                &TvqrUserDataSet::SetOnNewGetValue);
}

REGISTER_CLASS(TvqrCustomDBDataSet) {
  // These four members live on TvqrDataSet, but only this registration lists them, so only
  // TvqrCustomDBDataSet and its descendants expose them as properties.
  Class.Property("CloseDataSource", &TvqrDataSet::CloseDataSource, &TvqrDataSet::SetCloseDataSource)
      .Property("FieldAliases", &TvqrCustomDBDataSet::FieldAliases,
                &TvqrCustomDBDataSet::SetFieldAliases)
      .Property("OpenDataSource", &TvqrDataSet::OpenDataSource, &TvqrDataSet::SetOpenDataSource,
                true)
      .Property("OnClose", &TvqrDataSet::OnClose, &TvqrDataSet::SetOnClose)
      .Property("OnOpen", &TvqrDataSet::OnOpen, &TvqrDataSet::SetOnOpen);
}

// Registers the class with no properties of its own.
REGISTER_CLASS(TvqrCustomDatabase) {}

// =============================================================================================
// The global list
// =============================================================================================

TvqrGlobalDataSetList* vqrGlobalDataSetList() {
  // A function-local static is built on the first call, and that initialization is thread-safe.
  // Each data set constructor calls Add through here, so the list always exists before the first
  // data set joins it.
  static TvqrGlobalDataSetList List;
  return &List;
}

// The vector is returned without taking the lock. A caller that walks it while other threads
// create or destroy data sets must hold Lock() until it is done.
const std::vector<TvqrDataSet*>& vqrGlobalDataSets() { return vqrGlobalDataSetList()->Items(); }

void TvqrGlobalDataSetList::Add(TvqrDataSet* DS) {
  std::lock_guard Guard(FLock);
  FItems.push_back(DS);
}

void TvqrGlobalDataSetList::Remove(TvqrDataSet* DS) {
  std::lock_guard Guard(FLock);
  // std::erase drops every entry equal to DS, so one call removes a pointer even if it was added
  // more than once.
  std::erase(FItems, DS);
}

TvqrDataSet* TvqrGlobalDataSetList::Find(TvqrReport* Report, TvqrDataSet* DataSet,
                                         const String& Name) {
  // An empty name gives nullptr before anything else. With no Report, DataSet comes back unchanged
  // and no search is made.
  if (Name.empty()) return nullptr;
  if (!Report) return DataSet;
  std::lock_guard Guard(FLock);
  for (TvqrDataSet* DS : FItems) {
    auto* OwnerReport = vqrAs<TvqrReport>(DS->Owner());
    // A data set owned by a different report is skipped. One whose owner is not a TvqrReport
    // (vqrAs gives nullptr) can match in any report.
    if (OwnerReport && OwnerReport != Report) continue;
    // The match ignores case and the first hit in creation order wins, so of two data sets both
    // named "Orders" the older one is returned.
    if (AnsiSameText(DS->UserName(), Name)) return DS;
  }
  // With no match, the caller's current data set is kept rather than cleared.
  return DataSet;
}

void TvqrGlobalDataSetList::GetActiveList(TStrings* List) {
  std::lock_guard Guard(FLock);
  List->Clear();
  // Unnamed and disabled data sets are left out. Each entry carries the data set itself as its
  // object.
  for (TvqrDataSet* DS : FItems)
    if (!DS->UserName().empty() && DS->Enabled()) List->AddObject(DS->UserName(), DS);
}

// =============================================================================================
// TvqrDataSetRef
// =============================================================================================

void TvqrDataSetRef::Set(TvqrDataSet* Value, TComponent* Holder) {
  DataSet = Value;
  StoredName = Value ? Value->UserName() : String();
  // The pointer and the name it had at this moment are both recorded. Holder is registered for
  // free notification so that the pointer can be cleared through Removed.
  if (Value) Value->FreeNotification(Holder);
}

// While the reference is resolved, the live user name wins, so a later rename shows here. After
// Removed, the name stored by the last Set or SetName is reported instead.
String TvqrDataSetRef::Name() const { return DataSet ? DataSet->UserName() : StoredName; }

void TvqrDataSetRef::SetName(const String& Value, TvqrComponent* Holder) {
  StoredName = Value;
  // The current pointer is passed to FindDataSet as the fallback candidate.
  DataSet = Holder->FindDataSet(DataSet, Value);
  if (DataSet) DataSet->FreeNotification(Holder);
}

void TvqrDataSetRef::Removed(const TComponent* AComponent) {
  // Only the pointer is cleared. StoredName stays so the reference can be resolved again by name
  // later.
  if (AComponent == DataSet) DataSet = nullptr;
}

// =============================================================================================
// TvqrDataSet
// =============================================================================================

TvqrDataSet::TvqrDataSet(TComponent* AOwner) : TvqrDialogComponent(AOwner) {
  // Joining the list in the constructor and leaving it in the destructor keeps every listed
  // pointer valid for the object's whole life.
  vqrGlobalDataSetList()->Add(this);
}

TvqrDataSet::~TvqrDataSet() { vqrGlobalDataSetList()->Remove(this); }

void TvqrDataSet::SetUserName(const String& Value) {
  // The check throws before the assignment, so a name such as "  " leaves the old user name in
  // place.
  if (Trim(Value).empty()) throw Exception(ResText(u"prInvProp"));
  FUserName = Value;
}

void TvqrDataSet::SetName(const String& Value) {
  const String OldName = Name();
  inherited::SetName(Value);
  // Example: a component renamed from "DataSet1" to "Orders", with user name "DataSet1", gets user
  // name "Orders". A user name set to "Customers" is kept. This path bypasses SetUserName, but it
  // only assigns a non-empty Name.
  if (!Name().empty() && (FUserName.empty() || FUserName == OldName)) FUserName = Name();
}

String TvqrDataSet::DisplayText(const String&) { return String(); }
int TvqrDataSet::DisplayWidth(const String&) { return 10; }
TvqrFieldType TvqrDataSet::FieldType(const String&) { return fftNumeric; }
bool TvqrDataSet::HasNeutralValue(const String&) { return true; }
Variant TvqrDataSet::Value(const String&) { return Null(); }

void TvqrDataSet::Open() {
  if (FOnOpen) FOnOpen(this);
}

void TvqrDataSet::Close() {
  if (FOnClose) FOnClose(this);
}

void TvqrDataSet::First() {
  // The position and the end flag are reset before OnFirst runs, so the handler sees record 0 and
  // can set FEof itself.
  FRecNo = 0;
  FEof = false;
  if (FOnFirst) FOnFirst(this);
}

void TvqrDataSet::Next() {
  FEof = false;
  ++FRecNo;
  // Example with RangeEndCount 3: at RecNo 2, Next raises it to 3, which is >= 3, so RecNo goes
  // back to 2 and FEof is set. With a count of 0, the first Next leaves RecNo at -1.
  if (FRangeEnd == reCount && FRecNo >= FRangeEndCount) {
    FRecNo = FRangeEndCount - 1;
    FEof = true;
    return;
  }
  if (FOnNext) FOnNext(this);
}

void TvqrDataSet::Prior() {
  // There is no range check here, and FEof keeps its value.
  --FRecNo;
  if (FOnPrior) FOnPrior(this);
}

bool TvqrDataSet::Eof() {
  // Only a reCount range works out Eof here. For reLast or reCurrent the result is false unless
  // OnCheckEOF sets it, so a source with such a range ends only through that handler. The handler
  // gets the computed value and may change it either way.
  bool Result = FRangeEnd == reCount && (FRecNo >= FRangeEndCount || FEof);
  if (FOnCheckEOF) FOnCheckEOF(this, Result);
  return Result;
}

int TvqrDataSet::RecordCount() {
  // Example: rbFirst with reCount and a count of 5 gives 5. Any rbCurrent or reLast range gives 0.
  return FRangeBegin == rbFirst && FRangeEnd == reCount ? FRangeEndCount : 0;
}

void TvqrDataSet::GetFieldList(TStrings* List) { List->Clear(); }

bool TvqrDataSet::HasField(const String& Name) {
  TStringList List;
  // The virtual GetFieldList builds a full copy of the field list on every call, so the answer
  // matches whatever field list the derived class reports.
  GetFieldList(&List);
  return List.IndexOf(Name) >= 0;
}

// =============================================================================================
// TvqrUserDataSet
// =============================================================================================

TvqrUserDataSet::TvqrUserDataSet(TComponent* AOwner)
    : TvqrDataSet(AOwner), FFields(std::make_unique<TStringList>()) {}

TvqrUserDataSet::~TvqrUserDataSet() = default;

// Assign replaces the caller's list contents with a copy of Fields.
void TvqrUserDataSet::GetFieldList(TStrings* List) { List->Assign(FFields.get()); }

int TvqrUserDataSet::FieldsCount() { return FFields->Count(); }

Variant TvqrUserDataSet::Value(const String& Name) {
  Variant Result = Null();
  // Both handlers work on the same Variant, so OnNewGetValue sees, and may replace, what
  // OnGetValue wrote. With neither handler set, the result is Null.
  if (FOnGetValue) FOnGetValue(Name, Result);
  if (FOnNewGetValue) FOnNewGetValue(this, Name, Result);
  return Result;
}

String TvqrUserDataSet::DisplayText(const String& Name) {
  String Result;
  if (FOnGetValue) {
    Variant V = Null();
    FOnGetValue(Name, V);
    Result = VarToStr(V);
  }
  // When both handlers are set, this text replaces the first handler's text even if this handler
  // leaves its value Null.
  if (FOnNewGetValue) {
    Variant V = Null();
    FOnNewGetValue(this, Name, V);
    Result = VarToStr(V);
  }
  return Result;
}

// =============================================================================================
// TvqrCustomDBDataSet
// =============================================================================================

TvqrCustomDBDataSet::TvqrCustomDBDataSet(TComponent* AOwner)
    : TvqrDataSet(AOwner),
      FAliases(std::make_unique<TStringList>()),
      FFields(std::make_unique<TStringList>()) {
  // Sorted with dupIgnore, the list keeps its names in order and silently drops a name that is
  // already present, so each field name appears once.
  FFields->SetSorted(true);
  FFields->SetDuplicates(dupIgnore);
}

TvqrCustomDBDataSet::~TvqrCustomDBDataSet() = default;

namespace {

// The part of an alias line before / after its first "=".
String LineFieldName(const String& Line) {
  // Example: "CUST_ID=Customer" gives "CUST_ID". "NAME" has no "=", so the whole line "NAME" is
  // the field name.
  const std::size_t Eq = Line.find(u'=');
  return Eq == String::npos ? Line : Line.substr(0, Eq);
}

String LineAlias(const String& Line) {
  const std::size_t Eq = Line.find(u'=');
  // Example: "CUST_ID=Customer" gives "Customer", and "A=B=C" gives "B=C". A line with no "=" has
  // an empty alias.
  return Eq == String::npos ? String() : Line.substr(Eq + 1);
}

}  // namespace

String TvqrCustomDBDataSet::ConvertAlias(const String& Alias) const {
  // Example: with the line "CUST_ID=Customer", ConvertAlias("customer") returns "CUST_ID". An
  // empty Alias matches the first line that has no "=".
  for (int I = 0; I < FAliases->Count(); ++I) {
    const String Line = FAliases->Strings(I);
    if (AnsiSameText(LineAlias(Line), Alias)) return LineFieldName(Line);
  }
  // An alias found on no line passes through unchanged, so plain field names work as aliases of
  // themselves.
  return Alias;
}

String TvqrCustomDBDataSet::GetAlias(const String& FieldName) const {
  for (int I = 0; I < FAliases->Count(); ++I) {
    const String Line = FAliases->Strings(I);
    // Example: GetAlias("cust_id") returns "Customer". For a line "NAME" with no "=",
    // GetAlias("NAME") returns an empty string.
    if (AnsiSameText(LineFieldName(Line), FieldName)) return LineAlias(Line);
  }
  return FieldName;
}

int TvqrCustomDBDataSet::FieldsCount() {
  TStringList List;
  // The count goes through the virtual GetFieldList rather than FFields, so it follows whatever
  // list a derived class reports.
  GetFieldList(&List);
  return List.Count();
}
