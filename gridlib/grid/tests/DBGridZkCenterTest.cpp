// DBGridZkCenterTest.cpp - the grids' policy object (event or default), the indicator-title
// menu, the edit actions' enabling, and record moves over an ordinary dataset and a memory
// table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "gridlib/grid/DBGridZkCenter.h"
#include "gridlib/grid/DBGridZkFilterList.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/StdActns.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/ImageList.h"

namespace {

TEST(DBGridZkCenter, EventsReplaceDefaults) {
  TDBGridOnForm F(5);
  TDBGridZkCenter* C = F.Grid->Center();
  // A grid starts out using the shared policy object.
  ASSERT_EQ(C, DBGridZkCenter());
  EXPECT_FALSE(C->GridInChangeNotification(F.Grid)) << "the constructor does not list the grid";
  // Clearing and setting the policy object again is what lists the grid for change notifications.
  F.Grid->SetCenter(nullptr);
  F.Grid->SetCenter(C);
  EXPECT_TRUE(C->GridInChangeNotification(F.Grid));
  // Sorting: the grid's event, else the policy object's, else nothing happens to the data.
  int Sorted = 0;
  C->SetOnApplySorting([&](TObject* Sender) {
    EXPECT_EQ(Sender, F.Grid);
    ++Sorted;
  });
  // With no grid event set, the policy object's handler runs once.
  F.Grid->SortMarkingChanged();
  EXPECT_EQ(Sorted, 1);
  // Once the grid has its own event, the policy object's handler is skipped and the count stays 1.
  F.Grid->SetOnSortMarkingChanged([](TObject*) {});
  F.Grid->SortMarkingChanged();
  EXPECT_EQ(Sorted, 1);
  C->SetOnApplySorting(nullptr);
  // Text location: the event answers, else the built-in search.
  C->SetOnLocateText([](TObject*, const String&, const String& Text, TLocateTextOptionsZk,
                        TLocateTextDirectionZk, TLocateTextMatchingZk,
                        TLocateTextTreeFindRangeZk) { return Text == u"yes"; });
  // The handler answers from the text alone; the field name is ignored.
  EXPECT_TRUE(C->LocateText(F.Grid, u"", u"yes", {}, ltdAllZk, ltmWholeZk, lttInAllNodesZk));
  C->SetOnLocateText(nullptr);
  // No record of the fixture contains "лак", so the built-in search fails even on any part of the
  // text.
  EXPECT_TRUE(C->LocateText(F.Grid, u"NAME", u"лак", {ltoCaseInsensitiveZk}, ltdAllZk,
                            ltmAnyPartZk, lttInAllNodesZk) == false);
  // Case-insensitive whole matching finds the fixture's "Краска".
  EXPECT_TRUE(C->LocateText(F.Grid, u"NAME", u"краска", {ltoCaseInsensitiveZk}, ltdAllZk,
                            ltmWholeZk, lttInAllNodesZk));
  F.Grid->SetDataSource(nullptr);
  // Without a data source the built-in search finds nothing.
  EXPECT_FALSE(C->LocateText(F.Grid, u"", u"x", {}, ltdAllZk, ltmAnyPartZk, lttInAllNodesZk));
  EXPECT_FALSE(C->MoveDataRows(F.Grid, nullptr, 1, true)) << "no dataset class moves records";
  // Setting no policy object removes the grid from the notification list again.
  F.Grid->SetCenter(nullptr);
  EXPECT_FALSE(C->GridInChangeNotification(F.Grid));
}

TEST(DBGridZkCenter, IndicatorMenuHoldsOneSetOfEntries) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  // Only copy and select all are allowed, which decides the enabled state of the edit entries
  // below.
  G->SetEditActions({geaCopyZk, geaSelectAllZk});
  G->Columns()->Items(5)->Title()->SetCaption(u"");
  TPopupMenu* User = new TPopupMenu(F.Form);
  auto* Mine = new TMenuItem(User);
  Mine->SetCaption(u"Моё");
  User->Items()->Add(Mine);
  G->IndicatorTitle()->SetDropdownMenu(User);
  TPopupMenu* Menu = nullptr;
  G->BuildIndicatorTitleMenu(Menu);
  // Built a second time on the same menu, so the check below also proves entries are not added
  // twice.
  G->BuildIndicatorTitleMenu(Menu);
  ASSERT_TRUE(Menu);
  std::vector<String> Captions;
  for (int I = 0; I < Menu->Items()->Count(); ++I) Captions.push_back(Menu->Items()->Items(I)->Caption());
  // Expected order: the column submenu, five edit entries, a separator, then the user's entry.
  EXPECT_EQ(Captions, (std::vector<String>{u"Видимые столбцы", u"Вырезать", u"Копировать",
                                           u"Вставить", u"Удалить", u"Выбрать все", u"-", u"Моё"}));
  TMenuItem* Columns = Menu->Items()->Items(0);
  EXPECT_EQ(Columns->Count(), 5) << "a column without caption is left out";
  EXPECT_FALSE(Menu->Items()->Items(1)->Enabled()) << "cut is not among the edit actions";
  // Copy is among the edit actions, so its entry is enabled.
  EXPECT_TRUE(Menu->Items()->Items(2)->Enabled());
  // Choosing a column entry hides the column; the last visible one stays.
  Columns->Items(1)->Click();
  EXPECT_FALSE(G->Columns()->Items(1)->Visible());
  // Column 2 is left as the only visible column before the menu is rebuilt.
  for (int I = 0; I < G->Columns()->Count(); ++I)
    if (I != 2) G->Columns()->Items(I)->SetVisible(false);
  G->BuildIndicatorTitleMenu(Menu);
  // Submenu entry 2 stands for column 2, since only column 5, after it, is left out; clicking it
  // must not hide the last visible column.
  Menu->Items()->Items(0)->Items(2)->Click();
  EXPECT_TRUE(G->Columns()->Items(2)->Visible());
  // Without the global menu only the user's entries remain, with no separator.
  G->IndicatorTitle()->SetUseGlobalMenu(false);
  G->BuildIndicatorTitleMenu(Menu);
  ASSERT_EQ(Menu->Items()->Count(), 1);
  EXPECT_EQ(Menu->Items()->Items(0)->Caption(), u"Моё");
}

// The user's entries reach the menu as copies that act and look as their sources: the action
// runs, and every member the drop-down item had set is set on the copy.
TEST(DBGridZkCenter, CopiedUserEntriesKeepTheirMembers) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  TPopupMenu* User = new TPopupMenu(F.Form);
  auto* Mine = new TMenuItem(User);
  auto* Act = new TAction(F.Form);
  int Executed = 0, Drawn = 0, AdvDrawn = 0, Measured = 0;
  Act->SetOnExecute([&](TObject*) { ++Executed; });
  // Held by a unique_ptr so the image list can be freed partway through the test.
  auto Images = std::make_unique<TImageList>();
  // A solid red picture, so a copied bitmap can be told apart by a single pixel.
  TBitmap Picture(16, 16);
  Picture.Canvas()->Brush()->SetColor(clRed);
  Picture.Canvas()->FillRect(Rect(0, 0, 16, 16));
  Mine->SetCaption(u"Пересчитать");
  Mine->SetAction(Act);
  Mine->SetBitmap(&Picture);
  // Each member set here is checked on the copy below.
  Mine->SetBreak(mbBarBreak);
  Mine->SetHelpContext(42);
  Mine->SetAutoHotkeys(maManual);
  Mine->SetAutoLineReduction(maAutomatic);
  Mine->SetSubMenuImages(Images.get());
  Mine->SetOnDrawItem([&](TObject*, TCanvas*, const TRect&, bool) { ++Drawn; });
  Mine->SetOnAdvancedDrawItem([&](TObject*, TCanvas*, const TRect&, TOwnerDrawState) { ++AdvDrawn; });
  Mine->SetOnMeasureItem([&](TObject*, TCanvas*, int&, int&) { ++Measured; });
  User->Items()->Add(Mine);
  G->IndicatorTitle()->SetUseGlobalMenu(false);
  G->IndicatorTitle()->SetDropdownMenu(User);
  TPopupMenu* Menu = nullptr;
  G->BuildIndicatorTitleMenu(Menu);
  ASSERT_TRUE(Menu && Menu->Items()->Count() == 1);
  TMenuItem* Copy = Menu->Items()->Items(0);
  ASSERT_NE(Copy, Mine);
  EXPECT_EQ(Copy->Action(), Act);
  Copy->Click();
  EXPECT_EQ(Executed, 1) << "an item without OnClick executes its action";
  ASSERT_TRUE(Copy->HasBitmap());
  EXPECT_EQ(Copy->Bitmap()->Width(), 16);
  // The pixel proves the picture's contents reached the copy, not only its size.
  EXPECT_EQ(Copy->Bitmap()->Canvas()->Pixels(5, 5), clRed);
  EXPECT_EQ(Copy->Break(), mbBarBreak);
  EXPECT_EQ(Copy->HelpContext(), 42);
  EXPECT_EQ(Copy->AutoHotkeys(), maManual);
  EXPECT_EQ(Copy->AutoLineReduction(), maAutomatic);
  EXPECT_EQ(Copy->SubMenuImages(), Images.get());
  TBitmap Target(10, 10);
  int W = 0, H = 0;
  ASSERT_TRUE(Copy->OnDrawItem() && Copy->OnAdvancedDrawItem() && Copy->OnMeasureItem());
  // The copied handlers are called directly; each must reach the counter set on the source item,
  // so the three calls add up to 3.
  Copy->OnDrawItem()(Copy, Target.Canvas(), Rect(0, 0, 10, 10), false);
  Copy->OnAdvancedDrawItem()(Copy, Target.Canvas(), Rect(0, 0, 10, 10), {});
  Copy->OnMeasureItem()(Copy, Target.Canvas(), W, H);
  EXPECT_EQ(Drawn + AdvDrawn + Measured, 3);
  // A freed action or image list leaves no dangling reference behind.
  Images.reset();
  delete Act;
  // These checks are made on the source item, after both objects were freed.
  EXPECT_EQ(Mine->Action(), nullptr);
  EXPECT_EQ(Mine->SubMenuImages(), nullptr);
}

TEST(DBGridZkCenter, EditActionsFollowTheSelectionAndOperations) {
  TDBGridOnForm F(5);
  TDBGridZk* G = F.Grid;
  // Multi-select lets the current row be selected, which enables delete.
  G->SetOptions(G->Options() + TDBGridOptions{dgMultiSelect});
  G->SetEditActions({geaCopyZk, geaPasteZk, geaDeleteZk, geaSelectAllZk});
  G->SetFocus();
  auto* Delete = new TEditDelete(F.Form);
  auto* Paste = new TEditPaste(F.Form);
  auto* SelectAll = new TEditSelectAll(F.Form);
  // The clipboard holds text so that paste has something to offer.
  Clipboard()->SetAsText(u"x");
  // Update recomputes each action's enabled state from the grid; it is called before every check.
  Delete->Update();
  EXPECT_FALSE(Delete->Enabled()) << "nothing selected";
  G->SelectedRows()->SetCurrentRowSelected(true);
  Delete->Update();
  EXPECT_TRUE(Delete->Enabled());
  Paste->Update();
  EXPECT_TRUE(Paste->Enabled());
  G->SetAllowedOperations(G->AllowedOperations() - TDBGridZkAllowedOperations{alopUpdateZk});
  Paste->Update();
  EXPECT_FALSE(Paste->Enabled()) << "pasting changes records";
  // Append puts the dataset into insert state, which lifts the update restriction for paste.
  F.Set->Append();
  Paste->Update();
  EXPECT_TRUE(Paste->Enabled()) << "unless the dataset is inserting";
  F.Set->Cancel();
  // Select all runs and leaves the grid's selection covering everything.
  EXPECT_TRUE(SelectAll->Execute());
  EXPECT_EQ(G->Selection()->SelectionType(), gstAll);
}

// A policy object that moves nothing but, as a handler may, leaves the dataset elsewhere.
class TWanderingCenter : public TDBGridZkCenter {
public:
  int Moves = 0;
  // Counts only real moves, not checks, and always refuses, after moving the dataset to its first
  // record.
  bool DefaultMoveDataRows(TCustomDBGridZk* Grid, TBMListZk*, int, bool CheckOnly) override {
    if (!CheckOnly) ++Moves;
    Grid->DataSet()->First();
    return false;
  }
};

TEST(DBGridZkCenter, RefusedRecordMoveKeepsTheGridOnItsRecord) {
  TDBGridOnForm F(60);
  TDBGridZk* G = F.Grid;
  TWanderingCenter Center;
  G->SetCenter(&Center);
  // An earlier scroll leaves other records at the window's edges.
  F.Set->SetRecNo(40);
  F.Set->SetRecNo(25);
  // The row of the record within the grid's window, which the refused move must restore.
  const int Row = G->DataLink()->ActiveRecord();
  TBMListZk* None = nullptr;
  // The grid hands the move to its policy object; one counted move shows it went through exactly
  // once.
  EXPECT_FALSE(G->DefaultMoveDataRows(None, 10, -1, false));
  EXPECT_EQ(Center.Moves, 1);
  EXPECT_EQ(F.Set->RecNo(), 25) << "the grid stays on its record";
  EXPECT_EQ(G->DataLink()->ActiveRecord(), Row) << "in the same row of the window";
  // Center is a local object, so the shared one is put back before it is destroyed.
  G->SetCenter(DBGridZkCenter());
}

}  // namespace

namespace {

// A policy object and a grid may each replace a part of a filter list's default entries: the
// commands come from the policy object, the values from the grid, each overridable alone.
class TOwnCommandsCenter : public TDBGridZkCenter {
public:
  // The command part of the list gets one entry of its own.
  void DefaultFillSTFilterListCommandValues(TCustomDBGridZk*, TColumnZk*, TStrings* Items) override {
    Items->Add(u"(Мои заказы)");
  }
};

class TOwnValuesGrid : public TDBGridZk {
public:
  using TDBGridZk::TDBGridZk;
  // The data-value part gets one entry of its own.
  void DefaultFillSTFilterListDataValues(TColumnZk*, TStrings* Items) override {
    Items->Add(u"Белила");
  }
};

TEST(DBGridZkCenter, FilterListDefaultsAreOverridablePerPart) {
  TDBGridOnForm F(3);
  auto* G = new TOwnValuesGrid(F.Form);
  G->SetParent(F.Form);
  G->SetDataSource(F.Source);
  TOwnCommandsCenter Center;
  G->SetCenter(&Center);
  TStringList Items;
  int Width = 0;
  // With both overrides in place, the list holds exactly their two entries: the command first,
  // then the value.
  FillSTFilterListValues(G, G->FindFieldColumn(u"NAME"), &Items, Width, nullptr);
  ASSERT_EQ(Items.Count(), 2);
  EXPECT_EQ(Items.Strings(0), u"(Мои заказы)");
  EXPECT_EQ(Items.Strings(1), u"Белила");
  // Back on the shared policy object only the command part returns to the defaults; the grid's
  // values stay overridden.
  G->SetCenter(DBGridZkCenter());
  Items.Clear();
  FillSTFilterListValues(G, G->FindFieldColumn(u"NAME"), &Items, Width, nullptr);
  EXPECT_GT(Items.IndexOf(u"(Все)"), 0) << "the standard commands, then the grid's value";
  // The grid's own value still closes the list.
  EXPECT_EQ(Items.Strings(Items.Count() - 1), u"Белила");
}

}  // namespace
