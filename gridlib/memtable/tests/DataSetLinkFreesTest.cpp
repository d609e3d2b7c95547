// DataSetLinkFreesTest.cpp - random shapes of linked datasets freed in a random order: chains and
// trees of memory tables, queries of a SQLite file, memory tables fed by a driver over a query and
// array datasets, each but the root a detail of an earlier one, all owned by one data module.
// Their handlers (BeforeClose, AfterClose, BeforeScroll, AfterScroll, BeforePost, OnCalcFields,
// OnFilterRecord) raise, free another component of the shape (the free waits while that one is
// in use), or both, at any time: as a free runs or as the program moves, anywhere in the move. After every free each open, browsing dataset whose master is open shows
// exactly the rows of its table that carry its master's key, read afresh with plain SQL or from
// the rows the dataset holds; at the end everything is gone, and nothing left a destructor.
// DATASET_LINK_FREES_SEED and DATASET_LINK_FREES_CASES repeat or lengthen a run; under the
// sanitizer build (scripts/sanitize.sh) a free carried out too soon, or a leak, shows as well.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "RaisingEvents.h"
#include "ScratchFolder.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableDataZk.h"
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
#include "platform/db/tests/ComparedReach.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/sqlite/ADODB.h"

namespace fs = std::filesystem;

namespace {

constexpr int MostLinkNodes = 6;
constexpr int LinkKeys = 3;  // K and M take the values 1 .. LinkKeys

// ID, K (the key its details select by), M (its master's key). Every node's table holds the
// same rows: 12 of them, every pair of K and M once or more.
using TFreeRow = std::tuple<int, int, int>;

std::vector<TFreeRow> NodeRows() {
  std::vector<TFreeRow> Rows;
  for (int Id = 1; Id <= 12; ++Id) Rows.emplace_back(Id, 1 + (Id - 1) % LinkKeys, 1 + (Id - 1) / 4);
  return Rows;
}

std::string RowsText(std::vector<TFreeRow> Rows) {
  std::sort(Rows.begin(), Rows.end());
  std::string Out;
  for (const auto& [Id, K, M] : Rows) Out += std::to_string(Id) + ":" + std::to_string(K) + ":" + std::to_string(M) + " ";
  return Out.empty() ? "(none)" : Out;
}

struct TLinkFreesFile {
  TLinkFreesFile() : Dir(ScratchFolder("link-frees")) {
    const fs::path File = Dir / "frees.data";
    sqlite3_open(File.string().c_str(), &Db);
    for (int X = 0; X < MostLinkNodes; ++X) {
      std::string Sql = "CREATE TABLE T" + std::to_string(X) + " (ID INTEGER PRIMARY KEY, K INTEGER, M INTEGER);";
      for (const auto& [Id, K, M] : NodeRows())
        Sql += "INSERT INTO T" + std::to_string(X) + " VALUES (" + std::to_string(Id) + ", " + std::to_string(K) +
               ", " + std::to_string(M) + ");";
      sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
    }
    Conn.SetConnectionString(Utf8ToString("Data Source=" + File.string()));
    Conn.Open();
  }
  ~TLinkFreesFile() {
    Conn.Close();
    sqlite3_close(Db);
    fs::remove_all(Dir);
  }
  fs::path Dir;
  sqlite3* Db = nullptr;
  TADOConnection Conn{nullptr};
  int NextId = 100;  // an ID no row had
};

enum TNodeKind { nkMemTable, nkQuery, nkDriven, nkArray };
const char* const NodeKindNames[] = {"memory table", "query", "driven memory table", "array dataset"};

const char* const HandlerEventNames[] = {"BeforeClose", "AfterClose",   "BeforeScroll",  "AfterScroll",
                                         "BeforePost",  "OnCalcFields", "OnFilterRecord"};
constexpr int HandlerEvents = int(std::size(HandlerEventNames));

class TLinkFrees {
public:
  TLinkFrees(TLinkFreesFile& File, std::mt19937& Random) : FFile(File), FRandom(Random) {}
  // A case that crashes is written out as it runs when DATASET_LINK_FREES_TRACE is set.
  static inline bool Trace = std::getenv("DATASET_LINK_FREES_TRACE") != nullptr;
  ~TLinkFrees() {
    if (TComponent* Module = Find(FModule)) delete Module;
  }

  // Builds a shape of Count nodes, arms its handlers, and frees it in a random order: false,
  // with the failure reported, at the first wrong result.
  bool Run(int Count, bool Chain) {
    FDisarmed = true;
    auto* Module = new TDataModule(nullptr);
    FModule = Register(Module);
    for (int X = 0; X < Count; ++X) Build(X, X == 0 ? -1 : Chain ? X - 1 : Draw(X));
    for (TNode& Node : FNodes)
      if (Draw(4)) Attempt("open " + Name(Node), [&] { Set(Node)->Open(); });
    // A few moves, an edit left pending, before the handlers are armed.
    for (int I = Draw(4); I > 0; --I) {
      TNode& Node = FNodes[Draw(Count)];
      Attempt("locate in " + Name(Node), [&] { Set(Node)->Locate(u"ID", 1 + Draw(12), {}); });
    }
    if (Draw(3) == 0) {
      TNode& Node = FNodes[Draw(Count)];
      if (Set(Node)->Active() && !Set(Node)->IsEmpty())
        Attempt("edit " + Name(Node), [&] {
          Set(Node)->Edit();
          EditDrawn(Node, Set(Node));
        });
    }
    for (int I = 1 + Draw(3); I > 0; --I) Arm();
    if (!Check("before the frees")) return false;
    FDisarmed = false;
    std::vector<TObjectHandle> Order = FFreeable;
    std::shuffle(Order.begin(), Order.end(), FRandom);
    // The module goes at a drawn place in the order, with whatever is left.
    Order.insert(Order.begin() + Draw(int(Order.size()) + 1), FModule);
    for (TObjectHandle H : Order) {
      if (!Find(H)) continue;
      // The handlers also run, and free, as the program goes on between the frees.
      for (int I = Draw(3); I > 0; --I) {
        Step();
        FDisarmed = true;
        const bool Right = Check("after the step");
        FDisarmed = false;
        if (!Right) return false;
      }
      TComponent* Target = Find(H);
      if (!Target) continue;
      const std::string What = NameOf(H);
      Note("free " + What);
      try {
        delete Target;
      } catch (...) {
        ADD_FAILURE() << FLog.str() << "the free of " << What << " raised";
        return false;
      }
      if (Find(H)) {
        ADD_FAILURE() << FLog.str() << What << " stayed";
        return false;
      }
      FDisarmed = true;
      const bool Right = Check("after it");
      FDisarmed = false;
      if (!Right) return false;
    }
    for (TObjectHandle H : FFreeable)
      if (Find(H)) {
        ADD_FAILURE() << FLog.str() << NameOf(H) << " outlived its module";
        return false;
      }
    return true;
  }

  int Raised = 0, FreedByHandlers = 0;

private:
  struct TNode {
    int X = 0;
    TNodeKind Kind = nkMemTable;
    int Master = -1;
    TObjectHandle SetH{}, SourceH{}, DriverH{}, ProviderH{};
  };

  int Draw(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }

  TComponent* Find(TObjectHandle H) const {
    return static_cast<TComponent*>(DefaultHandleRegistry().Find(H));
  }
  TObjectHandle Register(TComponent* C) { return DefaultHandleRegistry().Register(C, "TObject"); }
  TDataSet* Set(const TNode& Node) const { return static_cast<TDataSet*>(Find(Node.SetH)); }
  TDataSource* SourceOf(const TNode& Node) const { return static_cast<TDataSource*>(Find(Node.SourceH)); }
  static std::string Name(const TNode& Node) {
    return std::string(NodeKindNames[Node.Kind]) + " " + std::to_string(Node.X);
  }
  std::string NameOf(TObjectHandle H) const {
    if (H == FModule) return "the module";
    for (const TNode& Node : FNodes) {
      if (H == Node.SetH) return Name(Node);
      if (H == Node.SourceH) return "the source of " + Name(Node);
      if (H == Node.DriverH) return "the driver of " + Name(Node);
      if (H == Node.ProviderH) return "the provider of " + Name(Node);
    }
    return "?";
  }

  void Note(const std::string& What) {
    FLog << "  " << What << "\n";
    if (Trace) std::fprintf(stderr, "  %s\n", What.c_str());
  }

  template <class TAction>
  void Attempt(const std::string& What, TAction Action) {
    Note(What);
    try {
      Action();
    } catch (const Exception& E) {
      FLog << "    raised " << StringToUtf8(E.Message()) << "\n";
    }
  }

  // The link field: a memory table or a query selects its rows by M, an array dataset by a
  // parameter, named like the master's field K, that restricts its own K.
  static const char16_t* LinkField(const TNode& Node) { return Node.Kind == nkArray ? u"K" : u"M"; }

  void AddFields(TDataSet* S, TComponent* Owner) { AddFieldsWithTwice(S, Owner, {u"ID", u"K", u"M"}); }

  TADOQuery* NewQuery(TComponent* Owner, int X, bool Detail) {
    auto* Query = new TADOQuery(Owner);
    Query->SetConnection(&FFile.Conn);
    Query->SQL()->SetText(Utf8ToString("SELECT ID, K, M FROM T" + std::to_string(X) + (Detail ? " WHERE M = :K" : "")));
    return Query;
  }

  void Build(int X, int Master) {
    TComponent* Module = Find(FModule);
    TNode Node;
    Node.X = X;
    Node.Kind = TNodeKind(Draw(4));
    Node.Master = Master;
    TDataSource* MasterSource = Master >= 0 ? SourceOf(FNodes[Master]) : nullptr;
    Note("node " + std::to_string(X) + ": " + NodeKindNames[Node.Kind] + " under " + std::to_string(Master));
    TDataSet* S = nullptr;
    switch (Node.Kind) {
      case nkMemTable:
      case nkDriven: {
        auto* Table = new TMemTableZk(Module);
        AddFields(Table, Module);
        if (Node.Kind == nkMemTable) {
          Table->CreateDataSet();
          for (const auto& [Id, K, M] : NodeRows()) Table->AppendRecord({Id, K, M});
          Table->Close();
        } else {
          TADOQuery* Provider = NewQuery(Module, X, false);
          auto* Driver = new TDataSetDriverZk(Module);
          Driver->SetProviderDataSet(Provider);
          Table->SetDataDriver(Driver);
          Node.ProviderH = Register(Provider);
          Node.DriverH = Register(Driver);
        }
        if (MasterSource) {
          Table->SetMasterFields(u"K");
          Table->SetDetailFields(u"M");
          Table->SetMasterSource(MasterSource);
        }
        S = Table;
        break;
      }
      case nkQuery: {
        TADOQuery* Query = NewQuery(Module, X, MasterSource != nullptr);
        AddFields(Query, Module);
        if (MasterSource) Query->SetDataSource(MasterSource);
        S = Query;
        break;
      }
      case nkArray: {
        auto* Array = new TArrayDataSet(Module);
        Array->FieldDefs()->Add(u"ID", ftInteger);
        Array->FieldDefs()->Add(u"K", ftInteger);
        Array->FieldDefs()->Add(u"M", ftInteger);
        AddFields(Array, Module);
        for (const auto& [Id, K, M] : NodeRows()) Array->AddRow({Id, K, M});
        if (MasterSource) {
          Array->Params()->CreateParam(ftInteger, u"K", ptInput);
          Array->SetMasterSource(MasterSource);
        }
        S = Array;
        break;
      }
    }
    auto* Source = new TDataSource(Module);
    Source->SetDataSet(S);
    Node.SetH = Register(S);
    Node.SourceH = Register(Source);
    for (TObjectHandle H : {Node.SetH, Node.SourceH, Node.DriverH, Node.ProviderH})
      if (H != TObjectHandle::Nil) FFreeable.push_back(H);
    FNodes.push_back(Node);
  }

  // What a program does with a dataset still there: its error is its caller's, as ever.
  void Step() {
    std::vector<TNode*> Left;
    for (TNode& Node : FNodes)
      if (Set(Node)) Left.push_back(&Node);
    if (Left.empty()) return;
    TNode& Node = *Left[Draw(int(Left.size()))];
    TDataSet* S = Set(Node);
    switch (Draw(8)) {
      case 0: return Attempt("locate in " + Name(Node), [&] { S->Locate(u"ID", 1 + Draw(12), {}); });
      case 1: return Attempt("next in " + Name(Node), [&] { S->Next(); });
      case 2: return Attempt("last in " + Name(Node), [&] { S->Last(); });
      case 3:
        // An empty dataset would insert: a row its master does not select, shown till it runs again.
        if (!S->Active() || S->IsEmpty()) return;
        return Attempt("edit " + Name(Node), [&] {
          const TObjectHandle H = Node.SetH;
          S->Edit();
          if (Find(H)) EditDrawn(Node, S);  // a handler may have freed it
        });
      case 4: return Attempt("post " + Name(Node), [&] { S->Post(); });
      case 5: return Attempt("cancel " + Name(Node), [&] { S->Cancel(); });
      case 6: return Attempt("close " + Name(Node), [&] { S->Close(); });
      default: return Attempt("open " + Name(Node), [&] { S->Open(); });
    }
  }

  // An edit gives a field a drawn value: an ID another row has (a post a query's file refuses),
  // a new one, or another key: the row's details then select other rows, the row itself goes to
  // another master's. A query or an array dataset shows a row it posted until it runs again, so
  // as a detail it keeps its own link field.
  void EditDrawn(const TNode& Node, TDataSet* S) {
    const bool KeepsLink = Node.Master >= 0 && (Node.Kind == nkQuery || Node.Kind == nkArray);
    int Field = Draw(KeepsLink ? 2 : 3);
    if (KeepsLink && Node.Kind == nkArray && Field == 1) Field = 2;
    const int Value = Field == 0 ? (Draw(3) == 0 ? FFile.NextId++ : 1 + Draw(12)) : 1 + Draw(LinkKeys);
    Note("  " + std::string(Field == 0 ? "ID" : Field == 1 ? "K" : "M") + " = " + std::to_string(Value) + " in " + Name(Node));
    S->FieldByName(Field == 0 ? u"ID" : Field == 1 ? u"K" : u"M")->SetAsInteger(Value);
  }

  // A handler on a node's event: it raises, frees a component of the shape, or frees and raises.
  void Arm() {
    TNode& Node = FNodes[Draw(int(FNodes.size()))];
    TDataSet* S = Set(Node);
    const int Event = Draw(HandlerEvents);
    const int Action = Draw(3);  // 0 raises, 1 frees, 2 frees and raises
    std::vector<TObjectHandle> Targets = FFreeable;
    Targets.push_back(FModule);
    const TObjectHandle Target = Targets[Draw(int(Targets.size()))];
    const int Occurrence = 1 + Draw(2);
    Note(Name(Node) + "'s " + HandlerEventNames[Event] + " (run " + std::to_string(Occurrence) + ") " +
         (Action == 0 ? "raises" : Action == 1 ? "frees " + NameOf(Target) : "frees " + NameOf(Target) + " and raises"));
    auto Runs = std::make_shared<int>(0);
    const std::string Fires = "    " + Name(Node) + "'s " + HandlerEventNames[Event] + " fires";
    auto Handler = [this, Action, Target, Occurrence, Runs, Fires] {
      if (FDisarmed || ++*Runs < Occurrence) return;
      Note(Fires);
      if (Action != 0)
        if (TComponent* C = Find(Target)) {
          ++FreedByHandlers;
          delete C;
        }
      if (Action != 1) {
        ++Raised;
        throw Exception(u"обработчик отказал");
      }
    };
    // Setting a filter refreshes, which posts a pending edit: that may fail.
    Attempt("set the handler", [&] {
      switch (Event) {
        case 0: S->SetBeforeClose([Handler](TDataSet*) { Handler(); }); break;
        case 1: S->SetAfterClose([Handler](TDataSet*) { Handler(); }); break;
        case 2: S->SetBeforeScroll([Handler](TDataSet*) { Handler(); }); break;
        case 3: S->SetAfterScroll([Handler](TDataSet*) { Handler(); }); break;
        case 4: S->SetBeforePost([Handler](TDataSet*) { Handler(); }); break;
        case 5:
          S->SetOnCalcFields([Handler](TDataSet* D) {
            D->FieldByName(u"TWICE")->SetAsInteger(D->FieldByName(u"ID")->AsInteger() * 2);
            Handler();
          });
          break;
        case 6:
          S->SetOnFilterRecordValue([Handler](TDataSet*, bool& Accept) {
            Accept = true;
            Handler();
          });
          S->SetFilteredValue(true);
          break;
      }
    });
  }

  // Every row of X's table, read afresh: plain SQL on the file for a query and a driven table,
  // the records a memory table's container holds, the rows an array dataset holds. A driven
  // table whose driver or provider went holds what it had read.
  std::vector<TFreeRow> Held(const TNode& Node) {
    std::vector<TFreeRow> Out;
    const bool Cut = Node.Kind == nkDriven && (!Find(Node.DriverH) || !Find(Node.ProviderH));
    switch (Cut ? nkMemTable : Node.Kind) {
      case nkQuery:
      case nkDriven: {
        sqlite3_stmt* St = nullptr;
        sqlite3_prepare_v2(FFile.Db, ("SELECT ID, K, M FROM T" + std::to_string(Node.X)).c_str(), -1, &St, nullptr);
        while (sqlite3_step(St) == SQLITE_ROW)
          Out.emplace_back(sqlite3_column_int(St, 0), sqlite3_column_int(St, 1), sqlite3_column_int(St, 2));
        sqlite3_finalize(St);
        break;
      }
      case nkMemTable: {
        TRecordsListZk* List = static_cast<TMemTableZk*>(Set(Node))->MemTableData()->RecordsList();
        for (int I = 0; I < List->Count(); ++I) {
          TMemoryRecordZk* Rec = List->Items(I);
          Out.emplace_back(Rec->GetDataValue(0, dvvValueZk).AsInteger(), Rec->GetDataValue(1, dvvValueZk).AsInteger(),
                           Rec->GetDataValue(2, dvvValueZk).AsInteger());
        }
        break;
      }
      case nkArray: {
        auto* Array = static_cast<TArrayDataSet*>(Set(Node));
        for (int I = 0; I < Array->RowCount(); ++I)
          Out.emplace_back(Array->Row(I)[0].AsInteger(), Array->Row(I)[1].AsInteger(), Array->Row(I)[2].AsInteger());
        break;
      }
    }
    return Out;
  }

  // The rows S shows: walked with its controls off (its details stay where they are) and its
  // record found again.
  static std::vector<TFreeRow> Shown(TDataSet* S) {
    std::vector<TFreeRow> Out;
    S->DisableControls();
    const TBookmark Mark = S->Bookmark();
    for (S->First(); !S->Eof(); S->Next())
      Out.emplace_back(S->FieldByName(u"ID")->AsInteger(), S->FieldByName(u"K")->AsInteger(),
                       S->FieldByName(u"M")->AsInteger());
    if (!Mark.empty() && S->BookmarkValid(Mark)) S->GotoBookmark(Mark);
    S->EnableControls();
    return Out;
  }

  bool Check(const char* When) {
    for (const TNode& Node : FNodes) {
      TDataSet* S = Set(Node);
      if (!S || !S->Active() || S->State() != dsBrowse) continue;
      int Key = 0;
      if (Node.Master >= 0) {
        TDataSource* MasterSource = SourceOf(FNodes[Node.Master]);
        TDataSet* Master = Set(FNodes[Node.Master]);
        if (!MasterSource || !Master || MasterSource->DataSet() != Master || !Master->Active() ||
            S->DataSource() != MasterSource)
          continue;
        // An array dataset runs again for its master's posted values, not for an edit's.
        if (Node.Kind == nkArray && Master->State() != dsBrowse) continue;
        const Variant K = Master->FieldByName(u"K")->AsVariant();
        Key = K.IsNull() || K.IsEmpty() ? -1 : K.AsInteger();
      }
      std::vector<TFreeRow> Expected;
      for (const TFreeRow& Row : Held(Node)) {
        const int LinkValue = Node.Kind == nkArray ? std::get<1>(Row) : std::get<2>(Row);
        if (Node.Master < 0 || LinkValue == Key) Expected.push_back(Row);
      }
      std::vector<TFreeRow> Got;
      try {
        Got = Shown(S);
      } catch (const Exception& E) {
        ADD_FAILURE() << FLog.str() << When << ": reading " << Name(Node) << " raised " << StringToUtf8(E.Message());
        return false;
      }
      if (RowsText(Expected) != RowsText(Got)) {
        ADD_FAILURE() << FLog.str() << When << ": " << Name(Node) << " under " << Node.Master << " (key " << Key
                      << ") shows " << RowsText(Got) << "\n  its table holds " << RowsText(Expected);
        return false;
      }
    }
    return true;
  }

  TLinkFreesFile& FFile;
  std::mt19937& FRandom;
  std::vector<TNode> FNodes;
  std::vector<TObjectHandle> FFreeable;  // every component of the shape but the module
  TObjectHandle FModule{};
  bool FDisarmed = true;
  std::ostringstream FLog;
};

}  // namespace

TEST(DataSetLinkFrees, ShapesFreedInAnyOrderWithHandlersThatRaiseOrFree) {
  InitControls();
  int Reported = 0;
  Application->SetOnException([&](TObject*, const Exception&) { ++Reported; });
  const TGeneratorRun Run = GeneratorRun("DATASET_LINK_FREES", 1500);
  const TComparedReach Compared;
  std::mt19937 Random(Run.Seed);
  TLinkFreesFile File;
  int Raised = 0, FreedByHandlers = 0;
  for (int Case = 0; Case < Run.Cases; ++Case) {
    if (TLinkFrees::Trace) std::fprintf(stderr, "case %d\n", Case);
    TLinkFrees Frees(File, Random);
    const int Count = 2 + std::uniform_int_distribution<int>(0, MostLinkNodes - 2)(Random);
    const bool Right = Frees.Run(Count, Case % 3 == 0);
    Raised += Frees.Raised;
    FreedByHandlers += Frees.FreedByHandlers;
    if (!Right) {
      ADD_FAILURE() << "seed " << Run.Seed << ", case " << Case;
      break;
    }
  }
  Application->SetOnException(nullptr);
  std::printf("%d handlers raised, %d reported, %d frees from handlers\n", Raised, Reported, FreedByHandlers);
  EXPECT_GT(Raised, Run.Cases / 20) << "the handlers drawn seldom raise";
  EXPECT_GT(FreedByHandlers, Run.Cases / 10) << "the handlers drawn seldom free";
  EXPECT_LE(Reported, Raised) << "more errors reported than raised";
}
