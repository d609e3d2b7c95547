// MemTableZkSharedPostTest.cpp - a detail showing the records of a table above it (its master,
// or its master's master, by ExternalMemData) stores what it posts once: the table above moves
// as the post changes its records, and the detail follows that move only once its post, cancel
// or delete is done, whether it posts by itself, for its master's own post or for a move of
// its master, or while a handler of its post moves the master.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

// R (the record's own number), K (the key its details select by), M (its master's key).
struct TSharedRow {
  int R, K, M;
};

std::unique_ptr<TMemTableZk> MakeSharedTable(const std::vector<TSharedRow>& Rows) {
  auto Table = std::make_unique<TMemTableZk>(nullptr);
  Table->FieldDefs()->Add(u"R", ftInteger);
  Table->FieldDefs()->Add(u"K", ftInteger);
  Table->FieldDefs()->Add(u"M", ftInteger);
  Table->CreateDataSet();
  for (const TSharedRow& Row : Rows) Table->AppendRecord({Row.R, Row.K, Row.M});
  Table->First();
  return Table;
}

// Root A; B a detail of A over its own records; D a detail of A (Over == "master") or of B
// (Over == "master's master") showing A's records, each row under its master's K by M.
struct TShared {
  std::unique_ptr<TMemTableZk> A, B, D;
  std::unique_ptr<TDataSource> SourceA, SourceB;
  int Posts = 0, AfterPosts = 0;

  explicit TShared(bool UnderB) {
    // A stands on its third row (K 1); a row inserted before it shifts it onto the second
    // (K 3), a row deleted before it onto the fourth (K 2).
    A = MakeSharedTable({{1, 2, 1}, {2, 3, 1}, {3, 1, 1}, {4, 2, 3}});
    B = MakeSharedTable({{11, 1, 1}, {12, 1, 1}, {13, 3, 3}});
    D = MakeSharedTable({});
    D->Close();
    D->SetExternalMemData(A.get());
    SourceA = std::make_unique<TDataSource>(nullptr);
    SourceA->SetDataSet(A.get());
    SourceB = std::make_unique<TDataSource>(nullptr);
    SourceB->SetDataSet(B.get());
    for (TMemTableZk* Detail : {B.get(), D.get()}) {
      Detail->SetMasterFields(u"K");
      Detail->SetDetailFields(u"M");
    }
    B->SetMasterSource(SourceA.get());
    D->SetMasterSource(UnderB ? SourceB.get() : SourceA.get());
    D->Open();
    A->SetRecNo(3);
    D->SetBeforePost([this](TDataSet*) { ++Posts; });
    D->SetAfterPost([this](TDataSet*) { ++AfterPosts; });
  }
  ~TShared() {
    D.reset();
    B.reset();
    A.reset();
  }
  TDataSet* Master() const { return D->MasterSource()->DataSet(); }

  std::vector<int> Held() const {
    std::vector<int> Out;
    TRecordsListZk* List = A->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) Out.push_back(List->Items(I)->GetDataValue(0, dvvValueZk).AsInteger());
    return Out;
  }
  // D's rows and the rows of A's records under its master's current key, both by R.
  std::set<int> Shown() const {
    std::set<int> Out;
    TRecordsViewZk* View = D->RecordsView();
    for (int I = 0; I < View->ViewItemsCount(); ++I) Out.insert(View->ViewItems(I)->GetDataValue(0, dvvValueZk).AsInteger());
    return Out;
  }
  std::set<int> Selected() const {
    std::set<int> Out;
    const int Key = Master()->FieldByName(u"K")->AsInteger();
    TRecordsListZk* List = A->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I)
      if (List->Items(I)->GetDataValue(2, dvvValueZk).AsInteger() == Key)
        Out.insert(List->Items(I)->GetDataValue(0, dvvValueZk).AsInteger());
    return Out;
  }
};

// What D does before the post, or instead of it (Delete: its first row, before A's).
enum class TChange { Insert, Append, EditKey, Delete };
// How the post comes about.
enum class TPostBy { Itself, MastersPost, MasterMoves, MasterMovedBeforePost };

struct TPostCase {
  const char* Name;
  bool UnderB;
  TChange Change;
  TPostBy By;
};

const TPostCase PostCases[] = {
    {"insert, posted", false, TChange::Insert, TPostBy::Itself},
    {"append, posted", false, TChange::Append, TPostBy::Itself},
    {"edit of the master's own key, posted", false, TChange::EditKey, TPostBy::Itself},
    {"insert, the master moves", false, TChange::Insert, TPostBy::MasterMoves},
    {"edit of the master's own key, the master moves", false, TChange::EditKey, TPostBy::MasterMoves},
    {"insert, the master moves in BeforePost", false, TChange::Insert, TPostBy::MasterMovedBeforePost},
    {"edit, the master moves in BeforePost", false, TChange::EditKey, TPostBy::MasterMovedBeforePost},
    {"delete", false, TChange::Delete, TPostBy::Itself},
    {"over the root: delete", true, TChange::Delete, TPostBy::Itself},
    {"over the root: insert, posted", true, TChange::Insert, TPostBy::Itself},
    {"over the root: append, posted", true, TChange::Append, TPostBy::Itself},
    {"over the root: edit of the root's key, posted", true, TChange::EditKey, TPostBy::Itself},
    {"over the root: insert, the master's own post", true, TChange::Insert, TPostBy::MastersPost},
    {"over the root: edit, the master's own post", true, TChange::EditKey, TPostBy::MastersPost},
    {"over the root: insert, the root moves", true, TChange::Insert, TPostBy::MasterMoves},
    {"over the root: insert, the master moves in BeforePost", true, TChange::Insert,
     TPostBy::MasterMovedBeforePost},
};

void PostOnce(const TPostCase& Case) {
    TShared S(Case.UnderB);
    const std::vector<int> Before = S.Held();
    ASSERT_FALSE(S.D->IsEmpty());
    if (Case.UnderB) {
      // Before D's change: a master entering editing posts its details first.
      S.B->Edit();
      S.B->FieldByName(u"K")->SetAsInteger(1);  // no change of key: B's post alone moves nothing
    }
    int Stored = 0;
    switch (Case.Change) {
      case TChange::Insert:
      case TChange::Append:
        Stored = 100;
        if (Case.Change == TChange::Insert)
          S.D->Insert();
        else
          S.D->Append();
        S.D->FieldByName(u"R")->SetAsInteger(Stored);
        S.D->FieldByName(u"K")->SetAsInteger(2);
        break;
      case TChange::EditKey:
        // The record A stands on, shown by D under it (K = M = 1): its K changes under A.
        ASSERT_TRUE(S.D->Locate(u"R", 3, {}));
        Stored = 3;
        S.D->Edit();
        S.D->FieldByName(u"K")->SetAsInteger(3);
        break;
      case TChange::Delete:
        Stored = S.D->FieldByName(u"R")->AsInteger();
        S.D->Delete();
        break;
    }
    switch (Case.By) {
      case TPostBy::Itself:
        if (Case.Change != TChange::Delete) S.D->Post();
        break;
      case TPostBy::MastersPost: S.B->Post(); break;
      case TPostBy::MasterMoves: S.A->Next(); break;
      case TPostBy::MasterMovedBeforePost:
        S.D->SetBeforePost([&S](TDataSet*) {
          ++S.Posts;
          S.A->Next();
        });
        S.D->Post();
        break;
    }
    if (S.B->State() != dsBrowse) S.B->Post();
    std::vector<int> Expected = Before;
    if (Case.Change == TChange::Insert || Case.Change == TChange::Append) Expected.push_back(Stored);
    if (Case.Change == TChange::Delete) std::erase(Expected, Stored);
    std::vector<int> Held = S.Held();
    std::sort(Held.begin(), Held.end());
    std::sort(Expected.begin(), Expected.end());
    EXPECT_EQ(Held, Expected);
    const int Posts = Case.Change == TChange::Delete ? 0 : 1;
    EXPECT_EQ(S.Posts, Posts);
    EXPECT_EQ(S.AfterPosts, Posts);
    EXPECT_EQ(S.D->State(), dsBrowse);
    EXPECT_EQ(S.Shown(), S.Selected());
    // Unless the master was moved on purpose, the detail stays on the record it stored.
    if (S.Shown().count(Stored) && (Case.By == TPostBy::Itself || Case.By == TPostBy::MastersPost)) {
      EXPECT_EQ(S.D->FieldByName(u"R")->AsInteger(), Stored);
    }
}

TEST(MemTableSharedPost, ADetailOverRecordsAboveItStoresItsPostOnceAndFollowsAfter) {
  for (const TPostCase& Case : PostCases) {
    SCOPED_TRACE(Case.Name);
    try {
      PostOnce(Case);
    } catch (const Exception& E) {
      ADD_FAILURE() << "raised " << StringToUtf8(E.Message());
    }
  }
}

// A master moved by a handler of a change that then fails is followed once the detail browses
// again: at once after a refused delete, after the cancel that ends a refused post, every time.
TEST(MemTableSharedPost, AMasterMovedBeforeARefusedChangeIsFollowedOnceTheDetailBrowses) {
  auto MoveAndRefuse = [](TShared& S) {
    return [&S](TDataSet*) {
      S.A->Next();  // onto K 2, whose rows are none
      throw Exception(u"refused");
    };
  };
  TShared Deleting(false);
  Deleting.D->SetBeforeDelete(MoveAndRefuse(Deleting));
  EXPECT_THROW(Deleting.D->Delete(), Exception);
  EXPECT_EQ(Deleting.D->State(), dsBrowse);
  EXPECT_EQ(Deleting.Held().size(), 4u);
  EXPECT_EQ(Deleting.Shown(), Deleting.Selected());

  // Twice: a follow once put off and run leaves the detail ready to wait again.
  TShared Posting(false);
  Posting.D->SetBeforePost([&Posting](TDataSet*) {
    if (Posting.A->RecNo() == 3)
      Posting.A->Prior();  // onto K 3: D shows record 4
    else
      Posting.A->Next();  // back onto K 1: records 1, 2, 3
    throw Exception(u"refused");
  });
  for (int Round = 1; Round <= 2; ++Round) {
    SCOPED_TRACE(Round);
    Posting.D->Edit();
    Posting.D->FieldByName(u"K")->SetAsInteger(3);
    EXPECT_THROW(Posting.D->Post(), Exception);
    EXPECT_EQ(Posting.D->State(), dsEdit);
    Posting.D->Cancel();
    EXPECT_EQ(Posting.Shown(), Posting.Selected());
  }
}

// A detail freed while it waits to follow (a handler moved its master, then refused its post)
// leaves no waiting link behind: the changes other datasets end afterwards meet none, and the
// detail still over the master follows it.
TEST(MemTableSharedPost, ADetailFreedWhileItWaitsToFollowLeavesNoLinkBehind) {
  const struct {
    const char* Name;
    std::function<void(TShared&)> End;
  } Ends[] = {
      {"the master posts",
       [](TShared& S) {
         S.A->Edit();
         S.A->FieldByName(u"M")->SetAsInteger(9);
         S.A->Post();
       }},
      {"the master deletes", [](TShared& S) { S.A->Delete(); }},
      {"the other detail cancels",
       [](TShared& S) {
         S.B->Edit();
         S.B->Cancel();
       }},
  };
  auto RowsOfB = [](const TShared& S) {
    std::set<int> Shown, Selected;
    const int Key = S.A->FieldByName(u"K")->AsInteger();
    for (S.B->First(); !S.B->Eof(); S.B->Next()) Shown.insert(S.B->FieldByName(u"R")->AsInteger());
    TRecordsListZk* List = S.B->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I)
      if (List->Items(I)->GetDataValue(2, dvvValueZk).AsInteger() == Key)
        Selected.insert(List->Items(I)->GetDataValue(0, dvvValueZk).AsInteger());
    return std::make_pair(Shown, Selected);
  };
  for (const auto& End : Ends) {
    SCOPED_TRACE(End.Name);
    TShared S(false);
    S.D->Edit();
    S.D->FieldByName(u"K")->SetAsInteger(3);
    S.D->SetBeforePost([&S](TDataSet*) {
      S.A->Next();
      throw Exception(u"refused");
    });
    EXPECT_THROW(S.D->Post(), Exception);
    ASSERT_EQ(TDetailDataLink::PutOffCount(), 1u);
    S.D.reset();
    EXPECT_EQ(TDetailDataLink::PutOffCount(), 0u);
    End.End(S);
    const auto [Shown, Selected] = RowsOfB(S);
    EXPECT_EQ(Shown, Selected);
  }
}

}  // namespace
