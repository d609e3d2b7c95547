// AppOrderPanelTest.cpp - the orders tab's panel as the user meets it: Return in the order's
// number, date and remark goes on to the next control, and the totals shown follow a deleted
// order colour.
#include "app/tests/AppWindowsFixture.h"

#include "app/DM_MAIN.h"
#include "app/SA_Main.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "gridlib/toolkit/DBCtrlsZk.h"

namespace {

// The number an edit control shows, its blanks (the digit groups) left out.
double Shown(TCustomEdit* Edit) {
  String Digits;
  for (Char C : Edit->Text())
    if (C != u' ' && C != u'\u00A0') Digits += C;
  return Digits.empty() ? 0 : StrToFloat(Digits);
}

}  // namespace

// Return moves on as Tab does: from the number to the date, from the date to the remark, and
// from the remark to the control after it.
TEST_F(AppWindows, ReturnInTheOrderPanelMovesTheFocusForward) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  Application->ProcessMessages();
  TWinControl* const Editors[] = {SAMAIN->DBEditZkOrdNUM, SAMAIN->DBDateTimeEditZkOrdDT,
                                  SAMAIN->DBEditZkOrdComment};
  for (std::size_t I = 0; I < std::size(Editors); ++I) {
    SCOPED_TRACE(StringToUtf8(Editors[I]->Name()));
    Editors[I]->SetFocus();
    SimulateKeyPress(VK_TAB, {}, u'\t');
    Application->ProcessMessages();
    TWinControl* const AfterTab = SAMAIN->ActiveControl();
    ASSERT_NE(AfterTab, Editors[I]);
    if (I + 1 < std::size(Editors)) {
      EXPECT_EQ(AfterTab, Editors[I + 1]);
    }
    Editors[I]->SetFocus();
    SimulateKeyPress(VK_RETURN, {}, u'\r');
    Application->ProcessMessages();
    EXPECT_EQ(SAMAIN->ActiveControl(), AfterTab)
        << "Return went to " << StringToUtf8(SAMAIN->ActiveControl()->Name());
  }
  EXPECT_TRUE(Answerer->Messages.empty()) << Told();
}

// Order 2's colours: 279, 132 and 141 of material cost, 4 kg in all. Deleting the first leaves
// 273 and 2 kg on the screen, as the file holds.
TEST_F(AppWindows, DeletingAnOrderColourRefreshesTheTotalsOnScreen) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(2), TLocateOptions()));
  Application->ProcessMessages();
  EXPECT_DOUBLE_EQ(Shown(SAMAIN->DBNumberEditZkOrdSAM), 4);
  EXPECT_DOUBLE_EQ(Shown(SAMAIN->DBNumberEditZkOrdSCOST), 552);
  EXPECT_DOUBLE_EQ(Shown(SAMAIN->DBNumberEditZkOrdTotal), 552);
  ASSERT_EQ(DM->OrdTop->FieldByName(u"TID")->AsInteger(), 3);
  Answerer->MessageAnswers = {mrYes};
  SAMAIN->MenuOrdTopDelete->Click();
  Application->ProcessMessages();
  ASSERT_EQ(Scalar(u"SELECT count(*) FROM DR_ORD_TOP WHERE TID=3").AsInteger(), 0) << Told();
  EXPECT_DOUBLE_EQ(Shown(SAMAIN->DBNumberEditZkOrdSAM), 2);
  EXPECT_DOUBLE_EQ(Shown(SAMAIN->DBNumberEditZkOrdSCOST), 273);
  EXPECT_DOUBLE_EQ(Shown(SAMAIN->DBNumberEditZkOrdTotal), 273);
}

// A number too large for the order's number is told once, in Russian, naming the value, the
// field and its limits; the order keeps its number.
TEST_F(AppWindows, ATooLargeOrderNumberIsToldInRussian) {
  SAMAIN->PageControl1->SetActivePage(SAMAIN->TabSheetOrders);
  ASSERT_TRUE(DM->Ord->Locate(u"ID", Variant(3), TLocateOptions()));
  Application->ProcessMessages();
  Answerer->MessageAnswers = {mrOk, mrOk};
  SAMAIN->DBEditZkOrdNUM->SetFocus();
  SAMAIN->DBEditZkOrdNUM->SelectAll();
  SimulateTyping(u"99999999999");
  // As the platform's event delivery does: the handler's exception goes to the display.
  try {
    SimulateKeyPress(VK_RETURN, {}, u'\r');
  } catch (const Exception& E) {
    Application->HandleException(Application, E);
  }
  Application->ProcessMessages();
  ASSERT_EQ(Answerer->Messages.size(), 1u) << Told();
  EXPECT_EQ(Answerer->Messages[0].Text,
            u"Значение 99999999999 не входит в допустимые пределы поля \"№\": от -2147483648 до "
            u"2147483647.");
  DM->Ord->Cancel();
  EXPECT_EQ(Scalar(u"SELECT NUM FROM DR_ORD WHERE ID=3").AsInteger(), 7);
}
