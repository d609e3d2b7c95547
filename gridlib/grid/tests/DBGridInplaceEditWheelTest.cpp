// DBGridInplaceEditWheelTest.cpp - the mouse wheel while a list hangs under the cell editor: the
// list takes it, the grid neither scrolls nor moves the record; with the list closed the wheel
// moves the record again.
#include <gtest/gtest.h>

#include <functional>

#include "gridlib/grid/DBGridInplaceEdit.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "gridlib/grid/DBLookupGridsZk.h"
#include "gridlib/toolkit/CalculatorZk.h"
#include "gridlib/toolkit/MRUListZk.h"
#include "gridlib/toolkit/MRUListboxZk.h"
#include "gridlib/toolkit/PopupListboxZk.h"
#include "gridlib/toolkit/PopupMonthCalendarZk.h"
#include "platform/classes/Strings.h"
#include "platform/controls/Messages.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

using TListOf = std::function<TWinControl*(TDBGridInplaceEdit*)>;
using TProbe = std::function<double(TWinControl*)>;

// With the list open on record 5: two wheel steps down, one through the focused editor and one
// sent to the grid, both reach the list; the record, the grid's top row and the list stay. Esc
// closes the list, and the next step moves the record.
void ExpectListTakesTheWheel(TDBGridZk* G, TDataSet* Set, TDBGridInplaceEdit* Edit,
                             const TListOf& ListOf, const TProbe& Probe) {
  // ListOf is asked again after every change rather than kept, because it may return null; the
  // recent-texts case returns null whenever its list is not down.
  TWinControl* List = ListOf(Edit);
  ASSERT_TRUE(List && IsWindowVisible(List));
  // The first step below is meant to reach the editor as the focused control, so focus must
  // already be there when the list opens.
  ASSERT_EQ(GetFocus(), Edit);
  ASSERT_EQ(Set->RecNo(), 5);
  // Wheel messages carry screen coordinates, so a point just inside the editor's client area is
  // converted once and used for all three steps.
  const TPoint At = Edit->ClientToScreen({2, 2});
  // Each step is checked against the reading taken just before it, so every single step must
  // change the probe on its own.
  const double Before = Probe(List);
  const int TopRow = G->TopRow();

  // A negative delta of one notch is one step down.
  SimulateMouseWheel(-WHEEL_DELTA, At);   // to the focused editor
  EXPECT_NE(Probe(List), Before) << "the list took the wheel";
  // Read again so the next check covers only the step sent to the grid.
  const double AfterEditor = Probe(List);
  // Sent straight to the grid, past the focused editor: the high word of wParam holds the delta,
  // the low word no key state.
  G->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(At.X, At.Y));
  EXPECT_NE(Probe(List), AfterEditor) << "a wheel sent to the grid goes to the list first";
  EXPECT_EQ(Set->RecNo(), 5) << "the record stays";
  EXPECT_EQ(G->TopRow(), TopRow) << "the grid does not scroll";
  EXPECT_TRUE(IsWindowVisible(List)) << "the list stays open";

  SimulateKeyPress(VK_ESCAPE);
  // ListOf is called afresh here because Esc may leave no list at all, and null counts as closed.
  ASSERT_FALSE(ListOf(Edit) && IsWindowVisible(ListOf(Edit)));
  SimulateMouseWheel(-WHEEL_DELTA, At);
  // Record 5 plus one step down gives record 6.
  EXPECT_EQ(Set->RecNo(), 6) << "with the list closed the wheel moves the record";
}

// One kind of drop-down list per row: Prepare sets up the column before the editor shows, Open
// drops the list once it does, and List and Probe feed ExpectListTakesTheWheel.
struct TWheelCase {
  const char* Name;
  const char* Column;
  std::function<void(TColumnZk*)> Prepare;
  std::function<void(TDBGridInplaceEdit*)> Open;
  TListOf List;
  // A reading of the list that a wheel step down changes.
  TProbe Probe;
};

// Each list gets more entries than it shows, so a wheel step has room to scroll it.
const TWheelCase WheelCases[] = {
    {"pick list", "NAME",
     [](TColumnZk* C) {
       // Twelve entries with four rows shown leave the top index free to move on a step down.
       C->PickList()->SetCommaText(u"A1,A2,A3,A4,A5,A6,A7,A8,A9,A10,A11,A12");
       C->SetDropDownRows(4);
     },
     [](TDBGridInplaceEdit*) { SimulateKeyPress(VK_DOWN, {ssAlt}); },
     [](TDBGridInplaceEdit* E) -> TWinControl* { return E->PickListBox(); },
     [](TWinControl* L) { return double(static_cast<TPopupListboxZk*>(L)->TopIndex()); }},
    {"calculator", "PRICE", [](TColumnZk* C) { C->SetButtonStyle(cbsDropDown); },
     [](TDBGridInplaceEdit*) { SimulateKeyPress(VK_DOWN, {ssAlt}); },
     [](TDBGridInplaceEdit* E) -> TWinControl* { return E->Calculator(); },
     [](TWinControl* L) { return double(static_cast<TPopupCalculatorZk*>(L)->DisplayValue()); }},
    {"recent texts", "NAME",
     [](TColumnZk* C) {
       // The recent texts need both their items and SetActive before typing can open their list.
       C->MRUList()->Items()->SetCommaText(u"k1,k2,k3,k4,k5,k6,k7,k8,k9,k10,k11,k12");
       C->MRUList()->SetRows(4);
       C->MRUList()->SetActive(true);
     },
     [](TDBGridInplaceEdit* E) {
       // Typing "k" over the selected text is what drops the list of recent texts here.
       E->SelectAll();
       SimulateTyping(u"k");
     },
     [](TDBGridInplaceEdit* E) -> TWinControl* {
       // With the list not down the case reports no list, which is what the Esc check relies on.
       return E->MRUListDown() ? E->MRUListBox() : nullptr;
     },
     [](TWinControl* L) { return double(static_cast<TMRUListboxZk*>(L)->TopIndex()); }},
};

TEST(DBGridInplaceEditWheel, OpenListTakesTheWheelAndTheGridStaysPut) {
  for (const TWheelCase& Case : WheelCases) {
    SCOPED_TRACE(Case.Name);
    // A new form per case, so no list, focus or edit state carries over to the next case.
    TDBGridOnForm F(30, 520, 200);
    TDBGridZk* G = F.Grid;
    G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
    // Column is a plain char string; its characters are copied one by one into the grid's String
    // type.
    TColumnZk* C = G->FindFieldColumn(String(Case.Column, Case.Column + strlen(Case.Column)));
    ASSERT_TRUE(C);
    Case.Prepare(C);
    G->SetFocus();
    // The record is set before the editor shows, matching the record-5 precondition of the shared
    // check.
    F.Set->SetRecNo(5);
    G->MoveCol(C->Index(), 0, false);
    G->ShowCellEditor();
    TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
    ASSERT_TRUE(Edit && Edit->EditorVisible());
    Case.Open(Edit);
    ExpectListTakesTheWheel(G, F.Set, Edit, Case.List, Case.Probe);
    // Opening a list or typing may leave the record in edit state; Cancel drops that before the
    // form goes.
    F.Set->Cancel();
  }
}

TEST(DBGridInplaceEditWheel, OpenCalendarTakesTheWheel) {
  TDBGridOnForm F(0, 520, 200);
  auto* Set = new TArrayDataSet(F.Form);
  Set->FieldDefs()->Add(u"ID", ftInteger);
  Set->FieldDefs()->Add(u"MADE", ftDateTime);
  // Thirty rows dated one to thirty of a month; the probe reads the calendar's date as a number,
  // so any day change counts.
  for (int I = 1; I <= 30; ++I) Set->AddRow({I, EncodeDate(2024, 3, I)});
  Set->Open();
  // The form's own dataset is taken off the source before the new one is attached.
  F.Source->SetDataSet(nullptr);
  F.Source->SetDataSet(Set);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->SetFocus();
  Set->SetRecNo(5);
  // Field 1 is MADE, so the date column is the one whose editor opens.
  G->MoveCol(1, 0, false);
  G->ShowCellEditor();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  SimulateKeyPress(VK_DOWN, {ssAlt});
  ExpectListTakesTheWheel(
      G, Set, Edit, [](TDBGridInplaceEdit* E) -> TWinControl* { return E->Calendar(); },
      [](TWinControl* L) { return double(static_cast<TPopupMonthCalendarZk*>(L)->Date()); });
  Set->Cancel();
}

TEST(DBGridInplaceEditWheel, OpenLookupListTakesTheWheel) {
  TDBGridOnForm F(0, 520, 200);
  auto* Colours = new TArrayDataSet(F.Form);
  Colours->FieldDefs()->Add(u"ID", ftInteger);
  Colours->FieldDefs()->Add(u"NM", ftWideString, 20);
  // Twenty colours, more than the lookup list can show at once.
  for (int I = 1; I <= 20; ++I) Colours->AddRow({I, u"Тон " + IntToStr(I)});
  Colours->Open();
  auto* Stock = new TArrayDataSet(F.Form);
  Stock->FieldDefs()->Add(u"POS", ftInteger);
  Stock->FieldDefs()->Add(u"COLOR_ID", ftInteger);
  // Both data fields are created as field objects before the lookup field is added beside them.
  for (const char16_t* N : {u"POS", u"COLOR_ID"}) {
    auto* Fld = new TIntegerField(F.Form);
    Fld->SetFieldName(N);
    Fld->SetDataSet(Stock);
  }
  // The lookup field shows NM from Colours for the row whose ID equals COLOR_ID.
  AddLookupField(Stock, F.Form, u"lvNM", u"COLOR_ID", Colours, u"ID", u"NM");
  // Every row points at colour 1.
  for (int I = 1; I <= 30; ++I) Stock->AddRow({I, 1});
  Stock->Open();
  F.Source->SetDataSet(nullptr);
  F.Source->SetDataSet(Stock);
  TDBGridZk* G = F.Grid;
  G->SetOptions(G->Options() + TDBGridOptions{dgEditing});
  G->SetFocus();
  Stock->SetRecNo(5);
  // Column 2 is the lookup field.
  G->MoveCol(2, 0, false);
  G->ShowCellEditor();
  TDBGridInplaceEdit* Edit = G->DBInplaceEdit();
  ASSERT_TRUE(Edit && Edit->EditorVisible());
  // A lookup column must open with a data-list editor, or the drop-down below would not be the
  // data list.
  ASSERT_EQ(Edit->EditStyle(), esDataList);
  SimulateKeyPress(VK_DOWN, {ssAlt});
  ExpectListTakesTheWheel(
      G, Stock, Edit, [](TDBGridInplaceEdit* E) -> TWinControl* { return E->DataList(); },
      [Colours](TWinControl*) { return double(Colours->RecNo()); });
  Stock->Cancel();
}

}  // namespace
