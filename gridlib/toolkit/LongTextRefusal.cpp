// LongTextRefusal.cpp - the sentence of a refused long text.
#include "gridlib/toolkit/LongTextRefusal.h"

#include <algorithm>

#include "platform/controls/Clipboard.h"
#include "platform/controls/Mask.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

// A null field gives an empty name between the quotes.
String LongTextMessage(const TField* Field, bool Cell) {
  return String(Cell ? u"Текст ячейки длиннее" : u"Текст длиннее") + u", чем принимает поле \"" +
         (Field ? Field->DisplayName() : String()) + u"\"";
}

void RefuseLongText(const TField* Field, bool Cell) { throw Exception(LongTextMessage(Field, Cell)); }

// Room is the limit less the text kept outside the selection. Example: MaxLength 10, text 8 and
// selection 3 give room 5, so a 6-character paste is refused. A single-line edit checks only the
// text before the first CR or LF, or all of it when there is none.
void RefusePasteBeyondLimit(const TCustomEdit* Edit, const TField* Field, bool Cell, bool SingleLine) {
  if (!Edit || !Field || Edit->MaxLength() <= 0) return;
  if (const auto* Masked = dynamic_cast<const TCustomMaskEdit*>(Edit); Masked && Masked->IsMasked()) return;
  String Pasted = Clipboard()->AsText();
  if (SingleLine) Pasted.resize(std::min(Pasted.size(), Pasted.find_first_of(u"\r\n")));
  const long long Room = Edit->MaxLength() - (static_cast<long long>(Edit->Text().size()) - Edit->SelLength());
  if (static_cast<long long>(Pasted.size()) > Room) RefuseLongText(Field, Cell);
}

void RefuseTextBeyondField(const TField* Field, const String& Text) {
  // A string field keeps the first Size characters of what it is given (Canonical).
  if (!dynamic_cast<const TStringField*>(Field)) return;
  // A size of 0 or less is never checked.
  if (Field->Size() > 0 && Text.size() > static_cast<size_t>(Field->Size())) RefuseLongText(Field, false);
}
