// CpuTimes.cpp - linked into every test program: with VORENTA_TEST_CPU_TIMES set, each test's
// processor time (all threads of the process) is printed as it ends, for finding the costly
// tests on a shared machine, where the time on the clock follows the load.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace {

double ProcessCpuSeconds() {
  timespec Now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
  return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) / 1e9;
}

class TCpuTimes : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { FStart = ProcessCpuSeconds(); }
  void OnTestEnd(const testing::TestInfo& Info) override {
    std::printf("[ cpu      ] %s.%s %.2f s\n", Info.test_suite_name(), Info.name(),
                ProcessCpuSeconds() - FStart);
    std::fflush(stdout);
  }
  double FStart = 0;
};

struct TCpuTimesInstaller {
  TCpuTimesInstaller() {
    if (std::getenv("VORENTA_TEST_CPU_TIMES"))
      testing::UnitTest::GetInstance()->listeners().Append(new TCpuTimes);
  }
} CpuTimesInstaller;

}  // namespace
