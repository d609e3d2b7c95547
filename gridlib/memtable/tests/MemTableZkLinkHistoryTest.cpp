// MemTableZkLinkHistoryTest.cpp - random chains and trees of master-detail links over memory
// tables (each filtering its records by its master's key) and queries of a SQLite file (each run
// again for its master's key), memory tables showing another one's records besides (two ways
// from one dataset to another), and random histories over them: moves of any dataset, edits,
// inserts, deletes, posts and cancels at any level, closes and opens, refreshes, links set anew
// (those that would close a circle refused, the links kept), and a dataset or a data source
// freed in the middle and its place filled again. After every step each open, browsing dataset
// whose master is open shows exactly the rows of its table that carry its master's current key:
// read afresh with plain SQL on the file, or from every record the memory table's container
// holds. A record deleted while another table over the same records edits it leaves that table
// editing a record that is gone: its post, and every move that posts (its own, or a follow of
// a master above it), is refused with "Record not found", nothing written, until a cancel
// brings it back to browsing; the tables above it keep their rows until then. No other error
// may come, raised or sent to the application's handler. A failing history is cut down to the
// fewest steps that still fail before it is reported. LINK_SHAPES_SEED and LINK_SHAPES_CASES
// repeat or lengthen a run.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <unistd.h>

#include "ScratchFolder.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/Unthrowing.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"
#include "platform/db/tests/ComparedReach.h"
#include "platform/rtl/tests/GeneratorRun.h"
#include "platform/sqlite/ADODB.h"
#include "platform/sqlite/tests/ColumnText.h"

namespace fs = std::filesystem;

namespace {

// R (the row's own number), K (the key its details select by), M (its master's key), V.
using TLinkRow = std::tuple<int, int, int, std::string>;

constexpr int Keys = 3;  // K and M take the values 1 .. Keys

std::string Text(std::vector<TLinkRow> Rows) {
  std::sort(Rows.begin(), Rows.end());
  std::string Out;
  for (const auto& [R, K, M, V] : Rows)
    Out += std::to_string(R) + ":" + std::to_string(K) + ":" + std::to_string(M) + ":" + V + " ";
  return Out.empty() ? "(none)" : Out;
}

TLinkRow RowOf(const Variant& R, const Variant& K, const Variant& M, const Variant& V) {
  auto Int = [](const Variant& X) { return X.IsNull() || X.IsEmpty() ? -1 : X.AsInteger(); };
  return {Int(R), Int(K), Int(M), StringToUtf8(VarToStr(V))};
}

constexpr int MostNodes = 7;

// The file the queries read, a table T<n> for each node, and the connections to it: the
// queries' and our own, which reads the rows afresh.
struct TLinkFile {
  explicit TLinkFile(const fs::path& File) {
    sqlite3_open(File.string().c_str(), &Db);
    // Written thousands of times a run: no journal file made and removed for each write.
    sqlite3_exec(Db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(Db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    for (int X = 0; X < MostNodes; ++X) {
      const std::string Sql = "CREATE TABLE T" + std::to_string(X) +
                              " (R INTEGER PRIMARY KEY, K INTEGER, M INTEGER, V VARCHAR(10))";
      sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
    }
    Conn.SetConnectionString(Utf8ToString("Data Source=" + File.string()));
    Conn.Open();
  }
  ~TLinkFile() {
    Conn.Close();
    sqlite3_close(Db);
  }
  sqlite3* Db = nullptr;
  TADOConnection Conn{nullptr};
};

// A history as the seeds it is drawn from: one for the datasets built first, one for each step,
// so that steps can be left out and the others still do what they did.
struct TLinkPlan {
  int Count = 2;
  bool Chain = false;
  unsigned BuildSeed = 0;
  std::vector<unsigned> Steps;
};

class TLinkHistory {
public:
  // The errors a free meets come here while the history runs; the program's own handler (the
  // application's, which the tests run after this one count on) is put back at its end.
  explicit TLinkHistory(TLinkFile& File)
      : FDb(File.Db),
        FConn(File.Conn),
        FOuterUnthrown(SetUnthrownHandler([this](TObject*, const Exception& E) { FUnthrown.push_back(E.Message()); })) {}
  ~TLinkHistory() {
    // Freed in an order of their own: each dataset and source lets go of what it held.
    while (!FNodes.empty()) {
      const std::size_t K = Draw(static_cast<int>(FNodes.size()));
      FNodes[K].Source.reset();
      FNodes[K].Set.reset();
      FNodes.erase(FNodes.begin() + static_cast<std::ptrdiff_t>(K));
    }
    SetUnthrownHandler(std::move(FOuterUnthrown));
  }

  // Builds the datasets (node 0 the root, each other one a detail of an earlier one), then runs
  // the plan's steps; false at the first wrong result, which Failure() then tells, and
  // FailedStep() the step's index (-1 while building).
  bool Run(const TLinkPlan& Plan) {
    FRandom.seed(Plan.BuildSeed);
    FNodes.resize(static_cast<std::size_t>(Plan.Count));
    for (int X = 0; X < Plan.Count; ++X) {
      FNodes[X].Master = X == 0 ? -1 : Plan.Chain ? X - 1 : Draw(X);
      if (!Attempt("build " + std::to_string(X), [&] { Build(X); })) return false;
    }
    // Half the memory tables show an earlier one's records from the start.
    for (int X = 1; X < Plan.Count; ++X) {
      std::vector<int> Earlier;
      for (int C = 0; C < X; ++C)
        if (!FNodes[C].Query) Earlier.push_back(C);
      if (FNodes[X].Query || Earlier.empty() || Draw(2)) continue;
      if (!ShareStep(X, Earlier[static_cast<std::size_t>(Draw(static_cast<int>(Earlier.size())))])) return false;
    }
    for (FStep = 0; FStep < static_cast<int>(Plan.Steps.size()); ++FStep) {
      FRandom.seed(Plan.Steps[FStep]);
      if (!RandomStep()) return false;
    }
    return true;
  }

  const std::string& Failure() const { return FFailure; }
  int FailedStep() const { return FStep; }

private:
  struct TNode {
    bool Query = false;
    int Master = -1;
    int External = -1;  // the memory table whose records a memory table shows, or -1
    std::unique_ptr<TDataSet> Set;
    std::unique_ptr<TDataSource> Source;
  };

  int Draw(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
  int Count() const { return static_cast<int>(FNodes.size()); }
  TDataSet* Set(int X) const { return FNodes[X].Set.get(); }
  TDataSource* SourceOf(int X) const { return FNodes[X].Source.get(); }
  std::string Table(int X) const { return "T" + std::to_string(X); }
  TMemTableZk* MemTable(int X) const { return static_cast<TMemTableZk*>(Set(X)); }
  TADOQuery* Query(int X) const { return static_cast<TADOQuery*>(Set(X)); }
  // The memory table whose records X shows (X itself unless it shows another's).
  int RecordsOf(int X) const { return FNodes[X].External < 0 ? X : FNodes[X].External; }

  bool Fail(const std::string& What) {
    FFailure = FLog.str() + What;
    return false;
  }

  void Exec(const std::string& Sql) {
    char* Error = nullptr;
    if (sqlite3_exec(FDb, Sql.c_str(), nullptr, nullptr, &Error) != SQLITE_OK) {
      const std::string Message = Error ? Error : "?";
      sqlite3_free(Error);
      throw Exception(Utf8ToString(Sql + ": " + Message));
    }
  }

  // A new row under the master key given (0: any).
  TLinkRow NewRow(int Key) {
    return {FNextR++, 1 + Draw(Keys), Key > 0 ? Key : 1 + Draw(Keys), "v" + std::to_string(Draw(100))};
  }

  // A dataset of a kind drawn for node X, with a few rows, linked to its master's source (kept
  // when the node had one), given a source of its own and opened or not.
  void Build(int X) {
    TNode& Node = FNodes[X];
    Node.Query = Draw(2) == 0;
    for (TNode& Other : FNodes)
      if (Other.External == X) Other.External = -1;  // the freed table's sharers fell back on their own
    Node.External = -1;
    std::vector<TLinkRow> Rows;
    for (int I = Draw(6); I > 0; --I) Rows.push_back(NewRow(0));
    FLog << "  node " << X << ": " << (Node.Query ? "query" : "memory table") << " under " << Node.Master
         << ", rows " << Text(Rows) << "\n";
    if (Node.Query) {
      Exec("BEGIN");
      Exec("DELETE FROM " + Table(X));
      for (const auto& [R, K, M, V] : Rows)
        Exec("INSERT INTO " + Table(X) + " VALUES (" + std::to_string(R) + ", " + std::to_string(K) + ", " +
             std::to_string(M) + ", '" + V + "')");
      Exec("COMMIT");
      auto Query = std::make_unique<TADOQuery>(nullptr);
      Query->SetConnection(&FConn);
      const std::string Where = Node.Master < 0 ? "" : " WHERE M = :K";
      Query->SQL()->SetText(Utf8ToString("SELECT R, K, M, V FROM " + Table(X) + Where));
      Node.Set = std::move(Query);
    } else {
      auto Table = std::make_unique<TMemTableZk>(nullptr);
      Table->SetName(Utf8ToString("M" + std::to_string(X)));
      Table->FieldDefs()->Add(u"R", ftInteger);
      Table->FieldDefs()->Add(u"K", ftInteger);
      Table->FieldDefs()->Add(u"M", ftInteger);
      Table->FieldDefs()->Add(u"V", ftWideString, 10);
      Table->CreateDataSet();
      for (const auto& [R, K, M, V] : Rows) Table->AppendRecord({R, K, M, Utf8ToString(V)});
      Table->SetMasterFields(u"K");
      Table->SetDetailFields(u"M");
      if (Draw(2)) Table->Close();
      Node.Set = std::move(Table);
    }
    if (!Node.Source) Node.Source = std::make_unique<TDataSource>(nullptr);
    // A detail of the source that refuses to follow (its edited record gone) is linked all the
    // same: the dataset is still built, and the refusal raised once it is.
    std::optional<Exception> Refused;
    try {
      Node.Source->SetDataSet(Node.Set.get());
    } catch (const Exception& E) {
      Refused = E;
    }
    if (Node.Master >= 0) SetMaster(X, Node.Master);
    if (Draw(3)) Node.Set->Open();
    if (Refused) throw *Refused;
  }

  void SetMaster(int X, int Master) {
    if (FNodes[X].Query)
      Query(X)->SetDataSource(SourceOf(Master));
    else
      MemTable(X)->SetMasterSource(SourceOf(Master));
  }

  // Whether Y reads from X through masters and shared records (X itself included).
  bool Reaches(int Y, int X) const {
    if (Y < 0) return false;
    return Y == X || Reaches(FNodes[Y].Master, X) || Reaches(FNodes[Y].External, X);
  }

  // Every row of X's table, read afresh: plain SQL on the file, or every record the memory
  // table holds (whatever it shows).
  std::vector<TLinkRow> Held(int X) {
    std::vector<TLinkRow> Out;
    if (FNodes[X].Query) {
      sqlite3_stmt* S = nullptr;
      sqlite3_prepare_v2(FDb, ("SELECT R, K, M, V FROM " + Table(X)).c_str(), -1, &S, nullptr);
      while (sqlite3_step(S) == SQLITE_ROW)
        Out.emplace_back(sqlite3_column_int(S, 0), sqlite3_column_int(S, 1), sqlite3_column_int(S, 2),
                         ColumnText(S, 3));
      sqlite3_finalize(S);
      return Out;
    }
    const int Own = FNodes[X].External < 0 ? X : FNodes[X].External;
    TRecordsListZk* List = MemTable(Own)->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
      TMemoryRecordZk* Rec = List->Items(I);
      Out.push_back(RowOf(Rec->GetDataValue(0, dvvValueZk), Rec->GetDataValue(1, dvvValueZk),
                          Rec->GetDataValue(2, dvvValueZk), Rec->GetDataValue(3, dvvValueZk)));
    }
    return Out;
  }

  // The rows X shows, read without moving it.
  std::vector<TLinkRow> Shown(int X) {
    std::vector<TLinkRow> Out;
    if (FNodes[X].Query) {
      std::vector<Variant> Columns[4];
      const char16_t* Names[4] = {u"R", u"K", u"M", u"V"};
      for (int C = 0; C < 4; ++C)
        if (!Set(X)->GetFieldColumn(Set(X)->FieldByName(Names[C]), Columns[C]))
          throw Exception(u"the query gave no column");
      for (std::size_t I = 0; I < Columns[0].size(); ++I)
        Out.push_back(RowOf(Columns[0][I], Columns[1][I], Columns[2][I], Columns[3][I]));
      return Out;
    }
    TRecordsViewZk* View = MemTable(X)->RecordsView();
    for (int I = 0; I < View->ViewItemsCount(); ++I) {
      TMemoryRecordZk* Rec = View->ViewItems(I);
      Out.push_back(RowOf(Rec->GetDataValue(0, dvvValueZk), Rec->GetDataValue(1, dvvValueZk),
                          Rec->GetDataValue(2, dvvValueZk), Rec->GetDataValue(3, dvvValueZk)));
    }
    return Out;
  }

  // The current key of X's master, or -1 when it has none (Null).
  int MasterKey(int X) const {
    const Variant Key = Set(FNodes[X].Master)->FieldByName(u"K")->AsVariant();
    return Key.IsNull() || Key.IsEmpty() ? -1 : Key.AsInteger();
  }

  // The other memory tables over X's records that edit the record X stands on: a delete through
  // X leaves them editing a record that is gone.
  std::vector<int> EditorsOfCurrent(int X) const {
    std::vector<int> Out;
    if (FNodes[X].Query) return Out;
    const int R = Set(X)->FieldByName(u"R")->AsInteger();
    for (int Y = 0; Y < Count(); ++Y)
      if (Y != X && !FNodes[Y].Query && Set(Y) && Set(Y)->State() == dsEdit && RecordsOf(Y) == RecordsOf(X) &&
          Set(Y)->FieldByName(u"R")->AsInteger() == R)
        Out.push_back(Y);
    return Out;
  }

  bool Holds(int X, int R) {
    const std::vector<TLinkRow> Rows = Held(X);
    return std::any_of(Rows.begin(), Rows.end(), [R](const TLinkRow& Row) { return std::get<0>(Row) == R; });
  }

  // Whether another memory table over X's records, editing a record still there, may write them.
  bool OthersWrite(int X) const {
    for (int Y = 0; Y < Count(); ++Y)
      if (Y != X && !FNodes[Y].Query && Set(Y) && RecordsOf(Y) == RecordsOf(X) && !FOrphans.count(Y) &&
          (Set(Y)->State() == dsEdit || Set(Y)->State() == dsInsert))
        return true;
    return false;
  }

  // The error is the refusal of a post by a table whose edited record is gone, and that table
  // still edits.
  bool IsRefusal(const String& Message) const {
    for (int Y : FOrphans)
      if (Set(Y) && Set(Y)->State() == dsEdit && Message == Set(Y)->Name() + u": " + DBText::RecordNotFound)
        return true;
    return false;
  }

  // The errors the application's handler was sent since the last step, each of which must be a
  // refusal as well.
  bool UnthrownAreRefusals() {
    for (const String& Message : std::exchange(FUnthrown, {}))
      if (!IsRefusal(Message)) return Fail("the application's handler was sent " + StringToUtf8(Message));
    return true;
  }

  // Whether X is a master of Y, through any number of levels.
  bool Above(int X, int Y) const {
    for (int Up = FNodes[Y].Master; Up >= 0; Up = FNodes[Up].Master)
      if (Up == X) return true;
    return false;
  }

  // Whether X is above a table editing a gone record: X cannot leave editing to follow its own
  // master, and keeps its rows until that edit ends.
  bool AboveAnOrphan(int X) const {
    return std::any_of(FOrphans.begin(), FOrphans.end(), [&](int Y) { return Above(X, Y); });
  }

  // Whether the error is the refusal of X's post, or of the post of a table under X, which
  // leaves editing first.
  bool IsRefusalUnder(int X, const String& Message) const {
    for (int Y : FOrphans)
      if ((Y == X || Above(X, Y)) && Set(Y) && Set(Y)->State() == dsEdit &&
          Message == Set(Y)->Name() + u": " + DBText::RecordNotFound)
        return true;
    return false;
  }

  // After each step: a table that no longer edits its gone record is one like the others; then
  // every open, browsing dataset shows what it should.
  bool Check() {
    std::erase_if(FOrphans, [this](int Y) { return !Set(Y) || Set(Y)->State() != dsEdit; });
    for (int X = 0; X < Count(); ++X) {
      TDataSet* S = Set(X);
      const int Master = FNodes[X].Master;
      if (!S || !S->Active() || S->State() != dsBrowse || AboveAnOrphan(X)) continue;
      if (Master >= 0 && (!Set(Master) || !Set(Master)->Active())) continue;
      const int Key = Master >= 0 ? MasterKey(X) : 0;
      std::vector<TLinkRow> Expected;
      for (const TLinkRow& Row : Held(X))
        if (Master < 0 || std::get<2>(Row) == Key) Expected.push_back(Row);
      const std::string Want = Text(Expected), Got = Text(Shown(X));
      if (Want != Got) {
        return Fail("node " + std::to_string(X) + " under " + std::to_string(Master) + " (key " +
                    std::to_string(Key) + ") shows " + Got + "\n  its table holds " + Want);
      }
    }
    return true;
  }

  // Runs a step. Refusing: the table whose gone record the step posts, which must refuse it,
  // stay editing and write nothing. A delete through X of the record others edit makes them
  // such tables once the record has gone.
  template <class TAction>
  bool Attempt(const std::string& Name, TAction Action, int Refusing = -1, int Deleting = -1) {
    FLog << "  " << Name << "\n";
    const std::string Before = Refusing >= 0 ? Text(Held(Refusing)) : "";
    const bool Written = Refusing >= 0 && OthersWrite(Refusing);
    const std::vector<int> Editors = Deleting >= 0 ? EditorsOfCurrent(Deleting) : std::vector<int>{};
    const int R = Deleting >= 0 ? Set(Deleting)->FieldByName(u"R")->AsInteger() : 0;
    std::optional<String> Raised;
    try {
      Action();
    } catch (const Exception& E) {
      Raised = E.Message();
    }
    if (!Editors.empty() && !Holds(RecordsOf(Deleting), R)) FOrphans.insert(Editors.begin(), Editors.end());
    return Settle(Raised, Refusing, Before, Written);
  }

  // After a step that raised Raised (or nothing): a refusal is the only error a step may meet,
  // and Refusing's post must have been refused.
  bool Settle(const std::optional<String>& Raised, int Refusing = -1, const std::string& Before = "",
              bool Written = false) {
    if (Raised && !IsRefusal(*Raised)) return Fail("raised " + StringToUtf8(*Raised));
    if (Refusing >= 0) {
      if (!Raised || !IsRefusalUnder(Refusing, *Raised))
        return Fail("the post of a record gone was not refused: " + (Raised ? StringToUtf8(*Raised) : "no error"));
      if (Set(Refusing)->State() != dsEdit) return Fail("the refused table left editing");
      if (!Written && Text(Held(Refusing)) != Before)
        return Fail("the refused post wrote " + Text(Held(Refusing)) + "\n  the records held " + Before);
    }
    if (Raised) FLog << "  (refused: " << StringToUtf8(*Raised) << ")\n";
    return UnthrownAreRefusals() && Check();
  }

  void SetFields(int X, const TLinkRow& Row) {
    const auto& [R, K, M, V] = Row;
    TDataSet* S = Set(X);
    S->FieldByName(u"R")->SetAsInteger(R);
    S->FieldByName(u"K")->SetAsInteger(K);
    S->FieldByName(u"M")->SetAsInteger(M);
    S->FieldByName(u"V")->SetAsString(Utf8ToString(V));
  }

  // Fills the record X inserts with Row. A table below that posted on the way, into its
  // master's records, may have moved the master: the row takes the key selected now, or is
  // given up without one.
  void FillNew(int X, TLinkRow Row) {
    const int Master = FNodes[X].Master;
    if (Master >= 0 && Set(X)->State() == dsInsert) {
      const int Now = Set(Master)->Active() ? MasterKey(X) : -1;
      if (Now < 0) {
        FLog << "  (no key now: cancelled)\n";
        Set(X)->Cancel();
        return;
      }
      if (Now != std::get<2>(Row)) FLog << "  (under key " << Now << " now)\n";
      std::get<2>(Row) = Now;
    }
    SetFields(X, Row);
  }

  bool RandomStep() {
    const int X = Draw(Count());
    TDataSet* S = Set(X);
    const std::string At = " " + std::to_string(X);
    const int Kind = Draw(22);
    if (Kind >= 17 && Kind <= 20) return LinkStep(X, Kind);
    if (!S->Active()) return Attempt("Open" + At, [&] { S->Open(); });
    const bool Editing = S->State() == dsEdit || S->State() == dsInsert;
    // Every step but an edit (which goes on editing), a cancel and a close leaves editing by a post.
    const bool Posts = Kind != 6 && Kind != 7 && Kind != 11 && Kind != 13;
    const int Refusing = Posts && FOrphans.count(X) ? X : -1;
    switch (Kind) {
      case 0: return Attempt("Next" + At, [&] { S->Next(); }, Refusing);
      case 1: return Attempt("Prior" + At, [&] { S->Prior(); }, Refusing);
      case 2: return Attempt("First" + At, [&] { S->First(); }, Refusing);
      case 3: return Attempt("Last" + At, [&] { S->Last(); }, Refusing);
      case 4: {
        const int R = 1 + Draw(FNextR);
        return Attempt("Locate R=" + std::to_string(R) + At, [&] { S->Locate(u"R", R, {}); }, Refusing);
      }
      case 5: {
        const int No = 1 + Draw(S->RecordCount() + 1);
        return Attempt("RecNo " + std::to_string(No) + At, [&] { S->SetRecNo(No); }, Refusing);
      }
      case 6:
      case 7: {
        if (S->IsEmpty()) return true;
        // A detail's own M stays: a row it no longer selects would stay shown until it runs again.
        const int K = 1 + Draw(Keys);
        const std::string V = "e" + std::to_string(Draw(100));
        return Attempt("Edit K=" + std::to_string(K) + " V=" + V + At, [&] {
          S->Edit();
          // The details' posts on the way may have left it no rows under its master: an insert.
          if (!Editing && S->State() == dsInsert) return FillNew(X, NewRow(0));
          if (Kind == 6) S->FieldByName(u"K")->SetAsInteger(K);
          S->FieldByName(u"V")->SetAsString(Utf8ToString(V));
        });
      }
      case 8:
      case 9: {
        const int Master = FNodes[X].Master;
        int Key = 0;
        if (Master >= 0) {
          if (!Set(Master)->Active() || (Key = MasterKey(X)) < 0) return true;
        }
        TLinkRow Row = NewRow(Key);
        return Attempt((Kind == 8 ? "Insert " : "Append ") + Text({Row}) + At, [&] {
          if (Kind == 8)
            S->Insert();
          else
            S->Append();
          FillNew(X, Row);
        }, Refusing);
      }
      case 10: return Editing ? Attempt("Post" + At, [&] { S->Post(); }, Refusing) : true;
      case 11: return Editing ? Attempt("Cancel" + At, [&] { S->Cancel(); }) : true;
      case 12:
        if (Editing || S->IsEmpty()) return true;
        return Attempt("Delete" + At, [&] { S->Delete(); }, -1, X);
      case 13: return Attempt("Close" + At, [&] { S->Close(); });
      case 21: return Editing ? true : DeleteAnotherTablesEdit(X);
      case 14: return Attempt("Refresh" + At, [&] { S->Refresh(); }, Refusing);
      default: return Attempt("Next" + At, [&] { S->Next(); }, Refusing);
    }
  }

  // Another table over X's records edits its record (or goes on editing it), and X goes to that
  // record and deletes it.
  bool DeleteAnotherTablesEdit(int X) {
    std::vector<int> Sharers;
    for (int Y = 0; Y < Count(); ++Y)
      if (Y != X && !FNodes[X].Query && !FNodes[Y].Query && RecordsOf(Y) == RecordsOf(X) && Set(Y)->Active() &&
          !Set(Y)->IsEmpty() && Set(Y)->State() != dsInsert)
        Sharers.push_back(Y);
    if (Sharers.empty()) return true;
    const int Y = Sharers[static_cast<std::size_t>(Draw(static_cast<int>(Sharers.size())))];
    const std::string V = "e" + std::to_string(Draw(100));
    if (!Attempt("Edit V=" + V + " " + std::to_string(Y), [&] {
          Set(Y)->Edit();
          Set(Y)->FieldByName(u"V")->SetAsString(Utf8ToString(V));
        }))
      return false;
    if (Set(Y)->State() != dsEdit) return true;
    const int R = Set(Y)->FieldByName(u"R")->AsInteger();
    const std::string At = " " + std::to_string(X);
    if (!Attempt("Locate R=" + std::to_string(R) + At, [&] { Set(X)->Locate(u"R", R, {}); })) return false;
    if (Set(X)->State() != dsBrowse || Set(X)->IsEmpty() || Set(X)->FieldByName(u"R")->AsInteger() != R)
      return true;
    return Attempt("Delete" + At, [&] { Set(X)->Delete(); }, -1, X);
  }

  bool LinkStep(int X, int Kind) {
    const std::string At = " " + std::to_string(X);
    if (Kind == 17) {
      const int Y = Draw(Count());
      const bool Circle = Reaches(Y, X);
      const TDataSource* Before = Set(X)->DataSource();
      FLog << "  link" << At << " under " << Y << (Circle ? " (a circle)" : "") << "\n";
      try {
        SetMaster(X, Y);
      } catch (const Exception& E) {
        if (Circle && Set(X)->DataSource() == Before) return UnthrownAreRefusals() && Check();
        // A detail's gone record refused as it followed: the link is made all the same.
        if (!Circle && Set(X)->DataSource() == SourceOf(Y)) FNodes[X].Master = Y;
        return Settle(E.Message());
      }
      if (Circle) return Fail("a circle was let through");
      FNodes[X].Master = Y;
      return Settle(std::nullopt);
    }
    if (Kind == 20) return ShareStep(X, Draw(Count() + 1) - 1);
    if (Kind == 18)
      return Attempt("free dataset" + At, [&] {
        FNodes[X].Set.reset();
        Build(X);
      });
    // The source goes; its details lose their master and are linked to a new one, each of them
    // whatever another one raised.
    return Attempt("free source" + At, [&] {
      FNodes[X].Source.reset();
      FNodes[X].Source = std::make_unique<TDataSource>(nullptr);
      FNodes[X].Source->SetDataSet(Set(X));
      std::optional<Exception> First;
      for (int D = 0; D < Count(); ++D)
        if (FNodes[D].Master == X) try {
            SetMaster(D, X);
          } catch (const Exception& E) {
            if (!First) First = E;
          }
      if (First) throw *First;
    });
  }

  // A memory table X shows the records of another one C (or its own again, C -1), filtered by
  // its own master: two ways may lead from one dataset to another, and a circle through them is
  // refused.
  bool ShareStep(int X, int C) {
    if (FNodes[X].Query || (C >= 0 && FNodes[C].Query)) return true;
    const bool Circle = C >= 0 && Reaches(C, X);
    const std::string Name = "share " + std::to_string(X) + " of " + std::to_string(C) + (Circle ? " (a circle)" : "");
    FLog << "  " << Name << "\n";
    try {
      MemTable(X)->SetExternalMemData(C >= 0 ? MemTable(C) : nullptr);
    } catch (const Exception& E) {
      const int Now = FNodes[X].External;
      if (Circle && MemTable(X)->ExternalMemData() == (Now >= 0 ? MemTable(Now) : nullptr))
        return UnthrownAreRefusals() && Check();
      if (!Circle && MemTable(X)->ExternalMemData() == (C >= 0 ? MemTable(C) : nullptr)) FNodes[X].External = C;
      return Settle(E.Message());
    }
    if (Circle) return Fail("a circle was let through");
    FNodes[X].External = C;
    return Settle(std::nullopt);
  }

  std::mt19937 FRandom;
  sqlite3* FDb;
  TADOConnection& FConn;
  TUnthrownHandler FOuterUnthrown;
  std::vector<TNode> FNodes;
  int FNextR = 1;
  int FStep = -1;
  // Memory tables editing a record deleted through another table over the same records.
  std::set<int> FOrphans;
  std::vector<String> FUnthrown;
  std::ostringstream FLog;
  std::string FFailure;
};

// The failure of a plan, "" when it runs clean; FailedStep the step that failed.
std::string Failure(TLinkFile& File, const TLinkPlan& Plan, int* FailedStep = nullptr) {
  TLinkHistory History(File);
  if (History.Run(Plan)) return "";
  if (FailedStep) *FailedStep = History.FailedStep();
  return History.Failure();
}

// A failing plan cut to the steps up to the one that failed, then each step left out in turn
// while the rest still fails.
TLinkPlan Shortest(TLinkFile& File, TLinkPlan Plan, int FailedStep) {
  Plan.Steps.resize(static_cast<std::size_t>(std::max(FailedStep + 1, 0)));
  for (std::size_t I = Plan.Steps.size(); I-- > 0;) {
    TLinkPlan Fewer = Plan;
    Fewer.Steps.erase(Fewer.Steps.begin() + static_cast<std::ptrdiff_t>(I));
    if (!Failure(File, Fewer).empty()) Plan = std::move(Fewer);
  }
  return Plan;
}

TEST(MemTableLinkHistory, DetailsShowTheRowsOfTheirMastersKeyThroughAnyHistory) {
  const TGeneratorRun Run = GeneratorRun("LINK_SHAPES", 1000);
  const TComparedReach Compared;
  std::mt19937 Random(Run.Seed);
  const fs::path Dir = ScratchFolder("link-history");
  auto File = std::make_unique<TLinkFile>(Dir / "links.data");
  for (int Case = 0; Case < Run.Cases; ++Case) {
    TLinkPlan Plan;
    Plan.Count = 2 + std::uniform_int_distribution<int>(0, MostNodes - 2)(Random);
    Plan.Chain = Case % 3 == 0;
    Plan.BuildSeed = Random();
    Plan.Steps.resize(std::uniform_int_distribution<std::size_t>(10, 40)(Random));
    for (unsigned& Step : Plan.Steps) Step = Random();
    int FailedStep = -1;
    const std::string Failed = Failure(*File, Plan, &FailedStep);
    if (Failed.empty()) continue;
    const TLinkPlan Short = Shortest(*File, Plan, FailedStep);
    ADD_FAILURE() << "LINK_SHAPES_SEED=" << Run.Seed << ", case " << Case << ": the shortest history that fails ("
                  << Short.Steps.size() << " of " << Plan.Steps.size() << " steps):\n"
                  << Failure(*File, Short) << "\n\nthe history as drawn (failed at step " << FailedStep << "):\n"
                  << Failed;
    break;
  }
  File.reset();
  fs::remove_all(Dir);
}

}  // namespace
