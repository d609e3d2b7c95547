// DM_MAINCatalogue.cpp - the data module's recipe costing and catalogue search and filter.
#include "app/DM_MAIN.h"

#include "app/AppDialogs.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

namespace {

// Colours are sorted by IND, then by name with the RU collation, then by ID. ID comes last so that
// colours with the same IND and name always appear in the same order, in both the list and the
// search results.
const char16_t kCatalogueOrder[] = u" ORDER BY IND, NM COLLATE RU, ID";

// Every parameter named in Names gets the same Value. This lets one quantity fill several
// placeholders of a query.
void SetParams(TADOQuery* Query, std::initializer_list<const char16_t*> Names,
               const Variant& Value) {
  for (const char16_t* Name : Names) Query->Parameters()->ParamByName(Name)->SetValue(Value);
}

void BindCondition(TADOQuery* Query, const TSqlCondition& Condition) {
  for (const auto& [Name, Value] : Condition.Params)
    Query->Parameters()->ParamByName(Name)->SetValue(Value);
}

// Holds the colour query's SQL text and each parameter's name and value. If a new filter fails to
// open, the list can be put back as it was.
struct TSavedQuery {
  String Sql;
  std::vector<std::pair<String, Variant>> Params;
};

TSavedQuery SaveQuery(TADOQuery* Query) {
  TSavedQuery Saved{Query->SQL()->Text(), {}};
  for (int I = 0; I < Query->Parameters()->Count(); ++I) {
    TParam* Param = Query->Parameters()->Items(I);
    Saved.Params.emplace_back(Param->Name(), Param->Value());
  }
  return Saved;
}

// Closes the query, then restores the saved text and parameter values. It does not reopen the
// query; the caller decides whether to.
void RestoreQuery(TADOQuery* Query, const TSavedQuery& Saved) {
  Query->Close();
  Query->SQL()->SetText(Saved.Sql);
  for (const auto& [Name, Value] : Saved.Params)
    Query->Parameters()->ParamByName(Name)->SetValue(Value);
}

}  // namespace

// ===== recipe costing =========================================================================

// The lines a costing leaves out because their link to the colour or product cannot be read,
// and the types and materials it shows empty because their key cannot be, are told with it.
void TDM::Calculate(const Variant& Quantity) {
  // Reopens all eight costing queries with the new quantity. It then reports faults for recipe
  // kinds 0 and 1 both, whichever mode is shown.
  SetQuantityParams(Quantity, true);
  for (const int Kind : {0, 1}) NoteStoredValueFaults(RecipeFaults(Kind, false));
}

void TDM::SetQuantityParams(const Variant& Quantity, bool Reopen) {
  struct TStep {
    TADOQuery* Query;
    std::initializer_list<const char16_t*> Params;
  };
  const TStep Steps[] = {
      {ColorRec1, {u"X11", u"X12", u"X2"}}, {ColorCost1, {u"X1", u"X2"}},
      {ColorRecA1, {u"X11", u"X12", u"X2"}}, {ColorCostA1, {u"X1", u"X2"}},
      {ColorRec2, {u"X"}}, {ColorCost2, {u"X"}}, {ColorRecA2, {u"X"}}, {ColorCostA2, {u"X"}}};
  for (const TStep& Step : Steps) {
    // With Reopen false, only the parameters change. The queries keep their current rows until
    // they are next opened.
    if (Reopen) Step.Query->Close();
    SetParams(Step.Query, Step.Params, Quantity);
    if (Reopen) Step.Query->Open();
  }
}

void TDM::SetCalcMode(TCalcMode Mode) {
  const bool Base = Mode == TCalcMode::BaseMass;
  DSColorRec->SetDataSet(Base ? ColorRec1 : ColorRec2);
  DSColorCost->SetDataSet(Base ? ColorCost1 : ColorCost2);
  DSColorRecA->SetDataSet(Base ? ColorRecA1 : ColorRecA2);
  DSColorCostA->SetDataSet(Base ? ColorCostA1 : ColorCostA2);
}

TCalcMode TDM::CalcMode() const {
  // The mode is read from DSColorRec alone. This relies on SetCalcMode always switching all four
  // sources together.
  return DSColorRec->DataSet() == ColorRec1 ? TCalcMode::BaseMass : TCalcMode::WholeVolume;
}

// ===== search and filter ======================================================================

void TDM::SetCatalogueFilter(const TSqlCondition& Condition) {
  // The colour shown, or 0 when the list is closed or empty. After reopening, Locate tries to
  // return to this colour.
  const Variant Id = Color->Active() && !Color->IsEmpty()
                         ? Variant(Color->FieldByName(u"ID")->AsInteger()) : Variant(0);
  const bool WasActive = Color->Active();
  const TSavedQuery Previous = SaveQuery(Color);
  Color->Close();
  Color->SQL()->SetText(u"SELECT * FROM DS_COLOR " +
                        (Condition.Empty() ? String() : u"WHERE " + Condition.Text) +
                        kCatalogueOrder);
  BindCondition(Color, Condition);
  // If the new filter cannot open, the old query comes back. When the list was open, it is
  // reopened at the same colour and the error is passed on.
  try {
    Color->Open();
  } catch (const Exception&) {
    RestoreQuery(Color, Previous);
    if (WasActive) {
      Color->Open();
      Color->Locate(u"ID", Id, TLocateOptions());
    }
    throw;
  }
  // A colour whose type or price cannot be read is left out whatever the panel says: told.
  NoteStoredValueFaults(MembershipFaults({Color}));
  Color->Locate(u"ID", Id, TLocateOptions());
}

bool TDM::TypeKeyReadable(const TCataloguePanel& Panel) {
  // Checks only apply when the type box is ticked with no type chosen. For example, with the box
  // ticked, the key empty and one type row whose ID cannot be read, the faults are reported and
  // the filter is not applied.
  if (!Panel.TypeChecked || !(Panel.TypeKey.IsNull() || Panel.TypeKey.IsEmpty()) ||
      !luCOLOR_TP->Active())
    return true;
  luCOLOR_TP->ReadAllRows();
  std::vector<TStoredValueFault> Faults;
  for (const TStoredValueFault& F : luCOLOR_TP->StoredValueFaults())
    if (SameText(F.Field, u"ID")) Faults.push_back(F);
  if (Faults.empty()) return true;
  NoteStoredValueFaults(Faults, true);
  return false;
}

void TDM::FilterCatalogue(const TCataloguePanel& Panel) {
  if (TypeKeyReadable(Panel)) SetCatalogueFilter(FilterCondition(Panel));
}

int TDM::SearchCatalogue(const TCataloguePanel& Panel) {
  if (Trim(Panel.CodeText).empty()) {
    // An empty code text returns 0 after a notice, without touching the list.
    ShowNotice(u"Не задано условие поиска", u"П о и с к");
    return 0;
  }
  const TSqlCondition Name = CodeCondition(Panel);
  if (Trim(Name.Text).empty() || !TypeKeyReadable(Panel)) return 0;
  const TSqlCondition Rest = RestCondition(Panel);
  // The list is filtered by the other conditions. The search then runs the name condition joined
  // with them, so every found colour is also in the list.
  SetCatalogueFilter(Rest);
  const int Count = RunColourSearch(Name, Rest);
  if (Count > 0) LocateFoundColour();
  return Count;
}

int TDM::RunColourSearch(const TSqlCondition& NameCondition, const TSqlCondition& Rest) {
  // With no name condition, the previous search results are counted again without rerunning the
  // query.
  if (NameCondition.Empty()) return ColorFind->Active() ? ColorFind->RecordCount() : 0;
  TSqlCondition Whole = NameCondition;
  Whole.AndWith(Rest);
  ColorFind->Close();
  ColorFind->SQL()->SetText(u"SELECT ID, NM FROM DS_COLOR WHERE " + Whole.Text +
                            kCatalogueOrder);
  BindCondition(ColorFind, Whole);
  ColorFind->Open();
  return ColorFind->RecordCount();
}

void TDM::LocateFoundColour() {
  Color->Locate(u"ID", ColorFind->FieldByName(u"ID")->Value(), TLocateOptions());
}

void TDM::NextFoundColour() {
  ColorFind->Next();
  // Past the last found colour, the search wraps back to the first.
  if (ColorFind->Eof()) ColorFind->First();
  LocateFoundColour();
}

// An empty condition drops the WHERE clause, so every colour is shown in catalogue order.
void TDM::CancelCatalogueFilter() { SetCatalogueFilter(TSqlCondition()); }
