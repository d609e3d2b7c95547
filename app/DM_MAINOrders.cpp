// DM_MAINOrders.cpp - the data module's orders: numbering, putting colours into orders, the
// totals of order colours, repricing and deletions.
#include "app/DM_MAIN.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/AppDialogs.h"
#include "app/DM_MAIN_p.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

using namespace dm_detail;

namespace {

const char16_t kNoQuantity[] = u"Не указано количество для расчета состава!";
const char16_t kNoOrderChosen[] = u"Заказ не выбран";
const char16_t kNoCostRow[] =
    u"Для цвета нет расчета состава в этом режиме: цвет не внесен в заказ";

// One above the highest number of an order. SQL's MAX takes a number its field cannot hold
// (text, bytes, one beyond 32 bits: the query tells it and reads it as empty) for the highest:
// the numbers the field holds count then, so new orders can still be taken. Raises when the
// highest of them leaves no number after it: the box says so and the action stops (Abort).
Integer NextOrderNumber(TADOQuery* QOrd) {
  Reopen({QOrd});
  if (QOrd->IsEmpty()) return 1;
  Variant Highest = QOrd->FieldByName(u"MaxNum")->Value();  // Null counts as 0
  if (!QOrd->StoredValueFaults().empty()) {
    TADOQuery Numbers(nullptr);
    Numbers.SetConnection(QOrd->Connection());
    Numbers.SQL()->SetText(u"SELECT MAX(NUM) FROM DR_ORD WHERE typeof(NUM) = 'integer' "
                           u"AND NUM BETWEEN -2147483648 AND 2147483647");
    Numbers.Open();
    Highest = Numbers.Fields()->Fields(0)->Value();
  }
  const Int64 Last = Highest.IsNull() ? 0 : Highest.AsInt64();
  if (Last >= INT32_MAX) {
    ShowAppError(u"Номер заказа " + IntToStr(Last) + u" наибольший из возможных: следующего "
                 u"номера нет, заказ не создан. Исправьте номера заказов.");
    Abort();
  }
  return static_cast<Integer>(Last + 1);
}

// Writes the order colour's amount and average price from its lines' sums. An average that
// overflows (a cost of huge prices over an amount near 0) is none: nothing is written, and the
// stored values it came from are returned.
std::vector<TStoredValueFault> SetAverage(TDataSet* OrdTop, TADOQuery* Sums) {
  const double Amount = Sums->FieldByName(u"SAM")->AsFloat();
  const double Cost = Sums->FieldByName(u"SCOST")->AsFloat();
  const double Price = Amount == 0 ? 0.0 : Cost / Amount;
  if (!std::isfinite(Price)) return OverflowFaults(Sums, Sums->FieldByName(u"SCOST"));
  OrdTop->Edit();
  OrdTop->FieldByName(u"AM")->SetAsFloat(Amount);
  OrdTop->FieldByName(u"PRICE")->SetAsFloat(Price);
  OrdTop->Post();
  return {};
}

}  // namespace

// An order appended anywhere (the order grid too) is numbered and dated as CreateOrder does.
// An order deleted anywhere else than DeleteCurrentOrder (the order grid's own delete) goes
// through it, so its colours, lines and extra payments leave with it in one transaction; the
// plain delete that reached here is then stopped silently.
void TDM::WireOrderRules() {
  Ord->SetBeforePost([this](TDataSet* D) {
    if (D->State() != dsInsert) return;
    if (D->FieldByName(u"NUM")->IsNull())
      D->FieldByName(u"NUM")->SetAsInteger(NextOrderNumber(QOrd));
    if (D->FieldByName(u"DT")->IsNull()) D->FieldByName(u"DT")->SetAsDateTime(Date());
  });
  Ord->SetBeforeDelete([this](TDataSet*) {
    if (FDeletingOrder) return;
    DeleteCurrentOrder();
    Abort();
  });
  // An order colour is made only by putting a colour into an order (a row typed or pasted
  // into the colours grid would have no order, colour or amount); an extra payment only
  // under an order. Both are refused quietly.
  OrdTop->SetBeforeInsert([this](TDataSet*) {
    if (!FPuttingColour) Abort();
  });
  OrdRec3->SetBeforeInsert([this](TDataSet*) {
    if (!HasRows(Ord) || Ord->FieldByName(u"ID")->IsNull()) Abort();
  });
}

void TDM::CreateOrder() {
  const Integer Number = NextOrderNumber(QOrd);
  Ord->Append();
  Ord->FieldByName(u"DT")->SetAsDateTime(Date());
  Ord->FieldByName(u"NUM")->SetAsInteger(Number);
  Ord->Post();
}

bool TDM::CanPutIntoOrder(const Variant& Quantity) {
  const bool Given = !Quantity.IsNull() && !Quantity.IsEmpty() && Quantity.AsDouble() > 0;
  if (!Given) {
    ShowNotice(kNoQuantity, String());
    return false;
  }
  return RecipeReadable();
}

// A colour whose row or recipe holds a value read as empty is not put into an order: its lines
// would carry amounts and prices computed as if the value were 0.
bool TDM::RecipeReadable() {
  const std::vector<TStoredValueFault> Faults = RecipeFaults(RecipeKind, true);
  if (Faults.empty()) return true;
  NoteStoredValueFaults(Faults, true);
  return false;
}

TPutOutcome TDM::OrderDialogOk(int Kind, const Variant& OrderKey) {
  const Integer Key = Kind == 1 ? 0 : KeyOrZero(OrderKey);
  if (Kind != 1 && Key <= 0) {
    ShowNotice(kNoOrderChosen, String());
    return TPutOutcome::Stay;
  }
  return AddColourToOrder(Kind, Key) ? TPutOutcome::Put : TPutOutcome::Refused;
}

bool TDM::AddColourToOrder(int Kind, Integer OrderId) {
  TDataSet* Cost = (RecipeKind == 0 ? DSColorCost : DSColorCostA)->DataSet();
  TDataSet* Lines = (RecipeKind == 0 ? DSColorRec : DSColorRecA)->DataSet();
  if (!RecipeReadable()) return false;
  if (!Cost->Active() || Cost->IsEmpty()) {
    ShowNotice(kNoCostRow, String());
    return false;
  }
  TFlagGuard Guard(OrderLineAutoRecalc, false);
  TFlagGuard Putting(FPuttingColour, true);
  bool Put = false;
  try {
    RunInTransaction(Connection, {OrdRec, OrdTop, Ord}, [&] {
      if (Kind == 1) {
        CreateOrder();
      } else if (!Ord->Locate(u"ID", Variant(OrderId), TLocateOptions())) {
        return;
      }
      Put = true;
      const Variant OrdId = Ord->FieldByName(u"ID")->Value();
      OrdTop->Append();
      OrdTop->FieldByName(u"ORD_ID")->SetValue(OrdId);
      OrdTop->FieldByName(u"COLOR")->SetValue(Color->FieldByName(u"COLOR")->Value());
      OrdTop->FieldByName(u"COLOR_ID")->SetAsInteger(Color->FieldByName(u"ID")->AsInteger());
      OrdTop->FieldByName(u"PRICE")->SetAsFloat(
          Color->FieldByName(RecipeKind == 0 ? u"PRICE1" : u"PRICE1A")->AsFloat());
      OrdTop->FieldByName(u"AM")->SetAsFloat(Cost->FieldByName(u"SUM_AMX")->AsFloat());
      OrdTop->FieldByName(u"RECEPT_ID")->SetAsInteger(RecipeKind);
      OrdTop->Post();
      const Variant TopId = OrdTop->FieldByName(u"TID")->Value();
      for (Lines->First(); !Lines->Eof(); Lines->Next()) {
        OrdRec->Append();
        OrdRec->FieldByName(u"ORD_ID")->SetValue(OrdId);
        OrdRec->FieldByName(u"ORD_TOP_ID")->SetValue(TopId);
        for (const char16_t* Name : {u"COLOR_ID", u"LKM_ID", u"LKM_REC_ID"})
          OrdRec->FieldByName(Name)->SetAsInteger(Lines->FieldByName(Name)->AsInteger());
        const double Amount = Lines->FieldByName(u"AMX")->AsFloat();
        OrdRec->FieldByName(u"AM0")->SetAsFloat(Amount);
        OrdRec->FieldByName(u"AM")->SetAsFloat(Amount);
        OrdRec->FieldByName(u"PRICE")->SetAsFloat(Lines->FieldByName(u"PRICE1")->AsFloat());
        OrdRec->Post();
      }
    });
  } catch (...) {
    // The rolled-back rows must not stay on screen.
    Reopen({Ord, OrdTop, OrdRec, OrdTopSums, OrdSums});
    throw;
  }
  // The order may be the one shown before: its details do not re-run on their own when the
  // order list comes back to the same key, so they are reopened here, masters first.
  Reopen({Ord});
  Ord->First();
  Reopen({OrdTop, OrdRec, OrdRec3, OrdTopSums, OrdSums, OrdRecSums});
  return Put;
}

void TDM::ReopenOrderTotals() { Reopen({OrdTopSums, OrdSums, OrdRecSums}); }

// A line read as empty, or holding text SQL sums as 0, makes the order colour's sums those of
// its other lines: the colour keeps its totals then, and the lines are told. So does a line
// whose link to its order colour cannot be read: it may be one of the colour's.
std::vector<TStoredValueFault> TDM::ColourSumsFaults() {
  std::vector<TStoredValueFault> Faults = MembershipFaults({OrdRecSums});
  Faults.insert(Faults.end(), OrdRec->StoredValueFaults().begin(), OrdRec->StoredValueFaults().end());
  Faults.insert(Faults.end(), OrdRecSums->StoredValueFaults().begin(),
                OrdRecSums->StoredValueFaults().end());
  return Faults;
}

bool TDM::ColourSumsWhole() {
  std::vector<TStoredValueFault> Faults = ColourSumsFaults();
  if (Faults.empty()) return true;
  // Sums that overflowed on huge numbers: the action is undone whole (its lines' new prices
  // too), naming them.
  const bool Overflowed = std::any_of(Faults.begin(), Faults.end(), [](const TStoredValueFault& F) {
    return F.Stored == TStoredValueKind::Huge;
  });
  if (Overflowed) throw EADOStoredValue(std::move(Faults));
  NoteStoredValueFaults(Faults);
  return false;
}

// A post writes only the fields that differ from the row as it was read, so an order colour
// read before another program changed its amount or price would keep the file's figure wherever
// it equals the one read, beside the other figure written from the lines: the colours are read
// again first. A figure their fields cannot hold is not written over (the box said it stays
// until corrected); those of the current colour (WholeOrder: of every colour of the order) are
// returned.
std::vector<TStoredValueFault> TDM::ReadOrderColourFigures(bool WholeOrder) {
  std::vector<TStoredValueFault> Faults;
  if (!HasRows(OrdTop)) return Faults;
  OrdTop->Refresh();
  OrdTop->ReadAllRows();
  const Variant Tid = OrdTop->FieldByName(u"TID")->Value();
  for (const TStoredValueFault& F : OrdTop->StoredValueFaults())
    if ((SameText(F.Field, u"AM") || SameText(F.Field, u"PRICE")) &&
        (WholeOrder || (!F.KeyValue.IsNull() && F.KeyValue == Tid)))
      Faults.push_back(F);
  return Faults;
}

// Refused (EADOStoredValue) when a figure would be written from a set of lines that may not be
// the colour's whole set, over a figure its field cannot hold, or as no number.
void TDM::UpdateOrderColourTotals() {
  ReopenOrderTotals();
  // No lines to sum may be lines whose link to the colour cannot be read: asked first.
  std::vector<TStoredValueFault> Faults = ColourSumsFaults();
  if (Faults.empty() && OrdRecSums->IsEmpty()) return;
  const Variant Tid = OrdTop->FieldByName(u"TID")->Value();
  if (Faults.empty()) Faults = ReadOrderColourFigures(false);
  // Read again, the colour may be no longer the order's: its link to it cannot be read.
  if (Faults.empty() && (OrdTop->IsEmpty() || OrdTop->FieldByName(u"TID")->Value() != Tid)) {
    Faults = MembershipFaults({OrdTop});
    if (Faults.empty())
      throw EDatabaseError(u"Цвет заказа удалён из базы данных в другой копии программы: "
                           u"ничего не записано. Данные обновлены.");
  }
  if (Faults.empty()) Faults = SetAverage(OrdTop, OrdRecSums);
  if (!Faults.empty()) throw EADOStoredValue(std::move(Faults));
}

// The line's amount or price and the totals of its order colour are written together or not at
// all: refused, the line shows what the file holds again.
void TDM::OnOrderLineChange() {
  if (!OrderLineAutoRecalc || FWritingFieldChange) return;
  TFlagGuard Writing(FWritingFieldChange, true);
  try {
    RunInTransaction(Connection, {OrdRec, OrdTop}, [&] {
      OrdRec->Post();
      UpdateOrderColourTotals();
      RefuseLineMovedAway();
    });
  } catch (...) {
    for (TDataSet* DataSet : {OrdTop, OrdRec})
      if (DataSet->Active() && !IsDataSetEditing(DataSet)) DataSet->Refresh();
    ReopenOrderTotals();
    throw;
  }
  OrdRec->Edit();
}

// The totals just written are those of the colour shown. Another copy of the program may have
// moved the line to another colour, or to one no longer in the file, since it was read: its own
// colour's totals would then miss the figure typed. Refused; the post writes only the fields
// typed, so the file still has the line where the other copy put it.
void TDM::RefuseLineMovedAway() {
  TADOQuery Line(nullptr);
  Line.SetConnection(Connection);
  Line.SQL()->SetText(u"SELECT 1 FROM DR_ORD_REC WHERE RID = :Rid AND ORD_TOP_ID = :Tid");
  Line.Parameters()->ParamByName(u"Rid")->SetValue(OrdRec->FieldByName(u"RID")->Value());
  Line.Parameters()->ParamByName(u"Tid")->SetValue(OrdTop->FieldByName(u"TID")->Value());
  Line.Open();
  if (Line.IsEmpty())
    throw EDatabaseError(u"Строка заказа перенесена к другому цвету в другой копии программы: "
                         u"ничего не записано. Данные обновлены.");
}

void TDM::RecalculateOrderPrices() {
  TFlagGuard Guard(OrderLineAutoRecalc, OrderLineAutoRecalc);
  if (!OrderPricesReadable()) return;
  // The colours' totals are written from their lines: a line (or an order colour) that may
  // be one of them but cannot be said to be stops the whole repricing, before any price changes.
  RefuseOverMembers({OrdTop, OrdRecSums});
  if (auto Faults = ReadOrderColourFigures(true); !Faults.empty())
    throw EADOStoredValue(std::move(Faults));
  try {
    RunInTransaction(Connection, {OrdTop}, [&] {
      CRecalcOrdPrice->Parameters()->ParamByName(u"OrdId")->SetValue(
          Ord->FieldByName(u"ID")->Value());
      CRecalcOrdPrice->SetPrepared(true);
      CRecalcOrdPrice->Execute();
      ReopenOrderTotals();
      Reopen({OrdRec});
      for (OrdTop->First(); !OrdTop->Eof(); OrdTop->Next()) {
        if (OrdRecSums->IsEmpty() || !ColourSumsWhole()) continue;
        if (auto Faults = SetAverage(OrdTop, OrdRecSums); !Faults.empty())
          throw EADOStoredValue(std::move(Faults));
      }
    });
  } catch (...) {
    Reopen({OrdTop, OrdRec, OrdTopSums, OrdSums, OrdRecSums});
    throw;
  }
  Reopen({OrdTop});
}

// The price-list prices the current order's lines take when repriced: a price its field
// cannot hold would be written into the lines (or leave them at their old price unsaid), one
// whose product with a line's amount overflows gives the line no sum, and prices whose cost
// over a colour's amount (near 0) overflows give the colour no average price. Only this
// order's products count: a bad price elsewhere stops no other order.
bool TDM::OrderPricesReadable() {
  if (!HasRows(Ord)) return true;
  auto Lines = [this](const String& Sql) {
    auto Query = std::make_unique<TADOQuery>(nullptr);
    Query->SetConnection(Connection);
    Query->SQL()->SetText(Sql);
    Query->Parameters()->ParamByName(u"OrdId")->SetValue(Ord->FieldByName(u"ID")->Value());
    Query->Open();
    Query->ReadAllRows();
    return Query;
  };
  const String Priced =
      u" FROM DR_ORD_REC r JOIN DS_LKM_REC lr ON lr.ID = r.LKM_REC_ID WHERE r.ORD_ID = :OrdId";
  const auto Prices = Lines(u"SELECT lr.ID, lr.PRICE1" + Priced);
  if (!Prices->StoredValueFaults().empty()) {
    NoteStoredValueFaults(Prices->StoredValueFaults(), true);
    return false;
  }
  // A line's amount that cannot be read stops no repricing: its colour's totals are kept then.
  const auto Costs = Lines(u"SELECT lr.PRICE1 * r.AM AS COST" + Priced);
  if (!FiguresFinite(Costs.get(), {Costs->FieldByName(u"COST")})) return false;
  const auto Averages = Lines(
      u"SELECT SUM(COALESCE(lr.PRICE1, r.PRICE) * r.AM) / SUM(r.AM) AS PRICE FROM DR_ORD_REC r "
      u"LEFT JOIN DS_LKM_REC lr ON lr.ID = r.LKM_REC_ID WHERE r.ORD_ID = :OrdId "
      u"AND r.COLOR_ID <> 0 GROUP BY r.ORD_TOP_ID");
  return FiguresFinite(Averages.get(), {Averages->FieldByName(u"PRICE")});
}

bool TDM::DeleteOrderColour() {
  if (!HasRows(OrdTop)) return false;
  if (!AskYesNo(u"Удалить цвет из заказа?", String())) return false;
  RunInTransaction(Connection, {OrdTop}, [&] {
    COrdRecColorDel->Parameters()->ParamByName(u"OrdTopId")->SetValue(
        OrdTop->FieldByName(u"TID")->Value());
    COrdRecColorDel->SetPrepared(true);
    COrdRecColorDel->Execute();
    OrdTop->Delete();
  });
  Reopen({OrdRec, OrdTopSums, OrdSums});
  return true;
}

bool TDM::DeleteOrder() {
  if (!HasRows(Ord)) return false;
  if (!AskYesNo(u"Удалить заказ?", String())) return false;
  DeleteCurrentOrder();
  return true;
}

void TDM::DeleteCurrentOrder() {
  {
    TFlagGuard Guard(FDeletingOrder, true);
    RunInTransaction(Connection, {Ord}, [&] {
      const Variant Id = Ord->FieldByName(u"ID")->Value();
      for (TADOCommand* Command : {COrdRecDel, COrdTopDel}) {
        Command->Parameters()->ParamByName(u"OrdId")->SetValue(Id);
        Command->SetPrepared(true);
        Command->Execute();
      }
      Ord->Delete();
    });
  }
  Reopen({OrdTop, OrdRec, OrdRec3});
}

bool TDM::DeleteExtraPayment() {
  if (!HasRows(OrdRec3)) return false;
  if (!AskYesNo(u"Удалить строку?", String())) return false;
  OrdRec3->Delete();
  return true;
}
