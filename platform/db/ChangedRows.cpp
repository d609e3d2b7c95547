// ChangedRows.cpp - see ChangedRows.h.
#include "platform/db/ChangedRows.h"

#include "platform/classes/FirstFailure.h"
#include "platform/db/DataSet.h"

void FirstOfChangedRows(TDataSet* Set) {
  try {
    Set->First();
  } catch (...) {
    // Resync runs only when First raised, and RethrowAfter then passes First's error on.
    RethrowAfter([&] { Set->Resync({}); });
  }
}
