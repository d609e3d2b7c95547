// vqrDMPClass.cpp - the dot-matrix page and objects.
#include "report/core/vqrDMPClass.h"

#include <cmath>

#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrDsgnIntf.h"
#include "report/core/vqrRes.h"
#include "report/core/vqrXML.h"

// Divides by the cell, rounds to a whole number of cells and multiplies back. For example, Value
// 20 with Cell 9.6 gives 20 / 9.6 = 2.083, which rounds to 2 cells, so the result is 19.2.
Extended vqrSnapToCell(Extended Value, Extended Cell) { return Round(Value / Cell) * Cell; }

namespace {

Extended SnapRound(Extended V, Extended Cell) { return vqrSnapToCell(V, Cell); }
// Truncates toward zero instead of rounding, so a positive value never moves past its cell start.
// For example, 28 / 9.6 = 2.92 truncates to 2 and gives 19.2, where SnapRound gives 28.8.
Extended SnapTrunc(Extended V, Extended Cell) { return std::trunc(V / Cell) * Cell; }

// Courier New of 12 points with the printer style's bold, italic and underline.
void ApplyScreenFont(TFont* Font, TvqrDMPFontStyles Style) {
  Font->SetName(u"Courier New");
  Font->SetSize(12);
  TFontStyles S;
  // Only bold, italic and underline reach the screen font; the other printer styles leave it
  // unchanged.
  if (Style.Contains(fsxBold)) S = S + TFontStyles{fsBold};
  if (Style.Contains(fsxItalic)) S = S + TFontStyles{fsItalic};
  if (Style.Contains(fsxUnderline)) S = S + TFontStyles{fsUnderline};
  Font->SetStyle(S);
}

// Writes the whole style set as the integer of its bits, not only the styles that differ. The mask
// keeps the low nine bits, one for each style of the enum.
String FontStyleDiff(TvqrDMPFontStyles Mine, TvqrDMPFontStyles Other) {
  if (Mine == Other) return String();
  return u" FontStyle=\"" + IntToStr(static_cast<Int64>(Mine.Bits() & 0x1FF)) + u"\"";
}

// An object on a page that is not a dot-matrix page gets the empty set.
TvqrDMPFontStyles PageStyle(const TvqrComponent* C) {
  auto* P = vqrAs<TvqrDMPPage>(C->Page());
  return P ? P->FontStyle() : TvqrDMPFontStyles{};
}

}  // namespace

REGISTER_CLASS(TvqrDMPPage) {
  Class.Property("FontStyle", &TvqrDMPPage::FontStyle, &TvqrDMPPage::SetFontStyle);
}
REGISTER_CLASS(TvqrDMPMemoView) {
  Class.Property("FontStyle", &TvqrDMPMemoView::FontStyle, &TvqrDMPMemoView::SetFontStyle)
      .Stored(&TvqrDMPMemoView::IsFontStyleStored)
      .Property("TruncOutboundText", &TvqrDMPMemoView::TruncOutboundText,
                &TvqrDMPMemoView::SetTruncOutboundText, false);
}
REGISTER_CLASS(TvqrDMPLineView) {
  Class.Property("FontStyle", &TvqrDMPLineView::FontStyle, &TvqrDMPLineView::SetFontStyle)
      .Stored(&TvqrDMPLineView::IsFontStyleStored);
}
REGISTER_CLASS(TvqrDMPCommand) {
  Class.Property("Command", &TvqrDMPCommand::Command, &TvqrDMPCommand::SetCommand);
}

// --- page -------------------------------------------------------------------------------------

TvqrDMPPage::TvqrDMPPage(TComponent* AOwner) : TvqrReportPage(AOwner) { ResetFontOptions(); }

void TvqrDMPPage::ResetFontOptions() { ApplyScreenFont(Font(), FFontStyle); }

// FFontStyle must change before the loop, because each object's SetParentFont(true) override reads
// the page's style back through PageStyle. Objects that do not follow their parent's font keep
// their own style.
void TvqrDMPPage::SetFontStyle(TvqrDMPFontStyles Value) {
  FFontStyle = Value;
  ResetFontOptions();
  for (TvqrComponent* C : AllObjects())
    if (C->ParentFont()) C->SetParentFont(true);
}

// The base setter takes the value first. The width is then converted by vq01cm into the same units
// as vq1CharX, snapped to whole cells and converted back. While SetDefaults runs, FInDefaults
// skips the snap so SetDefaults can truncate instead.
void TvqrDMPPage::SetPaperWidth(Extended Value) {
  TvqrReportPage::SetPaperWidth(Value);
  if (FInDefaults) return;
  TvqrReportPage::SetPaperWidth(SnapRound(PaperWidth() * vq01cm, vq1CharX) / vq01cm);
}

void TvqrDMPPage::SetPaperHeight(Extended Value) {
  TvqrReportPage::SetPaperHeight(Value);
  if (FInDefaults) return;
  TvqrReportPage::SetPaperHeight(SnapRound(PaperHeight() * vq01cm, vq1CharY) / vq01cm);
}

// A new paper size changes both sides, so both are snapped. The base setters are called directly
// so each side is snapped only once.
void TvqrDMPPage::SetPaperSize(int Value) {
  TvqrReportPage::SetPaperSize(Value);
  if (FInDefaults) return;
  TvqrReportPage::SetPaperWidth(SnapRound(PaperWidth() * vq01cm, vq1CharX) / vq01cm);
  TvqrReportPage::SetPaperHeight(SnapRound(PaperHeight() * vq01cm, vq1CharY) / vq01cm);
}

void TvqrDMPPage::SetDefaults() {
  // The printer's paper as it is, then cut down to whole cells.
  FInDefaults = true;
  // While the flag is set, width and height setters reached from the base leave the printer's
  // sizes unrounded.
  TvqrReportPage::SetDefaults();
  FInDefaults = false;
  // Each margin is one cell wide or high.
  SetLeftMargin(vq1CharX / vq01cm);
  SetRightMargin(vq1CharX / vq01cm);
  SetTopMargin(vq1CharY / vq01cm);
  SetBottomMargin(vq1CharY / vq01cm);
  // Truncating, unlike the setters' rounding, keeps the paper from growing past the printer's real
  // paper.
  TvqrReportPage::SetPaperWidth(SnapTrunc(PaperWidth() * vq01cm, vq1CharX) / vq01cm);
  TvqrReportPage::SetPaperHeight(SnapTrunc(PaperHeight() * vq01cm, vq1CharY) / vq01cm);
}

// --- text -------------------------------------------------------------------------------------

TvqrDMPMemoView::TvqrDMPMemoView(TComponent* AOwner) : TvqrMemoView(AOwner) { ResetFontOptions(); }

void TvqrDMPMemoView::ResetFontOptions() {
  ApplyScreenFont(Font(), FFontStyle);
  // With no extra spacing or gaps, each line of text falls on one cell row.
  SetCharSpacing(0);
  SetLineSpacing(1);
  SetGapX(0);
  SetGapY(0);
}

void TvqrDMPMemoView::SetFontStyle(TvqrDMPFontStyles Value) {
  FFontStyle = Value;
  // The base setter is called rather than this class's override, because the override would copy
  // the page's style back over Value.
  TvqrMemoView::SetParentFont(false);
  ResetFontOptions();
}

// The page's style is taken only when ParentFont is turned on and the page is a dot-matrix page;
// turning it off keeps the current style.
void TvqrDMPMemoView::SetParentFont(bool Value) {
  TvqrMemoView::SetParentFont(Value);
  if (Value && vqrAs<TvqrDMPPage>(Page())) {
    FFontStyle = PageStyle(this);
    ResetFontOptions();
  }
}

void TvqrDMPMemoView::SetLeft(Extended Value) {
  // Right-aligned objects truncate. For Value 28, the left edge becomes 19.2 instead of the
  // rounded 28.8.
  TvqrMemoView::SetLeft(Align() == baRight ? SnapTrunc(Value, vq1CharX) : SnapRound(Value, vq1CharX));
}
void TvqrDMPMemoView::SetTop(Extended Value) { TvqrMemoView::SetTop(SnapRound(Value, vq1CharY)); }
void TvqrDMPMemoView::SetWidth(Extended Value) { TvqrMemoView::SetWidth(SnapRound(Value, vq1CharX)); }
void TvqrDMPMemoView::SetHeight(Extended Value) { TvqrMemoView::SetHeight(SnapRound(Value, vq1CharY)); }

void TvqrDMPMemoView::SetBoundsDirect(Extended ALeft, Extended ATop, Extended AWidth, Extended AHeight) {
  // The TvqrComponent setters are called by qualified name, so this call skips the snapping in
  // this class and in TvqrMemoView.
  TvqrComponent::SetLeft(ALeft);
  TvqrComponent::SetTop(ATop);
  TvqrComponent::SetWidth(AWidth);
  TvqrComponent::SetHeight(AHeight);
}

Extended TvqrDMPMemoView::CalcHeight() { return SnapRound(TvqrMemoView::CalcHeight(), vq1CharY); }
Extended TvqrDMPMemoView::CalcWidth() { return SnapRound(TvqrMemoView::CalcWidth(), vq1CharX); }

void TvqrDMPMemoView::DrawFrame() {
  // The corners are widened by half a cell on each side and stored before the base draws the
  // frame, so the frame surrounds whole cells. For AbsLeft 96, scale 1 and offset 0, X =
  // Round(91.2) = 91.
  X = static_cast<int>(Round((AbsLeft() - vq1CharX / 2) * ScaleX + OffsetX));
  // The 2.0L divisor is needed because vq1CharY is an int: vq1CharY / 2 would give 8 instead of
  // 8.5.
  Y = static_cast<int>(Round((AbsTop() - vq1CharY / 2.0L) * ScaleY + OffsetY));
  X1 = static_cast<int>(Round((AbsLeft() + Width() + vq1CharX / 2) * ScaleX + OffsetX));
  Y1 = static_cast<int>(Round((AbsTop() + Height() + vq1CharY / 2.0L) * ScaleY + OffsetY));
  TvqrMemoView::DrawFrame();
}

String TvqrDMPMemoView::GetoutBoundText() const {
  String Result;
  // For Height 34 and Width 48, this gives 2 rows and 5 columns. Lines past the rows are dropped,
  // and a negative column count is clamped to 0.
  const int Rows = static_cast<int>(Round(Height() / vq1CharY));
  const int Cols = static_cast<int>(Round(Width() / vq1CharX));
  for (int I = 0; I < Rows && I < Lines()->Count(); ++I)
    Result += Lines()->Strings(I).substr(0, static_cast<size_t>(std::max(0, Cols))) + u"\r\n";
  return Result;
}

void TvqrDMPMemoView::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  auto* Other = vqrAs<TvqrDMPMemoView>(AComponent);
  TvqrMemoView::AppendDiff(Out, AComponent);
  // With no other dot-matrix text object, the style is compared with the empty set, so any style
  // that is not empty is written.
  Out += FontStyleDiff(FFontStyle, Other ? Other->FFontStyle : TvqrDMPFontStyles{});
}

String TvqrDMPMemoView::GetDescription() const { return StringTable()->Get(u"obDMPText"); }

// --- line -------------------------------------------------------------------------------------

void TvqrDMPLineView::SetFontStyle(TvqrDMPFontStyles Value) {
  FFontStyle = Value;
  // The base setter is used so that this class's SetParentFont does not pull the page's style
  // back.
  TvqrLineView::SetParentFont(false);
}

void TvqrDMPLineView::SetParentFont(bool Value) {
  TvqrLineView::SetParentFont(Value);
  if (Value && vqrAs<TvqrDMPPage>(Page())) FFontStyle = PageStyle(this);
}

// A line is placed in the middle of a cell. For Value 20 it becomes 19.2 + 4.8 = 24.
// Right-aligned, it becomes 19.2 - 4.8 = 14.4. For -5, trunc(-0.52) is 0, so the result is -4.8.
void TvqrDMPLineView::SetLeft(Extended Value) {
  Extended L;
  if (Value < 0) L = SnapTrunc(Value, vq1CharX) - vq1CharX / 2;
  else if (Align() == baRight) L = SnapRound(Value, vq1CharX) - vq1CharX / 2;
  else L = SnapTrunc(Value, vq1CharX) + vq1CharX / 2;
  TvqrLineView::SetLeft(L);
}

void TvqrDMPLineView::SetTop(Extended Value) {
  // For Value 20 the line sits at 17 + 8.5 = 25.5; the long double divisor keeps the half pixel.
  TvqrLineView::SetTop(SnapTrunc(Value, vq1CharY) + vq1CharY / 2.0L);
}

void TvqrDMPLineView::SetWidth(Extended Value) {
  // Lines aligned to the width truncate, so they never grow past the space they are given.
  TvqrLineView::SetWidth(Align() == baWidth ? SnapTrunc(Value, vq1CharX) : SnapRound(Value, vq1CharX));
}

void TvqrDMPLineView::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  auto* Other = vqrAs<TvqrDMPLineView>(AComponent);
  TvqrLineView::AppendDiff(Out, AComponent);
  Out += FontStyleDiff(FFontStyle, Other ? Other->FFontStyle : TvqrDMPFontStyles{});
}

String TvqrDMPLineView::GetDescription() const { return StringTable()->Get(u"obDMPLine"); }

// --- command ----------------------------------------------------------------------------------

String TvqrDMPCommand::ToChr() const {
  String Result;
  if (!FCommand.empty() && FCommand[0] == u'#') {
    // The appended '#' lets the last code end at a '#' like the others. For "#27#64", the text
    // "#27#64#" yields the codes 27 and 64.
    const String All = FCommand + u"#";
    size_t Start = 1;
    for (size_t P = All.find(u'#', Start); P != String::npos; P = All.find(u'#', Start)) {
      Result += static_cast<char16_t>(StrToInt(All.substr(Start, P - Start)));
      Start = P + 1;
    }
    return Result;
  }
  // Each code is read as "$" and two hex digits; the text is built by appending (GCC 12 gives
  // false -Wrestrict warnings for a string literal added or assigned here).
  String Code;
  // Each pass reads two digits, so with "1B40" the codes are "$1B" = 27 and "$40" = 64. The loop
  // condition leaves out an odd last digit, and an empty command yields empty text.
  for (size_t I = 0; I + 1 < FCommand.size(); I += 2) {
    Code.assign(1, u'$');
    Code.append(FCommand, I, 2);
    Result += static_cast<char16_t>(StrToInt(Code));
  }
  return Result;
}

void TvqrDMPCommand::SetLeft(Extended Value) { TvqrView::SetLeft(SnapRound(Value, vq1CharX)); }
void TvqrDMPCommand::SetTop(Extended Value) { TvqrView::SetTop(SnapRound(Value, vq1CharY)); }

void TvqrDMPCommand::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  auto* Other = vqrAs<TvqrDMPCommand>(AComponent);
  TvqrView::AppendDiff(Out, AComponent);
  // The command is written, encoded for XML, when there is no other command object to compare or
  // its text differs.
  if (!Other || Other->FCommand != FCommand) Out += u" Command=\"" + EncodeXMLValue(FCommand) + u"\"";
}

String TvqrDMPCommand::GetDescription() const { return StringTable()->Get(u"obDMPCmd"); }

void vqrRegisterDMPObjects() {
  TvqrObjectCollection* R = ObjectRegistry();
  R->RegisterObject1(TvqrDMPMemoView::ClassInfo(), nullptr, {}, {}, 0, 2, {ctDMP});
  R->RegisterObject1(TvqrDMPLineView::ClassInfo(), nullptr, {}, {}, 0, 5, {ctDMP});
  R->RegisterObject1(TvqrDMPCommand::ClassInfo(), nullptr, {}, {}, 0, 21, {ctDMP});
}

void vqrUnregisterDMPObjects() {
  TvqrObjectCollection* R = ObjectRegistry();
  for (TClass C : {TvqrDMPMemoView::ClassInfo(), TvqrDMPLineView::ClassInfo(), TvqrDMPCommand::ClassInfo()})
    R->Unregister(C);
}
