// MemTableDataFieldValueListZkTest.cpp - a field's distinct values over a data container (value
// order, Null, letter case, the restriction) and over a records view (its rows only), and when
// the list is filled again.
#include "gridlib/memtable/MemTableDataFieldValueListZk.h"

#include <gtest/gtest.h>

#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Variants.h"

namespace {

String Lines(TStrings* S) {
  String R;
  for (int I = 0; I < S->Count(); ++I) R += S->Strings(I) + u"|";
  return R;
}

struct TValuesTable {
  TMemTableZk Table{nullptr};
  TValuesTable() {
    Table.FieldDefs()->Add(u"N", ftInteger);
    Table.FieldDefs()->Add(u"S", ftWideString, 10);
    Table.FieldDefs()->Add(u"D", ftDate);
    Table.CreateDataSet();
    Table.AppendRecord({100, u"b", Variant::FromDateTime(EncodeDate(2024, 1, 2))});
    Table.AppendRecord({9, u"A", Variant::FromDateTime(EncodeDate(2023, 12, 10))});
    Table.AppendRecord({Variant::MakeNull(), Variant::MakeNull(), Variant::MakeNull()});
    Table.AppendRecord({9, u"a", Variant::FromDateTime(EncodeDate(2024, 1, 2))});
  }
};

// Numbers and dates in their own order (not their texts'), texts ignoring letter case with the
// first met kept; Null is one empty entry for texts and none for other kinds (an empty text
// is no number). A name the container lacks gives nothing.
TEST(MemTableDataFieldValueList, ContainerValuesPerFieldKind) {
  TValuesTable T;
  const String Dec10 = Variant::FromDateTime(EncodeDate(2023, 12, 10)).AsString();
  const String Jan2 = Variant::FromDateTime(EncodeDate(2024, 1, 2)).AsString();
  struct {
    const char16_t* Field;
    String Expected;
  } Cases[] = {
      {u"N", u"9|100|"},
      {u"S", u"|A|b|"},
      {u"D", Dec10 + u"|" + Jan2 + u"|"},
      {u"NOPE", u""},
  };
  for (const auto& C : Cases) {
    TMemTableDataFieldValueListZk List(&T.Table);
    List.SetDataObject(T.Table.MemTableData());
    List.SetFieldName(C.Field);
    EXPECT_EQ(Lines(List.GetValues()), C.Expected) << StringToUtf8(C.Field);
    EXPECT_EQ(List.DataObsoleted(), C.Expected.empty()) << StringToUtf8(C.Field);
  }
}

// A new field name fills the list at once; any record event marks it out of date and the next
// read fills it again; a new restriction does the same.
TEST(MemTableDataFieldValueList, FilledOnNameAndAgainAfterRecordEvents) {
  TValuesTable T;
  TMemTableDataFieldValueListZk List(&T.Table);
  List.SetDataObject(T.Table.MemTableData());
  EXPECT_EQ(List.DataObject(), T.Table.MemTableData());
  List.SetFieldName(u"N");
  EXPECT_FALSE(List.DataObsoleted());
  EXPECT_EQ(Lines(List.Values()), u"9|100|");
  T.Table.First();
  T.Table.Edit();
  T.Table.FieldByName(u"N")->SetAsInteger(8);
  T.Table.Post();
  EXPECT_TRUE(List.DataObsoleted());
  EXPECT_EQ(Lines(List.GetValues()), u"8|9|");
  T.Table.Delete();
  EXPECT_EQ(Lines(List.GetValues()), u"9|");
  List.SetFilter(u"S = 'A'");
  EXPECT_TRUE(List.DataObsoleted());
  EXPECT_EQ(Lines(List.GetValues()), u"9|");
  List.SetFieldName(u"S");
  EXPECT_EQ(Lines(List.Values()), u"A|");
}

// Over the records view only the rows it shows count, their texts in text order, and the
// restriction plays no part.
TEST(MemTableDataFieldValueList, ViewListsItsRowsOnly) {
  TValuesTable T;
  T.Table.SetFilter(u"N = 9");
  T.Table.SetFilteredValue(true);
  TMemTableDataFieldValueListZk List(&T.Table);
  List.SetDataObject(T.Table.RecordsView());
  List.SetFilter(u"N = 100");
  List.SetFieldName(u"N");
  EXPECT_EQ(Lines(List.GetValues()), u"9|");
  T.Table.SetFilteredValue(false);
  EXPECT_EQ(Lines(List.GetValues()), u"100|9|");
}

}  // namespace
