// vqrClassViews.cpp - frames, highlights, formats and the view model with its Diff texts;
// the shape and the subreport. Drawing is in vqrClassViewsDraw.cpp.
#include "report/core/vqrClassViews.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrNumberFormat.h"
#include "report/core/vqrXML.h"

using namespace vqrclass_detail;
using namespace std::string_view_literals;

// A line's colour, style and width are stored only where they differ from its frame's, so a frame
// with uniform lines writes none of them.
REGISTER_CLASS(TvqrFrameLine) {
  Class.Property("Color", &TvqrFrameLine::Color, &TvqrFrameLine::SetColor)
      .Stored(&TvqrFrameLine::IsColorStored)
      .Property("Style", &TvqrFrameLine::Style, &TvqrFrameLine::SetStyle)
      .Stored(&TvqrFrameLine::IsStyleStored)
      .Property("Width", &TvqrFrameLine::Width, &TvqrFrameLine::SetWidth)
      .Stored(&TvqrFrameLine::IsWidthStored);
}

// The four lines are listed after the frame-wide Color, Style and Width, whose setters overwrite
// every line.
REGISTER_CLASS(TvqrFrame) {
  Class.Property("Color", &TvqrFrame::Color, &TvqrFrame::SetColor, 0)
      .Property("DropShadow", &TvqrFrame::DropShadow, &TvqrFrame::SetDropShadow, false)
      .Property("ShadowColor", &TvqrFrame::ShadowColor, &TvqrFrame::SetShadowColor, 0)
      .Property("ShadowWidth", &TvqrFrame::ShadowWidth, &TvqrFrame::SetShadowWidth)
      .Stored(&TvqrFrame::IsShadowWidthStored)
      .Property("Style", &TvqrFrame::Style, &TvqrFrame::SetStyle, fsSolid)
      .Property("Typ", &TvqrFrame::Typ, &TvqrFrame::SetTyp)
      .Stored(&TvqrFrame::IsTypStored)
      .Property("Width", &TvqrFrame::Width, &TvqrFrame::SetWidth)
      .Stored(&TvqrFrame::IsWidthStored)
      .Property("LeftLine", &TvqrFrame::LeftLine, &TvqrFrame::SetLeftLine)
      .Property("TopLine", &TvqrFrame::TopLine, &TvqrFrame::SetTopLine)
      .Property("RightLine", &TvqrFrame::RightLine, &TvqrFrame::SetRightLine)
      .Property("BottomLine", &TvqrFrame::BottomLine, &TvqrFrame::SetBottomLine);
}

// A highlight defaults to inactive with no fill colour.
REGISTER_CLASS(TvqrHighlight) {
  Class.Property("Active", &TvqrHighlight::Active, &TvqrHighlight::SetActive, false)
      .Property("Font", &TvqrHighlight::Font, &TvqrHighlight::SetFont)
      .Property("Color", &TvqrHighlight::Color, &TvqrHighlight::SetColor, clNone)
      .Property("Condition", &TvqrHighlight::Condition, &TvqrHighlight::SetCondition);
}

REGISTER_CLASS(TvqrFormat) {
  Class.Property("DecimalSeparator", &TvqrFormat::DecimalSeparator,
                 &TvqrFormat::SetDecimalSeparator)
      .Property("FormatStr", &TvqrFormat::FormatStr, &TvqrFormat::SetFormatStr)
      .Property("Kind", &TvqrFormat::Kind, &TvqrFormat::SetKind, fkText)
      .Property("ThousandSeparator", &TvqrFormat::ThousandSeparator,
                &TvqrFormat::SetThousandSeparator);
}

// Geometry, visibility, restrictions and events come from the base classes but are published here
// for every view.
REGISTER_CLASS(TvqrView) {
  Class.Property("Align", &TvqrView::Align, &TvqrView::SetAlign, baNone)
      .Property("Printable", &TvqrView::Printable, &TvqrView::SetPrintable, true)
      .Property("ShiftMode", &TvqrView::ShiftMode, &TvqrView::SetShiftMode, smAlways)
      .Property("Left", &TvqrComponent::Left, &TvqrComponent::SetLeft)
      .Property("Top", &TvqrComponent::Top, &TvqrComponent::SetTop)
      .Property("Width", &TvqrComponent::Width, &TvqrComponent::SetWidth)
      .Property("Height", &TvqrComponent::Height, &TvqrComponent::SetHeight)
      .Property("GroupIndex", &TvqrComponent::GroupIndex, &TvqrComponent::SetGroupIndex, 0)
      .Property("Restrictions", &TvqrComponent::Restrictions, &TvqrComponent::SetRestrictions,
                TvqrRestrictions())
      .Property("Visible", &TvqrComponent::Visible, &TvqrComponent::SetVisible, true)
      .Property("OnAfterData", &TvqrReportComponent::OnAfterData,
                &TvqrReportComponent::SetOnAfterData)
      .Property("OnAfterPrint", &TvqrReportComponent::OnAfterPrint,
                &TvqrReportComponent::SetOnAfterPrint)
      .Property("OnBeforePrint", &TvqrReportComponent::OnBeforePrint,
                &TvqrReportComponent::SetOnBeforePrint)
      .Property("OnPreviewClick", &TvqrReportComponent::OnPreviewClick,
                &TvqrReportComponent::SetOnPreviewClick)
      .Property("OnPreviewDblClick", &TvqrReportComponent::OnPreviewDblClick,
                &TvqrReportComponent::SetOnPreviewDblClick)
      .Property("Hint", &TvqrView::Hint, &TvqrView::SetHint)
      .Property("ShowHint", &TvqrView::ShowHint, &TvqrView::SetShowHint, false);
}

REGISTER_CLASS(TvqrStretcheable) {
  Class.Property("StretchMode", &TvqrStretcheable::StretchMode, &TvqrStretcheable::SetStretchMode,
                 smDontStretch);
}

// Shape defaults to a rectangle. Shape and Curve are published for the shape view alone.
REGISTER_CLASS(TvqrShapeView) {
  Class.Property("BrushStyle", &TvqrView::BrushStyle, &TvqrView::SetBrushStyle, bsSolid)
      .Property("Color", &TvqrView::Color, &TvqrView::SetColor, clNone)
      .Property("Cursor", &TvqrView::Cursor, &TvqrView::SetCursor, 0)
      .Property("Curve", &TvqrShapeView::Curve, &TvqrShapeView::SetCurve, 0)
      .Property("Frame", &TvqrView::Frame, &TvqrView::SetFrame)
      .Property("Shape", &TvqrShapeView::Shape, &TvqrShapeView::SetShape,
                TvqrShapeKind::skRectangle)
      .Property("TagStr", &TvqrView::TagStr, &TvqrView::SetTagStr)
      .Property("URL", &TvqrView::URL, &TvqrView::SetURL);
}

REGISTER_CLASS(TvqrSubreport) {
  Class.Property("Page", &TvqrSubreport::Page, &TvqrSubreport::SetPage)
      .Property("PrintOnParent", &TvqrSubreport::PrintOnParent, &TvqrSubreport::SetPrintOnParent,
                false);
}

// Packs the frame sides into the number written as Frame.Typ: left 1, right 2, top 4, bottom 8.
// Left plus bottom gives 9, and all four give 15.
int FrameTypBits(TvqrFrameTypes Typ) {
  return (Typ.Contains(ftLeft) ? 1 : 0) | (Typ.Contains(ftRight) ? 2 : 0) |
         (Typ.Contains(ftTop) ? 4 : 0) | (Typ.Contains(ftBottom) ? 8 : 0);
}

// =============================================================================================
// Frame lines and frames
// =============================================================================================

void TvqrFrameLine::Assign(TPersistent* Source) {
  // Only colour, style and width are copied; the line keeps its own frame pointer.
  auto* Src = vqrAs<TvqrFrameLine>(Source);
  if (!Src) return inherited::Assign(Source);
  FColor = Src->FColor;
  FStyle = Src->FStyle;
  FWidth = Src->FWidth;
}

// A line without a frame always stores. Otherwise only a value differing from the frame's is
// stored, with width compared exactly.
bool TvqrFrameLine::IsColorStored() const { return !FFrame || FColor != FFrame->Color(); }
bool TvqrFrameLine::IsStyleStored() const { return !FFrame || FStyle != FFrame->Style(); }
bool TvqrFrameLine::IsWidthStored() const { return !FFrame || FWidth != FFrame->Width(); }

// When a frame-wide value changed from the template, the line writes that value only where it
// differs from its own frame, because the frame setter already set every line. Otherwise it writes
// where it differs from the template's line. Names are LineName plus a suffix, such as
// "Frame.LeftLine.Color".
void TvqrFrameLine::AppendDiff(String& Out, const TvqrFrameLine* ALine,
                               std::u16string_view LineName, bool ColorChanged,
                               bool StyleChanged, bool WidthChanged) const {
  const bool ColorDiffers = ColorChanged ? IsColorStored() : FColor != ALine->FColor;
  if (ColorDiffers) AddIntAttr(Out, LineName, FColor, u".Color");
  const bool StyleDiffers = StyleChanged ? IsStyleStored() : FStyle != ALine->FStyle;
  if (StyleDiffers) AddIntAttr(Out, LineName, static_cast<int>(FStyle), u".Style");
  // With template width 1 and this frame at 2, a left line of 2 writes no LeftLine.Width, but a
  // left line of 3 does. Without a frame, a changed frame width writes nothing.
  const bool WidthDiffers = WidthChanged ? (FFrame && FloatsDiffer(FWidth, FFrame->Width()))
                                         : FloatsDiffer(FWidth, ALine->FWidth);
  if (WidthDiffers) AddFloatAttr(Out, LineName, FWidth, u".Width");
}

TvqrFrame::TvqrFrame() = default;

TvqrFrame::~TvqrFrame() = default;

// Fields are copied directly, bypassing the setters, so each line keeps the source line's own
// values.
void TvqrFrame::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrFrame>(Source);
  if (!Src) return inherited::Assign(Source);
  FColor = Src->FColor;
  FDropShadow = Src->FDropShadow;
  FShadowWidth = Src->FShadowWidth;
  FShadowColor = Src->FShadowColor;
  FStyle = Src->FStyle;
  FTyp = Src->FTyp;
  FWidth = Src->FWidth;
  FLeftLine.Assign(&Src->FLeftLine);
  FTopLine.Assign(&Src->FTopLine);
  FRightLine.Assign(&Src->FRightLine);
  FBottomLine.Assign(&Src->FBottomLine);
}

// This setter and the style and width setters below push the value to all four lines, so any
// per-line value must be set afterwards.
void TvqrFrame::SetColor(TColor Value) {
  FColor = Value;
  for (TvqrFrameLine* L : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine})
    L->SetColor(Value);
}

void TvqrFrame::SetStyle(TvqrFrameStyle Value) {
  FStyle = Value;
  for (TvqrFrameLine* L : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine})
    L->SetStyle(Value);
}

void TvqrFrame::SetWidth(Extended Value) {
  FWidth = Value;
  for (TvqrFrameLine* L : {&FLeftLine, &FTopLine, &FRightLine, &FBottomLine})
    L->SetWidth(Value);
}

// Returns the attribute text of every value that differs from AFrame, or empty when they match.
String TvqrFrame::Diff(const TvqrFrame* AFrame) const {
  String Out;
  AppendDiff(Out, AFrame);
  return Out;
}

void TvqrFrame::AppendDiff(String& Out, const TvqrFrame* AFrame) const {
  // The frame-wide change flags are worked out once and passed to each line.
  const bool ColorChanged = FColor != AFrame->FColor;
  const bool StyleChanged = FStyle != AFrame->FStyle;
  const bool WidthChanged = FloatsDiffer(FWidth, AFrame->FWidth);
  if (ColorChanged) AddIntAttr(Out, u"Frame.Color", FColor);
  if (FDropShadow != AFrame->FDropShadow) AddAttr(Out, u"Frame.DropShadow", BoolText(FDropShadow));
  if (FShadowColor != AFrame->FShadowColor) AddIntAttr(Out, u"Frame.ShadowColor", FShadowColor);
  if (FloatsDiffer(FShadowWidth, AFrame->FShadowWidth))
    AddFloatAttr(Out, u"Frame.ShadowWidth", FShadowWidth);
  if (StyleChanged) AddIntAttr(Out, u"Frame.Style", static_cast<int>(FStyle));
  // The side set is compared as a whole and written in FrameTypBits form.
  if (!(FTyp == AFrame->FTyp)) AddIntAttr(Out, u"Frame.Typ", FrameTypBits(FTyp));
  if (WidthChanged) AddFloatAttr(Out, u"Frame.Width", FWidth);
  // With the frame's own colour, style and width kept, a line writes only where it differs
  // from its template line: the usual frame, equal to its template, writes none.
  auto Same = [](const TvqrFrameLine& A, const TvqrFrameLine& B) {
    return A.Color() == B.Color() && A.Style() == B.Style() && !FloatsDiffer(A.Width(), B.Width());
  };
  if (!ColorChanged && !StyleChanged && !WidthChanged && Same(FLeftLine, AFrame->FLeftLine) &&
      Same(FTopLine, AFrame->FTopLine) && Same(FRightLine, AFrame->FRightLine) &&
      Same(FBottomLine, AFrame->FBottomLine))
    return;
  FLeftLine.AppendDiff(Out, &AFrame->FLeftLine, u"Frame.LeftLine"sv, ColorChanged, StyleChanged,
                       WidthChanged);
  FTopLine.AppendDiff(Out, &AFrame->FTopLine, u"Frame.TopLine"sv, ColorChanged, StyleChanged,
                      WidthChanged);
  FRightLine.AppendDiff(Out, &AFrame->FRightLine, u"Frame.RightLine"sv, ColorChanged,
                        StyleChanged, WidthChanged);
  FBottomLine.AppendDiff(Out, &AFrame->FBottomLine, u"Frame.BottomLine"sv, ColorChanged,
                         StyleChanged, WidthChanged);
}

// =============================================================================================
// Highlight and format
// =============================================================================================

TvqrHighlight::TvqrHighlight() {
  // A highlight's font defaults to 10-point Arial with colour 255 and charset 1.
  FFont.SetName(u"Arial");
  FFont.SetSize(10);
  FFont.SetColor(255);
  FFont.SetCharset(1);
}

TvqrHighlight::~TvqrHighlight() = default;

// Font, colour and condition are copied; Active is left unchanged.
void TvqrHighlight::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrHighlight>(Source);
  if (!Src) return inherited::Assign(Source);
  FFont.Assign(&Src->FFont);
  FColor = Src->FColor;
  FCondition = Src->FCondition;
}

// FormatStr is parsed on first use, and the result is kept until FormatStr changes. The returned
// reference lasts only until a later call replaces the cached object.
const TvqrNumberFormat& TvqrFormat::NumberFormat() const {
  if (!FNumberFormat || FNumberFormat->Pattern() != FFormatStr)
    FNumberFormat = std::make_shared<const TvqrNumberFormat>(FFormatStr);
  return *FNumberFormat;
}

void TvqrFormat::Assign(TPersistent* Source) {
  auto* Src = vqrAs<TvqrFormat>(Source);
  if (!Src) return inherited::Assign(Source);
  FDecimalSeparator = Src->FDecimalSeparator;
  FThousandSeparator = Src->FThousandSeparator;
  FFormatStr = Src->FFormatStr;
  FKind = Src->FKind;
  // Each assignment from another format increments FChanges.
  ++FChanges;
}

// =============================================================================================
// TvqrView
// =============================================================================================

TvqrView::TvqrView(TComponent* AOwner)
    : TvqrReportComponent(AOwner) {
  // Every view starts with csDefaultDiff set; the shape view clears it again.
  SetvqComponentStyle(vqComponentStyle() + TvqrComponentStyle{csDefaultDiff});
}

TvqrView::~TvqrView() = default;

void TvqrView::SetDataSet(TvqrDataSet* Value) { FDataSet.Set(Value, this); }

String TvqrView::DataSetName() const { return FDataSet.Name(); }

void TvqrView::SetDataSetName(const String& Value) { FDataSet.SetName(Value, this); }

// True only when a dataset is bound and the field name is not empty.
bool TvqrView::IsDataField() const { return FDataSet.DataSet && !FDataField.empty(); }

void TvqrView::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // A removed component is passed to the dataset link so it can drop any reference to it.
  if (Operation == opRemove) FDataSet.Removed(AComponent);
}

void TvqrView::BeforePrint() {
  inherited::BeforePrint();
  // TagStr and URL are saved here and restored in AfterPrint, so changes made while printing do
  // not outlast the print.
  FTexts.Set(txSavedTagStr, FTagStr);
  FTexts.Set(txSavedURL, URL());
}

void TvqrView::AfterPrint() {
  inherited::AfterPrint();
  FTagStr = FTexts.Get(txSavedTagStr);
  SetURL(FTexts.Get(txSavedURL));
}

String TvqrView::GetDescription() const { return ClassName(); }

// Base attributes are always written. The view's attributes follow only when AComponent is a view,
// each where it differs, with the frame's attributes inline.
void TvqrView::AppendViewDiff(String& Out, TvqrComponent* AComponent) const {
  AppendBaseAttributes(Out, AComponent);
  auto* Ref = vqrAs<TvqrView>(AComponent);
  if (!Ref) return;
  if (FBrushStyle != Ref->FBrushStyle)
    AddIntAttr(Out, u"BrushStyle", static_cast<int>(FBrushStyle));
  if (FAlign != Ref->FAlign) AddIntAttr(Out, u"Align", static_cast<int>(FAlign));
  if (FColor != Ref->FColor) AddIntAttr(Out, u"Color", FColor);
  FFrame.AppendDiff(Out, &Ref->FFrame);
  if (FCursor != Ref->FCursor) AddIntAttr(Out, u"Cursor", FCursor);
  if (FPrintable != Ref->FPrintable) AddAttr(Out, u"Printable", BoolText(FPrintable));
  if (FTagStr != Ref->FTagStr) AddTextAttr(Out, u"TagStr", FTagStr);
  if (URL() != Ref->URL()) AddTextAttr(Out, u"URL", URL());
}

void TvqrView::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  AppendViewDiff(Out, AComponent);
}

// =============================================================================================
// Shape and subreport
// =============================================================================================

TvqrShapeView::TvqrShapeView(TComponent* AOwner) : TvqrView(AOwner) {
  SetvqComponentStyle(vqComponentStyle() - TvqrComponentStyle{csDefaultDiff});
}

// Flags selects the shape kind when it is no greater than skDiagonal2; a larger value keeps the
// shape the view was created with.
TvqrShapeView* TvqrShapeView::DesignCreate(TComponent* AOwner, Word Flags) {
  auto* Shape = TvqrComponent::DesignCreate<TvqrShapeView>(AOwner);
  if (Flags <= TvqrShapeKind::skDiagonal2) Shape->SetShape(static_cast<TvqrShapeKind>(Flags));
  return Shape;
}

void TvqrShapeView::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  AppendViewDiff(Out, AComponent);
  auto* Ref = vqrAs<TvqrShapeView>(AComponent);
  // Shape is compared only against another shape view.
  if (Ref && FShape != Ref->FShape) AddIntAttr(Out, u"Shape", static_cast<int>(FShape));
}

String TvqrShapeView::GetDescription() const { return ResText(u"obShape"); }

TvqrSubreport::TvqrSubreport(TComponent* AOwner) : TvqrView(AOwner) {
  // A subreport is hidden in preview and starts framed on all four sides, with an 8-point Tahoma
  // font and colour 12632256.
  SetvqComponentStyle(vqComponentStyle() - TvqrComponentStyle{csPreviewVisible});
  TvqrFrameTypes All;
  All << ftLeft << ftRight << ftTop << ftBottom;
  Frame()->SetTyp(All);
  Font()->SetName(u"Tahoma");
  Font()->SetSize(8);
  SetColor(12632256);
}

TvqrSubreport::~TvqrSubreport() {
  // The page's back link is cleared so it does not point at a destroyed subreport.
  if (FPage) FPage->SetSubReport(nullptr);
}

void TvqrSubreport::SetPage(TvqrReportPage* Value) {
  // Replacing the page unlinks the old one. The new page is linked back and registered for free
  // notification, so Notification clears FPage if the page is destroyed first. A null value only
  // unlinks.
  if (FPage && FPage != Value) FPage->SetSubReport(nullptr);
  FPage = Value;
  if (Value) {
    Value->SetSubReport(this);
    Value->FreeNotification(this);
  }
}

void TvqrSubreport::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // The removed page is forgotten without calling back into it.
  if (Operation == opRemove && AComponent == FPage) FPage = nullptr;
}

String TvqrSubreport::GetDescription() const { return ResText(u"obSubRep"); }
