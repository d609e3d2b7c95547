// RussianSettings.h - the Russian format settings the tests format and parse with.
#pragma once

#include "platform/rtl/FormatSettings.h"

inline const TFormatSettings& Ru() {
  static const TFormatSettings Settings = TFormatSettings::Russian();
  return Settings;
}
