// DataSetEventFreesTest.cpp - the hostile handlers' generator on the array dataset.
#include "platform/db/tests/DataSetEventFrees.h"

#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"

TEST(DataSetEventFrees, GeneratedHostileHandlersOnTheArrayDataSet) {
  dataset_event_frees::RunGeneratedHostileHandlers(
      [](TComponent* Owner) {
        auto* Rows = new TArrayDataSet(Owner);
        Rows->FieldDefs()->Add(u"ID", ftInteger);
        Rows->FieldDefs()->Add(u"NAME", ftWideString, 20);
        for (int I = 1; I <= 5; ++I) Rows->AddRow({Variant(I), Variant(u"Цвет " + IntToStr(I))});
        return Rows;
      },
      8000);
}
