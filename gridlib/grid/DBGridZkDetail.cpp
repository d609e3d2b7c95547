// DBGridZkDetail.cpp - the row detail panel: its settings, its host control and its place
// below the current row; the in-row panel's settings and the empty seams of the editing,
// selection, moving and search work that other units fill in.
#include "gridlib/grid/DBGridZk.h"

#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"

// --- settings -------------------------------------------------------------------------------------

TRowDetailPanelZk::TRowDetailPanelZk(TCustomDBGridZk* Grid)
    : FGrid(Grid), FColor(Grid ? Grid->FixedColor() : clBtnFace) {}

void TRowDetailPanelZk::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TRowDetailPanelZk*>(Source)) return SetActive(S->FActive);
  TPersistent::Assign(Source);
}

void TRowDetailPanelZk::Place() {
  if (FGrid) FGrid->PlaceRowDetailControl();
}

void TRowDetailPanelZk::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (!Value) SetVisible(false);
  Place();
  if (FGrid) FGrid->LayoutChanged();
}

void TRowDetailPanelZk::SetVisible(bool Value) {
  if (Value == FVisible) return;
  bool Can = true;
  if (Value) {
    TDataSet* D = FGrid ? FGrid->DataSet() : nullptr;
    Can = FActive && FGrid->DataLink()->Active() && D && !D->IsEmpty();
  }
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying)) {
    if (Value && FGrid->OnRowDetailPanelShow()) FGrid->OnRowDetailPanelShow()(FGrid, Can);
    if (!Value && FGrid->OnRowDetailPanelHide()) FGrid->OnRowDetailPanelHide()(FGrid, Can);
  }
  if (!Can) return;
  FVisible = Value;
  if (FGrid && !FGrid->ComponentState().Contains(csDestroying)) {
    FGrid->UpdateAllDataRowHeights();
    Place();
    FGrid->RowDetailPanelVisibleChanged(Value);
    FGrid->Invalidate();
  }
}

void TRowDetailPanelZk::SetActiveControl(TWinControl* Value) {
  if (Value == FActiveControl) return;
  FActiveControl = Value;
  if (Value && FGrid) Value->FreeNotification(FGrid);
}

void TRowDetailPanelZk::SetWidth(int Value) {
  if (Value == FWidth) return;
  FWidth = Value;
  Place();
}
void TRowDetailPanelZk::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = std::max(0, Value);
  if (FGrid) FGrid->UpdateAllDataRowHeights();
  Place();
}
void TRowDetailPanelZk::SetBorderStyle(TBorderStyle Value) {
  if (Value == FBorderStyle) return;
  FBorderStyle = Value;
  if (FGrid && FGrid->RowDetailPanelControl()) FGrid->RowDetailPanelControl()->SetBorderStyle(Value);
  Place();
}
TColor TRowDetailPanelZk::Color() const {
  return FParentColor && FGrid ? FGrid->Color() : FColor;
}
void TRowDetailPanelZk::SetColor(TColor Value) {
  if (Value == FColor && !FParentColor) return;
  FColor = Value;
  FParentColor = false;
  Place();
}
void TRowDetailPanelZk::SetParentColor(bool Value) {
  if (Value == FParentColor) return;
  FParentColor = Value;
  Place();
}

void TRowDetailPanelZk::SetBevelEdges(TBevelEdges Value) {
  if (Value == FBevelEdges) return;
  FBevelEdges = Value;
  Place();
}
void TRowDetailPanelZk::SetBevelInner(TBevelCut Value) {
  if (Value == FBevelInner) return;
  FBevelInner = Value;
  Place();
}
void TRowDetailPanelZk::SetBevelOuter(TBevelCut Value) {
  if (Value == FBevelOuter) return;
  FBevelOuter = Value;
  Place();
}
void TRowDetailPanelZk::SetBevelKind(TBevelKind Value) {
  if (Value == FBevelKind) return;
  FBevelKind = Value;
  Place();
}
void TRowDetailPanelZk::SetBevelWidth(int Value) {
  if (Value == FBevelWidth) return;
  FBevelWidth = Value;
  Place();
}

TRowDetailPanelControlZk::TRowDetailPanelControlZk(TComponent* AOwner)
    : TScrollingWinControl(AOwner) {
  SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks,
                   csReplicatable});
  SetBounds(0, 0, 185, 41);
  SetBorderStyle(bsSingle);
}

// A key no control of the panel took: Ctrl+Up (Ctrl alone held) leaves the panel for the grid.
void TRowDetailPanelControlZk::WndProc(TMessage& Message) {
  TScrollingWinControl::WndProc(Message);
  if (Message.Msg != CM_CHILDKEY || Message.Result != 0 || Message.WParam != VK_UP) return;
  if (ComponentState().Contains(csDesigning) || KeyboardShiftState() != TShiftState{ssCtrl}) return;
  if (TWinControl* Grid = Parent()) {
    Grid->SetFocus();
    Message.Result = 1;
  }
}

void TGridRowPanelZk::Assign(TPersistent* Source) {
  if (auto* S = dynamic_cast<TGridRowPanelZk*>(Source)) {
    FNavKeys = S->FNavKeys;
    FTab = S->FTab;
    return SetActive(S->FActive);
  }
  TPersistent::Assign(Source);
}
void TGridRowPanelZk::SetActive(bool Value) {
  if (Value == FActive) return;
  FActive = Value;
  if (FGrid) FGrid->LayoutChanged();
}

// --- the grid's side ------------------------------------------------------------------------------

bool TCustomDBGridZk::RowDetailPanelShown() const {
  return FRowDetailPanel->Active() && FRowDetailPanel->Visible() && FDataLink &&
         FDataLink->Active();
}

int TCustomDBGridZk::RowDetailDataRow() const {
  if (!RowDetailPanelShown()) return -1;
  // Under grouping the rows are the tree's: the panel hangs under the current one.
  return GroupingWorks() ? Row() - FTitleOffset : CurrentDataRow();
}

// The strip at the left of the first visible column's data cells: the plus/minus box that opens
// and closes the panel, on every row that may have one.
namespace {
constexpr int DetailBoxWidth = 18;
constexpr int ElmBoxExpanded = 3, ElmBoxCollapsed = 7;
}  // namespace

// The panel's area is part of its row's height, so the records below move down instead of
// being covered; the row that carried the panel before gets its own height back. The control
// starts right of the box strip of the first scrolled column: scrolled sideways by pixels, the
// strip goes out of view with that column's pixels and the control follows it up to the fixed
// columns, which it never covers. Whether the first column still shows does not matter: once
// its pixels are all scrolled out the panel still lies under the row.
void TCustomDBGridZk::PlaceRowDetailControl() {
  if (!FRowDetailControl || ComponentState().Contains(csDestroying)) return;
  const int DataRow = RowDetailDataRow();
  const int GridRow = DataRow >= 0 && FTitleOffset + DataRow < RowCount() ? FTitleOffset + DataRow : -1;
  const int OldRow = FRowDetailGridRow;
  FRowDetailGridRow = GridRow;
  if (OldRow != GridRow && OldRow >= FTitleOffset && OldRow < RowCount())
    UpdateDataRowHeight(OldRow - FTitleOffset);
  if (GridRow < 0 || !HandleAllocated()) {
    FRowDetailControl->SetVisible(false);
    return;
  }
  UpdateDataRowHeight(DataRow);
  const TRect Cells = CellsBoxRect(FIndicatorOffset, GridRow, FullColCount() - 1, GridRow);
  if (Cells.IsEmpty()) {
    FRowDetailControl->SetVisible(false);
    return;
  }
  // X and the widths run from the grid's left edge as laid out; a right-to-left grid shows them
  // mirrored on the window.
  const TGridAxisMetrics Horz = CalcMetrics().Horz;
  const int FirstCol = FrozenCols() > 0 ? FIndicatorOffset : LeftCol();
  const int Offset = GetCellTreeElmentsAreaWidth() + FExtraFirstColumnWidth + DetailBoxWidth;
  const int X = std::max(CellLinePos(Horz, FirstCol) + Offset,
                         FirstCol >= Horz.FixedCount ? Horz.FixedEnd : 0);
  const int ClientW = GridClientSize().cx;
  const bool Rtl = UseRightToLeftAlignment();
  const int Asked = FRowDetailPanel->Width();
  int Width;
  if (Asked != 0) Width = ClientW - X >= Asked ? Asked : ClientW - X;
  else Width = (Rtl ? ClientW - Cells.Left : Cells.Right) - X - GridLineWidth();
  Width = std::max(0, Width);
  const int Top = Cells.Top + DataRowHeight(DataRow);
  const int Room = std::max(0, GridClientSize().cy - Top);
  const int Height = FRowDetailPanel->Height() > 0 && FRowDetailPanel->Height() <= Room
                         ? FRowDetailPanel->Height() : Room;
  FRowDetailControl->SetBounds(Rtl ? ClientW - X - Width : X, Top, Width, Height);
  HandRowDetailFrame();
  FRowDetailControl->SetColor(FRowDetailPanel->Color());
  FRowDetailControl->SetParentColor(FRowDetailPanel->ParentColor());
  FRowDetailControl->SetVisible(true);
}

// The panel's bevels and border go to its control; each one only when it differs, as every
// change renews the control's frame.
void TCustomDBGridZk::HandRowDetailFrame() {
  TRowDetailPanelControlZk* C = FRowDetailControl;
  const TRowDetailPanelZk* P = FRowDetailPanel.get();
  if (C->BevelEdges() != P->BevelEdges()) C->SetBevelEdges(P->BevelEdges());
  if (C->BevelInner() != P->BevelInner()) C->SetBevelInner(P->BevelInner());
  if (C->BevelOuter() != P->BevelOuter()) C->SetBevelOuter(P->BevelOuter());
  if (C->BevelKind() != P->BevelKind()) C->SetBevelKind(P->BevelKind());
  if (C->BevelWidth() != P->BevelWidth()) C->SetBevelWidth(P->BevelWidth());
  C->SetBorderStyle(P->BorderStyle());
}

// The cell as the editor, the hints and the mouse see it: the group indent and the detail box's
// strip are not part of the first visible column's data cells, and the row that carries the
// open panel ends where its own data ends. Title, filter and footer cells keep the whole cell:
// they have no strip.
void TCustomDBGridZk::GetCellRect(int ACol, int ARow, TRect& R) {
  TCustomGridZk::GetCellRect(ACol, ARow, R);
  if (R.IsEmpty() || ARow < FTitleOffset || ARow >= RowCount() || ACol < FIndicatorOffset) return;
  const bool Rtl = UseRightToLeftAlignment();
  auto Cut = [&](int Width) {
    if (R.Width() <= Width) return;
    (Rtl ? R.Right : R.Left) += Rtl ? -Width : Width;
  };
  if (ACol == FirstVisibleGridCol()) {
    if (GroupingWorks()) Cut(FExtraFirstColumnWidth);
    if (FRowDetailPanel->Active()) Cut(DetailBoxWidth);
  }
  const int DataRow = ARow - FTitleOffset;
  if (DataRow == RowDetailDataRow()) R.Bottom = std::min(R.Bottom, R.Top + DataRowHeight(DataRow));
}

// Opened, the panel and the row above it come into view: the grid scrolls until the row is
// whole as the last one. Closed, the rows fill the grid again.
void TCustomDBGridZk::RowDetailPanelVisibleChanged(bool Shown) {
  if (!HandleAllocated()) return;
  if (!Shown) return ClampTopRow();
  ScrollRowDetailPanelIntoView();
}

void TCustomDBGridZk::ScrollRowDetailPanelIntoView() {
  if (!HandleAllocated() || !RowDetailPanelShown()) return;
  const int Need = MaxFirstScrolledCell(CalcMetrics().Vert, Row());
  if (TopRow() < Need) {
    SetTopRow(Need);
    PlaceRowDetailControl();
  }
}

// Whether the record being read may open a panel: with the panel switched on, unless the
// program's handler says this one has none.
bool TCustomDBGridZk::RowHasDetailPanel() {
  bool Has = FRowDetailPanel->Active();
  if (FOnCheckRowHaveDetailPanel) FOnCheckRowHaveDetailPanel(this, Has);
  return Has;
}

// The box strip at the left of ARect on the grid's colour (the selection's on a selected record):
// minus under the open panel, plus elsewhere. Answers the strip's width.
int TCustomDBGridZk::PaintRowDetailExpander(int ACol, int ARow, const TRect& ARect,
                                            TGridDrawState AState) {
  if (!FRowDetailPanel->Active()) return 0;
  TCanvas* C = Canvas();
  const TColor Saved = C->Brush()->Color();
  C->Brush()->SetColor(OutlineColor(ACol, ARow, AState));
  // The strip starts the cell: on the mirrored canvas of a right-to-left grid the cell's left
  // is its right end on the screen, and the box comes out mirrored pixel for pixel.
  const TRect Box = Rect(ARect.Left, ARect.Top, ARect.Left + DetailBoxWidth, ARect.Bottom);
  C->FillRect(Box);
  const bool Open = FRowDetailPanel->Visible() && ARow == Row();
  const bool DotPhase = FStdDefaultRowHeight % 2 == 1 && TopRow() % 2 == 1;
  PaintTreeLineElement(C, Box, Open ? ElmBoxExpanded : ElmBoxCollapsed, false, 1.0, 1.0, DotPhase);
  C->Brush()->SetColor(Saved);
  return DetailBoxWidth;
}

bool TCustomDBGridZk::RowDetailExpanderAtMouse(int X, int Y) {
  const TGridCoord Cell = MouseCoord(X, Y);
  if (Cell.X < FIndicatorOffset || Cell.Y < FTitleOffset || Cell.Y >= RowCount()) return false;
  return InRowDetailExpander(Cell.X, Cell.Y, X, Y);
}

// The box lies after the tree outline and the group indent of the first visible column (the
// indent only outside the in-row panel, whose master cell holds it), 18 pixels wide.
bool TCustomDBGridZk::InRowDetailExpander(int ACol, int ARow, int X, int Y) {
  if (!FRowDetailPanel->Active() || ACol != FirstVisibleGridCol() || ARow < FTitleOffset) return false;
  TRect Cell = CellScreenRect(ACol, ARow);
  if (FGridRowPanel->Active()) {
    // In the in-row panel the box is in the first column's data cell of the whole master cell,
    // which starts left of the visible part once the panel is scrolled.
    if (FVisibleColumns.empty() || X < Cell.Left || X >= Cell.Right) return false;
    const TRect Data = RowPanelDataClientRect(FVisibleColumns.front(), ARow);
    Cell.Left = Data.Left;
    Cell.Right = Data.Right;
  } else {
    // Scrolled by pixels, the column and its box start left of the part in view.
    const int Start = CellLinePos(CalcMetrics().Horz, ACol);
    if (UseRightToLeftAlignment()) Cell.Right = GridClientSize().cx - Start;
    else Cell.Left = Start;
  }
  if (Y < Cell.Top || Y >= Cell.Bottom) return false;
  const int DataRow = ARow - FTitleOffset;
  if (DataRow == RowDetailDataRow() && Y >= Cell.Top + DataRowHeight(DataRow)) return false;
  const int Pos = UseRightToLeftAlignment() ? Cell.Right - 1 - X : X - Cell.Left;
  int Start = GetCellTreeElmentsAreaWidth();
  if (!FGridRowPanel->Active()) Start += GroupingWorks() ? FExtraFirstColumnWidth : 0;
  if (Pos < Start || Pos >= Start + DetailBoxWidth) return false;
  if (!FDataLink->Active() || DataRow >= SourceRowCount()) return false;
  bool Has = true;
  ForDataRow(DataRow, [&] { Has = RowHasDetailPanel(); });
  return Has;
}

// --- seams of the tree, group and filter work ----------------------------------------------------

bool TCustomDBGridZk::AcquireFocus() {
  if (CanFocus() && !Focused()) SetFocus();
  return Focused();
}
bool TCustomDBGridZk::FocusedRowSelect() { return FOptions.Contains(dgRowSelect); }
bool TCustomDBGridZk::AlwaysShowEditor() { return FOptions.Contains(dgAlwaysShowEditor); }
void TCustomDBGridZk::ColEnter() { if (FOnColEnter) FOnColEnter(this); }
void TCustomDBGridZk::ColExit() { if (FOnColExit) FOnColExit(this); }
void TCustomDBGridZk::EditButtonClick() { if (FOnEditButtonClick) FOnEditButtonClick(this); }
void TCustomDBGridZk::GetDataSetFields(std::vector<TField*>& List) {
  TDataSet* D = DataSet();
  if (!D) return;
  for (int I = 0; I < D->FieldCount(); ++I) List.push_back(D->Fields()->Fields(I));
}
void TCustomDBGridZk::TitleClick(TColumnZk*) { if (FOnTitleClick) FOnTitleClick(this); }
