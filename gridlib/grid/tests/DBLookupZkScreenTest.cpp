// DBLookupZkScreenTest.cpp - the order combo box dropped down on a real X server: three columns
// with titles, a size grip, the focus kept in the combo box; photographed from the screen.
//
// Runs only on the xcb platform:
//   QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" vorenta_grid_tests
//       --gtest_filter=DBLookupScreen.*
// The picture goes to $VORENTA_SCREENSHOT_LOOKUP (default lookup-combo.png here).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include <QTimer>

#include "gridlib/grid/DBGridZkModule.h"
#include "gridlib/grid/DBLookupZk.h"
#include "gridlib/grid/tests/Pump.h"
#include "gridlib/toolkit/SizeGripZk.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

bool OnXServer() {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  return Platform && std::string(Platform) == "xcb";
}

// The put-into-order dialog's order list: a form with the order combo box over 12 orders.
TDBLookupComboboxZk* MakeOrderForm(TForm*& Form) {
  Form = new TForm(Application);
  Form->SetCaption(u"В заказ");
  Form->SetBounds(60, 60, 420, 300);
  auto* Orders = new TArrayDataSet(Form);
  Orders->FieldDefs()->Add(u"ID", ftInteger);
  Orders->FieldDefs()->Add(u"NUM", ftWideString, 10);
  Orders->FieldDefs()->Add(u"DT", ftDateTime);
  Orders->FieldDefs()->Add(u"COMMENT", ftWideString, 40);
  const char16_t* Notes[] = {u"срочно", u"", u"фасад, 2 слоя", u"самовывоз", u""};
  for (int I = 1; I <= 12; ++I)
    Orders->AddRow({I, Variant(String(u"З-") + IntToStr(100 + I)), EncodeDate(2024, 5, I),
                    String(Notes[I % 5])});
  Orders->Open();
  auto* Source = new TDataSource(Form);
  Source->SetDataSet(Orders);
  auto* Combo = new TDBLookupComboboxZk(Form);
  Combo->SetParent(Form);
  Combo->SetBounds(20, 20, 150, 21);
  Combo->SetListSource(Source);
  Combo->SetKeyField(u"ID");
  Combo->SetListField(u"NUM");
  Combo->DropDownBox()->SetSizable(true);
  Combo->DropDownBox()->SetShowTitles(true);
  const std::pair<const char16_t*, int> Columns[] = {{u"NUM", 20}, {u"DT", 30}, {u"COMMENT", 40}};
  for (const auto& [Name, Chars] : Columns) {
    TColumnZk* C = Combo->DropDownBox()->Columns()->Add();
    C->SetFieldName(Name);
    C->SetWidth(Chars * 3);
  }
  return Combo;
}

TEST(DBLookupScreen, OrderComboDropsDownOnTheXServer) {
  if (!OnXServer()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  InitControls();
  Application->Initialize();
  DBGridZkModuleInitialize();
  TForm* Form = nullptr;
  TDBLookupComboboxZk* Combo = MakeOrderForm(Form);
  Form->Show();
  Combo->SetFocus();
  Combo->SetKeyValue(3);
  Pump();
  Combo->DropDown();
  Pump();
  ASSERT_TRUE(Combo->ListVisible());
  EXPECT_TRUE(IsWindowVisible(Combo->DataList()));
  EXPECT_TRUE(Combo->DataList()->SizeGrip()->Visible());
  EXPECT_EQ(GetFocus(), Combo) << "the focus stays in the combo box";
  const char* Out = std::getenv("VORENTA_SCREENSHOT_LOOKUP");
  const std::string File = Out ? Out : "lookup-combo.png";
  SaveScreenToPng(Utf8ToString(File));
  TPicture Picture;
  Picture.LoadFromFile(Utf8ToString(File));
  ASSERT_NE(Picture.Graphic(), nullptr);
  SimulateKeyPress(VK_DOWN);
  SimulateKeyPress(VK_RETURN);
  Pump();
  EXPECT_FALSE(Combo->ListVisible());
  EXPECT_EQ(Combo->Text(), u"З-104");
  delete Form;
  DBGridZkModuleFinalize();
}

// Alt+Down, the drop-down button's key, sent as a user's keys through the X server, opens the
// list and Escape closes it again, on a form as in a dialog shown modally.
TEST(DBLookupScreen, AltDownOpensTheListAlsoInAModalDialog) {
  if (!OnXServer() || !xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb and XTest";
  InitControls();
  Application->Initialize();
  DBGridZkModuleInitialize();
  for (const bool Modal : {false, true}) {
    TForm* Form = nullptr;
    TDBLookupComboboxZk* Combo = MakeOrderForm(Form);
    bool Opened = false, Closed = false;
    auto Steps = [&] {
      xinput::FocusWindowOf(Form);
      Combo->SetFocus();
      xinput::Key("alt+Down");
      Opened = xinput::WaitFor([&] { return Combo->ListVisible() && IsWindowVisible(Combo->DataList()); });
      xinput::Key("Escape");
      Closed = xinput::WaitFor([&] { return !Combo->ListVisible(); });
    };
    if (Modal) {
      QTimer::singleShot(0, [&] {
        Steps();
        Form->SetModalResult(mrCancel);
      });
      Form->ShowModal();
    } else {
      Form->Show();
      Steps();
    }
    EXPECT_TRUE(Opened) << (Modal ? "modal" : "shown");
    EXPECT_TRUE(Closed) << (Modal ? "modal" : "shown");
    delete Form;
  }
  DBGridZkModuleFinalize();
}

}  // namespace
