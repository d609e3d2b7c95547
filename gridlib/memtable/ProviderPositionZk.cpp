// ProviderPositionZk.cpp - TProviderPositionZk: the provider's row followed through a change,
// and the provider brought back to it.
#include "gridlib/memtable/ProviderPositionZk.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"

TProviderPositionZk::TProviderPositionZk(TDataSet* DataSet, TProviderReadingZk* Reading)
    : FDataSet(DataSet),
      FReading(Reading),
      FHeldAhead(Reading ? &Reading->HeldAhead : nullptr),
      FAtEnd(DataSet->Active() && DataSet->Eof()) {
  if (!DataSet->Active()) return;
  FCount = DataSet->RecordCount() + 1;
  FRow = FAtEnd ? DataSet->RecordCount() : CurrentRow();
  if (!FAtEnd) FBookmark = DataSet->Bookmark();
}

TProviderPositionZk::~TProviderPositionZk() {
  try {
    if (FDataSet->Active()) GoToProviderPlace(FDataSet, Place(), FReading != nullptr);
  } catch (const Exception&) {
    // The change was made. A user of the provider finds it where the handler left it; the
    // reading goes back to its place before it reads on.
    if (FReading) FReading->Unreached = Place();
  }
}

int TProviderPositionZk::CurrentRow() {
  const int No = FDataSet->RecNo();
  return No > 0 ? No - 1 : -1;
}

// The row of the record changed while the place is kept by row numbers; -1, and the place kept
// by bookmark from here on, when the provider gives none.
int TProviderPositionZk::ChangedRow() {
  if (FRow < 0) return -1;
  const int Row = CurrentRow();
  if (Row < 0) FRow = -1;
  return Row;
}

// The rows below the one left move up and the place moves with its record. A record stood on
// is its user's: it is followed to the row it lands on, and when it is deleted its follower
// comes onto its row. The reading stands on no record the consumer holds, but on a row held
// ahead: that one leaves, and the reading goes on from its follower.
void TProviderPositionZk::Leaving() {
  --FCount;
  const int Row = ChangedRow();
  if (Row < 0) return;
  FFollow = Row == FRow && !FAtEnd && !FHeldAhead;
  if (Row < FRow) --FRow;
  if (!FHeldAhead) return;
  std::vector<int>& Ahead = *FHeldAhead;
  Ahead.erase(std::remove(Ahead.begin(), Ahead.end(), Row), Ahead.end());
  for (int& R : Ahead)
    if (R > Row) --R;
}

// A record landing on or above the place pushes it down; one landing below it is held ahead.
// One row fewer than with the record: the post took it out of the rows (the provider moved to
// another record), and it is followed no further.
bool TProviderPositionZk::Arrived() {
  if (FDataSet->Active() && FDataSet->RecordCount() == FCount - 1) return false;
  const int Row = ChangedRow();
  if (Row < 0) return true;
  if (FHeldAhead)
    for (int& R : *FHeldAhead)
      if (R >= Row) ++R;
  if (FFollow) {
    FRow = Row;
  } else if (Row <= FRow) {
    ++FRow;
  } else if (FHeldAhead) {
    FHeldAhead->insert(std::lower_bound(FHeldAhead->begin(), FHeldAhead->end(), Row), Row);
  }
  return true;
}

// Last leaves the end flag set: the driver reads from a provider that stands past its last row
// only when it stood there before the change.
void GoToProviderPlace(TDataSet* D, const TProviderPlaceZk& Place, bool Reading) {
  if (Place.AtEnd) {
    D->Last();
    return;
  }
  if (Place.Row < 0) {
    if (!Place.Bookmark.empty() && D->BookmarkValid(Place.Bookmark)) D->GotoBookmark(Place.Bookmark);
    return;
  }
  if (Place.Row < D->RecordCount())
    D->SetRecNo(Place.Row + 1);
  else if (Reading)
    D->Last();
}
