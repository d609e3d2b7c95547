// ScriptFastPaths.cpp - fuzz target: a program run with the engine's fast paths on and with
// none gives the same output, result and error. The first byte picks the language (of four),
// the rest is the program; a difference aborts with both outputs. Besides Out the program has
// Echo(v, p), a host function that calls the script's routine p before it reads v again.
#include <cstdio>
#include <cstdlib>

#include "fuzz/ScriptFuzzHost.h"
#include "script/ks_ifastpaths.h"

namespace {

// Object handles are numbered across runs: the number in "handle N" is left out.
std::string WithoutHandleNumbers(std::string S) {
  const std::string Key = "handle ";
  for (size_t At = S.find(Key); At != std::string::npos; At = S.find(Key, At + Key.size())) {
    size_t End = At + Key.size();
    while (End < S.size() && S[End] >= '0' && S[End] <= '9') ++End;
    S.erase(At + Key.size(), End - At - Key.size());
  }
  return S;
}

// Compiles and runs Text with the given fast paths; the output, then the compile error or the
// exception's class and message.
std::string RunOnce(unsigned Families, const char16_t* Language, const String& Text) {
  const unsigned Was = ksFastPathSet;
  ksSetFastPaths(Families);
  String Output;
  try {
    TksScript Script;
    PrepareFuzzScript(Script, Language);
    Script.AddMethod(u"procedure Out(v: Variant)", [&Output](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
      Output += VarToStr(H->GetParam(0)) + u' ';
      return Variant(0);
    });
    // A host function that calls back into the script (the routine named by p) and then reads
    // its own argument again: "v before|v after".
    Script.AddMethod(u"function Echo(v: Variant; p: String): Variant",
                     [&Script](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                       const String Before = VarToStr(H->GetParam(0));
                       if (const String Proc = VarToStr(H->GetParam(1)); !Proc.empty()) Script.CallFunction(Proc);
                       return Variant(Before + u"|" + VarToStr(H->GetParam(0)));
                     });
    TksSysFunctions::OnShowMessage() = [&Output](const String& M) { Output += u"[" + M + u"] "; };
    Script.SetText(Text);
    if (!Script.Compile()) Output += u"compile error " + Script.ErrorPos() + u": " + Script.ErrorMsg();
    else RunFuzzScript(Script);
  } catch (const Exception& E) {
    Output += u"raised " + Utf8ToString(E.ClassName()) + u": " + E.Message();
  }
  TksSysFunctions::OnShowMessage() = [](const String&) {};
  ksSetFastPaths(Was);
  return WithoutHandleNumbers(StringToUtf8(Output));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  if (Size < 1) return 0;
  const char16_t* const Languages[] = {u"PascalScript", u"JScript", u"BasicScript", u"D++Ividaz"};
  const char16_t* Language = Languages[Data[0] % 4];
  const String Text = FuzzText(Data + 1, Size - 1);
  const std::string Fast = RunOnce(kfpAll, Language, Text);
  const std::string General = RunOnce(0, Language, Text);
  if (Fast != General) {
    std::fprintf(stderr, "fast paths: %s\ngeneral path: %s\n", Fast.c_str(), General.c_str());
    std::abort();
  }
  return 0;
}
