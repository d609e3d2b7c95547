// BoxTextWrap.cpp - break opportunities inside the words too wide for a message box.
#include "platform/controls/BoxTextWrap_p.h"

#include <QTextBoundaryFinder>

namespace {

constexpr QChar ZeroWidthSpace(0x200B);

// The word with a zero-width space at each boundary between its characters (grapheme clusters:
// a letter keeps its marks, a surrogate pair stays whole).
QString BreakableWord(const QString& Word) {
  QString Out;
  Out.reserve(Word.size() * 2);
  QTextBoundaryFinder Finder(QTextBoundaryFinder::Grapheme, Word);
  qsizetype From = 0;
  for (qsizetype At = Finder.toNextBoundary(); At > 0; At = Finder.toNextBoundary()) {
    if (From > 0) Out += ZeroWidthSpace;
    Out += Word.mid(From, At - From);
    From = At;
  }
  return Out;
}

}  // namespace

QString WrappedBoxText(const QString& Text, const QFontMetrics& Metrics, int Limit) {
  QString Out;
  Out.reserve(Text.size());
  qsizetype I = 0;
  while (I < Text.size()) {
    qsizetype End = I;
    const bool Space = Text[I].isSpace();
    while (End < Text.size() && Text[End].isSpace() == Space) ++End;
    const QString Run = Text.mid(I, End - I);
    Out += !Space && Metrics.horizontalAdvance(Run) > Limit ? BreakableWord(Run) : Run;
    I = End;
  }
  return Out;
}
