// PdfTextMapTest.cpp - text map entries, and a finished PDF's text maps completed from the log
// of what was drawn: entries added, lengths and cross-references moved, and maps that cannot
// be told apart left as they were.
#include "platform/graphics/PdfTextMap.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(PdfTextMap, EntriesComeInBlocksOfAHundredWithPairsForCharactersBeyondThePlane) {
  std::vector<TPdfTextMapEntry> Entries;
  for (int I = 0; I < 101; ++I) Entries.push_back({std::uint16_t(I + 1), u"A"});
  Entries.back().Text = u"\U0001F600";
  const std::string Blocks = PdfBfCharBlocks(Entries, "\r\n");
  EXPECT_EQ(Blocks.find("100 beginbfchar\r\n<0001> <0041>\r\n"), 0u) << Blocks;
  EXPECT_NE(Blocks.find("endbfchar\r\n1 beginbfchar\r\n<0065> <D83DDE00>\r\nendbfchar\r\n"), std::string::npos)
      << Blocks;
  EXPECT_EQ(PdfBfCharBlocks({}, "\n"), "");
}

// A PDF laid out as Qt's writer leaves it: the Type0 font, its text map (an uncompressed
// stream, its length direct or in an object of its own), another object, the cross-reference
// table and startxref.
std::string QtLikePdf(const std::string& Map, const std::string& MapDict, bool IndirectLength) {
  std::vector<std::string> Objects{
      "<< /Type /Font /Subtype /Type0 /BaseFont /TestFace /Encoding /Identity-H /ToUnicode 2 0 R >>",
      MapDict + (IndirectLength ? "/Length 4 0 R >>" : "/Length " + std::to_string(Map.size()) + " >>") +
          "\nstream\n" + Map + "\nendstream",
      "<< /Type /Catalog >>", std::to_string(Map.size())};
  std::string Pdf = "%PDF-1.4\n";
  std::vector<std::size_t> Offsets;
  for (std::size_t I = 0; I < Objects.size(); ++I) {
    Offsets.push_back(Pdf.size());
    Pdf += std::to_string(I + 1) + " 0 obj\n" + Objects[I] + "\nendobj\n";
  }
  const std::size_t Xref = Pdf.size();
  Pdf += "xref\n0 " + std::to_string(Objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t Offset : Offsets) {
    char Entry[32];
    std::snprintf(Entry, sizeof Entry, "%010zu 00000 n \n", Offset);
    Pdf += Entry;
  }
  return Pdf + "trailer\n<< /Size 5 >>\nstartxref\n" + std::to_string(Xref) + "\n%%EOF\n";
}

// Every cross-reference entry names the place its object starts at, and startxref the table.
void ExpectCrossReferencesHold(const std::string& Pdf) {
  const std::size_t StartXref = Pdf.rfind("startxref\n");
  ASSERT_NE(StartXref, std::string::npos);
  const std::size_t Xref = std::stoul(Pdf.substr(StartXref + 10));
  ASSERT_EQ(Pdf.compare(Xref, 4, "xref"), 0) << Pdf;
  const std::size_t First = Pdf.find('\n', Pdf.find('\n', Xref) + 1) + 1 + 20;
  for (int Object = 1; Object <= 4; ++Object) {
    const std::size_t Offset = std::stoul(Pdf.substr(First + 20 * std::size_t(Object - 1), 10));
    EXPECT_EQ(Pdf.compare(Offset, std::to_string(Object).size() + 6, std::to_string(Object) + " 0 obj"), 0)
        << Object << " at " << Offset << " in\n" << Pdf;
  }
}

const std::string kMap =
    "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
    "2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0001> <0041>\nendbfrange\n"
    "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";

TEST(PdfTextMap, AGlyphTheWriterCouldNotMapGetsItsCharacters) {
  TPdfTextLog Log;
  const auto GlyphOf = [](char32_t C) -> std::uint32_t { return C == U'A' ? 10 : C == U'B' ? 11 : 0; };
  Log.Drawn("face", "TestFace", GlyphOf, 10, u"");                 // code 1: "A", mapped by the writer
  Log.Drawn("face", "TestFace", GlyphOf, 20, u"\U0001F600");       // code 2: beyond the plane
  Log.Drawn("face", "TestFace", GlyphOf, 10, u"");
  Log.Drawn("face", "TestFace", GlyphOf, 30, u"");                 // code 3: nothing known
  const std::string Added = "1 beginbfchar\n<0002> <D83DDE00>\nendbfchar\nendcmap";
  struct Case {
    const char* Name;
    std::string Map, Dict;
    bool Indirect, Completed;
  } Cases[] = {
      {"direct length", kMap, "<< ", false, true},
      {"indirect length", kMap, "<< ", true, true},
      {"compressed map", kMap, "<< /Filter /FlateDecode ", false, false},
      {"another face's map", "2 beginbfrange\n<0001> <0001> <0042>\nendbfrange\nendcmap\n", "<< ", false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Pdf = QtLikePdf(C.Map, C.Dict, C.Indirect);
    const std::string Out = Log.Complete(Pdf);
    if (!C.Completed) {
      EXPECT_EQ(Out, Pdf);
      continue;
    }
    EXPECT_NE(Out.find(Added), std::string::npos) << Out;
    const std::size_t Data = Out.find("stream\n") + 7;
    const std::size_t Length = Out.find("\nendstream") - Data;
    const std::string Written = C.Indirect ? Out.substr(Out.find("4 0 obj\n") + 8, std::to_string(Length).size())
                                           : Out.substr(Out.find("/Length ") + 8, std::to_string(Length).size());
    EXPECT_EQ(Written, std::to_string(Length)) << Out;
    ExpectCrossReferencesHold(Out);
  }
}

}  // namespace
