// MemTableZkTreeModelTest.cpp - a tree-mode table's rows against a model of the tree kept apart
// from it (each record under the record of its parent key, siblings in the view's order, a
// filter showing the path to each matching record), through appends, deletes and edits of the
// sort field and the parent key.
#include "gridlib/memtable/MemTableZk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gridlib/memtable/MemTableDataZkView.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

using TRows = std::vector<std::pair<int, int>>;  // each row's ID and level

TRows TreeRows(TMemTableZk& T) {
  TMemoryTreeListZk* Tree = T.RecordsView()->MemoryTreeList();
  TRows Rows;
  for (int I = 0; I < Tree->VisibleCount(); ++I) {
    TMemRecViewZk* Node = Tree->GetVisibleNode(I);
    Rows.emplace_back(Node->Rec()->GetDataValue(0, dvvValueZk).AsInteger(), Node->Level());
  }
  return Rows;
}

void MakeTable(TMemTableZk& T, bool FullBuildCheck = false) {
  T.FieldDefs()->Add(u"ID", ftInteger);
  T.FieldDefs()->Add(u"PARENT_ID", ftInteger);
  T.FieldDefs()->Add(u"NM", ftWideString, 20);
  T.CreateDataSet();
  T.TreeList()->SetKeyFieldName(u"ID");
  T.TreeList()->SetRefParentFieldName(u"PARENT_ID");
  T.TreeList()->SetFullBuildCheck(FullBuildCheck);
  T.TreeList()->SetDefaultNodeExpanded(true);
  T.TreeList()->SetActive(true);
}

// The records by ID (IDs given in records-list order), each under the record its parent key
// names when there is one; filtered on NM <> 'в'.
struct TModel {
  struct TRec {
    std::optional<int> Parent;
    std::u16string Name;
  };
  std::map<int, TRec> Recs;
  bool Sorted = false;
  bool Filtered = false;

  bool Has(std::optional<int> Id) const { return Id && Recs.count(*Id); }
  std::vector<int> Children(std::optional<int> Of) const {
    std::vector<int> Ids;
    for (const auto& [Id, R] : Recs)
      if (Has(R.Parent) ? Of && *R.Parent == *Of : !Of) Ids.push_back(Id);
    if (Sorted)
      std::stable_sort(Ids.begin(), Ids.end(), [&](int A, int B) { return Recs.at(A).Name < Recs.at(B).Name; });
    return Ids;
  }
  bool Shown(int Id) const {
    if (!Filtered || Recs.at(Id).Name != u"в") return true;
    const std::vector<int> Kids = Children(Id);
    return std::any_of(Kids.begin(), Kids.end(), [&](int C) { return Shown(C); });
  }
  void Rows(std::optional<int> Of, int Level, TRows& Out) const {
    for (int Id : Children(Of))
      if (Shown(Id)) {
        Out.emplace_back(Id, Level);
        Rows(Id, Level + 1, Out);
      }
  }
  TRows Rows() const {
    TRows Out;
    Rows(std::nullopt, 1, Out);
    return Out;
  }
  // Whether Parent is Id itself or hangs below it.
  bool Loop(int Id, std::optional<int> Parent) const {
    for (std::optional<int> P = Parent; Has(P); P = Recs.at(*P).Parent)
      if (*P == Id) return true;
    return false;
  }
};

struct TModelCase {
  const char16_t* Order;  // "NM, ID" or none (records-list order, the IDs' order here)
  bool Filtered;
  bool FullBuildCheck;
};

TEST(MemTableTreeModel, SortFieldAndParentEditsGiveTheModelsRows) {
  const TModelCase Cases[] = {
      {u"NM, ID", false, false}, {u"NM, ID", true, false}, {u"NM, ID", true, true},
      {u"", true, false},        {u"", false, true},
  };
  const char16_t* Names[] = {u"а", u"б", u"в", u"г", u"д"};
  for (const TModelCase& C : Cases)
    for (unsigned Seed : {1u, 2u, 3u}) {
      SCOPED_TRACE(StringToUtf8(String(C.Order)) + (C.Filtered ? " filtered" : "") +
                   (C.FullBuildCheck ? " full-build-check" : "") + " seed " + std::to_string(Seed));
      TMemTableZk T(nullptr);
      MakeTable(T, C.FullBuildCheck);
      T.SetSortOrder(C.Order);
      if (C.Filtered) {
        T.SetFilter(u"NM <> 'в'");
        T.SetFilteredValue(true);
      }
      TModel M;
      M.Sorted = String(C.Order) != u"";
      M.Filtered = C.Filtered;
      std::mt19937 Random(Seed);
      int NextId = 1;
      auto AnyName = [&] { return std::u16string(Names[Random() % 5]); };
      // A record there, mostly; sometimes none, or one deleted.
      auto AnyParent = [&]() -> std::optional<int> {
        const unsigned R = Random() % 8;
        if (R == 0 || NextId == 1) return std::nullopt;
        return 1 + static_cast<int>(Random() % static_cast<unsigned>(NextId - 1));
      };
      auto SetParent = [&](std::optional<int> P) {
        T.FieldByName(u"PARENT_ID")->SetAsVariant(P ? Variant(*P) : Variant::MakeNull());
      };
      for (int Step = 0; Step < 300; ++Step) {
        const unsigned Op = Random() % 10;
        std::string What;
        if (Op < 4 || T.RecordCount() == 0) {
          What = "append";
          const std::optional<int> Parent = AnyParent();
          const int Id = NextId++;
          const std::u16string Name = AnyName();
          T.Append();
          T.FieldByName(u"ID")->SetAsInteger(Id);
          SetParent(Parent);
          T.FieldByName(u"NM")->SetAsString(String(Name));
          T.Post();
          M.Recs[Id] = {Parent, Name};
        } else {
          T.SetRecNo(1 + static_cast<int>(Random() % static_cast<unsigned>(T.RecordCount())));
          const int Id = T.FieldByName(u"ID")->AsInteger();
          if (Op < 5) {
            What = "delete " + std::to_string(Id);
            T.Delete();
            M.Recs.erase(Id);
          } else {
            TModel::TRec New = M.Recs.at(Id);
            if (Op < 8) New.Name = AnyName();
            if (Op >= 7) New.Parent = AnyParent();
            What = "edit " + std::to_string(Id);
            T.Edit();
            T.FieldByName(u"NM")->SetAsString(String(New.Name));
            bool Refused = false;
            try {  // a loop is refused as the field is set
              SetParent(New.Parent);
              T.Post();
            } catch (const Exception&) {
              Refused = true;
              T.Cancel();
            }
            ASSERT_EQ(Refused, M.Loop(Id, New.Parent)) << "step " << Step << " " << What;
            if (!Refused) M.Recs[Id] = New;
          }
        }
        ASSERT_EQ(TreeRows(T), M.Rows()) << "step " << Step << " " << What;
      }
    }
}

// The two faults the random model found first, as they were seen.
TEST(MemTableTreeModel, EditedSortFieldMovesTheNodeAmongItsSiblings) {
  TMemTableZk T(nullptr);
  MakeTable(T);
  T.SetSortOrder(u"NM");
  T.AppendRecord({1, Variant::MakeNull(), String(u"корень")});
  T.AppendRecord({2, 1, String(u"б")});
  T.AppendRecord({3, 1, String(u"в")});
  T.AppendRecord({4, 1, String(u"г")});
  T.Last();
  T.Edit();
  T.FieldByName(u"NM")->SetAsString(u"а");
  T.Post();
  EXPECT_EQ(TreeRows(T), (TRows{{1, 1}, {4, 2}, {2, 2}, {3, 2}}));
  // A child added afterwards is placed by a search over siblings in order.
  T.AppendRecord({5, 1, String(u"бб")});
  EXPECT_EQ(TreeRows(T), (TRows{{1, 1}, {4, 2}, {2, 2}, {5, 2}, {3, 2}}));
}

TEST(MemTableTreeModel, ParentLeftByItsOnlyMatchingChildIsHidden) {
  TMemTableZk T(nullptr);
  MakeTable(T);
  T.AppendRecord({1, Variant::MakeNull(), String(u"в")});
  T.AppendRecord({2, Variant::MakeNull(), String(u"в")});
  T.AppendRecord({3, 1, String(u"а")});
  T.SetFilter(u"NM <> 'в'");
  T.SetFilteredValue(true);
  ASSERT_EQ(TreeRows(T), (TRows{{1, 1}, {3, 2}}));
  T.Last();
  T.Edit();
  T.FieldByName(u"PARENT_ID")->SetAsInteger(2);
  T.Post();
  EXPECT_EQ(TreeRows(T), (TRows{{2, 1}, {3, 2}}));
}

}  // namespace
