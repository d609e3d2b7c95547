// vqrClassAbstract.cpp - the base behaviour of the engine, outline, page-store and export-filter
// contracts; every abstract operation raises the abstract-method error.
#include "report/core/vqrClassAbstract.h"

#include "platform/classes/TypeRegistry.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrDsgnIntf.h"

// TvqrCustomEngine and TvqrCustomOutline go into the type registry with empty bodies, so they add
// no published properties here.
REGISTER_CLASS(TvqrCustomEngine) {}
REGISTER_CLASS(TvqrCustomOutline) {}

// =============================================================================================
// TvqrCustomEngine
// =============================================================================================

TvqrCustomEngine::TvqrCustomEngine(TvqrReport* AReport)
    : FReport(AReport), FNotifyList(std::make_unique<TList>()) {}

// The unique_ptr frees the notify list; FReport and FPreviewPages are plain pointers the engine
// never deletes.
TvqrCustomEngine::~TvqrCustomEngine() = default;

// Each operation a concrete engine must supply only calls vqrAbstractError, which raises, so the
// value-returning ones never reach a return; BreakAllKeep instead has an empty default in the
// header.
void TvqrCustomEngine::EndPage() { vqrAbstractError(); }
void TvqrCustomEngine::NewColumn() { vqrAbstractError(); }
void TvqrCustomEngine::NewPage() { vqrAbstractError(); }
void TvqrCustomEngine::ShowBand(TvqrBand*) { vqrAbstractError(); }
void TvqrCustomEngine::ShowBand(TClass) { vqrAbstractError(); }
Extended TvqrCustomEngine::HeaderHeight() { vqrAbstractError(); }
Extended TvqrCustomEngine::FooterHeight() { vqrAbstractError(); }
Extended TvqrCustomEngine::FreeSpace() { vqrAbstractError(); }
Variant TvqrCustomEngine::GetAggregateValue(const String&, const String&, TvqrBand*, int) {
  vqrAbstractError();
}
bool TvqrCustomEngine::Run() { vqrAbstractError(); }

// The static type of the vqrAs<TvqrBand> result selects the band-pointer overload of ShowBand, not
// the TClass one; being virtual, it runs the concrete engine's version and raises on this base
// class.
void TvqrCustomEngine::ShowBandByName(const String& BandName) {
  ShowBand(vqrAs<TvqrBand>(FReport->FindObject(BandName)));
}

// Stops nothing by itself: it only sets the report's Terminated flag, which takes effect where
// that flag is read.
void TvqrCustomEngine::StopReport() { FReport->SetTerminated(true); }

// Not stored on the engine: each call reads the report's engine options, so it follows the current
// DoublePass setting.
bool TvqrCustomEngine::DoublePass() const { return FReport->EngineOptions()->DoublePass(); }

// =============================================================================================
// TvqrCustomOutline
// =============================================================================================

TvqrCustomOutline::TvqrCustomOutline(TvqrCustomPreviewPages* APreviewPages)
    : FPreviewPages(APreviewPages) {}

// The outline's navigation contract is abstract; only Engine and PreviewPages have bodies in this
// class.
int TvqrCustomOutline::Count() const { vqrAbstractError(); }
void TvqrCustomOutline::AddItem(const String&, int) { vqrAbstractError(); }
void TvqrCustomOutline::LevelDown(int) { vqrAbstractError(); }
void TvqrCustomOutline::LevelRoot() { vqrAbstractError(); }
void TvqrCustomOutline::LevelUp() { vqrAbstractError(); }
void TvqrCustomOutline::GetItem(int, String&, int&, int&) { vqrAbstractError(); }
void TvqrCustomOutline::ShiftItems(TvqrXMLItem*, int) { vqrAbstractError(); }
TvqrXMLItem* TvqrCustomOutline::GetCurPosition() { vqrAbstractError(); }

// Reaches the engine through the page store; an outline built with a null store yields nullptr.
TvqrCustomEngine* TvqrCustomOutline::Engine() const {
  return FPreviewPages ? FPreviewPages->Engine() : nullptr;
}

// =============================================================================================
// TvqrCustomPreviewPages
// =============================================================================================

namespace {

// A function-local static is built on its first call, so it exists before any store's constructor
// reads it, whatever the static initialisation order; it is one slot for the whole process.
TvqrCustomPreviewPages::TOutlineFactory& OutlineFactory() {
  static TvqrCustomPreviewPages::TOutlineFactory Factory;
  return Factory;
}

}  // namespace

// Replaces the shared factory; stores already built keep their outline, because the constructor
// consults the factory only once.
void TvqrCustomPreviewPages::SetOutlineFactory(TOutlineFactory Factory) {
  OutlineFactory() = std::move(Factory);
}

// An empty factory leaves FOutline null, so Outline() returns nullptr. The factory gets this while
// only the base part exists, so a virtual call on it at that point reaches the abstract versions
// here and raises.
TvqrCustomPreviewPages::TvqrCustomPreviewPages(TvqrReport* AReport) : FReport(AReport) {
  if (OutlineFactory()) FOutline.reset(OutlineFactory()(this));
}

// The unique_ptr deletes the factory-made outline; FEngine is only referenced.
TvqrCustomPreviewPages::~TvqrCustomPreviewPages() = default;

int TvqrCustomPreviewPages::Count() const { vqrAbstractError(); }
TvqrReportPage* TvqrCustomPreviewPages::Page(int) { vqrAbstractError(); }
TPoint TvqrCustomPreviewPages::PageSize(int) { vqrAbstractError(); }
void TvqrCustomPreviewPages::Clear() { vqrAbstractError(); }
void TvqrCustomPreviewPages::Initialize() { vqrAbstractError(); }
void TvqrCustomPreviewPages::AddObject(TvqrComponent*) { vqrAbstractError(); }
void TvqrCustomPreviewPages::AddPage(TvqrReportPage*) { vqrAbstractError(); }
void TvqrCustomPreviewPages::AddSourcePage(TvqrReportPage*) { vqrAbstractError(); }
void TvqrCustomPreviewPages::AddToSourcePage(TvqrComponent*) { vqrAbstractError(); }
void TvqrCustomPreviewPages::BeginPass() { vqrAbstractError(); }
void TvqrCustomPreviewPages::ClearFirstPassPages() { vqrAbstractError(); }
void TvqrCustomPreviewPages::CutObjects(int) { vqrAbstractError(); }
void TvqrCustomPreviewPages::Finish() { vqrAbstractError(); }
void TvqrCustomPreviewPages::IncLogicalPageNumber() { vqrAbstractError(); }
void TvqrCustomPreviewPages::ResetLogicalPageNumber() { vqrAbstractError(); }
void TvqrCustomPreviewPages::PasteObjects(Extended, Extended) { vqrAbstractError(); }
void TvqrCustomPreviewPages::ShiftAnchors(int, int) { vqrAbstractError(); }
void TvqrCustomPreviewPages::AddPicture(TvqrReportComponent*) { vqrAbstractError(); }
bool TvqrCustomPreviewPages::BandExists(TvqrBand*) { vqrAbstractError(); }
int TvqrCustomPreviewPages::GetCurPosition() { vqrAbstractError(); }
int TvqrCustomPreviewPages::GetAnchorCurPosition() { vqrAbstractError(); }
Extended TvqrCustomPreviewPages::GetLastY(Extended) { vqrAbstractError(); }
int TvqrCustomPreviewPages::GetLogicalPageNo() { vqrAbstractError(); }
int TvqrCustomPreviewPages::GetLogicalTotalPages() { vqrAbstractError(); }
void TvqrCustomPreviewPages::AddEmptyPage(int) { vqrAbstractError(); }
void TvqrCustomPreviewPages::DeletePage(int) { vqrAbstractError(); }
void TvqrCustomPreviewPages::ModifyPage(int, TvqrReportPage*) { vqrAbstractError(); }
void TvqrCustomPreviewPages::DrawPage(int, TCanvas*, Extended, Extended, Extended, Extended) {
  vqrAbstractError();
}
void TvqrCustomPreviewPages::ObjectOver(int, int, int, int, Word, Extended, Extended, Extended,
                                        bool, int&, bool) {
  vqrAbstractError();
}
void TvqrCustomPreviewPages::AddFrom(TvqrReport*) { vqrAbstractError(); }

// Index is checked against the virtual Count first: with 3 pages, Index -1 or 3 returns nullptr
// without calling Page. Count is outside the try, so its errors propagate; from Page, only
// Exception and its subclasses become nullptr.
TvqrReportPage* TvqrCustomPreviewPages::ShowablePage(int Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  try {
    return Page(Index);
  } catch (const Exception&) {
    return nullptr;
  }
}
void TvqrCustomPreviewPages::LoadFromStream(TStream*, bool) { vqrAbstractError(); }
void TvqrCustomPreviewPages::SaveToStream(TStream*) { vqrAbstractError(); }
bool TvqrCustomPreviewPages::LoadFromFile(const String&, bool) { vqrAbstractError(); }
void TvqrCustomPreviewPages::SaveToFile(const String&) { vqrAbstractError(); }
bool TvqrCustomPreviewPages::Print() { vqrAbstractError(); }
bool TvqrCustomPreviewPages::Export(TvqrCustomExportFilter*) { vqrAbstractError(); }

// =============================================================================================
// TvqrCustomExportFilter
// =============================================================================================

REGISTER_CLASS(TvqrCustomExportFilter) {
  // The registered defaults here match the member initialisers and SetDefaults; FileName,
  // DefaultPath and OnBeginExport have none.
  Class.Property("ShowDialog", &TvqrCustomExportFilter::ShowDialog,
                 &TvqrCustomExportFilter::SetShowDialog, true)
      .Property("FileName", &TvqrCustomExportFilter::FileName, &TvqrCustomExportFilter::SetFileName)
      .Property("ExportNotPrintable", &TvqrCustomExportFilter::ExportNotPrintable,
                &TvqrCustomExportFilter::SetExportNotPrintable, false)
      .Property("UseFileCache", &TvqrCustomExportFilter::UseFileCache,
                &TvqrCustomExportFilter::SetUseFileCache, true)
      .Property("DefaultPath", &TvqrCustomExportFilter::DefaultPath,
                &TvqrCustomExportFilter::SetDefaultPath)
      .Property("ShowProgress", &TvqrCustomExportFilter::ShowProgress,
                &TvqrCustomExportFilter::SetShowProgress, true)
      .Property("OverwritePrompt", &TvqrCustomExportFilter::OverwritePrompt,
                &TvqrCustomExportFilter::SetOverwritePrompt, false)
      .Property("OnBeginExport", &TvqrCustomExportFilter::OnBeginExport,
                &TvqrCustomExportFilter::SetOnBeginExport);
}

// An owned filter is registered before SetDefaults runs, and the destructor unregisters it because
// FNoRegister stays false.
TvqrCustomExportFilter::TvqrCustomExportFilter(TComponent* AOwner) : TComponent(AOwner) {
  ExportFilterRegistry()->Register(this);
  SetDefaults();
}

// No owner, no Register call, and FNoRegister set so the destructor skips Unregister as well.
TvqrCustomExportFilter::TvqrCustomExportFilter(NoRegisterTag)
    : TComponent(nullptr), FNoRegister(true) {
  SetDefaults();
}

TvqrCustomExportFilter::~TvqrCustomExportFilter() {
  if (!FNoRegister) ExportFilterRegistry()->Unregister(this);
}

// Resets only four options, to the values their initialisers already give; ExportNotPrintable,
// FileName and DefaultPath are untouched.
void TvqrCustomExportFilter::SetDefaults() {
  FShowDialog = true;
  FUseFileCache = true;
  FShowProgress = true;
  FOverwritePrompt = false;
}

// Unlike the page and start/finish hooks, which have defaults in the header, ExportObject is
// abstract, so each concrete filter must override it.
void TvqrCustomExportFilter::ExportObject(TvqrComponent*) { vqrAbstractError(); }
