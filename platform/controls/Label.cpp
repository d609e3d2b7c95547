// Label.cpp - TCustomLabel, TCustomStaticText and TCustomGroupBox: captions and frames.
#include "platform/controls/StdCtrls.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/StdCtrls_p.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

// The published properties and their defaults: a label starts left-justified, top-aligned, opaque,
// auto-sized, unwrapped and showing its accelerator character.
REGISTER_CLASS(TCustomLabel) {
  Class.Property("Caption", &TCustomLabel::Caption, &TCustomLabel::SetCaption)
      .Property("Alignment", &TCustomLabel::Alignment, &TCustomLabel::SetAlignment, taLeftJustify)
      .Property("Layout", &TCustomLabel::Layout, &TCustomLabel::SetLayout, tlTop)
      .Property("WordWrap", &TCustomLabel::WordWrap, &TCustomLabel::SetWordWrap, false)
      .Property("Transparent", &TCustomLabel::Transparent, &TCustomLabel::SetTransparent, false)
      .Property("FocusControl", &TCustomLabel::FocusControl, &TCustomLabel::SetFocusControl)
      .Property("AutoSize", &TCustomLabel::AutoSize, &TCustomLabel::SetAutoSize, true)
      .Property("ShowAccelChar", &TCustomLabel::ShowAccelChar, &TCustomLabel::SetShowAccelChar, true);
}
REGISTER_CLASS(TLabel) { PublishControlMembers(Class); }
REGISTER_CLASS(TCustomStaticText) {
  Class.Property("Caption", &TCustomStaticText::Caption, &TCustomStaticText::SetCaption)
      .Property("Alignment", &TCustomStaticText::Alignment, &TCustomStaticText::SetAlignment,
                 taLeftJustify)
      .Property("BorderStyle", &TCustomStaticText::BorderStyle, &TCustomStaticText::SetBorderStyle,
                sbsNone)
      .Property("AutoSize", &TCustomStaticText::AutoSize, &TCustomStaticText::SetAutoSize, true);
}
REGISTER_CLASS(TStaticText) {
  Class.Property("FocusControl", &TStaticText::FocusControl, &TStaticText::SetFocusControl)
      .Property("ShowAccelChar", &TStaticText::ShowAccelChar, &TStaticText::SetShowAccelChar, true);
  PublishWinControlMembers(Class);
  PublishBevelMembers(Class);
}
REGISTER_CLASS(TCustomGroupBox) {
  Class.Property("Caption", &TCustomGroupBox::Caption, &TCustomGroupBox::SetCaption);
}
REGISTER_CLASS(TGroupBox) { PublishWinControlMembers(Class); }

namespace {
// Indexed directly by an alignment value, so each entry must sit at the position of its TAlignment
// value.
const unsigned AlignFlags[] = {DT_LEFT, DT_RIGHT, DT_CENTER};

// Accelerator: a matching "&x" in the caption focuses the target control.
bool FocusByAccel(const String& Caption, bool ShowAccel, Char C, TWinControl* Target) {
  // Each failed test returns false, so the dialog character goes on to other controls; the target
  // must also be able to take the focus.
  if (!ShowAccel || !Target || !IsAccel(C, Caption)) return false;
  if (!Target->CanFocus()) return false;
  Target->SetFocus();
  return true;
}
}  // namespace

// --- TCustomLabel -------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  // A new label is opaque until SetTransparent removes csOpaque; the 65x17 bounds only last until
  // AdjustBounds measures the caption.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque, csReplicatable});
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}
void TCustomLabel::SetLayout(TTextLayout Value) {
  FLayout = Value;
  Invalidate();
}
// Wrapping changes the measured size, so the bounds are measured again before the repaint.
void TCustomLabel::SetWordWrap(bool Value) {
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetTransparent(bool Value) {
  FTransparent = Value;
  // Without csOpaque the parent paints behind the label, and Paint then leaves the background
  // unfilled.
  SetControlStyle(Value ? ControlStyle() - TControlStyle{csOpaque}
                        : ControlStyle() + TControlStyle{csOpaque});
  Invalidate();
}
void TCustomLabel::SetShowAccelChar(bool Value) {
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}
void TCustomLabel::SetFocusControl(TWinControl* Value) {
  FFocusControl = Value;
  // FreeNotification makes the target call Notification when it is removed, and Notification
  // clears FFocusControl so the label never keeps a freed control.
  if (Value) Value->FreeNotification(this);
}
void TCustomLabel::SetAutoSize(bool Value) {
  TGraphicControl::SetAutoSize(Value);
  AdjustBounds();
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

unsigned TCustomLabel::DrawTextFlags() const {
  // Tabs are always expanded; DT_NOPREFIX is added only when the accelerator is hidden, so "&File"
  // then shows its ampersand.
  unsigned F = AlignFlags[FAlignment] | (FWordWrap ? DT_WORDBREAK : 0u) | DT_EXPANDTABS;
  if (!FShowAccelChar) F |= DT_NOPREFIX;
  return DrawTextBiDiModeFlags(F);
}

void TCustomLabel::AdjustBounds() {
  if (!AutoSize()) return;
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  // With word wrap the current width is kept and only the height is measured; without it a zero
  // width lets DT_CALCRECT size the text freely. An empty caption is measured as one space, so the
  // label keeps the height of a line.
  TRect R = Rect(0, 0, FWordWrap ? Width() : 0, 0);
  String Text = Caption().empty() ? String(u" ") : Caption();
  DrawText(C, Text, R, DrawTextFlags() | DT_CALCRECT);
  int X = Left();
  // The edge opposite the alignment is the one that moves: Left 10, Width 100 and text 40 wide
  // give X 70 for right-justified, which keeps the right edge at 110, and X 40 for centred.
  if (FAlignment == taRightJustify) X = Left() + Width() - R.Width();
  else if (FAlignment == taCenter) X = Left() + (Width() - R.Width()) / 2;
  SetBounds(X, Top(), R.Width(), R.Height());
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      // The base handler runs first, so Caption and Font already hold their new values when the
      // bounds are measured again.
      TGraphicControl::Dispatch(Message);
      AdjustBounds();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      // A disabled or hidden label passes the character on; Result 1 tells the dialog that the
      // character was handled.
      if (IsEnabledInTree() && Visible() &&
          FocusByAccel(Caption(), FShowAccelChar, Char(Message.WParam), FFocusControl)) {
        Message.Result = 1;
        return;
      }
      TGraphicControl::Dispatch(Message);
      return;
    default: TGraphicControl::Dispatch(Message);
  }
}

void TCustomLabel::Paint() {
  TCanvas* C = Canvas();
  TRect R = ClientRect();
  if (!FTransparent) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
  }
  C->Brush()->SetStyle(bsClear);
  C->Font()->Assign(Font());
  // Centred or bottom layout moves the text down by the free height: a 40-pixel label with 10
  // pixels of text moves it down 15 for tlCenter and 30 for tlBottom.
  if (FLayout != tlTop) {
    TRect Calc = R;
    DrawText(C, Caption(), Calc, DrawTextFlags() | DT_CALCRECT);
    const int Free = R.Height() - Calc.Height();
    R.Top += FLayout == tlCenter ? Free / 2 : Free;
  }
  if (!IsEnabledInTree()) {
    // The engraved look of disabled text.
    TRect Shadow = R;
    // The highlight copy, one pixel down and right, is drawn first, and the text in the shadow
    // colour is then drawn over it.
    OffsetRect(Shadow, 1, 1);
    C->Font()->SetColor(clBtnHighlight);
    DrawText(C, Caption(), Shadow, DrawTextFlags());
    C->Font()->SetColor(clBtnShadow);
  }
  DrawText(C, Caption(), R, DrawTextFlags());
}

// --- TCustomStaticText ----------------------------------------------------------------------------

TCustomStaticText::TCustomStaticText(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>()) {
  FCanvas->SetControl(this);
  // The control takes mouse capture, clicks, double clicks and caption updates, but not csOpaque.
  SetControlStyle({csCaptureMouse, csClickEvents, csSetCaption, csReplicatable, csDoubleClicks});
  SetBounds(0, 0, 65, 17);
  SetAutoSize(true);
}

void TCustomStaticText::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  Invalidate();
}

void TCustomStaticText::SetBorderStyle(TStaticBorderStyle Value) {
  FStaticBorder = Value;
  // Every style except sbsNone maps to a single window border; the sunken edge itself is drawn by
  // PaintWindow.
  TWinControl::SetBorderStyle(Value == sbsNone ? bsNone : bsSingle);
  AdjustBounds();
  Invalidate();
}

void TCustomStaticText::SetShowAccelChar(bool Value) {
  FShowAccelChar = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomStaticText::SetAutoSize(bool Value) {
  TWinControl::SetAutoSize(Value);
  AdjustBounds();
}

// Told when the control goes, whoever owns it, so that the text never points to a freed one.
void TCustomStaticText::SetFocusControl(TWinControl* Value) {
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomStaticText::Notification(TComponent* AComponent, TOperation Operation) {
  TWinControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

void TCustomStaticText::AdjustBounds() {
  if (!AutoSize()) return;
  FCanvas->Font()->Assign(Font());
  TRect R;
  String Text = Caption().empty() ? String(u" ") : Caption();
  // R starts empty, so the caption is measured without wrapping; the frame insets are then added
  // so that the client area holds the text exactly.
  DrawText(FCanvas.get(), Text, R, DT_CALCRECT | (FShowAccelChar ? 0u : DT_NOPREFIX));
  const TRect Frame = NonClientInsets();
  SetBounds(Left(), Top(), R.Width() + Frame.Left + Frame.Right,
            R.Height() + Frame.Top + Frame.Bottom);
}

void TCustomStaticText::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TWinControl::Dispatch(Message);
      AdjustBounds();
      Invalidate();
      return;
    case CM_DIALOGCHAR:
      if (IsEnabledInTree() &&
          FocusByAccel(Caption(), FShowAccelChar, Char(Message.WParam), FFocusControl)) {
        Message.Result = 1;
        return;
      }
      TWinControl::Dispatch(Message);
      return;
    default: TWinControl::Dispatch(Message);
  }
}

void TCustomStaticText::PaintWindow(HDC DC) {
  TCanvasPaintScope Scope(FCanvas.get(), DC, Font(), Color());
  TCanvas* C = FCanvas.get();
  TRect R = ClientRect();
  C->FillRect(R);
  // BF_ADJUST shrinks R to the inside of the edge, so the text that follows is drawn within it.
  if (FStaticBorder == sbsSunken) DrawEdge(C, R, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  C->Brush()->SetStyle(bsClear);
  // Disabled static text is drawn in the gray text colour instead of the label's engraved look.
  if (!IsEnabledInTree()) C->Font()->SetColor(clGrayText);
  DrawText(C, Caption(), R, DrawTextBiDiModeFlags(AlignFlags[FAlignment] | (FShowAccelChar ? 0u : DT_NOPREFIX)));
}

// --- TCustomGroupBox ----------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption,
                   csDoubleClicks, csReplicatable});
  SetBounds(0, 0, 185, 105);
}

// The client area starts one text line below the top, for the caption, and 1 pixel in from the
// frame, or 2 with Ctl3D, so child controls are aligned clear of both.
void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  TCustomControl::AdjustClientRect(Rect);
  Canvas()->Font()->Assign(Font());
  Rect.Top += Canvas()->TextHeight(u"0");
  InflateRect(Rect, -1, -1);
  if (Ctl3D()) InflateRect(Rect, -1, -1);
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
    case CM_FONTCHANGED:
      TCustomControl::Dispatch(Message);
      // A new caption or font changes the result of AdjustClientRect, so the children are aligned
      // again.
      Realign();
      Invalidate();
      return;
    case CM_DIALOGCHAR: {
      // The accelerator gives the focus to the first child FindNextControl returns when it starts
      // from no control; the message counts as handled even when there is no such child.
      if (IsAccel(Char(Message.WParam), Caption()) && CanFocus()) {
        if (TWinControl* First = FindNextControl(nullptr, true, true, false)) First->SetFocus();
        Message.Result = 1;
        return;
      }
      TCustomControl::Dispatch(Message);
      return;
    }
    default: TCustomControl::Dispatch(Message);
  }
}

void TCustomGroupBox::Paint() {
  Canvas()->Font()->Assign(Font());
  PaintGroupFrame(Canvas(), ClientRect(), Caption(), Color(), IsEnabledInTree(), DrawTextBiDiModeFlags(DT_LEFT));
}
