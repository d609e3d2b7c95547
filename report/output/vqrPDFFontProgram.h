// vqrPDFFontProgram.h - the program a PDF embeds for a whole TrueType font.
//
// A page shows glyph ids placed by the document's own widths, so a reader draws a glyph from its
// outline and hinting alone: every table it renders with is copied byte for byte, and every glyph
// stays usable. What only text layout reads (substitutions, positioning, kerning, baselines) and
// the glyph names are left out: they are a third of a common font file. The program is made and
// deflated once per process for each font file; exports share it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

class TvqrPDFFontProgram {
public:
  explicit TvqrPDFFontProgram(std::string Data) : FData(std::move(Data)) {}
  const std::string& Data() const { return FData; }
  // The program in zlib's format, deflated at the highest level on first use.
  const std::string& Deflated() const;

private:
  std::string FData;
  mutable std::string FDeflated;
};

// Face Index of the sfnt file Data (a font, or a collection of fonts) as a standalone TrueType
// font without the layout tables and glyph names; empty when Data is no TrueType face of that
// index (outlines in CFF, a damaged table directory).
std::string WholeFontProgram(std::string_view Data, int Index);

// Whether Program is an OpenType font whose outlines are in CFF (an sfnt tagged "OTTO"): a PDF
// embeds it as an OpenType font program under a CID font of type 0, not as TrueType.
inline bool IsOpenTypeCffProgram(std::string_view Program) {
  return Program.substr(0, 4) == "OTTO";
}

// The program Make gives for face Index of the font file Path, made once per process (and again
// when the file changes).
std::shared_ptr<const TvqrPDFFontProgram> SharedFontProgram(
    const std::string& Path, int Index, const std::function<std::string()>& Make);
