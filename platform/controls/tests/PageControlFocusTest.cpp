// PageControlFocusTest.cpp - the keys follow the pages: when the page holding the focus goes
// (Ctrl+Tab, a program turning the page, while a modal window is up or not), the page shown
// takes it, on the control it had there before or on its first tab stop; a key typed next
// lands there. Headless.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/controls/ComCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"

namespace {

class PageControlFocus : public ::testing::Test {
protected:
  void SetUp() override {
    InitControls();
    ResetKeyboardState();
    Form = new TForm(Application);
    Form->SetBounds(100, 100, 500, 300);
    Pages = new TPageControl(Form);
    Pages->SetParent(Form);
    Pages->SetBounds(10, 10, 480, 250);
    for (int I = 0; I < 3; ++I) {
      Sheets[I] = new TTabSheet(Form);
      Sheets[I]->SetPageControl(Pages);
      for (int J = 0; J < 2; ++J) {
        Edits[I][J] = new TEdit(Form);
        Edits[I][J]->SetParent(Sheets[I]);
        Edits[I][J]->SetBounds(10, 10 + 30 * J, 150, 21);
      }
    }
    Form->Show();
    Form->Perform(CM_ACTIVATE, 0, 0);
  }
  void TearDown() override { delete Form; }

  // Where a letter typed now lands: the page and edit holding it, or "nowhere".
  std::string TypedLandsIn() {
    SimulateTyping(u"x");
    std::string Where = "nowhere";
    for (int I = 0; I < 3; ++I)
      for (int J = 0; J < 2; ++J)
        if (Edits[I][J]->Text() == u"x") {
          Where = std::to_string(I) + "." + std::to_string(J);
          Edits[I][J]->SetText(String());
        }
    return Where;
  }

  TForm* Form = nullptr;
  TPageControl* Pages = nullptr;
  TTabSheet* Sheets[3] = {};
  TEdit* Edits[3][2] = {};
};

void CtrlTab(bool Back = false) {
  SimulateKeyPress(VK_TAB, Back ? TShiftState{ssCtrl, ssShift} : TShiftState{ssCtrl});
}

}  // namespace

// Each way the page changes, with the focus on the page left: the page shown takes it.
TEST_F(PageControlFocus, ThePageShownTakesTheFocusFromThePageLeft) {
  const struct {
    const char* What;
    std::function<void()> Turn;
    const char* Lands;
  } Cases[] = {
      {"Ctrl+Tab to a page never visited: its first tab stop", [] { CtrlTab(); }, "1.0"},
      {"Ctrl+Shift+Tab back: the edit it had", [] { CtrlTab(true); }, "0.1"},
      {"the program turning the page", [this] { Pages->SetActivePage(Sheets[2]); }, "2.0"},
      {"the program turning it back", [this] { Pages->SetActivePage(Sheets[0]); }, "0.1"},
      {"turned while a modal window is up, then closed",
       [this] {
         auto* Dialog = new TForm(Application);
         TCustomForm::SetModalHookForTests([this](TCustomForm* D) {
           Pages->SetActivePage(Sheets[1]);
           D->SetModalResult(mrOk);
         });
         Dialog->ShowModal();
         TCustomForm::SetModalHookForTests(nullptr);
         delete Dialog;
       },
       "1.0"},
  };
  Edits[0][1]->SetFocus();
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    C.Turn();
    EXPECT_EQ(TypedLandsIn(), C.Lands);
  }
}

// The control kept for a page is passed over once it cannot take the focus (switched off,
// hidden, freed): the page's first tab stop takes it. A page without a tab stop leaves it on
// the page control.
TEST_F(PageControlFocus, AControlThatCannotTakeTheFocusIsPassedOver) {
  std::unique_ptr<TEdit> Newcomer;
  const struct {
    const char* What;
    std::function<void(TEdit*)> Spoil;
  } Cases[] = {
      {"switched off", [](TEdit* E) { E->SetEnabled(false); }},
      {"hidden", [](TEdit* E) { E->SetVisible(false); }},
      // A new edit made at once after it is likely to take its memory: a page still holding
      // the freed one would hand the focus to the newcomer. (No owner: an owner would tell
      // its components of the newcomer.)
      {"freed", [&](TEdit* E) {
         delete E;
         Newcomer.reset(new TEdit(nullptr));
         Newcomer->SetParent(Sheets[0]);
         Edits[0][1] = Newcomer.get();
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.What);
    Pages->SetActivePage(Sheets[0]);
    Edits[0][1]->SetFocus();
    CtrlTab();
    ASSERT_TRUE(Edits[1][0]->Focused());
    C.Spoil(Edits[0][1]);
    CtrlTab(true);
    EXPECT_EQ(TypedLandsIn(), "0.0");
    if (std::string(C.What) != "freed") {
      Edits[0][1] = new TEdit(Form);
      Edits[0][1]->SetParent(Sheets[0]);
    }
  }
  for (TEdit* E : Edits[2]) E->SetTabStop(false);
  Pages->SetActivePage(Sheets[2]);
  EXPECT_TRUE(Pages->Focused());
  Newcomer.reset();
}

// What a page refers to, made at run time without an owner and then freed, is forgotten: no
// owner tells the page of its end, the page must have asked for that itself. The control kept
// as the page's focus: a newcomer made at once after it takes its memory (the allocator hands
// the block just freed back first), and a page still holding the freed one would give the focus
// to the newcomer, not its first edit. The page's own popup menu: it has none afterwards.
TEST_F(PageControlFocus, WhatAPageReferredToIsForgottenWhenFreed) {
  auto* Loose = new TEdit(nullptr);
  Loose->SetParent(Sheets[0]);
  Loose->SetBounds(200, 10, 150, 21);
  Loose->SetFocus();
  CtrlTab();
  ASSERT_TRUE(Edits[1][0]->Focused());
  delete Loose;
  std::unique_ptr<TEdit> Newcomer(new TEdit(nullptr));
  Newcomer->SetParent(Sheets[0]);
  Newcomer->SetBounds(200, 40, 150, 21);
  CtrlTab(true);
  EXPECT_EQ(TypedLandsIn(), "0.0");
  EXPECT_FALSE(Newcomer->Focused());

  auto* Menu = new TPopupMenu(nullptr);
  Sheets[0]->SetPopupMenu(Menu);
  delete Menu;
  EXPECT_EQ(Sheets[0]->PopupMenu(), nullptr);
}

// The focus on the tabs themselves (a click on a tab) stays there as the pages turn; a control
// whose exit refuses to let the focus go keeps its page in front.
TEST_F(PageControlFocus, TheTabsKeepTheFocusAndARefusingExitKeepsThePage) {
  Pages->SetFocus();
  CtrlTab();
  EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
  EXPECT_TRUE(Pages->Focused());

  Edits[1][1]->SetFocus();
  Edits[1][1]->SetOnExit([this](TObject*) { Edits[1][1]->SetFocus(); });
  int Changes = 0;
  Pages->SetOnChange([&](TObject*) { ++Changes; });
  CtrlTab();
  EXPECT_EQ(Pages->ActivePage(), Sheets[1]);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(TypedLandsIn(), "1.1");
}
