#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>

// Clocks, sleeping and the executable's own folder.
namespace plat {

// Seconds of a monotonic clock since an arbitrary origin; callers use differences.
double ClockSeconds();

// Milliseconds of the same clock, wrapping at 2^32 like the system's
// millisecond timer.
uint32_t TimeMilliseconds();
// Tests replace the millisecond clock with their own (to cross the wrap, or
// to step time by hand); null restores the real one.
using MillisecondClock = uint32_t (*)();
void SetTimeMillisecondsForTests(MillisecondClock clock);

// The local date and time (saved games are named and dated by it). Tests
// that compare pictures of those names fix it; null restores the real one.
std::tm LocalTime();
using WallClock = std::time_t (*)();
void SetWallClockForTests(WallClock clock);

// Blocks the calling thread; does nothing while sleeping is disabled, so that
// the engine's fixed waits (one second around start, exit and the disc
// prompt) cost nothing in tests. A termination signal ends the wait: a
// process asked to end does not sit out its exit hook's second.
void Sleep(uint32_t milliseconds);
void SetSleepEnabled(bool enabled);

// The folder that holds the running executable (config.ini and the log live
// there). Tests point it at a temporary folder; an empty path restores the real one.
std::filesystem::path ExecutableDir();
void SetExecutableDirForTests(const std::filesystem::path& folder);

// The process's current folder (the data root in development mode), with
// the same kind of override.
std::filesystem::path CurrentDir();
void SetCurrentDirForTests(const std::filesystem::path& folder);

}  // namespace plat
