// Tests of the data module over a sample database where another program wrote text into a
// number or date column: each action that meets the value tells it once, naming the file, the
// table, the row and the field; the rest of the data stays usable and nothing computed from
// the value is written.
#include "app/DM_MAIN.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>

#include "app/StoredValueText.h"
#include "app/tests/AppFixture.h"
#include "app/tests/PlainSql.h"
#include "app/tests/SampleCopy.h"
#include "platform/classes/Strings.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

namespace {

class StoredValues_ : public AppFixture {
protected:
  // Each case writes a fresh copy of the sample database hundreds of times: the copies are
  // thrown away, so their commits need not wait for the disk (the program's do).
  void SetUp() override {
    TADOConnection::SetDiskSyncs(false);
    AppFixture::SetUp();
    Hook();
  }
  void TearDown() override {
    AppFixture::TearDown();
    TADOConnection::SetDiskSyncs(true);
  }
  void Hook() {
    Module->RunAfterAction = [this](std::function<void()> Fn) { Due.push_back(std::move(Fn)); };
  }
  // Runs Action as the program's message loop would: a refused command's error goes to the
  // module as the program's exception display hands it over; then the action ends. Returns
  // the boxes the action showed.
  std::vector<TShownBox> Act(const std::function<void()>& Action) {
    Boxes.clear();
    try {
      Action();
    } catch (const EADOStoredValue& E) {
      Module->NoteStoredValueFaults(E.Faults(), true);
    } catch (const EAbort&) {
      // A stop the action told in its own box, silent in the program's display.
    }
    std::vector<std::function<void()>> Calls;
    Calls.swap(Due);
    for (auto& Call : Calls) Call();
    return Boxes;
  }
  // A fresh sample database holding Sql's change, and a module started on it (no dataset open).
  void Restart(const String& Sql) {
    Due.clear();  // calls of the module deleted below
    Module.reset();
    std::filesystem::remove(Dir / "DATA/vorenta.data");
    CopySampleDatabase(u"DATA/vorenta.data");
    {
      TADOConnection Connection(nullptr);
      Connection.SetConnectionString(u"Data Source=DATA/vorenta.data");
      Connection.Open();
      Connection.Execute(Sql);
    }
    Module = std::make_unique<TDM>(nullptr);
    Module->StartDirectory = Utf8ToString(Dir.string());
    Module->Reports = &Reports;
    Hook();
  }

  std::vector<std::function<void()>> Due;
};

bool Names(const TShownBox& Box, const String& Table, const String& Key, const String& Field) {
  return Box.Text.find(u"\"DATA/vorenta.data\"") != String::npos &&
         Box.Text.find(u"таблица \"" + Table + u"\", строка \"" + Key + u"\", поле \"" + Field +
                       u"\":") !=
             String::npos;
}

// The case of the report: a text price of a product used by К 10-01. Start, a click on the
// colour, costing: one box each, naming the row; the recipe shows all its lines; "Внести в
// заказ" is refused with one box and writes nothing; the price list lists the product with an
// empty price, which the user corrects there; then the colour goes into an order.
TEST_F(StoredValues_, TextPriceIsToldOncePerActionAndCorrectedInThePriceList) {
  Restart(u"UPDATE DS_LKM_REC SET PRICE1 = 'дорого' WHERE ID = 4");
  auto Told = Act([&] { Module->RefreshAllData(); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_EQ(Told[0].Kind, TAppBoxKind::Error);
  EXPECT_TRUE(Names(Told[0], u"DS_LKM_REC", u"ID = 4", u"PRICE1")) << StringToUtf8(Told[0].Text);
  EXPECT_NE(Told[0].Text.find(u"текст вместо числа"), String::npos);
  EXPECT_EQ(Module->LKMRec->RecordCount(), 7) << "the price list lists every product";

  for (const auto& [Name, Action] : std::vector<std::pair<const char*, std::function<void()>>>{
           {"a click", [&] { GoToColour(1); }},
           {"costing", [&] { Module->Calculate(Variant(2.0)); }},
           {"the recipe report", [&] { Module->PreviewRecipe(TCalcMode::WholeVolume, 0); }}}) {
    SCOPED_TRACE(Name);
    Told = Act(Action);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Names(Told[0], u"DS_LKM_REC", u"ID = 4", u"PRICE1")) << StringToUtf8(Told[0].Text);
    EXPECT_EQ(Told[0].Text.find(u"convert"), String::npos);
  }
  EXPECT_EQ(Module->ColorRec2->RecordCount(), 3) << "the recipe is not shown in part";
  EXPECT_EQ(Reports.Calls.size(), 0u) << "no report of the recipe in part";

  const Variant Tops = Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP");
  bool Put = true;
  Told = Act([&] { Put = Module->CanPutIntoOrder(Variant(2.0)) &&
                         Module->OrderDialogOk(1, Variant()) == TPutOutcome::Put; });
  EXPECT_FALSE(Put);
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DS_LKM_REC", u"ID = 4", u"PRICE1"));
  EXPECT_NE(Told[0].Text.find(u"ничего не записано"), String::npos);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP"), Tops);
  // The bad line's total is neither counted as 0 nor is the rest refused: a base change keeps
  // the colour's price instead of pricing it with the text as 0.
  Told = Act([&] {
    Module->Color->Edit();
    Module->Color->FieldByName(u"BASE_ID")->SetAsInteger(2);
  });
  EXPECT_EQ(Told.size(), 1u);
  EXPECT_EQ(Scalar(u"SELECT PRICE1 FROM DS_COLOR WHERE ID = 1"), Variant(154.0));

  // Another field of the row written: the text stays until the price itself is written.
  ASSERT_TRUE(Module->LKMRec->Locate(u"ID", Variant(4), TLocateOptions()));
  EXPECT_TRUE(Module->LKMRec->FieldByName(u"PRICE1")->IsNull());
  EXPECT_TRUE(Module->LKMRec->ReadAsEmpty(Module->LKMRec->FieldByName(u"PRICE1"))) << "marked";
  Act([&] {
    Module->LKMRec->Edit();
    Module->LKMRec->FieldByName(u"COMMENT")->SetAsString(u"уточнить цену");
    Module->LKMRec->Post();
  });
  EXPECT_EQ(Scalar(u"SELECT PRICE1 || '' FROM DS_LKM_REC WHERE ID = 4"), Variant(String(u"дорого")));
  Act([&] {
    Module->LKMRec->Edit();
    Module->LKMRec->FieldByName(u"PRICE1")->SetAsFloat(330);
    Module->LKMRec->Post();
  });
  EXPECT_EQ(Scalar(u"SELECT PRICE1 FROM DS_LKM_REC WHERE ID = 4"), Variant(330.0));
  Told = Act([&] {
    GoToColour(2);
    GoToColour(1);
    Put = Module->CanPutIntoOrder(Variant(2.0)) &&
          Module->OrderDialogOk(1, Variant()) == TPutOutcome::Put;
  });
  EXPECT_TRUE(Told.empty());
  EXPECT_TRUE(Put);
}

// Every number and date column of the file with a value its field cannot hold in one row
// (text, bytes, +Inf, -Inf, a number beyond 32 bits), then every screen, action and report
// that reads it: never more than one box per action, no English, every box names the file and
// the value's row; the actions listed for the column tell it; the catalogue, the orders and the
// price list still open with their rows; what was read is not written back.
TEST_F(StoredValues_, TextInEachNumberAndDateColumnIsToldByTheActionsThatReadIt) {
  // The actions before OrderTotals write nothing of the row holding the text; order totals and
  // the two recalculations write computed totals and prices over it, as a user asks of them.
  enum TAction { Start, Click, Costing, PriceList, Reports_, PutIntoOrder, OrderTotals, CataloguePrices, OrderPrices, ActionCount };
  const char* ActionNames[] = {"start", "click", "costing", "price list", "reports",
                               "put into order", "order totals", "catalogue prices", "order prices"};
  const std::function<void()> Actions[] = {
      [&] { Module->RefreshAllData(); },
      [&] {
        GoToColour(3);
        GoToColour(1);
      },
      [&] { Module->Calculate(Variant(2.0)); },
      [&] { ReopenKeepKey(Module->LKMRec); },
      [&] {
        Module->PreviewColourPriceList();
        Module->PreviewMaterialPriceList();
        Module->PreviewOrder();
      },
      [&] {
        if (Module->CanPutIntoOrder(Variant(2.0))) Module->OrderDialogOk(2, Variant(3));
      },
      [&] {
        GoToOrder(2);
        GoToOrder(3);
        Module->UpdateOrderColourTotals();
      },
      [&] { Module->RecalculateCatalogPrices(); },
      [&] { Module->RecalculateOrderPrices(); },
  };
  const struct {
    const char16_t* Table;
    const char16_t* Field;
    const char16_t* Key;     // the row holding the text
    std::vector<TAction> Tell;  // actions that must tell it
  } Cases[] = {
      {u"DS_COLOR", u"COLOR", u"ID = 1", {Start, Reports_}},
      {u"DS_COLOR", u"COLOR_TP_ID", u"ID = 1", {Start, Reports_}},
      {u"DS_COLOR", u"BASE_ID", u"ID = 1", {Start}},
      {u"DS_COLOR", u"BASE_ID_A1", u"ID = 3", {Start}},
      {u"DS_COLOR", u"BASE_ID_A2", u"ID = 3", {Start}},
      {u"DS_COLOR", u"IND", u"ID = 1", {Start, Reports_}},
      {u"DS_COLOR", u"PRICE1", u"ID = 1", {Start, Costing, PutIntoOrder, Reports_}},
      {u"DS_COLOR", u"PRICE1A", u"ID = 3", {Start, Reports_}},
      {u"DS_COLOR", u"LKM_ID", u"ID = 1", {Reports_}},
      {u"DS_COLOR", u"PRICE2", u"ID = 1", {Start, Reports_}},
      {u"DS_COLOR", u"PRICE3", u"ID = 1", {Start, Reports_}},
      {u"DS_COLOR_REC", u"AM", u"RID = 2", {Click, Costing, PutIntoOrder, CataloguePrices}},
      {u"DS_COLOR_REC", u"LKM_TP_ID", u"RID = 2", {Click, Costing, PutIntoOrder}},
      {u"DS_COLOR_REC", u"LKM_ID", u"RID = 2", {Click, Costing, PutIntoOrder}},
      {u"DS_COLOR_REC", u"LKM_REC_ID", u"RID = 2", {Click, Costing, PutIntoOrder}},
      {u"DS_COLOR_REC_A", u"AM", u"RID = 1", {CataloguePrices}},
      {u"DS_COLOR_REC_A", u"LKM_ID", u"RID = 1", {}},
      {u"DS_LKM_REC", u"PRICE1", u"ID = 4", {Start, Click, Costing, PutIntoOrder, PriceList, CataloguePrices, OrderPrices}},
      {u"DS_LKM_REC", u"PRICE2", u"ID = 4", {Start, PriceList, CataloguePrices}},
      {u"DS_LKM_REC", u"PRICE3", u"ID = 4", {Start, PriceList, CataloguePrices}},
      {u"DS_LKM_REC", u"LKM_ID", u"ID = 4", {Start, PriceList}},
      {u"DS_LKM_REC", u"LKM_TP_ID", u"ID = 4", {Start, PriceList}},
      {u"DS_LKM", u"LKM_TP_ID", u"ID = 3", {}},
      {u"DS_LKM", u"PRICE1", u"ID = 3", {}},
      {u"DS_LKM", u"DT_EDIT", u"ID = 3", {}},
      {u"DR_ORD", u"NUM", u"ID = 3", {Start}},
      {u"DR_ORD", u"DT", u"ID = 3", {Start}},
      {u"DR_ORD", u"SUM", u"ID = 3", {Start}},
      {u"DR_ORD_TOP", u"COLOR", u"TID = 1", {Start, OrderTotals}},
      {u"DR_ORD_TOP", u"AM", u"TID = 1", {Start, OrderTotals}},
      {u"DR_ORD_TOP", u"PRICE", u"TID = 1", {Start, OrderTotals}},
      {u"DR_ORD_TOP", u"RECEPT_ID", u"TID = 1", {Start, OrderTotals}},
      {u"DR_ORD_REC", u"AM", u"RID = 1", {Start, OrderTotals, Reports_, OrderPrices}},
      {u"DR_ORD_REC", u"AM0", u"RID = 1", {Start, OrderTotals, Reports_, OrderPrices}},
      {u"DR_ORD_REC", u"PRICE", u"RID = 1", {Start, OrderTotals, Reports_}},
      {u"DR_ORD_REC", u"LKM_REC_ID", u"RID = 1", {Start, OrderTotals, Reports_}},
      {u"DR_ORD_REC", u"AM", u"RID = 7", {Start, Reports_}},
      {u"DR_ORD_REC", u"GRP", u"RID = 7", {Start, Reports_}},
      // Columns SQL compares, joins or groups on: the row drops out of what the statement
      // gives. A row its parameters reach is told by every action touching it; one no
      // parameter reaches (a value its link column cannot hold) by the actions computing or
      // writing from the rows it may belong to, not by opening the screens.
      {u"DS_COLOR", u"AM", u"ID = 2", {Start, Reports_}},
      {u"DS_COLOR_REC", u"COLOR_ID", u"RID = 2", {Costing, PutIntoOrder, CataloguePrices}},
      {u"DS_COLOR_REC", u"LKM_TP_ID", u"RID = 1", {Click, Costing, PutIntoOrder}},
      {u"DS_COLOR_REC_A", u"COLOR_ID", u"RID = 1", {Costing, CataloguePrices}},
      {u"DS_LKM_REC", u"LKM_TP_ID", u"ID = 1", {Start, PriceList}},
      {u"DR_ORD_TOP", u"ORD_ID", u"TID = 1", {OrderPrices}},
      {u"DR_ORD_REC", u"ORD_ID", u"RID = 1", {Start, Reports_, OrderPrices}},
      {u"DR_ORD_REC", u"ORD_TOP_ID", u"RID = 1", {OrderTotals, OrderPrices}},
      {u"DR_ORD_REC", u"COLOR_ID", u"RID = 1", {Start, OrderTotals, Reports_}},
  };
  // Each kind of value a field cannot hold: text, bytes, both infinities, and a whole number
  // beyond 32 bits where an integer or a date belongs.
  struct TKind {
    const char16_t* Value;
    const char16_t* Type;  // typeof in the file
  };
  for (const auto& C : Cases)
    for (const TKind& K : {TKind{u"'много'", u"text"}, TKind{u"X'00FF'", u"blob"},
                           TKind{u"1e400", u"real"}, TKind{u"-1e400", u"real"},
                           TKind{u"99999999999", u"integer"}}) {
    const String Where = String(C.Key);
    const String Decl = Scalar(u"SELECT upper(type) FROM pragma_table_info('" + String(C.Table) +
                               u"') WHERE name = '" + C.Field + u"'").AsString();
    if (String(K.Type) == u"integer" && Decl != u"INTEGER" && Decl != u"DATETIME") continue;
    SCOPED_TRACE(StringToUtf8(String(C.Table) + u"." + C.Field + u" " + Where + u" = " + K.Value));
    const String Value = String(C.Field) == u"DT" && String(K.Type) == u"text" ? u"'вчера'" : K.Value;
    Restart(u"UPDATE " + String(C.Table) + u" SET " + C.Field + u" = " + Value + u" WHERE " + Where);
    const String Kept = u"SELECT typeof(" + String(C.Field) + u") FROM " + C.Table + u" WHERE " + Where;
    for (int A = 0; A < ActionCount; ++A) {
      SCOPED_TRACE(ActionNames[A]);
      std::vector<TShownBox> Told;
      try {
        Told = Act(Actions[A]);
      } catch (const Exception& E) {
        ADD_FAILURE() << StringToUtf8(E.Message());
        continue;
      }
      // The notices an action gives anyway ("Каталог изменен") are not the value's box.
      Told.erase(std::remove_if(Told.begin(), Told.end(),
                                [](const TShownBox& B) { return B.Kind == TAppBoxKind::Notice; }),
                 Told.end());
      EXPECT_LE(Told.size(), 1u);
      const bool Must = std::find(C.Tell.begin(), C.Tell.end(), A) != C.Tell.end();
      if (Must) {
        EXPECT_EQ(Told.size(), 1u);
      }
      if (!Told.empty()) {
        if (Must) {
          EXPECT_TRUE(Names(Told[0], C.Table, C.Key, C.Field)) << StringToUtf8(Told[0].Text);
        }
        EXPECT_EQ(Told[0].Text.find(u"convert"), String::npos);
      }
      if (A == Start) {
        EXPECT_TRUE(Module->Color->Active() && Module->Color->RecordCount() >= 7);
        EXPECT_EQ(Module->Ord->RecordCount(), 3);
        EXPECT_EQ(Module->LKMRec->RecordCount(), 7);
      }
      if (A < OrderTotals) {
        EXPECT_EQ(Scalar(Kept), Variant(String(K.Type))) << "kept in the file";
      }
    }
  }
}

// A line whose amount the file holds as text counts as 0 in the totals SQL sums. Each action
// showing or using them names the line; the totals shown are those of the readable lines and
// no order colour's amount or price is written from them; another order's totals are whole.
TEST_F(StoredValues_, OrderTotalsOverALineHoldingTextNameItAndWriteNothingFromIt) {
  Restart(u"UPDATE DR_ORD_REC SET AM = 'много' WHERE RID = 2");  // order 3, its colour TID 1
  auto Total = [&](const String& Where) {
    return Scalar(u"SELECT SUM(PRICE * AM) FROM DR_ORD_REC WHERE typeof(AM) <> 'text' AND " + Where)
        .AsDouble();
  };
  const String Colour = u"SELECT AM || ' ' || PRICE FROM DR_ORD_TOP WHERE TID = 1";
  const Variant Kept = Scalar(Colour);
  auto Told = Act([&] { Module->RefreshAllData(); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DR_ORD_REC", u"RID = 2", u"AM")) << StringToUtf8(Told[0].Text);
  ASSERT_EQ(Module->Ord->FieldByName(u"ID")->AsInteger(), 3);
  ASSERT_EQ(Module->OrdTop->FieldByName(u"TID")->AsInteger(), 1);
  const struct {
    TADOQuery* Sums;
    const char16_t* Where;
  } Totals[] = {{Module->OrdSums, u"ORD_ID = 3"},
                {Module->OrdTopSums, u"ORD_ID = 3 AND COLOR_ID <> 0"},
                {Module->OrdRecSums, u"ORD_TOP_ID = 1 AND COLOR_ID <> 0"}};
  for (const auto& T : Totals) {
    SCOPED_TRACE(StringToUtf8(T.Sums->Name()));
    EXPECT_DOUBLE_EQ(T.Sums->FieldByName(u"SCOST")->AsFloat(), Total(T.Where));
    EXPECT_FALSE(T.Sums->StoredValueFaults().empty()) << "the total is known to be partial";
  }
  const struct {
    const char* Name;
    std::function<void()> Action;
    bool Refused;  // the box says nothing was written
  } Actions[] = {
      {"the order shown again", [&] { GoToOrder(2); GoToOrder(3); }, false},
      {"the colour's totals", [&] { Module->UpdateOrderColourTotals(); }, true},
      {"the order repriced", [&] { Module->RecalculateOrderPrices(); }, false}};
  for (const auto& [Name, Action, Refused] : Actions) {
    SCOPED_TRACE(Name);
    Told = Act(Action);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Names(Told[0], u"DR_ORD_REC", u"RID = 2", u"AM")) << StringToUtf8(Told[0].Text);
    EXPECT_EQ(Told[0].Text.find(u"ничего не записано") != String::npos, Refused);
    EXPECT_EQ(Scalar(Colour), Kept) << "not written from the readable lines alone";
  }
  // Order 2's colours take the averages of their repriced lines.
  const String Averaged =
      u"SELECT COUNT(*) FROM DR_ORD_TOP t WHERE ORD_ID = 2 AND abs(t.PRICE - (SELECT SUM(PRICE * "
      u"AM) / SUM(AM) FROM DR_ORD_REC r WHERE r.ORD_TOP_ID = t.TID)) < 1e-9";
  ASSERT_EQ(Scalar(Averaged), Variant(0));
  Act([] {});  // the check's own reading of the lines told the one holding text
  Told = Act([&] {
    GoToOrder(2);
    Module->RecalculateOrderPrices();
  });
  EXPECT_TRUE(Told.empty()) << (Told.empty() ? "" : StringToUtf8(Told[0].Text));
  EXPECT_DOUBLE_EQ(Module->OrdSums->FieldByName(u"SCOST")->AsFloat(), Total(u"ORD_ID = 2"));
  EXPECT_TRUE(Module->OrdSums->StoredValueFaults().empty());
  EXPECT_EQ(Scalar(Averaged), Variant(3));
}

// The highest order number written over as text is no number: a new order takes the one after
// the highest number, and the box names the row.
TEST_F(StoredValues_, ANewOrderIsNumberedAfterTheHighestNumberTheFileHolds) {
  Restart(u"UPDATE DR_ORD SET NUM = 'семь' WHERE ID = 3");
  Act([&] { Module->RefreshAllData(); });
  const auto Told = Act([&] { Module->CreateOrder(); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DR_ORD", u"ID = 3", u"NUM")) << StringToUtf8(Told[0].Text);
  EXPECT_EQ(Scalar(u"SELECT MAX(NUM) FROM DR_ORD WHERE typeof(NUM) = 'integer'"), Variant(3));
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD WHERE NUM = 3"), Variant(1));
}

// An action that writes refuses with one box and writes nothing when a value it reads cannot
// be read, whatever the value is; an action that does not read it goes on, silently. Reports
// over such a value say so.
TEST_F(StoredValues_, WritingActionsRefuseOnlyOverTheValuesTheyRead) {
  const String Prices = u"SELECT group_concat(quote(PRICE1) || '/' || quote(PRICE1A)) FROM DS_COLOR";
  const String Lines = u"SELECT group_concat(quote(PRICE)) FROM DR_ORD_REC";
  const struct {
    const char* Name;
    const char16_t* Change;
    const char16_t *Table, *Key, *Field;  // the row the box names; nullptr: no box
    std::function<void()> Action;
    const char16_t* Unchanged;  // what must not change (SQL); nullptr: may change
    const char16_t* Said;       // a text the box holds
  } Cases[] = {
      {"text product link, catalogue prices", u"UPDATE DS_COLOR_REC SET LKM_REC_ID = 'пять' WHERE RID = 2",
       u"DS_COLOR_REC", u"RID = 2", u"LKM_REC_ID", [&] { Module->RecalculateCatalogPrices(); },
       Prices.c_str(), u"ничего не записано"},
      {"infinite price, catalogue prices", u"UPDATE DS_LKM_REC SET PRICE1 = 1e400 WHERE ID = 4",
       u"DS_LKM_REC", u"ID = 4", u"PRICE1", [&] { Module->RecalculateCatalogPrices(); },
       Prices.c_str(), u"бесконечность вместо числа"},
      {"blob price, catalogue prices", u"UPDATE DS_LKM_REC SET PRICE1 = X'00FF' WHERE ID = 4",
       u"DS_LKM_REC", u"ID = 4", u"PRICE1", [&] { Module->RecalculateCatalogPrices(); },
       Prices.c_str(), u"двоичные данные вместо числа"},
      {"infinite price, put into order", u"UPDATE DS_LKM_REC SET PRICE1 = 1e400 WHERE ID = 4",
       u"DS_LKM_REC", u"ID = 4", u"PRICE1",
       [&] {
         GoToColour(1);
         Module->Calculate(Variant(2.0));
         if (Module->CanPutIntoOrder(Variant(2.0))) Module->OrderDialogOk(1, Variant());
       },
       u"SELECT COUNT(*) FROM DR_ORD_REC", u"ничего не записано"},
      {"infinite price, order repriced", u"UPDATE DS_LKM_REC SET PRICE1 = -1e400 WHERE ID = 4",
       u"DS_LKM_REC", u"ID = 4", u"PRICE1",
       [&] {
         GoToOrder(2);
         Module->RecalculateOrderPrices();
       },
       Lines.c_str(), u"ничего не записано"},
      {"a price no line of the order uses", u"UPDATE DS_LKM_REC SET PRICE1 = 'дорого' WHERE ID = 6",
       nullptr, nullptr, nullptr,
       [&] {
         GoToOrder(2);
         Module->RecalculateOrderPrices();
         GoToOrder(1);
         Module->RecalculateOrderPrices();
       },
       nullptr, nullptr},
      {"text price, material price list", u"UPDATE DS_LKM_REC SET PRICE1 = 'дорого' WHERE ID = 4",
       u"DS_LKM_REC", u"ID = 4", u"PRICE1", [&] { Module->PreviewMaterialPriceList(); }, nullptr,
       u"прочитаны как пустые"},
      {"text price, material price list exported", u"UPDATE DS_LKM_REC SET PRICE1 = 'дорого' WHERE ID = 4",
       u"DS_LKM_REC", u"ID = 4", u"PRICE1", [&] { Module->ExportMaterialPriceListPdf(); }, nullptr,
       u"прочитаны как пустые"},
      {"text order date, order report", u"UPDATE DR_ORD SET DT = 'вчера' WHERE ID = 2",
       u"DR_ORD", u"ID = 2", u"DT",
       [&] {
         GoToOrder(2);
         Module->PreviewOrder();
       },
       nullptr, u"текст вместо даты"},
      {"text order date, order printed", u"UPDATE DR_ORD SET DT = 'вчера' WHERE ID = 2",
       u"DR_ORD", u"ID = 2", u"DT",
       [&] {
         GoToOrder(2);
         Module->PrintOrder();
       },
       nullptr, u"текст вместо даты"},
      {"text order date, order exported", u"UPDATE DR_ORD SET DT = 'вчера' WHERE ID = 2",
       u"DR_ORD", u"ID = 2", u"DT",
       [&] {
         GoToOrder(2);
         Module->ExportOrderPdf();
       },
       nullptr, u"текст вместо даты"},
      // The order's lines beyond the first block the price query reads at once.
      {"text price of an order's 301st line, order repriced",
       u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 300) "
       u"INSERT INTO DR_ORD_REC (ORD_ID, COLOR_ID, LKM_REC_ID, AM, PRICE) SELECT 2, 0, 1, 1, 1 "
       u"FROM N; INSERT INTO DR_ORD_REC (ORD_ID, COLOR_ID, LKM_REC_ID, AM, PRICE) "
       u"VALUES (2, 0, 6, 1, 1); UPDATE DS_LKM_REC SET PRICE1 = 'дорого' WHERE ID = 6",
       u"DS_LKM_REC", u"ID = 6", u"PRICE1",
       [&] {
         GoToOrder(2);
         Module->RecalculateOrderPrices();
       },
       Lines.c_str(), u"ничего не записано"},
      {"order number beyond 32 bits, new order", u"UPDATE DR_ORD SET NUM = 99999999999 WHERE ID = 3",
       u"DR_ORD", u"ID = 3", u"NUM", [&] { Module->CreateOrder(); }, nullptr,
       u"значение вне пределов целого числа"},
      {"order number beyond 32 bits, put into order",
       u"UPDATE DR_ORD SET NUM = 99999999999 WHERE ID = 3", u"DR_ORD", u"ID = 3", u"NUM",
       [&] {
         GoToColour(1);
         Module->Calculate(Variant(2.0));
         if (Module->CanPutIntoOrder(Variant(2.0))) Module->OrderDialogOk(1, Variant());
       },
       nullptr, u"значение вне пределов целого числа"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Restart(C.Change);
    Act([&] { Module->RefreshAllData(); });
    const Variant Before = C.Unchanged ? Scalar(C.Unchanged) : Variant();
    auto Told = Act(C.Action);
    Told.erase(std::remove_if(Told.begin(), Told.end(),
                              [](const TShownBox& B) { return B.Kind == TAppBoxKind::Notice; }),
               Told.end());
    if (!C.Table) {
      EXPECT_TRUE(Told.empty()) << StringToUtf8(Told[0].Text);
      continue;
    }
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Names(Told[0], C.Table, C.Key, C.Field)) << StringToUtf8(Told[0].Text);
    EXPECT_NE(Told[0].Text.find(C.Said), String::npos) << StringToUtf8(Told[0].Text);
    if (C.Unchanged) {
      EXPECT_EQ(Scalar(C.Unchanged), Before) << "nothing written";
    }
    EXPECT_EQ(Boxes.size(), Told.size()) << "no \"Каталог изменен\" after a refusal";
  }
  // New orders are numbered after the highest number the field holds, one by one.
  EXPECT_EQ(Scalar(u"SELECT group_concat(NUM) FROM (SELECT NUM FROM DR_ORD ORDER BY ID)"),
            Variant(String(u"1,2,99999999999,3")));
  // The highest number a 32-bit field holds leaves none after it: refused, said, nothing written.
  Restart(u"UPDATE DR_ORD SET NUM = 2147483647 WHERE ID = 3");
  Act([&] { Module->RefreshAllData(); });
  const auto Told = Act([&] { Module->CreateOrder(); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_NE(Told[0].Text.find(u"2147483647"), String::npos);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD"), Variant(3));
}

// A number the file holds well but so large (1e308) that a figure computed from it overflows:
// each action whose arithmetic overflows on it refuses in one box naming that value (not the
// figure, nor the work table the catalogue prices pass through), writing and printing nothing;
// a huge number from which nothing overflows is a number like any other.
TEST_F(StoredValues_, AFigureOverflowingOnAHugeNumberNamesItAndNothingIsWrittenOrPrinted) {
  const String Prices = u"SELECT group_concat(quote(PRICE1) || '/' || quote(PRICE1A)) FROM DS_COLOR";
  const String Orders =
      u"SELECT COUNT(*) || ':' || group_concat(quote(AM) || '/' || quote(PRICE)) FROM "
      u"(SELECT AM, PRICE FROM DR_ORD_TOP UNION ALL SELECT AM, PRICE FROM DR_ORD_REC)";
  auto PutColour1 = [&] {
    GoToColour(1);
    Module->Calculate(Variant(2.0));
    if (Module->CanPutIntoOrder(Variant(2.0))) Module->OrderDialogOk(1, Variant());
  };
  auto Report = [&](int Order, void (TDM::*Command)()) {
    return [this, Order, Command] {
      GoToOrder(Order);
      (Module.get()->*Command)();
    };
  };
  const struct {
    const char* Name;
    const char16_t* Change;
    const char16_t *Table, *Key, *Field;  // a value the box names; nullptr: no box
    std::function<void()> Action;
    const char16_t* Unchanged;  // nothing written (SQL); nullptr: the action writes nothing
    bool Refused;               // the box says nothing was done; a report prints nothing
  } Cases[] = {
      {"product price, catalogue prices", u"UPDATE DS_LKM_REC SET PRICE1 = 1e308 WHERE ID = 4",
       u"DS_LKM_REC", u"ID = 4", u"PRICE1", [&] { Module->RecalculateCatalogPrices(); },
       Prices.c_str(), true},
      // Colour 4's recipe: the colours before it are priced well.
      {"recipe share, catalogue prices", u"UPDATE DS_COLOR_REC SET AM = -1e308 WHERE RID = 8",
       u"DS_COLOR_REC", u"RID = 8", u"AM", [&] { Module->RecalculateCatalogPrices(); },
       Prices.c_str(), true},
      {"product price, costing shown", u"UPDATE DS_LKM_REC SET PRICE1 = 1e308 WHERE ID = 1",
       u"DS_LKM_REC", u"ID = 1", u"PRICE1",
       [&] {
         GoToColour(1);
         Module->Calculate(Variant(2.0));
       },
       nullptr, false},
      {"product price, recipe report", u"UPDATE DS_LKM_REC SET PRICE1 = 1e308 WHERE ID = 1",
       u"DS_LKM_REC", u"ID = 1", u"PRICE1",
       [&] {
         GoToColour(1);
         Module->Calculate(Variant(2.0));
         Module->PreviewRecipe(TCalcMode::WholeVolume, 0);
       },
       nullptr, true},
      {"product price, put into order", u"UPDATE DS_LKM_REC SET PRICE1 = 1e308 WHERE ID = 1",
       u"DS_LKM_REC", u"ID = 1", u"PRICE1", PutColour1, Orders.c_str(), true},
      {"colour price, put into order", u"UPDATE DS_COLOR SET PRICE1 = 1e308 WHERE ID = 1",
       u"DS_COLOR", u"ID = 1", u"PRICE1", PutColour1, Orders.c_str(), true},
      {"product price, order repriced", u"UPDATE DS_LKM_REC SET PRICE1 = 1e308 WHERE ID = 1",
       u"DS_LKM_REC", u"ID = 1", u"PRICE1", Report(3, &TDM::RecalculateOrderPrices),
       Orders.c_str(), true},
      {"line amount, colour totals", u"UPDATE DR_ORD_REC SET AM = 1e308 WHERE RID = 1",
       u"DR_ORD_REC", u"RID = 1", u"AM", [&] { Module->UpdateOrderColourTotals(); },
       Orders.c_str(), true},
      {"line price, order report", u"UPDATE DR_ORD_REC SET PRICE = 1e308 WHERE RID = 1",
       u"DR_ORD_REC", u"RID = 1", u"PRICE", Report(3, &TDM::PreviewOrder), nullptr, true},
      {"line prices summed, order printed",
       u"UPDATE DR_ORD_REC SET PRICE = 1e308 WHERE RID IN (9, 12)",
       u"DR_ORD_REC", u"RID = 12", u"PRICE", Report(2, &TDM::PrintOrder), nullptr, true},
      {"line amount, order exported", u"UPDATE DR_ORD_REC SET AM = 1e308 WHERE RID = 9",
       u"DR_ORD_REC", u"RID = 9", u"AM", [&] {
         GoToOrder(2);
         Module->ExportOrderPdf();
       },
       nullptr, true},
      // Opposite-signed overflows meeting in one sum make no number, which SQL keeps as NULL:
      // colour Т 15-20's lines give +inf and -inf, the first colour of order 7 likewise.
      {"opposite-signed shares summed, catalogue prices",
       u"UPDATE DS_COLOR_REC SET AM = CASE RID WHEN 8 THEN 1e308 ELSE -1e308 END "
       u"WHERE RID IN (8, 9)",
       u"DS_COLOR_REC", u"RID = 9", u"AM", [&] { Module->RecalculateCatalogPrices(); },
       Prices.c_str(), true},
      {"opposite-signed line prices summed, colour totals",
       u"UPDATE DR_ORD_REC SET PRICE = CASE RID WHEN 1 THEN 1e308 ELSE -1.7e308 END "
       u"WHERE RID IN (1, 2)",
       u"DR_ORD_REC", u"RID = 2", u"PRICE", [&] {
         GoToOrder(3);
         Module->UpdateOrderColourTotals();
       },
       Orders.c_str(), true},
      // Sums that are numbers, but a cost of 8e300 over an amount of about 1e-12 is no price.
      {"an average price overflowing, colour totals",
       u"UPDATE DR_ORD_REC SET PRICE = CASE RID WHEN 1 THEN 1e300 ELSE PRICE END, "
       u"AM = CASE RID WHEN 2 THEN -8.499999999999 ELSE AM END WHERE RID IN (1, 2)",
       u"DR_ORD_REC", u"RID = 1", u"PRICE", [&] {
         GoToOrder(3);
         Module->UpdateOrderColourTotals();
       },
       Orders.c_str(), true},
      {"an average price overflowing, order repriced",
       u"UPDATE DS_LKM_REC SET PRICE1 = 1e300 WHERE ID = 1; "
       u"UPDATE DR_ORD_REC SET AM = -8.499999999999 WHERE RID = 2",
       u"DS_LKM_REC", u"ID = 1", u"PRICE1", Report(3, &TDM::RecalculateOrderPrices),
       Orders.c_str(), true},
      {"a huge price from which nothing overflows",
       u"UPDATE DR_ORD_REC SET PRICE = 1e308 WHERE RID = 10",
       nullptr, nullptr, nullptr,
       [&] {
         GoToOrder(2);
         Module->UpdateOrderColourTotals();
         Module->PreviewOrder();
         Module->RecalculateCatalogPrices();
       },
       nullptr, false},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Restart(C.Change);
    Act([&] { Module->RefreshAllData(); });
    Reports.Calls.clear();
    const Variant Before = C.Unchanged ? Scalar(C.Unchanged) : Variant();
    auto Told = Act(C.Action);
    Told.erase(std::remove_if(Told.begin(), Told.end(),
                              [](const TShownBox& B) { return B.Kind == TAppBoxKind::Notice; }),
               Told.end());
    if (C.Unchanged) {
      EXPECT_EQ(Scalar(C.Unchanged), Before) << "nothing written";
    }
    if (!C.Table) {
      EXPECT_TRUE(Told.empty()) << StringToUtf8(Told[0].Text);
      EXPECT_FALSE(Reports.Calls.empty()) << "printed";
      continue;
    }
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Names(Told[0], C.Table, C.Key, C.Field)) << StringToUtf8(Told[0].Text);
    EXPECT_NE(Told[0].Text.find(u"переполнение"), String::npos) << StringToUtf8(Told[0].Text);
    for (const char16_t* Figure : {u"SUMX", u"SCOST", u"SUM_COST", u"DS_COLOR_COST", u"cvSum"})
      EXPECT_EQ(Told[0].Text.find(Figure), String::npos) << StringToUtf8(Told[0].Text);
    EXPECT_EQ(Told[0].Text.find(u"ничего не записано") != String::npos, C.Refused);
    if (C.Refused) {
      EXPECT_TRUE(Reports.Calls.empty()) << "nothing printed";
    }
  }
  // Only the rows the report reaches are named, not a huge price of another order; the lines
  // the figures were checked over stay on the line the user was on.
  Restart(u"UPDATE DR_ORD_REC SET PRICE = 1e308 WHERE RID IN (1, 10)");
  Act([&] { Module->RefreshAllData(); });
  const auto Told = Act(Report(3, &TDM::PreviewOrder));
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DR_ORD_REC", u"RID = 1", u"PRICE")) << StringToUtf8(Told[0].Text);
  EXPECT_EQ(Told[0].Text.find(u"\"RID = 10\""), String::npos) << StringToUtf8(Told[0].Text);
  Act([&] {
    GoToColour(1);
    Module->Calculate(Variant(2.0));
    Module->ColorRec2->SetRecNo(2);
    Module->PreviewRecipe(TCalcMode::WholeVolume, 0);
  });
  EXPECT_FALSE(Reports.Calls.empty()) << "the recipe printed";
  EXPECT_EQ(Module->ColorRec2->RecNo(), 2);
}

// An order colour's cost and a line's sum that overflow on a huge price are no figure: shown
// empty, the prices told in one box that refuses nothing as the rows are read (not when a grid
// first shows them), and told once however often the rows are fetched again; the line's sum
// still refuses the order report.
TEST_F(StoredValues_, ACostOverflowingOnAHugePriceIsShownEmptyAndToldOnce) {
  Restart(u"UPDATE DR_ORD_REC SET PRICE = 1.7e308 WHERE RID = 2; "
          u"UPDATE DR_ORD_TOP SET PRICE = 1e308 WHERE TID = 2");
  // Whether each row's cost is shown empty, the rows fetched again from the first.
  auto Empty = [](TDataSet* D, const char16_t* Cost) {
    std::vector<bool> Out;
    for (D->First(); !D->Eof(); D->Next()) Out.push_back(D->FieldByName(Cost)->IsNull());
    D->First();
    return Out;
  };
  auto Told = Act([&] {
    Module->RefreshAllData();
    GoToOrder(3);
  });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DR_ORD_REC", u"RID = 2", u"PRICE")) << StringToUtf8(Told[0].Text);
  EXPECT_TRUE(Names(Told[0], u"DR_ORD_TOP", u"TID = 2", u"PRICE")) << StringToUtf8(Told[0].Text);
  EXPECT_EQ(Told[0].Text.find(u"ничего не записано"), String::npos);
  std::vector<bool> Costs, Sums;
  Told = Act([&] {
    Sums = Empty(Module->OrdRec, u"cvSum");
    Sums = Empty(Module->OrdRec, u"cvSum");
  });
  EXPECT_EQ(Sums, (std::vector<bool>{false, true, false}));
  EXPECT_TRUE(Told.empty()) << StringToUtf8(Told[0].Text);
  // Moving over the order colours runs their lines again (told again, as a value read as empty
  // is), not the colours.
  Told = Act([&] { Costs = Empty(Module->OrdTop, u"cvCOST"); });
  EXPECT_EQ(Costs, (std::vector<bool>{false, true}));
  for (const TShownBox& Box : Told) EXPECT_EQ(Box.Text.find(u"DR_ORD_TOP"), String::npos);
  Reports.Calls.clear();
  Told = Act([&] { Module->PreviewOrder(); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_NE(Told[0].Text.find(u"ничего не записано"), String::npos);
  EXPECT_TRUE(Reports.Calls.empty());
}

// A row whose link to the set an action writes from cannot be read may belong to that set:
// every action writing from such a set refuses, naming the row, and writes nothing, wherever
// the row's other values point (order colour 2 of order 3 is 10 kg at 121 from three lines).
TEST_F(StoredValues_, AnActionWritingFromRowsRefusesOverARowWhoseLinkCannotBeRead) {
  const String Orders =
      u"SELECT (SELECT group_concat(quote(AM) || '/' || quote(PRICE)) FROM DR_ORD_TOP) || "
      u"(SELECT group_concat(quote(PRICE)) FROM DR_ORD_REC) || "
      u"(SELECT COUNT(*) FROM DR_ORD) || (SELECT COUNT(*) FROM DR_ORD_REC)";
  const String Recipes =
      u"SELECT (SELECT group_concat(quote(PRICE1) || '/' || quote(PRICE1A)) FROM DS_COLOR) || "
      u"(SELECT group_concat(quote(LKM_REC_ID)) FROM DS_COLOR_REC) || "
      u"(SELECT COUNT(*) FROM DS_LKM_REC) || (SELECT COUNT(*) FROM DR_ORD_REC)";
  auto PutColour = [this](int Colour, int Kind) {
    GoToColour(Colour);
    Module->RecipeKind = Kind;
    Module->Calculate(Variant(2.0));
    if (Module->CanPutIntoOrder(Variant(2.0))) Module->OrderDialogOk(1, Variant());
  };
  const struct {
    const char* Name;
    const char16_t *Change, *Table, *Key, *Field;
    std::function<void()> Action;
    const String& Unchanged;
  } Cases[] = {
      {"line's order colour as text, order repriced",
       u"UPDATE DR_ORD_REC SET ORD_TOP_ID = 'abc' WHERE RID = 4", u"DR_ORD_REC", u"RID = 4",
       u"ORD_TOP_ID",
       [&] {
         GoToOrder(3);
         Module->RecalculateOrderPrices();
       },
       Orders},
      {"line's order colour as a fraction, colour totals",
       u"UPDATE DR_ORD_REC SET ORD_TOP_ID = 1.5 WHERE RID = 4", u"DR_ORD_REC", u"RID = 4",
       u"ORD_TOP_ID",
       [&] {
         GoToOrder(3);
         Module->OrdTop->Locate(u"TID", Variant(2), TLocateOptions());
         Module->UpdateOrderColourTotals();
       },
       Orders},
      {"line's order as text, order deleted", u"UPDATE DR_ORD_REC SET ORD_ID = 'abc' WHERE RID = 9",
       u"DR_ORD_REC", u"RID = 9", u"ORD_ID",
       [&] {
         GoToOrder(3);
         Module->DeleteOrder();
       },
       Orders},
      {"line's order colour beyond 32 bits, order colour deleted",
       u"UPDATE DR_ORD_REC SET ORD_TOP_ID = 4294967298 WHERE RID = 12", u"DR_ORD_REC", u"RID = 12",
       u"ORD_TOP_ID",
       [&] {
         GoToOrder(2);
         Module->DeleteOrderColour();
       },
       Orders},
      {"recipe line's colour as a fraction, put into order",
       u"UPDATE DS_COLOR_REC SET COLOR_ID = 1.5 WHERE RID = 2", u"DS_COLOR_REC", u"RID = 2",
       u"COLOR_ID", [&] { PutColour(1, 0); }, Recipes},
      {"alternative recipe line's colour as text, put into order",
       u"UPDATE DS_COLOR_REC_A SET COLOR_ID = 'abc' WHERE RID = 1", u"DS_COLOR_REC_A", u"RID = 1",
       u"COLOR_ID", [&] { PutColour(3, 1); }, Recipes},
      {"recipe line's colour as text, base changed",
       u"UPDATE DS_COLOR_REC SET COLOR_ID = 'abc' WHERE RID = 2", u"DS_COLOR_REC", u"RID = 2",
       u"COLOR_ID",
       [&] {
         GoToColour(1);
         Module->Color->Edit();
         Module->Color->FieldByName(u"BASE_ID")->SetAsInteger(2);
       },
       Recipes},
      // The command rewrites only the base line, but the price it is followed by sums every
      // line of the colour: a line whose product cannot be read stops it before the rewrite.
      {"recipe line's product as text, base changed",
       u"UPDATE DS_COLOR_REC SET LKM_REC_ID = 'abc' WHERE RID = 2", u"DS_COLOR_REC", u"RID = 2",
       u"LKM_REC_ID",
       [&] {
         GoToColour(1);
         Module->Color->Edit();
         Module->Color->FieldByName(u"BASE_ID")->SetAsInteger(2);
       },
       Recipes},
      {"recipe line's product as text, product deleted",
       u"UPDATE DS_COLOR_REC SET LKM_REC_ID = X'02' WHERE RID = 2", u"DS_COLOR_REC", u"RID = 2",
       u"LKM_REC_ID",
       [&] {
         Module->LKMRec->Locate(u"ID", Variant(2), TLocateOptions());
         Module->DeletePriceItem();
       },
       Recipes},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Restart(C.Change);
    Act([&] { Module->RefreshAllData(); });
    const Variant Before = Scalar(C.Unchanged);
    auto Told = Act(C.Action);
    Told.erase(std::remove_if(Told.begin(), Told.end(),
                              [](const TShownBox& B) { return B.Kind == TAppBoxKind::Question; }),
               Told.end());
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Names(Told[0], C.Table, C.Key, C.Field)) << StringToUtf8(Told[0].Text);
    EXPECT_NE(Told[0].Text.find(u"ничего не записано"), String::npos) << StringToUtf8(Told[0].Text);
    EXPECT_EQ(Scalar(C.Unchanged), Before) << "nothing written";
  }
  // The costing leaves the line out and says so; corrected, the order colour is repriced
  // from all three lines.
  Restart(u"UPDATE DS_COLOR_REC SET COLOR_ID = 1.5 WHERE RID = 2");
  Act([&] { Module->RefreshAllData(); });
  GoToColour(1);
  const auto Told = Act([&] { Module->Calculate(Variant(2.0)); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DS_COLOR_REC", u"RID = 2", u"COLOR_ID")) << StringToUtf8(Told[0].Text);
  Restart(u"UPDATE DR_ORD_REC SET ORD_TOP_ID = 2 WHERE RID = 4");
  Act([&] { Module->RefreshAllData(); });
  GoToOrder(3);
  EXPECT_TRUE(Act([&] { Module->RecalculateOrderPrices(); }).empty());
  EXPECT_EQ(Scalar(u"SELECT AM || '/' || PRICE FROM DR_ORD_TOP WHERE TID = 2"), Variant(String(u"10.0/121.0")));
}

// An order colour's amount and price are both written from its lines, whatever another
// program left in them since the order was read (order 3's colour 1 is 10 kg at 154 in the
// file, 150 from its lines, 154.5 once repriced): a figure changed behind the module is written
// over even where the lines give what the module read; one its field cannot hold refuses the
// action over that colour (repricing: over any colour of the order, the 302nd too), naming it,
// and nothing is written. Another value of a colour, or another colour's figure while one
// colour's totals are written, is only told.
TEST_F(StoredValues_, AnOrderColoursFiguresAreWrittenFromItsLinesOrNotAtAll) {
  const String Colour = u"SELECT AM || '/' || PRICE FROM DR_ORD_TOP WHERE TID = 1";
  const String Written =
      u"SELECT (SELECT group_concat(quote(AM) || '/' || quote(PRICE)) FROM DR_ORD_TOP) || ' ' || "
      u"(SELECT group_concat(quote(PRICE)) FROM DR_ORD_REC)";
  const std::function<void()> Repriced = [&] { Module->RecalculateOrderPrices(); };
  const std::function<void()> Totals = [&] { Module->UpdateOrderColourTotals(); };
  const struct {
    const char* Name;
    const char16_t* Behind;  // what another program writes once the order is shown
    const std::function<void()>& Action;
    const char16_t* After;   // the colour's amount/price after it; nullptr: refused
    const char16_t* Key;     // the order colour the box names; nullptr: no box
    const char16_t* Field;
  } Cases[] = {
      {"amount changed behind, repriced", u"UPDATE DR_ORD_TOP SET AM = 7 WHERE TID = 1", Repriced,
       u"10.0/154.5", nullptr, nullptr},
      {"amount changed behind, colour totals", u"UPDATE DR_ORD_TOP SET AM = 0 WHERE TID = 1", Totals,
       u"10.0/150.0", nullptr, nullptr},
      {"amount as a date text, repriced", u"UPDATE DR_ORD_TOP SET AM = '09.12.2026' WHERE TID = 1",
       Repriced, nullptr, u"TID = 1", u"AM"},
      {"price as bytes, colour totals", u"UPDATE DR_ORD_TOP SET PRICE = X'00FF' WHERE TID = 1",
       Totals, nullptr, u"TID = 1", u"PRICE"},
      // Colours 6 to 305 have no lines; 306 is read past the first block of rows.
      {"amount as text of the order's 302nd colour, repriced",
       u"WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 300) "
       u"INSERT INTO DR_ORD_TOP (ORD_ID, COLOR_ID, RECEPT_ID, AM, PRICE) SELECT 3, 1, 0, 1, 1 FROM N;"
       u"INSERT INTO DR_ORD_TOP (TID, ORD_ID, COLOR_ID, RECEPT_ID, AM, PRICE) "
       u"VALUES (306, 3, 1, 0, 'много', 100);"
       u"INSERT INTO DR_ORD_REC (ORD_ID, ORD_TOP_ID, COLOR_ID, LKM_ID, LKM_REC_ID, AM0, AM, PRICE) "
       u"VALUES (3, 306, 1, 3, 4, 2, 2, 300)",
       Repriced, nullptr, u"TID = 306", u"AM"},
      {"colour link as text, repriced", u"UPDATE DR_ORD_TOP SET COLOR_ID = 'abc' WHERE TID = 1",
       Repriced, u"10.0/154.5", u"TID = 1", u"COLOR_ID"},
      {"recipe kind as bytes, colour totals", u"UPDATE DR_ORD_TOP SET RECEPT_ID = X'01' WHERE TID = 1",
       Totals, u"10.0/150.0", u"TID = 1", u"RECEPT_ID"},
      {"another colour's amount as text, colour totals",
       u"UPDATE DR_ORD_TOP SET AM = 'много' WHERE TID = 2", Totals, u"10.0/150.0", u"TID = 2",
       u"AM"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Restart(u"");
    Act([&] { Module->RefreshAllData(); });
    GoToOrder(3);
    ASSERT_EQ(Module->OrdTop->FieldByName(u"TID")->AsInteger(), 1);
    {
      TADOConnection Other(nullptr);
      Other.SetConnectionString(u"Data Source=DATA/vorenta.data");
      Other.Open();
      Other.Execute(C.Behind);
    }
    const std::string Before = StringToUtf8(VarToStr(Scalar(Written)));
    const auto Told = Act(C.Action);
    if (!C.Key) {
      EXPECT_TRUE(Told.empty()) << StringToUtf8(Told[0].Text);
    } else {
      ASSERT_EQ(Told.size(), 1u);
      EXPECT_TRUE(Names(Told[0], u"DR_ORD_TOP", C.Key, C.Field)) << StringToUtf8(Told[0].Text);
      EXPECT_EQ(Told[0].Text.find(u"ничего не записано") != String::npos, C.After == nullptr)
          << StringToUtf8(Told[0].Text);
    }
    if (C.After) {
      EXPECT_EQ(StringToUtf8(VarToStr(Scalar(Colour))), StringToUtf8(C.After));
    } else {
      EXPECT_EQ(StringToUtf8(VarToStr(Scalar(Written))), Before) << "nothing written";
    }
  }
}

// Another program's write landing while the order is repriced, after the repricing asked
// whether every line's colour can be read (a trigger on the repricing's own update makes it
// land there), leaves a line that may be any colour's: no colour's figures are written from
// lines that may not be all of its own, and the box names the line. No other read of the
// action names it: the lines and sums shown leave out a line no colour's key reaches.
TEST_F(StoredValues_, ALineLeftUnreadableDuringARepricingKeepsTheColoursAndIsNamed) {
  Restart(u"CREATE TRIGGER Behind AFTER UPDATE OF PRICE ON DR_ORD_REC WHEN NEW.RID = 1 BEGIN "
          u"UPDATE DR_ORD_REC SET ORD_TOP_ID = 'abc' WHERE RID = 5; END");
  Act([&] { Module->RefreshAllData(); });
  GoToOrder(3);
  const String Colours = u"SELECT group_concat(AM || '/' || PRICE) FROM DR_ORD_TOP WHERE ORD_ID = 3";
  const Variant Before = Scalar(Colours);
  const auto Told = Act([&] { Module->RecalculateOrderPrices(); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DR_ORD_REC", u"RID = 5", u"ORD_TOP_ID")) << StringToUtf8(Told[0].Text);
  EXPECT_EQ(Scalar(Colours), Before);
  EXPECT_EQ(Scalar(u"SELECT PRICE FROM DR_ORD_REC WHERE RID = 2").AsDouble(), 330) << "the lines repriced";
}

// A type whose key the file holds as a fraction gives the type box no key: filtering or
// searching by it is refused with the box naming the type, the catalogue as it was (not every
// colour). A colour whose own type cannot be read is told when a type filter leaves it out.
TEST_F(StoredValues_, ATypeFilterOverAnUnreadableTypeKeyIsRefused) {
  Restart(u"UPDATE DS_COLOR_TP SET ID = 1.5 WHERE ID = 2");
  Act([&] { Module->RefreshAllData(); });
  const int Shown = Module->Color->RecordCount();
  TCataloguePanel Panel;
  Panel.TypeChecked = true;  // "Наружная" chosen: its key reads as empty
  Panel.CodeText = u"К 1_-__";
  for (const bool Search : {false, true}) {
    SCOPED_TRACE(Search ? "search" : "filter");
    Panel.CodeChecked = Search;
    const auto Told = Act([&] {
      if (Search)
        Module->SearchCatalogue(Panel);
      else
        Module->FilterCatalogue(Panel);
    });
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_NE(Told[0].Text.find(u"таблица \"DS_COLOR_TP\""), String::npos) << StringToUtf8(Told[0].Text);
    EXPECT_NE(Told[0].Text.find(u"поле \"ID\""), String::npos) << StringToUtf8(Told[0].Text);
    EXPECT_EQ(Module->Color->RecordCount(), Shown);
  }
  Restart(u"UPDATE DS_COLOR SET COLOR_TP_ID = 'два' WHERE ID = 2");
  Act([&] { Module->RefreshAllData(); });
  Panel.CodeChecked = false;
  Panel.TypeKey = Variant(2);
  const auto Told = Act([&] { Module->FilterCatalogue(Panel); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_TRUE(Names(Told[0], u"DS_COLOR", u"ID = 2", u"COLOR_TP_ID")) << StringToUtf8(Told[0].Text);
  EXPECT_FALSE(Module->Color->Locate(u"ID", Variant(2), TLocateOptions()));
}

// A type of material whose key is beyond its field (read as empty) leaves the recipe's "Тип"
// empty: told at start, by the costing, and the recipe is neither printed nor put into an order.
TEST_F(StoredValues_, ALookupOverAnUnreadableKeyIsToldByTheActionsShowingIt) {
  Restart(u"UPDATE DS_LKM_TP SET ID = 40000 WHERE ID = 1");
  const std::function<void()> Steps[] = {
      [&] { Module->RefreshAllData(); },
      [&] { Module->Calculate(Variant(2.0)); },
      [&] { Module->PreviewRecipe(TCalcMode::WholeVolume, 0); },
      [&] {
        if (Module->CanPutIntoOrder(Variant(2.0))) Module->OrderDialogOk(1, Variant());
      },
  };
  for (size_t Step = 0; Step < std::size(Steps); ++Step) {
    SCOPED_TRACE(Step);
    const auto Told = Act(Steps[Step]);
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_TRUE(Names(Told[0], u"DS_LKM_TP", u"ID = 40000", u"ID")) << StringToUtf8(Told[0].Text);
    EXPECT_EQ(Told[0].Text.find(u"ничего не записано") != String::npos, Step >= 2);
  }
  EXPECT_TRUE(Reports.Calls.empty());
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD"), Variant(3));
}

// A base chosen for a colour: its recipe's base line, the colour's base and its price per
// kilogram are written together, the price as plain SQL computes it over the recipe as written,
// whatever the recipe only shows empty (a type's key); or, when a value the price is computed
// from cannot be read, or "no product" is chosen from a list leaving out products it cannot
// read, nothing is written, the box says so and the colour shows its base as the file has it.
TEST_F(StoredValues_, ABaseChoiceWritesTheLineTheBaseAndThePriceTogetherOrNothing) {
  const struct {
    const char* Name;
    const char16_t* Change;
    int Colour;
    const char16_t* Field;  // the base field chosen in
    int Base;               // the product chosen; 0: none
    int Price;              // the price written; 0: refused
    const char16_t *Table, *Key, *Column;  // a value the box names
  } Cases[] = {
      {"the base type's key as text", u"UPDATE DS_LKM_TP SET ID = 'abc' WHERE ID = 1", 2,
       u"BASE_ID", 2, 142, u"DS_LKM_TP", u"ID = abc", u"ID"},
      {"another type's key as a fraction", u"UPDATE DS_LKM_TP SET ID = 1.5 WHERE ID = 2", 2,
       u"BASE_ID", 2, 142, u"DS_LKM_TP", u"ID = 1.5", u"ID"},
      {"the alternative recipe, the base type's key as text",
       u"UPDATE DS_LKM_TP SET ID = 'abc' WHERE ID = 1", 3, u"BASE_ID_A1", 2, 118, u"DS_LKM_TP",
       u"ID = abc", u"ID"},
      {"a line's amount as text", u"UPDATE DS_COLOR_REC SET AM = 'много' WHERE RID = 4", 2,
       u"BASE_ID", 2, 0, u"DS_COLOR_REC", u"RID = 4", u"AM"},
      {"the alternative recipe, a product's price as bytes",
       u"UPDATE DS_LKM_REC SET PRICE1 = X'00FF' WHERE ID = 3", 3, u"BASE_ID_A1", 2, 0,
       u"DS_LKM_REC", u"ID = 3", u"PRICE1"},
      {"none chosen from a base list emptied by unreadable groups",
       u"UPDATE DS_LKM_REC SET LKM_TP_ID = 'abc' WHERE ID IN (1, 2, 3)", 2, u"BASE_ID", 0, 0,
       u"DS_LKM_REC", u"ID = 3", u"LKM_TP_ID"},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Restart(C.Change);
    Act([&] { Module->RefreshAllData(); });
    Act([&] {
      GoToColour(C.Colour);
      Module->Calculate(Variant(1.0));
    });
    const bool Main = String(C.Field) == u"BASE_ID";
    const std::string Colour = std::to_string(C.Colour);
    const std::string Recipe = Main ? "DS_COLOR_REC" : "DS_COLOR_REC_A";
    const std::string Written =
        "SELECT quote(BASE_ID), quote(BASE_ID_A1), quote(PRICE1), quote(PRICE1A), "
        "(SELECT group_concat(RID || ':' || quote(LKM_REC_ID)) FROM " + Recipe +
        " WHERE COLOR_ID = " + Colour + ") FROM DS_COLOR WHERE ID = " + Colour;
    const std::string Before = PlainSql("DATA/vorenta.data", Written);
    const Variant Shown = Module->Color->FieldByName(C.Field)->Value();
    const auto Told = Act([&] {
      Module->Color->Edit();
      TField* Field = Module->Color->FieldByName(C.Field);
      if (C.Base)
        Field->SetAsInteger(C.Base);
      else
        Field->Clear();
    });
    const auto Refusal = std::find_if(Told.begin(), Told.end(), [](const TShownBox& B) {
      return B.Text.find(u"ничего не записано") != String::npos;
    });
    if (!C.Price) {
      ASSERT_EQ(Told.size(), 1u);
      EXPECT_NE(Refusal, Told.end()) << StringToUtf8(Told[0].Text);
      EXPECT_TRUE(Names(Told[0], C.Table, C.Key, C.Column)) << StringToUtf8(Told[0].Text);
      EXPECT_EQ(PlainSql("DATA/vorenta.data", Written), Before) << "nothing written";
      EXPECT_EQ(Module->Color->FieldByName(C.Field)->Value(), Shown) << "the file's base shown";
      continue;
    }
    EXPECT_EQ(Refusal, Told.end());
    const std::string Base = std::to_string(C.Base);
    EXPECT_EQ(PlainSql("DATA/vorenta.data",
                       "SELECT " + StringToUtf8(C.Field) + ", " + (Main ? "PRICE1" : "PRICE1A") +
                           " FROM DS_COLOR WHERE ID = " + Colour),
              Base + "|" + std::to_string(C.Price) + ".0");
    // The price against plain SQL over the recipe as the file holds it now.
    const std::string Line = Main ? "LKM_TP_ID = 1" : "LKM_ID = 1";
    EXPECT_EQ(PlainSql("DATA/vorenta.data",
                       "SELECT (SELECT group_concat(LKM_REC_ID) FROM " + Recipe + " WHERE COLOR_ID = " +
                           Colour + " AND " + Line + "), (SELECT ROUND(SUM(cr.AM * lr.PRICE1 / 100)) FROM " +
                           Recipe + " cr LEFT JOIN DS_LKM_REC lr ON lr.ID = cr.LKM_REC_ID WHERE cr.COLOR_ID = " +
                           Colour + ")"),
              Base + "|" + std::to_string(C.Price) + ".0");
  }
  // The emptied list is told as the program starts, naming each row it leaves out.
  Restart(u"UPDATE DS_LKM_REC SET LKM_TP_ID = 'abc' WHERE ID IN (1, 2, 3)");
  const auto Told = Act([&] { Module->RefreshAllData(); });
  ASSERT_EQ(Told.size(), 1u);
  for (const char16_t* Key : {u"ID = 1", u"ID = 2", u"ID = 3"})
    EXPECT_TRUE(Names(Told[0], u"DS_LKM_REC", Key, u"LKM_TP_ID")) << StringToUtf8(Told[0].Text);
  EXPECT_EQ(Module->luLKMRecBase->RecordCount(), 0);
}

// An order line's amount typed in: the line and its order colour's totals are written together,
// the totals as plain SQL sums the colour's lines; or nothing is written, one box says so, and
// the line shows the file's amount again.
TEST_F(StoredValues_, AnOrderLinesAmountAndItsColoursTotalsAreWrittenTogetherOrNothing) {
  const struct {
    const char* Name;
    const char16_t* Change;
    double Typed;
    const char16_t *Key, *Column;  // the value the refusal names; nullptr: written
    const char* Later = "";        // another program's change once the lines are shown
  } Cases[] = {
      {"readable", u"", 9, nullptr, nullptr},
      {"another line's order colour as text", u"UPDATE DR_ORD_REC SET ORD_TOP_ID = 'abc' WHERE RID = 3",
       9, u"RID = 3", u"ORD_TOP_ID"},
      {"the colour's price as text", u"UPDATE DR_ORD_TOP SET PRICE = 'много' WHERE TID = 1", 9,
       u"TID = 1", u"PRICE"},
      {"an amount whose cost overflows", u"", 1e307, u"RID = 1", u"AM"},
      // The colour's lines, the typed one too, left with links nobody can read: no line to sum
      // is no reason to write the line alone.
      {"every line's order colour unreadable", u"", 9, u"RID = 1", u"ORD_TOP_ID",
       "UPDATE DR_ORD_REC SET ORD_TOP_ID = 1e400 WHERE ORD_TOP_ID = 1"},
  };
  const std::string Figures =
      "SELECT (SELECT quote(AM) FROM DR_ORD_REC WHERE RID = 1), "
      "(SELECT quote(AM) || '/' || quote(PRICE) FROM DR_ORD_TOP WHERE TID = 1)";
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    Restart(C.Change);
    Act([&] { Module->RefreshAllData(); });
    GoToOrder(3);
    ASSERT_EQ(Module->OrdTop->FieldByName(u"TID")->AsInteger(), 1);
    ASSERT_TRUE(Module->OrdRec->Locate(u"RID", Variant(1), TLocateOptions()));
    if (*C.Later) {
      sqlite3* Other = nullptr;
      ASSERT_EQ(sqlite3_open("DATA/vorenta.data", &Other), SQLITE_OK);
      EXPECT_EQ(sqlite3_exec(Other, C.Later, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(Other);
      sqlite3_close(Other);
    }
    const std::string Before = PlainSql("DATA/vorenta.data", Figures);
    const auto Told = Act([&] {
      Module->OrdRec->Edit();
      Module->OrdRec->FieldByName(u"AM")->SetAsFloat(C.Typed);
    });
    // The totals shown are the file's, whether the edit was written or refused.
    for (TADOQuery* Sums : {Module->OrdRecSums, Module->OrdTopSums, Module->OrdSums}) {
      SCOPED_TRACE(StringToUtf8(Sums->Name()));
      const char* Where = Sums == Module->OrdRecSums  ? "ORD_TOP_ID = 1 AND COLOR_ID <> 0"
                          : Sums == Module->OrdTopSums ? "ORD_ID = 3 AND COLOR_ID <> 0"
                                                       : "ORD_ID = 3";
      const std::string File = PlainSql(
          "DATA/vorenta.data", std::string("SELECT TOTAL(AM), TOTAL(PRICE * AM) FROM DR_ORD_REC WHERE ") + Where);
      EXPECT_DOUBLE_EQ(Sums->FieldByName(u"SAM")->AsFloat(), std::stod(File));
      EXPECT_DOUBLE_EQ(Sums->FieldByName(u"SCOST")->AsFloat(), std::stod(File.substr(File.find('|') + 1)));
    }
    if (!C.Key) {
      EXPECT_TRUE(Told.empty()) << StringToUtf8(Told[0].Text);
      EXPECT_EQ(PlainSql("DATA/vorenta.data",
                         "SELECT (SELECT AM FROM DR_ORD_REC WHERE RID = 1), (SELECT TOTAL(AM) || '/' || "
                         "(TOTAL(AM * PRICE) / TOTAL(AM)) FROM DR_ORD_REC WHERE ORD_TOP_ID = 1)"),
                PlainSql("DATA/vorenta.data",
                         "SELECT 9.0, (SELECT AM || '/' || PRICE FROM DR_ORD_TOP WHERE TID = 1)"));
      // The line stays in edit, as the grid left it: the price typed next goes in with the
      // colour's totals, no new edit begun.
      EXPECT_EQ(Module->OrdRec->State(), dsEdit);
      EXPECT_TRUE(Act([&] { Module->OrdRec->FieldByName(u"PRICE")->SetAsFloat(110); }).empty());
      EXPECT_EQ(PlainSql("DATA/vorenta.data",
                         "SELECT (SELECT PRICE FROM DR_ORD_REC WHERE RID = 1), (SELECT TOTAL(AM * PRICE) / "
                         "TOTAL(AM) FROM DR_ORD_REC WHERE ORD_TOP_ID = 1)"),
                PlainSql("DATA/vorenta.data", "SELECT 110.0, (SELECT PRICE FROM DR_ORD_TOP WHERE TID = 1)"));
      continue;
    }
    ASSERT_EQ(Told.size(), 1u);
    EXPECT_NE(Told[0].Text.find(u"ничего не записано"), String::npos) << StringToUtf8(Told[0].Text);
    EXPECT_NE(Told[0].Text.find(String(u"строка \"") + C.Key + u"\", поле \"" + C.Column),
              String::npos)
        << StringToUtf8(Told[0].Text);
    EXPECT_EQ(PlainSql("DATA/vorenta.data", Figures), Before) << "nothing written";
    if (!*C.Later) {
      EXPECT_EQ(Module->OrdRec->FieldByName(u"AM")->AsFloat(), 8.0) << "the file's amount shown";
    }
  }
}

// Every unreadable value of one column is named, whatever its kind; beyond what the box lists,
// the box says there are more.
TEST_F(StoredValues_, EveryUnreadableValueOfAColumnIsNamed) {
  Restart(u"UPDATE DR_ORD_REC SET ORD_TOP_ID = CASE RID WHEN 1 THEN 'abc' WHEN 2 THEN 1.5 "
          u"WHEN 3 THEN 1e400 WHEN 4 THEN '' WHEN 5 THEN '2024-03-01' ELSE X'00FF' END "
          u"WHERE RID <= 6");
  Act([&] { Module->RefreshAllData(); });
  GoToOrder(3);
  auto Told = Act([&] { Module->RecalculateOrderPrices(); });
  ASSERT_EQ(Told.size(), 1u);
  for (int Rid = 1; Rid <= 6; ++Rid)
    EXPECT_TRUE(Names(Told[0], u"DR_ORD_REC", u"RID = " + IntToStr(Rid), u"ORD_TOP_ID"))
        << Rid << ": " << StringToUtf8(Told[0].Text);
  EXPECT_NE(Told[0].Text.find(u"двоичные данные"), String::npos);
  EXPECT_EQ(Told[0].Text.find(u"другие строки"), String::npos);

  Restart(u"UPDATE DR_ORD_REC SET ORD_TOP_ID = 'abc' WHERE RID <= 12");
  Act([&] { Module->RefreshAllData(); });
  GoToOrder(3);
  Told = Act([&] { Module->RecalculateOrderPrices(); });
  ASSERT_EQ(Told.size(), 1u);
  EXPECT_NE(Told[0].Text.find(u"и другие строки: таблица \"DR_ORD_REC\", поле \"ORD_TOP_ID\""),
            String::npos)
      << StringToUtf8(Told[0].Text);
}

// A call the module queued for after the action does nothing once the module is gone.
TEST_F(StoredValues_, AQueuedCallOfADeletedModuleDoesNothing) {
  Module->NoteStoredValueFaults({{u"DR_ORD", u"DT", u"ID = 2", Variant(2), ftDateTime,
                                  TStoredValueKind::Text}});
  ASSERT_EQ(Due.size(), 1u);
  std::vector<std::function<void()>> Calls;
  Calls.swap(Due);
  Module.reset();
  for (auto& Call : Calls) Call();
  EXPECT_TRUE(Boxes.empty());
}

// The box names a row by its table's key: the declared key's columns in key order, or the
// rowid of a table that declares none.
TEST_F(StoredValues_, TheBoxNamesARowByItsTablesKey) {
  Restart(u"CREATE TABLE K (B INTEGER, N REAL, A INTEGER, PRIMARY KEY (A, B));"
          u"CREATE TABLE R (N REAL, M INTEGER);"
          u"INSERT INTO K VALUES (2, 'x', 1); INSERT INTO R VALUES (1, 1), ('y', 2)");
  Module->Connection->Open();
  for (const auto& [Table, Key] : {std::pair<String, String>{u"K", u"A = 1, B = 2"},
                                   std::pair<String, String>{u"R", u"rowid = 2"}}) {
    TADOQuery Q(nullptr);
    Q.SetConnection(Module->Connection);
    Q.SQL()->SetText(u"SELECT N FROM " + Table);
    Q.Open();
    const String Text = StoredValueFaultText(u"DATA/vorenta.data", Q.StoredValueFaults(), false);
    EXPECT_NE(Text.find(u"таблица \"" + Table + u"\", строка \"" + Key + u"\", поле \"N\": текст вместо числа"),
              String::npos)
        << StringToUtf8(Text);
  }
}

}  // namespace
