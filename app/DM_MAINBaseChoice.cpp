// DM_MAINBaseChoice.cpp - the data module's base choice: a colour's recipe takes another
// product as its base, and the colour's price per kilogram is computed again from the recipe
// as written. Both, with the colour's row, are written in one transaction or not at all.
#include "app/DM_MAIN.h"

#include <algorithm>

#include "app/DM_MAIN_p.h"
#include "platform/classes/Strings.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

using namespace dm_detail;

namespace {

// The list Color's lookup field keyed on BaseField takes its products from; nullptr if none.
TADOQuery* BaseList(TDataSet* Color, TField* BaseField) {
  for (int I = 0; I < Color->FieldCount(); ++I) {
    TField* Field = Color->Fields()->Fields(I);
    if (Field->Lookup() && SameText(Field->KeyFields(), BaseField->FieldName()))
      return dynamic_cast<TADOQuery*>(Field->LookupDataSet());
  }
  return nullptr;
}

}  // namespace

// The values the colour's price is computed from, as the recipe Recipe now holds them: every
// line's amount and product and the product's price, and the links deciding which lines and
// products those are (anywhere in their tables: such a row may be one of them). Shown names
// (a type or material the recipe shows empty) play no part in the price.
std::vector<TStoredValueFault> TDM::BasePriceFaults(const String& Recipe) const {
  TADOQuery Inputs(nullptr);
  Inputs.SetConnection(Connection);
  Inputs.SQL()->SetText(u"SELECT cr.RID, cr.COLOR_ID, cr.LKM_REC_ID, cr.AM, lr.ID, lr.PRICE1 FROM " +
                        Recipe + u" cr LEFT JOIN DS_LKM_REC lr ON lr.ID = cr.LKM_REC_ID "
                        u"WHERE cr.COLOR_ID = :ID");
  Inputs.Parameters()->ParamByName(u"ID")->SetValue(Color->FieldByName(u"ID")->Value());
  Inputs.Open();
  Inputs.ReadAllRows();
  std::vector<TStoredValueFault> Faults = Inputs.MembershipFaults();
  for (const TStoredValueFault& F : Inputs.StoredValueFaults())
    if (std::find(Faults.begin(), Faults.end(), F) == Faults.end()) Faults.push_back(F);
  return Faults;
}

void TDM::OnBaseChange(TADOCommand* Command, TADOQuery* RecA, TADOQuery* RecB, TADOQuery* Price,
                       const char16_t* PriceField, TField* BaseField) {
  // Posting the colour asks its controls to write what they hold: the base box gives the field
  // its value again, which runs this once more from inside the write under way (see
  // FWritingFieldChange).
  if (FRestoringBase || FWritingFieldChange) return;
  TFlagGuard Writing(FWritingFieldChange, true);
  const bool Main = RecA == ColorRec1;
  try {
    // "No product" chosen from a list that leaves out products whose key or group cannot be
    // read (an emptied list gives nothing else) may not be what the user meant.
    if (TADOQuery* List = BaseList(Color, BaseField); BaseField->IsNull() && List)
      if (auto Faults = List->MembershipFaults(); !Faults.empty())
        throw EADOStoredValue(std::move(Faults));
    RunInTransaction(Connection, {}, [&] {
      Command->Parameters()->ParamByName(u"ColorID")->SetValue(Color->FieldByName(u"ID")->Value());
      Command->Parameters()->ParamByName(u"LkmRecID")->SetValue(
          Variant(BaseField->IsNull() ? 0 : BaseField->AsInteger()));
      Command->SetPrepared(true);
      Command->Execute();
      Reopen({Price});
      // A value read as empty would price the colour as if it were 0; a price that overflowed
      // is none.
      std::vector<TStoredValueFault> Faults = BasePriceFaults(Main ? u"DS_COLOR_REC" : u"DS_COLOR_REC_A");
      Faults.insert(Faults.end(), Price->StoredValueFaults().begin(), Price->StoredValueFaults().end());
      if (!Faults.empty()) throw EADOStoredValue(std::move(Faults));
      Color->FieldByName(PriceField)->SetValue(Price->FieldByName(u"PRICE1")->Value());
      Color->Post();
    });
  } catch (...) {
    // Nothing was written: the window shows the colour's base and recipe as the file has them.
    if (IsDataSetEditing(Color)) {
      TFlagGuard Guard(FRestoringBase, true);
      BaseField->SetValue(BaseField->OldValue());
    }
    Reopen({RecA, RecB, Price});
    throw;
  }
  Color->Edit();
  Reopen({RecA, RecB});
  // What the recipe shows empty is told; the price did not depend on it.
  NoteStoredValueFaults(RecipeFaults(Main ? 0 : 1, false));
}
