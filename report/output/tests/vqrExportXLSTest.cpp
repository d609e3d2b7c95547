// vqrExportXLSTest.cpp - the spreadsheet wrapper and the spreadsheet export filter over a
// small hand-made page, read from the stand-in's model before saving and from the file after.
#include "report/output/vqrExportXLS.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/Spreadsheet.h"
#include "platform/shell/tests/XlsxReadBack.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrClassPages.h"
#include "report/core/vqrClassPicture.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/StdCtrls.h"
#include "report/output/vqrExcel.h"
#include "report/output/vqrExportXLSDialog.h"
#include "report/output/vqrExportRes.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a workbook already opened through OpenExcel. TearDown clears the apply hook
// because a test's capturing lambda refers to a local vector that is gone once the test ends.
class XlsWrapper : public ::testing::Test {
protected:
  void SetUp() override { Excel.OpenExcel(); }
  void TearDown() override { TvqrExcel::SetApplyHookForTests(nullptr); }
  // Declared before Excel, so the wrapper is built and destroyed while the Russian settings are in
  // force.
  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  TvqrExcel Excel;
};

}  // namespace

// CellName takes a 1-based column x and row y, so 27 gives AA, 53 gives BA and 256 gives IV. In
// the range cases the area reads as {top row, left column, bottom row, right column}, zero-based.
// SetRange(1, 1, 2, 2) covers {0, 0, 1, 1}. A range starting at column 250 with width 10 stops at
// column index 253 instead of 258. A start of 255 or more, or a zero width, forms no range.
TEST_F(XlsWrapper, CellNamesAndTheColumnCap) {
  const struct {
    int x, y;
    const char16_t* Name;
  } Names[] = {{1, 1, u"A1"},   {26, 5, u"Z5"},  {27, 1, u"AA1"},
               {52, 1, u"AZ1"}, {53, 1, u"BA1"}, {256, 3, u"IV3"}};
  for (const auto& N : Names) EXPECT_EQ(TvqrExcel::CellName(N.x, N.y), N.Name);

  const struct {
    int x, dx;
    bool Formed;
    TSheetArea Area;
  } Ranges[] = {{250, 10, true, {0, 249, 1, 253}}, {1, 2, true, {0, 0, 1, 1}},
                {255, 1, false, {}},               {300, 1, false, {}},
                {3, 0, false, {}}};
  for (const auto& R : Ranges) {
    Excel.SetRange(R.x, 1, R.dx, 2);
    ASSERT_EQ(Excel.HasRange(), R.Formed) << R.x;
    if (R.Formed) {
      EXPECT_EQ(Excel.Range()->Areas().front(), R.Area) << R.x;
    }
  }
}

// Row and column numbers are 1-based here but 0-based on the sheet. A row height of 500 is clamped
// to 409, and a height of 0 leaves the row unset. A column width of 300 leaves the column unset,
// while 12.5 is stored as given.
TEST_F(XlsWrapper, SizesKeepToTheirLimits) {
  Excel.SetRowSize(1, 500);
  Excel.SetRowSize(2, 0);
  Excel.SetColSize(1, 300);
  Excel.SetColSize(2, 12.5);
  EXPECT_EQ(Excel.WorkSheet()->RowHeight(0), 409);
  EXPECT_FALSE(Excel.WorkSheet()->RowHeight(1).has_value());
  EXPECT_FALSE(Excel.WorkSheet()->ColumnWidth(0).has_value());
  EXPECT_EQ(Excel.WorkSheet()->ColumnWidth(1), 12.5);
  Excel.SetPageMargin(26, 13, 52, 39, poLandscape);
  EXPECT_EQ(Excel.WorkSheet()->PageSetup().LeftMargin, 26);
  EXPECT_EQ(Excel.WorkSheet()->PageSetup().Orientation, xlLandscape);
}

// The captured addresses show how ApplyGroupedRanges and ApplyRowHeights split their work into
// address texts of at most 255 characters. The 300 style addresses cannot fit in one text, so they
// need more than four.
TEST_F(XlsWrapper, GroupedAddressesStayWithin255Characters) {
  std::vector<std::pair<int, String>> Applied;
  TvqrExcel::SetApplyHookForTests([&](int Kind, const String& Text) { Applied.push_back({Kind, Text}); });
  Excel.WorkBook()->Styles()->Add(u"S0");
  Excel.WorkBook()->Styles()->Add(u"S1");
  std::vector<TvqrRangeItem> Styles, Frames, Rows;
  // Rows 1 to 290 take style index 0 and rows 291 to 300 take style index 1.
  for (int y = 1; y <= 300; ++y) Styles.push_back({TvqrExcel::CellName(1, y), y <= 290 ? 0 : 1});
  Frames = {{u"A1", 0}, {u"B1", 4}, {u"B2", 4}};
  // Odd rows take height index 1 (30) and even rows take index 0 (15).
  for (int y = 1; y <= 300; ++y) Rows.push_back({u"A" + IntToStr(y), y % 2});
  Excel.ApplyGroupedRanges(Styles, gkStyle, nullptr);
  Excel.ApplyGroupedRanges(Frames, gkFrames, nullptr);
  Excel.ApplyRowHeights(Rows, {15, 30}, nullptr, 300, 0);
  int StyleTexts = 0;
  for (const auto& [Kind, Text] : Applied) {
    EXPECT_LE(Text.size(), 255u) << ToUtf8(Text);
    if (Kind == gkStyle) ++StyleTexts;
  }
  EXPECT_GT(StyleTexts, 4);
  // Styles use the list separator of the locale (";" in Russian settings) ...
  EXPECT_EQ(Applied[0].second.substr(0, 6), u"A1;A2;");
  // Row index 299 is A300, one of the last ten rows, so it carries the second style.
  EXPECT_EQ(Excel.WorkSheet()->Cell(299, 0)->Style->Name, u"S1");
  // ... the empty frame set applies nothing, the top lines go to B1:B2's outer edge.
  const auto FirstFrame = std::find_if(Applied.begin(), Applied.end(),
                                       [](const auto& A) { return A.first == gkFrames; });
  ASSERT_NE(FirstFrame, Applied.end());
  EXPECT_EQ(FirstFrame->second, u"B1;B2");
  // Row heights: the common one for all, then the odd rows joined by ";".
  TFormatSettings Comma = TFormatSettings::Invariant();
  TFormatSettingsScope Invariant(Comma);
  Applied.clear();
  Excel.ApplyRowHeights(Rows, {15, 30}, nullptr, 300, 0);
  ASSERT_GE(Applied.size(), 2u);
  EXPECT_EQ(Applied[0].second, u"A1:A300");
  EXPECT_EQ(Applied[1].second.substr(0, 9), u"A1;A3;A5;");
  // Row index 298 is row 299, which is odd and so 30 high; row index 299 is row 300, which is even
  // and so 15 high.
  EXPECT_EQ(Excel.WorkSheet()->RowHeight(298), 30);
  EXPECT_EQ(Excel.WorkSheet()->RowHeight(299), 15);
}

// Texts that read as numbers under the Russian settings, and texts that must stay texts.
TEST(XlsSheetValue, NumbersAndTexts) {
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  TvqrFormat Dot;
  Dot.SetKind(fkNumeric);
  Dot.SetDecimalSeparator(u".");
  TvqrFormat Date;
  Date.SetKind(fkDateTime);
  const struct {
    const char16_t* Text;
    const TvqrFormat* Format;
    const char16_t* Value;
    const char16_t* NumberFormat;
  } Cases[] = {
      {u"8", nullptr, u"8", u"0"},
      {u"1,5", nullptr, u"1.5", u"0,0"},
      {u"  1 ", nullptr, u"1", u"0"},
      {u"1\u00A0500", nullptr, u"1500", u"# ##0"},
      {u"-12 345 678,90", nullptr, u"-12345678.90", u"# ##0,00"},
      {u"0,25", nullptr, u"0.25", u"0,00"},
      {u"2.75", &Dot, u"2.75", u"0,00"},
      {u"", nullptr, u"", u""},
      {u"007", nullptr, u"'007", u""},
      {u"1.5", nullptr, u"'1.5", u""},
      {u"12 34", nullptr, u"'12 34", u""},
      {u"1234 567", nullptr, u"'1234 567", u""},
      {u"1 500 шт", nullptr, u"'1 500 шт", u""},
      {u"1,", nullptr, u"'1,", u""},
      {u"-", nullptr, u"'-", u""},
      {u"=1+1", nullptr, u"'=1+1", u""},
      {u"1234567890123456", nullptr, u"'1234567890123456", u""},
      {u"09.12.2025", &Date, u"'09.12.2025", u""},
      {u"12", &Date, u"'12", u""},
  };
  for (const auto& C : Cases) {
    const auto V = TvqrXLSExport::SheetValue(C.Text, C.Format, false);
    EXPECT_EQ(V.Value, C.Value) << ToUtf8(C.Text);
    EXPECT_EQ(V.NumberFormat, C.NumberFormat) << ToUtf8(C.Text);
  }
  // A true third argument keeps even a plain number as text.
  EXPECT_EQ(TvqrXLSExport::SheetValue(u"8", nullptr, true).Value, u"'8");
}

// --- the filter over one hand-made page ------------------------------------------------------

namespace {

// Each test builds one landscape page with left margin 10 and top margin 20. Its views are
// parented to the page but owned by Views.
class XlsExport : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterExportStrings();
    Dir = fs::temp_directory_path() / ("vorenta-xlsexport-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    Page = std::make_unique<TvqrReportPage>(nullptr);
    Page->SetOrientation(poLandscape);
    Page->SetLeftMargin(10);
    Page->SetTopMargin(20);
  }
  void TearDown() override {
    TvqrXLSExport::SetBeforeSaveHookForTests(nullptr);
    Views.clear();
    // Views is cleared first, so every view is destroyed while its parent page still exists.
    Page.reset();
    fs::remove_all(Dir);
  }
  // Adds a memo at the given page position; the view is parented to the page and stored in Views.
  TvqrMemoView* Memo(Extended L, Extended T, Extended W, Extended H, const String& Text) {
    auto* M = new TvqrMemoView(nullptr);
    M->SetParent(Page.get());
    M->SetBounds(L, T, W, H);
    M->SetText(Text);
    Views.emplace_back(M);
    return M;
  }
  // Runs the filter's calls over the page; the model is read before saving.
  void Run(TvqrXLSExport& F, const std::function<void(TWorksheet*)>& Check) {
    F.SetShowProgress(false);
    TvqrXLSExport::SetBeforeSaveHookForTests([&](TvqrExcel* E) { Check(E->WorkSheet()); });
    ASSERT_TRUE(F.Start());
    F.StartPage(Page.get(), 0);
    for (auto& V : Views) F.ExportObject(V.get());
    F.FinishPage(Page.get(), 0);
    F.Finish();
  }

  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  fs::path Dir;
  std::unique_ptr<TvqrReportPage> Page;
  std::vector<std::unique_ptr<TvqrView>> Views;
};

}  // namespace

TEST_F(XlsExport, BothPathsFillTheSheet) {
  // With the numeric format "%2.2n", the text "1 234,50" becomes 1234.5 with "#,##0.00", written
  // in the invariant form.
  TvqrMemoView* Sum = Memo(0, 0, 100, 20, u"1 234,50");
  Sum->DisplayFormat()->SetKind(fkNumeric);
  Sum->DisplayFormat()->SetFormatStr(u"%2.2n");
  Sum->DisplayFormat()->SetDecimalSeparator(u",");
  Sum->Frame()->SetTyp({ftLeft, ftTop});
  TvqrMemoView* Code = Memo(100, 0, 60, 20, u"007");
  Code->SetColor(clWhite);
  TvqrMemoView* Formula = Memo(0, 20, 160, 40, u"=1+1");
  // A rotation of 300 appears in the fast path as orientation -60, which is 300 - 360. The
  // cell-by-cell path leaves it at 0.
  Formula->SetRotation(300);
  Formula->Font()->SetStyle({fsBold});
  for (bool Fast : {true, false}) {
    TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetFastExport(Fast);
    F.SetFileName(Utf8ToString((Dir / (Fast ? "fast.xls" : "slow.xls")).string()));
    Run(F, [&](TWorksheet* S) {
      const TSheetCell* A = S->Cell(0, 0);
      ASSERT_NE(A, nullptr);
      EXPECT_TRUE(A->IsNumber) << Fast;
      EXPECT_EQ(A->Number, 1234.5);
      EXPECT_EQ(A->NumberFormat, u"#,##0.00");
      EXPECT_EQ(A->Borders & 3, 3);  // left and top
      const TSheetCell* B = S->Cell(0, 1);
      ASSERT_NE(B, nullptr);
      EXPECT_FALSE(B->IsNumber) << "a leading zero keeps a code a text";
      EXPECT_EQ(B->Text, u"007");
      // White fill: untouched in the fast path, set cell by cell.
      EXPECT_EQ(B->Style->Interior.Color.has_value(), !Fast);
      const TSheetCell* C = S->Cell(1, 0);
      ASSERT_NE(C, nullptr);
      EXPECT_FALSE(C->IsNumber);
      EXPECT_EQ(C->Text, u"=1+1");
      EXPECT_TRUE(C->Style->Font.Bold);
      EXPECT_EQ(C->Style->Orientation, Fast ? -60 : 0);
      // The 160-wide memo spans the 100 and 60 columns, so row 1, columns 0 to 1, are merged.
      EXPECT_EQ(S->Merges(), (std::vector<TSheetArea>{{1, 0, 1, 1}}));
      // A 20-high row becomes 20 / 1.315, about 15.21. The fast path may be off by up to 0.125,
      // while the cell-by-cell path must match exactly.
      EXPECT_NEAR(*S->RowHeight(0), 20 / 1.315, Fast ? 0.125 : 1e-9);
      EXPECT_NEAR(*S->ColumnWidth(0), 100 / 8.0, 1e-9);
      EXPECT_NEAR(S->PageSetup().LeftMargin, 26, 1e-9);
      EXPECT_EQ(S->PageSetup().Orientation, xlLandscape);
      EXPECT_TRUE(S->WrapText());
    });
    // Although the name ends in .xls, the file is expected under the .xlsx extension.
    EXPECT_TRUE(fs::exists(Dir / (Fast ? "fast.xlsx" : "slow.xlsx")));
  }
}

// A column of numbers as the report shows them and of texts: both paths give numbers that a
// column sum takes, shown as the report did, and leave the texts texts.
TEST_F(XlsExport, NumbersReadBackAsNumbersInBothPaths) {
  // openpyxl reads the saved file back to check what a reader sees. Integers come back as int and
  // fractions as float, and the sheet formats appear in the invariant form, so the locale's "#
  // ##0" appears as "#,##0". Texts keep the General format.
  if (!xlsxtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  const char16_t* Texts[] = {u"8", u"1,5", u" 1", u"1\u00A0500", u"1 500,25", u"-3",
                             u"007", u"Итого", u"1.5"};
  Extended Top = 0;
  for (const char16_t* T : Texts) {
    Memo(0, Top, 100, 20, T);
    Top += 20;
  }
  const std::string Script =
      "for r in range(1, ws.max_row + 1):\n"
      "  c = ws.cell(r, 1)\n"
      "  print(type(c.value).__name__, repr(c.value), c.number_format)\n";
  const std::string Expected =
      "int 8 0\n"
      "float 1.5 0.0\n"
      "int 1 0\n"
      "int 1500 #,##0\n"
      "float 1500.25 #,##0.00\n"
      "int -3 0\n"
      "str '007' General\n"
      "str 'Итого' General\n"
      "str '1.5' General\n";
  for (bool Fast : {true, false}) {
    TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetFastExport(Fast);
    const fs::path Path = Dir / (Fast ? "fast.xlsx" : "cells.xlsx");
    F.SetFileName(Utf8ToString(Path.string()));
    Run(F, [](TWorksheet*) {});
    EXPECT_EQ(xlsxtest::ReadBack(Path.string(), Script), Expected) << Fast;
  }
}

TEST_F(XlsExport, FileReadsBackWithPicturesAndBreaks) {
  if (!xlsxtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  Memo(0, 0, 100, 20, u"Прайс");
  TvqrPictureView* P = new TvqrPictureView(nullptr);
  P->SetParent(Page.get());
  // The 69×138 picture view is expected in the sheet model as 50×100 with offset 1.
  P->SetBounds(100, 0, 69, 138);
  TBitmap Blue(20, 20);
  Blue.Canvas()->Brush()->SetColor(clBlue);
  Blue.Canvas()->FillRect(TRect{0, 0, 20, 20});
  P->Picture()->SetGraphic(&Blue);
  Views.emplace_back(P);
  TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
  // A bare file name is joined to the default path, so the file is saved in Dir.
  F.SetFileName(u"book.xlsx");
  F.SetDefaultPath(Utf8ToString(Dir.string()));
  Run(F, [](TWorksheet* S) {
    ASSERT_EQ(S->PictureList().size(), 1u);
    EXPECT_NEAR(S->PictureList()[0]->Width, 50, 1e-9);
    EXPECT_NEAR(S->PictureList()[0]->Height, 100, 1e-9);
    EXPECT_NEAR(S->PictureList()[0]->OffsetX, 1, 1e-9);
  });
  const std::string Out = xlsxtest::ReadBack(
      (Dir / "book.xlsx").string(),
      "print(ws['A1'].value, len(ws._images), ws.page_setup.orientation, "
      "round(ws.page_margins.left * 72, 3))");
  EXPECT_EQ(Out, "Прайс 1 landscape 26.0\n");
}

// Three pages of a header and two lines: every page break falls right above a page's header,
// with the empty row between pages kept and with it removed ("Continuous").
TEST_F(XlsExport, PageBreaksFallAboveEachPagesHeader) {
  if (!xlsxtest::HaveOpenpyxl()) GTEST_SKIP() << "python3-openpyxl is not installed";
  Memo(0, 0, 200, 20, u"Шапка");
  Memo(0, 20, 200, 20, u"Строка 1");
  Memo(0, 40, 200, 20, u"Строка 2");
  // Only breaks above the last row are counted, so the two breaks between the three pages must
  // each be followed by a header row. All three headers must survive.
  const std::string Script =
      "print([ws.cell(b.id + 1, 1).value for b in ws.row_breaks.brk if b.id < ws.max_row],\n"
      "      [ws.cell(r, 1).value for r in range(1, ws.max_row + 1)].count('Шапка'))\n";
  for (bool Continuous : {false, true}) {
    TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetShowProgress(false);
    // Continuous mode turns off the empty row between pages, which moves each following page up by
    // one row.
    F.SetEmptyLines(!Continuous);
    const fs::path Path = Dir / (Continuous ? "continuous.xlsx" : "pages.xlsx");
    F.SetFileName(Utf8ToString(Path.string()));
    ASSERT_TRUE(F.Start());
    for (int P = 0; P < 3; ++P) {
      F.StartPage(Page.get(), P);
      for (auto& V : Views) F.ExportObject(V.get());
      F.FinishPage(Page.get(), P);
    }
    F.Finish();
    EXPECT_EQ(xlsxtest::ReadBack(Path.string(), Script), "['Шапка', 'Шапка'] 3\n") << Continuous;
  }
}

// The missing folder makes the save fail inside Finish. The EFCreateError passes through Run to
// this catch, and the folder is never created.
TEST_F(XlsExport, AFailedSaveRaisesAndLeavesNoFile) {
  Memo(0, 0, 100, 20, u"x");
  TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
  const fs::path Target = Dir / "missing" / "a.xlsx";
  F.SetFileName(Utf8ToString(Target.string()));
  try {
    Run(F, [](TWorksheet*) {});
    ADD_FAILURE() << "no failure";
  } catch (const EFCreateError& E) {
    EXPECT_EQ(E.Message(), u"Не удалось сохранить файл \"" + Utf8ToString(Target.string()) +
                               u"\": папка не найдена");
  }
  EXPECT_FALSE(fs::exists(Target.parent_path()));
  TvqrXLSExport NoName(TvqrCustomExportFilter::NoRegisterTag{});
  // With no file name, Start refuses.
  EXPECT_FALSE(NoName.Start());
}

// --- the dialog ------------------------------------------------------------------------------

TEST_F(XlsExport, DialogTakesTheOptionsAndTheFileName) {
  // The answerer replaces the file dialogs with two queued answers. The first records the request
  // and picks Chosen; the second cancels. The previous dialog service is restored at the end.
  auto Answerer = std::make_unique<TTestDialogAnswerer>();
  TTestDialogAnswerer* A = Answerer.get();
  auto Previous = SetDialogService(std::move(Answerer));
  TFileDialogRequest Seen;
  const String Chosen = Utf8ToString((Dir / "chosen.xlsx").string());
  A->FileAnswers.push_back([&](TFileDialogRequest& R) {
    Seen = R;
    R.Files = {Chosen};
    return true;
  });
  A->FileAnswers.push_back([](TFileDialogRequest&) { return false; });

  TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
  F.SetDefaultPath(Utf8ToString(Dir.string()));
  F.PageNumbers = u"2-3";
  bool PagesChosen = false;
  // The modal hook plays the user. It checks that the page list "2-3" is preselected, saves one
  // screenshot, ticks Continuous and clears fast export.
  TCustomForm::SetModalHookForTests([&](TCustomForm* Form) {
    auto* D = dynamic_cast<TvqrXLSExportDialog*>(Form);
    ASSERT_NE(D, nullptr);
    PagesChosen = D->PageNumbersRB->Checked() && D->PageNumbersE->Text() == u"2-3";
    if (!fs::exists(Dir / "dialog.png")) SaveControlToPng(D, Utf8ToString((Dir / "dialog.png").string()));
    D->ContinuousCB->SetChecked(true);
    D->FastExpCB->SetChecked(false);
    D->SetModalResult(mrOk);
  });
  EXPECT_EQ(F.ShowModal(), mrOk);
  EXPECT_TRUE(PagesChosen);
  // Continuous turns off the empty lines and suppresses page headers and footers.
  EXPECT_FALSE(F.EmptyLines());
  EXPECT_TRUE(F.SuppressPageHeadersFooters);
  EXPECT_FALSE(F.FastExport());
  EXPECT_EQ(F.PageNumbers, u"2-3");
  EXPECT_EQ(F.FileName(), Chosen);
  EXPECT_EQ(Seen.Filter, u"Файл Excel (*.xlsx)|*.xlsx");
  EXPECT_EQ(Seen.InitialDir, Utf8ToString(Dir.string()));
  EXPECT_TRUE(fs::exists(Dir / "dialog.png"));
  // A cancelled save dialog cancels the export.
  EXPECT_EQ(F.ShowModal(), mrCancel);
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) { Form->SetModalResult(mrCancel); });
  EXPECT_EQ(F.ShowModal(), mrCancel);
  TCustomForm::SetModalHookForTests(nullptr);
  // The screenshot is copied out before TearDown removes Dir.
  if (const char* Keep = std::getenv("VORENTA_KEEP_SHOTS"))
    fs::copy_file(Dir / "dialog.png", fs::path(Keep) / "xls-dialog.png",
                  fs::copy_options::overwrite_existing);
  SetDialogService(std::move(Previous));
}
