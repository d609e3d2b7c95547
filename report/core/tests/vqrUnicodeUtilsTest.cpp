// vqrUnicodeUtilsTest.cpp - the wide-string list: text splitting, Insert, streams, filer.
#include "report/core/vqrUnicodeUtils.h"

#include <gtest/gtest.h>

#include "platform/classes/Streams.h"
#include "platform/rtl/Exceptions.h"

// One list takes text after text, longer and shorter, as a report's text object does: each
// gives its own lines and no object is left from the text before.
TEST(VqrWideStrings, TextSplitsAtEveryBreakKind) {
  struct {
    const char16_t *Text, *Joined;
  } Cases[] = {{u"a\r\nb", u"a\r\nb\r\n"},
               {u"a longer first line\n\rb", u"a longer first line\r\n\r\nb\r\n"},
               {u"a\rb\n", u"a\r\nb\r\n"},
               {u"a\x2028" u"b", u"a\r\nb\r\n"},
               {u"", u""},
               {u"\r\n", u"\r\n"},
               {u"one", u"one\r\n"},
               {u"two\nlines", u"two\r\nlines\r\n"},
               {u"a single line of more than a few characters", u"a single line of more than a few characters\r\n"}};
  // A text handed over (a temporary) and a text copied give the same lines.
  for (bool HandedOver : {true, false}) {
    TvqrWideStrings L, Other;
    for (const auto& C : Cases) {
      L.PutObject(0, &Other);
      const String Text = C.Text;
      if (HandedOver)
        L.SetText(String(Text));
      else
        L.SetText(Text);
      EXPECT_EQ(L.Text(), C.Joined) << ToUtf8(C.Text) << HandedOver;
      EXPECT_EQ(L.GetObject(0), nullptr) << ToUtf8(C.Text) << HandedOver;
    }
  }
}

TEST(VqrWideStrings, InsertReplacesBelowCount) {
  TvqrWideStrings L;
  L.Insert(0, u"x");
  L.Insert(0, u"y");
  EXPECT_EQ(L.Count(), 1);
  EXPECT_EQ(L.Get(0), u"y");
  L.Insert(1, u"z");
  EXPECT_EQ(L.Count(), 2);
  try {
    L.Insert(5, u"w");
    FAIL();
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), u"Wide String Out of Bounds");
  }
  EXPECT_EQ(L.Get(9), u"");
  EXPECT_EQ(L.IndexOf(u"Z"), -1);
  EXPECT_EQ(L.IndexOf(u"z"), 1);
}

TEST(VqrWideStrings, StreamsSenseTheByteOrderMark) {
  TvqrWideStrings L;
  TBytesStream Wide(TBytes{0xFF, 0xFE, 0x16, 0x04, 0x0A, 0x00, 'b', 0});
  L.LoadFromStream(&Wide);
  ASSERT_EQ(L.Count(), 2);
  EXPECT_EQ(L.Get(0), u"Ж");
  TBytesStream MarkAndOne(TBytes{0xFF, 0xFE, 0x41});
  L.LoadFromStream(&MarkAndOne);
  EXPECT_EQ(L.Count(), 0);
  TBytesStream Ansi(TBytes{0xC6, 0x41});
  L.LoadFromStream(&Ansi);
  EXPECT_EQ(L.Get(0), u"ЖA");
  TBytesStream Short(TBytes{0xFF, 0xFE});
  L.LoadFromStream(&Short);
  EXPECT_EQ(L.Count(), 1);  // two bytes are 8-bit text

  L.SetText(u"Ж");
  TBytesStream Out;
  L.SaveToStream(&Out);
  EXPECT_EQ(Out.Bytes(), (TBytes{0x16, 0x04, 0x0D, 0, 0x0A, 0}));
}

TEST(VqrWideStrings, CodePages) {
  EXPECT_EQ(CodePageOfCharset(1), 1251u);
  EXPECT_EQ(CodePageOfCharset(204), 1251u);
  EXPECT_THROW(CodePageOfCharset(99), EOSError);
  EXPECT_EQ(AnsiToUnicodeText("\xC6", 204), u"Ж");
  EXPECT_EQ(UnicodeToAnsiText(u"Ж", 1), "\xC6");
  EXPECT_EQ(OemToAnsiText("\x86"), "\xC6");
  EXPECT_EQ(LocaleOfCharset(204), 1049u);
}
