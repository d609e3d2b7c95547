// DataSetFreeHandlersTest.cpp - datasets freed while their handlers, or those of the datasets
// linked to them, raise: a dataset freed open, a master or a detail freed under the other, the
// source between them freed, and the data module that owns them all freed. Every kind of dataset
// (memory table, query, memory table fed by a driver, array dataset) and every event a close or a
// link's end runs. The free completes, each error goes to the application's handler once, and
// whatever is left goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LinkedSetKinds.h"
#include "RaisingEvents.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/controls/DataModule.h"
#include "platform/controls/Forms.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/db/Params.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

namespace {

// The events a close, a move or a link's end runs; Arm makes one raise each time it runs.
#define RAISING_EVENT(Name) \
  {#Name, [](TDataSet* S, const std::function<void()>& R) { S->Set##Name([R](TDataSet*) { R(); }); }}

const TRaisingEvent RaisingEvents[] = {
    RAISING_EVENT(BeforeClose),
    RAISING_EVENT(AfterClose),
    RAISING_EVENT(BeforeScroll),
    RAISING_EVENT(AfterScroll),
    RAISING_EVENT(BeforePost),
    {"OnCalcFields", ArmOnCalcFields},
    {"OnFilterRecord", ArmOnFilterRecord},
};

#undef RAISING_EVENT

bool Alive(TObjectHandle H) { return DefaultHandleRegistry().Find(H) != nullptr; }

// Counts what reaches the application's handler while it lives.
class TReported {
public:
  TReported() {
    InitControls();
    Application->SetOnException([this](TObject*, const Exception& E) { Messages.push_back(E.Message()); });
  }
  ~TReported() { Application->SetOnException(nullptr); }
  std::vector<String> Messages;
};

enum TFreeWhat { fwMaster, fwDetail, fwMasterSource, fwOwner };
const char* const FreeWhatNames[] = {"the master", "the detail", "the master's source", "the data module"};

struct TFreeCase {
  TSetKind MasterKind, DetailKind;
  int Event;
  bool OnDetail;  // the detail's handler raises, else the master's
  bool DetailEdits;
  TFreeWhat Free;

  std::string Name() const {
    return std::string(FreeWhatNames[Free]) + " freed; " + RaisingEvents[Event].Name + " of the " +
           (OnDetail ? "detail" : "master") + " raises; master " + SetKindNames[MasterKind] + ", detail " +
           SetKindNames[DetailKind] + (DetailEdits ? ", the detail editing" : "");
  }
};

// Runs one case: what went wrong, or "".
std::string RunFreeCase(TLinkedSetsFile& File, const TFreeCase& C) {
  TReported Reported;
  auto* Module = new TDataModule(nullptr);
  TDataSet* Master = MakeSet(C.MasterKind, Module, File.Conn, nullptr);
  auto* MasterSource = new TDataSource(Module);
  MasterSource->SetDataSet(Master);
  TDataSet* Detail = MakeSet(C.DetailKind, Module, File.Conn, MasterSource);
  auto* DetailSource = new TDataSource(Module);
  DetailSource->SetDataSet(Detail);
  Master->Open();
  Detail->Open();
  Master->Locate(u"ID", 2, {});
  if (C.DetailEdits) {
    Detail->Edit();
    Detail->FieldByName(u"ID")->SetAsInteger(Detail->FieldByName(u"ID")->AsInteger() + 100);
  }
  int Raised = 0;
  try {
    RaisingEvents[C.Event].Arm(C.OnDetail ? Detail : Master, [&Raised] {
      ++Raised;
      throw Exception(u"обработчик отказал");
    });
  } catch (const Exception&) {
    // a filter set on an open dataset runs at once: its error is not what this case checks
  }
  const TObjectHandle Handles[] = {DefaultHandleRegistry().Register(Master, "TObject"),
                                   DefaultHandleRegistry().Register(Detail, "TObject"),
                                   DefaultHandleRegistry().Register(MasterSource, "TObject"),
                                   DefaultHandleRegistry().Register(Module, "TObject")};
  const TObjectHandle DetailSourceH = DefaultHandleRegistry().Register(DetailSource, "TObject");
  // Arming the filter may already have raised (and reported) once.
  const int RaisedBefore = Raised;
  const std::size_t ReportedBefore = Reported.Messages.size();
  std::string Wrong;
  try {
    delete static_cast<TComponent*>(DefaultHandleRegistry().Find(Handles[C.Free]));
  } catch (const Exception& E) {
    Wrong += " the free raised " + StringToUtf8(E.Message()) + ";";
  }
  if (Alive(Handles[C.Free])) Wrong += " it stayed;";
  // A refresh reports its filter's failure once, however many records it fails on.
  const int RaisedNow = Raised - RaisedBefore;
  const int ReportedNow = int(Reported.Messages.size() - ReportedBefore);
  if ((RaisedNow > 0) != (ReportedNow > 0) || ReportedNow > RaisedNow)
    Wrong += " " + std::to_string(RaisedNow) + " raised, " + std::to_string(ReportedNow) + " reported;";
  // What is left goes on: a detail left shows its master's rows.
  const bool MasterLeft = Alive(Handles[fwMaster]), DetailLeft = Alive(Handles[fwDetail]);
  if (MasterLeft && DetailLeft && Alive(Handles[fwMasterSource]) && Master->Active() && Detail->Active() &&
      Detail->State() == dsBrowse) {
    const int Key = Master->FieldByName(u"K")->AsInteger();
    try {
      for (Detail->First(); !Detail->Eof(); Detail->Next())
        if (Detail->FieldByName(u"K")->AsInteger() != Key) {
          Wrong += " the detail shows a row of key " + std::to_string(Detail->FieldByName(u"K")->AsInteger()) +
                   " under " + std::to_string(Key) + ";";
          break;
        }
    } catch (const Exception&) {
      // the armed handler raising as the detail is walked is not what this case checks
    }
  }
  if (Alive(Handles[fwOwner])) delete Module;
  for (const TObjectHandle H : Handles)
    if (Alive(H)) Wrong += " something the module owned stayed;";
  if (Alive(DetailSourceH)) Wrong += " the detail's source stayed;";
  return Wrong;
}

}  // namespace

// A dataset's handler that raises while the dataset, a dataset linked to it or their module is
// being freed: every kind under every kind, every event, either end raising.
TEST(DataSetFreeHandlers, AHandlerRaisingAsDatasetsAreFreedGoesToTheApplication) {
  TLinkedSetsFile File("free-handlers");
  int Failed = 0;
  for (int MasterKind = skMemTable; MasterKind <= skArray; ++MasterKind)
    for (int DetailKind = skMemTable; DetailKind <= skArray; ++DetailKind)
      for (int Event = 0; Event < int(std::size(RaisingEvents)); ++Event)
        for (const bool OnDetail : {false, true})
          for (const bool DetailEdits : {false, true})
            for (const TFreeWhat Free : {fwMaster, fwDetail, fwMasterSource, fwOwner}) {
              const TFreeCase C{TSetKind(MasterKind), TSetKind(DetailKind), Event, OnDetail, DetailEdits, Free};
              const std::string Wrong = RunFreeCase(File, C);
              if (!Wrong.empty() && ++Failed <= 20) ADD_FAILURE() << C.Name() << ":" << Wrong;
            }
  EXPECT_EQ(Failed, 0);
}

namespace {

// A detail memory table of keys 1..3 under a master of ID 1..3 (K = ID), both open, the master
// on ID 2; the detail fed by a driver over a query of the file when Driven.
struct TLinkedPair {
  TLinkedPair(TLinkedSetsFile& File, TSetKind DetailKind)
      : Module(new TDataModule(nullptr)),
        Master(MakeSet(skMemTable, Module, File.Conn, nullptr)),
        Source(new TDataSource(Module)) {
    Source->SetDataSet(Master);
    Detail = MakeSet(DetailKind, Module, File.Conn, Source);
    Master->Open();
    Detail->Open();
    Master->Locate(u"ID", 2, {});
    DetailH = DefaultHandleRegistry().Register(Detail, "TObject");
  }
  ~TLinkedPair() {
    if (Alive(ModuleH)) delete Module;
  }
  TDataModule* Module;
  TObjectHandle ModuleH = DefaultHandleRegistry().Register(Module, "TObject");
  TDataSet* Master;
  TDataSource* Source;
  TDataSet* Detail = nullptr;
  TObjectHandle DetailH{};
  TComponent* DriverOf() const {
    return static_cast<TMemTableZk*>(Detail)->DataDriver();
  }
};

std::vector<int> DetailIds(TDataSet* Detail) {
  std::vector<int> Ids;
  for (Detail->First(); !Detail->Eof(); Detail->Next()) Ids.push_back(Detail->FieldByName(u"ID")->AsInteger());
  return Ids;
}

}  // namespace

// What the frees generator found, each on the smallest shape that shows it: a handler that raises
// or frees a component while a dataset, its driver or its link is at work.
TEST(DataSetFreeHandlers, HandlersFreeingWhatIsAtWork) {
  TLinkedSetsFile File("free-handlers");
  TReported Reported;
  {
    SCOPED_TRACE("a detail's filter that fails lets none of the master's other rows in");
    TLinkedPair Pair(File, skMemTable);
    Pair.Detail->SetOnFilterRecordValue([](TDataSet*, bool& Accept) {
      Accept = true;
      throw Exception(u"обработчик отказал");
    });
    Pair.Detail->SetFilteredValue(true);
    EXPECT_EQ(DetailIds(Pair.Detail), (std::vector<int>{2, 5}));
  }
  {
    SCOPED_TRACE("a module freed whose table's close, as its driver goes, frees the driver again");
    TLinkedPair Pair(File, skDriven);
    TComponent* Driver = Pair.DriverOf();
    Pair.Detail->SetAfterClose([Driver](TDataSet*) { delete Driver; });
    delete Pair.Module;
    EXPECT_FALSE(Alive(Pair.ModuleH));
  }
  {
    SCOPED_TRACE("a driven table's calculated fields free its driver as it moves");
    TLinkedPair Pair(File, skDriven);
    TComponent* Driver = Pair.DriverOf();
    Pair.Detail->SetOnCalcFields([&Driver](TDataSet*) {
      delete Driver;
      Driver = nullptr;
    });
    Pair.Detail->Locate(u"ID", 5, {});
    EXPECT_EQ(Driver, nullptr);
    EXPECT_EQ(static_cast<TMemTableZk*>(Pair.Detail)->DataDriver(), nullptr);
  }
  {
    SCOPED_TRACE("a driven table's filter frees its driver as it reads through it");
    TLinkedPair Pair(File, skDriven);
    Pair.Detail->Close();
    TComponent* Driver = Pair.DriverOf();
    Pair.Detail->SetOnFilterRecordValue([&Driver](TDataSet*, bool& Accept) {
      Accept = true;
      delete Driver;
      Driver = nullptr;
    });
    Pair.Detail->SetFilteredValue(true);
    Pair.Detail->Open();
    EXPECT_EQ(Driver, nullptr);
  }
  {
    SCOPED_TRACE("a driven table's provider frees the driver as the table's post goes through it");
    TLinkedPair Pair(File, skDriven);
    auto* Driver = static_cast<TDataSetDriverZk*>(Pair.DriverOf());
    Driver->ProviderDataSet()->SetBeforePost([&Driver](TDataSet*) {
      delete Driver;
      Driver = nullptr;
    });
    Pair.Detail->Edit();
    Pair.Detail->FieldByName(u"K")->SetAsInteger(2);
    Pair.Detail->Post();
    EXPECT_EQ(Driver, nullptr);
    EXPECT_EQ(static_cast<TMemTableZk*>(Pair.Detail)->DataDriver(), nullptr);
  }
  for (const TSetKind Kind : {skQuery, skArray}) {
    SCOPED_TRACE(std::string("a ") + SetKindNames[Kind] + " freed by its own handler as it follows its master");
    TLinkedPair Pair(File, Kind);
    Pair.Detail->SetAfterScroll([&Pair](TDataSet*) { delete Pair.Detail; });
    Pair.Master->Locate(u"ID", 3, {});
    EXPECT_FALSE(Alive(Pair.DetailH));
  }
  {
    SCOPED_TRACE("an array dataset opened under a closed master is selected again once the master opens");
    TLinkedPair Pair(File, skMemTable);
    Pair.Master->Close();
    TDataSet* Array = MakeSet(skArray, Pair.Module, File.Conn, Pair.Source);
    Array->Open();
    EXPECT_EQ(DetailIds(Array).size(), 6u);
    Pair.Master->Open();
    EXPECT_EQ(DetailIds(Array), (std::vector<int>{1, 4}));
  }
}

namespace {

// A dataset of Kind over the master rows and its source, both owned by a module, and a link to
// the source with a window of Rows as a grid keeps: a handler may free the source or the link.
struct TLinkedWindow {
  TLinkedWindow(TSetKind Kind, int Rows) : Set(MakeSet(Kind, Module, File.Conn, nullptr)) {
    Source->SetDataSet(Set);
    Link->SetBufferCount(Rows);
    Link->SetDataSource(Source);
  }
  ~TLinkedWindow() {
    Link.reset();
    delete Module;
  }
  TLinkedWindow(const TLinkedWindow&) = delete;
  TLinkedWindow& operator=(const TLinkedWindow&) = delete;
  TLinkedSetsFile File{"free-handlers"};
  TDataModule* Module = new TDataModule(nullptr);
  TDataSet* Set;
  TDataSource* Source = new TDataSource(Module);
  std::unique_ptr<TDataLink> Link = std::make_unique<TDataLink>();
};

}  // namespace

// A calculation run as a record is read into the window (here while a delete reads the window
// again) that frees a source or a link, resizes a link's window or asks for the window to be
// read again (as a grid told of a freed component does): the window then holds as many records
// as its links ask, each a row the dataset has, and the record current is one.
TEST(DataSetFreeHandlers, AWindowResizedOrReadAgainWhileItsRecordsAreRead) {
  enum TResize { rsSourceFreed, rsLinkFreed, rsLinkShrunk, rsLinkGrown, rsReadAgain };
  const char* const ResizeNames[] = {"the source freed", "the link freed", "the link's window shrunk",
                                     "the link's window grown", "the window read again"};
  TReported Reported;
  for (int Kind = skMemTable; Kind <= skArray; ++Kind)
    for (const TResize Resize : {rsSourceFreed, rsLinkFreed, rsLinkShrunk, rsLinkGrown, rsReadAgain})
      for (const bool DeleteLast : {true, false}) {
        SCOPED_TRACE(std::string(SetKindNames[Kind]) + ", " + ResizeNames[Resize] + ", the " +
                     (DeleteLast ? "last" : "first") + " row deleted");
        // One record read again into the window's only buffer meets the reader's own.
        TLinkedWindow W(TSetKind(Kind), Resize == rsReadAgain ? 1 : 5);
        TDataSet* Set = W.Set;
        Set->Open();
        if (DeleteLast) Set->Last();
        bool Armed = true;
        ArmOnCalcFields(Set, [&] {
          if (!std::exchange(Armed, false)) return;
          switch (Resize) {
            case rsSourceFreed: delete W.Source; break;
            case rsLinkFreed: W.Link.reset(); break;
            case rsLinkShrunk: W.Link->SetBufferCount(1); break;
            case rsLinkGrown: W.Link->SetBufferCount(8); break;
            case rsReadAgain: Set->Resync({}); break;
          }
        });
        Set->Delete();
        EXPECT_FALSE(Armed);
        const std::vector<int> Left = DeleteLast ? std::vector<int>{1, 2} : std::vector<int>{2, 3};
        EXPECT_EQ(Set->FieldByName(u"ID")->AsInteger(), 2);  // the row after it, or the new last
        Set->Edit();
        Set->FieldByName(u"K")->SetAsInteger(7);
        Set->Post();
        EXPECT_EQ(DetailIds(Set), Left);
      }
  EXPECT_TRUE(Reported.Messages.empty());
}

namespace {

// How many record buffers a dataset keeps (as many as the widest window of its links).
struct TBufferPeek : TDataSet {
  using TDataSet::BufferCount;
};
int BuffersOf(TDataSet* Set) { return (Set->*&TBufferPeek::BufferCount)(); }

// What a grid over the link paints: Field of each row of its window, top to bottom, read from
// the buffers as they stand (no read of the dataset).
std::vector<int> Painted(TDataLink& Link, const char16_t* Field) {
  std::vector<int> Values;
  const int Active = Link.ActiveRecord();
  for (int I = 0; I < Link.RecordCount(); ++I) {
    Link.SetActiveRecord(I);
    Values.push_back(Link.DataSet()->FieldByName(Field)->AsInteger());
  }
  Link.SetActiveRecord(Active);
  return Values;
}

// Whether Shown is as many rows in a row of Rows as a window of Size holds, Current among them.
bool AWindowOf(const std::vector<int>& Shown, const std::vector<int>& Rows, int Current, int Size) {
  if (Shown.size() != std::min(std::size_t(Size), Rows.size())) return false;
  return std::search(Rows.begin(), Rows.end(), Shown.begin(), Shown.end()) != Rows.end() &&
         std::find(Shown.begin(), Shown.end(), Current) != Shown.end();
}

}  // namespace

// A handler run as a record is read into the window, in any operation that reads one, that
// resizes the window of a grid's link (or frees the link or its source) or asks for the window
// to be read again after changing what the calculation gives: once the operation is done the
// dataset keeps as many buffers as its widest link asks, the grid paints that many rows around
// the record current, and none of them shows a value calculated before the change.
TEST(DataSetFreeHandlers, AWindowResizedOrReadAgainUnderAReadIsSoOnceTheOperationEnds) {
  enum TChange { chGrown, chShrunk, chLinkFreed, chSourceFreed, chReadAgain };
  const char* const ChangeNames[] = {"the grid's window grown", "the grid's window shrunk", "the grid's link freed",
                                     "its source freed", "the window read again"};
  enum TStep { stOpen, stScroll, stLast, stLocate, stRefresh, stFilter, stDelete };
  const char* const StepNames[] = {"Open", "MoveBy(2) over the window's end", "Last", "Locate", "Refresh",
                                   "a filter turned on", "Delete"};
  struct TStepEnd {
    int Current;
    std::vector<int> Rows;
  };
  const TStepEnd Ends[] = {{1, {1, 2, 3}}, {3, {1, 2, 3}}, {3, {1, 2, 3}}, {3, {1, 2, 3}},
                           {1, {1, 2, 3}}, {1, {1, 2, 3}}, {2, {2, 3}}};
  TReported Reported;
  for (int Kind = skMemTable; Kind <= skArray; ++Kind)
    for (const bool InFilter : {false, true})
      for (const TStep Step : {stOpen, stScroll, stLast, stLocate, stRefresh, stFilter, stDelete})
        for (const TChange Change : {chGrown, chShrunk, chLinkFreed, chSourceFreed, chReadAgain}) {
          SCOPED_TRACE(std::string(SetKindNames[Kind]) + ", " + StepNames[Step] + ", " + ChangeNames[Change] +
                       " by its " + (InFilter ? "OnFilterRecord" : "OnCalcFields"));
          TLinkedWindow W(TSetKind(Kind), 2);
          TDataSet* Set = W.Set;
          std::unique_ptr<TDataLink>& Link = W.Link;
          int Factor = 2;
          bool Armed = false;
          auto Change_ = [&] {
            if (!std::exchange(Armed, false)) return;
            switch (Change) {
              case chGrown: Link->SetBufferCount(3); break;
              case chShrunk: Link->SetBufferCount(1); break;
              case chLinkFreed: Link.reset(); break;
              case chSourceFreed: delete W.Source; break;
              case chReadAgain:
                Factor = 3;
                Set->Resync({});
                break;
            }
          };
          Set->SetOnCalcFields([&](TDataSet*) {
            Set->FieldByName(u"TWICE")->SetAsInteger(Set->FieldByName(u"ID")->AsInteger() * Factor);
            if (!InFilter) Change_();
          });
          Set->SetOnFilterRecordValue([&](TDataSet*, bool& Accept) {
            Accept = true;
            if (InFilter) Change_();
          });
          if (InFilter && Step != stFilter) Set->SetFilteredValue(true);
          if (Step != stOpen) Set->Open();
          Armed = true;
          switch (Step) {
            case stOpen: Set->Open(); break;
            case stScroll: Set->MoveBy(2); break;
            case stLast: Set->Last(); break;
            case stLocate: Set->Locate(u"ID", 3, {}); break;
            case stRefresh: Set->Refresh(); break;
            case stFilter: Set->SetFilteredValue(true); break;
            case stDelete: Set->Delete(); break;
          }
          if (std::exchange(Armed, false)) {
            // A memory table filters as it builds its view and a query as it opens, not as they
            // read a record: a step that does neither runs no filter.
            EXPECT_TRUE(InFilter && (Kind == skMemTable || Kind == skQuery));
            continue;
          }
          const int Size = Change == chGrown ? 3 : Change == chReadAgain ? 2 : 1;
          EXPECT_EQ(BuffersOf(Set), Size);
          EXPECT_EQ(Set->FieldByName(u"ID")->AsInteger(), Ends[Step].Current);
          if (Link && Link->DataSet()) {
            const std::vector<int> Shown = Painted(*Link, u"ID");
            EXPECT_TRUE(AWindowOf(Shown, Ends[Step].Rows, Ends[Step].Current, Size)) << ::testing::PrintToString(Shown);
            std::vector<int> Calculated;
            for (const int Id : Shown) Calculated.push_back(Id * Factor);
            EXPECT_EQ(Painted(*Link, u"TWICE"), Calculated);
          }
          EXPECT_EQ(DetailIds(Set), Ends[Step].Rows);
          EXPECT_EQ(Reported.Messages, std::vector<String>{});
          Reported.Messages.clear();
        }
}

// A dataset freed open closes as Close does: BeforeClose and AfterClose run once each, whatever
// its kind, alone or with its module.
TEST(DataSetFreeHandlers, ADatasetFreedOpenRunsItsCloseEvents) {
  TLinkedSetsFile File("free-handlers");
  for (int Kind = skMemTable; Kind <= skArray; ++Kind)
    for (const bool WithModule : {false, true}) {
      SCOPED_TRACE(std::string(SetKindNames[Kind]) + (WithModule ? ", its module freed" : ", freed alone"));
      auto* Module = new TDataModule(nullptr);
      TDataSet* Set = MakeSet(TSetKind(Kind), Module, File.Conn, nullptr);
      Set->Open();
      std::vector<std::string> Events;
      Set->SetBeforeClose([&](TDataSet*) { Events.push_back("BeforeClose"); });
      Set->SetAfterClose([&](TDataSet*) { Events.push_back("AfterClose"); });
      if (!WithModule) delete Set;
      delete Module;
      EXPECT_EQ(Events, (std::vector<std::string>{"BeforeClose", "AfterClose"}));
    }
}
