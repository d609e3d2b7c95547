// MemTableZkLinkOrderTest.cpp - random histories of links, unlinks and frees among memory
// tables and array datasets: master sources, sources given their dataset, lookup fields,
// drivers and their providers, a table showing another's data. A link is refused exactly when
// it would close a circle, by the test's own search over the datasets each one reads from, and
// a refused link changes nothing; every dataset stands after those it reads from. What the
// datasets watched by the link reaches read from, asked now and then, is what the test's own
// search finds, and the watched ones also marked as editing are found after exactly the
// datasets standing before them, however the links moved them in the order. Whether one of
// them reads from a dataset is answered alike by the search over the readers and by the walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/LinkOrder.h"
#include "platform/db/LinkReach.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace {

class TLinkedTable : public TMemTableZk {
public:
  using TMemTableZk::TMemTableZk;
  using TMemTableZk::GetReadSources;
};

class TLinkedArray : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;
  using TArrayDataSet::GetReadSources;
};

std::vector<TDataSet*> LinkedFrom(TDataSet* Set) {
  std::vector<TDataSet*> Sources;
  if (auto* Table = dynamic_cast<TLinkedTable*>(Set))
    Table->GetReadSources(Sources);
  else
    static_cast<TLinkedArray*>(Set)->GetReadSources(Sources);
  return Sources;
}

// Whether From reads, through any chain, from To (itself included).
bool ReadsFrom(TDataSet* From, TDataSet* To) {
  std::set<TDataSet*> Seen{From};
  std::vector<TDataSet*> Pending{From};
  while (!Pending.empty()) {
    TDataSet* Set = Pending.back();
    Pending.pop_back();
    if (Set == To) return true;
    for (TDataSet* Source : LinkedFrom(Set))
      if (Seen.insert(Source).second) Pending.push_back(Source);
  }
  return false;
}

constexpr int LinkedSets = 16;
constexpr int SpareLinkSources = 4;
constexpr int LinkDrivers = 5;

// Datasets, each with a data source of its own and a field that may be a lookup field; spare
// sources and drivers.
struct TLinkWorld {
  std::mt19937& Random;
  std::vector<std::unique_ptr<TDataSet>> Sets;
  std::vector<std::unique_ptr<TDataSource>> Sources;  // LinkedSets own ones, then the spare
  std::vector<std::unique_ptr<TDataSetDriverZk>> Drivers;
  int Renewals[LinkedSets] = {};  // a new dataset may take a freed one's address

  explicit TLinkWorld(std::mt19937& R) : Random(R), Sets(LinkedSets), Drivers(LinkDrivers) {
    for (int I = 0; I < LinkedSets + SpareLinkSources; ++I) Sources.push_back(std::make_unique<TDataSource>(nullptr));
    for (int I = 0; I < LinkedSets; ++I) Renew(I);
    for (auto& Driver : Drivers) Driver = std::make_unique<TDataSetDriverZk>(nullptr);
  }
  // Freed in a drawn order.
  ~TLinkWorld() {
    std::vector<std::function<void()>> Frees;
    for (auto& Set : Sets) Frees.push_back([&Set] { Set.reset(); });
    for (auto& Source : Sources) Frees.push_back([&Source] { Source.reset(); });
    for (auto& Driver : Drivers) Frees.push_back([&Driver] { Driver.reset(); });
    std::shuffle(Frees.begin(), Frees.end(), Random);
    for (auto& Free : Frees) Free();
  }

  int Pick(int N) { return static_cast<int>(Random() % static_cast<unsigned>(N)); }

  // A new dataset in slot I (the former one freed), given to its own source.
  void Renew(int I) {
    ++Renewals[I];
    Sets[I].reset();
    if (Pick(2))
      Sets[I] = std::make_unique<TLinkedTable>(nullptr);
    else
      Sets[I] = std::make_unique<TLinkedArray>(nullptr);
    auto* Field = new TIntegerField(Sets[I].get());
    Field->SetFieldName(u"L");
    Field->SetDataSet(Sets[I].get());
    Sources[I]->SetDataSet(Sets[I].get());
  }

  TDataSet* AnySet() { return Pick(6) ? Sets[Pick(LinkedSets)].get() : nullptr; }
  TLinkedTable* Table(int I) const { return dynamic_cast<TLinkedTable*>(Sets[I].get()); }
  static TDataSource* MasterOf(TDataSet* Set) {
    if (auto* Table = dynamic_cast<TLinkedTable*>(Set)) return Table->MasterSource();
    return static_cast<TLinkedArray*>(Set)->MasterSource();
  }
  TField* LookupField(int I) const { return Sets[I]->FindField(u"L"); }

  // What every dataset reads from.
  std::vector<std::vector<TDataSet*>> Links() const {
    std::vector<std::vector<TDataSet*>> Result;
    for (const auto& Set : Sets) Result.push_back(LinkedFrom(Set.get()));
    return Result;
  }
};

// One drawn change: what it does, and whether it closes a circle.
struct TLinkChange {
  std::string Text;
  bool Circle = false;
  std::function<void()> Make;
};

std::string LinkedName(const TLinkWorld& W, const TDataSet* Set) {
  for (int I = 0; I < LinkedSets; ++I)
    if (W.Sets[I].get() == Set) return (dynamic_cast<const TLinkedTable*>(Set) ? "T" : "A") + std::to_string(I);
  return "nil";
}

TLinkChange DrawLinkChange(TLinkWorld& W) {
  const int I = W.Pick(LinkedSets);
  TDataSet* Set = W.Sets[I].get();
  TLinkedTable* Table = W.Table(I);
  const std::string Name = LinkedName(W, Set);
  TDataSet* Other = W.AnySet();
  const std::string OtherName = LinkedName(W, Other);
  const bool Closes = Other && ReadsFrom(Other, Set);
  switch (W.Pick(9)) {
    case 0: {
      TDataSource* Source = W.Sources[W.Pick(LinkedSets + SpareLinkSources)].get();
      const bool Circle = Source->DataSet() && ReadsFrom(Source->DataSet(), Set);
      return {Name + ".MasterSource := source of " + LinkedName(W, Source->DataSet()), Circle, [Set, Source, Table] {
                if (Table)
                  Table->SetMasterSource(Source);
                else
                  static_cast<TLinkedArray*>(Set)->SetMasterSource(Source);
              }};
    }
    case 1: {
      const int S = W.Pick(LinkedSets + SpareLinkSources);
      TDataSource* Source = W.Sources[S].get();
      bool Circle = false;
      for (const auto& Detail : W.Sets)
        Circle = Circle || (Other && TLinkWorld::MasterOf(Detail.get()) == Source && ReadsFrom(Other, Detail.get()));
      return {"source " + std::to_string(S) + ".DataSet := " + OtherName, Circle,
              [Source, Other] { Source->SetDataSet(Other); }};
    }
    case 2: {
      TField* Field = W.LookupField(I);
      return {Name + ".L.LookupDataSet := " + OtherName, Closes && Field->FieldKind() == fkLookup,
              [Field, Other] { Field->SetLookupDataSet(Other); }};
    }
    case 3: {
      TField* Field = W.LookupField(I);
      const bool ToLookup = Field->FieldKind() != fkLookup;
      TDataSet* Lookup = Field->LookupDataSet();
      return {Name + ".L.FieldKind := " + (ToLookup ? "lookup" : "data"), ToLookup && Lookup && ReadsFrom(Lookup, Set),
              [Field, ToLookup] { Field->SetFieldKind(ToLookup ? fkLookup : fkData); }};
    }
    case 4: {
      TDataSetDriverZk* Driver = W.Drivers[W.Pick(LinkDrivers)].get();
      auto* Consumer = dynamic_cast<TDataSet*>(Driver->DataDriverConsumer());
      return {"driver.ProviderDataSet := " + OtherName, Other && Consumer && ReadsFrom(Other, Consumer),
              [Driver, Other] { Driver->SetProviderDataSet(Other); }};
    }
    case 5: {
      if (!Table || Table->ExternalMemData()) break;
      TDataSetDriverZk* Driver = W.Pick(5) ? W.Drivers[W.Pick(LinkDrivers)].get() : nullptr;
      TDataSet* Provider = Driver ? Driver->ProviderDataSet() : nullptr;
      return {Name + ".DataDriver := driver over " + LinkedName(W, Provider), Provider && ReadsFrom(Provider, Table),
              [Table, Driver] { Table->SetDataDriver(Driver); }};
    }
    case 6: {
      auto* Shown = dynamic_cast<TLinkedTable*>(Other);
      if (!Table || Table->DataDriver() || (Other && !Shown)) break;
      return {Name + ".ExternalMemData := " + OtherName, Closes, [Table, Shown] { Table->SetExternalMemData(Shown); }};
    }
    case 7:
      return {Name + " freed and made anew", false, [&W, I] { W.Renew(I); }};
    case 8: {
      const int D = W.Pick(LinkDrivers);
      return {"driver " + std::to_string(D) + " freed and made anew", false,
              [&W, D] { W.Drivers[D] = std::make_unique<TDataSetDriverZk>(nullptr); }};
    }
  }
  return {"nothing", false, [] {}};
}

// The editing datasets asked by the walk over all of them, or by the search, while one lives.
class TEditingWalk {
public:
  explicit TEditingWalk(bool Walked) : FWas(TLinkOrder::EditingWalked()) { TLinkOrder::SetEditingWalked(Walked); }
  ~TEditingWalk() { TLinkOrder::SetEditingWalked(FWas); }
  TEditingWalk(const TEditingWalk&) = delete;
  TEditingWalk& operator=(const TEditingWalk&) = delete;

private:
  bool FWas;
};

// Datasets watched by the link reaches and marked as editing, by slot; a freed one is watched
// no more.
struct TWatches {
  TLinkWorld& W;
  std::set<int> Slots;
  TDataSet* Watched[LinkedSets] = {};
  int Renewals[LinkedSets] = {};

  explicit TWatches(TLinkWorld& World) : W(World) {}
  ~TWatches() {
    Forget();
    for (int I : Slots) Mark(Watched[I], false);
  }
  static void Mark(const TDataSet* Set, bool On) {
    if (On)
      TLinkReach::Watch(Set);
    else
      TLinkReach::Unwatch(Set);
    TLinkOrder::SetEditing(Set, On);
  }
  void Forget() {
    for (auto It = Slots.begin(); It != Slots.end();)
      It = Renewals[*It] == W.Renewals[*It] ? std::next(It) : Slots.erase(It);
  }
  // Now and then watches or unwatches one drawn.
  void Draw(std::string& History) {
    Forget();
    if (W.Pick(3)) return;
    const int I = W.Pick(LinkedSets);
    const bool Watch = !Slots.contains(I);
    History += "  " + LinkedName(W, W.Sets[I].get()) + (Watch ? " watched\n" : " unwatched\n");
    if (!Watch) {
      Slots.erase(I);
      Mark(Watched[I], false);
      return;
    }
    Slots.insert(I);
    Watched[I] = W.Sets[I].get();
    Renewals[I] = W.Renewals[I];
    Mark(Watched[I], true);
  }
  // The first watched dataset whose reach differs from the test's search, as text.
  std::string Wrong() {
    Forget();
    for (int I : Slots)
      for (const auto& Other : W.Sets)
        if (TLinkReach::Reads(Watched[I], Other.get()) != ReadsFrom(Watched[I], Other.get()))
          return LinkedName(W, Watched[I]) + "'s reach is wrong about " + LinkedName(W, Other.get());
    for (const auto& Set : W.Sets) {
      std::set<const TDataSet*> Found, Standing;
      {
        const TEditingWalk Walk(true);
        TLinkOrder::AnyEditingAfter(Set.get(), [&Found](const TDataSet* Editing) { return !Found.insert(Editing).second; });
      }
      for (int I : Slots)
        if (TLinkOrder::Before(Set.get(), Watched[I])) Standing.insert(Watched[I]);
      if (Found != Standing) return "the editing datasets after " + LinkedName(W, Set.get()) + " are wrong";
      if (const std::string Answer = WrongAnswer(Set.get()); !Answer.empty()) return Answer;
    }
    return {};
  }
  // Whether a watched dataset reads from Set, answered by the search and by the walk, each
  // asking the test's own search or the reaches, against the test's own answer.
  std::string WrongAnswer(TDataSet* Set) const {
    bool Reading = false;
    for (int I : Slots) Reading = Reading || (Watched[I] != Set && ReadsFrom(Watched[I], Set));
    const std::function<bool(const TDataSet*)> Asks[] = {
        [Set](const TDataSet* Editing) { return ReadsFrom(const_cast<TDataSet*>(Editing), Set); },
        [Set](const TDataSet* Editing) { return TLinkReach::Reads(Editing, Set); }};
    for (bool Walked : {false, true})
      for (const auto& Ask : Asks) {
        const TEditingWalk Walk(Walked);
        if (TLinkOrder::AnyEditingAfter(Set, Ask) != Reading)
          return std::string(Walked ? "the walk" : "the search") + " says an editing dataset " +
                 (Reading ? "reads from none of " : "reads from ") + LinkedName(W, Set);
      }
    return {};
  }
};

// The first dataset standing before one it reads from, as text; empty when none does.
std::string MisorderedLink(const TLinkWorld& W) {
  for (const auto& Set : W.Sets)
    for (TDataSet* Source : LinkedFrom(Set.get()))
      if (!TLinkOrder::Before(Source, Set.get())) return LinkedName(W, Set.get()) + " stands before " + LinkedName(W, Source);
  return {};
}

TEST(LinkOrder, RandomHistoriesRefuseExactlyTheLinksClosingACircle) {
  const TGeneratorRun Run = GeneratorRun("DATASET_LINK_ORDER", 1500);
  std::mt19937 Random(Run.Seed);
  int Refused = 0;
  for (int Case = 0; Case < Run.Cases; ++Case) {
    TLinkWorld W(Random);
    TWatches Watches(W);
    std::string History;
    for (int Step = 0; Step < 40; ++Step) {
      const TLinkChange Change = DrawLinkChange(W);
      History += "  " + Change.Text + (Change.Circle ? " (closes a circle)\n" : "\n");
      const auto Before = W.Links();
      std::string Raised;
      try {
        Change.Make();
      } catch (const Exception& E) {
        Raised = StringToUtf8(E.Message());
      }
      const bool SaysCircle = Raised.find("Circular datalinks are not allowed") != std::string::npos;
      Refused += SaysCircle;
      if (Change.Circle ? !SaysCircle : !Raised.empty())
        ADD_FAILURE() << "case " << Case << ": " << (Raised.empty() ? "accepted" : Raised) << "\n" << History;
      else if (Change.Circle && W.Links() != Before)
        ADD_FAILURE() << "case " << Case << ": a refused link changed the links\n" << History;
      else if (const std::string Wrong = MisorderedLink(W); !Wrong.empty())
        ADD_FAILURE() << "case " << Case << ": " << Wrong << "\n" << History;
      else if (const std::string Reach = W.Pick(2) ? Watches.Wrong() : std::string(); !Reach.empty())
        ADD_FAILURE() << "case " << Case << ": " << Reach << "\n" << History;
      if (HasFailure()) return;
      Watches.Draw(History);
    }
  }
  EXPECT_GT(Refused, Run.Cases / 4);
}

}  // namespace
