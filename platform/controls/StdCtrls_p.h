// StdCtrls_p.h - shared by the standard controls' own sources: the clipboard text the edits use,
// caption helpers and the group frame.
#pragma once

#include "platform/controls/Controls.h"
#include "platform/controls/Controls_p.h"

// The clipboard's text, as Clipboard() holds it (the edits' cut, copy and paste).
String ClipboardText();
void SetClipboardText(const String& Value);

// The position in Text (0..size) whose left edge lies nearest to X, measured from the text's
// start in Canvas's font; the first of equally near ones. Text with right-to-left runs is hit
// in its visual order (the caret edge nearest X), as is a right-to-left paragraph.
int CharIndexAtX(TCanvas* Canvas, const String& Text, int X, bool RightToLeft = false);
// The caret's x before Text[Index] (Index = size: after the text) from the text's left edge.
int CaretXInText(TCanvas* Canvas, const String& Text, int Index, bool RightToLeft = false);
// Draws Text at (X, Y) with the range [From, To) on the highlight colour, the clear brush
// left in the canvas. Laid-out text shows its range where its clusters stand, in one or more
// pieces; plain text as one piece.
void PaintTextWithSelection(TCanvas* Canvas, const String& Text, int X, int Y, int Height, int From,
                            int To, TColor TextColor, bool RightToLeft = false);

// Whether C is the accelerator of a caption, the character after its first single '&'
// ("&Ok" and 'o'), case ignored.
bool IsAccel(Char C, const String& Caption);

// The etched frame of a group box or radio group, its top through the middle of the caption
// line, and the caption on the control's colour, greyed when Enabled is false. TextFlags are
// the control's DrawText flags for its mode: DT_RIGHT puts the caption at the right end,
// DT_RTLREADING reads it right to left.
void PaintGroupFrame(TCanvas* Canvas, const TRect& ClientRect, const String& Caption, TColor Color,
                     bool Enabled, unsigned TextFlags);
