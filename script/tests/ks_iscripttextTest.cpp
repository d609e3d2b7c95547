// ks_iscripttextTest.cpp - a script's source text: set whole, read and edited as lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/tests/ks_TestHost.h"

namespace {

// The lines of a text: split at each line feed, one carriage return dropped from a line's end.
std::vector<String> SplitLines(const String& Text) {
  std::vector<String> Lines;
  size_t From = 0;
  while (true) {
    size_t E = Text.find(u'\n', From);
    String L = Text.substr(From, E == String::npos ? String::npos : E - From);
    if (!L.empty() && L.back() == u'\r') L.pop_back();
    Lines.push_back(L);
    if (E == String::npos) return Lines;
    From = E + 1;
  }
}

// What a compile gives: the output or the error with its position, and the executable lines
// (with Lines set, of a first compile: a script keeps those of earlier ones).
std::string Outcome(TksTestHost& H, bool Lines = true) {
  std::string R;
  H.Output.clear();
  if (H.Script->Compile()) {
    H.Script->Execute();
    R = StringToUtf8(H.Output);
  } else {
    R = "error " + StringToUtf8(H.Script->ErrorPos()) + ": " + StringToUtf8(H.Script->ErrorMsg());
  }
  if (!Lines) return R;
  R += " | lines";
  for (int Line = 1; Line <= 8; ++Line)
    if (H.Script->IsExecutableLine(Line, String())) R += " " + std::to_string(Line);
  return R;
}

}  // namespace

// A text set whole compiles as its lines given one by one would, and reads back as those lines,
// whatever its line ends: LF, CR LF, a lone CR inside a line or at the text's end, CR CR LF,
// a last line with or without its end, and no text at all.
TEST(ksScriptText, SetTextCompilesAndReadsAsItsLines) {
  const char16_t* kTexts[] = {
      u"begin\nOut(1);\r\n\r\n  Out(2)\nend.",
      u"begin\r\n  Out(1);\r  Out(2)\r\nend.\r\n",
      u"begin\r\r\n  Out(3)\r\r\nend.\r",
      u"begin\n\n  Out(4) +\r\nend.\n",
      u"begin Out(5) end.\r",
      u"\r\n\n begin Out(6); Out('a' + 1) end.",
      u"begin\n  Out(7);\r\n\n\r\n  Out(8);\n    Out('b' * 2)\nend.",
      u"begin\r\n\n  Out(9);\r  Out(10)\n\n  Out(11) Out(12)\r\nend.",
      u"\r",
      u"",
  };
  for (const char16_t* Text : kTexts) {
    SCOPED_TRACE(StringToUtf8(Text));
    TksTestHost Whole, ByLines;
    Whole.Script->SetText(Text);
    ByLines.Script->SetLines(SplitLines(Text));
    EXPECT_EQ(Outcome(Whole), Outcome(ByLines));
    EXPECT_EQ(Whole.Script->Lines(), SplitLines(Text));
    EXPECT_EQ(Outcome(Whole, false), Outcome(ByLines, false)) << "after the lines were read";
  }
}

// The lines are the script's own: an edit through Lines() is what compiles next, and a later
// SetText or SetLines replaces them.
TEST(ksScriptText, LinesEditedAfterSetTextAreCompiled) {
  const String kText = u"begin\r\n  Out(1)\r\nend.";
  TksTestHost Edited;
  Edited.Script->SetText(kText);
  Edited.Script->Lines()[1] = u"  Out(2);";
  Edited.Script->Lines().insert(Edited.Script->Lines().begin() + 2, u"  Out(3)");
  EXPECT_EQ(Outcome(Edited), "2 3 | lines 2 3");

  TksTestHost SetAgain;
  SetAgain.Script->SetText(kText);
  SetAgain.Script->Lines()[1] = u"  Out(2)";
  SetAgain.Script->SetText(u"begin Out(4) end.");
  EXPECT_EQ(Outcome(SetAgain), "4 | lines 1");

  TksTestHost ByLines;
  ByLines.Script->SetText(kText);
  ByLines.Script->SetLines({u"begin", u"Out(5)", u"end."});
  EXPECT_EQ(Outcome(ByLines), "5 | lines 2");
  EXPECT_EQ(ByLines.Script->Lines().size(), 3u);
}
