// DataSetRaisingReadsTest.cpp - random histories of a master and its detail, each a memory table,
// a query of a SQLite file, a memory table fed by a driver over a query (read lazily or whole) or
// an array dataset, while one handler raises as records are read: an OnCalcFields, the
// calculation of a lookup field's source, an OnFilterRecord, a BeforeScroll or an AfterScroll, on
// the master or on the detail, once at its n-th run or at every run for one record. The steps:
// opens and closes, moves within and over the window's edge, searches, refreshes, resyncs, a
// filter switched on and off, a control's window resized, inserts, appends, edits, posts, cancels
// and deletes, on either dataset. After each step, with the handler quiet, each dataset's rows are
// compared with its rows read afresh (plain SQL on the file, the records the table or the array
// holds), and every raise has reached the caller or the application's handler exactly once. A
// failing history is cut to its fewest steps and printed.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "LinkedSetKinds.h"
#include "platform/classes/FirstFailure.h"
#include "platform/controls/DataModule.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/tests/GeneratorRun.h"

// Named, not anonymous: the tests are compiled in batches, where anonymous namespaces meet.
namespace raising_reads {

enum THandler { hOnCalcFields, hLookupSource, hOnFilterRecord, hBeforeScroll, hAfterScroll, hHandlers };
const char* const HandlerNames[] = {"OnCalcFields", "a lookup field's source's OnCalcFields", "OnFilterRecord",
                                    "BeforeScroll", "AfterScroll"};

enum TStepKind {
  sArm, sOpen, sClose, sNext, sPrior, sMoveBy, sFirst, sLast, sLocate, sRecNo, sRefresh, sResync, sFilter,
  sWindow, sInsert, sAppend, sEdit, sPost, sCancel, sDelete, sStepKinds
};
const char* const StepNames[] = {"the handler armed", "Open", "Close", "Next", "Prior", "MoveBy", "First",
                                 "Last", "Locate", "RecNo :=", "Refresh", "Resync", "Filtered switched",
                                 "window of", "Insert", "Append", "Edit", "Post", "Cancel", "Delete"};

struct TStep {
  TStepKind Kind;
  int On;  // 0 the master, 1 the detail
  int Arg;
};

struct TRaisingCase {
  TSetKind Kinds[2];
  bool Whole[2];  // a driven table reads its provider whole on open
  int On;         // the dataset whose handler raises
  THandler Handler;
  bool ForRecord;  // raises at every run for the record Arg; else at run Nth after arming, once
  int Nth, RecordId;
  std::vector<TStep> Steps;

  std::string Name() const {
    std::string Text;
    for (int I : {0, 1})
      Text += std::string(I ? ", detail " : "master ") + SetKindNames[Kinds[I]] +
              (Kinds[I] == skDriven ? (Whole[I] ? " (whole)" : " (lazy)") : "");
    Text += "; the " + std::string(On ? "detail's " : "master's ") + HandlerNames[Handler] + " raises " +
            (ForRecord ? "at every run for ID " + std::to_string(RecordId) : "at its run " + std::to_string(Nth));
    return Text;
  }
};

std::string StepText(const TStep& S) {
  std::string Text = std::string(S.On ? "detail " : "master ") + StepNames[S.Kind];
  if (S.Kind == sMoveBy || S.Kind == sLocate || S.Kind == sRecNo || S.Kind == sWindow)
    Text += " " + std::to_string(S.Arg);
  return Text;
}

// A control's view of a dataset: it asks for a window of records, as a grid of that many rows does.
class TWindowLink : public TDataLink {
public:
  TWindowLink() { SetBufferCount(1); }
};

const char16_t* const Tables[] = {u"MASTER", u"DETAIL"};

// The rows of the file as each case starts (those of TLinkedSetsFile).
void FillFile(TLinkedSetsFile& File) {
  sqlite3* Db = nullptr;
  sqlite3_open((File.Dir / "rows.data").string().c_str(), &Db);
  sqlite3_exec(Db,
               "DELETE FROM MASTER; DELETE FROM DETAIL;"
               "INSERT INTO MASTER VALUES (1, 1), (2, 2), (3, 3);"
               "INSERT INTO DETAIL VALUES (1, 1), (2, 2), (3, 3), (4, 1), (5, 2), (6, 3);",
               nullptr, nullptr, nullptr);
  sqlite3_close(Db);
}

struct TIdKey {
  int Id, K;
};

// The rows a table of the file holds, read by a connection of our own.
std::vector<TIdKey> FileRows(TLinkedSetsFile& File, const char16_t* Table) {
  sqlite3* Db = nullptr;
  sqlite3_open((File.Dir / "rows.data").string().c_str(), &Db);
  sqlite3_stmt* S = nullptr;
  sqlite3_prepare_v2(Db, ("SELECT ID, K FROM " + StringToUtf8(Table)).c_str(), -1, &S, nullptr);
  std::vector<TIdKey> Rows;
  while (sqlite3_step(S) == SQLITE_ROW)
    Rows.push_back({sqlite3_column_int(S, 0), sqlite3_column_type(S, 1) == SQLITE_NULL ? -1 : sqlite3_column_int(S, 1)});
  sqlite3_finalize(S);
  sqlite3_close(Db);
  return Rows;
}

TIdKey IdKeyOf(const Variant& Id, const Variant& K) {
  return {Id.IsNull() ? -1 : Id.AsInteger(), K.IsNull() ? -1 : K.AsInteger()};
}

// A master and its detail over the file, a control's window over each, and the handler.
class TWorld {
public:
  TWorld(TLinkedSetsFile& File, const TRaisingCase& C) : FFile(File), FCase(C), FModule(new TDataModule(nullptr)) {
    FillFile(File);
    TDataSource* Above = nullptr;
    for (int I : {0, 1}) {
      FSets[I] = MakeSet(C.Kinds[I], FModule, File.Conn, Above);
      if (C.Kinds[I] == skDriven) static_cast<TMemTableZk*>(FSets[I])->SetFetchAllOnOpen(C.Whole[I]);
      FSets[I]->SetFilter(u"ID <> 2");
      ArmOnCalcFields(FSets[I], [] {});
      FSources[I] = new TDataSource(FModule);
      FSources[I]->SetDataSet(FSets[I]);
      Above = FSources[I];
    }
    Arm();
    for (int I : {0, 1}) FWindows[I].SetDataSource(FSources[I]);
  }
  ~TWorld() {
    FArmed = false;
    for (TWindowLink& W : FWindows) W.SetDataSource(nullptr);
    delete FModule;
  }

  // The first thing wrong after the step, or "".
  std::string Run(const TStep& S);

private:
  void Arm();
  void Fire(TDataSet* Set);
  bool Act(const TStep& S);
  std::string CheckReports(const std::vector<std::string>& Delivered);
  std::string CheckSet(int I, const TStep& S);
  std::vector<int> Expected(int I);

  TLinkedSetsFile& FFile;
  const TRaisingCase& FCase;
  TDataModule* FModule;
  TDataSet* FSets[2]{};
  TDataSource* FSources[2]{};
  TWindowLink FWindows[2];
  bool FArmed = false;
  int FRuns = 0;            // the handler's runs since it was armed
  int FRaised = 0;          // its raises in this case
  int FRaisedInStep = 0;
  int FNextId = 100;
  bool FStepRaised = false;
};

void TWorld::Fire(TDataSet* Set) {
  if (!FArmed) return;
  ++FRuns;
  if (FCase.ForRecord) {
    TField* Id = Set->FieldByName(u"ID");
    if (Id->IsNull() || Id->AsInteger() != FCase.RecordId) return;
  } else if (FRuns != FCase.Nth) {
    return;
  }
  ++FRaised;
  ++FRaisedInStep;
  throw Exception(u"обработчик отказал #" + IntToStr(FRaised));
}

void TWorld::Arm() {
  TDataSet* Set = FSets[FCase.On];
  auto Handler = [this, Set] { Fire(Set); };
  switch (FCase.Handler) {
    case hOnCalcFields: ArmOnCalcFields(Set, Handler); break;
    case hLookupSource: {
      // The lookup dataset's TWICE, calculated as it is searched, is shown in LOOK.
      auto* Source = new TMemTableZk(FModule);
      AddFieldsWithTwice(Source, FModule, {u"ID"});
      Source->CreateDataSet();
      for (int Id = 1; Id < 140; ++Id) Source->AppendRecord({Id});
      ArmOnCalcFields(Source, [this, Source] { Fire(Source); });
      auto* Look = new TIntegerField(FModule);
      Look->SetFieldName(u"LOOK");
      Look->SetFieldKind(fkLookup);
      Look->SetLookupDataSet(Source);
      Look->SetKeyFields(u"ID");
      Look->SetLookupKeyFields(u"ID");
      Look->SetLookupResultField(u"TWICE");
      Look->SetDataSet(Set);
      break;
    }
    case hOnFilterRecord:
      // Accept stays the filter text's verdict, which a raise leaves as it is.
      Set->SetOnFilterRecordValue([Handler](TDataSet*, bool&) { Handler(); });
      Set->SetFilteredValue(true);
      break;
    case hBeforeScroll: Set->SetBeforeScroll([Handler](TDataSet*) { Handler(); }); break;
    case hAfterScroll: Set->SetAfterScroll([Handler](TDataSet*) { Handler(); }); break;
    case hHandlers: break;
  }
}

// Takes the step when it applies to the dataset as it stands; false when it does not.
bool TWorld::Act(const TStep& S) {
  TDataSet* Set = FSets[S.On];
  if (S.Kind == sArm) {
    FArmed = true;
    FRuns = 0;
    return true;
  }
  if (S.Kind == sOpen) {
    if (Set->Active()) return false;
    Set->Open();
    return true;
  }
  if (!Set->Active()) return false;
  const bool Browsing = Set->State() == dsBrowse;
  const bool Editing = Set->State() == dsEdit || Set->State() == dsInsert;
  TField* K = Set->FieldByName(u"K");
  switch (S.Kind) {
    case sClose: Set->Close(); break;
    case sNext: Set->Next(); break;
    case sPrior: Set->Prior(); break;
    case sMoveBy: Set->MoveBy(S.Arg); break;
    case sFirst: Set->First(); break;
    case sLast: Set->Last(); break;
    case sLocate: Set->Locate(u"ID", S.Arg, {}); break;
    case sRecNo: Set->SetRecNo(S.Arg); break;
    case sRefresh: Set->Refresh(); break;
    case sResync:
      if (!Browsing) return false;
      Set->Resync({});
      break;
    case sFilter: Set->SetFilteredValue(!Set->Filtered()); break;
    case sWindow: FWindows[S.On].SetBufferCount(S.Arg); break;
    case sInsert:
    case sAppend: {
      // A detail's new row takes its master's key; without one it would show as a query's row
      // under another key.
      TField* MasterK = FSets[0]->Active() ? FSets[0]->FieldByName(u"K") : nullptr;
      if (S.On && (!MasterK || MasterK->IsNull())) return false;
      const int Key = S.On ? MasterK->AsInteger() : 1 + S.Arg % 3;
      // A scroll handler raising after the new row began leaves it to be filled all the same,
      // and a calculation raising as its ID is set leaves its key to be set: a query shows the
      // row it posted under whatever key the row took.
      auto Fill = [&] {
        if (Set->State() != dsInsert) return;
        std::exception_ptr Failure;
        KeepFirstFailure(Failure, [&] { Set->FieldByName(u"ID")->SetAsInteger(FNextId++); });
        KeepFirstFailure(Failure, [&] { Set->FieldByName(u"K")->SetAsInteger(Key); });
        if (Failure) std::rethrow_exception(Failure);
      };
      try {
        if (S.Kind == sInsert)
          Set->Insert();
        else
          Set->Append();
      } catch (...) {
        RethrowAfter(Fill);
      }
      Fill();
      break;
    }
    case sEdit:
      if (!Browsing || Set->IsEmpty()) return false;
      Set->Edit();
      // A master's key edit moves its detail. A detail's row keeps its key: a query shows a
      // row it posted under another key until it is read again.
      if (S.On)
        Set->FieldByName(u"ID")->SetAsInteger(FNextId++);
      else
        K->SetAsInteger(1 + (K->IsNull() ? 0 : K->AsInteger()) % 3);
      break;
    case sPost:
      if (!Editing) return false;
      Set->Post();
      break;
    case sCancel:
      if (!Editing) return false;
      Set->Cancel();
      break;
    case sDelete:
      if (!Browsing || Set->IsEmpty()) return false;
      Set->Delete();
      break;
    default: return false;
  }
  return true;
}

std::string TWorld::Run(const TStep& S) {
  std::vector<std::string> Delivered;
  Application->SetOnException([&](TObject*, const Exception& E) { Delivered.push_back(StringToUtf8(E.Message())); });
  FRaisedInStep = 0;
  bool Taken = false;
  try {
    Taken = Act(S);
  } catch (const Exception& E) {
    Taken = true;
    Delivered.push_back(StringToUtf8(E.Message()));
  }
  Application->SetOnException(nullptr);
  if (!Taken) return "";
  FStepRaised = FRaisedInStep > 0;
  std::string Wrong = CheckReports(Delivered);
  const bool Armed = std::exchange(FArmed, false);
  for (int I : {0, 1})
    if (Wrong.empty()) Wrong = CheckSet(I, S);
  FArmed = Armed;
  return Wrong;
}

// Each raise reached the caller or the application at most once, nothing else was raised, and
// a step that raised reported its first error: one read that raises again and again (a filter
// over every row) keeps its first error and goes on, so the others may stand behind it.
std::string TWorld::CheckReports(const std::vector<std::string>& Delivered) {
  std::set<std::string> Seen;
  for (const std::string& Message : Delivered) {
    if (Message.rfind("обработчик отказал #", 0) != 0) return "raised \"" + Message + "\"";
    if (!Seen.insert(Message).second) return "\"" + Message + "\" reported twice";
  }
  const std::string First = "обработчик отказал #" + std::to_string(FRaised - FRaisedInStep + 1);
  if (FRaisedInStep > 0 && !Seen.count(First))
    return "raised " + std::to_string(FRaisedInStep) + " times, reported " + std::to_string(Delivered.size()) +
           (Delivered.empty() ? "" : ", not the first");
  return "";
}

// The IDs dataset I should show, read afresh: the file's rows for a query or a driven table, the
// records a memory table or an array dataset holds; a detail's those of its master's key.
std::vector<int> TWorld::Expected(int I) {
  std::vector<TIdKey> Rows;
  TDataSet* Set = FSets[I];
  switch (FCase.Kinds[I]) {
    case skQuery:
    case skDriven: Rows = FileRows(FFile, Tables[I]); break;
    case skMemTable: {
      TRecordsListZk* List = static_cast<TMemTableZk*>(Set)->MemTableData()->RecordsList();
      for (int R = 0; R < List->Count(); ++R)
        Rows.push_back(IdKeyOf(List->Items(R)->GetDataValue(0, dvvValueZk), List->Items(R)->GetDataValue(1, dvvValueZk)));
      break;
    }
    case skArray: {
      auto* Array = static_cast<TArrayDataSet*>(Set);
      for (int R = 0; R < Array->RowCount(); ++R) Rows.push_back(IdKeyOf(Array->Row(R)[0], Array->Row(R)[1]));
      break;
    }
  }
  TField* MasterK = I ? FSets[0]->FieldByName(u"K") : nullptr;
  const int Key = MasterK && !MasterK->IsNull() ? MasterK->AsInteger() : -2;
  const bool Filtered = Set->Filtered() && !Set->Filter().empty();
  std::vector<int> Ids;
  for (const TIdKey& Row : Rows)
    if ((!I || Row.K == Key) && !(Filtered && Row.Id == 2)) Ids.push_back(Row.Id);
  std::sort(Ids.begin(), Ids.end());
  return Ids;
}

std::string IdsText(const std::vector<int>& Ids) {
  std::string Text;
  for (int Id : Ids) Text += " " + std::to_string(Id);
  return Text.empty() ? " none" : Text;
}

// What dataset I shows against its rows read afresh: "" when right. Only a browsing dataset is
// asked; an array dataset selects for its master's posted values, so not while the master edits.
std::string TWorld::CheckSet(int I, const TStep& S) {
  TDataSet* Set = FSets[I];
  TDataSet* Master = FSets[0];
  if (!Set->Active() || Set->State() != dsBrowse) return "";
  if (I && (!Master->Active() || (FCase.Kinds[1] == skArray && Master->State() != dsBrowse))) return "";
  const std::string Who = I ? "the detail" : "the master";
  const std::vector<int> Wanted = Expected(I);
  // A row whose filter test raised is kept (a query's, an array dataset's), until the filter is
  // applied again; so once the handler has raised, ID 2 may show through the filter text.
  const bool MayKeep2 = FRaised > 0 && Set->Filtered() && !std::binary_search(Wanted.begin(), Wanted.end(), 2);
  if (Set->IsEmpty() != Wanted.empty() && !(Wanted.empty() && MayKeep2))
    return Who + " shows " + (Set->IsEmpty() ? "no rows" : "rows") + ", holds" + IdsText(Wanted);
  const bool Lazy = FCase.Kinds[I] == skDriven && !FCase.Whole[I];
  if (!Lazy && !MayKeep2 && Set->RecordCount() != int(Wanted.size()))
    return Who + " counts " + std::to_string(Set->RecordCount()) + " records, holds" + IdsText(Wanted);
  if (Wanted.empty()) return "";
  const int Current = Set->FieldByName(u"ID")->AsInteger();
  if (!std::binary_search(Wanted.begin(), Wanted.end(), Current) && !(MayKeep2 && Current == 2))
    return Who + " stands on ID " + std::to_string(Current) + ", holds" + IdsText(Wanted);
  if (S.On == I && !FStepRaised && S.Kind == sLocate &&
      std::binary_search(Wanted.begin(), Wanted.end(), S.Arg) && Current != S.Arg)
    return Who + " found ID " + std::to_string(S.Arg) + " but stands on " + std::to_string(Current);
  // Walked with its controls off: its detail stays where it is.
  std::vector<int> Shown;
  std::vector<int> ReadIds;  // with a kept ID 2, which First and Last may reach
  int Read = 0;
  std::string Calculated;
  Set->DisableControls();
  const TBookmark Mark = Set->Bookmark();
  for (Set->First(); !Set->Eof(); Set->Next()) {
    const int Id = Set->FieldByName(u"ID")->AsInteger();
    ++Read;
    ReadIds.push_back(Id);
    if (MayKeep2 && Id == 2) continue;
    Shown.push_back(Id);
    if (Set->FieldByName(u"TWICE")->AsInteger() != 2 * Id) Calculated = "; ID " + std::to_string(Id) + " calculated wrong";
  }
  if (!Mark.empty() && Set->BookmarkValid(Mark)) Set->GotoBookmark(Mark);
  Set->EnableControls();
  if (S.On == I && !FStepRaised && !ReadIds.empty() &&
      ((S.Kind == sFirst && Current != ReadIds.front()) || (S.Kind == sLast && Current != ReadIds.back())))
    return Who + " stands on ID " + std::to_string(Current) + " after " + StepNames[S.Kind];
  std::vector<int> Sorted = Shown;
  std::sort(Sorted.begin(), Sorted.end());
  if (Sorted != Wanted || !Calculated.empty()) return Who + " shows" + IdsText(Shown) + ", holds" + IdsText(Wanted) + Calculated;
  if (Set->RecordCount() != Read)
    return Who + " counts " + std::to_string(Set->RecordCount()) + " records once read, holds" + IdsText(Wanted);
  return "";
}

// The first step whose result is wrong and what was wrong, or -1.
std::pair<int, std::string> RunCase(TLinkedSetsFile& File, const TRaisingCase& C) {
  TWorld World(File, C);
  for (std::size_t I = 0; I < C.Steps.size(); ++I)
    if (std::string Wrong = World.Run(C.Steps[I]); !Wrong.empty()) return {int(I), Wrong};
  return {-1, ""};
}

// The failing case with every step left out whose absence keeps it failing.
TRaisingCase CutToFewestSteps(TLinkedSetsFile& File, TRaisingCase C) {
  for (bool Cut = true; Cut;) {
    Cut = false;
    for (std::size_t I = C.Steps.size(); I-- > 0;) {
      TRaisingCase Shorter = C;
      Shorter.Steps.erase(Shorter.Steps.begin() + long(I));
      if (RunCase(File, Shorter).first >= 0) {
        C = Shorter;
        Cut = true;
      }
    }
  }
  return C;
}

TRaisingCase DrawCase(std::mt19937& R) {
  auto Draw = [&R](int N) { return std::uniform_int_distribution<int>(0, N - 1)(R); };
  TRaisingCase C;
  for (int I : {0, 1}) {
    C.Kinds[I] = TSetKind(Draw(4));
    C.Whole[I] = Draw(2);
  }
  C.On = Draw(2);
  C.Handler = THandler(Draw(hHandlers));
  C.ForRecord = Draw(3) == 0;
  C.Nth = 1 + Draw(Draw(2) ? 4 : 20);
  C.RecordId = 1 + Draw(C.On ? 6 : 3);
  const int Arm = Draw(8);
  const int Count = 4 + Draw(24);
  C.Steps = {{sOpen, 0, 0}, {sOpen, 1, 0}};
  for (int I = 0; I < Count; ++I) {
    TStep S{TStepKind(1 + Draw(sStepKinds - 1)), Draw(2), 0};
    if (S.Kind == sClose && Draw(3)) S.Kind = sNext;  // few closes
    switch (S.Kind) {
      case sMoveBy: S.Arg = Draw(2) ? 1 + Draw(6) : -1 - Draw(6); break;
      case sLocate: S.Arg = Draw(4) ? 1 + Draw(6) : 100 + Draw(4); break;
      case sRecNo: S.Arg = 1 + Draw(7); break;
      case sWindow: S.Arg = 1 + Draw(Draw(2) ? 3 : 12); break;
      default: S.Arg = Draw(6); break;
    }
    C.Steps.push_back(S);
  }
  C.Steps.insert(C.Steps.begin() + std::min<long>(Arm, long(C.Steps.size())), TStep{sArm, C.On, 0});
  return C;
}

}  // namespace raising_reads

using namespace raising_reads;

// 600 histories in the suite (about 4 ms each); thousands by hand with RAISING_READS_CASES.
TEST(DataSetRaisingReads, EveryReadKeepsTheRowsAndReportsEachRaiseOnce) {
  const TGeneratorRun Run = GeneratorRun("RAISING_READS", 600);
  InitControls();
  TLinkedSetsFile File("raising-reads");
  std::mt19937 R(Run.Seed);
  for (int Case = 0; Case < Run.Cases; ++Case) {
    const TRaisingCase C = DrawCase(R);
    if (RunCase(File, C).first < 0) continue;
    const TRaisingCase Cut = CutToFewestSteps(File, C);
    const auto [At, Wrong] = RunCase(File, Cut);
    std::ostringstream Text;
    Text << "case " << Case << ": " << Cut.Name() << "\n";
    for (int I = 0; I <= At; ++I) Text << "  " << StepText(Cut.Steps[std::size_t(I)]) << "\n";
    ADD_FAILURE() << Text.str() << "then " << Wrong;
    break;
  }
}

namespace raising_reads {

struct THistoryCase {
  const char* Name;
  TRaisingCase Case;
};

const THistoryCase Histories[] = {
    {"a memory table's filter that raised as it opened is reported again when the row posted fails it",
     {{skMemTable, skDriven}, {false, false}, 0, hOnFilterRecord, true, 0, 1,
      {{sArm, 0, 0}, {sOpen, 0, 0}, {sEdit, 0, 0}, {sLocate, 0, 1}}}},
    {"a query switching its filter on while BeforeScroll refuses to leave the row it hides",
     {{skQuery, skDriven}, {false, false}, 0, hBeforeScroll, true, 0, 2,
      {{sOpen, 0, 0}, {sArm, 0, 0}, {sNext, 0, 0}, {sFilter, 0, 0}}}},
    {"an array dataset switching its filter on while BeforeScroll refuses to leave the row it hides",
     {{skArray, skMemTable}, {false, false}, 0, hBeforeScroll, true, 0, 2,
      {{sOpen, 0, 0}, {sArm, 0, 0}, {sLocate, 0, 2}, {sFilter, 0, 0}}}},
    {"a memory table's refresh whose detail raises as it follows, and again as the window is read",
     {{skDriven, skQuery}, {true, false}, 1, hOnFilterRecord, true, 0, 3,
      {{sOpen, 0, 0}, {sOpen, 1, 0}, {sNext, 0, 0}, {sArm, 1, 0}, {sFilter, 0, 0}}}},
    {"a filtered query detail whose calculation raises as it follows, and again as it shows its first row",
     {{skQuery, skQuery}, {false, false}, 1, hOnCalcFields, true, 0, 5,
      {{sOpen, 0, 0}, {sArm, 1, 0}, {sOpen, 1, 0}, {sFilter, 1, 0}, {sNext, 0, 0}}}},
    {"a filtered query detail whose lookup source raises as it follows its master's new row",
     {{skMemTable, skQuery}, {false, false}, 1, hLookupSource, true, 0, 1,
      {{sOpen, 0, 0}, {sArm, 1, 0}, {sOpen, 1, 0}, {sFilter, 1, 0}, {sInsert, 0, 0}}}},
    {"a query detail's inserted row, whose lookup source raises as its ID is set, posted by an Append",
     {{skDriven, skQuery}, {true, false}, 1, hLookupSource, true, 0, 2,
      {{sOpen, 0, 0}, {sOpen, 1, 0}, {sArm, 1, 0}, {sInsert, 1, 0}, {sAppend, 1, 0}}}},
    {"a filtered query whose calculation raised for the row it keeps, moved First after a delete",
     {{skQuery, skArray}, {false, false}, 0, hOnCalcFields, false, 2, 1,
      {{sOpen, 0, 0}, {sArm, 0, 0}, {sFilter, 0, 0}, {sDelete, 0, 0}, {sFirst, 0, 0}}}},
};

}  // namespace raising_reads

// Histories the generator once cut short: a raise left a dataset on a row it no longer shows, or
// an error went unreported or hid the first one.
TEST(DataSetRaisingReads, HistoriesWhereARaiseOnceLostTheRowsOrTheError) {
  InitControls();
  TLinkedSetsFile File("raising-histories");
  for (const THistoryCase& H : Histories) {
    const auto [At, Wrong] = RunCase(File, H.Case);
    EXPECT_EQ(At, -1) << H.Name << ": " << Wrong;
  }
}
