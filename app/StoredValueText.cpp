// StoredValueText.cpp - the text of the box for values of the file not of their column's kind.
#include "app/StoredValueText.h"

#include <algorithm>

#include "platform/rtl/SysUtils.h"
#include "platform/sqlite/ADODB.h"

namespace {

// At most this many faults get a line of their own; any beyond are only counted.
constexpr size_t MaxLines = 10;

// The eight integer kinds share one phrase. Every type not listed, floating kinds included, falls
// to the plain "number" phrase.
const char16_t* KindText(TFieldType Kind) {
  switch (Kind) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte:
      return u"целого числа";
    case ftDateTime: case ftTimeStamp: return u"даты и времени";
    case ftDate: return u"даты";
    case ftTime: return u"времени";
    case ftBoolean: return u"логического значения";
    default: return u"числа";
  }
}

// What the file holds there, said against the kind that belongs.
String StoredText(const TStoredValueFault& F) {
  // The default covers text and every stored kind not named here. Huge is the only case that does
  // not name the expected kind.
  switch (F.Stored) {
    case TStoredValueKind::Blob: return String(u"двоичные данные вместо ") + KindText(F.Expected);
    case TStoredValueKind::Infinite: return String(u"бесконечность вместо ") + KindText(F.Expected);
    case TStoredValueKind::NotANumber: return String(u"не число (NaN) вместо ") + KindText(F.Expected);
    case TStoredValueKind::OutOfRange:
      return String(u"значение вне пределов ") + KindText(F.Expected) + u" этого поля";
    case TStoredValueKind::Huge: return u"число так велико, что расчет с ним дает переполнение";
    default: return String(u"текст вместо ") + KindText(F.Expected);
  }
}

// Table and row key are each left out when empty, while the field is always written. Table
// "Color", an empty key and field "IND" give: таблица "Color", поле "IND": and then the stored
// text.
String FaultLine(const TStoredValueFault& F) {
  String Place;
  if (!F.Table.empty()) Place += u"таблица \"" + F.Table + u"\", ";
  if (!F.Key.empty()) Place += u"строка \"" + F.Key + u"\", ";
  Place += u"поле \"" + F.Field + u"\"";
  return Place + u": " + StoredText(F);
}

}  // namespace

String StoredValueFaultText(const String& FileName, const std::vector<TStoredValueFault>& Faults,
                            bool Refused) {
  // Numbers read well but too large to compute with are told as what they are.
  const bool AllHuge = std::all_of(Faults.begin(), Faults.end(), [](const TStoredValueFault& F) {
    return F.Stored == TStoredValueKind::Huge;
  });
  String Text = u"В файле базы данных \"" + FileName + u"\" хранятся " +
                (AllHuge ? u"числа, слишком большие для расчета:"
                         : u"значения, которые поля не могут прочитать (там, где должно быть "
                           u"число или дата):");
  for (size_t I = 0; I < Faults.size() && I < MaxLines; ++I) Text += u"\n" + FaultLine(Faults[I]);
  // Thirteen faults give ten lines and then "и ещё 3". The "other rows" notes that follow cover
  // every fault marked More, including those past the tenth line.
  if (Faults.size() > MaxLines)
    Text += u"\nи ещё " + IntToStr(static_cast<int>(Faults.size() - MaxLines));
  // Columns whose lookup named only the first of their rows.
  for (const TStoredValueFault& F : Faults)
    if (F.More)
      Text += u"\nи другие строки: таблица \"" + F.Table + u"\", поле \"" + F.Field + u"\"";
  // Refused takes precedence over AllHuge: a refused action reports that nothing was written,
  // whatever kinds were found.
  if (Refused)
    Text += u"\nДействие не выполнено: ничего не записано. Исправьте значение и повторите.";
  else if (AllHuge)
    Text += u"\nРезультаты расчета с ними показаны пустыми. Они не изменятся, пока их не исправят.";
  else
    Text += u"\nЭти значения прочитаны как пустые: строки с ними могут быть не показаны "
            u"или не учтены в итогах. Они не изменятся, пока их не исправят.";
  return Text;
}
