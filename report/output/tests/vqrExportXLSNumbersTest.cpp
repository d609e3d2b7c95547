// vqrExportXLSNumbersTest.cpp - the numbers a report computed reach the workbook exactly, with
// number formats that show them as the pages do: from a prepared run, from the pages saved
// and loaded again, and with the run's shortcuts off.
#include "report/output/vqrExportXLS.h"

#include <gtest/gtest.h>

#include <charconv>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/classes/Streams.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/Spreadsheet.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrClassPages.h"
#include "report/core/vqrDBSet.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrExcel.h"
#include "report/output/vqrExportRes.h"

namespace fs = std::filesystem;

namespace {

std::string NumberText(double X) {
  char Digits[40];
  return std::string(Digits, std::to_chars(Digits, Digits + sizeof Digits, X).ptr);
}

// Every filled cell, row by row: a number with its format ("618.75 #,##0"), a text quoted.
std::vector<std::string> FilledCells(TWorksheet* S) {
  std::vector<std::string> Out;
  for (int R = 0; R < 40; ++R)
    for (int C = 0; C < 12; ++C) {
      const TSheetCell* Cell = S->Cell(R, C);
      if (!Cell || (Cell->Text.empty() && !Cell->IsNumber)) continue;
      Out.push_back(Cell->IsNumber ? NumberText(Cell->Number) + " " + ToUtf8(Cell->NumberFormat)
                                   : "'" + ToUtf8(Cell->Text) + "'");
    }
  return Out;
}

// The cells of the report below: each amount the value computed, in the format its text shows.
const std::vector<std::string> ComputedCells = {
    "'a'", "618.75 #,##0", "618.75 #,##0.00", "'618,8 кг'",
    "'b'", "312.5 #,##0", "312.5 #,##0.00", "'312,5 кг'",
    "'c'", "0 #,##0.00", "'0,0 кг'",
    "'d'", "1000 #,##0", "1000 #,##0.00", "'1000,0 кг'",
    "'Итого'", "1931.25 #,##0", "1931.25 #,##0.00\" руб\""};

// Rows of amounts with fractions, an order-sheet-like layout: a name, the amount rounded to
// whole units (zeros hidden), the amount bound as a field with two decimals, the amount with
// a unit after it; a summary with the totals.
class XlsReportNumbers : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterExportStrings();
    vqrModuleInitialize();
    vqrEngineModuleInitialize();
    Dir = fs::temp_directory_path() / ("vorenta-xlsnumbers-" + std::to_string(::getpid()));
    fs::create_directories(Dir);
    Owner = std::make_unique<TComponent>(nullptr);
    auto* Table = new TArrayDataSet(Owner.get());
    Table->FieldDefs()->Add(u"NAME", ftString, 20);
    Table->FieldDefs()->Add(u"AMT", ftFloat);
    for (auto [Name, Amount] : {std::pair{u"a", 618.75}, {u"b", 312.5}, {u"c", 0.0}, {u"d", 1000.0}})
      Table->AddRow({String(Name), Amount});
    Table->Open();
    Report = MakeReport();
    auto* Adapter = new TvqrDBDataset(Report.get());
    Adapter->SetName(u"ds");
    Adapter->SetUserName(u"ds");
    Adapter->SetDataSet(Table);
    Report->DataSets()->Add(Adapter);
    auto* Page = new TvqrReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetPaperSize(9);
    auto* Data = Band<TvqrMasterData>(Page, u"MasterData1", 40);
    Data->SetDataSet(Adapter);
    Memo(Data, 0, u"[ds.\"NAME\"]");
    Memo(Data, 100, u"[ds.\"AMT\" #n%2.0n]")->SetHideZeros(true);
    TvqrMemoView* Field = Memo(Data, 200, u"");
    Field->SetDataSet(Adapter);
    Field->SetDataField(u"AMT");
    Field->DisplayFormat()->SetKind(fkNumeric);
    Field->DisplayFormat()->SetFormatStr(u"%2.2n");
    Memo(Data, 300, u"[ds.\"AMT\" #n%2,1f] кг");
    auto* Summary = Band<TvqrReportSummary>(Page, u"ReportSummary1", 100);
    Memo(Summary, 0, u"Итого");
    Memo(Summary, 100, u"[SUM(<ds.\"AMT\">,MasterData1) #n%2.0n]");
    Memo(Summary, 200, u"[SUM(<ds.\"AMT\">,MasterData1) #n%2,2n руб]");
  }
  void TearDown() override {
    TvqrXLSExport::SetBeforeSaveHookForTests(nullptr);
    vqrSetFastPaths(true);
    Report.reset();
    Owner.reset();
    vqrModuleFinalize();
    fs::remove_all(Dir);
  }
  static std::unique_ptr<TvqrReport> MakeReport() {
    auto R = std::make_unique<TvqrReport>(nullptr);
    R->EngineOptions()->SetDestroyForms(false);
    R->SetShowProgress(false);
    return R;
  }
  template <class B>
  B* Band(TvqrReportPage* Page, const String& Name, Extended Top) {
    auto* Result = new B(Page);
    Result->SetName(Name);
    Result->SetBounds(0, Top, 700, 20);
    return Result;
  }
  TvqrMemoView* Memo(TvqrBand* Band, Extended Left, const String& Text) {
    auto* M = new TvqrMemoView(Band);
    M->SetName(u"Memo" + IntToStr(++Memos));
    M->SetBounds(Left, 0, 100, 20);
    M->SetText(Text);
    return M;
  }
  // The filled cells of R's pages exported fast or cell by cell.
  std::vector<std::string> Export(TvqrReport* R, bool Fast) {
    TvqrXLSExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetShowDialog(false);
    F.SetShowProgress(false);
    F.SetFastExport(Fast);
    F.SetFileName(Utf8ToString((Dir / (Fast ? "fast.xlsx" : "cells.xlsx")).string()));
    std::vector<std::string> Cells;
    TvqrXLSExport::SetBeforeSaveHookForTests([&](TvqrExcel* E) { Cells = FilledCells(E->WorkSheet()); });
    EXPECT_TRUE(R->Export(&F)) << ToUtf8(R->Errors()->Text());
    return Cells;
  }

  // Prepares the report with the shortcuts on and off and exports it both ways; every time the
  // cells are ComputedCells.
  void ExpectComputedCellsEitherWay() {
    for (bool Shortcuts : {true, false}) {
      SCOPED_TRACE(Shortcuts ? "shortcuts on" : "shortcuts off");
      vqrSetFastPaths(Shortcuts);
      ASSERT_TRUE(Report->PrepareReport(true)) << ToUtf8(Report->Errors()->Text());
      EXPECT_EQ(Export(Report.get(), true), ComputedCells);
      EXPECT_EQ(Export(Report.get(), false), ComputedCells);
    }
  }

  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  fs::path Dir;
  std::unique_ptr<TComponent> Owner;
  std::unique_ptr<TvqrReport> Report;
  int Memos = 0;
};

}  // namespace

// The amounts are the values computed, not the rounded texts, so the column adds up to its
// total; the formats show them as the page does; a hidden zero, texts and a number with text
// around it stay as the page shows them.
TEST_F(XlsReportNumbers, CellsHoldTheComputedValuesInThePagesFormats) {
  ExpectComputedCellsEitherWay();
  // The prepared pages saved and loaded into another report keep the values.
  TMemoryStream Saved;
  Report->PreviewPages()->SaveToStream(&Saved);
  Saved.SetPosition(0);
  auto Loaded = MakeReport();
  Loaded->PreviewPages()->LoadFromStream(&Saved);
  EXPECT_EQ(Export(Loaded.get(), true), ComputedCells);
}

// A script that changes a text's format once its data is in (OnAfterData) leaves the page's
// text as it was made: the cell holds the number in that format, whatever the run's shortcuts.
// The band sets the format back for each record, so every run starts alike.
TEST_F(XlsReportNumbers, ACellKeepsTheFormatItsTextWasMadeInAfterTheScriptChangesIt) {
  Report->ScriptText()->SetText(
      u"procedure MasterData1OnBeforePrint(Sender: TvqrComponent);\r\n"
      u"begin Memo3.DisplayFormat.FormatStr := '%2.2n' end;\r\n"
      u"procedure Memo3OnAfterData(Sender: TvqrComponent);\r\n"
      u"begin Memo3.DisplayFormat.FormatStr := '%2.0n' end;\r\n"
      u"begin end.");
  static_cast<TvqrBand*>(Report->FindObject(u"MasterData1"))->SetOnBeforePrint(u"MasterData1OnBeforePrint");
  static_cast<TvqrMemoView*>(Report->FindObject(u"Memo3"))->SetOnAfterData(u"Memo3OnAfterData");
  ExpectComputedCellsEitherWay();
}

// The number a text shows is the value the run formatted into it: after the run the last
// record's text still shows its number in the format it was made in, also once the format has
// changed; a change of the value or of the text since leaves no number shown. The run's
// shortcuts tell it as the general way does.
TEST_F(XlsReportNumbers, ATextShowsItsNumberOnlyWhileValueFormatAndTextAreAsMade) {
  const struct {
    const char* Change;
    std::function<void(TvqrMemoView*)> Make;
    bool Shown;
  } Cases[] = {
      {"none", [](TvqrMemoView*) {}, true},
      {"format", [](TvqrMemoView* M) { M->DisplayFormat()->SetFormatStr(u"%2.0n"); }, true},
      {"format and text",
       [](TvqrMemoView* M) {
         M->DisplayFormat()->SetFormatStr(u"%2.0n");
         M->SetText(u"1\u00A0000");
       },
       false},
      {"format and back",
       [](TvqrMemoView* M) {
         M->DisplayFormat()->SetFormatStr(u"%2.0n");
         M->DisplayFormat()->SetFormatStr(u"%2.2n");
       },
       true},
      {"value", [](TvqrMemoView* M) { M->SetValue(Variant(5.0)); }, false},
      {"text", [](TvqrMemoView* M) { M->SetText(u"1\u00A0000"); }, false},
  };
  for (const auto& C : Cases)
    for (bool Shortcuts : {true, false}) {
      SCOPED_TRACE(std::string(C.Change) + (Shortcuts ? ", shortcuts on" : ", shortcuts off"));
      vqrSetFastPaths(Shortcuts);
      ASSERT_TRUE(Report->PrepareReport(true)) << ToUtf8(Report->Errors()->Text());
      // The bound amount of the last record, 1000 in "%2.2n".
      auto* Field = static_cast<TvqrMemoView*>(Report->FindObject(u"Memo3"));
      ASSERT_NE(Field, nullptr);
      ASSERT_EQ(Field->Text(), u"1\u00A0000,00");
      C.Make(Field);
      const TvqrFormat* Shown = Field->ShownNumberFormat();
      EXPECT_EQ(Shown != nullptr, C.Shown);
      if (Shown) {
        EXPECT_EQ(Shown->FormatStr(), u"%2.2n");
      }
      Field->DisplayFormat()->SetFormatStr(u"%2.2n");
    }
}

// Report formats and the sheet's formats that show numbers the same (in the locale's form).
TEST(XlsNumberFormat, FromTheReportsFormat) {
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  const struct {
    const char16_t* Pattern;
    const char16_t* Want;
  } Cases[] = {
      {u"%2.0n", u"# ##0"},          {u"%2.2n", u"# ##0,00"},
      {u"%n", u"# ##0,00"},          {u"%.3f", u"0,000"},
      {u"%-8.1f", u"0,0"},           {u"Итого: %2.2n руб.", u"\"Итого: \"# ##0,00\" руб.\""},
      {u"%.0f \"x\"", u"0\" \"\\\"\"x\"\\\"\"\""},
      {u"%d", u""},                  {u"%2.2m", u""},
      {u"%g", u""},                  {u"%n %n", u""},
      {u"#,##0.00", u""},
  };
  for (const auto& C : Cases) {
    TvqrFormat F;
    F.SetKind(fkNumeric);
    F.SetFormatStr(C.Pattern);
    EXPECT_EQ(TvqrXLSExport::ExcelNumberFormat(F), C.Want) << ToUtf8(C.Pattern);
  }
  // The quoted parts stay as they are in the file's form.
  EXPECT_EQ(InvariantNumberFormat(u"\"Итого: \"# ##0,00\" руб.\""), u"\"Итого: \"#,##0.00\" руб.\"");
  TvqrFormat Text;
  EXPECT_EQ(TvqrXLSExport::ExcelNumberFormat(Text), u"");
}
