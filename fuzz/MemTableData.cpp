// MemTableData.cpp - fuzz target: a memory table's stored data. Input that starts with
// "object " is a form text holding memory tables with their stored-data children, data
// drivers and links between them: it is read into a form, each table is opened and its rows
// walked. Any other input is the container's entry alone, read into a container watched by a
// view and an index. Both are written again.
#include "fuzz/FuzzTarget.h"

#include <cstring>

#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MTIndexZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/db/DBRegister.h"

namespace {

// The form: streams the components it owns.
class TFuzzForm : public TComponent {
public:
  TFuzzForm() : TComponent(nullptr) {}
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
};

void ReadForm(const std::uint8_t* Data, std::size_t Size) {
  TFuzzForm Form;
  TMemoryStream Text, Binary;
  Text.WriteBuffer(Data, static_cast<Int64>(Size));
  Text.SetPosition(0);
  ObjectTextToBinary(&Text, &Binary);
  Binary.SetPosition(0);
  try {
    ReadComponentFromStream(&Binary, &Form);
  } catch (const EReadError&) {
    // Damaged input: no table may be left open on half of its data.
    for (int I = 0; I < Form.ComponentCount(); ++I)
      if (auto* T = dynamic_cast<TMemTableZk*>(Form.Components(I)))
        if (T->Active()) std::abort();
    return;
  }
  for (int I = 0; I < Form.ComponentCount(); ++I)
    if (auto* T = dynamic_cast<TMemTableZk*>(Form.Components(I))) {
      if (!T->Active() && T->MemTableData()->DataStruct()->Count() > 0) T->Open();
      if (T->Active())
        for (T->First(); !T->Eof(); T->Next()) T->Fields()->Fields(0)->AsString();
    }
  TMemoryStream Out;
  WriteComponentToStream(&Form, &Out);
}

void ReadContainer(const std::uint8_t* Data, std::size_t Size) {
  TMemTableDataZk Container(nullptr);
  TRecordsViewZk View(nullptr);
  View.SetMemTableData(&Container);
  TMemoryStream In;
  In.WriteBuffer(Data, static_cast<Int64>(Size));
  In.SetPosition(0);
  try {
    Container.LoadDataFromStream(&In);
  } catch (const EReadError&) {
    // Damaged input; what was read must still be usable below.
  }
  if (Container.DataStruct()->Count() > 0) {
    TMTIndexZk* Index = Container.RecordsList()->Indexes()->Add();
    Index->SetFields(Container.DataStruct()->DataFields(0)->FieldName());
    Index->SetActive(true);
  }
  for (int R = 0; R < View.Count(); ++R) View.ViewItems(R)->ValueCount();
  TMemoryStream Out;
  Container.SaveDataToStream(&Out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  static const bool Started =
      (RegisterDBClasses(), RegisterMemTableClasses(), RegisterDataDriverClasses(), true);
  (void)Started;
  return FuzzRun([&] {
    if (Size >= 7 && std::memcmp(Data, "object ", 7) == 0)
      ReadForm(Data, Size);
    else
      ReadContainer(Data, Size);
  });
}
