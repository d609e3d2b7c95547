// vqrXMLItemPool.h - TvqrXMLItemPool, where the engine's XML items live.
//
// A page store holds one item per printed object: tens of thousands for a long report, each
// about a hundred bytes. Taken one by one from the general heap, every few dozen of them
// touch a fresh page of memory, and each fresh page costs the process a fault. The pool hands
// out item slots from blocks of 2 MB reserved at 2 MB boundaries: memory is touched only as
// slots are first used, so a few items cost a few pages; a second and later block is advised
// to the kernel for huge pages, so a long report faults once per block instead of once per
// 4 KB. A block whose items are all freed is given back (one empty block is kept).
//
// Off (SetEnabled(false), and always in sanitizer builds so leaks stay visible) the slots
// come from the general heap; items from either side may be freed at any time.
#pragma once

#include <cstddef>

class TvqrXMLItemPool {
public:
  // A slot of Size bytes (the size of an item; any other size goes to the general heap).
  static void* Allocate(std::size_t Size);
  static void Free(void* Slot, std::size_t Size);

  static bool Enabled();
  static void SetEnabled(bool Value);

  // --- for tests ----------------------------------------------------------------------------
  static constexpr std::size_t BlockSize = std::size_t{2} << 20;
  // Blocks held (in use or kept empty), and slots handed out and not freed.
  static std::size_t BlockCount();
  static std::size_t LiveCount();
};
