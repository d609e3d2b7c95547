// FileFailureCause.cpp - the system's sentences for the errors of writing a file, told in
// Russian.
#include "app/FileFailureCause.h"

#include <cerrno>
#include <cstring>

#include "platform/rtl/SysUtils.h"

String FileFailureCause(const String& Message) {
  static const struct {
    int Code;
    const char16_t* Cause;
  } Causes[] = {
      {ENOSPC, u"нет места на диске"},
      {EDQUOT, u"превышена квота на диске"},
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
  // The sentence is compared as the system gives it now, in whatever language it speaks.
  for (const auto& C : Causes)
    if (Message.find(Utf8ToString(std::strerror(C.Code))) != String::npos) return C.Cause;
  return u"ошибка записи";
}
