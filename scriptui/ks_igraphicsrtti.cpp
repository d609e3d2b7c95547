// ks_igraphicsrtti.cpp - the graphics bindings, each member bound to its own handler.
#include "scriptui/ks_igraphicsrtti.h"

#include "platform/classes/TypeRegistry.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Colors.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Picture.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "script/ks_ibindings.h"
#include "script/ks_iinterpreter.h"

namespace {

// Reads parameter i as a TGraphic, passing TGraphic's class info to the conversion; Draw and
// StretchDraw use it for their graphic argument.
TGraphic* Graphic(TksMethodHelper* H, int i) {
  return static_cast<TGraphic*>(ksVariantToObject(H->GetParam(i), TGraphic::ClassInfo()));
}

class TGraphicsFunctions : public TksBindingModule {
public:
  explicit TGraphicsFunctions(TksScript* S) : TksBindingModule(S) {
    // Every colour identifier becomes an Integer constant, its TColor value cast to int.
    for (const TIdentMapEntry& C : ColorIdents()) S->AddConst(C.Name, u"Integer", Variant(static_cast<int>(C.Value)));
    // Find keeps a type the script already knows from being registered a second time; the enums
    // below use the same guard.
    if (!S->Find(u"TFontStyles")) S->AddEnumSet(u"TFontStyles", u"fsBold, fsItalic, fsUnderline, fsStrikeout");
    const std::pair<const char16_t*, const char16_t*> Enums[] = {
        {u"TFontPitch", u"fpDefault, fpVariable, fpFixed"},
        {u"TPenStyle", u"psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame"},
        {u"TPenMode", u"pmBlack, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, "
                      u"pmMergeNotPen, pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor"},
        {u"TBrushStyle", u"bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross"}};
    for (auto& [Typ, Names] : Enums)
      if (!S->Find(Typ)) S->AddEnum(Typ, Names);
    // TFont, TPen and TBrush are registered under TPersistent with no members of their own.
    for (TClass C : {TFont::ClassInfo(), TPen::ClassInfo(), TBrush::ClassInfo()}) S->AddClass(C, u"TPersistent");
    // TCanvas is registered here, before AddGraphics names it as the ancestor of TMetafileCanvas.
    AddCanvas();
    AddGraphics();
  }

private:
  // Adds Width and Height properties for T to the class in FClass, so each caller sets FClass
  // first; a null FClass, as when AddClass gave nothing back, adds neither. The loop registers
  // Height first (Width false), then Width.
  template <class T>
  void Size(bool Writable) {
    if (!FClass) return;
    for (bool Width : {false, true}) {
      // Left empty when Writable is false, so that property gets a getter and no setter, as
      // Size<TPicture>(false) does.
      TksSetValueEvent Set;
      if (Writable)
        Set = [Width](TObject* I, TksClassRef, const String&, const Variant& V) {
          // Checked at compile time: when T has SetWidth, the value goes to SetWidth or SetHeight;
          // otherwise the setter takes the value and changes nothing.
          if constexpr (requires(T& G) { G.SetWidth(0); }) {
            if (Width) ksSelf<T>(I).SetWidth(V.AsInteger());
            else ksSelf<T>(I).SetHeight(V.AsInteger());
          } else {
            (void)Width;  // a graphic sized only through its contents
          }
        };
      FClass->AddProperty(Width ? u"Width" : u"Height", u"Integer",
                          [Width](TObject* I, TksClassRef, const String&) {
                            // The same getter serves both properties; Width picks which size is
                            // read, and it returns as an integer Variant.
                            return Variant(Width ? ksSelf<T>(I).Width() : ksSelf<T>(I).Height());
                          },
                          Set);
    }
  }

  void AddCanvas() {
    FClass = Script()->AddClass(TCanvas::ClassInfo(), u"TPersistent");
    // Each procedure handler calls the canvas and returns Variant(0) as its result.
    Method(u"procedure Draw(X, Y: Integer; Graphic: TGraphic)", [](TObject* I, auto* H) {
      ksSelf<TCanvas>(I).Draw(ksIntArg(H, 0), ksIntArg(H, 1), Graphic(H, 2));
      return Variant(0);
    });
    Method(u"procedure Ellipse(X1, Y1, X2, Y2: Integer)", [](TObject* I, auto* H) {
      ksSelf<TCanvas>(I).Ellipse(ksIntArg(H, 0), ksIntArg(H, 1), ksIntArg(H, 2), ksIntArg(H, 3));
      return Variant(0);
    });
    Method(u"procedure LineTo(X, Y: Integer)", [](TObject* I, auto* H) {
      ksSelf<TCanvas>(I).LineTo(ksIntArg(H, 0), ksIntArg(H, 1));
      return Variant(0);
    });
    Method(u"procedure MoveTo(X, Y: Integer)", [](TObject* I, auto* H) {
      ksSelf<TCanvas>(I).MoveTo(ksIntArg(H, 0), ksIntArg(H, 1));
      return Variant(0);
    });
    Method(u"procedure Rectangle(X1, Y1, X2, Y2: Integer)", [](TObject* I, auto* H) {
      ksSelf<TCanvas>(I).Rectangle(ksIntArg(H, 0), ksIntArg(H, 1), ksIntArg(H, 2), ksIntArg(H, 3));
      return Variant(0);
    });
    Method(u"procedure RoundRect(X1, Y1, X2, Y2, X3, Y3: Integer)", [](TObject* I, auto* H) {
      ksSelf<TCanvas>(I).RoundRect(ksIntArg(H, 0), ksIntArg(H, 1), ksIntArg(H, 2), ksIntArg(H, 3), ksIntArg(H, 4), ksIntArg(H, 5));
      return Variant(0);
    });
    Method(u"procedure StretchDraw(X1, Y1, X2, Y2: Integer; Graphic: TGraphic)", [](TObject* I, auto* H) {
      // The four integers are packed into one Rect, so StretchDraw(0, 0, 100, 50, G) draws G into
      // the rectangle from (0,0) to (100,50).
      ksSelf<TCanvas>(I).StretchDraw(Rect(ksIntArg(H, 0), ksIntArg(H, 1), ksIntArg(H, 2), ksIntArg(H, 3)), Graphic(H, 4));
      return Variant(0);
    });
    Method(u"function TextHeight(const Text: string): Integer",
           [](TObject* I, auto* H) { return Variant(ksSelf<TCanvas>(I).TextHeight(ksStrArg(H, 0))); });
    Method(u"procedure TextOut(X, Y: Integer; const Text: string)", [](TObject* I, auto* H) {
      ksSelf<TCanvas>(I).TextOut(ksIntArg(H, 0), ksIntArg(H, 1), ksStrArg(H, 2));
      return Variant(0);
    });
    Method(u"function TextWidth(const Text: string): Integer",
           [](TObject* I, auto* H) { return Variant(ksSelf<TCanvas>(I).TextWidth(ksStrArg(H, 0))); });
    // One handler serves both reading and writing Pixels; the member name ending in ".SET" marks a
    // write. For Pixels[3, 4] := C, parameters 0 and 1 are 3 and 4 and parameter 2 is the colour.
    if (FClass)
      FClass->AddIndexProperty(u"Pixels", u"Integer, Integer", u"TColor",
                               [](TObject* I, TksClassRef, const String& N, TksMethodHelper* H) {
                                 TCanvas& C = ksSelf<TCanvas>(I);
                                 if (N.ends_with(u".SET")) {
                                   C.SetPixels(ksIntArg(H, 0), ksIntArg(H, 1), TColor(H->GetParam(2).AsInteger()));
                                   return Variant(0);
                                 }
                                 return Variant(static_cast<int>(C.Pixels(ksIntArg(H, 0), ksIntArg(H, 1))));
                               });
  }

  void AddGraphics() {
    FClass = Script()->AddClass(TGraphic::ClassInfo(), u"TPersistent");
    Method(u"procedure LoadFromFile(const Filename: string)", [](TObject* I, auto* H) {
      ksSelf<TGraphic>(I).LoadFromFile(ksStrArg(H, 0));
      return Variant(0);
    });
    Method(u"procedure SaveToFile(const Filename: string)", [](TObject* I, auto* H) {
      ksSelf<TGraphic>(I).SaveToFile(ksStrArg(H, 0));
      return Variant(0);
    });
    // TGraphic's Width and Height are writable.
    Size<TGraphic>(true);
    FClass = Script()->AddClass(TPicture::ClassInfo(), u"TPersistent");
    Method(u"procedure LoadFromFile(const Filename: string)", [](TObject* I, auto* H) {
      ksSelf<TPicture>(I).LoadFromFile(ksStrArg(H, 0));
      return Variant(0);
    });
    Method(u"procedure SaveToFile(const Filename: string)", [](TObject* I, auto* H) {
      ksSelf<TPicture>(I).SaveToFile(ksStrArg(H, 0));
      return Variant(0);
    });
    // TPicture's Width and Height are read-only.
    Size<TPicture>(false);
    // TMetafile gets no members of its own, so its result is not kept and FClass still holds
    // TPicture until the next line.
    Script()->AddClass(TMetafile::ClassInfo(), u"TGraphic");
    // The assignment inside the condition means the constructor is added only when AddClass
    // returns a class.
    if ((FClass = Script()->AddClass(TMetafileCanvas::ClassInfo(), u"TCanvas")))
      FClass->AddConstructor(u"constructor Create(AMetafile: TMetafile; ReferenceDevice: Integer)",
                             [](TObject*, TksClassRef, const String&, TksMethodHelper* H) {
                               // Only the screen (0) can be the reference device.
                               if (ksIntArg(H, 1) != 0) throw EInvalidOperation(u"The reference device must be 0 (the screen)");
                               // The first argument must convert to a TMetafile; a null result
                               // stops construction with an exception before any canvas is made.
                               auto* M = static_cast<TMetafile*>(ksVariantToObject(H->GetParam(0), TMetafile::ClassInfo()));
                               if (!M) throw EInvalidOperation(u"No metafile to draw on");
                               return ksObjectToVariant(new TMetafileCanvas(M));
                             });
    // Canvas is given only a getter, so scripts can read the bitmap's canvas but not replace it.
    if ((FClass = Script()->AddClass(TBitmap::ClassInfo(), u"TGraphic")))
      FClass->AddProperty(u"Canvas", u"TCanvas", [](TObject* I, TksClassRef, const String&) {
        return ksObjectToVariant(ksSelf<TBitmap>(I).Canvas());
      });
  }
};

}  // namespace

// All registration runs in the constructor, so the module returned has already added its
// constants, enums and classes to Script.
TksRTTIModule* ksCreateGraphicsRTTI(TksScript* Script) { return new TGraphicsFunctions(Script); }
