// PreviewFixture.h - a report of prepared pages, each with one text per line given, and the
// preview window that shows them.
#pragma once

#include <memory>
#include <vector>

#include "platform/controls/Forms.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrPreviewPages.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPreview.h"
#include "report/output/vqrPreviewForm.h"

// A report of prepared pages, each with one text per line given.
struct PreviewFixture {
  explicit PreviewFixture(const std::vector<std::vector<String>>& Pages) {
    InitControls();
    vqrOutputModuleInitialize();
    Report = std::make_unique<TvqrReport>(nullptr);
    Source = std::make_unique<TvqrReportPage>(nullptr);
    Source->SetName(u"Page1");
    Band = new TvqrMasterData(Source.get());
    Band->SetName(u"MasterData1");
    Band->SetBounds(0, 0, 700, 20);
    Memo = new TvqrMemoView(Band);
    Memo->SetName(u"Memo1");
    Memo->SetBounds(0, 0, 300, 20);
    Store()->AddSourcePage(Source.get());
    Report->Engine()->FinalPass = true;  // the pages keep every value printed
    for (const auto& Lines : Pages) {
      Store()->AddPageAction = apAdd;
      Store()->AddPage(Source.get());
      int Y = 0;
      for (const String& Line : Lines) {
        Band->SetTop(Y);
        Memo->SetText(Line);
        Store()->AddObject(Band);
        Y += 30;
      }
    }
  }
  ~PreviewFixture() {
    delete Form;
    Report.reset();
    vqrOutputModuleFinalize();
  }
  TvqrPreviewPages* Store() { return static_cast<TvqrPreviewPages*>(Report->PreviewPages()); }
  TvqrPreviewForm* Open() {
    Form = new TvqrPreviewForm(Application);
    Form->SetBounds(0, 0, 900, 700);
    TvqrPreview* P = Form->PreviewControl();
    P->Report = Report.get();
    P->PreviewPages = Store();
    Form->Init();
    Form->Show();
    return Form;
  }
  std::unique_ptr<TvqrReport> Report;
  std::unique_ptr<TvqrReportPage> Source;
  TvqrMasterData* Band;
  TvqrMemoView* Memo;
  TvqrPreviewForm* Form = nullptr;
};
