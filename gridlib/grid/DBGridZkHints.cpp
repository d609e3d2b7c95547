// DBGridZkHints.cpp - hints of the data grid: a title's own hint, and the whole text of a title,
// data cell or footer that its cell cuts, shown over the cell in the grid's tool-tip window.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>

#include "gridlib/grid/DBGridZkHeadTree.h"
#include "gridlib/grid/DBGridZkUtils.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/grid/GridsZk_p.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Forms.h"
#include "platform/controls/WinApi.h"
#include "platform/db/Fields.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/WinDraw.h"

REGISTER_CLASS(TDBGridZkToolTipsWindow) {}

// The hint data is the font to show the text in; the text is always the window's text colour.
TRect TDBGridZkToolTipsWindow::CalcHintRect(int MaxWidth, const String& Hint, void* Data) {
  if (Data) Font()->Assign(static_cast<TFont*>(Data));
  Font()->SetColor(clWindowText);
  return THintWindow::CalcHintRect(MaxWidth, Hint, Data);
}

bool TCustomDBGridZk::IsMouseInRect(const TRect& ARect) const {
  TPoint P;
  GetCursorPos(P);
  return ARect.Contains(ScreenToClient(P));
}

namespace {

// The tool-tip window's width beyond its text (THintWindow::CalcHintRect).
constexpr int HintFrameWidth = 6;

TPoint InCell(TPoint P, const TRect& R) { return {P.X - R.Left, P.Y - R.Top}; }

}  // namespace

// The column whose cell holds the client point P (in the grid cell Cell) and that cell's
// rectangle; in the in-row panel the column's own part of the master cell (its title part on
// titles and footers, its data part on data rows). nullptr off the data columns.
TColumnZk* TCustomDBGridZk::HintColumnAt(TPoint P, TGridCoord Cell, TRect& R) {
  if (Cell.X < 0 || Cell.Y < 0) return nullptr;
  TColumnZk* Column = ColumnAtGridCol(Cell.X);
  if (!Column) return nullptr;
  R = CellScreenRect(Cell.X, Cell.Y);
  if (!FGridRowPanel->Active()) return Column;
  const TCellAreaTypeZk Area = GetCellType(Cell.X, Cell.Y);
  const bool TitleType = Area == catTitle || Area == catFooter;
  Column = RowPanelColumnAt(P.X, P.Y, TitleType);
  if (!Column) return nullptr;
  R = TitleType ? RowPanelTitleClientRect(Column, Cell.Y) : RowPanelDataClientRect(Column, Cell.Y);
  return Column;
}

// The cell under the mouse decides how soon its hint comes: at once where a cut text may show.
void TCustomDBGridZk::CMHintShowPause(TMessage& Message) {
  TCustomGridZk::Dispatch(Message);
  int* Pause = reinterpret_cast<int*>(Message.LParam);
  if (!Pause) return;
  TPoint P;
  GetCursorPos(P);
  P = ScreenToClient(P);
  const TGridCoord Cell = MouseCoord(P.X, P.Y);
  TRect R;
  TColumnZk* Column = HintColumnAt(P, Cell, R);
  if (!Column) return;
  bool Processed = false;
  int Value = Application ? Application->HintPause() : *Pause;
  if (FOnHintShowPause) FOnHintShowPause(this, P, Processed, Value, Column, InCell(P, R), Cell);
  if (!Processed && Column->OnHintShowPause())
    Column->OnHintShowPause()(Column, P, Processed, Value, Column, InCell(P, R), Cell);
  if (!Processed) {
    const TCellAreaTypeZk Area = GetCellType(Cell.X, Cell.Y);
    const bool Quick =
        (Area == catFooter && Column->UsedFooter(Cell.Y - RowCount())->ToolTips()) ||
        (Area == catData && FDataLink->Active() && Column->ToolTips()) ||
        (Area == catTitle && Cell.Y < TitleRowCount() && Column->Title()->ToolTips() &&
         Column->Title()->Hint().empty());
    Value = Quick ? 0 : Application ? Application->HintPause() : Value;
  }
  *Pause = Value;
}

void TCustomDBGridZk::CMHintShow(TMessage& Message) {
  TCustomGridZk::Dispatch(Message);
  if (Message.Result != 0) return;
  auto* Info = reinterpret_cast<THintInfo*>(Message.LParam);
  const TPoint P = Info->CursorPos;
  const TGridCoord Cell = MouseCoord(P.X, P.Y);
  TRect R;
  TColumnZk* Column = HintColumnAt(P, Cell, R);
  if (!Column) {
    // In the in-row panel a point between the columns has no hint of its own.
    if (FGridRowPanel->Active() && Cell.X >= FIndicatorOffset) Info->HintStr.clear();
    return;
  }
  const TCellAreaTypeZk Area = GetCellType(Cell.X, Cell.Y);
  const bool Title = Area == catTitle && Cell.Y < TitleRowCount();
  if (Title && !Column->Title()->Hint().empty()) {
    Info->HintStr = TApplication::GetShortHint(Column->Title()->Hint());
    Info->CursorRect = R;
    return;
  }
  if (GetCapture() || GetKeyState(VK_CONTROL) < 0) return;
  // From here the cell decides: no hint unless its text is cut.
  Info->HintStr.clear();
  Info->CursorRect = R;
  if (!FHintFont) FHintFont = std::make_unique<TFont>();
  if (Screen) FHintFont->Assign(Screen->HintFont());
  if (Title && Column->Title()->ToolTips()) FillTitleHint(Column, Cell, R, *Info);
  else if (Area == catData && FDataLink->Active()) FillDataHint(Column, Cell, R, *Info);
  else if (Area == catFooter && Column->UsedFooter(Cell.Y - RowCount())->ToolTips())
    FillFooterHint(Column, Cell, R, *Info);
  if (Info->HintStr.empty()) return;
  Info->HintWindowClass = TDBGridZkToolTipsWindow::ClassInfo();
  Info->HintData = FHintFont.get();
}

void TCustomDBGridZk::FillTitleHint(TColumnZk* Column, TGridCoord, TRect R, THintInfo& Info) {
  const TRect Cell = R;
  R = GridLayoutRect(*this, R);
  int TextRight = R.Left + Column->Width();
  // The sort marker keeps its place at the right of the caption.
  if (const int Marking = Column->Title()->GetSortMarkingWidth(); Marking > 2) {
    R.Right -= Marking - 2;
    TextRight -= Marking - 2;
  }
  String Caption = Column->Title()->Caption();
  const bool Multi = IsUseMultiTitle();
  if (Multi) {
    // Only the leaf band under the group captions shows the column's own caption.
    THeadTreeNode* Leaf = LeafNodeOf(Column);
    if (!Leaf) return;
    Caption = Leaf->Text;
    R.Top = R.Bottom - Leaf->Height + 1;
    if (Info.CursorPos.Y < R.Top) return;
  }
  FHintFont->Assign(Column->Title()->Font());
  if (Column->Title()->Orientation() == tohVertical) {
    // The caption runs upward on one line: measured along the cell's height.
    TRect Rotated = Cell;
    TransposeRect(Rotated);
    ShowCutTextHint(Caption, Rotated, Rotated.Right, Column->Title()->Alignment(), false, Info,
                    hpClient);
    Info.CursorRect = Cell;
    return;
  }
  const bool Wrap = Multi || FTitleHeight != 0 || FTitleLines != 0;
  ShowCutTextHint(Caption, R, TextRight, Column->Title()->Alignment(), Wrap, Info,
                  HintPlacementOf(Column));
}

void TCustomDBGridZk::FillFooterHint(TColumnZk* Column, TGridCoord Cell, TRect R, THintInfo& Info) {
  const int FooterNo = Cell.Y - RowCount();
  TColumnFooterZk* Footer = Column->UsedFooter(FooterNo);
  FHintFont->Assign(Footer->Font());
  String Caption = GetFooterValue(FooterNo, Column);
  TColor Back = Footer->Color();
  TAlignment Alignment = Footer->Alignment();
  DoGetFooterParams(GridColToColumnIndex(Cell.X), FooterNo, Column, FHintFont.get(), Back,
                    Alignment, TGridDrawState(), Caption);
  R = GridLayoutRect(*this, R);
  ShowCutTextHint(Caption, R, R.Left + Column->Width(), Alignment, Footer->WordWrap(), Info,
                  HintPlacementOf(Column));
}

// A title's or footer's text, in the hint font, becomes the hint when R cuts it.
void TCustomDBGridZk::ShowCutTextHint(const String& Caption, TRect R, int TextRight,
                                      TAlignment Alignment, bool WordWrap, THintInfo& Info,
                                      THintPlacement Placement) {
  TPoint Pos;
  int MaxWidth = Info.HintMaxWidth;
  if (!PlaceCutTextHint(Caption, R, TextRight, Alignment, WordWrap, FHintFont.get(), Pos, MaxWidth,
                        Placement))
    return;
  Info.HintStr = Caption;
  Info.CursorRect = Placement == hpClient ? R : GridLayoutRect(*this, R);
  Info.HintPos = ClientToScreen(Pos);
  Info.HintMaxWidth = MaxWidth;
}

// The record of the row under the mouse fills the parameters; OnDataHintShow of the grid, then
// of the column, may fill them instead.
void TCustomDBGridZk::FillDataHint(TColumnZk* Column, TGridCoord Cell, TRect R, THintInfo& Info) {
  const int DataRow = Cell.Y - FTitleOffset;
  if (DataRow == RowDetailDataRow()) R.Bottom = R.Top + DataRowHeight(DataRow);
  if (TGroupDataTreeNodeZk* Node = GroupNodeOfDataRow(DataRow))
    if (Node->NodeType() == dntDataGroupZk) return;
  if (DataRow < 0 || DataRow >= SourceRowCount()) return;
  TDBGridZkDataHintParams Params;
  Params.HintPos = ScreenToClient(Info.HintPos);
  Params.HintMaxWidth = Info.HintMaxWidth;
  Params.HintColor = Info.HintColor;
  Params.ReshowTimeout = Info.ReshowTimeout;
  Params.HideTimeout = Info.HideTimeout;
  Params.CursorRect = R;
  Params.HintFont = FHintFont.get();
  const TPoint P = Info.CursorPos;
  ForDataRow(DataRow, [&] {
    bool Processed = false;
    if (FOnDataHintShow) FOnDataHintShow(this, P, Processed, Params, Column, InCell(P, R), Cell);
    if (!Processed && Column->OnDataHintShow())
      Column->OnDataHintShow()(Column, P, Processed, Params, Column, InCell(P, R), Cell);
    if (!Processed && Column->ToolTips()) DefaultFillDataHintShowInfo(P, Cell, Column, Params);
  });
  Info.HintPos = ClientToScreen(Params.HintPos);
  Info.HintMaxWidth = Params.HintMaxWidth;
  Info.HintColor = Params.HintColor;
  Info.ReshowTimeout = Params.ReshowTimeout;
  Info.HideTimeout = Params.HideTimeout;
  Info.HintStr = Params.HintStr;
  Info.CursorRect = Params.CursorRect;
}

void TCustomDBGridZk::DefaultFillDataHintShowInfo(TPoint CursorPos, TGridCoord Cell,
                                                  TColumnZk* Column,
                                                  TDBGridZkDataHintParams& Params) {
  const TColumnZkType Type = Column->GetColumnType();
  const bool Listed = Type == ctKeyImageList || Type == ctCheckboxes;
  String Text;
  if (Listed) {
    // The pick-list entry of the shown image or check state.
    const int Index = Type == ctCheckboxes ? static_cast<int>(Column->CheckboxState())
                                           : Column->GetImageIndex();
    TStrings* Pick = Column->PickList();
    if (Index >= 0 && Index < Pick->Count()) Text = Pick->Strings(Index);
  } else if (Column->Field()) {
    Text = Column->DisplayText();
  }
  // Worked out in layout x, where the buttons end the cell and the image starts it.
  TRect R = GridLayoutRect(*this, Params.CursorRect);
  int TextRight = R.Left + Column->Width();
  if (Column->AlwaysShowEditButton()) {
    TextRight -= Column->EditButtonsWidth();
    R.Right = std::min(R.Right, TextRight);
    if (GridLayoutPixel(*this, CursorPos.X) >= R.Right) Text.clear();
  }
  if (!FVisibleColumns.empty() && Column == FVisibleColumns.front()) {
    R.Left += GetCellTreeElmentsAreaWidth();
    if (FRowDetailPanel->Active()) R.Left += 18;
  }
  if (Column->ImageList() && Column->ShowImageAndText()) R.Left += Column->ImageList()->Width() + 5;
  TAlignment Alignment = Listed ? taLeftJustify : Column->Alignment();
  const bool Wrap = Column->WordWrap() && Column->CurLineWordWrap(RowHeight(Cell.Y));
  FHintFont->Assign(Column->Font());
  // The cell's own parameters may change the text and its alignment, as painting shows them.
  TColCellParamsZk CellParams;
  CellParams.Row = Cell.Y;
  CellParams.Col = Cell.X;
  CellParams.Font()->Assign(FHintFont.get());
  CellParams.Background = Canvas()->Brush()->Color();
  CellParams.Alignment = Alignment;
  CellParams.Text = Text;
  TColor Back = CellParams.Background;
  DoGetCellParams(Column, CellParams.Font(), Back, CellParams.State);
  CellParams.Background = Back;
  if (Column->OnGetCellParams()) Column->OnGetCellParams()(Column, false, &CellParams);
  FHintFont->Assign(CellParams.Font());
  Text = CellParams.Text;
  Alignment = CellParams.Alignment;
  Params.HintStr.clear();
  if (Text.empty()) return;
  if (Listed) {
    // An image or a check box shows no text: its entry is the hint, over the cell's start.
    Params.HintStr = Text;
    Params.CursorRect = GridLayoutRect(*this, R);
    Params.HintPos = {HintClientX(R.Left - 1, Text, FHintFont.get(), Params.HintMaxWidth),
                      R.Top - (Flat() ? 2 : 1)};
    return;
  }
  TPoint Pos;
  int MaxWidth = Params.HintMaxWidth;
  if (!PlaceCutTextHint(Text, R, TextRight, Alignment, Wrap, FHintFont.get(), Pos, MaxWidth,
                        HintPlacementOf(Column)))
    return;
  Params.HintStr = Text;
  Params.CursorRect = GridLayoutRect(*this, R);
  Params.HintPos = Pos;
  Params.HintMaxWidth = MaxWidth;
}

// Measured as the cell writes it (2 pixels in at each side); cut when it does not fit, or when
// a right-aligned text's end lies out of the cell's visible part. The hint covers the text:
// left-aligned from the cell's left, right-aligned ending at the text's right, centred on it.
bool TCustomDBGridZk::PlaceCutTextHint(const String& Caption, TRect R, int TextRight,
                                       TAlignment Alignment, bool WordWrap, TFont* Font,
                                       TPoint& HintPos, int& MaxWidth, THintPlacement Placement) {
  if (Caption.empty()) return false;
  if (Placement == hpKeptSide) {
    // A column that keeps its side in a mirrored grid (a number) shows its text as left to
    // right on the screen: measured there, in the cell's visible part, its text area ending at
    // the mirror of its start.
    TextRight = GridClientSize().cx - R.Left;
    R = GridLayoutRect(*this, R);
  }
  TBitmap Scratch;
  TCanvas* C = Scratch.Canvas();
  C->Font()->Assign(Font);
  const int Room = std::max(1, TextRight - R.Left - 4);
  TRect M = Rect(0, 0, Room, 0);
  DrawText(C, Caption, M, DT_CALCRECT | DT_NOPREFIX | (WordWrap ? DT_WORDBREAK : 0u));
  const int W = M.Width();
  const bool Cut = W > Room || M.Height() > R.Height() + (WordWrap ? 0 : FInterlinear) ||
                   (Alignment == taRightJustify && R.Right < TextRight - 2);
  if (!Cut) return false;
  const int G = Flat() ? 2 : 1;
  const int TextW = C->TextWidth(Caption);
  switch (Alignment) {
    case taRightJustify: HintPos = {TextRight - TextW - 6, R.Top - G}; break;
    case taCenter:
      HintPos = {TextRight - (TextW - TextW / 2) - (TextRight - R.Left - 4) / 2 - 5, R.Top - G};
      break;
    default: HintPos = {R.Left - 1, R.Top - G}; break;
  }
  if (WordWrap) MaxWidth = R.Width() - 4;
  if (Placement == hpLayout) HintPos.X = HintClientX(HintPos.X, Caption, Font, MaxWidth);
  return true;
}

// A mirrored grid shows the hint window where the mirror of its layout rectangle falls: its
// width is the one the tool-tip window measures (THintWindow::CalcHintRect).
int TCustomDBGridZk::HintClientX(int X, const String& Caption, TFont* Font, int MaxWidth) const {
  if (!UseRightToLeftAlignment()) return X;
  TBitmap Scratch;
  Scratch.Canvas()->Font()->Assign(Font);
  TRect M = Rect(0, 0, MaxWidth, 0);
  DrawText(Scratch.Canvas(), Caption, M,
           DT_CALCRECT | DT_LEFT | DT_NOPREFIX | (MaxWidth > 0 ? DT_WORDBREAK : 0u));
  return GridClientSize().cx - X - (M.Width() + HintFrameWidth);
}
