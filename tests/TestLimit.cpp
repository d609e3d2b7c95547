// TestLimit.cpp - linked into every test program: each test is held to its time limit, counted
// as the load goes (platform/rtl/tests/TimeRoom.h), VORENTA_TEST_LIMIT seconds at a room of 4
// (600 without it, the limit scripts/test.sh gives every test). CTest's own limit is fixed when
// it starts a test, so it is only a hard one far above this. A test past its limit is ended by
// SIGABRT on the thread that runs it: the crash report names it and prints where it stood.
#include <pthread.h>

#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/rtl/tests/TimeRoom.h"

namespace {

double LimitSeconds() {
  const char* Set = std::getenv("VORENTA_TEST_LIMIT");
  const double Value = Set ? std::atof(Set) : 0;
  return Value > 0 ? Value : 600;
}

class TLimitWatch : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo& Info) override {
    FEnded = false;
    FName = std::string(Info.test_suite_name()) + "." + Info.name();
    FWatcher = std::thread([this, Runner = pthread_self()] { Watch(Runner); });
  }
  void OnTestEnd(const testing::TestInfo&) override {
    {
      const std::lock_guard<std::mutex> Lock(FMutex);
      FEnded = true;
    }
    FWake.notify_all();
    FWatcher.join();
  }

  void Watch(pthread_t Runner) {
    const double Limit = LimitSeconds();
    time_room::TBound Bound(Limit * 1000 / 4);
    std::unique_lock<std::mutex> Lock(FMutex);
    while (!FWake.wait_for(Lock, std::chrono::seconds(1), [this] { return FEnded; })) {
      if (!Bound.Passed()) continue;
      std::fprintf(stderr, "\n*** %s ran past its limit of %.0f s at a room of 4: %.0f s, the room now %.1f\n",
                   FName.c_str(), Limit, Bound.RealMs() / 1000, time_room::Now());
      std::fflush(stderr);
      pthread_kill(Runner, SIGABRT);
      return;
    }
  }

  std::mutex FMutex;
  std::condition_variable FWake;
  bool FEnded = false;
  std::string FName;
  std::thread FWatcher;
};

struct TLimitInstaller {
  TLimitInstaller() {
    time_room::Now();  // opens what it reads before any test counts its descriptors
    testing::UnitTest::GetInstance()->listeners().Append(new TLimitWatch);
  }
} LimitInstaller;

}  // namespace
