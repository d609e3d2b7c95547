// DBGridZkSearch.cpp - the incremental search typed into the grid, the find dialog, moving
// records by dragging the indicator, the indicator title with its menu, and the edit actions.
#include "gridlib/grid/DBGridZk.h"

#include <algorithm>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZk_p.h"
#include "gridlib/grid/GridMarkersZk.h"
#include "gridlib/toolkit/ConsumeClickZk.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdActns.h"
#include "platform/controls/WinApi.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"

// --- the policy object ----------------------------------------------------------------------------

void TCustomDBGridZk::SetCenter(TDBGridZkCenter* Value) {
  // Unregister from the old policy object before the swap so it stops notifying this grid. Passing
  // the same object returns early, so the grid is not registered twice.
  if (FCenter == Value) return;
  if (FCenter) FCenter->RemoveChangeNotification(this);
  FCenter = Value;
  if (FCenter) FCenter->AddChangeNotification(this);
}

// --- incremental search ---------------------------------------------------------------------------

void TCustomDBGridZk::StartInplaceSearch(const String& ss, int TimeOut,
                                         TLocateTextDirectionZk Direction) {
  // The typed characters are appended to the text matched so far, and the combined text is
  // searched. If nothing is found, the stored text falls back to Old. For example, with "ab"
  // already matched, typing "x" tries "abx" and, on failure, keeps "ab" as the search text.
  if (!FDataLink->Active()) return;
  String S = FInplaceSearchText + ss;
  const String Old = FInplaceSearchText;
  bool Found = false;
  if (!S.empty()) {
    // Painting is locked and FInplaceSearchLocating is set only while the locate runs. The catch
    // block resets both before rethrowing, so a failing locate leaves neither set.
    LockPaint();
    FInplaceSearchLocating = true;
    try {
      TField* F = SelectedField();
      // A numeric field is matched by its edit text only when the policy object asks for that.
      // Every other case adds ltoMatchFormatZk to the options.
      const bool EditFormat = F && dynamic_cast<TNumericField*>(F) && FCenter &&
                              FCenter->PreferEditFormatForNumberFields();
      TLocateTextOptionsZk Options{ltoCaseInsensitiveZk, ltoStopOnEscape};
      if (!EditFormat) Options << ltoMatchFormatZk;
      // The empty field name and the ltmFromBegingZk and lttInAllNodesZk arguments are passed on
      // unchanged to LocateText below, which picks the policy object that does the search.
      Found = LocateText(this, u"", S, Options, Direction, ltmFromBegingZk, lttInAllNodesZk);
      if (Found) {
        // The search text takes the letter case of the data.
        TColumnZk* C = ColumnAtGridCol(Col());
        // The kept text is cut to the typed length from the found cell's text, so typing "ab" that
        // matches "Abbey" stores "Ab". With no column at the current grid column, the typed text
        // is kept as it is.
        String Text = C ? (EditFormat && C->Field() ? C->Field()->Text() : C->DisplayText()) : S;
        S = Text.substr(0, S.size());
        // Over a memory table's whole view the found row comes to the middle.
        if (UsesMemTableRows()) SafeMoveTop(Row() - VisibleRowCount() / 2, false);
      }
    } catch (...) {
      FInplaceSearchLocating = false;
      UnlockPaint();
      throw;
    }
    FInplaceSearchLocating = false;
    UnlockPaint();
  }
  // These steps run even when the combined text is empty and no search was tried. The editor is
  // hidden, the search state is on, the current row is repainted to show the text, and the timeout
  // timer starts again.
  HideCellEditor();
  FInplaceSearching = true;
  FInplaceSearchText = Found ? S : Old;
  InvalidateGridRow(Row());
  FInplaceSearchTimeOut = TimeOut;
  RestartSearchTimer();
}

// Does nothing unless a search is running. After clearing, the editor comes back only when both
// the dgAlwaysShowEditor option and AlwaysShowEditor() hold.
void TCustomDBGridZk::StopInplaceSearch() {
  if (!FInplaceSearching) return;
  StopSearchTimer();
  FInplaceSearching = false;
  FInplaceSearchText.clear();
  InvalidateGridRow(Row());
  if (FOptions.Contains(dgAlwaysShowEditor) && AlwaysShowEditor()) ShowCellEditor();
}

// Timer 2 is the search timeout, apart from timer 1 used for tracking. A negative timeout, or a
// grid without a window handle, leaves no timer and FInplaceSearchTimerActive false.
void TCustomDBGridZk::RestartSearchTimer() {
  StopSearchTimer();
  if (FInplaceSearchTimeOut < 0 || !HandleAllocated()) return;
  SetTimer(this, 2, unsigned(FInplaceSearchTimeOut));
  FInplaceSearchTimerActive = true;
}

// The timer is killed only when one was set and the handle exists, but the flag is cleared in
// every case.
void TCustomDBGridZk::StopSearchTimer() {
  if (FInplaceSearchTimerActive && HandleAllocated()) KillTimer(this, 2);
  FInplaceSearchTimerActive = false;
}

// The grid's own policy object wins, then the global DBGridZkCenter(). With neither, the basic
// search runs without the hourglass. The first parameter is ignored: the search always works on
// this grid.
bool TCustomDBGridZk::LocateText(TCustomDBGridZk*, const String& FieldName, const String& Text,
                                 TLocateTextOptionsZk Options, TLocateTextDirectionZk Direction,
                                 TLocateTextMatchingZk Matching,
                                 TLocateTextTreeFindRangeZk TreeFindRange) {
  TDBGridZkCenter* C = FCenter ? FCenter : DBGridZkCenter();
  if (!C) return BasicLocateGridText(this, FieldName, Text, Options, Direction, Matching);
  // The previous cursor is put back on both the normal and the exception path.
  const TCursor Saved = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  try {
    const bool Found = C->LocateText(this, FieldName, Text, Options, Direction, Matching, TreeFindRange);
    Screen->SetCursor(Saved);
    return Found;
  } catch (...) {
    Screen->SetCursor(Saved);
    throw;
  }
}

// Without a policy object the dialog comes from the routine table, if that routine is set. The
// routine gets an empty string in place of ColumnFieldName.
void TCustomDBGridZk::ShowFindDialog(const String& Text, const String& ColumnFieldName, bool Modal) {
  if (FCenter) FCenter->ExecuteFindDialog(this, Text, ColumnFieldName, Modal);
  else if (auto& Show = DBGridZkRoutines().ShowGridFindDialog) Show(this, Text, u"", Modal);
}

bool TCustomDBGridZk::IsFindDialogShowAsModal() { return true; }

// --- record moving --------------------------------------------------------------------------------

bool TCustomDBGridZk::CanStartDataRowMove() {
  // Dragging records needs the dghRecordMoving option, an active link and a dataset with at least
  // one record.
  return FOptionsZk.Contains(dghRecordMoving) && FDataLink->Active() && !DataSet()->IsEmpty();
}

// A press on the indicator of a record starts the drag. While records may be selected only a
// selected record pressed without Shift, Ctrl and Alt moves (the others select); otherwise any.
bool TCustomDBGridZk::StartDataRowMove(int X, int Y, bool CheckOnly) {
  // A press counts only inside the indicator column (X below FIndicatorOffset and not negative) on
  // a data row (Y at or below the title rows).
  const TGridCoord K = MouseCoord(X, Y);
  if (!CanStartDataRowMove() || K.X >= FIndicatorOffset || K.Y < FTitleOffset || K.X < 0) return false;
  TBookmarkRef Bookmark;
  bool Selected = false;
  int Level = -1;
  // The pressed row's record is visited to take its bookmark, to check it against the selected
  // bookmarks, and, in a tree, to read its level. Level stays -1 outside a tree.
  ForDataRow(K.Y - FTitleOffset, [&] {
    Bookmark = std::make_shared<const TBookmark>(DataSet()->GetBookmark());
    int Index = 0;
    Selected = FBookmarks->Count() > 0 && FBookmarks->Find(Bookmark, Index);
    if (MemTableTreeShown()) Level = FDataLink->MemTable()->GetTreeNodeLevel();
  });
  if (SelectionTypeAllowed(gstRecordBookmarks)) {
    // GetKeyState reports a held key as a negative value, hence the comparisons with zero.
    const bool Modified =
        GetKeyState(VK_SHIFT) < 0 || GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0;
    if (!Selected || Modified) return false;
  }
  // CheckOnly reports whether a drag could start, without changing any grid state.
  if (CheckOnly) return true;
  // Source and destination both start on the pressed grid row. The dgsRowMoving state is what
  // TrackDataRowMove and ShowRowMoveLine test for. Update paints before the marker appears, and
  // timer 1 then ticks every 60 ms.
  FMoveRowSour = FMoveRowDest = K.Y;
  FMoveBookmarkSour = Bookmark;
  FMoveRowSourLevel = Level;
  FDBGridZkState = dgsRowMoving;
  Update();
  FMoveRowLeftBounds = RowMoveTreeLevelAt(K.Y, {X, Y}, FMoveRowDestLevel);
  ShowRowMoveLine(FMoveRowLeftBounds, MoveLineRight());
  StartTrackTimer(60);
  FTracking = true;
  return true;
}

// The right end of the record-move marker: the visible data area's.
int TCustomDBGridZk::MoveLineRight() { return std::min(ClientWidth(), CalcMetrics().Horz.VisibleEnd); }

// In a tree the drop place also has a level: the marker's left edge shows it. By default the
// moved records take the level of the row they land next to; each 18 pixels right of that edge
// goes a level deeper, at most one below the row above. Answers the marker's left edge.
int TCustomDBGridZk::RowMoveTreeLevelAt(int Row, TPoint MousePoint, int& Level) {
  Level = -1;
  if (!MemTableTreeShown()) return 0;
  constexpr int Indent = 18;
  const int Count = SourceRowCount();
  if (Count <= 0) return 0;
  // L is the left edge of the first visible column in the target row; level indents are measured
  // from it.
  const int L = CellRect(FirstVisibleGridCol(), Row).Left;
  const int S = FMoveRowSour - FTitleOffset;
  // R is the target data row, clamped into the source rows. S is the data row the drag started
  // from.
  const int R = std::clamp(Row - FTitleOffset, 0, Count - 1);
  auto LevelOf = [&](int DataRow) {
    int V = 0;
    ForDataRow(DataRow, [&] { V = FDataLink->MemTable()->GetTreeNodeLevel(); });
    return V;
  };
  // V is the target's level, P the level of the row above, and N the level of the row below. N is
  // at least 1, and is 1 past the last row.
  const int V = LevelOf(R);
  int P = R > 0 ? LevelOf(R - 1) : 0;
  const int N = std::max(1, R + 1 < Count ? LevelOf(R + 1) : 1);
  Level = V;
  int Edge = L + V * Indent;
  // When moving downwards the records land after the target. The default level is then the next
  // row's, and the target itself becomes the row above the drop.
  if (R > S) {
    Level = N;
    Edge = L + N * Indent;
    P = V;
  }
  const int Reference = R >= S ? L + N * Indent : L + V * Indent;
  // Example: L = 100, target level 1 above the source, row above at level 1. A pointer at X = 160
  // passes Reference 118, giving Level = min(60 / 18 = 3, 2) = 2 and a marker edge of 136.
  if (MousePoint.X > Reference) {
    Level = std::min((MousePoint.X - L) / Indent, P + 1);
    Edge = L + Level * Indent;
  }
  return Edge;
}

// Under is the grid row under the pointer's height. Over the titles, the level and edge are worked
// out for the current destination instead.
void TCustomDBGridZk::TrackDataRowMove(int X, int Y) {
  if (FDBGridZkState != dgsRowMoving) return;
  const TGridMetrics M = CalcMetrics();
  const int Under = MouseCoord(FIndicatorOffset, Y).Y;
  int Candidate = Under;
  int Level = -1;
  int Edge = RowMoveTreeLevelAt(Under >= FTitleOffset ? Under : FMoveRowDest, {X, Y}, Level);
  // Over a memory table's view, nothing happens when the row and marker edge are unchanged. It
  // also stops when the destination is already the first or last row and the pointer lies beyond
  // that edge.
  if (UsesMemTableRows()) {
    const int First = FTitleOffset, Last = FTitleOffset + SourceRowCount() - 1;
    if (Edge == FMoveRowLeftBounds &&
        (Under == FMoveRowDest || (FMoveRowDest == First && Y < M.Vert.FixedEnd) ||
         (FMoveRowDest == Last && Y >= M.Vert.DataEnd)))
      return;
    // Beyond an edge the view scrolls a row; the cursor stays.
    if (Y < M.Vert.FixedEnd) {
      if (FMoveRowDest == First) return;
      SafeMoveTop(TopRow() - 1, false);
      Update();
      Candidate = TopRow();
    } else if (Candidate < 0 || Y >= M.Vert.VisibleEnd) {
      SafeMoveTop(TopRow() + 1, false);
      Candidate = FTitleOffset + LastVisibleDataRow();
    }
    if (Candidate != Under) Edge = RowMoveTreeLevelAt(Candidate, {X, Y}, Level);
  } else {
    if (Under == FMoveRowDest && Y < M.Vert.DataEnd) return;
    if (Y < M.Vert.FixedEnd) {
      // Moving back by ActiveRecord reaches the buffer's first record. The extra step of -1 goes
      // past it, so the dataset scrolls one record and the first row becomes the candidate.
      MoveBy(-FDataLink->ActiveRecord());
      MoveBy(-1);
      Candidate = FTitleOffset;
      Update();
    } else if (Candidate < 0 || Y >= M.Vert.VisibleEnd) {
      // The same on the bottom edge: past the buffer's last record by one, so the view scrolls
      // down and the last buffer row is the candidate.
      MoveBy(FDataLink->RecordCount() - FDataLink->ActiveRecord());
      MoveBy(1);
      Candidate = FTitleOffset + FDataLink->RecordCount() - 1;
      Update();
    }
  }
  // A pointer above the data rows leaves the destination as it was.
  if (Candidate < FTitleOffset) return;
  // A place becomes the new destination only if a check-only move accepts it. Otherwise the marker
  // stays at the last accepted place.
  if (!MoveSelectedRecords(Candidate - FTitleOffset, Level, true)) return;
  FMoveRowDest = Candidate;
  FMoveRowDestLevel = Level;
  FMoveRowLeftBounds = Edge;
  ShowRowMoveLine(Edge, MoveLineRight());
}

// The state is reset before the real move. The move happens only when it is accepted, lands on a
// data row, and changes either the row or the tree level. The source bookmark is released whether
// or not the move happened.
void TCustomDBGridZk::EndDataRowMove(int, int, bool Accept) {
  StopTrackTimer();
  HideRowMoveLine();
  FDBGridZkState = dgsNormal;
  FTracking = false;
  if (Accept && FMoveRowDest >= FTitleOffset &&
      (FMoveRowDest != FMoveRowSour || FMoveRowDestLevel != FMoveRowSourLevel))
    MoveSelectedRecords(FMoveRowDest - FTitleOffset, FMoveRowDestLevel, false);
  FMoveBookmarkSour.reset();
}

void TCustomDBGridZk::HideRowMoveLine() {
  TGridMoveLineZk* Line = GridMoveLineWindow();
  if (Line->Visible()) Line->SetVisible(false);
}

// The marker under the target row when it lies below the source (or on the source row when the
// drop goes to a shallower level), else above it.
void TCustomDBGridZk::ShowRowMoveLine(int Left, int Right) {
  // A Left of 0 or less (RowMoveTreeLevelAt answers 0 outside a tree) puts the marker at the
  // indicator cell's left.
  if (FDBGridZkState != dgsRowMoving) return;
  const TRect R = CellScreenRect(FIndicatorOffset, FMoveRowDest);
  const bool Below = FMoveRowDest > FMoveRowSour ||
                     (FMoveRowDest == FMoveRowSour && FMoveRowDestLevel < FMoveRowSourLevel);
  if (Left <= 0) Left = R.Left;
  const TPoint P{Left, Below ? R.Bottom : R.Top};
  TGridMoveLineZk* Line = GridMoveLineWindow();
  // The marker window is 8 pixels wider than Size, so a visible marker of the same length is only
  // moved.
  const int Size = std::max(0, Right - Left);
  // A new level changes the marker's length: it is laid out again.
  if (Line->Visible() && Line->Width() == Size + 8) Line->MoveToFor(this, P);
  else Line->StartShow(this, P, false, Size);
}

// Selected bookmarks move as a group. Without any, a one-item list is built on the stack holding
// only the drag's source bookmark. If there is no source bookmark, the list passed on is empty.
bool TCustomDBGridZk::MoveSelectedRecords(int ToDataRow, int TreeLevel, bool CheckOnly) {
  if (FBookmarks->Count() > 0) return MoveDataRows(FBookmarks.get(), ToDataRow, CheckOnly, TreeLevel);
  struct TOne : TBMListZk {
    TDataSet* Set;
    explicit TOne(TDataSet* D) : Set(D) {}
    TDataSet* GetDataSet() const override { return Set; }
  } One(DataSet());
  One.SetLinkActive(true);
  if (FMoveBookmarkSour) One.AppendItem(FMoveBookmarkSour);
  return MoveDataRows(&One, ToDataRow, CheckOnly, TreeLevel);
}

bool TCustomDBGridZk::MoveDataRows(TBMListZk* BookmarkList, int ToDataRow, bool CheckOnly,
                                   int TreeLevel) {
  // The data row's record number: the active record's number moved by the row distance.
  int RecNo = ToDataRow + 1;
  if (FDataLink->Active()) {
    const int Current = RecNoZk();
    if (Current > 0) RecNo = Current + ToDataRow - CurrentDataRow();
  }
  // An OnMoveRecords handler replaces the default move completely.
  if (FOnMoveRecords) return FOnMoveRecords(this, BookmarkList, RecNo, TreeLevel, CheckOnly);
  return DefaultMoveDataRows(BookmarkList, RecNo, TreeLevel, CheckOnly);
}

// Over an ordinary dataset the policy object moves; afterwards the grid returns to the record
// that sat where the active one sits, at the same distance from the middle row, so the view
// does not jump.
bool TCustomDBGridZk::DefaultMoveDataRows(TBMListZk* BookmarkList, int ToRecNo, int TreeLevel,
                                          bool CheckOnly) {
  // A memory table moves the records itself, keeping its own position.
  if (IMemTableZk* T = FDataLink->MemTable())
    return T->MoveRecords(BookmarkList, ToRecNo, TreeLevel, CheckOnly);
  if (!DataSource() || !DataSet()) return false;
  const int Count = FDataLink->RecordCount();
  const int Active = FDataLink->ActiveRecord();
  // D is the active record's distance from the buffer's middle row. With Count 10 and Active 7 it
  // is 7 - 5 + 1 = 3, so the middle is row 4; with Count 9 and Active 7 it is 3, giving row 4
  // again.
  const int D = Active - Count / 2 + (Count + 1) % 2;
  int MiddleRecNo = -1;
  if (Count > 0) ForDataRow(Active - D, [&] { MiddleRecNo = DataSet()->RecNo(); });
  if (!FCenter) return false;
  const bool Result = FCenter->MoveDataRows(this, BookmarkList, ToRecNo, CheckOnly);
  // After a real move the middle record is found again by its number, and stepping D forward
  // restores the active row.
  if (!CheckOnly && MiddleRecNo > 0) {
    DataSet()->SetRecNo(MiddleRecNo);
    MoveBy(D);
  }
  return Result;
}

// --- indicator title ------------------------------------------------------------------------------

void TCustomDBGridZk::IndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton Button,
                                              TShiftState Shift, int X, int Y) {
  // An assigned event replaces the default handling completely.
  if (FOnIndicatorTitleMouseDown) FOnIndicatorTitleMouseDown(this, Cell, Button, Shift, X, Y);
  else DefaultIndicatorTitleMouseDown(Cell, Button, Shift, X, Y);
}

void TCustomDBGridZk::BuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
  if (FOnBuildIndicatorTitleMenu) FOnBuildIndicatorTitleMenu(this, PopupMenu);
  else DefaultBuildIndicatorTitleMenu(PopupMenu);
}

// Without a policy object no menu is built and PopupMenu stays as given.
void TCustomDBGridZk::DefaultBuildIndicatorTitleMenu(TPopupMenu*& PopupMenu) {
  if (FCenter) FCenter->BuildIndicatorTitleMenu(this, PopupMenu);
}

void TCustomDBGridZk::DefaultIndicatorTitleMouseDown(const TGridCoord& Cell, TMouseButton,
                                                     TShiftState, int, int) {
  // Without a title button, a click toggles between selecting everything and clearing. This needs
  // dgMultiSelect, an active link and gstAllAS among the allowed selections.
  if (!FIndicatorTitle->TitleButton()) {
    if (FOptions.Contains(dgMultiSelect) && FDataLink->Active() &&
        FAllowedSelections.Contains(gstAllAS)) {
      if (FSelection->SelectionType() == gstNon) FSelection->SelectAll();
      else ClearSelection();
    }
    return;
  }
  // The title button is shown pressed and cell (0,0) repainted before the menu is built.
  FIndicatorTitle->SetDown(true);
  FPressed = true;
  InvalidateCell(0, 0);
  TPopupMenu* Menu = nullptr;
  BuildIndicatorTitleMenu(Menu);
  // The menu opens below the indicator title cell, in screen coordinates. The button's pressed
  // look is released right after the Popup call.
  if (Menu && Menu->Items()->Count() > 0) {
    const TRect R = CellScreenRect(Cell.X, Cell.Y);
    const TPoint P = ClientToScreen(TPoint{R.Left, R.Bottom});
    Menu->Popup(P.X, P.Y);
    FIndicatorTitle->SetDown(false);
    FPressed = false;
    InvalidateCell(0, 0);
    ConsumePendingClickInRect(this);
  } else if (MouseCapture()) {
    FDBGridZkState = dgsTitleDown;
    FTracking = true;
    FPressedCol = Cell.X;
    TrackButton(FDownMousePos.X, FDownMousePos.Y);
  }
}

// --- edit actions ---------------------------------------------------------------------------------

bool TCustomDBGridZk::CheckCopyAction() { return FDataLink->Active(); }

bool TCustomDBGridZk::CheckPasteAction() {
  // Pasting needs a writable, modifiable dataset and clipboard text or the registered "VCLDBIF"
  // format. The dataset must also be inserting, or updates must be allowed.
  if (!FDataLink->Active() || FReadOnly || !DataSet()->CanModify()) return false;
  if (!Clipboard()->HasFormat(CF_TEXT) && !Clipboard()->HasFormat(RegisterClipboardFormat(u"VCLDBIF")))
    return false;
  return DataSet()->State() == dsInsert || FAllowedOperations.Contains(alopUpdateZk);
}

bool TCustomDBGridZk::CheckDeleteAction() {
  if (!FDataLink->Active() || FReadOnly || DataSet()->IsEmpty() || !DataSet()->CanModify())
    return false;
  // Record and whole-grid selections need delete permission; rectangles and columns need update
  // permission. With no selection, the action is disabled.
  switch (FSelection->SelectionType()) {
    case gstRecordBookmarks: case gstAll: return FAllowedOperations.Contains(alopDeleteZk);
    case gstRectangle: case gstColumns: return FAllowedOperations.Contains(alopUpdateZk);
    default: return false;
  }
}

// Cutting needs both the copy check and the delete check to pass.
bool TCustomDBGridZk::CheckCutAction() { return CheckCopyAction() && CheckDeleteAction(); }

bool TCustomDBGridZk::CheckSelectAllAction() {
  return FDataLink->Active() && !DataSet()->IsEmpty() && FAllowedSelections.Contains(gstAllAS);
}

// An unfocused grid handles no edit action itself. A matching action counts as handled even when
// its routine is not set.
bool TCustomDBGridZk::ExecuteAction(TBasicAction* Action) {
  // The data link handles no action here (the platform has no dataset actions).
  if (!Focused()) return TCustomGridZk::ExecuteAction(Action);
  auto& R = DBGridZkRoutines();
  auto Run = [&](const std::function<void(TCustomDBGridZk*, bool)>& Routine) {
    if (Routine) Routine(this, false);
    return true;
  };
  if (dynamic_cast<TEditCopy*>(Action) && FEditActions.Contains(geaCopyZk) && CheckCopyAction())
    return Run(R.CopyGridSelectionToClipboard);
  if (dynamic_cast<TEditPaste*>(Action) && FEditActions.Contains(geaPasteZk) && CheckPasteAction())
    return Run(R.PasteClipboardIntoGrid);
  if (dynamic_cast<TEditCut*>(Action) && FEditActions.Contains(geaCutZk) && CheckCutAction())
    return Run(R.CutGridSelection);
  if (dynamic_cast<TEditSelectAll*>(Action) && FEditActions.Contains(geaSelectAllZk) &&
      CheckSelectAllAction()) {
    FSelection->SelectAll();
    return true;
  }
  if (dynamic_cast<TEditDelete*>(Action) && FEditActions.Contains(geaDeleteZk) &&
      CheckDeleteAction()) {
    DeleteSelectionOrRecord();
    return true;
  }
  return TCustomGridZk::ExecuteAction(Action);
}

// UpdateAction claims each edit action it recognises. It changes Enabled only for kinds listed in
// FEditActions, leaving the others as they are.
bool TCustomDBGridZk::UpdateAction(TBasicAction* Action) {
  if (!Focused()) return TCustomGridZk::UpdateAction(Action);
  auto* A = dynamic_cast<TCustomAction*>(Action);
  auto Set = [&](TDBGridZkEditAction Kind, bool Enabled) {
    if (FEditActions.Contains(Kind)) A->SetEnabled(Enabled);
    return true;
  };
  if (!A) return TCustomGridZk::UpdateAction(Action);
  if (dynamic_cast<TEditCopy*>(A)) return Set(geaCopyZk, CheckCopyAction());
  if (dynamic_cast<TEditPaste*>(A)) return Set(geaPasteZk, CheckPasteAction());
  if (dynamic_cast<TEditCut*>(A)) return Set(geaCutZk, CheckCutAction());
  if (dynamic_cast<TEditSelectAll*>(A)) return Set(geaSelectAllZk, CheckSelectAllAction());
  if (dynamic_cast<TEditDelete*>(A)) return Set(geaDeleteZk, CheckDeleteAction());
  return TCustomGridZk::UpdateAction(Action);
}
