// DataSetWindowReadFailuresTest.cpp - a dataset whose OnCalcFields raises once, for one record,
// while it reads its window: open, Resync, Refresh, First, Last, a move over the window's edge,
// its master moving or cancelling a key edit. The dataset keeps its rows and its place: what a
// control over it sees is what the same step shows without the raise, and the error reaches the
// caller (or the application's handler) once.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LinkedSetKinds.h"
#include "platform/controls/DataModule.h"
#include "platform/controls/Forms.h"

namespace {

enum TReadPath {
  rpOpen, rpResync, rpRefresh, rpFirst, rpLast, rpNextOverEdge, rpPriorOverEdge, rpWiderWindow, rpAppend,
  rpMasterMove, rpPost, rpMasterCancel
};
const char* const ReadPathNames[] = {"Open",
                                     "Resync([])",
                                     "Refresh",
                                     "First",
                                     "Last",
                                     "Next over the window",
                                     "Prior over the window",
                                     "a control asks for a wider window",
                                     "Append",
                                     "the master moves",
                                     "it posts under its master's key edit",
                                     "the master cancels its key edit as it edits"};

// Which of the records the step calculates raises: the first, the second or the last.
enum TRaiser { raFirst, raSecond, raLast };
const char* const RaiserNames[] = {"the first record read", "the second record read", "the last record read"};

struct TWindowCase {
  TSetKind Kind;
  TReadPath Path;
  TRaiser Raiser;

  std::string Name() const {
    return std::string(SetKindNames[Kind]) + ", " + ReadPathNames[Path] + ", raising on " + RaiserNames[Raiser];
  }
};

// A control's view of the dataset: it asks for two records at a time (until it widens).
class TTwoRowLink : public TDataLink {
public:
  TTwoRowLink() { SetBufferCount(2); }
};

// What a control over the dataset sees: its window (ID and TWICE of every row), its row, the
// dataset's ends, count and state; and its master's state and key.
std::string Seen(TDataSet* Master, TDataSet* Set, TTwoRowLink& Link) {
  if (!Set->Active()) return "closed";
  std::string Text = Master ? "master state " + std::to_string(Master->State()) + " K " +
                                  std::to_string(Master->FieldByName(u"K")->AsInteger()) + ", window"
                            : "window";
  const int Active = Link.ActiveRecord();
  for (int I = 0; I < Link.RecordCount(); ++I) {
    Link.SetActiveRecord(I);
    Text += " " + std::to_string(Set->FieldByName(u"ID")->AsInteger()) + "/" +
            std::to_string(Set->FieldByName(u"TWICE")->AsInteger());
  }
  Link.SetActiveRecord(Active);
  Text += ", row " + std::to_string(Active) + ", ID " + std::to_string(Set->FieldByName(u"ID")->AsInteger());
  Text += Set->Bof() ? ", Bof" : "";
  Text += Set->Eof() ? ", Eof" : "";
  Text += ", " + std::to_string(Set->RecordCount()) + " records, state " + std::to_string(Set->State());
  return Text;
}

struct TRun {
  std::string Seen;
  int WindowRows = 0;  // records in the control's window
  std::vector<int> Calculated;  // IDs the step calculated, in order
  int Raised = 0, Reported = 0;
};

// Runs the step of C; with RaiseOn > 0 the calculation of that ID raises, once.
TRun RunStep(TLinkedSetsFile& File, const TWindowCase& C, int RaiseOn) {
  TRun Run;
  auto* Module = new TDataModule(nullptr);
  const bool Detailed = C.Path >= rpMasterMove;
  TDataSet* Master = Detailed ? MakeSet(skMemTable, Module, File.Conn, nullptr) : nullptr;
  auto* MasterSource = new TDataSource(Module);
  MasterSource->SetDataSet(Master);
  TDataSet* Set = MakeSet(C.Kind, Module, File.Conn, Detailed ? MasterSource : nullptr);
  auto* Source = new TDataSource(Module);
  Source->SetDataSet(Set);
  TTwoRowLink Link;
  Link.SetDataSource(Source);
  if (Master) Master->Open();
  if (C.Path != rpOpen) Set->Open();
  switch (C.Path) {
    case rpResync:
    case rpRefresh: Set->Locate(u"ID", 2, {}); break;
    case rpFirst: Set->Last(); break;
    case rpNextOverEdge: Set->Next(); break;
    case rpPriorOverEdge:
      Set->Last();
      Set->Prior();
      break;
    case rpPost:
    case rpMasterCancel:
      Master->Edit();
      Master->FieldByName(u"K")->SetAsInteger(2);
      Set->Edit();
      Set->FieldByName(u"ID")->SetAsInteger(Set->FieldByName(u"ID")->AsInteger());
      break;
    default: break;
  }
  bool Armed = RaiseOn > 0;
  ArmOnCalcFields(Set, [&] {
    const int Id = Set->FieldByName(u"ID")->AsInteger();
    Run.Calculated.push_back(Id);
    if (Armed && Id == RaiseOn) {
      Armed = false;
      throw Exception(u"обработчик отказал");
    }
  });
  Application->SetOnException([&](TObject*, const Exception&) { ++Run.Reported; });
  try {
    switch (C.Path) {
      case rpOpen: Set->Open(); break;
      case rpResync: Set->Resync({}); break;
      case rpRefresh: Set->Refresh(); break;
      case rpFirst: Set->First(); break;
      case rpLast: Set->Last(); break;
      case rpNextOverEdge: Set->Next(); break;
      case rpPriorOverEdge: Set->Prior(); break;
      case rpWiderWindow: Link.SetBufferCount(3); break;
      case rpAppend: Set->Append(); break;
      case rpMasterMove: Master->Locate(u"ID", 2, {}); break;
      case rpPost: Set->Post(); break;
      case rpMasterCancel: Master->Cancel(); break;
    }
  } catch (const Exception&) {
    ++Run.Raised;
  }
  Application->SetOnException(nullptr);
  Armed = false;
  Run.Seen = Seen(Master, Set, Link);
  Run.WindowRows = Set->Active() ? Link.RecordCount() : 0;
  Link.SetDataSource(nullptr);
  delete Module;
  return Run;
}

}  // namespace

// A master's cancel that one of its details could not leave editing for without an error stays
// refused (the master keeps its edit), and the detail shows what its post alone shows.
TEST(DataSetWindowReadFailures, ARaisingCalculationLeavesTheWindowAsTheStepWithoutItShowsIt) {
  InitControls();
  TLinkedSetsFile File("window-read-failures");
  int Failed = 0, Cases = 0;
  for (int Kind = skMemTable; Kind <= skArray; ++Kind)
    for (int Path = rpOpen; Path <= rpMasterCancel; ++Path) {
      const TRun Clean = RunStep(File, {TSetKind(Kind), TReadPath(Path), raFirst}, 0);
      // Every step leaves the control's window full: two records of three, or of the two a
      // detail shows, and three once it is widened.
      if (const int Full = Path == rpWiderWindow ? 3 : 2; Clean.WindowRows != Full)
        ADD_FAILURE() << SetKindNames[Kind] << ", " << ReadPathNames[Path] << ": the window holds " << Clean.WindowRows
                      << " records, not " << Full;
      const std::string Refused =
          Path == rpMasterCancel ? RunStep(File, {TSetKind(Kind), rpPost, raFirst}, 0).Seen : Clean.Seen;
      std::vector<int> Raised;  // IDs already raised on: the first and last read may be one
      for (int Raiser = raFirst; Raiser <= raLast; ++Raiser) {
        const TWindowCase C{TSetKind(Kind), TReadPath(Path), TRaiser(Raiser)};
        const std::vector<int>& Read = Clean.Calculated;
        if (Read.empty() || (Raiser == raSecond && Read.size() < 2)) continue;
        const int RaiseOn = Raiser == raFirst ? Read.front() : Raiser == raSecond ? Read[1] : Read.back();
        if (std::find(Raised.begin(), Raised.end(), RaiseOn) != Raised.end()) continue;
        Raised.push_back(RaiseOn);
        ++Cases;
        const TRun Run = RunStep(File, C, RaiseOn);
        std::string Wrong;
        if (Run.Raised + Run.Reported != 1)
          Wrong += "raised " + std::to_string(Run.Raised) + ", reported " + std::to_string(Run.Reported) + "; ";
        if (Run.Seen != Clean.Seen && Run.Seen != Refused) Wrong += "shows \"" + Run.Seen + "\", without the raise \"" + Clean.Seen + "\"";
        if (!Wrong.empty() && ++Failed <= 30) ADD_FAILURE() << C.Name() << " (ID " << RaiseOn << "): " << Wrong;
      }
    }
  EXPECT_EQ(Failed, 0) << "of " << Cases;
}
