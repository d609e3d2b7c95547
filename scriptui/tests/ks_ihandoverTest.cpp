// ks_ihandoverTest.cpp - what a script passes to the host is the host's: a control parented on
// a host form, an object in a host list box's Objects, a host property's value, a host
// function's argument and an object another script's variable holds outlive the script's
// clean-up (the script going, a run stopped, a run that failed), while what the script kept
// only in its own variables goes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/Variants.h"
#include "script/ks_ifastpaths.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_xml.h"
#include "script/tests/ks_TestHost.h"
#include "scriptui/ks_iformsrtti.h"
#include "scriptui/tests/ks_HandOverPrograms.h"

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

// A host call that raised took nothing: what the script passed to it is the script's again and
// goes with it, whether passed to a host function, to a method of an object the host made or
// as an indexed property's value; Mine, passed to the same calls when they succeed, stays. So
// it does with an object the script made, r, which the host keeps: o, refused by r, goes, and
// Mine, which r took before r2 refused it, stays with r.
TEST(ScriptHandOver, WhatAHostCallThatRaisedWasGivenGoesWithTheScript) {
  InitControls();
  ksRegisterUIModules();
  struct TCase {
    const char* Name;
    const char16_t* Call;  // the call with o, then a call with Mine that succeeds
  };
  const TCase Cases[] = {
      {"host function", u"try Refuse(o) except Keep(nil) end; Keep(Mine)"},
      {"method of an element the host made", u"try d.Root.InsertItem(3, o) except Keep(nil) end; d.Root.InsertItem(0, Mine)"},
      {"indexed property", u"try HostList.Items.Objects[5] := o except Keep(nil) end; HostList.Items.Add('x'); "
                           u"HostList.Items.Objects[0] := Mine"},
      {"indexed property of objects the script made",
       u"r := TStringList.Create; r2 := TStringList.Create; HostList.Items.AddObject('r', r); r.AddObject('m', Mine); "
       u"try r.Objects[5] := o except Keep(nil) end; try r2.Objects[5] := Mine except Keep(nil) end"},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    THost Host;
    auto Script = std::make_unique<TksTestHost>(u"PascalScript");
    TksScript* S = Script->Script.get();
    S->AddObject(u"HostList", Host.List);
    S->AddMethod(u"procedure Refuse(o: TObject)", [](TObject*, TksClassRef, const String&, TksMethodHelper*) -> Variant {
      throw Exception(u"refused");
    });
    S->AddMethod(u"procedure Keep(o: TObject)",
                 [](TObject*, TksClassRef, const String&, TksMethodHelper*) { return Variant(0); });
    TksXMLDocument Doc;
    S->AddObject(u"d", &Doc);
    const String Type = std::strstr(C.Name, "element") ? u"TksXMLItem" : u"TStringList";
    const std::string Out = Script->Run(u"var o, Mine, r, r2: " + Type + u";\r\nbegin o := " + Type + u".Create; Mine := " +
                                        Type + u".Create;\r\n" + C.Call + u"\r\nend.");
    EXPECT_EQ(Out, "");
    const TObjectHandle O = S->Find(u"o")->GetValue().AsHandle();
    const TObjectHandle Mine = S->Find(u"Mine")->GetValue().AsHandle();
    const Variant R = S->Find(u"r")->GetValue();
    Script.reset();
    EXPECT_FALSE(Alive(O));
    EXPECT_TRUE(Alive(Mine));
    // The host lets go of what it holds (the document frees its own elements).
    Host.List->Items()->Clear();
    if (Alive(Mine) && !Doc.Root()->Count()) delete Alive(Mine);
    if (R.IsHandle()) delete Alive(R.AsHandle());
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

namespace {

using handover::TRunEnd;
using handover::TOp;
using handover::TStep;

// Routes an object takes to the host or to another script, each as steps; the objects that
// must outlive the clean-up are marked S by variable, the others -.
struct TRoute {
  const char* Name;
  std::vector<TOp> Ops;
  const char* Stays;
};
const TRoute kRoutes[] = {
    {"a list the host was given holds it",
     {{TStep::MakeList, 0}, {TStep::MakeList, 1}, {TStep::AddObject, 0, 1}, {TStep::Keep, 0}, {TStep::MakeList, 2}},
     "SS-"},
    {"put into a list after the list went to the host",
     {{TStep::MakeList, 0}, {TStep::Keep, 0}, {TStep::MakeList, 1}, {TStep::AddObject, 0, 1}, {TStep::MakeList, 2}},
     "SS-"},
    {"a list in a list the host was given",
     {{TStep::MakeList, 0}, {TStep::MakeList, 1}, {TStep::MakeList, 2}, {TStep::AddObject, 1, 2},
      {TStep::AddObject, 0, 1}, {TStep::Keep, 0}, {TStep::MakeList, 3}},
     "SSS-"},
    {"a list in the host's list box",
     {{TStep::MakeList, 0}, {TStep::MakeList, 1}, {TStep::AddObject, 0, 1}, {TStep::HostList, 0}, {TStep::MakeList, 2}},
     "SS-"},
    {"the owner of an edit on the host's form",
     {{TStep::MakeEdit, 0}, {TStep::MakeEdit, 1, 0}, {TStep::Parent, 1}, {TStep::MakeList, 2}},
     "SS-"},
    {"owned by an edit on the host's form",
     {{TStep::MakeEdit, 0}, {TStep::Parent, 0}, {TStep::MakeEdit, 1, 0}, {TStep::MakeList, 2}},
     "SS-"},
    {"an edit on the host's form with its event bound",
     {{TStep::MakeEdit, 0}, {TStep::Bind, 0}, {TStep::Parent, 0}, {TStep::MakeList, 1}},
     "S-"},
    {"the other script's variable",
     {{TStep::MakeList, 0}, {TStep::Share, 0}, {TStep::MakeList, 1}},
     "S-"},
    {"the first element of the other script's array",
     {{TStep::MakeList, 0}, {TStep::Share, 0, 0, 3}, {TStep::MakeList, 1}},
     "S-"},
    {"the last element of the other script's array",
     {{TStep::MakeList, 0}, {TStep::Share, 0, 2, 3}, {TStep::MakeList, 1}},
     "S-"},
    {"the last element of an array in the other script's array",
     {{TStep::MakeList, 0}, {TStep::Share, 0, 1, 2, true}, {TStep::MakeList, 1}},
     "S-"},
    {"a list the other script holds",
     {{TStep::MakeList, 0}, {TStep::MakeList, 1}, {TStep::AddObject, 0, 1}, {TStep::Share, 0, 1, 2}, {TStep::MakeList, 2}},
     "SS-"},
};

// Runs the steps in language L to the end given, and checks which objects outlived the
// clean-up against Expected (by variable, S or -); false when the run went otherwise.
::testing::AssertionResult RunRoute(const std::vector<TOp>& Ops, int L, TRunEnd End, const std::string& Expected) {
  handover::THost Host(L, End);
  const std::string Out = Host.Script->Run(handover::ProgramText(Ops, L));
  const std::string Told = End == TRunEnd::Failed        ? " raised Exception: failed"
                           : End == TRunEnd::OutOfMemory ? " raised EOutOfMemory: Out of memory"
                                                      : "";
  if (Out != Told) return ::testing::AssertionFailure() << "the run gave [" << Out << "]";
  const int Count = static_cast<int>(Expected.size());
  const std::vector<TObjectHandle> Objects = handover::Handles(Host.Script->Script.get(), Count);
  if (End == TRunEnd::Goes) Host.Script.reset();
  std::string Outlived;
  for (int I = 0; I < Count; ++I) Outlived += Objects[I] == TObjectHandle::Nil ? '.' : handover::Alive(Objects[I]) ? 'S' : '-';
  // An edit whose event was bound takes a change of its text after the script went.
  for (const TOp& O : Ops)
    if (O.Step == TStep::Bind && handover::Alive(Objects[O.A]))
      static_cast<TEdit*>(DefaultHandleRegistry().Find(Objects[O.A]))->SetText(u"changed");
  Host.FreeAll(Objects);
  if (Outlived != Expected)
    return ::testing::AssertionFailure() << "outlived " << Outlived << ", expected " << Expected << "\n"
                                         << StringToUtf8(handover::ProgramText(Ops, L));
  return ::testing::AssertionSuccess();
}

std::string Marks(const std::vector<bool>& Stays) {
  std::string S;
  for (bool B : Stays) S += B ? 'S' : '-';
  return S;
}

}  // namespace

// Each route with the run ending by each way, in the four languages, with the fast paths on
// and off; Finish comes last, so a run that stops or fails has passed everything on.
TEST(ScriptHandOver, EveryRouteToTheHostOrAnotherScriptOutlivesTheCleanUp) {
  InitControls();
  ksRegisterUIModules();
  const unsigned Was = ksFastPathSet;
  for (const unsigned Fast : {unsigned(kfpAll), 0u}) {
    ksSetFastPaths(Fast);
    for (const TRoute& R : kRoutes) {
      std::vector<TOp> Ops = R.Ops;
      Ops.push_back({TStep::Finish});
      // The table and the generator's account of what stays agree.
      ASSERT_EQ(Marks(handover::StaysAfter(Ops, true, static_cast<int>(strlen(R.Stays)))), R.Stays) << R.Name;
      for (int L = 0; L < 4; ++L)
        for (TRunEnd End : {TRunEnd::Goes, TRunEnd::Stopped, TRunEnd::Failed, TRunEnd::OutOfMemory})
          EXPECT_TRUE(RunRoute(Ops, L, End, R.Stays))
              << R.Name << ", " << StringToUtf8(handover::kLanguages[L]) << ", end " << int(End)
              << (Fast ? ", fast" : ", general");
    }
  }
  ksSetFastPaths(Was);
}

// Random programs: objects made (lists, edits with or without an owner among the edits), put
// into lists, given to the host, parented on its form, shared with the other script (alone, in
// an array at any place, nested), edits' events bound, and the run stopped, failed, out of
// memory or gone at a random step. Whatever the host or the other script holds outlives the
// clean-up, nothing the run kept to itself survives it, nothing crashes. The seed is printed;
// VORENTA_HANDOVER_SEED sets it and VORENTA_HANDOVER_CASES the number of programs: 400 in the
// suite (about 3 ms a program), thousands by hand.
TEST(ScriptHandOver, GeneratedProgramsKeepWhatTheHostHoldsAndFreeTheRest) {
  InitControls();
  ksRegisterUIModules();
  const char* SeedText = std::getenv("VORENTA_HANDOVER_SEED");
  const char* CasesText = std::getenv("VORENTA_HANDOVER_CASES");
  const unsigned Seed = SeedText ? unsigned(std::strtoul(SeedText, nullptr, 10)) : std::random_device()();
  const int Cases = CasesText ? std::atoi(CasesText) : 400;
  std::printf("hand-over generator: seed %u, %d programs\n", Seed, Cases);
  std::fflush(stdout);
  std::mt19937 Rng(Seed);
  auto Pick = [&Rng](int N) { return static_cast<int>(Rng() % unsigned(N)); };
  const unsigned Was = ksFastPathSet;
  for (int Case = 0; Case < Cases; ++Case) {
    const int L = Pick(4);
    const auto End = static_cast<TRunEnd>(Pick(4));
    ksSetFastPaths(Pick(2) ? unsigned(kfpAll) : 0u);
    const int Count = 1 + Pick(7);
    std::vector<char> Kind;
    std::vector<TOp> Ops;
    while (static_cast<int>(Kind.size()) < Count || Pick(3)) {
      const int Made = static_cast<int>(Kind.size());
      if (Made < Count && (Made == 0 || Pick(3) == 0)) {
        std::vector<int> Edits;
        for (int I = 0; I < Made; ++I)
          if (Kind[I] == 'E') Edits.push_back(I);
        if (Pick(2)) {
          Ops.push_back({TStep::MakeList, Made});
          Kind.push_back('L');
        } else {
          Ops.push_back({TStep::MakeEdit, Made, Edits.empty() || Pick(2) ? -1 : Edits[Pick(int(Edits.size()))]});
          Kind.push_back('E');
        }
        continue;
      }
      if (Made == 0) continue;
      const int A = Pick(Made), B = Pick(Made);
      switch (Pick(7)) {
        case 0:
          if (Kind[A] == 'L' && A != B) Ops.push_back({TStep::AddObject, A, B});
          break;
        case 1: Ops.push_back({TStep::Keep, A}); break;
        case 2: Ops.push_back({TStep::HostList, A}); break;
        case 3:
          if (Kind[A] == 'E') Ops.push_back({TStep::Parent, A});
          break;
        case 4: {
          const int Len = Pick(4);
          Ops.push_back({TStep::Share, A, Len ? Pick(Len) : 0, Len, Len > 0 && Pick(2) == 0});
          break;
        }
        case 5:
          if (Kind[A] == 'E') Ops.push_back({TStep::Bind, A});
          break;
        default: break;
      }
      if (Made == Count && static_cast<int>(Ops.size()) > 4 * Count + 8) break;
    }
    Ops.insert(Ops.begin() + Pick(static_cast<int>(Ops.size()) + 1), TOp{TStep::Finish});
    // Only the objects made before the run ended are looked at.
    std::string Expected = Marks(handover::StaysAfter(Ops, End != TRunEnd::Goes, Count));
    bool Ended = false;
    for (const TOp& O : Ops) {
      if (O.Step == TStep::Finish && End != TRunEnd::Goes) Ended = true;
      if (Ended && (O.Step == TStep::MakeList || O.Step == TStep::MakeEdit)) Expected[O.A] = '.';
    }
    const ::testing::AssertionResult R = RunRoute(Ops, L, End, Expected);
    if (!R) {
      ADD_FAILURE() << "seed " << Seed << ", program " << Case << ", "
                    << StringToUtf8(handover::kLanguages[L]) << ", end " << int(End) << ": " << R.message();
      break;
    }
  }
  ksSetFastPaths(Was);
}
