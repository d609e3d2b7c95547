// ProviderPositionZk.h - the place a data driver's provider stands on, kept through a change
// the driver makes on it: the record it stood on, or its end.
#pragma once

#include <vector>

#include "platform/db/DataSet.h"
#include "platform/rtl/Variants.h"

// Taken before the provider is moved for a change; the destructor brings the provider back.
// The driver reads on from this place, so:
// - a provider that stood past its last row stands there again (a row read before is not
//   read twice);
// - a provider whose bookmarks name row numbers, shifted by a row inserted, deleted or moved
//   above, comes back to its record, found next to the row the bookmark names.
class TProviderPositionZk {
public:
  explicit TProviderPositionZk(TDataSet* DataSet);
  ~TProviderPositionZk();
  TProviderPositionZk(const TProviderPositionZk&) = delete;
  TProviderPositionZk& operator=(const TProviderPositionZk&) = delete;

  // Whether Bookmark names the record the provider stood on (never true at the end).
  bool StoodOn(const TBookmark& Bookmark) const { return !FAtEnd && !FBookmark.empty() && Bookmark == FBookmark; }
  // The provider stays wherever the change leaves it (its record was deleted).
  void Drop() { FBookmark.clear(); }

private:
  void Restore();
  bool MoveOntoSaved(int Distance);
  std::vector<Variant> RecordValues() const;

  TDataSet* FDataSet;
  bool FAtEnd;
  TBookmark FBookmark;
  std::vector<Variant> FValues;
};
