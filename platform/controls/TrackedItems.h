// TrackedItems.h - the item list of a list control that tells the control where its items went,
// so that what the control keeps by position (the selection, the item index, the first item
// shown) follows its items through inserts, deletes, moves, exchanges, sorts and clears.
#pragma once

#include <functional>
#include <vector>

#include "platform/classes/Strings.h"

// Where the item that was at an index before a change is after it: its new index, or -1 when
// it went. Reordered: the items only changed places (a move, an exchange, a sort).
struct TItemMoves {
  std::function<int(int OldIndex)> NewIndex;
  bool Reordered = false;
  // Index (-1: none) after the change.
  int Follow(int Index) const { return Index >= 0 ? NewIndex(Index) : Index; }
  // Flags by item (the old count of them), moved to their items' places among Count.
  void Follow(std::vector<bool>& Flags, int Count) const;
};

class TTrackedItems : public TStringList {
public:
  // Moved runs within each change that moves items, before OnChange fires.
  explicit TTrackedItems(std::function<void(const TItemMoves&)> Moved) : FMoved(std::move(Moved)) {}

  void InsertObject(int Index, const String& S, TObject* AObject) override;
  int AddObject(const String& S, TObject* AObject) override;
  void Delete(int Index) override;
  void Clear() override;
  void Exchange(int Index1, int Index2) override;
  void Move(int CurIndex, int NewIndex) override;
  void CustomSort(const TStringListSortCompare& Compare) override;

protected:
  void Changed() override;

private:
  // Runs Change with Moves told to the control when it changes the list.
  template <class F>
  void Tracked(TItemMoves Moves, F&& Change);
  void Inserted(int At, const std::function<void()>& Change);
  std::function<void(const TItemMoves&)> FMoved;
  TItemMoves FPending;
};
