// AppMessageCatalogue.h - the libraries' English message texts with their Russian forms.
#pragma once

#include <span>

// One text of the libraries. In English, "%s" stands for any text (a name, a value, a path,
// another message) and "%d" for a whole number; the Russian form takes them by position as
// "%1", "%2", ...
struct TMessageForm {
  const char16_t* English;
  const char16_t* Russian;
};

// Every text of the platform, the grid and the report engine that can reach a message box.
std::span<const TMessageForm> MessageCatalogue();
