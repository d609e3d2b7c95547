// TrackedItems.cpp - the item list that tells its control where its items went.
#include "platform/controls/TrackedItems.h"

#include <algorithm>
#include <numeric>

void TItemMoves::Follow(std::vector<bool>& Flags, int Count) const {
  std::vector<bool> Now(static_cast<size_t>(std::max(Count, 0)), false);
  for (size_t I = 0; I < Flags.size(); ++I) {
    if (!Flags[I]) continue;
    const int N = NewIndex(static_cast<int>(I));
    if (N >= 0 && N < Count) Now[static_cast<size_t>(N)] = true;
  }
  Flags.swap(Now);
}

template <class F>
void TTrackedItems::Tracked(TItemMoves Moves, F&& Change) {
  // A change that raises, or changes nothing, tells nothing.
  struct TReset {
    TItemMoves& Pending;
    ~TReset() { Pending = TItemMoves(); }
  } const Reset{FPending};
  FPending = std::move(Moves);
  Change();
}

void TTrackedItems::Changed() {
  if (FPending.NewIndex) {
    const TItemMoves Moves = std::move(FPending);
    FPending = TItemMoves();
    if (FMoved) FMoved(Moves);
  }
  TStringList::Changed();
}

void TTrackedItems::Inserted(int At, const std::function<void()>& Change) {
  Tracked({[At](int I) { return I < At ? I : I + 1; }}, Change);
}

void TTrackedItems::InsertObject(int Index, const String& S, TObject* AObject) {
  Inserted(Index, [&] { TStringList::InsertObject(Index, S, AObject); });
}

int TTrackedItems::AddObject(const String& S, TObject* AObject) {
  // Where the list puts it: its place in a sorted list, else the end (a duplicate that a
  // sorted list ignores or refuses changes nothing, so tells nothing).
  int At = Count();
  if (Sorted()) Find(S, At);
  int Result = -1;
  Inserted(At, [&] { Result = TStringList::AddObject(S, AObject); });
  return Result;
}

void TTrackedItems::Delete(int Index) {
  Tracked({[Index](int I) { return I < Index ? I : I == Index ? -1 : I - 1; }},
          [&] { TStringList::Delete(Index); });
}

void TTrackedItems::Clear() {
  Tracked({[](int) { return -1; }}, [this] { TStringList::Clear(); });
}

void TTrackedItems::Exchange(int Index1, int Index2) {
  Tracked({[Index1, Index2](int I) { return I == Index1 ? Index2 : I == Index2 ? Index1 : I; }, true},
          [&] { TStringList::Exchange(Index1, Index2); });
}

void TTrackedItems::Move(int CurIndex, int NewIndex) {
  Tracked({[CurIndex, NewIndex](int I) {
             if (I == CurIndex) return NewIndex;
             if (CurIndex < NewIndex && I > CurIndex && I <= NewIndex) return I - 1;
             if (CurIndex > NewIndex && I >= NewIndex && I < CurIndex) return I + 1;
             return I;
           },
           true},
          [&] { TStringList::Move(CurIndex, NewIndex); });
}

void TTrackedItems::CustomSort(const TStringListSortCompare& Compare) {
  if (Sorted() || Count() < 2) return TStringList::CustomSort(Compare);
  // The list sorts stably with the same comparison: the same order, found here first.
  std::vector<int> Order(static_cast<size_t>(Count()));
  std::iota(Order.begin(), Order.end(), 0);
  std::stable_sort(Order.begin(), Order.end(), [&](int A, int B) { return Compare(this, A, B) < 0; });
  std::vector<int> NewOf(Order.size());
  for (size_t K = 0; K < Order.size(); ++K) NewOf[static_cast<size_t>(Order[K])] = static_cast<int>(K);
  Tracked({[NewOf = std::move(NewOf)](int I) {
             return I >= 0 && I < int(NewOf.size()) ? NewOf[static_cast<size_t>(I)] : -1;
           },
           true},
          [&] { TStringList::CustomSort(Compare); });
}
