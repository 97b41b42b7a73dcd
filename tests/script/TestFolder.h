#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// A temporary folder of the running test's own: CTest runs tests in parallel
// processes, so the name carries the process and the test.
inline std::filesystem::path TestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + std::to_string(getpid()) + "-" + (info ? info->name() : "none"));
}
