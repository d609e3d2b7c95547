// ReportNumberFormat.cpp - fuzz target: a text object's numeric display pattern, read once,
// against Format. The input's first line is the pattern, the rest a whole number; whenever the
// pattern read once writes the number, it must write what Format writes (a difference aborts).
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTarget.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrNumberFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  const String Input = FuzzText(Data, Size);
  const std::size_t Break = Input.find(u'\n');
  const String Pattern = Input.substr(0, Break);
  Int64 Value = static_cast<Int64>(Size) * 7919 - 50000;
  if (Break != String::npos)
    FuzzRun([&] { Value = StrToInt64(Trim(Input.substr(Break + 1))); });
  const TvqrNumberFormat Read(Pattern);
  for (const TFormatSettings& FS : {TFormatSettings::Russian(), TFormatSettings()}) {
    String Once;
    if (!Read.AppendWhole(Value, FS, Once)) continue;
    String General;
    FuzzRun([&] { General = Format(Pattern, {static_cast<Extended>(Value)}, FS); });
    if (Once != General) {
      std::fprintf(stderr, "pattern read once: [%s]\nFormat: [%s]\n", StringToUtf8(Once).c_str(),
                   StringToUtf8(General).c_str());
      std::abort();
    }
  }
  return 0;
}
