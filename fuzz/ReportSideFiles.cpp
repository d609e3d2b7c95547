// ReportSideFiles.cpp - fuzz target: the files a report reads beside its template: a style
// sheet applied to a report, a variables file and a language table, each read and saved again.
#include "fuzz/FuzzTarget.h"
#include "fuzz/SharedReport.h"
#include "platform/classes/Streams.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrVariables.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartSharedReport();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const std::string_view Bytes = FuzzBytes(Data, Size);
  FuzzRun([&] {
    TvqrStyles* Sheet = FuzzReport().Styles();
    TStringStream In{Bytes};
    Sheet->LoadFromStream(&In);
    TStringStream Out{std::string_view()};
    Sheet->SaveToStream(&Out);
  });
  FuzzRun([&] {
    TvqrVariables Variables;
    TStringStream In{Bytes};
    Variables.LoadFromStream(&In);
    TStringStream Out{std::string_view()};
    Variables.SaveToStream(&Out);
  });
  FuzzRun([&] {
    TvqrResources Table;
    TStringStream In{Bytes};
    Table.LoadFromStream(&In);
    (void)Table.Get(u"1");
  });
  return 0;
}
