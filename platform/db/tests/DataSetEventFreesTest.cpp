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

namespace {

using dataset_event_frees::AliveNow;

TArrayDataSet* MakeColours(TComponent* Owner) {
  auto* Rows = new TArrayDataSet(Owner);
  Rows->FieldDefs()->Add(u"ID", ftInteger);
  Rows->FieldDefs()->Add(u"NAME", ftWideString, 20);
  for (int I = 1; I <= 3; ++I) Rows->AddRow({Variant(I), Variant(u"Цвет " + IntToStr(I))});
  Rows->Open();
  return Rows;
}

// Notes its own destruction: a component of the owner's, gone with it.
class TGoneNote : public TComponent {
public:
  TGoneNote(TComponent* AOwner, std::vector<std::string>& Log) : TComponent(AOwner), FLog(Log) {}
  ~TGoneNote() override { FLog.push_back("owner gone"); }

private:
  std::vector<std::string>& FLog;
};

}  // namespace

// The first field's OnChange frees the dataset's owner: the second field is still written,
// and the owner goes once the whole call is done.
TEST(DataSetEventFrees, SetFieldValuesWritesEveryFieldBeforeTheOwnerGoes) {
  std::vector<std::string> Log;
  auto* Owner = new TComponent(nullptr);
  new TGoneNote(Owner, Log);
  TArrayDataSet* Rows = MakeColours(Owner);
  Rows->Edit();
  Rows->FieldByName(u"NAME")->SetOnChange([&](TField*) {
    delete Owner;
    Log.push_back("NAME");
  });
  Rows->FieldByName(u"ID")->SetOnChange([&](TField* F) { Log.push_back("ID " + ToUtf8(F->AsString())); });
  Rows->SetFieldValues(u"NAME;ID", VarArrayOf({Variant(u"Охра"), Variant(7)}));
  EXPECT_EQ(Log, (std::vector<std::string>{"NAME", "ID 7", "owner gone"}));
}

// A field's OnGetText that frees the field, its dataset or the dataset's owner: the text is
// the handler's, and what it freed goes as the reading returns, not under it.
TEST(DataSetEventFrees, GetTextFreesWaitForTheReading) {
  enum TWhat { Field, DataSet, Owner };
  for (const bool Display : {false, true})
    for (const TWhat What : {Field, DataSet, Owner}) {
      SCOPED_TRACE(std::string(Display ? "DisplayText" : "Text") + " frees " +
                   (What == Field ? "the field" : What == DataSet ? "the dataset" : "the owner"));
      auto* Own = new TComponent(nullptr);
      TArrayDataSet* Rows = MakeColours(Own);
      TField* Name = Rows->FieldByName(u"NAME");
      const TObjectHandle Handles[] = {DefaultHandleRegistry().Register(Name, "TObject"),
                                       DefaultHandleRegistry().Register(Rows, "TObject"),
                                       DefaultHandleRegistry().Register(Own, "TObject")};
      bool StayedInside = false;
      Name->SetOnGetText([&](TField* Sender, String& Text, bool) {
        delete static_cast<TComponent*>(DefaultHandleRegistry().Find(Handles[What]));
        StayedInside = AliveNow(Handles[Field]) && AliveNow(Handles[DataSet]) && AliveNow(Handles[Owner]);
        Text = Sender->AsString() + u"!";
      });
      const String Text = Display ? Name->DisplayText() : Name->Text();
      EXPECT_TRUE(StayedInside);
      EXPECT_EQ(Text, u"Цвет 1!");
      EXPECT_FALSE(AliveNow(Handles[What]));
      if (AliveNow(Handles[Owner])) delete Own;
    }
}
