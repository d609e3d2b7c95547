// ks_ScriptFreedWhileRunningTest.cpp - the host frees the script from inside the script's own
// run: from a host function the program calls, from its line notices, from a variable's read
// hook, from a unit handler while it compiles, from a routine the host runs (CallFunction), from
// an expression it evaluates (a control's event bound to a script routine: the script-UI
// tests, ks_ifreeTest.cpp). The free waits: the run goes on to its end, and the script goes as the host's entry returns. In
// the four languages, with the fast paths on and off.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/Variants.h"
#include "script/ks_ifastpaths.h"
#include "script/ks_iinterpreter.h"

namespace {

const char16_t* const kFreedLanguages[] = {u"PascalScript", u"D++Ividaz", u"JScript", u"BasicScript"};

// Each program has a routine Work that writes a, calls Quit, writes b; the main program calls
// Work, or (where the host runs it) does nothing.
const char16_t* const kWorkPrograms[4][2] = {
    {u"procedure Work; begin Out('a'); Quit; Out('b') end;\r\nbegin Work end.",
     u"procedure Work; begin Out('a'); Quit; Out('b') end;\r\nbegin end."},
    {u"void Work() { Out(\"a\"); Quit(); Out(\"b\"); }\r\n{ Work(); }",
     u"void Work() { Out(\"a\"); Quit(); Out(\"b\"); }\r\n{ }"},
    {u"function Work() { Out(\"a\"); Quit(); Out(\"b\"); }\r\nWork();",
     u"function Work() { Out(\"a\"); Quit(); Out(\"b\"); }"},
    {u"Sub Work\r\n  Out(\"a\")\r\n  Quit\r\n  Out(\"b\")\r\nEnd Sub\r\nWork",
     u"Sub Work\r\n  Out(\"a\")\r\n  Quit\r\n  Out(\"b\")\r\nEnd Sub"},
};
// Programs for the line notices and the read hook: a, then V read, then b.
const char16_t* const kReadPrograms[4] = {
    u"begin Out('a'); Out(V); Out('b') end.", u"{ Out(\"a\"); Out(V); Out(\"b\"); }",
    u"Out(\"a\"); Out(V); Out(\"b\");", u"Out(\"a\")\r\nOut(V)\r\nOut(\"b\")"};

enum class TWay { HostFunction, RunLine, ReadHook, UnitHandler, CallFunction, Evaluate };
const struct {
  const char* Name;
  TWay Way;
} kWays[] = {{"a host function", TWay::HostFunction}, {"a line notice", TWay::RunLine},
             {"a read hook", TWay::ReadHook},         {"a unit handler", TWay::UnitHandler},
             {"CallFunction", TWay::CallFunction},    {"Evaluate", TWay::Evaluate}};

// The host: it holds the script as its owner holds a component, and frees it when asked to.
struct TFreeingHost {
  std::unique_ptr<TksScript> Script = std::make_unique<TksScript>();
  std::string Output;
  // Alive while the script is: its functions hold it.
  std::weak_ptr<int> ScriptAlive;
  bool Asked = false;

  explicit TFreeingHost(const String& Language) {
    auto Token = std::make_shared<int>(0);
    ScriptAlive = Token;
    Script->SetSyntaxType(Language);
    Script->AddRTTI();
    Script->AddMethod(u"procedure Out(v: Variant)", [this, Token](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
      if (!Output.empty()) Output += ' ';
      Output += StringToUtf8(VarToStr(H->GetParam(0)));
      return Variant(0);
    });
    Script->AddMethod(u"procedure Quit", [this](TObject*, TksClassRef, const String&, TksMethodHelper*) {
      FreeScript();
      return Variant(0);
    });
  }
  void FreeScript() {
    Asked = true;
    Script.reset();
  }
};

// Runs one way in one language; the script must be gone afterwards and the output be Expected.
void RunWay(TWay Way, int L, const std::string& Expected) {
  TFreeingHost H(kFreedLanguages[L]);
  TksScript* S = H.Script.get();
  String Source = kWorkPrograms[L][Way == TWay::HostFunction ? 0 : 1];
  if (Way == TWay::RunLine || Way == TWay::ReadHook) Source = kReadPrograms[L];
  if (Way == TWay::RunLine)
    S->SetOnRunLine([&H](TksScript*, const String&, const String&) {
      if (!H.Asked) H.FreeScript();
    });
  if (Way == TWay::ReadHook)
    S->SetOnGetVarValue([&H](const String&, TksVarType, const Variant&) {
      H.FreeScript();
      return Variant(u"v");
    });
  S->AddVariable(u"V", u"Variant", Variant(u"0"));
  if (Way == TWay::UnitHandler) {
    // The unit is read while the program compiles, in every language alike.
    S->SetSyntaxType(u"PascalScript");
    Source = u"uses 'u'; begin Out('a'); Out('b') end.";
    S->SetOnGetUnit([&H](TksScript*, const String&, String& Text) {
      H.FreeScript();
      Text = u"begin end.";
    });
  }
  S->SetText(Source);
  const bool Compiled = S->Compile();
  if (Way == TWay::UnitHandler) {
    // Gone as Compile returned.
    EXPECT_TRUE(Compiled);
    EXPECT_TRUE(H.ScriptAlive.expired());
    return;
  }
  ASSERT_TRUE(Compiled) << StringToUtf8(S->ErrorMsg());
  switch (Way) {
    case TWay::CallFunction: S->CallFunction(u"Work"); break;
    case TWay::Evaluate: S->Evaluate(kFreedLanguages[L] == std::u16string(u"BasicScript") ? u"Quit" : u"Quit()"); break;
    default: S->Execute();
  }
  EXPECT_TRUE(H.Asked);
  EXPECT_TRUE(H.ScriptAlive.expired());
  EXPECT_EQ(H.Output, Expected);
}

}  // namespace

TEST(ScriptFreedWhileRunning, TheFreeWaitsForTheRunAndTheScriptGoesAsItEnds) {
  const unsigned Was = ksFastPathSet;
  for (const unsigned Fast : {unsigned(kfpAll), 0u}) {
    ksSetFastPaths(Fast);
    for (const auto& W : kWays)
      for (int L = 0; L < 4; ++L) {
        SCOPED_TRACE(std::string(W.Name) + ", " + StringToUtf8(kFreedLanguages[L]) + (Fast ? ", fast" : ", general"));
        RunWay(W.Way, L, W.Way == TWay::Evaluate ? "" : W.Way == TWay::RunLine ? "a 0 b" : W.Way == TWay::ReadHook ? "a v b" : "a b");
      }
  }
  ksSetFastPaths(Was);
}
