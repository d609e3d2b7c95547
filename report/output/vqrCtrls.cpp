// vqrCtrls.cpp - the scroll window, the zoom combo box and the colour helpers.
#include "report/output/vqrCtrls.h"

#include <algorithm>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Colors.h"

// The scroll window registers no properties of its own.
REGISTER_CLASS(TvqrScrollWin) {}
REGISTER_CLASS(TvqrComboBox) {
  // ListWidth is the only property the combo box registers, and it is read and written through its
  // accessor pair.
  Class.Property("ListWidth", &TvqrComboBox::ListWidth, &TvqrComboBox::SetListWidth, 0);
}

// --- scroll window ----------------------------------------------------------------------------

TvqrScrollWin::TvqrScrollWin(TComponent* AOwner) : TCustomControl(AOwner) {
  // Opaque, because Paint fills the whole client rectangle. Together with the WM_ERASEBKGND
  // handling in Dispatch, the background is not erased separately before painting.
  SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
}

void TvqrScrollWin::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Both bars are created with the window, and UpdateBar later sets their range, page and
  // position. WS_CLIPCHILDREN keeps child controls out of what Paint fills.
  Params.Style |= WS_CLIPCHILDREN | WS_HSCROLL | WS_VSCROLL;
}

void TvqrScrollWin::UpdateBar(int Bar, int Range, int Page, int Position) {
  // Before the handle exists, nothing is sent to the bar; the fields keep their values for the
  // setters to apply later.
  if (!HandleAllocated()) return;
  SCROLLINFO Info;
  Info.fMask = SIF_ALL;
  Info.nMin = 0;
  // A range smaller than the page gives nMax 0. For example, range 100 with page 200 sends 0,
  // while range 500 with page 200 sends 500.
  Info.nMax = Range >= Page ? Range : 0;
  // nPage is unsigned, so a negative page is sent as 0.
  Info.nPage = static_cast<unsigned>(std::max(0, Page));
  Info.nPos = Position;
  Info.nTrackPos = Position;
  SetScrollInfo(Handle(), Bar, Info, true);
}

void TvqrScrollWin::SetHorzPage(int Value) {
  // Setting the page only re-sends the bar through the range setter; the position is not clamped
  // again here.
  FHorzPage = Value;
  SetHorzRange(FHorzRange);
}

void TvqrScrollWin::SetHorzRange(int Value) {
  FHorzRange = Value;
  UpdateBar(SB_HORZ, FHorzRange, FHorzPage, FHorzPosition);
}

void TvqrScrollWin::SetHorzPosition(int Value) {
  // With range 1000 and page 300, a value of 900 becomes 700 and a value of -5 becomes 0. With
  // range 100 and page 200, the upper bound is -100, so any value ends at 0.
  Value = std::max(0, std::min(Value, FHorzRange - FHorzPage));
  // An unchanged value returns early, so the hook is not called.
  if (Value == FHorzPosition) return;
  FHorzPosition = Value;
  if (HandleAllocated()) SetScrollPos(Handle(), SB_HORZ, Value, true);
  // The hook runs after the field and the thumb are updated, so an override reads the new
  // HorzPosition.
  HorzPositionChanged();
}

void TvqrScrollWin::SetVertPage(int Value) {
  FVertPage = Value;
  SetVertRange(FVertRange);
}

void TvqrScrollWin::SetVertRange(int Value) {
  FVertRange = Value;
  UpdateBar(SB_VERT, FVertRange, FVertPage, FVertPosition);
}

void TvqrScrollWin::SetVertPosition(int Value) {
  // The same clamp as the horizontal axis: at most range minus page, and at least 0.
  Value = std::max(0, std::min(Value, FVertRange - FVertPage));
  if (Value == FVertPosition) return;
  FVertPosition = Value;
  if (HandleAllocated()) SetScrollPos(Handle(), SB_VERT, Value, true);
  // Called after FVertPosition is stored and the thumb has moved.
  VertPositionChanged();
}

void TvqrScrollWin::Scroll(int Bar, unsigned Code) {
  const bool Vert = Bar == SB_VERT;
  const int Pos = Vert ? FVertPosition : FHorzPosition;
  int Thumb = Pos;
  SCROLLINFO Info;
  Info.fMask = SIF_TRACKPOS;
  // The live tracking position, not the 16-bit one of the message.
  if (HandleAllocated() && GetScrollInfo(Handle(), Bar, Info)) Thumb = Info.nTrackPos;
  // The current position, the small and large steps, the thumb and the bounds 0 to the axis range
  // go to ScrollCodePos.
  const auto Next = ScrollCodePos(Code, Pos, FSmallChange, FLargeChange, Thumb, 0,
                                  Vert ? FVertRange : FHorzRange);
  // An empty result leaves the position as it is.
  if (!Next) return;
  // The result goes through the setter, so a thumb dragged to the full range still ends at range
  // minus page.
  if (Vert) SetVertPosition(*Next);
  else SetHorzPosition(*Next);
}

void TvqrScrollWin::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The scroll code is the low word of WParam. Scroll messages are handled here and not passed
    // to the base class.
    case WM_HSCROLL: Scroll(SB_HORZ, LOWORD(Message.WParam)); return;
    case WM_VSCROLL: Scroll(SB_VERT, LOWORD(Message.WParam)); return;
    // Result 1 reports the background as erased, because Paint covers it.
    case WM_ERASEBKGND: Message.Result = 1; return;
    // Arrows, Tab and all other keys stay with the control instead of being taken for dialog
    // navigation.
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS; return;
    default: TCustomControl::Dispatch(Message);
  }
}

void TvqrScrollWin::Paint() {
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(ClientRect());
}

// --- combo box --------------------------------------------------------------------------------

TvqrComboBox::TvqrComboBox(TComponent* AOwner) : TComboBox(AOwner) {
  // No border of its own, because PaintFrame draws the frame and button in PaintWindow.
  SetBorderStyle(bsNone);
  // Items are one font line high; FontChanged repeats this whenever the font changes.
  SetItemHeight(FontLineHeight(Font()));
  SetWidth(100);
}

void TvqrComboBox::FontChanged() {
  TComboBox::FontChanged();
  SetItemHeight(FontLineHeight(Font()));
}

void TvqrComboBox::SetEditOffset(int Value) {
  // Negative offsets become 0. SetBounds is called again with the same bounds only to recompute
  // the edit rectangle for the new text start.
  FEditOffset = std::max(0, Value);
  SetBounds(Left(), Top(), Width(), Height());
  Invalidate();
}

void TvqrComboBox::PaintItemImage(TCanvas* C, int, const TRect& R) {
  // PaintWindow passes the area from x 3 to EditOffset + 3, so with offset 0 nothing is filled.
  if (FEditOffset > 0) FillColorRect(C, R, clWindow);
}

int TvqrComboBox::DropDownHeight() {
  if (DropDownCount() > 0 && Items()->Count() > 0)
    return ItemHeight() * MinWord(DropDownCount(), Items()->Count()) + 2;
  return ItemHeight() + 2;
}

// The list is at least ListWidth (or the box) wide, and wider where an item's text needs it:
// each item whole beside the list's margins, its frame and, when it scrolls, its bar.
TPoint TvqrComboBox::DropDownSize() {
  int Width = FListWidth > 0 ? FListWidth : this->Width();
  // A 1×1 bitmap supplies a canvas with the box's font, so the item texts can be measured.
  TBitmap Measure(1, 1);
  Measure.Canvas()->Font()->Assign(Font());
  int Widest = 0;
  for (int I = 0; I < Items()->Count(); ++I)
    Widest = std::max(Widest, Measure.Canvas()->TextWidth(Items()->Strings(I)));
  const bool Scrolls = DropDownCount() > 0 && Items()->Count() > DropDownCount();
  // 2 × 4 is the list's margins and 2 its frame. For example, a widest text of 120 in a scrolling
  // list with a 17-pixel bar needs 147.
  const int Needed = Widest + 2 * 4 + 2 + (Scrolls ? GetSystemMetrics(SM_CXVSCROLL) : 0);
  return {std::max(Width, Needed), DropDownHeight()};
}

bool TvqrComboBox::IsHighlighted() const {
  // In design mode the box always shows its highlighted look.
  return ComponentState().Contains(csDesigning) || DroppedDown() || Focused() || FMouseInControl;
}

int TvqrComboBox::ButtonState() const {
  if (!IsHighlighted()) return 0;
  // Dropped down wins over hot, so a box that is both dropped and focused gives 2.
  return DroppedDown() ? 2 : 1;
}

// The text sits inside the frame, left of the button.
void TvqrComboBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TInUse Use(this);
  TComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
  // The 3 pixels are the three one-pixel rings drawn by PaintFrame.
  const int TextLeft = FEditOffset + 3;
  // The right edge leaves the button (11) plus 5 pixels and never falls left of the text start;
  // the bottom is at least 3. For example, width 100, offset 0 and height 21 give the rectangle
  // (3, 3, 84, 18).
  TRect R = Rect(TextLeft, 3, std::max(TextLeft, AWidth - FButtonWidth - 5), std::max(3, AHeight - 3));
  // EM_SETRECT limits the edit's text to this rectangle, left of the button.
  Perform(EM_SETRECT, 0, LPARAM(&R));
}

void TvqrComboBox::DropDown() {
  TComboBox::DropDown();
  // Repaints so the button takes the dropped state 2.
  Invalidate();
}

void TvqrComboBox::CloseUp() {
  Invalidate();
  TComboBox::CloseUp();
}

void TvqrComboBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_MOUSEENTER:
    case CM_MOUSELEAVE:
      // True on enter and false on leave, whichever message arrives.
      FMouseInControl = Message.Msg == CM_MOUSEENTER;
      // A focused or dropped box is already highlighted, and a disabled one paints PaintDisabled,
      // so only otherwise does the mouse change the look.
      if (IsEnabledInTree() && !Focused() && !DroppedDown()) Invalidate();
      break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    // Focus and enabled changes switch between the highlighted, normal and disabled looks.
    case CM_ENABLEDCHANGED: Invalidate(); break;
    default: break;
  }
  // Every message still reaches the base class after the handling above.
  TComboBox::Dispatch(Message);
}

void TvqrComboBox::PaintWindow(HDC DC) {
  TCustomEdit::PaintWindow(DC);   // the text; the frame and the button are ours
  TCanvas* C = DC;
  if (!IsEnabledInTree()) {
    // Disabled, the box is painted flat, without the image area, the highlighted frame or the
    // coloured button.
    PaintDisabled(C);
    return;
  }
  // The image area starts inside the three frame rings and is EditOffset pixels wide.
  PaintItemImage(C, ItemIndex(), Rect(3, 3, FEditOffset + 3, Height() - 3));
  PaintFrame(C, IsHighlighted());
  PaintDropButton(C, ButtonState());
}

void TvqrComboBox::PaintFrame(TCanvas* C, bool Highlighted) {
  TRect R = Rect(0, 0, Width(), Height());
  // The outer ring shows the highlight and the two inner rings are in the window colour.
  FillFrame(C, R, Highlighted ? clHighlight : clBtnFace);
  InflateRect(R, -1, -1);
  FillFrame(C, R, clWindow);
  InflateRect(R, -1, -1);
  // The third ring stops before the button and separator. With width 100 it runs from 2 to 85.
  R.Right -= FButtonWidth + 2;
  FillFrame(C, R, clWindow);
}

// The downward triangle of the button: lines of 5, 3 and 1 pixels.
static void PaintArrow(TCanvas* C, int X, int Y, TColor Color) {
  for (int I = 0; I < 3; ++I) FillColorRect(C, Rect(X + I, Y + I, X + 5 - I, Y + I + 1), Color);
}

void TvqrComboBox::PaintDropButton(TCanvas* C, int State) {
  const int W = Width(), H = Height();
  // With width 100 and height 21, the button spans x 86 to 99, the separator is at x 85, and the
  // arrow starts at (90, 9).
  const TRect Button = Rect(W - FButtonWidth - 3, 1, W - 1, H - 1);
  const int ArrowX = FButtonWidth / 2 + W - FButtonWidth - 4, ArrowY = (H - 4) / 2 + 1;
  const int SeparatorX = W - FButtonWidth - 4;
  TColor Fill = clBtnFace, Separator = clWindow, Arrow = clBtnText;
  // Hot uses 30% highlight mixed into the window colour; dropped uses 50% and a caption-coloured
  // arrow.
  if (State == 1) Fill = MixColors(clHighlight, clWindow, 30), Separator = clHighlight;
  if (State == 2) Fill = MixColors(clHighlight, clWindow, 50), Separator = clHighlight, Arrow = clCaptionText;
  FillColorRect(C, Button, Fill);
  // Only the normal state frames the button, and it does so in the window colour.
  if (State == 0) FillFrame(C, Button, clWindow);
  FillColorRect(C, Rect(SeparatorX, 1, SeparatorX + 1, H - 1), Separator);
  PaintArrow(C, ArrowX, ArrowY, Arrow);
}

void TvqrComboBox::PaintDisabled(TCanvas* C) {
  const int W = Width(), H = Height();
  FillColorRect(C, ClientRect(), clBtnFace);
  FillFrame(C, Rect(0, 0, W, H), clBtnShadow);
  // The arrow keeps the position used by PaintDropButton but is drawn in the grey text colour.
  PaintArrow(C, FButtonWidth / 2 + W - FButtonWidth - 4, (H - 4) / 2 + 1, clGrayText);
}

// --- helpers ----------------------------------------------------------------------------------

TColor MixColors(TColor Color1, TColor Color2, int Weight) {
  // ColorToRGB resolves system colours such as clHighlight before the channels are split.
  const TColorRef A = ColorToRGB(Color1), B = ColorToRGB(Color2);
  // A weight of 30 means 30%, while 100 means only 100‰, that is 10%.
  const int Scale = Weight < 100 ? 100 : 1000;
  // Adding Scale / 2 rounds to nearest. With weight 30, channels 200 and 100 give (7000 + 6000 +
  // 50) / 100 = 130.
  auto Mix = [&](int C1, int C2) { return (C2 * (Scale - Weight) + C1 * Weight + Scale / 2) / Scale; };
  return TColor(RGB(Mix(GetRValue(A), GetRValue(B)), Mix(GetGValue(A), GetGValue(B)),
                    Mix(GetBValue(A), GetBValue(B))));
}

void FillColorRect(TCanvas* Canvas, const TRect& R, TColor Color) {
  // The solid style is set so that a clear or hatch style left on the brush does not carry into
  // the fill.
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color);
  Canvas->FillRect(R);
}

void FillFrame(TCanvas* Canvas, const TRect& R, TColor Color) {
  Canvas->Brush()->SetStyle(bsSolid);
  Canvas->Brush()->SetColor(Color);
  Canvas->FrameRect(R);
}

TTextMetric QueryTextMetrics(TFont* Font) {
  // A 1×1 bitmap only supplies a screen-compatible canvas for the font's metrics.
  TBitmap Screen(1, 1);
  Screen.Canvas()->Font()->Assign(Font);
  return Screen.Canvas()->TextMetrics();
}

int FontLineHeight(TFont* Font) { return QueryTextMetrics(Font).tmHeight; }

int MinWord(int A, int B) {
  // Both values are cut to 16 bits first, so MinWord(-1, 5) compares 65535 with 5 and returns 5.
  return static_cast<unsigned short>(A) < static_cast<unsigned short>(B) ? A : B;
}
