// ks_iinterpreterTest.cpp - the script object as the report engine uses it, compile errors,
// host classes through handles, and the faults the engine guards against.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <regex>
#include <stdexcept>

#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "script/ks_isysrtti.h"
#include "script/ks_itools.h"
#include "script/ks_xml.h"
#include "script/tests/ks_TestHost.h"

namespace {

struct TErrorCase {
  const char* Name;
  const char16_t* Language;
  const char16_t* Source;
  const char* Expected;  // "line:column message"
};

const TErrorCase kErrors[] = {
    {"missing dot", u"PascalScript", u"begin end", "2:1 '.' expected"},
    {"program name", u"PascalScript", u"program 123; begin end.", "1:9 Identifier expected"},
    {"empty var", u"PascalScript", u"var begin end.", "1:5 Identifier expected"},
    {"assign", u"PascalScript", u"var i: Integer;\r\nbegin\r\n  for i : = 1 to 2 do ;\r\nend.", "3:11 '=' expected"},
    {"undeclared", u"PascalScript", u"begin\r\n  x := 1\r\nend.", "2:4 Undeclared identifier: 'x'"},
    {"redeclared", u"PascalScript", u"var a: Integer; a: String; begin end.", "1:18 Identifier redeclared: 'a'"},
    {"incompatible op", u"PascalScript", u"var b: Boolean; begin b := b < True end.", "1:31 Incompatible types"},
    {"float to int", u"PascalScript", u"var i: Integer; begin i := 1.5 end.", "1:23 Incompatible types: 'Integer', 'Extended'"},
    {"const assign", u"PascalScript", u"const N = 1; begin N := 2 end.", "1:20 Left side cannot be assigned to"},
    {"for variable", u"PascalScript", u"var s: String; begin for s := 1 to 2 do ; end.", "1:27 For loop variable must be numeric variable"},
    {"too many", u"PascalScript", u"begin Out(1, 2) end.", "1:10 Too many actual parameters"},
    {"not enough", u"PascalScript", u"begin Copy('a') end.", "1:11 Not enough actual parameters"},
    {"unknown type", u"PascalScript", u"var a: TNothing; begin end.", "1:16 Unknown type: 'TNothing'"},
    {"with integer", u"PascalScript", u"var i: Integer; begin with i do Out(1) end.", "1:29 Class type required"},
    {"missing brace", u"D++Ividaz", u"{ Out(1);", "2:1 '}' expected"},
};

}  // namespace

TEST(ScriptCompile, ErrorsCarryMessageAndPosition) {
  for (const TErrorCase& C : kErrors) {
    TksTestHost H(C.Language);
    H.Script->SetText(C.Source);
    EXPECT_FALSE(H.Script->Compile()) << C.Name;
    EXPECT_EQ(StringToUtf8(H.Script->ErrorPos() + u" " + H.Script->ErrorMsg()), C.Expected) << C.Name;
  }
}

TEST(ScriptCompile, SuccessLeavesNoErrorAndUnknownLanguageRaises) {
  TksTestHost H;
  H.Script->SetText(u"begin end.");
  EXPECT_TRUE(H.Script->Compile());
  EXPECT_EQ(H.Script->ErrorPos(), u"");
  H.Script->SetSyntaxType(u"pascalscript");
  EXPECT_TRUE(H.Script->Compile());
  H.Script->SetSyntaxType(u"Cobol");
  try {
    H.Script->Compile();
    FAIL() << "no exception";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Language 'Cobol' not found");
  }
}

// ---- The report engine's use ----------------------------------------------------------------

TEST(ScriptReportUse, EvaluateBracketExpressionsWithHostFunctionsAndVariables) {
  TksTestHost H;
  H.Script->AddVariable(u"Rate", u"Extended", Variant(1.5));
  H.Script->AddMethod(u"function Get(Name: String): Variant",
                      [](void*, TksClassRef, const String&, TksMethodHelper* M) {
                        return Variant(M->GetParam(0).AsString() == u"ds.\"AMX\"" ? 40 : -1);
                      });
  H.Script->SetText(u"begin end.");
  ASSERT_TRUE(H.Script->Compile());
  EXPECT_EQ(H.Script->Evaluate(u"1+2"), Variant(3));
  EXPECT_EQ(H.Script->Evaluate(u"<ds.\"AMX\"> * Rate"), Variant(60.0));
  EXPECT_FALSE(H.Script->EvaluteRiseError());
  Variant Bad = H.Script->Evaluate(u"1 +");
  EXPECT_TRUE(H.Script->EvaluteRiseError());
  EXPECT_EQ(VarToStr(Bad), u"';' expected");  // the END after the cut expression
  H.Script->SetSyntaxType(u"D++Ividaz");
  EXPECT_EQ(H.Script->Evaluate(u"<ds.\"AMX\"> % 7"), Variant(5));
}

TEST(ScriptReportUse, MacroFunctionReceivesArgumentTexts) {
  TksTestHost H;
  String Seen;
  H.Script->AddMethod(u"function Get(Name: String): Variant",
                      [](void*, TksClassRef, const String&, TksMethodHelper*) { return Variant(1); });
  H.Script->AddMethod(u"macrofunction SUM(Expr: Variant; Band: Variant = 0; Flags: Integer = 0): Variant",
                      [&](void*, TksClassRef, const String&, TksMethodHelper* M) {
                        Seen = M->GetParam(0).AsString() + u"|" + M->GetParam(1).AsString();
                        return Variant(0);
                      });
  H.Script->AddVariable(u"MasterData1", u"Variant", Variant(0));
  H.Script->SetText(u"function vq3f0: Variant; begin Result := SUM(<ds.\"AMX\">,MasterData1) end; begin end.");
  ASSERT_TRUE(H.Script->Compile()) << StringToUtf8(H.Script->ErrorMsg());
  H.Script->CallFunction(u"vq3f0", Variant::MakeNull());
  EXPECT_EQ(Seen, u"<ds.\"AMX\">|MasterData1");
}

TEST(ScriptReportUse, CallFunctionByNameWritesVarParametersBack) {
  TksTestHost H;
  H.Script->SetText(u"function Add(a: Integer; var b: Integer): Integer; begin b := b * 2; Result := a + b end; begin end.");
  ASSERT_TRUE(H.Script->Compile());
  EXPECT_EQ(H.Script->CallFunction(u"Add", VarArrayOf({Variant(1), Variant(2)})), Variant(5));
  Variant Params = VarArrayOf({Variant(1), Variant(3)});
  EXPECT_EQ(H.Script->CallFunction1(u"Add", Params), Variant(7));
  EXPECT_EQ(Params[1], Variant(6));
  EXPECT_TRUE(H.Script->CallFunction(u"Missing", Variant::MakeNull()).IsNull());
}

TEST(ScriptReportUse, SavedProgramTreeLoadsAndRuns) {
  TksTestHost H;
  H.Script->SetText(u"var s: String; begin s := 'a & b &#65; \"q\"'; Out(s) end.");
  std::string Tree;
  ASSERT_TRUE(H.Script->GetILCode(Tree));
  TksTestHost Loaded;
  ASSERT_TRUE(Loaded.Script->SetILCode(Tree)) << StringToUtf8(Loaded.Script->ErrorMsg());
  Loaded.Script->Execute();
  EXPECT_EQ(Loaded.Output, u"a & b &#65; \"q\"");
  // A tree cut short fails to load instead of running half a program.
  TksTestHost Cut;
  EXPECT_FALSE(Cut.Script->SetILCode(Tree.substr(0, Tree.size() / 2 + 5)));
  EXPECT_EQ(Cut.Script->ErrorMsg(), u"Invalid file format");
  // Over a stream, the tree goes at the stream's position and is read from there.
  TMemoryStream Stream;
  Stream.WriteBuffer("head", 4);
  ASSERT_TRUE(H.Script->GetILCode(&Stream));
  EXPECT_EQ(Stream.Size(), static_cast<Int64>(4 + Tree.size()));
  Stream.SetPosition(4);
  TksTestHost FromStream;
  ASSERT_TRUE(FromStream.Script->SetILCode(&Stream)) << StringToUtf8(FromStream.Script->ErrorMsg());
  FromStream.Script->Execute();
  EXPECT_EQ(FromStream.Output, Loaded.Output);
}

// ---- Host classes from the type registry ----------------------------------------------------

namespace {

VORENTA_ENUM(TTintMode, tmNone, tmLight, tmDeep);
VORENTA_ENUM(TTintOption, toMix, toShake, toHeat);
VORENTA_SET(TTintOptions, TTintOption);

// A small component with one published property of each kind and an event.
class TTinter : public TComponent {
  VORENTA_CLASS(TTinter, TComponent)
public:
  using TMixedEvent = std::function<void(TObject* Sender)>;
  explicit TTinter(TComponent* AOwner) : TComponent(AOwner) { ++Live; }
  ~TTinter() override { --Live; }
  int Drops() const { return FDrops; }
  void SetDrops(int Value) { FDrops = Value; }
  double Ratio() const { return FRatio; }
  void SetRatio(double Value) { FRatio = Value; }
  String Caption() const { return FCaption; }
  void SetCaption(const String& Value) { FCaption = Value; }
  TTintMode Mode() const { return FMode; }
  void SetMode(TTintMode Value) { FMode = Value; }
  TTintOptions Options() const { return FOptions; }
  void SetOptions(TTintOptions Value) { FOptions = Value; }
  bool Active() const { return FActive; }
  void SetActive(bool Value) { FActive = Value; }
  TTinter* Partner() const { return FPartner; }
  void SetPartner(TTinter* Value) { FPartner = Value; }
  Variant Extra() const { return FExtra; }
  void SetExtra(const Variant& Value) { FExtra = Value; }
  TMixedEvent OnMixed() const { return FOnMixed; }
  void SetOnMixed(const TMixedEvent& Value) { FOnMixed = Value; }
  void Mix() {
    if (FOnMixed) FOnMixed(this);
  }
  static int Live;

private:
  int FDrops = 0;
  double FRatio = 0;
  String FCaption = u"Колер";
  TTintMode FMode = tmNone;
  TTintOptions FOptions;
  bool FActive = false;
  TTinter* FPartner = nullptr;
  Variant FExtra = Variant::MakeNull();
  TMixedEvent FOnMixed;
};
int TTinter::Live = 0;

REGISTER_CLASS(TTinter) {
  Class.Property("Drops", &TTinter::Drops, &TTinter::SetDrops, 0)
      .Property("Ratio", &TTinter::Ratio, &TTinter::SetRatio)
      .Property("Caption", &TTinter::Caption, &TTinter::SetCaption)
      .Property("Mode", &TTinter::Mode, &TTinter::SetMode, tmNone)
      .Property("Options", &TTinter::Options, &TTinter::SetOptions)
      .Property("Active", &TTinter::Active, &TTinter::SetActive)
      .Property("Partner", &TTinter::Partner, &TTinter::SetPartner)
      .Property("Extra", &TTinter::Extra, &TTinter::SetExtra)
      .Property("OnMixed", &TTinter::OnMixed, &TTinter::SetOnMixed);
}

struct TTinterHost : TksTestHost {
  TComponent Owner{nullptr};
  TTinterHost() {
    Script->AddClass(TTinter::ClassInfo());
    Script->FindClass(u"TTinter")->AddMethod(
        u"procedure Mix", [](TObject* Obj, TksClassRef, const String&, TksMethodHelper*) {
          static_cast<TTinter*>(Obj)->Mix();
          return Variant(0);
        });
    Script->AddObject(u"Shop", &Owner);
  }
};

}  // namespace

TEST(ScriptHostClasses, RegistryClassWithAncestorsPropertiesAndFactory) {
  TTinterHost H;
  for (const char16_t* Name : {u"TObject", u"TPersistent", u"TComponent", u"TTinter"})
    EXPECT_NE(H.Script->FindClass(Name), nullptr) << StringToUtf8(Name);
  EXPECT_EQ(H.Run(u"var t: TTinter; v: Variant; begin t := TTinter.Create(nil); t.Drops := 3; t.Ratio := 0.25; "
                  u"t.Caption := t.Caption + '!'; t.Mode := tmDeep; t.Options := toMix or toHeat; "
                  u"t.Active := True; t.Extra := 'x'; t.Name := 'T1'; "
                  u"Out(t.Drops); Out(t.Ratio * 4); Out(t.Caption); Out(t.Mode = tmDeep); Out(t.Options); "
                  u"Out(t.Active); Out(t.Extra); Out(t.Name); v := 'tmLight'; t.Mode := v; Out(t.Mode); "
                  u"Out(t is TTinter); Out(t is TComponent); t.Free end."),
            "3 1 Колер! True 5 True x T1 1 True True");
  EXPECT_EQ(TTinter::Live, 0);
}

TEST(ScriptHostClasses, ConstructorTakesTheOwnerAndClassPropertiesChain) {
  TTinterHost H;
  EXPECT_EQ(H.Run(u"var a, b: TTinter; begin a := TTinter.Create(Shop); b := TTinter.Create(Shop); "
                  u"b.Drops := 7; a.Partner := b; Out(a.Partner.Drops); a.Partner.Drops := 8; Out(b.Drops); "
                  u"a.Partner := nil; Out(a.Partner = nil) end."),
            "7 8 True");
  EXPECT_EQ(H.Owner.ComponentCount(), 2);
  EXPECT_EQ(TTinter::Live, 2);
  H.Owner.DestroyComponents();
  EXPECT_EQ(TTinter::Live, 0);
  // A component is not a TTinter: the class property refuses it.
  EXPECT_THAT(H.Run(u"var a: TTinter; v: Variant; begin a := TTinter.Create(Shop); v := Shop; a.Partner := v end."),
              testing::MatchesRegex(" raised EHandleError: Object handle [0-9]+ refers to a TComponent, not a TTinter"));
}

TEST(ScriptHostClasses, EventsAreAssignedByProcedureName) {
  TTinterHost H;
  EXPECT_EQ(H.Run(u"procedure Mixed(Sender: Variant); begin Out('mixed ' + IntToStr(Sender.Drops)) end;\r\n"
                  u"var t: TTinter; begin t := TTinter.Create(Shop); t.Drops := 4; t.OnMixed := 'Mixed'; "
                  u"Out(t.OnMixed); t.Mix; t.OnMixed := ''; Out('[' + t.OnMixed + ']'); t.Mix end."),
            "Mixed mixed 4 []");
  EXPECT_EQ(H.Run(u"var t: TTinter; i: Integer; begin t := TTinter.Create(Shop); t.OnMixed := 'i' end."),
            " raised Exception: Event handler must be a procedure");
  EXPECT_EQ(H.Run(u"procedure Two(a, b: Integer); begin end;\r\n"
                  u"var t: TTinter; begin t := TTinter.Create(Shop); t.OnMixed := 'Two' end."),
            " raised Exception: Event handler must be a procedure");
}

// An event outlives the script that bound it: the script unbinds it when it is cleared or
// dies, and a handler kept elsewhere finds its procedure gone and does nothing.
TEST(ScriptHostClasses, HandlerOfAFreedScriptIsUnboundAndDoesNothing) {
  TTinter Tinter(nullptr);
  TTinter Other(nullptr);
  TTinter::TMixedEvent Kept;
  {
    TTinterHost H;
    H.Script->AddObject(u"Tinter", &Tinter);
    H.Script->AddObject(u"Other", &Other);
    EXPECT_EQ(H.Run(u"procedure Mixed(Sender: TObject); begin Out('mixed') end;\r\n"
                    u"begin Tinter.OnMixed := 'Mixed'; Other.OnMixed := 'Mixed'; Tinter.Mix end."),
              "mixed");
    Kept = Tinter.OnMixed();
    // Replaced by the host: the script leaves the host's handler alone.
    Other.SetOnMixed([](TObject*) {});
    EXPECT_EQ(H.Run(u"begin Out(Tinter.OnMixed) end."), "");
    EXPECT_FALSE(Tinter.OnMixed()) << "cleared with the program that bound it";
    EXPECT_EQ(H.Run(u"procedure Mixed(Sender: TObject); begin Out('again') end;\r\n"
                    u"begin Tinter.OnMixed := 'Mixed' end."),
              "");
  }
  EXPECT_FALSE(Tinter.OnMixed());
  EXPECT_TRUE(Other.OnMixed());
  EXPECT_NO_THROW(Kept(&Tinter));
  EXPECT_NO_THROW(Tinter.Mix());
}

// The safety net under the bindings: a standard exception leaving a host function or a
// property is a run-time error of the statement, caught by the script or raised to the host.
TEST(ScriptHostClasses, StandardExceptionsLeavingHostCallsAreRunTimeErrors) {
  TTinterHost H;
  H.Script->AddMethod(u"function Fail(Kind: Integer): Integer",
                      [](TObject*, TksClassRef, const String&, TksMethodHelper* M) -> Variant {
                        switch (M->GetParam(0).AsInteger()) {
                          case 0: throw std::out_of_range("vector::_M_range_check");
                          case 1: throw std::bad_alloc();
                          default: throw std::runtime_error("disk on fire");
                        }
                      });
  H.Script->FindClass(u"TTinter")->AddProperty(
      u"Broken", u"Integer", [](TObject*, TksClassRef, const String&) -> Variant { throw std::length_error("x"); });
  EXPECT_EQ(H.Run(u"var i: Integer; t: TTinter; begin for i := 0 to 2 do try Fail(i) except "
                  u"Out(ExceptionClassName + ': ' + ExceptionMessage) end; t := TTinter.Create(nil); "
                  u"try Out(t.Broken) except Out(ExceptionClassName) end; t.Free; Fail(0) end."),
            "ERangeError: Range check error EOutOfMemory: Out of memory "
            "EExternalException: Host call failed: disk on fire ERangeError raised ERangeError: Range check error");
}

// The published members are made when the class is first looked into, after members added by
// hand: they still come first, and a member added by hand still wins over one of its name.
TEST(ScriptHostClasses, MembersAddedByHandFollowThePublishedOnesAndWinOverThem) {
  TTinterHost H;  // "Mix" added by hand
  TksClassVariable* C = H.Script->FindClass(u"TTinter");
  C->AddProperty(u"Drops", u"Integer", [](TObject*, TksClassRef, const String&) { return Variant(99); });
  std::string Names;
  for (int i = 0; i < C->MembersCount(); ++i) Names += StringToUtf8(C->MemberAt(i)->Name()) + " ";
  EXPECT_EQ(Names, "Active Caption Drops Extra Mode Name OnMixed Options Partner Ratio Tag Create Mix Drops ");
  EXPECT_EQ(H.Run(u"var t: TTinter; begin t := TTinter.Create(nil); Out(t.Drops); Out(t.Caption); t.Free end."),
            "99 Колер");
}

TEST(ScriptHostClasses, BareClassNameCreatesNothing) {
  TTinterHost H;
  EXPECT_EQ(H.Run(u"var v: Variant; begin v := TTinter; v := TTinter; Out('done') end."), "done");
  EXPECT_EQ(TTinter::Live, 0);
}

TEST(ScriptHostClasses, FreedNilOrForgedObjectIsARunTimeError) {
  TTinterHost H;
  EXPECT_THAT(H.Run(u"var t: TTinter; begin t := TTinter.Create(nil); t.Free; t.Mix end."),
              testing::MatchesRegex(" raised EHandleError: Object handle [0-9]+ refers to a released object"));
  EXPECT_THAT(H.Run(u"var t: TTinter; begin t := TTinter.Create(nil); t.Free; Out(t.Drops) end."),
              testing::StartsWith(" raised EHandleError: "));
  // A nil object reads Null and cannot be written.
  EXPECT_EQ(H.Run(u"var t: TTinter; begin t := nil; Out(VarType(t.Drops) = varNull); t.Drops := 1 end."),
            "True raised EHandleError: Object handle is nil");
  // A number that is no handle never reaches a member.
  EXPECT_EQ(H.Run(u"var v: Variant; begin v := 5; v.Mix end."), " raised Exception: Undeclared identifier: 'Mix'");
  EXPECT_EQ(H.Run(u"var v: Variant; begin v := 5; try v.Mix except Out('caught') end end."), "caught");
  EXPECT_EQ(H.Run(u"var t: TTinter; v: Variant; begin v := 5; t := v; t.Mix end."),
            " raised EHandleError: Invalid object reference: 5");
}

// ---- Faults -----------------------------------------------------------------------------------

TEST(ScriptFaults, BreakOutsideLoopDoesNotCutLaterCalls) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"procedure P(i: Integer); begin if i = 1 then break; Out(i); Out('end') end;\r\n"
                  u"begin P(1); P(2) end."),
            "2 end");
  H.Script->Execute();
  EXPECT_EQ(H.Output, u"2 end 2 end");
}

TEST(ScriptFaults, FinallyRunsWholeAndKeepsExitFromFinally) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"var i: Integer; begin for i := 1 to 3 do try if i = 2 then break finally Out('f1'); Out('f2') end; Out(i) end."),
            "f1 f2 f1 f2 2");
  EXPECT_EQ(H.Run(u"procedure P; begin try Out(1) finally exit end; Out('not reached') end; begin P; Out(2) end."), "1 2");
  EXPECT_EQ(H.Run(u"procedure P; begin try exit finally Out('f') end; Out('no') end; begin P end."), "f");
}

// One program each, in the language named (PascalScript when none is), with the output the
// general operators give: what each case guards is in its comment.
TEST(ScriptFaults, ProgramsGiveTheGeneralResult) {
  struct {
    const char* Case;
    const char16_t* Program;
    const char* Expected;
    const char16_t* Language = u"PascalScript";
  } Cases[] = {
      {"VarParameterSurvivesRecursion",
       u"procedure SetIt(var x: Integer); begin x := 42 end;\r\n"
         u"procedure R(n: Integer); var loc: Integer; begin loc := 0; if n > 0 then begin R(n - 1); SetIt(loc); Out(loc) end end;\r\n"
         u"begin R(2) end.",
       "42 42"},
      {"IntegerFastPathLeavesOverflowToTheTypedStore",
       u"var i, j: Integer; v: Variant; begin i := 2147483647; v := i + 1; Out(v); j := -5 mod 3; Out(j); "
         u"j := 7; j := j * 3 - 1; Out(j); i := i + 1 end.",
       "2147483648 -2 20 raised EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
      // n := n + e on an Integer adds e's value directly; n is read before e runs, also when e
      // changes n, and past 32 bits or on other kinds the general operators decide.
      {"AddingARoutineResultMatchesTheGeneralPath",
       u"var n: Integer; v: Variant; function F: Integer; begin n := 100; Result := 1 end;\r\n"
         u"begin n := 5; n := n + F; Out(n); n := n + Length('abc'); Out(n); v := 2; v := v + IntToStr(3); Out(v);\r\n"
         u"n := 2147483647; n := n + Length('a') end.",
       "6 9 5 raised EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
      // x := y between plain variables copies an Integer as an Integer (not a wider kind).
      {"CopyingAnIntegerVariableKeepsItsKind",
       u"var i, j: Integer; v: Variant; begin i := 7; j := i; v := i; Out(VarType(j)); Out(VarType(v));\r\n"
         u"v := 'x'; j := 2; v := j; Out(v + 1) end.",
       "3 3 3"},
      // Expressions whose left side waits while operators on their right side run, nested several
      // deep, and their values stored into Float and Variant variables (one holding text before):
      // each kind as the general operators give it, and a zero divisor deep inside raising.
      {"NestedNumberExpressionsKeepTheirLeftSides",
       u"var x: Extended; i, j, k: Integer; v: Variant; begin i := 7; j := 3; k := 2; x := 0.5;\r\n"
         u"v := i - (j - (k - i * 2)); Out(v); v := (i + j) * (k - (j * i)); Out(v); v := x + i * 0.5 - j * 0.25; Out(v);\r\n"
         u"v := 'text'; v := (i - j) * (k + x) - (i mod k + 1) * 2; Out(v); x := i * j + k; Out(VarType(x)); Out(x);\r\n"
         u"v := 'text'; v := i * j - k; Out(VarType(v)); Out(v); v := i - (j - i / (k - 2)) end.",
       "-8 -190 3.25 6 5 23 3 19 raised EZeroDivide: Division by zero"},
      // An operator with a leaf on one side and an operator on two leaves on the other, as array
      // indexes and integer assignments use it: sides kept in order, kinds and 32-bit overflow of
      // the inner operator as the general operators give them.
      {"OperatorsOneLevelDeepFollowTheGeneralPath",
       u"var a: array[0..2] of Integer; i, j, k: Integer; v, x: Variant; begin i := 10; j := 3; k := 1;\r\n"
         u"v := i - (j - k); Out(v); v := (i - j) mod 4; Out(v); v := k - j * i; Out(v); v := (i + 2147483647) - 5; Out(v);\r\n"
         u"x := 1.5; v := (x + 1) * 2; Out(v); x := 4; v := (x + 1) * 2; Out(v); v := 7 - (x - 2147483647); Out(v);\r\n"
         u"for i := 0 to 5 do a[(i + 1) mod 3] := a[i mod 3] + i; Out(a[0]); Out(a[1]); Out(a[2]) end.",
       "8 3 -29 2147483652 5 10 2147483650 15 6 10"},
      // A call with one var parameter writes it back after the routine ran, whatever the other
      // arguments are; a function's result is kept apart from it.
      {"OneVarParameterIsWrittenBack",
       u"function Step(var x: Integer; d: Integer; s: String): Integer; begin x := x + d; Result := x * 10 + Length(s) end;\r\n"
         u"procedure Add(var t: String; s: String); begin t := t + s end;\r\n"
         u"var n: Integer; t: String; begin n := 1; Out(Step(n, 2, 'ab')); Out(n); Step(n, n, ''); Out(n);\r\n"
         u"t := 'a'; Add(t, 'b'); Add(t, t); Out(t) end.",
       "32 3 6 abab"},
      // Q's call of P runs first while P is idle, then from inside P: each run of P keeps its own
      // locals, and the var parameter reaches s through every level.
      {"VarCallSiteReachedIdleAndWhileItsRoutineRuns",
       u"var k, s: Integer;\r\n"
         u"procedure Q(var y: Integer; d: Integer); begin P(y, d) end;\r\n"
         u"procedure P(var x: Integer; d: Integer); var Keep: Integer;\r\n"
         u"begin Keep := d; x := x + d; k := k + 1; if k < 3 then Q(x, d * 10); Out(Keep) end;\r\n"
         u"begin s := 1; k := 0; Q(s, 2); Out(s); k := 0; Q(s, 1); Out(s) end.",
       "200 20 2 223 100 10 1 334"},
      // ++, -- and v = v + x change an Integer held by a Variant in place; past 32 bits, or on a
      // value of another kind, they give what the general operators give.
      {"VariantIntegerInPlaceMatchesTheGeneralPath",
       u"v = 2147483646; v++; Out(v); v++; Out(v); w = -2147483647; w--; w--; Out(w);\r\n"
         u"f = 1.5; f++; Out(f); t = \"x\"; t = t + \"y\"; Out(t); u = 2147483647; u = u + 1; Out(u);\r\n"
         u"n = 0; for (i = 0; i < 5; i++) n = n + i; Out(n); Out(i);",
       "2147483647 2147483648 -2147483649 2.5 xy 2147483648 10 5", u"JScript"},
      // Conditions and operands of one operator between constants or plain variables are read
      // where they are stored: a body that changes the bound or the counter is seen on the next
      // test, and a double, an overflow or a zero divisor goes to the general operators.
      {"OneOperatorOnStoredValuesMatchesTheGeneralPath",
       u"n = 6; c = 0; for (i = 0; i < n; i++) { n = n - 1; c++; } Out(c);\r\n"
         u"c = 0; for (i = 0; i < 10; i++) { i = i + 3; c++; } Out(c);\r\n"
         u"x = 2.5; k = 0; while (k < x) k++; Out(k); if (k != x) Out(\"ne\");",
       "3 3 3 ne", u"JScript"},
      {"OneOperatorOnStoredValuesMatchesTheGeneralPath, second program",
       u"var i, z: Integer; v: Variant; begin i := 100000; z := 0; v := i * i; Out(v); v := i - z; Out(v);\r\n"
         u"try v := i mod z except Out(ExceptionMessage) end; i := 7; v := 2; v := v * i; Out(v) end.",
       "10000000000 100000 Division by zero 14"},
      // Expressions of several operators on numbers follow the kinds their variables hold from one
      // run to the next (integer, double, integer again, and kinds that keep changing), and an
      // overflow or a zero divisor still reaches the general operators.
      {"NumberExpressionsFollowTheKindsTheirVariablesHold",
       u"var v, w: Variant; k, n: Integer; x: Extended; begin v := 1;\r\n"
         u"for k := 1 to 4 do begin w := v * 2 + k; Out(w); if k = 1 then v := 0.5 else if k = 2 then v := 7 else v := 2147483647 end;\r\n"
         u"x := 0; for k := 1 to 10 do begin if k mod 2 = 0 then v := k + 0.5 else v := k; x := x + (v * 2 + 1) end; Out(x);\r\n"
         u"n := 0; x := 0; while x * 2 + 1 < n * 3 - 0.5 + 4 do begin x := x + 1; n := n - 1 end; Out(x);\r\n"
         u"for k := 1 to 3 do try Out((k + 6) mod (k * 2 - 4) * 5) except Out(ExceptionMessage) end;\r\n"
         u"for k := 1 to 3 do try x := (k - 2) / (k - 2) * 3 + 1; Out(x) except Out(ExceptionClassName) end end.",
       "3 3 17 4294967298 125 1 5 Division by zero 5 4 EZeroDivide 4"},
      // A comparison whose one side is a lone variable: that side's kind is checked as well.
      {"NumberExpressionsFollowTheKindsTheirVariablesHold, second program",
       u"var v: Variant; k: Integer; begin v := 0; k := 0;\r\n"
         u"while v < k * 2 - 1 + 3 do begin v := v + 2.5; k := k + 1; Out(v) end;\r\n"
         u"v := 7; while k * 2 - 1 + 3 > v do begin v := v + 1.5; Out(v) end end.",
       "2.5 5 7.5 10 8.5 10"},
      // Conditions of two operators or more whose leaves hold text or turn to text: the number
      // program gives up before it holds a value, and the general operators answer (the give-up path
      // once formed a pointer below its stack, which the sanitizers report).
      {"ConditionsOnTextLeavesFallBackToTheGeneralOperators",
       u"var v, w: Variant; k: Integer; begin v := 'a'; w := 1;\r\n"
         u"for k := 1 to 3 do begin if v + 'b' = 'ab' then Out('t') else Out('f');\r\n"
         u"if w * 2 + k > 3 then Out('g') else Out('l'); v := 'c'; w := 2.5 end end.",
       "t l f g f g"},
      {"ConditionsOnTextLeavesFallBackToTheGeneralOperators, second program",
       u"var v = \"a\"; var k; for (k = 0; k < 2; k++) { if (v + \"b\" == \"ab\") Out(1); else Out(0); v = \"c\"; }",
       "1 0", u"JScript"},
      // A loop counter whose variable held text or an array before the loop takes the counter's
      // integers in its place, what it held released, in each language's counted loop.
      {"LoopCountersReplaceWhatTheirVariablesHeld",
       u"var v: Variant; a: array[0..1] of String; begin v := 'te' + 'xt'; for v := 1 to 2 do Out(v); a[1] := 'x'; v := a;\r\n"
         u"for v := 3 downto 2 do Out(v) end.",
       "1 2 3 2"},
      {"LoopCountersReplaceWhatTheirVariablesHeld, second program",
       u"v = \"te\" + \"xt\"\r\nFor v = 1 To 2\r\n  Out(v)\r\nNext",
       "1 2", u"BasicScript"},
      // An if testing one operator on stored values against a stored value (i mod k = 0, v < i + 1)
      // gives the general operators' truth: a product beyond 32 bits, a side that becomes a double
      // and a zero divisor raising its error.
      {"ComparisonsWithAnOperatorSideMatchTheGeneralPath",
       u"var i, j, k: Integer; v: Variant; begin k := 3; j := 0; v := 2;\r\n"
         u"for i := 1 to 4 do begin if i mod k = 0 then Out('a'); if i * 1000000000 > 0 then Out('c');\r\n"
         u"if v < i + 1 then Out('d'); if 1 - i <> -1 then Out('e'); if i = 2 then v := 2.5 end;\r\n"
         u"try if k mod j = 0 then Out('z') except Out(ExceptionMessage) end end.",
       "c e c d a c d e c d e Division by zero"},
      {"ComparisonsWithAnOperatorSideMatchTheGeneralPath, second program",
       u"var k = 3, v = 2, i; for (i = 1; i <= 4; i++) { if (i % k == 0) Out(\"a\");\r\n"
         u"if (i * 1000000000 > 0) Out(\"c\"); if (v < i + 1) Out(\"d\"); if (i == 2) v = 2.5; }",
       "c c d a c d c d", u"JScript"},
      // A character of a text held by a Variant or parameter, read where it is stored, gives what the
      // designator chain gives: an index computed from stores, or by a call that changes the text
      // (the text before the call is read), and an index out of range raising.
      {"CharactersOfStoredTextsMatchTheGeneralPath",
       u"var v: Variant; i: Integer; function Two: Integer; begin v := 'pq'; Result := 2 end;\r\n"
         u"function F(t: Variant; k: Integer): String; begin Result := t[k] + t[k + 1] end;\r\n"
         u"begin v := 'abc'; for i := 1 to 3 do Out(v[i]); Out(F(v, 2)); Out(v[Two]);\r\n"
         u"v := 'xy'; try Out(v[i]) except Out(ExceptionMessage) end end.",
       "a b c bc b String index out of range"},
      {"CharactersOfStoredTextsMatchTheGeneralPath, second program",
       u"function F(t, k) { return t[k] + t[k + 1]; } var v = \"abc\", i; for (i = 1; i <= 3; i++) Out(v[i]);\r\n"
         u"Out(F(v, 1)); try { Out(v[4]); } except { Out(ExceptionMessage); }",
       "a b c ab String index out of range", u"JScript"},
      // An operator's right side is read after its left side ran, also when it is a plain variable
      // the left side changed; a condition on an array element holding a number is its truth.
      {"RightOperandIsReadAfterTheLeftSide",
       u"var n: Integer; a: array[0..1] of Variant; function F: Integer; begin n := 10; Result := 1 end;\r\n"
         u"begin n := 1; Out(F + n); n := 1; Out(F * 3 - n); a[0] := 2; a[1] := False; if a[0] then Out('two');\r\n"
         u"if a[1] then Out('no') else Out('false') end.",
       "11 -7 two false"},
      // An array element on the left is read before a right side that changes it runs.
      {"RightOperandIsReadAfterTheLeftSide, second program",
       u"var a: array[0..1] of Integer; function G: Integer; begin a[0] := 100; Result := 1 end;\r\n"
         u"begin a[0] := 2; a[1] := 8; Out(a[0] + G); Out(a[0] * 2); Out(a[1] + 1.5) end.",
       "3 200 9.5"},
      // Arguments that are stored values (constants, plain variables) are all read before any
      // parameter is written, also when they are the routine's own parameters in another order; a
      // var parameter's value goes back through its variable's type.
      {"ArgumentsAreReadBeforeParametersAreWritten",
       u"var k: Integer; procedure P(a, b: String; c: Integer); begin Out(a + b + IntToStr(c)); k := k + 1;\r\n"
         u"  if k < 3 then P(b, a, c) end;\r\n"
         u"procedure Q(a, b: Integer); begin Out(a * 10 + b); k := k + 1; if k < 6 then Q(b, a) end;\r\n"
         u"begin k := 0; P('x', 'y', 7); Q(1, 2) end.",
       "xy7 yx7 xy7 12 21 12"},
      {"ArgumentsAreReadBeforeParametersAreWritten, second program",
       u"procedure Half(var x: Variant); begin x := x / 2 end; procedure Text(var x: Variant); begin x := '7' end;\r\n"
         u"var i: Integer; d: Extended; v: Variant; begin i := 5; Half(i); Out(i); d := 5; Half(d); Out(d);\r\n"
         u"v := 5; Half(v); Out(v); Text(i); Out(i + 1) end.",
       "2 2.5 2.5 8"},
      {"RoundTruncAndFormatKeepLargeValues",
       u"var v: Variant; begin v := Round(3000000000.4); Out(v); Out(Trunc(-5000000000.7)) end.",
       "3000000000 -5000000000"},
      {"RoundTruncAndFormatKeepLargeValues, second program",
       u"var s: String; i: Integer; begin for i := 1 to 300 do s := s + 'x'; Out(Length(Format('%s', [s]))) end.",
       "300"},
  };
  for (const auto& C : Cases) {
    TksTestHost H(C.Language);
    EXPECT_EQ(H.Run(C.Program), C.Expected) << C.Case;
  }
}

TEST(ScriptFaults, RecursionRestoresLocalsAfterReturnAndAfterAnException) {
  // Caller locals of every kind (String text, Variant, parameters, Result) survive inner
  // calls, also when an inner call raised and the caller caught it.
  TksTestHost H;
  EXPECT_EQ(H.Run(u"function R(n: Integer; t: String): String; var s: String; v: Variant;\r\n"
                  u"begin s := t + IntToStr(n); v := n * 10; Result := 'r';\r\n"
                  u"  if n = 0 then StrToInt('deep');\r\n"
                  u"  try R(n - 1, 'x') except Out(s + ':' + VarToStr(v) + ':' + Result + ':' + t) end;\r\n"
                  u"  Result := Result + s end;\r\n"
                  u"begin Out(R(2, 'a')) end."),
            "x1:10:r:x ra2");
  // A caller whose Result is still Empty finds it Empty again after an inner call that left
  // its own Result set: one called as a statement, and one that raised after setting it.
  EXPECT_EQ(H.Run(u"function F(n: Integer): Variant;\r\n"
                  u"begin if n > 0 then begin F(n - 1); Out(VarType(Result));\r\n"
                  u"  try F(-1) except Out(VarType(Result)) end end;\r\n"
                  u"  if n < 0 then begin Result := 'set'; StrToInt('x') end; Result := n end;\r\n"
                  u"begin Out(F(2)) end."),
            "0 0 0 0 2");
  // More locals than a call keeps in its own frame (eight) wait on the routine's stack instead.
  EXPECT_EQ(H.Run(u"function Deep(n: Integer): Integer; var a, b, c, d, e, f, g, h: Integer; s: String;\r\n"
                  u"begin a := n; b := 2 * n; c := 3 * n; d := 4 * n; e := 5 * n; f := 6 * n; g := 7 * n; h := 8 * n;\r\n"
                  u"  s := IntToStr(n); if n > 0 then Result := Deep(n - 1) else Result := 0;\r\n"
                  u"  Result := Result + a + b + c + d + e + f + g + h + StrToInt(s) end;\r\n"
                  u"begin Out(Deep(3)) end."),
            "222");
}

TEST(ScriptFaults, RecursiveCallsKeepLocalsWithAndWithoutStringVariables) {
  // The same function with and without a String variable among its locals (a function
  // without one keeps only its plain slots aside, up to eight): the caller's Result set
  // before the inner call, a Variant holding a text, a parameter changed after it, and an
  // inner call that raised all come back as they were.
  const String Body =
      u"begin v := 'v' + IntToStr(n); Result := n * 100; if n = 0 then StrToInt('deep');\r\n"
      u"  try Out(R(n - 1)) except Out('caught ' + VarToStr(v) + ' ' + VarToStr(Result)) end;\r\n"
      u"  n := n + 1; Result := Result + n end;\r\n"
      u"begin Out(R(2)) end.";
  for (const char16_t* Locals :
       {u"var v: Variant;", u"var v: Variant; pad: String;",
        u"var v: Variant; a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q, w, x, y, z: Integer;"}) {
    TksTestHost H;
    EXPECT_EQ(H.Run(u"function R(n: Integer): Variant; " + String(Locals) + u"\r\n" + Body),
              "caught v1 100 102 203")
        << String(Locals).size();
  }
}


// Floats mixed with integers are computed as doubles without the general operators; the
// results, a zero divisor and comparisons are as the general operators give them.
TEST(ScriptFaults, FloatArithmeticMatchesTheGeneralPath) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"var x: Extended; i: Integer; v: Variant; begin i := 3; x := i * 0.5 + 1; Out(x); Out(7 / 2); "
                  u"Out(i - 0.25); Out(0.5 < i); Out(i = 3.0); Out(0.1 + 0.2 = 0.3); v := 2.5; Out(v * i); "
                  u"Out(x / 0) end."),
            "2.5 3.5 2.75 True True False 7.5 raised EZeroDivide: Division by zero");
  // Assignments and the in-place forms: a Float target stores a double whatever it is given,
  // a Variant keeps the kind computed; conditions compare integers with doubles.
  EXPECT_EQ(H.Run(u"var x: Extended; i: Integer; v: Variant; begin i := 3; x := i + 1; Out(VarType(x)); v := i + 1; "
                  u"Out(VarType(v)); v := i / 2; Out(v); x := x + 1.5; x := x - i; x := x * 2; x := x / 4; Out(x); "
                  u"if x < i then Out('less'); while x < i do x := x + 0.75; Out(x); x := x / 0 end."),
            "5 3 1.5 1.25 less 3.5 raised EZeroDivide: Division by zero");
  // Several operators in one expression, read in one pass: mixed kinds, comparisons with
  // operators on both sides, and what the pass leaves to the general operators (a result
  // past 32 bits inside, a text, a zero divisor).
  EXPECT_EQ(H.Run(u"var x: Extended; i, j: Integer; v: Variant; begin i := 3; x := i * 0.5 + i * 2 - 1; Out(x); "
                  u"v := (i + 1) * (i - 1) mod 5; Out(v); if i * 2 + 0.5 > i + 3 then Out('gt'); "
                  u"if (i + 1) * 2 = 8 then Out('eq'); Out(0.1 + 0.2 + 0.3 = 0.6); Out(i + 1 - 0.5); j := 100000; "
                  u"v := j * j + 1; Out(v); v := j * 3 * 0.5; Out(v); v := '2'; Out(v + i * 2); "
                  u"x := i / (i - 3) + 1 end."),
            "6.5 3 gt eq False 3.5 10000000001 150000 8 raised EZeroDivide: Division by zero");
  // One assignment to a Variant, run again as its operand changes kind, keeps each kind.
  EXPECT_EQ(H.Run(u"var w, v: Variant; k: Integer; begin w := 0.5; for k := 1 to 4 do begin v := w + 1; "
                  u"Out(VarType(v)); Out(v); if k = 2 then w := 2 end; w := 2147483647; v := w + 1; Out(v) end."),
            "5 1.5 5 1.5 3 3 3 3 2147483648");
}

// s := s + e appends e's text in place; the result is what the general path gives: s as it
// was read before e ran, also when e changes s, and the general operators for other kinds.
TEST(ScriptFaults, AppendingARoutineResultMatchesTheGeneralPath) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"var t: String; function F: String; begin t := 'changed'; Result := '!' end;\r\n"
                  u"function G(s: String): String; begin Result := Copy(s, 1, 1) end;\r\n"
                  u"begin t := 'ab'; t := t + G(t); t := t + G(t); Out(t); t := t + F; Out(t); t := t + IntToStr(5); Out(t) end."),
            "abaa abaa! abaa!5");
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"function F() { t = \"x\"; return \"!\"; } t = \"ab\"; t = t + Copy(t, 2, 1); Out(t); t = t + F(); Out(t);\r\n"
                  u"n = 2; n = n + Copy(\"3\", 1, 1); Out(n);"),
            "abb abb! 5");
}

// t := t + a + b ... appends to t's text in place; in every language the result is what the
// general operators give: a text shared with another variable keeps its value there, t read
// again on the right is its old value, and a non-text operand of a Variant is converted from
// the text joined so far (so "1" + "2" + 3 is 15, not "123").
TEST(ScriptFaults, AppendingSeveralOperandsMatchesTheGeneralPath) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Program;
  } Cases[] = {
      {u"PascalScript",
       u"var t, u, d: String; v: Variant; i: Integer; begin t := 'ab'; u := t; t := t + 'c' + 'd'; Out(u); Out(t); "
       u"t := t + t + '-'; Out(t); v := '1'; v := v + '2' + 3; Out(v); t := ''; d := 'xyz'; "
       u"for i := 1 to 3 do t := t + Copy(d, i, 1) + IntToStr(i); Out(t) end."},
      {u"JScript",
       u"t = \"ab\"; u = t; t = t + \"c\" + \"d\"; Out(u); Out(t); t = t + t + \"-\"; Out(t); v = \"1\"; "
       u"v = v + \"2\" + 3; Out(v); t = \"\"; d = \"xyz\"; for (i = 1; i <= 3; i++) t = t + Copy(d, i, 1) + IntToStr(i); Out(t);"},
      {u"BasicScript",
       u"t = \"ab\"\r\nu = t\r\nt = t + \"c\" + \"d\"\r\nOut(u)\r\nOut(t)\r\nt = t + t + \"-\"\r\nOut(t)\r\nv = \"1\"\r\n"
       u"v = v + \"2\" + 3\r\nOut(v)\r\nt = \"\"\r\nd = \"xyz\"\r\nFor i = 1 To 3\r\n  t = t + Copy(d, i, 1) + IntToStr(i)\r\nNext\r\nOut(t)"},
      {u"D++Ividaz",
       u"string t, u, d; Variant v; int i; { t = \"ab\"; u = t; t = t + \"c\" + \"d\"; Out(u); Out(t); t = t + t + \"-\"; Out(t); "
       u"v = \"1\"; v = v + \"2\" + 3; Out(v); t = \"\"; d = \"xyz\"; for (i = 1; i <= 3; i++) t = t + Copy(d, i, 1) + IntToStr(i); "
       u"Out(t); }"},
  };
  for (const TCase& C : Cases) {
    TksTestHost H(C.Language);
    EXPECT_EQ(H.Run(C.Program), "ab abcd abcdabcd- 15 x1y2z3") << StringToUtf8(C.Language);
  }
  // An operand that assigns t leaves the result t's old text with the operands; the joining
  // & makes text of a number; a var parameter and a property are stored through their own
  // paths (the caller's variable and the list see the change, the other holder does not).
  TksTestHost P;
  EXPECT_EQ(P.Run(u"var t, u: String; l: TStringList; function F: String; begin t := 'changed'; Result := '!' end;\r\n"
                  u"procedure Add(var s: String); begin s := s + 'x' + 'y' end;\r\n"
                  u"begin t := 'ab'; t := t + F + 'z'; Out(t); u := t; Add(t); Out(t); Out(u); l := TStringList.Create; "
                  u"l.CommaText := 'a'; l.CommaText := l.CommaText + 'b' + ',c'; Out(l.Count); Out(l.CommaText); l.Free end."),
            "ab!z ab!zxy ab!z 2 ab,c");
  TksTestHost B(u"BasicScript");
  EXPECT_EQ(B.Run(u"t = \"a\"\r\nt = t & 1 & \"b\" & 2.5\r\nOut(t)"), "a1b2.5");
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"function Add(&s) { s = s + \"x\" + \"y\"; } t = \"ab\"; u = t; Add(t); Out(t); Out(u);"), "abxy ab");
}


// A C-like for counting an Integer (i++ or i-- against a bound) sees whatever its body does to
// the counter: a jump, a double, break and continue; a step beyond 32 bits and a double bound
// take the general operators. The test's operator decides, and the bound is read each pass.
TEST(ScriptFaults, CountedForLoopsFollowWhatTheirBodyDoes) {
  TksTestHost J(u"JScript");
  struct TCase {
    const char16_t* Program;
    const char* Output;
  } Cases[] = {
      {u"c = 0; for (i = 0; i < 10; i++) { if (i == 2) i = i + 3; c++; } Out(c); Out(i);", "7 10"},
      {u"for (i = 0; i < 3; i++) { if (i == 1) i = 1.5; Out(i); }", "0 1.5 2.5"},
      {u"for (i = 3; i >= 1; i--) Out(i); Out(i);", "3 2 1 0"},
      {u"for (i = 2147483646; i <= 2147483647; i++) Out(i); Out(i);", "2147483646 2147483647 2147483648"},
      {u"for (i = 0; i < 10; i++) { if (i % 2 == 0) continue; if (i > 6) break; Out(i); } Out(i);", "1 3 5 7"},
      {u"for (i = 0; i < 2.5; i++) Out(i);", "0 1 2"},
      // Other comparisons as the test, and a bound the body moves.
      {u"for (i = 5; i > 2; i--) Out(i);", "5 4 3"},
      {u"for (i = 0; i != 3; i++) { Out(i); if (i == 4) break; if (i == 1) i = 3; }", "0 1 4"},
      {u"n = 3; for (i = 0; i < n; i++) { if (i == 1) n = 5; Out(i); } for (i = 4; i <= 2; i++) Out(i); Out(i);",
       "0 1 2 3 4 4"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(J.Run(C.Program), C.Output) << StringToUtf8(C.Program);
}



// A product added to or taken from the value before it (x + a * b, then - c * d) is rounded
// before the addition, as two separate statements round it (several of these differ when
// multiplied and added with one rounding); other kinds keep what the separate operators
// give, and a leaf that changes kind between runs is read as the general operators read it.
TEST(ScriptFaults, ProductsAddedToAValueRoundAsSeparateSteps) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"var x, d, w, t: Extended; i, j, k: Integer; v, n: Variant;\r\n"
                  u"procedure Check(Name: String); begin if v <> w then Out(Name + ' differs'); Out(v) end;\r\n"
                  u"begin x := 0.1; d := 0.3; i := 7; j := 3;\r\n"
                  u"v := x + i * 0.1; t := i * 0.1; w := x + t; Check('a');\r\n"
                  u"v := x - d * d; t := d * d; w := x - t; Check('b');\r\n"
                  u"v := i + d * 3; t := d * 3; w := i + t; Check('c');\r\n"
                  u"v := 0.7 - i * d; t := i * d; w := 0.7 - t; Check('d');\r\n"
                  u"v := x + i * 0.1 - j * d; t := i * 0.1; w := x + t; t := j * d; w := w - t; Check('e');\r\n"
                  u"v := i * j - x * d; t := x * d; w := i * j; w := w - t; Check('f');\r\n"
                  u"v := (x + d) - d * 1e16; t := d * 1e16; w := x + d; w := w - t; Check('g');\r\n"
                  u"v := i + j * 2; Out(VarType(v)); Out(v); v := x + i * j; Out(v); t := d * d; if x - d * d = x - t then Out('eq');\r\n"
                  u"n := 2; for k := 1 to 3 do begin if k = 2 then n := 2.5; if k = 3 then n := '4'; v := x - n * d; Out(v) end end."),
            "0.8 0.01 7.9 -1.4 -0.0999999999999999 20.97 -3E15 3 13 21.1 eq -0.5 -0.65 -1.1");
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"x = 0; y = 0; for (i = 1; i <= 30; i++) for (j = 1; j <= 30; j++) x = x + i * 0.1 - j * 0.3;\r\n"
                  u"for (i = 1; i <= 30; i++) for (j = 1; j <= 30; j++) { t = i * 0.1; y = y + t; t = j * 0.3; y = y - t; }\r\n"
                  u"if (x != y) Out(\"differs\"); Out(x);"),
            "-2790");
}




// Texts compared for equality and appended to a Variant where they are stored give what the
// general path gives: a text shared with another variable stays as it was, a text appended to
// itself or to one of its own characters, a comparison in exact case, a number compared with
// its text (the general rules), and an empty text.
TEST(ScriptFaults, TextsComparedAndAppendedInPlaceMatchTheGeneralPath) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"var v, x: Variant; s: String;\r\n"
                  u"begin v := 'ab'; x := v; v := v + 'c'; Out(x); Out(v); v := v + v; Out(v); v := v + v[2]; Out(v);\r\n"
                  u"s := 'q'; s := s + v[1]; Out(s); if v[1] = 'a' then Out('eq'); if v[2] <> 'b' then Out('ne') else Out('same');\r\n"
                  u"if v = 'abcabcb' then Out('whole'); if x = 'AB' then Out('case') else Out('exact');\r\n"
                  u"if s = v then Out('no') else Out('differ'); x := ''; if x = '' then Out('empty');\r\n"
                  u"v := 1; if v = '1' then Out('number') end."),
            "ab abc abcabc abcabcb qa eq same whole exact differ empty number");
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"v = \"ab\"; x = v; v = v + \"c\"; Out(x); Out(v); v = v + v[3]; Out(v); w = \"\"; for (i = 1; i <= 4; i++) w = w + v[i];\r\n"
                  u"Out(w); if (w == v) Out(\"same\"); if (w != \"abcc\") Out(\"no\"); else Out(\"built\"); c = w[4]; if (c == \"c\") Out(c);\r\n"
                  u"n = 2; if (n == \"2\") Out(\"number\");"),
            "ab abc abcc abcc same built c number");
}

// Library functions given constants and plain variables read them where they are stored and
// give what they give on the general path: texts, an array, numbers, a call that raises (the
// next call reads its own arguments), and a variable under a read hook (the hook answers).
TEST(ScriptFaults, LibraryCallsWithStoredArgumentsMatchTheGeneralPath) {
  for (bool Hooked : {false, true}) {
    SCOPED_TRACE(Hooked ? "hooked" : "plain");
    TksTestHost H;
    if (Hooked)
      H.Script->SetOnGetVarValue([](const String& Name, TksVarType, const Variant& Old) {
        return Name == u"v" ? Variant(u"<" + Old.AsString() + u">") : Variant::MakeNull();
      });
    EXPECT_EQ(H.Run(u"var v, w: Variant; s: String; i, n: Integer;\r\n"
                    u"begin v := 'abcdef'; s := 'cd'; i := 2; n := 3; w := VarArrayCreate([0, 3], 12);\r\n"
                    u"Out(Copy(v, i, n)); Out(Pos(s, v)); Out(Length(v)); Out(Length(w)); Out(Uppercase(s)); Out(IntToStr(n));\r\n"
                    u"s := 'x1'; try Out(StrToInt(s)) except Out('bad') end; s := '12'; Out(StrToInt(s) + StrToInt(s + '5')) end."),
              Hooked ? "abc 4 8 4 CD 3 bad 137" : "bcd 3 6 4 CD 3 bad 137");
  }
}

// Conditions comparing array elements (with each other, with a constant or a variable) give
// what the general path gives: integers, a double and a text in an element, an index out of
// range raising, and an index variable under a read hook.
TEST(ScriptFaults, ElementComparisonsInConditionsMatchTheGeneralPath) {
  for (bool Hooked : {false, true}) {
    SCOPED_TRACE(Hooked ? "hooked" : "plain");
    TksTestHost H;
    if (Hooked)
      H.Script->SetOnGetVarValue([](const String& Name, TksVarType, const Variant& Old) {
        return Name == u"k" ? Variant(Old.AsInteger() - 1) : Variant::MakeNull();
      });
    EXPECT_EQ(H.Run(u"var a: array[0..3] of Variant; b: array[0..2] of Integer; i, j, k, n: Integer;\r\n"
                    u"begin a[0] := 5; a[1] := 7; a[2] := 2.5; a[3] := 'x'; b[0] := 7; b[1] := 1; b[2] := 5; n := 7;\r\n"
                    u"for i := 0 to 2 do for j := 0 to 2 do if b[j] < b[i] then Out(IntToStr(i) + IntToStr(j));\r\n"
                    u"k := 1; if a[k] = n then Out('k'); if n >= a[k] then Out('ge'); if a[k] <> b[0] then Out('ne') else Out('eq');\r\n"
                    u"if a[2] < a[0] then Out('double'); if a[3] = 'x' then Out('text'); if b[k] > 3 then Out('big') else Out('small');\r\n"
                    u"k := 4; try if b[k] < n then Out('in') except Out(ExceptionMessage) end end."),
              Hooked ? "01 02 21 ge ne double text big Variant or safe array index out of bounds"
                     : "01 02 21 k ge eq double text small Variant or safe array index out of bounds");
  }
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"var a[4]; a[0] = 3; a[1] = 1; a[2] = 2; a[3] = 0; s = 0;\r\n"
                  u"for (i = 0; i <= 3; i++) for (j = i + 1; j <= 3; j++) if (a[j] < a[i]) s++; Out(s); if (a[0] == 3) Out(\"three\");"),
            "5 three");
}


// Array elements read and written on the fast paths give what the general path gives: an
// element holding a double, text or an integer near 32 bits in arithmetic and comparisons,
// an element assigned a constant, a variable or a computed integer, and an index out of range
// read or written raising its error.
TEST(ScriptFaults, ArrayElementsOnTheFastPathsMatchTheGeneralPath) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"var a: array[0..3] of Variant; b: array[0..2] of Integer; i, k: Integer; v: Variant;\r\n"
                  u"begin a[0] := 1.5; a[1] := 'x'; a[2] := 3; a[3] := 2147483647; i := 2;\r\n"
                  u"v := a[0] + 1; Out(v); v := a[1] + 'y'; Out(v); k := a[i] * 2 + 1; Out(k); v := a[3] + 1; Out(v);\r\n"
                  u"b[0] := a[i]; b[1] := b[0] + a[2] - i; b[2] := i; Out(b[1] * b[2]); Out(b[0] - 10); Out(b[1] mod 3);\r\n"
                  u"a[1] := a[0] * 2; Out(a[1]);\r\n"
                  u"if a[2] > b[0] - 1 then Out('gt'); if b[i] * 2 = b[1] + 1 then Out('eq'); a[i] := a[i] + 1; Out(a[2]);\r\n"
                  u"try k := b[i + 5] + 1 except Out(ExceptionMessage) end; try b[i + 5] := k except Out(ExceptionMessage) end;\r\n"
                  u"try b[i - 3] := 4 except Out(ExceptionMessage) end end."),
            "2.5 xy 7 2147483648 8 -7 1 3 gt 4 Variant or safe array index out of bounds "
            "Variant or safe array index out of bounds Variant or safe array index out of bounds");
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"var a[4]; for (i = 0; i < 4; i++) a[i] = i; x = 0.5; for (i = 0; i < 3; i++) a[i + 1] = a[i] * x + a[i + 1];\r\n"
                  u"Out(a[3]); a[0] = \"t\"; if (a[0] == \"t\") Out(a[0]); k = a[2] - 1; Out(k); if (a[1] < a[2]) Out(a[1] + a[2]);"),
            "4.25 t 1.5 3.5");
}

// An element assigned a constant or plain variable takes the value straight from its store,
// and one assigned an integer expression the integer: every kind over every kind, a text
// shared and then changed, an index that is no integer or out of range, and the array
// itself, which the element keeps as it was.
TEST(ScriptFaults, ElementStoresMatchTheGeneralPath) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"var a: array[0..2] of Variant; t: String; v, w: Variant; d: Extended; i: Integer; b: Boolean;\r\n"
                  u"begin t := 'ab'; a[0] := t; t := t + 'c'; Out(a[0]); Out(t); a[0] := 7; Out(a[0] + 1);\r\n"
                  u"d := 1.5; a[1] := d; Out(a[1]); a[1] := 'x'; a[1] := True; if a[1] then Out('t'); b := False; a[1] := b;\r\n"
                  u"if a[1] then Out('f'); a[2] := 'y'; i := 2; a[i] := i * 3 + 1; Out(a[2] + 1); a[0] := 'z'; a[0] := i; Out(a[0] + 1);\r\n"
                  u"v := 1.0; a[v] := 5; Out(a[1]); v := '2'; a[v] := 6; Out(a[2]); i := 3;\r\n"
                  u"try a[i] := t except Out(ExceptionMessage) end; try a[i] := i + 1 except Out(ExceptionMessage) end;\r\n"
                  u"a[0] := 5; w := a; a[1] := a; a[0] := 9; v := a[1]; Out(v[0]); Out(v[1]); Out(w[0]); Out(a[0]) end."),
            "ab abc 8 1.5 t 8 3 5 6 Variant or safe array index out of bounds Variant or safe array index out of bounds 5 5 5 9");
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"var a[8]; for (i = 2; i < 8; i++) a[i] = true; for (i = 2; i < 8; i++) if (a[i]) { j = i + i;\r\n"
                  u"while (j < 8) { a[j] = false; j = j + i; } } s = 0; for (i = 2; i < 8; i++) if (a[i]) s = s * 10 + i; Out(s);"),
            "2357");
}

// A constant or plain variable stored into an element at a stored index: each case runs
// quietly and again with a run-line handler in scope, which takes every store through the
// full path, and both give the same. Scalars of each kind over each other and over a text,
// a text over a scalar, an index that is no integer, out of range or read through a hook, a
// hooked source, and an array shared with another variable, which keeps its own elements.
namespace {
struct QuietCase {
  const char16_t* Program;
  const char* Expected;
  // A read hook multiplies the variable h by ten. Once set, every variable has it, and no
  // fast path reads a variable's store: cases without it run the fast paths.
  bool Hooked = false;
};

// Runs each case quietly and again with a run-line handler in scope, which takes every
// statement through its full path.
void ExpectQuietAndNoticedAlike(std::initializer_list<QuietCase> Cases, const String& Language = u"PascalScript") {
  for (const QuietCase& C : Cases) {
    for (bool Handler : {false, true}) {
      TksTestHost H(Language);
      if (C.Hooked)
        H.Script->SetOnGetVarValue([](const String& Name, TksVarType, const Variant& Old) {
          return Name == u"h" ? Variant(Old.AsInteger() * 10) : Variant::MakeNull();
        });
      if (Handler) H.Script->SetOnRunLine([](TksScript*, const String&, const String&) {});
      EXPECT_EQ(H.Run(C.Program), C.Expected) << StringToUtf8(C.Program) << (Handler ? " (handler)" : "");
    }
  }
}
}  // namespace

TEST(ScriptFaults, ScalarElementStoresMatchTheFullPath) {
  ExpectQuietAndNoticedAlike({
      {u"var a: array[0..2] of Variant; i: Integer; d: Extended; b: Boolean; t: String;\r\n"
       u"begin i := 1; a[i] := True; if a[i] then Out('t'); a[i] := 7; Out(a[1] + 1); d := 2.5; a[i] := d;\r\n"
       u"Out(a[1] * 2); b := False; a[i] := b; if a[i] then Out('x') else Out('f'); t := 'ab'; a[i] := t;\r\n"
       u"t := t + 'c'; Out(a[1]); a[i] := 4; Out(a[1] + 1) end.",
       "t 8 5 f ab 5"},
      {u"var a: array[0..2] of Integer; i: Integer; v: Variant;\r\n"
       u"begin v := 1.0; a[v] := 5; Out(a[1]); v := '2'; a[v] := 6; Out(a[2]); i := 3;\r\n"
       u"try a[i] := 9 except Out(ExceptionMessage) end; i := -1; try a[i] := 9 except Out(ExceptionMessage) end;\r\n"
       u"Out(a[0] + a[1] + a[2]) end.",
       "5 6 Variant or safe array index out of bounds Variant or safe array index out of bounds 11"},
      {u"var a: array[0..2] of Integer; w: Variant; i: Integer;\r\n"
       u"begin i := 0; a[i] := 5; w := a; a[i] := 9; Out(w[0]); Out(a[0]); i := 1; w[1] := 3; a[i] := 4; Out(w[1]); Out(a[1]) end.",
       "5 9 3 4"},
      {u"var a: array[0..1] of Integer; i: Integer;\r\nprocedure P(x: Variant); begin a[i] := 9; Out(x[0]); Out(a[0]) end;\r\n"
       u"function F: Variant; begin Result := a; a[i] := 8 end;\r\n"
       u"begin i := 0; a[i] := 5; P(a); Out(F[0]); Out(a[0]) end.",
       "5 9 9 8"},
      {u"var a: array[0..40] of Integer; h, k: Integer;\r\nbegin h := 3; k := 2; a[h] := 7; a[k] := h; Out(a[3] + 1); Out(a[30]); Out(a[2]) end.",
       "1 7 30", true},
  });
  // The JScript sieve over a shared array: the copy keeps its elements.
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"var a[8]; for (i = 2; i < 8; i++) a[i] = true; b = a; for (i = 2; i < 8; i++) if (a[i]) { j = i + i;\r\n"
                  u"while (j < 8) { a[j] = false; j = j + i; } } s = 0; t = 0; for (i = 2; i < 8; i++) { if (a[i]) s = s * 10 + i;\r\n"
                  u"if (b[i]) t = t + 1; } Out(s); Out(t);"),
            "2357 6");
}

// A routine whose body ends in its exit (End Sub, or an Exit written last before it)
// passes the exit over while no handler is in scope: the same results as with a handler, and
// a handler still hears the closing line on every call.
TEST(ScriptFaults, RoutineEndingInItsExitMatchesTheFullPath) {
  ExpectQuietAndNoticedAlike(
      {
          {u"Sub Bump(ByRef x, d)\r\n  x = x + d\r\nEnd Sub\r\ns = 0\r\nFor i = 1 To 5\r\n  Bump(s, i Mod 3)\r\nNext\r\nOut(s)",
           "6"},
          {u"Sub Early(ByRef x)\r\n  If x > 1 Then\r\n    Exit\r\n  End If\r\n  x = x + 10\r\nEnd Sub\r\n"
           u"a = 1\r\nb = 5\r\nEarly(a)\r\nEarly(b)\r\nOut(a)\r\nOut(b)",
           "11 5"},
          {u"Sub Last(ByRef x)\r\n  x = x + 1\r\n  Exit\r\nEnd Sub\r\n"
           u"Sub Outer(ByRef x)\r\n  Last(x)\r\nEnd Sub\r\nn = 0\r\nFor i = 1 To 3\r\n  Outer(n)\r\n  n = n * 2\r\nNext\r\nOut(n)",
           "14"},
      },
      u"BasicScript");
  TksTestHost H(u"BasicScript");
  int Closing = 0;
  H.Script->SetOnRunLine([&](TksScript*, const String&, const String& Pos) {
    if (Pos.rfind(u"3:", 0) == 0) ++Closing;
  });
  EXPECT_EQ(H.Run(u"Sub Bump(ByRef x)\r\n  x = x + 1\r\nEnd Sub\r\ns = 0\r\nBump(s)\r\nBump(s)\r\nOut(s)"), "2");
  EXPECT_EQ(Closing, 2);
}

// x := x + e with e a constant, plain variable or one operator between two, quietly and with
// a handler: an Integer or Variant target, a sum past 32 bits, a target holding a double or
// text, an operand that is a double or a zero divisor, and a hooked target or operand.
TEST(ScriptFaults, InPlaceSumsOfStoredOperandsMatchTheFullPath) {
  ExpectQuietAndNoticedAlike({
      {u"var i, j, k: Integer; v: Variant; d: Extended;\r\n"
       u"begin i := 5; j := 2; j := j + i; j := j + i * 3; j := j + i mod 3; j := j + 7; Out(j); v := 4; v := v + i; Out(v);\r\n"
       u"v := 1.5; v := v + i; Out(v); v := 'a'; v := v + 'b'; Out(v); d := 0.5; v := 3; v := v + d; Out(v);\r\n"
       u"k := 2147483640; v := k; v := v + i * 2; Out(v); k := k + i; Out(k); k := k + i - 2; Out(k) end.",
       "31 9 6.5 ab 3.5 2147483650 2147483645 "
       "raised EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
      {u"var i, j: Integer; begin i := 0; j := 2; try j := j + j mod i except Out(ExceptionMessage) end; Out(j);\r\n"
       u"i := 2147483647; try i := i + j except Out(ExceptionMessage) end; Out(i) end.",
       "Division by zero 2 Overflow while converting variant of type (Int64) into type (Integer) 2147483647"},
      {u"var h, j: Integer; begin h := 2; j := 1; j := j + h; Out(j); h := h + j; Out(h) end.", "21 410", true},
  });
}

// x := x - e the same way, each statement run twice (its first run finds its shape): an
// Integer or Variant target, a difference past 32 bits, a target holding a double or text,
// a zero divisor, and a hooked target or operand.
TEST(ScriptFaults, InPlaceDifferencesOfStoredOperandsMatchTheFullPath) {
  ExpectQuietAndNoticedAlike({
      {u"var i, j, k, r: Integer; v: Variant;\r\n"
       u"begin i := 5; j := 100; for r := 0 to 1 do begin j := j - i; j := j - i * 3; j := j - i mod 3; j := j - 7 end; Out(j);\r\n"
       u"for r := 0 to 1 do begin v := 4; v := v - i; Out(v); v := 1.5; v := v - i; Out(v) end;\r\n"
       u"k := -2147483640; for r := 0 to 1 do begin v := k; v := v - i * 2; Out(v) end;\r\n"
       u"for r := 0 to 1 do begin k := k - i; Out(k) end end.",
       "42 -1 -3.5 -1 -3.5 -2147483650 -2147483650 -2147483645 "
       "raised EVariantOverflowError: Overflow while converting variant of type (Int64) into type (Integer)"},
      {u"var i, j, r: Integer; v: Variant; begin i := 0; j := 2; for r := 0 to 1 do try j := j - j mod i except Out(ExceptionMessage) end;\r\n"
       u"for r := 0 to 1 do begin v := 'a'; try v := v - i except Out('t') end end; Out(j) end.",
       "Division by zero Division by zero t t 2"},
      {u"var h, j, r: Integer; begin h := 2; j := 100; for r := 0 to 1 do begin j := j - h; Out(j); h := h - j; Out(h) end end.",
       "80 -600 680 -12800", true},
  });
}

// An if testing an array element or comparing two stored values, quietly and with a handler:
// elements of each kind (only a Boolean is read from its store), an index that is no integer,
// out of range or hooked, a shared array, comparisons of every operator with an integer, a
// double, a text or a hooked side, and branches of several statements or none, cut short by
// break, continue and exit.
TEST(ScriptFaults, IfOnStoredTestsMatchesTheFullPath) {
  // Each if runs twice at least: its first run finds the test's shape on the full path.
  ExpectQuietAndNoticedAlike({
      {u"var a: array[0..3] of Variant; i, k, h, r: Integer; v, w: Variant;\r\n"
       u"procedure P; begin i := 0; while i < 4 do begin if a[i] then begin Out('x'); Exit; Out('no') end; i := i + 1 end end;\r\n"
       u"begin a[0] := False; a[1] := True; a[2] := 2; a[3] := 0.0; for i := 0 to 3 do if a[i] then Out(i) else Out('-');\r\n"
       u"k := 0; for i := 0 to 3 do begin if a[i] then begin k := k + 1; if i = 2 then Break; Out(k) end else Continue; Out('c') end;\r\n"
       u"P; Out(i); for i := 0 to 1 do if a[i] then begin end else Out('e'); w := a;\r\n"
       u"for r := 0 to 1 do begin v := 1.0 + r; if a[v] then Out('v');\r\n"
       u"a[1] := r = 0; if w[1] then Out('w'); i := 4 - r; try if a[i] then Out('i') except Out('ik') end end end.",
       "- 1 2 - 1 c x 1 e v w ik v w"},
      {u"var a: array[0..3] of Boolean; h, r: Integer;\r\n"
       u"begin a[1] := True; for r := 0 to 1 do begin h := r; try if a[h] then Out('h') except Out('hk') end end end.",
       "hk", true},
      {u"var i, n, h, r: Integer; d: Extended; t: String;\r\n"
       u"begin n := 2; t := 'b';\r\n"
       u"for i := 0 to 3 do begin if i < n then Out('lt'); if i > n then Out('gt'); if i <= n then Out('le');\r\n"
       u"if i >= n then Out('ge'); if i = n then Out('eq') else Out('ne'); if i <> n then Out('ne2') end;\r\n"
       u"for r := 0 to 1 do begin d := 1.5 + r; h := r; if d < n then Out('d'); if t > 'a' then Out('t'); t := 'a';\r\n"
       u"if h < 5 then Out('h<5') else Out('h>=5'); if n > h then Out('n>h') else Out('n<=h') end end.",
       "lt le ne ne2 lt le ne ne2 le ge eq gt ge ne ne2 d t h<5 n>h h<5 n>h"},
      {u"var n, h, r: Integer; begin n := 2; for r := 0 to 1 do begin h := r;\r\n"
       u"if h < 5 then Out('h<5') else Out('h>=5'); if n > h then Out('n>h') else Out('n<=h') end end.",
       "h<5 n>h h>=5 n<=h", true},
  });
  ExpectQuietAndNoticedAlike({
      {u"var a[8]; for (i = 2; i < 8; i++) a[i] = true; for (i = 2; i < 8; i++) if (a[i]) { j = i + i;\r\n"
       u"while (j < 8) { a[j] = false; j = j + i; } } s = 0; for (i = 2; i < 8; i++) if (a[i]) s++; Out(s);\r\n"
       u"for (i = 0; i < 8; i++) { if (i == 5) break; if (i != 2) continue; Out(i); } Out(i);",
       "4 2 5"},
  }, u"JScript");
}

// While loops comparing two stored values: every operator, sides that are no integers (a
// double, a text), and bodies of several statements cut short by break, continue and exit.
TEST(ScriptFaults, WhileLoopsOnStoredComparisonsFollowTheirBodies) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"procedure P; var i: Integer; begin i := 0; while i < 10 do begin i := i + 1; if i = 3 then Exit end; Out('no') end;\r\n"
                  u"var i, n: Integer; v: Variant; begin n := 3; i := 0; while i < n do begin i := i + 1; Out(i) end;\r\n"
                  u"while i > 0 do begin i := i - 1; if i = 1 then Break end; Out(i);\r\n"
                  u"while i <= n do begin i := i + 1; if i = 2 then Continue; Out(i) end;\r\n"
                  u"while i >= 3 do begin i := i - 2; Out(i) end; while i <> 5 do begin i := i + 1; i := i + 0 end; Out(i);\r\n"
                  u"while i = 5 do begin i := 6; Out('eq') end; v := 0; while v < 2 do begin v := v + 0.5; Out(v) end;\r\n"
                  u"v := 'a'; while v < 'ab' do begin v := v + 'b'; Out(v) end; P end."),
            "1 2 3 1 3 4 2 5 eq 0.5 1 1.5 2 ab");
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(u"i = 0; n = 4; while (i < n) { i++; if (i == 2) continue; Out(i); } while (i != 0) { i--; if (i == 1) break; }\r\n"
                  u"Out(i);"),
            "1 3 4 1");
}


// An argument computed by an operator reaches its parameter as the same expression assigned
// to a variable of the parameter's type gives it: every shape of the integer path, one that
// leaves 32 bits, one that is no integer, and the same from inside a recursive run.
TEST(ScriptFaults, ComputedArgumentsMatchTheGeneralPath) {
  const char16_t* const Exprs[] = {u"i - 1", u"(i + 1) mod j", u"k - j * i", u"a[k] + 1", u"i + 2147483647",
                                   u"x + 1", u"i div j", u"i * j - a[2]"};
  const String Decl = u"var a: array[0..2] of Integer; i, j, k, d: Integer; x, v: Variant;\r\n"
                      u"function ToV(n: Variant): Variant; begin Result := n end;\r\n"
                      u"function ToI(n: Integer): Integer; begin Result := n end;\r\n"
                      u"function Rec(n: Integer; e: Integer): Variant; begin if d > 0 then begin d := d - 1; Result := Rec(e, 0) end\r\n"
                      u"  else Result := n end;\r\n"
                      u"begin i := 10; j := 3; k := 1; a[1] := 5; a[2] := -4; x := 1.5;\r\n";
  TksTestHost H;
  for (size_t n = 0; n < std::size(Exprs); ++n) {
    const String X = Exprs[n];
    SCOPED_TRACE(n);
    const std::string General = H.Run(Decl + u"v := " + X + u"; Out(v); try d := " + X + u"; Out(d) except Out('raised') end;\r\n"
                                 u"Out(v) end.");
    EXPECT_EQ(H.Run(Decl + u"Out(ToV(" + X + u")); try Out(ToI(" + X + u")) except Out('raised') end; d := 1;\r\n"
                    u"Out(Rec(0, " + X + u")) end."),
              General);
  }
}

// A recursive call's lone argument that adds or subtracts two leaves (the routine's own
// parameter, Result, globals, constants) reaches the parameter as the same sum assigned to a
// variable first, for both parameter types, a caller's parameter holding a text, and under a
// read hook; each caller finds its parameter as it was after the call.
TEST(ScriptFaults, RecursiveSumArgumentsMatchTheGeneralPath) {
  const char16_t* const Sums[] = {u"n - 1", u"n + i", u"i - n", u"i + d", u"Result - n", u"n + 2147483647", u"x + n", u"s + n"};
  for (bool Hooked : {false, true})
    for (const char16_t* T : {u"Integer", u"Variant"})
      for (const char16_t* Start : {u"2", u"'ab'"})
        for (const char16_t* X : Sums) {
          SCOPED_TRACE(StringToUtf8(String(T) + u" " + Start + u" " + X + (Hooked ? u" hooked" : u"")));
          TksTestHost H;
          if (Hooked)
            H.Script->SetOnGetVarValue([](const String& Name, TksVarType, const Variant& Old) {
              return Name == u"i" ? Variant(Old.AsInteger() * 10) : Variant::MakeNull();
            });
          const String Decl = u"var d, i: Integer; x: Variant; s: String;\r\n"
                              u"function F(n: " + String(T) + u"): Variant; begin Result := 10;\r\n"
                              u"  if d > 0 then begin d := d - 1; Result := F(" + X + u"); Out(n) end else Result := n end;\r\n"
                              u"function G(n: " + String(T) + u"): Variant; var t: Variant; begin Result := 10;\r\n"
                              u"  if d > 0 then begin d := d - 1; t := " + X + u"; Result := G(t); Out(n) end else Result := n end;\r\n"
                              u"begin i := 3; x := 1.5; s := '7'; d := 3; try Out(";
          const std::string Sum = H.Run(Decl + u"F(" + Start + u")) except Out('raised') end end.");
          EXPECT_EQ(Sum, H.Run(Decl + u"G(" + Start + u")) except Out('raised') end end."));
          if (String(X) == u"n - 1" && String(Start) == u"2") {
            EXPECT_EQ(Sum, "0 1 2 -1");
          } else if (String(X) == u"i + d" && String(T) == u"Variant" && String(Start) == u"'ab'") {
            EXPECT_EQ(Sum, Hooked ? "31 32 ab 30" : "4 5 ab 3");
          }
        }
}

// A host function's constant arguments stay in its parameters between calls; each call still
// sees its own: constants of other call sites, a variable's changing value, a parameter the
// handler changed, the call after one that raised, and parameters past the 32nd.
TEST(ScriptFaults, HostFunctionCallsSeeTheirOwnArguments) {
  TksTestHost H;
  H.Script->AddMethod(u"function Echo(a: Variant; b: Variant): Variant",
                      [](TObject*, TksClassRef, const String&, TksMethodHelper* M) {
                        const String A = VarToStr(M->GetParam(0)), B = VarToStr(M->GetParam(1));
                        if (B == u"boom") throw Exception(u"boom");
                        M->SetArgValue(0, Variant(String(u"changed")));
                        return Variant(A + u"|" + B);
                      });
  String Syntax = u"function F33(", Args;
  for (int i = 1; i <= 33; ++i) Syntax += (i > 1 ? u"; p" : u"p") + IntToStr(i) + u": Variant";
  for (int i = 2; i <= 32; ++i) Args += u", " + IntToStr(i);
  H.Script->AddMethod(Syntax + u"): Variant", [](TObject*, TksClassRef, const String&, TksMethodHelper* M) {
    return Variant(VarToStr(M->GetParam(0)) + VarToStr(M->GetParam(32)));
  });
  EXPECT_EQ(H.Run(u"var k: Integer; v: Variant; begin v := 'x';\r\n"
                  u"for k := 1 to 3 do begin Out(Echo('a', v)); Out(Echo('b', 'a')); v := k end;\r\n"
                  u"try Echo('a', 'boom') except Out(ExceptionMessage) end; Out(Echo('a', 'c'));\r\n"
                  u"for k := 1 to 2 do begin Out(F33('a'" + Args + u", 'z')); Out(F33('b'" + Args + u", 'y')) end end."),
            "a|x b|a a|1 b|a a|2 b|a boom a|c az by az by");
}


TEST(ScriptFaults, SetMembersFromBit31OnKeepTheirBit) {
  TksTestHost H;
  String Names;
  for (int i = 0; i < 33; ++i) Names += (i ? u"," : u"") + (u"m" + IntToStr(i));
  H.Script->AddEnumSet(u"TWide", Names);
  EXPECT_EQ(H.Run(u"begin Out(m30); Out(m31); Out(m32) end."), "1073741824 2147483648 4294967296");
}

TEST(ScriptFaults, XmlEscapingRoundTripsAmpersand) {
  TksXMLItem Item;
  const String Value = u"a&b &#65; &quot; <x> \"y\"\r\n";
  Item.SetProp(u"text", Value);
  EXPECT_EQ(Item.Prop(u"TEXT"), Value);
  TksXMLDocument Doc;
  Doc.Root()->SetName(u"r");
  Doc.Root()->Add()->Assign(&Item);
  Doc.Root()->Items(0)->SetName(u"c");
  TksXMLDocument Back;
  Back.LoadFromString(Doc.SaveToString());
  EXPECT_EQ(Back.Root()->Items(0)->Prop(u"text"), Value);
}

TEST(ScriptGrammar, StartRuleFailingWithoutRecordedErrorIsASyntaxError) {
  // A grammar whose start rule records nothing when it fails: the walker must not report an
  // empty program as compiled.
  RegisterLanguageGrammar(u"TinyLoop",
                          u"<?xml version=\"1.0\"?><language text=\"TinyLoop\"><parser><keywords/><errors/></parser>"
                          u"<types/><empty/><program><loop><statement/></loop></program>"
                          u"<statement node=\"callstmt\"><designator/><char text=\";\"/></statement>"
                          u"<designator node=\"dsgn\"><ident add=\"node\"/></designator></language>");
  TksTestHost H(u"TinyLoop");
  H.Script->SetText(u"Randomize;\r\n)");
  EXPECT_TRUE(H.Script->Compile()) << "[" << StringToUtf8(H.Script->ErrorMsg()) << "] " << StringToUtf8(H.Script->ErrorPos());
  H.Script->SetText(u")");
  EXPECT_FALSE(H.Script->Compile());
  EXPECT_EQ(H.Script->ErrorMsg(), u"Syntax error");
  EXPECT_EQ(H.Script->ErrorPos(), u"1:1");
  H.Script->SetText(u"  ");
  EXPECT_TRUE(H.Script->Compile());
}

// ---- Host hooks: variable values, run lines, termination --------------------------------------

TEST(ScriptHooks, GetVarValueReplacesReadsOnEveryPath) {
  // The hook is set before compiling, so declared variables carry it; a Null answer keeps the
  // stored value. The integer fast paths (conditions, arguments, assignments) must ask it too.
  TksTestHost H;
  std::vector<String> Asked;
  H.Script->SetOnGetVarValue([&](const String& Name, TksVarType, const Variant& Old) {
    Asked.push_back(Name);
    if (Name == u"t") return Variant(u"<" + Old.AsString() + u">");
    if (Name == u"b") return Variant(true);
    if (Name == u"x") return Variant(Old.AsDouble() * 10);
    return Name == u"i" ? Variant(Old.AsInteger() * 10) : Variant::MakeNull();
  });
  EXPECT_EQ(H.Run(u"var i, j: Integer; function Twice(n: Integer): Integer; begin Result := n * 2 end;\r\n"
                  u"begin i := 3; j := i + 1; Out(j); if i > 20 then Out('hooked'); Out(Twice(i)); "
                  u"j := 5; j := j + i; Out(j); j := i * 2 + 1; Out(j); if i + 1 > 30 then Out('hooked'); j := i; Out(j) end."),
            "31 hooked 60 35 61 hooked 30");
  EXPECT_THAT(Asked, testing::Contains(String(u"j")));
  // The in-place string append too.
  EXPECT_EQ(H.Run(u"var t: String; begin t := 'a'; t := t + 'b'; Out(t) end."), "<<a>b>");
  // An array index and a condition read from their variables.
  EXPECT_EQ(H.Run(u"var a: array[0..40] of Integer; i: Integer; b: Boolean; begin a[30] := 7; i := 3; Out(a[i]); "
                  u"b := False; if b then Out('b') end."),
            "7 b");
  // Elements assigned a hooked variable, alone or in an integer expression.
  EXPECT_EQ(H.Run(u"var a: array[0..1] of Integer; i: Integer; begin i := 3; a[0] := i; a[1] := i + 1; Out(a[0]); Out(a[1]) end."),
            "30 31");
  // A lone Double variable assigned through the number path (a function's Result := x).
  EXPECT_EQ(H.Run(u"var x: Double; function F: Double; begin Result := x end; begin x := 0.25; Out(F); Out(F) end."),
            "2.5 2.5");
  H.Script->AddVariable(u"Host", u"Integer", Variant(4));
  EXPECT_EQ(H.Run(u"begin Out(Host) end."), "4");
}

TEST(ScriptHooks, RunLineReportsEachStatementAndCanTerminate) {
  TksTestHost H;
  std::vector<std::string> Lines;
  String StopAt = u"6:3";
  H.Script->SetOnRunLine([&](TksScript* Sender, const String&, const String& Pos) {
    Lines.push_back(StringToUtf8(Pos));
    if (Pos == StopAt) Sender->Terminate();
  });
  EXPECT_EQ(H.Run(u"procedure P; begin\r\n  Out('p')\r\nend;\r\nbegin\r\n  P;\r\n  Out(1);\r\n  Out(2)\r\nend."), "p");
  EXPECT_THAT(Lines, testing::ElementsAre("5:3", "2:3", "6:3"));
  Lines.clear();
  StopAt.clear();
  EXPECT_EQ(H.Run(u"procedure P; begin\r\n  Out('p')\r\nend;\r\n\r\nbegin\r\n  P;\r\n  Out(1)\r\nend."), "p 1");
  EXPECT_THAT(Lines, testing::ElementsAre("6:3", "2:3", "7:3"));
  H.Script->SetOnRunLine(nullptr);
  H.Script->Execute();
  EXPECT_EQ(H.Output, u"p 1 p 1");
}

// A handler found up the scope chain, set and cleared while the program runs: each statement
// after a change reports to the handler in scope then, and none once it is gone.
TEST(ScriptHooks, RunLineFollowsHandlersSetUpTheScopeWhileRunning) {
  TksTestHost H;
  TksScript Parent;
  H.Script->SetParent(&Parent);
  std::vector<std::string> Lines;
  auto Watch = [&](TksScript* Sender, const String&, const String& Pos) {
    Lines.push_back((Sender == H.Script.get() ? "" : "other ") + StringToUtf8(Pos));
  };
  H.Script->AddMethod(u"procedure Watch", [&](TObject*, TksClassRef, const String&, TksMethodHelper*) {
    Parent.SetOnRunLine(Watch);
    return Variant(0);
  });
  H.Script->AddMethod(u"procedure Quiet", [&](TObject*, TksClassRef, const String&, TksMethodHelper*) {
    Parent.SetOnRunLine(nullptr);
    return Variant(0);
  });
  const String Text = u"begin\r\n  Out(1);\r\n  Watch;\r\n  Out(2);\r\n  Quiet;\r\n  Out(3)\r\nend.";
  EXPECT_EQ(H.Run(Text), "1 2 3");
  EXPECT_THAT(Lines, testing::ElementsAre("4:3", "5:3"));
  // Set before the run, it sees every statement up to Quiet.
  Lines.clear();
  Parent.SetOnRunLine(Watch);
  EXPECT_EQ(H.Run(Text), "1 2 3");
  EXPECT_THAT(Lines, testing::ElementsAre("2:3", "3:3", "4:3", "5:3"));
  // Out of the parent's scope, its handler is never asked.
  Lines.clear();
  Parent.SetOnRunLine(Watch);
  H.Script->SetParent(nullptr);
  H.Script->Execute();
  EXPECT_TRUE(Lines.empty());
}

// A handler that terminates the script at a statement's line notice: that statement, of any
// kind, does not run, nor anything after it.
TEST(ScriptHooks, TerminateAtTheLineNoticeStopsEveryStatementKind) {
  TksTestHost H;
  H.Script->AddMethod(u"function Probe: Integer", [&](TObject*, TksClassRef, const String&, TksMethodHelper*) {
    H.Output += u"ran ";
    return Variant(1);
  });
  H.Script->SetOnRunLine([](TksScript* Sender, const String&, const String& Pos) {
    if (Pos.rfind(u"3:", 0) == 0) Sender->Terminate();
  });
  const char16_t* const kStatements[] = {
      u"x := Probe", u"a[1] := Probe", u"a[x] := Probe + 1", u"x := x + Probe", u"x := x - Probe",
      u"x := x * Probe", u"f := f / Probe", u"if Probe = 1 then x := 2", u"repeat x := 2 until Probe = 1",
      u"try Probe finally x := 2 end", u"Probe",
  };
  // (A case statement reads its selector before its line notice.)
  EXPECT_EQ(H.Run(u"var x: Integer;\r\nbegin x := 1;\r\ncase Probe of 1: x := 2 end;\r\nOut(x) end."), "ran ");
  for (const char16_t* Statement : kStatements)
    EXPECT_EQ(H.Run(String(u"var x: Integer; f: Double; a: array[0..1] of Integer;\r\nbegin x := 1; f := 1; a[1] := 0;\r\n") +
                    Statement + u";\r\nOut(x) end."),
              "")
        << StringToUtf8(Statement);
  // Inside a loop whose body is that statement alone.
  EXPECT_EQ(H.Run(u"var i, x: Integer;\r\nbegin for i := 1 to 3 do\r\nx := Probe;\r\nOut(x) end."), "");
}

// The step of a C-like for loop (run without the statement list) still reports its line on
// every pass, and a Terminate there ends the loop before the next test.
TEST(ScriptHooks, CLikeForStepReportsItsLineAndStops) {
  TksTestHost H(u"JScript");
  std::vector<std::string> Lines;
  int Steps = 0;
  H.Script->SetOnRunLine([&](TksScript* Sender, const String&, const String& Pos) {
    Lines.push_back(StringToUtf8(Pos));
    if (Pos.rfind(u"3:", 0) == 0 && ++Steps == 2) Sender->Terminate();
  });
  EXPECT_EQ(H.Run(u"n = 0;\r\nfor (i = 0; i < 5;\r\n  i++)\r\n  Out(i);\r\nOut(\"no\");"), "0 1");
  EXPECT_THAT(Lines, testing::ElementsAre("1:1", "2:1", "2:6", "4:3", "3:3", "4:3", "3:3"));
}

// Runs Text and Other in Language: both must give the same output, errors and lines reported,
// also with a handler that terminates the script at the N-th line notice, for every N up to
// the last.
void ExpectSameRuns(const String& Language, const String& Text, const String& Other) {
  TksTestHost H(Language);
  std::vector<std::string> Lines;
  int StopAt = 0;
  H.Script->SetOnRunLine([&](TksScript* Sender, const String&, const String& Pos) {
    Lines.push_back(StringToUtf8(Pos.substr(0, Pos.find(u':'))));
    if (static_cast<int>(Lines.size()) == StopAt) Sender->Terminate();
  });
  auto Run = [&](const String& Source) {
    Lines.clear();
    std::string Out = H.Run(Source);
    for (const std::string& L : Lines) Out += " " + L;
    return Out;
  };
  const std::string Whole = Run(Text);
  const size_t Notices = Lines.size();
  EXPECT_EQ(Whole, Run(Other)) << StringToUtf8(Text);
  for (StopAt = 1; StopAt <= static_cast<int>(Notices); ++StopAt)
    EXPECT_EQ(Run(Text), Run(Other)) << StringToUtf8(Text) << " stopped at " << StopAt;
}

// "return X" runs as one statement. Each program runs as written and with every "return X;"
// spelled out as "{ Result = X; return; }", the assignment and the exit as two statements,
// and both must give the same output, errors and lines reported; then again with a handler
// that terminates the script at the N-th line notice, for every N up to the last.
TEST(ScriptHooks, ReturnWithAValueMatchesAssignmentThenExit) {
  const std::pair<const char16_t*, const char16_t*> kPrograms[] = {
      {u"JScript", u"function F(n) { if (n < 2) return n;\r\n  return F(n - 1) + F(n - 2); }\r\nOut(F(6));"},
      {u"JScript", u"function F(n) { var i = 0;\r\n  while (true) { i++;\r\n    for (j = 0; j < 3; j++) if (i * j > n) return i * 10 + j; } }\r\nOut(F(4)); Out(F(0));"},
      {u"JScript", u"function F(n) { try { Out(\"t\");\r\n  return n + 1; Out(\"no\"); }\r\n  finally { Out(Result); Result = Result * 10; }\r\n  return 0; }\r\nOut(F(2));"},
      {u"JScript", u"function F(n) { Result = 5;\r\n  if (n > 1) return Result + n;\r\n  if (n > 0) return Result - n;\r\n  return Result * 3; }\r\nOut(F(2)); Out(F(1)); Out(F(0));"},
      {u"JScript", u"function F(n) { Result = 6.0;\r\n  return Result / n; }\r\nOut(F(4));"},
      {u"JScript", u"function P(n) { if (n > 0) { Out(n);\r\n  return; }\r\n  Out(\"z\"); }\r\nP(1); P(0);"},
      {u"JScript", u"function F(s) { return s + \"!\"; }\r\nfunction G(n) { return F(\"a\") + F(n); }\r\nOut(G(\"b\"));"},
      {u"JScript", u"function F(n) { var a = [1, 2];\r\n  return a[n]; }\r\nOut(F(1)); Out(F(7));"},
      {u"D++Ividaz", u"int F(int n) { if (n < 2) return n;\r\n  return F(n - 1) + F(n - 2); }\r\n{ Out(F(6)); }"},
      {u"D++Ividaz", u"int F(int n) { for (int i = 0; i < 9; i++) { try {\r\n  if (i > n) return i; }\r\n  finally { Out(i); } } }\r\n{ Out(F(1)); }"},
  };
  auto Pair = [](const char16_t* Text) {
    return Utf8ToString(std::regex_replace(StringToUtf8(Text), std::regex("return ([^;]+);"), "{ Result = $1; return; }"));
  };
  for (const auto& [Language, Text] : kPrograms) ExpectSameRuns(Language, Text, Pair(Text));
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(kPrograms[2].second), "t 3 30");
  EXPECT_EQ(J.Run(kPrograms[3].second), "7 4 15");
}

// After "if (c) ... return/exit" without an else, the statements that follow run from the
// if's else part. Each program runs with "@" dropped, and with "@" made a statement after the
// exit on the same line (never reached, but the then part no longer ends in an exit, so the
// statements stay in their list); both must give the same output, errors and lines reported,
// also with a handler that terminates the script at the N-th line notice, for every N.
TEST(ScriptHooks, StatementsAfterAnIfThatReturnsMatchTheirList) {
  struct TCase {
    const char16_t* Language;
    const char16_t* Dead;
    const char16_t* Text;
  };
  const TCase kCases[] = {
      {u"JScript", u"; Dead = 1", u"function F(n, &c) { c++; if (n < 2) { return n@; }\r\n  return F(n - 1, c) + F(n - 2, c); }\r\nc = 0; Out(F(6, c)); Out(c);"},
      {u"JScript", u"; Dead = 1",
       u"function G(n) { if (n < 0) { return \"neg\"@; }\r\n  if (n == 0) { Out(\"z\"); return \"zero\"@; } else { }\r\n"
       u"  var t = n * 2; Out(t); if (n == 3) { Out(\"three\"); }\r\n  if (n > 5) { return \"big\"@; }\r\n  if (n == 4) { return; }\r\n  return t; }\r\n"
       u"Out(G(-1)); Out(G(0)); Out(G(3)); Out(G(4)); Out(G(9));"},
      {u"JScript", u"; Dead = 1",
       u"function H(n) { for (i = 0; i < 5; i++) { if (i == n) { return i * 10@; } Out(i); }\r\n"
       u"  try { if (n > 7) { return -1@; } Out(\"t\"); } finally { Out(\"f\"); }\r\n"
       u"  while (n > 0) { n--; if (n == 6) { return n@; } Out(n); }\r\n  return -2; }\r\n"
       u"Out(H(2)); Out(H(5)); Out(H(9)); Out(H(8));"},
      {u"JScript", u"; Dead = 1",
       u"function E(n) { var a = [1, 2]; if (n > 1) { return a[n + 5]@; }\r\n  Out(n); return E(n + 1); }\r\n"
       u"try { Out(E(0)); } except { Out(ExceptionMessage); }\r\nOut(\"after\"); Out(E(3));"},
      {u"PascalScript", u"; Dead := 1",
       u"var Dead, c: Integer;\r\nfunction F(n: Integer; var c: Integer): Integer; begin c := c + 1;\r\n"
       u"  if n < 2 then begin Result := n; Exit@ end;\r\n  Result := F(n - 1, c) + F(n - 2, c) end;\r\n"
       u"procedure P(n: Integer); begin if n > 2 then begin Out('p'); Exit@ end; Out(n);\r\n"
       u"  if n = 1 then begin Exit@ end else; Out(n * 2) end;\r\n"
       u"begin c := 0; Out(F(6, c)); Out(c); P(3); P(2); P(1) end."},
      {u"D++Ividaz", u"; Dead = 1",
       u"int Dead;\r\nint F(int n) { if (n < 2) { return n@; }\r\n  return F(n - 1) + F(n - 2); }\r\n"
       u"int G(int n) { for (int i = 0; i < 9; i++) { try {\r\n  if (i > n) { return i@; } Out(i); }\r\n  finally { Out(-i); } } }\r\n"
       u"{ Out(F(7)); Out(G(1)); }"},
      {u"BasicScript", u" : Dead = 1",
       u"Function F(n)\r\n  If n < 2 Then\r\n    Return n@\r\n  End If\r\n  Return F(n - 1) + F(n - 2)@\r\nEnd Function\r\n"
       u"Sub P(n)\r\n  If n > 1 Then\r\n    Out(n)\r\n    Return@\r\n  End If\r\n  Out(-n)\r\nEnd Sub\r\nOut(F(6))\r\nP(2)\r\nP(1)"},
  };
  auto With = [](const char16_t* Text, const char16_t* Dead) {
    return Utf8ToString(std::regex_replace(StringToUtf8(Text), std::regex("@"), StringToUtf8(Dead)));
  };
  for (const TCase& C : kCases) ExpectSameRuns(C.Language, With(C.Text, u""), With(C.Text, C.Dead));
  TksTestHost J(u"JScript");
  EXPECT_EQ(J.Run(With(kCases[1].Text, u"")), "neg z zero 6 three 6 8  18 big");
  TksTestHost B(u"BasicScript");
  EXPECT_EQ(B.Run(With(kCases[6].Text, u"")), "8 2 -1");
}

// A loop whose whole body is one number assignment runs its passes without the statement
// calls between. Each case runs that loop and the same loop with a second statement in its
// body, which keeps the statement calls, and both must give the same: values, kinds, errors,
// the line notices of the body, and what a line handler does at the N-th notice of the body
// (line 3): Terminate, a variable given another kind or a read hook, the counter or the
// bound moved. Without a handler the loops check the variables only once; the cases with no
// act also run so, against the general path, and the others with a handler that acts once
// and then leaves the script's scope, so that the passes after it run unchecked again.
struct TNumberLoopCase {
  const char16_t* Language;
  const char16_t* Head;  // the loop's header; Pascal's "do", JScript's ")" close it
  const char16_t* Body;
  int At;                // the notice of the body at which Act runs; 0: never
  // 0 Terminate, 1 d := 'x', 2 x := 7, 3 read hook on d, 4 i := 25, 5 n := 3, 6 read hook on
  // i, 7 read hook on n, 8 n := 3.5, 9 i := 2.5
  int Act;
};

enum class TLoopNotices { Handler, None, HandlerLeaving };

std::string RunNumberLoop(const TNumberLoopCase& C, bool Alone, TLoopNotices Notices = TLoopNotices::Handler) {
  const String L = C.Language;
  const String Before = L == u"PascalScript" ? u"var x, d, n, k: Variant; i: Integer; y: Extended; begin x := 0.5; y := 1; d := 0.25; n := 30;\r\n"
                        : L == u"BasicScript" ? u"x = 0.5 : y = 1 : d = 0.25 : n = 30\r\n"
                                              : u"x = 0.5; y = 1; d = 0.25; n = 30;\r\n";
  String Text = Before + C.Head;
  if (L == u"PascalScript") Text += Alone ? String(u"\r\n  ") + C.Body + u"\r\n" : String(u" begin\r\n  ") + C.Body + u";\r\nk := 0 end";
  else if (L == u"BasicScript") Text += String(u"\r\n  ") + C.Body + (Alone ? u"\r\n" : u"\r\nk = 0\r\n") + u"Next";
  else Text += Alone ? String(u"\r\n  ") + C.Body + u";" : String(u" {\r\n  ") + C.Body + u";\r\nk = 0; }";
  Text += L == u"PascalScript" ? u"; Out(x); Out(VarType(x)); Out(y); Out(i) end." : L == u"BasicScript" ? u"\r\nOut(x)\r\nOut(y)\r\nOut(i)" : u"\r\nOut(x); Out(y); Out(i);";
  TksScript Parent;
  TksTestHost H(L);
  int Seen = 0;
  const auto Hook = [](const String&, TksVarType, const Variant&) { return Variant(40); };
  TksScript& Watcher = Notices == TLoopNotices::HandlerLeaving ? Parent : *H.Script;
  if (&Watcher == &Parent) H.Script->SetParent(&Parent);
  if (Notices != TLoopNotices::None) Watcher.SetOnRunLine([&](TksScript* Sender, const String&, const String& Pos) {
    if (Pos.rfind(u"3:", 0) != 0 || ++Seen != C.At) return;
    if (&Watcher == &Parent) Sender->SetParent(nullptr);
    switch (C.Act) {
      case 0: Sender->Terminate(); break;
      case 1: Sender->Find(u"d")->SetValue(Variant(u"x")); break;
      case 2: Sender->Find(u"x")->SetValue(Variant(7)); break;
      case 3:
        Sender->Find(u"d")->SetOnGetVarValue([](const String&, TksVarType, const Variant&) { return Variant(10); });
        break;
      case 4: Sender->Find(u"i")->SetValue(Variant(25)); break;
      case 5: Sender->Find(u"n")->SetValue(Variant(3)); break;
      case 6: Sender->Find(u"i")->SetOnGetVarValue(Hook); break;
      case 7: Sender->Find(u"n")->SetOnGetVarValue(Hook); break;
      case 8: Sender->Find(u"n")->SetValue(Variant(3.5)); break;
      default: Sender->Find(u"i")->SetValue(Variant(2.5)); break;
    }
  });
  std::string Out = H.Run(Text);
  // What the loop left, also after a Terminate.
  for (const char16_t* Name : {u"x", u"y", u"i"}) Out += " " + StringToUtf8(VarToStr(H.Script->Find(Name)->GetValue()));
  return Out + " | " + std::to_string(Seen);
}

TEST(ScriptHooks, LoopsOfOneNumberAssignmentMatchTheGeneralPath) {
  const TNumberLoopCase Cases[] = {
      {u"PascalScript", u"for i := 1 to 30 do", u"x := x + i * 0.5 - d * i", 0, 0},
      {u"PascalScript", u"for i := 30 downto -3 do", u"y := y * 0.5 + i", 0, 0},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := i * d + x - 0.125", 5, 0},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := i * d + x - 0.125", 5, 1},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := i * d + x - 0.125", 5, 2},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := 0.5 - d * i + x", 5, 3},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := i * d + x - 0.125", 5, 4},
      {u"PascalScript", u"for i := 1 to 30 do", u"y := y * 1 + 1 / (i - 7) * d", 0, 0},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := x + i * 1000000000 * 3 + d", 0, 0},
      {u"PascalScript", u"for i := 1 to 30 do", u"n := i * d + n - 1", 2, 1},
      {u"BasicScript", u"For i = 1 To n Step 3", u"x = x + i * 0.5 - d * i", 0, 0},
      {u"BasicScript", u"For i = 30 To 1 Step -4", u"x = x * 0.5 + i * d", 3, 1},
      {u"BasicScript", u"For i = 1 To 30 Step 0", u"x = d * 2 + x - 0.25", 40, 0},
      {u"BasicScript", u"For i = 1 To 30", u"y = i * d - y", 4, 4},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = x + i * 0.5 - d * i", 0, 0},
      {u"JScript", u"for (i = 30; i >= 0; i--)", u"y = y * 0.75 + i * d", 0, 0},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 0},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 1},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 2},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 3},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 4},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 5},
      {u"JScript", u"for (i = 0; i <= 30; i++)", u"i = d * 2 + i - 0.25", 0, 0},
      {u"JScript", u"for (i = 0; i < n; i++)", u"n = n * 1 - d * 2", 0, 0},
      {u"JScript", u"for (i = 2147483640; i < 2147483650.5; i++)", u"x = d * 2 + x - 0.125", 0, 0},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = 1 / (i - 3) * d + x", 0, 0},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 6},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 7},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 8},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = i * d + x - 0.125", 6, 9},
      {u"JScript", u"for (i = 10; i > -n; i--)", u"y = y * 0.5 + i * d", 0, 0},
      // Counted ahead: each test against 32-bit ends, the target as a register, a target
      // turning from Integer to Double, an Integer target.
      {u"JScript", u"for (i = 2147483630; i <= 2147483647; i++)", u"x = x + i * 0.5 - d * i", 0, 0},
      {u"JScript", u"for (i = -2147483630; i >= -2147483648; i--)", u"x = x - i * 0.5 + d", 0, 0},
      {u"JScript", u"for (i = 2147483630; i != 2147483645; i++)", u"x = d * (x + 1) - i * 0.5", 0, 0},
      {u"JScript", u"for (i = -5; i != 7; i++)", u"x = x * 0.5 + x * d", 0, 0},
      {u"JScript", u"for (i = 40; i > 3; i--)", u"x = d * i - x", 0, 0},
      {u"JScript", u"for (i = 5; i == 5; i++)", u"x = x + i * 0.5", 0, 0},
      {u"JScript", u"for (i = 3; i < 20; i++)", u"y = y + i * 0.5", 0, 0},
      {u"JScript", u"for (i = 3; i < 20; i++)", u"y = y + i * 2", 0, 0},
      {u"JScript", u"for (i = 3; i < 20; i++)", u"y = y + i * 0.5", 5, 2},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = x + i * 0.5 - d * i", 6, 3},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = x + i * 0.5 - d * i", 6, 5},
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = x + i * 0.5 - d * i", 6, 8},
      {u"PascalScript", u"for i := 1 to 30 do", u"y := y + i * 2", 0, 0},
      {u"PascalScript", u"for i := 2147483630 to 2147483647 do", u"x := x + i * 0.5 - d * i", 0, 0},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := x + i * 0.5 - d * i", 5, 2},
      {u"BasicScript", u"For i = 1 To 30", u"y = y + i * 0.5", 7, 1},
      // The general path after calm passes whose target waited in a register.
      {u"JScript", u"for (i = 0; i < n; i++)", u"x = x - i * 0.5 + d / (i - 5)", 0, 0},
      {u"JScript", u"for (i = 0; i < 60; i++)", u"x = x - d + (i - 20) * 100000000", 0, 0},
      {u"PascalScript", u"for i := 1 to 30 do", u"x := x * 0.5 - d / (i - 9)", 0, 0},
  };
  for (const TNumberLoopCase& C : Cases) {
    const std::string General = RunNumberLoop(C, false);
    EXPECT_EQ(RunNumberLoop(C, true), General) << StringToUtf8(C.Head) << " " << StringToUtf8(C.Body) << " at " << C.At;
    if (C.At == 0) {
      EXPECT_EQ(RunNumberLoop(C, true, TLoopNotices::None), RunNumberLoop(C, false, TLoopNotices::None))
          << StringToUtf8(C.Head) << " " << StringToUtf8(C.Body);
    } else {
      EXPECT_EQ(RunNumberLoop(C, true, TLoopNotices::HandlerLeaving), RunNumberLoop(C, false, TLoopNotices::HandlerLeaving))
          << StringToUtf8(C.Head) << " " << StringToUtf8(C.Body) << " leaving at " << C.At;
    }
  }
  // Spot checks that the cases compute what they claim.
  EXPECT_EQ(RunNumberLoop(Cases[0], true), "116.75 5 1 30 116.75 1 30 | 30");
  EXPECT_EQ(RunNumberLoop(Cases[15], true), "0.5 2.99558009326829 -1 0.5 2.99558009326829 -1 | 31");
  EXPECT_EQ(RunNumberLoop(Cases[2], true), " 2.5 1 5 | 5");
}

// A loop entered again after its target was given another kind: its program is built anew
// for an Integer target, and the pass that stores a Double there has the next pass check
// the leaves again.
TEST(ScriptHooks, NumberLoopsEnteredAgainAfterTheirTargetChangedKind) {
  const std::pair<const char16_t*, const char16_t*> kPrograms[] = {
      {u"PascalScript", u"var x: Variant; i, j: Integer; begin for j := 1 to 4 do begin x := 7;\r\n"
                        u"for i := 1 to 6 do x := x + i * 0.5 end; Out(x) end."},
      {u"JScript", u"for (j = 0; j < 4; j++) { x = 7;\r\nfor (i = 1; i <= 6; i++) x = x + i * 0.5; } Out(x);"},
      {u"BasicScript", u"For j = 1 To 4\r\nx = 7\r\nFor i = 1 To 6\r\nx = x + i * 0.5\r\nNext\r\nNext\r\nOut(x)"},
  };
  for (const auto& [Language, Text] : kPrograms) {
    TksTestHost H(Language);
    EXPECT_EQ(H.Run(Text), "17.5") << StringToUtf8(Language);
  }
}

// A C-like counted loop (i++ or i-- as its step, i compared with a constant or a variable),
// BasicScript's integer For and Pascal's for whose body is one statement run their passes in
// place. Each program runs with that lone body ("[B]" as "B;", BasicScript and Pascal "B")
// and with a second statement after it ("{ B; k = 0; }", BasicScript "B : k = 0", Pascal
// "begin B; k := 0 end", the body at the same column so that no notice moves), which keeps
// the general passes. Both must give the same output,
// counter, errors and line notices (k's left out): without a handler, with the body itself
// changing kinds, bounds and hooks, and with a handler that at the N-th notice, for every N,
// terminates, makes the counter a text or a double, hooks the counter or the bound, moves the
// bound or makes it a double, or puts the counter at the 32-bit edge it counts towards.
struct TCountedLoopCase {
  const char16_t* Language;
  const char16_t* Text;
  bool EveryAct;  // else only Terminate
};

// A host for the cases: Stop terminates, HookI and HookN give i and n read hooks.
struct TCountedLoopHost : TksTestHost {
  explicit TCountedLoopHost(const char16_t* Language) : TksTestHost(Language) {
    Script->AddMethod(u"procedure Stop", [this](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      Script->Terminate();
      return Variant(0);
    });
    Script->AddMethod(u"procedure HookI", [this](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      HookCounter(*Script);
      return Variant(0);
    });
    Script->AddMethod(u"procedure HookN", [this](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      Script->Find(u"n")->SetOnGetVarValue(Four);
      return Variant(0);
    });
    // Reading n moves the counter on: a body that reads n runs host code.
    Script->AddMethod(u"procedure HookBump", [this](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      Script->Find(u"n")->SetOnGetVarValue([this](const String&, TksVarType, const Variant& Old) {
        TksCustomVariable* I = Script->Find(u"i");
        I->SetValue(Variant(I->GetValue().AsInteger() + 1));
        return Old;
      });
      return Variant(0);
    });
  }
  static Variant Four(const String&, TksVarType, const Variant&) { return Variant(4); }
  // i reads one further on in the direction the loop counts than it holds.
  void HookCounter(TksScript& S) {
    S.Find(u"i")->SetOnGetVarValue([By = Up ? 1 : -1](const String&, TksVarType, const Variant& Old) {
      return Variant(Old.AsInteger() + By);
    });
  }
  bool Up = true;

  // Runs Text; with At, a handler does Act at the At-th line notice. Gives the output, the
  // counter and the notices, the one of "k = 0" left out.
  std::string RunLoop(const String& Text, int At, int Act) {
    const size_t KAt = std::min(Text.rfind(u"k = 0"), Text.rfind(u"k := 0"));
    String KPos;
    if (KAt != String::npos) {
      const size_t LineStart = Text.rfind(u'\n', KAt);
      const long Line = 1 + std::count(Text.begin(), Text.begin() + static_cast<long>(KAt), u'\n');
      const size_t Column = KAt - (LineStart == String::npos ? 0 : LineStart + 1) + 1;
      KPos = Utf8ToString(std::to_string(Line) + ":" + std::to_string(Column));
    }
    std::string Lines;
    int Seen = 0;
    Up = Text.find(u"i++") != String::npos;
    Script->SetOnRunLine(nullptr);
    if (At) Script->SetOnRunLine([&](TksScript* Sender, const String&, const String& Pos) {
      if (Pos == KPos) return;
      Lines += " " + StringToUtf8(Pos);
      if (++Seen != At) return;
      TksCustomVariable* N = Sender->Find(u"n");
      switch (Act) {
        case 0: Sender->Terminate(); break;
        case 1: Sender->Find(u"i")->SetValue(Variant(u"9")); break;
        case 2: Sender->Find(u"i")->SetValue(Variant(2.5)); break;
        case 3: HookCounter(*Sender); break;
        case 4: if (N) N->SetOnGetVarValue(Four); break;
        case 5: if (N) N->SetValue(Variant(3)); break;
        case 6: if (N) N->SetValue(Variant(4.5)); break;
        default: Sender->Find(u"i")->SetValue(Variant(Up ? 2147483646 : -2147483647)); break;
      }
    });
    std::string Out = Run(Text);
    Script->SetOnRunLine(nullptr);
    return Out + " i=" + StringToUtf8(VarToStr(Script->Find(u"i")->GetValue())) + " |" + Lines;
  }
};

TEST(ScriptHooks, CountedLoopsOfOneStatementMatchTheGeneralPath) {
  const TCountedLoopCase Cases[] = {
      {u"JScript", u"n = 6; k = 1;\r\nfor (i = 0; i < n;\r\n  i++)\r\n  [Out(i)]\r\nOut(\"e\");", true},
      {u"JScript", u"for (i = 8; i > 2; i--) [if (i == 5) continue; else { Out(i); Out(-i); }]", true},
      {u"JScript", u"n = 9;\r\nfor (i = 1; i <= n; i++)\r\n  [if (i == 4) break; else Out(i)]", true},
      {u"JScript", u"for (i = 0; i != 4; i++) [Out(i * 2)]", false},
      {u"JScript", u"n = 1;\r\nfor (i = 5; i >= n; i--)\r\n  [Out(i)]", true},
      {u"JScript", u"for (i = 0; i == 0; i++) [Out(i)]", false},
      {u"JScript", u"for (i = 5; i >= 0; i--) [if (i == 2) i = 2.5; else Out(i)]", false},
      {u"JScript", u"for (i = 0; i < 6; i++) [if (i == 2) i = \"9\"; else Out(i)]", false},
      {u"JScript", u"n = 5;\r\nfor (i = 0; i < n; i++) [if (i == 2) n = \"3\"; else Out(i)]", false},
      {u"JScript", u"n = 5;\r\nfor (i = 0; i < n; i++) [if (i == 1) n = 2.5; else Out(i)]", false},
      {u"JScript", u"n = 9;\r\nfor (i = 0; i < n; i++) [if (i == 2) HookN(); else Out(i)]", false},
      {u"JScript", u"for (i = 0; i < 5; i++) [if (i == 2) HookI(); else Out(i)]", false},
      {u"JScript", u"for (i = 0; i < 5; i++) [if (i == 3) Stop(); else Out(i)]", false},
      {u"JScript", u"for (i = 0; i < 9; i++) [i = i + 2]", false},
      {u"JScript", u"for (i = 2147483644; i <= 2147483647; i++) [Out(i)]", false},
      {u"JScript", u"for (i = -2147483645; i >= -2147483648; i--) [Out(i)]", false},
      {u"JScript", u"n = 2147483647;\r\nfor (i = 2147483645; i <= n; i++) [Out(i)]", false},
      {u"JScript", u"for (i = 2147483647; i == 2147483647; i++) [Out(i)]", false},
      {u"JScript", u"for (i = 2147483645; i != -5; i++) [if (i > 2147483647) break; else Out(i)]", false},
      {u"JScript", u"for (i = -2147483646; i < 5; i--) [if (i < -2147483648) break; else Out(i)]", false},
      {u"JScript", u"for (i = 0.5; i < 3; i++) [Out(i)]", false},
      {u"JScript", u"n = 2.5;\r\nfor (i = 0; i < n; i++) [Out(i)]", false},
      {u"JScript", u"function F() { for (i = 0; i < 9; i++) [if (i == 3) return i * 10; else Out(i)]\r\n  return -1; }\r\nOut(F());", false},
      {u"JScript", u"for (i = 0; i < 3; i++)\r\n  [for (j = 0; j < 2; j++) Out(i * 10 + j)]", true},
      {u"JScript", u"for (i = 0; i < 4; i++) [Out(10 / (2 - i))]", false},
      // Bodies that assign from plain variables and constants: the counter is carried from
      // pass to pass unless the body's target is the counter or the bound, or a read hook or
      // a routine could run code.
      {u"JScript", u"s = 0; n = 6;\r\nfor (i = 0; i < n; i++)\r\n  [s = s + i * 2]\r\nOut(s);", true},
      {u"JScript", u"s = 1;\r\nfor (i = 8; i >= 2; i--)\r\n  [s = s * 2 - i]\r\nOut(s);", true},
      {u"JScript", u"n = 9;\r\nfor (i = 0; i < n; i++) [n = n - 1]\r\nOut(n);", false},
      {u"JScript", u"for (i = 0; i != 4; i++) [s = i]\r\nOut(s);", false},
      {u"JScript", u"n = 2147483647; s = 0;\r\nfor (i = 2147483644; i <= n; i++) [s = s - 1]\r\nOut(s);", false},
      {u"JScript", u"for (i = -2147483645; i > -2147483648; i--) [s = i]\r\nOut(s);", false},
      {u"JScript", u"s = 0;\r\nfor (i = 0; i < 4; i++) [s = s + 10 % (2 - i)]\r\nOut(s);", false},
      {u"JScript", u"HookBump(); n = 1; s = 0;\r\nfor (i = 0; i < 9; i++) [s = s + n]\r\nOut(s);", false},
      {u"JScript", u"function F(x) { i = i + 1; return x; }\r\ns = 0;\r\nfor (i = 0; i < 9; i++) [s = s + F(i)]\r\nOut(s);", false},
      {u"JScript", u"function G(&x) { for (i = 0; i < 9; i++) [x = x + 2]\r\n}\r\ni = 0;\r\nG(i);", false},
      {u"D++Ividaz", u"int i, n, k; {\r\nn = 4;\r\nfor (i = 0; i < n; i++)\r\n  [Out(i)]\r\nOut(i); }", true},
      {u"D++Ividaz", u"int i, k; {\r\nfor (i = 3; i > -2; i--) [if (i == 0) continue; else Out(i)]\r\n}", false},
      {u"D++Ividaz", u"double i; int k; {\r\nfor (i = 0; i < 3; i++) [Out(i)]\r\n}", false},
      {u"D++Ividaz", u"int i, n, k, s; {\r\nn = 4; s = 0;\r\nfor (i = 0; i < n; i++)\r\n  [s = s + i]\r\nOut(s); }", true},
      {u"BasicScript", u"n = 6\r\nFor i = 0 To n\r\n  [Out(i)]\r\nNext\r\nOut(\"e\")", true},
      {u"BasicScript", u"For i = 8 To 2 Step -2\r\n  [Out(i)]\r\nNext", true},
      {u"BasicScript", u"For i = 1 To 5\r\n  [i = i * 2]\r\nNext\r\nOut(i)", false},
      {u"BasicScript", u"For i = 1 To 5\r\n  [Out(10 / (3 - i))]\r\nNext", false},
      {u"BasicScript", u"For i = 2147483645 To 2147483647\r\n  [Out(i)]\r\nNext", false},
      {u"BasicScript", u"For i = -2147483646 To -2147483648 Step -1\r\n  [Out(i)]\r\nNext", false},
      {u"BasicScript", u"For i = 1 To 3 Step 0\r\n  [Stop()]\r\nNext", false},
      {u"PascalScript", u"var i, n, k: Integer;\r\nbegin n := 6;\r\nfor i := 0 to n do\r\n  [Out(i)];\r\nOut('e') end.", true},
      {u"PascalScript", u"var i, k: Integer;\r\nbegin\r\nfor i := 8 downto 2 do\r\n  [if i = 5 then Continue else begin Out(i); Out(-i) end]\r\nend.", true},
      {u"PascalScript", u"var i, k: Integer;\r\nbegin\r\nfor i := 1 to 9 do\r\n  [if i = 4 then Break else Out(i)];\r\nOut(i) end.", false},
      {u"PascalScript", u"var i, k: Integer;\r\nbegin\r\nfor i := 2147483645 to 2147483647 do\r\n  [Out(i)]\r\nend.", false},
      {u"PascalScript", u"var i, k: Integer;\r\nbegin\r\nfor i := 1 to 5 do\r\n  [if i = 3 then Stop else Out(i)]\r\nend.", false},
      {u"PascalScript", u"var i: Variant; k: Integer;\r\nbegin\r\nfor i := 1 to 4 do\r\n  [if i = 2 then i := 'x' else Out(i)]\r\nend.", false},
  };
  for (const TCountedLoopCase& C : Cases) {
    TCountedLoopHost H(C.Language);
    // The body starts at the same column in both.
    const std::string Text = StringToUtf8(C.Text);
    const String L = C.Language;
    const bool Basic = L == u"BasicScript", Pascal = L == u"PascalScript";
    const String Lone = Utf8ToString(std::regex_replace(Text, std::regex("\\[(.*)\\]"), Basic ? "$1" : Pascal ? "      $1" : "  $1;"));
    const String Pair = Utf8ToString(std::regex_replace(Text, std::regex("\\[(.*)\\]"),
                                                        Basic ? "$1 : k = 0" : Pascal ? "begin $1; k := 0 end" : "{ $1; k = 0; }"));
    EXPECT_EQ(H.RunLoop(Lone, 0, 0), H.RunLoop(Pair, 0, 0)) << Text;
    const std::string Whole = H.RunLoop(Pair, 1000, 0);
    // Each notice is one "line:column".
    const int Notices = static_cast<int>(std::count(Whole.begin() + static_cast<long>(Whole.find('|')), Whole.end(), ':'));
    for (int Act = 0; Act <= (C.EveryAct ? 7 : 0); ++Act)
      for (int At = 1; At <= Notices; ++At)
        EXPECT_EQ(H.RunLoop(Lone, At, Act), H.RunLoop(Pair, At, Act)) << Text << " act " << Act << " at " << At;
  }
  // Spot checks that the cases compute what they claim.
  TCountedLoopHost J(u"JScript");
  EXPECT_EQ(J.RunLoop(u"n = 6; k = 1;\r\nfor (i = 0; i < n;\r\n  i++)\r\n  Out(i);\r\nOut(\"e\");", 0, 0), "0 1 2 3 4 5 e i=6 |");
  EXPECT_EQ(J.RunLoop(u"for (i = 8; i > 2; i--)   if (i == 5) continue; else { Out(i); Out(-i); };", 0, 0),
            "8 -8 7 -7 6 -6 4 -4 3 -3 i=2 |");
  EXPECT_EQ(J.RunLoop(u"s = 0; n = 6;\r\nfor (i = 0; i < n; i++)\r\n    s = s + i * 2;\r\nOut(s);", 0, 0), "30 i=6 |");
  EXPECT_EQ(J.RunLoop(u"HookBump(); n = 1; s = 0;\r\nfor (i = 0; i < 9; i++)   s = s + n;\r\nOut(s);", 0, 0), "5 i=10 |");
}

TEST(ScriptHooks, TerminateFromTheHostStopsRoutinesLoopsAndTheProgram) {
  TksTestHost H;
  H.Script->AddMethod(u"procedure Stop", [&](TObject*, TksClassRef, const String&, TksMethodHelper*) {
    H.Script->Terminate();
    return Variant(0);
  });
  EXPECT_EQ(H.Run(u"var i: Integer;\r\nprocedure P; begin Out('p'); Stop; Out('no') end;\r\n"
                  u"begin i := 0; while True do begin i := i + 1; if i = 3 then P end; Out('no') end."),
            "p");
  // The next run starts afresh.
  EXPECT_EQ(H.Run(u"begin Out(1); Stop; Out(2) end."), "1");
  EXPECT_EQ(H.Run(u"begin Out(3) end."), "3");
}
// A host procedure's entry is typed as a class with no name: a typed variable cannot take
// its value, a Variant can, and calling it is a statement.
TEST(ScriptCompile, AHostProcedureIsTypedAsANamelessClass) {
  TksTestHost H;
  H.Script->AddMethod(u"procedure Beep", [](TObject*, TksClassRef, const String&, TksMethodHelper*) { return Variant(0); });
  EXPECT_EQ(H.Script->Find(u"Beep")->Typ(), fvtClass);
  EXPECT_EQ(H.Run(u"var i: Integer; begin i := Beep end."), "error 1:23: Incompatible types: 'Integer', ''");
  EXPECT_EQ(H.Run(u"var v: Variant; begin v := Beep; Beep; Out(2) end."), "2");
}

TEST(ScriptTools, VarRecsBecomeVariantsAndAPointerNull) {
  const int Anything = 0;
  EXPECT_EQ(VariantFromVarRec(TVarRec(7)).AsInteger(), 7);
  EXPECT_EQ(VarToStr(VariantFromVarRec(TVarRec(u'x'))), u"x");
  EXPECT_EQ(VariantFromVarRec(TVarRec(2.5)).AsDouble(), 2.5);
  EXPECT_TRUE(VariantFromVarRec(TVarRec(static_cast<const void*>(&Anything))).IsNull());
}

// Numbers handed to routines and combined with their results: Double arguments from the
// number path, div on integers, the in-place forms with a routine's result on each kind of
// target, and what they leave to the general operators (a result past 32 bits, a zero
// divisor), quietly and with a handler; a hooked variable read as an argument and operand.
TEST(ScriptFaults, NumbersThroughCallsMatchTheFullPath) {
  ExpectQuietAndNoticedAlike({
      {u"function Half(a: Double): Double; begin Result := a / 2 end;\r\n"
       u"function Id(a: Variant): Variant; begin Result := a end;\r\n"
       u"function Back(n: Integer): Integer; begin Result := n end;\r\n"
       u"var i, k, r: Integer; x: Extended; v: Variant;\r\n"
       u"begin i := 7; for r := 0 to 1 do begin Out(Half(i * 1.5)); Out(Half(i)); Out(VarType(Id(i * 0.5))); "
       u"Out(VarType(Id(i + 1))) end;\r\n"
       u"Out(i div 2); Out(-i div 2); Out(i div (-2)); Out(-i mod 2); k := -2147483647 - 1; v := k div (-1); Out(v);\r\n"
       u"x := 0.5; x := x + Back(i); Out(x); v := 3; v := v + Half(3); Out(v); v := 2; v := v * Half(5); Out(v); "
       u"Out(VarType(v));\r\n"
       u"k := 2147483647; try k := k + Back(1) except Out(ExceptionMessage) end; Out(k);\r\n"
       u"try x := x / Back(0) except Out(ExceptionMessage) end; try Out(i div (i - 7)) except Out(ExceptionMessage) end end.",
       "5.25 3.5 5 3 5.25 3.5 5 3 3 -3 -3 -1 2147483648 7.5 4.5 5 5 "
       "Overflow while converting variant of type (Int64) into type (Integer) 2147483647 Division by zero Division by zero"},
      {u"function Half(a: Double): Double; begin Result := a / 2 end;\r\n"
       u"var h: Integer; k: Variant; x: Double; begin h := 3; Out(Half(h)); k := 1; k := k + Half(h); Out(k); x := 1; "
       u"x := x + h; Out(x) end.",
       "15 16 31", true},
  });
}

// A text walked character by character in a routine, through a String and a Variant
// parameter, and texts copied, joined and compared through variables that share them: each
// keeps its own value.
TEST(ScriptFaults, TextsThroughRoutinesAndSharedVariables) {
  ExpectQuietAndNoticedAlike({
      {u"function Spaces(t: String): Integer; var i: Integer; begin Result := 0; for i := 1 to Length(t) do "
       u"if t[i] = ' ' then Result := Result + 1 end;\r\n"
       u"function LastChar(t: Variant): String; begin Result := t[Length(t)] end;\r\n"
       u"var s, c, w: String; v, u: Variant;\r\n"
       u"begin s := 'ab cd e'; Out(Spaces(s)); Out(LastChar(s)); c := Copy(s, 1, 2); w := c; c := c + '!'; Out(w); Out(c);\r\n"
       u"v := s; u := v; v := v + '?'; Out(u); Out(v); if c = 'ab!' then Out('eq'); if w <> c then Out('ne');\r\n"
       u"w := w + c; Out(w); Out(s); Out(Pos('d', s)) end.",
       "2 e ab ab! ab cd e ab cd e? eq ne abab! ab cd e 5"},
  });
}
