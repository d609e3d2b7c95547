// MenusUnderXTest.cpp - a form's main menu and a control's popup menu on a real X server with a
// window manager, opened and chosen through XTest as a user does: the bar item clicked, the
// dropped item clicked where the menu shows it; the popup opened by the right button and by the
// keyboard and chosen by the arrows and Enter, or left by Escape with nothing run.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

class MenusUnderX : public xinput::UnderWindowManager {
protected:
  void SetUpWindows() override {
    Form = new TForm(Application);
    Form->SetBounds(120, 120, 420, 300);
    Edit = new TEdit(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(8, 8, 200, 21);
  }
  void TearDown() override { delete Form; }
  TMenuItem* AddItem(TMenuItem* Parent, const char16_t* Caption) {
    auto* Item = new TMenuItem(Form);
    Item->SetCaption(Caption);
    Item->SetOnClick([this, Item](TObject*) { Log.push_back(ToUtf8(StripHotkey(Item->Caption()))); });
    Parent->Add(Item);
    return Item;
  }
  void ShowFocused() {
    Form->Show();
    ASSERT_TRUE(xinput::WaitForWindowFocus(Form));
  }
  // Clicks the item with Caption in the menu that shows, from inside the menu's own loop.
  std::unique_ptr<xinput::TWhenReady> ClickWhenShown(const std::string& Caption) {
    return std::make_unique<xinput::TWhenReady>([] { return xinput::ShownMenu() != nullptr; },
                                                [Caption] {
                                                  TPoint P;
                                                  ASSERT_TRUE(xinput::MenuItemPoint(xinput::ShownMenu(), Caption, P))
                                                      << "the menu shows no " << Caption;
                                                  xinput::Click(P);
                                                });
  }
  // Sends Keys to the menu that shows, from inside its loop.
  std::unique_ptr<xinput::TWhenReady> KeysWhenShown(std::vector<std::string> Keys) {
    return std::make_unique<xinput::TWhenReady>([] { return xinput::ShownMenu() != nullptr; },
                                                [Keys] {
                                                  for (const std::string& K : Keys) xinput::Key(K);
                                                });
  }

  TForm* Form = nullptr;
  TEdit* Edit = nullptr;
  std::vector<std::string> Log;
};

TEST_F(MenusUnderX, TheBarItemClickedDropsItsMenuAndTheItemClickedRunsIt) {
  auto* Menu = new TMainMenu(Form);
  TMenuItem* File = AddItem(Menu->Items(), u"&Edit");  // a letter of the server's own layout
  AddItem(File, u"&Создать");
  AddItem(File, u"&Открыть");
  Form->SetMenu(Menu);
  ShowFocused();
  int X = -1;
  for (const TMainMenu::TBarItem& B : Menu->BarLayout())
    if (B.Item == File) X = (B.Rect.Left + B.Rect.Right) / 2;
  ASSERT_GE(X, 0);
  auto Choose = ClickWhenShown("Открыть");
  xinput::Click(Form->ClientToScreen({X, -TMainMenu::BarHeight() / 2}));
  ASSERT_TRUE(xinput::WaitFor([&] { return Log.size() >= 2; }, 10000)) << "nothing chosen";
  EXPECT_EQ(Log, (std::vector<std::string>{"Edit", "Открыть"}));
  EXPECT_EQ(Menu->DroppedItem(), nullptr);

  // Alt and the letter open it from the keyboard; Escape leaves it with nothing run.
  Log.clear();
  auto Leave = KeysWhenShown({"Escape"});
  xinput::Key("alt+e");
  ASSERT_TRUE(xinput::WaitFor([&] { return Leave->Ran(); }, 10000)) << "Alt+E opened no menu";
  xinput::WaitFor([] { return xinput::ShownMenu() == nullptr; });
  EXPECT_EQ(Log, (std::vector<std::string>{"Edit"}));
}

TEST_F(MenusUnderX, APopupMenuOpensByTheRightButtonAndByTheKeyboard) {
  auto* Popup = new TPopupMenu(Form);
  AddItem(Popup->Items(), u"Удалить строку");
  AddItem(Popup->Items(), u"Копировать");
  Edit->SetPopupMenu(Popup);
  ShowFocused();
  Edit->SetFocus();
  auto Choose = ClickWhenShown("Копировать");
  xinput::Click(Edit->ClientToScreen({20, 10}), 3);
  ASSERT_TRUE(xinput::WaitFor([&] { return !Log.empty(); }, 10000)) << "nothing chosen";
  EXPECT_EQ(Log, (std::vector<std::string>{"Копировать"}));

  Log.clear();
  auto Keys = KeysWhenShown({"Down", "Return"});
  xinput::Key("shift+F10");
  ASSERT_TRUE(xinput::WaitFor([&] { return !Log.empty(); }, 10000)) << "Shift+F10 opened no menu";
  EXPECT_EQ(Log, (std::vector<std::string>{"Удалить строку"}));
}

}  // namespace
