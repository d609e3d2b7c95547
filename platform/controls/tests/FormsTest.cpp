// FormsTest.cpp - modal forms, closing, the message-box service and a rendered form.
#include "platform/controls/Forms.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWidget>
#include <sstream>

#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/WinApi.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/tests/TimeRoom.h"

namespace {

// A minimal push button: Return reaches it as the default button, a click ends the modal form.
class TOkButton : public TCustomControl {
public:
  explicit TOkButton(TComponent* Owner) : TCustomControl(Owner) {
    SetTabStop(true);
    SetBounds(10, 10, 75, 25);
  }
  void Dispatch(TMessage& M) override {
    if (M.Msg == CM_DIALOGKEY && M.WParam == VK_RETURN) {
      Click();
      M.Result = 1;
      return;
    }
    TCustomControl::Dispatch(M);
  }

protected:
  void Click() override { GetParentForm()->SetModalResult(mrOk); }
  void Paint() override {
    TRect R = ClientRect();
    DrawFrameControl(Canvas(), R, DFC_BUTTON, DFCS_BUTTONPUSH);
    R = ClientRect();
    Canvas()->Brush()->SetStyle(bsClear);
    DrawText(Canvas(), u"ОК", R, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
};

struct FormsTest : ::testing::Test {
  void SetUp() override {
    InitControls();
    Answers = new TTestDialogAnswerer;
    Previous = SetDialogService(std::unique_ptr<IDialogService>(Answers));
  }
  void TearDown() override {
    TCustomForm::SetModalHookForTests(nullptr);
    SetDialogService(std::move(Previous));
  }
  TTestDialogAnswerer* Answers = nullptr;
  std::unique_ptr<IDialogService> Previous;
};

TEST_F(FormsTest, ShowModalReturnsTheDefaultButtonsResult) {
  TForm Form(nullptr);
  new TOkButton(&Form);
  static_cast<TControl*>(Form.Components(0))->SetParent(&Form);
  TCustomForm::SetModalHookForTests([](TCustomForm*) { SimulateKeyPress(VK_RETURN); });
  EXPECT_EQ(Form.ShowModal(), mrOk);
  EXPECT_FALSE(Form.Visible());
  EXPECT_FALSE(Form.Modal());
}

TEST_F(FormsTest, CloseQueryAsksThroughTheMessageBoxService) {
  TForm Form(nullptr);
  Form.SetOnCloseQuery([](TObject*, bool& CanClose) {
    CanClose = MessageDlg(u"Сохранить изменения?", mtConfirmation, {mbYes, mbNo}) == mrYes;
  });
  Answers->MessageAnswers = {mrNo, mrYes};
  TCustomForm::SetModalHookForTests([](TCustomForm* F) { F->Close(); });
  // The first answer keeps the form open, so the loop would wait: close again from a timer.
  Form.HandleNeeded();
  UseTestClock(true);
  SetTimer(&Form, 1, 10);
  int Closes = 0;
  Form.SetWindowProc([&](TMessage& M) {
    if (M.Msg == WM_TIMER) {
      ++Closes;
      KillTimer(&Form, 1);
      Form.Close();
      return;
    }
    Form.WndProc(M);
  });
  AdvanceTestClock(20);
  EXPECT_EQ(Form.ShowModal(), mrCancel);
  UseTestClock(false);
  ASSERT_EQ(Answers->Messages.size(), 2u);
  EXPECT_EQ(Answers->Messages[0].Caption, u"Подтверждение");
  EXPECT_EQ(MsgDlgButtonCaption(Answers->Messages[0].Buttons[0]), u"Да");
  EXPECT_EQ(MsgDlgButtonCaption(Answers->Messages[0].Buttons[1]), u"Нет");
  EXPECT_EQ(Closes, 1);
}

TEST_F(FormsTest, AModalFormNobodyCanAnswerIsAnErrorNotAHang) {
  // On a window system somebody can always answer: the form rightly waits for input there.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
      QGuiApplication::platformName() != QStringLiteral("offscreen"))
    GTEST_SKIP() << "the " << QGuiApplication::platformName().toStdString()
                 << " platform can answer a modal form";
  TForm Form(nullptr);
  EXPECT_THROW(Form.ShowModal(), EInvalidOperation);
  EXPECT_FALSE(Form.Visible());
}

TEST_F(FormsTest, MessageBoxFlagsBecomeButtonsAndAnswers) {
  Answers->MessageAnswers = {mrCancel};
  EXPECT_EQ(MessageBox(nullptr, u"Текст", u"Заголовок", MB_OKCANCEL | MB_ICONWARNING | MB_DEFBUTTON2), IDCANCEL);
  const TMessageBoxRequest& R = Answers->Messages.back();
  EXPECT_EQ(R.Type, mtWarning);
  ASSERT_EQ(R.Buttons.size(), 2u);
  EXPECT_EQ(MsgDlgButtonCaption(R.Buttons[0]), u"ОК");
  EXPECT_EQ(MsgDlgButtonCaption(R.Buttons[1]), u"Отмена");
  EXPECT_EQ(R.DefaultIndex, 1);
  // A message box nobody expected fails the test instead of waiting.
  EXPECT_THROW(ShowMessage(u"?"), EInvalidOperation);
}

TEST_F(FormsTest, ExceptionDisplayUsesTheTitleAndSkipsAbort) {
  Application->SetTitle(u"Колеровка");
  Answers->MessageAnswers = {mrOk};
  Application->HandleException(nullptr, EConvertError(u"'x' is not a valid integer value"));
  ASSERT_EQ(Answers->Messages.size(), 1u);
  EXPECT_EQ(Answers->Messages[0].Caption, u"Колеровка");
  EXPECT_EQ(Answers->Messages[0].Text, u"'x' is not a valid integer value.");
  Application->HandleException(nullptr, EAbort(u""));
  EXPECT_EQ(Answers->Messages.size(), 1u);
}

// A handler's exception inside an event the platform delivers (input, activation) reaches the
// exception display, and the caller goes on.
TEST_F(FormsTest, ExceptionInAnEventFromThePlatformIsShownAndTheLoopGoesOn) {
  struct TThrowing : QObject {
    bool event(QEvent*) override { throw EConvertError(u"'x' is not a valid integer value"); }
  } Receiver;
  Application->Initialize();
  Answers->MessageAnswers = {mrOk};
  QEvent Event(QEvent::User);
  EXPECT_NO_THROW(QCoreApplication::sendEvent(&Receiver, &Event));
  ASSERT_EQ(Answers->Messages.size(), 1u);
  EXPECT_EQ(Answers->Messages[0].Text, u"'x' is not a valid integer value.");
}

// A form freed while memory has run out: its OnDestroy's failure reaches the application's
// handler as EOutOfMemory, and a handler that fails in turn (no memory for its box either)
// does not leave the destructor: the form goes and the program goes on. In a child process,
// as the program ended before.
TEST(FormDestructor, AHandlerFailingInTurnDoesNotEndTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto FreeTheForm = [] {
    InitControls();
    std::string Told;
    Application->SetOnException([&Told](TObject*, const Exception& E) {
      Told = std::string(E.ClassName()) + ": " + StringToUtf8(E.Message());
      throw std::bad_alloc();
    });
    const int Forms = Screen->FormCount();
    auto* Form = new TForm(nullptr);
    Form->SetOnDestroy([](TObject*) { throw std::bad_alloc(); });
    delete Form;
    std::_Exit(Told == "EOutOfMemory: Out of memory" && Screen->FormCount() == Forms ? 0 : 1);
  };
  EXPECT_EXIT(FreeTheForm(), ::testing::ExitedWithCode(0), "");
}

// A window the window system moves tells its form; a form that then places itself elsewhere
// moves the window once more, and that move is not fed back to it again (the two chased each
// other until the stack ran out).
// Shown, a form keeps its title bar (which the window system puts above its bounds) on the
// screen, wherever it was placed or centred; a form without a frame may touch the edge.
TEST_F(FormsTest, ShownFormsKeepTheirTitleBarOnTheScreen) {
  const TRect Work = Screen->WorkAreaRect();
  const int Caption = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  struct Row {
    const char* Case;
    TPosition Position;
    TFormBorderStyle Border;
    TRect Bounds;
    int WantTop;
  };
  const Row Rows[] = {
      {"designed at the top", poDesigned, bsSizeable, Rect(0, 0, 300, 200), Work.Top + Caption},
      {"designed lower", poDesigned, bsSizeable, Rect(0, 100, 300, 300), 100},
      {"centred, as tall as the screen", poScreenCenter, bsDialog,
       Rect(0, 0, 300, Work.Height()), Work.Top + Caption},
      {"no frame", poDesigned, bsNone, Rect(0, 0, 300, 200), Work.Top},
  };
  for (const Row& R : Rows) {
    TForm Form(nullptr);
    Form.SetBorderStyle(R.Border);
    Form.SetPosition(R.Position);
    Form.SetBounds(R.Bounds.Left, R.Bounds.Top, R.Bounds.Width(), R.Bounds.Height());
    Form.Show();
    // The window system may shift the frame by its border (offscreen: 2 pixels).
    EXPECT_NEAR(Form.Top(), R.WantTop, 2) << R.Case;
    EXPECT_GE(Form.Left(), Work.Left - 2) << R.Case;
    Form.Hide();
  }
}

// A form designed larger than the screen it opens on starts fitted into the work area with its
// frame (on a 1024x768 screen, a 1214x817 window); maximised it covers the work area (without a
// frame: the whole screen), and back to normal it takes its bounds again.
TEST_F(FormsTest, FormsStartFittedIntoTheScreenAndMaximiseOntoIt) {
  Screen->SetMonitorsForTests({{Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 740)}});
  const int Side = GetSystemMetrics(SM_CXFRAME), Frame = GetSystemMetrics(SM_CYFRAME);
  const int Above = GetSystemMetrics(SM_CYCAPTION) + Frame;
  {
    TForm Form(nullptr);
    Form.SetPosition(poScreenCenter);
    Form.SetClientSize(1214, 817);
    Form.Show();
    EXPECT_EQ(Form.Width(), 1024 - 2 * Side);
    EXPECT_EQ(Form.Height(), 740 - Above - 2 * Frame);
    EXPECT_EQ(Form.Left(), Side);
    EXPECT_EQ(Form.Top(), Above);
    const TRect Normal = Rect(100, 120, 400, 300);
    Form.SetBoundsRect(Normal);
    Form.SetWindowState(wsMaximized);
    EXPECT_EQ(Form.BoundsRect(), Rect(Side, Above, 1024 - Side, 740 - 2 * Frame));
    Form.SetWindowState(wsNormal);
    EXPECT_EQ(Form.BoundsRect(), Normal);
    Form.SetBorderStyle(bsNone);
    Form.SetWindowState(wsMaximized);
    EXPECT_EQ(Form.BoundsRect(), Rect(0, 0, 1024, 768)) << "no frame: the whole screen";
    Form.SetWindowState(wsNormal);
    EXPECT_EQ(Form.BoundsRect(), Normal);
    Form.Hide();
  }
  {
    TForm Form(nullptr);   // asked to show maximised
    Form.SetWindowState(wsMaximized);
    Form.Show();
    EXPECT_EQ(Form.BoundsRect(), Rect(Side, Above, 1024 - Side, 740 - 2 * Frame));
    Form.Hide();
  }
  Screen->SetMonitorsForTests({});
}

// A child window hidden before its form first shows stays hidden (the window system shows a new
// window's children with it unless told otherwise); a shown one shows, and the hidden one shows
// once made visible.
TEST_F(FormsTest, AChildHiddenBeforeItsFormFirstShowsStaysHidden) {
  Application->Initialize();
  TForm Form(nullptr);
  auto* Hidden = new TPanel(&Form);
  Hidden->SetParent(&Form);
  Hidden->SetVisible(false);
  auto* Shown = new TPanel(&Form);
  Shown->SetParent(&Form);
  Form.Show();
  auto Widget = [](TWinControl* C) { return static_cast<QWidget*>(C->Surface()); };
  ASSERT_NE(Widget(Hidden), nullptr);
  EXPECT_FALSE(Widget(Hidden)->isVisible());
  EXPECT_TRUE(Widget(Shown)->isVisible());
  Hidden->SetVisible(true);
  EXPECT_TRUE(Widget(Hidden)->isVisible());
  Form.Hide();
}

// A form whose window is made anew (a new border) gives the focus back to the control that had
// it: the keys typed next reach it.
TEST_F(FormsTest, TheFocusStaysOnItsControlWhenTheFormsWindowIsMadeAnew) {
  TForm Form(nullptr);
  auto* Edit = new TEdit(&Form);
  Edit->SetParent(&Form);
  Form.Show();
  Edit->SetFocus();
  ASSERT_EQ(GetFocus(), Edit);
  Form.SetBorderStyle(bsNone);
  EXPECT_EQ(GetFocus(), Edit);
  Form.Hide();
}

TEST_F(FormsTest, AFormPlacingItselfElsewhereWhenMovedDoesNotChaseItsWindow) {
  struct TShiftingForm : TForm {
    using TForm::TForm;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override {
      ++Calls;
      TForm::SetBounds(ALeft + 1, ATop, AWidth, AHeight);
    }
    int Calls = 0;
  };
  Application->Initialize();
  TShiftingForm Form(nullptr);
  Form.Show();
  auto* Window = static_cast<QWidget*>(Form.Surface());
  ASSERT_NE(Window, nullptr);
  // The system moves a window once it is mapped; before that the form's place holds.
  for (time_room::TBound Bound(2500); !Window->testAttribute(Qt::WA_Mapped) && !Bound.Passed();)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  ASSERT_TRUE(Window->testAttribute(Qt::WA_Mapped));
  Form.Calls = 0;
  // move() places the frame; the form follows its window's own place, inside the frame.
  const int FrameLeft = Window->geometry().x() - Window->frameGeometry().x();
  Window->move(200, 150);
  EXPECT_EQ(Form.Calls, 1);
  EXPECT_EQ(Form.Left(), 200 + FrameLeft + 1);
  Form.Hide();
}

TEST_F(FormsTest, RendersAFormToPng) {
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 200, 120);
  auto* Button = new TOkButton(&Form);
  Button->SetParent(&Form);
  Button->SetBounds(110, 85, 80, 25);
  auto* Panel = new TCustomControl(&Form);
  Panel->SetParent(&Form);
  Panel->SetBounds(10, 10, 180, 60);
  Panel->SetBorderStyle(bsSingle);
  Panel->SetColor(clWindow);
  const String File = u"controls-form.png";
  SaveControlToPng(&Form, File);
  std::ifstream In("controls-form.png", std::ios::binary);
  std::stringstream Bytes;
  Bytes << In.rdbuf();
  TBitmap Image;
  Image.LoadFromBytes(Bytes.str());
  ASSERT_EQ(Image.Width(), 200);
  // The form's face, the panel's white inside its sunken edge, the edge's shadow.
  EXPECT_EQ(Image.PixelRGB(5, 5), ColorToRGB(clBtnFace));
  EXPECT_EQ(Image.PixelRGB(50, 40), ColorToRGB(clWindow));
  EXPECT_EQ(Image.PixelRGB(10, 10), ColorToRGB(clBtnShadow));
}

// An OnPaint that raises leaves the form's canvas detached from the paint target, which goes away
// with the paint; the next paint draws as usual.
TEST_F(FormsTest, ThrowingOnPaintLeavesTheCanvasDetached) {
  TForm Form(nullptr);
  Form.SetBounds(0, 0, 60, 40);
  bool Raise = true;
  Form.SetOnPaint([&](TObject*) {
    Form.Canvas()->Brush()->SetColor(clRed);
    Form.Canvas()->FillRect(TRect{0, 0, 10, 10});
    if (Raise) throw Exception(u"paint failed");
  });
  TBitmap Image;
  EXPECT_THROW(RenderControl(&Form, Image), Exception);
  EXPECT_EQ(Form.Canvas()->Device(), nullptr);
  Raise = false;
  RenderControl(&Form, Image);
  EXPECT_EQ(Form.Canvas()->Device(), nullptr);
  EXPECT_EQ(Image.PixelRGB(5, 5), ColorToRGB(clRed));
}

}  // namespace

// Without a display the X11 platform must end in EOSError, never in the platform's abort;
// other platforms (offscreen in the tests) are not checked.
TEST(ApplicationDisplay, CheckDisplayRaisesWithoutAnXServer) {
  struct TEnvCase {
    const char* Platform;   // nullptr: unset
    const char* Display;    // nullptr: unset
    const char16_t* Message;  // nullptr: no error
  };
  const TEnvCase Cases[] = {
      {nullptr, nullptr, u"Нет графического дисплея: переменная DISPLAY не задана"},
      {"xcb", "", u"Нет графического дисплея: переменная DISPLAY не задана"},
      {"xcb", ":97531", u"Нет графического дисплея: нет связи с X-сервером :97531"},
      {"offscreen", nullptr, nullptr},
  };
  auto Saved = [](const char* Name) {
    const char* V = std::getenv(Name);
    return V ? std::optional<std::string>(V) : std::nullopt;
  };
  const auto OldPlatform = Saved("QT_QPA_PLATFORM"), OldDisplay = Saved("DISPLAY");
  auto Put = [](const char* Name, const char* Value) {
    if (Value) setenv(Name, Value, 1); else unsetenv(Name);
  };
  for (const TEnvCase& Case : Cases) {
    Put("QT_QPA_PLATFORM", Case.Platform);
    Put("DISPLAY", Case.Display);
    if (!Case.Message) {
      EXPECT_NO_THROW(TApplication::CheckDisplay()) << Case.Platform;
      continue;
    }
    try {
      TApplication::CheckDisplay();
      ADD_FAILURE() << "no error for display " << (Case.Display ? Case.Display : "(unset)");
    } catch (const EOSError& E) {
      EXPECT_EQ(E.Message(), Case.Message);
    }
  }
  Put("QT_QPA_PLATFORM", OldPlatform ? OldPlatform->c_str() : nullptr);
  Put("DISPLAY", OldDisplay ? OldDisplay->c_str() : nullptr);
}

// The platform's dialogs speak Russian, and the title names the program to the window system.
// In a child process: the platform's application object made here would outlive this test.
// The child starts the test program afresh: a forked one would share an X connection an earlier
// test opened, and wait on it for ever.
TEST(ApplicationDisplay, PlatformTextsInRussianAndTheTitleAsApplicationName) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InitControls();
        Application->Initialize();
        Application->SetTitle(u"V o r e n t a");
        const bool Named = QCoreApplication::applicationName() == QStringLiteral("V o r e n t a");
        const bool Russian = QCoreApplication::translate("QPlatformTheme", "Cancel") ==
                             QStringLiteral("Отмена");
        std::exit(Named && Russian ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
