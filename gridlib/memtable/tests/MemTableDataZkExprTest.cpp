// MemTableDataZkExprTest.cpp - filters over records and aggregates over a view: what the
// memory table's evaluator adds to the framework's.
#include "gridlib/memtable/MemTableDataZkExpr.h"

#include <gtest/gtest.h>

#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/tests/MemTableTestUtil.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"

namespace {

// A dataset whose fields mirror the container's structure (ID, NM, V) and a calculated
// field cvTWICE, as the memory table would present them.
struct TExprFixture {
  // Owner is declared first, so it is destroyed last, after View and Data. It deletes DS and the
  // fields it owns.
  std::unique_ptr<TComponent> Owner = std::make_unique<TComponent>(nullptr);
  TArrayDataSet* DS = new TArrayDataSet(Owner.get());
  std::unique_ptr<TMemTableDataZk> Data = MakeContainer({{u"ID", ftInteger}, {u"NM", ftString}, {u"V", ftFloat}});
  TRecordsViewZk View{DS};

  TExprFixture() {
    DS->FieldDefs()->Add(u"ID", ftInteger);
    DS->FieldDefs()->Add(u"NM", ftWideString, 20);
    DS->FieldDefs()->Add(u"V", ftFloat);
    // The field class follows the name: NM is a wide string, ID is an integer, and V falls through
    // to float.
    for (const char16_t* Name : {u"ID", u"NM", u"V"}) {
      TField* F = Name == std::u16string_view(u"NM") ? static_cast<TField*>(new TWideStringField(Owner.get()))
                  : Name == std::u16string_view(u"ID") ? static_cast<TField*>(new TIntegerField(Owner.get()))
                                                       : static_cast<TField*>(new TFloatField(Owner.get()));
      F->SetFieldName(Name);
      F->SetDataSet(DS);
    }
    auto* Twice = new TFloatField(Owner.get());
    Twice->SetFieldName(u"cvTWICE");
    Twice->SetFieldKind(fkCalculated);
    Twice->SetDataSet(DS);
    // Every record gets 21 through this handler. cvTWICE is not in the container, so "cvTWICE =
    // 21" can only pass if it is read through the field.
    DS->SetOnCalcFields([](TDataSet* D) { D->FieldByName(u"cvTWICE")->SetAsFloat(21); });
    // This row only lets DS open; the records under test live in Data.
    DS->AddRow({1, u"x", 1.0});
    DS->Open();
    View.SetMemTableData(Data.get());
  }
  // A fresh filter parser is built for each call, so it sees the filter options set on DS just
  // before.
  bool Passes(const String& Filter, const TMemoryRecordZk* Rec) {
    TDataSetExprParserZk P(DS, dsptFilterZk);
    P.ParseExpression(Filter);
    return P.IsCurRecordInFilter(Rec);
  }
  String Aggregate(const String& Expr) {
    TDataSetExprParserZk P(DS, dsptAggregateZk);
    P.ParseExpression(Expr);
    try {
      // A failure comes back as its message text, so a case can expect an error; a Null result
      // becomes an empty text.
      return VarToStr(P.CalcAggregateValue(&View));
    } catch (const Exception& E) {
      return E.Message();
    }
  }
};

TEST(DataSetExprParserZk, FiltersReadTheRecord) {
  TExprFixture F;
  TMemoryRecordZk* R = AddRec(F.Data.get(), {7, u"ABC", Null()});
  struct TCase {
    const char16_t* Filter;
    bool CaseInsensitive;
    bool Passes;
  };
  const TCase Cases[] = {
      {u"ID = 7", false, true},        {u"ID > 7", false, false},
      {u"NM = 'abc'", false, false},   {u"NM = 'abc'", true, true},  // = honours the case option
      {u"NM <> 'abc'", true, false},   {u"NM LIKE 'a%'", true, true},
      {u"NM LIKE 'a%'", false, false}, {u"V IS NULL", false, true},
      {u"V > 1", false, false},        // a Null verdict rejects
      {u"cvTWICE = 21", false, true},  // a calculated field is read through the field
      {u"UPPER(NM) = 'ABC' AND SUBSTRING(NM, 2, 2) = 'BC'", false, true},
  };
  for (const TCase& C : Cases) {
    // The filter options are set on DS before each parse: none, or case-insensitive only.
    F.DS->SetFilterOptionsValue(C.CaseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    EXPECT_EQ(F.Passes(C.Filter, R), C.Passes) << StringToUtf8(C.Filter);
  }
  // Beyond ASCII: the case option folds Cyrillic and accented Latin letters as well.
  TMemoryRecordZk* Ru = AddRec(F.Data.get(), {8, u"Паста", Null()});
  TMemoryRecordZk* Fr = AddRec(F.Data.get(), {9, u"Émail", Null()});
  const struct {
    const char16_t* Filter;
    TMemoryRecordZk* Rec;
    bool CaseInsensitive;
    bool Passes;
  } Wide[] = {
      {u"NM = 'паста'", Ru, true, true},     {u"NM = 'паста'", Ru, false, false},
      {u"NM LIKE 'пАС%'", Ru, true, true},   {u"NM LIKE 'пАС%'", Ru, false, false},
      {u"UPPER(NM) = 'ПАСТА'", Ru, false, true}, {u"NM = 'émail'", Fr, true, true},
      {u"NM LIKE 'é%'", Fr, false, false},   {u"NM LIKE 'é%'", Fr, true, true},
  };
  for (const auto& C : Wide) {
    F.DS->SetFilterOptionsValue(C.CaseInsensitive ? TFilterOptions{foCaseInsensitive} : TFilterOptions{});
    EXPECT_EQ(F.Passes(C.Filter, C.Rec), C.Passes) << StringToUtf8(C.Filter) << " case-insensitive " << C.CaseInsensitive;
  }
  // A parser that was never given an expression rejects the record.
  TDataSetExprParserZk Empty(F.DS, dsptFilterZk);
  EXPECT_FALSE(Empty.IsCurRecordInFilter(R));
}

TEST(DataSetExprParserZk, AggregatesOverZeroOneAndThreeRows) {
  TExprFixture F;
  struct TCase {
    const char16_t* Expr;
    const char16_t* None;
    const char16_t* One;
    const char16_t* Three;
  };
  const TCase Cases[] = {
      {u"SUM(V)", u"", u"2", u"6"},       {u"AVG(V)", u"", u"2", u"2"},
      {u"COUNT(V)", u"", u"1", u"2"},     {u"COUNT(*)", u"0", u"1", u"3"},
      {u"MIN(V)", u"", u"2", u"2"},       {u"MAX(V)", u"", u"2", u"4"},
      {u"SUM(V * 2) + 1", u"", u"5", u"13"}, {u"MIN(NM)", u"", u"b", u"a"},
  };
  // Step 1 holds V = 2, so SUM(V * 2) + 1 = 5. Step 2 adds V = Null and V = 4: SUM 6, COUNT(V) 2
  // because Null is skipped, COUNT(*) 3, MAX 4, and SUM(V * 2) + 1 = 2*2 + 4*2 + 1 = 13. MIN(NM)
  // over b, Null and a gives a. With no rows every aggregate but COUNT(*) is empty, and COUNT(*)
  // is 0.
  std::vector<std::vector<Variant>> Rows = {{1, u"b", 2.0}, {2, Null(), Null()}, {3, u"a", 4.0}};
  for (int Step = 0; Step < 3; ++Step) {
    if (Step == 1) AddRec(F.Data.get(), Rows[0]);
    if (Step == 2) {
      AddRec(F.Data.get(), Rows[1]);
      AddRec(F.Data.get(), Rows[2]);
    }
    for (const TCase& C : Cases)
      EXPECT_EQ(F.Aggregate(C.Expr), Step == 0 ? C.None : Step == 1 ? C.One : C.Three)
          << StringToUtf8(C.Expr) << " step " << Step;
  }
  // SUM takes one argument, so a second one raises and its message is returned.
  EXPECT_EQ(F.Aggregate(u"SUM(V, ID)"), u"Incorrect number of arguments in function <SUM>");
}

TEST(DataSetExprParserZk, AggregateFieldFollowsTheView) {
  TExprFixture F;
  // The collection is made active before the aggregate is added and activated.
  F.View.Aggregates()->SetActive(true);
  TMTAggregateZk* Sum = F.View.Aggregates()->Add();
  Sum->SetExpression(u"SUM(ID)");
  Sum->SetActive(true);
  // With no records, the sum is Null.
  EXPECT_TRUE(Sum->Value().IsNull());
  AddRec(F.Data.get(), {5, u"a", 1.0});
  AddRec(F.Data.get(), {6, u"b", 1.0});
  // 5 + 6 = 11; deleting record 0 (ID 5) then leaves 6, read without any explicit refresh.
  EXPECT_EQ(Sum->Value().AsInteger(), 11);
  F.Data->RecordsList()->DeleteRecord(0);
  EXPECT_EQ(Sum->Value().AsInteger(), 6);
  TMTAggregateZk* Bad = F.View.Aggregates()->Add();
  Bad->SetExpression(u"SUM(NOPE)");
  // An unknown field makes activation raise, and the aggregate stays inactive.
  EXPECT_THROW(Bad->SetActive(true), Exception);
  EXPECT_FALSE(Bad->Active());
}

}  // namespace
