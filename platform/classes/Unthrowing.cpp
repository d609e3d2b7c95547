// Unthrowing.cpp - steps whose errors go to the application's handler instead of the caller.
#include "platform/classes/Unthrowing.h"

#include <exception>
#include <new>
#include <utility>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

namespace {
TUnthrownHandler& UnthrownHandler() {
  static TUnthrownHandler Handler;
  return Handler;
}

void Report(TObject* Sender, const Exception& E) {
  if (const TUnthrownHandler& Handler = UnthrownHandler()) Handler(Sender, E);
}
}  // namespace

TUnthrownHandler SetUnthrownHandler(TUnthrownHandler Handler) {
  return std::exchange(UnthrownHandler(), std::move(Handler));
}

void RunUnthrowing(TObject* Sender, const std::function<void()>& Step) noexcept {
  try {
    try {
      Step();
    } catch (const Exception& E) {
      Report(Sender, E);
    } catch (const std::bad_alloc&) {
      Report(Sender, EOutOfMemory(u"Out of memory"));
    } catch (const std::exception& E) {
      Report(Sender, Exception(Utf8ToString(E.what())));
    }
  } catch (...) {
    // Nothing may leave: an error the handler itself meets (memory too short for its box) ends here.
  }
}
