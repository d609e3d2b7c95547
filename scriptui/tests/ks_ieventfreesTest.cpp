// ks_ieventfreesTest.cpp - a script handler that frees the control whose event it serves, its
// form or both, in either order, the control owned by the form or made by Create(nil), the form
// shown or not, whichever way the event came: a property the script sets (Text, ItemIndex,
// Checked, Lines.Add), or a host function it calls that sets the text or clicks from program
// code. Four languages; what was freed is gone as the statement returns. And a paint the window
// system delivers whose OnPaint frees the form. Run under the sanitizer build, a free carried
// out too soon is a use after free.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/controls/tests/support/XInput.h"
#include "script/ks_ifastpaths.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_iinterpreter_rtti.h"
#include "script/tests/ks_TestHost.h"
#include "scriptui/ks_iformsrtti.h"

namespace {

// Make(Kind, How, Owned, Shown) builds form f with one control c (0 edit, 1 memo, 2 combo box,
// 3 check box, 4 button) whose event runs Kill; Kill frees c (How 0), f (1), c then f (2) or f
// then c (3). Fire(Path) raises the event: the text set (0), a line added (1), the item index
// (2), Checked (3), a click (4) or the text (5) from program code through a host function.
// Check tells what is left.
const char16_t* const kEventFreePrograms[] = {
    u"var f: TForm; c: TComponent; e: TEdit; m: TMemo; cb: TComboBox; ch: TCheckBox; b: TButton; how: Integer;\r\n"
    u"procedure Kill(Sender: TObject); begin Out('ran');\r\n"
    u"  if how = 0 then c.Free; if how = 1 then f.Free;\r\n"
    u"  if how = 2 then begin c.Free; f.Free end; if how = 3 then begin f.Free; c.Free end end;\r\n"
    u"function Owner(Owned: Integer): TComponent; begin if Owned = 1 then Result := f else Result := nil end;\r\n"
    u"procedure Make(Kind, AHow, Owned, Shown: Integer); begin how := AHow; f := TForm.Create(nil); f.Name := 'F';\r\n"
    u"  if Kind = 0 then begin e := TEdit.Create(Owner(Owned)); e.Parent := f; e.OnChange := 'Kill'; c := e end;\r\n"
    u"  if Kind = 1 then begin m := TMemo.Create(Owner(Owned)); m.Parent := f; m.OnChange := 'Kill'; c := m end;\r\n"
    u"  if Kind = 2 then begin cb := TComboBox.Create(Owner(Owned)); cb.Parent := f; cb.Items.Add('a'); cb.Items.Add('b');\r\n"
    u"    cb.OnChange := 'Kill'; c := cb end;\r\n"
    u"  if Kind = 3 then begin ch := TCheckBox.Create(Owner(Owned)); ch.Parent := f; ch.OnClick := 'Kill'; c := ch end;\r\n"
    u"  if Kind = 4 then begin b := TButton.Create(Owner(Owned)); b.Parent := f; b.OnClick := 'Kill'; c := b end;\r\n"
    u"  c.Name := 'C'; if Shown = 1 then f.Show end;\r\n"
    u"procedure Fire(Path: Integer); begin\r\n"
    u"  if Path = 0 then begin if e <> nil then e.Text := 'x'; if m <> nil then m.Text := 'x'; if cb <> nil then cb.Text := 'x' end;\r\n"
    u"  if Path = 1 then m.Lines.Add('x'); if Path = 2 then cb.ItemIndex := 1;\r\n"
    u"  if Path = 3 then ch.Checked := True; if Path = 4 then ClickOf(c); if Path = 5 then SetTextOf(c, 'x') end;\r\n"
    u"procedure Check; begin try Out(c.Name) except Out('gone') end; try Out(f.Name) except Out('gone') end end;\r\n"
    u"begin end.",
    u"TForm f; TComponent c; TEdit e; TMemo m; TComboBox cb; TCheckBox ch; TButton b; int how;\r\n"
    u"void Kill(TObject Sender) { Out(\"ran\");\r\n"
    u"  if (how == 0) c.Free(); if (how == 1) f.Free();\r\n"
    u"  if (how == 2) { c.Free(); f.Free(); } if (how == 3) { f.Free(); c.Free(); } }\r\n"
    u"TComponent Owner(int Owned) { if (Owned == 1) return f; return nil; }\r\n"
    u"void Make(int Kind, int AHow, int Owned, int Shown) { how = AHow; f = TForm.Create(nil); f.Name = \"F\";\r\n"
    u"  if (Kind == 0) { e = TEdit.Create(Owner(Owned)); e.Parent = f; e.OnChange = \"Kill\"; c = e; }\r\n"
    u"  if (Kind == 1) { m = TMemo.Create(Owner(Owned)); m.Parent = f; m.OnChange = \"Kill\"; c = m; }\r\n"
    u"  if (Kind == 2) { cb = TComboBox.Create(Owner(Owned)); cb.Parent = f; cb.Items.Add(\"a\"); cb.Items.Add(\"b\");\r\n"
    u"    cb.OnChange = \"Kill\"; c = cb; }\r\n"
    u"  if (Kind == 3) { ch = TCheckBox.Create(Owner(Owned)); ch.Parent = f; ch.OnClick = \"Kill\"; c = ch; }\r\n"
    u"  if (Kind == 4) { b = TButton.Create(Owner(Owned)); b.Parent = f; b.OnClick = \"Kill\"; c = b; }\r\n"
    u"  c.Name = \"C\"; if (Shown == 1) f.Show(); }\r\n"
    u"void Fire(int Path) {\r\n"
    u"  if (Path == 0) { if (e != nil) e.Text = \"x\"; if (m != nil) m.Text = \"x\"; if (cb != nil) cb.Text = \"x\"; }\r\n"
    u"  if (Path == 1) m.Lines.Add(\"x\"); if (Path == 2) cb.ItemIndex = 1;\r\n"
    u"  if (Path == 3) ch.Checked = true; if (Path == 4) ClickOf(c); if (Path == 5) SetTextOf(c, \"x\"); }\r\n"
    u"void Check() { try { Out(c.Name); } except { Out(\"gone\"); } try { Out(f.Name); } except { Out(\"gone\"); } }\r\n"
    u"{ }",
    u"var f, c, e, m, cb, ch, b, how;\r\n"
    u"function Kill(Sender) { Out(\"ran\");\r\n"
    u"  if (how == 0) c.Free(); if (how == 1) f.Free();\r\n"
    u"  if (how == 2) { c.Free(); f.Free(); } if (how == 3) { f.Free(); c.Free(); } }\r\n"
    u"function Owner(Owned) { if (Owned == 1) return f; return nil; }\r\n"
    u"function Make(Kind, AHow, Owned, Shown) { how = AHow; f = TForm.Create(nil); f.Name = \"F\";\r\n"
    u"  if (Kind == 0) { e = TEdit.Create(Owner(Owned)); e.Parent = f; e.OnChange = \"Kill\"; c = e; }\r\n"
    u"  if (Kind == 1) { m = TMemo.Create(Owner(Owned)); m.Parent = f; m.OnChange = \"Kill\"; c = m; }\r\n"
    u"  if (Kind == 2) { cb = TComboBox.Create(Owner(Owned)); cb.Parent = f; cb.Items.Add(\"a\"); cb.Items.Add(\"b\");\r\n"
    u"    cb.OnChange = \"Kill\"; c = cb; }\r\n"
    u"  if (Kind == 3) { ch = TCheckBox.Create(Owner(Owned)); ch.Parent = f; ch.OnClick = \"Kill\"; c = ch; }\r\n"
    u"  if (Kind == 4) { b = TButton.Create(Owner(Owned)); b.Parent = f; b.OnClick = \"Kill\"; c = b; }\r\n"
    u"  c.Name = \"C\"; if (Shown == 1) f.Show(); }\r\n"
    u"function Fire(Path) {\r\n"
    u"  if (Path == 0) c.Text = \"x\"; if (Path == 1) m.Lines.Add(\"x\"); if (Path == 2) cb.ItemIndex = 1;\r\n"
    u"  if (Path == 3) ch.Checked = true; if (Path == 4) ClickOf(c); if (Path == 5) SetTextOf(c, \"x\"); }\r\n"
    u"function Check() { try { Out(c.Name); } except { Out(\"gone\"); } try { Out(f.Name); } except { Out(\"gone\"); } }\r\n",
    u"Dim f, c, e, m, cb, ch, b, how\r\n"
    u"Sub Kill(Sender)\r\n  Out(\"ran\")\r\n  If how = 0 Then c.Free\r\n  If how = 1 Then f.Free\r\n"
    u"  If how = 2 Then\r\n    c.Free\r\n    f.Free\r\n  End If\r\n  If how = 3 Then\r\n    f.Free\r\n    c.Free\r\n  End If\r\nEnd Sub\r\n"
    u"Function Owner(Owned)\r\n  If Owned = 1 Then\r\n    Return f\r\n  End If\r\n  Return nil\r\nEnd Function\r\n"
    u"Sub Make(Kind, AHow, Owned, Shown)\r\n  how = AHow\r\n  f = TForm.Create(nil)\r\n  f.Name = \"F\"\r\n"
    u"  If Kind = 0 Then\r\n    e = TEdit.Create(Owner(Owned))\r\n    e.Parent = f\r\n    e.OnChange = \"Kill\"\r\n    c = e\r\n  End If\r\n"
    u"  If Kind = 1 Then\r\n    m = TMemo.Create(Owner(Owned))\r\n    m.Parent = f\r\n    m.OnChange = \"Kill\"\r\n    c = m\r\n  End If\r\n"
    u"  If Kind = 2 Then\r\n    cb = TComboBox.Create(Owner(Owned))\r\n    cb.Parent = f\r\n    cb.Items.Add(\"a\")\r\n"
    u"    cb.Items.Add(\"b\")\r\n    cb.OnChange = \"Kill\"\r\n    c = cb\r\n  End If\r\n"
    u"  If Kind = 3 Then\r\n    ch = TCheckBox.Create(Owner(Owned))\r\n    ch.Parent = f\r\n    ch.OnClick = \"Kill\"\r\n    c = ch\r\n  End If\r\n"
    u"  If Kind = 4 Then\r\n    b = TButton.Create(Owner(Owned))\r\n    b.Parent = f\r\n    b.OnClick = \"Kill\"\r\n    c = b\r\n  End If\r\n"
    u"  c.Name = \"C\"\r\n  If Shown = 1 Then f.Show\r\nEnd Sub\r\n"
    u"Sub Fire(Path)\r\n  If Path = 0 Then c.Text = \"x\"\r\n  If Path = 1 Then m.Lines.Add(\"x\")\r\n"
    u"  If Path = 2 Then cb.ItemIndex = 1\r\n  If Path = 3 Then ch.Checked = True\r\n  If Path = 4 Then ClickOf(c)\r\n"
    u"  If Path = 5 Then SetTextOf(c, \"x\")\r\nEnd Sub\r\n"
    u"Sub Check\r\n  Try\r\n    Out(c.Name)\r\n  Catch\r\n    Out(\"gone\")\r\n  End Try\r\n"
    u"  Try\r\n    Out(f.Name)\r\n  Catch\r\n    Out(\"gone\")\r\n  End Try\r\nEnd Sub\r\n",
};
const char16_t* const kEventFreeLanguages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};

// The control kinds each path raises an event of.
struct TEventFreePath {
  const char* Name;
  int Path;
  std::initializer_list<int> Kinds;
};
const TEventFreePath kEventFreePaths[] = {
    {"Text", 0, {0, 1, 2}},    {"Lines.Add", 1, {1}}, {"ItemIndex", 2, {2}},
    {"Checked", 3, {3}},       {"a host function clicking", 4, {3, 4}},  {"a host function setting the text", 5, {0, 1, 2}},
};
const char* const kEventFreeKinds[] = {"edit", "memo", "combo box", "check box", "button"};
const char* const kEventFreeFrees[] = {"the control", "the form", "the control, then the form", "the form, then the control"};

}  // namespace

TEST(ScriptEventFrees, EveryPathFreeingTheControlItsFormOrBothInFourLanguages) {
  InitControls();
  ksRegisterUIModules();
  const int Forms = Screen->FormCount();
  for (int L = 0; L < 4; ++L)
    for (const TEventFreePath& P : kEventFreePaths)
      for (const int Kind : P.Kinds)
        for (int How = 0; How < 4; ++How)
          for (const int Owned : {1, 0})
            for (const int Shown : {0, 1}) {
              SCOPED_TRACE(StringToUtf8(kEventFreeLanguages[L]) + ", " + kEventFreeKinds[Kind] + ", " + P.Name + ", frees " + kEventFreeFrees[How] +
                           (Owned ? ", owned by the form" : ", made by Create(nil)") + (Shown ? ", shown" : ""));
              TksTestHost Host(kEventFreeLanguages[L]);
              // Program code setting the text of a control the script made.
              Host.Script->AddMethod(u"procedure SetTextOf(c: TObject; s: String)",
                                     [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                                       static_cast<TControl*>(ksVariantToObject(H->GetParam(0)))
                                           ->SetText(VarToStr(H->GetParam(1)));
                                       return Variant(0);
                                     });
              Host.Script->AddMethod(u"procedure ClickOf(c: TObject)", [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                TObject* O = ksVariantToObject(H->GetParam(0));
                if (auto* B = dynamic_cast<TButton*>(O)) B->Click();
                else if (auto* C = dynamic_cast<TCheckBox*>(O)) C->SetChecked(!C->Checked());
                return Variant(0);
              });
              ASSERT_EQ(Host.Run(kEventFreePrograms[L]), "");
              Host.Script->CallFunction(u"Make", VarArrayOf({Variant(Kind), Variant(How), Variant(Owned), Variant(Shown)}));
              Host.Output.clear();
              Host.Script->CallFunction(u"Fire", VarArrayOf({Variant(P.Path)}));
              Host.Script->CallFunction(u"Check", Variant::MakeNull());
              // A control goes with its form whoever owns it: a parent frees its children.
              const char* Left = How == 0 ? "ran gone F" : "ran gone gone";
              EXPECT_EQ(StringToUtf8(Host.Output), Left);
            }
  Application->ProcessMessages();
  EXPECT_EQ(Screen->FormCount(), Forms);
}

namespace {

// Make(How, OnForm) builds and shows form f with paint box p; the paint box's OnPaint (OnForm 0)
// or the form's (1) runs Kill once, which frees f (How 0), p then f (1) or f then p (2). Check
// tells whether f is left.
const char16_t* const kPaintFreePrograms[] = {
    u"var f: TForm; p: TPaintBox; how: Integer;\r\n"
    u"procedure Kill(Sender: TObject); begin if how < 0 then Exit; Out('ran');\r\n"
    u"  if how = 0 then f.Free; if how = 1 then begin p.Free; f.Free end;\r\n"
    u"  if how = 2 then begin f.Free; p.Free end; how := -1 end;\r\n"
    u"procedure Make(AHow, OnForm: Integer); begin how := AHow; f := TForm.Create(nil); f.Name := 'F';\r\n"
    u"  p := TPaintBox.Create(f); p.Parent := f;\r\n"
    u"  if OnForm = 1 then f.OnPaint := 'Kill' else p.OnPaint := 'Kill'; f.Show end;\r\n"
    u"procedure Check; begin try Out(f.Name) except Out('gone') end end;\r\n"
    u"begin end.",
    u"TForm f; TPaintBox p; int how;\r\n"
    u"void Kill(TObject Sender) { if (how < 0) return; Out(\"ran\");\r\n"
    u"  if (how == 0) f.Free(); if (how == 1) { p.Free(); f.Free(); }\r\n"
    u"  if (how == 2) { f.Free(); p.Free(); } how = -1; }\r\n"
    u"void Make(int AHow, int OnForm) { how = AHow; f = TForm.Create(nil); f.Name = \"F\";\r\n"
    u"  p = TPaintBox.Create(f); p.Parent = f;\r\n"
    u"  if (OnForm == 1) f.OnPaint = \"Kill\"; else p.OnPaint = \"Kill\"; f.Show(); }\r\n"
    u"void Check() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n"
    u"{ }",
    u"var f, p, how;\r\n"
    u"function Kill(Sender) { if (how < 0) return; Out(\"ran\");\r\n"
    u"  if (how == 0) f.Free(); if (how == 1) { p.Free(); f.Free(); }\r\n"
    u"  if (how == 2) { f.Free(); p.Free(); } how = -1; }\r\n"
    u"function Make(AHow, OnForm) { how = AHow; f = TForm.Create(nil); f.Name = \"F\";\r\n"
    u"  p = TPaintBox.Create(f); p.Parent = f;\r\n"
    u"  if (OnForm == 1) f.OnPaint = \"Kill\"; else p.OnPaint = \"Kill\"; f.Show(); }\r\n"
    u"function Check() { try { Out(f.Name); } except { Out(\"gone\"); } }\r\n",
    u"Dim f, p, how\r\n"
    u"Sub Kill(Sender)\r\n  If how >= 0 Then\r\n    Out(\"ran\")\r\n    If how = 0 Then f.Free\r\n"
    u"    If how = 1 Then\r\n      p.Free\r\n      f.Free\r\n    End If\r\n"
    u"    If how = 2 Then\r\n      f.Free\r\n      p.Free\r\n    End If\r\n    how = -1\r\n  End If\r\nEnd Sub\r\n"
    u"Sub Make(AHow, OnForm)\r\n  how = AHow\r\n  f = TForm.Create(nil)\r\n  f.Name = \"F\"\r\n"
    u"  p = TPaintBox.Create(f)\r\n  p.Parent = f\r\n"
    u"  If OnForm = 1 Then\r\n    f.OnPaint = \"Kill\"\r\n  Else\r\n    p.OnPaint = \"Kill\"\r\n  End If\r\n  f.Show\r\nEnd Sub\r\n"
    u"Sub Check\r\n  Try\r\n    Out(f.Name)\r\n  Catch\r\n    Out(\"gone\")\r\n  End Try\r\nEnd Sub\r\n",
};

}  // namespace

// The window system's first paint of a shown form runs a script's OnPaint (of the form or of a
// paint box on it) that frees the form: it goes once the paint is done, in the four languages,
// the fast paths on and off.
TEST(ScriptEventFrees, AnOnPaintFreeingItsFormInFourLanguages) {
  InitControls();
  ksRegisterUIModules();
  Application->Initialize();
  const int Forms = Screen->FormCount();
  const unsigned Was = ksFastPathSet;
  for (const unsigned Fast : {unsigned(kfpAll), 0u})
    for (int L = 0; L < 4; ++L)
      for (int How = 0; How < 3; ++How)
        for (const int OnForm : {0, 1}) {
          SCOPED_TRACE(StringToUtf8(kEventFreeLanguages[L]) + (OnForm ? ", the form's OnPaint" : ", a paint box's OnPaint") +
                       ", frees " + kEventFreeFrees[How == 2 ? 3 : How == 1 ? 2 : 1] + (Fast ? ", fast" : ", general"));
          ksSetFastPaths(Fast);
          TksTestHost Host(kEventFreeLanguages[L]);
          ASSERT_EQ(Host.Run(kPaintFreePrograms[L]), "");
          Host.Script->CallFunction(u"Make", VarArrayOf({Variant(How), Variant(OnForm)}));
          EXPECT_TRUE(xinput::WaitFor([&] { return Screen->FormCount() == Forms; }));
          Host.Script->CallFunction(u"Check", Variant::MakeNull());
          EXPECT_EQ(StringToUtf8(Host.Output), "ran gone");
        }
  ksSetFastPaths(Was);
}
