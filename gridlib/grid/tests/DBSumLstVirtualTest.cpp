// DBSumLstVirtualTest.cpp - virtual record numbers of the footer sums over a dataset that cannot
// number its records: consecutive in dataset order through inserts (posted or cancelled),
// deletes and closing; the record number set goes to that record; the grid's scroll bar and
// striping take them; the whole recalculation tells its handler before the change notice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gridlib/grid/tests/DBGridZkTestForm.h"
#include "platform/controls/ScrollBars.h"

namespace {

class TUnsequencedItems : public TArrayDataSet {
public:
  using TArrayDataSet::TArrayDataSet;
  bool IsSequenced() const override { return false; }
};

struct TVirtualFixture {
  TVirtualFixture() {
    FillItems(&Set, 5);
    Set.Open();
    P.SetVirtualRecords(true);
    P.SetDataSet(&Set);
  }
  // The virtual number of every record, walking the dataset.
  std::vector<int> Numbers() {
    std::vector<int> Out;
    for (Set.First(); !Set.Eof(); Set.Next()) Out.push_back(P.RecNo());
    return Out;
  }
  int Id() { return Set.FieldByName(u"ID")->AsInteger(); }
  TUnsequencedItems Set{nullptr};
  TDBSumListProducer P{nullptr};
};

TEST(DBSumLstVirtual, NumbersStayConsecutiveInDatasetOrder) {
  TVirtualFixture T;
  EXPECT_TRUE(T.P.IsSequenced());
  EXPECT_EQ(T.P.RecordCount(), 5);
  EXPECT_EQ(T.Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  T.P.SetRecNo(4);
  EXPECT_EQ(T.Id(), 4);
  // An insert in the middle, posted: the records after it number one higher.
  T.Set.SetRecNo(3);
  T.Set.Insert();
  T.Set.FieldByName(u"ID")->SetAsInteger(99);
  T.Set.Post();
  EXPECT_EQ(T.P.RecordCount(), 6);
  EXPECT_EQ(T.Numbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
  T.P.SetRecNo(3);
  EXPECT_EQ(T.Id(), 99);
  // An insert cancelled leaves no number behind.
  T.Set.Append();
  T.Set.Cancel();
  EXPECT_EQ(T.P.RecordCount(), 6);
  // A delete takes its number away.
  T.Set.First();
  T.Set.Delete();
  EXPECT_EQ(T.P.RecordCount(), 5);
  EXPECT_EQ(T.Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
  T.Set.Close();
  EXPECT_EQ(T.P.VirtualRecList()->Count(), 0);
  T.Set.Open();
  EXPECT_EQ(T.P.RecordCount(), 5);
  // Switched off, the dataset's own numbers count again.
  T.P.SetVirtualRecords(false);
  EXPECT_FALSE(T.P.IsSequenced());
}

TEST(DBSumLstVirtual, AnEmptyDatasetIsSequencedAndTheHandlerRunsBeforeTheNotice) {
  TUnsequencedItems Set{nullptr};
  FillItems(&Set, 0);
  Set.Open();
  TDBSumListProducer P{nullptr};
  std::vector<std::string> Order;
  P.SetOnAfterRecalcAll([&](TObject*) { Order.push_back("after"); });
  P.SetSumListChanged([&](TObject*) { Order.push_back("changed"); });
  P.SetVirtualRecords(true);
  P.SetDataSet(&Set);
  EXPECT_TRUE(P.IsSequenced());
  EXPECT_EQ(P.RecordCount(), 0);
  ASSERT_GE(Order.size(), 2u);
  EXPECT_EQ(Order[Order.size() - 2], "after");
  EXPECT_EQ(Order.back(), "changed");
}

// A grid over such a dataset numbers its scroll bar by the virtual numbers.
TEST(DBSumLstVirtual, TheGridsScrollBarFollowsTheVirtualNumbers) {
  TDBGridOnForm F(0);
  auto* Set = new TUnsequencedItems(F.Form);
  FillItems(Set, 40);
  Set->Open();
  F.Source->SetDataSet(Set);
  TDBGridZk* G = F.Grid;
  G->SumList()->SetVirtualRecords(true);
  G->SumList()->SetActive(true);
  Set->SetRecNo(30);
  SCROLLINFO SI;
  SI.fMask = SIF_ALL;
  GetScrollInfo(G, SB_VERT, SI);
  EXPECT_EQ(SI.nMin, 1);
  EXPECT_EQ(SI.nPos, 30);
  EXPECT_EQ(SI.nMax, 40 + G->VisibleDataRowCount() - 1);
}

}  // namespace
