// XlsxLibrary.cpp - loading libxlsxwriter on first use.
#include "platform/shell/XlsxLibrary.h"

#include "platform/rtl/Exceptions.h"

// Each function named in VORENTA_XLSX_FUNCTIONS is looked up in libxlsxwriter.so.4. A failure
// raises EInOutError starting with the given text.
const TXlsxLibrary& Xlsx() {
  return LateTable<TXlsxLibrary, EInOutError>(
      [](TXlsxLibrary& Table, std::string& Why) {
        return OpenLateLibrary("libxlsxwriter.so.4", {VORENTA_XLSX_FUNCTIONS(VORENTA_LATE_SLOT)}, Why);
      },
      u"The workbook library cannot be loaded: ");
}
