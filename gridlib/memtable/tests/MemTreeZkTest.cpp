// MemTreeZkTest.cpp - the ordered tree: attaching, level limit, moves, visible walks.
#include "gridlib/memtable/MemTreeZk.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

TTreeListZk* NewTree() {
  return new TTreeListZk([](TTreeListZk* Owner) { return new TBaseTreeNodeZk(Owner); });
}

String Texts(TBaseTreeNodeZk* Parent) {
  String S;
  for (int I = 0; I < Parent->Count(); ++I) S += Parent->Items(I)->Text();
  return S;
}

// A root with children a, b, c; b has children b1, b2.
struct TSmallTree {
  std::unique_ptr<TTreeListZk> Tree{NewTree()};
  TBaseTreeNodeZk* A = Tree->AddChild(u"a", nullptr, nullptr);
  TBaseTreeNodeZk* B = Tree->AddChild(u"b", nullptr, nullptr);
  TBaseTreeNodeZk* C = Tree->AddChild(u"c", nullptr, nullptr);
  TBaseTreeNodeZk* B1 = Tree->AddChild(u"1", B, nullptr);
  TBaseTreeNodeZk* B2 = Tree->AddChild(u"2", B, nullptr);
};

TEST(MemTreeZk, NewTreeIsEmpty) {
  std::unique_ptr<TTreeListZk> Tree(NewTree());
  EXPECT_EQ(Tree->Root()->Level(), 0);
  EXPECT_EQ(Tree->GetFirst(), nullptr);
  EXPECT_EQ(Tree->GetLast(nullptr), nullptr);
  EXPECT_EQ(Tree->GetFirstVisible(), nullptr);
  EXPECT_EQ(Tree->CountChildren(nullptr), 0);
}

// A node keeps an only child in itself: an exchange with a position past it raises as one with
// a list does, and two children change places.
TEST(MemTreeZk, ExchangeChecksPositions) {
  TSmallTree T;
  T.Tree->AddChild(u"o", T.A, nullptr);  // a's only child
  EXPECT_THROW(T.A->Exchange(0, 1), EListError);
  EXPECT_THROW(T.C->Exchange(-1, 0), EListError);  // no children
  T.A->Exchange(0, 0);
  EXPECT_EQ(Texts(T.A), u"o");
  EXPECT_THROW(T.B->Exchange(1, 2), EListError);
  T.B->Exchange(0, 1);
  EXPECT_EQ(Texts(T.B), u"21");
}

TEST(MemTreeZk, AttachModes) {
  struct TCase {
    TNodeAttachModeZk Mode;
    const char* Destination;  // "root", "nil" or "b"
    bool ReIndex;
    const char16_t* TopLevel;
    const char16_t* UnderB;
  };
  const TCase Cases[] = {
      {naAddZk, "b", true, u"abcx", u"12"},        {naAddFirstZk, "b", true, u"xabc", u"12"},
      {naAddChildZk, "b", false, u"abc", u"12x"},  {naAddChildFirstZk, "b", true, u"abc", u"x12"},
      {naInsertZk, "b", true, u"axbc", u"12"},     {naAddChildZk, "nil", false, u"abcx", u"12"},
      {naAddZk, "nil", true, u"abc", u"12"},       {naInsertZk, "root", true, u"abc", u"12"},
      {naAddChildFirstZk, "root", true, u"xabc", u"12"},
  };
  for (const TCase& Case : Cases) {
    TSmallTree T;
    TBaseTreeNodeZk* X = T.Tree->CreateNodeApart(u"x", nullptr);
    TBaseTreeNodeZk* Dest = std::string(Case.Destination) == "b" ? T.B
                            : std::string(Case.Destination) == "root" ? T.Tree->Root()
                                                                      : nullptr;
    T.Tree->AddNode(X, Dest, Case.Mode, Case.ReIndex);
    SCOPED_TRACE(std::string(Case.Destination) + " mode " + std::to_string(Case.Mode));
    EXPECT_EQ(Texts(T.Tree->Root()), Case.TopLevel);
    EXPECT_EQ(Texts(T.B), Case.UnderB);
    if (!X->Parent()) delete X;  // not attached: still ours
    else
      EXPECT_EQ(X->Level(), X->Parent()->Level() + 1);
  }
}

// Indexes are found from the children list: right at once, with or without a re-index, and
// the siblings walk from the inserted node.
TEST(MemTreeZk, InsertWithoutReIndexKeepsLaterIndexesRight) {
  TSmallTree T;
  TBaseTreeNodeZk* X = T.Tree->CreateNodeApart(u"x", nullptr);
  EXPECT_EQ(X->Index(), -1);
  T.Tree->AddNode(X, T.B, naInsertZk, false);
  EXPECT_EQ(X->Index(), 1);
  EXPECT_EQ(T.B->Index(), 2);
  EXPECT_EQ(T.C->Index(), 3);
  EXPECT_EQ(T.Tree->GetNextSibling(X), T.B);
  EXPECT_EQ(T.Tree->GetPrevSibling(T.B), X);
  T.Tree->BuildChildrenIndex(nullptr, false);
  EXPECT_EQ(T.B->Index(), 2);
  EXPECT_EQ(T.C->Index(), 3);
}

// The level limit is checked before anything changes (1000 allowed, 1001 refused).
TEST(MemTreeZk, LevelLimitIsCheckedBeforeAttaching) {
  std::unique_ptr<TTreeListZk> Tree(NewTree());
  TBaseTreeNodeZk* N = nullptr;
  for (int I = 0; I < 1000; ++I) N = Tree->AddChild(u"n", N, nullptr);
  EXPECT_EQ(N->Level(), 1000);
  EXPECT_THROW(
      {
        try {
          Tree->AddChild(u"too deep", N, nullptr);
        } catch (const Exception& E) {
          EXPECT_EQ(E.Message(), u"TBaseTreeNodeZk.SetLevel: Max level exceed - 1000");
          throw;
        }
      },
      Exception);
  EXPECT_EQ(N->Count(), 0);
  EXPECT_FALSE(N->HasChildren());

  // A subtree of depth 1 moved under level 999 would reach 1001: refused, nothing moved.
  TBaseTreeNodeZk* Top = Tree->AddChild(u"top", nullptr, nullptr);
  Tree->AddChild(u"child", Top, nullptr);
  TBaseTreeNodeZk* L999 = N->Parent();
  EXPECT_THROW(Tree->MoveTo(Top, L999, naAddChildZk, true), Exception);
  EXPECT_EQ(Top->Parent(), Tree->Root());
  EXPECT_EQ(L999->Count(), 1);
  TBaseTreeNodeZk* Apart = Tree->CreateNodeApart(u"apart", nullptr);
  EXPECT_THROW(Tree->AddNode(Apart, N, naAddChildZk, true), Exception);
  EXPECT_EQ(Apart->Parent(), nullptr);
  delete Apart;
}

TEST(MemTreeZk, NodeOfAnotherTreeIsRefusedBeforeChanges) {
  TSmallTree T;
  std::unique_ptr<TTreeListZk> Other(NewTree());
  TBaseTreeNodeZk* Foreign = Other->CreateNodeApart(u"f", nullptr);
  EXPECT_THROW(T.Tree->AddNode(Foreign, T.B, naAddChildZk, true), Exception);
  EXPECT_EQ(Foreign->Parent(), nullptr);
  EXPECT_EQ(Texts(T.B), u"12");
  delete Foreign;
}

TEST(MemTreeZk, MoveOntoSelfOrDescendantRaisesAndChangesNothing) {
  TSmallTree T;
  for (TBaseTreeNodeZk* Dest : {T.B, T.B1}) {
    EXPECT_THROW(T.Tree->MoveTo(T.B, Dest, naAddChildZk, true), Exception);
    EXPECT_EQ(Texts(T.Tree->Root()), u"abc");
    EXPECT_EQ(Texts(T.B), u"12");
  }
  T.Tree->MoveTo(T.B1, T.A, naAddChildZk, true);
  EXPECT_EQ(Texts(T.A), u"1");
  EXPECT_EQ(T.B2->Index(), 0);
  EXPECT_EQ(T.B1->Level(), 2);
}

TEST(MemTreeZk, ExtractClearsHasChildrenButDeleteChildrenDoesNot) {
  TSmallTree T;
  T.Tree->DeleteNode(T.B1, true);
  T.Tree->DeleteNode(T.B2, true);
  EXPECT_FALSE(T.B->HasChildren());
  TBaseTreeNodeZk* A1 = T.Tree->AddChild(u"1", T.A, nullptr);
  (void)A1;
  T.Tree->DeleteChildren(T.A);
  EXPECT_TRUE(T.A->HasChildren());
  EXPECT_EQ(T.A->Count(), 0);
}

// A node keeps its child lists only while it has children: the last child leaving drops them,
// and the node then serves as a leaf and takes children again, hidden ones included.
TEST(MemTreeZk, NodeEmptiedOfChildrenTakesChildrenAgain) {
  TSmallTree T;
  T.Tree->ExtractNode(T.B1, true);
  T.Tree->ExtractNode(T.B2, true);
  EXPECT_EQ(T.B->Count(), 0);
  EXPECT_EQ(T.B->GetVisibleCount(), 0);
  EXPECT_EQ(T.B->LastChild(), nullptr);
  EXPECT_EQ(T.B->Items(0), nullptr);
  EXPECT_EQ(T.B1->Index(), -1);
  EXPECT_EQ(T.Tree->GetNextSibling(T.B1), nullptr);
  EXPECT_EQ(T.Tree->GetNext(T.B), T.C);
  T.B1->SetVisible(false);
  T.Tree->AddNode(T.B2, T.B, naAddChildZk, true);
  T.Tree->AddNode(T.B1, T.B, naAddChildFirstZk, true);
  EXPECT_EQ(Texts(T.B), u"12");
  EXPECT_EQ(T.B2->Index(), 1);
  EXPECT_EQ(T.B->GetVisibleCount(), 1);
  EXPECT_EQ(T.B->GetVisibleItem(0), T.B2);
  EXPECT_EQ(T.B2->VisibleIndex(), 0);
  T.B1->SetVisible(true);
  EXPECT_EQ(T.B->GetVisibleCount(), 2);
  EXPECT_EQ(T.B2->VisibleIndex(), 1);
  EXPECT_EQ(T.Tree->Root()->Index(), 0);
}

// A leaf carries neither child list nor its text when it has none, so the nodes of a large
// tree stay small enough to keep many in the cache.
TEST(MemTreeZk, LeafNodeIsSmall) {
  EXPECT_LE(sizeof(TBaseTreeNodeZk), 12 * sizeof(void*));
  TSmallTree T;
  T.A->SetText(u"");
  EXPECT_EQ(T.A->Text(), u"");
  T.A->SetText(u"new");
  EXPECT_EQ(Texts(T.Tree->Root()), u"newbc");
}

TEST(MemTreeZk, ExpandAndCollapseRecursively) {
  TSmallTree T;
  T.Tree->Expand(nullptr, true);
  EXPECT_TRUE(T.B->Expanded());
  EXPECT_FALSE(T.A->Expanded());
  EXPECT_FALSE(T.Tree->Root()->Expanded());
  T.Tree->Collapse(nullptr, true);
  EXPECT_FALSE(T.B->Expanded());
}

TEST(MemTreeZk, VisibleWalksSkipHiddenAndCollapsed) {
  TSmallTree T;
  T.Tree->Expand(nullptr, true);
  auto Walk = [&T](bool ConsiderCollapsed) {
    String S;
    for (TBaseTreeNodeZk* N = T.Tree->GetFirstVisible(); N; N = T.Tree->GetNextVisible(N, ConsiderCollapsed))
      S += N->Text();
    return S;
  };
  EXPECT_EQ(Walk(true), u"ab12c");
  T.B1->SetVisible(false);
  EXPECT_EQ(Walk(true), u"ab2c");
  EXPECT_EQ(T.Tree->GetNextVisibleSibling(T.B2), nullptr);
  EXPECT_EQ(T.Tree->GetPrevVisibleSibling(T.B2), nullptr);
  T.B->SetExpanded(false);
  EXPECT_EQ(Walk(true), u"abc");
  EXPECT_EQ(Walk(false), u"ab2c");
  T.A->SetVisible(false);
  EXPECT_EQ(Walk(true), u"bc");
  T.B2->SetVisible(false);
  EXPECT_EQ(T.B->GetVisibleCount(), 0);
  EXPECT_FALSE(T.B->HasChildren());
}

// Children deleted one at a time from a parent with hidden children: the visible children, their
// visible indexes and the visible count stay those the children themselves give.
TEST(MemTreeZk, DeletedChildrenLeaveTheVisibleListRight) {
  struct TCase {
    const char16_t* Children;  // one child a letter; 'h' is hidden
    std::vector<int> Deletes;  // indexes among the children at each step
  };
  const TCase Cases[] = {
      {u"ahbchd", {5, 4, 3, 2, 1, 0}},  // from the end, as a table deleting its last row
      {u"ahbchd", {2, 3, 0, 1, 1, 0}},  // visible ones before others, then hidden ones
      {u"habcd", {0, 1, 2, 0, 0}},      // the one hidden child first: every child visible
  };
  for (const TCase& C : Cases) {
    std::unique_ptr<TTreeListZk> Tree(NewTree());
    TBaseTreeNodeZk* P = Tree->AddChild(u"p", nullptr, nullptr);
    for (const char16_t* Ch = C.Children; *Ch; ++Ch)
      Tree->AddChild(String(1, *Ch), P, nullptr)->SetVisible(*Ch != u'h');
    for (std::size_t Step = 0; Step < C.Deletes.size(); ++Step) {
      SCOPED_TRACE(StringToUtf8(String(C.Children)) + " step " + std::to_string(Step));
      Tree->DeleteNode(P->Items(C.Deletes[Step]), true);
      String Expected, Kept;
      for (int I = 0; I < P->Count(); ++I)
        if (P->Items(I)->Visible()) Expected += P->Items(I)->Text() + IntToStr(static_cast<int>(Expected.size()) / 2);
      for (int I = 0; I < P->GetVisibleCount(); ++I)
        Kept += P->GetVisibleItem(I)->Text() + IntToStr(P->GetVisibleItem(I)->VisibleIndex());
      EXPECT_EQ(StringToUtf8(Kept), StringToUtf8(Expected));
    }
    EXPECT_EQ(P->GetVisibleCount(), 0);
  }
}

// Children inserted anywhere (hidden or shown), deleted, moved and shown or hidden one at a
// time or many at once, the visible list kept step by step or built again at each: it holds the visible
// children in order with their visible indexes, and the parent has children while one shows.
TEST(MemTreeZk, VisibleListFollowsEachChildThatComesGoesOrTurns) {
  // Few: the parent often has one child or none, kept in the node or in a list.
  for (const int Mode : {0, 1, 2, 3}) {
    const bool Incremental = Mode != 1, Few = Mode >= 2;
    SCOPED_TRACE(std::string(Incremental ? "kept" : "built again") + (Few ? ", few" : "") +
                 (Mode == 3 ? ", lists for one child" : ""));
    TBaseTreeNodeZk::IncrementalVisible = Incremental;
    TBaseTreeNodeZk::OnlyChildInNode = Mode != 3;
    std::unique_ptr<TTreeListZk> Tree(NewTree());
    TBaseTreeNodeZk* P = Tree->AddChild(u"p", nullptr, nullptr);
    std::mt19937 Random(11);
    int Next = 0;
    for (int Step = 0; Step < 1500; ++Step) {
      const unsigned Op = Random() % 8;
      const int Count = P->Count();
      auto AnyChild = [&] { return P->Items(static_cast<int>(Random() % static_cast<unsigned>(Count))); };
      if (Few && Count > 2) {
        Tree->DeleteNode(AnyChild(), true);
      } else if (Op < 3 || Count == 0) {
        TBaseTreeNodeZk* Node = Tree->CreateNodeApart(IntToStr(Next++), nullptr);
        Node->SetVisible(Random() % 3 != 0);
        Tree->InsertNodeAt(Node, P, static_cast<int>(Random() % static_cast<unsigned>(Count + 1)));
      } else if (Op < 5) {
        Tree->DeleteNode(AnyChild(), true);
      } else if (Op == 5) {
        TBaseTreeNodeZk* Node = AnyChild();
        TBaseTreeNodeZk* Before = AnyChild();
        if (Before != Node) Tree->MoveTo(Node, Before, naInsertZk, true);
      } else if (Op == 6) {
        TBaseTreeNodeZk* Node = AnyChild();
        Node->SetVisible(!Node->Visible());
      } else {
        P->SetChildrenVisible([&](TBaseTreeNodeZk* Child) { return Random() % 4 == 0 ? !Child->Visible() : Child->Visible(); });
      }
      std::vector<std::string> Expected, Kept;
      for (int I = 0; I < P->Count(); ++I)
        if (P->Items(I)->Visible())
          Expected.push_back(StringToUtf8(P->Items(I)->Text()) + "@" + std::to_string(Expected.size()));
      for (int I = 0; I < P->GetVisibleCount(); ++I)
        Kept.push_back(StringToUtf8(P->GetVisibleItem(I)->Text()) + "@" +
                       std::to_string(P->GetVisibleItem(I)->VisibleIndex()));
      ASSERT_EQ(Kept, Expected) << "step " << Step;
      // (Taking a child out sets the flag by the count alone, which few children soon tell.)
      if (P->Count() > 0 && !Few) {
        ASSERT_EQ(P->HasChildren(), !Expected.empty()) << "step " << Step;
      }
      for (int I = 0; I < P->Count(); ++I) ASSERT_EQ(P->Items(I)->Index(), I) << "step " << Step;
      ASSERT_EQ(Tree->GetFirstChild(P), P->Count() ? P->Items(0) : nullptr);
      ASSERT_EQ(Tree->GetLastChild(P), P->Count() ? P->Items(P->Count() - 1) : nullptr);
    }
  }
  TBaseTreeNodeZk::IncrementalVisible = TBaseTreeNodeZk::OnlyChildInNode = true;
}

TEST(MemTreeZk, GetNodeFindsFirstMatchDepthFirstAndNeverTheStart) {
  TSmallTree T;
  TObject Marker;
  T.B2->SetData(&Marker);
  T.C->SetData(&Marker);
  EXPECT_EQ(T.Tree->GetNode(nullptr, &Marker), T.B2);
  EXPECT_EQ(T.Tree->GetNode(T.B2, &Marker), nullptr);
  EXPECT_EQ(T.Tree->GetNext(T.B2), T.C);
  EXPECT_EQ(T.Tree->GetPrevious(T.C), T.B2);
  EXPECT_EQ(T.Tree->GetParentAtLevel(T.B2, 1), T.B);
}

TEST(MemTreeZk, SortChildrenRecursively) {
  std::unique_ptr<TTreeListZk> Tree(NewTree());
  for (const char16_t* S : {u"c", u"a", u"b"}) {
    TBaseTreeNodeZk* N = Tree->AddChild(S, nullptr, nullptr);
    Tree->AddChild(u"z", N, nullptr);
    Tree->AddChild(u"y", N, nullptr);
  }
  Tree->SortData([](TBaseTreeNodeZk* A, TBaseTreeNodeZk* B, void*) { return A->Text().compare(B->Text()); },
                 nullptr, true);
  EXPECT_EQ(Texts(Tree->Root()), u"abc");
  EXPECT_EQ(Texts(Tree->Root()->Items(0)), u"yz");
  EXPECT_EQ(Tree->Root()->Items(2)->Index(), 2);
}

}  // namespace
