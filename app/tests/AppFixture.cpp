// AppFixture.cpp - the sample database in a temporary folder and the recorders.
#include "app/tests/AppFixture.h"

#include <unistd.h>

#include <string>

#include "app/tests/SampleCopy.h"
#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"
#include "report/core/vqrEngine.h"

namespace fs = std::filesystem;

// Each recorder method appends one line describing its call to Calls, so tests compare the order
// of report actions as text. The data set must not be null, since its name is read.
void TReportRecorder::SetAdapterDataSet(const String& Adapter, TDataSet* DataSet) {
  Calls.push_back(u"adapter " + Adapter + u"=" + DataSet->Name());
}
void TReportRecorder::PrepareReport(const String& Report, bool ClearLastReport) {
  Calls.push_back(u"prepare " + Report + (ClearLastReport ? u" clear" : u""));
}
void TReportRecorder::ShowReport(const String& Report, bool) { Calls.push_back(u"show " + Report); }
void TReportRecorder::Print(const String& Report) { Calls.push_back(u"print " + Report); }
TPdfExportResult TReportRecorder::ExportPdf(const String& Report, const String& DefaultPath,
                                            const String& FileName) {
  Calls.push_back(u"pdf " + Report + u" " + FileName);
  TPdfExportResult Result;
  Result.Status = ExportStatus;
  // Only a written export gets a path, formed as DefaultPath and FileName joined with no separator
  // added: "/tmp/out/" and "a.pdf" give "/tmp/out/a.pdf".
  if (ExportStatus == TPdfExportResult::psWritten) Result.Path = DefaultPath + FileName;
  return Result;
}

void AppFixture::SetUp() {
  const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
  // The process id keeps test runs of several build folders at one time apart.
  Dir = fs::temp_directory_path() / (std::string("vorenta_app_") + std::to_string(::getpid()) + "_" +
                                     Info->test_suite_name() + "_" + Info->name());
  // Removing the folder first clears anything left by an earlier run with the same process id and
  // test name.
  fs::remove_all(Dir);
  fs::create_directories(Dir);
  OldDir = fs::current_path();
  // The working directory moves into the folder before the copy, so relative paths from here on
  // resolve inside it.
  fs::current_path(Dir);
  CopySampleDatabase(u"DATA/vorenta.data");
  Russian = std::make_unique<TFormatSettingsScope>(TFormatSettings::Russian());
  // Every box is recorded, but only questions get an answer. That answer is the next queued one
  // from Answers, or true once the queue is empty; other kinds return false.
  SetAppBoxHandler([this](TAppBoxKind Kind, const String& Text, const String& Caption) {
    Boxes.push_back({Kind, Text, Caption});
    if (Kind != TAppBoxKind::Question) return false;
    if (Answers.empty()) return true;
    const bool Answer = Answers.front();
    Answers.pop_front();
    return Answer;
  });
  // The module is created after the box handler and the Russian formats, so boxes shown while it
  // loads its data are recorded.
  Module = std::make_unique<TDM>(nullptr);
  Module->StartDirectory = Utf8ToString(Dir.string());
  Module->Reports = &Reports;
  Module->RefreshAllData();
}

void AppFixture::TearDown() {
  // TearDown undoes SetUp in reverse order: the module goes before the box handler it may call is
  // removed and before the folder holding its database is left and deleted.
  Module.reset();
  SetAppBoxHandler(nullptr);
  Russian.reset();
  fs::current_path(OldDir);
  fs::remove_all(Dir);
}

Variant AppFixture::Scalar(const String& Sql) {
  TADOQuery Query(nullptr);
  Query.SetConnection(Module->Connection);
  Query.SQL()->SetText(Sql);
  Query.Open();
  // Only the first field of the first row is returned, and it is read before the local query is
  // destroyed.
  return Query.Fields()->Fields(0)->Value();
}

void AppFixture::Exec(const String& Sql) { Module->Connection->Execute(Sql); }

void AppFixture::GoToColour(int Id) {
  // A failed ASSERT here returns only from this helper; the calling test goes on unless it checks
  // for a fatal failure itself.
  ASSERT_TRUE(Module->Color->Locate(u"ID", Variant(Id), TLocateOptions())) << "colour " << Id;
}

void AppFixture::GoToOrder(int Id) {
  ASSERT_TRUE(Module->Ord->Locate(u"ID", Variant(Id), TLocateOptions())) << "order " << Id;
}

void AppReportsFixture::SetUp() {
  AppFixture::SetUp();
  // A fixed clock makes any time the report engine reads the same on every run.
  TvqrEngine::SetClockForTests([] { return 46000.5; });
  Real = std::make_unique<TAppReports>(Module.get());
  // The real reports replace the recorder. TearDown puts the recorder back before destroying them,
  // so Module never points at a destroyed object.
  Module->Reports = Real.get();
}

// Nothing to undo when the test skipped before the fixture was set up.
void AppReportsFixture::TearDown() {
  if (!Real) return;
  Module->Reports = &Reports;
  Real.reset();
  TvqrEngine::SetClockForTests(nullptr);
  AppFixture::TearDown();
}
