// TimeRoomTest.cpp - the tests' bounds counted as the load goes: the room a load gives, and a
// bound that a room rising while it waits stretches.
#include "platform/rtl/tests/TimeRoom.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>

namespace {

TEST(TimeRoom, TheLoadPerCoreBetweenTheFloorAndTheCap) {
  struct TCase {
    double One, Five;
    long Cores;
    double Floor, Room;
  } const kCases[] = {
      {0.5, 0.2, 8, 4, 4},      // idle: the floor
      {64, 40, 8, 4, 8},        // the 1-minute load
      {20, 72, 8, 4, 9},        // the 5-minute one when larger
      {400, 400, 8, 4, 16},     // a hang's load: the cap
      {400, 400, 8, 20, 20},    // a floor above the cap is the cap
      {10, 10, 0, 4, 10},       // no processors counted: one
  };
  for (const TCase& C : kCases)
    EXPECT_DOUBLE_EQ(time_room::RoomFor(C.One, C.Five, C.Cores, C.Floor), C.Room)
        << C.One << " " << C.Five << " on " << C.Cores << ", floor " << C.Floor;
}

int RoomReads = 0;
double Steady() { return 4; }
double Rising() { return ++RoomReads == 1 ? 4 : 1000; }

// Looks at the bound until Ms of real time have passed; whether it had passed then.
bool PassedAfter(time_room::TBound& Bound, int Ms) {
  const auto End = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
  bool Passed = false;
  while (std::chrono::steady_clock::now() < End) {
    Passed = Bound.Passed();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Passed;
}

TEST(TimeRoom, ABoundStretchesWithARoomThatRisesWhileItWaits) {
  // 150 ms at a room of 4 pass in 600 ms; the room risen after the start stretches what is
  // left of them far beyond the time watched.
  time_room::TBound AtFour(150, Steady);
  EXPECT_GT(AtFour.LeftMs(), 100);
  EXPECT_TRUE(PassedAfter(AtFour, 1500));
  RoomReads = 0;
  time_room::TBound Rises(150, Rising);
  EXPECT_FALSE(PassedAfter(Rises, 1500)) << "the room read as the wait went was not counted";
  EXPECT_GT(RoomReads, 1);
}

// The time limit's watcher reads the room beside every test: the reads open no descriptor a
// test that counts its own would see come and go.
TEST(TimeRoom, ReadingTheRoomOpensNoDescriptor) {
  const auto Descriptors = [] {
    std::set<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator("/proc/self/fd"))
      Names.insert(E.path().filename().string());
    return Names;
  };
  time_room::Now();
  const std::set<std::string> Before = Descriptors();
  std::atomic<bool> Done{false};
  std::thread Reader([&] {
    while (!Done) time_room::Now();
  });
  int Changed = 0;
  for (int I = 0; I < 2000; ++I) Changed += Descriptors() != Before;
  Done = true;
  Reader.join();
  EXPECT_EQ(Changed, 0);
  EXPECT_GT(time_room::Now(), 0);
}

}  // namespace
