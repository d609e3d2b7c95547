// vqrExportPDFSplitBandTest.cpp - a band split over pages, prepared and exported to PDF: what a
// reader sees of a text cut between pages and of the text standing below it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "PdfFixture.h"
#include "report/core/vqrEngine.h"
#include "report/output/vqrOutputModule.h"

// A text of 170 lines (about three pages) with "tail" right below it: every line reads once,
// in order, and "tail" once, after the last line, on the last of three pages.
TEST(PdfSplitBand, TheTextBelowASplitTextReadsOnceAfterItsLastLine) {
  namespace fs = std::filesystem;
  PinFontsForTests();
  vqrOutputModuleInitialize();
  auto Report = std::make_unique<TvqrReport>(nullptr);
  Report->SetShowProgress(false);
  Report->EngineOptions()->SetDestroyForms(false);
  auto* Page = new TvqrReportPage(Report.get());
  Page->SetName(u"Page1");
  Page->SetPaperSize(9);
  auto* Data = new TvqrMasterData(Page);
  Data->SetName(u"MasterData1");
  Data->SetBounds(0, 100, 718, 40);
  Data->SetRowCount(1);
  Data->SetAllowSplit(true);
  Data->SetStretched(true);
  String Text;
  std::vector<std::string> Want;
  for (int I = 1; I <= 170; ++I) {
    Text += u"line " + IntToStr(I) + u"\r\n";
    Want.push_back("line " + std::to_string(I));
  }
  Want.push_back("tail");
  auto* Split = new TvqrMemoView(Data);
  Split->SetName(u"m1");
  Split->SetBounds(0, 0, 300, 20);
  Split->SetStretchMode(smActualHeight);
  Split->SetText(Text);
  auto* Tail = new TvqrMemoView(Data);
  Tail->SetName(u"m2");
  Tail->SetBounds(0, 20, 300, 20);
  Tail->SetText(u"tail");
  ASSERT_TRUE(Report->PrepareReport(true)) << ToUtf8(Report->Errors()->Text());

  const fs::path Dir = fs::temp_directory_path() / ("vorenta-pdfsplit-" + std::to_string(::getpid()));
  fs::create_directories(Dir);
  const std::string Pdf = (Dir / "split.pdf").string();
  TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
  F.SetShowDialog(false);
  F.SetShowProgress(false);
  F.SetFileName(Utf8ToString(Pdf));
  ASSERT_TRUE(Report->Export(&F)) << ToUtf8(Report->Errors()->Text());
  const std::string Read = CommandOutput("pdftotext '" + Pdf + "' - 2>/dev/null");
  fs::remove_all(Dir);
  std::vector<std::string> Lines;
  int Pages = 0;
  std::istringstream In(Read);
  for (std::string L; std::getline(In, L);) {
    for (; !L.empty() && L.front() == '\f'; L.erase(0, 1)) ++Pages;
    while (!L.empty() && (L.back() == ' ' || L.back() == '\f')) {
      if (L.back() == '\f') ++Pages;
      L.pop_back();
    }
    if (!L.empty()) Lines.push_back(L);
  }
  EXPECT_EQ(Lines, Want);
  EXPECT_EQ(Pages, 3);  // pdftotext ends each page with a form feed
  EXPECT_EQ(Report->PreviewPages()->Count(), 3);
}
