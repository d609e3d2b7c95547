// ks_isymboltableTest.cpp - a script's own names: found ignoring case, the newest of a name
// first, in tables small enough to be looked through and in larger ones that are searched.
#include <gtest/gtest.h>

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
  static_assert(std::size(kNames) > TksScript::kScannedTable + 4);
}

}  // namespace
