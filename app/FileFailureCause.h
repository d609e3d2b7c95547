// FileFailureCause.h - why a file could not be written, in the user's words.
#pragma once

#include "platform/rtl/Types.h"

// The cause named in Message (a failure text that ends with the system's sentence for the
// error, as "Cannot create file "…". Permission denied"), in Russian: "нет места на диске",
// "нет прав на запись в папку" and the like. Path, when given, is the file: a "not found" for
// a file whose folder exists is the folder refusing new files (as a system folder does). Any
// other error is told in the system's own Russian sentence where it has one, else as a generic
// "ошибка записи". A text of the program's own writers ("Не удалось сохранить файл "Path": …")
// gives its cause as it stands.
String FileFailureCause(const String& Message, const String& Path = String());

// The cause named in Message, a failure text of opening or reading a file that ends with the
// system's sentence for the error, as a reading cause in Russian: "нет прав на чтение файла",
// "файл не найден" and the like.
String FileReadFailureCause(const String& Message);
