// FileWriteCause.cpp - the system's errors of writing a file, told in Russian.
#include "platform/rtl/FileWriteCause.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <locale.h>

#include "platform/rtl/SysUtils.h"

namespace {

// The system's sentence for Code in Russian, or empty where the system has none. The locale
// brings its own character set: under another one the sentence comes transliterated.
String RussianSystemSentence(int Code) {
  // Made once and kept for the life of the program; it stays null when ru_RU.UTF-8 is not
  // installed, and then every lookup gives an empty string.
  static const locale_t Russian =
      newlocale(LC_MESSAGES_MASK | LC_CTYPE_MASK, "ru_RU.UTF-8", locale_t(nullptr));
  if (!Russian) return String();
  const String Sentence = Utf8ToString(strerror_l(Code, Russian));
  // Only a sentence with at least one Cyrillic letter counts; a text without any, as under a
  // fallback to English, gives an empty string.
  for (Char C : Sentence)
    if (C >= u'\u0400' && C <= u'\u04FF') return Sentence;
  return String();
}

// An empty path or an error from the file system counts as no folder.
bool ParentFolderExists(const String& Path) {
  if (Path.empty()) return false;
  std::error_code Error;
  return std::filesystem::is_directory(std::filesystem::path(StringToUtf8(Path)).parent_path(), Error);
}

}  // namespace

String FileWriteCause(int Code, const String& Path) {
  static const struct {
    int Code;
    const char16_t* Cause;
  } Causes[] = {
      {ENOSPC, u"нет места на диске"},
      {EDQUOT, u"превышена квота на диске"},
      {EFBIG, u"файл больше, чем разрешено"},
      {EACCES, u"нет прав на запись в папку или файл"},
      {EPERM, u"нет прав на запись в папку или файл"},
      {EROFS, u"диск доступен только для чтения"},
      {ENOENT, u"папка не найдена"},
      {EISDIR, u"под этим именем уже есть папка"},
      {ENAMETOOLONG, u"слишком длинное имя файла"},
      {EIO, u"ошибка ввода-вывода"},
      {EBUSY, u"файл занят другой программой"},
      {ETXTBSY, u"файл занят другой программой"},
  };
  // Code 0 carries no cause, so a general write error is reported.
  if (Code == 0) return u"ошибка записи";
  // Checked before the table, whose "folder not found" would be wrong when the parent folder does
  // exist.
  if (Code == ENOENT && ParentFolderExists(Path)) {
    // The folder is there and refuses the file: a folder of the system, not one for files.
    const String System = RussianSystemSentence(Code);
    return u"в этой папке нельзя создать файл" + (System.empty() ? String() : u" (" + System + u")");
  }
  // The table's wording wins over the system's sentence for every code it lists.
  for (const auto& C : Causes)
    if (C.Code == Code) return C.Cause;
  const String System = RussianSystemSentence(Code);
  if (System.empty()) return u"ошибка записи";
  // Lowers a capital first letter from А to Я by adding 0x20 so the cause reads well after a
  // colon: "Нет места" becomes "нет места"; other first characters stay as they are.
  return String(1, Char(System[0] >= u'\u0410' && System[0] <= u'\u042F' ? System[0] + 0x20 : System[0])) +
         System.substr(1);
}

String FileReadCause(int Code) {
  static const struct {
    int Code;
    const char16_t* Cause;
  } Causes[] = {
      {EACCES, u"нет прав на чтение файла"},
      {EPERM, u"нет прав на чтение файла"},
      {ENOENT, u"файл не найден"},
      {EISDIR, u"это папка, а не файл"},
      {ENAMETOOLONG, u"слишком длинное имя файла"},
      {EIO, u"ошибка ввода-вывода"},
      {EBUSY, u"файл занят другой программой"},
      {ETXTBSY, u"файл занят другой программой"},
      {ELOOP, u"ссылки на файл ведут по кругу"},
  };
  for (const auto& C : Causes)
    if (C.Code == Code) return C.Cause;
  // Code 0 skips the system lookup and gives the general read error.
  const String System = Code == 0 ? String() : RussianSystemSentence(Code);
  if (System.empty()) return u"ошибка чтения";
  return String(1, Char(System[0] >= u'\u0410' && System[0] <= u'\u042F' ? System[0] + 0x20 : System[0])) +
         System.substr(1);
}

// The cause is placed after the quoted path and a colon, which is why both cause functions start
// with a lower-case letter.
String FileNotSavedText(const String& Path, const String& Cause) {
  return u"Не удалось сохранить файл \"" + Path + u"\": " + Cause;
}
