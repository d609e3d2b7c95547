// AppUnreadableTemplateTest.cpp - a report template that cannot be read (a test build reads it
// from the folder VORENTA_REPORT_TEMPLATES names): one Russian box naming the file, and the
// command stops there, with no empty preview and no second box for the PDF.
#include "app/tests/AppWindowsFixture.h"

#include <cstdlib>
#include <fstream>

#include "app/DM_MAIN.h"
#include "platform/controls/Forms.h"

namespace {

class AppUnreadableTemplate : public AppWindows {
protected:
  void SetUp() override {
    AppWindows::SetUp();
    Folder = Dir / "templates";
    std::filesystem::create_directories(Folder);
    std::ofstream(Folder / "vqrRepColorPrice.xml") << "<?xml version=\"1.0\"?><broken";
    setenv("VORENTA_REPORT_TEMPLATES", Folder.c_str(), 1);
  }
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
  std::filesystem::path Folder;
};

}  // namespace

TEST_F(AppUnreadableTemplate, OneBoxNamesTheFileAndNoPreviewOpens) {
  const String Expected = u"Не удалось прочитать шаблон отчёта \"" +
                          Utf8ToString((Folder / "vqrRepColorPrice.xml").string()) +
                          u"\": файл повреждён или имеет неверный формат";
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
    EXPECT_EQ(Answerer->Messages[0].Text, Expected);
    EXPECT_EQ(Modal, 0) << "a window opened after the box";
    EXPECT_EQ(ShownForms(u"TvqrPreviewForm"), 0);
  }
}
