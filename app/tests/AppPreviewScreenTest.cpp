// AppPreviewScreenTest.cpp - the colour price list shown in its preview window on a real X
// server with a window manager, photographed at 100 %, as whole pages and with the thumbnails;
// its print dialog, page settings and text search opened by clicks on the preview's buttons and
// answered by keys as a user answers them, judged by what they did: the pages in the print
// server's queue, the page's new size, the text found. Runs under Xvfb (ctest label "xserver");
// the pictures go to <test folder>/screenshots and are looked at by a person.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/AppReports.h"
#include "app/tests/AppFixture.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/printing/tests/CupsFixture.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Snapshot.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassReport.h"
#include "report/output/vqrCtrls.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPreview.h"
#include "report/output/vqrPreviewForm.h"
#include "report/output/vqrPreviewPageSettings.h"
#include "report/output/vqrPrintDialog.h"
#include "report/output/vqrSearchDialog.h"
#include "report/core/vqrPrinter.h"

namespace {

namespace fs = std::filesystem;

void Pump(int Milliseconds) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Milliseconds);
  while (std::chrono::steady_clock::now() < End) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

TPoint Centre(TControl* C) { return C->ClientToScreen({C->Width() / 2, C->Height() / 2}); }

// Clicks into an edit, rubs its text out with Backspace and types Text.
void TypeInto(TCustomEdit* Edit, const std::string& Text) {
  xinput::Click(Centre(Edit));
  xinput::WaitFor([&] { return Edit->Focused(); });
  xinput::Key("End");
  // As many as it holds before: each key is handled as it arrives, and the text shrinks.
  const size_t Held = Edit->Text().size();
  for (size_t I = 0; I < Held; ++I) xinput::Key("BackSpace");
  xinput::Type(Text);
}

class AppPreviewScreen : public AppReportsFixture {
protected:
  void SetUp() override {
    if (!xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest (run under Xvfb)";
    const std::string Why = Cups.Start();
    if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
    ASSERT_TRUE(Why.empty()) << Why;
    Manager = std::make_unique<xinput::TWindowManager>();
    ASSERT_TRUE(Manager->Running()) << "openbox did not start";
    InitControls();
    Application->Initialize();
    vqrOutputModuleInitialize();
    PrinterList()->Refresh();
    AppReportsFixture::SetUp();
  }
  void TearDown() override {
    if (!Real) return;
    AppReportsFixture::TearDown();
    vqrOutputModuleFinalize();
  }
  TCupsFixture Cups;
  std::unique_ptr<xinput::TWindowManager> Manager;
};

TEST_F(AppPreviewScreen, ColourPriceListPreviewAndItsDialogs) {
  const fs::path Out = OldDir / "screenshots";
  fs::create_directories(Out);
  auto Shot = [&](const char* Name) {
    Pump(400);
    SaveScreenToPng(Utf8ToString((Out / Name).string()));
  };
  int Pages = 0;
  auto Steps = [&](TvqrPreviewForm* W) {
    TvqrPreview* P = W->PreviewControl();
    Pump(300);  // the preview's timer prepares the report again
    for (int I = 0; I < 100 && (P->Running() || P->PageCount() == 0); ++I) Pump(50);
    Pages = P->PageCount();
    W->SetBounds(0, 0, 1280, 1000);
    P->SetZoom(1);
    Shot("x-preview-100.png");
    EXPECT_FALSE(P->Running());
    EXPECT_EQ(W->CancelB->Caption(), u"Закрыть");
    EXPECT_TRUE(W->PrintB->Enabled());
    P->SetZoomMode(zmWholePage);
    W->ZoomCB->Perform(CM_MOUSEENTER);   // the zoom box lit as under the mouse
    Shot("x-preview-whole-page.png");
    W->ZoomCB->Perform(CM_MOUSELEAVE);
    P->SetThumbnailVisible(true);
    Shot("x-preview-thumbnails.png");
    P->SetThumbnailVisible(false);
    xinput::FocusWindowOf(W);

    // Printed: two copies typed into the print dialog, confirmed by Enter.
    xinput::TModalAnswer Print([](TCustomForm* F) { return dynamic_cast<TvqrPrintDialog*>(F); },
                               [&](TCustomForm* F) {
                                 auto* D = static_cast<TvqrPrintDialog*>(F);
                                 Shot("x-print-dialog.png");
                                 EXPECT_EQ(D->PrintersCB->Text(), u"vorenta-test");
                                 TypeInto(D->CopiesE, "2");
                                 ASSERT_TRUE(xinput::WaitFor([&] { return D->CopiesE->Text() == u"2"; }));
                                 xinput::Key("Return");
                                 EXPECT_TRUE(xinput::WaitFor([&] { return D->ModalResult() != mrNone; }));
                               });
    xinput::Click(Centre(W->PrintB));
    ASSERT_TRUE(xinput::WaitFor([&] { return Print.Ran(); }, 10000)) << "no print dialog";
    ASSERT_TRUE(Cups.WaitForJobs());
    EXPECT_EQ(TCupsFixture::PdfPages(Cups.Output()), 2 * Pages);

    // Page settings: a custom size typed, landscape chosen by its button, Enter.
    xinput::TModalAnswer Settings(
        [](TCustomForm* F) { return dynamic_cast<TvqrPageSettingsForm*>(F); },
        [&](TCustomForm* F) {
          auto* D = static_cast<TvqrPageSettingsForm*>(F);
          Shot("x-page-settings.png");
          EXPECT_EQ(D->Caption(), u"Настройки страницы");
          TypeInto(D->WidthE, "15");
          TypeInto(D->HeightE, "10.5");
          xinput::Click(Centre(D->LandscapeRB));
          ASSERT_TRUE(xinput::WaitFor([&] { return D->LandscapeRB->Checked(); }));
          xinput::Key("Return");
          EXPECT_TRUE(xinput::WaitFor([&] { return D->ModalResult() != mrNone; }));
        });
    xinput::Click(Centre(W->PageSettingsB));
    ASSERT_TRUE(xinput::WaitFor([&] { return Settings.Ran(); }, 10000)) << "no page settings";
    Pump(300);
    for (int I = 0; I < 100 && P->Running(); ++I) Pump(50);
    TvqrReportPage* Page = W->Report()->PreviewPages()->Page(0);
    ASSERT_NE(Page, nullptr);
    EXPECT_EQ(Page->Orientation(), poLandscape);
    EXPECT_DOUBLE_EQ(double(Page->PaperWidth()), 105);  // the custom size turned with the page
    EXPECT_DOUBLE_EQ(double(Page->PaperHeight()), 150);

    // The text search: a colour's code typed, Enter; the preview finds it.
    vqrSearch() = TvqrSearchState();
    xinput::TModalAnswer Search([](TCustomForm* F) { return dynamic_cast<TvqrSearchDialog*>(F); },
                                [&](TCustomForm* F) {
                                  auto* D = static_cast<TvqrSearchDialog*>(F);
                                  TypeInto(D->TextE, "10-01");
                                  xinput::Key("Return");
                                  EXPECT_TRUE(xinput::WaitFor([&] { return D->ModalResult() != mrNone; }));
                                });
    ASSERT_TRUE(W->FindB->Visible());
    xinput::Click(Centre(W->FindB));
    ASSERT_TRUE(xinput::WaitFor([&] { return Search.Ran() && vqrSearch().SearchFound; }, 10000))
        << "the search found nothing";
    EXPECT_EQ(vqrSearch().SearchText, u"10-01");
    Shot("x-preview-found.png");
  };
  // A modal preview is answered once its report is prepared: the preparation runs the message
  // loop itself, and steps run from inside it would wait for it for ever.
  xinput::TModalAnswer ModalPreview([](TCustomForm* F) {
                                      auto* W = dynamic_cast<TvqrPreviewForm*>(F);
                                      return W && !W->PreviewControl()->Running();
                                    },
                                    [&](TCustomForm* F) {
                                      Steps(static_cast<TvqrPreviewForm*>(F));
                                      F->SetModalResult(mrCancel);
                                    });
  Module->PreviewColourPriceList();
  // A modeless preview: the same steps on the window now shown.
  for (int I = 0; I < Screen->FormCount() && Pages == 0; ++I)
    if (auto* W = dynamic_cast<TvqrPreviewForm*>(Screen->Forms(I))) {
      Steps(W);
      W->Close();
      Pump(100);
    }
  EXPECT_GT(Pages, 0);
}

}  // namespace
