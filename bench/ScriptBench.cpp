// ScriptBench.cpp - the script engine against Lua 5.4 on the same small programs.
//
// Each pair runs one program in PascalScript through TksScript and its transliteration in Lua
// through the Lua C API; the results are compared once before any timing, and a mismatch stops
// the program. Compile cases time the front end alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "platform/rtl/Variants.h"
#include "script/ks_iinterpreter.h"

namespace {

// ---- The programs ---------------------------------------------------------------------------

const char16_t* kLoopPas =
    u"var i, s: Integer; begin s := 0; for i := 1 to 1000000 do s := s + i mod 7 end.";
// Lua twin of kLoopPas: the sum of i % 7 for i from 1 to 1,000,000. That is 142,857 full cycles of
// 0..6, each adding 21, plus 1,000,000 % 7 = 1, so both sides must produce 2,999,998.
const char* kLoopLua = "local s = 0 for i = 1, 1000000 do s = s + i % 7 end return s";

// Both Fib programs recurse naively, so the timing covers about a quarter-million calls; Fib(25)
// is 75025, which CheckSame expects from both sides.
const char16_t* kFibPas =
    u"function Fib(n: Integer): Integer; begin if n < 2 then Result := n else "
    u"Result := Fib(n - 1) + Fib(n - 2) end; var s: Integer; begin s := Fib(25) end.";
const char* kFibLua =
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
    "return fib(25)";

const char16_t* kStrPas =
    u"var i, s: Integer; t: String; begin t := ''; for i := 1 to 20000 do t := t + 'x'; "
    u"s := Length(t) end.";
const char* kStrLua = "local t = '' for i = 1, 20000 do t = t .. 'x' end return #t";
// Prepending takes the general path (a new string each time), where appending is done in place.
const char16_t* kPrePas =
    u"var i, s: Integer; t: String; begin t := ''; for i := 1 to 20000 do t := 'x' + t; "
    u"s := Length(t) end.";
const char* kPreLua = "local t = '' for i = 1, 20000 do t = 'x' .. t end return #t";

// Get returns 1 in both engines whatever its argument, so s ends at 1,000,000 and the case times
// only the host-call overhead.
const char16_t* kCallPas =
    u"var i, s: Integer; begin s := 0; for i := 1 to 1000000 do s := s + Get('AMX') end.";
const char* kCallLua = "local s = 0 for i = 1, 1000000 do s = s + Get('AMX') end return s";

// ---- Our engine -----------------------------------------------------------------------------

std::unique_ptr<TksScript> NewScript() {
  auto S = std::make_unique<TksScript>();
  S->AddRTTI();
  // The host method ignores its name argument and returns 1, matching LuaGet so that HostCalls1e6
  // gives the same sum on both sides.
  S->AddMethod(u"function Get(Name: String): Variant",
               [](TObject*, TksClassRef, const String&, TksMethodHelper*) { return Variant(1); });
  return S;
}

long long RunPascal(TksScript& S) {
  S.Execute();
  // Every Pascal program here declares s and leaves its result in it; it is read back after
  // Execute as a 64-bit integer to compare with Lua's returned value.
  return S.FindLocal(u"s")->GetValue().AsInt64();
}

std::unique_ptr<TksScript> CompiledPascal(const char16_t* Source) {
  auto S = NewScript();
  S->SetText(Source);
  // A failed compile ends the process with the message and position, so no benchmark or check runs
  // on a program that did not compile.
  if (!S->Compile()) {
    std::fprintf(stderr, "compile failed: %s at %s\n", StringToUtf8(S->ErrorMsg()).c_str(),
                 StringToUtf8(S->ErrorPos()).c_str());
    std::exit(1);
  }
  return S;
}

// ---- Lua ------------------------------------------------------------------------------------

int LuaGet(lua_State* L) {
  // luaL_checkstring raises a Lua error for a non-string argument, the counterpart of Get's String
  // parameter; the function then pushes 1 as its one result.
  luaL_checkstring(L, 1);
  lua_pushinteger(L, 1);
  return 1;
}

lua_State* NewLua() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  lua_register(L, "Get", LuaGet);
  return L;
}

long long RunLua(lua_State* L, int Ref) {
  // The chunk stored in the registry under Ref is pushed again for each run, and its one result is
  // popped afterwards, so the stack stays the same size across repeated runs.
  lua_rawgeti(L, LUA_REGISTRYINDEX, Ref);
  if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
  long long R = lua_tointeger(L, -1);
  lua_pop(L, 1);
  return R;
}

int LoadLua(lua_State* L, const char* Source) {
  if (luaL_loadstring(L, Source) != LUA_OK) {
    std::fprintf(stderr, "lua: %s\n", lua_tostring(L, -1));
    std::exit(1);
  }
  // The compiled chunk is kept in the registry and only its reference is returned, so BM_Lua times
  // running it and never recompiles it.
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void CheckSame(const char* Name, const char16_t* Pas, const char* Lua) {
  auto S = CompiledPascal(Pas);
  lua_State* L = NewLua();
  // Each side runs once on fresh state. The Lua state is closed before the comparison, and the
  // result is already copied out.
  long long A = RunPascal(*S), B = RunLua(L, LoadLua(L, Lua));
  lua_close(L);
  if (A != B) {
    std::fprintf(stderr, "%s: PascalScript %lld, Lua %lld\n", Name, A, B);
    std::exit(1);
  }
}

void BM_Script(benchmark::State& State, const char16_t* Pas) {
  auto S = CompiledPascal(Pas);
  // The compile happens before the loop, so each iteration times only Execute plus reading s back.
  for (auto _ : State) benchmark::DoNotOptimize(RunPascal(*S));
}

void BM_Lua(benchmark::State& State, const char* Source) {
  lua_State* L = NewLua();
  int Ref = LoadLua(L, Source);
  for (auto _ : State) benchmark::DoNotOptimize(RunLua(L, Ref));
  lua_close(L);
}

// ---- Compiles -------------------------------------------------------------------------------

String ReportExpression(int i) {
  // For i = 3 this gives "function vq3f3: Variant; begin Result := <ds."AMX"> * 3 + Get('N') end;
  // begin end.", a different function text for each of the 200 compiles.
  return u"function vq3f" + Utf8ToString(std::to_string(i)) +
         u": Variant; begin Result := <ds.\"AMX\"> * " + Utf8ToString(std::to_string(i)) +
         u" + Get('N') end; begin end.";
}

void BM_ScriptCompileReportExpressions(benchmark::State& State) {
  auto Host = NewScript();
  for (auto _ : State)
    for (int i = 0; i < 200; ++i) {
      // A new script over Host for each expression; Host is built once, outside the timed loop.
      TksScript S(Host.get());
      S.SetText(ReportExpression(i));
      if (!S.Compile()) std::exit(1);
    }
}

void BM_LuaCompileReportExpressions(benchmark::State& State) {
  lua_State* L = NewLua();
  for (auto _ : State)
    for (int i = 0; i < 200; ++i) {
      // The Lua side wraps the same arithmetic in a function. The loaded chunk is popped without
      // running, so only compiling is timed and Get is never called.
      std::string Src = "return function() return Get('ds.\"AMX\"') * " + std::to_string(i) +
                        " + Get('N') end";
      if (luaL_loadstring(L, Src.c_str()) != LUA_OK) std::exit(1);
      lua_pop(L, 1);
    }
  lua_close(L);
}

String LongPascal() {
  // The program is 1000 generated statements with CRLF line ends; line i tests s against i*3, so
  // the second line reads "if s < 3".
  String S = u"var i, s: Integer;\r\nbegin\r\n  s := 0;\r\n";
  for (int i = 0; i < 1000; ++i)
    S += u"  if s < " + Utf8ToString(std::to_string(i * 3)) + u" then s := s + i * 2 - 1;\r\n";
  return S + u"end.";
}

std::string LongLua() {
  // The Lua version starts i and s at 0 and returns s, which main compares with the Pascal s
  // before any timing.
  std::string S = "local i, s = 0, 0\n";
  for (int i = 0; i < 1000; ++i)
    S += "if s < " + std::to_string(i * 3) + " then s = s + i * 2 - 1 end\n";
  return S + "return s";
}

void BM_ScriptCompile1000Lines(benchmark::State& State) {
  auto Host = NewScript();
  String Text = LongPascal();
  for (auto _ : State) {
    TksScript S(Host.get());
    S.SetText(Text);
    if (!S.Compile()) std::exit(1);
  }
}

void BM_LuaCompile1000Lines(benchmark::State& State) {
  lua_State* L = NewLua();
  std::string Text = LongLua();
  for (auto _ : State) {
    if (luaL_loadstring(L, Text.c_str()) != LUA_OK) std::exit(1);
    // Popping the loaded chunk keeps the stack from growing by one function per iteration.
    lua_pop(L, 1);
  }
  lua_close(L);
}

}  // namespace

// Each Pascal case is paired with its Lua case under the same name, so the two lines sit side by
// side in the report, in milliseconds.
BENCHMARK_CAPTURE(BM_Script, IntLoop1e6, kLoopPas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, IntLoop1e6, kLoopLua)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, Fib25, kFibPas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, Fib25, kFibLua)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, StringBuild2e4, kStrPas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, StringBuild2e4, kStrLua)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, StringPrepend2e4, kPrePas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, StringPrepend2e4, kPreLua)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Script, HostCalls1e6, kCallPas)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lua, HostCalls1e6, kCallLua)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptCompileReportExpressions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCompileReportExpressions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScriptCompile1000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LuaCompile1000Lines)->Unit(benchmark::kMillisecond);

// The 1,000-line compile alone, Times times in this process: "--compile1000=PascalScript" or
// "--compile1000=Lua", for timing whole processes side by side.
int CompileOnly(const std::string& Engine, int Times) {
  // Any engine name other than "Lua" takes the PascalScript path. A compile failure returns 1
  // instead of exiting.
  if (Engine == "Lua") {
    lua_State* L = NewLua();
    const std::string Text = LongLua();
    for (int i = 0; i < Times; ++i) {
      if (luaL_loadstring(L, Text.c_str()) != LUA_OK) return 1;
      lua_pop(L, 1);
    }
    lua_close(L);
    return 0;
  }
  auto Host = NewScript();
  const String Text = LongPascal();
  for (int i = 0; i < Times; ++i) {
    TksScript S(Host.get());
    S.SetText(Text);
    if (!S.Compile()) return 1;
  }
  return 0;
}

int main(int argc, char** argv) {
  // The rfind at position 0 tests for the prefix, and argv[1] + 14 skips the 14 characters of
  // "--compile1000=". Times defaults to 1.
  if (argc > 1 && std::string(argv[1]).rfind("--compile1000=", 0) == 0)
    return CompileOnly(argv[1] + 14, argc > 2 ? std::atoi(argv[2]) : 1);
  // All the result checks run before benchmark::Initialize, so a mismatch exits with status 1
  // before any timing starts.
  CheckSame("IntLoop1e6", kLoopPas, kLoopLua);
  CheckSame("Fib25", kFibPas, kFibLua);
  CheckSame("StringBuild2e4", kStrPas, kStrLua);
  CheckSame("StringPrepend2e4", kPrePas, kPreLua);
  CheckSame("HostCalls1e6", kCallPas, kCallLua);
  {
    auto S = CompiledPascal(LongPascal().c_str());
    lua_State* L = NewLua();
    long long A = RunPascal(*S), B = RunLua(L, LoadLua(L, LongLua().c_str()));
    lua_close(L);
    if (A != B) {
      std::fprintf(stderr, "1000 lines: PascalScript %lld, Lua %lld\n", A, B);
      return 1;
    }
  }
  // Initialize removes the benchmark library's own flags from argc and argv before the selected
  // benchmarks run.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
