// vqrEngineVertical.cpp - vertical bands: the objects of a horizontal band that lie inside a
// vertical band's extent are printed once per record of the vertical data, side by side, and
// the widened row runs over as many pages as its columns need.
#include "report/core/vqrEngine.h"

#include <algorithm>

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrPreviewPages.h"

// Gathers every band on the page whose Vertical flag is set, together with each band that any of
// their objects was captured from earlier. CaptureVerticalObjects uses that second set to tell
// that a band has already handed objects over.
TvqrEngine::TVerticalBands TvqrEngine::FindVerticalBands() const {
  TVerticalBands Found;
  for (TvqrComponent* C : FPage->Objects()) {
    auto* V = vqrAs<TvqrBand>(C);
    if (!V || !V->Vertical()) continue;
    Found.Bands.push_back(V);
    for (TvqrComponent* O : V->Objects())
      if (O->OriginalBand()) Found.Origins.insert(O->OriginalBand());
  }
  return Found;
}

// Each object of Band that lies within a vertical band's extent moves into the first such band
// in the page's object order.
void TvqrEngine::CaptureVerticalObjects(TvqrBand* Band, const TVerticalBands& Vertical) {
  // With no vertical band on the page, no object is moved and HasVBands is left as it is.
  if (Vertical.Bands.empty()) return;
  // Objects captured by an earlier run (without a template reload) still belong to Band.
  if (Vertical.Origins.contains(Band)) Band->HasVBands = true;
  // The loop runs over a copy because SetParent moves O out of Band's own object list.
  for (TvqrComponent* O : std::vector<TvqrComponent*>(Band->Objects())) {
    for (TvqrBand* V : Vertical.Bands) {
      // An object counts as inside only if it fits the band's horizontal extent, with 0.0001 of
      // slack at each edge. For example, a band at Left 100 with Width 50 takes objects whose Left
      // is at least 100 and whose right edge is at most 150.
      if (O->Left() < V->Left() - 0.0001L ||
          V->Left() + V->Width() + 0.0001L < O->Left() + O->Width())
        continue;
      O->SetParent(V);
      O->SetOriginalBand(Band);
      // Left becomes relative to the vertical band, so that OutputVBand can add CurX to it. An
      // object at 120 in a band at 100 is stored as 20.
      O->SetLeft(O->Left() - V->Left());
      Band->HasVBands = true;
      break;
    }
  }
}

// Lays out the vertical data for master band B before B is output. Each printed vertical band
// appends shifted copies of B's captured objects to B. FVPageList records where each page's share
// of those objects begins, and OutputVMasterBand later prints one share per page.
void TvqrEngine::BuildVMasterBand(TvqrBand* B) {
  TvqrPreviewPages* S = Store();
  FVMasterBand = B;
  // The count of B's own objects before any copies are appended after them.
  B->OriginalObjectsCount = static_cast<int>(B->Objects().size());
  // Splitting is turned off because the widened row is printed whole, one page segment at a time.
  B->SetAllowSplit(false);
  int SavedPage = S->CurPage;
  FVHeaderList.clear();
  // The first segment starts at object index 0. Each page break in OutputVBand appends a boundary,
  // and the push after the run closes the last segment.
  FVPageList = {0};
  CurVColumn = 0;
  RunVDataBands(FPage->VSubBands());
  FVPageList.push_back(static_cast<int>(B->Objects().size()));
  // OutputVBand may have moved CurPage forward when the row overflowed, so the page is restored
  // here.
  S->CurPage = SavedPage;
}

// Walks each data band of List over its dataset, record by record. It shows the header, group
// headers, the band, its sub-bands (recursively) and its footers. Bands without a dataset are
// skipped.
void TvqrEngine::RunVDataBands(std::vector<TvqrComponent*> List) {
  TvqrReport* R = Report();
  for (TvqrComponent* C : List) {
    auto* D = vqrAs<TvqrDataBand>(C);
    if (!D || !D->DataSet()) continue;
    TvqrDataSet* DS = D->DataSet();
    // Line counters and columns restart for each band, so numbering starts at 1 for each run over
    // the dataset.
    DS->First();
    D->LineN = 1;
    D->LineThrough = 1;
    D->SetCurColumn(1);
    CurLine = 1;
    CurLineThrough = 1;
    ClearSuppress(D);
    bool First = true;
    Extended Y0 = 0;
    int A = 0;
    while (!DS->Eof()) {
      // The header is shown only before the first record. A header set to reprint is kept in
      // FVHeaderList so that OutputVBand shows it again after a page break.
      if (First && D->Header) {
        ShowBand(D->Header);
        if (auto* H = vqrAs<TvqrHeader>(D->Header); H && H->ReprintOnNewPage())
          FVHeaderList.push_back(D->Header);
      }
      if (D->Group) {
        if (First)
          ShowGroupHeaders(D, D->Group, true, 0);
        else
          CheckGroupBreak(D, D->Group, Y0, A);
      }
      // CurLine and CurLineThrough take the band's counters before it is shown, so expressions
      // printed in it read this record's number.
      CurLine = D->LineN;
      CurLineThrough = D->LineThrough;
      ShowBand(D);
      ++D->LineN;
      ++D->LineThrough;
      // Sub-bands run in full for every record of this band.
      RunVDataBands(std::vector<TvqrComponent*>(D->SubBands().begin(), D->SubBands().end()));
      if (D->FooterAfterEach() && D->Footer) ShowBand(D->Footer);
      First = false;
      DS->Next();
      // A nonzero RowCount caps the records. With RowCount 3, LineN becomes 4 after the third
      // record, 3 < 4 holds, and the loop stops.
      if ((D->RowCount() != 0 && D->RowCount() < D->LineN) || R->Terminated()) break;
    }
    // Footers and group footers are shown only if at least one record was output.
    if (!First) {
      if (D->Group) ShowGroupFooters(D->Group, 0, D);
      // Once its band is done, the header is dropped from the reprint list, so later page breaks
      // do not repeat it.
      if (D->Header)
        FVHeaderList.erase(std::remove(FVHeaderList.begin(), FVHeaderList.end(), D->Header),
                           FVHeaderList.end());
      if (!D->FooterAfterEach() && D->Footer) ShowBand(D->Footer);
    }
    if (R->Terminated()) return;
  }
}

// Prints one vertical band at horizontal offset CurX. Every object captured from the current
// master band is copied into that master band, shifted right by CurX. CurX then advances by the
// band's width.
void TvqrEngine::OutputVBand(TvqrBand* B) {
  TvqrReport* R = Report();
  TvqrPreviewPages* S = Store();
  const bool Data = vqrAs<TvqrDataBand>(B) != nullptr;
  const bool Footer = vqrAs<TvqrFooter>(B) || vqrAs<TvqrGroupFooter>(B);
  // CurVColumn counts data-band outputs and is the column the aggregates are added under.
  if (Data) ++CurVColumn;
  // Footers become the current band themselves. Every other band runs with the master band as
  // current.
  FCurBand = Footer ? B : FVMasterBand;
  R->SetCurObject(B->Name());
  B->BeforePrint();
  vqrDoBeforePrint(R, B);
  if (B->Visible() && FVMasterBand) {
    // If the band would pass the right edge, an endless-width page is widened by the band's width.
    // Otherwise output moves to the next page, reusing one that exists or adding one.
    if (CurX + B->Width() > PageWidth()) {
      if (FPage->EndlessWidth()) {
        SetPageWidth(PageWidth() + B->Width());
      } else {
        if (S->CurPage < S->Count() - 1)
          ++S->CurPage;
        else
          S->AddPage(FPage);
        CurX = 0;
        // The copies made so far belong to earlier pages, so the current copy count marks where
        // the new page's segment starts.
        FVPageList.push_back(static_cast<int>(FVMasterBand->Objects().size()));
        for (TvqrBand* H : std::vector<TvqrBand*>(FVHeaderList)) ShowBand(H);
      }
    }
    for (TvqrComponent* C : std::vector<TvqrComponent*>(B->Objects())) {
      auto* O = vqrAs<TvqrReportComponent>(C);
      // Objects captured from another horizontal band are left alone.
      if (!O || O->OriginalBand() != FVMasterBand) continue;
      R->SetCurObject(O->Name());
      O->BeforePrint();
      vqrDoBeforePrint(R, O);
      O->GetData();
      vqrDoNotifyEvent(R, O, O->OnAfterData(), false);
      // The copy is created with the master band as owner. It keeps the alias and original
      // component, and Left moves by CurX: an object at 20 printed with CurX 200 lands at 220.
      auto* Copy = vqrAs<TvqrComponent>(O->ClassType()->CreateComponent(FVMasterBand));
      if (Copy) {
        Copy->Assign(O);
        Copy->SetAliasName(O->AliasName());
        Copy->SetOriginalComponent(O->OriginalComponent());
        Copy->SetLeft(O->Left() + CurX);
      }
      O->AfterPrint();
    }
    CurX += B->Width();
  }
  R->SetCurObject(B->Name());
  vqrDoAfterPrint(R, B);
  B->AfterPrint();
  if (Data && FVMasterBand) FAggregates->AddValue(FVMasterBand, CurVColumn);
  // A footer resets its aggregates after printing, so the next group starts from nothing.
  if (Footer) FAggregates->Reset(B);
}

// Outputs the widened master band M once per segment of FVPageList, putting only that segment's
// objects on M each time. Afterwards it restores the page, CurY and CurX so output continues where
// the first segment was printed.
void TvqrEngine::OutputVMasterBand(TvqrBand* M, Extended SavedX) {
  TvqrPreviewPages* S = Store();
  std::vector<TvqrComponent*> All(M->Objects().begin(), M->Objects().end());
  const int SavedPage = S->CurPage;
  const Extended SavedY = CurY;
  // Pages reached through NewPage are written over rather than added, since OutputVBand's overflow
  // has already created them.
  S->AddPageAction = apWriteOver;
  for (TvqrComponent* C : All) C->SetParent(nullptr);
  // With FVPageList {0, 5, 12}, objects 0 to 4 print on the first page and objects 5 to 11 on the
  // next.
  for (size_t Seg = 0; Seg + 1 < FVPageList.size(); ++Seg) {
    for (int I = FVPageList[Seg]; I < FVPageList[Seg + 1] && I < static_cast<int>(All.size()); ++I)
      All[static_cast<size_t>(I)]->SetParent(M);
    S->AddObject(M);
    for (TvqrComponent* C : std::vector<TvqrComponent*>(M->Objects())) C->SetParent(nullptr);
    // A new page follows every segment but the last. Headers are suppressed there, and M moves to
    // the new page's CurY.
    if (Seg + 2 < FVPageList.size()) {
      FDontShowHeaders = true;
      NewPage();
      FDontShowHeaders = false;
      M->SetTop(CurY);
    }
  }
  // All objects return to M, so the band holds its full list again after output.
  for (TvqrComponent* C : All) C->SetParent(M);
  S->CurPage = SavedPage;
  CurY = SavedY;
  CurX = SavedX;
  S->AddPageAction = apAdd;
}
