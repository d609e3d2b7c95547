// IndexSetAside.h - runs work that removes many entries with an owner's index set aside.
//
// The name indexes of components and report objects are built on demand. Freeing thousands of
// objects would take each out of the index one by one; instead the index leaves its owner while
// the work runs (lookups meanwhile search the plain lists, or build a new index) and comes back
// afterwards, also when the work throws, refilled with what is left and keeping its memory. An
// index a lookup built meanwhile stays, and the one set aside goes.
#pragma once

#include <memory>
#include <utility>

template <class Index, class Work, class Refill>
void WithIndexSetAside(std::unique_ptr<Index>& Slot, Work&& DoWork, Refill&& Fill) {
  struct TGiveBack {
    std::unique_ptr<Index>& Slot;
    std::unique_ptr<Index> Kept;
    Refill& Fill;
    ~TGiveBack() {
      if (!Kept || Slot) return;
      Fill(*Kept);
      Slot = std::move(Kept);
    }
  } GiveBack{Slot, std::move(Slot), Fill};
  std::forward<Work>(DoWork)();
}
