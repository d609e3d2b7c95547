// CaretStops.h - where the caret may stand on one line of an edit, left to right on the screen.
//
// Between every two clusters of a laid-out line, and at both ends, the caret has one place; each
// place shows one logical position of the text. Inside one direction that is the position
// between the two clusters. Where a left-to-right and a right-to-left run meet, the two edges of
// the boundary name different positions (the end of one run, the start of the other), and some
// position would be shown twice while a place next to it shows none; the places are matched to
// positions one to one instead (each position at the leading edge of its character or the
// trailing edge of the one before), so the arrow keys can walk the places one by one and every
// place shows the caret where the text will change. Plain text (one glyph per character in
// stored order) has a place before every character and at the end, surrogate pairs kept whole.
#pragma once

#include <vector>

#include "platform/graphics/Canvas.h"

struct TCaretStop {
  int Index = 0;   // the logical position in the text (0..size)
  int X = 0;       // pixels from the text's left edge
};

// The caret places of Text in Canvas's font, left to right; RightToLeft makes the paragraph
// right to left.
std::vector<TCaretStop> CaretStopsOfText(TCanvas* Canvas, const String& Text, bool RightToLeft);

// The place in Stops that shows position Index, or -1 (a position inside a cluster).
int CaretStopOf(const std::vector<TCaretStop>& Stops, int Index);

// The positions of Text as they stand on the screen, left to right: every character's cell and,
// where its caret place is, the position after the last character (Text.size()). Plain text
// stands in stored order.
std::vector<int> CharCellsOfText(TCanvas* Canvas, const String& Text, bool RightToLeft);
