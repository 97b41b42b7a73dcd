#pragma once

#include <chrono>
#include <thread>

// Spins until `done` holds or the time runs out, so that a stuck thread fails
// its test instead of hanging the run; true when `done` held. The limit is
// generous: it only matters when something is broken.
template <typename Condition>
bool WaitUntil(Condition done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::yield();
  }
  return true;
}
