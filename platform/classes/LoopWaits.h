// LoopWaits.h - what the library holds for one step of its own work ends before the program
// waits for its user.
//
// A user's handler run inside that work (a detail query following its master's move, say) may
// open a box: its event loop then waits for as long as the box stays open. A hold meant to last
// a step (a read transaction on the database file, which keeps other programs from writing)
// must not last that wait. Such work registers its end here; the control library calls
// LoopWaits() each time an event loop of the platform, however deeply nested, goes to wait.
#pragma once

// Adds End to what LoopWaits() runs; the same function added again is kept once. End must not
// raise.
void WhenLoopWaits(void (*End)());

void LoopWaits() noexcept;
