// ReportPreparedPDF.cpp - fuzz target: a prepared-report file (.vt3) loaded into a report and
// its pages exported to PDF in memory.
#include "fuzz/ReportFuzzHost.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartReportFuzzing();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return FuzzRun([&] {
    TvqrReport Report(nullptr);
    BoundReportRun(Report);
    TMemoryStream In;
    In.WriteBuffer(Data, static_cast<Int64>(Size));
    In.SetPosition(0);
    Report.PreviewPages()->LoadFromStream(&In);
    ExportPdfInMemory(Report);
  });
}
