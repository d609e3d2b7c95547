// PdfFontProgram.cpp - fuzz target: font file bytes (a TrueType font or a collection) made into
// the whole-font program the PDF export embeds, for its first two faces. A program made must be
// a font the same code reads back unchanged.
#include <stdexcept>

#include "fuzz/FuzzTarget.h"
#include "report/output/vqrPDFFontProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  return FuzzRun([&] {
    for (int Index : {0, 1}) {
      const std::string Program = WholeFontProgram(FuzzBytes(Data, Size), Index);
      if (!Program.empty() && WholeFontProgram(Program, 0) != Program)
        throw std::logic_error("a whole-font program does not read back as itself");
    }
  });
}
