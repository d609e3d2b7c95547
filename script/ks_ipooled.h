// ks_ipooled.h - a base for the interpreter's small objects made by the thousand: variables,
// designators and their steps, expressions and their nodes, statements. Compiling a program
// makes tens of thousands of them, so they are taken from per-thread lists of blocks of their
// size (ks_ipooled.cpp) rather than from the general heap, at a fraction of its cost.
#pragma once

#include <cstddef>

class TksPooled {
public:
  static void* operator new(std::size_t Size);
  // Sized: a class deriving from this one deletes its objects through a virtual destructor
  // or as themselves, so the size is always the object's own.
  static void operator delete(void* Block, std::size_t Size) noexcept;
};

// The same blocks for a container's storage: a statement list or other small array made once
// per compiled element is taken from them rather than from the general heap.
template <class T>
struct TksPoolAllocator {
  using value_type = T;
  TksPoolAllocator() = default;
  template <class U>
  TksPoolAllocator(const TksPoolAllocator<U>&) noexcept {}
  T* allocate(std::size_t N) { return static_cast<T*>(TksPooled::operator new(N * sizeof(T))); }
  void deallocate(T* P, std::size_t N) noexcept { TksPooled::operator delete(P, N * sizeof(T)); }
  friend bool operator==(const TksPoolAllocator&, const TksPoolAllocator&) { return true; }
};
