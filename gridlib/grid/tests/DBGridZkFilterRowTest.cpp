// DBGridZkFilterRowTest.cpp - the grid's filter row: typed conditions applied through
// OnApplyFilter over a query of a temporary SQLite file and over the memory table, moving
// between filter cells by key, leaving the row, a rejected text, and a picture of the row.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkColumnFilter.h"
#include "gridlib/grid/DBGridZkFilterList.h"
#include "gridlib/grid/DBGridZkFilterRow.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

namespace {

namespace fs = std::filesystem;

// The handler a program sets: the grid's conditions as the dataset's filter.
void ApplyAsDataSetFilter(TObject* Sender) {
  // Same shape as the handler a program would set: all column conditions are joined into one
  // dataset filter.
  auto* Grid = static_cast<TCustomDBGridZk*>(Sender);
  String Filter;
  BuildGridFilterString(Grid, BuildFilterCondition, nullptr, false, true, Filter);
  Grid->DataSet()->SetFilter(Filter);
  // Filtering is switched on only when some column has a condition, so clearing every cell shows
  // all rows again.
  Grid->DataSet()->SetFilteredValue(!Filter.empty());
}

// The grid as a form text.
std::string FormText(TComponent* C) {
  // Writes the grid in binary form and converts it to the text form of a form file, so tests can
  // search it for property lines.
  TMemoryStream Bin, Text;
  WriteComponentToStream(C, &Bin);
  // The write leaves the stream at its end; it must be rewound before the binary-to-text
  // conversion can read it.
  Bin.SetPosition(0);
  ObjectBinaryToText(&Bin, &Text);
  return std::string(static_cast<const char*>(Text.Memory()), Text.Size());
}

// Collects the IDs of the records that pass the current filter and then goes back to the first
// one, so a later key press starts on a known record.
std::vector<int> ShownIdsBackAtFirst(TDataSet* D) {
  std::vector<int> Ids;
  const TBookmark Saved = D->GetBookmark();
  for (D->First(); !D->Eof(); D->Next()) Ids.push_back(D->FieldByName(u"ID")->AsInteger());
  if (!Ids.empty()) D->First();
  return Ids;
}

// Types the text into the focused control and presses Enter, which applies a filter cell's text as
// its condition.
void Type(const String& Text) {
  SimulateTyping(Text);
  SimulateKeyPress(VK_RETURN, {}, u'\r');
}

// Types conditions into the filter cells of NAME and PRICE and checks the rows shown.
void CheckTypedFilters(TDBGridOnForm& F, TDataSet* D) {
  // Shared by the SQLite and memory-table tests, so both datasets must filter the same ten rows
  // alike. NAME holds "Краска" on rows 1 and 6, and PRICE is Null on row 1.
  TDBGridZk* G = F.Grid;
  G->SetOnApplyFilter(ApplyAsDataSetFilter);
  G->STFilter()->SetVisible(true);
  const int Name = G->FindFieldColumn(u"NAME")->Index();
  const int Price = G->FindFieldColumn(u"PRICE")->Index();
  G->EnterFilterCell(Name);
  ASSERT_TRUE(G->STFilter()->FilterEdit->Focused());
  // A pattern on names starting with "К" keeps rows 1 and 6; the "Лак" rows start with another
  // letter.
  Type(u"~ К%");
  EXPECT_EQ(ShownIdsBackAtFirst(D), (std::vector<int>{1, 6}));
  EXPECT_EQ(G->FilterCellText(Name), u"~ К%");
  G->EnterFilterCell(Price);
  // The NAME condition stays, so PRICE > 50 narrows rows 1 and 6 to 6 (price 60); row 1 has a Null
  // price.
  Type(u"> 50");
  EXPECT_EQ(ShownIdsBackAtFirst(D), (std::vector<int>{6}));
  // The cell's text is replaced: Enter applies the new condition.
  G->STFilter()->FilterEdit->SelectAll();
  // Replacing the PRICE condition with "<= 50 or = Null" keeps row 1 (Null) and drops row 6 (60).
  Type(u"<= 50 or = Null");
  EXPECT_EQ(ShownIdsBackAtFirst(D), (std::vector<int>{1}));
  // A text that does not read: the reader's message, the previous condition, nothing applied.
  G->STFilter()->FilterEdit->SelectAll();
  // Typed without Enter, so ApplyFilterRow is called directly to see the parse error raised.
  SimulateTyping(u"In 5");
  EXPECT_THROW(G->ApplyFilterRow(), Exception);
  // The rejected text does not overwrite the column's last good condition, and the shown rows stay
  // as before.
  EXPECT_EQ(G->Columns()->Items(Price)->STFilter()->ExpressionStr(), u"<= 50 or = Null");
  EXPECT_EQ(ShownIdsBackAtFirst(D), (std::vector<int>{1}));
  // ClearFilter only empties the conditions; ApplyFilter must follow for the dataset to show all
  // ten rows again.
  G->ClearFilter();
  G->ApplyFilter();
  EXPECT_EQ(ShownIdsBackAtFirst(D).size(), 10u);
  EXPECT_FALSE(G->STFilter()->FilterEditMode);
}

TEST(DBGridZkFilterRow, TypedConditionsFilterAnSqliteQuery) {
  // Number and separator formats are Russian while Scope lives, so typed numbers are read under
  // those settings.
  TFormatSettingsScope Scope(TFormatSettings::Russian());
  // The process id in the directory name keeps concurrent runs from sharing one database file.
  const fs::path Dir = fs::temp_directory_path() / ("vorenta-filterrow-" + std::to_string(getpid()));
  fs::create_directories(Dir);
  // Creates the empty file that the connection string names as its data source.
  std::ofstream(Dir / "items.data").close();
  {
    TDBGridOnForm F(0);
    auto* Conn = new TADOConnection(F.Form);
    Conn->SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                              Utf8ToString((Dir / "items.data").string()));
    Conn->Open();
    Conn->Execute(u"CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(30), PRICE FLOAT)");
    // Builds the same ten rows as ItemsMemTable: I % 5 == 0 gives a Null name, I % 5 == 1 gives
    // "Краска", and row 1 gets a Null price.
    for (int I = 1; I <= 10; ++I)
      Conn->Execute(u"INSERT INTO ITEMS VALUES (" + IntToStr(I) + u", " +
                    (I % 5 == 0 ? String(u"NULL") : I % 5 == 1 ? String(u"'Краска'") : u"'Лак " + IntToStr(I) + u"'") +
                    u", " + (I == 1 ? String(u"NULL") : IntToStr(I * 10)) + u")");
    auto* Q = new TADOQuery(F.Form);
    Q->SetConnection(Conn);
    // ORDER BY ID keeps the record order equal to the memory table's, so the expected ID lists
    // hold for both.
    Q->SQL()->SetText(u"SELECT ID, NAME, PRICE FROM ITEMS ORDER BY ID");
    Q->Open();
    F.Source->SetDataSet(nullptr);
    F.Source->SetDataSet(Q);
    CheckTypedFilters(F, Q);
  }
  // Runs after the block, so the form, and the connection and query it owns, are destroyed before
  // the file is deleted.
  fs::remove_all(Dir);
}

// ID 1..10; NAME "Краска" (1, 6), Null (5, 10), else "Лак <ID>"; PRICE ID * 10, Null for 1.
TMemTableZk* ItemsMemTable(TDBGridOnForm& F) {
  // The form owns the table, so it is freed with the form.
  auto* Table = new TMemTableZk(F.Form);
  Table->FieldDefs()->Add(u"ID", ftInteger);
  Table->FieldDefs()->Add(u"NAME", ftWideString, 30);
  Table->FieldDefs()->Add(u"PRICE", ftFloat);
  Table->CreateDataSet();
  for (int I = 1; I <= 10; ++I)
    Table->AppendRecord({I,
                         I % 5 == 0   ? Variant::MakeNull()
                         : I % 5 == 1 ? Variant(String(u"Краска"))
                                      : Variant(u"Лак " + IntToStr(I)),
                         I == 1 ? Variant::MakeNull() : Variant(double(I * 10))});
  F.Source->SetDataSet(nullptr);
  // The grid is bound only after the table is filled, so its columns are built from the table's
  // field definitions.
  F.Source->SetDataSet(Table);
  return Table;
}

TEST(DBGridZkFilterRow, TypedConditionsFilterTheMemoryTable) {
  TFormatSettingsScope Scope(TFormatSettings::Russian());
  TDBGridOnForm F(0);
  CheckTypedFilters(F, ItemsMemTable(F));
}

// --- the filter cell's drop-down list -------------------------------------------------------------

std::vector<String> ItemTexts(TStrings* Items) {
  std::vector<String> Out;
  for (int I = 0; I < Items->Count(); ++I) Out.push_back(Items->Strings(I));
  return Out;
}

// The NAME filter cell's list holds command entries, then one empty entry for the Null names, then
// the distinct names in sorted order. It has 6 + 1 + 7 = 14 entries.
TEST(DBGridZkFilterList, CommandsAndTheColumnsValues) {
  TDBGridOnForm F(0);
  ItemsMemTable(F);
  TDBGridZk* G = F.Grid;
  G->STFilter()->SetVisible(true);
  // Column 1 is NAME.
  G->EnterFilterCell(1);
  TInplaceFilterEditZk* E = G->STFilter()->FilterEdit;
  E->DropDown();
  ASSERT_TRUE(E->ListVisible());
  EXPECT_EQ(ItemTexts(E->PopupListbox()->Items()),
            (std::vector<String>{u"(Очистить фильтр)", u"(Применить фильтр)", u"(Условие...)",
                                 u"(Все)", u"(Не пустые)", u"(Пустые)", u"", u"Краска",
                                 u"Лак 2", u"Лак 3", u"Лак 4", u"Лак 7", u"Лак 8", u"Лак 9"}))
      << "no sort entries without automatic sort marking; the Null names give the empty value";
  // CloseUp(false) closes the list without accepting the selected entry, so no condition is set.
  E->CloseUp(false);
  // Sort entries with sort marking on a title button; no apply entry once instant.
  G->SetOptionsZk(G->OptionsZk() << dghAutoSortMarking);
  G->Columns()->Items(1)->Title()->SetTitleButton(true);
  G->STFilter()->SetLocal(true);
  E->DropDown();
  const std::vector<String> Texts = ItemTexts(E->PopupListbox()->Items());
  ASSERT_EQ(Texts.size(), 16u);
  EXPECT_EQ(std::vector<String>(Texts.begin(), Texts.begin() + 8),
            (std::vector<String>{u"(Сортировка по возрастанию)", u"(Сортировка по убыванию)", u"-",
                                 u"(Очистить фильтр)", u"(Условие...)", u"(Все)", u"(Не пустые)",
                                 u"(Пустые)"}));
  // The sort entry marks the title.
  E->PopupListbox()->SetItemIndex(1);
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(G->Columns()->Items(1)->Title()->SortMarker(), smDownZk);
  E->CloseUp(false);
  // Another column's condition narrows the values to the records passing it.
  G->FindFieldColumn(u"PRICE")->STFilter()->SetExpressionStr(u"> 60");
  E->DropDown();
  const std::vector<String> Narrowed = ItemTexts(E->PopupListbox()->Items());
  EXPECT_EQ(std::vector<String>(Narrowed.begin() + 8, Narrowed.end()),
            (std::vector<String>{u"", u"Лак 7", u"Лак 8", u"Лак 9"}));
  E->CloseUp(false);
}

TEST(DBGridZkFilterList, ClickedValuesStayTickedWhenEnterClosesTheList) {
  TDBGridOnForm F(0);
  TMemTableZk* Table = ItemsMemTable(F);
  TDBGridZk* G = F.Grid;
  int Applied = 0;
  // Counts applications, so the test can tell when the grid actually filtered and not just changed
  // a condition.
  G->SetOnApplyFilter([&](TObject* Sender) {
    ++Applied;
    ApplyAsDataSetFilter(Sender);
  });
  G->STFilter()->SetVisible(true);
  G->EnterFilterCell(1);
  TInplaceFilterEditZk* E = G->STFilter()->FilterEdit;
  TSTColumnFilterZk* Name = G->Columns()->Items(1)->STFilter();
  E->DropDown();
  TPopupListboxZk* List = E->PopupListbox();
  // Presses and releases the mouse on an item through its item object. Close is an in-out flag
  // through which the item says whether the list should close.
  auto Click = [&](const String& Text) {
    const int I = List->Items()->IndexOf(Text);
    ASSERT_GE(I, 0);
    bool Close = true;
    List->ItemObject(I)->MouseDown(List, I, {5, 5}, mbLeft, {});
    List->ItemObject(I)->MouseUp(List, I, {5, 5}, mbLeft, {}, Close);
    EXPECT_FALSE(Close) << "a value keeps the list open";
  };
  Click(u"Краска");
  Click(u"Лак 3");
  EXPECT_TRUE(E->ListVisible());
  // Two ticked values become one "in" condition, and the editor text mirrors it while the list is
  // still open.
  EXPECT_EQ(Name->ExpressionStr(), u"in ('Краска','Лак 3')");
  EXPECT_EQ(E->Text(), u"in ('Краска','Лак 3')");
  EXPECT_EQ(Applied, 0) << "not instant: nothing applied yet";
  // Enter closes the list and applies once. Rows 1 and 6 ("Краска") and 3 ("Лак 3") pass.
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_FALSE(E->ListVisible());
  EXPECT_EQ(Name->ExpressionStr(), u"in ('Краска','Лак 3')") << "both values stay ticked";
  EXPECT_EQ(Applied, 1);
  EXPECT_EQ(ShownIdsBackAtFirst(Table), (std::vector<int>{1, 3, 6}));
  // After that accepted close-up, Enter on a value makes it the only one.
  E->DropDown();
  List->SetItemIndex(List->Items()->IndexOf(u"Лак 4"));
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(Name->ExpressionStr(), u"='Лак 4'");
  EXPECT_EQ(E->Text(), u"='Лак 4'") << "the entry's text never replaces the condition";
  // Ctrl+Space: the first makes its value the only one, the next adds; the list stays open.
  E->DropDown();
  List->SetItemIndex(List->Items()->IndexOf(u"Лак 2"));
  // Ctrl+Space toggles the highlighted value without closing. The first press starts a new set and
  // the second adds to it.
  SimulateKeyPress(VK_SPACE, {ssCtrl}, u' ');
  List->SetItemIndex(List->Items()->IndexOf(u"Лак 3"));
  SimulateKeyPress(VK_SPACE, {ssCtrl}, u' ');
  EXPECT_TRUE(E->ListVisible());
  EXPECT_EQ(Name->ExpressionStr(), u"in ('Лак 2','Лак 3')");
  EXPECT_EQ(E->Text(), u"in ('Лак 2','Лак 3')") << "no blank typed";
  // Escape closes the list; the condition built by the Ctrl+Space presses stays on the column.
  SimulateKeyPress(VK_ESCAPE, {}, u'\x1b');
  // A command entry: "(Пустые)".
  E->DropDown();
  // A command entry sets its own condition rather than ticking a value; "(Пустые)" gives "=Null".
  List->SetItemIndex(List->Items()->IndexOf(u"(Пустые)"));
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(Name->ExpressionStr(), u"=Null");
  // "(Очистить фильтр)" clears and applies.
  E->DropDown();
  List->SetItemIndex(List->Items()->IndexOf(u"(Очистить фильтр)"));
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(Name->ExpressionStr(), u"");
  // Clearing also applies, so all ten rows come back without a separate apply call.
  EXPECT_EQ(ShownIdsBackAtFirst(Table).size(), 10u);
}

// In the title location the list drops from the column title, by Ctrl+T on the current column or
// by a press on the title's filter button.
TEST(DBGridZkFilterList, InTitleLocationDropsTheListFromTheTitle) {
  TDBGridOnForm F(0);
  ItemsMemTable(F);
  TDBGridZk* G = F.Grid;
  G->STFilter()->SetVisible(true);
  G->STFilter()->SetLocation(stflInTitleFilterZk);
  G->SetFocus();
  G->SetCol(G->ColumnIndexToGridCol(1));
  SimulateKeyPress(u'T', {ssCtrl});
  ASSERT_TRUE(InTitleFilterListVisible(G));
  TPopupListboxZk* List = G->STFilter()->InTitleListbox;
  EXPECT_EQ(List->Items()->Strings(0), u"(Очистить фильтр)");
  EXPECT_EQ(G->STFilter()->InTitleColumn, G->Columns()->Items(1));
  // false closes without running the selected entry, so the condition stays empty.
  CloseInTitleFilterList(G, false);
  EXPECT_FALSE(InTitleFilterListVisible(G));
  EXPECT_EQ(G->Columns()->Items(1)->STFilter()->ExpressionStr(), u"") << "closed without running";
  // A value ticked from the title's list, then "(Пустые)" run on closing.
  DropDownInTitleFilter(G, G->Columns()->Items(1));
  const int Paint = List->Items()->IndexOf(u"Краска");
  // Execute with (-1, -1) ticks the value as a keyboard action would, without a mouse position.
  List->ItemObject(Paint)->Execute(List, Paint, {-1, -1}, {});
  EXPECT_TRUE(InTitleFilterListVisible(G)) << "ticking keeps the list open";
  EXPECT_EQ(G->Columns()->Items(1)->STFilter()->ExpressionStr(), u"='Краска'");
  List->SetItemIndex(List->Items()->IndexOf(u"(Пустые)"));
  // true runs the selected "(Пустые)" entry on closing, and it replaces the ticked value.
  CloseInTitleFilterList(G, true);
  EXPECT_EQ(G->Columns()->Items(1)->STFilter()->ExpressionStr(), u"=Null");
  // A press on the title's filter button drops the list; elsewhere on the title it does not.
  const int GridCol = G->ColumnIndexToGridCol(2);
  // TitleOffset() - 1 is the last header row, the one holding the column titles.
  const TRect Title = G->CellRect(GridCol, G->TitleOffset() - 1);
  // A press 4 pixels in from the left lands on the title text and leaves the list closed. A press
  // 6 pixels from the right lands on the filter button.
  SimulateClick(G, {Title.Left + 4, (Title.Top + Title.Bottom) / 2});
  EXPECT_FALSE(InTitleFilterListVisible(G));
  SimulateClick(G, {Title.Right - 6, (Title.Top + Title.Bottom) / 2});
  EXPECT_TRUE(InTitleFilterListVisible(G));
  EXPECT_EQ(G->STFilter()->InTitleColumn, G->Columns()->Items(2));
  CloseInTitleFilterList(G, false);
}

// A press elsewhere (CM_CANCELMODE carrying the control pressed) closes the filter-row
// editor's open list and the in-title list; a press on the list, or on the grid over the
// title's filter button (whose own press decides), leaves the in-title list open.
TEST(DBGridZkFilterList, CancelModeClosesTheOpenListsUnlessTheListOrItsButtonCausedIt) {
  // Each case sends CM_CANCELMODE whose lParam names the pressed control, the way the framework
  // reports a press elsewhere.
  TDBGridOnForm F(0);
  ItemsMemTable(F);
  TDBGridZk* G = F.Grid;
  auto CancelModeFrom = [G](TControl* Sender) {
    G->Perform(CM_CANCELMODE, 0, LPARAM(Sender));
  };
  G->STFilter()->SetVisible(true);
  G->EnterFilterCell(1);
  TInplaceFilterEditZk* E = G->STFilter()->FilterEdit;
  E->DropDown();
  ASSERT_TRUE(E->ListVisible());
  // The editor's own list as sender leaves it open; any other sender, here the form, closes it.
  CancelModeFrom(E->PopupListbox());
  EXPECT_TRUE(E->ListVisible()) << "the editor's own list";
  CancelModeFrom(F.Form);
  EXPECT_FALSE(E->ListVisible()) << "the form";

  G->STFilter()->SetLocation(stflInTitleFilterZk);
  G->SetFocus();
  const int GridCol = G->ColumnIndexToGridCol(2);
  const TRect Title = G->CellRect(GridCol, G->TitleOffset() - 1);
  const TPoint OnButton{Title.Right - 6, (Title.Top + Title.Bottom) / 2};
  const TPoint OnText{Title.Left + 4, OnButton.Y};
  // The first drop-down creates InTitleListbox, which the case table needs as a sender; it is
  // closed again before the cases run.
  DropDownInTitleFilter(G, G->Columns()->Items(2));   // makes the list
  CloseInTitleFilterList(G, false);
  struct TCase { const char* Sender; TControl* From; TPoint Mouse; bool StaysOpen; };
  const TCase Cases[] = {
      {"the list", G->STFilter()->InTitleListbox, OnText, true},
      {"the grid, mouse on the filter button", G, OnButton, true},
      {"the grid, mouse on the title's text", G, OnText, false},
      {"the form", F.Form, OnButton, false},
      {"nobody", nullptr, OnButton, false},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Sender);
    // The mouse is placed first, because the grid as sender keeps the list only when the cursor is
    // over the title's filter button.
    SimulateMouseMove(G->ClientToScreen(C.Mouse));
    DropDownInTitleFilter(G, G->Columns()->Items(2));
    ASSERT_TRUE(InTitleFilterListVisible(G));
    CancelModeFrom(C.From);
    EXPECT_EQ(InTitleFilterListVisible(G), C.StaysOpen);
    // Each case ends with the list closed, so the next drop-down starts from the same state.
    CloseInTitleFilterList(G, false);
  }
}

// While the list is open the keys are its own: Down moves in the list, not the grid.
TEST(DBGridZkFilterList, KeysGoToTheOpenInTitleList) {
  TDBGridOnForm F(0);
  ItemsMemTable(F);
  TDBGridZk* G = F.Grid;
  G->STFilter()->SetVisible(true);
  G->STFilter()->SetLocation(stflInTitleFilterZk);
  G->SetFocus();
  G->SetCol(G->ColumnIndexToGridCol(1));
  G->DataSet()->First();
  SimulateKeyPress(u'T', {ssCtrl});
  ASSERT_TRUE(InTitleFilterListVisible(G));
  TPopupListboxZk* List = G->STFilter()->InTitleListbox;
  // The list opens with some entry selected; the check is relative to it and not to a fixed index.
  const int Before = List->ItemIndex();
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(List->ItemIndex(), Before + 2);
  // The grid does not move while the list holds the keys, so record 1 is still current.
  EXPECT_EQ(G->DataSet()->RecNo(), 1) << "the grid did not move";
  SimulateKeyPress(VK_ESCAPE);
  EXPECT_FALSE(InTitleFilterListVisible(G));
  EXPECT_EQ(G->Columns()->Items(1)->STFilter()->ExpressionStr(), u"");
  // With the list closed the same Down key moves the dataset from record 1 to 2.
  SimulateKeyPress(VK_DOWN);
  EXPECT_EQ(G->DataSet()->RecNo(), 2) << "closed, the keys are the grid's again";
}

// Enter on an entry of the title's list runs it and is spent there: the cell editor stays
// closed, and Ctrl+T and the title's button drop the list again at once.
TEST(DBGridZkFilterList, EnterThatClosesTheInTitleListOpensNoEditor) {
  TDBGridOnForm F(0);
  ItemsMemTable(F);
  TDBGridZk* G = F.Grid;
  // dgEditing is on so that an Enter reaching the grid would open the cell editor; the test shows
  // that it does not.
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->STFilter()->SetVisible(true);
  G->STFilter()->SetLocation(stflInTitleFilterZk);
  G->SetFocus();
  G->SetCol(G->ColumnIndexToGridCol(1));
  SimulateKeyPress(u'T', {ssCtrl});
  ASSERT_TRUE(InTitleFilterListVisible(G));
  TPopupListboxZk* List = G->STFilter()->InTitleListbox;
  List->SetItemIndex(List->Items()->IndexOf(u"(Пустые)"));
  SimulateKeyPress(VK_RETURN);
  EXPECT_FALSE(InTitleFilterListVisible(G));
  EXPECT_EQ(G->Columns()->Items(1)->STFilter()->ExpressionStr(), u"=Null");
  EXPECT_FALSE(G->EditorMode()) << "the Enter was the list's";
  // dsBrowse shows that no edit of the record was started by the Enter.
  EXPECT_EQ(G->DataSet()->State(), dsBrowse);
  SimulateKeyPress(u'T', {ssCtrl});
  EXPECT_TRUE(InTitleFilterListVisible(G)) << "Ctrl+T";
  SimulateKeyPress(VK_ESCAPE);
  ASSERT_FALSE(InTitleFilterListVisible(G));
  const TRect Title = G->CellRect(G->ColumnIndexToGridCol(2), G->TitleOffset() - 1);
  SimulateClick(G, {Title.Right - 6, (Title.Top + Title.Bottom) / 2});
  EXPECT_TRUE(InTitleFilterListVisible(G)) << "the title's button";
  CloseInTitleFilterList(G, false);
}

TEST(DBGridZkFilterList, EventsFillTheListInOrderAndMayReplaceTheDefaults) {
  TDBGridOnForm F(0);
  ItemsMemTable(F);
  TDBGridZk* G = F.Grid;
  TColumnZk* Name = G->Columns()->Items(1);
  std::vector<String> Calls;
  // The grid's handler adds one text. The column's handler sets Done. The centre's handler only
  // records whether it sees Done already set.
  G->SetOnFillSTFilterListValues([&](TCustomDBGridZk*, TColumnZk*, TStrings* Items, bool&) {
    Calls.push_back(u"grid");
    Items->Add(u"zz");
  });
  Name->SetOnFillSTFilterListValues([&](TCustomDBGridZk*, TColumnZk*, TStrings*, bool& Done) {
    Calls.push_back(u"column");
    Done = true;
  });
  G->Center()->SetOnFillSTFilterListValues([&](TCustomDBGridZk*, TColumnZk*, TStrings*, bool& Done) {
    Calls.push_back(Done ? u"center sees done" : u"center");
  });
  TStringList Items;
  int Width = 0;
  // Handlers run grid, then column, then centre, and the Done flag set by the column is passed on
  // to the centre.
  FillSTFilterListValues(G, Name, &Items, Width, nullptr);
  // The centre's handler captures this test's locals, so it is removed before they go out of
  // scope.
  G->Center()->SetOnFillSTFilterListValues(nullptr);
  EXPECT_EQ(Calls, (std::vector<String>{u"grid", u"column", u"center sees done"}));
  // Done means handled: the default commands and values are not added, leaving only the grid's
  // "zz".
  ASSERT_EQ(Items.Count(), 1) << "processed: no default entries";
  EXPECT_TRUE(dynamic_cast<TPopupListboxItemZkData*>(Items.Objects(0))) << "an added text is a value";
  // The tick state is sized to the list, one flag per item.
  EXPECT_EQ(Name->STFilter()->ListValuesCheckingState().size(), 1u);
}

// Items and the tick vector line up by index. The first item holds a command object and the rest
// hold value data, so only ticks on value items count.
TEST(DBGridZkFilterList, TickedValuesBecomeOneQuotedCondition) {
  TDBGridOnForm F(3);
  TSTColumnFilterZk* Name = F.Grid->Columns()->Items(1)->STFilter();
  TPopupListboxItemZkData Data;
  TPopupListboxItemZkSpec Command;
  TStringList Items;
  Items.AddObject(u"(Все)", &Command);
  Items.AddObject(u"it's", &Data);
  Items.AddObject(u"a b", &Data);
  auto& Checks = Name->ListValuesCheckingState();
  Checks = {true, true, false};   // a ticked command does not count
  CheckedValuesToFilter(Name, &Items);
  // One ticked value gives an "=" condition with its quote doubled; Operand1 keeps the raw value.
  EXPECT_EQ(Name->ExpressionStr(), u"='it''s'");
  EXPECT_EQ(VarToStr(Name->Expression().Operand1), u"it's");
  Checks = {false, true, true};
  CheckedValuesToFilter(Name, &Items);
  // Two ticked values give an "in" list in item order.
  EXPECT_EQ(Name->ExpressionStr(), u"in ('it''s','a b')");
  // The condition's values tick the list again.
  Name->UpdateListCheckingState(&Items);
  EXPECT_EQ(Name->ListValuesCheckingState(), (std::vector<bool>{false, true, true}));
  Checks = {false, false, false};
  // No ticked value clears the condition.
  CheckedValuesToFilter(Name, &Items);
  EXPECT_EQ(Name->ExpressionStr(), u"");
}

// --- moving in the filter row ---------------------------------------------------------------------

struct TMoveCase {
  const char* Name;
  int StartColumn;
  Word Key;
  TShiftState Shift;
  bool Tabs;
  // Expected filter column after the key; it is compared only while the filter row is still being
  // edited.
  int FilterCol;   // -1: the filter row was left
};

// Column 4's filter cell is hidden in every case, so moving onward from 3 lands on 5, and 5 is the
// last cell, from which Tab wraps to 0.
TEST(DBGridZkFilterRow, KeysMoveBetweenFilterCells) {
  const TMoveCase Cases[] = {
      {"Tab without dgTabs stays", 2, VK_TAB, {}, false, 2},
      {"Tab with dgTabs moves on", 2, VK_TAB, {}, true, 3},
      {"Shift+Tab moves back", 2, VK_TAB, {ssShift}, true, 1},
      {"Tab wraps to the first", 5, VK_TAB, {}, true, 0},
      {"Home enters the first column, even column 0", 3, VK_HOME, {}, false, 0},
      {"End enters the last", 1, VK_END, {}, false, 5},
      {"Right at the end of the text moves on", 1, VK_RIGHT, {}, false, 2},
      {"Ctrl+Left to the first", 3, VK_LEFT, {ssCtrl}, false, 0},
      {"Up stays in the row", 2, VK_UP, {}, false, 2},
      {"Down leaves the row", 2, VK_DOWN, {}, false, -1},
      {"a hidden column is skipped", 3, VK_TAB, {}, true, 5},
  };
  for (const TMoveCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDBGridOnForm F(10);
    TDBGridZk* G = F.Grid;
    // << adds and >> removes an option in the set, so each case sets dgTabs explicitly instead of
    // inheriting the default.
    if (C.Tabs) G->SetOptions(G->Options() << dgTabs);
    else G->SetOptions(G->Options() >> dgTabs);
    G->Columns()->Items(4)->STFilter()->SetVisible(false);
    G->STFilter()->SetVisible(true);
    G->EnterFilterCell(C.StartColumn);
    ASSERT_EQ(G->STFilter()->FilterCol, C.StartColumn);
    SimulateKeyPress(C.Key, C.Shift);
    if (C.FilterCol < 0) {
      EXPECT_FALSE(G->STFilter()->FilterEditMode);
      // Leaving the row hides the filter editor as well as ending filter edit mode.
      EXPECT_FALSE(G->STFilter()->FilterEdit->Visible());
    } else {
      EXPECT_TRUE(G->STFilter()->FilterEditMode);
      EXPECT_EQ(G->STFilter()->FilterCol, C.FilterCol);
    }
  }
}

TEST(DBGridZkFilterRow, DownGoesToTheTopRecordCtrlDownKeepsTheCurrent) {
  for (bool Ctrl : {false, true}) {
    SCOPED_TRACE(Ctrl ? "Ctrl+Down" : "Down");
    // Thirty records in a 200-pixel grid do not all fit, so the record shown in the top data row
    // differs from the current one.
    TDBGridOnForm F(30, 520, 200);
    TDBGridZk* G = F.Grid;
    G->STFilter()->SetVisible(true);
    F.Set->Last();
    F.Set->Prior();
    const int Current = F.Set->RecNo();
    // ActiveRecord is the current record's row within the visible rows. Subtracting it from RecNo
    // gives the record shown in the top data row.
    const int Top = Current - G->DataLink()->ActiveRecord();
    ASSERT_LT(Top, Current);
    G->EnterFilterCell(3);
    SimulateKeyPress(VK_DOWN, Ctrl ? TShiftState{ssCtrl} : TShiftState{});
    EXPECT_FALSE(G->STFilter()->FilterEditMode);
    // In both cases the record cursor lands in the column whose filter cell was being edited,
    // column 3.
    EXPECT_EQ(G->SelectedIndex(), 3);
    if (Ctrl) EXPECT_EQ(F.Set->RecNo(), Current);
    else EXPECT_EQ(F.Set->RecNo(), Top) << "the record shown in the top data row";
  }
}

// Up on the first record, or Ctrl+Up on any, goes up into the filter row: at the current column,
// or in a row-select grid at the cell edited last unless it is out of view. The key is spent
// even where the column has no filter cell.
TEST(DBGridZkFilterRow, UpFromTheRecordsEntersTheFilterRow) {
  struct TCase {
    const char* Name;
    int RecNo, Col;
    TShiftState Shift;
    std::function<void(TDBGridZk*)> Arrange;
    int FilterCol;   // -1: the records keep the input
    int RecNoAfter;
  };
  // Builds an arrange step for row-select grids. Every column is 150 pixels wide so they cannot
  // all be seen, FilterCol is set as the cell edited last, and the grid is scrolled so that
  // LeftColumn is the first one shown.
  auto RowSelect = [](int LastEdited, int LeftColumn = 0) {
    return [=](TDBGridZk* G) {
      G->SetOptions(G->Options() + TDBGridOptions{dgRowSelect});
      for (int I = 0; I < G->Columns()->Count(); ++I) G->Columns()->Items(I)->SetWidth(150);
      G->STFilter()->FilterCol = LastEdited;
      G->SetLeftCol(G->FixedCols() + LeftColumn);
    };
  };
  auto NoFilterOnFlag = [](TDBGridZk* G) { G->Columns()->Items(4)->STFilter()->SetVisible(false); };
  const TCase Cases[] = {
      {"Up on the first record", 1, 2, {}, nullptr, 2, 1},
      {"Ctrl+Up on any record", 5, 3, {ssCtrl}, nullptr, 3, 5},
      {"Up inside the records moves up", 5, 3, {}, nullptr, -1, 4},
      {"no filter row", 1, 2, {}, [](TDBGridZk* G) { G->STFilter()->SetVisible(false); }, -1, 1},
      {"the filter in the titles", 1, 2, {},
       [](TDBGridZk* G) { G->STFilter()->SetLocation(stflInTitleFilterZk); }, -1, 1},
      {"a column without a filter cell spends the key", 5, 4, {ssCtrl}, NoFilterOnFlag, -1, 5},
      {"row select: the cell edited last", 1, 0, {}, RowSelect(3, 1), 3, 1},
      {"row select: the next filter cell after it", 1, 0, {},
       [&](TDBGridZk* G) { NoFilterOnFlag(G); RowSelect(4, 3)(G); }, 5, 1},
      {"row select: nothing edited yet", 1, 0, {}, RowSelect(-1), 0, 1},
      {"row select: scrolled out on the left", 1, 0, {}, RowSelect(0, 2), 2, 1},
      {"row select: scrolled out on the right", 1, 0, {}, RowSelect(5), 0, 1},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDBGridOnForm F(10);
    TDBGridZk* G = F.Grid;
    G->STFilter()->SetVisible(true);
    G->SetFocus();
    F.Set->First();
    // The dataset is already on record 1, so it only moves for later records.
    if (C.RecNo > 1) F.Set->MoveBy(C.RecNo - 1);
    G->SetCol(G->ColumnIndexToGridCol(C.Col));
    // Arrange runs after the column is set, because the row-select steps scroll and override where
    // the filter row is entered.
    if (C.Arrange) C.Arrange(G);
    SimulateKeyPress(VK_UP, C.Shift);
    // The key never changes the record except in the case where Up moves within the records, from
    // 5 to 4.
    EXPECT_EQ(F.Set->RecNo(), C.RecNoAfter);
    if (C.FilterCol < 0) {
      EXPECT_FALSE(G->STFilter()->FilterEditMode);
      continue;
    }
    EXPECT_TRUE(G->STFilter()->FilterEditMode);
    EXPECT_EQ(G->STFilter()->FilterCol, C.FilterCol);
    ASSERT_TRUE(G->STFilter()->FilterEdit->Focused());
  }
}

// What is typed after going up lands in the filter cell; the record's name stays as it was when
// Down goes back to the records.
TEST(DBGridZkFilterRow, TypingAfterUpFillsTheFilterCellNotTheRecord) {
  TDBGridOnForm F(10);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->STFilter()->SetVisible(true);
  G->SetFocus();
  F.Set->First();
  // Makes NAME the grid's current field, so the filter cell entered by Up is NAME's.
  G->SetSelectedField(F.Set->FieldByName(u"NAME"));
  SimulateKeyPress(VK_UP);
  SimulateKeyPress(u'K', {ssShift});
  // Lets the queued key messages reach the focused filter editor before its text is read.
  Application->ProcessMessages();
  EXPECT_EQ(G->STFilter()->FilterEdit->Text(), u"K");
  SimulateKeyPress(VK_DOWN);
  Application->ProcessMessages();
  EXPECT_FALSE(G->STFilter()->FilterEditMode);
  // The record never went into edit mode, although dgEditing was on and a letter was typed.
  EXPECT_EQ(F.Set->State(), dsBrowse);
  EXPECT_EQ(F.Set->RecNo(), 1);
  EXPECT_EQ(F.Set->FieldByName(u"NAME")->AsString(), u"Краска");
  // Leaving by Down keeps the typed text as NAME's condition.
  EXPECT_EQ(G->Columns()->Items(1)->STFilter()->ExpressionStr(), u"K");
}

// The filter editor stays over its cell while the grid scrolls sideways.
TEST(DBGridZkFilterRow, EditorFollowsItsCellWhenTheGridScrolls) {
  // A 300-pixel-wide grid with the filter cell open leaves room to scroll sideways.
  TDBGridOnForm F(5, 300, 160);
  TDBGridZk* G = F.Grid;
  G->STFilter()->SetVisible(true);
  G->EnterFilterCell(1);
  ASSERT_TRUE(G->STFilter()->FilterEditMode);
  auto CellLeft = [&] { return G->CellRect(G->ColumnIndexToGridCol(1), G->TitleOffset() - 1).Left; };
  TInplaceFilterEditZk* E = G->STFilter()->FilterEdit;
  // The editor sits one pixel inside its cell's left edge.
  EXPECT_EQ(E->Left(), CellLeft() + 1);
  const int Before = CellLeft();
  G->SetLeftCol(G->FixedCols() + 1);
  ASSERT_LT(CellLeft(), Before);
  // The cell must still be in view after scrolling, so the editor has a place to follow it to.
  ASSERT_GT(CellLeft(), 0);
  EXPECT_EQ(E->Left(), CellLeft() + 1);
}

TEST(DBGridZkFilterRow, SettingsLayoutAndAssign) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  const int Titles = G->TitleOffset();
  G->STFilter()->SetVisible(true);
  // Under the titles, the filter row is one more header row, and its first row index is the old
  // TitleOffset.
  EXPECT_EQ(G->TitleOffset(), Titles + 1) << "the filter row sits under the titles";
  EXPECT_TRUE(G->IsFilterRowCell(G->IndicatorOffset(), Titles));
  G->STFilter()->SetLocation(stflInTitleFilterZk);
  EXPECT_EQ(G->TitleOffset(), Titles);
  G->EnterFilterCell(1);
  // In the title location there is no filter row, so EnterFilterCell does nothing.
  EXPECT_FALSE(G->STFilter()->FilterEditMode) << "no filter cell in the title location";

  EXPECT_FALSE(G->STFilter()->InstantApply());
  G->STFilter()->SetLocal(true);
  // InstantApply follows Local until it is set explicitly.
  EXPECT_TRUE(G->STFilter()->InstantApply()) << "Local until set";
  G->STFilter()->SetInstantApply(false);
  EXPECT_FALSE(G->STFilter()->InstantApply());
  TSTDBGridZkFilter Other;
  // Assign copies Visible and Local but neither Location nor the fact that InstantApply was set
  // explicitly.
  Other.Assign(G->STFilter());
  EXPECT_TRUE(Other.Visible());
  EXPECT_TRUE(Other.Local());
  EXPECT_EQ(Other.Location(), stflUnderTitleFilterZk) << "Location is not copied";
  EXPECT_FALSE(Other.IsInstantApplyStored());
}

// The filter settings of a grid and its columns as a form text sets them; defaults stay out.
TEST(DBGridZkFilterRow, SettingsReadFromFormTextAndWrittenBack) {
  TDBGridOnForm F(3);
  F.Grid->SetName(u"Grid1");
  const std::string Plain = FormText(F.Grid);
  // With every filter setting at its default, nothing named STFilter is written.
  EXPECT_EQ(Plain.find("STFilter"), std::string::npos) << Plain;
  const std::string Form =
      "object Grid1: TDBGridZk\n"
      "  STFilter.InstantApply = False\n"
      "  STFilter.Local = True\n"
      "  STFilter.Location = stflInTitleFilterZk\n"
      "  STFilter.Visible = True\n"
      "  Columns = <\n"
      "    item\n"
      "      FieldName = 'NAME'\n"
      "      STFilter.DataField = 'CODE'\n"
      "      STFilter.DropDownListRows = 8\n"
      "      STFilter.KeyField = 'ID'\n"
      "      STFilter.ListField = 'TITLE'\n"
      "      STFilter.Visible = False\n"
      "    end>\n"
      "end\n";
  TMemoryStream Text, Bin;
  Text.Write(Form.data(), Form.size());
  Text.SetPosition(0);
  // The form text is turned into the binary form and read into the existing grid, as a form file
  // would set it up.
  ObjectTextToBinary(&Text, &Bin);
  Bin.SetPosition(0);
  ReadComponentFromStream(&Bin, F.Grid);
  TSTDBGridZkFilter* GF = F.Grid->STFilter();
  EXPECT_TRUE(GF->Visible());
  EXPECT_TRUE(GF->Local());
  EXPECT_EQ(GF->Location(), stflInTitleFilterZk);
  // The explicit False is stored on its own, so InstantApply stays false even though Local is
  // true.
  EXPECT_TRUE(GF->IsInstantApplyStored()) << "an explicit False is kept apart from Local";
  EXPECT_FALSE(GF->InstantApply());
  ASSERT_EQ(F.Grid->Columns()->Count(), 1);
  TSTColumnFilterZk* CF = F.Grid->Columns()->Items(0)->STFilter();
  EXPECT_EQ(CF->DataField(), u"CODE");
  EXPECT_EQ(CF->DropDownListRows(), 8);
  // DropDownListWidth is absent from the text and stays 0; because it is a default, it is not
  // written back either.
  EXPECT_EQ(CF->DropDownListWidth(), 0);
  EXPECT_EQ(CF->KeyField(), u"ID");
  EXPECT_EQ(CF->ListField(), u"TITLE");
  EXPECT_FALSE(CF->Visible());
  const std::string Again = FormText(F.Grid);
  for (const char* Line : {"STFilter.InstantApply = False", "STFilter.Local = True",
                           "STFilter.Location = stflInTitleFilterZk", "STFilter.Visible = True",
                           "STFilter.DataField = 'CODE'", "STFilter.DropDownListRows = 8",
                           "STFilter.KeyField = 'ID'", "STFilter.ListField = 'TITLE'",
                           "STFilter.Visible = False"})
    EXPECT_NE(Again.find(Line), std::string::npos) << Line << "\n" << Again;
  EXPECT_EQ(Again.find("DropDownListWidth"), std::string::npos) << Again;
}

// A copied column takes the filter's list settings and visibility, not its condition. The
// target columns are customised: default columns follow the dataset's fields.
TEST(DBGridZkFilterRow, CopiedColumnTakesTheFilterSettings) {
  TDBGridOnForm F(3);
  TDBGridZk* G = F.Grid;
  G->STFilter()->SetVisible(true);
  // After clearing, Add creates customised columns that do not follow the dataset's fields.
  G->Columns()->Clear();
  TColumnZk* From = G->Columns()->Add();
  From->SetFieldName(u"NAME");
  TSTColumnFilterZk* S = From->STFilter();
  S->SetDataField(u"QTY");
  S->SetKeyField(u"ID");
  S->SetListField(u"NOTE");
  S->SetListSource(F.Source);
  S->SetVisible(false);
  S->SetExpressionStr(u"=abc");
  TColumnZk* To = G->Columns()->Add();
  To->SetFieldName(u"PRICE");
  // Before the copy the PRICE column has a filter cell, so its absence afterwards comes from
  // Assign.
  ASSERT_TRUE(G->ColumnHasFilterCell(To->Index()));
  To->Assign(From);
  ASSERT_EQ(G->Columns()->Count(), 2);
  TSTColumnFilterZk* T = To->STFilter();
  EXPECT_EQ(T->DataField(), u"QTY");
  EXPECT_EQ(T->KeyField(), u"ID");
  EXPECT_EQ(T->ListField(), u"NOTE");
  EXPECT_EQ(T->ListSource(), F.Source);
  EXPECT_FALSE(T->Visible());
  EXPECT_FALSE(G->ColumnHasFilterCell(To->Index())) << "the copy takes no filter cell";
  EXPECT_TRUE(T->ExpressionStr().empty()) << "the condition is not copied";
  EXPECT_TRUE(T->IsEmpty());

  TDBGridOnForm F2(3);
  // Copying a whole column collection copies each column's filter settings the same way.
  F2.Grid->Columns()->Assign(G->Columns());
  ASSERT_EQ(F2.Grid->Columns()->Count(), 2);
  EXPECT_EQ(F2.Grid->Columns()->Items(1)->STFilter()->KeyField(), u"ID");
  EXPECT_FALSE(F2.Grid->Columns()->Items(0)->STFilter()->Visible());
}

TEST(DBGridZkFilterRow, PictureOfAFilterRow) {
  TFormatSettingsScope Scope(TFormatSettings::Russian());
  TDBGridOnForm F(8, 520, 220);
  TDBGridZk* G = F.Grid;
  G->STFilter()->SetVisible(true);
  G->Columns()->Items(1)->STFilter()->SetExpressionStr(u"~ Кр%");
  G->Columns()->Items(2)->STFilter()->SetExpressionStr(u"> 20 AND < 70");
  G->EnterFilterCell(3);
  // Typed without Enter, so column 3's text sits in the editor but is not applied as a condition.
  SimulateTyping(u"In (4,8)");
  G->Repaint();
  const char* Out = std::getenv("VORENTA_SCREENSHOT_FILTERROW");
  // The picture is saved only when the environment variable names a file; the checks run either
  // way.
  if (Out) SaveControlToPng(F.Form, Utf8ToString(Out));
  EXPECT_EQ(G->FilterCellText(1), u"~ Кр%");
  EXPECT_EQ(G->STFilter()->FilterEdit->Text(), u"In (4,8)");
}

}  // namespace
