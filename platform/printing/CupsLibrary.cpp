// CupsLibrary.cpp - loading libcups on first use.
#include "platform/printing/CupsLibrary.h"

#include "platform/printing/CupsQueue.h"
#include "platform/rtl/LateLibrary.h"

const TCupsLibrary& Cups() {
  static TCupsLibrary Library;
  static bool Open = false;
  if (Open) return Library;
  TCupsLibrary Table;
  std::string Why;
  if (!OpenLateLibrary("libcups.so.2", {VORENTA_CUPS_FUNCTIONS(VORENTA_LATE_SLOT)}, Why))
    throw EPrinterError(u"The print system library cannot be loaded: " + Utf8ToString(Why));
  Library = Table;
  Open = true;
  return Library;
}
