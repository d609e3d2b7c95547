// AppPdfExportTest.cpp - the application's three PDF commands end to end over the sample
// database: the options and save dialogs answered, the files in "Report" read back by qpdf and
// pdftotext, and a cancelled dialog leaving no file and no error box.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/AppReports.h"
#include "app/tests/AppFixture.h"
#include "platform/rtl/tests/CommandOutput.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrPreviewPages.h"
#include "report/output/vqrExportPDF.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPreview.h"
#include "report/output/vqrPreviewForm.h"
#include "report/output/vqrPreviewPageSettings.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/tests/TimeRoom.h"

namespace {


class AppPdfExport : public AppReportsFixture {
protected:
  void SetUp() override {
    AppReportsFixture::SetUp();
    Module->StartDirectory = Utf8ToString(Dir.string());
    auto A = std::make_unique<TTestDialogAnswerer>();
    Answerer = A.get();
    Previous = SetDialogService(std::move(A));
  }
  void TearDown() override {
    TCustomForm::SetModalHookForTests(nullptr);
    SetDialogService(std::move(Previous));
    AppReportsFixture::TearDown();
  }
  // The options dialog answered OK, the save dialog accepting the proposed name.
  void AcceptDialogs(int Count) {
    TCustomForm::SetModalHookForTests([](TCustomForm* Form) { Form->SetModalResult(mrOk); });
    for (int I = 0; I < Count; ++I)
      Answerer->FileAnswers.push_back([](TFileDialogRequest& R) {
        R.Files = {R.FileName};
        return true;
      });
  }
  std::string Text(const String& Path, int* Code) {
    const std::string P = StringToUtf8(Path);
    // A copy for looking at the pages (pdftoppm).
    if (const char* Keep = std::getenv("VORENTA_PDF_KEEP"))
      CommandOutput("cp '" + P + "' " + Keep + "-" + std::to_string(++FKept) + ".pdf");
    CommandOutput("qpdf --check '" + P + "' 2>&1", Code);
    return CommandOutput("pdftotext '" + P + "' - 2>/dev/null");
  }

  TTestDialogAnswerer* Answerer = nullptr;
  int FKept = 0;
  std::unique_ptr<IDialogService> Previous;
};

}  // namespace

TEST_F(AppPdfExport, TheThreeCommandsWriteReadableFilesIntoReport) {
  AcceptDialogs(3);
  GoToOrder(3);
  const String Order = Module->ExportOrderPdf();
  const String Colours = Module->ExportColourPriceListPdf();
  const String Materials = Module->ExportMaterialPriceListPdf();
  EXPECT_TRUE(Boxes.empty());
  const String Folder = Utf8ToString((Dir / "Report").string()) + u"/";
  EXPECT_EQ(Order.substr(0, Folder.size() + 3), Folder + u"№ 7");
  EXPECT_EQ(Colours, Folder + u"Прайс на каталог цвета от " + DateToStr(Date()) + u".pdf");
  EXPECT_EQ(Materials, Folder + u"Прайс на лакокрасочные материалы от " + DateToStr(Date()) + u".pdf");
  int Code = -1;
  const std::string OrderText = Text(Order, &Code);
  EXPECT_EQ(Code, 0);
  // Every text of the order is searchable: its number, the group names, the rows and totals;
  // nothing is written as a picture.
  for (const char* S : {"Заказ № 7", "К 10-01", "Л 10-02", "Эмаль ПФ база A 0,9 кг", "Паста черная 1 л",
                        "Колеровка", "Доставка", "Итого К 10-01:", "Итого по заказу", "3 510"})
    EXPECT_NE(OrderText.find(S), std::string::npos) << S << "\n" << OrderText;
  EXPECT_EQ(CommandOutput("pdfimages -list '" + StringToUtf8(Order) + "' 2>/dev/null").find(" jpeg "),
            std::string::npos);
  const std::string ColourText = Text(Colours, &Code);
  EXPECT_EQ(Code, 0);
  for (const char* S : {"Прайс на каталог цвета", "Наименование", "Цена осн.", "А 10-04 Универсальная", "121"})
    EXPECT_NE(ColourText.find(S), std::string::npos) << S << "\n" << ColourText;
  const std::string MaterialText = Text(Materials, &Code);
  EXPECT_EQ(Code, 0);
  EXPECT_NE(MaterialText.find("Эмаль ПФ база A 0,9 кг"), std::string::npos) << MaterialText;
}

// An order whose date was emptied (stored as NULL) prints its header with nothing after "от",
// not a zero or the calendar's first day.
TEST_F(AppPdfExport, AnEmptyOrderDatePrintsEmpty) {
  Exec(u"UPDATE DR_ORD SET DT=NULL WHERE ID=3");
  Module->Ord->Close();
  Module->Ord->Open();
  GoToOrder(3);
  AcceptDialogs(1);
  int Code = -1;
  const std::string Sheet = Text(Module->ExportOrderPdf(), &Code);
  EXPECT_EQ(Code, 0);
  const std::size_t At = Sheet.find("Заказ № 7 от");
  ASSERT_NE(At, std::string::npos) << Sheet;
  const std::size_t End = Sheet.find('\n', At);
  EXPECT_EQ(Sheet.substr(At, End - At), "Заказ № 7 от") << Sheet;
  EXPECT_EQ(Sheet.find("1899"), std::string::npos) << Sheet;
}

// A remark of 255 characters (51 words "з001" to "з051") in the order's one-line header box:
// the sheet shows the lines that fit wholly and none of the rest, on the report's first run and
// on the next ones (a report is kept and run again for the preview and each export).
TEST_F(AppPdfExport, ALongOrderRemarkShowsTheLinesThatFitItsBoxWhole) {
  std::u16string Remark;
  std::vector<std::string> Words;
  for (int I = 1; Remark.size() + 5 <= 255; ++I) {
    char Word[16];
    std::snprintf(Word, sizeof Word, "%03d", I);
    Words.push_back(std::string("з") + Word);
    Remark += (I > 1 ? u" " : u"") + Utf8ToString(Words.back());
  }
  Exec(u"UPDATE DR_ORD SET COMMENT='" + Remark + u"' WHERE ID=3");
  Module->Ord->Close();
  Module->Ord->Open();
  GoToOrder(3);
  AcceptDialogs(3);
  for (int Run = 1; Run <= 3; ++Run) {
    SCOPED_TRACE("run " + std::to_string(Run));
    int Code = -1;
    const std::string Sheet = Text(Module->ExportOrderPdf(), &Code);
    EXPECT_EQ(Code, 0);
    size_t Shown = 0;
    while (Shown < Words.size() && Sheet.find(Words[Shown]) != std::string::npos) ++Shown;
    // The first line whole (a few dozen words), then nothing of the words after it.
    EXPECT_GE(Shown, 10u) << Sheet;
    EXPECT_LT(Shown, Words.size()) << Sheet;
    for (size_t I = Shown; I < Words.size(); ++I)
      EXPECT_EQ(Sheet.find(Words[I]), std::string::npos) << Words[I] << "\n" << Sheet;
    // The rest of the sheet is where it was.
    for (const char* S : {"Заказ № 7", "Наименование / Примечание", "К 10-01", "Итого по заказу", "3 510"})
      EXPECT_NE(Sheet.find(S), std::string::npos) << S << "\n" << Sheet;
  }
}

TEST_F(AppPdfExport, ACancelledDialogWritesNothingAndSaysNothing) {
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) { Form->SetModalResult(mrCancel); });
  GoToOrder(3);
  EXPECT_EQ(Module->ExportOrderPdf(), u"");
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) { Form->SetModalResult(mrOk); });
  Answerer->FileAnswers.push_back([](TFileDialogRequest&) { return false; });
  EXPECT_EQ(Module->ExportColourPriceListPdf(), u"");
  EXPECT_TRUE(Boxes.empty());
  EXPECT_TRUE(std::filesystem::is_empty(Dir / "Report"));
}

// A file that cannot be written is told in one box of the program's, in Russian, with the file
// and the cause; the engine's own box (the system's sentence in English) stays shut.
TEST_F(AppPdfExport, AFailedWriteIsOneRussianBoxNamingTheFileAndTheCause) {
  namespace fs = std::filesystem;
  const fs::path Target = Dir / "Report" / StringToUtf8(u"Прайс на каталог цвета от " + DateToStr(Date()) + u".pdf");
  const struct {
    const char* Name;
    std::function<void()> Block;
    const char16_t* Cause;   // the system's own sentence may follow it
  } Cases[] = {
      {"disk full", [&] { fs::create_symlink("/dev/full", Target); }, u"нет места на диске"},
      {"a folder of that name", [&] { fs::create_directory(Target); }, u"под этим именем уже есть папка"},
      // The folder is there (a folder of the system) and takes no new file: never "not found".
      {"a folder that takes no file",
       [&] {
         fs::remove_all(Target.parent_path());
         fs::create_directory_symlink("/proc", Target.parent_path());
       },
       u"в этой папке нельзя создать файл"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    fs::create_directories(Target.parent_path());
    C.Block();
    AcceptDialogs(1);
    Boxes.clear();
    Answerer->Messages.clear();
    EXPECT_EQ(Module->ExportColourPriceListPdf(), u"");
    EXPECT_TRUE(Answerer->Messages.empty());
    ASSERT_EQ(Boxes.size(), 1u);
    EXPECT_EQ(Boxes[0].Kind, TAppBoxKind::Error);
    const String Told = u"Не удалось сохранить файл \"" + Utf8ToString(Target.string()) + u"\": " + C.Cause;
    EXPECT_EQ(Boxes[0].Text.substr(0, Told.size()), Told);
    fs::remove(Target);
  }
  fs::remove(Target.parent_path());
}

// The order's page turned to landscape in the preview ("apply to the current page") keeps every
// row, and exporting from the open preview writes the pages on screen without running the
// report again.
TEST_F(AppPdfExport, FromThePreviewAfterAPageChangeWithoutANewRun) {
  InitControls();
  Application->Initialize();
  GoToOrder(3);
  Module->PreviewOrder();
  TvqrReport* R = Real->Report(u"vqrRepOrd");
  auto* Store = static_cast<TvqrPreviewPages*>(R->PreviewPages());
  // The preview's deferred run fills the pages.
  for (time_room::TBound Bound(2500); Store->Count() == 0 && !Bound.Passed();)
    Application->ProcessMessages();
  ASSERT_GT(Store->Count(), 0);
  vqrOutputModuleInitialize();
  struct TEnd {
    ~TEnd() { vqrOutputModuleFinalize(); }
  } End;
  std::unique_ptr<TvqrPreviewForm> W(new TvqrPreviewForm(Application));
  W->SetBounds(0, 0, 900, 700);
  W->PreviewControl()->Report = R;
  W->PreviewControl()->PreviewPages = Store;
  W->Init();
  W->Show();
  int Runs = 0;
  R->SetOnBeginDoc([&](TObject*) { ++Runs; });
  auto ExportText = [&](const char* Name, std::string* Info) {
    const std::string Path = (Dir / Name).string();
    TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetShowDialog(false);
    F.SetFileName(Utf8ToString(Path));
    EXPECT_TRUE(Store->Export(&F)) << StringToUtf8(R->Errors()->Text());
    *Info = CommandOutput("pdfinfo '" + Path + "' 2>/dev/null");
    return CommandOutput("pdftotext '" + Path + "' - 2>/dev/null");
  };
  std::string Info;
  const std::string Before = ExportText("before.pdf", &Info);
  EXPECT_NE(Info.find("595.28 x 841.89"), std::string::npos) << Info;

  TCustomForm::SetModalHookForTests([](TCustomForm* Form) {
    if (auto* D = dynamic_cast<TvqrPageSettingsForm*>(Form)) {
      D->LandscapeRB->SetChecked(true);
      D->ApplyToCurRB->SetChecked(true);
    }
    Form->SetModalResult(mrOk);
  });
  W->PreviewControl()->PageSetupDlg();
  const std::string After = ExportText("after.pdf", &Info);
  EXPECT_EQ(Runs, 0);
  EXPECT_NE(Info.find("841.89 x 595.28"), std::string::npos) << Info;
  for (const char* S : {"Заказ № 7", "К 10-01", "Л 10-02", "Эмаль ПФ база A 0,9 кг", "Паста черная 1 л",
                        "Колеровка", "Доставка", "Итого К 10-01:", "Итого по заказу", "3 510"}) {
    EXPECT_NE(Before.find(S), std::string::npos) << S;
    EXPECT_NE(After.find(S), std::string::npos) << S << "\n" << After;
  }
}
