// ReportTemplate.cpp - fuzz target: a report template read into a report through the
// serializer, and saved again.
#include "fuzz/FuzzTarget.h"
#include "platform/classes/Streams.h"
#include "report/core/vqrClass.h"

namespace {

// One report reads every input, as the program reloads its reports' templates: making a report
// fills its script's table of every bound class and routine (each method's declaration parsed),
// some 20 ms, while reading and saving a template takes well under one. Loading replaces what
// the previous template left.
TvqrReport& FuzzReport() {
  static TvqrReport* Report = new TvqrReport(nullptr);
  return *Report;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  RegisterReportClasses();
  FuzzReport().EngineOptions()->SetNewSilentMode(simSilent);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return FuzzRun([&] {
    TvqrReport& Report = FuzzReport();
    TStringStream In{FuzzBytes(Data, Size)};
    Report.LoadFromStream(&In);
    TStringStream Out{std::string_view()};
    Report.SaveToStream(&Out);
  });
}
