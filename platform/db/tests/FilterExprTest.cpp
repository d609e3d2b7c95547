// FilterExprTest.cpp - the filter-expression parser and the framework's evaluator: the forms
// the grid writes (locale decimals, quoted dates, LIKE with '%'), case options, partial
// compare, NOT LIKE / NOT IN / IS NULL, and the errors.
#include <gtest/gtest.h>

#include <memory>

#include "platform/db/ArrayDataSet.h"
#include "platform/db/FieldDefs.h"
#include "platform/db/FilterExpr.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// Gives each test a dataset with NAME, PRICE, DT and NOTE and one row whose NOTE is Null.
class FilterExprTest : public ::testing::Test {
protected:
  // Runs before every test, so each one sees a fresh dataset. PRICE is the second definition, and
  // the tree test expects FieldNo 2 for it.
  void SetUp() override {
    Data = std::make_unique<TArrayDataSet>(nullptr);
    Data->FieldDefs()->Add(u"NAME", ftWideString, 30);
    Data->FieldDefs()->Add(u"PRICE", ftFloat);
    Data->FieldDefs()->Add(u"DT", ftDateTime);
    Data->FieldDefs()->Add(u"NOTE", ftWideString, 30);
    // The only row: NAME "Краска белая", PRICE 12.5, DT from EncodeDate(2024, 3, 1) with no time
    // part, and NOTE Null.
    Data->AddRow({u"Краска белая", 12.5, Variant::FromDateTime(EncodeDate(2024, 3, 1)),
                  Variant::MakeNull()});
    Data->Open();
  }

  // Parser and evaluator take the same options. The root is evaluated on the current row, the only
  // one. A parse error throws out of Eval.
  bool Eval(const String& Text, TFilterOptions Options = {}) {
    TExprParser Parser(Data.get(), Text, Options);
    return TExprEvaluator(Options).IsTrue(*Parser.Root());
  }

  // Declared before Data, so these format settings are in force before the dataset is built and
  // outlive it. The cases rely on ',' as the decimal separator and dd.mm.yyyy dates.
  TFormatSettingsScope Russian{TFormatSettings::Russian()};
  std::unique_ptr<TArrayDataSet> Data;
};

TEST_F(FilterExprTest, Verdicts) {
  struct Case {
    const char16_t* Text;
    TFilterOptions Options;
    bool Expected;
  } Cases[] = {
      {u"PRICE > 12,4", {}, true},               // the locale's decimal separator
      {u"PRICE > 12.6", {}, false},
      {u"PRICE = 12,5 AND NAME <> 'x'", {}, true},
      {u"PRICE IN (1,5, 12.5)", {}, true},        // in lists ',' separates items
      {u"PRICE NOT IN (1, 2)", {}, true},
      {u"DT = '01.03.2024'", {}, true},          // quoted dates take the field's type
      {u"DT < '02.03.2024 10:00:00'", {}, true},
      {u"NAME LIKE 'Краска%'", {}, true},
      {u"NAME LIKE '%бел_я'", {}, true},
      {u"NAME LIKE 'краска%'", {}, false},
      {u"NAME LIKE 'краска%'", {foCaseInsensitive}, true},
      {u"[NAME] NOT LIKE '%син%'", {}, true},
      {u"NAME = 'краска белая'", {}, false},
      {u"NAME = 'краска белая'", {foCaseInsensitive}, true},  // = and <> agree on case
      {u"NAME <> 'краска белая'", {foCaseInsensitive}, false},
      {u"NAME = 'Крас*'", {}, true},             // partial compare
      {u"NAME = 'Крас*'", {foNoPartialCompare}, false},
      {u"NOTE IS NULL", {}, true},
      {u"NOTE IS NOT NULL OR NOT (PRICE < 0)", {}, true},
      {u"NOTE = 'x'", {}, false},                // Null compares to no verdict: rejected
      {u"PRICE * 2 - -1 = 26", {}, true},
      {u"-PRICE < 0", {}, true},
      {u"UPPER(NAME) = 'КРАСКА БЕЛАЯ'", {}, true},
      {u"SUBSTRING(NAME, 2, 3) = 'рас'", {}, true},
      {u"YEAR(DT) = 2024 AND MONTH(DT) = 3", {}, true},
      {u"TRIM('  x ') = 'x'", {}, true},
  };
  // A failing case prints its expression text.
  for (const auto& C : Cases) EXPECT_EQ(C.Expected, Eval(C.Text, C.Options)) << ToUtf8(C.Text);
}

// 'A*' becomes a partial compare of the one character before '*'. The IN node holds the field and
// then both list items (three operands). NAME and PRICE are the two dependent fields.
TEST_F(FilterExprTest, TreeMirrorsTheLibraryNodes) {
  TExprParser Parser(Data.get(), u"NAME = 'A*' AND PRICE IN (1, 2)", {foCaseInsensitive});
  const TExprNode* Root = Parser.Root();
  ASSERT_EQ(nodeBINARY, Root->NodeClass);
  EXPECT_EQ(coAND, Root->Operator);
  const TExprNode& Compare = *Root->Operands[0];
  EXPECT_EQ(nodeCOMPARE, Compare.NodeClass);
  EXPECT_TRUE(Compare.CaseInsensitive);
  EXPECT_EQ(1, Compare.PartialLength);
  const TExprNode& In = *Root->Operands[1];
  EXPECT_EQ(coIN, In.Operator);
  EXPECT_EQ(3u, In.Operands.size());
  EXPECT_EQ(nodeFIELD, In.Operands[0]->NodeClass);
  EXPECT_EQ(2, In.Operands[0]->FieldNo);
  EXPECT_EQ(2u, Parser.DependentFields().size());
}

// Each text must throw EDatabaseError from the parser's constructor, with exactly this message.
// Positions count from 1: "PRICE >" has 7 characters, so its end is at 8.
TEST_F(FilterExprTest, Errors) {
  struct Case {
    const char16_t* Text;
    const char16_t* Message;
  } Cases[] = {
      {u"PRICE >", u"Filter expression \"PRICE >\": unexpected end at position 8"},
      {u"NAME = 'abc", u"Filter expression \"NAME = 'abc\": unterminated string at position 8"},
      {u"COLOR = 1", u"Field 'COLOR' not found"},
      {u"DT = 'вчера'", u"Filter expression \"DT = 'вчера'\": 'вчера' is not a valid value for field 'DT'"},
      {u"(PRICE > 1", u"Filter expression \"(PRICE > 1\": missing ')' at position 11"},
      {u"PRICE # 1", u"Filter expression \"PRICE # 1\": unexpected character '#' at position 7"},
      {u"SUM(PRICE) > 1", u"Filter expression \"SUM(PRICE) > 1\": aggregate function SUM is not allowed here at position 1"},
  };
  for (const auto& C : Cases) {
    try {
      TExprParser Parser(Data.get(), C.Text, {});
      // Reached only when the parser accepted the text.
      ADD_FAILURE() << ToUtf8(C.Text);
    } catch (const EDatabaseError& E) {
      EXPECT_EQ(String(C.Message), E.Message()) << ToUtf8(C.Text);
    }
  }
}

// Nesting is bounded: 100 brackets, NOTs or signs deep parse, 3,000 are refused (they once ran
// the parser out of stack).
TEST_F(FilterExprTest, DeepNestingIsRefused) {
  // Wraps "PRICE > 1" in N openers and N closers; NOT has an empty closer.
  const auto Nested = [](int N, const String& Open, const String& Close) {
    String Text;
    for (int I = 0; I < N; ++I) Text += Open;
    Text += u"PRICE > 1";
    for (int I = 0; I < N; ++I) Text += Close;
    return Text;
  };
  // For brackets and for NOTs alike, 100 levels must parse and 3000 must be refused with
  // EDatabaseError rather than exhaust the stack.
  for (const auto& [Open, Close] : {std::pair<String, String>{u"(", u")"}, {u"NOT ", u""}}) {
    EXPECT_NO_THROW(TExprParser(Data.get(), Nested(100, Open, Close), {})) << ToUtf8(Open);
    EXPECT_THROW(TExprParser(Data.get(), Nested(3000, Open, Close), {}), EDatabaseError) << ToUtf8(Open);
  }
  // 3000 unary minus signs in front of the literal 1.
  String Signs(3000, u'-');
  EXPECT_THROW(TExprParser(Data.get(), u"PRICE > " + Signs + u"1", {}), EDatabaseError);
}

// A long chain of one operator is built without recursion but evaluated and freed with it: a
// chain of thousands is fine, a chain past the limit is an error and not a stack overflow, also
// when the chains hide inside brackets and function arguments.
TEST_F(FilterExprTest, OperatorChainsAreBoundedLikeNesting) {
  const auto Chain = [](int N, const String& Head, const String& Link) {
    String Text = Head;
    for (int I = 0; I < N; ++I) Text += Link;
    return Text;
  };
  // 1001 comparisons joined by "or". All are false for PRICE 12.5, and the long tree is evaluated
  // to false without trouble.
  const auto Ok = Chain(1000, u"PRICE = 1", u" or PRICE = 1");
  TExprParser Parser(Data.get(), Ok, {});
  EXPECT_FALSE(TExprEvaluator({}).IsTrue(*Parser.Root()));
  // Five rounds, each bracketing the previous text and adding 300 "+1". No single chain has more
  // than 301 operands, yet the whole nests 1500 additions deep.
  String Grouped = u"PRICE";  // (((PRICE+1+...)+1+...)+1+...): each group a short chain
  for (int I = 0; I < 5; ++I) Grouped = Chain(300, u"(" + Grouped + u")", u"+1");
  // Each text must be refused by the parser: plain chains of 30000 links of or, +, * and and, the
  // grouped sum, and the grouped sum inside UPPER.
  for (const String& Text : {Chain(30000, u"PRICE = 1", u" or PRICE = 1"),
                             Chain(30000, u"PRICE = 1", u"+1"), Chain(30000, u"PRICE = 1", u"*1"),
                             Chain(30000, u"PRICE > 1", u" and PRICE > 1"), Grouped + u" > 1",
                             u"UPPER(" + Grouped + u") = 'A'"})
    EXPECT_THROW(TExprParser(Data.get(), Text, {}), EDatabaseError) << ToUtf8(Text.substr(0, 20));
}

// '%' matches any run of characters, including none; '_' matches exactly one. "%ab%ab" needs two
// occurrences of "ab", so "ab" alone fails.
TEST_F(FilterExprTest, LikePatterns) {
  struct Case {
    const char16_t* Text;
    const char16_t* Pattern;
    bool Expected;
  } Cases[] = {
      {u"abc", u"abc", true},   {u"abc", u"a%", true},    {u"abc", u"%c", true},
      {u"abc", u"%b%", true},   {u"abc", u"a_c", true},   {u"abcd", u"a_c", false},
      {u"", u"%", true},        {u"", u"", true},         {u"", u"_", false},
      {u"abcab", u"%ab%ab", true}, {u"ab", u"%ab%ab", false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(C.Expected, MatchLikePattern(C.Text, C.Pattern, false)) << ToUtf8(C.Pattern);
}

// 3000 'a' then one 'b'. The patterns with many '%' must still be decided: a final "c", an
// upper-case "B" without case folding, or a trailing "ba" past the text's end all fail.
TEST_F(FilterExprTest, LikeWithManyPercentRunsOnALongValue) {
  const String Text = String(3000, u'a') + u"b";
  struct Case {
    const char16_t* Pattern;
    bool CaseInsensitive;
    bool Expected;
  } Cases[] = {
      {u"%a%a%a%a%a%a%a%a%a%a%a%a%b", false, true},
      {u"%a%a%a%a%a%a%a%a%a%a%a%a%c", false, false},
      {u"%a%a%a%a%a%a%a%a%a%a%a%a%B", false, false},
      {u"%A%A%A%A%A%A%A%A%A%A%A%A%B", true, true},
      {u"%a%%a%_%a%a%_b", false, true},
      {u"%a%a%a%a%a%a%a%a%a%a%a%a%ba", false, false},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(C.Expected, MatchLikePattern(Text, C.Pattern, C.CaseInsensitive))
        << ToUtf8(C.Pattern);
}

}  // namespace
