// ks_FailedRunMemoryTest.cpp - a run that fails for want of memory gives all of it back: the
// objects it made and kept to itself, however many and however small, and the texts its
// variables hold. Each way a script uses memory up, in the four languages, under a limit on
// the address space: the run fails with EOutOfMemory, the process's resident memory comes
// back to within a tenth of what it was before the run, and the same run and a plain one run
// again. In a child process, whose limit goes with it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "script/ks_ifastpaths.h"
#include "script/tests/ks_MemoryLimit.h"
#include "script/tests/ks_TestHost.h"

namespace {

// Room the address space gets over what the process has when the case starts: enough for the
// plain run (about 10 MB) twice over. What a case costs is the pages its runs first touch (a
// fault each), so a larger room only makes it slower.
constexpr size_t kMemoryRoom = size_t(32) << 20;

const char16_t* const kMemoryLanguages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};

// Each program fills memory for ever; {X} stands for a text of 200 characters. The text built
// up doubles its step {N} times first: 0 where texts are appended in place, 9 (a step of
// 102,400 characters) where each step copies the whole text, which with steps of 200 would
// copy about a terabyte before the limit is reached.
struct TMemoryCase {
  const char* Name;
  const char16_t* Source[4];  // in the order of kMemoryLanguages
};
const TMemoryCase kMemoryCases[] = {
    {"list of strings",
     {u"var l: TStringList;\r\nbegin l := TStringList.Create; while True do l.Add('{X}') end.",
      u"TStringList l;\r\n{ l = TStringList.Create(); while (true) l.Add(\"{X}\"); }",
      u"var l = TStringList.Create();\r\nwhile (true) l.Add(\"{X}\");",
      u"Dim l\r\nl = TStringList.Create\r\nWhile True\r\n  l.Add(\"{X}\")\r\nWend"}},
    {"objects dropped at once",
     {u"var m: TStringList;\r\nbegin while True do begin m := TStringList.Create; m.Add('x') end end.",
      u"TStringList m;\r\n{ while (true) { m = TStringList.Create(); m.Add(\"x\"); } }",
      u"var m;\r\nwhile (true) { m = TStringList.Create(); m.Add(\"x\"); }",
      u"Dim m\r\nWhile True\r\n  m = TStringList.Create\r\n  m.Add(\"x\")\r\nWend"}},
    {"list of lists",
     {u"var l, m: TStringList;\r\nbegin l := TStringList.Create;\r\n"
      u"  while True do begin m := TStringList.Create; m.Add('x'); l.AddObject('x', m) end end.",
      u"TStringList l, m;\r\n{ l = TStringList.Create(); while (true) { m = TStringList.Create(); m.Add(\"x\"); "
      u"l.AddObject(\"x\", m); } }",
      u"var l = TStringList.Create();\r\nvar m;\r\nwhile (true) { m = TStringList.Create(); m.Add(\"x\"); "
      u"l.AddObject(\"x\", m); }",
      u"Dim l, m\r\nl = TStringList.Create\r\nWhile True\r\n  m = TStringList.Create\r\n  m.Add(\"x\")\r\n"
      u"  l.AddObject(\"x\", m)\r\nWend"}},
    {"text built up",
     {u"var s, t: String; i: Integer;\r\nbegin t := '{X}'; for i := 1 to {N} do t := t + t;\r\n"
      u"  s := ''; while True do s := s + t end.",
      u"string s, t; int i;\r\n{ t = \"{X}\"; for (i = 1; i <= {N}; i++) t = t + t; s = \"\"; "
      u"while (true) s = s + t; }",
      u"var t = \"{X}\";\r\nfor (i = 1; i <= {N}; i++) t = t + t;\r\nvar s = \"\";\r\nwhile (true) s = s + t;",
      u"Dim s, t\r\nt = \"{X}\"\r\nFor i = 1 To {N}\r\n  t = t + t\r\nNext\r\ns = \"\"\r\n"
      u"While True\r\n  s = s + t\r\nWend"}},
    {"big steps",
     {u"var l: TStringList; s: String;\r\nbegin l := TStringList.Create; s := '{X}';\r\n"
      u"  while True do begin s := s + s; l.Add(s) end end.",
      u"TStringList l; string s;\r\n{ l = TStringList.Create(); s = \"{X}\"; while (true) { s = s + s; l.Add(s); } }",
      u"var l = TStringList.Create();\r\nvar s = \"{X}\";\r\nwhile (true) { s = s + s; l.Add(s); }",
      u"Dim l, s\r\nl = TStringList.Create\r\ns = \"{X}\"\r\nWhile True\r\n  s = s + s\r\n  l.Add(s)\r\nWend"}},
};

// A run that goes well after the failed ones: a list of 20000 texts, counted.
const char16_t* const kPlainRun[] = {
    u"var l: TStringList; i: Integer;\r\nbegin l := TStringList.Create; for i := 1 to 20000 do l.Add('{X}'); "
    u"Out(l.Count); l.Free end.",
    u"{ TStringList l = TStringList.Create(); for (int i = 1; i <= 20000; i++) l.Add(\"{X}\"); Out(l.Count); l.Free(); }",
    u"var l = TStringList.Create();\r\nfor (i = 1; i <= 20000; i++) l.Add(\"{X}\");\r\nOut(l.Count); l.Free();",
    u"Dim l\r\nl = TStringList.Create\r\nFor i = 1 To 20000\r\n  l.Add(\"{X}\")\r\nNext\r\nOut(l.Count)\r\nl.Free"};

String WithText(const char16_t* Source) {
  String S = Source;
  for (size_t At; (At = S.find(u"{X}")) != String::npos;) S.replace(At, 3, String(200, u'x'));
  const char16_t* Doublings = ksFast(kfpAssignments) ? u"0" : u"9";
  for (size_t At; (At = S.find(u"{N}")) != String::npos;) S.replace(At, 3, Doublings);
  return S;
}

// The process's resident memory, in bytes.
size_t ResidentMemory() {
  std::ifstream Status("/proc/self/status");
  for (std::string Line; std::getline(Status, Line);)
    if (Line.rfind("VmRSS:", 0) == 0) return std::stoul(Line.substr(6)) * 1024;
  return 0;
}

// Runs the case of every language twice under the limit, and the plain run after; exits 0
// when every failed run raised EOutOfMemory and left the resident memory within a tenth of
// what it was before, and the plain runs went well; 1 (after a line each on the error
// output) otherwise; 2 when the limit cannot be set.
[[noreturn]] void RunUnderTheLimit(const TMemoryCase& C) {
  if (!LimitAddressSpace(kMemoryRoom)) std::_Exit(2);
  bool Ok = true;
  for (int L = 0; L < 4; ++L) {
    TksTestHost H(kMemoryLanguages[L]);
    // The language's grammar and the list's class are known from here on.
    const std::string Warm = H.Run(WithText(kPlainRun[L]));
    const size_t Before = ResidentMemory();
    for (int Run = 0; Run < 2; ++Run) {
      const std::string Out = H.Run(WithText(C.Source[L]));
      const size_t After = ResidentMemory();
      if (Out != " raised EOutOfMemory: Out of memory" || After > Before + Before / 10) {
        std::fprintf(stderr, "%s, run %d: [%s], resident %zu KB before, %zu KB after\n",
                     StringToUtf8(kMemoryLanguages[L]).c_str(), Run + 1, Out.c_str(), Before >> 10, After >> 10);
        Ok = false;
      }
    }
    const std::string Plain = H.Run(WithText(kPlainRun[L]));
    if (Warm != "20000" || Plain != "20000") {
      std::fprintf(stderr, "%s, the plain runs: [%s] [%s]\n", StringToUtf8(kMemoryLanguages[L]).c_str(),
                   Warm.c_str(), Plain.c_str());
      Ok = false;
    }
  }
  std::fflush(stderr);
  std::_Exit(Ok ? 0 : 1);
}

}  // namespace

class ksFailedRunMemory : public ::testing::TestWithParam<TMemoryCase> {};

// Not under the address sanitizer: its allocator ends the process where new would throw
// std::bad_alloc.
TEST_P(ksFailedRunMemory, ARunThatFailsForWantOfMemoryGivesAllOfItBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's new ends the process when memory runs out";
#endif
  // A fresh process, not a fork of this one: the resident memory measured must not depend on
  // what earlier tests did to the allocator. After threads have run (ksPooled's), a fork's
  // allocations refused by the main heap under the limit go to a heap a thread left, and
  // malloc_trim does not give all of that one's free memory back.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(RunUnderTheLimit(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, ksFailedRunMemory, ::testing::ValuesIn(kMemoryCases),
                         [](const ::testing::TestParamInfo<TMemoryCase>& Info) {
                           std::string Name = Info.param.Name;
                           for (char& C : Name)
                             if (C == ' ') C = '_';
                           return Name;
                         });
