// DBGridZkGroupView.cpp - the data grid's grouping view: the grid as the grouping engine's
// host, its settings and level classes, the group panel above the titles (layout, painting,
// drops), group rows and level bands, and navigation over group rows.
#include "gridlib/grid/DBGridZkGroupView.h"

#include <algorithm>

#include "gridlib/grid/DBGridZkDraw.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/GridMarkersZk.h"
#include "gridlib/grid/GridsZk_p.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "platform/graphics/WinDraw.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"

namespace {

const Char* const GroupPanelHint = u"Перетащите сюда заголовок чтобы группировать по столбцу";

// The canvas clipped to a rectangle for the scope's lifetime.
class TClipScope {
public:
  // Construction saves the canvas's current clip region before narrowing it to R, and the
  // destructor puts the saved region back, so drawing after the scope is clipped as before even if
  // painting throws. Copying is deleted so the region is restored only once.
  TClipScope(TCanvas* Canvas, const TRect& R) : FCanvas(Canvas), FSaved(Canvas->GetClipRegion()) {
    Canvas->IntersectClipRect(R);
  }
  ~TClipScope() { FCanvas->SelectClipRegion(FSaved); }
  TClipScope(const TClipScope&) = delete;
  TClipScope& operator=(const TClipScope&) = delete;

private:
  TCanvas* FCanvas;
  TClipRegion FSaved;
};

// The memory table's fields on one view row for the scope's lifetime.
class TInstantRead {
public:
  // Enters instant reading of one view row on construction and leaves it in the destructor, so the
  // cell painted inside the scope reads that row's fields and the leave also happens when painting
  // throws.
  TInstantRead(IMemTableZk* Table, int Row) : FTable(Table) { FTable->InstantReadEnter(Row); }
  ~TInstantRead() { FTable->InstantReadLeave(); }
  TInstantRead(const TInstantRead&) = delete;
  TInstantRead& operator=(const TInstantRead&) = delete;

private:
  IMemTableZk* FTable;
};

// Sets the pen colour, then draws from (X1,Y1) to (X2,Y2). The pen is left at the end point, and
// DrawGroupPanel's following LineTo continues from there.
void Line(TCanvas* C, TColor Color, int X1, int Y1, int X2, int Y2) {
  C->Pen()->SetColor(Color);
  C->MoveTo(X1, Y1);
  C->LineTo(X2, Y2);
}

}  // namespace

// --- TDBGridZkDataGroupsZk ------------------------------------------------------------------------

TDBGridZkDataGroupsZk::TDBGridZkDataGroupsZk(TCustomDBGridZk* AGrid)
    : TGridDataGroupsZk(AGrid, AGrid, TDBGridZkDataGroupLevelZk::ClassInfo()), FDBGrid(AGrid) {}

// Grouping runs only when all of these hold: the groups are active, the grid is set, its dataset
// gives a memory table, the data link is active, and at least one level is active.
bool TDBGridZkDataGroupsZk::IsGroupingWorks() {
  return Active() && FDBGrid && FDBGrid->GroupingMemTable() && FDBGrid->GroupingLinkActive() &&
         ActiveGroupLevelsCount() > 0;
}

// When grouping cannot run, the tree is emptied and its flat list rebuilt, so the grid is told it
// has no group rows. Otherwise the tree is rebuilt from the memory table.
void TDBGridZkDataGroupsZk::RefreshTree(bool KeepGroups) {
  if (!FDBGrid) return;
  if (!IsGroupingWorks()) {
    GroupDataTree()->Clear();
    GroupDataTree()->RebuildFlatVisibleList();
    FDBGrid->GroupingFlatListChanged();
    return;
  }
  IMemTableZk* Table = FDBGrid->GroupingMemTable();
  // KeepGroups selects RebuildDataTreeEx. ActiveChanged passes false and GroupStructureChanged
  // passes true.
  if (KeepGroups)
    GroupDataTree()->RebuildDataTreeEx(Table);
  else
    GroupDataTree()->RebuildDataTree(Table);
  // After a rebuild, the current node follows the memory table's current instant-read row, without
  // forcing the cell into view.
  FDBGrid->SyncGroupNodeToRecord(Table->GetInstantReadCurRow(), false);
}

void TDBGridZkDataGroupsZk::ActiveChanged() {
  // Switched on in the designer over a dataset that cannot be grouped: say so at once.
  if (FDBGrid && Active() && FDBGrid->ComponentState().Contains(csDesigning) &&
      !FDBGrid->ComponentState().Contains(csLoading) && FDBGrid->GroupingLinkActive() &&
      !FDBGrid->GroupingMemTable())
    ShowMessage(u"DataSet doesn't support IMemTableZk interface. Groupoing won't work.");
  // A full rebuild comes first, so the panel layout and the handler see the new tree.
  RefreshTree(false);
  if (!FDBGrid) return;
  FDBGrid->GroupPanelChanged();
  if (FDBGrid->OnActiveGroupingStructChanged()) FDBGrid->OnActiveGroupingStructChanged()(FDBGrid);
}

void TDBGridZkDataGroupsZk::GroupStructureChanged() {
  // The same steps as ActiveChanged, with RefreshTree(true) and without the designer message.
  RefreshTree(true);
  if (!FDBGrid) return;
  FDBGrid->GroupPanelChanged();
  if (FDBGrid->OnActiveGroupingStructChanged()) FDBGrid->OnActiveGroupingStructChanged()(FDBGrid);
}

void TDBGridZkDataGroupsZk::AppearanceChanged() {
  TGridDataGroupsZk::AppearanceChanged();
  // Level fonts and heights feed the row heights, so every row height is recomputed after the base
  // has applied the change.
  if (FDBGrid) FDBGrid->GroupingUpdateAllRowHeights();
}

// The grouping order reaches the dataset through the grid's sort marking.
void TDBGridZkDataGroupsZk::RebuildActiveGroupLevels() {
  TGridDataGroupsZk::RebuildActiveGroupLevels();
  // The hot indices are positions among the active levels. Those positions are stale once the
  // active list is rebuilt, so both are reset to -1 (none).
  FHotTrackEditButton = -1;
  FHotTrackGroupLevelIdx = -1;
  if (FDBGrid && FDBGrid->GroupingLinkActive()) FDBGrid->SortMarkingChanged();
}

void TDBGridZkDataGroupsZk::ResortLevel(int LevelIndex, TSortOrderZk SortOrder) {
  // The grid is repainted even without an active link, because the panel's sort marker has
  // changed.
  TGridDataGroupsZk::ResortLevel(LevelIndex, SortOrder);
  if (!FDBGrid) return;
  if (FDBGrid->GroupingLinkActive()) FDBGrid->SortMarkingChanged();
  FDBGrid->Invalidate();
}

// --- TDBGridZkDataGroupLevelZk --------------------------------------------------------------------

TDBGridZkDataGroupLevelZk::TDBGridZkDataGroupLevelZk(TCollection* Collection)
    : TGridDataGroupLevelZk(Collection) {}

TCustomDBGridZk* TDBGridZkDataGroupLevelZk::DBGrid() const {
  // The level reaches the grid through its collection. The result is null when the collection is
  // not a TDBGridZkDataGroupsZk.
  auto* Groups = dynamic_cast<TDBGridZkDataGroupsZk*>(DataGroups());
  return Groups ? Groups->DBGrid() : nullptr;
}

String TDBGridZkDataGroupLevelZk::ColumnName() const {
  TColumnZk* C = GridColumn();
  // While the column is unresolved, the name stored during loading is returned, so it is written
  // back unchanged.
  return C ? C->FieldName() : FLoadingColumnName;
}

void TDBGridZkDataGroupLevelZk::SetColumnName(const String& Value) {
  TCustomDBGridZk* G = DBGrid();
  // Columns cannot be looked up while the grid loads or when there is no grid, so the name is only
  // stored until ResolveLoadedColumnName.
  if (!G || G->ComponentState().Contains(csLoading)) {
    FLoadingColumnName = Value;
    return;
  }
  // An empty name clears the level's column.
  SetColumn(Value.empty() ? nullptr : G->FindFieldColumn(Value));
}

void TDBGridZkDataGroupLevelZk::ResolveLoadedColumnName() {
  // Applies the stored name once loading is over. Nothing happens when no name was stored.
  if (!FLoadingColumnName.empty()) SetColumnName(FLoadingColumnName);
}

// The column's handler first, then the level's.
void TDBGridZkDataGroupLevelZk::GetKeyValue(Variant& KeyValue) {
  // The base fills KeyValue first. The column's handler and then the level's handler may each
  // overwrite it in turn. Without a column, neither handler runs.
  TGridDataGroupLevelZk::GetKeyValue(KeyValue);
  TColumnZk* C = GridColumn();
  if (!C) return;
  if (C->OnGroupGetKeyValue()) C->OnGroupGetKeyValue()(DBGrid(), C, KeyValue);
  if (FOnGetKeyValue) FOnGetKeyValue(DBGrid(), this, KeyValue);
}

String TDBGridZkDataGroupLevelZk::GetKeyValueAsText(TGroupDataTreeNodeZk* Node) {
  // Starts from the key as text. The column's handler and then the level's handler may rewrite it.
  // The level's handler runs even when there is no column.
  String Text = VarToStr(Node->KeyValue());
  TColumnZk* C = GridColumn();
  if (C && C->OnGroupGetKeyValueAsText())
    C->OnGroupGetKeyValueAsText()(DBGrid(), Node, Node->KeyValue(), Text);
  if (FOnGetKeyValueAsText) FOnGetKeyValueAsText(DBGrid(), Node, Node->KeyValue(), Text);
  return Text;
}

String TDBGridZkDataGroupLevelZk::GetGroupRowText(TGroupDataTreeNodeZk* Node) {
  TColumnZk* C = GridColumn();
  // For example, with caption "City", key text "Oslo" and 12 items, the text is "City: Oslo (12)".
  // Without a column it is "Oslo (12)", and no handler sees it.
  String Text = C ? C->Title()->Caption() + u": " : String();
  Text += GetKeyValueAsText(Node) + u" (" + IntToStr(Node->Count()) + u")";
  if (C) {
    TCustomDBGridZk* G = DBGrid();
    if (G && G->OnDataGroupGetRowText()) G->OnDataGroupGetRowText()(G, Node, Text);
    if (FOnGetGroupRowText) FOnGetGroupRowText(G, Node, Text);
  }
  return Text;
}

void TDBGridZkDataGroupLevelZk::LevelChanged() {
  TCustomDBGridZk* G = DBGrid();
  // A level without a grid or column has nothing on screen to refresh.
  if (!G || !GridColumn()) return;
  G->Invalidate();
  G->GroupingUpdateAllRowHeights();
}

// --- the grid as the engine's host ----------------------------------------------------------------

void TCustomDBGridZk::SetDataGrouping(TDBGridZkDataGroupsZk* Value) { FDataGrouping->Assign(Value); }

bool TCustomDBGridZk::GroupingWorks() const {
  // Null-safe: false while FDataGrouping is null.
  return FDataGrouping && FDataGrouping->IsGroupingWorks();
}

// The host methods below answer the grouping engine from the grid. The memory table comes from the
// data link and is null when the dataset gives none, which is the case ActiveChanged reports in
// the designer.
IMemTableZk* TCustomDBGridZk::GroupingMemTable() { return FDataLink->MemTable(); }
TDataSet* TCustomDBGridZk::GroupingDataSet() { return DataSet(); }
bool TCustomDBGridZk::GroupingLinkActive() { return FDataLink->Active(); }

TField* TCustomDBGridZk::GroupingColumnField(TPersistent* Column) {
  // The engine passes columns as TPersistent. Anything that is not a TColumnZk has no field.
  auto* C = dynamic_cast<TColumnZk*>(Column);
  return C ? C->Field() : nullptr;
}

TColor TCustomDBGridZk::GroupingGridColor() { return Color(); }
TFont* TCustomDBGridZk::GroupingGridFont() { return Font(); }
void TCustomDBGridZk::GroupingInvalidate() { Invalidate(); }

// The current node may have been freed with the old rows: it is looked up by address only,
// and when gone the current record's row (or its nearest visible group) becomes current.
void TCustomDBGridZk::GroupingFlatListChanged() {
  // Only the address of the old current node is compared with the visible list; it is never
  // dereferenced.
  if (!GroupingWorks()) return;
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  if (Tree->IndexOfVisibleNode(FCurGroupDataNode) < 0) {
    FCurGroupDataNode = nullptr;
    // The current record is not looked up while the dataset is being positioned by the grid itself
    // or while the tree is in an update, so the tree and the dataset do not chase each other.
    if (FDataLink->MemTable() && !FInternalUpdatingDatasetPos && Tree->UpdateCount() == 0)
      SyncGroupNodeToRecord(FDataLink->MemTable()->GetInstantReadCurRow(), false);
  }
  // The row count, row heights, scroll bar and paint follow the new flat list even when the
  // current node survived.
  UpdateGroupRowCount();
  UpdateScrollBar();
  Invalidate();
}

// Flat index 0 is the first row after the title rows.
void TCustomDBGridZk::GroupingInvalidateRow(int FlatIndex) { InvalidateRow(FTitleOffset + FlatIndex); }
int TCustomDBGridZk::GroupingGroupRowHeight(TGroupDataTreeNodeZk* Node) { return GroupRowHeight(Node); }
// Data rows get the grid's standard default height. Group rows get GroupingGroupRowHeight.
int TCustomDBGridZk::GroupingDataRowHeight() { return FStdDefaultRowHeight; }

void TCustomDBGridZk::GroupingUpdateAllRowHeights() {
  if (!GroupingWorks()) return;
  // Per-row heights are recomputed in the tree first, then copied onto the grid's rows by
  // UpdateGroupRowCount.
  FDataGrouping->GroupDataTree()->UpdateAllDataRowHeights();
  UpdateGroupRowCount();
}

void TCustomDBGridZk::GroupingPanelChanged() { GroupPanelChanged(); }

// Inserts, changes and deletes update the tree by view row number. Any other view event rebuilds
// it, keeping the groups.
void TCustomDBGridZk::GroupingViewDataEvent(int RowNum, TMTViewEventTypeZk Event) {
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  switch (Event) {
    case mtRowInsertedZk: Tree->RecordInserted(RowNum); break;
    case mtRowChangedZk: Tree->RecordChanged(RowNum); break;
    case mtRowDeletedZk: Tree->RecordDeleted(RowNum); break;
    default: FDataGrouping->RefreshTree(true); break;
  }
}

int TCustomDBGridZk::GroupRowHeight(TGroupDataTreeNodeZk* Node) {
  TGridDataGroupLevelZk* Level = Node->DataGroup();
  TCanvas* C = Canvas();
  // The canvas font is set to the level's font, or the grid's font when there is no level, before
  // measuring; later painting resets it.
  C->Font()->Assign(Level ? Level->Font() : Font());
  const int TextH = C->TextHeight(u"Wg");
  // A level's own height settings apply only once the window exists: RowLines text lines plus
  // RowHeight pixels. For example, a text height of 16, RowLines 2 and RowHeight 4 give 36.
  if (Level && HandleAllocated() && (Level->RowHeight() > 0 || Level->RowLines() > 0))
    return (Level->RowLines() > 0 ? Level->RowLines() * TextH : 0) + Level->RowHeight();
  // The default is text height plus 1 (flat) or 3 pixels, plus the grid line width when row lines
  // are on. For example, 16 flat with 1-pixel lines gives 18.
  return TextH + (Flat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
}

TGroupDataTreeNodeZk* TCustomDBGridZk::GroupNodeOfDataRow(int DataRow) const {
  if (!GroupingWorks()) return nullptr;
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  // Rows outside the flat visible list, negative ones included, have no node.
  return DataRow >= 0 && DataRow < Tree->FlatVisibleCount() ? Tree->FlatVisibleItem(DataRow)
                                                            : nullptr;
}

// Under grouping the grid shows every visible row of the tree and scrolls them itself.
void TCustomDBGridZk::UpdateGroupRowCount() {
  // FUpdatingRows stops reentry: SetRowCount, SetRowHeight and SetCurrentCell can lead back here,
  // and SelectGroupNode sets the same flag around its own SetCurrentCell.
  if (!GroupingWorks() || FUpdatingRows) return;
  FUpdatingRows = true;
  try {
    TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
    // At least one data row is kept even for an empty tree, so the grid never drops to only its
    // title rows.
    const int Rows = std::max(1, Tree->FlatVisibleCount());
    if (RowCount() != FTitleOffset + Rows) SetRowCount(FTitleOffset + Rows);
    // The current row's height includes the detail panel's height while the panel is shown.
    const int Detail = RowDetailPanelShown() ? Row() - FTitleOffset : -1;
    for (int D = 0; D < Tree->FlatVisibleCount(); ++D) {
      const int H = Tree->FlatVisibleItem(D)->RowHeight() + (D == Detail ? FRowDetailPanel->Height() : 0);
      if (RowHeight(FTitleOffset + D) != H) SetRowHeight(FTitleOffset + D, H);
    }
    const int Cur = Tree->IndexOfVisibleNode(FCurGroupDataNode);
    // The grid's current row follows the current node. The column is kept but never placed among
    // the fixed columns.
    if (Cur >= 0 && Row() != FTitleOffset + Cur)
      SetCurrentCell(std::max(Col(), FixedCols()), FTitleOffset + Cur, true, false, true);
  } catch (...) {
    FUpdatingRows = false;
    throw;
  }
  FUpdatingRows = false;
}

// --- group panel ----------------------------------------------------------------------------------

void TCustomDBGridZk::LayoutGroupPanelTitles() {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  // Spacing is measured in widths of "o". Each box starts 2/3 of that to the right of the previous
  // one and half a box height lower. For example, with O=6, H=20 and a first width of 80, the
  // first box is at (6,4) and the second at (90,14).
  const int O = C->TextWidth(u"o");
  const int H = C->TextHeight(u"Wg") + FInterlinear + 3;
  int X = O, Y = 2 * O / 3;
  for (int I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
    auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(FDataGrouping->ActiveGroupLevels(I));
    TColumnZk* Column = Level->GridColumn();
    C->Font()->Assign(Column ? Column->Title()->Font() : Font());
    const String Caption = Column ? Column->Title()->Caption() : String();
    const int Button = HasTitleFilterButton(this, Column) ? 16 : 0;
    // The width is the caption plus spacing, 16 pixels for the sort marker, and 16 more when the
    // column has a title filter button.
    const int W = C->TextWidth(Caption) + FInterlinear + 3 + 16 + Button;
    Level->SetGroupPanelRect(Rect(X, Y, X + W, Y + H));
    X += W + 2 * O / 3;
    Y += H / 2;
  }
}

void TCustomDBGridZk::GroupPanelChanged() {
  int Indent = 0;
  if (FDataGrouping->GroupPanelVisible()) {
    LayoutGroupPanelTitles();
    const int N = FDataGrouping->ActiveGroupLevelsCount();
    // The panel height is the bottom of the last (lowest) box plus 5, or 30 when it shows only the
    // hint.
    Indent = N > 0 ? FDataGrouping->ActiveGroupLevels(N - 1)->GroupPanelRect().Bottom + 5 : 30;
  }
  OutBoundaryData()->SetTopIndent(Indent);
  // The extra first-column width (the level indent) and the whole layout depend on the new top
  // indent.
  ExtraFirstColumnWidth();
  LayoutChanged();
}

void TCustomDBGridZk::DrawOutBoundaryArea(TGridCellBorderTypeZk Side, const TRect& ARect) {
  // With the panel visible, the top boundary area belongs to it; every other side draws as in the
  // base grid.
  if (Side == cbtTopZk && FDataGrouping->GroupPanelVisible()) return DrawGroupPanel(ARect);
  TCustomGridZk::DrawOutBoundaryArea(Side, ARect);
}

void TCustomDBGridZk::DrawGroupPanel(const TRect& ARect) {
  TCanvas* C = Canvas();
  const TColor Dark = GridLineColors()->GetDarkColor();
  C->Brush()->SetStyle(bsSolid);
  // The background is the fixed colour moved 85 towards the dark line colour.
  C->Brush()->SetColor(ApproachColor(FixedColor(), Dark, 85));
  C->FillRect(ARect);
  Line(C, Dark, ARect.Left, ARect.Bottom - 1, ARect.Right, ARect.Bottom - 1);
  C->Font()->Assign(Font());
  const int O = C->TextWidth(u"o");
  const int N = FDataGrouping->ActiveGroupLevelsCount();
  // Without active levels, only the hint is drawn, inset a sixth of the panel height from the top
  // left.
  if (N == 0) {
    const int H = ARect.Bottom;
    C->Font()->SetColor(cl3DDkShadow);
    C->Brush()->SetStyle(bsClear);
    C->TextOut(H / 6, H / 6, GroupPanelHint);
    C->Brush()->SetStyle(bsSolid);
    return;
  }
  for (int I = 0; I < N; ++I) {
    TGridDataGroupLevelZk* Level = FDataGrouping->ActiveGroupLevels(I);
    DrawGroupPanelTitle(Level);
    // The last box has no connector.
    if (I + 1 == N) continue;
    const TRect& B = Level->GroupPanelRect();
    const int Down = B.Bottom + 2 * O / 3;
    // An elbow goes from near the box's right end down below it, then right to the next box's left
    // edge, which the layout places 2/3 "o" after this box's right.
    Line(C, Dark, B.Right - O, B.Bottom, B.Right - O, Down);
    C->LineTo(B.Right + 2 * O / 3, Down);
  }
}

// A box painted like a column title: the caption, the sort order's marker, pressed while held.
void TCustomDBGridZk::DrawGroupPanelTitle(TGridDataGroupLevelZk* Level) {
  auto* L = static_cast<TDBGridZkDataGroupLevelZk*>(Level);
  TColumnZk* Column = L->GridColumn();
  // Levels whose column is missing draw nothing, leaving the panel background.
  if (!Column) return;
  TCanvas* C = Canvas();
  TRect R = L->GroupPanelRect();
  C->Brush()->SetColor(GridLineColors()->GetDarkColor());
  C->FillRect(R);
  // The 1-pixel dark frame remains around the box once the inner fill is drawn.
  InflateRect(R, -1, -1);
  // The box under the mouse is lit a little.
  const int Position = FDataGrouping->IndexOfActiveLevel(Level);
  // The hot index is compared with the level's position among the active levels. -1 (not active)
  // never counts as hot.
  const bool Hot = Position >= 0 && Position == FDataGrouping->HotTrackGroupLevelIdx();
  const TColor Back = Hot ? MixColorsPercent(Column->Title()->Color(), clHighlight, 20)
                          : Column->Title()->Color();
  C->Brush()->SetColor(Back);
  C->FillRect(R);
  // A box looks pressed only while it is the pressed one and the mouse is still over it
  // (FPressed).
  const bool Down = FDBGridZkState == dgsGroupPanelTitleDown && FPressed &&
                    FPressedDataGroupLevelIdx == Position;
  if (FOptionsZk.Contains(dghFixed3D)) DrawEdges(R, !Down);
  C->Font()->Assign(Column->Title()->Font());
  TRect Text = R;
  if (HasTitleFilterButton(this, Column)) {
    // As on a column title: opaque and hot under the mouse or while its list is open, 30 %
    // see-through while the mouse is over the box, else 80 %.
    const bool Open = STFilter()->InTitleColumn == Column && InTitleFilterListVisible(this);
    const bool HotButton = Open || (Hot && FDataGrouping->HotTrackEditButton() == 0);
    // 0, 30 or 80 percent transparency, as the comment above says.
    const int Transparency = HotButton ? 0 : Hot ? 30 : 80;
    const TEditButtonStyleZk Style = FStyle ? FStyle->InTitleFitlerButtonStyle() : ebsDropDownZk;
    DrawCellButton(Column, C, Style, TitleFilterButtonRect(R), R, Open, HotButton, Flat(),
                   DataLink()->Active(), Back, nullptr, Transparency);
    // The caption and the sort marker stay left of the filter button.
    Text.Right = TitleFilterButtonRect(R).Left;
  }
  // The marker gets the last 16 pixels of the text area. Ascending order draws smDownZk. The
  // caption is then cut before the marker.
  const int TextRight = Text.Right - 16;
  DrawSortMarker(Text, Level->SortOrder() == soAscZk ? smDownZk : smUpZk, 0);
  Text.Right = TextRight;
  // A pressed box moves its caption one pixel right and down.
  if (Down) OffsetRect(Text, 1, 1);
  DrawCellText(Text, Column->Title()->Caption(), taLeftJustify, true);
}

// Returns how many active boxes have their centre left of X, which is the insertion index.
// MarkerPos is half an "o" before the box at that index, or half an "o" after the last box. For
// example, with centres at 40 and 120: X=100 gives 1, and X=200 gives 2.
int TCustomDBGridZk::GroupPanelDropPosition(int X, TPoint& MarkerPos) {
  TCanvas* C = Canvas();
  C->Font()->Assign(Font());
  const int O = C->TextWidth(u"o"), H = O / 2;
  int Index = 0;
  // Before any box: half an "o" left of where the first box starts (X=O).
  MarkerPos = Point(O - H, 2 * O / 3);
  const int N = FDataGrouping->ActiveGroupLevelsCount();
  for (int I = 0; I < N; ++I) {
    const TRect& B = FDataGrouping->ActiveGroupLevels(I)->GroupPanelRect();
    if (X < (B.Left + B.Right) / 2) break;
    Index = I + 1;
    if (I + 1 < N) {
      const TRect& Next = FDataGrouping->ActiveGroupLevels(I + 1)->GroupPanelRect();
      MarkerPos = Point(Next.Left - H, Next.Top);
    } else {
      MarkerPos = Point(B.Right + H, B.Top);
    }
  }
  return Index;
}

void TCustomDBGridZk::StartGroupPanelTitleMove(int X) {
  // Ends any other mouse mode before the move marker takes over.
  CancelMode();
  TPoint Pos;
  GroupPanelDropPosition(X, Pos);
  Canvas()->Font()->Assign(Font());
  if (HandleAllocated())
    GridMoveLineWindow()->StartShow(this, Pos, true, Canvas()->TextHeight(u"Wg") + FInterlinear + 3);
  FDBGridZkState = dgsGroupPanelTitleMoving;
}

void TCustomDBGridZk::GroupPanelTitleMoving(int X, int Y) {
  // Inside the panel only the marker follows the mouse.
  if (Y < OutBoundaryData()->TopIndent()) {
    TPoint Pos;
    GroupPanelDropPosition(X, Pos);
    if (HandleAllocated()) GridMoveLineWindow()->MoveToFor(this, Pos);
    return;
  }
  // Leaving the panel downwards drops nothing there: a dragged level leaves the grouping, its
  // column shows again, and the drag goes on as a move of that column among the columns.
  const int Moving = FGroupDataMovingIndex;
  EndGroupPanelTitleMove(X, Y, false);
  TColumnZk* Column = nullptr;
  if (Moving >= 0 && Moving < FDataGrouping->ActiveGroupLevelsCount()) {
    auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(FDataGrouping->ActiveGroupLevels(Moving));
    Column = Level->GridColumn();
    // The level object is deleted, so it is no longer among the active levels.
    delete Level;
    if (Column) Column->SetVisible(true);
  } else if (FPressedDataCol >= 0 && FPressedDataCol < FColumns->Count()) {
    Column = FColumns->Items(FPressedDataCol);
  }
  // The drag continues only while the grid still holds the mouse capture.
  if (!Column || !Column->Visible() || !MouseCapture()) return;
  if (FGridRowPanel->Active()) {
    // The drag box is centred on the pointer.
    const TRect Cell = RowPanelLayoutCellRect(0);
    const auto& P = Column->RowPlacement();
    // Coordinates are in the row panel layout. The column's placement box is centred on the
    // pointer, so its left is X in layout minus the cell's left minus half its width.
    const int L = GridLayoutX(*this, X) - Cell.Left - P.Width / 2, T = Y - Cell.Top - P.Height / 2;
    FDownMousePos = {X, Y};
    FPressedDataCol = Column->Index();
    StartRowPanelColumnDrag({}, X, Rect(L, T, L + P.Width, T + P.Height), Column->Index(), Y);
    return;
  }
  if (!Column->Visible()) return;
  StartColumnMove(ColumnIndexToGridCol(Column->Index()), X, Y, CalcMetrics());
}

void TCustomDBGridZk::EndGroupPanelTitleMove(int X, int, bool Drop) {
  // The marker is hidden and the state reset on every end; with Drop false nothing else happens.
  if (HandleAllocated()) GridMoveLineWindow()->Hide();
  FDBGridZkState = dgsNormal;
  const int Moving = FGroupDataMovingIndex;
  FGroupDataMovingIndex = -1;
  if (!Drop) return;
  TPoint Pos;
  int Index = GroupPanelDropPosition(X, Pos);
  TGridDataGroupLevelsZk* Levels = FDataGrouping->GroupLevels();
  if (Moving < 0) {
    // A column title dropped on the panel becomes a new level.
    TColumnZk* Column = FPressedDataCol >= 0 && FPressedDataCol < FColumns->Count()
                            ? FColumns->Items(FPressedDataCol) : nullptr;
    if (!Column) return;
    // Placed among the active levels: before the level now at the drop index.
    const int At = Index < FDataGrouping->ActiveGroupLevelsCount()
                       ? FDataGrouping->ActiveGroupLevels(Index)->Index() : Levels->Count();
    // The add, index and column are batched into one update of the levels.
    Levels->BeginUpdate();
    TGridDataGroupLevelZk* Level = Levels->Add();
    Level->SetIndex(At);
    Level->SetColumn(Column);
    Levels->EndUpdate();
    // A grouped column is hidden from the data columns; GroupPanelTitleMoving shows it again when
    // its level is dragged out.
    Column->SetVisible(false);
    return;
  }
  // The index counts the moving box itself, so a drop after it is one less once it is taken out.
  // For example, with Moving 0 and three boxes, drop index 2 becomes 1.
  if (Moving < Index) --Index;
  // A drop at its own place is a no-op.
  if (Index == Moving || Index >= FDataGrouping->ActiveGroupLevelsCount()) return;
  FDataGrouping->ActiveGroupLevels(Moving)->SetIndex(FDataGrouping->ActiveGroupLevels(Index)->Index());
}

// The box under a press (1 pixel in): a title button is held and clicked, any other box is
// dragged.
void TCustomDBGridZk::GroupPanelMouseDown(int X, int Y) {
  // Only the first box containing the point is handled.
  for (int I = 0; I < FDataGrouping->ActiveGroupLevelsCount(); ++I) {
    auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(FDataGrouping->ActiveGroupLevels(I));
    TRect R = Level->GroupPanelRect();
    InflateRect(R, -1, -1);
    if (!PtInRect(R, Point(X, Y)) || !Level->GridColumn()) continue;
    if (HasTitleFilterButton(this, Level->GridColumn()) &&
        PtInRect(TitleFilterButtonRect(R), Point(X, Y))) {
      // The filter button toggles the list. The level is recorded after the list opens, so the
      // list knows it was opened from the panel.
      if (InTitleFilterListVisible(this)) {
        CloseInTitleFilterList(this, false);
      } else {
        DropDownInTitleFilter(this, Level->GridColumn(), Level->GroupPanelRect());
        STFilter()->InTitleGroupLevel = Level;
      }
      Invalidate();
      return;
    }
    // A box acts as a button under automatic sort marking or when its column's title is a button.
    // In the designer it is always dragged.
    bool IsButton = FOptionsZk.Contains(dghAutoSortMarking) ||
                    Level->GridColumn()->Title()->TitleButton();
    CheckTitleButton(Level->GridColumn()->Index(), IsButton);
    if (!IsButton || ComponentState().Contains(csDesigning)) {
      FGroupDataMovingIndex = I;
      StartGroupPanelTitleMove(X);
    } else {
      FTracking = true;
      FPressed = true;
      // -1 for FPressedCol: the press is on a panel box, not a grid title column; the level index
      // and data column identify it.
      FPressedCol = -1;
      FPressedDataCol = Level->GridColumn()->Index();
      FPressedDataGroupLevelIdx = I;
      FDBGridZkState = dgsGroupPanelTitleDown;
      Invalidate();
    }
    return;
  }
}

// The box under the mouse (1 pixel in), lit while the grid is in its normal state, and whether
// the mouse is on its filter button; the boxes that change are repainted.
void TCustomDBGridZk::GroupPanelHotTrack(int X, int Y) {
  int Hot = -1, Button = -1;
  // Hot tracking runs only inside the panel's height and while neither the grid nor the data grid
  // is in another mode; otherwise everything is set to not hot.
  if (FDataGrouping->GroupPanelVisible() && Y >= 0 && Y < OutBoundaryData()->TopIndent() &&
      FDBGridZkState == dgsNormal && FGridState == gsNormal)
    for (int I = 0; I < FDataGrouping->ActiveGroupLevelsCount() && Hot < 0; ++I) {
      auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(FDataGrouping->ActiveGroupLevels(I));
      TRect R = Level->GroupPanelRect();
      InflateRect(R, -1, -1);
      if (!PtInRect(R, Point(X, Y))) continue;
      Hot = I;
      if (HasTitleFilterButton(this, Level->GridColumn()) &&
          PtInRect(TitleFilterButtonRect(R), Point(X, Y)))
        Button = 0;
    }
  const int Old = FDataGrouping->HotTrackGroupLevelIdx();
  // Unchanged state returns early, so mouse moves over the same box repaint nothing.
  if (Hot == Old && Button == FDataGrouping->HotTrackEditButton()) return;
  FDataGrouping->SetHotTrackGroupLevelIdx(Hot);
  FDataGrouping->SetHotTrackEditButton(Button);
  // Only the old and the new box are repainted; -1 is skipped by the range check.
  for (const int I : {Old, Hot})
    if (I >= 0 && I < FDataGrouping->ActiveGroupLevelsCount() && HandleAllocated()) {
      const TRect R = FDataGrouping->ActiveGroupLevels(I)->GroupPanelRect();
      InvalidateRect(&R, false);
    }
}

void TCustomDBGridZk::GroupPanelTitleMouseUp(int X, int Y) {
  const int Idx = FPressedDataGroupLevelIdx;
  bool WasPressed = false;
  if (Idx >= 0 && Idx < FDataGrouping->ActiveGroupLevelsCount()) {
    TRect R = FDataGrouping->ActiveGroupLevels(Idx)->GroupPanelRect();
    InflateRect(R, -1, -1);
    // A click counts only when the release is inside the pressed box, 1 pixel in, while it is
    // still pressed.
    WasPressed = FPressed && PtInRect(R, Point(X, Y));
  }
  StopTracking();
  FDBGridZkState = dgsNormal;
  FPressedDataGroupLevelIdx = -1;
  if (WasPressed) {
    auto* Level = static_cast<TDBGridZkDataGroupLevelZk*>(FDataGrouping->ActiveGroupLevels(Idx));
    if (TColumnZk* Column = Level->GridColumn()) TitleBtnClick(Column->Index(), Column);
    // A click both fires the title click and flips the level's sort order.
    Level->SetSortOrder(Level->SortOrder() == soAscZk ? soDescZk : soAscZk);
    // After the resort the current node may be hidden or moved, so the nearest visible one is
    // reselected.
    SelectNearestVisibleGroupNode(FCurGroupDataNode, false);
  }
  Invalidate();
}

// --- group rows -----------------------------------------------------------------------------------

bool TCustomDBGridZk::HighlightGroupDataCellColor(int, int DataRow, const String&,
                                                  TGridDrawState AState, TColor& AColor,
                                                  TFont* AFont) {
  // The current row counts as selected and focused. Other rows are highlighted only when selected
  // and either always shown or focused-with-highlight. Nothing is highlighted under an update
  // lock.
  bool F = Focused() && FOptionsZk.Contains(dghHighlightFocus);
  const bool Current = DataRow + FTitleOffset == Row();
  if (Current) {
    F = true;
    AState << gdSelected;
  }
  if (!AState.Contains(gdSelected) || !(FOptions.Contains(dgAlwaysShowSelection) || F) ||
      FUpdateLock > 0)
    return false;
  // Highlight colours while active, the button shadow for the current row of an inactive grid, and
  // the button face otherwise. The last case leaves the font colour unchanged.
  if (GridActive()) {
    AColor = clHighlight;
    AFont->SetColor(clHighlightText);
  } else if (Current && (FOptions.Contains(dgAlwaysShowSelection) || F)) {
    AColor = clBtnShadow;
    AFont->SetColor(clHighlightText);
  } else {
    AColor = clBtnFace;
  }
  return true;
}

// The level bands at the left of a row: box d (right to left) in the colour of its level,
// with a bottom line where the next row leaves that level.
void TCustomDBGridZk::DrawGroupIndent(int AreaRow, int Level, TRect ARect) {
  TCanvas* C = Canvas();
  const TColor Bright = GridLineColors()->GetBrightColor();
  // A missing next row counts as level 0, so every band closes at the last row.
  TGroupDataTreeNodeZk* Next = GroupNodeOfDataRow(AreaRow + 1);
  const int NextLevel = Next ? Next->Level() : 0;
  const int Right = ARect.Left + FExtraFirstColumnWidth;
  C->Brush()->SetColor(Color());
  C->FillRect(Rect(ARect.Left, ARect.Top, Right, ARect.Bottom));
  Line(C, Bright, Right, ARect.Bottom - 1, ARect.Right, ARect.Bottom - 1);
  // Level-1 boxes, D=0 rightmost. Box D gets the colour of active level Level-2-D, so the leftmost
  // gets level 0.
  for (int D = 0; D <= Level - 2; ++D) {
    const int BoxRight = Right - GroupLevelIndentZk * D;
    const TRect Box = Rect(BoxRight - GroupLevelIndentZk, ARect.Top, BoxRight, ARect.Bottom);
    C->Brush()->SetColor(FDataGrouping->ActiveGroupLevels(Level - 2 - D)->Color());
    C->FillRect(Box);
    Line(C, Bright, Box.Right - 1, Box.Top, Box.Right - 1, Box.Bottom);
    // A band closes when the next row is not inside it. For example, Level 3 and next level 2: D=0
    // (0+2<3) gets a bottom line, D=1 (3<3 is false) does not.
    if (D + NextLevel < Level) Line(C, Bright, Box.Left, Box.Bottom - 1, Box.Right, Box.Bottom - 1);
  }
}

void TCustomDBGridZk::InvalidateGroupRowsInView() {
  // The rows wholly in view and the one cut by the bottom edge; none past the last has a node.
  const int Last = TopRow() + VisibleRowCount();
  for (int R = TopRow(); R <= Last; ++R) {
    const TGroupDataTreeNodeZk* Node = GroupNodeOfDataRow(R - FTitleOffset);
    if (Node && Node->NodeType() == dntDataGroupZk) InvalidateRowCells(R);
  }
}

// A group row is one wide cell: each of its cells paints the whole row clipped to itself.
void TCustomDBGridZk::DrawGroupDataRow(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  // The node comes from DrawGroupedDataCell, which sets the field only around this call.
  TGroupDataTreeNodeZk* Node = FDrawGroupDataNode;
  if (!Node || !Node->DataGroup()) return;
  TCanvas* C = Canvas();
  TClipScope Clip(C, ARect);
  const int DataRow = ARow - FTitleOffset;
  const String Text = Node->DataGroup()->GetGroupRowText(Node);
  // Widened over every visible data column.
  TRect Wide = ARect;
  // The left edge is extended over the visible columns to the left of this cell, down to the
  // indicator column.
  for (int Col = ACol - 1; Col >= FIndicatorOffset && Col >= LeftCol(); --Col)
    Wide.Left -= ColWidth(Col) + GridLineWidth();
  // When the columns are scrolled, the left edge is pulled back to just after the fixed columns,
  // so the box and text stay in place.
  if (LeftCol() > FixedCols()) Wide.Left = std::min(Wide.Left, CellRect(FixedCols() - 1, ARow).Right + GridLineWidth());
  // The right edge runs to the last column, even past the visible area.
  for (int Col = ACol + 1; Col < ColCount(); ++Col) Wide.Right += ColWidth(Col) + GridLineWidth();
  // Bands of the upper levels.
  const TColor Bright = GridLineColors()->GetBrightColor();
  TGroupDataTreeNodeZk* Next = GroupNodeOfDataRow(DataRow + 1);
  const int NextLevel = Next ? Next->Level() : 0;
  const int L = Node->Level();
  int X = Wide.Left;
  // Band boxes go left to right from level 0 (T=L-2) up to the parent level (T=0), with the same
  // closing rule as DrawGroupIndent.
  for (int T = L - 2; T >= 0; --T) {
    const TRect Box = Rect(X, Wide.Top, X + GroupLevelIndentZk, Wide.Bottom);
    C->Brush()->SetColor(FDataGrouping->ActiveGroupLevels(L - T - 2)->Color());
    C->FillRect(Box);
    Line(C, Bright, Box.Right - 1, Box.Top, Box.Right - 1, Box.Bottom);
    if (T + NextLevel < L) Line(C, Bright, Box.Left, Box.Bottom - 1, Box.Right, Box.Bottom - 1);
    X += GroupLevelIndentZk;
  }
  // The button.
  TGridDataGroupLevelZk* Level = Node->DataGroup();
  TColor Back = Level->Color();
  C->Font()->Assign(Level->Font());
  // Record selections never cover a group row; the base grid's cell range does not count.
  TGridDrawState State = AState;
  // gdSelected is dropped, so only the current-row rule in HighlightGroupDataCellColor can
  // highlight a group row.
  State >> gdSelected;
  HighlightGroupDataCellColor(ACol - FIndicatorOffset, DataRow, Text, State, Back, C->Font());
  const TRect Button = Rect(X, Wide.Top, X + GroupLevelIndentZk, Wide.Bottom - 1);
  C->Brush()->SetColor(Back);
  C->FillRect(Button);
  // Kinds 3 and 7: the box alone, without connecting lines.
  PaintTreeLineElement(C, Button, Node->Expanded() ? 3 : 7, false, 1.0, 1.0, false);
  // Under an expanded box the bottom line takes the level colour, so it merges with the child
  // rows' band.
  Line(C, Node->Expanded() ? Level->Color() : Bright, Button.Left, Wide.Bottom - 1, Button.Right,
       Wide.Bottom - 1);
  // The text, kept in place while the columns scroll.
  TRect TextRect = Rect(Button.Right, Wide.Top, Wide.Right, Wide.Bottom - 1);
  C->Brush()->SetColor(Back);
  C->FillRect(TextRect);
  const int Inset = Flat() ? 1 : 2;
  C->Brush()->SetStyle(bsClear);
  // Drawn transparently over the fill; TextRect clips the text at the row's right end.
  C->TextRect(TextRect, TextRect.Left + 2, TextRect.Top + Inset, Text);
  C->Brush()->SetStyle(bsSolid);
  Line(C, Bright, TextRect.Left, Wide.Bottom - 1, Wide.Right, Wide.Bottom - 1);
  // The focus rectangle goes on the current row only when focused, not in row-select mode and not
  // under an update lock.
  if (DataRow + FTitleOffset == Row() && Focused() && !FOptions.Contains(dgRowSelect) &&
      FUpdateLock == 0)
    DrawFocusRect(C, Rect(Button.Left, Wide.Top, Wide.Right, Wide.Bottom - 1));
}

void TCustomDBGridZk::DrawGroupedDataCell(int ACol, int ARow, TRect ARect, TGridDrawState AState) {
  TCanvas* C = Canvas();
  TGroupDataTreeNodeZk* Node = GroupNodeOfDataRow(ARow - FTitleOffset);
  TColumnZk* Col = ColumnAtGridCol(ACol);
  // Cells with no node or column are cleared to the grid colour.
  if (!Node || !Col) {
    C->Brush()->SetColor(Color());
    C->FillRect(ARect);
    return;
  }
  if (Node->NodeType() == dntDataGroupZk) {
    // The group node is published in FDrawGroupDataNode only for this call and cleared afterwards.
    FDrawGroupDataNode = Node;
    DrawGroupDataRow(ACol, ARow, ARect, AState);
    FDrawGroupDataNode = nullptr;
    return;
  }
  if (ACol == FirstVisibleGridCol()) {
    DrawGroupIndent(ARow - FTitleOffset, Node->Level(), ARect);
    // The first visible column gives its left part to the indent bands, but never more than its
    // width.
    ARect.Left = std::min(ARect.Right, ARect.Left + FExtraFirstColumnWidth);
  }
  // The instant read is held while the content is painted, so the cell reads the node's record,
  // not the dataset's current one.
  TInstantRead Read(FDataLink->MemTable(), Node->DataSetRecordViewNo());
  PaintDataCellContent(ACol, ARow, ARect, AState, Col);
}

// No vertical lines cross a group row.
void TCustomDBGridZk::GetCellBorder(int ACol, int ARow, TGridCellBorderTypeZk Border, bool& Draw,
                                    TColor& Color, bool& ExtendBorder) {
  TCustomGridZk::GetCellBorder(ACol, ARow, Border, Draw, Color, ExtendBorder);
  // Only right borders of data columns before the last are affected; title rows (below
  // FTitleOffset) are never looked up.
  if (Border != cbtRightZk || ACol < FIndicatorOffset || ACol + 1 >= ColCount()) return;
  TGroupDataTreeNodeZk* Node = ARow >= FTitleOffset ? GroupNodeOfDataRow(ARow - FTitleOffset) : nullptr;
  if (Node && Node->NodeType() == dntDataGroupZk) Draw = false;
}

// --- navigation -----------------------------------------------------------------------------------

void TCustomDBGridZk::GroupRowMouseDown(const TGridCoord& Cell, TMouseButton Button, TShiftState Shift,
                                        int X) {
  TGroupDataTreeNodeZk* Node = GroupNodeOfDataRow(Cell.Y - FTitleOffset);
  if (!Node) return;
  // Pending edits are written to the record before the current node changes.
  FDataLink->UpdateRecord();
  GroupNodeMouseDown(Button, Shift, Node, Cell, X);
}

// A group row's box spans the level's indent, both ends included: a press there folds or
// unfolds the group, with Ctrl every group of its level. A press elsewhere makes the row current.
void TCustomDBGridZk::GroupNodeMouseDown(TMouseButton, TShiftState Shift, TGroupDataTreeNodeZk* Node,
                                         const TGridCoord& Cell, int X) {
  if (Node->NodeType() == dntDataGroupZk) {
    // The box starts one indent per level above 1 from the first visible column's left edge; both
    // ends count. For level 2 it spans Left+indent to Left+2×indent.
    const int ButtonLeft =
        CellScreenRect(FirstVisibleGridCol(), Cell.Y).Left + GroupLevelIndentZk * (Node->Level() - 1);
    if (X >= ButtonLeft && X <= ButtonLeft + GroupLevelIndentZk) {
      SelectGroupNode(Node, false);
      if (!Shift.Contains(ssCtrl)) {
        Node->SetExpanded(!Node->Expanded());
        return;
      }
      TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
      // With Ctrl the whole level folds or unfolds. The node is selected again because the rows
      // around it have shifted.
      if (Node->Expanded()) Tree->CollapseLevel(Node->Level());
      else Tree->ExpandLevel(Node->Level());
      SelectGroupNode(Node, false);
      return;
    }
  }
  SelectGroupNode(Node, true);
  // A press on another data column also moves the current column.
  if (Cell.X >= FIndicatorOffset && Cell.X != Col()) SetCurrentCell(Cell.X, Row(), true, true, false);
}

void TCustomDBGridZk::SelectGroupNode(TGroupDataTreeNodeZk* Node, bool ShowCell) {
  if (!Node || !GroupingWorks()) return;
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  // All ancestors are expanded in one tree update, so the flat list is rebuilt once.
  Tree->BeginUpdate();
  for (TGroupDataTreeNodeZk* P = Node->ParentNode(); P && P != Tree->RootNode(); P = P->ParentNode())
    P->SetExpanded(true);
  Tree->EndUpdate();
  FCurGroupDataNode = Node;
  // The list is rebuilt here only if the node is still missing from it.
  if (Tree->IndexOfVisibleNode(Node) < 0) Tree->RebuildFlatVisibleList();
  int Target = Tree->IndexOfVisibleNode(Node) + FTitleOffset;
  // If the node is still not in the rows, the first data row becomes current.
  if (Target >= RowCount()) Target = FixedRows();
  if (Target != Row()) {
    InvalidateGridRow(Row());
    // FUpdatingRows keeps UpdateGroupRowCount from reacting to this row change.
    FUpdatingRows = true;
    try {
      SetCurrentCell(std::max(Col(), FixedCols()), Target, true, false,
                     ShowCell || Node->NodeType() == dntDataGroupZk);
    } catch (...) {
      FUpdatingRows = false;
      throw;
    }
    FUpdatingRows = false;
    InvalidateGridRow(Target);
  }
  // The dataset then follows the new node.
  SyncDataSetToGroupNode();
  UpdateScrollBar();
}

void TCustomDBGridZk::SelectNearestVisibleGroupNode(TGroupDataTreeNodeZk* Node, bool ShowCell) {
  if (!Node || !GroupingWorks()) return;
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  // Climbs until the path to the node is visible or its parent is the root.
  while (Node->ParentNode() != Tree->RootNode() && !Tree->GetPathVisible(Node, true))
    Node = Node->ParentNode();
  SelectGroupNode(Node, ShowCell);
}

void TCustomDBGridZk::SyncGroupNodeToRecord(int ViewRecNo, bool ShowCell) {
  if (!GroupingWorks() || FInternalUpdatingDatasetPos) return;
  TGroupDataTreeNodeZk* Node = FDataGrouping->GroupDataTree()->GetNodeByRecordViewNo(ViewRecNo);
  if (!Node) return;
  // While set, SyncDataSetToGroupNode returns at once, so aligning the tree to the dataset never
  // moves the dataset back.
  FInternalUpdatingDatasetPos = true;
  try {
    if (ShowCell)
      SelectGroupNode(Node, true);
    else
      SelectNearestVisibleGroupNode(Node, false);
  } catch (...) {
    FInternalUpdatingDatasetPos = false;
    throw;
  }
  FInternalUpdatingDatasetPos = false;
}

void TCustomDBGridZk::SyncDataSetToGroupNode() {
  if (!FDataLink->Active() || FInternalUpdatingDatasetPos || !GroupingWorks() || !FCurGroupDataNode)
    return;
  TGroupDataTreeNodeZk* Node = FCurGroupDataNode;
  while (Node->NodeType() == dntDataGroupZk && Node->Count() > 0) Node = Node->Items(0);
  if (Node->NodeType() != dntDataSetRecordZk) return;
  // View numbers start at 0 and RecNo at 1. For example, view number 4 gives RecNo 5, and from
  // RecNo 2 that is MoveBy(3).
  const int V = Node->DataSetRecordViewNo() + 1;
  FInternalUpdatingDatasetPos = true;
  try {
    TDataSet* D = DataSet();
    // Without a valid record number, it is set directly; otherwise the dataset moves relatively.
    if (D->RecNo() <= 0)
      D->SetRecNo(V);
    else if (V != D->RecNo())
      D->MoveBy(V - D->RecNo());
  } catch (...) {
    FInternalUpdatingDatasetPos = false;
    throw;
  }
  FInternalUpdatingDatasetPos = false;
}

int TCustomDBGridZk::MoveByGroupRows(int Distance) {
  TDataSet* D = DataSet();
  if (!D || !GroupingWorks()) return 0;
  FDataLink->UpdateRecord();
  // Moving away from an edited record posts it when modified and cancels it otherwise; Distance 0
  // leaves the edit open.
  if (Distance != 0 && (D->State() == dsEdit || D->State() == dsInsert || D->State() == dsSetKey)) {
    if (D->Modified())
      D->Post();
    else
      D->Cancel();
  }
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  const int Count = Tree->FlatVisibleCount();
  if (Count == 0) return 0;
  // Without a current node, counting starts at row 0.
  const int From = std::max(0, Tree->IndexOfVisibleNode(FCurGroupDataNode));
  const int To = std::clamp(From + Distance, 0, Count - 1);
  SelectGroupNode(Tree->FlatVisibleItem(To), true);
  // Returns the distance actually moved. For example, with 10 rows, from 8 with Distance 5: To is
  // 9 and the result is 1.
  return To - From;
}

bool TCustomDBGridZk::CurrentRowIsGroupRow() const {
  return GroupingWorks() && FCurGroupDataNode && FCurGroupDataNode->NodeType() == dntDataGroupZk;
}

void TCustomDBGridZk::GroupRowKeyDown(Word& Key, TShiftState Shift) {
  TGroupDataTreeNodeZk* Node = FCurGroupDataNode;
  if (!Node || Node->NodeType() != dntDataGroupZk) return;
  // Keys with Shift, Alt or Ctrl are left to the normal handling.
  if (Shift.Contains(ssShift) || Shift.Contains(ssAlt) || Shift.Contains(ssCtrl)) return;
  // The arrows come exchanged for a right-to-left grid (KeyDown).
  const int Page = std::max(1, VisibleRowCount());
  switch (Key) {
    case VK_ESCAPE:
      // Esc resets the link, clears the selection, leaves the editor unless it always shows, and
      // cancels any drag or sizing mode.
      FDataLink->Reset();
      FSelection->Clear();
      if (!FOptions.Contains(dgAlwaysShowEditor)) SetEditorMode(false);
      if (FDBGridZkState == dgsGroupPanelTitleMoving || FDBGridZkState == dgsRowMoving ||
          FGridState == gsRowSizing || FGridState == gsColSizing || FGridState == gsColMoving)
        SendMessage(this, WM_CANCELMODE, 0, 0);
      break;
    case VK_PRIOR: MoveByGroupRows(-Page); break;
    case VK_NEXT: MoveByGroupRows(Page); break;
    case VK_UP: MoveByGroupRows(-1); break;
    case VK_DOWN: MoveByGroupRows(1); break;
    case VK_LEFT:
      // Left folds an open group; on a folded group it scrolls one column left instead. Right is
      // the mirror case.
      if (Node->Expanded())
        Node->SetExpanded(false);
      else if (LeftCol() > FixedCols())
        SetLeftCol(LeftCol() - 1);
      break;
    case VK_RIGHT:
      if (!Node->Expanded())
        Node->SetExpanded(true);
      else if (LeftCol() + 1 < ColCount())
        SetLeftCol(LeftCol() + 1);
      break;
    case VK_MULTIPLY: Node->SetExpanded(!Node->Expanded()); break;
    case VK_ADD: Node->SetExpanded(true); break;
    case VK_SUBTRACT: Node->SetExpanded(false); break;
    // Unhandled keys return before Key is cleared, so they reach the normal handling.
    default: return;
  }
  // Zero marks the key as handled.
  Key = 0;
}

void TCustomDBGridZk::DataInsert() {
  TDataSet* D = DataSet();
  if (!D) return;
  // Before inserting, the group key of the current record is handed to the grouping as the
  // inserting key value.
  if (GroupingWorks() && FDataLink->MemTable())
    FDataGrouping->SetInsertingKeyValue(
        FDataGrouping->GetKeyValueForViewRecNo(FDataLink->MemTable()->GetInstantReadCurRow()));
  D->Insert();
}

void TCustomDBGridZk::DataAppend() {
  if (TDataSet* D = DataSet()) D->Append();
}

// --- registration ---------------------------------------------------------------------------------

REGISTER_CLASS(TDBGridZkDataGroupLevelZk) {
  using L = TDBGridZkDataGroupLevelZk;
  // ColumnName is exposed through its getter and setter, so a name set while the grid loads is
  // only stored until ResolveLoadedColumnName.
  Class.Property("ColumnName", &L::ColumnName, &L::SetColumnName);
}

REGISTER_CLASS(TDBGridZkDataGroupsZk) {}

// --- the vertical scroll bar under grouping --------------------------------------------------------

void TCustomDBGridZk::GroupScrollInfo(SCROLLINFO& SI) {
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  const int Page = std::max(1, VisibleRowCount());
  // The range is 1..count+page-1 and the position is the current row's index plus 1. For example,
  // 50 rows and a page of 10 give nMax 59, and row 0 gives position 1.
  SI.nMin = 1;
  SI.nPage = Page;
  SI.nMax = std::max(1, Tree->FlatVisibleCount() + Page - 1);
  SI.nPos = std::max(1, Tree->IndexOfVisibleNode(FCurGroupDataNode) + 1);
}

void TCustomDBGridZk::GroupVScroll(unsigned Code, int TrackPos) {
  TGridGroupDataTreeZk* Tree = FDataGrouping->GroupDataTree();
  const int Count = Tree->FlatVisibleCount();
  if (Count == 0) return;
  const int Page = std::max(1, VisibleRowCount());
  switch (Code) {
    case SB_LINEUP: MoveByGroupRows(-1); break;
    case SB_LINEDOWN: MoveByGroupRows(1); break;
    case SB_PAGEUP: MoveByGroupRows(-Page); break;
    case SB_PAGEDOWN: MoveByGroupRows(Page); break;
    case SB_TOP: SelectGroupNode(Tree->FlatVisibleItem(0), true); break;
    case SB_BOTTOM: SelectGroupNode(Tree->FlatVisibleItem(Count - 1), true); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
      // Track messages move the selection only while the bar reports tracking.
      if (Code == SB_THUMBTRACK && !FVertScrollBar->Tracking()) break;
      // The 1-based thumb position is clamped to a row index.
      SelectGroupNode(Tree->FlatVisibleItem(std::clamp(TrackPos - 1, 0, Count - 1)), true);
      break;
    default: break;
  }
  // The bar is refreshed after every code, including ignored ones.
  UpdateScrollBar();
}
