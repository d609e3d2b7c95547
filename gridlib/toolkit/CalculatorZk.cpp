// CalculatorZk.cpp - the calculator's layout, key machine and the drop-down calculator.
#include "gridlib/toolkit/CalculatorZk.h"

#include <cmath>
#include <cstdlib>

#include "gridlib/toolkit/CloseUpOwnerZk.h"
#include "gridlib/toolkit/EditButtonControlZk.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

// Registers the class with the platform's type registry under its own name, so that the stream
// reader can create it.
REGISTER_CLASS(TCalculatorZk) {}
REGISTER_CLASS(TPopupCalculatorZk) {}

// Both classes go in one call; the toolkit's start-up calls this function.
void RegisterCalculatorZkClasses() {
  RegisterClasses({TCalculatorZk::ClassInfo(), TPopupCalculatorZk::ClassInfo()});
}

namespace {

// One key of the keypad. Tag is the entry's position in Layout plus one, which KeyOfTag and the
// FButtons index rely on. Key is what the button feeds ProcessKey. X, Y, W and H are the bounds at
// design size, and Red picks a red caption instead of a blue one.
struct TKeyButton {
  int Tag;
  const char16_t* Caption;
  Char Key;
  int X, Y, W, H;
  bool Red;
};

// Columns at 6, 35, 64, 93, 122, 151; rows at 29, 53, 77, 101.
constexpr TKeyButton Layout[23] = {
    {1, u"7", u'7', 6, 29, 27, 22, false},       {2, u"8", u'8', 35, 29, 27, 22, false},
    {3, u"9", u'9', 64, 29, 27, 22, false},      {4, u"/", u'/', 93, 29, 27, 22, true},
    {5, u"sqrt", u'S', 122, 29, 27, 22, false},  {6, u"C", u'C', 151, 29, 27, 22, true},
    {7, u"4", u'4', 6, 53, 27, 22, false},       {8, u"5", u'5', 35, 53, 27, 22, false},
    {9, u"6", u'6', 64, 53, 27, 22, false},      {10, u"*", u'*', 93, 53, 27, 22, true},
    {11, u"%", u'%', 122, 53, 27, 22, false},    {12, u"Cancel", u'A', 151, 53, 27, 23, true},
    {13, u"1", u'1', 6, 77, 27, 22, false},      {14, u"2", u'2', 35, 77, 27, 22, false},
    {15, u"3", u'3', 64, 77, 27, 22, false},     {16, u"-", u'-', 93, 77, 27, 22, true},
    {17, u"1/x", u'R', 122, 77, 27, 22, false},  {18, u"<-", Char(VK_BACK), 151, 77, 27, 22, true},
    {19, u"0", u'0', 6, 101, 27, 22, false},     {20, u"+/-", u'I', 35, 101, 27, 22, false},
    {21, u".", u'.', 64, 101, 27, 22, false},    {22, u"+", u'+', 93, 101, 27, 22, true},
    {23, u"Ok", u'=', 122, 101, 56, 22, true},
};

// A tag outside 1..23 gives Char(0), which matches no branch of ProcessKey, so it only refreshes
// the equal button.
Char KeyOfTag(int Tag) { return Tag >= 1 && Tag <= 23 ? Layout[Tag - 1].Key : Char(0); }

// Enter and '=' count as operators, so either one finishes a pending operation.
bool IsOperator(Char Key) {
  return Key == VK_RETURN || Key == u'%' || Key == u'*' || Key == u'+' || Key == u'-' ||
         Key == u'/' || Key == u'=';
}

// MulDiv rounds to the nearest integer, so Left 35 scaled from 13 to 16 becomes 35 × 16 / 13 =
// 43.08, which rounds to 43. A zero divisor leaves the value unchanged.
int Scale(int Value, int M, int D) { return D == 0 ? Value : MulDiv(Value, M, D); }

}  // namespace

// --- TCalculatorZk --------------------------------------------------------------------------------

TCalculatorZk::TCalculatorZk(TComponent* AOwner) : TCustomControl(AOwner) {
  SetColor(clBtnFace);
  SetParentColor(false);
  SetParentFont(false);
  Font()->SetHeight(-11);
  SetTabStop(true);
  // The order matters: the children must exist before they are scaled, and the captions are fitted
  // after scaling. Auto-size is switched on last, so CanAutoSize reads the scaled client size.
  BuildLayout();
  ScaleLayout();
  FitCaptions();
  SetAutoSize(true);
}

TCalculatorZk::~TCalculatorZk() = default;

void TCalculatorZk::BuildLayout() {
  // Alignment is held off while the children are made, so the client-aligned label is placed once,
  // at EnableAlign.
  DisableAlign();
  FPanel = new TPanel(this);
  FPanel->SetParent(this);
  FPanel->SetBounds(6, 4, 171, 19);
  FPanel->SetParentColor(false);
  FPanel->SetColor(clWindow);
  FPanel->SetBevelOuter(bvNone);
  FPanel->SetBorderWidth(2);
  FPanel->SetCaption(String());
  FTextBox = new TLabel(this);
  FTextBox->SetParent(FPanel);
  FTextBox->SetAlign(alClient);
  FTextBox->SetAlignment(taRightJustify);
  FTextBox->SetLayout(tlCenter);
  FTextBox->SetCaption(u"0");
  for (const TKeyButton& K : Layout) {
    auto* B = new TSpeedButtonZk(this);
    B->SetParent(this);
    B->SetBounds(K.X, K.Y, K.W, K.H);
    B->SetCaption(K.Caption);
    B->SetTag(K.Tag);
    B->SetFlat(true);
    B->SetTransparent(false);
    B->SetLayout(blGlyphRight);
    B->SetStyle(ebsGlyphZk);
    B->SetActive(true);
    B->SetParentFont(false);
    B->Font()->SetHeight(-11);
    B->Font()->SetColor(K.Red ? clRed : clBlue);
    B->SetOnClick([this](TObject* Sender) { SpeedButtonClick(Sender); });
    // The array index is Tag - 1, the same index KeyOfTag uses in Layout.
    FButtons[std::size_t(K.Tag - 1)] = B;
  }
  // Index 22 is tag 23, the "Ok" key, whose caption UpdateEqualButton switches.
  FEqual = FButtons[22];
  FEqual->SetName(u"spEqual");
  EnableAlign();
}

// The layout was made for a "0" 13 pixels high; a font that draws it higher or lower scales the
// children and the client size by that ratio.
void TCalculatorZk::ScaleLayout() {
  Canvas()->Font()->Assign(Font());
  const int Height = Canvas()->TextHeight(u"0");
  // The scale runs from the height last applied, not from the design height. Example: a "0" 16
  // pixels high takes the client width from 184 to MulDiv(184, 16, 13) = 226. Only direct children
  // move; the label follows its panel through its client alignment.
  if (Height <= 0 || Height == FScaledTextHeight) return;
  const int From = FScaledTextHeight;
  for (int I = 0; I < ControlCount(); ++I) {
    TControl* C = Controls(I);
    C->SetBounds(Scale(C->Left(), Height, From), Scale(C->Top(), Height, From),
                 Scale(C->Width(), Height, From), Scale(C->Height(), Height, From));
  }
  FClientWidth = Scale(FClientWidth, Height, From);
  FClientHeight = Scale(FClientHeight, Height, From);
  FScaledTextHeight = Height;
}

// The buttons write in the calculator's font; a caption wider than its button ("Cancel" in a
// 27-pixel button) gets a smaller one, so that it shows whole instead of cut at both ends.
void TCalculatorZk::FitCaptions() {
  constexpr int Margin = 4, SmallestHeight = 7;
  for (TSpeedButtonZk* B : FButtons) {
    // Each button starts again from the calculator's font height. Moving towards zero shrinks the
    // font whichever sign the height has. The loop stops when the caption fits the button less 4
    // pixels, or when the height reaches 7.
    int Height = Font()->Height();
    const int Step = Height < 0 ? 1 : -1;
    for (;;) {
      Canvas()->Font()->Assign(Font());
      Canvas()->Font()->SetHeight(Height);
      if (Canvas()->TextWidth(B->Caption()) <= B->Width() - Margin ||
          std::abs(Height) <= SmallestHeight)
        break;
      Height += Step;
    }
    B->Font()->SetHeight(Height);
  }
}

void TCalculatorZk::FontChanged() {
  TCustomControl::FontChanged();
  // The font can change before BuildLayout has made the panel; until then only the base class
  // handles it.
  if (!FPanel) return;
  FTextBox->Font()->Assign(Font());
  ScaleLayout();
  FitCaptions();
  AdjustSize();
}

TSize TCalculatorZk::FrameSize() {
  TRect R = Rect(0, 0, 0, 0);
  TCreateParams P;
  CreateParams(P);
  // Grows an empty rectangle by the frame that the present styles add, so its width and height are
  // the frame's total.
  AdjustWindowRectEx(R, P.Style, false, P.ExStyle);
  return {R.Width(), R.Height()};
}

bool TCalculatorZk::CanAutoSize(int& NewWidth, int& NewHeight) {
  const TSize Frame = FrameSize();
  NewWidth = FClientWidth + Frame.cx;
  NewHeight = FClientHeight + Frame.cy;
  // Always accepts: the size is the scaled client size plus the frame.
  return true;
}

void TCalculatorZk::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Both border bits are cleared first, so bsSingle gets exactly one of them (the client edge when
  // Ctl3D is on) and bsNone gets neither.
  Params.Style &= ~unsigned(WS_BORDER);
  Params.ExStyle &= ~unsigned(WS_EX_CLIENTEDGE);
  if (BorderStyle() == bsSingle) {
    if (Ctl3D()) Params.ExStyle |= WS_EX_CLIENTEDGE;
    else Params.Style |= WS_BORDER;
  }
}

void TCalculatorZk::SetCalcBorderStyle(TBorderStyle Value) {
  if (Value == BorderStyle()) return;
  SetBorderStyle(Value);
  // The border styles are read only when the window is created, so the window is rebuilt;
  // AdjustSize then adds the new frame to the size.
  RecreateWnd();
  AdjustSize();
}

String TCalculatorZk::DisplayText() const { return FTextBox->Caption(); }

void TCalculatorZk::SetDisplayText(const String& Value) { FTextBox->SetCaption(Value); }

Extended TCalculatorZk::DisplayValue() const {
  // The display reads "Error" here, which StrToFloat would refuse.
  if (FStatus == csErrorZk) return 0;
  return StrToFloat(Trim(DisplayText()));
}

void TCalculatorZk::SetDisplayValue(Extended Value) {
  // This is true for -0.0 too; assigning +0 keeps FloatToStrF from showing "-0".
  if (Value == 0) Value = 0;   // no "-0"
  SetDisplayText(FloatToStrF(Value, ffGeneral, 15, 0));
}

TSpeedButtonZk* TCalculatorZk::ButtonForKey(Char Key) const {
  for (const TKeyButton& K : Layout)
    if (K.Key == Key) return FButtons[std::size_t(K.Tag - 1)];
  return nullptr;
}

void TCalculatorZk::SpeedButtonClick(TObject* Sender) {
  if (auto* C = dynamic_cast<TComponent*>(Sender)) ProcessKey(KeyOfTag(int(C->Tag())));
}

void TCalculatorZk::DoCopy() { Clipboard()->SetAsText(DisplayText()); }

void TCalculatorZk::Paste() {
  // Paste leaves the status as it was, so after an operator the next digit still starts a new
  // number.
  if (!Clipboard()->HasFormat(CF_TEXT)) return;
  // A text that is not a number raises the conversion error; the display stays as it was.
  SetDisplayValue(StrToFloat(Trim(Clipboard()->AsText())));
}

void TCalculatorZk::Clear() {
  FStatus = csFirstZk;
  SetDisplayValue(0);
  // With '=' pending, the next operator computes nothing (the default branch) and takes the
  // display as the operand.
  FOperator = u'=';
  FOperand = 0;
}

void TCalculatorZk::StartNumber() {
  // Only the first digit, separator or backspace after an operator or result replaces the display
  // with "0".
  if (FStatus != csFirstZk) return;
  FStatus = csValidZk;
  SetDisplayText(u"0");
}

void TCalculatorZk::SetError() {
  FStatus = csErrorZk;
  SetDisplayText(u"Error");
}

void TCalculatorZk::ProcessKey(Char Key) {
  // Upper-casing lets the keys c, s, r, i and a match too.
  Key = UpperCase(String(1, Key))[0];
  // In the error state only 'C' (the button, the key, or Delete through KeyDown) gets through;
  // even Escape is ignored.
  if (FStatus == csErrorZk && Key != u'C') return;
  const Char Decimal = FormatSettings.DecimalSeparator;
  String Display = DisplayText();
  if (Key == Decimal || Key == u'.' || Key == u',') {
    StartNumber();
    Display = DisplayText();
    // Each of the three separators inserts the locale's separator, and only once: "12" becomes
    // "12.", and a second press leaves it.
    if (Display.find(Decimal) == String::npos) SetDisplayText(Display + Decimal);
  } else if (Key >= u'0' && Key <= u'9') {
    StartNumber();
    Display = DisplayText();
    if (Display == u"0") Display.clear();
    // The limit is 15 characters, or 16 with a leading minus. A display in exponent form takes no
    // more digits. "0" is dropped first, so "0" plus 5 gives "5".
    if (Display.find(u'E') == String::npos &&
        Display.size() < (!Display.empty() && Display[0] == u'-' ? 16u : 15u))
      Display += Key;
    SetDisplayText(Display.empty() ? String(u"0") : Display);
  } else if (Key == VK_BACK) {
    StartNumber();
    Display = DisplayText();
    // "7" and "-7" fall back to "0"; "123" becomes "12".
    if (Display.size() == 1 || (Display.size() == 2 && Display[0] == u'-'))
      SetDisplayText(u"0");
    else
      SetDisplayText(Display.substr(0, Display.size() - 1));
  } else if (IsOperator(Key)) {
    // A pending operation is evaluated only if a number was typed since the last operator. Two
    // operators in a row just replace the pending one.
    if (FStatus == csValidZk) {
      FStatus = csFirstZk;
      Extended V = DisplayValue();
      if (Key == u'%') {
        if (FOperator == u'*' || FOperator == u'/') V = V / 100;
        else if (FOperator == u'+' || FOperator == u'-') V = FOperand * V / 100;
      }
      switch (FOperator) {
        case u'*': SetDisplayValue(FOperand * V); break;
        case u'+': SetDisplayValue(FOperand + V); break;
        case u'-': SetDisplayValue(FOperand - V); break;
        case u'/':
          // After the error, FOperand below reads 0, since DisplayValue returns 0 in that state.
          if (V == 0) SetError();
          else SetDisplayValue(FOperand / V);
          break;
        default: break;
      }
    }
    // A pending '%' or '=' falls to the default branch next time, so the next number stays as
    // typed.
    FOperator = Key;
    FOperand = DisplayValue();
  } else if (Key == u'I') {
    SetDisplayValue(-DisplayValue());
  } else if (Key == u'R' || Key == u'S') {
    // The result ends the number, so the next digit starts a new one.
    FStatus = csFirstZk;
    const Extended V = DisplayValue();
    if (Key == u'R') {
      if (V == 0) SetError();
      else SetDisplayValue(1 / V);
    } else {
      if (V < 0) SetError();
      else SetDisplayValue(std::sqrt(V));
    }
  } else if (Key == u'C' || Key == VK_ESCAPE) {
    Clear();
  } else if (Key == 3) {
    DoCopy();
  } else if (Key == 22) {
    Paste();
  }
  UpdateEqualButton();
}

void TCalculatorZk::UpdateEqualButton() {
  // For "12 + 3" the caption shows "="; for "0 + 3" it shows "Ok", since a zero operand does not
  // count as pending.
  const bool Pending = FOperand != 0 && FStatus == csValidZk &&
                       (FOperator == u'*' || FOperator == u'+' || FOperator == u'-' ||
                        FOperator == u'/');
  FEqual->SetCaption(Pending ? u"=" : u"Ok");
}

void TCalculatorZk::KeyPress(Char& Key) {
  TCustomControl::KeyPress(Key);
  // A handler in the base class that sets Key to #0 keeps the key from the calculator.
  if (Key != 0) ProcessKey(Key);
}

void TCalculatorZk::KeyDown(Word& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  if (Key == VK_DELETE) ProcessKey(u'C');
}

bool TCalculatorZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  // The wheel steps the display by 1 only when no handler in the base class took it, and the
  // return of true keeps the wheel from going on to the parent. The status is left alone.
  if (!TCustomControl::DoMouseWheelDown(Shift, MousePos) && FStatus != csErrorZk)
    SetDisplayValue(DisplayValue() - 1);
  return true;
}

bool TCalculatorZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (!TCustomControl::DoMouseWheelUp(Shift, MousePos) && FStatus != csErrorZk)
    SetDisplayValue(DisplayValue() + 1);
  return true;
}

void TCalculatorZk::Dispatch(TMessage& Message) { TCustomControl::Dispatch(Message); }

// --- TPopupCalculatorZk ---------------------------------------------------------------------------

TPopupCalculatorZk::TPopupCalculatorZk(TComponent* AOwner)
    : TCalculatorZk(AOwner), FLink(this) {
  SetControlStyle(ControlStyle() + TControlStyle{csReplicatable});
  SetVisible(false);
  SetParentCtl3D(false);
  // With Ctl3D on, the default border width of 2 matches the frame that PaintNonClient draws.
  SetCtl3D(true);
  SetTabStop(false);
  FLink.SetOnOutsideClick([this](HWND, TPoint) {
    if (dynamic_cast<ICloseUpOwnerZk*>(Owner())) RequestCloseUp(false);
    else FLink.Close();   // nobody would close it otherwise
    return true;
  });
  // Resizes so that the popup's own border is part of the size.
  AdjustSize();
}

TPopupCalculatorZk::~TPopupCalculatorZk() = default;

void TPopupCalculatorZk::RequestCloseUp(bool Accept) {
  // An owner without ICloseUpOwnerZk gets no call, and the popup stays open.
  if (auto* CloseUpOwner = dynamic_cast<ICloseUpOwnerZk*>(Owner())) CloseUpOwner->CloseUp(Accept);
}

void TPopupCalculatorZk::CreateParams(TCreateParams& Params) {
  TCalculatorZk::CreateParams(Params);
  SetDropDownParams(Params);
  Params.Style |= WS_POPUP;
  Params.Style &= ~unsigned(WS_BORDER);
  if (!Ctl3D()) Params.Style |= WS_BORDER;
  // The extended style is replaced: only the topmost and no-activate bits are kept, so the client
  // edge is dropped and the 3D frame comes from PaintNonClient instead. Tool windows get no
  // taskbar button.
  Params.ExStyle = WS_EX_TOOLWINDOW | (Params.ExStyle & (WS_EX_TOPMOST | WS_EX_NOACTIVATE));
  Params.WindowClass.style = CS_SAVEBITS;
}

TSize TPopupCalculatorZk::FrameSize() {
  const TSize Base = TCalculatorZk::FrameSize();
  // Each axis grows by twice the border: 4 pixels with Ctl3D on.
  return {Base.cx + 2 * FBorderWidth, Base.cy + 2 * FBorderWidth};
}

void TPopupCalculatorZk::PaintNonClient(HDC DC) {
  TCalculatorZk::PaintNonClient(DC);
  if (!Ctl3D()) return;
  TRect R = Rect(0, 0, Width(), Height());
  DC->Brush()->SetStyle(bsSolid);
  DC->Brush()->SetColor(cl3DDkShadow);
  DC->FrameRect(R);
  InflateRect(R, -1, -1);
  // One dark frame pixel plus the one-pixel raised inner edge fill the 2 pixels that WM_NCCALCSIZE
  // reserves.
  DrawEdge(DC, R, BDR_RAISEDINNER, BF_RECT);
}

void TPopupCalculatorZk::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_NCCALCSIZE:
      TCalculatorZk::Dispatch(Message);
      // The first rectangle in LParam is the new client area; shrinking it leaves room for the
      // painted border.
      if (auto* R = reinterpret_cast<TRect*>(Message.LParam))
        InflateRect(*R, -FBorderWidth, -FBorderWidth);
      return;
    // Clicking never activates the popup, so the focus stays with the owner that routes keys to
    // it.
    case WM_MOUSEACTIVATE: Message.Result = MA_NOACTIVATE; return;
    case WM_GETDLGCODE:
      TCalculatorZk::Dispatch(Message);
      Message.Result |= DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
      return;
    case CM_WANTSPECIALKEY:
      if (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) {
        // Enter accepts and Escape cancels; a Result of 1 tells the sender that the key is taken.
        RequestCloseUp(Message.WParam == VK_RETURN);
        Message.Result = 1;
        return;
      }
      TCalculatorZk::Dispatch(Message);
      return;
    case WM_DROPDOWN_CLOSEUP: RequestCloseUp(false); return;
    case CM_CTL3DCHANGED:
      TCalculatorZk::Dispatch(Message);
      // The border width follows Ctl3D, and the window is rebuilt because the styles change.
      FBorderWidth = Ctl3D() ? 2 : 0;
      RecreateWnd();
      AdjustSize();
      return;
    default: TCalculatorZk::Dispatch(Message);
  }
}

void TPopupCalculatorZk::ProcessKey(Char Key) {
  const bool ResultKey = Key == VK_RETURN || Key == u'=';
  // Enter with an operation pending goes to the base class and evaluates it, turning the caption
  // to "Ok"; a second Enter then closes. For example, 12 + 3 Enter shows 15, and Enter again
  // accepts 15.
  if (ResultKey && GetResultReady()) {
    RequestCloseUp(true);
    return;
  }
  // The Cancel button closes the popup without taking the value, as Esc does.
  if (UpperCase(String(1, Key))[0] == u'A') {
    RequestCloseUp(false);
    return;
  }
  TCalculatorZk::ProcessKey(Key);
}

void TPopupCalculatorZk::KeyDown(Word& Key, TShiftState Shift) {
  TCalculatorZk::KeyDown(Key, Shift);
  if (Key == VK_ESCAPE) {
    RequestCloseUp(false);
    // The zero keeps any later handler from seeing the Escape.
    Key = 0;
  }
}

// The ready state is read from the caption that UpdateEqualButton keeps.
bool TPopupCalculatorZk::GetResultReady() { return EqualButton()->Caption() == u"Ok"; }

Variant TPopupCalculatorZk::GetValue() {
  if (Status() == csErrorZk) return Variant::FromRaw(varError, Variant::TData{});
  return Variant(double(DisplayValue()));
}

void TPopupCalculatorZk::SetFlat(bool Value) {
  if (Value == FFlat) return;
  FFlat = Value;
  for (TSpeedButtonZk* B : Buttons()) B->SetFlat(Value);
}

void TPopupCalculatorZk::SetValue(const Variant& Value) {
  // 'C' also leaves the error state before the new value is shown; a null variant shows 0.
  ProcessKey(u'C');
  SetDisplayValue(VarIsNull(Value) ? 0 : Extended(Value.AsDouble()));
}
