// vqrClassOptions.cpp - the option objects, the password prompt, named connections and the
// dataset list.
#include "report/core/vqrClassOptions.h"

#include "platform/classes/Registry.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrUtils.h"

using namespace vqrclass_detail;

// Each entry names a published property with its getter and setter, and most add a trailing value.
// For ConvertNulls, DoublePass and IgnoreDevByZero, that value matches what Clear assigns. The
// other fields are not touched by Clear.
REGISTER_CLASS(TvqrEngineOptions) {
  using E = TvqrEngineOptions;
  Class.Property("ConvertNulls", &E::ConvertNulls, &E::SetConvertNulls, true)
      .Property("DoublePass", &E::DoublePass, &E::SetDoublePass, false)
      .Property("MaxMemSize", &E::MaxMemSize, &E::SetMaxMemSize, 10)
      .Property("PrintIfEmpty", &E::PrintIfEmpty, &E::SetPrintIfEmpty, true)
      .Property("SilentMode", &E::SilentMode, &E::SetSilentMode, false)
      .Property("NewSilentMode", &E::NewSilentMode, &E::SetNewSilentMode,
                simMessageBoxes)
      .Property("TempDir", &E::TempDir, &E::SetTempDir)
      .Property("UseFileCache", &E::UseFileCache, &E::SetUseFileCache, false)
      .Property("IgnoreDevByZero", &E::IgnoreDevByZero,
                &E::SetIgnoreDevByZero, false);
}

// The trailing values for OutlineExpand, OutlineVisible, OutlineWidth (120), PagesInCache (50) and
// ThumbnailVisible match the values Clear assigns to those five fields.
REGISTER_CLASS(TvqrPreviewOptions) {
  using P = TvqrPreviewOptions;
  Class.Property("AllowEdit", &P::AllowEdit, &P::SetAllowEdit, true)
      .Property("Buttons", &P::Buttons, &P::SetButtons)
      .Property("DoubleBuffered", &P::DoubleBuffered,
                &P::SetDoubleBuffered, true)
      .Property("Maximized", &P::Maximized, &P::SetMaximized, true)
      .Property("MDIChild", &P::MDIChild, &P::SetMDIChild, false)
      .Property("Modal", &P::Modal, &P::SetModal, true)
      .Property("OutlineExpand", &P::OutlineExpand,
                &P::SetOutlineExpand, true)
      .Property("OutlineVisible", &P::OutlineVisible,
                &P::SetOutlineVisible, false)
      .Property("OutlineWidth", &P::OutlineWidth, &P::SetOutlineWidth, 120)
      .Property("PagesInCache", &P::PagesInCache, &P::SetPagesInCache, 50)
      .Property("ThumbnailVisible", &P::ThumbnailVisible,
                &P::SetThumbnailVisible, false)
      .Property("ShowCaptions", &P::ShowCaptions, &P::SetShowCaptions, false)
      .Property("Zoom", &P::Zoom, &P::SetZoom)
      .Property("ZoomMode", &P::ZoomMode, &P::SetZoomMode, zmDefault)
      .Property("PictureCacheInFile", &P::PictureCacheInFile,
                &P::SetPictureCacheInFile, false);
}

// PageNumbers, Printer, PrintOnSheet and SwapPageSize are registered without a trailing value,
// unlike the other print properties.
REGISTER_CLASS(TvqrPrintOptions) {
  using P = TvqrPrintOptions;
  Class.Property("Copies", &P::Copies, &P::SetCopies, 1)
      .Property("Collate", &P::Collate, &P::SetCollate, true)
      .Property("PageNumbers", &P::PageNumbers, &P::SetPageNumbers)
      .Property("Printer", &P::Printer, &P::SetPrinter)
      .Property("PrintMode", &P::PrintMode, &P::SetPrintMode, pmDefault)
      .Property("PrintOnSheet", &P::PrintOnSheet, &P::SetPrintOnSheet)
      .Property("PrintPages", &P::PrintPages, &P::SetPrintPages, ppAll)
      .Property("Reverse", &P::Reverse, &P::SetReverse, false)
      .Property("ShowDialog", &P::ShowDialog, &P::SetShowDialog, true)
      .Property("SwapPageSize", &P::SwapPageSize, &P::SetSwapPageSize)
      .Stored(false);
}

// CreateDate and LastChange go through DateTimeProperty rather than Property. The other report
// fields, Password included, are plain properties.
REGISTER_CLASS(TvqrReportOptions) {
  using R = TvqrReportOptions;
  Class.Property("Author", &R::Author, &R::SetAuthor)
      .Property("Compressed", &R::Compressed, &R::SetCompressed, false)
      .Property("ConnectionName", &R::ConnectionName,
                &R::SetConnectionName)
      .DateTimeProperty("CreateDate", &R::CreateDate,
                        &R::SetCreateDate)
      .Property("Description", &R::Description, &R::SetDescription)
      .Property("InitString", &R::InitString, &R::SetInitString)
      .DateTimeProperty("LastChange", &R::LastChange,
                        &R::SetLastChange)
      .Property("Name", &R::Name, &R::SetName)
      .Property("Password", &R::Password, &R::SetPassword)
      .Property("Picture", &R::Picture, &R::SetPicture)
      .Property("VersionBuild", &R::VersionBuild, &R::SetVersionBuild)
      .Property("VersionMajor", &R::VersionMajor, &R::SetVersionMajor)
      .Property("VersionMinor", &R::VersionMinor, &R::SetVersionMinor)
      .Property("VersionRelease", &R::VersionRelease,
                &R::SetVersionRelease);
}

// DataSetName is the only published property of an item. Its setter resolves the name to a dataset
// only when the item sits in a report's list.
REGISTER_CLASS(TvqrDataSetItem) {
  Class.Property("DataSetName", &TvqrDataSetItem::DataSetName, &TvqrDataSetItem::SetDataSetName);
}

// The list registers no properties of its own. What it holds is carried by its items' DataSetName
// values.
REGISTER_CLASS(TvqrReportDataSets) {}

// =============================================================================================
// Engine options
// =============================================================================================

TvqrEngineOptions::TvqrEngineOptions() { Clear(); }

// Only these three fields are reset. MaxMemSize, PrintIfEmpty, SilentMode, TempDir and
// UseFileCache keep whatever they held before the call.
void TvqrEngineOptions::Clear() {
  FConvertNulls = true;
  FIgnoreDevByZero = false;
  FDoublePass = false;
}

// A source that vqrAs cannot turn into engine options yields null and leaves this object
// unchanged.
void TvqrEngineOptions::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrEngineOptions>(Source);
  if (!Src) return;
  FConvertNulls = Src->FConvertNulls;
  FDoublePass = Src->FDoublePass;
  FMaxMemSize = Src->FMaxMemSize;
  FPrintIfEmpty = Src->FPrintIfEmpty;
  FSilentMode = Src->FSilentMode;
  FTempDir = Src->FTempDir;
  FUseFileCache = Src->FUseFileCache;
  FIgnoreDevByZero = Src->FIgnoreDevByZero;
}

// =============================================================================================
// Preview options
// =============================================================================================

TvqrPreviewButtons TvqrPreviewOptions::DefaultButtons() {
  // The default set depends on enum order: it holds every button whose value lies from pbPrint to
  // pbExportQuick inclusive. A button declared outside that range is never on by default.
  TvqrPreviewButtons Result;
  for (int B = pbPrint; B <= pbExportQuick; ++B) Result.Include(static_cast<TvqrPreviewButton>(B));
  return Result;
}

// Clear does not touch FButtons, so the constructor sets the default buttons separately after
// calling it.
TvqrPreviewOptions::TvqrPreviewOptions() {
  Clear();
  FButtons = DefaultButtons();
}

// Only the outline, page cache and thumbnail settings are reset. Buttons, zoom, window mode and
// editing flags keep their current values.
void TvqrPreviewOptions::Clear() {
  FOutlineExpand = true;
  FOutlineVisible = false;
  FOutlineWidth = 120;
  FPagesInCache = 50;
  FThumbnailVisible = false;
}

// FRTLPreview is copied here even though it is not among the registered properties. It therefore
// travels with Assign but not with streaming through those properties.
void TvqrPreviewOptions::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrPreviewOptions>(Source);
  if (!Src) return;
  FAllowEdit = Src->FAllowEdit;
  FButtons = Src->FButtons;
  FDoubleBuffered = Src->FDoubleBuffered;
  FMaximized = Src->FMaximized;
  FMDIChild = Src->FMDIChild;
  FModal = Src->FModal;
  FOutlineExpand = Src->FOutlineExpand;
  FOutlineVisible = Src->FOutlineVisible;
  FOutlineWidth = Src->FOutlineWidth;
  FPagesInCache = Src->FPagesInCache;
  FThumbnailVisible = Src->FThumbnailVisible;
  FShowCaptions = Src->FShowCaptions;
  FZoom = Src->FZoom;
  FZoomMode = Src->FZoomMode;
  FPictureCacheInFile = Src->FPictureCacheInFile;
  FRTLPreview = Src->FRTLPreview;
}

// =============================================================================================
// Print options
// =============================================================================================

TvqrPrintOptions::TvqrPrintOptions() { Clear(); }

// Clear puts every print setting back to a fixed starting state, including the page list and the
// page-on-sheet fields.
void TvqrPrintOptions::Clear() {
  FCopies = 1;
  FCollate = true;
  FPageNumbers.clear();
  FPagesOnSheet = 0;
  // The printer name is read through ResText, so the default printer entry follows whatever the
  // string table holds for that key.
  FPrinter = ResText(u"prDefault");
  FPrintMode = pmDefault;
  FPrintOnSheet = 0;
  FPrintPages = ppAll;
  FReverse = false;
  FShowDialog = true;
  FSplicingLine = 3;
}

void TvqrPrintOptions::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrPrintOptions>(Source);
  if (!Src) return;
  FCopies = Src->FCopies;
  FCollate = Src->FCollate;
  FPageNumbers = Src->FPageNumbers;
  FPrinter = Src->FPrinter;
  FPrintMode = Src->FPrintMode;
  FPrintOnSheet = Src->FPrintOnSheet;
  FPrintPages = Src->FPrintPages;
  FReverse = Src->FReverse;
  FShowDialog = Src->FShowDialog;
  FSplicingLine = Src->FSplicingLine;
}

// =============================================================================================
// Report options
// =============================================================================================

namespace {

// One prompt is shared by every report's options. It is built on first use and replaced only
// through SetPasswordPrompt.
TvqrReportOptions::TvqrPasswordPrompt& PasswordPrompt() {
  static TvqrReportOptions::TvqrPasswordPrompt Prompt;
  return Prompt;
}

}  // namespace

// A mutable reference is returned, so callers can redirect the connections lookup.
// vqrModuleFinalize writes this same starting value back.
String& vqrConnectionsKey() {
  static String Key = u"\\Software\\Quillerant\\Connections";
  return Key;
}

// The prompt is moved into the shared slot, so it affects the next CheckPassword of every report,
// not only this one.
void TvqrReportOptions::SetPasswordPrompt(TvqrPasswordPrompt Prompt) {
  PasswordPrompt() = std::move(Prompt);
}

// Both dates take a single Now() reading, so a fresh report starts with equal creation and change
// times.
TvqrReportOptions::TvqrReportOptions(TvqrReport* AReport)
    : FReport(AReport),
      FDescription(std::make_unique<TStringList>()),
      FPicture(std::make_unique<TPicture>()) {
  FCreateDate = Now();
  FLastChange = FCreateDate;
}

TvqrReportOptions::~TvqrReportOptions() = default;

// When FInfo is set, the descriptive fields (author, dates, description, picture, version)
// survive. Only the connection, init string, name and passwords are cleared.
void TvqrReportOptions::Clear() {
  if (!FInfo) {
    FAuthor.clear();
    FCompressed = false;
    FCreateDate = Now();
    FLastChange = FCreateDate;
    FDescription->Clear();
    FPicture->Assign(nullptr);
    FVersionBuild.clear();
    FVersionMajor.clear();
    FVersionMinor.clear();
    FVersionRelease.clear();
  }
  FConnectionName.clear();
  FInitString.clear();
  FName.clear();
  FPassword.clear();
  // Clearing FPrevPassword makes the next CheckPassword prompt again for any password set later.
  FPrevPassword.clear();
}

// FPrevPassword is not copied; this object keeps its own. A copied password is therefore asked for
// unless this object already accepted that exact text.
void TvqrReportOptions::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrReportOptions>(Source);
  if (!Src) return;
  FAuthor = Src->FAuthor;
  FCompressed = Src->FCompressed;
  FConnectionName = Src->FConnectionName;
  FCreateDate = Src->FCreateDate;
  FDescription->Assign(Src->FDescription.get());
  FInitString = Src->FInitString;
  FLastChange = Src->FLastChange;
  FName = Src->FName;
  FPassword = Src->FPassword;
  FPicture->Assign(Src->FPicture.get());
  FVersionBuild = Src->FVersionBuild;
  FVersionMajor = Src->FVersionMajor;
  FVersionMinor = Src->FVersionMinor;
  FVersionRelease = Src->FVersionRelease;
}

// Four places, each that can be opened: the key under the machine's and then the user's
// root, then the key with "FIB" appended under both. Every non-empty value reaches the
// handler, so the last place that holds one wins.
void TvqrReportOptions::SetConnectionName(const String& Value) {
  // The name is stored before any check, so an empty name, a missing report or a report without a
  // connection handler still records it.
  FConnectionName = Value;
  if (Value.empty() || !FReport || !FReport->OnSetConnection()) return;
  const String Keys[] = {vqrConnectionsKey(), vqrConnectionsKey() + u"FIB"};
  for (const String& Key : Keys) {
    for (HKEY Root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) {
      TRegistry Reg;
      Reg.SetRootKey(Root);
      // A place that cannot be opened read-only is skipped silently rather than ending the search.
      if (!Reg.OpenKeyReadOnly(Key)) continue;
      // The connection name is used as the value name inside the key. A missing or empty value
      // produces an empty string, which the next line ignores.
      const String Conn = Reg.ReadString(Value);
      if (!Conn.empty()) FReport->OnSetConnection()(Conn);
    }
  }
}

// For example, with Password "abc" and FPrevPassword empty, the user is prompted. Typing "abc"
// stores it as FPrevPassword, so later calls return true without prompting until the password
// changes or Clear runs.
bool TvqrReportOptions::CheckPassword() {
  if (FPassword.empty() || FPassword == FPrevPassword) return true;
  String Typed;
  // With no prompt installed, with a prompt that returns false, or with mismatched text, the check
  // fails.
  const bool Accepted = PasswordPrompt() && PasswordPrompt()(Typed) && Typed == FPassword;
  if (Accepted) {
    FPrevPassword = FPassword;
    return true;
  }
  // Without a report the failure is silent: only the false result reports it.
  if (FReport) {
    FReport->Errors()->Add(ResText(u"Invalid password"));
    // The message is the header text, a line break, and then the report's whole error list, so
    // errors added earlier appear alongside this one.
    ReportError(FReport, ResText(u"clErrors") + u"\r\n" + FReport->Errors()->Text());
  }
  return false;
}

// =============================================================================================
// Dataset list
// =============================================================================================

TvqrDataSetItem::TvqrDataSetItem(TCollection* ACollection) : TCollectionItem(ACollection) {}

namespace {

// This yields null when the item's collection is not a dataset list or when that list was built
// without a report.
TvqrReport* ItemReport(const TvqrDataSetItem* Item) {
  auto* List = vqrAs<TvqrReportDataSets>(Item->Collection());
  return List ? List->Report() : nullptr;
}

}  // namespace

// The name is copied from the dataset at this moment. The free notification is registered only
// when the item already belongs to a report's list.
void TvqrDataSetItem::SetDataSet(TvqrDataSet* Value) {
  FDataSet = Value;
  FDataSetName = Value ? Value->UserName() : String();
  // The report forgets the entry when the data source goes away.
  if (Value)
    if (TvqrReport* R = ItemReport(this)) Value->FreeNotification(R);
}

// A linked dataset's current name is preferred, so a rename is reflected. The stored name is used
// only while no dataset is linked.
String TvqrDataSetItem::DataSetName() const {
  return FDataSet ? FDataSet->UserName() : FDataSetName;
}

// An empty name unlinks the dataset. Otherwise the report resolves the name, and it receives the
// current link. Without a report, the stored name changes but the current link stays as it was.
void TvqrDataSetItem::SetDataSetName(const String& Value) {
  FDataSetName = Value;
  if (Value.empty()) {
    FDataSet = nullptr;
    return;
  }
  if (TvqrReport* R = ItemReport(this)) FDataSet = R->FindDataSet(FDataSet, Value);
}

// The list is created with the item class, so TCollection::Add makes TvqrDataSetItem objects. The
// static_casts in Items and Add rely on this.
TvqrReportDataSets::TvqrReportDataSets(TvqrReport* AReport)
    : TCollection(TvqrDataSetItem::ClassInfo()), FReport(AReport) {}

TvqrDataSetItem* TvqrReportDataSets::Items(int Index) const {
  return static_cast<TvqrDataSetItem*>(TCollection::Items(Index));
}

// The item joins the collection before SetDataSet runs, so ItemReport can find the report and
// register the free notification. Duplicates are not checked: adding a dataset twice makes two
// items, and Find returns the first.
void TvqrReportDataSets::Add(TvqrDataSet* DataSet) {
  static_cast<TvqrDataSetItem*>(TCollection::Add())->SetDataSet(DataSet);
}

TvqrDataSetItem* TvqrReportDataSets::Find(TvqrDataSet* DataSet) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->DataSet() == DataSet) return Items(I);
  return nullptr;
}

// Matching is case-insensitive through SameText and looks only at linked datasets. An item that
// holds just a name is never found here.
TvqrDataSetItem* TvqrReportDataSets::Find(const String& Name) const {
  for (int I = 0; I < Count(); ++I) {
    TvqrDataSet* DS = Items(I)->DataSet();
    if (DS && SameText(DS->UserName(), Name)) return Items(I);
  }
  return nullptr;
}

// Only the first match is deleted. An unknown name does nothing.
void TvqrReportDataSets::Delete(const String& Name) {
  if (TvqrDataSetItem* Item = Find(Name)) delete Item;
}

// Items are initialized in list order and items without a dataset are skipped. The report
// reference is set first so the dataset has it during its own Initialize.
void TvqrReportDataSets::Initialize() {
  for (int I = 0; I < Count(); ++I)
    if (TvqrDataSet* DS = Items(I)->DataSet()) {
      DS->SetReportRef(FReport);
      DS->Initialize();
    }
}

// Last initialized, first finalized: two sources over one dataset each put their handlers over
// the ones they found, so only this order leaves the dataset with its own handlers again (the
// other order left it calling into the first source, freed with the report).
void TvqrReportDataSets::Finalize() {
  // Items without a linked dataset are skipped, as in Initialize.
  for (int I = Count() - 1; I >= 0; --I)
    if (TvqrDataSet* DS = Items(I)->DataSet()) DS->Finalize();
}
