// ks_iilparserTest.cpp - the grammar walker on small grammars: an alternative that cannot start
// at the next character is passed over only where entering it would change nothing.
#include "script/ks_iilparser.h"

#include <gtest/gtest.h>

#include "script/ks_ifastpaths.h"
#include "script/ks_itools.h"
#include "script/tests/ks_TestHost.h"

namespace {

// Items separated by commas, then a full stop. An item is a number, a name or the reserved word
// "nil"; a name may carry an error of its own (Named) or not (Plain). With Lead, a name is a rule
// whose name may follow an optional '@', the error then on the '@'.
String Grammar(const char16_t* Language, const char16_t* NameAttr, bool Lead = false) {
  const String Name = Lead ? String(u"<name/>") : u"<ident add=\"node\" " + String(NameAttr) + u"/>";
  return String(u"<?xml version=\"1.0\"?><language text=\"") + Language +
         u"\"><parser><keywords><nil/></keywords>"
         u"<errors><err1 text=\"Name expected\"/></errors></parser>"
         u"<types/><empty/><program><loop text=\",\"><item/></loop><char text=\".\"/></program>"
         u"<item node=\"callstmt\"><switch><number add=\"number\"/>" + Name +
         u"<keyword text=\"nil\" add=\"nil\"/></switch></item>"
         u"<name><optional><char text=\"@\" add=\"addr\" " + NameAttr +
         u"/></optional><ident add=\"node\"/></name></language>";
}

TEST(ksILParser, PassingOverAlternativesKeepsErrorsAndTheirPositions) {
  RegisterLanguageGrammar(u"ItemsNamed", Grammar(u"ItemsNamed", u"err=\"err1\""));
  RegisterLanguageGrammar(u"ItemsPlain", Grammar(u"ItemsPlain", u""));
  RegisterLanguageGrammar(u"LeadNamed", Grammar(u"LeadNamed", u"err=\"err1\"", true));
  RegisterLanguageGrammar(u"LeadPlain", Grammar(u"LeadPlain", u"", true));
  const struct {
    const char16_t* Language;
    const char16_t* Text;
    const char* Expected;  // "ok" or "<pos> <message>"
  } kCases[] = {
      {u"ItemsNamed", u"1, x.", "ok"},
      // The name cannot start with '+', but failing there records its error.
      {u"ItemsNamed", u"1, +.", "1:4 Name expected"},
      {u"ItemsNamed", u"+", "1:1 Name expected"},
      // Nothing records an error: the text is read up to the item begun after the comma.
      {u"ItemsPlain", u"1, +.", "1:4 Syntax error"},
      {u"ItemsPlain", u"1 +", "1:3 Syntax error"},
      {u"ItemsPlain", u"1,2,x.", "ok"},
      // A name whose optional lead fails with an error is entered (its error recorded), where
      // one without is passed over.
      {u"LeadNamed", u"1, @x, y.", "1:8 Name expected"},
      {u"LeadNamed", u"1, +.", "1:4 Name expected"},
      {u"LeadPlain", u"1, +.", "1:4 Syntax error"},
      {u"LeadPlain", u"@x, 2, y.", "ok"},
      // A reserved word is no name: a name that records its error is still entered there.
      {u"ItemsNamed", u"1, nil.", "1:4 Name expected"},
      {u"ItemsPlain", u"1, Nil, nilly, nil2.", "ok"},
      {u"ItemsPlain", u"1, nil x", "1:8 Syntax error"},
      {u"LeadNamed", u"nil, @nil.", "1:1 Name expected"},
      {u"LeadPlain", u"nil, @nil.", "1:7 Syntax error"},
      {u"LeadPlain", u"x, NIL, @y.", "ok"},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    TksTestHost H(C.Language);
    H.Script->SetText(C.Text);
    std::string Tree;
    std::string Got = H.Script->GetILCode(Tree)
                          ? "ok"
                          : StringToUtf8(H.Script->ErrorPos()) + " " + StringToUtf8(H.Script->ErrorMsg());
    EXPECT_EQ(Got, C.Expected);
  }
}

// Walks Text in Language: "ok" or "<pos> <message>", with the program tree in Tree.
std::string Walked(const String& Language, const char16_t* Text, std::string& Tree) {
  TksTestHost H(Language);
  H.Script->SetText(Text);
  return H.Script->GetILCode(Tree) ? "ok"
                                   : StringToUtf8(H.Script->ErrorPos()) + " " + StringToUtf8(H.Script->ErrorMsg());
}

// Text gives Expected in both languages, and the same program tree.
void ExpectSameWalk(const String& Bare, const String& Framed, const char16_t* Text, const char* Expected) {
  SCOPED_TRACE(StringToUtf8(Text));
  std::string Trees[2];
  EXPECT_EQ(Walked(Bare, Text, Trees[0]), Expected);
  EXPECT_EQ(Walked(Framed, Text, Trees[1]), Expected);
  EXPECT_EQ(Trees[0], Trees[1]);
}

// Statements "name := value" separated by ';', then a full stop. With Framed, every token
// element carries a part that matches empty text, so that it is walked as an element with parts
// rather than as a bare token.
String TokenGrammar(const char16_t* Language, bool Framed) {
  auto T = [Framed](const char16_t* Element) {
    return u"<" + String(Element) + (Framed ? u"><empty/></" + String(Element).substr(0, String(Element).find(u' ')) + u">" : String(u"/>"));
  };
  return String(u"<?xml version=\"1.0\"?><language text=\"") + Language +
         u"\"><parser><keywords><nil/></keywords><errors><err1 text=\"Name expected\"/>"
         u"<err2 text=\"'=' expected\"/><err3 text=\"Value expected\"/><err4 text=\"'&#62;' expected\"/>"
         u"</errors></parser><types/><empty/>"
         u"<program><loop text=\";\"><stmt/></loop>" + T(u"char text=\".\"") + u"</program>"
         u"<stmt node=\"assignstmt\">" + T(u"ident add=\"ident\" err=\"err1\" term=\"1\"") +
         T(u"char text=\":\"") + T(u"char text=\"=\" skip=\"0\" err=\"err2\"") +
         u"<value err=\"err3\"/></stmt>"
         u"<value><switch>" + T(u"number add=\"number\"") + T(u"string add=\"string\"") +
         T(u"keyword text=\"nil\" add=\"nil\" addtext=\"null\"") +
         u"<sequence>" + T(u"char text=\"&#60;\"") + T(u"vqstring") +
         T(u"char text=\"&#62;\" err=\"err4\"") + u"</sequence>" + T(u"char text=\"-\" add=\"op\"") +
         T(u"ident add=\"node\"") + u"</switch></value></language>";
}

// Token elements without parts are walked without a frame of their own: each text gives the
// same tree, or the same error at the same position, as through the general walk.
TEST(ksILParser, BareTokensReadAsTokensWithParts) {
  RegisterLanguageGrammar(u"TokensBare", TokenGrammar(u"TokensBare", false));
  RegisterLanguageGrammar(u"TokensFramed", TokenGrammar(u"TokensFramed", true));
  const struct {
    const char16_t* Text;
    const char* Expected;  // "ok" or "<pos> <message>"
  } kCases[] = {
      {u"a := 1; b := 'x'#65; c := NIL; d := <e.\"F\">; g := h; i := -.", "ok"},
      {u"a := 1 ;\r\n  b:=2\r\n.", "ok"},
      {u"a = 1.", "1:3 Syntax error"},
      {u"a : = 1.", "1:5 '=' expected"},
      {u"a := ;", "1:6 Value expected"},
      {u"a := 1; nil := 2.", "1:9 Syntax error"},
      {u"1 := 2.", "1:1 Name expected"},
      {u"a := <b\r\n", "3:1 '>' expected"},
      {u"a := 'open.", "1:6 Value expected"},
      {u"a := 1 b := 2.", "1:8 Syntax error"},
      {u"a := 1;", "2:1 '.' expected"},
      {u"", "2:1 Name expected"},
  };
  for (const auto& C : kCases) ExpectSameWalk(u"TokensBare", u"TokensFramed", C.Text, C.Expected);
}

// Operators, symbols and words in any case, give the same program whether their texts come
// from the source as the walker read it or from the saved program tree read back.
TEST(ksILParser, OperatorsReadTheSameFromSourceAndFromTheSavedTree) {
  const struct {
    const char16_t* Language;
    const char16_t* Text;
    const char* Expected;
  } kCases[] = {
      {u"PascalScript",
       u"var i, j: Integer; b: Boolean; s: String;\r\nbegin i := 7; j := -(i - 10) * 2 + 1; "
       u"b := (i > 3) AND NOT (j <= 2) Or (i <> j) xor False; s := 'a' + 'B';\r\n"
       u"Out(j); Out(b); Out(i DIV 2); Out(i Mod 4); Out(i shl 2); Out(i SHR 1); Out(i / 2); "
       u"Out(s); Out(i >= 7); Out(i < j); Out(i = 7); Out(2 in [1, 2]) end.",
       "7 True 3 3 28 3 3.5 aB True False True True"},
      {u"JScript",
       u"var i = 9, j = 4; Out(i % j); Out((i > j) && !(i == j) || (i != 3)); Out(i - j * (2 + 1)); "
       u"Out(-i / 2);",
       "1 True -3 -4.5"},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    TksTestHost FromSource(C.Language);
    EXPECT_EQ(FromSource.Run(C.Text), C.Expected);
    TksTestHost Saving(C.Language);
    Saving.Script->SetText(C.Text);
    std::string Tree;
    ASSERT_TRUE(Saving.Script->GetILCode(Tree)) << StringToUtf8(Saving.Script->ErrorMsg());
    TksTestHost FromTree(C.Language);
    ASSERT_TRUE(FromTree.Script->SetILCode(Tree)) << StringToUtf8(FromTree.Script->ErrorMsg());
    FromTree.Script->Execute();
    EXPECT_EQ(StringToUtf8(FromTree.Output), C.Expected);
  }
}

// Comparisons "name op name" separated by ';', then a full stop. The operators of two
// characters are sequences of two characters, the second without blanks before it; with Framed
// their first character carries a part that matches empty text, so that each sequence is
// entered rather than passed over by the character after the first. Without Lone, '<' and '>'
// alone are no operators.
String PairGrammar(const char16_t* Language, bool Framed, bool Lone) {
  auto Pair = [Framed](const char16_t* First, const char16_t* Second) {
    return u"<sequence><char text=\"" + String(First) + (Framed ? u"\"><empty/></char>" : u"\"/>") +
           u"<char text=\"" + Second + u"\" skip=\"0\" add=\"op\" addtext=\"" + First + Second +
           u"\"/></sequence>";
  };
  return String(u"<?xml version=\"1.0\"?><language text=\"") + Language +
         u"\"><parser><keywords/><errors><err1 text=\"Name expected\"/></errors></parser>"
         u"<types/><empty/><program><loop text=\";\"><cmp/></loop><char text=\".\"/></program>"
         u"<cmp node=\"cmp\"><ident add=\"ident\"/><op/><ident add=\"ident\" err=\"err1\"/></cmp>"
         u"<op><switch>" + Pair(u"&#62;", u"=") + Pair(u"&#60;", u"&#62;") + Pair(u"&#60;", u"=") +
         (Lone ? u"<char text=\"&#62;\" add=\"op\"/><char text=\"&#60;\" add=\"op\"/>" : u"") +
         u"<char text=\"=\" add=\"op\"/></switch></op></language>";
}

// A switch passes over a sequence of two characters by the character after the first: each
// text gives the same tree, or the same error at the same position, as entering the sequence.
TEST(ksILParser, PairsOfCharactersPassedOverByTheSecond) {
  RegisterLanguageGrammar(u"PairsBare", PairGrammar(u"PairsBare", false, true));
  RegisterLanguageGrammar(u"PairsFramed", PairGrammar(u"PairsFramed", true, true));
  RegisterLanguageGrammar(u"PairsOnlyBare", PairGrammar(u"PairsOnlyBare", false, false));
  RegisterLanguageGrammar(u"PairsOnlyFramed", PairGrammar(u"PairsOnlyFramed", true, false));
  const struct {
    bool Lone;
    const char16_t* Text;
    const char* Expected;  // "ok" or "<pos> <message>"
  } kCases[] = {
      {true, u"a < b; c <> d; e <= f; g > h; i >= j; k = l.", "ok"},
      {true, u"a<b;c<>d;e<=f;g>h;i>=j.", "ok"},
      {true, u"a < > b.", "1:5 Name expected"},
      {true, u"a <\r\n= b.", "2:1 Name expected"},
      {true, u"a <{x}= b.", "1:7 Name expected"},
      {true, u"a <", "2:1 Name expected"},
      {true, u"a", "2:1 Syntax error"},
      {false, u"a <> b; c <= d; e >= f.", "ok"},
      {false, u"a < b.", "1:5 Syntax error"},
      {false, u"a <", "2:1 '=' expected"},
      {false, u"a >x.", "1:4 Syntax error"},
      {false, u"a = b; c <x.", "1:11 Syntax error"},
  };
  for (const auto& C : kCases)
    ExpectSameWalk(C.Lone ? u"PairsBare" : u"PairsOnlyBare", C.Lone ? u"PairsFramed" : u"PairsOnlyFramed",
                   C.Text, C.Expected);
}

// Statements of a name and optional parts, separated by ';', then a full stop. With Framed,
// every optional part begins with a part that matches empty text, so that it is entered rather
// than passed over where its first part cannot start.
String OptionalGrammar(const char16_t* Language, bool Framed) {
  const String Lead = Framed ? u"<optional/>" : u"";
  auto O = [&Lead](const String& Parts) { return u"<optional>" + Lead + Parts + u"</optional>"; };
  return String(u"<?xml version=\"1.0\"?><language text=\"") + Language +
         u"\"><parser><keywords/><errors><err1 text=\"Name expected\"/><err2 text=\"']' expected\"/>"
         u"<err3 text=\"Value expected\"/></errors></parser><types/><empty/>"
         u"<program><loop text=\";\"><stmt/></loop><char text=\".\"/></program>"
         u"<stmt node=\"stmt\"><ident add=\"ident\" err=\"err1\"/>" + O(u"<char text=\"@\" add=\"addr\"/>") +
         O(u"<sequence><char text=\"[\"/><ident add=\"index\" err=\"err1\"/><char text=\"]\" err=\"err2\"/>"
           u"</sequence>") +
         u"<optionalloop>" + Lead + u"<char text=\"^\" add=\"deref\"/></optionalloop>" +
         O(u"<loop>" + O(u"<char text=\"!\" add=\"bang\"/>") + u"<char text=\"#\" add=\"hash\"/></loop>") +
         O(O(u"<char text=\"~\" add=\"not\"/>") + u"<char text=\"=\" add=\"eq\"/><number add=\"number\" err=\"err3\"/>") +
         u"</stmt></language>";
}

// An optional part whose first part cannot start is passed over by the element walking it:
// each text gives the same tree, or the same error at the same position, as entering it.
TEST(ksILParser, OptionalPartsPassedOverInPlace) {
  RegisterLanguageGrammar(u"OptionalBare", OptionalGrammar(u"OptionalBare", false));
  RegisterLanguageGrammar(u"OptionalFramed", OptionalGrammar(u"OptionalFramed", true));
  const struct {
    const char16_t* Text;
    const char* Expected;  // "ok" or "<pos> <message>"
  } kCases[] = {
      {u"a; b@; c[d]; e^^; f!#!##; g~=1; h=2; i@[j]^!#~=3.", "ok"},
      {u"a\r\n @\r\n [b] ^ #.", "ok"},
      {u"a [ .", "1:5 Name expected"},
      {u"a [b.", "1:5 ']' expected"},
      {u"a [b] ^ @.", "1:9 Syntax error"},
      {u"a !.", "1:4 Syntax error"},
      {u"a # !.", "ok"},
      {u"a ~ 1.", "1:5 Syntax error"},
      {u"a = x.", "1:5 Value expected"},
      {u"a; .", "1:4 Name expected"},
      {u"a", "2:1 '.' expected"},
      {u"", "2:1 Name expected"},
  };
  for (const auto& C : kCases) ExpectSameWalk(u"OptionalBare", u"OptionalFramed", C.Text, C.Expected);
}

// Names, then sums of products of numbers, names and bracketed sums, reached through rules that
// only name another rule and references with nothing of their own. With Framed, each such rule
// and reference carries a part that matches empty text, so that it is walked level by level
// rather than entered at once.
String ChainGrammar(const char16_t* Language, bool Framed) {
  const String Empty = Framed ? u"<optional/>" : u"";
  auto Ref = [&Empty, Framed](const char16_t* Name) {
    return Framed ? u"<" + String(Name) + u">" + Empty + u"</" + Name + u">" : u"<" + String(Name) + u"/>";
  };
  return String(u"<?xml version=\"1.0\"?><language text=\"") + Language +
         u"\"><parser><keywords><nil/></keywords><errors><err2 text=\"')' expected\"/>"
         u"<err3 text=\"Value expected\"/></errors></parser><types/><empty/>"
         u"<program><loop text=\";\"><stmt/></loop><char text=\".\"/></program>"
         u"<stmt node=\"stmt\"><loop text=\",\">" + Ref(u"name") + u"</loop><char text=\"=\"/><value/></stmt>"
         u"<value>" + Ref(u"expr") + Empty + u"</value>"
         u"<expr>" + Ref(u"sum") + Empty + u"</expr>"
         u"<sum node=\"expr\"><loop text=\"+\">" + Ref(u"prod") + u"</loop></sum>"
         u"<prod><loop text=\"*\">" + Ref(u"factor") + u"</loop></prod>"
         u"<factor>" + Ref(u"atom") + Empty + u"</factor>"
         u"<atom>" + Ref(u"operand") + Empty + u"</atom>"
         u"<operand><switch><number add=\"number\"/>" + Ref(u"name") + Ref(u"paren") + Ref(u"negate") +
         u"</switch>" + Empty + u"</operand>"
         u"<paren><char text=\"(\"/>" + Ref(u"expr") + u"<char text=\")\" err=\"err2\"/></paren>"
         u"<name><ident add=\"name\"/>" + Empty + u"</name>"
         u"<negate><char text=\"-\" add=\"neg\"/>" + Ref(u"operand") + u"</negate>"
         u"</language>";
}

// A way of rules and references entered at once gives the same tree, or the same error at the
// same position, as entering it level by level: on every kind of failure on the way, and with
// the nesting limit reached at each of its levels.
TEST(ksILParser, ReferencesEnteredAtOnceAsLevelByLevel) {
  RegisterLanguageGrammar(u"ChainBare", ChainGrammar(u"ChainBare", false));
  RegisterLanguageGrammar(u"ChainFramed", ChainGrammar(u"ChainFramed", true));
  const struct {
    const char16_t* Text;
    const char* Expected;  // "ok" or "<pos> <message>"
  } kCases[] = {
      {u"a = 1; b, c = x * (2 + y) * -3; d = ((4)).", "ok"},
      {u"a = 1; b = .", "1:12 Syntax error"},
      {u"a = x * (y z) .", "1:12 ')' expected"},
      {u"a = (1 + 2;", "1:11 ')' expected"},
      {u"a = (;", "1:6 Syntax error"},
      {u"a = -\r\n  @", "2:3 Syntax error"},
      {u"a = 1 * * 2.", "1:9 Syntax error"},
      {u"a = 1 b.", "1:7 Syntax error"},
      // A reserved word is no name: the way after the separator is entered and fails there.
      {u"a = 1 * nil.", "1:9 Syntax error"},
      {u"a, nil = 1.", "1:4 Syntax error"},
  };
  for (const auto& C : kCases) ExpectSameWalk(u"ChainBare", u"ChainFramed", C.Text, C.Expected);
  // A bracket is 17 levels deeper and a minus 5: the limit is reached at every level of the way
  // to the innermost number or name, or not at all.
  auto Deep = [](size_t Brackets, size_t Minuses, const char16_t* Inner) {
    return u"a = " + String(Minuses, u'-') + String(Brackets, u'(') + Inner + String(Brackets, u')') + u".";
  };
  for (size_t Brackets = 169; Brackets < 176; ++Brackets)
    for (size_t Form = 0; Form < 34; ++Form) {
      const String Text = Deep(Brackets, Form / 2, Form % 2 ? u"x" : u"1");
      std::string Trees[2];
      const std::string Bare = Walked(u"ChainBare", Text.c_str(), Trees[0]);
      EXPECT_EQ(Bare, Walked(u"ChainFramed", Text.c_str(), Trees[1])) << Brackets << " " << Form;
      EXPECT_EQ(Trees[0], Trees[1]) << Brackets << " " << Form;
    }
  // The limit reached exactly at the innermost number or name.
  std::string Tree;
  EXPECT_EQ(Walked(u"ChainBare", Deep(171, 14, u"x").c_str(), Tree), "1:190 Nesting too deep");
  EXPECT_EQ(Walked(u"ChainBare", Deep(172, 11, u"1").c_str(), Tree), "1:188 Nesting too deep");
}

// Statements: names separated by ',', then a tail of rules with nothing of their own (a value
// and '!' and a name any number of times; the value '=', a sum of products of numbers, names and bracketed sums,
// and optionally ':' and a list of nil, numbers and bracketed sums), separated by ';', then a
// full stop.
String FoldGrammar(const char16_t* Language) {
  return String(u"<?xml version=\"1.0\"?><language text=\"") + Language +
         u"\"><parser><keywords/><errors><err2 text=\"')' expected\"/>"
         u"<err3 text=\"Value expected\"/></errors></parser><types/><empty/>"
         u"<program><loop text=\";\"><stmt/></loop><char text=\".\"/></program>"
         u"<stmt node=\"stmt\"><loop text=\",\"><ident add=\"name\"/></loop><tail/></stmt>"
         u"<tail><value/><optionalloop><bang/></optionalloop></tail>"
         u"<bang><char text=\"!\" add=\"bang\"/><ident add=\"name\"/></bang>"
         u"<value><char text=\"=\"/><sum/><optional><char text=\":\"/><loop text=\",\"><switch>"
         u"<keyword text=\"nil\" add=\"nil\"/><number add=\"number\"/><sequence><char text=\"(\"/><sum/>"
         u"<char text=\")\" err=\"err2\"/></sequence></switch></loop></optional></value>"
         u"<sum><prod/><optionalloop><char text=\"+\" add=\"op\"/><prod/></optionalloop></sum>"
         u"<prod><atom/><optionalloop><char text=\"*\" add=\"op\"/><atom/></optionalloop></prod>"
         u"<atom><switch><number add=\"number\"/><ident add=\"name\"/>"
         u"<sequence><char text=\"(\"/><sum err=\"err3\"/><char text=\")\" err=\"err2\"/></sequence></switch></atom>"
         u"</language>";
}

// Walks Text with the grammar's bare rules folded into the elements holding them or not.
std::string WalkedFolding(bool Folds, const char16_t* Text, std::string& Tree) {
  const unsigned Was = ksFastPathSet;
  ksSetFastPaths(Folds ? kfpAll : kfpAll & ~kfpGrammarFolds);
  std::string Result = Walked(u"Folds", Text, Tree);
  ksSetFastPaths(Was);
  return Result;
}

// Bare rules walked as their parts in the element holding them give the same tree, or the same
// error at the same position, as entered rule by rule: their start counted as read after a
// separator, and the nesting limit reached at each of their levels.
TEST(ksILParser, BareRulesFoldedWalkAsWritten) {
  RegisterLanguageGrammar(u"Folds", FoldGrammar(u"Folds"));
  const struct {
    const char16_t* Text;
    const char* Expected;  // "ok" or "<pos> <message>"
  } kCases[] = {
      {u"a, b = 1 + 2 * (c + 3)! e !f; d = (4).", "ok"},
      // A '!' without its name is not read.
      {u"a = 1 ! b ! .", "1:13 Syntax error"},
      // The separator read, the names end: the tail's start counts as read.
      {u"a, b, ? = 1.", "1:7 Syntax error"},
      {u"a, b = 1 + ;", "1:12 Syntax error"},
      {u"a = (1 + 2 .", "1:12 ')' expected"},
      {u"a = 1 * (b !.", "1:12 ')' expected"},
      {u"a, = 1.", "ok"},
      {u"a = 1! b = 2.", "1:10 Syntax error"},
      {u"a = (", "2:1 Value expected"},
      {u"a = 1 * (+ 2).", "1:10 Value expected"},
      // After the separator, a word that only starts as "nil" fails where the list began.
      {u"a = 1 : 2, (3), nope.", "1:17 Syntax error"},
      {u"a = 1 : nil, 2 + .", "1:16 Syntax error"},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    std::string Trees[2];
    EXPECT_EQ(WalkedFolding(true, C.Text, Trees[0]), C.Expected);
    EXPECT_EQ(WalkedFolding(false, C.Text, Trees[1]), C.Expected);
    EXPECT_EQ(Trees[0], Trees[1]);
  }
  // Brackets around the limit: each nests a sequence, a sum, a product and a switch.
  for (size_t Brackets = 200; Brackets < 460; ++Brackets) {
    const String Text = u"a = " + String(Brackets, u'(') + u"1" + String(Brackets, u')') + u".";
    std::string Trees[2];
    EXPECT_EQ(WalkedFolding(true, Text.c_str(), Trees[0]), WalkedFolding(false, Text.c_str(), Trees[1])) << Brackets;
    EXPECT_EQ(Trees[0], Trees[1]) << Brackets;
  }
}

}  // namespace

TEST(ksILParser, ExecutableLinesAreTheLinesHoldingStatements) {
  // Lines past 9 (ordered as numbers); declarations and blank lines hold no statement.
  String Text = u"var i: Integer;\r\nprocedure P;\r\nbegin\r\n  i := 2\r\nend;\r\nbegin\r\n";
  for (int Line = 7; Line <= 11; ++Line) Text += u"  i := 1;\r\n";
  Text += u"\r\n  P\r\nend.";
  TksTestHost H;
  ASSERT_EQ(H.Run(Text), "");
  std::string Lines;
  for (int Line = -1; Line <= 20; ++Line)
    if (H.Script->IsExecutableLine(Line, String())) Lines += std::to_string(Line) + " ";
  EXPECT_EQ(Lines, "4 7 8 9 10 11 13 ");
  EXPECT_FALSE(H.Script->IsExecutableLine(4, u"Other"));

  // Lines added out of order, twice, or in positions no line number is written as.
  TksScript S;
  for (const char16_t* Pos : {u"12:3", u"4:1", u"12:9", u"-2:1", u"9", u"007:1", u"x:1", u"", u"99999999999:1"})
    S.AddCodeLine(u"U", Pos);
  Lines.clear();
  for (int Line = -3; Line <= 20; ++Line)
    if (S.IsExecutableLine(Line, u"u")) Lines += std::to_string(Line) + " ";
  EXPECT_EQ(Lines, "-2 4 9 12 ");
}

// A text is kept as its lines and compiled as they are joined again: line ends of either
// kind, blank lines, a last line with or without its end, and lines given one by one all
// put a statement and an error on the line and column they stand on.
TEST(ksILParser, LinesCompileWhereTheyStand) {
  const struct {
    const char16_t* Text;
    const char* Expected;  // the run's output, or the error
  } kCases[] = {
      {u"begin\nOut(1);\r\n\r\n  Out(2)\nend.", "1 2"},
      {u"begin\n\n\n  Out(1) +\r\nend.\r\n", "error 4:10: ';' expected"},
      {u"var s: String;\r\nbegin\r\n  s := 'a';\n  Out(Length(s)); Out(s + 1)\nend.", "error 4:26: Incompatible types"},
      {u"\r\n\n begin Out(3) end.", "3"},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    TksTestHost H;
    EXPECT_EQ(H.Run(C.Text), C.Expected);
  }
  TksTestHost H;
  H.Script->Lines() = {u"begin", u"", u"  Out(4);", u"  Out(5)", u"end."};
  ASSERT_TRUE(H.Script->Compile()) << StringToUtf8(H.Script->ErrorMsg());
  H.Script->Execute();
  EXPECT_EQ(StringToUtf8(H.Output), "4 5");
  EXPECT_TRUE(H.Script->IsExecutableLine(3, String()));
  EXPECT_TRUE(H.Script->IsExecutableLine(4, String()));
  EXPECT_FALSE(H.Script->IsExecutableLine(2, String()));
}

TEST(ksILParser, NumberLiteralsKeepTheirValueAndKind) {
  TksTestHost H;
  EXPECT_EQ(H.Run(u"begin Out(007); Out(123456789); Out(2147483647 + 1); Out(4294967296 div 2); "
                  u"Out(1.5 * 2); Out($FF); Out(VarType(123456789) = VarType(1)) end."),
            "7 123456789 2147483648 2147483648 3 255 True");
}

// The type check names the first ill-typed operator by its position, wherever it stands: first,
// after well-typed ones, in a routine's argument, or in a condition.
TEST(ksILParser, IllTypedOperatorsAreReportedAtTheirPosition) {
  const struct {
    const char16_t* Text;
    const char* Expected;  // "ok" or "<pos> <message>"
  } kCases[] = {
      {u"var b: Boolean; begin b := b < True end.", "1:31 Incompatible types"},
      {u"var b: Boolean; i: Integer; begin i := i + 1 + (b < True) * 2 end.", "1:52 Incompatible types"},
      {u"function F(x: Boolean): Boolean; begin Result := x end;\r\n"
       u"var b: Boolean; begin b := F(b < True) end.", "2:33 Incompatible types"},
      {u"var b: Boolean; begin if (b < True) or b then b := True end.", "1:30 Incompatible types"},
      {u"var b: Boolean; begin b := (b = True) and b end.", "ok"},
      // After brackets, operands and well-typed operators, nested in two levels of brackets.
      {u"var b: Boolean; i: Integer; begin i := (i + 1) * (2 - (3 + (b < True))) end.", "1:64 Incompatible types"},
      {u"var s: String; i: Integer; begin i := -(i) + (i * 2) DIV 1 - s end.", "1:61 Incompatible types"},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    TksTestHost H(u"PascalScript");
    H.Script->SetText(C.Text);
    std::string Got =
        H.Script->Compile() ? "ok" : StringToUtf8(H.Script->ErrorPos()) + " " + StringToUtf8(H.Script->ErrorMsg());
    EXPECT_EQ(Got, C.Expected);
  }
}

// A macro function is given its arguments as written. The texts view the compiled source, so
// they must still read right once the script's text was replaced and other scripts compiled.
TEST(ksILParser, MacroArgumentsReadAsWrittenAfterTheSourceIsGone) {
  const struct {
    const char16_t* Language;
    const char16_t* Text;
    const char* Expected;
  } kCases[] = {
      {u"PascalScript", u"begin SUM(a + 1, (a * 2)) end.", "a + 1|(a * 2)"},
      {u"PascalScript", u"begin SUM(a +\r\n  1, 'x,y') end.", "a +\r\n  1|'x,y'"},
      {u"PascalScript", u"begin SUM(a, a { note } - 3) end.", "a|a { note } - 3"},
      {u"JScript", u"SUM(a*2,\n a);", "a*2|a"},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    TksTestHost H(C.Language);
    String Seen;
    H.Script->AddVariable(u"a", u"Variant", Variant(1));
    H.Script->AddMethod(u"macrofunction SUM(X: Variant; Y: Variant = 0): Variant",
                        [&](void*, TksClassRef, const String&, TksMethodHelper* M) {
                          Seen = M->GetParam(0).AsString() + u"|" + M->GetParam(1).AsString();
                          return Variant(0);
                        });
    H.Script->SetText(C.Text);
    ASSERT_TRUE(H.Script->Compile()) << StringToUtf8(H.Script->ErrorMsg());
    H.Script->SetText(String(400, u'#'));
    TksTestHost Other;
    EXPECT_EQ(Other.Run(u"var s: String; begin s := 'abcdefghijklmnop' + 'qrstuvwxyz'; Out(s) end."),
              "abcdefghijklmnopqrstuvwxyz");
    H.Script->Execute();
    EXPECT_EQ(StringToUtf8(Seen), C.Expected);
  }
}
