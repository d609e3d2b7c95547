// vqrScriptMemoryTest.cpp - a report whose script uses memory up in small steps (an endless
// list of texts), under a limit on the address space: the run ends with one Russian box, what
// the failed run held is given back before the box is made, and the report runs again. Each
// case in a child process, whose limit goes with it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrClassPages.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrOutputModule.h"
#include "script/tests/ks_MemoryLimit.h"

namespace {

// Room the address space gets over what the process has when the case starts, and the room
// the box must still find: far more than is left while the failed run's list is held.
constexpr size_t kRoom = size_t(48) << 20;
constexpr size_t kRoomAtTheBox = size_t(24) << 20;

// Hog, a routine of the report's script in each language, fills a list it made with texts
// (each a copy of {X}, 200 characters) for ever; {RUN} is where the program calls it.
struct THogLanguage {
  const char* Name;
  const char16_t* Language;
  const char16_t* Script;
  const char16_t* Call;
};
const THogLanguage kLanguages[] = {
    {"Pascal", u"PascalScript",
     u"function Hog(x: Variant): Integer;\r\nvar l: TStringList;\r\nbegin\r\n  l := TStringList.Create;\r\n"
     u"  while True do l.Add('{X}');\r\nend;\r\n\r\nbegin\r\n{RUN}end.",
     u"  Hog(0);\r\n"},
    {"D++", u"D++Ividaz",
     u"int Hog(Variant x) { TStringList l = TStringList.Create(); while (true) l.Add(\"{X}\"); return 0; }\r\n{ {RUN} }",
     u"Hog(0);"},
    {"JScript", u"JScript",
     u"function Hog(x) { var l = TStringList.Create(); while (true) l.Add(\"{X}\"); return 0; }\r\n{RUN}", u"Hog(0);"},
    {"Basic", u"BasicScript",
     u"Function Hog(x)\r\n  Dim l\r\n  l = TStringList.Create\r\n  While True\r\n    l.Add(\"{X}\")\r\n  Wend\r\n"
     u"  Return 0\r\nEnd Function\r\n{RUN}",
     u"Hog(0)\r\n"},
};

// Programs that make one small object a step and drop it at once, until memory runs out; each
// with a program that does nothing (in place of Call).
const THogLanguage kObjectHogs[] = {
    {"Pascal", u"PascalScript",
     u"var m: TStringList;\r\nbegin\r\n  while True do begin m := TStringList.Create; m.Add('x') end\r\nend.",
     u"begin end."},
    {"D++", u"D++Ividaz", u"TStringList m;\r\n{ while (true) { m = TStringList.Create(); m.Add(\"x\"); } }", u"{ }"},
    {"JScript", u"JScript", u"var m;\r\nwhile (true) { m = TStringList.Create(); m.Add(\"x\"); }", u""},
    {"Basic", u"BasicScript", u"Dim m\r\nWhile True\r\n  m = TStringList.Create\r\n  m.Add(\"x\")\r\nWend", u""},
};

// Where the report runs Hog: every way a report's run runs script code.
enum class TScriptPlace { Program, BandEvent, Expression, StopEvent };
const struct {
  const char* Name;
  TScriptPlace Place;
} kPlaces[] = {{"its program", TScriptPlace::Program},
               {"a band's event", TScriptPlace::BandEvent},
               {"a text's expression", TScriptPlace::Expression},
               {"the report's stop event", TScriptPlace::StopEvent}};

String HogScript(const THogLanguage& L, TScriptPlace Place) {
  String S = L.Script;
  S.replace(S.find(u"{X}"), 3, String(200, u'x'));
  S.replace(S.find(u"{RUN}"), 5, Place == TScriptPlace::Program ? String(L.Call) : String());
  return S;
}

// A one-page report of a title band, shown in the old progress style so that the progress box
// is up while the script runs.
std::unique_ptr<TvqrReport> HogReport(const THogLanguage& L, TScriptPlace Place) {
  auto R = std::make_unique<TvqrReport>(nullptr);
  R->EngineOptions()->SetDestroyForms(false);
  R->EngineOptions()->SetNewSilentMode(simMessageBoxes);
  R->SetOldStyleProgress(true);
  R->SetShowProgress(true);
  auto* Page = new TvqrReportPage(R.get());
  Page->SetName(u"Page1");
  auto* Title = new TvqrReportTitle(Page);
  Title->SetName(u"ReportTitle1");
  Title->SetBounds(0, 20, 700, 40);
  auto* Memo = new TvqrMemoView(Title);
  Memo->SetName(u"Memo1");
  Memo->SetBounds(0, 0, 300, 20);
  Memo->SetText(Place == TScriptPlace::Expression ? u"[Hog(0)]" : u"Прайс");
  if (Place == TScriptPlace::BandEvent) Title->SetOnBeforePrint(u"Hog");
  if (Place == TScriptPlace::StopEvent) R->OnStopReport = u"Hog";
  R->SetScriptLanguage(L.Language);
  R->ScriptText()->SetText(HogScript(L, Place));
  return R;
}

// Runs the case twice under the limit; exits 0 when each run ended in one box telling the lack
// of memory, with room for the block at the box, and 1 (after a line on the error output)
// otherwise; 2 when the limit cannot be set.
[[noreturn]] void RunUnderTheLimit(const THogLanguage& L, TScriptPlace Place) {
  if (!LimitAddressSpace(kRoom)) std::_Exit(2);
  std::vector<std::string> Boxes;
  bool RoomAtEveryBox = true;
  SetErrorBoxHandler([&](const String&, const String& Text) {
    RoomAtEveryBox = RoomAtEveryBox && RoomFor(kRoomAtTheBox);
    Boxes.push_back(StringToUtf8(Text));
  });
  auto Report = HogReport(L, Place);
  bool Built = false;
  for (int Run = 0; Run < 2; ++Run) Built = Built || Report->PrepareReport(true);
  Report.reset();
  SetErrorBoxHandler(nullptr);
  const std::string Told = "Были обнаружены следующие ошибки:\r\nНедостаточно памяти\r\n";
  const bool Ok = !Built && RoomAtEveryBox && Boxes == std::vector<std::string>{Told, Told};
  if (!Ok) {
    std::fprintf(stderr, "built %d, room at every box %d, %zu boxes:", Built, RoomAtEveryBox, Boxes.size());
    for (const std::string& B : Boxes) std::fprintf(stderr, " [%s]", B.c_str());
    std::fprintf(stderr, "\n");
  }
  std::fflush(stderr);
  std::_Exit(Ok ? 0 : 1);
}

// The process's resident memory, in bytes.
size_t ResidentBytes() {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmRSS:", 0) == 0) return std::stoul(Line.substr(6)) * 1024;
  return 0;
}

// The report of Hog's program with the program L instead, run once with a program that does
// nothing (the language and the classes are known from then on), then twice under the limit;
// exits 0 when each of the two ended in one box telling the lack of memory and left the
// resident memory within a tenth of what it was before them, 1 otherwise.
[[noreturn]] void RunObjectHogUnderTheLimit(const THogLanguage& L) {
  if (!LimitAddressSpace(kRoom)) std::_Exit(2);
  std::vector<std::string> Boxes;
  SetErrorBoxHandler([&](const String&, const String& Text) { Boxes.push_back(StringToUtf8(Text)); });
  auto Report = HogReport(kLanguages[0], TScriptPlace::Program);
  Report->SetScriptLanguage(L.Language);
  Report->ScriptText()->SetText(L.Call);
  bool Built = !Report->PrepareReport(true);
  Report->ScriptText()->SetText(L.Script);
  const size_t Before = ResidentBytes();
  size_t Most = 0;
  for (int Run = 0; Run < 2; ++Run) {
    Built = Built || Report->PrepareReport(true);
    Most = std::max(Most, ResidentBytes());
  }
  Report.reset();
  SetErrorBoxHandler(nullptr);
  const std::string Told = "Были обнаружены следующие ошибки:\r\nНедостаточно памяти\r\n";
  const bool Ok = !Built && Most <= Before + Before / 10 && Boxes == std::vector<std::string>{Told, Told};
  if (!Ok)
    std::fprintf(stderr, "built %d, resident %zu KB before, %zu KB after, %zu boxes\n", Built, Before >> 10,
                 Most >> 10, Boxes.size());
  std::fflush(stderr);
  std::_Exit(Ok ? 0 : 1);
}

class ReportScriptMemory : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    vqrOutputModuleInitialize();
    vqrEngineModuleInitialize();
  }
  void TearDown() override { vqrOutputModuleFinalize(); }
};

}  // namespace

// Each place a test of its own, so that the places run side by side: each case fills the
// room twice, in four languages.
class ReportScriptMemoryAt : public ReportScriptMemory, public ::testing::WithParamInterface<size_t> {};

// Not under the address sanitizer: its allocator ends the process where new would throw
// std::bad_alloc.
TEST_P(ReportScriptMemoryAt, AScriptThatUsesMemoryUpEndsItsRunInOneBoxAndTheReportRunsAgain) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's new ends the process when memory runs out";
#endif
  const auto& P = kPlaces[GetParam()];
  for (const THogLanguage& L : kLanguages) {
    SCOPED_TRACE(std::string(L.Name) + ", " + P.Name);
    EXPECT_EXIT(RunUnderTheLimit(L, P.Place), ::testing::ExitedWithCode(0), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Places, ReportScriptMemoryAt, ::testing::Range(size_t(0), std::size(kPlaces)),
                         [](const ::testing::TestParamInfo<size_t>& Info) {
                           std::string Name = kPlaces[Info.param].Name;
                           std::replace(Name.begin(), Name.end(), ' ', '_');
                           Name.erase(std::remove(Name.begin(), Name.end(), '\''), Name.end());
                           return Name;
                         });

// One small object a step, each dropped at once: a failed run frees every one of them, however
// many, and the memory they took is the process's again after the box.
TEST_F(ReportScriptMemory, AScriptThatMakesObjectsUntilMemoryRunsOutGivesThemAllBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's new ends the process when memory runs out";
#endif
  for (const THogLanguage& L : kObjectHogs) {
    SCOPED_TRACE(L.Name);
    EXPECT_EXIT(RunObjectHogUnderTheLimit(L), ::testing::ExitedWithCode(0), "");
  }
}
