// GuardedSlot.cpp - the guard around the slots connected to Qt's signals.
#include "platform/controls/GuardedSlot.h"

#include <exception>

#include "platform/controls/Controls_p.h"
#include "platform/rtl/SysUtils.h"

void RunGuarded(const std::function<void()>& Step) {
  try {
    Step();
  } catch (const Exception& E) {
    ShowEventHandlerException(E);
  } catch (const std::exception& E) {
    ShowEventHandlerException(Exception(Utf8ToString(E.what())));
  } catch (...) {
    ShowEventHandlerException(Exception(String()));
  }
}
