// SysLocale.h - what the user's locale says beyond number and date formats: its reading order.
//
// A "Middle East" locale is one whose language is written right to left. The controls follow a
// right-to-left BiDiMode only under such a locale, so a form stored with bdRightToLeft still
// shows left to right for a user who reads left to right.
#pragma once

#include <optional>

// The user's locale (LC_ALL, else LC_MESSAGES, else LANG, as ICU reads the environment: the
// language the program's windows speak) names a language ICU writes right to left: Hebrew,
// Arabic, Persian, Urdu, Yiddish, ... Read once.
bool MiddleEastLocale();

// for tests
// Fixes the answer (nullopt: read the locale again).
void SetMiddleEastLocaleForTests(std::optional<bool> Value);
