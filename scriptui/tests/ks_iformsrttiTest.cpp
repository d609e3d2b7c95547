// ks_iformsrttiTest.cpp - a form with controls given to a script (AddForm): every adapter
// shape fired by real key and mouse input, KeyPress changing the key, CloseQuery keeping the
// form, ShowModal ended from the script; the members the platform's classes publish (dialogs
// with their option sets and enumerations, check box, memo, canvas, scroll bars, data module
// events) read and set by scripts, and dialog values travelling through the dialog service.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/DataModule.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/WinApi.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "scriptui/ks_ievents.h"
#include "scriptui/ks_iformsrtti.h"

// A form with two child controls, Edit1 and Button1, each owned and parented by the form. The
// form's name, ScriptForm1, is the global name scripts use to reach it once it is added with
// AddForm.
class TScriptForm : public TForm {
  VORENTA_CLASS(TScriptForm, TForm)
public:
  // Created with no owner. Edit1 starts 100 wide at (10,10), which the resize case relies on. The
  // form owns exactly two components, which the Free-refusal case checks through ComponentCount.
  explicit TScriptForm(TComponent* AOwner) : TForm(AOwner) {
    SetName(u"ScriptForm1");
    SetBounds(0, 0, 300, 200);
    Edit1 = new TEdit(this);
    Edit1->SetName(u"Edit1");
    Edit1->SetParent(this);
    Edit1->SetBounds(10, 10, 100, 24);
    Button1 = new TButton(this);
    Button1->SetName(u"Button1");
    Button1->SetParent(this);
    Button1->SetBounds(10, 50, 100, 30);
  }
  TEdit* Edit1;
  TButton* Button1;
};

// The first case expects the script's ClassName to read TScriptForm, not TForm.
REGISTER_CLASS(TScriptForm) {}

namespace {

// Each case gets a fresh form, script and dialog answerer, so queued answers, bound events and Out
// text never carry over between cases.
struct FormsScript : ::testing::Test {
  void SetUp() override {
    InitControls();
    ksRegisterUIModules();
    // Answers stays a raw, non-owning pointer after the unique_ptr hands ownership to the dialog
    // service. Cases use it to queue answers and read recorded requests while the service holds
    // it.
    Answers = new TTestDialogAnswerer;
    // The service that was installed before is kept, so TearDown can put it back.
    Previous = SetDialogService(std::unique_ptr<IDialogService>(Answers));
    Script.AddRTTI();
    // Appends each value as text, with a single space before every value but the first. Out(1);
    // Out('a') therefore leaves "1 a", which is how every expected string is built.
    Script.AddMethod(u"procedure Out(v: Variant)", [this](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
      if (!Output.empty()) Output += u' ';
      Output += VarToStr(H->GetParam(0));
      return Variant(0);
    });
    // Publishes the form and its current components. A control created later must be added with a
    // second AddForm before scripts can see it.
    Script.AddForm(&Form);
  }
  void TearDown() override {
    // A hook installed by a case captures this fixture, so it is cleared before the fixture goes
    // away.
    TCustomForm::SetModalHookForTests(nullptr);
    SetDialogService(std::move(Previous));
  }
  // Compiles and runs Text in Language. On a compile failure it returns "error <position>
  // <message>"; otherwise it returns all of Output. Output is not cleared here, so cases clear it
  // themselves when earlier text must not count.
  std::string Run(const String& Text, const String& Language = u"PascalScript") {
    // The address of this static is used as a tag. Items the compile adds while the tag is set are
    // removed by ClearItems at the next Run, so two programs in one case do not clash.
    static const int ProgramTag = 0;
    Script.ClearItems(&ProgramTag);
    Script.SetSyntaxType(Language);
    Script.SetText(Text);
    Script.SetAddedBy(&ProgramTag);
    bool Ok = Script.Compile();
    // The tag is reset, so items added between runs, such as a case's own AddMethod, are not
    // removed by the next ClearItems.
    Script.SetAddedBy(nullptr);
    if (!Ok) return "error " + StringToUtf8(Script.ErrorPos() + u" " + Script.ErrorMsg());
    Script.Execute();
    return StringToUtf8(Output);
  }

  TTestDialogAnswerer* Answers = nullptr;
  std::unique_ptr<IDialogService> Previous;
  // Form is declared before Script, so C++ destroys Script first and Form last.
  TScriptForm Form{nullptr};
  TksScript Script;
  String Output;
};

}  // namespace

TEST_F(FormsScript, AdaptersFireFromRealInputAndCopyVarArgumentsBack) {
  // KeyPress turns 'a' into 'b' and drops 'x' by setting the key to empty. Sizing allows a resize
  // only up to width 200 and forces the height to 30. CloseQuery lets the form close only when the
  // global Allow is true, and Allow starts false.
  ASSERT_EQ(Run(u"var Allow: Boolean;\r\nprocedure KeyDown(Sender: TObject; var Key: Word; Shift: Integer); begin Out('down ' + IntToStr(Key)) end;\r\n"
                u"procedure KeyPress(Sender: TObject; var Key: Char); begin if Key = 'a' then Key := 'b'; if Key = 'x' then Key := '' end;\r\n"
                u"procedure MouseDown(Sender: TObject; Button, Shift, X, Y: Integer); begin Out('mouse ' + IntToStr(Button) + ' ' + IntToStr(X) + ',' + IntToStr(Y)) end;\r\n"
                u"procedure Click(Sender: TObject); begin Out('click ' + TComponent(Sender).Name) end;\r\n"
                u"procedure CloseQuery(Sender: TObject; var CanClose: Boolean); begin Out('asked'); CanClose := Allow end;\r\n"
                u"procedure Closing(Sender: TObject; var Action: Integer); begin Out('closing'); Action := caHide end;\r\n"
                u"procedure Sizing(Sender: TObject; var W, H: Integer; var Resize: Boolean); begin Resize := W <= 200; H := 30 end;\r\n"
                u"procedure Moved(Sender: TObject; Shift, X, Y: Integer); begin Out('moved ' + IntToStr(X)) end;\r\n"
                u"begin with ScriptForm1 do begin Edit1.OnKeyDown := 'KeyDown'; Edit1.OnKeyPress := 'KeyPress'; Button1.OnMouseDown := 'MouseDown';\r\n"
                u"  Button1.OnClick := 'Click'; OnCloseQuery := 'CloseQuery'; OnClose := 'Closing'; Edit1.OnCanResize := 'Sizing';\r\n"
                u"  Button1.OnMouseMove := 'Moved'; Out(ClassName) end end."),
            "TScriptForm");
  Form.Show();
  Form.Edit1->SetFocus();
  // Drops the "TScriptForm" printed by the binding run, so only the events from real input are
  // compared.
  Output.clear();
  SimulateKeyPress(u'A', {}, u'a');
  SimulateKeyPress(u'X', {}, u'x');
  SimulateKeyPress(u'C', {}, u'c');
  // The keys typed were a, x, c. 'a' arrives as 'b', 'x' is dropped and 'c' passes, which gives
  // "bc". KeyDown still saw all three codes: 65, 88, 67.
  EXPECT_EQ(Form.Edit1->Text(), u"bc");
  SimulateClick(Form.Button1, {5, 6});
  // The mouse moves to client point (7,8) of Button1, converted to screen coordinates, and the
  // handler receives X back in client terms as 7.
  SimulateMouseMove(Form.Button1->ClientToScreen({7, 8}));
  Form.Edit1->SetBounds(10, 10, 300, 24);
  // 300 is more than 200, so Sizing sets Resize to False and the width stays 100.
  EXPECT_EQ(Form.Edit1->Width(), 100);
  Form.Edit1->SetBounds(10, 10, 150, 24);
  // 150 is accepted, but Sizing rewrote H to 30, so the requested 24 becomes 30.
  EXPECT_EQ(Form.Edit1->Height(), 30);
  Form.Close();
  // CloseQuery printed "asked" and returned Allow = False, so the form stays shown and OnClose
  // never ran.
  EXPECT_TRUE(Form.Visible());
  // Changes the script variable that the next CloseQuery reads. The second Close then gets "asked"
  // followed by "closing", and caHide hides the form.
  Script.AssignGlobal(u"Allow", Variant(true));
  Form.Close();
  EXPECT_FALSE(Form.Visible());
  EXPECT_EQ(Output, u"down 65 down 88 down 67 mouse 0 5,6 click Button1 moved 7 asked asked closing");
}

TEST_F(FormsScript, ShowModalEndedFromTheScript) {
  ASSERT_EQ(Run(u"procedure EndIt; begin ScriptForm1.ModalResult := mrOk end; begin end."), "");
  // The hook runs once the modal loop has the form. It calls EndIt, which sets ModalResult from
  // inside the script, and ShowModal returns that value.
  TCustomForm::SetModalHookForTests([this](TCustomForm*) { Script.CallFunction(u"EndIt", Variant::MakeNull()); });
  EXPECT_EQ(Form.ShowModal(), mrOk);
}

TEST_F(FormsScript, ProcedureWithMoreParametersThanTheEventIsRefused) {
  // OnClick passes only Sender, so a handler that needs three parameters is refused when it is
  // bound.
  EXPECT_THROW(Run(u"procedure Three(a, b, c: Integer); begin end; begin ScriptForm1.Button1.OnClick := 'Three' end."),
               Exception);
  // Scripts may not free the Application object; the expected error is EInvalidOperation.
  EXPECT_THROW(Run(u"begin Application.Free end."), EInvalidOperation);
}

TEST_F(FormsScript, MessageAndInputDialogsAnsweredByTheService) {
  // Message answers are used in order: mrNo answers MessageDlg and mrOk answers ShowMessage. The
  // script prints the mrNo result as 7.
  Answers->MessageAnswers.push_back(mrNo);
  Answers->MessageAnswers.push_back(mrOk);
  // The first input answer accepts and appends "!", so InputQuery returns True and s becomes
  // "paint!". The second answer declines, so InputBox returns its default, "dflt".
  Answers->InputAnswers.push_back([](TInputQueryRequest& R) {
    R.Value = R.Value + u"!";
    return true;
  });
  Answers->InputAnswers.push_back([](TInputQueryRequest&) { return false; });
  EXPECT_EQ(Run(u"var s: String; begin Out(MessageDlg('Delete?', mtConfirmation, mbYes + mbNo, 0)); s := 'paint';\r\n"
                u"  Out(InputQuery('Title', 'Name:', s)); Out(s); Out(InputBox('T', 'P', 'dflt')); ShowMessage('done') end."),
            "7 True paint! dflt");
  ASSERT_EQ(Answers->Messages.size(), 2u);
  EXPECT_EQ(Answers->Messages[0].Text, u"Delete?");
  EXPECT_EQ(Answers->Messages[0].Type, mtConfirmation);
  // The script's set mbYes + mbNo reaches the service as the ordered button list {mbYes, mbNo}.
  EXPECT_EQ(Answers->Messages[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  EXPECT_EQ(Answers->Messages[1].Text, u"done");
}

TEST_F(FormsScript, BitmapCanvasAndMetafileFromScripts) {
  // Both pixel checks run before any line or rectangle is drawn, so only (3,4) is red at that
  // point. A metafile canvas accepts reference device 0 and raises the quoted message for 7.
  EXPECT_EQ(Run(u"var b: TBitmap; g: TGraphic; m: TMetafile; c: TMetafileCanvas; begin\r\n"
                u"  b := TBitmap.Create; b.Width := 20; b.Height := 10; Out(b.Width);\r\n"
                u"  b.Canvas.Pixels[3, 4] := clRed; Out(b.Canvas.Pixels[3, 4] = clRed); Out(b.Canvas.Pixels[5, 5] = clRed);\r\n"
                u"  b.Canvas.MoveTo(0, 0); b.Canvas.LineTo(19, 9); b.Canvas.Rectangle(1, 1, 5, 5);\r\n"
                u"  m := TMetafile.Create; c := TMetafileCanvas.Create(m, 0); c.Ellipse(0, 0, 4, 4); c.Free;\r\n"
                u"  try TMetafileCanvas.Create(m, 7) except Out(ExceptionMessage) end; m.Free; b.Free end."),
            "20 True False The reference device must be 0 (the screen)");
}

TEST_F(FormsScript, AddEventNamesTheAdapter) {
  // OnClick bound through the key adapter: the handler types differ, so the binding is refused.
  Script.FindClass(u"TButton")->AddEvent(u"OnClick", ksKeyEventClass());
  EXPECT_THROW(Run(u"procedure Click(Sender: TObject); begin end; begin ScriptForm1.Button1.OnClick := 'Click' end."),
               EPropertyError);
}

// A form outliving the script that bound its events: the script unbinds them when it dies,
// and a handler kept elsewhere runs nothing, nor does the form's OnDestroy when it goes.
TEST_F(FormsScript, EventsOfAScriptThatIsGoneDoNothing) {
  // This form outlives the inner script. The form itself is owned by the unique_ptr.
  auto Other = std::make_unique<TScriptForm>(nullptr);
  Other->SetName(u"Other1");
  TNotifyEvent Kept;
  {
    // Own is a separate script with no Out method; its handler reports only through ShowMessage,
    // which the answerer records.
    TksScript Own;
    Own.AddRTTI();
    Own.AddForm(Other.get());
    Own.SetText(u"procedure Gone(Sender: TObject); begin ShowMessage('ran') end;\r\n"
                u"begin Other1.OnDestroy := 'Gone'; Other1.Button1.OnClick := 'Gone' end.");
    ASSERT_TRUE(Own.Compile()) << StringToUtf8(Own.ErrorMsg());
    Own.Execute();
    // A copy of the bound handler, taken while Own is still alive.
    Kept = Other->Button1->OnClick();
    ASSERT_TRUE(Kept);
  }
  // Own's destruction has cleared both events on the form.
  EXPECT_FALSE(Other->Button1->OnClick());
  EXPECT_FALSE(Other->OnDestroy());
  // Calling the kept copy after its script is gone runs nothing; the empty message list below
  // proves that ShowMessage never ran.
  Kept(Other->Button1);
  // Destroying the form does not run the OnDestroy handler either.
  Other.reset();
  EXPECT_TRUE(Answers->Messages.empty());
}

namespace {

// One procedure serves an event with var arguments; while it runs, the event fires again
// (Refire) and is refused. The refused event keeps the values its host passed; the running
// one gets the procedure's. Fire passes the host's values and reads them back.
struct TRefusedCase {
  // The event's name, shown as the trace label when a case fails.
  const char* Event;
  const char16_t* Handler;  // procedure P, which sets its var arguments and calls Refire
  // A script statement that binds P to the event.
  const char16_t* Bind;
  // Calls the event through its getter with fixed host values and returns the values left
  // afterwards as text.
  std::string (*Fire)(TScriptForm& Form, TOpenDialog& Dialog);
  // The text Fire must return for the outer call, whose handler ran and set the var arguments.
  const char* Ran;
};
const TRefusedCase kRefused[] = {
    {"OnKeyDown", u"procedure P(Sender: TObject; var Key: Word; Shift: Integer); begin Key := 9; Refire end;",
     u"ScriptForm1.Edit1.OnKeyDown := 'P'",
     [](TScriptForm& F, TOpenDialog&) {
       // The host passes 65. The running handler changes it to 9, while the refused nested call
       // must leave 65.
       Word Key = 65;
       F.Edit1->OnKeyDown()(F.Edit1, Key, {});
       return std::to_string(Key);
     },
     "9"},
    {"OnKeyPress", u"procedure P(Sender: TObject; var Key: Char); begin Key := 'z'; Refire end;",
     u"ScriptForm1.Edit1.OnKeyPress := 'P'",
     [](TScriptForm& F, TOpenDialog&) {
       Char Key = u'a';
       F.Edit1->OnKeyPress()(F.Edit1, Key);
       return StringToUtf8(String(1, Key));
     },
     "z"},
    {"OnClose", u"procedure P(Sender: TObject; var Action: Integer); begin Action := caMinimize; Refire end;",
     u"ScriptForm1.OnClose := 'P'",
     [](TScriptForm& F, TOpenDialog&) {
       // The host passes caHide. The running handler sets caMinimize, which this case expects to
       // print as "3".
       TCloseAction Action = caHide;
       F.OnClose()(&F, Action);
       return std::to_string(int(Action));
     },
     "3"},
    {"OnCloseQuery", u"procedure P(Sender: TObject; var CanClose: Boolean); begin CanClose := False; Refire end;",
     u"ScriptForm1.OnCloseQuery := 'P'",
     [](TScriptForm& F, TOpenDialog&) {
       bool CanClose = true;
       F.OnCloseQuery()(&F, CanClose);
       return std::string(CanClose ? "true" : "false");
     },
     "false"},
    {"OnCanResize",
     u"procedure P(Sender: TObject; var W, H: Integer; var Resize: Boolean); begin W := 1; H := 2; Resize := False; Refire end;",
     u"ScriptForm1.Edit1.OnCanResize := 'P'",
     [](TScriptForm& F, TOpenDialog&) {
       // The host passes 50, 60 and true. Only the running handler's values, 1, 2 and false, may
       // come back.
       int W = 50, H = 60;
       bool Resize = true;
       F.Edit1->OnCanResize()(F.Edit1, W, H, Resize);
       return std::to_string(W) + "," + std::to_string(H) + (Resize ? ",true" : ",false");
     },
     "1,2,false"},
    {"OnIncludeItem", u"procedure P(Path: String; var Include: Boolean); begin Include := False; Refire end;",
     u"Dlg.OnIncludeItem := 'P'",
     [](TScriptForm&, TOpenDialog& D) {
       bool Include = true;
       // The path travels with the dialog inside the TOFNotifyEx argument.
       D.OnIncludeItem()(TOFNotifyEx{&D, u"/tmp/a.txt"}, Include);
       return std::string(Include ? "true" : "false");
     },
     "false"},
};

}  // namespace

// The refused event is another object's or the same one's: either way it keeps what its host
// passed (a second form's close is not decided by the first form's handler).
TEST_F(FormsScript, ARefusedEventKeepsTheValuesItsHostPassed) {
  TOpenDialog Dialog(nullptr);
  // Publishes the dialog as Dlg, so the OnIncludeItem case can bind it.
  Script.AddObject(u"Dlg", &Dialog);
  for (const TRefusedCase& C : kRefused) {
    SCOPED_TRACE(C.Event);
    std::string Nested = "not fired";
    // Refire fires the same event again from inside P and records what that nested call left.
    // Nested starts as "not fired" on each pass, so the check below proves the nested call really
    // happened.
    Script.AddMethod(u"procedure Refire", [&](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      Nested = C.Fire(Form, Dialog);
      return Variant(0);
    });
    // Compiles the case's handler followed by its binding statement. An empty result means the
    // program compiled and printed nothing.
    ASSERT_EQ(Run(String(C.Handler) + u"\r\nbegin " + C.Bind + u" end."), "");
    const std::string Passed = C.Fire(Form, Dialog);
    EXPECT_EQ(Passed, C.Ran);
    // The nested call was refused, so it returned the host's values, not the ones P set.
    EXPECT_NE(Nested, C.Ran);
    EXPECT_NE(Nested, "not fired");
  }
}

// One procedure on two forms' OnClose: the first form's run frees it, and closes the second
// form, whose refused event keeps its default: hidden, not freed.
TEST_F(FormsScript, OneCloseHandlerOnTwoFormsDecidesOnlyForTheFormItRunsFor) {
  // Both forms share one handler. The handler always asks for caFree, and only when running for f
  // does it close g, which fires the shared handler again while it is still running.
  ASSERT_EQ(Run(u"var f, g: TForm;\r\n"
                u"procedure Closing(Sender: TObject; var Action: Integer); begin Action := caFree; if Sender = f then g.Close end;\r\n"
                u"procedure Check; begin try Out('g ' + g.Name); if g.Visible then Out('shown') else Out('hidden') except Out('g gone') end;\r\n"
                u"  try Out(f.Name) except Out('f gone') end end;\r\n"
                u"begin f := TForm.Create(nil); f.Name := 'F'; g := TForm.Create(nil); g.Name := 'G';\r\n"
                u"  f.OnClose := 'Closing'; g.OnClose := 'Closing'; f.Show; g.Show; f.Close end."),
            "");
  // Lets pending work run. After this, f is expected to be freed, while g is hidden but still
  // alive.
  Application->ProcessMessages();
  Output.clear();
  Script.CallFunction(u"Check", Variant::MakeNull());
  EXPECT_EQ(Output, u"g G hidden f gone");
}

// Added again (a second AddForm), a form's components are appended to its class: a program
// compiled before still runs, and the first member of a name is the one found.
TEST_F(FormsScript, AFormAddedAgainKeepsTheMembersAProgramUses) {
  // The form class built by the fixture's AddForm; its member count is taken as the baseline.
  TksClassVariable* Class = Script.FindClass(u"TScriptForm");
  ASSERT_NE(Class, nullptr);
  const int Members = Class->MembersCount();
  // Compiled before the form is added again, so this program binds to the members as they were.
  Script.SetText(u"begin Out(ScriptForm1.Button1.Name) end.");
  ASSERT_TRUE(Script.Compile());
  TScriptForm Second(nullptr);
  Script.AddForm(&Form);
  Script.AddForm(&Second);
  // Two more AddForm calls, each appending the form's two components, Edit1 and Button1, give four
  // more members.
  EXPECT_EQ(Class->MembersCount(), Members + 4);
  Script.Execute();
  EXPECT_EQ(Output, u"Button1");
  Output.clear();
  // Second is also named ScriptForm1 by its constructor. Giving the two buttons different captions
  // shows which form ScriptForm1.Button1 reaches: the first one added.
  Second.Button1->SetCaption(u"second");
  Form.Button1->SetCaption(u"first");
  EXPECT_EQ(Run(u"begin Out(ScriptForm1.Button1.Caption) end."), "first");
}

TEST_F(FormsScript, ListBoxSelectionComboBoxDropDownAndProgramFile) {
  // The list box and combo box are created after the fixture's AddForm, so the form is added again
  // below to publish them.
  auto* List = new TListBox(&Form);
  List->SetName(u"ListBox1");
  List->SetParent(&Form);
  List->Items()->SetText(u"a\r\nb\r\nc");
  auto* Combo = new TComboBox(&Form);
  Combo->SetName(u"ComboBox1");
  Combo->SetParent(&Form);
  Combo->Items()->SetText(u"x\r\ny");
  Script.AddForm(&Form);
  // On this single-select list, SelCount reads -1. Selecting item 1 moves ItemIndex to 1. Clearing
  // item 0, which was never selected, keeps ItemIndex at 1, and clearing item 1 resets it to -1.
  // Indices 3 and -1 fall outside the three items and raise. Setting DroppedDown true and then
  // false fires OnDropDown and then OnCloseUp.
  EXPECT_EQ(Run(u"procedure Dropped(Sender: TObject); begin Out('down') end;\r\n"
                u"procedure Closed(Sender: TObject); begin Out('up') end;\r\n"
                u"begin with ScriptForm1 do begin\r\n"
                u"  Out(ListBox1.SelCount); ListBox1.Selected[1] := True; Out(ListBox1.ItemIndex);\r\n"
                u"  Out(ListBox1.Selected[1]); Out(ListBox1.Selected[0]); ListBox1.Selected[0] := False;\r\n"
                u"  Out(ListBox1.ItemIndex); ListBox1.Selected[1] := False; Out(ListBox1.ItemIndex);\r\n"
                u"  try Out(ListBox1.Selected[3]) except Out(ExceptionMessage) end;\r\n"
                u"  try ListBox1.Selected[-1] := True except Out(ExceptionMessage) end;\r\n"
                u"  ComboBox1.OnDropDown := 'Dropped'; ComboBox1.OnCloseUp := 'Closed';\r\n"
                u"  ComboBox1.DroppedDown := True; ComboBox1.DroppedDown := False end end."),
            "-1 1 True False 1 -1 List index out of bounds (3) List index out of bounds (-1) down up");
  std::error_code Error;
  // Reads the running program's path through the Linux /proc link, which Application.ExeName is
  // expected to equal.
  const auto Program = std::filesystem::read_symlink("/proc/self/exe", Error);
  ASSERT_FALSE(Error);
  Output.clear();
  EXPECT_EQ(Run(u"begin Out(Application.ExeName) end."), Program.string());
  EXPECT_TRUE(Program.is_absolute());
}

// A multi-selecting list box: each item's selection is read and set on its own, and SelCount
// counts them, in every language; the host sees what the script selected.
TEST_F(FormsScript, AMultiSelectListBoxSelectsEachItemOnItsOwn) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Program;
  };
  // The same steps in each script language. The host first selects items 1 and 3, so the reads
  // give False True False True with a count of 2. Selecting 0, clearing 3 and selecting 2 leaves
  // 0, 1 and 2 selected, a count of 3. Index 4 is past the four items.
  const TCase Cases[] = {
      {u"PascalScript",
       u"begin with ScriptForm1.ListBox1 do begin Out(Selected[0]); Out(Selected[1]); Out(Selected[2]);\r\n"
       u"  Out(Selected[3]); Out(SelCount); Selected[0] := True; Selected[3] := False; Selected[2] := True;\r\n"
       u"  Out(SelCount); try Selected[4] := True except Out(ExceptionMessage) end end end."},
      {u"D++Ividaz",
       u"{ TListBox l = ScriptForm1.ListBox1; Out(l.Selected[0]); Out(l.Selected[1]); Out(l.Selected[2]);\r\n"
       u"  Out(l.Selected[3]); Out(l.SelCount); l.Selected[0] = true; l.Selected[3] = false; l.Selected[2] = true;\r\n"
       u"  Out(l.SelCount); try { l.Selected[4] = true; } except { Out(ExceptionMessage); } }"},
      {u"JScript",
       u"var l = ScriptForm1.ListBox1; Out(l.Selected[0]); Out(l.Selected[1]); Out(l.Selected[2]);\r\n"
       u"Out(l.Selected[3]); Out(l.SelCount); l.Selected[0] = true; l.Selected[3] = false; l.Selected[2] = true;\r\n"
       u"Out(l.SelCount); try { l.Selected[4] = true; } except { Out(ExceptionMessage); }"},
      {u"BasicScript",
       u"l = ScriptForm1.ListBox1\r\nOut(l.Selected[0])\r\nOut(l.Selected[1])\r\nOut(l.Selected[2])\r\n"
       u"Out(l.Selected[3])\r\nOut(l.SelCount)\r\nl.Selected[0] = True\r\nl.Selected[3] = False\r\n"
       u"l.Selected[2] = True\r\nOut(l.SelCount)\r\nTry\r\n  l.Selected[4] = True\r\nCatch\r\n"
       u"  Out(ExceptionMessage)\r\nEnd Try"},
  };
  auto* List = new TListBox(&Form);
  List->SetName(u"ListBox1");
  List->SetParent(&Form);
  List->Items()->SetText(u"a\r\nb\r\nc\r\nd");
  // Unlike the single-select case, each item's selection is independent here, and SelCount counts
  // selected items.
  List->SetMultiSelect(true);
  Script.AddForm(&Form);
  for (const TCase& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Language));
    // Resets the host's selection before each language, so every pass starts from items 1 and 3.
    List->ClearSelection();
    List->SetSelected(1, true);
    List->SetSelected(3, true);
    Output.clear();
    EXPECT_EQ(Run(C.Program, C.Language), "False True False True 2 3 List index out of bounds (4)");
    EXPECT_EQ(List->SelCount(), 3);
    // The host's own view must agree with what the script set: every item but 3 is selected.
    for (int I = 0; I < 4; ++I) EXPECT_EQ(List->Selected(I), I != 3) << I;
  }
}

// A form's OnDestroy handler that raises while the script frees the form: the exception goes
// to the application's handler (it cannot leave the destructor), the form is gone and the
// script goes on; its own try/except does not see it.
TEST_F(FormsScript, ARaisingOnDestroyGoesToTheApplication) {
  String Handled;
  TExceptionEvent Before = Application->OnException();
  // Records the message of an exception routed to the application. The previous handler is
  // restored right after Run, before any check, so a failed check cannot leave this one installed.
  Application->SetOnException([&](TObject*, const Exception& E) { Handled = E.Message(); });
  const std::string Out = Run(u"procedure Bad(Sender: TObject); begin RaiseException('gone wrong') end;\r\n"
                              u"var f: TForm; begin f := TForm.Create(nil); f.OnDestroy := 'Bad';\r\n"
                              u"try f.Free except Out('caught') end; Out('after') end.");
  Application->SetOnException(Before);
  // Only "after" appears: the script's own except block never saw the exception raised in
  // OnDestroy.
  EXPECT_EQ(Out, "after");
  EXPECT_EQ(Handled, u"gone wrong");
}

// A handler raising in an event fired while an object is being freed (a scroll box leaving
// its form realigns its sibling, whose OnResize raises): the exception goes to the
// application's handler, never out of the destructor, and the script goes on.
TEST_F(FormsScript, ARaisingEventFiredWhileFreeingGoesToTheApplication) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Program;
  };
  // a is aligned to the top and b fills the client area. Freeing a makes b grow, which fires b's
  // OnResize, and that handler raises during a's free.
  const TCase Cases[] = {
      {u"PascalScript",
       u"procedure Bad(Sender: TObject); begin RaiseException('resized') end;\r\n"
       u"var f: TForm; a, b: TScrollBox; begin f := TForm.Create(nil); f.Width := 300; f.Height := 200;\r\n"
       u"a := TScrollBox.Create(f); a.Parent := f; a.Align := alTop; b := TScrollBox.Create(f); b.Parent := f;\r\n"
       u"b.Align := alClient; b.OnResize := 'Bad'; try a.Free except Out('caught') end; Out('after'); f.Free end."},
      {u"JScript",
       u"function Bad(Sender) { RaiseException(\"resized\"); }\r\n"
       u"var f = TForm.Create(nil); f.Width = 300; f.Height = 200; var a = TScrollBox.Create(f); a.Parent = f;\r\n"
       u"a.Align = alTop; var b = TScrollBox.Create(f); b.Parent = f; b.Align = alClient; b.OnResize = \"Bad\";\r\n"
       u"try { a.Free(); } except { Out(\"caught\"); } Out(\"after\"); f.Free();"},
  };
  TExceptionEvent Before = Application->OnException();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(StringToUtf8(C.Language));
    String Handled;
    // Handled is fresh for each language and appends with +=. The exact "resized" check therefore
    // also shows the exception was reported once, not twice.
    Application->SetOnException([&](TObject*, const Exception& E) { Handled += E.Message(); });
    Output.clear();
    EXPECT_EQ(Run(C.Program, C.Language), "after");
    EXPECT_EQ(Handled, u"resized");
  }
  Application->SetOnException(Before);
}

// A handler that frees its sender, or the form its sender is on: the free waits until the
// event is done and the statement that fired it has returned; meanwhile the handler and the
// control that fired the event go on with live objects.
TEST_F(FormsScript, AHandlerFreeingItsSenderOrItsFormFreesItAfterTheEvent) {
  // Checked := True fires Clicked, which frees c and then still reads c.Name, because the free
  // waits until the statement that fired the event returns. Count then finds c gone.
  ASSERT_EQ(Run(u"var f: TForm; e: TEdit; c: TCheckBox;\r\n"
                u"procedure Clicked(Sender: TObject); begin c.Free; Out('clicked ' + c.Name) end;\r\n"
                u"procedure Changed(Sender: TObject); begin f.Free; e.Text := 'boom'; Out('changed') end;\r\n"
                u"procedure Count; begin try Out(c.Name) except Out('gone') end end;\r\n"
                u"procedure EditIt; begin e.OnChange := 'Changed'; e.Text := 'x'; try Out(e.Text) except Out('edit gone') end end;\r\n"
                u"begin f := TForm.Create(nil); e := TEdit.Create(f); e.Parent := f; c := TCheckBox.Create(f);\r\n"
                u"  c.Name := 'Box'; c.Parent := f; c.OnClick := 'Clicked'; c.Checked := True; Count end."),
            "clicked Box gone");
  // The form count is taken while f still exists; EditIt frees f through Changed.
  const int Forms = Screen->FormCount();
  Application->ProcessMessages();
  Script.CallFunction(u"Count");
  // Changed frees f and still sets e.Text. Once the e.Text := 'x' statement returns, f and its
  // edit are gone, so EditIt prints "edit gone".
  Script.CallFunction(u"EditIt");
  EXPECT_EQ(StringToUtf8(Output), "clicked Box gone gone changed edit gone");
  // The count drops by one as soon as EditIt returns, and processing messages removes no further
  // form.
  EXPECT_EQ(Screen->FormCount(), Forms - 1);
  Application->ProcessMessages();
  EXPECT_EQ(Screen->FormCount(), Forms - 1);
}

// Forms the host added, and the components they own, are the host's: a script's Free raises
// an error the script catches, in every language, and the form stays whole.
TEST_F(FormsScript, AFormTheHostAddedRefusesFree) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Program;
  };
  // The same two steps in each language. Freeing the host's form reports the quoted message, and
  // freeing a component the form owns is refused too.
  const TCase Cases[] = {
      {u"PascalScript",
       u"begin try ScriptForm1.Free except Out(ExceptionMessage) end; try ScriptForm1.Edit1.Free except Out('edit') end end."},
      {u"D++Ividaz",
       u"{ try { ScriptForm1.Free(); } except { Out(ExceptionMessage); } try { ScriptForm1.Edit1.Free(); } except { Out(\"edit\"); } }"},
      {u"JScript",
       u"try { ScriptForm1.Free(); } except { Out(ExceptionMessage); } try { ScriptForm1.Edit1.Free(); } except { Out(\"edit\"); }"},
      {u"BasicScript",
       u"Try\r\n  ScriptForm1.Free\r\nCatch\r\n  Out(ExceptionMessage)\r\nEnd Try\r\n"
       u"Try\r\n  ScriptForm1.Edit1.Free\r\nCatch\r\n  Out(\"edit\")\r\nEnd Try"},
  };
  for (const TCase& C : Cases) {
    Output.clear();
    EXPECT_EQ(Run(C.Program, C.Language), "Cannot free an object the host owns edit") << StringToUtf8(C.Language);
  }
  // Both refusals left the form whole: it still owns Edit1 and Button1.
  EXPECT_EQ(Form.ComponentCount(), 2);
}

TEST_F(FormsScript, ScriptsReadAndSetPublishedMembers) {
  struct TCase {
    const char* Name;
    const char16_t* Program;
    const char* Expected;
  } Cases[] = {
      {"open dialog",
       u"var d: TOpenDialog; begin d := TOpenDialog.Create(nil);\r\n"
       u"  Out(d.FilterIndex); Out((d.Options and ofHideReadOnly) <> 0); Out(d.FileEditStyle = fsEdit);\r\n"
       u"  d.FileName := 'краска.xml'; d.Filter := 'XML|*.xml'; d.DefaultExt := 'xml'; d.Title := 'T';\r\n"
       u"  d.Options := ofFileMustExist + ofAllowMultiSelect; d.HistoryList.Add('a.xml');\r\n"
       u"  Out(d.FileName); Out(d.Filter); Out((d.Options and ofFileMustExist) <> 0);\r\n"
       u"  Out((d.Options and ofHideReadOnly) <> 0); Out(d.HistoryList.Count); d.Free end.",
       "1 True True краска.xml XML|*.xml True False 1"},
      {"colour dialog",
       u"var d: TColorDialog; begin d := TColorDialog.Create(nil); Out(d.Color = clBlack);\r\n"
       u"  d.Color := clRed; d.Options := cdFullOpen + cdAnyColor; d.CustomColors.Add('ColorA=FFFFFF');\r\n"
       u"  Out(d.Color = clRed); Out(d.Options = cdFullOpen + cdAnyColor); Out(d.CustomColors.Count); d.Free end.",
       "True True True 1"},
      {"font dialog",
       u"var d: TFontDialog; begin d := TFontDialog.Create(nil); Out(d.Device = fdScreen);\r\n"
       u"  Out((d.Options and fdEffects) <> 0); d.Font.Name := 'Arial'; d.Font.Size := 14;\r\n"
       u"  d.Device := fdPrinter; d.MinFontSize := 8; d.MaxFontSize := 24; d.Options := fdLimitSize;\r\n"
       u"  Out(d.Font.Name); Out(d.Font.Size); Out(d.Device = fdPrinter); Out(d.MaxFontSize);\r\n"
       u"  Out(d.Options = fdLimitSize); d.Free end.",
       "True True Arial 14 True 24 True"},
      {"print dialog",
       u"var d: TPrintDialog; begin d := TPrintDialog.Create(nil); Out(d.PrintRange = prAllPages);\r\n"
       u"  d.PrintRange := prPageNums; d.FromPage := 2; d.ToPage := 5; d.Collate := True;\r\n"
       u"  d.Options := poPageNums + poSelection; d.PrintToFile := True;\r\n"
       u"  Out(d.PrintRange = prPageNums); Out(d.FromPage); Out(d.ToPage); Out(d.Collate);\r\n"
       u"  Out(d.Options = poPageNums + poSelection); Out(d.PrintToFile); d.Free end.",
       "True True 2 5 True True True"},
      {"check box and memo",
       u"var c: TCheckBox; m: TMemo; begin c := TCheckBox.Create(nil); Out(c.Checked); c.Checked := True;\r\n"
       u"  Out(c.Checked); Out(c.State = cbChecked); m := TMemo.Create(nil); m.Lines.Add('Охра');\r\n"
       u"  m.Lines.Add('Сиена'); Out(m.Lines.Count); Out(m.Lines.Strings[1]); Out(m.Alignment = taLeftJustify);\r\n"
       u"  c.Free; m.Free end.",
       "False True True 2 Сиена True"},
      {"canvas and scroll bars",
       u"var b: TBitmap; s: TScrollBox; begin b := TBitmap.Create; b.Canvas.Pen.Width := 3;\r\n"
       u"  b.Canvas.Brush.Color := clBlue; Out(b.Canvas.Pen.Width); Out(b.Canvas.Brush.Color = clBlue);\r\n"
       u"  s := TScrollBox.Create(nil); Out(s.AutoScroll); s.AutoScroll := False; s.VertScrollBar.Range := 500; s.VertScrollBar.Increment := 20;\r\n"
       u"  Out(s.VertScrollBar.Range); Out(s.VertScrollBar.Increment); Out(s.AutoScroll); b.Free; s.Free end.",
       "3 True True 500 20 False"},
  };
  for (const TCase& C : Cases) {
    Output.clear();
    // The case's name appears on failure, since there is no scoped trace.
    EXPECT_EQ(Run(C.Program), C.Expected) << C.Name;
  }
}

// Values a script puts into a dialog reach the service's request, and the answer reaches the
// script through the same members; OnShow, OnCanClose and OnClose run the script's handlers.
TEST_F(FormsScript, DialogMembersTravelThroughTheService) {
  Output.clear();
  TFileDialogRequest Asked;
  // Copies the request the script built into Asked for the checks below, then answers with one
  // file and filter index 2.
  Answers->FileAnswers.push_back([&](TFileDialogRequest& R) {
    Asked = R;
    R.Files = {u"/tmp/рецепт.xml"};
    R.FilterIndex = 2;
    return true;
  });
  // The colour the script set arrives in the request, and the answer's green must be what c.Color
  // reads afterwards.
  Answers->ColorAnswers.push_back([](TColorDialogRequest& R) {
    EXPECT_EQ(R.Color, clRed);
    R.Color = clGreen;
    return true;
  });
  // The expected order is show, can-close and close. When OnCanClose runs, the dialog's FileName
  // already holds the answer's file.
  EXPECT_EQ(Run(u"var d: TOpenDialog; c: TColorDialog;\r\n"
                u"procedure Showing(Sender: TObject); begin Out('show') end;\r\n"
                u"procedure Closing(Sender: TObject); begin Out('close') end;\r\n"
                u"procedure CanClose(Sender: TObject; var Allow: Boolean); begin Out('can ' + TOpenDialog(Sender).FileName); Allow := True end;\r\n"
                u"begin d := TOpenDialog.Create(nil); d.Filter := 'Все|*.*|XML|*.xml'; d.InitialDir := '/tmp';\r\n"
                u"  d.Options := ofFileMustExist; d.OnShow := 'Showing'; d.OnClose := 'Closing'; d.OnCanClose := 'CanClose';\r\n"
                u"  Out(d.Execute); Out(d.FileName); Out(d.FilterIndex);\r\n"
                u"  c := TColorDialog.Create(nil); c.Color := clRed; Out(c.Execute); Out(c.Color = clGreen); d.Free; c.Free end."),
            "show can /tmp/рецепт.xml close True /tmp/рецепт.xml 2 True True");
  EXPECT_EQ(Asked.Filter, u"Все|*.*|XML|*.xml");
  EXPECT_EQ(Asked.InitialDir, u"/tmp");
  EXPECT_EQ(Asked.Options, TOpenOptions{ofFileMustExist});
}

// The open dialog's change events and OnIncludeItem, and the font dialog's OnApply, run the
// script's handlers with the dialog's values of the moment.
TEST_F(FormsScript, DialogChangeEventsRunScriptHandlers) {
  // The file answer reports folder, type and selection changes in that order, asks twice whether
  // to include an item, and then declines. Execute therefore returns False and FileName stays
  // empty, which prints as "[]".
  Output.clear();
  std::vector<bool> Included;
  Answers->FileAnswers.push_back([&](TFileDialogRequest& R) {
    R.FolderChanged(u"/tmp/краски");
    R.TypeChanged(2);
    R.SelectionChanged(u"/tmp/краски/охра.xml");
    // The script added ofEnableIncludeNotify to the options, so each IncludeItem asks the Include
    // handler, which keeps every path that lacks ".bak".
    Included = {R.IncludeItem(u"/tmp/краски/охра.xml"), R.IncludeItem(u"/tmp/краски/old.bak")};
    return false;
  });
  Answers->FontAnswers.push_back([](TFontDialogRequest& R) {
    // The font dialog's request is expected to offer an Apply button; the script has bound
    // OnApply.
    EXPECT_TRUE(R.ApplyButton);
    R.Font->SetSize(17);
    // Apply runs the script's OnApply while the dialog is open, and the handler sees the size 17
    // the answer just set.
    R.Apply();
    return false;
  });
  EXPECT_EQ(Run(u"var d: TOpenDialog; f: TFontDialog;\r\n"
                u"procedure Folder(Sender: TObject); begin Out('folder ' + d.FileName) end;\r\n"
                u"procedure Kind(Sender: TObject); begin Out('type ' + IntToStr(d.FilterIndex)) end;\r\n"
                u"procedure Chosen(Sender: TObject); begin Out('file ' + d.FileName) end;\r\n"
                u"procedure Include(Path: string; var Keep: Boolean); begin Keep := Pos('.bak', Path) = 0 end;\r\n"
                u"procedure Applied(Sender: TObject; Wnd: Integer); begin Out('apply ' + IntToStr(TFontDialog(Sender).Font.Size)) end;\r\n"
                u"begin d := TOpenDialog.Create(nil); d.Options := d.Options + ofEnableIncludeNotify;\r\n"
                u"  d.OnFolderChange := 'Folder'; d.OnTypeChange := 'Kind'; d.OnSelectionChange := 'Chosen';\r\n"
                u"  d.OnIncludeItem := 'Include'; Out(d.Execute); Out('[' + d.FileName + ']');\r\n"
                u"  f := TFontDialog.Create(nil); f.OnApply := 'Applied'; Out(f.Execute); d.Free; f.Free end."),
            "folder /tmp/краски type 2 file /tmp/краски/охра.xml False [] apply 17 False");
  EXPECT_EQ(Included, (std::vector<bool>{true, false}));
}

TEST_F(FormsScript, DataModuleEventsTakeScriptHandlers) {
  TDataModule Module(nullptr);
  // A data module published by the host as Module1.
  Script.AddObject(u"Module1", &Module);
  Output.clear();
  // Reading OnDestroy back gives the handler's name, "Gone", and OldCreateOrder reads False.
  EXPECT_EQ(Run(u"procedure Gone(Sender: TObject); begin Out('destroyed ' + TComponent(Sender).Name) end;\r\n"
                u"begin Module1.Name := 'Data1'; Module1.OnDestroy := 'Gone'; Module1.OnCreate := 'Gone';\r\n"
                u"  Out(Module1.OnDestroy); Out(Module1.OldCreateOrder) end."),
            "Gone False");
  Output.clear();
  // Fired directly by the host, the script handler sees the name Data1 that the script gave the
  // module.
  Module.OnDestroy()(&Module);
  EXPECT_EQ(Output, u"destroyed Data1");
  // Cleared so that destroying Module at the end of the case runs no script handler.
  Module.SetOnDestroy(nullptr);
}
