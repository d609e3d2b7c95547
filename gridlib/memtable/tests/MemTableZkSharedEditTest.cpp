// MemTableZkSharedEditTest.cpp - an edit of a detail X while a detail under it, showing the
// records of X's master, edits: that table posts as X's edit begins or as X's key changes, its
// post moves X's master, and X's edit still holds every value set in it. X either follows the
// master before its edit begins (the edit then goes to the row it stands on, or becomes an
// insert when it stands on none) or once its edit has ended.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gridlib/memtable/MemTableDataZk.h"
#include "gridlib/memtable/MemTableDataZkView.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/DataSource.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

// R (the record's own number), K (the key its details select by), M (its master's key), V.
struct TEditRow {
  int R, K, M;
  std::string V;
  bool operator<(const TEditRow& O) const { return R < O.R; }
  bool operator==(const TEditRow& O) const = default;
};

std::ostream& operator<<(std::ostream& Out, const TEditRow& Row) {
  return Out << Row.R << ":" << Row.K << ":" << Row.M << ":" << Row.V;
}

std::unique_ptr<TMemTableZk> MakeTable(const std::vector<TEditRow>& Rows) {
  auto Table = std::make_unique<TMemTableZk>(nullptr);
  Table->FieldDefs()->Add(u"R", ftInteger);
  Table->FieldDefs()->Add(u"K", ftInteger);
  Table->FieldDefs()->Add(u"M", ftInteger);
  Table->FieldDefs()->Add(u"V", ftWideString, 10);
  Table->CreateDataSet();
  for (const TEditRow& Row : Rows) Table->AppendRecord({Row.R, Row.K, Row.M, Utf8ToString(Row.V)});
  Table->First();
  return Table;
}

TEditRow RowOf(TMemoryRecordZk* Rec) {
  auto Int = [Rec](int I) {
    const Variant V = Rec->GetDataValue(I, dvvValueZk);
    return V.IsNull() || V.IsEmpty() ? -1 : V.AsInteger();
  };
  return {Int(0), Int(1), Int(2), StringToUtf8(VarToStr(Rec->GetDataValue(3, dvvValueZk)))};
}

// Root A on its record 1 (K 1); X a detail of A by M; Y a detail of X by M showing A's
// records: under X's record 11 (K 5) it shows A's record 1. Y sets that record's K to 2, which
// moves A's key (X's master values) once Y posts.
struct TSharedEdit {
  std::unique_ptr<TMemTableZk> A, X, Y;
  std::unique_ptr<TDataSource> SourceA, SourceX;

  explicit TSharedEdit(const std::vector<TEditRow>& RowsOfX) {
    A = MakeTable({{1, 1, 5, "a"}, {2, 3, 5, "b"}});
    X = MakeTable(RowsOfX);
    Y = MakeTable({});
    Y->Close();
    Y->SetExternalMemData(A.get());
    SourceA = std::make_unique<TDataSource>(nullptr);
    SourceA->SetDataSet(A.get());
    SourceX = std::make_unique<TDataSource>(nullptr);
    SourceX->SetDataSet(X.get());
    for (TMemTableZk* Detail : {X.get(), Y.get()}) {
      Detail->SetMasterFields(u"K");
      Detail->SetDetailFields(u"M");
    }
    X->SetMasterSource(SourceA.get());
    Y->SetMasterSource(SourceX.get());
    Y->Open();
  }
  ~TSharedEdit() {
    Y.reset();
    X.reset();
    A.reset();
  }

  // Y begins its edit of A's record 1, not posted yet.
  void YEdits() {
    ASSERT_EQ(Y->FieldByName(u"R")->AsInteger(), 1);
    Y->Edit();
    Y->FieldByName(u"K")->SetAsInteger(2);
  }

  static std::set<TEditRow> Held(TMemTableZk* Table) {
    std::set<TEditRow> Out;
    TRecordsListZk* List = Table->MemTableData()->RecordsList();
    for (int I = 0; I < List->Count(); ++I) Out.insert(RowOf(List->Items(I)));
    return Out;
  }
  // X's rows and the rows of its table under A's current key.
  std::set<TEditRow> Shown() const {
    std::set<TEditRow> Out;
    TRecordsViewZk* View = X->RecordsView();
    for (int I = 0; I < View->ViewItemsCount(); ++I) Out.insert(RowOf(View->ViewItems(I)));
    return Out;
  }
  std::set<TEditRow> Selected() const {
    std::set<TEditRow> Out;
    for (const TEditRow& Row : Held(X.get()))
      if (Row.M == A->FieldByName(u"K")->AsInteger()) Out.insert(Row);
    return Out;
  }
};

// X's edit begins: Y posts first, A's key moves to 2, and X follows it before editing.
TEST(MemTableSharedEdit, AnEditBegunAsADetailPostsGoesToTheRowTheTableThenStandsOn) {
  const struct {
    const char* Name;
    std::vector<TEditRow> RowsOfX;
    bool Inserts;  // no row of X is under key 2
  } Cases[] = {
      {"onto another row", {{11, 5, 1, "x"}, {12, 6, 2, "y"}}, false},
      {"onto no row", {{11, 5, 1, "x"}}, true},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TSharedEdit S(Case.RowsOfX);
    S.YEdits();
    S.X->Edit();
    EXPECT_EQ(S.Y->State(), dsBrowse);
    EXPECT_EQ(S.A->FieldByName(u"K")->AsInteger(), 2);
    ASSERT_EQ(S.X->State(), Case.Inserts ? dsInsert : dsEdit);
    if (Case.Inserts) S.X->FieldByName(u"R")->SetAsInteger(13);
    S.X->FieldByName(u"V")->SetAsString(u"e");
    S.X->Post();
    std::set<TEditRow> Expected = {{11, 5, 1, "x"}};
    Expected.insert(Case.Inserts ? TEditRow{13, -1, 2, "e"} : TEditRow{12, 6, 2, "e"});
    EXPECT_EQ(TSharedEdit::Held(S.X.get()), Expected);
    EXPECT_EQ(S.Shown(), S.Selected());
    EXPECT_EQ(S.X->FieldByName(u"V")->AsString(), u"e");
    EXPECT_EQ(TSharedEdit::Held(S.A.get()), (std::set<TEditRow>{{1, 2, 5, "a"}, {2, 3, 5, "b"}}));
  }
}

// X's key changes while it edits: Y follows X's new key and posts, A's key moves to 2, and X
// keeps editing; it follows A once its post or cancel is done.
TEST(MemTableSharedEdit, AKeyTypedAsADetailPostsKeepsTheEditAndFollowsTheMasterAfter) {
  for (const bool Posts : {true, false}) {
    SCOPED_TRACE(Posts ? "posted" : "cancelled");
    TSharedEdit S({{11, 5, 1, "x"}, {12, 6, 2, "y"}});
    S.X->Edit();
    S.YEdits();
    S.X->FieldByName(u"K")->SetAsInteger(7);
    EXPECT_EQ(S.Y->State(), dsBrowse);
    EXPECT_EQ(S.A->FieldByName(u"K")->AsInteger(), 2);
    ASSERT_EQ(S.X->State(), dsEdit);
    S.X->FieldByName(u"V")->SetAsString(u"e");
    if (Posts)
      S.X->Post();
    else
      S.X->Cancel();
    EXPECT_EQ(S.X->State(), dsBrowse);
    const TEditRow Edited = Posts ? TEditRow{11, 7, 1, "e"} : TEditRow{11, 5, 1, "x"};
    EXPECT_EQ(TSharedEdit::Held(S.X.get()), (std::set<TEditRow>{Edited, {12, 6, 2, "y"}}));
    EXPECT_EQ(S.Shown(), S.Selected());
    EXPECT_EQ(S.Shown(), (std::set<TEditRow>{{12, 6, 2, "y"}}));
  }
}

}  // namespace
