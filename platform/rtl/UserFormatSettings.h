// UserFormatSettings.h - the format settings a program takes from the user's locale, with the
// settings it uses in their place when the locale names no language.
#pragma once

#include "platform/rtl/FormatSettings.h"

// The user's locale's settings (TFormatSettings::FromLocale) when the locale of numbers or of
// dates names a language; NoLanguage when neither does (LC_ALL, LC_NUMERIC, LC_TIME and LANG
// unset or empty, "C", "POSIX" or "C.<codeset>") or when the locale named is not installed.
TFormatSettings UserFormatSettings(const TFormatSettings& NoLanguage);
