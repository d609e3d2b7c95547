// MemTableZkDeleteUnderEditTest.cpp - a record deleted through one table while a detail over
// the same records edits it. The delete moves the table above the detail (its current record
// goes), so the detail has to follow while its record is gone: the delete happens, the detail's
// post is refused with "Record not found" (raised by the delete) and it keeps editing, and the
// tables between it and the table that moved keep their rows until the edit ends, or until the
// editor no longer lies under them. No table shows the deleted record, nor the edit; once the
// edit is cancelled, or the editor closed, freed or linked elsewhere, every table shows the rows
// of its master's key.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "KeyedTables.h"
#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Above the editor: the top table whose records it edits, or a table between them.
enum class TEditorUnder { Top, Between };
// The table the record is deleted through, over the top's records: one with no master, one of
// the top's details, or the editor's own detail.
enum class TDeleter { Plain, TopsDetail, EditorsDetail };

struct TDeleteCase {
  const char* Name;
  TEditorUnder Under;
  TDeleter Deleter;
};

const TDeleteCase DeleteCases[] = {
    {"under the top, deleted by a plain table", TEditorUnder::Top, TDeleter::Plain},
    {"under the top, deleted by another detail of the top", TEditorUnder::Top, TDeleter::TopsDetail},
    {"under the top, deleted by its own detail", TEditorUnder::Top, TDeleter::EditorsDetail},
    {"under a table between, deleted by a plain table", TEditorUnder::Between, TDeleter::Plain},
    {"under a table between, deleted by a detail of the top", TEditorUnder::Between, TDeleter::TopsDetail},
    {"under a table between, deleted by its own detail", TEditorUnder::Between, TDeleter::EditorsDetail},
};

// The top stands on record 1 (K 1) and moves to record 2 (K 2) when 1 goes. The table between
// (its own records) shows 11 under K 1 and 12 under K 2; the editor, over the top's records,
// shows 1 and 2 under K 1, and 3 and 4 under K 2.
struct TDeleteScene {
  explicit TDeleteScene(const TDeleteCase& Case) {
    Top = Add(KeyedTable(u"TOP", {{1, 1, 1}, {2, 2, 1}, {3, 1, 2}, {4, 2, 2}}), nullptr, false);
    TMemTableZk* Above = Top;
    if (Case.Under == TEditorUnder::Between) Above = Add(KeyedTable(u"BETWEEN", {{11, 1, 1}, {12, 2, 2}}), Top, false);
    Editor = Add(KeyedTable(u"EDITOR", {}), Above, true);
    switch (Case.Deleter) {
      case TDeleter::Plain: Deleter = Add(KeyedTable(u"PLAIN", {}), nullptr, true); break;
      case TDeleter::TopsDetail: Deleter = Add(KeyedTable(u"TOPS", {}), Top, true); break;
      case TDeleter::EditorsDetail: Deleter = Add(KeyedTable(u"UNDER", {}), Editor, true); break;
    }
  }

  // A table under Master (by its K), over the top's records when Shares.
  TMemTableZk* Add(std::unique_ptr<TMemTableZk> T, TMemTableZk* Master, bool Shares) {
    if (Shares) {
      T->Close();
      T->SetExternalMemData(Top);
    }
    if (Master) {
      T->SetMasterFields(u"K");
      T->SetDetailFields(u"M");
      T->SetMasterSource(Sources.at(Master).get());
    }
    T->Open();
    auto Source = std::make_unique<TDataSource>(nullptr);
    Source->SetDataSet(T.get());
    Sources[T.get()] = std::move(Source);
    Masters[T.get()] = Master;
    Records[T.get()] = Shares ? Top : T.get();
    Tables.push_back(std::move(T));
    return Tables.back().get();
  }

  // The numbers of the records T holds, or of those it shows.
  static std::set<int> Numbers(TMemTableZk* T, bool Held) {
    std::set<int> Out;
    if (Held) {
      TRecordsListZk* List = T->MemTableData()->RecordsList();
      for (int I = 0; I < List->Count(); ++I) Out.insert(List->Items(I)->GetDataValue(0, dvvValueZk).AsInteger());
    } else {
      TRecordsViewZk* View = T->RecordsView();
      for (int I = 0; I < View->ViewItemsCount(); ++I) Out.insert(View->ViewItems(I)->GetDataValue(0, dvvValueZk).AsInteger());
    }
    return Out;
  }

  // The records T holds under its master's current key, all of them when it has no master.
  std::set<int> Selected(TMemTableZk* T) const {
    TMemTableZk* Master = Masters.at(T);
    std::set<int> Out;
    TRecordsListZk* List = Records.at(T)->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
      TMemoryRecordZk* Rec = List->Items(I);
      if (!Master || Rec->GetDataValue(2, dvvValueZk).AsInteger() == Master->FieldByName(u"K")->AsInteger())
        Out.insert(Rec->GetDataValue(0, dvvValueZk).AsInteger());
    }
    return Out;
  }

  // Whether T is the editor's master through any number of levels.
  bool AboveEditor(TMemTableZk* T) const {
    for (TMemTableZk* Up = Editor ? Masters.at(Editor) : nullptr; Up; Up = Masters.at(Up))
      if (Up == T) return true;
    return false;
  }

  // Every browsing table (but those above the editor, while it edits, and those whose master is
  // closed or gone) shows its rows.
  void ExpectShown(const char* When) const {
    for (const auto& T : Tables) {
      if (T->State() != dsBrowse || (Editor && Editor->State() == dsEdit && AboveEditor(T.get()))) continue;
      // No key to select by.
      if (MasterGone.count(T.get()) || (Masters.at(T.get()) && !Masters.at(T.get())->Active())) continue;
      EXPECT_EQ(Numbers(T.get(), false), Selected(T.get())) << StringToUtf8(T->Name()) << " " << When;
    }
  }

  // T goes; its details, left with no master, are no longer checked.
  void Free(TMemTableZk* T) {
    std::erase_if(Tables, [T](const std::unique_ptr<TMemTableZk>& Each) { return Each.get() == T; });
    for (auto& [Detail, Master] : Masters)
      if (Master == T) {
        Master = nullptr;
        MasterGone.insert(Detail);
      }
    Masters.erase(T);
    Records.erase(T);
    if (Editor == T) Editor = nullptr;
  }

  std::vector<std::unique_ptr<TMemTableZk>> Tables;
  std::map<TMemTableZk*, std::unique_ptr<TDataSource>> Sources;
  std::map<TMemTableZk*, TMemTableZk*> Masters;
  std::map<TMemTableZk*, TMemTableZk*> Records;  // the table whose records each one shows
  std::set<TMemTableZk*> MasterGone;
  TMemTableZk* Top = nullptr;
  TMemTableZk* Editor = nullptr;
  TMemTableZk* Deleter = nullptr;
};

// How the refused edit ends: the tables above the editor then follow their masters.
enum class TEditEnd { Cancel, Close, Free };
const char* const EndNames[] = {"cancelled", "closed", "freed"};

void DeleteUnderEdit(const TDeleteCase& Case, TEditEnd End) {
  TDeleteScene S(Case);
  const std::string Refusal = "EDITOR: Record not found";
  ASSERT_TRUE(S.Editor->Locate(u"R", 1, {}));
  S.Editor->Edit();
  S.Editor->FieldByName(u"V")->SetAsString(u"edited");
  ASSERT_TRUE(S.Deleter->Locate(u"R", 1, {}));

  // The delete is done; the editor's post, as it follows, is refused, and that is raised.
  EXPECT_EQ(RaisedMessage([&] { S.Deleter->Delete(); }), Refusal);
  EXPECT_EQ(TDeleteScene::Numbers(S.Top, true), (std::set<int>{2, 3, 4}));
  EXPECT_EQ(S.Top->FieldByName(u"R")->AsInteger(), 2);
  S.ExpectShown("after the delete");
  ASSERT_EQ(S.Editor->State(), dsEdit);

  EXPECT_EQ(RaisedMessage([&] { S.Editor->Post(); }), Refusal);
  EXPECT_EQ(S.Editor->State(), dsEdit);
  EXPECT_EQ(TDeleteScene::Numbers(S.Top, true), (std::set<int>{2, 3, 4}));
  S.ExpectShown("after the refused post");

  switch (End) {
    case TEditEnd::Cancel:
      S.Editor->Cancel();
      EXPECT_EQ(TDeleteScene::Numbers(S.Editor, false), (std::set<int>{3, 4}));
      break;
    case TEditEnd::Close: S.Editor->Close(); break;
    case TEditEnd::Free: S.Free(S.Editor); break;
  }
  S.ExpectShown("once the edit ended");
}

TEST(MemTableDeleteUnderEdit, TheDeleteHappensAndTheDetailsEditOfItIsRefusedWithNothingStale) {
  for (const TDeleteCase& Case : DeleteCases)
    for (TEditEnd End : {TEditEnd::Cancel, TEditEnd::Close, TEditEnd::Free}) {
      SCOPED_TRACE(std::string(Case.Name) + ", the edit " + EndNames[static_cast<int>(End)]);
      DeleteUnderEdit(Case, End);
    }
}

// How the editor stops lying under the table between while its edit is refused.
enum class TMovedAway { UnderTheTop, WithNoMaster, ItsSourceFreed };
const char* const MovedNames[] = {"linked under the top", "left with no master", "its master's source freed"};

// TOP (1 under K 1, 2 under K 2) is the master of BETWEEN (11 under K 1, 12 under K 2), the
// master of SIDE (21 and 22, under K 1 and K 2). The editor, under BETWEEN, edits a record of
// TOP's or of SIDE's, which a plain table over the same records deletes; then TOP goes to K 2,
// and BETWEEN, which cannot leave its rows while the edit under it is refused, keeps them. Once
// the editor no longer lies under BETWEEN (still reading SIDE's records, when it shows them)
// BETWEEN and SIDE show the rows of TOP's K 2, with the edit still refused. With OtherInserts,
// OTHER, another detail of BETWEEN, begins an insert while BETWEEN waits: an edit that can be
// posted, which BETWEEN posts as it follows once the refused edit has left it.
void EditorMovedAway(bool OverSide, TMovedAway Moved, bool OtherInserts) {
  auto Top = KeyedTable(u"TOP", {{1, 1, 1}, {2, 2, 1}});
  auto Between = KeyedTable(u"BETWEEN", {{11, 1, 1}, {12, 2, 2}});
  auto Side = KeyedTable(u"SIDE", {{21, 1, 1}, {22, 1, 2}});
  auto Editor = KeyedTable(u"EDITOR", {});
  auto Plain = KeyedTable(u"PLAIN", {});
  auto Other = KeyedTable(u"OTHER", {});
  auto TopSource = std::make_unique<TDataSource>(nullptr);
  auto BetweenSource = std::make_unique<TDataSource>(nullptr);
  TopSource->SetDataSet(Top.get());
  BetweenSource->SetDataSet(Between.get());
  TMemTableZk* Records = OverSide ? Side.get() : Top.get();
  for (TMemTableZk* Shares : {Editor.get(), Plain.get()}) {
    Shares->Close();
    Shares->SetExternalMemData(Records);
    Shares->Open();
  }
  for (auto [Detail, Source] : {std::pair{Between.get(), TopSource.get()}, {Side.get(), BetweenSource.get()},
                                {Editor.get(), BetweenSource.get()},
                                {Other.get(), BetweenSource.get()}}) {
    Detail->SetMasterFields(u"K");
    Detail->SetDetailFields(u"M");
    Detail->SetMasterSource(Source);
  }
  const std::optional<std::string> Refusal = "EDITOR: Record not found";
  auto RefusedOrNothing = [&](const std::function<void()>& Step) {
    const std::optional<std::string> Error = RaisedMessage(Step);
    if (Error) {
      EXPECT_EQ(Error, Refusal);
    }
  };

  // Over TOP's records the delete moves TOP; over SIDE's, TOP's key is changed. (A move, or an
  // edit begun, would post the editor's edit first, and TOP would stay where it is.)
  if (OverSide) Top->Edit();
  const int R = OverSide ? 21 : 1;
  ASSERT_TRUE(Editor->Locate(u"R", R, {}));
  Editor->Edit();
  Editor->FieldByName(u"V")->SetAsString(u"edited");
  ASSERT_TRUE(Plain->Locate(u"R", R, {}));
  RefusedOrNothing([&] { Plain->Delete(); });
  if (OverSide) {
    RefusedOrNothing([&] { Top->FieldByName(u"K")->SetAsInteger(2); });
    RefusedOrNothing([&] { Top->Post(); });
  }
  ASSERT_EQ(Top->FieldByName(u"K")->AsInteger(), 2);
  EXPECT_EQ(TDeleteScene::Numbers(Between.get(), false), (std::set<int>{11})) << "while the edit is under it";
  if (OtherInserts) {
    Other->Insert();
    Other->FieldByName(u"R")->SetAsInteger(31);
    Other->FieldByName(u"K")->SetAsInteger(1);
    Other->FieldByName(u"M")->SetAsInteger(1);
  }

  switch (Moved) {
    case TMovedAway::UnderTheTop: RefusedOrNothing([&] { Editor->SetMasterSource(TopSource.get()); }); break;
    case TMovedAway::WithNoMaster: RefusedOrNothing([&] { Editor->SetMasterSource(nullptr); }); break;
    case TMovedAway::ItsSourceFreed: RefusedOrNothing([&] { BetweenSource.reset(); }); break;
  }
  EXPECT_EQ(Editor->State(), dsEdit);
  EXPECT_EQ(TDeleteScene::Numbers(Between.get(), false), (std::set<int>{12}));
  if (BetweenSource) {
    EXPECT_EQ(TDeleteScene::Numbers(Side.get(), false), (std::set<int>{22}));
  }
  if (OtherInserts && BetweenSource) {
    EXPECT_EQ(Other->State(), dsBrowse);
    EXPECT_EQ(TDeleteScene::Numbers(Other.get(), true), (std::set<int>{31}));
    EXPECT_EQ(TDeleteScene::Numbers(Other.get(), false), (std::set<int>{}));
  }
  Editor->Cancel();
  EXPECT_EQ(TDeleteScene::Numbers(Between.get(), false), (std::set<int>{12}));
  EXPECT_EQ(TDetailDataLink::PutOffCount(), 0u);
}

TEST(MemTableDeleteUnderEdit, ATableWaitingForARefusedEditUnderItFollowsOnceTheEditorIsLinkedElsewhere) {
  for (bool OverSide : {false, true})
    for (TMovedAway Moved : {TMovedAway::UnderTheTop, TMovedAway::WithNoMaster, TMovedAway::ItsSourceFreed})
      for (bool OtherInserts : {false, true}) {
        SCOPED_TRACE(std::string("the editor over ") + (OverSide ? "SIDE's" : "TOP's") + " records, " +
                     MovedNames[static_cast<int>(Moved)] + (OtherInserts ? ", another detail inserting" : ""));
        EditorMovedAway(OverSide, Moved, OtherInserts);
      }
}

}  // namespace
