// FileWriteCause.h - why a file could not be written, in the user's words.
#pragma once

#include "platform/rtl/Types.h"

// The cause of the system error Code met while writing the file Path, in Russian: "нет места
// на диске", "нет прав на запись в папку или файл" and the like. A "not found" for a file whose
// folder exists is the folder refusing new files (as a system folder does). Any other error is
// told in the system's own Russian sentence where it has one, else as a generic "ошибка записи".
String FileWriteCause(int Code, const String& Path = String());

// The cause of the system error Code met while opening or reading a file, in Russian: "нет прав
// на чтение файла", "файл не найден" and the like; any other error as FileWriteCause tells it
// where it is no writing one, else as a generic "ошибка чтения".
String FileReadCause(int Code);

// The text of a file that could not be saved: "Не удалось сохранить файл "Path": Cause".
String FileNotSavedText(const String& Path, const String& Cause);
