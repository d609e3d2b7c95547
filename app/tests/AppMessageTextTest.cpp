// AppMessageTextTest.cpp - the libraries' English error texts as the program tells them.
#include "app/AppMessageText.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "platform/classes/IniFiles.h"
#include "platform/classes/Streams.h"
#include "platform/classes/Strings.h"
#include "platform/classes/tests/TestDir.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {

// What Read raises in a child that is a user other than the file's, told as the program tells
// it; empty when it raised nothing.
std::string ToldInChild(const std::function<void()>& Read) {
  int Pipe[2];
  if (::pipe(Pipe) != 0) return "no pipe";
  std::fflush(nullptr);
  const pid_t Child = ::fork();
  if (Child == 0) {
    ::close(Pipe[0]);
    if (::setgid(47103) != 0 || ::setuid(47103) != 0) ::_exit(2);
    std::string Text;
    try {
      Read();
    } catch (const Exception& E) {
      Text = StringToUtf8(RussianMessage(E.Message()));
    }
    const bool Sent = ::write(Pipe[1], Text.data(), Text.size()) == ssize_t(Text.size());
    ::_exit(Sent ? 0 : 3);
  }
  ::close(Pipe[1]);
  std::string Told;
  char Buffer[512];
  for (ssize_t N; (N = ::read(Pipe[0], Buffer, sizeof Buffer)) > 0;) Told.append(Buffer, std::size_t(N));
  ::close(Pipe[0]);
  ::waitpid(Child, nullptr, 0);
  return Told;
}

}  // namespace

// A file nobody may read (mode 000), read by the string list, the ini file and a memory
// stream: the user is told it may not be read.
TEST(AppMessageText, AnUnreadableFileIsToldAsOneThatMayNotBeRead) {
  if (::geteuid() != 0) GTEST_SKIP() << "reading as another user needs the administrator";
  const std::filesystem::path Dir = FreshTestDir("unreadable");
  std::filesystem::permissions(Dir, std::filesystem::perms::all);
  const std::filesystem::path File = Dir / "settings.ini";
  std::ofstream(File) << "[Окно]\nШирина=800\n";
  ::chmod(File.c_str(), 0);
  const String Path = Utf8ToString(File.string());
  const std::string Told = "Не удалось открыть файл \"" + File.string() + "\": нет прав на чтение файла";
  EXPECT_EQ(ToldInChild([&] { TStringList L; L.LoadFromFile(Path); }), Told);
  EXPECT_EQ(ToldInChild([&] { TMemIniFile Ini(Path); }), Told);
  EXPECT_EQ(ToldInChild([&] { TMemoryStream S; S.LoadFromFile(Path); }), Told);
  // Opened to be written and refused is told as a write refused.
  EXPECT_EQ(ToldInChild([&] { TFileStream S(Path, fmOpenWrite); }),
            "Не удалось записать файл \"" + File.string() + "\": нет прав на запись в папку или файл");
  std::filesystem::remove_all(Dir);
}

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
      // A file opened to be read and refused is refused reading.
      {u"Cannot open file \"/home/u/a.ini\". " + Denied,
       u"Не удалось открыть файл \"/home/u/a.ini\": нет прав на чтение файла"},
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
