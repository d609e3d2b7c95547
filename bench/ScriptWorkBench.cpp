// ScriptWorkBench.cpp - ordinary script work in the engine's four languages against
// Lua 5.4 and Duktape 2.7 on the same programs: an integer loop, recursion, array reads and
// writes, a sieve over a Boolean array, a float loop, string building and scanning with
// routines, var-parameter calls and host calls.
//
// Every program leaves its result in "s"; all engines' results are compared once before any
// timing, and a mismatch stops the program. The allocator runs as the program leaves it: no
// tuning here that the program does not make itself.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

extern "C" {
#include <duktape.h>
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"

namespace {

// One workload written once per engine; every version must end with the same integer, which
// CheckAll compares before any timing.
struct TProgram {
  // Name is the suffix of each registered benchmark ("Lua/Fib25") and the key that RunOnce matches
  // after the slash of --once.
  const char* Name;
  // Compiled under the syntax name PascalScript. Like every engine source, it ends with the result
  // in the variable s, which Run reads after Execute. For example, DoubleCalls3e5 ends with t near
  // 2.25e15 and divides by 1e9 before Round, which gives s = 2250011.
  const char16_t* Pascal;
  const char16_t* JScript;  // our engine
  // Loaded as a Lua chunk. Unlike the engine sources it returns its result, and RunLua takes that
  // result from the top of the stack.
  const char* Lua;
  // Only a function body: RunDuk puts it inside function () { ... }, so it must end with return.
  const char* Duktape;
};

// The rows keep a fixed order that kMore mirrors. Some worked results: IntLoop1e6 sums i mod 7,
// which is 21 for each of the 142857 full cycles up to 999999, plus 1 for 1000000, giving 2999998.
// Fib25 gives 75025. HostCalls1e6 gives 1000000 because every Get returns 1. VarCalls1e6 gives
// 999999 + 1 = 1000000. The Lua and Duktape bump return x + d and the caller stores it. Duktape
// indexes strings from 0, hence substr(i * 40 - 1, 60) and indexOf + 1, which turns -1 into 0 as
// Pos does.
const TProgram kPrograms[] = {
    {"IntLoop1e6",
     u"var i, s: Integer; begin s := 0; for i := 1 to 1000000 do s := s + i mod 7 end.",
     u"s = 0; for (i = 1; i <= 1000000; i++) s = s + i % 7;",
     "local s = 0 for i = 1, 1000000 do s = s + i % 7 end return s",
     "var s = 0, i; for (i = 1; i <= 1000000; i++) s = s + i % 7; return s;"},
    {"Fib25",
     u"function Fib(n: Integer): Integer; begin if n < 2 then Result := n else Result := Fib(n - 1) + Fib(n - 2) end; "
     u"var s: Integer; begin s := Fib(25) end.",
     u"function Fib(n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); } s = Fib(25);",
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end return fib(25)",
     "function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } return fib(25);"},
    {"ArrayRW1e6",
     u"var a: array[0..999] of Integer; i, s: Integer; begin for i := 0 to 999999 do a[i mod 1000] := a[(i + 1) mod 1000] + 1; "
     u"s := 0; for i := 0 to 999 do s := s + a[i] end.",
     u"var a[1000]; for (i = 0; i <= 999; i++) a[i] = 0; for (i = 0; i <= 999999; i++) a[i % 1000] = a[(i + 1) % 1000] + 1; "
     u"s = 0; for (i = 0; i <= 999; i++) s = s + a[i];",
     "local a = {} for i = 0, 999 do a[i] = 0 end for i = 0, 999999 do a[i % 1000] = a[(i + 1) % 1000] + 1 end "
     "local s = 0 for i = 0, 999 do s = s + a[i] end return s",
     "var a = new Array(1000), i, s = 0; for (i = 0; i <= 999; i++) a[i] = 0; for (i = 0; i <= 999999; i++) "
     "a[i % 1000] = a[(i + 1) % 1000] + 1; for (i = 0; i <= 999; i++) s = s + a[i]; return s;"},
    {"Sieve2e5",
     u"var a: array[0..200000] of Boolean; i, j, s: Integer; begin for i := 2 to 200000 do a[i] := True; "
     u"for i := 2 to 200000 do if a[i] then begin j := i + i; while j <= 200000 do begin a[j] := False; j := j + i end end; "
     u"s := 0; for i := 2 to 200000 do if a[i] then s := s + 1 end.",
     u"var a[200001]; for (i = 2; i <= 200000; i++) a[i] = true; for (i = 2; i <= 200000; i++) if (a[i]) "
     u"{ j = i + i; while (j <= 200000) { a[j] = false; j = j + i; } } s = 0; for (i = 2; i <= 200000; i++) if (a[i]) s++;",
     "local a = {} for i = 2, 200000 do a[i] = true end for i = 2, 200000 do if a[i] then local j = i + i "
     "while j <= 200000 do a[j] = false j = j + i end end end local s = 0 for i = 2, 200000 do if a[i] then s = s + 1 end end "
     "return s",
     "var a = new Array(200001), i, j, s; for (i = 2; i <= 200000; i++) a[i] = true; for (i = 2; i <= 200000; i++) if (a[i]) "
     "{ j = i + i; while (j <= 200000) { a[j] = false; j = j + i; } } s = 0; for (i = 2; i <= 200000; i++) if (a[i]) s++; return s;"},
    {"Float1000x1000",
     u"var i, j, s: Integer; x: Extended; begin x := 0; for i := 1 to 1000 do for j := 1 to 1000 do "
     u"x := x + i * 0.5 - j * 0.25; s := Round(x) end.",
     u"x = 0; for (i = 1; i <= 1000; i++) for (j = 1; j <= 1000; j++) x = x + i * 0.5 - j * 0.25; s = Round(x);",
     "local x = 0 for i = 1, 1000 do for j = 1, 1000 do x = x + i * 0.5 - j * 0.25 end end return math.floor(x + 0.5)",
     "var x = 0, i, j; for (i = 1; i <= 1000; i++) for (j = 1; j <= 1000; j++) x = x + i * 0.5 - j * 0.25; return Math.round(x);"},
    {"Strings1e5",
     u"var i, s: Integer; t: String; begin t := ''; i := 0; while Length(t) < 100000 do begin t := t + Copy(IntToStr(i), 1, 3); "
     u"i := i + 1 end; s := 0; for i := 1 to 2000 do s := s + Pos('99', Copy(t, i * 40, 60)) end.",
     u"t = \"\"; i = 0; while (Length(t) < 100000) { t = t + Copy(IntToStr(i), 1, 3); i++; } s = 0; "
     u"for (i = 1; i <= 2000; i++) s = s + Pos(\"99\", Copy(t, i * 40, 60));",
     "local parts, n, i = {}, 0, 0 while n < 100000 do local p = string.sub(tostring(i), 1, 3) parts[#parts + 1] = p "
     "n = n + #p i = i + 1 end local t = table.concat(parts) local s = 0 for i = 1, 2000 do "
     "local f = string.find(string.sub(t, i * 40, i * 40 + 59), '99', 1, true) s = s + (f or 0) end return s",
     "var t = '', i = 0, s = 0; while (t.length < 100000) { t = t + String(i).substr(0, 3); i++; } "
     "for (i = 1; i <= 2000; i++) s = s + (t.substr(i * 40 - 1, 60).indexOf('99') + 1); return s;"},
    {"StringBuild4e4",
     u"var i, s: Integer; d, t: String; begin d := '0123456789'; t := ''; for i := 1 to 40000 do "
     u"t := t + Copy(d, i mod 10 + 1, 1) + IntToStr(i); s := Length(t) end.",
     u"d = \"0123456789\"; t = \"\"; for (i = 1; i <= 40000; i++) t = t + Copy(d, i % 10 + 1, 1) + IntToStr(i); "
     u"s = Length(t);",
     "local d, t = '0123456789', '' for i = 1, 40000 do local k = i % 10 + 1 t = t .. string.sub(d, k, k) .. tostring(i) end "
     "return #t",
     "var d = '0123456789', t = '', i; for (i = 1; i <= 40000; i++) t = t + d.charAt(i % 10) + String(i); return t.length;"},
    {"VarCalls1e6",
     u"procedure Bump(var x: Integer; d: Integer); begin x := x + d end; var i, s: Integer; begin s := 0; "
     u"for i := 1 to 1000000 do Bump(s, i mod 3) end.",
     u"function Bump(&x, d) { x = x + d; } s = 0; for (i = 1; i <= 1000000; i++) Bump(s, i % 3);",
     "local function bump(x, d) return x + d end local s = 0 for i = 1, 1000000 do s = bump(s, i % 3) end return s",
     "function bump(x, d) { return x + d; } var s = 0, i; for (i = 1; i <= 1000000; i++) s = bump(s, i % 3); return s;"},
    {"HostCalls1e6",
     u"var i, s: Integer; begin s := 0; for i := 1 to 1000000 do s := s + Get('AMX') end.",
     u"s = 0; for (i = 1; i <= 1000000; i++) s = s + Get(\"AMX\");",
     "local s = 0 for i = 1, 1000000 do s = s + Get('AMX') end return s",
     "var s = 0, i; for (i = 1; i <= 1000000; i++) s = s + Get('AMX'); return s;"},
    // Programs nobody tuned the engine for, written as a user would: a function of Doubles
    // called often, a while loop with div in a function, a text walked char by char growing
    // a word, a function with local counters, nested loops over an array with an if.
    {"DoubleCalls3e5",
     u"function Dist(x, y: Double): Double; begin Result := x * x + y * y end; var i, s: Integer; t: Double; "
     u"begin t := 0; for i := 1 to 300000 do t := t + Dist(i * 0.5, 1.5); s := Round(t / 1000000000) end.",
     u"function Dist(x, y) { return x * x + y * y; } t = 0; for (i = 1; i <= 300000; i++) t = t + Dist(i * 0.5, 1.5); "
     u"s = Round(t / 1000000000);",
     "local function dist(x, y) return x * x + y * y end local t = 0 for i = 1, 300000 do t = t + dist(i * 0.5, 1.5) end "
     "return math.floor(t / 1000000000 + 0.5)",
     "function dist(x, y) { return x * x + y * y; } var t = 0, i; for (i = 1; i <= 300000; i++) t = t + dist(i * 0.5, 1.5); "
     "return Math.round(t / 1000000000);"},
    {"DigitSums2e5",
     u"function DigitSum(n: Integer): Integer; var k, m: Integer; begin k := 0; m := n; while m > 0 do begin "
     u"k := k + m mod 10; m := m div 10 end; Result := k end; "
     u"var i, s: Integer; begin s := 0; for i := 1 to 200000 do s := s + DigitSum(i) end.",
     u"function DigitSum(n) { var k = 0, m = n; while (m > 0) { k = k + m % 10; m = m div 10; } return k; } "
     u"s = 0; for (i = 1; i <= 200000; i++) s = s + DigitSum(i);",
     "local function digitsum(n) local k, m = 0, n while m > 0 do k = k + m % 10 m = m // 10 end return k end "
     "local s = 0 for i = 1, 200000 do s = s + digitsum(i) end return s",
     "function digitsum(n) { var k = 0, m = n; while (m > 0) { k = k + m % 10; m = Math.floor(m / 10); } return k; } "
     "var s = 0, i; for (i = 1; i <= 200000; i++) s = s + digitsum(i); return s;"},
    {"WordScanCopy7e4",
     u"var t, w, c: String; i, s: Integer; begin t := ''; for i := 1 to 3000 do t := t + 'alpha beta gamma delta '; "
     u"s := 0; w := ''; for i := 1 to Length(t) do begin c := Copy(t, i, 1); "
     u"if c = ' ' then begin if Length(w) > 4 then s := s + 1; w := '' end else w := w + c end end.",
     u"t = \"\"; for (i = 1; i <= 3000; i++) t = t + \"alpha beta gamma delta \"; s = 0; w = \"\"; "
     u"for (i = 1; i <= Length(t); i++) { c = Copy(t, i, 1); if (c == \" \") { if (Length(w) > 4) s++; w = \"\"; } "
     u"else w = w + c; }",
     "local t = string.rep('alpha beta gamma delta ', 3000) local s, w = 0, '' for i = 1, #t do "
     "local c = string.sub(t, i, i) if c == ' ' then if #w > 4 then s = s + 1 end w = '' else w = w .. c end end return s",
     "var t = '', i, s = 0, w = '', c; for (i = 0; i < 3000; i++) t = t + 'alpha beta gamma delta '; "
     "for (i = 0; i < t.length; i++) { c = t.charAt(i); if (c === ' ') { if (w.length > 4) s++; w = ''; } else w = w + c; } "
     "return s;"},
    {"WordScanIndex7e4",
     u"function CountWords(t: String; MinLen: Integer): Integer; var i: Integer; w: String; begin Result := 0; w := ''; "
     u"for i := 1 to Length(t) do if t[i] = ' ' then begin if Length(w) >= MinLen then Result := Result + 1; w := '' end "
     u"else w := w + t[i] end; "
     u"var t: String; i, s: Integer; begin t := ''; for i := 1 to 3000 do t := t + 'alpha beta gamma delta '; "
     u"s := CountWords(t, 5) end.",
     u"function CountWords(t, MinLen) { var i, n = 0, w = \"\"; for (i = 1; i <= Length(t); i++) "
     u"if (t[i] == \" \") { if (Length(w) >= MinLen) n++; w = \"\"; } else w = w + t[i]; return n; } "
     u"t = \"\"; for (i = 1; i <= 3000; i++) t = t + \"alpha beta gamma delta \"; s = CountWords(t, 5);",
     "local function countwords(t, minlen) local n, w = 0, '' for i = 1, #t do local c = string.sub(t, i, i) "
     "if c == ' ' then if #w >= minlen then n = n + 1 end w = '' else w = w .. c end end return n end "
     "return countwords(string.rep('alpha beta gamma delta ', 3000), 5)",
     "function countwords(t, minlen) { var i, n = 0, w = ''; for (i = 0; i < t.length; i++) "
     "if (t.charAt(i) === ' ') { if (w.length >= minlen) n++; w = ''; } else w = w + t.charAt(i); return n; } "
     "var t = '', i; for (i = 0; i < 3000; i++) t = t + 'alpha beta gamma delta '; return countwords(t, 5);"},
    {"Tally100x5000",
     u"function Tally(n: Integer): Integer; var i, evens, odds, threes: Integer; begin evens := 0; odds := 0; threes := 0; "
     u"for i := 1 to n do begin if i mod 2 = 0 then evens := evens + 1 else odds := odds + 1; "
     u"if i mod 3 = 0 then threes := threes + 1 end; Result := evens * 3 + odds * 2 + threes end; "
     u"var k, s: Integer; begin s := 0; for k := 1 to 100 do s := s + Tally(5000 + k) end.",
     u"function Tally(n) { var i, evens = 0, odds = 0, threes = 0; for (i = 1; i <= n; i++) { "
     u"if (i % 2 == 0) evens++; else odds++; if (i % 3 == 0) threes++; } return evens * 3 + odds * 2 + threes; } "
     u"s = 0; for (k = 1; k <= 100; k++) s = s + Tally(5000 + k);",
     "local function tally(n) local evens, odds, threes = 0, 0, 0 for i = 1, n do "
     "if i % 2 == 0 then evens = evens + 1 else odds = odds + 1 end if i % 3 == 0 then threes = threes + 1 end end "
     "return evens * 3 + odds * 2 + threes end local s = 0 for k = 1, 100 do s = s + tally(5000 + k) end return s",
     "function tally(n) { var i, evens = 0, odds = 0, threes = 0; for (i = 1; i <= n; i++) { "
     "if (i % 2 == 0) evens++; else odds++; if (i % 3 == 0) threes++; } return evens * 3 + odds * 2 + threes; } "
     "var s = 0, k; for (k = 1; k <= 100; k++) s = s + tally(5000 + k); return s;"},
    {"Inversions800",
     u"var a: array[0..799] of Integer; i, j, s: Integer; begin for i := 0 to 799 do a[i] := (i * 7919) mod 1009; "
     u"s := 0; for i := 0 to 799 do for j := i + 1 to 799 do if a[j] < a[i] then s := s + 1 end.",
     u"var a[800]; for (i = 0; i <= 799; i++) a[i] = (i * 7919) % 1009; s = 0; "
     u"for (i = 0; i <= 799; i++) for (j = i + 1; j <= 799; j++) if (a[j] < a[i]) s++;",
     "local a = {} for i = 0, 799 do a[i] = (i * 7919) % 1009 end local s = 0 "
     "for i = 0, 799 do for j = i + 1, 799 do if a[j] < a[i] then s = s + 1 end end end return s",
     "var a = new Array(800), i, j, s = 0; for (i = 0; i <= 799; i++) a[i] = (i * 7919) % 1009; "
     "for (i = 0; i <= 799; i++) for (j = i + 1; j <= 799; j++) if (a[j] < a[i]) s++; return s;"},
    // From the checks made from outside: texts sorted by hand (compare and swap), a recursive
    // function over Doubles, a matrix product over an array of Double.
    {"SortTexts600",
     u"var a: array[0..599] of String; i, j, s: Integer; t: String; begin for i := 0 to 599 do "
     u"a[i] := Copy(IntToStr(10000 + (i * 7919) mod 1009), 2, 4) + Copy(IntToStr(10000 + i), 2, 4); "
     u"for i := 0 to 598 do for j := 0 to 598 - i do if a[j] > a[j + 1] then begin t := a[j]; a[j] := a[j + 1]; "
     u"a[j + 1] := t end; s := 0; for i := 0 to 599 do s := s + i * StrToInt(Copy(a[i], 5, 4)) end.",
     u"var a[600]; for (i = 0; i <= 599; i++) a[i] = Copy(IntToStr(10000 + (i * 7919) % 1009), 2, 4) + "
     u"Copy(IntToStr(10000 + i), 2, 4); for (i = 0; i <= 598; i++) for (j = 0; j <= 598 - i; j++) if (a[j] > a[j + 1]) "
     u"{ t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; } s = 0; for (i = 0; i <= 599; i++) s = s + i * StrToInt(Copy(a[i], 5, 4));",
     "local a = {} for i = 0, 599 do a[i] = string.format('%04d%04d', (i * 7919) % 1009, i) end "
     "for i = 0, 598 do for j = 0, 598 - i do if a[j] > a[j + 1] then local t = a[j] a[j] = a[j + 1] a[j + 1] = t end end end "
     "local s = 0 for i = 0, 599 do s = s + i * tonumber(string.sub(a[i], 5, 8)) end return s",
     "function pad(n) { return String(10000 + n).substr(1, 4); } var a = new Array(600), i, j, t, s = 0; "
     "for (i = 0; i <= 599; i++) a[i] = pad((i * 7919) % 1009) + pad(i); for (i = 0; i <= 598; i++) "
     "for (j = 0; j <= 598 - i; j++) if (a[j] > a[j + 1]) { t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; } "
     "for (i = 0; i <= 599; i++) s = s + i * parseInt(a[i].substr(4, 4), 10); return s;"},
    {"DoubleRecursion2e18",
     u"function T(x: Double; d: Integer): Double; begin if d = 0 then Result := x else "
     u"Result := T(x * 0.5, d - 1) + T(x + 1.5, d - 1) end; var s: Integer; begin s := Round(T(1, 18)) end.",
     u"function T(x, d) { if (d == 0) return x; return T(x * 0.5, d - 1) + T(x + 1.5, d - 1); } s = Round(T(1, 18));",
     "local function t(x, d) if d == 0 then return x end return t(x * 0.5, d - 1) + t(x + 1.5, d - 1) end "
     "return math.floor(t(1, 18) + 0.5)",
     "function t(x, d) { if (d == 0) return x; return t(x * 0.5, d - 1) + t(x + 1.5, d - 1); } return Math.round(t(1, 18));"},
    {"MatMul60",
     u"var a, b, c: array[0..3599] of Double; i, j, k, s: Integer; x: Double; begin for i := 0 to 59 do "
     u"for j := 0 to 59 do begin a[i * 60 + j] := (i + j) * 0.5; b[i * 60 + j] := (i - j) * 0.25 end; "
     u"for i := 0 to 59 do for j := 0 to 59 do begin x := 0; for k := 0 to 59 do x := x + a[i * 60 + k] * b[k * 60 + j]; "
     u"c[i * 60 + j] := x end; x := 0; for i := 0 to 3599 do x := x + c[i]; s := Round(x) end.",
     u"var a[3600], b[3600], c[3600]; for (i = 0; i <= 59; i++) for (j = 0; j <= 59; j++) { a[i * 60 + j] = (i + j) * 0.5; "
     u"b[i * 60 + j] = (i - j) * 0.25; } for (i = 0; i <= 59; i++) for (j = 0; j <= 59; j++) { x = 0; "
     u"for (k = 0; k <= 59; k++) x = x + a[i * 60 + k] * b[k * 60 + j]; c[i * 60 + j] = x; } x = 0; "
     u"for (i = 0; i <= 3599; i++) x = x + c[i]; s = Round(x);",
     "local a, b, c = {}, {}, {} for i = 0, 59 do for j = 0, 59 do a[i * 60 + j] = (i + j) * 0.5 "
     "b[i * 60 + j] = (i - j) * 0.25 end end for i = 0, 59 do for j = 0, 59 do local x = 0 "
     "for k = 0, 59 do x = x + a[i * 60 + k] * b[k * 60 + j] end c[i * 60 + j] = x end end "
     "local x = 0 for i = 0, 3599 do x = x + c[i] end return math.floor(x + 0.5)",
     "var a = new Array(3600), b = new Array(3600), c = new Array(3600), i, j, k, x; for (i = 0; i <= 59; i++) "
     "for (j = 0; j <= 59; j++) { a[i * 60 + j] = (i + j) * 0.5; b[i * 60 + j] = (i - j) * 0.25; } "
     "for (i = 0; i <= 59; i++) for (j = 0; j <= 59; j++) { x = 0; for (k = 0; k <= 59; k++) "
     "x = x + a[i * 60 + k] * b[k * 60 + j]; c[i * 60 + j] = x; } x = 0; for (i = 0; i <= 3599; i++) x = x + c[i]; "
     "return Math.round(x);"},

};

// The same programs in the engine's two other languages, in the order of kPrograms: one
// engine runs all four, so their times should agree within noise.
struct TMoreLanguages {
  const char16_t* Basic;
  // C-like rows declare their globals first and then run a bare { } block that assigns s. The row
  // is compiled under the syntax name D++Ividaz and reported as C-like. In the sieve row, bool
  // a[200001] leaves 17984 primes up to 200000 in s.
  const char16_t* Cpp;
};

// Row k holds the Basic and C-like forms of kPrograms[k]. Results all six must share include:
// Float1000x1000 gives 250 * 500500 = 125125000, exact in doubles because every term is a multiple
// of 0.25. StringBuild4e4 gives 40000 letters plus 188894 digits = 228894. The WordScan programs
// count alpha, gamma and delta in each of 3000 copies, giving 9000. MatMul60 gives 8097750.
// Tally(5001) is 3 * 2500 + 2 * 2501 + 1667 = 14169.
const TMoreLanguages kMore[] = {
    {u"s = 0\r\nFor i = 1 To 1000000\r\n  s = s + i Mod 7\r\nNext",
     u"int i, s; { s = 0; for (i = 1; i <= 1000000; i++) s = s + i % 7; }"},
    {u"Function Fib(n)\r\n  If n < 2 Then Return n\r\n  Return Fib(n - 1) + Fib(n - 2)\r\nEnd Function\r\ns = Fib(25)",
     u"int Fib(int n) { if (n < 2) return n; return Fib(n - 1) + Fib(n - 2); }\r\nint s; { s = Fib(25); }"},
    {u"Dim a[1000]\r\nFor i = 0 To 999\r\n  a[i] = 0\r\nNext\r\nFor i = 0 To 999999\r\n  a[i Mod 1000] = a[(i + 1) Mod 1000] + 1\r\n"
     u"Next\r\ns = 0\r\nFor i = 0 To 999\r\n  s = s + a[i]\r\nNext",
     u"int a[1000]; int i, s; { for (i = 0; i <= 999; i++) a[i] = 0; for (i = 0; i <= 999999; i++) "
     u"a[i % 1000] = a[(i + 1) % 1000] + 1; s = 0; for (i = 0; i <= 999; i++) s = s + a[i]; }"},
    {u"Dim a[200001]\r\nFor i = 2 To 200000\r\n  a[i] = True\r\nNext\r\nFor i = 2 To 200000\r\n  If a[i] Then\r\n    j = i + i\r\n"
     u"    While j <= 200000\r\n      a[j] = False\r\n      j = j + i\r\n    Wend\r\n  End If\r\nNext\r\ns = 0\r\n"
     u"For i = 2 To 200000\r\n  If a[i] Then s = s + 1\r\nNext",
     u"bool a[200001]; int i, j, s; { for (i = 2; i <= 200000; i++) a[i] = true; for (i = 2; i <= 200000; i++) if (a[i]) "
     u"{ j = i + i; while (j <= 200000) { a[j] = false; j = j + i; } } s = 0; for (i = 2; i <= 200000; i++) if (a[i]) s++; }"},
    {u"x = 0\r\nFor i = 1 To 1000\r\n  For j = 1 To 1000\r\n    x = x + i * 0.5 - j * 0.25\r\n  Next\r\nNext\r\ns = Round(x)",
     u"int i, j, s; double x; { x = 0; for (i = 1; i <= 1000; i++) for (j = 1; j <= 1000; j++) x = x + i * 0.5 - j * 0.25; "
     u"s = Round(x); }"},
    {u"t = \"\"\r\ni = 0\r\nWhile Length(t) < 100000\r\n  t = t + Copy(IntToStr(i), 1, 3)\r\n  i = i + 1\r\nWend\r\ns = 0\r\n"
     u"For i = 1 To 2000\r\n  s = s + Pos(\"99\", Copy(t, i * 40, 60))\r\nNext",
     u"int i, s; string t; { t = \"\"; i = 0; while (Length(t) < 100000) { t = t + Copy(IntToStr(i), 1, 3); i++; } s = 0; "
     u"for (i = 1; i <= 2000; i++) s = s + Pos(\"99\", Copy(t, i * 40, 60)); }"},
    {u"d = \"0123456789\"\r\nt = \"\"\r\nFor i = 1 To 40000\r\n  t = t + Copy(d, i Mod 10 + 1, 1) + IntToStr(i)\r\nNext\r\n"
     u"s = Length(t)",
     u"int i, s; string d, t; { d = \"0123456789\"; t = \"\"; for (i = 1; i <= 40000; i++) "
     u"t = t + Copy(d, i % 10 + 1, 1) + IntToStr(i); s = Length(t); }"},
    {u"Sub Bump(ByRef x, d)\r\n  x = x + d\r\nEnd Sub\r\ns = 0\r\nFor i = 1 To 1000000\r\n  Bump(s, i Mod 3)\r\nNext",
     u"void Bump(int &x, int d) { x = x + d; }\r\nint i, s; { s = 0; for (i = 1; i <= 1000000; i++) Bump(s, i % 3); }"},
    {u"s = 0\r\nFor i = 1 To 1000000\r\n  s = s + Get(\"AMX\")\r\nNext",
     u"int i, s; { s = 0; for (i = 1; i <= 1000000; i++) s = s + Get(\"AMX\"); }"},
    {u"Function Dist(x, y)\r\n  Return x * x + y * y\r\nEnd Function\r\nt = 0\r\nFor i = 1 To 300000\r\n"
     u"  t = t + Dist(i * 0.5, 1.5)\r\nNext\r\ns = Round(t / 1000000000)",
     u"double Dist(double x, double y) { return x * x + y * y; }\r\nint i, s; double t; { t = 0; "
     u"for (i = 1; i <= 300000; i++) t = t + Dist(i * 0.5, 1.5); s = Round(t / 1000000000); }"},
    {u"Function DigitSum(n)\r\n  Dim k, m\r\n  k = 0\r\n  m = n\r\n  While m > 0\r\n    k = k + m Mod 10\r\n"
     u"    m = m \\ 10\r\n  Wend\r\n  Return k\r\nEnd Function\r\ns = 0\r\nFor i = 1 To 200000\r\n"
     u"  s = s + DigitSum(i)\r\nNext",
     u"int DigitSum(int n) { int k, m; k = 0; m = n; while (m > 0) { k = k + m % 10; m = m div 10; } return k; }\r\n"
     u"int i, s; { s = 0; for (i = 1; i <= 200000; i++) s = s + DigitSum(i); }"},
    {u"t = \"\"\r\nFor i = 1 To 3000\r\n  t = t + \"alpha beta gamma delta \"\r\nNext\r\ns = 0\r\nw = \"\"\r\n"
     u"For i = 1 To Length(t)\r\n  c = Copy(t, i, 1)\r\n  If c = \" \" Then\r\n    If Length(w) > 4 Then s = s + 1\r\n"
     u"    w = \"\"\r\n  Else\r\n    w = w + c\r\n  End If\r\nNext",
     u"string t, w, c; int i, s; { t = \"\"; for (i = 1; i <= 3000; i++) t = t + \"alpha beta gamma delta \"; s = 0; "
     u"w = \"\"; for (i = 1; i <= Length(t); i++) { c = Copy(t, i, 1); if (c == \" \") { if (Length(w) > 4) s++; "
     u"w = \"\"; } else w = w + c; } }"},
    {u"Function CountWords(t, MinLen)\r\n  Dim i, n, w\r\n  n = 0\r\n  w = \"\"\r\n  For i = 1 To Length(t)\r\n"
     u"    If t[i] = \" \" Then\r\n      If Length(w) >= MinLen Then n = n + 1\r\n      w = \"\"\r\n    Else\r\n"
     u"      w = w + t[i]\r\n    End If\r\n  Next\r\n  Return n\r\nEnd Function\r\nt = \"\"\r\nFor i = 1 To 3000\r\n"
     u"  t = t + \"alpha beta gamma delta \"\r\nNext\r\ns = CountWords(t, 5)",
     u"int CountWords(string t, int MinLen) { int i, n; string w; n = 0; w = \"\"; for (i = 1; i <= Length(t); i++) "
     u"if (t[i] == \" \") { if (Length(w) >= MinLen) n++; w = \"\"; } else w = w + t[i]; return n; }\r\n"
     u"string t; int i, s; { t = \"\"; for (i = 1; i <= 3000; i++) t = t + \"alpha beta gamma delta \"; "
     u"s = CountWords(t, 5); }"},
    {u"Function Tally(n)\r\n  Dim i, evens, odds, threes\r\n  evens = 0\r\n  odds = 0\r\n  threes = 0\r\n"
     u"  For i = 1 To n\r\n    If i Mod 2 = 0 Then\r\n      evens = evens + 1\r\n    Else\r\n      odds = odds + 1\r\n"
     u"    End If\r\n    If i Mod 3 = 0 Then threes = threes + 1\r\n  Next\r\n  Return evens * 3 + odds * 2 + threes\r\n"
     u"End Function\r\ns = 0\r\nFor k = 1 To 100\r\n  s = s + Tally(5000 + k)\r\nNext",
     u"int Tally(int n) { int i, evens, odds, threes; evens = 0; odds = 0; threes = 0; for (i = 1; i <= n; i++) { "
     u"if (i % 2 == 0) evens++; else odds++; if (i % 3 == 0) threes++; } return evens * 3 + odds * 2 + threes; }\r\n"
     u"int k, s; { s = 0; for (k = 1; k <= 100; k++) s = s + Tally(5000 + k); }"},
    {u"Dim a[800]\r\nFor i = 0 To 799\r\n  a[i] = (i * 7919) Mod 1009\r\nNext\r\ns = 0\r\nFor i = 0 To 799\r\n"
     u"  For j = i + 1 To 799\r\n    If a[j] < a[i] Then s = s + 1\r\n  Next\r\nNext",
     u"int a[800]; int i, j, s; { for (i = 0; i <= 799; i++) a[i] = (i * 7919) % 1009; s = 0; "
     u"for (i = 0; i <= 799; i++) for (j = i + 1; j <= 799; j++) if (a[j] < a[i]) s++; }"},
    {u"Dim a[600]\r\nFor i = 0 To 599\r\n  a[i] = Copy(IntToStr(10000 + (i * 7919) Mod 1009), 2, 4) + Copy(IntToStr(10000 + i), 2, 4)\r\n"
     u"Next\r\nFor i = 0 To 598\r\n  For j = 0 To 598 - i\r\n    If a[j] > a[j + 1] Then\r\n      t = a[j]\r\n      a[j] = a[j + 1]\r\n"
     u"      a[j + 1] = t\r\n    End If\r\n  Next\r\nNext\r\ns = 0\r\nFor i = 0 To 599\r\n  s = s + i * StrToInt(Copy(a[i], 5, 4))\r\nNext",
     u"string a[600]; string t; int i, j, s; { for (i = 0; i <= 599; i++) a[i] = Copy(IntToStr(10000 + (i * 7919) % 1009), 2, 4) + "
     u"Copy(IntToStr(10000 + i), 2, 4); for (i = 0; i <= 598; i++) for (j = 0; j <= 598 - i; j++) if (a[j] > a[j + 1]) "
     u"{ t = a[j]; a[j] = a[j + 1]; a[j + 1] = t; } s = 0; for (i = 0; i <= 599; i++) s = s + i * StrToInt(Copy(a[i], 5, 4)); }"},
    {u"Function T(x, d)\r\n  If d = 0 Then Return x\r\n  Return T(x * 0.5, d - 1) + T(x + 1.5, d - 1)\r\nEnd Function\r\n"
     u"s = Round(T(1, 18))",
     u"double T(double x, int d) { if (d == 0) return x; return T(x * 0.5, d - 1) + T(x + 1.5, d - 1); }\r\n"
     u"int s; { s = Round(T(1, 18)); }"},
    {u"Dim a[3600], b[3600], c[3600]\r\nFor i = 0 To 59\r\n  For j = 0 To 59\r\n    a[i * 60 + j] = (i + j) * 0.5\r\n"
     u"    b[i * 60 + j] = (i - j) * 0.25\r\n  Next\r\nNext\r\nFor i = 0 To 59\r\n  For j = 0 To 59\r\n    x = 0\r\n"
     u"    For k = 0 To 59\r\n      x = x + a[i * 60 + k] * b[k * 60 + j]\r\n    Next\r\n    c[i * 60 + j] = x\r\n  Next\r\nNext\r\n"
     u"x = 0\r\nFor i = 0 To 3599\r\n  x = x + c[i]\r\nNext\r\ns = Round(x)",
     u"double a[3600], b[3600], c[3600]; int i, j, k, s; double x; { for (i = 0; i <= 59; i++) for (j = 0; j <= 59; j++) "
     u"{ a[i * 60 + j] = (i + j) * 0.5; b[i * 60 + j] = (i - j) * 0.25; } for (i = 0; i <= 59; i++) for (j = 0; j <= 59; j++) "
     u"{ x = 0; for (k = 0; k <= 59; k++) x = x + a[i * 60 + k] * b[k * 60 + j]; c[i * 60 + j] = x; } x = 0; "
     u"for (i = 0; i <= 3599; i++) x = x + c[i]; s = Round(x); }"},
};
// CheckAll, RunOnce and main index kMore with &P - kPrograms, so both tables must have the same
// length. This check cannot see rows that are out of order.
static_assert(std::size(kMore) == std::size(kPrograms));

// ---- Our engine -------------------------------------------------------------------------------

std::unique_ptr<TksScript> Compiled(const char16_t* Language, const char16_t* Source) {
  // Each call builds a fresh script. The caller owns it, and every later run of it reuses this one
  // compiled program.
  auto S = std::make_unique<TksScript>();
  // The syntax name picks the language the source is parsed as; this file uses PascalScript,
  // JScript, BasicScript and D++Ividaz.
  S->SetSyntaxType(Language);
  // Registration calls come before SetText and Compile, so the host routine below is known when
  // the source is compiled.
  S->AddRTTI();
  // Registers the host routine the HostCalls1e6 programs call. It ignores its arguments and always
  // returns 1, as LuaGet and DukGet do, so that program sums to 1000000 in every engine.
  S->AddMethod(u"function Get(Name: String): Variant",
               [](TObject*, TksClassRef, const String&, TksMethodHelper*) { return Variant(1); });
  S->SetText(Source);
  // A source that fails to compile ends the process with code 1. The message and position are
  // first converted to UTF-8 for fprintf.
  if (!S->Compile()) {
    std::fprintf(stderr, "compile failed: %s at %s\n", StringToUtf8(S->ErrorMsg()).c_str(),
                 StringToUtf8(S->ErrorPos()).c_str());
    std::exit(1);
  }
  return S;
}

// Executes the given script once and returns the integer left in s. The benchmarks call this
// repeatedly on the same script object without recompiling it.
long long Run(TksScript& S) {
  S.Execute();
  // The result is looked up by name and read as a 64-bit integer, so each engine source must
  // assign s. The Double programs pass their sum through Round first.
  return S.FindLocal(u"s")->GetValue().AsInt64();
}

// ---- Lua and Duktape ------------------------------------------------------------------------

int LuaGet(lua_State* L) {
  // The argument is ignored; the integer 1 is pushed, and the return value 1 tells Lua that one
  // result is on the stack.
  lua_pushinteger(L, 1);
  return 1;
}

// Runs a Lua program and creates the state on the first call. L and Ref belong to the caller,
// start as nullptr and 0, and must be passed back unchanged so later calls reuse the loaded chunk.
// The caller closes L.
long long RunLua(const char* Source, lua_State*& L, int& Ref) {
  if (!L) {
    L = luaL_newstate();
    luaL_openlibs(L);
    lua_register(L, "Get", LuaGet);
    // A load error exits with code 1 and prints nothing, unlike a runtime error below.
    if (luaL_loadstring(L, Source) != LUA_OK) std::exit(1);
    // luaL_ref pops the compiled chunk and keeps it in the registry under Ref. The stack is
    // therefore empty between runs, and the source is parsed only once per state.
    Ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  // Pushes the kept chunk for this run. lua_pcall consumes it and, with nresults 1, leaves exactly
  // one value.
  lua_rawgeti(L, LUA_REGISTRYINDEX, Ref);
  // On a runtime error the message is the value on top of the stack, printed before exit.
  if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
  // lua_tonumber yields a double even for integer results, and the cast truncates toward zero.
  // Programs whose sums are fractional return math.floor(... + 0.5) for that reason.
  long long R = static_cast<long long>(lua_tonumber(L, -1));
  // Pops the result so the stack is empty again for the next call.
  lua_pop(L, 1);
  return R;
}

// Host Get for Duktape. It pushes 1 and returns 1 to say that the value on top is the call's
// result.
duk_ret_t DukGet(duk_context* Ctx) {
  duk_push_int(Ctx, 1);
  return 1;
}

// Each program runs as a function's body, so its variables are locals, as in the Lua programs.
// The function is compiled once, on the first run in a heap, and kept at the bottom of its
// value stack: every later run only calls it, as Lua's runs call their loaded chunk.
long long RunDuk(duk_context* Ctx, const char* Source) {
  // An empty value stack marks a fresh heap. After the first compile the function sits at index 0,
  // and the stack never drops below it.
  if (duk_get_top(Ctx) == 0) {
    // For example, "var s = 0; ... return s;" becomes "function () { var s = 0; ... return s; }",
    // which makes the closing return legal.
    const std::string Function = std::string("function () { ") + Source + " }";
    // DUK_COMPILE_FUNCTION compiles the text as one function expression. On failure the error
    // value is on top and the process exits with code 1.
    if (duk_pcompile_string(Ctx, DUK_COMPILE_FUNCTION, Function.c_str()) != 0) {
      std::fprintf(stderr, "duktape: %s\n", duk_safe_to_string(Ctx, -1));
      std::exit(1);
    }
  }
  // Calls a copy so the kept function survives. duk_pcall replaces the callee with its return
  // value, which leaves two entries on the stack.
  duk_dup(Ctx, 0);
  if (duk_pcall(Ctx, 0) != 0) {
    std::fprintf(stderr, "duktape: %s\n", duk_safe_to_string(Ctx, -1));
    std::exit(1);
  }
  // duk_get_number gives a double and the cast truncates. Math.round has already made the
  // fractional results whole.
  long long R = static_cast<long long>(duk_get_number(Ctx, -1));
  // Drops the result, so only the compiled function remains on the stack for the next run.
  duk_pop(Ctx);
  return R;
}

// Creates a fresh heap with only the global Get added. The first RunDuk on it compiles its
// program, and later calls ignore Source, so a heap must serve a single program.
duk_context* NewDuk() {
  duk_context* Ctx = duk_create_heap_default();
  // With nargs 1, Duktape passes exactly one argument, the name string, which DukGet does not
  // read.
  duk_push_c_function(Ctx, DukGet, 1);
  duk_put_global_string(Ctx, "Get");
  return Ctx;
}

// Runs every program once in each of the six engines and stops the process on the first row whose
// results differ.
void CheckAll() {
  for (const TProgram& P : kPrograms) {
    // Each program gets its own Lua state and Duktape heap, because both keep the first program
    // they load.
    lua_State* L = nullptr;
    int Ref = 0;
    duk_context* Ctx = NewDuk();
    // The pointer difference is P's index, which selects the matching Basic and C-like row.
    const TMoreLanguages& M = kMore[&P - kPrograms];
    // Each engine source is compiled into a temporary script that is destroyed once its result is
    // read.
    long long A = Run(*Compiled(u"PascalScript", P.Pascal)), B = Run(*Compiled(u"JScript", P.JScript)),
              C = RunLua(P.Lua, L, Ref), D = RunDuk(Ctx, P.Duktape),
              E = Run(*Compiled(u"BasicScript", M.Basic)), F = Run(*Compiled(u"D++Ividaz", M.Cpp));
    // RunLua created L on its first call, so it is non-null here.
    lua_close(L);
    duk_destroy_heap(Ctx);
    // Every result is compared with the PascalScript one. For example, Fib25 must give 75025 six
    // times, or nothing gets registered.
    if (A != B || A != C || A != D || A != E || A != F) {
      std::fprintf(stderr, "%s: PascalScript %lld, JScript %lld, Lua %lld, Duktape %lld, BasicScript %lld, C-like %lld\n",
                   P.Name, A, B, C, D, E, F);
      std::exit(1);
    }
  }
}

// Compiling happens before the timed loop, so each iteration measures only Execute and the read of
// s. DoNotOptimize keeps the result from being discarded.
void BM_Pascal(benchmark::State& State, const TProgram* P) {
  auto S = Compiled(u"PascalScript", P->Pascal);
  for (auto _ : State) benchmark::DoNotOptimize(Run(*S));
}
// Same as BM_Pascal, but with the JScript column of the row.
void BM_JScript(benchmark::State& State, const TProgram* P) {
  auto S = Compiled(u"JScript", P->JScript);
  for (auto _ : State) benchmark::DoNotOptimize(Run(*S));
}
// The shared form used for BasicScript and the C-like syntax, whose sources live in kMore rather
// than in TProgram.
void BM_Language(benchmark::State& State, const char16_t* Language, const char16_t* Source) {
  auto S = Compiled(Language, Source);
  for (auto _ : State) benchmark::DoNotOptimize(Run(*S));
}
// RunLua creates the state and loads the chunk lazily, so that work falls inside the first timed
// iteration. Later iterations only call the kept chunk.
void BM_Lua(benchmark::State& State, const TProgram* P) {
  lua_State* L = nullptr;
  int Ref = 0;
  for (auto _ : State) benchmark::DoNotOptimize(RunLua(P->Lua, L, Ref));
  // Frees the state together with the chunk kept in its registry.
  lua_close(L);
}
// The heap is created outside the loop, but the compile happens in the first timed iteration, when
// the stack is still empty.
void BM_Duktape(benchmark::State& State, const TProgram* P) {
  duk_context* Ctx = NewDuk();
  for (auto _ : State) benchmark::DoNotOptimize(RunDuk(Ctx, P->Duktape));
  // Destroying the heap also frees the compiled function kept on its stack.
  duk_destroy_heap(Ctx);
}

}  // namespace

// One program in one engine, run Times times in this process and nothing else: for timing
// whole processes side by side ("--once=PascalScript/MatMul60 [Times]", engines as named in
// the benchmarks: PascalScript, JScript, BasicScript, C-like, Lua, Duktape). Prints the result.
int RunOnce(const std::string& Which, int Times) {
  // Splits at the first slash, so "PascalScript/MatMul60" gives Engine PascalScript and Name
  // MatMul60. Without a slash, find returns npos, substr(0, npos) takes all of the text, and npos
  // + 1 wraps to 0, so Engine and Name are both the whole argument.
  const size_t Slash = Which.find('/');
  const std::string Engine = Which.substr(0, Slash), Name = Which.substr(Slash + 1);
  // Names in kPrograms are distinct, so the first match is the only one, and it returns.
  for (const TProgram& P : kPrograms) {
    if (Name != P.Name) continue;
    const TMoreLanguages& M = kMore[&P - kPrograms];
    // R stays 0 when Times is 0 or negative, because no loop body runs. Otherwise it holds the
    // result of the last run.
    long long R = 0;
    if (Engine == "Lua") {
      lua_State* L = nullptr;
      int Ref = 0;
      // All runs share one state, so only the first parses the chunk.
      for (int i = 0; i < Times; ++i) R = RunLua(P.Lua, L, Ref);
      lua_close(L);
    } else if (Engine == "Duktape") {
      duk_context* Ctx = NewDuk();
      for (int i = 0; i < Times; ++i) R = RunDuk(Ctx, P.Duktape);
      duk_destroy_heap(Ctx);
    } else {
      // Any engine name other than JScript, BasicScript, C-like, Lua or Duktape falls through to
      // PascalScript; "pascal/Fib25", for example, runs the Pascal source.
      const char16_t* Language = Engine == "JScript" ? u"JScript" : Engine == "BasicScript" ? u"BasicScript"
                                 : Engine == "C-like"  ? u"D++Ividaz" : u"PascalScript";
      const char16_t* Source = Engine == "JScript" ? P.JScript : Engine == "BasicScript" ? M.Basic
                               : Engine == "C-like"  ? M.Cpp : P.Pascal;
      // Compiled once, then executed Times times. A compile error exits with code 1 inside
      // Compiled.
      auto S = Compiled(Language, Source);
      for (int i = 0; i < Times; ++i) R = Run(*S);
    }
    // Prints the whole argument and the result, e.g. "Lua/Fib25 75025". This mode makes no
    // comparison between engines.
    std::printf("%s %lld\n", Which.c_str(), R);
    return 0;
  }
  // Exit code 2 marks an unknown program name, apart from the code 1 used for compile and run
  // failures.
  std::fprintf(stderr, "no program %s\n", Name.c_str());
  return 2;
}

int main(int argc, char** argv) {
  // --once must be the first argument, and argv[1] + 7 skips the seven characters of "--once=". A
  // missing count means 1. atoi turns a non-numeric count into 0, so nothing runs and 0 is
  // printed. This path skips both the check and the benchmark library.
  if (argc > 1 && std::string(argv[1]).rfind("--once=", 0) == 0)
    return RunOnce(argv[1] + 7, argc > 2 ? std::atoi(argv[2]) : 1);
  // SCRIPT_BENCH_NO_CHECK=1 skips the check, so that a profile shows only the benchmarks run.
  if (!std::getenv("SCRIPT_BENCH_NO_CHECK")) CheckAll();
  // Registers six benchmarks per program, each named engine/program.
  for (const TProgram& P : kPrograms) {
    std::string N = P.Name;
    // &P points into the static table, so it lives as long as the process. RegisterBenchmark
    // passes the extra argument to BM_Pascal after the State.
    benchmark::RegisterBenchmark(("PascalScript/" + N).c_str(), BM_Pascal, &P)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("JScript/" + N).c_str(), BM_JScript, &P)->Unit(benchmark::kMillisecond);
    const TMoreLanguages& M = kMore[&P - kPrograms];
    // BM_Language receives the syntax name and the source, so one function serves both kMore
    // columns.
    benchmark::RegisterBenchmark(("BasicScript/" + N).c_str(), BM_Language, u"BasicScript", M.Basic)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("C-like/" + N).c_str(), BM_Language, u"D++Ividaz", M.Cpp)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Lua/" + N).c_str(), BM_Lua, &P)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("Duktape/" + N).c_str(), BM_Duktape, &P)->Unit(benchmark::kMillisecond);
  }
  // Initialize runs after registration and reads the library's own flags, such as benchmark
  // filters, from argv.
  benchmark::Initialize(&argc, argv);
  // Each selected benchmark builds its own script, state or heap, so no run depends on another.
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
