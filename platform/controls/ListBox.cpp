// ListBox.cpp - TCustomListBox: rows, selection, keys, type-ahead, owner draw and virtual data.
#include "platform/controls/StdCtrls.h"

#include <algorithm>

#include "platform/classes/InUse.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/controls/PublishedMembers.h"
#include "platform/controls/ScrollBars.h"
#include "platform/controls/StdCtrls_p.h"
#include "platform/controls/TrackedItems.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

// The published properties and their defaults: 16-pixel rows, unsorted, standard style, one column
// of vertical scrolling, single selection, and type-ahead on.
REGISTER_CLASS(TCustomListBox) {
  Class.Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight, 16)
      .Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted, false)
      .Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle, lbStandard)
      .Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems)
      .Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight,
                false)
      .Property("AutoComplete", &TCustomListBox::AutoComplete, &TCustomListBox::SetAutoComplete, true)
      .Property("Columns", &TCustomListBox::Columns, &TCustomListBox::SetColumns, 0)
      .Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect, false)
      .Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect,
                true)
      .Property("OnDrawItem", &TCustomListBox::OnDrawItem, &TCustomListBox::SetOnDrawItem);
}
REGISTER_CLASS(TListBox) {
  Class.Property("BorderStyle", &TListBox::BorderStyle, &TListBox::SetBorderStyle, bsSingle)
      .Property("OnData", &TListBox::OnData, &TListBox::SetOnData)
      .Property("OnDataObject", &TListBox::OnDataObject, &TListBox::SetOnDataObject);
  PublishWinControlMembers(Class);
  PublishBevelMembers(Class);
  PublishImeMembers(Class);
}

namespace {
// Type-ahead forgets what was typed after this pause.
constexpr unsigned TypeAheadResetMs = 2000;
}  // namespace

// FItems reports item moves to ItemsMoved through its constructor and every other change to
// ItemsChanged through SetOnChange, so indexes and the view follow the items.
TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner),
      FCanvas(std::make_unique<TControlCanvas>()),
      FItems(std::make_unique<TTrackedItems>([this](const TItemMoves& Moves) { ItemsMoved(Moves); })) {
  FCanvas->SetControl(this);
  FItems->SetOnChange([this](TObject*) { ItemsChanged(); });
  SetControlStyle({csSetCaption, csDoubleClicks, csOpaque});
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  SetBorderStyle(bsSingle);
}

// FItems is destroyed only after this body runs, so its change handler is removed first; a notice
// sent after that point would reach a list box whose destructor has already run.
TCustomListBox::~TCustomListBox() { FItems->SetOnChange(nullptr); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  // A list with columns scrolls sideways, so it gets a horizontal bar instead of a vertical one.
  Params.Style |= FColumns > 0 ? WS_HSCROLL : WS_VSCROLL;
}

void TCustomListBox::CreateWnd() {
  TWinControl::CreateWnd();
  UpdateScrollBar();
}

// ItemsChanged runs after any change to the items, the row height or the style. Indexes past the
// new end are dropped, the selection flags grow or shrink with the count, and SetTopIndex clamps
// the first shown row to the new range.
void TCustomListBox::ItemsChanged() {
  if (FItemIndex >= ItemCount()) FItemIndex = -1;
  if (FMultiSelect) FSelected.resize(size_t(ItemCount()), false);
  if (FAnchor >= ItemCount()) FAnchor = -1;
  SetTopIndex(FTopIndex);
  UpdateScrollBar();
  Invalidate();
}

// The selection, the focused item, the Shift anchor and the first item shown stay with their
// items; the first shown only through inserts and deletes, and not at the start of the list (a
// reordering keeps the view where it is, and a list shown from its start shows what comes
// first); when it went, the one that came up takes its place.
void TCustomListBox::ItemsMoved(const TItemMoves& Moves) {
  FItemIndex = Moves.Follow(FItemIndex);
  FAnchor = Moves.Follow(FAnchor);
  if (!Moves.Reordered && FTopIndex > 0)
    if (const int Top = Moves.Follow(FTopIndex); Top >= 0) FTopIndex = Top;
  if (FMultiSelect) Moves.Follow(FSelected, FItems->Count());
}

// A virtual list counts FCount, which only SetCount sets, instead of the stored items.
int TCustomListBox::ItemCount() const { return IsVirtual() ? FCount : FItems->Count(); }

void TCustomListBox::SetCount(int Value) {
  // A negative count is treated as an empty list.
  FCount = std::max(Value, 0);
  ItemsChanged();
}

String TCustomListBox::ItemText(int Index) const {
  // An index out of range gives an empty string. A virtual list asks OnData for the text on every
  // call, so nothing is cached.
  if (Index < 0 || Index >= ItemCount()) return String();
  if (!IsVirtual()) return FItems->Get(Index);
  String Data;
  // RaiseEvent takes a non-const sender, so a const read of the text has to cast.
  auto* Self = const_cast<TCustomListBox*>(this);
  RaiseEvent(Self, FOnData, Self, Index, Data);
  return Data;
}

void TCustomListBox::Clear() {
  FItems->Clear();
  FCount = 0;
  FItemIndex = -1;
  FTopIndex = 0;
  ItemsChanged();
}

void TCustomListBox::SetItemIndex(int Value) {
  // Any value outside -1 to count-1 clears the selection instead of raising.
  if (Value < -1 || Value >= ItemCount()) Value = -1;
  if (FItemIndex == Value) return;
  FItemIndex = Value;
  if (Value >= 0) {
    // Shown: the rows of one column, or the rows of all columns side by side.
    const int Shown = VisibleRows() * std::max(FColumns, 1);
    const int Step = FColumns > 0 ? VisibleRows() : 1;
    // With 5 visible rows and FTopIndex 0, selecting 7 sets the top to 7-5+1 = 3, so 7 shows in
    // the last row. With 2 columns, selecting 12 asks for 12-10+5 = 7, which SetTopIndex rounds
    // down to 5.
    if (Value < FTopIndex) SetTopIndex(Value);
    else if (Value >= FTopIndex + Shown) SetTopIndex(Value - Shown + Step);
  }
  Invalidate();
}

// With 23 items and 5 rows, a single column stops at top 18. Two columns of the 5 needed stop at
// (5-2)*5 = 15, the first item of the last pair of columns.
int TCustomListBox::MaxTopIndex() const {
  const int Rows = VisibleRows();
  if (FColumns <= 0) return std::max(0, ItemCount() - Rows);
  const int AllColumns = (ItemCount() + Rows - 1) / Rows;
  return std::max(0, AllColumns - FColumns) * Rows;
}

// The width is at least 1, so ItemAtPos never divides by zero; with no columns the whole client
// width counts as one column.
int TCustomListBox::ColumnWidth() const { return std::max(1, ClientWidth() / std::max(FColumns, 1)); }

void TCustomListBox::SetColumns(int Value) {
  Value = std::max(Value, 0);
  if (FColumns == Value) return;
  FColumns = Value;
  // The scroll bar style is fixed when the window is created, so a change between columns and no
  // columns needs a new window.
  if (HandleAllocated()) RecreateWnd();
  ItemsChanged();
}

// --- several selected --------------------------------------------------------------------------

void TCustomListBox::CheckIndex(int Index) const {
  if (Index < 0 || Index >= ItemCount())
    throw EListError(Format(u"List index out of bounds (%d)", {Index}));
}

void TCustomListBox::SetMultiSelect(bool Value) {
  FMultiSelect = Value;
  // Switching mode clears every flag and the anchor; FItemIndex is kept.
  FSelected.assign(Value ? size_t(ItemCount()) : 0, false);
  FAnchor = -1;
  Invalidate();
}

bool TCustomListBox::Selected(int Index) const {
  CheckIndex(Index);
  // In single selection only FItemIndex is selected.
  return FMultiSelect ? bool(FSelected[size_t(Index)]) : Index == FItemIndex;
}

void TCustomListBox::SetSelected(int Index, bool Value) {
  CheckIndex(Index);
  if (FMultiSelect) {
    FSelected[size_t(Index)] = Value;
    Invalidate();
  } else if (Value) {
    SetItemIndex(Index);
  } else if (FItemIndex == Index) {
    SetItemIndex(-1);
  }
}

int TCustomListBox::SelCount() const {
  // -1 means no count is kept because multiple selection is off.
  return FMultiSelect ? int(std::count(FSelected.begin(), FSelected.end(), true)) : -1;
}

void TCustomListBox::ClearSelection() {
  if (!FMultiSelect) return SetItemIndex(-1);
  std::fill(FSelected.begin(), FSelected.end(), false);
  Invalidate();
}

void TCustomListBox::SelectAll() {
  if (!FMultiSelect) return;
  std::fill(FSelected.begin(), FSelected.end(), true);
  Invalidate();
}

void TCustomListBox::SelectRange(int From, int To) {
  if (From > To) std::swap(From, To);
  // Both ends are included; the callers pass indexes that lie within FSelected.
  for (int I = From; I <= To; ++I) FSelected[size_t(I)] = true;
}

// Extended: a plain choice selects the item alone, Shift the range from the anchor (adding to
// the selection with Ctrl too), Ctrl toggles a clicked item and moves the anchor. Otherwise a
// click toggles and the keys only move the focus. Either way the item gets the focus.
void TCustomListBox::MultiSelectByUser(int Index, TShiftState Shift, bool Toggle) {
  const int Count = ItemCount();
  if (Count == 0) return;
  // Out-of-range targets from the keys land on the first or last item: Up from no selection asks
  // for -2 and gets 0.
  Index = std::clamp(Index, 0, Count - 1);
  const bool Ctrl = Shift.Contains(ssCtrl);
  if (!FExtendedSelect) {
    if (Toggle) FSelected[size_t(Index)] = !FSelected[size_t(Index)];
  } else if (Shift.Contains(ssShift) && FAnchor >= 0) {
    if (!Ctrl) std::fill(FSelected.begin(), FSelected.end(), false);
    SelectRange(FAnchor, Index);
  } else if (Ctrl) {
    if (Toggle) FSelected[size_t(Index)] = !FSelected[size_t(Index)];
    FAnchor = Index;
  } else {
    std::fill(FSelected.begin(), FSelected.end(), false);
    FSelected[size_t(Index)] = true;
    FAnchor = Index;
  }
  // Focus and Click follow every choice, even one that changed no selection flag.
  SetItemIndex(Index);
  Invalidate();
  Click();
}

void TCustomListBox::SetTopIndex(int Value) {
  // Columns always start at a multiple of the row count: with 5 rows a request for 12 becomes 10.
  if (FColumns > 0) Value -= Value % VisibleRows();   // whole columns
  Value = std::clamp(Value, 0, MaxTopIndex());
  if (FTopIndex == Value) return;
  FTopIndex = Value;
  UpdateScrollBar();
  Invalidate();
}

void TCustomListBox::SetItemHeight(int Value) {
  if (Value <= 0) return;
  FItemHeight = Value;
  ItemsChanged();
}

void TCustomListBox::SetStyle(TListBoxStyle Value) {
  FStyle = Value;
  ItemsChanged();
}

void TCustomListBox::SetSorted(bool Value) {
  FSorted = Value;
  FItems->SetSorted(Value);
}

void TCustomListBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TInUse Use(this);
  TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  SetTopIndex(FTopIndex);
  UpdateScrollBar();
}

int TCustomListBox::VisibleRows() const {
  // The count is at least one row, so the divisions and modulo that use it never see zero, even
  // when the list is shorter than one item.
  return std::max(1, ClientHeight() / std::max(FItemHeight, 1));
}

int TCustomListBox::ItemAtPos(TPoint P, bool Existing) const {
  const int Count = ItemCount();
  // With Existing false, a point outside the list or past the last item gives Count, a place just
  // after the end.
  if (P.Y < 0 || P.X < 0 || P.X >= ClientWidth()) return Existing ? -1 : Count;
  int Index = FTopIndex + P.Y / FItemHeight;
  if (FColumns > 0) {
    const int Row = P.Y / FItemHeight;
    if (Row >= VisibleRows()) return Existing ? -1 : Count;
    // In columns the index grows by a whole column per column width: 5 rows, a 100-pixel column,
    // top 0 and the point (150, 32) with 16-pixel rows give 0 + 1*5 + 2 = 7.
    Index = FTopIndex + P.X / ColumnWidth() * VisibleRows() + Row;
  }
  if (Index < Count) return Index;
  return Existing ? -1 : Count;
}

TRect TCustomListBox::ItemRect(int Index) const {
  const int Offset = Index - FTopIndex;
  if (FColumns <= 0) return Rect(0, Offset * FItemHeight, ClientWidth(), (Offset + 1) * FItemHeight);
  const int Rows = VisibleRows();
  // Items above the top use floor division: Offset -1 with 5 rows gives column -1, row 4, just
  // left of the first shown column.
  const int Column = Offset >= 0 ? Offset / Rows : -((Rows - 1 - Offset) / Rows);
  const int Row = Offset - Column * Rows;
  const int Width = ColumnWidth();
  return Rect(Column * Width, Row * FItemHeight, (Column + 1) * Width, (Row + 1) * FItemHeight);
}

void TCustomListBox::UpdateScrollBar() {
  if (!HandleAllocated()) return;
  // A list box created without WS_VSCROLL never shows its own bar.
  TCreateParams Params;
  // CreateParams gives the style the window was created with, which tells which bar exists.
  CreateParams(Params);
  SCROLLINFO Info;
  Info.fMask = SIF_ALL;
  Info.nMin = 0;
  if (FColumns > 0) {   // by columns
    const int Rows = VisibleRows();
    // The range is counted in columns: 23 items in 5 rows give nMax 4, a page of FColumns, and the
    // top's column as the position.
    Info.nMax = std::max((ItemCount() + Rows - 1) / Rows - 1, 0);
    Info.nPage = unsigned(FColumns);
    Info.nPos = FTopIndex / Rows;
    if (Params.Style & WS_HSCROLL) SetScrollInfo(this, SB_HORZ, Info, true);
    return;
  }
  if (!(Params.Style & WS_VSCROLL)) return;
  Info.nMax = std::max(ItemCount() - 1, 0);
  Info.nPage = unsigned(VisibleRows());
  Info.nPos = FTopIndex;
  SetScrollInfo(this, SB_VERT, Info, true);
}

// --- user selection ---------------------------------------------------------------------------

void TCustomListBox::SelectByUser(int Index) {
  const int Count = ItemCount();
  if (Count == 0) return;
  Index = std::clamp(Index, 0, Count - 1);
  // Choosing the item that is already selected fires no Click.
  if (Index == FItemIndex) return;
  SetItemIndex(Index);
  Click();
}

void TCustomListBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (Button == mbLeft) {
    if (CanFocus() && !Focused()) SetFocus();
    const int Index = ItemAtPos({X, Y}, true);
    // A click in MultiSelect toggles the item, or in extended mode selects it as the keys would.
    if (Index >= 0 && FMultiSelect) MultiSelectByUser(Index, Shift, true);
    else if (Index >= 0) SelectByUser(Index);
  }
  TWinControl::MouseDown(Button, Shift, X, Y);
}

void TCustomListBox::MouseMove(TShiftState Shift, int X, int Y) {
  if (Shift.Contains(ssLeft) && MouseCapture()) {
    // Y is clamped, so a drag above or below the list picks the first or last visible row; X is
    // not clamped, so a drag out to the side selects nothing.
    const int Index = ItemAtPos({X, std::clamp(Y, 0, ClientHeight() - 1)}, true);
    const bool Moved = Index >= 0 && Index != FItemIndex;
    if (Moved && !FMultiSelect) SelectByUser(Index);
    // Dragging stretches the range from the anchor.
    else if (Moved && FExtendedSelect) MultiSelectByUser(Index, Shift + TShiftState{ssShift}, false);
  }
  TWinControl::MouseMove(Shift, X, Y);
}

void TCustomListBox::KeyDown(Word& Key, TShiftState Shift) {
  TWinControl::KeyDown(Key, Shift);
  // A page keeps one row of overlap, so 5 visible rows move by 4; in columns a page is every item
  // on view.
  const int Page = FColumns > 0 ? VisibleRows() * FColumns : std::max(VisibleRows() - 1, 1);
  int To;
  switch (Key) {
    case VK_UP: To = FItemIndex - 1; break;
    case VK_DOWN: To = FItemIndex + 1; break;
    case VK_PRIOR: To = FItemIndex - Page; break;
    case VK_NEXT: To = FItemIndex + Page; break;
    case VK_HOME: To = 0; break;
    case VK_END: To = ItemCount() - 1; break;
    case VK_LEFT:   // a column back or on
    case VK_RIGHT:
      if (FColumns <= 0) return;
      To = FItemIndex + (Key == VK_LEFT ? -VisibleRows() : VisibleRows());
      // Left or Right past either end of the list leaves the focus where it is.
      if (To < 0 || To >= ItemCount()) To = FItemIndex;
      break;
    default: return;
  }
  if (FMultiSelect) MultiSelectByUser(To, Shift, false);
  else SelectByUser(To);
  // Setting Key to 0 keeps the handled key from going further.
  Key = 0;
}

// Type-ahead: the typed prefix selects the first item starting with it.
void TCustomListBox::KeyPress(Char& Key) {
  TWinControl::KeyPress(Key);
  // In plain MultiSelect, Space is the only way to toggle an item from the keyboard.
  if (FMultiSelect && !FExtendedSelect && Key == u' ') {   // Space toggles the focused item
    if (FItemIndex >= 0) MultiSelectByUser(FItemIndex, {}, true);
    Key = 0;
    return;
  }
  // Control characters end here; only Backspace also forgets the typed prefix.
  if (!FAutoComplete || Key < u' ') {
    if (Key == VK_BACK) FTypeAhead.clear();
    return;
  }
  const unsigned Now = GetTickCount();
  // The unsigned subtraction stays right when the tick count wraps around. Typing "b" then "o"
  // within 2 seconds searches for "BO"; after a longer pause the search starts again with "O".
  if (Now - FTypeAheadTime > TypeAheadResetMs) FTypeAhead.clear();
  FTypeAheadTime = Now;
  FTypeAhead += Key;
  const int Found = IndexOfPrefix(FTypeAhead);
  if (Found >= 0 && FMultiSelect) MultiSelectByUser(Found, {}, false);
  else if (Found >= 0) SelectByUser(Found);
  Key = 0;
}

int TCustomListBox::IndexOfPrefix(const String& Prefix) const {
  // The match ignores case and stops at the first item; a virtual list raises OnData for each item
  // tested.
  const String Wanted = AnsiUpperCase(Prefix);
  for (int I = 0; I < ItemCount(); ++I)
    if (AnsiUpperCase(ItemText(I)).compare(0, Wanted.size(), Wanted) == 0) return I;
  return -1;
}

void TCustomListBox::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_GETDLGCODE: Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; return;
    case LB_GETCURSEL: Message.Result = FItemIndex; return;
    case LB_SETCURSEL: SetItemIndex(int(std::intptr_t(Message.WParam))); return;
    case LB_GETTOPINDEX: Message.Result = FTopIndex; return;
    case LB_SETTOPINDEX: SetTopIndex(int(Message.WParam)); return;
    case LB_GETITEMHEIGHT: Message.Result = FItemHeight; return;
    case WM_VSCROLL: {
      // A nonzero LParam names a scroll bar control, so only the list's own bar scrolls the rows
      // here.
      if (Message.LParam) {   // a child scroll bar's notice: reflected to it
        TWinControl::Dispatch(Message);
        return;
      }
      // A page keeps one row of overlap; the position is computed by ScrollCodePos and clamped
      // again by SetTopIndex.
      const int Page = std::max(VisibleRows() - 1, 1);
      if (const std::optional<int> Top = ScrollCodePos(LOWORD(Message.WParam), FTopIndex, 1, Page,
                                                       SmallInt(HIWORD(Message.WParam)), 0, ItemCount()))
        SetTopIndex(*Top);
      return;
    }
    case WM_HSCROLL: {
      if (Message.LParam || FColumns <= 0) {
        TWinControl::Dispatch(Message);
        return;
      }
      const int Rows = VisibleRows();
      if (const std::optional<int> Column =
              ScrollCodePos(LOWORD(Message.WParam), FTopIndex / Rows, 1, FColumns,
                            SmallInt(HIWORD(Message.WParam)), 0, (ItemCount() + Rows - 1) / Rows))
        SetTopIndex(*Column * Rows);
      return;
    }
    case CM_MOUSEWHEEL: {
      TCMMouseWheel W{Message};
      const int Step = FColumns > 0 ? VisibleRows() : 3;   // a column, or three rows
      // Each notch of 120 moves three rows, or one column: a delta of 240 scrolls up 6 rows, a
      // negative one scrolls down, and part of a notch truncates to no move.
      SetTopIndex(FTopIndex - W.WheelDelta() / WHEEL_DELTA * Step);
      Message.Result = 1;
      return;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      TWinControl::Dispatch(Message);
      Invalidate();
      return;
    case WM_LBUTTONDBLCLK:
      TWinControl::Dispatch(Message);
      DblClick();
      return;
    default: TWinControl::Dispatch(Message);
  }
}

// --- painting ------------------------------------------------------------------------------------

void TCustomListBox::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  const bool OwnerDraw = FStyle == lbOwnerDrawFixed || FStyle == lbOwnerDrawVariable ||
                         FStyle == lbVirtualOwnerDraw;
  // An owner-draw style without an OnDrawItem handler falls back to the default drawing.
  if (OwnerDraw && FOnDrawItem) {
    RaiseEvent(this, FOnDrawItem, this, Index, Rect, State);
    return;
  }
  TCanvas* C = FCanvas.get();
  // The fill uses the brush PaintWindow set, the highlight for a selected item and the list's
  // colour otherwise.
  C->FillRect(Rect);
  TRect T = Rect;
  // Right to left the text stands at the right end, read right to left.
  if (UseRightToLeftAlignment()) T.Right -= 2;
  else T.Left += 2;
  C->Brush()->SetStyle(bsClear);
  DrawText(C, ItemText(Index), T, DrawTextBiDiModeFlags(DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX));
  C->Brush()->SetStyle(bsSolid);
}

void TCustomListBox::PaintWindow(HDC DC) {
  TCanvasPaintScope Scope(FCanvas.get(), DC, Font(), Color());
  TCanvas* C = FCanvas.get();
  C->FillRect(ClientRect());
  // One row more than fit, partly shown; in columns, one column more.
  const int Rows = VisibleRows();
  // One row more than fits is drawn, so a partly shown last row appears; with 5 rows and 2 columns
  // that is 15 items.
  const int Shown = FColumns > 0 ? Rows * (FColumns + 1) : Rows + 1;
  const int Last = std::min(ItemCount(), FTopIndex + Shown);
  for (int I = FTopIndex; I < Last; ++I) {
    TOwnerDrawState State;
    const bool Selected = FMultiSelect ? bool(FSelected[size_t(I)]) : I == FItemIndex;
    if (Selected) State << odSelected;
    // In single selection the focused item is always the selected one; in MultiSelect it gets the
    // focus rectangle even when it is not selected.
    if (I == FItemIndex && Focused() && (Selected || FMultiSelect)) State << odFocused;
    if (!IsEnabledInTree()) State << odDisabled;
    C->Font()->Assign(Font());
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(Selected ? clHighlight : Color());
    // The font is assigned again at the start of each item, so the highlight text colour never
    // carries over to the next row.
    if (Selected) C->Font()->SetColor(clHighlightText);
    const TRect R = ItemRect(I);
    DrawItem(I, R, State);
    if (State.Contains(odFocused)) DrawFocusRect(C, R);
  }
}
