// LateLibrary.h - a shared library opened when first needed, its functions looked up by name: a
// program that never needs it starts without it and without the libraries it pulls in.
//
// A user lists the functions in an X-macro and keeps a table of pointers:
//
//   #define MY_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct TFooLibrary { MY_FUNCTIONS(VORENTA_LATE_POINTER) };
//   TFooLibrary Table;
//   OpenLateLibrary("libfoo.so.1", {MY_FUNCTIONS(VORENTA_LATE_SLOT)}, Why);  // fills Table
//
// or, for a table kept for the whole process, LateTable below.
#pragma once

#include <initializer_list>
#include <string>

#include "platform/rtl/Types.h"

// A member of the table: a pointer of the function's own type, null until the library is open.
#define VORENTA_LATE_POINTER(Name) decltype(&::Name) Name = nullptr;
// The function's name and its member of the table named Table (in scope where this is used).
#define VORENTA_LATE_SLOT(Name) TLateSymbol{#Name, reinterpret_cast<void**>(&Table.Name)},

struct TLateSymbol {
  const char* Name;
  void** Slot;
};

// Opens the library SoName for good and fills every slot. When the library cannot be opened or
// lacks one of the functions, nothing is kept open, Why says which and the answer is false (the
// slots may then hold some of the functions: the caller drops the table).
bool OpenLateLibrary(const char* SoName, std::initializer_list<TLateSymbol> Symbols,
                     std::string& Why);

// The table Open fills (through OpenLateLibrary) at the first call that succeeds, kept for the
// process. While the library cannot be opened every call raises TError with Failure and the
// reason, and the next call tries again. Each caller passes its own lambda, so each has its
// own table:
//
//   const TFooLibrary& Foo() {
//     return LateTable<TFooLibrary, EFooError>(
//         [](TFooLibrary& Table, std::string& Why) {
//           return OpenLateLibrary("libfoo.so.1", {MY_FUNCTIONS(VORENTA_LATE_SLOT)}, Why);
//         },
//         u"The foo library cannot be loaded: ");
//   }
template <class TTable, class TError, class TOpen>
const TTable& LateTable(TOpen Open, const char16_t* Failure) {
  static const TTable Library = [&] {
    TTable Table;
    std::string Why;
    if (!Open(Table, Why)) throw TError(Failure + Utf8ToString(Why));
    return Table;
  }();
  return Library;
}
