// ReportTemplateFolder.h - where a test build of the program reads report templates from.
#pragma once

#include "platform/rtl/SysUtils.h"

// The folder named by VORENTA_REPORT_TEMPLATES, from which a test build reads a template
// "<report>.xml" in place of the built-in one (a test's own layout). Empty in the program users
// run: it reads only its own reports, whatever its environment holds.
String ReportTemplateFolder();
