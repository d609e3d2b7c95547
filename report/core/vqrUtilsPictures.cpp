// vqrUtilsPictures.cpp - the utilities' picture drawing: pictures drawn at their size or
// stretched into a rectangle, with or without their transparent colour.
//
// The canvas does the stretching and the transparency itself, so the three-step combining of
// a transparent picture and the two ways of stretching bits come down to one stretched draw
// each; what the routines decide is which picture goes which way.
#include "report/core/vqrUtils.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Graphic.h"
#include "platform/graphics/Metafile.h"

namespace {

// A copy of Bitmap that leaves TransparentColor out when drawn.
void DrawWithoutColour(TCanvas* Canvas, const TRect* Rect, int X, int Y, const TBitmap* Bitmap,
                       TColor TransparentColor, bool FixedColour) {
  TBitmap Copy;
  Copy.Assign(const_cast<TBitmap*>(Bitmap));
  if (FixedColour) {
    Copy.SetTransparentMode(tmFixed);
    Copy.SetTransparentColor(TransparentColor);
  }
  Copy.SetTransparent(true);
  if (Rect) Canvas->StretchDraw(*Rect, &Copy);
  else Canvas->Draw(X, Y, &Copy);
}

// Bitmap drawn into Rect with every pixel taken as it is.
void StretchOpaque(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
  const bool Was = Bitmap->Transparent();
  Bitmap->SetTransparent(false);
  Canvas->StretchDraw(Rect, Bitmap);
  Bitmap->SetTransparent(Was);
}

}  // namespace

void DrawTransparentBitmap(TCanvas* Canvas, int X, int Y, TBitmap* Bitmap) {
  if (!Canvas || !Bitmap || Bitmap->Empty()) return;
  DrawWithoutColour(Canvas, nullptr, X, Y, Bitmap, Bitmap->TransparentColor(), false);
}

void DrawTransparentStretched(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap, bool /*UseBits*/,
                              TColor TransparentColor) {
  if (!Canvas || !Bitmap || Bitmap->Empty()) return;
  DrawWithoutColour(Canvas, &Rect, 0, 0, Bitmap, TransparentColor, true);
}

void StretchBitmapBits(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
  if (Canvas && Bitmap && !Bitmap->Empty()) StretchOpaque(Canvas, Rect, Bitmap);
}

void StretchBlitBitmap(TCanvas* Canvas, const TRect& Rect, TBitmap* Bitmap) {
  if (Canvas && Bitmap && !Bitmap->Empty()) StretchOpaque(Canvas, Rect, Bitmap);
}

void DrawPictureStretched(TCanvas* Canvas, const TRect& Rect, TGraphic* Graphic, TColor TransparentColor,
                          bool Transparent, bool HighQuality, bool IsPrinting) {
  if (!Canvas || !Graphic || Graphic->Empty()) return;
  Canvas->Brush()->SetColor(clWhite);
  // Metafile data has no size here and draws nothing.
  if (Graphic->Width() <= 0 || Graphic->Height() <= 0) return;
  auto* Bitmap = dynamic_cast<TBitmap*>(Graphic);
  // A metafile's recording is replayed into Rect at the target's resolution: a picture of it
  // at its own size would print every line and letter enlarged pixel by pixel.
  const bool Metafile = dynamic_cast<TMetafile*>(Graphic) != nullptr;
  if (!Metafile && (IsPrinting || (Transparent && !Bitmap) || HighQuality)) {
    // Through a picture of the graphic at its own size.
    TBitmap Own(Graphic->Width(), Graphic->Height());
    Own.SetPixelFormat(IsPrinting ? pf32bit : pf24bit);
    Own.Canvas()->Brush()->SetColor(clWhite);
    Own.Canvas()->FillRect(::Rect(0, 0, Own.Width(), Own.Height()));
    Own.Canvas()->Draw(0, 0, Graphic);
    if (Transparent) DrawTransparentStretched(Canvas, Rect, &Own, IsPrinting, TransparentColor);
    else if (IsPrinting) StretchBitmapBits(Canvas, Rect, &Own);
    else StretchBlitBitmap(Canvas, Rect, &Own);
    return;
  }
  Graphic->SetTransparent(Transparent);
  if (Transparent && Bitmap) DrawTransparentStretched(Canvas, Rect, Bitmap, false, TransparentColor);
  else Canvas->StretchDraw(Rect, Graphic);
}
