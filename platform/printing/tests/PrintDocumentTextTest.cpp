// PrintDocumentTextTest.cpp - the printed document's text layer: characters outside the basic
// plane read back, drawn by a face that has them and by the fallback face for one that lacks
// them, next to text of the basic plane.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <QGuiApplication>

#include "platform/graphics/Canvas.h"
#include "platform/printing/PrintDocument.h"
#include "platform/rtl/tests/CommandOutput.h"

namespace {

TEST(PrintDocumentText, CharactersBeyondTheBasicPlaneReadBack) {
  // Qt's font database, which the writer embeds from, needs the application object.
  int Argc = 1;
  char Name[] = "PrintDocumentTextTest";
  char* Argv[] = {Name, nullptr};
  QGuiApplication App(Argc, Argv);
  TPrintDocument Document(300);
  TCanvas Canvas;
  Document.BeginPage(&Canvas, 210, 297, 0, 0);
  Canvas.Font()->SetHeight(-60);
  Canvas.Font()->SetColor(clBlack);
  const struct {
    const char16_t* Font;
    const char* Line;
  } Lines[] = {{u"DejaVu Sans", "Tint \U0001F600 ok"},
               {u"Arial", "Mix \U0001F600\U0001F600 Ж done"},
               {u"DejaVu Sans", "Plain line"}};
  int Y = 200;
  for (const auto& L : Lines) {
    Canvas.Font()->SetName(L.Font);
    Canvas.TextOut(200, Y, Utf8ToString(L.Line));
    Y += 150;
  }
  Document.EndPage(&Canvas);
  const std::filesystem::path Path = std::filesystem::temp_directory_path() / "vorenta_print_plane.pdf";
  {
    const std::string Pdf = Document.Finish();
    std::ofstream(Path, std::ios::binary).write(Pdf.data(), std::streamsize(Pdf.size()));
  }
  const std::string Text = CommandOutput("pdftotext '" + Path.string() + "' - 2>/dev/null");
  for (const auto& L : Lines) EXPECT_NE(Text.find(L.Line), std::string::npos) << L.Line << " in " << Text;
  // The file stays whole for a strict reader.
  int Check = -1;
  const std::string Said = CommandOutput("qpdf --check '" + Path.string() + "' 2>&1", &Check);
  EXPECT_EQ(Check, 0) << Said;
  std::filesystem::remove(Path);
}

}  // namespace
