// DBGridZkFindScreenTest.cpp - the grid's find dialog on a real X server with a window manager:
// Ctrl+F typed on the grid opens it modally, the text typed into it and Enter find the record,
// Escape closes it; every key goes through XTest.
#include <gtest/gtest.h>

#include "gridlib/grid/DBGridZkFindDlgs.h"
#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

class DBGridFindScreen : public xinput::UnderWindowManager {};

// Rows: ID 1..10, NAME cycles "Краска", "O'Neil", "a\tb", "", Null; QTY = 2 * ID.
TEST_F(DBGridFindScreen, CtrlFOpensTheDialogEnterFindsEscapeCloses) {
  TDBGridOnForm F(10);
  F.Grid->SetOptionsZk(F.Grid->OptionsZk() << dghDialogFind);
  F.Set->First();
  F.Grid->SetCol(F.Grid->ColumnIndexToGridCol(1));  // NAME
  ASSERT_TRUE(xinput::WaitForWindowFocus(F.Form));
  F.Grid->SetFocus();
  int Found = 0;
  xinput::TModalAnswer Answer(
      [](TCustomForm* Form) { return dynamic_cast<TDBGridZkFindDlg*>(Form); },
      [&](TCustomForm* Form) {
        auto* D = static_cast<TDBGridZkFindDlg*>(Form);
        EXPECT_EQ(D->Caption(), u"Поиск");
        EXPECT_EQ(D->cbFindIn->Text(), u"NAME");
        xinput::Type("Neil");
        ASSERT_TRUE(xinput::WaitFor([&] { return D->cbText->Text() == u"Neil"; }));
        xinput::Key("Return");
        ASSERT_TRUE(xinput::WaitFor([&] { return F.Set->RecNo() == 2; })) << "Enter found nothing";
        xinput::Key("Return");  // the next one, downward from the found cell
        ASSERT_TRUE(xinput::WaitFor([&] { return F.Set->RecNo() == 7; }));
        Found = F.Set->RecNo();
        xinput::Key("Escape");
        EXPECT_TRUE(xinput::WaitFor([&] { return D->ModalResult() != mrNone; }));
      });
  xinput::Key("ctrl+f");
  ASSERT_TRUE(xinput::WaitFor([&] { return Answer.Ran(); }, 10000)) << "Ctrl+F opened no dialog";
  EXPECT_EQ(Found, 7);
  ASSERT_TRUE(DBGridZkFindDlg());
  EXPECT_FALSE(DBGridZkFindDlg()->Visible());
  EXPECT_EQ(DBGridZkFindDlg()->ModalResult(), mrCancel);
  EXPECT_EQ(F.Set->RecNo(), 7);
}

}  // namespace
