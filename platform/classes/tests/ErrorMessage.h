// ErrorMessage.h - the message of the exception an action raises, for tests that compare it.
#pragma once

#include "platform/rtl/Types.h"

// The message of the E that Action raises, or "<no exception>".
template <class E>
String MessageOf(auto&& Action) {
  try {
    Action();
  } catch (const E& Error) {
    return Error.Message();
  }
  return u"<no exception>";
}
