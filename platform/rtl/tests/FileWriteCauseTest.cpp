// Tests of the Russian causes of a file that could not be written.
#include "platform/rtl/FileWriteCause.h"

#include <cerrno>
#include <filesystem>

#include <locale.h>

#include <gtest/gtest.h>

#include "platform/rtl/SysUtils.h"

// The program's own sentence where it has one, else the system's Russian sentence starting in
// lower case (it follows a colon), else a plain "ошибка записи".
TEST(FileWriteCause, OwnSentenceThenTheSystemsInRussian) {
  const locale_t Russian = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", locale_t(nullptr));
  if (!Russian) GTEST_SKIP() << "no Russian locale on this system";
  freelocale(Russian);
  const String Folder = Utf8ToString(std::filesystem::temp_directory_path().string());
  const struct {
    int Code;
    String Path;
    const char16_t* Cause;
  } Cases[] = {
      {0, String(), u"ошибка записи"},
      {ENOSPC, String(), u"нет места на диске"},
      {EACCES, String(), u"нет прав на запись в папку или файл"},
      {ENOENT, u"/no-such-folder-here/a.pdf", u"папка не найдена"},
      {ENOENT, Folder + u"/a.pdf", u"в этой папке нельзя создать файл (Нет такого файла или каталога)"},
      {EMFILE, String(), u"слишком много открытых файлов"},
      {EXDEV, String(), u"неверная ссылка между устройствами"},
      {9999, String(), u"неизвестная ошибка 9999"},
  };
  for (const auto& C : Cases)
    EXPECT_EQ(FileWriteCause(C.Code, C.Path), C.Cause) << C.Code << " " << StringToUtf8(C.Path);
}
