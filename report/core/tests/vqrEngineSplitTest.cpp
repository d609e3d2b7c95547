// vqrEngineSplitTest.cpp - a band printed in parts over columns and pages: what stands below,
// beside and over a text that is cut between pages ends up once, in reading order, on the page.
// A generator draws bands from that domain (VQR_SPLIT_SEED, VQR_SPLIT_CASES) and checks the
// prepared pages against what the objects' heights give.
#include "report/core/vqrEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>

#include "platform/graphics/FontService.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrUtils.h"

namespace {

constexpr Extended Tol = 0.01L;

// An object as a prepared page shows it, in page pixels from the printable area's corner.
struct TShown {
  int Page = 0, Column = 0;
  Extended Top = 0, Height = 0, Left = 0, Width = 0;
  Extended BandTop = 0;
  String Name, Text;
  bool PageBand = false;  // on a page header or footer
  Extended Bottom() const { return Top + Height; }
  // Reading order: page, column, then down the column.
  bool Before(const TShown& O) const {
    if (Page != O.Page) return Page < O.Page;
    if (Column != O.Column) return Column < O.Column;
    return Top < O.Top;
  }
  bool SamePart(const TShown& O) const { return Page == O.Page && Column == O.Column; }
};

std::vector<String> LinesOf(const String& Text) {
  std::vector<String> Out;
  size_t From = 0;
  while (From < Text.size()) {
    size_t End = Text.find(u"\r\n", From);
    if (End == String::npos) End = Text.size();
    if (End > From) Out.push_back(Text.substr(From, End - From));
    From = End + 2;
  }
  return Out;
}

class SplitTest : public ::testing::Test {
public:
  void SetUp() override {
    vqrModuleInitialize();
    vqrEngineModuleInitialize();
    PreviousMetrics = SetFontMetricsForTests(&Metrics);
    Report = std::make_unique<TvqrReport>(nullptr);
    Report->EngineOptions()->SetDestroyForms(false);
    Page = new TvqrReportPage(Report.get());
    Page->SetName(u"Page1");
    Page->SetPaperSize(9);
    for (auto Set : {&TvqrReportPage::SetLeftMargin, &TvqrReportPage::SetRightMargin,
                     &TvqrReportPage::SetTopMargin, &TvqrReportPage::SetBottomMargin})
      (Page->*Set)(10);
  }
  void TearDown() override {
    Report.reset();
    SetFontMetricsForTests(PreviousMetrics);
    vqrModuleFinalize();
  }

  template <class B>
  B* Band(const String& Name, Extended Top, Extended Height) {
    auto* Result = new B(Page);
    Result->SetName(Name);
    Result->SetBounds(0, Top, Page->PrintableWidth() * vq01cm, Height);
    return Result;
  }
  TvqrMemoView* Memo(TvqrComponent* Parent, const String& Name, const String& Text,
                     Extended Left, Extended Top, Extended Width, Extended Height) {
    auto* M = new TvqrMemoView(Parent);
    M->SetName(Name);
    M->SetBounds(Left, Top, Width, Height);
    M->SetText(Text);
    return M;
  }
  TvqrMasterData* SplitData(int Records, Extended Height, bool Stretched) {
    auto* Data = Band<TvqrMasterData>(u"MasterData1", 100, Height);
    Data->SetRowCount(Records);
    Data->SetAllowSplit(true);
    Data->SetStretched(Stretched);
    return Data;
  }
  TvqrPreviewPages* Store() { return static_cast<TvqrPreviewPages*>(Report->PreviewPages()); }
  Extended PrintableHeight() const { return Page->PrintableHeight() * vq01cm; }
  Extended PrintableWidth() const { return Page->PrintableWidth() * vq01cm; }

  // Every object of every prepared page.
  std::vector<TShown> Shown() {
    std::vector<TShown> Out;
    const Extended ColumnWidth = Page->Columns() > 1 ? Page->ColumnWidth() * vq01cm : 0;
    for (int P = 0; P < Store()->Count(); ++P) {
      TvqrReportPage* Prepared = Store()->Page(P);
      for (TvqrComponent* C : Prepared->Objects()) {
        auto* B = vqrAs<TvqrBand>(C);
        if (!B) continue;
        const bool PageBand = vqrAs<TvqrPageHeader>(B) || vqrAs<TvqrPageFooter>(B);
        for (TvqrComponent* O : B->Objects()) {
          TShown S;
          S.Page = P;
          S.Column = ColumnWidth > 0 ? static_cast<int>(std::floor((B->Left() + Tol) / ColumnWidth)) : 0;
          S.Top = B->Top() + O->Top();
          S.Height = O->Height();
          S.Left = B->Left() + O->Left();
          S.Width = O->Width();
          S.BandTop = B->Top();
          S.Name = O->Name();
          if (auto* M = vqrAs<TvqrCustomMemoView>(O)) S.Text = M->Text();
          S.PageBand = PageBand;
          Out.push_back(S);
        }
      }
    }
    return Out;
  }

  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  TFixedFontMetrics Metrics{50, 100, 50};
  IFontMetrics* PreviousMetrics = nullptr;
  std::unique_ptr<TvqrReport> Report;
  TvqrReportPage* Page = nullptr;
};

String Lines(const String& Prefix, int Count) {
  String Out;
  for (int I = 1; I <= Count; ++I) Out += Prefix + IntToStr(I) + u"\r\n";
  return Out;
}

// A text two and a half pages long (and one one and a half long) with a text right below it:
// the lines go over three (two) pages, each once and in order, and the text below follows the
// last line once, at its own height; no page is left blank. After a text of 68 lines (all of
// the first page) the text below reaches past the page's end: it moves whole, text and all.
TEST_F(SplitTest, TheTextBelowASplitTextFollowsItsLastLineOnce) {
  struct TCase {
    int Lines, Pages;
  } const Cases[] = {{170, 3}, {100, 2}, {20, 1}, {68, 2}};
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Lines);
    TearDown();
    SetUp();
    TvqrMasterData* Data = SplitData(1, 40, true);
    Memo(Data, u"m1", Lines(u"line ", C.Lines), 0, 0, 300, 20)->SetStretchMode(smActualHeight);
    Memo(Data, u"m2", u"tail", 0, 20, 300, 20);
    ASSERT_TRUE(Report->PrepareReport(true)) << ToUtf8(Report->Errors()->Text());
    EXPECT_EQ(Store()->Count(), C.Pages);
    std::vector<String> Got;
    std::vector<TShown> Tails;
    const TShown* Last = nullptr;
    const std::vector<TShown> All = Shown();
    for (const TShown& S : All) {
      EXPECT_GE(S.Height, 0) << ToUtf8(S.Name) << " on page " << S.Page;
      EXPECT_LE(S.Bottom(), PrintableHeight() + Tol) << ToUtf8(S.Name) << " on page " << S.Page;
      if (S.Name == u"m1") {
        for (const String& L : LinesOf(S.Text)) Got.push_back(L);
        Last = &S;
      }
      if (S.Text == u"tail") Tails.push_back(S);
    }
    EXPECT_EQ(Got, LinesOf(Lines(u"line ", C.Lines)));
    ASSERT_EQ(Tails.size(), 1u);
    ASSERT_NE(Last, nullptr);
    EXPECT_EQ(Tails[0].Page, Store()->Count() - 1);
    if (Tails[0].Page == Last->Page) {
      EXPECT_NEAR(Tails[0].Top, Last->Bottom(), Tol);
    } else {
      EXPECT_EQ(Tails[0].Page, Last->Page + 1);
      EXPECT_NEAR(Tails[0].Top, 0, Tol);
    }
    EXPECT_NEAR(Tails[0].Height, 20, Tol);
  }
}

// Beside the upper part of a split text, a text stays on the first page at its own place; what
// stands beside the text further down goes to the page that part of the text is on; a text
// overlapping the split text's bottom edge prints once.
TEST_F(SplitTest, WhatStandsBesideASplitTextStaysBesideItsPart) {
  // A band two pages tall that keeps its layout: a fixed text box filled with lines, an object
  // beside its top, one beside its lower half, one over its bottom edge, one below it.
  const Extended Room = PrintableHeight();
  TvqrMasterData* Data = SplitData(1, 2 * Room - 200, false);
  const Extended BoxHeight = 2 * Room - 300;
  int Count = 1;
  for (;; ++Count) {
    TvqrMemoView M(nullptr);
    M.SetText(Lines(u"x", Count + 1));
    M.SetBounds(0, 0, 300, BoxHeight);
    if (M.CalcHeight() > BoxHeight) break;
  }
  Memo(Data, u"m1", Lines(u"line ", Count), 0, 0, 300, BoxHeight);
  Memo(Data, u"upper", u"upper", 310, 0, 100, 20);
  Memo(Data, u"lower", u"lower", 310, Room + 100, 100, 20);
  Memo(Data, u"over", u"over", 200, BoxHeight - 10, 100, 20);
  Memo(Data, u"below", u"below", 0, BoxHeight + 30, 100, 20);
  ASSERT_TRUE(Report->PrepareReport(true)) << ToUtf8(Report->Errors()->Text());
  ASSERT_EQ(Store()->Count(), 2);
  std::map<String, std::vector<TShown>> ByText;
  std::vector<String> Got;
  std::vector<TShown> Parts;
  for (const TShown& S : Shown()) {
    EXPECT_GE(S.Height, 0) << ToUtf8(S.Name);
    EXPECT_LE(S.Bottom(), Room + Tol) << ToUtf8(S.Name) << " on page " << S.Page;
    if (S.Name == u"m1") {
      for (const String& L : LinesOf(S.Text)) Got.push_back(L);
      Parts.push_back(S);
    } else {
      ByText[S.Text].push_back(S);
    }
  }
  EXPECT_EQ(Got, LinesOf(Lines(u"line ", Count)));
  ASSERT_EQ(Parts.size(), 2u);
  for (const char16_t* Name : {u"upper", u"lower", u"over", u"below"})
    ASSERT_EQ(ByText[Name].size(), 1u) << ToUtf8(Name);
  EXPECT_EQ(ByText[u"upper"][0].Page, 0);
  EXPECT_NEAR(ByText[u"upper"][0].Top, Parts[0].Top, Tol);
  EXPECT_EQ(ByText[u"lower"][0].Page, 1);
  EXPECT_EQ(ByText[u"over"][0].Page, 1);
  EXPECT_EQ(ByText[u"below"][0].Page, 1);
  EXPECT_NEAR(ByText[u"below"][0].Top, Parts[1].Bottom() + 30, Tol);
}

// A band taller than the page with a shape across the page's end: the shape moves whole to the
// next page and what stands below it moves down with it, what stands beside it does not; a
// bottom-aligned text stays at the band's bottom.
TEST_F(SplitTest, AShapeAcrossThePageEndMovesWholeAndTakesWhatIsBelowItAlong) {
  const Extended Room = PrintableHeight();
  TvqrMasterData* Data = SplitData(1, 2 * Room - 100, false);
  Memo(Data, u"top", u"top", 0, 0, 100, 20);
  auto* Block = new TvqrShapeView(Data);
  Block->SetName(u"block");
  Block->SetBounds(0, Room - 30, 100, 60);
  Memo(Data, u"under", u"under", 0, Room + 40, 100, 20);
  Memo(Data, u"beside", u"beside", 200, Room + 40, 100, 20);
  Memo(Data, u"tail", u"tail", 0, Room + 200, 100, 20);
  Memo(Data, u"foot", u"foot", 200, Room + 100, 100, 20)->SetAlign(baBottom);
  ASSERT_TRUE(Report->PrepareReport(true)) << ToUtf8(Report->Errors()->Text());
  ASSERT_EQ(Store()->Count(), 2);
  std::map<String, std::vector<TShown>> ByName;
  for (const TShown& S : Shown()) ByName[S.Name].push_back(S);
  struct TWant {
    const char16_t* Name;
    int Page;
    Extended Top, Height;
  } const Wants[] = {{u"top", 0, 0, 20},     {u"block", 1, 0, 60},  {u"under", 1, 70, 20},
                     {u"beside", 1, 40, 20}, {u"tail", 1, 230, 20}, {u"foot", 1, Room - 120, 20}};
  for (const TWant& W : Wants) {
    SCOPED_TRACE(ToUtf8(W.Name));
    ASSERT_EQ(ByName[W.Name].size(), 1u);
    const TShown& S = ByName[W.Name][0];
    EXPECT_EQ(S.Page, W.Page);
    EXPECT_NEAR(S.Top, W.Top, Tol);
    EXPECT_NEAR(S.Height, W.Height, Tol);
  }
}

// --- the generator ---------------------------------------------------------------------------

unsigned EnvNumber(const char* Name, unsigned Default) {
  const char* V = std::getenv(Name);
  return V && *V ? static_cast<unsigned>(std::strtoul(V, nullptr, 10)) : Default;
}

// One drawn report: what its data band holds, and what the oracle needs to know of it.
struct TDrawn {
  int Records = 1, Columns = 1;
  bool Stretched = true;
  bool AllowSplit = true;  // off: a band taller than a page, split all the same
  Extended HeaderHeight = 0, FooterHeight = 0, ChildHeight = 0;
  Extended TitleHeight = 0;  // a report title: the first record starts down the page
  Extended BandHeight = 0;     // one record's band, stretched as the engine should stretch it
  Extended Widest = 0;         // the tallest object that moves whole, or a line of text
  Extended FirstLine = 0;      // the split text's first line with its gaps
  int Lines = 0, SecondLines = 0;
  Extended TextTop = 0;
  // Single objects by kind: their design top within the band and height.
  struct TSingle {
    String Kind;
    Extended Top, Height;
    Extended Gap;  // below the split text's bottom as designed
  };
  std::vector<TSingle> Singles;
  String Describe() const {
    String S = u"records " + IntToStr(Records) + u", columns " + IntToStr(Columns) +
               (Stretched ? u", stretched" : u", fixed") + (AllowSplit ? u"" : u", no split") +
               u", lines " + IntToStr(Lines);
    if (SecondLines) S += u"+" + IntToStr(SecondLines);
    S += u", header " + FloatToStr(HeaderHeight) + u", footer " + FloatToStr(FooterHeight) +
         u", child " + FloatToStr(ChildHeight) + u", title " + FloatToStr(TitleHeight) + u", band " + FloatToStr(BandHeight) + u", objects";
    for (const TSingle& O : Singles) S += u" " + O.Kind + u"@" + FloatToStr(O.Top);
    return S;
  }
};

class SplitGenerator {
public:
  SplitGenerator(SplitTest* Test, unsigned Seed) : T(Test), Rng(Seed) {}

  int Pick(int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Rng); }
  bool Chance(int Percent) { return Pick(1, 100) <= Percent; }

  Extended TextHeight(const String& Text, Extended Width) {
    TvqrMemoView M(nullptr);
    M.SetBounds(0, 0, Width, 10);
    M.SetText(Text);
    return M.CalcHeight();
  }

  TDrawn Build(TvqrReportPage* Page) {
    TDrawn D;
    static const int Papers[] = {9, 11, 1, 8};
    Page->SetPaperSize(Papers[Pick(0, 3)]);
    if (Chance(25)) Page->SetOrientation(poLandscape);
    for (auto Set : {&TvqrReportPage::SetLeftMargin, &TvqrReportPage::SetRightMargin,
                     &TvqrReportPage::SetTopMargin, &TvqrReportPage::SetBottomMargin})
      (Page->*Set)(Pick(5, 20));
    // Three columns only where each still holds three slots wide enough for a line.
    D.Columns = Chance(25) ? 2 : 1;
    if (D.Columns == 2 && Page->PrintableWidth() * vq01cm >= 720 && Chance(40)) D.Columns = 3;
    if (D.Columns > 1) Page->SetColumns(D.Columns);
    const Extended Room = Page->PrintableHeight() * vq01cm;
    const Extended Width = Page->PrintableWidth() * vq01cm / D.Columns;
    if (Chance(50)) {
      D.HeaderHeight = Pick(20, 80);
      T->Memo(T->Band<TvqrPageHeader>(u"PageHeader1", 0, D.HeaderHeight), u"ph", u"head", 0, 0,
              100, 20);
    }
    if (Chance(50)) {
      D.FooterHeight = Pick(20, 60);
      T->Memo(T->Band<TvqrPageFooter>(u"PageFooter1", 500, D.FooterHeight), u"pf", u"foot", 0, 0,
              100, 20);
    }
    if (Chance(30)) {
      D.TitleHeight = Pick(20, static_cast<int>((Room - D.HeaderHeight - D.FooterHeight) / 2));
      auto* Title = T->Band<TvqrReportTitle>(u"ReportTitle1", 50, D.TitleHeight);
      Title->SetWidth(Width);
      T->Memo(Title, u"title", u"title", 0, 0, 100, 20);
    }
    D.Records = Pick(1, 3);
    D.Stretched = Chance(70);
    const Extended Slot = std::floor((Width - 30) / 3);  // three side by side: text, text, beside
    const Extended Usable = Room - D.HeaderHeight - D.FooterHeight;
    const Extended Line = TextHeight(u"1:1", Slot);
    D.FirstLine = Line;
    D.Widest = Line;
    D.TextTop = Pick(0, 20);
    auto* Data = T->SplitData(D.Records, 40, D.Stretched);
    Data->SetWidth(Width);
    Extended TextBottom = 0;  // the split text's bottom as designed
    Extended StretchedBottom = 0;
    if (D.Stretched) {
      // A text as tall as its lines, from a fifth of a page to three and a half pages.
      D.Lines = std::max(1, static_cast<int>(Usable * Pick(20, 350) / 100 / Line));
      auto* M = T->Memo(Data, u"m1", Lines(u"[Line#]:", D.Lines), 0, D.TextTop, Slot, 20);
      M->SetStretchMode(smActualHeight);
      TextBottom = D.TextTop + 20;
      StretchedBottom = D.TextTop + std::max<Extended>(20, TextHeight(Lines(u"1:", D.Lines), Slot));
      if (Chance(25)) {
        D.SecondLines = std::max(1, static_cast<int>(Usable * Pick(20, 350) / 100 / Line));
        auto* M2 = T->Memo(Data, u"m2", Lines(u"[Line#]b", D.SecondLines), Slot + 10, D.TextTop,
                           Slot, 20);
        M2->SetStretchMode(smActualHeight);
      }
    } else {
      // A band that keeps its layout, a third of a page to three pages tall, with a fixed box
      // of lines.
      const Extended Box = std::floor(Usable * Pick(30, 300) / 100);
      D.Lines = 1;
      while (TextHeight(Lines(u"1:", D.Lines + 1), Slot) <= Box) ++D.Lines;
      // Sometimes more text than the box shows: its last part still holds all of it.
      if (Chance(30)) D.Lines += Pick(1, 3);
      T->Memo(Data, u"m1", Lines(u"[Line#]:", D.Lines), 0, D.TextTop, Slot, Box);
      if (Box <= Usable) D.Widest = std::max(D.Widest, Box);  // it may move whole
      TextBottom = StretchedBottom = D.TextTop + Box;
    }
    const Extended Grow = StretchedBottom - TextBottom;
    Extended Bottom = StretchedBottom;
    auto Single = [&](const String& Kind, Extended Left, Extended Top, Extended Width,
                      Extended Height, Extended Shift) {
      T->Memo(Data, Kind, Kind + u" [Line#]", Left, Top, Width, Height)->SetWordWrap(false);
      D.Singles.push_back({Kind, Top + Shift, Height, Top - TextBottom});
      D.Widest = std::max(D.Widest, Height);
      Bottom = std::max(Bottom, Top + Shift + Height);
    };
    const Extended Beside = 2 * Slot + 20;
    // Below the text (the left half of its width), beside its top, beside its lower half, over
    // its bottom edge (the right part of its width).
    if (Chance(60)) Single(u"below", 0, TextBottom + Pick(0, 10), Slot / 2, Pick(15, 40), Grow);
    if (Chance(60)) Single(u"upper", Beside, D.TextTop + Pick(0, 10), Slot, Pick(15, 30), 0);
    if (Chance(60))
      Single(u"lower", Beside,
             std::floor(D.TextTop + (StretchedBottom - D.TextTop) * Pick(50, 90) / 100), Slot,
             Pick(15, 30), 0);
    if (Chance(40))
      Single(u"over", std::floor(Slot * 0.6), TextBottom - 5, std::floor(Slot * 0.4),
             Pick(15, 30), 0);
    if (D.SecondLines) {
      // The second text's height comes from the engine's stretching; it only adds below.
      const Extended Second =
          D.TextTop + std::max<Extended>(20, TextHeight(Lines(u"1b", D.SecondLines), Slot));
      Bottom = std::max(Bottom, Second);
    }
    D.BandHeight = D.Stretched ? Bottom : std::max<Extended>(Data->Height(), Bottom);
    if (!D.Stretched) Data->SetHeight(D.BandHeight);
    if (!D.Stretched && D.BandHeight > Room - D.FooterHeight + 1 && Chance(30)) {
      D.AllowSplit = false;
      Data->SetAllowSplit(false);
    }
    if (Chance(40)) {
      D.ChildHeight = Pick(20, 40);
      auto* Child = T->Band<TvqrChild>(u"Child1", 600, D.ChildHeight);
      Child->SetWidth(Width);
      T->Memo(Child, u"child", u"child [Line#]", 0, 0, Slot, 20);
      Data->SetChild(Child);
      D.Widest = std::max(D.Widest, D.ChildHeight);
    }
    return D;
  }

private:
  SplitTest* T;
  std::mt19937 Rng;
};

// The oracle: every object once, each split text's lines once and in order, heights not
// negative, everything inside the printable area above the footer, each record's objects in
// reading order (the split text's first line and what stands beside its top on the band's
// first part when they fit there, what stands below it after its last line at its own
// distance, the child band after it all), no page without data, and as many pages as the
// heights take.
void CheckPages(const TDrawn& D, const std::vector<TShown>& All, int Pages,
                Extended Room, Extended Width) {
  const Extended Bottom = Room - D.FooterHeight;
  std::map<String, std::vector<const TShown*>> ByText;
  std::map<int, std::vector<const TShown*>> Record;  // a record's objects in reading order
  std::vector<String> Got[2];
  std::vector<bool> HasData(static_cast<size_t>(Pages), false);
  std::vector<const TShown*> Order;
  for (const TShown& S : All) Order.push_back(&S);
  std::stable_sort(Order.begin(), Order.end(),
                   [](const TShown* A, const TShown* B) { return A->Before(*B); });
  for (const TShown* S : Order) {
    EXPECT_GE(S->Height, -Tol) << ToUtf8(S->Name) << " on page " << S->Page;
    EXPECT_GE(S->Top, -Tol) << ToUtf8(S->Name) << " on page " << S->Page;
    EXPECT_LE(S->Bottom(), (S->PageBand ? Room : Bottom) + Tol)
        << ToUtf8(S->Name) << " on page " << S->Page;
    EXPECT_GE(S->Left, -Tol) << ToUtf8(S->Name);
    EXPECT_LE(S->Left + S->Width, Width + Tol) << ToUtf8(S->Name);
    if (S->PageBand) continue;
    // A fixed box keeps its designed height: the empty rest of one may stand alone.
    if (!S->Text.empty() || (!D.Stretched && S->Name == u"m1"))
      HasData[static_cast<size_t>(S->Page)] = true;
    if (S->Name == u"m1" || S->Name == u"m2") {
      const std::vector<String> L = LinesOf(S->Text);
      for (const String& Line : L) Got[S->Name == u"m2"].push_back(Line);
      if (!L.empty()) Record[StrToInt(L[0].substr(0, 1))].push_back(S);
    } else {
      ByText[S->Text].push_back(S);
      const size_t Space = S->Text.rfind(u' ');
      if (Space != String::npos) Record[StrToInt(S->Text.substr(Space + 1))].push_back(S);
    }
  }
  std::vector<String> Want[2];
  for (int R = 1; R <= D.Records; ++R) {
    for (const String& L : LinesOf(Lines(IntToStr(R) + u":", D.Lines))) Want[0].push_back(L);
    for (const String& L : LinesOf(Lines(IntToStr(R) + u"b", D.SecondLines))) Want[1].push_back(L);
  }
  EXPECT_EQ(Got[0], Want[0]);
  EXPECT_EQ(Got[1], Want[1]);
  for (int P = 0; P < Pages; ++P) EXPECT_TRUE(HasData[static_cast<size_t>(P)]) << "page " << P + 1 << " has no data";
  const TShown* Previous = nullptr;  // the last object of the record before
  for (int R = 1; R <= D.Records; ++R) {
    SCOPED_TRACE("record " + std::to_string(R));
    auto Once = [&](const String& Kind) -> const TShown* {
      const auto& Found = ByText[Kind + u" " + IntToStr(R)];
      EXPECT_EQ(Found.size(), 1u) << ToUtf8(Kind);
      return Found.size() == 1 ? Found[0] : nullptr;
    };
    auto After = [](const TShown& Later, const TShown& Earlier) {
      return Earlier.Before(Later) && (!Earlier.SamePart(Later) || Later.Top >= Earlier.Bottom() - Tol);
    };
    const std::vector<const TShown*>& Mine = Record[R];
    ASSERT_FALSE(Mine.empty());
    const TShown& First = *Mine.front();
    if (Previous) {
      EXPECT_TRUE(After(First, *Previous)) << "record " << R << " starts too early";
    }
    const TShown* FirstText = nullptr;
    const TShown* LastText = nullptr;
    for (const TShown* S : Mine)
      if (S->Name == u"m1") {
        if (!FirstText) FirstText = S;
        LastText = S;
      }
    ASSERT_NE(FirstText, nullptr);
    const Extended TextStart = First.BandTop + D.TextTop;
    if (D.Stretched) {  // a fixed box whose text fits may move whole
      if (TextStart + D.FirstLine + 1 <= Bottom) {
        EXPECT_TRUE(FirstText->SamePart(First)) << "the first line fits";
      }
    }
    if (TextStart + D.FirstLine - 2 > Bottom) {
      EXPECT_FALSE(FirstText->SamePart(First)) << "the first line does not fit";
    }
    for (const TDrawn::TSingle& O : D.Singles) {
      const TShown* S = Once(O.Kind);
      if (!S) continue;
      EXPECT_NEAR(S->Height, O.Height, Tol) << ToUtf8(O.Kind);
      EXPECT_FALSE(S->Before(First)) << ToUtf8(O.Kind);
      // Moved whole to a later part: it stands at that part's top.
      const bool Moved = std::abs(S->Top - S->BandTop) < Tol;
      // What stands beside the text keeps its place in the band, wherever the text's lines
      // are cut: on the first part when it fits there. A growing text passes what overlaps its
      // designed bottom: that stands beside its top.
      if (O.Kind == u"upper" || O.Kind == u"lower" || (O.Kind == u"over" && D.Stretched)) {
        if (First.BandTop + O.Top + O.Height <= Bottom + Tol) {
          EXPECT_TRUE(S->SamePart(First)) << ToUtf8(O.Kind) << " fits on the first part";
          EXPECT_NEAR(S->Top, First.BandTop + O.Top, Tol) << ToUtf8(O.Kind);
        } else {
          EXPECT_FALSE(S->SamePart(First)) << ToUtf8(O.Kind) << " reaches past the first part";
        }
      } else if (O.Kind == u"below") {
        EXPECT_TRUE(After(*S, *LastText)) << "below before the text's last line";
        if (S->SamePart(*LastText)) {
          EXPECT_NEAR(S->Top, LastText->Bottom() + O.Gap, Tol);
        }
      } else if (O.Kind == u"over") {
        // Over a fixed box's bottom edge: with the box's last part (its empty rest counts),
        // overlapping it as designed, or moved whole.
        const bool OverTheEnd = std::any_of(All.begin(), All.end(), [&](const TShown& T) {
          return T.Name == u"m1" && T.SamePart(*S) && std::abs(T.Bottom() + O.Gap - S->Top) < Tol;
        });
        EXPECT_FALSE(S->Before(*LastText)) << "over before the box's last line";
        EXPECT_TRUE(OverTheEnd || Moved) << "over apart from the box's bottom";
      }
    }
    const TShown* Last = Mine.back();
    for (const TShown* S : Mine)
      if (Last->Before(*S) || (Last->SamePart(*S) && S->Bottom() > Last->Bottom())) Last = S;
    if (D.ChildHeight > 0) {
      if (const TShown* C = Once(u"child")) {
        for (const TShown* S : Mine) {
          if (S != C) {
            EXPECT_TRUE(After(*C, *S)) << "the child before " << ToUtf8(S->Name);
          }
        }
      }
    }
    Previous = Last;
  }
  // Each column holds at most its room; a break leaves at most a line or the tallest object
  // that moves whole unused.
  const Extended Usable = Room - D.HeaderHeight - D.FooterHeight;
  // The report title stands above the page header, so it shortens every column of page one.
  const Extended Total = D.TitleHeight * D.Columns + D.Records * (D.BandHeight + D.ChildHeight);
  // A growing text cut after its last line ends with that line: the room its lines leave
  // below them is not printed.
  const Extended Unprinted = D.Stretched ? D.Records * D.FirstLine : 0;
  const int Low =
      static_cast<int>(std::ceil((Total - Unprinted) / (D.Columns * Usable) - 1e-9));
  EXPECT_GE(Pages, std::max(1, Low));
  const Extended Waste = D.Widest + D.FirstLine + 2;
  if (Usable > Waste) {
    // A band that may not split starts a column of its own after the first record.
    const int High = static_cast<int>(std::ceil(Total / (D.Columns * (Usable - Waste)))) +
                     (D.AllowSplit ? 0 : D.Records - 1);
    EXPECT_LE(Pages, std::max(1, High));
  }
}

TEST_F(SplitTest, GeneratedBandsKeepEveryObjectOnceInReadingOrder) {
  const unsigned Seed = EnvNumber("VQR_SPLIT_SEED", 1);
  const unsigned Cases = EnvNumber("VQR_SPLIT_CASES", 300);
  std::printf("split generator: VQR_SPLIT_SEED=%u VQR_SPLIT_CASES=%u\n", Seed, Cases);
  for (unsigned I = 0; I < Cases; ++I) {
    const unsigned CaseSeed = Seed + I;
    TearDown();
    SetUp();
    SplitGenerator G(this, CaseSeed);
    const TDrawn D = G.Build(Page);
    SCOPED_TRACE("VQR_SPLIT_SEED=" + std::to_string(CaseSeed) + " VQR_SPLIT_CASES=1: " +
                 ToUtf8(D.Describe()));
    ASSERT_TRUE(Report->PrepareReport(true)) << ToUtf8(Report->Errors()->Text());
    const std::vector<TShown> All = Shown();
    CheckPages(D, All, Store()->Count(), PrintableHeight(), PrintableWidth());
    if (HasFailure()) {  // the first failing case, with its seed and its pages
      for (const TShown& S : All)
        std::printf("page %d column %d top %.2Lf height %.2Lf %s \"%s\"\n", S.Page + 1,
                    S.Column + 1, S.Top, S.Height, ToUtf8(S.Name).c_str(),
                    ToUtf8(S.Text.substr(0, S.Text.find(u'\r'))).c_str());
      break;
    }
  }
}

}  // namespace
