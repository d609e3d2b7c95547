// MemTableZkFormOrderTest.cpp - a form's datasets read alike whatever order the form lists
// them in: a dataset opened while the form calls each component's Loaded in turn has what it
// reads from (its master, its driver's provider, its lookup fields' datasets, the table whose
// data it shows) finish loading first.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DBRegister.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

// A form stand-in: streams the components it owns.
class TOrderTestRoot : public TComponent {
  VORENTA_CLASS(TOrderTestRoot, TComponent)
public:
  explicit TOrderTestRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
};
REGISTER_CLASS(TOrderTestRoot) {}

namespace {

struct TFormClassesRegistered {
  TFormClassesRegistered() {
    RegisterDBClasses();
    RegisterMemTableDataClasses();
    RegisterMemTableClasses();
    RegisterDataDriverClasses();
  }
};
const TFormClassesRegistered FormClassesRegistered;

// The form text of one closed memory table holding Rows of (ID, PID), PID Null where 0, with
// Extra property lines, in tree mode over ID and PID when Tree.
String StoredTable(const char16_t* Name, const std::vector<std::pair<int, int>>& Rows,
                   const String& Extra = String(), bool Tree = false) {
  TOrderTestRoot Root(nullptr);
  Root.SetName(u"DM");
  auto* T = new TMemTableZk(&Root);
  T->SetName(Name);
  T->FieldDefs()->Add(u"ID", ftInteger);
  T->FieldDefs()->Add(u"PID", ftInteger);
  T->CreateDataSet();
  for (const auto& [Id, Pid] : Rows) T->AppendRecord({Id, Pid ? Variant(Pid) : Variant::MakeNull()});
  if (Tree) {
    T->TreeList()->SetKeyFieldName(u"ID");
    T->TreeList()->SetRefParentFieldName(u"PID");
    T->TreeList()->SetDefaultNodeExpanded(true);
    T->TreeList()->SetActive(true);
  }
  T->Close();
  const String Text = ComponentToText(&Root);
  // The form's line, then the table's, its properties, its stored child.
  const std::size_t From = Text.find(u'\n') + 1;
  const std::size_t Props = Text.find(u'\n', From) + 1;
  return Text.substr(From, Props - From) + Extra + Text.substr(Props, Text.rfind(u"end") - Props);
}

String Object(const char16_t* Name, const char16_t* Class, const String& Lines) {
  return String(u"  object ") + Name + u": " + Class + u"\n" + Lines + u"  end\n";
}

// The IDs of the table's rows in order.
String Ids(TDataSet* T) {
  String Result;
  for (T->First(); !T->Eof(); T->Next()) Result += T->FieldByName(u"ID")->AsString() + u" ";
  return Result;
}

// Reads the form made of Parts in every order of the parts and runs Check on each.
int ReadInEveryOrder(std::vector<String> Parts, const std::function<void(TOrderTestRoot&)>& Check) {
  std::sort(Parts.begin(), Parts.end());
  int Orders = 0;
  do {
    String Text = u"object DM: TOrderTestRoot\n";
    for (const String& P : Parts) Text += P;
    Text += u"end\n";
    SCOPED_TRACE(StringToUtf8(Text));
    ++Orders;
    TOrderTestRoot Back(nullptr);
    TextToComponent(Text, &Back);
    Check(Back);
    if (::testing::Test::HasFailure()) break;
  } while (std::next_permutation(Parts.begin(), Parts.end()));
  return Orders;
}

const std::vector<std::pair<int, int>> SourceRows{{1, 0}, {2, 0}, {3, 1}, {4, 2}};

// A table read through a driver while the form loads reads a detail of another driver whose
// master is a stored table: whatever the order of the seven, the top table holds the detail's
// one record (the master stands on ID 1), read on demand or all at opening.
TEST(MemTableFormOrder, ADetailReadThroughADriverHasItsMasterOpenFirstInEveryOrder) {
  for (const bool FetchAll : {false, true}) {
    SCOPED_TRACE(FetchAll ? "fetch all on open" : "read on demand");
    const std::vector<String> Parts{
        StoredTable(u"MASTER", {{1, 0}, {2, 0}}, u"    Active = True\n"),
        Object(u"DS", u"TDataSource", u"    DataSet = MASTER\n"),
        StoredTable(u"SRC", SourceRows),
        Object(u"DRV1", u"TDataSetDriverZk", u"    ProviderDataSet = SRC\n"),
        Object(u"MID", u"TMemTableZk",
               u"    Active = True\n    DataDriver = DRV1\n    MasterSource = DS\n"
               u"    MasterFields = 'ID'\n    DetailFields = 'PID'\n"),
        Object(u"DRV2", u"TDataSetDriverZk", u"    ProviderDataSet = MID\n"),
        Object(u"TOP", u"TMemTableZk",
               String(u"    Active = True\n    DataDriver = DRV2\n") +
                   (FetchAll ? u"    FetchAllOnOpen = True\n" : u"")),
    };
    const int Orders = ReadInEveryOrder(Parts, [](TOrderTestRoot& Form) {
      auto* Top = dynamic_cast<TMemTableZk*>(Form.FindComponent(u"TOP"));
      ASSERT_TRUE(Top && Top->Active());
      EXPECT_EQ(Ids(Top), u"3 ");
      EXPECT_EQ(Top->MemTableData()->RecordsList()->Count(), 1);
    });
    if (!::testing::Test::HasFailure()) {
      EXPECT_EQ(Orders, 5040);
    }
  }
}

TMemTableZk* Table(TOrderTestRoot& Form, const char16_t* Name) {
  auto* T = dynamic_cast<TMemTableZk*>(Form.FindComponent(Name));
  EXPECT_TRUE(T && T->Active()) << StringToUtf8(Name);
  return T;
}

// Each kind of source a dataset reads from, listed after the dataset in some orders: the
// dataset opened in its own turn, or by a driver reading it, finds the source loaded. A master
// source restricts a detail before the top table reads it; a driver's provider is in tree mode
// before it is read; a lookup field's dataset is open when the first record's value is taken
// (nothing reads the record again after the form loads); a table shown through ExternalMemData
// has its records from its driver.
TEST(MemTableFormOrder, EverySourceADatasetReadsFinishesLoadingFirst) {
  const String TopOn = u"    Active = True\n    DataDriver = DRV\n";
  const String LookupField =
      Object(u"SETID", u"TIntegerField", u"    FieldName = 'ID'\n    DataSet = SET\n") +
      Object(u"SETPID", u"TIntegerField", u"    FieldName = 'PID'\n    DataSet = SET\n") +
      Object(u"SETLPID", u"TIntegerField",
             u"    FieldKind = fkLookup\n    FieldName = 'LPID'\n    KeyFields = 'PID'\n"
             u"    LookupDataSet = LK\n    LookupKeyFields = 'ID'\n    LookupResultField = 'PID'\n"
             u"    DataSet = SET\n");
  const struct {
    const char* Kind;
    std::vector<String> Parts;
    std::function<void(TOrderTestRoot&)> Check;
  } Kinds[] = {
      {"master source",
       {StoredTable(u"MASTER", {{1, 0}, {2, 0}}, u"    Active = True\n"),
        Object(u"DS", u"TDataSource", u"    DataSet = MASTER\n"),
        StoredTable(u"DET", SourceRows,
                    u"    Active = True\n    MasterSource = DS\n    MasterFields = 'ID'\n"
                    u"    DetailFields = 'PID'\n"),
        Object(u"DRV", u"TDataSetDriverZk", u"    ProviderDataSet = DET\n"),
        Object(u"TOP", u"TMemTableZk", TopOn)},
       [](TOrderTestRoot& Form) {
         if (TMemTableZk* Top = Table(Form, u"TOP")) {
           EXPECT_EQ(Ids(Top), u"3 ");
         }
       }},
      {"driver's provider",
       {StoredTable(u"SRC", SourceRows, String(), true),
        Object(u"DRV", u"TDataSetDriverZk", u"    ProviderDataSet = SRC\n"),
        Object(u"TOP", u"TMemTableZk", TopOn)},
       [](TOrderTestRoot& Form) {
         if (TMemTableZk* Top = Table(Form, u"TOP")) {
           EXPECT_EQ(Ids(Top), u"1 3 2 4 ");
         }
       }},
      {"lookup field's dataset",
       {StoredTable(u"LK", {{1, 10}, {2, 20}}, u"    Active = True\n"),
        StoredTable(u"SET", {{3, 1}, {4, 2}}, u"    Active = True\n") + LookupField},
       [](TOrderTestRoot& Form) {
         if (TMemTableZk* Set = Table(Form, u"SET")) {
           EXPECT_EQ(Set->FieldByName(u"LPID")->AsString(), u"10");
         }
       }},
      {"table whose data it shows",
       {StoredTable(u"SRC", SourceRows),
        Object(u"DRV", u"TDataSetDriverZk", u"    ProviderDataSet = SRC\n"),
        Object(u"HOLDER", u"TMemTableZk", u"    Active = True\n    DataDriver = DRV\n    FetchAllOnOpen = True\n"),
        Object(u"SHOWS", u"TMemTableZk", u"    Active = True\n    ExternalMemData = HOLDER\n")},
       [](TOrderTestRoot& Form) {
         if (TMemTableZk* Shows = Table(Form, u"SHOWS")) {
           EXPECT_EQ(Ids(Shows), u"1 2 3 4 ");
         }
       }},
  };
  for (const auto& K : Kinds) {
    SCOPED_TRACE(K.Kind);
    ReadInEveryOrder(K.Parts, K.Check);
  }
}

}  // namespace
