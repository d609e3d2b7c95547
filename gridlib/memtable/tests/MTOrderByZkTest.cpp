// MTOrderByZkTest.cpp - ORDER BY texts and the record comparison.
#include "gridlib/memtable/MTOrderByZk.h"

#include <gtest/gtest.h>

#include "gridlib/memtable/tests/MemTableTestUtil.h"

namespace {

// Resolves the names NAME, ID and "My Field" to 0, 1 and 2.
class TTestOrderBy : public TOrderByList {
public:
  // Names match exactly, so "name" or "[NAME]" would not resolve; any other name gives -1, which
  // the parser reports as "Field - "…" not found.".
  int FindFieldIndex(const String& Name) const override {
    if (Name == u"NAME") return 0;
    if (Name == u"ID") return 1;
    if (Name == u"My Field") return 2;
    return -1;
  }
};

// Each item is written as its field index, then d or a, then a blank; for example, "NAME DESC, [My
// Field] ASC" gives "0d 2a ".
String Describe(const TOrderByList& L) {
  String S;
  for (int I = 0; I < L.Count(); ++I)
    S += IntToStr(L.Items(I).FieldIndex) + (L.Items(I).Desc ? u"d" : u"a") + u" ";
  return S;
}

TEST(OrderByList, Texts) {
  struct TCase {
    const char16_t* Text;
    // An error case expects the exception's message, which begins with a blank.
    const char16_t* Items;  // or the error text
  };
  const TCase Cases[] = {
      {u"NAME DESC, [My Field] ASC", u"0d 2a "},
      {u"NAME desc asc", u"0d "},
      {u"NAME;ID", u"0a 1a "},
      {u"NAME,", u"0a "},
      {u"", u""},
      {u"   ", u""},
      {u"NAME ID", u" Invalid token - \"ID\""},
      {u"NAME,,ID", u" Field - \",\" not found."},
      {u"NAME DESCENDING", u" Invalid token - \"DESCENDING\""},
      {u"Nope", u" Field - \"Nope\" not found."},
  };
  for (const TCase& C : Cases) {
    TTestOrderBy L;
    // A successful parse replaces this earlier item (it does not show up in "0a 1a "); a failing
    // parse must leave it as "1d ".
    L.Add({1, true, false});  // an earlier order, kept on errors
    String Result;
    try {
      L.ParseOrderByStr(C.Text);
      Result = Describe(L);
    } catch (const Exception& E) {
      Result = E.Message();
      EXPECT_EQ(Describe(L), u"1d ") << "changed by an error";
    }
    EXPECT_EQ(Result, C.Items) << StringToUtf8(C.Text);
  }
}

TEST(OrderByList, TokenizerSkipsBlanksOnly) {
  // Pos is one-based and each call moves it past the token it returns. Leading blanks are skipped
  // and brackets are stripped, so "x" comes straight after "]". At the end the call returns an
  // empty text.
  int Pos = 1;
  EXPECT_EQ(TOrderByList::GetToken(u"  [a b]x", Pos), u"a b");
  EXPECT_EQ(TOrderByList::GetToken(u"  [a b]x", Pos), u"x");
  EXPECT_EQ(TOrderByList::GetToken(u"  [a b]x", Pos), u"");
  Pos = 1;
  // A tab is not a blank here, so it stays in the token.
  EXPECT_EQ(TOrderByList::GetToken(u"\tA", Pos), u"\tA");
}

// Ascending order puts Null before any value, and DESC puts it after. In "ID DESC, NAME", A and B
// share ID 1, so NAME decides between them; N has ID 2, so it comes first.
TEST(OrderByList, CompareNullsFirstAndDescending) {
  auto Data = MakeContainer({{u"NAME", ftString}, {u"ID", ftInteger}});
  TMemoryRecordZk* A = AddRec(Data.get(), {u"a", 1});
  TMemoryRecordZk* B = AddRec(Data.get(), {u"B", 1});
  TMemoryRecordZk* N = AddRec(Data.get(), {Null(), 2});
  TTestOrderBy L;
  L.ParseOrderByStr(u"NAME");
  EXPECT_LT(CompareRecordsByOrder(N, A, L), 0);
  EXPECT_LT(CompareRecordsByOrder(A, B, L), 0);  // the user's collation: lower case first
  // Beyond ASCII too: letters before their code order would put them.
  TMemoryRecordZk* Be = AddRec(Data.get(), {u"бетон", 3});
  TMemoryRecordZk* Ve = AddRec(Data.get(), {u"Вода", 3});
  TMemoryRecordZk* Email = AddRec(Data.get(), {u"émail", 3});
  TMemoryRecordZk* Fond = AddRec(Data.get(), {u"fond", 3});
  EXPECT_LT(CompareRecordsByOrder(Be, Ve, L), 0);
  EXPECT_LT(CompareRecordsByOrder(Email, Fond, L), 0);
  L.ParseOrderByStr(u"NAME DESC");
  EXPECT_GT(CompareRecordsByOrder(N, A, L), 0);
  L.ParseOrderByStr(u"ID DESC, NAME");
  EXPECT_LT(CompareRecordsByOrder(A, B, L), 0);
  EXPECT_LT(CompareRecordsByOrder(N, A, L), 0);
}

}  // namespace
