// DBGridZkCellButtons.cpp - the edit buttons a data cell paints when its column always shows
// them (AlwaysShowEditButton, narrowed by EditButtonsShowOptions), and which of them lies under
// a point. Away from the current cell the buttons are painted see-through, so the column's
// text stays the thing to read.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>
#include <cmath>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/GridsZk_p.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/WinDraw.h"

void TCustomDBGridZk::SetEditButtonsShowOptions(TEditButtonsShowOptionsZk Value) {
  if (Value == FEditButtonsShowOptions) return;
  FEditButtonsShowOptions = Value;
  Invalidate();
}

int TCustomDBGridZk::InplaceEditorButtonWidth() const {
  return Flat() ? FlatEditButtonDefaultWidth() : GetSystemMetrics(SM_CXVSCROLL);
}

int TCustomDBGridZk::InplaceEditorButtonHeight() const {
  const int W = InplaceEditorButtonWidth();
  const int RowH = FStdDefaultRowHeight > 0 ? FStdDefaultRowHeight : DefaultRowHeight();
  return RowH <= int(std::lround(1.5 * W)) ? RowH : ButtonHeightForWidth(W, Flat());
}

bool TCustomDBGridZk::EditButtonsVisibleInCell(TColumnZk* Column, bool CurrentRow) {
  if (!Column || !Column->AlwaysShowEditButton()) return false;
  const TEditButtonsShowOptionsZk O = FEditButtonsShowOptions;
  const bool CurrentCell = CurrentRow && ColumnAtGridCol(Col()) == Column;
  if (O.Contains(sebShowOnlyForCurCellZk) && !CurrentCell) return false;
  if (O.Contains(sebShowOnlyForCurRowZk) && !CurrentRow) return false;
  if (O.Contains(sebShowOnlyWhenGridActiveZk) &&
      !(Focused() || (InplaceEditor() && InplaceEditor()->Focused())))
    return false;
  if (O.Contains(sebShowOnlyWhenDataEditingZk) &&
      !(DataSet() && (DataSet()->State() == dsEdit || DataSet()->State() == dsInsert)))
    return false;
  return true;
}

namespace {

// The strip stands at the side of the column's alignment, as its cell editor puts its buttons:
// at the layout's left end when the column's alignment differs from the grid's (a number in a
// mirrored grid shows it at the right on the screen).
bool StripAtLayoutLeft(const TCustomDBGridZk& G, const TColumnZk* Column) {
  return G.UseRightToLeftAlignment() != Column->UseRightToLeftAlignment();
}

// The layout x of a button Offset pixels from the text's side of the strip [Left, Left + Total).
int ButtonLeft(bool AtLeft, int Left, int Total, int Offset, int Width) {
  return AtLeft ? Left + Total - Offset - Width : Left + Offset;
}

}  // namespace

void TCustomDBGridZk::PaintCellEditButtons(TColumnZk* Column, TRect& R, TGridDrawState State,
                                           bool CurrentRow) {
  const int Total = Column->EditButtonsWidth();
  if (Total <= 0) return;
  const TRect Content = R;
  const bool AtLeft = StripAtLayoutLeft(*this, Column);
  const int StripLeft = AtLeft ? R.Left : R.Right - Total;
  if (AtLeft) R.Left += Total;
  else R.Right -= Total;
  TCanvas* C = Canvas();
  const bool IsFlat = Flat();
  const int FlatExtra = IsFlat && !ThemesActive() ? 1 : 0;
  const int W = InplaceEditorButtonWidth(), H = InplaceEditorButtonHeight();
  int T = 0;
  if (ComponentState().Contains(csDesigning)) T = 30;
  else if (!(State.Contains(gdFocused) || (FOptionsZk.Contains(dghRowHighlight) && CurrentRow)))
    T = State.Contains(gdHotTrack) ? 30 : 80;
  const TColor Back = Column->Color();
  const bool Enabled = FDataLink->Active();
  // The button under the mouse in the hot cell is drawn hot.
  const int HotButton = State.Contains(gdHotTrack) ? FHotTrackEditButton : -1;
  int Offset = 0;
  auto Draw = [&](TEditButtonStyleZk Style, int BW, bool Hot, bool On, TBitmap* Glyph) {
    const int X = ButtonLeft(AtLeft, StripLeft, Total, Offset, BW);
    DrawCellButton(Column, C, Style, Rect(X, R.Top, X + BW, R.Top + H), Content, false, Hot,
                   IsFlat, On, Back, Glyph, T);
    Offset += BW;
  };
  const TEditStyle Main = ColumnEditStyle(Column);
  if (Main != esSimple) Draw(MainEditButtonStyle(Main), W + FlatExtra, HotButton == 0, Enabled, nullptr);
  for (int I = 0; I < Column->EditButtons()->Count(); ++I) {
    TEditButtonZk* B = Column->EditButtons()->Items(I);
    if (!B->Visible()) continue;
    Draw(B->Style(), (B->Width() > 0 ? B->Width() : W) + FlatExtra, HotButton == I + 1,
         Enabled && B->Enabled(), B->Glyph());
  }
  if (H < R.Height()) {
    C->Brush()->SetColor(Back);
    C->FillRect(Rect(StripLeft, R.Top + H, StripLeft + Total, Content.Bottom));
  }
}

bool TCustomDBGridZk::OnCellEditButtons(TColumnZk* Column, const TRect& Cell, int X) const {
  const int Strip = Column ? Column->EditButtonsWidth() : 0;
  if (Strip <= 0) return false;
  const TRect R = GridLayoutRect(*this, Cell);
  X = GridLayoutPixel(*this, X);
  if (StripAtLayoutLeft(*this, Column)) return X >= R.Left && X < R.Left + Strip;
  return X >= R.Right - Strip && X < R.Right;
}

int TCustomDBGridZk::EditButtonAtPos(TColumnZk* Column, TRect Cell, TPoint P) const {
  Cell = GridLayoutRect(*this, Cell);
  P.X = GridLayoutPixel(*this, P.X);
  const int Total = Column ? Column->EditButtonsWidth() : 0;
  if (Total <= 0 || P.Y < Cell.Top || P.Y >= Cell.Top + InplaceEditorButtonHeight()) return -1;
  const bool AtLeft = StripAtLayoutLeft(*this, Column);
  const int StripLeft = AtLeft ? Cell.Left : Cell.Right - Total;
  if (P.X < StripLeft || P.X >= StripLeft + Total) return -1;
  // How far into the strip from the text's side.
  const int Into = AtLeft ? StripLeft + Total - 1 - P.X : P.X - StripLeft;
  const int FlatExtra = Flat() ? 1 : 0;
  const int W = InplaceEditorButtonWidth();
  int End = 0;
  if (ColumnEditStyle(Column) != esSimple) {
    End += W + FlatExtra;
    if (Into < End) return 0;
  }
  for (int I = 0; I < Column->EditButtons()->Count(); ++I) {
    TEditButtonZk* B = Column->EditButtons()->Items(I);
    if (!B->Visible()) continue;
    End += (B->Width() > 0 ? B->Width() : W) + FlatExtra;
    if (Into < End) return I + 1;
  }
  return -1;
}
