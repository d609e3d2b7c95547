// AppMessageText.cpp - the libraries' English error texts told in Russian.
#include "app/AppMessageText.h"

#include <cerrno>
#include <cstring>

#include "app/FileFailureCause.h"
#include "platform/rtl/SysUtils.h"

namespace {

bool StartsWith(const String& S, std::u16string_view Head) {
  return S.size() >= Head.size() && std::u16string_view(S).substr(0, Head.size()) == Head;
}

// The text between Open and Close from Pos on; Pos moves past Close. False when absent.
bool Between(const String& S, std::size_t& Pos, std::u16string_view Open,
             std::u16string_view Close, String& Out) {
  const std::size_t A = S.find(Open, Pos);
  if (A == String::npos) return false;
  const std::size_t B = S.find(Close, A + Open.size());
  if (B == String::npos) return false;
  Out = S.substr(A + Open.size(), B - A - Open.size());
  Pos = B + Close.size();
  return true;
}

// "Ord: text" -> "text": a component's name (Latin letters, digits, "_") before the message.
String WithoutComponentName(const String& Line) {
  const std::size_t Colon = Line.find(u": ");
  if (Colon == String::npos || Colon == 0) return Line;
  for (std::size_t I = 0; I < Colon; ++I) {
    const Char C = Line[I];
    const bool Ident = (C >= u'A' && C <= u'Z') || (C >= u'a' && C <= u'z') || C == u'_' ||
                       (I > 0 && C >= u'0' && C <= u'9');
    if (!Ident) return Line;
  }
  return Line.substr(Colon + 2);
}

String FileText(const String& Line, std::u16string_view Head, const char16_t* Russian,
                bool Opening) {
  std::size_t Pos = 0;
  String Path;
  if (!Between(Line, Pos, Head, u"\"", Path)) return Line;
  const String System = Trim(Line.substr(std::min(Line.size(), Pos + 1)));
  const String Cause = Opening && System == Utf8ToString(std::strerror(ENOENT))
                           ? String(u"файл не найден")
                           : FileFailureCause(System, Path);
  return Russian + Path + u"\": " + Cause;
}

// A value of the file that its field cannot read as its kind (a text in a number column).
String MismatchText(const String& Field, const String& Expected) {
  static const struct {
    const char16_t* Kinds;
    const char16_t* Russian;
  } Kinds[] = {
      {u" Integer Smallint Largeint Word AutoInc LongWord Shortint Byte ", u"целого числа"},
      {u" Float Currency BCD FMTBcd Extended Single ", u"числа"},
      {u" DateTime TimeStamp ", u"даты и времени"},
      {u" Date ", u"даты"},
      {u" Time ", u"времени"},
      {u" Boolean ", u"логического значения"},
  };
  String Kind = u"значения другого типа";
  for (const auto& K : Kinds)
    if (String(K.Kinds).find(u" " + Expected + u" ") != String::npos) Kind = K.Russian;
  return u"В поле \"" + Field + u"\" хранится текст вместо " + Kind;
}

String RussianLine(const String& Raw) {
  const String Line = WithoutComponentName(Raw);
  std::size_t Pos = 0;
  String Value, Field, Min, Max;
  if (StartsWith(Line, u"Cannot create file \""))
    return FileText(Line, u"Cannot create file \"", u"Не удалось создать файл \"", false);
  if (StartsWith(Line, u"Cannot open file \""))
    return FileText(Line, u"Cannot open file \"", u"Не удалось открыть файл \"", true);
  if (const std::size_t At = Line.find(u" is not a valid value for field '"); At != String::npos) {
    Value = Line.substr(0, At);
    if (Value.size() >= 2 && Value.front() == u'\'' && Value.back() == u'\'')
      Value = Value.substr(1, Value.size() - 2);
    Pos = At;
    if (!Between(Line, Pos, u"field '", u"'", Field)) return Line;
    if (Between(Line, Pos, u"The allowed range is ", u" to ", Min)) {
      Max = Line.substr(Pos);
      return u"Значение " + Value + u" не входит в допустимые пределы поля \"" + Field +
             u"\": от " + Min + u" до " + Max;
    }
    return u"Значение \"" + Value + u"\" не подходит для поля \"" + Field + u"\"";
  }
  static const struct {
    const char16_t* Tail;
    const char16_t* Russian;
  } NotA[] = {
      {u"' is not a valid integer value", u"\" не является целым числом"},
      {u"' is not a valid floating point value", u"\" не является числом"},
      {u"' is not a valid date and time", u"\" не является датой и временем"},
      {u"' is not a valid date", u"\" не является датой"},
      {u"' is not a valid time", u"\" не является временем"},
  };
  for (const auto& N : NotA) {
    const std::u16string_view Tail(N.Tail);
    if (StartsWith(Line, u"'") && Line.size() > Tail.size() + 1 &&
        std::u16string_view(Line).substr(Line.size() - Tail.size()) == Tail)
      return u"\"" + Line.substr(1, Line.size() - Tail.size() - 1) + N.Russian;
  }
  if (StartsWith(Line, u"Out of memory")) return u"Недостаточно памяти";
  if (StartsWith(Line, u"Type mismatch for field '") &&
      Between(Line, Pos, u"Type mismatch for field '", u"', expecting: ", Field)) {
    const std::size_t Actual = Line.find(u" actual: ", Pos);
    if (Actual != String::npos) return MismatchText(Field, Line.substr(Pos, Actual - Pos));
  }
  if (StartsWith(Line, u"Field '") && Between(Line, Pos, u"Field '", u"' must have a value", Field))
    return u"Поле \"" + Field + u"\" должно быть заполнено";
  return Line;
}

}  // namespace

String RussianMessage(const String& Message) {
  String Out;
  std::size_t Start = 0;
  while (Start <= Message.size()) {
    std::size_t End = Message.find(u'\n', Start);
    if (End == String::npos) End = Message.size();
    String Line = Message.substr(Start, End - Start);
    const bool Cr = !Line.empty() && Line.back() == u'\r';
    if (Cr) Line.pop_back();
    Out += RussianLine(Line);
    if (Cr) Out += u'\r';
    if (End == Message.size()) break;
    Out += u'\n';
    Start = End + 1;
  }
  return Out;
}
