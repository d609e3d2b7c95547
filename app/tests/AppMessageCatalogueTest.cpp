// AppMessageCatalogueTest.cpp - every message text of the libraries has its Russian form: the
// texts are read from the libraries' sources, so a new message without one fails here.
#include "app/AppMessageCatalogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/AppMessageBoxes.h"
#include "app/AppMessageText.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/Forms.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

namespace fs = std::filesystem;

// The libraries whose texts reach the program's boxes.
const char* const LibraryFolders[] = {"platform", "gridlib", "report", "script", "scriptui"};

// Literal pieces of those statements that are not message text: script code the report
// engine writes for an expression, a type name's prefix, an attribute of a printer's font, the
// dialogs the tests' dialog answerer names when a test left one unanswered.
const std::set<std::string> NotMessages = {
    ": Variant; begin Result := ", " end; begin end.", "Variant ", "() { return ", "; } {}",
    "\r\nreturn ", "\r\nend function", "function ", "Array ", " FontStyle=\"",
    "colour dialog", "file dialog", "font dialog", "input query", "print dialog", ": Constructor",
};

// A routine's declaration as scripts see it ("procedure ShowMessage(Msg: Variant)").
bool IsScriptDeclaration(const std::string& L) {
  for (const char* Head : {"function ", "procedure ", "constructor "})
    if (L.rfind(Head, 0) == 0 && L.find('(') != std::string::npos) return true;
  return false;
}

std::string ReadFile(const fs::path& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// The source without its line comments (a "//" inside a string literal stays).
std::string WithoutComments(const std::string& Src) {
  std::string Out;
  bool InString = false;
  for (std::size_t I = 0; I < Src.size(); ++I) {
    const char C = Src[I];
    if (InString) {
      Out += C;
      if (C == '\\' && I + 1 < Src.size()) Out += Src[++I];
      else if (C == '"') InString = false;
    } else if (C == '"') {
      InString = true;
      Out += C;
    } else if (C == '/' && I + 1 < Src.size() && Src[I + 1] == '/') {
      while (I < Src.size() && Src[I] != '\n') ++I;
      Out += '\n';
    } else {
      Out += C;
    }
  }
  return Out;
}

// Statements: split at ";" and, outside parentheses, at braces.
std::vector<std::string> Statements(const std::string& Src) {
  std::vector<std::string> Out;
  std::string Cur;
  int Depth = 0;
  bool InString = false;
  for (std::size_t I = 0; I < Src.size(); ++I) {
    const char C = Src[I];
    Cur += C;
    if (InString) {
      if (C == '\\' && I + 1 < Src.size()) Cur += Src[++I];
      else if (C == '"') InString = false;
    } else if (C == '"') {
      InString = true;
    } else if (C == '(') {
      ++Depth;
    } else if (C == ')') {
      Depth = std::max(0, Depth - 1);
    } else if (C == ';' || ((C == '{' || C == '}') && Depth == 0)) {
      Out.push_back(Cur);
      Cur.clear();
      if (C == ';') Depth = 0;
    }
  }
  return Out;
}

// The u"..." literals of a statement, their escapes resolved.
std::vector<std::string> Literals(const std::string& S) {
  std::vector<std::string> Out;
  for (std::size_t I = 0; I + 1 < S.size(); ++I) {
    if (S[I] != 'u' || S[I + 1] != '"' || (I > 0 && (std::isalnum(static_cast<unsigned char>(S[I - 1])) || S[I - 1] == '_')))
      continue;
    std::string Text;
    std::size_t J = I + 2;
    for (; J < S.size() && S[J] != '"'; ++J) {
      if (S[J] != '\\' || J + 1 >= S.size()) {
        Text += S[J];
        continue;
      }
      const char E = S[++J];
      Text += E == 'n' ? '\n' : E == 'r' ? '\r' : E == 't' ? '\t' : E;
    }
    Out.push_back(Text);
    I = J;
  }
  return Out;
}

bool RaisesOrShows(const std::string& S) {
  static const std::regex Raise(
      R"(\bthrow\s+\w|\b\w*(Error|Fail|Raise)\w*\s*\(|\b(ShowMessage|MessageDlg|MessageBox)\s*\(|^\s*return\s)");
  static const std::regex Text(R"(\b(const|constexpr)\b[^=]*=\s*u")");
  return std::regex_search(S, Raise) || std::regex_search(S, Text);
}

// English words of a message: a space, a Latin word of three letters, no Cyrillic.
bool IsEnglishPhrase(const std::string& L) {
  static const std::regex Word("[A-Za-z]{3,}");
  const std::string Plain = std::regex_replace(L, std::regex("%[sd]"), "");
  return L.find(' ') != std::string::npos && std::regex_search(Plain, Word) &&
         L.find('\xD0') == std::string::npos && L.find('\xD1') == std::string::npos;
}

struct TPieceSeen {
  std::string Text, File;
};

std::vector<TPieceSeen> MessagePiecesOfTheLibraries() {
  std::vector<TPieceSeen> Out;
  const fs::path Root = VORENTA_SOURCE_ROOT;
  for (const char* Folder : LibraryFolders)
    for (const auto& Entry : fs::recursive_directory_iterator(Root / Folder)) {
      const fs::path& P = Entry.path();
      if (P.string().find("/tests/") != std::string::npos) continue;
      if (P.extension() != ".cpp" && P.extension() != ".h") continue;
      for (const std::string& S : Statements(WithoutComments(ReadFile(P))))
        if (S.find("u\"") != std::string::npos && RaisesOrShows(S))
          for (const std::string& L : Literals(S))
            if (IsEnglishPhrase(L) && !NotMessages.count(L) && !IsScriptDeclaration(L))
              Out.push_back({L, fs::relative(P, Root).string()});
    }
  return Out;
}

// A Latin word of lower-case letters outside quotes: English left untold.
bool HasEnglishWord(const String& Text) {
  const std::string S = StringToUtf8(Text);
  std::string Outside;
  bool Quoted = false;
  for (char C : S) {
    if (C == '"') Quoted = !Quoted;
    else if (!Quoted) Outside += C;
  }
  static const std::regex Word(R"((^|[^A-Za-z_.>])[a-z]{3,}([^A-Za-z_]|$))");
  return std::regex_search(Outside, Word);
}

String Sample(const char16_t* English) {
  String Out;
  for (const char16_t* P = English; *P; ++P) {
    if (P[0] == u'%' && (P[1] == u's' || P[1] == u'd')) {
      Out += P[1] == u's' ? u"Qz" : u"7";
      ++P;
    } else {
      Out += *P;
    }
  }
  return Out;
}

// The English text with each stand-in filled by a value of its own ("Qa", "Qb", ... for a text,
// 71, 72, ... for a number), and those values in order.
String DistinctSample(const char16_t* English, std::vector<String>& Values) {
  String Out;
  for (const char16_t* P = English; *P; ++P) {
    if (P[0] == u'%' && (P[1] == u's' || P[1] == u'd')) {
      const auto N = static_cast<char16_t>(Values.size());
      Values.push_back(P[1] == u's' ? String(u"Q") + char16_t(u'a' + N) : String(u"7") + char16_t(u'1' + N));
      Out += Values.back();
      ++P;
    } else {
      Out += *P;
    }
  }
  return Out;
}

}  // namespace

TEST(AppMessageCatalogue, EveryMessageOfTheLibrariesHasARussianForm) {
  std::vector<std::string> English;
  for (const TMessageForm& Form : MessageCatalogue()) English.push_back(StringToUtf8(Form.English));
  const std::vector<TPieceSeen> Pieces = MessagePiecesOfTheLibraries();
  ASSERT_GT(Pieces.size(), 300u) << "the sources were not read";
  std::set<std::string> Untold;
  for (const TPieceSeen& Piece : Pieces) {
    bool Found = false;
    for (const std::string& E : English) Found = Found || E.find(Piece.Text) != std::string::npos;
    // A whole message the catalogue's stand-ins match.
    const String Whole = Utf8ToString(Piece.Text);
    Found = Found || RussianMessage(Whole) != Whole;
    if (!Found) Untold.insert(Piece.File + ": \"" + Piece.Text + "\"");
  }
  std::string List;
  for (const std::string& U : Untold) List += "\n  " + U;
  EXPECT_TRUE(Untold.empty()) << Untold.size() << " message texts without a Russian form:" << List;
}

TEST(AppMessageCatalogue, EachFormIsToldInRussianWithItsValues) {
  for (const TMessageForm& Form : MessageCatalogue()) {
    const String In = Sample(Form.English);
    const String Out = RussianMessage(In);
    const std::string Shown = StringToUtf8(Out);
    EXPECT_NE(Out, In) << Shown;
    EXPECT_NE(Shown.find_first_of("\xD0\xD1"), std::string::npos) << Shown;
    EXPECT_FALSE(HasEnglishWord(Out)) << StringToUtf8(In) << " -> " << Shown;
  }
}

TEST(AppMessageCatalogue, MessagesInsideMessagesAndTheMostSpecificForm) {
  struct TCase {
    String In, Out;
  };
  const TCase Cases[] = {
      {u"Invalid datetime: \"abc\"", u"\"abc\" не является датой и временем"},
      {u"Class zz77 not found", u"Класс zz77 не найден"},
      {u"Error reading Form1.Caption: Invalid property value at offset 12",
       u"Ошибка чтения Form1.Caption: Неверное значение свойства (смещение 12)"},
      {u"Filter expression \"A = \": unexpected end at position 4",
       u"Условие отбора \"A = \": неожиданный конец (позиция 4)"},
      {u"Ord: Field 'NUM' not found", u"Поле \"NUM\" не найдено"},
      // A number is a number: "%d" takes no words.
      {u"Vertical column x is out of range (at most 3)",
       u"Vertical column x is out of range (at most 3)"},
      {u"System Error.  Code: 87.\nThe parameter is incorrect",
       u"Системная ошибка. Код: 87.\nПараметр задан неверно"},
  };
  for (const TCase& C : Cases) EXPECT_EQ(RussianMessage(C.In), C.Out) << StringToUtf8(C.In);
}

TEST(AppMessageCatalogue, BoxesTheLibrariesShowThemselvesAreInRussian) {
  auto Service = std::make_unique<TTestDialogAnswerer>();
  TTestDialogAnswerer* Answerer = Service.get();
  std::unique_ptr<IDialogService> Previous = SetDialogService(std::move(Service));
  const TAppBoxHandler PreviousHandler = SetAppBoxHandler(nullptr);
  UsePlatformMessageBoxes();
  Answerer->MessageAnswers = {mrOk, mrOk, mrOk};
  ShowMessage(u"DataSet doesn't support IMemTableZk interface. Groupoing won't work.");
  MessageDlg(u"'12x' is not a valid integer value", mtError, TMsgDlgButtons{mbOK}, 0);
  MessageBox(nullptr, u"Cannot write file \"/r/a.pdf\". No space left on device", u"", MB_OK);
  SetMessageBoxTextFilter(nullptr);
  SetAppBoxHandler(PreviousHandler);
  const std::unique_ptr<IDialogService> Used = SetDialogService(std::move(Previous));
  ASSERT_EQ(Answerer->Messages.size(), 3u);
  EXPECT_EQ(Answerer->Messages[0].Text,
            u"Набор данных не поддерживает интерфейс IMemTableZk. Группировка работать не будет.");
  EXPECT_EQ(Answerer->Messages[1].Text, u"\"12x\" не является целым числом");
  const String Written = u"Не удалось записать файл \"/r/a.pdf\": ";
  EXPECT_EQ(Answerer->Messages[2].Text.substr(0, Written.size()), Written);
}

// Every value of the English text reaches the Russian one, each once, and no "%n" is left: a form
// whose "%1" was written "%2" would tell the second value twice and drop the first. A few forms
// leave a value out on purpose: a file's system cause is told by its own Russian text, and a
// stored value of the wrong kind is told by what it is, not by the two type names.
TEST(AppMessageCatalogue, EachFormKeepsEveryValueInItsPlace) {
  const std::map<std::u16string_view, std::set<std::size_t>> LeftOut = {
      {u"Cannot create file \"%s\". %s", {1}},
      {u"Cannot open file \"%s\". %s", {1}},
      {u"Cannot write file \"%s\". %s", {1}},
      {u"Cannot set the size of file \"%s\". %s", {1}},
      {u"Type mismatch for field '%s', expecting: %s actual: %s", {1, 2}},
  };
  for (const TMessageForm& Form : MessageCatalogue()) {
    std::vector<String> Values;
    const String In = DistinctSample(Form.English, Values);
    const String Out = RussianMessage(In);
    SCOPED_TRACE(StringToUtf8(In) + " -> " + StringToUtf8(Out));
    const auto Skipped = LeftOut.find(Form.English);
    for (std::size_t N = 0; N < Values.size(); ++N) {
      if (Skipped != LeftOut.end() && Skipped->second.count(N)) continue;
      const String& V = Values[N];
      const std::size_t At = Out.find(V);
      EXPECT_NE(At, String::npos) << StringToUtf8(V) << " is lost";
      if (At != String::npos) {
        EXPECT_EQ(Out.find(V, At + 1), String::npos) << StringToUtf8(V) << " twice";
      }
    }
    for (std::size_t I = 0; I + 1 < Out.size(); ++I)
      EXPECT_FALSE(Out[I] == u'%' && Out[I + 1] >= u'1' && Out[I + 1] <= u'9') << "a stand-in left";
  }
}
