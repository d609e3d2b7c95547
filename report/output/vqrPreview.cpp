// vqrPreview.cpp - the page list, the page canvas and the preview control.
#include "report/output/vqrPreview.h"

#include <algorithm>
#include <cmath>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/TreeView.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrUtils.h"
#include "report/output/vqrPreviewForm.h"
#include "report/output/vqrPreviewPageSettings.h"
#include "report/output/vqrSearchDialog.h"

REGISTER_CLASS(TvqrPreviewWorkspace) {}
REGISTER_CLASS(TvqrPreview) {}

namespace {

// Rounds through the platform's Round and narrows the result to int, for pixel coordinates.
int RoundInt(Extended X) { return static_cast<int>(Round(X)); }

}  // namespace

// One search state for the process, made on first use and shared by every preview and workspace:
// the text, the case flag, the found rectangle and the record last found.
TvqrSearchState& vqrSearch() {
  static TvqrSearchState State;
  return State;
}

// --- page list --------------------------------------------------------------------------------

void TvqrPageList::AddPage(int AWidth, int AHeight, Extended Zoom) {
  // Stores the page's size scaled by Zoom and rounded to pixels, with both offsets 0 until
  // CalcBounds places it. For example, 794 by 1123 at zoom 0.5 gives 397 by 562.
  FItems.push_back({RoundInt(AHeight * Zoom), RoundInt(AWidth * Zoom), 0, 0});
}

// Packs the pages into rows, left to right, with 10 pixels between pages and between rows. Each
// row is then centred in ClientWidth. Rows only go downward, so OffsetY never decreases with the
// index, which FindPage's binary search relies on.
void TvqrPageList::CalcBounds(int ClientWidth) {
  FMaxWidth = 0;
  int Y = 10;
  size_t I = 0;
  while (I < FItems.size()) {
    int X = 0, H = 0;
    size_t J = I;
    for (; J < FItems.size(); ++J) {
      TvqrPageItem& Item = FItems[J];
      // The X > 0 test puts at least one page in every row, so a page wider than the client still
      // gets a row of its own.
      if (X > 0 && X + Item.Width > ClientWidth) break;
      Item.OffsetX = X;
      Item.OffsetY = Y;
      X += Item.Width + 10;
      H = std::max(H, Item.Height);
    }
    // The widest row is measured before centring, and includes the 10-pixel gap after its last
    // page.
    FMaxWidth = std::max(FMaxWidth, X);
    // X includes one trailing gap, so ClientWidth - X + 10 is the free width. For example,
    // ClientWidth 1000 and one 400-wide page give X = 410 and Shift = 300 + 10 = 310, so the page
    // spans 310 to 710.
    const int Shift = std::max(0, (ClientWidth - X + 10) / 2) + 10;
    for (size_t K = I; K < J; ++K) FItems[K].OffsetX += Shift;
    I = J;
    // A row is as tall as its tallest page.
    Y += H + 10;
  }
}

// Binary search for the last page whose top is no lower than OffsetY plus a tolerance. With no x
// (OffsetX 0, which also covers a real x of 0), the tolerance is a fifth of the page's height. For
// example, pages 1123 high at zoom 1 give a tolerance of 225; page 2's top is 1143, so y 920 (920
// + 225 = 1145) already counts as page 2. The result is -1 when no page starts high enough, or
// when there are no pages.
int TvqrPageList::FindPage(int OffsetY, int OffsetX) const {
  int Lo = 0, Hi = Count() - 1;
  while (Hi >= Lo) {
    const int Mid = (Lo + Hi) / 2;
    // The tolerance makes a page current once its top comes within a fifth of its height of the
    // given y, not only once it reaches it.
    const int Tolerance = OffsetX != 0 ? 0 : RoundInt(FItems[Mid].Height / 5.0L);
    if (FItems[Mid].OffsetY > OffsetY + Tolerance) Hi = Mid - 1;
    else Lo = Mid + 1;
  }
  if (OffsetX == 0) return Hi;
  // Within a row, Hi is the row's last page. This scans up to 20 pages either side of it for one
  // that holds the point; a point in a gap falls back to Hi.
  for (int I = std::max(0, Hi - 20); I <= std::min(Count() - 1, Hi + 20); ++I) {
    const TvqrPageItem& P = FItems[I];
    if (OffsetX >= P.OffsetX && OffsetX < P.OffsetX + P.Width && OffsetY >= P.OffsetY &&
        OffsetY < P.OffsetY + P.Height)
      return I;
  }
  return Hi;
}

// The rectangle of page Index in client coordinates before scrolling. Right to left, the page is
// mirrored: Left = ClientWidth - Width - OffsetX. An index out of range, such as FindPage's -1,
// gets a fixed 794 by 1123 rectangle scaled by Scale instead.
TRect TvqrPageList::GetPageBounds(int Index, int ClientWidth, Extended Scale, bool RTL) const {
  if (Index >= 0 && Index < Count()) {
    const TvqrPageItem& P = FItems[Index];
    const int Left = RTL ? ClientWidth - P.Width - P.OffsetX : P.OffsetX;
    return Rect(Left, P.OffsetY, Left + P.Width, P.OffsetY + P.Height);
  }
  const Extended W = Scale * 794;
  // The fixed rectangle is centred when it fits, otherwise it starts at x 10. For example, Scale
  // 0.5 and ClientWidth 600 give W 397 and Left round(101.5) = 102.
  const int Left = ClientWidth >= W ? RoundInt((ClientWidth - W) / 2) : 10;
  const int Top = RoundInt(Scale * 10);
  return Rect(Left, Top, Left + RoundInt(Scale * 794), Top + RoundInt(Scale * 1123));
}

// The extent the scroll ranges cover: the widest row before centring, and the bottom of the last
// page.
TPoint TvqrPageList::GetMaxBounds() const {
  if (FItems.empty()) return {0, 0};
  return {FMaxWidth, FItems.back().OffsetY + FItems.back().Height};
}

// --- page canvas ------------------------------------------------------------------------------

TvqrPreviewWorkspace::TvqrPreviewWorkspace(TComponent* AOwner) : TvqrScrollWin(AOwner) {
  // Scroll bar steps are 300 pixels for a page and 8 for a line, the same steps the preview's keys
  // use.
  SetLargeChange(300);
  SetSmallChange(8);
}

TvqrPreviewWorkspace::~TvqrPreviewWorkspace() = default;

// After the base handling of a resize, the scroll bars' page sizes follow the client size, so each
// thumb shows the visible share.
void TvqrPreviewWorkspace::Dispatch(TMessage& Message) {
  TvqrScrollWin::Dispatch(Message);
  if (Message.Msg == WM_SIZE) {
    SetHorzPage(ClientWidth());
    SetVertPage(ClientHeight());
  }
}

// The width pages are laid out in: the window less a vertical scroll bar and 26 pixels.
// TvqrPreview::LayoutWidth computes the same value.
int TvqrPreviewWorkspace::UsableWidth() const {
  return Width() - GetSystemMetrics(SM_CXVSCROLL) - 26;
}

// FOffset holds the position the drawn pixels were made for. Only the difference is scrolled, and
// ScrollWindowEx invalidates just the strip that is uncovered.
void TvqrPreviewWorkspace::HorzPositionChanged() {
  const int D = FOffset.X - HorzPosition();
  FOffset.X = HorzPosition();
  if (HandleAllocated()) ScrollWindowEx(Handle(), D, 0, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
}

// Scrolls the drawn pixels like HorzPositionChanged. In the main workspace, it then makes the page
// at the top of the view the current page.
void TvqrPreviewWorkspace::VertPositionChanged() {
  const int D = FOffset.Y - VertPosition();
  FOffset.Y = VertPosition();
  if (HandleAllocated()) ScrollWindowEx(Handle(), 0, D, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
  if (IsThumbnail || !Preview) return;
  // FDisableUpdate stops SetPageNo's ScrollToPage from snapping this view back to the page's top
  // while the user scrolls.
  FDisableUpdate = true;
  Preview->SetPageNo(FPageList.FindPage(FOffset.Y, 0) + 1);
  FDisableUpdate = false;
}

// Top is counted from the page's top margin, in the page's units before zoom. A Top of 0 means the
// page's top itself, margin excluded. The view's top lands 10 pixels above the page, in the row
// gap.
void TvqrPreviewWorkspace::SetPosition(int PageN, int Top) {
  if (!PreviewPages || PageN < 1 || PageN > PreviewPages->Count()) return;
  TvqrReportPage* Page = PreviewPages->ShowablePage(PageN - 1);
  if (!Page) return;
  const int Inside = Top == 0 ? 0 : RoundInt((Top + Page->TopMargin() * vq01cm) * Zoom);
  SetVertPosition(FPageList.GetPageBounds(PageN - 1, ClientWidth(), Zoom, RTLLanguage).Top - 10 + Inside);
}

// The inverse of SetPosition: it takes the view's top, turns it back into page units and subtracts
// the top margin. Passing the result to SetPosition returns to the same place, unless the result
// is 0, which SetPosition reads as the page's top.
int TvqrPreviewWorkspace::GetTopPosition() {
  if (!PreviewPages || !Preview) return 0;
  const int Index = Preview->PageNo() - 1;
  TvqrReportPage* Page = PreviewPages->ShowablePage(Index);
  if (!Page) return 0;
  const TRect B = FPageList.GetPageBounds(Index, ClientWidth(), Zoom, RTLLanguage);
  return RoundInt((VertPosition() - B.Top + 10) / Zoom - Page->TopMargin() * vq01cm);
}

// This is skipped while this workspace is itself setting the page number from a scroll or a click.
void TvqrPreviewWorkspace::ScrollToPage(int APageNo) {
  if (FDisableUpdate) return;
  SetVertPosition(FPageList.GetPageBounds(APageNo - 1, ClientWidth(), Zoom, RTLLanguage).Top - 10);
}

// The ranges reach 10 pixels past the laid-out extent, leaving a margin beyond the last page.
void TvqrPreviewWorkspace::UpdateScrollRanges() {
  const TPoint Max = FPageList.GetMaxBounds();
  SetHorzRange(Max.X + 10);
  SetVertRange(Max.Y + 10);
}

// Paints the background around the pages, then the active page's frame, then each visible page
// with its number and search highlight. FrameOnly stops after the frame. Repainting the background
// erases the old frame, which is how SetPageNo moves it without drawing the pages again.
void TvqrPreviewWorkspace::DrawPages(bool FrameOnly) {
  if (!Visible()) return;
  TCanvas* C = Canvas();
  // Without a canvas handle nothing can be drawn now, so the whole control is left for the next
  // paint.
  if (!C->HandleAllocated()) {
    Invalidate();
    return;
  }
  const TRect Client = ClientRect();
  if (Locked || FPageList.Count() == 0 || !PreviewPages) {
    C->Brush()->SetColor(BackColor);
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(Client);
    return;
  }
  const int First = FPageList.FindPage(FOffset.Y, 0);
  // Only 40 pages either side of the first visible page are considered, which bounds the work for
  // long reports.
  const int From = std::max(0, First - 40), To = std::min(FPageList.Count() - 1, First + 40);
  auto Bounds = [&](int I) {
    TRect R = FPageList.GetPageBounds(I, ClientWidth(), Zoom, RTLLanguage);
    OffsetRect(R, -FOffset.X, -FOffset.Y);
    return R;
  };
  // A page is drawn only when it overlaps the client vertically and meets the clipping region, so
  // pages outside the update area are skipped.
  auto Shown = [&](const TRect& R) { return R.Top <= ClientHeight() && R.Bottom >= 0 && C->RectVisible(R); };
  const TCanvasState Saved = C->SaveDC();
  for (int I = From; I <= To; ++I)
    if (const TRect R = Bounds(I); Shown(R)) C->ExcludeClipRect(R);
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(BackColor);
  C->FillRect(Client);
  C->RestoreDC(Saved);

  // PageNo is 1-based. The frame is drawn with a 2-pixel pen just outside the page's rectangle.
  const TRect Active = Bounds(PageNo - 1);
  C->Pen()->SetColor(ActiveFrameColor);
  C->Pen()->SetWidth(2);
  C->Pen()->SetMode(pmCopy);
  C->Pen()->SetStyle(psSolid);
  C->Polyline({{Active.Left - 1, Active.Top - 1}, {Active.Right + 1, Active.Top - 1},
               {Active.Right + 1, Active.Bottom + 1}, {Active.Left - 1, Active.Bottom + 1},
               {Active.Left - 1, Active.Top - 2}});
  if (FrameOnly) return;
  const TvqrSearchState& Search = vqrSearch();
  for (int I = From; I <= To; ++I) {
    const TRect R = Bounds(I);
    if (!Shown(R)) continue;
    C->Pen()->SetColor(FrameColor);
    C->Pen()->SetWidth(1);
    C->Pen()->SetStyle(psSolid);
    C->Pen()->SetMode(pmCopy);
    C->Brush()->SetColor(clWhite);
    C->Brush()->SetStyle(bsSolid);
    C->Rectangle(R);
    // The page is drawn at the workspace zoom, with its top-left corner at the page's client
    // position.
    PreviewPages->DrawPage(I, C, Zoom, Zoom, R.Left, R.Top);
    if (IsThumbnail) {
      C->Font()->SetName(u"Arial");
      C->Font()->SetSize(8);
      C->Font()->SetStyle({});
      C->Font()->SetColor(clWhite);
      C->Brush()->SetColor(BackColor);
      C->Brush()->SetStyle(bsSolid);
      // Thumbnails carry their 1-based page number in white on the background colour, for example
      // " 3 ".
      C->TextOut(R.Left + 1, R.Top + 1, String(u" ").append(IntToStr(I + 1)).append(u" "));
    }
    // FoundRect is in unzoomed page units, because FindNext records pages at zoom 1, so it is
    // scaled here. Each row is drawn with a white XOR pen, one pixel wider on each side, which
    // inverts the area. Pen mode goes back to copy afterwards.
    if (Search.SearchFound && I == FLastFoundPage) {
      const TRect F = Rect(RoundInt(Search.FoundRect.Left * Zoom), RoundInt(Search.FoundRect.Top * Zoom),
                           RoundInt(Search.FoundRect.Right * Zoom), RoundInt(Search.FoundRect.Bottom * Zoom));
      C->Pen()->SetColor(clWhite);
      C->Pen()->SetWidth(1);
      C->Pen()->SetMode(pmXor);
      for (int Y = F.Top; Y <= F.Bottom; ++Y) {
        C->MoveTo(R.Left + F.Left - 1, R.Top + Y);
        C->LineTo(R.Left + F.Right + 1, R.Top + Y);
      }
      C->Pen()->SetMode(pmCopy);
    }
  }
}

// Clicking the main workspace takes the focus; thumbnails leave it where it is. A left press on
// unlocked pages starts a drag, recording the pointer and the scroll positions that DragPagesTo
// works from.
void TvqrPreviewWorkspace::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TvqrScrollWin::MouseDown(Button, Shift, X, Y);
  if (CanFocus() && !IsThumbnail) SetFocus();
  if (FPageList.Count() > 0 && !Locked && Button == mbLeft) {
    FDown = true;
    FDownPoint = {X, Y};
    FDownScroll = {HorzPosition(), VertPosition()};
  }
}

// The pages follow the pointer from where they were grabbed, not from the last move handled:
// where a drag ends does not hang on which of its moves were coalesced, nor on the edges they
// met on the way.
void TvqrPreviewWorkspace::DragPagesTo(int X, int Y) {
  SetHorzPosition(FDownScroll.X - (X - FDownPoint.X));
  SetVertPosition(FDownScroll.Y - (Y - FDownPoint.Y));
}

// The x of a client point in the laid-out area, where the rows of pages run from the left.
int TvqrPreviewWorkspace::LayoutX(int X) const {
  // Page offsets are laid out left to right, so right to left the client x is mirrored. For
  // example, ClientWidth 800, FOffset.X 0 and X 100 give 700, inside a page at OffsetX 600, width
  // 200, which GetPageBounds draws at 0 to 200.
  return RTLLanguage ? ClientWidth() - (FOffset.X + X) : FOffset.X + X;
}

// While dragging, the pages follow the pointer. Otherwise ObjectOver, called without a click,
// reports what lies under the pointer on that page and sets the cursor.
void TvqrPreviewWorkspace::MouseMove(TShiftState Shift, int X, int Y) {
  TvqrScrollWin::MouseMove(Shift, X, Y);
  if (FPageList.Count() == 0 || Locked || IsThumbnail || !PreviewPages) return;
  if (FDown) {
    DragPagesTo(X, Y);
    return;
  }
  const int Index = FPageList.FindPage(FOffset.Y + Y, LayoutX(X));
  const TRect B = FPageList.GetPageBounds(Index, ClientWidth(), Zoom, RTLLanguage);
  int Cursor = FDefaultCursor;
  // The page's client origin, scroll included, lets ObjectOver map X and Y into the page.
  PreviewPages->ObjectOver(Index, X, Y, mbLeft, 0, Zoom, B.Left - FOffset.X, B.Top - FOffset.Y, false,
                           Cursor, false);
  SetCursor(static_cast<TCursor>(Cursor));
}

// The main workspace fires the preview's OnClick first. Then the drag ends at the release point,
// and the page under the pointer becomes current.
void TvqrPreviewWorkspace::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TvqrScrollWin::MouseUp(Button, Shift, X, Y);
  if (!IsThumbnail && Preview && Preview->OnClick()) Preview->OnClick()(Preview);
  if (FPageList.Count() == 0 || Locked || !Preview) return;
  if (FDown && Button == mbLeft && !IsThumbnail && PreviewPages) DragPagesTo(X, Y);
  FDown = false;
  const int Index = FPageList.FindPage(FOffset.Y + Y, LayoutX(X));
  // From a thumbnail, SetPageNo still scrolls the main workspace to the page; only the thumbnail,
  // whose flag is set, stays where it is.
  FDisableUpdate = true;
  Preview->SetPageNo(Index + 1);
  FDisableUpdate = false;
  if (IsThumbnail || Button == mbRight || !PreviewPages) return;
  const TRect B = FPageList.GetPageBounds(Index, ClientWidth(), Zoom, RTLLanguage);
  int Cursor = FDefaultCursor;
  // Two releases within the system's double-click time make a double. FTimeOffset goes back to 0
  // after one, so a third click starts a new pair. The unsigned subtraction stays right across the
  // tick counter's wrap.
  const Cardinal Now = GetTickCount();
  const bool Double = Now - FTimeOffset <= GetDoubleClickTime();
  FTimeOffset = Double ? 0 : Now;
  PreviewPages->ObjectOver(Index, X, Y, static_cast<int>(Button), static_cast<Word>(Shift.Bits()), Zoom,
                           B.Left - FOffset.X, B.Top - FOffset.Y, true, Cursor, Double);
}

// Only the main workspace forwards double clicks to the preview's OnDblClick.
void TvqrPreviewWorkspace::DblClick() {
  TvqrScrollWin::DblClick();
  if (!IsThumbnail && Preview && Preview->OnDblClick()) Preview->OnDblClick()(Preview);
}

// Continues the search from page FLastFoundPage, after record LastFoundRecord. Each page is
// recorded once into a metafile at zoom 1 and searched by its text records in order. After the
// last page, FLastFoundPage stays at the page count, so another F3 shows the not-found message at
// once.
void TvqrPreviewWorkspace::FindNext() {
  TvqrSearchState& S = vqrSearch();
  S.SearchFound = false;
  if (!PreviewPages) return;
  // A case-insensitive search upper-cases both the wanted text and each record.
  const String Wanted = S.SearchCaseSensitive ? S.SearchText : AnsiUpperCase(S.SearchText);
  while (FLastFoundPage < PreviewPages->Count()) {
    if (!FEMFImage || FEMFImagePage != FLastFoundPage) {
      FEMFImage = std::make_unique<TMetafile>();
      {
        TMetafileCanvas Recorder(FEMFImage.get());
        PreviewPages->DrawPage(FLastFoundPage, &Recorder, 1, 1, 0, 0);
      }
      FEMFImagePage = FLastFoundPage;
    }
    S.RecordCounter = 0;
    for (const TMetaTextRecord& Record : FEMFImage->TextRecords()) {
      const String Text = S.SearchCaseSensitive ? Record.Text : AnsiUpperCase(Record.Text);
      // The counter test skips every match up to the one found last. For example, with
      // LastFoundRecord 3, records 0 to 3 are passed over, so each F3 moves on.
      if (Text.find(Wanted) != String::npos && S.RecordCounter > S.LastFoundRecord) {
        S.SearchFound = true;
        S.FoundRect = Record.Bounds;
        S.LastFoundRecord = S.RecordCounter;
        break;
      }
      ++S.RecordCounter;
    }
    if (S.SearchFound) {
      const TRect F = Rect(RoundInt(S.FoundRect.Left * Zoom), RoundInt(S.FoundRect.Top * Zoom),
                           RoundInt(S.FoundRect.Right * Zoom), RoundInt(S.FoundRect.Bottom * Zoom));
      const TRect P = FPageList.GetPageBounds(FLastFoundPage, ClientWidth(), Zoom, RTLLanguage);
      // The view moves only when the found text is not fully shown, and it then puts the text's
      // bottom and right 20 pixels inside the view.
      if (P.Top + F.Top < FOffset.Y || P.Top + F.Bottom > FOffset.Y + ClientHeight())
        SetVertPosition(P.Top + F.Bottom - ClientHeight() + 20);
      if (P.Left + F.Left < FOffset.X || P.Left + F.Right > FOffset.X + ClientWidth())
        SetHorzPosition(P.Left + F.Right - ClientWidth() + 20);
      Invalidate();
      return;
    }
    // A page with no further match starts the next page from its first record.
    S.LastFoundRecord = -1;
    ++FLastFoundPage;
  }
  Application->MessageBox(StringTable()->Get(u"clStrNotFound"), StringTable()->Get(u"mbInfo"),
                          MB_ICONINFORMATION);
}

// --- the preview control ----------------------------------------------------------------------

TvqrPreview::TvqrPreview(TComponent* AOwner) : TCustomControl(AOwner) {
  FOutlinePopup = new TPopupMenu(this);
  FOutlinePopup->SetImages(StringTable()->PreviewButtonImages());
  auto AddItem = [this](const char16_t* Key, int Image, TNotifyEvent Click) {
    auto* Item = new TMenuItem(FOutlinePopup);
    Item->SetCaption(StringTable()->Get(Key));
    Item->SetImageIndex(Image);
    Item->SetOnClick(std::move(Click));
    FOutlinePopup->Items()->Add(Item);
  };
  AddItem(u"601", 13, [this](TObject*) { CollapseOutline(); });
  AddItem(u"600", 14, [this](TObject*) { ExpandOutline(); });

  OutlineTree = new TTreeView(this);
  OutlineTree->SetParent(this);
  OutlineTree->SetAlign(alLeft);
  OutlineTree->SetVisible(false);
  OutlineTree->SetHideSelection(false);
  OutlineTree->SetPopupMenu(FOutlinePopup);
  // The tree moves its selection by Up and Down; every other key is the preview's.
  OutlineTree->SetOnKeyDown([this](TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_UP || Key == VK_DOWN) return;
    PreviewKey(Key, Shift);
  });
  OutlineTree->SetOnClick([this](TObject*) {
    if (TTreeNode* Node = OutlineTree->Selected()) {
      // The outline's nodes keep the 1-based page in ImageIndex and the top in StateIndex (see
      // FillOutlineTree), not images.
      SetPosition(Node->ImageIndex(), Node->StateIndex());
      if (CanFocus()) SetFocus();
    }
  });

  Thumbnail = new TvqrPreviewWorkspace(this);
  Thumbnail->SetParent(this);
  Thumbnail->SetAlign(alLeft);
  Thumbnail->SetVisible(false);
  // Thumbnails always show at zoom 0.1, whatever the preview's zoom.
  Thumbnail->Zoom = 0.1;
  Thumbnail->IsThumbnail = true;
  Thumbnail->Preview = this;

  Splitter = new TSplitter(this);
  Splitter->SetParent(this);
  Splitter->SetAlign(alLeft);
  Splitter->SetWidth(4);
  Splitter->SetVisible(false);
  // The splitter's new width is taken from whichever side panel is visible and given to both.
  Splitter->SetOnMoved([this](TObject*) { SetOutlineWidth(OutlineTree->Visible() ? OutlineTree->Width() : Thumbnail->Width()); });

  Workspace = new TvqrPreviewWorkspace(this);
  Workspace->SetParent(this);
  Workspace->SetAlign(alClient);
  Workspace->Preview = this;

  FMessagePanel = new TPanel(this);
  FMessagePanel->SetParent(this);
  FMessagePanel->SetVisible(false);
  FMessagePanel->SetBounds(0, 0, 0, 0);
  FMessageLabel = new TLabel(this);
  FMessageLabel->SetParent(FMessagePanel);
  FMessageLabel->SetAutoSize(false);
  FMessageLabel->SetAlignment(taCenter);
  FMessageLabel->SetBounds(4, 20, 255, 20);
  FCancelButton = new TButton(this);
  FCancelButton->SetParent(FMessagePanel);
  FCancelButton->SetBounds(92, 44, 75, 25);
  FCancelButton->SetCaption(StringTable()->Get(u"clCancel"));
  FCancelButton->SetVisible(false);
  FCancelButton->SetOnClick([this](TObject*) { CancelButtonClick(); });
  SetBounds(0, 0, 100, 100);
}

TvqrPreview::~TvqrPreview() {
  // Detaches from the report only when the report still names this preview.
  if (Report && Report->Preview() == this) Report->SetPreview(nullptr);
}

// Null when the preview is not owned by a preview form; toolbar and status updates are then
// skipped.
TvqrPreviewForm* TvqrPreview::Form() const { return dynamic_cast<TvqrPreviewForm*>(Owner()); }

// Without a report no button counts as present, so the key shortcuts in PreviewKey are off.
bool TvqrPreview::HasButton(int Button) const {
  return Report && Report->PreviewOptions()->Buttons().Contains(static_cast<TvqrPreviewButton>(Button));
}

int TvqrPreview::PageCount() const { return PreviewPages ? PreviewPages->Count() : 0; }

int TvqrPreview::LayoutWidth(TvqrPreviewWorkspace* W) const {
  return W->Width() - GetSystemMetrics(SM_CXVSCROLL) - 26;
}

// Hands the page store to both workspaces, resets the search, and applies the report's preview
// options before the layout is built.
void TvqrPreview::Init() {
  Workspace->PreviewPages = PreviewPages;
  Thumbnail->PreviewPages = PreviewPages;
  vqrSearch().SearchFound = false;
  Workspace->FLastFoundPage = 0;
  vqrSearch().LastFoundRecord = -1;
  FAllowF3 = false;
  Workspace->SetDoubleBuffered(true);
  if (Report) {
    TvqrPreviewOptions* O = Report->PreviewOptions();
    SetOutlineWidth(O->OutlineWidth());
    SetOutlineVisible(O->OutlineVisible());
    SetThumbnailVisible(O->ThumbnailVisible());
    FZoomMode = O->ZoomMode();
    FZoom = O->Zoom();
  }
  // On a form of its own the preview window mirrors it; placed elsewhere it mirrors itself.
  if (!Form() && UseRightToLeftAlignment()) FlipChildren(true);
  RebuildLayout();
  FillOutlineTree();
  First();
}

// While locked, the workspaces paint only their background and ignore the mouse, and RebuildLayout
// does nothing.
void TvqrPreview::Lock() {
  FLocked = true;
  Workspace->Locked = true;
  Thumbnail->Locked = true;
}

// Hides any message, then lays the pages out again and repaints both views, since the pages may
// have changed while locked.
void TvqrPreview::Unlock() {
  HideMessage();
  FLocked = false;
  Workspace->Locked = false;
  Thumbnail->Locked = false;
  RebuildLayout();
  Workspace->Invalidate();
  Thumbnail->Invalidate();
}

// Clamps to 1 through PageCount; with no pages, max gives 1 and min then gives 0. Only a real
// change redraws the frames, but both views scroll to the page and listeners are told every time.
void TvqrPreview::SetPageNo(int Value) {
  Value = std::min(std::max(Value, 1), PageCount());
  const bool Changed = Value != FPageNo;
  FPageNo = Value;
  Workspace->PageNo = Value;
  Thumbnail->PageNo = Value;
  if (Changed) {
    Workspace->DrawPages(true);
    Thumbnail->DrawPages(true);
  }
  Workspace->ScrollToPage(Value);
  Thumbnail->ScrollToPage(Value);
  NotifyPageChanged();
}

void TvqrPreview::SetPosition(int PageN, int Top) {
  PageN = std::min(std::max(PageN, 1), PageCount());
  Workspace->SetPosition(PageN, Top);
}

// Zoom has a floor of 0.25. A set zoom switches to the default mode, so later layouts keep it
// instead of fitting the page.
void TvqrPreview::SetZoom(Extended Value) {
  FZoom = Value < 0.25 ? 0.25 : Value;
  FZoomMode = zmDefault;
  RebuildLayout();
}

void TvqrPreview::SetZoomMode(TvqrZoomMode Value) {
  FZoomMode = Value;
  RebuildLayout();
}

// Only the wheel's direction counts: each event scrolls 20 pixels or changes the zoom by 0.1. For
// example, a Delta of -120 scrolls down 20 pixels. Zooming by wheel stops at 0.3.
void TvqrPreview::MouseWheelScroll(int Delta, bool Horz, bool ZoomIt) {
  if (Delta == 0) return;
  const int Sign = Delta > 0 ? 1 : -1;
  if (ZoomIt) {
    Extended Z = FZoom + Sign * 0.1L;
    if (Z < 0.3) Z = 0.3;
    SetZoom(Z);
  } else if (Horz) {
    Workspace->SetHorzPosition(Workspace->HorzPosition() - Sign * 20);
  } else {
    Workspace->SetVertPosition(Workspace->VertPosition() - Sign * 20);
  }
}

bool TvqrPreview::OutlineVisible() const { return OutlineTree->Visible(); }
bool TvqrPreview::ThumbnailVisible() const { return Thumbnail->Visible(); }
int TvqrPreview::OutlineWidth() const { return OutlineTree->Width(); }

void TvqrPreview::SetOutlineColor(TColor Value) {
  FOutlineColor = Value;
  OutlineTree->SetColor(Value);
}

// Both side panels share one width, so switching between them keeps their size.
void TvqrPreview::SetOutlineWidth(int Value) {
  OutlineTree->SetWidth(Value);
  Thumbnail->SetWidth(Value);
}

// The outline and the thumbnails exclude each other. The splitter shows when either one does, the
// form's toolbar buttons follow, and the layout is rebuilt only when the workspace's width
// changes.
void TvqrPreview::SetOutlineVisible(bool Value) {
  const bool Changed = OutlineTree->Visible() != Value;
  if (Value) Thumbnail->SetVisible(false);
  OutlineTree->SetVisible(Value);
  Splitter->SetVisible(OutlineTree->Visible() || Thumbnail->Visible());
  PlaceSidePanels();
  if (TvqrPreviewForm* F = Form()) {
    F->OutlineB->SetDown(Value);
    if (Value) F->ThumbB->SetDown(false);
  }
  if (Changed) RebuildLayout();
}

// The outline and the thumbnails stand at the left edge, right to left at the right edge; the
// splitter on their inner side. Mirroring the children keeps them there, so a preview mirrored
// by its form after it placed them does not send them back.
void TvqrPreview::PlaceSidePanels() {
  // For example, right to left with ClientWidth 800 and panels 150 wide, the panels go to 650 and
  // the splitter to 645. Left to right, the splitter goes to 151.
  const bool Right = UseRightToLeftAlignment();
  const TAlign Side = Right ? alRight : alLeft;
  const int Width = OutlineWidth();
  // Alignment is held until every panel is placed, so it runs once.
  DisableAlign();
  for (TControl* Panel : {static_cast<TControl*>(OutlineTree), static_cast<TControl*>(Thumbnail)}) {
    Panel->SetAlign(Side);
    Panel->SetLeft(Right ? ClientWidth() - Width : 0);
  }
  Splitter->SetAlign(Side);
  Splitter->SetLeft(Right ? ClientWidth() - Width - 1 - Splitter->Width() : Width + 1);
  EnableAlign();
}

// The base flip would move the side panels to the other edge; placing them again keeps them on the
// reading side.
void TvqrPreview::FlipChildren(bool AllLevels) {
  TCustomControl::FlipChildren(AllLevels);
  PlaceSidePanels();
}

void TvqrPreview::SetThumbnailVisible(bool Value) {
  const bool Changed = Thumbnail->Visible() != Value;
  if (Value) OutlineTree->SetVisible(false);
  Thumbnail->SetVisible(Value);
  Splitter->SetVisible(OutlineTree->Visible() || Thumbnail->Visible());
  PlaceSidePanels();
  if (Value) {
    Thumbnail->SetHorzPosition(Thumbnail->HorzPosition());
    Thumbnail->SetVertPosition(Thumbnail->VertPosition());
  }
  if (TvqrPreviewForm* F = Form()) {
    F->ThumbB->SetDown(Value);
    if (Value) F->OutlineB->SetDown(false);
  }
  if (Changed) RebuildLayout();
}

// Recomputes the zoom for the mode, then lays out every page again. It returns when locked or with
// no pages. It drops the cached search page and disables F3, so a search must be started again.
void TvqrPreview::RebuildLayout() {
  if (FLocked || !PreviewPages || PageCount() == 0) return;
  FAllowF3 = false;
  Workspace->FEMFImagePage = -1;
  const TPoint Size = PreviewPages->PageSize(std::max(0, FPageNo - 1));
  if (Size.Y == 0 || Size.X == 0) return;
  const int VScroll = GetSystemMetrics(SM_CXVSCROLL);
  // Whole page fits the limiting side of the current page. For example, a page 794 by 1123 in a
  // 1000 by 600 client gives 1123/600 = 1.87 against 0.79, so the height decides: (Height - 26) /
  // 1123.
  if (FZoomMode == zmWholePage) {
    if (ClientHeight() > 0 && ClientWidth() > 0 &&
        Extended(Size.Y) / ClientHeight() >= Extended(Size.X) / ClientWidth())
      FZoom = Extended(Workspace->Height() - 26) / Size.Y;
    else
      FZoom = Extended(Workspace->Width() - VScroll - 26) / Size.X;
    SetPosition(FPageNo, 0);
  } else if (FZoomMode == zmPageWidth) {
    FZoom = Extended(Workspace->Width() - VScroll - 26) / Size.X;
  }
  // A client too small for a positive zoom falls back to 0.25.
  if (FZoom <= 0) FZoom = 0.25;
  Workspace->Zoom = FZoom;
  Thumbnail->Zoom = 0.1;
  Workspace->ClearPageList();
  Thumbnail->ClearPageList();
  for (int I = 0; I < PageCount(); ++I) {
    const TPoint S = PreviewPages->PageSize(I);
    Workspace->AddPage(S.X, S.Y);
    // While the report is running, thumbnails are not built; InternalOnProgressStop rebuilds the
    // layout with them.
    if (!FRunning) Thumbnail->AddPage(S.X, S.Y);
  }
  Workspace->CalcPageBounds(LayoutWidth(Workspace));
  if (!FRunning) Thumbnail->CalcPageBounds(LayoutWidth(Thumbnail));
  Workspace->UpdateScrollRanges();
  Thumbnail->UpdateScrollRanges();
  Workspace->SetHorzPosition(Workspace->HorzPosition());
  Workspace->SetVertPosition(Workspace->VertPosition());
  // During a refresh, RefreshReport repaints once at its end.
  if (!FRefreshing) {
    Workspace->Invalidate();
    Thumbnail->Invalidate();
  }
  if (TvqrPreviewForm* F = Form()) F->ShowZoomPercent();
}

void TvqrPreview::ShowMessage(const String& S) {
  // The panel is centred across and placed a third of the way down. Update paints it now, because
  // the save or load that follows holds the message loop.
  FMessagePanel->SetBounds((Width() - 260) / 2, (Height() - 75) / 3, 260, 75);
  FMessageLabel->SetCaption(S);
  FMessagePanel->SetVisible(true);
  FMessagePanel->BringToFront();
  FMessagePanel->Update();
}

void TvqrPreview::HideMessage() {
  FMessagePanel->SetVisible(false);
  FCancelButton->SetVisible(false);
}

namespace {

// Unlocks the preview when the command ends, also by an exception.
struct TUnlockAfter {
  TvqrPreview* P;
  ~TUnlockAfter() { P->Unlock(); }
};

}  // namespace

// The store is told the current page before printing. Unlock runs afterwards, even when printing
// raises, and rebuilds the layout.
void TvqrPreview::Print() {
  if (FRunning || !PreviewPages) return;
  PreviewPages->CurPreviewPage = FPageNo;
  TUnlockAfter U{this};
  PreviewPages->Print();
}

void TvqrPreview::Export(TvqrCustomExportFilter* Filter) {
  if (FRunning || !PreviewPages) return;
  PreviewPages->CurPreviewPage = FPageNo;
  TUnlockAfter U{this};
  PreviewPages->Export(Filter);
}

static String VT3Filter() { return StringTable()->Get(u"clVT3files") + u" (*.vt3)|*.vt3"; }

// The window is repainted where the dialog was before the save blocks. The name always gets the
// .vt3 extension: "a.txt" becomes "a.vt3".
void TvqrPreview::SaveToFile() {
  if (FRunning) return;
  TSaveDialog Dialog(Application);
  Dialog.SetFilter(VT3Filter());
  // The dialog does not change the process's current directory.
  Dialog.SetOptions(Dialog.Options() + TOpenOptions{ofNoChangeDir});
  if (!Dialog.Execute()) return;
  Workspace->Repaint();
  SaveToFile(ChangeFileExt(Dialog.FileName(), u".vt3"));
}

void TvqrPreview::SaveToFile(const String& FileName) {
  if (FRunning || !PreviewPages) return;
  Lock();
  ShowMessage(StringTable()->Get(u"clSaving"));
  TUnlockAfter U{this};
  PreviewPages->SaveToFile(FileName);
}

void TvqrPreview::LoadFromFile() {
  if (FRunning) return;
  TOpenDialog Dialog(nullptr);
  Dialog.SetFilter(VT3Filter());
  Dialog.SetOptions(TOpenOptions{ofHideReadOnly, ofNoChangeDir});
  if (!Dialog.Execute()) return;
  Workspace->Repaint();
  LoadFromFile(Dialog.FileName());
}

// A file that cannot be read is told once, naming it, and the pages shown stay as they were:
// the store takes a file only when all of it was read.
void TvqrPreview::LoadFromFile(const String& FileName) {
  if (FRunning || !PreviewPages) return;
  Lock();
  ShowMessage(StringTable()->Get(u"clLoading"));
  String Error;
  try {
    PreviewPages->LoadFromFile(FileName, true);
  } catch (const Exception& E) {
    Error = FileReadErrorText(FileName, E);
  }
  // The preview is unlocked before the error box, so it is not left locked and covered by the
  // message while the box is open.
  Unlock();
  if (!Error.empty()) return ShowErrorBox(Error);
  SetPageNo(1);
  FillOutlineTree();
}

// Unlock runs at the end of the inner block, when the store is already empty, so its rebuild does
// nothing. The page lists and ranges are then cleared here.
void TvqrPreview::Clear() {
  if (FRunning || !PreviewPages) return;
  Lock();
  {
    TUnlockAfter U{this};
    PreviewPages->Clear();
  }
  Workspace->ClearPageList();
  Thumbnail->ClearPageList();
  FillOutlineTree();
  SetPageNo(1);
  Workspace->SetHorzRange(0);
  Workspace->SetVertRange(0);
  if (Thumbnail->Visible()) {
    Thumbnail->SetHorzRange(0);
    Thumbnail->SetVertRange(0);
  }
}

// An empty page is added at the current page's index, then the layout is rebuilt and the same page
// number is set again, which redraws and notifies.
void TvqrPreview::AddPage() {
  if (FRunning || !PreviewPages) return;
  PreviewPages->AddEmptyPage(FPageNo - 1);
  RebuildLayout();
  SetPageNo(FPageNo);
}

void TvqrPreview::DeletePage() {
  if (FRunning || !PreviewPages || PageCount() == 0) return;
  PreviewPages->DeletePage(FPageNo - 1);
  // Deleting the last page makes the one before it current.
  if (FPageNo >= PageCount()) SetPageNo(FPageNo - 1);
  RebuildLayout();
  NotifyPageChanged();
}

// The dialog edits the current page. When the report must be built again, its settings are copied
// to every page of the report and the report is prepared anew; otherwise only the prepared page is
// changed, under lock.
void TvqrPreview::PageSetupDlg() {
  if (FRunning || !PreviewPages || !Report) return;
  TvqrReportPage* Page = PreviewPages->ShowablePage(FPageNo - 1);
  if (!Page) return;
  std::unique_ptr<TvqrPageSettingsForm> Dialog(new TvqrPageSettingsForm(Application));
  Dialog->Page = Page;
  Dialog->Report = Report;
  if (Dialog->ShowModal() != mrOk) return;
  if (Dialog->NeedRebuild()) {
    for (int I = 0; I < Report->PagesCount(); ++I)
      if (auto* P = dynamic_cast<TvqrReportPage*>(Report->Pages(I))) {
        P->SetOrientation(Page->Orientation());
        P->SetPaperWidth(Page->PaperWidth());
        P->SetPaperHeight(Page->PaperHeight());
        P->SetPaperSize(Page->PaperSize());
        P->SetLeftMargin(Page->LeftMargin());
        P->SetTopMargin(Page->TopMargin());
        P->SetRightMargin(Page->RightMargin());
        P->SetBottomMargin(Page->BottomMargin());
      }
    Report->PrepareReport(true);
  } else {
    Lock();
    TUnlockAfter U{this};
    PreviewPages->ModifyPage(FPageNo - 1, Page);
  }
}

void TvqrPreview::Edit() {
  // No designer is registered in this program: DesignPreviewPage reports no change.
  if (!PreviewPages || !Report || !PreviewPages->ShowablePage(FPageNo - 1)) return;
  // Exceptions from the designer are swallowed, so the preview stays as it was.
  try {
    if (Report->DesignPreviewPage()) {
      Lock();
      TUnlockAfter U{this};
      PreviewPages->ModifyPage(FPageNo - 1, PreviewPages->Page(FPageNo - 1));
    }
  } catch (const Exception&) {
  }
}

// The store's source pages are moved into a report made for the designer and then given back to
// their parents. GiveBack is declared after Template, so it runs first: the pages are back before
// Template is destroyed, and also when DesignReport raises.
void TvqrPreview::DesignTemplate() {
  auto* Store = dynamic_cast<TvqrPreviewPages*>(PreviewPages);
  if (!Report || !Store) return;
  std::vector<std::pair<TvqrReportPage*, TvqrComponent*>> Pages;
  for (const auto& P : Store->SourcePages()) Pages.push_back({P.get(), P->Parent()});
  std::unique_ptr<TvqrReport> Template(new TvqrReport(nullptr));
  // The pages go back to where they were also when the designer raises.
  struct TGiveBack {
    std::vector<std::pair<TvqrReportPage*, TvqrComponent*>>& List;
    ~TGiveBack() {
      for (auto& [Page, Parent] : List) Page->SetParent(Parent);
    }
  } GiveBack{Pages};
  for (auto& [Page, Parent] : Pages) Page->SetParent(Template.get());
  Template->DesignReport();
}

// The dialog chooses the text, the case flag, and whether to start at the first page or the
// current one. F3 is enabled when the dialog closes either way.
void TvqrPreview::Find() {
  std::unique_ptr<TvqrSearchDialog> Dialog(new TvqrSearchDialog(Application));
  if (Dialog->ShowModal() == mrOk) {
    TvqrSearchState& S = vqrSearch();
    S.SearchText = Dialog->TextE->Text();
    S.SearchCaseSensitive = Dialog->CaseCB->Checked();
    Workspace->FLastFoundPage = Dialog->TopCB->Checked() ? 0 : FPageNo - 1;
    S.LastFoundRecord = -1;
    Workspace->FindNext();
  }
  FAllowF3 = true;
}

void TvqrPreview::FindNext() {
  if (FAllowF3) Workspace->FindNext();
}

// The same search as Find, without the dialog; the result tells whether a match was found and
// shown.
bool TvqrPreview::FindText(const String& SearchString, bool FromTop, bool IsCaseSensitive) {
  TvqrSearchState& S = vqrSearch();
  S.SearchText = SearchString;
  S.SearchCaseSensitive = IsCaseSensitive;
  Workspace->FLastFoundPage = FromTop ? 0 : FPageNo - 1;
  S.LastFoundRecord = -1;
  Workspace->FindNext();
  FAllowF3 = true;
  return S.SearchFound;
}

bool TvqrPreview::FindTextFound() const { return vqrSearch().SearchFound; }

// Clears the found state and repaints, removing the highlight; the next search starts from the
// first page.
void TvqrPreview::FindTextClear() {
  vqrSearch().LastFoundRecord = -1;
  Workspace->FLastFoundPage = 0;
  vqrSearch().SearchFound = false;
  Invalidate();
  Workspace->Invalidate();
}

void TvqrPreview::Cancel() {
  // Only a running report is stopped; the report is asked to terminate.
  if (FRunning) CancelButtonClick();
}

void TvqrPreview::CancelButtonClick() {
  if (Report) Report->SetTerminated(true);
}

void TvqrPreview::NotifyPageChanged() {
  if (OnPageChanged) OnPageChanged(this, FPageNo);
}

// Rebuilds the tree from the outline's cursor. From the root, each item is read, added as a node,
// then entered with LevelDown, filled recursively and left with LevelUp. Items deeper than 64
// levels are left out.
void TvqrPreview::FillOutlineTree() {
  TTreeNodes* Items = OutlineTree->Items();
  Items->BeginUpdate();
  Items->Clear();
  TvqrCustomOutline* Outline = PreviewPages ? PreviewPages->Outline() : nullptr;
  if (Outline) {
    Outline->LevelRoot();
    std::function<void(TTreeNode*, int)> Fill = [&](TTreeNode* Parent, int Depth) {
      if (Depth > 64) return;
      const int N = Outline->Count();
      for (int I = 0; I < N; ++I) {
        String Text;
        int Page = 0, Top = 0;
        Outline->GetItem(I, Text, Page, Top);
        TTreeNode* Node = Items->AddChild(Parent, Text);
        // The 0-based page is stored 1-based, as SetPosition expects, and the top goes in
        // StateIndex.
        Node->SetImageIndex(Page + 1);
        Node->SetStateIndex(Top);
        Outline->LevelDown(I);
        Fill(Node, Depth + 1);
        Outline->LevelUp();
      }
    };
    Fill(nullptr, 0);
  }
  if (Report && Report->PreviewOptions()->OutlineExpand()) OutlineTree->FullExpand();
  Items->EndUpdate();
  OutlineTree->SetTopItem(Items->GetFirstNode());
}

void TvqrPreview::CollapseOutline() {
  OutlineTree->FullCollapse();
  if (Workspace->CanFocus()) Workspace->SetFocus();
}

void TvqrPreview::ExpandOutline() {
  OutlineTree->FullExpand();
  OutlineTree->SetTopItem(OutlineTree->Items()->GetFirstNode());
  if (Workspace->CanFocus()) Workspace->SetFocus();
}

// A new run clears the preview and the drill state, and marks the preview running, which stops the
// commands that need finished pages. A refresh keeps the pages shown instead.
void TvqrPreview::InternalOnProgressStart(TvqrReport*, TvqrProgressType, int) {
  if (FRefreshing) return;
  Clear();
  if (Report) Report->DrillState()->Clear();
  FRunning = true;
  if (TvqrPreviewForm* F = Form()) F->UpdateButtonStates();
}

// During a refresh, progress only notifies. In the final pass, the first 50 pages are added to the
// workspace as they come, so they can be viewed at once. ProcessMessages keeps the window and the
// cancel button responding.
void TvqrPreview::InternalOnProgress(TvqrReport*, TvqrProgressType, int Progress) {
  if (FRefreshing) {
    NotifyPageChanged();
    return;
  }
  const bool Final = Report && Report->Engine() && Report->Engine()->FinalPass;
  if (Final && Progress < 50 && PreviewPages && Progress < PageCount()) {
    const TPoint Size = PreviewPages->PageSize(Progress);
    Workspace->AddPage(Size.X, Size.Y);
    Workspace->CalcPageBounds(LayoutWidth(Workspace));
  }
  if (Progress == 0) {
    SetPageNo(1);
    if (Final) RebuildLayout();
    if (TvqrPreviewForm* F = Form()) F->CancelB->SetCaption(StringTable()->Get(u"clCancel"));
    FTick = GetTickCount();
  } else if (Progress == 1) {
    const Cardinal Elapsed = GetTickCount() - FTick;
    // The time between the first two progress calls sets how often later ones notify. For example,
    // 7 ms gives 20, so listeners hear at progress 20, 40 and so on.
    FTick = Elapsed < 5 ? 50 : Elapsed < 10 ? 20 : 5;
    SetPageNo(1);
    if (Final) RebuildLayout();
  } else if (FTick > 0 && Progress % FTick == 0) {
    NotifyPageChanged();
    if (Final) Workspace->UpdateScrollRanges();
  }
  Application->ProcessMessages();
}

// The run is over: the full layout, with the thumbnails, and the outline are built, and the form's
// cancel button becomes Close.
void TvqrPreview::InternalOnProgressStop(TvqrReport*, TvqrProgressType, int) {
  if (FRefreshing) return;
  FRunning = false;
  NotifyPageChanged();
  Workspace->UpdateScrollRanges();
  Thumbnail->UpdateScrollRanges();
  RebuildLayout();
  FillOutlineTree();
  if (TvqrPreviewForm* F = Form()) {
    F->CancelB->SetCaption(StringTable()->Get(u"clClose"));
    F->StatusBar->Panel(1)->SetText(String());
    F->UpdateButtonStates();
  }
}

// Prepares the report again, keeping the scroll offset and the page. FRefreshing keeps the
// progress handlers from clearing the pages. The workspace stays locked until the offset is
// restored, so it does not paint the intermediate layout.
void TvqrPreview::RefreshReport() {
  if (!Report) return;
  const TPoint Offset = Workspace->Offset();
  const int OldPage = FPageNo;
  Lock();
  FRefreshing = true;
  try {
    Report->PrepareReport(true);
    FLocked = false;
    Thumbnail->Locked = false;
    // A page number beyond the new page count falls back to 1.
    FPageNo = OldPage > PageCount() ? 1 : OldPage;
    RebuildLayout();
    FillOutlineTree();
  } catch (...) {
    FRefreshing = false;
    throw;
  }
  FRefreshing = false;
  Workspace->SetOffset(Offset);
  Workspace->Locked = false;
  Workspace->Invalidate();
  Thumbnail->Invalidate();
  if (PageCount() < OldPage) SetPageNo(1);
}

void TvqrPreview::Resize() {
  TCustomControl::Resize();
  if (PreviewPages) RebuildLayout();
}

void TvqrPreview::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  // When the report is removed, the preview clears itself and drops its report and its page store.
  if (Operation == opRemove && Report && AComponent == Report) {
    Clear();
    Report = nullptr;
    PreviewPages = nullptr;
    Workspace->PreviewPages = nullptr;
    Thumbnail->PreviewPages = nullptr;
  }
}

void TvqrPreview::Dispatch(TMessage& Message) {
  // Erasing is skipped: the children and the workspace paint the whole area.
  if (Message.Msg == WM_ERASEBKGND) {
    Message.Result = 1;
    return;
  }
  if (Message.Msg == WM_GETDLGCODE) {
    // Asking for the arrow keys keeps a dialog from using them to move the focus, so they reach
    // KeyDown.
    Message.Result = DLGC_WANTARROWS;
    return;
  }
  TCustomControl::Dispatch(Message);
}

void TvqrPreviewWorkspace::KeyDown(Word& Key, TShiftState Shift) {
  TvqrScrollWin::KeyDown(Key, Shift);
  if (Preview) Preview->PreviewKey(Key, Shift);
}

void TvqrPreview::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  PreviewKey(Key, Shift);
}

// Arrows scroll 8 pixels and Page Up or Down scroll 300, or step a page with Ctrl. F3 and the Ctrl
// shortcuts work only when the report's preview has the matching button.
void TvqrPreview::PreviewKey(Word& Key, TShiftState Shift) {
  const bool Ctrl = Shift.Contains(ssCtrl);
  switch (Key) {
    case VK_UP: Workspace->SetVertPosition(Workspace->VertPosition() - 8); break;
    case VK_DOWN: Workspace->SetVertPosition(Workspace->VertPosition() + 8); break;
    case VK_LEFT: Workspace->SetHorzPosition(Workspace->HorzPosition() - 8); break;
    case VK_RIGHT: Workspace->SetHorzPosition(Workspace->HorzPosition() + 8); break;
    case VK_PRIOR:
      if (Ctrl) Prior();
      else Workspace->SetVertPosition(Workspace->VertPosition() - 300);
      break;
    case VK_NEXT:
      if (Ctrl) Next();
      else Workspace->SetVertPosition(Workspace->VertPosition() + 300);
      break;
    case VK_HOME: First(); break;
    case VK_END: Last(); break;
    case VK_F3:
      if (HasButton(pbFind)) FindNext();
      break;
    case 'P':
      if (Ctrl && HasButton(pbPrint)) Print();
      break;
    case 'S':
      if (Ctrl && HasButton(pbSave)) SaveToFile();
      break;
    case 'F':
      if (Ctrl && HasButton(pbFind)) Find();
      break;
    case 'O':
      if (Ctrl && HasButton(pbLoad)) LoadFromFile();
      break;
    default: break;
  }
}
