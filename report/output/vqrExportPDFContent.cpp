// vqrExportPDFContent.cpp - the PDF export's page content: each exported view becomes content
// operators of the current page (text memos as text with glyph ids, lines, shapes and frames
// as paths, anything else as an inline JPEG picture).
#include "report/output/vqrExportPDF.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Picture.h"
#include "report/core/vqrClassMemo.h"
#include "report/core/vqrClassPicture.h"
#include "report/core/vqrCast.h"
#include "report/core/vqrClassViews.h"
#include "report/core/vqrDrawText.h"
#include "report/core/vqrExpression.h"
#include "report/core/vqrUnicodeUtils.h"
#include "report/output/vqrExportPDF_p.h"
#include "report/output/vqrPDFFont.h"

using namespace vqrpdf;

namespace {

// The export's own lock, held with the text renderer's while a memo is written.
std::recursive_mutex& ExportLock() {
  static std::recursive_mutex Lock;
  return Lock;
}

// A raster picture never passes this many pixels a side; larger views draw at a lower scale.
constexpr Extended kMaxRasterSide = 8000;

constexpr std::size_t kMemoLayouts = 20000;   // memo layouts remembered per document

std::string DashText(TvqrFrameStyle Style, Extended Width) {
  // A pattern of zero lengths is not a dash pattern: such a line is drawn solid.
  if (Style == fsSolid || Style == fsDouble || Width * 2 < 0.005L) return "[] 0 d";
  const std::string D = Num(Width * 6) + " ", O = Num(Width * 2) + " ";
  switch (Style) {
    case fsDash: return "[" + D + "] 0 d";
    case fsDot: return "[" + O + D + "] 0 d";
    case fsDashDot: return "[" + D + D + O + D + "] 0 d";
    case fsDashDotDot: return "[" + D + D + O + D + O + D + "] 0 d";
    default: return "[] 0 d";
  }
}

bool SolidOrClear(TBrushStyle S) { return S == bsSolid || S == bsClear; }

// The number texts this thread's exports remember.
TNumTexts& NumTexts() {
  thread_local TNumTexts Texts;
  return Texts;
}

// Copies a piece of content. Pieces are mostly a few bytes (numbers, operators): those are
// moved in at most two overlapping loads and stores, without a call.
[[gnu::always_inline]] inline void CopyBytes(char* To, std::string_view Piece) {
  const char* From = Piece.data();
  const std::size_t N = Piece.size();
  if (N >= 8 && N <= 16) {
    std::uint64_t A, B;
    std::memcpy(&A, From, 8);
    std::memcpy(&B, From + N - 8, 8);
    std::memcpy(To, &A, 8);
    std::memcpy(To + N - 8, &B, 8);
  } else if (N >= 4 && N < 8) {
    std::uint32_t A, B;
    std::memcpy(&A, From, 4);
    std::memcpy(&B, From + N - 4, 4);
    std::memcpy(To, &A, 4);
    std::memcpy(To + N - 4, &B, 4);
  } else if (N > 0 && N < 4) {
    To[0] = From[0];
    To[N / 2] = From[N / 2];
    To[N - 1] = From[N - 1];
  } else if (N > 16) {
    std::memcpy(To, From, N);
  }
}

// A piece's length and its copy, returning the end: a character array is a string literal,
// its length known when compiled.
template <std::size_t N>
constexpr std::size_t PieceSize(const char (&)[N]) {
  return N - 1;
}
inline std::size_t PieceSize(std::string_view Piece) { return Piece.size(); }
template <std::size_t N>
char* CopyPiece(char* To, const char (&Literal)[N]) {
  std::memcpy(To, Literal, N - 1);
  return To + N - 1;
}
inline char* CopyPiece(char* To, std::string_view Piece) {
  CopyBytes(To, Piece);
  return To + Piece.size();
}

}  // namespace

// Writes one view into the filter's page content.
class TvqrPDFContentWriter {
public:
  TvqrPDFContentWriter(TvqrPDFExport& F, TvqrView* V)
      : F(F), V(V), Out(F.OutStream), Nums(NumTexts()) {
    const Extended Left = V->AbsLeft(), Top = V->AbsTop();
    X1 = Nums(PdfX(Left));
    Y1 = Nums(PdfY(Top));
    X2 = Nums(PdfX(Left + V->Width()));
    Y2 = Nums(PdfY(Top + V->Height()));
  }

  void Write() {
    WriteView();
    Flush();
  }

private:
  void WriteView() {
    if (auto* M = vqrAs<TvqrCustomMemoView>(V);
        M && SolidOrClear(M->BrushStyle()) && M->WordWrap() && !HasHtmlTags(M))
      return WriteMemo(M);
    if (auto* L = vqrAs<TvqrCustomLineView>(V)) return WriteLine(L);
    if (auto* S = vqrAs<TvqrShapeView>(V)) return WriteShape(S);
    if ((V->Name() != u"_pagebackground" || F.Background()) && V->Width() > 0 && V->Height() > 0)
      WritePicture();
  }

  Extended PdfX(Extended X) const { return X * 0.75L + F.FMarginLeft; }
  Extended PdfY(Extended Y) const { return (F.FHeight - F.FMarginTop) - Y * 0.75L; }
  // The view's width and height as text: most memos fill no background and never need them.
  void SizeTexts() {
    if (HasSize) return;
    HasSize = true;
    W = Nums(V->Width() * 0.75L);
    H = Nums(V->Height() * 0.75L);
  }
  // Pieces written one after the other into the view's own buffer, which goes to the page
  // content when full and when the view is done: the content grows once for most views. The
  // operators of a view are put a few lines at a time, line ends written in the pieces.
  template <class... TPieces>
  void Put(const TPieces&... Pieces) {
    const std::size_t Length = (PieceSize(Pieces) + ...);
    if (Length > sizeof Stage - Staged) {
      Flush();
      if (Length > sizeof Stage) {
        (Out.append(std::string_view(Pieces)), ...);
        return;
      }
    }
    char* To = Stage + Staged;
    ((To = CopyPiece(To, Pieces)), ...);
    Staged += Length;
  }
  void Flush() {
    Out.append(Stage, Staged);
    Staged = 0;
  }
  // One line of one or more pieces.
  template <class... TPieces>
  void Ln(const TPieces&... Pieces) {
    Put(Pieces..., "\r\n");
  }

  // Valid until the next call.
  std::string_view ColorText(TColor C) {
    const TColorRef Rgb = ColorToRGB(C);
    if (Rgb == 0) return "0 0 0";
    if (Rgb == 0xFFFFFF) return "1 1 1";
    if (C == F.FLastColor) return F.FLastColorResult;
    F.FLastColor = C;
    F.FLastColorResult = Num(GetRValue(Rgb) / 255.0L) + " " + Num(GetGValue(Rgb) / 255.0L) + " " +
                         Num(GetBValue(Rgb) / 255.0L);
    return F.FLastColorResult;
  }

  bool HasHtmlTags(TvqrCustomMemoView* M) const {
    return M->AllowHTMLTags() && F.HTMLTags() && M->Text().find(u'<') != String::npos;
  }

  void WriteFrame() {
    TvqrFrame* Fr = V->Frame();
    if (Fr->Typ().Empty() || Fr->Color() == clNone) return;
    Ln(ColorText(Fr->Color()), " RG");
    // Each corner's coordinates are written at two edges: they are joined once.
    char Corners[4][64];
    std::string Long[4];   // a corner of huge numbers
    std::string_view Corner[4];
    const TNumText* const CornerXY[4][2] = {{&X1, &Y1}, {&X2, &Y1}, {&X2, &Y2}, {&X1, &Y2}};
    for (int I = 0; I < 4; ++I) {
      const std::string_view X = *CornerXY[I][0], Y = *CornerXY[I][1];
      if (X.size() + Y.size() + 1 > sizeof Corners[I]) {
        Corner[I] = Long[I] = std::string(X) + " " + std::string(Y);
        continue;
      }
      CopyBytes(Corners[I], X);
      Corners[I][X.size()] = ' ';
      CopyBytes(Corners[I] + X.size() + 1, Y);
      Corner[I] = std::string_view(Corners[I], X.size() + Y.size() + 1);
    }
    struct Edge { TvqrFrameType Type; TvqrFrameLine* Line; int A, B; };
    const Edge Edges[] = {{ftTop, Fr->TopLine(), 0, 1},
                          {ftRight, Fr->RightLine(), 1, 2},
                          {ftBottom, Fr->BottomLine(), 3, 2},
                          {ftLeft, Fr->LeftLine(), 0, 3}};
    for (const Edge& E : Edges) {
      if (!Fr->Typ().Contains(E.Type)) continue;
      // Frames mostly share one line style and width: their dash and width lines are made
      // once.
      const int Style = int(E.Line->Style());
      const Extended Width = E.Line->Width();
      if (Style != F.FLastLineStyle || Width != F.FLastLineWidth) {
        F.FLastLineStyle = Style;
        F.FLastLineWidth = Width;
        F.FLastEdgeStart = DashText(E.Line->Style(), Width) + "\r\n" + Num(Width * 0.75L) + " w\r\n";
      }
      Put(F.FLastEdgeStart, Corner[E.A], " m\r\n", Corner[E.B], " l\r\nS\r\n");
    }
  }

  void WriteMemo(TvqrCustomMemoView* M);
  template <class TRenderer>
  TvqrPDFExport::TMemoLayout& LayOut(TvqrCustomMemoView* M, TFont* Font, const TRect& Box,
                                     const TRenderer& Renderer);
  // Fills a layout not made before.
  void LayOutNew(TvqrCustomMemoView* M, TvqrPDFExport::TMemoLayout& Layout, TvqrDrawText* R);
  void WriteLine(TvqrCustomLineView* L);
  void WriteArrow(TvqrCustomLineView* L, Extended TX, Extended TY, Extended OX, Extended OY);
  void WriteShape(TvqrShapeView* S);
  void WritePicture();

  TvqrPDFExport& F;
  TvqrView* V;
  std::string& Out;
  TNumTexts& Nums;
  TNumText X1, Y1, X2, Y2, W, H;
  bool HasSize = false;   // W and H made
  char Stage[4096];
  std::size_t Staged = 0;
};

namespace {

// Writes a key's parts as their bytes lie in memory: the key is only compared. The key is
// sized once and filled in place.
class TKeyWriter {
public:
  explicit TKeyWriter(char16_t* To) : To(reinterpret_cast<char*>(To)) {}
  template <class TNumber>
  void Numbers(const TNumber* X, std::size_t Count) {
    static_assert(sizeof(TNumber) % sizeof(char16_t) == 0);
    std::memcpy(To, X, Count * sizeof *X);
    To += Count * sizeof *X;
  }
  // Exactly: each value's significant bytes, the 64-bit mantissa and the sign and exponent
  // (the rest of the type's storage is padding). An equal value with other bytes, such as
  // -0, only misses the memory.
  void Extendeds(std::initializer_list<Extended> X) {
    static_assert(std::numeric_limits<Extended>::digits == 64 && sizeof(Extended) >= 10);
    for (const Extended& V : X) {
      std::memcpy(To, &V, 10);
      To += 10;
    }
  }
  void Text(std::u16string_view Text) {
    const long long Length = static_cast<long long>(Text.size());
    Numbers(&Length, 1);
    std::memcpy(To, Text.data(), Text.size() * sizeof(char16_t));
    To += Text.size() * sizeof(char16_t);
  }
  static constexpr std::size_t TextUnits(std::u16string_view Text) { return 4 + Text.size(); }

private:
  char* To;
};

}  // namespace

// A layout key is mostly numbers and a short text: it is hashed eight bytes a step.
std::size_t TvqrPDFExport::TKeyHash::operator()(std::u16string_view Key) const {
  constexpr std::uint64_t K = 0x9E3779B97F4A7C15ull;
  const char* From = reinterpret_cast<const char*>(Key.data());
  std::size_t Left = Key.size() * sizeof(char16_t);
  std::uint64_t Hash = Left * K;
  const auto Mix = [&](std::uint64_t Word) {
    Hash = (Hash ^ Word) * K;
    Hash ^= Hash >> 29;
  };
  for (; Left >= 8; Left -= 8, From += 8) {
    std::uint64_t Word;
    std::memcpy(&Word, From, 8);
    Mix(Word);
  }
  std::uint64_t Last = 0;
  for (std::size_t I = 0; I < Left; ++I) Last |= std::uint64_t(static_cast<unsigned char>(From[I])) << (8 * I);
  Mix(Last);
  return std::size_t(Hash ^ (Hash >> 32));
}

namespace {

// A line's text-showing operators: its glyphs in the memo's font, the parts that font lacks
// in their fallback fonts (each change of font inside the text object), ending in the memo's
// font again. A line given a Width (points) is justified to it: what its glyphs (each with the
// character spacing CS) leave of it is shared out over its blanks in the memo's font; a line
// without blanks keeps its own width. A cluster whose glyphs the text map does not read back
// as its characters is marked with them as its actual text.
std::string TextShowing(TvqrPDFFont* Font, const String& Line, bool RTL, int FontSize,
                        Extended Width = 0, Extended CS = 0) {
  std::vector<TvqrPDFFont::TFontChange> Changes;
  std::vector<TvqrPDFFont::TActualText> Texts;
  const std::vector<std::uint16_t>& Glyphs = Font->RemapString(Line, RTL, nullptr, &Changes, &Texts);
  const std::u16string_view Ids(reinterpret_cast<const char16_t*>(Glyphs.data()), Glyphs.size());
  // The blanks the screen widens (a space and a no-break space), where the memo's font shows,
  // and the glyphs' own width.
  std::vector<std::size_t> Blanks;
  Extended Natural = 0;
  if (Width > 0 && FontSize > 0) {
    const std::uint16_t Space = Font->NominalGlyph(U' '), NoBreak = Font->NominalGlyph(U'\u00A0');
    std::size_t Change = 0;
    const TvqrPDFFont* Current = Font;
    for (std::size_t I = 0; I < Glyphs.size(); ++I) {
      for (; Change < Changes.size() && Changes[Change].At <= I; ++Change) Current = Changes[Change].Font;
      Natural += Current->GlyphWidth(Glyphs[I]) * Extended(FontSize) / 1000 + CS;
      if (Current == Font && Glyphs[I] != 0 && (Glyphs[I] == Space || Glyphs[I] == NoBreak)) Blanks.push_back(I);
    }
    if (Natural >= Width) Blanks.clear();
  }
  // A blank's widening in thousandths of the font size, negative as TJ moves on.
  const std::string Widen =
      Blanks.empty() ? std::string() : Num(-(Width - Natural) * 1000 / FontSize / Extended(Blanks.size()));
  std::size_t NextBlank = 0;
  std::string Out;
  Out.reserve(Ids.size() * 4 + 7);
  std::size_t From = 0;
  const auto Show = [&](std::size_t To) {
    if (To <= From) return;
    if (Blanks.empty()) {
      Out += '<';
      AppendHexOfUnicodeText(Out, Ids.substr(From, To - From));
      Out.append("> Tj\r\n");
      From = To;
      return;
    }
    Out += '[';
    while (From < To) {
      // Up to and including the next blank, which its widening follows.
      const bool AtBlank = NextBlank < Blanks.size() && Blanks[NextBlank] < To;
      const std::size_t End = AtBlank ? Blanks[NextBlank++] + 1 : To;
      Out += '<';
      AppendHexOfUnicodeText(Out, Ids.substr(From, End - From));
      Out += '>';
      if (AtBlank) Out += " " + Widen + " ";
      From = End;
    }
    Out += "] TJ\r\n";
  };
  // Up to To, each marked cluster inside its own marked-content sequence.
  std::size_t NextText = 0;
  const auto ShowTo = [&](std::size_t To) {
    for (; NextText < Texts.size() && Texts[NextText].First < To; ++NextText) {
      const TvqrPDFFont::TActualText& T = Texts[NextText];
      Show(T.First);
      Out += "/Span <</ActualText <FEFF";
      AppendHexOfUnicodeText(Out, T.Text);
      Out += ">>> BDC\r\n";
      Show(T.First + T.Count);
      Out += "EMC\r\n";
    }
    Show(To);
  };
  if (Changes.empty()) {
    ShowTo(Ids.size());
    return Out;
  }
  const auto Select = [&](const TvqrPDFFont* F) { Out += F->Name + " " + Dec(FontSize) + " Tf\r\n"; };
  for (const auto& C : Changes) {
    ShowTo(C.At);
    Select(C.Font);
  }
  ShowTo(Glyphs.size());
  if (Changes.back().Font != Font) Select(Font);
  return Out;
}

}  // namespace

// The memo's lines as the shared renderer (set up for the memo by Renderer()) wraps them, laid
// out once for each text, font, box and option set in the document.
template <class TRenderer>
TvqrPDFExport::TMemoLayout& TvqrPDFContentWriter::LayOut(TvqrCustomMemoView* M, TFont* Font,
                                                         const TRect& Box,
                                                         const TRenderer& Renderer) {
  const long long Style = static_cast<long long>(Font->Style().Bits());
  const int Flags = int(M->AllowHTMLTags()) | int(M->RTLReading()) << 1 | int(M->WordBreak()) << 2 |
                    int(M->Clipped()) << 3 | int(M->Wysiwyg()) << 4;
  const std::int32_t Whole[] = {Font->Size(), Font->Color(),  int(Font->Charset()), Flags,
                                M->Rotation(), Box.Width(), Box.Height()};
  TvqrWideStrings* Text = M->Memo();
  std::size_t Units = TKeyWriter::TextUnits(Font->Name()) + 4 + std::size(Whole) * 2 + 3 * 5;
  for (int I = 0; I < Text->Count(); ++I) Units += TKeyWriter::TextUnits(Text->Line(I));
  std::u16string& Key = F.FLayoutKey;
  Key.resize(Units);
  TKeyWriter Write(Key.data());
  Write.Text(Font->Name());
  Write.Numbers(&Style, 1);
  Write.Numbers(Whole, std::size(Whole));
  Write.Extendeds({M->ParagraphGap(), M->CharSpacing(), M->LineSpacing()});
  for (int I = 0; I < Text->Count(); ++I) Write.Text(Text->Line(I));
  // Bounded: a document of ever new texts starts the memory afresh.
  if (F.FMemoLayouts.size() >= kMemoLayouts) {
    auto It = F.FMemoLayouts.find(Key);
    if (It != F.FMemoLayouts.end()) return It->second;
    F.FMemoLayouts.clear();
  }
  const auto [It, Added] = F.FMemoLayouts.try_emplace(Key);
  if (!Added) return It->second;
  try {
    LayOutNew(M, It->second, Renderer());
  } catch (...) {
    F.FMemoLayouts.erase(It);
    throw;
  }
  return It->second;
}

void TvqrPDFContentWriter::LayOutNew(TvqrCustomMemoView* M, TvqrPDFExport::TMemoLayout& Layout,
                                     TvqrDrawText* R) {
  TvqrWideStrings* Text = M->Memo();
  // Most memos hold one short line: it is measured once, without the general layout.
  String One;
  if (vqrFastPaths() && Text->Count() == 1 && R->FitsOneLine(Text->Line(0), One)) {
    Layout.Lines.push_back(std::move(One));
    Layout.ParagraphEnds.push_back(true);
  } else {
    R->SetText(Text);
    for (int I = 0; I < R->LineCount(); ++I) {
      Layout.Lines.push_back(R->Lines(I));
      Layout.ParagraphEnds.push_back((R->LineFlags(I) & 2) != 0);
    }
  }
  Layout.LineHeight = R->LineHeight();
  Layout.Widths.assign(Layout.Lines.size(), -1);
  Layout.Glyphs.resize(Layout.Lines.size());
}

void TvqrPDFContentWriter::WriteMemo(TvqrCustomMemoView* M) {
  TvqrFrame* Fr = M->Frame();
  const Extended FW = Fr->Width();
  // Read once: each is computed anew on every call (the position up the parent chain).
  const Extended MemoLeft = M->AbsLeft(), MemoTop = M->AbsTop();
  Put("q\r\n", Nums(PdfX(MemoLeft - FW)), " ", Nums(PdfY(MemoTop + M->Height() + FW)),
      " ", Nums((2 * FW + M->Width()) * 0.75L), " ", Nums((2 * FW + M->Height()) * 0.75L),
      " re\r\nW\r\nn\r\n");
  const Extended SW = Fr->ShadowWidth();
  Extended Wt = M->Width(), Ht = M->Height();
  if (Fr->DropShadow()) {
    Wt -= SW;
    Ht -= SW;
    HasSize = true;
    W = Nums(Wt * 0.75L);
    H = Nums(Ht * 0.75L);
    X2 = Nums(PdfX(MemoLeft + Wt));
    Y2 = Nums(PdfY(MemoTop + Ht));
    const std::string C(ColorText(Fr->ShadowColor()));
    Ln(C + " rg");
    Ln(C + " RG");
    Ln(Num(PdfX(MemoLeft + Wt)) + " " + Num(PdfY(MemoTop + Ht + SW)) + " " +
       Num(SW * 0.75L) + " " + Num(Ht * 0.75L) + " re");
    Ln("B");
    Ln(Num(PdfX(MemoLeft + SW)) + " " + Num(PdfY(MemoTop + Ht + SW)) + " " +
       Num(Wt * 0.75L) + " " + Num(SW * 0.75L) + " re");
    Ln("B");
  }

  std::lock_guard<std::recursive_mutex> Own(ExportLock());
  TvqrDrawTextLock Shared;
  TFont* Font = M->Font();
  TColor Color = M->Color();
  if (M->HighlightActive()) {
    Font = M->Highlight()->Font();
    Color = M->Highlight()->Color();
  }
  const int FontSize = Font->Size();
  int L = RoundToInt(MemoLeft), T = RoundToInt(MemoTop);
  int Rt = RoundToInt(MemoLeft + M->Width());
  int B = RoundToInt(MemoTop + M->Height());
  if (Fr->Typ().Contains(ftLeft)) L += RoundToInt((FW - 1) / 2);
  if (Fr->Typ().Contains(ftRight)) Rt -= RoundToInt(FW / 2);
  if (Fr->Typ().Contains(ftTop)) T += RoundToInt((FW - 1) / 2);
  if (Fr->Typ().Contains(ftBottom)) B -= RoundToInt(FW / 2);
  const int GX = RoundToInt(M->GapX()), GY = RoundToInt(M->GapY());
  const TRect Box{L + GX, T + GY, Rt - GX + 1, B - GY + 1};
  // The shared renderer, set up for the memo on first need: a memo laid out before whose
  // lines need no width asks nothing of it.
  TvqrDrawText* R = nullptr;
  Extended RendererGap = M->ParagraphGap();
  const auto Renderer = [&] {
    if (!R) {
      R = SharedDrawText();
      R->SetFont(Font);
      R->SetOptions(true, M->AllowHTMLTags(), M->RTLReading(), M->WordBreak(), M->Clipped(),
                    M->Wysiwyg(), M->Rotation());
      R->SetGaps(RendererGap, M->CharSpacing(), M->LineSpacing());
      R->SetDimensions(1, 1, 1, Box, Box);
    }
    return R;
  };
  TvqrPDFExport::TMemoLayout& Layout = LayOut(M, Font, Box, Renderer);
  const Extended LH = Layout.LineHeight;
  const std::vector<String>& Lines = Layout.Lines;

  if (Color != clNone) {
    SizeTexts();
    Put(ColorText(Color), " rg\r\n", X1, " ", Y2, " ", W, " ", H, " re\r\nf\r\n");
  }
  WriteFrame();
  if (M->Underlines() && LH > 0) {
    const int N = int(M->Height() / LH);
    for (int J = 1; J <= N; ++J) {
      const std::string Y = Num(PdfY(MemoTop + M->GapY() + 1 + J * LH));
      Ln(ColorText(Fr->Color()), " RG");
      Ln(Num(Fr->Width() * 0.75L) + " w");
      Ln(X1, " ", Y, " m");
      Ln(X2, " ", Y, " l");
      Ln("S");
    }
  }
  const int Rotation = M->Rotation();
  if (Rotation > 0) {
    const Extended A = Rotation * M_PI / 180;
    Ln(Num(std::cos(A)) + " " + Num(std::sin(A)) + " " + Num(-std::sin(A)) + " " +
       Num(std::cos(A)) + " " + Num(PdfX(MemoLeft + M->Width() / 2)) + " " +
       Num(PdfY(MemoTop + M->Height() / 2)) + " cm");
  }
  if (!Lines.empty()) {
    TvqrPDFFont* PdfFont = F.FPageFonts[std::size_t(F.FindPageFont(Font))];
    Put(PdfFont->Name, " ", Dec(FontSize), " Tf\r\n",
        ColorText(Font->Color() == clNone ? TColor(0) : Font->Color()), " rg\r\n");
    const Extended CS = M->CharSpacing() * 0.75L;
    if (CS != 0) Ln(Num(CS) + " Tc");
    // Lines are measured without the first line's indent.
    RendererGap = 0;
    if (R) R->SetGaps(0, M->CharSpacing(), M->LineSpacing());
    const int N = int(Lines.size());
    const TvqrHAlign HA = M->HAlign();
    const TvqrVAlign VA = M->VAlign();
    const bool Swap = (Rotation >= 45 && Rotation <= 135) || (Rotation >= 225 && Rotation <= 315);
    const TFontStyles Style = Font->Style();
    // A left-aligned line without underline or strike-out is placed without its width.
    const bool NeedWidth = HA == haRight || HA == haCenter || Style.Contains(fsUnderline) ||
                           Style.Contains(fsStrikeOut);
    for (int I = 0; I < N; ++I) {
      const String& Line = Lines[std::size_t(I)];
      // A justified paragraph read right to left ends at the right, as the screen and the
      // printer draw it.
      const TvqrHAlign LineHA =
          HA == haBlock && M->RTLReading() && Layout.ParagraphEnds[std::size_t(I)] ? haRight : HA;
      const Extended RC = LineHA == haRight ? CS : 0;
      // The other lines of a justified paragraph reach both sides of the box, as on the screen,
      // in any rotation.
      const bool Justify = HA == haBlock && !Layout.ParagraphEnds[std::size_t(I)];
      // An empty paragraph comes from the renderer as a blank: nothing to write, but the line
      // keeps its place.
      if (Line.find_first_not_of(u' ') == String::npos) continue;
      const Extended Indent = I == 0 ? M->ParagraphGap() : 0;
      Extended& LW = Layout.Widths[std::size_t(I)];
      if ((NeedWidth || LineHA == haRight || Justify) && LW < 0) {
        Renderer()->SetText(std::vector<String>{Line});
        LW = R->CalcWidth();
      }
      Extended X, Y;
      if (Rotation <= 0) {
        const Extended Avail = Wt - 2 * M->GapX() - Indent;
        const Extended Start = MemoLeft + M->GapX() + FontSize * 0.01L + M->GapX() / 2 + Indent;
        Extended Left = Start;
        if (LineHA == haRight) Left = Start + Avail - LW;
        if (LineHA == haCenter) Left = Start + (Avail - LW) / 2;
        X = PdfX(Left) + RC;
        const Extended Top = MemoTop + M->GapY() - FontSize * 0.1L;
        const Extended AvailH = Ht - 2 * M->GapY();
        Extended Base = Top + (I + 1) * LH;
        if (VA == vaBottom) Base = Top + AvailH - (N - I - 1) * LH;
        if (VA == vaCenter) Base = Top + (AvailH - N * LH) / 2 + (I + 1) * LH;
        Y = PdfY(Base);
      } else {
        const Extended Along = Swap ? Ht : Wt, Across = Swap ? Wt : Ht;
        Extended RL = -Along / 2;
        if (LineHA == haCenter) RL = -LW / 2;
        if (LineHA == haRight) RL = Along / 2 - LW;
        X = RL * 0.75L + RC;
        const Extended Half = Across / 2;
        Extended RB = (I + 1) * LH - Half;
        if (VA == vaBottom) RB = Half - (N - I - 1) * LH;
        if (VA == vaCenter) RB = -LH * N / 2 + (I + 1) * LH;
        Y = -RB * 0.75L + FontSize * 0.4L;
      }
      // The layout's key holds the font and the reading order, so a line's glyphs are the same
      // each time it is written; its glyphs were recorded in the font when first shaped.
      std::string& Glyphs = Layout.Glyphs[std::size_t(I)];
      Extended Spread = 0;
      if (Justify && Line.find_first_of(u" \u00A0") != String::npos) {
        // Written each time: the alignment and the shadow's narrowing are not in the layout's key.
        // A rotated line runs along the box's side it was turned to, less that side's gaps.
        const Extended Length = Rotation <= 0 ? Wt - 2 * M->GapX() - Indent
                                : Swap        ? Ht - 2 * M->GapY()
                                              : Wt - 2 * M->GapX();
        const Extended Target = Length * 0.75L;
        Spread = std::max<Extended>(0, Target - LW * 0.75L);
        Put("BT\r\n", Nums(X), " ", Nums(Y), " Td\r\n",
            TextShowing(PdfFont, Line, M->RTLReading(), FontSize, Target, CS), "ET\r\n");
      } else {
        if (Glyphs.empty()) Glyphs = TextShowing(PdfFont, Line, M->RTLReading(), FontSize);
        Put("BT\r\n", Nums(X), " ", Nums(Y), " Td\r\n", Glyphs, "ET\r\n");
      }
      if (Style.Contains(fsUnderline)) {
        Ln(ColorText(Font->Color()), " RG");
        Ln(Num(FontSize * 0.08L) + " w");
        Ln(Num(X) + " " + Num(Y - FontSize * 0.12L) + " m");
        Ln(Num(X + LW * 0.75L + Spread) + " " + Num(Y - FontSize * 0.12L) + " l");
        Ln("S");
      }
      if (Style.Contains(fsStrikeOut)) {
        Ln(ColorText(Font->Color()), " RG");
        Ln(Num(FontSize * 0.08L) + " w");
        Ln(Num(X) + " " + Num(Y + FontSize * 0.28L) + " m");
        Ln(Num(X + LW * 0.75L + Spread) + " " + Num(Y + FontSize * 0.28L) + " l");
        Ln("S");
      }
    }
  }
  Ln("Q");
}

void TvqrPDFContentWriter::WriteLine(TvqrCustomLineView* L) {
  TvqrFrame* Fr = L->Frame();
  Ln(DashText(Fr->Style(), Fr->Width()));
  Ln(ColorText(Fr->Color()), " RG");
  Ln(Num(Fr->Width() * 0.75L) + " w");
  Ln(X1, " ", Y1, " m");
  Ln(X2, " ", Y2, " l");
  Ln("S");
  const Extended AX = PdfX(L->AbsLeft()), AY = PdfY(L->AbsTop());
  const Extended BX = PdfX(L->AbsLeft() + L->Width()), BY = PdfY(L->AbsTop() + L->Height());
  if (L->ArrowStart()) WriteArrow(L, AX, AY, BX, BY);
  if (L->ArrowEnd()) WriteArrow(L, BX, BY, AX, AY);
}

void TvqrPDFContentWriter::WriteArrow(TvqrCustomLineView* L, Extended TX, Extended TY,
                                      Extended OX, Extended OY) {
  const Extended Len = L->ArrowLength() * 0.75L, Half = L->ArrowWidth() * 0.75L;
  auto Between = [](Extended V, Extended A, Extended B) {
    return V >= std::min(A, B) - 1e-9L && V <= std::max(A, B) + 1e-9L;
  };
  Extended BX, BY, C1X, C1Y, C2X, C2Y;
  if (TX != OX) {
    const Extended K = (TY - OY) / (TX - OX), Mi = (TX * OY - TY * OX) / (TX - OX);
    // (x - tx)^2 + (k x + m - ty)^2 = len^2
    const Extended A = 1 + K * K, Bq = 2 * (K * (Mi - TY) - TX);
    const Extended Cq = TX * TX + (Mi - TY) * (Mi - TY) - Len * Len;
    const Extended D = std::max<Extended>(0, Bq * Bq - 4 * A * Cq);
    BX = (-Bq + std::sqrt(D)) / (2 * A);
    if (!Between(BX, OX, TX)) BX = (-Bq - std::sqrt(D)) / (2 * A);
    BY = K * BX + Mi;
    if (TY != OY) {
      const Extended Th = std::atan(K);
      C1X = BX + std::sin(Th) * Half;
      C1Y = BY - std::cos(Th) * Half;
      C2X = BX - std::sin(Th) * Half;
      C2Y = BY + std::cos(Th) * Half;
    } else {
      C1X = C2X = BX;
      C1Y = BY - Half;
      C2Y = BY + Half;
    }
  } else {
    BX = TX;
    BY = TY - Len;
    if (!Between(BY, OY, TY)) BY = TY + Len;
    C1X = TX - Half;
    C2X = TX + Half;
    C1Y = C2Y = BY;
  }
  Ln(DashText(L->Frame()->Style(), L->Frame()->Width()));
  // The line join and fill colour are state: they are set before the path begins.
  if (L->ArrowSolid()) {
    Ln("1 j");
    Ln(ColorText(L->Frame()->Color()), " rg");
  }
  Ln(Num(C1X) + " " + Num(C1Y) + " m");
  Ln(Num(TX) + " " + Num(TY) + " l");
  Ln(Num(C2X) + " " + Num(C2Y) + " l");
  Ln(L->ArrowSolid() ? "b" : "S");
}

void TvqrPDFContentWriter::WriteShape(TvqrShapeView* S) {
  TvqrFrame* Fr = S->Frame();
  const std::string Width = Num(Fr->Width() * 0.75L) + " w";
  const std::string Close = S->Color() == clNone ? "S" : "B";
  const Extended L = S->AbsLeft(), T = S->AbsTop(), Wd = S->Width(), Hg = S->Height();
  auto P = [&](Extended X, Extended Y) { return Num(PdfX(X)) + " " + Num(PdfY(Y)); };
  Ln(DashText(Fr->Style(), Fr->Width()));
  Ln(ColorText(Fr->Color()), " RG");
  Ln(Width);
  switch (S->Shape()) {
    case TvqrShapeKind::skRectangle:
      SizeTexts();
      Ln(ColorText(S->Color()), " rg");
      Ln(X1, " ", Y2, " ", W, " ", H, " re");
      Ln(Close);
      break;
    case TvqrShapeKind::skRoundRectangle: {
      Ln(ColorText(S->Color()), " rg");
      const Extended Q = S->Curve() != 0 ? S->Curve() * 3.74L : 7.48L, R = Q / 2;
      const Extended Rt = L + Wd, B = T + Hg;
      Ln(P(L + Q, B) + " m");
      Ln(P(Rt - Q, B) + " l");
      Ln(P(Rt - R, B) + " " + P(Rt, B - R) + " " + P(Rt, B - Q) + " c");
      Ln(P(Rt, T + Q) + " l");
      Ln(P(Rt, T + R) + " " + P(Rt - R, T) + " " + P(Rt - Q, T) + " c");
      Ln(P(L + Q, T) + " l");
      Ln(P(L + R, T) + " " + P(L, T + R) + " " + P(L, T + Q) + " c");
      Ln(P(L, B - Q) + " l");
      Ln(P(L, B - R) + " " + P(L + R, B) + " " + P(L + Q, B) + " c");
      Ln(Close);
      break;
    }
    case TvqrShapeKind::skEllipse: {
      Ln(ColorText(S->Color()), " rg");
      const Extended RX = Wd / 2, RY = Hg / 2, K1 = 1.5522847498L, K2 = 0.4477152502L;
      Ln(P(L + 2 * RX, T + RY) + " m");
      Ln(P(L + 2 * RX, T + K1 * RY) + " " + P(L + K1 * RX, T + 2 * RY) + " " + P(L + RX, T + 2 * RY) + " c");
      Ln(P(L + K2 * RX, T + 2 * RY) + " " + P(L, T + K1 * RY) + " " + P(L, T + RY) + " c");
      Ln(P(L, T + K2 * RY) + " " + P(L + K2 * RX, T) + " " + P(L + RX, T) + " c");
      Ln(P(L + K1 * RX, T) + " " + P(L + 2 * RX, T + K2 * RY) + " " + P(L + 2 * RX, T + RY) + " c");
      Ln(Close);
      break;
    }
    case TvqrShapeKind::skTriangle:
      Ln(ColorText(S->Color()), " rg");
      Ln(P(L + Wd / 2, T) + " m " + P(L + Wd, T + Hg) + " l " + P(L, T + Hg) + " l " +
         P(L + Wd / 2, T) + " l");
      Ln(Close);
      break;
    case TvqrShapeKind::skDiamond:
      Ln(ColorText(S->Color()), " rg");
      Ln(P(L + Wd / 2, T) + " m " + P(L + Wd, T + Hg / 2) + " l " + P(L + Wd / 2, T + Hg) + " l " +
         P(L, T + Hg / 2) + " l " + P(L + Wd / 2, T) + " l");
      Ln(Close);
      break;
    case TvqrShapeKind::skDiagonal1:
      Ln(X1, " ", Y2, " m");
      Ln(X2, " ", Y1, " l");
      Ln("S");
      break;
    case TvqrShapeKind::skDiagonal2:
      Ln(X1, " ", Y1, " m");
      Ln(X2, " ", Y2, " l");
      Ln("S");
      break;
  }
}

void TvqrPDFContentWriter::WritePicture() {
  TvqrFrame* Fr = V->Frame();
  const Extended SavedWidth = Fr->Width();
  if (SavedWidth > 0) Fr->SetWidth(0);
  const TvqrRect Bounds = V->GetRealBounds();
  const Extended BW = Bounds.Right - Bounds.Left, BH = Bounds.Bottom - Bounds.Top;
  Extended DX = 0, DY = 0;
  if (BW != V->Width() && V->AbsLeft() != Bounds.Left)
    DX = Bounds.Right != V->AbsLeft() + V->Width() ? (BW - V->Width()) / 2 : BW - V->Width();
  if (BH != V->Height() && V->AbsTop() != Bounds.Top)
    DY = Bounds.Bottom != V->AbsTop() + V->Height() ? (BH - V->Height()) / 2 : BH - V->Height();
  const bool IsMemo = vqrAs<TvqrCustomMemoView>(V) != nullptr;
  Extended S = (F.PrintOptimized() || IsMemo) && SolidOrClear(V->BrushStyle()) ? 3 : 1;
  Extended O = 0;
  if (V->ClassName() == u"TvqrBarCodeView" && !F.PrintOptimized()) {
    S = 2;
    O = 2;
  }
  // A huge view is drawn at a lower scale so that neither side passes the raster limit.
  const Extended Side = std::max(BW, BH);
  if (S * (Side + 1) > kMaxRasterSide) S = kMaxRasterSide / (Side + 1);
  const int BmW = std::max(1, int(S + std::nearbyint(S * BW)));
  const int BmH = std::max(1, int(S + std::nearbyint(S * BH)));
  TBitmap Bitmap(BmW, BmH);
  Bitmap.SetPixelFormat(pf24bit);
  Bitmap.Canvas()->Brush()->SetColor(clWhite);
  Bitmap.Canvas()->FillRect(TRect{0, 0, BmW, BmH});
  V->Draw(Bitmap.Canvas(), S, S, O - std::nearbyint((V->AbsLeft() - DX) * S),
          -std::nearbyint((V->AbsTop() - DY) * S));
  Ln("q");
  Ln((BW == 0 ? std::string("1") : Num(BW * 0.75L)) + " 0 0 " +
     (BH == 0 ? std::string("1") : Num(BH * 0.75L)) + " " + Num(PdfX(V->AbsLeft() - DX)) + " " +
     Num(PdfY(V->AbsTop() - DY + BH)) + " cm");
  Ln("BI");
  Ln("/W " + Dec(BmW));
  Ln("/H " + Dec(BmH));
  Ln("/CS /RGB");
  Ln("/BPC 8");
  Ln("/I true");
  Ln("/F [/DCT]");
  // "ID" is followed by exactly one white-space byte before the image data.
  Put("ID\n");
  TJPEGImage Jpeg;
  Jpeg.Bitmap()->Assign(&Bitmap);
  const bool Vector = V->ClassName() == u"TvqrBarCodeView" || vqrAs<TvqrCustomLineView>(V) ||
                      vqrAs<TvqrShapeView>(V);
  Jpeg.SetCompressionQuality(Vector ? 95 : 90);
  Put(Jpeg.SaveToBytes(), "\r\n");
  Ln("EI");
  Ln("Q");
  if (SavedWidth > 0) Fr->SetWidth(SavedWidth);
  WriteFrame();
}

void TvqrPDFExport::WriteViewContent(TvqrView* View) {
  TvqrPDFContentWriter(*this, View).Write();
}
