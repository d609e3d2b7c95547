// vqrDrawTextDraw.cpp - the text renderer's drawing: the target font, the placement of the
// text block for every rotation, the spreading of the 600-dpi layout over the device's
// advances, alignment and justification, and runs of equal formatting.
#include "report/core/vqrDrawText.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/graphics/Canvas.h"
#include "platform/rtl/Math.h"

namespace {

int RoundPixel(Extended X) { return static_cast<int>(Round(X)); }
bool IsPrinter(TCanvas* Canvas) { return Canvas->Kind() == ckPrinter; }
// Falls back to 96 when the canvas has no device or its device reports zero or less.
int DevicePPI(TCanvas* Canvas) {
  int Ppi = Canvas->Device() ? Canvas->Device()->PixelsPerInch() : 96;
  return Ppi > 0 ? Ppi : 96;
}

}  // namespace

// The range is halved, and each half takes half of N; the right half takes the odd one. A single
// increment lands on the last entry of the left half. Example: four entries, N = 3, Unit = 1:
// entries 0, 2 and 3 get +1. A one-entry range takes at most one increment, so callers keep N no
// larger than Hi - Lo + 1 and add any whole multiple to every entry first.
void TvqrDrawText::SpreadIncrements(std::vector<int>& A, int Lo, int Hi, int Unit, int N) {
  if (N <= 0 || Hi < Lo) return;
  int Half = (Hi - Lo + 1) / 2;
  if (Half < 1) Half = 1;
  if (N == 1) {
    A[static_cast<size_t>(Lo + Half - 1)] += Unit;
    return;
  }
  SpreadIncrements(A, Lo, Lo + Half - 1, Unit, N / 2);
  SpreadIncrements(A, Lo + Half, Hi, Unit, N - N / 2);
}

// Negative heights give the character height in device pixels. Printer: 600 ppi, 10 pt and
// PrintScale 1 give -83. Screen: 10 pt at ScaleY 1 gives -13.
int TvqrDrawText::DeviceHeight(TCanvas* Canvas, int Size) const {
  if (IsPrinter(Canvas)) return -RoundPixel(DevicePPI(Canvas) * Size * FPrintScale / 72);
  return -RoundPixel(Size * FScaleY * 96 / 72);
}

// Yields the first baseline's start (X, Y), the line length BW and the room A across the lines,
// then shifts for VAlign. On right angles the shift follows the rotation through U = Cos and V =
// Sin. On slanted angles it moves Y only.
void TvqrDrawText::PlaceTextBlock(int, int VAlign, int H, int& X, int& Y, int& BW, double& Cos,
                                  double& Sin) {
  // Folds any angle into 0..359, so -90 becomes 270.
  FRotation = ((FRotation % 360) + 360) % 360;
  const int L = FScaledRect.Left, T = FScaledRect.Top, R = FScaledRect.Right,
            B = FScaledRect.Bottom;
  double Rad = FRotation * std::numbers::pi / 180;
  Cos = std::cos(Rad);
  Sin = std::sin(Rad);
  double S = std::fabs(Sin), C = std::fabs(Cos);
  // Line length that keeps a block of height H inside the box width. Example: width 100, H 20, 30
  // degrees: (100 - 10) / 0.866 = 104. It is 0 when the cosine is about zero.
  auto Slanted = [&]() { return C > 1e-9 ? RoundPixel((R - L - S * H) / C) : 0; };
  int A = 0;
  double U = Cos, V = Sin;
  int Rot = FRotation;
  if (Rot == 0) {
    X = L; Y = T; BW = R - L; A = B - T;
  } else if (Rot < 90) {
    X = L; BW = Slanted(); Y = T + RoundPixel(S * BW); A = H + B - Y - RoundPixel(C * H); U = 1; V = 0;
  } else if (Rot == 90) {
    X = L; Y = B; BW = B - T; A = R - L;
  } else if (Rot < 180) {
    BW = Slanted(); X = L + RoundPixel(C * BW); Y = B;
    A = H + B - T - RoundPixel(C * H + S * BW); U = -1; V = 0;
  } else if (Rot == 180) {
    X = R; Y = B; BW = R - L; A = B - T;
  } else if (Rot < 270) {
    X = R; BW = Slanted(); Y = B - RoundPixel(S * BW); A = H + Y - T - RoundPixel(C * H); U = -1; V = 0;
  } else if (Rot == 270) {
    X = R; Y = T; BW = B - T; A = R - L;
  } else {
    X = L + RoundPixel(S * H); Y = T; BW = Slanted();
    A = H + B - T - RoundPixel(S * BW + C * H); U = 1; V = 0;
  }
  if (VAlign == 1) {
    Y += RoundPixel(U * (A - H));
    X += RoundPixel((A - H) * V);
  } else if (VAlign == 2) {
    Y += RoundPixel(U * (A - H) / 2);
    X += RoundPixel((A - H) / 2.0 * V);
  }
}

// Returns at once without lines or tags. The first tag's non-Default mark is applied here and
// cleared, which is why each draw needs its own SetText. The font's orientation is set in tenths
// of a degree and restored at the end.
void TvqrDrawText::DrawText(TCanvas* Canvas, int HAlign, int VAlign) {
  if (!Canvas || FText.empty() || FHTMLTags.Count() == 0) return;
  TvqrDrawTextLock Guard;
  TFont* F = Canvas->Font();
  F->SetName(FFontName);
  F->SetCharset(static_cast<TFontCharset>(FFontCharset));
  F->SetStyle(FFontStyle);
  F->SetColor(FFontColor);
  F->SetHeight(DeviceHeight(Canvas, FFontSize));
  TvqrHTMLTags& FirstLine = FHTMLTags.Line(0);
  if (!FirstLine.empty() && !FirstLine.front().Default) {
    F->SetStyle(FirstLine.front().Style);
    F->SetColor(FirstLine.front().Color);
    F->SetHeight(DeviceHeight(Canvas, FirstLine.front().Size));
    FirstLine.front().Default = true;
  }
  int SavedOrientation = F->Orientation();
  FRotation = ((FRotation % 360) + 360) % 360;
  F->SetOrientation(FRotation * 10);

  int Hd = F->Height();
  int H600 = MeasureHeight();
  int N = static_cast<int>(FText.size());
  int H;
  // H is the whole block's height on the device, converted from the 600-dpi line height so that
  // every device gets the same block.
  if (IsPrinter(Canvas)) {
    Extended E = 600.0L / DevicePPI(Canvas) / FPrintScale;
    H = RoundPixel((FLineSpacing * FScaleY * E * N + H600 * N) / E);
  } else {
    Extended E = 600.0L / 96;
    H = RoundPixel((FLineSpacing * E * N + H600 * N) / E * FScaleY);
  }
  // Hd is negative, so Extra = H - N * (|Hd| + line spacing). Extra is how far the device line
  // stack falls short of the 600-dpi block.
  int Extra = FWysiwyg ? H + N * (Hd - RoundPixel(FLineSpacing * FScaleY)) : 0;

  int X = 0, Y = 0, BW = 0;
  double Cos = 1, Sin = 0;
  PlaceTextBlock(HAlign, VAlign, H, X, Y, BW, Cos, Sin);

  // Each step starts at one device line height plus spacing. The vector keeps at least one entry,
  // so a single line never indexes an empty vector.
  std::vector<int> Adv(static_cast<size_t>(N > 1 ? N - 1 : 1), RoundPixel(FLineSpacing * FScaleY) - Hd);
  // Extra is spread over the N - 1 steps. Example: N = 3, H = 50, |Hd| = 13, spacing 3: the steps
  // are 16 each and Extra = 2, so both steps become 17.
  if (N > 1 && Extra != 0) {
    int D = Extra > 0 ? 1 : -1, Abs = std::abs(Extra);
    if (Abs < N) {
      SpreadIncrements(Adv, 0, N - 2, D, Abs);
    } else {
      for (int& A : Adv) A += (Abs / (N - 1)) * D;
      SpreadIncrements(Adv, 0, N - 2, D, Abs % (N - 1));
    }
  }
  for (int J = 0; J < N; ++J) {
    int Flags = FText[static_cast<size_t>(J)].Flags;
    // Only the first line of a paragraph is indented, and only for left or block alignment.
    int Gap = (Flags & 1) && (HAlign == 0 || HAlign == 3) ? RoundPixel(FParagraphGap * FScaleX) : 0;
    int Align = HAlign;
    // The last line of a paragraph is not justified. It is aligned to the reading side.
    if (HAlign == 3 && (Flags & 2)) Align = FRTLReading ? 1 : 0;
    DrawLineRuns(Canvas, FText[static_cast<size_t>(J)].Text, Align, J, BW - Gap, Y, X + Gap, Cos,
                 Sin);
    if (J < N - 1) {
      Y += RoundPixel(Adv[static_cast<size_t>(J)] * Cos);
      X += RoundPixel(Adv[static_cast<size_t>(J)] * Sin);
    }
  }
  F->SetOrientation(SavedOrientation);
}

// Measures the line twice: at 600 dpi with the measuring font (G) and on the device (M, advances
// in FTempArray). Delta is then the device pixels to add so the line spans its 600-dpi width. When
// not Wysiwyg, T is set so that Delta is 0.
void TvqrDrawText::DrawLineRuns(TCanvas* Canvas, const String& S, int Align, int LineIndex,
                                int Width, int Y, int X, double Cos, double Sin) {
  if (S.empty()) return;
  TFont* F = Canvas->Font();
  // The measuring font takes the style now selected on the canvas, which may be a tag's.
  FMeasureStyle = F->Style();
  const Extended K = 600.0L / 96;
  std::vector<int> Measured;
  TFontStyles TargetStyle = F->Style();
  int G = CharWidths(Measured, S, false, RoundPixel(FCharSpacing * K), LineIndex, nullptr);
  int M = CharWidths(FTempArray, S, false, RoundPixel(FCharSpacing * FScaleX), LineIndex, Canvas);
  F->SetStyle(TargetStyle);

  int Ppx = DevicePPI(Canvas);
  int G1 = G - RoundPixel(FCharSpacing * K);
  int Spacing = RoundPixel(FCharSpacing * FScaleX);
  int T = IsPrinter(Canvas) ? RoundPixel(G1 * FPrintScale / (600.0L / Ppx))
                            : RoundPixel(G1 / K * FScaleX);
  if (!FWysiwyg) T = M - Spacing;
  int Delta = T + Spacing - M;
  int Free = Width - T;
  int Count = static_cast<int>(S.size());
  bool Block = false;
  int Blanks = 0;
  switch (Align) {
    case 1:
      X += RoundPixel((Free + 1) * Cos) - 1;
      Y -= RoundPixel((Free + 1) * Sin);
      if ((TargetStyle.Contains(fsBold) || TargetStyle.Contains(fsItalic)) && FRotation == 0) --X;
      break;
    case 2:
      X += RoundPixel(Free / 2.0 * Cos);
      Y -= RoundPixel(Free / 2.0 * Sin);
      break;
    case 3:
      // Blanks include non-breaking spaces. With at least one blank, the whole slack between Width
      // and the device width goes into the blanks. Example: Width 200, M 180, spacing 0, three
      // blanks: the blanks grow by 7, 7 and 6.
      for (Char C : S) Blanks += C == u' ' || C == u'\u00A0';
      if (Blanks > 0) {
        Block = true;
        Delta = std::abs(Width) + Spacing - M;
      }
      break;
    default: break;
  }
  int D = Delta >= 0 ? 1 : -1, Abs = std::abs(Delta);
  if (Block) {
    int Each = (Abs / Blanks) * D, Rest = Abs % Blanks;
    for (int I = 0; I < Count; ++I) {
      Char C = S[static_cast<size_t>(I)];
      if (C != u' ' && C != u'\u00A0') continue;
      FTempArray[static_cast<size_t>(I)] += Each + (Rest > 0 ? D : 0);
      if (Rest > 0) --Rest;
    }
  } else if (Abs < Count) {
    SpreadIncrements(FTempArray, 0, Count - 1, D, Abs);
  } else {
    for (int& A : FTempArray) A += (Abs / Count) * D;
    SpreadIncrements(FTempArray, 0, Count - 1, D, Abs % Count);
  }

  // A line without tags is drawn as one run in the current font.
  TvqrHTMLTags* Tags = LineIndex < FHTMLTags.Count() ? &FHTMLTags.Line(LineIndex) : nullptr;
  auto TagAt = [&](int I) -> TvqrHTMLTag* {
    return Tags && I < static_cast<int>(Tags->size()) ? &(*Tags)[static_cast<size_t>(I)] : nullptr;
  };
  int Dy = 0;
  // A subscript drop is the tag size scaled. Example: AddY 1, Size 8, ScaleY 1 gives 8 pixels
  // down.
  if (TvqrHTMLTag* First = TagAt(0)) Dy = RoundPixel(First->AddY * First->Size * FScaleY);
  TRect Clip = FScaledRect;
  int Start = 0;
  // A run ends before the next non-Default tag. That tag's formatting is then applied to the font
  // and its mark cleared.
  while (Start < Count) {
    int End = Start + 1;
    while (End < Count) {
      TvqrHTMLTag* Tag = TagAt(End);
      if (Tag && !Tag->Default) break;
      ++End;
    }
    String Run = S.substr(static_cast<size_t>(Start), static_cast<size_t>(End - Start));
    // Explicit advances are passed only in Wysiwyg mode. The pen still moves by the summed
    // FTempArray widths.
    const int* Dx = FWysiwyg ? FTempArray.data() + Start : nullptr;
    Canvas->ExtTextOut(X + RoundPixel(Dy * Sin), Y + RoundPixel(Dy * Cos), FOptions, &Clip, Run, Dx);
    int W = 0;
    for (int I = Start; I < End; ++I) W += FTempArray[static_cast<size_t>(I)];
    if (End < Count) {
      TvqrHTMLTag* Tag = TagAt(End);
      Tag->Default = true;
      F->SetHeight(DeviceHeight(Canvas, Tag->Size));
      F->SetStyle(Tag->Style);
      F->SetColor(Tag->Color);
      Dy = RoundPixel(Tag->AddY * Tag->Size * FScaleY);
    }
    // The pen moves along the baseline. Y decreases with Sin because device Y grows downward.
    if (FRotation != 0) {
      Y -= RoundPixel(W * Sin);
      X += RoundPixel(W * Cos);
    } else {
      X += W;
    }
    Start = End;
  }
}
