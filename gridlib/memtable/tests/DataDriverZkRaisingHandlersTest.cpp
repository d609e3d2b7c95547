// DataDriverZkRaisingHandlersTest.cpp - a memory table fed by a driver whose own handler raises
// in the middle of a move, a search or a refresh: whatever place the cut move leaves it on, the
// table goes on showing exactly the provider's rows, each once, and the provider keeps them all.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
    sqlite3* Db = nullptr;
    sqlite3_open((Dir / "rows.data").string().c_str(), &Db);
    std::string Sql = "CREATE TABLE T (ID INTEGER PRIMARY KEY);";
    for (int Id = 1; Id <= ProviderRows; ++Id) Sql += "INSERT INTO T VALUES (" + std::to_string(Id) + ");";
    sqlite3_exec(Db, Sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(Db);
    Conn.SetConnectionString(Utf8ToString("Data Source=" + (Dir / "rows.data").string()));
    Conn.Open();
  }
  ~TRowsFile() {
    Conn.Close();
    fs::remove_all(Dir);
  }
  fs::path Dir;
  TADOConnection Conn{nullptr};
};

enum TProviderKind { pkQuery, pkArray, pkMemTable };
const char* const ProviderKindNames[] = {"query", "array dataset", "memory table"};

std::unique_ptr<TDataSet> MakeProvider(TProviderKind Kind, TRowsFile& File) {
  switch (Kind) {
    case pkQuery: {
      auto Query = std::make_unique<TADOQuery>(nullptr);
      Query->SetConnection(&File.Conn);
      Query->SQL()->SetText(u"SELECT ID FROM T ORDER BY ID");
      return Query;
    }
    case pkArray: {
      auto Array = std::make_unique<TArrayDataSet>(nullptr);
      Array->FieldDefs()->Add(u"ID", ftInteger);
      for (int Id = 1; Id <= ProviderRows; ++Id) Array->AddRow({Id});
      return Array;
    }
    case pkMemTable: {
      auto Table = std::make_unique<TMemTableZk>(nullptr);
      Table->FieldDefs()->Add(u"ID", ftInteger);
      Table->CreateDataSet();
      for (int Id = 1; Id <= ProviderRows; ++Id) Table->AppendRecord({Id});
      return Table;
    }
  }
  return nullptr;
}

// The consumer's events a move runs; Arm installs Handler on one.
struct TConsumerEvent {
  const char* Name;
  std::function<void(TDataSet* Set, const std::function<void()>& Handler)> Arm;
};

const TConsumerEvent ConsumerEvents[] = {
    {"OnCalcFields",
     [](TDataSet* S, const std::function<void()>& H) {
       S->SetOnCalcFields([H](TDataSet* D) {
         D->FieldByName(u"TWICE")->SetAsInteger(D->FieldByName(u"ID")->AsInteger() * 2);
         H();
       });
     }},
    {"OnFilterRecord",
     [](TDataSet* S, const std::function<void()>& H) {
       S->SetOnFilterRecordValue([H](TDataSet*, bool& Accept) {
         Accept = true;
         H();
       });
       S->SetFilteredValue(true);
     }},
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
    return std::string(CutMoves[Move].Name) + " cut by " + ConsumerEvents[Event].Name + " (run " +
           std::to_string(Occurrence) + ") over a " + ProviderKindNames[Provider] + ", " +
           (WholeRead ? "whole" : "lazy") + " read, window " + std::to_string(Window);
  }
};

// A control's view of the table: it asks for Window records at a time.
class TWindowLink : public TDataLink {
public:
  explicit TWindowLink(int Window) { SetBufferCount(Window); }
};

std::string ShownIds(TDataSet* S) {
  std::string Ids;
  for (S->First(); !S->Eof(); S->Next()) Ids += std::to_string(S->FieldByName(u"ID")->AsInteger()) + " ";
  return Ids;
}

// What went wrong in one case, or "".
std::string RunRaisingCase(TRowsFile& File, const TRaisingCase& C) {
  std::unique_ptr<TDataSet> Provider = MakeProvider(C.Provider, File);
  TDataSetDriverZk Driver(nullptr);
  Driver.SetProviderDataSet(Provider.get());
  TMemTableZk Table(nullptr);
  for (const char16_t* Name : {u"ID", u"TWICE"}) {
    auto* F = new TIntegerField(&Table);
    F->SetFieldName(Name);
    if (Name[0] == u'T') F->SetFieldKind(fkCalculated);
    F->SetDataSet(&Table);
  }
  Table.SetOnCalcFields([](TDataSet* D) { D->FieldByName(u"TWICE")->SetAsInteger(D->FieldByName(u"ID")->AsInteger() * 2); });
  Table.SetDataDriver(&Driver);
  Table.SetFetchAllOnOpen(C.WholeRead);
  TDataSource Source(nullptr);
  Source.SetDataSet(&Table);
  TWindowLink Link(C.Window);
  Link.SetDataSource(&Source);
  Table.Open();
  Table.Next();  // the reading stands inside the rows

  bool Armed = true;
  int Runs = 0;
  try {
    ConsumerEvents[C.Event].Arm(&Table, [&] {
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
  Link.SetDataSource(nullptr);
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
        for (int Event = 0; Event < int(std::size(ConsumerEvents)); ++Event)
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
