// FileFailureCause.h - why a file could not be written, in the user's words.
#pragma once

#include "platform/rtl/Types.h"

// The cause named in Message (a failure text that ends with the system's sentence for the
// error, as "Cannot create file "…". Permission denied"), in Russian: "нет места на диске",
// "нет прав на запись в папку" and the like; a generic "ошибка записи" for any other.
String FileFailureCause(const String& Message);
