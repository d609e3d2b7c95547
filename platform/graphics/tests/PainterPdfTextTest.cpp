// Text drawn on a PDF painter is written as text in the embedded face: readers extract it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontService.h"
#include "platform/graphics/PainterCanvas.h"
#include "platform/rtl/tests/CommandOutput.h"

namespace {

namespace fs = std::filesystem;

// A file of this process in the temporary folder: runs of the suite side by side write their own.
fs::path OwnTempFile(const std::string& Name) {
  return fs::temp_directory_path() / ("vorenta-" + std::to_string(::getpid()) + "-" + Name);
}

// Draws one page of texts onto a QPdfWriter at 600 dpi and gives the file's path.
fs::path WritePdf(const std::string& FileName, int Escapement) {
  const fs::path Path = OwnTempFile(FileName);
  QPdfWriter Writer(QString::fromStdString(Path.string()));
  Writer.setResolution(600);
  QPainter Painter(&Writer);
  TCanvas Canvas;
  Canvas.SetDevice(CreatePainterDevice(&Painter, ckPrinter, {4960, 7016}, 600));
  Canvas.Font()->SetName(u"Arial");
  Canvas.Font()->SetHeight(-100);
  Canvas.Font()->SetColor(clBlack);
  Canvas.Font()->SetOrientation(Escapement);
  Canvas.TextOut(300, 1500, u"Прайс на каталог цвета");
  Canvas.Font()->SetStyle({fsBold});
  Canvas.TextOut(300, 1800, u"Итого 1 234,50");
  // A character Liberation Sans lacks, drawn by a fallback face on a line of its own face.
  Canvas.Font()->SetStyle({});
  Canvas.TextOut(300, 2100, u"Колер \u2713 готов");
  Canvas.ReleaseDevice();
  Painter.end();
  return Path;
}

TEST(PainterPdfText, TextIsExtractableInEmbeddedFacesUprightAndRotated) {
  // Qt's font database, which the writer embeds from, needs the application object.
  int Argc = 1;
  char Name[] = "PainterPdfTextTest";
  char* Argv[] = {Name, nullptr};
  QGuiApplication App(Argc, Argv);
  for (int Escapement : {0, 900}) {
    SCOPED_TRACE(Escapement);
    const fs::path Path = WritePdf("painter_pdf_text.pdf", Escapement);
    const std::string Text = CommandOutput("pdftotext " + Path.string() + " - 2>/dev/null");
    for (const char* Word : {"Прайс", "каталог", "цвета", "Итого", "234,50", "Колер", "\u2713", "готов"})
      EXPECT_NE(Text.find(Word), std::string::npos) << Word << " in " << Text;
    if (Escapement == 0) {
      EXPECT_NE(Text.find("Итого 1 234,50"), std::string::npos) << Text;
    }
    const std::string Fonts = CommandOutput("pdffonts " + Path.string() + " 2>/dev/null");
    EXPECT_NE(Fonts.find("LiberationSans "), std::string::npos) << Fonts;
    EXPECT_NE(Fonts.find("LiberationSans-Bold "), std::string::npos) << Fonts;
    EXPECT_NE(Fonts.find("DejaVuSans "), std::string::npos) << Fonts;
    fs::remove(Path);
  }
}

}  // namespace

namespace {

// A face inside a font collection (.ttc) is written as text like any other: both faces of the
// collection the build machine installs (WenQuanYi Micro Hei, fonts-wqy-microhei).
TEST(PainterPdfText, FacesOfAFontCollectionAreWrittenAsText) {
  int Argc = 1;
  char Name[] = "PainterPdfTextTest";
  char* Argv[] = {Name, nullptr};
  QGuiApplication App(Argc, Argv);
  for (const char16_t* Family : {u"WenQuanYi Micro Hei", u"WenQuanYi Micro Hei Mono"}) {
    SCOPED_TRACE(ToUtf8(Family));
    const TFontFile File = TFontService::Instance().Resolve(Family, false, false);
    if (File.Family != Family || !File.Path.ends_with(".ttc"))
      GTEST_SKIP() << "the font collection is not installed (fonts-wqy-microhei)";
    const fs::path Path = OwnTempFile("painter_pdf_ttc.pdf");
    {
      QPdfWriter Writer(QString::fromStdString(Path.string()));
      Writer.setResolution(600);
      QPainter Painter(&Writer);
      TCanvas Canvas;
      Canvas.SetDevice(CreatePainterDevice(&Painter, ckPrinter, {4960, 7016}, 600));
      Canvas.Font()->SetName(Family);
      Canvas.Font()->SetHeight(-100);
      Canvas.Font()->SetColor(clBlack);
      Canvas.TextOut(300, 1500, u"Tinting 1234 Колер");
      Canvas.ReleaseDevice();
      Painter.end();
    }
    const std::string Text = CommandOutput("pdftotext " + Path.string() + " - 2>/dev/null");
    EXPECT_NE(Text.find("Tinting 1234"), std::string::npos) << Text;
    // The face embedded is the collection's face asked for, not its neighbour.
    std::string PostScriptName;
    for (char C : ToUtf8(Family))
      if (C != ' ') PostScriptName += C;
    const std::string Fonts = CommandOutput("pdffonts " + Path.string() + " 2>/dev/null");
    EXPECT_NE(Fonts.find(PostScriptName + " "), std::string::npos) << Fonts;
    fs::remove(Path);
  }
}

}  // namespace
