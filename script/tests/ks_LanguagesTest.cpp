// ks_LanguagesTest.cpp - the same programs in the four languages with the same output, then
// each language's quirks and first errors.
#include <gtest/gtest.h>

#include "platform/classes/Component.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/FormatSettings.h"
#include "script/ks_itools.h"
#include "script/ks_xml.h"
#include "script/tests/ks_TestHost.h"

namespace {

// The languages by index: each table below that holds one source per language lists them in this
// order, and the tests pair the index L with kLanguages[L] to pick the host language and its
// source.
const char16_t* const kLanguages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};

// A test host with Get(name) for bracketed expressions and a component named Shop.
struct TLanguageHost : TksTestHost {
  // Made with no owner, and declared before the constructor body runs, so it already exists when
  // its address is handed to AddObject; it lives as long as the host, so it outlives H.Script when
  // that is reset first.
  TComponent Shop{nullptr};
  explicit TLanguageHost(const String& Language) : TksTestHost(Language) {
    // The name is what the script reads back: the "with" case prints Name and expects "Shop".
    Shop.SetName(u"Shop");
    // Get serves the bracketed expressions: <Total> in a source reaches the host as Get with the
    // text Total, and this handler returns "Get:" followed by that text.
    Script->AddMethod(u"function Get(Name: String): Variant",
                      [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                        return Variant(u"Get:" + VarToStr(H->GetParam(0)));
                      });
    // Registers the component under the name Shop, so scripts can write Shop, pass it as an owner
    // to TComponent.Create, or use it in a with statement.
    Script->AddObject(u"Shop", &Shop);
  }
};

// One program written in each language, with the output all of them must give.
struct TCrossCase {
  const char* Name;
  // Only the "with" case leaves a slot null, the D++Ividaz one, and that language is skipped for
  // it.
  const char16_t* Source[4];  // in the order of kLanguages; null where a language lacks it
  // The Out values joined by single spaces, e.g. "1 3 5 7" for four calls.
  const char* Expected;
};

// Traced example, break continue: even i skip Out; 1, 3, 5 and 7 print; at 9 the test i > 7 breaks
// before Out, so the output is "1 3 5 7". In the case ranges case each value takes exactly one
// branch with no fall-through: 0 gives x, 1 gives one, 2 and 3 give few, 4 gives x. In strings, s
// is "abcd": Length is 4, Copy(s, 2, 2) is "bc", and s[4] is "d", so indexing starts at 1.
const TCrossCase kCross[] = {
    {"break continue",
     {u"var i: Integer; begin for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then break; Out(i) end end.",
      u"{ for (int i = 1; i <= 10; i++) { if (i % 2 == 0) continue; if (i > 7) break; Out(i); } }",
      u"for (i = 1; i <= 10; i++) { if (i % 2 == 0) continue; if (i > 7) break; Out(i); }",
      u"For i = 1 To 10\r\n  If i Mod 2 = 0 Then Continue\r\n  If i > 7 Then Break\r\n  Out(i)\r\nNext"},
     "1 3 5 7"},
    {"while and do",
     {u"var i: Integer; begin i := 0; while i < 3 do i := i + 1; Out(i); repeat i := i - 1 until i = 0; Out(i) end.",
      u"{ int i = 0; while (i < 3) i++; Out(i); do { i--; } while (i > 0); Out(i); }",
      u"i = 0; while (i < 3) i++; Out(i); do { i--; } while (i > 0); Out(i);",
      u"i = 0\r\nWhile i < 3\r\n  i = i + 1\r\nWend\r\nOut(i)\r\nDo\r\n  i = i - 1\r\nLoop Until i = 0\r\nOut(i)"},
     "3 0"},
    {"recursion",
     {u"function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1) end;\r\n"
      u"begin Out(Fact(5)) end.",
      u"int Fact(int n) { if (n <= 1) return 1; return n * Fact(n - 1); }\r\n{ Out(Fact(5)); }",
      u"function Fact(n) { if (n <= 1) return 1; return n * Fact(n - 1); }\r\nOut(Fact(5));",
      u"Function Fact(n)\r\n  If n <= 1 Then\r\n    Return 1\r\n  End If\r\n  Return n * Fact(n - 1)\r\nEnd Function\r\nOut(Fact(5))"},
     "120"},
    {"var parameter",
     {u"procedure Twice(var x: Integer); begin x := x * 2 end; var a: Integer; begin a := 4; Twice(a); Out(a) end.",
      u"void Twice(int &x) { x = x * 2; }\r\n{ int a = 4; Twice(a); Out(a); }",
      u"function Twice(&x) { x = x * 2; }\r\na = 4; Twice(a); Out(a);",
      u"Sub Twice(ByRef x)\r\n  x = x * 2\r\nEnd Sub\r\na = 4\r\nTwice(a)\r\nOut(a)"},
     "8"},
    {"try except finally",
     {u"begin try RaiseException('bad'); Out('no') except Out(ExceptionMessage) end; try Out(1) finally Out(2) end end.",
      u"{ try { RaiseException(\"bad\"); Out(\"no\"); } except { Out(ExceptionMessage); } try { Out(1); } finally { Out(2); } }",
      u"try { RaiseException(\"bad\"); Out(\"no\"); } except { Out(ExceptionMessage); } try { Out(1); } finally { Out(2); }",
      u"Try\r\n  RaiseException(\"bad\")\r\n  Out(\"no\")\r\nCatch\r\n  Out(ExceptionMessage)\r\nEnd Try\r\n"
      u"Try\r\n  Out(1)\r\nFinally\r\n  Out(2)\r\nEnd Try"},
     "bad 1 2"},
    {"case ranges",
     {u"var i: Integer; begin for i := 0 to 4 do case i of 1: Out('one'); 2..3: Out('few') else Out('x') end end.",
      u"{ for (int i = 0; i <= 4; i++) switch (i) { case 1: Out(\"one\"); case 2..3: Out(\"few\"); default: Out(\"x\"); } }",
      u"for (i = 0; i <= 4; i++) switch (i) { case 1: Out(\"one\"); case 2..3: Out(\"few\"); default: Out(\"x\"); }",
      u"For i = 0 To 4\r\n  Select Case i\r\n  Case 1:\r\n    Out(\"one\")\r\n  Case 2..3:\r\n    Out(\"few\")\r\n"
      u"  Case Else:\r\n    Out(\"x\")\r\n  End Select\r\nNext"},
     "x one few few x"},
    {"arrays",
     {u"var a: array[0..2] of Integer; i, s: Integer; begin for i := 0 to 2 do a[i] := i * 2; s := 0; "
      u"for i := 0 to 2 do s := s + a[i]; Out(s) end.",
      u"{ int a[3], i, s = 0; for (i = 0; i < 3; i++) a[i] = i * 2; for (i = 0; i < 3; i++) s = s + a[i]; Out(s); }",
      u"var a[3]; s = 0; for (i = 0; i < 3; i++) a[i] = i * 2; for (i = 0; i < 3; i++) s = s + a[i]; Out(s);",
      u"Dim a[3]\r\ns = 0\r\nFor i = 0 To 2\r\n  a[i] = i * 2\r\nNext\r\nFor i = 0 To 2\r\n  s = s + a[i]\r\nNext\r\nOut(s)"},
     "6"},
    {"with",
     {u"begin with Shop do Out(Name) end.", nullptr, u"with (Shop) Out(Name);",
      u"With Shop\r\n  Out(Name)\r\nEnd With"},
     "Shop"},
    {"strings",
     {u"var s: String; begin s := 'ab'; s := s + 'cd'; Out(Length(s)); Out(Copy(s, 2, 2)); Out(s[4]); Out(Uppercase(s)) end.",
      u"{ string s = \"ab\"; s = s + \"cd\"; Out(Length(s)); Out(Copy(s, 2, 2)); Out(s[4]); Out(Uppercase(s)); }",
      u"s = \"ab\"; s = s + \"cd\"; Out(Length(s)); Out(Copy(s, 2, 2)); Out(s[4]); Out(Uppercase(s));",
      u"s = \"ab\"\r\ns = s & \"cd\"\r\nOut(Length(s)) : Out(Copy(s, 2, 2)) : Out(s[4]) : Out(Uppercase(s))"},
     "4 bc d ABCD"},
    {"report expression",
     {u"begin Out(<Total>) end.", u"{ Out(<Total>); }", u"Out(<Total>);", u"Out(<Total>)"},
     "Get:Total"},
    // A member of a freed object read from one place twice: an error each time, never the
    // object's handle (a late-bound member that failed to bind once read its object after).
    {"a freed object's member read again",
     {u"var l: TStringList; i: Integer; begin l := TStringList.Create; l.Free;\r\n"
      u"  for i := 1 to 2 do try Out(l.Count) except Out('gone') end end.",
      u"{ TStringList l = TStringList.Create(); l.Free();\r\n"
      u"  for (int i = 1; i <= 2; i++) { try { Out(l.Count); } except { Out(\"gone\"); } } }",
      u"l = TStringList.Create(); l.Free();\r\n"
      u"for (i = 1; i <= 2; i++) { try { Out(l.Count); } except { Out(\"gone\"); } }",
      u"l = TStringList.Create()\r\nl.Free\r\nFor i = 1 To 2\r\n  Try\r\n    Out(l.Count)\r\n  Catch\r\n"
      u"    Out(\"gone\")\r\n  End Try\r\nNext"},
     "gone gone"},
};

}  // namespace

// One host per language runs every case in turn, so the cases share that host's script object; a
// failure names both the case and the language.
TEST(ScriptLanguages, SameProgramsGiveTheSameOutput) {
  for (int L = 0; L < 4; ++L) {
    TLanguageHost H(kLanguages[L]);
    for (const TCrossCase& C : kCross) {
      // Skips a language that has no form of the case.
      if (!C.Source[L]) continue;
      EXPECT_EQ(H.Run(C.Source[L]), C.Expected) << C.Name << " in " << StringToUtf8(kLanguages[L]);
    }
  }
}

// 1 + 2 * 3 gives 7 only if * binds tighter than +. Copy(<Total>, 5, 5) takes "Get:Total" from
// Get; from its fifth character, five characters, that is "Total".
TEST(ScriptLanguages, EvaluateInEachLanguage) {
  for (const char16_t* Lang : kLanguages) {
    TLanguageHost H(Lang);
    EXPECT_EQ(VarToStr(H.Script->Evaluate(u"1 + 2 * 3")), u"7") << StringToUtf8(Lang);
    EXPECT_EQ(VarToStr(H.Script->Evaluate(u"Copy(<Total>, 5, 5)")), u"Total") << StringToUtf8(Lang);
  }
}

namespace {

// CB keeps a local and calls Host, which calls CB back through CallFunction: each call keeps
// its own parameter, local and result while the others run.
const char16_t* const kCalledBack[] = {
    u"function CB(n: Integer): Integer; var mine: Integer;\r\n"
    u"begin mine := n * 10; if n > 1 then Out('inner ' + IntToStr(Host(n - 1))); Out('mine ' + IntToStr(mine) + ' n ' + IntToStr(n)); Result := mine end;\r\n"
    u"begin Out(CB(3)) end.",
    u"int CB(int n) { int mine = n * 10; if (n > 1) Out(\"inner \" + IntToStr(Host(n - 1)));\r\n"
    u"  Out(\"mine \" + IntToStr(mine) + \" n \" + IntToStr(n)); return mine; }\r\n{ Out(CB(3)); }",
    u"function CB(n) { var mine = n * 10; if (n > 1) Out(\"inner \" + IntToStr(Host(n - 1)));\r\n"
    u"  Out(\"mine \" + IntToStr(mine) + \" n \" + IntToStr(n)); return mine; }\r\nOut(CB(3));",
    u"Function CB(n)\r\n  Dim mine\r\n  mine = n * 10\r\n  If n > 1 Then Out(\"inner \" & IntToStr(Host(n - 1)))\r\n"
    u"  Out(\"mine \" & IntToStr(mine) & \" n \" & IntToStr(n))\r\n  Return mine\r\nEnd Function\r\nOut(CB(3))",
};

}  // namespace

// Host calls the script's CB back through CallFunction while an outer CB is still running, so
// several CB frames are live at once, and each must keep its own n, mine and result.
TEST(ScriptLanguages, ARoutineCalledBackThroughTheHostKeepsItsLocals) {
  for (int L = 0; L < 4; ++L) {
    TLanguageHost H(kLanguages[L]);
    // The raw pointer is captured for the callback; the callback runs only inside H.Run, while
    // H.Script still exists.
    TksScript* S = H.Script.get();
    H.Script->AddMethod(u"function Host(n: Integer): Integer",
                        [S](TObject*, TksClassRef, const String&, TksMethodHelper* M) {
                          // CallFunction takes its arguments as a variant array; this one holds
                          // the single n that Host received.
                          Variant Args = VarArrayOf({M->GetParam(0)});
                          return S->CallFunction(u"CB", Args);
                        });
    // Trace: CB(3) sets mine to 30 and calls Host(2), which calls CB(2); that sets mine to 20 and
    // reaches CB(1), which prints "mine 10 n 1" and returns 10. Back in CB(2): "inner 10", then
    // "mine 20 n 2", returning 20. Back in CB(3): "inner 20", then "mine 30 n 3", and Out prints
    // 30.
    EXPECT_EQ(H.Run(kCalledBack[L]), "mine 10 n 1 inner 10 mine 20 n 2 inner 20 mine 30 n 3 30")
        << StringToUtf8(kLanguages[L]);
  }
}

namespace {

// A run the host stops (as Cancel stops a report) inside a loop that fills a list: the finally
// part that frees it never runs. Stop terminates the run. The objects stay in the scripts'
// variables, where the host reads them (reading them takes nothing from the script).
struct TStoppedRunCase {
  // The script keeps A and C as variables after this run, so the test can read their handles
  // later.
  const char16_t* Before;  // makes a list nobody owns (A) and a component Shop owns (C)
  // The loop adds to L without end; Stop ends the run when L reaches 1000 items, so the finally
  // part, which frees L, never runs.
  const char16_t* Stopped;
};
// One pair per language, in the order of kLanguages.
const TStoppedRunCase kStoppedRun[] = {
    {u"var A: TStringList; C: TComponent; begin A := TStringList.Create; C := TComponent.Create(Shop) end.",
     u"var L: TStringList; begin L := TStringList.Create;\r\n"
     u"  try while True do begin L.Add('a'); Stop(L.Count) end finally L.Free end end."},
    {u"TStringList A; TComponent C; { A = TStringList.Create(); C = TComponent.Create(Shop); }",
     u"TStringList L; { L = TStringList.Create();\r\n"
     u"  try { while (true) { L.Add(\"a\"); Stop(L.Count); } } finally { L.Free(); } }"},
    {u"var A, C; A = TStringList.Create(); C = TComponent.Create(Shop);",
     u"var L; L = TStringList.Create(); try { while (true) { L.Add(\"a\"); Stop(L.Count); } } finally { L.Free(); }"},
    {u"Dim A, C\r\nA = TStringList.Create\r\nC = TComponent.Create(Shop)",
     u"Dim L\r\nL = TStringList.Create\r\nTry\r\n  While True\r\n    L.Add(\"a\")\r\n    Stop(L.Count)\r\n  Wend\r\n"
     u"Finally\r\n  L.Free\r\nEnd Try"},
};

}  // namespace

// What a stopped run made and nobody owns is freed when the run ends; what the script made
// before it and nobody owns, when the script goes; an object with an owner stays its owner's.
TEST(ScriptLanguages, AStoppedRunAndAScriptThatGoesFreeWhatNobodyOwns) {
  // SCOPED_TRACE labels every failure with the language whose loop pass it came from.
  for (int L = 0; L < 4; ++L) {
    SCOPED_TRACE(StringToUtf8(kLanguages[L]));
    // Held through a pointer so the script alone can be destroyed below, while the host and its
    // Shop stay to answer for the component's owner.
    auto H = std::make_unique<TLanguageHost>(kLanguages[L]);
    TksScript* S = H->Script.get();
    H->Script->AddMethod(u"procedure Stop(Count: Integer)", [S](TObject*, TksClassRef, const String&, TksMethodHelper* M) {
      // Terminate is called when the count reaches exactly 1000; Stop returns a dummy value each
      // time.
      if (M->GetParam(0).AsInteger() == 1000) S->Terminate();
      return Variant(0);
    });
    // Reads the handle stored in a script variable of that name, after the run has ended.
    auto Made = [S](const char16_t* Name) { return S->Find(Name)->GetValue().AsHandle(); };
    // The first run only makes objects and prints nothing; the handles are taken at once, before
    // the stopped run.
    EXPECT_EQ(H->Run(kStoppedRun[L].Before), "");
    const TObjectHandle List = Made(u"A"), Owned = Made(u"C");
    // The stopped run's list goes at once; the first list was made in another run, before.
    H->Run(kStoppedRun[L].Stopped);
    // The stopped run's L is read after that run has ended, which is the point at which its list
    // should already be freed.
    const TObjectHandle Stopped = Made(u"L");
    // A handle counts as alive while the default registry still resolves it to an object.
    auto Alive = [](TObjectHandle Handle) { return DefaultHandleRegistry().Find(Handle) != nullptr; };
    EXPECT_TRUE(Alive(List));
    EXPECT_TRUE(Alive(Owned));
    EXPECT_FALSE(Alive(Stopped));
    // The pointer is taken while the handle still resolves, so the owner can still be checked
    // after the script is gone.
    auto* Component = static_cast<TComponent*>(DefaultHandleRegistry().Find(Owned));
    // Destroying the script frees A, which nobody owns. C, owned by Shop, must stay alive with the
    // same owner.
    H->Script.reset();
    EXPECT_FALSE(Alive(List));
    ASSERT_TRUE(Alive(Owned));
    EXPECT_EQ(Component->Owner(), &H->Shop);
  }
}

namespace {

// Also used for the first-error table: one source in one language, with its expected output.
struct TQuirkCase {
  const char* Name;
  const char16_t* Language;
  const char16_t* Source;
  const char* Expected;
};

const TQuirkCase kQuirks[] = {
    // BasicScript.
    {"strcat keeps text", u"BasicScript", u"s = \"5\"\r\ns = s & 1\r\nOut(s)\r\nt = \"abc\"\r\nt = t & 2\r\nOut(t)", "51 abc2"},
    {"rem comment", u"BasicScript", u"Out(1) rem gone\r\nrem also gone\r\nOut(2) ' and this", "1 2"},
    {"rem in a name", u"BasicScript", u"remaining = 5\r\nOut(remaining)", "5"},
    {"line continuation", u"BasicScript", u"Out(1 + _\r\n  2)", "3"},
    {"colon separates", u"BasicScript", u"a = 1 : b = 2 : Out(a + b)", "3"},
    {"one-line if", u"BasicScript", u"If 1 > 2 Then Out(\"no\")\r\nIf 1 < 2 Then Out(\"yes\") : Out(\"too\")", "yes too"},
    {"elseif", u"BasicScript",
     u"For i = 1 To 3\r\n  If i = 1 Then\r\n    Out(\"a\")\r\n  ElseIf i = 2 Then\r\n    Out(\"b\")\r\n  Else\r\n    Out(\"c\")\r\n  End If\r\nNext",
     "a b c"},
    {"step down", u"BasicScript", u"For i = 10 To 1 Step -3\r\n  Out(i)\r\nNext\r\nOut(i)", "10 7 4 1 1"},
    {"float step", u"BasicScript", u"For x = 0 To 1 Step 0.5\r\n  Out(x)\r\nNext", "0 0.5 1"},
    {"counter kept apart from the variable", u"BasicScript", u"For i = 1 To 3\r\n  Out(i)\r\n  i = 10\r\nNext", "1 2 3"},
    {"end at the largest integer", u"BasicScript", u"For i = 2147483646 To 2147483647\r\n  Out(i)\r\nNext", "2147483646 2147483647"},
    {"step zero stops at exit", u"BasicScript",
     u"Sub P\r\n  n = 0\r\n  For i = 1 To 2 Step 0\r\n    n = n + 1\r\n    If n = 3 Then Exit\r\n  Next\r\n  Out(\"no\")\r\nEnd Sub\r\nP\r\nOut(\"done\")",
     "done"},
    {"dim as decimal", u"BasicScript", u"Dim d As Decimal = 1.5, n As Integer\r\nn = 2\r\nOut(d * n)", "3"},
    {"set and div", u"BasicScript", u"Set a = 7 \\ 2\r\nOut(a)\r\nOut(a <> 3)", "3 False"},
    {"function with type", u"BasicScript", u"Function Sq(x As Integer) As Integer\r\n  Return x * x\r\nEnd Function\r\nOut(Sq(4))", "16"},
    {"do while", u"BasicScript", u"i = 0\r\nDo\r\n  i = i + 1\r\nLoop While i < 3\r\nOut(i)", "3"},
    // JScript.
    {"no semicolons", u"JScript", u"a = 1\r\nb = 2\r\nOut(a + b)", "3"},
    {"compound assign", u"JScript", u"var a = 10; a += 5; a -= 3; a *= 2; Out(a);", "24"},
    {"string escapes", u"JScript", u"Out(\"a\\nb\" == \"a\" + Chr(10) + \"b\");", "True"},
    {"logic", u"JScript", u"Out(!(1 == 2) && (3 != 4)); Out(6 ^ 3); Out(1 << 4);", "True 5 16"},
};

}  // namespace

// A fresh host per case, so no case sees variables left by another.
TEST(ScriptLanguages, Quirks) {
  for (const TQuirkCase& C : kQuirks) {
    TLanguageHost H(C.Language);
    EXPECT_EQ(H.Run(C.Source), C.Expected) << C.Name;
  }
}

// Under the users' settings (decimal comma) a number shown or converted takes the comma, while
// a literal in the source keeps the language's point.
TEST(ScriptLanguages, UnderRussianFormatsLiteralsKeepTheirPointAndNumbersShowTheComma) {
  // Russian settings hold for the rest of this test body, so every conversion in the runs below
  // uses the decimal comma.
  const TFormatSettingsScope Russian(TFormatSettings::Russian());
  // Trace: 2.5 prints as "2,5". StrToFloat('1,5') reads the comma, and doubled it prints 3.
  // FloatToStr(0.25) gives "0,25", so s is "x0,25". 1E3 / 4 + 0.5 is 250.5, printed "250,5". The
  // literals 2.5, 0.25 and 1E3 keep the point in all four languages.
  const char16_t* const Sources[4] = {
      u"var s: String; begin Out(2.5); Out(StrToFloat('1,5') * 2); s := 'x' + FloatToStr(0.25); Out(s); "
      u"Out(1E3 / 4 + 0.5) end.",
      u"{ string s; Out(2.5); Out(StrToFloat(\"1,5\") * 2); s = \"x\" + FloatToStr(0.25); Out(s); Out(1E3 / 4 + 0.5); }",
      u"Out(2.5); Out(StrToFloat(\"1,5\") * 2); s = \"x\" + FloatToStr(0.25); Out(s); Out(1E3 / 4 + 0.5);",
      u"Out(2.5)\r\nOut(StrToFloat(\"1,5\") * 2)\r\ns = \"x\" & FloatToStr(0.25)\r\nOut(s)\r\nOut(1E3 / 4 + 0.5)"};
  for (int L = 0; L < 4; ++L) {
    TLanguageHost H(kLanguages[L]);
    EXPECT_EQ(H.Run(Sources[L]), "2,5 3 x0,25 250,5") << StringToUtf8(kLanguages[L]);
  }
}

namespace {

const TQuirkCase kFirstErrors[] = {
    {"stray brace", u"JScript", u"Out(1);\r\n}\r\nOut(2);", "error 2:1: Statement expected"},
    {"stray paren", u"JScript", u"Out(1); )", "error 1:9: Statement expected"},
    {"missing paren", u"JScript", u"if (1 > 2 Out(1);", "error 1:11: ')' expected"},
    {"missing brace", u"JScript", u"function F() { Out(1);", "error 2:1: '}' expected"},
    {"stray loop", u"BasicScript", u"Out(1)\r\nLoop\r\nOut(2)", "error 2:1: Syntax error"},
    {"stray next", u"BasicScript", u"Next", "error 1:1: Syntax error"},
    {"missing then", u"BasicScript", u"If 1 > 2\r\n  Out(1)\r\nEnd If", "error 1:9: 'THEN' expected"},
    {"missing wend", u"BasicScript", u"While 1 > 2\r\n  Out(1)", "error 3:1: 'WEND' expected"},
    {"missing next", u"BasicScript", u"For i = 1 To 2\r\n  Out(i)", "error 3:1: 'NEXT' expected"},
    {"missing to", u"BasicScript", u"For i = 1 2\r\nNext", "error 1:11: 'TO' expected"},
    {"two statements", u"BasicScript", u"a = 1 b = 2", "error 1:7: End of line expected"},
    // A first statement left open up to the end of the text is an error there, not an empty
    // program; a blank text is one.
    {"unterminated with first", u"BasicScript", u"With a\r\n  Out(1)", "error 3:1: 'END' expected"},
    {"unterminated do first", u"BasicScript", u"Do\r\n  Out(1)", "error 3:1: 'LOOP' expected"},
    {"blank text", u"BasicScript", u"  \r\n\r\n", ""},
};

}  // namespace

// A fresh host per case; the output must be exactly the first error's text, or nothing for the
// blank text.
TEST(ScriptLanguages, FirstErrors) {
  for (const TQuirkCase& C : kFirstErrors) {
    TLanguageHost H(C.Language);
    EXPECT_EQ(H.Run(C.Source), C.Expected) << C.Name;
  }
}

TEST(ScriptLanguages, UnitTextsWithLFLineEnds) {
  TLanguageHost H(u"BasicScript");
  // The handler returns the same text whatever unit name is asked. That text ends its lines with
  // LF alone, while the main text uses CR LF, so both kinds of line ending must be read.
  H.Script->SetOnGetUnit([](TksScript*, const String&, String& Text) {
    Text = u"Sub Hello\n  Out(\"hello\")\nEnd Sub";
  });
  // Hello is declared only in the imported unit, so "hello" shows that the LF-ended unit was read
  // and its Sub called.
  EXPECT_EQ(H.Run(u"Imports \"u.vb\"\r\nHello"), "hello");
}

TEST(ScriptLanguages, GrammarDocumentsHoldTheirRulesWordsAndErrors) {
  struct {
    const char16_t* Name;
    int Rules, Keywords, Errors;
  } const kSizes[] = {{u"JScript", 42, 22, 17}, {u"BasicScript", 47, 40, 28}};
  for (auto& S : kSizes) {
    TksXMLDocument Doc;
    // The grammar is loaded as XML from its UTF-8 form.
    Doc.LoadFromString(StringToUtf8(LanguageGrammar(S.Name)));
    TksXMLItem* Parser = Doc.Root()->FindItem(u"parser");
    // The root's children are the rules plus two more, the parser and types items, hence the minus
    // 2.
    EXPECT_EQ(Doc.Root()->Count() - 2, S.Rules) << StringToUtf8(S.Name);  // less parser and types
    EXPECT_EQ(Parser->FindItem(u"keywords")->Count(), S.Keywords) << StringToUtf8(S.Name);
    EXPECT_EQ(Parser->FindItem(u"errors")->Count(), S.Errors) << StringToUtf8(S.Name);
  }
  std::vector<String> Names = LanguageNames();
  // An assertion, so that the slice of four names below never reads past the end of the list.
  ASSERT_GE(Names.size(), 4u);
  // LanguageNames gives these four first, in an order that differs from kLanguages.
  EXPECT_EQ(std::vector<String>(Names.begin(), Names.begin() + 4),
            (std::vector<String>{u"BasicScript", u"JScript", u"D++Ividaz", u"PascalScript"}));
}
