// MemTableZkSharedRecordsTest.cpp - two memory tables over the same records (one shows the
// other's through ExternalMemData, or both a third's): one edits or inserts, the other changes
// the records before it posts or cancels. Every pairing of the two tables' orders, filters and
// master-detail restrictions meets every change: the post reaches the record edited and no
// other, a post of a record deleted meanwhile is refused with nothing changed, and each table's
// current record and bookmarks still name the records they named.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

enum class TSharedLook { Plain, Sorted, Filtered, Detail };
enum class TSharing { EditorShowsChangers, ChangerShowsEditors, BothShowAThird };
enum class TSharedChange { InsertFirst, Append, DeleteAbove, DeleteBelow, DeleteEdited, DeleteMarked, MoveByKey, Empty };

// Each Names array is indexed by the enumerator's value, so its entries must stay in the same
// order as the enumerators of the enum.
const char* CaseName(TSharedLook L) {
  static const char* Names[] = {"plain", "sorted", "filtered", "detail"};
  return Names[static_cast<int>(L)];
}
const char* CaseName(TSharing S) {
  static const char* Names[] = {"editor shows changer's", "changer shows editor's", "both show a third's"};
  return Names[static_cast<int>(S)];
}
const char* CaseName(TSharedChange C) {
  static const char* Names[] = {"insert first", "append",       "delete above", "delete below", "delete edited",
                                "delete marked", "move by key", "empty"};
  return Names[static_cast<int>(C)];
}

// ID -> (GRP, NM): what the records hold, kept by the test beside the tables.
using THeldRecords = std::map<int, std::pair<int, std::string>>;

// IDs 3 and 4 are in group 1 and are not ID 2, so every look shows both records when the case
// starts.
constexpr int EditedId = 3;   // the record the editor edits, or inserts before
constexpr int MarkedId = 4;   // the record the editor's bookmark names
// No record starts with ID 10, and no change adds it (the changes add 0 and 7 and move 1 to 8), so
// the insert can be told apart from every other record.
constexpr int InsertedId = 10;   // the editor's insert

// The name set here appears in the "Record not found" message that the refused post checks.
std::unique_ptr<TMemTableZk> NewSharedTable(const char16_t* TableName) {
  auto T = std::make_unique<TMemTableZk>(nullptr);
  T->SetName(TableName);
  T->FieldDefs()->Add(u"ID", ftInteger);
  T->FieldDefs()->Add(u"GRP", ftInteger);
  T->FieldDefs()->Add(u"NM", ftWideString, 10);
  T->CreateDataSet();
  return T;
}

// Holder owns the records. Model mirrors them so that any table's rows can be checked against what
// the records should be. Master stays on its first record (K 1), so a Detail look shows only GRP
// 1.
struct TSharedScene {
  TSharedScene(TSharing Sharing, TSharedLook EditorLook, TSharedLook ChangerLook) {
    Master = std::make_unique<TMemTableZk>(nullptr);
    Master->FieldDefs()->Add(u"K", ftInteger);
    Master->CreateDataSet();
    Master->AppendRecord({1});
    Master->AppendRecord({2});
    Master->First();
    MasterSource.SetDataSet(Master.get());
    Holder = NewSharedTable(u"HOLDER");
    for (int Id = 1; Id <= 6; ++Id) {
      // IDs 2 and 6 get GRP 2 and the rest get GRP 1, so a Detail table starts with 1, 3, 4, 5 and
      // a Filtered one with 1, 3, 4, 5, 6.
      const int Grp = Id == 2 || Id == 6 ? 2 : 1;
      Holder->AppendRecord({Id, Grp, Utf8ToString("n" + std::to_string(Id))});
      Model[Id] = {Grp, "n" + std::to_string(Id)};
    }
    // Each table over Holder is owned by Showers. The pointer returned is the table itself and not
    // a vector slot, so it stays valid when later push_backs reallocate the vector.
    auto Shower = [&](const char16_t* TableName) {
      Showers.push_back(NewSharedTable(TableName));
      Showers.back()->SetExternalMemData(Holder.get());
      return Showers.back().get();
    };
    // With BothShowAThird both tables are showers (ED and CH), and Holder is neither the editor
    // nor the changer.
    Editor = Sharing == TSharing::ChangerShowsEditors ? Holder.get() : Shower(u"ED");
    Changer = Sharing == TSharing::EditorShowsChangers ? Holder.get() : Shower(u"CH");
    Dress(Editor, EditorLook);
    Dress(Changer, ChangerLook);
  }

  void Dress(TMemTableZk* T, TSharedLook Look) {
    switch (Look) {
      case TSharedLook::Plain: break;
      case TSharedLook::Sorted: T->SetSortOrder(u"ID DESC"); break;
      case TSharedLook::Filtered:
        T->SetFilter(u"ID <> 2");
        T->SetFilteredValue(true);
        break;
      case TSharedLook::Detail:
        T->SetMasterSource(&MasterSource);
        T->SetMasterFields(u"K");
        T->SetDetailFields(u"GRP");
        break;
    }
    // Looks is what ShownInOrder and Expected read, so every table that is checked must pass
    // through Dress.
    Looks[T] = Look;
  }

  // The IDs a table shows, in ID order unless it is sorted (its rows then follow the records'
  // order, which the model does not keep).
  std::vector<int> ShownInOrder(TMemTableZk* T) const {
    std::vector<int> Ids = Shown(T);
    if (Looks.at(T) != TSharedLook::Sorted) std::sort(Ids.begin(), Ids.end());
    return Ids;
  }

  // The IDs a table should show, ordered as ShownInOrder: the model's records its filter or
  // master lets through.
  std::vector<int> Expected(TMemTableZk* T) const {
    std::vector<int> Ids;
    const TSharedLook Look = Looks.at(T);
    // Model is a std::map, so it yields IDs in ascending order. Reversing that order below gives
    // the ID DESC order of a Sorted table.
    for (const auto& [Id, Rec] : Model)
      if ((Look != TSharedLook::Filtered || Id != 2) && (Look != TSharedLook::Detail || Rec.first == 1)) Ids.push_back(Id);
    if (Look == TSharedLook::Sorted) std::reverse(Ids.begin(), Ids.end());
    return Ids;
  }

  // Rows are read from the view in its own order, ID being field 0, with no sort of their own.
  static std::vector<int> Shown(TMemTableZk* T) {
    std::vector<int> Ids;
    TRecordsViewZk* View = T->RecordsView();
    for (int I = 0; I < View->ViewItemsCount(); ++I) Ids.push_back(View->ViewItems(I)->GetDataValue(0, dvvValueZk).AsInteger());
    return Ids;
  }

  // Reads Holder's record list directly, so it sees every record whatever filter, order or master
  // any table applies.
  THeldRecords Held() const {
    THeldRecords Out;
    TRecordsListZk* List = Holder->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) {
      TMemoryRecordZk* R = List->Items(I);
      Out[R->GetDataValue(0, dvvValueZk).AsInteger()] = {R->GetDataValue(1, dvvValueZk).AsInteger(),
                                                          StringToUtf8(VarToStr(R->GetDataValue(2, dvvValueZk)))};
    }
    return Out;
  }

  // The change through the changer, made in the model too.
  void Change(TSharedChange C) {
    // Expects the changer to be in insert or append state already. GRP 1 lets the added record
    // through every look.
    auto Add = [&](int Id) {
      Changer->FieldByName(u"ID")->SetAsInteger(Id);
      Changer->FieldByName(u"GRP")->SetAsInteger(1);
      Changer->FieldByName(u"NM")->SetAsString(u"c");
      Changer->Post();
      Model[Id] = {1, "c"};
    };
    // A failed ASSERT here only leaves the lambda. The caller's HasFatalFailure check stops the
    // test.
    auto DeleteId = [&](int Id) {
      ASSERT_TRUE(Changer->Locate(u"ID", Id, {}));
      Changer->Delete();
      Model.erase(Id);
    };
    switch (C) {
      case TSharedChange::InsertFirst:
        Changer->First();
        Changer->Insert();
        Add(0);
        break;
      case TSharedChange::Append:
        Changer->Append();
        Add(7);
        break;
      // IDs 1, 5, 3 and 4 are all GRP 1 and not 2, so Locate finds them in every look of the
      // changer.
      case TSharedChange::DeleteAbove: DeleteId(1); break;
      case TSharedChange::DeleteBelow: DeleteId(5); break;
      case TSharedChange::DeleteEdited: DeleteId(EditedId); break;
      case TSharedChange::DeleteMarked: DeleteId(MarkedId); break;
      // Renumbering 1 to 8 moves that record from first to last in ID order, or from last to first
      // in a Sorted view, while the record itself stays the same.
      case TSharedChange::MoveByKey:
        ASSERT_TRUE(Changer->Locate(u"ID", 1, {}));
        Changer->Edit();
        Changer->FieldByName(u"ID")->SetAsInteger(8);
        Changer->Post();
        Model[8] = Model[1];
        Model.erase(1);
        break;
      case TSharedChange::Empty:
        Changer->EmptyTable();
        Model.clear();
        break;
    }
  }

  std::unique_ptr<TMemTableZk> Master;
  TDataSource MasterSource{nullptr};
  std::unique_ptr<TMemTableZk> Holder;
  std::vector<std::unique_ptr<TMemTableZk>> Showers;
  TMemTableZk* Editor = nullptr;
  TMemTableZk* Changer = nullptr;
  std::map<TMemTableZk*, TSharedLook> Looks;
  THeldRecords Model;
};

// Returns -1 for an empty table, which happens after the Empty change.
int SharedCurrentId(TDataSet* T) { return T->IsEmpty() ? -1 : T->FieldByName(u"ID")->AsInteger(); }

// The lists are compared as text so that a failed check prints both ID lists.
std::string IdsText(const std::vector<int>& Ids) {
  std::string Out;
  for (int Id : Ids) Out += std::to_string(Id) + " ";
  return Out;
}

TEST(MemTableSharedRecords, AnEditReachesItsRecordWhateverAnotherTableOverTheSameRecordsChanged) {
  const TSharedLook Looks[] = {TSharedLook::Plain, TSharedLook::Sorted, TSharedLook::Filtered, TSharedLook::Detail};
  const TSharing Sharings[] = {TSharing::EditorShowsChangers, TSharing::ChangerShowsEditors, TSharing::BothShowAThird};
  const TSharedChange Changes[] = {TSharedChange::InsertFirst, TSharedChange::Append,    TSharedChange::DeleteAbove, TSharedChange::DeleteBelow,
                             TSharedChange::DeleteEdited, TSharedChange::DeleteMarked, TSharedChange::MoveByKey, TSharedChange::Empty};
  // Runs every combination: 3 sharings × 4 × 4 looks × 8 changes × insert or edit × post or cancel
  // gives 1536 cases, each on a fresh scene.
  for (TSharing Sharing : Sharings)
    for (TSharedLook EditorLook : Looks)
      for (TSharedLook ChangerLook : Looks)
        for (TSharedChange Change : Changes)
          for (bool Insert : {false, true})
            for (bool Post : {true, false}) {
              SCOPED_TRACE(std::string(CaseName(Sharing)) + ", editor " + CaseName(EditorLook) + ", changer " +
                           CaseName(ChangerLook) + ", " + CaseName(Change) + (Insert ? ", insert" : ", edit") +
                           (Post ? ", post" : ", cancel"));
              TSharedScene S(Sharing, EditorLook, ChangerLook);
              TMemTableZk* Ed = S.Editor;
              ASSERT_TRUE(Ed->Locate(u"ID", MarkedId, {}));
              // The bookmark is taken on record 4 before the editor moves onto record 3, the
              // record it edits or inserts before.
              const TBookmark Mark = Ed->Bookmark();
              ASSERT_TRUE(Ed->Locate(u"ID", EditedId, {}));
              // The changer stands on record 6, or on 5 in a Detail look, where 6 (GRP 2) is
              // hidden. Its position after the change is what the post or cancel must not move.
              ASSERT_TRUE(S.Changer->Locate(u"ID", 6 - (ChangerLook == TSharedLook::Detail ? 1 : 0), {}));
              if (Insert) {
                Ed->Insert();
                Ed->FieldByName(u"ID")->SetAsInteger(InsertedId);
                Ed->FieldByName(u"GRP")->SetAsInteger(1);
                Ed->FieldByName(u"NM")->SetAsString(u"i");
              } else {
                Ed->Edit();
                Ed->FieldByName(u"NM")->SetAsString(u"e");
              }
              // The change runs while the editor is still in edit or insert state.
              S.Change(Change);
              // Returning from the test body also ends all the loops.
              if (HasFatalFailure()) return;
              const int ChangerAt = SharedCurrentId(S.Changer);
              const bool EditedHeld = S.Model.count(EditedId) > 0;
              // The editor's RecNo is 1-based and must follow its row. For example, in a plain
              // look after DeleteAbove the rows are 2, 3, 4, 5, 6, so record 3 is at index 1 and
              // RecNo is 2.
              if (!Insert && EditedHeld) {  // still editing: the record's row is the table's
                const std::vector<int> Rows = TSharedScene::Shown(Ed);
                const auto At = std::find(Rows.begin(), Rows.end(), EditedId);
                ASSERT_NE(At, Rows.end());
                EXPECT_EQ(Ed->RecNo(), 1 + (At - Rows.begin()));
              }
              // The edited record was deleted (DeleteEdited or Empty). The post must raise
              // "<name>: Record not found", stay in dsEdit and change no record, and the cancel
              // then ends the edit.
              if (Post && !Insert && !EditedHeld) {
                const THeldRecords Before = S.Held();
                try {
                  Ed->Post();
                  ADD_FAILURE() << "the post of a deleted record went through";
                } catch (const EDatabaseError& E) {
                  EXPECT_EQ(StringToUtf8(E.Message()), StringToUtf8(Ed->Name()) + ": Record not found");
                }
                EXPECT_EQ(Ed->State(), dsEdit);
                EXPECT_EQ(S.Held(), Before);
                Ed->Cancel();
              } else if (Post) {
                // Model is updated before the post so that the comparison below holds only if the
                // post reached exactly this record.
                if (Insert)
                  S.Model[InsertedId] = {1, "i"};
                else
                  S.Model[EditedId].second = "e";
                Ed->Post();
              } else {
                Ed->Cancel();
              }
              EXPECT_EQ(S.Held(), S.Model);
              EXPECT_EQ(IdsText(S.ShownInOrder(Ed)), IdsText(S.Expected(Ed)));
              EXPECT_EQ(IdsText(S.ShownInOrder(S.Changer)), IdsText(S.Expected(S.Changer)));
              // Skipped when the changer is left empty.
              if (ChangerAt >= 0) {
                EXPECT_EQ(SharedCurrentId(S.Changer), ChangerAt) << "the changer's current record moved";
              }
              // After a posted insert the editor stands on the new record. In every other case it
              // stands on record 3 whenever that record still exists, including after a cancelled
              // insert.
              if (Insert && Post) {
                EXPECT_EQ(SharedCurrentId(Ed), InsertedId);
              } else if (EditedHeld) {
                EXPECT_EQ(SharedCurrentId(Ed), EditedId);
              }
              // An insert lands just before the record it was begun on. A Sorted view places ID 10
              // by its order instead, so that look is skipped.
              if (Insert && Post && EditedHeld && EditorLook != TSharedLook::Sorted) {
                const std::vector<int> Rows = TSharedScene::Shown(Ed);
                const auto At = std::find(Rows.begin(), Rows.end(), InsertedId);
                ASSERT_TRUE(At != Rows.end() && At + 1 != Rows.end());
                EXPECT_EQ(At[1], EditedId) << "the insert went elsewhere than before its record";
              }
              // The bookmark must still name record 4. Once that record is gone, the bookmark is
              // invalid and GotoBookmark raises without moving the table.
              if (S.Model.count(MarkedId)) {
                ASSERT_TRUE(Ed->BookmarkValid(Mark));
                Ed->GotoBookmark(Mark);
                EXPECT_EQ(SharedCurrentId(Ed), MarkedId);
              } else {
                EXPECT_FALSE(Ed->BookmarkValid(Mark));
                const int At = SharedCurrentId(Ed);
                EXPECT_THROW(Ed->GotoBookmark(Mark), EDatabaseError);
                EXPECT_EQ(SharedCurrentId(Ed), At) << "a bookmark of a deleted record moved the table";
              }
            }
}

// A chain of details over the root's own records: the root's post tells the views in turn, and
// the first detail, told before the second, moves and makes the second re-read its rows before
// the second is told. The record is shown once by each.
TEST(MemTableSharedRecords, ADetailUnderADetailOverTheSameRecordsShowsAPostedRecordOnce) {
  // Root starts empty. Middle and Lower both show Root's records; Middle selects by ID equal to
  // Root's GRP, and Lower by ID equal to Middle's GRP.
  auto Root = NewSharedTable(u"ROOT");
  TDataSource RootSource(nullptr), MiddleSource(nullptr);
  RootSource.SetDataSet(Root.get());
  std::unique_ptr<TMemTableZk> Middle = NewSharedTable(u"MIDDLE"), Lower = NewSharedTable(u"LOWER");
  MiddleSource.SetDataSet(Middle.get());
  for (auto [Detail, Source] : {std::pair{Middle.get(), &RootSource}, std::pair{Lower.get(), &MiddleSource}}) {
    Detail->SetMasterFields(u"GRP");
    Detail->SetDetailFields(u"ID");
    Detail->SetMasterSource(Source);
    Detail->SetExternalMemData(Root.get());
  }
  // One record with ID 1 and GRP 1 matches at every level, so each table should show exactly that
  // record once.
  Root->Append();
  Root->FieldByName(u"ID")->SetAsInteger(1);
  Root->FieldByName(u"GRP")->SetAsInteger(1);
  Root->Post();
  for (TMemTableZk* T : {Root.get(), Middle.get(), Lower.get()}) {
    EXPECT_EQ(IdsText(TSharedScene::Shown(T)), "1 ") << StringToUtf8(T->Name());
    EXPECT_EQ(T->RecordCount(), 1) << StringToUtf8(T->Name());
  }
}

}  // namespace
