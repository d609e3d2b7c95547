// ks_TestFormats.cpp - the script tests' expected outputs are written with a decimal point and
// English names, as a program's Out of a number gives them under the neutral format settings.
// The engine's number-to-text follows the process's settings (a decimal comma under ru_RU), so
// every test of this program runs with the neutral settings whatever the machine's locale; a
// test of the users' formats opens its own TFormatSettingsScope.
#include <gtest/gtest.h>

#include "platform/rtl/FormatSettings.h"

namespace {

struct TNeutralFormats : testing::Environment {
  void SetUp() override { FormatSettings = TFormatSettings::Invariant(); }
};

[[maybe_unused]] testing::Environment* const kNeutralFormats =
    testing::AddGlobalTestEnvironment(new TNeutralFormats);

}  // namespace
