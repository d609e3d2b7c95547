// ks_ihandoverTest.cpp - what a script passes to the host is the host's: a control parented on
// a host form, an object in a host list box's Objects, a host property's value, a host
// function's argument and an object another script's variable holds outlive the script's
// clean-up (the script going, a run stopped, a run that failed), while what the script kept
// only in its own variables goes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "script/tests/ks_TestHost.h"
#include "scriptui/ks_iformsrtti.h"

namespace {

const char16_t* const kHandoverLanguages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};

// The host's side of a script: a form with a list box, and another script with a variable G.
struct THost {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TListBox* List = new TListBox(Form.get());
  TksScript Other;
  THost() {
    List->SetParent(Form.get());
    Other.AddVariable(u"G", u"Variant", Variant::MakeNull());
  }
};

// Each program makes o and passes it on, makes Mine and keeps it to itself, then calls Finish
// (written {END} in the text), which stops or fails the run or does nothing.
struct THandOverCase {
  const char* Name;
  const char16_t* Source[4];  // in the order of kHandoverLanguages
  // The host still has o, where the script put it.
  bool (*HostHas)(THost& Host, TObject* O);
};

TObject* Alive(TObjectHandle H) { return static_cast<TObject*>(DefaultHandleRegistry().Find(H)); }

const THandOverCase kHandOver[] = {
    {"parent",
     {u"var o: TEdit; Mine: TStringList;\r\nbegin o := TEdit.Create(nil); o.Parent := HostForm; Mine := TStringList.Create; {END} end.",
      u"TEdit o; TStringList Mine;\r\n{ o = TEdit.Create(nil); o.Parent = HostForm; Mine = TStringList.Create(); {END} }",
      u"var o, Mine;\r\no = TEdit.Create(nil); o.Parent = HostForm; Mine = TStringList.Create(); {END}",
      u"Dim o, Mine\r\no = TEdit.Create(nil)\r\no.Parent = HostForm\r\nMine = TStringList.Create\r\n{END}"},
     [](THost& H, TObject* O) { return static_cast<TControl*>(O)->Parent() == H.Form.get(); }},
    {"list object",
     {u"var o, Mine: TStringList;\r\nbegin o := TStringList.Create; HostList.Items.Add('x'); HostList.Items.Objects[0] := o;\r\n"
      u"  Mine := TStringList.Create; {END} end.",
      u"TStringList o, Mine;\r\n{ o = TStringList.Create(); HostList.Items.Add(\"x\"); HostList.Items.Objects[0] = o;\r\n"
      u"  Mine = TStringList.Create(); {END} }",
      u"var o, Mine;\r\no = TStringList.Create(); HostList.Items.Add(\"x\"); HostList.Items.Objects[0] = o;\r\n"
      u"Mine = TStringList.Create(); {END}",
      u"Dim o, Mine\r\no = TStringList.Create\r\nHostList.Items.Add(\"x\")\r\nHostList.Items.Objects[0] = o\r\n"
      u"Mine = TStringList.Create\r\n{END}"},
     [](THost& H, TObject* O) { return H.List->Items()->Count() == 1 && H.List->Items()->Objects(0) == O; }},
    {"property",
     {u"var o: TPopupMenu; Mine: TStringList;\r\nbegin o := TPopupMenu.Create(nil); HostForm.PopupMenu := o; Mine := TStringList.Create; {END} end.",
      u"TPopupMenu o; TStringList Mine;\r\n{ o = TPopupMenu.Create(nil); HostForm.PopupMenu = o; Mine = TStringList.Create(); {END} }",
      u"var o, Mine;\r\no = TPopupMenu.Create(nil); HostForm.PopupMenu = o; Mine = TStringList.Create(); {END}",
      u"Dim o, Mine\r\no = TPopupMenu.Create(nil)\r\nHostForm.PopupMenu = o\r\nMine = TStringList.Create\r\n{END}"},
     [](THost& H, TObject* O) { return H.Form->PopupMenu() == O; }},
    {"host call",
     {u"var o, Mine: TStringList;\r\nbegin o := TStringList.Create; Keep(o); Mine := TStringList.Create; {END} end.",
      u"TStringList o, Mine;\r\n{ o = TStringList.Create(); Keep(o); Mine = TStringList.Create(); {END} }",
      u"var o, Mine;\r\no = TStringList.Create(); Keep(o); Mine = TStringList.Create(); {END}",
      u"Dim o, Mine\r\no = TStringList.Create\r\nKeep(o)\r\nMine = TStringList.Create\r\n{END}"},
     [](THost&, TObject*) { return true; }},
    {"other script",
     {u"var o, Mine: TStringList;\r\nbegin o := TStringList.Create; Share('o'); Mine := TStringList.Create; {END} end.",
      u"TStringList o, Mine;\r\n{ o = TStringList.Create(); Share(\"o\"); Mine = TStringList.Create(); {END} }",
      u"var o, Mine;\r\no = TStringList.Create(); Share(\"o\"); Mine = TStringList.Create(); {END}",
      u"Dim o, Mine\r\no = TStringList.Create\r\nShare(\"o\")\r\nMine = TStringList.Create\r\n{END}"},
     [](THost& H, TObject* O) { return H.Other.Find(u"G")->GetValue() == ksObjectToVariant(O); }},
};

enum class TEnd { Goes, Stopped, Failed };
const TEnd kEnds[] = {TEnd::Goes, TEnd::Stopped, TEnd::Failed};
const char* const kEndNames[] = {"script goes", "run stopped", "run failed"};

String WithEnd(const String& Source, int Language) {
  const String Call = Language == 0 ? u"Finish;" : Language == 3 ? u"Finish" : u"Finish();";
  String S = Source;
  S.replace(S.find(u"{END}"), 5, Call);
  return S;
}

}  // namespace

TEST(ScriptHandOver, WhatAScriptPassesToTheHostOutlivesItsCleanUp) {
  InitControls();
  ksRegisterUIModules();
  for (const THandOverCase& C : kHandOver)
    for (int L = 0; L < 4; ++L)
      for (TEnd End : kEnds) {
        SCOPED_TRACE(std::string(C.Name) + ", " + StringToUtf8(kHandoverLanguages[L]) + ", " + kEndNames[int(End)]);
        THost Host;
        auto Script = std::make_unique<TksTestHost>(kHandoverLanguages[L]);
        TksScript* S = Script->Script.get();
        S->AddObject(u"HostForm", Host.Form.get());
        S->AddObject(u"HostList", Host.List);
        S->AddMethod(u"procedure Keep(o: TObject)", [](TObject*, TksClassRef, const String&, TksMethodHelper*) {
          return Variant(0);
        });
        S->AddMethod(u"procedure Share(Name: String)", [&](TObject*, TksClassRef, const String&, TksMethodHelper* M) {
          Host.Other.AssignGlobal(u"G", S->Find(VarToStr(M->GetParam(0)))->GetValue());
          return Variant(0);
        });
        S->AddMethod(u"procedure Finish", [End, S](TObject*, TksClassRef, const String&, TksMethodHelper*) {
          if (End == TEnd::Stopped) S->Terminate();
          if (End == TEnd::Failed) throw Exception(u"failed");
          return Variant(0);
        });
        const std::string Out = Script->Run(WithEnd(C.Source[L], L));
        EXPECT_EQ(Out, End == TEnd::Failed ? " raised Exception: failed" : "");
        const TObjectHandle O = S->Find(u"o")->GetValue().AsHandle();
        const TObjectHandle Mine = S->Find(u"Mine")->GetValue().AsHandle();
        if (End == TEnd::Goes) {
          EXPECT_TRUE(Alive(Mine));
          Script.reset();
        }
        EXPECT_FALSE(Alive(Mine));
        TObject* Given = Alive(O);
        EXPECT_TRUE(Given);
        if (!Given) continue;
        EXPECT_TRUE(C.HostHas(Host, Given));
        // The host lets go of it and frees it.
        Host.Form->SetPopupMenu(nullptr);
        Host.List->Items()->Clear();
        delete Given;
      }
}

// A routine the host calls gives objects back as its result and through a var parameter: they
// are the host's, also when the host stops the run.
TEST(ScriptHandOver, WhatARoutineGivesBackToTheHostIsTheHosts) {
  TksTestHost Host;
  TksScript* S = Host.Script.get();
  S->AddMethod(u"procedure Stop", [S](TObject*, TksClassRef, const String&, TksMethodHelper*) {
    S->Terminate();
    return Variant(0);
  });
  ASSERT_EQ(Host.Run(u"function Make(var o: TObject): TObject; begin o := TStringList.Create; Result := TStringList.Create; Stop end;\r\n"
                     u"begin end."),
            "");
  Variant Params = VarArrayOf({Variant(0)});
  const Variant Result = S->CallFunction1(u"Make", Params);
  TObject* Returned = Alive(Result.AsHandle());
  TObject* Passed = Alive(Params[0].AsHandle());
  EXPECT_TRUE(Returned);
  EXPECT_TRUE(Passed);
  delete Returned;
  delete Passed;
}
