// DBCtrlsZkNumberEdit.cpp - the number edit: value and text, typing with live thousand
// separators, stepping, paste with roll-back, and the drop-down calculator.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include "gridlib/toolkit/CalculatorZk.h"
#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace {

// True for the same numeric variant types that the image index accepts as a number.
bool IsNumberVariant(const Variant& V) {
  switch (VarType(V)) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency: return true;
    default: return false;
  }
}

}  // namespace

TCustomDBNumberEditZk::TCustomDBNumberEditZk(TComponent* AOwner) : TCustomDBEditZk(AOwner) {
  // Without csSetCaption the control's name is not copied into the text; MaxLength 0 sets no
  // length limit.
  SetControlStyle(ControlStyle() - TControlStyle{csSetCaption});
  SetMaxLength(0);
  FValue = Null();
  // The edit button is replaced by the drop-down kind that CreateEditButton makes.
  ReplaceEditButton();
  DataChangedAndButtons();
}

TCustomDBNumberEditZk::~TCustomDBNumberEditZk() = default;

TEditButtonZk* TCustomDBNumberEditZk::CreateEditButton() { return new TDropDownEditButtonZk(this); }

TAlignment TCustomDBNumberEditZk::DefaultAlignment() {
  return Field() ? Field()->Alignment() : taRightJustify;
}

Variant TCustomDBNumberEditZk::GetVariantValue() { return FValue; }

// --- properties with field defaults ---------------------------------------------------------------

String TCustomDBNumberEditZk::DisplayFormat() const {
  // A property that was set explicitly overrides the field's value; otherwise the field's value is
  // used, or an empty default.
  if (FNumberAssignedValues.Contains(evDisplayFormatZk)) return FDisplayFormat;
  if (auto* F = dynamic_cast<TNumericField*>(Field())) return F->DisplayFormat();
  return String();
}

void TCustomDBNumberEditZk::SetDisplayFormat(const String& Value) {
  // The early return needs the property to be assigned already, so assigning a value equal to the
  // field's still marks it as assigned.
  if (FNumberAssignedValues.Contains(evDisplayFormatZk) && Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  FNumberAssignedValues << evDisplayFormatZk;
  Invalidate();
  DataChangedAndButtons();
}

bool TCustomDBNumberEditZk::currency() const {
  if (FNumberAssignedValues.Contains(evCurrencyZk)) return FCurrency;
  // Only float and BCD fields supply a currency default.
  if (auto* F = dynamic_cast<TFloatField*>(Field())) return F->currency();
  if (auto* F = dynamic_cast<TBCDField*>(Field())) return F->currency();
  return false;
}

void TCustomDBNumberEditZk::SetCurrency(bool Value) {
  if (FNumberAssignedValues.Contains(evCurrencyZk) && Value == FCurrency) return;
  FCurrency = Value;
  FNumberAssignedValues << evCurrencyZk;
  Invalidate();
  DataChangedAndButtons();
}

void TCustomDBNumberEditZk::SetDecimalPlaces(unsigned Value) {
  if (Value == FDecimalPlaces) return;
  FDecimalPlaces = Value;
  DataChangedAndButtons();
  Invalidate();
}

Extended TCustomDBNumberEditZk::MaxValue() const {
  if (FNumberAssignedValues.Contains(evMaxValueZk)) return FMaxValue;
  // Integer field limits are converted; with no numeric field the limit is 0.
  if (auto* F = dynamic_cast<TIntegerField*>(Field())) return Extended(F->MaxValue());
  if (auto* F = dynamic_cast<TFloatField*>(Field())) return F->MaxValue();
  return 0;
}

Extended TCustomDBNumberEditZk::MinValue() const {
  if (FNumberAssignedValues.Contains(evMinValueZk)) return FMinValue;
  if (auto* F = dynamic_cast<TIntegerField*>(Field())) return Extended(F->MinValue());
  if (auto* F = dynamic_cast<TFloatField*>(Field())) return F->MinValue();
  return 0;
}

void TCustomDBNumberEditZk::SetMaxValue(Extended Value) {
  if (FNumberAssignedValues.Contains(evMaxValueZk) && Value == FMaxValue) return;
  FMaxValue = Value;
  FNumberAssignedValues << evMaxValueZk;
  // Outside loading, an unbound edit pushes its data through UpdateData once the new limit is set.
  if (!ComponentState().Contains(csLoading) && FDataLink->DataIndepended()) UpdateData();
}

void TCustomDBNumberEditZk::SetMinValue(Extended Value) {
  if (FNumberAssignedValues.Contains(evMinValueZk) && Value == FMinValue) return;
  FMinValue = Value;
  FNumberAssignedValues << evMinValueZk;
  if (!ComponentState().Contains(csLoading) && FDataLink->DataIndepended()) UpdateData();
}

// --- formatting -----------------------------------------------------------------------------------

Extended TCustomDBNumberEditZk::CheckValue(Extended X) const {
  // CheckNumberValue gets the stored FMinValue and FMaxValue, not the field-derived MinValue and
  // MaxValue.
  return CheckNumberValue(X, FMinValue, FMaxValue, FDecimalPlaces);
}

String TCustomDBNumberEditZk::FormatValue(Extended X) const {
  const String Format = DisplayFormat();
  // The display format wins; then currency with the system's currency decimals; else the general
  // format with 15 significant digits.
  if (!Format.empty()) return FormatFloat(Format, X);
  if (currency())
    return CurrToStrF(Currency(double(X)), ffCurrency, FormatSettings.CurrencyDecimals);
  return FloatToStrF(X, ffGeneral, 15, 0);
}

String TCustomDBNumberEditZk::GetDisplayText() {
  return VarIsNull(FValue) ? String() : FormatValue(FValue.AsDouble());
}

void TCustomDBNumberEditZk::SetTextInternally(const String& Value) {
  // FInternalTextSetting is the guard that Change checks, so text set this way is not reparsed as
  // typing.
  SetTextGuarded(Value, FInternalTextSetting);
}

void TCustomDBNumberEditZk::ReformatTypedText(const String& AText) {
  String S = AText;
  // Empty text and a lone minus are left as they are; other text is normalized, and separators are
  // inserted when the edit format contains a comma.
  if (!S.empty() && S != u"-") S = NormalizeNumberText(S);
  S = InsertThousandSeparators(S, FEditFormat.find(u',') != String::npos);
  if (S == Text()) return;
  // The caret keeps its distance from the end: in "1234" with the caret before the 4, FromEnd is
  // 1, so in "1,234" it lands at 5 - 1 = 4, still before the 4.
  const int FromEnd = int(Text().size()) - SelStart();
  SetTextInternally(S);
  if (Focused() && !ComponentState().Contains(csDesigning))
    SetSelStart(std::max(int(S.size()) - FromEnd, 0));
}

void TCustomDBNumberEditZk::UpdateValueFromText() {
  const String S = NormalizeNumberText(Text());
  // Text that normalizes to nothing clears both the value and any leftover text.
  if (S.empty()) {
    FValue = Null();
    if (!Text().empty()) SetTextInternally(String());
  } else if (S == u"+" || S == u"-") {
    // A lone sign counts as 0, passed through CheckValue.
    FValue = Variant(double(CheckValue(0)));
  } else {
    FValue = Variant(double(CheckValue(StrToFloat(S))));
  }
}

void TCustomDBNumberEditZk::Change() {
  // Only user edits are reformatted and parsed; text set internally goes straight to the base.
  if (!FInternalTextSetting) {
    ReformatTypedText(Text());
    UpdateValueFromText();
  }
  TCustomDBEditZk::Change();
}

// --- value and text -------------------------------------------------------------------------------

void TCustomDBNumberEditZk::InternalSetValue(const Variant& AValue) {
  // Null and empty both clear the value and the text.
  if (VarIsNull(AValue) || VarIsEmpty(AValue)) {
    FValue = Null();
    SetTextInternally(String());
    return;
  }
  FValue = Variant(AValue.AsDouble());
  // The data link is marked modified even when the value comes from the field; DataChanged clears
  // Modified after calling this.
  FDataLink->Modified();
  // A focused, editable edit shows the edit format with live separators; otherwise the display
  // text.
  if (IsFocusedForEdit() && FDataLink->CanModify())
    ReformatTypedText(FormatFloat(FEditFormat, FValue.AsDouble()));
  else
    SetTextInternally(GetDisplayText());
}

void TCustomDBNumberEditZk::InternalSetText(const String& AText) {
  // Empty text means null; other text is normalized and parsed with StrToFloat, which can throw.
  if (AText.empty()) InternalSetValue(Null());
  else InternalSetValue(Variant(double(StrToFloat(NormalizeNumberText(AText)))));
}

void TCustomDBNumberEditZk::InternalUpdatePostData() { FDataLink->SetValue(FValue); }

void TCustomDBNumberEditZk::DataChanged() {
  const String Format = DisplayFormat();
  // The edit format comes from the display format, or from the default currency format when there
  // is no display format and currency is on.
  FEditFormat = Format.empty() && currency() ? DefaultCurrencyEditFormat()
                                             : DisplayFormatToEditFormat(Format);
  if (TField* F = Field()) {
    // The field's alignment is taken unless alignment was set explicitly; the window is recreated
    // because CreateParams sets alignment as a window style.
    if (!FAssignedValues.Contains(evAlignmentZk) && F->Alignment() != FAlignment) {
      FAlignment = F->Alignment();
      if (HandleAllocated()) RecreateWnd();
    }
    InternalSetValue(F->Value());
  } else if (FDataLink->DataIndepended()) {
    // An unbound edit shows its independent value; with neither a field nor independence the value
    // is null.
    InternalSetValue(FDataLink->DataIndependentValue);
  } else {
    InternalSetValue(Null());
  }
  UpdateReadOnlyState();
  SetModified(false);
}

void TCustomDBNumberEditZk::CreateParams(TCreateParams& Params) {
  TCustomDBEditZk::CreateParams(Params);
  // All alignment bits are cleared and exactly one is set, with left and right swapped under
  // right-to-left reading.
  Params.Style &= ~unsigned(ES_LEFT | ES_RIGHT | ES_CENTER);
  TAlignment A = Alignment();
  if (UseRightToLeftAlignment() && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
  Params.Style |= A == taRightJustify ? ES_RIGHT : A == taCenter ? ES_CENTER : ES_LEFT;
}

// --- typing ---------------------------------------------------------------------------------------

bool TCustomDBNumberEditZk::IsValidChar(Char Key) {
  const String T = EditText();
  // The check runs on the text as it would be after the key replaced the selection.
  const String S =
      NormalizeNumberText(T.substr(0, SelStart()) + Key + T.substr(SelStart() + SelLength()));
  const std::size_t Dec = S.find(FormatSettings.DecimalSeparator);
  if (Dec != String::npos) {
    // Digits after the decimal separator are counted up to any exponent. With 2 decimal places
    // "1.234" has 3 and is refused, while in "1.2E5" only 1 is counted.
    std::size_t End = S.find_first_of(u"Ee", Dec + 1);
    if (End == String::npos) End = S.size();
    if (End - Dec - 1 > FDecimalPlaces) return false;
  }
  if (S.empty()) return true;
  Extended V = 0;
  if (!TextToFloatCheck(S, V)) return false;
  // A lone sign reads as 0 and is taken; the digit after a minus makes the value negative.
  if (MinValue() >= 0 && MaxValue() > 0 && V < 0) return false;
  return true;
}

void TCustomDBNumberEditZk::KeyDown(Word& Key, TShiftState Shift) {
  TCustomDBEditZk::KeyDown(Key, Shift);
  // After the base has run, Up and Down step the value instead of moving the caret.
  if (!ReadOnly() && (Key == VK_UP || Key == VK_DOWN)) {
    IncrementValue(Key == VK_UP);
    Key = 0;
  }
}

void TCustomDBNumberEditZk::KeyPress(Char& Key) {
  // Escape closes an open calculator without accepting.
  if (FCalculatorVisible && Key == VK_ESCAPE) {
    CloseUp(false);
    Key = 0;
    return;
  }
  const int Caret = SelStart();
  // Backspace right after a thousand separator only moves the caret in front of it; the next
  // backspace deletes the digit.
  if (Key == VK_BACK && SelLength() == 0 && Caret > 0 &&
      EditText()[std::size_t(Caret) - 1] == FormatSettings.ThousandSeparator) {
    SetSelStart(Caret - 1);
    Key = 0;
    return;
  }
  TCustomDBEditZk::KeyPress(Key);
  // A typed '.' or ',' becomes the locale's decimal separator before it is checked.
  if (Key == u'.' || Key == u',') Key = FormatSettings.DecimalSeparator;
  if (Key > 31 && !IsValidChar(Key)) Key = 0;
}

void TCustomDBNumberEditZk::EditPaste() {
  // The text before the paste is kept so it can be restored.
  const String Kept = EditText();
  try {
    TCustomDBEditZk::EditPaste();
    UpdateValueFromText();
  } catch (const Exception&) {
    // A pasted text that is not a number is rolled back without a message.
    SetTextInternally(Kept);
    UpdateValueFromText();
    SelectAll();
    if (CanFocus()) SetFocus();
  }
}

void TCustomDBNumberEditZk::IncrementValue(bool IsIncrease) {
  // A zero increment does nothing, nor does a record that cannot be put into edit.
  if (FIncrement == 0 || !FDataLink->Edit()) return;
  const Extended Step = FIncrement * (IsIncrease ? 1 : -1);
  // A null value becomes FIncrement whichever way the step goes.
  const Extended New = VarIsNull(FValue) ? FIncrement : Extended(FValue.AsDouble()) + Step;
  InternalSetValue(Variant(double(CheckValue(New))));
  if (Focused()) SelectAll();
}

bool TCustomDBNumberEditZk::WheelStep(bool Up) {
  // The wheel steps the value only with no modifier keys held, when not read-only and when editing
  // is possible; the base wheel handling goes first.
  if (KeyboardShiftState() != TShiftState{} || ReadOnly() || !FDataLink->Edit()) return false;
  IncrementValue(Up);
  return true;
}

bool TCustomDBNumberEditZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  return TCustomDBEditZk::DoMouseWheelDown(Shift, MousePos) || WheelStep(false);
}

bool TCustomDBNumberEditZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  return TCustomDBEditZk::DoMouseWheelUp(Shift, MousePos) || WheelStep(true);
}

void TCustomDBNumberEditZk::ButtonDownDropDown(bool LowerPart) {
  // With an up-down button the lower half decreases the value and the upper half increases it.
  if (IsUpDownStyle(EditButton()->Style())) {
    if (!ReadOnly()) IncrementValue(!LowerPart);
    return;
  }
  TCustomDBEditZk::ButtonDownDropDown(LowerPart);
}

// --- the calculator -------------------------------------------------------------------------------

TWinControl* TCustomDBNumberEditZk::GetDropDownCalculator() {
  // The calculator is created once, hidden, and gets a handle at once if the edit already has one.
  if (!FDropDownCalculator) {
    auto* Calc = new TPopupCalculatorZk(this);
    Calc->SetVisible(false);
    if (HandleAllocated()) Calc->HandleNeeded();
    FDropDownCalculator = Calc;
  }
  return FDropDownCalculator;
}

bool TCustomDBNumberEditZk::CalculatorContains(HWND Wnd) const {
  // True for the calculator window and for any of its child windows.
  return FDropDownCalculator && Wnd &&
         (Wnd == FDropDownCalculator || IsChild(FDropDownCalculator, Wnd));
}

void TCustomDBNumberEditZk::DropDown() {
  TCustomDBEditZk::DropDown();
  // The base runs first; if the calculator is already open nothing more happens.
  if (FCalculatorVisible) return;
  if (FOnDropDown) FOnDropDown(this);
  auto* Calc = static_cast<TPopupCalculatorZk*>(GetDropDownCalculator());
  // A null value opens the calculator at 0.
  Calc->SetValue(VarIsNull(FValue) ? Variant(0.0) : FValue);
  Calc->SetFlat(Flat());
  TPoint Pos;
  PlaceDropDownUnderEdit(this, Calc, UseRightToLeftAlignment() ? 1 : 0, Pos);
  Calc->Link().Open(Pos);
  FCalculatorVisible = true;
  FDroppedDown = true;
  // The caret is hidden and the selection cleared while the popup is open; CloseUp shows the caret
  // again.
  HideCaret(this);
  SetSelLength(0);
}

void TCustomDBNumberEditZk::CloseUp(bool Accept) {
  // When the calculator is not open the call does nothing, so repeat calls do nothing.
  if (!FCalculatorVisible) return;
  auto* Calc = static_cast<TPopupCalculatorZk*>(FDropDownCalculator);
  // Mouse capture is cancelled and the visible flags are cleared before the base CloseUp runs and
  // the closed marker is posted.
  CancelCaptureForCloseUp();
  Calc->Link().Close();
  FCalculatorVisible = false;
  ShowCaret(this);
  FDroppedDown = false;
  TCustomDBEditZk::CloseUp(Accept);
  PostDropDownClosed();
  // On accept the calculator's value is applied only if it is numeric and the record can be put
  // into edit.
  if (Accept && !ReadOnly() && FDataLink->Edit()) {
    const Variant V = static_cast<IPopupCalculatorZk*>(Calc)->GetValue();
    if (IsNumberVariant(V)) InternalSetValue(V);
    if (Focused()) SelectAll();
  }
  if (FOnCloseUp) FOnCloseUp(this, Accept);
}

void TCustomDBNumberEditZk::WndProc(TMessage& Message) {
  if (FCalculatorVisible &&
      (Message.Msg == WM_KEYDOWN || Message.Msg == WM_CHAR || Message.Msg == WM_SYSKEYDOWN)) {
    const Word Code = Word(Message.WParam);
    // While the calculator is open, Backspace, Enter and printable codes belong to it: printable
    // keys go over as WM_CHAR only, while Backspace and Enter are sent for every message kind.
    // Other keys, such as Escape and the arrows, fall through to the edit.
    if (Code == VK_BACK || Code == VK_RETURN || (Code >= 32 && Code <= 126)) {
      if (Message.Msg == WM_CHAR || Code == VK_BACK || Code == VK_RETURN)
        FDropDownCalculator->Perform(Message.Msg, Message.WParam, Message.LParam);
      return;
    }
  }
  // A wheel turn the calculator uses is marked handled and does not reach the edit.
  if (FCalculatorVisible && Message.Msg == CM_MOUSEWHEEL &&
      FDropDownCalculator->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0) {
    Message.Result = 1;
    return;
  }
  TCustomDBEditZk::WndProc(Message);
}

void TCustomDBNumberEditZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_WANTSPECIALKEY:
      // While the calculator is open, Enter and Escape are claimed so the edit receives them.
      if (FCalculatorVisible && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE)) {
        Message.Result = 1;
        return;
      }
      break;
    case WM_KILLFOCUS:
      // Focus moving into the calculator or one of its children keeps it open.
      if (FCalculatorVisible && !CalculatorContains(reinterpret_cast<HWND>(Message.WParam)))
        CloseUp(false);
      break;
    case CM_CANCELMODE: {
      auto* Sender = reinterpret_cast<TControl*>(Message.LParam);
      // The editor itself closes it too; its buttons and the calculator's children do not.
      const bool FromInside = Sender && Sender != this && IsOwnOrChildControl(Sender);
      if (FCalculatorVisible && !FromInside && !ControlWithin(Sender, FDropDownCalculator))
        CloseUp(false);
      break;
    }
    default: break;
  }
  TCustomDBEditZk::Dispatch(Message);
}
