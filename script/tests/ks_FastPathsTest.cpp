// ks_FastPathsTest.cpp - every fast path gives what the general path gives: programs in the
// four languages run with all fast paths on, with none, and with each family alone, and their
// output (results, texts, errors) compared; the operators on a table of values in the shapes
// the fast paths recognise; the faults such a comparison found, with their sound results.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/ks_ifastpaths.h"
#include "script/ks_isysrtti.h"
#include "script/tests/ks_TestHost.h"

namespace {

// Sets the fast paths for a scope and puts them back.
struct TFastPaths {
  unsigned Was = ksFastPathSet;
  explicit TFastPaths(unsigned Families) { ksSetFastPaths(Families); }
  ~TFastPaths() { ksSetFastPaths(Was); }
};

// A host whose ShowMessage writes "[text]" and, for the text "outer", calls the script's
// routine Inner while the message runs: a library function re-entered from its own body.
// Its host function Echo(v, p) calls the script's routine p (when named) and then gives its
// own argument v as read before and after that call, "before|after"; EchoArray does the same
// through an old-style handler.
struct TDiffHost : TksTestHost {
  explicit TDiffHost(const String& Language) : TksTestHost(Language) {
    TksSysFunctions::OnShowMessage() = [this](const String& M) {
      Output += u"[" + M;
      if (M == u"outer") Script->CallFunction(u"Inner");
      Output += u"]";
    };
    Script->AddMethod(u"function Echo(v: Variant; p: String): Variant",
                      [this](TObject*, TksClassRef, const String&, TksMethodHelper* M) {
                        const String Before = VarToStr(M->GetParam(0));
                        const String Proc = VarToStr(M->GetParam(1));
                        if (!Proc.empty()) Script->CallFunction(Proc);
                        return Variant(Before + u"|" + VarToStr(M->GetParam(0)));
                      });
    // The same through a handler given its arguments as an array.
    Script->AddMethod(u"function EchoArray(v: Variant; p: String): Variant",
                      TksCallMethodEvent([this](TObject*, TksClassRef, const String&, Variant& Args) {
                        const String Before = VarToStr(Args[0]);
                        if (const String Proc = VarToStr(Args[1]); !Proc.empty()) Script->CallFunction(Proc);
                        return Variant(Before + u"|" + VarToStr(Args[0]));
                      }));
  }
  ~TDiffHost() { TksSysFunctions::OnShowMessage() = [](const String&) {}; }
};

std::string RunWith(unsigned Families, const char16_t* Language, const String& Source) {
  TFastPaths Set(Families);
  TDiffHost H(Language);
  return H.Run(Source);
}

const unsigned kFamilies[] = {kfpOperators, kfpAssignments, kfpConditions, kfpCountedLoops, kfpNumberPrograms,
                              kfpCalls, kfpVariableReads, kfpGrammarFolds, kfpNameLookups,
                              kfpDeclarations};

// The program's output with every fast path on; each other set (none, each family alone) must
// give the same.
std::string RunBothWays(const char16_t* Language, const String& Source) {
  const std::string All = RunWith(kfpAll, Language, Source);
  EXPECT_EQ(RunWith(0, Language, Source), All) << "general path, " << StringToUtf8(Source);
  for (unsigned F : kFamilies)
    EXPECT_EQ(RunWith(F, Language, Source), All) << "family " << F << " alone, " << StringToUtf8(Source);
  return All;
}

struct TProgram {
  const char* Name;
  const char16_t* Language;
  const char16_t* Source;
  const char* Expected;  // worked out by hand
};

const TProgram kPrograms[] = {
    // Float overflow raises EOverflow on every path: assigned, in place, in a Variant, in a
    // condition, in a loop's number program, as an argument.
    {"overflow assigned", u"PascalScript", u"var d, e: Double; begin d := 1E308; e := d * 10; Out(e) end.",
     " raised EOverflow: Floating point overflow"},
    {"overflow in place", u"PascalScript", u"var d: Double; begin d := 1E308; d := d * 10; Out(d) end.",
     " raised EOverflow: Floating point overflow"},
    {"overflow variant", u"PascalScript", u"var v: Variant; begin v := 1E308; v := v + v; Out(v) end.",
     " raised EOverflow: Floating point overflow"},
    {"overflow condition", u"PascalScript", u"var d: Double; begin d := 1E308; if d * 10 > 0 then Out('big') end.",
     " raised EOverflow: Floating point overflow"},
    {"overflow number program", u"PascalScript",
     u"var d, x: Double; i: Integer; begin d := 1E300; x := 1; for i := 1 to 3 do x := x * d * 1E5; Out(x) end.",
     " raised EOverflow: Floating point overflow"},
    {"overflow division", u"PascalScript", u"var d: Double; begin d := 1E-300; Out(1E300 / d) end.",
     " raised EOverflow: Floating point overflow"},
    {"overflow caught in loop", u"PascalScript",
     u"var d: Double; i: Integer; begin d := 1E307; for i := 1 to 3 do try d := d * 4; Out(i) except "
     u"Out(ExceptionClassName) end; Out(d > 1E307) end.",
     "1 2 EOverflow True"},
    {"overflow JScript", u"JScript", u"d = 1E308; try { e = d * 10; Out(e); } except { Out(ExceptionClassName); } "
                                     u"d = d * 10;",
     "EOverflow raised EOverflow: Floating point overflow"},
    {"overflow BasicScript", u"BasicScript", u"d = 1E308\r\nIf d * 10 > 0 Then Out(\"big\")",
     " raised EOverflow: Floating point overflow"},
    {"overflow C-like", u"D++Ividaz", u"double d, e; { d = 1E308; e = d + d; Out(e); }",
     " raised EOverflow: Floating point overflow"},
    // Infinities in give what they give (no overflow raised), and NaN compares as the Variant
    // orders it: equal to itself, below every number.
    {"infinity and NaN", u"PascalScript",
     u"var x, y: Double; v: Variant; begin x := StrToFloat('INF'); y := x - x; Out(y = y); Out(y <> y); Out(y < 1); "
     u"Out(x > 1E308); v := y; Out(v = y); if y = y then Out('eq') else Out('ne'); Out(x + 1 = x); Out(x * 2 > 1) end.",
     "True False True True True eq True True"},
    // A library function re-entered while its stored-argument call runs reads its own
    // arguments, and the outer call its own.
    {"re-entered library function", u"PascalScript",
     u"procedure Inner; var t: String; begin t := 'inner'; ShowMessage(t + ' x') end;\r\n"
     u"var s: String; begin s := 'outer'; ShowMessage(s); ShowMessage(s + '!') end.",
     "[outer[inner x]][outer!]"},
    {"re-entered library function JScript", u"JScript",
     u"function Inner() { var t = \"inner\"; ShowMessage(t); ShowMessage(t + \"2\"); } s = \"outer\"; ShowMessage(s);",
     "[outer[inner][inner2]]"},
    // A host function that calls back into the script, which calls it again, reads its own
    // arguments after the inner call: constants, a variable, and a call with more parameters.
    {"re-entered host function", u"PascalScript",
     u"procedure Inner; begin Out(Echo('inner', '')) end;\r\n"
     u"var s: String; begin Out(Echo('outer', 'Inner')); s := 'kept'; Out(Echo(s, 'Inner')); Out(Echo(s + '!', 'Inner')) end.",
     "inner|inner outer|outer inner|inner kept|kept inner|inner kept!|kept!"},
    {"re-entered host function JScript", u"JScript",
     u"function Inner() { Out(Echo(\"inner\", \"\")); } Out(Echo(\"outer\", \"Inner\")); var s = \"v\"; Out(Echo(s, \"Inner\"));",
     "inner|inner outer|outer inner|inner v|v"},
    {"re-entered host function given an array", u"PascalScript",
     u"procedure Inner; begin Out(EchoArray('inner', '')) end;\r\n"
     u"begin Out(EchoArray('outer', 'Inner')); Out(EchoArray('again', '')) end.",
     "inner|inner outer|outer again|again"},
    // x := x op e reads x before e runs, on every path.
    {"in place reads x first", u"PascalScript",
     u"var n: Integer; d: Double; t: String; function F: Integer; begin n := 100; d := 100; t := 'z'; Result := 1 end;\r\n"
     u"begin n := 5; n := n + F; Out(n); n := 5; n := n - F; Out(n); n := 5; n := n * F; Out(n); d := 5; d := d / F; "
     u"Out(d); t := 'a'; t := t + IntToStr(F); Out(t) end.",
     "6 4 5 5 a1"},
    // Texts shared between variables keep their values when one is appended to.
    {"shared texts", u"PascalScript",
     u"var s, t, u: String; v: Variant; begin s := 'ab'; t := s; s := s + 'c'; u := s; s := s + s; v := t; v := v + 'x'; "
     u"Out(s); Out(t); Out(u); Out(v) end.",
     "abcabc ab abc abx"},
    {"shared texts BasicScript", u"BasicScript", u"s = \"ab\"\r\nt = s\r\ns = s & 1\r\nt = t + \"c\"\r\nOut(s)\r\nOut(t)",
     "ab1 abc"},
    // Var parameters, with recursion around them.
    {"var parameters", u"PascalScript",
     u"procedure Add(var x: Integer; d: Integer); begin x := x + d end;\r\n"
     u"procedure Down(n: Integer; var Acc: Integer); var k: Integer; begin k := n; if n > 0 then Down(n - 1, Acc); "
     u"Acc := Acc + k end;\r\n"
     u"var a, b: Integer; begin a := 1; Add(a, 2); Add(a, a); Out(a); b := 0; Down(4, b); Out(b) end.",
     "6 10"},
    {"var parameters C-like", u"D++Ividaz",
     u"void Swap(int &x, int &y) { int t; t = x; x = y; y = t; }\r\nint a, b; { a = 1; b = 2; Swap(a, b); Out(a); Out(b); }",
     "2 1"},
    // Recursion over integers and doubles.
    {"recursion", u"PascalScript",
     u"function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end;\r\n"
     u"function Half(x: Double; n: Integer): Double; begin if n = 0 then Result := x else Result := Half(x / 2, n - 1) end;\r\n"
     u"begin Out(Fib(15)); Out(Half(10, 3)) end.",
     "610 1.25"},
    // Number arguments of a recursive call read the caller's parameters and locals before they
    // are kept aside; a Result set before the call and a local are put back after it.
    {"recursion keeps the frame", u"PascalScript",
     u"function G(x: Double; d: Integer): Double; var k: Integer; begin k := d; Result := x; if d > 0 then "
     u"Result := Result + G(d, d - 1) * 2 + G(x * 0.5, k - 1); Result := Result + k end;\r\n"
     u"function S(a, b: Double; n: Integer): Double; begin if n = 0 then Result := a - b else Result := S(b, a + 1, n - 1) end;\r\n"
     u"begin Out(G(1.5, 3)); Out(S(1, 0.5, 3)) end.",
     "67.3125 -1.5"},
    // Sums and products of two variables as arguments: Integer with Double, past 32 bits, past
    // the Doubles.
    {"sums and products as arguments", u"PascalScript",
     u"function Id(v: Double): Double; begin Result := v end;\r\n"
     u"var d: Double; n, m: Integer; begin d := 1.5; n := 2147483647; m := 65536; Out(Id(d + n)); Out(Id(n - d)); "
     u"Out(Id(n + n)); Out(Id(m * m)); Out(Id(d * m)); Out(Id(m * 3)); "
     u"d := 1E308; try Out(Id(d + d)) except Out(ExceptionClassName) end; try Out(Id(d * m)) except "
     u"Out(ExceptionClassName) end end.",
     "2147483648.5 2147483645.5 4294967294 4294967296 98304 196608 EOverflow EOverflow"},
    // A recursive call's two integer arguments, one a sum that leaves 32 bits on the way.
    {"recursion over two integer arguments", u"PascalScript",
     u"function Fb(a, b, n: Integer): Variant; begin if n = 0 then Result := a else Result := Fb(b, a + b, n - 1) end;\r\n"
     u"begin Out(Fb(0, 1, 20)); Out(Fb(0, 1, 46)); Out(Fb(0, 1, 50)) end.",
     "6765 1836311903 12586269025"},
    // Recursion over number arguments, with a local among the parameters and parameters out
    // of name order: each caller finds its own parameters and local again after the inner
    // calls, after one that stored a text in a parameter, and after one that raised.
    {"recursion keeps each caller's parameters", u"PascalScript",
     u"function W(b: Variant; d: Integer; m: Double): Variant; var k: Integer; begin k := d * 10;\r\n"
     u"if d = 0 then begin if m > 2 then RaiseException('bottom'); b := 'deep'; m := -1; k := -1; Result := b end\r\n"
     u"else begin if d = 2 then try Result := W(b * 2, d - 1, m + 0.5) except Result := 'caught' end\r\n"
     u"else Result := W(b * 2, d - 1, m + 0.5);\r\n"
     u"Result := Result + ' ' + VarToStr(b) + '/' + IntToStr(Round(m * 100)) + '/' + IntToStr(k) end end;\r\n"
     u"function U(z: Double; a: Integer): Double; begin if a = 0 then Result := z else Result := U(z + a, a - 1) * 2 - z end;\r\n"
     u"begin Out(W(1, 4, 0.25)); Out(W(1, 4, -1)); Out(U(0.5, 3)) end.",
     "caught 4/125/20 2/75/30 1/25/40 deep 8/50/10 4/0/20 2/-50/30 1/-100/40 22.5"},
    // Result and two number parameters alone (the frame the recursion over numbers keeps whole):
    // both parameters read again after the inner calls.
    {"recursion keeps both number parameters", u"PascalScript",
     u"function V(x: Double; n: Integer): Double; begin if n = 0 then Result := x else "
     u"Result := V(x * 0.5, n - 1) + V(x + 1.5, n - 1) + x * n end;\r\n"
     u"begin Out(V(1, 3)); Out(V(-2, 4)) end.",
     "33.75 18.8125"},
    // Values a call gives stored into typed variables: of the variable's own kind, or converted.
    {"call results into typed variables", u"PascalScript",
     u"function H(k: Integer): Variant; begin if k = 0 then Result := 'x' else if k = 1 then Result := 2.5 else "
     u"Result := k end;\r\n"
     u"var i: Integer; d: Double; t: String; b: Boolean; begin i := H(1) + H(1); Out(i); Out(VarType(i)); "
     u"i := H(2) + H(3); Out(VarType(i)); d := H(2) + H(3); Out(d); Out(VarType(d)); d := H(1) * H(1); Out(d); "
     u"Out(VarType(d)); t := H(2) + H(3); Out(t + t); t := H(0) + H(0); Out(t); b := H(2) - H(2); Out(b) end.",
     "5 3 3 5 5 6.25 5 55 xx False"},
    {"recursion JScript", u"JScript",
     u"function Sum(n) { if (n == 0) return 0; return n + Sum(n - 1); } Out(Sum(100));", "5050"},
    {"recursion BasicScript", u"BasicScript",
     u"Function P(x, n)\r\n  If n = 0 Then Return 1\r\n  Return x * P(x, n - 1)\r\nEnd Function\r\nOut(P(1.5, 3))\r\nOut(P(2, 31))",
     "3.375 2147483648"},
    // Exceptions raised in loops, caught there or outside.
    {"exceptions in loops", u"PascalScript",
     u"var i, s: Integer; begin s := 0; for i := 1 to 5 do try if i = 3 then s := s div (i - 3); s := s + i except "
     u"Out(ExceptionClassName) end; Out(s); i := 0; try while True do begin i := i + 1; if i > 4 then "
     u"RaiseException('out') end except Out(i) end end.",
     "EZeroDivide 12 5"},
    {"exceptions in loops C-like", u"D++Ividaz",
     u"int i; double s; { s = 0; for (i = 0; i < 4; i++) { try { s = s + 12 / (i - 2); } except { Out(ExceptionClassName); } } "
     u"Out(s); }",
     "EZeroDivide -6"},
    // Integers leaving 32 bits, in expressions, in place, in loops.
    {"integer overflow", u"PascalScript",
     u"var i: Integer; v: Variant; begin v := 2147483647; v := v + 1; Out(v); i := 2147483647; try i := i + 1 except "
     u"Out(ExceptionClassName) end; Out(i); Out(65536 * 65536); i := -2147483647; i := i - 1; Out(i) end.",
     "2147483648 EVariantOverflowError 2147483647 4294967296 -2147483648"},
    // Null in operators and conditions.
    {"null", u"PascalScript",
     u"var v, w: Variant; begin v := Null; w := 1; Out(VarType(v + w)); Out(v = w); if v = Null then Out('eq') else "
     u"Out('ne'); w := v * 2; Out(VarType(w)) end.",
     "1 False eq 1"},
    // Loops of every shape, with bodies of one statement and several.
    {"loops", u"PascalScript",
     u"var i, j, s: Integer; x: Double; begin s := 0; for i := 1 to 10 do s := s + i * i; Out(s); x := 0; "
     u"for i := 10 downto 1 do x := x + i / 4; Out(x); s := 0; for i := 1 to 5 do for j := i to 5 do if (i + j) mod 3 = 0 "
     u"then s := s + 1; Out(s); i := 0; while i * i < 50 do i := i + 1; Out(i) end.",
     "385 13.75 5 8"},
    {"loops C-like", u"D++Ividaz",
     u"int i, s; double x; { s = 0; for (i = 0; i < 10; i++) s = s + i; Out(s); x = 1; for (i = 10; i > 0; i--) "
     u"x = x * 1.5 - 0.25; Out(Round(x)); }",
     "45 29"},
    {"loops BasicScript", u"BasicScript",
     u"s = 0\r\nFor i = 10 To 1 Step -3\r\n  s = s + i\r\nNext\r\nOut(s)\r\nFor i = 0.5 To 2 Step 0.5\r\n  Out(i)\r\nNext",
     "22 0.5 1 1.5 2"},
    // Arrays: elements read and written, in place, as conditions.
    {"arrays", u"PascalScript",
     u"var a: array[0..9] of Integer; d: array[0..2] of Double; i, s: Integer; begin for i := 0 to 9 do a[i] := 9 - i; "
     u"s := 0; for i := 1 to 9 do if a[i] < a[i - 1] then s := s + a[i]; Out(s); d[0] := 1E308; "
     u"try d[1] := d[0] * 2 except Out(ExceptionClassName) end; d[2] := a[3] / 2; Out(d[2]) end.",
     "36 EOverflow 3"},
    // Elements at computed indices multiplied, as a sum is built in place: a text element
    // (converted by the general operator), a product past 32 bits, an index past 32 bits and
    // one out of range.
    {"elements at computed indices", u"PascalScript",
     u"var a, b: array[0..5] of Variant; i, k: Integer; x: Double; v: Variant; begin for i := 0 to 5 do begin "
     u"a[i] := i + 0.5; b[i] := 6 - i end; b[4] := '3'; x := 0; for i := 0 to 1 do for k := 0 to 2 do "
     u"x := x + a[i * 3 + k] * b[k * 2 + i]; Out(x); v := a[1 * 3 + 1] * b[2 * 2]; Out(v); a[0] := 2147483647; "
     u"b[0] := 2; i := 0; v := a[i * 3] * b[i * 2]; Out(v); i := 2147483647; try x := a[i * 2 - 1] * b[0] except "
     u"Out(ExceptionClassName) end; k := 0; try x := a[k * 3 + 6] * b[0] except Out(ExceptionClassName) end end.",
     "53 13.5 4294967294 EVariantOverflowError EVariantBadIndexError"},
    // Operands read where they are held: the left side's value is taken before a right side
    // that runs code (and changes it); an operator that saw texts still computes numbers.
    {"held operands", u"PascalScript",
     u"var a: array[0..2] of Variant; i: Integer; function F: String; begin a[0] := 'zz'; Result := 'm' end;\r\n"
     u"begin a[0] := 'a'; a[1] := 'b'; Out(a[0] < a[1]); Out(a[0] < F); Out(a[0] > a[1]); Out(a[1] + a[0]); "
     u"for i := 0 to 1 do begin if i = 1 then begin a[0] := 2; a[1] := 10 end; Out(a[0] < a[1]); Out(a[0] + a[1]) end end.",
     "True True True bzz False zzb True 12"},
    // Sources whose kind changes from pass to pass (numbers, texts, numbers again), into
    // elements and variables; texts compared where they stand, by the collation (ё sorts with
    // е, before ль), against an element at a computed index and a constant.
    {"kinds by turns", u"PascalScript",
     u"var a, b: array[0..5] of Variant; i: Integer; v: Variant; s, t: String; begin b[0] := 1; b[1] := 'x'; "
     u"b[2] := 2; b[3] := 'yz'; b[4] := 2.5; b[5] := 7; for i := 0 to 5 do begin a[i] := b[i]; v := b[i]; Out(a[i]); "
     u"Out(v) end; s := 'ёлка'; t := 'ель'; if s > t then Out('gt') else Out('le'); if a[1] < a[3] then Out('lt') "
     u"else Out('ge'); if a[1] = b[1] then Out('eq') else Out('ne'); for i := 0 to 1 do if a[2 * i + 1] < 'y' then "
     u"Out(i) end.",
     "1 1 x x 2 2 yz yz 2.5 2.5 7 7 le lt eq 0"},
    // Texts sorted by hand (compare, swap) under a bound computed each pass: the collation's
    // order, not the code points' (ё after е, before ель; я last).
    {"texts sorted by hand JScript", u"JScript",
     u"var a[5]; a[0] = \"ёж\"; a[1] = \"яма\"; a[2] = \"ель\"; a[3] = \"аист\"; a[4] = \"еж\"; "
     u"for (i = 0; i <= 3; i++) for (j = 0; j <= 3 - i; j++) if (a[j] > a[j + 1]) { t = a[j]; a[j] = a[j + 1]; "
     u"a[j + 1] = t; } for (i = 0; i <= 4; i++) Out(a[i]);",
     "аист еж ёж ель яма"},
    // Texts compared, indexed and built char by char.
    {"texts", u"PascalScript",
     u"var t, w: String; i, n: Integer; begin t := 'ab ba abc'; n := 0; w := ''; for i := 1 to Length(t) do "
     u"if t[i] = ' ' then begin if w > 'ab' then n := n + 1; w := '' end else w := w + t[i]; Out(n); Out(w = 'abc') end.",
     "1 True"},
    // A name read, then declared in the routine's own scope, then read again: the second read
    // is the local's. In BasicScript and JScript alike.
    {"name declared after a read BasicScript", u"BasicScript",
     u"x = 1\r\nsub P\r\n  Out(x)\r\n  dim x\r\n  x = 2\r\n  Out(x)\r\nend sub\r\nP\r\nOut(x)", "1 2 1"},
    {"name declared after a read JScript", u"JScript",
     u"var x = 1; function f() { Out(x); var x = 2; Out(x); } f(); Out(x);", "1 2 1"},
};

TEST(FastPaths, ProgramsGiveTheSameBothWays) {
  for (const TProgram& P : kPrograms) EXPECT_EQ(RunBothWays(P.Language, P.Source), P.Expected) << P.Name;
}

// The operators on a table of values (integers at the 32-bit edges, doubles at the float
// edges, Null, texts, Booleans), in the shapes the fast paths take: Variant variables,
// typed variables, in place, as conditions and as a two-operator expression. Each case
// prints its value or its exception's class.
TEST(FastPaths, OperatorsOnAValueTableGiveTheSameBothWays) {
  const char16_t* const Values[] = {u"0",     u"1",    u"-7",         u"2147483647", u"-2147483648", u"1E308",
                                    u"-1E308", u"0.5",  u"1E-308",     u"Null",       u"'abc'",       u"'12'",
                                    u"True",   u"''"};
  const char16_t* const Numbers[] = {u"0", u"3", u"-7", u"2147483647", u"-2147483648", u"1E308", u"0.5", u"1E-308"};
  const char16_t* const Ops[] = {u"+", u"-", u"*", u"/", u"div", u"mod", u"=", u"<>", u"<", u">", u"<=", u">=",
                                 u"and", u"or", u"xor"};
  size_t Cases = 0;
  for (const char16_t* Op : Ops) {
    const String O = String(u" ") + Op + u" ";
    const bool Compare = String(Op).find_first_of(u"=<>") != String::npos;
    String Variants = u"var a, b, r: Variant; begin\r\n";
    for (const char16_t* A : Values)
      for (const char16_t* B : Values) {
        const String Set = String(u"a := ") + A + u"; b := " + B + u"; ";
        Variants += u"try " + Set + u"r := a" + O + u"b; Out(r) except Out(ExceptionClassName) end;\r\n";
        Variants += u"try " + Set + u"a := a" + O + u"b; Out(a) except Out(ExceptionClassName) end;\r\n";
        Variants += u"try " + Set + u"r := a" + O + u"b" + O + u"a; Out(r) except Out(ExceptionClassName) end;\r\n";
        if (Compare)
          Variants += u"try " + Set + u"if a" + O + u"b then Out(1) else Out(0) except Out(ExceptionClassName) end;\r\n";
        Cases += Compare ? 4 : 3;
      }
    RunBothWays(u"PascalScript", Variants + u"end.");
    // Typed: Integer and Double variables, the shapes of the integer and number paths.
    String Typed = u"var i, j: Integer; x, y, r: Double; begin\r\n";
    for (const char16_t* A : Numbers)
      for (const char16_t* B : Numbers) {
        const String SetD = String(u"x := ") + A + u"; y := " + B + u"; ";
        Typed += u"try " + SetD + u"r := x" + O + u"y; Out(r) except Out(ExceptionClassName) end;\r\n";
        Typed += u"try " + SetD + u"x := x" + O + u"y; Out(x) except Out(ExceptionClassName) end;\r\n";
        Typed += u"try " + SetD + u"Out(x" + O + u"y" + O + u"x) except Out(ExceptionClassName) end;\r\n";
        Cases += 3;
        if (String(A).find_first_of(u"E.") != String::npos || String(B).find_first_of(u"E.") != String::npos) continue;
        const String SetI = String(u"i := ") + A + u"; j := " + B + u"; ";
        Typed += u"try " + SetI + u"i := i" + O + u"j; Out(i) except Out(ExceptionClassName) end;\r\n";
        Typed += u"try " + SetI + u"if i" + O + u"j" + (Compare ? u"" : u" > 0") +
                 u" then Out(1) else Out(0) except Out(ExceptionClassName) end;\r\n";
        Cases += 2;
      }
    RunBothWays(u"PascalScript", Typed + u"end.");
  }
  EXPECT_GT(Cases, 6000u);
}

}  // namespace
