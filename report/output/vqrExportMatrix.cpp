// vqrExportMatrix.cpp - the export matrix: feeding objects and pages, styles, queries.
// Prepare and the row removal live in vqrExportMatrixPrepare.cpp.
#include "report/output/vqrExportMatrix.h"

#include <cmath>

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontService.h"
#include "platform/graphics/Metafile.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClassBands.h"
#include "report/core/vqrClassPicture.h"
#include "report/core/vqrClassReport.h"
#include "report/core/vqrPreviewPages.h"
#include "report/core/vqrUnicodeUtils.h"
#include "report/output/vqrExportProgress.h"

namespace {

// The charset number that AddObject compares a memo font's Charset against before converting its
// text from OEM.
constexpr int OEM_CHARSET = 255;

// The kind decides how AddObject takes a view and which fields StyleOfView fills; okRectangle gets
// no style (-1).
enum TObjectKind { okText, okLine, okRectangle, okOther };

// Relies on the hatch styles coming after bsClear in TBrushStyle, so solid and clear are not
// hatches.
bool IsHatch(TBrushStyle Style) { return static_cast<int>(Style) > static_cast<int>(bsClear); }

// lround rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3.
int RoundInt(Extended X) { return static_cast<int>(std::lround(static_cast<double>(X))); }

}  // namespace

// =============================================================================================
// Styles and objects
// =============================================================================================

TvqrIEMStyle::TvqrIEMStyle()
    : Font(std::make_unique<TFont>()), DisplayFormat(std::make_unique<TvqrFormat>()) {}

TvqrIEMStyle::~TvqrIEMStyle() = default;

void TvqrIEMStyle::Assign(const TvqrIEMStyle& S) {
  // The font and the display format are copied through their own Assign into objects this style
  // already owns; the remaining fields are plain values.
  Font->Assign(S.Font.get());
  LineSpacing = S.LineSpacing;
  VAlign = S.VAlign;
  HAlign = S.HAlign;
  FrameTyp = S.FrameTyp;
  FrameWidth = S.FrameWidth;
  FrameColor = S.FrameColor;
  FrameStyle = S.FrameStyle;
  Color = S.Color;
  Rotation = S.Rotation;
  BrushStyle = S.BrushStyle;
  ParagraphGap = S.ParagraphGap;
  GapX = S.GapX;
  GapY = S.GapY;
  CharSpacing = S.CharSpacing;
  WordBreak = S.WordBreak;
  Charset = S.Charset;
  DisplayFormat->Assign(S.DisplayFormat.get());
  WordWrap = S.WordWrap;
}

// This is the equality FindOrAddStyle shares styles by. Fonts are compared only by size, colour,
// name and style, and formats only by kind, decimal separator and format string, so two styles
// differing in anything else of those objects count as equal.
bool TvqrIEMStyle::SameAs(const TvqrIEMStyle& S) const {
  const TvqrFormat& F = *DisplayFormat;
  const TvqrFormat& G = *S.DisplayFormat;
  return Font->Size() == S.Font->Size() && HAlign == S.HAlign && VAlign == S.VAlign &&
         Font->Color() == S.Font->Color() && Font->Name() == S.Font->Name() &&
         Font->Style() == S.Font->Style() && FrameTyp == S.FrameTyp &&
         FrameWidth == S.FrameWidth && FrameColor == S.FrameColor &&
         FrameStyle == S.FrameStyle && Color == S.Color && F.Kind() == G.Kind() &&
         F.DecimalSeparator() == G.DecimalSeparator() && F.FormatStr() == G.FormatStr() &&
         LineSpacing == S.LineSpacing && GapX == S.GapX && GapY == S.GapY &&
         ParagraphGap == S.ParagraphGap && CharSpacing == S.CharSpacing &&
         Charset == S.Charset && WordBreak == S.WordBreak && Rotation == S.Rotation &&
         WordWrap == S.WordWrap && BrushStyle == S.BrushStyle;
}

TvqrIEMObject::TvqrIEMObject()
    : Memo(std::make_unique<TvqrWideStrings>()), Metafile(std::make_unique<TMetafile>()) {}

TvqrIEMObject::~TvqrIEMObject() = default;

// =============================================================================================
// The matrix
// =============================================================================================

TvqrIEMatrix::TvqrIEMatrix(bool, const String&) {}

// Clear releases the owned objects, styles and pages.
TvqrIEMatrix::~TvqrIEMatrix() { Clear(); }

void TvqrIEMatrix::Clear() {
  FIEMObjectList.clear();
  FIEMStyleList.clear();
  FXPos.clear();
  FYPos.clear();
  FPages.clear();
  FFontList.clear();
  FMatrix.clear();
  // Among the layout values, only FDeltaY is reset here.
  FDeltaY = 0;
}

int TvqrIEMatrix::FindOrAddStyle(std::unique_ptr<TvqrIEMStyle> Style) {
  // A linear search. When an equal style exists, its index is returned and the passed-in style is
  // released when the argument goes out of scope. For example, two memos with the same font and
  // frame both get index 0.
  for (std::size_t I = 0; I < FIEMStyleList.size(); ++I)
    if (FIEMStyleList[I]->SameAs(*Style)) return static_cast<int>(I);
  FIEMStyleList.push_back(std::move(Style));
  return static_cast<int>(FIEMStyleList.size()) - 1;
}

int TvqrIEMatrix::AddStyleCopy(const TvqrIEMStyle& From, TColor Fill, TvqrFrameTypes Frames) {
  auto Copy = std::make_unique<TvqrIEMStyle>();
  // The copy keeps every compared attribute of From except the fill colour and frame sides, and
  // then shares an index with any equal style.
  Copy->Assign(From);
  Copy->Color = Fill;
  Copy->FrameTyp = Frames;
  return FindOrAddStyle(std::move(Copy));
}

void TvqrIEMatrix::SetStyleOf(TvqrIEMObject* Item, int Index) {
  Item->StyleIndex = Index;
  // Index -1 leaves the item with no style. Any other index must already be in the list.
  Item->Style = Index >= 0 ? FIEMStyleList[static_cast<std::size_t>(Index)].get() : nullptr;
}

int TvqrIEMatrix::StyleOfView(TvqrView* Obj, int Kind) {
  // Rectangles have no style and their items get -1.
  if (Kind == okRectangle) return -1;
  auto S = std::make_unique<TvqrIEMStyle>();
  S->FrameWidth = static_cast<float>(Obj->Frame()->Width());
  S->FrameColor = Obj->Frame()->Color();
  S->FrameStyle = Obj->Frame()->Style();
  S->Color = Obj->Color();
  if (Kind == okText) {
    auto* Memo = static_cast<TvqrCustomMemoView*>(Obj);
    // With an active highlight, the font and fill come from the highlight instead of the memo.
    const bool Lit = Memo->HighlightActive();
    TvqrHighlight* H = Lit ? Memo->Highlight() : nullptr;
    S->Font->Assign(Lit ? H->Font() : Memo->Font());
    S->Color = Lit ? H->Color() : Memo->Color();
    // Dot-matrix export makes every text font 9 points.
    if (DotMatrix) S->Font->SetSize(9);
    const TvqrFormat* Shown = Memo->ShownNumberFormat();
    // The format actually shown for a number wins over the memo's DisplayFormat. The const_cast
    // only satisfies Assign's parameter type.
    S->DisplayFormat->Assign(const_cast<TvqrFormat*>(Shown ? Shown : Memo->DisplayFormat()));
    S->HAlign = Memo->HAlign();
    S->VAlign = Memo->VAlign();
    S->LineSpacing = Memo->LineSpacing();
    S->GapX = Memo->GapX();
    S->GapY = Memo->GapY();
    S->CharSpacing = Memo->CharSpacing();
    S->ParagraphGap = Memo->ParagraphGap();
    S->WordBreak = Memo->WordBreak();
    S->WordWrap = Memo->WordWrap();
    S->Rotation = Memo->Rotation();
    S->BrushStyle = Memo->BrushStyle();
    // A DEFAULT_CHARSET font is replaced by the charset its face really reports, looked up by name
    // through GetFontCharset.
    S->Charset = Memo->Font()->Charset() == DEFAULT_CHARSET ? GetFontCharset(Memo->Font())
                                                            : Memo->Font()->Charset();
    S->FrameTyp = Obj->Frame()->Typ();
  } else if (Kind == okLine) {
    // A vertical line (width 0) becomes a left frame and a horizontal one (height 0) a top frame;
    // any other line gets no frame sides.
    if (Obj->Width() == 0)
      S->FrameTyp = TvqrFrameTypes{ftLeft};
    else if (Obj->Height() == 0)
      S->FrameTyp = TvqrFrameTypes{ftTop};
    S->Font->SetName(u"Arial");
    S->Font->SetSize(1);
  } else {
    S->Font->Assign(Obj->Font());
    if (DotMatrix) S->Font->SetSize(9);
    // Line views keep no frame sides; other drawn objects use their frame's sides.
    if (!dynamic_cast<TvqrCustomLineView*>(Obj)) S->FrameTyp = Obj->Frame()->Typ();
  }
  return FindOrAddStyle(std::move(S));
}

int TvqrIEMatrix::GetFontCharset(TFont* Font) {
  // Results are cached by font name, so fonts sharing a name share a charset.
  auto Cached = FFontList.find(Font->Name());
  if (Cached != FFontList.end()) return Cached->second;
  TFontRequest Request = Font->Request();
  TOutlineTextMetric M = TFontService::Instance().OutlineTextMetrics(Request);
  // An EM square of 0 means no outline metrics were found, and Arial is tried with the same
  // request instead.
  if (M.otmEMSquare == 0) {
    Request.Name = u"Arial";
    M = TFontService::Instance().OutlineTextMetrics(Request);
  }
  // When neither font gives metrics, the answer is 0 and is not cached, so the next call queries
  // again.
  if (M.otmEMSquare == 0) return 0;
  FFontList[Font->Name()] = M.otmTextMetrics.tmCharSet;
  return M.otmTextMetrics.tmCharSet;
}

// --- Feeding ---------------------------------------------------------------------------------

void TvqrIEMatrix::AddShadow(TvqrCustomMemoView* Memo) {
  TvqrFrame* F = Memo->Frame();
  const Extended W = F->ShadowWidth(), Width = Memo->Width(), Height = Memo->Height();
  // The memo is shrunk by the shadow width, and its shadow is switched off so that the call to
  // AddObject does not come back here.
  Memo->SetWidthDirect(Width - W);
  Memo->SetHeightDirect(Height - W);
  F->SetDropShadow(false);
  try {
    AddObject(Memo);
  } catch (...) {
    Memo->SetWidthDirect(Width);
    Memo->SetHeightDirect(Height);
    F->SetDropShadow(true);
    throw;
  }
  Memo->SetWidthDirect(Width);
  Memo->SetHeightDirect(Height);
  F->SetDropShadow(true);
  const Extended L = Memo->AbsLeft(), T = Memo->AbsTop();
  // The right strip and the bottom strip. With L 10, T 20, width 100, height 50 and shadow 4, they
  // are (106, 24, 4, 46) and (14, 66, 96, 4).
  const Extended Strips[2][4] = {{L + Width - W, T + W, W, Height - W},
                                 {L + W, T + Height - W, Width - W, W}};
  for (const auto& R : Strips) {
    // Temporary views: AddObject takes their properties into a new item before each one goes out
    // of scope.
    TvqrMemoView Shadow(nullptr);
    Shadow.SetName(u"Shadow");
    Shadow.Font()->SetSize(1);
    Shadow.SetColor(F->ShadowColor());
    Shadow.SetBounds(R[0], R[1], R[2], R[3]);
    AddObject(&Shadow);
  }
}

void TvqrIEMatrix::AddRectangle(TvqrShapeView* Shape) {
  const Extended L = Shape->AbsLeft(), T = Shape->AbsTop();
  const Extended W = Shape->Width(), H = Shape->Height();
  // An unfilled rectangle becomes four line views: top, left, bottom and right. With L 10, T 20, W
  // 100 and H 50, the bottom edge is (10, 70, 100, 0).
  if (Shape->Color() == clNone) {
    const Extended Edges[4][4] = {{L, T, W, 0}, {L, T, 0, H}, {L, T + H, W, 0}, {L + W, T, 0, H}};
    for (const auto& E : Edges) {
      TvqrLineView Line(nullptr);
      Line.SetName(u"Line");
      Line.Frame()->Assign(Shape->Frame());
      Line.SetBounds(E[0], E[1], E[2], E[3]);
      AddObject(&Line);
    }
    return;
  }
  // A filled rectangle becomes one memo with all four frame sides and the shape's colour.
  TvqrMemoView Rect(nullptr);
  Rect.SetName(u"Rect");
  Rect.Frame()->Assign(Shape->Frame());
  Rect.Frame()->SetTyp(TvqrFrameTypes{ftLeft, ftRight, ftTop, ftBottom});
  Rect.SetColor(Shape->Color());
  Rect.Font()->SetSize(1);
  Rect.SetBounds(L, T, W, H);
  AddObject(&Rect);
}

void TvqrIEMatrix::RenderPicture(TvqrView* Obj, TvqrIEMObject* Item) {
  TvqrFrame Saved;
  Saved.Assign(Obj->Frame());
  // A frame with sides and a width is drawn at width 0. TRestore puts the saved frame back when
  // the function leaves, even on an exception.
  const bool Thin = !Obj->Frame()->Typ().Empty() && Obj->Frame()->Width() > 0;
  if (Thin) Obj->Frame()->SetWidth(0);
  const bool IsLine = dynamic_cast<TvqrCustomLineView*>(Obj) != nullptr;
  struct TRestore {
    TvqrView* V;
    TvqrFrame& F;
    bool On;
    ~TRestore() {
      if (On) V->Frame()->Assign(&F);
    }
  } Restore{Obj, Saved, Thin};

  Item->IsText = false;
  const TvqrRect B = Obj->GetRealBounds();
  const Extended AL = Obj->AbsLeft(), AT = Obj->AbsTop();
  Extended RW = B.Right - B.Left, RH = B.Bottom - B.Top;
  auto Offset = [](Extended Real, Extended Size, Extended RealStart, Extended Start,
                   Extended RealEnd) -> Extended {
    // The real bounds can differ from the view's size. The offset is 0 when they match or start
    // together, the whole difference when they end together, and half otherwise. For example, real
    // width 104 from 98 to 202 against width 100 at 100 gives 2, so the left edge becomes 98.
    if (Real == Size || RealStart == Start) return 0;
    if (RealEnd == Start + Size) return Real - Size;
    return (Real - Size) / 2;
  };
  const Extended OX = Offset(RW, Obj->Width(), B.Left, AL, B.Right);
  const Extended OY = Offset(RH, Obj->Height(), B.Top, AT, B.Bottom);
  Item->Left -= OX;
  Item->Top -= OY;
  Extended OriginX = AL - OX, OriginY = AT - OY;
  // A size that rounds to 0 becomes 1. A negative size is flipped and moves the left edge and the
  // origin back by it.
  if (RoundInt(RW) == 0) RW = 1;
  if (RW < 0) {
    RW = -RW;
    Item->Left -= RW;
    OriginX -= RW;
  }
  if (RoundInt(RH) == 0) RH = 1;
  if (RH < 0) {
    RH = -RH;
    Item->Top -= RH;
    OriginY -= RH;
  }
  Item->Width = RW;
  Item->Height = RH;
  if (IsLine && Thin) {
    // A line is drawn with its real frame, so the frame is restored now and the destructor is told
    // not to restore it again.
    Obj->Frame()->Assign(&Saved);
    Restore.On = false;
  }
  if (EMFPictures) {
    Item->Metafile->SetWidth(RoundInt(RW));
    Item->Metafile->SetHeight(RoundInt(RH));
    TMetafileCanvas Canvas(Item->Metafile.get());
    // Drawing at scale 1 with the negated origin puts the real top-left at (0, 0) of the metafile
    // or bitmap.
    Obj->Draw(&Canvas, 1, 1, -OriginX, -OriginY);
  } else {
    // The bitmap is one pixel larger than the rounded size in each direction.
    auto Bitmap = std::make_unique<TBitmap>(RoundInt(RW) + 1, RoundInt(RH) + 1);
    Bitmap->SetPixelFormat(pf24bit);
    Obj->Draw(Bitmap->Canvas(), 1, 1, -OriginX, -OriginY);
    Item->Image = std::move(Bitmap);
  }
}

void TvqrIEMatrix::AddObject(TvqrView* Obj) {
  // The page background is skipped entirely unless Background is set.
  if (Obj->Name() == u"_pagebackground" && !Background) return;
  auto* Memo = dynamic_cast<TvqrCustomMemoView*>(Obj);
  // A shadowed memo goes through AddShadow, which comes back here with the shadow off.
  if (Memo && Obj->Frame()->DropShadow()) return AddShadow(Memo);

  auto* Line = dynamic_cast<TvqrCustomLineView*>(Obj);
  auto* Shape = dynamic_cast<TvqrShapeView*>(Obj);
  TObjectKind Kind = okOther;
  // A memo is text unless its hatch brush or its rotation must be exported as an image. A line is
  // text-like only when vertical or horizontal. A rectangle shape is split up by AddRectangle.
  // Everything else becomes a picture.
  if (Memo && !(IsHatch(Memo->BrushStyle()) && BrushAsBitmap) &&
      !(Memo->Rotation() != 0 && RotatedAsImage))
    Kind = okText;
  else if (Line && (Obj->Width() == 0 || Obj->Height() == 0))
    Kind = okLine;
  else if (Shape && Shape->Shape() == TvqrShapeKind::skRectangle)
    return AddRectangle(Shape);

  auto Item = std::make_unique<TvqrIEMObject>();
  Item->Name = Obj->Name();
  SetStyleOf(Item.get(), StyleOfView(Obj, Kind));
  Item->URL = Obj->URL();
  if (Report && Item->URL.starts_with(u"#"))
    if (auto* Pages = dynamic_cast<TvqrPreviewPages*>(Report->PreviewPages()))
      Item->URL = String(u"@") + IntToStr(Pages->GetAnchorPage(Item->URL.substr(1)));

  const Extended AL = Obj->AbsLeft(), AT = Obj->AbsTop();
  // Negative coordinates are clamped to 0. FDeltaY stacks this page under the earlier ones: with a
  // delta of 1100, a top of 50 becomes 1150.
  Item->Left = AL < 0 ? 0 : AL;
  Item->Top = AT < 0 ? FDeltaY : AT + FDeltaY;
  Item->Width = Obj->Width();
  Item->Height = Obj->Height();

  if (Kind == okText) {
    // Text is taken already wrapped when HTML tags are to be removed from an HTML memo, or when
    // WrapText is set; otherwise the memo's lines are copied.
    if ((DeleteHTMLTags && Memo->AllowHTMLTags()) || WrapText)
      Item->Memo->SetText(Memo->WrapText(true));
    else
      Item->Memo->Assign(Memo->Memo());
    if (!DeleteHTMLTags) Item->HTMLTags = Memo->AllowHTMLTags();
    if (Memo->Font()->Charset() == OEM_CHARSET) {
      // OEM text goes back to OEM bytes, is converted to ANSI, and is read again as
      // default-charset Unicode.
      std::string Oem = UnicodeToAnsiText(Item->Memo->Text(), OEM_CHARSET);
      Item->Memo->SetText(AnsiToUnicodeText(OemToAnsiText(Oem), DEFAULT_CHARSET));
    }
    Item->IsText = true;
    Item->RTL = Memo->RTLReading();
    if (Memo->ShownNumberFormat()) {
      // The raw value is kept only for memos with a shown number format.
      Item->HasNumber = true;
      Item->Number = Memo->Value().AsDouble();
    }
  } else if (Kind == okLine) {
    Item->IsText = true;
    // Negative line sizes are flipped, keeping the same span. A size of 0 becomes 1, so the line
    // still covers one position.
    if (Item->Width < 0) {
      Item->Left += Item->Width;
      Item->Width = -Item->Width;
    }
    if (Item->Height < 0) {
      Item->Top += Item->Height;
      Item->Height = -Item->Height;
    }
    if (Item->Width == 0) Item->Width = 1;
    if (Item->Height == 0) Item->Height = 1;
  } else if (Images && (Obj->Name() != u"_pagebackground" || BackgroundImage)) {
    RenderPicture(Obj, Item.get());
  }

  // The flags are set only when a header or footer band is known.
  if (Obj->Parent() && (FHeader || FFooter)) {
    Item->Header = Obj->Parent() == FHeader;
    Item->Footer = Obj->Parent() == FFooter;
  }
  AddPlacement(std::move(Item));
}

void TvqrIEMatrix::AddPlacement(std::unique_ptr<TvqrIEMObject> Item) {
  FMaxHeight = std::max(FMaxHeight, Item->Top + Item->Height);
  FMaxWidth = std::max(FMaxWidth, Item->Left + Item->Width);
  FMinLeft = std::min(FMinLeft, Item->Left);
  FMinTop = std::min(FMinTop, Item->Top);
  // FLeft and FTop are replaced by a smaller value or while they are still 0.
  if (Item->Left < FLeft || FLeft == 0) FLeft = Item->Left;
  if (Item->Top < FTop || FTop == 0) FTop = Item->Top;
  // Both edges of the item go into the coordinate lists that make up the matrix columns and rows.
  AddPosition(FXPos, Item->Left);
  AddPosition(FXPos, Item->Left + Item->Width);
  AddPosition(FYPos, Item->Top);
  AddPosition(FYPos, Item->Top + Item->Height);
  TvqrIEMObjectList P;
  P.Obj = std::move(Item);
  FIEMObjectList.push_back(std::move(P));
}

void TvqrIEMatrix::AddDialogObject(TvqrReportComponent* Obj) {
  auto Item = std::make_unique<TvqrIEMObject>();
  Item->IsText = false;
  Item->IsDialogObject = true;
  // Dialog objects are not rendered: they keep style 0 and a link back to the component.
  Item->StyleIndex = 0;
  Item->Link = Obj;
  Item->Left = Obj->AbsLeft();
  Item->Top = Obj->AbsTop();
  Item->Width = Obj->Width();
  Item->Height = Obj->Height();
  AddPlacement(std::move(Item));
}

void TvqrIEMatrix::AddPage(TPrinterOrientation Orientation, Extended Width, Extended Height,
                           Extended LeftMargin, Extended TopMargin, Extended RightMargin,
                           Extended BottomMargin, bool MirrorMargins, int Index) {
  // Objects added from now on are shifted below everything placed so far, and that height is
  // recorded as this page's break.
  FDeltaY = FMaxHeight;
  TvqrIEMPage P;
  P.Value = FMaxHeight;
  P.Orientation = Orientation;
  P.Width = Width;
  P.Height = Height;
  P.TopMargin = TopMargin;
  P.BottomMargin = BottomMargin;
  // Only odd Index values mirror. For example, Index 1 with left 20 and right 10 stores left 10
  // and right 20.
  P.MirrorMargin = MirrorMargins && Index % 2 == 1;
  P.LeftMargin = P.MirrorMargin ? RightMargin : LeftMargin;
  P.RightMargin = P.MirrorMargin ? LeftMargin : RightMargin;
  FPages.push_back(P);
}

// --- Queries ---------------------------------------------------------------------------------

int TvqrIEMatrix::GetCell(int x, int y) const {
  // Outside the matrix the answer is -1. Cells are stored row by row, so with FWidth 5, cell (2,
  // 3) is entry 17.
  if (x < 0 || y < 0 || x >= FWidth || y >= FHeight) return -1;
  return FMatrix[static_cast<std::size_t>(x + y * FWidth)];
}

// An empty cell (-1) gives nullptr through GetObjectById.
TvqrIEMObject* TvqrIEMatrix::GetObject(int x, int y) const { return GetObjectById(GetCell(x, y)); }

TvqrIEMStyle* TvqrIEMatrix::GetStyle(int x, int y) const {
  TvqrIEMObject* O = GetObject(x, y);
  return O ? GetStyleById(O->StyleIndex) : nullptr;
}

Extended TvqrIEMatrix::GetXPosById(int x) const {
  // An index out of range gives position 0.
  return x >= 0 && x < static_cast<int>(FXPos.size()) ? FXPos[static_cast<std::size_t>(x)] : 0;
}

Extended TvqrIEMatrix::GetYPosById(int y) const {
  return y >= 0 && y < static_cast<int>(FYPos.size()) ? FYPos[static_cast<std::size_t>(y)] : 0;
}

TvqrIEMObject* TvqrIEMatrix::GetObjectById(int i) const {
  if (i < 0 || i >= GetObjectsCount()) return nullptr;
  return FIEMObjectList[static_cast<std::size_t>(i)].Obj.get();
}

void TvqrIEMatrix::GetObjectPos(int i, int& x, int& y, int& dx, int& dy) const {
  // An index out of range leaves the four outputs unchanged, so callers must set them beforehand.
  if (i < 0 || i >= GetObjectsCount()) return;
  const TvqrIEMObjectList& P = FIEMObjectList[static_cast<std::size_t>(i)];
  x = P.x;
  y = P.y;
  dx = P.dx;
  dy = P.dy;
}

TvqrIEMStyle* TvqrIEMatrix::GetStyleById(int i) const {
  if (i < 0 || i >= GetStylesCount()) return nullptr;
  return FIEMStyleList[static_cast<std::size_t>(i)].get();
}

// Each query returns a value-initialised result (0 or false) for a page out of range.
#define VQR_PAGE_QUERY(Name, Type, Field)                                   \
  Type TvqrIEMatrix::Name(int Page) const {                                 \
    if (Page < 0 || Page >= GetPagesCount()) return Type{};                 \
    return FPages[static_cast<std::size_t>(Page)].Field;                    \
  }
VQR_PAGE_QUERY(GetPageBreak, Extended, Value)
VQR_PAGE_QUERY(GetPageWidth, Extended, Width)
VQR_PAGE_QUERY(GetPageHeight, Extended, Height)
VQR_PAGE_QUERY(GetPageLMargin, Extended, LeftMargin)
VQR_PAGE_QUERY(GetPageTMargin, Extended, TopMargin)
VQR_PAGE_QUERY(GetPageRMargin, Extended, RightMargin)
VQR_PAGE_QUERY(GetPageBMargin, Extended, BottomMargin)
VQR_PAGE_QUERY(GetPageMirrorMargin, bool, MirrorMargin)
VQR_PAGE_QUERY(GetPageOrientation, TPrinterOrientation, Orientation)
#undef VQR_PAGE_QUERY
