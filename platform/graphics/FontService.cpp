// FontService.cpp - font resolution (fontconfig), metrics and outlines (FreeType), shaping
// (HarfBuzz) and bidi runs (ICU).
#include "platform/graphics/FontService.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <optional>
#include <unordered_map>

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H
#include FT_ADVANCES_H
#include <hb.h>
#include <hb-aat.h>
#include <hb-ot.h>
#include <hb-subset.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>

#include "platform/graphics/GlyphRaster.h"
#include "platform/graphics/LineLayout.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr double DefaultEmPixels = 12;

// Families the program names, with the metric-compatible files that stand in for them.
struct TSubstitute {
  const char16_t* Name;
  const char16_t* Family;
};
constexpr TSubstitute Substitutes[] = {
    {u"arial", u"Liberation Sans"},       {u"helvetica", u"Liberation Sans"},
    {u"times new roman", u"Liberation Serif"}, {u"times", u"Liberation Serif"},
    {u"courier new", u"Liberation Mono"}, {u"courier", u"Liberation Mono"},
    {u"tahoma", u"DejaVu Sans"},          {u"ms sans serif", u"DejaVu Sans"},
    {u"microsoft sans serif", u"DejaVu Sans"}, {u"ms shell dlg", u"DejaVu Sans"},
    {u"ms shell dlg 2", u"DejaVu Sans"},
};

// Clamped to the int range: a pen run over a huge text at a huge size saturates. Halves go
// away from zero (lround), done inline: the truncated value's fraction is exact in a double.
int RoundPx(double V) {
  constexpr double Limit = std::numeric_limits<int>::max();
  if (std::isnan(V)) return 0;
  V = std::clamp(V, -Limit, Limit);
  long long Whole = static_cast<long long>(V);
  const double Fraction = V - double(Whole);
  if (Fraction >= 0.5) ++Whole;
  else if (Fraction <= -0.5) --Whole;
  return int(std::clamp<long long>(Whole, -Limit, Limit));
}

char32_t CodePointAt(std::u16string_view Text, std::size_t I, std::size_t& Units) {
  const char16_t C = Text[I];
  Units = 1;
  if (C >= 0xD800 && C < 0xDC00 && I + 1 < Text.size()) {
    const char16_t D = Text[I + 1];
    if (D >= 0xDC00 && D < 0xE000) {
      Units = 2;
      return 0x10000 + ((char32_t(C) - 0xD800) << 10) + (D - 0xDC00);
    }
  }
  return C;
}

FT_Library Library() {
  static FT_Library Lib = [] {
    FT_Library L = nullptr;
    if (FT_Init_FreeType(&L) != 0) throw EOutOfResources(u"Cannot start the font engine");
    return L;
  }();
  return Lib;
}

// Characters no fallback is looked for: controls, lone surrogates and the invisible
// formatting characters (joiners, direction marks, variation selectors, tags), which shaping
// handles within the font at hand.
bool NoFallback(char32_t C) {
  return C < 0x20 || (C >= 0x7F && C <= 0x9F) || (C >= 0xD800 && C <= 0xDFFF) ||
         (C >= 0x200B && C <= 0x200F) || (C >= 0x2028 && C <= 0x202E) ||
         (C >= 0x2060 && C <= 0x206F) || (C >= 0xFE00 && C <= 0xFE0F) || C == 0xFEFF ||
         (C >= 0xE0000 && C <= 0xE0FFF);
}

// A character drawn with the character before it: a mark or an invisible formatting character.
bool JoinsPrevious(char32_t C) {
  if (NoFallback(C) && C >= 0x200B) return true;
  const int8_t Type = u_charType(UChar32(C));
  return Type == U_NON_SPACING_MARK || Type == U_ENCLOSING_MARK || Type == U_COMBINING_SPACING_MARK;
}

// A UTF-16 unit that shaping takes as it is when the font has its glyph: letters, digits,
// punctuation and symbols of Latin and Cyrillic text, no marks, joiners, default-ignorable
// characters (the soft hyphen) or fraction slash, which shaping treats apart.
bool PlainUnit(char16_t C) {
  if (C >= 0x20 && C <= 0x7E) return true;
  if (C >= 0xA0 && C <= 0x24F) return C != 0xAD;
  if (C >= 0x400 && C <= 0x4FF) return C < 0x483 || C > 0x489;
  return (C >= 0x2010 && C <= 0x2027) || (C >= 0x2030 && C <= 0x203A) || (C >= 0x20A0 && C <= 0x20BF) ||
         C == 0x2116 || C == 0x2122;
}

struct TFace;

// The font that draws a character in place of a face that lacks it.
struct TFallback {
  TFace* Face = nullptr;
  String Name;   // the family to ask the service for
};

// One face: a font file opened once, with its per-size advance tables and glyph caches.
struct TFace {
  TFontFile File;
  hb_blob_t* Blob = nullptr;  // the file, mapped once for both engines
  FT_Face Ft = nullptr;
  hb_font_t* Hb = nullptr;
  int Upem = 1000;
  int WinAscent = 0, WinDescent = 0;
  std::vector<std::int32_t> UnitAdvances;  // per glyph, in font units
  std::array<std::unique_ptr<std::array<std::uint32_t, 256>>, 256> BmpGlyphs;
  std::unordered_map<std::uint32_t, std::vector<TOutlineOp>> Outlines;
  // The family and style the face was first asked for: its fallback list is fontconfig's for
  // them, read on the first character the face lacks.
  String AskedFamily;
  bool AskedBold = false, AskedItalic = false;
  FcFontSet* FallbackList = nullptr;
  bool FallbackListRead = false;
  // By character the face lacks: the font that draws it, or none (no font has it).
  std::unordered_map<char32_t, std::optional<TFallback>> Fallbacks;
  // By script: the glyphs where a substitution of a left-to-right text's shaping can start,
  // one bit a glyph (a glyph past the end starts none); none for a face shaped by its AAT
  // tables.
  std::unordered_map<hb_script_t, std::optional<std::vector<bool>>> SubstitutionStarts;
  // Shaping's nominal glyph (0: none) and advance in font units of BMP characters, by page.
  struct TNominal {
    std::uint32_t Glyph = 0;
    std::int32_t Advance = 0;
  };
  std::array<std::unique_ptr<std::array<TNominal, 256>>, 256> NominalPages;

  ~TFace() {
    if (FallbackList) FcFontSetDestroy(FallbackList);
    if (Hb) hb_font_destroy(Hb);
    if (Ft) FT_Done_Face(Ft);
    hb_blob_destroy(Blob);
  }

  // The glyphs the substitutions that shaping applies to a left-to-right text of Script take
  // as input (every glyph a lookup can start from is among them); null for a face shaped by
  // its AAT tables instead.
  const std::vector<bool>* SubstitutionStartsFor(hb_script_t Script) {
    auto [It, Added] = SubstitutionStarts.try_emplace(Script);
    if (!Added) return It->second ? &*It->second : nullptr;
    hb_face_t* HbFace = hb_font_get_face(Hb);
    if (hb_aat_layout_has_substitution(HbFace)) return nullptr;
    hb_segment_properties_t Props = HB_SEGMENT_PROPERTIES_DEFAULT;
    Props.direction = HB_DIRECTION_LTR;
    Props.script = Script;
    Props.language = hb_language_get_default();
    hb_shape_plan_t* Plan = hb_shape_plan_create_cached(HbFace, &Props, nullptr, 0, nullptr);
    hb_set_t* Lookups = hb_set_create();
    hb_ot_shape_plan_collect_lookups(Plan, HB_OT_TAG_GSUB, Lookups);
    hb_set_t* Starts = hb_set_create();
    for (hb_codepoint_t L = HB_SET_VALUE_INVALID; hb_set_next(Lookups, &L);)
      hb_ot_layout_lookup_collect_glyphs(HbFace, HB_OT_TAG_GSUB, L, nullptr, Starts, nullptr, nullptr);
    hb_set_destroy(Lookups);
    hb_shape_plan_destroy(Plan);
    std::vector<bool> Bits;
    for (hb_codepoint_t G = HB_SET_VALUE_INVALID; hb_set_next(Starts, &G);) {
      if (G >= Bits.size()) Bits.resize(std::size_t(G) + 1);
      Bits[G] = true;
    }
    hb_set_destroy(Starts);
    It->second = std::move(Bits);
    return &*It->second;
  }

  const TNominal& Nominal(char16_t Code) {
    auto& Page = NominalPages[Code >> 8];
    if (!Page) {
      Page = std::make_unique<std::array<TNominal, 256>>();
      const char16_t Base = Code & 0xFF00;
      for (int I = 0; I < 256; ++I) {
        TNominal& N = (*Page)[std::size_t(I)];
        if (!hb_font_get_nominal_glyph(Hb, hb_codepoint_t(Base + I), &N.Glyph)) N.Glyph = 0;
        if (N.Glyph != 0) N.Advance = hb_font_get_glyph_h_advance(Hb, N.Glyph);
      }
    }
    return (*Page)[Code & 0xFF];
  }

  std::uint32_t Glyph(char32_t Code) {
    if (Code > 0xFFFF) return FT_Get_Char_Index(Ft, Code);
    auto& Page = BmpGlyphs[Code >> 8];
    if (!Page) {
      Page = std::make_unique<std::array<std::uint32_t, 256>>();
      const char32_t Base = Code & 0xFF00;
      for (int I = 0; I < 256; ++I) (*Page)[I] = FT_Get_Char_Index(Ft, Base + I);
    }
    return (*Page)[Code & 0xFF];
  }

  // A glyph's advance in pixels at em Em, unrounded: what its outline is drawn with.
  double AdvanceAt(std::uint32_t Glyph, double Em) const {
    return Glyph < UnitAdvances.size() ? UnitAdvances[Glyph] * Em / Upem : 0;
  }
};

// The pattern fontconfig is asked with for a family and style (its substitutions applied).
FcPattern* RequestPattern(const String& Family, bool Bold, bool Italic) {
  static const bool Ready = FcInit();
  if (!Ready) throw EOutOfResources(u"Cannot read the font configuration");
  const std::string Name = StringToUtf8(TFontService::SubstituteFamily(Family));
  FcPattern* Pattern = FcPatternCreate();
  FcPatternAddString(Pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(Name.c_str()));
  FcPatternAddInteger(Pattern, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(Pattern, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, Pattern, FcMatchPattern);
  FcDefaultSubstitute(Pattern);
  return Pattern;
}

TFontFile MatchFile(const String& Family, bool Bold, bool Italic) {
  FcPattern* Pattern = RequestPattern(Family, Bold, Italic);
  FcResult Result = FcResultNoMatch;
  FcPattern* Match = FcFontMatch(nullptr, Pattern, &Result);
  FcPatternDestroy(Pattern);
  TFontFile File;
  FcChar8* Path = nullptr;
  if (!Match || FcPatternGetString(Match, FC_FILE, 0, &Path) != FcResultMatch) {
    if (Match) FcPatternDestroy(Match);
    throw EOutOfResources(u"No font file for the font \"" + Family + u"\"");
  }
  File.Path = reinterpret_cast<const char*>(Path);
  FcPatternGetInteger(Match, FC_INDEX, 0, &File.Index);
  FcChar8* Found = nullptr;
  if (FcPatternGetString(Match, FC_FAMILY, 0, &Found) == FcResultMatch)
    File.Family = Utf8ToString(reinterpret_cast<const char*>(Found));
  int Weight = FC_WEIGHT_REGULAR, Slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(Match, FC_WEIGHT, 0, &Weight);
  FcPatternGetInteger(Match, FC_SLANT, 0, &Slant);
  File.SyntheticBold = Bold && Weight < FC_WEIGHT_DEMIBOLD;
  File.SyntheticItalic = Italic && Slant == FC_SLANT_ROMAN;
  FcPatternDestroy(Match);
  return File;
}

std::unique_ptr<TFace> OpenFace(const TFontFile& File) {
  auto Face = std::make_unique<TFace>();
  Face->File = File;
  // FreeType reads the file through HarfBuzz's mapping: one mapping, its pages resident once.
  Face->Blob = hb_blob_create_from_file_or_fail(File.Path.c_str());
  unsigned Length = 0;
  const char* Data = Face->Blob ? hb_blob_get_data(Face->Blob, &Length) : nullptr;
  if (!Data || FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(Data),
                                  FT_Long(Length), File.Index, &Face->Ft) != 0)
    throw EOutOfResources(u"Cannot open the font file " + Utf8ToString(File.Path));
  Face->Upem = Face->Ft->units_per_EM ? Face->Ft->units_per_EM : 1000;
  const auto* Os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face->Ft, FT_SFNT_OS2));
  if (Os2 && Os2->version != 0xFFFF && Os2->usWinAscent + Os2->usWinDescent > 0) {
    Face->WinAscent = Os2->usWinAscent;
    Face->WinDescent = Os2->usWinDescent;
  } else {
    Face->WinAscent = Face->Ft->ascender;
    Face->WinDescent = -Face->Ft->descender;
  }
  const FT_UInt Count = FT_UInt(Face->Ft->num_glyphs);
  std::vector<FT_Fixed> Raw(Count);
  FT_Get_Advances(Face->Ft, 0, Count, FT_LOAD_NO_SCALE, Raw.data());
  Face->UnitAdvances.assign(Raw.begin(), Raw.end());
  hb_face_t* HbFace = hb_face_create(Face->Blob, unsigned(File.Index));
  Face->Hb = hb_font_create(HbFace);
  hb_face_destroy(HbFace);
  return Face;
}

// A font's outline walked into em units (y up): Sink receives MoveTo, LineTo, QuadTo and CubicTo
// as TOutlineOp names them.
template <class TSink>
struct TOutlineWalk {
  TSink& Sink;
  double Scale;   // font units to em units
  float X(const FT_Vector* V) const { return float(V->x * Scale); }
  float Y(const FT_Vector* V) const { return float(V->y * Scale); }

  static int Move(const FT_Vector* To, void* User) {
    auto* W = static_cast<TOutlineWalk*>(User);
    W->Sink.MoveTo(W->X(To), W->Y(To));
    return 0;
  }
  static int Line(const FT_Vector* To, void* User) {
    auto* W = static_cast<TOutlineWalk*>(User);
    W->Sink.LineTo(W->X(To), W->Y(To));
    return 0;
  }
  static int Conic(const FT_Vector* C, const FT_Vector* To, void* User) {
    auto* W = static_cast<TOutlineWalk*>(User);
    W->Sink.QuadTo(W->X(C), W->Y(C), W->X(To), W->Y(To));
    return 0;
  }
  static int Cubic(const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* User) {
    auto* W = static_cast<TOutlineWalk*>(User);
    W->Sink.CubicTo(W->X(C1), W->Y(C1), W->X(C2), W->Y(C2), W->X(To), W->Y(To));
    return 0;
  }
  void Walk(FT_Outline& Outline) {
    const FT_Outline_Funcs Funcs{Move, Line, Conic, Cubic, 0, 0};
    FT_Outline_Decompose(&Outline, &Funcs, this);
  }
};

// Collects an outline as drawing operations.
struct TOpsSink {
  std::vector<TOutlineOp>& Ops;
  void MoveTo(float X, float Y) { Ops.push_back({TOutlineOp::MoveTo, X, Y, 0, 0, 0, 0}); }
  void LineTo(float X, float Y) { Ops.push_back({TOutlineOp::LineTo, X, Y, 0, 0, 0, 0}); }
  void QuadTo(float X1, float Y1, float X, float Y) { Ops.push_back({TOutlineOp::QuadTo, X1, Y1, X, Y, 0, 0}); }
  void CubicTo(float X1, float Y1, float X2, float Y2, float X, float Y) {
    Ops.push_back({TOutlineOp::CubicTo, X1, Y1, X2, Y2, X, Y});
  }
};

// Loads a glyph's outline in font units; false when it has none.
bool LoadOutline(FT_Face Face, std::uint32_t Glyph) {
  return FT_Load_Glyph(Face, Glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
         Face->glyph->format == FT_GLYPH_FORMAT_OUTLINE;
}

IFontMetrics* TestMetrics = nullptr;

}  // namespace

int IFontMetrics::TextWidth(const TFontRequest& Font, std::u16string_view Text) {
  std::vector<int> Advances;
  CharAdvances(Font, Text, Advances);
  int Sum = 0;
  for (int A : Advances) Sum += A;
  return Sum;
}

struct TFontService::Impl {
  std::unordered_map<std::string, std::unique_ptr<TFace>> FacesByFile;
  std::unordered_map<String, TFace*> FacesByRequest;  // key: lower-case name + style mark
  // What the last request resolved to: text measuring asks for one font many times.
  TFace* LastFace = nullptr;
  double LastEm = 0;
  // The two last requests and what they resolved to, Recent[Latest] the last one: a
  // document's text is measured at its size and shaped at another in turn.
  struct TResolved {
    TFontRequest Request;
    TFace* Face = nullptr;
    double Em = 0;
  };
  TResolved Recent[2];
  int Latest = 0;
  TGlyphRasterizer Rasterizer;   // new glyphs' masks, its buffers reused

  TFace* FaceFor(const String& Name, bool Bold, bool Italic) {
    String Key = LowerCase(Name);
    Key += Bold ? u"|b" : u"|r";
    Key += Italic ? u"i" : u"n";
    auto It = FacesByRequest.find(Key);
    if (It != FacesByRequest.end()) return It->second;
    const TFontFile File = MatchFile(Name, Bold, Italic);
    const std::string FileKey = File.Path + "#" + std::to_string(File.Index) +
                                (File.SyntheticBold ? "b" : "") + (File.SyntheticItalic ? "i" : "");
    auto& Slot = FacesByFile[FileKey];
    if (!Slot) {
      Slot = OpenFace(File);
      Slot->AskedFamily = Name;
      Slot->AskedBold = Bold;
      Slot->AskedItalic = Italic;
    }
    FacesByRequest.emplace(Key, Slot.get());
    return Slot.get();
  }

  // The font that draws Code for Face when Face lacks it: the first of Face's fallback list
  // with the character and embeddable TrueType outlines; nullptr when Face keeps it.
  const TFallback* FallbackOf(TFace& Face, char32_t Code) {
    if (NoFallback(Code)) return nullptr;
    auto [It, Added] = Face.Fallbacks.try_emplace(Code);
    if (!Added) return It->second ? &*It->second : nullptr;
    if (Face.Glyph(Code) != 0) return nullptr;
    if (!Face.FallbackListRead) {
      Face.FallbackListRead = true;
      FcPattern* Pattern = RequestPattern(Face.AskedFamily, Face.AskedBold, Face.AskedItalic);
      FcResult Result = FcResultNoMatch;
      Face.FallbackList = FcFontSort(nullptr, Pattern, FcTrue, nullptr, &Result);
      FcPatternDestroy(Pattern);
    }
    for (int I = 0; Face.FallbackList && I < Face.FallbackList->nfont; ++I) {
      FcPattern* P = Face.FallbackList->fonts[I];
      FcChar8* Format = nullptr;
      FcCharSet* Chars = nullptr;
      FcChar8* Family = nullptr;
      FcBool Outline = FcFalse, Color = FcFalse;
      FcPatternGetBool(P, FC_OUTLINE, 0, &Outline);
      FcPatternGetBool(P, FC_COLOR, 0, &Color);
      if (FcPatternGetString(P, FC_FONTFORMAT, 0, &Format) != FcResultMatch ||
          std::string_view(reinterpret_cast<const char*>(Format)) != "TrueType" || !Outline || Color ||
          FcPatternGetCharSet(P, FC_CHARSET, 0, &Chars) != FcResultMatch ||
          !FcCharSetHasChar(Chars, FcChar32(Code)) ||
          FcPatternGetString(P, FC_FAMILY, 0, &Family) != FcResultMatch)
        continue;
      const String Name = Utf8ToString(reinterpret_cast<const char*>(Family));
      TFace* Found = FaceFor(Name, Face.AskedBold, Face.AskedItalic);
      if (Found == &Face || Found->Glyph(Code) == 0) continue;
      It->second = TFallback{Found, Name};
      return &*It->second;
    }
    return nullptr;
  }

  // The unrounded advance of Code in pixels at em Em: its own glyph's, or its fallback's.
  double Advance(TFace& Face, char32_t Code, double Em) {
    const std::uint32_t Glyph = Face.Glyph(Code);
    if (Glyph != 0) return Face.AdvanceAt(Glyph, Em);
    const TFallback* F = FallbackOf(Face, Code);
    if (!F) return Face.AdvanceAt(0, Em);
    return F->Face->AdvanceAt(F->Face->Glyph(Code), Em);
  }

  double EmOf(const TFace& Face, int Height) const {
    if (Height < 0) return -Height;
    if (Height == 0) return DefaultEmPixels;
    return double(Height) * Face.Upem / (Face.WinAscent + Face.WinDescent);
  }

  // Resolves a request, reusing the last one when it is the same.
  void Select(const TFontRequest& Font) {
    if (LastFace && Font == Recent[Latest].Request) return;
    TResolved& R = Recent[1 - Latest];
    if (!R.Face || !(Font == R.Request)) {
      TFace* Face = FaceFor(Font.Name, Font.Bold, Font.Italic);
      const double Em = EmOf(*Face, Font.Height);
      R.Request = Font;
      R.Face = Face;
      R.Em = Em;
    }
    Latest = 1 - Latest;
    LastFace = R.Face;
    LastEm = R.Em;
  }
};

TFontService& TFontService::Instance() {
  static TFontService Service;
  return Service;
}

TFontService::TFontService() : FImpl(std::make_unique<Impl>()) {}
TFontService::~TFontService() = default;

String TFontService::SubstituteFamily(const String& Family) {
  const String Lower = LowerCase(Family);
  for (const auto& S : Substitutes)
    if (Lower == S.Name) return S.Family;
  return Family;
}

TFontFile TFontService::Resolve(const String& Family, bool Bold, bool Italic) {
  return FImpl->FaceFor(Family, Bold, Italic)->File;
}

double TFontService::EmPixels(const TFontRequest& Font) {
  FImpl->Select(Font);
  return FImpl->LastEm;
}

TTextMetric TFontService::TextMetrics(const TFontRequest& Font) {
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  const double Em = FImpl->LastEm;
  const double Scale = Em / Face.Upem;
  TTextMetric M;
  M.tmAscent = RoundPx(Face.WinAscent * Scale);
  M.tmDescent = RoundPx(Face.WinDescent * Scale);
  M.tmHeight = M.tmAscent + M.tmDescent;
  M.tmInternalLeading = std::max(0, M.tmHeight - RoundPx(Em));
  const auto* Hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(Face.Ft, FT_SFNT_HHEA));
  if (Hhea) {
    const int Gap = Hhea->Line_Gap - ((Face.WinAscent + Face.WinDescent) -
                                      (Hhea->Ascender - Hhea->Descender));
    M.tmExternalLeading = std::max(0, RoundPx(Gap * Scale));
    M.tmMaxCharWidth = RoundPx(Hhea->advance_Width_Max * Scale);
  }
  const auto* Os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face.Ft, FT_SFNT_OS2));
  M.tmWeight = Font.Bold ? 700 : 400;
  M.tmCharSet = ANSI_CHARSET;
  if (Os2 && Os2->version != 0xFFFF) {
    M.tmAveCharWidth = RoundPx(Os2->xAvgCharWidth * Scale);
    if (!Font.Bold && Os2->usWeightClass) M.tmWeight = Os2->usWeightClass;
    if (Os2->ulCodePageRange1 & (1u << 2)) M.tmCharSet = RUSSIAN_CHARSET;
    if (Os2->version >= 2 && Os2->usDefaultChar) M.tmDefaultChar = Char(Os2->usDefaultChar);
  }
  M.tmItalic = Font.Italic;
  return M;
}

// Glyphs are drawn from their unrounded outlines at whole-pixel origins, so the advances are
// the steps between the rounded pen positions: every glyph then lands within half a pixel of
// where its outline puts it, and a text's width is its exact width rounded. Rounding each
// advance by itself would let a run of letters whose widths all round up (Arial's digits and
// "а", "е" at 9 pt) drift by a third of a pixel per letter from the glyphs drawn.
void TFontService::CharAdvances(const TFontRequest& Font, std::u16string_view Text,
                                std::vector<int>& Advances) {
  // The plain path looks for characters that need the layout as it goes: no pass of its own.
  if (TextLayoutForced() && !Text.empty()) {
    Advances = Layout(Font, Text, false)->Advances;
    return;
  }
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  Advances.resize(Text.size());
  double Pen = 0;
  int Previous = 0;
  for (std::size_t I = 0; I < Text.size();) {
    if (UnitNeedsLayout(Text[I])) {
      Advances = Layout(Font, Text, false)->Advances;
      return;
    }
    std::size_t Units = 1;
    const char32_t Code = CodePointAt(Text, I, Units);
    Pen += FImpl->Advance(Face, Code, FImpl->LastEm);
    const int Now = RoundPx(Pen);
    Advances[I] = Now - Previous;
    Previous = Now;
    if (Units == 2) Advances[I + 1] = 0;
    I += Units;
  }
}

int TFontService::TextWidth(const TFontRequest& Font, std::u16string_view Text) {
  const auto LaidOutWidth = [&] {
    int Width = 0;
    for (int A : Layout(Font, Text, false)->Advances) Width += A;
    return Width;
  };
  if (TextLayoutForced() && !Text.empty()) return LaidOutWidth();
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  double Pen = 0;
  for (std::size_t I = 0; I < Text.size();) {
    if (UnitNeedsLayout(Text[I])) return LaidOutWidth();
    std::size_t Units = 1;
    Pen += FImpl->Advance(Face, CodePointAt(Text, I, Units), FImpl->LastEm);
    I += Units;
  }
  return RoundPx(Pen);
}

TOutlineTextMetric TFontService::OutlineTextMetrics(const TFontRequest& Font) {
  TOutlineTextMetric O;
  O.otmTextMetrics = TextMetrics(Font);
  TFace& Face = *FImpl->LastFace;
  const double Scale = FImpl->LastEm / Face.Upem;
  const FT_BBox& Box = Face.Ft->bbox;
  O.otmEMSquare = Face.Upem;
  O.otmrcFontBox = {RoundPx(Box.xMin * Scale), RoundPx(Box.yMax * Scale),
                    RoundPx(Box.xMax * Scale), RoundPx(Box.yMin * Scale)};
  const auto* Os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(Face.Ft, FT_SFNT_OS2));
  if (Os2 && Os2->version != 0xFFFF) {
    O.otmAscent = RoundPx(Os2->sTypoAscender * Scale);
    O.otmDescent = RoundPx(Os2->sTypoDescender * Scale);
    O.otmLineGap = RoundPx(Os2->sTypoLineGap * Scale);
    O.otmsStrikeoutSize = RoundPx(Os2->yStrikeoutSize * Scale);
    O.otmsStrikeoutPosition = RoundPx(Os2->yStrikeoutPosition * Scale);
    O.otmfsType = Os2->fsType;
    if (Os2->version >= 2) O.otmCapHeight = RoundPx(Os2->sCapHeight * Scale);
  }
  if (O.otmCapHeight == 0) O.otmCapHeight = O.otmrcFontBox.Top;
  const auto* Hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(Face.Ft, FT_SFNT_HHEA));
  if (Hhea) {
    O.otmsCharSlopeRise = Hhea->caret_Slope_Rise;
    O.otmsCharSlopeRun = Hhea->caret_Slope_Run;
  }
  const auto* Post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(Face.Ft, FT_SFNT_POST));
  if (Post) {
    O.otmItalicAngle = int(std::lround(Post->italicAngle / 65536.0 * 10));
    O.otmsUnderscoreSize = std::max(1, RoundPx(Post->underlineThickness * Scale));
    O.otmsUnderscorePosition = RoundPx(Post->underlinePosition * Scale);
  }
  return O;
}

double TFontService::Kerning(const TFontRequest& Font, char32_t Left, char32_t Right) {
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  hb_buffer_t* Buffer = hb_buffer_create();
  const std::uint32_t Pair[2] = {Left, Right};
  hb_buffer_add_utf32(Buffer, Pair, 2, 0, 2);
  hb_buffer_set_direction(Buffer, HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(Buffer);
  hb_shape(Face.Hb, Buffer, nullptr, 0);
  unsigned Count = 0;
  const hb_glyph_position_t* Pos = hb_buffer_get_glyph_positions(Buffer, &Count);
  const hb_glyph_info_t* Info = hb_buffer_get_glyph_infos(Buffer, &Count);
  double Shaped = 0, Nominal = 0;
  for (unsigned I = 0; I < Count; ++I) {
    Shaped += Pos[I].x_advance;
    Nominal += Face.UnitAdvances[Info[I].codepoint];
  }
  hb_buffer_destroy(Buffer);
  return (Shaped - Nominal) * FImpl->LastEm / Face.Upem;
}

std::uint32_t TFontService::GlyphIndex(const TFontRequest& Font, char32_t Code) {
  FImpl->Select(Font);
  return FImpl->LastFace->Glyph(Code);
}

bool TFontService::GlyphOutline(const TFontRequest& Font, std::uint32_t Glyph,
                                std::vector<TOutlineOp>& Ops) {
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  auto It = Face.Outlines.find(Glyph);
  if (It == Face.Outlines.end()) {
    std::vector<TOutlineOp> Fresh;
    if (LoadOutline(Face.Ft, Glyph)) {
      TOpsSink Sink{Fresh};
      TOutlineWalk<TOpsSink>{Sink, 1.0 / Face.Upem}.Walk(Face.Ft->glyph->outline);
    }
    It = Face.Outlines.emplace(Glyph, std::move(Fresh)).first;
  }
  Ops = It->second;
  return !Ops.empty();
}

TGlyphMask TFontService::RasterizeGlyph(const TFontRequest& Font, std::uint32_t Glyph, bool Slant) {
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  if (!LoadOutline(Face.Ft, Glyph)) return {};
  // Walked straight from the loaded glyph into the rasteriser, with the very points GlyphOutline
  // gives: no operations to allocate, keep and copy.
  TGlyphRasterizer& Rasterizer = FImpl->Rasterizer;
  Rasterizer.Begin(FImpl->LastEm, Slant);
  TOutlineWalk<TGlyphRasterizer>{Rasterizer, 1.0 / Face.Upem}.Walk(Face.Ft->glyph->outline);
  return Rasterizer.Fill();
}

std::string TFontService::FontData(const TFontRequest& Font) {
  FImpl->Select(Font);
  std::ifstream In(FImpl->LastFace->File.Path, std::ios::binary);
  if (!In) throw EOutOfResources(u"Cannot read the font file " + Utf8ToString(FImpl->LastFace->File.Path));
  return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

std::string TFontService::FontTable(const TFontRequest& Font, std::string_view Tag) {
  if (Tag.size() != 4) return {};
  FImpl->Select(Font);
  const FT_ULong TagValue = FT_MAKE_TAG(Tag[0], Tag[1], Tag[2], Tag[3]);
  FT_ULong Length = 0;
  if (FT_Load_Sfnt_Table(FImpl->LastFace->Ft, TagValue, 0, nullptr, &Length) != 0) return {};
  std::string Data(Length, '\0');
  FT_Load_Sfnt_Table(FImpl->LastFace->Ft, TagValue, 0,
                     reinterpret_cast<FT_Byte*>(Data.data()), &Length);
  return Data;
}

std::string TFontService::SubsetFontData(const TFontRequest& Font,
                                          const std::vector<std::uint32_t>& Glyphs) {
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  hb_subset_input_t* Input = hb_subset_input_create_or_fail();
  if (!Input) return {};
  hb_set_t* Set = hb_subset_input_glyph_set(Input);
  hb_set_add(Set, 0);
  if (Glyphs.empty())
    hb_set_add_range(Set, 0, hb_codepoint_t(Face.Ft->num_glyphs - 1));
  else
    for (std::uint32_t G : Glyphs) hb_set_add(Set, G);
  // Only the glyphs asked for: no characters pull in more through the character map.
  hb_set_clear(hb_subset_input_unicode_set(Input));
  // A document draws glyphs by id: the tables that turn characters into glyphs and place them
  // (the costliest to subset) and device metrics serve no reader of an embedded program.
  hb_set_t* Drop = hb_subset_input_set(Input, HB_SUBSET_SETS_DROP_TABLE_TAG);
  for (const char* Tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "MATH", "kern", "kerx", "morx",
                          "mort", "feat", "trak", "DSIG", "hdmx", "LTSH", "VDMX"})
    hb_set_add(Drop, hb_tag_from_string(Tag, 4));
  hb_subset_input_set_flags(Input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_face_t* Subset = hb_subset_or_fail(hb_font_get_face(Face.Hb), Input);
  hb_subset_input_destroy(Input);
  if (!Subset) return {};
  hb_blob_t* Blob = hb_face_reference_blob(Subset);
  unsigned Length = 0;
  const char* Data = hb_blob_get_data(Blob, &Length);
  std::string Result(Data ? Data : "", Data ? Length : 0);
  hb_blob_destroy(Blob);
  hb_face_destroy(Subset);
  return Result;
}

TFontRequest TFontService::FallbackFor(const TFontRequest& Font, char32_t Code) {
  FImpl->Select(Font);
  const TFallback* F = FImpl->FallbackOf(*FImpl->LastFace, Code);
  if (!F) return Font;
  TFontRequest Result = Font;
  Result.Name = F->Name;
  // The same em: a cell height would give another em in a face of other proportions.
  if (Result.Height >= 0) Result.Height = -std::max(1, RoundPx(FImpl->LastEm));
  return Result;
}

std::vector<TFontService::TFontSpan> TFontService::FallbackSpans(const TFontRequest& Font,
                                                                 std::u16string_view Text) {
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  const double Em = FImpl->LastEm;
  std::vector<TFontSpan> Spans;
  const TFallback* Current = nullptr;
  for (std::size_t I = 0; I < Text.size();) {
    std::size_t Units = 1;
    const char32_t Code = CodePointAt(Text, I, Units);
    const TFallback* F = !Spans.empty() && JoinsPrevious(Code) ? Current : FImpl->FallbackOf(Face, Code);
    // One span per face: each character has its own fallback entry, and letters that join
    // must be shaped together.
    const TFace* SpanFace = F ? F->Face : nullptr;
    if (Spans.empty() || SpanFace != (Current ? Current->Face : nullptr)) {
      TFontRequest Request = Font;
      if (F) {
        Request.Name = F->Name;
        if (Request.Height >= 0) Request.Height = -std::max(1, RoundPx(Em));
      }
      Spans.push_back({int(I), 0, Request});
      Current = F;
    }
    Spans.back().Length += int(Units);
    I += Units;
  }
  return Spans;
}

std::vector<TScriptItem> TFontService::Itemize(std::u16string_view Text, bool RightToLeft) {
  std::vector<TScriptItem> Items;
  if (Text.empty()) return Items;
  UErrorCode Error = U_ZERO_ERROR;
  UBiDi* Bidi = ubidi_openSized(int32_t(Text.size()), 0, &Error);
  ubidi_setPara(Bidi, Text.data(), int32_t(Text.size()), RightToLeft ? 1 : 0, nullptr, &Error);
  if (U_FAILURE(Error)) {
    ubidi_close(Bidi);
    Items.push_back({0, int(Text.size()), RightToLeft ? 1 : 0});
    return Items;
  }
  for (int32_t Pos = 0; Pos < int32_t(Text.size());) {
    int32_t Limit = 0;
    UBiDiLevel Level = 0;
    ubidi_getLogicalRun(Bidi, Pos, &Limit, &Level);
    Items.push_back({Pos, Limit - Pos, Level});
    Pos = Limit;
  }
  ubidi_close(Bidi);
  return Items;
}

std::vector<int> TFontService::VisualOrder(const std::vector<TScriptItem>& Items) {
  std::vector<UBiDiLevel> Levels;
  for (const auto& Item : Items) Levels.push_back(UBiDiLevel(Item.BidiLevel));
  std::vector<int32_t> Map(Items.size());
  if (!Items.empty()) ubidi_reorderVisual(Levels.data(), int32_t(Levels.size()), Map.data());
  return std::vector<int>(Map.begin(), Map.end());
}

std::vector<TShapedGlyph> TFontService::Shape(const TFontRequest& Font, std::u16string_view Text,
                                              bool RightToLeft, bool Kerning) {
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  const double Scale = FImpl->LastEm / Face.Upem;
  hb_buffer_t* Buffer = hb_buffer_create();
  hb_buffer_add_utf16(Buffer, reinterpret_cast<const std::uint16_t*>(Text.data()),
                      int(Text.size()), 0, int(Text.size()));
  hb_buffer_set_direction(Buffer, RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(Buffer);
  const hb_feature_t NoKerning{HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END};
  hb_shape(Face.Hb, Buffer, Kerning ? nullptr : &NoKerning, Kerning ? 0 : 1);
  unsigned Count = 0;
  const hb_glyph_info_t* Info = hb_buffer_get_glyph_infos(Buffer, &Count);
  const hb_glyph_position_t* Pos = hb_buffer_get_glyph_positions(Buffer, &Count);
  std::vector<TShapedGlyph> Glyphs(Count);
  for (unsigned I = 0; I < Count; ++I) {
    const int Cluster = int(Info[I].cluster);
    Glyphs[I] = {Info[I].codepoint, Cluster, Pos[I].x_advance * Scale, Pos[I].x_offset * Scale,
                 Pos[I].y_offset * Scale};
    // Shaping hides a soft hyphen (an empty glyph, no advance); the plain path draws it as the
    // font's own glyph at its advance, and a text must measure and draw alike either way.
    if (Text[std::size_t(Cluster)] == u'\u00AD') {
      const TFace::TNominal& N = Face.Nominal(u'\u00AD');
      if (N.Glyph != 0) Glyphs[I] = {N.Glyph, Cluster, N.Advance * Scale, 0, 0};
    }
  }
  hb_buffer_destroy(Buffer);
  return Glyphs;
}

bool TFontService::NominalGlyphs(const TFontRequest& Font, std::u16string_view Text,
                                 std::vector<TShapedGlyph>& Out) {
  // Shaping's script is the first one not common to all scripts (as HarfBuzz guesses it).
  hb_unicode_funcs_t* Unicode = hb_unicode_funcs_get_default();
  hb_script_t Script = HB_SCRIPT_INVALID;
  for (char16_t C : Text) {
    if (!PlainUnit(C)) return false;
    if (Script != HB_SCRIPT_INVALID) continue;
    const hb_script_t S = hb_unicode_script(Unicode, C);
    if (S != HB_SCRIPT_COMMON && S != HB_SCRIPT_INHERITED && S != HB_SCRIPT_UNKNOWN) Script = S;
  }
  FImpl->Select(Font);
  TFace& Face = *FImpl->LastFace;
  const std::vector<bool>* Starts = Face.SubstitutionStartsFor(Script);
  if (!Starts) return false;
  const double Scale = FImpl->LastEm / Face.Upem;
  Out.resize(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const TFace::TNominal& N = Face.Nominal(Text[I]);
    if (N.Glyph == 0 || (N.Glyph < Starts->size() && (*Starts)[N.Glyph])) return false;
    Out[I] = {N.Glyph, int(I), N.Advance * Scale, 0, 0};
  }
  return true;
}

IFontMetrics& FontMetrics() {
  if (TestMetrics) return *TestMetrics;
  return TFontService::Instance();
}

IFontMetrics* SetFontMetricsForTests(IFontMetrics* Metrics) {
  IFontMetrics* Previous = TestMetrics;
  TestMetrics = Metrics;
  return Previous;
}

TFixedFontMetrics::TFixedFontMetrics(int CharWidth, int LineHeight, int SpaceWidth)
    : FCharWidth(CharWidth), FLineHeight(LineHeight), FSpaceWidth(SpaceWidth) {}

TTextMetric TFixedFontMetrics::TextMetrics(const TFontRequest& Font) {
  TTextMetric M;
  M.tmHeight = FLineHeight;
  M.tmDescent = FLineHeight / 4;
  M.tmAscent = FLineHeight - M.tmDescent;
  M.tmAveCharWidth = FCharWidth;
  M.tmMaxCharWidth = FCharWidth;
  M.tmWeight = Font.Bold ? 700 : 400;
  M.tmItalic = Font.Italic;
  return M;
}

void TFixedFontMetrics::CharAdvances(const TFontRequest&, std::u16string_view Text,
                                     std::vector<int>& Advances) {
  Advances.resize(Text.size());
  for (std::size_t I = 0; I < Text.size(); ++I) {
    const Char C = Text[I];
    if (C >= 0xDC00 && C < 0xE000 && I > 0 && Text[I - 1] >= 0xD800 && Text[I - 1] < 0xDC00)
      Advances[I] = 0;
    else
      Advances[I] = C == u' ' ? FSpaceWidth : FCharWidth;
  }
}
