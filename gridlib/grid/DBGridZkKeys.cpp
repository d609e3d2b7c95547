// DBGridZkKeys.cpp - the data grid's keys: shortcuts, the Ctrl and plain key tables, typed
// characters (search or editor), column moves, row steps that append or cancel an untouched
// insert, the delete question and the copy of the previous record's value.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DBConsts.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

// Handles the data grid's keyboard input. KeyDown runs the user's OnKeyDown and the filter row
// first. It then gives the key to group rows, tree nodes, the shortcuts and finally the Ctrl or
// plain key table; right-to-left grids exchange the arrows for that pass. A Left or Right that
// nothing handled goes on to the base grid. Typed characters arrive through WMCharZk, which steps
// check boxes, feeds the incremental search, swallows the numpad signs or dispatches to the base
// grid. The search state and FCompleteKeyPress are shared between the key and character paths. So
// is the Up/Down base column, which MoveCol resets and MoveInRowPanelVertically keeps.
TShortCut GridIncSearchKey = ShortCut(u'F', TShiftState{ssCtrl});
// By default this equals GridIncSearchKey. KeyDownShortcut tests the search key first, so with
// both options on, Ctrl+F starts a search, and Ctrl+F during a running search opens the find
// dialog instead.
TShortCut GridFindDialogKey = ShortCut(u'F', TShiftState{ssCtrl});
TShortCut GridIncSearchNextKey = ShortCut(VK_RETURN, TShiftState{ssCtrl});
TShortCut GridIncSearchPriorKey = ShortCut(VK_RETURN, TShiftState{ssCtrl, ssShift});
TShortCut GridCopyPrevValueKey = ShortCut(222, TShiftState{ssCtrl});
TShortCut GridTitleFilterKey = ShortCut(u'T', TShiftState{ssCtrl});
// The timeout given to a search that a typed character starts when none is running; a running
// search passes its own FInplaceSearchTimeOut.
int GridIncSearchTimeout = 1500;
TColor GridIncSearchBackColor = clYellow;
TColor GridIncSearchFontColor = clBlack;

namespace {

// Gives null for -1 (no selected column) and for any index out of range, so callers test the
// result before use.
TColumnZk* ColumnAt(const TCustomDBGridZk* G, int Index) {
  return Index >= 0 && Index < G->Columns()->Count() ? G->Columns()->Items(Index) : nullptr;
}

// The clipboard and delete routines of the grid's neighbours, on the selection.
void RunRoutine(const std::function<void(TCustomDBGridZk*, bool)>& Routine, TCustomDBGridZk* G) {
  // An unset routine makes the key do nothing, yet KeyDownCtrl and KeyDownPlain still mark the key
  // handled.
  if (Routine) Routine(G, false);
}

bool CanAppendOrInsert(TCustomDBGridZk* G, TDataSet* D) {
  // Both appending at the end in NextRow and the Insert key need a modifiable data set, a grid
  // that is not read-only and dgEditing.
  return D->CanModify() && !G->ReadOnly() && G->Options().Contains(dgEditing);
}

}  // namespace

// --- rows and columns -----------------------------------------------------------------------------

void TCustomDBGridZk::NextRow(bool Select) {
  TDataSet* D = DataSet();
  // An untouched insert is a new record that neither the data set nor the link has changed.
  // Stepping down from it cancels it instead of moving, so the blank row vanishes.
  const bool Untouched = D->State() == dsInsert && !D->Modified() && !FDataLink->IsModified();
  if (Untouched) {
    // At the end the blank appended row is kept as it is, so it is not cancelled and then appended
    // again.
    if (D->Eof()) return;
    D->Cancel();
  } else {
    // GetKeyState is negative while the key is held down, so only a Shift held at this moment
    // extends the selection.
    const bool Shift = GetKeyState(VK_SHIFT) < 0;
    if (Shift) MoveWithSelection(Select, 1, false, !FAllowedSelections.Contains(gstRectangleAS));
    else MoveWithSelection(false, 1, false, true);
  }
  // Reaching the end with appending allowed opens a new record, so Down on the last row adds a
  // blank row below it.
  if (D->Eof() && CanAppendOrInsert(this, D) && FAllowedOperations.Contains(alopAppendZk))
    D->Append();
}

void TCustomDBGridZk::PriorRow(bool Select) {
  TDataSet* D = DataSet();
  // Up from an untouched row appended at the end only cancels it; the cursor lands on the record
  // before it with no further step.
  if (D->State() == dsInsert && D->Eof() && !D->Modified() && !FDataLink->IsModified()) {
    D->Cancel();
    return;
  }
  const bool Shift = GetKeyState(VK_SHIFT) < 0;
  if (Shift) MoveWithSelection(Select, -1, false, !FAllowedSelections.Contains(gstRectangleAS));
  else MoveWithSelection(false, -1, false, true);
}

void TCustomDBGridZk::TabToColumn(bool GoForward) {
  const int Current = SelectedIndex();
  if (Current < 0 || Current >= FColumns->Count()) return;
  // Every exit, including an exception, ends the update begun here, so the grid is never left
  // locked.
  BeginUpdate();
  try {
    ClearSelectionIfOption();
    TColumnZk* From = FColumns->Items(Current);
    TColumnZk* Next = FColumns->GetNextTabColumn(From, GoForward);
    // GetNextTabColumn gives back From itself when no Tab stop is left in that direction.
    if (Next == From) {
      // No further Tab stop on this record: the first (last) one of the next (prior) record.
      if (GoForward) NextRow(false);
      else PriorRow(false);
      Next = GoForward ? FColumns->GetFirstTabColumn() : FColumns->GetLastTabColumn();
    }
    if (Next) MoveCol(Next->Index(), 0, false);
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

bool TCustomDBGridZk::InRowCellToCellNavigation() const {
  return RowPanel()->Active() && RowPanel()->NavKeysNavigationType() == rpntCellToCellZk;
}

// Up and Down inside an in-row panel go to the overlapping column above or below; past the
// panel's edge they move to the neighbouring record, entering it at its bottom (top) column.
// The column the moves started from stays the reference, so a run of Up and Down presses
// keeps to one vertical track.
void TCustomDBGridZk::MoveInRowPanelVertically(bool Down) {
  TColumnZk* Start = ColumnAtGridCol(Col());
  if (!Start) return;
  // The base is taken before any move, because MoveCol resets it to the column just entered.
  // Storing it again at the end keeps the vertical track.
  TColumnZk* Base = FColumns->UpDownBaseColumn() ? FColumns->UpDownBaseColumn() : Start;
  TColumnZk* Next = FColumns->GetNextVertColumn(Start, Down);
  TDataSet* D = DataSet();
  if (Next != Start) {
    MoveCol(Next->Index(), 0, false);
  } else if (!Down && D && !D->Bof()) {
    // The record before is entered at its bottom column. If the data set reports Bof after the
    // step, the column goes back to Start.
    MoveCol(FColumns->GetBottomColumn(Start)->Index(), 0, false);
    PriorRow(true);
    if (D->Bof()) MoveCol(Start->Index(), 0, false);
  } else if (Down && D && !D->Eof()) {
    MoveCol(FColumns->GetTopColumn(Start)->Index(), 0, false);
    // The flag is held only for this step and is cleared on an exception too.
    FLockAutoShowCurCell = true;
    try {
      NextRow(true);
    } catch (...) {
      FLockAutoShowCurCell = false;
      throw;
    }
    FLockAutoShowCurCell = false;
    if (D->Eof()) MoveCol(Start->Index(), 0, false);
  }
  FColumns->SetUpDownBaseColumn(Base);
}

void TCustomDBGridZk::MoveCol(int DataCol, int Direction, bool Select) {
  // A rectangle selection is only extended when the row is not selected whole and rectangles are
  // allowed.
  Select = Select && !FOptions.Contains(dgRowSelect) && SelectionTypeAllowed(gstRectangle);
  // When a rectangle selection starts, its anchor is the cell before the move.
  if (Select && FSelection->SelectionType() != gstRectangle && FDataLink->Active()) {
    FSelection->Rect()->Clear();
    FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), true);
  }
  // Pending editor text goes into the field before the column is left.
  FDataLink->UpdateRecord();
  const int Count = FColumns->Count();
  if (Count == 0) return;
  // A target past either end is pulled inside: with 5 columns, 7 becomes 4.
  DataCol = std::clamp(DataCol, 0, Count - 1);
  if (Direction != 0) {
    // Hidden columns are passed over in Direction. From 4 with columns 4 and 3 hidden, Direction
    // -1 lands on 2. Walking out of range, or past Count - ContraColCount() - 1, moves nothing.
    while (DataCol >= 0 && DataCol < Count && !FColumns->Items(DataCol)->Visible())
      DataCol += Direction;
    if (DataCol < 0 || DataCol > Count - ContraColCount() - 1) return;
  }
  TColumnZk* Target = FColumns->Items(DataCol);
  // With Direction 0 a hidden target is not entered at all.
  if (!Target->Visible()) return;
  const int GridCol = ColumnIndexToGridCol(DataCol);
  if (GridCol != Col()) {
    // FInColExit stops ColExit from running again when it leads back into MoveCol. If ColExit
    // itself changed the column, this move is dropped.
    if (!FInColExit) {
      FInColExit = true;
      const int Before = Col();
      try {
        ColExit();
      } catch (...) {
        FInColExit = false;
        throw;
      }
      FInColExit = false;
      if (Col() != Before) return;
    }
    if (!FOptions.Contains(dgAlwaysShowEditor)) HideCellEditor();
    // In an in-row panel the grid's columns have no width: the column's data cell is shown.
    if (!FOptions.Contains(dgRowSelect))
      SetCurrentCell(GridCol, Row(), true, !FGridRowPanel->Active(), false);
    // Those zero-width cells invalidate nothing; the panel's highlight moves on a repaint.
    if (FGridRowPanel->Active()) Invalidate();
    ScrollToInRowColumn(Target->Index());
    // A check box column gets no editor even when dgAlwaysShowEditor is set.
    if (!Target->Checkboxes() && FOptions.Contains(dgAlwaysShowEditor)) ShowCellEditor();
    ColEnter();
  }
  if (Select && FDataLink->Active())
    FSelection->Rect()->Select(SelectedIndex(), FBookmarks->GetCurrentBookmark(), true);
  StopInplaceSearch();
  // Any column change starts a new vertical track for Up and Down in an in-row panel.
  if (TColumnZk* Current = ColumnAt(this, SelectedIndex())) FColumns->SetUpDownBaseColumn(Current);
}

// --- the delete question and the previous value ---------------------------------------------------

bool TCustomDBGridZk::ConfirmDeleteRecords() {
  // No bookmarks or one bookmark asks the single-record question; two or more ask the
  // multiple-records one.
  const String Text = FBookmarks->Count() < 2 ? DBText::DeleteRecordQuestion
                                              : DBText::DeleteMultipleRecordsQuestion;
  // The dialog takes focus. The control that had it gets it back only if it still exists and lost
  // it. Without dgConfirmDelete the answer is always yes.
  HWND Focus = GetFocus();
  bool Result = true;
  if (FOptions.Contains(dgConfirmDelete))
    Result = MessageDlg(Text, mtConfirmation, TMsgDlgButtons{mbOK, mbCancel}, 0) != mrCancel;
  if (Focus && GetFocus() != Focus && IsWindow(Focus)) ::SetFocus(Focus);
  return Result;
}

void TCustomDBGridZk::SetValueFromPrevRecord() {
  const int Index = CurrentDataRow();
  TColumnZk* C = ColumnAt(this, SelectedIndex());
  // The first data row has no previous record to copy from.
  if (!FDataLink->Active() || Index <= 0 || !C || !C->CanModify(true)) return;
  TField* F = C->Field();
  Variant Value;
  String Text;
  // A lookup column copies the record's key, not the looked-up text.
  ForDataRow(Index - 1, [&] {
    const bool Lookup = F->Lookup() && !F->KeyFields().empty() && F->DataSet();
    Value = Lookup ? F->DataSet()->FieldValues(F->KeyFields()) : F->Value();
    Text = F->AsString();
  });
  ClearSelection();
  // The editor then opens with all its text selected, so typing replaces the copied value.
  C->UpdateDataValues(Text, Value, false);
  ShowCellEditor();
  if (InplaceEditor() && InplaceEditor()->EditorVisible()) InplaceEditor()->SelectAll();
}

void TCustomDBGridZk::DeleteSelectionOrRecord() {
  TDataSet* D = DataSet();
  // With a selection and the delete action on, only the selection is deleted. The current record
  // is left alone even when no routine is set and the question is refused.
  if (FEditActions.Contains(geaDeleteZk) && FSelection->SelectionType() != gstNon) {
    if (!CheckDeleteAction()) return;
    if (DBGridZkRoutines().DeleteGridSelection) DBGridZkRoutines().DeleteGridSelection(this, false);
    else if (FSelection->SelectionType() == gstRecordBookmarks && ConfirmDeleteRecords())
      FBookmarks->Delete();   // what the delete routine does with selected records
    return;
  }
  if (FReadOnly || D->IsEmpty() || !D->CanModify() || !FAllowedOperations.Contains(alopDeleteZk))
    return;
  if (!ConfirmDeleteRecords()) return;
  if (FBookmarks->Count() > 0) FBookmarks->Delete();
  else D->Delete();
}

// Delete on a check box or a key image empties the value (Null), unless the field must have one.
void TCustomDBGridZk::ClearCheckCell() {
  TColumnZk* C = ColumnAt(this, SelectedIndex());
  // A required field is never cleared to Null, and neither is a cell of a hidden or fieldless
  // column or of a row selection.
  if (FOptions.Contains(dgRowSelect) || !C || !C->Visible() || !C->Field() || C->Field()->Required())
    return;
  const TColumnZkType Type = C->GetColumnType();
  if (Type != ctKeyImageList && Type != ctCheckboxes) return;
  if (C->CanModify(true)) C->UpdateDataValues(String(), Variant::MakeNull(), false);
}

// --- key tables -----------------------------------------------------------------------------------

bool TCustomDBGridZk::KeyDownShortcut(Word Key, TShiftState Shift) {
  const TShortCut SC = ShortCut(Key, Shift);
  if (SC == GridCopyPrevValueKey) {
    SetValueFromPrevRecord();
    return true;
  }
  if (SC == GridIncSearchKey && FOptionsZk.Contains(dghIncSearch)) {
    if (FInplaceSearching && FOptionsZk.Contains(dghDialogFind) &&
        GridFindDialogKey == GridIncSearchKey) {
      StopInplaceSearch();
      ShowFindDialog(u"", u"", IsFindDialogShowAsModal());
    } else {
      StartInplaceSearch(u"", -1, ltdAllZk);
    }
    return true;
  }
  if (SC == GridTitleFilterKey && STFilter()->Visible() &&
      STFilter()->Location() == stflInTitleFilterZk) {
    if (TColumnZk* C = ColumnAt(this, SelectedIndex())) DropDownInTitleFilter(this, C);
    return true;
  }
  if (SC == GridFindDialogKey && FOptionsZk.Contains(dghDialogFind)) {
    ShowFindDialog(u"", u"", IsFindDialogShowAsModal());
    return true;
  }
  if (!FInplaceSearching) return false;
  // While searching, Enter, Escape or F2 without modifiers end the search and do nothing else.
  if (Shift.Empty() && (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_F2)) {
    StopInplaceSearch();
    return true;
  }
  if (Shift.Empty() && Key == VK_BACK) {
    // One character; a surrogate pair is one character.
    String& T = FInplaceSearchText;
    if (!T.empty()) {
      // A low surrogate at the end means a pair: text of size 3 holding "a" and an emoji keeps
      // only "a".
      const bool Pair = T.size() >= 2 && T.back() >= 0xDC00 && T.back() <= 0xDFFF;
      T.resize(T.size() - (Pair ? 2 : 1));
    }
    InvalidateGridRow(Row());
    // Deleting a character also restarts the search's timeout.
    RestartSearchTimer();
    return true;
  }
  if (SC == GridIncSearchNextKey) {
    StartInplaceSearch(u"", FInplaceSearchTimeOut, ltdDownZk);
    return true;
  }
  if (SC == GridIncSearchPriorKey) {
    StartInplaceSearch(u"", FInplaceSearchTimeOut, ltdUpZk);
    return true;
  }
  // False sends the key on to the Ctrl or plain key table.
  return false;
}

void TCustomDBGridZk::KeyDownCtrl(Word& Key, TShiftState Shift) {
  TDataSet* D = DataSet();
  const bool ShiftMulti = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
  // The offset of the current row from the top visible row. With the top at 10 and the current row
  // at 14, Ctrl+Up moves by -4 to row 10.
  const int Active = CurrentDataRow() - TopDataRow();
  // Without Shift, the moving keys clear the selection when the option asks for it.
  if (!Shift.Contains(ssShift) && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_END ||
                                   Key == VK_HOME || Key == VK_UP || Key == VK_DOWN))
    ClearSelectionIfOption();
  switch (Key) {
    case VK_PRIOR: case VK_UP:
      if (ShiftMulti) MoveWithSelection(true, -Active, false, false);
      else MoveBy(-Active);
      break;
    case VK_DOWN:
      // With the detail panel switched on, Ctrl+Down opens the record's panel and enters it.
      if (FRowDetailPanel->Active()) {
        if (!RowHasDetailPanel()) break;
        FRowDetailPanel->SetVisible(true);
        if (FRowDetailPanel->Visible()) FocusDetailPanel();
        break;
      }
      [[fallthrough]];
    case VK_NEXT: {
      // Ctrl+PageDown, and Ctrl+Down without a detail panel, move to the last visible row.
      const int Distance = LastVisibleDataRow() - CurrentDataRow();
      if (ShiftMulti) MoveWithSelection(true, Distance, false, false);
      else MoveBy(Distance);
      break;
    }
    case VK_END:
      if (ShiftMulti) MoveWithSelection(true, 1, true, false);
      else D->Last();
      break;
    case VK_HOME:
      if (ShiftMulti) MoveWithSelection(true, -1, true, false);
      else D->First();
      break;
    // Ctrl+Left enters the first visible column by walking forward over hidden ones; Ctrl+Right
    // enters the last one by walking back.
    case VK_LEFT: MoveCol(0, 1, false); break;
    case VK_RIGHT: MoveCol(FColumns->Count() - 1, -1, false); break;
    // Ctrl+C copies just as Ctrl+Insert does.
    case VK_INSERT: case u'C':
      if (CheckCopyAction() && FEditActions.Contains(geaCopyZk))
        RunRoutine(DBGridZkRoutines().CopyGridSelectionToClipboard, this);
      break;
    case VK_DELETE: DeleteSelectionOrRecord(); break;
    case u'A':
      if (CheckSelectAllAction() && FEditActions.Contains(geaSelectAllZk)) FSelection->SelectAll();
      break;
    case u'V':
      if (FInplaceSearching) StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, ltdAllZk);
      else if (CheckPasteAction() && FEditActions.Contains(geaPasteZk))
        RunRoutine(DBGridZkRoutines().PasteClipboardIntoGrid, this);
      break;
    case u'X':
      if (CheckCutAction() && FEditActions.Contains(geaCutZk))
        RunRoutine(DBGridZkRoutines().CutGridSelection, this);
      break;
    // A key that is not listed keeps its value, so KeyDown treats it as unhandled.
    default: return;
  }
  // A zero key tells KeyDown and the base grid that the key was handled.
  Key = 0;
}

void TCustomDBGridZk::KeyDownPlain(Word& Key, TShiftState Shift) {
  TDataSet* D = DataSet();
  const bool ShiftMulti = Shift.Contains(ssShift) && FOptions.Contains(dgMultiSelect);
  // With one visible column or a row selection, Home and End move between records; otherwise they
  // move between columns.
  const bool Single = FVisibleColumns.size() <= 1 || FOptions.Contains(dgRowSelect);
  const bool RectAllowed = FAllowedSelections.Contains(gstRectangleAS);
  switch (Key) {
    case VK_TAB:
      // Alt+Tab is left to the system.
      if (Shift.Contains(ssAlt)) return;
      TabToColumn(!Shift.Contains(ssShift));
      break;
    case VK_RETURN:
      if (!FOptionsZk.Contains(dghEnterAsTab)) return;
      TabToColumn(!Shift.Contains(ssShift));
      break;
    case VK_ESCAPE:
      FDataLink->Reset();
      ClearSelection();
      if (!FOptions.Contains(dgAlwaysShowEditor)) HideCellEditor();
      // Escape also ends any drag or resize in progress by sending WM_CANCELMODE.
      if (GridState() == dgsRowMoving || GridState() == dgsGroupPanelTitleMoving ||
          FGridState == gsRowSizing || FGridState == gsColSizing || FGridState == gsColMoving)
        SendMessage(this, WM_CANCELMODE, 0, 0);
      break;
    case VK_PRIOR: case VK_NEXT: {
      const int Distance = (Key == VK_PRIOR ? -1 : 1) * VisibleDataRowCount();
      if (ShiftMulti) {
        MoveWithSelection(true, Distance, false, !RectAllowed);
      } else {
        ClearSelectionIfOption();
        // Before a page down over a mem table, more records are fetched when less than a page
        // remains below. With RowCount 50, TopRow 30 and a page of 15, Below is 5 and 10 records
        // are fetched.
        if (Key == VK_NEXT && FDataLink->MemTable()) {
          const int Below = RowCount() - TopRow() - VisibleDataRowCount();
          if (Below < VisibleDataRowCount())
            FDataLink->MemTable()->FetchRecords(VisibleDataRowCount() - Below);
        }
        MoveBy(Distance);
      }
      break;
    }
    case VK_END: case VK_HOME: {
      const bool End = Key == VK_END;
      if (Single && ShiftMulti) {
        MoveWithSelection(true, End ? 1 : -1, true, false);
      } else if (Single) {
        ClearSelectionIfOption();
        if (End) D->Last();
        else D->First();
      } else {
        MoveCol(End ? FColumns->Count() - 1 : 0, End ? -1 : 1, ShiftMulti);
      }
      break;
    }
    case VK_LEFT: case VK_RIGHT: {
      const int Dir = Key == VK_LEFT ? -1 : 1;
      if (FOptions.Contains(dgRowSelect)) return;   // the base grid scrolls the view
      if (ShiftMulti) {
        MoveCol(SelectedIndex() + Dir, Dir, true);
      } else {
        ClearSelectionIfOption();
        TColumnZk* Current = ColumnAt(this, SelectedIndex());
        // In a cell-to-cell panel, Left and Right follow the panel's layout rather than the column
        // order.
        if (Current && InRowCellToCellNavigation())
          MoveCol(FColumns->GetNextHorzColumn(Current, Dir > 0, true, false)->Index(), 0, false);
        else
          MoveCol(SelectedIndex() + Dir, Dir, false);
      }
      break;
    }
    case VK_UP: case VK_DOWN:
      // Down with the detail panel shown enters the panel instead of moving to the next row.
      if (Key == VK_DOWN && RowDetailPanelShown())
        FocusDetailPanel();
      else if (InRowCellToCellNavigation() && ColumnAt(this, SelectedIndex()))
        MoveInRowPanelVertically(Key == VK_DOWN);
      else if (Key == VK_UP)
        PriorRow(true);
      else
        NextRow(true);
      break;
    case VK_INSERT:
      if (Shift.Contains(ssShift)) {
        if (FInplaceSearching)
          StartInplaceSearch(Clipboard()->AsText(), FInplaceSearchTimeOut, ltdAllZk);
        else if (CheckPasteAction() && FEditActions.Contains(geaPasteZk))
          RunRoutine(DBGridZkRoutines().PasteClipboardIntoGrid, this);
      } else if (CanAppendOrInsert(this, D)) {
        ClearSelectionIfOption();
        // Insert is preferred to append when both are allowed.
        if (FAllowedOperations.Contains(alopInsertZk)) DataInsert();
        else if (FAllowedOperations.Contains(alopAppendZk)) D->Append();
      }
      break;
    case VK_DELETE:
      // A plain Delete stays unhandled here, and KeyDown then runs ClearCheckCell for it.
      if (!Shift.Contains(ssShift)) return;
      if (CheckCutAction() && FEditActions.Contains(geaCutZk))
        RunRoutine(DBGridZkRoutines().CutGridSelection, this);
      break;
    case VK_F2:
      ShowCellEditor();
      // F2 shows the editor with its text deselected.
      if (InplaceEditor()) InplaceEditor()->Deselect();
      break;
    case VK_MULTIPLY: case VK_ADD: case VK_SUBTRACT:
      // The numpad signs count as handled only when they toggled a detail panel.
      if (!DetailPanelKeyDown(Key)) return;
      break;
    default: return;
  }
  Key = 0;
}

bool TCustomDBGridZk::DetailPanelKeyDown(Word Key) {
  if (!FRowDetailPanel->Active() || !RowHasDetailPanel()) return false;
  // '*' toggles the panel, '+' shows it and '-' hides it.
  const bool Show = Key == VK_MULTIPLY ? !FRowDetailPanel->Visible() : Key == VK_ADD;
  FRowDetailPanel->SetVisible(Show);
  return true;
}

void TCustomDBGridZk::FocusDetailPanel() {
  if (ComponentState().Contains(csLoading) || ComponentState().Contains(csDesigning)) return;
  TWinControl* Panel = FRowDetailControl;
  if (!Panel || !Panel->Visible()) return;
  TWinControl* Target = FRowDetailPanel->ActiveControl();
  // Without a usable active control, the first control in tab order that is a Tab stop and can
  // take focus is used; if none exists, nothing is focused.
  if (!Target || !Target->CanFocus()) {
    std::vector<TWinControl*> Order;
    Panel->GetTabOrderList(Order);
    const auto It = std::find_if(Order.begin(), Order.end(),
                                 [](TWinControl* C) { return C->TabStop() && C->CanFocus(); });
    Target = It == Order.end() ? nullptr : *It;
  }
  if (Target) Target->SetFocus();
}

namespace {

// Left and Right exchanged for the life of the object when On; Restore (or the end) gives a key
// still unhandled back as it came.
class TArrowsExchange {
public:
  // Only Left and Right are ever exchanged, and the swap happens at once in the constructor.
  TArrowsExchange(Word& Key, bool On) : FKey(Key), FOn(On && (Key == VK_LEFT || Key == VK_RIGHT)) {
    Flip();
  }
  ~TArrowsExchange() { Restore(); }
  TArrowsExchange(const TArrowsExchange&) = delete;
  TArrowsExchange& operator=(const TArrowsExchange&) = delete;
  // Restore swaps back once and then switches itself off, so the destructor does not swap the key
  // a second time. A key set to 0 is never swapped.
  void Restore() {
    Flip();
    FOn = false;
  }

private:
  void Flip() {
    if (FOn && (FKey == VK_LEFT || FKey == VK_RIGHT)) FKey = FKey == VK_LEFT ? VK_RIGHT : VK_LEFT;
  }
  Word& FKey;
  bool FOn;
};

}  // namespace

void TCustomDBGridZk::KeyDown(Word& Key, TShiftState Shift) {
  // FAntiSelection is set when Ctrl is held or when dghClearSelection is off.
  FAntiSelection = Shift.Contains(ssCtrl) || !FOptionsZk.Contains(dghClearSelection);
  if (OnKeyDown()) OnKeyDown()(this, Key, Shift);
  UpToFilterRow(Key, Shift);
  // The user's handler or the filter row may already have taken the key by setting it to 0.
  if (Key == 0 || !FDataLink->Active() || !GridAcceptsKey(Key, Shift)) return;
  // A right-to-left grid shows the next column on the left: the arrows exchange their roles
  // here, and a key nothing takes goes back as it was pressed.
  TArrowsExchange Exchange(Key, UseRightToLeftAlignment());
  // A group row shows no record: the keys that would edit, delete, paste into or step the
  // record under it (its group's first) do nothing there.
  if (CurrentRowIsGroupRow()) {
    GroupRowKeyDown(Key, Shift);
    return;
  }
  if (!Shift.Contains(ssCtrl) && TreeNodeKeyDown(Key)) {
    Key = 0;
    return;
  }
  if (KeyDownShortcut(Key, Shift)) {
    Key = 0;
    return;
  }
  const Word Original = Key;
  if (Shift.Contains(ssCtrl)) KeyDownCtrl(Key, Shift);
  else KeyDownPlain(Key, Shift);
  // Only a Delete with neither Ctrl nor Shift is still VK_DELETE here, because Shift+Delete is
  // always set to 0.
  if (Key == VK_DELETE && !Shift.Contains(ssCtrl)) ClearCheckCell();
  // Only an unhandled Left or Right goes on to the base grid; every other unhandled key stops
  // here.
  if (Key != 0 && Original != VK_LEFT && Original != VK_RIGHT) return;
  if (Key != 0) {
    // Row select: the base grid scrolls the view sideways (its own step fires no event again).
    // The base grid exchanges the arrows itself.
    Exchange.Restore();
    TKeyEvent SavedKey = OnKeyDown();
    // OnKeyDown is taken away during the base call so the user's handler does not fire twice. It
    // is restored even on an exception.
    SetOnKeyDown(nullptr);
    try {
      TCustomGridZk::KeyDown(Key, Shift);
    } catch (...) {
      SetOnKeyDown(SavedKey);
      throw;
    }
    SetOnKeyDown(SavedKey);
  }
}

void TCustomDBGridZk::KeyPress(Char& Key) {
  // With dghEnterAsTab, the base grid sees Enter as Tab.
  if (FOptionsZk.Contains(dghEnterAsTab) && Key == u'\r') Key = u'\t';
  // Unless the editor is always shown, Enter writes the editor's text into the record.
  if (!FOptions.Contains(dgAlwaysShowEditor) && Key == u'\r') FDataLink->UpdateRecord();
  TCustomGridZk::KeyPress(Key);
  const bool EditorShown = InplaceEditor() && InplaceEditor()->EditorVisible();
  const bool SearchWanted =
      FInplaceSearching || (FOptionsZk.Contains(dghPreferIncSearch) &&
                            !FOptions.Contains(dgAlwaysShowEditor) && !EditorShown);
  // Control characters (31 and below) never start a search, and a data set in edit, insert or key
  // state keeps its characters.
  if (SearchWanted && Key > 31 && FDataLink->Active()) {
    const TDataSetState S = DataSet()->State();
    if (S != dsEdit && S != dsInsert && S != dsSetKey) {
      // WMCharZk stores the whole typed character in FCompleteKeyPress. When that is empty, the
      // single Key is used.
      StartInplaceSearch(FCompleteKeyPress.empty() ? String(1, Key) : FCompleteKeyPress,
                         FInplaceSearching ? FInplaceSearchTimeOut : GridIncSearchTimeout,
                         ltdAllZk);
      Key = 0;
    }
  }
}

void TCustomDBGridZk::KeyUp(Word& Key, TShiftState Shift) {
  if (FSortMarking && Key == VK_CONTROL) {
    FSortMarking = false;
    SortMarkingChanged();
  }
  TCustomGridZk::KeyUp(Key, Shift);
}

Char TCustomDBGridZk::KeyPressStep(TMessage& Message) {
  DoKeyPress(Message);
  // The handlers may change or zero the character, so the value after DoKeyPress is the one
  // returned.
  return Char(Message.WParam);
}

void TCustomDBGridZk::WMCharZk(TMessage& Message) {
  const Char Ch = Char(Message.WParam);
  // TClear empties FCompleteKeyPress on every way out, exceptions included, so a later KeyPress
  // never sees an old character.
  FCompleteKeyPress = String(1, Ch);
  struct TClear {
    String& S;
    ~TClear() { S.clear(); }
  } Clear{FCompleteKeyPress};
  // No character typed on a group row may open an editor on, or step, the record under it
  // that the row hides (the numpad's signs fold and unfold the group as keys).
  if (CurrentRowIsGroupRow()) {
    KeyPressStep(Message);
    return;
  }
  TColumnZk* C = ColumnAt(this, SelectedIndex());
  const TColumnZkType Type = C ? C->GetColumnType() : ctCommon;
  if (Ch == u' ' && (Type == ctCheckboxes || Type == ctKeyImageList) && C->Visible() &&
      !FOptions.Contains(dgRowSelect)) {
    // The value steps only if the handlers left the space as it was; with Shift held it steps
    // backwards.
    if (KeyPressStep(Message) == u' ') C->StepFieldValue(GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
    return;
  }
  const bool Editable = ColumnEditable(SelectedIndex());
  const bool EditorShown = InplaceEditor() && InplaceEditor()->EditorVisible();
  const bool ToSearch = FInplaceSearching ||
                        (FOptionsZk.Contains(dghIncSearch) && !Editable) ||
                        (FOptionsZk.Contains(dghPreferIncSearch) &&
                         !FOptions.Contains(dgAlwaysShowEditor) && !EditorShown);
  // Backspace (8) also goes to the search, so it can shorten the search text.
  if (ToSearch && (Ch >= 32 || Ch == 8) && FDataLink->Active()) {
    const TDataSetState S = DataSet()->State();
    if (S != dsEdit && S != dsInsert && S != dsSetKey) {
      KeyPressStep(Message);
      return;
    }
  }
  // Over a tree the numpad's signs expand and collapse nodes, over rows with a detail panel
  // they open and close it; they open no editor.
  if ((MemTableTreeShown() || FRowDetailPanel->Active()) && (Ch == u'*' || Ch == u'+' || Ch == u'-')) {
    KeyPressStep(Message);
    return;
  }
  // Any other character goes to the base grid's usual handling.
  TCustomGridZk::Dispatch(Message);
}
