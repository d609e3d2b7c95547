// MasterParams.cpp - TMasterParamsLink.
#include "platform/db/MasterParams.h"

#include "platform/db/DataSet.h"
#include "platform/rtl/Variants.h"

TMasterParamsLink::TMasterParamsLink(TDataSet* Detail, TParams* Params)
    : FDetail(Detail), FParams(Params) {}

bool TMasterParamsLink::ApplyMasterValues() {
  TDataSet* Master = DataSet();
  if (!Master || !Master->Active()) return false;
  std::vector<Variant> Values;
  for (int I = 0; I < FParams->Count(); ++I) {
    TParam* Param = FParams->Items(I);
    TField* Field = Master->FindField(Param->Name());
    if (!Field) {
      Values.push_back(Param->Value());
      continue;
    }
    Param->AssignFieldValue(Field, Field->AsVariant());
    Values.push_back(Param->Value());
  }
  // Before the first RememberRun, or once the parameter count has changed, the values always count
  // as different.
  if (!FHasRun || Values.size() != FLastValues.size()) return true;
  for (std::size_t I = 0; I < Values.size(); ++I) {
    // A parameter bound since the last run restricts the rows now, even to a Null it had.
    if (FParams->Items(int(I))->Bound() != FLastBound[I]) return true;
    // Null and Empty count as one value: a last run with Null and an Empty now compare equal, so
    // nothing re-runs.
    bool NullA = Values[I].IsNull() || Values[I].IsEmpty();
    bool NullB = FLastValues[I].IsNull() || FLastValues[I].IsEmpty();
    if (NullA != NullB || (!NullA && !VarSameValue(Values[I], FLastValues[I]))) return true;
  }
  return false;
}

// If this is never called after a run, FHasRun stays false and every master change re-runs the
// detail.
void TMasterParamsLink::RememberRun() {
  FLastValues.clear();
  FLastBound.clear();
  for (int I = 0; I < FParams->Count(); ++I) {
    FLastValues.push_back(FParams->Items(I)->Value());
    FLastBound.push_back(FParams->Items(I)->Bound());
  }
  FHasRun = true;
}

void TMasterParamsLink::MasterChanged() {
  if (!FDetail || !FDetail->Active()) return;
  if (ApplyMasterValues() && OnMasterChange) OnMasterChange();
}

void TMasterParamsLink::ActiveChanged() {
  if (Active()) FollowMaster();
}

// Only a null field makes the link follow the master; a change to one named field is ignored.
void TMasterParamsLink::RecordChanged(TField* Field) {
  if (Field == nullptr) FollowMaster();
}
