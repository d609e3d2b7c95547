// vqrPdfTextLayerTest.cpp - the text a reader copies or searches in an exported and a printed
// PDF: letters with marks and joined letters read back as the memo's logical text, in both
// files alike.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "PdfFixture.h"
#include "platform/controls/Forms.h"
#include "platform/printing/tests/CupsFixture.h"
#include "report/core/vqrClassViews.h"
#include "report/core/vqrPrinter.h"

namespace {

// The lines poppler reads, without the bidi embedding marks it puts around right-to-left runs
// (U+202A..U+202E: E2 80 AA..AE) and without empty lines.
std::vector<std::string> ExtractedLines(const std::string& Pdf) {
  std::istringstream In(CommandOutput("pdftotext '" + Pdf + "' - 2>/dev/null"));
  std::vector<std::string> Lines;
  for (std::string L; std::getline(In, L);) {
    for (std::size_t I = 0; I + 2 < L.size();)
      if (L.compare(I, 2, "\xE2\x80") == 0 && static_cast<unsigned char>(L[I + 2]) >= 0xAA &&
          static_cast<unsigned char>(L[I + 2]) <= 0xAE)
        L.erase(I, 3);
      else
        ++I;
    while (!L.empty() && (L.back() == ' ' || L.back() == '\f')) L.pop_back();
    while (!L.empty() && L.front() == '\f') L.erase(0, 1);
    if (!L.empty()) Lines.push_back(L);
  }
  return Lines;
}

}  // namespace

// Each memo's line extracts as its logical text from the exported file and from the printed
// one: vowel signs stay on their letters, a lam-alef ligature reads lam then alef, and a text
// using a glyph with a mark does not change what another text using the same glyph reads.
TEST(PdfTextLayer, ExportedAndPrintedFilesReadAsTheTextIs) {
  // Each line and what it reads as: a letter and its accent drawn as one glyph read back as
  // the one character they make.
  const struct {
    const char16_t* Text;
    const char16_t* Reads;
  } kLines[] = {
      {u"\u0645\u064E\u0631\u0652\u062D\u064E\u0628\u064B\u0627", nullptr},   // with harakat
      {u"\u0645\u0631\u062D\u0628\u0627", nullptr},                               // the same, bare
      {u"\u0627\u0644\u0633\u0644\u0627\u0645 \u0639\u0644\u064A\u0643\u0645", nullptr},   // lam-alef
      {u"\u0644\u0627 \u0643\u0644\u0627\u0645", nullptr},
      {u"\u05E9\u05C1\u05B8\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05B9\u05DC\u05B8\u05DD", nullptr},   // niqqud
      {u"\u05E9\u05DC\u05D5\u05DD", nullptr},
      {u"Cafe\u0301 n\u0303o e\u0301te\u0301", u"Caf\u00E9 \u00F1o \u00E9t\u00E9"},   // combining marks
      {u"Caf\u00E9 ete", nullptr},
      {u"\u041F\u0440\u0438\u0432\u0435\u0442, \u043C\u0438\u0440", nullptr},
  };
  TCupsFixture Cups;
  const std::string Why = Cups.Start();
  if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
  ASSERT_TRUE(Why.empty()) << Why;
  InitControls();
  Application->Initialize();
  PinFontsForTests();
  TSingleViewReport R;
  int Top = 20;
  for (const auto& Line : kLines) {
    auto* M = R.Add<TvqrMemoView>();
    M->SetBounds(20, Top, 600, 30);
    M->Font()->SetName(u"DejaVu Sans");
    M->Font()->SetSize(14);
    M->SetText(Line.Text);
    Top += 40;
  }
  R.Store(1);
  const std::string Exported = Cups.Folder() + "/export.pdf";
  TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
  F.SetShowDialog(false);
  F.SetShowProgress(false);
  F.SetFileName(Utf8ToString(Exported));
  ASSERT_TRUE(R.Report()->Export(&F));
  PrinterList()->Refresh();
  R.Report()->PrintOptions()->SetShowDialog(false);
  ASSERT_TRUE(R.Report()->Print());
  ASSERT_TRUE(Cups.WaitForJobs());

  std::vector<std::string> Expected;
  for (const auto& Line : kLines) Expected.push_back(StringToUtf8(Line.Reads ? Line.Reads : Line.Text));
  for (const std::string& Pdf : {Exported, Cups.Output()}) {
    SCOPED_TRACE(Pdf);
    EXPECT_EQ(ExtractedLines(Pdf), Expected);
    EXPECT_NE(CommandOutput("qpdf --check '" + Pdf + "' 2>&1").find("No syntax or stream encoding errors"),
              std::string::npos);
  }
  FreePrinterList();
}
