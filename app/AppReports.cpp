// AppReports.cpp - the data module's reports: the dataset adapters over its queries, the four
// templates, and the report commands it calls.
#include "app/AppReports.h"

#include "app/AppDialogs.h"
#include "app/DM_MAIN.h"
#include "app/AppMessageText.h"
#include "app/FileFailureCause.h"
#include "app/ReportTemplateFolder.h"
#include "platform/classes/Streams.h"
#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/rtl/Resources.h"
#include "platform/sqlite/ADODB.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrDBSet.h"
#include "report/core/vqrDsgnIntf.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrExportPDF.h"
#include "report/output/vqrExportXLS.h"

namespace {

const char16_t* const kReports[] = {u"vqrRepColor", u"vqrRepOrd", u"vqrRepColorPrice",
                                    u"vqrRepLKMPrice"};

// Every field of the adapter's dataset mapped to itself, so templates name fields directly.
void AliasFieldsToThemselves(TvqrDBDataset* Adapter) {
  TDataSet* DS = Adapter->DataSet();
  if (!DS && Adapter->DataSource()) DS = Adapter->DataSource()->DataSet();
  if (!DS) return;
  TStringList Aliases;
  std::vector<String> Names;
  DS->GetFieldNames(Names);
  for (const String& Name : Names) Aliases.Add(Name + u"=" + Name);
  Adapter->SetFieldAliases(&Aliases);
}

// The boxes of a page header are one line high for a text that may run longer (an order's
// 255-character remark): they show the lines that fit wholly, none cut through.
void HeaderBoxesShowWholeLines(TvqrReport* Report) {
  for (TvqrComponent* Object : Report->AllObjects())
    if (auto* Header = dynamic_cast<TvqrPageHeader*>(Object))
      for (TvqrComponent* Child : Header->Objects())
        if (auto* Memo = dynamic_cast<TvqrCustomMemoView*>(Child)) Memo->SetWholeLines(true);
}

// A test build's own template of the report, when its folder holds one.
bool ReadTemplateFromFolder(const char16_t* Report, TMemoryStream& In, String& Path) {
  const String Folder = ReportTemplateFolder();
  if (Folder.empty()) return false;
  const String File = IncludeTrailingPathDelimiter(Folder) + Report + u".xml";
  if (!FileExists(File)) return false;
  In.LoadFromFile(File);
  Path = File;
  return true;
}

}  // namespace

TAppReports::TAppReports(TDM* Module) : FModule(Module) {
  vqrModuleInitialize();
  vqrEngineModuleInitialize();
  SetErrorBoxHandler(
      [](const String&, const String& Text) { ShowAppError(RussianMessage(Text)); });
  struct TBinding {
    const char16_t* Name;
    TDataSet* DataSet;
    TDataSource* Source;
  } const Bindings[] = {
      {u"vqrDBDSColor", Module->Color, nullptr},
      {u"vqrDBDSColorRec", Module->ColorRec1, nullptr},
      {u"vqrDBDSOrd", nullptr, Module->DSOrd},
      {u"vqrDBDSROrdRec", Module->ROrdRec, nullptr},
      {u"vqrDBDColorPrice", Module->RepColor, nullptr},
      {u"vqrDBDLkmPrice", nullptr, Module->DSLKMRec},
      {u"vqrDBDSOrdRec", Module->ROrdRec, nullptr},
      {u"vqrDBDSOrdRec3", nullptr, Module->DSOrdRec3},
  };
  for (const TBinding& B : Bindings) {
    auto* Adapter = new TvqrDBDataset(Module);
    Adapter->SetName(B.Name);
    Adapter->SetUserName(B.Name);
    if (B.DataSet) Adapter->SetDataSet(B.DataSet);
    if (B.Source) Adapter->SetDataSource(B.Source);
    AliasFieldsToThemselves(Adapter);
    FAdapters.push_back(Adapter);
  }
  Adapter(u"vqrDBDSColor")->SetRangeBegin(rbCurrent);
  Adapter(u"vqrDBDSColor")->SetRangeEnd(reCurrent);
  // The module's spreadsheet filter, then its two PDF filters, with their stored settings
  // (the constructors' defaults); all register for the preview's export command in that
  // order, the first PDF filter serves ExportPdf.
  if (!Module->FindComponent(u"vqrXLSExport1"))
    (new TvqrXLSExport(Module))->SetName(u"vqrXLSExport1");
  for (const char16_t* Name : {u"vqrPDFExport1", u"vqrPDFExport2"})
    if (!Module->FindComponent(Name)) (new TvqrPDFExport(Module))->SetName(Name);
  FPdfFilter = static_cast<TvqrCustomExportFilter*>(Module->FindComponent(u"vqrPDFExport1"));
  // The second PDF filter keeps its settings but is no choice of its own: the export menu
  // lists each kind of file once.
  ExportFilterRegistry()->Unregister(
      static_cast<TvqrCustomExportFilter*>(Module->FindComponent(u"vqrPDFExport2")));
}

TAppReports::~TAppReports() { SetErrorBoxHandler(nullptr); }

// A report and its script engine are made, and its template loaded, when it is first asked
// for: the program starts without them.
TvqrReport* TAppReports::Report(const String& Name) {
  for (TvqrReport* R : FReports)
    if (SameText(R->Name(), Name)) return R;
  for (const char16_t* Known : kReports) {
    if (!SameText(Known, Name)) continue;
    if (SameText(FUnreadable, Known)) return nullptr;
    auto* R = new TvqrReport(FModule);
    R->SetName(Known);
    TMemoryStream In;
    String TemplateName = Known;
    if (!ReadTemplateFromFolder(Known, In, TemplateName)) {
      std::string_view Bytes = LoadResource("reports/" + StringToUtf8(Known) + ".xml");
      In.WriteBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
    }
    In.SetPosition(0);
    // A template that cannot be read is told in one box of the program's own, naming it; the
    // command that asked for the report then stops (no empty preview, no second box).
    const TvqrSilentMode Silent = R->EngineOptions()->NewSilentMode();
    R->EngineOptions()->SetNewSilentMode(simSilent);
    bool Loaded = false;
    try {
      R->LoadFromStream(&In);
      Loaded = R->StreamLoaded();
    } catch (const Exception&) {
      // A template cut short ends the reading with the reader's error: unreadable as well.
    }
    R->EngineOptions()->SetNewSilentMode(Silent);
    if (!Loaded) {
      delete R;
      FUnreadable = Known;
      ShowAppError(u"Не удалось прочитать шаблон отчёта \"" + TemplateName +
                   u"\": файл повреждён или имеет неверный формат");
      return nullptr;
    }
    // A run ends by reading the report back from the state saved before it (its objects made
    // anew), which leaves what no template stores at its default: each run is told again.
    R->SetOnBeginDoc([R](TObject*) { HeaderBoxesShowWholeLines(R); });
    FReports.push_back(R);
    return R;
  }
  return nullptr;
}

TvqrDBDataset* TAppReports::Adapter(const String& Name) const {
  for (TvqrDBDataset* A : FAdapters)
    if (SameText(A->Name(), Name)) return A;
  return nullptr;
}

void TAppReports::SetAdapterDataSet(const String& Name, TDataSet* DataSet) {
  if (TvqrDBDataset* A = Adapter(Name)) {
    A->SetDataSet(DataSet);
    AliasFieldsToThemselves(A);
  }
}

void TAppReports::PrepareReport(const String& Name, bool ClearLastReport) {
  FUnreadable.clear();   // every command reads an unreadable template again
  TvqrReport* R = Report(Name);
  if (!R) return;
  FNotBuilt = R->PrepareReport(ClearLastReport) ? nullptr : R;
}

bool TAppReports::TakeNotBuilt(TvqrReport* R) {
  const bool NotBuilt = R && R == FNotBuilt;
  FNotBuilt = nullptr;
  return NotBuilt;
}

void TAppReports::ShowReport(const String& Name, bool ClearLastReport) {
  TvqrReport* R = Report(Name);
  if (R && !TakeNotBuilt(R)) R->ShowReport(ClearLastReport);
}

void TAppReports::Print(const String& Name) {
  TvqrReport* R = Report(Name);
  if (R && !TakeNotBuilt(R)) R->Print();
}

TPdfExportResult TAppReports::ExportPdf(const String& Name, const String& DefaultPath,
                                        const String& FileName) {
  TPdfExportResult Result;
  TvqrReport* R = Report(Name);
  // A run cancelled or failed, or a template that could not be read (told already): no file,
  // no box.
  if (TakeNotBuilt(R) || (!R && !FUnreadable.empty())) {
    Result.Status = TPdfExportResult::psCancelled;
    return Result;
  }
  if (!R || !FPdfFilter) return Result;
  FPdfFilter->SetDefaultPath(DefaultPath);
  FPdfFilter->SetFileName(FileName);
  R->Errors()->Clear();
  auto* Pdf = dynamic_cast<TvqrPDFExport*>(FPdfFilter);
  // The data module tells a failure in one box of its own: the engine's box stays shut.
  const TvqrSilentMode Silent = R->EngineOptions()->NewSilentMode();
  R->EngineOptions()->SetNewSilentMode(simSilent);
  bool Exported = false;
  try {
    Exported = R->Export(FPdfFilter);
  } catch (...) {
    R->EngineOptions()->SetNewSilentMode(Silent);
    throw;
  }
  R->EngineOptions()->SetNewSilentMode(Silent);
  if (!Exported) {
    // The engine reports every failure in Errors; a false result without one is a dialog the
    // user cancelled.
    const String Error = R->Errors()->Text();
    if (Error.empty()) {
      Result.Status = TPdfExportResult::psCancelled;
    } else {
      Result.Path = Pdf ? Pdf->TargetFileName() : FPdfFilter->FileName();
      Result.Cause = FileFailureCause(Error, Result.Path);
    }
    return Result;
  }
  Result.Path = Pdf ? Pdf->TargetFileName() : FPdfFilter->FileName();
  if (!Result.Path.empty()) Result.Status = TPdfExportResult::psWritten;
  return Result;
}
