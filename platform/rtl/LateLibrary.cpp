// LateLibrary.cpp - opening a library on first use and looking up its functions.
#include "platform/rtl/LateLibrary.h"

#include <dlfcn.h>

bool OpenLateLibrary(const char* SoName, std::initializer_list<TLateSymbol> Symbols,
                     std::string& Why) {
  // RTLD_NOW resolves every symbol at once, so a missing dependency fails here rather than at a
  // later call.
  void* Handle = dlopen(SoName, RTLD_NOW | RTLD_LOCAL);
  if (!Handle) {
    const char* Error = dlerror();
    // dlerror may give null; the library name then stands as the reason.
    Why = Error ? Error : SoName;
    return false;
  }
  for (const TLateSymbol& Symbol : Symbols) {
    *Symbol.Slot = dlsym(Handle, Symbol.Name);
    if (!*Symbol.Slot) {
      Why = std::string(SoName) + " has no function " + Symbol.Name;
      // Slots filled before the missing function keep their pointers.
      dlclose(Handle);
      return false;
    }
  }
  return true;
}
