// CupsLibrary.cpp - loading libcups on first use.
#include "platform/printing/CupsLibrary.h"

#include <dlfcn.h>

#include "platform/printing/CupsQueue.h"

const TCupsLibrary& Cups() {
  static TCupsLibrary Library;
  static void* Handle = nullptr;
  if (Handle) return Library;
  void* Opened = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!Opened) {
    const char* Why = dlerror();
    throw EPrinterError(u"The print system library cannot be loaded: " +
                        Utf8ToString(Why ? Why : "libcups.so.2"));
  }
  TCupsLibrary Loaded;
  bool Complete = true;
#define VORENTA_CUPS_LOAD(Name)                                                  \
  Loaded.Name = reinterpret_cast<decltype(Loaded.Name)>(dlsym(Opened, #Name)); \
  Complete = Complete && Loaded.Name;
  VORENTA_CUPS_FUNCTIONS(VORENTA_CUPS_LOAD)
#undef VORENTA_CUPS_LOAD
  if (!Complete) {
    dlclose(Opened);
    throw EPrinterError(u"The print system library lacks functions the program needs");
  }
  Library = Loaded;
  Handle = Opened;
  return Library;
}
