// AppUnreadableTemplateTest.cpp - a report template that cannot be read, or whose run fails
// (a test build reads it from the folder VORENTA_REPORT_TEMPLATES names): one Russian box, and
// the command stops there, with no empty preview, no second box and no file.
#include "app/tests/AppWindowsFixture.h"

#include <cstdlib>
#include <fstream>
#include <functional>

#include "app/DM_MAIN.h"
#include "platform/controls/Forms.h"

namespace {

class AppUnreadableTemplate : public AppWindows {
protected:
  void SetUp() override {
    AppWindows::SetUp();
    Folder = Dir / "templates";
    std::filesystem::create_directories(Folder);
    setenv("VORENTA_REPORT_TEMPLATES", Folder.c_str(), 1);
  }
  void WriteTemplate(const std::string& Text) { std::ofstream(Folder / "vqrRepColorPrice.xml") << Text; }
  void TearDown() override {
    unsetenv("VORENTA_REPORT_TEMPLATES");
    AppWindows::TearDown();
  }
  static int ShownForms(const String& ClassName) {
    int Count = 0;
    for (int I = 0; I < Screen->FormCount(); ++I)
      if (Screen->Forms(I)->ClassName() == ClassName && Screen->Forms(I)->Visible()) ++Count;
    return Count;
  }
  // The colour price list's preview, then its PDF: each tells one box, which Check reads, and
  // nothing comes after it: no window, no second box, no file.
  void EachCommandTellsOneBox(const std::function<void(const String&)>& Check) {
    int Modal = 0;
    TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
      ++Modal;
      Form->SetModalResult(mrCancel);
    });
    for (int Run = 0; Run < 2; ++Run) {
      SCOPED_TRACE(Run == 0 ? "the preview" : "the PDF");
      Answerer->Messages.clear();
      Answerer->MessageAnswers = {mrOk, mrOk, mrOk};
      if (Run == 0) DM->PreviewColourPriceList();
      else EXPECT_TRUE(DM->ExportColourPriceListPdf().empty());
      Application->ProcessMessages();
      ASSERT_EQ(Answerer->Messages.size(), 1u) << Told();
      Check(Answerer->Messages[0].Text);
      EXPECT_EQ(Modal, 0) << "a window opened after the box";
      EXPECT_EQ(ShownForms(u"TvqrPreviewForm"), 0);
    }
    EXPECT_TRUE(std::filesystem::is_empty(Dir / "Report"));
  }
  std::filesystem::path Folder;
};

}  // namespace

TEST_F(AppUnreadableTemplate, OneBoxNamesTheFileAndNoPreviewOpens) {
  WriteTemplate("<?xml version=\"1.0\"?><broken");
  const String Expected = u"Не удалось прочитать шаблон отчёта \"" +
                          Utf8ToString((Folder / "vqrRepColorPrice.xml").string()) +
                          u"\": файл повреждён или имеет неверный формат";
  EachCommandTellsOneBox([&](const String& Text) { EXPECT_EQ(Text, Expected); });
}

// A run that fails (its script does not compile) is told once: the preview that would follow
// it, and whose timer would run it again, does not open; the PDF is not written.
TEST_F(AppUnreadableTemplate, AFailedRunIsToldOnceAndNoPreviewOpens) {
  WriteTemplate("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                "<TvqrReport Version=\"4.9.38\" ScriptLanguage=\"PascalScript\" "
                "ScriptText.Text=\"begin&#13;&#10;  x := 1&#13;&#10;  x := 2&#13;&#10;end.\">"
                "<TvqrReportPage Name=\"Page1\" PaperWidth=\"210\" PaperHeight=\"297\" PaperSize=\"9\">"
                "<TvqrReportTitle Name=\"ReportTitle1\" Height=\"40\" Left=\"0\" Top=\"20\" Width=\"718\"/>"
                "</TvqrReportPage></TvqrReport>\n");
  EachCommandTellsOneBox([](const String& Text) {
    EXPECT_TRUE(Text.starts_with(u"Были обнаружены следующие ошибки:\r\nОшибка в скрипте 3:")) << StringToUtf8(Text);
  });
}
