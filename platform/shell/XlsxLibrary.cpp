// XlsxLibrary.cpp - loading libxlsxwriter on first use.
#include "platform/shell/XlsxLibrary.h"

#include "platform/rtl/Exceptions.h"

const TXlsxLibrary& Xlsx() {
  static TXlsxLibrary Library;
  static bool Open = false;
  if (Open) return Library;
  TXlsxLibrary Table;
  std::string Why;
  if (!OpenLateLibrary("libxlsxwriter.so.4", {VORENTA_XLSX_FUNCTIONS(VORENTA_LATE_SLOT)}, Why))
    throw EInOutError(u"The workbook library cannot be loaded: " + Utf8ToString(Why));
  Library = Table;
  Open = true;
  return Library;
}
