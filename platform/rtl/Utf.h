// Utf.h - UTF-8 and UTF-16 conversions that append to a text already there, so that a
// caller converting piece after piece into one buffer makes no text of its own for each.
// Invalid input becomes U+FFFD, as in Utf8ToString and StringToUtf8 (platform/rtl/Types.h).
#pragma once

#include <string>
#include <string_view>

#include "platform/rtl/Types.h"

void AppendUtf8AsString(String& Out, std::string_view Utf8);
void AppendStringAsUtf8(std::string& Out, std::u16string_view Text);
