// Tests of the data module's orders, price list, recalculation, reports and refresh on the
// sample database; expected values worked out by hand from app/data/sample.sql.
#include "app/DM_MAIN.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/tests/AppFixture.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/sqlite/ADODB.h"

namespace {

using Orders = AppFixture;
using PriceList = AppFixture;
using Reports_ = AppFixture;
using Refresh = AppFixture;

// This is shorthand for reading a field of the dataset's current record as a float.
double F(TDataSet* DataSet, const char16_t* Name) { return DataSet->FieldByName(Name)->AsFloat(); }

// ===== orders =================================================================================

TEST_F(Orders, NumberingFollowsTheHighestNumber) {
  // The new number is one above the highest existing number, 7, not above the count of orders;
  // with no orders left it starts again at 1.
  Module->CreateOrder();
  EXPECT_EQ(Module->Ord->FieldByName(u"NUM")->AsInteger(), 8);  // orders 1, 2 and 7
  EXPECT_EQ(Module->Ord->FieldByName(u"DT")->AsDateTime(), Date());
  Exec(u"DELETE FROM DR_ORD");
  Module->CreateOrder();
  EXPECT_EQ(Module->Ord->FieldByName(u"NUM")->AsInteger(), 1);
}

// An order appended in the order grid gets the next number and today's date, as CreateOrder
// gives them; a number typed in is kept.
TEST_F(Orders, OrderAppendedInTheGridIsNumberedAndDated) {
  // The row is posted with only a comment; the post fills in NUM and DT as CreateOrder does.
  Module->Ord->Append();
  Module->Ord->FieldByName(u"COMMENT")->SetAsString(u"с витрины");
  Module->Ord->Post();
  EXPECT_EQ(Module->Ord->FieldByName(u"NUM")->AsInteger(), 8);
  EXPECT_EQ(Module->Ord->FieldByName(u"DT")->AsDateTime(), Date());
  Module->Ord->Append();
  // A number typed before the post is kept, even though 20 is not the next one.
  Module->Ord->FieldByName(u"NUM")->SetAsInteger(20);
  Module->Ord->Post();
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD WHERE NUM=20").AsInteger(), 1);
}

TEST_F(Orders, PuttingAColourIntoANewOrder) {
  GoToColour(1);
  // Calculate must run first: CanPutIntoOrder and OrderDialogOk work on the calculated
  // composition.
  Module->Calculate(Variant(10.0));
  ASSERT_TRUE(Module->CanPutIntoOrder(Variant(10.0)));
  // Choice 1 with a Null order creates a new order for the colour.
  ASSERT_EQ(Module->OrderDialogOk(1, Null()), TPutOutcome::Put);
  EXPECT_EQ(Module->Ord->FieldByName(u"NUM")->AsInteger(), 8);  // the new order is first
  ASSERT_EQ(Module->OrdTop->RecordCount(), 1);
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"AM"), 10);
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"PRICE"), 154);
  EXPECT_EQ(Module->OrdTop->FieldByName(u"RECEPT_ID")->AsInteger(), 0);
  // Each written line reads AM0=AM@PRICE in RID order: 8 at 100, 1.5 at 330 and 0.5 at 500, all
  // taken from the newest order.
  EXPECT_EQ(Scalar(u"SELECT group_concat(AM0 || '=' || AM || '@' || PRICE, ' ') FROM "
                   u"(SELECT * FROM DR_ORD_REC WHERE ORD_ID=(SELECT MAX(ID) FROM DR_ORD) ORDER BY RID)")
                .AsString(),
            u"8.0=8.0@100.0 1.5=1.5@330.0 0.5=0.5@500.0");
  // The put switches line recalculation off while writing, and it must be on again afterwards.
  EXPECT_TRUE(Module->OrderLineAutoRecalc);
}

TEST_F(Orders, PuttingIntoAnExistingOrderAddsAnotherOrderColour) {
  GoToColour(3);
  Module->Calculate(Variant(6.0));
  Module->SetCalcMode(TCalcMode::BaseMass);
  Module->RecipeKind = 1;
  // Two puts into order 3 each add an order colour of their own rather than merging with one
  // already there, which makes three rows of colour 3 in that order.
  ASSERT_EQ(Module->OrderDialogOk(2, Variant(3)), TPutOutcome::Put);
  ASSERT_EQ(Module->OrderDialogOk(2, Variant(3)), TPutOutcome::Put);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP WHERE ORD_ID=3 AND COLOR_ID=3").AsInteger(), 3);
  // The sample has five order colours, so TID > 5 selects exactly the two new ones, each 10 at 121
  // with recipe 1.
  EXPECT_EQ(Scalar(u"SELECT group_concat(AM || '@' || PRICE || '/' || RECEPT_ID) FROM DR_ORD_TOP "
                   u"WHERE TID > 5").AsString(), u"10.0@121.0/1,10.0@121.0/1");
  // The two puts together write lines totalling 20, 10 for each.
  EXPECT_EQ(Scalar(u"SELECT SUM(AM) FROM DR_ORD_REC WHERE ORD_TOP_ID > 5").AsDouble(), 20);
}

// Putting a colour into the order on screen shows the new order colour and the new totals at
// once, without moving the cursor.
TEST_F(Orders, PuttingIntoTheCurrentOrderRefreshesItsColoursAndTotals) {
  GoToOrder(3);   // the first order of the list (newest number first)
  const double Before = F(Module->OrdTopSums, u"SAM");
  GoToColour(1);
  Module->Calculate(Variant(10.0));
  ASSERT_EQ(Module->OrderDialogOk(2, Variant(3)), TPutOutcome::Put);
  ASSERT_EQ(Module->Ord->FieldByName(u"ID")->AsInteger(), 3);
  EXPECT_EQ(Module->OrdTop->RecordCount(), 3);
  // The order's colour amount rises by exactly the 10 put in.
  EXPECT_DOUBLE_EQ(F(Module->OrdTopSums, u"SAM"), Before + 10);
  // The order colour on screen and its lines' totals agree with what was written.
  const Integer Top = Module->OrdTop->FieldByName(u"TID")->AsInteger();
  // After the put, the lines on screen belong to the current order colour and match the stored
  // rows of that colour.
  EXPECT_EQ(Module->OrdRec->RecordCount(),
            Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_TOP_ID=" + IntToStr(Top)).AsInteger());
  ASSERT_FALSE(Module->OrdRecSums->IsEmpty());
  EXPECT_DOUBLE_EQ(F(Module->OrdRecSums, u"SAM"),
                   Scalar(u"SELECT SUM(AM) FROM DR_ORD_REC WHERE ORD_TOP_ID=" + IntToStr(Top))
                       .AsDouble());
  // The order's cost on screen is the sum of PRICE × AM over every line of the order, extra
  // payments included.
  EXPECT_DOUBLE_EQ(F(Module->OrdSums, u"SCOST"),
                   Scalar(u"SELECT SUM(PRICE*AM) FROM DR_ORD_REC WHERE ORD_ID=3").AsDouble());
}

// An extra payment whose colour is Null (written by another program) is listed with the order's
// extra payments, as "Стоимость заказа" counts it, and can be deleted.
TEST_F(Orders, ExtraPaymentWithoutColourIsShownAndDeletable) {
  Exec(u"INSERT INTO DR_ORD_REC (ORD_ID,COLOR_ID,AM,PRICE,COMMENT) VALUES (3,NULL,1,50,'Тара')");
  // The row was inserted behind the module, so its datasets are reopened before the check.
  Module->RefreshAllData();
  GoToOrder(3);
  // The sample's two extra payments of order 3 plus the Null-colour one make three.
  EXPECT_EQ(Module->OrdRec3->RecordCount(), 3);
  ASSERT_TRUE(Module->OrdRec3->Locate(u"COMMENT", Variant(u"Тара"), TLocateOptions()));
  ASSERT_TRUE(Module->DeleteExtraPayment());
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE COMMENT='Тара'").AsInteger(), 0);
}

TEST_F(Orders, RefusedPutsWriteNothing) {
  GoToColour(4);
  Module->Calculate(Variant(5.0));
  // Base-mass mode gives colour 4 no composition; the put in choice 1 below is refused for that.
  Module->SetCalcMode(TCalcMode::BaseMass);  // no base line: no cost row
  EXPECT_FALSE(Module->CanPutIntoOrder(Variant(0.0)));
  EXPECT_FALSE(Module->CanPutIntoOrder(Null()));
  // An order id of 0 keeps the dialog open and shows "Заказ не выбран".
  EXPECT_EQ(Module->OrderDialogOk(2, Variant(0)), TPutOutcome::Stay);
  EXPECT_EQ(Module->OrderDialogOk(1, Null()), TPutOutcome::Refused);
  Module->SetCalcMode(TCalcMode::WholeVolume);
  // An order id that does not exist is refused, and no order or order colour is written by any
  // call here.
  EXPECT_EQ(Module->OrderDialogOk(2, Variant(99)), TPutOutcome::Refused);   // no such order
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD").AsInteger(), 3);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP").AsInteger(), 5);
  // Four notices were shown; their order is fixed, so they are checked by index.
  ASSERT_EQ(Boxes.size(), 4u);
  EXPECT_EQ(Boxes[0].Text, u"Не указано количество для расчета состава!");
  EXPECT_EQ(Boxes[2].Text, u"Заказ не выбран");
  EXPECT_EQ(Boxes[3].Text,
            u"Для цвета нет расчета состава в этом режиме: цвет не внесен в заказ");
}

TEST_F(Orders, FailedPutLeavesNoHalfOrderAndTheLineRuleOn) {
  GoToColour(1);
  Module->Calculate(Variant(10.0));
  // The trigger makes every line insert fail, halfway through the put.
  Exec(u"CREATE TRIGGER Full BEFORE INSERT ON DR_ORD_REC BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  // The exception reaches the caller, and the assertions below check that nothing was left behind.
  EXPECT_THROW(Module->OrderDialogOk(1, Null()), EDatabaseError);
  EXPECT_TRUE(Module->OrderLineAutoRecalc);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD").AsInteger(), 3);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP").AsInteger(), 5);
  EXPECT_EQ(Module->Ord->RecordCount(), 3);
}

TEST_F(Orders, TotalsRepricingAndLineEdits) {
  GoToOrder(3);  // number 7: two colours and two extra payments
  // Two colours of 10 each make 20. The order totals add two extra payments: 22 in amount and 2710
  // + 800 = 3510 in cost.
  EXPECT_DOUBLE_EQ(F(Module->OrdTopSums, u"SAM"), 20);
  EXPECT_DOUBLE_EQ(F(Module->OrdTopSums, u"SCOST"), 2710);
  EXPECT_DOUBLE_EQ(F(Module->OrdSums, u"SAM"), 22);
  EXPECT_DOUBLE_EQ(F(Module->OrdSums, u"SCOST"), 3510);

  Module->RecalculateOrderPrices();  // the yellow paste now costs 330, not 300
  Module->OrdTop->First();
  // After repricing, colour 1 costs (8 × 100 + 1.5 × 330 + 0.5 × 500) / 10 = 1545 / 10 = 154.5.
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"PRICE"), 154.5);
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"cvCOST"), 1545);
  Module->OrdTop->Next();
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"PRICE"), 121);
  // 1545 + 121 × 10 = 2755 for the colours, and adding the unchanged 800 of extra payments gives
  // 3555.
  EXPECT_DOUBLE_EQ(F(Module->OrdTopSums, u"SCOST"), 2755);
  EXPECT_DOUBLE_EQ(F(Module->OrdSums, u"SCOST"), 3555);
  // Repricing leaves extra payments alone, so they keep 500 and 300.
  EXPECT_EQ(Scalar(u"SELECT group_concat(PRICE) FROM DR_ORD_REC WHERE ORD_ID=3 AND COLOR_ID=0")
                .AsString(), u"500.0,300.0");

  Module->OrdTop->First();
  ASSERT_TRUE(Module->OrdRec->Locate(u"LKM_REC_ID", Variant(4), TLocateOptions()));
  Module->OrdRec->Edit();
  // Raising the 330 line from 1.5 to 2 adds 0.5 to the colour amount and 0.5 × 330 = 165 to its
  // cost. That gives 10.5 and 1710, so the price becomes 1710 / 10.5 and the line's sum 2 × 330 =
  // 660. The new amount is already stored in DR_ORD_TOP.
  Module->OrdRec->FieldByName(u"AM")->SetAsFloat(2);  // 1.5 -> 2
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"AM"), 10.5);
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"PRICE"), 1710 / 10.5);
  EXPECT_DOUBLE_EQ(F(Module->OrdRec, u"cvSum"), 660);
  EXPECT_EQ(Scalar(u"SELECT AM FROM DR_ORD_TOP WHERE TID=1").AsDouble(), 10.5);

  // With every line of the colour at zero, the price comes out as 0 instead of a division by a
  // zero amount.
  for (Module->OrdRec->First(); !Module->OrdRec->Eof(); Module->OrdRec->Next()) {
    Module->OrdRec->Edit();
    Module->OrdRec->FieldByName(u"AM")->SetAsFloat(0);
  }
  EXPECT_DOUBLE_EQ(F(Module->OrdTop, u"PRICE"), 0);
}

// A line another copy of the program moved to another colour of the order, or to a colour no
// longer in the file, after this one read it: typed, it is refused with nothing written, and the
// colour shown no longer lists it. (Written, its own colour's totals missed the figure typed.)
TEST_F(Orders, ALineAnotherCopyMovedAwayIsRefusedWhenTyped) {
  // Figures lists every order colour's and every line's amount, price and owning colour, so any
  // write anywhere changes it.
  const String Figures = u"SELECT group_concat(t, ' ') FROM (SELECT TID || ':' || AM || ':' || PRICE AS t "
                         u"FROM DR_ORD_TOP UNION ALL SELECT RID || ':' || AM || ':' || PRICE || ':' || "
                         u"ORD_TOP_ID FROM DR_ORD_REC)";
  // The line is moved either to order colour 2 or to id 32768, which no order colour has.
  for (const char16_t* MovedTo : {u"2", u"32768"}) {
    SCOPED_TRACE(StringToUtf8(MovedTo));
    GoToOrder(3);
    Module->OrdTop->First();
    ASSERT_TRUE(Module->OrdRec->Locate(u"LKM_REC_ID", Variant(4), TLocateOptions()));
    const String Rid = Module->OrdRec->FieldByName(u"RID")->AsString();
    const String Was = Scalar(u"SELECT ORD_TOP_ID FROM DR_ORD_REC WHERE RID = " + Rid).AsString();
    // The move is written directly to the table, so the module still shows the line under its old
    // colour.
    Exec(u"UPDATE DR_ORD_REC SET ORD_TOP_ID = " + String(MovedTo) + u" WHERE RID = " + Rid);
    const String Before = Scalar(Figures).AsString();
    Module->OrdRec->Edit();
    // Typing into the moved line raises an error instead of updating a colour that no longer owns
    // it.
    EXPECT_THROW(Module->OrdRec->FieldByName(u"AM")->SetAsFloat(2), EDatabaseError);
    EXPECT_EQ(StringToUtf8(Scalar(Figures).AsString()), StringToUtf8(Before));
    // After the refusal the current colour's lines are reread, and the moved line is gone from
    // them.
    EXPECT_FALSE(Module->OrdRec->Locate(u"RID", Variant(StrToInt(Rid)), TLocateOptions()));
    // The line is put back and the data reread, so the second case starts from the sample state.
    Exec(u"UPDATE DR_ORD_REC SET ORD_TOP_ID = " + Was + u" WHERE RID = " + Rid);
    Module->RefreshAllData();
  }
}

TEST_F(Orders, RepricingUpdatesEveryColourAndKeepsPricesOfProductsWithoutPrice) {
  GoToOrder(2);
  Module->RecalculateOrderPrices();
  std::vector<double> Prices;
  for (Module->OrdTop->First(); !Module->OrdTop->Eof(); Module->OrdTop->Next())
    Prices.push_back(F(Module->OrdTop, u"PRICE"));
  // (160 + 99 + 50) / 2; 80 + 66; 80 + 49.5 + 0.05 * 480 (the product without a price keeps 480)
  EXPECT_EQ(Prices, (std::vector<double>{154.5, 146, 153.5}));
  // A product with no price keeps the line's old 480 rather than getting zero.
  EXPECT_EQ(Scalar(u"SELECT PRICE FROM DR_ORD_REC WHERE LKM_REC_ID=7").AsDouble(), 480);
}

TEST_F(Orders, FailedRepricingRollsBack) {
  GoToOrder(3);
  // The trigger fails the colour-price update, which runs after the lines' prices change.
  Exec(u"CREATE TRIGGER Locked BEFORE UPDATE ON DR_ORD_TOP BEGIN SELECT RAISE(ABORT, 'locked'); END");
  EXPECT_THROW(Module->RecalculateOrderPrices(), EDatabaseError);
  // The line written before the failure is rolled back to its old price, 300 rather than 330.
  EXPECT_EQ(Scalar(u"SELECT PRICE FROM DR_ORD_REC WHERE ORD_ID=3 AND LKM_REC_ID=4").AsDouble(), 300);
  EXPECT_TRUE(Module->OrderLineAutoRecalc);
}

TEST_F(Orders, ExtraPaymentEditsFollowIntoTheOrderTotal) {
  GoToOrder(3);
  Module->OrdRec3->First();
  Module->OrdRec3->Edit();
  // Raising the first extra payment from 500 to 700 adds 200 to the order cost: 3510 + 200 = 3710.
  Module->OrdRec3->FieldByName(u"PRICE")->SetAsFloat(700);  // 500 -> 700
  EXPECT_DOUBLE_EQ(F(Module->OrdSums, u"SCOST"), 3710);
  Module->OrdRec3->Append();
  // Setting the amount posts the appended row, and the row is filled with order 3 and colour 0,
  // making a third extra payment.
  Module->OrdRec3->FieldByName(u"AM")->SetAsFloat(2);  // posts: order and colour 0 filled in
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_ID=3 AND COLOR_ID=0").AsInteger(), 3);
}

TEST_F(Orders, DeletionsAskFirst) {
  GoToOrder(3);
  // Only the first question is answered no; the later questions get the fixture's default answer.
  Answers = {false};
  EXPECT_FALSE(Module->DeleteOrder());
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_ID=3").AsInteger(), 8);

  Module->OrdTop->First();
  // Deleting the first order colour removes it and its 3 lines, leaving 5 of the order's 8 lines
  // and one colour.
  EXPECT_TRUE(Module->DeleteOrderColour());
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_ID=3").AsInteger(), 5);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP WHERE ORD_ID=3").AsInteger(), 1);

  EXPECT_TRUE(Module->DeleteExtraPayment());
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_ID=3").AsInteger(), 4);

  GoToOrder(3);
  // Deleting the order removes its remaining colour and lines with it.
  EXPECT_TRUE(Module->DeleteOrder());
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_ID=3").AsInteger(), 0);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD_TOP WHERE ORD_ID=3").AsInteger(), 0);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DR_ORD WHERE ID=3").AsInteger(), 0);
  // Four deletions ask four questions in this order, the declined one included.
  const std::vector<String> Questions{u"Удалить заказ?", u"Удалить цвет из заказа?",
                                      u"Удалить строку?", u"Удалить заказ?"};
  ASSERT_EQ(Boxes.size(), Questions.size());
  for (std::size_t I = 0; I < Questions.size(); ++I) EXPECT_EQ(Boxes[I].Text, Questions[I]);
}

// A delete of the order row from anywhere (the order grid's own delete calls the dataset's
// Delete) takes the order's colours, lines and extra payments with it, and a failure on the
// way leaves all of them in place.
TEST_F(Orders, AnOrderRowNeverLeavesOrphans) {
  // Orphans counts lines and order colours whose order row no longer exists.
  const String Orphans =
      u"SELECT (SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_ID NOT IN (SELECT ID FROM DR_ORD)) + "
      u"(SELECT COUNT(*) FROM DR_ORD_TOP WHERE ORD_ID NOT IN (SELECT ID FROM DR_ORD))";
  const String OrderRows =
      u"SELECT (SELECT COUNT(*) FROM DR_ORD WHERE ID=3) + "
      u"(SELECT COUNT(*) FROM DR_ORD_TOP WHERE ORD_ID=3) + "
      u"(SELECT COUNT(*) FROM DR_ORD_REC WHERE ORD_ID=3)";
  // Order 3 is one order row, 2 order colours and 8 lines: 11 rows in all.
  ASSERT_EQ(Scalar(OrderRows).AsInteger(), 11);

  // With the order row undeletable, both ways of deleting must fail before removing any colour or
  // line.
  Exec(u"CREATE TRIGGER KeepOrders BEFORE DELETE ON DR_ORD BEGIN "
       u"SELECT RAISE(ABORT, 'заказ занят'); END");
  GoToOrder(3);
  EXPECT_THROW(Module->DeleteOrder(), Exception);
  EXPECT_THROW(Module->Ord->Delete(), Exception);
  EXPECT_EQ(Scalar(OrderRows).AsInteger(), 11);
  Exec(u"DROP TRIGGER KeepOrders");

  GoToOrder(3);
  // The dataset's own delete removes the order with everything under it, then aborts the dataset's
  // delete of a row that is already gone.
  EXPECT_THROW(Module->Ord->Delete(), EAbort);   // the plain delete is stopped: it is done
  EXPECT_EQ(Scalar(OrderRows).AsInteger(), 0);
  EXPECT_EQ(Scalar(Orphans).AsInteger(), 0);
  // Only orders 1 and 2 remain in the order dataset.
  EXPECT_EQ(Module->Ord->RecordCount(), 2);
  // The dataset's delete asks no question; the one box comes from the blocked DeleteOrder.
  ASSERT_EQ(Boxes.size(), 1u);   // only DeleteOrder asked
}

// ===== price list =============================================================================

TEST_F(PriceList, AddingAProduct) {
  // In mode 2, applying the dialog adds a product; its five values are the name, group key, group
  // text, price text and comment.
  Module->MaterialDialogMode = 2;
  // A name of spaces counts as empty, and a Null group is missing too. Both are reported, and
  // nothing is added.
  EXPECT_FALSE(Module->ApplyPriceItemDialog({u"  ", Null(), u"", u"0", u""}));
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[0].Text, u"Не определено наименование");
  EXPECT_EQ(Boxes[1].Text, u"Не определена группа");
  EXPECT_EQ(Module->LKMRec->RecordCount(), 7);

  // The name is trimmed, the price text "123,5" is read with a comma as the decimal point, and the
  // product gets key 8, one above the highest key 7.
  ASSERT_TRUE(Module->ApplyPriceItemDialog(
      {u" Эмаль НЦ база A ", Variant(1), u"База A (белая)", u"123,5", u"новая"}));
  EXPECT_EQ(Module->LKMRec->RecordCount(), 8);
  EXPECT_EQ(StringToUtf8(Module->LKMRec->FieldByName(u"NM")->AsString()), "Эмаль НЦ база A");
  EXPECT_DOUBLE_EQ(F(Module->LKMRec, u"PRICE1"), 123.5);
  EXPECT_EQ(Module->LKMRec->FieldByName(u"ID")->AsInteger(), 8);
}

TEST_F(PriceList, BadPriceTextChangesNothing) {
  ASSERT_TRUE(Module->LKMRec->Locate(u"ID", Variant(2), TLocateOptions()));
  Module->MaterialDialogMode = 1;
  // A price text that cannot be converted throws, and the dataset is left out of edit mode.
  EXPECT_THROW(Module->ApplyPriceItemDialog({u"Другое имя", Variant(2), u"x", u"12x", u""}),
               EConvertError);
  EXPECT_FALSE(IsDataSetEditing(Module->LKMRec));
  Module->CancelPriceItemDialog();
  Module->LKMRec->Last();
  // The rename requested with the bad price was never stored.
  EXPECT_EQ(StringToUtf8(Scalar(u"SELECT NM FROM DS_LKM_REC WHERE ID=2").AsString()),
            "Эмаль ПФ база A 2,7 кг");
  Module->MaterialDialogMode = 2;
  EXPECT_THROW(Module->ApplyPriceItemDialog({u"Новая", Variant(1), u"База", u"abc", u""}),
               EConvertError);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_LKM_REC").AsInteger(), 7);
}

// A new product without name and group is told so even when its price text is bad too; the
// price error follows, and nothing is added.
TEST_F(PriceList, NoticesOfANewProductComeBeforeThePriceCheck) {
  Module->MaterialDialogMode = 2;
  // The empty name and missing group are reported with two notices before the price "abc" is
  // looked at.
  EXPECT_FALSE(Module->ApplyPriceItemDialog({u"", Null(), u"", u"abc", u""}));
  ASSERT_EQ(Boxes.size(), 2u);
  EXPECT_EQ(Boxes[1].Text, u"Не определена группа");
  EXPECT_THROW(Module->ApplyPriceItemDialog({u"Новая", Variant(1), u"База", u"abc", u""}),
               EConvertError);
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_LKM_REC").AsInteger(), 7);
}

TEST_F(PriceList, EditingAProductPostsAtOnce) {
  ASSERT_TRUE(Module->LKMRec->Locate(u"ID", Variant(4), TLocateOptions()));  // type 2
  Module->MaterialDialogMode = 1;
  // In mode 1 the dialog edits the current product; its name and group are locked and its price
  // shows as "330".
  const TPriceItemView View = Module->PriceItemDialogView();
  EXPECT_FALSE(View.NameAndGroupEnabled);
  EXPECT_EQ(View.PriceText, u"330");
  ASSERT_TRUE(Module->ApplyPriceItemDialog({View.Name, Variant(View.GroupKey), u"", u"340", u"z"}));
  // The new price and comment are stored at once, and the product stays in group 3.
  EXPECT_EQ(Scalar(u"SELECT PRICE1 || ' ' || COMMENT || ' ' || LKM_ID FROM DS_LKM_REC WHERE ID=4")
                .AsString(), u"340.0 z 3");
}

TEST_F(PriceList, DeletingChecksTheMainRecipesOnly) {
  struct {
    int Product;
    bool Deleted;
    const char16_t* Colour;
  } const Cases[] = {{1, false, u"К 10-01"}, {2, false, u"А 10-04"}, {3, true, nullptr},
                     {6, true, nullptr}};
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Product);
    Boxes.clear();
    ASSERT_TRUE(Module->LKMRec->Locate(u"ID", Variant(C.Product), TLocateOptions()));
    EXPECT_EQ(Module->DeletePriceItem(), C.Deleted);
    EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_LKM_REC WHERE ID=" + IntToStr(C.Product))
                  .AsInteger(), C.Deleted ? 0 : 1);
    ASSERT_EQ(Boxes.size(), C.Deleted ? 1u : 2u);
    // Each attempt first asks the question; a refusal adds a second box naming the colour.
    EXPECT_EQ(Boxes[0], (TShownBox{TAppBoxKind::Question, u"Удалить материал ?", u"Удаление"}));
    if (!C.Deleted) {
      EXPECT_EQ(Boxes[1], (TShownBox{TAppBoxKind::Notice,
                                     String(u"Невозможно удалить. Запись используется. Цвет: ") +
                                         C.Colour,
                                     u"Удаление"}));
    }
  }
}

TEST_F(PriceList, KeysAreNeverGivenTwice) {
  // The highest key, 7, is deleted and the dataset reopened, and the next product still gets 8: a
  // deleted key is not given again.
  Exec(u"DELETE FROM DS_LKM_REC WHERE ID=7");
  Module->LKMRec->Close();
  Module->LKMRec->Open();
  Module->MaterialDialogMode = 2;
  ASSERT_TRUE(Module->ApplyPriceItemDialog({u"Новая", Variant(1), u"База", u"1", u""}));
  EXPECT_EQ(Module->LKMRec->FieldByName(u"ID")->AsInteger(), 8);
}

TEST_F(PriceList, RecalculatingTheCataloguePrices) {
  GoToColour(3);
  Module->RecalculateCatalogPrices();
  // Colour 3's composition gives 121 in PRICE1A, and every other colour has Null there.
  EXPECT_EQ(Scalar(u"SELECT group_concat(ifnull(PRICE1, 'null'), ' ') FROM "
                   u"(SELECT PRICE1 FROM DS_COLOR ORDER BY ID)").AsString(),
            // 154.5 to even; 66 + 80; 90 (the missing product adds nothing); 165 + 250; ...
            u"154.0 146.0 90.0 415.0 146.0 146.0 100.0 100.0 95.0");
  EXPECT_EQ(Scalar(u"SELECT group_concat(ifnull(PRICE1A, 'null'), ' ') FROM "
                   u"(SELECT PRICE1A FROM DS_COLOR ORDER BY ID)").AsString(),
            u"null null 121.0 null null null null null null");
  // Colour 99 gets no cost row.
  EXPECT_EQ(Scalar(u"SELECT COUNT(*) FROM DS_COLOR_COST WHERE COLOR_ID=99").AsInteger(), 0);
  // The current colour stays on 3 after the recalculation.
  EXPECT_EQ(Module->Color->FieldByName(u"ID")->AsInteger(), 3);
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0], (TShownBox{TAppBoxKind::Notice, u"   Каталог   изменен    ", u"Ворента"}));
}

TEST_F(PriceList, ColourWithoutProductsGetsANullPrice) {
  // With every line of colour 8 pointing at product 0, the colour has no products and its price
  // becomes Null, not zero.
  Exec(u"UPDATE DS_COLOR_REC SET LKM_REC_ID=0 WHERE COLOR_ID=8");
  Module->RecalculateCatalogPrices();
  EXPECT_TRUE(Scalar(u"SELECT PRICE1 FROM DS_COLOR WHERE ID=8").IsNull());
}

// ===== reports ================================================================================

TEST_F(Reports_, RecipePreviewChoosesTheQueryOfModeAndRecipe) {
  Module->PreviewRecipe(TCalcMode::BaseMass, 1);
  Module->PreviewRecipe(TCalcMode::WholeVolume, 0);
  // Base mass with recipe 1 binds ColorRecA1, and whole volume with recipe 0 binds ColorRec2. Each
  // preview prepares the report afresh and then shows it.
  EXPECT_EQ(Reports.Calls, (std::vector<String>{
                               u"adapter vqrDBDSColorRec=ColorRecA1", u"prepare vqrRepColor clear",
                               u"show vqrRepColor", u"adapter vqrDBDSColorRec=ColorRec2",
                               u"prepare vqrRepColor clear", u"show vqrRepColor"}));
}

TEST_F(Reports_, OrderReportListsMaterialLinesThenEveryExtraPayment) {
  GoToOrder(3);
  Exec(u"INSERT INTO DR_ORD_REC (ORD_ID, COLOR_ID, AM, PRICE) VALUES (3, NULL, 1, 50)");
  Module->PreviewOrder();
  // Order 3's 8 lines plus the payment with a Null colour make 9 report rows, and the last one is
  // that payment: 1 × 50.
  EXPECT_EQ(Module->ROrdRec->RecordCount(), 9);  // the Null-colour payment is there too
  Module->ROrdRec->Last();
  EXPECT_DOUBLE_EQ(F(Module->ROrdRec, u"cvSum"), 50);
}

TEST_F(Reports_, PdfFileNamesAndFolder) {
  GoToOrder(3);
  Module->Ord->Edit();
  Module->Ord->FieldByName(u"NUM")->SetAsInteger(12);
  Module->Ord->FieldByName(u"DT")->SetAsDateTime(EncodeDate(2026, 12, 9));
  Module->Ord->Post();
  const String Folder = Utf8ToString((Dir / "Report").string());
  // The PDF is named from the order's number and date and is put in the Report folder under Dir.
  EXPECT_EQ(Module->ExportOrderPdf(), Folder + u"/№ 12 от 09.12.2026.pdf");
  EXPECT_TRUE(std::filesystem::is_directory(Dir / "Report"));  // made when missing

  TFormatSettings Slashes = TFormatSettings::Russian();
  Slashes.DateSeparator = u'/';
  Slashes.ShortDateFormat = u"dd/MM/yyyy";
  TFormatSettingsScope Scope(Slashes);
  // With slashes as the date separator, they become dashes, since a slash cannot appear in a file
  // name. The colour price list gets the same replacement on today's date.
  EXPECT_EQ(Module->ExportOrderPdf(), Folder + u"/№ 12 от 09-12-2026.pdf");
  EXPECT_EQ(Module->ExportColourPriceListPdf(),
            Folder + u"/Прайс на каталог цвета от " +
                StringReplace(DateToStr(Date()), u"/", u"-", {rfReplaceAll}) + u".pdf");
  EXPECT_TRUE(Boxes.empty());
}

TEST_F(Reports_, FailedExportIsReportedAndCancelledIsNot) {
  // A cancelled export returns an empty name and shows nothing.
  Reports.ExportStatus = TPdfExportResult::psCancelled;
  EXPECT_EQ(Module->ExportMaterialPriceListPdf(), u"");
  EXPECT_TRUE(Boxes.empty());
  // A failed export also returns an empty name, but shows an error box saying the file could not
  // be saved.
  Reports.ExportStatus = TPdfExportResult::psFailed;
  EXPECT_EQ(Module->ExportMaterialPriceListPdf(), u"");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_EQ(Boxes[0].Kind, TAppBoxKind::Error);
  EXPECT_EQ(Boxes[0].Text.substr(0, 25), u"Не удалось сохранить файл");
}

// ===== refresh ================================================================================

TEST_F(Refresh, KeepsEveryDatasetsPosition) {
  GoToColour(3);
  GoToOrder(2);
  // The refresh must return each dataset to its record, including a detail dataset's second row.
  Module->OrdTop->Next();  // the second of three order colours
  ASSERT_TRUE(Module->LKMRec->Locate(u"ID", Variant(5), TLocateOptions()));
  Module->RefreshAllData();
  EXPECT_EQ(Module->Color->FieldByName(u"ID")->AsInteger(), 3);
  EXPECT_EQ(Module->Ord->FieldByName(u"ID")->AsInteger(), 2);
  EXPECT_EQ(Module->OrdTop->RecNo(), 2);
  EXPECT_EQ(Module->LKMRec->FieldByName(u"ID")->AsInteger(), 5);

  Exec(u"DELETE FROM DS_LKM_REC WHERE ID=5");  // deleted behind the module's back
  Module->RefreshAllData();
  // When the current record has been deleted, the position falls back to the first record.
  EXPECT_EQ(Module->LKMRec->RecNo(), 1);
}

TEST_F(Refresh, ReopenKeepPositionStaysInRange) {
  GoToOrder(2);
  Module->OrdTop->Last();
  // TID 5 is the last of order 2's three colours, so the kept position 3 is out of range and comes
  // back to 2.
  Exec(u"DELETE FROM DR_ORD_TOP WHERE TID=5");
  ReopenKeepPosition(Module->OrdTop);
  EXPECT_EQ(Module->OrdTop->RecNo(), 2);
  // With no rows left, reopening still succeeds and leaves the dataset empty.
  Exec(u"DELETE FROM DR_ORD_TOP");
  EXPECT_NO_THROW(ReopenKeepPosition(Module->OrdTop));
  EXPECT_TRUE(Module->OrdTop->IsEmpty());
}

}  // namespace
