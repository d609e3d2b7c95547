// ProviderReadingZk.h - where a data driver's reading of its provider stands, as the driver keeps
// it through the changes it writes to the provider.
#pragma once

#include <optional>
#include <vector>

#include "gridlib/memtable/HeldRowsZk.h"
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
  // The reader's opening the reading stands on (TDataSet::Openings) and the reader's
  // parameter values then. A reader opened again under the reading (closed and opened, its
  // statement run again, refreshed) starts from its top: the reading goes on from there and
  // passes over the rows the consumer holds (Held, by key values). New parameter values make other
  // rows: the reading is then lost.
  unsigned Opening = 0;
  std::vector<Variant> Params;
  std::optional<THeldRowsZk> Held;
  std::vector<int> KeyColumns;  // the consumer's structure positions of Held's keys
  // The driver let go of the reader past its last row, or on NextRow (0-based; -1 not noted),
  // which a reader that tells of its rows' changes (a memory table) keeps following.
  bool PastEnd = false;
  int NextRow = -1;
  // The reader was opened again with other parameters, or could not be taken to its top: the
  // next read ends the reading with an error.
  bool Lost = false;
};

// Moves DataSet to Place. Past the rows (the row stood on was the last one, and was deleted):
// the reading goes past the end; a user of the provider stays where the delete left it.
void GoToProviderPlace(TDataSet* DataSet, const TProviderPlaceZk& Place, bool Reading);
