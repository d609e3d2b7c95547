// TimeRoom.h - the tests' bounds, counted as the load goes (the rule is scripts/time-room.sh's):
// a bound is what an idle machine needs, with room; the time waited counts each stretch over the
// time room of that moment (the load per core, at least 4 or VORENTA_TEST_TIME_ROOM, at most 16
// or that floor), read from /proc/loadavg as the wait goes. A load that rises while a test waits
// stretches the bound with it; a wait that hangs still ends, after at most 16 times its bound.
#pragma once

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace time_room {

// The floor: VORENTA_TEST_TIME_ROOM when it holds a positive number, else 4.
inline double Floor() {
  const char* Set = std::getenv("VORENTA_TEST_TIME_ROOM");
  double Value = 0;
  if (Set) std::from_chars(Set, Set + std::strlen(Set), Value);
  return Value > 0 ? Value : 4.0;
}

// The room for the 1- and 5-minute load averages on Cores processors and the floor.
inline double RoomFor(double One, double Five, long Cores, double Lowest) {
  const double PerCore = std::max(One, Five) / std::max(1L, Cores);
  return std::min(std::max(PerCore, Lowest), std::max(16.0, Lowest));
}

// The load file, opened once for the program: the time limit's watcher reads the room beside
// every test, and a descriptor opened and closed there would show in a test that counts its own.
inline int LoadFile() {
  static const int Descriptor = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
  return Descriptor;
}

// The processors, counted once: glibc counts them by opening a file of /sys.
inline long Cores() {
  static const long Count = sysconf(_SC_NPROCESSORS_ONLN);
  return Count;
}

// The room now.
inline double Now() {
  // Read with a decimal point whatever the locale the program set (Qt sets the user's; a
  // decimal comma would read "49.82" as 49 and the next figure as .82).
  double One = 0, Five = 0;
  char Text[128] = {};
  const ssize_t Got = LoadFile() >= 0 ? pread(LoadFile(), Text, sizeof Text - 1, 0) : -1;
  if (Got > 0) {
    const char* End = Text + Got;
    auto [Next, Error] = std::from_chars(Text, End, One);
    if (Error != std::errc() || Next == End ||
        std::from_chars(Next + 1, End, Five).ec != std::errc())
      One = Five = 0;
  }
  return RoomFor(One, Five, Cores(), Floor());
}

// A bound of IdleMs, what an idle machine needs, from its construction on. Passed() counts the
// time since it last looked; the room is read again at most every half second. A bound can
// also limit work done without looking in between: Passed() after it tells whether it took
// longer than the bound.
class TBound {
public:
  using TClock = std::chrono::steady_clock;

  // RoomNow reads the room (Now; another for a test of the counting).
  explicit TBound(double IdleMs, double (*RoomNow)() = Now)
      : FIdleMs(IdleMs), FRoomNow(RoomNow), FStart(TClock::now()), FLast(FStart), FRead(FStart), FRoom(RoomNow()) {}

  bool Passed() {
    Count();
    return FCountedMs >= FIdleMs;
  }
  // The real time until it passes should the room stay as it is now (at least 1 ms): for a
  // timer that ends a wait, armed again until Passed().
  int LeftMs() {
    Count();
    return std::max(1, static_cast<int>((FIdleMs - FCountedMs) * FRoom + 0.999));
  }
  // What the bound is, and what has passed of it: for the message of a wait that ran out.
  double IdleMs() const { return FIdleMs; }
  double RealMs() const { return Ms(TClock::now() - FStart); }

private:
  static double Ms(TClock::duration D) { return std::chrono::duration<double, std::milli>(D).count(); }

  // A stretch counts over the larger of the rooms read at its two ends: one long stretch (a
  // bound looked at only once its work is done) is not counted at the room it began with alone.
  void Count() {
    const TClock::time_point T = TClock::now();
    double Room = FRoom;
    if (T - FRead >= std::chrono::milliseconds(500)) {
      FRoom = FRoomNow();
      FRead = T;
      Room = std::max(Room, FRoom);
    }
    FCountedMs += Ms(T - FLast) / Room;
    FLast = T;
  }

  double FIdleMs;
  double (*FRoomNow)();
  TClock::time_point FStart, FLast, FRead;
  double FRoom;
  double FCountedMs = 0;
};

}  // namespace time_room
