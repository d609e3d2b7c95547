// Pump.h - lets the window system deliver what is pending: a round of the message loop every
// 20 ms, Rounds times.
#pragma once

#include <chrono>
#include <thread>

#include "platform/controls/Forms.h"

inline void Pump(int Rounds = 20) {
  for (int I = 0; I < Rounds; ++I) {
    Application->ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}
