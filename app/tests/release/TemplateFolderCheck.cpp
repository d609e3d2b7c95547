// TemplateFolderCheck.cpp - the template folder as the program users run compiles it: run with
// VORENTA_REPORT_TEMPLATES naming a folder, it must name none.
#include <cstdio>

#include "app/ReportTemplateFolder.h"

int main() {
  const String Folder = ReportTemplateFolder();
  if (Folder.empty()) return 0;
  std::fprintf(stderr, "the program users run would read report templates from %s\n",
               StringToUtf8(Folder).c_str());
  return 1;
}
