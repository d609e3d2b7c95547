// vqrPreviewPagesDraw.cpp - prepared pages to a canvas, to the mouse and to an export filter:
// DrawPage, ObjectOver and Export. Printing is the printer layer's run (vqrPrinterJob).
#include "report/core/vqrPreviewPages.h"

#include "platform/controls/Controls.h"
#include "platform/graphics/Canvas.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrPrinterJob.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"

namespace {

// Created on first use and empty until SetOpenURLHandler installs a handler; while it is empty,
// OpenViewURL opens no web or mail link.
TvqrOpenURLHandler& URLHandler() {
  static TvqrOpenURLHandler Handler;
  return Handler;
}

// Rounds with Round and then converts to int, so 2.5 and 3.5 follow Round's own rule, not
// truncation.
int RoundInt(Extended X) { return static_cast<int>(Round(X)); }

// Swaps a page's left and right margins for a mirrored (odd-indexed) page, and back.
class TMirror {
public:
  // Only odd indexes swap, so index 1 (page 2 in the preview) draws with its margins exchanged and
  // index 0 does not; the destructor swaps back, so the page keeps its margins even when drawing
  // throws.
  TMirror(TvqrReportPage* Page, int Index) : FPage(Page) {
    FSwap = Page->MirrorMargins() && (Index % 2) == 1;
    if (FSwap) Swap();
  }
  ~TMirror() {
    if (FSwap) Swap();
  }

private:
  void Swap() {
    Extended L = FPage->LeftMargin();
    FPage->SetLeftMargin(FPage->RightMargin());
    FPage->SetRightMargin(L);
  }
  TvqrReportPage* FPage;
  bool FSwap;
};

// The report's click events: the object's script procedure, then the host event.
void DoPreviewClick(TvqrReport* R, TvqrView* View, int Button, Word Shift, bool& Modified,
                    bool DBClick) {
  // The script hook runs first and the host event second, and both write to the same Modified
  // flag; the caller stores the page again if either sets it.
  if (PreviewClickScriptHook())
    PreviewClickScriptHook()(R, View, Button, Shift, Modified, DBClick);
  const auto& Event = DBClick ? R->OnDblClickObject() : R->OnClickObject();
  if (Event)
    Event(View, static_cast<TMouseButton>(Button), TShiftState::FromBits(Shift), Modified);
}

}  // namespace

TvqrPreviewClickHook& PreviewClickScriptHook() {
  static TvqrPreviewClickHook Hook;
  return Hook;
}

void SetOpenURLHandler(TvqrOpenURLHandler Handler) { URLHandler() = std::move(Handler); }

bool IsOpenableURL(const String& URL) {
  String Lower = LowerCase(Trim(URL));
  for (const String& Scheme : {String(u"http://"), String(u"https://"), String(u"mailto:")})
    if (Lower.size() > Scheme.size() && Lower.compare(0, Scheme.size(), Scheme) == 0) return true;
  return false;
}

// --- DrawPage ----------------------------------------------------------------------------------

void TvqrPreviewPages::DrawPage(int Index, TCanvas* Canvas, Extended ScaleX, Extended ScaleY,
                                Extended OffsetX, Extended OffsetY) {
  TvqrReportPage* APage = ShowablePage(Index);
  if (!APage || !Canvas) return;
  // Mirror lives until the function returns, so the left margin read below is the swapped one on a
  // mirrored page.
  TMirror Mirror(APage, Index);
  const bool Printer = Canvas->Kind() == ckPrinter;
  const bool Recording = Canvas->Kind() == ckMetafile;
  // The clip region is saved before the paper clip is added and restored at the end, so the
  // caller's canvas clip is unchanged after the call.
  TClipRegion SavedClip = Canvas->GetClipRegion();
  // Screens and metafiles are clipped to the paper, whose right edge is PaperWidth * vq01cm *
  // ScaleX + OffsetX - 1; a printer canvas is not clipped.
  if (!Printer)
    Canvas->IntersectClipRect(Rect(RoundInt(OffsetX), RoundInt(OffsetY),
                                   RoundInt(APage->PaperWidth() * vq01cm * ScaleX + OffsetX - 1),
                                   RoundInt(APage->PaperHeight() * vq01cm * ScaleY + OffsetY - 1)));
  APage->SetIsPrinting(Printer);
  APage->Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
  // The page draws itself at the paper offset, and objects are then placed relative to the
  // printable area, so both margins are added only after APage->Draw.
  OffsetX += APage->LeftMargin() * vq01cm * ScaleX;
  OffsetY += APage->TopMargin() * vq01cm * ScaleY;
  // Count() is read once here and handed to each memo, so every memo on the page gets the same
  // total.
  const int Total = Count();
  for (TvqrComponent* Obj : APage->AllObjects()) {
    auto* View = vqrAs<TvqrView>(Obj);
    if (!View) continue;
    if (Printer && !View->Printable()) continue;
    // The test rectangle is 20 pixels wider than the object on every side, so an object lying up
    // to 20 pixels outside the visible area is still drawn.
    TRect R = Rect(RoundInt(View->AbsLeft() * ScaleX + OffsetX) - 20,
                   RoundInt(View->AbsTop() * ScaleY + OffsetY) - 20,
                   RoundInt((View->AbsLeft() + View->Width()) * ScaleX + OffsetX) + 20,
                   RoundInt((View->AbsTop() + View->Height()) * ScaleY + OffsetY) + 20);
    // A metafile being recorded gets every object, because RectVisible cannot stand for what the
    // recording will later show.
    if (!Recording && !Canvas->RectVisible(R)) continue;
    View->SetIsPrinting(Printer);
    // Memos get the page total, copy number and print scale just before they draw, so whatever
    // they draw can use them.
    if (auto* Memo = vqrAs<TvqrCustomMemoView>(View)) {
      Memo->TotalPages = Total;
      Memo->CopyNo = CopyNo;
      Memo->PrintScale = PrintScale;
    }
    View->Draw(Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
    View->SetIsPrinting(false);
  }
  APage->SetIsPrinting(false);
  Canvas->SelectClipRegion(SavedClip);
}

// --- ObjectOver --------------------------------------------------------------------------------

void TvqrPreviewPages::ObjectOver(int Index, int X, int Y, int Button, Word Shift,
                                  Extended Scale, Extended OffsetX, Extended OffsetY, bool Click,
                                  int& Cursor, bool DBClick) {
  // Nothing reacts while the engine is running or when Index is outside the page list.
  if (Index < 0 || Index >= Count() || (Engine() && Engine()->Running)) return;
  TvqrReportPage* APage = ShowablePage(Index);
  TvqrReport* R = Report();
  if (!APage) return;
  // This repeats TMirror's rule without changing the page: on a mirrored page the right margin is
  // the offset on the left.
  bool Mirrored = APage->MirrorMargins() && Index % 2 == 1;
  OffsetX += Scale * (Mirrored ? APage->RightMargin() : APage->LeftMargin()) * vq01cm;
  OffsetY += APage->TopMargin() * vq01cm * Scale;
  // Both status messages are cleared on every move, so a URL or hint stays only while the mouse is
  // over its object.
  if (R) {
    R->SetProgressMessage(String(), false);
    R->SetProgressMessage(String(), true);
  }
  TvqrCustomPreview* Preview = R ? R->Preview() : nullptr;
  const bool ReportHints = Preview && Preview->UseReportHints;
  // Each edge is rounded separately and then offset, and the box is half-open: a point on the
  // right or bottom edge lies outside it.
  auto Under = [&](TvqrComponent* C) {
    TRect Box = Rect(RoundInt(C->AbsLeft() * Scale) + RoundInt(OffsetX),
                     RoundInt(C->AbsTop() * Scale) + RoundInt(OffsetY),
                     RoundInt((C->AbsLeft() + C->Width()) * Scale) + RoundInt(OffsetX),
                     RoundInt((C->AbsTop() + C->Height()) * Scale) + RoundInt(OffsetY));
    return X >= Box.Left && X < Box.Right && Y >= Box.Top && Y < Box.Bottom;
  };
  TvqrGroupHeader* Drill = nullptr;
  std::vector<TvqrComponent*> All = APage->AllObjects();
  // Objects are walked from last to first, so the one drawn on top is hit first; the break below
  // stops at the first view under the point.
  for (auto It = All.rbegin(); It != All.rend(); ++It) {
    TvqrComponent* Obj = *It;
    // A drill-down group header under the point is remembered even when it is not a view, and the
    // scan goes on to look for a view.
    if (auto* G = vqrAs<TvqrGroupHeader>(Obj); G && G->DrillDown() && Under(G)) Drill = G;
    auto* View = vqrAs<TvqrView>(Obj);
    if (!View || !Under(View)) continue;
    if (auto* G = vqrAs<TvqrGroupHeader>(View->Parent()); G && G->DrillDown()) Drill = G;
    if (View->Cursor() != 0) Cursor = View->Cursor();
    if (!View->URL().empty()) {
      if (R) R->SetProgressMessage(View->URL(), false);
      if (View->Cursor() == 0) Cursor = crHandPoint;
    }
    if (!View->Hint().empty() && View->ShowHint() && ReportHints && R)
      R->SetProgressMessage(View->Hint(), true);
    // While a drill-down header is found, a click neither opens a URL nor runs click events; it
    // only toggles the drill state below.
    if (!Click || Drill) {
      if (R && R->OnMouseOverObject()) R->OnMouseOverObject()(View);
    } else {
      OpenViewURL(View->URL());
      bool Modified = false;
      if (R) DoPreviewClick(R, View, Button, Shift, Modified, DBClick);
      // A click event that changed the view writes the page back into its item, which also empties
      // the page cache.
      if (Modified) ModifyPage(Index, APage);
    }
    break;
  }
  // Only a left-button click (Button 0) toggles the drill state: a name already in DrillState is
  // removed, and a missing one is added; the preview then refreshes the report.
  if (Drill) {
    Cursor = crHandPoint;
    if (Click && Button == 0 && R) {
      int At = R->DrillState()->IndexOf(Drill->DrillName());
      if (At < 0)
        R->DrillState()->Add(Drill->DrillName());
      else
        R->DrillState()->Delete(At);
      if (Preview) Preview->RefreshReport();
    }
  }
}

void TvqrPreviewPages::OpenViewURL(const String& URL) {
  if (URL.empty()) return;
  // "@12" moves to page 12, while "@", "@x" or "@0" give 0 and do nothing; a number above Count()
  // leaves CurPreviewPage alone and NavigateTo ignores it.
  if (URL[0] == u'@') {
    // A page number; "@" with no number does nothing.
    int PageNo = StrToIntDef(URL.substr(1, 255), 0);
    if (PageNo >= 1 && PageNo <= Count()) CurPreviewPage = PageNo;
    if (PageNo >= 1) NavigateTo(PageNo, 0);
    return;
  }
  if (URL[0] == u'#') {
    // Anchors store a page index that starts at 0, so an anchor with page="4" leads to preview
    // page 5, scrolled to its "top" value.
    if (TvqrXMLItem* Anchor = FindAnchor(URL.substr(1)))
      NavigateTo(StrToIntDef(Anchor->Prop(u"page"), 0) + 1, StrToIntDef(Anchor->Prop(u"top"), 0));
    return;
  }
  // Only web and mail links open; a link computed from data never starts a local file.
  if (IsOpenableURL(URL) && URLHandler()) URLHandler()(URL);
}

// Every navigation passes through here, so only pages from 1 to Count() ever reach FOnNavigate.
void TvqrPreviewPages::NavigateTo(int PageNo, int Top) {
  if (PageNo < 1 || PageNo > Count()) return;
  CurPreviewPage = PageNo;
  if (FOnNavigate) FOnNavigate(PageNo, Top);
}

// --- Print and Export --------------------------------------------------------------------------

bool TvqrPreviewPages::Print() { return vqrPrintPreparedPages(this); }

void TvqrPreviewPages::ExportPage(TvqrCustomExportFilter* Filter, int I) {
  TvqrReport* R = Report();
  // Progress pumps messages, and a preview repainting meanwhile may drop pages from the
  // cache: the page is fetched after it, so nothing pumps while the page is in use.
  if (Filter->ShowProgress() && R) R->InternalOnProgress(ptExporting, I + 1);
  // Page may rebuild the page or return the cached copy; nothing may run between this call and
  // FinishPage that could clear the cache.
  TvqrReportPage* APage = Page(I);
  if (!APage) return;
  Filter->StartPage(APage, I);
  // Once StartPage has run, FinishPage runs for that page on every exit from the block below,
  // including when exporting an object throws.
  struct TFinish {
    TvqrCustomExportFilter* F;
    TvqrReportPage* P;
    int I;
    // A failing FinishPage (a full disk) propagates to the driver's error path.
    ~TFinish() noexcept(false) { F->FinishPage(P, I); }
  };
  {
    TFinish Finish{Filter, APage, I};
    bool Mirrored = APage->MirrorMargins() && I % 2 == 1;
    Extended LeftMargin = Mirrored ? APage->RightMargin() : APage->LeftMargin();
    // The page is moved to its printable area for the filter; with a preview it is moved back to
    // 0,0 afterwards, because the cached copy is used for screen drawing.
    APage->SetLeft(LeftMargin * vq01cm);
    APage->SetTop(APage->TopMargin() * vq01cm);
    {
      // A temporary picture view carries the page colour, frame and background picture, and it is
      // exported before any object so it lies under them; its size is the paper minus both margins
      // on each axis.
      TvqrPictureView Background(nullptr);
      Background.SetName(u"_pagebackground");
      Background.SetColor(APage->Color());
      Background.Frame()->Assign(APage->Frame());
      Background.Picture()->Assign(APage->BackPicture());
      Background.SetStretched(true);
      Background.SetKeepAspectRatio(false);
      Background.SetBounds(APage->Left(), APage->Top(),
                           APage->Width() - (APage->LeftMargin() + APage->RightMargin()) * vq01cm,
                           APage->Height() - (APage->TopMargin() + APage->BottomMargin()) * vq01cm);
      Filter->ExportObject(&Background);
    }
    const int Total = Count();
    const int Last = Total - 1;
    // Only two levels are exported: the page's children (bands) and their own children.
    for (TvqrComponent* Child : APage->Objects()) {
      // With suppression turned on, a page header is kept only on page index 0 and a page footer
      // only on the last page: of 3 pages, the header comes out on page 1 and the footer on page
      // 3.
      if (Filter->SuppressPageHeadersFooters &&
          ((vqrAs<TvqrPageHeader>(Child) && I != 0) ||
           (vqrAs<TvqrPageFooter>(Child) && I != Last)))
        continue;
      PrepareForExport(Child, Total);
      Filter->ExportObject(Child);
      for (TvqrComponent* Grand : Child->Objects()) {
        PrepareForExport(Grand, Total);
        Filter->ExportObject(Grand);
      }
    }
  }
  // Without a preview, no cached page needs to stay, so the cache is emptied; this also frees the
  // page APage points to.
  if (R && R->Preview()) {
    APage->SetLeft(0);
    APage->SetTop(0);
  } else {
    ClearPageCache();
  }
}

// Memos are prepared as the export will show them: the active highlight font is applied, CopyNo is
// always 1, and macros are expanded before the filter reads the text.
void TvqrPreviewPages::PrepareForExport(TvqrComponent* Obj, int TotalPages) {
  auto* Memo = vqrAs<TvqrCustomMemoView>(Obj);
  if (!Memo) return;
  if (Memo->HighlightActive()) Memo->SetFont(Memo->Highlight()->Font());
  Memo->TotalPages = TotalPages;
  Memo->CopyNo = 1;
  Memo->ExtractMacros();  // a filter reads the text, so "[TotalPages#]" is filled in first
  if (FOnPrepareMemo) FOnPrepareMemo(Memo);
}

bool TvqrPreviewPages::Export(TvqrCustomExportFilter* Filter) {
  // CopyNo is reset before every return, including the early ones.
  CopyNo = 0;
  if (!Filter) return false;
  TvqrReport* R = Report();
  Filter->Report = R;
  // A dialog closed with anything other than 1 cancels the export and returns false.
  if (Filter->ShowDialog() && Filter->ShowModal() != 1) return false;
  TvqrCustomPreview* Preview = R ? R->Preview() : nullptr;
  // A current-page export uses the preview's page, or page "1" when there is no preview.
  if (Filter->CurPage) Filter->PageNumbers = Preview ? IntToStr(CurPreviewPage) : String(u"1");
  if (R) R->SetTerminated(false);
  TStringList PageList;
  // PageList holds page numbers as text; when it is empty, every page is exported (see the IndexOf
  // test below).
  ParsePageRanges(Filter->PageNumbers, &PageList, Count());
  try {
    if (Filter->OnBeginExport()) Filter->OnBeginExport()(Filter);
    // When Start refuses, the call returns true before TEnd exists, so neither Finish nor Unlock
    // runs.
    if (!Filter->Start()) return true;
    // Because TEnd is declared before Lock, it runs on every exit after a successful Start: it
    // clears the status, unlocks the preview, stops progress and calls Finish, in that order.
    struct TEnd {
      TvqrPreviewPages* Self;
      TvqrCustomExportFilter* F;
      TvqrReport* R;
      TvqrCustomPreview* Preview;
      // A failing Finish (a full disk) reaches the error path below; while unwinding a filter
      // must not throw (it drops what it wrote instead).
      ~TEnd() noexcept(false) {
        if (Preview) {
          if (R) R->SetProgressMessage(String(), false);
          Preview->Unlock();
        }
        if (F->ShowProgress() && R) R->InternalOnProgressStop(ptExporting);
        F->Finish();
      }
    } End{this, Filter, R, Preview};
    // The preview is only locked, as for printing: a new run of the report would throw away the
    // pages the user is exporting, with any change made to them in the preview.
    if (Preview) Preview->Lock();
    if (Filter->ShowProgress() && R) R->InternalOnProgressStart(ptExporting);
    int Exported = 0;
    for (int I = 0; I < Count(); ++I) {
      if (PageList.Count() > 0 && PageList.IndexOf(IntToStr(I + 1)) < 0) continue;
      ExportPage(Filter, I);
      ++Exported;
      // Termination is checked only after each page, so a cancel during a page's export takes
      // effect once that page is finished.
      if (R && R->Terminated()) break;
    }
    // A page list that selects no page gives no document: readers refuse a file of no pages.
    if (Exported == 0) throw Exception(u"Нет страниц для экспорта");
  } catch (const Exception& E) {
    // Any Exception from the filter, the pages or Finish is stored in the report's error list and
    // reported, and the export returns false.
    if (R) {
      R->Errors()->SetText(E.Message());
      ReportError(R, StringTable()->Get(u"clErrors") + u"\r\n" + E.Message());
    }
    return false;
  }
  // A cancelled export wrote nothing: the filter dropped what it had.
  return !(R && R->Terminated());
}
