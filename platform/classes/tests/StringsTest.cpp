// StringsTest.cpp - TStrings text forms and TStringList behaviours.
#include "platform/classes/Strings.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/classes/Filer.h"
#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/rtl/Exceptions.h"
#include "platform/classes/tests/ErrorMessage.h"

// A component with a string list property, for the streaming test.
class TStringsHolder : public TComponent {
  VORENTA_CLASS(TStringsHolder, TComponent)
public:
  explicit TStringsHolder(TComponent* AOwner) : TComponent(AOwner) {}
  // Items hands out the owned list, and SetItems copies Value's strings into it through Assign
  // without keeping the Value pointer, so FItems stays the list the holder owns.
  TStrings* Items() const { return FItems.get(); }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }

private:
  // It is created with the holder, so Items never returns null and SetItems always has a list to
  // Assign into.
  std::unique_ptr<TStringList> FItems = std::make_unique<TStringList>();
};

// Items is registered with Items as reader and SetItems as writer; the streaming test expects it
// in the text form as an Items.Strings list.
REGISTER_CLASS(TStringsHolder) { Class.Property("Items", &TStringsHolder::Items, &TStringsHolder::SetItems); }

namespace {

using Lines = std::vector<String>;

// Reads each string by index through Count and Get, so tests compare plain vectors; an empty list
// gives an empty vector.
Lines ItemsOf(const TStrings& List) {
  Lines Result;
  for (int I = 0; I < List.Count(); ++I) Result.push_back(List.Get(I));
  return Result;
}

// Clears first so the list holds just Items; on a sorted list the Add calls place them in sort
// order rather than the given order.
void Fill(TStrings& List, const Lines& Items) {
  List.Clear();
  for (const String& S : Items) List.Add(S);
}

// Counts the object's destructions.
class TCounted : public TObject {
public:
  // Keeps a reference to the caller's counter, which must outlive every TCounted; the destructor
  // bumps it so a test can see when a list frees its objects.
  explicit TCounted(int& Freed) : FFreed(Freed) {}
  ~TCounted() override { ++FFreed; }

private:
  int& FFreed;
};

// CR LF, LF and CR each end a line; a break at the very end adds no empty string, so "a\r\n\r\n"
// is {"a", ""}, while "a\n\rb" is LF then CR, two breaks with an empty line between. Text writes
// CR LF after every string, the last included.
TEST(StringList, TextReadsEveryLineBreakAndWritesCrLf) {
  struct Case {
    const char16_t* Text;
    Lines Items;
  } Cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb\r\n", {u"a", u"b"}},
      {u"a\nb\rc", {u"a", u"b", u"c"}},
      {u"a\r\n\r\n", {u"a", u""}},
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"\r\n", {u""}},
  };
  for (const Case& C : Cases) {
    TStringList List;
    List.SetText(C.Text);
    EXPECT_EQ(ItemsOf(List), C.Items) << ToUtf8(C.Text);
  }
  TStringList List;
  Fill(List, {u"a", u"", u"b"});
  EXPECT_EQ(List.Text(), u"a\r\n\r\nb\r\n");
}

// CommaText quotes an item that is empty or holds a blank, comma, quote or tab, doubling inner
// quotes: say "hi" becomes "say ""hi""". An empty list gives empty text but one empty string gives
// "", so the two stay apart when read back; other letters go unquoted.
TEST(StringList, CommaTextQuotesWhatWouldNotSurvive) {
  struct Case {
    Lines Items;
    const char16_t* Comma;
  } Cases[] = {
      {{}, u""},
      {{u""}, u"\"\""},
      {{u"a", u"", u"b"}, u"a,,b"},
      {{u"a b", u"c"}, u"\"a b\",c"},
      {{u"x,y"}, u"\"x,y\""},
      {{u"say \"hi\""}, u"\"say \"\"hi\"\"\""},
      {{u"tab\there"}, u"\"tab\there\""},
      {{u"Краска", u"№5"}, u"Краска,№5"},
  };
  // Each case is checked both ways: the items give Comma, and SetCommaText of Comma gives the
  // items back.
  for (const Case& C : Cases) {
    TStringList List;
    Fill(List, C.Items);
    EXPECT_EQ(List.CommaText(), C.Comma);
    TStringList Back;
    Back.SetCommaText(C.Comma);
    EXPECT_EQ(ItemsOf(Back), C.Items) << ToUtf8(C.Comma);
  }
}

// Unquoted blanks split like commas, and blanks around items are dropped; a leading or trailing
// comma yields an empty item; a closing quote ends the item even with no delimiter after it, so
// "\"a\"b,c" gives three items; an unclosed quote runs to the end.
TEST(StringList, SetCommaTextSplitsAtBlanksAndDelimiters) {
  struct Case {
    const char16_t* Comma;
    Lines Items;
  } Cases[] = {
      {u"a b", {u"a", u"b"}},
      {u"  a , b  ", {u"a", u"b"}},
      {u"a,", {u"a", u""}},
      {u",a", {u"", u"a"}},
      {u"\"a\"b,c", {u"a", u"b", u"c"}},
      {u"\"unclosed", {u"unclosed"}},
      {u"a,,b", {u"a", u"", u"b"}},
  };
  for (const Case& C : Cases) {
    TStringList List;
    List.SetCommaText(C.Comma);
    EXPECT_EQ(ItemsOf(List), C.Items) << ToUtf8(C.Comma);
  }
}

TEST(StringList, DelimitedTextWithOwnDelimiterAndStrictness) {
  TStringList List;
  // Delimiter and quote character replace comma and double quote; without strictness blanks still
  // split, so "a b" gives two items while 'c;d' stays whole.
  List.SetDelimiter(u';');
  List.SetQuoteChar(u'\'');
  List.SetDelimitedText(u"a b;'c;d';e");
  EXPECT_EQ(ItemsOf(List), (Lines{u"a", u"b", u"c;d", u"e"}));
  // Strict: only the delimiter splits, blanks stay inside items and are written unquoted;
  // CommaText goes on using comma, double quote and blank splitting whatever these settings are.
  List.SetStrictDelimiter(true);
  List.SetDelimitedText(u" a b ;c");
  EXPECT_EQ(ItemsOf(List), (Lines{u" a b ", u"c"}));
  EXPECT_EQ(List.DelimitedText(), u" a b ;c") << "blanks need no quotes when strict";
  EXPECT_EQ(List.CommaText(), u"\" a b \",c") << "CommaText keeps its own rules";
}

TEST(StringList, NamesAndValues) {
  TStringList List;
  List.SetText(u"Host=db\r\nPort=5432\r\nflag\r\nEmpty=\r\n");
  EXPECT_EQ(List.Names(0), u"Host");
  EXPECT_EQ(List.Names(2), u"") << "a string without separator has no name";
  EXPECT_EQ(List.Values(u"port"), u"5432") << "names are found case-insensitively";
  EXPECT_EQ(List.ValueFromIndex(1), u"5432");
  EXPECT_EQ(List.IndexOfName(u"Empty"), 3);
  EXPECT_EQ(List.Values(u"Missing"), u"");
  // SetValues replaces an existing value, appends an unknown name at the end, and with an empty
  // value deletes the line, which is why Host goes while "Empty=" stays.
  List.SetValues(u"Port", u"6000");
  List.SetValues(u"User", u"admin");
  List.SetValues(u"Host", u"");
  EXPECT_EQ(ItemsOf(List), (Lines{u"Port=6000", u"flag", u"Empty=", u"User=admin"}));
  List.SetNameValueSeparator(u':');
  // Index -1 appends a string with no name, so it is just the separator and the value, landing at
  // index 4 after the four strings.
  List.SetValueFromIndex(-1, u"x");
  EXPECT_EQ(List.Get(4), u":x");
}

// A sorted list inserts each Add in place; dupIgnore drops the second "b" and dupAccept keeps both
// side by side.
TEST(StringList, SortedInsertAndDuplicatesModes) {
  struct Case {
    TDuplicates Mode;
    Lines Items;
  } Cases[] = {
      {dupIgnore, {u"a", u"b", u"c"}},
      {dupAccept, {u"a", u"b", u"b", u"c"}},
  };
  for (const Case& C : Cases) {
    TStringList List;
    List.SetSorted(true);
    List.SetDuplicates(C.Mode);
    for (const char16_t* S : {u"c", u"b", u"a", u"b"}) List.Add(S);
    EXPECT_EQ(ItemsOf(List), C.Items) << int(C.Mode);
  }
  TStringList List;
  List.SetSorted(true);
  // With dupError the comparison still ignores case, so "X" counts as a duplicate of "x"; Insert
  // at an index is refused on any sorted list, and neither failed call adds anything.
  List.SetDuplicates(dupError);
  List.Add(u"x");
  EXPECT_EQ(MessageOf<EStringListError>([&] { List.Add(u"X"); }),
            u"String list does not allow duplicates");
  EXPECT_EQ(MessageOf<EStringListError>([&] { List.Insert(0, u"a"); }),
            u"Operation not allowed on sorted list");
  EXPECT_EQ(List.Count(), 1);
}

TEST(StringList, IgnoredDuplicateReturnsTheIndexAlreadyThere) {
  TStringList List;
  List.SetSorted(true);
  List.Add(u"a");
  List.Add(u"m");
  List.Add(u"z");
  // An ignored duplicate is matched without case and Add returns the index of the string already
  // there, "m" at 1.
  EXPECT_EQ(List.Add(u"M"), 1);
  EXPECT_EQ(List.Count(), 3);
}

TEST(StringList, MoveKeepsEveryStringAndRefusesSortedListWhole) {
  TStringList List;
  Fill(List, {u"a", u"b", u"c", u"d"});
  // Move takes the string out at the first index and inserts it at the second: a from 0 to 2 in
  // a,b,c,d gives b,c,a,d. Index 4 equals Count and throws.
  List.Move(0, 2);
  EXPECT_EQ(ItemsOf(List), (Lines{u"b", u"c", u"a", u"d"}));
  List.Move(3, 0);
  EXPECT_EQ(ItemsOf(List), (Lines{u"d", u"b", u"c", u"a"}));
  EXPECT_THROW(List.Move(0, 4), EStringListError);
  List.SetSorted(true);
  // Sorting the list on SetSorted already reordered it; Move then throws and all four strings
  // stay.
  EXPECT_THROW(List.Move(0, 1), EStringListError);
  EXPECT_EQ(ItemsOf(List), (Lines{u"a", u"b", u"c", u"d"})) << "regression: nothing is lost";
}

TEST(StringList, UnsortedListAcceptsDuplicatesWhateverTheMode) {
  TStringList List;
  // The duplicates mode is only applied while the list is sorted.
  List.SetDuplicates(dupError);
  List.Add(u"a");
  List.Add(u"a");
  EXPECT_EQ(List.Count(), 2);
}

TEST(StringList, CaseSensitivityGovernsSearchAndSort) {
  TStringList List;
  Fill(List, {u"beta", u"Alpha", u"alpha", u"Гамма"});
  // IndexOf ignores case by default, Cyrillic included, and returns the first match: "Alpha" at 1
  // before "alpha" at 2.
  EXPECT_EQ(List.IndexOf(u"ALPHA"), 1);
  EXPECT_EQ(List.IndexOf(u"гамма"), 3);
  List.SetCaseSensitive(true);
  EXPECT_EQ(List.IndexOf(u"ALPHA"), -1);
  EXPECT_EQ(List.IndexOf(u"alpha"), 2);
  List.SetCaseSensitive(false);
  List.SetSorted(true);
  int Index = -1;
  ASSERT_TRUE(List.Find(u"BETA", Index));
  EXPECT_EQ(List.Get(Index), u"beta");
  const int BetaIndex = Index;
  // A miss returns false and sets Index to where the string would be inserted: "b" sorts just
  // before "beta", so it takes beta's index.
  EXPECT_FALSE(List.Find(u"b", Index));
  EXPECT_EQ(Index, BetaIndex) << "where it would go";
  EXPECT_EQ(List.Get(List.IndexOf(u"гАММА")), u"Гамма");
}

TEST(StringList, ChangingCaseSensitivityResortsASortedList) {
  TStringList List;
  List.SetSorted(true);
  List.SetDuplicates(dupAccept);
  // Added while comparison ignores case; making it case-sensitive re-sorts the list, which the
  // binary search of Find needs to locate the exact "B" and "a".
  for (const char16_t* S : {u"b", u"B", u"a", u"A"}) List.Add(S);
  List.SetCaseSensitive(true);
  int Index = -1;
  EXPECT_TRUE(List.Find(u"B", Index));
  EXPECT_EQ(List.Get(Index), u"B");
  EXPECT_TRUE(List.Find(u"a", Index));
  EXPECT_EQ(List.Get(Index), u"a");
}

TEST(StringList, ObjectsTravelWithTheirStringsAndOwnedOnesAreFreed) {
  int Freed = 0;
  {
    // True makes the list own its objects: Sort, Move and Exchange carry them along without
    // freeing, Delete frees one, and the list's destruction frees the other two, three in all.
    TStringList List(true);
    auto* One = new TCounted(Freed);
    auto* Two = new TCounted(Freed);
    List.AddObject(u"two", Two);
    List.AddObject(u"one", One);
    List.AddObject(u"three", new TCounted(Freed));
    List.Sort();
    EXPECT_EQ(ItemsOf(List), (Lines{u"one", u"three", u"two"}));
    EXPECT_EQ(List.GetObject(0), One);
    EXPECT_EQ(List.IndexOfObject(Two), 2);
    List.Move(2, 0);
    EXPECT_EQ(List.GetObject(0), Two);
    EXPECT_EQ(Freed, 0) << "moving keeps the object";
    List.Exchange(0, 1);
    EXPECT_EQ(List.GetObject(1), Two);
    List.Delete(0);
    EXPECT_EQ(Freed, 1);
  }
  EXPECT_EQ(Freed, 3);
}

TEST(StringList, CustomSortIsStableAndSeesPresentIndexes) {
  TStringList List;
  Fill(List, {u"bb", u"a", u"cc", u"d"});
  // The comparator gets the list and present indexes and returns a length difference; equal
  // lengths keep their earlier order, a before d and bb before cc.
  List.CustomSort([](TStringList* L, int A, int B) {
    return static_cast<int>(L->Get(A).size()) - static_cast<int>(L->Get(B).size());
  });
  EXPECT_EQ(ItemsOf(List), (Lines{u"a", u"d", u"bb", u"cc"}));
}

TEST(StringList, ChangeEventsOncePerChangeOrOncePerUpdateBracket) {
  TStringList List;
  int Changing = 0, Changed = 0;
  List.SetOnChanging([&](TObject*) { ++Changing; });
  List.SetOnChange([&](TObject* Sender) {
    EXPECT_EQ(Sender, &List);
    ++Changed;
  });
  // Each Add or Delete fires OnChanging then OnChange once, with the list as Sender.
  List.Add(u"a");
  List.Add(u"b");
  List.Delete(0);
  EXPECT_EQ(Changing, 3);
  EXPECT_EQ(Changed, 3);

  Changing = Changed = 0;
  // Nested BeginUpdate calls hold the events until the outermost EndUpdate, which then fires a
  // single pair for everything done inside.
  List.BeginUpdate();
  List.BeginUpdate();
  List.SetText(u"x\r\ny\r\nz");
  List.Sort();
  List.EndUpdate();
  EXPECT_EQ(Changed, 0) << "still inside the outer bracket";
  List.EndUpdate();
  EXPECT_EQ(Changing, 1);
  EXPECT_EQ(Changed, 1);

  Changing = Changed = 0;
  // The first Clear removes the three strings and fires; the second finds nothing to remove and
  // fires nothing.
  List.Clear();
  List.Clear();  // an empty list does not change
  EXPECT_EQ(Changed, 1);
}

TEST(StringList, IndexErrorsNameTheIndex) {
  TStringList List;
  List.Add(u"a");
  EXPECT_EQ(MessageOf<EStringListError>([&] { List.Get(1); }), u"List index out of bounds (1)");
  EXPECT_EQ(MessageOf<EStringListError>([&] { List.Delete(-1); }),
            u"List index out of bounds (-1)");
  // Insert accepts indexes up to Count, here 1, so 3 is out of bounds; each message carries the
  // offending index.
  EXPECT_EQ(MessageOf<EStringListError>([&] { List.Insert(3, u"x"); }),
            u"List index out of bounds (3)");
}

TEST(StringList, AssignAndEquals) {
  TStringList Source;
  Fill(Source, {u"a", u"b"});
  Source.SetDelimiter(u';');
  TStringList Dest;
  Dest.Add(u"old");
  // Assign drops Dest's "old" and copies the delimiter too, as the ';' in DelimitedText shows; a
  // TPersistent that is no string list raises EConvertError.
  Dest.Assign(&Source);
  EXPECT_TRUE(Dest.Equals(&Source));
  EXPECT_EQ(Dest.DelimitedText(), u"a;b");
  Dest.Put(1, u"B");
  EXPECT_FALSE(Dest.Equals(&Source)) << "Equals compares exactly";
  TPersistent Other;
  EXPECT_THROW(Dest.Assign(&Other), EConvertError);
}

TEST(StringList, StreamsInEveryEncodingKeepTheirForm) {
  struct Case {
    const char* Name;
    std::string Bytes;
    TEncoding Encoding;
  } Cases[] = {
      {"UTF-8", "\xD0\xAF\r\nb\r\n", TEncoding::UTF8},
      {"UTF-8 with BOM", "\xEF\xBB\xBF\xD0\xAF\r\nb\r\n", TEncoding::UTF8},
      {"UTF-16LE with BOM", std::string("\xFF\xFE\x2F\x04\r\0\n\0b\0\r\0\n\0", 14),
       TEncoding::Unicode},
      {"ANSI", "\xDF\r\nb\r\n", TEncoding::ANSI},
  };
  // Both UTF-8 cases report the same Encoding yet must save back differently, so the list keeps
  // whether a byte order mark was read beside its encoding, and SaveToStream reproduces the input
  // bytes exactly.
  for (const Case& C : Cases) {
    TStringStream In{std::string_view(C.Bytes)};
    TStringList List;
    List.LoadFromStream(&In);
    EXPECT_EQ(ItemsOf(List), (Lines{u"Я", u"b"})) << C.Name;
    EXPECT_EQ(List.Encoding(), C.Encoding) << C.Name;
    TStringStream Out;
    List.SaveToStream(&Out);
    EXPECT_EQ(Out.Bytes(), C.Bytes) << C.Name << ": saved as loaded";
  }
}

TEST(StringList, FileRoundTripWithExplicitEncoding) {
  const String Path = Utf8ToString(::testing::TempDir()) + u"strings-1251.txt";
  TStringList List;
  Fill(List, {u"Цвет", u"№"});
  // The same explicit encoding on save and load gives equal strings; a file that does not exist
  // raises EFOpenError.
  List.SaveToFile(Path, TEncoding::ANSI);
  TStringList Back;
  Back.LoadFromFile(Path, TEncoding::ANSI);
  EXPECT_TRUE(Back.Equals(&List));
  EXPECT_THROW(Back.LoadFromFile(Path + u".missing"), EFOpenError);
}

TEST(StringList, StreamsAsTheStringsListOfItsProperty) {
  TStringsHolder Source(nullptr);
  Source.SetName(u"Holder1");
  // The strings include an empty one, quotes and Cyrillic letters, all expected back unchanged
  // after the trip through the text form.
  Fill(*Source.Items(), {u"SELECT *", u"", u"FROM \"Цвета\""});
  const String Text = ComponentToText(&Source);
  EXPECT_NE(Text.find(u"Items.Strings = ("), String::npos) << ToUtf8(Text);
  TStringsHolder Back(nullptr);
  TextToComponent(Text, &Back);
  EXPECT_EQ(ItemsOf(*Back.Items()), ItemsOf(*Source.Items()));

  TStringsHolder Empty(nullptr);
  // A list with no strings is left out of the text entirely, so Items does not appear.
  EXPECT_EQ(ComponentToText(&Empty).find(u"Items"), String::npos) << "an empty list is not written";
}

}  // namespace
