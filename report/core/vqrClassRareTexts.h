// vqrClassRareTexts.h - texts that nearly every report object leaves empty (hints, URLs,
// script event names, aliases...), held in one block the object allocates at the first
// non-empty value instead of a String member each. A large template walks every object on
// each save, clear and load, so bytes that are almost never used cost time there.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "platform/rtl/Types.h"

// The empty text an unset slot reads as; lives as long as the program. A variable rather
// than a function's static, so reading it takes no guard: views read unset slots several
// times per record. (Not constinit: clang does not take libstdc++'s string as a constant.)
inline const String GvqrEmptyText{};
inline const String& vqrEmptyText() { return GvqrEmptyText; }

template <std::size_t N>
class TvqrRareTexts {
public:
  // The stored text, or the empty text. The reference stays valid until the owner goes:
  // the block, once allocated, is never moved or freed before it.
  const String& Get(std::size_t Slot) const { return FTexts ? (*FTexts)[Slot] : vqrEmptyText(); }
  void Set(std::size_t Slot, const String& Value) {
    if (!FTexts) {
      if (Value.empty()) return;
      FTexts = std::make_unique<std::array<String, N>>();
    }
    (*FTexts)[Slot] = Value;
  }

private:
  std::unique_ptr<std::array<String, N>> FTexts;
};
