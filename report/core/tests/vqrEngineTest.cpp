// vqrEngineTest.cpp - the band engine end to end over in-memory data: band tree errors,
// groups and their totals, line counters, page flow with page footers, splitting, and the
// expression machinery it runs on.
#include "report/core/vqrEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "platform/classes/Streams.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Timer.h"
#include "platform/controls/WinApi.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/graphics/FontService.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassRTTI.h"
#include "report/core/vqrDBSet.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrVariables.h"
#include "script/ks_iinterpreter.h"
#include "script/tests/ks_TestHost.h"

namespace {

struct Row {
  String Group;
  String Name;
  int Amount;
};

// A report over one in-memory table (GRP, NAME, AMT) with one A4 page.
class EngineTest : public ::testing::Test {
protected:
  void SetUp() override {
    vqrModuleInitialize();
    vqrEngineModuleInitialize();
    PreviousMetrics = SetFontMetricsForTests(&Metrics);
    TvqrEngine::SetClockForTests([] { return 46000.5; });
    Owner = std::make_unique<TComponent>(nullptr);
    Table = new TArrayDataSet(Owner.get());
    Table->FieldDefs()->Add(u"GRP", ftString, 20);
    Table->FieldDefs()->Add(u"NAME", ftString, 40);
    Table->FieldDefs()->Add(u"AMT", ftInteger);
    Report = std::make_unique<TvqrReport>(nullptr);
    Report->EngineOptions()->SetDestroyForms(false);
    Adapter = AddAdapter(new TvqrDBDataset(Report.get()), u"ds", Table);
    Page = new TvqrReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetPaperSize(9);
    Page->SetLeftMargin(10);
    Page->SetRightMargin(10);
    Page->SetTopMargin(10);
    Page->SetBottomMargin(10);
  }
  // Names an adapter over Data and adds it to the report's data sets.
  template <class T>
  T* AddAdapter(T* Adapter, const String& Name, TDataSet* Data) {
    Adapter->SetName(Name);
    Adapter->SetUserName(Name);
    Adapter->SetDataSet(Data);
    Report->DataSets()->Add(Adapter);
    return Adapter;
  }
  void TearDown() override {
    Report.reset();
    Owner.reset();
    TvqrEngine::SetClockForTests(nullptr);
    SetFontMetricsForTests(PreviousMetrics);
    vqrSetFastPaths(true);   // the tests comparing both ways switch them off
    vqrModuleFinalize();
  }

  void Fill(const std::vector<Row>& Rows) {
    for (const Row& R : Rows) Table->AddRow({R.Group, R.Name, R.Amount});
    Table->Open();
  }
  template <class B>
  B* Band(const String& Name, Extended Top, Extended Height) {
    auto* Result = new B(Page);
    Result->SetName(Name);
    Result->SetBounds(0, Top, 700, Height);
    return Result;
  }
  TvqrMemoView* Memo(TvqrBand* Band, const String& Name, const String& Text, Extended Left = 0,
                     Extended Width = 300) {
    auto* M = new TvqrMemoView(Band);
    M->SetName(Name);
    M->SetBounds(Left, 0, Width, Band->Height());
    M->SetText(Text);
    return M;
  }
  TvqrPreviewPages* Store() { return static_cast<TvqrPreviewPages*>(Report->PreviewPages()); }

  // 30 data rows between a page header and a page footer: two pages.
  bool PrepareThirtyRowsOnTwoPages() {
    Fill(std::vector<Row>(30, Row{u"A", u"r", 1}));
    Band<TvqrPageHeader>(u"PageHeader1", 0, 40);
    Band<TvqrMasterData>(u"MasterData1", 80, 40)->SetDataSet(Adapter);
    Band<TvqrPageFooter>(u"PageFooter1", 300, 30);
    return Prepare();
  }

  // The texts of one output page, in output order.
  std::vector<String> Texts(int PageIndex) {
    std::vector<String> Out;
    std::function<void(TvqrXMLItem*)> Walk = [&](TvqrXMLItem* Item) {
      for (int I = 0; I < Item->Count(); ++I) {
        TvqrXMLItem* Child = Item->Items(I);
        if (Child->PropExists(u"u")) Out.push_back(Child->Prop(u"u"));
        Walk(Child);
      }
    };
    TvqrXMLItem* PageItem = Store()->PagesItem()->Items(PageIndex);
    if (!PageItem->Loaded()) Store()->XMLDocument()->LoadItem(PageItem);
    Walk(PageItem);
    return Out;
  }
  bool Prepare() { return Report->PrepareReport(true); }

  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  TFixedFontMetrics Metrics{50, 100, 50};
  IFontMetrics* PreviousMetrics = nullptr;
  std::unique_ptr<TComponent> Owner;
  TArrayDataSet* Table = nullptr;
  std::unique_ptr<TvqrReport> Report;
  TvqrDBDataset* Adapter = nullptr;
  TvqrReportPage* Page = nullptr;
};

TEST_F(EngineTest, PlainNamesResolveWithoutCompiling) {
  Fill({{u"A", u"x", 5}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 100, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[Page#] [page#] [ds.\"AMT\"] [Date]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Texts(0), (std::vector<String>{u"1 1 5 09.12.2025"}));
  EXPECT_EQ(vqrExpressionCache(Report.get())->Count(), 0);
}

// A script that declares a variable and a band event procedure: every preparation removes
// what the last one compiled, so the second and third runs neither fail with a redeclared
// name nor count on from the last run.
TEST_F(EngineTest, AReportWithAScriptPreparesAgainInEveryLanguage) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Script;
  };
  const TCase Cases[] = {
      {u"PascalScript",
       u"var n: Integer;\r\n"
       u"procedure MasterData1OnBeforePrint(Sender: TvqrComponent);\r\n"
       u"begin\r\n  n := n + 1\r\nend;\r\n"
       u"begin\r\n  n := 0\r\nend."},
      {u"JScript",
       u"var n;\r\n"
       u"function MasterData1OnBeforePrint(Sender) { n = n + 1; }\r\n"
       u"n = 0;"},
      {u"BasicScript",
       u"Dim n\r\n"
       u"Sub MasterData1OnBeforePrint(Sender)\r\n  n = n + 1\r\nEnd Sub\r\n"
       u"n = 0"},
  };
  Fill({{u"A", u"a", 1}, {u"A", u"b", 2}});
  // The data source lives outside the report, as in a data module, so that it outlives the
  // template's reload.
  auto* Shared = new TvqrDBDataset(Owner.get());
  Shared->SetName(u"Rows");
  Shared->SetUserName(u"Rows");
  Shared->SetDataSet(Table);
  Report->DataSets()->Clear();
  Report->DataSets()->Add(Shared);
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Shared);
  Data->SetOnBeforePrint(u"MasterData1OnBeforePrint");
  Memo(Data, u"Memo1", u"[n] [Rows.\"NAME\"]");
  for (const TCase& C : Cases) {
    for (bool DestroyForms : {false, true}) {
      SCOPED_TRACE(ToUtf8(C.Language) + (DestroyForms ? " DestroyForms" : ""));
      Report->EngineOptions()->SetDestroyForms(DestroyForms);
      Report->SetScriptLanguage(C.Language);
      Report->ScriptText()->SetText(C.Script);
      for (int Run = 1; Run <= 3; ++Run) {
        ASSERT_TRUE(Prepare()) << "run " << Run << ": " << ToUtf8(Report->Errors()->Text());
        EXPECT_EQ(Texts(0), (std::vector<String>{u"1 a", u"2 b"})) << "run " << Run;
      }
    }
  }
}

// The running report and its bands are the host's: a script's Free of the report (from the
// main program) or of a band (from the band's own OnBeforePrint) raises an error the script
// catches, in every language, and the report prints.
TEST_F(EngineTest, TheRunningReportAndItsBandsRefuseFree) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Script;
  };
  const TCase Cases[] = {
      {u"PascalScript",
       u"var m, r: String;\r\n"
       u"procedure MasterData1OnBeforePrint(Sender: TvqrComponent);\r\n"
       u"begin try MasterData1.Free; m := 'freed' except m := ExceptionMessage end end;\r\n"
       u"begin try Report.Free; r := 'freed' except r := ExceptionMessage end end."},
      {u"D++Ividaz",
       u"Variant m, r;\r\n"
       u"void MasterData1OnBeforePrint(TvqrComponent Sender) { try { MasterData1.Free(); m = \"freed\"; } except { m = ExceptionMessage; } }\r\n"
       u"{ try { Report.Free(); r = \"freed\"; } except { r = ExceptionMessage; } }"},
      {u"JScript",
       u"var m, r;\r\n"
       u"function MasterData1OnBeforePrint(Sender) { try { MasterData1.Free(); m = \"freed\"; } except { m = ExceptionMessage; } }\r\n"
       u"try { Report.Free(); r = \"freed\"; } except { r = ExceptionMessage; }"},
      {u"BasicScript",
       u"Dim m, r\r\n"
       u"Sub MasterData1OnBeforePrint(Sender)\r\n  Try\r\n    MasterData1.Free\r\n    m = \"freed\"\r\n"
       u"  Catch\r\n    m = ExceptionMessage\r\n  End Try\r\nEnd Sub\r\n"
       u"Try\r\n  Report.Free\r\n  r = \"freed\"\r\nCatch\r\n  r = ExceptionMessage\r\nEnd Try"},
  };
  Fill({{u"A", u"a", 1}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Data->SetOnBeforePrint(u"MasterData1OnBeforePrint");
  Memo(Data, u"Memo1", u"[r]|[m]");
  for (const TCase& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Language));
    Report->SetScriptLanguage(C.Language);
    Report->ScriptText()->SetText(C.Script);
    ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    EXPECT_EQ(Texts(0), (std::vector<String>{u"Cannot free an object the host owns|Cannot free an object the host owns"}));
  }
}

// A report the script made is the script's own, also once it ran (the run marks the report as
// the host's): the script frees it in every language and the report is gone. Freeing it from
// its own script while it runs raises an error the report's script catches; the run goes on.
TEST_F(EngineTest, AReportTheScriptMadeIsItsOwnToFree) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Script;
  };
  const TCase Cases[] = {
      {u"PascalScript",
       u"var R: TvqrReport; P: TvqrReportPage;\r\n"
       u"begin R := TvqrReport.Create(nil); P := TvqrReportPage.Create(R); R.OldStyleProgress := True;\r\n"
       u"  R.ShowProgress := False; R.ScriptText.Text := Inner; R.ShowReport; Out(vqrGlobalVariables['m']);\r\n"
       u"  R.Free; try Out(R.Name) except Out('gone') end end."},
      {u"D++Ividaz",
       u"TvqrReport R; TvqrReportPage P;\r\n"
       u"{ R = TvqrReport.Create(nil); P = TvqrReportPage.Create(R); R.OldStyleProgress = true;\r\n"
       u"  R.ShowProgress = false; R.ScriptText.Text = Inner; R.ShowReport(); Out(vqrGlobalVariables[\"m\"]);\r\n"
       u"  R.Free(); try { Out(R.Name); } except { Out(\"gone\"); } }"},
      {u"JScript",
       u"var R = TvqrReport.Create(nil); var P = TvqrReportPage.Create(R); R.OldStyleProgress = true;\r\n"
       u"R.ShowProgress = false; R.ScriptText.Text = Inner; R.ShowReport(); Out(vqrGlobalVariables[\"m\"]);\r\n"
       u"R.Free(); try { Out(R.Name); } except { Out(\"gone\"); }"},
      {u"BasicScript",
       u"Dim R, P\r\nR = TvqrReport.Create(nil)\r\nP = TvqrReportPage.Create(R)\r\nR.OldStyleProgress = True\r\n"
       u"R.ShowProgress = False\r\nR.ScriptText.Text = Inner\r\nR.ShowReport\r\nOut(vqrGlobalVariables[\"m\"])\r\n"
       u"R.Free\r\nTry\r\n  Out(R.Name)\r\nCatch\r\n  Out(\"gone\")\r\nEnd Try"},
  };
  vqrRegisterClassRTTI();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Language));
    TksTestHost H(C.Language);
    H.Script->AddVariable(u"Inner", u"String",
                          Variant(u"begin vqrGlobalVariables['m'] := 'kept';\r\n"
                                  u"  try Report.Free except vqrGlobalVariables['m'] := ExceptionMessage end end."));
    EXPECT_EQ(H.Run(C.Script), "Cannot free an object while it is in use gone");
  }
}

// A band holding many more objects than bands usually do runs and prints every one of them, in
// its order, on every row.
TEST_F(EngineTest, EveryObjectOfACrowdedBandIsPrintedInOrder) {
  Fill({{u"A", u"x", 1}, {u"A", u"y", 2}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  constexpr int Objects = 40;
  for (int I = 0; I < Objects; ++I)
    Memo(Data, u"Memo" + IntToStr(I + 1), u"[ds.\"NAME\"]" + IntToStr(I), I * 17, 17);
  ASSERT_TRUE(Prepare());
  std::vector<String> Expected;
  for (const String Name : {u"x", u"y"})
    for (int I = 0; I < Objects; ++I) Expected.push_back(Name + IntToStr(I));
  EXPECT_EQ(Texts(0), Expected);
}

TEST_F(EngineTest, GroupsFootersSeeTheOldGroupAndLinesRestart) {
  Fill({{u"A", u"a1", 10}, {u"A", u"a2", 20}, {u"B", u"b1", 1}, {u"B", u"b2", 2},
        {u"", u"p1", 100}, {u"", u"p2", 200}, {u"", u"p3", 300}});
  auto* Header = Band<TvqrGroupHeader>(u"GroupHeader1", 40, 20);
  Header->SetCondition(u"ds.\"GRP\"");
  Memo(Header, u"Memo1", u"<[ds.\"GRP\"]>");
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo2", u"[Line]/[Line#] [ds.\"NAME\"]");
  auto* Footer = Band<TvqrGroupFooter>(u"GroupFooter1", 120, 20);
  Memo(Footer, u"Memo3", u"[ds.\"GRP\"]: [SUM(<ds.\"AMT\">,MasterData1)]");
  auto* Summary = Band<TvqrReportSummary>(u"ReportSummary1", 200, 20);
  Memo(Summary, u"Memo4", u"Total [SUM(<ds.\"AMT\">,MasterData1) #n%2,0n]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Texts(0),
            (std::vector<String>{u"<A>", u"1/1 a1", u"2/2 a2", u"A: 30", u"<B>", u"1/3 b1",
                                 u"2/4 b2", u"B: 3", u"<>", u"1/5 p1", u"2/6 p2", u"3/7 p3",
                                 u": 600", u"Total 633"}));
}

// ShowReport's deferred run falls due while the next run pumps messages before its bands
// start: it is refused, so it cannot reload the template under the running totals.
TEST_F(EngineTest, ADeferredRunFallingDueDuringARunIsRefused) {
  InitControls();
  Report->EngineOptions()->SetDestroyForms(true);
  Fill({{u"A", u"a1", 10}, {u"A", u"a2", 20}, {u"B", u"b1", 1}});
  auto* Header = Band<TvqrGroupHeader>(u"GroupHeader1", 40, 20);
  Header->SetCondition(u"ds.\"GRP\"");
  Band<TvqrMasterData>(u"MasterData1", 80, 20)->SetDataSet(Adapter);
  auto* Footer = Band<TvqrGroupFooter>(u"GroupFooter1", 120, 20);
  Memo(Footer, u"Memo1", u"[ds.\"GRP\"]: [SUM(<ds.\"AMT\">,MasterData1)]");
  UseTestClock(true);
  Report->ShowReport(true);
  AdvanceTestClock(60);
  const bool Prepared = Prepare();
  UseTestClock(false);
  ASSERT_TRUE(Prepared) << ToUtf8(Report->Errors()->Text());
  EXPECT_FALSE(Report->Timer()->Enabled());
  EXPECT_EQ(Store()->Count(), 1);
  EXPECT_EQ(Texts(0), (std::vector<String>{u"A: 30", u"B: 1"}));
}

TEST_F(EngineTest, BandTreeErrorsStopTheRun) {
  Fill({{u"A", u"a", 1}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Band<TvqrFooter>(u"Footer1", 5, 20);               // after no data band
  Band<TvqrGroupFooter>(u"GroupFooter1", 200, 20);   // no group header
  Band<TvqrDetailData>(u"DetailData1", 10, 20);      // above any master
  EXPECT_FALSE(Prepare());
  TStrings* E = Report->Errors();
  EXPECT_GE(E->IndexOf(StringTable()->Get(u"enUnconnHeader") + u" Footer1"), 0) << ToUtf8(E->Text());
  EXPECT_GE(E->IndexOf(StringTable()->Get(u"enUnconnGFooter") + u" GroupFooter1"), 0);
  EXPECT_GE(E->IndexOf(StringTable()->Get(u"enBandPos") + u" DetailData1"), 0);
  EXPECT_EQ(Store()->Count(), 0);
}

TEST_F(EngineTest, TwoBandsAtOneTopBothPrint) {
  Fill({{u"A", u"a", 1}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"data");
  auto* Footer = Band<TvqrFooter>(u"Footer1", 120, 20);
  Memo(Footer, u"Memo2", u"footer");
  auto* Other = Band<TvqrMasterData>(u"MasterData2", 80, 20);
  Other->SetDataSet(Adapter);
  Memo(Other, u"Memo3", u"second");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  // The footer follows the second band, so it is that band's footer.
  EXPECT_EQ(Texts(0), (std::vector<String>{u"data", u"second", u"footer"}));
}

TEST_F(EngineTest, PagesBreakWithPageFootersAndPageTotals) {
  std::vector<Row> Rows;
  for (int I = 1; I <= 60; ++I) Rows.push_back({u"A", u"r" + IntToStr(I), 1});
  Fill(Rows);
  auto* Header = Band<TvqrPageHeader>(u"PageHeader1", 0, 40);
  Memo(Header, u"Memo1", u"Head");
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 40);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo2", u"[ds.\"NAME\"]");
  auto* Footer = Band<TvqrPageFooter>(u"PageFooter1", 300, 30);
  Footer->SetPrintOnFirstPage(false);
  Memo(Footer, u"Memo3", u"стр. [<Page#>] из [TotalPages#] sum [SUM(<ds.\"AMT\">,MasterData1)]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  // Printable height 1047 px: 40 header + 30 footer leave 24 rows of 40.
  ASSERT_EQ(Store()->Count(), 3);
  std::vector<String> P1 = Texts(0), P2 = Texts(1), P3 = Texts(2);
  EXPECT_EQ(P1.front(), u"Head");
  EXPECT_EQ(P1.back(), u"r24");  // no footer on page 1
  EXPECT_EQ(P2.back(), u"стр. 2 из [TotalPages#] sum 48");  // page 1 was not reset
  EXPECT_EQ(P3.back(), u"стр. 3 из [TotalPages#] sum 12");
  EXPECT_EQ(P3[P3.size() - 2], u"r60");
}

TEST_F(EngineTest, ATallTextSplitsOverPages) {
  Fill({{u"A", u"a", 1}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Data->SetAllowSplit(true);
  String Long;
  for (int I = 1; I <= 170; ++I) Long += u"line " + IntToStr(I) + u"\r\n";
  TvqrMemoView* M = Memo(Data, u"Memo1", Long);
  M->SetStretchMode(smActualHeight);
  Data->SetStretched(true);
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  // 170 lines of 15.28 px need 2.5 pages of 1047 px.
  ASSERT_EQ(Store()->Count(), 3);
  EXPECT_EQ(Texts(0).front().substr(0, 6), u"line 1");
  EXPECT_NE(Texts(2).front().find(u"line 170"), String::npos);
}

TEST_F(EngineTest, VariableThatReachesItselfIsAnExpressionError) {
  Fill({{u"A", u"a", 1}});
  Report->Variables()->SetVariables(u"Loop", String(u"<Loop> + 1"));
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[Loop]");
  EXPECT_FALSE(Prepare());
  // One line, under the object's name, however deep the expression went before it stopped.
  ASSERT_EQ(Report->Errors()->Count(), 1) << ToUtf8(Report->Errors()->Text());
  const String Line = Report->Errors()->Strings(0);
  EXPECT_EQ(Line.rfind(u"Memo1: ", 0), 0u) << ToUtf8(Line);
  EXPECT_EQ(Line.find(u"Memo1: ", 1), String::npos) << ToUtf8(Line);
  EXPECT_NE(Line.find(u"refers to itself"), String::npos) << ToUtf8(Line);
}

// An expression that fails names its object in Errors, and the run stops.
TEST_F(EngineTest, ExpressionErrorsNameTheirObject) {
  Fill({{u"A", u"a", 1}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  Memo(Data, u"Memo7", u"[1 +* 2]", 300, 100);
  EXPECT_FALSE(Prepare());
  const String Errors = Report->Errors()->Text();
  EXPECT_EQ(Errors.rfind(u"Memo7: ", 0), 0u) << ToUtf8(Errors);
  EXPECT_EQ(Report->Errors()->Count(), 1) << ToUtf8(Errors);
}

// A page footer without PrintOnLastPage is left off the last page, but stays on the page that
// the report summary fills and overflows.
TEST_F(EngineTest, PageFooterOnTheLastPageAndOnThePageTheSummaryOverflows) {
  struct Case {
    int Rows;
    int Pages;
    std::vector<bool> Footers;
  } const Cases[] = {{10, 1, {false}}, {24, 2, {true, false}}, {30, 2, {true, false}}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Rows);
    TearDown();
    SetUp();
    std::vector<Row> Rows;
    for (int I = 1; I <= C.Rows; ++I) Rows.push_back({u"A", u"r" + IntToStr(I), 1});
    Fill(Rows);
    Memo(Band<TvqrPageHeader>(u"PageHeader1", 0, 40), u"Memo1", u"Head");
    auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 40);
    Data->SetDataSet(Adapter);
    Memo(Data, u"Memo2", u"[ds.\"NAME\"]");
    auto* Footer = Band<TvqrPageFooter>(u"PageFooter1", 300, 30);
    Footer->SetPrintOnLastPage(false);
    Memo(Footer, u"Memo3", u"foot [Page#]");
    Memo(Band<TvqrReportSummary>(u"ReportSummary1", 200, 40), u"Memo4",
         u"Total [SUM(<ds.\"AMT\">,MasterData1)]");
    ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    ASSERT_EQ(Store()->Count(), C.Pages);
    for (int P = 0; P < C.Pages; ++P) {
      std::vector<String> T = Texts(P);
      const bool HasFooter = std::find(T.begin(), T.end(), u"foot " + IntToStr(P + 1)) != T.end();
      EXPECT_EQ(HasFooter, C.Footers[static_cast<size_t>(P)]) << "page " << P + 1;
    }
    std::vector<String> Last = Texts(C.Pages - 1);
    EXPECT_NE(std::find(Last.begin(), Last.end(), u"Total " + IntToStr(C.Rows)), Last.end());
  }
}

// A single line taller than the whole page cannot be split; it prints clipped on its page
// instead of adding empty pages for ever.
// An endless page takes its content's height: a page a group break ends, and the last one
// with its summary, get paper code 256 and the height their bands used, the footer right
// below the content.
TEST_F(EngineTest, EndlessPagesTakeTheHeightOfTheirContent) {
  Fill({{u"A", u"a", 1}, {u"A", u"b", 2}, {u"A", u"c", 3}, {u"B", u"d", 4}});
  Page->SetEndlessHeight(true);
  Band<TvqrPageHeader>(u"PageHeader1", 0, 40);
  auto* Header = Band<TvqrGroupHeader>(u"GroupHeader1", 50, 20);
  Header->SetCondition(u"ds.\"GRP\"");
  Header->SetStartNewPage(true);
  Band<TvqrMasterData>(u"MasterData1", 80, 40)->SetDataSet(Adapter);
  Band<TvqrReportSummary>(u"ReportSummary1", 200, 50);
  Memo(Band<TvqrPageFooter>(u"PageFooter1", 300, 30), u"Memo1", u"foot");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  ASSERT_EQ(Store()->Count(), 2);
  const Extended Margins = 20;  // top and bottom, mm
  struct TExpected {
    Extended Content;  // pixels from the top margin to the end of the page footer
  };
  const TExpected Pages[] = {{40 + 20 + 3 * 40 + 30}, {40 + 20 + 40 + 50 + 30}};
  for (int I = 0; I < 2; ++I) {
    SCOPED_TRACE(I);
    TvqrReportPage* P = Store()->Page(I);
    EXPECT_EQ(P->PaperSize(), 256);
    EXPECT_NEAR(P->PaperHeight(), Pages[I].Content / 3.77953 + Margins, 1e-6);
    EXPECT_NEAR(P->PaperWidth(), 210, 1e-6);
    EXPECT_EQ(Store()->PageSize(I).Y, static_cast<int>(Round(P->PaperHeight() * 3.77953)));
  }
  // The footer follows the content (here on the last page, after the summary).
  TvqrComponent* Footer = Store()->Page(1)->FindObject(u"PageFooter1");
  ASSERT_NE(Footer, nullptr);
  EXPECT_NEAR(Footer->Top(), 40 + 20 + 40 + 50, 1e-6);
}

TEST_F(EngineTest, ALineTallerThanThePagePrintsClipped) {
  Fill({{u"A", u"a", 1}, {u"A", u"b", 2}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Data->SetAllowSplit(true);
  Data->SetStretched(true);
  TvqrMemoView* M = Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  M->SetParentFont(false);
  M->Font()->SetSize(1000);  // one line of about 1,400 px on a printable height of 1,047
  M->SetStretchMode(smActualHeight);
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  ASSERT_LE(Store()->Count(), 3);
  std::vector<String> All;
  for (int P = 0; P < Store()->Count(); ++P)
    for (const String& T : Texts(P)) All.push_back(T);
  EXPECT_NE(std::find(All.begin(), All.end(), u"a"), All.end());
  EXPECT_NE(std::find(All.begin(), All.end(), u"b"), All.end());
}

// Pointing at and clicking prepared objects: page and anchor links move the preview, a link to
// a local program is refused, and a drill-down group header opens and closes its group.
TEST_F(EngineTest, ObjectOverFollowsLinksAndTogglesDrillDown) {
  std::vector<Row> Rows;
  for (int I = 1; I <= 60; ++I) Rows.push_back({u"A", u"r" + IntToStr(I), 1});
  Fill(Rows);
  TvqrMemoView* Link = Memo(Band<TvqrPageHeader>(u"PageHeader1", 0, 40), u"Memo1", u"Head");
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 40);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo2", u"[ds.\"NAME\"]");
  Report->SetOnBeforePrint([&](TvqrReportComponent* C) {
    if (C == Data && VarToStr(Adapter->Value(u"NAME")) == u"r30") Store()->AddAnchor(u"middle");
  });
  std::vector<String> Opened;
  SetOpenURLHandler([&](const String& URL) { Opened.push_back(URL); });
  struct Case {
    const char16_t* URL;
    int Page;  // the page the preview moves to, 0 for none
    bool Opens;
  } const Cases[] = {{u"@3", 3, false},          {u"#middle", 2, false}, {u"@x", 0, false},
                     {u"file:///bin/sh", 0, false}, {u"https://example.org", 0, true}};
  const int X = static_cast<int>(10 * vq01cm) + 50, Y = static_cast<int>(10 * vq01cm) + 10;
  for (const Case& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.URL));
    Link->SetURL(C.URL);
    ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    ASSERT_EQ(Store()->Count(), 3);
    int Moved = 0;
    Store()->SetOnNavigate([&](int PageNo, int) { Moved = PageNo; });
    Opened.clear();
    int Cursor = 0;
    Store()->ObjectOver(0, X, Y, 0, 0, 1, 0, 0, false, Cursor, false);
    EXPECT_EQ(Cursor, crHandPoint);
    EXPECT_EQ(Moved, 0);  // pointing alone follows nothing
    Store()->ObjectOver(0, X, Y, 0, 0, 1, 0, 0, true, Cursor, false);
    EXPECT_EQ(Moved, C.Page);
    EXPECT_EQ(Opened.size(), C.Opens ? 1u : 0u);
  }
  SetOpenURLHandler(nullptr);

  TearDown();
  SetUp();
  Fill({{u"A", u"a1", 1}, {u"B", u"b1", 2}});
  auto* Group = Band<TvqrGroupHeader>(u"GroupHeader1", 40, 20);
  Group->SetCondition(u"ds.\"GRP\"");
  Group->SetDrillDown(true);
  Memo(Group, u"Memo1", u"[ds.\"GRP\"]");
  auto* Rows2 = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Rows2->SetDataSet(Adapter);
  Memo(Rows2, u"Memo2", u"[ds.\"NAME\"]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  int Cursor = 0;
  Store()->ObjectOver(0, X, Y, 0, 0, 1, 0, 0, true, Cursor, false);  // on the first group's header
  EXPECT_EQ(Cursor, crHandPoint);
  ASSERT_EQ(Report->DrillState()->Count(), 1);
  Store()->ObjectOver(0, X, Y, 0, 0, 1, 0, 0, true, Cursor, false);
  EXPECT_EQ(Report->DrillState()->Count(), 0);
}

// The condition is evaluated per record and the prepared object carries the result; an
// object without a condition never has one.
TEST_F(EngineTest, AHighlightConditionIsEvaluatedPerRecord) {
  Fill({{u"A", u"a", 1}, {u"A", u"b", 2}, {u"A", u"c", 3}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]")->Highlight()->SetCondition(u"<ds.\"AMT\"> > 1");
  TvqrMemoView* Plain = Memo(Data, u"Memo2", u"[ds.\"AMT\"]", 300);
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  std::vector<String> Lit;
  TvqrXMLItem* PageItem = Store()->PagesItem()->Items(0);
  if (!PageItem->Loaded()) Store()->XMLDocument()->LoadItem(PageItem);
  std::function<void(TvqrXMLItem*)> Walk = [&](TvqrXMLItem* Item) {
    for (int I = 0; I < Item->Count(); ++I) {
      TvqrXMLItem* Child = Item->Items(I);
      if (Child->PropExists(u"u"))
        Lit.push_back(Child->Prop(u"u") + u":" + Child->Prop(u"Highlight.Active"));
      Walk(Child);
    }
  };
  Walk(PageItem);
  EXPECT_EQ(Lit, (std::vector<String>{u"a:", u"1:", u"b:1", u"2:", u"c:1", u"3:"}));
  EXPECT_FALSE(Plain->IsHighlightStored());
}

TEST_F(EngineTest, DataValuesHoldingBracketsPrintLiterally) {
  Fill({{u"A", u"[1+1] <Page#>", 1}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Texts(0), (std::vector<String>{u"[1+1] <Page#>"}));
}

TEST_F(EngineTest, CommandsAreRefusedWhileTheReportRuns) {
  Fill({{u"A", u"a", 1}, {u"A", u"b", 2}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  std::vector<bool> Inner;
  Report->SetOnBeforePrint([&](TvqrReportComponent* C) {
    if (C != Data) return;
    Inner.push_back(Report->PrepareReport(true));
    Inner.push_back(Report->Print());
    Inner.push_back(Report->Export(nullptr));
  });
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Inner, (std::vector<bool>(6, false)));
  EXPECT_EQ(Texts(0), (std::vector<String>{u"a", u"b"}));
}

// More lines than a record's memos run before the endless loop below: a count past it tells
// that the loop runs.
constexpr int kLinesOfTheLoop = 100;

// A memo whose expression loops for ever: while it runs, messages still come through (here a
// timer's, as a click on Cancel comes), and the Cancel they carry ends the expression and the
// run with what was built so far. The host's own line handler keeps being called.
TEST_F(EngineTest, AnEndlessExpressionStopsWhenTheRunIsCancelled) {
  InitControls();
  Fill({{u"A", u"a", 1}, {u"A", u"b", 2}, {u"A", u"c", 3}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  Memo(Data, u"Memo2", u"[1; while True do]", 300);
  TTimer Cancel(nullptr);
  Cancel.SetEnabled(false);  // a new timer runs at once
  Cancel.SetInterval(1);
  Cancel.SetOnTimer([&](TObject*) {
    Cancel.SetEnabled(false);
    Report->SetTerminated(true);
  });
  // The timer starts once the loop runs, so that it falls due inside it at any speed.
  int HostLines = 0;
  Report->Script()->SetOnRunLine([&](TksScript*, const String&, const String&) {
    if (++HostLines == kLinesOfTheLoop) Cancel.SetEnabled(true);
  });
  Prepare();
  EXPECT_TRUE(Report->Terminated());
  EXPECT_GT(HostLines, 1000);
  EXPECT_TRUE(Report->Script()->OnRunLine()) << "the host's handler is given back";
  ASSERT_EQ(Store()->Count(), 1);
  EXPECT_EQ(Texts(0), (std::vector<String>{u"a", u"1"}));
}

// The same endless expression in a run prepared with no preview: after a moment the progress
// box shows with Cancel (no old progress style asked for), its Cancel ends the run, and the
// box goes with the run. The box may show before the first record is done (a slow machine):
// its Cancel is pressed once the endless loop runs, as a user presses it on a box that shows
// no progress, so the page holds the first record's values at any speed.
TEST_F(EngineTest, AnEndlessRunWithoutPreviewShowsTheProgressBoxWhoseCancelStopsIt) {
  InitControls();
  Fill({{u"A", u"a", 1}, {u"A", u"b", 2}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  Memo(Data, u"Memo2", u"[1; while True do]", 300);
  int HostLines = 0;
  Report->Script()->SetOnRunLine([&](TksScript*, const String&, const String&) { ++HostLines; });
  struct TBox : IvqrProgressWindow {
    std::vector<String>* Log;
    const int* Lines;
    TBox(std::vector<String>* L, const int* N) : Log(L), Lines(N) {}
    ~TBox() override { Log->push_back(u"closed"); }
    void Execute(int, const String&, bool Canceled, bool) override {
      Log->push_back(Canceled ? u"shown with Cancel" : u"shown");
    }
    void SetMessage(const String&) override {}
    bool Canceled() const override { return *Lines > kLinesOfTheLoop; }
  };
  std::vector<String> Log;
  TvqrReport::SetProgressWindowFactory(
      [&Log, &HostLines](TvqrReport*) -> IvqrProgressWindow* { return new TBox(&Log, &HostLines); });
  const auto Start = std::chrono::steady_clock::now();
  Prepare();
  const auto Took = std::chrono::steady_clock::now() - Start;
  TvqrReport::SetProgressWindowFactory(nullptr);
  EXPECT_TRUE(Report->Terminated());
  EXPECT_EQ(Log, (std::vector<String>{u"shown with Cancel", u"closed"}));
  EXPECT_GE(Took, std::chrono::milliseconds(500));  // not for a run that ends at once
  ASSERT_EQ(Store()->Count(), 1);
  EXPECT_EQ(Texts(0), (std::vector<String>{u"a", u"1"}));
}

// Records the calls an export filter receives.
class TRecordingFilter : public TvqrCustomExportFilter {
public:
  TRecordingFilter() : TvqrCustomExportFilter(NoRegisterTag{}) { SetShowDialog(false); }
  int ShowModal() override { Calls.push_back(u"ShowModal"); return ModalResult; }
  bool Start() override { Calls.push_back(u"Start"); return StartResult; }
  void StartPage(TvqrReportPage*, int I) override { Calls.push_back(u"StartPage " + IntToStr(I)); }
  void ExportObject(TvqrComponent* Obj) override { Calls.push_back(Obj->Name()); }
  void FinishPage(TvqrReportPage*, int I) override { Calls.push_back(u"FinishPage " + IntToStr(I)); }
  void Finish() override { Calls.push_back(u"Finish"); }
  std::vector<String> Calls;
  int ModalResult = 1;
  bool StartResult = true;
};

TEST_F(EngineTest, ExportDriverCallsTheFilterInOrder) {
  ASSERT_TRUE(PrepareThirtyRowsOnTwoPages());
  ASSERT_EQ(Store()->Count(), 2);

  TRecordingFilter F;
  F.SuppressPageHeadersFooters = true;
  EXPECT_TRUE(Report->Export(&F));
  std::vector<String> Expected = {u"Start", u"StartPage 0", u"_pagebackground", u"PageHeader1"};
  for (int I = 0; I < 24; ++I) Expected.push_back(u"MasterData1");
  Expected.insert(Expected.end(), {u"FinishPage 0", u"StartPage 1", u"_pagebackground"});
  for (int I = 0; I < 6; ++I) Expected.push_back(u"MasterData1");
  Expected.insert(Expected.end(), {u"PageFooter1", u"FinishPage 1", u"Finish"});
  EXPECT_EQ(F.Calls, Expected);

  TRecordingFilter Declines;
  Declines.StartResult = false;
  EXPECT_TRUE(Report->Export(&Declines));
  EXPECT_EQ(Declines.Calls, (std::vector<String>{u"Start"}));

  TRecordingFilter Cancelled;
  Cancelled.SetShowDialog(true);
  Cancelled.ModalResult = 2;
  EXPECT_FALSE(Report->Export(&Cancelled));
  EXPECT_EQ(Cancelled.Calls, (std::vector<String>{u"ShowModal"}));

  TRecordingFilter One;
  One.CurPage = true;
  EXPECT_TRUE(Report->Export(&One));
  EXPECT_EQ(std::count(One.Calls.begin(), One.Calls.end(), String(u"StartPage 0")), 1);
  EXPECT_EQ(std::count(One.Calls.begin(), One.Calls.end(), String(u"StartPage 1")), 0);
}

// Progress pumps messages, and a preview repainting meanwhile may drop every cached page: the
// page a filter receives must be fetched after that, never one freed under it.
TEST_F(EngineTest, ExportedPagesOutliveTheProgressPump) {
  ASSERT_TRUE(PrepareThirtyRowsOnTwoPages());
  ASSERT_EQ(Store()->Count(), 2);

  struct TCountingFilter : TRecordingFilter {
    void StartPage(TvqrReportPage* Page, int I) override {
      Calls.push_back(u"StartPage " + IntToStr(I) + u": " + IntToStr(static_cast<int>(Page->Objects().size())));
    }
  } F;
  F.SetShowProgress(true);
  Report->SetOnProgress([&](TvqrReport*, TvqrProgressType, int) { Store()->ClearPageCache(); });
  EXPECT_TRUE(Report->Export(&F));
  Report->SetOnProgress(nullptr);
  EXPECT_EQ(std::count(F.Calls.begin(), F.Calls.end(), String(u"StartPage 0: 26")), 1);
  EXPECT_EQ(std::count(F.Calls.begin(), F.Calls.end(), String(u"StartPage 1: 8")), 1);
}

TEST_F(EngineTest, AForwardOnlySourceLeavesGroupFootersTheCurrentRecord) {
  Fill({{u"A", u"a1", 1}, {u"A", u"a2", 2}, {u"B", u"b1", 3}});
  struct TForwardOnly : TvqrDBDataset {
    using TvqrDBDataset::TvqrDBDataset;
    void Prior() override { throw EDatabaseError(u"Operation not allowed on a unidirectional dataset"); }
  };
  auto* Forward = AddAdapter(new TForwardOnly(Report.get()), u"fw", Table);
  auto* Header = Band<TvqrGroupHeader>(u"GroupHeader1", 40, 20);
  Header->SetCondition(u"fw.\"GRP\"");
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Forward);
  Memo(Data, u"Memo1", u"[fw.\"NAME\"]");
  auto* Footer = Band<TvqrGroupFooter>(u"GroupFooter1", 120, 20);
  Memo(Footer, u"Memo2", u"end [fw.\"NAME\"]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Texts(0), (std::vector<String>{u"a1", u"a2", u"end b1", u"b1", u"end b1"}));
}

TEST_F(EngineTest, VerticalBandsPrintAColumnPerRecord) {
  Fill({{u"A", u"r1", 1}, {u"B", u"r2", 2}});
  auto* Cols = new TArrayDataSet(Owner.get());
  Cols->FieldDefs()->Add(u"COL", ftInteger);
  for (int I = 1; I <= 4; ++I) Cols->AddRow({I * 10});
  Cols->Open();
  auto* Across = AddAdapter(new TvqrDBDataset(Owner.get()), u"vs", Cols);
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]", 0, 100);
  Memo(Data, u"Memo2", u"[ds.\"AMT\"]:[vs.\"COL\"]", 100, 50);
  auto* Column = new TvqrMasterData(Page);
  Column->SetName(u"MasterData2");
  Column->SetVertical(true);
  Column->SetBounds(100, 0, 50, 600);
  Column->SetDataSet(Across);
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Texts(0), (std::vector<String>{u"r1", u"1:10", u"1:20", u"1:30", u"1:40", u"r2",
                                           u"2:10", u"2:20", u"2:30", u"2:40"}));

  // Columns that do not fit across the page continue on the next page.
  Cols->Close();
  for (int I = 5; I <= 20; ++I) Cols->AddRow({I * 10});
  Cols->Open();
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  ASSERT_EQ(Store()->Count(), 2);
  std::vector<String> P1 = Texts(0), P2 = Texts(1);
  EXPECT_EQ(std::count(P1.begin(), P1.end(), String(u"1:10")), 1);
  EXPECT_EQ(std::count(P2.begin(), P2.end(), String(u"1:200")), 1);
  EXPECT_EQ(P1.size() + P2.size(), 42u);
}

TEST_F(EngineTest, AKeptGroupMovesWholeAndPageFooterTotalsStayRight) {
  std::vector<Row> Rows;
  for (int I = 1; I <= 20; ++I) Rows.push_back({u"A", u"a" + IntToStr(I), 1});
  for (int I = 1; I <= 10; ++I) Rows.push_back({u"B", u"b" + IntToStr(I), 100});
  Fill(Rows);
  auto* Header = Band<TvqrGroupHeader>(u"GroupHeader1", 40, 20);
  Header->SetCondition(u"ds.\"GRP\"");
  Header->SetKeepTogether(true);
  Memo(Header, u"Memo1", u"<[ds.\"GRP\"]>");
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 40);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo2", u"[ds.\"NAME\"]");
  auto* Footer = Band<TvqrPageFooter>(u"PageFooter1", 300, 30);
  Memo(Footer, u"Memo3", u"sum [SUM(<ds.\"AMT\">,MasterData1)]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  ASSERT_EQ(Store()->Count(), 2);
  std::vector<String> P1 = Texts(0), P2 = Texts(1);
  EXPECT_EQ(P1.back(), u"sum 20");
  EXPECT_EQ(P1[P1.size() - 2], u"a20");
  EXPECT_EQ(P2.front(), u"<B>");
  EXPECT_EQ(P2.back(), u"sum 1000");
}

TEST_F(EngineTest, ViewsOnThePageItselfPrintOnceWhereTheyStand) {
  Fill({{u"A", u"a", 1}});
  auto* Stamp = new TvqrMemoView(Page);
  Stamp->SetName(u"Stamp");
  Stamp->SetBounds(500, 900, 100, 20);
  Stamp->SetText(u"stamp [ds.\"NAME\"]");
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Texts(0), (std::vector<String>{u"stamp a", u"a"}));
  TvqrReportPage* Built = Store()->Page(0);
  auto* Printed = dynamic_cast<TvqrMemoView*>(Built->Objects()[0]->Objects()[0]);
  ASSERT_NE(Printed, nullptr);
  EXPECT_DOUBLE_EQ(double(Printed->AbsTop()), 900.0);
  EXPECT_EQ(Stamp->Parent(), Page);
}

TEST_F(EngineTest, ASubreportRunsItsPageInsideTheBand) {
  Fill({{u"A", u"a1", 1}, {u"A", u"a2", 2}});
  auto* Title = Band<TvqrReportTitle>(u"ReportTitle1", 0, 40);
  Memo(Title, u"Memo1", u"title");
  auto* Sub = new TvqrSubreport(Title);
  Sub->SetName(u"Subreport1");
  Sub->SetBounds(0, 20, 300, 20);
  auto* Inner = new TvqrReportPage(Report.get());
  Inner->SetName(u"Page2");
  Inner->SetPaperSize(9);
  Sub->SetPage(Inner);
  auto* Data = new TvqrMasterData(Inner);
  Data->SetName(u"MasterData2");
  Data->SetBounds(0, 10, 300, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo2", u"inner [ds.\"NAME\"]");
  auto* After = Band<TvqrPageFooter>(u"PageFooter1", 300, 20);
  Memo(After, u"Memo3", u"foot");
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  EXPECT_EQ(Texts(0), (std::vector<String>{u"title", u"inner a1", u"inner a2", u"foot"}));
}

TEST_F(EngineTest, WithAFileCachePagesFromTheThirdOnLeaveMemory) {
  std::vector<Row> Rows;
  for (int I = 1; I <= 120; ++I) Rows.push_back({u"A", u"r" + IntToStr(I), 1});
  Fill(Rows);
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 40);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  Report->EngineOptions()->SetUseFileCache(true);
  Report->EngineOptions()->SetMaxMemSize(0);
  ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
  ASSERT_EQ(Store()->Count(), 5);
  TvqrXMLItem* Pages = Store()->PagesItem();
  EXPECT_TRUE(Pages->Items(0)->Loaded());
  EXPECT_TRUE(Pages->Items(1)->Loaded());
  EXPECT_FALSE(Pages->Items(2)->Loaded());
  EXPECT_TRUE(Pages->Items(4)->Loaded());  // the last page, being filled, stays
  // Unloaded pages come back for rebuilding and saving.
  EXPECT_EQ(Texts(2).front(), u"r53");
  TMemoryStream Saved;
  Store()->SaveToStream(&Saved);
  TvqrPreviewPages Loaded(nullptr);
  Saved.SetPosition(0);
  Loaded.LoadFromStream(&Saved);
  EXPECT_EQ(Loaded.Count(), 5);
}

// The run's shortcuts (names resolved once, fields found once per open, SUM of a plain field
// without the script) against the general way, on groups with every aggregate, system
// variables, a variable, an expression argument, an unknown field and a table reopened with
// its fields in another order between two runs.
TEST_F(EngineTest, FastPathsGiveWhatTheGeneralWayGives) {
  Fill({{u"A", u"a1", 10}, {u"A", u"a2", 25}, {u"B", u"b1", 7}, {u"C", u"c1", 3},
        {u"C", u"c2", 4}, {u"C", u"c3", 5}});
  Report->Variables()->SetVariables(u"Twice", u"<ds.\"AMT\"> * 2");
  auto* Header = Band<TvqrGroupHeader>(u"GroupHeader1", 40, 20);
  Header->SetCondition(u"ds.\"GRP\"");
  Memo(Header, u"Memo1", u"[ds.\"GRP\"] [Page#]");
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo2", u"[Line#] [ds.\"NAME\"] [ds.\"AMT\"] [Twice] [ds.\"NOPE\"]");
  auto* Footer = Band<TvqrGroupFooter>(u"GroupFooter1", 120, 20);
  Memo(Footer, u"Memo3",
       u"[SUM(<ds.\"AMT\">,MasterData1)] [AVG(<ds.\"AMT\">,MasterData1)] "
       u"[MIN(<ds.\"AMT\">,MasterData1)] [MAX(<ds.\"AMT\">,MasterData1)] "
       u"[COUNT(MasterData1)] [SUM(<ds.\"AMT\"> * 2,MasterData1)] [SUM(<Twice>,MasterData1)]");
  auto* Summary = Band<TvqrReportSummary>(u"ReportSummary1", 200, 20);
  Memo(Summary, u"Memo4", u"[SUM(<ds.\"AMT\">,MasterData1) #n%2,0n] [SUM(<ds.\"NOPE\">,MasterData1)]");
  auto Run = [&](bool Fast) {
    vqrSetFastPaths(Fast);
    Prepare();
    std::vector<String> Out = Texts(0);
    for (int I = 0; I < Report->Errors()->Count(); ++I) Out.push_back(Report->Errors()->Strings(I));
    return Out;
  };
  const std::vector<String> General = Run(false), Fast = Run(true);
  EXPECT_EQ(Fast, General);
  EXPECT_NE(std::find(General.begin(), General.end(), u"54 0"), General.end());  // the summary
  EXPECT_NE(std::find(General.begin(), General.end(), u"35 17,5 10 25 2 70 70"), General.end());
  EXPECT_GT(Report->Errors()->Count(), 0);  // the unknown field is listed

  // The same adapter over the table with its fields rebuilt in another order.
  Table->Close();
  Table->FieldDefs()->Clear();
  Table->FieldDefs()->Add(u"AMT", ftInteger);
  Table->FieldDefs()->Add(u"NAME", ftString, 40);
  Table->FieldDefs()->Add(u"GRP", ftString, 20);
  Table->ClearRows();
  Table->AddRow({100, u"z1", u"Z"});
  Table->Open();
  const std::vector<String> GeneralAgain = Run(false), FastAgain = Run(true);
  EXPECT_EQ(FastAgain, GeneralAgain);
  ASSERT_GT(FastAgain.size(), 2u);
  EXPECT_EQ(FastAgain[1].substr(0, 9), u"1 z1 100 ");
}

// A text object keeps its text cut at the brackets while the text and its delimiters stay the
// same; a text or delimiters the host changes during the run (before each row here) are cut
// again, with the shortcuts on or off.
TEST_F(EngineTest, ATextChangedDuringTheRunIsCutAgain) {
  Fill({{u"A", u"a1", 10}, {u"A", u"a2", 25}, {u"B", u"b1", 7}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  auto* Second = Memo(Data, u"Memo2", u"[ds.\"GRP\"]<%ds.\"AMT\"%>", 300);
  int Row = 0;
  Report->SetOnBeforePrint([&Row, Second](TvqrReportComponent* C) {
    if (C == Second)
      Second->SetExpressionDelimiters(Row % 2 ? u"[,]" : u"<%,%>");
    else if (auto* M = dynamic_cast<TvqrMemoView*>(C))
      M->SetText(++Row % 2 ? u"<[ds.\"NAME\"]>" : u"[ds.\"AMT\"] [ds.\"GRP\"]");
  });
  for (bool Fast : {true, false}) {
    SCOPED_TRACE(Fast ? "shortcuts on" : "shortcuts off");
    vqrSetFastPaths(Fast);
    Row = 0;
    ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    EXPECT_EQ(Texts(0), (std::vector<String>{u"<a1>", u"A<%ds.\"AMT\"%>", u"25 A",
                                             u"[ds.\"GRP\"]25", u"<b1>",
                                             u"B<%ds.\"AMT\"%>"}));
  }
}

// What the run found for a name holds only while its table stays as it was: the host here
// rebuilds the detail table, its fields in the other order, before every master row.
TEST_F(EngineTest, ATableRebuiltDuringTheRunIsReadAfresh) {
  Fill({{u"A", u"a1", 10}, {u"B", u"b1", 7}, {u"C", u"c1", 3}});
  auto* Items = new TArrayDataSet(Owner.get());
  auto Rebuild = [Items](int Row) {
    Items->Close();
    Items->FieldDefs()->Clear();
    Items->ClearRows();
    const bool Swapped = Row % 2 != 0;
    auto AddP = [Items] { Items->FieldDefs()->Add(u"P", ftString, 10); };
    auto AddQ = [Items] { Items->FieldDefs()->Add(u"Q", ftInteger); };
    if (Swapped) AddQ(), AddP();
    else AddP(), AddQ();
    for (int K = 1; K <= 2; ++K) {
      const String P = K == 1 ? u"x" : u"y";
      if (Swapped) Items->AddRow({Row * 10 + K, P});
      else Items->AddRow({P, Row * 10 + K});
    }
    Items->Open();
  };
  Rebuild(0);
  auto* Detail = AddAdapter(new TvqrDBDataset(Report.get()), u"dd", Items);
  auto* Master = Band<TvqrMasterData>(u"MasterData1", 40, 20);
  Master->SetDataSet(Adapter);
  Memo(Master, u"Memo1", u"[ds.\"NAME\"]");
  auto* Lines = Band<TvqrDetailData>(u"DetailData1", 80, 20);
  Lines->SetDataSet(Detail);
  Memo(Lines, u"Memo2", u"[dd.\"P\"][dd.\"Q\"]");
  int Row = 0;
  Report->SetOnBeforePrint([&](TvqrReportComponent* C) {
    if (C == Master) Rebuild(++Row);
  });
  for (bool Fast : {true, false}) {
    SCOPED_TRACE(Fast ? "shortcuts on" : "shortcuts off");
    vqrSetFastPaths(Fast);
    Row = 0;
    ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    EXPECT_EQ(Texts(0), (std::vector<String>{u"a1", u"x11", u"y12", u"b1", u"x21", u"y22", u"c1",
                                             u"x31", u"y32"}));
  }
}

// Display formats after " #" are read once per text with the shortcuts on: every row still
// gets its own value through the format, a zero hidden, the same as the general way.
TEST_F(EngineTest, BracketFormatsGiveTheSameWithTheShortcutsOnAndOff) {
  Fill({{u"A", u"a1", 10}, {u"A", u"a2", 0}, {u"B", u"b1", 1234}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1",
       u"[ds.\"AMT\" #n%2,2f]|[<ds.\"AMT\"> / 4 #n%2.2f]|[ds.\"AMT\" #n%0.0n]|"
       u"[EncodeDate(2025, 12, 9) + <ds.\"AMT\"> #ddd.mm.yyyy]|[<ds.\"AMT\"> > 9 #bno,yes]|"
       u"[ds.\"NAME\"]");
  Memo(Data, u"Memo2", u"[ds.\"AMT\" #n%2.2m]", 200);
  Memo(Data, u"Memo3", u"[ds.\"AMT\" #n%2,1f]", 300)->SetHideZeros(true);
  Memo(Data, u"Memo4", u"[ds.\"AMT\"]|[<ds.\"AMT\"> - 20]|[ds.\"NAME\"]", 400);
  Memo(Data, u"Memo5", u"[ds.\"AMT\" #n%8,1n руб]|[<ds.\"AMT\"> - 20 #n%6,0n]|", 500);
  auto Run = [&](bool Fast) {
    vqrSetFastPaths(Fast);
    EXPECT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    return Texts(0);
  };
  const std::vector<String> General = Run(false), Fast = Run(true);
  EXPECT_EQ(Fast, General);
  const String Thousands = FormatFloat(u"#,##0", 1234);
  // The locale's currency, with the point the format names.
  auto Currency = [](Extended X) {
    String S = Format(u"%2.2m", {X});
    S[S.rfind(FormatSettings.DecimalSeparator)] = u'.';
    return S;
  };
  for (const String& Want :
       {String(u"10,00|2.50|10|19.12.2025|yes|a1"), String(u"0,00|0.00|0|09.12.2025|no|a2"),
        u"1234,00|308.50|" + Thousands + u"|26.04.2029|yes|b1", String(u"10,0"), String(u"1234,0"),
        Currency(10), Currency(1234), String(u"10|-10|a1"), String(u"0|-20|a2"),
        Format(u"%8.1n руб|%6.0n|", {Extended(1234), Extended(1214)})})
    EXPECT_NE(std::find(Fast.begin(), Fast.end(), Want), Fast.end()) << ToUtf8(Want);
  EXPECT_EQ(std::find(Fast.begin(), Fast.end(), u"0,0"), Fast.end());  // the hidden zero
}

// A null field prints empty, or as its type's empty value when the report converts nulls,
// and totals count it only then, with the shortcuts on or off.
TEST_F(EngineTest, NullFieldsFollowConvertNulls) {
  Table->AddRow({u"B", u"b1", 7});
  Table->AddRow({u"A", Variant::MakeNull(), Variant::MakeNull()});
  Table->Open();
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  Memo(Data, u"Memo1", u"[ds.\"AMT\"]|[ds.\"NAME\"]|[ds.\"GRP\"]");
  auto* Summary = Band<TvqrReportSummary>(u"ReportSummary1", 200, 20);
  Memo(Summary, u"Memo2", u"[AVG(<ds.\"AMT\">,MasterData1)] [MAX(<ds.\"AMT\">,MasterData1)]");
  for (bool Convert : {true, false})
    for (bool Fast : {true, false}) {
      SCOPED_TRACE(std::string(Fast ? "shortcuts on" : "shortcuts off") +
                   (Convert ? ", nulls converted" : ""));
      vqrSetFastPaths(Fast);
      Report->EngineOptions()->SetConvertNulls(Convert);
      ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
      EXPECT_EQ(Texts(0), (std::vector<String>{u"7|b1|B", Convert ? u"0||A" : u"||A",
                                               Convert ? u"3,5 7" : u"7 7"}));
    }
}

// A report prepared again writes its objects into the items of the run before: texts longer
// and shorter than those the items held, and an attribute present on every other row, give the
// pages the general way gives.
TEST_F(EngineTest, PagesPreparedAgainInReusedItemsAreTheGeneralWaysPages) {
  Fill({{u"A", u"a fairly long first name", 10}, {u"B", u"b", 7}, {u"C", u"c1", 3}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  auto* Name = Memo(Data, u"Memo1", u"[ds.\"NAME\"]");
  auto* Amount = Memo(Data, u"Memo2", u"", 300);
  const TColor Plain = Name->Color();
  int Row = 0;
  Report->SetOnBeforePrint([&](TvqrReportComponent* C) {
    if (C == Name) Name->SetColor(++Row % 2 ? 255 : Plain);
  });
  auto Run = [&](bool Fast) {
    vqrSetFastPaths(Fast);
    for (const char16_t* Text : {u"[ds.\"AMT\"] and a long tail of words", u"[ds.\"AMT\"]"}) {
      Amount->SetText(Text);
      Row = 0;
      EXPECT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    }
    TMemoryStream Saved;
    Store()->SaveToStream(&Saved);
    return std::string(static_cast<const char*>(Saved.Memory()),
                       static_cast<std::size_t>(Saved.Size()));
  };
  const std::string General = Run(false), Fast = Run(true);
  EXPECT_EQ(Fast, General);
  EXPECT_EQ(Texts(0), (std::vector<String>{u"a fairly long first name", u"10", u"b", u"7", u"c1",
                                           u"3"}));
  EXPECT_NE(Fast.find("Color=\"255\""), std::string::npos);
}

// Self is the object being printed, on every row, also after the host released its script
// handle between two rows.
TEST_F(EngineTest, SelfIsThePrintedObjectAfterItsHandleWasReleased) {
  Fill({{u"A", u"a1", 10}, {u"B", u"b1", 7}, {u"C", u"c1", 3}});
  auto* Data = Band<TvqrMasterData>(u"MasterData1", 80, 20);
  Data->SetDataSet(Adapter);
  auto* First = Memo(Data, u"Memo1", u"[Self.Name] [ds.\"NAME\"]");
  Memo(Data, u"Memo2", u"[Self.Name]", 300);
  Report->SetOnAfterPrint([First](TvqrReportComponent* C) {
    if (C == First) DefaultHandleRegistry().ReleaseObject(First);
  });
  for (bool Fast : {true, false}) {
    SCOPED_TRACE(Fast ? "shortcuts on" : "shortcuts off");
    vqrSetFastPaths(Fast);
    ASSERT_TRUE(Prepare()) << ToUtf8(Report->Errors()->Text());
    EXPECT_EQ(Texts(0), (std::vector<String>{u"Memo1 a1", u"Memo2", u"Memo1 b1", u"Memo2",
                                             u"Memo1 c1", u"Memo2"}));
  }
}

// Bracketed parts: nesting, quotes, longer delimiters, brackets left open, and inserted values
// never scanned again.
TEST(Brackets, ExpandedInOrderAndNeverRescanned) {
  struct {
    const char16_t *Text, *Open, *Close, *Want;
  } Cases[] = {
      {u"a [x] b [y]", u"[", u"]", u"a <x> b <y>"},
      {u"[a[b]c] d", u"[", u"]", u"<a[b]c> d"},
      {u"[a\"]\"']'b] x", u"[", u"]", u"<a\"]\"']'b> x"},
      {u"p [", u"[", u"]", u"p ["},
      {u"p [abc", u"[", u"]", u"p <ab>"},
      {u"[x] [abc", u"[", u"]", u"<x> <ab>"},
      {u"[]", u"[", u"]", u"<>"},
      {u"x <%a%> y <%b", u"<%", u"%>", u"x <a> y <>"},
      {u"plain", u"[", u"]", u"plain"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(ToUtf8(C.Text));
    EXPECT_EQ(vqrExpandBrackets(C.Text, C.Open, C.Close,
                                [](const String& Inner) { return u"<" + Inner + u">"; }),
              C.Want);
  }
  int Calls = 0;
  EXPECT_EQ(vqrExpandBrackets(u"[x][y]", u"[", u"]",
                              [&Calls](const String&) { return ++Calls, String(u"[z]"); }),
            u"[z][z]");
  EXPECT_EQ(Calls, 2);
}

// An expression is wrapped as a function of the report's script language and its value returned.
TEST(ExpressionCache, EvaluatesInEveryLanguage) {
  struct {
    const char16_t* Language;
    const char16_t* Text;  // a text literal in that language's quotes
  } Languages[] = {{u"PascalScript", u"'ab'"},
                   {u"D++Ividaz", u"\"ab\""},
                   {u"BasicScript", u"\"ab\""},
                   {u"JScript", u"\"ab\""}};
  for (const auto& L : Languages) {
    SCOPED_TRACE(ToUtf8(L.Language));
    TksScript Main;
    Main.SetExtendedCharset(true);
    Main.AddRTTI();
    TvqrExpressionCache Cache(&Main);
    Cache.SetScriptLanguage(L.Language);
    String Error;
    EXPECT_EQ(Cache.Calc(u"1+2", Error, &Main).AsInteger(), 3);
    EXPECT_TRUE(Error.empty()) << ToUtf8(Error);
    EXPECT_EQ(Cache.Calc(u"7*6-2", Error, &Main).AsInteger(), 40);
    EXPECT_EQ(Cache.Calc(L.Text, Error, &Main).AsString(), u"ab");
    EXPECT_TRUE(Error.empty()) << ToUtf8(Error);
  }
  EXPECT_EQ(TvqrExpressionCache::WrapExpression(u"Cobol", u"vq3f1", u"x"), u"");
}

TEST(ExpressionCache, NumbersFunctionsAndReusesAFailedNumber) {
  TksScript Main;
  Main.SetExtendedCharset(true);
  Main.AddRTTI();
  TvqrExpressionCache Cache(&Main);
  String Error;
  EXPECT_EQ(Cache.Calc(u"1+2", Error, &Main).AsInteger(), 3);
  EXPECT_TRUE(Error.empty());
  Cache.Calc(u"1+", Error, &Main);
  EXPECT_FALSE(Error.empty());
  EXPECT_EQ(Cache.Count(), 1);
  EXPECT_EQ(Cache.Calc(u"2*3", Error, &Main).AsInteger(), 6);
  EXPECT_TRUE(Error.empty()) << ToUtf8(Error);
  EXPECT_NE(Cache.Script()->FindLocal(u"vq3f1"), nullptr);
  EXPECT_EQ(Cache.Calc(u"1 + 2", Error, &Main).AsInteger(), 3);
  EXPECT_EQ(Cache.Count(), 3);
  Cache.Calc(u"1+2", Error, &Main);
  EXPECT_EQ(Cache.Count(), 3);
}

}  // namespace
