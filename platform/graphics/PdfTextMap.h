// PdfTextMap.h - the text maps (ToUnicode) of PDF fonts, by which a reader turns glyphs back
// into characters: their entries written as readers take them, and the maps of a finished PDF
// completed with the characters its writer could not map back itself.
//
// Both PDF writers of the program meet here: the report's PDF export writes its maps with
// PdfBfCharBlocks; the printed job, which Qt's PDF writer makes, gets the glyphs that writer
// cannot map (those of characters outside the basic plane: its reverse character map stops
// at U+FFFF) added from a log of what was drawn (TPdfTextLog).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One glyph's entry: its code in the font (the CID) and the characters it stands for.
struct TPdfTextMapEntry {
  std::uint16_t Code = 0;
  std::u16string Text;
};

// The entries as "n beginbfchar" ... "endbfchar" blocks of at most 100 entries each, every line
// ended by Eol; code and characters as upper-case hexadecimal UTF-16 (a pair for a character
// outside the basic plane).
std::string PdfBfCharBlocks(const std::vector<TPdfTextMapEntry>& Entries, std::string_view Eol);

// What was drawn on a PDF writer that numbers each face's glyphs in the order of their first
// use, glyph 0 first (Qt's), with the characters of the glyphs it cannot map back.
class TPdfTextLog {
public:
  // A face's character map: the glyph of a character, 0 when it has none.
  using TGlyphOf = std::function<std::uint32_t(char32_t)>;

  // Glyph drawn in Face (named Name, the PostScript name the writer gives the font); Text:
  // the characters it stands for when the writer cannot map it back (else empty).
  void Drawn(const std::string& Face, const std::string& Name, const TGlyphOf& GlyphOf,
             std::uint32_t Glyph, std::u16string_view Text);
  bool Empty() const { return FFaces.empty(); }
  // Pdf with each font's text map completed: a glyph the map lacks gets the characters
  // logged for it. A map that cannot be told apart, or that is compressed, stays as it is.
  std::string Complete(const std::string& Pdf) const;

  struct TFace {
    std::string Name;
    TGlyphOf GlyphOf;
    std::vector<std::uint32_t> Order{0};
    std::map<std::uint32_t, std::size_t> Number{{0, 0}};
    std::map<std::uint32_t, std::u16string> Texts;
  };

private:
  std::map<std::string, TFace> FFaces;
};
