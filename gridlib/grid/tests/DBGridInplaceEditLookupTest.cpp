// DBGridInplaceEditLookupTest.cpp - a lookup cell of the data grid: its drop-down lookup grid
// (the column's DataList: Alt+Down, moving keys, Enter writes the key fields, Esc changes
// nothing), typed and pasted text completed from the lookup dataset, free text through the
// column's OnNotInList, Delete and Backspace, the special row's shortcut, and the column's
// drop-down events.
#include "gridlib/grid/DBGridInplaceEdit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "gridlib/grid/DBLookupGridsZk.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/toolkit/LookupExtraRowZk.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"

namespace {

// Gives each test a grid editing Stock, whose record 1 has COLOR_ID 2 and record 2 has 4, through
// a lookup field lvNM that shows the NM of the matching Colours row; the editor is opened on
// record 1, so it starts with Охра.
struct TLookupCellFixture {
  TDBGridOnForm F{0};
  TArrayDataSet* Colours;
  TArrayDataSet* Stock;
  TDBGridInplaceEdit* Edit = nullptr;

  TLookupCellFixture() { Build(); }
  // Runs Prepare on the lookup column before the editor opens.
  explicit TLookupCellFixture(std::function<void(TColumnZk*)> Prepare) {
    // FPrepare is set before Build because Build calls it; the default constructor leaves it empty
    // and Build skips it.
    FPrepare = std::move(Prepare);
    Build();
  }
  std::function<void(TColumnZk*)> FPrepare;
  TColumnZk* Column() { return F.Grid->Columns()->Items(2); }
  // Null is mapped to -1, so a cleared key can be told from any stored ID (1 to 6 or 99 in these
  // tests) with a plain integer compare.
  int ColorId() {
    TField* Fld = Stock->FieldByName(u"COLOR_ID");
    return Fld->IsNull() ? -1 : Fld->AsInteger();
  }
  void Build() {
    Colours = new TArrayDataSet(F.Form);
    Colours->FieldDefs()->Add(u"ID", ftInteger);
    Colours->FieldDefs()->Add(u"NM", ftWideString, 20);
    const char16_t* Names[] = {u"Белила", u"Охра", u"Умбра", u"Сиена", u"Кобальт"};
    // IDs run 1 to 5 in list order: Белила 1, Охра 2, Умбра 3, Сиена 4, Кобальт 5.
    for (int I = 0; I < 5; ++I) Colours->AddRow({I + 1, String(Names[I])});
    Colours->Open();
    Stock = new TArrayDataSet(F.Form);
    Stock->FieldDefs()->Add(u"POS", ftInteger);
    Stock->FieldDefs()->Add(u"COLOR_ID", ftInteger);
    // The key fields are made here so that lvNM, added next, joins them as the third field and its
    // column is Items(2).
    for (const char16_t* N : {u"POS", u"COLOR_ID"}) {
      auto* Fld = new TIntegerField(F.Form);
      Fld->SetFieldName(N);
      Fld->SetDataSet(Stock);
    }
    AddLookupField(Stock, F.Form, u"lvNM", u"COLOR_ID", Colours, u"ID", u"NM");
    Stock->AddRow({1, 2});
    Stock->AddRow({2, 4});
    Stock->Open();
    // Clearing the source before setting Stock makes the grid build its columns again for Stock's
    // fields: POS, COLOR_ID, lvNM.
    F.Source->SetDataSet(nullptr);
    F.Source->SetDataSet(Stock);
    TDBGridZk* G = F.Grid;
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    G->SetFocus();
    // Prepare runs before the editor opens, so column settings such as DropDownRows or event
    // handlers are in place when the editor first reads them.
    if (FPrepare) FPrepare(G->Columns()->Items(2));
    // The lookup column is moved to the first place, the cell that ShowCellEditor then opens.
    G->MoveCol(2, 0, false);   // the lookup column
    G->ShowCellEditor();
    // Messages are pumped so the editor is shown before it is fetched.
    Application->ProcessMessages();
    Edit = G->DBInplaceEdit();
  }
  // Keys go to the editor itself as the target.
  void Key(Word K, TShiftState Shift = {}) { SimulateKeyPress(K, Shift, 0, Edit); }
};

TEST(DBGridLookupCell, DropDownChoosesAKeyThatEnterWritesAndEscapeLeaves) {
  TLookupCellFixture T;
  ASSERT_TRUE(T.Edit && T.Edit->EditorVisible());
  ASSERT_EQ(T.Edit->EditStyle(), esDataList);
  EXPECT_EQ(T.Edit->Text(), u"Охра");
  // The list opens on the current key, 2; one Down moves it to 3, and the editor's text follows.
  T.Key(VK_DOWN, {ssAlt});
  ASSERT_TRUE(T.Edit->ListVisible());
  ASSERT_NE(T.Edit->DataList(), nullptr);
  EXPECT_TRUE(IsWindowVisible(T.Edit->DataList()));
  EXPECT_EQ(T.Edit->DataList()->KeyValue().AsInteger(), 2);
  T.Key(VK_DOWN);
  EXPECT_EQ(T.Edit->Text(), u"Умбра");
  T.Key(VK_ESCAPE);
  EXPECT_FALSE(T.Edit->ListVisible());
  EXPECT_EQ(T.Stock->FieldByName(u"COLOR_ID")->AsInteger(), 2) << "Esc changes nothing";
  // The reopened list starts again from the stored key 2, so two Downs reach 4, Сиена, which Enter
  // writes.
  T.Key(VK_DOWN, {ssAlt});
  T.Key(VK_DOWN);
  T.Key(VK_DOWN);
  T.Key(VK_RETURN);
  EXPECT_FALSE(T.Edit->ListVisible());
  EXPECT_EQ(T.Edit->Text(), u"Сиена");
  // Posting is needed before the field values can be read back as stored.
  T.Stock->CheckBrowseMode();
  EXPECT_EQ(T.Stock->FieldByName(u"COLOR_ID")->AsInteger(), 4);
  EXPECT_EQ(T.Stock->FieldByName(u"lvNM")->AsString(), u"Сиена");
}

TEST(DBGridLookupCell, TypedTextCompletesFromTheLookupList) {
  TLookupCellFixture T;
  T.Edit->SelectAll();
  // With all text selected, 'к' replaces it and completes to the only name with that first letter;
  // the 6 selected letters are the added part of the 7-letter Кобальт.
  T.Edit->Perform(WM_CHAR, u'к', 0);
  EXPECT_EQ(T.Edit->Text(), u"Кобальт");
  EXPECT_EQ(T.Edit->SelLength(), 6) << "the completed part is selected";
  T.Edit->Perform(WM_CHAR, u'z', 0);   // no match: nothing typed
  EXPECT_EQ(T.Edit->Text(), u"Кобальт");
  T.Stock->CheckBrowseMode();
  EXPECT_EQ(T.Stock->FieldByName(u"COLOR_ID")->AsInteger(), 5);
}

TEST(DBGridLookupCell, TheDropDownIsTheColumnsDataListSizedByTheColumn) {
  // The list gets 3 rows and a title row; the test checks the list the editor drops is the
  // column's own object and takes these settings.
  TLookupCellFixture T([](TColumnZk* C) {
    C->SetDropDownRows(3);
    C->SetDropDownShowTitles(true);
  });
  T.Key(VK_DOWN, {ssAlt});
  ASSERT_TRUE(T.Edit->ListVisible());
  EXPECT_EQ(T.Edit->DataList(), T.Column()->DataList());
  EXPECT_EQ(T.Column()->DataList()->Name(), u"DataList");
  EXPECT_EQ(T.Edit->DataList()->RowCount(), 3);
  EXPECT_TRUE(T.Edit->DataList()->ShowTitles());
  EXPECT_GE(T.Edit->DataList()->Width(), T.Edit->Width());
  T.Key(VK_ESCAPE);
}

TEST(DBGridLookupCell, FreeTextIsKeptOnlyWithOnNotInListWhichMayAddIt) {
  int Asked = 0;
  // Self is filled in after construction, before any typing that could lead the handler to run,
  // and lets the handler reach Colours.
  TLookupCellFixture* Self = nullptr;
  TLookupCellFixture T([&](TColumnZk* C) {
    C->SetOnNotInList([&](TObject*, const String& Text, bool& Accept) {
      ++Asked;
      // The handler adds the typed text as ID 6 and accepts it; after posting, the key is 6 and
      // the handler has run once.
      Self->Colours->AppendRecord({6, Text});
      Accept = true;
    });
  });
  Self = &T;
  T.Edit->SelectAll();
  T.Edit->Perform(WM_CHAR, u'z', 0);
  T.Edit->Perform(WM_CHAR, u'x', 0);
  EXPECT_EQ(T.Edit->Text(), u"zx") << "a text the list lacks stays with the handler";
  // Until posting, free text has no matching row, so the editor's key is Null.
  EXPECT_TRUE(VarIsNull(T.F.Grid->EditKeyValue()));
  T.Stock->CheckBrowseMode();
  EXPECT_EQ(Asked, 1);
  EXPECT_EQ(T.ColorId(), 6) << "the key of the text the handler added";
}

TEST(DBGridLookupCell, DeleteOfTheWholeTextClearsTheKeyBackspaceOnlyMovesWithoutAHandler) {
  TLookupCellFixture T;
  // Caret after the second letter with nothing selected; Backspace then only moves it to 1.
  T.Edit->SetSelStart(2);
  T.Edit->SetSelLength(0);
  T.Key(VK_BACK);
  EXPECT_EQ(T.Edit->Text(), u"Охра");
  EXPECT_EQ(T.Edit->SelStart(), 1) << "Backspace moved the caret left";
  T.Key(VK_DELETE);
  EXPECT_EQ(T.Edit->Text(), u"Охра") << "Delete of part of the text does nothing";
  T.Edit->SelectAll();
  // Only a Delete over the whole text clears it, and posting writes Null, which ColorId turns into
  // -1.
  T.Key(VK_DELETE);
  EXPECT_EQ(T.Edit->Text(), u"");
  T.Stock->CheckBrowseMode();
  EXPECT_EQ(T.ColorId(), -1) << "Null written";
}

TEST(DBGridLookupCell, BackspaceWithAHandlerEditsTheTextAndTheKeyFollows) {
  // The handler does nothing, so Accept keeps whatever value it is given; its presence alone lets
  // Backspace remove letters.
  TLookupCellFixture T([](TColumnZk* C) { C->SetOnNotInList([](TObject*, const String&, bool&) {}); });
  T.Edit->SetSelStart(4);
  T.Edit->SetSelLength(0);
  T.Key(VK_BACK);
  EXPECT_EQ(T.Edit->Text(), u"Охр");
  EXPECT_TRUE(VarIsNull(T.F.Grid->EditKeyValue())) << "no row is called Охр";
  // Typing the letter back makes the text a list name again, and the key follows, to 2.
  T.Edit->Perform(WM_CHAR, u'а', 0);
  EXPECT_EQ(T.Edit->Text(), u"Охра");
  EXPECT_EQ(T.F.Grid->EditKeyValue().AsInteger(), 2);
}

TEST(DBGridLookupCell, SpecialRowShortcutTakesItsValueAndTextShowsForItsKey) {
  TLookupCellFixture T([](TColumnZk* C) {
    // The special row pairs the text (нет) with the value 99, which no Colours row has.
    C->DropDownSpecRow()->SetCellsText(u"(нет)");
    C->DropDownSpecRow()->SetValue(Variant(99));
    C->DropDownSpecRow()->SetVisible(true);
  });
  // Alt+Delete takes the special row: the whole 5-letter text is selected and 99 is the key after
  // posting.
  T.Key(VK_DELETE, {ssAlt});
  EXPECT_EQ(T.Edit->Text(), u"(нет)");
  EXPECT_EQ(T.Edit->SelLength(), 5);
  T.Stock->CheckBrowseMode();
  EXPECT_EQ(T.ColorId(), 99);
  // The cell shows the special row's text for key 99, though no Colours row has that key.
  EXPECT_EQ(T.Column()->DisplayText(), u"(нет)");
  T.F.Grid->InvalidateEditor();
  EXPECT_EQ(T.Edit->Text(), u"(нет)") << "the editor starts with the special row for its key";
}

TEST(DBGridLookupCell, PasteCompletesFromTheListOrIsRefused) {
  TLookupCellFixture T;
  T.Edit->SelectAll();
  Clipboard()->SetAsText(u"ум");
  // Pasting ум completes to Умбра: the caret stays after the 2 pasted letters and the 3 added
  // letters бра are selected; the key becomes 3.
  T.Edit->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(T.Edit->Text(), u"Умбра");
  EXPECT_EQ(T.Edit->SelStart(), 2);
  EXPECT_EQ(T.Edit->SelLength(), 3) << "the completed part is selected";
  EXPECT_EQ(T.F.Grid->EditKeyValue().AsInteger(), 3);
  T.Edit->SelectAll();
  Clipboard()->SetAsText(u"нет такого");
  // Pasted text that no name starts with is refused, and the earlier choice, key 3, is what gets
  // posted.
  T.Edit->Perform(WM_PASTE, 0, 0);
  EXPECT_EQ(T.Edit->Text(), u"Умбра") << "a text the list lacks is not pasted";
  T.Stock->CheckBrowseMode();
  EXPECT_EQ(T.ColorId(), 3);
}

TEST(DBGridLookupCell, ColumnsDropDownBoxEventsAreTheListsOwnAndFollowAssign) {
  // A column with no owner still reports an empty event, and setting a null handler is accepted.
  TColumnZk Bare(nullptr);
  EXPECT_FALSE(Bare.OnDropDownBoxGetCellParams()) << "an empty event";
  Bare.SetOnDropDownBoxTitleBtnClick(nullptr);
  // Probe is built first, as a second grid whose column takes the handlers through Assign below.
  TLookupCellFixture Probe;
  std::vector<String> Painted;
  TObject* ParamsSender = nullptr;
  int Drawn = 0;
  TLookupCellFixture T([&](TColumnZk* C) {
    C->SetOnDropDownBoxGetCellParams([&](TObject* S, TColumnZk* LC, TFont*, TColor& Back,
                                         TGridDrawState) {
      ParamsSender = S;
      Painted.push_back(LC->Field()->AsString());
      Back = clYellow;
    });
    C->SetOnDropDownBoxDrawColumnCell(
        [&](TObject*, const TRect&, int, TColumnZk*, TGridDrawState) { ++Drawn; });
  });
  TColumnZk* C = T.Column();
  EXPECT_TRUE(C->DataList()->OnGetCellParams());
  EXPECT_TRUE(C->DataList()->OnDrawColumnCell());
  T.Key(VK_DOWN, {ssAlt});
  ASSERT_TRUE(T.Edit->ListVisible());
  TBitmap B;
  // Painting the dropped list makes its cells call the handlers, filling Painted and Drawn.
  RenderControl(T.Edit->DataList(), B);
  EXPECT_EQ(ParamsSender, C->DataList()) << "the list's own cells ask the column's handler";
  EXPECT_NE(std::find(Painted.begin(), Painted.end(), String(u"Кобальт")), Painted.end());
  EXPECT_GT(Drawn, 0);
  T.Key(VK_ESCAPE);
  // Another grid's column copies the handlers into its own list.
  TColumnZk* Other = Probe.Column();
  // Assign gives Other the two handlers set on C; the title button handler, never set, stays
  // empty.
  Other->Assign(C);
  ASSERT_NE(Other->DataList(), C->DataList());
  EXPECT_TRUE(Other->OnDropDownBoxGetCellParams());
  EXPECT_TRUE(Other->DataList()->OnDrawColumnCell());
  EXPECT_FALSE(Other->OnDropDownBoxTitleBtnClick());
}

}  // namespace

// A data source given to a column's drop-down list and then freed leaves no dangling pointer:
// the list falls back on the lookup field's own dataset, and Alt+Down still drops it down.
TEST(DBGridLookupCell, AFreedListSourceIsDroppedByTheColumn) {
  TLookupCellFixture T;
  auto* Source = new TDataSource(T.F.Form);
  Source->SetDataSet(T.Colours);
  // With a list source set, the list data is the source's dataset, here Colours too.
  T.Column()->DropDownBox()->SetListSource(Source);
  ASSERT_EQ(T.Column()->LookupListDataSet(), T.Colours);
  // Freeing the source clears the box's pointer to it, and the list data falls back on the lookup
  // field's own dataset.
  delete Source;
  EXPECT_EQ(T.Column()->DropDownBox()->ListSource(), nullptr);
  EXPECT_EQ(T.Column()->LookupListDataSet(), T.Colours) << "the lookup field's list";
  T.Key(VK_DOWN, {ssAlt});
  EXPECT_TRUE(T.Edit->ListVisible());
  T.Key(VK_ESCAPE);
}

// While the grid is designed, a column over a lookup field shows that field's list in its
// drop-down grid; at run time the drop-down grid is left alone.
TEST(DBGridLookupCell, AtDesignTimeTheDataListShowsTheLookupFieldsList) {
  // Each pass builds a fresh form, so the running pass leaves nothing for the designing one.
  for (bool Designing : {false, true}) {
    SCOPED_TRACE(Designing ? "designing" : "running");
    TDBGridOnForm F{0};
    auto* Colours = new TArrayDataSet(F.Form);
    Colours->FieldDefs()->Add(u"ID", ftInteger);
    Colours->FieldDefs()->Add(u"NM", ftWideString, 20);
    Colours->AddRow({1, String(u"Охра")});
    Colours->Open();
    auto* Stock = new TArrayDataSet(F.Form);
    Stock->FieldDefs()->Add(u"COLOR_ID", ftInteger);
    auto* Key = new TIntegerField(F.Form);
    Key->SetFieldName(u"COLOR_ID");
    Key->SetDataSet(Stock);
    TField* Look = AddLookupField(Stock, F.Form, u"lvNM", u"COLOR_ID", Colours, u"ID", u"NM");
    Stock->AddRow({1});
    Stock->Open();
    // Design mode is set before the source change, so the columns are built under it.
    if (Designing) F.Grid->SetDesigning(true);
    F.Source->SetDataSet(nullptr);
    F.Source->SetDataSet(Stock);
    // Fields are COLOR_ID then lvNM, so column 1 is the lookup column.
    TColumnZk* Column = F.Grid->Columns()->Items(1);
    ASSERT_EQ(Column->Field(), Look);
    auto* List = static_cast<TDBLookupGridZk*>(Column->DataList());
    if (!Designing) {
      EXPECT_EQ(List->ListSource(), nullptr);
      continue;
    }
    ASSERT_NE(List->ListSource(), nullptr);
    EXPECT_EQ(List->ListSource()->DataSet(), Colours);
    EXPECT_EQ(List->KeyField(), u"ID");
    EXPECT_EQ(List->ListField(), u"NM");
    // A second resolution reuses the drop-down grid's own data source.
    Column->SetField(nullptr);
    Column->SetField(Look);
    int Sources = 0;
    for (int I = 0; I < List->ComponentCount(); ++I)
      Sources += dynamic_cast<TDataSource*>(List->Components(I)) != nullptr;
    EXPECT_EQ(Sources, 1);
  }
}

namespace {

// With the lookup grid down the release of Ctrl goes on to it (it ends a sort marking made
// there with Ctrl held); other releases, and Ctrl with the list closed, stay with the editor.
TEST(DBGridLookupCell, TheOpenLookupGridHearsTheReleaseOfCtrl) {
  TLookupCellFixture T;
  T.Key(VK_DOWN, {ssAlt});
  ASSERT_TRUE(T.Edit->ListVisible());
  std::vector<Word> Heard;
  T.Edit->DataList()->SetOnKeyUp([&](TObject*, Word& Key, TShiftState) { Heard.push_back(Key); });
  // Ctrl is pressed first so its release follows a press; the Shift release must not reach the
  // list.
  SimulateKeyDown(VK_CONTROL, {ssCtrl}, 0, T.Edit);
  SimulateKeyUp(VK_CONTROL, {}, T.Edit);
  SimulateKeyUp(VK_SHIFT, {}, T.Edit);
  EXPECT_EQ(Heard, std::vector<Word>{VK_CONTROL});
  T.Key(VK_ESCAPE);
  Heard.clear();
  // With the list closed, a Ctrl release stays with the editor and the list's handler hears
  // nothing.
  SimulateKeyUp(VK_CONTROL, {}, T.Edit);
  EXPECT_TRUE(Heard.empty());
}

}  // namespace
