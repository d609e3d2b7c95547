// ks_inamelookups.h - names a compile looked up lately, found again without a search.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/rtl/Types.h"

class TksScript;
class TksCustomVariable;

// Each entry keeps a name as it is spelt, the script it was looked up in, what the search found
// there, and the count of name changes then (TksScript::NamesGeneration): it holds while no
// script's names have changed since. The same name spelt otherwise, or a long one, is searched.
class TksNameLookups {
public:
  TksCustomVariable* Find(const TksScript* S, std::u16string_view Name, std::uint64_t Generation) const {
    if (Name.empty() || Name.size() > kLongest) return nullptr;
    const TEntry& E = FEntries[SlotOf(Name)];
    if (E.S != S || E.Generation != Generation || E.Size != Name.size()) return nullptr;
    for (size_t i = 0; i < Name.size(); ++i)
      if (E.Name[i] != Name[i]) return nullptr;
    return E.Found;
  }
  void Note(const TksScript* S, std::u16string_view Name, std::uint64_t Generation, TksCustomVariable* Found) {
    if (Name.empty() || Name.size() > kLongest) return;
    TEntry& E = FEntries[SlotOf(Name)];
    E.S = S;
    E.Generation = Generation;
    E.Found = Found;
    E.Size = static_cast<std::uint8_t>(Name.size());
    std::copy(Name.begin(), Name.end(), E.Name);
  }

private:
  static constexpr size_t kLongest = 12;
  static constexpr size_t kSlots = 16;
  // Odd factors: one-character names, the most common, each take their own slot.
  static size_t SlotOf(std::u16string_view Name) {
    return (Name[0] * 7u + Name.back() * 2u + Name.size()) % kSlots;
  }
  struct TEntry {
    const TksScript* S = nullptr;
    std::uint64_t Generation = 0;  // never a count TksScript gives
    TksCustomVariable* Found = nullptr;
    std::uint8_t Size = 0;
    Char Name[kLongest];
  };
  TEntry FEntries[kSlots];
};
