// LineLayout.h - a line of text laid out for drawing: bidi runs, shaped glyphs, visual order.
//
// Most text the program draws (Latin and Cyrillic names, numbers, dates) is one glyph per
// character in stored order, and the canvas draws it so, straight from the character map. Text
// with a right-to-left script, combining marks or a script whose letters join goes through the
// font service's layout instead: the ICU bidi split into runs of one direction, each run shaped
// by HarfBuzz (in the fallback font for characters the face lacks), and the runs placed in
// visual order. NeedsLayout decides between the two; SetTextLayoutForTests forces the layout on
// every text, so tests can show both ways give the same glyphs for plain text.
//
// A layout is made of clusters: the characters HarfBuzz draws as one unit (a letter and its
// marks, a lam-alef ligature), each with its glyphs. The width of a cluster is the whole-pixel
// advance of its first character (the others have 0), so the advances the measuring calls give
// add up, in logical order, to what is drawn; a caller's own advances (ExtTextOut's Dx, a
// scaled recording) widen or narrow the clusters they fall on.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/graphics/FontService.h"

struct TLineLayout {
  struct TGlyph {
    std::uint32_t Id = 0;
    int Font = 0;        // index into Fonts
    double X = 0;        // pixels from the cluster's left edge to the glyph's origin
    double Y = 0;        // pixels above the baseline (a mark raised over its letter)
  };
  struct TCluster {
    int Start = 0;       // UTF-16 units of the text
    int Length = 0;
    int FirstGlyph = 0;
    int GlyphCount = 0;
    bool RightToLeft = false;
  };

  std::vector<TFontRequest> Fonts;   // the request, then the fallbacks the text needed
  std::vector<TCluster> Clusters;    // left to right on the screen
  std::vector<TGlyph> Glyphs;        // by cluster, left to right
  std::vector<int> Advances;         // one per UTF-16 unit, in logical order
  bool RightToLeft = false;          // the paragraph's direction

  // --- positions in pixels from the text's left edge, with Advances given per unit in logical
  // order (the layout's own or the caller's)
  // The left edge of each cluster, in the order of Clusters.
  std::vector<int> ClusterLefts(std::span<const int> Advances) const;
  // The caret before logical character Index: the leading edge of its cluster (the left one
  // in a left-to-right run, the right one in a right-to-left run); at the end, the trailing
  // edge of the last character.
  int CaretX(int Index, std::span<const int> Advances) const;
  // The caret position (0..length) nearest X: the edge of the cluster under X that X is nearer.
  int IndexAtX(int X, std::span<const int> Advances) const;
  // The pieces of the line, left to right as (left, right), that the logical range [From, To)
  // covers: one piece in a single direction, more where runs of both meet.
  std::vector<std::pair<int, int>> RangeSpans(int From, int To, std::span<const int> Advances) const;
};

// A UTF-16 unit that needs the layout: combining marks, the right-to-left and joining scripts
// from Hebrew to Mongolian, the bidi controls and joiners, combining half marks, the
// presentation forms, and the high halves of the right-to-left scripts beyond the first plane.
// Greek, Cyrillic, Armenian and the punctuation a Russian text uses stay on the plain path.
inline bool UnitNeedsLayout(char16_t C) {
  if (C < 0x0300) return false;
  if (C < 0x0370) return true;
  if (C < 0x0590) return false;
  if (C < 0x1900) return true;
  if (C >= 0x200C && C <= 0x200F) return true;
  if (C >= 0x202A && C <= 0x202E) return true;
  if (C >= 0x2066 && C <= 0x2069) return true;
  if (C >= 0xFB1D && C <= 0xFDFF) return true;
  if (C >= 0xFE20 && C <= 0xFE2F) return true;
  if (C >= 0xFE70 && C <= 0xFEFE) return true;
  return C == 0xD802 || C == 0xD803 || C == 0xD83A || C == 0xD83B;
}

// True when Text must be laid out rather than drawn one glyph per character: it holds a
// right-to-left or joining script, combining marks or a bidi control, or the paragraph reads
// right to left.
bool NeedsLayout(std::u16string_view Text, bool RightToLeft);

// for tests
// Lays out every text, plain ones too (the way a fast path is checked against the general one).
void SetTextLayoutForTests(bool Always);
bool TextLayoutForced();
