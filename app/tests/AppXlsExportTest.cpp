// AppXlsExportTest.cpp - the application's four reports exported to a workbook by the
// spreadsheet filter, fast and cell by cell, and read back with openpyxl.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "app/AppReports.h"
#include "app/tests/AppFixture.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/Spreadsheet.h"
#include "platform/shell/tests/XlsxReadBack.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrPreviewPages.h"
#include "report/output/vqrExcel.h"
#include "report/output/vqrExportMatrix.h"
#include "report/output/vqrExportXLS.h"
#include "report/output/vqrExportXLSDialog.h"
#include "report/output/vqrOutputModule.h"
#include "report/output/vqrPreview.h"
#include "report/output/vqrPreviewForm.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"

namespace fs = std::filesystem;

namespace {

class AppXlsExport : public AppReportsFixture {
protected:
  void TearDown() override {
    // Export installs a hook whose lambda captures that call's locals by reference, so the hook is
    // cleared here and cannot outlive the test that set it.
    TvqrXLSExport::SetBeforeSaveHookForTests(nullptr);
    AppReportsFixture::TearDown();
  }
  // Prepares the report and exports it; the sheet's model is handed to Check before saving.
  fs::path Export(const String& Name, bool Fast,
                  const std::function<void(TWorksheet*)>& Check = nullptr) {
    // Preparing the report before building the filter fills its preview pages, and any errors it
    // collects are printed with the failed expectation.
    Real->PrepareReport(Name, true);
    TvqrReport* R = Real->Report(Name);
    EXPECT_EQ(R->Errors()->Count(), 0) << StringToUtf8(R->Errors()->Text());
    TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetShowDialog(false);
    F.SetFastExport(Fast);
    // The suffix keeps the fast and the cell-by-cell workbooks of one report apart, so
    // TheOrderFastAndCellByCell can export both and compare them.
    const fs::path Path = Dir / (StringToUtf8(Name) + (Fast ? "-fast" : "-cells") + ".xlsx");
    F.SetFileName(Utf8ToString(Path.string()));
    // The hook receives the export object just before the workbook is saved and passes its
    // worksheet to Check; with no Check it does nothing.
    TvqrXLSExport::SetBeforeSaveHookForTests([&](TvqrExcel* E) {
      if (Check) Check(E->WorkSheet());
    });
    // Export returns false on failure, and the report's error list then explains why.
    EXPECT_TRUE(R->Export(&F)) << StringToUtf8(R->Errors()->Text());
    EXPECT_TRUE(fs::exists(Path));
    return Path;
  }
  // The cast gives the concrete page store that the preview form in
  // ThroughThePreviewsExportMenuAndTheDialog needs.
  TvqrPreviewPages* Store(const String& Name) {
    return static_cast<TvqrPreviewPages*>(Real->Report(Name)->PreviewPages());
  }

  // Count more colours named "Я 1001" ..., each with a recipe of one base.
  void AddColours(int Count) {
    // The recursive query yields I = 1..Count, so Count = 400 adds colours "Я 1001" to "Я 1400"
    // with prices 1 to 400.
    Exec(u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < " +
         IntToStr(Count) +
         u") INSERT INTO DS_COLOR (NM, COLOR_TP_ID, AM, BASE_ID, IND, PRICE1) "
         u"SELECT 'Я ' || (1000 + I), 1, 100, 1, 90, I FROM N");
    // Every colour whose name starts with "Я " gets one recipe line of amount 100, so each added
    // colour has something to price.
    Exec(u"INSERT INTO DS_COLOR_REC (COLOR_ID, LKM_TP_ID, LKM_ID, LKM_REC_ID, AM) "
         u"SELECT ID, 1, 1, 1, 100 FROM DS_COLOR WHERE NM LIKE 'Я %'");
  }

};

}  // namespace

// Both paths give the same sheet: values, merges, frames, sizes (heights at quarter points in
// the fast path), page setup; quantities and sums are numbers shown as the report showed them.
TEST_F(AppXlsExport, TheOrderFastAndCellByCell) {
  // Every check here reads the workbook through openpyxl, so without it the test is skipped rather
  // than failed.
  if (!xlsxtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  GoToOrder(3);
  Module->PreviewOrder();
  const fs::path Cells = Export(u"vqrRepOrd", false);
  const fs::path Fast = Export(u"vqrRepOrd", true);
  // The script reads the fast workbook as ws and the cell-by-cell one as other. It prints their
  // sizes, whether their merges match, how many values and borders differ, whether row heights
  // agree within 0.125 points, column widths A to E, the count of numeric cells, the title's font,
  // margins, orientation and images, and rows 8 to 11 of column B with their formats.
  const std::string Out = xlsxtest::ReadBack(
      Fast.string(),
      "other = openpyxl.load_workbook('" + Cells.string() + "').worksheets[0]\n"
      "def cells(s):\n"
      "  return {(c.row, c.column): c for row in s.iter_rows() for c in row}\n"
      "a, b = cells(ws), cells(other)\n"
      "print(ws.max_row, ws.max_column, other.max_row, other.max_column)\n"
      "print(sorted(map(str, ws.merged_cells.ranges)) == sorted(map(str, other.merged_cells.ranges)), len(ws.merged_cells.ranges))\n"
      "print(sum(1 for k in a if str(a[k].value) != str(b[k].value)))\n"
      "print(sum(1 for k in a if (a[k].border.top.style, a[k].border.left.style, a[k].border.bottom.style, a[k].border.right.style) != (b[k].border.top.style, b[k].border.left.style, b[k].border.bottom.style, b[k].border.right.style)), sum(1 for c in a.values() if c.border.left.style == 'thin'))\n"
      "print(all(abs(ws.row_dimensions[r].height - other.row_dimensions[r].height) <= 0.125 for r in range(1, ws.max_row + 1)))\n"
      "print(all(ws.column_dimensions[k].width == other.column_dimensions[k].width for k in 'ABCDE'))\n"
      "print(sum(isinstance(c.value, (int, float)) for c in a.values()), sum(isinstance(c.value, (int, float)) for c in b.values()))\n"
      "print(ws['A1'].value, ws['A1'].font.sz, ws['A1'].font.b)\n"
      "print(round(ws.page_margins.left * 72, 3), round(ws.page_margins.top * 72, 3), ws.page_setup.orientation, len(ws._images))\n"
      "for s in (ws, other):\n"
      "  print([s.cell(r, 2).value for r in range(8, 12)], s['E11'].value, s['E11'].number_format, s['B9'].number_format)\n");
  // Both sheets are 21 rows by 5 columns with the same 10 merges. No value or border differs (69
  // cells have a thin left edge), and each sheet holds 40 numbers. The margins come out at 26
  // points, and E11 holds 1500 shown as "#,##0".
  EXPECT_EQ(Out,
            "21 5 21 5\n"
            "True 10\n"
            "0\n"
            "0 69\n"
            "True\n"
            "True\n"
            "40 40\n"
            "Заказ № 7 от 09.12.2026 12.0 True\n"
            "26.0 26.0 portrait 0\n"
            "[8, 1.5, 0.5, 10] 1500 #,##0 0.0\n"
            "[8, 1.5, 0.5, 10] 1500 #,##0 0.0\n");
}

TEST_F(AppXlsExport, PriceListPagesBreakWhereTheNextPageBegins) {
  if (!xlsxtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  // 400 colours are enough for the price list to run over four pages.
  AddColours(400);
  Module->PreviewColourPriceList();
  const fs::path Path = Export(u"vqrRepColorPrice", true);
  // Each break's id is the last row of a page, so row b + 1 must hold the next page's title and
  // row b - 1 the page footer. The final break lies past the last row, and the other three
  // separate the four pages.
  const std::string Out = xlsxtest::ReadBack(
      Path.string(),
      "breaks = [b.id for b in ws.row_breaks.brk]\n"
      "print(len(breaks), breaks[-1] > ws.max_row)\n"
      "print([ws.cell(b + 1, 1).value for b in breaks[:-1]])\n"
      "print([ws.cell(b - 1, 1).value for b in breaks[:-1]])\n"
      "print(sum(1 for row in ws.iter_rows() for c in row if isinstance(c.value, str) and c.value.strip().startswith('Я 1')))\n"
      "print([c.value for row in ws.iter_rows() for c in row if isinstance(c.value, str) and c.value.startswith('стр.')])\n");
  const std::string Title = "'Прайс на каталог цвета от 09.12.2025'";
  const std::string Footer = "'09.12.2025'";
  // The three inner breaks give three titles and three footers. All 400 added colour names appear,
  // and each of the four pages is numbered "стр. n из 4".
  EXPECT_EQ(Out, "4 True\n[" + Title + ", " + Title + ", " + Title + "]\n[" + Footer + ", " +
                     Footer + ", " + Footer + "]\n400\n" +
                     "['стр. 1 из 4', 'стр. 2 из 4', 'стр. 3 из 4', 'стр. 4 из 4']\n");
}

TEST_F(AppXlsExport, TheRecipeAndTheMaterialPriceList) {
  if (!xlsxtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  // The recipe report needs a calculated colour, here colour 1 at amount 10.
  GoToColour(1);
  Module->Calculate(Variant(10.0));
  Module->PreviewRecipe(TCalcMode::BaseMass, 0);
  // Only the first three non-empty values, read row by row, are compared, together with whether
  // any merge exists; the same script serves both reports.
  const std::string Script =
      "vals = [c.value for row in ws.iter_rows() for c in row if c.value is not None]\n"
      "print(len(ws.merged_cells.ranges) > 0, vals[:3])\n";
  EXPECT_EQ(xlsxtest::ReadBack(Export(u"vqrRepColor", false).string(), Script),
            "True [' Цвет', ' К 10-01', '09.12.2025 12:00:00']\n");
  Module->PreviewMaterialPriceList();
  EXPECT_EQ(xlsxtest::ReadBack(Export(u"vqrRepLKMPrice", true).string(), Script),
            "True ['Прайс на лакокрасочные материалы от 09.12.2025', 'Наименование / Примечание', "
            "'Цена']\n");
}

TEST_F(AppXlsExport, AFailedSaveFailsTheExport) {
  GoToOrder(3);
  Module->PreviewOrder();
  Real->PrepareReport(u"vqrRepOrd", true);
  TvqrReport* R = Real->Report(u"vqrRepOrd");
  TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
  F.SetShowDialog(false);
  // The folder "missing" is never created, so saving the workbook has to fail.
  const fs::path Target = Dir / "missing" / "order.xlsx";
  F.SetFileName(Utf8ToString(Target.string()));
  EXPECT_FALSE(R->Export(&F));
  const String Errors = R->Errors()->Text();
  // The failure reaches the report's error list as one line naming the file and the cause.
  EXPECT_EQ(Errors, u"Не удалось сохранить файл \"" + Utf8ToString(Target.string()) +
                        u"\": папка не найдена\r\n");
  // The failed save creates no folder on its way.
  EXPECT_FALSE(fs::exists(Target.parent_path()));
}

// The preview's export menu offers the data module's spreadsheet filter first; its dialog and
// save dialog lead to the workbook.
TEST_F(AppXlsExport, ThroughThePreviewsExportMenuAndTheDialog) {
  GoToOrder(3);
  Module->PreviewOrder();
  Real->PrepareReport(u"vqrRepOrd", true);
  TvqrReport* R = Real->Report(u"vqrRepOrd");
  // The output module is set up for this test only; TEnd finalizes it when the scope ends,
  // including when an ASSERT returns early.
  vqrOutputModuleInitialize();
  struct TEnd {
    ~TEnd() { vqrOutputModuleFinalize(); }
  } End;
  auto* W = new TvqrPreviewForm(Application);
  W->SetBounds(0, 0, 900, 700);
  W->PreviewControl()->Report = R;
  W->PreviewControl()->PreviewPages = Store(u"vqrRepOrd");
  W->Init();
  W->Show();
  // The menu must list at least two filters before item 0 can be taken as the spreadsheet one.
  ASSERT_GE(W->ExportPopup->Items()->Count(), 2);  // the spreadsheet, the PDF document
  TMenuItem* Sheet = W->ExportPopup->Items()->Items(0);
  EXPECT_EQ(Sheet->Caption(), u"Документ Excel (OLE)...");

  auto Answerer = std::make_unique<TTestDialogAnswerer>();
  const fs::path Path = Dir / "Заказ.xlsx";
  // The save dialog is answered with Path without being shown.
  Answerer->FileAnswers.push_back([&](TFileDialogRequest& Req) {
    Req.Files = {Utf8ToString(Path.string())};
    return true;
  });
  // The previous dialog service is kept and put back after the click, so later tests get the
  // original one.
  auto Previous = SetDialogService(std::move(Answerer));
  bool Shown = false;
  // When the spreadsheet export dialog opens modally, the hook clears its fast-export box and
  // closes it with OK, so the cell-by-cell path writes the file.
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    if (auto* D = dynamic_cast<TvqrXLSExportDialog*>(Form)) {
      Shown = true;
      D->FastExpCB->SetChecked(false);
      D->SetModalResult(mrOk);
    }
  });
  W->ExportItemClick(Sheet);
  // The hook is removed before any assertion can leave the test early.
  TCustomForm::SetModalHookForTests(nullptr);
  SetDialogService(std::move(Previous));
  delete W;
  EXPECT_TRUE(Shown);
  ASSERT_TRUE(fs::exists(Path));
  if (xlsxtest::HaveOpenpyxl()) {
    EXPECT_EQ(xlsxtest::ReadBack(Path.string(), "print(ws['A1'].value)"),
              "Заказ № 7 от 09.12.2026\n");
  }
}

// Sums with fractions: each "Сумма" cell holds the amount the report computed, shown rounded
// as the page shows it, so the column adds up to its "Итого" in both paths.
TEST_F(AppXlsExport, OrderSumsHoldTheComputedAmounts) {
  if (!xlsxtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  // The fractional prices give sums 1.5 × 412.5 = 618.75 and 0.5 × 625 = 312.5, which the "#,##0"
  // format shows rounded.
  Exec(u"UPDATE DR_ORD_REC SET PRICE = 412.5 WHERE ORD_ID = 3 AND AM = 1.5");
  Exec(u"UPDATE DR_ORD_REC SET PRICE = 625 WHERE ORD_ID = 3 AND AM = 0.5");
  GoToOrder(3);
  Module->PreviewOrder();
  const std::string Script =
      "print([ws.cell(r, 5).value for r in range(8, 12)], ws['E9'].number_format, ws['E11'].number_format)\n"
      "print(sum(ws.cell(r, 5).value for r in range(8, 11)) == ws['E11'].value, ws['E21'].value)\n";
  // Both paths must store the unrounded amounts: 800 + 618.75 + 312.5 = 1731.25 in E11, and the
  // grand total in E21 is 3741.25.
  for (bool Fast : {true, false})
    EXPECT_EQ(xlsxtest::ReadBack(Export(u"vqrRepOrd", Fast).string(), Script),
              "[800, 618.75, 312.5, 1731.25] #,##0 #,##0\n"
              "True 3741.25\n")
        << Fast;
}
