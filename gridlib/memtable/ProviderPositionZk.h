// ProviderPositionZk.h - the place a data driver's provider stands on, kept through a change
// the driver makes on it: the record it stood on, or its end.
#pragma once

#include "gridlib/memtable/ProviderReadingZk.h"
#include "platform/db/DataSet.h"

// Taken before the provider is moved for a change; the destructor brings the provider back.
// The place is kept as a row number, moved by the change itself: the row the changed record
// leaves and the row it lands on (a sorted provider puts an edited or inserted record wherever
// its order says). So the provider comes back to the record it stood on, or past its last row
// when it stood there.
//
// The driver reads on from this place. A record the consumer holds that lands past it would
// be read a second time: its row goes into the driver's list of rows held ahead, which the
// reading passes over. A provider without record numbers comes back by its bookmark. A reading
// place the provider cannot be brought back to (a handler of its raised) is left to the driver
// to reach before it reads on.
class TProviderPositionZk {
public:
  // Reading: the driver's reading of the provider, kept in step with the change; nullptr when
  // the provider is not being read.
  explicit TProviderPositionZk(TDataSet* DataSet, TProviderReadingZk* Reading = nullptr);
  ~TProviderPositionZk();
  TProviderPositionZk(const TProviderPositionZk&) = delete;
  TProviderPositionZk& operator=(const TProviderPositionZk&) = delete;

  // The provider stands on the record the change takes from its row (to edit or delete it).
  void Leaving();
  // After the change is posted (or refused): whether the provider shows the record and stands
  // on it. A record the provider's filter or restriction hides, or takes away on the post,
  // leaves its rows as a delete does, and the provider stands on another record.
  bool Arrived();

private:
  TProviderPlaceZk Place() const { return {FAtEnd, FRow, FBookmark}; }
  // The provider's current row, or -1 (no record numbers: the place is then kept by bookmark).
  int CurrentRow();
  int ChangedRow();

  TDataSet* FDataSet;
  TProviderReadingZk* FReading;
  std::vector<int>* FHeldAhead;
  bool FAtEnd;
  int FCount = 0;  // the rows the provider shows with the changed record among them
  int FRow = -1;  // the row stood on (the row count at the end); -1: by bookmark
  bool FFollow = false;  // the change moves the record stood on
  TBookmark FBookmark;  // for a provider whose record numbers fail
};
