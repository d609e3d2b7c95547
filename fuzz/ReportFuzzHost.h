// ReportFuzzHost.h - a report set up for fuzzing: no window or dialog shows, the run is bounded
// in script lines, time and pages, and the result is exported to PDF in memory.
#pragma once

#include <chrono>
#include <memory>

#include "fuzz/FuzzTarget.h"
#include "platform/classes/Streams.h"
#include "platform/controls/Dialogs.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrClassOptions.h"
#include "report/output/vqrExportPDF.h"
#include "report/output/vqrOutputModule.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_isysrtti.h"

// Every dialog a report or its script asks for is cancelled at once.
class TFuzzDialogs : public IDialogService {
public:
  TModalResult MessageBox(const TMessageBoxRequest&) override { return mrCancel; }
  bool FileDialog(TFileDialogRequest&) override { return false; }
  bool FontDialog(TFontDialogRequest&) override { return false; }
  bool ColorDialog(TColorDialogRequest&) override { return false; }
  bool PrintDialog(TPrintDialogRequest&) override { return false; }
  bool InputQuery(TInputQueryRequest&) override { return false; }
};

inline void StartReportFuzzing() {
  vqrOutputModuleInitialize();
  // No window opens: the run's progress box and the preview stay out of a fuzz run.
  TvqrReport::SetProgressWindowFactory(nullptr);
  TvqrReport::SetPreviewWindowFactory(nullptr);
  SetDialogService(std::make_unique<TFuzzDialogs>());
  TksSysFunctions::OnShowMessage() = [](const String&) {};
}

// The host's bounds on one run: a report that goes past any of them is stopped as the user's
// Cancel stops it.
struct TReportRunBounds {
  int ScriptLines = 20000;
  int Pages = 20;
  std::chrono::milliseconds Time{2000};
};

// Silences the report's own error reporting and stops its run at the bounds. The template's data
// sources belong to the program that made it: those missing here are left out, so that the run
// goes on without their data.
inline void BoundReportRun(TvqrReport& Report, const TReportRunBounds& Bounds = {}) {
  for (int I = Report.DataSets()->Count() - 1; I >= 0; --I)
    if (!Report.DataSets()->Items(I)->DataSet()) Report.DataSets()->TCollection::Delete(I);
  Report.SetShowProgress(false);
  Report.EngineOptions()->SetNewSilentMode(simSilent);
  Report.Engine()->OnRunDialog = [](TObject*) {};
  const auto Deadline = std::chrono::steady_clock::now() + Bounds.Time;
  auto Lines = std::make_shared<int>(0);
  Report.Script()->SetOnRunLine([&Report, Lines, Bounds, Deadline](TksScript* Sender, const String&,
                                                                   const String&) {
    if (++*Lines > Bounds.ScriptLines ||
        (*Lines % 256 == 0 && std::chrono::steady_clock::now() > Deadline)) {
      Report.SetTerminated(true);
      Sender->Terminate();
    }
  });
  Report.SetOnProgress([Bounds, Deadline](TvqrReport* Sender, TvqrProgressType, int Progress) {
    if (Progress > Bounds.Pages || std::chrono::steady_clock::now() > Deadline)
      Sender->SetTerminated(true);
  });
}

// The report's prepared pages written as a PDF document into memory.
inline void ExportPdfInMemory(TvqrReport& Report) {
  TMemoryStream Out;
  TvqrPDFExport Filter(TvqrCustomExportFilter::NoRegisterTag{});
  Filter.SetShowDialog(false);
  Filter.SetShowProgress(false);
  Filter.SetOpenAfterExport(false);
  Filter.Stream = &Out;
  Report.Export(&Filter);
}
