// ModalAnswerUnderXTest.cpp - the X tests' answers never leave the program in a modal loop for
// ever: a system message box, a modal form or a popup menu that its answer gave up on, or that
// nobody answers, is closed, the loop ends, and the test fails naming the window. CTest runs it
// on a server of its own under a window manager; elsewhere it skips.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/UnderWindowManager.h"
#include "platform/controls/tests/support/XInput.h"

namespace {

class ModalAnswerUnderX : public xinput::UnderWindowManager {
protected:
  void SetUpWindows() override {
    Main = new TForm(Application);
    Main->SetBounds(20, 40, 400, 200);
    Main->SetCaption(u"Каталог");
    Button = new TButton(Main);
    Button->SetParent(Main);
    Button->SetBounds(8, 8, 120, 25);
    Menu = new TPopupMenu(Main);
    auto* Item = new TMenuItem(Menu);
    Item->SetCaption(u"Копировать");
    Menu->Items()->Add(Item);
    Main->Show();
    xinput::FocusWindowOf(Main);
    ASSERT_TRUE(xinput::WaitForWindowFocus(Main));
  }
  void TearDown() override { delete Main; }

  // A modal loop of each kind the tests answer, with how its window is named.
  struct TLoop {
    const char* Kind;
    std::function<void()> Run;
    std::string Named;
  };
  std::vector<TLoop> Loops() {
    return {
        {"system message box",
         [] { MessageBox(nullptr, u"Текст", u"Проверка", MB_OK | MB_ICONINFORMATION); },
         "the message box \"Проверка\" (Текст)"},
        {"modal form",
         [this] {
           auto* Dialog = new TForm(Application);
           Dialog->SetBounds(120, 120, 220, 100);
           Dialog->SetCaption(u"Вопрос");
           Result = Dialog->ShowModal();
           delete Dialog;
         },
         "the form TForm \"Вопрос\""},
        {"popup menu",
         [this] {
           const TPoint At = Main->ClientToScreen({40, 80});
           Menu->Popup(At.X, At.Y);
         },
         "the menu"},
    };
  }
  // Whether the loop's window shows (a menu has no activation of its own to wait for).
  static bool Shows(const TLoop& Loop) {
    return std::string(Loop.Kind) == "popup menu" ? xinput::ShownMenu() != nullptr : xinput::ModalWindowActive();
  }

  TForm* Main = nullptr;
  TButton* Button = nullptr;
  TPopupMenu* Menu = nullptr;
  TModalResult Result = mrNone;
};

TEST_F(ModalAnswerUnderX, AWindowItsAnswerGaveUpOnIsClosedAndTheTestFailsNamingIt) {
  // The window never closes by itself: the whole bound is waited each time.
  const int Was = xinput::SetAnsweredCloseBound(100);
  for (const TLoop& Loop : Loops()) {
    SCOPED_TRACE(Loop.Kind);
    Result = mrNone;
    bool Answered = false;
    xinput::TWhenReady GaveUp([&] { return Shows(Loop); }, [&] { Answered = true; });  // no key sent
    EXPECT_NONFATAL_FAILURE(Loop.Run(), Loop.Named + " stayed open after its answer; closed");
    EXPECT_TRUE(Answered);
    EXPECT_FALSE(xinput::ShownMenu());
    if (std::string(Loop.Kind) == "modal form") {
      EXPECT_EQ(Result, mrCancel);
    }
    EXPECT_TRUE(xinput::WaitForWindowFocus(Main)) << "the main window did not get the focus back";
  }
  xinput::SetAnsweredCloseBound(Was);
}

// Nobody answers: an answer waits for something else, or none is made and the window opens
// from a click's handler while the click is waited for.
TEST_F(ModalAnswerUnderX, AWindowNobodyAnswersIsClosedAfterTheBound) {
  const int Was = xinput::SetUnansweredBound(100);
  for (const TLoop& Loop : Loops())
    for (const bool ByClick : {false, true}) {
      SCOPED_TRACE(std::string(Loop.Kind) + (ByClick ? ", opened by a click" : ", an answer waiting"));
      Result = mrNone;
      if (ByClick) {
        bool Ran = false;
        Button->SetOnClick([&](TObject*) {
          Loop.Run();
          Ran = true;
        });
        const TPoint At = Button->ClientToScreen({10, 10});
        EXPECT_NONFATAL_FAILURE(xinput::Click(At); xinput::WaitFor([&] { return Ran; }), Loop.Named + " waited");
        Button->SetOnClick(nullptr);
        EXPECT_TRUE(Ran) << "the click did not arrive";
      } else {
        xinput::TWhenReady Elsewhere([] { return false; }, [] {});
        EXPECT_NONFATAL_FAILURE(Loop.Run(), Loop.Named + " waited");
      }
      EXPECT_FALSE(xinput::ShownMenu());
      if (std::string(Loop.Kind) == "modal form") {
        EXPECT_EQ(Result, mrCancel);
      }
      EXPECT_TRUE(xinput::WaitForWindowFocus(Main)) << "the main window did not get the focus back";
    }
  xinput::SetUnansweredBound(Was);
}

}  // namespace
