// LongTextRefusal.h - a text longer than its field takes, pasted into a cell or an editor, is
// refused with one sentence naming the field; the field keeps its value, never the text cut.
#pragma once

#include "platform/rtl/Types.h"

class TCustomEdit;
class TField;

// "Текст ячейки длиннее, чем принимает поле "NAME"" for a grid cell, "Текст длиннее, …" for
// an editor.
String LongTextMessage(const TField* Field, bool Cell);
[[noreturn]] void RefuseLongText(const TField* Field, bool Cell);
// Before a paste into Edit (bound to Field): raises the refusal when the clipboard's text (its
// first line for a single-line edit) does not fit beside the text the selection leaves. An
// edit without a length limit, or with a mask (which places what it takes), takes any paste.
void RefusePasteBeyondLimit(const TCustomEdit* Edit, const TField* Field, bool Cell, bool SingleLine);
// Before Text is written into the string field Field: raises the editor's refusal when the
// field would keep only a part of it.
void RefuseTextBeyondField(const TField* Field, const String& Text);
