// vqrMixedScriptOutputTest.cpp - one line of Latin, Hebrew, digits and Arabic drawn by the
// canvas, printed through a private cupsd and exported to PDF: the three show it in the same
// visual order, compared by the ink of the rendered line column by column; and a paragraph
// read right to left printed with its full stop at the left end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "PdfFixture.h"
#include "platform/graphics/Bitmap.h"
#include "platform/controls/Forms.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontService.h"
#include "platform/printing/tests/CupsFixture.h"
#include "report/core/vqrClassViews.h"
#include "report/core/vqrPrinter.h"

namespace {

const String kMixedLine = u"Paint \u05E9\u05DC\u05D5\u05DD 12 \u0645\u0631\u062D\u0628\u0627 ok";
constexpr int Dpi = 144;

// The darkness of each column of the line's ink, resampled to Bins columns so that lines laid
// out at other resolutions compare.
using TProfile = std::vector<double>;

template <class TPixel>
TProfile InkProfile(int Width, int Height, TPixel&& Gray) {
  int Left = Width, Right = -1, Top = Height, Bottom = -1;
  for (int Y = 0; Y < Height; ++Y)
    for (int X = 0; X < Width; ++X)
      if (Gray(X, Y) < 160) {
        Left = std::min(Left, X), Right = std::max(Right, X);
        Top = std::min(Top, Y), Bottom = std::max(Bottom, Y);
      }
  constexpr int Bins = 300;
  TProfile P(Bins, 0.0);
  if (Right < Left) return P;
  for (int X = Left; X <= Right; ++X) {
    double Ink = 0;
    for (int Y = Top; Y <= Bottom; ++Y) Ink += 255 - Gray(X, Y);
    P[std::size_t(std::min(Bins - 1, (X - Left) * Bins / (Right - Left + 1)))] += Ink;
  }
  return P;
}

// The first page rendered grey (a binary PGM from pdftoppm); empty when it cannot be read.
struct TGreyPage {
  int Width = 0, Height = 0;
  std::vector<unsigned char> Pixels;
  int At(int X, int Y) const { return Pixels[std::size_t(Y) * Width + X]; }
};

TGreyPage RenderedPage(const std::string& Pdf) {
  const std::string Stem = Pdf + "-page";
  CommandOutput("pdftoppm -r " + std::to_string(Dpi) + " -gray -f 1 -l 1 '" + Pdf + "' '" + Stem + "'");
  std::ifstream In;
  for (const char* Suffix : {"-1.pgm", "-01.pgm", "-001.pgm"}) {
    In.open(Stem + Suffix, std::ios::binary);
    if (In) break;
    In.clear();
  }
  std::string Magic;
  TGreyPage Page;
  int Max = 0;
  if (!(In >> Magic >> Page.Width >> Page.Height >> Max) || Magic != "P5" || Max != 255) return {};
  In.get();
  Page.Pixels.resize(std::size_t(Page.Width) * Page.Height);
  In.read(reinterpret_cast<char*>(Page.Pixels.data()), std::streamsize(Page.Pixels.size()));
  return Page;
}

TProfile PdfProfile(const std::string& Pdf) {
  const TGreyPage Page = RenderedPage(Pdf);
  return InkProfile(Page.Width, Page.Height, [&](int X, int Y) { return Page.At(X, Y); });
}

// The widths of the runs of inked columns of the page, from the left.
std::vector<int> InkRunWidths(const TGreyPage& Page) {
  std::vector<int> Runs;
  int Run = 0;
  for (int X = 0; X < Page.Width; ++X) {
    bool Ink = false;
    for (int Y = 0; Y < Page.Height && !Ink; ++Y) Ink = Page.At(X, Y) < 160;
    if (Ink) ++Run;
    else if (Run > 0) Runs.push_back(Run), Run = 0;
  }
  if (Run > 0) Runs.push_back(Run);
  return Runs;
}

// The line on a bitmap in the report's font at the same resolution; Wrong draws it the way the
// canvas used to: one character after another in stored order.
TProfile CanvasProfile(bool Wrong) {
  TBitmap B(1200, 80);
  TCanvas* C = B.Canvas();
  C->Font()->SetName(u"Arial");
  C->Font()->SetHeight(-14 * Dpi / 72);
  C->Brush()->SetStyle(bsClear);
  if (!Wrong) {
    C->TextOut(10, 10, kMixedLine);
  } else {
    int X = 10;
    for (Char Ch : kMixedLine) {
      C->TextOut(X, 10, String(1, Ch));
      X += C->TextWidth(String(1, Ch));
    }
  }
  return InkProfile(B.Width(), B.Height(), [&](int X, int Y) {
    const TColorRef P = B.PixelRGB(X, Y);
    return (GetRValue(P) * 11 + GetGValue(P) * 16 + GetBValue(P) * 5) / 32;
  });
}

double Correlation(const TProfile& A, const TProfile& B) {
  if (A.size() != B.size() || A.empty()) return 0;
  const double N = double(A.size());
  double Ma = 0, Mb = 0;
  for (std::size_t I = 0; I < A.size(); ++I) Ma += A[I] / N, Mb += B[I] / N;
  double Sab = 0, Saa = 0, Sbb = 0;
  for (std::size_t I = 0; I < A.size(); ++I) {
    Sab += (A[I] - Ma) * (B[I] - Mb);
    Saa += (A[I] - Ma) * (A[I] - Ma);
    Sbb += (B[I] - Mb) * (B[I] - Mb);
  }
  return Saa > 0 && Sbb > 0 ? Sab / std::sqrt(Saa * Sbb) : 0;
}

// The prepared report exported to Exported and printed through the private cupsd (its file:
// Cups.Output()), as the preview's two buttons do.
void ExportAndPrint(TSingleViewReport& R, TCupsFixture& Cups, const std::string& Exported) {
  TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
  F.SetShowDialog(false);
  F.SetShowProgress(false);
  F.SetFileName(Utf8ToString(Exported));
  ASSERT_TRUE(R.Report()->Export(&F));
  PrinterList()->Refresh();
  R.Report()->PrintOptions()->SetShowDialog(false);
  ASSERT_TRUE(R.Report()->Print());
  ASSERT_TRUE(Cups.WaitForJobs());
}

}  // namespace

TEST(MixedScriptOutput, CanvasPrintAndPdfShowTheLineInOneVisualOrder) {
  TCupsFixture Cups;
  const std::string Why = Cups.Start();
  if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
  ASSERT_TRUE(Why.empty()) << Why;
  PinFontsForTests();
  TSingleViewReport R;
  auto* M = R.Add<TvqrMemoView>();
  M->SetBounds(20, 20, 700, 40);
  M->Font()->SetName(u"Arial");
  M->Font()->SetSize(14);
  M->SetText(kMixedLine);
  R.Store(1);

  const std::string Dir = Cups.Folder();
  const std::string Exported = Dir + "/export.pdf";
  ASSERT_NO_FATAL_FAILURE(ExportAndPrint(R, Cups, Exported));

  const TProfile Canvas = CanvasProfile(false), Old = CanvasProfile(true);
  const TProfile Printed = PdfProfile(Cups.Output()), Pdf = PdfProfile(Exported);
  const double PrintVsCanvas = Correlation(Printed, Canvas), PdfVsCanvas = Correlation(Pdf, Canvas);
  const double PdfVsOld = Correlation(Pdf, Old);
  std::cout << "ink correlation: print/canvas " << PrintVsCanvas << ", pdf/canvas " << PdfVsCanvas
            << ", pdf/stored order " << PdfVsOld << "\n";
  EXPECT_GT(PrintVsCanvas, 0.9);
  EXPECT_GT(PdfVsCanvas, 0.9);
  EXPECT_GT(Correlation(Printed, Pdf), 0.9);
  // The comparison tells the orders apart: the line in stored order, unjoined, is far off.
  EXPECT_LT(PdfVsOld, PdfVsCanvas - 0.1);
  FreePrinterList();
}

// A paragraph read right to left reaches the printer so: its full stop, the narrowest ink on
// the printed line, stands at the left end; read left to right it stands at the right end.
TEST(MixedScriptOutput, PrintedRightToLeftParagraphEndsAtTheLeft) {
  TCupsFixture Cups;
  const std::string Why = Cups.Start();
  if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
  ASSERT_TRUE(Why.empty()) << Why;
  PinFontsForTests();
  PrinterList()->Refresh();
  for (bool RightToLeft : {false, true}) {
    SCOPED_TRACE(RightToLeft);
    TSingleViewReport R;
    auto* M = R.Add<TvqrMemoView>();
    M->SetBounds(20, 20, 700, 40);
    M->Font()->SetName(u"Arial");
    M->Font()->SetSize(14);
    M->SetRTLReading(RightToLeft);
    M->SetText(u"\u05E6\u05D1\u05E2 \u05DC\u05D1\u05DF \u05D0\u05D7\u05D3.");
    R.Store(1);
    R.Report()->PrintOptions()->SetShowDialog(false);
    ASSERT_TRUE(R.Report()->Print());
    ASSERT_TRUE(Cups.WaitForJobs());
    std::vector<int> Runs = InkRunWidths(RenderedPage(Cups.Output()));
    ASSERT_GT(Runs.size(), 3u);
    std::vector<int> Sorted = Runs;
    std::sort(Sorted.begin(), Sorted.end());
    const auto Narrow = [&](int Width) { return Width * 2 < Sorted[Sorted.size() / 2]; };
    EXPECT_EQ(Narrow(Runs.front()), RightToLeft) << Runs.front();
    EXPECT_EQ(Narrow(Runs.back()), !RightToLeft) << Runs.back();
  }
  FreePrinterList();
}

// The printed job keeps the text of every face it uses, in logical characters: the mixed line
// (the Arabic drawn by a fallback face, its letters joined) extracts from the printed PDF as it
// does from the exported one, with no presentation form in place of a letter.
TEST(MixedScriptOutput, PrintedLineKeepsItsLogicalTextInEveryFace) {
  TCupsFixture Cups;
  const std::string Why = Cups.Start();
  if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
  ASSERT_TRUE(Why.empty()) << Why;
  // As in the program: the application object is there, so the printer writes text as text.
  InitControls();
  Application->Initialize();
  PinFontsForTests();
  TSingleViewReport R;
  auto* M = R.Add<TvqrMemoView>();
  M->SetBounds(20, 20, 700, 40);
  M->Font()->SetName(u"Arial");
  M->Font()->SetSize(14);
  M->SetText(kMixedLine);
  R.Store(1);
  const std::string Exported = Cups.Folder() + "/export.pdf";
  ASSERT_NO_FATAL_FAILURE(ExportAndPrint(R, Cups, Exported));
  // The text poppler reads, its words joined by single blanks, without the bidi embedding
  // marks it puts around runs (U+202A..U+202E: E2 80 AA..AE).
  const auto Text = [](const std::string& Pdf) {
    std::istringstream In(CommandOutput("pdftotext '" + Pdf + "' - 2>/dev/null"));
    std::string Out;
    for (std::string W; In >> W;) {
      for (std::size_t I = 0; I + 2 < W.size();)
        if (W.compare(I, 2, "\xE2\x80") == 0 && static_cast<unsigned char>(W[I + 2]) >= 0xAA &&
            static_cast<unsigned char>(W[I + 2]) <= 0xAE)
          W.erase(I, 3);
        else
          ++I;
      if (!W.empty()) Out += (Out.empty() ? "" : " ") + W;
    }
    return Out;
  };
  const std::string Printed = Text(Cups.Output());
  EXPECT_EQ(Printed, Text(Exported));
  for (const char* Word : {"Paint", "\u05E9\u05DC\u05D5\u05DD", "12", "\u0645\u0631\u062D\u0628\u0627", "ok"})
    EXPECT_NE(Printed.find(Word), std::string::npos) << Word << " in " << Printed;
  // No letter extracts as an Arabic presentation form (U+FB50..U+FEFF: EF AD 90 .. EF BB BF).
  for (std::size_t I = 0; I + 1 < Printed.size(); ++I)
    EXPECT_FALSE(static_cast<unsigned char>(Printed[I]) == 0xEF &&
                 static_cast<unsigned char>(Printed[I + 1]) >= 0xAD &&
                 static_cast<unsigned char>(Printed[I + 1]) <= 0xBB)
        << Printed;
  FreePrinterList();
}

// A face inside a font collection (.ttc) keeps its text in the printed job and in the exported
// file, as any other face: both faces of the collection the build machine installs
// (fonts-wqy-microhei), the second of which is not the file's first face.
TEST(MixedScriptOutput, FacesOfAFontCollectionPrintAndExportAsText) {
  PinFontsForTests();
  const char16_t* Families[] = {u"WenQuanYi Micro Hei", u"WenQuanYi Micro Hei Mono"};
  for (const char16_t* Family : Families) {
    const TFontFile File = TFontService::Instance().Resolve(Family, false, false);
    if (File.Family != Family || !File.Path.ends_with(".ttc"))
      GTEST_SKIP() << "the font collection is not installed (fonts-wqy-microhei)";
  }
  TCupsFixture Cups;
  const std::string Why = Cups.Start();
  if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
  ASSERT_TRUE(Why.empty()) << Why;
  InitControls();
  Application->Initialize();
  TSingleViewReport R;
  const char* Lines[] = {"Tinting 1234 Колер", "Mono 5678 Цвет"};
  for (int I = 0; I < 2; ++I) {
    auto* M = R.Add<TvqrMemoView>();
    M->SetBounds(20, 20 + 40 * I, 500, 30);
    M->Font()->SetName(Families[I]);
    M->Font()->SetSize(14);
    M->SetText(Utf8ToString(Lines[I]));
  }
  R.Store(1);
  const std::string Exported = Cups.Folder() + "/export.pdf";
  ASSERT_NO_FATAL_FAILURE(ExportAndPrint(R, Cups, Exported));
  for (const std::string& Pdf : {Exported, Cups.Output()}) {
    SCOPED_TRACE(Pdf);
    const std::string Text = CommandOutput("pdftotext '" + Pdf + "' - 2>/dev/null");
    for (const char* Line : Lines) EXPECT_NE(Text.find(Line), std::string::npos) << Line << " in " << Text;
  }
  FreePrinterList();
}

// A character outside the basic plane reads back from the printed job as from the exported
// file: drawn with a face that has it, and drawn by the fallback face for one that lacks it.
TEST(MixedScriptOutput, ACharacterBeyondTheBasicPlaneReadsBackPrintedAndExported) {
  TCupsFixture Cups;
  const std::string Why = Cups.Start();
  if (Why == TCupsFixture::Skipped) GTEST_SKIP() << Why;
  ASSERT_TRUE(Why.empty()) << Why;
  InitControls();
  Application->Initialize();
  PinFontsForTests();
  TSingleViewReport R;
  const char* Lines[] = {"Tint \U0001F600 ok", "Mix \U0001F600\U0001F600 \u0416 done"};
  for (int I = 0; I < 2; ++I) {
    auto* M = R.Add<TvqrMemoView>();
    M->SetBounds(20, 20 + 40 * I, 500, 30);
    M->Font()->SetName(I == 0 ? u"DejaVu Sans" : u"Arial");
    M->Font()->SetSize(14);
    M->SetText(Utf8ToString(Lines[I]));
  }
  R.Store(1);
  const std::string Exported = Cups.Folder() + "/export.pdf";
  ASSERT_NO_FATAL_FAILURE(ExportAndPrint(R, Cups, Exported));
  for (const std::string& Pdf : {Exported, Cups.Output()}) {
    SCOPED_TRACE(Pdf);
    const std::string Text = CommandOutput("pdftotext '" + Pdf + "' - 2>/dev/null");
    for (const char* Line : Lines) EXPECT_NE(Text.find(Line), std::string::npos) << Line << " in " << Text;
  }
  FreePrinterList();
}
