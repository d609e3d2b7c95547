// TestDir.h - an empty folder of its own for one test: named after the test and the process, so
// test programs run side by side (several checkouts, parallel runs) never share one.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

inline std::filesystem::path FreshTestDir(const std::string& Prefix) {
  const std::filesystem::path Dir =
      std::filesystem::path(::testing::TempDir()) /
      (Prefix + "-" + std::to_string(getpid()) + "-" +
       ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
  return Dir;
}
