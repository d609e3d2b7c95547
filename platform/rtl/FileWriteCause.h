// FileWriteCause.h - why a file could not be written, in the user's words.
#pragma once

#include "platform/rtl/Types.h"

// The cause of the system error Code met while writing the file Path, in Russian: "нет места
// на диске", "нет прав на запись в папку или файл" and the like. A "not found" for a file whose
// folder exists is the folder refusing new files (as a system folder does). Any other error is
// told in the system's own Russian sentence where it has one, else as a generic "ошибка записи".
String FileWriteCause(int Code, const String& Path = String());

// The text of a file that could not be saved: "Не удалось сохранить файл "Path": Cause".
String FileNotSavedText(const String& Path, const String& Cause);
