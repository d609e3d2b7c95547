// vqrExportPDFTest.cpp - the PDF export's documents read back by qpdf and poppler, the file's
// structure, and its failure paths.
#include "report/output/vqrExportPDF.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <set>
#include <unistd.h>

#include "PdfFixture.h"
#include "platform/classes/Streams.h"
#include "platform/graphics/FontService.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"
#include "platform/shell/ShellOpen.h"
#include "report/output/vqrExportPDF_p.h"
#include "report/output/vqrPDFFontProgram.h"

namespace {

std::string TempPath(const std::string& Name) {
  return (std::filesystem::temp_directory_path() / ("vorenta-pdf-" + std::to_string(::getpid()) + "-" + Name)).string();
}

bool Exists(const std::string& Path) { return ::access(Path.c_str(), F_OK) == 0; }

// The offsets of the cross-reference table's entries.
std::vector<long long> XRefOffsets(const std::string& Pdf) {
  std::vector<long long> Offsets;
  const auto X = Pdf.rfind("\r\nxref\r\n");
  std::size_t Pos = Pdf.find("65535 f\r\n", X) + 9;
  while (Pos + 20 <= Pdf.size() && Pdf.compare(Pos + 10, 9, " 00000 n\r") == 0) {
    Offsets.push_back(std::stoll(Pdf.substr(Pos, 10)));
    Pos += 20;
  }
  return Offsets;
}

}  // namespace

struct PdfMode {
  const char* Name;
  bool Compressed, Embedded;
  const char* Password;
  const char* Sub;   // pdffonts' "sub" column
};

class PdfExportModes : public ::testing::TestWithParam<PdfMode> {};

TEST_P(PdfExportModes, ReadersAcceptTheFileAndReadItsText) {
  const PdfMode M = GetParam();
  TPdfFixture Fx;
  const std::string Path = TempPath(std::string(M.Name) + ".pdf");
  auto F = Fx.Filter(Path);
  F->SetCompressed(M.Compressed);
  F->SetEmbeddedFonts(M.Embedded);
  F->SetUserPassword(Utf8ToString(M.Password));
  ASSERT_TRUE(Fx.Report()->Export(F.get()));
  const std::string Pw = *M.Password ? std::string(" --password=") + M.Password : "";
  const std::string Upw = *M.Password ? std::string(" -upw ") + M.Password : "";
  int Code = -1;
  const std::string Check = CommandOutput("qpdf --check" + Pw + " " + Path + " 2>&1", &Code);
  EXPECT_EQ(Code, 0) << Check;
  const std::string Text = CommandOutput("pdftotext" + Upw + " " + Path + " - 2>/dev/null");
  for (const char* Expected : {"Прайс на каталог цвета", "Краска фасадная белая 12 345,50 руб.",
                               "office fine flat", "Итого по заказу", "Подчёркнутый текст",
                               "Страница три: моноширинный"})
    EXPECT_NE(Text.find(Expected), std::string::npos) << Expected << "\n" << Text;
  const std::string Fonts = CommandOutput("pdffonts" + Upw + " " + Path + " 2>/dev/null");
  // name, type, encoding, emb, sub, uni for each of the five fonts
  const std::regex Row(std::string("CID TrueType +Identity-H +yes +") + M.Sub + " +yes");
  EXPECT_EQ(std::distance(std::sregex_iterator(Fonts.begin(), Fonts.end(), Row),
                          std::sregex_iterator()), 5) << Fonts;
  const std::string Info = CommandOutput("pdfinfo" + Upw + " " + Path + " 2>/dev/null");
  EXPECT_NE(Info.find("Title:           Прайс-лист"), std::string::npos) << Info;
  EXPECT_NE(Info.find("Pages:           3"), std::string::npos) << Info;
  EXPECT_NE(Info.find("595.28 x 841.89 pts"), std::string::npos) << Info;
  if (*M.Password) {
    const std::string Enc = CommandOutput("qpdf --show-encryption" + Pw + " " + Path + " 2>&1");
    EXPECT_NE(Enc.find("R = 3"), std::string::npos) << Enc;
    EXPECT_NE(Enc.find("P = -4"), std::string::npos) << Enc;
    EXPECT_NE(CommandOutput("qpdf --check " + Path + " 2>&1", &Code).find("password"), std::string::npos);
  }
  std::remove(Path.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PdfExportModes,
    ::testing::Values(PdfMode{"subset", true, false, "", "yes"},
                      PdfMode{"uncompressed", false, false, "", "yes"},
                      PdfMode{"whole", true, true, "", "no"},
                      PdfMode{"protected", true, false, "user", "no"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A face with CFF outlines ("Nimbus Sans", an OpenType font) goes in as an OpenType font
// program under a CID font of type 0, subset or whole: readers then find the font type and
// the embedded program agree, and read the text back.
TEST(PdfExport, CffFacesEmbedAsOpenTypePrograms) {
  PinFontsForTests();
  const std::string Fc = CommandOutput("fc-match -f '%{fontformat}' 'Nimbus Sans' 2>/dev/null");
  if (Fc != "CFF") GTEST_SKIP() << "no CFF face named Nimbus Sans (fonts-urw-base35)";
  TSingleViewReport R;
  auto* Memo = R.Add<TvqrMemoView>();
  Memo->SetBounds(0, 0, 400, 20);
  Memo->Font()->SetName(u"Nimbus Sans");
  Memo->SetText(u"Paint 2024 fine");
  auto* Other = R.Add<TvqrMemoView>();
  Other->SetBounds(0, 40, 400, 20);
  Other->Font()->SetName(u"Arial");
  Other->SetText(u"Truetype line");
  R.Store(1);
  for (const bool Whole : {false, true}) {
    SCOPED_TRACE(Whole ? "whole" : "subset");
    const std::string Path = TempPath(Whole ? "cff-whole.pdf" : "cff-subset.pdf");
    TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetShowDialog(false);
    F.SetShowProgress(false);
    F.SetEmbeddedFonts(Whole);
    F.SetFileName(Utf8ToString(Path));
    ASSERT_TRUE(R.Report()->Export(&F));
    int Code = -1;
    const std::string Check = CommandOutput("qpdf --check " + Path + " 2>&1", &Code);
    EXPECT_EQ(Code, 0) << Check;
    const std::string Fonts = CommandOutput("pdffonts " + Path + " 2>&1");
    EXPECT_EQ(Fonts.find("Mismatch"), std::string::npos) << Fonts;
    EXPECT_TRUE(std::regex_search(Fonts, std::regex("Nimbus Sans +CID Type 0C \\(OT\\) +Identity-H +yes"))) << Fonts;
    EXPECT_TRUE(std::regex_search(Fonts, std::regex("Liberation Sans +CID TrueType +Identity-H +yes"))) << Fonts;
    const std::string Text = CommandOutput("pdftotext " + Path + " - 2>/dev/null");
    EXPECT_NE(Text.find("Paint 2024 fine"), std::string::npos) << Text;
    EXPECT_NE(Text.find("Truetype line"), std::string::npos) << Text;
    const std::string Plain = CommandOutput("qpdf --object-streams=disable " + Path + " - 2>&1");
    EXPECT_NE(Plain.find("/Version /1.6"), std::string::npos) << "an OpenType program needs 1.6";
    std::remove(Path.c_str());
  }
}

TEST(PdfExport, FileStructure) {
  TPdfFixture Fx;
  const std::string Path = TempPath("structure.pdf");
  auto F = Fx.Filter(Path);
  F->SetCompressed(false);
  ASSERT_TRUE(Fx.Report()->Export(F.get()));
  const std::string Pdf = ReadFileBytes(Path);
  ASSERT_EQ(Pdf.compare(0, 10, "%PDF-1.5\r\n"), 0);
  // Every line ends with CR LF outside stream data.
  const std::string Tail = Pdf.substr(Pdf.rfind("endobj"));
  EXPECT_EQ(Tail.find("\n", 0) - 1, Tail.find("\r\n"));
  // Every entry of the cross-reference table points at its object's header.
  const std::vector<long long> Offsets = XRefOffsets(Pdf);
  ASSERT_GT(Offsets.size(), 20u);
  for (std::size_t I = 0; I < Offsets.size(); ++I)
    EXPECT_EQ(Pdf.compare(std::size_t(Offsets[I]), std::to_string(I + 1).size() + 6,
                          std::to_string(I + 1) + " 0 obj"), 0) << "object " << I + 1;
  // Page 3's first font: its number comes between page 3's content and page object, and the
  // page lists every font used so far.
  const std::size_t Page3 = Pdf.rfind("/Type /Page\r\n");
  const std::string Page3Fonts = Pdf.substr(Pdf.find("/Font << ", Page3), 60);
  EXPECT_NE(Page3Fonts.find("/F0 "), std::string::npos);
  EXPECT_NE(Page3Fonts.find("/F4 "), std::string::npos) << Page3Fonts;
  const std::regex F3("/F4 (\\d+) 0 R");
  std::smatch Match;
  ASSERT_TRUE(std::regex_search(Page3Fonts, Match, F3));
  const int F3Ref = std::stoi(Match[1]);
  const std::regex PageObj("(\\d+) 0 obj\\r\\n<<\\r\\n/Type /Page\\r\\n");
  std::vector<int> PageNumbers;
  for (auto It = std::sregex_iterator(Pdf.begin(), Pdf.end(), PageObj); It != std::sregex_iterator(); ++It)
    PageNumbers.push_back(std::stoi((*It)[1]));
  ASSERT_EQ(PageNumbers.size(), 3u);
  EXPECT_EQ(F3Ref, PageNumbers[2] - 1);
  // Uncompressed content: only /Length, and "endstream" right after the last content line.
  EXPECT_NE(Pdf.find("<< /Length "), std::string::npos);
  EXPECT_NE(Pdf.find("Q\r\nendstream"), std::string::npos);
  // A new identifier each time, the same twice within one file.
  const std::regex Id("/ID \\[<([0-9a-f]{32})><([0-9a-f]{32})>\\]");
  ASSERT_TRUE(std::regex_search(Pdf, Match, Id));
  EXPECT_EQ(Match[1], Match[2]);
  const std::string First = Match[1];
  ASSERT_TRUE(Fx.Report()->Export(F.get()));
  const std::string Second = ReadFileBytes(Path);
  ASSERT_TRUE(std::regex_search(Second, Match, Id));
  EXPECT_NE(First, Match[1]);
  std::remove(Path.c_str());
}

TEST(PdfExport, CompressedStreamsAreFramedAndFontsShared) {
  TPdfFixture Fx;
  const std::string Path = TempPath("framing.pdf");
  auto F = Fx.Filter(Path);
  ASSERT_TRUE(Fx.Report()->Export(F.get()));
  const std::string Pdf = ReadFileBytes(Path);
  EXPECT_NE(Pdf.find("<< /Filter /FlateDecode /Length "), std::string::npos);
  // Arial, Times New Roman bold, DejaVu Sans, underlined Arial, Courier New: one font per name
  // and style.
  const std::string Names[] = {"Liberation#20Sans", "Liberation#20Serif,Bold", "DejaVu#20Sans",
                               "Liberation#20Mono"};
  for (const auto& N : Names) EXPECT_NE(Pdf.find("+" + N + "\r\n"), std::string::npos) << N;
  EXPECT_EQ(std::count(Pdf.begin(), Pdf.end(), '\0') > 0, true);   // binary font data
  std::size_t Type0 = 0;
  for (std::size_t P = Pdf.find("/Subtype /Type0"); P != std::string::npos;
       P = Pdf.find("/Subtype /Type0", P + 1))
    ++Type0;
  EXPECT_EQ(Type0, 5u);
  std::remove(Path.c_str());
}

// Streams are deflated one after another into a reused buffer: each must inflate to its own
// data whatever came before it (a larger stream, one above the kept size, an empty one), and
// at either level.
TEST(PdfExport, DeflatedStreamsInflateToTheirData) {
  std::string Large;
  for (int I = 0; Large.size() < (3u << 19); ++I)
    Large += std::to_string(I * 7919 % 100003) + " 0 0 RG " + std::to_string(I % 977) + " l\r\n";
  const std::string Cases[] = {Large, Large.substr(0, 200000), "BT\r\n<0041> Tj\r\nET\r\n", "",
                               Large.substr(5000, 70000)};
  for (int Level : {vqrpdf::kPageDeflateLevel, vqrpdf::kBestDeflateLevel})
    for (const std::string& Data : Cases) {
      const std::string Packed = vqrpdf::Deflate(Data, Level);
      std::string Back(Data.size() + 1, '\0');
      uLongf Size = uLongf(Back.size());
      ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(Back.data()), &Size,
                           reinterpret_cast<const Bytef*>(Packed.data()), uLong(Packed.size())),
                Z_OK)
          << Data.size() << " at " << Level;
      Back.resize(Size);
      EXPECT_EQ(Back, Data) << Data.size() << " at " << Level;
      // The stream ends with the data's checksum: nothing of the buffer is left after it.
      const uLong Sum = adler32(adler32(0, nullptr, 0),
                                reinterpret_cast<const Bytef*>(Data.data()), uInt(Data.size()));
      ASSERT_GE(Packed.size(), 4u);
      uLong Tail = 0;
      for (std::size_t I = Packed.size() - 4; I < Packed.size(); ++I)
        Tail = Tail << 8 | static_cast<unsigned char>(Packed[I]);
      EXPECT_EQ(Tail, Sum) << Data.size() << " at " << Level;
    }
}

// Whole fonts: each font file is embedded once however many fonts draw from it, as the whole
// program of its face (every glyph), and the pages render as with the glyphs used alone.
TEST(PdfExport, WholeFontFilesAreEmbeddedOnceWithEveryGlyph) {
  TPdfFixture Fx;
  const std::string Whole = TempPath("whole.pdf"), Subset = TempPath("subset.pdf");
  auto F = Fx.Filter(Whole);
  F->SetEmbeddedFonts(true);
  ASSERT_TRUE(Fx.Report()->Export(F.get()));
  ASSERT_TRUE(Fx.Report()->Export(Fx.Filter(Subset).get()));
  const std::string Pdf = ReadFileBytes(Whole);
  // Five fonts (Arial twice: plain and underlined), four files.
  const std::regex FontFile("/FontFile2 (\\d+) 0 R");
  std::set<int> Files;
  int Descriptors = 0;
  for (auto It = std::sregex_iterator(Pdf.begin(), Pdf.end(), FontFile); It != std::sregex_iterator(); ++It) {
    Files.insert(std::stoi((*It)[1]));
    ++Descriptors;
  }
  EXPECT_EQ(Descriptors, 5);
  ASSERT_EQ(Files.size(), 4u);
  std::set<std::string> Embedded, Expected;
  for (int N : Files)
    Embedded.insert(CommandOutput("qpdf --show-object=" + std::to_string(N) +
                                  " --filtered-stream-data " + Whole + " 2>/dev/null"));
  auto& Service = TFontService::Instance();
  for (const auto& [Name, Bold] : {std::pair{u"Arial", false}, {u"Times New Roman", true},
                                   {u"DejaVu Sans", false}, {u"Courier New", false}}) {
    const TFontFile File = Service.Resolve(Name, Bold, false);
    Expected.insert(WholeFontProgram(ReadFileBytes(File.Path), File.Index));
  }
  EXPECT_TRUE(Embedded == Expected);
  // The same pixels from both files.
  const auto Pixels = [](const std::string& Path) {
    return CommandOutput("pdftoppm -r 60 -gray " + Path + " 2>/dev/null");
  };
  const std::string WholePixels = Pixels(Whole);
  EXPECT_GT(WholePixels.size(), 100000u);
  EXPECT_TRUE(WholePixels == Pixels(Subset));
  std::remove(Whole.c_str());
  std::remove(Subset.c_str());
}

// A compressed file packs its pages, page tree and catalogue into object streams of at most
// 100 objects and ends with a cross-reference stream; readers find every page, protected too.
TEST(PdfExport, CompressedFilesPackSmallObjectsIntoObjectStreams) {
  TSingleViewReport R;
  auto* Memo = R.Add<TvqrMemoView>();
  Memo->SetBounds(0, 0, 300, 20);
  Memo->SetText(u"Страница");
  R.Store(205);
  for (const std::string Password : {"", "user"}) {
    SCOPED_TRACE(Password);
    const std::string Path = TempPath("packed.pdf");
    TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
    F.SetShowDialog(false);
    F.SetShowProgress(false);
    F.SetFileName(Utf8ToString(Path));
    F.SetUserPassword(Utf8ToString(Password));
    ASSERT_TRUE(R.Report()->Export(&F));
    const std::string Pw = Password.empty() ? "" : " --password=" + Password;
    const std::string Upw = Password.empty() ? "" : " -upw " + Password;
    int Code = -1;
    const std::string Check = CommandOutput("qpdf --check" + Pw + " " + Path + " 2>&1", &Code);
    EXPECT_EQ(Code, 0) << Check;
    const std::string XRef = CommandOutput("qpdf --show-xref" + Pw + " " + Path + " 2>&1");
    // 205 pages, the page tree and the catalogue in three streams.
    std::set<std::string> Streams;
    int Packed = 0;
    const std::regex Entry("compressed; stream = (\\d+), index = \\d+");
    for (auto It = std::sregex_iterator(XRef.begin(), XRef.end(), Entry); It != std::sregex_iterator(); ++It) {
      Streams.insert((*It)[1]);
      ++Packed;
    }
    EXPECT_EQ(Packed, 207);
    EXPECT_EQ(Streams.size(), 3u);
    const std::string Text = CommandOutput("pdftotext" + Upw + " " + Path + " - 2>/dev/null");
    std::size_t Found = 0;
    for (auto P = Text.find("Страница"); P != std::string::npos; P = Text.find("Страница", P + 1)) ++Found;
    EXPECT_EQ(Found, 205u);
    std::remove(Path.c_str());
  }
}

TEST(PdfExport, FileNamesJoinTheDefaultPath) {
  struct Case { const char16_t *Path, *Name, *Expected; } Cases[] = {
      {u"/tmp/Report/", u"a.pdf", u"/tmp/Report/a.pdf"},
      {u"/tmp/Report", u"a.pdf", u"/tmp/Report/a.pdf"},
      {u"", u"a.pdf", u"a.pdf"},
      {u"/tmp/Report/", u"/x/a.pdf", u"/x/a.pdf"},
  };
  TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
  for (const auto& C : Cases) {
    F.SetDefaultPath(C.Path);
    F.SetFileName(C.Name);
    EXPECT_EQ(F.TargetFileName(), C.Expected) << ToUtf8(C.Name);
  }
}

TEST(PdfExport, FailuresLeaveNoFileBehind) {
  TPdfFixture Fx;
  // No name: the driver reports success and nothing is written.
  auto NoName = Fx.Filter("");
  EXPECT_TRUE(Fx.Report()->Export(NoName.get()));

  // A page list selecting no page: an error, no file.
  const std::string Path = TempPath("nopages.pdf");
  auto None = Fx.Filter(Path);
  None->PageNumbers = u"99";
  EXPECT_FALSE(Fx.Report()->Export(None.get()));
  EXPECT_EQ(Fx.Report()->Errors()->Text().find(u"Нет страниц для экспорта"), 0u)
      << ToUtf8(Fx.Report()->Errors()->Text());
  EXPECT_FALSE(Exists(Path));

  // A missing folder: the file and the reason.
  const std::string InMissing = TempPath("no-such-folder/x.pdf");
  auto Missing = Fx.Filter(InMissing);
  EXPECT_FALSE(Fx.Report()->Export(Missing.get()));
  EXPECT_EQ(Fx.Report()->Errors()->Text(),
            u"Не удалось сохранить файл \"" + Utf8ToString(InMissing) + u"\": папка не найдена\r\n");

  // A full disk: the reason, and the device is left alone.
  auto Full = Fx.Filter("/dev/full");
  EXPECT_FALSE(Fx.Report()->Export(Full.get()));
  EXPECT_EQ(Fx.Report()->Errors()->Text(),
            u"Не удалось сохранить файл \"/dev/full\": нет места на диске\r\n");
  EXPECT_TRUE(Exists("/dev/full"));

  // An exception between Start and Finish: the partial file is removed.
  const std::string Broken = TempPath("broken.pdf");
  int Pages = 0;
  struct TThrowingFilter : TvqrPDFExport {
    using TvqrPDFExport::TvqrPDFExport;
    int* Pages;
    void StartPage(TvqrReportPage* P, int I) override {
      if (++*Pages == 2) throw Exception(u"interrupted");
      TvqrPDFExport::StartPage(P, I);
    }
  } T(TvqrCustomExportFilter::NoRegisterTag{});
  T.Pages = &Pages;
  T.SetShowDialog(false);
  T.SetShowProgress(false);
  T.SetFileName(Utf8ToString(Broken));
  EXPECT_FALSE(Fx.Report()->Export(&T));
  EXPECT_FALSE(Exists(Broken));
}

// The folder removed (with the file in it) while the file is written: the writes themselves
// succeed on the open file, but no file is left under any name, and the export says so.
TEST(PdfExport, AFolderRemovedWhileWritingIsAFailure) {
  TPdfFixture Fx;
  const std::string Folder = TempPath("removed-folder");
  std::filesystem::create_directories(Folder);
  const std::string Path = Folder + "/x.pdf";
  struct TRemovingFilter : TvqrPDFExport {
    using TvqrPDFExport::TvqrPDFExport;
    std::string Folder;
    void FinishPage(TvqrReportPage* P, int I) override {
      TvqrPDFExport::FinishPage(P, I);
      std::filesystem::remove_all(Folder);
    }
  } T(TvqrCustomExportFilter::NoRegisterTag{});
  T.Folder = Folder;
  T.SetShowDialog(false);
  T.SetShowProgress(false);
  T.SetFileName(Utf8ToString(Path));
  EXPECT_FALSE(Fx.Report()->Export(&T));
  EXPECT_EQ(Fx.Report()->Errors()->Text(), u"Не удалось сохранить файл \"" + Utf8ToString(Path) +
                                                 u"\": папка удалена во время записи\r\n");
  EXPECT_FALSE(Exists(Path));
}

TEST(PdfExport, OpensTheWrittenFileWhenAsked) {
  TPdfFixture Fx;
  std::vector<String> Opened;
  SetShellOpenerForTests([&](const String& T) { Opened.push_back(T); return true; });
  const std::string Path = TempPath("open.pdf");
  auto F = Fx.Filter(Path);
  F->SetOpenAfterExport(true);
  EXPECT_TRUE(Fx.Report()->Export(F.get()));
  TMemoryStream Caller;
  F->SetFileName(u"");
  F->Stream = &Caller;
  EXPECT_TRUE(Fx.Report()->Export(F.get()));   // a caller's stream is not opened
  SetShellOpenerForTests(nullptr);
  EXPECT_EQ(Opened, std::vector<String>{Utf8ToString(Path)});
  EXPECT_GT(Caller.Size(), 1000);
  std::remove(Path.c_str());
}

// Not a check: writes the fixture to $VORENTA_PDF_SAMPLE for looking at (pdftoppm).
TEST(PdfExport, SampleForLooking) {
  const char* Path = std::getenv("VORENTA_PDF_SAMPLE");
  if (!Path) GTEST_SKIP() << "set VORENTA_PDF_SAMPLE to write the sample";
  TPdfFixture Fx;
  auto F = Fx.Filter(Path);
  EXPECT_TRUE(Fx.Report()->Export(F.get()));
}

// Every picture of a stored page reaches the file: the picture view and the non-wrapping memo.
TEST(PdfExport, PicturesOfAStoredPageAreWritten) {
  TPdfFixture Fx;
  const std::string Path = TempPath("pictures.pdf");
  auto F = Fx.Filter(Path);
  ASSERT_TRUE(Fx.Report()->Export(F.get()));
  const std::string List = CommandOutput("pdfimages -list '" + Path + "' 2>/dev/null");
  EXPECT_NE(List.find("   2     0 image     121    81"), std::string::npos) << List;
  EXPECT_NE(List.find("   2     1 image     363   123"), std::string::npos) << List;
}
