// AppMessageText.h - the libraries' English error texts as the program tells them: in Russian,
// naming the value, the field or the file, without the inner names of the data module.
#pragma once

#include "platform/rtl/Types.h"

// The message (each of its lines) in Russian where the libraries wrote it in English; a
// dataset's name before the text ("Ord: ...") is left out. Any other text stays as it is.
String RussianMessage(const String& Message);
