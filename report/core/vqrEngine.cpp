// vqrEngine.cpp - the band engine's run loop: start and end of a run, the band tree of each
// page, passes, report pages, the record walk with master/detail nesting, groups and
// data-band columns. Band output and page flow are in vqrEngineOutput.cpp.
#include "report/core/vqrEngine.h"

#include "report/core/vqrDialogPage.h"

#include <algorithm>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"

namespace {

// A function-local static, so a clock set for tests outlives every engine; while it is empty,
// Initialize reads the system clock.
std::function<TDateTime()>& Clock() {
  static std::function<TDateTime()> C;
  return C;
}

// Returns nullptr for anything that is not a data band, which is why each caller tests the result
// before using it.
TvqrDataBand* AsData(TvqrComponent* C) { return vqrAs<TvqrDataBand>(C); }

void ProcessMessages(TvqrReport* R) {
  // The report's progress hook lets the message loop run while it reports progress.
  (void)R;
}

}  // namespace

// =============================================================================================
// Header list

void TvqrHeaderList::AddItem(TvqrBand* ABand, Extended ALeft, bool AInKeepList) {
  // Items are appended in call order and a band may be added more than once.
  FItems.push_back({ABand, ALeft, AInKeepList});
}

void TvqrHeaderList::RemoveItem(TvqrBand* ABand) {
  // Only the first match leaves, so a band that was added twice needs two removals.
  auto It = std::find_if(FItems.begin(), FItems.end(),
                         [ABand](const TvqrHeaderListItem& I) { return I.Band == ABand; });
  if (It != FItems.end()) FItems.erase(It);
}

// =============================================================================================
// Engine

TvqrEngine::TvqrEngine(TvqrReport* AReport)
    : TvqrCustomEngine(AReport),
      FExpressionCache(
          std::make_unique<TvqrExpressionCache>(AReport ? AReport->ScriptObject() : nullptr)),
      FDrawText(std::make_unique<TvqrDrawText>()),
      FAggregates(std::make_unique<TvqrAggregateList>(AReport)) {}

TvqrEngine::~TvqrEngine() = default;

void TvqrEngine::SetClockForTests(std::function<TDateTime()> C) { Clock() = std::move(C); }

// Prefers the engine's own preview pages and falls back to the report's; it is nullptr when
// neither is a TvqrPreviewPages, yet Initialize dereferences it directly.
TvqrPreviewPages* TvqrEngine::Store() const {
  auto* P = vqrDynamicAs<TvqrPreviewPages>(PreviewPages());
  if (!P && Report()) P = vqrDynamicAs<TvqrPreviewPages>(Report()->PreviewPages());
  return P;
}

Variant TvqrEngine::GetAggregateValue(const String& Name, const String& Expression,
                                      TvqrBand* Band, int Flags) {
  // The current band and vertical column are passed along so the aggregate list can tell where in
  // the layout the value is asked for.
  return FAggregates->GetValue(FCurBand, CurVColumn, Name, Expression, Band, Flags);
}

// --- Start and end ---------------------------------------------------------------------------

bool TvqrEngine::Initialize() {
  TvqrReport* R = Report();
  FPrevFooterHeight = 0;
  TvqrPreviewPages* S = Store();
  // The store is reset before any source page is added to it later in Run.
  S->Initialize();
  S->AddPageAction = apAdd;
  TDateTime Now = Clock() ? Clock()() : ::Now();
  // The whole-day part of the moment: for Now = 45000.75, StartDate is 45000 and StartTime is
  // 0.75.
  StartDate = static_cast<TDateTime>(static_cast<Int64>(Now));
  StartTime = Now - StartDate;
  Running = true;
  FKeeping = false;
  CurVColumn = 0;
  // A second Run starts with no aggregate items or values left from the first.
  FAggregates->Clear();
  // Both band trees of every report page are built before the dataset checks, so tree errors and
  // dataset errors gather in one list.
  for (int I = 0; I < R->PagesCount(); ++I) {
    FPage = vqrAs<TvqrReportPage>(R->Pages(I));
    if (!FPage) continue;
    BuildBandTree(false);
    BuildBandTree(true);
  }
  for (int I = 0; I < R->PagesCount(); ++I) {
    auto* Page = vqrAs<TvqrReportPage>(R->Pages(I));
    if (!Page) continue;
    // RunReportPass walks the report dataset and RunReportPage walks the page dataset inside it,
    // so sharing one dataset would make both loops move the same cursor.
    if (R->DataSet() && R->DataSet() == Page->DataSet()) {
      R->Errors()->Add(u"Cannot use the same dataset for Report.DataSet and Page.DataSet");
      // This break leaves the page loop, so the pages after this one go unchecked; the breaks
      // below leave only the current page's band loop.
      break;
    }
    for (TvqrComponent* C : Page->SubBands()) {
      TvqrDataBand* D = AsData(C);
      if (!D || !D->DataSet()) continue;
      if (R->DataSet() && D->DataSet() == R->DataSet()) {
        R->Errors()->Add(u"Cannot use the same dataset for Report.DataSet and Band.DataSet");
        break;
      }
      if (Page->DataSet() && D->DataSet() == Page->DataSet()) {
        R->Errors()->Add(u"Cannot use the same dataset for Page.DataSet and Band.DataSet");
        break;
      }
    }
  }
  // The error list is not cleared here, so errors that were already in it also stop the run.
  return R->Errors()->Count() == 0;
}

void TvqrEngine::Finalize() {
  // The destructor finishes the store and clears Running even when the datasets' Finalize throws.
  struct TEnd {
    TvqrEngine* E;
    ~TEnd() {
      if (TvqrPreviewPages* S = E->Store()) S->Finish();
      E->Running = false;
    }
  } End{this};
  Report()->DataSets()->Finalize();
}

// Every step walks the bands a bounded number of times: a template of a hundred thousand
// bands builds its tree in about the time it takes to read it.
void TvqrEngine::BuildBandTree(bool Vertical) {
  TvqrReport* R = Report();
  // Children are aligned first so the positions read by the sort below are current.
  FPage->AlignChildren();
  std::vector<TvqrComponent*>& List = Vertical ? FPage->VSubBands() : FPage->SubBands();
  List.clear();
  // The vertical bands are looked up only for the horizontal tree, because only that tree captures
  // vertical objects.
  const TVerticalBands VerticalBands = Vertical ? TVerticalBands() : FindVerticalBands();
  std::vector<TvqrBand*> B;
  for (TvqrComponent* C : FPage->Objects()) {
    auto* Band = vqrAs<TvqrBand>(C);
    if (!Band || Band->Vertical() != Vertical) continue;
    // Links from an earlier build are dropped, so every build starts clean.
    Band->SubBands().clear();
    Band->Header = Band->Footer = Band->Group = nullptr;
    Band->HasVBands = false;
    // A data band without a dataset but with RowCount > 0 runs on its virtual dataset;
    // RunDataBands stops it once LineN passes RowCount.
    if (TvqrDataBand* D = AsData(Band); D && !D->DataSet() && D->RowCount() > 0) {
      D->SetDataSet(D->VirtualDataSet());
      D->VirtualDataSet()->Initialize();
    }
    if (!Vertical && !vqrAs<TvqrOverlay>(Band)) CaptureVerticalObjects(Band, VerticalBands);
    int Ordinal = Band->BandOrdinal();
    // Only ordinals 4 to 13 take part in the tree; bands with other ordinals stay out of B.
    if (Ordinal >= 4 && Ordinal <= 13) B.push_back(Band);
  }
  // Bands at one position keep their object order: both take part.
  std::stable_sort(B.begin(), B.end(), [Vertical](TvqrBand* X, TvqrBand* Y) {
    Extended A = Vertical ? X->Left() : X->Top(), C = Vertical ? Y->Left() : Y->Top();
    // Positions are compared in hundredths: Tops of 10.004 and 10.001 both round to 1000 and tie,
    // so the stable sort keeps their object order.
    return Round(A * 100) < Round(C * 100);
  });
  auto IsGH = [](TvqrBand* X) { return vqrAs<TvqrGroupHeader>(X) != nullptr; };
  auto IsGF = [](TvqrBand* X) { return vqrAs<TvqrGroupFooter>(X) != nullptr; };
  auto Error = [R](const String& Key, TvqrBand* X) { R->Errors()->Add(StringByName(Key) + u" " + X->Name()); };

  // Groups: a run of group headers nests; the next data band belongs to the outermost.
  std::vector<TvqrDataBand*> NextData(B.size() + 1, nullptr);
  // NextData[I] is the first data band at or after I, with nullptr past the end: [GH1, GH2, D]
  // gives [D, D, D, nullptr].
  for (size_t I = B.size(); I-- > 0;) NextData[I] = AsData(B[I]) ? AsData(B[I]) : NextData[I + 1];
  for (size_t I = 0; I < B.size(); ++I) {
    if (!IsGH(B[I])) continue;
    TvqrBand* H = B[I];
    // Each group header lists itself as level 0, so ShowGroupHeaders and the other group walks
    // cover the outer header too.
    H->SubBands().push_back(H);
    size_t J = I + 1;
    for (; J < B.size() && IsGH(B[J]); ++J) H->SubBands().push_back(B[J]);
    if (TvqrDataBand* D = NextData[J])
      D->Group = H;
    else
      Error(u"enUnconnGroup", H);
    // The loop resumes after the run of headers, so only the outer header of a run becomes a data
    // band's Group.
    I = J - 1;
  }
  // A group footer closes the nearest group header before it that is still open.
  std::vector<TvqrBand*> Open;
  std::vector<TvqrBand*> Unpaired;
  // Open is a stack: in GH1 GH2 GF1 GF2, GF1 closes GH2 and GF2 closes GH1, while a footer that
  // comes before any open header is unpaired.
  for (TvqrBand* X : B) {
    if (IsGH(X)) {
      Open.push_back(X);
    } else if (IsGF(X)) {
      if (Open.empty()) {
        Unpaired.push_back(X);
      } else {
        Open.back()->Footer = X;
        Open.pop_back();
      }
    }
  }
  for (TvqrBand* X : Unpaired) Error(u"enUnconnGFooter", X);
  // Group bands leave B from here on; the tree reaches them through the data band's Group.
  std::erase_if(B, [&](TvqrBand* X) { return IsGH(X) || IsGF(X); });
  // Headers and footers stand right before and after their data band.
  std::vector<TvqrBand*> Left;
  Left.reserve(B.size());
  // Left works as a stack: [H, D, F] gives D the Header H and the Footer F and leaves only D; the
  // footer is skipped by ++I.
  for (size_t I = 0; I < B.size(); ++I) {
    TvqrBand* X = B[I];
    if (AsData(X)) {
      if (I + 1 < B.size() && vqrAs<TvqrFooter>(B[I + 1])) X->Footer = B[++I];
      if (!Left.empty() && vqrAs<TvqrHeader>(Left.back())) {
        X->Header = Left.back();
        Left.pop_back();
      }
    }
    Left.push_back(X);
  }
  B.clear();
  // Headers and footers still in Left found no data band beside them.
  for (TvqrBand* X : Left)
    if (vqrAs<TvqrHeader>(X) || vqrAs<TvqrFooter>(X))
      Error(u"enUnconnHeader", X);
    else
      B.push_back(X);
  // Master/detail levels by band ordinal. A band taken stays in B, marked: each search
  // passes over a band at most once per level above it.
  std::vector<bool> Taken(B.size(), false);
  // The scan stops at the first band at or above the master's level and takes only bands one level
  // deeper; deeper bands are taken by the recursion from their own parent. With levels L, L+1,
  // L+2, L+1 after the master, both L+1 bands become details and the L+2 band goes to the first of
  // them.
  std::function<void(TvqrBand*, size_t)> Details = [&](TvqrBand* M, size_t From) {
    int Level = M->BandOrdinal();
    for (size_t K = From; K < B.size(); ++K) {
      if (Taken[K]) continue;
      TvqrBand* X = B[K];
      int O = X->BandOrdinal();
      if (O <= Level) break;
      if (O != Level + 1) continue;
      Taken[K] = true;
      // A detail without a dataset is still marked as taken and still searched for details, but it
      // is not listed.
      if (AsData(X) && AsData(X)->DataSet()) M->SubBands().push_back(X);
      // A TvqrDataBand6 gets no search for details of its own.
      if (!vqrAs<TvqrDataBand6>(X)) Details(X, K + 1);
    }
  };
  // Each master not yet taken starts a root; only a master with a dataset joins the page's list.
  for (size_t I = 0; I < B.size(); ++I) {
    if (Taken[I] || !vqrAs<TvqrMasterData>(B[I])) continue;
    TvqrBand* M = B[I];
    Taken[I] = true;
    if (AsData(M)->DataSet()) List.push_back(M);
    Details(M, I + 1);
  }
  // A band that no master reaches is reported as misplaced.
  for (size_t I = 0; I < B.size(); ++I)
    if (!Taken[I]) Error(u"enBandPos", B[I]);
}

bool TvqrEngine::Run() {
  TvqrReport* R = Report();
  if (!Initialize()) {
    // Finalize also runs on a failed start, so the store is finished and Running is cleared.
    Finalize();
    return false;
  }
  bool Result = false;
  // From here on, every exit, whether by return or by exception, fires OnStopReport and then
  // Finalize.
  struct TStop {
    TvqrEngine* E;
    ~TStop() {
      try {
        vqrDoNotifyEvent(E->Report(), E->Report(), E->Report()->OnStopReport, true);
      } catch (const EOutOfMemory&) {
        // Told as PrepareReport tells memory used up elsewhere in the run.
        E->Report()->Errors()->Add(StringByName(u"clOutOfMemory"));
      } catch (const Exception&) {
        // The run's own result and errors stand; the stop event's failure adds nothing.
      }
      E->Finalize();
    }
  } Stop{this};
  // Datasets are opened before OnStartReport, so the event already sees them.
  R->DataSets()->Initialize();
  vqrDoNotifyEvent(R, R, R->OnStartReport, true);
  // Cancelled dialogs end the run with no pass; TStop still cleans up.
  if (!RunDialogs()) return false;
  TvqrPreviewPages* S = Store();
  for (int I = 0; I < R->PagesCount(); ++I) {
    FPage = vqrAs<TvqrReportPage>(R->Pages(I));
    if (!FPage) continue;
    S->AddSourcePage(FPage);
    FAggregates->AddItems(FPage);
  }
  // FinalPass is false only during the first of two passes.
  FinalPass = !DoublePass();
  TotalPages = 0;
  S->BeginPass();
  RunReportPass();
  if (DoublePass()) {
    // The first pass's page count becomes the total seen by the second pass, whose pages replace
    // the discarded first-pass pages.
    TotalPages = S->Count();
    S->CurPage = S->Count() - 1;
    S->ClearFirstPassPages();
    // Only the values are cleared; the aggregate items added above stay in place.
    FAggregates->ClearValues();
    FinalPass = true;
    RunReportPass();
  }
  Result = true;
  return Result;
}

bool TvqrEngine::RunDialogs() {
  TvqrReport* R = Report();
  // Without a script handler, the dialog pages run themselves.
  if (Trim(R->OnRunDialogs).empty()) return vqrRunDialogPages(R);
  // The handler gets a one-element array set to true and may set it to false to cancel; only a
  // value still equal to true lets the run go on.
  Variant Params = VarArrayOf({Variant(true)});
  vqrDoParamEvent(R, R->OnRunDialogs, Params, true);
  return VarSameValue(Params[0], Variant(true));
}

void TvqrEngine::RunReportPass() {
  TvqrReport* R = Report();
  // The first report page in the list clears this even when that page is invisible or a subreport,
  // and it stays cleared for later records of the report dataset.
  FFirstReportPage = true;
  auto RunPages = [&] {
    for (int I = 0; I < R->PagesCount(); ++I) {
      FPage = vqrAs<TvqrReportPage>(R->Pages(I));
      if (!FPage) continue;
      if (!FPage->IsSubReport() && FPage->Visible()) RunReportPage(FPage);
      if (R->Terminated()) return;
      FFirstReportPage = false;
    }
  };
  // With a report dataset, the whole set of pages repeats once for each record.
  if (TvqrDataSet* DS = R->DataSet()) {
    DS->First();
    while (!DS->Eof() && !R->Terminated()) {
      RunPages();
      DS->Next();
    }
  } else {
    RunPages();
  }
}

void TvqrEngine::RunReportPage(TvqrReportPage* Page) {
  TvqrReport* R = Report();
  FPage = Page;
  // A subreport page only walks its data bands in the current page flow, with no page events and
  // no new page.
  if (Page->IsSubReport()) {
    RunDataBands(Page);
    return;
  }
  FIsFirstBand = true;
  vqrDoNotifyEvent(R, Page, Page->OnBeforePrint(), false);
  // A page dataset gives one RunPage per record; otherwise the page runs PageCount times.
  if (TvqrDataSet* DS = Page->DataSet()) {
    DS->First();
    while (!DS->Eof() && !R->Terminated()) {
      RunPage();
      DS->Next();
    }
  } else {
    for (int I = 0; I < Page->PageCount() && !R->Terminated(); ++I) RunPage();
  }
  vqrDoNotifyEvent(R, Page, Page->OnAfterPrint(), false);
}

void TvqrEngine::RunPage() {
  TvqrReport* R = Report();
  // The page is skipped when no data band yields a printable record, unless PrintIfEmpty forces
  // it.
  if (!HasDetailRecords(FPage, R->EngineOptions()->PrintIfEmpty())) return;
  BeginReportPage();
  ShowPageObjects();
  // Precedence: the report's native handler first, then the page's script event, and only without
  // either the automatic walk of the data bands.
  if (R->OnManualBuild())
    R->OnManualBuild()(FPage);
  else if (!Trim(FPage->OnManualBuild()).empty())
    vqrDoNotifyEvent(R, FPage, FPage->OnManualBuild(), false);
  else
    RunDataBands(FPage);
  // True only for the duration of the EndPage call below.
  FIsLastPage = true;
  // An endless page takes its size from its content before it is closed.
  if (FPage->EndlessHeight() || FPage->EndlessWidth()) {
    if (FPage->EndlessHeight()) SetPageHeight(PageHeight());
    UpdateEndlessPage();
  }
  EndPage();
  FIsLastPage = false;
}

// Views placed on the page itself print once, where they stand, through a borrowed null band.
void TvqrEngine::ShowPageObjects() {
  std::vector<TvqrComponent*> Views;
  for (TvqrComponent* C : FPage->Objects())
    if (vqrAs<TvqrView>(C)) Views.push_back(C);
  if (Views.empty()) return;
  // ShowBand moves CurY; restoring it lets the data bands start where the page's header bands left
  // off.
  Extended SavedY = CurY;
  TvqrNullBand Holder(nullptr);
  // The holder spans the printable page, so each view keeps its own position on the page.
  Holder.SetBounds(0, 0, PageWidth(), PageHeight());
  Holder.SetParent(FPage);  // the views evaluate in their report
  // The views go back to the page and the holder is detached even if ShowBand throws; without this
  // the page would keep its views parented to a destroyed band.
  struct TGiveBack {
    std::vector<TvqrComponent*>& Views;
    TvqrReportPage* Page;
    TvqrNullBand& Holder;
    ~TGiveBack() {
      for (TvqrComponent* V : Views) V->SetParent(Page);
      Holder.SetParent(nullptr);
    }
  } GiveBack{Views, FPage, Holder};
  for (TvqrComponent* V : Views) V->SetParent(&Holder);
  Holder.AlignChildren();
  ShowBand(&Holder);
  CurY = SavedY;
}

void TvqrEngine::BeginReportPage() {
  TvqrPreviewPages* S = Store();
  // The reprint list is rebuilt for each report page; AddItem is called even when PageBand finds
  // no band.
  FHeaderList.Clear();
  TvqrBand* Title = PageBand(TvqrReportTitle::ClassInfo());
  TvqrBand* PageHeader = PageBand(TvqrPageHeader::ClassInfo());
  if (FPage->TitleBeforeHeader()) {
    FHeaderList.AddItem(Title, 0, false);
    FHeaderList.AddItem(PageHeader, 0, false);
  } else {
    FHeaderList.AddItem(PageHeader, 0, false);
    FHeaderList.AddItem(Title, 0, false);
  }
  // Printable height is the paper height minus the top and bottom margins, each scaled by vq01cm;
  // the width below is computed the same way.
  SetPageHeight(FPage->PaperHeight() * vq01cm - FPage->TopMargin() * vq01cm -
                FPage->BottomMargin() * vq01cm);
  SetPageWidth(FPage->PaperWidth() * vq01cm - FPage->LeftMargin() * vq01cm -
               FPage->RightMargin() * vq01cm);
  CurX = 0;
  CurY = 0;
  CurColumn = 1;
  FPageCurX = 0;
  FIsFirstPage = true;
  FIsLastPage = false;
  if (S->Outline()) S->Outline()->LevelRoot();
  if (FPage->ResetPageNumbers()) S->ResetLogicalPageNumber();
  // The report page continues on the last output page at its last Y, showing the title there
  // instead of opening a page.
  if (S->Count() > 0 && FPage->PrintOnPreviousPage()) {
    S->CurPage = S->Count() - 1;
    CurY = S->GetLastY(0);
    FHeaderList.RemoveItem(Title);
    ShowBand(TvqrReportTitle::ClassInfo());
  } else {
    OpenPage();
  }
  // The store records where this pass began only on the first report page of the pass.
  if (FFirstReportPage) S->FirstPage = S->CurPage;
  FFirstColumnY = CurY;
  // The column header is shown once now and then listed, so it reprints on later pages and
  // columns.
  ShowBand(TvqrColumnHeader::ClassInfo());
  if (TvqrBand* CH = PageBand(TvqrColumnHeader::ClassInfo())) FHeaderList.AddItem(CH, 0, false);
  // The title stays in the list only while this first output page opens.
  FHeaderList.RemoveItem(Title);
  AddPageOutline();
}

void TvqrEngine::AddPageOutline() {
  if (Trim(FPage->OutlineText()).empty()) return;
  TvqrPreviewPages* S = Store();
  if (!S->Outline()) return;
  // Page entries always go at the root level of the outline.
  S->Outline()->LevelRoot();
  Report()->SetCurObject(FPage->Name());
  S->Outline()->AddItem(VarToStr(vqrCalc(Report(), FPage->OutlineText())), 0);
}

// With Force, the answer is true without looking. Otherwise it is true as soon as any detail
// record, checked recursively with each band's PrintIfDetailEmpty, qualifies: a master whose only
// detail is empty, with that flag off, gives false.
bool TvqrEngine::HasDetailRecords(TvqrComponent* Owner, bool Force) {
  if (Force) return true;
  auto* Page = vqrAs<TvqrReportPage>(Owner);
  std::vector<TvqrComponent*> Subs;
  if (Page)
    Subs = Page->SubBands();
  else if (auto* B = vqrAs<TvqrBand>(Owner))
    Subs.assign(B->SubBands().begin(), B->SubBands().end());
  // A band with no detail bands counts as having records; a page with none counts as empty.
  bool Result = Subs.empty() && !Page;
  for (TvqrComponent* C : Subs) {
    TvqrDataBand* S = AsData(C);
    if (!S || !S->DataSet()) continue;
    // OnMasterDetail fires before the walk so the detail dataset can follow its master's current
    // record; the cursors are left moved, and RunDataBands calls First again before printing.
    vqrDoNotifyEvent(Report(), S, S->OnMasterDetail(), false);
    S->DataSet()->First();
    while (!S->DataSet()->Eof()) {
      if (HasDetailRecords(S, S->PrintIfDetailEmpty())) return true;
      S->DataSet()->Next();
    }
  }
  return Result;
}

void TvqrEngine::ClearSuppress(TvqrBand* Band) {
  for (TvqrComponent* C : Band->Objects())
    if (auto* M = vqrAs<TvqrCustomMemoView>(C)) M->LastValue = Null();
}

void TvqrEngine::AddHeader(TvqrBand* Band) {
  // Only headers that reprint are listed; the keep flag is set only for group headers added while
  // a keep block is open.
  bool Reprints = (vqrAs<TvqrHeader>(Band) &&
                   static_cast<TvqrHeader*>(Band)->ReprintOnNewPage()) ||
                  (vqrAs<TvqrGroupHeader>(Band) &&
                   static_cast<TvqrGroupHeader*>(Band)->ReprintOnNewPage());
  if (Reprints)
    FHeaderList.AddItem(Band, FPageCurX, FKeeping && !vqrAs<TvqrHeader>(Band));
}

void TvqrEngine::AddBandOutline(TvqrBand* Band) {
  if (Band->OutlineText().empty() || !Band->Visible()) return;
  TvqrPreviewPages* S = Store();
  if (!S->Outline()) return;
  Report()->SetCurObject(Band->Name());
  // The outline points at the band's top, taken as CurY after ShowBand minus its height: CurY 300
  // and height 40 give 260.
  Extended H = Band->Stretched() ? Band->StretchedHeight : Band->Height();
  S->Outline()->AddItem(VarToStr(vqrCalc(Report(), Band->OutlineText())),
                        static_cast<int>(Round(CurY - H)));
}

void TvqrEngine::RunDataBands(TvqrComponent* Owner) {
  TvqrReport* R = Report();
  ProcessMessages(R);
  if (R->Terminated()) return;
  // Y0 is the top of the current row, A the store position where a row of columns began, and F the
  // store position of the last row, used to keep the footer with it.
  Extended Y0 = CurY;
  int A = 0, F = 0;
  std::vector<TvqrComponent*> Subs;
  if (auto* Page = vqrAs<TvqrReportPage>(Owner))
    Subs = Page->SubBands();
  else if (auto* B = vqrAs<TvqrBand>(Owner))
    Subs.assign(B->SubBands().begin(), B->SubBands().end());
  TvqrPreviewPages* S = Store();
  for (TvqrComponent* C : Subs) {
    TvqrDataBand* D = AsData(C);
    if (!D || !D->DataSet()) continue;
    TvqrDataSet* DS = D->DataSet();
    DS->First();
    // LineN counts the rows of this run and restarts at each group break; LineThrough keeps
    // counting across groups.
    D->LineN = 1;
    D->LineThrough = 1;
    D->SetCurColumn(1);
    ClearSuppress(D);
    bool First = true;
    while (!DS->Eof()) {
      if (HasDetailRecords(D, D->PrintIfDetailEmpty())) {
        if (First) {
          // The header and the first row stay together, except for the first band of the page run;
          // the block closes right after the first row prints.
          if (D->KeepHeader() && D->Header && !FIsFirstBand) {
            FKeepHeader = true;
            BeginKeepBlock(D, 0);
          }
          if (D->Header) {
            AddHeader(D->Header);
            ShowBand(D->Header);
          }
          if (D->KeepTogether()) BeginKeepBlock(D, 0);
        } else if (!D->Group && D->KeepTogether()) {
          BeginKeepBlock(D, 0);
        }
        if (D->Group) {
          if (First)
            ShowGroupHeaders(D, D->Group, true, 0);
          else
            CheckGroupBreak(D, D->Group, Y0, A);
        }
        // Taken on every row, so the footer's keep block starts at the last row.
        if (D->KeepFooter()) F = S->GetCurPosition();
        if (D->Columns() > 1 && D->CurColumn() == 1) A = S->GetCurPosition();
        Y0 = CurY;
        CurLine = D->LineN;
        CurLineThrough = D->LineThrough;
        ShowBand(D);
        for (int I = 0; I < NotifyList()->Count(); ++I)
          if (auto* Obj = vqrAs<TvqrComponent>(static_cast<TObject*>(NotifyList()->Items(I))))
            Obj->OnNotify(D);
        if (First && D->KeepHeader() && D->Header) EndKeepBlock(D);
        // Pushed before the details run, so drill-down names of nested groups include this band
        // and its row.
        FHBandNamesTree.push_back({D, D->LineThrough});
        ++D->LineN;
        ++D->LineThrough;
        NextDataColumn(D, A, Y0);
        AddBandOutline(D);
        RunDataBands(D);
        FHBandNamesTree.pop_back();
        if (!D->OutlineText().empty() && S->Outline()) S->Outline()->LevelUp();
        FIsFirstBand = false;
        if (D->FooterAfterEach() && D->Footer) ShowBand(D->Footer);
        First = false;
      }
      if (!D->Group && D->KeepTogether()) EndKeepBlock(D);
      DS->Next();
      // With RowCount 3, the loop stops after the third row, when LineN becomes 4.
      if ((D->RowCount() != 0 && D->RowCount() < D->LineN) || R->Terminated()) break;
    }
    // Forcing the last column makes NextDataColumn end the row of columns and move below the
    // tallest one.
    D->SetCurColumn(D->Columns() > 0 ? D->Columns() : 1);
    NextDataColumn(D, A, Y0);
    // Footers, and the removal of the header from the reprint list, happen only after at least one
    // row has printed.
    if (!First) {
      if (D->Group) ShowGroupFooters(D->Group, 0, D);
      if (!D->FooterAfterEach()) {
        if (D->KeepFooter()) BeginKeepBlock(D, F);
        FKeepFooter = true;
        if (D->Footer) ShowBand(D->Footer);
        if (D->KeepFooter()) EndKeepBlock(D);
        FKeepFooter = false;
      }
      if (D->Header) FHeaderList.RemoveItem(D->Header);
      if (D->Group && D->KeepTogether()) EndKeepBlock(D);
    }
    if (R->Terminated()) return;
    FIsFirstBand = false;
  }
}

// --- Groups ------------------------------------------------------------------------------------

void TvqrEngine::ShowGroupHeaders(TvqrDataBand* D, TvqrBand* H, bool IsFirst, int From) {
  std::vector<TvqrBand*>& Levels = H->SubBands();
  for (size_t I = static_cast<size_t>(From); I < Levels.size(); ++I) {
    TvqrBand* G = Levels[I];
    // On the first row every level restarts at 1; at a break, level From counts on and each deeper
    // level is zeroed and then counted to 1: From 0 and LineN [2, 5] become [3, 1].
    if (IsFirst) {
      G->LineN = 1;
      G->LineThrough = 1;
      ClearSuppress(G);
    } else {
      ++G->LineN;
      if (I + 1 < Levels.size()) Levels[I + 1]->LineN = 0;
      ++G->LineThrough;
    }
  }
  // Drill-down visibility is set before any header shows.
  ApplyDrillDown(D, H);
  for (size_t I = static_cast<size_t>(From); I < Levels.size(); ++I) {
    auto* G = vqrAs<TvqrGroupHeader>(Levels[I]);
    if (!G) continue;
    CurLine = G->LineN;
    CurLineThrough = G->LineThrough;
    Report()->SetCurObject(G->Name());
    // The value is kept so CheckGroupBreak can detect the next change.
    G->LastValue = vqrCalc(Report(), G->Condition(), G->ConditionSlot);
    if (G->KeepTogether()) BeginKeepBlock(G, 0);
    ShowBand(G);
    AddBandOutline(G);
    AddHeader(G);
  }
}

void TvqrEngine::CheckGroupBreak(TvqrDataBand* D, TvqrBand* H, Extended& Y0, int& A) {
  ApplyDrillDown(D, H);
  std::vector<TvqrBand*>& Levels = H->SubBands();
  // Levels are checked from the outermost; the first level whose value changed closes itself and
  // every deeper level, then reopens them.
  for (size_t I = 0; I < Levels.size(); ++I) {
    auto* G = vqrAs<TvqrGroupHeader>(Levels[I]);
    if (!G) continue;
    Report()->SetCurObject(G->Name());
    Variant V = vqrCalc(Report(), G->Condition(), G->ConditionSlot);
    if (VarSameValue(V, G->LastValue)) continue;
    // Columns are ended first so the footers print below the full row of columns.
    D->SetCurColumn(D->Columns() > 0 ? D->Columns() : 1);
    NextDataColumn(D, A, Y0);
    // The footers see the last record of the old group; a data source that cannot go back
    // leaves them the current record.
    bool WentBack = true;
    try {
      D->DataSet()->Prior();
    } catch (const Exception&) {
      WentBack = false;  // a forward-only source: the footer reads the current record
    }
    ShowGroupFooters(H, static_cast<int>(I), D);
    if (WentBack) D->DataSet()->Next();
    ShowGroupHeaders(D, H, false, static_cast<int>(I));
    // Row numbering restarts inside the new group.
    D->LineN = 1;
    ClearSuppress(D);
    Y0 = CurY;
    return;
  }
}

void TvqrEngine::ShowGroupFooters(TvqrBand* H, int From, TvqrDataBand* D) {
  std::vector<TvqrBand*>& Levels = H->SubBands();
  TvqrPreviewPages* S = Store();
  // Footers close innermost first, down to level From.
  for (int I = static_cast<int>(Levels.size()) - 1; I >= From; --I) {
    auto* G = vqrAs<TvqrGroupHeader>(Levels[static_cast<size_t>(I)]);
    if (!G) continue;
    if (TvqrBand* F = G->Footer) {
      auto* GF = vqrAs<TvqrGroupFooter>(F);
      // LineN is one past the rows printed, so LineN < 3 means at most one row; such a footer is
      // skipped and its aggregates are reset.
      if (GF && GF->HideIfSingleDataRecord() && D->LineN < 3)
        FAggregates->Reset(F);
      else
        ShowBand(F);
    }
    if (!G->OutlineText().empty() && S->Outline()) S->Outline()->LevelUp();
    FHeaderList.RemoveItem(G);
    if (G->KeepTogether()) EndKeepBlock(G);
  }
}

void TvqrEngine::ApplyDrillDown(TvqrDataBand* D, TvqrBand* H) {
  TvqrReport* R = Report();
  std::vector<TvqrBand*>& Levels = H->SubBands();
  for (size_t I = 0; I < Levels.size(); ++I) {
    auto* G = vqrAs<TvqrGroupHeader>(Levels[I]);
    if (!G || !G->DrillDown()) continue;
    String Name;
    // Outer data band names and row numbers prefix the group's name and LineThrough: band Master
    // on row 3 with group G on its second run gives "Master.3.G.2".
    for (const auto& [Band, N] : FHBandNamesTree) Name += Band->Name() + u"." + IntToStr(N) + u".";
    Name += G->Name() + u"." + IntToStr(G->LineThrough);
    G->SetDrillName(Name);
    // Being listed in DrillState means toggled from the default; ExpandDrillDown inverts which
    // state the default is.
    bool Visible = R->DrillState()->IndexOf(Name) >= 0;
    if (G->ExpandDrillDown()) Visible = !Visible;
    auto* Outer = vqrAs<TvqrGroupHeader>(H);
    if (G->Child() && !(Outer && Outer->ShowChildIfDrillDown())) G->Child()->SetVisible(Visible);
    for (size_t K = I + 1; K < Levels.size(); ++K) {
      Levels[K]->SetVisible(Visible);
      if (Levels[K]->Footer) Levels[K]->Footer->SetVisible(Visible);
    }
    D->SetVisible(Visible);
    if (!G->ShowFooterIfDrillDown() && G->Footer) G->Footer->SetVisible(Visible);
    // A collapsed level has already hidden every deeper level, so the walk stops there.
    if (!Visible) break;
  }
}

void TvqrEngine::NextDataColumn(TvqrDataBand* D, int A, Extended Y0) {
  if (D->Columns() < 2) return;
  // MaxY tracks the bottom of the tallest column in the row.
  if (CurY > D->MaxY) D->MaxY = CurY;
  // Until the last column, each column starts at the row's top.
  if (D->CurColumn() < D->Columns()) {
    CurY = Y0;
  } else if (D->MaxY <= PageHeight() - FooterHeight() || FPage->EndlessHeight()) {
    CurY = D->MaxY;
  } else if (FKeeping) {
    NewColumn();
  } else {
    // A row that no longer fits is cut from position A and pasted into a new column, keeping its
    // height: Y0 500 and MaxY 620 advance CurY by 120.
    TvqrPreviewPages* S = Store();
    S->CutObjects(A);
    NewColumn();
    S->PasteObjects(CurX, CurY);
    CurY += D->MaxY - Y0;
  }
  // An invisible band never advances its column.
  if (D->Visible()) D->SetCurColumn(D->CurColumn() + 1);
}

// =============================================================================================
// Module

void vqrEngineModuleInitialize() {
  // Reports build their engines and their prepared-page stores through these factories.
  TvqrReport::SetEngineFactory([](TvqrReport* R) -> TvqrCustomEngine* { return new TvqrEngine(R); });
  TvqrReport::SetPreviewPagesFactory(
      [](TvqrReport* R) -> TvqrCustomPreviewPages* { return new TvqrPreviewPages(R); });
  TvqrReport::SetPrepareScriptHook([](TvqrReport* R) { vqrPrepareScript(R); });
}
