#include "platform/system/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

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

TEST(EventTest, WakesAWaiterOnAnotherThread) {
  plat::CEvent ready(false);
  std::atomic<bool> woke{false};
  std::thread waiter([&] {
    ready.Wait();
    woke = true;
  });
  ready.Set();
  waiter.join();
  EXPECT_TRUE(woke);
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

TEST(PeriodicTimerTest, CanStopItselfFromItsCallbackAndStartAgain) {
  plat::CPeriodicTimer timer;
  plat::CEvent stopped(true);
  ASSERT_TRUE(timer.Start(1, [&] {
    timer.Stop();
    stopped.Set();
  }));
  ASSERT_TRUE(stopped.WaitFor(kLongWait));
  plat::CEvent again(true);
  ASSERT_TRUE(timer.Start(1, [&] { again.Set(); }));
  EXPECT_TRUE(again.WaitFor(kLongWait));
}

}  // namespace
