// vqrClassPicture.cpp - the line object with its arrow heads and the picture object with its
// format sniffing, drawing and Diff.
#include "report/core/vqrClassPicture.h"

#include <cmath>
#include <cstring>

#include "platform/classes/Streams.h"
#include "platform/classes/TypeRegistry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Icon.h"
#include "platform/rtl/Math.h"
#include "platform/rtl/SysUtils.h"
#include "report/core/vqrClass.h"
#include "report/core/vqrClassAbstract.h"
#include "report/core/vqrClass_p.h"
#include "report/core/vqrUtils.h"

using namespace vqrclass_detail;

// A placeable or enhanced metafile keeps its bytes and draws nothing: no renderer for the
// Windows metafile formats exists on this platform.
class TvqrMetafileData : public TGraphic {
  VORENTA_CLASS(TvqrMetafileData, TGraphic)
public:
  // Emptiness depends only on the byte count. Any loaded data counts as a picture, so
  // TvqrPictureView::Draw goes on to draw it, and with Width and Height 0 PictureRect returns the
  // whole view rectangle.
  bool Empty() const override { return FBytes.empty(); }
  int Width() const override { return 0; }
  // The size setters ignore their value, so the reported size stays 0 by 0.
  void SetWidth(int) override {}
  int Height() const override { return 0; }
  void SetHeight(int) override {}
  void Draw(TCanvas*, const TRect&) override {}
  // The bytes are stored exactly as given, then Changed signals that the content was replaced.
  void LoadFromBytes(std::string_view Data) override {
    FBytes.assign(Data);
    Changed();
  }
  // Gives back exactly the bytes last loaded or assigned, so saving returns them unaltered.
  std::string SaveToBytes() const override { return FBytes; }
  // Bytes are copied only from another TvqrMetafileData; any other source goes to the inherited
  // Assign.
  void Assign(TPersistent* Source) override {
    if (auto* Src = dynamic_cast<TvqrMetafileData*>(Source)) {
      FBytes = Src->FBytes;
      return Changed();
    }
    inherited::Assign(Source);
  }

private:
  // The raw file content; an empty string means no picture.
  std::string FBytes;
};

REGISTER_CLASS(TvqrMetafileData) {}

// Adds TvqrMetafileData to the registry through RegisterClasses; it is the class NewGraphic
// creates for both metafile tests.
void RegisterPictureGraphicClasses() { RegisterClasses({TvqrMetafileData::ClassInfo()}); }

// The base line class publishes only TagStr; the arrow and frame properties are registered on
// TvqrLineView, though their accessors belong to TvqrCustomLineView.
REGISTER_CLASS(TvqrCustomLineView) {
  Class.Property("TagStr", &TvqrView::TagStr, &TvqrView::SetTagStr);
}

REGISTER_CLASS(TvqrLineView) {
  using L = TvqrCustomLineView;
  // The last argument of these Property calls matches the field initialisers in the header, e.g.
  // ArrowLength 20 and ArrowWidth 5.
  Class.Property("ArrowEnd", &L::ArrowEnd, &L::SetArrowEnd, false)
      .Property("ArrowLength", &L::ArrowLength, &L::SetArrowLength, 20)
      .Property("ArrowSolid", &L::ArrowSolid, &L::SetArrowSolid, false)
      .Property("ArrowStart", &L::ArrowStart, &L::SetArrowStart, false)
      .Property("ArrowWidth", &L::ArrowWidth, &L::SetArrowWidth, 5)
      .Property("Diagonal", &L::Diagonal, &L::SetDiagonal, false)
      .Property("Frame", &TvqrView::Frame, &TvqrView::SetFrame);
}

REGISTER_CLASS(TvqrPictureView) {
  using P = TvqrPictureView;
  // ImageIndex and Picture get Stored predicates that read FIsImageIndexStored and
  // FIsPictureStored; KeepAspectRatio and Stretched list true and TransparentColor clWhite,
  // matching their initialisers.
  Class.Property("Cursor", &TvqrView::Cursor, &TvqrView::SetCursor, 0)
      .Property("AutoSize", &P::AutoSize, &P::SetAutoSize, false)
      .Property("Center", &P::Center, &P::SetCenter, false)
      .Property("DataField", &TvqrView::DataField, &TvqrView::SetDataField)
      .Property("DataSet", &TvqrView::DataSet, &TvqrView::SetDataSet)
      .Property("DataSetName", &TvqrView::DataSetName, &TvqrView::SetDataSetName)
      .Property("Frame", &TvqrView::Frame, &TvqrView::SetFrame)
      .Property("FileLink", &P::FileLink, &P::SetFileLink)
      .Property("ImageIndex", &P::ImageIndex, &P::SetImageIndex)
      .Stored(&P::IsImageIndexStored)
      .Property("KeepAspectRatio", &P::KeepAspectRatio, &P::SetKeepAspectRatio, true)
      .Property("Picture", &P::Picture, &P::SetPicture)
      .Stored(&P::IsPictureStored)
      .Property("Stretched", &P::Stretched, &P::SetStretched, true)
      .Property("TagStr", &TvqrView::TagStr, &TvqrView::SetTagStr)
      .Property("URL", &TvqrView::URL, &TvqrView::SetURL)
      .Property("HightQuality", &P::HightQuality, &P::SetHightQuality, false)
      .Property("Transparent", &P::Transparent, &P::SetTransparent, false)
      .Property("TransparentColor", &P::TransparentColor, &P::SetTransparentColor, clWhite);
}

namespace {

// Rounds with the runtime's Round and narrows to int for pixel coordinates.
int RoundI(Extended X) { return static_cast<int>(Round(X)); }

}  // namespace

// =============================================================================================
// TvqrCustomLineView
// =============================================================================================

TvqrCustomLineView::TvqrCustomLineView(TComponent* AOwner) : TvqrStretcheable(AOwner) {
  // Takes csDefaultDiff out of the style set the base constructor left.
  SetvqComponentStyle(vqComponentStyle() - TvqrComponentStyle{csDefaultDiff});
}

// Always creates a TvqrLineView; Flags 2 and 4 switch on the end arrow and 3 and 4 the start
// arrow, so 4 gives both.
TvqrCustomLineView* TvqrCustomLineView::DesignCreate(TComponent* AOwner, Word Flags) {
  auto* Line = TvqrComponent::DesignCreate<TvqrLineView>(AOwner);
  Line->SetDiagonal((Flags & 0xFFFF) != 0);
  Line->SetArrowEnd(Flags == 2 || Flags == 4);
  Line->SetArrowStart(Flags == 3 || Flags == 4);
  return Line;
}

String TvqrCustomLineView::GetDescription() const { return ResText(u"obLine"); }

void TvqrCustomLineView::Draw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY,
                              Extended AOffsetX, Extended AOffsetY) {
  // A straight line collapses its smaller extent on every draw: when Height is at least Width it
  // becomes vertical with only the left frame side, otherwise horizontal with only the top side. A
  // 10 by 200 line goes vertical, and so does a square one.
  if (!FDiagonal) {
    TvqrFrameTypes Side;
    if (Height() >= Width()) {
      SetWidth(0);
      Side << ftLeft;
    } else {
      SetHeight(0);
      Side << ftTop;
    }
    Frame()->SetTyp(Side);
  }
  // BeginDraw runs after the resize, so the drawing rectangle it sets already has the zero width
  // or height.
  BeginDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
  TvqrFrame* F = Frame();
  if (FDiagonal) {
    // A diagonal with no frame colour or a zero frame width draws nothing, arrows included,
    // because this returns before them.
    if (F->Color() == clNone || F->Width() == 0) return;
    Canvas->Brush()->SetStyle(Color() == clNone ? bsClear : bsSolid);
    if (Color() != clNone) Canvas->Brush()->SetColor(Color());
    Canvas->Pen()->SetColor(F->Color());
    Canvas->Pen()->SetWidth(1);
    // A double frame is drawn as one solid line; other styles use their ordinal as the pen style,
    // capped at 4, while the visible thickness comes from DrawThickLine rather than the pen width
    // of 1.
    const TvqrFrameStyle S = F->Style() == fsDouble ? fsSolid : F->Style();
    Canvas->Pen()->SetStyle(S == fsSolid ? psSolid : static_cast<TPenStyle>(std::min<int>(S, 4)));
    DrawThickLine(X, Y, X1, Y1, FrameWidth);
  } else {
    DrawFrame();
  }
  // The second point passed to DrawArrow is the tip, so the start arrow points at (X, Y) and the
  // end arrow at (X1, Y1).
  if (FArrowStart) DrawArrow(X1, Y1, X, Y);
  if (FArrowEnd) DrawArrow(X, Y, X1, Y1);
}

void TvqrCustomLineView::ArrowWings(Extended X1, Extended Y1, Extended X2, Extended Y2,
                                    Extended& WX1, Extended& WY1, Extended& WX2,
                                    Extended& WY2) const {
  // Both the length and the width scale with ScaleX only, even along the Y axis.
  const Extended W = FArrowWidth * ScaleX, L = FArrowLength * ScaleX;
  Extended XB, YB;
  // A line with more than 8 units of horizontal run uses the slope form; a steeper one takes the
  // vertical fallback below, which avoids dividing by a tiny X2 - X1.
  if (std::fabs(X2 - X1) > 8) {
    // The base is where the line y = K x + M meets the circle of radius L around the tip;
    // substituting gives A x² + B x + C = 0.
    const Extended K = (Y2 - Y1) / (X2 - X1);
    const Extended M = (X2 * Y1 - Y2 * X1) / (X2 - X1);
    const Extended A = 1 + K * K;
    const Extended B = 2 * (K * (M - Y2) - X2);
    const Extended C = X2 * X2 + Y2 * Y2 - L * L + M * M - 2 * Y2 * M;
    // The discriminant is clamped at zero so sqrt never gets a negative value.
    const Extended D = std::sqrt(std::max<Extended>(0, B * B - 4 * A * C));
    // Example: from (0, 0) to tip (100, 0) with L 20 gives K 0, M 0, A 1, B -200, C 9600 and D 40.
    // The first root, 120, is outside the segment, so the second root gives the base (80, 0).
    XB = (D - B) / (2 * A);
    // The base lies between the two ends; otherwise it is the other root.
    if ((X1 - XB) * (X2 - XB) > 0) XB = (-D - B) / (2 * A);
    YB = K * XB + M;
    // The wings lie W away from the base on either side, along the normal of the line's angle
    // atan(K).
    if (Y2 != Y1) {
      const Extended Theta = std::atan(K);
      WX1 = XB + W * std::sin(Theta), WY1 = YB - W * std::cos(Theta);
      WX2 = XB - W * std::sin(Theta), WY2 = YB + W * std::cos(Theta);
    } else {
      // A horizontal line puts the wings straight above and below the base; in the example above,
      // with W 5, they are (80, -5) and (80, 5).
      WX1 = XB, WY1 = YB - W, WX2 = XB, WY2 = YB + W;
    }
    return;
  }
  // For a near-vertical line the base is L above the tip, or L below it when that falls outside
  // Y1..Y2. Example: tip (10, 100) from (10, 0) with L 20 gives base (10, 80) and wings (5, 80)
  // and (15, 80).
  XB = X2;
  YB = Y2 - L;
  if (!(std::min(Y1, Y2) <= YB && YB <= std::max(Y1, Y2))) YB = Y2 + L;
  WX1 = XB - W, WY1 = YB, WX2 = XB + W, WY2 = YB;
}

void TvqrCustomLineView::DrawArrow(Extended X1, Extended Y1, Extended X2, Extended Y2) {
  Extended WX1, WY1, WX2, WY2;
  ArrowWings(X1, Y1, X2, Y2, WX1, WY1, WX2, WY2);
  const TPoint Tip{RoundI(X2), RoundI(Y2)};
  const TPoint W1{RoundI(WX1), RoundI(WY1)}, W2{RoundI(WX2), RoundI(WY2)};
  // A solid head fills the triangle tip, wing, wing in the frame colour; an open head strokes
  // wing, tip, wing with the frame width times ScaleX as the pen width.
  if (FArrowSolid) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(Frame()->Color());
    Canvas->Polygon({Tip, W1, W2, Tip});
  } else {
    Canvas->Pen()->SetWidth(RoundI(Frame()->Width() * ScaleX));
    Canvas->Polyline({W1, Tip, W2});
  }
}

// =============================================================================================
// TvqrPictureView
// =============================================================================================

TvqrPictureView::TvqrPictureView(TComponent* AOwner)
    : TvqrView(AOwner), FPicture(std::make_unique<TPicture>()) {
  // The view starts with a white background; SetTransparent later switches it between clNone and
  // white.
  SetColor(clWhite);
  // Every change of the picture reapplies AutoSize and marks the picture changed for the next
  // AppendDiff.
  FPicture->SetOnChange([this](TObject*) { PictureChangedNotify(); });
}

TvqrPictureView::~TvqrPictureView() = default;

void TvqrPictureView::PictureChangedNotify() {
  // Running the setter again resizes the view to a newly loaded picture whenever AutoSize is on.
  SetAutoSize(FAutoSize);
  FPictureChanged = true;
}

void TvqrPictureView::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // Only a non-empty graphic resizes the view, so setting true with no picture just records the
  // flag; a TvqrMetafileData reports 0 by 0 and so gives the view that size.
  if (Value && FPicture->Graphic() && !FPicture->Graphic()->Empty()) {
    SetWidthDirect(FPicture->Width());
    SetHeightDirect(FPicture->Height());
  }
}

void TvqrPictureView::SetTransparent(bool Value) {
  FTransparent = Value;
  SetColor(Value ? clNone : clWhite);
}

String TvqrPictureView::GetDescription() const { return ResText(u"obPicture"); }

namespace {

// The result of SniffGraphic; None means no graphic class is chosen.
enum class TSniffed { None, Bitmap, Jpeg, Png, Metafile, Icon };

// The tests run in a fixed order and the first match wins. Each one checks R first, so every read
// stays inside the buffer; U32(40), for instance, reads bytes 40 to 43 and requires at least 100
// bytes.
TSniffed SniffGraphic(const unsigned char* P, std::size_t R) {
  // Little-endian readers at byte offset At.
  auto U16 = [P](std::size_t At) { return P[At] | (P[At + 1] << 8); };
  auto U32 = [P](std::size_t At) {
    return static_cast<std::uint32_t>(P[At] | (P[At + 1] << 8) | (P[At + 2] << 16)) |
           (static_cast<std::uint32_t>(P[At + 3]) << 24);
  };
  if (R >= 14 && U16(0) == 0x4D42) return TSniffed::Bitmap;
  if (R >= 2 && P[0] == 0xFF && P[1] == 0xD8) return TSniffed::Jpeg;
  static const unsigned char PngSig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (R >= 8 && std::memcmp(P, PngSig, 8) == 0) return TSniffed::Png;
  // Both metafile tests, one at the start and one at byte 40, lead to the same byte-keeping
  // TvqrMetafileData.
  if (R >= 22 && U32(0) == 0x9AC6CDD7u) return TSniffed::Metafile;
  if (R >= 100 && U32(40) == 0x464D4520u) return TSniffed::Metafile;
  // The icon test asks only that bytes 2 and 3 read 0 or 1, which much unrelated data satisfies,
  // so it runs after every specific signature.
  if (R >= 6 && (U16(2) == 0 || U16(2) == 1)) return TSniffed::Icon;
  return TSniffed::None;
}

// Each recognised kind maps to a fresh, empty graphic; None gives nullptr, which the loader
// reports as an invalid argument.
std::unique_ptr<TGraphic> NewGraphic(TSniffed Kind) {
  switch (Kind) {
    case TSniffed::Bitmap: return std::make_unique<TBitmap>();
    case TSniffed::Jpeg: return std::make_unique<TJPEGImage>();
    case TSniffed::Png: return std::make_unique<TPngImage>();
    case TSniffed::Metafile: return std::make_unique<TvqrMetafileData>();
    case TSniffed::Icon: return std::make_unique<TIcon>();
    default: return nullptr;
  }
}

}  // namespace

int TvqrPictureView::LoadPictureFromStream(TStream* S, bool ResetStreamPos) {
  // With ResetStreamPos the whole stream is read from 0; otherwise reading runs from the current
  // position to the end. A position past the end gives an empty buffer, not a negative size.
  const Int64 Start = ResetStreamPos ? 0 : S->Position();
  S->SetPosition(Start);
  std::string Bytes(static_cast<std::size_t>(std::max<Int64>(0, S->Size() - Start)), '\0');
  // ReadBuffer is skipped when nothing remains to read.
  if (!Bytes.empty()) S->ReadBuffer(Bytes.data(), static_cast<Int64>(Bytes.size()));
  std::size_t From = 0;
  // A database graphic header: count 1, type 0x0100, then the size of what follows.
  if (Bytes.size() >= 8) {
    const auto* P = reinterpret_cast<const unsigned char*>(Bytes.data());
    const std::uint32_t Size = static_cast<std::uint32_t>(P[4] | (P[5] << 8) | (P[6] << 16)) |
                               (static_cast<std::uint32_t>(P[7]) << 24);
    // The 8-byte header is skipped only when its size field equals exactly the rest of the buffer.
    // A 1008-byte blob whose bytes 4 to 7 read 1000 is sniffed from byte 8; one reading 999 is
    // sniffed from byte 0.
    if (P[0] == 1 && P[1] == 0 && P[2] == 0 && P[3] == 1 && Size + 8ull == Bytes.size()) From = 8;
  }
  const auto* Data = reinterpret_cast<const unsigned char*>(Bytes.data()) + From;
  // Sniffing and decoding both see only the bytes after any skipped header.
  std::unique_ptr<TGraphic> Graphic = NewGraphic(SniffGraphic(Data, Bytes.size() - From));
  if (!Graphic) {
    // An unknown format clears the picture before reporting the error.
    FPicture->SetGraphic(nullptr);
    return vqrE_INVALIDARG;
  }
  try {
    Graphic->LoadFromBytes(std::string_view(Bytes).substr(From));
  } catch (const Exception&) {
    // Truncated or damaged image data leaves the picture empty rather than half read.
    FPicture->SetGraphic(nullptr);
    return 0;
  }
  FPicture->SetGraphic(Graphic.get());
  return 0;
}

TRect TvqrPictureView::PictureRect(int PicWidth, int PicHeight) const {
  TRect R{X, Y, X1, Y1};
  // A zero or negative picture size returns the whole drawing rectangle, which also avoids
  // dividing by zero below.
  if (PicWidth <= 0 || PicHeight <= 0) return R;
  if (FStretched) {
    // With KeepAspectRatio the smaller of the two fit factors decides, and only the other side of
    // R shrinks.
    if (FKeepAspectRatio) {
      const Extended KX = static_cast<Extended>(DX) / PicWidth;
      const Extended KY = static_cast<Extended>(DY) / PicHeight;
      // Example: DX 200, DY 100 and a 100 by 100 picture give KX 2 and KY 1, so the width shrinks
      // to 100. With Center, SX 50 moves the picture to the middle and SY stays 0.
      if (KY > KX)
        R.Bottom = R.Top + RoundI(PicHeight * KX);
      else
        R.Right = R.Left + RoundI(PicWidth * KY);
      if (FCenter) {
        const int SX = (DX + R.Left - R.Right) / 2, SY = (DY + R.Top - R.Bottom) / 2;
        R = {R.Left + SX, R.Top + SY, R.Right + SX, R.Bottom + SY};
      }
    }
    return R;
  }
  // An unstretched picture keeps its size times the scales. Center can give a negative offset when
  // the picture is larger than the view, and Draw then clips the overhang.
  if (FCenter) {
    R.Left += (DX - RoundI(ScaleX * PicWidth)) / 2;
    R.Top += (DY - RoundI(ScaleY * PicHeight)) / 2;
  }
  R.Right = R.Left + RoundI(ScaleX * PicWidth);
  R.Bottom = R.Top + RoundI(ScaleY * PicHeight);
  return R;
}

void TvqrPictureView::Draw(TCanvas* ACanvas, Extended AScaleX, Extended AScaleY,
                           Extended AOffsetX, Extended AOffsetY) {
  BeginDraw(ACanvas, AScaleX, AScaleY, AOffsetX, AOffsetY);
  DrawBackground();
  TGraphic* G = FPicture->Graphic();
  if (G && !G->Empty()) {
    const TRect R = PictureRect(G->Width(), G->Height());
    // Both paths draw through DrawPictureStretched into R. Only the unstretched path, whose R may
    // overhang the view, clips to the view rectangle and then restores the clip region it saved.
    if (FStretched) {
      DrawPictureStretched(ACanvas, R, G, FTransparentColor, FTransparent, FHightQuality, IsPrinting());
    } else {
      const TClipRegion Saved = ACanvas->GetClipRegion();
      ACanvas->IntersectClipRect(Rect(X, Y, X1, Y1));
      DrawPictureStretched(ACanvas, R, G, FTransparentColor, FTransparent, FHightQuality, IsPrinting());
      ACanvas->SelectClipRegion(Saved);
    }
  }
  // The frame is drawn last so it lies over the picture.
  DrawFrame();
}

void TvqrPictureView::AppendDiff(String& Out, TvqrComponent* AComponent) const {
  // A changed picture is handed to the preview pages once. The mutable flag is cleared even when
  // there is no report or no pages, so a later Diff does not send the picture again.
  if (FPictureChanged) {
    if (TvqrReport* R = Report())
      if (R->PreviewPages()) R->PreviewPages()->AddPicture(const_cast<TvqrPictureView*>(this));
    FPictureChanged = false;
  }
  // The picture's own text starts with one more blank, as stored pages have it.
  Out += u' ';
  // ImageIndex is always written; Transparent and TransparentColor are written only when they
  // differ from false and clWhite.
  AppendViewDiff(Out, AComponent);
  AddIntAttr(Out, u"ImageIndex", FImageIndex);
  if (FTransparent) AddAttr(Out, u"Transparent", u"1");
  if (FTransparentColor != clWhite) AddIntAttr(Out, u"TransparentColor", FTransparentColor);
}
