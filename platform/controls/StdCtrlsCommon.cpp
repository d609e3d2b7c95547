// StdCtrlsCommon.cpp - the helpers the standard controls share: clipboard text,
// accelerators, and the registration of the unit's classes.
#include "platform/controls/StdCtrls_p.h"

#include "platform/graphics/LineLayout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/classes/TypeRegistry.h"
#include "platform/controls/CaretStops.h"
#include "platform/controls/Clipboard.h"
#include "platform/controls/Controls_p.h"
#include "platform/controls/StdCtrls.h"
#include "platform/graphics/WinDraw.h"
#include "platform/rtl/SysUtils.h"

// Both clipboard helpers only forward to the object Clipboard() returns.
String ClipboardText() { return Clipboard()->AsText(); }

void SetClipboardText(const String& Value) { Clipboard()->SetAsText(Value); }

int CharIndexAtX(TCanvas* Canvas, const String& Text, int X, bool RightToLeft) {
  if (NeedsLayout(Text, RightToLeft)) {
    // The place nearest X, so a click puts the caret where the arrow keys would show it.
    const std::vector<TCaretStop> Stops = CaretStopsOfText(Canvas, Text, RightToLeft);
    // min_element keeps the first of equally near stops, so ties go to the stop listed earlier.
    const auto Nearest = std::min_element(Stops.begin(), Stops.end(), [&](const TCaretStop& A, const TCaretStop& B) {
      return std::abs(A.X - X) < std::abs(B.X - X);
    });
    // An empty stop list gives position 0.
    return Nearest == Stops.end() ? 0 : Nearest->Index;
  }
  std::vector<int> Extents;
  GetTextExtentExPoint(Canvas, Text, 0, nullptr, &Extents);
  // Position 0 has its edge at x 0, so it starts with distance |X|. A later position replaces it
  // only when strictly nearer, which keeps the first of equal ties.
  int Best = 0, BestDistance = std::abs(X);
  for (size_t I = 0; I < Extents.size(); ++I) {
    // Never between the two halves of a surrogate pair.
    if (I + 1 < Text.size() && Text[I] >= 0xD800 && Text[I] < 0xDC00 && Text[I + 1] >= 0xDC00 &&
        Text[I + 1] < 0xE000)
      continue;
    const int D = std::abs(Extents[I] - X);
    if (D < BestDistance) {
      // Extents[I] is the width of the first I+1 characters, which is the left edge of position
      // I+1. With extents 7, 14 and X = 10, position 1 is 3 away and position 2 is 4 away, so the
      // result is 1.
      Best = int(I + 1);
      BestDistance = D;
    }
  }
  return Best;
}

int CaretXInText(TCanvas* Canvas, const String& Text, int Index, bool RightToLeft) {
  if (NeedsLayout(Text, RightToLeft)) {
    const std::vector<TCaretStop> Stops = CaretStopsOfText(Canvas, Text, RightToLeft);
    // A negative result means Index is not a caret stop, so the layout measures it instead.
    const int Stop = CaretStopOf(Stops, Index);
    if (Stop >= 0) return Stops[size_t(Stop)].X;
    // Inside a cluster (a ligature): the layout's share of it.
    const auto Layout = TFontService::Instance().Layout(Canvas->DeviceFont().Request, Text, RightToLeft);
    return Layout->CaretX(Index, Layout->Advances);
  }
  // Plain text: the width of the first Index characters, and 0 for Index 0 or below.
  return Index <= 0 ? 0 : Canvas->TextWidth(Text.substr(0, size_t(Index)));
}

void PaintTextWithSelection(TCanvas* Canvas, const String& Text, int X, int Y, int Height, int From,
                            int To, TColor TextColor, bool RightToLeft) {
  // The same options are reused for the clipped redraws, so each piece lines up with the first
  // pass.
  const unsigned Options = RightToLeft ? unsigned(ETO_RTLREADING) : 0u;
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->Font()->SetColor(TextColor);
  Canvas->ExtTextOut(X, Y, Options, nullptr, Text);
  // After clamping to the text, an empty or reversed range leaves only the plain drawing.
  From = std::max(From, 0);
  To = std::min(To, int(Text.size()));
  if (From >= To) return;
  // Highlight leaves the highlight-text font colour and a clear brush behind it. The next draw
  // then shows on the filled band, and the brush is clear on return.
  const auto Highlight = [&](int Left, int Right) {
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clHighlight);
    Canvas->FillRect(Rect(Left, Y, Right, Y + Height));
    Canvas->Font()->SetColor(clHighlightText);
    Canvas->Brush()->SetStyle(bsClear);
  };
  if (!NeedsLayout(Text, RightToLeft)) {
    const int X1 = X + CaretXInText(Canvas, Text, From), X2 = X + CaretXInText(Canvas, Text, To);
    Highlight(X1, X2);
    Canvas->TextOut(X1, Y, Text.substr(size_t(From), size_t(To - From)));
    return;
  }
  // The whole line again, in the highlight colour, clipped to each piece of the range: joined
  // letters keep their forms across the selection's edges.
  const auto Layout = TFontService::Instance().Layout(Canvas->DeviceFont().Request, Text, RightToLeft);
  // Each span is an offset from the line's start. A selection crossing direction runs can yield
  // several spans.
  for (const auto& [Left, Right] : Layout->RangeSpans(From, To, Layout->Advances)) {
    Highlight(X + Left, X + Right);
    const TRect Piece = Rect(X + Left, Y, X + Right, Y + Height);
    Canvas->ExtTextOut(X, Y, Options | ETO_CLIPPED, &Piece, Text);
  }
}

namespace {
// The accelerator character of a caption ("&Ok" -> 'O'), or 0.
Char AccelCharOf(const String& Caption) {
  // The loop ends before the last character, so a trailing '&' has no accelerator. "&&" is skipped
  // as a literal ampersand: "A&&B" gives 0, and "&&&x" gives 'x'.
  for (size_t I = 0; I + 1 < Caption.size(); ++I) {
    if (Caption[I] != u'&') continue;
    if (Caption[I + 1] == u'&') {
      ++I;
      continue;
    }
    return Caption[I + 1];
  }
  return 0;
}
}  // namespace

bool IsAccel(Char C, const String& Caption) {
  const Char A = AccelCharOf(Caption);
  // A zero accelerator never matches. Otherwise both characters are upper-cased as one-character
  // strings, so 'o' matches "&Ok".
  return A && AnsiUpperCase(String(1, A)) == AnsiUpperCase(String(1, C));
}

void RegisterStdCtrlsClasses() {
  RegisterClasses({TEdit::ClassInfo(), TButton::ClassInfo(), TCheckBox::ClassInfo(),
                   TRadioButton::ClassInfo(), TLabel::ClassInfo(), TStaticText::ClassInfo(),
                   TGroupBox::ClassInfo(), TListBox::ClassInfo(), TComboBox::ClassInfo(),
                   TMemo::ClassInfo()});
}

void PaintGroupFrame(TCanvas* C, const TRect& ClientRect, const String& Caption, TColor Color,
                     bool Enabled, unsigned TextFlags) {
  // The frame starts half a line down so its top edge runs through the caption's middle. With H =
  // 16 it moves down 8.
  const int H = C->TextHeight(u"0");
  TRect R = ClientRect;
  C->Brush()->SetColor(Color);
  C->FillRect(R);
  R.Top += H / 2;
  DrawEdge(C, R, EDGE_ETCHED, BF_RECT);
  if (Caption.empty()) return;
  TRect T = Rect(0, 0, 0, H);
  const unsigned Reading = TextFlags & DT_RTLREADING;
  // DT_CALCRECT only measures, so T, starting at the origin, ends with Right equal to the
  // caption's width.
  DrawText(C, Caption, T, DT_SINGLELINE | DT_CALCRECT | Reading);
  // The caption sits 8 pixels in from the left, or with DT_RIGHT its right edge sits 8 from the
  // client's right. With Right 200 and width 50, its left edge is 142.
  OffsetRect(T, (TextFlags & DT_RIGHT) ? ClientRect.Right - 8 - T.Right : 8, 0);
  // A solid brush in Color paints under the caption, blanking the etched line behind it.
  C->Brush()->SetStyle(bsSolid);
  C->Brush()->SetColor(Color);
  // The font colour is only changed when disabled. Otherwise the canvas's current font colour is
  // used.
  if (!Enabled) C->Font()->SetColor(clGrayText);
  DrawText(C, Caption, T, DT_SINGLELINE | Reading);
}
