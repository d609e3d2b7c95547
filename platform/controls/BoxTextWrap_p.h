// BoxTextWrap_p.h - a message box's text wrapped to fit the screen, also where it has no space.
#pragma once

#include <QFontMetrics>
#include <QString>

// Text with a break opportunity (a zero-width space) between the characters of every word
// wider than Limit pixels in Metrics, so that such a word wraps inside itself; a word of
// digits pasted where a number was wanted spreads no box across the screen. Spaces, line ends
// and the shorter words are kept as they are.
QString WrappedBoxText(const QString& Text, const QFontMetrics& Metrics, int Limit);
