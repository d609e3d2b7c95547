// DBLookupZkTest.cpp - the lookup combo box: the application's order combo box read from form
// text and dropped down, typing in both styles, free text stored by a data-independent link,
// Del on required and optional fields, the special row's shortcut, stepping, drop-down rows
// and a grip resize remembered; a field whose change posts its row, written once on leaving
// the combo box or an edit.
#include "gridlib/grid/DBLookupZk.h"
#include "gridlib/grid/tests/UnsequencedDataSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

#include "gridlib/grid/DBGridZkModule.h"
#include "gridlib/toolkit/SizeGripZk.h"
#include "platform/classes/Filer.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/graphics/Bitmap.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysLocale.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

namespace {

struct TComboFixture {
  TForm* Form;
  TArrayDataSet* List;
  TDataSource* ListSource;
  TDBLookupComboboxZk* Combo;

  explicit TComboFixture(int Rows = 5, bool Unsequenced = false) {
    DBGridZkModuleInitialize();
    InitControls();
    Form = new TForm(Application);
    Form->SetBounds(40, 40, 500, 400);
    List = Unsequenced ? new TUnsequencedDataSet(Form) : new TArrayDataSet(Form);
    List->FieldDefs()->Add(u"ID", ftInteger);
    List->FieldDefs()->Add(u"NM", ftWideString, 30);
    const char16_t* Names[] = {u"Интерьер", u"Фасад", u"Пол", u"Металл", u"Дерево"};
    for (int I = 1; I <= Rows; ++I) List->AddRow({I, String(Names[(I - 1) % 5])});
    List->Open();
    ListSource = new TDataSource(Form);
    ListSource->SetDataSet(List);
    Combo = new TDBLookupComboboxZk(Form);
    Combo->SetParent(Form);
    Combo->SetBounds(10, 10, 160, 22);
    Form->Show();
    Combo->HandleNeeded();
    Combo->SetListSource(ListSource);
    Combo->SetKeyField(u"ID");
    Combo->SetListField(u"NM");
    Combo->SetFocus();
    Application->ProcessMessages();
  }
  ~TComboFixture() {
    delete Form;
    DBGridZkModuleFinalize();
  }
  TComboFixture(const TComboFixture&) = delete;
  TComboFixture& operator=(const TComboFixture&) = delete;

  void Type(const String& Text) {
    for (Char C : Text) Combo->Perform(WM_CHAR, C, 0);
  }
  // A source over an open dataset of one row whose integer field BASE holds Base.
  TDataSource* BaseSource(int Base) {
    auto* Data = new TArrayDataSet(Form);
    Data->FieldDefs()->Add(u"BASE", ftInteger);
    Data->AddRow({Base});
    Data->Open();
    auto* Source = new TDataSource(Form);
    Source->SetDataSet(Data);
    return Source;
  }
  void Key(Word K, TShiftState Shift = {}) { SimulateKeyPress(K, Shift, 0, Combo); }
};

// With no data source the combo box is unbound: keys come only from the program or the keyboard,
// and the text follows the located record. Starting from key 3 (Пол), Down steps to record 4.
// After the key is cleared, the first Up lands on record 1 rather than doing nothing.
TEST(DBLookupCombobox, UnboundComboChoosesAKeyTheProgramReads) {
  TComboFixture F;
  EXPECT_FALSE(F.Combo->KeyTextIndependent());
  ASSERT_TRUE(F.Combo->ListActive());
  F.Combo->SetKeyValue(3);
  EXPECT_EQ(F.Combo->Text(), u"Пол");
  F.Key(VK_DOWN);
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 4);
  EXPECT_EQ(F.Combo->Text(), u"Металл");
  F.Combo->SetKeyValue(Null());
  F.Key(VK_UP);
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 1) << "Up without a located key: the first record";
  F.Key(VK_UP);
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 1) << "Up on the first record stays";
}

// The fixture leaves the default drop-down-list style, in which typing can only locate a list
// text. It never keeps the typed characters as free text.
TEST(DBLookupCombobox, DropDownListTypingLocatesByPrefixOnly) {
  TComboFixture F;
  F.Type(u"ф");
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 2);
  EXPECT_EQ(F.Combo->Text(), u"Фасад");
  F.Type(u"z");   // no list text starts with "фz": key and text stay
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 2);
  EXPECT_EQ(F.Combo->Text(), u"Фасад");
  // The length is compared by magnitude because the selection length can come back negative. Only
  // the number of selected characters matters here.
  const int Before = std::abs(F.Combo->SelLength());
  F.Combo->Perform(WM_CHAR, VK_BACK, 0);
  EXPECT_EQ(F.Combo->Text(), u"Фасад") << "Backspace only widens the selection";
  EXPECT_EQ(std::abs(F.Combo->SelLength()), Before + 1);
}

// Typing searches an index of the list's texts: records added or changed after the first
// search are found.
TEST(DBLookupCombobox, TypingFindsTextsAddedOrChangedAfterTheFirstSearch) {
  TComboFixture F;
  F.Type(u"ф");
  ASSERT_EQ(KeyInt(F.Combo->KeyValue()), 2);
  // Record 6 is appended and record 3 is renamed only after the first search has run. The later
  // probes then prove that the index picked up both changes.
  F.List->Append();
  F.List->FieldByName(u"ID")->SetAsInteger(6);
  F.List->FieldByName(u"NM")->SetAsString(u"Шпатлёвка");
  F.List->Post();
  F.List->Locate(u"ID", 3, {});
  F.List->Edit();
  F.List->FieldByName(u"NM")->SetAsString(u"Щит");
  F.List->Post();
  // Each probe starts from no key, so its single letter must reach the new or renamed text on its
  // own.
  F.Combo->SetKeyValue(Null());
  F.Type(u"ш");
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 6);
  F.Combo->SetKeyValue(Null());
  F.Type(u"щ");
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 3);
  EXPECT_EQ(F.Combo->Text(), u"Щит");
}

// In drop-down style the text may be anything. A prefix that no list text extends ("Полы") leaves
// the key Null but keeps the typed text. The link is put into edit first so that UpdateData has
// somewhere to write. With no data source, the text lands in DataIndependentValue.
TEST(DBLookupCombobox, DropDownStyleFreeTextGivesANullKeyThatUpdateDataStoresAsText) {
  TComboFixture F;
  F.Combo->SetStyle(csDropDownZk);
  F.Combo->DataLink()->Edit();
  F.Type(u"Пол");
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 3);
  F.Type(u"ы");
  EXPECT_TRUE(VarIsNull(F.Combo->KeyValue()));
  EXPECT_EQ(F.Combo->Text(), u"Полы");
  F.Combo->UpdateData();
  EXPECT_EQ(VarToStr(F.Combo->DataLink()->DataIndependentValue), u"Полы");
}

// The data record holds key 2, shown as the five letters Фасад. A whole selection covers positions
// 0 to 5, and a partial one covers a single character at position 2. Delete always clears an
// optional key. A required key is cleared only when the whole text is selected.
TEST(DBLookupCombobox, DeleteClearsOptionalKeysAndRequiredOnlyWhenAllIsSelected) {
  struct Case { bool Required; bool WholeText; bool Cleared; };
  const Case Cases[] = {{false, false, true}, {true, false, false}, {true, true, true}};
  for (const Case& C : Cases) {
    TComboFixture F;
    auto* Data = new TArrayDataSet(F.Form);
    Data->FieldDefs()->Add(u"TP_ID", ftInteger);
    Data->AddRow({2});
    Data->Open();
    Data->FieldByName(u"TP_ID")->SetRequired(C.Required);
    auto* DS = new TDataSource(F.Form);
    DS->SetDataSet(Data);
    F.Combo->SetDataSource(DS);
    F.Combo->SetDataField(u"TP_ID");
    ASSERT_EQ(F.Combo->Text(), u"Фасад");
    F.Combo->SetSelStart(C.WholeText ? 0 : 2);
    F.Combo->SetSelLength(C.WholeText ? 5 : 1);
    F.Key(VK_DELETE);
    EXPECT_EQ(VarIsNull(F.Combo->KeyValue()), C.Cleared) << C.Required << C.WholeText;
  }
}

// Alt+Delete picks the special row while it is visible. The result is its value 0, a real key that
// must not be confused with Null.
TEST(DBLookupCombobox, AltDeleteChoosesTheVisibleSpecialRow) {
  TComboFixture F;
  F.Combo->DropDownBox()->SpecRow()->SetValue(0);
  F.Combo->DropDownBox()->SpecRow()->SetCellsText(u"(все)");
  F.Combo->DropDownBox()->SpecRow()->SetVisible(true);
  F.Combo->SetKeyValue(4);
  F.Key(VK_DELETE, {ssAlt});
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 0);
  EXPECT_FALSE(VarIsNull(F.Combo->KeyValue()));
  EXPECT_EQ(F.Combo->Text(), u"(все)");
}

// Seven is the default number of drop-down rows. The list shrinks below seven only when it is
// sequenced and holds between one and six records, as the three-record case shows. An empty list
// and an unsequenced list keep seven rows, because the unsequenced one cannot count its records.
TEST(DBLookupCombobox, DropDownRowsFollowASmallSequencedList) {
  struct Case { int Records; bool Sequenced; int Rows; };
  const Case Cases[] = {{3, true, 3}, {0, true, 7}, {3, false, 7}, {20, true, 7}};
  for (const Case& C : Cases) {
    TComboFixture F(C.Records, !C.Sequenced);
    F.Combo->DropDown();
    ASSERT_EQ(F.Combo->ListVisible(), true) << C.Records;
    EXPECT_EQ(F.Combo->DataList()->RowCount(), C.Rows) << C.Records << " " << C.Sequenced;
    F.Combo->CloseUp(false);
  }
}

// Right to left the list hangs from the combo box's right end, its first column at its right
// edge with the special row's text there too, when the shown name allows mirroring, though the
// key field behind it is a number.
TEST(DBLookupCombobox, RightToLeftListHangsFromTheRightEndMirrored) {
  // The middle-east locale setting lasts until it is reset with nullopt at the end. Both bidi
  // modes therefore run under it.
  SetMiddleEastLocaleForTests(true);
  for (TBiDiMode Mode : {bdLeftToRight, bdRightToLeft}) {
    SCOPED_TRACE(int(Mode));
    TComboFixture F;
    F.Combo->SetDataSource(F.BaseSource(2));
    F.Combo->SetDataField(u"BASE");
    // At left 300 there is room on the left of the combo box for the 300-pixel drop-down, which is
    // wider than the combo box.
    F.Combo->SetLeft(300);   // room on the left for a list wider than the combo box
    F.Form->SetBiDiMode(Mode);
    // The combo box itself stays left to right in both modes. Only the popup is expected to
    // mirror.
    ASSERT_FALSE(F.Combo->UseRightToLeftAlignment());
    F.Combo->DropDownBox()->SetWidth(300);
    F.Combo->DropDownBox()->SpecRow()->SetCellsText(u"\u05DC\u05DC\u05D0");
    F.Combo->DropDownBox()->SpecRow()->SetVisible(true);
    F.Combo->DropDown();
    TPopupDataGridZk* G = F.Combo->DataList();
    ASSERT_TRUE(F.Combo->ListVisible());
    // In right-to-left mode the popup needs right alignment or a left-hand scroll bar. In the
    // other mode it must have neither.
    EXPECT_EQ((GetWindowLong(G, GWL_EXSTYLE) & (WS_EX_RIGHT | WS_EX_LEFTSCROLLBAR)) != 0,
              Mode == bdRightToLeft);
    // The special row's text stands where the column's texts start: at the right, mirrored.
    TBitmap Shot;
    // The shot includes the non-client frame, so each client x and y is shifted by the frame
    // insets before a pixel is read.
    RenderControl(G, Shot);
    const TRect In = G->NonClientInsets();
    const TRect Spec = G->CellRect(G->IndicatorOffset(), 0);
    // Ink ends as the leftmost client column in which some pixel of the special row, its top and
    // bottom line excluded, has a red channel below 100. That pixel is taken to be part of the
    // row's text.
    int Ink = -1;
    for (int X = 0; X < G->ClientWidth() && Ink < 0; ++X)
      for (int Y = Spec.Top + 1; Y < Spec.Bottom - 1; ++Y)
        if (GetRValue(Shot.PixelRGB(In.Left + X, In.Top + Y)) < 100) Ink = X;
    ASSERT_GE(Ink, 0);
    EXPECT_EQ(Ink > G->ClientWidth() / 2, Mode == bdRightToLeft) << Ink;
    // EditLeft is the screen x of the combo box's left edge. The popup's own bounds are in screen
    // coordinates.
    const int EditLeft = F.Form->ClientToScreen({F.Combo->Left(), 0}).X;
    ASSERT_EQ(G->Width(), 300);
    const int Y = G->ClientHeight() - 5;
    // A point 5 pixels in from the popup's far edge must fall in its first data column. Right to
    // left that is the right edge, left to right the left edge, so the first column swaps sides
    // with the mode.
    if (Mode == bdRightToLeft) {
      EXPECT_EQ(G->BoundsRect().Right, EditLeft + F.Combo->Width());
      EXPECT_EQ(G->MouseCoord(G->ClientWidth() - 5, Y).X, G->IndicatorOffset());
    } else {
      EXPECT_EQ(G->Left(), EditLeft);
      EXPECT_EQ(G->MouseCoord(5, Y).X, G->IndicatorOffset());
    }
    F.Combo->CloseUp(false);
  }
  SetMiddleEastLocaleForTests(std::nullopt);
}

// Fitting is switched off at every close-up and on again at the next drop-down; the popup keeps
// its window through that, and a fitting list shows no horizontal bar.
TEST(DBLookupCombobox, DropDownsKeepTheirWindowAndAFittingListHasNoHorizontalBar) {
  // Twenty records and the three-pixel widths make the unfitted columns overflow, so only the
  // unfitted case shows a horizontal bar.
  struct Case { bool AutoFit; bool HorzBar; };
  for (const Case C : {Case{true, false}, Case{false, true}}) {
    TComboFixture F(20);
    F.Combo->DropDownBox()->SetAutoFitColWidths(C.AutoFit);
    TPopupDataGridZk* G = F.Combo->DataList();
    // A window made anew may land on the freed one's address: count its creations instead.
    int NewWindows = 0;
    // The hook goes in after the first drop-down has created the window. Every later drop-down
    // must then reuse that window, so any WM_CREATE seen counts as a new one.
    for (int Open = 0; Open < 3; ++Open) {
      F.Combo->DropDown();
      ASSERT_TRUE(F.Combo->ListVisible());
      if (Open == 0)
        G->SetWindowProc([G, &NewWindows](TMessage& M) {
          if (M.Msg == WM_CREATE) ++NewWindows;
          G->WndProc(M);
        });
      EXPECT_EQ(NewWindows, 0) << "drop-down " << Open << " made a new window";
      EXPECT_EQ(G->ScrollBarShown(SB_HORZ), C.HorzBar) << C.AutoFit;
      int Sum = 0;
      // Each column is counted with one extra pixel for its grid line. Fitted columns must then
      // add up to no more than the client width.
      for (int I = G->IndicatorOffset(); I < G->ColCount(); ++I) Sum += G->ColWidth(I) + 1;
      if (C.AutoFit) {
        EXPECT_LE(Sum, G->ClientWidth()) << "fitted columns";
      }
      F.Combo->CloseUp(false);
    }
    // The hook captures a local counter by reference, so it is removed while that counter still
    // exists.
    G->SetWindowProc(nullptr);
  }
}

// The popup keeps its own key until the choice is accepted. Down moves the popup to 3 while the
// combo box still holds 2, and Escape throws that move away. After reopening, the popup starts
// again from the combo box's key.
TEST(DBLookupCombobox, EnterAcceptsEscapeDiscardsAndAGripResizeIsKept) {
  TComboFixture F(20);
  F.Combo->DropDownBox()->SetSizable(true);
  F.Combo->SetKeyValue(2);
  F.Combo->DropDown();
  ASSERT_TRUE(F.Combo->ListVisible());
  EXPECT_TRUE(F.Combo->DataList()->SizeGrip()->Visible());
  EXPECT_EQ(KeyInt(F.Combo->DataList()->KeyValue()), 2);
  F.Key(VK_DOWN);
  EXPECT_EQ(KeyInt(F.Combo->DataList()->KeyValue()), 3);
  F.Key(VK_ESCAPE);
  EXPECT_FALSE(F.Combo->ListVisible());
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 2);
  F.Combo->DropDown();
  F.Key(VK_DOWN);
  TPopupDataGridZk* G = F.Combo->DataList();
  // The grip resize is simulated by setting the popup's bounds directly: width 260 and three data
  // rows taller. Enter must then copy both sizes back into the drop-down box settings.
  G->SetBounds(G->Left(), G->Top(), 260, G->Height() + 3 * G->GetDataRowHeight());
  const int Rows = G->RowCount();
  F.Key(VK_RETURN);
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 3);
  EXPECT_EQ(F.Combo->Text(), u"Пол");
  EXPECT_EQ(F.Combo->DropDownBox()->Rows(), Rows);
  EXPECT_EQ(F.Combo->DropDownBox()->Width(), 260);
}

// Moving the focus to another control closes the list the way Escape does. The popup's move to
// record 2 is never taken.
TEST(DBLookupCombobox, FocusLossClosesWithoutAccepting) {
  TComboFixture F;
  auto* Other = new TEdit(F.Form);
  Other->SetParent(F.Form);
  Other->SetBounds(10, 100, 80, 22);
  F.Combo->SetKeyValue(1);
  F.Combo->DropDown();
  F.Key(VK_DOWN);
  Other->SetFocus();
  Application->ProcessMessages();
  EXPECT_FALSE(F.Combo->ListVisible());
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 1);
}

// With two key fields a key must be an array of exactly two values. A shorter or longer array
// locates nothing and empties the text.
TEST(DBLookupCombobox, AKeyArrayOfTheWrongLengthIsNeverLocated) {
  TComboFixture F;
  F.Combo->SetKeyField(u"ID;NM");
  F.Combo->SetKeyValue(VarArrayOf({Variant(2)}));
  EXPECT_EQ(F.Combo->Text(), u"");
  F.Combo->SetKeyValue(VarArrayOf({Variant(2), Variant(String(u"Фасад"))}));
  EXPECT_EQ(F.Combo->Text(), u"Фасад");
  F.Combo->SetKeyValue(VarArrayOf({Variant(2), Variant(String(u"Фасад")), Variant(1)}));
  EXPECT_EQ(F.Combo->Text(), u"");
}

// CM_CANCELMODE carries the control that caused it in its LPARAM. When that control is the combo
// box's own drop-down list, the list stays open. Any other control closes it without accepting the
// key.
TEST(DBLookupCombobox, CancelModeFromElsewhereClosesUnacceptedOwnDoesNot) {
  TComboFixture F;
  auto* Other = new TEdit(F.Form);
  Other->SetParent(F.Form);
  F.Combo->SetKeyValue(1);
  F.Combo->DropDown();
  F.Key(VK_DOWN);
  F.Combo->Perform(CM_CANCELMODE, 0, LPARAM(F.Combo->DataList()));
  EXPECT_TRUE(F.Combo->ListVisible()) << "the drop-down's own cancel mode keeps it open";
  // The pointer is cast to TControl* so that the LPARAM holds the same base-class pointer the
  // combo box compares against.
  F.Combo->Perform(CM_CANCELMODE, 0, LPARAM(static_cast<TControl*>(Other)));
  EXPECT_FALSE(F.Combo->ListVisible());
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 1);
}

// Unlike free text with no handler, the text is offered to OnNotInList once, when UpdateData runs.
// The handler appends record 9 carrying that text and asks for a recheck. The text is then located
// again, so record 9's key is stored rather than the text.
TEST(DBLookupCombobox, NotInListMayAddTheTextBeforeItIsStored) {
  TComboFixture F;
  F.Combo->SetStyle(csDropDownZk);
  F.Combo->DataLink()->Edit();
  int Calls = 0;
  F.Combo->SetOnNotInList([&](TObject*, const String& Text, bool& Recheck) {
    ++Calls;
    F.List->AppendRecord({Variant(9), Variant(Text)});
    Recheck = true;
  });
  F.Type(u"Крыша");
  F.Combo->UpdateData();
  EXPECT_EQ(Calls, 1);
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 9);
  EXPECT_EQ(KeyInt(F.Combo->DataLink()->DataIndependentValue), 9);
}

// The same point is pressed twice. The first press and release opens the list, and the release of
// that opening click must not close it again. The second click closes the list without taking the
// popup's move to record 3.
TEST(DBLookupCombobox, APressOnTheTextOpensTheListAndTheNextClickClosesItUnaccepted) {
  TComboFixture F;
  F.Combo->SetKeyValue(2);
  const TPoint P{10, 8};
  F.Combo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
  F.Combo->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
  ASSERT_TRUE(F.Combo->ListVisible()) << "the opening click does not close it";
  F.Key(VK_DOWN);
  F.Combo->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(P.X, P.Y));
  F.Combo->Perform(WM_LBUTTONUP, 0, MAKELPARAM(P.X, P.Y));
  EXPECT_FALSE(F.Combo->ListVisible());
  EXPECT_EQ(KeyInt(F.Combo->KeyValue()), 2);
}

TEST(DBLookupCombobox, TheOrderComboBoxReadFromFormText) {
  // The fixture is used only for the module, the controls and the application it sets up. The
  // combo box under test comes from the form text.
  TComboFixture F;
  TForm Read(nullptr);
  auto* Src = new TDataSource(&Read);
  // The form text refers to its list source by name, so the source must carry the name DSOrd
  // within the same owner as the combo box being read.
  Src->SetName(u"DSOrd");
  auto* Orders = new TArrayDataSet(&Read);
  Orders->FieldDefs()->Add(u"ID", ftInteger);
  Orders->FieldDefs()->Add(u"NUM", ftWideString, 10);
  Orders->FieldDefs()->Add(u"DT", ftDateTime);
  Orders->FieldDefs()->Add(u"COMMENT", ftWideString, 40);
  Orders->AddRow({7, String(u"З-7"), EncodeDate(2024, 5, 1), String(u"срочно")});
  Orders->AddRow({8, String(u"З-8"), EncodeDate(2024, 5, 2), String(u"")});
  Orders->Open();
  Src->SetDataSet(Orders);
  TextToComponent(u"object F: TForm\n"
                  u"  object DBLookupComboboxZkOrd: TDBLookupComboboxZk\n"
                  u"    Left = 8\n    Top = 8\n    Width = 150\n    Height = 21\n"
                  u"    DropDownBox.Columns = <\n"
                  u"      item\n        FieldName = 'NUM'\n        Width = 20\n      end\n"
                  u"      item\n        FieldName = 'DT'\n        Width = 30\n      end\n"
                  u"      item\n        FieldName = 'COMMENT'\n        Width = 40\n      end>\n"
                  u"    DropDownBox.Sizable = True\n"
                  u"    KeyField = 'ID'\n    ListField = 'NUM'\n    ListSource = DSOrd\n"
                  u"    Enabled = False\n"
                  u"  end\nend\n",
                  &Read);
  auto* Ord = dynamic_cast<TDBLookupComboboxZk*>(Read.FindComponent(u"DBLookupComboboxZkOrd"));
  ASSERT_NE(Ord, nullptr);
  EXPECT_EQ(Ord->KeyField(), u"ID");
  EXPECT_EQ(Ord->ListSource(), Src);
  EXPECT_TRUE(Ord->DropDownBox()->Sizable());
  // Rows is not in the text, so it reads back as the default of seven.
  EXPECT_EQ(Ord->DropDownBox()->Rows(), 7);
  ASSERT_EQ(Ord->DropDownBox()->Columns()->Count(), 3);
  EXPECT_EQ(Ord->DropDownBox()->Columns()->Items(2)->FieldName(), u"COMMENT");
  EXPECT_EQ(Ord->DropDownBox()->Columns()->Items(1)->Width(), 30);
  // Enabled = False does not stop a key set by the program from showing its text.
  Ord->SetKeyValue(8);
  EXPECT_EQ(Ord->Text(), u"З-8");
  // Written back, the customised columns and the settings come out again.
  const String Text = ComponentToText(&Read);
  EXPECT_NE(Text.find(u"FieldName = 'COMMENT'"), String::npos);
  EXPECT_NE(Text.find(u"DropDownBox.Sizable = True"), String::npos);
}


// A query hands its texts out at once (read when the combo box takes the focus), or has them
// walked; after each kind of change typing finds what the list now holds.
class TWalkedQuery : public TADOQuery {
public:
  using TADOQuery::TADOQuery;
  // Refusing the whole column means the texts cannot be handed out at once. They have to be walked
  // record by record, which is the second of the two paths the loop tests.
  bool GetFieldColumn(TField*, std::vector<Variant>&) const override { return false; }
};

TEST(DBLookupCombobox, TypingOverAQueryFollowsEveryKindOfChange) {
  namespace fs = std::filesystem;
  for (const bool Walked : {false, true}) {
    // The directory name carries the process id. The empty data file is created before the
    // connection opens it.
    const fs::path Dir = fs::temp_directory_path() / ("lookup-query-" + std::to_string(getpid()));
    fs::create_directories(Dir);
    std::ofstream(Dir / "names.data").close();
    TComboFixture F;
    auto* Conn = new TADOConnection(F.Form);
    Conn->SetConnectionString(u"Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" +
                              Utf8ToString((Dir / "names.data").string()));
    Conn->Open();
    Conn->Execute(u"CREATE TABLE NAMES (ID INTEGER PRIMARY KEY, NAME VARCHAR(30))");
    Conn->Execute(u"INSERT INTO NAMES VALUES (1, 'Бета'), (2, 'альфа'), (3, 'Гамма'), "
                  u"(4, 'Альфа-2'), (5, NULL), (6, 'дельта'), (7, 'Бета-7'), (8, 'омега')");
    TADOQuery* Q = Walked ? new TWalkedQuery(F.Form) : new TADOQuery(F.Form);
    Q->SetConnection(Conn);
    Q->SQL()->SetText(u"SELECT ID, NAME FROM NAMES ORDER BY ID");
    Q->Open();
    // The list source is detached before the list field changes. While it is attached it still
    // holds the array list, which has no NAME field. It is reattached once it holds the query.
    F.Combo->SetListSource(nullptr);
    F.Combo->SetListField(u"NAME");
    F.ListSource->SetDataSet(Q);
    F.Combo->SetListSource(F.ListSource);
    auto* Other = new TEdit(F.Form);
    Other->SetParent(F.Form);
    Other->SetBounds(10, 100, 80, 22);
    // The focus is moved away and back so that the combo box takes the focus again with the query
    // in place, and reads the texts at that moment.
    Other->SetFocus();
    F.Combo->SetFocus();   // the texts are read here
    // The cases run in order, and each one builds on the changes made before it. After record 2 is
    // deleted, "ал" reaches record 4 (Альфа-2). After the filter hides records 1 to 4, "бе"
    // reaches record 7 rather than record 1. Matching ignores case, as "ал" finding альфа and
    // Альфа-2 shows.
    struct Case { const char* Change; std::function<void()> Do; const char16_t* Typed; int Id; };
    const Case Cases[] = {
        {"none", [] {}, u"ал", 2},
        {"edit", [Q] { Q->Locate(u"ID", 8, {}); Q->Edit(); Q->FieldByName(u"NAME")->SetAsString(u"Ярь"); Q->Post(); }, u"яр", 8},
        {"insert", [Q] { Q->Append(); Q->FieldByName(u"ID")->SetAsInteger(9); Q->FieldByName(u"NAME")->SetAsString(u"Жёлтый"); Q->Post(); }, u"жё", 9},
        {"delete", [Q] { Q->Locate(u"ID", 2, {}); Q->Delete(); }, u"ал", 4},
        {"filter", [Q] { Q->SetFilter(u"ID > 4"); Q->SetFilteredValue(true); }, u"бе", 7},
        {"requery", [Q, Conn] { Conn->Execute(u"INSERT INTO NAMES VALUES (10, 'Щёлочь')"); Q->Requery(); }, u"щё", 10},
    };
    for (const Case& C : Cases) {
      C.Do();
      F.Combo->SetKeyValue(Null());
      F.Type(C.Typed);
      EXPECT_EQ(KeyInt(F.Combo->KeyValue()), C.Id) << C.Change << (Walked ? " (walked)" : "");
    }
    // The form and the connection it owns are freed before the directory is removed. The pointer
    // is then set to null so that the fixture's destructor deletes nothing.
    delete F.Form;
    F.Form = nullptr;
    fs::remove_all(Dir);
  }
}


// The text index compares as the locale's case-insensitive collation does; most texts are
// passed over by their first letter without asking it.
TEST(DBLookupCombobox, TextIndexMatchesAsTheCaseInsensitiveCollation) {
  DBGridZkModuleInitialize();
  auto* List = new TArrayDataSet(nullptr);
  List->FieldDefs()->Add(u"NM", ftWideString, 30);
  for (const char16_t* T : {u"Ёлка", u"елка", u"е\u0308ж", u"Жёлтый", u"ZEBRA", u"zebra-2",
                            u"1-й", u"Ärger"})
    List->AddRow({String(T)});
  List->Open();
  // Find returns the record number, counted from 1 in the order the rows were added, or 0 when
  // nothing matches. Partial asks for a prefix match and its absence asks for a whole-text match.
  // "ел" finds record 2 and not record 1, so е and ё stay distinct. "ЕЛКА " with its trailing
  // space matches nothing whole.
  struct Case { const char16_t* Probe; bool Partial; int RecNo; };
  const Case Cases[] = {{u"ел", true, 2},    {u"ЁЛ", true, 1},      {u"ёж", false, 3},
                        {u"жЁ", true, 4},    {u"zeb", true, 5},     {u"ZEBRA-", true, 6},
                        {u"1", true, 7},     {u"ä", true, 8},       {u"щ", true, 0},
                        {u"елка", false, 2}, {u"ЕЛКА ", false, 0}};
  TLookupTextIndexZk Index;
  for (const Case& C : Cases)
    EXPECT_EQ(Index.Find(List, List->FieldByName(u"NM"), C.Probe, C.Partial), C.RecNo)
        << ToUtf8(C.Probe);
  delete List;
  DBGridZkModuleFinalize();
}

}  // namespace

namespace {

// A selection replaced by EM_REPLACESEL in the drop-down list style goes through the list: a
// text the list holds takes its key with it, any other changes nothing.
TEST(DBLookupCombobox, ReplacedSelectionIsLocatedInTheList) {
  TComboFixture F;
  // The fixture's default style is asserted first because the replacement is routed through the
  // list only in this style.
  ASSERT_EQ(F.Combo->Style(), csDropDownListZk);
  F.Combo->SetKeyValue(2);
  ASSERT_EQ(F.Combo->Text(), u"Фасад");
  // The cases run in order on one combo box. "Кирпич" is in no list text, so it leaves record 4
  // from the case before it untouched.
  const struct {
    String Replacement;
    int Key;
    const char16_t* Text;
  } Cases[] = {{u"Металл", 4, u"Металл"}, {u"Кирпич", 4, u"Металл"}, {u"Пол", 3, u"Пол"}};
  for (const auto& C : Cases) {
    // EM_SETSEL from 0 to -1 selects the whole text. EM_REPLACESEL then receives a pointer to a
    // String object in its LPARAM.
    F.Combo->Perform(EM_SETSEL, 0, -1);
    F.Combo->Perform(EM_REPLACESEL, 0, LPARAM(&C.Replacement));
    EXPECT_EQ(KeyInt(F.Combo->KeyValue()), C.Key) << ToUtf8(C.Replacement);
    EXPECT_EQ(F.Combo->Text(), C.Text);
  }
}

}  // namespace

namespace {

// A field whose OnChange posts its own row (the program's base choice does): the post asks the
// control that is writing the field to write again. Leaving the control writes the value once,
// posts once and runs the handler once. The handler stops posting past a few nested calls, so
// a write that runs again fails here instead of recursing until the stack is gone.
TEST(DBLookupCombobox, AFieldChangePostingItsRowIsWrittenOnceOnLeavingTheControl) {
  for (bool Lookup : {false, true}) {
    SCOPED_TRACE(Lookup ? "lookup combo box" : "edit");
    TComboFixture F;
    TDataSource* Source = F.BaseSource(2);
    TDataSet* Data = Source->DataSet();
    auto* Other = new TEdit(F.Form);
    Other->SetParent(F.Form);
    Other->SetBounds(10, 100, 80, 22);
    // Depth counts how deeply the handler is nested, and Deepest keeps the highest depth reached.
    // A Deepest of 1 proves that the post inside the handler never led to a second write of the
    // field. Below depth 8 the handler posts. At depth 8 and beyond it stops, so a loop of
    // repeated writes shows up as counts above one instead of growing without end.
    int Changes = 0, Depth = 0, Deepest = 0, Posts = 0;
    Data->FieldByName(u"BASE")->SetOnChange([&](TField*) {
      ++Changes;
      Deepest = std::max(Deepest, ++Depth);
      if (Depth < 8) Data->Post();
      --Depth;
    });
    Data->SetAfterPost([&](TDataSet*) { ++Posts; });
    // Both paths leave the record in edit with 3 chosen but nothing posted yet. The combo box does
    // it by dropping down from key 2, stepping once and pressing Enter. The edit does it by typing
    // over its selected text.
    if (Lookup) {
      F.Combo->SetDataSource(Source);
      F.Combo->SetDataField(u"BASE");
      F.Combo->SetFocus();
      F.Combo->DropDown();
      F.Key(VK_DOWN);
      F.Key(VK_RETURN);
      ASSERT_EQ(KeyInt(F.Combo->KeyValue()), 3);
    } else {
      auto* Edit = new TDBEditZk(F.Form);
      Edit->SetParent(F.Form);
      Edit->SetBounds(10, 50, 80, 22);
      Edit->SetDataSource(Source);
      Edit->SetDataField(u"BASE");
      Edit->SetFocus();
      Edit->SelectAll();
      Edit->Perform(WM_CHAR, u'3', 0);
    }
    ASSERT_EQ(Data->State(), dsEdit);
    // Leaving the control is what writes the value. That write must fire the change once and post
    // once, and leave the dataset browsing.
    Other->SetFocus();
    Application->ProcessMessages();
    EXPECT_EQ(Deepest, 1);
    EXPECT_EQ(Changes, 1);
    EXPECT_EQ(Posts, 1);
    EXPECT_EQ(Data->State(), dsBrowse);
    // Closing and reopening shows that the posted value 3 was kept in the row.
    Data->Close();
    Data->Open();
    EXPECT_EQ(Data->FieldByName(u"BASE")->AsInteger(), 3);
  }
}

}  // namespace
