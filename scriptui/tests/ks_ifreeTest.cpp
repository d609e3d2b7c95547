// ks_ifreeTest.cpp - frees a script asks for while an event of the object runs, and handlers
// shared by several events: a put-off free waits for the last event of the object to return,
// whatever message loops the handler turns (ProcessMessages, a modal form, a timer's tick, a
// message box under X), and is dropped when the object goes another way first; a procedure
// serving two events is not entered again while it runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>

#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Snapshot.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/tests/support/XInput.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "script/tests/ks_TestHost.h"
#include "scriptui/ks_ievents.h"
#include "scriptui/ks_iformsrtti.h"

namespace {

const char16_t* const kLanguages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};

struct FreeScript : ::testing::Test {
  void SetUp() override {
    InitControls();
    ksRegisterUIModules();
  }
  // Runs Text in Language in a new script with Out(v) and the forms and dialogs modules.
  std::string Run(const String& Language, const String& Text) {
    Host = std::make_unique<TksTestHost>(Language);
    return Host->Run(Text);
  }
  std::string Call(const String& Name) {
    Host->Output.clear();
    Host->Script->CallFunction(Name);
    return StringToUtf8(Host->Output);
  }

  std::unique_ptr<TksTestHost> Host;
};

// Kill frees the edit's form and turns the loop inside the edit's OnChange; Queue frees a form
// whose OnDestroy turns the loop, and the main block frees that form first.
const char16_t* const kPumpingHandlers[] = {
    u"var f, g: TForm; e, d: TEdit;\r\n"
    u"procedure Kill(Sender: TObject); begin f.Free; Application.ProcessMessages; Out('pumped ' + e.Name) end;\r\n"
    u"procedure Queue(Sender: TObject); begin g.Free; Out('queued') end;\r\n"
    u"procedure Dying(Sender: TObject); begin Application.ProcessMessages; Out('dying') end;\r\n"
    u"procedure Gone; begin try Out(f.Name) except Out('gone') end end;\r\n"
    u"begin f := TForm.Create(nil); e := TEdit.Create(f); e.Name := 'E'; e.Parent := f; e.OnChange := 'Kill';\r\n"
    u"  e.Text := 'x'; Out('after ' + e.Text);\r\n"
    u"  g := TForm.Create(nil); d := TEdit.Create(g); d.Parent := g; g.OnDestroy := 'Dying'; d.OnChange := 'Queue';\r\n"
    u"  d.Text := 'y'; g.Free; Out('freed') end.",
    u"TForm f, g; TEdit e, d;\r\n"
    u"void Kill(TObject Sender) { f.Free(); Application.ProcessMessages(); Out(\"pumped \" + e.Name); }\r\n"
    u"void Queue(TObject Sender) { g.Free(); Out(\"queued\"); }\r\n"
    u"void Dying(TObject Sender) { Application.ProcessMessages(); Out(\"dying\"); }\r\n"
    u"void Gone() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n"
    u"{ f = TForm.Create(nil); e = TEdit.Create(f); e.Name = \"E\"; e.Parent = f; e.OnChange = \"Kill\";\r\n"
    u"  e.Text = \"x\"; Out(\"after \" + e.Text);\r\n"
    u"  g = TForm.Create(nil); d = TEdit.Create(g); d.Parent = g; g.OnDestroy = \"Dying\"; d.OnChange = \"Queue\";\r\n"
    u"  d.Text = \"y\"; g.Free(); Out(\"freed\"); }",
    u"var f, g, e, d;\r\n"
    u"function Kill(Sender) { f.Free(); Application.ProcessMessages(); Out(\"pumped \" + e.Name); }\r\n"
    u"function Queue(Sender) { g.Free(); Out(\"queued\"); }\r\n"
    u"function Dying(Sender) { Application.ProcessMessages(); Out(\"dying\"); }\r\n"
    u"function Gone() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n"
    u"f = TForm.Create(nil); e = TEdit.Create(f); e.Name = \"E\"; e.Parent = f; e.OnChange = \"Kill\";\r\n"
    u"e.Text = \"x\"; Out(\"after \" + e.Text);\r\n"
    u"g = TForm.Create(nil); d = TEdit.Create(g); d.Parent = g; g.OnDestroy = \"Dying\"; d.OnChange = \"Queue\";\r\n"
    u"d.Text = \"y\"; g.Free(); Out(\"freed\");",
    u"Dim f, g, e, d\r\n"
    u"Sub Kill(Sender)\r\n  f.Free\r\n  Application.ProcessMessages\r\n  Out(\"pumped \" & e.Name)\r\nEnd Sub\r\n"
    u"Sub Queue(Sender)\r\n  g.Free\r\n  Out(\"queued\")\r\nEnd Sub\r\n"
    u"Sub Dying(Sender)\r\n  Application.ProcessMessages\r\n  Out(\"dying\")\r\nEnd Sub\r\n"
    u"Sub Gone\r\n  Try\r\n    Out(f.Name)\r\n  Catch\r\n    Out(\"gone\")\r\n  End Try\r\nEnd Sub\r\n"
    u"f = TForm.Create(nil)\r\ne = TEdit.Create(f)\r\ne.Name = \"E\"\r\ne.Parent = f\r\ne.OnChange = \"Kill\"\r\n"
    u"e.Text = \"x\"\r\nOut(\"after \" & e.Text)\r\n"
    u"g = TForm.Create(nil)\r\nd = TEdit.Create(g)\r\nd.Parent = g\r\ng.OnDestroy = \"Dying\"\r\nd.OnChange = \"Queue\"\r\n"
    u"d.Text = \"y\"\r\ng.Free\r\nOut(\"freed\")",
};

// Hostile frees: the form running ShowModal freed by its own button, a form freed from the tick
// of a timer it owns while the tick turns the loop.
struct THostileCase {
  const char* Name;
  const char16_t* Program;
  const char* Expected;
  const char* AfterPumping;  // the output once the loop turned a few times
};
const THostileCase kHostile[] = {
    {"inside ShowModal",
     u"var f: TForm; b: TButton;\r\n"
     u"procedure Kill(Sender: TObject); begin f.Free; Application.ProcessMessages; Out('pumped ' + b.Name); f.ModalResult := mrOk end;\r\n"
     u"procedure Gone; begin try Out(f.Name) except Out('gone') end end;\r\n"
     u"begin f := TForm.Create(nil); b := TButton.Create(f); b.Name := 'B'; b.Parent := f; b.OnClick := 'Kill';\r\n"
     u"  Out(f.ShowModal); Out('shown ' + b.Name) end.",
     "pumped B 1 shown B", "pumped B 1 shown B"},
    {"inside a timer's tick",
     u"var f: TForm; t: TTimer;\r\n"
     u"procedure Tick(Sender: TObject); begin t.Enabled := False; f.Free; Application.ProcessMessages; Out('ticked ' + t.Name) end;\r\n"
     u"procedure Gone; begin try Out(f.Name) except Out('gone') end end;\r\n"
     u"begin f := TForm.Create(nil); f.Name := 'F'; t := TTimer.Create(f); t.Name := 'T'; t.Interval := 100; t.OnTimer := 'Tick';\r\n"
     u"  t.Enabled := True; f.Show end.",
     "", "ticked T"},
};

// Runs the cases; each mismatch is printed. Exits with the number of mismatches.
[[noreturn]] void RunPumpingCases(FreeScript& T) {
  int Failed = 0;
  auto Check = [&](const std::string& What, const std::string& Got, const std::string& Want) {
    if (Got == Want) return;
    std::fprintf(stderr, "%s: got \"%s\", expected \"%s\"\n", What.c_str(), Got.c_str(), Want.c_str());
    ++Failed;
  };
  for (int L = 0; L < 4; ++L) {
    const std::string Name = StringToUtf8(kLanguages[L]);
    const int Forms = Screen->FormCount();
    Check(Name, T.Run(kLanguages[L], kPumpingHandlers[L]), "pumped E after x queued dying freed");
    Application->ProcessMessages();
    Check(Name + " then", T.Call(u"Gone"), "gone");
    Check(Name + " forms", std::to_string(Screen->FormCount()), std::to_string(Forms));
  }
  UseTestClock(true);
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) {
    for (int I = 0; I < Form->ControlCount(); ++I)
      if (auto* B = dynamic_cast<TButton*>(Form->Controls(I))) B->Click();
  });
  for (const THostileCase& C : kHostile) {
    const int Forms = Screen->FormCount();
    Check(C.Name, T.Run(u"PascalScript", C.Program), C.Expected);
    for (int I = 0; I < 4; ++I) {
      AdvanceTestClock(100);
      Application->ProcessMessages();
    }
    Check(std::string(C.Name) + " pumped", StringToUtf8(T.Host->Output), C.AfterPumping);
    Check(std::string(C.Name) + " then", T.Call(u"Gone"), "gone");
    Check(std::string(C.Name) + " forms", std::to_string(Screen->FormCount()), std::to_string(Forms));
  }
  TCustomForm::SetModalHookForTests(nullptr);
  UseTestClock(false);
  T.Host.reset();
  std::fflush(stderr);
  std::_Exit(Failed);
}

}  // namespace

// In a child process: a free running under the handler that asked for it ends the process.
TEST_F(FreeScript, AFreeInAnEventWaitsForTheEventWhateverLoopsTheHandlerTurns) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunPumpingCases(*this), ::testing::ExitedWithCode(0), "");
}

namespace {

// One procedure serves the edit's and the memo's OnChange; for the edit it changes the memo.
const char16_t* const kSharedHandler[] = {
    u"var f: TForm; e: TEdit; m: TMemo;\r\n"
    u"procedure Changed(Sender: TObject); var who: String; begin who := TComponent(Sender).Name; Out('enter ' + who);\r\n"
    u"  if Sender = e then m.Text := 'x'; Out('leave ' + who + ' ' + TComponent(Sender).Name) end;\r\n"
    u"begin f := TForm.Create(nil); e := TEdit.Create(f); e.Name := 'Edit1'; e.Parent := f; m := TMemo.Create(f);\r\n"
    u"  m.Name := 'Memo1'; m.Parent := f; e.OnChange := 'Changed'; m.OnChange := 'Changed'; e.Text := 'y';\r\n"
    u"  Out(m.Text); f.Free end.",
    u"TForm f; TEdit e; TMemo m;\r\n"
    u"void Changed(TObject Sender) { string who = TComponent(Sender).Name; Out(\"enter \" + who);\r\n"
    u"  if (Sender == e) m.Text = \"x\"; Out(\"leave \" + who + \" \" + TComponent(Sender).Name); }\r\n"
    u"{ f = TForm.Create(nil); e = TEdit.Create(f); e.Name = \"Edit1\"; e.Parent = f; m = TMemo.Create(f);\r\n"
    u"  m.Name = \"Memo1\"; m.Parent = f; e.OnChange = \"Changed\"; m.OnChange = \"Changed\"; e.Text = \"y\";\r\n"
    u"  Out(m.Text); f.Free(); }",
    u"var f, e, m;\r\n"
    u"function Changed(Sender) { var who = TComponent(Sender).Name; Out(\"enter \" + who);\r\n"
    u"  if (Sender == e) m.Text = \"x\"; Out(\"leave \" + who + \" \" + TComponent(Sender).Name); }\r\n"
    u"f = TForm.Create(nil); e = TEdit.Create(f); e.Name = \"Edit1\"; e.Parent = f; m = TMemo.Create(f);\r\n"
    u"m.Name = \"Memo1\"; m.Parent = f; e.OnChange = \"Changed\"; m.OnChange = \"Changed\"; e.Text = \"y\";\r\n"
    u"Out(m.Text); f.Free();",
    u"Dim f, e, m\r\n"
    u"Sub Changed(Sender)\r\n  Dim who\r\n  who = TComponent(Sender).Name\r\n  Out(\"enter \" & who)\r\n"
    u"  If Sender = e Then m.Text = \"x\"\r\n  Out(\"leave \" & who & \" \" & TComponent(Sender).Name)\r\nEnd Sub\r\n"
    u"f = TForm.Create(nil)\r\ne = TEdit.Create(f)\r\ne.Name = \"Edit1\"\r\ne.Parent = f\r\nm = TMemo.Create(f)\r\n"
    u"m.Name = \"Memo1\"\r\nm.Parent = f\r\ne.OnChange = \"Changed\"\r\nm.OnChange = \"Changed\"\r\ne.Text = \"y\"\r\n"
    u"Out(m.Text)\r\nf.Free",
};

}  // namespace

// The memo's event comes while the procedure runs for the edit's: it is not run, and the
// edit's run goes on with its own Sender and locals.
TEST_F(FreeScript, AProcedureServingTwoEventsIsNotEnteredAgain) {
  for (int L = 0; L < 4; ++L)
    EXPECT_EQ(Run(kLanguages[L], kSharedHandler[L]), "enter Edit1 leave Edit1 Edit1 x") << StringToUtf8(kLanguages[L]);
}

// Under X with the platform's own message box: the handler frees its form and shows a box; the
// form stays while the box shows, and goes once the box is answered (a click on its button)
// and the handler has returned. A screenshot of the box goes to $VORENTA_SCREENSHOT_DIR.
TEST_F(FreeScript, UnderXAFormFreedBeforeAMessageBoxStaysUntilTheHandlerReturns) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb" || !xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  UseTestClock(false);
  Application->Initialize();
  ASSERT_EQ(Run(u"PascalScript",
                u"var f: TForm; e: TEdit;\r\n"
                u"procedure Kill(Sender: TObject); begin f.Free; ShowMessage('Форма закрыта'); Out('answered ' + e.Name) end;\r\n"
                u"procedure Gone; begin try Out(f.Name) except Out('gone') end end;\r\n"
                u"procedure Change; begin e.Text := 'x' end;\r\n"
                u"begin f := TForm.Create(nil); f.Caption := 'Script form'; e := TEdit.Create(f); e.Name := 'E';\r\n"
                u"  e.Parent := f; e.OnChange := 'Kill'; f.Show end."),
            "");
  const int Forms = Screen->FormCount();
  bool FormWhileBox = false, TimedOut = false;
  QElapsedTimer Clock;
  Clock.start();
  auto Box = [] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); };
  xinput::TWhenReady Answer([&] { return (Box() && Box()->isVisible()) || Clock.elapsed() > 30000; },
                            [&] {
                              QMessageBox* B = Box();
                              if (!B) {
                                TimedOut = true;
                                return;
                              }
                              FormWhileBox = Screen->FormCount() == Forms;
                              // The box over the form, for looking at ($VORENTA_SCREENSHOT_DIR, else
                              // the temporary folder).
                              const char* Dir = std::getenv("VORENTA_SCREENSHOT_DIR");
                              const std::filesystem::path Shot =
                                  (Dir ? std::filesystem::path(Dir) : std::filesystem::temp_directory_path()) /
                                  "script-free-message-box.png";
                              SaveScreenToPng(Utf8ToString(Shot.string()));
                              QAbstractButton* Ok = B->buttons().value(0);
                              const QPoint Centre = Ok->mapToGlobal(Ok->rect().center());
                              xinput::Click({Centre.x(), Centre.y()});
                              xinput::WaitFor([&] { return !Box(); }, 10000);
                              if (Box()) {
                                TimedOut = true;
                                Box()->reject();
                              }
                            });
  EXPECT_EQ(Call(u"Change"), "answered E");
  EXPECT_FALSE(TimedOut);
  EXPECT_TRUE(Answer.Ran());
  EXPECT_TRUE(FormWhileBox);
  EXPECT_TRUE(xinput::WaitFor([&] { return Screen->FormCount() == Forms - 1; }));
  EXPECT_EQ(Call(u"Gone"), "gone");
}
