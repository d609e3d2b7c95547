// DBCtrlsZkEditTest.cpp - the field data link and the data-aware edit: the editing cycle with
// its order, failing posts, data-independent posting, MaxLength from the field, the MRU list,
// the in-place contract with a holder shaped like the grid.
#include "gridlib/toolkit/tests/DBCtrlsZkTestFixture.h"

#include <string>
#include <vector>

#include "gridlib/toolkit/EditButtonControlZk.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "gridlib/toolkit/MRUListboxZk.h"
#include "platform/controls/Clipboard.h"
#include "platform/db/DataSet.h"

namespace {

using DataLinkTest = EditorTest;

// A link with no field name counts as data-independent and active; naming a field switches it to
// bound, and it stays inactive until a data source is attached.
TEST_F(DataLinkTest, StartsDataIndependentAndFollowsDisabledControls) {
  TFieldDataLinkZk Link;
  EXPECT_TRUE(Link.DataIndepended());
  EXPECT_TRUE(Link.Active());
  EXPECT_TRUE(VarIsNull(Link.DataIndependentValue));
  Link.SetFieldName(u"NAME");
  EXPECT_FALSE(Link.DataIndepended());
  EXPECT_FALSE(Link.Active());   // bound, but no source yet
  // The dataset is opened before the source is attached, so the NAME field resolves at once and
  // FieldsCount reports 1.
  Data->Open();
  Link.SetDataSource(Source);
  ASSERT_EQ(Link.FieldsCount(), 1);
  int Changes = 0;
  Link.OnDataChange = [&](TObject*) { ++Changes; };
  // While the dataset's controls are disabled the link reports no fields, and EnableControls
  // brings the count back to 1.
  Data->DisableControls();
  EXPECT_EQ(Link.FieldsCount(), 0);
  Data->EnableControls();
  EXPECT_EQ(Link.FieldsCount(), 1);
  Data->Edit();
  Data->FieldByName(u"PRICE")->SetValue(Variant(2.0));   // another field: no reload
  // The count is sampled after the PRICE write, so the next assertion depends only on the NAME
  // write raising OnDataChange.
  const int Before = Changes;
  Data->FieldByName(u"NAME")->SetValue(Variant(u"Сиена"));
  EXPECT_GT(Changes, Before);
  // Detaching the source and clearing the name returns the link to data-independent mode, and
  // DataIndependentValue is still Null.
  Link.SetDataSource(nullptr);
  Link.SetFieldName(u"");
  EXPECT_TRUE(Link.DataIndepended());
  EXPECT_TRUE(VarIsNull(Link.DataIndependentValue));
}

// With SetMultiFields on, a semicolon-separated name binds three fields in order. SetValue matches
// a variant array to them by position: NAME gets "А", NOTE "Б" and QTY 9.
TEST_F(DataLinkTest, SeveralFieldsTakeArraysAndNull) {
  Data->Open();
  TFieldDataLinkZk Link;
  Link.SetMultiFields(true);
  Link.SetDataSource(Source);
  Link.SetFieldName(u"NAME;NOTE;QTY");
  ASSERT_EQ(Link.FieldsCount(), 3);
  Data->Edit();
  Link.SetValue(VarArrayOf({Variant(u"А"), Variant(u"Б"), Variant(9)}));
  EXPECT_EQ(Data->FieldByName(u"NOTE")->AsString(), u"Б");
  EXPECT_EQ(Data->FieldByName(u"QTY")->AsInteger(), 9);
  // A single scalar Null, not an array, clears every bound field.
  Link.SetValue(Null());
  EXPECT_TRUE(Data->FieldByName(u"NAME")->IsNull());
  EXPECT_TRUE(Data->FieldByName(u"QTY")->IsNull());
}

// A read-only link with no field refuses Edit and raises no OnEditingChange, so the notice count
// stays 0.
TEST_F(DataLinkTest, ReadOnlyDataIndependentLinkDoesNotEdit) {
  TFieldDataLinkZk Link;
  Link.SetReadOnly(true);
  int Notices = 0;
  Link.OnEditingChange = [&](TObject*) { ++Notices; };
  EXPECT_FALSE(Link.Edit());
  EXPECT_EQ(Notices, 0);
}

// Posting a free link's value ends its editing, so the next key starts a new edit with notice.
TEST_F(DataLinkTest, DataIndependentPostEndsEditing) {
  TFieldDataLinkZk Link;
  int Notices = 0, Posts = 0;
  Link.OnEditingChange = [&](TObject*) { ++Notices; };
  Link.OnUpdateData = [&](TObject*) { ++Posts; };
  // Notice trace: Edit gives 1, the UpdateRecord after Modified posts once and ends editing for 2,
  // and the next Edit starts a fresh edit for 3.
  ASSERT_TRUE(Link.Edit());
  Link.Modified();
  Link.UpdateRecord();
  EXPECT_EQ(Posts, 1);
  EXPECT_FALSE(Link.Editing());
  EXPECT_FALSE(Link.IsModified());
  EXPECT_EQ(Notices, 2);
  EXPECT_TRUE(Link.Edit());
  EXPECT_EQ(Notices, 3);
}

// The error message is prefixed with the editor's component name, so SetName has to come before
// SetDataField for the expected text.
TEST_F(DataLinkTest, UnknownFieldRaisesThePrefixedError) {
  Data->Open();
  auto* E = Place<TDBEditZk>(10);
  E->SetName(u"NameEdit");
  E->SetDataSource(Source);
  try {
    E->SetDataField(u"NOPE");
    FAIL() << "no error";
  } catch (const EDatabaseError& Err) {
    EXPECT_EQ(Err.Message(), u"NameEdit: Field 'NOPE' not found");
  }
}

// Every test here starts with Name bound to NAME on the fixture's Source and the form shown, and
// expects it to read "Охра" on the current record.
class DBEditTest : public EditorTest {
protected:
  void SetUp() override {
    EditorTest::SetUp();
    Name = Place<TDBEditZk>(10);
    Name->SetDataSource(Source);
    Name->SetDataField(u"NAME");
    Show();
  }
  TDBEditZk* Name = nullptr;
};

// Logs the mask validation into the editing cycle's log.
class TLoggedEdit : public TDBEditZk {
public:
  using TDBEditZk::TDBEditZk;
  // Log may stay null, and then ValidateEdit records nothing.
  std::vector<std::string>* Log = nullptr;
  void ValidateEdit() override {
    // The entry is pushed before the base call, so "validate" is logged even if the base
    // validation throws.
    if (Log) Log->push_back("validate");
    TDBEditZk::ValidateEdit();
  }
};

// Log is cleared after typing, so only the effects of Tab count: validation first, OnExit second
// and OnUpdateData last. Other entries may come in between, hence the size check and Log.back().
TEST_F(DBEditTest, LeavingValidatesThenFiresOnExitThenWritesTheRecord) {
  std::vector<std::string> Log;
  auto* Note = Place<TLoggedEdit>(40);
  Note->SetDataSource(Source);
  Note->SetDataField(u"NOTE");
  Note->SetEditMask(u"cccccccccc;1; ");
  Note->Log = &Log;
  Note->SetOnExit([&](TObject*) { Log.push_back("exit"); });
  Note->SetOnUpdateData([&](TObject*, bool&) { Log.push_back("update"); });
  Note->SetFocus();
  SimulateKeyPress(VK_HOME);
  SimulateTyping(u"тёмная");
  Log.clear();
  SimulateKeyPress(VK_TAB, {}, u'\t');
  ASSERT_GE(Log.size(), 3u);
  EXPECT_EQ(Log[0], "validate");
  EXPECT_EQ(Log[1], "exit");
  EXPECT_EQ(Log.back(), "update");
}

// Typing moves the dataset from dsBrowse to dsEdit. Tab fires OnExit before OnUpdateData, and the
// update handler already sees the edited text: End then "ная" on "Охра" gives "Охраная", which is
// written to NAME while the focus passes to Other.
TEST_F(DBEditTest, EditingCycleOrderAndPost) {
  std::vector<std::string> Log;
  Name->SetOnExit([&](TObject*) { Log.push_back("exit"); });
  Name->SetOnUpdateData([&](TObject*, bool&) {
    Log.push_back("update:" + ToUtf8(Name->Text()));
  });
  Name->SetFocus();
  EXPECT_EQ(Data->State(), dsBrowse);
  EXPECT_EQ(Name->Text(), u"Охра");
  SimulateKeyPress(VK_END);
  SimulateTyping(u"ная");
  EXPECT_EQ(Data->State(), dsEdit);
  SimulateKeyPress(VK_TAB, {}, u'\t');
  EXPECT_EQ(Log, (std::vector<std::string>{"exit", "update:Охраная"}));
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"Охраная");
  EXPECT_TRUE(Other->Focused());
}

// An exception from OnUpdateData reaches the Tab press. The editor keeps the focus and selects all
// of its text, so SelLength equals the text length.
TEST_F(DBEditTest, FailingPostKeepsTheFocusAndSelectsAll) {
  Name->SetOnUpdateData([](TObject*, bool&) { throw Exception(u"нельзя"); });
  Name->SetFocus();
  SimulateTyping(u"Х");
  EXPECT_THROW(SimulateKeyPress(VK_TAB, {}, u'\t'), Exception);
  EXPECT_TRUE(Name->Focused());
  EXPECT_EQ(Name->SelLength(), int(Name->Text().size()));
}

// An unbound edit stores its EditText, mask literals and blanks included, in DataIndependentValue:
// "3112" typed at Home gives "31.12.    ". A bound edit writes Text to its field: "ab" typed over
// the start of "Охра" comes out as "ABра".
TEST_F(DBEditTest, UnboundPostsEditTextAndBoundPostsText) {
  auto* Free = Place<TDBEditZk>(40);
  Free->SetEditMask(u"!99/99/9999;1; ");
  Free->SetFocus();
  SimulateKeyPress(VK_HOME);
  SimulateTyping(u"3112");
  Other->SetFocus();
  EXPECT_EQ(VarToStr(Free->DataLink()->DataIndependentValue), u"31.12.    ");
  Name->SetEditMask(u"!>LLLL;1;_");
  Name->SetFocus();
  SimulateKeyPress(VK_HOME);
  SimulateTyping(u"ab");
  Other->SetFocus();
  EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), u"ABра");   // the mask converts typed letters
}

// MaxLength follows the bound string field's size, 20 for NAME and 30 for NOTE, until the program
// sets it. A value from SetMaxLength survives a later change of field.
TEST_F(DBEditTest, MaxLengthFollowsTheBoundStringField) {
  EXPECT_EQ(Name->MaxLength(), 20);
  Name->SetDataField(u"NOTE");
  EXPECT_EQ(Name->MaxLength(), 30);
  Name->SetMaxLength(5);   // set by the program: kept
  Name->SetDataField(u"NAME");
  EXPECT_EQ(Name->MaxLength(), 5);
}

// A pasted text is taken whole or refused with a sentence naming the field, the editor's text
// left as it was: never cut to the field's 20 characters. What the selection frees counts.
TEST_F(DBEditTest, PastedTextIsTakenWholeOrRefused) {
  // The room is the field's 20 characters minus what stays. At the end of "Охра" 16 fit and 17 are
  // refused; with everything selected 20 fit and 21 are refused.
  const struct {
    const char* Name;
    bool SelectAll;
    String Pasted;
    String Result;   // empty: refused
  } Cases[] = {
      {"fills the field", false, String(16, u'ж'), u"Охра" + String(16, u'ж')},
      {"one too many", false, String(17, u'ж'), {}},
      {"replaces the selection", true, String(20, u'ж'), String(20, u'ж')},
      {"longer than the field", true, String(21, u'ж'), {}},
  };
  // Test clipboard mode covers the whole loop; the EXPECT checks inside do not return early, so
  // the reset at the end always runs.
  SetClipboardForTests(true);
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Each case first restores and posts "Охра", so no earlier case changes the lengths.
    Data->First();
    Data->Edit();
    Data->FieldByName(u"NAME")->SetAsString(u"Охра");
    Data->Post();
    Name->SetFocus();
    if (C.SelectAll) Name->SelectAll();
    else SimulateKeyPress(VK_END);
    Clipboard()->SetAsText(C.Pasted);
    String Refusal;
    // A refusal arrives as an exception from PasteFromClipboard. Refusal stays empty when the
    // paste is taken.
    try {
      Name->PasteFromClipboard();
    } catch (const Exception& E) {
      Refusal = E.Message();
    }
    EXPECT_EQ(Refusal, C.Result.empty() ? String(u"Текст длиннее, чем принимает поле \"NAME\"") : String());
    // Leaving posts the editor's text, so the field check also proves that a refused paste left
    // the text unchanged.
    Other->SetFocus();
    EXPECT_EQ(Data->FieldByName(u"NAME")->AsString(), C.Result.empty() ? String(u"Охра") : C.Result);
  }
  SetClipboardForTests(false);
}

// On a bound edit, SetText writes the field at once, with no focus and no leave. Text that fails
// to convert to the integer field raises, and the editor shows the field's value "12" again.
TEST_F(DBEditTest, TextFromCodePostsAndBadInputResetsIt) {
  auto* Qty = Place<TDBEditZk>(40);
  Qty->SetDataSource(Source);
  Qty->SetDataField(u"QTY");
  Qty->SetText(u"12");
  EXPECT_EQ(Data->FieldByName(u"QTY")->AsInteger(), 12);
  EXPECT_THROW(Qty->SetText(u"двенадцать"), Exception);
  EXPECT_EQ(Qty->Text(), u"12");
}

// With the dataset closed the editor shows empty text and ignores typing even when focused.
TEST_F(DBEditTest, ClosedDatasetShowsNothingAndStaysReadOnly) {
  Data->Close();
  EXPECT_EQ(Name->Text(), u"");
  Name->SetFocus();
  SimulateTyping(u"abc");
  EXPECT_EQ(Name->Text(), u"");
}

// Ctrl+A then Backspace empties the editor. Typing "с" opens the drop-down with only "Сиена
// жжёная" matching, regardless of case. Down then Return take that row and close the list, and
// leaving the editor puts the text last in the MRU items.
TEST_F(DBEditTest, MRUListOpensFiltersAndAccepts) {
  TMRUListZk* MRU = Name->MRUList();
  MRU->SetActive(true);
  MRU->Items()->Add(u"Сиена жжёная");
  MRU->Items()->Add(u"Охра золотая");
  Name->SetFocus();
  SimulateKeyPress('A', {ssCtrl});
  SimulateKeyPress(VK_BACK, {}, u'\b');
  SimulateTyping(u"с");
  ASSERT_TRUE(MRU->DroppedDown());
  auto* List = static_cast<TMRUListboxZk*>(Name->MRUListControl());
  ASSERT_EQ(List->Items()->Count(), 1);
  EXPECT_EQ(List->Items()->Strings(0), u"Сиена жжёная");
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_FALSE(MRU->DroppedDown());
  EXPECT_EQ(Name->Text(), u"Сиена жжёная");
  Other->SetFocus();
  EXPECT_EQ(MRU->Items()->Strings(MRU->Items()->Count() - 1), u"Сиена жжёная");
}

// The first drop-down already shows the rows asked for; the list's OnFilterItem has the last
// word on each text; the list closing by itself (the application lost the focus) is told to
// the editor, so that Down and Return no longer pick from it.
TEST_F(DBEditTest, MRUDropDownShowsItsRowsAsksTheFilterAndHearsOfItsClosing) {
  TMRUListZk* MRU = Name->MRUList();
  MRU->SetActive(true);
  for (const char16_t* Text : {u"Охра", u"Охра светлая", u"Охра красная", u"Умбра"})
    MRU->Items()->Add(Text);
  int Asked = 0;
  // OnFilterItem is asked for all four items and refuses only the first one asked; the other
  // answers are left as the list set them.
  MRU->SetOnFilterItem([&](TObject*, bool& Accept) {
    if (++Asked == 1) Accept = false;
  });
  Name->SetFocus();
  SimulateKeyPress('A', {ssCtrl});
  SimulateTyping(u"о");
  ASSERT_TRUE(MRU->DroppedDown());
  EXPECT_EQ(Asked, 4);
  auto* List = static_cast<TMRUListboxZk*>(Name->MRUListControl());
  ASSERT_EQ(List->Items()->Count(), 2);
  // On the first drop-down, RowCount already equals the two filtered items and the client height
  // holds both rows.
  EXPECT_EQ(List->RowCount(), 2);
  EXPECT_GE(List->ClientHeight(), 2 * List->ItemHeight());
  // Deactivating the application closes and hides the list. After reactivation, Down and Return
  // leave the text "о", so the editor no longer picks from the closed list.
  Application->SetActive(false);
  EXPECT_FALSE(MRU->DroppedDown());
  EXPECT_FALSE(List->Visible());
  Application->SetActive(true);
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_RETURN, {}, u'\r');
  EXPECT_EQ(Name->Text(), u"о");
}

// A holder shaped like the data grid: it may veto editing, swallows Tab, zeroes Left at the
// caret start, and hands out its last press once.
class FakeHolder : public TCustomControl, public IInplaceEditHolderZk {
public:
  explicit FakeHolder(TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }
  void Dispatch(TMessage& M) override {
    // Claiming the arrows and Tab makes the holder take those keys itself.
    if (M.Msg == WM_GETDLGCODE) M.Result = DLGC_WANTARROWS | DLGC_WANTTAB;
    else TCustomControl::Dispatch(M);
  }
  bool CanModify = true;
  TPoint DownPos;
  int DownTime = 0;
  std::vector<std::string> Log;

  bool InplaceEditCanModify(TControl*) override { return CanModify; }
  // The time is zeroed after each read, so a second call reports 0; the double-click test relies
  // on this.
  void GetMouseDownInfo(TPoint& Pos, int& Time) override {
    Pos = DownPos;
    Time = DownTime;
    DownTime = 0;
  }
  void InplaceEditWndProc(TControl*, TMessage& M) override {
    // Only WM_KEYDOWN is logged, so each key adds one "wndproc" to the expected trace.
    if (M.Msg == WM_KEYDOWN) Log.push_back("wndproc");
  }
  void InplaceEditKeyDown(TControl* C, Word& Key, TShiftState) override {
    Log.push_back("keydown");
    // Left at the caret start is zeroed before the editor acts on it. The cast assumes the caller
    // is a TCustomEdit.
    if (Key == VK_LEFT && static_cast<TCustomEdit*>(C)->SelStart() == 0) Key = 0;
  }
  void InplaceEditKeyPress(TControl*, Char& Key) override {
    Log.push_back("keypress");
    if (Key == u'\t') Key = 0;
  }
  void InplaceEditKeyUp(TControl*, Word&, TShiftState) override { Log.push_back("keyup"); }
};

// Only a control implementing IInplaceEditHolderZk is accepted as holder; Other is refused and
// in-place mode stays off. Move with a non-empty rectangle shows the cell, and an empty one hides
// it.
TEST_F(DBEditTest, InPlaceHolderGoesFirstAndMayVeto) {
  auto* Holder = new FakeHolder(Form);
  Holder->SetParent(Form);
  Holder->SetBounds(10, 60, 300, 100);
  auto* Cell = new TDBEditZk(Form);
  Cell->SetParent(Holder);
  Cell->SetBorderStyle(bsNone);
  Cell->SetDataSource(Source);
  Cell->SetDataField(u"NOTE");
  EXPECT_THROW(Cell->SetInplaceEditHolder(Other), Exception);
  EXPECT_FALSE(Cell->InplaceMode());
  Cell->SetInplaceEditHolder(Holder);
  Cell->Move(Rect(2, 2, 100, 20));
  EXPECT_TRUE(Cell->Visible());
  Cell->SetFocus();
  ASSERT_TRUE(Cell->Focused());
  Holder->CanModify = false;
  Data->Edit();
  // After CanModify changes, the editor is told to recheck its read-only state; the typed "x" then
  // leaves NOTE as "светлая".
  Cell->UpdateReadOnlyState();
  SimulateTyping(u"x");
  EXPECT_EQ(Data->FieldByName(u"NOTE")->AsString(), u"светлая");
  Holder->CanModify = true;
  Holder->Log.clear();
  SimulateKeyPress(VK_HOME);
  SimulateKeyPress(VK_LEFT);   // zeroed by the holder
  SimulateKeyPress(VK_TAB, {}, u'\t');
  // Each of the three keys passes WndProc, KeyDown and KeyUp. Only Tab carries a character, so
  // "keypress" appears for it alone, and the holder zeroing it keeps the focus in the cell.
  EXPECT_EQ(Holder->Log, (std::vector<std::string>{"wndproc", "keydown", "keyup", "wndproc",
                                                  "keydown", "keyup", "wndproc", "keydown",
                                                  "keypress", "keyup"}));
  EXPECT_TRUE(Cell->Focused());   // Tab swallowed
  Cell->Move(Rect(0, 0, 0, 0));
  EXPECT_FALSE(Cell->Visible());
}

// The holder reports a press at the cell's point (5,5). A click 100 ticks later becomes a double
// click, and a second click gets none because the stored time was zeroed on the first read.
TEST_F(DBEditTest, InPlacePressAfterTheHoldersBecomesADoubleClick) {
  auto* Holder = new FakeHolder(Form);
  Holder->SetParent(Form);
  Holder->SetBounds(10, 60, 300, 100);
  auto* Cell = new TDBEditZk(Form);
  Cell->SetParent(Holder);
  Cell->SetInplaceEditHolder(Holder);
  Cell->Move(Rect(2, 2, 100, 20));
  int DoubleClicks = 0;
  Cell->SetOnDblClick([&](TObject*) { ++DoubleClicks; });
  Holder->DownPos = Cell->ClientToScreen({5, 5});
  Holder->DownTime = int(GetTickCount());
  AdvanceTestClock(100);
  SimulateClick(Cell, {5, 5});
  EXPECT_EQ(DoubleClicks, 1);
  AdvanceTestClock(2000);
  SimulateClick(Cell, {5, 5});   // the holder's time was read once
  EXPECT_EQ(DoubleClicks, 1);
}

}  // namespace
