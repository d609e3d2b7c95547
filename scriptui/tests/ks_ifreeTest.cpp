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
#include "platform/controls/Menus.h"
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

// Kill frees the edit's form and turns the loop inside the edit's OnChange: the form stays until
// the text is set; Queue frees a form whose OnDestroy turns the loop twice: one free.
const char16_t* const kPumpingHandlers[] = {
    u"var f, g: TForm; e, d: TEdit;\r\n"
    u"procedure Kill(Sender: TObject); begin f.Free; Application.ProcessMessages; Out('pumped ' + e.Name) end;\r\n"
    u"procedure Queue(Sender: TObject); begin g.Free; g.Free; Out('queued') end;\r\n"
    u"procedure Dying(Sender: TObject); begin Application.ProcessMessages; Out('dying') end;\r\n"
    u"procedure Gone; begin try Out(f.Name) except Out('gone') end end;\r\n"
    u"begin f := TForm.Create(nil); e := TEdit.Create(f); e.Name := 'E'; e.Parent := f; e.OnChange := 'Kill';\r\n"
    u"  e.Text := 'x'; Gone;\r\n"
    u"  g := TForm.Create(nil); d := TEdit.Create(g); d.Parent := g; g.OnDestroy := 'Dying'; d.OnChange := 'Queue';\r\n"
    u"  d.Text := 'y'; Out('freed') end.",
    u"TForm f, g; TEdit e, d;\r\n"
    u"void Kill(TObject Sender) { f.Free(); Application.ProcessMessages(); Out(\"pumped \" + e.Name); }\r\n"
    u"void Queue(TObject Sender) { g.Free(); g.Free(); Out(\"queued\"); }\r\n"
    u"void Dying(TObject Sender) { Application.ProcessMessages(); Out(\"dying\"); }\r\n"
    u"void Gone() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n"
    u"{ f = TForm.Create(nil); e = TEdit.Create(f); e.Name = \"E\"; e.Parent = f; e.OnChange = \"Kill\";\r\n"
    u"  e.Text = \"x\"; Gone();\r\n"
    u"  g = TForm.Create(nil); d = TEdit.Create(g); d.Parent = g; g.OnDestroy = \"Dying\"; d.OnChange = \"Queue\";\r\n"
    u"  d.Text = \"y\"; Out(\"freed\"); }",
    u"var f, g, e, d;\r\n"
    u"function Kill(Sender) { f.Free(); Application.ProcessMessages(); Out(\"pumped \" + e.Name); }\r\n"
    u"function Queue(Sender) { g.Free(); g.Free(); Out(\"queued\"); }\r\n"
    u"function Dying(Sender) { Application.ProcessMessages(); Out(\"dying\"); }\r\n"
    u"function Gone() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n"
    u"f = TForm.Create(nil); e = TEdit.Create(f); e.Name = \"E\"; e.Parent = f; e.OnChange = \"Kill\";\r\n"
    u"e.Text = \"x\"; Gone();\r\n"
    u"g = TForm.Create(nil); d = TEdit.Create(g); d.Parent = g; g.OnDestroy = \"Dying\"; d.OnChange = \"Queue\";\r\n"
    u"d.Text = \"y\"; Out(\"freed\");",
    u"Dim f, g, e, d\r\n"
    u"Sub Kill(Sender)\r\n  f.Free\r\n  Application.ProcessMessages\r\n  Out(\"pumped \" & e.Name)\r\nEnd Sub\r\n"
    u"Sub Queue(Sender)\r\n  g.Free\r\n  g.Free\r\n  Out(\"queued\")\r\nEnd Sub\r\n"
    u"Sub Dying(Sender)\r\n  Application.ProcessMessages\r\n  Out(\"dying\")\r\nEnd Sub\r\n"
    u"Sub Gone\r\n  Try\r\n    Out(f.Name)\r\n  Catch\r\n    Out(\"gone\")\r\n  End Try\r\nEnd Sub\r\n"
    u"f = TForm.Create(nil)\r\ne = TEdit.Create(f)\r\ne.Name = \"E\"\r\ne.Parent = f\r\ne.OnChange = \"Kill\"\r\n"
    u"e.Text = \"x\"\r\nGone\r\n"
    u"g = TForm.Create(nil)\r\nd = TEdit.Create(g)\r\nd.Parent = g\r\ng.OnDestroy = \"Dying\"\r\nd.OnChange = \"Queue\"\r\n"
    u"d.Text = \"y\"\r\nOut(\"freed\")",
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
     u"  Out(f.ShowModal); Gone end.",
     "pumped B 1 gone", "pumped B 1 gone"},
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
    Check(Name, T.Run(kLanguages[L], kPumpingHandlers[L]), "pumped E gone queued dying freed");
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

namespace {

// A form g owns the form f with a button, a popup menu with one item and a timer. FreeIt frees
// f (how 0), closes it with caFree (how 1) or frees its owner g (how 2), then turns the loop;
// the Arm... procedures bind the handler that calls it to the button's click, the menu's
// OnPopup or the timer's tick.
const char16_t* const kFormUnderUse[] = {
    u"var g, f: TForm; b: TButton; p: TPopupMenu; i: TMenuItem; t: TTimer; how: Integer;\r\n"
    u"procedure Make(AHow: Integer); begin how := AHow; g := TForm.Create(nil); f := TForm.Create(g);\r\n"
    u"  f.Name := 'ScriptForm'; f.OnClose := 'Closing'; f.SetBounds(100, 100, 300, 200);\r\n"
    u"  b := TButton.Create(f); b.Name := 'B'; b.Parent := f; b.SetBounds(10, 10, 80, 25);\r\n"
    u"  p := TPopupMenu.Create(f); p.Name := 'P'; f.PopupMenu := p; i := TMenuItem.Create(f); i.Name := 'I';\r\n"
    u"  i.Caption := 'Пункт'; i.OnClick := 'Chosen'; t := TTimer.Create(f); t.Name := 'T'; t.Enabled := False;\r\n"
    u"  t.Interval := 10 end;\r\n"
    u"procedure FreeIt; begin if how = 0 then f.Free; if how = 1 then f.Close; if how = 2 then g.Free;\r\n"
    u"  Application.ProcessMessages end;\r\n"
    u"procedure Closing(Sender: TObject; var Action: Integer); begin Action := caFree end;\r\n"
    u"procedure Clicked(Sender: TObject); begin FreeIt; Out('clicked ' + b.Name); f.ModalResult := mrOk end;\r\n"
    u"procedure Popped(Sender: TObject); begin FreeIt; Out('popped ' + p.Name) end;\r\n"
    u"procedure Ticked(Sender: TObject); begin t.Enabled := False; FreeIt; Out('ticked ' + t.Name) end;\r\n"
    u"procedure Chosen(Sender: TObject); begin Out('chosen ' + i.Name) end;\r\n"
    u"procedure ArmClick; begin b.OnClick := 'Clicked' end;\r\n"
    u"procedure ArmPopup; begin p.OnPopup := 'Popped' end;\r\n"
    u"procedure ArmTimer; begin t.OnTimer := 'Ticked'; t.Enabled := True end;\r\n"
    u"procedure ShowIt; begin f.Show end;\r\n"
    u"procedure ShowModally; begin Out(f.ShowModal) end;\r\n"
    u"procedure Gone; begin try Out(f.Name) except Out('gone') end end;\r\n"
    u"begin end.",
    u"TForm g, f; TButton b; TPopupMenu p; TMenuItem i; TTimer t; int how;\r\n"
    u"void Make(int AHow) { how = AHow; g = TForm.Create(nil); f = TForm.Create(g);\r\n"
    u"  f.Name = \"ScriptForm\"; f.OnClose = \"Closing\"; f.SetBounds(100, 100, 300, 200);\r\n"
    u"  b = TButton.Create(f); b.Name = \"B\"; b.Parent = f; b.SetBounds(10, 10, 80, 25);\r\n"
    u"  p = TPopupMenu.Create(f); p.Name = \"P\"; f.PopupMenu = p; i = TMenuItem.Create(f); i.Name = \"I\";\r\n"
    u"  i.Caption = \"Пункт\"; i.OnClick = \"Chosen\"; t = TTimer.Create(f); t.Name = \"T\"; t.Enabled = false;\r\n"
    u"  t.Interval = 10; }\r\n"
    u"void FreeIt() { if (how == 0) f.Free(); if (how == 1) f.Close(); if (how == 2) g.Free();\r\n"
    u"  Application.ProcessMessages(); }\r\n"
    u"void Closing(TObject Sender, int &Action) { Action = caFree; }\r\n"
    u"void Clicked(TObject Sender) { FreeIt(); Out(\"clicked \" + b.Name); f.ModalResult = mrOk; }\r\n"
    u"void Popped(TObject Sender) { FreeIt(); Out(\"popped \" + p.Name); }\r\n"
    u"void Ticked(TObject Sender) { t.Enabled = false; FreeIt(); Out(\"ticked \" + t.Name); }\r\n"
    u"void Chosen(TObject Sender) { Out(\"chosen \" + i.Name); }\r\n"
    u"void ArmClick() { b.OnClick = \"Clicked\"; }\r\n"
    u"void ArmPopup() { p.OnPopup = \"Popped\"; }\r\n"
    u"void ArmTimer() { t.OnTimer = \"Ticked\"; t.Enabled = true; }\r\n"
    u"void ShowIt() { f.Show(); }\r\n"
    u"void ShowModally() { Out(f.ShowModal()); }\r\n"
    u"void Gone() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n"
    u"{ }",
    u"var g, f, b, p, i, t, how;\r\n"
    u"function Make(AHow) { how = AHow; g = TForm.Create(nil); f = TForm.Create(g);\r\n"
    u"  f.Name = \"ScriptForm\"; f.OnClose = \"Closing\"; f.SetBounds(100, 100, 300, 200);\r\n"
    u"  b = TButton.Create(f); b.Name = \"B\"; b.Parent = f; b.SetBounds(10, 10, 80, 25);\r\n"
    u"  p = TPopupMenu.Create(f); p.Name = \"P\"; f.PopupMenu = p; i = TMenuItem.Create(f); i.Name = \"I\";\r\n"
    u"  i.Caption = \"Пункт\"; i.OnClick = \"Chosen\"; t = TTimer.Create(f); t.Name = \"T\"; t.Enabled = false;\r\n"
    u"  t.Interval = 10; }\r\n"
    u"function FreeIt() { if (how == 0) f.Free(); if (how == 1) f.Close(); if (how == 2) g.Free();\r\n"
    u"  Application.ProcessMessages(); }\r\n"
    u"function Closing(Sender, &Action) { Action = caFree; }\r\n"
    u"function Clicked(Sender) { FreeIt(); Out(\"clicked \" + b.Name); f.ModalResult = mrOk; }\r\n"
    u"function Popped(Sender) { FreeIt(); Out(\"popped \" + p.Name); }\r\n"
    u"function Ticked(Sender) { t.Enabled = false; FreeIt(); Out(\"ticked \" + t.Name); }\r\n"
    u"function Chosen(Sender) { Out(\"chosen \" + i.Name); }\r\n"
    u"function ArmClick() { b.OnClick = \"Clicked\"; }\r\n"
    u"function ArmPopup() { p.OnPopup = \"Popped\"; }\r\n"
    u"function ArmTimer() { t.OnTimer = \"Ticked\"; t.Enabled = true; }\r\n"
    u"function ShowIt() { f.Show(); }\r\n"
    u"function ShowModally() { Out(f.ShowModal()); }\r\n"
    u"function Gone() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n",
    u"Dim g, f, b, p, i, t, how\r\n"
    u"Sub Make(AHow)\r\n  how = AHow\r\n  g = TForm.Create(nil)\r\n  f = TForm.Create(g)\r\n"
    u"  f.Name = \"ScriptForm\"\r\n  f.OnClose = \"Closing\"\r\n  f.SetBounds(100, 100, 300, 200)\r\n"
    u"  b = TButton.Create(f)\r\n  b.Name = \"B\"\r\n  b.Parent = f\r\n  b.SetBounds(10, 10, 80, 25)\r\n"
    u"  p = TPopupMenu.Create(f)\r\n  p.Name = \"P\"\r\n  f.PopupMenu = p\r\n  i = TMenuItem.Create(f)\r\n"
    u"  i.Name = \"I\"\r\n  i.Caption = \"Пункт\"\r\n  i.OnClick = \"Chosen\"\r\n  t = TTimer.Create(f)\r\n"
    u"  t.Name = \"T\"\r\n  t.Enabled = False\r\n  t.Interval = 10\r\nEnd Sub\r\n"
    u"Sub FreeIt\r\n  If how = 0 Then f.Free\r\n  If how = 1 Then f.Close\r\n  If how = 2 Then g.Free\r\n"
    u"  Application.ProcessMessages\r\nEnd Sub\r\n"
    u"Sub Closing(Sender, ByRef Action)\r\n  Action = caFree\r\nEnd Sub\r\n"
    u"Sub Clicked(Sender)\r\n  FreeIt\r\n  Out(\"clicked \" & b.Name)\r\n  f.ModalResult = mrOk\r\nEnd Sub\r\n"
    u"Sub Popped(Sender)\r\n  FreeIt\r\n  Out(\"popped \" & p.Name)\r\nEnd Sub\r\n"
    u"Sub Ticked(Sender)\r\n  t.Enabled = False\r\n  FreeIt\r\n  Out(\"ticked \" & t.Name)\r\nEnd Sub\r\n"
    u"Sub Chosen(Sender)\r\n  Out(\"chosen \" & i.Name)\r\nEnd Sub\r\n"
    u"Sub ArmClick\r\n  b.OnClick = \"Clicked\"\r\nEnd Sub\r\n"
    u"Sub ArmPopup\r\n  p.OnPopup = \"Popped\"\r\nEnd Sub\r\n"
    u"Sub ArmTimer\r\n  t.OnTimer = \"Ticked\"\r\n  t.Enabled = True\r\nEnd Sub\r\n"
    u"Sub ShowIt\r\n  f.Show\r\nEnd Sub\r\n"
    u"Sub ShowModally\r\n  Out(f.ShowModal)\r\nEnd Sub\r\n"
    u"Sub Gone\r\n  Try\r\n    Out(f.Name)\r\n  Catch\r\n    Out(\"gone\")\r\n  End Try\r\nEnd Sub\r\n",
};
const char* const kFreeKinds[] = {"Free", "Close with caFree", "the owner's Free"};

TCustomForm* ScriptForm() {
  for (int I = 0; I < Screen->FormCount(); ++I)
    if (Screen->Forms(I)->Name() == u"ScriptForm") return Screen->Forms(I);
  return nullptr;
}
template <class T>
T* Part(const char16_t* Name) {
  return dynamic_cast<T*>(ScriptForm()->FindComponent(Name));
}

// The loops a handler of the form runs in: the button clicked, the form's popup menu opened by
// a right click (its OnPopup frees, or the timer's tick while the menu is open) and its item
// chosen, the form's modal loop with the button clicked in it.
struct TLoopCase {
  const char* Name;
  const char16_t* Arm;
  void (*Drive)(FreeScript& T);
  const char* Expected;
};
void RightClickTheForm(FreeScript& T) {
  T.Call(u"ShowIt");
  SimulateClick(ScriptForm(), {200, 150}, mbRight);
}
const TLoopCase kLoops[] = {
    {"a click that pumps", u"ArmClick",
     [](FreeScript& T) {
       T.Call(u"ShowIt");
       SimulateClick(Part<TButton>(u"B"), {5, 5});
     },
     "clicked B"},
    {"the popup menu's OnPopup", u"ArmPopup", RightClickTheForm, "popped P chosen I"},
    {"a timer while the popup menu is open", u"ArmTimer", RightClickTheForm, "ticked T chosen I"},
    {"the modal loop", u"ArmClick", [](FreeScript& T) { T.Call(u"ShowModally"); }, "clicked B 1"},
};

[[noreturn]] void RunLoopsAndFrees(FreeScript& T) {
  int Failed = 0;
  UseTestClock(true);
  // The menu shown is answered as a user would: the timer's tick may come while it is open,
  // then its item is chosen.
  TPopupMenu::SetChooser([](TPopupMenu* Menu, TPoint) {
    AdvanceTestClock(20);
    Application->ProcessMessages();
    return Menu->Items()->Count() > 0 ? Menu->Items()->Items(0) : nullptr;
  });
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) {
    SimulateClick(dynamic_cast<TControl*>(Form->FindComponent(u"B")), {5, 5});
  });
  for (int L = 0; L < 4; ++L)
    for (const TLoopCase& Loop : kLoops)
      for (int How = 0; How < 3; ++How) {
        const std::string Name = StringToUtf8(kLanguages[L]) + ", " + Loop.Name + ", " + kFreeKinds[How];
        std::string Got = T.Run(kLanguages[L], kFormUnderUse[L]);
        const int Forms = Screen->FormCount();
        T.Host->Script->CallFunction(u"Make", VarArrayOf({Variant(How)}));
        Part<TPopupMenu>(u"P")->Items()->Add(Part<TMenuItem>(u"I"));
        T.Host->Script->CallFunction(Loop.Arm, Variant::MakeNull());
        T.Host->Output.clear();
        Loop.Drive(T);
        Got += StringToUtf8(T.Host->Output);
        Application->ProcessMessages();
        Got += " " + T.Call(u"Gone");
        const std::string Want = std::string(Loop.Expected) + " gone";
        const int FormsLeft = Forms + (How == 2 ? 0 : 1);  // the owner g stays unless it was freed
        if (Got != Want || Screen->FormCount() != FormsLeft) {
          std::fprintf(stderr, "%s: got \"%s\", expected \"%s\"; %d forms, expected %d\n", Name.c_str(),
                       Got.c_str(), Want.c_str(), Screen->FormCount(), FormsLeft);
          ++Failed;
        }
      }
  TCustomForm::SetModalHookForTests(nullptr);
  TPopupMenu::SetChooser(nullptr);
  UseTestClock(false);
  T.Host.reset();
  std::fflush(stderr);
  std::_Exit(Failed);
}

}  // namespace

// A form freed, closed with caFree or freed with its owner from a handler running in any loop
// the platform runs for it stays until that loop is over, then goes: in a child process, where
// a free under the running loop ends the process.
TEST_F(FreeScript, AFormFreedInAnyLoopOfItsOwnGoesOnceTheLoopIsOver) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunLoopsAndFrees(*this), ::testing::ExitedWithCode(0), "");
}

// Under X with real input: the form's popup menu opened by a right click, the form freed (by
// the menu's OnPopup, or by a timer's tick while the menu is open; freed, closed with caFree or
// with its owner), and the item then chosen by a click: the item's handler runs on a live form,
// which goes once the menu is done. A screenshot of the open menu goes to
// $VORENTA_SCREENSHOT_DIR.
TEST_F(FreeScript, UnderXAFormFreedWhileItsPopupMenuIsOpenGoesOnceTheItemIsChosen) {
  const char* Platform = std::getenv("QT_QPA_PLATFORM");
  if (!Platform || std::string(Platform) != "xcb" || !xinput::Available()) GTEST_SKIP() << "needs QT_QPA_PLATFORM=xcb";
  UseTestClock(false);
  Application->Initialize();
  for (int L = 0; L < 4; ++L)
    for (const bool ByTimer : {false, true})
      for (int How = 0; How < 3; ++How) {
        SCOPED_TRACE(StringToUtf8(kLanguages[L]) + (ByTimer ? ", a timer" : ", OnPopup") + ", " + kFreeKinds[How]);
        ASSERT_EQ(Run(kLanguages[L], kFormUnderUse[L]), "");
        const int Forms = Screen->FormCount();
        Host->Script->CallFunction(u"Make", VarArrayOf({Variant(How)}));
        Part<TPopupMenu>(u"P")->Items()->Add(Part<TMenuItem>(u"I"));
        if (!ByTimer) Call(u"ArmPopup");
        Call(u"ShowIt");
        TCustomForm* Form = ScriptForm();
        xinput::WaitPainted();
        bool FormWhileOpen = false;
        xinput::TWhenReady Choose([] { return xinput::ShownMenu() != nullptr; },
                                  [&] {
                                    if (ByTimer) {
                                      Host->Script->CallFunction(u"ArmTimer", Variant::MakeNull());
                                      xinput::WaitFor([&] { return Host->Output.find(u"ticked") != String::npos; });
                                    }
                                    FormWhileOpen = Screen->FormCount() == Forms + 2;
                                    const char* Dir = std::getenv("VORENTA_SCREENSHOT_DIR");
                                    const std::filesystem::path Shot =
                                        (Dir ? std::filesystem::path(Dir) : std::filesystem::temp_directory_path()) /
                                        "script-free-popup-menu.png";
                                    SaveScreenToPng(Utf8ToString(Shot.string()));
                                    TPoint At;
                                    if (xinput::MenuItemPoint(xinput::ShownMenu(), "Пункт", At)) xinput::Click(At);
                                  });
        Host->Output.clear();
        xinput::Click(Form->ClientToScreen({200, 150}), 3);
        const int FormsLeft = Forms + (How == 2 ? 0 : 1);  // the owner g stays unless it was freed
        EXPECT_TRUE(xinput::WaitFor([&] { return Screen->FormCount() == FormsLeft; }, 10000));
        EXPECT_TRUE(Choose.Ran());
        EXPECT_TRUE(FormWhileOpen);
        EXPECT_EQ(StringToUtf8(Host->Output), ByTimer ? "ticked T chosen I" : "popped P chosen I");
        EXPECT_EQ(Call(u"Gone"), "gone");
        if (QWidget* Open = static_cast<QWidget*>(xinput::ShownMenu())) Open->close();
      }
}

// The host frees the script from inside a control's event bound to a script routine, after
// the run that bound it: the routine goes on to its end, and the script goes as it returns.
TEST_F(FreeScript, TheHostFreeingTheScriptInItsEventHandlerWaitsForTheHandler) {
  const char16_t* const Programs[] = {
      u"procedure Work(Sender: TObject); begin Out('a'); Quit; Out('b') end;\r\nbegin HostButton.OnClick := 'Work' end.",
      u"void Work(TObject Sender) { Out(\"a\"); Quit(); Out(\"b\"); }\r\n{ HostButton.OnClick = \"Work\"; }",
      u"function Work(Sender) { Out(\"a\"); Quit(); Out(\"b\"); }\r\nHostButton.OnClick = \"Work\";",
      u"Sub Work(Sender)\r\n  Out(\"a\")\r\n  Quit\r\n  Out(\"b\")\r\nEnd Sub\r\nHostButton.OnClick = \"Work\""};
  for (int L = 0; L < 4; ++L) {
    SCOPED_TRACE(StringToUtf8(kLanguages[L]));
    auto Form = std::make_unique<TForm>(nullptr);
    auto* Button = new TButton(Form.get());
    Button->SetParent(Form.get());
    Host = std::make_unique<TksTestHost>(kLanguages[L]);
    auto Token = std::make_shared<int>(0);
    const std::weak_ptr<int> ScriptAlive = Token;
    Host->Script->AddObject(u"HostButton", Button);
    Host->Script->AddMethod(u"procedure Quit", [this, Token](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      Host->Script.reset();
      return Variant(0);
    });
    Token.reset();
    ASSERT_EQ(Host->Run(Programs[L]), "");
    Button->Click();
    EXPECT_TRUE(ScriptAlive.expired());
    EXPECT_EQ(StringToUtf8(Host->Output), "a b");
    EXPECT_FALSE(Button->OnClick());  // the script unbound it as it went
  }
}
