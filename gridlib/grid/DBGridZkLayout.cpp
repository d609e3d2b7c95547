// DBGridZkLayout.cpp - the data link and its field map, the layout recalculation with its
// locks and the deferred message, data rows, moving through records and the vertical bar.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkGroupView.h"
#include "gridlib/grid/DBGridZkHeadTree.h"
#include "platform/graphics/WinDraw.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "platform/classes/InUse.h"
#include "platform/controls/ScrollBarControl.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Math.h"

namespace {
// What the grid's own work holds in use (InUse.h): the grid, unless it is being destroyed. A
// handler that work runs (the dataset's OnCalcFields as rows are fetched) may free the grid or
// its form: that waits for the work's end.
TObject* HeldWhileItWorks(TCustomDBGridZk* Grid) {
  return Grid->ComponentState().Contains(csDestroying) ? nullptr : Grid;
}
}  // namespace

// --- data link ------------------------------------------------------------------------------------

TGridDataLinkZk::TGridDataLinkZk(TCustomDBGridZk* Grid) : FGrid(Grid) { SetVisualControl(true); }
TGridDataLinkZk::~TGridDataLinkZk() {
  if (FMemTable) FMemTable->UnregisterEventReceiver(FGrid);
}

namespace {
constexpr int FieldMapLimit = 268435455;   // 2^28 - 1 entries
}  // namespace

bool TGridDataLinkZk::AddMapping(const String& FieldName) {
  if (FFieldCount >= FieldMapLimit)
    throw EInvalidGridOperationZk(u"Too many columns in the field map");
  TField* Field = nullptr;
  if (TDataSet* D = DataSet())
    Field = FSparseMap ? D->FindField(FieldName) : D->FieldByName(FieldName);
  if (FFieldCount == FFieldMapSize) {
    long long Size = FFieldMapSize == 0 ? 8 : 2LL * FFieldMapSize;
    if (Size < FFieldCount) Size = FFieldCount + 1LL;
    FFieldMapSize = static_cast<int>(std::min<long long>(Size, FieldMapLimit));
    FFieldMap.resize(static_cast<std::size_t>(FFieldMapSize));
  }
  int Index = -1;
  if (Field) {
    Index = Field->DataSet()->Fields()->IndexOf(Field);
    Field->FreeNotification(FGrid);
  }
  FFieldMap[static_cast<std::size_t>(FFieldCount++)] = Index;
  return true;
}

void TGridDataLinkZk::ClearMapping() {
  FFieldMap = {};
  FFieldMapSize = 0;
  FFieldCount = 0;
}

int TGridDataLinkZk::GetMappedFieldIndex(int Index) const {
  return Index >= 0 && Index < FFieldCount ? FFieldMap[static_cast<std::size_t>(Index)] : -1;
}

TField* TGridDataLinkZk::GetMappedField(int Index) const {
  const int I = GetMappedFieldIndex(Index);
  TDataSet* D = DataSet();
  return I >= 0 && D && I < D->Fields()->Count() ? D->Fields()->Fields(I) : nullptr;
}

bool TGridDataLinkZk::DefaultFields() const {
  TDataSet* D = DataSet();
  if (!D) return true;
  if (FSparseMap)
    for (int I = 0; I < FFieldCount; ++I)
      if (FFieldMap[static_cast<std::size_t>(I)] < 0) return false;
  return D->DefaultFields();
}

// Esc: a changed editor text goes back to the field's; otherwise the record's edit is cancelled.
void TGridDataLinkZk::Reset() {
  if (FModified) RecordChanged(nullptr);
  else if (DataSet()) DataSet()->Cancel();
}

void TGridDataLinkZk::RefreshMemTable() {
  IMemTableZk* Now = FGrid->TryUseMemTableInt() && Active()
                         ? dynamic_cast<IMemTableZk*>(DataSet()) : nullptr;
  if (Now == FMemTable) return;
  if (FMemTable) FMemTable->UnregisterEventReceiver(FGrid);
  FMemTable = Now;
  if (FMemTable) FMemTable->RegisterEventReceiver(FGrid);
}

void TGridDataLinkZk::NoteBookmark() {
  TDataSet* D = Active() ? DataSet() : nullptr;
  if (D) FLastBookmark = D->GetBookmark();
}

void TGridDataLinkZk::ActiveChanged() {
  RefreshMemTable();
  FModified = false;
  FGrid->LinkActive(Active());
  NoteBookmark();
}
void TGridDataLinkZk::DataSetChanged() {
  FModified = false;
  FGrid->DataChanged();
  NoteBookmark();
}
void TGridDataLinkZk::DataSetScrolled(int Distance) {
  FGrid->Scroll(Distance);
  NoteBookmark();
}
// The grid reads the rows it shows as it follows the dataset: a handler that runs then (the
// dataset's OnCalcFields) may free the grid or its form, which waits for the notice's end.
void TGridDataLinkZk::DataEvent(TDataEvent Event, std::intptr_t Info) {
  const TInUse Use(HeldWhileItWorks(FGrid));
  TDataLink::DataEvent(Event, Info);
  // Disabled controls see the dataset as inactive: cached field references and value lists
  // are taken again when they come back.
  if (Event == deDisabledStateChange) FGrid->Columns()->ActiveChanged();
}
// A field asked for the focus: its column becomes the selected one and the editor shows.
void TGridDataLinkZk::FocusControl(TField*& Field) {
  if (!Field) return;
  FGrid->SetSelectedField(Field);
  if (FGrid->SelectedField() == Field && FGrid->AcquireFocus()) {
    Field = nullptr;
    FGrid->ShowCellEditor();
  }
}
void TGridDataLinkZk::LayoutChanged() { FGrid->LayoutChanged(); }
void TGridDataLinkZk::RecordChanged(TField* Field) {
  FGrid->InvalidateRow(FGrid->TopDataOffset() + std::max(0, FGrid->CurrentDataRow()));
  // The editor follows a field text that changed behind it (not while it writes the field).
  TField* Selected = FGrid->SelectedField();
  const int Index = FGrid->SelectedIndex();
  TColumnZk* Column = Index >= 0 && Index < FGrid->Columns()->Count() ? FGrid->Columns()->Items(Index)
                                                                       : nullptr;
  if (!FInUpdateData && FGrid->InplaceEditor() && Selected && Column &&
      (!Field || Field == Selected) && Column->EditText() != FGrid->EditText()) {
    FGrid->InvalidateEditor();
    FGrid->InplaceEditor()->Deselect();
  }
  FModified = false;
}
void TGridDataLinkZk::EditingChanged() {
  FGrid->InvalidateCol(0);
}
// The editor's pending text goes into the field; a refused value raises with the link still
// modified, so the editor keeps its text and the record its edit state.
void TGridDataLinkZk::UpdateData() {
  if (!FModified || FInUpdateData) return;
  FInUpdateData = true;
  try {
    FGrid->UpdateData();
  } catch (...) {
    FInUpdateData = false;
    throw;
  }
  FInUpdateData = false;
  FModified = false;
}

// --- link reactions -------------------------------------------------------------------------------

void TCustomDBGridZk::LinkActive(bool Value) {
  if (!Value) FRowDetailPanel->SetVisible(false);
  if (!Value) HideCellEditor();
  if (FDataGrouping->Active()) FDataGrouping->RefreshTree(false);
  FSelection->LinkActive(Value);
  if (FSumList) FSumList->SetDataSet(Value && DataSource() ? DataSource()->DataSet() : nullptr);
  if (ComponentState().Contains(csDestroying)) return;
  LayoutChanged();
  FColumns->ActiveChanged();
}

void TCustomDBGridZk::DataChanged() {
  // A data source may switch datasets while the link stays active.
  if (FSumList && FDataLink->Active() && FSumList->DataSet() != DataSet()) {
    FSumList->SetDataSet(DataSet());
    FDataLink->RefreshMemTable();
  }
  if (!HandleAllocated()) return;
  // Another record became current: the panel under the old one closes.
  TDataSet* D = DataSet();
  if (FRowDetailPanel->Visible() && FDataLink->Active() && D &&
      D->CompareBookmarks(D->GetBookmark(), FDataLink->LastBookmark()) != 0)
    FRowDetailPanel->SetVisible(false);
  // A record count that gained or lost a digit changes the record numbers' column.
  const int IndicatorWidth = CalcIndicatorColWidth();
  if (IndicatorWidth == FRecNoTextWidth) {
    UpdateRowCount();
  } else {
    FRecNoTextWidth = IndicatorWidth;
    LayoutChanged();
  }
  UpdateScrollBarNoting();
  SyncCurrentRow();
  InvalidateEditor();
  PlaceRowDetailControl();
  Invalidate();
}

// The vertical bar's range follows the data; when the bar appears or goes, auto-fitted columns
// share a different width.
void TCustomDBGridZk::UpdateScrollBarNoting() {
  const bool Shown = ScrollBarShown(SB_VERT);
  UpdateScrollBar();
  if (Shown != ScrollBarShown(SB_VERT) && FAutoFitColWidths &&
      !ComponentState().Contains(csDesigning))
    DeferLayoutChanged();
}

void TCustomDBGridZk::Scroll(int Distance) {
  FRowDetailPanel->SetVisible(false);
  if (UsesMemTableRows()) return MemTableScroll(Distance);
  if (!HandleAllocated()) return;
  const int OldRow = Row();
  if (FDataLink->ActiveRecord() >= RowCount() - FTitleOffset ||
      FDataLink->RecordCount() != RowCount() - FTitleOffset)
    UpdateRowCount();
  UpdateScrollBarNoting();
  SyncCurrentRow();
  PlaceRowDetailControl();
  if (Distance != 0) ScrollDataPixels(Distance, OldRow);
  else if (Row() != OldRow && IndicatorShown()) {
    // The indicator's glyph leaves the old row for the new one.
    InvalidateRow(OldRow);
    InvalidateRow(Row());
  }
  InvalidateFooter();
  if (FUpdateLock == 0) Update();
}

// The rows already painted move by Distance rows' height and only the uncovered band (and the
// rows whose look depends on being current) paints anew; a jump past the visible rows, or rows
// of their own heights, repaints everything.
void TCustomDBGridZk::ScrollDataPixels(int Distance, int OldRow) {
  const bool ShowEditor = FOptions.Contains(dgAlwaysShowEditor);
  HideCellEditor();
  struct TReshow {
    TCustomDBGridZk* G;
    bool Show;
    ~TReshow() {
      if (Show) G->ShowCellEditor();
    }
  } Reshow{this, ShowEditor};
  bool Uniform = true;
  for (int R = FTitleOffset; R < RowCount() && Uniform; ++R)
    Uniform = RowHeight(R) == FStdDefaultRowHeight;
  // Distance counts records of the link's buffer: it is a count of grid rows only while the
  // rows are that buffer, not a memory table's (group rows between its records).
  if (UsesMemTable() || VisibleDataRowCount() < std::abs(Distance) || !Uniform ||
      TopRow() != FTitleOffset) {
    Invalidate();
    return;
  }
  const int H = FStdDefaultRowHeight + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
  TRect Data = CellsBoxRect(0, FTitleOffset, ColCount() - 1, RowCount() - 1);
  Data.Left = 0;
  Data.Right = GridClientSize().cx;
  // The old row is invalidated where it stood before the move: the part to paint moves with
  // the pixels, to where the old current record shows now.
  if (IndicatorShown()) InvalidateRow(OldRow);
  ScrollWindowEx(this, 0, -H * Distance, &Data, &Data, nullptr, nullptr, SW_INVALIDATE);
  if (IndicatorShown()) InvalidateRow(Row());
  for (TColumnZk* C : FVisibleColumns)
    if (C->HideDuplicates()) {
      InvalidateRow(FTitleOffset);
      break;
    }
  // The row under the mouse shows another record now.
  if (FOptionsZk.Contains(dghHotTrack)) {
    TPoint P;
    GetCursorPos(P);
    P = ScreenToClient(P);
    UpdateHotTrackCell(P.X, P.Y);
  }
}

void TCustomDBGridZk::SyncCurrentRow() {
  if (!FDataLink->Active() || FUpdatingRows) return;
  if (GroupingWorks()) {
    if (IMemTableZk* Table = FDataLink->MemTable())
      SyncGroupNodeToRecord(Table->GetInstantReadCurRow(), false);
    // The record the dataset moved to is shown, as over the table's own rows (folded groups
    // stay folded: their row is the one shown).
    if (HandleAllocated() && !FLockAutoShowCurCell && !FGridRowPanel->Active())
      ScrollCellIntoView({Col(), Row()}, false, true);
    return;
  }
  if (UsesMemTableRows()) return MemTableScroll(0);
  if (!FInplaceSearchLocating) StopInplaceSearch();
  const int R = FTitleOffset + std::max(0, FDataLink->ActiveRecord());
  bool Reload = false;
  if (R < RowCount() && R != Row()) {
    FUpdatingRows = true;
    try {
      SetCurrentCell(std::max(Col(), FixedCols()), R, true, false, false);
    } catch (...) {
      FUpdatingRows = false;
      throw;
    }
    FUpdatingRows = false;
    Reload = true;
  }
  // An editor left open (always shown) takes the text of the record now current, also when
  // the record moved under it without the row changing (the view scrolled).
  TField* F = SelectedField();
  if (Reload || (F && F->Text() != FEditText)) InvalidateEditor();
}

// --- locks and the recalculation ------------------------------------------------------------------

// The update lock only says "busy"; the layout lock batches recalculations and holds the
// column collection's notifications until the outermost EndLayout, which recalculates once.
void TCustomDBGridZk::BeginLayout() {
  BeginUpdate();
  if (FLayoutLock == 0) FColumns->BeginUpdate();
  ++FLayoutLock;
}

bool TCustomDBGridZk::TryBeginLayout() {
  if (FLayoutLock != 0 || FUpdateLock != 0) return false;
  BeginLayout();
  return true;
}

void TCustomDBGridZk::EndLayout() {
  if (FLayoutLock == 0) return;
  struct TRelease {
    TCustomDBGridZk* G;
    ~TRelease() { G->EndLayoutNoRecalc(); }
  } Release{this};
  if (FLayoutLock == 1) LayoutChangedInternal();
}

void TCustomDBGridZk::EndLayoutNoRecalc() {
  if (FLayoutLock == 0) return;
  if (FLayoutLock == 1) FColumns->EndUpdate();
  --FLayoutLock;
  EndUpdate();
}

void TCustomDBGridZk::BeginUpdate() { ++FUpdateLock; }
void TCustomDBGridZk::EndUpdate() {
  if (FUpdateLock > 0) --FUpdateLock;
  if (FUpdateLock == 0 && FLayoutLock == 0 && FSizeChanged && HandleAllocated()) SizeChanged();
}

// Nothing while a lock is held: the holder recalculates when it lets go.
void TCustomDBGridZk::LayoutChanged() {
  const TInUse Use(HeldWhileItWorks(this));
  if (TryBeginLayout()) EndLayout();
}

void TCustomDBGridZk::LayoutChangedInternal() {
  if (ComponentState().Contains(csDestroying) || ComponentState().Contains(csLoading)) return;
  if (FPaintDepth > 0) {
    FLayoutOwed = true;
    return;
  }
  InternalLayout();
}

void TCustomDBGridZk::DeferLayoutChanged() {
  if (!HandleAllocated()) return;
  TMsg M;
  if (PeekMessage(M, this, WM_GRID_DEFERLAYOUT, WM_GRID_DEFERLAYOUT, PM_NOREMOVE)) return;
  PostMessage(this, WM_GRID_DEFERLAYOUT, 0, 0);
}

void TCustomDBGridZk::BuildVisibleColumns() {
  FVisibleColumns.clear();
  for (int I = 0; I < FColumns->Count(); ++I)
    if (FColumns->Items(I)->Visible()) FVisibleColumns.push_back(FColumns->Items(I));
}

void TCustomDBGridZk::DefaultColumnsFromDataSet() {
  // Columns are rebuilt from the dataset only while none was customised.
  bool Default = true;
  for (int I = 0; I < FColumns->Count(); ++I) Default = Default && !FColumns->Items(I)->Stored();
  if (!Default) {
    // A customised column joined columns built from the dataset: those go.
    bool Mixed = false;
    for (int I = 0; I < FColumns->Count(); ++I) Mixed = Mixed || !FColumns->Items(I)->Stored();
    if (!Mixed) return;
    ++FLayoutLock;
    FColumns->BeginUpdate();
    for (int I = FColumns->Count() - 1; I >= 0; --I)
      if (!FColumns->Items(I)->Stored()) FColumns->Delete(I);
    FColumns->EndUpdate();
    --FLayoutLock;
    return;
  }
  TDataSet* D = DataSet();
  const bool Active = FDataLink->Active() && D;
  // The automatic columns show the visible fields of GetDataSetFields. A closed dataset whose
  // fields are defined (not made from the open result) keeps them: the grid shows them as the
  // same columns, empty, rather than one untitled column.
  std::vector<TField*> Fields;
  if (Active)
    GetDataSetFields(Fields);
  else if (D && !D->DefaultFields())
    Fields.assign(D->Fields()->begin(), D->Fields()->end());
  std::vector<String> Wanted;
  for (TField* F : Fields)
    if (F->Visible()) Wanted.push_back(F->FieldName());
  // Columns already built for the same fields stay, with whatever was changed on them.
  if (static_cast<int>(Wanted.size()) == FColumns->Count()) {
    bool Same = true;
    for (int I = 0; I < FColumns->Count() && Same; ++I)
      Same = FColumns->Items(I)->FieldName() == Wanted[I];
    if (Same) return;
  }
  ++FLayoutLock;
  FColumns->BeginUpdate();
  try {
    FColumns->Clear();
    for (TField* F : Fields) {
      if (!F->Visible()) continue;
      TColumnZk* C = FColumns->Add();
      C->SetFieldName(F->FieldName());
      C->SetStored(false);
    }
  } catch (...) {
    FColumns->EndUpdate();
    --FLayoutLock;
    throw;
  }
  FColumns->EndUpdate();
  --FLayoutLock;
}

// Customized columns map one entry per column (a missing field leaves a hole); automatic ones
// one entry per visible field of the dataset.
void TCustomDBGridZk::BuildFieldMap() {
  FDataLink->ClearMapping();
  TDataSet* D = FDataLink->Active() ? DataSet() : nullptr;
  if (!D) {
    for (int I = 0; I < FColumns->Count(); ++I) FColumns->Items(I)->SetField(nullptr);
    return;
  }
  const bool Customized = FColumns->State() == csCustomized;
  FDataLink->SetSparseMap(Customized);
  if (Customized) {
    for (int I = 0; I < FColumns->Count(); ++I) {
      FDataLink->AddMapping(FColumns->Items(I)->FieldName());
      FColumns->Items(I)->SetField(FDataLink->GetMappedField(I));
    }
    return;
  }
  for (TField* F : *D->Fields())
    if (F->Visible()) FDataLink->AddMapping(F->FieldName());
  for (int I = 0; I < FColumns->Count(); ++I)
    FColumns->Items(I)->SetField(D->FindField(FColumns->Items(I)->FieldName()));
}

int TCustomDBGridZk::ExtraFirstColumnWidth() {
  FExtraFirstColumnWidth =
      GroupingWorks() ? GroupLevelIndentZk * FDataGrouping->ActiveGroupLevelsCount() : 0;
  return FExtraFirstColumnWidth;
}

int TCustomDBGridZk::AddExtraWidth(TColumnZk* Column, int Width) const {
  return !FVisibleColumns.empty() && Column == FVisibleColumns.front()
             ? Width + FExtraFirstColumnWidth : Width;
}

int TCustomDBGridZk::SubExtraWidth(TColumnZk* Column, int Width) const {
  return !FVisibleColumns.empty() && Column == FVisibleColumns.front()
             ? Width - FExtraFirstColumnWidth : Width;
}

// The glyph's 11 pixels, and with record numbers room for as many digits as the record count
// has, in the grid font one point smaller.
int TCustomDBGridZk::CalcIndicatorColWidth() {
  int W = FOptions.Contains(dgIndicator) ? 11 : 0;
  if (!FOptionsZk.Contains(dghShowRecNo) || !DataSet()) return W;
  int N = FDataLink->Active() ? RecordCountZk() : 0;
  String Digits = u"0";
  for (; N >= 10; N /= 10) Digits += u'0';
  TBitmap Scratch;
  Scratch.Canvas()->Font()->Assign(Font());
  Scratch.Canvas()->Font()->SetSize(Font()->Size() - 1);
  if (W == 0) W = 2;
  return std::max(11, Scratch.Canvas()->TextWidth(Digits) + W + 2);
}

namespace {
// Row and title heights from stored counts stay within what a screen can show.
constexpr long long MaxRowPixels = 32767;
int ClampPixels(long long V) { return static_cast<int>(std::clamp(V, 1LL, MaxRowPixels)); }
}  // namespace

// The data row: the text height of "Wg" plus 1 (flat) or 3 and the row line; or the asked
// height plus RowLines lines of the font. Fitting to the text rounds to whole lines (a remainder
// above half a line counts as a line) and writes the result back as RowLines lines over a base
// height of the border alone.
void TCustomDBGridZk::CalcRowHeights() {
  TBitmap Scratch;
  TCanvas* C = Scratch.Canvas();
  C->Font()->Assign(Font());
  FInterlinear = Flat() ? 2 : 4;
  const long long T = C->TextHeight(u"Wg");
  const TTextMetric M = C->TextMetrics();
  const long long B = (Flat() ? 1 : 3) + (FOptions.Contains(dgRowLines) ? GridLineWidth() : 0);
  long long H = FNewRowHeight > 0 || FRowLines > 0
                    ? FNewRowHeight + (M.tmExternalLeading + M.tmHeight) * 1LL * FRowLines
                    : T + B;
  if (FOptionsZk.Contains(dghFitRowHeightToText) && T > 0) {
    long long Q = H > B ? (H - B) / T : 0;
    const long long R = H > B ? (H - B) % T : 0;
    if (R > T / 2 || Q == 0) ++Q;
    Q = std::min(Q, MaxRowPixels / T);
    H = Q * T + B;
    FRowLines = static_cast<int>(Q);
    FNewRowHeight = static_cast<int>(B);
  }
  FStdDefaultRowHeight = ClampPixels(H);
  FTitleRowHeight = ClampPixels(TitleRowHeightFromFonts(C));
}

// The title row: the tallest "Wg" of the columns' title fonts (the grid's title font without
// columns) and the line space; TitleHeight and TitleLines add to the metrics of that font.
long long TCustomDBGridZk::TitleRowHeightFromFonts(TCanvas* C) {
  long long Tallest = -1;
  TTextMetric M{};
  auto Measure = [&](TFont* Font) {
    C->Font()->Assign(Font);
    const long long H = C->TextHeight(u"Wg") + FInterlinear;
    if (H > Tallest) {
      Tallest = H;
      M = C->TextMetrics();
    }
  };
  for (int I = 0; I < FColumns->Count(); ++I) Measure(FColumns->Items(I)->Title()->Font());
  if (FColumns->Count() == 0) Measure(FTitleFont.get());
  if (FTitleHeight == 0 && FTitleLines == 0) return Tallest;
  return FTitleLines * 1LL * M.tmHeight + M.tmExternalLeading + 2 + FTitleHeight +
         (FOptions.Contains(dgRowLines) ? 1 : 0);
}

// --- multi-title header tree ----------------------------------------------------------------------

THeadTreeNode* TCustomDBGridZk::LeafNodeOf(TColumnZk* Column) const {
  for (const TLeafColZk& L : FLeafFieldArr)
    if (L.FColumn == Column) return L.FLeaf;
  return nullptr;
}

int TCustomDBGridZk::HeadTreeLeafWidth(TColumnZk* Column) const {
  const int Col = ColumnIndexToGridCol(Column->Index());
  if (!Column->Visible() || Col >= FullColCount()) return AddExtraWidth(Column, Column->Width());
  return ColWidth(Col);
}

// The tree from the captions; the title row's height from the tallest stack of captions.
int TCustomDBGridZk::BuildHeadTree() {
  TBitmap Scratch;
  TCanvas* C = Scratch.Canvas();
  C->Font()->Assign(FTitleFont.get());
  FHeadTree->CreateFieldTree(this);
  return HeadTreeHeight(FHeadTree.get(), C) - (FOptionsZk.Contains(dghFixed3D) ? 1 : 3);
}

int TCustomDBGridZk::HeadTreeHeight(THeadTreeNode* Node, TCanvas* Canvas) {
  if (!Node->Child) return Node->Height = 0;
  struct TMeasure { THeadTreeNode* Node; int Subtree; };
  std::vector<TMeasure> Kids;
  int A = 0;
  THeadTreeNode* K = Node->Child;
  do {
    const int S = K->Child ? HeadTreeHeight(K, Canvas) : 0;
    Canvas->Font()->Assign(K->Column ? K->Column->Title()->Font() : FTitleFont.get());
    const String Text = K->Text.empty() ? String(u" ") : K->Text;
    TRect R = Rect(0, 0, std::max(1, K->Width - K->WIndent - 4), 0);
    int E;
    if (K->Column && K->Column->Title()->Orientation() == tohVertical) {
      E = K->Width > 0 ? Canvas->TextWidth(Text) + 6 : 0;
    } else {
      DrawText(Canvas, Text, R, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      E = K->Width > 0 ? R.Bottom - R.Top + FVTitleMargin : FVTitleMargin;
    }
    A = std::max(A, S + std::max(E, R.Bottom));
    Kids.push_back({K, S});
    K = K->Next;
  } while (K != Node->Child);
  for (const TMeasure& M : Kids) M.Node->Height = M.Node->Child ? A - M.Subtree : A;
  return Node->Height = A;
}

int TCustomDBGridZk::TitleRowCount() { return FOptions.Contains(dgTitles) ? 1 : 0; }
bool TCustomDBGridZk::IsUseMultiTitle() { return FUseMultiTitle && !FGridRowPanel->Active(); }

void TCustomDBGridZk::InternalLayout() {
  ++FLayoutCount;
  FIndicatorOffset = IndicatorShown() ? 1 : 0;
  FTitleOffset = TitleRowCount() + FilterRowCount();
  DefaultColumnsFromDataSet();
  BuildVisibleColumns();
  BuildFieldMap();
  CalcRowHeights();
  if (FGridRowPanel->Active()) PrepareRowPanelLayout();
  FRecNoTextWidth = CalcIndicatorColWidth();
  LockPaint();
  try {
    const int Cols = FIndicatorOffset + std::max(1, FColumns->Count());
    const int Frozen = FrozenGridColCount();
    // The last columns stay at the right edge as contra columns, leaving at least one column
    // to scroll. Without a link to map columns from, default columns are none: no contra ones.
    const bool Mapped = FDataLink->Active() || FColumns->State() == csCustomized;
    const int Fixed = FIndicatorOffset + Frozen;
    const int Contra = Mapped ? std::max(0, std::min({FContraColCountZk,
                                                      int(FVisibleColumns.size()) - Fixed,
                                                      Cols - Fixed - 1}))
                              : 0;
    SetContraCounts(Contra, FFooterRowCount);
    SetColCount(Cols - Contra);
    SetFixedCols(FIndicatorOffset + Frozen);
    SetFrozenColCount(Frozen);
    SetDefaultRowHeight(FStdDefaultRowHeight);
    UpdateColWidths();
    if (FGridRowPanel->Active()) ApplyRowPanelColWidths();
    LeaveHiddenCurrentColumn();
    if (IsUseMultiTitle() && FOptions.Contains(dgTitles))
      FTitleRowHeight = ClampPixels(BuildHeadTree());
    else
      FLeafFieldArr.clear();
    UpdateRowCount();
    SetFixedRows(std::min(FTitleOffset, RowCount() - 1));
    // Footer rows and the filter row take the default height, so only the title row needs
    // its own.
    if (TitleRowCount() > 0 && RowCount() > 0) SetRowHeight(0, FTitleRowHeight);
  } catch (...) {
    UnlockPaint();
    throw;
  }
  UnlockPaint();
  UpdateAllDataRowHeights();
  UpdateScrollStyle();
  UpdateScrollBar();
  SyncCurrentRow();
  PlaceRowDetailControl();
  if (HandleAllocated()) {
    UpdateScrollBarRanges();
    Invalidate();
  }
}

void TCustomDBGridZk::UpdateColWidths() {
  // The columns keep their widths while the grid's are set one by one: the widths not yet set
  // must not be copied back into their columns.
  struct TUnlock {
    int& Lock;
    ~TUnlock() { --Lock; }
  } Unlock{++FLayoutLock};
  if (FIndicatorOffset > 0) SetColWidth(0, FRecNoTextWidth);
  if (FColumns->Count() == 0) {
    SetColWidth(FIndicatorOffset, DefaultColWidth());
    return;
  }
  ExtraFirstColumnWidth();
  if (FAutoFitColWidths && !ComponentState().Contains(csDesigning) && !FGridRowPanel->Active() &&
      !FVisibleColumns.empty())
    FitColumnWidths();
  // A hidden column keeps its grid column with no width (and no line).
  const int Hidden = FOptions.Contains(dgColLines) ? -1 : 0;
  for (int I = 0; I < FColumns->Count(); ++I) {
    TColumnZk* C = FColumns->Items(I);
    SetColWidth(ColumnIndexToGridCol(I), C->Visible() ? AddExtraWidth(C, C->Width()) : Hidden);
  }
}

// A current column that was hidden (or removed) hands the focus to the first visible one.
void TCustomDBGridZk::LeaveHiddenCurrentColumn() {
  if (FVisibleColumns.empty()) return;
  TColumnZk* Current = ColumnAtGridCol(Col());
  if (Current && Current->Visible()) return;
  SetCurrentCell(ColumnIndexToGridCol(FVisibleColumns.front()->Index()), Row(), true,
                 !FGridRowPanel->Active(), false);
}

// The frozen columns and the hidden ones among them stay fixed; at least one visible column is
// left to scroll.
int TCustomDBGridZk::FrozenGridColCount() const {
  const int Frozen = std::min<int>(FFrozenCols, static_cast<int>(FVisibleColumns.size()) - 1);
  if (Frozen <= 0) return 0;
  return FVisibleColumns[Frozen - 1]->Index() + 1;
}

// Shares the client width among the auto-fitted columns in proportion to their InitWidth; the
// others keep their Width. A column its bounds clamp keeps the clamp and the share is worked out
// again without it; the last free column takes what rounding left over.
void TCustomDBGridZk::FitColumnWidths() {
  const int N = static_cast<int>(FVisibleColumns.size());
  std::vector<bool> OutOfRange(N, false);
  auto Free = [&](int I) { return FVisibleColumns[I]->AutoFitColWidth() && !OutOfRange[I]; };
  int Avail = 0, Sum = 0;
  for (int Pass = 0; Pass < N; ++Pass) {
    int Fixed = 0;
    long long Init = 0;
    int FreeCount = 0;
    for (int I = 0; I < N; ++I) {
      if (Free(I)) {
        Init += FVisibleColumns[I]->InitWidth();
        ++FreeCount;
      } else {
        Fixed += FVisibleColumns[I]->Width();
      }
    }
    Avail = std::max(0, std::max(GridClientSize().cx, FMinAutoFitWidth) - Fixed) -
            (FIndicatorOffset ? FRecNoTextWidth + GridLineWidth() : 0) - N * GridLineWidth() -
            FExtraFirstColumnWidth;
    Sum = 0;
    bool Clamped = false;
    for (int I = 0, K = 0; I < N; ++I) {
      if (!Free(I)) continue;
      TColumnZk* C = FVisibleColumns[I];
      // No InitWidth to go by: the free columns share equally.
      const int Want = Init > 0 ? MulDiv(C->InitWidth(), Avail, static_cast<int>(Init))
                                : Avail / FreeCount + (K++ < Avail % FreeCount ? 1 : 0);
      C->SetWidth(Want);
      if (C->Width() != Want) {
        OutOfRange[I] = true;
        Clamped = true;
      }
      Sum += C->Width();
    }
    if (!Clamped) break;
  }
  if (Sum == Avail) return;
  for (int I = N - 1; I >= 0; --I)
    if (Free(I)) {
      FVisibleColumns[I]->SetWidth(std::max(0, FVisibleColumns[I]->Width() + Avail - Sum));
      return;
    }
}


int TCustomDBGridZk::VisibleDataRowCount() const {
  const int Footer = FFooterRowCount * (FStdDefaultRowHeight + GridLineWidth());
  // The title row has its own height; the rows under it (the filter row) the default one.
  const int Titles = FOptions.Contains(dgTitles) ? 1 : 0;
  const int Title = Titles * (FTitleRowHeight + GridLineWidth()) +
                    (FTitleOffset - Titles) * (FStdDefaultRowHeight + GridLineWidth());
  const int Room = GridClientSize().cy - Title - Footer;
  const int Step = std::max(1, FStdDefaultRowHeight + GridLineWidth());
  return std::max(1, Room / Step);
}

void TCustomDBGridZk::UpdateRowCount() {
  if (GroupingWorks()) return UpdateGroupRowCount();
  if (FUpdatingRows) return;
  if (UsesMemTableRows()) return UpdateMemTableRowCount();
  FUpdatingRows = true;
  try {
    int Rows = 1;
    if (FDataLink->Active()) {
      FDataLink->SetBufferCount(VisibleDataRowCount());
      Rows = std::max(1, FDataLink->RecordCount());
    }
    const int Total = FTitleOffset + Rows;
    if (RowCount() != Total) SetRowCount(Total);
    if (TopRow() != FTitleOffset && Total > FTitleOffset) SetTopRow(FTitleOffset);
  } catch (...) {
    FUpdatingRows = false;
    throw;
  }
  FUpdatingRows = false;
  // The rows start at the top again: an open panel on a low row is brought back into view
  // instead of being squashed under the grid's bottom edge.
  ScrollRowDetailPanelIntoView();
}

// Under grouping the rows are the tree's, and the current one is the grid's (a group row too).
int TCustomDBGridZk::CurrentDataRow() const {
  if (GroupingWorks()) return Row() - FTitleOffset;
  if (UsesMemTableRows()) return FDataLink->MemTable()->GetInstantReadCurRow();
  return FDataLink->Active() ? FDataLink->ActiveRecord() : -1;
}

// --- records: numbers and moving ------------------------------------------------------------------

bool TCustomDBGridZk::IsSequencedZk() const {
  return FDataLink->Active() && FSumList->IsSequenced();
}
int TCustomDBGridZk::RecordCountZk() const {
  if (!FDataLink->Active()) return 0;
  return FSumList->RecordCount();
}
int TCustomDBGridZk::RecNoZk() const {
  if (!FDataLink->Active()) return -1;
  return FSumList->RecNo();
}

// Over a buffer a row outside it is counted from the active record.
int TCustomDBGridZk::DataRowToRecNo(int DataRow) {
  if (!FDataLink->Active()) return 0;
  if (UsesMemTable()) return DataRow + 1;
  if (DataRow < 0 || DataRow >= FDataLink->RecordCount())
    return DataSet()->RecNo() + DataRow - FDataLink->ActiveRecord();
  int RecNo = 0;
  ForDataRow(DataRow, [&] { RecNo = DataSet()->RecNo(); });
  return RecNo;
}

// The neighbour's text goes through the same parameters painting uses, OnGetCellParams included.
bool TCustomDBGridZk::SameTextAsNeighbour(TColumnZk* Column, int DataRow, const String& Text,
                                          bool Previous) {
  if (!FDataLink->Active() || !Column) return false;
  const int Other = Previous ? DataRow - 1 : DataRow + 1;
  const int First = UsesMemTableRows() ? TopDataRow() : 0;
  const int Count = UsesMemTableRows() ? SourceRowCount() : FDataLink->RecordCount();
  if (Other < std::max(0, Previous ? First : 0) || Other >= Count) return false;
  String Shown;
  ForDataRow(Other, [&] {
    // Painting asks this in the middle of its own cell, so the neighbour gets its own parameters.
    TColCellParamsZk Params;
    TColCellParamsZk* P = &Params;
    P->Col = ColumnIndexToGridCol(Column->Index());
    P->Row = FTitleOffset + Other;
    P->State = TGridDrawState();
    P->Font()->Assign(Column->Font());
    P->Alignment = Column->Alignment();
    P->Text = Column->DisplayText();
    P->ImageIndex = Column->GetImageIndex();
    TColor Back = Column->Color();
    DoGetCellParams(Column, P->Font(), Back, P->State);
    P->Background = Back;
    if (Column->OnGetCellParams()) Column->OnGetCellParams()(Column, false, P);
    Shown = P->Text;
  });
  return Shown == Text;
}

// Every record move through the grid closes the detail panel first; a panel whose hide was
// refused keeps the grid on its record.
int TCustomDBGridZk::MoveBy(int Distance) {
  if (!FDataLink->Active()) return 0;
  FRowDetailPanel->SetVisible(false);
  if (FRowDetailPanel->Visible()) return 0;
  if (GroupingWorks()) return MoveByGroupRows(Distance);
  return DataSet()->MoveBy(Distance);
}

void TCustomDBGridZk::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  if (ExtendedScrolling()) return UpdateExtendedVertScrollBar();
  SCROLLINFO Old;
  Old.fMask = SIF_ALL;
  GetScrollInfo(this, SB_VERT, Old);
  SCROLLINFO SI;
  SI.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  const TScrollBarVisibleModeZk Mode = FVertScrollBar->VisibleMode();
  if (Mode == sbAlwaysShowZk) SI.fMask |= SIF_DISABLENOSCROLL;
  SI.nMin = 0;
  SI.nMax = 2;
  SI.nPage = 1;
  SI.nPos = 0;
  if (FDataLink->Active() && GroupingWorks()) {
    GroupScrollInfo(SI);
  } else if (FDataLink->Active()) {
    TDataSet* D = DataSet();
    if (IsSequencedZk()) {
      // Range 1..RecordCount + page - 1 with the page of visible rows: the thumb's bottom
      // reaches the end at the last record. Inserting keeps the thumb where it was.
      const int Page = VisibleDataRowCount();
      SI.nMin = 1;
      SI.nPage = Page;
      SI.nMax = std::max(1, RecordCountZk() + Page - 1);
      SI.nPos = D->State() > dsEdit ? Old.nPos : std::max(1, RecNoZk());
    } else {
      // Five positions: first, inside, last.
      SI.nMin = 0;
      SI.nPage = 0;
      SI.nMax = 4;
      SI.nPos = D->Bof() ? 0 : D->Eof() ? 4 : 2;
    }
  }
  ApplyVertScrollInfo(this, SI);
}

// An external bar takes the real range and the window's own collapses; a bar always shown is
// disabled while there is nothing to scroll.
void ApplyVertScrollInfo(TCustomDBGridZk* Grid, SCROLLINFO SI) {
  const TScrollBarVisibleModeZk Mode = Grid->VertScrollBar()->VisibleMode();
  if (TScrollBar* Ext = Grid->VertScrollBar()->ExtScrollBar()) {
    Ext->SetPageSize(0);
    Ext->SetParams(SI.nPos, std::min(SI.nMin, SI.nMax), SI.nMax);
    Ext->SetPageSize(static_cast<int>(SI.nPage));
    SI.nMax = SI.nMin;
  }
  if (Mode == sbNeverShowZk) SI.nMax = SI.nMin;
  const bool Empty = SI.nMax <= SI.nMin || static_cast<int>(SI.nPage) > SI.nMax - SI.nMin;
  SetScrollInfo(Grid, SB_VERT, SI, true);
  if (Mode == sbAlwaysShowZk) {
    ShowScrollBar(Grid, SB_VERT, true);
    EnableScrollBar(Grid, SB_VERT, Empty ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH);
  }
}

// An external horizontal bar shows the left column on a scale of 0..127 (0..0 when every column
// fits), its page the columns in view; it is set only when something differs.
void TCustomDBGridZk::UpdateHorzExtScrollBar() {
  TScrollBar* Ext = FHorzScrollBar ? FHorzScrollBar->ExtScrollBar() : nullptr;
  if (!Ext) return;
  const int Page = VisibleColCount();
  const int Max = Page + FixedCols() >= ColCount() ? 0 : 127;
  const int MaxLeft = MaxFirstScrolledCell(CalcMetrics().Horz, ColCount() - 1);
  const int Span = MaxLeft - FixedCols();
  // Nothing to scroll leaves the thumb at 0 instead of dividing by 0.
  const int Pos = Span > 0 ? MulDiv(LeftCol() - FixedCols(), 127, Span) : 0;
  const int Min = std::min(0, Max);
  if (Ext->Position() == Pos && Ext->Min() == Min && Ext->Max() == Max && Ext->PageSize() == Page)
    return;
  Ext->SetPageSize(0);
  Ext->SetParams(Pos, Min, Max);
  Ext->SetPageSize(Page);
}

// With tracking the columns follow the thumb while it is dragged. A thumb of the external bar
// names the left column on its 0..127 scale.
void TCustomDBGridZk::WMHScrollZk(TMessage& Message) {
  const unsigned Code = Message.WParam & 0xFFFF;
  TScrollBar* Ext = FHorzScrollBar->ExtScrollBar();
  if (Code == SB_THUMBTRACK && FHorzScrollBar->Tracking())
    Message.WParam = (Message.WParam & ~WPARAM(0xFFFF)) | SB_THUMBPOSITION;
  const bool Thumb = (Message.WParam & 0xFFFF) == SB_THUMBPOSITION;
  if (Ext && Message.LParam == LPARAM(Ext) && Thumb) {
    const int MaxLeft = MaxFirstScrolledCell(CalcMetrics().Horz, ColCount() - 1);
    const int Pos = SmallInt(HIWORD(Message.WParam));
    SetLeftCol(std::clamp(FixedCols() + MulDiv(Pos, MaxLeft - FixedCols(), 127), FixedCols(),
                          std::max(FixedCols(), MaxLeft)));
  } else if (Code != SB_THUMBTRACK || FHorzScrollBar->Tracking() || !Ext) {
    TCustomGridZk::Dispatch(Message);
  }
  UpdateHorzExtScrollBar();
}

void TCustomDBGridZk::WMVScrollZk(TMessage& Message) {
  if (!FDataLink->Active() || !AcquireFocus()) return;
  TDataSet* D = DataSet();
  const unsigned Code = Message.WParam & 0xFFFF;
  const int Page = VisibleDataRowCount();
  // The message carries 16 bits; the bar's own track position has all 32.
  auto TrackPos = [this] {
    SCROLLINFO SI;
    SI.fMask = SIF_TRACKPOS;
    FVertScrollBar->GetScrollInfo(SI);
    return SI.nTrackPos;
  };
  if (GroupingWorks()) return GroupVScroll(Code, TrackPos());
  if (ExtendedScrolling() && FVertScrollBar->SmoothStep()) {
    // The base grid scrolls the pixels; with tracking they follow the thumb.
    if (Code == SB_THUMBTRACK && FVertScrollBar->Tracking())
      Message.WParam = (Message.WParam & ~WPARAM(0xFFFF)) | SB_THUMBPOSITION;
    return TCustomGridZk::Dispatch(Message);
  }
  if (ExtendedScrolling()) return ExtendedVertScroll(Code, TrackPos());
  switch (Code) {
    case SB_LINEUP: MoveBy(-FDataLink->ActiveRecord() - 1); break;
    case SB_LINEDOWN: MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord()); break;
    case SB_PAGEUP: MoveBy(-Page); break;
    case SB_PAGEDOWN: MoveBy(Page); break;
    case SB_TOP: D->First(); break;
    case SB_BOTTOM: D->Last(); break;
    case SB_THUMBPOSITION: {
      if (FThumbTracked) {
        FThumbTracked = false;
        break;
      }
      const int Pos = TrackPos();
      if (IsSequencedZk()) {
        if (Pos <= 1) D->First();
        else if (Pos < RecordCountZk()) FSumList->SetRecNo(Pos);
        else D->Last();
      } else {
        switch (Pos) {
          case 0: D->First(); break;
          case 1: MoveBy(-Page); break;
          case 3: MoveBy(Page); break;
          case 4: D->Last(); break;
          default: break;
        }
      }
      break;
    }
    case SB_THUMBTRACK:
      if (FVertScrollBar->Tracking()) {
        MoveBy(TrackPos() - FSumList->RecNo());
        FThumbTracked = true;
      }
      break;
    default: break;
  }
  UpdateScrollBar();
}

void TCustomDBGridZk::WMSizeZk(TMessage& Message) {
  TCustomGridZk::Dispatch(Message);
  // Under an update lock (not a layout's own) the recalculation would be dropped: it waits.
  if (FUpdateLock > 0 && FLayoutLock == 0) {
    FSizeChanged = true;
    return;
  }
  LayoutChanged();
  if (FAutoFitColWidths) InvalidateEditor();
  UpdateHorzExtScrollBar();
}

void TCustomDBGridZk::SizeChanged() {
  FSizeChanged = false;
  const bool Indicator = FIndicatorOffset > 0 && ColWidth(0) != CalcIndicatorColWidth();
  if (FAutoFitColWidths || Indicator) {
    LayoutChanged();
    InvalidateEditor();
    return;
  }
  UpdateRowCount();
  UpdateScrollBar();
  PlaceFilterEditor(false);
}

void TCustomDBGridZk::Dispatch(TMessage& Message) {
  if (DispatchWindowMessage(Message)) return;
  switch (Message.Msg) {
    case WM_GRID_DEFERLAYOUT: {
      TMsg M;
      while (PeekMessage(M, this, WM_GRID_DEFERLAYOUT, WM_GRID_DEFERLAYOUT, PM_REMOVE)) {}
      LayoutChanged();
      return;
    }
    case WM_VSCROLL: WMVScrollZk(Message); return;
    case WM_HSCROLL: WMHScrollZk(Message); return;
    case WM_CHAR: WMCharZk(Message); return;
    case WM_TIMER:
      if (!WMTimerZk(Message)) TCustomGridZk::Dispatch(Message);
      return;
    case WM_SIZE: WMSizeZk(Message); return;
    case CM_HINTSHOWPAUSE: CMHintShowPause(Message); return;
    case CM_HINTSHOW: CMHintShow(Message); return;
    case WM_SETCURSOR: WMSetCursorZk(Message); return;
    case CM_CANCELMODE: CMCancelModeZk(Message); return;
    case WM_CONTEXTMENU:
      if (!ShowColumnPopupMenu(Message)) TCustomGridZk::Dispatch(Message);
      return;
    case CM_MOUSEWHEEL:
      // The editor's open list gets the wheel first; what it handled goes no further. An open
      // filter list keeps every wheel step.
      if ((InplaceEditor() && DBInplaceEdit()->WheelToOpenList(Message)) ||
          WheelToOpenFilterList(this, Message)) {
        Message.Result = 1;
        return;
      }
      TCustomGridZk::Dispatch(Message);
      return;
    default: TCustomGridZk::Dispatch(Message);
  }
}

bool TCustomDBGridZk::DoMouseWheelDown(TShiftState Shift, TPoint MousePos) {
  if (MemTableWheel(true, Shift, MousePos)) return true;
  MoveBy(1);
  return true;
}
bool TCustomDBGridZk::DoMouseWheelUp(TShiftState Shift, TPoint MousePos) {
  if (MemTableWheel(false, Shift, MousePos)) return true;
  MoveBy(-1);
  return true;
}

// Moving the current cell to another row moves the dataset; columns move in the base grid.
void TCustomDBGridZk::GoToCell(int ACol, int ARow, bool MoveAnchor) {
  if (FDataLink->Active() && !FUpdatingRows && ARow >= FTitleOffset && ARow < RowCount() &&
      ARow != Row()) {
    MoveBy(ARow - FTitleOffset - CurrentDataRow());
    ARow = FTitleOffset + CurrentDataRow();
  }
  TCustomGridZk::GoToCell(ACol, ARow, MoveAnchor);
}

bool TCustomDBGridZk::CellMayBeCurrent(int ACol, int ARow) {
  return ACol >= FIndicatorOffset && ARow >= FTitleOffset && ARow < RowCount();
}

void TCustomDBGridZk::TopLeftChanged() {
  // Titles change look when the first scrolled column leaves the view or comes back.
  const bool TopLeftVisible = LeftCol() == FixedCols();
  if (TopLeftVisible != FTopLeftVisible) {
    for (int R = 0; R < FTitleOffset; ++R) InvalidateRowCells(R);
    FTopLeftVisible = TopLeftVisible;
  }
  // A group row's text keeps its place while the columns scroll: the scroll copy moved it.
  if (GroupingWorks() && FOldTopLeft.X >= 0 && FOldTopLeft.X != LeftCol())
    InvalidateGroupRowsInView();
  TCustomGridZk::TopLeftChanged();
  UpdateHorzExtScrollBar();
  FetchVisibleRecords();
  PlaceFilterEditor(false);
  // Tree lines are dotted in a phase that follows the top row: the row that was cut by the
  // bottom edge is painted whole again, so its lines do not change phase halfway.
  if (MemTableTreeShown() && FOldTopLeft.Y >= 0 && TopRow() > FOldTopLeft.Y) {
    const int Cut = RowCutAtBottom(FOldTopLeft.Y);
    if (Cut >= 0) InvalidateRowCells(Cut);
  }
  if (FOnTopLeftChanged) FOnTopLeftChanged(this);
  PlaceRowDetailControl();
  FOldTopLeft = TGridCoord{LeftCol(), TopRow()};
}

// A column sized by the user: the base grid's widths are kept within each column's bounds and
// reach the columns; with fitted columns the sizing moves the fitting's proportions instead, and
// the layout is recalculated from them.
void TCustomDBGridZk::ColumnWidthsChanged() {
  // In an in-row panel the grid's one data column is the master cell, not a column's width.
  const bool Sized = !FUpdatingRows && FLayoutLock == 0 && !FGridRowPanel->Active() &&
                     (FDataLink->Active() || FColumns->Count() == 0 ||
                      FColumns->State() == csCustomized);
  if (!Sized) {
    TCustomGridZk::ColumnWidthsChanged();
    PlaceRowDetailControl();
    return;
  }
  TSTDBGridZkFilter* Filter = STFilter();
  Filter->BeginUpdate();
  struct TEndUpdate {
    TSTDBGridZkFilter* F;
    ~TEndUpdate() { F->EndUpdate(); }
  } EndFilterUpdate{Filter};
  BeginLayout();
  bool Refit = false;
  try {
    TCustomGridZk::ColumnWidthsChanged();
    ClampSizedColumns();
    Refit = TakeSizedWidths();
  } catch (...) {
    EndLayoutNoRecalc();
    throw;
  }
  // Widths taken as they are need no recalculation; moved proportions are fitted again.
  if (Refit)
    EndLayout();
  else
    EndLayoutNoRecalc();
  ColWidthsReachRowHeights();
  if (FOnColWidthsChanged) FOnColWidthsChanged(this);
  UpdateHorzExtScrollBar();
  PlaceFilterEditor(false);
  PlaceRowDetailControl();
}

void TCustomDBGridZk::ClampSizedColumns() {
  for (TColumnZk* C : FVisibleColumns) {
    const int GridCol = ColumnIndexToGridCol(C->Index());
    if (GridCol >= FullColCount()) break;
    const int W = SubExtraWidth(C, ColWidth(GridCol));
    int Clamped = W;
    if (C->MaxWidth() > 0) Clamped = std::min(Clamped, C->MaxWidth());
    if (C->MinWidth() > 0) Clamped = std::max(Clamped, C->MinWidth());
    if (Clamped != W) SetColWidth(GridCol, AddExtraWidth(C, Clamped));
  }
}

bool TCustomDBGridZk::TakeSizedWidths() {
  bool Refit = false;
  const bool Fitted = FAutoFitColWidths && !ComponentState().Contains(csDesigning);
  const int N = static_cast<int>(FVisibleColumns.size());
  for (int I = 0; I < N; ++I) {
    TColumnZk* C = FVisibleColumns[I];
    const int GridCol = ColumnIndexToGridCol(C->Index());
    if (GridCol >= FullColCount()) break;
    const int W = SubExtraWidth(C, ColWidth(GridCol));
    if (!Fitted) {
      if (W != C->Width()) C->SetWidth(W);
    } else if (W != C->Width()) {
      Refit = true;
      if (FOptionsZk.Contains(dghResizeWholeRightPart)) {
        ResizeWholeRightPart(I, W);
      } else if (C->AutoFitColWidth()) {
        // The next column gives up what this one gains, so the others keep their share.
        const int OldInit = C->InitWidth();
        C->SetInitWidth(ScaledInitWidth(C, W));
        if (I + 1 < N) {
          TColumnZk* Next = FVisibleColumns[I + 1];
          Next->SetInitWidth(std::max(0, Next->InitWidth() + OldInit - C->InitWidth()));
        }
      } else {
        C->SetWidth(W);
      }
    }
  }
  return Refit;
}

// The fitting's base of a column sized to NewWidth keeps its ratio to the width shown.
int TCustomDBGridZk::ScaledInitWidth(TColumnZk* Column, int NewWidth) const {
  return Column->Width() > 0 ? MulDiv(Column->InitWidth(), NewWidth, Column->Width()) : NewWidth;
}

// The columns right of the sized one share what it gained or gave up, in proportion.
void TCustomDBGridZk::ResizeWholeRightPart(int Index, int NewWidth) {
  TColumnZk* Sized = FVisibleColumns[Index];
  const int OldWidth = Sized->Width();
  if (Sized->AutoFitColWidth())
    Sized->SetInitWidth(ScaledInitWidth(Sized, NewWidth));
  else
    Sized->SetWidth(NewWidth);
  int D = 0;
  for (size_t J = Index + 1; J < FVisibleColumns.size(); ++J)
    if (FVisibleColumns[J]->AutoFitColWidth()) D += FVisibleColumns[J]->Width();
  if (D == 0) return;
  for (size_t J = Index + 1; J < FVisibleColumns.size(); ++J) {
    TColumnZk* C = FVisibleColumns[J];
    if (C->AutoFitColWidth())
      C->SetInitWidth(std::max(1, MulDiv(D + OldWidth - NewWidth, C->InitWidth(), D)));
  }
}

void TCustomDBGridZk::AfterColumnMove(int FromIndex, int ToIndex) {
  const int From = GridColToColumnIndex(FromIndex), To = GridColToColumnIndex(ToIndex);
  if (From >= 0 && To >= 0 && From < FColumns->Count() && To < FColumns->Count()) {
    ++FLayoutLock;
    FColumns->Items(From)->SetIndex(To);
    --FLayoutLock;
    if (FOnColumnMoved) FOnColumnMoved(this, FromIndex, ToIndex);
  }
  TCustomGridZk::AfterColumnMove(FromIndex, ToIndex);
  LayoutChanged();
}

// Rows of the link's window are read by switching its active record, a memory table's view
// rows by its instant read: RecNo, data and lookup fields then report the painted row.
void TCustomDBGridZk::ForDataRow(int DataRow, const std::function<void()>& Fn) {
  if (!FDataLink->Active()) return Fn();
  if (UsesMemTableRows()) {
    TMemTableRowRead Read(FDataLink->MemTable(), DataRow);
    return Fn();
  }
  const int Saved = FDataLink->ActiveRecord();
  FDataLink->SetActiveRecord(DataRow);
  try {
    Fn();
  } catch (...) {
    FDataLink->SetActiveRecord(Saved);
    throw;
  }
  FDataLink->SetActiveRecord(Saved);
}

void TCustomDBGridZk::MTViewDataEvent(int RowNum, TMTViewEventTypeZk Event, int OldRowNum) {
  const TInUse Use(HeldWhileItWorks(this));
  ++FViewEventCount;
  if (GroupingWorks()) return GroupingViewDataEvent(RowNum, Event);
  if (UsesMemTableRows()) return MemTableViewEvent(RowNum, Event, OldRowNum);
  if (!HandleAllocated()) return;
  if (Event == mtRowChangedZk && RowNum >= 0) {
    InvalidateRow(FTitleOffset + RowNum);
    return;
  }
  UpdateRowCount();
  UpdateScrollBar();
  Invalidate();
}

// --- form scaling ---------------------------------------------------------------------------------

namespace {
void ScaleFont(TFont* F, int M, int D) { F->SetSize(MulDiv(F->Size(), M, D)); }
}  // namespace

void TCustomDBGridZk::ChangeScale(int M, int D) {
  if (M != D && D != 0) {
    if (!ParentFont()) {
      ScaleFont(FTitleFont.get(), M, D);
      ScaleFont(FFooterFont.get(), M, D);
    }
    FColumns->BeginUpdate();
    try {
      // Each width is the scaled running sum less the widths already given out, so the total
      // scales as one and rounding never adds up.
      int Sum = 0, Given = 0;
      for (int I = 0; I < FColumns->Count(); ++I) {
        TColumnZk* C = FColumns->Items(I);
        if (C->IsFontStored()) ScaleFont(C->Font(), M, D);
        if (C->Title()->IsFontStored()) ScaleFont(C->Title()->Font(), M, D);
        if (C->Footer()->IsFontStored()) ScaleFont(C->Footer()->Font(), M, D);
        for (int F = 0; F < C->Footers()->Count(); ++F)
          if (C->Footers()->Items(F)->IsFontStored()) ScaleFont(C->Footers()->Items(F)->Font(), M, D);
        const int Width = C->Width();
        const int Scaled = MulDiv(Sum + Width, M, D) - Given;
        Sum += Width;
        Given += Scaled;
        C->SetWidth(Scaled);
      }
    } catch (...) {
      FColumns->EndUpdate();
      throw;
    }
    FColumns->EndUpdate();
  }
  TCustomGridZk::ChangeScale(M, D);
}
