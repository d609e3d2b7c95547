// SharedReport.h - the one report a fuzz target reads its inputs into.
#pragma once

#include "report/core/vqrClass.h"

// Made once, as the program reloads its reports' templates: making a report fills its script's
// table of every bound class and routine (each method's declaration parsed), some 20 ms, while
// reading and saving a template takes well under one. Loading replaces what the previous input
// left.
inline TvqrReport& FuzzReport() {
  static TvqrReport* Report = new TvqrReport(nullptr);
  return *Report;
}

// Registers the report classes and keeps the report from asking the user anything.
inline void StartSharedReport() {
  RegisterReportClasses();
  FuzzReport().EngineOptions()->SetNewSilentMode(simSilent);
}
