// AppMessageText.cpp - the libraries' English error texts told in Russian.
#include "app/AppMessageText.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "app/AppMessageCatalogue.h"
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
  // A file opened is read: its failure is one of reading, not of writing.
  const String Cause = Opening ? FileReadFailureCause(System) : FileFailureCause(System, Path);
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

// One piece of a catalogue text: literal text, or a stand-in ("%s" any text, "%d" a number).
struct TPiece {
  std::u16string_view Text;
  char16_t StandIn = 0;
};

std::vector<TPiece> Pieces(std::u16string_view English) {
  std::vector<TPiece> Out;
  std::size_t Start = 0;
  for (std::size_t I = 0; I + 1 < English.size(); ++I)
    if (English[I] == u'%' && (English[I + 1] == u's' || English[I + 1] == u'd')) {
      if (I > Start) Out.push_back({English.substr(Start, I - Start)});
      Out.push_back({{}, English[I + 1]});
      Start = I + 2;
      ++I;
    }
  if (Start < English.size()) Out.push_back({English.substr(Start)});
  return Out;
}

bool IsNumber(std::u16string_view S) {
  std::size_t I = !S.empty() && S[0] == u'-' ? 1 : 0;
  if (I == S.size()) return false;
  for (; I < S.size(); ++I)
    if (S[I] < u'0' || S[I] > u'9') return false;
  return true;
}

// Whether Line from At on is the pieces from P on, the stand-ins' texts in Found. A stand-in
// takes the shortest text that lets the rest match.
bool Matches(const std::vector<TPiece>& Ps, std::size_t P, std::u16string_view Line, std::size_t At,
             std::vector<String>& Found) {
  if (P == Ps.size()) return At == Line.size();
  const TPiece& Piece = Ps[P];
  if (!Piece.StandIn) {
    if (Line.substr(At, Piece.Text.size()) != Piece.Text) return false;
    return Matches(Ps, P + 1, Line, At + Piece.Text.size(), Found);
  }
  for (std::size_t End = At + 1; End <= Line.size(); ++End) {
    const std::u16string_view Taken = Line.substr(At, End - At);
    if (Piece.StandIn == u'd' && !IsNumber(Taken)) continue;
    Found.emplace_back(Taken);
    if (Matches(Ps, P + 1, Line, End, Found)) return true;
    Found.pop_back();
  }
  return false;
}

String RussianText(const String& Line);

// The Russian form with each "%n" replaced by the n-th stand-in's text, itself told in Russian
// (a message inside a message).
String Filled(std::u16string_view Russian, const std::vector<String>& Found) {
  String Out;
  for (std::size_t I = 0; I < Russian.size(); ++I) {
    const std::size_t N = I + 1 < Russian.size() ? std::size_t(Russian[I + 1] - u'1') : Found.size();
    if (Russian[I] == u'%' && N < Found.size()) {
      Out += RussianText(Found[N]);
      ++I;
    } else {
      Out += Russian[I];
    }
  }
  return Out;
}

// The catalogue's texts cut into their pieces once, with the length of their literal text.
struct TParsedForm {
  std::vector<TPiece> Pieces;
  std::size_t Literal = 0;
  const char16_t* Russian;
};

const std::vector<TParsedForm>& ParsedCatalogue() {
  static const std::vector<TParsedForm> Parsed = [] {
    std::vector<TParsedForm> Out;
    for (const TMessageForm& Form : MessageCatalogue()) {
      TParsedForm P{Pieces(Form.English), 0, Form.Russian};
      for (const TPiece& Piece : P.Pieces) P.Literal += Piece.Text.size();
      Out.push_back(std::move(P));
    }
    return Out;
  }();
  return Parsed;
}

// The catalogue's text that matches Line whole with the most literal text (the most specific).
bool FromCatalogue(const String& Line, String& Out) {
  std::size_t Best = 0;
  bool Any = false;
  for (const TParsedForm& Form : ParsedCatalogue()) {
    if (Any && Form.Literal <= Best) continue;
    std::vector<String> Found;
    if (!Matches(Form.Pieces, 0, Line, 0, Found)) continue;
    Out = Filled(Form.Russian, Found);
    Best = Form.Literal;
    Any = true;
  }
  return Any;
}

String RussianText(const String& Line) {
  static const struct {
    const char16_t* Head;
    const char16_t* Russian;
    bool Opening;
  } Files[] = {
      {u"Cannot create file \"", u"Не удалось создать файл \"", false},
      {u"Cannot open file \"", u"Не удалось открыть файл \"", true},
      {u"Cannot write file \"", u"Не удалось записать файл \"", false},
      {u"Cannot set the size of file \"", u"Не удалось изменить размер файла \"", false},
  };
  for (const auto& F : Files)
    if (StartsWith(Line, F.Head)) return FileText(Line, F.Head, F.Russian, F.Opening);
  std::size_t Pos = 0;
  String Field;
  if (StartsWith(Line, u"Type mismatch for field '") &&
      Between(Line, Pos, u"Type mismatch for field '", u"', expecting: ", Field)) {
    const std::size_t Actual = Line.find(u" actual: ", Pos);
    if (Actual != String::npos) return MismatchText(Field, Line.substr(Pos, Actual - Pos));
  }
  String Out;
  return FromCatalogue(Line, Out) ? Out : Line;
}

String RussianLine(const String& Raw) { return RussianText(WithoutComponentName(Raw)); }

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
