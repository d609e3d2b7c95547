// AppMessageTextTest.cpp - the libraries' English error texts as the program tells them.
#include "app/AppMessageText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "platform/rtl/SysUtils.h"

TEST(AppMessageText, EnglishTextsOfTheLibrariesInRussian) {
  const String NoEntry = Utf8ToString(std::strerror(ENOENT));
  const String Denied = Utf8ToString(std::strerror(EACCES));
  struct TCase {
    String In, Out;
  };
  const TCase Cases[] = {
      {u"99999999999 is not a valid value for field '№'. The allowed range is -2147483648 to "
       u"2147483647",
       u"Значение 99999999999 не входит в допустимые пределы поля \"№\": от -2147483648 до "
       u"2147483647"},
      {u"'abc' is not a valid value for field 'Дата'",
       u"Значение \"abc\" не подходит для поля \"Дата\""},
      {u"'12x' is not a valid floating point value", u"\"12x\" не является числом"},
      {u"'31.02' is not a valid date", u"\"31.02\" не является датой"},
      {u"Cannot create file \"/home/u/a.xlsx\". " + Denied,
       u"Не удалось создать файл \"/home/u/a.xlsx\": нет прав на запись в папку или файл"},
      {u"Cannot open file \"/home/u/a.xml\". " + NoEntry,
       u"Не удалось открыть файл \"/home/u/a.xml\": файл не найден"},
      {u"Field 'Цена' must have a value", u"Поле \"Цена\" должно быть заполнено"},
      {u"Out of memory", u"Недостаточно памяти"},
      {u"Out of memory while expanding memory stream", u"Недостаточно памяти"},
      {u"Color: Type mismatch for field 'IND', expecting: Integer actual: WideString",
       u"В поле \"IND\" хранится текст вместо целого числа"},
      {u"Type mismatch for field 'DT', expecting: DateTime actual: WideString",
       u"В поле \"DT\" хранится текст вместо даты и времени"},
      {u"Type mismatch for field 'P', expecting: Float actual: WideString",
       u"В поле \"P\" хранится текст вместо числа"},
      // The dataset's inner name goes; a Russian text stays as it is.
      {u"Ord: Не удается найти строку", u"Не удается найти строку"},
      {u"База данных занята другой программой", u"База данных занята другой программой"},
      // Each line of a list of errors.
      {u"Ошибки:\r\nCannot create file \"/r/x.xlsx\". " + Denied,
       u"Ошибки:\r\nНе удалось создать файл \"/r/x.xlsx\": нет прав на запись в папку или файл"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(RussianMessage(C.In), C.Out) << StringToUtf8(C.In);
}
