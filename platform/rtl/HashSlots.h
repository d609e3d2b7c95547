// HashSlots.h - a hash table of values kept in one array, found by a hash the caller computes.
//
// The name indexes of components and report objects hold one entry per name for thousands of
// objects that a template load creates and a report clear frees. A node-based map allocates a
// node and a copy of the name for each; here an entry is a slot of the array, the name stays in
// the object that carries it, and the caller's Accept test compares it. Open addressing with
// linear probing, at most half full; removal shifts the following entries back, so no marks of
// removed entries slow later searches. Positions change when the table grows or an entry goes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class T>
class THashSlots {
public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  std::size_t Count() const { return FCount; }

  // The position of the first entry stored under Hash that Accept(const T&) takes, or npos.
  template <class F>
  std::size_t Find(std::size_t Hash, F&& Accept) const {
    if (FCount == 0) return npos;
    const std::size_t Key = KeyOf(Hash);
    for (std::size_t I = Home(Key);; I = (I + 1) & FMask) {
      const TSlot& Slot = FSlots[I];
      if (Slot.Key == 0) return npos;
      if (Slot.Key == Key && Accept(Slot.Value)) return I;
    }
  }

  T& operator[](std::size_t Pos) { return FSlots[Pos].Value; }
  const T& operator[](std::size_t Pos) const { return FSlots[Pos].Value; }

  // Stores Value under Hash (beside any others stored under it) and gives its position.
  std::size_t Add(std::size_t Hash, T Value) {
    if ((FCount + 1) * 2 > FSlots.size()) Grow();
    const std::size_t I = FreeSlot(KeyOf(Hash));
    FSlots[I].Key = KeyOf(Hash);
    FSlots[I].Value = std::move(Value);
    ++FCount;
    return I;
  }

  // Takes out the entry at Pos; each later entry of its run moves back into the gap when the
  // gap lies between the entry's home slot and where it stands.
  void RemoveAt(std::size_t Pos) {
    std::size_t Gap = Pos;
    for (std::size_t I = (Pos + 1) & FMask; FSlots[I].Key != 0; I = (I + 1) & FMask) {
      const std::size_t FromHome = (I - Home(FSlots[I].Key)) & FMask;
      if (FromHome >= ((I - Gap) & FMask)) {
        FSlots[Gap] = std::move(FSlots[I]);
        Gap = I;
      }
    }
    FSlots[Gap] = TSlot();
    --FCount;
  }

  // Calls Proc(const T&) for every entry, in no particular order.
  template <class F>
  void ForEach(F&& Proc) const {
    for (const TSlot& Slot : FSlots)
      if (Slot.Key != 0) Proc(Slot.Value);
  }

  // Takes out every entry and keeps the array: an index emptied and filled again to the same
  // size (a report cleared and loaded again) grows no more.
  void Clear() {
    if (FCount == 0) return;
    for (TSlot& Slot : FSlots) Slot = TSlot();
    FCount = 0;
  }

private:
  // Key 0 marks a free slot: stored keys are the hash with its lowest bit set.
  struct TSlot {
    std::size_t Key = 0;
    T Value{};
  };

  static std::size_t KeyOf(std::size_t Hash) { return Hash | 1; }
  // Fibonacci hashing: the multiplication spreads every bit of the key into the top bits.
  std::size_t Home(std::size_t Key) const {
    return static_cast<std::size_t>((static_cast<std::uint64_t>(Key) * 0x9E3779B97F4A7C15ull) >>
                                    FShift);
  }
  std::size_t FreeSlot(std::size_t Key) const {
    std::size_t I = Home(Key);
    while (FSlots[I].Key != 0) I = (I + 1) & FMask;
    return I;
  }

  void Grow() {
    std::vector<TSlot> Old = std::move(FSlots);
    const std::size_t Size = Old.empty() ? 16 : Old.size() * 2;
    FSlots = std::vector<TSlot>(Size);
    FMask = Size - 1;
    FShift = 64;
    for (std::size_t S = Size; S > 1; S >>= 1) --FShift;
    for (TSlot& Slot : Old)
      if (Slot.Key != 0) FSlots[FreeSlot(Slot.Key)] = std::move(Slot);
  }

  std::vector<TSlot> FSlots;
  std::size_t FMask = 0;
  unsigned FShift = 64;
  std::size_t FCount = 0;
};
