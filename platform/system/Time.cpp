/*
 * Answers time, sleep and folder requests from the system unless a process-wide override is set.
 * The clock and sleep overrides are atomics, while the two folder paths share one mutex and are
 * copied out under it. ClockSeconds and Sleep measure on the real steady clock even when the
 * millisecond clock is replaced.
 */
#include "platform/system/Time.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/system/Messages.h"

namespace plat {
namespace {

std::atomic<bool> g_sleepEnabled{true};
std::atomic<MillisecondClock> g_millisecondClock{nullptr};
std::atomic<WallClock> g_wallClock{nullptr};
std::mutex g_dirMutex;
std::filesystem::path g_dirOverride;
std::filesystem::path g_currentOverride;

std::chrono::steady_clock::duration SinceEpoch() {
  return std::chrono::steady_clock::now().time_since_epoch();
}

}  // namespace

double ClockSeconds() { return std::chrono::duration<double>(SinceEpoch()).count(); }

uint32_t TimeMilliseconds() {
  // Loaded once, so a reset to null between the test and the call does no harm.
  if (const MillisecondClock clock = g_millisecondClock.load()) return clock();
  // The cast keeps the low 32 bits: 4294967301 ms reads as 5.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(SinceEpoch()).count());
}

void SetTimeMillisecondsForTests(MillisecondClock clock) { g_millisecondClock.store(clock); }

std::tm LocalTime() {
  const WallClock clock = g_wallClock.load();
  const std::time_t now = clock != nullptr ? clock() : std::time(nullptr);
  std::tm local{};
  // Fills this call's own struct, where localtime would share a static one between threads.
  localtime_r(&now, &local);
  return local;
}

void SetWallClockForTests(WallClock clock) { g_wallClock.store(clock); }

// Slept in short slices: the signal handler may set a flag and nothing else,
// so the wait looks at it between slices.
void Sleep(uint32_t milliseconds) {
  if (!g_sleepEnabled.load()) return;
  constexpr auto kSlice = std::chrono::milliseconds(10);
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (auto now = std::chrono::steady_clock::now(); now < end && !IsTerminationAsked();
       now = std::chrono::steady_clock::now()) {
    // The last slice is cut to the time left: a 25 ms wait sleeps 10, 10 and about 5.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, kSlice));
  }
}

void SetSleepEnabled(bool enabled) { g_sleepEnabled.store(enabled); }

std::filesystem::path ExecutableDir() {
  {
    std::lock_guard lock(g_dirMutex);
    if (!g_dirOverride.empty()) return g_dirOverride;
  }
  std::error_code error;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // Without a readable link the real current folder stands in, not CurrentDir's override; the path
  // is empty if that fails too.
  if (error) return std::filesystem::current_path(error);
  return exe.parent_path();
}

void SetExecutableDirForTests(const std::filesystem::path& folder) {
  std::lock_guard lock(g_dirMutex);
  g_dirOverride = folder;
}

std::filesystem::path CurrentDir() {
  {
    std::lock_guard lock(g_dirMutex);
    if (!g_currentOverride.empty()) return g_currentOverride;
  }
  std::error_code error;
  return std::filesystem::current_path(error);
}

void SetCurrentDirForTests(const std::filesystem::path& folder) {
  std::lock_guard lock(g_dirMutex);
  g_currentOverride = folder;
}

}  // namespace plat
