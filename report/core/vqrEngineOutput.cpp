// vqrEngineOutput.cpp - the band engine's output: evaluating and stretching a band, shifting
// the objects below a stretched one, placing the band on the page, page and column breaks
// with headers and footers, and keep-together blocks (a band split across pages:
// vqrEngineSplit.cpp).
#include "report/core/vqrEngine.h"

#include <algorithm>
#include <array>

#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrPaperSizes.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrUtils.h"

namespace {

// A band's report objects, listed when made: what runs for them may change the band's own
// list. A band holds a few objects, listed here without a heap allocation per band and row.
class TBandObjects {
public:
  // Storage is chosen by the band's whole object count, not by how many are report components. A
  // band with more than 16 objects puts every report component on the heap; otherwise all go in
  // the 16 inline slots. Components of other kinds are left out.
  explicit TBandObjects(TvqrBand* B) {
    const auto& Objects = B->Objects();
    if (Objects.size() > FInline.size()) FHeap.reserve(Objects.size());
    for (TvqrComponent* C : Objects)
      if (auto* R = vqrAs<TvqrReportComponent>(C)) {
        if (Objects.size() > FInline.size()) FHeap.push_back(R);
        else FInline[FCount] = R;
        ++FCount;
      }
  }
  TBandObjects(const TBandObjects&) = delete;
  TBandObjects& operator=(const TBandObjects&) = delete;

  std::size_t size() const { return FCount; }
  // The heap is used only when the constructor filled it. With more than 16 objects and no report
  // components, the empty inline array is returned and FCount is 0, so the range is empty.
  TvqrReportComponent** begin() { return FHeap.empty() ? FInline.data() : FHeap.data(); }
  TvqrReportComponent** end() { return begin() + FCount; }
  TvqrReportComponent* operator[](std::size_t Index) { return begin()[Index]; }

private:
  // Only the first FCount slots are written; the rest are uninitialised and must not be read.
  std::array<TvqrReportComponent*, 16> FInline;
  std::vector<TvqrReportComponent*> FHeap;
  std::size_t FCount = 0;
};

}  // namespace

// Returns nullptr without a current page, or when what FindBand returns is not a band.
TvqrBand* TvqrEngine::PageBand(TClass Class) const {
  return FPage ? vqrAs<TvqrBand>(FPage->FindBand(Class)) : nullptr;
}

// --- Heights -----------------------------------------------------------------------------------

Extended TvqrEngine::PageHeight() const {
  // On an endless page the height is footer height plus CurY, so the footers always fit right
  // below the current position. The const_cast is needed because FooterHeight is not const.
  if (FPage && FPage->EndlessHeight())
    return const_cast<TvqrEngine*>(this)->FooterHeight() + CurY;
  return TvqrCustomEngine::PageHeight();
}

Extended TvqrEngine::HeaderHeight() {
  Extended H = 0;
  // Column header and page header each count with their whole child chain. Guard stops a chain
  // after 64 bands, so a chain that loops back cannot hang the sum.
  for (TClass C : {TvqrColumnHeader::ClassInfo(), TvqrPageHeader::ClassInfo()}) {
    int Guard = 0;
    for (TvqrBand* B = PageBand(C); B && Guard < 64; B = B->Child(), ++Guard) H += B->Height();
  }
  return H;
}

Extended TvqrEngine::FooterHeight() {
  Extended H = 0;
  // Footers count without their children, unlike the headers.
  if (TvqrBand* B = PageBand(TvqrColumnFooter::ClassInfo())) H += B->Height();
  if (TvqrBand* B = PageBand(TvqrPageFooter::ClassInfo())) H += B->Height();
  return H;
}

Extended TvqrEngine::FreeSpace() {
  // Endless height never runs out of room; the large constant makes every band fit.
  if (FPage && FPage->EndlessHeight()) return 1000000;
  // Once EndPage has printed a last-page footer, its height replaces the current footer height.
  // Example: PageHeight 1000, footers 50, CurY 300 gives 650.
  if (FPrevFooterHeight != 0) return PageHeight() - FPrevFooterHeight - CurY;
  return PageHeight() - FooterHeight() - CurY;
}

void TvqrEngine::BreakAllKeep() {
  // Clears the keep state the same way EndKeepBlock does, but for whichever band holds it.
  FKeepCurY = 0;
  FKeeping = false;
  FKeepBand = nullptr;
  FAggregates->EndKeep();
  FKeepHeader = false;
}

// --- ShowBand ----------------------------------------------------------------------------------

void TvqrEngine::ShowBand(TClass BandClass) { ShowBand(PageBand(BandClass)); }

void TvqrEngine::ShowBand(TvqrBand* Band) {
  if (!Band) return;
  if (Band->KeepChild()) BeginKeepBlock(Band, 0);
  OutputBand(Band);
  // The child chain follows only when this band is visible or asks for its child even when hidden.
  if (Band->Child() && (Band->Visible() || Band->PrintChildIfInvisible())) ShowBand(Band->Child());
  if (Band->KeepChild()) EndKeepBlock(Band);
  if (vqrAs<TvqrDataBand>(Band)) FAggregates->AddValue(Band, 0);
}

void TvqrEngine::OutputBand(TvqrBand* B) {
  // Bands with vertical bands are built as a vertical master, except a page header.
  const bool VMaster = B->HasVBands && !vqrAs<TvqrPageHeader>(B);
  Extended SavedX = CurX;
  std::vector<int> SavedPageList;
  TvqrBand* SavedMaster = nullptr;
  if (VMaster) {
    Report()->SetCurObject(B->Name());
    B->BeforePrint();
    vqrDoBeforePrint(Report(), B);
    BuildVMasterBand(B);
    CurX = 0;
    CurLine = B->LineN;
    CurLineThrough = B->LineThrough;
    Store()->AddPageAction = apAdd;
    // Taken after BuildVMasterBand and put back right before OutputVMasterBand, so that call gets
    // these values whatever runs in between.
    SavedPageList = FVPageList;
    SavedMaster = FVMasterBand;
  }
  // Vertical bands leave here, without PrepareBand, placement or an aggregate reset.
  if (B->Vertical()) {
    OutputVBand(B);
    return;
  }
  auto* D = vqrAs<TvqrDataBand>(B);
  const bool MultiColumn = D && D->Columns() > 1;
  const bool GroupOrData = D || vqrAs<TvqrGroupHeader>(B);
  // No break while headers are reprinted at a page start. A data or group header band also does
  // not break on its first line (LineN 1), so the first row does not leave an empty page.
  if (!FCallFromAddPage && B->Visible() && B->StartNewPage() && (!GroupOrData || B->LineN != 1)) {
    // OpenPage skips FStartNewPageBand, so the band is not printed twice: once as a header and
    // once here.
    FStartNewPageBand = B;
    if (auto* G = vqrAs<TvqrGroupHeader>(B); G && G->ResetPageNumbers())
      Store()->ResetLogicalPageNumber();
    NewPage();
    FStartNewPageBand = nullptr;
  }
  PrepareBand(B);
  // The height after stretching; PrintSubreports uses it to find the band's top.
  B->StretchedHeight = B->Height();
  if (B->Visible()) {
    // FinishBand runs on every exit from this block, including the return after SplitBand.
    struct TFinish {
      TvqrEngine* E;
      TvqrBand* B;
      ~TFinish() { E->FinishBand(B); }
    } Finish{this, B};
    const bool Plain = !MultiColumn && !vqrAs<TvqrOverlay>(B) &&
                       !vqrAs<TvqrNullBand>(B);
    if (Plain && FreeSpace() < B->Height()) {
      // Split when the band may split and no keep block is open, or when it is taller than a whole
      // page above the footers. Otherwise it moves to a new column or page.
      if ((B->AllowSplit() && !FKeeping) || B->Height() > PageHeight() - FooterHeight()) {
        // A band that may not split but spans more than one line gets a new column before
        // SplitBand.
        if (!B->AllowSplit() && B->LineThrough > 1 && !B->StartNewPage()) {
          FCurBand = B;
          NewColumn();
        }
        // A keep block this band opened is closed first, so the split parts are not cut and pasted
        // as a block.
        if (FKeepBand == B) EndKeepBlock(B);
        SplitBand(B);
        FAggregates->Reset(B);
        return;
      }
      // Memos that suppress repeated values are reset and evaluated again before the break.
      if (!FKeeping) RecalcSuppressed(B);
      // A child band shown while a page header prints does not start another column.
      if (!(vqrAs<TvqrChild>(B) && FCallFromPHeader)) NewColumn();
    }
    if (!vqrAs<TvqrNullBand>(B)) {
      // Multicolumn data bands keep their own Left as an offset within the column.
      if (MultiColumn)
        B->SetLeft(B->Left() + CurX);
      else
        B->SetLeft(CurX);
      B->SetTop(CurY);
    }
    if (VMaster) {
      FVPageList = SavedPageList;
      FVMasterBand = SavedMaster;
      B->SetLeft(0);
      OutputVMasterBand(B, SavedX);
    } else if (!FCallFromAddPage || !Store()->BandExists(B)) {
      Store()->AddObject(B);
    }
    CurY += B->Height();
  }
  FAggregates->Reset(B);
  // Subreports start only after the band has been placed and CurY is past it.
  if (B->Visible()) PrintSubreports(B);
}

// Subreports on a band run their pages from the band's end, each starting there; the run
// continues where the furthest of them ended (later page, then later column, then lower).
void TvqrEngine::PrintSubreports(TvqrBand* B) {
  std::vector<TvqrSubreport*> Subs;
  for (TvqrComponent* C : B->Objects())
    if (auto* S = vqrAs<TvqrSubreport>(C);
        S && S->Visible() && !S->PrintOnParent() && S->Page() && S->Page() != FPage)
      Subs.push_back(S);
  if (Subs.empty()) return;
  TvqrPreviewPages* Store = this->Store();
  // The state at the band's end. Every subreport starts from it again.
  const int EndPage = Store->CurPage, EndColumn = CurColumn;
  const Extended EndX = CurX, EndY = CurY, EndPageCurX = FPageCurX;
  int FarPage = EndPage, FarColumn = EndColumn;
  Extended FarY = EndY;
  TvqrReportPage* Owner = FPage;
  // The subreport's bands are ordinary output even when the band itself is a page-start
  // reprint (a report title).
  const bool SavedFromAddPage = FCallFromAddPage;
  FCallFromAddPage = false;
  for (TvqrSubreport* S : Subs) {
    Store->CurPage = EndPage;
    CurColumn = EndColumn;
    FPageCurX = EndPageCurX + S->Left();
    CurX = EndX + S->Left();
    // Each subreport starts at its own offset from the band's top. Example: band ends at 250 with
    // StretchedHeight 50, subreport Top 10, so it starts at 210.
    CurY = EndY - B->StretchedHeight + S->Top();
    RunDataBands(S->Page());
    FPage = Owner;
    // The furthest end wins: later page first, then later column, then lower CurY.
    if (Store->CurPage > FarPage || (Store->CurPage == FarPage && CurColumn > FarColumn) ||
        (Store->CurPage == FarPage && CurColumn == FarColumn && CurY > FarY)) {
      FarPage = Store->CurPage;
      FarColumn = CurColumn;
      FarY = CurY;
    }
  }
  Store->CurPage = FarPage;
  CurColumn = FarColumn;
  // X is rebuilt for the furthest column: page X plus that column's position, with column 1 at no
  // offset.
  CurX = EndPageCurX;
  TStrings* Positions = FPage->ColumnPositions();
  if (CurColumn >= 2 && CurColumn - 1 < Positions->Count())
    CurX += ParseDrawingValue(Positions->Strings(CurColumn - 1)) * vq01cm;
  CurY = FarY;
  FPageCurX = EndPageCurX;
  FCallFromAddPage = SavedFromAddPage;
}

void TvqrEngine::PrepareBand(TvqrBand* B) {
  TvqrReport* R = Report();
  FCurBand = B;
  BuildShiftTree(B);
  // A vertical master has already had BeforePrint in OutputBand.
  const bool IsVMaster = B == FVMasterBand;
  if (!IsVMaster) {
    R->SetCurObject(B->Name());
    B->BeforePrint();
    vqrDoBeforePrint(R, B);
  }
  bool Stretched = false;
  TBandObjects Objects(B);
  for (size_t Index = 0; Index < Objects.size(); ++Index) {
    TvqrReportComponent* O = Objects[Index];
    // For a vertical master, objects past OriginalObjectsCount are skipped here; FinishBand
    // deletes them.
    if (IsVMaster && B->OriginalObjectsCount >= 0 &&
        static_cast<int>(Index) >= B->OriginalObjectsCount)
      continue;
    R->SetCurObject(O->Name());
    O->BeforePrint();
    if (B->Visible()) {
      vqrDoBeforePrint(R, O);
      if (O->Visible()) {
        O->GetData();
        vqrDoNotifyEvent(R, O, O->OnAfterData(), false);
      }
    }
    auto* S = vqrAs<TvqrStretcheable>(O);
    // A stretched object records its growth as ShiftAmount. Example: height 20, CalcHeight 35
    // gives ShiftAmount 15 and height 35. An object that does not grow gets 0.
    if (B->Visible() && O->Visible() && S && S->StretchMode() != smDontStretch) {
      Extended H = S->CalcHeight();
      if (H <= S->Height()) {
        S->SetShiftAmount(0);
      } else {
        S->SetShiftAmount(H - S->Height());
        S->SetHeight(H);
        Stretched = true;
      }
    }
  }
  if (!B->Visible()) return;
  // Objects below move only when something grew.
  if (Stretched) ShiftObjects(B, 0);
  Extended Bottom = 0;
  // Bottom is the lowest object edge, and 0 for an empty band; only a stretched band takes it as
  // its height.
  for (TvqrComponent* O : B->Objects()) Bottom = std::max(Bottom, O->Top() + O->Height());
  if (B->Stretched()) B->SetHeight(Bottom);
  R->SetCurObject(B->Name());
  vqrDoNotifyEvent(R, B, B->OnAfterCalcHeight(), false);
  // Max-height objects reach down to Bottom, measured after the event has run.
  for (TvqrComponent* O : B->Objects())
    if (auto* S = vqrAs<TvqrStretcheable>(O); S && S->StretchMode() == smMaxHeight)
      S->SetHeight(Bottom - S->Top());
}

void TvqrEngine::BuildShiftTree(TvqrBand* B) {
  // A band with a non-empty shift tree reuses it. One with no shift children is built again on
  // every call.
  if (!B->ShiftChildren().empty()) return;
  TBandObjects L(B);
  std::stable_sort(L.begin(), L.end(), [](TvqrReportComponent* X, TvqrReportComponent* Y) {
    return Round(X->Top() * 100) < Round(Y->Top() * 100);
  });
  for (TvqrReportComponent* O : L) O->ShiftChildren().clear();
  // Each object shifts the nearest objects below it that nothing else separates; the band
  // itself stands for its top edge (objects with nothing above them).
  struct TEntry {
    TvqrReportComponent* Obj;
    TvqrRectArea R;
  };
  std::vector<TEntry> E;
  // The band's entry is a thin strip just above its top, spanning its width. Objects with nothing
  // above them become its children.
  E.push_back({nullptr, TvqrRectArea(B->AbsLeft(), B->AbsTop() - 2, B->AbsLeft() + B->Width(),
                                     B->AbsTop() - 1)});
  for (TvqrReportComponent* O : L) E.push_back({O, TvqrRectArea(O)});
  for (size_t I = 0; I < E.size(); ++I)
    for (size_t J = I + 1; J < E.size(); ++J) {
      const TvqrRectArea& Ri = E[I].R;
      const TvqrRectArea& Rj = E[J].R;
      if (Ri.InterceptsY(Rj) || Ri.Y >= Rj.Y || !Ri.InterceptsX(Rj)) continue;
      auto X = Ri.InterceptX(Rj);
      bool Separated = false;
      for (size_t K = J - 1; K > I && !Separated; --K) {
        const TvqrRectArea& Rk = E[K].R;
        if (!Rk.InterceptsY(Ri) && !Rk.InterceptsY(Rj) && X && X->InterceptsX(Rk)) Separated = true;
      }
      if (Separated) continue;
      // A null Obj is the band's own entry, so its children go to the band's list.
      auto& Children = E[I].Obj ? E[I].Obj->ShiftChildren() : B->ShiftChildren();
      Children.push_back(E[J].Obj);
    }
}

// D is how far P has moved. Each child gets what it must move by: P's move plus its own growth.
void TvqrEngine::ShiftObjects(TvqrReportComponent* P, Extended D) {
  auto* Band = vqrAs<TvqrBand>(P);
  for (TvqrReportComponent* K : P->ShiftChildren()) {
    auto* V = vqrAs<TvqrView>(K);
    TvqrShiftMode Mode = V ? V->ShiftMode() : smAlways;
    Extended Passed = 0;
    // Always-shift children move with P. Don't-shift children stay put but still pass the move on.
    if (Mode == smAlways) {
      K->SetTop(K->Top() + D);
      Passed = D + K->ShiftAmount();
    } else if (Mode == smDontShift) {
      Passed = D + K->ShiftAmount();
    } else if (Band) {
      Passed = K->ShiftAmount();
    } else {
      // For the remaining mode under an object, K moves only as far as needed to clear P's new
      // bottom. Example: P ends at 40, K at 35, so K moves to 40 and passes 5 plus its growth.
      Extended E = P->Top() + P->Height();
      if (K->Top() >= E) {
        Passed = K->ShiftAmount();
      } else {
        Passed = E - K->Top() + K->ShiftAmount();
        K->SetTop(E);
      }
    }
    ShiftObjects(K, Passed);
    // Zeroed after use, so an object reached again through another parent passes only that
    // parent's move.
    K->SetShiftAmount(0);
  }
}

void TvqrEngine::FinishBand(TvqrBand* B) {
  TvqrReport* R = Report();
  if (B->Visible())
    for (TvqrReportComponent* O : TBandObjects(B)) {
      R->SetCurObject(O->Name());
      vqrDoAfterPrint(R, O);
    }
  TBandObjects Objects(B);
  for (size_t I = 0; I < Objects.size(); ++I)
    if (B != FVMasterBand || B->OriginalObjectsCount < 0 ||
        static_cast<int>(I) < B->OriginalObjectsCount)
      Objects[I]->AfterPrint();
  R->SetCurObject(B->Name());
  vqrDoAfterPrint(R, B);
  B->AfterPrint();
  // -1 marks a band with no added objects. Otherwise the objects past OriginalObjectsCount are
  // deleted from the end.
  if (B->OriginalObjectsCount != -1) {
    while (static_cast<int>(B->Objects().size()) > B->OriginalObjectsCount)
      delete B->Objects().back();
    B->OriginalObjectsCount = -1;
  }
  if (B == FVMasterBand) FVMasterBand = nullptr;
}

// --- Keep-together -----------------------------------------------------------------------------

void TvqrEngine::BeginKeepBlock(TvqrBand* B, int P) {
  // Keep blocks do not nest, and none opens on the first band.
  if (FKeeping || FIsFirstBand) return;
  TvqrPreviewPages* S = Store();
  FKeepCurY = CurY;
  FKeeping = true;
  FKeepBand = B;
  // A non-zero P sets the block's start in the store; 0 takes the store's current position.
  FKeepPosition = P != 0 ? P : S->GetCurPosition();
  FKeepOutline = S->Outline() ? S->Outline()->GetCurPosition() : nullptr;
  FKeepAnchor = S->GetAnchorCurPosition();
  FAggregates->StartKeep();
}

void TvqrEngine::EndKeepBlock(TvqrBand* B) {
  if (B != FKeepBand) return;
  FKeepCurY = 0;
  FKeeping = false;
  FKeepBand = nullptr;
  FAggregates->EndKeep();
  FKeepHeader = false;
}

// --- Pages and columns -------------------------------------------------------------------------

void TvqrEngine::NewPage() {
  TvqrPreviewPages* S = Store();
  // A block that would not fit on an empty page either is dropped, so it breaks where it stands.
  // Example: 900 already kept, PageHeight 1000, footers 150, so the block is dropped.
  if (FKeeping && FKeepBand &&
      CurY - FKeepCurY + FKeepBand->Height() > PageHeight() - FooterHeight()) {
    FKeeping = false;
    FAggregates->EndKeep();
  }
  if (FKeeping) {
    if (FKeepFooter) FAggregates->DeleteValue(FKeepBand);
    // The kept output is cut from the store and CurY goes back to where the block began.
    S->CutObjects(FKeepPosition);
    CurY = S->GetLastY(0);
  }
  FLastBandOnPage = FCurBand;
  EndPage();
  // The finished endless page gets paper of its content's size plus margins, with a custom paper
  // code.
  if (FPage && FPage->EndlessHeight() && S->Count() > 0) {
    // The page just finished keeps its content's height; the next one grows anew. EndPage
    // has put the footers right below the content, so CurY is past them already.
    const int Last = S->Count() - 1;
    TvqrReportPage* Done = S->Page(Last);
    Done->SetPaperWidth(PageWidth() / vq01cm + FPage->LeftMargin() + FPage->RightMargin());
    Done->SetPaperHeight(CurY / vq01cm + FPage->TopMargin() + FPage->BottomMargin());
    Done->SetPaperSize(vqrCustomPaperCode);
    S->ModifyPage(Last, Done);
  }
  OpenPage();
  FLastBandOnPage = nullptr;
  if (FKeeping) {
    FAggregates->EndKeep();
    // The kept output is pasted below the new page's headers. Outline items and anchors from the
    // block move down by the same, rounded CurY.
    S->PasteObjects(0, CurY);
    if (S->Outline()) S->Outline()->ShiftItems(FKeepOutline, static_cast<int>(Round(CurY)));
    S->ShiftAnchors(FKeepAnchor, static_cast<int>(Round(CurY)));
    CurY = S->GetLastY(0);
    if (FKeepFooter) FAggregates->AddValue(FKeepBand, 0);
  }
  FKeeping = false;
  FKeepHeader = false;
  FKeepCurY = 0;
  AddPageOutline();
}

void TvqrEngine::OpenPage() {
  TvqrPreviewPages* S = Store();
  // A new page has no last-page footer yet, so FreeSpace uses the current footer height again.
  FPrevFooterHeight = 0;
  S->AddPage(FPage);
  CurY = 0;
  // An overlay that is not on top prints first, behind everything; CurY is reset after it.
  if (auto* O = vqrAs<TvqrOverlay>(PageBand(TvqrOverlay::ClassInfo())); O && !O->PrintOnTop())
    ShowBand(O);
  CurY = 0;
  FFirstColumnY = 0;
  Extended SavedX = CurX;
  for (int I = 0; I < FHeaderList.Count(); ++I) {
    TvqrHeaderListItem Item = FHeaderList.HeaderItemAt(I);
    TvqrBand* B = Item.Band;
    if (!B || B == FStartNewPageBand) continue;
    // A page header hidden on the first page can still show its child.
    if (auto* PH = vqrAs<TvqrPageHeader>(B); PH && FIsFirstPage && !PH->PrintOnFirstPage()) {
      if (PH->PrintChildIfInvisible() && PH->Child()) ShowBand(PH->Child());
      continue;
    }
    bool IsHeader = vqrAs<TvqrHeader>(B) != nullptr;
    if ((IsHeader && FKeepHeader) || (Item.IsInKeepList && !FKeepFooter)) continue;
    if ((IsHeader || vqrAs<TvqrGroupHeader>(B)) && FDontShowHeaders) continue;
    // A header that was the last band on the previous page is not repeated.
    if (IsHeader && B == FLastBandOnPage) continue;
    CurX = Item.Left;
    bool SavedOverflow = B->Overflow();
    int SavedLine = CurLine, SavedThrough = CurLineThrough;
    bool SavedFromAdd = FCallFromAddPage, SavedFromPH = FCallFromPHeader;
    B->SetOverflow(true);
    CurLine = B->LineN;
    CurLineThrough = B->LineThrough;
    FCallFromAddPage = true;
    FCallFromPHeader = vqrAs<TvqrPageHeader>(B) != nullptr;
    const bool Title = vqrAs<TvqrReportTitle>(B) != nullptr;
    // The report title is taken out of the header list before it is shown, so it prints on one
    // page only.
    if (Title) FHeaderList.HeaderItemAt(I).Band = nullptr;
    ShowBand(B);
    // Columns below start right under the page header.
    if (vqrAs<TvqrPageHeader>(B)) FFirstColumnY = B->StretchedHeight;
    if (Title) FIsFirstBand = false;
    FCallFromAddPage = SavedFromAdd;
    FCallFromPHeader = SavedFromPH;
    B->SetOverflow(SavedOverflow);
    CurLine = SavedLine;
    CurLineThrough = SavedThrough;
  }
  CurX = SavedX;
}

void TvqrEngine::NewColumn() {
  // Past the last column, with at least one column assumed, the break becomes a new page.
  if (CurColumn >= std::max(1, FPage->Columns())) {
    NewPage();
    return;
  }
  TvqrPreviewPages* S = Store();
  if (FKeeping) {
    if (FKeepFooter) FAggregates->DeleteValue(FKeepBand);
    S->CutObjects(FKeepPosition);
    CurY = S->GetLastY(0);
  }
  FLastBandOnPage = FCurBand;
  OutputColumnFooter();
  StartColumn();
  FLastBandOnPage = nullptr;
  if (FKeeping) {
    FAggregates->EndKeep();
    // Here the kept output is pasted at the new column's X, not at 0.
    S->PasteObjects(CurX, CurY);
    if (S->Outline()) S->Outline()->ShiftItems(FKeepOutline, static_cast<int>(Round(CurY)));
    S->ShiftAnchors(FKeepAnchor, static_cast<int>(Round(CurY)));
    CurY = S->GetLastY(CurX);
    if (FKeepFooter) FAggregates->AddValue(FKeepBand, 0);
  }
  FKeeping = false;
  FKeepHeader = false;
}

void TvqrEngine::OutputColumnFooter() {
  TvqrBand* F = PageBand(TvqrColumnFooter::ClassInfo());
  if (!F) return;
  struct TFinish {
    TvqrEngine* E;
    TvqrBand* B;
    ~TFinish() { E->FinishBand(B); }
  };
  {
    // FinishBand runs through TFinish when the block ends, before the aggregates are reset.
    PrepareBand(F);
    TFinish Finish{this, F};
    if (F->Visible()) {
      // The footer's Left is relative to the page's X.
      F->SetLeft(CurX - FPageCurX);
      F->SetTop(CurY);
      Store()->AddObject(F);
      CurY += F->Height();
    }
  }
  FAggregates->Reset(F);
}

void TvqrEngine::StartColumn() {
  ++CurColumn;
  Extended X = 0;
  TStrings* Positions = FPage->ColumnPositions();
  // A column without an entry in ColumnPositions starts at offset 0.
  if (CurColumn - 1 < Positions->Count())
    X = ParseDrawingValue(Positions->Strings(CurColumn - 1)) * vq01cm;
  CurY = FFirstColumnY;
  for (int I = 0; I < FHeaderList.Count(); ++I) {
    TvqrHeaderListItem Item = FHeaderList.HeaderItemAt(I);
    TvqrBand* B = Item.Band;
    // Page headers, the band that ended the column, keep-list items and headers held by a keep
    // block are not repeated.
    if (!B || vqrAs<TvqrPageHeader>(B) || B == FLastBandOnPage || Item.IsInKeepList ||
        FKeepHeader)
      continue;
    CurX = Item.Left + X;
    int Guard = 0;
    // The first band always prints; its children print while visible or printing when hidden, up
    // to 64 bands.
    for (TvqrBand* P = B; P && Guard < 64 && (P == B || P->Visible() || P->PrintChildIfInvisible());
         P = P->Child(), ++Guard) {
      P->SetOverflow(true);
      PrepareBand(P);
      if (P->Visible()) {
        P->SetLeft(CurX);
        P->SetTop(CurY);
        Store()->AddObject(P);
        CurY += P->Height();
      }
      FinishBand(P);
      P->SetOverflow(false);
    }
  }
  CurX = FPageCurX + X;
}

void TvqrEngine::EndPage() {
  // While the summary prints, an EndPage that its own page break causes does not add another
  // column footer.
  if (!FCallFromEndPage) OutputColumnFooter();
  if (!FIsLastPage) {
    CurX = FPageCurX;
    CurColumn = 1;
  }
  // The summary prints once, on the last page. TReset clears FCallFromEndPage on every exit.
  if (FIsLastPage && !FCallFromEndPage) {
    FCallFromEndPage = true;
    struct TReset {
      bool& Flag;
      ~TReset() { Flag = false; }
    } Reset{FCallFromEndPage};
    ShowBand(TvqrReportSummary::ClassInfo());
    if (FPage && FPage->EndlessHeight() && PageBand(TvqrReportSummary::ClassInfo())) {
      // The page grows by the summary: PageHeight follows CurY, which is past it now.
      SetPageHeight(PageHeight());
      UpdateEndlessPage();
    }
  }
  if (TvqrBand* Footer = PageBand(TvqrPageFooter::ClassInfo())) {
    // The page footer sits at the page's bottom. On an endless page that is right below CurY.
    CurY = PageHeight() - Footer->Height();
    auto* PF = static_cast<TvqrPageFooter*>(Footer);
    // Set only for the real last-page footer; FreeSpace uses it until OpenPage clears it.
    FPrevFooterHeight =
        FIsLastPage && PF->PrintOnLastPage() && !FCallFromEndPage ? Footer->Height() : 0;
    OutputPageBand(Footer);
  }
  if (auto* O = vqrAs<TvqrOverlay>(PageBand(TvqrOverlay::ClassInfo())); O && O->PrintOnTop()) {
    CurY = 0;
    OutputPageBand(O);
  }
  FIsFirstPage = false;
}

Extended TvqrEngine::EndlessPageWidth() const {
  // Endless width adds both margins to the content width; otherwise the paper width is used.
  if (FPage->EndlessWidth())
    return FPage->LeftMargin() * vq01cm + PageWidth() + FPage->RightMargin() * vq01cm;
  return FPage->PaperWidth() * vq01cm;
}

Extended TvqrEngine::EndlessPageHeight() const {
  if (FPage->EndlessHeight())
    return PageHeight() + (FPage->TopMargin() + FPage->BottomMargin()) * vq01cm;
  return FPage->PaperHeight() * vq01cm;
}

void TvqrEngine::UpdateEndlessPage() {
  Store()->UpdatePageDimensions(FPage, EndlessPageWidth(), EndlessPageHeight());
}

void TvqrEngine::OutputPageBand(TvqrBand* F) {
  if (!F) return;
  PrepareBand(F);
  bool Suppressed = false;
  if (F->Visible()) {
    F->SetLeft(0);
    F->SetTop(CurY);
    auto* PF = vqrAs<TvqrPageFooter>(F);
    // A page footer is hidden on the first or last page as its flags say; the last-page check does
    // not apply while the summary prints.
    Suppressed = PF && ((FIsFirstPage && !PF->PrintOnFirstPage()) ||
                        (FIsLastPage && !PF->PrintOnLastPage() && !FCallFromEndPage));
    if (!Suppressed) {
      if (!Store()->BandExists(F)) Store()->AddObject(F);
      CurY += F->Height();
    }
  }
  FinishBand(F);
  // A suppressed footer still gets FinishBand, but its aggregates are not reset.
  if (!Suppressed) FAggregates->Reset(F);
}

void TvqrEngine::RecalcSuppressed(TvqrBand* B) {
  bool Any = false;
  for (TvqrComponent* C : B->Objects())
    if (auto* M = vqrAs<TvqrCustomMemoView>(C); M && M->SuppressRepeated()) {
      M->ResetSuppress();
      Any = true;
    }
  // The band is finished and prepared again only when some memo suppresses repeated values and the
  // band has no vertical bands. SecondScriptCall stays true for that second prepare only.
  if (!Any || B->HasVBands) return;
  FinishBand(B);
  CurLine = B->LineN;
  CurLineThrough = B->LineThrough;
  SecondScriptCall = true;
  struct TReset {
    bool& Flag;
    ~TReset() { Flag = false; }
  } Reset{SecondScriptCall};
  PrepareBand(B);
}
