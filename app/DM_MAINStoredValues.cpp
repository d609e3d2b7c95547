// DM_MAINStoredValues.cpp - the data module and values of the file their fields cannot hold:
// the queries read them as empty and report them; the module tells them in one box per action
// (a report over them too) and keeps a recipe holding one out of what is computed and written
// from it. Numbers so large that a figure computed from them overflows refuse the report or
// action whose figure it is, named the same way.
#include "app/DM_MAIN.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "app/AppDialogs.h"
#include "app/DM_MAIN_p.h"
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

namespace {

// The float fields of DataSet: the figures a report prints and sums.
std::vector<TField*> FloatFields(TDataSet* DataSet) {
  std::vector<TField*> Figures;
  for (int I = 0; I < DataSet->FieldCount(); ++I) {
    TField* Field = DataSet->Fields()->Fields(I);
    if (Field->DataType() == ftFloat || Field->DataType() == ftCurrency) Figures.push_back(Field);
  }
  return Figures;
}

// The first of Figures whose value in a row, or the sum of their sizes over the rows, is no
// number (then a total over some of the rows may be none); nullptr when there is none.
TField* OverflowingFigure(TDataSet* DataSet, const std::vector<TField*>& Figures) {
  if (Figures.empty() || DataSet->IsEmpty()) return nullptr;
  std::vector<double> Sizes(Figures.size());
  TField* Overflowing = nullptr;
  const TBookmark Mark = DataSet->GetBookmark();
  DataSet->DisableControls();
  for (DataSet->First(); !Overflowing && !DataSet->Eof(); DataSet->Next())
    for (size_t I = 0; I < Figures.size() && !Overflowing; ++I)
      if (!std::isfinite(Sizes[I] += std::fabs(Figures[I]->AsFloat()))) Overflowing = Figures[I];
  DataSet->GotoBookmark(Mark);
  DataSet->EnableControls();
  return Overflowing;
}

}  // namespace

std::vector<TStoredValueFault> dm_detail::OverflowFaults(TADOQuery* Query, TField* Figure) {
  std::vector<TStoredValueFault> Faults = Query->HugeValues();
  if (Faults.empty())  // no stored number is huge: the figure is all there is to name
    Faults.push_back({String(), Figure->FieldName(), String(), Variant::MakeNull(), ftFloat,
                      TStoredValueKind::Infinite});
  return Faults;
}

bool TDM::FiguresFinite(TADOQuery* Query, std::vector<TField*> Figures) {
  if (!Query->Active()) return true;
  if (Figures.empty()) Figures = FloatFields(Query);
  TField* Overflowing = OverflowingFigure(Query, Figures);
  // A calculated figure that overflowed was made empty as its row was fetched, its huge values
  // told: it is one too.
  std::vector<TStoredValueFault> Huge;
  std::copy_if(Query->StoredValueFaults().begin(), Query->StoredValueFaults().end(),
               std::back_inserter(Huge),
               [](const TStoredValueFault& F) { return F.Stored == TStoredValueKind::Huge; });
  if (!Overflowing && Huge.empty()) return true;
  NoteStoredValueFaults(Overflowing ? dm_detail::OverflowFaults(Query, Overflowing) : Huge, true);
  return false;
}
