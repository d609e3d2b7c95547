// MemTableZkLazyReadTest.cpp - a table that reads its driver's rows on demand, walked, copied
// and searched while its view places the rows by a tree or a sort order: every source record
// is met once, in the order the view shows once everything is read.
#include "gridlib/memtable/MemTableZk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gridlib/memtable/DataDriverZk.h"
#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/rtl/SysUtils.h"

namespace {

struct TRow {
  int Id;
  int Parent;  // 0: none
};

std::unique_ptr<TArrayDataSet> Source(const std::vector<TRow>& Rows) {
  auto P = std::make_unique<TArrayDataSet>(nullptr);
  P->FieldDefs()->Add(u"ID", ftInteger);
  P->FieldDefs()->Add(u"PID", ftInteger);
  for (const TRow& R : Rows) P->AddRow({R.Id, R.Parent ? Variant(R.Parent) : Variant::MakeNull()});
  return P;
}

struct TView {
  bool Tree = true;
  bool Expanded = true;
  bool FullBuildCheck = false;
  const char16_t* Order = u"";
};

// A table driven by its own driver over Provider, in the view asked for, not yet open.
struct TDriven {
  TDataSetDriverZk Driver{nullptr};
  TMemTableZk Table{nullptr};
  TDriven(TDataSet* Provider, const TView& V, bool FetchAll = false) {
    Driver.SetProviderDataSet(Provider);
    Table.SetDataDriver(&Driver);
    Table.SetFetchAllOnOpen(FetchAll);
    Table.SetSortOrder(V.Order);
    if (!V.Tree) return;
    Table.TreeList()->SetKeyFieldName(u"ID");
    Table.TreeList()->SetRefParentFieldName(u"PID");
    Table.TreeList()->SetDefaultNodeExpanded(V.Expanded);
    Table.TreeList()->SetFullBuildCheck(V.FullBuildCheck);
    Table.TreeList()->SetActive(true);
  }
};

std::string Walk(TDataSet* T) {
  std::string Ids;
  for (T->First(); !T->Eof(); T->Next()) Ids += StringToUtf8(T->FieldByName(u"ID")->AsString()) + " ";
  return Ids;
}

// The rows the view shows with every source record read.
std::string FullyRead(TDataSet* Provider, const TView& V) {
  TDriven D(Provider, V, true);
  D.Table.Open();
  return Walk(&D.Table);
}

std::string Sorted(std::string Ids) {
  std::vector<int> N;
  for (std::size_t At = 0; At < Ids.size();) {
    const std::size_t Space = Ids.find(' ', At);
    N.push_back(std::stoi(Ids.substr(At, Space - At)));
    At = Space + 1;
  }
  std::sort(N.begin(), N.end());
  std::string Result;
  for (int I : N) Result += std::to_string(I) + " ";
  return Result;
}

const struct {
  const char* Name;
  std::vector<TRow> Rows;
} Shapes[] = {
    {"children read after all tops", {{1, 0}, {2, 0}, {3, 0}, {4, 1}, {5, 2}, {6, 1}, {7, 3}}},
    {"each child after the next top", {{1, 0}, {2, 0}, {3, 1}, {4, 2}}},
    {"children before their parents", {{4, 3}, {3, 2}, {2, 0}, {5, 2}, {1, 0}, {6, 1}}},
    {"deep chain, parents first", {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {7, 6}}},
    {"deep chain, children first", {{7, 6}, {6, 5}, {5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 0}}},
    {"depth first", {{1, 0}, {2, 1}, {3, 2}, {4, 1}, {5, 0}, {6, 5}}},
    {"one record", {{1, 0}}},
};

const struct {
  const char* Name;
  TView View;
} Views[] = {
    {"tree", {}},
    {"tree, full build check", {true, true, true}},
    {"tree, collapsed", {true, false}},
    {"tree, ordered by ID DESC", {true, true, false, u"ID DESC"}},
    {"list ordered by PID, ID DESC", {false, true, false, u"PID, ID DESC"}},
    {"list", {false}},
};

// Walking from the first row, and copying the table into another (which walks it the same
// way), meets every record once, in the order of the fully read view.
TEST(MemTableLazyRead, WalkAndCopyMeetEveryRecordOnceInViewOrder) {
  for (const auto& S : Shapes) {
    for (const auto& V : Views) {
      SCOPED_TRACE(std::string(S.Name) + " / " + V.Name);
      auto P = Source(S.Rows);
      const std::string Expected = FullyRead(P.get(), V.View);
      if (V.View.Expanded) {
        P->Open();
        EXPECT_EQ(Sorted(Expected), Sorted(Walk(P.get())));
      }

      TDriven D(P.get(), V.View);
      D.Table.Open();
      EXPECT_EQ(Walk(&D.Table), Expected);

      TDriven Again(P.get(), V.View);
      Again.Table.Open();
      TMemTableZk Copy(nullptr);
      EXPECT_EQ(Copy.LoadFromDataSet(&Again.Table, 0, lmCopy, false), D.Table.RecordCount());
      EXPECT_EQ(Walk(&Copy), Expected);
    }
  }
}

// A search reads on until it finds the record, wherever the view places it; a view turned to a
// tree or an order after part of the source was read shows the rest as well.
TEST(MemTableLazyRead, LocateAndALaterOrderFindEveryRecord) {
  for (const auto& S : Shapes) {
    for (const auto& V : Views) {
      SCOPED_TRACE(std::string(S.Name) + " / " + V.Name);
      auto P = Source(S.Rows);
      const std::string Expected = FullyRead(P.get(), V.View);
      if (V.View.Expanded) {
        for (const TRow& R : S.Rows) {
          TDriven D(P.get(), V.View);
          D.Table.Open();
          EXPECT_TRUE(D.Table.Locate(u"ID", R.Id, {})) << R.Id;
          EXPECT_EQ(D.Table.FieldByName(u"ID")->AsInteger(), R.Id);
        }
      }
      TDriven Later(P.get(), {false});
      Later.Table.Open();
      Later.Table.Next();
      Later.Table.TreeList()->SetKeyFieldName(u"ID");
      Later.Table.TreeList()->SetRefParentFieldName(u"PID");
      Later.Table.TreeList()->SetDefaultNodeExpanded(V.View.Expanded);
      Later.Table.TreeList()->SetFullBuildCheck(V.View.FullBuildCheck);
      Later.Table.TreeList()->SetActive(V.View.Tree);
      Later.Table.SetSortOrder(V.View.Order);
      EXPECT_EQ(Walk(&Later.Table), Expected);
    }
  }
}

}  // namespace
