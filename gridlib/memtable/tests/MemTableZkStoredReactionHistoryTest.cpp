// MemTableZkStoredReactionHistoryTest.cpp - random changes on a memory table (an edit, insert or
// append posted, a record inserted or appended whole, a delete while browsing or editing, a mark
// for deletion in cached updates, an edit or insert cancelled) while other parts react to what
// it stores: grid-like readers of its view events, a second table over the same records read by
// a link of a few rows and filtering them, a detail of either. Each reaction does nothing,
// raises, or frees one of the parts, as drawn for the step. After every step the table browses,
// its records and a fresh table over them hold what a plain model of the changes holds, the
// second table (when left) shows the same, AfterPost or AfterDelete ran once for a stored
// change, and what the step raised is a reaction's failure of that step; a reaction's failure
// is raised or reported, not lost. A reaction to the row an insert shows before it is stored
// may refuse the change: then nothing is stored, no After event runs, and the failure raises. STORED_REACTION_SEED and STORED_REACTION_CASES repeat or
// lengthen a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/classes/InUse.h"
#include "platform/controls/Forms.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace {

// R (the record's own number) -> K (the key a detail selects by), V.
using TModel = std::map<int, std::pair<int, std::string>>;

std::string Text(const TModel& Rows) {
  std::string Out;
  for (const auto& [R, KV] : Rows) Out += std::to_string(R) + ":" + std::to_string(KV.first) + ":" + KV.second + " ";
  return Out.empty() ? "(none)" : Out;
}

TModel Walked(TDataSet* S) {
  TModel Out;
  S->First();
  while (!S->Eof()) {
    Out[S->FieldByName(u"R")->AsInteger()] = {S->FieldByName(u"K")->AsInteger(),
                                               StringToUtf8(S->FieldByName(u"V")->AsString())};
    S->Next();
  }
  return Out;
}

enum TReaction { reNone, reRaise, reFree };

class TReactions;

// A grid's reader of the table's view events: it reads the rows it is told of, as a grid
// paints them, then reacts.
class TViewReader : public TComponent, public IMTViewEventReceiverZk {
public:
  TViewReader(TCustomMemTableZk* Table, TObjectHandle TableH, TReactions& Reactions, int Slot);
  ~TViewReader() override;
  void MTViewDataEvent(int RowNum, TMTViewEventTypeZk Event, int OldRowNum) override;

private:
  TCustomMemTableZk* FTable;
  TObjectHandle FTableH;
  TReactions& FReactions;
  int FSlot;
};

// A link showing a few rows of its dataset, reading each as a grid row does.
class TWindowReader : public TDataLink {
public:
  TWindowReader(TReactions& Reactions, int Slot) : FReactions(Reactions), FSlot(Slot) { SetBufferCount(3); }

protected:
  void DataSetChanged() override;
  void RecordChanged(TField*) override { DataSetChanged(); }

private:
  TReactions& FReactions;
  int FSlot;
};

// The slots where a reaction runs.
enum TSlot { slReaderOfT, slReaderOfS, slWindowOfS, slFilterOfS, slFilterOfD, Slots };
const char* const SlotNames[] = {"T's view reader", "S's view reader", "S's window", "S's filter", "D's filter"};

// What each slot does at this step, the parts it may free, and what the reactions raised.
class TReactions {
public:
  explicit TReactions(std::mt19937& Random) : FRandom(Random) {}

  void Arm(std::ostream& Log) {
    for (int Slot = 0; Slot < Slots; ++Slot) {
      if (!Present[Slot]) continue;
      const int Draw = std::uniform_int_distribution<int>(0, 5)(FRandom);
      FArmed[Slot] = Draw == 0 ? reRaise : Draw == 1 ? reFree : reNone;
      if (FArmed[Slot] != reNone) Log << "    " << SlotNames[Slot] << (FArmed[Slot] == reRaise ? " raises" : " frees") << "\n";
    }
    Thrown.clear();
    Freed.clear();
  }
  void Disarm() { std::fill(std::begin(FArmed), std::end(FArmed), reNone); }

  void React(int Slot) {
    const TReaction What = FArmed[Slot];
    FArmed[Slot] = reNone;  // once a step
    if (What == reRaise) {
      const std::string Message = "Сбой реакции " + std::to_string(++FCount);
      Thrown.insert(Message);
      throw Exception(Utf8ToString(Message));
    }
    if (What == reFree) {
      std::vector<std::pair<std::string, TObjectHandle>> Left;
      for (const auto& Part : Freeable)
        if (DefaultHandleRegistry().Find(Part.second)) Left.push_back(Part);
      if (Left.empty()) return;
      const auto& Part = Left[std::uniform_int_distribution<std::size_t>(0, Left.size() - 1)(FRandom)];
      Freed.push_back(Part.first);
      delete static_cast<TComponent*>(DefaultHandleRegistry().Find(Part.second));
    }
  }

  bool Present[Slots] = {};
  std::vector<std::pair<std::string, TObjectHandle>> Freeable;
  std::set<std::string> Thrown;
  std::vector<std::string> Freed;

private:
  std::mt19937& FRandom;
  TReaction FArmed[Slots] = {};
  int FCount = 0;
};

TViewReader::TViewReader(TCustomMemTableZk* Table, TObjectHandle TableH, TReactions& Reactions, int Slot)
    : TComponent(nullptr), FTable(Table), FTableH(TableH), FReactions(Reactions), FSlot(Slot) {
  FTable->RegisterEventReceiver(this);
}

TViewReader::~TViewReader() {
  if (DefaultHandleRegistry().Find(FTableH)) FTable->UnregisterEventReceiver(this);
}

void TViewReader::MTViewDataEvent(int RowNum, TMTViewEventTypeZk Event, int) {
  const TInUse Use(this);  // as a grid handling the event
  if (Event != mtRowDeletedZk && RowNum >= 0 && RowNum < FTable->RecordCount()) {
    FTable->InstantReadEnter(RowNum);
    (void)FTable->FieldByName(u"V")->AsString();
    FTable->InstantReadLeave();
  }
  FReactions.React(FSlot);
}

void TWindowReader::DataSetChanged() {
  if (!Active()) return;
  const int Current = ActiveRecord();
  for (int Row = 0; Row < RecordCount(); ++Row) {
    SetActiveRecord(Row);
    (void)DataSet()->FieldByName(u"V")->AsString();
  }
  SetActiveRecord(Current);
  FReactions.React(FSlot);
}

// One case: T with its parts drawn, a history of changes on it.
class TStoredHistory {
public:
  explicit TStoredHistory(std::mt19937& Random) : FRandom(Random), FReactions(Random) {}
  ~TStoredHistory() {
    FReactions.Disarm();
    Application->SetOnException(nullptr);
    FWindow.reset();
    for (auto It = FReactions.Freeable.rbegin(); It != FReactions.Freeable.rend(); ++It)
      delete static_cast<TComponent*>(DefaultHandleRegistry().Find(It->second));
    FSourceT.reset();
    FT.reset();
  }

  // False, with the history reported, at the first wrong result.
  bool Run(int Steps) {
    Build();
    if (!Check("at the start")) return false;
    for (int Step = 0; Step < Steps; ++Step) {
      try {
        if (!FT->IsEmpty()) {
          FReactions.Disarm();
          FT->SetRecNo(1 + Draw(FT->RecordCount()));
        }
        if (!Change()) return false;
        if (!Check("after it")) return false;
      } catch (const Exception& E) {
        ADD_FAILURE() << FLog.str() << "with no reaction armed, raised " << StringToUtf8(E.Message());
        return false;
      }
    }
    return true;
  }

private:
  int Draw(int N) { return std::uniform_int_distribution<int>(0, N - 1)(FRandom); }
  template <class T>
  T* Find(TObjectHandle H) const {
    return static_cast<T*>(DefaultHandleRegistry().Find(H));
  }
  TObjectHandle Freeable(const std::string& Name, TComponent* C) {
    const TObjectHandle H = DefaultHandleRegistry().Register(C, "TObject");
    FReactions.Freeable.emplace_back(Name, H);
    return H;
  }
  static std::unique_ptr<TMemTableZk> NewTable() {
    auto Table = std::make_unique<TMemTableZk>(nullptr);
    Table->FieldDefs()->Add(u"R", ftInteger);
    Table->FieldDefs()->Add(u"K", ftInteger);
    Table->FieldDefs()->Add(u"M", ftInteger);
    Table->FieldDefs()->Add(u"V", ftWideString, 12);
    return Table;
  }
  TMemTableZk* NewPart(const std::string& Name) {
    TMemTableZk* Table = NewTable().release();
    FHandles[Name] = Freeable(Name, Table);
    return Table;
  }

  void Build() {
    FT = NewTable();
    FT->CreateDataSet();
    FTH = DefaultHandleRegistry().Register(FT.get(), "TObject");
    for (int R = 1, Rows = Draw(6); R <= Rows; ++R) Store(R, 1 + Draw(3), "v" + std::to_string(R));
    for (const auto& [R, KV] : FModel) FT->AppendRecord({R, KV.first, 0, Utf8ToString(KV.second)});
    FCached = Draw(2) == 1;
    FT->SetCachedUpdates(FCached);
    FT->SetAfterPost([this](TDataSet*) { ++FAfters; });
    FT->SetAfterDelete([this](TDataSet*) { ++FAfters; });
    FSourceT = std::make_unique<TDataSource>(nullptr);
    FSourceT->SetDataSet(FT.get());
    FLog << "T of " << FModel.size() << " rows" << (FCached ? ", cached updates" : "") << ";";
    if (Draw(2)) {
      FLog << " T's view reader;";
      FReactions.Present[slReaderOfT] = true;
      FHandles["T's view reader"] = Freeable("T's view reader", new TViewReader(FT.get(), FTH, FReactions, slReaderOfT));
    }
    TMemTableZk* S = nullptr;
    if (Draw(3)) {
      S = NewPart("S");
      S->SetExternalMemData(FT.get());
      S->SetOnFilterRecordValue([this](TDataSet*, bool& Accept) {
        Accept = true;
        FReactions.React(slFilterOfS);
      });
      S->SetFilteredValue(true);
      S->Open();
      auto* SourceS = new TDataSource(nullptr);
      SourceS->SetDataSet(S);
      FHandles["S's source"] = Freeable("S's source", SourceS);
      FWindow = std::make_unique<TWindowReader>(FReactions, slWindowOfS);
      FWindow->SetDataSource(SourceS);
      FLog << " S over its records, its window;";
      FReactions.Present[slFilterOfS] = FReactions.Present[slWindowOfS] = true;
      if (Draw(2)) {
        FLog << " S's view reader;";
        FReactions.Present[slReaderOfS] = true;
        FHandles["S's view reader"] = Freeable("S's view reader", new TViewReader(S, FHandles["S"], FReactions, slReaderOfS));
      }
    }
    if (Draw(2)) {
      TMemTableZk* D = NewPart("D");
      D->CreateDataSet();
      for (int R = 1; R <= 6; ++R) D->AppendRecord({100 + R, 0, 1 + R % 3, u"d"});
      D->Close();
      const bool UnderS = S && Draw(2);
      D->SetMasterFields(u"K");
      D->SetDetailFields(u"M");
      D->SetMasterSource(UnderS ? Find<TDataSource>(FHandles["S's source"]) : FSourceT.get());
      D->SetOnFilterRecordValue([this](TDataSet*, bool& Accept) {
        Accept = true;
        FReactions.React(slFilterOfD);
      });
      D->SetFilteredValue(true);
      D->Open();
      FLog << " D a detail of " << (UnderS ? "S" : "T") << ";";
      FReactions.Present[slFilterOfD] = true;
    }
    FLog << "\n";
  }

  void Store(int R, int K, const std::string& V) { FModel[R] = {K, V}; }

  void SetDrawn(int R) {
    const int K = 1 + Draw(3);
    const std::string V = "x" + std::to_string(++FValues);
    FT->FieldByName(u"R")->SetAsInteger(R);
    FT->FieldByName(u"K")->SetAsInteger(K);
    FT->FieldByName(u"V")->SetAsString(Utf8ToString(V));
    FPending = {R, {K, V}};
  }

  // One change; its last call (the one that stores, or cancels) runs with the reactions armed.
  bool Change() {
    enum { chEditPost, chInsertPost, chAppendPost, chInsertWhole, chAppendWhole, chDelete, chDeleteEditing,
           chEditCancel, chInsertCancel, Changes };
    static const char* const Names[] = {"edit, post",    "insert, post",        "append, post",
                                        "insert whole",  "append whole",        "delete",
                                        "edit, delete",  "edit, cancel",        "insert, cancel"};
    int What = Draw(Changes);
    if (FT->IsEmpty() && (What == chEditPost || What == chDelete || What == chDeleteEditing || What == chEditCancel))
      What = chInsertPost;
    const int Current = FT->IsEmpty() ? 0 : FT->FieldByName(u"R")->AsInteger();
    FLog << "  " << Names[What] << (What == chDelete && FCached ? " (marked)" : "")
         << (Current ? " at R " + std::to_string(Current) : "") << "\n";
    FAfters = 0;
    bool Stores = true;
    std::function<void()> Last;
    switch (What) {
      case chEditPost:
        FT->Edit();
        SetDrawn(Current);
        Last = [this] { FT->Post(); };
        break;
      case chInsertPost:
      case chAppendPost:
        What == chInsertPost ? FT->Insert() : FT->Append();
        SetDrawn(++FNextR);
        Last = [this] { FT->Post(); };
        break;
      case chInsertWhole:
      case chAppendWhole: {
        const int R = ++FNextR, K = 1 + Draw(3);
        const std::string V = "w" + std::to_string(++FValues);
        FPending = {R, {K, V}};
        Last = [this, R, K, V, What] {
          if (What == chInsertWhole)
            FT->InsertRecord({R, K, 0, Utf8ToString(V)});
          else
            FT->AppendRecord({R, K, 0, Utf8ToString(V)});
        };
        break;
      }
      case chDelete:
      case chDeleteEditing:
        if (What == chDeleteEditing) {
          FT->Edit();
          SetDrawn(Current);
        }
        FPending = {-Current, {}};
        Last = [this] { FT->Delete(); };
        break;
      default:
        Stores = false;
        if (What == chEditCancel) {
          FT->Edit();
          SetDrawn(Current);
        } else {
          FT->Insert();
          SetDrawn(++FNextR);
        }
        Last = [this] { FT->Cancel(); };
    }
    FReactions.Arm(FLog);
    FReported.clear();
    std::optional<std::string> Raised;
    try {
      Last();
    } catch (const Exception& E) {
      Raised = StringToUtf8(E.Message());
    }
    FReactions.Disarm();
    for (const std::string& Part : FReactions.Freed) FLog << "    freed " << Part << "\n";
    if (Raised) FLog << "    raised " << *Raised << "\n";
    // A reaction to the row shown as an insert begins raises before anything is stored: the
    // change is then refused whole.
    TModel Changed = FModel;
    if (FPending.first < 0)
      Changed.erase(-FPending.first);
    else
      Changed[FPending.first] = FPending.second;
    const bool Stored = Stores && Text(StoredRows()) == Text(Changed);
    if (Stored) FModel = Changed;
    std::string Wrong;
    if (FT->State() != dsBrowse) Wrong = "T left editing";
    else if (Stores && !Stored && !Raised)
      Wrong = "the change was not stored, and nothing raised";
    else if (FAfters != (Stored ? 1 : 0))
      Wrong = "AfterPost or AfterDelete ran " + std::to_string(FAfters) + " times";
    else if (Raised && !FReactions.Thrown.count(*Raised))
      Wrong = "raised what no reaction raised";
    else if (!Raised && !FReactions.Thrown.empty() && FReported.empty())
      Wrong = "a reaction's failure was lost";
    if (Wrong.empty()) return true;
    ADD_FAILURE() << FLog.str() << Wrong;
    return false;
  }

  // The records T's list holds, those marked for deletion left out.
  TModel StoredRows() const {
    TModel Out;
    TRecordsListZk* List = FT->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
      TMemoryRecordZk* Rec = List->Items(I);
      if (Rec->UpdateStatus() == usDeleted) continue;
      Out[Rec->GetDataValue(0, dvvValueZk).AsInteger()] = {Rec->GetDataValue(1, dvvValueZk).AsInteger(),
                                                           StringToUtf8(Rec->GetDataValue(3, dvvValueZk).AsString())};
    }
    return Out;
  }

  bool Check(const char* When) {
    FReactions.Disarm();
    const std::string Expected = Text(FModel);
    std::string Wrong;
    if (const std::string Stored = Text(StoredRows()); Stored != Expected) Wrong = "stored " + Stored;
    if (Wrong.empty()) {
      auto Fresh = NewTable();
      Fresh->SetExternalMemData(FT.get());
      Fresh->Open();
      const std::string Read = Text(Walked(Fresh.get()));
      if (Read != Expected) Wrong = "a fresh table over the records reads " + Read;
    }
    if (Wrong.empty() && Text(Walked(FT.get())) != Expected) Wrong = "T reads " + Text(Walked(FT.get()));
    if (auto S = Find<TMemTableZk>(FHandles["S"]); Wrong.empty() && S && S->Active()) {
      if (S->State() != dsBrowse) Wrong = "S left editing";
      else if (Text(Walked(S)) != Expected) Wrong = "S reads " + Text(Walked(S));
    }
    if (Wrong.empty()) return true;
    ADD_FAILURE() << FLog.str() << When << ": " << Wrong << "\n  expected " << Expected;
    return false;
  }

public:
  std::vector<String> FReported;

private:
  std::mt19937& FRandom;
  TReactions FReactions;
  std::unique_ptr<TMemTableZk> FT;
  TObjectHandle FTH{};
  std::unique_ptr<TDataSource> FSourceT;
  std::unique_ptr<TWindowReader> FWindow;
  std::map<std::string, TObjectHandle> FHandles;
  TModel FModel;
  std::pair<int, std::pair<int, std::string>> FPending;
  bool FCached = false;
  int FNextR = 100, FValues = 0, FAfters = 0;
  std::ostringstream FLog;
};

TEST(MemTableZkStoredReactionHistory, RandomChangesWhoseReactionsRaiseOrFree) {
  const TGeneratorRun Run = GeneratorRun("STORED_REACTION", 300);
  std::mt19937 Random(Run.Seed);
  InitControls();
  for (int Case = 0; Case < Run.Cases; ++Case) {
    TStoredHistory History(Random);
    Application->SetOnException([&](TObject*, const Exception& E) { History.FReported.push_back(E.Message()); });
    if (!History.Run(12)) {
      ADD_FAILURE() << "case " << Case << " of STORED_REACTION_SEED=" << Run.Seed;
      return;
    }
  }
}

}  // namespace
