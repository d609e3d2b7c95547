// vqrPreviewKeysScreenTest.cpp - the preview window's keys on a real X server wherever the
// focus is inside it: after a click on the page, on the outline, on a tool button and after a
// PDF export from the export menu, every key of the preview's table is pressed through X input
// and judged by what it did, and the focused control is checked before and after each key.
// Runs under Xvfb (ctest label "xserver").
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrPrinter.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrExportPDF.h"
#include "report/output/vqrSearchDialog.h"
#include "report/output/tests/PreviewKeyTable.h"

namespace {

// The control with the focus: the preview window's own idea of it.
TWinControl* Focused(TvqrPreviewForm* W) { return W->ActiveControl(); }

std::string NameOf(TvqrPreviewForm* W, TWinControl* C) {
  TvqrPreview* P = W->PreviewControl();
  if (!C) return "nothing";
  if (C == P) return "the preview";
  if (C == P->Workspace) return "the page";
  if (C == P->OutlineTree) return "the outline";
  if (C == W->ToolBar) return "the tool bar";
  return ToUtf8(C->ClassName());
}

class PreviewKeysScreen : public xinput::UnderWindowManager {
protected:
  void SetUpWindows() override {
    F = std::make_unique<PreviewFixture>(LinedPages(u"строка"));
    PrintDialog = PrintDialogHook();
    OutlineEveryPage(*F, 6);
    F->Report->PreviewOptions()->SetOutlineVisible(true);
    Pdf = std::make_unique<TvqrPDFExport>(nullptr);
    Pdf->SetShowProgress(false);
    W = F->Open();
    W->SetBounds(0, 0, 900, 700);
    P = W->PreviewControl();
    xinput::FocusWindowOf(W);
    ASSERT_TRUE(xinput::WaitForWindowFocus(W));
    P->SetZoom(2);  // wider and taller than the view: it scrolls both ways
    xinput::WaitPainted();
  }
  void TearDown() override {
    if (!F) return;
    SetErrorBoxHandler(nullptr);
    SetPrintDialogHook(PrintDialog);
    TCustomForm::SetModalHookForTests(nullptr);
    if (Service) SetDialogService(std::move(Service));
    F.reset();
    Pdf.reset();
    std::filesystem::remove(PdfFile);
  }

  // Each key of the table pressed where the focus is now: its effect waited for, the focus
  // where it was.
  void EveryKeyWorks(const std::string& Where) {
    SCOPED_TRACE(Where);
    TWinControl* Focus = Focused(W);
    ASSERT_NE(Focus, nullptr);
    int Boxes = 0, PrintAsked = 0, FileDialogs = 0, Searches = 0;
    SetErrorBoxHandler([&](const String&, const String&) { ++Boxes; });
    SetPrintDialogHook([&](TvqrReport*, TvqrDuplexMode&) { return ++PrintAsked, false; });
    TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
      Searches += dynamic_cast<TvqrSearchDialog*>(Form) ? 1 : 0;
      Form->SetModalResult(mrCancel);
    });
    auto Answerer = std::make_unique<TTestDialogAnswerer>();
    TTestDialogAnswerer* Answers = Answerer.get();
    for (int I = 0; I < 2; ++I)
      Answers->FileAnswers.push_back([&](TFileDialogRequest&) { return ++FileDialogs, false; });
    Service = SetDialogService(std::move(Answerer));
    TPreviewKeyTable Table(P, u"строка");
    std::vector<TPreviewKey> Steps = Table.Keys();
    Steps.insert(Steps.end(), {
        {"ctrl+p", nullptr, [&] { return Boxes + PrintAsked == 1; }},
        {"ctrl+s", nullptr, [&] { return FileDialogs == 1; }},
        {"ctrl+o", nullptr, [&] { return FileDialogs == 2; }},
        {"ctrl+f", nullptr, [&] { return Searches == 1; }},
    });
    for (const TPreviewKey& Step : Steps) {
      if (Step.Before) Step.Before();
      xinput::WaitPainted();
      xinput::Key(Step.Name);
      EXPECT_TRUE(xinput::WaitFor(Step.Done)) << Step.Name << " did nothing with the focus on "
                                               << NameOf(W, Focused(W));
      EXPECT_EQ(Focused(W), Focus) << Step.Name << " moved the focus to " << NameOf(W, Focused(W));
    }
  }

  TvqrPrintDialogHook PrintDialog;
  std::unique_ptr<PreviewFixture> F;
  std::unique_ptr<TvqrPDFExport> Pdf;
  std::unique_ptr<IDialogService> Service;
  std::filesystem::path PdfFile = std::filesystem::temp_directory_path() / "vorenta-preview-keys.pdf";
  TvqrPreviewForm* W = nullptr;
  TvqrPreview* P = nullptr;
};

TEST_F(PreviewKeysScreen, AfterAClickOnThePage) {
  // The release ends a drag of the pages, putting them back where the press found them: the
  // keys wait for it, or the first one's scroll would be undone under a loaded machine.
  int Clicks = 0;
  const auto Outer = P->OnClick();
  P->SetOnClick([&](TObject* Sender) {
    ++Clicks;
    if (Outer) Outer(Sender);
  });
  xinput::Click(Centre(P->Workspace));
  ASSERT_TRUE(xinput::WaitFor([&] { return Clicks == 1; })) << "the click never ended";
  P->SetOnClick(Outer);
  ASSERT_TRUE(xinput::WaitFor([&] { return Focused(W) == P->Workspace; })) << NameOf(W, Focused(W));
  EveryKeyWorks("a click on the page");
}

TEST_F(PreviewKeysScreen, AfterAClickOnTheOutline) {
  TTreeView* Tree = P->OutlineTree;
  ASSERT_TRUE(Tree->Visible());
  const TPoint Second{30, Tree->RowHeight() * 3 / 2};
  ASSERT_NE(Tree->GetNodeAt(Second.X, Second.Y), nullptr);
  ASSERT_EQ(Tree->GetNodeAt(Second.X, Second.Y)->Text(), u"Страница 2");
  xinput::Click(Tree->ClientToScreen(Second));
  ASSERT_TRUE(xinput::WaitFor([&] { return P->PageNo() == 2; }));
  EXPECT_EQ(Focused(W), P) << NameOf(W, Focused(W));
  EveryKeyWorks("a click on the outline");
}

TEST_F(PreviewKeysScreen, AfterAClickOnAToolButton) {
  xinput::Click(Centre(P->Workspace));
  xinput::Click(Centre(W->NextB));
  ASSERT_TRUE(xinput::WaitFor([&] { return P->PageNo() == 2; }));
  EXPECT_EQ(Focused(W), P->Workspace) << NameOf(W, Focused(W));
  EveryKeyWorks("a click on a tool button");
}

TEST_F(PreviewKeysScreen, AfterAPdfExportFromTheExportMenu) {
  Pdf->SetDefaultPath(Utf8ToString(PdfFile.parent_path().string()) + u"/");
  Pdf->SetFileName(Utf8ToString(PdfFile.filename().string()));
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) { Form->SetModalResult(mrOk); });
  auto Answerer = std::make_unique<TTestDialogAnswerer>();
  Answerer->FileAnswers.push_back([&](TFileDialogRequest& R) {
    R.FileName = Utf8ToString(PdfFile.string());
    R.Files = {R.FileName};
    return true;
  });
  Service = SetDialogService(std::move(Answerer));
  // The focus on the preview, as the window opens: a menu dropped from the tool bar and the
  // dialogs after it must not leave it on the tool bar.
  ASSERT_EQ(Focused(W), P) << NameOf(W, Focused(W));
  ASSERT_TRUE(W->ExportB->Visible());
  // The PDF item clicked from inside the loop of the menu that drops.
  const std::string Caption = ToUtf8(Pdf->GetDescription()) + "...";
  xinput::TWhenReady Choose([] { return xinput::ShownMenu() != nullptr; },
                            [&] {
                              TPoint Item;
                              ASSERT_TRUE(xinput::MenuItemPoint(xinput::ShownMenu(), Caption, Item)) << Caption;
                              xinput::Click(Item);
                            });
  xinput::Click(W->ExportB->ClientToScreen({W->ExportB->Width() - 5, W->ExportB->Height() / 2}));
  ASSERT_TRUE(xinput::WaitFor([&] { return Choose.Ran(); }, 10000)) << "no export menu";
  ASSERT_TRUE(xinput::WaitFor([&] { return std::filesystem::exists(PdfFile) && std::filesystem::file_size(PdfFile) > 0; }))
      << "nothing exported";
  SetDialogService(std::move(Service));
  TCustomForm::SetModalHookForTests(nullptr);
  xinput::WaitFor([&] { return !xinput::ShownMenu(); });
  EXPECT_EQ(Focused(W), P) << NameOf(W, Focused(W));
  EveryKeyWorks("a PDF export");
}

}  // namespace
