// DM_MAIN_p.h - helpers shared by the data module's own sources only; not part of its API.
#pragma once

#include <initializer_list>
#include <vector>

#include "app/DM_MAIN.h"
#include "platform/db/DataSet.h"
#include "platform/rtl/Variant.h"
#include "platform/sqlite/ADODB.h"

namespace dm_detail {

// Restores a flag when the scope ends, whatever ends it.
class TFlagGuard {
public:
  TFlagGuard(bool& Flag, bool Value) : FFlag(Flag), FSaved(Flag) { Flag = Value; }
  ~TFlagGuard() { FFlag = FSaved; }
  TFlagGuard(const TFlagGuard&) = delete;
  TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
  bool& FFlag;
  bool FSaved;
};

// Runs Work in one transaction of Connection: committed when it ends normally, rolled back
// (after dropping the pending edits of Pending) when it raises. The failure of Work is the one
// the user reads: one in undoing it never takes its place.
template <class F>
void RunInTransaction(TADOConnection* Connection, std::initializer_list<TDataSet*> Pending,
                      F&& Work) {
  Connection->BeginTrans();
  try {
    Work();
  } catch (...) {
    try {
      for (TDataSet* DataSet : Pending)
        if (DataSet->Active() && IsDataSetEditing(DataSet)) DataSet->Cancel();
    } catch (...) {
      // The rollback below still runs; Work's failure is the one raised.
    }
    try {
      Connection->RollbackTrans();
    } catch (...) {
      // The connection's count of levels is right whatever the rollback met; Work's failure is
      // the one raised.
    }
    throw;
  }
  Connection->CommitTrans();
}

// Whether DataSet is open and holds a row a command can act on.
inline bool HasRows(TDataSet* DataSet) { return DataSet->Active() && !DataSet->IsEmpty(); }

// Closes and opens each of DataSets in turn.
inline void Reopen(std::initializer_list<TDataSet*> DataSets) {
  for (TDataSet* DataSet : DataSets) {
    DataSet->Close();
    DataSet->Open();
  }
}

// A combo box's or dialog's key as an integer: Null and Empty give 0.
inline Integer KeyOrZero(const Variant& Key) {
  return Key.IsNull() || Key.IsEmpty() ? 0 : Key.AsInteger();
}

// The stored values a figure of Query that came out no number was computed from: the huge
// numbers the query reads in the rows it reaches, or Figure itself when none is huge.
std::vector<TStoredValueFault> OverflowFaults(TADOQuery* Query, TField* Figure);

}  // namespace dm_detail
