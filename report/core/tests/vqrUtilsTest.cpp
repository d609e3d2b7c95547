// vqrUtilsTest.cpp - numbers, text scanning, checksums and hex text, page ranges.
#include "report/core/vqrUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/SysUtils.h"

namespace {

String Joined(const TStrings& List) {
  String S;
  for (int I = 0; I < List.Count(); ++I) S += (I ? u"," : u"") + List.Get(I);
  return S;
}

}  // namespace

TEST(VqrUtils, RectAreaOverlap) {
  TvqrRectArea A(0, 0, 10, 10);
  EXPECT_FALSE(A.InterceptsX(TvqrRectArea(10, 0, 20, 10)));
  EXPECT_TRUE(A.InterceptsX(TvqrRectArea(9.9998L, 0, 20, 10)));
  auto Common = A.InterceptX(TvqrRectArea(5, 3, 20, 4));
  ASSERT_TRUE(Common);
  EXPECT_EQ(Common->X, 5);
  EXPECT_EQ(Common->X1, 10);
  EXPECT_EQ(Common->Y, 0);
  EXPECT_FALSE(A.InterceptY(TvqrRectArea(0, 10, 1, 12)));
}

TEST(VqrUtils, Numbers) {
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  EXPECT_EQ(ParseFloatText(u"1,5"), 1.5L);
  EXPECT_EQ(ParseFloatText(u" 1 000.25"), 1000.25L);
  EXPECT_THROW(ParseFloatText(u"x"), EConvertError);
  EXPECT_EQ(FormatFloatText(2.5), u"2,50");
  EXPECT_EQ(FormatFloatText(3), u"3");
  struct {
    int Digits;
    long double X;
    const char16_t* Text;
  } Cases[] = {{2, 0.125L, u"0.13"}, {2, -0.125L, u"-0.13"}, {0, 0.5L, u"1"},
               {0, 2.5L, u"3"},      {2, 12.0L, u"12.00"},  {3, 0.0004L, u"0.000"},
               {1, 99.96L, u"100.0"}, {0, 0.4L, u"0"},      {2, 1234567.891L, u"1234567.89"}};
  for (const auto& C : Cases)
    EXPECT_EQ(FloatToFixedText(C.Digits, u'.', C.X), C.Text) << static_cast<double>(C.X);
}

// Plain decimal texts take a shorter path than the general float parser; both must give the
// same long double, bit for bit, including near the limits of that path (19 digits, the
// largest powers of ten, -0) and for texts it hands on (exponents, blanks, 20 digits).
TEST(VqrUtils, ParseFloatTextAgreesWithTheGeneralParser) {
  TFormatSettingsScope Russian(TFormatSettings::Russian());
  auto General = [](String Text) {
    for (Char& C : Text)
      if (C == u'.') C = u',';
    String Compact;
    for (Char C : Text)
      if (C != u' ') Compact += C;
    return StrToFloat(Compact);
  };
  auto SameBits = [](long double A, long double B) {
    return std::memcmp(&A, &B, 10) == 0;
  };
  const char16_t* Cases[] = {u"0",          u"-0",          u"-0,0",       u"718,1107",
                             u"22.6772",     u"0,1",         u"0.000001",   u"71,811",
                             u"9999999999999999999",        u"1844674407370955161,5",
                             u"0,0000000000000000001",      u"-123456789,0123456789",
                             u"12345678901234567890",       u"1e5",        u"1 000,25",
                             u"007,50",      u"3,"};
  for (const char16_t* Text : Cases) {
    long double Expected = 0;
    bool Valid = true;
    try {
      Expected = General(Text);
    } catch (const EConvertError&) {
      Valid = false;
    }
    if (!Valid) {
      EXPECT_THROW(ParseFloatText(String(Text)), EConvertError) << String(Text).size();
      continue;
    }
    EXPECT_TRUE(SameBits(ParseFloatText(String(Text)), Expected)) << static_cast<double>(Expected);
  }
  // Random texts of every length of integer and fraction part.
  std::uint64_t Seed = 88172645463325252ull;
  for (int I = 0; I < 20000; ++I) {
    Seed ^= Seed << 13, Seed ^= Seed >> 7, Seed ^= Seed << 17;
    String Text = IntToStr(static_cast<Int64>(Seed % (I % 2 ? 1000000000000000000ull : 100000ull)));
    const std::size_t Point = Seed >> 60;
    if (Point > 0 && Point < Text.size()) Text.insert(Text.size() - Point, 1, u',');
    if (Seed & 1) Text.insert(0, 1, u'-');
    ASSERT_TRUE(SameBits(ParseFloatText(Text), General(Text))) << I;
  }
}

TEST(VqrUtils, SplitAndBrackets) {
  TStringList List;
  SplitTextToList(u"a,,b,", &List, u',');
  EXPECT_EQ(List.Count(), 3);
  EXPECT_EQ(Joined(List), u"a,,b");
  SplitTextToList(u",a", &List, u',');
  EXPECT_EQ(List.Count(), 2);

  int Start = 1, End = 0;
  EXPECT_EQ(ExtractBracketedText(u"[a[b]c] x", u"[", u"]", Start, End), u"a[b]c");
  EXPECT_EQ(End, 7);
  Start = 1;
  EXPECT_EQ(ExtractBracketedText(u"[a\"]\"']'b] x", u"[", u"]", Start, End), u"a\"]\"']'b");
  Start = 2;
  EXPECT_EQ(ExtractBracketedText(u"[a]", u"[", u"]", Start, End), u"");
  EXPECT_EQ(End, Start);
  Start = 1;
  EXPECT_EQ(ExtractBracketedText(u"[abc", u"[", u"]", Start, End), u"ab");
  EXPECT_EQ(End, 4);
  EXPECT_EQ(SlashesToBackslashes(u"a/b/c"), u"a\\b\\c");
}

TEST(VqrUtils, PageRanges) {
  struct {
    const char16_t* Text;
    int LastPage;
    const char16_t* Pages;
  } Cases[] = {
      {u"1,3,5-7", 10, u"1,3,5,6,7"}, {u"4-", 6, u"4,5,6"}, {u"2 - 4 , 9", 10, u"2,3,4,9"},
      {u"5-3", 10, u""},             {u"", 10, u""},       {u"11", 3, u"11"},
  };
  TStringList List;
  for (const auto& C : Cases) {
    ParsePageRanges(C.Text, &List, C.LastPage);
    EXPECT_EQ(Joined(List), C.Pages) << ToUtf8(C.Text);
  }
  EXPECT_THROW(ParsePageRanges(u"1,x", &List, 5), EConvertError);
  EXPECT_EQ(Joined(List), u"1");
}

// Fault: a typed range such as 1-2000000000 built two billion entries.
TEST(VqrUtils, UnboundedPageRangeStopsAtTheLastPage) {
  TStringList List;
  ParsePageRanges(u"1-2000000000", &List, 3);
  EXPECT_EQ(Joined(List), u"1,2,3");
}

TEST(VqrUtils, ChecksumAndHex) {
  TStringStream S{std::string_view("abc")};
  S.SetPosition(1);
  EXPECT_EQ(ComputeStreamChecksum(&S), 0x352441C2u);
  EXPECT_EQ(S.Position(), 1);
  TBytesStream Two(TBytes{0x00, 0xAB});
  EXPECT_EQ(StreamToHexText(&Two), u"00AB");
  TMemoryStream Out;
  HexTextToStream(u"00ab", &Out);
  EXPECT_EQ(StreamToHexText(&Out), u"00AB");
}

// Fault: after a bad hex pair the rest of the promised bytes were uninitialised memory, and
// older bytes of the stream stayed behind.
TEST(VqrUtils, BadHexPairWritesOnlyConvertedBytes) {
  TStringStream Out{std::string_view("0123456789")};
  HexTextToStream(u"4142zz4344", &Out);
  EXPECT_EQ(Out.Bytes(), "AB");
  HexTextToStream(u"G0", &Out);
  EXPECT_EQ(Out.Size(), 0);
}

TEST(VqrUtils, TempFiles) {
  String Name = NewTempFileName();
  EXPECT_TRUE(FileExists(Name));
  EXPECT_EQ(ExtractFileName(Name).substr(0, 2), u"vq");
  DeleteFile(Name);
  EXPECT_FALSE(ModuleFolder().empty());
}

namespace {

// A 2 x 2 picture: red, with its bottom-right pixel white.
std::unique_ptr<TBitmap> RedWithAWhiteCorner() {
  auto B = std::make_unique<TBitmap>(2, 2);
  for (int Y = 0; Y < 2; ++Y)
    for (int X = 0; X < 2; ++X) B->Canvas()->SetPixels(X, Y, X == 1 && Y == 1 ? clWhite : clRed);
  return B;
}

// A blue 20 x 20 page to draw on.
std::unique_ptr<TBitmap> BluePage() {
  auto Page = std::make_unique<TBitmap>(20, 20);
  Page->Canvas()->Brush()->SetColor(clBlue);
  Page->Canvas()->FillRect(Rect(0, 0, 20, 20));
  return Page;
}

}  // namespace

// Stretched over the page, the picture covers it; transparent, its white corner leaves the
// page's blue, on every way through the routine.
TEST(VqrUtils, PicturesDrawStretchedWithOrWithoutTheirTransparentColour) {
  struct TCase {
    bool Transparent, HighQuality, Printing;
  };
  for (const TCase& C : {TCase{false, false, false}, TCase{true, false, false}, TCase{true, true, false},
                         TCase{true, false, true}, TCase{false, true, true}}) {
    SCOPED_TRACE(testing::Message() << C.Transparent << C.HighQuality << C.Printing);
    auto Page = BluePage();
    auto Picture = RedWithAWhiteCorner();
    DrawPictureStretched(Page->Canvas(), Rect(0, 0, 20, 20), Picture.get(), clWhite, C.Transparent,
                         C.HighQuality, C.Printing);
    EXPECT_EQ(Page->Canvas()->Pixels(2, 2), clRed);
    EXPECT_EQ(Page->Canvas()->Pixels(17, 17), C.Transparent ? clBlue : clWhite);
  }
  auto Page = BluePage();
  auto Picture = RedWithAWhiteCorner();
  Picture->SetTransparentMode(tmFixed);
  Picture->SetTransparentColor(clWhite);
  DrawTransparentBitmap(Page->Canvas(), 5, 5, Picture.get());
  EXPECT_EQ(Page->Canvas()->Pixels(5, 5), clRed);
  EXPECT_EQ(Page->Canvas()->Pixels(6, 6), clBlue);
  DrawTransparentBitmap(Page->Canvas(), 0, 0, nullptr);
}

// A metafile is replayed into the rectangle on every way through the routine: a thin diagonal
// of a 10 x 10 recording stretched to 200 x 200 stays a thin line (about 200 dark pixels), not
// twenty-pixel blocks of a picture taken at the recording's size (about 4,000).
TEST(VqrUtils, MetafilesDrawStretchedAtTheTargetsResolution) {
  TMetafile Line;
  Line.SetWidth(10);
  Line.SetHeight(10);
  {
    TMetafileCanvas Recording(&Line);
    Recording.Pen()->SetColor(clBlack);
    Recording.MoveTo(0, 0);
    Recording.LineTo(10, 10);
  }
  struct TCase {
    bool Transparent, HighQuality, Printing;
  };
  for (const TCase& C : {TCase{false, false, false}, TCase{true, false, false}, TCase{false, true, false},
                         TCase{false, false, true}, TCase{true, true, true}}) {
    SCOPED_TRACE(testing::Message() << C.Transparent << C.HighQuality << C.Printing);
    TBitmap Page(200, 200);
    Page.Canvas()->Brush()->SetColor(clWhite);
    Page.Canvas()->FillRect(Rect(0, 0, 200, 200));
    DrawPictureStretched(Page.Canvas(), Rect(0, 0, 200, 200), &Line, clWhite, C.Transparent,
                         C.HighQuality, C.Printing);
    int Dark = 0;
    for (int Y = 0; Y < 200; ++Y)
      for (int X = 0; X < 200; ++X) {
        const TColor P = Page.Canvas()->Pixels(X, Y);
        Dark += (P & 0xFF) + ((P >> 8) & 0xFF) + ((P >> 16) & 0xFF) < 384;
      }
    EXPECT_GT(Dark, 150);
    EXPECT_LT(Dark, 450);
  }
}
