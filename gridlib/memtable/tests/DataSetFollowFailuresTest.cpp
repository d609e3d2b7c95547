// DataSetFollowFailuresTest.cpp - a master with three details of different kinds, each through a
// source of its own, one of which fails as it follows: its post is refused as the master opens or
// its key is edited, or its handler raises as it follows a move. Every other detail still shows
// the rows of the master's current record (or the open is refused and all stays as it was), the
// one that failed shows them once its edit ends, and the caller gets the error once.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LinkedSetKinds.h"
#include "platform/controls/DataModule.h"

namespace {

enum TFollowTrigger {
  ftOpen,          // the master opens while the detail edits a row its post cannot store
  ftKeyEdit,       // the master's key is edited while the detail edits such a row
  ftRaisingFollow  // the master moves and the detail's handler raises as it follows
};
const char* const FollowTriggerNames[] = {"the master opens, the detail's post is refused",
                                          "the master's key is edited, the detail's post is refused",
                                          "the master moves, the detail's handler raises as it follows"};

struct TFollowCase {
  TFollowTrigger Trigger;
  TSetKind MasterKind, FailingKind;
  int Place;  // of the failing detail among the master's sources

  std::string Name() const {
    return std::string(FollowTriggerNames[Trigger]) + "; master " + SetKindNames[MasterKind] + ", detail " +
           std::to_string(Place) + " of 3 a " + SetKindNames[FailingKind];
  }
};

// The detail's post is refused: a query's or a driven table's by the file (the ID is another
// row's), a memory table's or an array dataset's by its BeforePost.
void EditARowThatCannotBePosted(TSetKind Kind, TDataSet* Detail) {
  Detail->Locate(u"ID", 1, {});
  Detail->Edit();
  const bool FileRefuses = Kind == skQuery || Kind == skDriven;
  Detail->FieldByName(u"ID")->SetAsInteger(FileRefuses ? 4 : 104);
  if (!FileRefuses) Detail->SetBeforePost([](TDataSet*) { throw Exception(u"запись не сохранить"); });
}

// A handler that runs once the detail has its new rows.
void RaiseAsItFollows(TSetKind Kind, TDataSet* Detail) {
  auto Raise = [](TDataSet*) { throw Exception(u"обработчик отказал"); };
  switch (Kind) {
    case skMemTable:
    case skDriven: Detail->SetAfterRefresh(Raise); break;
    case skQuery: Detail->SetAfterScroll(Raise); break;
    case skArray: Detail->SetAfterOpen(Raise); break;
  }
}

// What a browsing detail shows against the rows of its master's current key: "" when right.
// An array dataset selects for the master's posted values, so it is not asked while the master
// edits.
std::string WrongRows(TDataSet* Master, TSetKind Kind, TDataSet* Detail) {
  if (!Master->Active() || !Detail->Active() || Detail->State() != dsBrowse) return "";
  if (Kind == skArray && Master->State() != dsBrowse) return "";
  // A master on no row (its rows unread after a handler raised) selects none.
  const bool NoRow = Master->FieldByName(u"K")->IsNull();
  const int Key = Master->FieldByName(u"K")->AsInteger();
  // Walked with its controls off: its own details stay where they are, an edit of theirs too.
  std::vector<int> Shown;
  Detail->DisableControls();
  const TBookmark Mark = Detail->Bookmark();
  for (Detail->First(); !Detail->Eof(); Detail->Next()) Shown.push_back(Detail->FieldByName(u"ID")->AsInteger());
  if (!Mark.empty() && Detail->BookmarkValid(Mark)) Detail->GotoBookmark(Mark);
  Detail->EnableControls();
  if (Shown == (NoRow ? std::vector<int>{} : std::vector<int>{Key, Key + 3})) return "";
  std::string Text = std::string(SetKindNames[Kind]) + " under key " + std::to_string(Key) + " shows";
  for (int Id : Shown) Text += " " + std::to_string(Id);
  return Text + "; ";
}

std::string RunFollowCase(TLinkedSetsFile& File, const TFollowCase& C) {
  auto* Module = new TDataModule(nullptr);
  TDataSet* Master = MakeSet(C.MasterKind, Module, File.Conn, nullptr);
  std::vector<TSetKind> Kinds;
  for (int Kind = skMemTable; Kinds.size() < 2; ++Kind)
    if (Kind != C.FailingKind) Kinds.push_back(TSetKind(Kind));
  Kinds.insert(Kinds.begin() + C.Place, C.FailingKind);
  std::vector<TDataSet*> Details;
  for (TSetKind Kind : Kinds) {
    auto* Source = new TDataSource(Module);
    Source->SetDataSet(Master);
    Details.push_back(MakeSet(Kind, Module, File.Conn, Source));
  }
  TDataSet* Failing = Details[C.Place];
  if (C.Trigger != ftOpen) Master->Open();
  for (TDataSet* Detail : Details) Detail->Open();
  if (C.Trigger == ftRaisingFollow)
    RaiseAsItFollows(C.FailingKind, Failing);
  else if (C.Trigger == ftKeyEdit)
    Master->Edit();
  if (C.Trigger != ftRaisingFollow) EditARowThatCannotBePosted(C.FailingKind, Failing);

  int Raised = 0;
  try {
    switch (C.Trigger) {
      case ftOpen: Master->Open(); break;
      case ftKeyEdit: Master->FieldByName(u"K")->SetAsInteger(2); break;
      case ftRaisingFollow: Master->Locate(u"ID", 2, {}); break;
    }
  } catch (const Exception&) {
    ++Raised;
  }
  Failing->SetAfterRefresh(nullptr);
  Failing->SetAfterScroll(nullptr);
  Failing->SetAfterOpen(nullptr);
  std::string Wrong;
  if (Raised != 1) Wrong += "raised " + std::to_string(Raised) + " times; ";
  if (C.Trigger == ftOpen && Master->Active()) Wrong += "the master opened; ";
  auto CheckAll = [&](const char* When) {
    for (std::size_t I = 0; I < Details.size(); ++I)
      if (std::string W = WrongRows(Master, Kinds[I], Details[I]); !W.empty()) Wrong += When + W;
  };
  CheckAll("");
  Failing->SetBeforePost(nullptr);
  Failing->Cancel();
  if (C.Trigger == ftOpen) Master->Open();
  CheckAll("after the detail's edit ends, ");
  delete Module;
  return Wrong;
}

}  // namespace

TEST(DataSetFollowFailures, EveryDetailFollowsWhateverAnotherDetailRaised) {
  TLinkedSetsFile File("follow-failures");
  int Failed = 0, Cases = 0;
  for (const TFollowTrigger Trigger : {ftOpen, ftKeyEdit, ftRaisingFollow})
    for (int MasterKind = skMemTable; MasterKind <= skArray; ++MasterKind)
      for (int FailingKind = skMemTable; FailingKind <= skArray; ++FailingKind)
        for (int Place = 0; Place < 3; ++Place) {
          // An array dataset does not follow an unposted key; a detail failing last keeps no
          // other from a move's notice.
          if (Trigger == ftKeyEdit && FailingKind == skArray) continue;
          if (Trigger == ftRaisingFollow && Place == 2) continue;
          const TFollowCase C{Trigger, TSetKind(MasterKind), TSetKind(FailingKind), Place};
          ++Cases;
          const std::string Wrong = RunFollowCase(File, C);
          if (!Wrong.empty() && ++Failed <= 20) ADD_FAILURE() << C.Name() << ": " << Wrong;
        }
  EXPECT_EQ(Failed, 0) << "of " << Cases;
}

namespace {

// What the master does while a dataset below it edits: only a key edit has the detail follow
// with the edit pending; a cancel or a move has its details leave editing first.
enum TMasterChange { mcKeyEdit, mcCancel, mcMove };
const char* const MasterChangeNames[] = {"its key is edited", "its key edit is cancelled", "it moves"};

// How leaving the edit fails: the post is refused, or it goes through and a handler after it
// raises (once).
enum TLeaveFailure { lfBeforePost, lfAfterPost, lfCalcAfterPost };
const char* const LeaveFailureNames[] = {"BeforePost refuses", "AfterPost raises", "OnCalcFields raises after the post"};

struct TLeaveCase {
  TMasterChange Change;
  TLeaveFailure Failure;
  TSetKind MasterKind, DetailKind;
  bool Deeper;  // the detail's own detail (of the same kind) edits, not the detail

  std::string Name() const {
    return std::string("the master (") + SetKindNames[MasterKind] + ") " + MasterChangeNames[Change] + " as " +
           (Deeper ? "the detail's detail" : "the detail") + " (" + SetKindNames[DetailKind] + ") leaves an edit: " +
           LeaveFailureNames[Failure];
  }
};

void ArmLeaveFailure(TLeaveFailure Failure, TDataSet* Set) {
  auto Once = std::make_shared<bool>(true);
  auto Raise = [Once] {
    if (std::exchange(*Once, false)) throw Exception(u"обработчик отказал");
  };
  switch (Failure) {
    case lfBeforePost: Set->SetBeforePost([](TDataSet*) { throw Exception(u"запись не сохранить"); }); break;
    case lfAfterPost: Set->SetAfterPost([Raise](TDataSet*) { Raise(); }); break;
    case lfCalcAfterPost: ArmOnCalcFields(Set, Raise); break;
  }
}

std::string RunLeaveCase(TLinkedSetsFile& File, const TLeaveCase& C) {
  auto* Module = new TDataModule(nullptr);
  TDataSet* Master = MakeSet(C.MasterKind, Module, File.Conn, nullptr);
  auto* MasterSource = new TDataSource(Module);
  MasterSource->SetDataSet(Master);
  TDataSet* Detail = MakeSet(C.DetailKind, Module, File.Conn, MasterSource);
  auto* DetailSource = new TDataSource(Module);
  DetailSource->SetDataSet(Detail);
  // Under the detail its own detail, selecting the rows of the detail's K: the same rows.
  TDataSet* Deeper = MakeSet(C.DetailKind, Module, File.Conn, DetailSource);
  Master->Open();
  Detail->Open();
  Deeper->Open();
  // The master edits first: its Edit would have the detail leave editing.
  auto NextKey = [Master] { return 1 + Master->FieldByName(u"K")->AsInteger() % 3; };
  if (C.Change != mcMove) Master->Edit();
  if (C.Change == mcCancel) Master->FieldByName(u"K")->SetAsInteger(NextKey());
  // The edit writes a row's ID back as it was: a post the file and the rows always take.
  TDataSet* Editing = C.Deeper ? Deeper : Detail;
  Editing->Edit();
  Editing->FieldByName(u"ID")->SetAsInteger(Editing->FieldByName(u"ID")->AsInteger());
  ArmLeaveFailure(C.Failure, Editing);

  int Raised = 0;
  try {
    switch (C.Change) {
      case mcKeyEdit: Master->FieldByName(u"K")->SetAsInteger(NextKey()); break;
      case mcCancel: Master->Cancel(); break;
      case mcMove: Master->Locate(u"ID", 2, {}); break;
    }
  } catch (const Exception&) {
    ++Raised;
  }
  std::string Wrong;
  // An array dataset does not follow a key before it is posted: its edit stays.
  const bool Left = !(C.Change == mcKeyEdit && C.DetailKind == skArray);
  if (Raised != (Left ? 1 : 0)) Wrong += "raised " + std::to_string(Raised) + " times; ";
  auto CheckBoth = [&](const char* When) {
    // A detail keeps its rows while an edit under it is kept.
    if (Deeper->State() == dsBrowse)
      if (std::string W = WrongRows(Master, C.DetailKind, Detail); !W.empty()) Wrong += When + ("the detail: " + W);
    if (std::string W = WrongRows(Detail, C.DetailKind, Deeper); !W.empty()) Wrong += When + ("its detail: " + W);
  };
  CheckBoth("");
  Editing->SetBeforePost(nullptr);
  Editing->SetOnCalcFields(nullptr);
  Editing->Cancel();
  CheckBoth("after the edit ends, ");
  Master->Cancel();
  CheckBoth("after the master's edit ends, ");
  delete Module;
  return Wrong;
}

}  // namespace

// Leaving the edit raised, but when nothing is left editing (the post went through) the detail
// still follows; a refused post keeps the edit and the rows, until the edit ends.
TEST(DataSetFollowFailures, ADetailWhoseEditEndedRaisingStillFollowsItsMaster) {
  TLinkedSetsFile File("leave-failures");
  int Failed = 0, Cases = 0;
  for (int Change = mcKeyEdit; Change <= mcMove; ++Change)
    for (int Failure = lfBeforePost; Failure <= lfCalcAfterPost; ++Failure)
      for (int MasterKind = skMemTable; MasterKind <= skArray; ++MasterKind)
        for (int DetailKind = skMemTable; DetailKind <= skArray; ++DetailKind)
          for (const bool Deeper : {false, true}) {
            const TLeaveCase C{TMasterChange(Change), TLeaveFailure(Failure), TSetKind(MasterKind),
                               TSetKind(DetailKind), Deeper};
            ++Cases;
            const std::string Wrong = RunLeaveCase(File, C);
            if (!Wrong.empty() && ++Failed <= 20) ADD_FAILURE() << C.Name() << ": " << Wrong;
          }
  EXPECT_EQ(Failed, 0) << "of " << Cases;
}
