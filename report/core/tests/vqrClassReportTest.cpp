// vqrClassReportTest.cpp - the report object: PrepareReport with a recording engine, the
// template restore, progress hooks, the deferred run of ShowReport, templates and parent
// templates, passwords, the data page and inheritance.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <new>

#include "platform/classes/IniFiles.h"
#include "platform/classes/Registry.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Timer.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "script/ks_iinterpreter.h"

namespace fs = std::filesystem;

namespace {

// An engine whose Run does what the test asks and writes down that it ran.
class TRecordingEngine : public TvqrCustomEngine {
public:
  // Log belongs to the fixture and is shared with the page and progress recorders, so one vector
  // shows the order of runs, clears and window events. The engine only holds its address.
  explicit TRecordingEngine(TvqrReport* R, std::vector<String>* Log)
      : TvqrCustomEngine(R), FLog(Log) {}
  // "run" is logged before OnRun is called, so a run that throws is still recorded. Without OnRun
  // the run reports success.
  bool Run() override {
    FLog->push_back(u"run");
    return OnRun ? OnRun() : true;
  }
  // Each test sets this to act inside the run: change the template, add errors, arm a memo or
  // throw.
  std::function<bool()> OnRun;

private:
  std::vector<String>* FLog;
};

// Preview pages whose Clear only logs "clear", so a test can see whether pages were cleared and in
// what order relative to the run.
class TRecordingPages : public TvqrCustomPreviewPages {
public:
  explicit TRecordingPages(TvqrReport* R, std::vector<String>* Log)
      : TvqrCustomPreviewPages(R), FLog(Log) {}
  void Clear() override { FLog->push_back(u"clear"); }

private:
  std::vector<String>* FLog;
};

// A progress window that logs being shown, each message it gets and its destruction, and never
// reports a cancel.
class TRecordingProgress : public IvqrProgressWindow {
public:
  explicit TRecordingProgress(std::vector<String>* Log) : FLog(Log) {}
  // Logged at destruction, so the log shows when the report lets go of the window relative to the
  // stop hook.
  ~TRecordingProgress() override { FLog->push_back(u"window closed"); }
  void Execute(int, const String&, bool, bool) override { FLog->push_back(u"window shown"); }
  void SetMessage(const String& Msg) override { FLog->push_back(u"window: " + Msg); }
  bool Canceled() const override { return false; }

private:
  std::vector<String>* FLog;
};

// Members initialise in declaration order. Registered runs RegisterReportClasses before the report
// exists, and Log exists before the recorders that keep its address. The constructor then installs
// the engine and pages, names the objects and adds the data page.
struct TReportFixture {
  // The comma expression runs the registration and yields true, so it can serve as a member
  // initializer.
  bool Registered = (RegisterReportClasses(), true);
  std::vector<String> Log;
  TvqrReport Report{nullptr};
  TRecordingEngine* Engine = new TRecordingEngine(&Report, &Log);
  TvqrReportPage* Page = new TvqrReportPage(&Report);
  TvqrMasterData* Band = new TvqrMasterData(Page);
  TvqrMemoView* Memo1 = new TvqrMemoView(Band);
  TvqrMemoView* Memo2 = new TvqrMemoView(Band);
  TFormatSettingsScope Russian{TFormatSettings::Russian()};

  TReportFixture() {
    Report.SetEngineForTest(Engine);
    Report.SetPreviewPagesForTest(new TRecordingPages(&Report, &Log));
    // Silent mode keeps error boxes out of the tests. Tests that check boxes switch to
    // simMessageBoxes and install a handler themselves.
    Report.EngineOptions()->SetNewSilentMode(simSilent);
    Page->SetName(u"Page1");
    Band->SetName(u"MasterData1");
    Memo1->SetName(u"Memo1");
    // This text is the template value that tests expect back after a run or a reload has changed
    // it.
    Memo1->SetText(u"как задумано");
    Memo2->SetName(u"Memo2");
    // The data page is added up front, so every saved copy of the template already holds it.
    Report.CheckDataPage();
  }

  // The answers the name indexes must give, found by walking the tree and the owned list.
  TvqrComponent* TreeSearch(const String& Name) {
    // A linear, case-insensitive walk over every object, used as the reference answer for the
    // indexed FindObject.
    for (TvqrComponent* Obj : Report.AllObjects())
      if (SameText(Obj->Name(), Name)) return Obj;
    return nullptr;
  }
  // Scans the report's owned list directly, including components outside the object tree, as the
  // reference for FindComponent.
  TComponent* ListSearch(const String& Name) {
    for (int I = 0; I < Report.ComponentCount(); ++I)
      if (SameText(Report.Components(I)->Name(), Name)) return Report.Components(I);
    return nullptr;
  }
};

// A text object that cannot be created again once armed (a failing reload).
class TExplodingMemo : public TvqrMemoView {
  VORENTA_CLASS(TExplodingMemo, TvqrMemoView)
public:
  explicit TExplodingMemo(TComponent* AOwner) : TvqrMemoView(AOwner) {
    // Armed is static, so once a run sets it, every later construction of this class throws. That
    // is how the template reload fails, and a test must clear it afterwards.
    if (Armed) throw std::runtime_error("cannot read");
  }
  static inline bool Armed = false;
};

// Appends "\n" after every entry: an empty log gives an empty string, and a single run gives
// "run\n".
String Lines(const std::vector<String>& Log) {
  String Out;
  for (const String& S : Log) Out += S + u"\n";
  return Out;
}

}  // namespace

REGISTER_CLASS(TExplodingMemo) {}

// --- PrepareReport ------------------------------------------------------------------------------

TEST(vqrPrepareReport, ARunsChangesToTheTemplateAreUndoneAndPasswordAndErrorsSurvive) {
  // The run deletes Memo2, changes Memo1's text and adds an error while returning true.
  // PrepareReport still returns false because of the error, yet the template comes back whole, and
  // the password and the error list survive the restore.
  TReportFixture F;
  F.Report.ReportOptions()->SetPassword(u"секрет");
  F.Engine->OnRun = [&F] {
    delete F.Report.FindObject(u"Memo2");
    dynamic_cast<TvqrMemoView*>(F.Report.FindObject(u"Memo1"))->SetText(u"изменено");
    F.Report.Errors()->Add(u"ошибка при построении");
    return true;
  };
  EXPECT_FALSE(F.Report.PrepareReport(true));
  auto* Memo1 = dynamic_cast<TvqrMemoView*>(F.Report.FindObject(u"Memo1"));
  ASSERT_NE(Memo1, nullptr);
  EXPECT_EQ(Memo1->Text(), u"как задумано");
  EXPECT_NE(F.Report.FindObject(u"Memo2"), nullptr);
  EXPECT_EQ(F.Report.ReportOptions()->Password(), u"секрет");
  EXPECT_EQ(F.Report.Errors()->Text(), u"ошибка при построении\r\n");
  // "clear" before "run": the preview pages are emptied before the engine starts.
  EXPECT_EQ(Lines(F.Log), u"clear\nrun\n");
}

// The item names a data set that does not exist. The run must stop before OnBeginDoc and before
// the engine, with the clDSNotExist line formatted with the missing name.
TEST(vqrPrepareReport, AMissingDataSourceStopsTheRunBeforeTheScript) {
  TReportFixture F;
  bool BeganDoc = false;
  F.Report.SetOnBeginDoc([&BeganDoc](TObject*) { BeganDoc = true; });
  auto* Item = new TvqrDataSetItem(F.Report.DataSets());
  Item->SetDataSetName(u"НетТакого");
  EXPECT_FALSE(F.Report.PrepareReport(false));
  EXPECT_FALSE(BeganDoc);
  // Empty, so not even the preview pages were cleared.
  EXPECT_EQ(Lines(F.Log), u"");
  EXPECT_EQ(F.Report.Errors()->Text(),
            Format(StringTable()->Get(u"clDSNotExist"), {String(u"НетТакого")}) + u"\r\n");
}

// The errors are added as "б" then "а", and the exception adds "б" again. The list comes out
// sorted with each text once, and a single box shows the clErrors heading followed by the lines.
TEST(vqrPrepareReport, ErrorsAreSortedEachOnceAndReportedInOneMessage) {
  TReportFixture F;
  F.Report.EngineOptions()->SetNewSilentMode(simMessageBoxes);
  std::vector<String> Boxes;
  SetErrorBoxHandler([&Boxes](const String&, const String& Text) { Boxes.push_back(Text); });
  F.Engine->OnRun = [&F]() -> bool {
    F.Report.Errors()->Add(u"б");
    F.Report.Errors()->Add(u"а");
    throw Exception(u"б");
  };
  EXPECT_FALSE(F.Report.PrepareReport(false));
  // The handler captures the local Boxes, so it is removed before any ASSERT could leave the test
  // early with the handler still pointing at it.
  SetErrorBoxHandler(nullptr);
  EXPECT_EQ(F.Report.Errors()->Text(), u"а\r\nб\r\n");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], StringTable()->Get(u"clErrors") + u"\r\nа\r\nб\r\n");
}

// "x := ;" does not compile. The engine never runs, and the only error line starts with the
// script-error prefix.
TEST(vqrPrepareReport, AScriptThatDoesNotCompileStopsTheRunWithItsMessage) {
  TReportFixture F;
  F.Report.ScriptText()->SetText(u"begin\r\n  x := ;\r\nend.");
  EXPECT_FALSE(F.Report.PrepareReport(false));
  EXPECT_EQ(Lines(F.Log), u"");
  ASSERT_EQ(F.Report.Errors()->Count(), 1);
  EXPECT_TRUE(F.Report.Errors()->Strings(0).starts_with(u"Ошибка в скрипте "));
}

// Memory running out in a run, in the engine or in a host call of the script (where it is the
// script's run-time error), ends the run with the table's line for it: one box, in Russian.
TEST(vqrPrepareReport, MemoryRunningOutEndsTheRunWithOneRussianLine) {
  // The hook is static. This guard clears it on every exit, including a failed ASSERT, so no later
  // test gets Hog.
  struct THookReset {
    ~THookReset() { TvqrReport::SetPrepareScriptHook(nullptr); }
  } HookReset;
  // The hook adds a procedure Hog whose host call throws bad_alloc, so the script case can run out
  // of memory from inside the script.
  TvqrReport::SetPrepareScriptHook([](TvqrReport* R) {
    R->Script()->AddMethod(u"procedure Hog", TksCallMethodEvent([](TObject*, TksClassRef, const String&, Variant&) -> Variant {
                             throw std::bad_alloc();
                           }));
  });
  const struct {
    const char* Name;
    const char16_t* Script;
    bool EngineRunsOut;
  } Cases[] = {{"the engine", u"begin\r\nend.", true}, {"the script", u"begin\r\n  Hog\r\nend.", false}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TReportFixture F;
    F.Report.EngineOptions()->SetNewSilentMode(simMessageBoxes);
    std::vector<String> Boxes;
    SetErrorBoxHandler([&Boxes](const String&, const String& Text) { Boxes.push_back(Text); });
    F.Report.ScriptText()->SetText(C.Script);
    if (C.EngineRunsOut) F.Engine->OnRun = []() -> bool { throw std::bad_alloc(); };
    bool Built = true;
    // bad_alloc must not escape PrepareReport. Built starts true, so the next check proves false
    // was really returned.
    EXPECT_NO_THROW(Built = F.Report.PrepareReport(false));
    SetErrorBoxHandler(nullptr);
    EXPECT_FALSE(Built);
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0], u"Были обнаружены следующие ошибки:\r\nНедостаточно памяти\r\n");
  }
}

// The temporary copy of the template is removed even when reading it back fails.
TEST(vqrPrepareReport, TheTemplateFileGoesAlsoWhenTheReloadFails) {
  // A memo that can be armed sits in the band, with the file cache on and a temp dir of its own.
  // The engine arms the memo, so reading the cached template back throws. The runtime_error must
  // reach the caller and the directory must still end up empty.
  TReportFixture F;
  RegisterClass(TExplodingMemo::ClassInfo());
  new TExplodingMemo(F.Band);
  // The process id in the name keeps parallel test processes from sharing the directory.
  const fs::path Dir = fs::temp_directory_path() / ("vqr_reload_" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  F.Report.EngineOptions()->SetUseFileCache(true);
  F.Report.EngineOptions()->SetTempDir(Utf8ToString(Dir.string()));
  F.Engine->OnRun = [] {
    TExplodingMemo::Armed = true;
    return true;
  };
  EXPECT_THROW(F.Report.PrepareReport(false), std::runtime_error);
  // Disarmed right after the call so later code that creates this class is not hit.
  TExplodingMemo::Armed = false;
  EXPECT_TRUE(fs::is_empty(Dir));
  fs::remove_all(Dir);
}

// With old-style progress, the window comes from the factory and each hook logs its name and
// value. The expected log shows the hook firing before the window at each step, and the window
// closing after the stop hook.
TEST(vqrPrepareReport, ProgressHooksRunInOrderWithTheWindowOfAnOldStyleRun) {
  TReportFixture F;
  F.Report.SetOldStyleProgress(true);
  TvqrReport::SetProgressWindowFactory(
      [&F](TvqrReport*) -> IvqrProgressWindow* { return new TRecordingProgress(&F.Log); });
  auto Hook = [&F](const char16_t* Name) {
    // Each hook keeps its own name, so the log tells start, progress and stop apart.
    return [&F, Name](TvqrReport*, TvqrProgressType, int P) {
      F.Log.push_back(String(Name) + u" " + IntToStr(P));
    };
  };
  F.Report.SetOnProgressStart(Hook(u"start"));
  F.Report.SetOnProgress(Hook(u"progress"));
  F.Report.SetOnProgressStop(Hook(u"stop"));
  F.Engine->OnRun = [&F] {
    F.Report.InternalOnProgressStart(ptRunning);
    // The expected window message assumes the final pass is under way when the progress call
    // comes.
    F.Engine->FinalPass = true;
    F.Report.InternalOnProgress(ptRunning, 1);
    F.Report.InternalOnProgressStop(ptRunning);
    return true;
  };
  EXPECT_TRUE(F.Report.PrepareReport(false));
  // The factory captures F, so it is cleared before the fixture goes away.
  TvqrReport::SetProgressWindowFactory(nullptr);
  EXPECT_EQ(Lines(F.Log), u"run\nstart 0\nwindow shown\nprogress 1\nwindow: Готовится страница 1\n"
                          u"stop 0\nwindow closed\n");
}

// ShowReport clears the pages at once but only enables the timer. The run happens once the test
// clock has advanced and messages are processed, and the timer is then off again.
TEST(vqrShowReport, TheRunStartsOnTheTimerAfterTheReportReturns) {
  InitControls();
  TReportFixture F;
  // On the test clock, the timer fires only when AdvanceTestClock moves time, not as wall time
  // passes.
  UseTestClock(true);
  F.Report.ShowReport(true);
  EXPECT_EQ(Lines(F.Log), u"clear\n");
  EXPECT_TRUE(F.Report.Timer()->Enabled());
  AdvanceTestClock(60);
  Application->ProcessMessages();
  UseTestClock(false);
  EXPECT_EQ(Lines(F.Log), u"clear\nrun\n");
  EXPECT_FALSE(F.Report.Timer()->Enabled());
}

// --- Templates ----------------------------------------------------------------------------------

TEST(vqrTemplates, APasswordIsStoredTenCodeUnitsLowerAndReadsBack) {
  // Each code unit is stored 10 lower: 'K' (0x4B) becomes 'A' (0x41).
  EXPECT_EQ(ShiftPasswordOut(u"K"), u"A");
  // A code unit below 10 wraps around.
  EXPECT_EQ(ShiftPasswordOut(String(1, u'\x05')), String(1, u'\xFFFB'));
  // ShiftPasswordIn undoes the shift, including the wrap of the low unit 0x03.
  EXPECT_EQ(ShiftPasswordIn(ShiftPasswordOut(String(u"\x03пароль"))), String(u"\x03пароль"));

  TReportFixture F;
  F.Report.ReportOptions()->SetPassword(String(1, u'\x03') + u"ab");
  TStringStream Out;
  F.Report.SaveToStream(&Out);
  EXPECT_NE(Out.DataString().find(u"ReportOptions.Password=\"\uFFF9WX\""), String::npos)
      << StringToUtf8(Out.DataString());
  // The user is asked for the password of a protected template.
  TvqrReportOptions::SetPasswordPrompt([](String& Typed) {
    // The prompt is static and gives the right password. It is cleared after the load so no other
    // test answers with it.
    Typed = String(1, u'\x03') + u"ab";
    return true;
  });
  TStringStream In(Out.DataString());
  F.Report.LoadFromStream(&In);
  TvqrReportOptions::SetPasswordPrompt(nullptr);
  EXPECT_EQ(F.Report.ReportOptions()->Password(), String(1, u'\x03') + u"ab");
}

// A wrong answer to the prompt leaves the loading report without the template's objects.
TEST(vqrTemplates, AWrongPasswordClearsTheReport) {
  TReportFixture F;
  F.Report.ReportOptions()->SetPassword(u"секрет");
  TStringStream Out;
  F.Report.SaveToStream(&Out);
  TvqrReport Other(nullptr);
  // Other is not a fixture, so it needs silent mode set here.
  Other.EngineOptions()->SetNewSilentMode(simSilent);
  TvqrReportOptions::SetPasswordPrompt([](String& Typed) {
    Typed = u"не тот";
    return true;
  });
  TStringStream In(Out.DataString());
  Other.LoadFromStream(&In);
  TvqrReportOptions::SetPasswordPrompt(nullptr);
  EXPECT_EQ(Other.FindObject(u"Memo1"), nullptr);
}

// The host's ini file, progress, file cache, silent mode and zoom must survive loading another
// report's template. What the template holds, such as ConvertNulls and its objects, comes from the
// template.
TEST(vqrTemplates, ALoadKeepsTheHostsSettings) {
  TReportFixture F;
  TStringStream Out;
  F.Report.SaveToStream(&Out);
  TvqrReport Host(nullptr);
  Host.SetIniFile(u"/tmp/host.ini");
  Host.SetShowProgress(false);
  Host.SetOldStyleProgress(true);
  Host.EngineOptions()->SetUseFileCache(true);
  Host.EngineOptions()->SetNewSilentMode(simSilent);
  Host.PreviewOptions()->SetZoom(2);
  TStringStream In(Out.DataString());
  Host.LoadFromStream(&In);
  EXPECT_EQ(Host.IniFile(), u"/tmp/host.ini");
  EXPECT_FALSE(Host.ShowProgress());
  EXPECT_TRUE(Host.OldStyleProgress());
  EXPECT_TRUE(Host.EngineOptions()->UseFileCache());
  EXPECT_EQ(double(Host.PreviewOptions()->Zoom()), 2.0);
  // What the template decides comes from the template.
  EXPECT_TRUE(Host.EngineOptions()->ConvertNulls());
  EXPECT_NE(Host.FindObject(u"Memo1"), nullptr);
}

// The closing tag does not match. That gives one "Invalid file format" line and one box, and the
// Data page is still found after the failed load.
TEST(vqrTemplates, MalformedXmlIsReportedOnceAndNothingCrashes) {
  TReportFixture F;
  F.Report.EngineOptions()->SetNewSilentMode(simMessageBoxes);
  std::vector<String> Boxes;
  SetErrorBoxHandler([&Boxes](const String&, const String& Text) { Boxes.push_back(Text); });
  TStringStream In(u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
                   u"<TvqrReport><TvqrReportPage Name=\"Page1\"></TvqrMasterData></TvqrReport>");
  F.Report.LoadFromStream(&In);
  SetErrorBoxHandler(nullptr);
  EXPECT_EQ(F.Report.Errors()->Text(), u"Invalid file format\r\n");
  EXPECT_EQ(Boxes.size(), 1u);
  EXPECT_NE(F.Report.FindObject(u"Data"), nullptr);
}

// There are three faults: an oversized Columns value, an unknown class and a RowCount of "abc".
// Each adds one line, and reading goes on, so Memo1 still gets its text. The page refuses the huge
// column count and stays at 0 columns with no positions.
TEST(vqrTemplates, UnknownClassesAndBadValuesEachAddOneLineAndReadingGoesOn) {
  TReportFixture F;
  TStringStream In(
      u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
      u"<TvqrReport><TvqrReportPage Name=\"Page1\" Columns=\"100000000\">"
      u"<TvqrNoSuchBand Name=\"X\"/><TvqrMasterData Name=\"MasterData1\" RowCount=\"abc\">"
      u"<TvqrMemoView Name=\"Memo1\" Text=\"дальше\"/></TvqrMasterData></TvqrReportPage>"
      u"</TvqrReport>");
  F.Report.LoadFromStream(&In);
  EXPECT_EQ(F.Report.Errors()->Count(), 3) << StringToUtf8(F.Report.Errors()->Text());
  auto* Memo = dynamic_cast<TvqrMemoView*>(F.Report.FindObject(u"Memo1"));
  ASSERT_NE(Memo, nullptr);
  EXPECT_EQ(Memo->Text(), u"дальше");
  auto* Page = dynamic_cast<TvqrReportPage*>(F.Report.FindObject(u"Page1"));
  EXPECT_EQ(Page->Columns(), 0);
  EXPECT_EQ(Page->ColumnPositions()->Count(), 0);
}

// NAN and INF are bad values like any other (one line each, the property keeps its value);
// sizes and spacings past what the drawing holds are held at its limit.
TEST(vqrTemplates, NonFiniteNumbersAreBadValuesAndHugeOnesAreHeld) {
  // "2,5" reads as 2.5 because the fixture sets Russian format settings. 1e300 and 1E+4000 are
  // both held at kMaxDrawingValue. Left, Top and CharSpacing keep 0, and GapX keeps a fresh memo's
  // default.
  TReportFixture F;
  TStringStream In(
      u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
      u"<TvqrReport><TvqrReportPage Name=\"Page1\"><TvqrMasterData Name=\"MasterData1\">"
      u"<TvqrMemoView Name=\"Memo1\" l=\"NAN\" t=\"-INF\" w=\"1e300\" h=\"-3e9\" CharSpacing=\"INF\" "
      u"GapX=\"nan\" GapY=\"2,5\" LineSpacing=\"1E+4000\" ParagraphGap=\"-7e12\"/>"
      u"</TvqrMasterData></TvqrReportPage></TvqrReport>");
  F.Report.LoadFromStream(&In);
  // The list holds each text once, whatever its case: "nan" is the line of "NAN".
  EXPECT_EQ(F.Report.Errors()->Text(),
            u"'-INF' is not a valid floating point value\r\n'INF' is not a valid floating point value\r\n"
            u"'NAN' is not a valid floating point value\r\n");
  auto* Memo = dynamic_cast<TvqrMemoView*>(F.Report.FindObject(u"Memo1"));
  ASSERT_NE(Memo, nullptr);
  EXPECT_EQ(Memo->Left(), 0);
  EXPECT_EQ(Memo->Top(), 0);
  EXPECT_EQ(Memo->Width(), kMaxDrawingValue);
  EXPECT_EQ(Memo->Height(), -kMaxDrawingValue);
  EXPECT_EQ(Memo->CharSpacing(), 0);
  // A memo made without an owner gives the default GapX to compare with.
  EXPECT_EQ(Memo->GapX(), TvqrMemoView(nullptr).GapX());
  EXPECT_EQ(Memo->GapY(), 2.5);
  EXPECT_EQ(Memo->LineSpacing(), kMaxDrawingValue);
  EXPECT_EQ(Memo->ParagraphGap(), -kMaxDrawingValue);
}

// The integer sizes are held by the same rule: a font's height (or its size, in points), a
// shape's curve, a line's arrow. Other integers, a colour past the limit among them, are not.
TEST(vqrTemplates, HugeIntegerSizesAreHeldAndOtherIntegersKept) {
  // Clamping is not an error, so the list stays empty. Heights, curves and arrows at the int
  // limits are held at Max. Color 536870911 is kept as given. A maximal font size becomes a height
  // within two of -Max.
  TReportFixture F;
  TStringStream In(
      u"<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n"
      u"<TvqrReport><TvqrReportPage Name=\"Page1\"><TvqrMasterData Name=\"MasterData1\">"
      u"<TvqrMemoView Name=\"Memo1\" Font.Height=\"-2147483648\" Font.Color=\"536870911\"/>"
      u"<TvqrMemoView Name=\"Memo2\" Font.Size=\"2147483647\"/>"
      u"<TvqrMemoView Name=\"Memo3\" Font.Height=\"-13\"/>"
      u"<TvqrShapeView Name=\"Shape1\" Curve=\"2147483647\"/>"
      u"<TvqrLineView Name=\"Line1\" ArrowLength=\"-2147483648\" ArrowWidth=\"99999999\"/>"
      u"</TvqrMasterData></TvqrReportPage></TvqrReport>");
  F.Report.LoadFromStream(&In);
  EXPECT_EQ(F.Report.Errors()->Text(), u"");
  auto Find = [&](const char16_t* Name) { return F.Report.FindObject(Name); };
  auto* Memo1 = dynamic_cast<TvqrMemoView*>(Find(u"Memo1"));
  auto* Memo2 = dynamic_cast<TvqrMemoView*>(Find(u"Memo2"));
  auto* Memo3 = dynamic_cast<TvqrMemoView*>(Find(u"Memo3"));
  auto* Shape = dynamic_cast<TvqrShapeView*>(Find(u"Shape1"));
  auto* Line = dynamic_cast<TvqrLineView*>(Find(u"Line1"));
  ASSERT_TRUE(Memo1 && Memo2 && Memo3 && Shape && Line);
  // kMaxDrawingValue is converted once to int for the integer properties.
  const int Max = static_cast<int>(kMaxDrawingValue);
  EXPECT_EQ(Memo1->Font()->Height(), -Max);
  EXPECT_EQ(Memo1->Font()->Color(), TColor(536870911));
  EXPECT_GE(Memo2->Font()->Height(), -Max);
  EXPECT_LT(Memo2->Font()->Height(), -Max + 2);
  EXPECT_EQ(Memo3->Font()->Height(), -13);
  EXPECT_EQ(Shape->Curve(), Max);
  EXPECT_EQ(Line->ArrowLength(), -Max);
  EXPECT_EQ(Line->ArrowWidth(), Max);
}

// CheckDataPage puts a new page first, named Data, and A moves onto it. A is placed at left 60,
// and B at left 124, top 20. A second call adds nothing. When a report page already uses "Data",
// the data page is named DataPage1 instead.
TEST(vqrTemplates, CheckDataPageAddsOneFirstAndNamesItDataWhenFree) {
  RegisterReportClasses();
  TvqrReport Report(nullptr);
  auto* Page = new TvqrReportPage(&Report);
  Page->SetName(u"Page1");
  auto* A = new TvqrUserDataSet(Page);
  auto* B = new TvqrUserDataSet(Page);
  Report.CheckDataPage();
  ASSERT_EQ(Report.PagesCount(), 2);
  EXPECT_EQ(Report.Pages(0)->Name(), u"Data");
  EXPECT_EQ(A->Parent(), Report.Pages(0));
  EXPECT_EQ(double(A->Left()), 60.0);
  EXPECT_EQ(double(B->Left()), 124.0);
  EXPECT_EQ(double(B->Top()), 20.0);
  Report.CheckDataPage();
  EXPECT_EQ(Report.PagesCount(), 2);

  TvqrReport Taken(nullptr);
  (new TvqrReportPage(&Taken))->SetName(u"Data");
  Taken.CheckDataPage();
  EXPECT_TRUE(dynamic_cast<TvqrDataPage*>(Taken.Pages(0)));
  EXPECT_EQ(Taken.Pages(0)->Name(), u"DataPage1");
}

// --- Parent templates ---------------------------------------------------------------------------

namespace {

// One directory per process, created at construction and removed with its contents at destruction,
// so each test starts with no templates from another.
struct TTemplateDir {
  fs::path Dir = fs::temp_directory_path() / ("vqr_parents_" + std::to_string(::getpid()));
  TTemplateDir() {
    RegisterReportClasses();
    fs::create_directories(Dir);
  }
  ~TTemplateDir() { fs::remove_all(Dir); }
  String Path(const char* Name) const { return Utf8ToString((Dir / Name).string()); }
  void Write(const char* Name, const std::string& Text) const {
    // Written in binary so the bytes land exactly as given. The temporary stream flushes and
    // closes at the end of the statement.
    std::ofstream(Dir / Name, std::ios::binary) << Text;
  }
};

// The XML declaration that each hand-written template starts with.
const char* Header = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"no\"?>\r\n";

}  // namespace

// The child loads the parent's objects as ancestors. Once Memo2's text is changed, the saved child
// holds only an <inherited> element with that text and none of the parent's own values, and a
// fresh load merges both.
TEST(vqrParentReport, AChildStoresOnlyItsDifferencesAndLoadsOverItsParent) {
  TTemplateDir T;
  TReportFixture Parent;
  Parent.Report.SaveToFile(T.Path("parent.xml"));

  TvqrReport Child(nullptr);
  Child.EngineOptions()->SetNewSilentMode(simSilent);
  Child.SetFileName(T.Path("child.xml"));
  // FileName is set first, and the following ASSERT expects the relative parent name to be found
  // beside it.
  Child.SetParentReport(u"parent.xml");
  ASSERT_NE(Child.FindObject(u"Memo1"), nullptr);
  EXPECT_TRUE(Child.FindObject(u"Memo1")->IsAncestor());
  dynamic_cast<TvqrMemoView*>(Child.FindObject(u"Memo2"))->SetText(u"своё");
  Child.SaveToFile(T.Path("child.xml"));

  std::ifstream In(T.Dir / "child.xml", std::ios::binary);
  // Reads the whole file as raw bytes so UTF-8 text in the literals can be matched.
  const std::string Text((std::istreambuf_iterator<char>(In)), {});
  EXPECT_NE(Text.find("<inherited Name=\"Memo2\" Text=\"своё\"/>"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("как задумано"), std::string::npos) << Text;

  TvqrReport Again(nullptr);
  Again.EngineOptions()->SetNewSilentMode(simSilent);
  Again.LoadFromFile(T.Path("child.xml"));
  EXPECT_EQ(Again.Errors()->Count(), 0) << StringToUtf8(Again.Errors()->Text());
  EXPECT_EQ(dynamic_cast<TvqrMemoView*>(Again.FindObject(u"Memo1"))->Text(), u"как задумано");
  EXPECT_EQ(dynamic_cast<TvqrMemoView*>(Again.FindObject(u"Memo2"))->Text(), u"своё");
}

// A two-file loop and a file naming itself must each end with exactly one "Circular parent report
// reference" line instead of loading without end.
TEST(vqrParentReport, ALoopOfParentsIsOneErrorLineNotEndlessRecursion) {
  TTemplateDir T;
  T.Write("a.xml", std::string(Header) + "<TvqrReport ParentReport=\"b.xml\"/>");
  T.Write("b.xml", std::string(Header) + "<TvqrReport ParentReport=\"a.xml\"/>");
  T.Write("self.xml", std::string(Header) + "<TvqrReport ParentReport=\"self.xml\"/>");
  for (const char* Name : {"a.xml", "self.xml"}) {
    SCOPED_TRACE(Name);
    TvqrReport Report(nullptr);
    Report.EngineOptions()->SetNewSilentMode(simSilent);
    Report.LoadFromFile(T.Path(Name));
    ASSERT_EQ(Report.Errors()->Count(), 1) << StringToUtf8(Report.Errors()->Text());
    EXPECT_TRUE(Report.Errors()->Strings(0).starts_with(u"Circular parent report reference: "))
        << StringToUtf8(Report.Errors()->Text());
  }
}

// The error line carries the parent's name as the template wrote it.
TEST(vqrParentReport, AMissingParentIsAnErrorLine) {
  TTemplateDir T;
  T.Write("orphan.xml", std::string(Header) + "<TvqrReport ParentReport=\"gone.xml\"/>");
  TvqrReport Report(nullptr);
  Report.EngineOptions()->SetNewSilentMode(simSilent);
  Report.LoadFromFile(T.Path("orphan.xml"));
  EXPECT_EQ(Report.Errors()->Text(), u"Parent report not found: gone.xml\r\n");
}

// In memory the parent stays an absolute path. The saved file stores it relative to the child's
// directory.
TEST(vqrParentReport, AnAbsoluteParentIsSavedRelativeToTheFile) {
  TTemplateDir T;
  TReportFixture Parent;
  Parent.Report.SaveToFile(T.Path("base.xml"));
  TvqrReport Child(nullptr);
  Child.EngineOptions()->SetNewSilentMode(simSilent);
  Child.SetParentReport(T.Path("base.xml"));
  Child.SaveToFile(T.Path("child.xml"));
  EXPECT_EQ(Child.ParentReport(), T.Path("base.xml"));
  std::ifstream In(T.Dir / "child.xml", std::ios::binary);
  const std::string Text((std::istreambuf_iterator<char>(In)), {});
  EXPECT_NE(Text.find("ParentReport=\"base.xml\""), std::string::npos) << Text;
}

// Own already has Memo1 and Memo2. imDelete drops the duplicates, leaving 2 memos, and imRename
// keeps both sets, giving 4. Either way Memo1 is the parent's, and the script gains the
// parent-script marker. Inheriting from the report's own file is refused and sets no parent.
TEST(vqrInheritFromTemplate, DeleteKeepsTheParentsObjectsRenameKeepsBothAndOwnNameIsRefused) {
  TTemplateDir T;
  TReportFixture Parent;
  Parent.Report.SaveToFile(T.Path("base.xml"));
  for (TvqrInheriteMode Mode : {imDelete, imRename}) {
    SCOPED_TRACE(int(Mode));
    TReportFixture Own;
    Own.Memo1->SetText(u"своё");
    Own.Report.SetFileName(T.Path("own.xml"));
    ASSERT_TRUE(Own.Report.InheritFromTemplate(T.Path("base.xml"), Mode));
    int Memos = 0;
    for (TvqrComponent* Obj : Own.Report.AllObjects())
      if (dynamic_cast<TvqrMemoView*>(Obj)) ++Memos;
    EXPECT_EQ(Memos, Mode == imDelete ? 2 : 4);
    EXPECT_EQ(dynamic_cast<TvqrMemoView*>(Own.Report.FindObject(u"Memo1"))->Text(),
              u"как задумано");
    EXPECT_NE(Own.Report.ScriptText()->Text().find(u"**********Script from parent report"),
              String::npos);
  }
  TReportFixture Self;
  Self.Report.SetFileName(T.Path("base.xml"));
  EXPECT_FALSE(Self.Report.InheritFromTemplate(T.Path("base.xml"), imDelete));
  EXPECT_EQ(Self.Report.ParentReport(), u"");
}

// With imDefault and duplicate names, the test expects false and Memo1 keeping its own text.
TEST(vqrInheritFromTemplate, DuplicatesWithoutADialogCancelAndRestoreTheReport) {
  TTemplateDir T;
  TReportFixture Parent;
  Parent.Report.SaveToFile(T.Path("base.xml"));
  TReportFixture Own;
  Own.Memo1->SetText(u"своё");
  Own.Report.SetFileName(T.Path("own.xml"));
  EXPECT_FALSE(Own.Report.InheritFromTemplate(T.Path("base.xml"), imDefault));
  EXPECT_EQ(dynamic_cast<TvqrMemoView*>(Own.Report.FindObject(u"Memo1"))->Text(), u"своё");
}

// --- Data sources and settings ------------------------------------------------------------------

TEST(vqrReportLookups, DataSourceNamesAliasesAndSettingsStores) {
  // Only a quoted field splits: "Строки.\"Сумма\"" finds Listed by its user name, an unknown alias
  // still returns the field, and an unquoted field gives neither. GetAlias gives the user name of
  // a listed set, the clDSNotIncl text for one outside the list, and empty for null.
  TReportFixture F;
  TvqrUserDataSet Listed(nullptr), Other(nullptr);
  Listed.SetName(u"Lines");
  Listed.SetUserName(u"Строки");
  Other.SetName(u"Other");
  F.Report.DataSets()->Add(&Listed);
  TvqrDataSet* DS = nullptr;
  String Field;
  F.Report.GetDatasetAndField(u"Строки.\"Сумма\"", DS, Field);
  EXPECT_EQ(DS, &Listed);
  EXPECT_EQ(Field, u"Сумма");
  F.Report.GetDatasetAndField(u"Нет.\"Сумма\"", DS, Field);
  EXPECT_EQ(DS, nullptr);
  EXPECT_EQ(Field, u"Сумма");
  F.Report.GetDatasetAndField(u"Строки.Сумма", DS, Field);
  EXPECT_EQ(DS, nullptr);
  EXPECT_EQ(Field, u"");
  EXPECT_EQ(F.Report.GetAlias(&Listed), u"Строки");
  EXPECT_EQ(F.Report.GetAlias(&Other), StringTable()->Get(u"clDSNotIncl"));
  EXPECT_EQ(F.Report.GetAlias(nullptr), u"");

  // With no ini file set, the store is registry-based. After SetIniFile it is file-based. The test
  // deletes each store it gets.
  std::unique_ptr<TCustomIniFile> Registry(F.Report.GetIniFile());
  EXPECT_NE(dynamic_cast<TRegistryIniFile*>(Registry.get()), nullptr);
  F.Report.SetIniFile(u"/tmp/vqr-settings.ini");
  std::unique_ptr<TCustomIniFile> File(F.Report.GetIniFile());
  EXPECT_NE(dynamic_cast<TIniFile*>(File.get()), nullptr);
}

// Clearing a large report sets its name indexes aside and fills them again with the objects
// that stay (inherited ones and owned components outside the tree). Every name must then be
// answered as a plain search of the tree and of the owned list answers it, and the freed
// names must be free again.
TEST(vqrReportClear, NamesAreAnsweredAsBySearchAfterAClearOfAManyObjectReport) {
  // Page, Band and Memo1 are marked as inherited so Clear keeps them, and Outside1 is owned but
  // outside the tree. The 38 extra memos make the report large before Clear. Every name, in any
  // case, must then match the linear searches.
  TReportFixture F;
  for (TComponent* Kept : std::initializer_list<TComponent*>{F.Page, F.Band, F.Memo1})
    Kept->SetAncestor(true);
  auto* Outside = new TComponent(&F.Report);
  Outside->SetName(u"Outside1");
  for (int I = 3; I <= 40; ++I) (new TvqrMemoView(F.Band))->SetName(u"Memo" + IntToStr(I));
  ASSERT_NE(F.Report.FindComponent(u"Memo40"), nullptr);  // the owned list is indexed by now
  F.Report.Clear();

  const std::vector<String> Names = {u"Page1", u"MasterData1", u"Memo1", u"MEMO1", u"Memo2",
                                     u"Memo3", u"Memo40", u"Outside1", u"outside1", u"Nothing"};
  for (const String& Name : Names) {
    SCOPED_TRACE(StringToUtf8(Name));
    EXPECT_EQ(F.Report.FindObject(Name), F.TreeSearch(Name));
    EXPECT_EQ(F.Report.FindComponent(Name), F.ListSearch(Name));
  }
  // The kept chain is still found by name, and the cleared Memo40 is not.
  EXPECT_NE(F.Report.FindObject(u"Memo1"), nullptr);  // the inherited chain stays
  EXPECT_EQ(F.Report.FindObject(u"Memo40"), nullptr);
  EXPECT_EQ(F.Report.FindComponent(u"Outside1"), Outside);

  // A freed name is free for a new object; a kept one is still refused.
  auto* Page = new TvqrReportPage(&F.Report);
  // Memo40's freed name can go to a page, and either index finds it in any case. Names still held
  // by kept objects are refused.
  Page->SetName(u"Memo40");
  EXPECT_EQ(F.Report.FindObject(u"memo40"), Page);
  EXPECT_EQ(F.Report.FindComponent(u"memo40"), Page);
  EXPECT_THROW(Page->SetName(u"Memo1"), Exception);
  EXPECT_THROW(Page->SetName(u"Outside1"), Exception);
}

// A template loaded into the same report again and again empties both name indexes and fills
// them once more; the names then read from the text, renamed objects and lookups given their
// hash must answer as a plain search does.
TEST(vqrReportClear, NamesAreAnsweredAsBySearchAfterEachReloadOfATemplate) {
  // Reloading the same saved template three times must keep the object count and keep both
  // indexes, plain and hashed, agreeing with the linear searches.
  TReportFixture F;
  for (int I = 3; I <= 40; ++I) (new TvqrMemoView(F.Band))->SetName(u"Memo" + IntToStr(I));
  TMemoryStream Stream;
  F.Report.SaveToStream(&Stream);
  const std::size_t ObjectCount = F.Report.AllObjects().size();
  const std::vector<String> Names = {u"Page1", u"MasterData1", u"Memo1", u"mEMO17", u"Memo40",
                                     u"Memo41", u"Renamed", u"RENAMED", u"Memo"};
  for (int Load = 0; Load < 3; ++Load) {
    // The previous load read to the end, so the stream is rewound.
    Stream.SetPosition(0);
    F.Report.LoadFromStream(&Stream);
    ASSERT_EQ(F.Report.AllObjects().size(), ObjectCount);
    // Renaming happens only on load 1. Load 2 reads the text again, so Memo17 is back and
    // "Renamed" must be gone from the indexes.
    if (Load == 1) F.Report.FindObject(u"Memo17")->SetName(u"Renamed");
    for (const String& Name : Names) {
      SCOPED_TRACE(StringToUtf8(Name) + " load " + std::to_string(Load));
      // The hash is computed here and passed in, so the hashed overloads must agree with the plain
      // ones.
      const std::size_t Hash = TComponent::NameHashOf(Name);
      EXPECT_EQ(F.Report.FindObject(Name), F.TreeSearch(Name));
      EXPECT_EQ(F.Report.FindObject(Name, Hash), F.TreeSearch(Name));
      EXPECT_EQ(F.Report.FindComponent(Name), F.ListSearch(Name));
      EXPECT_EQ(F.Report.FindComponent(Name, Hash), F.ListSearch(Name));
    }
    // Names read from the text are taken: a new object cannot have them.
    auto* Extra = new TvqrMemoView(F.Band);
    // A name read from the text is taken whatever its case.
    EXPECT_THROW(Extra->SetName(u"memo40"), Exception);
    // Deleted here so it is not among the objects counted after the next load.
    delete Extra;
  }
}
