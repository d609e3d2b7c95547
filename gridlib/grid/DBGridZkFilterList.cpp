// DBGridZkFilterList.cpp - the filter cell's drop-down list: its entries' objects, filling it,
// and the filter editor's opening and closing of it.
#include "gridlib/grid/DBGridZkFilterList.h"

#include <algorithm>
#include <memory>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkColumnFilter.h"
#include "gridlib/grid/DBGridZkFeatures.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZkSimpleFilterDlg.h"
#include "gridlib/toolkit/ButtonPaintZk.h"
#include "gridlib/toolkit/DropDownZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "gridlib/toolkit/ToolCtrlsZk.h"
#include "platform/controls/WinApi.h"

namespace {

// One object per entry kind, shared by every list: each entry stores a pointer to one of these, so
// a single sort, line, command or value object draws and acts on every row of its kind in every
// list. The two sort objects differ only by their marker, and the command objects only by their
// type.
struct TSharedItems {
  TPopupListboxItemZkSort SortUp{smUpZk}, SortDown{smDownZk};
  TPopupListboxItemZkLine Line;
  TPopupListboxItemZkSpec Clear{ptFilterSpecItemClearFilter}, Apply{ptFilterApply},
      Dialog{ptFilterSpecItemDialog}, All{ptFilterSpecItemAll}, NotEmpties{ptFilterSpecItemNotEmties},
      Empties{ptFilterSpecItemEmpties};
  TPopupListboxItemZkData Data;
};
// Created on the first call to Items() and released by DBGridZkFilterListFinalize. Entries added
// to any list point into this object, so it has to outlive the lists it filled.
std::unique_ptr<TSharedItems> GItems;

// Every later call returns the same instance. TPopupListboxItemZkSort::Execute depends on that
// when it compares this with &Items().SortUp.
TSharedItems& Items() {
  if (!GItems) GItems = std::make_unique<TSharedItems>();
  return *GItems;
}

// Width in pixels of the column that holds the check box or sort triangle. Entry text starts two
// pixels past it.
const int CheckColumnWidth = 16;

// Null when there is no list, or when the list's owner is not a filter editor, for example the
// grid that owns the in-title list.
TInplaceFilterEditZk* EditorOf(TPopupListboxZk* List) {
  return List ? dynamic_cast<TInplaceFilterEditZk*>(List->Owner()) : nullptr;
}

// The entries of a right-to-left grid's lists read from the right: the check-box-wide column
// at the right end, the text right-aligned left of it.
bool ListMirrored(TPopupListboxZk* List) {
  // A missing column or grid counts as not mirrored.
  TColumnZk* Column = FilterListColumn(List);
  return Column && Column->Grid() && Column->Grid()->UseRightToLeftAlignment();
}

// For R = (100, 0, 300, 20) the column is (100, 0, 116, 20), or (284, 0, 300, 20) when mirrored.
TRect CheckColumnOf(TPopupListboxZk* List, const TRect& R) {
  return ListMirrored(List) ? Rect(R.Right - CheckColumnWidth, R.Top, R.Right, R.Bottom)
                            : Rect(R.Left, R.Top, R.Left + CheckColumnWidth, R.Bottom);
}

// Cuts the check column plus two pixels from R, fills the rest with the current brush, and centres
// the text vertically using the height of "Wg" as the line height. For example, a row 20 high with
// a text height of 14 puts the text at R.Top + 3.
void DrawTextAfterColumn(TPopupListboxZk* Sender, int ItemIndex, TRect R) {
  const bool Mirrored = ListMirrored(Sender);
  if (Mirrored) R.Right -= CheckColumnWidth + 2;
  else R.Left += CheckColumnWidth + 2;
  TCanvas* C = Sender->Canvas();
  C->FillRect(R);
  const String& Text = Sender->Items()->Strings(ItemIndex);
  const int Y = R.Top + (R.Height() - C->TextHeight(u"Wg")) / 2;
  // Mirrored text is right-aligned so it ends at R.Right, and it is drawn in right-to-left reading
  // order.
  if (Mirrored) C->ExtTextOut(R.Right - C->TextWidth(Text), Y, ETO_RTLREADING, nullptr, Text);
  else C->TextOut(R.Left, Y, Text);
}

}  // namespace

// The grid owns the in-title list, so that list's column is the one recorded when it dropped down.
// The editor owns its own list and knows its column. Any other owner gives null.
TColumnZk* FilterListColumn(TPopupListboxZk* List) {
  if (auto* Grid = List ? dynamic_cast<TCustomDBGridZk*>(List->Owner()) : nullptr)
    return Grid->STFilter()->InTitleColumn;
  TInplaceFilterEditZk* E = EditorOf(List);
  return E ? E->Column() : nullptr;
}

// --- the list dropped from a title ----------------------------------------------------------------

namespace {

// Builds the in-title list once per grid and caches it in InTitleListbox. Later calls return the
// cached list, so the handlers below are attached only once.
TPopupListboxZk* InTitleListbox(TCustomDBGridZk* Grid) {
  TSTDBGridZkFilter* F = Grid->STFilter();
  if (F->InTitleListbox) return F->InTitleListbox;
  auto* List = new TPopupListboxZk(Grid);
  List->SetVisible(false);
  List->SetParent(Grid);
  List->SetUseItemObjects(true);
  // A left-button release closes the list only when the list reports it should. A release inside
  // the client area runs the highlighted entry; a release outside only closes.
  List->SetOnMouseUp([Grid, List](TObject*, TMouseButton Button, TShiftState, int X, int Y) {
    if (Button == mbLeft && List->IsMouseUpCloseListbox())
      CloseInTitleFilterList(Grid, List->ClientRect().Contains({X, Y}));
  });
  // Enter closes the list and runs the highlighted entry; Escape closes it without running
  // anything. Key is zeroed so the list does not handle these keys itself.
  List->SetOnKeyDown([Grid](TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE || Key == VK_RETURN) {
      const bool Run = Key == VK_RETURN;
      Key = 0;
      CloseInTitleFilterList(Grid, Run);
    }
  });
  // Space acts on the highlighted entry. EnterNotClearData is set first, so a value entry toggles
  // its own tick and keeps the others. Entries that close on execute, such as sort and command
  // entries, close the list and are run by the close.
  List->SetOnKeyPress([Grid, List](TObject*, Char& Key) {
    if (Key != u' ') return;
    Key = 0;
    const int I = List->ItemIndex();
    TPopupListboxItemZk* Item = I >= 0 ? List->ItemObject(I) : nullptr;
    TColumnZk* Column = Grid->STFilter()->InTitleColumn;
    if (!Item || !Column) return;
    Column->STFilter()->EnterNotClearData = true;
    if (Item->CloseOnExecute(List, I)) CloseInTitleFilterList(Grid, true);
    else Item->Execute(List, I, TPoint{-1, -1}, KeyboardShiftState());
  });
  // A click anywhere outside the list closes it without running the highlighted entry.
  List->Link().SetOnOutsideClick([Grid](HWND, TPoint) {
    CloseInTitleFilterList(Grid, false);
    return false;
  });
  F->InTitleListbox = List;
  return List;
}

}  // namespace

// True only while the cached list exists and is open.
bool InTitleFilterListVisible(TCustomDBGridZk* Grid) {
  TPopupListboxZk* List = Grid->STFilter()->InTitleListbox;
  return List && List->Link().IsOpen();
}

// Forwards the wheel message to whichever filter list is open, checking the in-title list before
// the editor's list. Returns false when neither list is open.
bool WheelToOpenFilterList(TCustomDBGridZk* Grid, TMessage& Message) {
  TSTDBGridZkFilter* F = Grid->STFilter();
  TWinControl* List = nullptr;
  if (InTitleFilterListVisible(Grid)) List = F->InTitleListbox;
  else if (F->FilterEdit && F->FilterEdit->ListVisible()) List = F->FilterEdit->PopupListbox();
  if (!List) return false;
  List->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam);
  return true;
}

void DropDownInTitleFilter(TCustomDBGridZk* Grid, TColumnZk* Column) {
  // A null or hidden column closes any open in-title list instead of dropping a new one.
  if (!Column || !Column->Visible()) return CloseInTitleFilterList(Grid, false);
  DropDownInTitleFilter(Grid, Column, FilterCellClientRect(Grid, Column));
}

void DropDownInTitleFilter(TCustomDBGridZk* Grid, TColumnZk* Column, const TRect& Title) {
  // Closes the previous list without running its entry, so at most one in-title list is open at a
  // time.
  CloseInTitleFilterList(Grid, false);
  if (!Column) return;
  TPopupListboxZk* List = InTitleListbox(Grid);
  TSTColumnFilterZk* Filter = Column->STFilter();
  List->Items()->Clear();
  List->SetColor(Grid->Color());
  List->SetFont(Grid->Font());
  // The width starts at the column filter's remembered width and only grows to fit the command
  // texts. The list ends up at least as wide as the column.
  int Width = Filter->DropDownListWidth();
  FillSTFilterListValues(Grid, Column, List->Items(), Width, List);
  List->SetWidth(std::max(Width, Column->Width()));
  // FilterListColumn reads this for the grid-owned list, so every entry draws for and acts on this
  // column from now on.
  Grid->STFilter()->InTitleColumn = Column;
  Filter->UpdateListCheckingState(List->Items());
  List->SetItemHeight(List->GetTextHeight());
  // The remembered row count is clamped to at least 1 and at most the number of entries, itself at
  // least 1. For example, 17 saved rows with 5 entries give 5 rows, and 0 saved rows with no
  // entries give 1.
  List->SetRowCount(std::min(std::max(Filter->DropDownListRows(), 1), std::max(List->Items()->Count(), 1)));
  // Under the title (above it when there is more room there, within the monitor); right to
  // left it hangs from the title's right end, as the cell editor's lists do.
  const TPoint TopLeft = Grid->ClientToScreen({Title.Left, Title.Top});
  TPoint Pos;
  PlaceDropDownAtRect(Bounds(TopLeft.X, TopLeft.Y, Title.Width(), Title.Height()), List,
                      Grid->UseRightToLeftAlignment() ? 1 : 0, Pos);
  List->Link().Open(Pos);
  List->SizeGrip()->SetVisible(true);
  // Cleared for each opening, so CloseInTitleFilterList stores a size only if the user dragged the
  // grip this time.
  List->SetSizeGripResized(false);
  // Each opening starts with the flag off, so the first value the keyboard runs replaces the ticks
  // instead of adding to them.
  Filter->EnterNotClearData = false;
  // Repaints the title row so the button is drawn in its open state.
  Grid->InvalidateRow(0);
}

void CloseInTitleFilterList(TCustomDBGridZk* Grid, bool Execute) {
  TSTDBGridZkFilter* F = Grid->STFilter();
  TPopupListboxZk* List = F->InTitleListbox;
  TColumnZk* Column = F->InTitleColumn;
  // While a value entry's Execute is running, close requests are ignored so the list stays open
  // during ticking.
  if (Column && Column->STFilter()->InFilterListBox) return;
  if (!List || !List->Link().IsOpen()) {
    // When nothing is open, the only work left is forgetting the group panel level.
    F->InTitleGroupLevel = nullptr;
    return;
  }
  ReleaseCapture();
  List->Link().Close();
  // The size is saved only when the grip was dragged during this opening.
  if (Column && List->SizeGripResized()) {
    Column->STFilter()->SetDropDownListRows(List->RowCount());
    Column->STFilter()->SetDropDownListWidth(List->Width());
  }
  Grid->Invalidate();
  // The highlighted entry runs after the list has closed and the grid has been invalidated.
  // InTitleGroupLevel is cleared on every path, including when the entry throws, because the sort
  // entry reads it while it runs.
  const int I = List->ItemIndex();
  try {
    if (Execute && I >= 0)
      if (TPopupListboxItemZk* Item = List->ItemObject(I)) Item->Execute(List, I, TPoint{-1, -1}, {});
  } catch (...) {
    F->InTitleGroupLevel = nullptr;
    throw;
  }
  F->InTitleGroupLevel = nullptr;
}

// --- the entries ----------------------------------------------------------------------------------

bool TDBGridFilterPopupListboxItemZk::CanShowFocus(TPopupListboxZk*, int) { return false; }

// Fills the check column and draws a triangle in the font colour. For the ascending marker with
// its centre at (8, 10), the base runs from (5, 12) to (11, 12) and the apex is at (8, 8); the
// descending marker is the same triangle flipped. The brush is then reset to the list colour for
// the text part.
void TPopupListboxItemZkSort::DrawItem(TPopupListboxZk* Sender, int ItemIndex, const TRect& ARect,
                                       TOwnerDrawState) {
  TCanvas* C = Sender->Canvas();
  const TRect Mark = CheckColumnOf(Sender, ARect);
  C->FillRect(Mark);
  // A small triangle pointing the way of the order.
  const int X = (Mark.Left + Mark.Right) / 2, Y = (Mark.Top + Mark.Bottom) / 2;
  const TColor Text = C->Font()->Color();
  C->Pen()->SetColor(Text);
  C->Brush()->SetColor(Text);
  if (FSortState == smUpZk) C->Polygon({{X - 3, Y + 2}, {X + 3, Y + 2}, {X, Y - 2}});
  else C->Polygon({{X - 3, Y - 2}, {X + 3, Y - 2}, {X, Y + 2}});
  C->Brush()->SetColor(Sender->Color());
  DrawTextAfterColumn(Sender, ItemIndex, ARect);
}

// A null column or grid makes this do nothing. When a group panel level is recorded, the identity
// of the shared object picks ascending or descending for that level, and the title's marker is
// left alone.
void TPopupListboxItemZkSort::Execute(TPopupListboxZk* Sender, int, TPoint, TShiftState) {
  TColumnZk* Column = FilterListColumn(Sender);
  if (!Column || !Column->Grid()) return;
  // A group panel box's list orders its level as the entry's caption reads.
  if (TGridDataGroupLevelZk* Level = Column->Grid()->STFilter()->InTitleGroupLevel) {
    Level->SetSortOrder(this == &Items().SortUp ? soAscZk : soDescZk);
    return;
  }
  Column->Title()->SetSortMarker(FSortState);
  Column->Grid()->SortMarkingChanged();
}

// Fills the whole row with the list colour and draws a silver horizontal line through its middle.
void TPopupListboxItemZkLine::DrawItem(TPopupListboxZk* Sender, int, const TRect& ARect,
                                       TOwnerDrawState) {
  TCanvas* C = Sender->Canvas();
  C->Brush()->SetColor(Sender->Color());
  C->FillRect(ARect);
  C->Pen()->SetColor(clSilver);
  const int Y = (ARect.Top + ARect.Bottom) / 2;
  C->MoveTo(ARect.Left, Y);
  C->LineTo(ARect.Right, Y);
}

void TPopupListboxItemZkLine::MouseUp(TPopupListboxZk*, int, TPoint, TMouseButton, TShiftState,
                                      bool& IsCloseListbox) {
  IsCloseListbox = false;   // the line keeps the list open
}

// The check column is painted in the list colour with no mark. The brush colour that was in effect
// before drawing, such as a selection colour, is restored for the text part.
void TPopupListboxItemZkSpec::DrawItem(TPopupListboxZk* Sender, int ItemIndex, const TRect& ARect,
                                       TOwnerDrawState) {
  const TRect Column = CheckColumnOf(Sender, ARect);
  TCanvas* C = Sender->Canvas();
  const TColor Text = C->Brush()->Color();
  C->Brush()->SetColor(Sender->Color());
  C->FillRect(Column);
  C->Brush()->SetColor(Text);
  DrawTextAfterColumn(Sender, ItemIndex, ARect);
}

// A null column or grid makes this do nothing. The dialog entry first stores a visible editor's
// text, so the dialog starts from it. It then applies the row only if the dialog returns true
// under instant apply, and it returns before the general apply below.
void TPopupListboxItemZkSpec::Execute(TPopupListboxZk* Sender, int, TPoint, TShiftState) {
  TColumnZk* Column = FilterListColumn(Sender);
  TCustomDBGridZk* G = Column ? Column->Grid() : nullptr;
  if (!G) return;
  TSTColumnFilterZk* Filter = Column->STFilter();
  switch (FType) {
    case ptFilterSpecItemClearFilter: G->ClearFilter(); break;
    case ptFilterSpecItemAll: Filter->SetExpressionStr(u""); break;
    case ptFilterSpecItemEmpties: Filter->SetExpressionStr(u"=Null"); break;
    case ptFilterSpecItemNotEmties: Filter->SetExpressionStr(u"<>Null"); break;
    case ptFilterApply: G->ApplyFilterRow(); break;
    case ptFilterSpecItemDialog: {
      TSTDBGridZkFilter* F = G->STFilter();
      if (F->FilterEdit && F->FilterEdit->Visible())
        Filter->ApplyExpressionText(F->FilterEdit->Text());
      if (ShowColumnFilterDialog(Column) && F->InstantApply()) G->ApplyFilterRow();
      return;
    }
  }
  // Clearing always applies afterwards. The other commands apply when the grid's center applies
  // filters on close-up, or when instant apply is on.
  const bool CloseUpApplies = G->Center() && G->Center()->FilterEditCloseUpApplyFilter();
  if (FType == ptFilterSpecItemClearFilter || CloseUpApplies || G->STFilter()->InstantApply())
    G->ApplyFilterRow();
}

// The tick comes from the column's check vector at this row's index; an index past the vector's
// end counts as unticked. The box is drawn pressed while this row is the one under a left
// mouse-down.
void TPopupListboxItemZkData::DrawItem(TPopupListboxZk* Sender, int ItemIndex, const TRect& ARect,
                                       TOwnerDrawState State) {
  TColumnZk* Column = FilterListColumn(Sender);
  bool Checked = false;
  bool Pressed = false;
  if (Column) {
    auto& Checks = Column->STFilter()->ListValuesCheckingState();
    Checked = ItemIndex < static_cast<int>(Checks.size()) && Checks[ItemIndex];
    Pressed = Column->STFilter()->PopupListboxDownIndex == ItemIndex;
  }
  TCanvas* C = Sender->Canvas();
  const TColor Text = C->Brush()->Color();
  const TRect Box = CheckColumnOf(Sender, ARect);
  C->Brush()->SetColor(Sender->Color());
  C->FillRect(Box);
  PaintEditButtonCached(C, Box, Sender->Color(), Checked ? cbChecked : cbUnchecked, true,
                        State.Contains(odSelected), true, Pressed ? 1 : 0, bcsCheckboxZk);
  C->Brush()->SetColor(Text);
  DrawTextAfterColumn(Sender, ItemIndex, ARect);
}

// Remembers the row pressed with the left button, so that releasing on the same row toggles it.
void TPopupListboxItemZkData::MouseDown(TPopupListboxZk* Sender, int ItemIndex, TPoint,
                                        TMouseButton Button, TShiftState) {
  TColumnZk* Column = FilterListColumn(Sender);
  if (!Column || Button != mbLeft) return;
  Column->STFilter()->PopupListboxDownIndex = ItemIndex;
  Sender->InvalidateIndex(ItemIndex);
}

// Moving the mouse off the pressed row cancels the press: that row is repainted unpressed and the
// index is forgotten. Moving back onto the row does not restore the press.
void TPopupListboxItemZkData::MouseMove(TPopupListboxZk* Sender, int ItemIndex, TPoint,
                                        TShiftState) {
  TColumnZk* Column = FilterListColumn(Sender);
  if (!Column) return;
  int& Down = Column->STFilter()->PopupListboxDownIndex;
  if (Down >= 0 && Down != ItemIndex) {
    Sender->InvalidateIndex(Down);
    Down = -1;
  }
}

// Never closes the list. The row toggles only when the release is on the pressed row.
// EnterNotClearData is set before the toggle, so clicks add to the ticks, and it stays set so a
// later Enter applies the ticks as they stand.
void TPopupListboxItemZkData::MouseUp(TPopupListboxZk* Sender, int ItemIndex, TPoint InItemPos,
                                      TMouseButton, TShiftState Shift, bool& IsCloseListbox) {
  IsCloseListbox = false;
  TColumnZk* Column = FilterListColumn(Sender);
  if (!Column) return;
  TSTColumnFilterZk* Filter = Column->STFilter();
  if (Filter->PopupListboxDownIndex == ItemIndex) {
    Filter->EnterNotClearData = true;
    Execute(Sender, ItemIndex, InItemPos, Shift);
    Sender->SetItemIndex(ItemIndex);
  }
  Filter->PopupListboxDownIndex = -1;
  Sender->InvalidateIndex(ItemIndex);
}

// An index outside the check vector is ignored. The guard clears InFilterListBox on every exit,
// including a throw from CheckedValuesToFilter. While the flag is set, close requests are ignored
// and the editor only takes the new text.
void TPopupListboxItemZkData::Execute(TPopupListboxZk* Sender, int ItemIndex, TPoint,
                                      TShiftState) {
  TColumnZk* Column = FilterListColumn(Sender);
  if (!Column) return;
  TSTColumnFilterZk* Filter = Column->STFilter();
  auto& Checks = Filter->ListValuesCheckingState();
  if (ItemIndex < 0 || ItemIndex >= static_cast<int>(Checks.size())) return;
  struct TInList {
    TSTColumnFilterZk* F;
    ~TInList() { F->InFilterListBox = false; }
  } Guard{Filter};
  Filter->InFilterListBox = true;
  // Without the flag, the other ticks are cleared first, so this value becomes the only one. With
  // ticks [1,0,1], running index 1 gives [0,1,0]; with the flag set it gives [1,1,1].
  if (!Filter->EnterNotClearData) std::fill(Checks.begin(), Checks.end(), false);
  Checks[ItemIndex] = !Checks[ItemIndex];
  CheckedValuesToFilter(Filter, Sender->Items());
  Sender->Invalidate();
}

// --- filling --------------------------------------------------------------------------------------

void StandardFillSTFilterListCommandValues(TCustomDBGridZk* Grid, TColumnZk* Column, TStrings* List) {
  TSharedItems& S = Items();
  // The two sort entries and the separator appear only when the grid marks sorting automatically
  // and the title acts as a button.
  if (Grid->OptionsZk().Contains(dghAutoSortMarking) && Column->Title()->TitleButton()) {
    List->AddObject(u"(Сортировка по возрастанию)", &S.SortUp);
    List->AddObject(u"(Сортировка по убыванию)", &S.SortDown);
    List->AddObject(u"-", &S.Line);
  }
  List->AddObject(u"(Очистить фильтр)", &S.Clear);
  // The apply entry is added only when instant apply is off.
  if (!Grid->STFilter()->InstantApply()) List->AddObject(u"(Применить фильтр)", &S.Apply);
  List->AddObject(u"(Условие...)", &S.Dialog);
  List->AddObject(u"(Все)", &S.All);
  List->AddObject(u"(Не пустые)", &S.NotEmpties);
  List->AddObject(u"(Пустые)", &S.Empties);
}

void StandardFillSTFilterListDataValues(TCustomDBGridZk* Grid, TColumnZk* Column, TStrings* List) {
  IMemTableDataFieldValueListZk* Values = Column->GetCurrentFieldValueList();
  if (Values) {
    TSTColumnFilterZk* Own = Column->STFilter();
    // To list only the values that pass the other columns' conditions, the column's own condition
    // is switched off quietly while the grid's filter string is built. It is then restored, also
    // when building throws.
    TSTFilterExpressionZk Saved = Own->Expression();
    TSTFilterExpressionZk Off = Saved;
    // Setting both the operator and the relation to foNon keeps this column out of the built
    // string.
    Off.Operator1 = Off.Relation = foNon;
    String Others;
    Own->SetExpressionQuietly(Off);
    try {
      BuildGridFilterString(Grid, BuildFilterCondition, nullptr, false, true, Others);
    } catch (...) {
      Own->SetExpressionQuietly(Saved);
      throw;
    }
    Own->SetExpressionQuietly(Saved);
    Values->SetFilter(Others);
    TStrings* V = Values->GetValues();
    for (int I = 0; I < V->Count(); ++I) List->AddObject(V->Strings(I), &Items().Data);
  }
  // When the column has both a key list and a pick list, each entry equal to key K is shown as
  // pick text K. Keys with no matching pick text keep their text. The loop runs over every entry,
  // the commands included.
  TStrings* Keys = Column->KeyList();
  TStrings* Pick = Column->PickList();
  if (Keys->Count() > 0 && Pick->Count() > 0)
    for (int I = 0; I < List->Count(); ++I) {
      const int K = Keys->IndexOf(List->Strings(I));
      if (K >= 0 && K < Pick->Count()) List->SetStrings(I, Pick->Strings(K));
    }
}

// The command entries come before the value entries. Both are filled through the center, so a grid
// without a center adds nothing.
void TCustomDBGridZk::DefaultFillSTFilterListValues(TColumnZk* Column, TStrings* Items) {
  DefaultFillSTFilterListCommandValues(Column, Items);
  DefaultFillSTFilterListDataValues(Column, Items);
}

void TCustomDBGridZk::DefaultFillSTFilterListCommandValues(TColumnZk* Column, TStrings* Items) {
  if (FCenter) FCenter->DefaultFillSTFilterListCommandValues(this, Column, Items);
}

void TCustomDBGridZk::DefaultFillSTFilterListDataValues(TColumnZk* Column, TStrings* Items) {
  if (FCenter) FCenter->DefaultFillSTFilterListDataValues(this, Column, Items);
}

// The center hands the work back to the grid, which in turn calls the center's command and value
// methods.
void TDBGridZkCenter::DefaultFillSTFilterListValues(TCustomDBGridZk* Grid, TColumnZk* Column,
                                                    TStrings* Items) {
  Grid->DefaultFillSTFilterListValues(Column, Items);
}

void TDBGridZkCenter::DefaultFillSTFilterListCommandValues(TCustomDBGridZk* AGrid, TColumnZk* Column,
                                                           TStrings* Items) {
  StandardFillSTFilterListCommandValues(AGrid, Column, Items);
}

void TDBGridZkCenter::DefaultFillSTFilterListDataValues(TCustomDBGridZk* AGrid, TColumnZk* Column,
                                                        TStrings* Items) {
  // A handler registered for the dataset's class lists its values itself.
  if (TDataSetFeaturesZk* Features = FindDataSetFeatures(AGrid ? AGrid->DataSet() : nullptr))
    Features->FillSTFilterListDataValues(AGrid, Column, Items);
  else
    StandardFillSTFilterListDataValues(AGrid, Column, Items);
}

void FillSTFilterListValues(TCustomDBGridZk* Grid, TColumnZk* Column, TStrings* List, int& Width,
                            TPopupListboxZk* ListControl) {
  // The grid's, the column's and the policy object's events may fill the list; each sees
  // what the earlier set, and the default entries follow unless one of them took it over.
  bool Processed = false;
  // Processed is passed to each event in turn, so a later event sees, and can change, what an
  // earlier one decided.
  if (auto& Event = Grid->OnFillSTFilterListValues()) Event(Grid, Column, List, Processed);
  if (auto& Event = Column->OnFillSTFilterListValues()) Event(Grid, Column, List, Processed);
  TDBGridZkCenter* Center = Grid->Center();
  if (Center && Center->OnFillSTFilterListValues())
    Center->OnFillSTFilterListValues()(Grid, Column, List, Processed);
  // Updates to the list are suspended during the default fill and resumed on both the normal and
  // the throwing path.
  List->BeginUpdate();
  try {
    if (!Processed) Grid->DefaultFillSTFilterListValues(Column, List);
    // Entries the events added without an object are values.
    for (int I = 0; I < List->Count(); ++I)
      if (!List->Objects(I)) List->SetObjects(I, &Items().Data);
  } catch (...) {
    List->EndUpdate();
    throw;
  }
  List->EndUpdate();
  if (ListControl) {
    TCanvas* C = ListControl->Canvas();
    // The canvas takes the list's font so the measured widths match the drawn text.
    C->Font()->Assign(ListControl->Font());
    for (int I = 0; I < List->Count(); ++I) {
      if (dynamic_cast<TPopupListboxItemZkData*>(List->Objects(I))) continue;
      // Only non-value entries are measured. The width is text width + 16 + 2 + scroll bar width +
      // 2 × border + 2; for example, 120 + 16 + 2 + 17 + 2 + 2 = 159.
      const int Candidate = C->TextWidth(List->Strings(I)) + CheckColumnWidth + 2 +
                            GetSystemMetrics(SM_CXVSCROLL) + 2 * ListControl->BorderWidth() + 2;
      Width = std::max(Width, Candidate);
    }
  }
  TSTColumnFilterZk* Filter = Column->STFilter();
  Filter->PopupListboxDownIndex = -1;
  // There is one unticked flag per entry, commands included, so indices into the vector match the
  // rows. Callers then tick the values of the current condition.
  Filter->ListValuesCheckingState().assign(List->Count(), false);
}

// --- the unit's start and end ---------------------------------------------------------------------

void DBGridZkFilterListInitialize() {
  // Lets other code tell value entries from command entries by their object.
  IsFilterListDataItem = [](TObject* Item) {
    return dynamic_cast<TPopupListboxItemZkData*>(Item) != nullptr;
  };
}

// Items() creates a fresh set if it is called after this.
void DBGridZkFilterListFinalize() { GItems.reset(); }

REGISTER_CLASS(TDBGridFilterPopupListboxItemZk) {}
REGISTER_CLASS(TPopupListboxItemZkSort) {}
REGISTER_CLASS(TPopupListboxItemZkLine) {}
REGISTER_CLASS(TPopupListboxItemZkSpec) {}
REGISTER_CLASS(TPopupListboxItemZkData) {}
