// LongTextRefusal.cpp - the sentence of a refused long text.
#include "gridlib/toolkit/LongTextRefusal.h"

#include <algorithm>

#include "platform/controls/Clipboard.h"
#include "platform/controls/Mask.h"
#include "platform/db/Fields.h"
#include "platform/rtl/Exceptions.h"

String LongTextMessage(const TField* Field, bool Cell) {
  return String(Cell ? u"Текст ячейки длиннее" : u"Текст длиннее") + u", чем принимает поле \"" +
         (Field ? Field->DisplayName() : String()) + u"\"";
}

void RefuseLongText(const TField* Field, bool Cell) { throw Exception(LongTextMessage(Field, Cell)); }

void RefusePasteBeyondLimit(const TCustomMaskEdit* Edit, const TField* Field, bool Cell, bool SingleLine) {
  if (!Edit || !Field || Edit->MaxLength() <= 0 || Edit->IsMasked()) return;
  String Pasted = Clipboard()->AsText();
  if (SingleLine) Pasted.resize(std::min(Pasted.size(), Pasted.find_first_of(u"\r\n")));
  const long long Room = Edit->MaxLength() - (static_cast<long long>(Edit->Text().size()) - Edit->SelLength());
  if (static_cast<long long>(Pasted.size()) > Room) RefuseLongText(Field, Cell);
}
