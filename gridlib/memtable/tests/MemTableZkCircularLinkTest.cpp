// MemTableZkCircularLinkTest.cpp - a link by which a dataset would read from itself (through a
// master source, a data source's dataset, a driver's provider, a lookup field's dataset, the
// table whose data it shows) is refused with "Circular datalinks are not allowed", at run time
// and while a form loads, and what was linked stays as it was; a form without a circle opens
// as the same links made by code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/Filer.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/db/DBRegister.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

// A form stand-in: streams the components it owns.
class TLinkTestRoot : public TComponent {
  VORENTA_CLASS(TLinkTestRoot, TComponent)
public:
  explicit TLinkTestRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void GetChildren(const TGetChildProc& Proc, TComponent*) override {
    for (int I = 0; I < ComponentCount(); ++I) Proc(Components(I));
  }
};
REGISTER_CLASS(TLinkTestRoot) {}

namespace {

struct TLinkClassesRegistered {
  TLinkClassesRegistered() {
    RegisterDBClasses();
    RegisterMemTableDataClasses();
    RegisterMemTableClasses();
    RegisterDataDriverClasses();
    RegisterClasses({TLinkTestRoot::ClassInfo()});
  }
};
const TLinkClassesRegistered LinkClassesRegistered;

const String CircleText = u"Circular datalinks are not allowed";

bool SaysCircle(const Exception& E) { return E.Message().find(CircleText) != String::npos; }

// One link: component Object's property Prop names component Target.
struct TLink {
  String Object;
  String Prop;
  String Target;
};

// One component of a form: its lines without links, its links, and what it stores after its
// properties (a table's data).
struct TPart {
  String Name;
  String Class;
  std::vector<String> Lines;
  std::vector<TLink> Links;
  String Body;
  bool LinksFirst = false;  // its links read before its other lines
};

// The properties and stored data of a closed table holding Rows of (ID, PID), PID Null where 0.
String StoredData(const std::vector<std::pair<int, int>>& Rows) {
  TLinkTestRoot Root(nullptr);
  auto* T = new TMemTableZk(&Root);
  T->SetName(u"T");
  T->FieldDefs()->Add(u"ID", ftInteger);
  T->FieldDefs()->Add(u"PID", ftInteger);
  T->CreateDataSet();
  for (const auto& [Id, Pid] : Rows) T->AppendRecord({Id, Pid ? Variant(Pid) : Variant::MakeNull()});
  T->Close();
  const String Text = ComponentToText(&Root);
  // After the form's line and the table's, up to the table's end.
  const std::size_t From = Text.find(u'\n', Text.find(u'\n') + 1) + 1;
  const std::size_t To = Text.rfind(u"  end", Text.rfind(u"end"));
  return Text.substr(From, To - From);
}

TPart Table(const String& Name, const std::vector<std::pair<int, int>>& Rows, bool Driven) {
  return {Name, u"TMemTableZk", {}, {}, Driven ? String() : StoredData(Rows)};
}

TPart Field(const String& Table, const String& FieldName) {
  return {Table + FieldName, u"TIntegerField",
          {u"FieldName = '" + FieldName + u"'", u"DataSet = " + Table}, {}, String()};
}

// A lookup field L<Table> of Table: the PID of the record of the lookup dataset whose ID is the
// record's PID.
TPart LookupField(const String& Table) {
  return {Table + u"L", u"TIntegerField",
          {u"FieldKind = fkLookup", u"FieldName = 'L" + Table + u"'", u"KeyFields = 'PID'",
           u"LookupKeyFields = 'ID'", u"LookupResultField = 'PID'", u"DataSet = " + Table},
          {}, String()};
}

// The form's text: the parts in the order given, each with its links when Linked, the tables
// opened when Open; Random (when given) shuffles the lines inside each part.
String FormText(const std::vector<TPart>& Parts, bool Linked, bool Open, std::mt19937* Random = nullptr) {
  String Text = u"object DM: TLinkTestRoot\n";
  for (const TPart& P : Parts) {
    std::vector<String> Lines;
    if (Linked)
      for (const TLink& L : P.Links) Lines.push_back(L.Prop + u" = " + L.Target);
    Lines.insert(P.LinksFirst ? Lines.end() : Lines.begin(), P.Lines.begin(), P.Lines.end());
    if (Open && P.Class == u"TMemTableZk") Lines.push_back(u"Active = True");
    if (Random) std::shuffle(Lines.begin(), Lines.end(), *Random);
    Text += u"  object " + P.Name + u": " + P.Class + u"\n";
    for (const String& L : Lines) Text += u"    " + L + u"\n";
    Text += P.Body + u"  end\n";
  }
  return Text + u"end\n";
}

TComponent* Find(TComponent& Root, const String& Name) {
  TComponent* C = Root.FindComponent(Name);
  EXPECT_TRUE(C) << StringToUtf8(Name);
  return C;
}

const TPropInfo* Prop(TComponent* C, const String& Name) { return C->ClassType()->FindProperty(Name); }

// The records of a table as text: ID, PID and its lookup field's value each.
String Content(TDataSet* T) {
  String Result;
  TField* Lookup = T->FindField(u"L" + T->Name());
  for (T->First(); !T->Eof(); T->Next()) {
    Result += T->FieldByName(u"ID")->AsString() + u"/" + T->FieldByName(u"PID")->AsString();
    if (Lookup) Result += u"/" + Lookup->AsString();
    Result += u" ";
  }
  return Result;
}

// ===== the table ================================================================================

const std::vector<std::pair<int, int>> RowsA{{1, 0}, {2, 1}, {3, 2}};
const std::vector<std::pair<int, int>> RowsB{{1, 1}, {2, 2}};
const std::vector<std::pair<int, int>> RowsC{{2, 1}, {3, 3}};

TPart Source(const String& Name, const String& Set) { return {Name, u"TDataSource", {}, {{Name, u"DataSet", Set}}, String()}; }

TPart Detail(const String& Name, const std::vector<std::pair<int, int>>& Rows, const String& Master) {
  TPart P = Table(Name, Rows, false);
  P.Lines = {u"MasterFields = 'ID'", u"DetailFields = 'PID'"};
  P.Links = {{Name, u"MasterSource", Master}};
  return P;
}

TPart Driven(const String& Name, const String& Driver) {
  TPart P = Table(Name, {}, true);
  P.Links = {{Name, u"DataDriver", Driver}};
  return P;
}

TPart Driver(const String& Name, const String& Provider) {
  return {Name, u"TDataSetDriverZk", {}, {{Name, u"ProviderDataSet", Provider}}, String()};
}

// Read with its dataset before or after its lookup dataset: either link may close the circle.
TPart WithLookup(const String& Table, const String& LookupSet, bool DataSetFirst) {
  TPart P = LookupField(Table);
  P.Links = {{P.Name, u"LookupDataSet", LookupSet}};
  P.LinksFirst = !DataSetFirst;
  return P;
}

TPart Shows(const String& Name, const String& Other, const std::vector<std::pair<int, int>>& Rows) {
  TPart P = Table(Name, Rows, false);
  P.Links = {{Name, u"ExternalMemData", Other}};
  return P;
}

struct TCircle {
  const char* Name;
  std::vector<TPart> Parts;
};

std::vector<TCircle> Circles() {
  const auto Fields = [](const String& T) { return std::vector<TPart>{Field(T, u"ID"), Field(T, u"PID")}; };
  auto WithFields = [&](std::vector<TPart> Parts, const std::vector<String>& Tables) {
    for (const String& T : Tables)
      for (TPart& F : Fields(T)) Parts.push_back(F);
    return Parts;
  };
  return {
      {"a table its own master", {Detail(u"A", RowsA, u"DSA"), Source(u"DSA", u"A")}},
      {"A master of B, B master of A",
       {Detail(u"A", RowsA, u"DSB"), Source(u"DSA", u"A"), Detail(u"B", RowsB, u"DSA"), Source(u"DSB", u"B")}},
      {"A -> B -> C -> A by masters",
       {Detail(u"A", RowsA, u"DSB"), Source(u"DSA", u"A"), Detail(u"B", RowsB, u"DSC"), Source(u"DSB", u"B"),
        Detail(u"C", RowsC, u"DSA"), Source(u"DSC", u"C")}},
      {"a table driven from itself", {Driven(u"A", u"DRA"), Driver(u"DRA", u"A")}},
      {"two tables driven over each other",
       {Driven(u"A", u"DRA"), Driver(u"DRA", u"B"), Driven(u"B", u"DRB"), Driver(u"DRB", u"A")}},
      {"a driven table master of its provider",
       {Driven(u"A", u"DRA"), Driver(u"DRA", u"B"), Source(u"DSA", u"A"), Detail(u"B", RowsB, u"DSA")}},
      {"a lookup into its own table, dataset read last",
       WithFields({Table(u"A", RowsA, false), WithLookup(u"A", u"A", false)}, {u"A"})},
      {"a lookup into its own table, dataset read first",
       WithFields({Table(u"A", RowsA, false), WithLookup(u"A", u"A", true)}, {u"A"})},
      {"lookups of two tables into each other",
       {Table(u"A", RowsA, false), WithLookup(u"A", u"B", false), Table(u"B", RowsB, false),
        WithLookup(u"B", u"A", true)}},
      {"a lookup into the detail, master of the lookup's table",
       WithFields({Table(u"A", RowsA, false), WithLookup(u"A", u"B", false), Source(u"DSA", u"A"),
                   Detail(u"B", RowsB, u"DSA")},
                  {u"A"})},
      {"a table showing its own data", {Shows(u"A", u"A", RowsA)}},
      {"two tables showing each other's data", {Shows(u"A", u"B", RowsA), Shows(u"B", u"A", RowsB)}},
  };
}

std::vector<TLink> LinksOf(const std::vector<TPart>& Parts) {
  std::vector<TLink> Links;
  for (const TPart& P : Parts) Links.insert(Links.end(), P.Links.begin(), P.Links.end());
  return Links;
}

// Made at run time in every order, the link that closes the circle is refused with the message
// and reads as before; the others hold, and opening the tables then ends (a table left without
// its driver may refuse to open, with a message).
TEST(CircularLinks, TheLinkClosingACircleAtRunTimeIsRefusedInEveryOrder) {
  for (const TCircle& C : Circles()) {
    SCOPED_TRACE(C.Name);
    std::vector<TLink> Links = LinksOf(C.Parts);
    std::vector<int> Order(Links.size());
    for (std::size_t I = 0; I < Order.size(); ++I) Order[I] = static_cast<int>(I);
    do {
      TLinkTestRoot Root(nullptr);
      TextToComponent(FormText(C.Parts, false, false), &Root);
      for (std::size_t Step = 0; Step < Order.size(); ++Step) {
        const TLink& L = Links[Order[Step]];
        SCOPED_TRACE(StringToUtf8(L.Object + u"." + L.Prop + u" := " + L.Target));
        TComponent* Object = Find(Root, L.Object);
        TComponent* Target = Find(Root, L.Target);
        ASSERT_TRUE(Object && Target);
        const bool Last = Step + 1 == Order.size();
        try {
          Prop(Object, L.Prop)->SetObject(Object, Target);
          EXPECT_FALSE(Last) << "the circle was closed";
        } catch (const Exception& E) {
          EXPECT_TRUE(Last && SaysCircle(E)) << StringToUtf8(E.Message());
          EXPECT_EQ(Prop(Object, L.Prop)->GetObject(Object), nullptr);
        }
      }
      for (std::size_t Step = 0; Step + 1 < Order.size(); ++Step) {
        const TLink& L = Links[Order[Step]];
        TComponent* Object = Find(Root, L.Object);
        EXPECT_EQ(Prop(Object, L.Prop)->GetObject(Object), Find(Root, L.Target));
      }
      for (const TPart& P : C.Parts)
        if (auto* T = dynamic_cast<TDataSet*>(Root.FindComponent(P.Name))) try {
            T->Open();
          } catch (const Exception&) {
          }
      if (::testing::Test::HasFailure()) return;
    } while (std::next_permutation(Order.begin(), Order.end()));
  }
}

// A form holding a circle, in every order of its components: reading it fails with the
// message, and the form it was read into is gone, nothing opened.
TEST(CircularLinks, AFormHoldingACircleFailsToLoadInEveryOrder) {
  for (const TCircle& C : Circles()) {
    SCOPED_TRACE(C.Name);
    std::vector<TPart> Parts = C.Parts;
    std::sort(Parts.begin(), Parts.end(), [](const TPart& A, const TPart& B) { return A.Name < B.Name; });
    int Orders = 0;
    do {
      const String Text = FormText(Parts, true, true);
      SCOPED_TRACE(StringToUtf8(Text));
      ++Orders;
      try {
        delete TextToComponent(Text);
        ADD_FAILURE() << "the form was read";
      } catch (const Exception& E) {
        EXPECT_TRUE(SaysCircle(E)) << StringToUtf8(E.Message());
      }
      if (::testing::Test::HasFailure()) return;
    } while (std::next_permutation(Parts.begin(), Parts.end(),
                                   [](const TPart& A, const TPart& B) { return A.Name < B.Name; }));
    EXPECT_GE(Orders, 1);
  }
}

// The case the circle check exists for, outright: a source given its dataset last closes the
// circle A -> DSB -> B -> DSA -> A.
TEST(CircularLinks, ADataSourceGivenItsDatasetLastIsRefused) {
  TLinkTestRoot Root(nullptr);
  TextToComponent(FormText({Detail(u"A", RowsA, u"DSB"), Detail(u"B", RowsB, u"DSA"), Source(u"DSA", u"A"),
                            Source(u"DSB", u"B")},
                           false, false),
                  &Root);
  auto* A = dynamic_cast<TMemTableZk*>(Root.FindComponent(u"A"));
  auto* B = dynamic_cast<TMemTableZk*>(Root.FindComponent(u"B"));
  auto* DSA = dynamic_cast<TDataSource*>(Root.FindComponent(u"DSA"));
  auto* DSB = dynamic_cast<TDataSource*>(Root.FindComponent(u"DSB"));
  ASSERT_TRUE(A && B && DSA && DSB);
  DSA->SetDataSet(A);
  A->SetMasterSource(DSB);
  B->SetMasterSource(DSA);
  EXPECT_THROW(DSB->SetDataSet(B), EDatabaseError);
  EXPECT_EQ(DSB->DataSet(), nullptr);
  A->Open();
  B->Open();
  EXPECT_EQ(Content(B), u"1/1 ");
}

// A field given its dataset and lookup dataset while a data field closes the circle when it is
// made a lookup field: refused, it stays a data field.
TEST(CircularLinks, AFieldMadeALookupLastIsRefused) {
  TLinkTestRoot Root(nullptr);
  auto* A = new TMemTableZk(&Root);
  auto* F = new TIntegerField(&Root);
  F->SetFieldName(u"L");
  F->SetDataSet(A);
  F->SetLookupDataSet(A);
  EXPECT_THROW(F->SetFieldKind(fkLookup), EDatabaseError);
  EXPECT_EQ(F->FieldKind(), fkData);
}

// ===== the generator ===========================================================================

// The node a link leaves: its component, for a lookup field the field's table.
String Owner(const TLink& L) { return L.Prop == u"LookupDataSet" ? L.Object.substr(0, L.Object.size() - 1) : L.Object; }
String Slot(const TLink& L) { return L.Object + u"." + L.Prop; }

using TLinks = std::map<String, TLink>;  // by slot

// Whether From reaches To (itself included) along Links.
bool Reaches(const TLinks& Links, const String& From, const String& To) {
  std::vector<String> Pending{From}, Seen{From};
  while (!Pending.empty()) {
    const String Node = Pending.back();
    Pending.pop_back();
    if (Node == To) return true;
    for (const auto& [S, L] : Links)
      if (Owner(L) == Node && std::find(Seen.begin(), Seen.end(), L.Target) == Seen.end()) {
        Seen.push_back(L.Target);
        Pending.push_back(L.Target);
      }
  }
  return false;
}

bool ClosesCircle(const TLinks& Links, const TLink& L) { return Reaches(Links, L.Target, Owner(L)); }

bool HasCircle(const TLinks& Links) {
  for (const auto& [S, L] : Links) {
    TLinks Others = Links;
    Others.erase(S);
    if (ClosesCircle(Others, L)) return true;
  }
  return false;
}

// A drawn form: tables T0.. with data sources S0.., drivers D0.. (Di feeds Ti only) and lookup
// fields TiL; the links made at run time in Steps order (a link may be made twice, the later
// one holds), and the form's links, the last of each.
struct TDrawn {
  int Tables = 0;
  std::vector<std::vector<std::pair<int, int>>> Rows;
  std::vector<bool> Lookup;
  std::vector<TLink> Steps;
  TLinks Form;
};

String Name(const char16_t* Prefix, int I) { return Prefix + IntToStr(I); }

TDrawn Draw(std::mt19937& R, bool WithoutCircle) {
  auto Pick = [&R](int N) { return static_cast<int>(R() % static_cast<unsigned>(N)); };
  TDrawn D;
  D.Tables = 1 + Pick(4);
  std::vector<std::vector<TLink>> Slots;  // each slot's candidate links
  auto AnyTable = [&](const String& Object, const String& Prop) {
    std::vector<TLink> Links;
    for (int J = 0; J < D.Tables; ++J) Links.push_back({Object, Prop, Name(u"T", J)});
    return Links;
  };
  for (int I = 0; I < D.Tables; ++I) {
    std::vector<std::pair<int, int>> Rows;
    for (int Id = 1; Id <= 5; ++Id)
      if (Pick(3) != 0) Rows.push_back({Id, Pick(6)});
    D.Rows.push_back(Rows);
    const String T = Name(u"T", I);
    D.Lookup.push_back(Pick(3) == 0);
    if (Pick(5) < 2) {
      std::vector<TLink> Masters;
      for (int M = 0; M < D.Tables; ++M) Masters.push_back({T, u"MasterSource", Name(u"S", M)});
      Slots.push_back(Masters);
    }
    if (Pick(5) < 2) {
      Slots.push_back({{T, u"DataDriver", Name(u"D", I)}});
      Slots.push_back(AnyTable(Name(u"D", I), u"ProviderDataSet"));
    }
    if (D.Lookup[I]) Slots.push_back(AnyTable(T + u"L", u"LookupDataSet"));
    if (Pick(5) != 0) Slots.push_back(AnyTable(Name(u"S", I), u"DataSet"));
  }
  for (const std::vector<TLink>& Slot : Slots)
    for (int Times = Pick(4) == 0 && Slot.size() > 1 ? 2 : 1; Times > 0; --Times)
      D.Steps.push_back(Slot[Pick(static_cast<int>(Slot.size()))]);
  std::shuffle(D.Steps.begin(), D.Steps.end(), R);
  TLinks Made;
  std::vector<TLink> Kept;
  for (const TLink& L : D.Steps) {
    TLinks Without = Made;
    Without.erase(Slot(L));
    if (WithoutCircle && ClosesCircle(Without, L)) continue;
    Made[Slot(L)] = L;
    Kept.push_back(L);
  }
  D.Steps = Kept;
  // A table whose driver reads nothing has no records to open: the form leaves the driver out.
  for (int I = 0; I < D.Tables; ++I)
    if (!Made.count(Name(u"D", I) + u".ProviderDataSet")) {
      const String Driver = Name(u"T", I) + u".DataDriver";
      Made.erase(Driver);
      std::erase_if(D.Steps, [&](const TLink& L) { return Slot(L) == Driver; });
    }
  D.Form = Made;
  return D;
}

// The form's components with the form's links, each table's own data unless a driver fills it.
std::vector<TPart> Parts(const TDrawn& D) {
  std::vector<TPart> Parts;
  for (int I = 0; I < D.Tables; ++I) {
    const String T = Name(u"T", I);
    TPart Table = {T, u"TMemTableZk", {}, {}, D.Form.count(T + u".DataDriver") ? String() : StoredData(D.Rows[I])};
    if (D.Form.count(T + u".MasterSource")) Table.Lines = {u"MasterFields = 'ID'", u"DetailFields = 'PID'"};
    // Read whole when opened: reading the tables' records afterwards moves masters.
    if (D.Form.count(T + u".DataDriver")) Table.Lines.push_back(u"FetchAllOnOpen = True");
    Parts.push_back(Table);
    Parts.push_back(Field(T, u"ID"));
    Parts.push_back(Field(T, u"PID"));
    if (D.Lookup[I]) Parts.push_back(LookupField(T));
    Parts.push_back({Name(u"S", I), u"TDataSource", {}, {}, String()});
    Parts.push_back({Name(u"D", I), u"TDataSetDriverZk", {}, {}, String()});
  }
  for (const auto& [S, L] : D.Form)
    for (TPart& P : Parts)
      if (P.Name == L.Object) P.Links.push_back(L);
  return Parts;
}

// Makes link L at run time: refused with the message, reading as before, exactly when the
// links made so far (Made) and L hold a circle.
void MakeLink(TComponent& Root, TLinks& Made, const TLink& L, int& Refused) {
  TComponent* Object = Root.FindComponent(L.Object);
  TComponent* Target = Root.FindComponent(L.Target);
  ASSERT_TRUE(Object && Target);
  const TPropInfo* P = Prop(Object, L.Prop);
  TObject* Before = P->GetObject(Object);
  TLinks Without = Made;
  Without.erase(Slot(L));
  const bool Circle = ClosesCircle(Without, L);
  try {
    P->SetObject(Object, Target);
    EXPECT_FALSE(Circle) << "a circle closed by " << StringToUtf8(Slot(L) + u" := " + L.Target);
    EXPECT_EQ(P->GetObject(Object), Target);
    Made[Slot(L)] = L;
  } catch (const Exception& E) {
    ++Refused;
    EXPECT_TRUE(Circle && SaysCircle(E)) << StringToUtf8(Slot(L) + u" := " + L.Target + u": " + E.Message());
    EXPECT_EQ(P->GetObject(Object), Before);
  }
}

// Opens the tables of a form holding Links in the order the form reads them (Order), each
// after the tables it reads from: its master's, its lookup field's, its driver's provider. A
// driver reading its provider moves the provider's cursor and so a detail's records: what
// reads what when is part of the result.
void OpenInOrder(TComponent& Root, const TLinks& Links, const std::vector<String>& Order) {
  auto Target = [&Links](const String& Slot) {
    auto It = Links.find(Slot);
    return It == Links.end() ? String() : It->second.Target;
  };
  std::vector<String> Done;
  std::function<void(const String&)> Open = [&](const String& T) {
    if (T.empty() || std::find(Done.begin(), Done.end(), T) != Done.end()) return;
    Done.push_back(T);
    const String Master = Target(T + u".MasterSource");
    if (!Master.empty()) Open(Target(Master + u".DataSet"));
    Open(Target(T + u"L.LookupDataSet"));
    const String Driver = Target(T + u".DataDriver");
    if (!Driver.empty()) Open(Target(Driver + u".ProviderDataSet"));
    static_cast<TDataSet*>(Root.FindComponent(T))->Open();
  };
  for (const String& T : Order) Open(T);
}

std::map<String, String> Contents(TComponent& Root, int Tables) {
  std::map<String, String> Result;
  for (int I = 0; I < Tables; ++I) {
    auto* T = dynamic_cast<TDataSet*>(Root.FindComponent(Name(u"T", I)));
    Result[T->Name()] = T && T->Active() ? Content(T) : u"closed";
  }
  return Result;
}

unsigned EnvOr(const char* Name, unsigned Default) {
  const char* Value = std::getenv(Name);
  return Value ? static_cast<unsigned>(std::strtoul(Value, nullptr, 10)) : Default;
}

// Random forms of masters, data sources, drivers and lookups, half of them drawn without a
// circle. Made at run time in a random order, a link is refused (with the message, nothing
// changed) exactly when it closes a circle. A form holding a circle fails to load with the
// message, whatever its order; one without opens, in any order of its components and of their
// lines, with the records the same links made by code give, its tables opened sources first.
// VORENTA_LINK_GRAPH_SEED and VORENTA_LINK_GRAPH_CASES set the run.
TEST(CircularLinks, RandomFormsRefuseExactlyTheLinksClosingACircle) {
  const unsigned Seed = EnvOr("VORENTA_LINK_GRAPH_SEED", 103);
  const unsigned Cases = EnvOr("VORENTA_LINK_GRAPH_CASES", 2000);
  std::cout << "VORENTA_LINK_GRAPH_SEED=" << Seed << " VORENTA_LINK_GRAPH_CASES=" << Cases << std::endl;
  std::mt19937 R(Seed);
  int Refused = 0, Circles = 0, Compared = 0, Links = 0;
  const char* Stage = "";
  for (unsigned Case = 0; Case < Cases; ++Case) {
    const TDrawn D = Draw(R, Case % 2 == 0);
    const std::vector<TPart> Form = Parts(D);
    SCOPED_TRACE("case " + std::to_string(Case) + "\n" + StringToUtf8(FormText(Form, true, true)));
    Links += static_cast<int>(D.Steps.size());
    {
      TLinkTestRoot Root(nullptr);
      TextToComponent(FormText(Form, false, false), &Root);
      TLinks Made;
      for (const TLink& L : D.Steps) MakeLink(Root, Made, L, Refused);
    }
    std::vector<TPart> Shuffled = Form;
    std::shuffle(Shuffled.begin(), Shuffled.end(), R);
    const String Text = FormText(Shuffled, true, true, &R);
    if (HasCircle(D.Form)) {
      ++Circles;
      try {
        delete TextToComponent(Text);
        ADD_FAILURE() << "a form holding a circle was read";
      } catch (const Exception& E) {
        EXPECT_TRUE(SaysCircle(E)) << StringToUtf8(E.Message());
      }
    } else try {
      Stage = "made by code";
      TLinkTestRoot ByCode(nullptr);
      TextToComponent(FormText(Form, false, false), &ByCode);
      TLinks Made;
      int None = 0;
      for (const auto& [S, L] : D.Form) MakeLink(ByCode, Made, L, None);
      std::vector<String> Order;
      for (const TPart& P : Shuffled)
        if (P.Class == u"TMemTableZk") Order.push_back(P.Name);
      OpenInOrder(ByCode, D.Form, Order);
      Stage = "read";
      TLinkTestRoot Read(nullptr);
      TextToComponent(Text, &Read);
      Stage = "compared";
      EXPECT_EQ(Contents(Read, D.Tables), Contents(ByCode, D.Tables)) << StringToUtf8(Text);
      ++Compared;
    } catch (const Exception& E) {
      ADD_FAILURE() << "a form without a circle, " << Stage << ": " << StringToUtf8(E.Message());
    }
    if (::testing::Test::HasFailure()) {
      std::cout << "failed at case " << Case << " of seed " << Seed << std::endl;
      return;
    }
  }
  std::cout << Cases << " forms, " << Links << " links made, " << Refused << " refused, " << Circles
            << " forms with a circle, " << Compared << " opened and compared" << std::endl;
  EXPECT_GT(Refused, 0);
  EXPECT_GT(Compared, 0);
}

}  // namespace
