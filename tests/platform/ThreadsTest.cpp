#include "platform/system/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "tests/Deadline.h"

namespace {

// Generous bound for waits that must succeed; they normally end at once.
constexpr uint32_t kLongWait = 5000;

TEST(EventTest, ManualResetStaysSignalledAutoResetReleasesOneWaiter) {
  plat::CEvent manual(true);
  EXPECT_FALSE(manual.WaitFor(0));
  manual.Set();
  EXPECT_TRUE(manual.WaitFor(0));
  EXPECT_TRUE(manual.WaitFor(0));
  manual.Reset();
  EXPECT_FALSE(manual.WaitFor(0));

  plat::CEvent automatic(false, true);
  EXPECT_TRUE(automatic.WaitFor(0));
  EXPECT_FALSE(automatic.WaitFor(0));
}

TEST(EventTest, EventsOfOneNameShareTheirState) {
  plat::CEvent run(true, false, "hRun");
  plat::CEvent sameRun(false, true, "hRun");  // opens the existing event; its arguments are ignored
  plat::CEvent other(true, false, "hclose");
  EXPECT_FALSE(sameRun.WaitFor(0));
  run.Set();
  EXPECT_TRUE(sameRun.WaitFor(0));
  EXPECT_TRUE(sameRun.WaitFor(0));  // still manual reset
  EXPECT_FALSE(other.WaitFor(0));
}

TEST(EventTest, ManualResetReleasesEveryWaiterAutoResetOnePerSet) {
  constexpr int kWaiters = 3;
  plat::CEvent gate(true);
  plat::CSemaphore passed(0, kWaiters);
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&] {
      if (gate.WaitFor(kLongWait)) passed.Release();
    });
  }
  gate.Set();
  for (std::thread& waiter : waiters) waiter.join();
  for (int i = 0; i < kWaiters; ++i) EXPECT_TRUE(passed.WaitFor(0));

  plat::CEvent turn(false);
  plat::CSemaphore woke(0, 2);
  waiters.clear();
  for (int i = 0; i < 2; ++i) {
    waiters.emplace_back([&] {
      turn.Wait();
      woke.Release();
    });
  }
  turn.Set();
  ASSERT_TRUE(woke.WaitFor(kLongWait));
  EXPECT_FALSE(turn.WaitFor(0));  // taken by the one waiter it released
  EXPECT_FALSE(woke.WaitFor(0));  // the other still waits
  turn.Set();
  for (std::thread& waiter : waiters) waiter.join();
  EXPECT_TRUE(woke.WaitFor(0));
}

// As on Windows, a Set releases the threads already waiting at that moment,
// even when another Set or a Reset follows before they run.
TEST(EventTest, ASetReleasesTheWaitersOfThatMomentWhateverFollows) {
  struct Case {
    bool manualReset;
    int waiters;
    int sets;
    bool resetAfter;
    const char* why;
  };
  const Case cases[] = {
      {false, 2, 2, false, "two quick sets release two waiters"},
      {false, 3, 3, false, "three quick sets release three waiters"},
      {true, 2, 1, true, "a reset right after a set takes nothing back"},
      {false, 1, 3, true, "sets beyond the waiters are wiped by the reset"},
      {false, 0, 2, true, "sets with no waiter are wiped by the reset"},
  };
  for (const Case& c : cases) {
    plat::CEvent event(c.manualReset);
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < c.waiters; ++i) {
      waiters.emplace_back([&] {
        if (event.WaitFor(kLongWait)) ++released;
      });
    }
    ASSERT_TRUE(WaitUntil([&] { return event.WaitingThreads() >= c.waiters; })) << c.why;
    for (int i = 0; i < c.sets; ++i) event.Set();
    if (c.resetAfter) event.Reset();
    for (std::thread& waiter : waiters) waiter.join();
    EXPECT_EQ(released, c.waiters) << c.why;
    EXPECT_FALSE(event.WaitFor(0)) << c.why;
  }
}

TEST(SemaphoreTest, CountsUpToItsMaximum) {
  plat::CSemaphore frames(1, 2);
  EXPECT_TRUE(frames.WaitFor(0));
  EXPECT_FALSE(frames.WaitFor(0));
  EXPECT_TRUE(frames.Release(2));
  EXPECT_FALSE(frames.Release());  // would pass the maximum: refused
  EXPECT_TRUE(frames.WaitFor(0));
  EXPECT_TRUE(frames.WaitFor(0));
  EXPECT_FALSE(frames.WaitFor(0));
}

TEST(PeriodicTimerTest, CallsUntilStoppedAndNeverAfter) {
  plat::CPeriodicTimer timer;
  plat::CSemaphore ticks(0, 1000);
  std::atomic<int> calls{0};
  ASSERT_TRUE(timer.Start(1, [&] {
    ++calls;
    ticks.Release();
  }));
  EXPECT_FALSE(timer.Start(1, [] {}));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ticks.WaitFor(kLongWait));
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  const int afterStop = calls;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(calls, afterStop);
  EXPECT_FALSE(timer.Start(0, [] {}));
}

// Periods count from the start, but a call that overruns many periods is not
// followed by a burst of the calls it missed: the next ones keep the period.
TEST(PeriodicTimerTest, ALateCallCausesNoCatchUpCalls) {
  using Clock = std::chrono::steady_clock;
  constexpr int kPeriod = 10;
  plat::CPeriodicTimer timer;
  plat::CSemaphore ticks(0, 1000);
  std::atomic<int> calls{0};
  Clock::time_point lateEnd;
  ASSERT_TRUE(timer.Start(kPeriod, [&] {
    if (++calls == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * kPeriod));
      lateEnd = Clock::now();
    }
    ticks.Release();
  }));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(ticks.WaitFor(kLongWait));
  const auto elapsed = Clock::now() - lateEnd;
  timer.Stop();
  // Three more calls, a period apart at least after the first of them.
  EXPECT_GE(elapsed, std::chrono::milliseconds(3 * kPeriod / 2));
}

TEST(PeriodicTimerTest, CanStopItselfFromItsCallbackAndStartAgain) {
  plat::CPeriodicTimer timer;
  plat::CEvent stopped(true);
  bool restartedInside = true;
  ASSERT_TRUE(timer.Start(1, [&] {
    timer.Stop();
    // Refused: this thread still runs the callback it would replace.
    restartedInside = timer.Start(1, [] {});
    stopped.Set();
  }));
  ASSERT_TRUE(stopped.WaitFor(kLongWait));
  EXPECT_FALSE(restartedInside);
  EXPECT_FALSE(timer.IsRunning());
  plat::CEvent again(true);
  ASSERT_TRUE(timer.Start(1, [&] { again.Set(); }));
  EXPECT_TRUE(again.WaitFor(kLongWait));
}

}  // namespace
