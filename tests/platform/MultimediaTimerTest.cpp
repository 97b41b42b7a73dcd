#include "platform/system/MultimediaTimer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Waits up to five seconds for the condition.
template <typename Condition>
bool Eventually(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(MultimediaTimer, CallsUntilKilledAndNeverAfter) {
  std::atomic<int> calls{0};
  const uint32_t id = plat::TimerSetEvent(5, [&] { ++calls; });
  ASSERT_NE(id, 0u);
  EXPECT_TRUE(Eventually([&] { return calls >= 4; }));
  EXPECT_TRUE(plat::TimerKillEvent(id));
  const int after = calls;
  std::this_thread::sleep_for(30ms);
  EXPECT_EQ(calls, after);
  EXPECT_FALSE(plat::TimerKillEvent(id));
  EXPECT_EQ(plat::TimerSetEvent(0, [] {}), 0u);
  EXPECT_EQ(plat::TimerSetEvent(5, nullptr), 0u);
}

TEST(MultimediaTimer, EventKillsItselfFromItsOwnCallback) {
  std::atomic<int> calls{0};
  std::atomic<uint32_t> id{0};
  std::atomic<bool> killed{false};
  id = plat::TimerSetEvent(2, [&] {
    while (id == 0) std::this_thread::yield();
    if (++calls == 3) killed = plat::TimerKillEvent(id);
  });
  EXPECT_TRUE(Eventually([&] { return killed.load(); }));
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(calls, 3);
}

TEST(MultimediaTimer, KillFromAnotherThreadWaitsForTheCallInProgress) {
  std::atomic<bool> inside{false}, finished{false};
  const uint32_t id = plat::TimerSetEvent(1, [&] {
    if (finished) return;
    inside = true;
    std::this_thread::sleep_for(50ms);
    finished = true;
  });
  ASSERT_TRUE(Eventually([&] { return inside.load(); }));
  EXPECT_TRUE(plat::TimerKillEvent(id));
  EXPECT_TRUE(finished) << "the call in progress ended before the kill returned";
}

TEST(MultimediaTimer, CallbacksOfAllEventsRunOneAtATime) {
  std::atomic<int> running{0}, most{0}, calls{0};
  const auto callback = [&] {
    const int now = ++running;
    most = std::max(most.load(), now);
    std::this_thread::sleep_for(1ms);
    --running;
    ++calls;
  };
  const uint32_t a = plat::TimerSetEvent(1, callback);
  const uint32_t b = plat::TimerSetEvent(1, callback);
  const uint32_t c = plat::TimerSetEvent(2, callback);
  EXPECT_TRUE(Eventually([&] { return calls >= 30; }));
  for (const uint32_t id : {a, b, c}) EXPECT_TRUE(plat::TimerKillEvent(id));
  EXPECT_EQ(most, 1);
  const uint32_t again = plat::TimerSetEvent(1, [&] { ++calls; });
  const int before = calls;
  EXPECT_TRUE(Eventually([&] { return calls > before; })) << "the thread starts again for a new event";
  plat::TimerKillEvent(again);
}

// On a test's clock nothing runs on its own, however long the wall clock
// runs: each call falls due on that clock, runs on the thread that asks for
// the calls due, and an event is called as often as its period has passed,
// in the order the calls fall due. An event killed by a call runs no more.
TEST(MultimediaTimer, OnATestsClockEventsRunWhenDueOnTheCallersThread) {
  uint32_t now = 1000;
  plat::SetTimerClockForTests([&now] { return now; });
  std::vector<std::string> calls;
  std::thread::id caller;
  uint32_t fast = 0;
  int fastCalls = 0;
  fast = plat::TimerSetEvent(5, [&] {
    calls.push_back("5@" + std::to_string(now));
    caller = std::this_thread::get_id();
    if (++fastCalls == 6) plat::TimerKillEvent(fast);
  });
  const uint32_t slow = plat::TimerSetEvent(8, [&] { calls.push_back("8@" + std::to_string(now)); });
  std::this_thread::sleep_for(30ms);
  EXPECT_TRUE(calls.empty()) << "the wall clock moves no event";
  now = 1004;
  plat::RunDueTimers();
  EXPECT_TRUE(calls.empty()) << "not due yet";
  now = 1017;
  plat::RunDueTimers();
  // Due at 1005, 1008, 1010, 1015 and 1016.
  EXPECT_EQ(calls, (std::vector<std::string>{"5@1017", "8@1017", "5@1017", "5@1017", "8@1017"}));
  EXPECT_EQ(caller, std::this_thread::get_id());
  now = 1040;
  plat::RunDueTimers();
  // 1020, 1024, 1025, 1030 (the sixth, which kills its event), 1032, 1040.
  EXPECT_EQ(calls.size(), 11u) << "an event killed by its call runs no more; the other runs on";
  EXPECT_FALSE(plat::TimerKillEvent(fast));
  EXPECT_TRUE(plat::TimerKillEvent(slow));
  plat::SetTimerClockForTests(nullptr);
}

}  // namespace
