// ks_iparserTest.cpp - the lexer's token requests, and the XML layer's reading rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "script/ks_iparser.h"
#include "script/ks_itools.h"
#include "script/ks_xml.h"

TEST(ksParser, TokensAsTheWalkerAsksForThem) {
  TksParser L;
  L.SetText(u"x { note } (* more *) // end\ny");
  EXPECT_EQ(L.GetWord(), u"x");
  EXPECT_EQ(L.GetWord(), u"y");

  struct {
    const char16_t* Text;
    String (TksParser::*Read)();
    const char16_t* Expected;
  } Cases[] = {
      {u"'It''s'", &TksParser::GetString, u"'It's'"},
      {u"'ab'#13#10'cd'", &TksParser::GetString, u"'ab\r\ncd'"},
      {u"''", &TksParser::GetString, u"''"},
      {u"'open\r\n'", &TksParser::GetString, u""},
      {u"1.5e-3", &TksParser::GetNumber, u"1.5e-3"},
      {u"1..2", &TksParser::GetNumber, u"1"},
      {u"1e", &TksParser::GetNumber, u"1"},
      {u"Name>", &TksParser::GetVQString, u"Name"},
      {u"a[\"x>\"]>", &TksParser::GetVQString, u"a[\"x>\"]"},
  };
  for (auto& C : Cases) {
    L.SetText(C.Text);
    EXPECT_EQ((L.*C.Read)(), C.Expected) << StringToUtf8(C.Text);
  }
  L.SetText(u"'open\r\n'");
  L.GetString();
  EXPECT_EQ(L.Position(), 1);
}

TEST(ksParser, KeywordsAreFoundByCaseAndWholeWord) {
  TksParser L;
  for (const char16_t* W : {u"then", u"If", u"in", u"\u00e9t\u00e9"}) L.AddKeyword(W);
  std::string Found;
  for (const char16_t* W : {u"IF", u"iF", u"in", u"is", u"i", u"thens", u"THEN", u"\u00c9T\u00c9"})
    Found += L.IsKeyWord(W) ? "1" : "0";
  EXPECT_EQ(Found, "11100011");
  L.AddKeyword(u"is");  // after a lookup
  EXPECT_TRUE(L.IsKeyWord(u"IS"));
  L.SetCaseSensitive(true);
  Found.clear();
  for (const char16_t* W : {u"If", u"IF", u"in", u"In", u"is"}) Found += L.IsKeyWord(W) ? "1" : "0";
  EXPECT_EQ(Found, "10101");
}

TEST(ksParser, CStyleSettingsAndPositions) {
  TksParser L;
  L.SetHexSequence(u"0x");
  L.SetStringQuotes(u"\"");
  L.SetSpecStrChar(true);
  L.SetText(u"0x1F \"a\\nb\\x41\"\"c\"");
  EXPECT_EQ(L.GetNumber(), u"$1F");
  EXPECT_EQ(L.GetString(), u"'a\nbAc'");
  // Each escape, compared without regard to case; any other character stands for itself.
  struct {
    const char16_t* Source;
    const char16_t* Expected;
  } Escapes[] = {
      {u"\"\\r\"", u"'\r'"},   {u"\"\\R\"", u"'\r'"},   {u"\"\\N\"", u"'\n'"},
      {u"\"\\t\"", u"'t'"},     {u"\"\\\"\"", u"'\"'"}, {u"\"\\xq\"", u"'q'"},
      {u"\"a\\r\\nb\"", u"'a\r\nb'"},
  };
  for (size_t I = 0; I < std::size(Escapes); ++I) {
    L.SetText(Escapes[I].Source);
    EXPECT_EQ(L.GetString(), Escapes[I].Expected) << "escape case " << I;
  }
  L.AddKeyword(u"begin");
  L.SetText(u"BEGIN");
  EXPECT_EQ(L.GetIdent(), u"");
  L.SetText(u"ab\ncd");
  L.SetPosition(4);
  EXPECT_EQ(L.GetXYPosition(), u"2:1");
  EXPECT_EQ(L.GetPlainPosition({1, 2}), 4);
}

// Skips are remembered by position; each change they depend on must make them be made anew.
TEST(ksParser, PositionsAskedInAnyOrderGiveTheirLineAndColumn) {
  TksParser L;
  L.SetText(u"ab\ncd\n\nefg");  // line feeds at positions 3, 6 and 7
  struct {
    int Pos;
    const char16_t* Expected;
  } Cases[] = {{1, u"1:1"}, {3, u"1:3"}, {4, u"2:1"}, {5, u"2:2"}, {8, u"4:1"}, {2, u"1:2"},
               {10, u"4:3"}, {7, u"3:1"}, {8, u"4:1"}, {5, u"2:2"}, {6, u"2:3"}, {0, u"1:0"}};
  for (auto& C : Cases) EXPECT_EQ(L.PositionToText(C.Pos), C.Expected) << C.Pos;
  // A shorter text after a long one: what was found last must not carry over.
  L.SetText(u"x\ny");
  EXPECT_EQ(L.PositionToText(3), u"2:1");
  EXPECT_EQ(L.PositionToText(1), u"1:1");
}

// Line feeds are found four characters at a time: a feed in any place of a block, feeds side
// by side, and characters that differ from a feed in one bit or byte give the lines that
// counting the feeds one by one gives.
TEST(ksParser, LineStartsAreFoundInEveryPlace) {
  std::vector<String> Texts = {u"\n\u000b\u010a\n\u0a0a\u800a\n\n\n\uffff\u0000x\n", u"\n", u"abc", u""};
  for (size_t At = 0; At < 9; ++At) {
    String T(13, u'a');
    T[At] = u'\n';
    T[12 - At] = u'\n';
    Texts.push_back(T);
  }
  for (const String& T : Texts) {
    TksParser L;
    L.SetText(T);
    int Line = 1, LineStart = 0;
    for (int Pos = 1; Pos <= static_cast<int>(T.size()) + 1; ++Pos) {
      const TksPoint Pt = L.LineColumnOf(Pos);
      EXPECT_EQ(Pt.Y, Line) << StringToUtf8(T) << " at " << Pos;
      EXPECT_EQ(Pt.X, Pos - LineStart) << StringToUtf8(T) << " at " << Pos;
      if (Pos <= static_cast<int>(T.size()) && T[Pos - 1] == u'\n') {
        ++Line;
        LineStart = Pos;
      }
    }
  }
}

TEST(ksParser, RememberedSkipsFollowChangedSettings) {
  TksParser L;
  L.SetText(u"  {c} x");
  EXPECT_EQ(L.GetWord(), u"x");
  L.SetText(u"  y");
  EXPECT_EQ(L.GetWord(), u"y");

  L.SetText(u" \r\n x");
  L.SetSkipEOL(false);
  L.SkipSpaces();
  EXPECT_EQ(L.Position(), 2);
  L.SetSkipEOL(true);
  L.SetPosition(1);
  EXPECT_EQ(L.GetWord(), u"x");

  L.SetText(u"# c\nx");
  EXPECT_EQ(L.GetWord(), u"");
  L.SetCommentLine2(u"#");
  L.SetPosition(1);
  EXPECT_EQ(L.GetWord(), u"x");

  L.SetCommentLine2(u"rem");
  L.SetText(u"rem.\nz");
  EXPECT_EQ(L.GetWord(), u"z");
  L.IdentifierCharset().set(u'.');
  L.SetPosition(1);
  EXPECT_EQ(L.GetWord(), u"rem.");

  L.SetText(u"[c] w");
  EXPECT_EQ(L.GetWord(), u"");
  L.SetCommentBlock1(u"[,]");
  L.SetPosition(1);
  EXPECT_EQ(L.GetWord(), u"w");

  L.SetText(u"& \r\n v");
  EXPECT_EQ(L.GetWord(), u"");
  L.SetSkiPChar(u"&");
  L.SetPosition(1);
  EXPECT_EQ(L.GetWord(), u"v");
}

// A word scanned at a position is scanned once for every reader there: what it depends on
// changing in between (keywords, case, identifier characters, the text) is seen.
TEST(ksParser, RememberedWordFollowsChangedSettings) {
  TksParser L;
  L.SetText(u"  Do.it");
  EXPECT_FALSE(L.PeekReservedWord());
  EXPECT_FALSE(L.MatchWord(u"d"));
  L.AddKeyword(u"do");
  EXPECT_TRUE(L.PeekReservedWord());
  EXPECT_TRUE(L.ReadIdent().empty());
  L.SetPosition(1);
  L.SetCaseSensitive(true);
  EXPECT_EQ(L.ReadIdent(), u"Do");
  L.SetPosition(1);
  EXPECT_FALSE(L.MatchWord(u"do"));
  L.IdentifierCharset().set(u'.');
  EXPECT_EQ(L.ReadWord(), u"Do.it");
  L.SetText(u"  do!");
  EXPECT_TRUE(L.PeekReservedWord());
  EXPECT_TRUE(L.MatchWord(u"do"));
  EXPECT_EQ(L.Position(), 5);
}

// Marker characters below 128 are looked up in a table, others compared one by one: either way
// blanks end where a marker does not start, and markers of either kind are skipped.
TEST(ksParser, CommentMarkersOfAnyCharacterAreSkipped) {
  const struct {
    const char16_t* Line;   // line comment marker
    const char16_t* Block;  // block comment opener and closer
    const char16_t* Text;
    int After;  // position after the skip
  } kCases[] = {
      {u"//", u"{,}", u"  // c\n {b} x", 13},
      {u"//", u"{,}", u" /x", 2},
      {u"//", u"{,}", u" \u00abx\u00bb y", 2},
      {u"\u00a7", u"\u00ab,\u00bb", u" \u00a7 c\n \u00abb\u00bb x", 11},
      {u"\u00a7", u"\u00ab,\u00bb", u" {b} x", 2},
      {u"\u00a7", u"\u00ab,\u00bb", u" \u00a8 x", 2},
      {u"\u00a7", u"(*,*)", u" (* c *)\u00a7\n\u00a7\n x", 14},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    TksParser L;
    L.SetCommentLine1(C.Line);
    L.SetCommentBlock1(C.Block);
    L.SetText(C.Text);
    L.SkipSpaces();
    EXPECT_EQ(L.Position(), C.After);
  }
}

TEST(ksXML, ReadingRules) {
  TksXMLDocument D;
  D.LoadFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?><R a=\"1\">text<!-- c --><x></X><y b=\"2\"/></r>");
  ASSERT_EQ(D.Root()->Count(), 2);
  EXPECT_EQ(D.Root()->Prop(u"A"), u"1");
  EXPECT_EQ(D.Root()->Items(1)->Prop(u"b"), u"2");
  EXPECT_EQ(D.Root()->Items(1)->Prop(u"missing"), u"");
  for (const char* Bad : {"<R/>", "<?xml?><a><b></c></a>", "<?xml?><a <b>", "<?xml?><a><b>"}) {
    EXPECT_THROW(D.LoadFromString(Bad), Exception) << Bad;
  }
  D.LoadFromString("<?xml?><a><b c=\"1\"><d/></b></a>");
  D.SetAutoIndent(true);
  EXPECT_EQ(D.SaveToString(), "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b c=\"1\">\r\n    <d/>\r\n  </b>\r\n</a>\r\n");
}

// A token's start asked from any position, with no skip remembered there, with one remembered
// there and with one remembered at a position sharing its slot, is where skipping from there
// ends; the position stays.
TEST(ksParser, TokenStartsFromAnyPositionMatchSkipping) {
  String Text = u"a  { x }\r\n (* y *)// z\r\n  b";
  while (Text.size() < 140) Text += u" {c}  d\t";
  TksParser L;
  L.SetText(Text);
  const int Size = static_cast<int>(Text.size());
  std::vector<int> Skipped(static_cast<size_t>(Size) + 2);
  for (int From = 1; From <= Size + 1; ++From) {
    L.SetPosition(From);
    L.SkipSpaces();
    Skipped[static_cast<size_t>(From)] = L.Position();
  }
  for (int Pass = 0; Pass < 3; ++Pass) {
    for (int From = 1; From <= Size + 1; ++From) {
      SCOPED_TRACE(testing::Message() << "pass " << Pass << " from " << From);
      L.SetText(Text);
      if (Pass == 1) {
        L.SetPosition(From);
        L.SkipSpaces();
      } else if (Pass == 2 && From + 64 <= Size) {
        L.SetPosition(From + 64);
        L.SkipSpaces();
      }
      L.SetPosition(7);
      EXPECT_EQ(L.TokenStartFrom(From), Skipped[static_cast<size_t>(From)]);
      EXPECT_EQ(L.Position(), 7);
      if (From == 7) {
        EXPECT_EQ(L.PeekTokenPosition(), Skipped[7]);
      }
    }
  }
}

// A skip ends at the first character after one space without the full scan when that character
// can start no comment marker and not the skip character. From every position of texts in three
// lexer setups, it must end where the full scan does (forced by a setting set again, which
// forgets all that was worked out).
TEST(ksParser, QuickSkipsEndWhereTheFullScanEnds) {
  const struct {
    const char16_t* LineComment;
    const char16_t* BlockComment;
    const char16_t* SkipChar;
    bool SkipEOL;
    const char16_t* Text;
  } kCases[] = {
      {u"//", u"{,}", u"", true, u"a := b; { c } // d\r\n  x (* y *) / z //\r\n{"},
      {u"//", u"/*,*/", u"", true, u"a = b / c; /* d */ e // f\n /g\t h  \r\n i"},
      {u"rem", u"{,}", u"_", false, u"a = 1 _\r\n + 2 rem c\r\n r rem\r\n _ x ' y"},
  };
  for (const auto& C : kCases) {
    SCOPED_TRACE(StringToUtf8(C.Text));
    TksParser Quick, Full;
    for (TksParser* L : {&Quick, &Full}) {
      L->SetCommentLine1(C.LineComment);
      L->SetCommentBlock1(C.BlockComment);
      L->SetSkiPChar(C.SkipChar);
      L->SetSkipEOL(C.SkipEOL);
      L->SetText(C.Text);
      L->SkipSpaces();
    }
    const int Size = Quick.Size();
    for (int From = 1; From <= Size + 1; ++From) {
      SCOPED_TRACE(From);
      Full.SetSkipEOL(C.SkipEOL);
      Full.SetPosition(From);
      Full.SkipSpaces();
      Quick.SetPosition(From);
      EXPECT_EQ(Quick.TokenStartFrom(From), Full.Position());
      EXPECT_EQ(Quick.PeekTokenStart(), Quick.CharAt(Full.Position()));
      Quick.SkipSpaces();
      EXPECT_EQ(Quick.Position(), Full.Position());
    }
  }
}

// The line found last answers positions on the same line at once: after any position, each
// position must give what a lexer asked about it first gives.
TEST(ksParser, LineOfThePositionBeforeDoesNotCarryOver) {
  const String Text = u"ab\ncd\n\nefg\n";
  const int Past = static_cast<int>(Text.size()) + 1;
  for (int Before = 0; Before <= Past; ++Before)
    for (int Pos = 0; Pos <= Past; ++Pos) {
      TksParser Asked, Fresh;
      Asked.SetText(Text);
      Fresh.SetText(Text);
      Asked.LineColumnOf(Before);
      const TksPoint A = Asked.LineColumnOf(Pos), F = Fresh.LineColumnOf(Pos);
      EXPECT_TRUE(A.X == F.X && A.Y == F.Y) << Before << " then " << Pos;
    }
}

// A word's first character is upper-cased in place when it is ASCII: words starting with each
// character around the letters, and past 127, must be reserved exactly where comparing with every
// reserved word, ignoring case, finds them.
TEST(ksParser, ReservedWordsFoundAsBySearchingAll) {
  const std::vector<String> Words = {u"@at", u"Abc", u"zed", u"[b", u"`q", u"{c", u"_u",
                                     u"\u00e9t\u00e9", u"\u00c0x", u"\u0430\u0431", u"\u00ff"};
  TksParser L;
  for (const String& W : Words) L.AddKeyword(W);
  std::vector<String> Asked = Words;
  for (const String& W : Words) {
    for (Char C : {u'@', u'A', u'Z', u'[', u'`', u'a', u'z', u'{', u'_', u'\u00c9', u'\u00e0',
                   u'\u0410', u'\u0178'}) {
      String V = W;
      V[0] = C;
      Asked.push_back(V);
    }
  }
  for (const String& W : Asked) {
    bool Any = false;
    for (const String& K : Words) Any = Any || ksSameText(K, W);
    EXPECT_EQ(L.IsKeyWord(W), Any) << StringToUtf8(W);
    // Read from a text, a whole word is an identifier exactly where it is not reserved.
    L.SetText(W);
    if (L.ReadWord().size() != W.size()) continue;
    L.SetPosition(1);
    EXPECT_EQ(L.ReadIdent().empty(), Any) << StringToUtf8(W);
    L.SetPosition(1);
    EXPECT_EQ(L.PeekReservedWord(), Any) << StringToUtf8(W);
  }
}

// Positions are written two digits at a time from the last: every count of digits, as a decimal text.
TEST(ksParser, PositionTextsHaveTheirNumbersInDecimal) {
  for (int V : {0, 1, 9, 10, 11, 42, 99, 100, 101, 999, 1000, 1001, 9999, 10000, 10001, 99999,
                100000, 123456, 9999999, 10000000, 99999999, 100000000, 1000000000, 2147483647}) {
    const std::string D = std::to_string(V);
    EXPECT_EQ(StringToUtf8(ksLineColumnText({V, 7})), "7:" + D);
    EXPECT_EQ(StringToUtf8(ksLineColumnText({3, V})), D + ":3");
  }
  EXPECT_EQ(StringToUtf8(ksLineColumnText({-4, 2})), "2:0");
}
