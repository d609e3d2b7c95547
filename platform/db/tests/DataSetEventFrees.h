// DataSetEventFrees.h - the generator of hostile handlers for every kind of dataset: a handler of
// any dataset, field or data source event that frees the dataset, its data source or the
// component that owns them (a form, in the program), raised by any method a program calls. What
// it frees stays until that method is done, then goes before it returns; the statement after it
// does nothing more with it. Run under the sanitizer build, a free carried out too soon is a use
// after free. Each dataset kind's tests call RunGeneratedHostileHandlers with its own maker.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Handles.h"
#include "platform/rtl/SysUtils.h"
#include "platform/rtl/Variants.h"
#include "platform/rtl/tests/GeneratorRun.h"

namespace dataset_event_frees {

enum class TFreed { Owner, DataSet, Source };
inline const char* const kFreedNames[] = {"the owner", "the dataset", "the data source"};

// Makes a closed dataset owned by Owner, of fields ID (integer) and NAME (text), with the rows
// 1..5; each case makes its own.
using TMakeDataSet = std::function<TDataSet*(TComponent* Owner)>;

struct TEventFreesWorld {
  TComponent* Owner = nullptr;
  TDataSet* Rows = nullptr;
  TDataSource* Src = nullptr;
};

// Each event a handler can be set on; Arm sets Handler on it.
struct TEventPlace {
  const char* Name;
  std::function<void(TEventFreesWorld& W, const std::function<void()>& Handler)> Arm;
};

#define DATASET_EVENT(Name) \
  {#Name, [](TEventFreesWorld& W, const std::function<void()>& H) { W.Rows->Set##Name([H](TDataSet*) { H(); }); }}

inline const TEventPlace kEventPlaces[] = {
    DATASET_EVENT(BeforeOpen),   DATASET_EVENT(AfterOpen),    DATASET_EVENT(BeforeClose),
    DATASET_EVENT(AfterClose),   DATASET_EVENT(BeforeInsert), DATASET_EVENT(AfterInsert),
    DATASET_EVENT(BeforeEdit),   DATASET_EVENT(AfterEdit),    DATASET_EVENT(BeforePost),
    DATASET_EVENT(AfterPost),    DATASET_EVENT(BeforeCancel), DATASET_EVENT(AfterCancel),
    DATASET_EVENT(BeforeDelete), DATASET_EVENT(AfterDelete),  DATASET_EVENT(BeforeScroll),
    DATASET_EVENT(AfterScroll),  DATASET_EVENT(BeforeRefresh), DATASET_EVENT(AfterRefresh),
    DATASET_EVENT(OnNewRecord),
    {"OnFilterRecord",
     [](TEventFreesWorld& W, const std::function<void()>& H) {
       W.Rows->SetOnFilterRecordValue([H](TDataSet*, bool& Accept) {
         Accept = true;
         H();
       });
     }},
    {"field OnChange",
     [](TEventFreesWorld& W, const std::function<void()>& H) {
       W.Rows->FieldByName(u"NAME")->SetOnChange([H](TField*) { H(); });
     }},
    {"field OnValidate",
     [](TEventFreesWorld& W, const std::function<void()>& H) {
       W.Rows->FieldByName(u"NAME")->SetOnValidate([H](TField*) { H(); });
     }},
    {"field OnGetText",
     [](TEventFreesWorld& W, const std::function<void()>& H) {
       W.Rows->FieldByName(u"NAME")->SetOnGetText([H](TField*, String& Text, bool) {
         Text = u"Охра";
         H();
       });
     }},
    {"field OnSetText",
     [](TEventFreesWorld& W, const std::function<void()>& H) {
       W.Rows->FieldByName(u"NAME")->SetOnSetText([H](TField*, const String&) { H(); });
     }},
    {"source OnDataChange",
     [](TEventFreesWorld& W, const std::function<void()>& H) {
       W.Src->SetOnDataChange([H](TObject*, TField*) { H(); });
     }},
    {"source OnStateChange",
     [](TEventFreesWorld& W, const std::function<void()>& H) {
       W.Src->SetOnStateChange([H](TObject*) { H(); });
     }},
};

#undef DATASET_EVENT

// What a program does with the dataset; a call the dataset refuses (no record, wrong state)
// raises its error, which the case takes as a user's program would.
struct TOperation {
  const char* Name;
  std::function<void(TDataSet* Rows)> Run;
};

inline const TOperation kOperations[] = {
    {"Open", [](TDataSet* R) { R->Open(); }},
    {"Close", [](TDataSet* R) { R->Close(); }},
    {"First", [](TDataSet* R) { R->First(); }},
    {"Last", [](TDataSet* R) { R->Last(); }},
    {"Next", [](TDataSet* R) { R->Next(); }},
    {"Prior", [](TDataSet* R) { R->Prior(); }},
    {"MoveBy", [](TDataSet* R) { R->MoveBy(2); }},
    {"SetRecNo", [](TDataSet* R) { R->SetRecNo(2); }},
    {"Refresh", [](TDataSet* R) { R->Refresh(); }},
    {"GotoBookmark", [](TDataSet* R) { R->GotoBookmark(R->Bookmark()); }},
    {"Locate", [](TDataSet* R) { R->Locate(u"ID", Variant(3), TLocateOptions()); }},
    {"Lookup", [](TDataSet* R) { R->Lookup(u"ID", Variant(2), u"NAME"); }},
    {"Insert", [](TDataSet* R) { R->Insert(); }},
    {"Append", [](TDataSet* R) { R->Append(); }},
    {"Edit", [](TDataSet* R) { R->Edit(); }},
    {"Post", [](TDataSet* R) { R->Post(); }},
    {"Cancel", [](TDataSet* R) { R->Cancel(); }},
    {"Delete", [](TDataSet* R) { R->Delete(); }},
    {"CheckBrowseMode", [](TDataSet* R) { R->CheckBrowseMode(); }},
    {"ClearFields", [](TDataSet* R) { R->ClearFields(); }},
    {"AppendRecord", [](TDataSet* R) { R->AppendRecord({Variant(9), Variant(u"Сиена")}); }},
    {"InsertRecord", [](TDataSet* R) { R->InsertRecord({Variant(8), Variant(u"Мумия")}); }},
    {"SetAsString", [](TDataSet* R) { R->FieldByName(u"NAME")->SetAsString(u"Умбра"); }},
    {"SetText", [](TDataSet* R) { R->FieldByName(u"NAME")->SetText(u"Охра"); }},
    {"Clear", [](TDataSet* R) { R->FieldByName(u"NAME")->Clear(); }},
    {"SetFieldValues", [](TDataSet* R) { R->SetFieldValues(u"NAME", Variant(u"Сурик")); }},
    {"SetFieldValues of two",
     [](TDataSet* R) { R->SetFieldValues(u"NAME;ID", VarArrayOf({Variant(u"Сурик"), Variant(6)})); }},
    {"Text", [](TDataSet* R) { (void)R->FieldByName(u"NAME")->Text(); }},
    {"DisplayText", [](TDataSet* R) { (void)R->FieldByName(u"NAME")->DisplayText(); }},
    {"Filtered", [](TDataSet* R) { R->SetFilteredValue(!R->Filtered()); }},
    {"DisableControls", [](TDataSet* R) { R->DisableControls(); }},
    {"EnableControls", [](TDataSet* R) { R->EnableControls(); }},
};

constexpr int kCloseOperation = 1;  // kOperations[1], after Open

inline bool AliveNow(TObjectHandle H) { return DefaultHandleRegistry().Find(H) != nullptr; }

struct TFreesCase {
  int Event = 0;
  int Occurrence = 1;  // the handler frees on this run of the event
  std::vector<TFreed> Frees;
  bool SourceOnOwner = true;
  bool StartOpen = true;
  std::vector<int> Operations;

  std::string Name() const {
    std::string S = std::string(kEventPlaces[Event].Name) + " (run " + std::to_string(Occurrence) + ") frees";
    for (const TFreed F : Frees) S += std::string(" ") + kFreedNames[int(F)];
    S += SourceOnOwner ? "; the source the owner's" : "; a source apart";
    S += StartOpen ? "; open; after" : "; closed; after";
    for (const int Op : Operations) S += std::string(" ") + kOperations[Op].Name;
    return S;
  }
};

// Runs the operations until the handler has freed what it frees (Freed then); what went wrong,
// or "".
inline std::string RunFreesCase(const TMakeDataSet& Make, const TFreesCase& C, bool& Freed) {
  TEventFreesWorld W;
  W.Owner = new TComponent(nullptr);
  W.Rows = Make(W.Owner);
  W.Src = new TDataSource(C.SourceOnOwner ? W.Owner : nullptr);
  W.Src->SetDataSet(W.Rows);
  if (C.StartOpen) W.Rows->Open();
  const TObjectHandle Handles[] = {DefaultHandleRegistry().Register(W.Owner, "TObject"),
                                   DefaultHandleRegistry().Register(W.Rows, "TObject"),
                                   DefaultHandleRegistry().Register(W.Src, "TObject")};
  const TObjectHandle RowsH = Handles[int(TFreed::DataSet)];
  const TObjectHandle SrcH = Handles[int(TFreed::Source)];
  int Runs = 0;
  bool Disarmed = false;
  Freed = false;
  std::string Wrong;
  kEventPlaces[C.Event].Arm(W, [&] {
    if (Disarmed || ++Runs != C.Occurrence) return;
    for (const TFreed F : C.Frees)
      if (AliveNow(Handles[int(F)])) delete static_cast<TComponent*>(DefaultHandleRegistry().Find(Handles[int(F)]));
    Freed = true;
    if (!AliveNow(RowsH)) Wrong += " the dataset went while its event ran;";
  });
  for (const int Op : C.Operations) {
    try {
      kOperations[Op].Run(W.Rows);
    } catch (const Exception&) {
    }
    if (Freed) break;
  }
  bool RowsGone = false, SrcGone = false;
  for (const TFreed F : C.Frees) {
    RowsGone = RowsGone || (Freed && (F == TFreed::DataSet || F == TFreed::Owner));
    SrcGone = SrcGone || (Freed && (F == TFreed::Source || (F == TFreed::Owner && C.SourceOnOwner)));
  }
  if (AliveNow(RowsH) == RowsGone) Wrong += RowsGone ? " the dataset stayed;" : " the dataset went unasked;";
  if (AliveNow(SrcH) == SrcGone) Wrong += SrcGone ? " the data source stayed;" : " the data source went unasked;";
  // What is left goes now; a dataset that stayed goes on without what went.
  Disarmed = true;
  if (!RowsGone) {
    try {
      W.Rows->First();
      W.Rows->Next();
    } catch (const Exception&) {
    }
  }
  for (const TObjectHandle H : {SrcH, RowsH, Handles[int(TFreed::Owner)]})
    if (AliveNow(H)) delete static_cast<TComponent*>(DefaultHandleRegistry().Find(H));
  return Wrong;
}

}  // namespace dataset_event_frees

namespace dataset_event_frees {

// Hostile handlers drawn at random: an event, which of its runs frees, what it frees in which
// order (the owner, the dataset, the data source), the data source the owner's or apart, the
// dataset open or closed, and the program's calls that raise it. Each event must free at least
// once in a run of the default size or larger, unless the caller's run is too short for that. VORENTA_DATASET_FREES_SEED repeats a run;
// VORENTA_DATASET_FREES_CASES sets its size, VORENTA_DATASET_FREES_TRACE names each case.
inline void RunGeneratedHostileHandlers(const TMakeDataSet& Make, int DefaultCases, bool EveryEventChecked = true) {
  const auto [Seed, Cases] = GeneratorRun("VORENTA_DATASET_FREES", DefaultCases);
  const bool Trace = std::getenv("VORENTA_DATASET_FREES_TRACE") != nullptr;
  std::mt19937 Random(Seed);
  auto Pick = [&](int N) { return int(Random() % unsigned(N)); };
  int Failed = 0, Raised = 0;
  std::vector<int> FreedFrom(std::size(kEventPlaces));
  for (int N = 0; N < Cases && Failed < 5; ++N) {
    TFreesCase C;
    C.Event = N % int(std::size(kEventPlaces));  // each event as often as the others
    C.Occurrence = 1 + Pick(2);
    const int Count = 1 + Pick(3);
    for (int I = 0; I < Count; ++I) C.Frees.push_back(static_cast<TFreed>(Pick(3)));
    C.SourceOnOwner = Pick(2);
    // A field's events are set on the fields an open dataset has.
    C.StartOpen = std::string(kEventPlaces[C.Event].Name).rfind("field ", 0) == 0 || Pick(3) != 0;
    // Calls until the handler frees: enough of them that most cases reach their event.
    const int Steps = 8 + Pick(33);
    for (int I = 0; I < Steps; ++I) {
      C.Operations.push_back(Pick(int(std::size(kOperations))));
      // A closed dataset refuses the rest: mostly it is opened again at once.
      if (C.Operations.back() == kCloseOperation && Pick(3) != 0) C.Operations.push_back(kCloseOperation - 1);
    }
    // A case that crashes is named before it runs when VORENTA_DATASET_FREES_TRACE is set.
    if (Trace) std::fprintf(stderr, "case %d: %s\n", N, C.Name().c_str());
    bool Freed = false;
    const std::string Wrong = RunFreesCase(Make, C, Freed);
    Raised += Freed;
    FreedFrom[C.Event] += Freed;
    if (!Wrong.empty()) {
      ADD_FAILURE() << "seed " << Seed << ", case " << N << ": " << C.Name() << ":" << Wrong;
      ++Failed;
    }
  }
  std::printf("%d of them freed from the event:", Raised);
  for (std::size_t E = 0; E < FreedFrom.size(); ++E) std::printf(" %s %d,", kEventPlaces[E].Name, FreedFrom[E]);
  std::printf("\n");
  EXPECT_GT(Raised, Cases / 8) << "the calls drawn seldom raise the events drawn";
  if (EveryEventChecked && Cases >= DefaultCases) {
    for (std::size_t E = 0; E < FreedFrom.size(); ++E)
      EXPECT_GT(FreedFrom[E], 0) << kEventPlaces[E].Name << " never freed anything";
  }
}

}  // namespace dataset_event_frees
