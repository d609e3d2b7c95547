// DM_MAINStoredValues.cpp - the data module and values of the file their fields cannot hold:
// the queries read them as empty and report them; the module tells them in one box per action
// (a report over them too) and keeps a recipe holding one out of what is computed and written
// from it.
#include "app/DM_MAIN.h"

#include <algorithm>

#include "app/AppDialogs.h"
#include "app/StoredValueText.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

void TDM::NoteStoredValueFaults(const std::vector<TStoredValueFault>& Faults, bool Refused) {
  for (const TStoredValueFault& F : Faults)
    if (std::find(FStoredValueFaults.begin(), FStoredValueFaults.end(), F) ==
        FStoredValueFaults.end())
      FStoredValueFaults.push_back(F);
  FStoredValueRefused = FStoredValueRefused || Refused;
  if (FStoredValueBoxDue || FStoredValueFaults.empty() || !RunAfterAction) return;
  FStoredValueBoxDue = true;
  RunAfterAction([this, Alive = std::weak_ptr<int>(FAlive)] {
    if (!Alive.expired()) TellStoredValueFaults();
  });
}

void TDM::TellStoredValueFaults() {
  FStoredValueBoxDue = false;
  if (FStoredValueFaults.empty()) return;
  const String Text =
      StoredValueFaultText(Connection->DatabaseFileName(), FStoredValueFaults, FStoredValueRefused);
  FStoredValueFaults.clear();
  FStoredValueRefused = false;
  ShowAppError(Text);
}

std::vector<TStoredValueFault> TDM::RecipeFaults(int Kind, bool Row) const {
  std::vector<TStoredValueFault> Faults;
  TADOQuery* const Main[] = {ColorRec1, ColorRec2, ColorCost1, ColorCost2};
  TADOQuery* const Alternative[] = {ColorRecA1, ColorRecA2, ColorCostA1, ColorCostA2};
  for (TADOQuery* Query : Kind == 0 ? Main : Alternative) {
    if (!Query->Active()) continue;
    Faults.insert(Faults.end(), Query->StoredValueFaults().begin(), Query->StoredValueFaults().end());
    for (const auto& More : {MembershipFaults({Query}), LookupKeyFaults(Query)})
      Faults.insert(Faults.end(), More.begin(), More.end());
  }
  if (Row && Color->Active() && !Color->IsEmpty()) {
    const Variant Id = Color->FieldByName(u"ID")->Value();
    for (const TStoredValueFault& F : Color->StoredValueFaults())
      if (!F.KeyValue.IsNull() && F.KeyValue == Id) Faults.push_back(F);
  }
  return Faults;
}

std::vector<TStoredValueFault> TDM::MembershipFaults(
    std::initializer_list<TADOQuery*> Queries) const {
  std::vector<TStoredValueFault> Faults;
  for (TADOQuery* Query : Queries)
    for (TStoredValueFault& F : Query->MembershipFaults())
      if (std::find(Faults.begin(), Faults.end(), F) == Faults.end()) Faults.push_back(std::move(F));
  return Faults;
}

std::vector<TStoredValueFault> TDM::LookupKeyFaults(TADOQuery* Query) const {
  std::vector<TStoredValueFault> Faults;
  if (!Query->Active()) return Faults;
  for (int I = 0; I < Query->FieldCount(); ++I) {
    TField* Field = Query->Fields()->Fields(I);
    auto* List = dynamic_cast<TADOQuery*>(Field->LookupDataSet());
    TField* Key = Query->FindField(Field->KeyFields());
    if (Field->FieldKind() != fkLookup || !List || !List->Active() || !Key) continue;
    List->ReadAllRows();
    std::vector<TStoredValueFault> ListKeys;
    for (const TStoredValueFault& F : List->StoredValueFaults())
      if (SameText(F.Field, Field->LookupKeyFields())) ListKeys.push_back(F);
    std::vector<Variant> Values;
    if (ListKeys.empty() || !Query->GetFieldColumn(Key, Values)) continue;
    const bool Unfound = std::any_of(Values.begin(), Values.end(), [&](const Variant& V) {
      return !V.IsNull() &&
             List->Lookup(Field->LookupKeyFields(), V, Field->LookupResultField()).IsNull();
    });
    if (Unfound) Faults.insert(Faults.end(), ListKeys.begin(), ListKeys.end());
  }
  return Faults;
}

void TDM::RefuseOverMembers(std::initializer_list<TADOQuery*> Queries) const {
  std::vector<TStoredValueFault> Faults = MembershipFaults(Queries);
  if (!Faults.empty()) throw EADOStoredValue(std::move(Faults));
}

// The rows a report leaves out because a value deciding whether they belong cannot be read
// are told with those it reads as empty.
void TDM::NoteReportFaults(std::initializer_list<TADOQuery*> Queries, bool OrderRow) {
  std::vector<TStoredValueFault> Faults = MembershipFaults(Queries);
  for (TADOQuery* Query : Queries)
    for (const TStoredValueFault& F : LookupKeyFaults(Query)) Faults.push_back(F);
  for (TADOQuery* Query : Queries) {
    if (!Query->Active()) continue;
    Faults.insert(Faults.end(), Query->StoredValueFaults().begin(), Query->StoredValueFaults().end());
  }
  if (OrderRow && Ord->Active() && !Ord->IsEmpty()) {
    const Variant Id = Ord->FieldByName(u"ID")->Value();
    for (const TStoredValueFault& F : Ord->StoredValueFaults())
      if (!F.KeyValue.IsNull() && F.KeyValue == Id) Faults.push_back(F);
  }
  NoteStoredValueFaults(Faults);
}
