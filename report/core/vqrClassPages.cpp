// vqrClassPages.cpp - the data page and the report page: paper, orientation, margins,
// columns, back picture, alignment of the bands.
#include "report/core/vqrClassPages.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrPaperSizes.h"

using namespace vqrclass_detail;

REGISTER_CLASS(TvqrPage) {
  Class.Property("Font", &TvqrComponent::Font, &TvqrComponent::SetFont)
      .Stored(&TvqrComponent::IsFontStored)
      .Property("Visible", &TvqrComponent::Visible, &TvqrComponent::SetVisible, true);
}

// The four geometry properties have no declared default, so they are always stored.
REGISTER_CLASS(TvqrDataPage) {
  Class.Property("Left", &TvqrComponent::Left, &TvqrComponent::SetLeft)
      .Property("Top", &TvqrComponent::Top, &TvqrComponent::SetTop)
      .Property("Width", &TvqrComponent::Width, &TvqrComponent::SetWidth)
      .Property("Height", &TvqrComponent::Height, &TvqrComponent::SetHeight);
}

// Kept in this order: a stored landscape page first rotates the default sizes, then takes
// its stored sizes and finally its paper code.
REGISTER_CLASS(TvqrReportPage) {
  using P = TvqrReportPage;
  // Margins come after Orientation, so stored margins are not rotated again. PaperSize comes after
  // both sizes because SetPaperWidth and SetPaperHeight turn the code into vqrCustomPaperCode; the
  // stored code is read last and either takes the table sizes or keeps the stored ones. Columns
  // sits after paper and margins because its check reads PrintableWidth. Columns also comes before
  // ColumnWidth and ColumnPositions, since SetColumns rewrites both and the stored values must
  // win.
  Class.Property("Orientation", &P::Orientation, &P::SetOrientation, poPortrait)
      .Property("PaperWidth", &P::PaperWidth, &P::SetPaperWidth)
      .Property("PaperHeight", &P::PaperHeight, &P::SetPaperHeight)
      .Property("PaperSize", &P::PaperSize, &P::SetPaperSize)
      .Property("LeftMargin", &P::LeftMargin, &P::SetLeftMargin)
      .Property("RightMargin", &P::RightMargin, &P::SetRightMargin)
      .Property("TopMargin", &P::TopMargin, &P::SetTopMargin)
      .Property("BottomMargin", &P::BottomMargin, &P::SetBottomMargin)
      .Property("MirrorMargins", &P::MirrorMargins, &P::SetMirrorMargins, false)
      .Property("Columns", &P::Columns, &P::SetColumns, 0)
      .Property("ColumnWidth", &P::ColumnWidth, &P::SetColumnWidth)
      .Property("ColumnPositions", &P::ColumnPositions, &P::SetColumnPositions)
      .Property("Bin", &P::Bin, &P::SetBin, 7)
      .Property("BinOtherPages", &P::BinOtherPages, &P::SetBinOtherPages, 7)
      .Property("BackPicture", &P::BackPicture, &P::SetBackPicture)
      .Property("BackPictureVisible", &P::BackPictureVisible, &P::SetBackPictureVisible, true)
      .Property("BackPicturePrintable", &P::BackPicturePrintable, &P::SetBackPicturePrintable,
                true)
      .Property("PageCount", &P::PageCount, &P::SetPageCount, 1)
      .Property("Color", &P::Color, &P::SetColor, clNone)
      .Property("DataSet", &P::DataSet, &P::SetDataSet)
      .Property("DataSetName", &P::DataSetName, &P::SetDataSetName)
      .Property("Duplex", &P::Duplex, &P::SetDuplex, dmNone)
      .Property("Frame", &P::Frame, &P::SetFrame)
      .Property("EndlessHeight", &P::EndlessHeight, &P::SetEndlessHeight, false)
      .Property("EndlessWidth", &P::EndlessWidth, &P::SetEndlessWidth, false)
      .Property("LargeDesignHeight", &P::LargeDesignHeight, &P::SetLargeDesignHeight, false)
      .Property("OutlineText", &P::OutlineText, &P::SetOutlineText)
      .Property("PrintIfEmpty", &P::PrintIfEmpty, &P::SetPrintIfEmpty, true)
      .Property("PrintOnPreviousPage", &P::PrintOnPreviousPage, &P::SetPrintOnPreviousPage, false)
      .Property("ResetPageNumbers", &P::ResetPageNumbers, &P::SetResetPageNumbers, false)
      .Property("TitleBeforeHeader", &P::TitleBeforeHeader, &P::SetTitleBeforeHeader, true)
      .Property("HGuides", &P::HGuides, &P::SetHGuides)
      .Property("VGuides", &P::VGuides, &P::SetVGuides)
      .Property("OnAfterPrint", &P::OnAfterPrint, &P::SetOnAfterPrint)
      .Property("OnBeforePrint", &P::OnBeforePrint, &P::SetOnBeforePrint)
      .Property("OnManualBuild", &P::OnManualBuild, &P::SetOnManualBuild);
}

// =============================================================================================
// Shared helpers
// =============================================================================================

Extended RoundTo8Decimals(Extended X) {
  // Example: 210.123456789 scales to 21012345678.9, rounds to 21012345679 and returns
  // 210.12345679.
  const long double Scaled = X * 1e8L;
  // Halves to even on the 64-bit integer, as the floating-point unit rounds by default.
  const Int64 N = Round(Scaled);
  // The division by the same long double factor takes the rounded integer back to the original
  // scale.
  return static_cast<Extended>(N) / 1e8L;
}

// =============================================================================================
// TvqrDataPage
// =============================================================================================

TvqrDataPage::TvqrDataPage(TComponent* AOwner) : TvqrPage(AOwner) {
  // The data page has no paper, so it is given a fixed size instead of one from UpdateDimensions.
  SetWidth(1000);
  SetHeight(1000);
}

String TvqrDataPage::GetDescription() const { return ResText(u"obDataPage"); }

// =============================================================================================
// TvqrReportPage
// =============================================================================================

TvqrReportPage::TvqrReportPage(TComponent* AOwner)
    : TvqrPage(AOwner),
      FColumnPositions(std::make_unique<TStringList>()),
      FHGuides(std::make_unique<TStringList>()),
      FVGuides(std::make_unique<TStringList>()),
      FBackPicture(std::make_unique<TvqrPictureView>(nullptr)) {
  // clNone is also Color's registered default, so a new page starts at that default; Color reads
  // it through this view.
  FBackPicture->SetColor(clNone);
  // The view is not held to the picture's own proportions inside the printable-area box that Draw
  // gives it.
  FBackPicture->SetKeepAspectRatio(false);
  // Orientation is still portrait here, so the looked-up sizes are not swapped. This call also
  // sets Width and Height through UpdateDimensions.
  SetPaperSize(9);
  SetBaseName(u"Page");
}

TvqrReportPage::~TvqrReportPage() {
  // FSubReport is a plain pointer the page does not own; the sub-report is told before the page
  // goes away.
  if (FSubReport) FSubReport->PageDestroyed();
}

void TvqrReportPage::UpdateDimensions() {
  // Millimetres are turned into pixels and rounded to whole pixels, so Width and Height stay
  // integral even when the paper size has 8 decimals.
  SetWidth(static_cast<Extended>(Round(FPaperWidth * vq01cm)));
  SetHeight(static_cast<Extended>(Round(FPaperHeight * vq01cm)));
}

void TvqrReportPage::SetPaperWidth(Extended Value) {
  FPaperWidth = RoundTo8Decimals(Value);
  // Any explicit size makes the paper custom, even if it matches a table paper.
  FPaperSize = vqrCustomPaperCode;
  UpdateDimensions();
}

void TvqrReportPage::SetPaperHeight(Extended Value) {
  FPaperHeight = RoundTo8Decimals(Value);
  FPaperSize = vqrCustomPaperCode;
  UpdateDimensions();
}

void TvqrReportPage::SetPaperSize(int Value) {
  FPaperSize = Value;
  // The code is stored even when it is custom. The early return skips UpdateDimensions because the
  // sizes do not change.
  if (Value >= vqrCustomPaperCode) return;
  Extended W = 0, H = 0;
  // An unknown code below the custom code keeps the old sizes but is still stored.
  if (LookupPaperSize(Value, W, H)) {
    if (FOrientation == poLandscape) std::swap(W, H);
    FPaperWidth = W;
    FPaperHeight = H;
  }
  UpdateDimensions();
}

void TvqrReportPage::SetSizeAndDimensions(int ASize, Extended AWidth, Extended AHeight) {
  // Neither a lookup nor a landscape swap is done, so the caller must pass sizes that already
  // match the orientation.
  FPaperSize = ASize;
  FPaperWidth = RoundTo8Decimals(AWidth);
  FPaperHeight = RoundTo8Decimals(AHeight);
  UpdateDimensions();
}

void TvqrReportPage::SetOrientation(TPrinterOrientation Value) {
  // Example: portrait L10 R20 T30 B40 turns into landscape L30 R40 T20 B10. Turning back gives L10
  // R20 T30 B40 again, so a round trip restores the margins. The paper code is left unchanged.
  if (Value != FOrientation) {
    std::swap(FPaperWidth, FPaperHeight);
    const Extended L = FLeftMargin, R = FRightMargin, T = FTopMargin, B = FBottomMargin;
    if (Value == poLandscape) {
      FLeftMargin = T, FRightMargin = B, FTopMargin = R, FBottomMargin = L;
    } else {
      FLeftMargin = B, FRightMargin = T, FTopMargin = L, FBottomMargin = R;
    }
    FOrientation = Value;
    UpdateDimensions();
  }
  FOrientation = Value;
}

void TvqrReportPage::SetColumns(int Value) {
  // A column narrower than a millimetre cannot be printed; a stored count beyond that would
  // otherwise list billions of positions.
  if (Value > 0 && Value > PrintableWidth())
    throw Exception(u"Invalid property value");
  // A refused count throws before FColumns or the positions change.
  FColumns = Value;
  FColumnPositions->Clear();
  // Zero or a negative count is stored as given. It leaves ColumnPositions empty and ColumnWidth
  // unchanged.
  if (Value <= 0) return;
  // Example: printable width 190 mm and 3 columns give ColumnWidth 63.333… and the positions 0,
  // 63.333… and 126.666… in millimetres, as FloatToStr text.
  FColumnWidth = PrintableWidth() / Value;
  for (int I = 0; I < Value; ++I) FColumnPositions->Add(FloatToStr(I * FColumnWidth));
}

void TvqrReportPage::SetPageCount(int Value) {
  if (Value > 0) FPageCount = Value;
}

// Picture, Color and Frame all live on the back-picture view; the page keeps no fields of its own
// for them.
TPicture* TvqrReportPage::BackPicture() const { return FBackPicture->Picture(); }
void TvqrReportPage::SetBackPicture(TPicture* Value) { FBackPicture->SetPicture(Value); }
TColor TvqrReportPage::Color() const { return FBackPicture->Color(); }
void TvqrReportPage::SetColor(TColor Value) { FBackPicture->SetColor(Value); }
TvqrFrame* TvqrReportPage::Frame() const { return FBackPicture->Frame(); }
void TvqrReportPage::SetFrame(TvqrFrame* Value) { FBackPicture->SetFrame(Value); }

void TvqrReportPage::SetDataSet(TvqrDataSet* Value) { FDataSet.Set(Value, this); }

String TvqrReportPage::DataSetName() const { return FDataSet.Name(); }

void TvqrReportPage::SetDataSetName(const String& Value) { FDataSet.SetName(Value, this); }

void TvqrReportPage::ClearGuides() {
  FHGuides->Clear();
  FVGuides->Clear();
}

void TvqrReportPage::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Each removal notice goes to the data-set reference after the base class has handled it.
  if (Operation == opRemove) FDataSet.Removed(AComponent);
}

void TvqrReportPage::SetDefaults() {
  // All four margins get the same value first, so the rotation in SetOrientation cannot mix them.
  // SetPaperSize then replaces the paper sizes that the rotation swapped.
  FLeftMargin = FRightMargin = FTopMargin = FBottomMargin = 10;
  // The virtual printer's defaults: A4 portrait.
  SetOrientation(poPortrait);
  SetPaperSize(9);
  UpdateDimensions();
}

TvqrComponent* TvqrReportPage::FindBand(TClass Band) const {
  const std::uint64_t Now = vqrTreeGeneration();
  // The cache is emptied when the object tree has changed since it was filled, or when fast paths
  // are off. In that case each call scans the children again.
  if (FFoundBandsAt != Now || !vqrFastPaths()) {
    FFoundBands.clear();
    FFoundBandsAt = Now;
  }
  // Misses are cached as nullptr too, so a band class that is absent is not searched again until
  // the tree changes.
  for (const auto& [Class, Found] : FFoundBands)
    if (Class == Band) return Found;
  TvqrComponent* Found = nullptr;
  // The first match is taken in Objects order, so a descendant class can answer a query for its
  // base class.
  for (TvqrComponent* Child : Objects())
    if (Child->InheritsFrom(Band)) {
      Found = Child;
      break;
    }
  FFoundBands.emplace_back(Band, Found);
  return Found;
}

String TvqrReportPage::GetDescription() const { return ResText(u"obRepPage"); }

void TvqrReportPage::AlignChildren() {
  // The page takes the printable area in pixels while the bands are sized, so Width() below means
  // the width inside the margins. PrintW is not rounded, unlike UpdateDimensions.
  const Extended PrintW = PrintableWidth() * vq01cm;
  const Extended PrintH = PrintableHeight() * vq01cm;
  SetWidth(PrintW);
  SetHeight(PrintH);
  TvqrComponent::AlignChildren();
  for (TvqrComponent* Child : Objects()) {
    auto* Band = vqrAs<TvqrBand>(Child);
    if (!Band) continue;
    const bool PageWide = vqrAs<TvqrNullBand>(Band) || vqrAs<TvqrReportSummary>(Band) ||
                          vqrAs<TvqrPageHeader>(Band) || vqrAs<TvqrPageFooter>(Band) ||
                          vqrAs<TvqrReportTitle>(Band) || vqrAs<TvqrOverlay>(Band);
    // Vertical bands run from their Top to the printable bottom. In a multi-column page,
    // horizontal bands that are not page-wide get one column's width. All others stretch from
    // their Left to the printable right edge.
    if (Band->Vertical())
      Band->SetHeight(PrintH - Band->Top());
    else if (FColumns > 1 && !PageWide)
      Band->SetWidth(FColumnWidth * vq01cm);
    else
      Band->SetWidth(Width() - Band->Left());
    // Each band is sized before it aligns its own children, so they see its new size.
    Band->AlignChildren();
  }
  // The page returns to the whole paper size in rounded pixels after its bands are aligned.
  UpdateDimensions();
}

void TvqrReportPage::Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
                          Extended OffsetY) {
  // The view is resized on every call, even when nothing is drawn, so its size always follows the
  // current paper and margins.
  FBackPicture->SetWidth(PrintableWidth() * vq01cm);
  FBackPicture->SetHeight(PrintableHeight() * vq01cm);
  if (!FBackPictureVisible || (IsPrinting() && !FBackPicturePrintable)) return;
  // The margins are turned from millimetres into pixels and then scaled, so the picture starts at
  // the printable area's corner.
  FBackPicture->Draw(Canvas, ScaleX, ScaleY, OffsetX + ScaleX * FLeftMargin * vq01cm,
                     OffsetY + ScaleY * FTopMargin * vq01cm);
}
