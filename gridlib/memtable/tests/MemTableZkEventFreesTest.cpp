// MemTableZkEventFreesTest.cpp - the hostile handlers' generator on the in-memory table, and what
// it found there.
#include "platform/db/tests/DataSetEventFrees.h"

#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/FieldDefs.h"

// A table opened while filtered by its event reads each record into the spare buffer before the
// window is made: it had none, and the first record was written past the end of the list.
TEST(MemTableZkFilter, OpenedFilteredByItsEventShowsTheRowsItAccepts) {
  TMemTableZk Rows(nullptr);
  Rows.FieldDefs()->Add(u"ID", ftInteger);
  Rows.CreateDataSet();
  for (int I = 1; I <= 6; ++I) Rows.AppendRecord({Variant(I)});
  Rows.Close();
  Rows.SetOnFilterRecordValue([](TDataSet* D, bool& Accept) { Accept = D->FieldByName(u"ID")->AsInteger() % 2 == 0; });
  Rows.SetFilteredValue(true);
  Rows.Open();
  std::vector<int> Ids;
  for (Rows.First(); !Rows.Eof(); Rows.Next()) Ids.push_back(Rows.FieldByName(u"ID")->AsInteger());
  EXPECT_EQ(Ids, (std::vector<int>{2, 4, 6}));
}

TEST(DataSetEventFrees, GeneratedHostileHandlersOnTheMemTable) {
  dataset_event_frees::RunGeneratedHostileHandlers(
      [](TComponent* Owner) {
        auto* Rows = new TMemTableZk(Owner);
        Rows->FieldDefs()->Add(u"ID", ftInteger);
        Rows->FieldDefs()->Add(u"NAME", ftWideString, 20);
        Rows->CreateDataSet();
        for (int I = 1; I <= 5; ++I) Rows->AppendRecord({Variant(I), Variant(u"Цвет " + IntToStr(I))});
        Rows->Close();
        return Rows;
      },
      4000);
}
