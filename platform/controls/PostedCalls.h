// PostedCalls.h - work put off to the message loop's next round.
#pragma once

#include <functional>

// Runs Fn on the loop's next round (a posted message), after the message being handled; what
// it raises goes to the application's HandleException. A call posted while the posted calls
// run waits for the round after.
void PostCall(std::function<void()> Fn);
// Runs the calls PostCall was given; the loop calls it.
void RunPostedCalls();
