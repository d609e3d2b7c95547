// DBGridZk.cpp - the data-aware grid: construction and destruction, option sets, properties,
// component notifications, streaming of the columns and the detail child, registration.
#include "gridlib/grid/DBGridZk.h"

#include <map>

#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "gridlib/grid/DBGridZkResources.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DataSet.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/WinApi.h"
#include "platform/db/Fields.h"

// The base option set for a new grid and the stored default of the registered "Options" property.
// A change here moves both the starting value and what counts as non-default when the grid is
// written out.
TDBGridOptions DefaultDBGridOptions() {
  return {dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs,
          dgConfirmDelete, dgCancelOnExit};
}

// The extended option set for a new grid and the stored default of "OptionsZk". It holds the
// column resize and move pair that SyncColumnResizeOptions keeps in step with dgColumnResize.
TDBGridZkOptions DefaultDBGridZkOptions() {
  return {dghFixed3D, dghHighlightFocus, dghClearSelection, dghDialogFind, dghColumnResize,
          dghColumnMove, dghExtendVertLines};
}

// Each cell-parameter object owns a font of its own, and the font goes with the object.
TColCellParamsZk::TColCellParamsZk() : FFont(std::make_unique<TFont>()) {}
TColCellParamsZk::~TColCellParamsZk() = default;

// --- construction ---------------------------------------------------------------------------------

TCustomDBGridZk::TCustomDBGridZk(TComponent* AOwner) : TCustomGridZk(AOwner) {
  // The style's change notification is added here and removed in the destructor, so the two calls
  // must stay paired.
  FStyle = DBGridZkStyle();
  if (FStyle) FStyle->AddChangeNotification(this);
  FCenter = DBGridZkCenter();
  TCustomGridZk::SetDefaultDrawing(false);
  FGridRowPanel = std::make_unique<TGridRowPanelZk>(this);
  FOptions = DefaultDBGridOptions();
  SetVirtualView(true);
  SetScrollBars(ssHorizontal);
  // This set is exactly what ApplyBaseOptions derives from the two default option sets. dgEditing,
  // dgColLines, dgRowLines and dgTabs give the editing, line and tab members, and dghColumnResize,
  // dghColumnMove and dghExtendVertLines give sizing, moving and extended lines. Later calls to
  // ApplyBaseOptions rebuild it from FOptions and FOptionsZk.
  TCustomGridZk::SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine,
                             goColSizing, goColMoving, goEditing, goTabs, goExtendVertLines});
  // These factory calls run this class's versions even where a derived class overrides them,
  // because the call comes from this constructor.
  FColumnDefValues.reset(CreateColumnDefValues());
  FColumns.reset(CreateColumns());
  FDataLink = std::make_unique<TGridDataLinkZk>(this);
  FDataGrouping = std::make_unique<TDBGridZkDataGroupsZk>(this);
  SetColor(clWindow);
  SetParentColor(false);
  FTitleFont = std::make_unique<TFont>();
  FTitleFont->Assign(Font());
  // The copy from the grid font is made before the handler is attached, so it does not reach
  // TitleFontChanged. Later changes do, and they clear ParentFont there.
  FTitleFont->SetOnChange([this](TObject* S) { TitleFontChanged(S); });
  SetSaveCellExtents(false);
  FSumList = std::make_unique<TDBGridZkSumList>(this);
  // Any change to the sum list repaints the footer. The two recalculation events read the grid's
  // handlers when they fire, so handlers set after construction are still called.
  FSumList->SetSumListChanged([this](TObject*) { InvalidateFooter(); });
  FSumList->SetOnRecalcAll([this](TObject* S) {
    if (FOnSumListRecalcAll) FOnSumListRecalcAll(S);
  });
  FSumList->SetOnAfterRecalcAll([this](TObject* S) {
    if (FOnSumListAfterRecalcAll) FOnSumListAfterRecalcAll(S);
  });
  FHorzScrollBar.reset(CreateScrollBar(sbHorizontal));
  FVertScrollBar.reset(CreateScrollBar(sbVertical));
  FOptionsZk = DefaultDBGridZkOptions();
  FBookmarks = std::make_unique<TBookmarkListZk>(this);
  FSelection = std::make_unique<TDBGridZkSelection>(this);
  // Every operation is allowed at first. This matches the "AllowedOperations" default registered
  // below.
  FAllowedOperations = {alopInsertZk, alopUpdateZk, alopDeleteZk, alopAppendZk};
  FFooterFont = std::make_unique<TFont>();
  FFooterFont->Assign(Font());
  FFooterFont->SetOnChange([this](TObject* Sender) { FooterFontChanged(Sender); });
  // Every selection kind is allowed at first. This matches the "AllowedSelections" default
  // registered below.
  FAllowedSelections = {gstRecordBookmarksAS, gstRectangleAS, gstColumnsAS, gstAllAS};
  FColCellParamsZk = std::make_unique<TColCellParamsZk>();
  FIndicatorTitle = std::make_unique<TDBGridZkIndicatorTitle>(this);
  FRowDetailPanel = std::make_unique<TRowDetailPanelZk>(this);
  // The grid owns this detail control and it lives for the grid's whole life. ReadState hands this
  // same object to the reader in place of a new one, and GetChildren writes it out as the grid's
  // only child.
  FRowDetailControl = new TRowDetailPanelControlZk(this);
  FRowDetailControl->SetName(u"RowDetailData");
  FRowDetailControl->SetVisible(false);
  FRowDetailControl->SetParent(this);
  FRowDetailControl->SetBounds(0, 0, 0, 0);
  SetCounts(2, 2);
  CalcRowHeights();
  FRecNoTextWidth = CalcIndicatorColWidth();
}

// Destroying comes first so that csDestroying is set. SetExtScrollBar checks that flag and skips
// its layout work during teardown.
TCustomDBGridZk::~TCustomDBGridZk() {
  Destroying();
  if (FStyle) FStyle->RemoveChangeNotification(this);
  // Detaching the data source clears the selection and unlinks the dataset while the bookmarks,
  // sum list and columns it touches still exist. The data link is freed last because those steps
  // go through it.
  SetDataSource(nullptr);
  FDataLink->RefreshMemTable();
  FSelection->Clear();
  SetCenter(nullptr);
  FBookmarks.reset();
  FSumList.reset();
  FColumns.reset();
  FVisibleColumns.clear();
  FSortMarkedColumns.clear();
  FDataLink.reset();
}

// This delegates to the main constructor and then only sets the mark in CreateNew. Dummy is passed
// through unused.
TCustomDBGridZk::TCustomDBGridZk(TComponent* AOwner, int Dummy) : TCustomDBGridZk(AOwner) {
  CreateNew(AOwner, Dummy);
}

// No form designer runs in the program: the mark is all that differs from a plain grid.
void TCustomDBGridZk::CreateNew(TComponent*, int) { FNoDesigntControler = true; }

TColumnDefValuesZk* TCustomDBGridZk::CreateColumnDefValues() {
  return new TDBGridZkColumnDefValuesZk(this);
}
TDBGridColumnsZk* TCustomDBGridZk::CreateColumns() {
  return new TDBGridColumnsZk(this, TDBGridColumnZk::ClassInfo());
}
TDBGridZkScrollBar* TCustomDBGridZk::CreateScrollBar(TScrollBarKind Kind) {
  // Any kind other than sbHorizontal yields the vertical bar.
  if (Kind == sbHorizontal) return new THorzDBGridZkScrollBar(this);
  return new TVertDBGridZkScrollBar(this);
}

// --- data source ----------------------------------------------------------------------------------

TDataSource* TCustomDBGridZk::DataSource() const { return FDataLink ? FDataLink->DataSource() : nullptr; }
TDataSet* TCustomDBGridZk::DataSet() const { return FDataLink ? FDataLink->DataSet() : nullptr; }

// Setting the source the link already has returns early, so the selection survives that case.
// Otherwise the selection is cleared before the switch. The free notification lets Notification
// detach a source that is destroyed, and the sum list follows the new dataset, or none.
void TCustomDBGridZk::SetDataSource(TDataSource* Value) {
  if (!FDataLink || Value == FDataLink->DataSource()) return;
  FSelection->Clear();
  FDataLink->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
  LinkActive(FDataLink->Active());
  if (FSumList) FSumList->SetDataSet(Value ? Value->DataSet() : nullptr);
}

// Null when the current column maps to no column, as ColumnAtGridCol rules.
TField* TCustomDBGridZk::SelectedField() const {
  TColumnZk* C = ColumnAtGridCol(Col());
  return C ? C->Field() : nullptr;
}

// The column index of the current grid column, as GridColToColumnIndex computes it.
int TCustomDBGridZk::SelectedIndex() const { return GridColToColumnIndex(Col()); }

void TCustomDBGridZk::SetSelectedIndex(int Value) { MoveCol(Value, 0, false); }

// A null field is ignored. Only visible columns are tried, and when none is bound to the field the
// selection stays where it was.
void TCustomDBGridZk::SetSelectedField(TField* Field) {
  if (!Field) return;
  // Every column bound to the field is selected in turn: the last one wins.
  for (int I = 0; I < FColumns->Count(); ++I)
    if (FColumns->Items(I)->Visible() && FColumns->Items(I)->Field() == Field) SetSelectedIndex(I);
}

// --- option sets ----------------------------------------------------------------------------------

void TCustomDBGridZk::ApplyBaseOptions() {
  // The whole base set is rebuilt from nothing on each call, so a base option set directly
  // elsewhere is lost at the next call. For example, FOptions with only dgColLines and an empty
  // FOptionsZk gives {goFixedVertLine, goVertLine}. dgColumnResize itself maps to nothing: column
  // sizing comes only from dghColumnResize.
  TGridOptions O;
  if (FOptionsZk.Contains(dghExtendVertLines)) O << goExtendVertLines;
  if (FRowSizingAllowed) O << goRowSizing;
  if (FOptions.Contains(dgEditing)) O << goEditing;
  if (FOptions.Contains(dgAlwaysShowEditor)) O << goAlwaysShowEditor;
  if (FOptions.Contains(dgColLines)) O = O + TGridOptions{goFixedVertLine, goVertLine};
  if (FOptions.Contains(dgRowLines)) O = O + TGridOptions{goFixedHorzLine, goHorzLine};
  if (FOptions.Contains(dgTabs)) O << goTabs;
  if (FOptions.Contains(dgRowSelect)) O << goRowSelect;
  if (FOptionsZk.Contains(dghColumnResize)) O << goColSizing;
  if (FOptionsZk.Contains(dghColumnMove)) O << goColMoving;
  TCustomGridZk::SetOptions(O);
}

void TCustomDBGridZk::SetOptions(TDBGridOptions Value) {
  // Row select rules out editing. {dgRowSelect, dgEditing} is stored as {dgRowSelect}, and the
  // comparison after this sees the reduced set.
  if (Value.Contains(dgRowSelect)) Value = Value - TDBGridOptions{dgEditing, dgAlwaysShowEditor};
  if (Value == FOptions) return;
  // Leaving multi-select drops whatever rows or ranges were selected.
  if (FOptions.Contains(dgMultiSelect) && !Value.Contains(dgMultiSelect)) FSelection->Clear();
  // Sync may add or remove the extended resize pair in FOptionsZk so that it follows a change of
  // dgColumnResize. While loading this is skipped, and Loaded runs it once the stored values are
  // all in.
  if (!ComponentState().Contains(csLoading)) SyncColumnResizeOptions(Value, FOptionsZk);
  const TDBGridOptions Layout{dgEditing, dgAlwaysShowEditor, dgTitles, dgIndicator, dgColLines,
                              dgRowLines, dgRowSelect, dgAlwaysShowSelection};
  // This is the symmetric difference of the old and new sets, limited to the members that change
  // the layout. Toggling dgTabs alone relays nothing, while toggling dgTitles or dgIndicator
  // relays the grid.
  const bool Relayout = (((Value - FOptions) + (FOptions - Value)) * Layout) != TDBGridOptions{};
  const bool Resize = FOptions.Contains(dgColumnResize);
  FOptions = Value;
  // The column-resize member follows the extended pair, which Sync may have changed.
  if (ComponentState().Contains(csLoading) || Resize == FOptions.Contains(dgColumnResize))
    ApplyBaseOptions();
  else
    ApplyBaseOptions();
  if (Relayout) LayoutChanged();
  if (EditorMode()) InvalidateEditor();
}

void TCustomDBGridZk::SetOptionsZk(TDBGridZkOptions Value) {
  if (Value == FOptionsZk) return;
  if (FOptionsZk.Contains(dghMultiSortMarking) && !Value.Contains(dghMultiSortMarking)) {
    // Each unmarking leaves the list; the copy keeps the walk whole.
    const TColumnsZkList Marked = FSortMarkedColumns;
    // Index 0 is not unmarked, so the first marked column keeps its sort marker. With three marked
    // columns, only the second and third get smNoneZk.
    for (size_t I = 1; I < Marked.size(); ++I) Marked[I]->Title()->SetSortMarker(smNoneZk);
  }
  // Sync compares against the current FOptions. While dgColumnResize stays set, a Value that
  // breaks the resize and move pair removes dgColumnResize from FOptions. FOptionsZk is then
  // overwritten with Value just below.
  if (!ComponentState().Contains(csLoading)) SyncColumnResizeOptions(FOptions, Value);
  // Row heights are redone only when dghAutoFitRowHeight actually toggles. The layout is redone on
  // every real change.
  const bool RowHeights = Value.Contains(dghAutoFitRowHeight) != FOptionsZk.Contains(dghAutoFitRowHeight);
  // Sync may have added both extended resize members again (its step 4).
  const TDBGridZkOptions Pair{dghColumnResize, dghColumnMove};
  if (FOptionsZk.Contains(dghColumnResize) && FOptionsZk.Contains(dghColumnMove) &&
      FOptions.Contains(dgColumnResize) && !((Value * Pair) == Pair) && FOptions.Contains(dgColumnResize)) {
    // dgColumnResize was removed by Sync when the pair broke; keep Value as given.
  }
  FOptionsZk = Value;
  ApplyBaseOptions();
  if (RowHeights) UpdateAllDataRowHeights();
  LayoutChanged();
}

// There are three cases. dgColumnResize newly set adds the resize and move pair to FOptionsZk, and
// dgColumnResize newly cleared removes the pair. When dgColumnResize is unchanged, it follows the
// pair instead: for example, a NewOptionsZk holding only dghColumnResize while the current set
// holds both removes dgColumnResize from FOptions. Both sets are changed in place, before the
// caller stores its own values.
void TCustomDBGridZk::SyncColumnResizeOptions(TDBGridOptions NewOptions,
                                              TDBGridZkOptions NewOptionsZk) {
  const TDBGridZkOptions Pair{dghColumnResize, dghColumnMove};
  const bool On = NewOptions.Contains(dgColumnResize), Was = FOptions.Contains(dgColumnResize);
  if (On && !Was) {
    FOptionsZk = FOptionsZk + Pair;
  } else if (!On && Was) {
    FOptionsZk = FOptionsZk - Pair;
  } else {
    const bool NewPair = (NewOptionsZk * Pair) == Pair, CurPair = (FOptionsZk * Pair) == Pair;
    if (NewPair && !CurPair) FOptions << dgColumnResize;
    else if (!NewPair && CurPair) FOptions >> dgColumnResize;
  }
  // When nothing differs, as in the call from Loaded with the current sets, a set dgColumnResize
  // makes sure both pair members are present in FOptionsZk.
  if (NewOptions == FOptions && FOptions.Contains(dgColumnResize) && NewOptionsZk == FOptionsZk)
    FOptionsZk = FOptionsZk + Pair;
}

// The value is always stored. A current selection whose kind is no longer allowed is cleared, and
// gstNon is never cleared. The cast converts by underlying value, so each selection type must keep
// the same position as its allowed-selection member.
void TCustomDBGridZk::SetAllowedSelections(TDBGridZkAllowedSelections Value) {
  FAllowedSelections = Value;
  const TDBGridZkSelectionType T = FSelection->SelectionType();
  if (T != gstNon && !Value.Contains(static_cast<TDBGridZkAllowedSelection>(T))) FSelection->Clear();
}

// --- properties -----------------------------------------------------------------------------------

#define VORENTA_LAYOUT_SETTER(Name, Field)          \
  void TCustomDBGridZk::Set##Name(int Value) {      \
    if (Value == Field) return;                     \
    Field = Value;                                  \
    LayoutChanged();                                \
  }
// These four setters store the value without clamping and relay the grid only on a real change.
VORENTA_LAYOUT_SETTER(TitleHeight, FTitleHeight)
VORENTA_LAYOUT_SETTER(TitleLines, FTitleLines)
VORENTA_LAYOUT_SETTER(VTitleMargin, FVTitleMargin)
VORENTA_LAYOUT_SETTER(MinAutoFitWidth, FMinAutoFitWidth)
#undef VORENTA_LAYOUT_SETTER

void TCustomDBGridZk::SetUseMultiTitle(bool Value) {
  // There is no equality check here, so every call relays the grid.
  FUseMultiTitle = Value;
  LayoutChanged();
}

// A negative height is stored as 0. The layout is redone before the data row heights are
// recomputed.
void TCustomDBGridZk::SetRowHeight(int Value) {
  Value = std::max(0, Value);
  if (Value == FNewRowHeight) return;
  FNewRowHeight = Value;
  LayoutChanged();
  UpdateAllDataRowHeights();
}

// A negative count is stored as 0, and the layout and the data row heights are redone as in
// SetRowHeight.
void TCustomDBGridZk::SetRowLines(int Value) {
  Value = std::max(0, Value);
  if (Value == FRowLines) return;
  FRowLines = Value;
  LayoutChanged();
  UpdateAllDataRowHeights();
}

// Row sizing reaches the base grid only through ApplyBaseOptions, as goRowSizing.
void TCustomDBGridZk::SetRowSizingAllowed(bool Value) {
  if (Value == FRowSizingAllowed) return;
  FRowSizingAllowed = Value;
  ApplyBaseOptions();
}

void TCustomDBGridZk::SetReadOnly(bool Value) {
  if (Value == FReadOnly) return;
  FReadOnly = Value;
  Invalidate();
  // The widths go back to the base grid; before the first layout there is nothing to copy.
  if (!ComponentState().Contains(csReading) && HandleAllocated() && FLayoutLock == 0)
    UpdateColWidths();
}

void TCustomDBGridZk::SetDrawMemoText(bool Value) {
  if (Value == FDrawMemoText) return;
  FDrawMemoText = Value;
  Invalidate();
}

void TCustomDBGridZk::SetDrawGraphicData(bool Value) {
  if (Value == FDrawGraphicData) return;
  FDrawGraphicData = Value;
  Invalidate();
}

// The memory-table link is refreshed before the relayout, so the layout sees the new choice.
void TCustomDBGridZk::SetTryUseMemTableInt(bool Value) {
  if (Value == FTryUseMemTableInt) return;
  FTryUseMemTableInt = Value;
  FDataLink->RefreshMemTable();
  LayoutChanged();
}

// A negative count is stored as 0.
void TCustomDBGridZk::SetContraColCountZk(int Value) {
  Value = std::max(0, Value);
  if (Value == FContraColCountZk) return;
  FContraColCountZk = Value;
  LayoutChanged();
}

// The first assignment always repaints and marks the color as set, even when it equals the current
// value. After that, only a different color repaints.
void TCustomDBGridZk::SetEvenRowColor(TColor Value) {
  const bool Changed = !FEvenRowColorSet || FEvenRowColor != Value;
  FEvenRowColor = Value;
  FEvenRowColorSet = true;
  if (Changed) Invalidate();
}

void TCustomDBGridZk::SetOddRowColor(TColor Value) {
  const bool Changed = !FOddRowColorSet || FOddRowColor != Value;
  FOddRowColor = Value;
  FOddRowColorSet = true;
  if (Changed) Invalidate();
}

void TCustomDBGridZk::SetFooterRowCount(int Value) {
  // Like a negative count, one past any screen is ignored: each footer row is a grid row.
  if (Value < 0 || Value > MaxFooterRowCount || Value == FFooterRowCount) return;
  // The memory-table link is refreshed for the new footer count before the relayout.
  FFooterRowCount = Value;
  FDataLink->RefreshMemTable();
  LayoutChanged();
}

void TCustomDBGridZk::SetFrozenCols(int Value) {
  // A negative count is ignored, and there is no upper bound here.
  if (Value < 0 || Value == FFrozenCols) return;
  FFrozenCols = Value;
  LayoutChanged();
}

// At design time only the flag changes. Turning the option on records each column's current width
// as its InitWidth, except while loading, where Loaded does it instead. It then hides the scroll
// bars and scrolls back to the first scrolling column. Turning it off restores each InitWidth
// above 0 in one batch of column updates and brings back the horizontal bar.
void TCustomDBGridZk::SetAutoFitColWidths(bool Value) {
  if (Value == FAutoFitColWidths) return;
  FAutoFitColWidths = Value;
  if (ComponentState().Contains(csDesigning)) return;
  if (Value) {
    if (!ComponentState().Contains(csLoading))
      for (int I = 0; I < FColumns->Count(); ++I) FColumns->Items(I)->SetInitWidth(FColumns->Items(I)->Width());
    SetScrollBars(ssNone);
    SetLeftCol(FixedCols());
  } else {
    FColumns->BeginUpdate();
    for (int I = 0; I < FColumns->Count(); ++I) {
      TColumnZk* C = FColumns->Items(I);
      if (C->InitWidth() > 0) C->SetWidth(C->InitWidth());
    }
    FColumns->EndUpdate();
    SetScrollBars(ssHorizontal);
  }
  LayoutChanged();
}

void TCustomDBGridZk::TitleFontChanged(TObject*) {
  // A change made from outside cuts the title font loose from the parent font. Loading and the
  // grid's own font changes, marked by FSelfChangingFonts, leave ParentFont alone.
  if (!ComponentState().Contains(csLoading) && !FSelfChangingFonts) SetParentFont(false);
  if (FOptions.Contains(dgTitles)) LayoutChanged();
}

// Either the indicator option or the record-number option shows the indicator column.
bool TCustomDBGridZk::IndicatorShown() const {
  return FOptions.Contains(dgIndicator) || FOptionsZk.Contains(dghShowRecNo);
}
bool TCustomDBGridZk::IndicatorColVisible() { return IndicatorShown(); }

// --- columns by name ------------------------------------------------------------------------------

TColumnZk* TCustomDBGridZk::FindFieldColumn(const String& FieldName) const {
  // Names are compared case-insensitively and the first match wins. The result is null when
  // nothing matches; ColumnByFieldName throws instead.
  for (int I = 0; I < FColumns->Count(); ++I)
    if (AnsiSameText(FColumns->Items(I)->FieldName(), FieldName)) return FColumns->Items(I);
  return nullptr;
}

// Outside design time these are simply the base grid's options. At design time, columns can always
// be sized, but moving them, and sizing rows under an active row panel, need customized columns.
TGridOptions TCustomDBGridZk::EffectiveGridOptions() const {
  if (!ComponentState().Contains(csDesigning)) return TCustomGridZk::Options();
  TGridOptions O{goColSizing};
  if (FColumns->State() == csCustomized) {
    O << goColMoving;
    if (FGridRowPanel->Active()) O << goRowSizing;
  }
  return O;
}

TColumnZk* TCustomDBGridZk::ColumnByFieldName(const String& FieldName) const {
  if (TColumnZk* C = FindFieldColumn(FieldName)) return C;
  // Throws an EInvalidGridOperationZk naming the field when no column carries it.
  throw EInvalidGridOperationZk(Format(u"Имя поля '%s' не найдено", {FieldName}));
}

// A grid column that maps to an index below 0 or past the last column gives null.
TColumnZk* TCustomDBGridZk::ColumnAtGridCol(int ACol) const {
  const int I = GridColToColumnIndex(ACol);
  if (I < 0 || I >= FColumns->Count()) return nullptr;
  return FColumns->Items(I);
}

// With no visible column, or with the row panel active, the first grid column after the indicator
// offset is used.
int TCustomDBGridZk::FirstVisibleGridCol() const {
  if (FVisibleColumns.empty() || FGridRowPanel->Active()) return FIndicatorOffset;
  return ColumnIndexToGridCol(FVisibleColumns.front()->Index());
}

// --- life cycle -----------------------------------------------------------------------------------

void TCustomDBGridZk::Loaded() {
  // The base grid loads first. The group levels then resolve their stored column names, which
  // needs the streamed columns to be in place.
  TCustomGridZk::Loaded();
  for (int I = 0; I < FDataGrouping->GroupLevels()->Count(); ++I)
    static_cast<TDBGridZkDataGroupLevelZk*>(FDataGrouping->GroupLevels()->Items(I))
        ->ResolveLoadedColumnName();
  // SetOptions and SetOptionsZk skip Sync while loading, so the stored sets are reconciled here
  // once and then passed to the base grid.
  SyncColumnResizeOptions(FOptions, FOptionsZk);
  ApplyBaseOptions();
  // The stored columns give the count until the layout below adds the indicator (a count at or
  // under the fixed columns would be refused).
  if (FColumns->Count() > FixedCols()) SetColCount(FColumns->Count());
  // This is the loading half of SetAutoFitColWidths: the streamed widths become the widths to
  // restore when auto-fit is turned off.
  if (FColumns->Count() > 0 && FAutoFitColWidths) {
    FColumns->BeginUpdate();
    for (int I = 0; I < FColumns->Count(); ++I) FColumns->Items(I)->SetInitWidth(FColumns->Items(I)->Width());
    FColumns->EndUpdate();
    SetScrollBars(ssNone);
  }
  SetSortMarkedColumns();
  // The sum list gets its dataset and its loaded notice only when a data source was streamed.
  if (DataSource()) {
    FSumList->SetDataSet(DataSource()->DataSet());
    FSumList->OwnerLoaded();
  }
  LayoutChanged();
  // Once more when the queue runs: what the loaded form does after this reaches the layout.
  DeferLayoutChanged();
}

// The update lock is held while the window is created, and released whether or not creation
// throws. One layout pass follows.
void TCustomDBGridZk::CreateWnd() {
  ++FUpdateLock;
  try {
    TCustomGridZk::CreateWnd();
  } catch (...) {
    --FUpdateLock;
    throw;
  }
  --FUpdateLock;
  LayoutChanged();
}

// The detail panel's active control is cleared before the link check, so this happens even without
// a data link. Each later step returns early once the freed component is found to be the data
// source or a field. Freed external scroll bars are detached through SetExtScrollBar.
void TCustomDBGridZk::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomGridZk::Notification(AComponent, Operation);
  if (Operation == opRemove && FRowDetailPanel && AComponent == FRowDetailPanel->ActiveControl())
    FRowDetailPanel->SetActiveControl(nullptr);
  if (Operation != opRemove || !FDataLink) return;
  // Compared by address: a component destroyed other than by delete is no longer of its class.
  ListSourceFreed(AComponent);
  if (AComponent == DataSource()) {
    SetDataSource(nullptr);
    return;
  }
  ColumnMenuFreed(AComponent);
  if (FVertScrollBar && AComponent == FVertScrollBar->ExtScrollBar())
    FVertScrollBar->SetExtScrollBar(nullptr);
  else if (FHorzScrollBar && AComponent == FHorzScrollBar->ExtScrollBar())
    FHorzScrollBar->SetExtScrollBar(nullptr);
  if (FieldFreed(AComponent)) return;
  // A dataset freed by delete is still whole here; one destroyed otherwise is known by address.
  if (dynamic_cast<TDataSet*>(AComponent) || (AComponent && AComponent == DataSet())) {
    // When the freed component is the dataset, the memory-table link is rebuilt. When the grid
    // shows a memory table, the row count and the view are refreshed before the relayout.
    FDataLink->RefreshMemTable();
    if (UsesMemTable()) {
      UpdateRowCount();
      MTViewDataEvent(-1, mtViewDataChangedZk, -1);
    }
    LayoutChanged();
  }
}

// A field freed by delete is still whole here (and still in its dataset); one destroyed otherwise
// is known by the columns bound to it.
bool TCustomDBGridZk::FieldFreed(TComponent* AComponent) {
  // The search stops at the first bound column. The method reports false only for a component that
  // no column is bound to and that is not a field. An unbound field still gets the layout pass and
  // ends Notification's checks.
  if (!FColumns) return false;
  bool Bound = false;
  for (int I = 0; I < FColumns->Count() && !Bound; ++I)
    Bound = FColumns->Items(I)->BoundTo(AComponent);
  if (!Bound && !dynamic_cast<TField*>(AComponent)) return false;
  BeginLayout();
  for (int I = 0; I < FColumns->Count(); ++I)
    if (FColumns->Items(I)->BoundTo(AComponent)) FColumns->Items(I)->SetField(nullptr);
  EndLayoutNoRecalc();
  // A field freed by delete is still in its dataset's list here: a recalculation now would
  // look it up by name and bind it again. It runs once the field has left.
  DeferLayoutChanged();
  return true;
}

// A freed data source leaves no column's drop-down list pointing at it.
void TCustomDBGridZk::ListSourceFreed(TComponent* Source) {
  // Each column's drop-down box whose list source is the freed component has that source cleared.
  // The check compares by address.
  if (!FColumns) return;
  for (int I = 0; I < FColumns->Count(); ++I)
    if (TColumnDropDownBoxZk* Box = FColumns->Items(I)->DropDownBox();
        Box && static_cast<TComponent*>(Box->ListSource()) == Source)
      Box->SetListSource(nullptr);
}

// --- streaming ------------------------------------------------------------------------------------

void TCustomDBGridZk::DefineProperties(TFiler* Filer) {
  TCustomGridZk::DefineProperties(Filer);
  // Columns built from the dataset are never written.
  const bool Write = FColumns->State() == csCustomized;
  Filer->DefineProperty(
      u"Columns", [this](TReader* R) { ReadColumns(R); }, [this](TWriter* W) { WriteColumns(W); },
      Write);
  // Design-time information of a form designer: read and skipped.
  Filer->DefineProperty(
      u"DesignInfoCollection",
      [](TReader* R) {
        // The design information is read into a throwaway collection and discarded. With no writer
        // and false as the last argument, it is never written back.
        TDBGridColumnsZk Scratch;
        R->ReadCollection(&Scratch);
      },
      nullptr, false);
}

void TCustomDBGridZk::ReadColumns(TReader* Reader) {
  // The stream's columns replace the current ones rather than being added to them.
  FColumns->Clear();
  Reader->ReadCollection(FColumns.get());
}

void TCustomDBGridZk::WriteColumns(TWriter* Writer) { Writer->WriteCollection(FColumns.get()); }

// Only the detail control is offered to the writer, whatever root is passed.
void TCustomDBGridZk::GetChildren(const TGetChildProc& Proc, TComponent*) {
  if (FRowDetailControl) Proc(FRowDetailControl);
}

void TCustomDBGridZk::ReadState(TReader* Reader) {
  // The reader's handler is saved and restored both on success and when reading throws, so later
  // components on the same reader see the handler they had before.
  const TCreateComponentEvent Saved = Reader->OnCreateComponent();
  Reader->SetOnCreateComponent(
      [this, Saved](TReader* R, TClass ComponentClass, TComponent*& Component) {
        // A streamed component of the detail-control class, or of a class derived from it, is
        // filled into the control the constructor made instead of a new one. Every other class
        // goes to the saved handler, if there is one.
        if (ComponentClass && ComponentClass->InheritsFrom(TRowDetailPanelControlZk::ClassInfo())) {
          Component = FRowDetailControl;
          return;
        }
        if (Saved) Saved(R, ComponentClass, Component);
      });
  try {
    TCustomGridZk::ReadState(Reader);
  } catch (...) {
    Reader->SetOnCreateComponent(Saved);
    throw;
  }
  Reader->SetOnCreateComponent(Saved);
}

// --- registration ---------------------------------------------------------------------------------

REGISTER_CLASS(TDBGridZkScrollBar) {
  // The last argument of each Property is the default, and a value equal to it is not written.
  Class.Property("Tracking", &TDBGridZkScrollBar::Tracking, &TDBGridZkScrollBar::SetTracking, true)
      .Property("Visible", &TDBGridZkScrollBar::Visible, &TDBGridZkScrollBar::SetVisible, true)
      .Property("VisibleMode", &TDBGridZkScrollBar::VisibleMode,
                &TDBGridZkScrollBar::SetVisibleMode, sbAutoShowZk);
}
REGISTER_CLASS(THorzDBGridZkScrollBar) {
  // The horizontal bar's default SmoothStep is true. The vertical bar's, below, is false.
  Class.Property("SmoothStep", &TDBGridZkScrollBar::SmoothStep, &TDBGridZkScrollBar::SetSmoothStep, true);
}
REGISTER_CLASS(TVertDBGridZkScrollBar) {
  Class.Property("SmoothStep", &TDBGridZkScrollBar::SmoothStep, &TDBGridZkScrollBar::SetSmoothStep, false);
}
REGISTER_CLASS(TDBGridZkIndicatorTitle) {
  Class.Property("ShowDropDownSign", &TDBGridZkIndicatorTitle::ShowDropDownSign,
                 &TDBGridZkIndicatorTitle::SetShowDropDownSign, false)
      .Property("TitleButton", &TDBGridZkIndicatorTitle::TitleButton,
                &TDBGridZkIndicatorTitle::SetTitleButton, false);
}
REGISTER_CLASS(TRowDetailPanelZk) {
  Class.Property("Active", &TRowDetailPanelZk::Active, &TRowDetailPanelZk::SetActive, false)
      .Property("Width", &TRowDetailPanelZk::Width, &TRowDetailPanelZk::SetWidth, 0)
      .Property("Height", &TRowDetailPanelZk::Height, &TRowDetailPanelZk::SetHeight, 120)
      .Property("ActiveControl", &TRowDetailPanelZk::ActiveControl,
                &TRowDetailPanelZk::SetActiveControl)
      .Property("BevelEdges", &TRowDetailPanelZk::BevelEdges, &TRowDetailPanelZk::SetBevelEdges,
                TBevelEdges{beLeft, beTop, beRight, beBottom})
      .Property("BevelInner", &TRowDetailPanelZk::BevelInner, &TRowDetailPanelZk::SetBevelInner,
                bvRaised)
      .Property("BevelOuter", &TRowDetailPanelZk::BevelOuter, &TRowDetailPanelZk::SetBevelOuter,
                bvLowered)
      .Property("BevelKind", &TRowDetailPanelZk::BevelKind, &TRowDetailPanelZk::SetBevelKind,
                bkNone)
      .Property("BevelWidth", &TRowDetailPanelZk::BevelWidth, &TRowDetailPanelZk::SetBevelWidth, 1)
      .Property("BorderStyle", &TRowDetailPanelZk::BorderStyle, &TRowDetailPanelZk::SetBorderStyle,
                bsSingle)
      .Property("Color", &TRowDetailPanelZk::Color, &TRowDetailPanelZk::SetColor)
      .Stored(&TRowDetailPanelZk::IsColorStored)
      .Property("ParentColor", &TRowDetailPanelZk::ParentColor, &TRowDetailPanelZk::SetParentColor,
                false);
}
REGISTER_CLASS(TRowDetailPanelControlZk) {}
REGISTER_CLASS(TGridRowPanelZk) {
  using P = TGridRowPanelZk;
  Class.Property("Active", &P::Active, &P::SetActive, false)
      .Property("NavKeysNavigationType", &P::NavKeysNavigationType, &P::SetNavKeysNavigationType,
                rpntRowToRowZk)
      .Property("TabNavigationType", &P::TabNavigationType, &P::SetTabNavigationType,
                rpntUpToDownPriorityZk);
}
REGISTER_CLASS(TDBGridZkStyle) {}

REGISTER_CLASS(TCustomDBGridZk) {
  using G = TCustomDBGridZk;
  // The base grid's counts, fixed lines, row height and scroll bars are never written. The grid
  // rebuilds them from its columns and options; Loaded, for example, sets ColCount from the stored
  // columns.
  Class.Property("ColCount", &G::ColCount, &G::SetColCount, 5).Stored(&G::NeverStored)
      .Property("RowCount", &G::RowCount, &G::SetRowCount, 5).Stored(&G::NeverStored)
      .Property("FixedCols", &G::FixedCols, &G::SetFixedCols, 1).Stored(&G::NeverStored)
      .Property("FixedRows", &G::FixedRows, &G::SetFixedRows, 1).Stored(&G::NeverStored)
      .Property("DefaultRowHeight", &G::DefaultRowHeight, &G::SetDefaultRowHeight, 24)
      .Stored(&G::NeverStored)
      .Property("ScrollBars", &G::ScrollBars, &G::SetScrollBars, ssBoth).Stored(&G::NeverStored)
      .Property("Options", &G::Options, &G::SetOptions, DefaultDBGridOptions());
}

// These defaults match the values the constructor sets. The casts on RowHeight pick the whole-grid
// getter and setter, because an overload taking a row also exists, as in RowHeight(Row()).
REGISTER_CLASS(TDBGridZk) {
  using G = TDBGridZk;
  Class.Property("AllowedOperations", &G::AllowedOperations, &G::SetAllowedOperations,
                 TDBGridZkAllowedOperations{alopInsertZk, alopUpdateZk, alopDeleteZk, alopAppendZk})
      .Property("AllowedSelections", &G::AllowedSelections, &G::SetAllowedSelections,
                TDBGridZkAllowedSelections{gstRecordBookmarksAS, gstRectangleAS, gstColumnsAS,
                                           gstAllAS})
      .Property("AutoFitColWidths", &G::AutoFitColWidths, &G::SetAutoFitColWidths, false)
      .Property("ColumnDefValues", &G::ColumnDefValues, &G::SetColumnDefValues)
      .Property("ContraColCount", &G::ContraColCountZk, &G::SetContraColCountZk, 0)
      .Property("DataSource", &G::DataSource, &G::SetDataSource)
      .Property("DrawGraphicData", &G::DrawGraphicData, &G::SetDrawGraphicData, false)
      .Property("DrawMemoText", &G::DrawMemoText, &G::SetDrawMemoText, false)
      .Property("EditButtonsShowOptions", &G::EditButtonsShowOptions,
                &G::SetEditButtonsShowOptions, TEditButtonsShowOptionsZk{})
      .Property("EvenRowColor", &G::EvenRowColor, &G::SetEvenRowColor)
      .Stored(&G::IsEvenRowColorStored)
      .Property("FooterColor", &G::FooterColor, &G::SetFooterColor, clWindow)
      .Property("FooterFont", &G::FooterFont, &G::SetFooterFont)
      .Property("FooterRowCount", &G::FooterRowCount, &G::SetFooterRowCount, 0)
      .Property("FrozenCols", &G::FrozenCols, &G::SetFrozenCols, 0)
      .Property("HorzScrollBar", &G::HorzScrollBar, &G::SetHorzScrollBar)
      .Property("IndicatorTitle", &G::IndicatorTitle, &G::SetIndicatorTitle)
      .Property("MinAutoFitWidth", &G::MinAutoFitWidth, &G::SetMinAutoFitWidth, 0)
      .Property("OddRowColor", &G::OddRowColor, &G::SetOddRowColor)
      .Stored(&G::IsOddRowColorStored)
      .Property("OptionsZk", &G::OptionsZk, &G::SetOptionsZk, DefaultDBGridZkOptions())
      .Property("ReadOnly", &G::ReadOnly, &G::SetReadOnly, false)
      .Property("RowDetailPanel", &G::RowDetailPanel, &G::SetRowDetailPanel)
      .Property("RowHeight", static_cast<int (G::*)() const>(&G::RowHeight),
                static_cast<void (G::*)(int)>(&G::SetRowHeight), 0)
      .Property("RowLines", &G::RowLines, &G::SetRowLines, 0)
      .Property("RowPanel", &G::RowPanel, &G::SetRowPanel)
      .Property("DataGrouping", &G::DataGrouping, &G::SetDataGrouping)
      .Property("RowSizingAllowed", &G::RowSizingAllowed, &G::SetRowSizingAllowed, false)
      .Property("SortLocal", &G::SortLocal, &G::SetSortLocal, false)
      .Property("STFilter", &G::STFilter, &G::SetSTFilter)
      .Property("SumList", &G::SumList, &G::SetSumList)
      .Property("TitleFont", &G::TitleFont, &G::SetTitleFont)
      .Property("TitleHeight", &G::TitleHeight, &G::SetTitleHeight, 0)
      .Property("TitleImages", &G::TitleImages, &G::SetTitleImages)
      .Property("TitleLines", &G::TitleLines, &G::SetTitleLines, 0)
      .Property("UseMultiTitle", &G::UseMultiTitle, &G::SetUseMultiTitle, false)
      .Property("VertScrollBar", &G::VertScrollBar, &G::SetVertScrollBar)
      .Property("VTitleMargin", &G::VTitleMargin, &G::SetVTitleMargin, 10)
      .Property("OnAdvDrawDataCell", &G::OnAdvDrawDataCell, &G::SetOnAdvDrawDataCell)
      .Property("OnCheckRowHaveDetailPanel", &G::OnCheckRowHaveDetailPanel,
                &G::SetOnCheckRowHaveDetailPanel)
      .Property("OnColEnter", &G::OnColEnter, &G::SetOnColEnter)
      .Property("OnColExit", &G::OnColExit, &G::SetOnColExit)
      .Property("OnColumnMoved", &G::OnColumnMoved, &G::SetOnColumnMoved)
      .Property("OnColWidthsChanged", &G::OnColWidthsChanged, &G::SetOnColWidthsChanged)
      .Property("OnDrawColumnCell", &G::OnDrawColumnCell, &G::SetOnDrawColumnCell)
      .Property("OnDrawDataCell", &G::OnDrawDataCell, &G::SetOnDrawDataCell)
      .Property("OnDrawFooterCell", &G::OnDrawFooterCell, &G::SetOnDrawFooterCell)
      .Property("OnGetBtnParams", &G::OnGetBtnParams, &G::SetOnGetBtnParams)
      .Property("OnGetCellParams", &G::OnGetCellParams, &G::SetOnGetCellParams)
      .Property("OnGetFooterParams", &G::OnGetFooterParams, &G::SetOnGetFooterParams)
      .Property("OnRowDetailPanelHide", &G::OnRowDetailPanelHide, &G::SetOnRowDetailPanelHide)
      .Property("OnRowDetailPanelShow", &G::OnRowDetailPanelShow, &G::SetOnRowDetailPanelShow)
      .Property("OnSumListAfterRecalcAll", &G::OnSumListAfterRecalcAll,
                &G::SetOnSumListAfterRecalcAll)
      .Property("OnSumListRecalcAll", &G::OnSumListRecalcAll, &G::SetOnSumListRecalcAll)
      .Property("OnTitleClick", &G::OnTitleClick, &G::SetOnTitleClick)
      .Property("EditActions", &G::EditActions, &G::SetEditActions, TDBGridZkEditActions{})
      .Property("OnSortMarkingChanged", &G::OnSortMarkingChanged, &G::SetOnSortMarkingChanged)
      .Property("OnSelectionChanged", &G::OnSelectionChanged, &G::SetOnSelectionChanged)
      .Property("OnEditButtonClick", &G::OnEditButtonClick, &G::SetOnEditButtonClick)
      .Property("OnCellClick", &G::OnCellClick, &G::SetOnCellClick)
      .Property("OnTitleBtnClick", &G::OnTitleBtnClick, &G::SetOnTitleBtnClick);
}

void RegisterDBGridZkClasses() {
  // These classes are registered so that streamed data can create them by class name.
  RegisterClasses({TDBGridZk::ClassInfo(), TDBGridColumnZk::ClassInfo(), TColumnZk::ClassInfo(),
                   TDBGridColumnsZk::ClassInfo(), TColumnTitleZk::ClassInfo(),
                   TColumnFooterZk::ClassInfo(), TColumnFootersZk::ClassInfo(),
                   TRowDetailPanelControlZk::ClassInfo(), TDBGridZkSumList::ClassInfo()});
}

// --- settings objects -----------------------------------------------------------------------------

TDBGridZkScrollBar::TDBGridZkScrollBar(TCustomDBGridZk* Grid, TScrollBarKind Kind)
    : FGrid(Grid), FKind(Kind) {}

// From other settings: whether the bar shows, tracking and the external bar (the visible mode
// and the smooth step stay).
void TDBGridZkScrollBar::Assign(TPersistent* Source) {
  // A source that is not a scroll-bar settings object falls back to TPersistent::Assign.
  auto* S = dynamic_cast<TDBGridZkScrollBar*>(Source);
  if (!S) return TPersistent::Assign(Source);
  SetVisible(S->Visible());
  FTracking = S->FTracking;
  SetExtScrollBar(S->FExtScrollBar);
}

// Visible maps onto two of the modes only: true gives sbAutoShowZk, never sbAlwaysShowZk, and
// false gives sbNeverShowZk.
void TDBGridZkScrollBar::SetVisible(bool Value) {
  SetVisibleMode(Value ? sbAutoShowZk : sbNeverShowZk);
  UpdateExtScrollBar();
}

// Without a grid the mode is only stored. A vertical bar refreshes the grid's scroll bar before
// the relayout.
void TDBGridZkScrollBar::SetVisibleMode(TScrollBarVisibleModeZk Value) {
  if (Value == FVisibleMode) return;
  FVisibleMode = Value;
  if (!FGrid) return;
  if (FKind == sbVertical) FGrid->UpdateScrollBar();
  FGrid->LayoutChanged();
}

// The external bar shows while the settings say the bar shows.
void TDBGridZkScrollBar::UpdateExtScrollBar() {
  if (FExtScrollBar) FExtScrollBar->SetVisible(Visible());
}

// The thumb's place: the external bar's when there is one, else the grid window's own bar.
bool TDBGridZkScrollBar::GetScrollInfo(SCROLLINFO& Info) const {
  // An external bar is read by its own kind, not by the kind of these settings.
  if (FExtScrollBar)
    return ::GetScrollInfo(FExtScrollBar, FExtScrollBar->Kind() == sbVertical ? SB_VERT : SB_HORZ, Info);
  return FGrid && ::GetScrollInfo(FGrid, FKind == sbVertical ? SB_VERT : SB_HORZ, Info);
}

// An external bar answers by its own visibility. Otherwise the bar counts as visible only when the
// settings show it and the grid window has the matching scroll style.
bool TDBGridZkScrollBar::IsScrollBarVisible() const {
  if (FExtScrollBar) return FExtScrollBar->Visible();
  if (!FGrid || !Visible()) return false;
  return (FGrid->WindowStyle() & (FKind == sbVertical ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

// The always and never modes decide alone. In auto mode the bar shows when the range holds more
// than one position and the page is smaller than the range: nMin 0, nMax 99 and nPage 50 shows the
// bar, while nPage 100 does not. A failed query reports false.
bool TDBGridZkScrollBar::IsScrollBarShowing() const {
  if (FVisibleMode == sbAlwaysShowZk) return true;
  if (FVisibleMode == sbNeverShowZk) return false;
  SCROLLINFO Info;
  Info.fMask = SIF_RANGE | SIF_PAGE;
  if (!GetScrollInfo(Info)) return false;
  return Info.nMax > Info.nMin && int(Info.nPage) < Info.nMax - Info.nMin + 1;
}

namespace {
// The settings object each external bar serves: a bar mirrors one grid bar only.
std::map<const TScrollBar*, const TDBGridZkScrollBar*>& AttachedBars() {
  // One map serves the whole process. Its entry for a bar is added on attach and erased on
  // release.
  static std::map<const TScrollBar*, const TDBGridZkScrollBar*> Map;
  return Map;
}
}  // namespace

TDBGridZkScrollBar::~TDBGridZkScrollBar() { ReleaseExtScrollBar(); }

// The bar gets its own window procedure back.
void TDBGridZkScrollBar::ReleaseExtScrollBar() {
  // The map entry goes first, then the bar gets its saved window procedure back and both links are
  // cleared, so a second call does nothing.
  if (!FExtScrollBar) return;
  AttachedBars().erase(FExtScrollBar);
  FExtScrollBar->SetWindowProc(std::move(FExtOldWindowProc));
  FExtOldWindowProc = nullptr;
  FExtScrollBar = nullptr;
}

// The bar's scroll notices (reflected to it as CN_HSCROLL or CN_VSCROLL) also reach the grid as
// its own scroll messages; everything then goes on to the bar.
void TDBGridZkScrollBar::SetExtScrollBar(TScrollBar* Value) {
  if (Value == FExtScrollBar) return;
  // Attaching the bar already held returned earlier. A bar that is in the map here belongs to
  // another settings object, so this throws before anything changes.
  if (Value && AttachedBars().count(Value))
    throw Exception(u"Possible " + Value->Name() + u" already attached to the other control.");
  ReleaseExtScrollBar();
  FExtScrollBar = Value;
  if (Value) {
    AttachedBars()[Value] = this;
    // The grid, not these settings, gets the bar's free notification. Its Notification then
    // detaches the bar through SetExtScrollBar(nullptr).
    if (FGrid) Value->FreeNotification(FGrid);
    FExtOldWindowProc = Value->WindowProcHook();
    Value->SetWindowProc([this, Value](TMessage& Message) {
      // The message kind follows these settings, horizontal or vertical, and LPARAM carries the
      // bar. This way the grid scrolls as if from that bar.
      const bool Scroll = FGrid && (Message.Msg == CN_HSCROLL || Message.Msg == CN_VSCROLL);
      if (Scroll)
        FGrid->Perform(FKind == sbHorizontal ? WM_HSCROLL : WM_VSCROLL, Message.WParam,
                       LPARAM(Value));
      if (FExtOldWindowProc) FExtOldWindowProc(Message);
      else Value->WndProc(Message);
      // The bar stepped itself as well: it shows the grid's place again.
      if (Scroll && FExtScrollBar == Value) {
        if (FKind == sbVertical) FGrid->UpdateScrollBar();
        else FGrid->UpdateHorzExtScrollBar();
      }
    });
  }
  UpdateExtScrollBar();
  // During teardown only the external bar's visibility is updated. There is no scroll or layout
  // work.
  if (!FGrid || FGrid->ComponentState().Contains(csDestroying)) return;
  if (FGrid->HandleAllocated() && FKind == sbVertical) FGrid->UpdateScrollBar();
  FGrid->LayoutChanged();
  if (FKind == sbHorizontal) FGrid->UpdateHorzExtScrollBar();
}

void TDBGridZkIndicatorTitle::SetShowDropDownSign(bool Value) {
  if (Value == FShowDropDownSign) return;
  FShowDropDownSign = Value;
  // The grid repaints only when the sign actually changes and a grid is attached.
  if (FGrid) FGrid->Invalidate();
}

// --- pointer ---------------------------------------------------------------------------------------

// The selection pointer for a client point: rows over the indicator, a column over the lowest
// pixels of its title; crDefault elsewhere or when nothing can be selected there.
TCursor TCustomDBGridZk::SelectionCursorAt(int X, int Y) {
  // No selection pointer is offered without an active link and multi-select, outside the normal
  // grid and data grid states, or where StartDataRowMove(X, Y, true) reports true.
  if (!FDataLink->Active() || !FOptions.Contains(dgMultiSelect) || FGridState != gsNormal ||
      FDBGridZkState != dgsNormal || StartDataRowMove(X, Y, true))
    return crDefault;
  const TGridCoord K = MouseCoord(X, Y);
  if (K.X < 0 || K.Y < 0) return crDefault;
  // The row pointer appears over the indicator column on data rows of a non-empty dataset,
  // mirrored under right-to-left alignment.
  if (K.X < FIndicatorOffset && K.Y >= FTitleOffset && K.Y < RowCount() &&
      !DataSet()->IsEmpty() && SelectionTypeAllowed(gstRecordBookmarks))
    return UseRightToLeftAlignment() ? crRowSelectRtlZk : crRowSelectZk;
  // Only the lowest title row counts, and only its bottom band of up to 7 pixels. A 20-pixel title
  // cell whose bottom is at 100 gives the pointer for Y from 93. A cell 5 pixels high gives it
  // over the whole cell.
  constexpr int ColumnSelectBand = 7;
  if (K.X >= FIndicatorOffset && K.Y == FTitleOffset - 1 && FOptions.Contains(dgTitles) &&
      !FOptions.Contains(dgRowSelect) && SelectionTypeAllowed(gstColumns) && ColumnAtGridCol(K.X)) {
    const TRect R = CellScreenRect(K.X, K.Y);
    if (Y >= R.Bottom - std::min(ColumnSelectBand, R.Height())) return crColumnSelectZk;
  }
  return crDefault;
}

void TCustomDBGridZk::WMSetCursorZk(TMessage& Message) {
  TWMSetCursor M{Message};
  TCursor Shape = crDefault;
  // Only the client area is examined. The frozen-column sizing zone takes precedence over the
  // selection pointers.
  if (M.HitTest() == HTCLIENT) {
    TPoint P;
    GetCursorPos(P);
    P = ScreenToClient(P);
    Shape = InFrozenColSizingZone(P.X, P.Y) ? crHSplit : SelectionCursorAt(P.X, P.Y);
  }
  if (Shape == crDefault) {
    TCustomGridZk::Dispatch(Message);
    return;
  }
  // The pointer for this answer only; a sizing edge under the mouse still wins in the base grid.
  const TCursor Kept = Cursor();
  SetCursor(Shape);
  TCustomGridZk::Dispatch(Message);
  SetCursor(Kept);
}
