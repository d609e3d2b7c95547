// DBGridZkEditTest.cpp - cell editing through the grid's in-place editor over a query of a
// temporary SQLite file: typed text reaches the file, a refused value keeps the editor's text,
// the focus and the edit state; the editor's answers per column and option.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "gridlib/toolkit/MRUListboxZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "platform/classes/Strings.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/DateUtils.h"
#include "platform/sqlite/ADODB.h"

namespace {

namespace fs = std::filesystem;

// A grid over "SELECT ID, NAME, QTY, MADE FROM ITEMS" of its own SQLite file.
struct TSqliteGrid {
  // A directory of its own per fixture holds the SQLite file the connection and both kinds of
  // queries use; the destructor deletes it with everything in it.
  fs::path Dir;
  std::unique_ptr<TDBGridOnForm> F;
  TADOConnection* Conn = nullptr;
  TADOQuery* Q = nullptr;

  TSqliteGrid() {
    // The name joins the process id with the next value of Serial(), so parallel test processes
    // and successive fixtures in one process (such as the three cases of
    // PastedTextIsTakenWholeOrRefused) never share a file: process 4242's third fixture gets
    // vorenta-dbgrid-edit-4242-3.
    Dir = fs::temp_directory_path() /
          ("vorenta-dbgrid-edit-" + std::to_string(getpid()) + "-" + std::to_string(++Serial()));
    fs::create_directories(Dir);
    // The empty items.data exists before Open, and the Data Source below names that same file.
    std::ofstream(Dir / "items.data").close();
    F = std::make_unique<TDBGridOnForm>(0);
    // The connection, like every query made by OpenQuery, is created with the form as its owner.
    Conn = new TADOConnection(F->Form);
    Conn->SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                              Utf8ToString((Dir / "items.data").string()));
    Conn->Open();
    Conn->Execute(u"CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), QTY INTEGER, "
                  u"MADE DATETIME)");
    // Only record 1 has a MADE value; the tests edit record 1, whose starting values are NAME
    // 'Краска' and QTY 5.
    Conn->Execute(u"INSERT INTO ITEMS VALUES (1, 'Краска', 5, '2024-03-01 14:30:00'), "
                  u"(2, 'Лак', 7, NULL), (3, 'Грунт', 9, NULL)");
    // Q is opened after the rows are inserted, so it holds all three records in ID order.
    Q = OpenQuery();
    // The source is first cleared and then set to Q, the same two steps TDatedGrid uses to put its
    // own data set in place of the form's.
    F->Source->SetDataSet(nullptr);
    F->Source->SetDataSet(Q);
    // dgEditing is added to the grid's present options rather than replacing them.
    F->Grid->SetOptions(F->Grid->Options() + TDBGridOptions{dgEditing});
    F->Grid->SetFocus();
  }
  // The form goes first, so the connection and queries it owns are destroyed before remove_all
  // deletes their file.
  ~TSqliteGrid() {
    F.reset();
    fs::remove_all(Dir);
  }
  // One counter for the whole process; the constructor increments it before use, so the first
  // directory ends in -1.
  static int& Serial() {
    static int N = 0;
    return N;
  }
  // Each call opens a new query over the same connection; Q keeps the first one for the fixture's
  // life, and ReadBack deletes the ones it makes.
  TADOQuery* OpenQuery() {
    auto* Query = new TADOQuery(F->Form);
    Query->SetConnection(Conn);
    Query->SQL()->SetText(u"SELECT ID, NAME, QTY, MADE FROM ITEMS ORDER BY ID");
    Query->Open();
    return Query;
  }
  // The value of a column of record ID as a second query reads it from the file.
  String ReadBack(int Id, const String& Field) {
    // A second query reads what has reached the file, not what sits in Q's current record, so a
    // value still only in the editor or in an unposted edit is not seen here.
    TADOQuery* Second = OpenQuery();
    Second->Locate(u"ID", Id, {});
    // AsString turns an integer into text, so QTY 12 reads back as "12".
    const String Result = Second->FieldByName(Field)->AsString();
    delete Second;
    return Result;
  }
  TDBGridZk* Grid() const { return F->Grid; }
  void Type(const String& Text) {
    SimulateTyping(Text);
    // Messages are processed after each typed text, so its key events reach the editor before the
    // test looks at it.
    Application->ProcessMessages();
  }
};

// NAME and QTY of record 1 are typed over; Tab writes NAME into the record without posting, and
// Down posts both, which the second query then finds in the file.
TEST(DBGridZkEdit, TypedTextTabAndDownPostToTheFile) {
  TSqliteGrid S;
  TDBGridZk* G = S.Grid();
  G->MoveCol(1, 0, false);
  S.Type(u"О");   // the first character opens the editor and is posted to it
  S.Type(u"хра");
  auto* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  EXPECT_EQ(Edit->Text(), u"Охра") << "the first character opens the editor over the old text";
  EXPECT_EQ(S.Q->State(), dsEdit);
  SimulateKeyPress(VK_TAB);
  // Index 2 is QTY, the column after NAME.
  EXPECT_EQ(G->SelectedIndex(), 2) << "Tab goes to the next column";
  EXPECT_EQ(S.Q->FieldByName(u"NAME")->AsString(), u"Охра") << "leaving the cell writes it";
  // As with NAME, the first key replaces the old value 5 rather than appending to it, so QTY
  // becomes 12, not 512.
  S.Type(u"1");
  S.Type(u"2");
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(S.Q->State(), dsBrowse) << "moving to the next record posts";
  EXPECT_EQ(S.Q->RecNo(), 2);
  EXPECT_EQ(S.ReadBack(1, u"NAME"), u"Охра");
  EXPECT_EQ(S.ReadBack(1, u"QTY"), u"12");
}

// The editor of a VARCHAR(30) column (a wide-string field) takes no more than 30 characters:
// what the user sees in it is what the file gets.
TEST(DBGridZkEdit, TextBeyondAWideStringFieldsSizeIsNotTaken) {
  TSqliteGrid S;
  TDBGridZk* G = S.Grid();
  // The size limit tested below comes from this field, so its type and 30-character size are
  // pinned first.
  ASSERT_EQ(S.Q->FieldByName(u"NAME")->DataType(), ftWideString);
  ASSERT_EQ(S.Q->FieldByName(u"NAME")->Size(), 30);
  G->MoveCol(1, 0, false);
  // F2 opens the editor over the existing text and End puts the caret after "Краска", so the
  // typing appends.
  SimulateKeyPress(VK_F2);
  SimulateKeyPress(VK_END);
  const String Typed = u"0123456789абвгдежзиклмнопрстуфхцчш";  // 34 characters after 6
  S.Type(Typed);
  auto* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  // "Краска" takes 6 of the 30 characters, so only 24 of the 34 typed ones fit: the 10 digits and
  // 14 letters, giving "Краска0123456789абвгдежзиклмно".
  const String Expected = (u"Краска" + Typed).substr(0, 30);
  EXPECT_EQ(Edit->Text(), Expected);
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(S.ReadBack(1, u"NAME"), Expected);
}

// A pasted text is taken whole or not at all: one the field takes goes to the file; one longer
// than the VARCHAR(30) field is refused with a sentence naming the field, and the editor keeps
// the text it had (never the pasted text cut to the field's size).
TEST(DBGridZkEdit, PastedTextIsTakenWholeOrRefused) {
  // 24 characters exactly fill the field after the 6 of "Краска"; 25 is one too many; 1 << 20 is
  // 1048576 characters.
  const struct {
    const char* Name;
    String Pasted;
    bool Taken;
  } Cases[] = {
      {"fills the field", String(24, u'ж'), true},
      {"one character too long", String(25, u'ж'), false},
      {"a long text", String(1 << 20, u'ж'), false},
  };
  // The clipboard test mode is on for the whole loop and switched off after it.
  SetClipboardForTests(true);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case gets a fresh fixture with its own file, so a text taken in one case never shows in
    // the next.
    TSqliteGrid S;
    TDBGridZk* G = S.Grid();
    G->MoveCol(1, 0, false);
    SimulateKeyPress(VK_F2);
    SimulateKeyPress(VK_END);
    auto* Edit = G->DBInplaceEdit();
    ASSERT_TRUE(Edit && Edit->EditorVisible());
    Clipboard()->SetAsText(C.Pasted);
    String Refusal;
    // A refusal comes out of Perform as an exception; when the paste is taken, Refusal stays
    // empty, which the taken case expects.
    try {
      Edit->Perform(WM_PASTE, 0, 0);
    } catch (const Exception& E) {
      Refusal = E.Message();
    }
    EXPECT_EQ(Refusal, C.Taken ? String() : u"Текст ячейки длиннее, чем принимает поле \"NAME\"");
    EXPECT_EQ(Edit->Text(), C.Taken ? u"Краска" + C.Pasted : String(u"Краска"));
    // Down posts whatever the editor holds, so after a refusal the file still reads "Краска".
    SimulateKeyPress(VK_DOWN);
    EXPECT_EQ(S.ReadBack(1, u"NAME"), C.Taken ? u"Краска" + C.Pasted : String(u"Краска"));
  }
  SetClipboardForTests(false);
}

// Behind a hidden column (a grid column without width) the editor shows and writes the current
// column's own field.
TEST(DBGridZkEdit, EditorBehindAHiddenColumnWritesItsOwnField) {
  TSqliteGrid S;
  TDBGridZk* G = S.Grid();
  // Column 1 (NAME) is hidden, while item 2 stays QTY: the editor must follow the column's field,
  // not the column that is now in position 1 on the screen.
  G->Columns()->Items(1)->SetVisible(false);
  G->MoveCol(2, 0, false);
  ASSERT_EQ(G->SelectedField(), S.Q->FieldByName(u"QTY"));
  S.Type(u"8");
  auto* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  EXPECT_EQ(Edit->CurrentColumn(), G->Columns()->Items(2));
  Edit->SetText(u"8");
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(S.ReadBack(1, u"QTY"), u"8");
  EXPECT_EQ(S.ReadBack(1, u"NAME"), u"Краска");
}

TEST(DBGridZkEdit, RefusedValueKeepsTextFocusAndEditState) {
  TSqliteGrid S;
  TDBGridZk* G = S.Grid();
  G->MoveCol(2, 0, false);
  S.Type(u"4");
  auto* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit);
  // A character the integer field refuses never reaches the editor.
  S.Type(u"x");
  EXPECT_EQ(Edit->Text(), u"4");
  // 99999999999 lies above the integer maximum 2147483647 named in the message below.
  Edit->SetText(u"99999999999");   // out of the integer range: the field refuses it
  try {
    // The field's refusal comes out of the Tab press as an exception; reaching the next line means
    // the value was taken.
    SimulateKeyPress(VK_TAB);
    ADD_FAILURE() << "the field took the value";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"99999999999 is not a valid value for field 'QTY'. The allowed range "
                           u"is -2147483648 to 2147483647");
  }
  // Tab's key-up is sent on its own after the exception out of the press.
  SimulateKeyUp(VK_TAB);
  EXPECT_EQ(Edit->Text(), u"99999999999");
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(S.Q->State(), dsEdit);
  EXPECT_EQ(G->SelectedIndex(), 2);
  EXPECT_EQ(S.ReadBack(1, u"QTY"), u"5") << "nothing was posted";
  // Esc works in two steps: the first puts the field's value 5 back into the editor, the second
  // cancels the record's edit.
  SimulateKeyPress(VK_ESCAPE);
  EXPECT_EQ(Edit->Text(), u"5") << "Esc takes back the editor's text";
  SimulateKeyPress(VK_ESCAPE);
  EXPECT_EQ(S.Q->State(), dsBrowse) << "a second Esc cancels the record's edit";
}

// A cell is editable only if the grid, the column, a check-box column or a memo without drawn memo
// text does not forbid it; each case checks both EditorMayModify and whether moving there starts
// an edit.
TEST(DBGridZkEdit, EditorAnswersPerColumnAndOption) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->SetFocus();
  struct TCase {
    const char* Name;
    int Column;
    std::function<void()> Setup;
    bool Modifies;
  };
  const TCase Cases[] = {
      {"plain text column", 1, [] {}, true},
      {"read-only grid", 1, [&] { G->SetReadOnly(true); }, false},
      {"read-only column", 1, [&] { G->Columns()->Items(1)->SetReadOnly(true); }, false},
      {"check-box column", 4, [&] { G->Columns()->Items(4)->SetCheckboxes(true); }, false},
      {"memo without memo text", 5, [] {}, false},
      {"memo with memo text", 5, [&] { G->SetDrawMemoText(true); }, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The grid's and columns' settings are reset before each Setup, so one case's setting never
    // carries into the next.
    G->SetReadOnly(false);
    G->SetDrawMemoText(false);
    for (int I = 0; I < G->Columns()->Count(); ++I) {
      G->Columns()->Items(I)->SetReadOnly(false);
      G->Columns()->Items(I)->SetCheckboxes(false);
    }
    // Cancel ends the edit a previous editable case started, so the State check sees only this
    // case's move.
    F.Set->Cancel();
    C.Setup();
    G->MoveCol(C.Column, 0, false);
    EXPECT_EQ(G->EditorMayModify(), C.Modifies);
    EXPECT_EQ(F.Set->State() == dsEdit, C.Modifies) << "only an editable cell starts editing";
  }
  F.Set->Cancel();
  G->MoveCol(1, 0, false);
  // NAME's wide-string field has size 30, which the editor takes as its text limit.
  EXPECT_EQ(G->EditorTextLimit(), 30) << "a wide-string field's size";
}

TEST(DBGridZkEdit, LeavingAnUntouchedAppendedRecordCancelsIt) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  // dgCancelOnExit makes losing the focus cancel an appended record that was never changed.
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing, dgCancelOnExit});
  // A second control on the form gives the grid somewhere to lose the focus to.
  auto* Other = new TEdit(F.Form);
  Other->SetParent(F.Form);
  Other->SetBounds(0, 300, 80, 20);
  G->SetFocus();
  F.Set->Last();
  SimulateKeyPress(VK_DOWN);
  ASSERT_EQ(F.Set->State(), dsInsert) << "Down on the last record appends";
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(F.Set->State(), dsInsert) << "Down on the untouched new record does nothing";
  Other->SetFocus();
  EXPECT_EQ(F.Set->State(), dsBrowse);
  // The cancelled append leaves the three original records.
  EXPECT_EQ(F.Set->RecordCount(), 3);
}

}  // namespace

namespace {

// A grid over ID and MADE (date-time) records, editing on.
struct TDatedGrid {
  TDBGridOnForm F{0};
  TArrayDataSet* Set = nullptr;
  TDatedGrid() {
    Set = new TArrayDataSet(F.Form);
    Set->FieldDefs()->Add(u"ID", ftInteger);
    Set->FieldDefs()->Add(u"MADE", ftDateTime);
    // Record 1 holds 1 March at 14:30 and record 2 a null date.
    Set->AddRow({1, EncodeDateTime(2024, 3, 1, 14, 30, 0, 0)});
    Set->AddRow({2, Null()});
    Set->Open();
    F.Source->SetDataSet(nullptr);
    F.Source->SetDataSet(Set);
    F.Grid->SetOptions(F.Grid->Options() + TDBGridOptions{dgEditing});
    F.Grid->SetFocus();
    // Column 1 is MADE, and the editor is shown at once, so each test starts with it open on
    // record 1.
    F.Grid->MoveCol(1, 0, false);
    F.Grid->ShowCellEditor();
  }
};

TEST(DBGridZkEdit, CalendarKeepsTheTimeOfDay) {
  TDatedGrid D;
  TDBGridInplaceEdit* Edit = D.F.Grid->DBInplaceEdit();
  ASSERT_TRUE(Edit);
  EXPECT_EQ(Edit->EditStyle(), esDateCalendar);
  SimulateKeyPress(VK_DOWN, {ssAlt});
  ASSERT_TRUE(Edit->ListVisible());
  EXPECT_EQ(GetFocus(), Edit) << "the calendar never takes the focus";
  // Right moves the calendar from 1 to 2 March; Enter takes that date with record 1's 14:30 kept.
  SimulateKeyPress(VK_RIGHT);   // the next day, in the calendar
  SimulateKeyPress(VK_RETURN);
  EXPECT_FALSE(Edit->ListVisible());
  EXPECT_EQ(D.Set->FieldByName(u"MADE")->AsDateTime(), EncodeDateTime(2024, 3, 2, 14, 30, 0, 0));
  SimulateKeyPress(VK_DOWN, {ssAlt});
  SimulateKeyPress(VK_ESCAPE);
  EXPECT_FALSE(Edit->ListVisible()) << "Esc closes without taking a date";
  // The value after the Esc is still the one Enter wrote.
  EXPECT_EQ(D.Set->FieldByName(u"MADE")->AsDateTime(), EncodeDateTime(2024, 3, 2, 14, 30, 0, 0));
}

}  // namespace

namespace {

TEST(DBGridZkEdit, PickListDropsDownChoosesAndCancels) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  Name->PickList()->SetCommaText(u"Alpha,Beta,Gamma,Delta");
  // Three rows shown for a four-entry list, so the list scrolls.
  Name->SetDropDownRows(3);
  TColumnZk* Qty = G->FindFieldColumn(u"QTY");
  // Four texts but three keys: "Без ключа" has no key and is not offered.
  Qty->PickList()->SetCommaText(u"Два,Четыре,Шесть,Без ключа");
  Qty->KeyList()->SetCommaText(u"2,4,6");
  G->SetFocus();
  F.Set->First();   // NAME "Краска", QTY 2
  G->MoveCol(Name->Index(), 0, false);
  G->ShowCellEditor();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit);
  EXPECT_EQ(Edit->EditStyle(), esPickList);
  SimulateKeyPress(VK_DOWN, {ssAlt});
  ASSERT_TRUE(Edit->ListVisible());
  TPopupListboxZk* List = Edit->PickListBox();
  EXPECT_TRUE(List->Visible());
  EXPECT_EQ(GetFocus(), Edit) << "the list never takes the focus";
  EXPECT_EQ(List->RowCount(), 3) << "DropDownRows bounds the rows";
  EXPECT_EQ(List->ItemIndex(), -1) << "a text the list lacks selects nothing";
  EXPECT_GE(List->Width(), Edit->Width());
  // From no selection the first Down selects Alpha and the second Beta.
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(Edit->Text(), u"Beta") << "the editor shows the entry moved to";
  SimulateKeyPress(VK_ESCAPE);
  EXPECT_FALSE(Edit->ListVisible());
  EXPECT_EQ(Edit->Text(), u"Краска") << "Esc returns to the text before the list";
  SimulateKeyPress(VK_DOWN, {ssAlt});
  // Ctrl+End goes to the last entry, Delta.
  SimulateKeyPress(VK_END, {ssCtrl});
  SimulateKeyPress(VK_RETURN);
  EXPECT_FALSE(Edit->ListVisible());
  EXPECT_EQ(Edit->Text(), u"Delta");
  SimulateKeyPress(VK_TAB);
  EXPECT_EQ(F.Set->FieldByName(u"NAME")->AsString(), u"Delta");
  // Delta is posted before moving on to QTY, whose edit is cancelled at the end.
  F.Set->Post();
  // A key pick list offers only the texts that have a key and writes the key.
  G->MoveCol(Qty->Index(), 0, false);
  G->ShowCellEditor();
  Edit = G->DBInplaceEdit();
  // Ctrl+Enter drops the list down as Alt+Down does.
  SimulateKeyPress(VK_RETURN, {ssCtrl});
  ASSERT_TRUE(Edit->ListVisible());
  List = Edit->PickListBox();
  EXPECT_EQ(List->Items()->Count(), 3);
  // QTY 2 is the first key, so its text "Два" at index 0 is selected.
  EXPECT_EQ(List->ItemIndex(), 0) << "the key's text is selected";
  // A click on the third entry chooses it.
  const TRect R = List->ItemRect(2);
  const TPoint P = List->ClientToScreen(TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2));
  SimulateMouseDown(mbLeft, P);
  SimulateMouseUp(mbLeft, P);
  EXPECT_FALSE(Edit->ListVisible());
  EXPECT_EQ(Edit->Text(), u"Шесть");
  SimulateKeyPress(VK_TAB);
  EXPECT_EQ(F.Set->FieldByName(u"QTY")->AsInteger(), 6);
  F.Set->Cancel();
}

TEST(DBGridZkEdit, RecentTextsFollowTheTypedTextAndLearnWrittenOnes) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  TColumnZk* Name = G->FindFieldColumn(u"NAME");
  TMRUListZk* MRU = Name->MRUList();
  // Two of the three texts start with "к" when case is ignored.
  MRU->Items()->SetCommaText(u"\"Краска белая\",\"Краска синяя\",Лак");
  MRU->SetActive(true);
  MRU->SetAutoAdd(true);
  G->SetFocus();
  F.Set->First();
  G->MoveCol(Name->Index(), 0, false);
  G->ShowCellEditor();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit);
  Edit->SelectAll();
  SimulateTyping(u"к");
  // The "к" replaces the selected text; "Краска белая" and "Краска синяя" match, "Лак" does not.
  ASSERT_TRUE(Edit->MRUListDown()) << "texts starting with the typed one (case ignored)";
  EXPECT_EQ(Edit->MRUListBox()->Items()->Count(), 2);
  EXPECT_EQ(GetFocus(), Edit);
  SimulateTyping(u"x");
  EXPECT_FALSE(Edit->MRUListDown()) << "none left: the list closes";
  SimulateKeyPress(VK_BACK);
  ASSERT_TRUE(Edit->MRUListDown()) << "Backspace brings them back";
  // A resize through the size grip is kept in the MRU list.
  TMRUListboxZk* Box = Edit->MRUListBox();
  ASSERT_TRUE(Box->SizeGrip()->Visible());
  // The box is widened by 40 and the grip's resize handler is called directly, as a drag would;
  // the MRU list then keeps the new width and row count.
  Box->SetBounds(Box->Left(), Box->Top(), Box->Width() + 40, Box->Height());
  Box->SizeGrip()->OnParentResized()(Box->SizeGrip());
  EXPECT_EQ(MRU->Width(), Box->Width());
  EXPECT_EQ(MRU->Rows(), Box->RowCount());
  // Two Downs reach "Краска синяя", the second match.
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_RETURN);
  EXPECT_FALSE(Edit->MRUListDown());
  EXPECT_EQ(Edit->Text(), u"Краска синяя");
  EXPECT_TRUE(Edit->EditorVisible()) << "Enter only closed the list";
  SimulateKeyPress(VK_ESCAPE);   // nothing down: the grid's Esc restores the cell
  G->ShowCellEditor();
  G->DBInplaceEdit()->SelectAll();
  // AutoAdd is on, so the text written by Tab is added as the MRU list's last item.
  SimulateTyping(u"Олифа");
  SimulateKeyPress(VK_TAB);
  EXPECT_EQ(F.Set->FieldByName(u"NAME")->AsString(), u"Олифа");
  EXPECT_EQ(MRU->Items()->Strings(MRU->Items()->Count() - 1), u"Олифа") << "a written text is learnt";
  F.Set->Cancel();
}

TEST(DBGridZkEdit, KeyPickListTakesListTextsOnly) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  TColumnZk* Qty = G->FindFieldColumn(u"QTY");
  Qty->PickList()->SetCommaText(u"Два,Четыре,Шесть");
  Qty->KeyList()->SetCommaText(u"2,4,6");
  G->SetFocus();
  F.Set->First();   // QTY 2
  G->MoveCol(Qty->Index(), 0, false);
  G->ShowCellEditor();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit);
  EXPECT_EQ(Edit->Text(), u"Два") << "the cell edits the key's text";
  Edit->SelectAll();
  ASSERT_EQ(GetFocus(), Edit);
  // "ч" completes to the first text starting with it, "Четыре", and selects the completed part
  // "етыре", so the next key replaces it.
  SimulateTyping(u"ч");
  EXPECT_EQ(Edit->Text(), u"Четыре") << "completed from the list";
  EXPECT_EQ(Edit->SelText(), u"етыре");
  // No text starts with "Чx", so the key is dropped.
  SimulateTyping(u"x");
  EXPECT_EQ(Edit->Text(), u"Четыре") << "a text the list lacks is not typed";
  SimulateKeyPress(VK_TAB);
  // "Четыре" is the second text, so its key 4 is written.
  EXPECT_EQ(F.Set->FieldByName(u"QTY")->AsInteger(), 4) << "the key is written";
  // Delete with the whole text selected clears the value.
  G->MoveCol(Qty->Index(), 0, false);
  G->ShowCellEditor();
  G->DBInplaceEdit()->SelectAll();
  // With the whole text selected, Delete empties the editor, and Tab then writes a null rather
  // than any key.
  SimulateKeyPress(VK_DELETE);
  EXPECT_EQ(G->DBInplaceEdit()->Text(), u"");
  SimulateKeyPress(VK_TAB);
  EXPECT_TRUE(F.Set->FieldByName(u"QTY")->IsNull());
  F.Set->Cancel();
}

}  // namespace
