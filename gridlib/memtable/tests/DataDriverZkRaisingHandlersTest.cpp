// DataDriverZkRaisingHandlersTest.cpp - a memory table fed by a driver whose own handler, or its
// provider's, raises in the middle of a move, a search, a refresh or a change: whatever place the
// cut move leaves either on, the table goes on showing exactly the provider's rows, each once, in
// order, and the provider keeps them all.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "RaisingEvents.h"
#include "ScratchFolder.h"
#include "gridlib/memtable/DataDriverZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/controls/Forms.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/Fields.h"
#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

namespace fs = std::filesystem;

namespace {

constexpr int ProviderRows = 6;  // IDs 1 .. 6

std::string ExpectedIds() {
  std::string Ids;
  for (int Id = 1; Id <= ProviderRows; ++Id) Ids += std::to_string(Id) + " ";
  return Ids;
}

struct TRowsFile {
  TRowsFile() : Dir(ScratchFolder("driver-raising")) {
    Fill("CREATE TABLE T (ID INTEGER PRIMARY KEY);");
    Conn.SetConnectionString(Utf8ToString("Data Source=" + (Dir / "rows.data").string()));
    Conn.Open();
  }
  ~TRowsFile() {
    Conn.Close();
    fs::remove_all(Dir);
  }
  // The rows 1 .. ProviderRows again, after a case that deleted one.
  void Fill(std::string Sql = "DELETE FROM T;") {
    sqlite3* Db = nullptr;
    sqlite3_open((Dir / "rows.data").string().c_str(), &Db);
    for (int Id = 1; Id <= ProviderRows; ++Id) Sql += "INSERT INTO T VALUES (" + std::to_string(Id) + ");";
    sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(Db);
  }
  // The IDs the file holds, read by a connection of our own.
  std::string Ids() const {
    sqlite3* Db = nullptr;
    sqlite3_open((Dir / "rows.data").string().c_str(), &Db);
    sqlite3_stmt* S = nullptr;
    sqlite3_prepare_v2(Db, "SELECT ID FROM T ORDER BY ID", -1, &S, nullptr);
    std::string Out;
    while (sqlite3_step(S) == SQLITE_ROW) Out += std::to_string(sqlite3_column_int(S, 0)) + " ";
    sqlite3_finalize(S);
    sqlite3_close(Db);
    return Out;
  }
  fs::path Dir;
  TADOConnection Conn{nullptr};
};

enum TProviderKind { pkQuery, pkArray, pkMemTable };
const char* const ProviderKindNames[] = {"query", "array dataset", "memory table"};

// ID, and TWICE calculated (ID * 2).
void AddIdAndTwice(TDataSet* Set) { AddFieldsWithTwice(Set, Set, {u"ID"}); }

// A provider with persistent fields when Calculated, its own otherwise.
std::unique_ptr<TDataSet> MakeProvider(TProviderKind Kind, TRowsFile& File, bool Calculated = false) {
  switch (Kind) {
    case pkQuery: {
      auto Query = std::make_unique<TADOQuery>(nullptr);
      Query->SetConnection(&File.Conn);
      Query->SQL()->SetText(u"SELECT ID FROM T ORDER BY ID");
      if (Calculated) AddIdAndTwice(Query.get());
      return Query;
    }
    case pkArray: {
      auto Array = std::make_unique<TArrayDataSet>(nullptr);
      Array->FieldDefs()->Add(u"ID", ftInteger);
      if (Calculated) AddIdAndTwice(Array.get());
      for (int Id = 1; Id <= ProviderRows; ++Id) Array->AddRow({Id});
      return Array;
    }
    case pkMemTable: {
      auto Table = std::make_unique<TMemTableZk>(nullptr);
      Table->FieldDefs()->Add(u"ID", ftInteger);
      if (Calculated) AddIdAndTwice(Table.get());
      Table->CreateDataSet();
      for (int Id = 1; Id <= ProviderRows; ++Id) Table->AppendRecord({Id});
      return Table;
    }
  }
  return nullptr;
}

// The IDs a provider holds, read afresh without moving it: the file's rows for a query.
std::string HeldIds(TProviderKind Kind, TDataSet* Provider, const TRowsFile& File) {
  std::string Ids;
  if (Kind == pkQuery) return File.Ids();
  if (Kind == pkArray) {
    auto* Array = static_cast<TArrayDataSet*>(Provider);
    for (int I = 0; I < Array->RowCount(); ++I) Ids += std::to_string(Array->Row(I)[0].AsInteger()) + " ";
    return Ids;
  }
  TRecordsListZk* List = static_cast<TMemTableZk*>(Provider)->MemTableData()->RecordsList();
  for (int I = 0; I < List->Count(); ++I) Ids += std::to_string(List->Items(I)->GetDataValue(0, dvvValueZk).AsInteger()) + " ";
  return Ids;
}

// The events of a consumer's or a provider's a move runs; Arm installs Handler on one.
const TRaisingEvent RaisingEvents[] = {
    {"OnCalcFields", ArmOnCalcFields},
    {"OnFilterRecord", ArmOnFilterRecord},
    {"BeforeScroll", [](TDataSet* S, const std::function<void()>& H) { S->SetBeforeScroll([H](TDataSet*) { H(); }); }},
    {"AfterScroll", [](TDataSet* S, const std::function<void()>& H) { S->SetAfterScroll([H](TDataSet*) { H(); }); }},
};

struct TCutMove {
  const char* Name;
  std::function<void(TDataSet* Set)> Run;
};

const TCutMove CutMoves[] = {
    {"Locate of the last ID", [](TDataSet* S) { S->Locate(u"ID", ProviderRows, {}); }},
    {"Next", [](TDataSet* S) { S->Next(); }},
    {"Last", [](TDataSet* S) { S->Last(); }},
    {"RecNo", [](TDataSet* S) { S->SetRecNo(ProviderRows - 1); }},
    {"Refresh", [](TDataSet* S) { S->Refresh(); }},
};

struct TRaisingCase {
  TProviderKind Provider;
  bool WholeRead;
  int Window;  // the records a control over the table holds
  int Event;
  int Move;
  int Occurrence;  // the handler's run that raises, counted from the move's start

  std::string Name() const {
    return std::string(CutMoves[Move].Name) + " cut by " + RaisingEvents[Event].Name + " (run " +
           std::to_string(Occurrence) + ") over a " + ProviderKindNames[Provider] + ", " +
           (WholeRead ? "whole" : "lazy") + " read, window " + std::to_string(Window);
  }
};

// A control's view of the table: it asks for Window records at a time.
class TWindowLink : public TDataLink {
public:
  explicit TWindowLink(int Window) { SetBufferCount(Window); }
};

// A memory table fed by a driver over Provider, read lazily or whole, with a control over it
// that holds Window records; TWICE is its own calculated field.
struct TDrivenTable {
  TDrivenTable(TDataSet* Provider, bool WholeRead, int Window) : Link(Window) {
    Driver.SetProviderDataSet(Provider);
    AddIdAndTwice(&Table);
    Table.SetOnCalcFields([](TDataSet* D) { D->FieldByName(u"TWICE")->SetAsInteger(D->FieldByName(u"ID")->AsInteger() * 2); });
    Table.SetDataDriver(&Driver);
    Table.SetFetchAllOnOpen(WholeRead);
    Source.SetDataSet(&Table);
    Link.SetDataSource(&Source);
  }
  ~TDrivenTable() { Link.SetDataSource(nullptr); }
  TDataSetDriverZk Driver{nullptr};
  TMemTableZk Table{nullptr};
  TDataSource Source{nullptr};
  TWindowLink Link;
};

std::string ShownIds(TDataSet* S) {
  std::string Ids;
  for (S->First(); !S->Eof(); S->Next()) Ids += std::to_string(S->FieldByName(u"ID")->AsInteger()) + " ";
  return Ids;
}

// What went wrong in one case, or "".
std::string RunRaisingCase(TRowsFile& File, const TRaisingCase& C) {
  std::unique_ptr<TDataSet> Provider = MakeProvider(C.Provider, File);
  TDrivenTable Driven(Provider.get(), C.WholeRead, C.Window);
  TMemTableZk& Table = Driven.Table;
  Table.Open();
  Table.Next();  // the reading stands inside the rows

  bool Armed = true;
  int Runs = 0;
  try {
    RaisingEvents[C.Event].Arm(&Table, [&] {
      if (Armed && ++Runs == C.Occurrence) throw Exception(u"обработчик отказал");
    });
  } catch (const Exception&) {
    // a filter set on an open table runs at once
  }
  Runs = 0;
  try {
    CutMoves[C.Move].Run(&Table);
  } catch (const Exception&) {
    // the mover's error, as ever
  }
  Armed = false;
  std::string Wrong;
  // From wherever the cut move left it, the table steps on through the rows that follow.
  if (Table.Active() && !Table.IsEmpty()) {
    std::string Ahead, Stepped;
    for (int Id = Table.FieldByName(u"ID")->AsInteger() + 1; Id <= ProviderRows; ++Id) Ahead += std::to_string(Id) + " ";
    for (Table.Next(); !Table.Eof(); Table.Next()) Stepped += std::to_string(Table.FieldByName(u"ID")->AsInteger()) + " ";
    if (Stepped != Ahead) Wrong += " stepping on shows " + Stepped + ";";
  }
  const std::string Shown = ShownIds(&Table);
  if (Shown != ExpectedIds()) Wrong += " the table shows " + Shown + ";";
  if (Table.RecordCount() != ProviderRows) Wrong += " RecordCount " + std::to_string(Table.RecordCount()) + ";";
  if (Provider->RecordCount() != ProviderRows) Wrong += " the provider holds " + std::to_string(Provider->RecordCount()) + ";";
  for (int Id = ProviderRows; Id >= 1; --Id)
    if (!Table.Locate(u"ID", Id, {}) || Table.FieldByName(u"TWICE")->AsInteger() != 2 * Id) {
      Wrong += " ID " + std::to_string(Id) + " not found again;";
      break;
    }
  return Wrong;
}

// What the consumer does while its provider's handler is armed: the moves above, its opening,
// and a delete and an edit that go through the provider as the reading stands inside the rows.
const TCutMove ConsumerActions[] = {
    CutMoves[0],
    CutMoves[1],
    CutMoves[2],
    CutMoves[3],
    CutMoves[4],
    {"Open", [](TDataSet* S) { S->Open(); }},
    {"Delete", [](TDataSet* S) { S->Delete(); }},
    {"Edit and post",
     [](TDataSet* S) {
       S->Edit();
       S->FieldByName(u"ID")->SetAsInteger(S->FieldByName(u"ID")->AsInteger() + 100);
       S->Post();
     }},
    {"Next to the end", [](TDataSet* S) {
       while (!S->Eof()) S->Next();
     }},
};

struct TProviderRaisingCase {
  TProviderKind Provider;
  bool WholeRead;
  bool ByHandler;  // the driver's OnAssignFieldValue gives the values read
  int Window;
  int Event;
  int Action;
  int Occurrence;

  std::string Name() const {
    return std::string(ConsumerActions[Action].Name) + " cut by the provider's " + RaisingEvents[Event].Name +
           " (run " + std::to_string(Occurrence) + "), " + ProviderKindNames[Provider] + ", " +
           (WholeRead ? "whole" : "lazy") + " read" + (ByHandler ? " by the driver's handler" : "") + ", window " +
           std::to_string(Window);
  }
};

std::string Sorted(const std::string& Ids) {
  std::istringstream In(Ids);
  std::vector<int> Numbers{std::istream_iterator<int>(In), std::istream_iterator<int>()};
  std::sort(Numbers.begin(), Numbers.end());
  std::string Out;
  for (const int N : Numbers) Out += std::to_string(N) + " ";
  return Out;
}

// What went wrong in one case, or "". The oracle is the provider's rows read afresh once the
// consumer has read them all.
std::string RunProviderRaisingCase(TRowsFile& File, const TProviderRaisingCase& C) {
  std::unique_ptr<TDataSet> Provider = MakeProvider(C.Provider, File, true);
  bool Armed = false;
  int Runs = 0;
  RaisingEvents[C.Event].Arm(Provider.get(), [&] {
    if (Armed && ++Runs == C.Occurrence) throw Exception(u"обработчик отказал");
  });
  TDrivenTable Driven(Provider.get(), C.WholeRead, C.Window);
  TMemTableZk& Table = Driven.Table;
  if (C.ByHandler)
    Driven.Driver.SetOnAssignFieldValue([](TDataDriverZk* Driver, TMemTableDataZk* Data, TMemoryRecordZk* Rec, int Index,
                                           TDataValueVersionZk Version, TDataSet* Reader) {
      Driver->DefaultAssignFieldValue(Data, Rec, Index, Version, Reader);
    });
  const bool Opening = std::string(ConsumerActions[C.Action].Name) == "Open";
  if (!Opening) {
    Table.Open();
    Table.Next();  // the reading stands inside the rows
  }
  Armed = true;
  try {
    ConsumerActions[C.Action].Run(&Table);
  } catch (const Exception&) {
    // the handler's error, as ever
  }
  Armed = false;
  if (Table.State() != dsBrowse) Table.Cancel();
  if (!Table.Active()) Table.Open();
  std::string Stepped, From;
  if (!Table.IsEmpty()) {
    From = std::to_string(Table.FieldByName(u"ID")->AsInteger()) + " ";
    for (Table.Next(); !Table.Eof(); Table.Next()) Stepped += std::to_string(Table.FieldByName(u"ID")->AsInteger()) + " ";
  }
  std::string Shown = ShownIds(&Table);
  std::string Held = HeldIds(C.Provider, Provider.get(), File);
  std::string Wrong;
  // An edited ID stands elsewhere in the file's order than in the query's: the rows are compared
  // as sets, and stepping on is left to the other cases.
  if (C.Provider == pkQuery && std::string(ConsumerActions[C.Action].Name) == "Edit and post") {
    Shown = Sorted(Shown);
    Held = Sorted(Held);
    From.clear();
  }
  if (Shown != Held) Wrong += " the table shows " + Shown + "where the provider holds " + Held + ";";
  const std::size_t At = (" " + Held).find(" " + From);
  if (!From.empty() && At != std::string::npos && Stepped != Held.substr(At + From.size()))
    Wrong += " stepping on from " + From + "shows " + Stepped + ";";
  if (Table.RecordCount() != int(std::count(Held.begin(), Held.end(), ' ')))
    Wrong += " RecordCount " + std::to_string(Table.RecordCount()) + ";";
  return Wrong;
}

}  // namespace

// Every move a table over a driver makes, cut by each of its handlers at its first, second or
// third run, over every kind of provider read lazily or whole.
TEST(DataDriverZkRaisingHandlers, AMoveCutByAHandlerLeavesTheProvidersRowsShownOnce) {
  InitControls();
  Application->SetOnException([](TObject*, const Exception&) {});
  TRowsFile File;
  int Failed = 0, Cases = 0;
  for (const TProviderKind Provider : {pkQuery, pkArray, pkMemTable})
    for (const bool WholeRead : {false, true})
      for (const int Window : {1, 4})
        for (int Event = 0; Event < int(std::size(RaisingEvents)); ++Event)
          for (int Move = 0; Move < int(std::size(CutMoves)); ++Move)
            for (int Occurrence = 1; Occurrence <= 3; ++Occurrence) {
              const TRaisingCase C{Provider, WholeRead, Window, Event, Move, Occurrence};
              ++Cases;
              const std::string Wrong = RunRaisingCase(File, C);
              if (!Wrong.empty() && ++Failed <= 20) ADD_FAILURE() << C.Name() << ":" << Wrong;
            }
  Application->SetOnException(nullptr);
  EXPECT_EQ(Failed, 0) << "of " << Cases;
}

// The provider's own handlers cut the consumer's reading, its opening or a change it writes
// through the provider, at their first, second or third run.
TEST(DataDriverZkRaisingHandlers, AProvidersHandlerCuttingTheReadLeavesItsRowsShownOnce) {
  InitControls();
  Application->SetOnException([](TObject*, const Exception&) {});
  TRowsFile File;
  int Failed = 0, Cases = 0;
  for (const TProviderKind Provider : {pkQuery, pkArray, pkMemTable})
    for (const bool WholeRead : {false, true})
      for (const bool ByHandler : {false, true})
        for (const int Window : {1, 4})
          for (int Event = 0; Event < int(std::size(RaisingEvents)); ++Event)
            for (int Action = 0; Action < int(std::size(ConsumerActions)); ++Action)
              for (int Occurrence = 1; Occurrence <= 3; ++Occurrence) {
                if (Provider == pkQuery) File.Fill();  // a change reaches the file
                const TProviderRaisingCase C{Provider, WholeRead, ByHandler, Window, Event, Action, Occurrence};
                ++Cases;
                const std::string Wrong = RunProviderRaisingCase(File, C);
                if (!Wrong.empty() && ++Failed <= 30) ADD_FAILURE() << C.Name() << ":" << Wrong;
              }
  Application->SetOnException(nullptr);
  EXPECT_EQ(Failed, 0) << "of " << Cases;
}

namespace {

// What reaches the application's handler while it lives.
class TApplicationReports {
public:
  TApplicationReports() {
    InitControls();
    Application->SetOnException([this](TObject*, const Exception& E) { Messages.push_back(StringToUtf8(E.Message())); });
  }
  ~TApplicationReports() { Application->SetOnException(nullptr); }
  std::vector<std::string> Messages;
};

const char* const HandlerRefused = "обработчик отказал";

// A change the consumer writes through its provider, and the provider's handler that raises
// once the provider has written it. Raise says whether the handler raises for the row it is on.
struct TWrittenChange {
  const char* Name;
  std::function<void(TDataSet* Provider, const std::function<void()>& Handler)> Arm;
  std::function<void(TDataSet* Consumer)> Run;
  const char* Expected;  // the IDs both hold after it, in ID order
  bool ByFilter = false;
};

void SetIdAndPost(TDataSet* S, int Id) {
  S->FieldByName(u"ID")->SetAsInteger(Id);
  S->Post();
}

const TWrittenChange WrittenChanges[] = {
    {"an edit, AfterPost raising", [](TDataSet* P, const std::function<void()>& H) { P->SetAfterPost([H](TDataSet*) { H(); }); },
     [](TDataSet* S) {
       S->Locate(u"ID", 3, {});
       S->Edit();
       SetIdAndPost(S, 103);
     },
     "1 2 4 5 6 103 "},
    {"an append, AfterPost raising", [](TDataSet* P, const std::function<void()>& H) { P->SetAfterPost([H](TDataSet*) { H(); }); },
     [](TDataSet* S) {
       S->Append();
       SetIdAndPost(S, 7);
     },
     "1 2 3 4 5 6 7 "},
    {"a delete, AfterDelete raising",
     [](TDataSet* P, const std::function<void()>& H) { P->SetAfterDelete([H](TDataSet*) { H(); }); },
     [](TDataSet* S) {
       S->Locate(u"ID", 3, {});
       S->Delete();
     },
     "1 2 4 5 6 "},
    {"an edit, the filter raising on the row posted",
     [](TDataSet* P, const std::function<void()>& H) {
       ArmOnFilterRecord(P, [P, H] {
         if (P->FieldByName(u"ID")->AsInteger() == 103) H();
       });
     },
     [](TDataSet* S) {
       S->Locate(u"ID", 3, {});
       S->Edit();
       SetIdAndPost(S, 103);
     },
     "1 2 4 5 6 103 ", true},
};

}  // namespace

// A provider's handler that raises once the provider has written the change (its AfterPost or
// AfterDelete, or its filter testing the row just posted): the change stands in the consumer and
// in the provider alike, and the error goes to the application's handler, once, instead of
// passing unseen or as a failed change.
TEST(DataDriverZkRaisingHandlers, AChangeTheProviderWroteBeforeItsHandlerRaisedStandsAndIsReported) {
  TRowsFile File;
  for (const TProviderKind Kind : {pkQuery, pkArray, pkMemTable})
    for (const bool WholeRead : {false, true})
      for (const TWrittenChange& Change : WrittenChanges) {
        // The array dataset filters each row as it is fetched: its filter raises for every move.
        if (Change.ByFilter && Kind == pkArray) continue;
        const std::string Name = std::string(Change.Name) + " over a " + ProviderKindNames[Kind] + ", " +
                                 (WholeRead ? "whole" : "lazy") + " read";
        if (Kind == pkQuery) File.Fill();
        std::unique_ptr<TDataSet> Provider = MakeProvider(Kind, File, true);
        bool Armed = false;
        Change.Arm(Provider.get(), [&] {
          if (Armed) throw Exception(Utf8ToString(HandlerRefused));
        });
        TDrivenTable Driven(Provider.get(), WholeRead, 1);
        Driven.Table.Open();
        TApplicationReports Reports;
        Armed = true;
        EXPECT_NO_THROW(Change.Run(&Driven.Table)) << Name;
        Armed = false;
        EXPECT_EQ(Driven.Table.State(), dsBrowse) << Name;
        EXPECT_EQ(Reports.Messages, std::vector<std::string>{HandlerRefused}) << Name;
        EXPECT_EQ(Sorted(ShownIds(&Driven.Table)), Change.Expected) << Name;
        EXPECT_EQ(Sorted(HeldIds(Kind, Provider.get(), File)), Change.Expected) << Name;
      }
}

namespace {

// The consumer's second step, taken while the driver has still to bring its provider back to
// the reading place: the return after the first change was cut.
struct TSecondStep {
  const char* Name;
  std::function<void(TDataSet* Consumer, std::optional<int>& RaiseOn)> Run;
};

const TSecondStep SecondSteps[] = {
    {"a delete above the reading place",
     [](TDataSet* S, std::optional<int>&) {
       S->Locate(u"ID", 2, {});
       S->Delete();
     }},
    {"an edit",
     [](TDataSet* S, std::optional<int>& RaiseOn) {
       S->Locate(u"ID", 2, {});
       S->Edit();
       RaiseOn = 102;  // its own return is cut too
       SetIdAndPost(S, 102);
     }},
    {"a refresh of the record, its return cut too",
     [](TDataSet* S, std::optional<int>& RaiseOn) {
       S->Locate(u"ID", 2, {});
       RaiseOn = 2;
       static_cast<TMemTableZk*>(S)->RefreshRecord();
     }},
};

}  // namespace

// The provider's BeforeScroll raises as the driver brings it back to the reading place after an
// edit, and leaves it on the edited row. A second change or a refresh before the next read
// starts from the reading place, so the rows read on are neither read twice nor skipped.
TEST(DataDriverZkRaisingHandlers, AChangeBeforeTheReadingPlaceIsReachedAgainKeepsTheRowsShownOnce) {
  TRowsFile File;
  TApplicationReports Reports;
  for (const TProviderKind Kind : {pkQuery, pkArray, pkMemTable})
    for (const TSecondStep& Step : SecondSteps) {
      const std::string Name = std::string(Step.Name) + " over a " + ProviderKindNames[Kind];
      if (Kind == pkQuery) File.Fill();
      std::unique_ptr<TDataSet> Provider = MakeProvider(Kind, File);
      std::optional<int> RaiseOn;
      Provider->SetBeforeScroll([&](TDataSet* P) {
        if (RaiseOn && P->FieldByName(u"ID")->AsInteger() == *RaiseOn) throw Exception(Utf8ToString(HandlerRefused));
      });
      TDrivenTable Driven(Provider.get(), false, 1);
      TMemTableZk& Table = Driven.Table;
      Table.Open();
      Table.Next();
      Table.First();
      ASSERT_FALSE(Driven.Driver.ProviderEOF()) << Name;
      Table.Edit();
      RaiseOn = 101;
      SetIdAndPost(&Table, 101);
      RaiseOn.reset();
      try {
        Step.Run(&Table, RaiseOn);
      } catch (const Exception&) {
        ADD_FAILURE() << Name << ": the step raised";
      }
      RaiseOn.reset();
      EXPECT_EQ(Sorted(ShownIds(&Table)), Sorted(HeldIds(Kind, Provider.get(), File))) << Name;
    }
}
