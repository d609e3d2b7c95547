// DBGridZkColumns.cpp - columns, their titles and footers, the column defaults and the column
// collection. A property that follows a default (the field's, the grid's or ColumnDefValues)
// is stored only once it was set.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>
#include <cmath>

#include "gridlib/grid/DBGridZkColumnFilter.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/toolkit/LookupExtraRowZk.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "platform/classes/Filer.h"
#include "platform/classes/InputFileStream.h"
#include "platform/classes/ReplacingFileStream.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/Math.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/Menus.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/dbctrls/DBBiDi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysLocale.h"

namespace {
// Null-safe: a missing column gives no grid.
TCustomDBGridZk* GridOf(const TColumnZk* C) { return C ? C->Grid() : nullptr; }
// Null-safe relayout of a single column (ColumnChanged(false)).
void LayoutOf(TColumnZk* C) { if (C) C->ColumnChanged(false); }
}  // namespace

// --- titles ---------------------------------------------------------------------------------------

TColumnTitleZk::TColumnTitleZk(TColumnZk* Column) : FColumn(Column) {}
TColumnTitleZk::~TColumnTitleZk() = default;

// A title change relayouts its column.
void TColumnTitleZk::Changed() { LayoutOf(FColumn); }

// A property that follows a default is copied only when the source had set it, so it keeps
// following here too. The sort index is set before the marker; both setters renumber other titles
// unless the collection is under BeginUpdate.
void TColumnTitleZk::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnTitleZk*>(Source);
  if (!S) return TPersistent::Assign(Source);
  if (S->FAssignedAlignment) SetAlignment(S->FAlignment);
  if (S->FAssignedCaption) SetCaption(S->FCaption);
  if (S->FAssignedColor) SetColor(S->FColor);
  if (S->FAssignedFont) SetFont(S->Font());
  FHint = S->FHint;
  FImageIndex = S->FImageIndex;
  FOrientation = S->FOrientation;
  SetSortIndex(S->FSortIndex);
  SetSortMarker(S->FSortMarker);
  SetTitleButton(S->TitleButton());
  FEndEllipsis = S->FEndEllipsis;
  SetToolTips(S->ToolTips());
}

// Follows the grid's title defaults; without a grid it is false. Setting it does not relayout.
bool TColumnTitleZk::ToolTips() const {
  if (FAssignedToolTips) return FToolTips;
  TCustomDBGridZk* G = GridOf(FColumn);
  return G && G->ColumnDefValues()->Title()->ToolTips();
}
void TColumnTitleZk::SetToolTips(bool Value) {
  if (FAssignedToolTips && Value == FToolTips) return;
  FToolTips = Value;
  FAssignedToolTips = true;
}

TAlignment TColumnTitleZk::Alignment() const {
  if (FAssignedAlignment) return FAlignment;
  TCustomDBGridZk* G = GridOf(FColumn);
  if (!G) return taLeftJustify;
  return G->ColumnDefValues()->Title()->Alignment();
}
void TColumnTitleZk::SetAlignment(TAlignment Value) {
  if (FAssignedAlignment && Value == FAlignment) return;
  FAlignment = Value;
  FAssignedAlignment = true;
  Changed();
}

// A set caption wins; otherwise the field's DisplayName, or the bare field name when no field is
// found.
String TColumnTitleZk::Caption() const {
  if (FAssignedCaption) return FCaption;
  if (!FColumn) return String();
  TField* F = FColumn->DefinedField();
  return F ? F->DisplayName() : FColumn->FieldName();
}
void TColumnTitleZk::SetCaption(const String& Value) {
  if (FAssignedCaption && Value == FCaption) return;
  FCaption = Value;
  FAssignedCaption = true;
  Changed();
}

String TColumnTitleZk::LeafCaption() const {
  // The text after the last '|': "Sales|Q1" gives "Q1"; a caption without a bar is returned whole.
  const String C = Caption();
  const size_t P = C.rfind(u'|');
  return P == String::npos ? C : C.substr(P + 1);
}

TColor TColumnTitleZk::Color() const {
  if (FAssignedColor) return FColor;
  TCustomDBGridZk* G = GridOf(FColumn);
  // clBtnFace stands in when the title has no grid.
  return G ? G->ColumnDefValues()->Title()->Color() : clBtnFace;
}
void TColumnTitleZk::SetColor(TColor Value) {
  if (FAssignedColor && Value == FColor) return;
  FColor = Value;
  FAssignedColor = true;
  Changed();
}

namespace {
// Set while a font takes its default's value, so that its change handler does not take the
// copy for a change of its own.
bool GFollowingDefaultFont = false;

// A column, title or footer font: any change made to it marks it as set (a form's "Font.Size"
// or Font()->SetStyle), so that the default is no longer copied over it.
TFont* FollowingFont(std::unique_ptr<TFont>& Font, bool& Assigned, const TFont* Default,
                     std::function<void()> OnOwnChange = {}) {
  // Made once; its handler marks the font as set unless GFollowingDefaultFont shows the change is
  // a default being copied.
  if (!Font) {
    Font = std::make_unique<TFont>();
    Font->SetOnChange([&Assigned, OnOwnChange](TObject*) {
      if (GFollowingDefaultFont) return;
      Assigned = true;
      if (OnOwnChange) OnOwnChange();
    });
  }
  // The default is copied on every read while the font is not set, so later changes to the default
  // show up on the next read.
  if (!Assigned && Default) {
    GFollowingDefaultFont = true;
    // The guard clears the flag even if Assign throws.
    struct TDone { ~TDone() { GFollowingDefaultFont = false; } } Done;
    Font->Assign(const_cast<TFont*>(Default));
  }
  return Font.get();
}
}  // namespace

TFont* TColumnTitleZk::Font() const {
  TCustomDBGridZk* G = GridOf(FColumn);
  // A change made to the title's own font reaches the title row's height.
  return FollowingFont(FFont, const_cast<bool&>(FAssignedFont),
                       G ? G->TitleFont() : FColumn ? FColumn->Font() : nullptr,
                       [Column = FColumn] { LayoutOf(Column); });
}
void TColumnTitleZk::SetFont(TFont* Value) {
  // Copying marks the font as set, so it no longer follows its default.
  if (!FFont) FFont = std::make_unique<TFont>();
  FFont->Assign(Value);
  FAssignedFont = true;
  Changed();
}

void TColumnTitleZk::SetImageIndex(int Value) {
  if (Value == FImageIndex) return;
  FImageIndex = Value;
  Changed();
}
void TColumnTitleZk::SetOrientation(TTextOrientationZk Value) {
  if (Value == FOrientation) return;
  FOrientation = Value;
  Changed();
}
// --- sort markers

// Streaming and batches set markers and indexes as they come; the grid rebuilds its list of
// marked columns when the collection announces the change of all its items.
bool TColumnTitleZk::SortBookkeepingOff() const {
  // No collection, or a collection under BeginUpdate: sort setters then store their values without
  // touching other titles or the grid's list.
  TCollection* Owner = FColumn ? FColumn->Collection() : nullptr;
  return !Owner || Owner->UpdateCount() > 0;
}

TColumnsZkList* TColumnTitleZk::SortList() const {
  TCustomDBGridZk* G = GridOf(FColumn);
  // The grid's own list of marked columns; null without a grid.
  return G ? &G->FSortMarkedColumns : nullptr;
}

void TColumnTitleZk::LeaveSortList() {
  // Removes every entry for this column.
  if (TColumnsZkList* List = SortList()) std::erase(*List, FColumn);
}

void TColumnTitleZk::SetSortMarker(TSortMarkerZk Value) {
  if (Value == FSortMarker) return;
  FSortMarker = Value;
  // Only the new marker is stored while bookkeeping is off.
  if (SortBookkeepingOff()) return;
  TCollection* Columns = FColumn->Collection();
  TColumnsZkList* List = SortList();
  TCustomDBGridZk* G = GridOf(FColumn);
  auto TitleAt = [&](int I) { return static_cast<TColumnZk*>(Columns->Items(I))->Title(); };
  // With multi-sort marking each marked column has its own index in the order it was marked.
  if (G && G->OptionsZk().Contains(dghMultiSortMarking)) {
    // A newly marked column takes the next number: with two columns marked 1 and 2, a third gets
    // 3. Switching between up and down keeps the index.
    if (Value != smNoneZk && FSortIndex == 0) {
      int Marked = 0;
      for (int I = 0; I < Columns->Count(); ++I) Marked += TitleAt(I)->FSortIndex != 0;
      FSortIndex = Marked + 1;
      List->push_back(FColumn);
    } else if (Value == smNoneZk && FSortIndex != 0) {
      // Later indexes close the gap: unmarking index 1 of {1, 2, 3} turns 2 into 1 and 3 into 2.
      for (int I = 0; I < Columns->Count(); ++I)
        if (TitleAt(I)->FSortIndex > FSortIndex) --TitleAt(I)->FSortIndex;
      std::erase(*List, FColumn);
      FSortIndex = 0;
    }
  } else if (Value == smNoneZk) {
    // Single marking: one unmarked column empties the whole list.
    FSortIndex = 0;
    if (List) List->clear();
  } else {
    // Single marking: every other marker is cleared first (each call empties the list), then this
    // column alone holds index 1.
    for (int I = 0; I < Columns->Count(); ++I)
      if (TitleAt(I) != this && TitleAt(I)->FSortMarker != smNoneZk)
        TitleAt(I)->SetSortMarker(smNoneZk);
    FSortIndex = 1;
    if (List) *List = {FColumn};
  }
  Changed();
}

void TColumnTitleZk::SetSortIndex(int Value) {
  // Negative values count as 0.
  Value = std::max(0, Value);
  if (Value == FSortIndex) return;
  if (SortBookkeepingOff()) {
    // While streaming or batching the index is stored as it comes.
    FSortIndex = Value;
    return;
  }
  // Only a marked column takes part in reordering.
  if (FSortMarker == smNoneZk) return;
  TCollection* Columns = FColumn->Collection();
  for (int I = 0; I < Columns->Count(); ++I) {
    TColumnTitleZk* Other = static_cast<TColumnZk*>(Columns->Items(I))->Title();
    // Swaps indexes with the column that holds Value: with A at 1 and B at 2, setting A to 2
    // leaves A at 2 and B at 1. When no column holds Value nothing changes.
    if (Other == this || Other->FSortIndex == 0 || Other->FSortIndex != Value) continue;
    Other->FSortIndex = FSortIndex;
    FSortIndex = Value;
    if (TColumnsZkList* List = SortList()) {
      auto A = std::find(List->begin(), List->end(), FColumn);
      auto B = std::find(List->begin(), List->end(), Other->FColumn);
      if (A != List->end() && B != List->end()) std::iter_swap(A, B);
    }
    Changed();
    return;
  }
}

// Cycles none, down, up. Without KeepMulti every other marker is cleared first and up goes back to
// down, so a click never unmarks; with KeepMulti up goes to none.
void TColumnTitleZk::SetNextSortMarkerValue(bool KeepMulti) {
  TCollection* Columns = FColumn ? FColumn->Collection() : nullptr;
  if (!KeepMulti && Columns)
    for (int I = 0; I < Columns->Count(); ++I) {
      TColumnTitleZk* Other = static_cast<TColumnZk*>(Columns->Items(I))->Title();
      if (Other != this && Other->FSortMarker != smNoneZk) Other->SetSortMarker(smNoneZk);
    }
  switch (FSortMarker) {
    case smNoneZk: SetSortMarker(smDownZk); break;
    case smDownZk: SetSortMarker(smUpZk); break;
    case smUpZk: SetSortMarker(KeepMulti ? smNoneZk : smDownZk); break;
  }
}

int TColumnTitleZk::GetSortMarkingWidth() const {
  if (FSortIndex == 0) return 0;
  // 16 for the marker; the index number's width is added only when two or more columns are marked.
  int W = 16;
  const TColumnsZkList* List = SortList();
  if (List && List->size() >= 2) {
    TBitmap Scratch;
    Scratch.Canvas()->Font()->Assign(GridSortMarkerFont());
    W += Scratch.Canvas()->TextWidth(IntToStr(FSortIndex));
  }
  const int C = FColumn ? FColumn->Width() : 0;
  // A narrow column drops the marker first, then the number. With W 16: column width 30 gives 16,
  // width 14 gives 2, width 4 gives 0. With W 24: width 20 gives 10, width 8 gives 0.
  int R = C - 4 < W ? W - 14 : W;
  if (C - 4 < R) R = R + 14 - W;
  return R;
}

bool TColumnTitleZk::TitleButton() const {
  if (FAssignedTitleButton) return FTitleButton;
  TCustomDBGridZk* G = GridOf(FColumn);
  return G && G->ColumnDefValues()->Title()->TitleButton();
}
void TColumnTitleZk::SetTitleButton(bool Value) {
  if (FAssignedTitleButton && Value == FTitleButton) return;
  FTitleButton = Value;
  FAssignedTitleButton = true;
  Changed();
}
// Written only when set and different from the grid's default, so a value equal to the default is
// not stored.
bool TColumnTitleZk::IsTitleButtonStored() const {
  TCustomDBGridZk* G = GridOf(FColumn);
  return FAssignedTitleButton && FTitleButton != (G && G->ColumnDefValues()->Title()->TitleButton());
}
void TColumnTitleZk::SetEndEllipsis(bool Value) {
  if (Value == FEndEllipsis) return;
  FEndEllipsis = Value;
  Changed();
}

// The set flags are cleared and the defaults show again; ToolTips stays set, and the sort values
// are kept.
void TColumnTitleZk::RestoreDefaults() {
  FAssignedAlignment = FAssignedCaption = FAssignedColor = FAssignedFont = FAssignedTitleButton =
      false;
  Changed();
}

// --- footers --------------------------------------------------------------------------------------

TColumnFooterZk::TColumnFooterZk(TCollection* ACollection) : TCollectionItem(ACollection) {
  // A footer in a Footers collection belongs to that collection's column.
  if (auto* F = dynamic_cast<TColumnFootersZk*>(ACollection)) FColumn = F->Column();
}
// The column's single Footer, made outside any collection.
TColumnFooterZk::TColumnFooterZk(TColumnZk* Column, std::nullptr_t)
    : TCollectionItem(nullptr), FColumn(Column) {}

TColumnFooterZk::~TColumnFooterZk() {
  TCustomDBGridZk* G = GridOf(FColumn);
  // The sum item is deleted here only while the grid and its sum list exist and the grid is not
  // being destroyed.
  if (FDBSum && G && G->SumList() && !G->ComponentState().Contains(csDestroying)) delete FDBSum;
}

void TColumnFooterZk::Changed() {
  // Footer changes repaint the footer only; the layout stays.
  if (TCustomDBGridZk* G = GridOf(FColumn)) G->InvalidateFooter();
}

void TColumnFooterZk::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnFooterZk*>(Source);
  if (!S) return TCollectionItem::Assign(Source);
  if (S->FAssignedAlignment) SetAlignment(S->FAlignment);
  if (S->FAssignedColor) SetColor(S->FColor);
  if (S->FAssignedFont) SetFont(S->Font());
  FDisplayFormat = S->FDisplayFormat;
  FEndEllipsis = S->FEndEllipsis;
  FFieldName = S->FFieldName;
  FValue = S->FValue;
  FWordWrap = S->FWordWrap;
  SetToolTips(S->ToolTips());
  SetValueType(S->FValueType);
  // The sum item is updated even when the value type did not change, so it picks up the copied
  // field name.
  UpdateSumItem();
}

bool TColumnFooterZk::ToolTips() const {
  if (FAssignedToolTips) return FToolTips;
  TCustomDBGridZk* G = GridOf(FColumn);
  return G && G->ColumnDefValues()->Footer()->ToolTips();
}
void TColumnFooterZk::SetToolTips(bool Value) {
  if (FAssignedToolTips && Value == FToolTips) return;
  FToolTips = Value;
  FAssignedToolTips = true;
}

TAlignment TColumnFooterZk::Alignment() const {
  if (FAssignedAlignment) return FAlignment;
  // Follows the column's alignment, which itself follows the field.
  return FColumn ? FColumn->Alignment() : taLeftJustify;
}
void TColumnFooterZk::SetAlignment(TAlignment Value) {
  // Stores and repaints even when the value is unchanged.
  FAlignment = Value;
  FAssignedAlignment = true;
  Changed();
}
TColor TColumnFooterZk::Color() const {
  if (FAssignedColor) return FColor;
  TCustomDBGridZk* G = GridOf(FColumn);
  return G ? G->FooterColor() : clWindow;
}
void TColumnFooterZk::SetColor(TColor Value) {
  FColor = Value;
  FAssignedColor = true;
  Changed();
}
void TColumnFooterZk::SetDisplayFormat(const String& Value) {
  FDisplayFormat = Value;
  Changed();
}
void TColumnFooterZk::SetEndEllipsis(bool Value) {
  FEndEllipsis = Value;
  Changed();
}
void TColumnFooterZk::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  UpdateSumItem();
  Changed();
}
TFont* TColumnFooterZk::Font() const {
  TCustomDBGridZk* G = GridOf(FColumn);
  // Follows the grid's FooterFont; with no grid there is no default to copy.
  return FollowingFont(FFont, const_cast<bool&>(FAssignedFont), G ? G->FooterFont() : nullptr);
}
void TColumnFooterZk::SetFont(TFont* Value) {
  if (!FFont) FFont = std::make_unique<TFont>();
  FFont->Assign(Value);
  FAssignedFont = true;
  Changed();
}
void TColumnFooterZk::SetValue(const String& Value) {
  FValue = Value;
  Changed();
}
void TColumnFooterZk::SetValueType(TFooterValueType Value) {
  if (Value == FValueType) return;
  FValueType = Value;
  UpdateSumItem();
  Changed();
}
void TColumnFooterZk::SetWordWrap(bool Value) {
  FWordWrap = Value;
  Changed();
}

String TColumnFooterZk::SumFieldName() const {
  // An empty FieldName sums the column's own field.
  if (!FFieldName.empty()) return FFieldName;
  return FColumn ? FColumn->FieldName() : String();
}

void TColumnFooterZk::UpdateSumItem() {
  TCustomDBGridZk* G = GridOf(FColumn);
  // Without a grid or sum list nothing changes, FDBSum included.
  if (!G || !G->SumList()) return;
  TDBSumCollection* Sums = G->SumList()->SumCollection();
  // Sum, Avg and Count keep one sum item per footer; any other type deletes it.
  const bool Wanted = FValueType == fvtSum || FValueType == fvtAvg || FValueType == fvtCount;
  if (!Wanted) {
    delete FDBSum;
    FDBSum = nullptr;
    return;
  }
  if (!FDBSum) FDBSum = Sums->Add();
  // The operation and field change under one update; Count is given no field name. RecalcAll then
  // recomputes every sum.
  Sums->BeginUpdate();
  FDBSum->SetGroupOperation(FValueType == fvtSum ? goSum : FValueType == fvtAvg ? goAvg : goCount);
  FDBSum->SetFieldName(FValueType == fvtCount ? String() : SumFieldName());
  Sums->EndUpdate();
  G->SumList()->RecalcAll();
}

TColumnFootersZk::TColumnFootersZk(TColumnZk* Column)
    : TCollection(TColumnFooterZk::ClassInfo()), FColumn(Column) {}
TPersistent* TColumnFootersZk::GetOwner() const { return FColumn; }
void TColumnFootersZk::Update(TCollectionItem*) {
  // Any change to a footer item repaints the grid's footer.
  if (TCustomDBGridZk* G = GridOf(FColumn)) G->InvalidateFooter();
}

// --- columns --------------------------------------------------------------------------------------

TColumnZk::TColumnZk(TCollection* ACollection)
    : TCollectionItem(nullptr),
      FFooter(std::make_unique<TColumnFooterZk>(this, nullptr)),
      FFooters(std::make_unique<TColumnFootersZk>(this)),
      FTitle(std::make_unique<TColumnTitleZk>(this)),
      FMRUList(std::make_unique<TMRUListZk>(this)) {
  // The buttons and drop-down exist before the column joins the collection.
  CreateButtonsAndDropDown();
  // Joined after the sub-objects exist: joining announces the new item to the grid.
  SetCollection(ACollection);
}

TColumnZk::~TColumnZk() {
  // The column leaves the grid's sort list and stops being the up-down base before it goes, so
  // neither keeps a pointer to it.
  FTitle->LeaveSortList();
  if (auto* Owner = dynamic_cast<TDBGridColumnsZk*>(Collection());
      Owner && Owner->UpDownBaseColumn() == this)
    Owner->SetUpDownBaseColumn(nullptr);
  // The Footers entries are freed before the single Footer.
  FFooters->Clear();
  FFooter.reset();
}

TCustomDBGridZk* TColumnZk::Grid() const {
  auto* C = dynamic_cast<TDBGridColumnsZk*>(Collection());
  return C ? C->Grid() : nullptr;
}

// "Column_", the index, "_" and the field name: index 2 with field Price gives "Column_2_Price".
// The name changes when the column moves, and FindColumnByName matches the current name.
String TColumnZk::Name() const { return u"Column_" + IntToStr(Index()) + u"_" + FFieldName; }

// A default column shows the dataset's fields in their order: its field first takes the place
// of the field mapped at the new index, so the layout that follows keeps the column where it
// was put (it would otherwise make the columns anew in the old order).
void TColumnZk::SetIndex(int Value) {
  TCustomDBGridZk* G = Grid();
  // Only a default (not stored) column with an open link moves its field; stored columns move as
  // plain items.
  TField* Own = Stored() || !G || !G->DataLink()->Active() ? nullptr : Field();
  TField* Target = Own && Value >= 0 && Value < G->DataLink()->FieldCount()
                       ? G->DataLink()->Fields(Value) : nullptr;
  if (!Target || Value == Index()) return TCollectionItem::SetIndex(Value);
  // The layout lock makes both moves cost one recalculation; the catch ends the lock before the
  // exception leaves.
  G->BeginLayout();
  try {
    Own->SetIndex(Target->Index());
    TCollectionItem::SetIndex(Value);
  } catch (...) {
    G->EndLayout();
    throw;
  }
  G->EndLayout();
}

String TColumnZk::DisplayName() const {
  return FFieldName.empty() ? TCollectionItem::DisplayName() : FFieldName;
}

void TColumnZk::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TColumnZk*>(Source);
  if (!S) return TCollectionItem::Assign(Source);
  // The update bracket makes the many setters cost one collection Update at the end.
  if (Collection()) Collection()->BeginUpdate();
  // The field name comes first, so the sum item and field-based defaults use the new field.
  SetFieldName(S->FFieldName);
  if (S->FAssignedAlignment) SetAlignment(S->FAlignment);
  if (S->FAssignedCheckboxes) SetCheckboxes(S->FCheckboxes);
  if (S->FAssignedColor) SetColor(S->FColor);
  if (S->FAssignedFont) SetFont(S->Font());
  if (S->FAssignedReadOnly) SetReadOnly(S->FReadOnly);
  if (S->FAssignedWidth) SetWidth(S->FWidth);
  if (S->FAssignedWordWrap) SetWordWrap(S->FWordWrap);
  if (S->FAssignedLayout) SetLayout(S->FLayout);
  FAutoFitColWidth = S->FAutoFitColWidth;
  FDisplayFormat = S->FDisplayFormat;
  FEditMask = S->FEditMask;
  FEndEllipsis = S->FEndEllipsis;
  FHideDuplicates = S->FHideDuplicates;
  FMaxWidth = S->FMaxWidth;
  FMinWidth = S->FMinWidth;
  FTag = S->FTag;
  FVisible = S->FVisible;
  FDropDownRows = S->FDropDownRows;
  SetDropDownWidth(S->FDropDownWidth);
  FMRUList->Assign(S->FMRUList.get());
  FTitle->Assign(S->FTitle.get());
  FFooter->Assign(S->FFooter.get());
  FFooters->Assign(S->FFooters.get());
  SetToolTips(S->ToolTips());
  // Creates this column's filter, and the source's, if either had none.
  STFilter()->Assign(S->STFilter());
  FOnGetCellParams = S->FOnGetCellParams;
  FOnAdvDrawDataCell = S->FOnAdvDrawDataCell;
  SetPopupMenu(S->FPopupMenu);
  SetImageList(S->FImageList);
  SetShowImageAndText(S->FShowImageAndText);
  AssignButtonsAndDropDown(S);
  if (Collection()) Collection()->EndUpdate();
}

TField* TColumnZk::Field() const {
  TCustomDBGridZk* G = Grid();
  // Looked up only while the dataset is open; a name not found leaves null and is tried again on
  // every call. DropCachedData and SetFieldName clear the cache.
  if (!FField && G && !FFieldName.empty() && G->DataSet() && G->DataSet()->Active()) {
    auto* Self = const_cast<TColumnZk*>(this);
    Self->FField = G->DataSet()->FindField(FFieldName);
    BindDesignTimeDataList(Self, FField);
  }
  return FField;
}

TField* TColumnZk::DefinedField() const {
  // Falls back to FindField even on a closed dataset, so persistent fields still give captions and
  // widths.
  if (TField* F = Field()) return F;
  TCustomDBGridZk* G = Grid();
  TDataSet* D = G ? G->DataSet() : nullptr;
  return D && !FFieldName.empty() ? D->FindField(FFieldName) : nullptr;
}

bool TColumnZk::BoundTo(const TComponent* AComponent) const {
  // Compares the cached field only and never looks it up.
  return FField && static_cast<const TComponent*>(FField) == AComponent;
}

void TColumnZk::SetField(TField* Value) {
  if (Value == FField) return;
  FField = Value;
  // The name follows a new field; setting null keeps the name. Nothing is relayouted.
  if (Value) FFieldName = Value->FieldName();
  BindDesignTimeDataList(this, Value);
}

void TColumnZk::SetFieldName(const String& Value) {
  if (Value == FFieldName) return;
  FFieldName = Value;
  // The cached field is dropped so the next Field() call finds the new one, and the footer's sum
  // item follows the name.
  FField = nullptr;
  FFooter->UpdateSumItem();
  Changed(false);
}

TAlignment TColumnZk::Alignment() const {
  if (FAssignedAlignment) return FAlignment;
  // Follows the field's alignment; with no field it is left-justified.
  return Field() ? Field()->Alignment() : taLeftJustify;
}
void TColumnZk::SetAlignment(TAlignment Value) {
  if (FAssignedAlignment && Value == FAlignment) return;
  FAlignment = Value;
  FAssignedAlignment = true;
  Changed(false);
}
void TColumnZk::SetAutoFitColWidth(bool Value) {
  if (Value == FAutoFitColWidth) return;
  FAutoFitColWidth = Value;
  Changed(false);
}

TBiDiMode TColumnZk::BiDiMode() const {
  if (FAssignedBiDiMode) return FBiDiMode;
  TCustomDBGridZk* G = Grid();
  return G ? G->BiDiMode() : bdLeftToRight;
}
void TColumnZk::SetBiDiMode(TBiDiMode Value) {
  if (FAssignedBiDiMode && Value == FBiDiMode) return;
  FBiDiMode = Value;
  FAssignedBiDiMode = true;
  Changed(false);
}
bool TColumnZk::UseRightToLeftReading() const {
  // All three right-to-left tests hold only in a Middle East locale.
  return MiddleEastLocale() && BiDiMode() != bdLeftToRight;
}
bool TColumnZk::UseRightToLeftAlignment() const {
  return MiddleEastLocale() && BiDiMode() == bdRightToLeft && OkToChangeFieldAlignment(Field());
}
bool TColumnZk::UseRightToLeftScrollBar() const {
  const TBiDiMode M = BiDiMode();
  return MiddleEastLocale() && (M == bdRightToLeft || M == bdRightToLeftNoAlign);
}
unsigned TColumnZk::DrawTextBiDiModeFlagsReadingOnly() const {
  return UseRightToLeftReading() ? unsigned(DT_RTLREADING) : 0u;
}

bool TColumnZk::Checkboxes() const {
  if (FAssignedCheckboxes) return FCheckboxes;
  // Defaults to on for a boolean field.
  return Field() && Field()->DataType() == ftBoolean;
}
void TColumnZk::SetCheckboxes(bool Value) {
  FCheckboxes = Value;
  FAssignedCheckboxes = true;
  Changed(false);
}

TColor TColumnZk::Color() const {
  if (FAssignedColor) return FColor;
  TCustomDBGridZk* G = Grid();
  return G ? G->Color() : clWindow;
}
void TColumnZk::SetColor(TColor Value) {
  if (FAssignedColor && Value == FColor) return;
  FColor = Value;
  FAssignedColor = true;
  Changed(false);
}

void TColumnZk::SetDisplayFormat(const String& Value) {
  if (Value == FDisplayFormat) return;
  FDisplayFormat = Value;
  Changed(false);
}
void TColumnZk::SetEndEllipsis(bool Value) {
  if (Value == FEndEllipsis) return;
  FEndEllipsis = Value;
  Changed(false);
}

TFont* TColumnZk::Font() const {
  TCustomDBGridZk* G = Grid();
  return FollowingFont(FFont, const_cast<bool&>(FAssignedFont), G ? G->Font() : nullptr);
}
void TColumnZk::SetFont(TFont* Value) {
  if (!FFont) FFont = std::make_unique<TFont>();
  FFont->Assign(Value);
  FAssignedFont = true;
  Changed(false);
}

void TColumnZk::SetHideDuplicates(bool Value) {
  FHideDuplicates = Value;
  Changed(false);
}
// A bound the current width breaks takes the width to it.
void TColumnZk::SetMaxWidth(int Value) {
  // Negative values count as 0, which means no bound. Enforcing the bound may set a width the
  // column only had as a default.
  FMaxWidth = std::max(0, Value);
  if (FMaxWidth > 0 && Width() > FMaxWidth) SetWidth(FMaxWidth);
}
void TColumnZk::SetMinWidth(int Value) {
  FMinWidth = std::max(0, Value);
  if (FMinWidth > 0 && Width() < FMinWidth) SetWidth(FMinWidth);
}

bool TColumnZk::ReadOnly() const {
  if (FAssignedReadOnly) return FReadOnly;
  TCustomDBGridZk* G = Grid();
  // Read-only when either the grid or the field is.
  return (G && G->ReadOnly()) || (Field() && Field()->ReadOnly());
}
void TColumnZk::SetReadOnly(bool Value) {
  FReadOnly = Value;
  FAssignedReadOnly = true;
  Changed(false);
}

void TColumnZk::SetVisible(bool Value) {
  if (Value == FVisible) return;
  FVisible = Value;
  // Changed(true) reports a change of the whole collection, so Update takes its non-column branch
  // and the grid rebuilds its sort list.
  Changed(true);
}

void TColumnZk::SetMRUList(TMRUListZk* Value) { FMRUList->Assign(Value); }

void TColumnZk::SetDropDownWidth(int Value) {
  if (Value == FDropDownWidth) return;
  FDropDownWidth = Value;
  Changed(false);
}

void TColumnZk::SetInRowLinePos(int Value) {
  if (Value == FRowLine) return;
  FRowLine = Value;
  Changed(true);
}

void TColumnZk::SetInRowLineHeight(int Value) {
  if (Value == FRowLineCount) return;
  FRowLineCount = Value;
  Changed(true);
}

void TColumnZk::DefineProperties(TFiler* Filer) {
  TCollectionItem::DefineProperties(Filer);
  // Written only when it differs from 0, InRowLineHeight only when it differs from 1.
  Filer->DefineProperty(
      u"InRowLinePos", [this](TReader* R) { SetInRowLinePos(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(InRowLinePos()); }, InRowLinePos() != 0);
  Filer->DefineProperty(
      u"InRowLineHeight", [this](TReader* R) { SetInRowLineHeight(R->ReadInteger()); },
      [this](TWriter* W) { W->WriteInteger(InRowLineHeight()); }, InRowLineHeight() != 1);
}

namespace {
// A field the grid may not write: its own ReadOnly, or a lookup whose key fields are all
// read-only (or that belongs to no dataset).
bool IsFieldReadOnlyForGrid(TField* F) {
  if (F->ReadOnly()) return true;
  // A lookup field without key fields is writable unless its own ReadOnly says otherwise.
  if (!F->Lookup() || F->KeyFields().empty()) return false;
  if (!F->DataSet()) return true;
  std::size_t Pos = 0;
  while (Pos < F->KeyFields().size()) {
    // ExtractFieldName moves Pos past each name. With KeyFields "A;B", A read-only and B writable,
    // the field is writable; a key name not found counts as read-only.
    TField* Key = F->DataSet()->FindField(ExtractFieldName(F->KeyFields(), Pos));
    if (Key && !Key->ReadOnly()) return false;
  }
  return true;
}
}  // namespace

bool TColumnZk::IsTabStop() const {
  TCustomDBGridZk* G = Grid();
  TField* F = Field();
  // Calculated fields and fields the grid may not write are skipped, as is any column while the
  // link is closed.
  return FVisible && !ReadOnly() && G && G->DataLink()->Active() && F &&
         F->FieldKind() != fkCalculated && !IsFieldReadOnlyForGrid(F);
}

TColumnZk* TDBGridColumnsZk::GetNextTabColumn(TColumnZk* ForColumn, bool GoForward) const {
  // A row panel navigated left to right first moves horizontally through the panel.
  if (FGrid && FGrid->RowPanel()->Active() &&
      FGrid->RowPanel()->TabNavigationType() == rpntLeftToRightPriorityZk)
    return GetNextHorzColumn(ForColumn, GoForward, true, true);
  const int Step = GoForward ? 1 : -1;
  // Otherwise steps by index; with no tab stop in that direction the same column is returned.
  for (int I = ForColumn->Index() + Step; I >= 0 && I < Count(); I += Step)
    if (Items(I)->IsTabStop()) return Items(I);
  return ForColumn;
}

TColumnZk* TDBGridColumnsZk::GetFirstTabColumn() const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->IsTabStop()) return Items(I);
  return nullptr;
}

TColumnZk* TDBGridColumnsZk::GetLastTabColumn() const {
  for (int I = Count() - 1; I >= 0; --I)
    if (Items(I)->IsTabStop()) return Items(I);
  return nullptr;
}

int TColumnZk::DefaultWidth() const {
  TCustomDBGridZk* G = Grid();
  // 64 without a grid, the grid's DefaultColWidth without a field.
  if (!G) return 64;
  TField* F = DefinedField();
  if (!F) return G->DefaultColWidth();
  TBitmap Scratch;
  TCanvas* C = Scratch.Canvas();
  C->Font()->Assign(Font());
  // DisplayWidth characters of '0' plus 4: DisplayWidth 10 with '0' 7 pixels wide gives 74,
  // widened to the leaf caption plus 4 when titles are shown.
  int W = F->DisplayWidth() * C->TextWidth(u"0") + 4;
  if (G->Options().Contains(dgTitles)) {
    C->Font()->Assign(G->TitleFont());
    W = std::max(W, C->TextWidth(FTitle->LeafCaption()) + 4);
  }
  return W;
}

int TColumnZk::Width() const { return FAssignedWidth ? FWidth : DefaultWidth(); }
void TColumnZk::SetWidth(int Value) {
  // MinWidth wins over a smaller MaxWidth.
  if (FMaxWidth > 0) Value = std::min(Value, FMaxWidth);
  // MinWidth 50 with MaxWidth 40 turns 100 into 40, then 50.
  if (FMinWidth > 0) Value = std::max(Value, FMinWidth);
  if (FAssignedWidth && Value == FWidth) return;
  FWidth = Value;
  FAssignedWidth = true;
  Changed(false);
}

bool TColumnZk::WordWrap() const {
  if (FAssignedWordWrap) return FWordWrap;
  TField* F = Field();
  if (!F) return false;
  // String and memo types wrap by default; other types and a missing field do not.
  switch (F->DataType()) {
    case ftString: case ftMemo: case ftFmtMemo: case ftWideString: case ftWideMemo: return true;
    default: return false;
  }
}
void TColumnZk::SetWordWrap(bool Value) {
  FWordWrap = Value;
  FAssignedWordWrap = true;
  Changed(false);
}

bool TColumnZk::CurLineWordWrap(int RowHeight) const {
  TBitmap Scratch;
  Scratch.Canvas()->Font()->Assign(Font());
  const TTextMetric M = Scratch.Canvas()->TextMetrics();
  const int Interlinear = Grid() ? Grid()->Interlinear() : 4;
  // True when the row is taller than one line of text plus the grid's interlinear: interlinear 4,
  // external leading 0, height 13 and internal leading 2 give 19, so rows taller than 19 wrap.
  return Interlinear + M.tmExternalLeading + M.tmHeight + M.tmInternalLeading < RowHeight;
}

// Footer rows past the Footers entries show Footer; reading never adds entries, so painting
// leaves the column's stored footers as they are.
TColumnFooterZk* TColumnZk::UsedFooter(int Index) const {
  // Negative or out-of-range indexes give the single Footer.
  if (Index >= 0 && Index < FFooters->Count()) return FFooters->Items(Index);
  return FFooter.get();
}

void TColumnZk::RestoreDefaults() {
  // The set flags are cleared so the defaults show again; BiDiMode and ToolTips stay set, and
  // ButtonStyle goes back to cbsAuto.
  FAssignedAlignment = FAssignedCheckboxes = FAssignedColor = FAssignedFont = FAssignedReadOnly =
      FAssignedWidth = FAssignedWordWrap = false;
  FAssignedAlwaysShowEditButton = FAssignedAutoDropDown = FAssignedDblClickNextVal =
      FAssignedDropDownShowTitles = FAssignedDropDownSizing = FAssignedLayout = false;
  FAssignedTextEditing = false;
  FButtonStyle = cbsAuto;
  FTitle->RestoreDefaults();
  Changed(false);
}

// --- the collection -------------------------------------------------------------------------------

TDBGridColumnsZk::TDBGridColumnsZk(TCustomDBGridZk* Grid, TClass ColumnClass)
    : TCollection(ColumnClass ? ColumnClass : TDBGridColumnZk::ClassInfo()), FGrid(Grid) {}

TPersistent* TDBGridColumnsZk::GetOwner() const { return FGrid; }

TDBGridColumnsState TDBGridColumnsZk::State() const {
  // Judged by the first column alone; no columns count as default.
  return Count() > 0 && Items(0)->Stored() ? csCustomized : csDefault;
}

void TDBGridColumnsZk::SetState(TDBGridColumnsState Value) {
  if (Value == State()) return;
  // Customizing rebuilds the columns; going back to default clears them.
  if (Value == csCustomized) RebuildColumns();
  else Clear();
}

bool TDBGridColumnsZk::ExistFooterValueType(TFooterValueType Value) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->Footer()->ValueType() == Value) return true;
  return false;
}

TColumnZk* TDBGridColumnsZk::FindColumnByName(const String& ColumnName) const {
  for (int I = 0; I < Count(); ++I)
    if (Items(I)->Name() == ColumnName) return Items(I);
  return nullptr;
}

void TDBGridColumnsZk::GetColumnNames(TStrings* List) const {
  for (int I = 0; I < Count(); ++I) List->Add(Items(I)->Name());
}

void TDBGridColumnsZk::Update(TCollectionItem* Item) {
  if (!FGrid || FGrid->ComponentState().Contains(csDestroying)) return;
  // A single column's change may rescale fitted widths; a whole-collection change makes the grid
  // rebuild its sort-marked list.
  if (auto* C = dynamic_cast<TColumnZk*>(Item)) KeepFittedProportions(C);
  else FGrid->SetSortMarkedColumns();
  // Under the grid's layout lock the recalculation that ends the lock covers the change.
  if (FGrid->LayoutLock() > 0) return;
  FGrid->LayoutChanged();
}

// The fitting's own width settings run under the layout lock; any other width given to a fitted
// column scales its InitWidth to it, and the next column gives up the difference, so the new
// width survives the fitting that follows.
void TDBGridColumnsZk::KeepFittedProportions(TColumnZk* Column) {
  TCustomDBGridZk* G = FGrid;
  // Only a user width change on a grid that fits its columns counts: not under the layout lock, in
  // a row panel, at design time or while loading.
  if (!G->AutoFitColWidths() || G->LayoutLock() > 0 || G->RowPanel()->Active() ||
      G->ComponentState().Contains(csDesigning) || G->ComponentState().Contains(csLoading))
    return;
  const int Col = G->ColumnIndexToGridCol(Column->Index());
  if (!Column->Visible() || Col >= G->ColCount()) return;
  const int Shown = G->SubExtraWidth(Column, G->ColWidth(Col));
  if (Shown <= 0 || Shown == Column->Width()) return;
  const int OldInit = Column->InitWidth();
  // InitWidth scales with the new width against the shown one: InitWidth 100, width set to 150
  // while 120 was shown gives 125. The next column's InitWidth shrinks by the same 25, 80 becoming
  // 55, never below 0.
  Column->SetInitWidth(MulDiv(OldInit, Column->Width(), Shown));
  if (Column->Index() + 1 < Count()) {
    TColumnZk* Next = Items(Column->Index() + 1);
    Next->SetInitWidth(std::max(0, Next->InitWidth() + OldInit - Column->InitWidth()));
  }
}

void TDBGridColumnsZk::AddAllColumns(bool DeleteExisting) {
  // Without a grid or dataset there are no fields to add; existing columns go only when asked.
  if (!FGrid || !FGrid->DataSet()) {
    if (DeleteExisting) Clear();
    return;
  }
  std::vector<TField*> Fields;
  FGrid->GetDataSetFields(Fields);
  // The layout lock makes clearing and adding cost one recalculation; the catch ends it before the
  // exception leaves.
  FGrid->BeginLayout();
  try {
    if (DeleteExisting) Clear();
    for (TField* F : Fields) Add()->SetFieldName(F->FieldName());
  } catch (...) {
    FGrid->EndLayout();
    throw;
  }
  FGrid->EndLayout();
}

void TDBGridColumnsZk::RestoreDefaults() {
  BeginUpdate();
  // The batch makes the whole reset cost one collection Update.
  for (int I = 0; I < Count(); ++I) Items(I)->RestoreDefaults();
  EndUpdate();
}

namespace {
// The wrapper that streams a column collection alone.
class TColumnsWrapperZk : public TComponent {
  VORENTA_CLASS(TColumnsWrapperZk, TComponent)
public:
  explicit TColumnsWrapperZk(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
  // Must be set before the wrapper is streamed.
  TDBGridColumnsZk* Columns = nullptr;
  void DefineProperties(TFiler* Filer) override {
    // Reading clears the collection first, so the stream's columns replace the old ones instead of
    // being added.
    Filer->DefineProperty(
        u"Columns", [this](TReader* R) { Columns->Clear(); R->ReadCollection(Columns); },
        [this](TWriter* W) { W->WriteCollection(Columns); }, true);
  }
};
}  // namespace
REGISTER_CLASS(TColumnsWrapperZk) {}

void TDBGridColumnsZk::SaveToStream(TStream* S) {
  TColumnsWrapperZk W;
  W.Columns = this;
  WriteComponentToStream(&W, S);
}

// The columns are read into a collection of their own first: a stream that fails half-way
// leaves these as they were.
void TDBGridColumnsZk::LoadFromStream(TStream* S) {
  // The grid's CreateColumns makes the temporary collection hold the same column class as this
  // one.
  std::unique_ptr<TDBGridColumnsZk> Read(FGrid ? FGrid->CreateColumns()
                                                : new TDBGridColumnsZk(nullptr, ItemClass()));
  TColumnsWrapperZk W;
  W.Columns = Read.get();
  ReadComponentFromStream(S, &W);
  // Only a fully read stream reaches this copy.
  Assign(Read.get());
}

void TDBGridColumnsZk::Assign(TPersistent* Source) {
  if (!FGrid) return TCollection::Assign(Source);
  // Under the layout lock the copy costs one recalculation; the catch ends the lock before the
  // exception leaves.
  FGrid->BeginLayout();
  try {
    TCollection::Assign(Source);
  } catch (...) {
    FGrid->EndLayout();
    throw;
  }
  FGrid->EndLayout();
}

void TDBGridColumnsZk::SaveToFile(const String& FileName) {
  ReplaceFile(FileName, [this](TStream* S) { SaveToStream(S); });
}

void TDBGridColumnsZk::LoadFromFile(const String& FileName) {
  // The file is read through LoadFromStream, so a failed read leaves the columns as they were.
  TInputFileStream S(FileName);
  LoadFromStream(&S);
}

// --- column defaults ------------------------------------------------------------------------------

TAlignment TColumnDefValuesTitleZk::Alignment() const {
  if (FAssignedAlignment) return FAlignment;
  // Centered by default when the grid shows multi-level titles.
  return FGrid && FGrid->UseMultiTitle() ? taCenter : taLeftJustify;
}
void TColumnDefValuesTitleZk::SetAlignment(TAlignment Value) {
  FAlignment = Value;
  FAssignedAlignment = true;
  // Alignment changes relayout the grid; colour changes only repaint it.
  if (FGrid) FGrid->LayoutChanged();
}
TColor TColumnDefValuesTitleZk::Color() const {
  if (FAssignedColor) return FColor;
  return FGrid ? FGrid->FixedColor() : clBtnFace;
}
void TColumnDefValuesTitleZk::SetColor(TColor Value) {
  FColor = Value;
  FAssignedColor = true;
  if (FGrid) FGrid->Invalidate();
}

TColumnDefValuesZk::TColumnDefValuesZk(TCustomDBGridZk* Grid)
    : FGrid(Grid), FTitle(std::make_unique<TColumnDefValuesTitleZk>(Grid)),
      FFooter(std::make_unique<TColumnFooterDefValuesZk>()) {}

void TColumnFooterDefValuesZk::Assign(TPersistent* Source) {
  // Only ToolTips is copied; other sources go to TPersistent::Assign.
  if (auto* S = dynamic_cast<TColumnFooterDefValuesZk*>(Source)) {
    FToolTips = S->FToolTips;
    return;
  }
  TPersistent::Assign(Source);
}

bool TColumnZk::ToolTips() const {
  if (FAssignedToolTips) return FToolTips;
  TCustomDBGridZk* G = Grid();
  // Follows the grid's ColumnDefValues; with no grid it is false.
  return G && G->ColumnDefValues()->ToolTips();
}
void TColumnZk::SetToolTips(bool Value) {
  if (FAssignedToolTips && Value == FToolTips) return;
  FToolTips = Value;
  FAssignedToolTips = true;
}
TColumnDefValuesZk::~TColumnDefValuesZk() = default;
void TColumnDefValuesZk::SetEndEllipsis(bool Value) {
  FEndEllipsis = Value;
  if (FGrid) FGrid->Invalidate();
}

// --- registration ---------------------------------------------------------------------------------

REGISTER_CLASS(TColumnTitleZk) {
  // A property with a Stored predicate is written only when the predicate holds, which for the
  // set-or-default properties means once set.
  Class.Property("Alignment", &TColumnTitleZk::Alignment, &TColumnTitleZk::SetAlignment)
      .Stored(&TColumnTitleZk::IsAlignmentStored)
      .Property("Caption", &TColumnTitleZk::Caption, &TColumnTitleZk::SetCaption)
      .Stored(&TColumnTitleZk::IsCaptionStored)
      .Property("Color", &TColumnTitleZk::Color, &TColumnTitleZk::SetColor)
      .Stored(&TColumnTitleZk::IsColorStored)
      .Property("EndEllipsis", &TColumnTitleZk::EndEllipsis, &TColumnTitleZk::SetEndEllipsis, false)
      .Property("Font", &TColumnTitleZk::Font, &TColumnTitleZk::SetFont)
      .Stored(&TColumnTitleZk::IsFontStored)
      .Property("Hint", &TColumnTitleZk::Hint, &TColumnTitleZk::SetHint)
      .Property("ImageIndex", &TColumnTitleZk::ImageIndex, &TColumnTitleZk::SetImageIndex, -1)
      .Property("Orientation", &TColumnTitleZk::Orientation, &TColumnTitleZk::SetOrientation,
                tohHorizontal)
      .Property("SortIndex", &TColumnTitleZk::SortIndex, &TColumnTitleZk::SetSortIndex, 0)
      .Property("SortMarker", &TColumnTitleZk::SortMarker, &TColumnTitleZk::SetSortMarker, smNoneZk)
      .Property("TitleButton", &TColumnTitleZk::TitleButton, &TColumnTitleZk::SetTitleButton)
      .Stored(&TColumnTitleZk::IsTitleButtonStored)
      .Property("ToolTips", &TColumnTitleZk::ToolTips, &TColumnTitleZk::SetToolTips)
      .Stored(&TColumnTitleZk::IsToolTipsStored);
}

REGISTER_CLASS(TColumnFooterZk) {
  Class.Property("Alignment", &TColumnFooterZk::Alignment, &TColumnFooterZk::SetAlignment)
      .Stored(&TColumnFooterZk::IsAlignmentStored)
      .Property("Color", &TColumnFooterZk::Color, &TColumnFooterZk::SetColor)
      .Stored(&TColumnFooterZk::IsColorStored)
      .Property("DisplayFormat", &TColumnFooterZk::DisplayFormat, &TColumnFooterZk::SetDisplayFormat)
      .Property("EndEllipsis", &TColumnFooterZk::EndEllipsis, &TColumnFooterZk::SetEndEllipsis, false)
      .Property("FieldName", &TColumnFooterZk::FieldName, &TColumnFooterZk::SetFieldName)
      .Property("Font", &TColumnFooterZk::Font, &TColumnFooterZk::SetFont)
      .Stored(&TColumnFooterZk::IsFontStored)
      .Property("Value", &TColumnFooterZk::Value, &TColumnFooterZk::SetValue)
      .Property("ToolTips", &TColumnFooterZk::ToolTips, &TColumnFooterZk::SetToolTips)
      .Stored(&TColumnFooterZk::IsToolTipsStored)
      .Property("ValueType", &TColumnFooterZk::ValueType, &TColumnFooterZk::SetValueType, fvtNon)
      .Property("WordWrap", &TColumnFooterZk::WordWrap, &TColumnFooterZk::SetWordWrap, false);
}
REGISTER_CLASS(TColumnFootersZk) {}

REGISTER_CLASS(TColumnZk) {
  // Properties given a default here (AutoFitColWidth true, DropDownRows 7, MinWidth 0 and the
  // like) are written only when they differ from it.
  Class.Property("Alignment", &TColumnZk::Alignment, &TColumnZk::SetAlignment)
      .Stored(&TColumnZk::IsAlignmentStored)
      .Property("AlwaysShowEditButton", &TColumnZk::AlwaysShowEditButton,
                &TColumnZk::SetAlwaysShowEditButton)
      .Stored(&TColumnZk::IsAlwaysShowEditButtonStored)
      .Property("AutoDropDown", &TColumnZk::AutoDropDown, &TColumnZk::SetAutoDropDown)
      .Stored(&TColumnZk::IsAutoDropDownStored)
      .Property("AutoFitColWidth", &TColumnZk::AutoFitColWidth, &TColumnZk::SetAutoFitColWidth, true)
      .Property("BiDiMode", &TColumnZk::BiDiMode, &TColumnZk::SetBiDiMode)
      .Stored(&TColumnZk::IsBiDiModeStored)
      .Property("ButtonStyle", &TColumnZk::ButtonStyle, &TColumnZk::SetButtonStyle, cbsAuto)
      .Property("Checkboxes", &TColumnZk::Checkboxes, &TColumnZk::SetCheckboxes)
      .Stored(&TColumnZk::IsCheckboxesStored)
      .Property("Color", &TColumnZk::Color, &TColumnZk::SetColor)
      .Stored(&TColumnZk::IsColorStored)
      .Property("DblClickNextVal", &TColumnZk::DblClickNextVal, &TColumnZk::SetDblClickNextVal)
      .Stored(&TColumnZk::IsDblClickNextValStored)
      .Property("DisplayFormat", &TColumnZk::DisplayFormat, &TColumnZk::SetDisplayFormat)
      .Property("DropDownBox", &TColumnZk::DropDownBox, &TColumnZk::SetDropDownBox)
      .Property("DropDownRows", &TColumnZk::DropDownRows, &TColumnZk::SetDropDownRows, 7)
      .Property("DropDownShowTitles", &TColumnZk::DropDownShowTitles,
                &TColumnZk::SetDropDownShowTitles)
      .Stored(&TColumnZk::IsDropDownShowTitlesStored)
      .Property("DropDownSizing", &TColumnZk::DropDownSizing, &TColumnZk::SetDropDownSizing)
      .Stored(&TColumnZk::IsDropDownSizingStored)
      .Property("DropDownSpecRow", &TColumnZk::DropDownSpecRow, &TColumnZk::SetDropDownSpecRow)
      .Property("DropDownWidth", &TColumnZk::DropDownWidth, &TColumnZk::SetDropDownWidth, 0)
      .Property("EditButtons", &TColumnZk::EditButtons, &TColumnZk::SetEditButtons)
      .Stored(&TColumnZk::IsEditButtonsStored)
      .Property("EditMask", &TColumnZk::EditMask, &TColumnZk::SetEditMask)
      .Property("EndEllipsis", &TColumnZk::EndEllipsis, &TColumnZk::SetEndEllipsis, false)
      .Property("FieldName", &TColumnZk::FieldName, &TColumnZk::SetFieldName)
      .Property("Font", &TColumnZk::Font, &TColumnZk::SetFont)
      .Stored(&TColumnZk::IsFontStored)
      .Property("Footer", &TColumnZk::Footer, &TColumnZk::SetFooter)
      .Property("Footers", &TColumnZk::Footers, &TColumnZk::SetFooters)
      .Stored(&TColumnZk::IsFootersStored)
      .Property("HideDuplicates", &TColumnZk::HideDuplicates, &TColumnZk::SetHideDuplicates, false)
      .Property("ImageList", &TColumnZk::ImageList, &TColumnZk::SetImageList)
      .Property("HighlightRequired", &TColumnZk::HighlightRequired, &TColumnZk::SetHighlightRequired)
      .Stored(&TColumnZk::IsHighlightRequiredStored)
      .Property("Increment", &TColumnZk::Increment, &TColumnZk::SetIncrement)
      .Stored(&TColumnZk::IsIncrementStored)
      .Property("Layout", &TColumnZk::Layout, &TColumnZk::SetLayout)
      .Stored(&TColumnZk::IsLayoutStored)

      .Property("TextEditing", &TColumnZk::TextEditing, &TColumnZk::SetTextEditing)
      .Stored(&TColumnZk::IsTextEditingStored)
      .Property("MaxWidth", &TColumnZk::MaxWidth, &TColumnZk::SetMaxWidth, 0)
      .Property("MinWidth", &TColumnZk::MinWidth, &TColumnZk::SetMinWidth, 0)
      .Property("MRUList", &TColumnZk::MRUList, &TColumnZk::SetMRUList)
      .Property("ReadOnly", &TColumnZk::ReadOnly, &TColumnZk::SetReadOnly)
      .Stored(&TColumnZk::IsReadOnlyStored)
      .Property("STFilter", &TColumnZk::STFilter, &TColumnZk::SetSTFilter)
      .Property("Tag", &TColumnZk::Tag, &TColumnZk::SetTag, 0)
      .Property("Title", &TColumnZk::Title, &TColumnZk::SetTitle)
      .Property("ToolTips", &TColumnZk::ToolTips, &TColumnZk::SetToolTips)
      .Stored(&TColumnZk::IsToolTipsStored)
      .Property("Visible", &TColumnZk::Visible, &TColumnZk::SetVisible, true)
      .Property("Width", &TColumnZk::Width, &TColumnZk::SetWidth)
      .Stored(&TColumnZk::IsWidthStored)
      .Property("WordWrap", &TColumnZk::WordWrap, &TColumnZk::SetWordWrap)
      .Stored(&TColumnZk::IsWordWrapStored)
      .Property("KeyList", &TColumnZk::KeyList, &TColumnZk::SetKeyList)
      .Stored(&TColumnZk::IsKeyListStored)
      .Property("NotInKeyListIndex", &TColumnZk::NotInKeyListIndex,
                &TColumnZk::SetNotInKeyListIndex, -1)
      .Property("PickList", &TColumnZk::PickList, &TColumnZk::SetPickList)
      .Stored(&TColumnZk::IsPickListStored)
      .Property("PopupMenu", &TColumnZk::PopupMenu, &TColumnZk::SetPopupMenu)
      .Property("ShowImageAndText", &TColumnZk::ShowImageAndText, &TColumnZk::SetShowImageAndText,
                false)
      .Property("OnGetCellParams", &TColumnZk::OnGetCellParams, &TColumnZk::SetOnGetCellParams)
      .Property("OnAdvDrawDataCell", &TColumnZk::OnAdvDrawDataCell, &TColumnZk::SetOnAdvDrawDataCell)
      .Property("OnUpdateData", &TColumnZk::OnUpdateData, &TColumnZk::SetOnUpdateData)
      .Property("OnEditButtonClick", &TColumnZk::OnEditButtonClick,
                &TColumnZk::SetOnEditButtonClick)
      .Property("OnEditButtonDown", &TColumnZk::OnEditButtonDown, &TColumnZk::SetOnEditButtonDown)
      .Property("OnNotInList", &TColumnZk::OnNotInList, &TColumnZk::SetOnNotInList)
      .Property("OnCheckDrawRequiredState", &TColumnZk::OnCheckDrawRequiredState,
                &TColumnZk::SetOnCheckDrawRequiredState)
      .Property("OnDropDownBoxCheckButton", &TColumnZk::OnDropDownBoxCheckButton,
                &TColumnZk::SetOnDropDownBoxCheckButton)
      .Property("OnDropDownBoxDrawColumnCell", &TColumnZk::OnDropDownBoxDrawColumnCell,
                &TColumnZk::SetOnDropDownBoxDrawColumnCell)
      .Property("OnDropDownBoxGetCellParams", &TColumnZk::OnDropDownBoxGetCellParams,
                &TColumnZk::SetOnDropDownBoxGetCellParams)
      .Property("OnDropDownBoxSortMarkingChanged", &TColumnZk::OnDropDownBoxSortMarkingChanged,
                &TColumnZk::SetOnDropDownBoxSortMarkingChanged)
      .Property("OnDropDownBoxTitleBtnClick", &TColumnZk::OnDropDownBoxTitleBtnClick,
                &TColumnZk::SetOnDropDownBoxTitleBtnClick);
}
REGISTER_CLASS(TDBGridColumnZk) {}
REGISTER_CLASS(TDBGridColumnsZk) {}

REGISTER_CLASS(TColumnDefValuesTitleZk) {
  Class.Property("Alignment", &TColumnDefValuesTitleZk::Alignment, &TColumnDefValuesTitleZk::SetAlignment)
      .Stored(&TColumnDefValuesTitleZk::IsAlignmentStored)
      .Property("Color", &TColumnDefValuesTitleZk::Color, &TColumnDefValuesTitleZk::SetColor)
      .Stored(&TColumnDefValuesTitleZk::IsColorStored)
      .Property("EndEllipsis", &TColumnDefValuesTitleZk::EndEllipsis,
                &TColumnDefValuesTitleZk::SetEndEllipsis, false)
      .Property("TitleButton", &TColumnDefValuesTitleZk::TitleButton,
                &TColumnDefValuesTitleZk::SetTitleButton, false)
      .Property("ToolTips", &TColumnDefValuesTitleZk::ToolTips,
                &TColumnDefValuesTitleZk::SetToolTips, false);
}
REGISTER_CLASS(TColumnFooterDefValuesZk) {
  Class.Property("ToolTips", &TColumnFooterDefValuesZk::ToolTips,
                 &TColumnFooterDefValuesZk::SetToolTips, false);
}
REGISTER_CLASS(TColumnDefValuesZk) {
  using D = TColumnDefValuesZk;
  // Footer and Title have no setter: they are sub-objects whose own properties stream inside them.
  Class.Property("AlwaysShowEditButton", &D::AlwaysShowEditButton, &D::SetAlwaysShowEditButton, false)
      .Property("AutoDropDown", &D::AutoDropDown, &D::SetAutoDropDown, false)
      .Property("DblClickNextVal", &D::DblClickNextVal, &D::SetDblClickNextVal, false)
      .Property("DropDownShowTitles", &D::DropDownShowTitles, &D::SetDropDownShowTitles, false)
      .Property("DropDownSizing", &D::DropDownSizing, &D::SetDropDownSizing, false)
      .Property("EndEllipsis", &TColumnDefValuesZk::EndEllipsis, &TColumnDefValuesZk::SetEndEllipsis, false)
      .Property("HighlightRequired", &D::HighlightRequired, &D::SetHighlightRequired, false)
      .Property("Layout", &D::Layout, &D::SetLayout, tlTop)
      .Property("Footer", &TColumnDefValuesZk::Footer, nullptr)
      .Property("Title", &TColumnDefValuesZk::Title, nullptr)
      .Property("ToolTips", &TColumnDefValuesZk::ToolTips, &TColumnDefValuesZk::SetToolTips, false);
}
REGISTER_CLASS(TDBGridZkColumnDefValuesZk) {}
