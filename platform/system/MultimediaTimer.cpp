#include "platform/system/MultimediaTimer.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// The thread runs while there are events; it is started again by the next
// event after it ended. With a test's clock there is no thread: the events
// fall due on that clock, and run when the test has them run.
class CTimerThread {
 public:
  uint32_t SetEvent(uint32_t period, TimerCallback callback) {
    std::lock_guard lock(m_lock);
    const uint32_t id = m_nextId++;
    if (m_nextId == 0) m_nextId = 1;
    Event& event = m_events[id];
    event = {std::chrono::milliseconds(period), {}, 0, std::make_shared<TimerCallback>(std::move(callback))};
    FirstDue(event);
    StartThread();
    m_changed.notify_all();
    return id;
  }

  bool KillEvent(uint32_t id) {
    std::unique_lock lock(m_lock);
    if (m_events.erase(id) == 0) return false;
    m_changed.notify_all();
    if (std::this_thread::get_id() != m_caller) {
      m_changed.wait(lock, [&] { return m_current != id; });
    }
    return true;
  }

  void SetClock(std::function<uint32_t()> clock) {
    std::lock_guard lock(m_lock);
    m_testClock = std::move(clock);
    for (auto& [id, event] : m_events) FirstDue(event);
    StartThread();
    m_changed.notify_all();
  }

  // Every call due on the test's clock, each event as often as its period
  // passed, in the order the calls fall due.
  void RunDue() {
    std::unique_lock lock(m_lock);
    if (!m_testClock) return;
    const uint32_t now = m_testClock();
    for (;;) {
      auto next = m_events.end();
      for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        const bool due = int32_t(now - it->second.testDue) >= 0;
        if (due && (next == m_events.end() || int32_t(it->second.testDue - next->second.testDue) < 0)) next = it;
      }
      if (next == m_events.end()) return;
      next->second.testDue += uint32_t(next->second.period.count());
      Call(lock, next);
    }
  }

 private:
  struct Event {
    std::chrono::milliseconds period;
    Clock::time_point due;
    uint32_t testDue;  // on the test's clock
    std::shared_ptr<TimerCallback> callback;
  };
  using Events = std::map<uint32_t, Event>;

  void FirstDue(Event& event) {
    event.due = Clock::now() + event.period;
    if (m_testClock) event.testDue = m_testClock() + uint32_t(event.period.count());
  }

  void StartThread() {
    if (m_running || m_testClock || m_events.empty()) return;
    m_running = true;
    m_thread = std::thread(&CTimerThread::Run, this);
  }

  // Runs the event's callback outside the lock: it may set or kill events.
  void Call(std::unique_lock<std::mutex>& lock, Events::iterator event) {
    // A copy: the event may be killed, and its record freed, during the call.
    const std::shared_ptr<TimerCallback> callback = event->second.callback;
    m_current = event->first;
    m_caller = std::this_thread::get_id();
    lock.unlock();
    (*callback)();
    lock.lock();
    m_current = 0;
    m_caller = {};
    m_changed.notify_all();
  }

  void Run() {
    std::unique_lock lock(m_lock);
    while (!m_events.empty() && !m_testClock) {
      auto next = m_events.begin();
      for (auto it = m_events.begin(); it != m_events.end(); ++it) {
        if (it->second.due < next->second.due) next = it;
      }
      const Clock::time_point now = Clock::now();
      if (now < next->second.due) {
        // A copy: the event may be killed, and its record freed, during the wait.
        const Clock::time_point due = next->second.due;
        m_changed.wait_until(lock, due);
        continue;
      }
      Event& event = next->second;
      event.due += event.period;
      if (event.due < now) event.due = now + event.period;
      Call(lock, next);
    }
    // Detached on its way out: nobody needs to join a thread that ends with no work.
    m_running = false;
    m_thread.detach();
  }

  std::mutex m_lock;
  std::condition_variable m_changed;
  Events m_events;
  uint32_t m_nextId = 1;
  uint32_t m_current = 0;
  std::thread::id m_caller;  // the thread of the call in progress
  std::function<uint32_t()> m_testClock;
  bool m_running = false;
  std::thread m_thread;
};

// Never destroyed: events may still be killed by objects destroyed at exit.
CTimerThread& TimerThread() {
  static auto* timer = new CTimerThread;
  return *timer;
}

}  // namespace

uint32_t TimerSetEvent(uint32_t periodMilliseconds, TimerCallback callback) {
  if (periodMilliseconds == 0 || !callback) return 0;
  return TimerThread().SetEvent(periodMilliseconds, std::move(callback));
}

bool TimerKillEvent(uint32_t id) { return TimerThread().KillEvent(id); }

void SetTimerClockForTests(std::function<uint32_t()> clock) { TimerThread().SetClock(std::move(clock)); }

void RunDueTimers() { TimerThread().RunDue(); }

}  // namespace plat
