// DBCtrlsZkEditPaint.cpp - the data-aware edit's height, painting (image, self-painted right and
// centred text, the flat frame, the required mark), tooltips and image index.
#include "gridlib/toolkit/DBCtrlsZk.h"

#include <algorithm>

#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/QuobeVCL.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/Math.h"

// --- height ---------------------------------------------------------------------------------------

void TCustomDBEditZk::AdjustHeight() {
  // The text height is measured on the control canvas with the edit's font.
  TCanvas* C = ControlCanvas();
  C->Font()->Assign(Font());
  const int TextHeight = C->TextMetrics().tmHeight;
  // The border allowance is counted in system border units: 8 with Ctl3D, 6 without, and 2 fewer
  // when flat. For example, Ctl3D and flat with a border unit of 1 gives 6, so a 13-pixel font
  // gives a height of 19.
  const int Allowance = ((Ctl3D() ? 8 : 6) - (FFlat ? 2 : 0)) * GetSystemMetrics(SM_CYBORDER);
  int Height = TextHeight;
  TCustomImageList* Images = FEditImage->Images();
  // A taller image sets the height only when UseImageHeight is on.
  if (Images && FEditImage->UseImageHeight() && Images->Height() > TextHeight)
    Height = Images->Height();
  SetHeight(Height + Allowance);
}

void TCustomDBEditZk::UpdateHeight() {
  // The height is fixed only for an auto-sized single border; otherwise the flag is removed and
  // the height is free.
  if (AutoSize() && BorderStyle() == bsSingle) {
    SetControlStyle(ControlStyle() + TControlStyle{csFixedHeight});
    AdjustHeight();
  } else {
    SetControlStyle(ControlStyle() - TControlStyle{csFixedHeight});
  }
}

void TCustomDBEditZk::FontChanged() {
  TCustomMaskEdit::FontChanged();
  // Height is not adjusted while the component is still loading.
  if (ControlStyle().Contains(csFixedHeight) && !ComponentState().Contains(csLoading))
    AdjustHeight();
  if (HandleAllocated()) UpdateEditRect();
}

// --- painting -------------------------------------------------------------------------------------

TRect TCustomDBEditZk::GetTextMargins() {
  // The border is 0 without a border, 1 with Ctl3D and 2 otherwise; the left margin adds the
  // window's own left margin from the low word of EM_GETMARGINS. Right and bottom stay 0.
  const int Border = BorderStyle() == bsNone ? 0 : Ctl3D() ? 1 : 2;
  const int Left = Border + LOWORD(std::uintptr_t(Perform(EM_GETMARGINS)));
  return Rect(Left, Border, 0, 0);
}

String TCustomDBEditZk::GetDisplayTextForPaintCopy() {
  // At design time an unbound edit shows its own name.
  if (ComponentState().Contains(csDesigning) && !FDataLink->Active()) return Name();
  // When painted as a copy, the text comes from the field's display text with the edit's character
  // case applied.
  if (ControlState().Contains(csPaintCopy) && Field()) {
    String S = Field()->DisplayText();
    if (CharCase() == ecUpperCase) S = UpperCaseLocale(S);
    else if (CharCase() == ecLowerCase) S = LowerCaseLocale(S);
    return S;
  }
  return EditText();
}

void TCustomDBEditZk::PaintEditImage(TCanvas* ACanvas) {
  if (!FEditImage->Visible() || !FEditImage->Images() || FEditImage->ImageIndex() < 0) return;
  TRect R = GetImageRect();
  // The image is drawn 2 pixels in from each side and 1 pixel in from the top and bottom.
  InflateRect(R, -2, -1);
  DrawImageCentered(ACanvas, R, FEditImage->Images(), FEditImage->ImageIndex(), false);
}

void TCustomDBEditZk::PaintWindow(HDC DC) {
  // Where the text stands on the screen; the window edits at the reading order's start (the
  // left, or the right when mirrored) and paints itself when the text stands there.
  const bool Mirrored = UseRightToLeftAlignment();
  TAlignment A = Alignment();
  // Under right-to-left reading, left and right alignment swap and centre stays as it is.
  if (Mirrored && A != taCenter) A = A == taLeftJustify ? taRightJustify : taLeftJustify;
  const TAlignment WindowSide = Mirrored ? taRightJustify : taLeftJustify;
  const bool PaintCopy = ControlState().Contains(csPaintCopy);
  const bool DesignInactive = ComponentState().Contains(csDesigning) && !FDataLink->Active();
  // The window paints itself when the text sits at the reading start, when focused, or when
  // word-wrapping; paint copies and inactive design views are always self-painted.
  if ((A == WindowSide || FFocused || FWordWrap) && !PaintCopy && !DesignInactive) {
    TCustomMaskEdit::PaintWindow(DC);
  } else {
    DC->Font()->Assign(Font());
    TRect R = GetTextRect();
    DC->Brush()->SetStyle(bsSolid);
    DC->Brush()->SetColor(Color());
    DC->FillRect(ClientRect());
    if (!IsEnabledInTree()) DC->Font()->SetColor(clGrayText);
    String S = GetDisplayTextForPaintCopy();
    if (PasswordChar()) S = String(S.size(), PasswordChar());
    const TRect M = GetTextMargins();
    const int W = DC->TextWidth(S);
    int X = M.Left;
    // Right: X = R.Right - W - M.Left, so with a right edge of 100, a width of 40 and a margin of
    // 3, X is 57. Centre: (100 - 40) / 2 = 30.
    if (A == taRightJustify) X = R.Right - W - M.Left;
    else if (A == taCenter) X = (R.Right - W) / 2;
    // A clear brush keeps the text from repainting over the background that was just filled.
    DC->Brush()->SetStyle(bsClear);
    DC->TextRect(R, X, M.Top, S);
  }
  PaintEditImage(DC);
  PaintRequiredState(DC);
}

void TCustomDBEditZk::PaintNonClient(HDC DC) {
  // The flat frame is drawn only for a flat single border.
  if (!FFlat || BorderStyle() != bsSingle) {
    TCustomMaskEdit::PaintNonClient(DC);
    return;
  }
  // The flat look: a one-pixel shadow frame, the rest of the frame in the editor's colour.
  TRect R = Rect(0, 0, Width(), Height());
  const TRect Insets = NonClientInsets();
  DC->Brush()->SetStyle(bsSolid);
  DC->Brush()->SetColor(Color());
  // Rings 1 up to the inset minus 1 are framed in the editor's colour and the outer ring is framed
  // afterwards; with an inset of 2 that is one inner ring.
  for (int I = 1; I < std::max(Insets.Left, 1); ++I) {
    TRect Inner = R;
    InflateRect(Inner, -I, -I);
    DC->FrameRect(Inner);
  }
  DC->Brush()->SetColor(FBorderActive ? clBtnShadow : clBtnShadow);
  DC->FrameRect(R);
}

void TCustomDBEditZk::PaintRequiredState(TCanvas* ACanvas) {
  // A mark needs highlighting turned on and an active data link.
  if (!FHighlightRequired || !FDataLink->Active()) return;
  bool Draw = false;
  // An unbound edit is marked when its value is null or its text is empty; a bound one only in
  // edit or insert state, when the field is required and null.
  if (FDataLink->DataIndepended()) {
    Draw = VarIsNull(GetVariantValue()) || Text().empty();
  } else if (TDataSet* Set = FDataLink->DataSet(); Set && Field()) {
    Draw = (Set->State() == dsEdit || Set->State() == dsInsert) && Field()->Required() &&
           Field()->IsNull();
  }
  // The handler can turn the mark on or off.
  if (FOnCheckDrawRequiredState) FOnCheckDrawRequiredState(this, Draw);
  if (!Draw) return;
  TRect R;
  GetEditRect(R);
  DrawRequiredStateMark(ACanvas, R, ClientHeight());
}

void DrawRequiredStateMark(TCanvas* ACanvas, const TRect& EditRect, int ClientHeight) {
  // A dotted red line runs along the last client row, from 2 pixels inside the edit rectangle's
  // left to 3 pixels before its right; afterwards the pen is set back to solid.
  const int Y = ClientHeight - 1;
  ACanvas->Pen()->SetColor(clRed);
  ACanvas->Pen()->SetStyle(psDot);
  ACanvas->Pen()->SetWidth(1);
  ACanvas->MoveTo(EditRect.Left + 2, Y);
  ACanvas->LineTo(EditRect.Right - 3, Y);
  ACanvas->Pen()->SetStyle(psSolid);
}

// --- tooltips and hints ---------------------------------------------------------------------------

TRect TToolTipsWindow::CalcHintRect(int MaxWidth, const String& Hint, void* Data) {
  // Data carries the font to measure with; HintShowMessage passes the edit's font here.
  if (Data) Canvas()->Font()->Assign(static_cast<TFont*>(Data));
  return THintWindow::CalcHintRect(MaxWidth, Hint, Data);
}

void TCustomDBEditZk::UpdateHintProcessing() { TControl::SetShowHint(FTooltips || FShowHint); }

bool TCustomDBEditZk::IsTextTruncated() {
  TRect Edit;
  GetEditRect(Edit);
  TCanvas* C = ControlCanvas();
  C->Font()->Assign(Font());
  // The text is measured with DT_CALCRECT at the edit width (at least 1), wrapping when word wrap
  // is on.
  TRect R = Rect(0, 0, std::max(Edit.Width(), 1), 0);
  DrawText(C, Text(), R, DT_CALCRECT | DT_NOPREFIX | (FWordWrap ? DT_WORDBREAK : 0u));
  // The text counts as truncated when it is wider than the edit width less 2, or taller than the
  // edit.
  return Edit.Width() - 2 < R.Width() || Edit.Height() < R.Height();
}

void TCustomDBEditZk::HintShowMessage(TMessage& Message) {
  auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
  // Truncated text is shown in full as a tooltip just below the control, in the edit's font;
  // Result 0 lets it show.
  if (FTooltips && IsTextTruncated()) {
    Info->HintStr = Text();
    Info->HintPos = ClientToScreen({0, Height()});
    Info->HintWindowClass = TToolTipsWindow::ClassInfo();
    Info->HintData = Font();
    Message.Result = 0;
    return;
  }
  if (!FShowHint) {
    // Result 1 suppresses the hint when ShowHint is off.
    Message.Result = 1;
    return;
  }
  TCustomMaskEdit::Dispatch(Message);
}

// --- image index ----------------------------------------------------------------------------------

void TCustomDBEditZk::UpdateImageIndex() {
  if (!FEditImage || !FEditImage->Visible() || !FEditImage->Images()) return;
  int Index = DefaultImageIndex();
  const Variant V = GetVariantValue();
  // A numeric value is rounded and used as the image index, so 2.6 gives 3; other types keep the
  // default. The handler has the last word.
  switch (VarType(V)) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
      Index = int(Round(V.AsDouble()));
      break;
    default: break;
  }
  if (FOnGetImageIndex) FOnGetImageIndex(this, Index);
  FEditImage->SetImageIndex(Index);
}
