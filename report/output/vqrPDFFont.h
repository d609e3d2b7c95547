// vqrPDFFont.h - TvqrPDFFont, one font (name and style) of a PDF document: it shapes text into
// glyph ids at a fixed em of 1000 pixels, remembers every glyph used with its advance and the
// text it stands for, and supplies the metrics and the font file (whole or a subset).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/graphics/FontService.h"
#include "platform/rtl/Types.h"

class TFont;
class TvqrPDFFontProgram;

class TvqrPDFFont {
public:
  // Measures Font's family and style; its size and colour play no part.
  explicit TvqrPDFFont(TFont* Font);
  ~TvqrPDFFont();
  TvqrPDFFont(const TvqrPDFFont&) = delete;
  TvqrPDFFont& operator=(const TvqrPDFFont&) = delete;

  // True when this font stands for Font: the same name (case-sensitive) and style.
  bool Matches(TFont* Font) const;

  // Where a text's glyphs change font: from glyph At on, Font draws them (this font, or the
  // fallback font of characters this one lacks).
  struct TFontChange {
    std::size_t At = 0;
    TvqrPDFFont* Font = nullptr;
    friend bool operator==(const TFontChange&, const TFontChange&) = default;
  };
  // The font that draws the characters this one lacks, by the family the font service names
  // for them; without one such characters get glyph 0 of this font.
  using TFallbackSource = std::function<TvqrPDFFont*(const String& Family)>;
  void SetFallbackSource(TFallbackSource Source) { FFallbackSource = std::move(Source); }

  // Glyphs [First, First + Count) of a text, one cluster, whose text map does not give the
  // cluster's characters (a letter with its marks, a ligature read right to left, a glyph the
  // map gives another text): the page writes Text for them as their actual text.
  struct TActualText {
    std::size_t First = 0, Count = 0;
    std::u16string Text;
    friend bool operator==(const TActualText&, const TActualText&) = default;
  };

  // The glyph ids of Str in visual order (one 16-bit id each), recording new glyphs in the font
  // that draws them; Advances receives each glyph's advance in 1/1000 em, Changes the changes
  // of font (none when this font draws every glyph) and Texts the clusters needing their
  // actual text, in glyph order, when not null. A text shaped before is not shaped again:
  // recording the same glyphs a second time changes nothing. The list stays valid until the
  // next call.
  const std::vector<std::uint16_t>& RemapString(std::u16string_view Str, bool RTL,
                                                std::vector<double>* Advances = nullptr,
                                                std::vector<TFontChange>* Changes = nullptr,
                                                std::vector<TActualText>* Texts = nullptr);

  // The PDF name of the family actually resolved, with ",Bold", ",Italic" or ",BoldItalic";
  // "#", blanks and delimiters and every byte outside 0x21-0x7E written as "#" and two hex digits.
  std::string GetFontName() const;
  // A six-letter tag derived from the glyphs used, for the name of a subset ("ABCDEF").
  std::string SubsetTag() const;
  // The font file with only the glyphs used, ids kept.
  std::string SubsetFile();
  // The whole face's program, shared by every font drawn from the same file (WholeFontProgram,
  // or for a face in CFF a standalone file of every glyph).
  std::shared_ptr<const TvqrPDFFontProgram> WholeFile();
  // The file and face this font draws from.
  const TFontFile& File() const { return FFile; }

  const TOutlineTextMetric& Metrics() const { return FMetrics; }
  // The glyph the font's character map gives Code (0 when it has none).
  std::uint16_t NominalGlyph(char32_t Code) const;
  // A used glyph's width in the font's width list (thousandths of the font size), 0 for others.
  int GlyphWidth(std::uint16_t Glyph) const;
  const String& Family() const { return FFile.Family; }

  // Glyphs in order of first use, with their advances and the UTF-16 text each stands for
  // (empty: no mapping, e.g. glyph 0 or a glyph whose characters another glyph carries).
  struct TUsedGlyph {
    std::uint16_t Id = 0;
    int Width = 0;
    std::u16string Text;
    bool Fallback = false;   // Text is the default character, to be replaced by a real mapping
  };
  const std::vector<TUsedGlyph>& UsedGlyphs() const { return FUsed; }

  // The resource name "/F" + index, and the Type0 object's number once a page reserved it.
  std::string Name;
  int Reference = 0;
  bool Saved = false;

private:
  void Record(std::uint16_t Glyph, double Advance, std::u16string_view Text, bool Fallback);
  bool IsUsed(std::uint16_t Glyph) const;
  // The glyph has no outline (a space, the empty glyph shaping puts for an invisible character).
  bool IsBlank(std::uint16_t Glyph);
  double OwnAdvance(std::uint16_t Glyph, std::u16string_view ClusterText, bool RTL, double InPlace);
  // Texts already shaped (the key starts with 'L' or 'R' for the reading order): report texts
  // repeat (prices, kinds, headers), and shaping is most of a text's cost.
  struct TShaped {
    std::vector<std::uint16_t> Glyphs;
    std::vector<double> Advances;
    std::vector<TFontChange> Changes;
    std::vector<TActualText> Texts;
    bool Nominal = false;   // some advances are nominal, kerning left out
  };
  // Nominal: a run no substitution reaches may take its nominal glyphs without shaping (the
  // glyphs shaping gives, without kerning in the advances).
  void Shape(std::u16string_view Str, bool RTL, bool Nominal, TShaped& Out);
  // One item (a run of one bidi level) shaped, each span of characters this font lacks in
  // its fallback font, the glyphs appended to Out.
  void ShapeItem(std::u16string_view Run, bool RTL, bool Nominal, TShaped& Out);
  // One run of one bidi level shaped in this font, its glyphs recorded here and appended to Out.
  void ShapeRun(std::u16string_view Run, bool RTL, bool Nominal, TShaped& Out);
  std::vector<TShapedGlyph> FRunGlyphs;   // ShapeRun's nominal glyphs, reused
  // Records the glyphs of one cluster, appends them to Out and notes the cluster's actual text
  // when the text map will not give it back.
  void RecordCluster(const std::vector<const TShapedGlyph*>& Glyphs, std::u16string_view ClusterText,
                     bool RTL, TShaped& Out);
  // Notes that Font draws Out's glyphs from At on.
  void NoteFont(TShaped& Out, std::size_t At, TvqrPDFFont* Font);
  TFallbackSource FFallbackSource;
  struct TKeyHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view Key) const {
      return std::hash<std::u16string_view>()(Key);
    }
  };
  std::unordered_map<std::u16string, TShaped, TKeyHash, std::equal_to<>> FShaped;
  std::u16string FKey;   // the look-up key, built in place
  // Shape's working lists, kept between texts: a run's cluster starts and which were met.
  std::vector<int> FClusterStarts;
  std::vector<bool> FClusterSeen;

  String FSourceName;
  TFontStyles FSourceStyle;
  TFontRequest FRequest;
  TFontFile FFile;
  TOutlineTextMetric FMetrics;
  std::vector<TUsedGlyph> FUsed;
  std::vector<std::uint32_t> FIndex;   // by glyph id: the place in FUsed, or all ones
  std::vector<int> FNextStart;         // Shape's per-cluster work space, reused
};

// Four upper-case hex digits per 16-bit unit, no separators.
std::string HexOfUnicodeText(std::u16string_view Text);
void AppendHexOfUnicodeText(std::string& Out, std::u16string_view Text);
std::string HexOfGlyphs(const std::vector<std::uint16_t>& Glyphs);
