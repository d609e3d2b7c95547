// vqrExportPDFPlacementTest.cpp - where the exported text lands, read back by poppler
// (pdftotext -bbox): each aligned line against its memo's box, and invisible characters that
// must not move the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <unistd.h>

#include "PdfFixture.h"
#include "report/core/vqrClassViews.h"

namespace {

struct TPdfBox {
  double Left = 0, Right = 0, Top = 0, Bottom = 0;
};

struct TPlacedMemo {
  TPdfBox Box;                 // the memo's filled rectangle, in points from the page's top left
  std::vector<TPdfBox> Lines;  // each text line's words joined, top to bottom
  std::vector<TPdfBox> Words;  // each word as poppler read it
};

// Exports a report holding the memo Build makes (filled, so its rectangle shows in the content)
// and reads back where the memo and each of its lines landed.
TPlacedMemo ExportAndPlace(const std::function<void(TvqrMemoView*)>& Build) {
  TSingleViewReport R;
  auto* M = R.Add<TvqrMemoView>();
  M->SetBounds(100, 100, 240, 60);
  M->Font()->SetName(u"Arial");
  M->Font()->SetSize(10);
  M->SetColor(clYellow);
  Build(M);
  const std::string Path =
      (std::filesystem::temp_directory_path() / ("vorenta-pdf-place-" + std::to_string(::getpid()) + ".pdf")).string();
  R.Store(1);
  TvqrPDFExport F(TvqrCustomExportFilter::NoRegisterTag{});
  F.SetShowDialog(false);
  F.SetShowProgress(false);
  F.SetCompressed(false);
  F.SetFileName(Utf8ToString(Path));
  EXPECT_TRUE(R.Report()->Export(&F));
  TPlacedMemo Placed;
  const std::string Pdf = ReadFileBytes(Path);
  const std::string Html = CommandOutput("pdftotext -bbox " + Path + " - 2>/dev/null");
  if (!std::getenv("VORENTA_PDF_KEEP")) std::remove(Path.c_str());
  // The fill: "x y w h re" then "f", y from the page's bottom.
  std::smatch Fill;
  const std::regex FillRe(R"(([\d.]+) ([\d.]+) ([\d.]+) ([\d.]+) re\r\nf)");
  std::smatch Media;
  if (!std::regex_search(Pdf, Fill, FillRe) ||
      !std::regex_search(Pdf, Media, std::regex(R"(/MediaBox \[0 0 ([\d.]+) ([\d.]+) ?\])")))
    return Placed;
  const double PageHeight = std::stod(Media[2]);
  Placed.Box = {std::stod(Fill[1]), std::stod(Fill[1]) + std::stod(Fill[3]),
                PageHeight - std::stod(Fill[2]) - std::stod(Fill[4]), PageHeight - std::stod(Fill[2])};
  const std::regex WordRe(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re");
  for (auto It = std::sregex_iterator(Html.begin(), Html.end(), WordRe); It != std::sregex_iterator(); ++It) {
    const TPdfBox W{std::stod((*It)[1]), std::stod((*It)[3]), std::stod((*It)[2]), std::stod((*It)[4])};
    Placed.Words.push_back(W);
    auto Line = std::find_if(Placed.Lines.begin(), Placed.Lines.end(),
                             [&](const TPdfBox& L) { return std::abs(L.Top - W.Top) < 2; });
    if (Line == Placed.Lines.end()) {
      Placed.Lines.push_back(W);
    } else {
      Line->Left = std::min(Line->Left, W.Left);
      Line->Right = std::max(Line->Right, W.Right);
    }
  }
  std::sort(Placed.Lines.begin(), Placed.Lines.end(), [](const TPdfBox& A, const TPdfBox& B) { return A.Top < B.Top; });
  return Placed;
}

}  // namespace

// Each alignment puts the line where it says within the memo: the gap to the box's edges is
// the memo's few points of padding, never the box's width (an amount started at the right
// edge runs out of its cell).
TEST(PdfPlacement, AlignedLinesLandInsideTheirBoxWhereTheAlignmentSays) {
  PinFontsForTests();
  constexpr double Pad = 4;   // points between the box's edge and an aligned line's end
  struct Case {
    const char* Name;
    TvqrHAlign Align;
    bool RightToLeft;
    const char16_t* Text;
  } Cases[] = {
      {"left", haLeft, false, u"Итого 1 234,50"},
      {"right", haRight, false, u"1 234,50"},
      {"centre", haCenter, false, u"Колер 10-03"},
      {"justified", haBlock, false, u"Краска интерьерная белая матовая для стен и потолков, 10 л"},
      {"justified, right to left", haBlock, true,
       u"\u05E6\u05D1\u05E2 \u05DC\u05D1\u05DF \u05DE\u05D8 \u05DC\u05E7\u05D9\u05E8\u05D5\u05EA "
       u"\u05D5\u05EA\u05E7\u05E8\u05D5\u05EA \u05E4\u05E0\u05D9\u05DD \u05E2\u05E9\u05E8\u05D4 "
       u"\u05DC\u05D9\u05D8\u05E8"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    const TPlacedMemo P = ExportAndPlace([&](TvqrMemoView* M) {
      M->SetHAlign(C.Align);
      M->SetRTLReading(C.RightToLeft);
      M->SetText(C.Text);
    });
    ASSERT_GT(P.Box.Right, P.Box.Left);
    ASSERT_FALSE(P.Lines.empty());
    for (const TPdfBox& L : P.Lines) {
      EXPECT_GT(L.Left, P.Box.Left);
      EXPECT_LT(L.Right, P.Box.Right);
      EXPECT_GT(L.Top, P.Box.Top);
      EXPECT_LT(L.Bottom, P.Box.Bottom);
    }
    const TPdfBox& First = P.Lines.front();
    const TPdfBox& Last = P.Lines.back();
    switch (C.Align) {
      case haLeft: EXPECT_LT(First.Left - P.Box.Left, Pad); break;
      case haRight: EXPECT_LT(P.Box.Right - First.Right, Pad); break;
      case haCenter:
        EXPECT_NEAR((First.Left + First.Right) / 2, (P.Box.Left + P.Box.Right) / 2, 1.0);
        break;
      default:
        ASSERT_GT(P.Lines.size(), 1u);
        // A justified paragraph's lines reach both sides but the last, which starts where the
        // paragraph reads from: at the right when it reads right to left, as on the screen and
        // on paper.
        for (std::size_t I = 0; I + 1 < P.Lines.size(); ++I) {
          EXPECT_LT(P.Lines[I].Left - P.Box.Left, Pad) << I;
          EXPECT_LT(P.Box.Right - P.Lines[I].Right, Pad) << I;
        }
        if (!C.RightToLeft) {
          EXPECT_LT(Last.Left - P.Box.Left, Pad);
          EXPECT_GT(P.Box.Right - Last.Right, 3 * Pad);
        } else {
          EXPECT_LT(P.Box.Right - Last.Right, Pad);
          EXPECT_GT(Last.Left - P.Box.Left, 3 * Pad);
        }
        break;
    }
  }
}

// Invisible characters take no room in the PDF, as on the screen: a zero-width space leaves
// its line as wide as the line without it; a soft hyphen shows its glyph, as wide as a hyphen.
TEST(PdfPlacement, InvisibleCharactersTakeTheRoomTheScreenGivesThem) {
  PinFontsForTests();
  const auto Width = [](const char16_t* Text) {
    const TPlacedMemo P = ExportAndPlace([&](TvqrMemoView* M) { M->SetText(Text); });
    EXPECT_EQ(P.Lines.size(), 1u) << ToUtf8(Text);
    return P.Lines.empty() ? 0.0 : P.Lines[0].Right - P.Lines[0].Left;
  };
  struct Case { const char16_t *Text, *Twin; } Cases[] = {
      {u"Краска сверх\u200Bпрочная", u"Краска сверхпрочная"},
      {u"Краска мои\u0306 сверх\u200Bпрочная", u"Краска мой сверхпрочная"},
      {u"Краска сверх\u00ADпрочная", u"Краска сверх-прочная"},
      {u"Краска мои\u0306 сверх\u00ADпрочная", u"Краска мой сверх-прочная"},
  };
  for (const Case& C : Cases) EXPECT_NEAR(Width(C.Text), Width(C.Twin), 0.05) << ToUtf8(C.Text);
}

// A justified memo turned by 90, 180 or 270 degrees: every line of the paragraph but its last
// runs the whole length of the box's side it reads along, as unturned.
TEST(PdfPlacement, TurnedJustifiedLinesReachBothEnds) {
  PinFontsForTests();
  constexpr double Pad = 5;  // points between the box's ends and a justified line's ends
  for (int Rotation : {90, 180, 270}) {
    SCOPED_TRACE(Rotation);
    const bool Upright = Rotation != 180;  // the lines run up or down the page
    const TPlacedMemo P = ExportAndPlace([&](TvqrMemoView* M) {
      M->SetBounds(100, 100, Upright ? 60 : 240, Upright ? 240 : 60);
      M->SetRotation(Rotation);
      M->SetHAlign(haBlock);
      M->SetText(u"Краска интерьерная белая матовая для стен и потолков, 10 л");
    });
    ASSERT_GT(P.Box.Right, P.Box.Left);
    // The words of a line share their place across the direction the line runs.
    struct TLine { double Across, Start, End; };
    std::vector<TLine> Lines;
    for (const TPdfBox& W : P.Words) {
      const double Across = Upright ? (W.Left + W.Right) / 2 : (W.Top + W.Bottom) / 2;
      const double Start = Upright ? W.Top : W.Left, End = Upright ? W.Bottom : W.Right;
      auto L = std::find_if(Lines.begin(), Lines.end(),
                            [&](const TLine& X) { return std::abs(X.Across - Across) < 2; });
      if (L == Lines.end()) {
        Lines.push_back({Across, Start, End});
      } else {
        L->Start = std::min(L->Start, Start);
        L->End = std::max(L->End, End);
      }
    }
    ASSERT_GE(Lines.size(), 2u);
    const double BoxStart = Upright ? P.Box.Top : P.Box.Left;
    const double BoxEnd = Upright ? P.Box.Bottom : P.Box.Right;
    int Ragged = 0;
    for (const TLine& L : Lines) {
      EXPECT_GT(L.Start, BoxStart - 0.5);
      EXPECT_LT(L.End, BoxEnd + 0.5);
      const bool Full = L.Start - BoxStart < Pad && BoxEnd - L.End < Pad;
      if (!Full) ++Ragged;
    }
    EXPECT_EQ(Ragged, 1) << "only the paragraph's last line stops short";
  }
}
