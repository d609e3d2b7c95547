// DBGridZkInputTest.cpp - the data grid's keys, clicks and selection: tables of key presses and
// of selection transitions, title clicks with sort marking, the check box stepped on release,
// the delete question, the incremental search on the test clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <utility>

#include "gridlib/grid/DBGridZkDraw.h"
#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"

namespace {

// Each test gets a form whose grid G shows a dataset the tests treat as 20 records: RecNo 20 is
// the last, and RecordCount starts at 20. Grid columns are counted with the indicator, so grid
// column 2 is column index 1 (NAME). By index the columns used are 0 ID, 1 NAME, 2 PRICE, 3 QTY
// and 4 FLAG, with 5 as the last Tab stop.
class DBGridZkInput : public ::testing::Test {
protected:
  void SetUp() override {
    // The test clock goes on before anything else, so click timing and the search time-out follow
    // AdvanceTestClock instead of wall time. Focus goes to the grid because the simulated keys
    // reach the focused control.
    UseTestClock(true);
    AdvanceTestClock(1000);   // earlier presses make no double clicks
    G->SetFocus();
  }
  // Turns the real clock back on; otherwise later tests in the same binary would run on a clock
  // that never moves.
  void TearDown() override { UseTestClock(false); }

  // CellScreenRect is in client coordinates, as its conversion with ClientToScreen shows. The
  // result is the cell's centre moved by DX and DY. A cell spanning 10..50 by 20..38 gives the
  // client point (30, 29) before conversion.
  TPoint CellPoint(int ACol, int ARow, int DX = 0, int DY = 0) {
    const TRect R = G->CellScreenRect(ACol, ARow);
    return G->ClientToScreen(TPoint((R.Left + R.Right) / 2 + DX, (R.Top + R.Bottom) / 2 + DY));
  }
  void Click(int ACol, int ARow, TShiftState Shift = {}) {
    // The 1000 ms gap keeps two clicks on the same cell from combining into a double click.
    AdvanceTestClock(1000);
    SimulateMouseDown(mbLeft, CellPoint(ACol, ARow), Shift);
    SimulateMouseUp(mbLeft, CellPoint(ACol, ARow), Shift);
  }
  // Moves the cursor to each bookmark in the list to read its ID. The saved bookmark then puts the
  // cursor back, so later checks of RecNo are not disturbed. The IDs come in the list's order,
  // which the tests compare against ascending vectors.
  std::vector<int> SelectedIds() {
    std::vector<int> Ids;
    TBookmarkListZk* Rows = G->SelectedRows();
    const TBookmark Saved = F.Set->GetBookmark();
    for (int I = 0; I < Rows->Count(); ++I) {
      F.Set->GotoBookmark(*Rows->Items(I));
      Ids.push_back(F.Set->FieldByName(u"ID")->AsInteger());
    }
    F.Set->GotoBookmark(Saved);
    return Ids;
  }

  TDBGridOnForm F{20, 520, 260};
  // G is initialised from F.Grid, so it must be declared after F: members are built in declaration
  // order.
  TDBGridZk* G = F.Grid;
};

TEST_F(DBGridZkInput, RowKeysAppendCancelAndWrap) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  // Starts on the last record so that Down has no record left to move to.
  F.Set->Last();
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(F.Set->State(), dsInsert) << "Down on the last record appends";
  SimulateKeyPress(VK_UP);
  EXPECT_EQ(F.Set->State(), dsBrowse) << "Up cancels the untouched insert";
  EXPECT_EQ(F.Set->RecNo(), 20);
  // Tab on the last column of the last record appends and goes to the first column.
  G->MoveCol(G->Columns()->Count() - 1, 0, false);
  SimulateKeyPress(VK_TAB);
  EXPECT_EQ(F.Set->State(), dsInsert);
  EXPECT_EQ(G->SelectedIndex(), 0);
  // Drops the appended record so the Enter checks run in browse state on record 20.
  F.Set->Cancel();
  // Enter as Tab, Shift+Enter backwards.
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghEnterAsTab});
  // From column index 2, Enter moves to 3; the two Shift+Enter presses then go back through 2 to
  // 1.
  G->MoveCol(2, 0, false);
  SimulateKeyPress(VK_RETURN);
  EXPECT_EQ(G->SelectedIndex(), 3);
  SimulateKeyPress(VK_RETURN, {ssShift});
  SimulateKeyPress(VK_RETURN, {ssShift});
  EXPECT_EQ(G->SelectedIndex(), 1);
}

// Down on an untouched record inserted in the middle takes the insert back and stays there.
TEST_F(DBGridZkInput, DownCancelsAnUntouchedInsertWithoutMoving) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  // Record 3 is in the middle, so Insert puts a new record before it. Afterwards RecNo 3, ID 3 and
  // a count of 20 show the insert was removed and the cursor stayed put.
  F.Set->SetRecNo(3);
  SimulateKeyPress(VK_INSERT);
  ASSERT_EQ(F.Set->State(), dsInsert);
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(F.Set->State(), dsBrowse);
  EXPECT_EQ(F.Set->RecNo(), 3);
  EXPECT_EQ(F.Set->FieldByName(u"ID")->AsInteger(), 3);
  EXPECT_EQ(F.Set->RecordCount(), 20);
}

TEST_F(DBGridZkInput, TabSkipsColumnsThatCannotBeWritten) {
  G->Columns()->Items(1)->SetReadOnly(true);              // NAME: the column is read-only
  F.Set->FieldByName(u"QTY")->SetReadOnly(true);          // QTY: the field is
  // Makes the QTY column visible, so the only reason Tab skips it is its read-only field.
  G->Columns()->Items(3)->SetVisible(true);
  struct TStep { const char* Name; TShiftState Shift; int RecNo, Col; };
  // The steps run in a chain: each press starts where the previous one stopped, so their order
  // matters. Index 5 is the last Tab stop, and Tab from it moves to the next record at index 0.
  const TStep Steps[] = {
      {"over the read-only column", {}, 1, 2},
      {"over the read-only field", {}, 1, 4},
      {"to the last Tab stop", {}, 1, 5},
      {"wraps to the next record", {}, 2, 0},
      {"back to the prior record", {ssShift}, 1, 5},
      {"back over the read-only field", {ssShift}, 1, 4},
      {"back over both", {ssShift}, 1, 2},
  };
  F.Set->First();
  G->MoveCol(0, 0, false);
  for (const TStep& S : Steps) {
    SimulateKeyPress(VK_TAB, S.Shift);
    EXPECT_EQ(F.Set->RecNo(), S.RecNo) << S.Name;
    EXPECT_EQ(G->SelectedIndex(), S.Col) << S.Name;
  }
  // These tab-stop queries must agree with the walk above: column 1 is no stop, and 0 and 5 are
  // the ends.
  EXPECT_FALSE(G->Columns()->Items(1)->IsTabStop());
  EXPECT_EQ(G->Columns()->GetFirstTabColumn(), G->Columns()->Items(0));
  EXPECT_EQ(G->Columns()->GetLastTabColumn(), G->Columns()->Items(5));
}

// Every key of the grid's two tables, plain and with Ctrl: where the record and the column are
// afterwards, and what else the key did (the detail panel, the editor, the clipboard routines).
// A row's arrangement is undone before the next row: options, the panel, the selection.
TEST_F(DBGridZkInput, KeyTable) {
  // The detail panel holds the recipe lines' stand-in: an edit the keyboard enters.
  G->RowDetailPanel()->SetHeight(60);
  // An edit inside the detail panel control. Its Focused() state is how the checks tell that a key
  // moved into the panel.
  auto* Lines = new TEdit(F.Form);
  Lines->SetParent(G->RowDetailPanelControl());
  Lines->SetBounds(30, 8, 120, 21);
  // Records which clipboard routine each key called, so the cases can check the key without
  // touching a real clipboard.
  std::vector<std::string> Routines;
  TDBGridZkRoutines& R = DBGridZkRoutines();
  // DBGridZkRoutines() returns a shared table, so it is copied here and restored at the end.
  // Without that, later tests would still call these stubs.
  const TDBGridZkRoutines Saved = R;
  R.CopyGridSelectionToClipboard = [&](TCustomDBGridZk*, bool) { Routines.push_back("copy"); };
  R.PasteClipboardIntoGrid = [&](TCustomDBGridZk*, bool) { Routines.push_back("paste"); };
  R.CutGridSelection = [&](TCustomDBGridZk*, bool) { Routines.push_back("cut"); };
  SetClipboardForTests(true);
  Clipboard()->SetAsText(u"1");
  // Without these edit actions the Ctrl+C, Ctrl+X, Ctrl+V, Ctrl+Delete and Ctrl+A keys would not
  // reach the routines.
  G->SetEditActions({geaCopyZk, geaCutZk, geaPasteZk, geaDeleteZk, geaSelectAllZk});
  // The grid's options are saved here and restored after every case, so one case's Arrange does
  // not leak into the next.
  const TDBGridOptions Options = G->Options();
  const TDBGridZkOptions OptionsZk = G->OptionsZk();
  // Activates the detail panel. With Open it also shows the panel, for whichever record is current
  // when Arrange runs, which is the case's start record.
  auto Panel = [&](bool Open) {
    G->RowDetailPanel()->SetActive(true);
    if (Open) G->RowDetailPanel()->SetVisible(true);
  };
  // Only even record numbers get a panel. The cases that start on record 3 use this to check a
  // record without one.
  auto RefuseOddPanels = [&] {
    G->SetOnCheckRowHaveDetailPanel(
        [&](TCustomDBGridZk*, bool& Has) { Has = F.Set->RecNo() % 2 == 0; });
  };
  auto Editing = [&] { G->SetOptions(G->Options() + TDBGridOptions{dgEditing}); };
  auto EditorShown = [&] { return G->InplaceEditor() && G->InplaceEditor()->EditorVisible(); };
  auto PanelOpen = [&] { return G->RowDetailPanel()->Visible(); };
  constexpr int Bottom = -100;   // the last record in view
  struct TCase {
    const char* Name;
    Word Key;
    TShiftState Shift;
    // The start position is a record number plus a column index. An expected RecNo of -1 is what
    // the dataset reports while on a newly inserted record. Ch is the character that goes with the
    // key press, which the numpad cases set.
    int StartRecNo, StartCol;
    int RecNo, Col;
    std::function<void()> Arrange = nullptr;
    std::function<bool()> Check = nullptr;
    Char Ch = 0;
  };
  const TCase Cases[] = {
      // The Ctrl table.
      {"Ctrl+PgUp to the top row", VK_PRIOR, {ssCtrl}, 5, 1, 1, 1},
      {"Ctrl+Up to the top row", VK_UP, {ssCtrl}, 5, 1, 1, 1},
      {"Ctrl+PgDn to the bottom row", VK_NEXT, {ssCtrl}, 2, 1, Bottom, 1},
      {"Ctrl+Down without the detail panel as Ctrl+PgDn", VK_DOWN, {ssCtrl}, 2, 1, Bottom, 1},
      {"Ctrl+Down opens the record's panel and enters it", VK_DOWN, {ssCtrl}, 2, 1, 2, 1,
       [&] { Panel(false); }, [&] { return PanelOpen() && Lines->Focused(); }},
      {"Ctrl+Down enters the open panel", VK_DOWN, {ssCtrl}, 2, 1, 2, 1,
       [&] { Panel(true); }, [&] { return PanelOpen() && Lines->Focused(); }},
      {"Ctrl+Down on a record without a panel does nothing", VK_DOWN, {ssCtrl}, 3, 1, 3, 1,
       [&] { Panel(false); RefuseOddPanels(); }, [&] { return !PanelOpen() && G->Focused(); }},
      {"Ctrl+Home", VK_HOME, {ssCtrl}, 9, 2, 1, 2},
      {"Ctrl+End", VK_END, {ssCtrl}, 9, 2, 20, 2},
      {"Ctrl+Left", VK_LEFT, {ssCtrl}, 5, 3, 5, 0},
      {"Ctrl+Right to the last column", VK_RIGHT, {ssCtrl}, 5, 1, 5, 5},
      {"Ctrl+Insert copies", VK_INSERT, {ssCtrl}, 5, 1, 5, 1, nullptr,
       [&] { return Routines == std::vector<std::string>{"copy"}; }},
      {"Ctrl+C copies", u'C', {ssCtrl}, 5, 1, 5, 1, nullptr,
       [&] { return Routines == std::vector<std::string>{"copy"}; }},
      {"Ctrl+A selects all", u'A', {ssCtrl}, 5, 1, 5, 1, nullptr,
       [&] { return G->Selection()->SelectionType() == gstAll; }},
      {"Ctrl+V pastes", u'V', {ssCtrl}, 5, 1, 5, 1, nullptr,
       [&] { return Routines == std::vector<std::string>{"paste"}; }},
      {"Ctrl+X cuts the selection", u'X', {ssCtrl}, 5, 1, 5, 1,
       [&] { G->Selection()->SelectAll(); },
       [&] { return Routines == std::vector<std::string>{"cut"}; }},
      // The plain table.
      {"Tab without editing", VK_TAB, {}, 5, 5, 6, 0},
      {"Shift+Tab wraps back", VK_TAB, {ssShift}, 5, 0, 4, 5},
      {"Enter as Tab", VK_RETURN, {}, 5, 1, 5, 2,
       [&] { G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghEnterAsTab}); }},
      {"Esc closes the editor", VK_ESCAPE, {}, 5, 1, 5, 1,
       [&] { Editing(); G->ShowCellEditor(); }, [&] { return !EditorShown(); }},
      {"Down with the panel closed moves", VK_DOWN, {}, 3, 1, 4, 1, [&] { Panel(false); },
       [&] { return !PanelOpen() && G->Focused(); }},
      {"Down enters the open panel and keeps the record", VK_DOWN, {}, 3, 1, 3, 1,
       [&] { Panel(true); }, [&] { return PanelOpen() && Lines->Focused(); }},
      {"PgUp stops at the first record", VK_PRIOR, {}, 5, 1, 1, 1},
      {"PgDn stops at the end", VK_NEXT, {}, 18, 1, 20, 1},
      {"Home goes to the first column", VK_HOME, {}, 5, 3, 5, 0},
      {"End goes to the last column", VK_END, {}, 5, 1, 5, 5},
      {"Left", VK_LEFT, {}, 5, 3, 5, 2},
      {"Right", VK_RIGHT, {}, 5, 1, 5, 2},
      {"Up", VK_UP, {}, 5, 1, 4, 1},
      {"Down", VK_DOWN, {}, 3, 1, 4, 1},
      {"Insert inserts", VK_INSERT, {}, 5, 1, -1, 1, Editing,
       [&] { return F.Set->State() == dsInsert; }},
      {"Shift+Insert pastes", VK_INSERT, {ssShift}, 5, 1, 5, 1, nullptr,
       [&] { return Routines == std::vector<std::string>{"paste"}; }},
      {"Shift+Delete cuts the selection", VK_DELETE, {ssShift}, 5, 1, 5, 1,
       [&] { G->Selection()->SelectAll(); },
       [&] { return Routines == std::vector<std::string>{"cut"}; }},
      {"numpad * opens the panel", VK_MULTIPLY, {}, 4, 1, 4, 1, [&] { Panel(false); }, PanelOpen,
       u'*'},
      {"numpad * closes the open panel", VK_MULTIPLY, {}, 4, 1, 4, 1, [&] { Panel(true); },
       [&] { return !PanelOpen(); }, u'*'},
      {"numpad + opens the panel", VK_ADD, {}, 4, 1, 4, 1, [&] { Panel(false); }, PanelOpen, u'+'},
      {"numpad + keeps the open panel", VK_ADD, {}, 4, 1, 4, 1, [&] { Panel(true); }, PanelOpen,
       u'+'},
      {"numpad - closes the panel and opens no editor", VK_SUBTRACT, {}, 4, 1, 4, 1,
       [&] { Editing(); Panel(true); }, [&] { return !PanelOpen() && !EditorShown(); }, u'-'},
      {"numpad + on a record without a panel", VK_ADD, {}, 3, 1, 3, 1,
       [&] { Panel(false); RefuseOddPanels(); }, [&] { return !PanelOpen(); }, u'+'},
      {"F2 opens the editor", VK_F2, {}, 5, 1, 5, 1, Editing, EditorShown},
      {"End with row select to the last record", VK_END, {}, 5, 0, 20, 0,
       [&] { G->SetOptions(G->Options() + TDBGridOptions{dgRowSelect}); }},
      {"Home with row select to the first record", VK_HOME, {}, 5, 0, 1, 0,
       [&] { G->SetOptions(G->Options() + TDBGridOptions{dgRowSelect}); }},
      // Last, as it leaves a record fewer.
      {"Ctrl+Delete deletes the record", VK_DELETE, {ssCtrl}, 5, 1, 5, 1,
       [&] { G->SetOptions(G->Options() - TDBGridOptions{dgConfirmDelete}); },
       [&] { return F.Set->RecordCount() == 19 && F.Set->FieldByName(u"ID")->AsInteger() == 6; }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    G->SetFocus();
    // First comes before SetRecNo so the top row shows record 1, which the Bottom check relies on.
    F.Set->First();
    F.Set->SetRecNo(C.StartRecNo);
    G->MoveCol(C.StartCol, 0, false);
    // Cleared before Arrange, so Routines only holds calls made by the key press itself.
    Routines.clear();
    if (C.Arrange) C.Arrange();
    Application->ProcessMessages();   // the grid's deferred layout, as between two presses
    SimulateKeyPress(C.Key, C.Shift, C.Ch);
    // For an expected RecNo of -100, Bottom stands for the number of visible data rows.
    EXPECT_EQ(F.Set->RecNo(), C.RecNo == Bottom ? G->VisibleDataRowCount() : C.RecNo);
    EXPECT_EQ(G->SelectedIndex(), C.Col);
    if (C.Check) {
      EXPECT_TRUE(C.Check());
    }
    // Back to the grid as it was.
    if (F.Set->State() != dsBrowse) F.Set->Cancel();
    G->SetOnCheckRowHaveDetailPanel(nullptr);
    G->RowDetailPanel()->SetActive(false);
    G->SetOptions(Options);
    G->SetOptionsZk(OptionsZk);
    G->ClearSelection();
  }
  // Puts back the real routines and the real clipboard for the tests that follow.
  R = Saved;
  SetClipboardForTests(false);
}

TEST_F(DBGridZkInput, KeysWithAnInactiveLinkOnlyFireOnKeyDown) {
  int Fired = 0;
  G->SetOnKeyDown([&](TObject*, Word&, TShiftState) { ++Fired; });
  // With the dataset closed, none of the four Ctrl keys may throw, and each must still fire
  // OnKeyDown exactly once, giving a total of 4.
  F.Set->Close();
  for (Word Key : {Word(VK_DOWN), Word(VK_DELETE), Word(VK_TAB), Word(VK_F2)})
    EXPECT_NO_THROW(SimulateKeyPress(Key, {ssCtrl}));
  EXPECT_EQ(Fired, 4);
}

TEST_F(DBGridZkInput, SpaceDeleteAndCopyOfThePreviousValue) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  // Column index 4 is the FLAG column, shown as check boxes.
  G->Columns()->Items(4)->SetCheckboxes(true);
  F.Set->SetRecNo(1);   // FLAG false
  G->MoveCol(4, 0, false);
  SimulateKeyPress(VK_SPACE);
  EXPECT_TRUE(F.Set->FieldByName(u"FLAG")->AsBoolean()) << "Space steps the check box";
  F.Set->Cancel();
  F.Set->First();
  G->MoveCol(3, 0, false);
  // Key code 222 with Ctrl is the Ctrl+' of the message below. On the first row there is no row
  // above it, so the dataset stays in browse.
  SimulateKeyPress(222, {ssCtrl});
  EXPECT_EQ(F.Set->State(), dsBrowse) << "Ctrl+' on the first row does nothing";
  F.Set->SetRecNo(2);
  SimulateKeyPress(222, {ssCtrl});
  // Record 1's QTY is 2, so record 2 receives that value.
  EXPECT_EQ(F.Set->FieldByName(u"QTY")->AsInteger(), 2) << "the value of the row above";
  F.Set->Cancel();
}

TEST_F(DBGridZkInput, CtrlDeleteAsksAndDeletes) {
  auto Answerer = new TTestDialogAnswerer;
  // The dialog service takes ownership of the answerer. The raw pointer stays usable for scripting
  // answers, and the old service comes back at the end of the test.
  auto Saved = SetDialogService(std::unique_ptr<IDialogService>(Answerer));
  G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
  struct TCase {
    const char* Name;
    bool Confirm;
    int Selected;
    TModalResult Answer;
    const char16_t* Question;
    int CountAfter;
  };
  // The cases are cumulative on one dataset. The count goes 20 after Cancel, 19 after OK, 17 after
  // deleting two selected records, and 16 when no question is asked.
  const TCase Cases[] = {
      {"one record, Cancel", true, 0, mrCancel, u"Delete record?", 20},
      {"one record, OK", true, 0, mrOk, u"Delete record?", 19},
      {"two selected, OK", true, 2, mrOk, u"Delete all selected records?", 17},
      {"without the option", false, 0, mrNone, nullptr, 16},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    G->SetOptions(C.Confirm ? G->Options() + TDBGridOptions{dgConfirmDelete}
                            : G->Options() - TDBGridOptions{dgConfirmDelete});
    Answerer->Messages.clear();
    // An answer is queued only for cases that expect a question; mrNone marks the case with no
    // dialog.
    if (C.Answer != mrNone) Answerer->MessageAnswers.push_back(C.Answer);
    F.Set->SetRecNo(3);
    // Marks the current record and steps on. With two marks, records 3 and 4 are selected and the
    // cursor ends on 5. Both selected records go, not the current one.
    for (int I = 0; I < C.Selected; ++I) {
      G->SelectedRows()->SetCurrentRowSelected(true);
      F.Set->Next();
    }
    SimulateKeyPress(VK_DELETE, {ssCtrl});
    if (C.Question) {
      ASSERT_EQ(Answerer->Messages.size(), 1u);
      EXPECT_EQ(Answerer->Messages[0].Text, C.Question);
    } else {
      EXPECT_TRUE(Answerer->Messages.empty());
    }
    EXPECT_EQ(F.Set->RecordCount(), C.CountAfter);
  }
  SetDialogService(std::move(Saved));
}

TEST_F(DBGridZkInput, SelectionTransitions) {
  G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
  TDBGridZkSelection* S = G->Selection();
  // Indicator clicks select records; Ctrl adds, Shift extends from the anchor.
  Click(0, 2);
  EXPECT_EQ(S->SelectionType(), gstRecordBookmarks);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{2}));
  Click(0, 4, {ssCtrl});
  EXPECT_EQ(SelectedIds(), (std::vector<int>{2, 4}));
  Click(0, 1);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{1})) << "a plain click starts over";
  // The Shift click extends from the anchor set by the plain click on record 1, giving records 1
  // to 3.
  Click(0, 3, {ssShift});
  EXPECT_EQ(SelectedIds(), (std::vector<int>{1, 2, 3}));
  // A data-cell click clears it; dragging over cells makes a rectangle.
  Click(2, 2);
  EXPECT_EQ(S->SelectionType(), gstNon) << "a rectangle of one cell is no selection";
  // The rectangle runs from grid column 2 to 3, which are column indexes 1 and 2, and covers
  // records 2 to 4.
  Click(3, 4, {ssShift});
  EXPECT_EQ(S->SelectionType(), gstRectangle);
  EXPECT_EQ(S->Rect()->LeftCol(), 1);
  EXPECT_EQ(S->Rect()->RightCol(), 2);
  EXPECT_TRUE(S->DataCellSelected(2, F.Set->GetBookmark()));
  // The lowest pixels of a title select its column; Ctrl adds another.
  const TRect T = G->CellScreenRect(2, 0);
  AdvanceTestClock(1000);
  // Two pixels above the title's bottom edge is the band that selects a column, here NAME.
  const TPoint Band = G->ClientToScreen(TPoint(T.Left + 10, T.Bottom - 2));
  SimulateMouseDown(mbLeft, Band);
  SimulateMouseUp(mbLeft, Band);
  EXPECT_EQ(S->SelectionType(), gstColumns);
  ASSERT_EQ(S->Columns()->size(), 1u);
  EXPECT_EQ((*S->Columns())[0]->FieldName(), u"NAME");
  // The indicator title selects everything, and clears again.
  Click(0, 0);
  EXPECT_EQ(S->SelectionType(), gstNon);
  Click(0, 0);
  EXPECT_EQ(S->SelectionType(), gstAll);
  G->ClearSelection();
  EXPECT_EQ(S->SelectionType(), gstNon);
}

TEST_F(DBGridZkInput, RangeWalkStopsAtTheEndAndUndoesBackwards) {
  G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
  F.Set->SetRecNo(17);
  // Asks for 10 records down from record 17. Only three exist, so the walk selects 17 to 20 and
  // stops. Walking back by 2 then unselects 20 and 19.
  G->MoveWithSelection(true, 10, false, true);
  EXPECT_EQ(F.Set->RecNo(), 20) << "the walk stops at the last record";
  EXPECT_EQ(SelectedIds(), (std::vector<int>{17, 18, 19, 20}));
  G->MoveWithSelection(true, -2, false, true);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{17, 18})) << "walking back unselects";
  // Anti-selection: a range from a selected anchor takes the opposite state.
  G->ClearSelection();
  F.Set->SetRecNo(5);
  // The anchor starts out selected. With dghClearSelection removed, nothing else is cleared first,
  // and two Shift+Up presses over records 5 to 3 give all of them the opposite state.
  G->SelectedRows()->SetCurrentRowSelected(true);
  G->SetOptionsZk(G->OptionsZk() - TDBGridZkOptions{dghClearSelection});
  SimulateKeyPress(VK_UP, {ssShift});
  SimulateKeyPress(VK_UP, {ssShift});
  EXPECT_EQ(SelectedIds(), (std::vector<int>{})) << "the range unselected the anchor too";
}

TEST_F(DBGridZkInput, TitleClicksApplySortMarking) {
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghAutoSortMarking, dghMultiSortMarking});
  for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->Title()->SetTitleButton(true);
  int Applied = 0;
  G->SetOnSortMarkingChanged([&](TObject*) { ++Applied; });
  // Grid column 2 is NAME's title. Its first click marks it down, and the second flips it to up.
  Click(2, 0);
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(G->Columns()->Items(1)->Title()->SortMarker(), smDownZk);
  Click(2, 0);
  EXPECT_EQ(G->Columns()->Items(1)->Title()->SortMarker(), smUpZk);
  // Ctrl clicks mark several columns; the sorting waits for the release of Ctrl.
  Click(3, 0, {ssCtrl});
  EXPECT_EQ(Applied, 2);
  SimulateKeyUp(VK_CONTROL);
  EXPECT_EQ(Applied, 3);
  ASSERT_EQ(G->SortMarkedColumns().size(), 2u);
  EXPECT_EQ(G->SortMarkedColumns()[1]->FieldName(), u"PRICE");
  // A press moved more than 3 pixels with column moving on is no click.
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghColumnMove});
  AdvanceTestClock(1000);
  SimulateMouseDown(mbLeft, CellPoint(2, 0));
  // A 5 pixel move is more than the 3 pixel limit, so with column moving on the release is no
  // click and the count stays 3.
  SimulateMouseMove(CellPoint(2, 0, 5, 0));
  SimulateMouseUp(mbLeft, CellPoint(2, 0, 5, 0));
  EXPECT_EQ(Applied, 3);
}

TEST_F(DBGridZkInput, CheckBoxStepsOnReleaseAndWheelMovesOneRecord) {
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->Columns()->Items(4)->SetCheckboxes(true);
  F.Set->First();
  AdvanceTestClock(1000);
  // The press already moves to record 3, because grid row 3 is record 3 below the title row. FLAG
  // is only stepped on the release.
  SimulateMouseDown(mbLeft, CellPoint(5, 3));
  EXPECT_EQ(F.Set->RecNo(), 3);
  EXPECT_FALSE(F.Set->FieldByName(u"FLAG")->AsBoolean()) << "not on the press";
  SimulateMouseUp(mbLeft, CellPoint(5, 3));
  EXPECT_TRUE(F.Set->FieldByName(u"FLAG")->AsBoolean());
  // Drops the change to FLAG before the wheel checks. A wheel step of -120 moves one record down,
  // and +120 moves one back up.
  F.Set->Cancel();
  SimulateMouseWheel(-120, CellPoint(2, 3));
  EXPECT_EQ(F.Set->RecNo(), 4);
  SimulateMouseWheel(120, CellPoint(2, 3));
  EXPECT_EQ(F.Set->RecNo(), 3);
}

// The typed part of the current cell's text sits on the search colours, left of the rest of
// the text; both colours are the program's to set.
TEST_F(DBGridZkInput, TheTypedSearchTextShowsOnTheSearchColours) {
  // Restores the two global search colours when the test ends. The ASSERT below can end the test
  // early, so plain assignments at the end would be skipped.
  struct TRestore {
    TColor Back = GridIncSearchBackColor, Ink = GridIncSearchFontColor;
    ~TRestore() {
      GridIncSearchBackColor = Back;
      GridIncSearchFontColor = Ink;
    }
  } Restore;
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghIncSearch, dghPreferIncSearch});
  G->MoveCol(1, 0, false);
  F.Set->First();
  SimulateTyping(u"o'n");
  ASSERT_EQ(F.Set->RecNo(), 2);
  TBitmap Probe;
  Probe.Canvas()->Font()->Assign(G->FindFieldColumn(u"NAME")->Font());
  // The typed text is measured with the column's font and in the data's letter case, the way the
  // grid paints it.
  const int TypedWidth = Probe.Canvas()->TextWidth(u"O'N");
  // Used as the row width of the pixels that CellInside returns, so I % Inside is a pixel's x
  // position within the cell.
  const int Inside = G->CellScreenRect(G->Col(), G->Row()).Width() - 2;
  // Two colour pairs show that the band is painted from the globals as they are at paint time.
  for (const auto& [Back, Ink] : {std::pair{clYellow, clBlack}, std::pair{clLime, clRed}}) {
    SCOPED_TRACE(Back);
    GridIncSearchBackColor = Back;
    GridIncSearchFontColor = Ink;
    const std::vector<TColorRef> P = CellInside(G, G->Col(), G->Row());
    int BackPixels = 0, InkPixels = 0, Rightmost = -1;
    for (size_t I = 0; I < P.size(); ++I) {
      if (P[I] == ColorToRGB(Back)) {
        ++BackPixels;
        Rightmost = std::max(Rightmost, static_cast<int>(I % Inside));
      }
      if (P[I] == ColorToRGB(Ink)) ++InkPixels;
    }
    // More than four rows of band pixels as wide as the text, and none further right than 4 pixels
    // past it.
    EXPECT_GT(BackPixels, TypedWidth * 4) << "a band behind the typed letters";
    EXPECT_LE(Rightmost, TypedWidth + 4) << "only behind them";
    EXPECT_GT(InkPixels, 0);
  }
  // Ends the search so the grid does not keep it after the test.
  SimulateKeyPress(VK_ESCAPE);
}

TEST_F(DBGridZkInput, IncrementalSearchTakesTheDataCaseAndTimesOut) {
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghIncSearch, dghPreferIncSearch});
  G->MoveCol(1, 0, false);
  F.Set->First();
  SimulateTyping(u"o'n");
  EXPECT_TRUE(G->InplaceSearching());
  EXPECT_EQ(G->InplaceSearchText(), u"O'N") << "the letter case of the data";
  EXPECT_EQ(F.Set->RecNo(), 2);
  // No record matches "O'Nz", so the z is dropped and the cursor stays on record 2.
  SimulateTyping(u"z");
  EXPECT_EQ(G->InplaceSearchText(), u"O'N") << "a character that finds nothing is dropped";
  SimulateKeyPress(VK_BACK);
  EXPECT_EQ(G->InplaceSearchText(), u"O'");
  // 1499 ms after the last key the search is still on; one more millisecond ends it.
  // ProcessMessages lets the grid see the clock between the steps.
  AdvanceTestClock(1499);
  Application->ProcessMessages();
  EXPECT_TRUE(G->InplaceSearching());
  AdvanceTestClock(1);
  Application->ProcessMessages();
  EXPECT_FALSE(G->InplaceSearching()) << "1500 ms without a key end a typed search";
  // Ctrl+F starts a search without time-out; a second Ctrl+F opens the find dialog.
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghDialogFind});
  int Dialogs = 0;
  // Counts calls to the find dialog instead of opening one. The hook is cleared at the end because
  // the routine table is shared.
  DBGridZkRoutines().ShowGridFindDialog = [&](TCustomDBGridZk*, const String&, const String&,
                                              bool) { ++Dialogs; };
  SimulateKeyPress(u'F', {ssCtrl});
  EXPECT_TRUE(G->InplaceSearching());
  // Even 5000 ms later the Ctrl+F search is still on.
  AdvanceTestClock(5000);
  Application->ProcessMessages();
  EXPECT_TRUE(G->InplaceSearching());
  SimulateKeyPress(u'F', {ssCtrl});
  EXPECT_FALSE(G->InplaceSearching());
  EXPECT_EQ(Dialogs, 1);
  DBGridZkRoutines().ShowGridFindDialog = nullptr;
}

TEST_F(DBGridZkInput, SelectionsArePainted) {
  G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
  Click(2, 2);
  // After this the current cell is grid (3, 4); the other cells of the rectangle are drawn
  // lightened.
  Click(3, 4, {ssShift});   // NAME..PRICE of records 2..4
  Application->ProcessMessages();
  TBitmap B;
  RenderControl(G, B);
  // Saves the painted grid as an image.
  SaveShot(G, "dbgrid-rectangle.png");
  // The bitmap includes the grid's non-client border while the cell rectangles do not, so the
  // insets are added. The extra 3 pixels sample inside the cell, away from its grid lines.
  const TRect Insets = G->NonClientInsets();
  auto Pixel = [&](int ACol, int ARow) {
    const TRect R = G->CellScreenRect(ACol, ARow);
    return B.PixelRGB(Insets.Left + R.Left + 3, Insets.Top + R.Top + 3);
  };
  // Selected cells other than the current one are lightened toward the highlight colour.
  const TColorRef Lit = ColorToRGB(LightenColor(G->Color(), clHighlight, true));
  EXPECT_EQ(Pixel(2, 3), Lit) << "inside the rectangle";
  EXPECT_EQ(Pixel(3, 2), Lit);
  EXPECT_EQ(Pixel(3, 4), ColorToRGB(clHighlight)) << "the current cell";
  EXPECT_NE(Pixel(4, 3), Lit) << "right of it";
  EXPECT_NE(Pixel(2, 5), Lit) << "below it";
}

TEST_F(DBGridZkInput, SizingZones) {
  // Row sizing is allowed, yet a row edge over a data cell still gives gsNormal. Column 1 is
  // frozen, so both a frozen and a scrolled title edge are checked.
  G->SetRowSizingAllowed(true);
  G->SetFrozenCols(1);
  struct TCase {
    const char* Name;
    int ACol, ARow;
    bool RightEdge, BottomEdge;
    TGridState State;
  };
  const TCase Cases[] = {
      {"title edge of a scrolled column", 3, 0, true, false, gsColSizing},
      {"title edge of the frozen column", 1, 0, true, false, gsColSizing},
      {"row edge over a data cell", 2, 3, false, true, gsNormal},
      {"inside a data cell", 2, 3, false, false, gsNormal},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TRect R = G->CellScreenRect(C.ACol, C.ARow);
    const int X = C.RightEdge ? R.Right : (R.Left + R.Right) / 2;
    const int Y = C.BottomEdge ? R.Bottom : (R.Top + R.Bottom) / 2;
    TGridState State = gsNormal;
    int Index = -1, Pos = 0, Ofs = 0;
    TGridMetrics M;
    // Sets State, and for a column edge Index to the grid column being sized; the cases check only
    // these two.
    G->FindSizingLine(X, Y, State, Index, Pos, Ofs, M);
    EXPECT_EQ(State, C.State);
    if (C.State == gsColSizing) {
      EXPECT_EQ(Index, C.ACol);
    }
  }
  // Under tall titles the frozen column's zone ends with the one-line filter row below them:
  // its edge in the data rows is no sizing edge.
  G->STFilter()->SetLocation(stflUnderTitleFilterZk);
  G->STFilter()->SetVisible(true);
  G->SetTitleLines(3);
  // With a data offset of 2, row 1 is the filter row and rows 2 and 3 are data rows. Otherwise the
  // loop below would probe the wrong rows.
  ASSERT_EQ(G->TopDataOffset(), 2);
  for (const int ARow : {1, 2, 3}) {
    SCOPED_TRACE(ARow == 1 ? "filter row" : "data row");
    const TRect R = G->CellScreenRect(1, ARow);
    TGridState State = gsNormal;
    int Index = -1, Pos = 0, Ofs = 0;
    TGridMetrics M;
    G->FindSizingLine(R.Right, (R.Top + R.Bottom) / 2, State, Index, Pos, Ofs, M);
    EXPECT_EQ(State, ARow == 1 ? gsColSizing : gsNormal);
  }
}

TEST_F(DBGridZkInput, EscCancelsColumnSizing) {
  const TRect T = G->CellScreenRect(2, 0);
  const TPoint Edge = G->ClientToScreen(TPoint(T.Right, T.Top + 5));
  const int Before = G->ColWidth(2);
  SimulateMouseDown(mbLeft, Edge);
  // Drags the title's right edge 40 pixels to the right with the button held.
  SimulateMouseMove(G->ClientToScreen(TPoint(T.Right + 40, T.Top + 5)), {ssLeft});
  // Esc comes before the release, so the release must not apply the 40 pixel width.
  SimulateKeyPress(VK_ESCAPE);
  SimulateMouseUp(mbLeft, G->ClientToScreen(TPoint(T.Right + 40, T.Top + 5)));
  EXPECT_EQ(G->ColWidth(2), Before);
}

// A contra column keeps to the right edge and is sized at its left one: a traced drag there
// widens it by as much as the line moved left, measured from its right edge.
TEST_F(DBGridZkInput, TracedSizingOfAContraColumnCountsFromItsRightEdge) {
  G->SetOptionsZk(G->OptionsZk() + TDBGridZkOptions{dghTraceColSizing});
  // Makes the last column a contra column.
  G->SetContraColCountZk(1);
  ASSERT_EQ(G->ContraColCount(), 1);
  const int Contra = G->ColCount();   // the contra cell follows the scrolled ones
  TColumnZk* Column = G->Columns()->Items(G->Columns()->Count() - 1);
  const int Before = G->ColWidth(Contra);
  ASSERT_EQ(Column->Width(), Before);
  const TRect T = G->CellScreenRect(Contra, 0);
  const int Right = T.Right;
  TGridState State = gsNormal;
  int Index = -1, Pos = 0, Ofs = 0;
  TGridMetrics M;
  // The left edge of the contra title is its sizing line, and Index names the contra cell.
  G->FindSizingLine(T.Left, T.Top + 5, State, Index, Pos, Ofs, M);
  ASSERT_EQ(State, gsColSizing);
  ASSERT_EQ(Index, Contra);
  SimulateMouseDown(mbLeft, G->ClientToScreen(TPoint(T.Left, T.Top + 5)));
  // Each move is measured from the press at T.Left, not from the move before it. With Before at
  // 64, DX -30 gives 94, -55 gives 119 and 20 gives 44. The right edge stays where it was.
  for (const int DX : {-30, -55, 20}) {
    SCOPED_TRACE(DX);
    SimulateMouseMove(G->ClientToScreen(TPoint(T.Left + DX, T.Top + 5)), {ssLeft});
    EXPECT_EQ(G->ColWidth(Contra), Before - DX);
    EXPECT_EQ(G->CellScreenRect(Contra, 0).Right, Right) << "the right edge stays";
  }
  SimulateMouseUp(mbLeft, G->ClientToScreen(TPoint(T.Left + 20, T.Top + 5)));
  EXPECT_EQ(Column->Width(), Before - 20) << "the column keeps the width it was sized to";
  // A fresh layout takes its widths from the columns, so the sized width must have been stored in
  // the column.
  G->LayoutChanged();
  EXPECT_EQ(G->ColWidth(Contra), Before - 20) << "and a new layout keeps it too";
}

// In a grid that drags by itself a press on the selection waits for a move; released where it
// went down it is a click on the selection: Ctrl gives up that record, a plain click all.
TEST_F(DBGridZkInput, AClickOnTheSelectionOfADraggingGridIsAClick) {
  G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect, dgRowSelect});
  G->SetDragMode(dmAutomatic);
  int Starts = 0;
  G->SetOnStartDrag([&](TObject*, TDragObject*&) { ++Starts; });
  // In row-select mode these clicks select records 2 and 4.
  Click(2, 2);
  Click(2, 4, {ssCtrl});
  ASSERT_EQ(SelectedIds(), (std::vector<int>{2, 4}));
  // A Ctrl click on selected record 4, released where it went down, unselects that record.
  Click(2, 4, {ssCtrl});
  EXPECT_EQ(SelectedIds(), (std::vector<int>{2}));
  // A plain click on the selection clears all of it. No click started a drag, so Starts stays 0.
  Click(2, 2);
  EXPECT_EQ(SelectedIds(), (std::vector<int>{}));
  EXPECT_EQ(Starts, 0);
  EXPECT_EQ(G->DragMode(), dmAutomatic) << "the press put the mode back";
}

}  // namespace
