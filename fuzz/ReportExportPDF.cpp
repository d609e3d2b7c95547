// ReportExportPDF.cpp - fuzz target: a report template (its bands, memo texts with expressions
// and its script in any of the four languages) read, prepared and exported to PDF in memory.
#include "fuzz/ReportFuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartReportFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return FuzzRun([&] {
    TvqrReport Report(nullptr);
    Report.EngineOptions()->SetNewSilentMode(simSilent);
    TStringStream In{FuzzBytes(Data, Size)};
    Report.LoadFromStream(&In);
    BoundReportRun(Report);
    if (Report.PrepareReport()) ExportPdfInMemory(Report);
  });
}
