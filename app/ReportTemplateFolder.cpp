// ReportTemplateFolder.cpp - the test builds' folder of report templates.
#include "app/ReportTemplateFolder.h"

#include <cstdlib>

String ReportTemplateFolder() {
#ifdef VORENTA_TEST_BUILD
  const char* Folder = std::getenv("VORENTA_REPORT_TEMPLATES");
  if (Folder && *Folder) return Utf8ToString(Folder);
#endif
  return String();
}
