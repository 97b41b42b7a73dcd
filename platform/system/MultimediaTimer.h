#pragma once

#include <cstdint>
#include <functional>

// Periodic events on one shared timer thread, as the sound code's
// multimedia timer gives them: the callbacks of every event run one after
// another on that thread, never two at once. A late call does not cause a
// burst of catch-up calls.
namespace plat {

using TimerCallback = std::function<void()>;

// The event's id (never 0), or 0 for a period of 0 or an empty callback.
uint32_t TimerSetEvent(uint32_t periodMilliseconds, TimerCallback callback);

// No call of the event starts after this returns. From a callback on the
// timer thread (its own included) it returns at once; from another thread
// it first waits for a call of the event in progress to end. False for an
// id that is not running.
bool TimerKillEvent(uint32_t id);

// Tests that run the game on a clock of their own (milliseconds) hand it
// here: from then on the events fall due on that clock and run only in
// RunDueTimers, on its caller's thread, so that what they do happens at the
// same step of the test however fast the machine runs. An empty clock
// gives them back to the timer thread.
void SetTimerClockForTests(std::function<uint32_t()> clock);
// With a test's clock: every call that has fallen due, each event called as
// often as its period has passed, in the order the calls fall due. Nothing
// without one.
void RunDueTimers();

}  // namespace plat
