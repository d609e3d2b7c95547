// MemTableZkStoredReactionTest.cpp - what reacts to a change the table has stored (a grid told
// of the row, reading on) raises: the post or delete is done all the same. It raises that
// failure after its After event, leaves editing, and the record is stored once (or gone)
// whatever comes next.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "KeyedTables.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MTIndexZk.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A table whose view event Armed raises once, as a grid's reading on may.
class TReactingTable : public TMemTableZk {
public:
  using TMemTableZk::TMemTableZk;
  std::optional<TMTViewEventTypeZk> Armed;

protected:
  void BroadcastViewEvent(int RowNum, TMTViewEventTypeZk Event, int OldRowNum) override {
    TMemTableZk::BroadcastViewEvent(RowNum, Event, OldRowNum);
    if (Armed && *Armed == Event) {
      Armed.reset();
      throw Exception(u"Сбой чтения");
    }
  }
};

std::unique_ptr<TReactingTable> ThreeRows(bool Cached) {
  auto T = std::make_unique<TReactingTable>(nullptr);
  T->FieldDefs()->Add(u"R", ftInteger);
  T->FieldDefs()->Add(u"V", ftWideString, 10);
  T->CreateDataSet();
  for (int R = 1; R <= 3; ++R) T->AppendRecord({R, u"v"});
  T->SetCachedUpdates(Cached);
  T->First();
  return T;
}

struct TStoredCase {
  const char* Name;
  bool Cached;
  TMTViewEventTypeZk Raises;
  std::function<void(TReactingTable*)> Change;  // raises the reaction's failure
  int Rows;                                     // the table's rows after it
  const char* FirstV;                           // V of the first row after it
};

const TStoredCase StoredCases[] = {
    {"an edit posted", false, mtRowChangedZk,
     [](TReactingTable* T) {
       T->Edit();
       T->FieldByName(u"V")->SetAsString(u"e");
       T->Post();
     },
     3, "e"},
    {"an insert posted", false, mtRowInsertedZk,
     [](TReactingTable* T) {
       T->Armed.reset();  // the row being inserted shows before it is posted
       T->Insert();
       T->Armed = mtRowInsertedZk;
       T->FieldByName(u"R")->SetAsInteger(0);
       T->FieldByName(u"V")->SetAsString(u"i");
       T->Post();
     },
     4, "i"},
    {"a record appended whole", false, mtRowInsertedZk, [](TReactingTable* T) { T->InsertRecord({0, u"i"}); }, 4,
     "i"},
    {"a delete while browsing", false, mtRowDeletedZk, [](TReactingTable* T) { T->Delete(); }, 2, "v"},
    {"a delete while editing", false, mtRowDeletedZk,
     [](TReactingTable* T) {
       T->Edit();
       T->FieldByName(u"V")->SetAsString(u"e");
       T->Delete();
     },
     2, "v"},
    {"a delete in cached updates", true, mtRowDeletedZk, [](TReactingTable* T) { T->Delete(); }, 2, "v"},
};

TEST(MemTableZkStoredReaction, TheChangeIsDoneOnceAndItsReactionsFailureRaised) {
  for (const TStoredCase& C : StoredCases) {
    SCOPED_TRACE(C.Name);
    auto T = ThreeRows(C.Cached);
    int Afters = 0;
    T->SetAfterPost([&](TDataSet*) { ++Afters; });
    T->SetAfterDelete([&](TDataSet*) { ++Afters; });
    T->Armed = C.Raises;
    EXPECT_EQ(RaisedMessage([&] { C.Change(T.get()); }), std::optional<std::string>("Сбой чтения"));
    EXPECT_EQ(T->State(), dsBrowse);
    EXPECT_EQ(Afters, 1) << "the change's After event runs before its reaction's failure is raised";
    // What the user does next neither stores the change again nor touches a record gone.
    T->CheckBrowseMode();
    T->Last();
    T->First();
    EXPECT_EQ(T->RecordCount(), C.Rows);
    EXPECT_EQ(ToUtf8(T->FieldByName(u"V")->AsString()), C.FirstV);
  }
}

// Records the driver reads in are stored outside any post or delete: what reacts to them raises
// as ever, also after a change was stored, or refused by a unique key, before.
TEST(MemTableZkStoredReaction, RecordsReadInAfterAChangeRaiseTheirReactionsFailure) {
  struct {
    const char* Name;
    std::function<void(TReactingTable*)> Before;
  } Cases[] = {
      {"an edit posted", [](TReactingTable* T) {
         T->Edit();
         T->FieldByName(u"V")->SetAsString(u"e");
         T->Post();
       }},
      {"an edit refused by a unique key", [](TReactingTable* T) {
         T->Next();
         T->Edit();
         T->FieldByName(u"R")->SetAsInteger(1);
         EXPECT_THROW(T->Post(), Exception);
         T->Cancel();
       }},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    TArrayDataSet Provider(nullptr);
    Provider.FieldDefs()->Add(u"R", ftInteger);
    Provider.FieldDefs()->Add(u"V", ftWideString, 10);
    for (int R = 1; R <= 200; ++R) Provider.AddRow({R, String(u"v")});
    TDataSetDriverZk Driver(nullptr);
    Driver.SetProviderDataSet(&Provider);
    TReactingTable T(nullptr);
    T.SetDataDriver(&Driver);
    T.Open();
    ASSERT_LT(T.MemTableData()->RecordsList()->Count(), 200) << "read on demand";
    TMTIndexZk* Unique = T.MemTableData()->RecordsList()->Indexes()->Add();
    Unique->SetFields(u"R");
    Unique->SetUnical(true);
    Unique->SetActive(true);
    C.Before(&T);
    T.Armed = mtRowInsertedZk;
    EXPECT_EQ(RaisedMessage([&] { T.Last(); }), std::optional<std::string>("Сбой чтения"));
    EXPECT_EQ(T.State(), dsBrowse);
  }
}

// A table over another's records, freed by what reads its rows (a grid over it closing its
// form) as it is told of a change the other stored: it stays while it is told, and goes as
// the change ends.
class TFreeingReader : public TComponent, public IMTViewEventReceiverZk {
public:
  TFreeingReader(TCustomMemTableZk* Table, TObjectHandle TableH) : TComponent(nullptr), FTable(Table), FTableH(TableH) {
    FTable->RegisterEventReceiver(this);
  }
  ~TFreeingReader() override {
    if (DefaultHandleRegistry().Find(FTableH)) FTable->UnregisterEventReceiver(this);
  }
  void MTViewDataEvent(int, TMTViewEventTypeZk, int) override {
    if (!DefaultHandleRegistry().Find(FTableH)) return;
    delete FTable;
    StayedWhileTold = DefaultHandleRegistry().Find(FTableH) != nullptr;
  }
  std::optional<bool> StayedWhileTold;

private:
  TCustomMemTableZk* FTable;
  TObjectHandle FTableH;
};

TEST(MemTableZkStoredReaction, ATableOverTheRecordsFreedAsItIsToldGoesAsTheChangeEnds) {
  for (const TStoredCase& C : StoredCases) {
    SCOPED_TRACE(C.Name);
    auto T = ThreeRows(C.Cached);
    auto* S = new TMemTableZk(nullptr);
    S->SetExternalMemData(T.get());
    S->Open();
    const TObjectHandle SH = DefaultHandleRegistry().Register(S, "TObject");
    TFreeingReader Reader(S, SH);
    int Afters = 0;
    T->SetAfterPost([&](TDataSet*) { ++Afters; });
    T->SetAfterDelete([&](TDataSet*) { ++Afters; });
    (void)RaisedMessage([&] { C.Change(T.get()); });  // an insert's own reaction raises, as above
    EXPECT_EQ(Reader.StayedWhileTold, std::optional<bool>(true));
    EXPECT_EQ(DefaultHandleRegistry().Find(SH), nullptr) << "freed once the change is done";
    EXPECT_EQ(Afters, 1);
    T->First();
    EXPECT_EQ(T->RecordCount(), C.Rows);
    EXPECT_EQ(ToUtf8(T->FieldByName(u"V")->AsString()), C.FirstV);
  }
}

}  // namespace
