// ReportBench.cpp - the band engine preparing a long grouped report, and the prepared pages
// rebuilt and drawn onto the recording canvas.
//
// Workload: 10,000 rows fed from memory (TvqrDBDataset over TArrayDataSet), groups of 20 to 30
// rows, A4, Arial 9 pt (Liberation Sans), a page header, a page footer with "page X of Y", a
// group header and a group footer with two SUMs, a summary with the grand totals. Variant A has
// fixed rows; in variant B each row has a comment that grows and stretches the row. Only the
// prepare call is timed (PrepareReport, template save and reload on as in the application).
// Before timing, the page count and the grand totals are checked against the data, and the
// run's shortcuts (vqrFastPaths) must give the very pages the general way gives.
//
// The anchor is KReport 3.2 preparing the same report (bench/kreport/, a Qt 5 program built as
// its own project when the package is present), run as a child process with the same rows and
// seed; it checks its own totals and page texts. The sides take turns, 5 rounds (the first side
// alternating), each round one timed prepare of ours and one child timing one prepare of its
// own after a checked one; each side's figure is its median, the ratio the median of the
// rounds' ratios with their range.
//
// Variant C times what writing numbers into the pages costs: each row shows eight numbers,
// each through a numeric format (the expression's own "#n" or the text's DisplayFormat), and a
// text that shows one number is confirmed, as the page is written, to show that number before
// the page keeps it with its format. C prepares with that confirmation and with it switched
// off (TvqrCustomMemoView::SetShownNumberCheck), after checking that both give the same pages,
// and gives the ratio of the two prepares (median of 15 interleaved rounds).
//
//   ReportBench [rows]
//   ReportBench numbers [rows]         variant C alone
//   ReportBench once A|B [rows] [general]
// "once" prepares one variant twice in this process and checks it, as the anchor program run
// with one timed run does ("kreport_anchor ROWS 42 A|B 1"): the two processes can then be
// timed whole, side by side; "general" turns the run's shortcuts and the item pool off.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/classes/Streams.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrDBSet.h"
#include "report/core/vqrEngine.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrXMLItemPool.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TWorkload {
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  TArrayDataSet* Table = nullptr;
  std::unique_ptr<TvqrReport> Report;
  long long SumQty = 0, SumCost = 0;
};

// The eight numbers of each row of variant C: the first five in their expressions' formats,
// the other three in their texts' DisplayFormat.
void AddNumbers(TvqrBand* Data) {
  const char16_t* const Shown[] = {
      u"[ds.\"QTY\" #n%2,0n]",         u"[ds.\"COST\" #n%2,2n]",
      u"[<ds.\"COST\"> * 1.18 #n%2,2n]", u"[<ds.\"QTY\"> * <ds.\"COST\"> #n# ##0.00]",
      u"[<ds.\"QTY\"> / 3 #n0.000]",     u"[ds.\"GRP\"]",
      u"[ds.\"COST\"]",                 u"[<ds.\"COST\"> - <ds.\"QTY\">]"};
  int Index = 0;
  for (const char16_t* Text : Shown) {
    auto* M = new TvqrMemoView(Data);
    M->SetName(u"Number" + IntToStr(Index + 1));
    M->SetBounds(89 * Index, 0, 89, Data->Height());
    M->SetText(Text);
    M->SetHAlign(haRight);
    if (Index >= 5) {
      M->DisplayFormat()->SetKind(fkNumeric);
      M->DisplayFormat()->SetFormatStr(Index == 5 ? u"%2.0n" : u"#,##0.00");
    }
    ++Index;
  }
}

std::unique_ptr<TWorkload> Build(int Rows, bool Growing, unsigned Seed, bool Numbers = false) {
  auto W = std::make_unique<TWorkload>();
  W->Table = new TArrayDataSet(W->Owner.get());
  W->Table->FieldDefs()->Add(u"GRP", ftInteger);
  W->Table->FieldDefs()->Add(u"NAME", ftString, 40);
  W->Table->FieldDefs()->Add(u"QTY", ftInteger);
  W->Table->FieldDefs()->Add(u"COST", ftInteger);
  W->Table->FieldDefs()->Add(u"NOTE", ftString, 400);
  std::mt19937 Random(Seed);
  int Group = 1, Left = 20 + static_cast<int>(Random() % 11);
  for (int I = 0; I < Rows; ++I) {
    if (Left-- == 0) {
      ++Group;
      Left = 19 + static_cast<int>(Random() % 11);
    }
    int Qty = 1 + static_cast<int>(Random() % 50), Cost = 10 + static_cast<int>(Random() % 990);
    String Note;
    if (Growing)
      for (int K = 0; K < I % 12; ++K) Note += u"примечание к строке ";
    W->Table->AddRow({Group, u"Позиция " + IntToStr(I + 1), Qty, Cost, Note});
    W->SumQty += Qty;
    W->SumCost += Cost;
  }
  W->Table->Open();

  W->Report = std::make_unique<TvqrReport>(nullptr);
  TvqrReport* R = W->Report.get();
  // The adapter belongs to the host, as in the application: the template reload keeps it.
  auto* Adapter = new TvqrDBDataset(W->Owner.get());
  Adapter->SetName(u"ds");
  Adapter->SetUserName(u"ds");
  Adapter->SetDataSet(W->Table);
  R->DataSets()->Add(Adapter);
  auto* Page = new TvqrReportPage(R);
  Page->SetName(u"Page1");
  Page->SetPaperSize(9);
  for (auto Set : {&TvqrReportPage::SetLeftMargin, &TvqrReportPage::SetRightMargin,
                   &TvqrReportPage::SetTopMargin, &TvqrReportPage::SetBottomMargin})
    (Page->*Set)(10);
  Page->Font()->SetName(u"Arial");
  Page->Font()->SetSize(9);
  int Names = 0;
  auto Band = [&](TvqrBand* B, const String& Name, Extended Top, Extended Height) {
    B->SetName(Name);
    B->SetBounds(0, Top, 718, Height);
    return B;
  };
  auto Memo = [&](TvqrBand* B, Extended Left, Extended Width, const String& Text) {
    auto* M = new TvqrMemoView(B);
    M->SetName(u"Memo" + IntToStr(++Names));
    M->SetBounds(Left, 0, Width, B->Height());
    M->SetText(Text);
    M->Frame()->SetTyp(TvqrFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
    return M;
  };
  auto* Head = Band(new TvqrPageHeader(Page), u"PageHeader1", 0, 24);
  Memo(Head, 0, 718, u"Отчёт о позициях");
  auto* GH = static_cast<TvqrGroupHeader*>(Band(new TvqrGroupHeader(Page), u"GroupHeader1", 40, 18));
  GH->SetCondition(u"ds.\"GRP\"");
  Memo(GH, 0, 718, u"Группа [ds.\"GRP\"]");
  auto* Data = static_cast<TvqrMasterData*>(Band(new TvqrMasterData(Page), u"MasterData1", 70, 18));
  Data->SetDataSet(Adapter);
  Data->SetStretched(Growing);
  if (Numbers) {
    AddNumbers(Data);
  } else {
    Memo(Data, 0, 200, u"[ds.\"NAME\"]");
    Memo(Data, 200, 80, u"[ds.\"QTY\"]")->SetHAlign(haRight);
    Memo(Data, 280, 100, u"[ds.\"COST\" #n%2,0n]")->SetHAlign(haRight);
  }
  if (Growing) Memo(Data, 380, 338, u"[ds.\"NOTE\"]")->SetStretchMode(smMaxHeight);
  auto* GF = Band(new TvqrGroupFooter(Page), u"GroupFooter1", 100, 18);
  Memo(GF, 0, 200, u"Итого по группе");
  Memo(GF, 200, 80, u"[SUM(<ds.\"QTY\">,MasterData1)]");
  Memo(GF, 280, 100, u"[SUM(<ds.\"COST\">,MasterData1) #n%2,0n]");
  auto* Summary = Band(new TvqrReportSummary(Page), u"ReportSummary1", 140, 18);
  Memo(Summary, 0, 200, u"Всего");
  Memo(Summary, 200, 80, u"[SUM(<ds.\"QTY\">,MasterData1)]");
  Memo(Summary, 280, 100, u"[SUM(<ds.\"COST\">,MasterData1)]");
  auto* Foot = Band(new TvqrPageFooter(Page), u"PageFooter1", 200, 18);
  Memo(Foot, 500, 218, u"стр. [<Page#>] из [TotalPages#]");
  return W;
}

double Seconds(const std::function<void()>& F) {
  auto Start = Clock::now();
  F();
  return std::chrono::duration<double>(Clock::now() - Start).count();
}

double Median(std::vector<double> V) {
  std::sort(V.begin(), V.end());
  return V[V.size() / 2];
}

// The summary's texts must hold the grand totals.
bool TotalsRight(TvqrPreviewPages* Store, const TWorkload& W) {
  String Last;
  std::function<void(TvqrXMLItem*)> Walk = [&](TvqrXMLItem* Item) {
    for (int I = 0; I < Item->Count(); ++I) {
      if (Item->Items(I)->PropExists(u"u")) Last += Item->Items(I)->Prop(u"u") + u"|";
      Walk(Item->Items(I));
    }
  };
  TvqrXMLItem* Page = Store->PagesItem()->Items(Store->Count() - 1);
  if (!Page->Loaded()) Store->XMLDocument()->LoadItem(Page);
  Walk(Page);
  return Last.find(u"Всего|" + IntToStr(W.SumQty) + u"|" + IntToStr(W.SumCost) + u"|") !=
         String::npos;
}

// The prepared pages as saved, prepared with the run's shortcuts and the item pool on or off.
std::string PreparedPages(TvqrReport* R, bool FastPaths) {
  vqrSetFastPaths(FastPaths);
  TvqrXMLItemPool::SetEnabled(FastPaths);
  const bool Done = R->PrepareReport(true);
  vqrSetFastPaths(true);
  TvqrXMLItemPool::SetEnabled(true);
  if (!Done) return "failed";
  TMemoryStream Saved;
  R->PreviewPages()->SaveToStream(&Saved);
  return std::string(static_cast<const char*>(Saved.Memory()), static_cast<size_t>(Saved.Size()));
}

struct TAnchor {
  bool Ran = false;
  int Pages = 0;
  double Seconds = 0;
  std::string Line;
};

// Runs the KReport program for one variant, timing Runs prepares; its one output line carries
// pages and seconds.
TAnchor RunAnchor(int Rows, bool Growing, int Runs) {
  TAnchor A;
#ifdef VORENTA_KREPORT_ANCHOR
  if (std::getenv("REPORTBENCH_NO_ANCHOR")) return A;  // e.g. under callgrind
  std::string Command = std::string(VORENTA_KREPORT_ANCHOR) + " " + std::to_string(Rows) +
                        " 42 " + (Growing ? "B" : "A") + " " + std::to_string(Runs) + " 2>/dev/null";
  if (FILE* Pipe = popen(Command.c_str(), "r")) {
    char Buffer[512];
    while (std::fgets(Buffer, sizeof Buffer, Pipe)) A.Line = Buffer;
    pclose(Pipe);
  }
  A.Ran = std::sscanf(A.Line.c_str(), "pages %d seconds %lf", &A.Pages, &A.Seconds) == 2 &&
          A.Seconds > 0;
#else
  (void)Rows;
  (void)Growing;
  (void)Runs;
#endif
  return A;
}

void RunVariant(const char* Label, int Rows, bool Growing) {
  auto W = Build(Rows, Growing, 42);
  TvqrReport* R = W->Report.get();
  auto* Store = static_cast<TvqrPreviewPages*>(R->PreviewPages());
  if (!R->PrepareReport(true)) {
    std::printf("%s: run failed: %s\n", Label, StringToUtf8(R->Errors()->Text()).c_str());
    return;
  }
  const int Pages = Store->Count();
  if (!TotalsRight(Store, *W)) std::printf("%s: grand totals DIFFER from the data\n", Label);
  if (PreparedPages(R, false) != PreparedPages(R, true)) {
    std::printf("%s: the fast and the general paths give DIFFERENT pages\n", Label);
    std::exit(1);
  }
  constexpr int Rounds = 5;
  std::vector<double> Times, AnchorTimes, Ratios;
  TAnchor K;
  bool AnchorChecked = true;
  for (int Round = 0; Round < Rounds; ++Round) {
    double T = 0;
    auto Ours = [&] {
      T = Seconds([&] {
        if (!R->PrepareReport(true)) std::printf("%s: run failed\n", Label);
      });
      Times.push_back(T);
    };
    auto Anchor = [&] {
      K = RunAnchor(Rows, Growing, 1);
      if (K.Ran) AnchorTimes.push_back(K.Seconds);
      AnchorChecked = AnchorChecked && K.Line.find("totals") != std::string::npos &&
                      K.Line.find("DIFFER") == std::string::npos;
    };
    if (Round % 2 == 0) Ours(), Anchor();
    else Anchor(), Ours();
    if (K.Ran) Ratios.push_back(K.Seconds / T);
  }
  const double T = Median(Times);
  if (Store->Count() != Pages) std::printf("%s: page count changed between runs\n", Label);
  std::printf("%s: %d rows, %d pages, prepare %.3f s median of %d, %.0f pages/s, %.0f rows/s\n",
              Label, Rows, Pages, T, Rounds, Pages / T, Rows / T);
  if (!AnchorTimes.empty()) {
    const double KT = Median(AnchorTimes);
    std::printf("%s: KReport 3.2: %d pages, pre-render %.3f s median of %zu, %.0f pages/s, %.0f rows/s"
                " (%s)\n",
                Label, K.Pages, KT, AnchorTimes.size(), K.Pages / KT, Rows / KT,
                AnchorChecked ? "totals and page texts checked" : "its totals or page texts DIFFER");
    std::sort(Ratios.begin(), Ratios.end());
    std::printf("%s: ours faster than KReport by %.1fx (median of the rounds' ratios; %.1f-%.1f)\n",
                Label, Median(Ratios), Ratios.front(), Ratios.back());
  } else {
    std::printf("%s: KReport anchor not built or failed%s%s\n", Label, K.Line.empty() ? "" : ": ",
                K.Line.c_str());
  }
  if (std::getenv("REPORTBENCH_PREPARE_ONLY")) return;
  // Page rebuild plus drawing onto the recording canvas, as the preview and PDF start from.
  double Draw = Seconds([&] {
    for (int P = 0; P < Pages; ++P) {
      TMetafile Meta;
      TMetafileCanvas Canvas(&Meta);
      Store->DrawPage(P, &Canvas, 1, 1, 0, 0);
    }
  });
  std::printf("%s: rebuild + DrawPage on TMetafileCanvas %.3f s, %.0f pages/s\n", Label, Draw,
              Pages / Draw);
}

void RunNumericMemos(int Rows) {
  const char* Label = "C numeric texts";
  auto W = Build(Rows, false, 42, true);
  TvqrReport* R = W->Report.get();
  auto Pages = [&](bool Check) {
    TvqrCustomMemoView::SetShownNumberCheck(Check);
    std::string Saved = PreparedPages(R, true);
    TvqrCustomMemoView::SetShownNumberCheck(true);
    return Saved;
  };
  const std::string Checked = Pages(true);
  if (Checked == "failed" || !TotalsRight(static_cast<TvqrPreviewPages*>(R->PreviewPages()), *W)) {
    std::printf("%s: run failed or its grand totals DIFFER from the data\n", Label);
    std::exit(1);
  }
  if (Pages(false) != Checked || PreparedPages(R, false) != Checked) {
    std::printf("%s: the pages DIFFER with the check off or on the general path\n", Label);
    std::exit(1);
  }
  constexpr int Rounds = 15;
  std::vector<double> With, Without, Ratios;
  for (int Round = 0; Round < Rounds; ++Round) {
    double TWith = 0, TWithout = 0;
    auto Time = [&](bool Check, double& T) {
      TvqrCustomMemoView::SetShownNumberCheck(Check);
      T = Seconds([&] { R->PrepareReport(true); });
      TvqrCustomMemoView::SetShownNumberCheck(true);
    };
    if (Round % 2 == 0) Time(true, TWith), Time(false, TWithout);
    else Time(false, TWithout), Time(true, TWith);
    With.push_back(TWith);
    Without.push_back(TWithout);
    Ratios.push_back(TWith / TWithout);
  }
  std::sort(Ratios.begin(), Ratios.end());
  std::printf("%s: %d rows, %d numbers; prepare %.3f s with the shown-number check, %.3f s without"
              " (medians of %d); with/without %.3f (median of the rounds' ratios; %.3f-%.3f)\n",
              Label, Rows, Rows * 8, Median(With), Median(Without), Rounds, Median(Ratios),
              Ratios.front(), Ratios.back());
}

}  // namespace

// One variant prepared twice, checked, nothing printed unless it fails.
int PrepareOnce(bool Growing, int Rows) {
  auto W = Build(Rows, Growing, 42);
  TvqrReport* R = W->Report.get();
  for (int I = 0; I < 2; ++I)
    if (!R->PrepareReport(true)) {
      std::printf("run failed: %s\n", StringToUtf8(R->Errors()->Text()).c_str());
      return 1;
    }
  if (!TotalsRight(static_cast<TvqrPreviewPages*>(R->PreviewPages()), *W)) {
    std::printf("grand totals DIFFER from the data\n");
    return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  if (argc > 2 && std::string(argv[1]) == "once") {
    vqrModuleInitialize();
    const bool General = argc > 4 && std::string(argv[4]) == "general";
    vqrSetFastPaths(!General);
    TvqrXMLItemPool::SetEnabled(!General);
    const int Code = PrepareOnce(argv[2][0] == 'B', argc > 3 ? std::atoi(argv[3]) : 10000);
    vqrModuleFinalize();
    return Code;
  }
  if (argc > 1 && std::string(argv[1]) == "numbers") {
    vqrModuleInitialize();
    RunNumericMemos(argc > 2 ? std::atoi(argv[2]) : 10000);
    vqrModuleFinalize();
    return 0;
  }
  int Rows = argc > 1 ? std::atoi(argv[1]) : 10000;
  vqrModuleInitialize();
  RunVariant("A fixed rows", Rows, false);
  RunVariant("B growing rows", Rows, true);
  RunNumericMemos(Rows);
  vqrModuleFinalize();
  return 0;
}
