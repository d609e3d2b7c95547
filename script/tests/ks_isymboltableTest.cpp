// ks_isymboltableTest.cpp - a script's own names: found ignoring case, the newest of a name
// first; listed in name order, the newest of a name first; removed without disturbing the rest.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/ks_iinterpreter.h"
#include "script/ks_itools.h"

namespace {

// Names added in this order: prefixes of one another, mixed case, non-ASCII, and two names
// added again under another case.
const char16_t* const kNames[] = {u"ab", u"A", u"abc", u"Zed", u"b", u"Ж", u"AB", u"x1", u"X",
                                  u"a_b", u"Bc", u"zed", u"q", u"Qq", u"w"};
const char16_t* const kProbes[] = {u"AB",  u"ab", u"a",   u"ABC", u"abcd", u"zed", u"ZED", u"B",
                                   u"ж",   u"Ж",  u"X1",  u"x",   u"A_B",  u"bc",  u"Q",   u"qq",
                                   u"W",   u"c",  u"",    u"zz",  u"abd",  u"AA"};

TEST(ksSymbolTable, FindsTheNewestOfANameAtEverySize) {
  for (size_t Size = 1; Size <= std::size(kNames); ++Size) {
    SCOPED_TRACE(Size);
    TksScript S;
    std::vector<std::pair<String, TksCustomVariable*>> Added;
    for (size_t i = 0; i < Size; ++i) {
      auto* V = new TksVariable(kNames[i], fvtInt, String());
      S.Add(kNames[i], V);
      Added.emplace_back(kNames[i], V);
    }
    for (const char16_t* Probe : kProbes) {
      TksCustomVariable* Newest = nullptr;
      for (auto& [Name, V] : Added)
        if (ksSameText(Name, Probe)) Newest = V;
      EXPECT_EQ(S.FindLocal(Probe), Newest) << StringToUtf8(Probe);
    }
  }
}

// The table's order as a sorted list of the names would have it: by upper-cased name, and of
// equal names the one added later first.
std::vector<TksCustomVariable*> TableOrder(std::vector<std::pair<String, TksCustomVariable*>> Added) {
  std::reverse(Added.begin(), Added.end());
  std::stable_sort(Added.begin(), Added.end(),
                   [](const auto& A, const auto& B) { return ksUpperCase(A.first) < ksUpperCase(B.first); });
  std::vector<TksCustomVariable*> Order;
  for (auto& [Name, V] : Added) Order.push_back(V);
  return Order;
}

std::vector<TksCustomVariable*> Listed(const TksScript& S) {
  std::vector<TksCustomVariable*> All;
  for (const auto& [Name, V] : S.Symbols()) All.push_back(V);
  return All;
}

TEST(ksSymbolTable, ListsByNameTheNewestOfANameFirst) {
  TksScript S;
  std::vector<std::pair<String, TksCustomVariable*>> Added;
  for (const char16_t* Name : kNames) {
    auto* V = new TksVariable(Name, fvtInt, String());
    S.Add(Name, V);
    Added.emplace_back(Name, V);
  }
  // One more under a name it does not bear.
  auto* Other = new TksVariable(u"Other", fvtInt, String());
  S.Add(u"ab", Other);
  Added.emplace_back(u"ab", Other);
  const std::vector<TksCustomVariable*> Order = TableOrder(Added);
  ASSERT_EQ(S.Count(), static_cast<int>(Order.size()));
  EXPECT_EQ(Listed(S), Order);
  // SymbolAt in any order of asking, also after the table changed between two questions.
  for (int i = S.Count(); i-- > 0;) EXPECT_EQ(S.SymbolAt(i), Order[i]) << i;
  EXPECT_EQ(S.SymbolAt(3), Order[3]);
  auto* First = new TksVariable(u"0", fvtInt, String());
  S.Add(u"0", First);
  EXPECT_EQ(S.SymbolAt(4), Order[3]);
  EXPECT_EQ(S.SymbolAt(0), First);
  EXPECT_EQ(S.FindLocal(u"AB"), Other);
}

TEST(ksSymbolTable, RemovingLeavesTheRestInOrderAndFindsTheOlderName) {
  TksScript S;
  int Owner = 0;
  std::vector<std::pair<String, TksCustomVariable*>> Kept;
  std::vector<TksCustomVariable*> Owned;
  for (size_t i = 0; i < std::size(kNames); ++i) {
    const bool Owns = i % 4 == 2;  // abc, AB, Bc, w
    S.SetAddedBy(Owns ? &Owner : nullptr);
    auto* V = new TksVariable(kNames[i], fvtInt, String());
    S.Add(kNames[i], V);
    if (Owns) Owned.push_back(V);
    else Kept.emplace_back(kNames[i], V);
  }
  S.SetAddedBy(nullptr);
  // "AB" (owned) shadows "ab"; an item added under another name is removed by its item.
  ASSERT_EQ(S.FindLocal(u"ab"), Owned[1]);
  auto* Aside = new TksVariable(u"Aside", fvtInt, String());
  S.Add(u"zed", Aside);
  S.Remove(Aside);
  delete Aside;
  S.RemoveItems(&Owner);
  EXPECT_EQ(Listed(S), TableOrder(Kept));
  EXPECT_EQ(S.FindLocal(u"ab"), Kept[0].second);
  EXPECT_EQ(S.FindLocal(u"ZED"), Kept[8].second);  // "zed", added after "Zed"
  EXPECT_EQ(S.FindLocal(u"abc"), nullptr);
}

}  // namespace
