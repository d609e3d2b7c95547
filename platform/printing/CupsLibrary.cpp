// CupsLibrary.cpp - loading libcups on first use.
#include "platform/printing/CupsLibrary.h"

#include "platform/printing/CupsQueue.h"
#include "platform/rtl/LateLibrary.h"

// Every function named in VORENTA_CUPS_FUNCTIONS is looked up in libcups.so.2 on the first call,
// and the message below goes with EPrinterError when opening fails.
const TCupsLibrary& Cups() {
  return LateTable<TCupsLibrary, EPrinterError>(
      [](TCupsLibrary& Table, std::string& Why) {
        return OpenLateLibrary("libcups.so.2", {VORENTA_CUPS_FUNCTIONS(VORENTA_LATE_SLOT)}, Why);
      },
      u"The print system library cannot be loaded: ");
}
