// vqrCast.h - casts between report classes through the type registry.
//
// dynamic_cast compares type names along the class graph, and reading a template or a
// prepared page asks for the kind of every object and sub-object, many times over. A class
// declared with VORENTA_CLASS answers from its registry record instead. An object of a class
// without a record of its own answers through its nearest registered ancestor, which derives
// from T exactly when the object does, so the result is the one dynamic_cast gives. Interfaces
// that are not registry classes still need dynamic_cast.
#pragma once

#include <typeinfo>

#include "platform/classes/Object.h"
#include "platform/classes/TypeRegistry.h"

// The class test is inlined: the engine asks it several times per object and record.
template <class T>
T* vqrAs(TObject* Obj) {
  return Obj && Obj->ClassType()->InheritsFrom(T::ClassInfo()) ? static_cast<T*>(Obj) : nullptr;
}

template <class T>
const T* vqrAs(const TObject* Obj) {
  return Obj && Obj->ClassType()->InheritsFrom(T::ClassInfo()) ? static_cast<const T*>(Obj)
                                                                 : nullptr;
}

// dynamic_cast for a class without a record of its own (the band engine, the page store): an
// object of exactly that class, the usual case, is answered without walking the class graph.
template <class T, class U>
T* vqrDynamicAs(U* Obj) {
  if (!Obj) return nullptr;
  if (typeid(*Obj) == typeid(T)) return static_cast<T*>(Obj);
  return dynamic_cast<T*>(Obj);
}
