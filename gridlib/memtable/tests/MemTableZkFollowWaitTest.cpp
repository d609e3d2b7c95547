// MemTableZkFollowWaitTest.cpp - details whose follow of their master waits: for an edit they
// cannot post, for their own post to end, or for a change being written into records they
// share. Another table's change runs none of those follows, the waiting table's close runs its
// follow once, and a table freed while its follow waits is forgotten.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "KeyedTables.h"
#include "gridlib/memtable/MemTableZk.h"
#include "platform/db/DataSource.h"

namespace {

// The numbers R of the rows a table shows, in order.
std::string ShownRows(TDataSet* T) {
  std::string Out;
  for (T->First(); !T->Eof(); T->Next()) Out += std::to_string(T->FieldByName(u"R")->AsInteger()) + " ";
  return Out;
}

// TOP stands on its record 1 (K 1); its next record is 2 (K 2), onto which it also moves when 1
// is deleted through PLAIN, a table over TOP's records. EDITOR, over TOP's records too, is a
// detail of TOP (by M) or of BETWEEN, TOP's detail over its own records (11 under K 1, 12 under
// K 2).
struct TWaitScene {
  explicit TWaitScene(bool UnderBetween) {
    Top = Add(KeyedTable(u"TOP", {{1, 1, 1}, {2, 2, 1}, {3, 1, 2}, {4, 2, 2}}), nullptr);
    TMemTableZk* Above = Top;
    if (UnderBetween) Between = Above = Add(KeyedTable(u"BETWEEN", {{11, 1, 1}, {12, 2, 2}}), Top);
    Editor = Add(SharingTop(u"EDITOR"), Above);
    Plain = Add(SharingTop(u"PLAIN"), nullptr);
    Other = Add(KeyedTable(u"OTHER", {{21, 0, 0}}), nullptr);
  }
  std::unique_ptr<TMemTableZk> SharingTop(const char16_t* Name) {
    auto T = KeyedTable(Name, {});
    T->Close();
    T->SetExternalMemData(Top);
    return T;
  }
  TMemTableZk* Add(std::unique_ptr<TMemTableZk> T, TMemTableZk* Master) {
    if (Master) {
      T->SetMasterFields(u"K");
      T->SetDetailFields(u"M");
      T->SetMasterSource(SourceOf(Master));
    }
    T->Open();
    Tables.push_back(std::move(T));
    Sources.push_back(std::make_unique<TDataSource>(nullptr));
    Sources.back()->SetDataSet(Tables.back().get());
    return Tables.back().get();
  }
  TDataSource* SourceOf(const TMemTableZk* T) const {
    for (std::size_t I = 0; I < Tables.size(); ++I)
      if (Tables[I].get() == T) return Sources[I].get();
    return nullptr;
  }
  // EDITOR edits record 1, which PLAIN then deletes: the refusal of EDITOR's post comes back,
  // and EDITOR keeps its edit and waits to follow.
  void DeleteUnderTheEdit() {
    ASSERT_TRUE(Editor->Locate(u"R", 1, {}));
    Editor->Edit();
    Editor->FieldByName(u"V")->SetAsString(u"edited");
    ASSERT_TRUE(Plain->Locate(u"R", 1, {}));
    EXPECT_EQ(RaisedMessage([&] { Plain->Delete(); }), Refusal);
    ASSERT_EQ(Editor->State(), dsEdit);
  }
  // A handler frees T: its source stays, with no dataset, for the tables under it.
  void Free(TMemTableZk* T) {
    for (auto& Each : Tables)
      if (Each.get() == T) Each.reset();
  }
  ~TWaitScene() {
    while (!Tables.empty()) {
      Sources.pop_back();
      Tables.pop_back();
    }
  }

  const std::string Refusal = "EDITOR: Record not found";
  std::vector<std::unique_ptr<TMemTableZk>> Tables;
  std::vector<std::unique_ptr<TDataSource>> Sources;
  TMemTableZk *Top = nullptr, *Between = nullptr, *Editor = nullptr, *Plain = nullptr, *Other = nullptr;
};

// A control over a table that runs Heard when the table's rows or record change.
class TFollowWaitControl : public TDataLink {
public:
  explicit TFollowWaitControl(std::function<void()> AHeard) : Heard(std::move(AHeard)) {}
  void RecordChanged(TField*) override {
    if (Heard) std::exchange(Heard, nullptr)();
  }
  std::function<void()> Heard;
};

}  // namespace

// EDITOR keeps its refused edit and waits to follow TOP. A post in a table that has nothing to
// do with it neither raises EDITOR's refusal again nor ends the wait; once the edit is
// cancelled, EDITOR follows.
TEST(MemTableFollowWait, AnotherTablesPostLeavesADetailWaitingForItsEdit) {
  TWaitScene S(false);
  S.DeleteUnderTheEdit();
  S.Other->Edit();
  S.Other->FieldByName(u"V")->SetAsString(u"o");
  EXPECT_EQ(RaisedMessage([&] { S.Other->Post(); }), std::nullopt);
  EXPECT_EQ(S.Editor->State(), dsEdit);
  EXPECT_EQ(S.Editor->FieldByName(u"V")->AsString(), u"edited");
  S.Editor->Cancel();
  EXPECT_EQ(ShownRows(S.Editor), "3 4 ");
}

// A handler of EDITOR's post moves TOP, which EDITOR follows once its post is done, and closes
// EDITOR: the close runs that follow once, though the post is still under way, and the post
// ends there. Opened again, EDITOR shows the rows under TOP's new key.
TEST(MemTableFollowWait, ADetailClosedByAHandlerOfItsPostFollowsOnce) {
  TWaitScene S(false);
  ASSERT_TRUE(S.Editor->Locate(u"R", 1, {}));
  S.Editor->Edit();
  S.Editor->FieldByName(u"V")->SetAsString(u"edited");
  S.Editor->SetBeforePost([&S](TDataSet* D) {
    S.Top->Next();
    D->Close();
  });
  EXPECT_EQ(RaisedMessage([&] { S.Editor->Post(); }), std::nullopt);
  EXPECT_FALSE(S.Editor->Active());
  S.Editor->Open();
  EXPECT_EQ(ShownRows(S.Editor), "3 4 ");
}

// A handler of EDITOR's post moves TOP and begins an edit in UNDER, EDITOR's own detail. Once
// the post is done EDITOR follows TOP, UNDER's edit posted on the way as in any follow: a follow
// that waited for its table's post does not wait for an edit under it as well.
TEST(MemTableFollowWait, ADetailFollowsOnceItsPostIsDoneThoughAnEditUnderItBegan) {
  TWaitScene S(false);
  auto Under = KeyedTable(u"UNDER", {{31, 1, 1}, {32, 1, 2}});
  Under->SetMasterFields(u"K");
  Under->SetDetailFields(u"M");
  TDataSource EditorSource(nullptr);
  EditorSource.SetDataSet(S.Editor);
  Under->SetMasterSource(&EditorSource);
  ASSERT_TRUE(S.Editor->Locate(u"R", 1, {}));
  S.Editor->Edit();
  S.Editor->FieldByName(u"V")->SetAsString(u"edited");
  S.Editor->SetBeforePost([&](TDataSet*) {
    S.Top->Next();
    Under->Edit();
    Under->FieldByName(u"V")->SetAsString(u"u");
  });
  EXPECT_EQ(RaisedMessage([&] { S.Editor->Post(); }), std::nullopt);
  EXPECT_EQ(Under->State(), dsBrowse);
  EXPECT_EQ(S.Editor->FieldByName(u"R")->AsInteger(), 3);
  EXPECT_EQ(TDetailDataLink::PutOffCount(), 0u);
  Under->SetMasterSource(nullptr);
}

// TOP moves as PLAIN deletes its record, and BETWEEN is to follow once the delete is done; a
// control over TOP frees BETWEEN before that, as it hears TOP move. The delete ends with
// BETWEEN forgotten.
TEST(MemTableFollowWait, ADetailFreedBeforeItsTurnToFollowIsForgotten) {
  TWaitScene S(true);
  TFollowWaitControl Control([&S] { S.Free(S.Between); });
  Control.SetDataSource(S.SourceOf(S.Top));
  ASSERT_TRUE(S.Plain->Locate(u"R", 1, {}));
  EXPECT_EQ(RaisedMessage([&] { S.Plain->Delete(); }), std::nullopt);
  EXPECT_EQ(Control.Heard, nullptr);
  EXPECT_EQ(S.Top->FieldByName(u"R")->AsInteger(), 2);
  Control.SetDataSource(nullptr);
}
