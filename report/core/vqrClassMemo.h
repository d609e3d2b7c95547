// vqrClassMemo.h - the text object: TvqrCustomMemoView (published as TvqrMemoView) and the
// system text TvqrSysMemoView; their fields, defaults, stored rules, styles and Diff.
//
// Evaluating the text during a run (GetData, FormatData, macros), measuring, splitting and
// drawing the text belong to the engine's text units and override the hooks here.
#pragma once

#include <memory>
#include <vector>

#include "platform/rtl/Variants.h"
#include "report/core/vqrClassViews.h"
#include "report/core/vqrUnicodeUtils.h"
#include "report/core/vqrXMLSerializer.h"

class TvqrStyleItem;
class TvqrDrawText;
struct TvqrMemoBracket;
struct TvqrMemoBrackets;

VORENTA_ENUM(TvqrHAlign, haLeft, haRight, haCenter, haBlock);
VORENTA_ENUM(TvqrVAlign, vaTop, vaBottom, vaCenter);

class TvqrCustomMemoView : public TvqrStretcheable, public IvqrSerializedText {
  VORENTA_CLASS(TvqrCustomMemoView, TvqrStretcheable)
public:
  explicit TvqrCustomMemoView(TComponent* AOwner);
  ~TvqrCustomMemoView() override;

  // --- the text -----------------------------------------------------------------------------
  TvqrWideStrings* Memo() const { return &FMemo; }
  void SetMemo(TStrings* Value) { FMemo.Assign(Value); }
  TvqrWideStrings* Lines() const { return &FMemo; }
  // The lines joined with CR LF, without the final line break.
  String Text() const;
  void SetText(const String& Value);
  String SerializedText() const override { return Text(); }
  void SetSerializedText(String Value) override { FMemo.SetText(std::move(Value)); }
  void SetSerializedNumber(std::u16string_view Number) override { SetShownNumberText(Number); }

  // --- properties (defaults as the constructor sets them) -----------------------------------
  bool AllowExpressions() const { return FAllowExpressions; }
  void SetAllowExpressions(bool Value) { FAllowExpressions = Value; }
  bool AllowHTMLTags() const { return FAllowHTMLTags; }
  void SetAllowHTMLTags(bool Value) { FAllowHTMLTags = Value; }
  bool AutoWidth() const { return FAutoWidth; }
  void SetAutoWidth(bool Value) { FAutoWidth = Value; }
  Extended CharSpacing() const { return FCharSpacing; }
  void SetCharSpacing(Extended Value) { FCharSpacing = Value; }
  bool Clipped() const { return FClipped; }
  void SetClipped(bool Value) { FClipped = Value; }
  // Set by the program, not stored: a text taller than the box that does not stretch keeps the
  // lines that fit wholly, instead of a line cut through at the box's edge.
  bool WholeLines() const { return FWholeLines; }
  void SetWholeLines(bool Value) { FWholeLines = Value; }
  TvqrFormat* DisplayFormat() const { return &FDisplayFormat; }
  void SetDisplayFormat(TvqrFormat* Value) { FDisplayFormat.Assign(Value); }
  const String& ExpressionDelimiters() const;
  void SetExpressionDelimiters(const String& Value);
  TvqrCustomMemoView* FlowTo() const { return FFlowTo; }
  void SetFlowTo(TvqrCustomMemoView* Value);
  bool FirstParaBreak() const { return FFirstParaBreak; }
  void SetFirstParaBreak(bool Value) { FFirstParaBreak = Value; }
  bool LastParaBreak() const { return FLastParaBreak; }
  void SetLastParaBreak(bool Value) { FLastParaBreak = Value; }
  Extended GapX() const { return FGapX; }
  void SetGapX(Extended Value) { FGapX = Value; }
  Extended GapY() const { return FGapY; }
  void SetGapY(Extended Value) { FGapY = Value; }
  TvqrHAlign HAlign() const { return FHAlign; }
  void SetHAlign(TvqrHAlign Value) { FHAlign = Value; }
  bool HideZeros() const { return FHideZeros; }
  void SetHideZeros(bool Value) { FHideZeros = Value; }
  // Made at the first call: until then the object reads as having the default highlight.
  TvqrHighlight* Highlight() const;
  void SetHighlight(TvqrHighlight* Value) { Highlight()->Assign(Value); }
  // Highlight()->Active() without making the highlight.
  bool HighlightActive() const { return FHighlight && FHighlight->Active(); }
  Extended LineSpacing() const { return FLineSpacing; }
  void SetLineSpacing(Extended Value) { FLineSpacing = Value; }
  Extended ParagraphGap() const { return FParagraphGap; }
  void SetParagraphGap(Extended Value) { FParagraphGap = Value; }
  int Rotation() const { return FRotation; }
  // Stores the value modulo 360, keeping its sign.
  void SetRotation(int Value) { FRotation = Value % 360; }
  bool RTLReading() const { return FRTLReading; }
  void SetRTLReading(bool Value) { FRTLReading = Value; }
  // Writing the name applies that style of the report's style sheet; a name the sheet lacks
  // is stored as it is.
  const String& Style() const { return FTexts.Get(txStyle); }
  void SetStyle(const String& Value);
  bool SuppressRepeated() const { return FSuppressRepeated; }
  void SetSuppressRepeated(bool Value) { FSuppressRepeated = Value; }
  bool Underlines() const { return FUnderlines; }
  void SetUnderlines(bool Value) { FUnderlines = Value; }
  bool UseDefaultCharset() const { return FUseDefaultCharset; }
  void SetUseDefaultCharset(bool Value) { FUseDefaultCharset = Value; }
  TvqrVAlign VAlign() const { return FVAlign; }
  void SetVAlign(TvqrVAlign Value) { FVAlign = Value; }
  bool WordBreak() const { return FWordBreak; }
  void SetWordBreak(bool Value) { FWordBreak = Value; }
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value) { FWordWrap = Value; }
  bool Wysiwyg() const { return FWysiwyg; }
  void SetWysiwyg(bool Value) { FWysiwyg = Value; }

  // --- stored rules -------------------------------------------------------------------------
  bool IsCharSpacingStored() const { return FCharSpacing != 0; }
  bool IsExpressionDelimitersStored() const { return FOwnDelimiters; }
  bool IsGapXStored() const { return FGapX != 2; }
  bool IsGapYStored() const { return FGapY != 1; }
  bool IsLineSpacingStored() const { return FLineSpacing != 2; }
  bool IsParagraphGapStored() const { return FParagraphGap != 0; }
  bool IsHighlightStored() const;

  // --- run state ----------------------------------------------------------------------------
  const Variant& Value() const { return FValue; }
  void SetValue(const Variant& V) {
    FValue = V;
    FHasShownText = false;
  }
  Variant LastValue = Null();
  String PartMemo, TempMemo;
  int TotalPages = 0, CopyNo = 0;
  TRect TextRect{};
  Extended PrintScale = 0;

  // Colour, font (ending ParentFont) and frame of the style item; nothing for none.
  void ApplyStyle(TvqrStyleItem* Item);
  // The text with the first "[TOTALPAGES]" (any case) replaced by TotalPages when
  // expressions are allowed.
  String GetComponentText() const override;
  // The view's differences, the text object's own, " u" with the text, the paragraph flags;
  // the flags then move on (LastParaBreak becomes the next part's FirstParaBreak).
  void AppendDiff(String& Out, TvqrComponent* AComponent) const override;
  String GetDescription() const override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  // --- run time (vqrClassMemoRun.cpp) -------------------------------------------------------
  // Saves the designed text / restores it (unless bound to a data field).
  void BeforePrint() override;
  void AfterPrint() override;
  // The text for the current record: the field, or the text with its bracketed expressions
  // replaced by their formatted values; the highlight; repeated values; FlowTo.
  void GetData() override;
  // Value as text by AFormat (nullptr: DisplayFormat); never fails.
  String FormatData(const Variant& AValue, const TvqrFormat* AFormat = nullptr) const;
  // The numeric format in which the text shows the number Value(), or nullptr. A run sets it
  // when the text is one expression, or the data field, in a numeric format (the expression's
  // own or DisplayFormat as it was when the text was made); the prepared object carries the
  // number and has that format as its DisplayFormat. The text must still be the number so
  // formatted: a hidden zero, a repeated value cleared or a text split over pages shows no
  // number.
  const TvqrFormat* ShownNumberFormat() const;
  // Whether ShownNumberFormat confirms that the text is still the number so formatted (on by
  // default). Off only to measure what the confirmation costs: every text whose run noted a
  // number then carries it, even a hidden zero.
  static void SetShownNumberCheck(bool On);
  // A prepared object's number as its page stores it (a plain number with "."): Value()
  // becomes that number, shown in DisplayFormat.
  void SetShownNumberText(std::u16string_view Number);
  // "[TotalPages#]" and "[CopyName#]" become the page count and the copy's name.
  void ExtractMacros();
  void ResetSuppress() { LastValue = String(); }
  Extended CalcHeight() override;
  virtual Extended CalcWidth();
  void InitPart() override;
  Extended DrawPart() override;
  void BeginDraw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY, Extended AOffsetX,
                 Extended AOffsetY) override;
  void Draw(TCanvas* Canvas, Extended ScaleX, Extended ScaleY, Extended OffsetX,
            Extended OffsetY) override;
  // The wrapped lines (WrapWords) or the text without formatting tags.
  String WrapText(bool WrapWords);

private:
  // A bracket's value as the text shows it.
  String EvaluateBracket(TvqrReport* R, const TvqrMemoBracket& Bracket);
  void AppendBracket(TvqrReport* R, const TvqrMemoBracket& Bracket, String& Out);
  // Text's bracketed parts and the brackets read, cut and read again only when the text or
  // the delimiters changed.
  const TvqrMemoBrackets& Brackets(const String& Text, const String& Open, const String& Close);
  String ExpandBrackets(TvqrReport* R, const String& Text, const String& Open,
                        const String& Close);
  // The kept parts when they were cut from the one-line text as it stands, with the
  // delimiters as they stand (the shortcuts on); nullptr otherwise.
  const TvqrMemoBrackets* KeptBrackets() const;
  String JoinBrackets(TvqrReport* R, const TvqrMemoBrackets& C);
  void AppendJoined(TvqrReport* R, const TvqrMemoBrackets& C, String& Out);
  // The text cut to the lines that fit wholly into the box (WholeLines).
  void KeepWholeLines();
  // Notes the format of an expression the text is joined from (nullptr: DisplayFormat).
  void NoteShownExpression(const TvqrFormat* Own);
  // Notes Text as Value() formatted in the shown numeric format, when there is one.
  void NoteShownText(const String& Text);
  // The numeric format the run noted for the text, or nullptr.
  const TvqrFormat* NotedNumberFormat() const;
  // The noted format as it was when the run made the text (DisplayFormat may have changed
  // since), or nullptr.
  const TvqrFormat* MadeNumberFormat() const;
  void PrepareDrawText(TvqrDrawText* R, TCanvas* ACanvas, Extended AScaleX, Extended AScaleY,
                       Extended AOffsetX, Extended AOffsetY);
  Extended GapSum(bool Horizontal) const;

  // The lines and the display format are held in the object, not allocated apart (every
  // text object has them; mutable: the published getters hand them out from a const object).
  // Few objects have a highlight condition, so the highlight is allocated when first asked
  // for.
  // The style name, and the expression delimiters when FOwnDelimiters says they are not
  // the default "[,]".
  enum { txStyle, txDelimiters, txCount };

  mutable TvqrWideStrings FMemo;
  mutable TvqrFormat FDisplayFormat;
  mutable std::unique_ptr<TvqrHighlight> FHighlight;
  std::unique_ptr<TvqrMemoBrackets> FBrackets;  // made on the first run
  // The expression's own numeric format while FShown is shOwnFormat (kept: a bracket read
  // with the shortcuts off is gone once its text is joined).
  std::unique_ptr<TvqrFormat> FShownFormat;
  // The text the run formatted Value() to in the shown numeric format, and that format's
  // change count then (while FHasShownText: the value has not changed since). Writing the
  // object compares its text with this one instead of formatting the number once more.
  String FShownText;
  unsigned FShownTextFormat = 0;
  // DisplayFormat as it was at FMadeFormatChanges, its change count when copied.
  std::unique_ptr<TvqrFormat> FMadeFormat;
  unsigned FMadeFormatChanges = 0;
  // The storage the last record's text was joined in, used again for the next.
  String FJoined;
  // The 16-byte values together, then the rest by size: no padding between small fields.
  Extended FCharSpacing = 0;
  Extended FGapX = 2, FGapY = 1;
  Extended FLineSpacing = 2;
  Extended FParagraphGap = 0;
  Variant FValue;
  TvqrCustomMemoView* FFlowTo = nullptr;
  TvqrRareTexts<txCount> FTexts;
  int FRotation = 0;
  TvqrHAlign FHAlign = haLeft;
  TvqrVAlign FVAlign = vaTop;
  bool FOwnDelimiters = false;
  bool FAllowExpressions = true;
  bool FAllowHTMLTags = false;
  bool FAutoWidth = false;
  bool FClipped = true;
  bool FWholeLines = false;
  mutable bool FFirstParaBreak = false;
  mutable bool FLastParaBreak = false;
  bool FHasShownText = false;
  bool FHideZeros = false;
  bool FRTLReading = false;
  bool FSuppressRepeated = false;
  bool FUnderlines = false;
  bool FUseDefaultCharset = false;
  bool FWordBreak = false, FWordWrap = true, FWysiwyg = true;
  // What the text was made of: no expression, one shown in DisplayFormat or in its own
  // format, or anything else (several, or one in a format that is not numeric).
  enum TShown : unsigned char { shNone, shDisplayFormat, shOwnFormat, shOther };
  TShown FShown = shNone;
};

class TvqrMemoView : public TvqrCustomMemoView {
  VORENTA_CLASS(TvqrMemoView, TvqrCustomMemoView)
public:
  explicit TvqrMemoView(TComponent* AOwner) : TvqrCustomMemoView(AOwner) {}
};

// A text object without data binding, expressions or wrapping options.
class TvqrSysMemoView : public TvqrCustomMemoView {
  VORENTA_CLASS(TvqrSysMemoView, TvqrCustomMemoView)
public:
  explicit TvqrSysMemoView(TComponent* AOwner) : TvqrCustomMemoView(AOwner) {}
  String GetDescription() const override;
};
