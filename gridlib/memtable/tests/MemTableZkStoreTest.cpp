// MemTableZkStoreTest.cpp - the memory table with its form: the stored data, the tree
// settings and the definitions written as form text and read back; a damaged stored child
// leaves no half table; copying another dataset's structure.
#include "gridlib/memtable/MemTableZk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DBRegister.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/IndexDefs.h"
#include "platform/rtl/SysUtils.h"

// A form stand-in: streams the components it owns.
class TStoreTestRoot : public TComponent {
  VORENTA_CLASS(TStoreTestRoot, TComponent)
public:
  explicit TStoreTestRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
  void MTAfterScroll(TDataSet*) { ++Scrolls; }
  int Scrolls = 0;
};
REGISTER_CLASS(TStoreTestRoot) { Class.Method("MTAfterScroll", &TStoreTestRoot::MTAfterScroll); }

namespace {

struct TRegistered {
  TRegistered() {
    RegisterDBClasses();
    RegisterMemTableDataClasses();
    RegisterMemTableClasses();
  }
};
const TRegistered Registered;

TMemTableZk* MakeTable(TComponent* Owner) {
  auto* T = new TMemTableZk(Owner);
  T->SetName(u"MT");
  T->FieldDefs()->Add(u"ID", ftInteger);
  T->FieldDefs()->Add(u"PARENT_ID", ftInteger);
  T->FieldDefs()->Add(u"NM", ftWideString, 20);
  T->CreateDataSet();
  T->AppendRecord({1, Variant::MakeNull(), u"корень"});
  T->AppendRecord({3, 2, u"c"});
  T->AppendRecord({2, 1, Variant::MakeNull()});
  return T;
}

// Every record as "ID:PARENT_ID:NM@level" in row order.
String Rows(TMemTableZk* T) {
  String Result;
  for (T->First(); !T->Eof(); T->Next()) {
    if (!Result.empty()) Result += u' ';
    Result += T->FieldByName(u"ID")->AsString() + u":" + T->FieldByName(u"PARENT_ID")->AsString() + u":" +
              T->FieldByName(u"NM")->AsString() + u"@" + IntToStr(T->TreeNodeLevel());
  }
  return Result;
}

TEST(MemTableForm, RecordsStructureAndTreeComeBackFromFormText) {
  struct {
    const char* Name;
    bool Tree;
    bool StoreDefs;
    const char16_t* Rows;
  } Cases[] = {
      {"plain", false, false, u"1::корень@-1 3:2:c@-1 2:1:@-1"},
      {"tree mode, definitions stored", true, true, u"1::корень@1 2:1:@2 3:2:c@3"},
  };
  for (const auto& C : Cases) {
    TStoreTestRoot Source(nullptr);
    Source.SetName(u"DM");
    TMemTableZk* T = MakeTable(&Source);
    T->MemTableData()->AutoIncrement()->SetCurValue(-7);
    T->SetStoreDefs(C.StoreDefs);
    T->TreeList()->SetKeyFieldName(u"ID");
    T->TreeList()->SetRefParentFieldName(u"PARENT_ID");
    T->TreeList()->SetDefaultNodeExpanded(true);
    T->TreeList()->SetActive(C.Tree);
    const String Text = ComponentToText(&Source);
    EXPECT_NE(Text.find(u"object MemTableData: TMemTableDataZk"), String::npos) << C.Name;
    EXPECT_EQ(Text.find(u"FieldDefs") != String::npos, C.StoreDefs) << C.Name;

    TStoreTestRoot Back(nullptr);
    TextToComponent(Text, &Back);
    auto* R = dynamic_cast<TMemTableZk*>(Back.FindComponent(u"MT"));
    ASSERT_NE(R, nullptr) << C.Name;
    ASSERT_TRUE(R->Active()) << C.Name;
    EXPECT_EQ(R->TreeList()->Active(), C.Tree) << C.Name;
    EXPECT_EQ(R->StoreDefs(), C.StoreDefs) << C.Name;
    EXPECT_EQ(Rows(R), C.Rows) << C.Name;
    TMTDataStructZk* Struct = R->MemTableData()->DataStruct();
    ASSERT_EQ(Struct->Count(), 3) << C.Name;
    EXPECT_EQ(Struct->DataFields(2)->FieldName(), u"NM");
    EXPECT_EQ(Struct->DataFields(2)->DataType(), ftWideString);
    EXPECT_EQ(Struct->DataFields(2)->Size(), 20);
    EXPECT_EQ(R->MemTableData()->AutoIncrement()->CurValue(), -7);
    EXPECT_EQ(R->MemTableData()->RecordsList()->Items(0)->UpdateStatus(), usUnmodified);
  }
}

// The table's own registration is enough to read back what its form text holds.
TEST(MemTableForm, TableRegistrationCoversItsStoredChild) {
  TStoreTestRoot Source(nullptr);
  Source.SetName(u"DM");
  MakeTable(&Source);
  const String Text = ComponentToText(&Source);
  for (const char16_t* Name : {u"TMemTableDataZk", u"TMTDataStructZk", u"TMTNumericDataFieldZk",
                               u"TMTStringDataFieldZk", u"TRecordsListZk"})
    UnRegisterClass(GetClass(Name));
  RegisterMemTableClasses();
  TStoreTestRoot Back(nullptr);
  TextToComponent(Text, &Back);
  auto* R = dynamic_cast<TMemTableZk*>(Back.FindComponent(u"MT"));
  ASSERT_NE(R, nullptr);
  EXPECT_EQ(Rows(R), u"1::корень@-1 3:2:c@-1 2:1:@-1");
}

// No child for a table that takes its records elsewhere or has no structure.
TEST(MemTableForm, DataChildOnlyForOwnStructure) {
  TStoreTestRoot Root(nullptr);
  Root.SetName(u"DM");
  auto* Empty = new TMemTableZk(&Root);
  Empty->SetName(u"EMPTY");
  TMemTableZk* Own = MakeTable(&Root);
  auto* Shows = new TMemTableZk(&Root);
  Shows->SetName(u"SHOWS");
  Shows->SetExternalMemData(Own);
  TArrayDataSet Provider(nullptr);
  Provider.FieldDefs()->Add(u"ID", ftInteger);
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(&Provider);
  auto* Driven = new TMemTableZk(&Root);
  Driven->SetName(u"DRIVEN");
  Driven->SetDataDriver(&Driver);
  for (TMemTableZk* T : {Empty, Own, Shows, Driven}) {
    int Children = 0;
    T->GetChildren([&](TComponent*) { ++Children; }, &Root);
    EXPECT_EQ(Children, T == Own ? 1 : 0) << StringToUtf8(T->Name());
  }
}

// Tables linked to a driver or to another table of the same form: read back, the showing table
// is open on the other's rows and the driven one posts through its driver; the form then frees
// each link before its holder in either order (run under the sanitizers).
TEST(MemTableForm, LinkedTablesReadBackAndFreeInEitherOrder) {
  const char16_t* Own =
      u"  object OWN: TMemTableZk\n"
      u"    object MemTableData: TMemTableDataZk\n"
      u"      object DataStruct: TMTDataStructZk\n"
      u"        object ID: TMTNumericDataFieldZk\n"
      u"          FieldName = 'ID'\n"
      u"          NumericDataType = fdtIntegerZk\n"
      u"        end\n"
      u"      end\n"
      u"      object RecordsList: TRecordsListZk\n"
      u"        Data = ((1) (2))\n"
      u"      end\n"
      u"    end\n"
      u"  end\n";
  const char16_t* Shows = u"  object SHOWS: TMemTableZk\n    Active = True\n    ExternalMemData = OWN\n  end\n";
  const char16_t* Driven = u"  object DRIVEN: TMemTableZk\n    DataDriver = DRV\n  end\n";
  const char16_t* Driver = u"  object DRV: TDataSetDriverZk\n  end\n";
  RegisterDataDriverClasses();
  for (bool HolderFirst : {true, false}) {
    SCOPED_TRACE(HolderFirst ? "holders first" : "holders last");
    const String Text = String(u"object DM: TStoreTestRoot\n") + (HolderFirst ? Shows : Own) +
                        (HolderFirst ? Own : Shows) + (HolderFirst ? Driven : Driver) +
                        (HolderFirst ? Driver : Driven) + u"end\n";
    auto Back = std::make_unique<TStoreTestRoot>(nullptr);
    TextToComponent(Text, Back.get());
    auto* S = dynamic_cast<TMemTableZk*>(Back->FindComponent(u"SHOWS"));
    auto* D = dynamic_cast<TMemTableZk*>(Back->FindComponent(u"DRIVEN"));
    ASSERT_TRUE(S && D);
    EXPECT_TRUE(S->Active());
    EXPECT_EQ(S->RecordCount(), 2);
    EXPECT_EQ(D->DataDriver(), Back->FindComponent(u"DRV"));
    EXPECT_FALSE(D->CachedUpdates());
    EXPECT_EQ(ComponentToText(Back.get()).find(u"CachedUpdates"), String::npos);
    Back.reset();
  }
}

// An open driven table reads its driver's dataset whatever order the form lists the three in:
// a source listed after the table opens when the driver needs it, not when its own turn comes.
TEST(MemTableForm, DrivenTableReadsItsSourceInAnyOrder) {
  const String Source =
      u"  object SRC: TMemTableZk\n"
      u"    Active = True\n"
      u"    object MemTableData: TMemTableDataZk\n"
      u"      object DataStruct: TMTDataStructZk\n"
      u"        object ID: TMTNumericDataFieldZk\n"
      u"          FieldName = 'ID'\n"
      u"          NumericDataType = fdtIntegerZk\n"
      u"        end\n"
      u"      end\n"
      u"      object RecordsList: TRecordsListZk\n"
      u"        Data = ((7) (8) (9))\n"
      u"      end\n"
      u"    end\n"
      u"  end\n";
  const String Driver = u"  object DRV: TDataSetDriverZk\n    ProviderDataSet = SRC\n  end\n";
  const String Driven = u"  object DRIVEN: TMemTableZk\n    Active = True\n    DataDriver = DRV\n  end\n";
  RegisterDataDriverClasses();
  std::vector<String> Parts{Driven, Driver, Source};
  std::sort(Parts.begin(), Parts.end());
  do {
    String Text = u"object DM: TStoreTestRoot\n";
    for (const String& P : Parts) Text += P;
    Text += u"end\n";
    SCOPED_TRACE(StringToUtf8(Text));
    TStoreTestRoot Back(nullptr);
    TextToComponent(Text, &Back);
    auto* D = dynamic_cast<TMemTableZk*>(Back.FindComponent(u"DRIVEN"));
    auto* S = dynamic_cast<TMemTableZk*>(Back.FindComponent(u"SRC"));
    ASSERT_TRUE(D && S);
    EXPECT_TRUE(S->Active());
    ASSERT_TRUE(D->Active());
    String Ids;
    for (D->First(); !D->Eof(); D->Next()) Ids += D->FieldByName(u"ID")->AsString() + u" ";
    EXPECT_EQ(Ids, u"7 8 9 ");
  } while (std::next_permutation(Parts.begin(), Parts.end()));
}

// The form text of one component, as its form writes it.
String ComponentText(const std::function<void(TComponent* Root)>& Make) {
  TStoreTestRoot Root(nullptr);
  Root.SetName(u"DM");
  Make(&Root);
  const String Text = ComponentToText(&Root);
  const std::size_t From = Text.find(u'\n') + 1;
  return Text.substr(From, Text.rfind(u"end") - From);
}

// Tree settings on a table, with its records (ID, PID) 1 -, 2 -, 3 1, 4 2.
void SetTree(TMemTableZk* T) {
  T->TreeList()->SetKeyFieldName(u"ID");
  T->TreeList()->SetRefParentFieldName(u"PID");
  T->TreeList()->SetDefaultNodeExpanded(true);
  T->TreeList()->SetActive(true);
}

TMemTableZk* MakeIdPidTable(TComponent* Owner, const char16_t* Name) {
  auto* T = new TMemTableZk(Owner);
  T->SetName(Name);
  T->FieldDefs()->Add(u"ID", ftInteger);
  T->FieldDefs()->Add(u"PID", ftInteger);
  T->CreateDataSet();
  for (const auto& [Id, Pid] : {std::pair{1, 0}, {2, 0}, {3, 1}, {4, 2}})
    T->AppendRecord({Id, Pid ? Variant(Pid) : Variant::MakeNull()});
  return T;
}

// A form reads alike in every order of its components: a table read by a driver while the
// form loads has its tree switched on first, whether it holds its records (SRC) or reads them
// through a driver of its own (MID), and the table on top meets each record once, in tree order.
TEST(MemTableForm, TreeModeHoldsBeforeADriverReadsTheTableInAnyOrder) {
  RegisterDataDriverClasses();
  const String StoredTree = ComponentText([](TComponent* Root) {
    TMemTableZk* T = MakeIdPidTable(Root, u"SRC");
    SetTree(T);
  });
  const String Stored = ComponentText([](TComponent* Root) { MakeIdPidTable(Root, u"SRC")->Close(); });
  const String DrivenTree =
      u"  object MID: TMemTableZk\n"
      u"    Active = True\n"
      u"    DataDriver = DRV1\n"
      u"    TreeList.Active = True\n"
      u"    TreeList.DefaultNodeExpanded = True\n"
      u"    TreeList.KeyFieldName = 'ID'\n"
      u"    TreeList.RefParentFieldName = 'PID'\n"
      u"  end\n";
  const String TopOn = u"  object TOP: TMemTableZk\n    Active = True\n    DataDriver = ";
  const struct {
    const char* Name;
    std::vector<String> Parts;
  } Forms[] = {
      {"stored tree source",
       {StoredTree, u"  object DRV: TDataSetDriverZk\n    ProviderDataSet = SRC\n  end\n", TopOn + u"DRV\n  end\n"}},
      {"driven tree in the middle",
       {Stored, u"  object DRV1: TDataSetDriverZk\n    ProviderDataSet = SRC\n  end\n",
        DrivenTree,
        u"  object DRV2: TDataSetDriverZk\n    ProviderDataSet = MID\n  end\n", TopOn + u"DRV2\n  end\n"}},
  };
  for (const auto& F : Forms) {
    std::vector<String> Parts = F.Parts;
    std::sort(Parts.begin(), Parts.end());
    int Orders = 0;
    do {
      String Text = u"object DM: TStoreTestRoot\n";
      for (const String& P : Parts) Text += P;
      Text += u"end\n";
      SCOPED_TRACE(F.Name + std::string("\n") + StringToUtf8(Text));
      ++Orders;
      TStoreTestRoot Back(nullptr);
      TextToComponent(Text, &Back);
      auto* Top = dynamic_cast<TMemTableZk*>(Back.FindComponent(u"TOP"));
      ASSERT_TRUE(Top && Top->Active());
      String Ids;
      for (Top->First(); !Top->Eof(); Top->Next()) Ids += Top->FieldByName(u"ID")->AsString() + u" ";
      EXPECT_EQ(Ids, u"1 3 2 4 ");
      EXPECT_EQ(Top->MemTableData()->RecordsList()->Count(), 4);
    } while (std::next_permutation(Parts.begin(), Parts.end()));
    EXPECT_EQ(Orders, F.Parts.size() == 3 ? 6 : 120);
  }
}

// A stored child cut short, or holding a record with a value too many: the form does not
// read, and the table keeps neither structure nor records.
TEST(MemTableForm, DamagedDataLeavesNoHalfTable) {
  TStoreTestRoot Source(nullptr);
  Source.SetName(u"DM");
  MakeTable(&Source);
  TMemoryStream Good;
  WriteComponentToStream(&Source, &Good);
  const std::string Bytes(static_cast<const char*>(Good.Memory()), static_cast<std::size_t>(Good.Size()));
  const std::size_t Data = Bytes.find("Data");
  ASSERT_NE(Data, std::string::npos);
  std::string ExtraValue = Bytes;
  ExtraValue.insert(Data + 4 + 2, std::string("\x02\x05", 2));  // a fourth value in the first record
  for (const std::string& Damaged : {Bytes.substr(0, Data + 12), ExtraValue}) {
    TMemoryStream In;
    In.WriteBuffer(Damaged.data(), static_cast<Int64>(Damaged.size()));
    In.SetPosition(0);
    TStoreTestRoot Back(nullptr);
    EXPECT_THROW(ReadComponentFromStream(&In, &Back), EReadError);
    if (auto* R = dynamic_cast<TMemTableZk*>(Back.FindComponent(u"MT"))) {
      EXPECT_FALSE(R->Active());
      EXPECT_EQ(R->MemTableData()->DataStruct()->Count(), 0);
      EXPECT_EQ(R->MemTableData()->RecordsList()->Count(), 0);
    }
  }
}

TEST(MemTableForm, CopyStructureTakesWhatTheRecordsCanHold) {
  TArrayDataSet Source(nullptr);
  Source.FieldDefs()->Add(u"ID", ftInteger);
  Source.FieldDefs()->Add(u"NM", ftWideString, 30);
  Source.FieldDefs()->Add(u"CUR", ftCursor);
  TMemTableZk T(nullptr);
  T.CopyStructure(&Source);
  ASSERT_EQ(T.FieldDefs()->Count(), 2);
  EXPECT_EQ(T.FieldDefs()->Items(1)->Size(), 30);
  ASSERT_EQ(T.FieldCount(), 2);
  T.CreateDataSet();
  T.AppendRecord({1, u"x"});
  EXPECT_EQ(T.FieldByName(u"NM")->AsString(), u"x");
  EXPECT_THROW(T.CopyStructure(&Source), EDatabaseError);  // open
}

TEST(MemTableForm, EditedDefinitionsAreStored) {
  TMemTableZk T(nullptr);
  EXPECT_FALSE(T.StoreDefs());
  T.FieldDefs()->Add(u"ID", ftInteger);
  EXPECT_TRUE(T.StoreDefs());
  // Definitions the table fills itself on open do not count.
  TMemTableZk V(nullptr);
  V.FieldDefs()->Add(u"ID", ftInteger);
  V.SetStoreDefs(false);
  V.CreateDataSet();
  V.Close();
  V.Open();
  EXPECT_FALSE(V.StoreDefs());
}

}  // namespace

// The dataset's events are published: a handler named in the form text is bound when read.
TEST(MemTableForm, EventsBindByNameFromFormText) {
  TStoreTestRoot Source(nullptr);
  Source.SetName(u"DM");
  TMemTableZk* T = MakeTable(&Source);
  T->SetAfterScroll([&Source](TDataSet* D) { Source.MTAfterScroll(D); });
  String Text = ComponentToText(&Source);
  EXPECT_EQ(Text.find(u"AfterScroll"), String::npos);  // code without a name is not streamed
  const String Marker = u"object MT: TMemTableZk\n";
  const std::size_t At = Text.find(Marker);
  ASSERT_NE(At, String::npos) << StringToUtf8(Text);
  Text.insert(At + Marker.size(), u"    AfterScroll = MTAfterScroll\n");

  TStoreTestRoot Back(nullptr);
  TextToComponent(Text, &Back);
  auto* R = dynamic_cast<TMemTableZk*>(Back.FindComponent(u"MT"));
  ASSERT_NE(R, nullptr);
  const int Before = Back.Scrolls;
  R->Last();
  EXPECT_EQ(Back.Scrolls, Before + 1);
  EXPECT_NE(ComponentToText(&Back).find(u"AfterScroll = MTAfterScroll"), String::npos);
}
