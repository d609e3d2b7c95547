// LateLibrary.h - a shared library opened when first needed, its functions looked up by name: a
// program that never needs it starts without it and without the libraries it pulls in.
//
// A user lists the functions in an X-macro and keeps a table of pointers:
//
//   #define MY_FUNCTIONS(X) X(foo_open) X(foo_close)
//   struct TFooLibrary { MY_FUNCTIONS(VORENTA_LATE_POINTER) };
//   TFooLibrary Table;
//   OpenLateLibrary("libfoo.so.1", {MY_FUNCTIONS(VORENTA_LATE_SLOT)}, Why);  // fills Table
#pragma once

#include <initializer_list>
#include <string>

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
