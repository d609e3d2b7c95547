// Tests of the integer, Boolean, string, comparison and file-name routines.
#include "platform/rtl/SysUtils.h"

#include <algorithm>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

// IntToHex pads to the asked number of digits, but the -1 case shows a negative value written as
// its full 64-bit two's complement, sixteen F's, even when only 2 digits are asked for.
TEST(IntToStr, DecimalAndHex) {
  EXPECT_EQ(IntToStr(-42), u"-42");
  // INT64_MIN is the one value whose negation does not fit in 64 bits, so its digits check the
  // edge of the sign handling.
  EXPECT_EQ(IntToStr(INT64_MIN), u"-9223372036854775808");
  EXPECT_EQ(IntToHex(255, 4), u"00FF");
  // Zero with a width of 0 still gives one digit.
  EXPECT_EQ(IntToHex(0, 0), u"0");
  EXPECT_EQ(IntToHex(-1, 2), u"FFFFFFFFFFFFFFFF");
}

// Leading blanks, a sign, and $ or 0x hex are accepted; trailing blanks, a fraction, a bare sign
// or a bare $ are refused. Hex that fits 32 bits wraps, so $FFFFFFFF reads as -1, while $1FFFFFFFF
// needs 33 bits and fails. Decimal must stay in the 32-bit range, so 2147483648 fails.
TEST(StrToInt, AcceptsTheClassLibraryForms) {
  struct Case { const char16_t* In; bool Ok; Integer Out; } Cases[] = {
      {u"123", true, 123},       {u"  -45", true, -45},     {u"+7", true, 7},
      {u"$FF", true, 255},       {u"0x10", true, 16},       {u"$FFFFFFFF", true, -1},
      {u"-2147483648", true, INT32_MIN},  {u"2147483647", true, INT32_MAX},
      {u"2147483648", false, 0}, {u"abc", false, 0},        {u"12 ", false, 0},
      {u"", false, 0},           {u"-", false, 0},          {u"1.5", false, 0},
      {u"$", false, 0},          {u"$1FFFFFFFF", false, 0},
  };
  for (const auto& C : Cases) {
    // Value is compared only when the parse succeeds, so the test sets no rule on what a failed
    // parse leaves in it.
    Integer Value = 0;
    EXPECT_EQ(TryStrToInt(C.In, Value), C.Ok) << ToUtf8(C.In);
    if (C.Ok) {
      EXPECT_EQ(Value, C.Out) << ToUtf8(C.In);
    }
  }
  // The 64-bit forms take the whole int64 range; one past INT64_MAX makes StrToInt64Def return its
  // default.
  EXPECT_EQ(StrToInt64(u"9223372036854775807"), INT64_MAX);
  EXPECT_EQ(StrToInt64(u"-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(StrToInt64Def(u"9223372036854775808", -1), -1);
  EXPECT_EQ(StrToIntDef(u"x", 7), 7);
  // Reaching ADD_FAILURE means StrToInt returned instead of raising; the message quotes the input.
  try {
    StrToInt(u"abc");
    ADD_FAILURE() << "no exception";
  } catch (const EConvertError& E) {
    EXPECT_EQ(E.Message(), u"'abc' is not a valid integer value");
  }
}

// BoolToStr writes true as "-1" unless its second argument asks for the word; StrToBool reads both
// spellings in any case but refuses other words such as "yes".
TEST(BoolToStr, BothSpellings) {
  EXPECT_EQ(BoolToStr(true), u"-1");
  EXPECT_EQ(BoolToStr(false), u"0");
  EXPECT_EQ(BoolToStr(true, true), u"True");
  EXPECT_TRUE(StrToBool(u"true"));
  EXPECT_FALSE(StrToBool(u"FALSE"));
  EXPECT_TRUE(StrToBool(u"-1"));
  EXPECT_FALSE(StrToBool(u"0"));
  EXPECT_THROW(StrToBool(u"yes"), EConvertError);
}

// Trim removes only characters up to and including the space, so \x01 and \x1F go and the no-break
// space stays. Pos is 1-based with 0 for not found, and an empty needle is never found; its third
// argument is a 1-based start, so "c" from 4 in "abcabc" is found at 6.
TEST(Strings, TrimPosCopyDeleteInsert) {
  EXPECT_EQ(Trim(u" \t a b \r\n"), u"a b");
  EXPECT_EQ(TrimLeft(u"\x01 a "), u"a ");
  EXPECT_EQ(TrimRight(u" a \x1F"), u" a");
  EXPECT_EQ(Trim(u"\u00A0a"), u"\u00A0a");  // only characters up to the blank
  EXPECT_EQ(Pos(u"b", u"abc"), 2);
  EXPECT_EQ(Pos(u"x", u"abc"), 0);
  EXPECT_EQ(Pos(u"", u"abc"), 0);
  EXPECT_EQ(Pos(u"c", u"abcabc", 4), 6);
  // Copy is 1-based: index 2, count 3 of "abcdef" gives "bcd". An index below 1 starts at the
  // first character, a count past the end is cut, and an index past the length or a negative count
  // gives an empty string.
  struct CopyCase { int Index, Count; const char16_t* Out; } Copies[] = {
      {2, 3, u"bcd"}, {0, 2, u"ab"}, {-5, 1, u"a"}, {5, 10, u"ef"}, {7, 1, u""}, {2, -1, u""},
  };
  for (const auto& C : Copies) EXPECT_EQ(Copy(u"abcdef", C.Index, C.Count), C.Out) << C.Index;
  String S = u"abcdef";
  // Delete(S, 2, 2) takes "bc" from "abcdef"; a count past the end deletes to the end, and index 0
  // lies outside the 1-based range, so nothing is deleted.
  Delete(S, 2, 2);
  EXPECT_EQ(S, u"adef");
  Delete(S, 3, 100);
  EXPECT_EQ(S, u"ad");
  Delete(S, 0, 1);  // out of range: nothing
  EXPECT_EQ(S, u"ad");
  // Insert puts the text before the character at the index; an index past the end appends.
  Insert(u"XY", S, 2);
  EXPECT_EQ(S, u"aXYd");
  Insert(u"!", S, 100);
  EXPECT_EQ(S, u"aXYd!");
  EXPECT_EQ(StringOfChar(u'-', 3), u"---");
  // The last character from the set "./" in "/a/b.c" is the dot, at 1-based position 5.
  EXPECT_EQ(LastDelimiter(u"./", u"/a/b.c"), 5);
}

// Without rfReplaceAll only the first match is replaced. The search goes on after each
// replacement, so "aaa" with "aa" to "a" gives "a" plus the untouched "a". An empty pattern
// replaces nothing.
TEST(Strings, StringReplaceFlags) {
  struct Case { const char16_t* S; const char16_t* Old; const char16_t* New; TReplaceFlags Flags; const char16_t* Out; } Cases[] = {
      {u"aAaA", u"a", u"x", {}, u"xAaA"},
      {u"aAaA", u"a", u"x", {rfReplaceAll}, u"xAxA"},
      {u"aAaA", u"a", u"x", {rfReplaceAll, rfIgnoreCase}, u"xxxx"},
      {u"Привет привет", u"ПРИВЕТ", u"мир", {rfReplaceAll, rfIgnoreCase}, u"мир мир"},
      {u"aaa", u"aa", u"a", {rfReplaceAll}, u"aa"},  // no re-scan of what was put in
      {u"abc", u"", u"x", {rfReplaceAll}, u"abc"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(StringReplace(C.S, C.Old, C.New, C.Flags), C.Out) << ToUtf8(C.S) << " " << ToUtf8(C.Old);
}

TEST(Strings, Quoting) {
  EXPECT_EQ(QuotedStr(u"It's"), u"'It''s'");
  EXPECT_EQ(AnsiQuotedStr(u"a\"b", u'"'), u"\"a\"\"b\"");
  EXPECT_EQ(AnsiDequotedStr(u"'It''s'", u'\''), u"It's");
  EXPECT_EQ(AnsiDequotedStr(u"abc", u'\''), u"abc");
  // Dequoting needs the text to open and close with the quote and nothing to follow the closing
  // quote; otherwise the input comes back as it was.
  EXPECT_EQ(AnsiDequotedStr(u"'abc", u'\''), u"'abc");    // not closed: unchanged
  EXPECT_EQ(AnsiDequotedStr(u"'a'b", u'\''), u"'a'b");    // text after the quote: unchanged
  EXPECT_EQ(AnsiDequotedStr(u"''", u'\''), u"");
  const String Text = u"'a''b' rest";
  const Char* P = Text.c_str();
  // AnsiExtractQuotedStr moves P past the closing quote, so P is left at " rest".
  EXPECT_EQ(AnsiExtractQuotedStr(P, u'\''), u"a'b");
  EXPECT_EQ(String(P), u" rest");
}

// UpperCase and LowerCase map ASCII only; the Ansi forms map all of Unicode, and ß becomes SS,
// which makes the text one character longer.
TEST(Strings, CaseMapping) {
  EXPECT_EQ(UpperCase(u"abcЖж"), u"ABCЖж");
  EXPECT_EQ(LowerCase(u"ABCЖ"), u"abcЖ");
  EXPECT_EQ(AnsiUpperCase(u"абвё straße"), u"АБВЁ STRASSE");
  EXPECT_EQ(AnsiLowerCase(u"ЁЖ ABC"), u"ёж abc");
  EXPECT_EQ(AnsiUpperCase(u""), u"");
}

// Ordinal order goes by code unit, so 'a' (0x61) sorts after 'A' (0x41); a proper prefix sorts
// first.
TEST(Strings, OrdinalComparison) {
  EXPECT_EQ(CompareStr(u"a", u"b"), -1);
  EXPECT_EQ(CompareStr(u"a", u"A"), 1);
  EXPECT_EQ(CompareStr(u"ab", u"ab"), 0);
  EXPECT_EQ(CompareText(u"abc", u"ABD"), -1);
  EXPECT_EQ(CompareText(u"abc", u"AB"), 1);
  EXPECT_TRUE(SameText(u"Abc", u"aBC"));
  EXPECT_FALSE(SameText(u"Ж", u"ж"));  // ASCII only
}

TEST(Strings, LocaleCollationSortsYoWithYe) {
  // The locale set here is undone at the end so that later tests compare under the default
  // collation.
  SetCollationLocale("ru");
  EXPECT_EQ(AnsiCompareStr(u"ёлка", u"ель"), -1);  // ordinal order would put ё after я
  EXPECT_EQ(AnsiCompareStr(u"ёлка", u"жук"), -1);
  // Case decides only after the letters tie: lowercase sorts first, and AnsiCompareText ignores
  // case but keeps ё apart from е.
  EXPECT_EQ(AnsiCompareStr(u"Ель", u"ель"), 1);
  EXPECT_EQ(AnsiCompareText(u"ЕЛЬ", u"ель"), 0);
  EXPECT_NE(AnsiCompareText(u"ёлка", u"елка"), 0);
  EXPECT_TRUE(AnsiSameText(u"Краска", u"КРАСКА"));
  std::vector<String> Words = {u"жук", u"Ёлка", u"яма", u"ель", u"Еда"};
  std::sort(Words.begin(), Words.end(),
            [](const String& A, const String& B) { return AnsiCompareText(A, B) < 0; });
  EXPECT_EQ(Words, (std::vector<String>{u"Еда", u"Ёлка", u"ель", u"жук", u"яма"}));
  SetCollationLocale("");
}

// Where two sort-key prefixes differ, the collation orders the texts the same way: random
// texts of mixed scripts, case, accents, digits and blanks, under two locales.
// Texts of digits and one-case Latin letters skip ICU where the collation orders them as
// their code points; every comparison must still give what ICU gives, also in collations
// with contractions of Latin letters ("ch" after "h" in Czech, "aa" at the end in Danish)
// and with other characters after the first difference or at the end (a combining accent,
// a soft hyphen that weighs nothing, Cyrillic, a hyphen).
TEST(Strings, CollationShortcutsGiveWhatTheCollationGives) {
  // Digits, Latin letters of both cases, a combining acute, a soft hyphen, ё and a hyphen; the
  // fixed seed 57 gives the same 6000 pairs on every run, each text 0 to 5 characters long.
  const std::u16string Alphabet = u"0129acdhxzACHZ\u0301\u00ADё-";
  std::minstd_rand Random(57);
  auto Text = [&] {
    std::u16string T(Random() % 6, u' ');
    for (char16_t& C : T) C = Alphabet[Random() % Alphabet.size()];
    return T;
  };
  // Hand-picked pairs cover each case named above before the random ones.
  std::vector<std::pair<std::u16string, std::u16string>> Pairs{
      {u"ch", u"h"}, {u"aa", u"z"}, {u"a", u"B"}, {u"a", u"A"}, {u"", u"0"}, {u"a10", u"a9"}, {u"Z", u"z0"},
      {u"ab", u"ab\u00AD"}, {u"ab\u0301", u"ac"}, {u"c\u0301", u"ca"}};
  for (int I = 0; I < 6000; ++I) Pairs.emplace_back(Text(), Text());
  for (const char* Locale : {"ru", "en_US", "", "cs", "da"}) {
    SetCollationLocale(Locale);
    for (const auto& [A, B] : Pairs) {
      // ICU's own answer is taken with the shortcuts off and then compared with the answer given
      // with them on; ASSERT stops at the first difference and prints the locale and both texts.
      SetCollationShortcuts(false);
      const int Str = AnsiCompareStr(A, B), Txt = AnsiCompareText(A, B);
      SetCollationShortcuts(true);
      ASSERT_EQ(AnsiCompareStr(A, B), Str) << Locale << " " << StringToUtf8(A) << " " << StringToUtf8(B);
      ASSERT_EQ(AnsiCompareText(A, B), Txt) << Locale << " " << StringToUtf8(A) << " " << StringToUtf8(B);
    }
  }
  SetCollationLocale("cs");
  // In Czech "ch" sorts after "h", whereas code-point order would give -1.
  EXPECT_EQ(AnsiCompareStr(u"ch", u"h"), 1) << "the contraction is ICU's";
  SetCollationLocale("");
}

TEST(Strings, SortKeyPrefixesAgreeWithTheCollation) {
  const std::u16string Alphabet = u"aAbBzZ09 -.,еЕёЁжЖяЯйЙéÉ中";
  std::mt19937 Random(7);
  auto RandomText = [&] {
    std::u16string S(Random() % 12, u' ');
    for (char16_t& C : S) C = Alphabet[Random() % Alphabet.size()];
    return S;
  };
  for (const char* Locale : {"ru", ""}) {
    SetCollationLocale(Locale);
    int Decided = 0;
    for (int I = 0; I < 20000; ++I) {
      // Every fourth pair (I % 4 == 0) sets a text against its own first half, which tests the
      // rule that a prefix sorts first.
      const std::u16string A = RandomText(), B = I % 4 ? RandomText() : A.substr(0, A.size() / 2);
      const std::uint64_t KA = AnsiSortKeyPrefix(A), KB = AnsiSortKeyPrefix(B);
      // Equal key prefixes decide nothing and are skipped; only prefixes that differ must agree
      // with AnsiCompareStr.
      if (KA == KB) continue;
      ++Decided;
      ASSERT_EQ(KA < KB ? -1 : 1, AnsiCompareStr(A, B)) << Locale << " " << I;
    }
    // More than 15000 of the 20000 pairs must be decided by the prefix alone.
    EXPECT_GT(Decided, 15000);
    EXPECT_EQ(AnsiSortKeyPrefix(u""), AnsiSortKeyPrefix(u""));
    // The empty text has the same prefix each time, and that prefix is below any non-empty text.
    EXPECT_LT(AnsiSortKeyPrefix(u""), AnsiSortKeyPrefix(u"a"));
  }
  SetCollationLocale("");
}

TEST(FileNames, PiecesOfAPath) {
  EXPECT_EQ(ExtractFileName(u"/a/b/c.txt"), u"c.txt");
  EXPECT_EQ(ExtractFilePath(u"/a/b/c.txt"), u"/a/b/");
  EXPECT_EQ(ExtractFileDir(u"/a/b/c.txt"), u"/a/b");
  EXPECT_EQ(ExtractFileDir(u"/c.txt"), u"/");
  EXPECT_EQ(ExtractFilePath(u"c.txt"), u"");
  // The extension is looked for only in the last part of the path, so "/a.b/c" has none and
  // ChangeFileExt appends one; only the last dot counts, as ".gz" shows.
  EXPECT_EQ(ExtractFileExt(u"/a.b/c"), u"");
  EXPECT_EQ(ExtractFileExt(u"c.tar.gz"), u".gz");
  EXPECT_EQ(ChangeFileExt(u"/a/c.txt", u".pdf"), u"/a/c.pdf");
  EXPECT_EQ(ChangeFileExt(u"/a.b/c", u".pdf"), u"/a.b/c.pdf");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a"), u"/a/");
  EXPECT_EQ(IncludeTrailingPathDelimiter(u"/a/"), u"/a/");
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/a/"), u"/a");
  // The root keeps its only delimiter.
  EXPECT_EQ(ExcludeTrailingPathDelimiter(u"/"), u"/");
}

TEST(FileNames, DirectoriesAreCreatedAndFound) {
  // The Cyrillic name makes the paths go through the conversion to UTF-8; remove_all first clears
  // anything left by an earlier run.
  const String Root = GetTempDir() + u"vorenta-rtl-test-Заказы";
  std::filesystem::remove_all(StringToUtf8(Root));
  const String Deep = Root + u"/a/b";
  EXPECT_FALSE(DirectoryExists(Deep));
  EXPECT_TRUE(ForceDirectories(Deep));
  EXPECT_TRUE(DirectoryExists(Deep));
  EXPECT_FALSE(FileExists(Deep));
  // RemoveDir takes away only b, so the final remove_all clears Root and a.
  EXPECT_TRUE(RemoveDir(Deep));
  EXPECT_FALSE(DeleteFile(Root + u"/missing"));
  std::filesystem::remove_all(StringToUtf8(Root));
}
