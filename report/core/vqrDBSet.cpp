// vqrDBSet.cpp - TvqrDBDataset: the adapter's life cycle, record walk, values and blobs.
#include "report/core/vqrDBSet.h"

#include <atomic>

#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrUnicodeUtils.h"

using namespace vqrclass_detail;

// Registers the adapter's published properties. DataSet and DataSource are stored only while the
// adapter has no Report, and BCDToCurrency defaults to false.
REGISTER_CLASS(TvqrDBDataset) {
  Class.Property("DataSet", &TvqrDBDataset::DataSet, &TvqrDBDataset::SetDataSet)
      .Stored(&TvqrDBDataset::IsDataSetStored)
      .Property("DataSource", &TvqrDBDataset::DataSource, &TvqrDBDataset::SetDataSource)
      .Stored(&TvqrDBDataset::IsDataSetStored)
      .Property("BCDToCurrency", &TvqrDBDataset::BCDToCurrency, &TvqrDBDataset::SetBCDToCurrency,
                false);
}

namespace {

// True only for a blob field whose blob type is a wide string, a fixed wide char or a wide memo.
// DisplayText reads such fields through their variant instead of through DisplayText.
bool IsWideBlob(const TField* F) {
  auto* Blob = dynamic_cast<const TBlobField*>(F);
  if (!Blob) return false;
  const TFieldType T = Blob->BlobType();
  return T == ftWideString || T == ftFixedWideChar || T == ftWideMemo;
}

}  // namespace

// The saved handlers go back only when this adapter installed hooks and still has a dataset.
// Notification clears FHooksInstalled first when the dataset itself is freed.
TvqrDBDataset::~TvqrDBDataset() {
  // A report freed in the middle of a run must not leave its hooks on the dataset.
  if (FHooksInstalled && FDS) {
    FDS->SetAfterOpen(FSaveOpenEvent);
    FDS->SetBeforeClose(FSaveCloseEvent);
  }
}

// A non-null dataset replaces any data source, so only one source is active. A null value leaves
// the data source in place, and FDS falls back to that source's dataset.
void TvqrDBDataset::SetDataSet(TDataSet* Value) {
  FDataSet = Value;
  if (Value) {
    FDataSource = nullptr;
    Value->FreeNotification(this);
  }
  FDS = GetDataSet();
}

// The mirror of SetDataSet: a non-null source clears the direct dataset, and FDS is recomputed
// from whichever remains.
void TvqrDBDataset::SetDataSource(TDataSource* Value) {
  FDataSource = Value;
  if (Value) {
    FDataSet = nullptr;
    Value->FreeNotification(this);
  }
  FDS = GetDataSet();
}

bool TvqrDBDataset::IsDataSetStored() const { return Report() == nullptr; }

// A direct dataset wins. Otherwise the data source's dataset is used, and nullptr is returned when
// neither is set or the source has no dataset.
TDataSet* TvqrDBDataset::GetDataSet() const {
  if (FDataSet) return FDataSet;
  if (FDataSource && FDataSource->DataSet()) return FDataSource->DataSet();
  return nullptr;
}

void TvqrDBDataset::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDataSource) {
    SetDataSource(nullptr);
  } else if (AComponent == FDataSet) {
    // With the flag cleared, Finalize and the destructor never write handlers back into the
    // dataset that is being freed.
    FHooksInstalled = false;  // the dataset goes with its handlers
    SetDataSet(nullptr);
  }
}

// --- Life cycle -------------------------------------------------------------------------------

void TvqrDBDataset::Initialize() {
  // Throws dbNotConn, formatted with the adapter's Name, when no dataset is reachable.
  FDS = GetDataSet();
  if (!FDS) throw Exception(Format(ResText(u"dbNotConn"), {Name()}));
  // The application's own AfterOpen and BeforeClose handlers are saved once and chained by the
  // hooks. A second Initialize neither reinstalls the hooks nor overwrites the saved handlers with
  // the hooks themselves.
  if (!FHooksInstalled) {
    FSaveOpenEvent = FDS->AfterOpen();
    FSaveCloseEvent = FDS->BeforeClose();
    FDS->SetAfterOpen([this](TDataSet* D) { AfterOpenHook(D); });
    FDS->SetBeforeClose([this](TDataSet* D) { BeforeCloseHook(D); });
    FHooksInstalled = true;
  }
  FRangeEof = false;
  // Clearing FInitialized makes the next Open, or the next record access through OpenIfNeeded,
  // really open the dataset.
  FInitialized = false;
}

void TvqrDBDataset::Open() {
  if (FInitialized) return;
  FInitialized = true;
  FDS->Open();
  // Called directly with nullptr so the field map is built even when the hook does not run. The
  // saved application handler is skipped, because it runs only for a non-null D.
  AfterOpenHook(nullptr);
  // A bookmark is kept only when the range starts or ends at the current record. First returns to
  // it and Next stops at it.
  if (RangeBegin() == rbCurrent || RangeEnd() == reCurrent)
    FBookmark = FDS->GetBookmark();
  else
    FBookmark.clear();
  inherited::Open();
}

void TvqrDBDataset::OpenIfNeeded() {
  if (FInitialized) return;
  if (!FDS) throw Exception(Format(ResText(u"dbNotConn"), {Name()}));
  Open();
}

// Clearing the slots starts a new generation, so every TvqrValueRef taken before goes stale. Each
// listed name is then paired with its TField, looked up through ConvertAlias, or with nullptr when
// the dataset lacks it.
void TvqrDBDataset::AfterOpenHook(TDataSet* D) {
  ClearValueSlots();
  TStringList* List = Fields();
  GetFieldList(List);
  for (int I = 0; I < List->Count(); ++I)
    List->SetObjects(I, FDS ? FDS->FindField(ConvertAlias(List->Strings(I))) : nullptr);
  if (FSaveOpenEvent && D) FSaveOpenEvent(D);
}

// The application's handler runs first, while the dataset is still open. Then the cached slots,
// the bookmark and FInitialized are reset so the next access reopens.
void TvqrDBDataset::BeforeCloseHook(TDataSet* D) {
  if (FSaveCloseEvent && D) FSaveCloseEvent(D);
  ClearValueSlots();
  FBookmark.clear();
  FInitialized = false;
}

void TvqrDBDataset::Close() {
  inherited::Close();
  BeforeCloseHook(nullptr);
  if (FDS) FDS->Close();
}

// The cursor returns to the saved record only if the dataset is still active. The dataset is
// closed only when CloseDataSource asks for it.
void TvqrDBDataset::Finalize() {
  if (!FDS) return;
  if (!FBookmark.empty()) {
    if (FDS->Active()) FDS->GotoBookmark(FBookmark);
    FBookmark.clear();
  }
  if (CloseDataSource()) Close();
  // Only the hooks this run put on the dataset are taken off again: a run that failed
  // before Initialize must leave the application's own handlers alone.
  if (FHooksInstalled) {
    FDS->SetAfterOpen(FSaveOpenEvent);
    FDS->SetBeforeClose(FSaveCloseEvent);
    FHooksInstalled = false;
  }
  FSaveOpenEvent = nullptr;
  FSaveCloseEvent = nullptr;
  FInitialized = false;
}

// --- Record walk ------------------------------------------------------------------------------

void TvqrDBDataset::First() {
  OpenIfNeeded();
  // With rbCurrent the walk starts at the record that was current when the adapter opened, not at
  // the dataset's first record.
  if (RangeBegin() == rbCurrent && !FBookmark.empty())
    FDS->GotoBookmark(FBookmark);
  else
    FDS->First();
  FRangeEof = false;
  inherited::First();
}

void TvqrDBDataset::Next() {
  OpenIfNeeded();
  FRangeEof = false;
  // With reCurrent, Next on the bookmarked record sets FRangeEof and leaves the cursor there, so
  // Eof turns true. For example, with the bookmark on record 5, the walk ends after record 5 is
  // printed.
  if (RangeEnd() == reCurrent) {
    TBookmark Current = FDS->GetBookmark();
    if (FDS->CompareBookmarks(Current, FBookmark) == 0) {
      FRangeEof = true;
      return;
    }
  }
  FDS->Next();
  inherited::Next();
}

void TvqrDBDataset::Prior() {
  OpenIfNeeded();
  FDS->Prior();
  inherited::Prior();
}

bool TvqrDBDataset::Eof() {
  OpenIfNeeded();
  const bool Base = inherited::Eof();
  // Any of three ends the walk: the base class's own end, the dataset's end, or the current-record
  // range end.
  return Base || FDS->Eof() || FRangeEof;
}

int TvqrDBDataset::RecordCount() {
  OpenIfNeeded();
  return FDS->RecordCount();
}

// --- Fields and values ------------------------------------------------------------------------

void TvqrDBDataset::GetFieldList(TStrings* List) {
  List->Clear();
  // Alias lines read Field=Alias, and the list receives the alias part. For example,
  // "Name=Customer" adds "Customer", "-Id=Key" is skipped because its field part starts with '-',
  // and a line without '=' adds an empty string.
  if (FieldAliases()->Count() > 0) {
    for (int I = 0; I < FieldAliases()->Count(); ++I) {
      const String Line = FieldAliases()->Strings(I);
      const std::size_t Eq = Line.find(u'=');
      const String FieldName = Eq == String::npos ? Line : Line.substr(0, Eq);
      if (!FieldName.empty() && FieldName[0] == u'-') continue;
      List->Add(Eq == String::npos ? String() : Line.substr(Eq + 1));
    }
    return;
  }
  // Without aliases, the dataset's field names come first and its aggregate fields after them.
  TDataSet* DS = GetDataSet();
  if (!DS) return;
  try {
    std::vector<String> Names;
    DS->GetFieldNames(Names);
    for (const String& N : Names) List->Add(N);
    List->BeginUpdate();
    for (int I = 0; I < DS->AggFields()->Count(); ++I)
      List->Add(DS->AggFields()->Fields(I)->FieldName());
    List->EndUpdate();
  } catch (const Exception&) {
    // A dataset that cannot list its fields leaves what was added so far.
  }
}

TField* TvqrDBDataset::AliasField(const String& Alias, bool& Found) const {
  int Index = -1;
  // Found says only whether the alias is listed. The result is nullptr when no TField was paired
  // with it in AfterOpenHook.
  Found = Fields()->Find(Alias, Index);
  return Found ? dynamic_cast<TField*>(Fields()->Objects(Index)) : nullptr;
}

String TvqrDBDataset::FieldReference(const String& Alias) const {
  return UserName() + u".\"" + Alias + u"\"";
}

void TvqrDBDataset::AddFieldNotFound(const String& Alias) {
  // A ReportRef is preferred to the owning Report. With neither, nothing is logged. The entry
  // reads CurObject, then ": ", the dbFldNotFound text and UserName."Alias".
  TvqrReport* R = ReportRef() ? ReportRef() : Report();
  if (!R) return;
  R->Errors()->Add(R->CurObject() + u": " + ResText(u"dbFldNotFound") + u" " +
                   FieldReference(Alias));
}

TvqrDBDataset::TValueKind TvqrDBDataset::KindOf(TField* F) {
  if (dynamic_cast<TBCDField*>(F)) return TValueKind::BCD;
  if (dynamic_cast<TLargeintField*>(F)) return TValueKind::Largeint;
  // No SQL time-stamp field class exists: date-time fields pass their variant as plain ones.
  if (dynamic_cast<TBlobField*>(F)) return TValueKind::Blob;
  return TValueKind::Plain;
}

// BCD and Largeint fields give Null for a null value. BCD reads as currency only when
// BCDToCurrency is set, and as a float otherwise. Blobs always read as their string.
Variant TvqrDBDataset::ReadValue(TField* F, TValueKind Kind, bool BCDToCurrency) {
  switch (Kind) {
    case TValueKind::BCD:
      if (F->IsNull()) return Null();
      return BCDToCurrency ? Variant(F->AsCurrency()) : Variant(F->AsFloat());
    case TValueKind::Largeint:
      if (F->IsNull()) return Null();
      return Variant(F->AsLargeInt());
    case TValueKind::Blob: return Variant(F->AsString());
    case TValueKind::Plain: break;
  }
  return F->Value();
}

const TvqrDBDataset::TValueSlot* TvqrDBDataset::CachedSlot(const String& Alias) {
  auto It = FValueSlots.find(Alias);
  if (It == FValueSlots.end()) {
    bool Found = false;
    TField* F = AliasField(Alias, Found);
    // Only found fields are cached. An alias whose field is missing is looked up again on every
    // read, so each read lists its error.
    if (!F) return nullptr;  // not remembered: the error is listed on every read
    It = FValueSlots.emplace(Alias, TValueSlot{F, KindOf(F)}).first;
  }
  return &It->second;
}

std::uint64_t TvqrDBDataset::NextSlotsGeneration() {
  // A single counter serves every adapter, so a generation number is never reused. A reference
  // taken from another adapter, or before a reopen, can never match.
  static std::atomic<std::uint64_t> Last{0};
  return ++Last;
}

void TvqrDBDataset::ClearValueSlots() {
  FValueSlots.clear();
  FSlotsGeneration = NextSlotsGeneration();
}

Variant TvqrDBDataset::SlotValue(const String& Alias, TvqrValueRef& Ref) {
  OpenIfNeeded();
  if (!vqrFastPaths()) return Value(Alias);
  // The slot is looked up once and kept in Ref. Later reads with the same generation go straight
  // to ReadValue, until ClearValueSlots moves the generation on.
  if (Ref.Generation != FSlotsGeneration) {
    const TValueSlot* Slot = CachedSlot(Alias);
    if (!Slot) return Value(Alias);
    Ref = {Slot, FSlotsGeneration};
  }
  const auto* Slot = static_cast<const TValueSlot*>(Ref.Entry);
  return ReadValue(Slot->Field, Slot->Kind, FBCDToCurrency);
}

Variant TvqrDBDataset::Value(const String& Alias) {
  OpenIfNeeded();
  // With fast paths on, the field comes from the slot cache. Otherwise it is looked up and
  // classified anew on each call.
  if (vqrFastPaths()) {
    if (const TValueSlot* Slot = CachedSlot(Alias))
      return ReadValue(Slot->Field, Slot->Kind, FBCDToCurrency);
  } else {
    bool Found = false;
    if (TField* F = AliasField(Alias, Found)) return ReadValue(F, KindOf(F), FBCDToCurrency);
  }
  // An alias listed but missing from the dataset reads as an unknown one.
  AddFieldNotFound(Alias);
  return Null();
}

String TvqrDBDataset::DisplayText(const String& Alias) {
  OpenIfNeeded();
  // An unopened or inactive dataset shows the reference text, UserName."Alias", instead of a
  // value.
  if (!FDS || !FDS->Active()) return FieldReference(Alias);
  // With an empty field list, the alias is taken as the dataset's own field name.
  if (Fields()->Count() == 0) return FDS->FieldByName(Alias)->DisplayText();
  bool Found = false;
  TField* F = AliasField(Alias, Found);
  if (!F) {
    AddFieldNotFound(Alias);
    return ResText(u"dbFldNotFound") + u" " + FieldReference(Alias);
  }
  // Wide string fields and wide blobs are shown through their variant.
  if (dynamic_cast<TWideStringField*>(F) || IsWideBlob(F)) return VarToStr(F->Value());
  return F->DisplayText();
}

int TvqrDBDataset::DisplayWidth(const String& Alias) {
  const String FieldName = ConvertAlias(Alias);
  TDataSet* DS = GetDataSet();
  // Widths: 10 without a dataset, then the field's DisplayWidth when the field exists. Otherwise
  // the width comes from the refreshed field definitions: the size for string types, 20 for
  // date-time, 15 for largeint and 10 for anything else.
  if (!DS) return 10;
  if (TField* F = DS->FindField(FieldName)) return F->DisplayWidth();
  try {
    DS->FieldDefs()->Update();
  } catch (const Exception&) {
    // Definitions that cannot be refreshed are searched as they are.
  }
  TFieldDef* Def = DS->FieldDefs()->Find(FieldName);
  switch (Def->DataType()) {
    case ftString:
    case ftWideString:
      return Def->Size();
    case ftDateTime:
      return 20;
    case ftLargeint:
      return 15;
    default:
      return 10;
  }
}

bool TvqrDBDataset::HasNeutralValue(const String& Alias) {
  TDataSet* DS = GetDataSet();
  TField* F = DS ? DS->FindField(ConvertAlias(Alias)) : nullptr;
  // False only for a date-time field or a timestamp field. A missing field counts as having a
  // neutral value.
  return !dynamic_cast<TDateTimeField*>(F) && !(F && F->DataType() == ftTimeStamp);
}

TvqrFieldType TvqrDBDataset::FieldType(const String& Alias) {
  TDataSet* DS = GetDataSet();
  TField* F = DS ? DS->FindField(ConvertAlias(Alias)) : nullptr;
  // A missing field, and any field type not listed below, counts as numeric.
  if (!F) return fftNumeric;
  switch (F->DataType()) {
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
    case ftFmtMemo:
      return fftString;
    case ftBoolean:
      return fftBoolean;
    default:
      return fftNumeric;
  }
}

bool TvqrDBDataset::IsBlobField(const String& Alias) {
  OpenIfNeeded();
  bool Found = false;
  TField* F = AliasField(Alias, Found);
  return F && dynamic_cast<TBlobField*>(F);
}

void TvqrDBDataset::AssignBlobTo(const String& Alias, TObject* Obj) {
  OpenIfNeeded();
  int Index = -1;
  // An alias outside the field list raises EStringListError, formatted with the index Find left. A
  // listed field that is not a blob is ignored.
  if (!Fields()->Find(Alias, Index))
    throw EStringListError(Format(u"List index out of bounds (%d)", {Index}));
  auto* F = dynamic_cast<TBlobField*>(Fields()->Objects(Index));
  if (!F) return;
  if (auto* Wide = vqrAs<TvqrWideStrings>(Obj)) {
    // A wide memo's text is set as one piece. Other blobs go through a TStringList first, which
    // splits them into lines.
    if (F->BlobType() == ftWideMemo) {
      Wide->SetText(F->AsString());
    } else {
      TStringList Lines;
      Lines.SetText(F->AsString());
      Wide->Assign(&Lines);
    }
  } else if (auto* Stream = dynamic_cast<TStream*>(Obj)) {
    // A wide memo is written as UTF-8, and any other blob as its raw bytes. The stream is rewound
    // to 0 so its reader starts at the blob's first byte.
    const std::string Bytes =
        F->BlobType() == ftWideMemo ? StringToUtf8(F->AsString()) : F->AsBytes();
    Stream->WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    Stream->SetPosition(0);
  }
}
