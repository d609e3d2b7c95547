// Unthrowing.h - steps run where an error may not leave: a destructor, the notices of a free,
// the close of a dataset being freed. What such a step raises goes to the application's
// exception handler, as an error the message loop meets does, and the caller goes on.
//
// The class library cannot see the application: the control library installs its handler here
// when it starts (InitControls). Until then such an error is dropped.
#pragma once

#include <functional>

class Exception;
class TObject;

using TUnthrownHandler = std::function<void(TObject* Sender, const Exception& E)>;

// Installs Handler for the whole process and returns the one it replaces: code that installs
// its own for a while puts that one back when it is done.
TUnthrownHandler SetUnthrownHandler(TUnthrownHandler Handler);

// Runs Step; its error, Sender named as its source, goes to the handler. Standard errors become
// the library's own (out of memory, the text of any other); what the handler meets in turn stays
// here as well.
void RunUnthrowing(TObject* Sender, const std::function<void()>& Step) noexcept;
