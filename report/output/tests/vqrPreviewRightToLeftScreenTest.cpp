// vqrPreviewRightToLeftScreenTest.cpp - a report of Hebrew, Arabic and Latin lines previewed by
// an application that reads right to left, on a real X server, and printed through a private
// print server; the preview window and the printed page are photographed for a person to look
// at ($VORENTA_SCREENSHOT_DIR, else the working directory: preview-rtl.png, printed-rtl.png).
//
//   scripts/xvfb-test.sh "1024x768x24 -dpi 96" env QT_QPA_PLATFORM=xcb LC_ALL=he_IL.UTF-8
//       vorenta_report_output_tests --gtest_filter=PreviewRightToLeftScreen.*
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "PdfFixture.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/TreeView.h"
#include "platform/printing/tests/CupsFixture.h"
#include "platform/rtl/SysLocale.h"
#include "report/core/vqrPrinter.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPreview.h"
#include "report/output/vqrPreviewForm.h"

namespace {

void Pump(int Milliseconds) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  while (std::chrono::steady_clock::now() < End) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TvqrMemoView* Line(TSingleViewReport& R, int Top, const String& Text, bool RightToLeft, TvqrHAlign HAlign) {
  auto* M = R.Add<TvqrMemoView>();
  M->SetBounds(20, Top, 600, 60);
  M->Font()->SetName(u"Arial");
  M->Font()->SetSize(14);
  M->SetRTLReading(RightToLeft);
  M->SetHAlign(HAlign);
  M->SetText(Text);
  return M;
}

}  // namespace

TEST(PreviewRightToLeftScreen, PreviewWindowAndPrintedPage) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb") GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  TCupsFixture Cups;
  const std::string Why = Cups.Start();
  if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
  ASSERT_TRUE(Why.empty()) << Why;
  const char* Dir = std::getenv("VORENTA_SCREENSHOT_DIR");
  const std::filesystem::path Out = Dir ? Dir : ".";
  std::filesystem::create_directories(Out);
  // Under LC_ALL=he_IL.UTF-8 the locale says so itself; under any other the test says it.
  const bool Forced = !MiddleEastLocale();
  if (Forced) SetMiddleEastLocaleForTests(true);
  InitControls();
  Application->Initialize();
  vqrOutputModuleInitialize();
  PrinterList()->Refresh();
  Application->SetBiDiMode(bdRightToLeft);
  PinFontsForTests();
  {
    TSingleViewReport R;
    Line(R, 20, u"Paint \u05E9\u05DC\u05D5\u05DD 12 \u0645\u0631\u062D\u0628\u0627 ok", false, haLeft);
    Line(R, 90, u"\u05E6\u05D1\u05E2 \u05DC\u05D1\u05DF 10-03, \u05DE\u05D8 \u05D0\u05D7\u05D3.", true, haLeft);
    Line(R, 160, u"\u0644\u0648\u0646 \u0623\u0628\u064A\u0636 (\u0662\u0663) Interior.", true, haRight);
    R.Report()->PreviewOptions()->SetOutlineVisible(true);
    R.Report()->PreviewOptions()->SetRTLPreview(true);
    R.Store(1);

    auto* Form = new TvqrPreviewForm(Application);
    Form->SetBounds(20, 20, 960, 700);
    TvqrPreview* P = Form->PreviewControl();
    P->Report = R.Report();
    P->PreviewPages = static_cast<TvqrPreviewPages*>(R.Report()->PreviewPages());
    Form->Init();
    Form->Show();
    P->SetZoom(1);
    Pump(400);
    // The window reads from the right: the outline at the right edge, the tool bar's first
    // buttons there too.
    EXPECT_EQ(P->OutlineTree->BoundsRect().Right, P->ClientWidth());
    EXPECT_GT(Form->PrintB->Left(), Form->LastB->Left());
    SaveScreenToPng(Utf8ToString((Out / "preview-rtl.png").string()));
    delete Form;

    R.Report()->PrintOptions()->SetShowDialog(false);
    ASSERT_TRUE(R.Report()->Print());
    ASSERT_TRUE(Cups.WaitForJobs());
    const std::string Png = (Out / "printed-rtl").string();
    CommandOutput("pdftoppm -r 72 -png -singlefile -f 1 -l 1 '" + Cups.Output() + "' '" + Png + "'");
    EXPECT_TRUE(std::filesystem::exists(Png + ".png"));
  }
  FreePrinterList();
  Application->SetBiDiMode(bdLeftToRight);
  vqrOutputModuleFinalize();
  if (Forced) SetMiddleEastLocaleForTests(std::nullopt);
}
