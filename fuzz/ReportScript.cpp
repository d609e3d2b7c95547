// ReportScript.cpp - fuzz target: a small report whose script is the input, prepared twice.
//
// The first line names the language (PascalScript, JScript, BasicScript or D++Ividaz; any
// other line means PascalScript and belongs to the script). The report prints three records
// through a master data band and a text object, both with script event procedures, so that a
// script is compiled, its main program run and its procedures called from the engine; the
// second preparation runs over what the first left. The window bindings are registered (forms
// and dialogs a script makes get no answer), and the run-line hook stops a script that runs
// too long, as a host does.
#include <memory>

#include "fuzz/FuzzTarget.h"
#include "platform/controls/Controls.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassRTTI.h"
#include "report/core/vqrEngine.h"
#include "script/ks_iinterpreter.h"
#include "script/ks_isysrtti.h"
#include "scriptui/ks_iformsrtti.h"

namespace {

struct TScriptedReport {
  TvqrReport Report{nullptr};
  explicit TScriptedReport(const String& Language, const String& Script) {
    Report.EngineOptions()->SetNewSilentMode(simSilent);
    Report.SetScriptLanguage(Language);
    Report.ScriptText()->SetText(Script);
    auto* Page = new TvqrReportPage(&Report);
    Page->SetName(u"Page1");
    Page->SetPaperSize(9);
    auto* Data = new TvqrMasterData(Page);
    Data->SetName(u"MasterData1");
    Data->SetBounds(0, 40, 700, 20);
    Data->SetRowCount(3);
    Data->SetOnBeforePrint(u"MasterData1OnBeforePrint");
    auto* Memo = new TvqrMemoView(Data);
    Memo->SetName(u"Memo1");
    Memo->SetBounds(0, 0, 300, 20);
    Memo->SetText(u"[Line#] [Value]");
    Memo->SetOnBeforePrint(u"Memo1OnBeforePrint");
    int Lines = 0;
    Report.Script()->SetOnRunLine([Lines](TksScript* Sender, const String&, const String&) mutable {
      if (++Lines > 5000) Sender->Terminate();
    });
  }
};

// The language the first line names, and the script after it.
void SplitInput(const String& Text, String& Language, String& Script) {
  const size_t Eol = Text.find(u'\n');
  String First = Text.substr(0, Eol);
  if (!First.empty() && First.back() == u'\r') First.pop_back();
  for (const char16_t* Name : {u"PascalScript", u"JScript", u"BasicScript", u"D++Ividaz"})
    if (First == Name) {
      Language = Name;
      Script = Eol == String::npos ? String() : Text.substr(Eol + 1);
      return;
    }
  Language = u"PascalScript";
  Script = Text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitControls();
  ksRegisterUIModules();
  vqrModuleInitialize();
  vqrEngineModuleInitialize();
  vqrRegisterClassRTTI();
  TksSysFunctions::OnShowMessage() = [](const String&) {};
  // Every dialog a script opens is refused with an error, and a modal form closes at once.
  SetDialogService(std::make_unique<TTestDialogAnswerer>());
  TCustomForm::SetModalHookForTests([](TCustomForm* Form) { Form->SetModalResult(mrCancel); });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return FuzzRun([&] {
    String Language, Script;
    SplitInput(FuzzText(Data, Size), Language, Script);
    TScriptedReport R(Language, Script);
    R.Report.PrepareReport(true);
    R.Report.PrepareReport(true);
  });
}
