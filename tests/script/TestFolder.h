#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

// A temporary folder path of the running test's own: CTest runs tests in
// parallel processes, so the name carries the process and the test. The
// debugger-link tests keep to this shorter name (no suite, no counter):
// their local sockets live in the folder, and a socket's path is limited to
// 107 bytes. Other tests use tests/TestFolder.h.
inline std::filesystem::path ShortTestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  return std::filesystem::temp_directory_path() /
         (prefix + "-" + std::to_string(getpid()) + "-" + (info ? info->name() : "none"));
}
