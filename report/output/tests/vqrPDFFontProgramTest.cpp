// vqrPDFFontProgramTest.cpp - whole-font programs: real faces keep every table a reader renders
// with byte for byte, faces of collections are taken out, damaged files give none.
#include "report/output/vqrPDFFontProgram.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "PdfFixture.h"

namespace {

std::uint32_t U32(std::string_view D, std::size_t At) {
  return std::uint32_t(std::uint8_t(D[At])) << 24 | std::uint32_t(std::uint8_t(D[At + 1])) << 16 |
         std::uint32_t(std::uint8_t(D[At + 2])) << 8 | std::uint32_t(std::uint8_t(D[At + 3]));
}

std::string Be32(std::uint32_t V) {
  return {char(V >> 24), char(V >> 16), char(V >> 8), char(V)};
}

std::uint32_t Sum(std::string_view D) {
  std::uint32_t S = 0;
  for (std::size_t I = 0; I < D.size(); I += 4) {
    std::string Word(D.substr(I, 4));
    Word.resize(4, '\0');
    S += U32(Word, 0);
  }
  return S;
}

// The tables of the font file Font's directory at At, each table's check sum verified.
std::map<std::string, std::string> Tables(const std::string& Font, std::size_t At = 0) {
  std::map<std::string, std::string> Out;
  const std::size_t Count = std::size_t(std::uint8_t(Font[At + 4])) << 8 | std::uint8_t(Font[At + 5]);
  for (std::size_t I = 0; I < Count; ++I) {
    const std::size_t E = At + 12 + 16 * I;
    const std::string Tag = Font.substr(E, 4);
    std::string Data = Font.substr(U32(Font, E + 8), U32(Font, E + 12));
    std::string Summed = Data;
    if (Tag == "head") Summed.replace(8, 4, 4, '\0');
    EXPECT_EQ(U32(Font, E + 4), Sum(Summed)) << Tag;
    Out[Tag] = Data;
  }
  return Out;
}

// A font file of the given tables, its directory at Base of the file it will be placed in.
std::string Sfnt(const std::map<std::string, std::string>& T, std::uint32_t Base = 0,
                 std::uint32_t Version = 0x00010000) {
  std::string Dir = Be32(Version) + std::string(8, '\0'), Body;
  Dir[5] = char(T.size());
  const std::size_t Start = Base + 12 + 16 * T.size();
  for (const auto& [Tag, Data] : T) {
    Dir += Tag + Be32(0) + Be32(std::uint32_t(Start + Body.size())) + Be32(std::uint32_t(Data.size()));
    Body += Data + std::string((4 - Data.size() % 4) % 4, '\0');
  }
  return Dir + Body;
}

}  // namespace

TEST(PdfFontProgram, RealFacesKeepEveryRenderingTableByteForByte) {
  for (const char* Path : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}) {
    SCOPED_TRACE(Path);
    const std::string File = ReadFileBytes(Path);
    ASSERT_FALSE(File.empty());
    const std::string Program = WholeFontProgram(File, 0);
    ASSERT_FALSE(Program.empty());
    EXPECT_EQ(Sum(Program), 0xB1B0AFBAu);   // the whole file's check sum
    const auto Before = Tables(File), After = Tables(Program);
    for (const auto& [Tag, Data] : Before) {
      if (Tag == "GSUB" || Tag == "GPOS" || Tag == "GDEF" || Tag == "kern" || Tag == "DSIG") {
        EXPECT_FALSE(After.count(Tag)) << Tag;
      } else if (Tag == "post") {
        // Version 3: the same metrics, no glyph names.
        ASSERT_EQ(After.at(Tag).size(), 32u);
        EXPECT_EQ(U32(After.at(Tag), 0), 0x00030000u);
        EXPECT_TRUE(After.at(Tag).substr(4) == Data.substr(4, 28));
      } else if (Tag == "head") {
        EXPECT_TRUE(After.at(Tag).substr(0, 8) == Data.substr(0, 8));
        EXPECT_TRUE(After.at(Tag).substr(12) == Data.substr(12));
      } else {
        ASSERT_TRUE(After.count(Tag)) << Tag;   // glyf, loca, maxp, hinting, cmap, ...
        EXPECT_TRUE(After.at(Tag) == Data) << Tag;
      }
    }
    EXPECT_LT(Program.size(), File.size() * 9 / 10);
    // Made again from itself, a program is unchanged.
    EXPECT_TRUE(WholeFontProgram(Program, 0) == Program);
  }
}

TEST(PdfFontProgram, FacesOfCollectionsAndDamagedFiles) {
  const std::map<std::string, std::string> A = {
      {"glyf", "AAAA"}, {"head", std::string(54, 'a')}, {"loca", "aaaa"}, {"maxp", "aaaaaa"}};
  std::map<std::string, std::string> B = A;
  B["glyf"] = "BBBBBBBB";
  B["GPOS"] = "layout";
  // A collection of two faces: the header, then each face's directory and tables.
  const std::string FaceA = Sfnt(A, 20);
  const std::string Ttc =
      "ttcf" + Be32(0x00010000) + Be32(2) + Be32(20) + Be32(std::uint32_t(20 + FaceA.size())) +
      FaceA + Sfnt(B, std::uint32_t(20 + FaceA.size()));
  EXPECT_EQ(Tables(WholeFontProgram(Ttc, 0)).at("glyf"), "AAAA");
  const auto Second = Tables(WholeFontProgram(Ttc, 1));
  EXPECT_EQ(Second.at("glyf"), "BBBBBBBB");
  EXPECT_FALSE(Second.count("GPOS"));

  const std::string Good = Sfnt(A);
  std::string TableOutside = Good;
  TableOutside[12 + 8] = char(0x7F);   // the first table's offset past the end
  std::map<std::string, std::string> NoGlyf = A;
  NoGlyf.erase("glyf");
  const struct {
    const char* What;
    std::string Data;
    int Index;
  } Cases[] = {
      {"a face the collection lacks", Ttc, 2},
      {"a face index of a single font", Good, 1},
      {"an empty file", "", 0},
      {"a cut directory", Good.substr(0, 40), 0},
      {"a table outside the file", TableOutside, 0},
      {"outlines in CFF", Sfnt({{"CFF ", "cff"}, {"head", std::string(54, 'a')}, {"maxp", "m"}}, 0,
                               0x4F54544F), 0},
      {"no glyph table", Sfnt(NoGlyf), 0},
      {"a collection header alone", "ttcf" + Be32(0x00010000) + Be32(1000), 0},
  };
  EXPECT_FALSE(WholeFontProgram(Good, 0).empty());
  for (const auto& C : Cases) EXPECT_EQ(WholeFontProgram(C.Data, C.Index), "") << C.What;
}
