// ProviderReadingZk.h - where a data driver's reading of its provider stands, as the driver keeps
// it through the changes it writes to the provider.
#pragma once

#include <optional>
#include <vector>

#include "platform/db/DBConsts.h"
#include "platform/rtl/Variant.h"

class TDataSet;

// A place on the provider: past its last row, on a 0-based row, or, for a provider without
// record numbers (Row -1), on the record a bookmark names.
struct TProviderPlaceZk {
  bool AtEnd = false;
  int Row = -1;
  TBookmark Bookmark;
};

struct TProviderReadingZk {
  // Rows on or past the reading place whose records the consumer holds already (a change moved
  // them there), ascending: the reading passes over them.
  std::vector<int> HeldAhead;
  // The place a change could not bring the provider back to, because a handler of the
  // provider's raised on the way: the provider goes there before it is read or changed again.
  std::optional<TProviderPlaceZk> Unreached;
  // The reader's opening the reading stands on (TDataSet::Openings), and where it stood when
  // the driver last let go of it: the 0-based row to read next (PastEnd; Unknown without
  // record numbers, or when not noted since the last read) and that row's data values by
  // field name. A reader closed and opened again under the reading starts at its top: the
  // reading goes on from that row only when the reopened reader shows the same values there.
  static constexpr int Unknown = -1, PastEnd = -2;
  unsigned Opening = 0;
  int NextRow = Unknown;
  std::vector<std::pair<String, Variant>> NextValues;
  // The reopened reader did not show the row the reading had reached: the next read ends the
  // reading with an error.
  bool Lost = false;
};

// Moves DataSet to Place. Past the rows (the row stood on was the last one, and was deleted):
// the reading goes past the end; a user of the provider stays where the delete left it.
void GoToProviderPlace(TDataSet* DataSet, const TProviderPlaceZk& Place, bool Reading);
