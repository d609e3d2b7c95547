// ks_HandOverPrograms.h - programs that build objects and pass them on, written in each of
// the four languages from one list of steps, what the host holds after them, and the host they
// run in: the hand-over table and its generator (ks_ihandoverTest.cpp).
#pragma once

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/controls/Forms.h"
#include "platform/controls/StdCtrls.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"
#include "script/tests/ks_TestHost.h"

namespace handover {

const char16_t* const kLanguages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};

// One step of a program over the variables o0, o1, ...
enum class TStep {
  MakeList,   // oA := TStringList.Create
  MakeEdit,   // oA := TEdit.Create(oB), nil when B < 0
  AddObject,  // oA.AddObject('x', oB): oB goes where oA goes
  Keep,       // Keep(oA): a host function's argument
  HostList,   // HostList.Items.AddObject('x', oA)
  Parent,     // oA.Parent := HostForm
  Share,      // ShareAt('oA', B, Len): the other script's G becomes an array of Len holding
              // oA at B; Len 0: G is oA itself; Nested: that array inside another one's last
  Bind,       // oA.OnChange := 'Changed'
  Finish,     // Finish: stops or fails the run, or does nothing
};
struct TOp {
  TStep Step;
  int A = -1, B = -1, Len = 0;
  bool Nested = false;
};

// The program's text in language L (an index into kLanguages), its variables declared.
inline String ProgramText(const std::vector<TOp>& Ops, int L) {
  std::vector<char> Kind;  // 'L' list, 'E' edit, by variable
  for (const TOp& O : Ops)
    if (O.Step == TStep::MakeList || O.Step == TStep::MakeEdit) {
      if (static_cast<int>(Kind.size()) <= O.A) Kind.resize(O.A + 1, 'L');
      Kind[O.A] = O.Step == TStep::MakeList ? 'L' : 'E';
    }
  auto V = [](int I) { return u"o" + IntToStr(I); };
  auto Q = [L](const char16_t* S) { return L == 0 ? u"'" + String(S) + u"'" : u"\"" + String(S) + u"\""; };
  const String End = L == 0 || L == 1 || L == 2 ? String(u";") : String();
  const String Set = L == 0 ? String(u" := ") : String(u" = ");
  const String Call = L == 0 || L == 3 ? String() : String(u"()");
  String Body;
  for (const TOp& O : Ops) {
    String S;
    switch (O.Step) {
      case TStep::MakeList: S = V(O.A) + Set + u"TStringList.Create" + Call; break;
      case TStep::MakeEdit: S = V(O.A) + Set + u"TEdit.Create(" + (O.B < 0 ? String(u"nil") : V(O.B)) + u")"; break;
      case TStep::AddObject: S = V(O.A) + u".AddObject(" + Q(u"x") + u", " + V(O.B) + u")"; break;
      case TStep::Keep: S = u"Keep(" + V(O.A) + u")"; break;
      case TStep::HostList: S = u"HostList.Items.AddObject(" + Q(u"x") + u", " + V(O.A) + u")"; break;
      case TStep::Parent: S = V(O.A) + u".Parent" + Set + u"HostForm"; break;
      case TStep::Share:
        S = u"ShareAt(" + Q(V(O.A).c_str()) + u", " + IntToStr(O.B) + u", " + IntToStr(O.Len) + u", " +
            (O.Nested ? u"1" : u"0") + u")";
        break;
      case TStep::Bind: S = V(O.A) + u".OnChange" + Set + Q(u"Changed"); break;
      case TStep::Finish: S = u"Finish" + Call; break;
    }
    Body += u"  " + S + End + u"\r\n";
  }
  String Decl, Changed, Text;
  const int N = static_cast<int>(Kind.size());
  for (int I = 0; I < N; ++I) {
    const String Cls = Kind[I] == 'L' ? u"TStringList" : u"TEdit";
    if (L == 0) Decl += (I ? u" " : u"var ") + V(I) + u": " + Cls + u";";
    if (L == 1) Decl += Cls + u" " + V(I) + u"; ";
    if (L == 2) Decl += u"var " + V(I) + u"; ";
    if (L == 3) Decl += (I ? u", " : u"Dim ") + V(I);
  }
  switch (L) {
    case 0: return Decl + u"\r\nprocedure Changed(Sender: TObject); begin end;\r\nbegin\r\n" + Body + u"end.";
    case 1: return Decl + u"\r\nvoid Changed(TObject Sender) { }\r\n{\r\n" + Body + u"}";
    case 2: return Decl + u"\r\nfunction Changed(Sender) { }\r\n" + Body;
    default: return (N ? Decl + u"\r\n" : String()) + u"Sub Changed(Sender)\r\nEnd Sub\r\n" + Body;
  }
}

// Which variables' objects outlive the script's clean-up after the steps up to the first
// Finish ran (all of them when Stops is false): those the host or the other script (its last
// share) was given,
// and what they hold through AddObject and ownership, and an owner of an object that stays.
inline std::vector<bool> StaysAfter(const std::vector<TOp>& Ops, bool Stops, int Count) {
  std::vector<bool> Stays(Count, false);
  std::vector<std::pair<int, int>> Holds;  // (holder, held): held stays when holder does
  int Shared = -1;                         // G holds only what was shared last
  for (const TOp& O : Ops) {
    if (O.Step == TStep::Finish && Stops) break;
    switch (O.Step) {
      case TStep::Keep:
      case TStep::HostList:
      case TStep::Parent: Stays[O.A] = true; break;
      case TStep::Share: Shared = O.A; break;
      case TStep::AddObject: Holds.emplace_back(O.A, O.B); break;
      case TStep::MakeEdit:
        if (O.B >= 0) {
          Holds.emplace_back(O.B, O.A);  // the owner frees what it owns
          Holds.emplace_back(O.A, O.B);  // and it is given to the edit it makes
        }
        break;
      default: break;
    }
  }
  if (Shared >= 0) Stays[Shared] = true;
  for (bool Changed = true; Changed;) {
    Changed = false;
    for (auto [Holder, Held] : Holds)
      if (Stays[Holder] && !Stays[Held]) Changed = Stays[Held] = true;
  }
  return Stays;
}

enum class TRunEnd { Goes, Stopped, Failed, OutOfMemory };

// The host of such a program: a form with a list box, another script with a variable G, and
// Keep, ShareAt and Finish.
struct THost {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TListBox* List = new TListBox(Form.get());
  TksScript Other;
  std::unique_ptr<TksTestHost> Script;

  THost(int L, TRunEnd End) : Script(std::make_unique<TksTestHost>(kLanguages[L])) {
    List->SetParent(Form.get());
    Other.AddVariable(u"G", u"Variant", Variant::MakeNull());
    TksScript* S = Script->Script.get();
    S->AddObject(u"HostForm", Form.get());
    S->AddObject(u"HostList", List);
    S->AddMethod(u"procedure Keep(o: TObject)", [](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      return Variant(0);
    });
    S->AddMethod(u"procedure ShareAt(Name: String; At, Len, Nested: Integer)",
                 [this, S](TObject*, TksClassRef, const String&, TksMethodHelper* M) {
                   const Variant O = S->Find(VarToStr(M->GetParam(0)))->GetValue();
                   const int At = M->GetParam(1).AsInteger(), Len = M->GetParam(2).AsInteger();
                   Variant G = O;
                   if (Len > 0) {
                     G = VarArrayCreate(0, Len - 1, varVariant);
                     G[At] = O;
                   }
                   if (M->GetParam(3).AsInteger()) {
                     Variant Outer = VarArrayCreate(0, 1, varVariant);
                     Outer[1] = G;
                     G = Outer;
                   }
                   Other.AssignGlobal(u"G", G);
                   return Variant(0);
                 });
    S->AddMethod(u"procedure Finish", [End, S](TObject*, TksClassRef, const String&, TksMethodHelper*) -> Variant {
      if (End == TRunEnd::Stopped) S->Terminate();
      if (End == TRunEnd::Failed) throw Exception(u"failed");
      if (End == TRunEnd::OutOfMemory) throw std::bad_alloc();
      return Variant(0);
    });
  }
  // Lets go of what it was given and frees what is left of Objects, the newest first.
  void FreeAll(const std::vector<TObjectHandle>& Objects) {
    Form->SetPopupMenu(nullptr);
    List->Items()->Clear();
    Other.AssignGlobal(u"G", Variant::MakeNull());
    for (auto It = Objects.rbegin(); It != Objects.rend(); ++It)
      delete static_cast<TObject*>(DefaultHandleRegistry().Find(*It));
  }
};

// What the run of a program gave: the output, and the handles of o0, o1, ... as it left them.
inline std::vector<TObjectHandle> Handles(TksScript* S, int Count) {
  std::vector<TObjectHandle> H;
  for (int I = 0; I < Count; ++I) {
    const Variant V = S->Find(u"o" + IntToStr(I))->GetValue();
    H.push_back(V.IsHandle() ? V.AsHandle() : TObjectHandle::Nil);
  }
  return H;
}

inline bool Alive(TObjectHandle H) { return H != TObjectHandle::Nil && DefaultHandleRegistry().Find(H); }

}  // namespace handover
