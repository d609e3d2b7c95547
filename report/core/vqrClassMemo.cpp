// vqrClassMemo.cpp - the text object's model: published lists, stored rules, styles and Diff.
#include "report/core/vqrClassMemo.h"

#include <charconv>

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrMemoBrackets.h"
#include "report/core/vqrXML.h"

using namespace vqrclass_detail;

namespace {

using M = TvqrCustomMemoView;

// The view properties the text objects publish (TvqrView leaves them to its descendants).
template <class T>
void ViewSet(TClassBuilder<T>& C, bool WithData) {
  // Publishes the view properties shared by the text objects, each with its default where one is
  // given. WithData adds the three data-binding properties between Cursor and Frame.
  C.Property("BrushStyle", &TvqrView::BrushStyle, &TvqrView::SetBrushStyle, bsSolid)
      .Property("Color", &TvqrView::Color, &TvqrView::SetColor, clNone)
      .Property("Cursor", &TvqrView::Cursor, &TvqrView::SetCursor, 0);
  if (WithData)
    C.Property("DataField", &TvqrView::DataField, &TvqrView::SetDataField)
        .Property("DataSet", &TvqrView::DataSet, &TvqrView::SetDataSet)
        .Property("DataSetName", &TvqrView::DataSetName, &TvqrView::SetDataSetName);
  C.Property("Frame", &TvqrView::Frame, &TvqrView::SetFrame)
      .Property("TagStr", &TvqrView::TagStr, &TvqrView::SetTagStr)
      .Property("URL", &TvqrView::URL, &TvqrView::SetURL);
}

// The text object's published list; the system text leaves out the data binding, the
// expression and the wrapping options.
template <class T>
void MemoProps(TClassBuilder<T>& C, bool Full) {
  // The full text object publishes the whole view set ahead of its own properties. The system text
  // leaves out the data binding and instead publishes BrushStyle, Color and Frame one by one among
  // its own properties.
  if (Full) ViewSet(C, true);
  C.Property("AutoWidth", &M::AutoWidth, &M::SetAutoWidth, false);
  if (Full)
    C.Property("AllowExpressions", &M::AllowExpressions, &M::SetAllowExpressions, true)
        .Property("AllowHTMLTags", &M::AllowHTMLTags, &M::SetAllowHTMLTags, false);
  else
    C.Property("BrushStyle", &TvqrView::BrushStyle, &TvqrView::SetBrushStyle, bsSolid);
  // Stored names a predicate that decides whether the value is written. CharSpacing is written
  // only when it is non-zero.
  C.Property("CharSpacing", &M::CharSpacing, &M::SetCharSpacing).Stored(&M::IsCharSpacingStored);
  if (Full) C.Property("Clipped", &M::Clipped, &M::SetClipped, true);
  if (!Full) C.Property("Color", &TvqrView::Color, &TvqrView::SetColor, clNone);
  C.Property("DisplayFormat", &M::DisplayFormat, &M::SetDisplayFormat);
  if (Full)
    C.Property("ExpressionDelimiters", &M::ExpressionDelimiters, &M::SetExpressionDelimiters)
        .Stored(&M::IsExpressionDelimitersStored)
        .Property("FlowTo", &M::FlowTo, &M::SetFlowTo)
        .Property("FirstParaBreak", &M::FirstParaBreak, &M::SetFirstParaBreak, false);
  C.Property("Font", &TvqrComponent::Font, &TvqrComponent::SetFont)
      .Stored(&TvqrComponent::IsFontStored);
  if (!Full) C.Property("Frame", &TvqrView::Frame, &TvqrView::SetFrame);
  // GapX is written only when it is not 2, and GapY only when it is not 1. These match the field
  // initialisers, so an object left at its defaults writes neither.
  C.Property("GapX", &M::GapX, &M::SetGapX)
      .Stored(&M::IsGapXStored)
      .Property("GapY", &M::GapY, &M::SetGapY)
      .Stored(&M::IsGapYStored)
      .Property("HAlign", &M::HAlign, &M::SetHAlign, haLeft)
      .Property("HideZeros", &M::HideZeros, &M::SetHideZeros, false)
      .Property("Highlight", &M::Highlight, &M::SetHighlight)
      .Stored(&M::IsHighlightStored);
  if (Full)
    C.Property("LastParaBreak", &M::LastParaBreak, &M::SetLastParaBreak, false)
        .Property("LineSpacing", &M::LineSpacing, &M::SetLineSpacing)
        .Stored(&M::IsLineSpacingStored);
  C.Property("Memo", &M::Memo, &M::SetMemo);
  if (Full)
    C.Property("ParagraphGap", &M::ParagraphGap, &M::SetParagraphGap)
        .Stored(&M::IsParagraphGapStored);
  // ParentFont defaults to true, so it is written only after a font of the object's own has ended
  // it.
  C.Property("ParentFont", &TvqrComponent::ParentFont, &TvqrComponent::SetParentFont, true)
      .Property("Rotation", &M::Rotation, &M::SetRotation, 0)
      .Property("RTLReading", &M::RTLReading, &M::SetRTLReading, false)
      .Property("Style", &M::Style, &M::SetStyle)
      .Property("SuppressRepeated", &M::SuppressRepeated, &M::SetSuppressRepeated, false);
  if (Full)
    C.Property("Underlines", &M::Underlines, &M::SetUnderlines, false)
        .Property("UseDefaultCharset", &M::UseDefaultCharset, &M::SetUseDefaultCharset, false)
        .Property("WordBreak", &M::WordBreak, &M::SetWordBreak, false);
  C.Property("WordWrap", &M::WordWrap, &M::SetWordWrap, true);
  if (Full) C.Property("Wysiwyg", &M::Wysiwyg, &M::SetWysiwyg, true);
  C.Property("VAlign", &M::VAlign, &M::SetVAlign, vaTop);
}

}  // namespace

// The published lists sit on the two published classes; the common base publishes only what
// the stretchable view does.
REGISTER_CLASS(TvqrCustomMemoView) {}
// The published text object gets the full list.
REGISTER_CLASS(TvqrMemoView) { MemoProps(Class, true); }
// The system text gets the reduced list.
REGISTER_CLASS(TvqrSysMemoView) { MemoProps(Class, false); }

// =============================================================================================
// TvqrCustomMemoView
// =============================================================================================

TvqrCustomMemoView::TvqrCustomMemoView(TComponent* AOwner)
    : TvqrStretcheable(AOwner) {
  // Takes csDefaultDiff out of the style set that the stretchable base starts with.
  SetvqComponentStyle(vqComponentStyle() - TvqrComponentStyle{csDefaultDiff});
}

TvqrCustomMemoView::~TvqrCustomMemoView() = default;

// For two or more lines, FMemo.Text() ends every line with CR LF. For lines "a" and "b" it gives
// "a\r\nb\r\n", which is cut to "a\r\nb". With no lines the result is empty and nothing is cut.
String TvqrCustomMemoView::Text() const {
  // One line is the text itself: joining it with a break and cutting the break off again
  // gives the same.
  if (FMemo.Count() == 1) return FMemo.Get(0);
  String Result = FMemo.Text();
  // The size check keeps an empty or one-unit result from being cut.
  if (Result.size() >= 2 && Result.ends_with(u"\r\n")) Result.resize(Result.size() - 2);
  return Result;
}

void TvqrCustomMemoView::SetText(const String& Value) { FMemo.SetText(Value); }

void TvqrCustomMemoView::SetFlowTo(TvqrCustomMemoView* Value) {
  FFlowTo = Value;
  // Registering for free notification lets Notification clear FFlowTo when the target is
  // destroyed, so FFlowTo never points at a freed object.
  if (Value) Value->FreeNotification(this);
}

TvqrHighlight* TvqrCustomMemoView::Highlight() const {
  // FHighlight is mutable, so a const object can still create it on first use.
  if (!FHighlight) FHighlight = std::make_unique<TvqrHighlight>();
  return FHighlight.get();
}

bool TvqrCustomMemoView::IsHighlightStored() const {
  // A highlight is written only when it exists and its condition is not blank after trimming. A
  // highlight that was never asked for is never written.
  return FHighlight && !Trim(FHighlight->Condition()).empty();
}

void TvqrCustomMemoView::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  // Drops the flow target when that target is being removed.
  if (Operation == opRemove && AComponent == FFlowTo) FFlowTo = nullptr;
}

namespace {

// ` v="number"`: a whole number as written, any other exactly (the shortest text that reads
// back as the same double), with "." whatever the locale.
void AppendNumberAttr(String& Out, const Variant& V) {
  // 40 characters hold any Int64 (at most 20) and the shortest round-trip form of a double.
  // std::to_chars ignores the locale. For example, 1234 gives ` v="1234"` and 0.1 gives `
  // v="0.1"`.
  char Digits[40];
  const bool Whole = VarIsOrdinal(V);
  const char* End = Whole ? std::to_chars(Digits, Digits + sizeof Digits, V.AsInt64()).ptr
                          : std::to_chars(Digits, Digits + sizeof Digits, V.AsDouble()).ptr;
  Out += u" v=\"";
  // Every character from to_chars is ASCII, so widening each one to char16_t is enough.
  for (const char* C = Digits; C != End; ++C) Out += static_cast<char16_t>(*C);
  Out += u'"';
}

const String& DefaultDelimiters() {
  // A function-local static, so ExpressionDelimiters can return a reference without storing the
  // default in the object.
  static const String Default = u"[,]";
  return Default;
}
}  // namespace

const String& TvqrCustomMemoView::ExpressionDelimiters() const {
  // When FOwnDelimiters is off, the stored slot is empty and the shared default is returned.
  return FOwnDelimiters ? FTexts.Get(txDelimiters) : DefaultDelimiters();
}

void TvqrCustomMemoView::SetExpressionDelimiters(const String& Value) {
  // A value equal to "[,]" clears the slot and turns FOwnDelimiters off. Such a value then reads
  // back as the default and is not stored. "<%,%>" is kept as the object's own.
  const bool Own = Value != DefaultDelimiters();
  FTexts.Set(txDelimiters, Own ? Value : vqrEmptyText());
  FOwnDelimiters = Own;
}

void TvqrCustomMemoView::SetStyle(const String& Value) {
  FTexts.Set(txStyle, Value);
  // The name is stored first. The style is applied only when the object belongs to a report. A
  // name the sheet lacks makes Find give nothing, and ApplyStyle then leaves the object unchanged.
  if (TvqrReport* R = Report()) ApplyStyle(R->Styles()->Find(Value));
}

void TvqrCustomMemoView::ApplyStyle(TvqrStyleItem* Item) {
  // A null item means there is no matching style, so the colour, font and frame stay as they are.
  if (!Item) return;
  SetColor(Item->Color());
  SetFont(Item->Font());
  Frame()->Assign(Item->Frame());
}

String TvqrCustomMemoView::GetComponentText() const {
  String Result = Text();
  // The text is returned unchanged when expressions are off or it has no "[", which avoids making
  // an upper-case copy.
  if (!FAllowExpressions || Result.find(u'[') == String::npos) return Result;
  const std::size_t P = UpperCase(Result).find(u"[TOTALPAGES]");
  // 12 is the length of "[TOTALPAGES]". With TotalPages 5, "Page of [TotalPages]" becomes "Page of
  // 5".
  if (P != String::npos) Result.replace(P, 12, IntToStr(TotalPages));
  return Result;
}

String TvqrCustomMemoView::GetDescription() const { return ResText(u"obText"); }

void TvqrCustomMemoView::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  // Ref is null when the reference is missing or is not a text object. In that case only the
  // view's differences, the text and the paragraph flags are written.
  AppendViewDiff(Out, AComponent);
  auto* Ref = vqrAs<TvqrCustomMemoView>(AComponent);
  if (Ref) {
    if (FAutoWidth != Ref->FAutoWidth) AddAttr(Out, u"AutoWidth", BoolText(FAutoWidth));
    if (FloatsDiffer(FCharSpacing, Ref->FCharSpacing))
      AddFloatAttr(Out, u"CharSpacing", FCharSpacing);
    if (FloatsDiffer(FGapX, Ref->FGapX)) AddFloatAttr(Out, u"GapX", FGapX);
    if (FloatsDiffer(FGapY, Ref->FGapY)) AddFloatAttr(Out, u"GapY", FGapY);
    if (FHAlign != Ref->FHAlign) AddIntAttr(Out, u"HAlign", static_cast<int>(FHAlign));
    if (HighlightActive() != Ref->HighlightActive())
      AddAttr(Out, u"Highlight.Active", BoolText(HighlightActive()));
    if (FloatsDiffer(FLineSpacing, Ref->FLineSpacing))
      AddFloatAttr(Out, u"LineSpacing", FLineSpacing);
    if (FUseDefaultCharset != Ref->FUseDefaultCharset)
      AddAttr(Out, u"UseDefaultCharset", BoolText(FUseDefaultCharset));
  }
  // The text as Text() gives it (the lines joined by CR LF), encoded without a joined copy.
  Out += u" u=\"";
  // With no lines the attribute is u="". The CR LF between lines goes through the encoder as well.
  for (int I = 0; I < FMemo.Count(); ++I) {
    if (I > 0) AppendEncodedXMLValue(Out, u"\r\n");
    AppendEncodedXMLValue(Out, FMemo.Line(I));
  }
  Out += u'"';
  if (Ref) {
    if (FloatsDiffer(FParagraphGap, Ref->FParagraphGap))
      AddFloatAttr(Out, u"ParagraphGap", FParagraphGap);
    if (FRotation != Ref->FRotation) AddIntAttr(Out, u"Rotation", FRotation);
    if (FRTLReading != Ref->FRTLReading) AddAttr(Out, u"RTLReading", BoolText(FRTLReading));
    if (FUnderlines != Ref->FUnderlines) AddAttr(Out, u"Underlines", BoolText(FUnderlines));
    if (FVAlign != Ref->FVAlign) AddIntAttr(Out, u"VAlign", static_cast<int>(FVAlign));
    if (FWordWrap != Ref->FWordWrap) AddAttr(Out, u"WordWrap", BoolText(FWordWrap));
    // A text showing one number has the number's format as its display format.
    const TvqrFormat* Shown = ShownNumberFormat();
    // Compares the shown number's format against the reference's DisplayFormat, because the
    // prepared object takes that format as its own.
    const TvqrFormat* F = Shown ? Shown : &FDisplayFormat;
    const TvqrFormat* RF = &Ref->FDisplayFormat;
    if (F->Kind() != RF->Kind())
      AddIntAttr(Out, u"DisplayFormat.Kind", static_cast<int>(F->Kind()));
    if (F->DecimalSeparator() != RF->DecimalSeparator())
      AddTextAttr(Out, u"DisplayFormat.DecimalSeparator", F->DecimalSeparator());
    if (F->ThousandSeparator() != RF->ThousandSeparator())
      AddTextAttr(Out, u"DisplayFormat.ThousandSeparator", F->ThousandSeparator());
    if (F->FormatStr() != RF->FormatStr())
      AddTextAttr(Out, u"DisplayFormat.FormatStr", F->FormatStr());
    // The v attribute carries the number itself only when the text is confirmed to still show that
    // number.
    if (Shown) AppendNumberAttr(Out, Value());
  }
  // The paragraph flags are written only when set, with no reference comparison.
  if (FFirstParaBreak) AddAttr(Out, u"FirstParaBreak", u"1");
  if (FLastParaBreak) AddAttr(Out, u"LastParaBreak", u"1");
  // The next part of a split text starts with the break this part ended in.
  FFirstParaBreak = FLastParaBreak;
  // FFirstParaBreak and FLastParaBreak are mutable, so this const method can move the flags on for
  // the next part.
  FLastParaBreak = false;
}

String TvqrSysMemoView::GetDescription() const { return ResText(u"obSysText"); }
