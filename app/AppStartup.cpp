// AppStartup.cpp - the libraries' starts and ends and the creation of the program's windows.
#include "app/AppStartup.h"

#include "app/ABOUT.h"
#include "app/AppReports.h"
#include "app/DM_MAIN.h"
#include "app/SA_Find.h"
#include "app/SA_Main.h"
#include "app/SA_OrdAdd.h"
#include "app/SD_LKMRec.h"
#include "app/SD_NewMat.h"
#include "platform/classes/Filer.h"
#include "platform/controls/ActnList.h"
#include "platform/controls/Buttons.h"
#include "platform/controls/ComCtrls.h"
#include "platform/controls/DataModule.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Forms.h"
#include "platform/controls/Mask.h"
#include "platform/controls/PostedCalls.h"
#include "platform/controls/WinApi.h"
#include "platform/controls/Menus.h"
#include "platform/controls/StdCtrls.h"
#include "platform/db/DBRegister.h"
#include "platform/dbctrls/DBCtrls.h"
#include "platform/graphics/Graphics.h"
#include "gridlib/grid/DBGridZkModule.h"
#include "gridlib/toolkit/ToolkitModule.h"
#include "report/output/vqrOutputModule.h"
#include "scriptui/ks_iformsrtti.h"

#include <memory>

namespace {
int StartCount = 0;
bool ReportOutputStarted = false;   // by the first report command since AppStartup

// The data module's reports, made by the first report command: the report engine and its
// output side (class registrations, texts, the adapters) took some 2 MB at start-up that a
// session without a report never needed.
class TReportsOnFirstUse : public IAppReports {
public:
  explicit TReportsOnFirstUse(TDM* Module) : FModule(Module) {}

  TAppReports& Engine() {
    if (!FEngine) {
      if (!ReportOutputStarted) {
        vqrOutputModuleInitialize();
        ReportOutputStarted = true;
      }
      FEngine = std::make_unique<TAppReports>(FModule);
    }
    return *FEngine;
  }
  void SetAdapterDataSet(const String& Adapter, TDataSet* DataSet) override {
    Engine().SetAdapterDataSet(Adapter, DataSet);
  }
  void PrepareReport(const String& Report, bool ClearLastReport) override {
    Engine().PrepareReport(Report, ClearLastReport);
  }
  void ShowReport(const String& Report, bool ClearLastReport) override {
    Engine().ShowReport(Report, ClearLastReport);
  }
  void Print(const String& Report) override { Engine().Print(Report); }
  TPdfExportResult ExportPdf(const String& Report, const String& DefaultPath,
                             const String& FileName) override {
    return Engine().ExportPdf(Report, DefaultPath, FileName);
  }

private:
  TDM* FModule;
  std::unique_ptr<TAppReports> FEngine;
};

std::unique_ptr<TReportsOnFirstUse> Reports;
}  // namespace

void AppStartup() {
  if (StartCount++ > 0) return;
  // The platform: graphics objects, the standard controls, menus and actions, datasets.
  RegisterGraphicsClasses();
  RegisterStdCtrlsClasses();
  RegisterExtCtrlsClasses();
  RegisterComCtrlsClasses();
  RegisterButtonsClasses();
  RegisterMaskClasses();
  RegisterMenusClasses();
  RegisterDialogsClasses();
  RegisterClasses({TActionList::ClassInfo(), TAction::ClassInfo(), TDataModule::ClassInfo()});
  RegisterDBClasses();
  RegisterDBCtrlsClasses();
  InitControls();
  // The control toolkit and its editors; the report engine with its output side.
  ToolkitModuleInitialize();
  DBGridZkModuleInitialize();
  // The script engine's window-system modules (forms, dialogs, graphics) for report scripts;
  // the report engine itself starts with the first report.
  ksRegisterUIModules();
  // The application.
  RegisterAppClasses();
}

void AppShutdown() {
  if (StartCount == 0 || --StartCount > 0) return;
  if (ReportOutputStarted) vqrOutputModuleFinalize();
  ReportOutputStarted = false;
  DBGridZkModuleFinalize();
  ToolkitModuleFinalize();
}

void CreateAppWindows() {
  Application->CreateForm<TSAMAIN>();
  Application->CreateForm<TAboutBox>();
  DM = new TDM(Application);
  // Values of the file read as empty during an action are told once it has ended: when the
  // loop has nothing left to do, on its next round (a box's own loop must not run inside the
  // wait for events). A click whose press read them may not have been released yet: its
  // capture ends, or every later click would go to the control pressed.
  DM->RunAfterAction = [](std::function<void()> Tell) {
    Application->CallWhenIdle([Tell = std::move(Tell)] {
      PostCall([Tell] {
        if (GetCapture()) ReleaseCapture();
        if (DM) Tell();
      });
    });
  };
  Application->CreateForm<TSDNewMat>();
  Application->CreateForm<TSAFind>();
  Application->CreateForm<TSAOrdAdd>();
  Application->CreateForm<TSDLKMREC>();
  CheckGlobalFixups();
  DM->StartDirectory = SAMAIN->StartDirectory;
  Reports = std::make_unique<TReportsOnFirstUse>(DM);
  DM->Reports = Reports.get();
}

TAppReports* AppReportEngine() { return Reports ? &Reports->Engine() : nullptr; }

void DestroyAppWindows() {
  if (DM) DM->Reports = nullptr;
  Reports.reset();
  delete SDLKMREC;
  delete SAOrdAdd;
  delete SAFind;
  delete SDNewMat;
  delete DM;
  delete AboutBox;
  delete SAMAIN;
  if (Application) Application->SetMainForm(nullptr);
}
