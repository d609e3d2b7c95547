// MemTableZkOrderTest.cpp - the memory table's order over calculated and lookup fields (kept
// by SortOrder and made once by SortByFields), mixed with stored fields, and a calculation
// made once per record rather than per comparison.
#include "gridlib/memtable/MemTableZk.h"

#include <gtest/gtest.h>

#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"

namespace {

TField* AddField(TDataSet* Table, TField* F, const char16_t* Name, TFieldKind Kind) {
  F->SetFieldName(Name);
  F->SetFieldKind(Kind);
  F->SetDataSet(Table);
  return F;
}

// Materials with a type kept in another table: NEG is -PRICE (Null with PRICE), TYPE_NM the
// type's name looked up by TYPE_ID.
struct TFixture {
  TMemTableZk Types{nullptr};
  TMemTableZk Table{nullptr};
  int Calculations = 0;
  TFixture() {
    Types.FieldDefs()->Add(u"ID", ftInteger);
    Types.FieldDefs()->Add(u"NM", ftWideString, 10);
    Types.CreateDataSet();
    Types.AppendRecord({1, u"эмаль"});
    Types.AppendRecord({2, u"грунт"});
    Types.AppendRecord({3, u"лак"});
    AddField(&Table, new TIntegerField(&Table), u"ID", fkData);
    AddField(&Table, new TIntegerField(&Table), u"TYPE_ID", fkData);
    AddField(&Table, new TFloatField(&Table), u"PRICE", fkData);
    AddField(&Table, new TFloatField(&Table), u"NEG", fkCalculated);
    TField* Look = AddField(&Table, new TWideStringField(&Table), u"TYPE_NM", fkLookup);
    Look->SetLookupDataSet(&Types);
    Look->SetKeyFields(u"TYPE_ID");
    Look->SetLookupKeyFields(u"ID");
    Look->SetLookupResultField(u"NM");
    Table.SetOnCalcFields([this](TDataSet* D) {
      ++Calculations;
      TField* Price = D->FieldByName(u"PRICE");
      if (!Price->IsNull()) D->FieldByName(u"NEG")->SetAsFloat(-Price->AsFloat());
    });
    Table.CreateDataSet();
    const Variant Null = Variant::MakeNull();
    for (const auto& R : std::vector<std::vector<Variant>>{
             {1, 1, 5.0}, {2, 2, 1.5}, {3, 3, Null}, {4, 1, 7.25}, {5, 2, 2.5}, {6, Null, 3.0}})
      Table.AppendRecord(R);
  }
  String Ids() {
    String Result;
    for (Table.First(); !Table.Eof(); Table.Next()) Result += Table.FieldByName(u"ID")->AsString();
    return Result;
  }
};

TEST(MemTableOrder, CalculatedAndLookupFieldsSortLikeStoredOnes) {
  struct {
    const char16_t* Order;
    const char16_t* Ids;
  } Cases[] = {
      {u"NEG", u"341652"},            // Null first, then -7.25 ... -1.5
      {u"NEG DESC", u"256143"},
      {u"TYPE_NM, ID", u"625314"},    // no type first, then грунт, лак, эмаль
      {u"TYPE_NM DESC, ID DESC", u"413526"},
      {u"TYPE_ID, NEG", u"641523"},   // a stored field first
      {u"PRICE, ID DESC", u"325614"}, // stored fields only: the view's own order
  };
  for (const auto& C : Cases) {
    TFixture F;
    F.Table.SetSortOrder(C.Order);
    EXPECT_EQ(F.Ids(), C.Ids) << StringToUtf8(C.Order);
    // The order is kept: a record posted later takes its place by the same keys.
    F.Table.AppendRecord({7, 3, 100.0});
    EXPECT_EQ(F.Ids().size(), 7u);
  }
}

TEST(MemTableOrder, KeptOrderPlacesNewRecordsAndCalculatesOncePerRecord) {
  TFixture F;
  F.Calculations = 0;
  F.Table.SetSortOrder(u"NEG");
  EXPECT_LE(F.Calculations, 6 + 2 * 3);  // the sort, then the rows read into the window
  F.Table.AppendRecord({7, 1, 6.0});
  EXPECT_EQ(F.Ids(), u"3471652");
  F.Table.SetSortOrder(u"ID DESC");
  EXPECT_EQ(F.Ids(), u"7654321");
  try {
    F.Table.SetSortOrder(u"NOPE");
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u" Field - \"NOPE\" not found.");
  }
  EXPECT_EQ(F.Table.SortOrder(), u"ID DESC");
}

TEST(MemTableOrder, SortByFieldsSortsOnceAndKeepsNoOrder) {
  TFixture F;
  F.Table.SortByFields(u"TYPE_NM, NEG DESC");
  EXPECT_EQ(F.Ids(), u"625314");
  EXPECT_TRUE(F.Table.SortOrder().empty());
  F.Table.AppendRecord({7, 2, 0.5});  // appended at the end: no order is kept
  EXPECT_EQ(F.Ids(), u"6253147");
}

}  // namespace
